#include "data/Database.h"
#include "data/WaitClockNow.h"

#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

// Idle prepared statements of one connection, keyed by SQL text. Shared with the borrowed
// statements so a statement returned after the connection closed is finalized, not cached.
struct StatementCache
{
    QHash<QString, std::vector<sqlite3_stmt*>> idle;
    QHash<quint64, std::vector<sqlite3_stmt*>> idleById;
    int idleCount = 0;
    bool closed = false;

    static constexpr int MaxIdle = 256;

    void finalizeAll()
    {
        for (auto& list : idle)
            for (sqlite3_stmt* s : list)
                sqlite3_finalize(s);
        for (auto& list : idleById)
            for (sqlite3_stmt* s : list)
                sqlite3_finalize(s);
        idle.clear();
        idleById.clear();
        idleCount = 0;
    }
};

namespace {

// The writers' queue: two bytes of the queue file. A writer takes the gate, then the write byte,
// then lets the gate go; it holds the write byte until its transaction ends. Whoever waits for
// the write byte holds the gate meanwhile, so a writer that has just committed queues behind it
// instead of taking the byte again before the waiting one wakes: turns alternate.
constexpr long long kGateByte = 0;
constexpr long long kWriteByte = 1;

WaitClock& waitClock()
{
    static WaitClock clock;
    return clock;
}

long long nowUs()
{
    if (waitClock().NowUs)
        return waitClock().NowUs();
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void pauseUs(long long us)
{
    if (waitClock().PauseUs)
        waitClock().PauseUs(us);
    else
        ::usleep(useconds_t(us));
}

// The mode the lock and queue files take: the database file's, so every user who may write the
// database may also open them for writing. Before the database exists, the group's.
mode_t databaseFileMode(const QByteArray& path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 ? (st.st_mode & 0666) : 0660;
}

// A file we made (the umask took bits off) or that an earlier version made narrower is given
// the mode; a file of another user is left as it is.
void adoptMode(int fd, mode_t mode)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != mode && st.st_uid == ::geteuid())
        ::fchmod(fd, mode);
}

// Told once per queue file in a process: a workstation that cannot queue still saves, waiting
// for the engine's locks alone.
void tellQueueUnusable(const QString& queueFile, int error)
{
    static std::mutex mutex;
    static QSet<QString> told;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (told.contains(queueFile))
            return;
        told.insert(queueFile);
    }
    AppNotifier().Show(kProductName,
                       kDbQueueUnusableMessage + QStringLiteral("\n\n") + queueFile + u'\n' +
                           QString::fromLocal8Bit(std::strerror(error)),
                       Notifier::Icon::Warning);
}

void unlockQueueByte(int fd, long long byte)
{
    struct flock fl{};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}

QString diskReason(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_FULL: return QStringLiteral("디스크 공간이 부족하여 자료를 기록하지 못했습니다. 디스크 공간을 확인하십시오.");
    case SQLITE_IOERR:
        return QStringLiteral("디스크에서 자료를 읽거나 쓰는 중 오류가 발생하였습니다. 디스크 상태를 확인하십시오.");
    case SQLITE_READONLY: return kDbReadOnlyMessage;
    default: return QString();
    }
}

// The engine's own words mean nothing to the user, who is told why in Korean by the result
// code (DbFailureReason); they go to the log, naming the file, where whoever helps can read them.
void logEngineText(const QString& file, int rc, const QString& text)
{
    qWarning("%s: %s (%d)", qUtf8Printable(file), qUtf8Printable(text), rc);
}

// True when the file lies on a network share (or a user-space file system, which may be one).
bool onNetworkShare(const QByteArray& path)
{
    struct statfs fs {};
    if (::statfs(path.constData(), &fs) != 0)
        return true; // unknown: taken as the cautious case
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x65735546UL: // FUSE
    case 0x5346414FUL: // AFS
    case 0x00C36400UL: // Ceph
    case 0x01021997UL: // 9P
    case 0x73757245UL: // Coda
        return true;
    default:
        return false;
    }
}

