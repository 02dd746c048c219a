#include "FakeWaitClock.h"
#include "LogCapture.h"
#include "TestSupport.h"

#include "data/Errors.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(Transactions, RolledBackWorkLeavesNothingAndSavepointsNest)
{
    TestDatabase place;
    {
        Transaction tx(place.db());
        ExecSQL("insert into item (itemname) values ('a')");
        {
            Transaction inner(place.db());
            ExecSQL("insert into item (itemname) values ('b')");
        } // inner rolled back
        ExecSQL("insert into item (itemname) values ('c')");
        tx.Commit();
    }
    EXPECT_EQ(QueryString("select group_concat(itemname, '') from item"), QStringLiteral("ac"));
    {
        Transaction tx(place.db());
        ExecSQL("delete from item");
    }
    EXPECT_EQ(QueryInteger("select count(*) from item"), 2);
    EXPECT_FALSE(place.db().InTransaction());
}

// A commit refused while another connection still reads leaves the transaction open with its
// work, and the same commit goes through once the reader lets go.
TEST(Transactions, ARefusedCommitCanBeRetried)
{
    TestDatabase place;
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(place.file()).constData(), &reader, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    Database& db = place.db();
    db.SetBusyTimeout(100);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        db.Begin();
        ExecSQL(db, TSQLStatement("insert into item (itemname) values (:n:)").SetString("n", QString::number(round)));
        sqlite3_stmt* read = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(reader, "select count(*) from item", -1, &read, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(reader, "begin", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        try {
            db.Commit();
            ADD_FAILURE() << "committed under a reader";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kDbBusyMessage);
        }
        EXPECT_TRUE(db.InTransaction());
        sqlite3_finalize(read);
        sqlite3_exec(reader, "commit", nullptr, nullptr, nullptr);
        db.Commit();
        EXPECT_FALSE(db.InTransaction());
    }
    EXPECT_EQ(QueryString("select group_concat(itemname, '') from item"), QStringLiteral("01"));
    sqlite3_close(reader);
}

// A read transaction holds off another connection's commit until it ends; a write of its own
// ends it first, so that write is saved at once and never waits behind this connection's lock.
TEST(ReadTransactions, AWriteEndsTheReadAndOthersWriteOnceItEnds)
{
    TestDatabase place;
    Database& db = place.db();
    ExecSQL(db, TSQLStatement("update [ver] set dbkey='start'"));
    Database other;
    other.Open(place.file());
    other.SetBusyTimeout(100);
    const auto otherWrites = [&] {
        try {
            ExecSQL(other, TSQLStatement("update [ver] set dbkey=dbkey"));
            return true;
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kDbBusyMessage);
            return false;
        }
    };
    const auto seen = [&] { return QueryString(other, TSQLStatement("select dbkey from [ver]")); };
    {
        ReadTransaction read(db);
        EXPECT_TRUE(db.InReadTransaction());
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(QueryString(db, TSQLStatement("select dbkey from [ver]")), QStringLiteral("start"));
        EXPECT_FALSE(otherWrites());
        {
            Transaction tx(db);
            EXPECT_FALSE(db.InReadTransaction());
            ExecSQL(db, TSQLStatement("update [ver] set dbkey='rolled back'"));
        }
        EXPECT_EQ(seen(), QStringLiteral("start"));
        EXPECT_TRUE(otherWrites());
    }
    {
        ReadTransaction read(db);
        EXPECT_EQ(QueryInteger(db, TSQLStatement("select count(*) from [ver]")), 1);
        ExecSQL(db, TSQLStatement("update [ver] set dbkey='at once'"));
        EXPECT_FALSE(db.InReadTransaction());
        EXPECT_EQ(seen(), QStringLiteral("at once"));
    }
    {
        ReadTransaction read(db);
        EXPECT_EQ(QueryInteger(db, TSQLStatement("select count(*) from [ver]")), 1);
        EXPECT_FALSE(otherWrites());
    }
    EXPECT_TRUE(otherWrites());
    {
        // Inside a write transaction it begins nothing and ends nothing.
        Transaction tx(db);
        {
            ReadTransaction read(db);
            EXPECT_FALSE(db.InReadTransaction());
        }
        ExecSQL(db, TSQLStatement("update [ver] set dbkey='committed'"));
        tx.Commit();
    }
    EXPECT_EQ(seen(), QStringLiteral("committed"));
}

