/*
 * Checks stock adjustments and assembly vouchers by saving them through the production rules and
 * then reading the tables back with plain SQL. The adjustment tests load a day's rows, type
 * quantities into them and save them with the revisions they were loaded at. The assembly tests
 * build a voucher document, save it and compare the component and product rows it posts. Both
 * groups also change the same data over a second connection between load and save, and expect the
 * older copy to be refused with the database unchanged. Expected values follow from the receipts
 * each fixture enters first, so changing a receipt changes the sums further down.
 */
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/StockVouchers.h"
#include "trade/rules/VoucherDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace stockfixture;

namespace {

// Three items, of which only the first has stock, so one load shows both an averaged price and a
// purchase price.
struct Adjustments : ::testing::Test
{
    Adjustments()
    {
        a = AddItem(QStringLiteral("A"), M(50), QStringLiteral("볼트"));
        b = AddItem(QStringLiteral("B"), M(70), QStringLiteral("너트"));
        c = AddItem(QStringLiteral("C"), M(90), QStringLiteral("와셔"));
        // Together the receipts leave 20 on hand worth 10 x 100 + 10 x 200 = 3000, an average of
        // 150. The other two items get no movements, which the price proposal test relies on.
        Receipt(a, "2024-03-01", 1, 1, 10, 100);
        Receipt(a, "2024-03-03", 2, 1, 10, 200);
    }

    // The editor's rows for the date with the quantities typed by item id.
    std::vector<TAdjustmentRow> typed(const QDate& date, std::map<int64_t, std::pair<double, double>> input)
    {
        // Starting from the loaded rows matters: an item missing from the input keeps its stored
        // quantity and price. An empty input therefore hands back the date's adjustment as stored,
        // which the move tests use.
        std::vector<TAdjustmentRow> rows = StockAdjustmentRules::Load(date);
        for (TAdjustmentRow& r : rows)
            if (auto it = input.find(r.ItemId); it != input.end()) {
                // A typed quantity of 0 is how a test takes an item out of an adjustment.
                r.Quantity = M(it->second.first);
                r.Price = M(it->second.second);
            }
        return rows;
    }

    // Saved as an editor that has just loaded both dates does.
    static int save(const QDate& opened, const QDate& date, const QString& remark, const std::vector<TAdjustmentRow>& rows)
    {
        // Both revisions are read at the moment of saving, so this helper cannot play an outdated
        // editor; the tests for that call Save with revisions they read earlier. The written
        // date's revision is held in a variable because Save updates it.
        int64_t revision = StockAdjustmentRules::Revision(date);
        return StockAdjustmentRules::Save(opened, StockAdjustmentRules::Revision(opened), date, revision, remark, rows);
    }

    // Adjustments of all dates share one transaction id, so the date is needed to tell them apart.
    int rowCount(const char* date)
    {
        return int(QueryInteger(TSQLStatement("select count(*) from inventorytrack where transactid=:t: and "
                                              "transactdate=:d:")
                                    .SetInt64("t", kAdjustmentTransactId)
                                    .SetString("d", QString::fromLatin1(date))));
    }

    // Members are built in this order before the constructor body runs, so the database and the
    // options are in place when the first item is added. They go away in reverse order.
    TestDatabase place;
    Options options{1, 0, 0, 0};
    int64_t a = 0, b = 0, c = 0;
};

} // namespace

