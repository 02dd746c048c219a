/*
 * Checks how StockCostingRules values stock issues and returns under FIFO (0) and moving average
 * (1), how its sort keys order lines, and how an assembly is posted. The valuation calls receive
 * neither a database nor a method: they pick both up from the TestDatabase and Options objects
 * standing in the test, so those must be built first and outlive the calls. History rows go in
 * through the fixture helpers, then one call is made and its result or the rows it wrote are
 * compared. The last test traces the SQL of the same calls and examines its query plans.
 */
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/Errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace stockfixture;

namespace {

// One stock row, used both as history and as the line to be valued. Quantities are signed: a
// negative out is a sale return, a negative in a purchase return. For a target only date, voucher,
// line, in and out are read.
struct Line
{
    const char* date;
    int64_t voucher;
    int64_t line;
    double in;
    double out;
    double price;
    // Signed as stored: positive for a receipt, negative for an issue. Moving average depends on
    // this, since it divides the summed values by the summed quantities.
    double value;
    const char* invType = "매입";
};

struct CostCase
{
    const char* name;
    int valuation;
    // The fallback price for when the item has no receipts. Cases that have receipts and still set
    // 70 prove that the receipts win.
    double purchasePrice;
    std::vector<Line> history;
    Line target;
    double expected;
};

// Voucher numbers that put a row before or after the ordinary vouchers of its day.
const int64_t kOpening = -1;
const int64_t kAdjustment = 2147483647;

// Values the target against a new database, so no case sees another's rows. The target itself is
// never inserted; the rules get its place and quantities as arguments.
Money valueOf(const CostCase& c)
{
    TestDatabase place;
    Options options(c.valuation);
    const int64_t item = AddItem(QStringLiteral("A1"), M(c.purchasePrice));
    for (const Line& l : c.history)
        AddLine(item, l.date, l.voucher, l.line, M(l.in), M(l.out), M(l.price), M(l.value), 0,
                QString::fromUtf8(l.invType), QString::fromUtf8(l.invType));
    const Line& t = c.target;
    return StockCostingRules::CalcIssueValue(item, t.voucher, D(t.date), t.line, M(t.in), M(t.out));
}

} // namespace