// A place of years of vouchers is read by reports and revaluations that visit most of its pages.
// Its page cache grows with the file (a quarter of it, up to 256 MiB), so a long write keeps the
// pages it changed until the commit instead of writing them out and reading them back; and on a
// local disk the file is read through a memory map instead of one system call per page. A file
// on a network share is not mapped: a share that goes away under a mapping ends the program
// instead of failing a read.
void sizePageCache(sqlite3* db, const QByteArray& path, qint64 fileBytes)
{
    constexpr qint64 kDefaultCacheKiB = 2000; // the engine's own default
    constexpr qint64 kMaxCacheKiB = 256 * 1024;
    const qint64 cacheKiB = std::clamp(fileBytes / 4 / 1024, kDefaultCacheKiB, kMaxCacheKiB);
    QByteArray pragmas = "pragma cache_size=-" + QByteArray::number(cacheKiB) + ";";
    if (!onNetworkShare(path))
        pragmas += "pragma mmap_size=" + QByteArray::number(qint64(1) << 31) + ";";
    sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
}

bool isInsert(sqlite3_stmt* stmt)
{
    const char* sql = sqlite3_sql(stmt);
    while (*sql == ' ' || *sql == '\t' || *sql == '\r' || *sql == '\n')
        ++sql;
    return sqlite3_strnicmp(sql, "insert", 6) == 0 || sqlite3_strnicmp(sql, "replace", 7) == 0;
}

// True when what follows a statement holds no other statement (blanks, ";" and comments).
bool restIsBlank(sqlite3* db, const char* rest, const char* end)
{
    while (rest < end && (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n' || *rest == ';'))
        ++rest;
    if (rest >= end)
        return true;
    sqlite3_stmt* next = nullptr;
    const int rc = sqlite3_prepare_v2(db, rest, int(end - rest), &next, nullptr);
    sqlite3_finalize(next);
    return rc == SQLITE_OK && next == nullptr;
}

} // namespace

// ---- PreparedStatement

PreparedStatement::PreparedStatement(Database* db, std::shared_ptr<StatementCache> cache, sqlite3_stmt* stmt,
                                     QString key, quint64 id)
    : m_db(db), m_cache(std::move(cache)), m_stmt(stmt), m_key(std::move(key)), m_id(id)
{
}

PreparedStatement::PreparedStatement(PreparedStatement&& other) noexcept
    : m_db(other.m_db), m_cache(std::move(other.m_cache)), m_stmt(other.m_stmt), m_key(std::move(other.m_key)),
      m_id(other.m_id)
{
    other.m_stmt = nullptr;
    other.m_db = nullptr;
}

PreparedStatement& PreparedStatement::operator=(PreparedStatement&& other) noexcept
{
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_cache = std::move(other.m_cache);
        m_stmt = other.m_stmt;
        m_key = std::move(other.m_key);
        m_id = other.m_id;
        other.m_stmt = nullptr;
        other.m_db = nullptr;
    }
    return *this;
}

PreparedStatement::~PreparedStatement()
{
    release();
}

void PreparedStatement::release()
{
    if (!m_stmt)
        return;
    if (!m_cache || m_cache->closed || m_cache->idleCount >= StatementCache::MaxIdle) {
        sqlite3_finalize(m_stmt);
    } else {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        if (m_id != 0)
            m_cache->idleById[m_id].push_back(m_stmt);
        else
            m_cache->idle[m_key].push_back(m_stmt);
        ++m_cache->idleCount;
    }
    m_stmt = nullptr;
}

