// The partner-balance update and the money and stock lookups against their bare aggregate
// queries (the same statements prepared once on the raw connection), on a copy of the generated
// place: the balance updates write, and a write lock on the shared place would hold up every
// other run that reads it.

#include "BenchPlace.h"
#include "BenchTiming.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times TdmBLL calls against the plain SQL that yields the same kind of figure, on one connection
// to a copied place. Busy partners and items, the accounts and a ring of dates supply the
// arguments, and each case pairs two callables that receive the same index. The rounds alternate
// between both sides inside one transaction, and the averages per call and their ratio are printed
// for each case, then the worst ratio. The connection must be open and g_db set before any Raw is
// built.
const int kRepeats = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;

// Borrowed from the Database in main, which owns and closes it.
sqlite3* g_db = nullptr;

// One statement prepared once and run many times. The binders return the object so that calls
// chain up to run(). Bindings survive the reset in run(), so a parameter keeps its last value
// until it is bound again.
class Raw
{
public:
    explicit Raw(const char* sql)
    {
        // The persistent flag tells SQLite that the statement will be kept and reused for long.
        // SQL that does not prepare ends the program with the message and the text.
        if (sqlite3_prepare_v3(g_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(g_db), sql);
            std::exit(1);
        }
    }
    // In main the statements are declared after the Database, so they are finalized before it is
    // destroyed.
    ~Raw() { sqlite3_finalize(m_stmt); }
    Raw& i(int pos, int64_t v)
    {
        sqlite3_bind_int64(m_stmt, pos, v);
        return *this;
    }
    Raw& d(int pos, double v)
    {
        sqlite3_bind_double(m_stmt, pos, v);
        return *this;
    }
    Raw& t(int pos, const QByteArray& v)
    {
        // Callers pass temporaries such as ymd(i), so SQLite has to take its own copy.
        sqlite3_bind_text(m_stmt, pos, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Steps to the end; the first row's columns are kept as doubles.
    std::vector<double> run()
    {
        std::vector<double> first;
        // An UPDATE returns no row and leaves the vector empty. A bare aggregate returns one row
        // even when nothing matches, and its NULL sum reads as 0.0, so callers can take element 0.
        while (sqlite3_step(m_stmt) == SQLITE_ROW)
            if (first.empty())
                for (int c = 0; c < sqlite3_column_count(m_stmt); ++c)
                    first.push_back(sqlite3_column_double(m_stmt, c));
        // Ends the read and makes the statement ready for the next binds, which SQLite rejects on
        // a statement still in progress.
        sqlite3_reset(m_stmt);
        return first;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

std::vector<int64_t> ids(const char* sql)
{
    std::vector<int64_t> out;
    for (DataSet ds = OpenDataSet(TSQLStatement(QString::fromUtf8(sql))); !ds.Eof(); ds.Next())
        out.push_back(ds.AsInt64(0));
    return out;
}

// Volatile, so the compiler cannot drop the stores, and the computed results count as used.
volatile double g_sink = 0;

// One comparison. The callables capture locals of main by reference, so a Case must not outlive
// them.
struct Case
{
    const char* name;
    // Calls per round; the index runs from 0 to count - 1. Zero means there is no data for the
    // case and it is skipped.
    size_t count;
    std::function<void(size_t)> ours;
    std::function<void(size_t)> bare;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before db, so the folder is removed only after the database object is gone.
    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path());
    Database db;
    OpenBenchPlace(db, folder);
    g_db = db.Handle();
    AmountFraction = 0;
    AmountFPDigit = 0;

    // The partners with the most lines come first, so the sums have real work to do; items are
    // chosen the same way.
    const std::vector<int64_t> partners =
        ids("select busipartid from receivepay group by busipartid order by count(*) desc limit 200");
    const std::vector<int64_t> items =
        ids("select itemid from inventorytrack group by itemid order by count(*) desc limit 200");
    const std::vector<int64_t> banks = ids("select pkid from bankbook");
    const std::vector<int64_t> cards = ids("select pkid from creditcard");
    const std::vector<int64_t> accounts = ids("select distinct inoutaccountid from inout");
    // The 15th of each month from January 2025 to December 2026.
    std::vector<QDate> dates;
    for (int m = 0; m < 24; ++m)
        dates.push_back(QDate(2025, 1, 15).addMonths(m));
    // Wraps around the 24 dates: index 25 gives 15 February 2025.
    const auto date = [&](size_t i) { return dates[i % dates.size()]; };
    const auto ymd = [&](size_t i) { return DateToYmdStr(date(i)).toUtf8(); };
    const QByteArray cardAccount = QStringLiteral("카드채권").toUtf8();

    Raw balanceSums("SELECT SUM(ReceivableC-ReceivableD), sum(DebtD-DebtC) FROM ReceivePay WHERE BusiPartId = ?1");
    Raw balanceWrite("UPDATE BusiPart SET TotalCredit=?1, TotalDebt=?2 WHERE PKId = ?3");
    // Type 201 always counts, 212 only with a positive transactid. The outgoing query treats 202
    // and 211 alike, and cash on hand is the difference.
    Raw cashIn("select sum(amount) from payment where transacttype in (201,212) and (transacttype = 201 or transactid>0)");
    Raw cashOut("select sum(amount) from payment where transacttype in (202,211) and (transacttype = 202 or transactid>0)");
    // The same rules in one pass: 201 and 212 add, 202 and 211 subtract. The given day itself is
    // left out.
    Raw cashBefore("select sum(case transacttype when 201 then amount when 212 then amount else -amount end) from "
                   "payment where transacttype in (201,202,211,212) and (transacttype in (201,202) or transactid>0) "
                   "and transactdate < ?1");
    // Type 215 appears twice because it touches two accounts: 1000 with refid 1 and refid2 2 takes
    // 1000 from account 1 and adds it to account 2. total() gives 0.0 where sum() would give NULL,
    // which would turn the whole addition into NULL. The given day is included.
    Raw bank("select case when exists(select 1 from bankbook where pkid=?1) then (select total(case when transacttype "
             "in (211,213) then amount else -amount end) from payment where refid=?1 and transacttype in "
             "(211,212,213,214,215) and transactdate <= ?2) + (select total(amount) from payment where refid2=?1 and "
             "transacttype=215 and transactdate <= ?2) else 0 end");
    Raw card("select sum(dr-cr) from receivepay2 where ((accname=?1) and (refid=?2)) and (transactdate<?3)");
    // Serves both the month and the year case; both end dates are included.
    Raw inoutTotal("SELECT SUM(Amount) FROM InOut WHERE InOutAccountId = ?1 and (TransactDate >= ?2 and "
                   "TransactDate <= ?3)");
    Raw lastInOut("SELECT MAX(TransactDate) FROM InOut WHERE InOutAccountId = ?1");
    Raw stock("SELECT SUM(QuantityIn-QuantityOut) FROM InventoryTrack WHERE ItemId = ?1");
    Raw average("SELECT sum(stockvalue), sum(quantityin-quantityout) FROM InventoryTrack WHERE ItemId = ?1");
    Raw receivable("select sum(receivablec-receivabled) from receivepay where busipartid = ?1");

    const std::vector<Case> cases = {
        {"update_busipart_balance", partners.size(), [&](size_t i) { TdmBLL::UpdateBusiPartBalance(partners[i]); },
         [&](size_t i) {
             // Reads the two sums and writes them back, credit first and debt second, in the order
             // of the UPDATE's parameters.
             const std::vector<double> s = balanceSums.i(1, partners[i]).run();
             balanceWrite.d(1, s[0]).d(2, s[1]).i(3, partners[i]).run();
         }},
        {"receivable_total", partners.size(), [&](size_t i) { g_sink = TdmBLL::GetReceivableTotal(partners[i]).toDouble(); },
         [&](size_t i) { g_sink = receivable.i(1, partners[i]).run()[0]; }},
        {"cash_on_hand", 10, [&](size_t) { g_sink = TdmBLL::GetCashOnHand().toDouble(); },
         [&](size_t) { g_sink = cashIn.run()[0] - cashOut.run()[0]; }},
        {"cash_balance_before", 24, [&](size_t i) { g_sink = TdmBLL::GetCashBalanceBefore(date(i)).toDouble(); },
         [&](size_t i) { g_sink = cashBefore.t(1, ymd(i)).run()[0]; }},
        {"bankbook_balance", banks.size() * 24,
         [&](size_t i) { g_sink = TdmBLL::GetBankbookBalance(banks[i % banks.size()], date(i)).toDouble(); },
         [&](size_t i) { g_sink = bank.i(1, banks[i % banks.size()]).t(2, ymd(i)).run()[0]; }},
        {"card_receivable_before", cards.size() * 24,
         [&](size_t i) { g_sink = TdmBLL::GetCardReceivableBefore(cards[i % cards.size()], date(i)).toDouble(); },
         [&](size_t i) { g_sink = card.t(1, cardAccount).i(2, cards[i % cards.size()]).t(3, ymd(i)).run()[0]; }},
        {"inout_month_total", accounts.size() * 24,
         [&](size_t i) { g_sink = TdmBLL::GetInOutMonthTotal(accounts[i % accounts.size()], date(i)).toDouble(); },
         [&](size_t i) {
             // The last day is found by going one month on and one day back, so month lengths need
             // no table: 15 February 2025 gives 1 to 28 February.
             const QDate d = date(i);
             const QDate first(d.year(), d.month(), 1);
             g_sink = inoutTotal.i(1, accounts[i % accounts.size()])
                          .t(2, DateToYmdStr(first).toUtf8())
                          .t(3, DateToYmdStr(first.addMonths(1).addDays(-1)).toUtf8())
                          .run()[0];
         }},
        {"inout_year_total", accounts.size() * 2,
         [&](size_t i) { g_sink = TdmBLL::GetInOutYearTotal(accounts[i % accounts.size()], date(i * 12)).toDouble(); },
         [&](size_t i) {
             // Steps of 12 in the ring of 24 dates alternate between the years: index 2 gives
             // 2025, index 3 gives 2026.
             const int year = date(i * 12).year();
             g_sink = inoutTotal.i(1, accounts[i % accounts.size()])
                          .t(2, DateToYmdStr(QDate(year, 1, 1)).toUtf8())
                          .t(3, DateToYmdStr(QDate(year, 12, 31)).toUtf8())
                          .run()[0];
         }},
        // A place has few accounts: each is asked many times, or the round is too short to time.
        {"last_inout_date", accounts.size() * 200,
         [&](size_t i) { g_sink = TdmBLL::GetLastInOutDate(accounts[i % accounts.size()]).day(); },
         [&](size_t i) { g_sink = lastInOut.i(1, accounts[i % accounts.size()]).run().size(); }},
        {"stock_quantity", items.size(), [&](size_t i) { g_sink = TdmBLL::GetStockQuantity(items[i]).toDouble(); },
         [&](size_t i) { g_sink = stock.i(1, items[i]).run()[0]; }},
        {"average_stock_price", items.size(),
         [&](size_t i) { g_sink = TdmBLL::GetAverageStockPrice(items[i]).toDouble(); },
         [&](size_t i) {
             const std::vector<double> s = average.i(1, items[i]).run();
             // Value divided by quantity, 9000 over 3 giving 3000. A zero quantity gives 0 instead
             // of a division by zero.
             g_sink = s[1] == 0 ? 0 : s[0] / s[1];
         }},
    };

    // The bare statements use the same connection and so run inside this transaction too; neither
    // side's time includes a commit for each update.
    Transaction tx(db); // the balance updates rewrite the same figures; rolled back at the end
    double worst = 0;
    for (const Case& c : cases) {
        // Also keeps the callables from taking an index modulo an empty list, and the averages
        // from dividing by zero.
        if (c.count == 0)
            continue;
        qint64 ours = 0, bare = 0;
        // One round more than is counted. Both sides run in every round, so a slow spell of the
        // machine is less likely to hit only one of them.
        for (int r = 0; r < kRepeats + 1; ++r) {
            const qint64 o = TimeNs([&] {
                for (size_t i = 0; i < c.count; ++i)
                    c.ours(i);
            });
            const qint64 b = TimeNs([&] {
                for (size_t i = 0; i < c.count; ++i)
                    c.bare(i);
            });
            if (r > 0) { // the first round warms the caches
                ours += o;
                bare += b;
            }
        }
        // Nanoseconds to microseconds per call: 3,000,000 ns over 5 rounds of 200 calls is 3.0 us.
        // The warm-up round is in neither the sum nor the divisor.
        const double perOurs = double(ours) / 1e3 / double(c.count * size_t(kRepeats));
        const double perBare = double(bare) / 1e3 / double(c.count * size_t(kRepeats));
        PrintValue(BenchName("%s_rules", c.name), perOurs, "us", 1);
        PrintValue(BenchName("%s_bare_sql", c.name), perBare, "us", 1);
        PrintRatio(BenchName("%s_vs_bare", c.name), perOurs / perBare);
        // Keeps the highest ratio; it stays 0 if every case was skipped.
        worst = std::max(worst, perOurs / perBare);
    }
    PrintRatio("lookups_worst_vs_bare", worst);
    // db is a local of main, so the program's connection is cleared before db is destroyed.
    SetDBConnection(nullptr);
    return 0;
}
