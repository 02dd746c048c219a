#include "FakeWaitClock.h"
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/Errors.h"
#include "data/Rights.h"
#include "data/StockRecalc.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>

using namespace stockfixture;

namespace {

// One movement of a scenario, a day apart from the one before.
struct Move
{
    char kind; // 'R' receipt, 'I' issue
    double qty;
    double price = 0;
};

struct RecalcCase
{
    const char* name;
    RecalcMode mode;
    int valuation;
    double purchasePrice;
    std::vector<Move> moves;
    std::vector<double> issueValues; // expected, in order
};

std::vector<Money> recalcIssues(const RecalcCase& c)
{
    TestDatabase place;
    Options options(c.valuation);
    const int64_t item = AddItem(QStringLiteral("A"), M(c.purchasePrice));
    std::vector<int64_t> issues;
    int day = 1;
    for (const Move& m : c.moves) {
        const QByteArray date = QStringLiteral("2024-04-%1").arg(day, 2, 10, QChar(u'0')).toLatin1();
        if (m.kind == 'R')
            Receipt(item, date.constData(), day, 1, m.qty, m.price);
        else
            issues.push_back(Issue(item, date.constData(), day, 1, m.qty));
        ++day;
    }
    StockRecalcEngine engine(c.mode);
    engine.RecalcItem(item);
    engine.Finish();
    std::vector<Money> values;
    for (int64_t pkid : issues) {
        values.push_back(StoredValue(pkid));
        EXPECT_EQ(StoredState(pkid), 0) << c.name;
    }
    return values;
}

} // namespace

TEST(StockRecalc, IssueCostsByMethodAndMode)
{
    const RecalcCase cases[] = {
        {"fifo continues where the last issue stopped", RecalcMode::Wizard, 0, 0,
         {{'R', 10, 100}, {'R', 10, 120}, {'I', 5}, {'I', 10}, {'I', 10}}, {-500, -1100, -1200}},
        {"moving average folds in receipts before the issue", RecalcMode::Wizard, 1, 0,
         {{'R', 10, 100}, {'I', 5}, {'R', 5, 130}, {'I', 10}}, {-500, -1150}},
        {"moving average folds in a later receipt while short", RecalcMode::Wizard, 1, 0,
         {{'R', 10, 100}, {'I', 15}, {'R', 10, 130}, {'I', 5}}, {-1725, -575}},
        {"issues beyond every receipt at the last batch price", RecalcMode::Wizard, 0, 70,
         {{'R', 10, 100}, {'I', 15}}, {-1500}},
        {"moving average shortage enlarges the pool", RecalcMode::Wizard, 1, 70, {{'R', 10, 100}, {'I', 15}}, {-1500}},
        {"no receipts at the purchase price", RecalcMode::Wizard, 0, 70, {{'I', 3}}, {-210}},
        {"the hidden rule folds only while short", RecalcMode::AllItems, 1, 0,
         {{'R', 10, 100}, {'I', 5}, {'R', 5, 130}, {'I', 5}}, {-500, -500}},
        {"the window folds every earlier receipt", RecalcMode::Wizard, 1, 0,
         {{'R', 10, 100}, {'I', 5}, {'R', 5, 130}, {'I', 5}}, {-500, -575}},
        {"the hidden rule by fifo", RecalcMode::AllItems, 0, 0,
         {{'R', 10, 100}, {'R', 10, 120}, {'I', 5}, {'I', 10}, {'I', 10}}, {-500, -1100, -1200}},
    };
    for (const RecalcCase& c : cases) {
        std::vector<Money> expected;
        for (double v : c.issueValues)
            expected.push_back(M(v));
        EXPECT_EQ(recalcIssues(c), expected) << c.name;
    }
}