TEST(SqlFunctions, ExactSumsOverFractionalRows)
{
    TestDatabase place;
    Transaction tx(place.db());
    for (int i = 0; i < 10000; ++i)
        ExecSQL(TSQLStatement("insert into payment (amount, transactid) values (:a:, :t:)")
                    .SetMoney("a", *Money::parse(u"0.1"))
                    .SetInt64("t", i % 2));
    tx.Commit();
    // Plain floating addition gives 999.9999999999...; every step here is exact.
    EXPECT_EQ(QueryString("select sum(amount) from payment"), QStringLiteral("1000"));
    EXPECT_EQ(QueryCurrency("select sum(amount) from payment"), Money::fromInt(1000));
    EXPECT_EQ(QueryString("select total(amount) from payment where amount<0"), QStringLiteral("0"));
    EXPECT_TRUE(OpenDataSet("select sum(amount) from payment where amount<0").IsNull(0));
    EXPECT_EQ(QueryString("select typeof(sum(transactid)) from payment"), QStringLiteral("integer"));
    EXPECT_EQ(QueryString("select max(s) from (select sum(amount) over (order by pkid) as s from payment)"),
              QStringLiteral("1000"));
    EXPECT_EQ(QueryCurrency("select sum(amount) from (select 0.3 as amount union all select -0.1 union all select -0.2)"),
              Money());
}

TEST(SqlFunctions, TextAndConversionFunctions)
{
    TestDatabase place;
    struct Case
    {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"select lcase('AbC가')", "abc가"},
        {"select left('2024-05-01xyz', 10)", "2024-05-01"},
        {"select right('abc', 5)", "abc"},
        {"select '2024-05-01' || right('2024-04-302147483646', 10)", "2024-05-012147483646"},
        {"select mid('2024050007', 7, 4)", "0007"},
        {"select mid('가나다라', 3)", "다라"},
        {"select cstr(12)", "12"},
        {"select cstr(1234.5)", "1234.5"},
        {"select ccur(1.23456)", "1.2346"},
        {"select cint(2.5)", "2"},
        {"select cint('0007') + 1", "8"},
        {"select left('긴 비고', 50)", "긴 비고"},
        // Characters, not UTF-16 units: a character outside the basic plane is never cut in half.
        {"select left('ab😀c', 3)", "ab😀"},
        {"select left('ab😀c', 2)", "ab"},
        {"select right('a😀😀', 2)", "😀😀"},
        {"select right('😀bc', 3)", "😀bc"},
        {"select mid('가😀나😀다', 2, 3)", "😀나😀"},
        {"select mid('😀😀x', 3)", "x"},
        {"select mid('abc', 5)", ""},
        {"select left(123456, 3)", "123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QueryString(c.sql), QString::fromUtf8(c.expected)) << c.sql;
    EXPECT_TRUE(OpenDataSet("select lcase(null)").IsNull(0));
}

TEST(DatabaseFile, ANonDatabaseFileIsRefusedClearly)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/default.mdb");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database db;
    try {
        db.Open(file);
        FAIL() << "opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("데이터베이스 파일이 아니거나"))) << qPrintable(e.message());
    }
    EXPECT_FALSE(db.IsOpen());
    EXPECT_THROW(db.Open(dir.path() + QStringLiteral("/missing.mdb")), DbError);
}

namespace {

// Runs `job` in a child process that opens the database by itself; the child reports whether
// its open succeeded, then holds the connection until the parent writes to `release`.
struct ChildHolder
{
    pid_t pid = -1;
    int result = -1; // read end: one byte, '1' opened, '0' refused
    int release = -1;

