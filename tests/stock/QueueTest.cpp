#include "FakeWaitClock.h"
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/Company.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "shell/common/Widgets.h"
#include "stock/CalcStockValue.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace stockfixture;

namespace {

std::vector<QString> g_busyTexts;

void recordBusyText(const QString& text)
{
    g_busyTexts.push_back(text);
}

TCalcStockValueJob jobFor(int64_t pkid)
{
    DataSet ds = OpenDataSet(TSQLStatement("select itemid, transactdate, transactid, itemno, quantityin, quantityout, skey "
                                           "from inventorytrack where pkid=:p:")
                                 .SetInt64("p", pkid));
    return TCalcStockValueJob{pkid, ds.AsInt64(0), YmdStrToDate(ds.AsString(1)), ds.AsInt64(2), ds.AsInt64(3),
                              ds.AsMoney(4), ds.AsMoney(5), ds.AsString(6)};
}

struct QueueFixture : ::testing::Test
{
    QueueFixture()
    {
        item = AddItem(QStringLiteral("A"), M(70));
        Receipt(item, "2024-04-01", 1, 1, 10, 100);
        Receipt(item, "2024-04-02", 2, 1, 10, 120);
        g_busyTexts.clear();
        SetBusyTextHandler(recordBusyText);
    }
    ~QueueFixture() override { SetBusyTextHandler(nullptr); }

    TestDatabase place;
    Options options{0, 0, 1, 0}; // amounts cut to whole units: the queue must not apply that
    int64_t item = 0;
};

} // namespace

TEST_F(QueueFixture, OneJobPerTickInOrderWithTheCountLeft)
{
    TCalcStockValue queue;
    const int64_t a = Issue(item, "2024-04-03", 3, 1, 5);
    const int64_t b = Issue(item, "2024-04-03", 3, 2, 10);
    const int64_t c = Issue(item, "2024-04-04", 4, 1, 0.3333);
    for (int64_t pkid : {a, b, c})
        queue.AddJob(jobFor(pkid));

    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_EQ(StoredValue(a), M(-500));
    EXPECT_EQ(StoredState(b), 1);
    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_EQ(StoredValue(b), M(-1100));
    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_EQ(StoredValue(c), M(-39.996)); // four decimals kept
    EXPECT_EQ(StoredState(c), 0);
    EXPECT_FALSE(queue.ProcessNextJob());
    EXPECT_EQ(g_busyTexts, (std::vector<QString>{QStringLiteral("원가계산중입니다. (2)"),
                                                 QStringLiteral("원가계산중입니다. (1)"), QString()}));

    // The timer drives the same thing every 100 ms.
    const int64_t d = Issue(item, "2024-04-05", 5, 1, 1);
    queue.AddJob(jobFor(d));
    queue.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.JobCount() == 0; }, 30000));
    EXPECT_EQ(StoredState(d), 0);
}

TEST_F(QueueFixture, JobsWaitForTheSaveToCommitAndWhilePaused)
{
    TCalcStockValue queue;
    {
        Transaction save(place.db());
        const int64_t pkid = Issue(item, "2024-04-03", 3, 1, 5);
        queue.AddJob(jobFor(pkid));
        EXPECT_FALSE(queue.ProcessNextJob()); // would write into the open save
        save.Commit();
    }
    queue.Pause();
    queue.SetInterval(1);
    queue.Start();
    QTest::qWait(50);
    EXPECT_EQ(queue.JobCount(), 1);
    queue.Resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return queue.JobCount() == 0; }, 30000));
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where stockvaluestate=1"), 0);
}

TEST_F(QueueFixture, StaleAndDeletedLinesAreLeftToTheirLatestJob)
{
    TCalcStockValue queue;
    const int64_t changed = Issue(item, "2024-04-03", 3, 1, 5);
    queue.AddJob(jobFor(changed));
    // Saved again with a new quantity before its job ran: the second job decides.
    ExecSQL(TSQLStatement("update inventorytrack set quantityout=15, stockvaluestate=1 where pkid=:p:").SetInt64("p", changed));
    queue.AddJob(jobFor(changed));
    const int64_t gone = Issue(item, "2024-04-04", 4, 1, 2);
    queue.AddJob(jobFor(gone));
    ExecSQL(TSQLStatement("delete from inventorytrack where pkid=:p:").SetInt64("p", gone));

    RecordingNotifier notifier;
    while (queue.ProcessNextJob()) {
    }
    EXPECT_EQ(StoredValue(changed), M(-1600));
    EXPECT_EQ(StoredState(changed), 0);
    EXPECT_TRUE(notifier.notices.empty());
}