TEST(StockRecalc, PurchaseReceiptsByTaxOptionAndTaxType)
{
    struct Case
    {
        int includeTax;
        int taxType; // 0: no purchase row
        QString type;
        double expected;
    };
    const Case cases[] = {
        {1, 1, QStringLiteral("매입"), 3300}, {1, 2, QStringLiteral("매입"), 3000}, {1, 3, QStringLiteral("매입"), 3000},
        {0, 1, QStringLiteral("매입"), 3000}, {0, 2, QStringLiteral("매입"), 2727}, {0, 5, QStringLiteral("매입"), 3000},
        {0, 0, QStringLiteral("매입"), 3000}, {1, 1, QStringLiteral("환출"), -3300}, {0, 3, QStringLiteral("기증"), 0},
    };
    // Voucher ids close together, and far apart (another voucher's id billions on).
    for (bool farApart : {false, true}) {
        for (const Case& c : cases) {
            TestDatabase place;
            Options options(0, c.includeTax, 0, 0);
            const int64_t item = AddItem(QStringLiteral("A"));
            if (c.taxType)
                AddPurchaseHeader(10, c.taxType);
            if (farApart)
                AddPurchaseHeader(10'000'000'000LL, 2);
            const int64_t pkid =
                AddLine(item, "2024-04-01", 10, 1, M(3), Money(), M(1000), M(1), 0, QStringLiteral("매입"), c.type);
            // Stock a customer brings back is valued at the receipt's unit value just set.
            const int64_t back = AddLine(item, "2024-04-02", 11, 1, Money(), M(-2), Money(), Money(), 1,
                                         QStringLiteral("매출"), QStringLiteral("환입"));
            StockRecalcEngine engine(RecalcMode::Wizard);
            engine.RecalcItem(item);
            engine.Finish();
            EXPECT_EQ(StoredValue(pkid), M(c.expected))
                << c.includeTax << " " << c.taxType << qPrintable(c.type) << " " << farApart;
            EXPECT_EQ(StoredValue(back), RoundAmount(M(2) * RoundAmount(DivideOrZero(M(c.expected), M(3)))));
        }
    }
}

TEST(StockRecalc, RewritesOnlyWhatChangedOrIsStillPending)
{
    TestDatabase place;
    Options options(0);
    const int64_t item = AddItem(QStringLiteral("A"));
    Receipt(item, "2024-04-01", 1, 1, 10, 100);
    const int64_t pending = AddLine(item, "2024-04-02", 2, 1, Money(), M(5), Money(), M(-500), 1,
                                    QStringLiteral("매출"), QStringLiteral("매출"));
    const int64_t stale = AddLine(item, "2024-04-03", 3, 1, Money(), M(5), Money(), M(-1), 0,
                                  QStringLiteral("매출"), QStringLiteral("매출"));
    const int64_t right = AddLine(item, "2024-04-04", 4, 1, Money(), M(1), Money(), M(-100), 0,
                                  QStringLiteral("매출"), QStringLiteral("매출"));
    StockRecalcEngine engine(RecalcMode::Wizard);
    const RecalcItemResult first = engine.RecalcItem(item);
    engine.Finish();
    EXPECT_EQ(first.IssuesChanged, 2);
    EXPECT_EQ(first.ReceiptsChanged, 0);
    EXPECT_EQ(StoredState(pending), 0);
    EXPECT_EQ(StoredValue(stale), M(-500));
    EXPECT_EQ(StoredValue(right), M(-100));
    const RecalcItemResult second = engine.RecalcItem(item);
    EXPECT_EQ(second.IssuesChanged + second.ReceiptsChanged, 0);
}

// A group of a few rows is written row by row; one that rewrites a large share of the table is
// written in one pass, with the pending index built again. Either way the same rows change, the
// others keep their values and marks, and the index lists exactly the pending rows.
TEST(StockRecalc, SmallAndWholeTableGroupsWriteTheSameRows)
{
    TestDatabase place;
    Options options(0);
    const int64_t small = AddItem(QStringLiteral("A"));
    const int64_t large = AddItem(QStringLiteral("B"));
    Receipt(small, "2024-04-01", 1, 1, 10, 100);
    const int64_t smallIssue = Issue(small, "2024-04-02", 2, 1, 4);
    const int64_t receipt = Receipt(large, "2024-04-01", 1, 2, 100, 50);
    std::vector<int64_t> largeIssues;
    for (int i = 0; i < 40; ++i)
        largeIssues.push_back(Issue(large, "2024-04-03", 10 + i, 1, 1));
    const auto pendingByIndex = [] {
        return QueryInteger("select count(*) from inventorytrack indexed by ix_inventorytrack_pending "
                            "where stockvaluestate=1");
    };
    const QString indexSql = QStringLiteral("select sql from sqlite_master where name='ix_inventorytrack_pending'");
    const QString schemaSql = QueryString(indexSql);

    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.RecalcItem(small);
        engine.Finish();
    }
    EXPECT_EQ(StoredValue(smallIssue), M(-400));
    EXPECT_EQ(StoredState(largeIssues.front()), 1);
    EXPECT_EQ(pendingByIndex(), 40);

    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.RecalcItem(small);
        engine.RecalcItem(large);
        engine.Finish();
    }
    EXPECT_EQ(StoredValue(smallIssue), M(-400));
    EXPECT_EQ(StoredValue(receipt), M(5000));
    for (int64_t pkid : largeIssues) {
        EXPECT_EQ(StoredValue(pkid), M(-50));
        EXPECT_EQ(StoredState(pkid), 0);
    }
    EXPECT_EQ(pendingByIndex(), 0);
    EXPECT_EQ(QueryString(indexSql), schemaSql);
    ExecSQL(TSQLStatement("update inventorytrack set stockvaluestate=1 where pkid=:p:").SetInt64("p", smallIssue));
    EXPECT_EQ(pendingByIndex(), 1);
}

