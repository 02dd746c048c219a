/*
 * Holds the fixed catalogue of rights and builds the column name that belongs to a right's id. The
 * catalogue is filled on the first request and then shared read-only; callers get a view of it,
 * not a copy. Its rows carry default values, not what a particular user may do.
 */
#include "data/Permissions.h"

#include <array>

namespace {

// A catalogue row as typed in below, without the default value, which is the same for every right
// and is added when the table is filled.
struct Entry
{
    int id;
    QString caption;
};

// The local static is filled once, on the first call, even when several threads arrive together,
// and is not changed afterwards.
const std::array<TPermissionRecord, 86>& table()
{
    static const std::array<TPermissionRecord, 86> rights = [] {
        // The order here is the order PermissionTable gives out. It does not follow the ids
        // (990101 stands before 10101), so a lookup by id has to walk the rows and cannot use a
        // binary search. Changing an id also changes the column PermissionColumn names for it.
        const Entry entries[] = {
            {1010, QStringLiteral("거래처(고객)정보")},
            {1020, QStringLiteral("상품정보")},
            {1030, QStringLiteral("은행계좌정보")},
            {1040, QStringLiteral("사원정보")},
            {1050, QStringLiteral("입출금항목정보")},
            {1060, QStringLiteral("신용카드정보")},
            {1070, QStringLiteral("사용자정보")},
            {2010, QStringLiteral("환경설정")},
            {10, QStringLiteral("매출전표")},
            {20, QStringLiteral("매입전표")},
            {30, QStringLiteral("수금전표")},
            {40, QStringLiteral("지급전표")},
            {50, QStringLiteral("입출금(경비)전표")},
            {70, QStringLiteral("조립전표")},
            {4101, QStringLiteral("상품재고이월")},
            {4102, QStringLiteral("미수미지급이월")},
            {4103, QStringLiteral("은행계좌이월")},
            {4104, QStringLiteral("현금이월")},
            {4105, QStringLiteral("어음이월")},
            {4106, QStringLiteral("재고조정")},
            {4107, QStringLiteral("기타채권채무이월")},
            {5101, QStringLiteral("세금계산서인쇄")},
            {5102, QStringLiteral("거래명세표인쇄")},
            {210101, QStringLiteral("견적등록")},
            {210102, QStringLiteral("견적현황")},
            {990103, QStringLiteral("종합전표현황")},
            {990102, QStringLiteral("일계표(요약)")},
            {990104, QStringLiteral("일계표(상세)")},
            {990101, QStringLiteral("종합업무현황")},
            {10101, QStringLiteral("입고명세서")},
            {10201, QStringLiteral("출고명세서")},
            {10301, QStringLiteral("입출고명세서")},
            {10302, QStringLiteral("품목별입출고명세서")},
            {10401, QStringLiteral("전체재고현황")},
            {20101, QStringLiteral("매출명세서")},
            {20201, QStringLiteral("매출처원장(A)")},
            {20202, QStringLiteral("매출처원장(B)")},
            {20203, QStringLiteral("거래처원장")},
            {20301, QStringLiteral("상품별매출집계표")},
            {20401, QStringLiteral("상품별매출집계표(상세)")},
            {20501, QStringLiteral("업체별매출집계표")},
            {20601, QStringLiteral("업체별매출집계표(상세)")},
            {20102, QStringLiteral("매입매출장(일별)")},
            {20103, QStringLiteral("매입매출장(거래처별)")},
            {30101, QStringLiteral("매입명세서")},
            {30201, QStringLiteral("매입처원장")},
            {30301, QStringLiteral("상품별매입집계표")},
            {30401, QStringLiteral("상품별매입집계표(상세)")},
            {30501, QStringLiteral("업체별매입집계표")},
            {30601, QStringLiteral("업체별매입집계표(상세)")},
            {130101, QStringLiteral("기타입고명세서")},
            {140101, QStringLiteral("기타입고집계표")},
            {150101, QStringLiteral("기타출고명세서")},
            {160101, QStringLiteral("기타출고집계표")},
            {40101, QStringLiteral("수금명세서")},
            {40201, QStringLiteral("수금집계표")},
            {40301, QStringLiteral("미수미지급집계")},
            {40501, QStringLiteral("기간내미수미지급현황")},
            {50101, QStringLiteral("지급명세서")},
            {50201, QStringLiteral("지급집계표")},
            {200101, QStringLiteral("사원별업체영업현황")},
            {200102, QStringLiteral("사원별영업현황")},
            {200103, QStringLiteral("담당별업체매출수금현황")},
            {60101, QStringLiteral("현금출납장")},
            {80101, QStringLiteral("계좌입출금명세서")},
            {80201, QStringLiteral("계좌별잔고현황")},
            {170101, QStringLiteral("매출카드명세서")},
            {90101, QStringLiteral("제어음발생기입장")},
            {90201, QStringLiteral("제어음기일도래장")},
            {90301, QStringLiteral("업체별받을어음명세")},
            {90401, QStringLiteral("업체별지급어음명세")},
            {180101, QStringLiteral("기타채권채무명세서")},
            {180102, QStringLiteral("기타채권채무집계표")},
            {110101, QStringLiteral("비용수익명세서")},
            {120101, QStringLiteral("비용수익집계표")},
            {70101, QStringLiteral("상품단가표")},
            {70201, QStringLiteral("업체별상품단가표")},
            {70301, QStringLiteral("상품별업체단가표")},
            {100101, QStringLiteral("세금계산서합계표")},
            {100102, QStringLiteral("세금계산서발행대장")},
            {100103, QStringLiteral("세금계산서관리")},
            {980101, QStringLiteral("상품원가재계산")},
            {980102, QStringLiteral("단가조정")},
            {970101, QStringLiteral("새 사업장 생성")},
            {970102, QStringLiteral("사업장 마감")},
            {970103, QStringLiteral("사업장 자료삭제")},
        };
        std::array<TPermissionRecord, 86> out;
        // Checked at compile time, since the loop below reads as many entries as the array has
        // places. A new right means raising 86 here and in the array types together.
        static_assert(sizeof(entries) / sizeof(entries[0]) == 86);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = TPermissionRecord{entries[i].id, entries[i].caption, QStringLiteral("N")};
        return out;
    }();
    return rights;
}

} // namespace

// The span points into the static table, so it stays valid after the call and need not be copied.
std::span<const TPermissionRecord> PermissionTable()
{
    return table();
}

// Only joins the letter and the number; the id is not looked up in the table, so 10 gives "F10"
// and an id outside the catalogue gives a name too.
QString PermissionColumn(int rightId)
{
    return QStringLiteral("F") + QString::number(rightId);
}