// Walks the price proposal through its sources: average cost, purchase price, zero for an item
// with movements but no stock, and finally the price stored with an adjustment.
TEST_F(Adjustments, LoadProposesStoredElseAverageElsePurchasePrice)
{
    // The day's own receipt counts as on hand: only the adjustment rows sort after it.
    std::vector<TAdjustmentRow> rows = StockAdjustmentRules::Load(D("2024-03-03"));
    // Items without any stock movement are listed as well, otherwise they could not be adjusted.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].ItemId, a);
    EXPECT_EQ(rows[0].OnHand, M(20));
    // (10 x 100 + 10 x 200) / 20 = 150.
    EXPECT_EQ(rows[0].Price, M(150));
    EXPECT_EQ(rows[1].Price, M(70)); // no rows: the purchase price

    Issue(b, "2024-03-02", 5, 1, 0); // a row with nothing on hand: price 0
    EXPECT_EQ(StockAdjustmentRules::Load(D("2024-03-03"))[1].Price, Money());

    // From here the item has a stored price of 111, which must win over its average of 150.
    save({}, D("2024-03-03"), QString(), typed(D("2024-03-03"), {{a, {2, 111}}}));
    rows = StockAdjustmentRules::Load(D("2024-03-03"));
    EXPECT_EQ(rows[0].Quantity, M(2));
    EXPECT_EQ(rows[0].Price, M(111));
    EXPECT_EQ(rows[0].OnHand, M(20)); // the adjustment itself is not on hand
    // With the flag set, only items that have a row in the stored adjustment come back: one of the
    // three.
    EXPECT_EQ(StockAdjustmentRules::Load(D("2024-03-03"), true).size(), 1u);
}

TEST_F(Adjustments, SaveWritesRowsLogAndSummary)
{
    // Sorted by name in the grid: the line numbers follow the grid's order.
    std::vector<TAdjustmentRow> rows = typed(D("2024-03-05"), {{a, {-2, 1500}}, {b, {3, 10.5}}, {c, {1, 1}}});
    std::swap(rows[0], rows[2]);
    EXPECT_EQ(save({}, D("2024-03-05"), QStringLiteral("실사"), rows), 3);

    DataSet ds = OpenDataSet(TSQLStatement("select itemno, quantityin, quantityout, stockvalue, inouttype, invtype, "
                                           "invtype2, skey, stockvaluestate from inventorytrack where itemid=:i: "
                                           "and transactid=:t:")
                                 .SetInt64("i", a)
                                 .SetInt64("t", kAdjustmentTransactId));
    EXPECT_EQ(ds.AsInt64(0), 3);
    // A negative adjustment stays a negative quantity in; it is not turned into a quantity out.
    // Its value keeps the sign too: -2 x 1500 = -3000.
    EXPECT_EQ(ds.AsMoney(1), M(-2));
    EXPECT_EQ(ds.AsMoney(2), Money());
    EXPECT_EQ(ds.AsMoney(3), M(-3000));
    EXPECT_EQ(ds.AsInt64(4), 2);
    EXPECT_EQ(ds.AsString(5), QStringLiteral("조정"));
    EXPECT_EQ(ds.AsString(6), QStringLiteral("조정"));
    // The key is the date, then 4294967294, then 2147483650: the transaction id 2147483647 and the
    // line number 3, each with 2147483647 added. Both numbers come out ten digits long, so
    // comparing keys as text gives the same order as comparing the numbers.
    EXPECT_EQ(ds.AsString(7), QStringLiteral("2024-03-0542949672942147483650"));
    EXPECT_EQ(ds.AsInt64(8), 0);

    DataSet log = OpenDataSet("select remark, summary, amount from invadjust");
    EXPECT_EQ(log.AsString(0), QStringLiteral("실사"));
    // The summary names the first row in grid order and counts the others, so it also depends on
    // the swap above.
    EXPECT_EQ(log.AsString(1), QStringLiteral("와셔 외 2 건"));
    // -3000 + 31.5 rounded to 32 by the options + 1.
    EXPECT_EQ(log.AsMoney(2), M(-2967));
}

// Loaded rows with no quantity typed must not leave an empty adjustment behind, neither a log
// entry nor stock rows.
TEST_F(Adjustments, ANewOneWithoutQuantitiesIsNotStored)
{
    // Caught by hand instead of with EXPECT_THROW because the message is checked too; the failure
    // line is reached only if Save returns normally.
    try {
        save({}, D("2024-03-05"), QStringLiteral("실사"), StockAdjustmentRules::Load(D("2024-03-05")));
        ADD_FAILURE() << "stored without a quantity";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kNothingToSaveMessage);
    }
    EXPECT_EQ(QueryInteger("select count(*) from invadjust"), 0);
    EXPECT_EQ(rowCount("2024-03-05"), 0);
}

