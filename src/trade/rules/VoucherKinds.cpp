#include "trade/rules/VoucherKinds.h"

#include "data/Errors.h"

#include <array>

namespace {

const std::array<TVoucherKindTraits, 7>& traits()
{
    using L = LineTypeTable;
    using B = BalanceSide;
    using S = SettlementSide;
    using T = VoucherTotalRule;
    static const std::array<TVoucherKindTraits, 7> table = {{
        {kSaleVoucher, QStringLiteral("매출전표"), L::Sale, true, false, QStringLiteral("매출"), true, false, true, true,
         false, S::Receiving, B::Receivable, T::Lines, false, kCashIn, kBankIn, kNoteReceived, kCardIn},
        {kPurchaseVoucher, QStringLiteral("매입전표"), L::Purchase, true, false, QStringLiteral("매입"), true, true, true,
         false, true, S::Paying, B::Payable, T::Lines, false, kCashOut, kBankOut, kNoteEndorsed, kCardOut},
        {kReceiptVoucher, QStringLiteral("수금전표"), L::None, false, false, QString(), false, false, false, false, false,
         S::Receiving, B::Receivable, T::Paid, false, kCashIn, kBankIn, kNoteReceived, kCardIn},
        {kPaymentVoucher, QStringLiteral("지급전표"), L::None, false, false, QString(), false, false, false, false, false,
         S::Paying, B::Payable, T::Paid, false, kCashOut, kBankOut, kNoteEndorsed, kCardOut},
        {kInOutVoucher, QStringLiteral("기타입출금"), L::None, false, false, QString(), false, false, false, false, false,
         S::None, B::None, T::InOut, true, 0, 0, 0, 0},
        {kNoteHandlingVoucher, QStringLiteral("어음관리"), L::None, false, false, QString(), false, false, false, false,
         false, S::None, B::None, T::Settlements, false, 0, 0, 0, 0},
        {kAssemblyVoucher, QStringLiteral("조립/생산"), L::None, true, true, QStringLiteral("조립"), false, false, false,
         false, false, S::None, B::None, T::AssemblyValue, false, 0, 0, 0, 0},
    }};
    return table;
}

} // namespace

bool IsVoucherKind(int kind)
{
    for (const TVoucherKindTraits& t : traits())
        if (t.Kind == kind)
            return true;
    return false;
}

const TVoucherKindTraits& VoucherKindTraits(int kind)
{
    for (const TVoucherKindTraits& t : traits())
        if (t.Kind == kind)
            return t;
    throw AppError(QStringLiteral("알 수 없는 전표 종류입니다: %1").arg(kind));
}