void PreparedStatement::Bind(int position, const SqlValue& value)
{
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) {
        rc = sqlite3_bind_null(m_stmt, position);
    } else if (auto i = std::get_if<int64_t>(&value)) {
        rc = sqlite3_bind_int64(m_stmt, position, *i);
    } else if (auto d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(m_stmt, position, *d);
    } else if (auto m = std::get_if<Money>(&value)) {
        rc = sqlite3_bind_double(m_stmt, position, m->toDouble());
    } else if (auto s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        rc = sqlite3_bind_text(m_stmt, position, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        m_db->RaiseError(rc);
}

bool PreparedStatement::Step()
{
    // A statement's first step outside any transaction is a save (or a read) of its own; a
    // save first ends the connection's own reads.
    const bool first = m_db->m_depth == 0 && !sqlite3_stmt_busy(m_stmt);
    if (first && !sqlite3_stmt_readonly(m_stmt))
        m_db->endOwnReads();
    if (first && !m_db->m_reading)
        m_db->startWaiting();
    const bool turn = m_db->needsTurnFor(m_stmt);
    if (turn)
        m_db->takeWriteTurn(m_stmt);
    const int rc = sqlite3_step(m_stmt);
    m_db->endTurnToRead();
    if (turn)
        m_db->releaseWriteTurn();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        m_db->noteStepDone(m_stmt);
        return false;
    }
    m_db->noteStepFailed();
    sqlite3_reset(m_stmt);
    m_db->RaiseError(rc, QString::fromUtf8(sqlite3_sql(m_stmt)));
}

void PreparedStatement::Reset()
{
    sqlite3_reset(m_stmt);
}

QString PreparedStatement::Sql() const
{
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

// ---- Database

Database::Database() = default;

Database::~Database()
{
    Close();
}

QString Database::LockFileName(const QString& databaseFile)
{
    QFileInfo info(databaseFile);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".ldb");
}

QString Database::WriteQueueFileName(const QString& databaseFile)
{
    QFileInfo info(databaseFile);
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".wlk");
}

void SetWaitClock(WaitClock clock)
{
    waitClock() = std::move(clock);
}

long long WaitClockMs()
{
    return nowUs() / 1000;
}

void Database::SetBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = std::max(0, milliseconds);
}

// The engine's waits for another connection's lock draw on the save's allowance, in the engine's
// own growing pauses; real time is counted, not the pauses asked for.
int Database::onBusy(void* self, int count)
{
    auto* db = static_cast<Database*>(self);
    if (db->m_waitLeftUs <= 0)
        return 0;
    // A read kept out by a writer's lock: a writer that saves steadily holds it for most of each
    // save (its commit's writes and syncs), so a read that only tried again now and then could
    // miss every gap until its busy timeout ran out (an opening place among them). It waits for
    // its turn instead, behind the save under way, and reads before the next one begins. Only a
    // connection that holds no lock of the file does so: it holds nobody up while it waits.
    if (db->m_queueFd >= 0 && !db->m_holdsTurn && db->m_depth == 0 &&
        sqlite3_txn_state(db->m_db, nullptr) == SQLITE_TXN_NONE)
        return db->takeTurnToRead() ? 1 : 0;
    static constexpr int kPausesMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int step = std::min(count, int(std::size(kPausesMs)) - 1);
    const long long pause = std::min(1000LL * kPausesMs[step], db->m_waitLeftUs);
    const long long started = nowUs();
    pauseUs(pause);
    db->m_waitLeftUs -= std::max(1LL, nowUs() - started);
    return 1;
}

