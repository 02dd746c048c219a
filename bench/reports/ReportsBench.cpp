// The report machinery on the generated business place:
// - the cash book over one year: building it (balance, query, rows, total rows) against stepping
//   the bare movement query and reading its columns, as any report must;
// - a total switch on 20,000 rows (no SQL) against building the report again;
// - the row store's memory per row for 1,000,000 rows against rows of QVariant cells: what the
//   process holds for them (its own resident memory's growth, what was freed before given back),
//   with the store's own count of its blocks beside;
// - the print preview of a 10,000-row report: pages per second.

#include "reports/books/BookRules.h"
#include "reports/books/CashTrack.h"
#include "reports/common/ReportModel.h"
#include "reports/common/TotalRows.h"
#include "shell/print/PageDocument.h"
#include "shell/print/SimpleReport.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Pieces.h"
#include "data/Dbacc.h"

#include <QApplication>
#include <QTableView>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

// What the process holds in memory of its own now, with what it freed before given back: the
// row store keeps its rows in pieces of areas mapped outside the heap, which a count of the heap
// never sees, so the memory held is read as the system counts it, the same way for any rows.
size_t heldBytes()
{
    Pieces::GiveBackFreedMemory(0);
    Pieces::WaitUntilGivenBack();
    return Pieces::OwnResidentBytes();
}

std::vector<uint32_t> identity(int n)
{
    std::vector<uint32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

TotalRules cashRules(bool day)
{
    TotalRules rules;
    rules.DateColumn = 0;
    rules.SumColumns = {2, 3};
    rules.LabelColumn = 5;
    rules.ShowDay = day;
    return rules;
}

// The movement query of the cash book, stepped with every column read.
int stepBareQuery(const QDate& from, const QDate& to)
{
    DataSet ds = OpenDataSet(CashBookMovementStatement(from, to));
    int rows = 0;
    while (!ds.Eof()) {
        (void)ds.AsString(0);
        (void)ds.AsInt64(1);
        (void)ds.AsInteger(3);
        (void)ds.AsMoney(4);
        (void)ds.AsInt64(5);
        (void)ds.AsString(6);
        (void)ds.AsString(7);
        (void)ds.AsString(8);
        ++rows;
        ds.Next();
    }
    return rows;
}

ReportConditions cashPeriod(const TReportDescription& report, const QDate& from, const QDate& to)
{
    ReportConditions c = DefaultConditions(report);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

// The report as the window builds it: its description's rows and total rows.
void cashBook(const QDate& from, const QDate& to)
{
    const TReportDescription report = CashTrackReport();
    const ReportConditions conditions = cashPeriod(report, from, to);
    int rows = 0, built = 0;
    const auto [bare, build] =
        BestMsTakingTurns(5, [&] { rows = stepBareQuery(from, to); },
                          [&] { built = int(BuildReportRows(report, conditions).Order.size()); });
    std::printf("cashbook_year_rows: %d rows\n", rows);
    std::printf("cashbook_year_rows_with_totals: %d rows\n", built);
    PrintMs("cashbook_year_bare_query", bare);
    PrintMs("cashbook_year_build", build);
    PrintRatio("cashbook_year_build_vs_bare_query", build / bare);
}

// 20,000 cash-book rows over a year; the switch drops and re-inserts the total rows.
void totalSwitch(const QDate& from, const QDate& to)
{
    ReportRowStore store(CashBookColumns());
    FillCashBook(store, from, to);
    const int base = store.RowCount();
    for (int i = 0; store.RowCount() < 20000; ++i) {
        const int src = 1 + i % std::max(1, base - 1);
        const int row = store.AppendRow();
        store.SetText(row, 0, store.Text(std::min(src, base - 1), 0));
        store.SetMoney(row, 2, Money::fromInt(1000 + i % 77));
        store.SetMoney(row, 3, Money::fromInt(i % 13));
    }
    // Keep the rows in date order, as the query gives them.
    std::vector<uint32_t> rows = identity(store.RowCount());
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
        return store.DayNumber(int(a), 0) < store.DayNumber(int(b), 0);
    });
    const ReportRowStore::Mark mark = store.GetMark();
    ReportModel model;
    model.SetColumns(CashBookColumns());
    bool day = true;
    const double toggle = BestMs(9, [&] {
        store.Rewind(mark);
        day = !day;
        model.SetOrder(AddTotalRows(store, rows, cashRules(day)));
    });
    const TReportDescription report = CashTrackReport();
    const ReportConditions conditions = cashPeriod(report, from, to);
    const double rebuild = BestMs(3, [&] { BuildReportRows(report, conditions); });
    PrintMs("total_switch_20000_rows", toggle);
    PrintNotBar("total_switch_vs_rebuild", toggle / rebuild, 3);
}