TEST(StockCosting, LineValuesByKindAndMethod)
{
    // Both receipts together hold 20 units worth 2200, an average of 110; the latest unit value is
    // 120.
    const std::vector<Line> twoReceipts = {{"2024-01-01", 1, 1, 10, 0, 100, 1000}, {"2024-01-02", 2, 1, 10, 0, 120, 1200}};
    // Before the June 2 target, 13 units worth 3600 remain. By FIFO they are 3 at 200 and 10 at
    // 300, so 10 units cost 600 + 2100 = 2700. The average is rounded to four decimals before
    // multiplying: 276.9231 × 10 = 2769.231, where the unrounded quotient would give 2769.2308.
    const std::vector<Line> monthsBack = {{"2024-01-01", 1, 1, 10, 0, 100, 1000},
                                          {"2024-01-02", 2, 1, 10, 0, 200, 2000},
                                          {"2024-01-10", 3, 1, 0, 12, 0, -1400, "매출"},
                                          {"2024-05-15", 5, 1, 10, 0, 300, 3000},
                                          {"2024-06-01", 4, 1, 0, 5, 0, -1000, "매출"}};
    std::vector<Line> sameVoucherBefore = twoReceipts;
    sameVoucherBefore.push_back({"2024-01-03", 5, 1, 0, 5, 0, -500, "매출"});
    std::vector<Line> sameVoucherAfter = twoReceipts;
    sameVoucherAfter.push_back({"2024-01-03", 5, 2, 0, 10, 0, -1100, "매출"});

    // Issues come out negative and sale returns positive. A shortage prices the whole quantity at
    // the latest unit value, not just the missing part: 25 × 120 = 3000, not 2200 + 5 × 120 =
    // 2800. In the opening and adjustment case only the opening row precedes voucher 7, giving 5 ×
    // 100; with the adjustment counted, the average of 150 would give 750.
    const CostCase cases[] = {
        {"fifo takes the oldest receipts first", 0, 0, twoReceipts, {"2024-01-03", 3, 1, 0, 15, 0, 0}, -1600},
        {"moving average over everything before", 1, 0, twoReceipts, {"2024-01-03", 3, 1, 0, 15, 0, 0}, -1650},
        {"shortage at the latest receipt's unit value", 0, 70, twoReceipts, {"2024-01-03", 3, 1, 0, 25, 0, 0}, -3000},
        {"shortage under moving average too", 1, 70, twoReceipts, {"2024-01-03", 3, 1, 0, 25, 0, 0}, -3000},
        {"shortage without receipts at the purchase price", 0, 70, {}, {"2024-01-03", 3, 1, 0, 3, 0, 0}, -210},
        {"sale return at the latest receipt's unit value", 0, 70, twoReceipts, {"2024-01-03", 3, 1, 0, -2, 0, 0}, 240},
        {"sale return without receipts at the purchase price", 1, 70, {}, {"2024-01-03", 3, 1, 0, -2, 0, 0}, 140},
        {"purchase return valued like an issue", 0, 0, twoReceipts, {"2024-01-03", 3, 1, -3, 0, 0, 0}, -300},
        {"a receipt keeps its own value", 0, 0, twoReceipts, {"2024-01-03", 3, 1, 4, 0, 0, 0}, 0},
        {"no quantity, no value", 0, 70, twoReceipts, {"2024-01-03", 3, 1, 0, 0, 0, 0}, 0},
        {"a lower line of the same voucher comes first", 0, 0, sameVoucherBefore, {"2024-01-03", 5, 2, 0, 10, 0, 0}, -1100},
        {"a higher line of the same voucher comes after", 0, 0, sameVoucherAfter, {"2024-01-03", 5, 1, 0, 5, 0, 0}, -500},
        {"fifo window steps back over months", 0, 0, monthsBack, {"2024-06-02", 6, 1, 0, 10, 0, 0}, -2700},
        {"moving average over months", 1, 0, monthsBack, {"2024-06-02", 6, 1, 0, 10, 0, 0}, -2769.231},
        {"a part of a batch keeps four decimals", 0, 0, {{"2024-01-01", 1, 1, 3, 0, 33.3333, 100}},
         {"2024-01-02", 2, 1, 0, 1, 0, 0}, -33.3333},
        {"opening rows come first in a day, adjustments last", 1, 0,
         {{"2024-02-01", kOpening, 1, 10, 0, 100, 1000, "이월"}, {"2024-02-01", kAdjustment, 1, 10, 0, 200, 2000, "조정"}},
         {"2024-02-01", 7, 1, 0, 5, 0, 0}, -500},
        {"a valuation method other than 0 or 1 gives 0", 2, 70, twoReceipts, {"2024-01-03", 3, 1, 0, 15, 0, 0}, 0},
    };
    for (const CostCase& c : cases)
        EXPECT_EQ(valueOf(c), M(c.expected)) << c.name;
}

TEST(StockCosting, SortKeysOrderLinesByPlace)
{
    // Voucher and line are each raised by 2147483647, so -1 becomes 2147483646 and 3 becomes
    // 2147483650. These all have ten digits, which lets plain text comparison give numeric order,
    // even for -1.
    EXPECT_EQ(StockCostingRules::MakeSortKeyForDate(-1, 3, D("2024-05-01")),
              QStringLiteral("2024-05-0121474836462147483650"));
    EXPECT_EQ(StockCostingRules::MakeSortKey(QStringLiteral("2024-12-31"), kAdjustment, 1),
              QStringLiteral("2024-12-3142949672942147483648"));
    // Opening < voucher < adjustment on one day; a lower line first within a voucher.
    const QDate day = D("2024-05-01");
    EXPECT_LT(StockCostingRules::MakeSortKeyForDate(kOpening, 99, day), StockCostingRules::MakeSortKeyForDate(1, 1, day));
    // Without the fixed width, line "10" would sort before line "2" as text.
    EXPECT_LT(StockCostingRules::MakeSortKeyForDate(1, 2, day), StockCostingRules::MakeSortKeyForDate(1, 10, day));
    EXPECT_LT(StockCostingRules::MakeSortKeyForDate(99999, 1, day), StockCostingRules::MakeSortKeyForDate(kAdjustment, 1, day));
}

