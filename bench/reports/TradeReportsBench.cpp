// The trade reports on the generated business place, each against the bare SQL of the same rows
// stepped to its end with the engine's own calls, every value the report keeps read (ReportBare.h),
// in one run:
// - the sale detail over one year: its first build in a fresh process (what a user meets after
//   start-up) against the bare query first run in a fresh process, each side in processes of its
//   own by turns, five turns, the median of the turns' ratios (bar 1.5x); its build warm against
//   the bare query by turns, five turns, the median of their ratios (bar 1.5x); for both, best
//   against best beside it; its total switches (no SQL); what the process holds once a year's
//   detail has gone, beside the size of its store, and its build again after that against a
//   build again that finds every page the last one wrote;
// - the ledger of the busiest customer;
// - the receivable summary over all partners;
// - the sale summary per item and customer over one year;
// - the last purchases from the busiest supplier;
// - the customer ledger with voucher lines of the busiest customer;
// - the salesman summary over one year.

#include "reports/trade/BalanceSummary.h"
#include "reports/trade/LastTrades.h"
#include "reports/trade/LineLedgers.h"
#include "reports/trade/PartnerLedger.h"
#include "reports/trade/SaleDetail.h"
#include "reports/trade/TradeSummary.h"
#include "reports/trade/SalesmanReports.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "FreshTurns.h"
#include "ReportBare.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