// The costing write after a sale. A tick that comes while the connection is in the middle of a
// read (a list or report stepping its rows while its window repaints) leaves the job for a later
// tick; once the read has ended, the job waits its turn behind another workstation's save and
// writes its cost.
TEST_F(QueueFixture, AJobWaitsForTheReadToEndAndThenForItsTurn)
{
    TCalcStockValue queue;
    const int64_t line = Issue(item, "2024-04-03", 3, 1, 5);
    queue.AddJob(jobFor(line));
    {
        DataSet rows = OpenDataSet(TSQLStatement("select pkid from inventorytrack order by pkid"));
        ASSERT_FALSE(rows.Eof());
        EXPECT_FALSE(queue.ProcessNextJob());
        rows.Next();
        EXPECT_FALSE(rows.Eof()); // read on, not ahead
    }
    {
        ReadTransaction read(place.db());
        QueryInteger("select count(*) from item");
        EXPECT_FALSE(queue.ProcessNextJob());
    }
    EXPECT_EQ(StoredState(line), 1);
    EXPECT_EQ(queue.JobCount(), 1);

    FakeWaitClock clock;
    SaveUnderWayElsewhere other(place.file(), clock, 100);
    RecordingNotifier notifier;
    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_GE(clock.NowMs(), 100);
    EXPECT_TRUE(notifier.notices.empty()) << notifier.notices[0].text.toStdString();
    EXPECT_EQ(StoredValue(line), M(-500));
    EXPECT_EQ(StoredState(line), 0);
}

// A job checks its line inside its turn: another workstation that saves the line again with a new
// quantity while the job waits leaves the job nothing to write; the line waits for the job that
// save queued.
TEST_F(QueueFixture, AJobChecksItsLineOnlyOnceItHasItsTurn)
{
    TCalcStockValue queue;
    const int64_t line = Issue(item, "2024-04-03", 3, 1, 5);
    queue.AddJob(jobFor(line));
    Database other;
    other.Open(place.file());
    other.Begin();
    ExecSQL(other, TSQLStatement("update inventorytrack set quantityout=15, stockvaluestate=1 where pkid=:p:")
                       .SetInt64("p", line));
    FakeWaitClock clock;
    clock.After(100, [&] { other.Commit(); });
    RecordingNotifier notifier;
    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_TRUE(notifier.notices.empty());
    EXPECT_EQ(StoredState(line), 1);
    queue.AddJob(jobFor(line));
    EXPECT_TRUE(queue.ProcessNextJob());
    EXPECT_EQ(StoredValue(line), M(-1600));
    EXPECT_EQ(StoredState(line), 0);
}

TEST_F(QueueFixture, AFailingJobKeepsItsLineQueuedAndIsReportedOnce)
{
    TCalcStockValue queue;
    const int64_t a = Issue(item, "2024-04-03", 3, 1, 5);
    const int64_t b = Issue(item, "2024-04-03", 3, 2, 5);
    queue.AddJob(jobFor(a));
    queue.AddJob(jobFor(b));
    RecordingNotifier notifier;
    {
        Options bad(7);
        while (queue.ProcessNextJob()) {
        }
    }
    EXPECT_EQ(StoredState(a), 1);
    EXPECT_EQ(StoredState(b), 1);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kBadStockValuationMessage);
}

TEST_F(QueueFixture, RebuiltFromPendingLinesAfterACrash)
{
    // A save committed its lines, then the program died before their jobs ran.
    const int64_t later = Issue(item, "2024-04-05", 5, 1, 10);
    const int64_t earlier = Issue(item, "2024-04-03", 3, 1, 5);
    const int64_t back = AddLine(item, "2024-04-06", 6, 1, Money(), M(-1), Money(), Money(), 1,
                                 QStringLiteral("매출"), QStringLiteral("환입"));
    // A receipt left pending is not the queue's to value.
    const int64_t receipt = AddLine(item, "2024-04-06", 6, 2, M(1), Money(), M(10), M(10), 1,
                                    QStringLiteral("매입"), QStringLiteral("매입"));

    RecordingProgress progress;
    TCalcStockValue* queue = StartStockValueQueue(&progress);
    ASSERT_EQ(queue, StockValueThread);
    EXPECT_EQ(AppServices().StockValueQueue, queue);
    EXPECT_EQ(queue->JobCount(), 3);
    queue->Stop();
    EXPECT_TRUE(queue->ProcessNextJob()); // the earliest line first
    EXPECT_EQ(StoredState(earlier), 0);
    EXPECT_EQ(StoredState(later), 1);
    StopStockValueQueue(); // drains the rest
    EXPECT_EQ(StockValueThread, nullptr);
    EXPECT_EQ(AppServices().StockValueQueue, nullptr);
    EXPECT_EQ(StoredValue(earlier), M(-500));
    EXPECT_EQ(StoredValue(later), M(-1100));
    EXPECT_EQ(StoredValue(back), M(120));
    EXPECT_EQ(StoredState(receipt), 1);
    EXPECT_EQ(StoredValue(receipt), M(10));
}