TEST(StockCosting, BadValuationMethodIsRefusedWithAMessage)
{
    Options options(5);
    try {
        StockCostingRules::CheckStockValuation();
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kBadStockValuationMessage);
    }
    // Built while the refused setting is still in scope, so the check has to follow the newest
    // Options.
    Options fifo(0);
    EXPECT_NO_THROW(StockCostingRules::CheckStockValuation());
}

TEST(StockCosting, AssemblyPostsComponentsAtCostAndTheProductAtTheirSum)
{
    TestDatabase place;
    Options options(0);
    const int64_t a = AddItem(QStringLiteral("A"));
    const int64_t b = AddItem(QStringLiteral("B"));
    const int64_t product = AddItem(QStringLiteral("P"));
    Receipt(a, "2024-03-01", 1, 1, 3, 100);
    Receipt(a, "2024-03-01", 1, 2, 10, 200);
    Receipt(b, "2024-03-01", 1, 3, 5, 50);
    // A twice in the bill: the second is valued after the first one's issue.
    for (auto [no, part, qty] : {std::tuple{1, a, 2.0}, std::tuple{2, b, 1.0}, std::tuple{3, a, 1.0}})
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:i:, :n:, :p:, :q:)")
                    .SetInt64("i", product)
                    .SetInt64("n", no)
                    .SetInt64("p", part)
                    .SetMoney("q", M(qty)));
    const int64_t voucher = 50;
    AddLine(a, "2024-03-02", voucher, 4, Money(), M(1), Money(), Money(), 0, QStringLiteral("조립"), QString());

    // Base line number 4: components on lines 5, 6, 7, product on 8.
    EXPECT_EQ(StockCostingRules::PostAssembly(voucher, product, D("2024-03-02"), M(2)), M(1100));

    struct Row
    {
        int64_t itemNo, itemId;
        QString type2;
        // Components carry negative values and the product a positive one, so the posting adds up
        // to zero: -600 - 100 - 400 + 1100.
        double in, out, unitPrice, value;
    };
    // A: 1 unit taken by line 4, then 4 units: 2 × 100 + 2 × 200; B: 2 × 50; A again: 2 × 200.
    const Row expected[] = {{5, a, QStringLiteral("조립출고"), 0, 4, 150, -600},
                            {6, b, QStringLiteral("조립출고"), 0, 2, 50, -100},
                            {7, a, QStringLiteral("조립출고"), 0, 2, 200, -400},
                            {8, product, QStringLiteral("조립입고"), 2, 0, 550, 1100}};
    DataSet ds = OpenDataSet(TSQLStatement("select itemno, itemid, invtype, invtype2, quantityin, quantityout, unitprice, "
                                           "stockvalue, skey, stockvaluestate from inventorytrack "
                                           "where transactid=:v: and itemno>4 order by itemno")
                                 .SetInt64("v", voucher));
    for (const Row& r : expected) {
        // Fatal, so that a missing row ends the test before its columns are read.
        ASSERT_FALSE(ds.Eof());
        EXPECT_EQ(ds.AsInt64(0), r.itemNo);
        EXPECT_EQ(ds.AsInt64(1), r.itemId);
        EXPECT_EQ(ds.AsString(2), QStringLiteral("조립"));
        EXPECT_EQ(ds.AsString(3), r.type2);
        EXPECT_EQ(ds.AsMoney(4), M(r.in));
        EXPECT_EQ(ds.AsMoney(5), M(r.out));
        // The unit price is the row's value over its quantity, so a row drawn from two batches
        // shows a blend: 600 / 4 = 150.
        EXPECT_EQ(ds.AsMoney(6), M(r.unitPrice)) << r.itemNo;
        EXPECT_EQ(ds.AsMoney(7), M(r.value)) << r.itemNo;
        EXPECT_EQ(ds.AsString(8), StockCostingRules::MakeSortKeyForDate(voucher, r.itemNo, D("2024-03-02")));
        EXPECT_EQ(ds.AsInt64(9), 0);
        ds.Next();
    }
    EXPECT_TRUE(ds.Eof());
}