namespace {

void setKey(int64_t pkid, const char* key)
{
    TSQLStatement sql("update inventorytrack set skey=:k: where pkid=:p:");
    sql.SetInt64("p", pkid);
    if (key)
        sql.SetString("k", QString::fromLatin1(key));
    else
        sql.SetNull("k");
    ExecSQL(sql);
}

} // namespace

// Lines read ahead in table order come out in the index's order: no key first, letters
// compared without case, lines of one key in the order they were added; the program's own keys
// by date, voucher and line, also where a key of another form lies among them.
TEST(StockRecalc, LinesReadAheadCostLikeLinesReadByItem)
{
    for (int valuation : {0, 1}) {
        TestDatabase place;
        Options options(valuation);
        const int64_t item = AddItem(QStringLiteral("A"));
        const int64_t other = AddItem(QStringLiteral("B"));
        Receipt(other, "2024-04-01", 1, 2, 10, 70);
        const int64_t otherIssue = Issue(other, "2024-04-02", 2, 2, 3);
        const int64_t r1 = Receipt(item, "2024-04-01", 1, 1, 10, 100);
        const int64_t i1 = Issue(item, "2024-04-02", 2, 1, 5);
        const int64_t r2 = Receipt(item, "2024-04-03", 3, 1, 10, 200);
        const int64_t i2 = Issue(item, "2024-04-04", 4, 1, 10);
        const int64_t r3 = Receipt(item, "2024-04-05", 5, 1, 10, 300);
        const int64_t i3 = Issue(item, "2024-04-06", 6, 1, 15);
        setKey(r3, nullptr);
        setKey(r1, "a-1");
        setKey(i1, "A-1");
        setKey(r2, "b-1");
        setKey(i2, "B-2");
        setKey(i3, "c");
        // Added out of their keys' order; the second item has a key of another form and no key
        // among them.
        const auto ownKeys = [](const QString& alias) {
            const int64_t id = AddItem(alias);
            const int64_t issue = Issue(id, "2024-05-02", 7, 1, 25);
            Receipt(id, "2024-05-01", 9, 2, 10, 30);
            Receipt(id, "2024-05-01", 9, 1, 10, 20);
            Receipt(id, "2024-05-01", 8, 1, 10, 10);
            return std::pair{id, issue};
        };
        const auto [own, o1] = ownKeys(QStringLiteral("C"));
        const auto [mixed, m1] = ownKeys(QStringLiteral("D"));
        const int64_t m2 = Issue(mixed, "2024-05-03", 1, 1, 30);
        setKey(Receipt(mixed, "2024-05-02", 10, 1, 10, 40), "2024-05-02x");
        setKey(Receipt(mixed, "2024-06-01", 11, 1, 10, 5), nullptr);
        const std::vector<int64_t> issues{i1, i2, i3, otherIssue, o1, m1, m2};
        const auto run = [&](bool ahead) {
            ExecSQL("update inventorytrack set stockvalue=0, stockvaluestate=1 where quantityout<>0");
            StockRecalcEngine engine(RecalcMode::Wizard);
            if (ahead) {
                EXPECT_TRUE(engine.ReadAhead({{item}, {other}, {own}, {mixed}}));
            }
            for (int64_t id : {item, other, own, mixed})
                engine.RecalcItem(id);
            engine.Finish();
            std::vector<Money> values;
            for (int64_t pkid : issues)
                values.push_back(StoredValue(pkid));
            return values;
        };
        const std::vector<Money> byItem = run(false);
        EXPECT_EQ(run(true), byItem) << valuation;
        if (valuation == 0) {
            EXPECT_EQ(byItem, (std::vector<Money>{M(-1500), M(-2000), M(-2500), M(-210), M(-450), M(-250),
                                                  M(-1000)}));
        }
    }
}