    ChildHolder(const QString& file, OpenMode mode)
    {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            char ok = '0';
            Database db;
            try {
                db.Open(file, mode);
                ok = '1';
            } catch (...) {
            }
            [[maybe_unused]] auto w = ::write(up[1], &ok, 1);
            char c;
            [[maybe_unused]] auto r = ::read(down[0], &c, 1);
            _exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        result = up[0];
        release = down[1];
    }
    bool opened()
    {
        char c = 0;
        return ::read(result, &c, 1) == 1 && c == '1';
    }
    ~ChildHolder()
    {
        ::close(release);
        ::close(result);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

} // namespace

TEST(LockFile, SharedAndExclusiveOpeningsAcrossProcesses)
{
    TestDatabase place;
    const QString file = place.file();
    EXPECT_TRUE(QFile::exists(place.folder() + QStringLiteral("/default.ldb")));
    {
        ChildHolder shared(file, OpenMode::Shared);
        EXPECT_TRUE(shared.opened());
    }
    {
        ChildHolder exclusive(file, OpenMode::Exclusive);
        EXPECT_FALSE(exclusive.opened()); // we hold a shared lock
    }
    place.db().Close();
    {
        ChildHolder exclusive(file, OpenMode::Exclusive);
        ASSERT_TRUE(exclusive.opened());
        EXPECT_TRUE(Database::IsInUse(file));
        Database db;
        try {
            db.Open(file);
            FAIL() << "opened while held exclusively";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kDbInUseMessage);
        }
    }
    EXPECT_FALSE(Database::IsInUse(file)); // a process that ended leaves no stale lock
    Database db;
    db.Open(file, OpenMode::Exclusive);
    EXPECT_TRUE(db.IsOpen());
}

// A writer that saves steadily lets a waiting one in: turns alternate, so the other's wait is
// one transaction, never the whole busy timeout.
TEST(WriteTurns, ASteadyWriterLetsTheOtherIn)
{
    TestDatabase place;
    std::atomic<bool> stop{false};
    std::atomic<int> steady{0};
    QString steadyFailure;
    std::thread writer([&] {
        try {
            Database db;
            db.Open(place.file());
            while (!stop) {
                db.Begin();
                ExecSQL(db, TSQLStatement("update [ver] set dbkey='steady'"));
                db.Commit();
                ++steady;
            }
        } catch (const AppError& e) {
            steadyFailure = e.message();
        }
    });
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(2000);
    while (steady < 3 && steadyFailure.isEmpty())
        std::this_thread::yield();
    int saved = 0;
    try {
        for (; saved < 40; ++saved) {
            mine.Begin();
            ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'"));
            mine.Commit();
            ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine alone'")); // a write outside a transaction
        }
    } catch (const AppError& e) {
        ADD_FAILURE() << "refused after " << saved << " saves: " << e.message().toStdString();
    }
    stop = true;
    writer.join();
    EXPECT_TRUE(steadyFailure.isEmpty()) << steadyFailure.toStdString();
}

// One that holds the lock for the whole wait, through the queue or past it, is told with the
// busy message, and nothing is left begun; a read is not kept out by a writer's turn.
TEST(WriteTurns, ALockHeldForTheWholeWaitIsToldAndReadersPass)
{
    TestDatabase place;
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(place.file()).constData(), &outside, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    Database other;
    other.Open(place.file());
    struct Case
    {
        const char* name;
        std::function<void()> hold, release;
    } cases[] = {
        {"a connection's transaction",
         [&] {
             other.Begin();
             ExecSQL(other, TSQLStatement("update [ver] set dbkey='other'"));
         },
         [&] { other.Commit(); }},
        {"a writer outside the queue", [&] { sqlite3_exec(outside, "begin immediate", nullptr, nullptr, nullptr); },
         [&] { sqlite3_exec(outside, "commit", nullptr, nullptr, nullptr); }},
    };
    const int timeout = 300;
    FakeWaitClock clock;
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(timeout);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hold();
        for (const std::function<void()>& write : std::initializer_list<std::function<void()>>{
                 [&] { mine.Begin(); },
                 [&] { ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'")); },
             }) {
            const long long started = clock.NowMs();
            try {
                write();
                ADD_FAILURE() << "wrote while the lock was held";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), kDbBusyMessage);
            }
            // Waited its whole timeout rather than being refused at once, and no longer.
            EXPECT_EQ(clock.NowMs() - started, timeout);
            EXPECT_FALSE(mine.InTransaction());
        }
        EXPECT_EQ(QueryInteger(mine, TSQLStatement("select count(*) from [ver]")), 1);
        c.release();
        mine.Begin();
        ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'"));
        mine.Commit();
    }
    sqlite3_close(outside);
}

