// The purchase summaries and the receivable and payable balances on the generated business
// place, each against the bare SQL of the same rows stepped to its end with every value decoded as
// the build decodes it, in one run:
// - each of the four purchase summaries over one year;
// - the balances on one day and the period movements over one year, over all partners;
// - the balances built while another connection holds a voucher not yet committed, and while it
//   saves one: the build takes no write lock, so it does not wait for the writer; the writer's
//   save is timed beside it.

#include "reports/trade/ReceivePayReports.h"
#include "reports/trade/TradeSummary.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "ReportBare.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

ReportConditions periodOf(const TReportDescription& d, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

// The bare statement and the build run by turns, so both see the same machine; the best of each.
double compare(const std::string& name, const TReportDescription& d, const ReportConditions& c, int runs = 5)
{
    int rows = 0, built = 0;
    const TSQLStatement sql = d.Statement(c);
    double bareMs = 1e300, buildMs = 1e300;
    for (int i = 0; i < runs; ++i) {
        bareMs = std::min(bareMs, TimeMs([&] { rows = ReadReportRows(sql, d.Columns); }));
        buildMs = std::min(buildMs, TimeMs([&] { built = int(BuildReportRows(d, c).Order.size()); }));
    }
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
    const int64_t id = ExecInsert(db, TSQLStatement("insert into transactlog (transacttype, entered, busipartid, amount) "
                                                    "values (20, '2025-12-31', :p:, :t:)")
                                          .SetInt64("p", partner)
                                          .SetInt64("t", 1000 + n));
    ExecSQL(db, TSQLStatement("insert into purchase (transactid, itemprice, tax, totalprice) values (:id:, :t:, 0, :t:)")
                    .SetInt64("id", id)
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

// Balances built while a second connection saves: once while it holds a voucher saved but not
// committed (its write lock), and once while it saves and commits one voucher during the build.
void balancesWhileSaving(const QString& folder, const TReportDescription& d, const ReportConditions& c,
                         double aloneMs)
{
    const int64_t partner = QueryInteger(TSQLStatement("select min(pkid) from busipart"));
    Database writer;
    writer.Open(folder + QStringLiteral("/default.mdb"));
    const double aloneSaveMs = BestMs(5, [&] { saveVoucher(writer, partner, 0); });

    double lockedMs = 1e300;
    for (int i = 0; i < 5; ++i) {
        Transaction held(writer);
        ExecSQL(writer, TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, debtd) "
                                      "values (-1, '2025-12-31', :p:, 1)")
                            .SetInt64("p", partner));
        lockedMs = std::min(lockedMs, TimeMs([&] { (void)BuildReportRows(d, c); }));
    }

    std::vector<double> builds, saves;
    for (int i = 0; i < 5; ++i) {
        std::atomic<bool> go{false};
        double saveMs = 0;
        std::thread saving([&] {
            while (!go.load())
                std::this_thread::yield();
            saveMs = TimeMs([&] { saveVoucher(writer, partner, i); });
        });
        builds.push_back(TimeMs([&] {
            go = true;
            (void)BuildReportRows(d, c);
        }));
        saving.join();
        saves.push_back(saveMs);
    }
    writer.Close();
    PrintMs("receivepay_summary_build_alone", aloneMs);
    PrintMs("receivepay_summary_build_while_write_locked", lockedMs);
    PrintNotBar("receivepay_summary_write_locked_vs_alone", lockedMs / aloneMs);
    PrintMs("receivepay_summary_build_while_saving_median", Median(builds));
    PrintNotBar("receivepay_summary_saving_vs_alone", Median(builds) / aloneMs);
    PrintMs("voucher_save_alone", aloneSaveMs);
    PrintMs("voucher_save_during_build_median", Median(saves));
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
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
