#pragma once

#include "data/Money.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value bound to a statement: NULL, integer, floating value, amount or text.
using SqlValue = std::variant<std::monostate, int64_t, double, Money, QString>;

class DataSet;
class Database;
struct StatementCache;

// The time a save's waits are counted in, and how they pause. Tests give the waits a clock of
// their own, so that what they assert of a wait never hangs on how busy the machine is.
struct WaitClock
{
    std::function<long long()> NowUs;
    std::function<void(long long)> PauseUs;
};
// For every connection of the process; an empty clock puts the steady clock back.
void SetWaitClock(WaitClock clock);

// A prepared statement borrowed from its connection's cache; returned (reset, bindings
// cleared) when destroyed.
class PreparedStatement
{
public:
    PreparedStatement() = default;
    PreparedStatement(Database* db, std::shared_ptr<StatementCache> cache, sqlite3_stmt* stmt, QString key,
                      quint64 id = 0);
    PreparedStatement(PreparedStatement&& other) noexcept;
    PreparedStatement& operator=(PreparedStatement&& other) noexcept;
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;
    ~PreparedStatement();

    sqlite3_stmt* handle() const { return m_stmt; }
    Database* database() const { return m_db; }
    // Binds position (1-based).
    void Bind(int position, const SqlValue& value);
    // One step: true while a row is available. Raises DbError on failure.
    bool Step();
    // Back to its first step, its bindings kept: a statement run once per row of a batch.
    void Reset();
    QString Sql() const;

private:
    void release();

    Database* m_db = nullptr;
    std::shared_ptr<StatementCache> m_cache;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_key;
    quint64 m_id = 0;
};

enum class OpenMode {
    Shared,    // the normal working connection; other processes may share the file
    Exclusive, // wizards and tools that rewrite the file: fails while anyone else holds it
    ReadOnly,  // read-only looks at a file (no lock file; a place's existing queue, for its turn to read)
    AsItLies,  // a look at a file that may be another program's: the file alone, no lock, journal or
               // log read, and nothing made beside it
};

// One SQLite connection with the lock-file protocol: every connection holds a shared flock
// on the lock file beside the database ("default.ldb" beside "default.mdb") for its life;
// an exclusive opener takes an exclusive flock without waiting.
//
// Writers take turns: before a write transaction begins (and around a write outside one) a
// shared connection queues on the write-queue file beside the database ("default.wlk"), so a
// workstation that saves steadily cannot keep another one waiting until its busy timeout runs
// out. Readers queue only where a writer's lock keeps them out (a steady writer holds it for most
// of each save, so a read that only tried again now and then could be kept out past its busy
// timeout): they then wait for their turn as a save does and read before the next save begins.
// The queue holds kernel locks only: a crashed program leaves none.
// Both files take the database file's mode, so whoever may write the database may also queue.
//
// A save waits at most its busy timeout in all: the wait for its turn, for another writer's lock
// and for readers at its commit draw on one allowance, which its own work does not use up.
//
// A connection that reads holds the file's read lock, and the writer ahead of it cannot commit
// past that lock: were it to wait for its turn while reading, both would wait until one gave up.
// So a write outside a transaction, and a transaction's begin, first end the connection's own
// reads: its read transaction, and every cursor still open on it (DataSet), which reads the rows
// still to come into memory and lets its statement go. It then waits for its turn like any
// other save, and is refused only when the place stays held past its busy timeout.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Raises DbError: file missing or not a database, or the file in use by another process.
    void Open(const QString& fileName, OpenMode mode = OpenMode::Shared, bool create = false);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    const QString& FileName() const { return m_fileName; }
    OpenMode Mode() const { return m_mode; }
    sqlite3* Handle() const { return m_db; }
    // Different for every open in the process, so what is cached per open database is never
    // taken for another one that reuses the object.
    uint64_t OpenSerial() const { return m_openSerial; }

    // Borrows a cached prepared statement for the SQLite text (prepared on first use).
    PreparedStatement Prepare(const QString& sql);
    // The same, cached under a number the caller gives every distinct text (non-zero), which
    // spares hashing the text on every call.
    PreparedStatement Prepare(const QString& sql, quint64 id);
    // Runs one or more statements without parameters. Raises DbError.
    void ExecScript(const QString& sql);

    // The key of the last insert that added a row on this connection; 0 after a failed
    // statement or an insert that added none.
    int64_t LastInsertId() const { return m_lastInsertId; }
    int Changes() const;

    void Begin();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_depth > 0; }

    // A read transaction: the statements that follow share one read lock and one snapshot
    // instead of taking and dropping them one by one. It holds off other connections' commits,
    // so it is kept short. A write ends it first (see the class comment). False (and nothing
    // begun) when a transaction is already open.
    bool BeginRead();
    void EndRead();
    bool InReadTransaction() const { return m_reading; }
    // True while the connection holds a read lock outside a write transaction: a read
    // transaction, or a statement (a cursor) in the middle of its rows.
    bool Reading() const;

    // How long a save (a transaction, or a statement outside one) waits in all for other
    // connections before it fails with the busy message, in milliseconds: its waits in the
    // writers' queue and for the engine's locks together.
    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return m_busyTimeoutMs; }

    // The lock file that belongs to a database file.
    static QString LockFileName(const QString& databaseFile);
    // The writers' queue file that belongs to a database file.
    static QString WriteQueueFileName(const QString& databaseFile);
    // True when another process holds a lock on the database's lock file.
    static bool IsInUse(const QString& databaseFile);
    // True when another connection holds the database's lock file exclusively (a restore, a
    // backup, a closing, a wizard rewriting the place): an open now would be refused as in use.
    static bool IsHeldExclusively(const QString& databaseFile);
    // True when the file's header says it keeps its changes in a write-ahead log beside it, as
    // this program never does (its connections keep a rollback journal). Reading such a file
    // with its log makes the log's index beside it.
    static bool InWalMode(const QString& databaseFile);

    // Raises DbError telling the failure in Korean; the connection's error text, and the
    // context (the statement), go to the log. Used by the statement wrapper.
    [[noreturn]] void RaiseError(int rc, const QString& context = {});

