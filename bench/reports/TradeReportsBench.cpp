// The trade reports on the generated business place, each against the bare SQL of the same rows
// stepped to its end with every column read, in one run:
// - the sale detail over one year, and its total switches (no SQL);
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
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QApplication>

#include <cstdio>

namespace {

// Steps the statement to its end, reading every column as text or number.
int stepBare(const TSQLStatement& sql)
{
    DataSet ds = OpenDataSet(sql);
    int rows = 0;
    const int fields = ds.FieldCount();
    for (; !ds.Eof(); ds.Next(), ++rows)
        for (int f = 0; f < fields; ++f)
            (void)ds.AsUtf8(f);
    return rows;
}

ReportConditions periodOf(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

void compare(const char* name, const TReportDescription& d, const ReportConditions& c,
             const std::function<int()>& bare, int runs = 5)
{
    int rows = 0, built = 0;
    const double bareMs = BestMs(runs, [&] { rows = bare(); });
    const double buildMs = BestMs(runs, [&] { built = int(BuildReportRows(d, c).Order.size()); });
    std::printf("%s_rows: %d rows, %d with totals\n", name, rows, built);
    PrintMs(std::string(name) + "_bare_query", bareMs);
    PrintMs(std::string(name) + "_build", buildMs);
    PrintRatio(std::string(name) + "_vs_bare_query", buildMs / bareMs);
}

void saleDetail(const QDate& from, const QDate& to)
{
    const TReportDescription d = SaleDetailReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("sale_detail_year", d, c, [&] { return stepBare(d.Statement(c)); }, 3);

    ReportBuild build = BuildReportRows(d, c);
    ShownTotals shown;
    const double toggle = BestMs(9, [&] {
        shown.Day = !shown.Day;
        RebuildTotals(build, d, shown);
    });
    PrintMs("sale_detail_year_total_switch", toggle);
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
        return stepBare(sql.BroughtForward) + stepBare(sql.ItemLines) + stepBare(sql.Movements);
    });
}

void ledgerWithLines(const QDate& from, const QDate& to)
{
    const TReportDescription d = CustomerLedgerBReport();
    ReportConditions c = periodOf(d, from, to);
    c[QStringLiteral("Customer")].Partners.From.PKId = busiestCustomer();
    const LedgerStatements sql = LineLedgerStatements(true, c);
    compare("customer_ledger_lines_busiest", d, c, [&] {
        return stepBare(sql.BroughtForward) + stepBare(sql.ItemLines) + stepBare(sql.Movements);
    });
}

void salesmanSummary(const QDate& from, const QDate& to)
{
    const TReportDescription d = SalesmanSummaryReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("salesman_summary_year", d, c, [&] { return stepBare(d.Statement(c)); }, 3);
}

void receivableSummary(const QDate& from, const QDate& to)
{
    const TReportDescription d = ReceivableSummaryReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("receivable_summary_all", d, c, [&] { return stepBare(d.Statement(c)); });
}

void saleSummary(const QDate& from, const QDate& to)
{
    const TReportDescription d = SaleSummaryItemCustomerReport();
    const ReportConditions c = periodOf(d, from, to);
    compare("sale_summary_year", d, c, [&] { return stepBare(d.Statement(c)); }, 3);
}

void lastPurchases()
{
    const int64_t busiest = QueryInteger(TSQLStatement(
        "select busipartid from transactlog where transacttype=20 group by busipartid order by count(*) desc limit 1"));
    const TReportDescription d = LastPurchaseOfItemsReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Supplier")].Partners.From.PKId = busiest;
    compare("last_purchases_busiest", d, c, [&] { return stepBare(LastPurchaseStatement(busiest)); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    const QDate to = from.addYears(1).addDays(-1);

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