// A run that read its lines ahead is written once, at its end, however often the clock would
// cut a group: each group would rewrite the pages of the whole table again. Once another save
// drops what it read, it writes by the clock again. The interval is a millisecond and each
// second item starts after a longer pause, so the clock has always run out.
TEST(StockRecalc, ARunReadAheadIsWrittenAtItsEnd)
{
    TestDatabase place;
    Options options(0);
    const int64_t first = AddItem(QStringLiteral("A"));
    const int64_t second = AddItem(QStringLiteral("B"));
    Receipt(first, "2024-04-01", 1, 1, 10, 100);
    const int64_t firstIssue = Issue(first, "2024-04-02", 2, 1, 4);
    const int64_t secondReceipt = Receipt(second, "2024-04-01", 1, 2, 10, 100);
    const int64_t secondIssue = Issue(second, "2024-04-02", 2, 2, 1);
    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(1);
        ASSERT_TRUE(engine.ReadAhead({{first}, {second}}));
        engine.RecalcItem(first);
        QThread::msleep(3);
        engine.RecalcItem(second);
        EXPECT_EQ(StoredState(firstIssue), 1);
        EXPECT_EQ(StoredState(secondIssue), 1);
        engine.Finish();
        EXPECT_EQ(StoredValue(firstIssue), M(-400));
        EXPECT_EQ(StoredValue(secondIssue), M(-100));
    }
    ExecSQL(TSQLStatement("update inventorytrack set stockvaluestate=1"));
    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(1);
        ASSERT_TRUE(engine.ReadAhead({{first}, {second}}));
        Database other;
        other.Open(place.file());
        ExecSQL(other, TSQLStatement("update inventorytrack set price=price + 1 where pkid=:p:").SetInt64("p", secondReceipt));
        engine.RecalcItem(first);
        QThread::msleep(3);
        engine.RecalcItem(second);
        // Written by the time the second item ends, with it or on its own.
        EXPECT_EQ(StoredState(firstIssue), 0);
        EXPECT_EQ(StoredValue(firstIssue), M(-400));
        engine.Finish();
        EXPECT_EQ(StoredState(secondIssue), 0);
    }
}

TEST(StockRecalc, LinesReadAheadAreDroppedWhenThePlaceChanges)
{
    for (bool elsewhere : {true, false}) {
        TestDatabase place;
        Options options(0);
        const int64_t item = AddItem(QStringLiteral("A"));
        const int64_t receipt = Receipt(item, "2024-04-01", 1, 1, 10, 100);
        const int64_t issue = Issue(item, "2024-04-02", 2, 1, 4);
        StockRecalcEngine engine(RecalcMode::Wizard);
        ASSERT_TRUE(engine.ReadAhead({{item}}));
        const TSQLStatement change =
            TSQLStatement("update inventorytrack set unitprice=500 where pkid=:p:").SetInt64("p", receipt);
        if (elsewhere) {
            // Another workstation saves: the read-ahead holds no lock that keeps it waiting.
            Database other;
            other.Open(place.file());
            other.SetBusyTimeout(50);
            ExecSQL(other, change);
        } else {
            ExecSQL(change);
        }
        engine.RecalcItem(item);
        engine.Finish();
        EXPECT_EQ(StoredValue(issue), M(-2000)) << elsewhere;
    }
}

// A revaluation computes item X (receipt 10 at 100, sale of 4: cost 400); another workstation
// then saves a purchase of X dated before the sale (10 at 55 with the tax in it, worth 500) and
// recalculates X itself (cost 200); the run goes on and ends. It must leave 200, whether that
// save lands at once or once the run is older than the interval that cuts its groups, and
// whether the run read every item's lines ahead or is a range among more items. Every item
// ends its read here, so the save never waits for one.
TEST(StockRecalcSeveralWorkstations, ARunNeverWritesOverASaveMadeAfterItReadTheItem)
{
    for (RecalcMode mode : {RecalcMode::AllItems, RecalcMode::Wizard})
        for (bool everyItem : {true, false})
            for (bool later : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "mode " << int(mode) << " every item " << everyItem << " later "
                                                  << later);
                TestDatabase place;
                Options options(0);
                FakeWaitClock clock;
                const int64_t x = AddItem(QStringLiteral("X"));
                const int64_t y = AddItem(QStringLiteral("Y"));
                for (int i = 0; !everyItem && i < 8; ++i)
                    AddItem(QStringLiteral("Z%1").arg(i));
                Receipt(x, "2024-04-10", 1, 1, 10, 100);
                const int64_t sale = Issue(x, "2024-04-20", 2, 1, 4);
                Receipt(y, "2024-04-10", 1, 2, 10, 100);
                const int64_t yIssue = Issue(y, "2024-04-20", 2, 2, 1);

                StockRecalcEngine run(mode);
                run.SetReadSpan(0);
                EXPECT_EQ(run.ReadAhead({{x}, {y}}), everyItem);
                run.RecalcItem(x);
                OnAnotherWorkstation(place.file(), [&] {
                    AddPurchaseHeader(3, 2);
                    AddLine(x, "2024-04-05", 3, 1, M(10), Money(), M(55), M(500), 0, QStringLiteral("매입"),
                            QStringLiteral("매입"));
                    StockRecalcEngine own(mode);
                    own.RecalcItem(x);
                    own.Finish();
                });
                ASSERT_EQ(StoredValue(sale), M(-200));
                if (later)
                    clock.Pass(3500);
                run.RecalcItem(y);
                run.Finish();
                EXPECT_EQ(StoredValue(sale), M(-200));
                EXPECT_EQ(StoredState(sale), 0);
                EXPECT_EQ(StoredValue(yIssue), M(-100));
                EXPECT_TRUE(run.UnwrittenItems().empty());
            }
}