TEST_F(QueueFixture, DrainRunsEveryJobUnderTheProgressWindow)
{
    TCalcStockValue queue;
    RecordingProgress progress;
    queue.SetProgress(&progress);
    queue.Drain();
    EXPECT_EQ(progress.begins, 0); // nothing pending: no window

    std::vector<int64_t> lines;
    for (int i = 1; i <= 5; ++i) {
        lines.push_back(Issue(item, "2024-04-03", 3, i, 1));
        queue.AddJob(jobFor(lines.back()));
    }
    queue.Pause(); // a drain before the connection closes does not wait for a resume
    queue.Drain();
    EXPECT_EQ(progress.caption, kStockValueDrainCaption);
    EXPECT_EQ(progress.message, kStockValueDrainMessage);
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(progress.messages,
              (std::vector<QString>{QStringLiteral("5/5 항목 남음"), QStringLiteral("4/5 항목 남음"),
                                    QStringLiteral("3/5 항목 남음"), QStringLiteral("2/5 항목 남음"),
                                    QStringLiteral("1/5 항목 남음")}));
    EXPECT_EQ(progress.positions, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(progress.ends, 1);
    for (int64_t pkid : lines)
        EXPECT_EQ(StoredState(pkid), 0);
}

// What one queued job runs: the line by its key, then the item's own lines through an index.
TEST_F(QueueFixture, AJobsStatementsReadOnlyTheItemsLinesThroughAnIndex)
{
    for (int day = 3; day <= 28; ++day) {
        const QByteArray date = QStringLiteral("2024-04-%1").arg(day, 2, 10, QChar(u'0')).toLatin1();
        Receipt(item, date.constData(), day * 10, 1, 5, 100 + day);
        Issue(item, date.constData(), day * 10 + 1, 1, 4);
    }
    const int64_t other = AddItem(QStringLiteral("B"));
    Receipt(other, "2024-04-10", 900, 1, 5, 10);
    const int64_t line = Issue(item, "2024-04-29", 999, 1, 3);
    TCalcStockValue queue;
    for (int valuation : {0, 1}) {
        Options method(valuation);
        queue.AddJob(jobFor(line));
        StatementTrace trace(place.db());
        ASSERT_TRUE(queue.ProcessNextJob());
        queue.RebuildFromDatabase();
        ASSERT_GE(trace.statements.size(), 3u);
        for (const QString& sql : trace.statements)
            for (const QString& step : QueryPlan(place.db(), sql)) {
                EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN inventorytrack")) &&
                             !step.contains(QStringLiteral("ix_inventorytrack_pending")))
                    << qPrintable(sql) << "\n" << qPrintable(step);
                if (step.startsWith(QStringLiteral("SEARCH inventorytrack"))) {
                    EXPECT_TRUE(step.contains(QStringLiteral("itemid=?")) || step.contains(QStringLiteral("rowid=?")))
                        << qPrintable(sql) << "\n" << qPrintable(step);
                }
            }
    }
}

namespace {

// A business place on disk with one item, a receipt and a sale line still waiting for its cost.
int64_t makePlaceWithPendingLine(const QString& folder, double price)
{
    Database db;
    db.Open(folder + QStringLiteral("/default.mdb"), OpenMode::Shared, true);
    CreateSchema(db);
    WriteTemplateRows(db);
    Database* previous = DBConnectionOrNull();
    SetDBConnection(&db);
    const int64_t item = AddItem(QStringLiteral("A"));
    Receipt(item, "2024-04-01", 1, 1, 10, price);
    const int64_t line = Issue(item, "2024-04-02", 2, 1, 2);
    SetDBConnection(previous);
    return line;
}

Money valueIn(const QString& folder, int64_t pkid)
{
    Database db;
    db.Open(folder + QStringLiteral("/default.mdb"), OpenMode::Shared);
    return QueryCurrency(db, TSQLStatement("select stockvalue from inventorytrack where pkid=:p: and stockvaluestate=0")
                                 .SetInt64("p", pkid));
}

} // namespace

// Switching places drains the old place's jobs into the old place and picks up the new one's
// pending lines; closing drains the rest.
TEST(QueueAndPlaces, JobsFollowTheBusinessPlaceThroughOpenSwitchAndClose)
{
    QTemporaryDir a, b;
    const int64_t lineA = makePlaceWithPendingLine(a.path(), 100);
    const int64_t lineB = makePlaceWithPendingLine(b.path(), 300);
    RecordingProgress progress;
    TCalcStockValue* queue = StartStockValueQueue(&progress);
    queue->Stop(); // the test runs the jobs through the hooks only

    OpenCompany(a.path(), false);
    EXPECT_EQ(queue->JobCount(), 1);
    OpenCompany(b.path(), false);
    EXPECT_EQ(queue->JobCount(), 1);
    EXPECT_EQ(progress.begins, 1);
    CloseDatabase();
    EXPECT_EQ(queue->JobCount(), 0);
    EXPECT_EQ(progress.begins, 2);
    StopStockValueQueue();
    DataFolder.clear();
    CompanyLegalName.clear();
    ResetSettingsToDefaults();

    EXPECT_EQ(valueIn(a.path(), lineA), M(-200));
    EXPECT_EQ(valueIn(b.path(), lineB), M(-600));
}