namespace {

// flock without waiting, tried again when a signal breaks in: 0, or why the lock was not taken.
int lockAtOnce(int fd, int how)
{
    int rc;
    do
        rc = ::flock(fd, how | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// Why a probe lock of the database's lock file was not taken: 0 when it was (and is let go at
// once), -1 when there is no lock file, so nobody holds it.
int probeLock(const QString& databaseFile, int how)
{
    const QByteArray lockName = QFile::encodeName(Database::LockFileName(databaseFile));
    const int fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int error = lockAtOnce(fd, how);
    ::close(fd); // releases the probe lock, if it was taken
    return error;
}

} // namespace

bool Database::IsInUse(const QString& databaseFile)
{
    // Any failure but a missing lock file counts as in use: what is in use is never removed.
    return probeLock(databaseFile, LOCK_EX) > 0;
}

bool Database::IsHeldExclusively(const QString& databaseFile)
{
    return probeLock(databaseFile, LOCK_SH) == EWOULDBLOCK;
}

bool Database::InWalMode(const QString& databaseFile)
{
    QFile file(databaseFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    // The header's write and read versions: 1 for a rollback journal, 2 for a write-ahead log.
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           (header[18] == 2 || header[19] == 2);
}

void Database::Open(const QString& fileName, OpenMode mode, bool create)
{
    Close();
    const QByteArray path = QFile::encodeName(fileName);
    if (!create && !QFileInfo::exists(fileName))
        throw DbError(QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(fileName));

    const mode_t fileMode = databaseFileMode(path);
    const bool looks = mode == OpenMode::ReadOnly || mode == OpenMode::AsItLies;
    if (!looks) {
        const QByteArray lockName = QFile::encodeName(LockFileName(fileName));
        int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, fileMode);
        if (fd >= 0)
            adoptMode(fd, fileMode);
        else
            fd = ::open(lockName.constData(), O_RDONLY | O_CLOEXEC); // a read-only folder
        if (fd < 0)
            throw DbError(QStringLiteral("잠금 파일을 만들 수 없습니다: %1").arg(QFile::decodeName(lockName)));
        const int error = lockAtOnce(fd, mode == OpenMode::Exclusive ? LOCK_EX : LOCK_SH);
        if (error != 0) {
            ::close(fd);
            // Only a lock somebody holds is a place in use; any other failure is the lock file's.
            if (error == EWOULDBLOCK)
                throw DbInUseError(kDbInUseMessage);
            qWarning("cannot lock %s: %s", lockName.constData(), std::strerror(error));
            throw DbError(QStringLiteral("잠금 파일을 잠글 수 없습니다: %1").arg(QFile::decodeName(lockName)));
        }
        m_lockFd = fd;
    }
    // An exclusive connection is alone and needs no queue. Where the queue file cannot be
    // written the writers are left to the engine's own waits, which is said once; not for a
    // database that cannot be written either, whose first save says that.
    if (mode == OpenMode::Shared) {
        const QByteArray queueName = QFile::encodeName(WriteQueueFileName(fileName));
        m_queueFd = ::open(queueName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, fileMode);
        if (m_queueFd >= 0) {
            adoptMode(m_queueFd, fileMode);
        } else {
            const int error = errno;
            if (::access(path.constData(), W_OK) == 0)
                tellQueueUnusable(QFile::decodeName(queueName), error);
        }
    } else if (mode == OpenMode::ReadOnly) {
        // A look at a place in use (a start's, before its shared connection opens the file) waits
        // for its turn behind the saves as the place's own reads do. Only a queue the place
        // already has: a look leaves nothing behind beside a file that may be no place at all.
        m_queueFd = ::open(QFile::encodeName(WriteQueueFileName(fileName)).constData(), O_RDWR | O_CLOEXEC);
    }

    int flags = looks ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // Immutable: the engine reads the file alone, takes no lock and opens nothing beside it.
    QByteArray name = path;
    if (mode == OpenMode::AsItLies) {
        name = QByteArrayLiteral("file:") + path.toPercentEncoding("/") + QByteArrayLiteral("?immutable=1");
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        logEngineText(fileName, rc, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_close_v2(db);
        Close();
        throw DbError(DbFailureReason(rc), rc);
    }
    m_db = db;
    m_fileName = fileName;
    m_mode = mode;
    static std::atomic<uint64_t> nextSerial{0};
    m_openSerial = ++nextSerial;
    m_cache = std::make_shared<StatementCache>();
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_handler(m_db, &Database::onBusy, this);
    startWaiting();
    // A database made by this open had no mode to give the lock files before.
    if (create) {
        const mode_t madeMode = databaseFileMode(path);
        for (int fd : {m_lockFd, m_queueFd})
            if (fd >= 0)
                adoptMode(fd, madeMode);
    }

    // Reading the schema is what tells a database from any other file.
    rc = sqlite3_exec(m_db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    endTurnToRead();
    if (rc != SQLITE_OK) {
        logEngineText(fileName, rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        Close();
        if ((rc & 0xff) == SQLITE_CORRUPT)
            throw DbUnusableError(kDbDamagedMessage + QStringLiteral("\n\n") + fileName, rc);
        if ((rc & 0xff) == SQLITE_NOTADB)
            throw DbError(QStringLiteral("데이터베이스 파일이 아니거나 손상되었습니다: %1").arg(fileName), rc);
        throw DbError(DbFailureReason(rc), rc);
    }
    if (!looks)
        sqlite3_exec(m_db, "pragma journal_mode=DELETE; pragma foreign_keys=OFF;", nullptr, nullptr, nullptr);
    sizePageCache(m_db, path, QFileInfo(fileName).size());
    endTurnToRead();
    RegisterSqlFunctions(m_db);
}

void Database::Close()
{
    if (m_cache) {
        m_cache->finalizeAll();
        m_cache->closed = true;
        m_cache.reset();
    }
    sqlite3_finalize(m_beginStmt);
    sqlite3_finalize(m_commitStmt);
    m_beginStmt = nullptr;
    m_commitStmt = nullptr;
    // A cursor still open reads on from its statement, which the engine keeps until it is
    // returned; it no longer belongs to this connection's reads.
    for (DataSet* cursor : m_cursors)
        cursor->m_db = nullptr;
    m_cursors.clear();
    if (m_db) {
        if (m_depth > 0 || m_reading)
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db); // waits for statements still borrowed
        m_db = nullptr;
    }
    if (m_queueFd >= 0) {
        ::close(m_queueFd); // lets the turn go, if it was held
        m_queueFd = -1;
    }
    m_holdsTurn = false;
    m_readsInTurn = false;
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_depth = 0;
    m_reading = false;
    m_lastInsertId = 0;
    m_fileName.clear();
}

void Database::RaiseError(int rc, const QString& context)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(kDbBusyMessage, rc);
    QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        message += QStringLiteral("\n\n") + context;
    raiseExecError(rc, message);
}

PreparedStatement Database::Prepare(const QString& sql)
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    auto it = m_cache->idle.find(sql);
    if (it != m_cache->idle.end() && !it->empty()) {
        sqlite3_stmt* stmt = it->back();
        it->pop_back();
        --m_cache->idleCount;
        return PreparedStatement(this, m_cache, stmt, sql);
    }
    return PreparedStatement(this, m_cache, prepareNew(sql), sql);
}

PreparedStatement Database::Prepare(const QString& sql, quint64 id)
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    auto it = m_cache->idleById.find(id);
    if (it != m_cache->idleById.end() && !it->empty()) {
        sqlite3_stmt* stmt = it->back();
        it->pop_back();
        --m_cache->idleCount;
        return PreparedStatement(this, m_cache, stmt, QString(), id);
    }
    return PreparedStatement(this, m_cache, prepareNew(sql), QString(), id);
}

sqlite3_stmt* Database::prepareNew(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      &tail);
    endTurnToRead(); // reading the schema may have waited for it
    if (rc != SQLITE_OK) {
        m_lastInsertId = 0;
        RaiseError(rc, sql);
    }
    if (!stmt) // only blanks or comments
        throw DbError(QStringLiteral("실행할 SQL 문장이 없습니다."));
    // Only the first statement of a text would run, and the rest would be dropped unseen.
    if (tail && !restIsBlank(m_db, tail, utf8.constData() + utf8.size())) {
        sqlite3_finalize(stmt);
        m_lastInsertId = 0;
        throw DbError(QStringLiteral("한 번에 하나의 SQL 문장만 실행할 수 있습니다.\n\n%1").arg(sql));
    }
    return stmt;
}