// Everything an item's values are computed from, each changed alone on another workstation
// after a revaluation computed the item and before it wrote it: the run computes the item again
// from the lines as stored, so a revaluation right after it finds nothing to change. Each change
// matters: made after the run, it leaves rows the next revaluation rewrites.
TEST(StockRecalcSeveralWorkstations, AnItemIsComputedAgainWhicheverOfItsInputsChanged)
{
    // By first in, first out: stock brought back (2 at the item's purchase price, 300), a
    // purchase (10 at 110 with the tax in it: 1,000), a sale of 5 (900), an opening line (10 at
    // 50, of a type that is worth nothing when bought) and a sale of 10 (850). The returned stock
    // and both sales still wait for their values.
    struct Lines
    {
        int64_t item, back, purchase, firstSale, opening, secondSale;
    };
    const auto build = [] {
        Lines l{};
        l.item = AddItem(QStringLiteral("X"), M(300));
        AddPurchaseHeader(2, 2);
        l.back = AddLine(l.item, "2024-04-01", 1, 1, Money(), M(-2), Money(), Money(), 1, QStringLiteral("매출"),
                         QStringLiteral("환입"));
        l.purchase = AddLine(l.item, "2024-04-02", 2, 1, M(10), Money(), M(110), M(1000), 0, QStringLiteral("매입"),
                             QStringLiteral("매입"));
        l.firstSale = Issue(l.item, "2024-04-03", 3, 1, 5);
        l.secondSale = Issue(l.item, "2024-04-05", 5, 1, 10);
        // Added last, so a sale deleted and added again takes a new row id.
        l.opening = AddLine(l.item, "2024-04-04", 4, 1, M(10), Money(), M(50), M(500), 0, QStringLiteral("이월"),
                            QStringLiteral("기증"));
        return l;
    };
    const auto line = [](const char* assignment, int64_t pkid) {
        const QString sql = QStringLiteral("update inventorytrack set %1 where pkid=:p:");
        ExecSQL(TSQLStatement(sql.arg(QString::fromUtf8(assignment))).SetInt64("p", pkid));
    };
    struct Case
    {
        const char* input;
        std::function<void(const Lines&)> change;
    };
    const Case cases[] = {
        {"item's purchase price",
         [](const Lines& l) {
             ExecSQL(TSQLStatement("update item set purchaseprice=400 where pkid=:p:").SetInt64("p", l.item));
         }},
        {"row id: the sale deleted and added again as it was",
         [](const Lines& l) {
             ExecSQL(TSQLStatement("delete from inventorytrack where pkid=:p:").SetInt64("p", l.secondSale));
             Issue(l.item, "2024-04-05", 5, 1, 10);
         }},
        {"kind", [&](const Lines& l) { line("inouttype=2", l.back); }},
        {"quantity in", [&](const Lines& l) { line("quantityin=12", l.opening); }},
        {"quantity out", [&](const Lines& l) { line("quantityout=12", l.secondSale); }},
        // Folded into one word as in ^ (out << 1), these two readings gave the same word.
        {"quantities in and out together", [&](const Lines& l) { line("quantityin=0, quantityout=5", l.opening); }},
        {"receipt price", [&](const Lines& l) { line("unitprice=121", l.purchase); }},
        {"value", [&](const Lines& l) { line("stockvalue=999", l.opening); }},
        {"pending mark", [&](const Lines& l) { line("stockvaluestate=1", l.opening); }},
        {"bought or not", [&](const Lines& l) { line("invtype='매입'", l.opening); }},
        {"purchase type's price factor",
         [](const Lines&) { ExecSQL("update purchasetype set pricefactor=2 where purchasetype='매입'"); }},
        {"purchase voucher's tax type",
         [](const Lines&) { ExecSQL("update purchase set taxtype=1 where transactid=2"); }},
    };
    enum class When { MeanwhileReadByItem, MeanwhileReadAhead, AfterTheRun };
    for (const Case& c : cases)
        for (When when : {When::MeanwhileReadByItem, When::MeanwhileReadAhead, When::AfterTheRun}) {
            SCOPED_TRACE(::testing::Message() << c.input << ", case " << int(when));
            TestDatabase place;
            Options options(0);
            const Lines l = build();
            const auto changeElsewhere = [&] { OnAnotherWorkstation(place.file(), [&] { c.change(l); }); };
            {
                StockRecalcEngine run(RecalcMode::Wizard);
                run.SetReadSpan(0);
                if (when == When::MeanwhileReadAhead) {
                    ASSERT_TRUE(run.ReadAhead({{l.item}}));
                }
                run.RecalcItem(l.item);
                if (when != When::AfterTheRun)
                    changeElsewhere();
                run.Finish();
                EXPECT_TRUE(run.UnwrittenItems().empty());
            }
            if (when == When::AfterTheRun)
                changeElsewhere();
            StockRecalcEngine next(RecalcMode::Wizard);
            const RecalcItemResult again = next.RecalcItem(l.item);
            EXPECT_EQ(again.ReceiptsChanged + again.IssuesChanged == 0, when != When::AfterTheRun);
        }
}