void memoryPerRow()
{
    constexpr int kRows = 1000000;
    const QString summary = QStringLiteral("상품판매대금 받음(가나상사)");
    const QString remark = QStringLiteral("메모 %1");
    auto fillStore = [&](int n) {
        auto store = std::make_unique<ReportRowStore>(CashBookColumns());
        for (int i = 0; i < n; ++i) {
            const int r = store->AppendRow();
            store->SetText(r, 0, QStringLiteral("2025-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
            store->SetInt(r, 1, i + 1);
            store->SetMoney(r, 2, Money::fromInt(i % 1000));
            store->SetMoney(r, 3, Money::fromInt(0));
            store->SetMoney(r, 4, Money::fromInt(i));
            store->SetText(r, 5, summary);
            store->SetText(r, 6, remark.arg(i % 100));
        }
        return store;
    };
    size_t before = heldBytes();
    auto small = fillStore(kRows / 10);
    const double perRowSmall = double(heldBytes() - before) / (kRows / 10);
    small.reset();
    before = heldBytes();
    auto big = fillStore(kRows);
    const size_t ours = heldBytes() - before;
    const size_t counted = big->MemoryBytes();
    big.reset();

    before = heldBytes();
    {
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            rows.push_back({QStringLiteral("2025-%1-15").arg(1 + i % 12, 2, 10, QLatin1Char('0')), qlonglong(i + 1),
                            double(i % 1000), 0.0, double(i), QString(summary).append(QString()),
                            remark.arg(i % 100)});
        const size_t variants = heldBytes() - before;
        PrintValue("row_store_bytes_per_row_100000", perRowSmall, "bytes", 1);
        PrintValue("row_store_bytes_per_row_1000000", double(ours) / kRows, "bytes", 1);
        PrintValue("row_store_counted_bytes_per_row_1000000", double(counted) / kRows, "bytes", 1);
        PrintValue("variant_rows_bytes_per_row_1000000", double(variants) / kRows, "bytes", 1);
        PrintRatio("row_store_vs_variant_rows_memory", double(ours) / double(variants));
    }
}

void previewPages()
{
    constexpr int kRows = 10000;
    auto store = std::make_shared<ReportRowStore>(CashBookColumns());
    for (int i = 0; i < kRows; ++i) {
        const int r = store->AppendRow();
        store->SetText(r, 0, QStringLiteral("2025-%1-%2").arg(1 + i / 900 % 12, 2, 10, QLatin1Char('0')).arg(1 + i / 30 % 28, 2, 10, QLatin1Char('0')));
        store->SetInt(r, 1, i + 1);
        store->SetMoney(r, 2, Money::fromInt(i * 37 % 100000));
        store->SetMoney(r, 3, Money::fromInt(i * 11 % 5000));
        store->SetMoney(r, 4, Money::fromInt(i * 13));
        store->SetText(r, 5, QStringLiteral("상품판매대금 받음(거래처 %1)").arg(i % 300));
        store->SetText(r, 6, QStringLiteral("메모"));
    }
    std::vector<uint32_t> order = AddTotalRows(*store, identity(kRows), cashRules(true));
    ReportModel model;
    model.SetColumns(CashBookColumns());
    model.SetRows(store, std::move(order));
    QTableView view;
    view.setModel(&model);
    TSimpleReport report;
    report.Title = QStringLiteral("현금출납장");
    report.Grid = &view;
    report.TotalFieldName = QStringLiteral("TransactSummary");
    report.Conditions << QStringLiteral("입출금기간: 2025-01-01  부터  2025-12-31  까지");
    int pages = 0;
    const double ms = BestMs(3, [&] {
        TPageDocument doc;
        RenderReport(report, doc);
        pages = doc.PageCount();
    });
    std::printf("preview_10000_rows_pages: %d pages\n", pages);
    PrintMs("preview_10000_rows_build", ms, 1);
    PrintValue("preview_pages_per_second", pages / (ms / 1000.0), "pages/s", 0);
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallPrintFonts();

    const QString folder = BenchBusinessPlace();
    Database db;
    OpenBenchPlace(db, folder);
    const GeneratorSizes sizes = BenchSizes();
    const QDate from = sizes.Start;
    const QDate to = from.addYears(1).addDays(-1);

    cashBook(from, to);
    totalSwitch(from, to);
    previewPages();
    SetDBConnection(nullptr);
    db.Close();
    memoryPerRow();
    return 0;
}