void Database::ExecScript(const QString& sql)
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    if (m_depth == 0) {
        endOwnReads(); // a script may write
        startWaiting();
    }
    const bool turn = m_depth == 0 && m_queueFd >= 0 && !m_holdsTurn;
    if (turn)
        takeWriteTurn();
    try {
        execOrRaise(sql.toUtf8().constData());
    } catch (...) {
        if (turn)
            releaseWriteTurn();
        throw;
    }
    if (turn)
        releaseWriteTurn();
}

void Database::execOrRaise(const char* sql)
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    endTurnToRead();
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        raiseExecError(rc, message);
    }
}

void Database::runKept(sqlite3_stmt*& slot, const char* sql)
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    if (!slot) {
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(slot);
            slot = nullptr;
            raiseExecError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
    }
    const int rc = sqlite3_step(slot);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(slot);
        return;
    }
    // The message is read before the reset, which may replace it.
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_reset(slot);
    raiseExecError(rc, message);
}

void Database::raiseExecError(int rc, const QString& message)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY)
        throw DbError(kDbBusyMessage, rc);
    logEngineText(m_fileName, rc, message);
    if (primary == SQLITE_CORRUPT)
        throw DbUnusableError(kDbDamagedMessage, rc);
    throw DbError(DbFailureReason(rc), rc);
}