// A save waits at most its busy timeout in all. Behind a writer that holds the turn most of that
// time and then behind a reader at its commit, the two waits share one allowance: the busy
// message comes once the timeout is spent, not after the hold and a whole timeout more.
TEST(WriteTurns, TheTurnAndTheCommitShareOneBusyTimeout)
{
    TestDatabase place;
    const int timeout = 2000;
    const int held = 1500;
    FakeWaitClock clock;
    Database reader;
    reader.Open(place.file());
    ReadTransaction read(reader);
    ASSERT_EQ(QueryInteger(reader, TSQLStatement("select count(*) from [ver]")), 1); // its read lock is held

    Database holder;
    holder.Open(place.file());
    holder.Begin();
    bool letGo = false;
    clock.After(held, [&] {
        holder.Rollback();
        letGo = true;
    });
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(timeout);
    try {
        mine.Begin();
        ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'"));
        mine.Commit();
        ADD_FAILURE() << "committed while a reader held the file";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), kDbBusyMessage);
    }
    mine.Rollback();
    // It waited for the turn until the holder let go, then for the reader at its commit: the
    // timeout in all, not the hold and a whole timeout more.
    EXPECT_TRUE(letGo);
    EXPECT_EQ(clock.NowMs(), timeout);

    read.End();
    mine.Begin();
    ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'"));
    mine.Commit();
}