// The steps build on each other: each one edits what the step before left in the tables.
TEST_F(Adjustments, EditMovesOrReplacesAndDeleteRemoves)
{
    save({}, D("2024-03-03"), QString(), typed(D("2024-03-03"), {{a, {1, 10}}, {b, {1, 10}}}));
    save({}, D("2024-03-07"), QStringLiteral("7일"), typed(D("2024-03-07"), {{c, {4, 10}}}));

    // Edited on its own date: replaced.
    save(D("2024-03-03"), D("2024-03-03"), QString(), typed(D("2024-03-03"), {{b, {0, 0}}}));
    // B was set to 0 and is dropped; A was not typed again and keeps its quantity of 1.
    EXPECT_EQ(rowCount("2024-03-03"), 1);

    // Moved to a date that has none: the old date is empty.
    save(D("2024-03-03"), D("2024-03-05"), QString(), typed(D("2024-03-03"), {}));
    // The log entry and the stock rows are stored separately, so both are checked to be gone from
    // the old date.
    EXPECT_FALSE(StockAdjustmentRules::Exists(D("2024-03-03")));
    EXPECT_EQ(rowCount("2024-03-03"), 0);
    EXPECT_EQ(rowCount("2024-03-05"), 1);

    // Moved over another (the overwrite question answered yes): one adjustment left there.
    save(D("2024-03-05"), D("2024-03-07"), QString(), typed(D("2024-03-05"), {}));
    EXPECT_EQ(rowCount("2024-03-07"), 1);
    EXPECT_EQ(QueryInteger("select count(*) from invadjust"), 1);
    // The remaining row belongs to A, the item that was moved, so C's row from the overwritten
    // adjustment is gone.
    EXPECT_EQ(QueryInteger("select itemid from inventorytrack where transactid=2147483647"), a);

    StockAdjustmentRules::Delete(D("2024-03-07"));
    EXPECT_EQ(QueryInteger("select count(*) from invadjust"), 0);
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where transactid=2147483647"), 0);
}

// A save that fails on one row must undo the others: the remark and the quantity of 1 from the
// first save are still there, not the 5 typed for A.
TEST_F(Adjustments, AnItemDeletedMeanwhileLeavesTheOldAdjustment)
{
    save({}, D("2024-03-03"), QStringLiteral("처음"), typed(D("2024-03-03"), {{a, {1, 10}}}));
    std::vector<TAdjustmentRow> rows = typed(D("2024-03-03"), {{a, {5, 10}}, {c, {2, 10}}});
    // The item goes after the rows were loaded, so the editor's copy still refers to it when it
    // saves.
    ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", c));
    EXPECT_THROW(save(D("2024-03-03"), D("2024-03-03"), QString(), rows), AppError);
    EXPECT_EQ(StockAdjustmentRules::Remark(D("2024-03-03")), QStringLiteral("처음"));
    EXPECT_EQ(QueryCurrency("select quantityin from inventorytrack where transactid=2147483647"), M(1));
}

TEST_F(Adjustments, LaterIssuesAreCostedWithTheAdjustment)
{
    // 20 on hand worth 3000; 10 more at 150 by adjustment, then 30 issued at the average.
    save({}, D("2024-03-04"), QString(), typed(D("2024-03-04"), {{a, {10, 150}}}));
    // (3000 + 10 x 150) / 30 = 150 each, so issuing all 30 takes out 4500.
    EXPECT_EQ(StockCostingRules::CalcIssueValue(a, 9, D("2024-03-05"), 1, Money(), M(30)), M(-4500));
    StockAdjustmentRules::Delete(D("2024-03-04"));
    // Without the adjustment 20 are left at the same average of 150, which makes 3000.
    EXPECT_EQ(StockCostingRules::CalcIssueValue(a, 9, D("2024-03-05"), 1, Money(), M(20)), M(-3000));
}

