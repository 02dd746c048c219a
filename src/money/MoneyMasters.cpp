/*
 * Describes the three money tables to the master lists and puts the rules of their saves and
 * deletes in front of TMasterTable. SaveMoneyMaster works on its own copy of the editor's values,
 * checks or replaces the sensitive fields, and then hands the set to Post. The deletes test the
 * system mark through IsSystemRow and pass DeleteBankbookOpening along, so that an account's
 * opening balance goes with the account. Refusals are thrown as AppError before the table is
 * touched.
 */
#include "money/MoneyMasters.h"

#include "money/SettlementRules.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/SettlementKinds.h"

#include <QUrl>

namespace {

// Builds an SQL case expression that turns a code into its word, counting up from first. With
// first 1 and the texts 거래처, 사원 it yields "when 1 then '거래처' when 2 then '사원'". A null code
// becomes -1 and falls to the else word, which holds as long as first is not negative. The texts
// go between quotes unescaped, so they must be fixed words without an apostrophe.
QString caseOf(const QString& column, const QStringList& texts, int first, const QString& other)
{
    QString sql = QStringLiteral("case ifnull(%1, -1)").arg(column);
    for (int i = 0; i < texts.size(); ++i)
        sql += QStringLiteral(" when %1 then '%2'").arg(first + i).arg(texts[i]);
    return sql + QStringLiteral(" else '%1' end").arg(other);
}

} // namespace

const QStringList& InoutTypeItems()
{
    static const QStringList items{QStringLiteral("입금"), QStringLiteral("출금")};
    return items;
}

const QStringList& AcctItems()
{
    // The position is the stored code: 0 is 처리 안함 and 3 is 채무 증가. MoneyMasterTableSpec spells the
    // same codes for the list but starts at 1, so a change of order has to be made in both places.
    static const QStringList items{QStringLiteral("처리 안함"), QStringLiteral("채권 증가"), QStringLiteral("채권 감소"),
                                   QStringLiteral("채무 증가"), QStringLiteral("채무 감소"), QStringLiteral("비용 발생"),
                                   QStringLiteral("수익 발생")};
    return items;
}

const QStringList& RefTypeItems()
{
    static const QStringList items{QStringLiteral("없음"), QStringLiteral("거래처"), QStringLiteral("사원"),
                                   QStringLiteral("신용카드"), QStringLiteral("어음")};
    return items;
}

TMasterTableSpec MoneyMasterTableSpec(MoneyMaster master)
{
    TMasterTableSpec spec;
    switch (master) {
    case MoneyMaster::Bankbook:
        spec.Table = QStringLiteral("Bankbook");
        spec.Select = QStringLiteral("select * from bankbook");
        spec.Labels = {{QStringLiteral("alias"), QStringLiteral("코드")},
                       {QStringLiteral("bankname"), QStringLiteral("은행명")},
                       {QStringLiteral("accountnumber"), QStringLiteral("계좌번호")},
                       {QStringLiteral("accountbalance"), QStringLiteral("잔고")},
                       {QStringLiteral("url"), QStringLiteral("인터넷뱅킹주소")}};
        break;
    case MoneyMaster::CreditCard:
        spec.Table = QStringLiteral("CreditCard");
        spec.Select = QStringLiteral("select * from creditcard");
        spec.Labels = {{QStringLiteral("alias"), QStringLiteral("코드")},
                       {QStringLiteral("name"), QStringLiteral("신용카드명")},
                       {QStringLiteral("feerate"), QStringLiteral("수수료율")}};
        break;
    case MoneyMaster::InOutAccount: {
        // The list shows the codes as words; the texts are fixed, never user data.
        const QStringList acct{QStringLiteral("채권증가"), QStringLiteral("채권감소"), QStringLiteral("채무증가"),
                               QStringLiteral("채무감소"), QStringLiteral("비용발생"), QStringLiteral("수익발생")};
        const QStringList ref{QStringLiteral("거래처"), QStringLiteral("사원"), QStringLiteral("신용카드"),
                              QStringLiteral("어음")};
        spec.Table = QStringLiteral("inoutaccount");
        // A null inouttype counts as 0 and reads 입금. Both case expressions go into one arg call,
        // which fills %1 and %2 in a single pass.
        spec.Select = QStringLiteral("select a.*, case when ifnull(a.inouttype, 0) = 0 then '입금' else '출금' end as "
                                     "InoutTypeText, %1 as AcctText, %2 as RefTypeText from inoutaccount a")
                          .arg(caseOf(QStringLiteral("a.acct"), acct, 1, QStringLiteral("안함")),
                               caseOf(QStringLiteral("a.reftype"), ref, 1, QStringLiteral("없음")));
        // The select gives the table the alias a, so the key is named through it.
        spec.KeyExpr = QStringLiteral("a.pkid");
        // These three words are computed by the select and are not columns of inoutaccount.
        spec.LookupFields = {QStringLiteral("inouttypetext"), QStringLiteral("accttext"), QStringLiteral("reftypetext")};
        spec.Labels = {{QStringLiteral("alias"), QStringLiteral("코드")},
                       {QStringLiteral("groupname"), QStringLiteral("그룹명")},
                       {QStringLiteral("name"), QStringLiteral("항목명")},
                       {QStringLiteral("inouttypetext"), QStringLiteral("입출금구분")},
                       {QStringLiteral("accttext"), QStringLiteral("처리방법")},
                       {QStringLiteral("reftypetext"), QStringLiteral("관련항목")}};
        break;
    }
    }
    return spec;
}

