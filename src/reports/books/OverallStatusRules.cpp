/*
 * Builds the business status from a run of database reads, with no state kept between calls.
 * ReadOverallStatus turns the two dates into day texts, then fills one TOverallStatus from top to
 * bottom. Positions such as cash, deposits, receivables and stock are read as balances at two
 * moments. Flows such as revenue or payments are read as two running sums since the first record,
 * and the period's share is their difference. The two formatting functions turn the resulting
 * amounts into display text.
 */
#include "reports/books/OverallStatusRules.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"

#include <map>

namespace {

// Two sums of one statement: the period's start (strictly before) and its end (up to and
// including). The statement's text holds ":op:" where the comparison goes.
TOverallSpan span(const QString& text, const QString& from, const QString& to)
{
    TOverallSpan s;
    QString before = text, toDate = text;
    // The operator is part of the SQL text and is put in before the day is set. "<" with the first
    // day and "<=" with the last make Within() cover both end days: 100 sold earlier and 30 in the
    // period give Before 100, ToDate 130 and Within 30.
    before.replace(QStringLiteral(":op:"), QStringLiteral("<"));
    toDate.replace(QStringLiteral(":op:"), QStringLiteral("<="));
    s.Before = QueryCurrency(TSQLStatement(before).SetString("day", from));
    s.ToDate = QueryCurrency(TSQLStatement(toDate).SetString("day", to));
    return s;
}

// Merges two grouped queries by account name, so an account with rows in just one of them keeps
// zero on the other side. The sums are added to `before` and `end`, not assigned, so the caller
// must pass them in as zero. The map also puts the lines in name order.
std::vector<TOverallLine> accountLines(int accType, const char* balance, const QString& from, const QString& to,
                                       Money& before, Money& end)
{
    std::map<QString, TOverallLine> lines;
    // `balance` and `op` go straight into the SQL text, so they must stay fixed strings from this
    // code; the type and day are set as parameters.
    auto read = [&](const char* op, const QString& day, Money TOverallLine::*into) {
        DataSet ds = OpenDataSet(TSQLStatement(QStringLiteral("select accname, total(%1) from receivepay2 where acctype=:t: "
                                                              "and transactdate %2 :day: group by accname")
                                                   .arg(QLatin1String(balance), QLatin1String(op)))
                                     .SetInt64("t", accType)
                                     .SetString("day", day));
        for (; !ds.Eof(); ds.Next()) {
            TOverallLine& line = lines[ds.AsString(0)];
            line.Name = ds.AsString(0);
            line.*into = ds.AsMoney(1);
        }
    };
    read("<", from, &TOverallLine::Before);
    read("<=", to, &TOverallLine::End);
    std::vector<TOverallLine> out;
    for (auto& [name, line] : lines) {
        before += line.Before;
        end += line.End;
        out.push_back(line);
    }
    return out;
}

} // namespace

QString OverallAmount(Money value)
{
    return FormatAmount(value, 0);
}

QString FormatChange(Money change)
{
    // The arrow carries the sign, so the amount is printed without one: -1000 gives "▼ 1,000".
    if (change.sign() > 0)
        return QStringLiteral("▲ ") + OverallAmount(change);
    if (change.sign() < 0)
        return QStringLiteral("▼ ") + OverallAmount(change.abs());
    return QStringLiteral("0");
}