// A connection in the middle of a read that saves ends its read first and waits for its turn like
// any other save: behind a writer that holds the turn for a moment it goes through, and its cursor
// goes on with the rows as they were before it wrote; only a place held past its busy timeout
// refuses it, once that timeout is spent. Either way the writer ahead of it can commit.
TEST(WriteTurns, AReadersSaveWaitsForItsTurn)
{
    TestDatabase place;
    {
        Transaction tx(place.db());
        for (const QString name : {"1", "2", "3", "4", "5"})
            ExecSQL(TSQLStatement("insert into item (itemname) values (:n:)").SetString("n", name));
        tx.Commit();
    }
    const int timeout = 300;
    const int briefly = 120;
    const int pastTimeout = -1;
    FakeWaitClock clock;
    Database holder;
    holder.Open(place.file());
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(timeout);
    struct Case
    {
        const char* name;
        bool cursor;          // a cursor standing on its second row
        bool handedOn;        // ... moved to another owner before the save
        bool readTransaction; // inside a read transaction
        bool transaction;     // the save a transaction, else a write outside one
        int held;             // how long the holder keeps the turn
    } cases[] = {
        {"a cursor, then a transaction", true, false, false, true, briefly},
        {"a cursor, then a write outside a transaction", true, false, false, false, briefly},
        {"a cursor handed on, then a transaction", true, true, false, true, briefly},
        {"a cursor in a read transaction, then a write outside one", true, false, true, false, briefly},
        {"a read transaction, then a transaction", false, false, true, true, briefly},
        {"a cursor, behind a place held past the timeout", true, false, false, true, pastTimeout},
        {"a cursor, writing outside a transaction behind a place held past the timeout", true, false, false, false,
         pastTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ReadTransaction> read;
        if (c.readTransaction)
            read.emplace(mine);
        std::optional<DataSet> rows;
        if (c.cursor) {
            rows.emplace(OpenDataSet(mine, TSQLStatement("select itemname from item order by pkid")));
            rows->Next();
            if (c.handedOn) {
                DataSet other = std::move(*rows);
                rows.emplace(std::move(other));
            }
        } else {
            QueryInteger(mine, TSQLStatement("select count(*) from item"));
        }
        ASSERT_TRUE(mine.Reading());

        holder.Begin();
        ExecSQL(holder, TSQLStatement("update [ver] set dbkey='holder'"));
        bool letGo = false;
        if (c.held != pastTimeout)
            clock.After(c.held, [&] {
                holder.Commit();
                letGo = true;
            });
        const long long started = clock.NowMs();
        const TSQLStatement save("update item set itemname = itemname || '+'");
        try {
            if (c.transaction) {
                Transaction tx(mine);
                ExecSQL(mine, save);
                tx.Commit();
            } else {
                ExecSQL(mine, save);
            }
            EXPECT_NE(c.held, pastTimeout) << "saved while the place was held";
            EXPECT_TRUE(letGo);
            EXPECT_GE(clock.NowMs() - started, c.held);
            EXPECT_LT(clock.NowMs() - started, timeout);
        } catch (const DbError& e) {
            EXPECT_EQ(c.held, pastTimeout) << e.message().toStdString();
            EXPECT_EQ(e.message(), kDbBusyMessage);
            EXPECT_EQ(clock.NowMs() - started, timeout);
            EXPECT_FALSE(mine.InTransaction());
            holder.Commit(); // nothing of this connection holds it off
        }
        EXPECT_FALSE(mine.Reading());
        if (rows) {
            QStringList rest;
            for (; !rows->Eof(); rows->Next())
                rest << rows->AsString(0);
            EXPECT_EQ(rest, QStringList({"2", "3", "4", "5"}));
        }
        rows.reset();
        read.reset();
        ExecSQL(mine, TSQLStatement("update item set itemname = replace(itemname, '+', '')"));
    }
}

// Only waiting draws on the allowance: a save whose own work took longer than its busy timeout
// still waits for a reader at its commit.
TEST(WriteTurns, ASavesOwnWorkLeavesItsWaitWhole)
{
    TestDatabase place;
    const int timeout = 1500;
    FakeWaitClock clock;
    Database mine;
    mine.Open(place.file());
    mine.SetBusyTimeout(timeout);
    mine.Begin();
    ExecSQL(mine, TSQLStatement("update [ver] set dbkey='mine'"));
    clock.Pass(timeout + 200); // the save's own work

    // A reader holds the file for a moment just as the save commits.
    Database other;
    other.Open(place.file());
    std::optional<ReadTransaction> read(std::in_place, other);
    QueryInteger(other, TSQLStatement("select count(*) from [ver]"));
    clock.After(100, [&] { read.reset(); });
    try {
        mine.Commit();
    } catch (const DbError& e) {
        ADD_FAILURE() << "the commit did not wait for the reader: " << e.message().toStdString();
        mine.Rollback();
    }
    EXPECT_FALSE(read.has_value());
}

// A place opened while another workstation saves steadily, its commit under way whenever the
// opening looks: the opening's reads, and a read after it, wait for their turn as a save does and
// get in between two saves instead of being refused once the busy timeout is spent. So does the
// read-only look a start takes at the place's file before its shared connection opens it.
TEST(WriteTurns, AReadKeptOutByASteadyWriterWaitsForItsTurn)
{
    for (const OpenMode mode : {OpenMode::Shared, OpenMode::ReadOnly}) {
    SCOPED_TRACE(mode == OpenMode::Shared ? "shared" : "read-only");
    TestDatabase place;
    const int timeout = 300;
    const int everySave = 20;
    FakeWaitClock clock;
    Database steady;
    steady.Open(place.file());
    steady.SetBusyTimeout(0); // it begins its next save at once, or lets the one in the queue go first
    Database reader;
    reader.Open(place.file());
    int saves = 0;
    int refused = 0;
    // Each save reaches its commit while a reader still reads: it takes its pending lock, which
    // keeps every new read out, and holds it until its commit goes through.
    const auto beginSave = [&] {
        try {
            steady.Begin();
        } catch (const DbError&) {
            ++refused; // another waits for its turn
            return;
        }
        ExecSQL(steady, TSQLStatement("update [ver] set dbkey='steady'"));
        ReadTransaction read(reader);
        QueryInteger(reader, TSQLStatement("select count(*) from [ver]"));
        EXPECT_THROW(steady.Commit(), DbError);
    };
    std::function<void()> nextSave = [&] {
        if (steady.InTransaction()) {
            steady.Commit();
            ++saves;
        }
        beginSave();
        clock.After(everySave, nextSave);
    };
    beginSave();
    clock.After(everySave, nextSave);

    Database mine;
    mine.SetBusyTimeout(timeout);
    for (const char* read : {"the opening", "a read after it"}) {
        SCOPED_TRACE(read);
        if (!steady.InTransaction())
            nextSave();
        ASSERT_TRUE(steady.InTransaction());
        const long long started = clock.NowMs();
        try {
            if (mine.IsOpen())
                EXPECT_EQ(QueryString(mine, TSQLStatement("select dbkey from [ver]")), QStringLiteral("steady"));
            else
                mine.Open(place.file(), mode);
        } catch (const DbError& e) {
            ADD_FAILURE() << "refused behind a steady writer: " << e.message().toStdString();
        }
        // It waited behind the save under way only, and the next save waited for it.
        EXPECT_LT(clock.NowMs() - started, 2 * everySave);
        EXPECT_EQ(refused, 1);
        refused = 0;
    }
    EXPECT_GE(saves, 2);
    }
}

namespace {

mode_t modeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

} // namespace

// The lock and queue files take the database file's mode, not the umask's: whoever may write the
// database may also take turns. Files an earlier version made narrower are widened by their owner.
TEST(LockFile, TheLockAndQueueFilesTakeTheDatabaseFilesMode)
{
    TestDatabase place;
    place.db().Close();
    const QString file = place.file();
    const QStringList lockFiles{Database::LockFileName(file), Database::WriteQueueFileName(file)};
    const mode_t umaskBefore = ::umask(022);
    struct Case
    {
        const char* name;
        mode_t database;
        mode_t existing; // 0: no lock files yet
    } cases[] = {
        {"made anew, group may write", 0664, 0},
        {"made anew, group only", 0660, 0},
        {"left narrower before", 0660, 0640},
        {"left wider before", 0640, 0666},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.database), 0);
        for (const QString& lock : lockFiles) {
            QFile::remove(lock);
            if (c.existing) {
                QFile f(lock);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), c.existing), 0);
            }
        }
        Database db;
        db.Open(file);
        for (const QString& lock : lockFiles)
            EXPECT_EQ(modeOf(lock), c.database) << lock.toStdString();
    }
    ::umask(umaskBefore);
}