// Answers false for a negative row and for a table without a sysrec field, so a failed row lookup
// can be passed in directly.
bool IsSystemRow(const TMasterTable& table, int row)
{
    const int field = table.FieldIndex(QStringLiteral("sysrec"));
    return field >= 0 && row >= 0 && table.Value(row, field).toLongLong() != 0;
}

bool IsWebAddress(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    // fromUserInput supplies a scheme when the text has none, so a bare host name is read as http
    // and passes, while a mail address or a file path ends up with another scheme and is refused.
    const QUrl url = QUrl::fromUserInput(t);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

namespace {

// The table takes a field under any spelling of its name, so a check must see every spelling: the
// values under the field's name in any case, taken out of the set.
QVariantList takeField(TFieldValues& values, const QString& field)
{
    QVariantList taken;
    for (auto it = values.begin(); it != values.end();) {
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) {
            taken.append(it.value());
            // erase hands back the next entry, so the iterator moves on by itself only when
            // nothing was removed.
            it = values.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

} // namespace

int64_t SaveMoneyMaster(MoneyMaster master, TMasterTable& table, int64_t id, TFieldValues values,
                        const TFieldValues& shown)
{
    switch (master) {
    case MoneyMaster::Bankbook: {
        const QVariantList urls = takeField(values, QStringLiteral("Url"));
        // Every spelling is checked before one is kept; the last one goes back under a single
        // name. Without any address in the set the field stays out of it.
        for (const QVariant& url : urls)
            if (!IsWebAddress(url.toString()))
                throw AppError(kNotWebAddress);
        if (!urls.isEmpty())
            values.insert(QStringLiteral("Url"), urls.last());
        break;
    }
    case MoneyMaster::CreditCard: {
        const QVariantList rates = takeField(values, QStringLiteral("FeeRate"));
        // Starts at zero, so a set without a rate posts zero. A text that does not parse throws at
        // once, so the optional holds a value when it is read below.
        std::optional<Money> rate = Money();
        for (const QVariant& text : rates)
            if (!(rate = ParseRate(text.toString())))
                throw AppError(kBadFeeRate);
        values.insert(QStringLiteral("FeeRate"), MoneyVariant(*rate));
        break;
    }
    case MoneyMaster::InOutAccount: {
        const int row = id > 0 ? table.RowOfId(id) : -1;
        // Whatever the caller sent for sysrec is dropped and the mark is taken from the loaded row
        // instead, so an edit can neither set nor remove it. A new row has id 0, gets row -1 and
        // is posted with 0.
        takeField(values, QStringLiteral("sysrec"));
        values.insert(QStringLiteral("sysrec"), row >= 0 && IsSystemRow(table, row) ? 1 : 0);
        break;
    }
    }
    return table.Post(id, values, shown);
}

void DeleteBankbookOpening(int64_t bankbookId)
{
    // The opening balance is the payment row with transactid -1. Without that condition the delete
    // would also take the account's kCashToBank lines that belong to real vouchers.
    ExecSQL(TSQLStatement("delete from payment where transactid = -1 and transacttype = :k: and refid = :id:")
                .SetInt64("k", kCashToBank)
                .SetInt64("id", bankbookId));
}

void DeleteMoneyMaster(MoneyMaster master, TMasterTable& table, int64_t id)
{
    const int row = table.RowOfId(id);
    if (row >= 0 && IsSystemRow(table, row))
        throw AppError(kSystemRowDelete);
    if (master == MoneyMaster::Bankbook)
        table.Delete(id, [id] { DeleteBankbookOpening(id); });
    else
        table.Delete(id);
}

int DeleteShownMoneyMasters(MoneyMaster master, TMasterTable& table)
{
    // The opening balances are deleted from the callback, which receives the ids of the accounts
    // concerned. The other masters have nothing to take along and pass an empty callback, followed
    // by the test that spares system rows.
    if (master == MoneyMaster::Bankbook)
        return table.DeleteAllShown([](const std::vector<int64_t>& ids) {
            for (const int64_t id : ids)
                DeleteBankbookOpening(id);
        });
    return table.DeleteAllShown({}, [](const TMasterTable& t, int row) { return IsSystemRow(t, row); });
}