bool Database::needsTurnFor(sqlite3_stmt* stmt) const
{
    return m_queueFd >= 0 && m_depth == 0 && !m_holdsTurn && !sqlite3_stmt_readonly(stmt);
}

bool Database::lockQueueByte(long long byte, long long deadlineUs)
{
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    // The kernel's blocking wait has no time limit; a short, growing pause between tries keeps
    // the wait bounded. The gate, not the pause, decides whose turn comes next.
    long long pause = 250;
    for (;;) {
        if (::fcntl(m_queueFd, F_OFD_SETLK, &fl) == 0)
            return true;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EAGAIN && error != EACCES) {
            // A file system that keeps no such locks: the engine's own waits remain.
            ::close(m_queueFd);
            m_queueFd = -1;
            tellQueueUnusable(WriteQueueFileName(m_fileName), error);
            return true;
        }
        const long long now = nowUs();
        if (now >= deadlineUs)
            return false;
        pauseUs(std::min(pause, deadlineUs - now));
        pause = std::min(pause * 2, 4000LL);
    }
}

bool Database::readingNow(sqlite3_stmt* except) const
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(m_db, nullptr); s; s = sqlite3_next_stmt(m_db, s))
        if (s != except && sqlite3_stmt_busy(s))
            return true;
    return false;
}

bool Database::Reading() const
{
    return m_db && m_depth == 0 && (m_reading || readingNow(nullptr));
}

void Database::endOwnReads()
{
    // Each cursor leaves the list once it has read its rest.
    while (!m_cursors.empty())
        m_cursors.back()->readRest();
    EndRead();
}

void Database::takeWriteTurn(sqlite3_stmt* except)
{
    if (m_queueFd < 0 || m_holdsTurn)
        return;
    // Its own cursors and read transaction were ended before (endOwnReads). A statement stepped
    // by hand that is still in the middle of its rows cannot be ended for its caller, and holds
    // the file's read lock: were the connection to wait for the turn, the writer holding the
    // turn could not commit. It tries once and otherwise leaves the wait to the engine, which
    // refuses such a write at once rather than let both wait; no rule writes inside such a
    // loop. Whether it reads is asked only when a byte is taken: the walk over the connection's
    // statements is spared on the usual, uncontended turn.
    bool known = false;
    bool reading = false;
    long long started = 0;
    long long deadline = 0;
    const auto lock = [&](long long byte) {
        if (!known && lockQueueByte(byte, 0))
            return true;
        if (!known) {
            known = true;
            reading = readingNow(except);
            started = nowUs();
            deadline = started + (reading ? 0 : std::max(0LL, m_waitLeftUs));
        }
        return lockQueueByte(byte, deadline);
    };
    // What the wait for the turn took is what the rest of the save may no longer wait.
    struct Spent
    {
        const bool& known;
        const long long& started;
        long long& left;
        ~Spent()
        {
            if (known)
                left -= nowUs() - started;
        }
    } spent{known, started, m_waitLeftUs};
    if (!lock(kGateByte)) {
        if (reading)
            return;
        throw DbError(kDbBusyMessage, SQLITE_BUSY);
    }
    if (m_queueFd < 0)
        return;
    const bool mine = lock(kWriteByte);
    if (m_queueFd < 0)
        return;
    unlockQueueByte(m_queueFd, kGateByte);
    if (mine)
        m_holdsTurn = true;
    else if (!reading)
        throw DbError(kDbBusyMessage, SQLITE_BUSY);
}

bool Database::takeTurnToRead()
{
    const long long started = nowUs();
    const long long deadline = started + m_waitLeftUs;
    bool mine = lockQueueByte(kGateByte, deadline);
    if (mine && m_queueFd >= 0) {
        mine = lockQueueByte(kWriteByte, deadline);
        if (m_queueFd >= 0) {
            unlockQueueByte(m_queueFd, kGateByte);
            m_holdsTurn = m_readsInTurn = mine;
        }
    }
    m_waitLeftUs -= nowUs() - started;
    return mine;
}

