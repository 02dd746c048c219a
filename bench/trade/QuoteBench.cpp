// Quotations in a private database of their own: the list of 10,000 quotations against its
// statement read bare (every value decoded as the list decodes it), the next number of a month among 100,000 quotations, and the preview of
// a 200-line quotation in pages per second.

#include "trade/QuoteList.h"
#include "trade/QuotePreview.h"

#include "reports/trade/TradeReportFields.h"
#include "shell/print/PageDocument.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "ReportBare.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

// From data/Schema.h, whose column kinds share a name with the report store's.
void CreateSchema(Database& db);

namespace {

// 100000 / 5000 gives 20 full months, January 2020 to August 2021. A month's numbers run from 0001
// to 5000, so they fit the four digits that fill pads them to.
constexpr int kQuotes = 100000;
constexpr int kPerMonth = 5000;

// Index i falls in month i / 5000 and on day i % 28 + 1, a day that February has too: i = 5030
// gives month 1 and 5030 % 28 = 18, so 19 February 2020.
QDate quoteDate(int i)
{
    return QDate(2020, 1, 1).addMonths(i / kPerMonth).addDays(i % 28);
}

// Needs the connection that main installs first, because the partner inserts and StoreQuote are
// passed no database.
void fill(Database& db)
{
    // One transaction around the 101,000 inserts and the large quotation, so that SQLite does not
    // commit each row by itself.
    Transaction tx(db);
    for (int c = 1; c <= 1000; ++c)
        ExecSQL(TSQLStatement("insert into busipart (alias, shortname, partnerroll) values (:a:, :n:, '매출처')")
                    .SetString("a", QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')))
                    .SetString("n", QStringLiteral("거래처 %1").arg(c)));
    const QString insert = QStringLiteral(
        "insert into quote (quoteno, entered, customerid, customername, taxtype, quotevalidity, paycondition, "
        "deliverydate, deliveryplace, quotecondition, supplyprice, tax, amount, portable) values "
        "(:no:, :entered:, :customer:, :name:, 1, '견적 후 30일', '현금', '발주 후 2주', '본사 창고', '운임 별도', "
        ":supply:, :tax:, :amount:, 'Y')");
    for (int i = 0; i < kQuotes; ++i) {
        const QDate d = quoteDate(i);
        // Read as (i % 977) * 100, so the supply prices run from 10000 to 107600 in steps of 100.
        const Money supply = Money::fromInt(10000 + i % 977 * 100);
        const Money tax = Money::fromInt(supply.units() / 10);
        // The number is the year and month followed by i % 5000 + 1: i = 5000 gives 2020020001.
        // Date and number come from the same d, so they agree on the month.
        ExecSQL(db, TSQLStatement(insert)
                        .SetString("no", d.toString(QStringLiteral("yyyyMM")) +
                                             QStringLiteral("%1").arg(i % kPerMonth + 1, 4, 10, QLatin1Char('0')))
                        .SetString("entered", d.toString(QStringLiteral("yyyy-MM-dd")))
                        .SetInt64("customer", 1 + i % 1000)
                        .SetString("name", QStringLiteral("거래처 %1").arg(1 + i % 1000))
                        .SetMoney("supply", supply)
                        .SetMoney("tax", tax)
                        .SetMoney("amount", supply + tax));
    }
    // The quotation for the preview. main finds it again by customerid=0, which no bulk row has
    // (they carry 1 to 1000), so its customer must stay unset. Its date in 2025 keeps it out of
    // the timed list.
    TQuote big;
    big.Entered = QDate(2025, 1, 10);
    big.CustomerName = QStringLiteral("거래처 1");
    big.Remark = QStringLiteral("메모");
    for (int l = 0; l < 200; ++l) {
        TQuoteLine line;
        line.ItemName = QStringLiteral("상품 %1").arg(l + 1);
        line.SubItemName = QStringLiteral("규격 %1").arg(l % 7);
        line.StockUnit = QStringLiteral("EA");
        line.Quantity = Money::fromInt(1 + l % 9);
        line.UnitPrice = Money::fromInt(1000 + l * 10);
        PriceQuoteLine(line, big.TaxType);
        big.Lines.push_back(line);
    }
    // Numbering and totals wait until all 200 lines are in, and storing comes last, so the stored
    // quotation covers them all.
    RenumberQuoteLines(big.Lines);
    SumQuoteTotals(big);
    StoreQuote(big);
    tx.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start: the rows' blocks stay in the heap between opens.
    Pieces::KeepFreedMemoryInHeap();
    // Must come before QApplication, which picks its platform plugin when constructed; the bench
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before db, so the database object is destroyed first and its folder is removed
    // after it.
    QTemporaryDir dir;
    Database db;
    db.Open(dir.filePath(QStringLiteral("default.mdb")), OpenMode::Exclusive, true);
    CreateSchema(db);
    SetDBConnection(&db);
    fill(db);

    // Two months of 5,000 quotations each.
    const TReportDescription list = QuoteDetailReport();
    ReportConditions conditions = DefaultConditions(list);
    conditions[kDateField].From = quoteDate(2 * kPerMonth);
    conditions[kDateField].To = quoteDate(4 * kPerMonth).addDays(-1);
    // Built from the same conditions as the list, so the bare read runs over the same quotations.
    const TSQLStatement statement = list.Statement(conditions);
    // The window has no total rows.
    const ShownTotals kNoTotals{false, false, false, false, false, false};
    int rows = 0, bareRows = 0;
    std::vector<double> ours, bare;
    // The two readings alternate within each round, so a change in the machine's load touches
    // both.
    for (int round = 0; round < 7; ++round) {
        ours.push_back(TimeMs([&] { rows = BuildReportRows(list, conditions, kNoTotals).Store->RowCount(); }));
        bare.push_back(TimeMs([&] { bareRows = ReadReportRows(statement, list.Columns); }));
    }
    std::printf("quote_list_rows: %d rows (bare %d)\n", rows, bareRows);
    PrintMs("quote_list_10000", Median(ours));
    PrintMs("quote_list_10000_bare", Median(bare));
    PrintRatio("quote_list_10000_vs_bare", Median(ours) / Median(bare));

    std::vector<double> next;
    QString number;
    // 7919 shares no factor with 100000, so the 2000 calls ask for 2000 different indexes spread
    // over the months: i = 1 gives index 7919, in February 2020.
    for (int i = 0; i < 2000; ++i)
        next.push_back(TimeMs([&] { number = NextQuoteNo(quoteDate((i * 7919) % kQuotes)); }));
    std::printf("quote_next_number_last: %s\n", qPrintable(number));
    // TimeMs gives milliseconds; times 1000 makes them microseconds.
    PrintValue("quote_next_number_100000", Median(next) * 1000.0, "us", 1);

    // Fonts and the quotation's number are fetched before the timing starts; the timed part is
    // loading and rendering.
    InstallPrintFonts();
    const QString bigNo = QueryString(TSQLStatement("select quoteno from quote where customerid=0"));
    TPageDocument pages;
    int pageCount = 0;
    std::vector<double> preview;
    for (int round = 0; round < 5; ++round)
        preview.push_back(TimeMs([&] {
            RenderQuote(pages, LoadQuoteDocument(bigNo));
            pageCount = pages.PageCount();
        }));
    std::printf("quote_preview_200_lines_pages: %d pages\n", pageCount);
    PrintMs("quote_preview_200_lines", Median(preview));
    // The median is turned into seconds first: 8 pages in 40 ms would be 8 / 0.04 = 200 pages per
    // second.
    PrintValue("quote_preview_pages_per_second", pageCount / (Median(preview) / 1000.0), "pages/s", 1);
    // db is a local of main, so the shared pointer to it is cleared before it goes away.
    SetDBConnection(nullptr);
    return 0;
}
