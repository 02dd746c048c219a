#include "data/Lookups.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/SettlementKinds.h"

#include <sqlite3.h>

Money LookupRules::GetCashOnHand()
{
    // Deposits and withdrawals count only from real vouchers: opening rows carry balances.
    TSQLStatement in("select sum(amount) from payment where transacttype in (:cashin:, :tocash:) "
                     "and (transacttype = :cashin: or transactid>0)");
    TSQLStatement out("select sum(amount) from payment where transacttype in (:cashout:, :tobank:) "
                      "and (transacttype = :cashout: or transactid>0)");
    return QueryCurrency(BindCashAndBankKinds(in)) - QueryCurrency(BindCashAndBankKinds(out));
}

Money LookupRules::GetCashBalanceBefore(const QDate& date)
{
    TSQLStatement s;
    s.Add("select")
        .Add("  sum(case when transacttype in (:cashin:, :tocash:) then amount else -amount end)")
        .Add("from payment")
        .Add("where transacttype in (:cashin:, :cashout:, :tobank:, :tocash:)")
        .Add("  and (transacttype in (:cashin:, :cashout:) or transactid>0)")
        .Add("  and transactdate < :date:")
        .SetString("date", DateToYmdStr(date));
    return QueryCurrency(BindCashAndBankKinds(s));
}

Money LookupRules::GetBankbookBalance(int64_t bankbookId, const QDate& date)
{
    // Two index reads, one by the first account of a line and one by the second (transfers).
    TSQLStatement s;
    s.Add("select case when exists(select 1 from bankbook where pkid=:id:) then")
        .Add("  (select total(case when transacttype in (:tobank:, :bankin:) then amount else -amount end)")
        .Add("     from payment where refid=:id: and transacttype in (:tobank:, :tocash:, :bankin:, :bankout:, :transfer:)")
        .Add("       and transactdate <= :date:)")
        .Add("  + (select total(amount) from payment where refid2=:id: and transacttype=:transfer:")
        .Add("       and transactdate <= :date:)")
        .Add("else 0 end")
        .SetInt64("id", bankbookId)
        .SetString("date", DateToYmdStr(date));
    return QueryCurrency(BindCashAndBankKinds(s));
}

Money LookupRules::GetCardReceivableBefore(int64_t cardId, const QDate& date)
{
    return QueryCurrency(TSQLStatement("select sum(dr-cr) from receivepay2 where ((accname=:acc:) and (refid=:id:)) "
                                       "and (transactdate<:date:)")
                             .SetString("acc", QStringLiteral("카드채권"))
                             .SetInt64("id", cardId)
                             .SetString("date", DateToYmdStr(date)));
}

namespace {

// A stored "yyyy-mm-dd" read from its bytes without the general date parser; anything else goes
// through it.
QDate storedDate(const char* text, int length)
{
    if (const int ymd = length == 10 ? YmdDayNumber(text, length) : 0) {
        const QDate d(ymd / 10000, ymd / 100 % 100, ymd % 100);
        if (d.isValid())
            return d;
    }
    return YmdStrToDate(QString::fromUtf8(text, length));
}

} // namespace

QDate LookupRules::GetLastInOutDate(int64_t inOutAccountId)
{
    if (inOutAccountId <= 0)
        return {};
    // Asked again for every line an income and expense voucher shows: the connection's kept
    // statement is bound and stepped, and the date read from its bytes.
    static const QString sql = QStringLiteral("SELECT MAX(TransactDate) FROM InOut WHERE InOutAccountId = ?1");
    PreparedStatement statement = DBConnection().Prepare(sql);
    statement.Bind(1, inOutAccountId);
    if (!statement.Step())
        return {};
    sqlite3_stmt* h = statement.handle();
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(h, 0));
    return text ? storedDate(text, sqlite3_column_bytes(h, 0)) : QDate();
}

namespace {

Money inOutTotal(int64_t accountId, const QDate& first, const QDate& last)
{
    if (accountId <= 0)
        return {};
    return QueryCurrency(TSQLStatement("SELECT SUM(Amount) FROM InOut WHERE InOutAccountId = :id: and "
                                       "(TransactDate >= :first: and TransactDate <= :last:)")
                             .SetInt64("id", accountId)
                             .SetString("first", DateToYmdStr(first))
                             .SetString("last", DateToYmdStr(last)));
}

} // namespace

Money LookupRules::GetInOutMonthTotal(int64_t inOutAccountId, const QDate& date)
{
    const QDate first(date.year(), date.month(), 1);
    return inOutTotal(inOutAccountId, first, first.addMonths(1).addDays(-1));
}

Money LookupRules::GetInOutYearTotal(int64_t inOutAccountId, const QDate& date)
{
    return inOutTotal(inOutAccountId, QDate(date.year(), 1, 1), QDate(date.year(), 12, 31));
}

Money LookupRules::GetStockQuantity(int64_t itemId)
{
    return QueryCurrency(
        TSQLStatement("SELECT SUM(QuantityIn-QuantityOut) FROM InventoryTrack WHERE ItemId = :id:").SetInt64("id", itemId));
}

Money LookupRules::GetAverageStockPrice(int64_t itemId)
{
    // Divided here, exactly: an integer sum divided in SQL would truncate.
    DataSet ds = OpenDataSet(
        TSQLStatement("SELECT sum(stockvalue), sum(quantityin-quantityout) FROM InventoryTrack WHERE ItemId = :id:")
            .SetInt64("id", itemId));
    if (ds.Eof())
        return {};
    return ::RoundAmount(DivideOrZero(ds.AsMoney(0), ds.AsMoney(1)));
}