TEST(StockCosting, AssemblyOfAnItemWithoutPartsIsRefused)
{
    TestDatabase place;
    Options options(0);
    const int64_t product = AddItem(QStringLiteral("P"));
    try {
        StockCostingRules::PostAssembly(7, product, D("2024-03-02"), M(1));
        FAIL() << "posted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kNoAssemblyPartsMessage);
    }
    // The refusal must leave no rows behind; this test adds none itself, so the count has to be
    // zero.
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack"), 0);
}

// Every statement a valuation runs reads the item's own lines through an index (or one row
// by its key): no statement scans the table.
TEST(StockCosting, EveryStatementSearchesAnIndex)
{
    TestDatabase place;
    const int64_t item = AddItem(QStringLiteral("A"), M(10));
    const int64_t other = AddItem(QStringLiteral("B"), M(10));
    // Item A gains 5 and loses 3 each day. Up to February 20 that leaves 40 units, enough for the
    // issue of 4 below and too few for the 400, so both the normal and the shortage path run.
    for (int day = 1; day <= 28; ++day) {
        // Zero padding keeps the dates in YYYY-MM-DD form, and the named byte array keeps the text
        // alive for the three calls that point into it.
        const QByteArray date = QStringLiteral("2024-02-%1").arg(day, 2, 10, QChar(u'0')).toLatin1();
        Receipt(item, date.constData(), day * 10, 1, 5, 100 + day);
        Issue(item, date.constData(), day * 10 + 1, 1, 3);
        Receipt(other, date.constData(), day * 10, 2, 5, 100);
    }
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:b:, 1, :a:, 1)")
                .SetInt64("a", item)
                .SetInt64("b", other));

    // Started after the setup, so that the fixture's own statements are not judged.
    StatementTrace trace(place.db());
    for (int valuation : {0, 1}) {
        Options options(valuation);
        StockCostingRules::CalcIssueValue(item, 500, D("2024-02-20"), 1, Money(), M(4));    // issue
        StockCostingRules::CalcIssueValue(item, 500, D("2024-02-20"), 2, Money(), M(400));  // shortage
        StockCostingRules::CalcIssueValue(item, 500, D("2024-02-20"), 3, Money(), M(-1));   // return
        StockCostingRules::CalcIssueValue(item, 500, D("2024-02-20"), 4, M(-2), Money());   // purchase return
    }
    Options options(0);
    StockCostingRules::PostAssembly(600, other, D("2024-02-25"), M(2));
    // Guards against an empty trace, with which the loop below would pass without checking
    // anything.
    ASSERT_GE(trace.statements.size(), 10u);
    for (const QString& sql : trace.statements) {
        if (!sql.startsWith(QStringLiteral("select"), Qt::CaseInsensitive) &&
            !sql.startsWith(QStringLiteral("update"), Qt::CaseInsensitive))
            continue;
        for (const QString& step : QueryPlan(place.db(), sql)) {
            EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN"))) << qPrintable(sql) << "\n" << qPrintable(step);
            // Using some index is not enough: the search must be bound to the item, the voucher or
            // the row's key, or it could still walk through other items' rows.
            if (step.contains(QStringLiteral("inventorytrack"))) {
                EXPECT_TRUE(step.contains(QStringLiteral("itemid=?")) || step.contains(QStringLiteral("transactid=?")) ||
                            step.contains(QStringLiteral("PRIMARY KEY")))
                    << qPrintable(sql) << "\n" << qPrintable(step);
            }
        }
    }
}