// An editor saves only over what it loaded: the adjustment of a date saved, deleted or made on
// another workstation since (on the date it was opened for or the one it writes) refuses the save
// and everything stays as the other left it.
TEST_F(Adjustments, ACopyOlderThanAnotherWorkstationsSaveIsRefused)
{
    const QDate d3 = D("2024-03-03"), d5 = D("2024-03-05");
    // Runs the given work over a second connection to the same database file. The work reads its
    // own current revisions through the save helper, so it is the local copy that ends up
    // outdated.
    const auto elsewhere = [this](const std::function<void()>& work) { OnAnotherWorkstation(place.file(), work); };
    const auto saveThere = [&](const QDate& date, int64_t item) {
        elsewhere([&] { save({}, date, QStringLiteral("다른 컴퓨터"), typed(date, {{item, {4, 10}}})); });
    };
    const auto deleteThere = [&](const QDate& date) { elsewhere([&] { StockAdjustmentRules::Delete(date); }); };
    // One conflict: the date the editor opened, the date it writes to, and what happens elsewhere
    // between its load and its save. A null opened date stands for a new adjustment.
    struct Case
    {
        const char* name;
        QDate opened, date;
        std::function<void()> meanwhile;
    };
    // The third case restores the same remark, item and quantity, so comparing contents would miss
    // it; only the revision gives it away. The two moving cases change one date each, which shows
    // that Save checks both.
    const Case cases[] = {
        {"saved", d3, d3, [&] { saveThere(d3, c); }},
        {"deleted", d3, d3, [&] { deleteThere(d3); }},
        {"deleted and made again alike", d3, d3, [&] { deleteThere(d3); saveThere(d3, a); }},
        {"the opened date saved, moving", d3, d5, [&] { saveThere(d3, c); }},
        {"the date written made, moving", d3, d5, [&] { saveThere(d5, c); }},
        {"the date of a new one made", {}, d5, [&] { saveThere(d5, c); }},
    };
    // The revision is part of the text, so a refused save that still raised it would fail the
    // comparison.
    const auto dump = [] {
        return StoredText({"select transactdate, remark, summary, amount, revision from invadjust order by 1",
                                "select transactdate, itemid, quantityin from inventorytrack where transactid=2147483647 "
                                "order by 1, 2"});
    };
    for (const Case& k : cases) {
        // Every case starts alike, with an adjustment of A on the 3rd and none on the 5th,
        // whatever the case before left behind.
        StockAdjustmentRules::Delete(d3);
        StockAdjustmentRules::Delete(d5);
        saveThere(d3, a);
        // The revisions and rows must be read before the change elsewhere runs. Read afterwards
        // they would be current, and the save would rightly succeed.
        const int64_t opened = StockAdjustmentRules::Revision(k.opened);
        int64_t revision = StockAdjustmentRules::Revision(k.date);
        const std::vector<TAdjustmentRow> rows = typed(k.date, {{b, {2, 10}}});
        k.meanwhile();
        // Taken after the other workstation's change, since that is the state the refused save has
        // to leave alone.
        const QString before = dump();
        try {
            StockAdjustmentRules::Save(k.opened, opened, k.date, revision, QStringLiteral("이 컴퓨터"), rows);
            ADD_FAILURE() << k.name << ": saved over another workstation's change";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), kVoucherChangedMessage) << k.name;
        }
        EXPECT_EQ(dump(), before) << k.name;
    }
}

// Another workstation's save of another date is no conflict, and the same copy saves again.
TEST_F(Adjustments, OwnSavesAndOtherDatesAreNoConflict)
{
    const QDate d3 = D("2024-03-03");
    save({}, d3, QStringLiteral("처음"), typed(d3, {{a, {1, 10}}}));
    int64_t revision = StockAdjustmentRules::Revision(d3);
    OnAnotherWorkstation(place.file(), [&] {
        save({}, D("2024-03-05"), QString(), typed(D("2024-03-05"), {{c, {4, 10}}}));
        save({}, D("2024-03-02"), QString(), typed(D("2024-03-02"), {{b, {1, 10}}}));
    });
    const int64_t first = revision;
    // The same date is opened and written, so its revision is passed for both. Save puts the new
    // revision into the variable, which lets the next call save again without a reload.
    ASSERT_NO_THROW(StockAdjustmentRules::Save(d3, revision, d3, revision, QStringLiteral("둘째"),
                                               typed(d3, {{b, {2, 10}}})));
    EXPECT_GT(revision, first);
    ASSERT_NO_THROW(StockAdjustmentRules::Save(d3, revision, d3, revision, QStringLiteral("셋째"),
                                               typed(d3, {{c, {3, 10}}})));
    EXPECT_EQ(StockAdjustmentRules::Remark(d3), QStringLiteral("셋째"));
    // Each save added one item to the rows already stored: A, then B, then C.
    EXPECT_EQ(rowCount("2024-03-03"), 3);
    EXPECT_EQ(rowCount("2024-03-05"), 1);
}