namespace {

ReportConditions periodOf(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

struct Measured
{
    int rows = 0;
    double bareMs = 0, buildMs = 0;
};

// The bare statement and the build run by turns, so both see the same machine; the best of each.
// A ratio held to a bar is the median of the turns' ratios, best against best beside it.
Measured compare(const std::string& name, const TReportDescription& d, const ReportConditions& c,
                 const std::function<int()>& bare, int runs = 5, double bar = 0)
{
    Measured m;
    FreshTimes turns;
    int built = 0;
    for (int i = 0; i < runs; ++i) {
        turns.reference.push_back(TimeMs([&] { m.rows = bare(); }));
        turns.ours.push_back(TimeMs([&] { built = int(BuildReportRows(d, c).Order.size()); }));
    }
    m.bareMs = turns.Best(turns.reference);
    m.buildMs = turns.Best(turns.ours);
    std::printf("%s_rows: %d rows, %d with totals\n", name.c_str(), m.rows, built);
    PrintMs(name + "_bare_query", m.bareMs);
    PrintMs(name + "_build", m.buildMs);
    if (bar > 0)
        PrintFreshBar(name + "_vs_bare_query", turns, bar);
    else
        PrintRatio(name + "_vs_bare_query", m.buildMs / m.bareMs);
    return m;
}

// The same report over the first quarter and over the year: the time per row of each, and the
// year's against the quarter's (1 is linear growth).
void growth(const char* name, const TReportDescription& d, const QDate& from, const QDate& to, double yearBar = 0)
{
    const auto statement = [&d](const ReportConditions& c) { return [&d, c] { return ReadReportRows(d.Statement(c), d.Columns); }; };
    const ReportConditions quarterConditions = periodOf(d, from, from.addMonths(3).addDays(-1));
    const ReportConditions yearConditions = periodOf(d, from, to);
    const Measured quarter = compare(std::string(name) + "_quarter", d, quarterConditions, statement(quarterConditions), 3);
    const Measured year =
        compare(std::string(name) + "_year", d, yearConditions, statement(yearConditions), yearBar > 0 ? 5 : 3, yearBar);
    const auto perRow = [](double ms, int rows) { return ms * 1000.0 / double(std::max(rows, 1)); };
    PrintValue(std::string(name) + "_quarter_build_per_row", perRow(quarter.buildMs, quarter.rows), "us", 3);
    PrintValue(std::string(name) + "_year_build_per_row", perRow(year.buildMs, year.rows), "us", 3);
    PrintNotBar(std::string(name) + "_per_row_year_vs_quarter_build",
                perRow(year.buildMs, year.rows) / perRow(quarter.buildMs, quarter.rows));
    PrintNotBar(std::string(name) + "_per_row_year_vs_quarter_bare",
                perRow(year.bareMs, year.rows) / perRow(quarter.bareMs, quarter.rows));
}

// Run first, while the process holds nothing of a report: the year's detail built and let go as
// its window lets it go when closed (the memory beyond what the heap keeps given back), then built
// again, by turns, right after a build that kept everything and right after a close that gave back.
void closedSaleDetail(const TReportDescription& d, const ReportConditions& c)
{
    const size_t before = Pieces::OwnResidentBytes();
    size_t store = 0, open = 0;
    {
        const ReportBuild build = BuildReportRows(d, c);
        store = build.Store->MemoryBytes();
        open = Pieces::OwnResidentBytes();
    }
    const size_t closedKeeping = Pieces::OwnResidentBytes();
    Pieces::GiveBackFreedMemory();
    Pieces::WaitUntilGivenBack();
    const size_t closed = Pieces::OwnResidentBytes();
    const auto mb = [before](size_t bytes) { return (double(bytes) - double(before)) / 1e6; };
    PrintValue("sale_detail_year_store", double(store) / 1e6, "MB", 1);
    PrintValue("sale_detail_year_held_open", mb(open), "MB", 1);
    PrintValue("sale_detail_year_held_closed_keeping_all", mb(closedKeeping), "MB", 1);
    PrintValue("sale_detail_year_held_closed", mb(closed), "MB", 1);

    double keeping = 1e300, givenBack = 1e300;
    for (int i = 0; i < 3; ++i) {
        keeping = std::min(keeping, TimeMs([&] { BuildReportRows(d, c); }));
        Pieces::GiveBackFreedMemory();
        Pieces::WaitUntilGivenBack();
        givenBack = std::min(givenBack, TimeMs([&] { BuildReportRows(d, c); }));
    }
    PrintMs("sale_detail_year_reopen_after_keeping", keeping);
    PrintMs("sale_detail_year_reopen_after_giving_back", givenBack);
    PrintNotBar("sale_detail_year_reopen_after_giving_back_vs_keeping", givenBack / keeping);
}

void saleDetail(const QDate& from, const QDate& to)
{
    const TReportDescription d = SaleDetailReport();
    const ReportConditions c = periodOf(d, from, to);
    closedSaleDetail(d, c);
    growth("sale_detail", d, from, to, 1.5);

    ReportBuild build = BuildReportRows(d, c);
    ShownTotals shown;
    const double toggle = BestMs(9, [&] {
        shown.Day = !shown.Day;
        RebuildTotals(build, d, shown);
    });
    PrintMs("sale_detail_year_total_switch", toggle);
}

// In a fresh process: the year's sale detail built once, or its bare query run once; prints the
// milliseconds. The place's pages are in the system's cache already (the parent read them), as
// they are when a user opens the report after start-up.
int firstInFreshProcess(const QString& side, const QDate& from, const QDate& to)
{
    const TReportDescription d = SaleDetailReport();
    const ReportConditions c = periodOf(d, from, to);
    int rows = 0;
    const double ms = side == u"build" ? TimeMs([&] { rows = int(BuildReportRows(d, c).Order.size()); })
                                       : TimeMs([&] { rows = ReadReportRows(d.Statement(c), d.Columns); });
    std::printf("%.6f\n", ms);
    return rows > 0 ? 0 : 1;
}

// The first build and the first bare query, each in processes of its own by turns (which goes
// first alternates), five turns: the median of the turns' ratios against its bar, best against
// best beside it, and each side's best.
bool saleDetailFirst()
{
    const auto side = [](const char* which) {
        return [which] { return FreshFigure({QStringLiteral("BENCH_SALE_DETAIL_FIRST=") + QLatin1String(which)}); };
    };
    const std::optional<FreshTimes> t = TimeFreshByTurns(side("build"), side("bare"));
    if (!t)
        return false;
    PrintMs("sale_detail_year_first_build_fresh_process", t->Best(t->ours));
    PrintMs("sale_detail_year_first_bare_query_fresh_process", t->Best(t->reference));
    PrintFreshBar("sale_detail_year_first_build_fresh_process_vs_bare_query", *t, 1.5);
    return true;
}

int64_t busiestCustomer()
{
    return QueryInteger(TSQLStatement(
        "select busipartid from receivepay where receivablec<>0 group by busipartid order by count(*) desc limit 1"));
}

void ledger(const QDate& from, const QDate& to)
{
    const int64_t busiest = busiestCustomer();
    const TReportDescription d = CustomerLedgerReport();
    ReportConditions c = periodOf(d, from, to);
    c[QStringLiteral("Customer")].Partners.From.PKId = busiest;
    const LedgerStatements sql = PartnerLedgerStatements(true, c);
    compare("customer_ledger_busiest", d, c, [&] {
        return ReadReportRows(sql.BroughtForward, d.Columns) + ReadReportRows(sql.ItemLines, d.Columns) +
               ReadReportRows(sql.Movements, d.Columns);
    });
}

void ledgerWithLines(const QDate& from, const QDate& to)
{
    const TReportDescription d = CustomerLedgerBReport();
    ReportConditions c = periodOf(d, from, to);
    c[QStringLiteral("Customer")].Partners.From.PKId = busiestCustomer();
    const LedgerStatements sql = LineLedgerStatements(true, c);
    compare("customer_ledger_lines_busiest", d, c, [&] {
        return ReadReportRows(sql.BroughtForward, d.Columns) + ReadReportRows(sql.ItemLines, d.Columns) +
               ReadReportRows(sql.Movements, d.Columns);
    });
}

void salesmanSummary(const QDate& from, const QDate& to)
{
    const TReportDescription d = SalesmanSummaryReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("salesman_summary_year", d, c, [&] { return ReadReportRows(d.Statement(c), d.Columns); }, 3);
}

void receivableSummary(const QDate& from, const QDate& to)
{
    const TReportDescription d = ReceivableSummaryReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("receivable_summary_all", d, c, [&] { return ReadReportRows(d.Statement(c), d.Columns); });
}

void saleSummary(const QDate& from, const QDate& to)
{
    growth("sale_summary", SaleSummaryItemCustomerReport(), from, to);
}

void lastPurchases()
{
    const int64_t busiest = QueryInteger(TSQLStatement(
        "select busipartid from transactlog where transacttype=20 group by busipartid order by count(*) desc limit 1"));
    const TReportDescription d = LastPurchaseOfItemsReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Supplier")].Partners.From.PKId = busiest;
    compare("last_purchases_busiest", d, c, [&] { return ReadReportRows(LastPurchaseStatement(busiest), d.Columns); });
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    const QDate to = from.addYears(1).addDays(-1);
    if (qEnvironmentVariableIsSet("BENCH_SALE_DETAIL_FIRST")) {
        const int status = firstInFreshProcess(qEnvironmentVariable("BENCH_SALE_DETAIL_FIRST"), from, to);
        SetDBConnection(nullptr);
        db.Close();
        return status;
    }
    // The place's pages brought into the system's cache for the fresh processes.
    ReadReportRows(SaleDetailReport().Statement(periodOf(SaleDetailReport(), from, to)), SaleDetailReport().Columns);
    if (!saleDetailFirst())
        return 1;

    saleDetail(from, to);
    ledger(from, to);
    receivableSummary(from, to);
    saleSummary(from, to);
    lastPurchases();
    ledgerWithLines(from, to);
    salesmanSummary(from, to);
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
