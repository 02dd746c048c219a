/*
 * Describes the partner table and holds the checks, save and delete that the partner windows run
 * on it. The two duplicate checks share one query that can leave out the record being edited.
 * Saving and deleting go through the caller's table, and the partner's own extra steps are handed
 * to it as callbacks that run as part of that operation. DeleteBusiPart asks before it deletes,
 * while DeleteBusiPartRow deletes without a question.
 */
#include "masters/BusiPartRules.h"

#include "data/BLL.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/Notifier.h"

const QStringList& PartnerRoles()
{
    // The order matters as well as the texts: NewBusiPartWithRole picks a role by its position
    // here, so index 1 must stay 매입처.
    static const QStringList roles{QStringLiteral("매출처"), QStringLiteral("매입처"), QStringLiteral("매입매출처"),
                                   QStringLiteral("고객")};
    return roles;
}

TMasterTableSpec BusiPartTableSpec()
{
    TMasterTableSpec spec;
    spec.Table = QStringLiteral("BusiPart");
    // The left join keeps partners whose inchargeid matches no employee; their inchargename is
    // null. An inner join would drop them from the list.
    spec.Select = QStringLiteral(
        "select b.*, e.fullname as inchargename from busipart b left join employee e on e.pkid = b.inchargeid");
    // Qualified with b because both joined tables have a pkid column.
    spec.KeyExpr = QStringLiteral("b.pkid");
    spec.LookupFields = {QStringLiteral("inchargename")};
    const std::pair<const char*, const char*> labels[] = {
        {"alias", "코드"},
        {"shortname", "약식명"},
        {"legalname", "정식명"},
        {"ownername", "대표자"},
        {"zipcode", "우편번호"},
        {"address1", "주소1"},
        {"address2", "주소2"},
        {"phonenumber", "전화번호"},
        {"faxnumber", "팩스번호"},
        {"emailaddress", "E메일주소"},
        {"homepageaddress", "홈페이지주소"},
        {"orn", "사업자등록번호"},
        {"businesstype", "업태"},
        {"businessitem", "업종"},
        {"incharge", "담당자"},
        {"creditlimit", "한도액"},
        {"totalcredit", "미수잔액"},
        {"credittransfer", "수금지금이월금액"},
        {"lasttransact", "최종거래일"},
        {"partnerroll", "거래처구분"},
        {"inchargeid", "담당자"},
        {"inchargename", "담당사원"},
        {"cellphone", "핸드폰번호"},
        {"barcode", "바코드"},
    };
    // Field names are plain ASCII, but the labels are Korean and have to be decoded as UTF-8.
    for (const auto& [field, label] : labels)
        spec.Labels.insert(QString::fromLatin1(field), QString::fromUtf8(label));
    spec.RoundedFields = {QStringLiteral("CreditLimit")};
    return spec;
}

namespace {

// Whether a partner other than excludeId has that value in the column.
bool otherBusiPartHas(const QString& column, const QString& value, int64_t excludeId)
{
    // The column name becomes part of the statement text and also names the parameter: barcode
    // gives "where barcode = :barcode:". It must therefore be a fixed name from the code; only the
    // value is passed as a parameter.
    TSQLStatement sql(QStringLiteral("select pkid from busipart where %1 = :%1:").arg(column));
    sql.SetString(column, value);
    // An id of 0 is a partner not yet stored, so there is no row of its own to leave out.
    if (excludeId != 0) {
        sql.Add(QStringLiteral("and pkid <> :pkid:"));
        sql.SetInt64(QStringLiteral("pkid"), excludeId);
    }
    sql.Add(QStringLiteral("limit 1"));
    return !OpenDataSet(sql).Eof();
}

} // namespace

// An empty short name is compared like any other text, unlike an empty barcode below.
bool FindSameNameBusiPart(const QString& shortName, int64_t excludeId)
{
    return otherBusiPartHas(QStringLiteral("shortname"), shortName, excludeId);
}

bool FindSameBarcodeBusiPart(const QString& barcode, int64_t excludeId)
{
    // Partners without a barcode all hold the same empty text.
    if (barcode.isEmpty())
        return false;
    return otherBusiPartHas(QStringLiteral("barcode"), barcode, excludeId);
}

int64_t SaveBusiPart(TMasterTable& table, int64_t id, const TFieldValues& values, const TFieldValues& shown,
                     const QString& salesmanName)
{
    const QString newName = values.value(QStringLiteral("ShortName")).toString();
    // The values must carry ShortName even when it is unchanged: a missing one reads as empty text
    // and would count as a rename.
    const bool renamed = id == 0 || newName != shown.value(QStringLiteral("ShortName")).toString();
    const QString salesmanField = QStringLiteral("Inchargeid");
    const int64_t salesman = values.value(salesmanField).toLongLong();
    // Without the contains test, a missing field would read as 0 and, against a shown salesman 7,
    // look like a change.
    const bool newSalesman = values.contains(salesmanField) && salesman != shown.value(salesmanField).toLongLong();
    // The callback uses the key it is given, not id, which is still 0 for a new partner. The
    // salesman test comes before the early return so that it also runs when the name stayed the
    // same.
    return table.Post(id, values, shown, [&](int64_t key) {
        // A salesman chosen here and deleted elsewhere meanwhile would be a default no voucher
        // could take: refused as a voucher's employee is.
        if (newSalesman)
            RefuseDeletedRows(NamedMaster::Employee, {{salesman, salesmanName}});
        if (!renamed)
            return;
        // The name kept on the partner's vouchers follows the partner's.
        ExecSQL(TSQLStatement(QStringLiteral("update transactlog set busipartname = :name: where busipartid = :id: "
                                             "and busipartname <> :name:"))
                    .SetString(QStringLiteral("name"), newName)
                    .SetInt64(QStringLiteral("id"), key));
    });
}

void DeleteBusiPartRow(TMasterTable& table, int64_t id)
{
    table.Delete(id, [id] { TdmBLL::DeleteBusiPartCarryOver(id); });
}

QString DeleteBusiPartQuestion(const QString& alias, const QString& shortName)
{
    // Alias "A1" and name "Kim" give "(A1) Kim". Only this part is trimmed, so an empty name
    // leaves "(A1)" without a second space before the text that follows.
    return QStringLiteral("거래처 ") + QStringLiteral("(%1) %2").arg(alias, shortName).trimmed() +
           QStringLiteral(" 을(를) 삭제합니다.\r") +
           QStringLiteral("거래가 있는 거래처를 삭제하면, 이전 거래에 영향을 미칠 수 있습니다.\r\r") +
           QStringLiteral("정말 삭제하시겠습니까?");
}

void DeleteBusiPart(TMasterTable& table)
{
    if (table.IsEmpty())
        return;
    const QString alias = table.CurrentValue(QStringLiteral("alias")).toString();
    const QString name = table.CurrentValue(QStringLiteral("shortname")).toString();
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), DeleteBusiPartQuestion(alias, name), false))
        return;
    DeleteBusiPartRow(table, table.CurrentId());
}

bool DeleteBusiPartById(int64_t id)
{
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    if (!table.Locate(id))
        return false;
    // DeleteBusiPart returns nothing, so the row count tells whether the user agreed: 120 rows
    // before and 119 after is true, still 120 is false.
    const int before = table.RowCount();
    DeleteBusiPart(table);
    return table.RowCount() < before;
}