namespace {

// Products A (two B and one C) and D (one E), with components received at known prices. B gets a
// second, dearer receipt on the 10th, so its cost depends on the voucher's date.
struct Assemblies : ::testing::Test
{
    Assemblies()
    {
        for (const char* code : {"A", "B", "C", "D", "E"})
            items[code] = AddItem(QString::fromLatin1(code), M(10));
        part("A", 1, "B", 2);
        part("A", 2, "C", 1);
        part("D", 1, "E", 1);
        // Voucher ids far from the ones the assemblies get.
        Receipt(items["B"], "2024-05-01", 901, 1, 100, 10);
        Receipt(items["C"], "2024-05-01", 901, 2, 100, 30);
        Receipt(items["E"], "2024-05-01", 901, 3, 10, 7);
        Receipt(items["B"], "2024-05-10", 902, 1, 100, 20);
    }

    // Adds one line to a product's bill of materials. Both items have to be in the map already,
    // because looking up an unknown code would add it with id 0.
    void part(const char* product, int no, const char* component, double qty)
    {
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:i:, :n:, :c:, :q:)")
                    .SetInt64("i", items[product])
                    .SetInt64("n", no)
                    .SetInt64("c", items[component])
                    .SetMoney("q", M(qty)));
    }

    // Leaves the line number unset, as the document assigns it when the line is added. Use only
    // codes the fixture created: any other gives item id 0, which means no item chosen.
    TVoucherLine line(const char* item, double qty)
    {
        TVoucherLine l;
        l.ItemId = items[item];
        l.Quantity = M(qty);
        return l;
    }

    // The assembly window's document, saved.
    TVoucherDocument saved(const char* date, std::initializer_list<TVoucherLine> lines, const QString& remark = {})
    {
        TVoucherDocument doc(kAssemblyVoucher, D(date));
        doc.SlipRemark = remark;
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        doc.Save();
        return doc;
    }

    // Each stock row as one line of text in posting order, so a test compares line number, item,
    // movement kind, quantities and value in one go.
    std::vector<QString> stockRows(int64_t id)
    {
        std::vector<QString> rows;
        for (DataSet ds = OpenDataSet(TSQLStatement("select itemno, itemid, invtype2, quantityin, quantityout, "
                                                    "stockvalue from inventorytrack where transactid=:t: order by "
                                                    "itemno")
                                          .SetInt64("t", id));
             !ds.Eof(); ds.Next())
            rows.push_back(QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(ds.AsInt64(0))
                               .arg(ds.AsInt64(1))
                               .arg(ds.AsString(2), ds.AsMoney(3).toSqlText(), ds.AsMoney(4).toSqlText(),
                                    ds.AsMoney(5).toSqlText()));
        return rows;
    }

    // Covers the voucher head, its lines and its stock rows, so a partly undone save shows up
    // wherever it left something.
    QString dump() { return StoredText({"select * from transactlog", "select * from assemblyitem", "select * from inventorytrack"}); }

    TestDatabase place;
    Options options{1, 0, 2, 0};
    std::map<std::string, int64_t> items;
};

} // namespace

