// The stock reports on the generated business place, each against its bare statement stepped to
// its end with every value decoded as the build decodes it, measured side by side:
// - the stock summary at a date (one pass of conditional aggregation over the stock lines); the
//   three grouped scans of the older form are timed beside it for comparison;
// - the movement report over a year, with the row store's memory per row;
// - the per-item ledger of all items over a year (one brought-forward statement bound again for
//   every item).

#include "reports/stock/StockReports.h"
#include "reports/stock/StockRules.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "ReportBare.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

ReportConditions periodOf(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

// The summary as three grouped scans, one per period.
TSQLStatement threeScans(const QDate& from, const QDate& to)
{
    return TSQLStatement()
        .Add("select i.pkid as itemid, i.alias, i.itemname, i.subitemname, i.shortname, i.optimalstock,")
        .Add("  coalesce(inv0.q0,0) as q0, coalesce(inv1.qin,0) as qin, coalesce(inv1.qout,0) as qout,")
        .Add("  coalesce(inv2.q1,0) as q1, coalesce(inv2.p1,0) as p1, inv2.p1state")
        .Add("from ((item i")
        .Add("left join (select itemid, sum(quantityin-quantityout) as q0 from inventorytrack")
        .Add("  where transactdate<:date1: group by itemid) inv0 on inv0.itemid=i.pkid)")
        .Add("left join (select itemid, sum(quantityin) as qin, sum(quantityout) as qout from inventorytrack")
        .Add("  where transactdate>=:date1: and transactdate<=:date2: group by itemid) inv1 on inv1.itemid=i.pkid)")
        .Add("left join (select itemid, sum(quantityin-quantityout) as q1, sum(stockvalue) as p1,")
        .Add("  sum(stockvaluestate) as p1state from inventorytrack where transactdate<=:date2: group by itemid) inv2")
        .Add("  on inv2.itemid=i.pkid")
        .Add("where (1=1) order by i.alias, i.itemname, i.subitemname")
        .SetString("date1", DateToYmdStr(from))
        .SetString("date2", DateToYmdStr(to));
}

void summary(const QDate& day)
{
    const TReportDescription report = InventorySummaryReport();
    const ReportConditions c = periodOf(report, day, day);
    const TSQLStatement sql = InventorySummaryStatement(day, day, {}, StockSummaryType::All, QStringLiteral("alias"), true);
    int rows = 0, built = 0;
    double bare = 1e300, build = 1e300, three = 1e300;
    // Alternated, so both see the same state of the machine.
    for (int i = 0; i < 5; ++i) {
        bare = std::min(bare, TimeMs([&] { rows = ReadReportRows(sql, report.Columns); }));
        build = std::min(build, TimeMs([&] { built = int(BuildReportRows(report, c).Order.size()); }));
    }
    for (int i = 0; i < 2; ++i)
        three = std::min(three, TimeMs([&] { ReadReportRows(threeScans(day, day), report.Columns); }));
    std::printf("stock_summary_rows: %d rows (%d with the total)\n", rows, built);
    PrintMs("stock_summary_bare_query", bare);
    PrintMs("stock_summary_build", build);
    PrintRatio("stock_summary_build_vs_bare_query", build / bare);
    PrintMs("stock_summary_three_grouped_scans", three);
    PrintNotBar("stock_summary_one_pass_vs_three_scans", bare / three);
}

void movements(const QDate& from, const QDate& to)
{
    const TReportDescription report = InventoryTrackReport();
    const ReportConditions c = periodOf(report, from, to);
    const TSQLStatement sql = InventoryTrackStatement(StockConditionOf(c));
    int rows = 0;
    double bare = 1e300, build = 1e300;
    size_t bytes = 0, built = 0;
    for (int i = 0; i < 3; ++i) {
        bare = std::min(bare, TimeMs([&] { rows = ReadReportRows(sql, report.Columns); }));
        build = std::min(build, TimeMs([&] {
            const ReportBuild b = BuildReportRows(report, c);
            built = b.Order.size();
            bytes = b.Store->MemoryBytes() + b.Order.capacity() * sizeof(uint32_t) + b.Rows.capacity() * sizeof(uint32_t);
        }));
    }
    std::printf("stock_movements_year_rows: %d rows (%zu with totals)\n", rows, built);
    PrintMs("stock_movements_year_bare_query", bare);
    PrintMs("stock_movements_year_build", build);
    PrintRatio("stock_movements_year_build_vs_bare_query", build / bare);
    PrintValue("stock_movements_bytes_per_row", double(bytes) / double(std::max<size_t>(built, 1)), "bytes", 1);
}

void ledger(const QDate& from, const QDate& to)
{
    const TReportDescription report = InventoryLedgerReport();
    const ReportConditions c = periodOf(report, from, to);
    const TSQLStatement sql = InventoryLedgerStatement(from, to, {});
    int rows = 0;
    size_t built = 0;
    double bare = 1e300, build = 1e300;
    for (int i = 0; i < 3; ++i) {
        bare = std::min(bare, TimeMs([&] { rows = ReadReportRows(sql, report.Columns); }));
        build = std::min(build, TimeMs([&] { built = BuildReportRows(report, c).Order.size(); }));
    }
    std::printf("stock_ledger_year_rows: %d rows (%zu with brought-forward and total rows)\n", rows, built);
    PrintMs("stock_ledger_year_bare_query", bare);
    PrintMs("stock_ledger_year_build", build);
    PrintRatio("stock_ledger_year_build_vs_bare_query", build / bare);
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    const QDate to = from.addYears(1).addDays(-1);

    summary(to);
    movements(from, to);
    ledger(from, to);
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