// Where the queue file cannot be used, saves go on without it, and the user is told once.
TEST(LockFile, AQueueThatCannotBeUsedIsToldOnce)
{
    TestDatabase place;
    place.db().Close();
    const QString queue = Database::WriteQueueFileName(place.file());
    QFile::remove(queue);
    ASSERT_TRUE(QDir().mkdir(queue)); // no file can be opened under its name
    RecordingNotifier notes;
    for (int round = 0; round < 2; ++round) {
        Database db;
        db.Open(place.file());
        db.Begin();
        ExecSQL(db, TSQLStatement("update [ver] set dbkey='saved'"));
        db.Commit();
    }
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_TRUE(notes.notices[0].text.startsWith(kDbQueueUnusableMessage)) << notes.notices[0].text.toStdString();
    EXPECT_TRUE(notes.notices[0].text.contains(queue)) << notes.notices[0].text.toStdString();
}

// A database that cannot be written (a read-only folder or file) says so in Korean, the engine's own
// text going to the log, whether the write opens a transaction or stands alone.
TEST(Errors, AReadOnlyDatabaseIsToldInKorean)
{
    TestDatabase place;
    Database readOnly;
    readOnly.Open(place.file(), OpenMode::ReadOnly);
    for (const std::function<void()>& write : std::initializer_list<std::function<void()>>{
             [&] {
                 Transaction tx(readOnly);
                 ExecSQL(readOnly, TSQLStatement("update [ver] set dbkey='x'"));
                 tx.Commit();
             },
             [&] { ExecSQL(readOnly, TSQLStatement("update [ver] set dbkey='x'")); },
         }) {
        const LogCapture log;
        try {
            write();
            ADD_FAILURE() << "wrote into a read-only database";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), kDbReadOnlyMessage) << e.message().toStdString();
        }
        EXPECT_TRUE(log.Text().contains(QStringLiteral("attempt to write a readonly database"))) << log.Text().toStdString();
        EXPECT_FALSE(readOnly.InTransaction());
    }
}

TEST(SqlFunctions, LowerCaseOfEveryScript)
{
    TestDatabase place;
    // ASCII and Hangul take the short way, everything else the full mapping; both give the same.
    const char* const texts[] = {"abc가", "ABC-123 가나다 한글", "Müller ÄÖÜ", "ＡＢＣ 全角", "ΣΑΣ Ωμέγα", "İstanbul K",
                                 "혼합 Ärger 가A", "😀 Smile", "", "ㄱㄴ 漢字 。"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(QueryString(TSQLStatement("select lcase(:t:)").SetString("t", text)), text.toLower()) << t;
    }
    EXPECT_EQ(QueryString("select lcase(12)"), QStringLiteral("12"));
    EXPECT_EQ(QueryString("select typeof(lcase(12))"), QStringLiteral("text"));

    // contains(text, needle in lower case): the picker search, as lcase(text) holding the needle.
    const char* const needles[] = {"abc", "c-1", "가나", "ärger", "ａｂ", "ωμ", "k", "", "한글x", "%", "_"};
    for (const char* t : texts)
        for (const char* n : needles) {
            const QString text = QString::fromUtf8(t), needle = QString::fromUtf8(n);
            EXPECT_EQ(QueryInteger(TSQLStatement("select contains(:t:, :n:)").SetString("t", text).SetString("n", needle)),
                      text.toLower().contains(needle) ? 1 : 0)
                << t << " / " << n;
        }
    EXPECT_TRUE(OpenDataSet("select contains(null, 'a')").IsNull(0));
}