private:
    friend class PreparedStatement;
    friend class DataSet;
    sqlite3_stmt* prepareNew(const QString& sql);
    void noteStepDone(sqlite3_stmt* stmt);
    void noteStepFailed() { m_lastInsertId = 0; }
    // A write outside a transaction queues like a transaction does.
    bool needsTurnFor(sqlite3_stmt* stmt) const;
    bool readingNow(sqlite3_stmt* except) const;
    // Ends the connection's own reads before a write outside a transaction: the cursors read
    // their rest, then the read transaction ends.
    void endOwnReads();
    void takeWriteTurn(sqlite3_stmt* except = nullptr);
    void releaseWriteTurn();
    // A read that meets another's lock waits for its turn (see onBusy), which it lets go once
    // the engine call that waited returns.
    bool takeTurnToRead();
    void endTurnToRead();
    bool lockQueueByte(long long byte, long long deadlineUs);
    // A new save's (or read's) allowance for waiting: the whole busy timeout.
    void startWaiting() { m_waitLeftUs = static_cast<long long>(m_busyTimeoutMs) * 1000; }
    static int onBusy(void* self, int count);
    void execOrRaise(const char* sql);
    // Runs a statement without parameters kept prepared in slot (prepared on first use).
    void runKept(sqlite3_stmt*& slot, const char* sql);
    // Raises DbError with the reason in Korean; the engine's message goes to the log.
    [[noreturn]] void raiseExecError(int rc, const QString& message);

    sqlite3* m_db = nullptr;
    std::shared_ptr<StatementCache> m_cache;
    QString m_fileName;
    OpenMode m_mode = OpenMode::Shared;
    int m_lockFd = -1;
    int m_queueFd = -1;
    bool m_holdsTurn = false;
    bool m_readsInTurn = false; // the turn is held by a read that met a lock, not by a save
    int m_busyTimeoutMs = 10000;
    long long m_waitLeftUs = 0; // what the save under way may still wait, in microseconds
    int m_depth = 0;
    bool m_reading = false;
    int64_t m_lastInsertId = 0;
    uint64_t m_openSerial = 0;
    std::vector<DataSet*> m_cursors; // the open cursors whose statements are in the middle of their rows
    // Every save begins and commits: their statements are kept instead of parsed each time.
    sqlite3_stmt* m_beginStmt = nullptr;
    sqlite3_stmt* m_commitStmt = nullptr;
};

// Commits when Commit() is called; rolls back when left otherwise (an exception, an early
// return). Nested transactions become savepoints, so a rule may open one whatever its caller did.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& m_db;
    bool m_active = true;
};

// Holds a read transaction (see Database::BeginRead) for its scope, unless one was open already.
class ReadTransaction
{
public:
    explicit ReadTransaction(Database& db) : m_db(db), m_began(db.BeginRead()) {}
    ~ReadTransaction() { End(); }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;
    void End()
    {
        if (m_began)
            m_db.EndRead();
        m_began = false;
    }

private:
    Database& m_db;
    bool m_began;
};

// Registers the functions and exact aggregates our SQL relies on (lcase, left, right, mid,
// cstr, ccur, cint, sum, total, row_value).
void RegisterSqlFunctions(sqlite3* db);

// New values for chosen rows, in ascending row id order, handed to one statement with
// sqlite3_bind_pointer(statement, n, &values, kRowValuesType, nullptr). In that statement
// "row_value(?n, rowid)" is the row's new value, or null for a row not among them; a statement
// that walks the table in row order finds each in turn without searching.
struct RowValues
{
    std::span<const std::pair<int64_t, Money>> rows;
    size_t next = 0;
};
inline constexpr const char* kRowValuesType = "tessaro.RowValues";

inline const QString kDbBusyMessage =
    QStringLiteral("다른 사용자가 데이터베이스를 사용하고 있어 작업을 마치지 못했습니다. 잠시 후 다시 시도하십시오.");
inline const QString kDbInUseMessage =
    QStringLiteral("다른 프로그램이나 사용자가 데이터베이스를 사용하고 있습니다.");
inline const QString kDbDamagedMessage = QStringLiteral("데이터 파일이 손상되었습니다. 백업에서 복원하십시오.");
inline const QString kDbNotOpenMessage = QStringLiteral("열려 있는 데이터베이스가 없습니다.");
inline const QString kDbReadOnlyMessage = QStringLiteral(
    "데이터 파일에 기록할 수 없습니다. 데이터 폴더와 데이터 파일이 읽기 전용이 아닌지, 쓰기 권한이 있는지 "
    "확인하십시오.");
// Said once per queue file in a process; the file's name and the system's word follow.
inline const QString kDbQueueUnusableMessage = QStringLiteral(
    "저장 순서를 정하는 파일을 사용할 수 없습니다. 여러 컴퓨터에서 함께 저장하면 저장이 오래 걸리거나 "
    "이루어지지 않을 수 있습니다. 데이터 폴더와 이 파일의 권한을 확인하십시오.");