TEST(StockRecalc, TheHiddenRuleRevaluesOnlyReturnedStock)
{
    TestDatabase place;
    Options options(0);
    const int64_t item = AddItem(QStringLiteral("A"), M(70));
    // A purchase receipt with a wrong stored value keeps it; returned stock takes the last
    // receipt's unit price (not its value per unit).
    const int64_t receipt = AddLine(item, "2024-04-01", 1, 1, M(10), Money(), M(90), M(1234), 0,
                                    QStringLiteral("매입"), QStringLiteral("매입"));
    const int64_t back = AddLine(item, "2024-04-02", 2, 1, Money(), M(-2), Money(), Money(), 0,
                                 QStringLiteral("매출"), QStringLiteral("환입"));
    StockRecalcEngine engine(RecalcMode::AllItems);
    engine.RecalcItem(item);
    engine.Finish();
    EXPECT_EQ(StoredValue(receipt), M(1234));
    EXPECT_EQ(StoredValue(back), M(180));
}

namespace {

class StopAt : public StockRecalcObserver
{
public:
    explicit StopAt(int row) : m_row(row) {}
    void IssueProgress(int position, int) override { m_position = position; }
    bool StopRequested() override { return m_position >= m_row; }
    std::vector<QString> statuses;
    void Status(const QString& s) override { statuses.push_back(s); }

private:
    int m_row;
    int m_position = 0;
};

} // namespace

TEST(StockRecalc, AStoppedItemIsLeftUntouchedAndFinishedOnesStay)
{
    TestDatabase place;
    Options options(0);
    const int64_t first = AddItem(QStringLiteral("A"));
    const int64_t second = AddItem(QStringLiteral("B"));
    Receipt(first, "2024-04-01", 1, 1, 10, 100);
    const int64_t firstIssue = Issue(first, "2024-04-02", 2, 1, 4);
    Receipt(second, "2024-04-01", 1, 2, 10, 100);
    std::vector<int64_t> secondIssues;
    for (int i = 0; i < 120; ++i)
        secondIssues.push_back(Issue(second, "2024-04-03", 3, i + 1, 0.05));

    StockRecalcEngine engine(RecalcMode::Wizard);
    StopAt never(1000);
    EXPECT_FALSE(engine.RecalcItem(first, &never).Stopped);
    StopAt stop(100);
    const RecalcItemResult r = engine.RecalcItem(second, &stop);
    EXPECT_TRUE(r.Stopped);
    EXPECT_FALSE(place.db().InTransaction());
    EXPECT_EQ(StoredValue(firstIssue), M(-400));
    for (int64_t pkid : secondIssues) {
        EXPECT_EQ(StoredState(pkid), 1);
        EXPECT_EQ(StoredValue(pkid), Money());
    }
    // The statuses the window shows, with the count every 50 rows.
    const std::vector<QString> expected = {QStringLiteral("작업 준비중"), QStringLiteral("입고단가 갱신중"),
                                           QStringLiteral("입고목록 작성중"), QStringLiteral("출고목록 작성중"),
                                           QStringLiteral("계산중"), QStringLiteral("계산중(50)"),
                                           QStringLiteral("계산중(100)")};
    EXPECT_EQ(stop.statuses, expected);
}