void Database::endTurnToRead()
{
    if (!m_readsInTurn)
        return;
    m_readsInTurn = false;
    releaseWriteTurn();
}

void Database::releaseWriteTurn()
{
    if (!m_holdsTurn)
        return;
    m_holdsTurn = false;
    if (m_queueFd >= 0)
        unlockQueueByte(m_queueFd, kWriteByte);
}

int Database::Changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

void Database::noteStepDone(sqlite3_stmt* stmt)
{
    // An insert that added no row has no key of its own: the previous insert's must not pass for it.
    if (isInsert(stmt))
        m_lastInsertId = sqlite3_changes(m_db) > 0 ? sqlite3_last_insert_rowid(m_db) : 0;
}

void Database::Begin()
{
    if (m_depth > 0) {
        execOrRaise(QByteArray("savepoint sp" + QByteArray::number(m_depth)).constData());
        ++m_depth;
        return;
    }
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    endOwnReads();
    startWaiting();
    // The turn is held from before the write lock is asked for until the transaction ends.
    takeWriteTurn();
    try {
        runKept(m_beginStmt, "begin immediate");
    } catch (...) {
        releaseWriteTurn();
        throw;
    }
    ++m_depth;
}

void Database::Commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("진행 중인 트랜잭션이 없습니다."));
    // A failed COMMIT leaves the transaction open (and the turn held) for the caller's rollback,
    // or for a retry, which waits anew.
    if (m_depth == 1) {
        try {
            runKept(m_commitStmt, "commit");
        } catch (...) {
            startWaiting();
            throw;
        }
    } else
        execOrRaise(QByteArray("release sp" + QByteArray::number(m_depth - 1)).constData());
    --m_depth;
    if (m_depth == 0)
        releaseWriteTurn();
}

void Database::Rollback()
{
    if (m_depth <= 0 || !m_db)
        return;
    --m_depth;
    if (m_depth == 0) {
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        releaseWriteTurn();
    } else {
        const QByteArray name = QByteArray("sp") + QByteArray::number(m_depth);
        sqlite3_exec(m_db, ("rollback to " + name + "; release " + name).constData(), nullptr, nullptr, nullptr);
    }
}

bool Database::BeginRead()
{
    if (!m_db)
        throw DbError(kDbNotOpenMessage);
    if (m_depth > 0 || m_reading)
        return false;
    // Deferred: the read lock is taken by the first read, and no write lock is ever asked for.
    startWaiting();
    execOrRaise("begin");
    m_reading = true;
    return true;
}

void Database::EndRead()
{
    if (!m_reading)
        return;
    m_reading = false;
    // Nothing was written in it, so ending it cannot fail for want of a lock; were it to fail
    // all the same, the rollback still lets the lock go.
    if (sqlite3_exec(m_db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
}

// ---- Transaction

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.Begin();
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.Rollback();
}

void Transaction::Commit()
{
    m_db.Commit();
    m_active = false;
}

QString DbFailureReason(int code)
{
    if (const QString disk = diskReason(code); !disk.isEmpty())
        return disk;
    switch (code & 0xff) {
    case SQLITE_CORRUPT: return kDbDamagedMessage;
    case SQLITE_NOTADB: return QStringLiteral("데이터베이스 파일이 아니거나 손상되었습니다.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kDbBusyMessage;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("데이터 파일을 열 수 없습니다. 데이터 폴더와 데이터 파일의 권한을 확인하십시오.");
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
        return QStringLiteral("데이터 파일에 필요한 표나 항목이 없거나 맞지 않아 작업을 처리할 수 없습니다.");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("자료가 데이터 파일의 제약 조건에 맞지 않아 기록하지 못했습니다.");
    case SQLITE_NOMEM: return kOutOfMemoryMessage;
    case SQLITE_TOOBIG: return QStringLiteral("자료가 너무 커서 처리할 수 없습니다.");
    default: return QStringLiteral("데이터 파일의 자료를 처리하는 중 오류가 발생하였습니다.");
    }
}
