// The purchase summaries and the receivable and payable balances on the generated business
// place, each against the bare SQL of the same rows stepped to its end with every column read,
// in one run:
// - each of the four purchase summaries over one year;
// - the balances on one day and the period movements over one year, over all partners;
// - the balances built while another connection keeps saving vouchers: the build must not wait
//   for the writer (it takes no write lock), and the writer's saves are timed beside it.

#include "reports/trade/ReceivePayReports.h"
#include "reports/trade/TradeSummary.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

ReportConditions periodOf(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

double compare(const std::string& name, const TReportDescription& d, const ReportConditions& c, int runs = 5)
{
    int rows = 0, built = 0;
    const TSQLStatement sql = d.Statement(c);
    const double bareMs = BestMs(runs, [&] { rows = ReadRows(sql); });
    const double buildMs = BestMs(runs, [&] { built = int(BuildReportRows(d, c).Order.size()); });
    std::printf("%s_rows: %d rows, %d with totals\n", name.c_str(), rows, built);
    PrintMs(name + "_bare_query", bareMs);
    PrintMs(name + "_build", buildMs);
    PrintRatio(name + "_vs_bare_query", buildMs / bareMs);
    return buildMs;
}

// What a purchase voucher writes to the tables the balances read, in one transaction.
void saveVoucher(Database& db, int64_t partner, int n)
{
    Transaction t(db);
    const int64_t id = ExecInsert(db, TSQLStatement("insert into transactlog (transacttype, entered, busipartid, totalprice) "
                                                    "values (20, '2025-12-31', :p:, :t:)")
                                          .SetInt64("p", partner)
                                          .SetInt64("t", 1000 + n));
    ExecSQL(db, TSQLStatement("insert into inventorytrack (transactid, transactdate, itemid, invtype2, quantityin, "
                              "supplyprice, tax) values (:id:, '2025-12-31', 1, '매입', 1, :t:, 0)")
                    .SetInt64("id", id)
                    .SetInt64("t", 1000 + n));
    ExecSQL(db, TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, debtd) "
                              "values (:id:, '2025-12-31', :p:, :t:)")
                    .SetInt64("id", id)
                    .SetInt64("p", partner)
                    .SetInt64("t", 1000 + n));
    t.Commit();
}

// Balances built while a second connection saves vouchers one after another.
void balancesWhileSaving(const QString& folder, const TReportDescription& d, const ReportConditions& c,
                         double aloneMs)
{
    const int64_t partner = QueryInteger(TSQLStatement("select min(pkid) from busipart"));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    double worstSaveMs = 0, aloneSaveMs = 0;
    {
        Database writer;
        writer.Open(folder + QStringLiteral("/default.mdb"));
        aloneSaveMs = BestMs(5, [&] { saveVoucher(writer, partner, 0); });
        writer.Close();
    }
    std::thread saving([&] {
        Database writer;
        writer.Open(folder + QStringLiteral("/default.mdb"));
        while (!stop.load()) {
            worstSaveMs = std::max(worstSaveMs, TimeMs([&] { saveVoucher(writer, partner, saves.load()); }));
            ++saves;
        }
        writer.Close();
    });
    while (saves.load() == 0)
        std::this_thread::yield();
    const double busyMs = BestMs(5, [&] { (void)BuildReportRows(d, c); });
    stop = true;
    saving.join();
    PrintMs("receivepay_summary_build_alone", aloneMs);
    PrintMs("receivepay_summary_build_while_saving", busyMs);
    PrintRatio("receivepay_summary_while_saving_vs_alone", busyMs / aloneMs);
    PrintMs("voucher_save_alone", aloneSaveMs);
    PrintMs("voucher_save_worst_while_building", worstSaveMs);
    std::printf("vouchers_saved_while_building: %d\n", saves.load());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A private copy: the last figures come from a place that another connection writes.
    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path());
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    const QDate to = from.addYears(1).addDays(-1);

    const std::pair<const char*, TReportDescription> summaries[] = {
        {"purchase_summary_item_year", PurchaseSummaryItemReport()},
        {"purchase_summary_item_supplier_year", PurchaseSummaryItemSupplierReport()},
        {"purchase_summary_supplier_year", PurchaseSummarySupplierReport()},
        {"purchase_summary_supplier_item_year", PurchaseSummarySupplierItemReport()}};
    for (const auto& [name, d] : summaries)
        compare(name, d, periodOf(d, from, to), 3);

    const TReportDescription balances = ReceivePaySummaryReport();
    const ReportConditions onDay = periodOf(balances, to, to);
    const double aloneMs = compare("receivepay_summary_all", balances, onDay);
    const TReportDescription movements = ReceivePayDetailReport();
    compare("receivepay_detail_year_all", movements, periodOf(movements, from, to));

    balancesWhileSaving(folder, balances, onDay, aloneMs);
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