// Three A use 6 B at 10 and 3 C at 30, so A comes in at 60 + 90 = 150. One D uses one E at 7. The
// voucher total is the products' value, 150 + 7 = 157.
TEST_F(Assemblies, TwoLinesPostComponentsThenProductAndStoreTheTotal)
{
    const TVoucherDocument v = saved("2024-05-05", {line("A", 3), line("D", 1)}, QStringLiteral("생산"));
    ASSERT_GT(v.TransactId(), 0);

    const QString b = QString::number(items["B"]), c = QString::number(items["C"]), a = QString::number(items["A"]),
                  d = QString::number(items["D"]), e = QString::number(items["E"]);
    // Stock rows are numbered through the whole voucher, not per line, and each product follows
    // its own components because its value is their sum.
    EXPECT_EQ(stockRows(v.TransactId()), (std::vector<QString>{
                                             "1 " + b + " 조립출고 0 6 -60",
                                             "2 " + c + " 조립출고 0 3 -90",
                                             "3 " + a + " 조립입고 3 0 150",
                                             "4 " + e + " 조립출고 0 1 -7",
                                             "5 " + d + " 조립입고 1 0 7",
                                         }));
    EXPECT_EQ(v.Totals().Total, M(157));
    DataSet head = OpenDataSet(TSQLStatement("select transacttype, amount, busipartid, remark from transactlog "
                                             "where pkid=:id:")
                                   .SetInt64("id", v.TransactId()));
    EXPECT_EQ(head.AsInt64(0), 70);
    EXPECT_EQ(head.AsMoney(1), M(157));
    EXPECT_EQ(head.AsInt64(2), 0);
    EXPECT_EQ(head.AsString(3), QStringLiteral("생산"));

    const TVoucherDocument loaded = TVoucherDocument::Load(v.TransactId());
    ASSERT_EQ(loaded.Lines().size(), 2u);
    EXPECT_EQ(loaded.Lines()[1].ItemId, items["D"]);
    EXPECT_EQ(loaded.Lines()[1].ItemNo, 2);
    EXPECT_EQ(loaded.Lines()[1].Quantity, M(1));
    EXPECT_EQ(loaded.Date(), D("2024-05-05"));
    EXPECT_EQ(loaded.Totals().Total, M(157));
}

// A new line takes its place among the live lines + 1 as its number, so after a deletion a number
// may repeat; both lines are stored and posted.
TEST_F(Assemblies, ALineAddedAfterADeletionIsNumberedByItsPlace)
{
    const TVoucherDocument v = saved("2024-05-05", {line("A", 1), line("D", 1), line("A", 2)});
    TVoucherDocument doc = TVoucherDocument::Load(v.TransactId());
    // Two live lines remain, numbered 2 and 3, so the next one gets 2 + 1 = 3.
    doc.DeleteLine(0);
    const int added = doc.AddLine(line("D", 2));
    EXPECT_EQ(doc.Lines()[size_t(added)].ItemNo, 3); // beside the loaded line 3
    doc.Save();
    QStringList stored;
    for (DataSet ds = OpenDataSet(TSQLStatement("select itemno, itemid, qty from assemblyitem where asmno=:t: "
                                                "order by itemno, qty")
                                      .SetInt64("t", v.TransactId()));
         !ds.Eof(); ds.Next())
        stored << QStringLiteral("%1 %2 %3").arg(ds.AsInt64(0)).arg(ds.AsInt64(1)).arg(ds.AsMoney(2).toSqlText());
    const QString a = QString::number(items["A"]), d = QString::number(items["D"]);
    EXPECT_EQ(stored, (QStringList{"2 " + d + " 1", "3 " + a + " 2", "3 " + d + " 2"}));
    // 1 + 2 + 2 products come in; a posting that merged or skipped the repeated number would give
    // less.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select sum(quantityin) from inventorytrack where transactid=:t:")
                                .SetInt64("t", v.TransactId())),
              M(5));
}