TEST(StockRecalc, ItemsThatCannotBeWrittenAreLeftUntouchedAndNamed)
{
    TestDatabase place;
    Options options(0);
    const int64_t first = AddItem(QStringLiteral("A"));
    const int64_t second = AddItem(QStringLiteral("B"));
    Receipt(first, "2024-04-01", 1, 1, 10, 100);
    const int64_t firstIssue = Issue(first, "2024-04-02", 2, 1, 4);
    Receipt(second, "2024-04-01", 1, 2, 10, 100);
    const int64_t secondA = Issue(second, "2024-04-02", 2, 2, 1);
    const int64_t secondB = Issue(second, "2024-04-03", 3, 1, 1);
    place.db().ExecScript(QStringLiteral("create temp trigger fail before update on main.inventorytrack "
                                         "when new.pkid=%1 begin select raise(abort, 'disk trouble'); end")
                              .arg(secondB));
    {
        // Written item by item: only the item that fails is left untouched.
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(0);
        engine.RecalcItem(first);
        EXPECT_THROW(engine.RecalcItem(second), DbError);
        EXPECT_EQ(engine.UnwrittenItems(), std::vector<int64_t>{second});
        EXPECT_FALSE(place.db().InTransaction());
        EXPECT_EQ(StoredValue(firstIssue), M(-400));
        EXPECT_EQ(StoredState(secondA), 1);
    }
    {
        // Written as one group: the group is rolled back whole and every item in it reported.
        ExecSQL(TSQLStatement("update inventorytrack set stockvaluestate=1 where pkid=:p:").SetInt64("p", firstIssue));
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(60000);
        engine.RecalcItem(first);
        engine.RecalcItem(second);
        EXPECT_THROW(engine.Finish(), DbError);
        EXPECT_EQ(engine.UnwrittenItems(), (std::vector<int64_t>{first, second}));
        EXPECT_EQ(StoredState(firstIssue), 1);
        EXPECT_EQ(StoredState(secondA), 1);
        EXPECT_FALSE(place.db().InTransaction());
    }
}

namespace {

class FailAtFirstIssue : public StockRecalcObserver
{
public:
    void IssueProgress(int, int) override { throw AppError(QStringLiteral("중단")); }
};

// True when another connection can save without waiting.
bool otherCanWrite(const QString& file)
{
    Database other;
    other.Open(file);
    other.SetBusyTimeout(50);
    try {
        ExecSQL(other, TSQLStatement("update [ver] set dbkey=dbkey"));
        return true;
    } catch (const DbError&) {
        return false;
    }
}

} // namespace

// Items are read inside a read transaction that lasts a fraction of a second: it ends with a
// failing item, with an item finished after it has aged, and with Finish(). The span is set
// beyond any run of the test, or to nothing, so no clock decides the outcome.
TEST(StockRecalc, ReadingNeverHoldsOtherWorkstationsOffForLong)
{
    TestDatabase place;
    Options options(0);
    const int64_t first = AddItem(QStringLiteral("A"));
    const int64_t second = AddItem(QStringLiteral("B"));
    Receipt(first, "2024-04-01", 1, 1, 10, 100);
    const int64_t firstIssue = Issue(first, "2024-04-02", 2, 1, 4);
    Receipt(second, "2024-04-01", 1, 2, 10, 100);
    const int64_t secondIssue = Issue(second, "2024-04-02", 2, 2, 1);
    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(60000);
        engine.SetReadSpan(60000);
        engine.RecalcItem(first);
        EXPECT_FALSE(otherCanWrite(place.file())); // still young: the next item reads in it
        FailAtFirstIssue fail;
        EXPECT_THROW(engine.RecalcItem(second, &fail), AppError);
        EXPECT_FALSE(place.db().InReadTransaction());
        EXPECT_TRUE(otherCanWrite(place.file()));
        EXPECT_EQ(StoredValue(firstIssue), M(-400));
        EXPECT_EQ(StoredState(secondIssue), 1);
    }
    ExecSQL(TSQLStatement("update inventorytrack set stockvaluestate=1"));
    {
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.SetCommitInterval(60000);
        engine.SetReadSpan(0);
        engine.RecalcItem(first);
        engine.RecalcItem(second);
        EXPECT_TRUE(otherCanWrite(place.file()));
        EXPECT_EQ(StoredState(secondIssue), 1); // still waiting for its group
        engine.RecalcItem(first);
        engine.Finish();
        EXPECT_TRUE(otherCanWrite(place.file()));
        EXPECT_EQ(StoredValue(secondIssue), M(-100));
    }
}