TOverallStatus ReadOverallStatus(const QDate& dateFrom, const QDate& dateTo, bool revenueWithTax)
{
    TOverallStatus s;
    s.From = dateFrom;
    s.To = dateTo;
    const QString from = DateToYmdStr(dateFrom), to = DateToYmdStr(dateTo);
    const QString dayBefore = DateToYmdStr(dateFrom.addDays(-1));

    // The cash call takes the day after the last one to count, while the bank call below takes
    // that last day itself. For 1 to 31 May, cash is asked for 1 May and 1 June, the banks for 30
    // April and 31 May.
    s.CashBefore = TdmBLL::GetCashBalanceBefore(dateFrom);
    s.CashEnd = TdmBLL::GetCashBalanceBefore(dateTo.addDays(1));
    DataSet banks = OpenDataSet(TSQLStatement("select pkid, bankname, accountnumber from bankbook order by pkid"));
    for (; !banks.Eof(); banks.Next()) {
        TOverallLine line;
        line.Name = banks.AsString(1) + QLatin1Char(',') + banks.AsString(2);
        line.Before = TdmBLL::GetBankbookBalance(banks.AsInt64(0), dateFrom.addDays(-1));
        line.End = TdmBLL::GetBankbookBalance(banks.AsInt64(0), dateTo);
        s.DepositsBefore += line.Before;
        s.DepositsEnd += line.End;
        // An account that is zero at both moments is left out even if money passed through it in
        // between. The deposit totals are added up before this test, and what it drops is zero, so
        // list and totals agree.
        if (line.Shown())
            s.Banks.push_back(line);
    }

    // Reads with "<=" for both moments, so the opening position needs the day before the period.
    // total() yields a row with 0 even when nothing matches, so no end-of-data test is needed.
    auto trade = [](const QString& day, Money& receivable, Money& payable) {
        DataSet ds = OpenDataSet(TSQLStatement("select total(receivablec-receivabled), total(debtd-debtc) from receivepay "
                                               "where transactdate <= :day:")
                                     .SetString("day", day));
        receivable = ds.AsMoney(0);
        payable = ds.AsMoney(1);
    };
    trade(dayBefore, s.TradeReceivableBefore, s.TradePayableBefore);
    trade(to, s.TradeReceivableEnd, s.TradePayableEnd);
    // The expressions are mirrored so that what is owed in either direction comes out positive;
    // the composite index then subtracts the payables.
    s.OtherReceivables = accountLines(1, "dr-cr", from, to, s.OtherReceivableBefore, s.OtherReceivableEnd);
    s.OtherPayables = accountLines(2, "cr-dr", from, to, s.OtherPayableBefore, s.OtherPayableEnd);

    auto stockUpTo = [](const QString& day) {
        return QueryCurrency(TSQLStatement("select total(stockvalue) from inventorytrack where transactdate <= :day:")
                                 .SetString("day", day));
    };
    s.StockBefore = stockUpTo(dayBefore);
    s.StockEnd = stockUpTo(to);

    s.Revenue = span(QStringLiteral("select total(%1) from sale s inner join transactlog trs on trs.pkid=s.transactid "
                                    "where trs.entered :op: :day:")
                         .arg(revenueWithTax ? QStringLiteral("s.totalprice") : QStringLiteral("s.totalprice-s.tax")),
                     from, to);
    s.CostOfSales = span(QStringLiteral("select total(-b.stockvalue) from sale s inner join transactlog trs on "
                                        "trs.pkid=s.transactid inner join inventorytrack b on s.transactid=b.transactid "
                                        "where trs.entered :op: :day:"),
                         from, to);
    s.Received = span(QStringLiteral("select total(receivabled) from receivepay where transactdate :op: :day:"), from, to);
    s.Paid = span(QStringLiteral("select total(debtc) from receivepay where transactdate :op: :day:"), from, to);
    s.Income = span(QStringLiteral("select total(a.amount) from inout a inner join inoutaccount b on "
                                   "a.inoutaccountid=b.pkid where (b.acct=6) and (a.transactdate :op: :day:)"),
                    from, to);
    s.Expense = span(QStringLiteral("select total(a.amount) from inout a inner join inoutaccount b on "
                                    "a.inoutaccountid=b.pkid where (b.acct=5) and (a.transactdate :op: :day:)"),
                     from, to);
    // A row with neither quantity set changes the stock position above but enters neither flow, so
    // StockIn less StockOut need not equal the change in stock.
    s.StockIn = span(QStringLiteral("select total(stockvalue) from inventorytrack where transactdate :op: :day: "
                                    "and quantityin<>0"),
                     from, to);
    s.StockOut = span(QStringLiteral("select total(-stockvalue) from inventorytrack where transactdate :op: :day: "
                                     "and quantityout<>0"),
                      from, to);
    return s;
}