// Checks that saving again is repeatable on the same date, and that changing the date works the
// costs out anew from the stock at that date.
TEST_F(Assemblies, ResavingKeepsTheStockAndAMovedDateIsCostedAgain)
{
    const TVoucherDocument v = saved("2024-05-05", {line("A", 1.126)});
    // Rounded once: the line and its stock rows agree, so a re-save changes nothing.
    EXPECT_EQ(QueryCurrency("select qty from assemblyitem"), M(1.13));
    const std::vector<QString> first = stockRows(v.TransactId());
    TVoucherDocument again = TVoucherDocument::Load(v.TransactId());
    again.SlipRemark = QStringLiteral("다시");
    again.Save();
    EXPECT_EQ(stockRows(v.TransactId()), first);
    EXPECT_EQ(again.Totals().Total, v.Totals().Total);

    // After the second receipt of B at 20 the average is 15.
    again.SetDate(D("2024-05-11"));
    again.Save();
    // B was received as 100 at 10 and 100 at 20, an average of 15. The line needs 1.13 x 2 = 2.26
    // of it, so the value is 2.26 x 15 = 33.9.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select stockvalue from inventorytrack where transactid=:t: and itemno=1")
                                .SetInt64("t", v.TransactId())),
              M(-33.9));
    EXPECT_EQ(QueryString(TSQLStatement("select entered from transactlog where pkid=:t:").SetInt64("t", v.TransactId())),
              QStringLiteral("2024-05-11"));
}

// A copy loaded before another workstation saved the voucher is not saved over it; a fresh copy
// saves, again and again.
TEST_F(Assemblies, ACopyOlderThanAnotherWorkstationsSaveIsRefused)
{
    const TVoucherDocument v = saved("2024-05-05", {line("A", 1)});
    // Loaded before the other workstation's save below, which is what makes this copy outdated.
    TVoucherDocument mine = TVoucherDocument::Load(v.TransactId());
    {
        Database other;
        other.Open(place.file());
        SetDBConnection(&other);
        // Puts the test's own connection back even if the load or save in this block throws. It is
        // declared after the other database and so destroyed before it, which means the current
        // connection never points to a closed one.
        struct Back
        {
            Database& db;
            ~Back() { SetDBConnection(&db); }
        } back{place.db()};
        TVoucherDocument theirs = TVoucherDocument::Load(v.TransactId());
        theirs.SlipRemark = QStringLiteral("다른 컴퓨터");
        theirs.Save();
    }
    const QString before = dump();
    mine.AddLine(line("A", 1));
    try {
        mine.Save();
        ADD_FAILURE() << "saved over another workstation's change";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kVoucherChangedMessage);
    }
    EXPECT_EQ(dump(), before);

    TVoucherDocument fresh = TVoucherDocument::Load(v.TransactId());
    EXPECT_EQ(fresh.SlipRemark, QStringLiteral("다른 컴퓨터"));
    fresh.AddLine(line("A", 1));
    ASSERT_NO_THROW(fresh.Save());
    // The second save runs without a reload, so the document must have taken over the revision its
    // first save produced. The line count below also shows that saving twice does not store the
    // lines twice.
    ASSERT_NO_THROW(fresh.Save());
    EXPECT_EQ(TVoucherDocument::Load(v.TransactId()).LiveLineCount(), 2);
}

// Each failed save must leave the tables untouched and the document editable, so the same document
// is corrected step by step until it saves.
TEST_F(Assemblies, ABadLineLeavesTheVoucherAsItWas)
{
    const TVoucherDocument v = saved("2024-05-05", {line("A", 2)});
    const QString before = dump();

    TVoucherDocument edit = TVoucherDocument::Load(v.TransactId());
    const int added = edit.AddLine(line("B", 1)); // no bill of materials
    EXPECT_THROW(edit.Save(), AppError);
    EXPECT_EQ(dump(), before);

    TVoucherLine none = line("A", 1);
    none.ItemId = 0; // no item chosen
    // Changes the added line in place, so the next failure comes from the missing item and no
    // longer from the missing bill of materials.
    edit.ChangeLine(added, none);
    EXPECT_THROW(edit.Save(), AppError);
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(edit.LiveLineCount(), 2); // the window keeps both lines

    // A line deleted: the other keeps its number.
    edit.DeleteLine(0);
    edit.ChangeLine(added, line("D", 1));
    edit.Save();
    EXPECT_EQ(QueryInteger(TSQLStatement("select itemno from assemblyitem where asmno=:t:").SetInt64("t", v.TransactId())),
              2);

    // A new assembly without a line holds nothing to store.
    EXPECT_THROW((void)saved("2024-05-06", {}), AppError);
}