TEST(StockRecalc, ItemRangeByCode)
{
    TestDatabase place;
    for (const char* code : {"A10", "A20", "a30", "B10"})
        AddItem(QString::fromLatin1(code));
    const auto codes = [](const std::vector<RecalcItemRow>& rows) {
        QStringList list;
        for (const RecalcItemRow& r : rows)
            list << r.Alias;
        return list.join(u',');
    };
    EXPECT_EQ(codes(RecalcItemRange(std::nullopt, std::nullopt)), QStringLiteral("A10,A20,a30,B10"));
    EXPECT_EQ(codes(RecalcItemRange(QStringLiteral("A20"), std::nullopt)), QStringLiteral("A20,a30,B10"));
    EXPECT_EQ(codes(RecalcItemRange(QStringLiteral("a20"), QStringLiteral("A30"))), QStringLiteral("A20,a30"));
    try {
        RecalcItemRange(QStringLiteral("B10"), QStringLiteral("A10"));
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kBadItemRangeMessage);
    }
}

TEST(StockRecalc, RecalcAllReportsCompletionOnlyWhenItSucceeded)
{
    TestDatabase place;
    RecordingNotifier notifier;
    Options options(0);
    const int64_t item = AddItem(QStringLiteral("A"));
    Receipt(item, "2024-04-01", 1, 1, 10, 100);
    const int64_t issue = Issue(item, "2024-04-02", 2, 1, 4);
    RecordingProgress progress;

    // Cancelled: nothing changes, nothing is shown.
    EXPECT_FALSE(RecalcAllStockValues([] { return std::optional<RecalcAllChoice>(); }, progress));
    EXPECT_EQ(StoredState(issue), 1);
    EXPECT_EQ(progress.begins, 0);

    const auto ok = [] { return std::optional<RecalcAllChoice>(RecalcAllChoice{true, true}); };
    EXPECT_TRUE(RecalcAllStockValues(ok, progress));
    EXPECT_EQ(StoredValue(issue), M(-400));
    EXPECT_EQ(progress.caption, QStringLiteral("재고금액재계산"));
    EXPECT_EQ(progress.begins, progress.ends);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].caption, QStringLiteral("재고원가재계산"));
    EXPECT_EQ(notifier.notices[0].text, QStringLiteral("작업을 완료하였습니다."));

    // An older table missing: the error reaches the caller, the window closes, no completion.
    place.db().ExecScript(QStringLiteral("drop table stockvalue"));
    EXPECT_THROW(RecalcAllStockValues(ok, progress), DbError);
    EXPECT_EQ(progress.begins, 2);
    EXPECT_EQ(progress.ends, 2);
    EXPECT_EQ(notifier.notices.size(), 1u);

    // Refused without the right.
    const int secure = UseSecureMode;
    UseSecureMode = 1;
    UserRights.clear();
    EXPECT_FALSE(RecalcAllStockValues(ok, progress));
    UseSecureMode = secure;
    EXPECT_EQ(progress.begins, 2);
}

TEST(StockRecalc, LegacyPricesAreCheckedWhenAsked)
{
    TestDatabase place;
    RecordingNotifier notifier;
    Options options(0, 1);
    ExecSQL("insert into purchaseitem (transactid, pkid, purchasetype, supplyprice, tax) values (5, 1, '매입', 1000, 100)");
    ExecSQL("insert into stockvalue (transactid, itemno, priceout, intype) values (5, 1, 0, null)");
    const int64_t item = AddItem(QStringLiteral("A"));
    const int64_t line = Receipt(item, "2024-04-01", 5, 1, 1, 1000);
    RecordingProgress progress;
    EXPECT_TRUE(RecalcAllStockValues([] { return std::optional<RecalcAllChoice>(RecalcAllChoice{false, true}); },
                                     progress));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select price from inventorytrack where pkid=:p:").SetInt64("p", line)), M(1100));
    EXPECT_EQ(QueryCurrency("select priceout from stockvalue"), M(1100));
    EXPECT_EQ(QueryInteger("select intype from stockvalue"), 0);
    EXPECT_NE(std::find(progress.messages.begin(), progress.messages.end(), QStringLiteral("매입단가를 확인합니다. (1/1)")),
              progress.messages.end());
    EXPECT_NE(std::find(progress.messages.begin(), progress.messages.end(), QStringLiteral("(A)A ")),
              progress.messages.end());
}
