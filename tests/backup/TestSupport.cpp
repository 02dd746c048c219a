/*
 * Builds the inputs of the backup tests and reads the results back: files with chosen bytes, times
 * and modes, SQLite databases, a file lock held by a second process, and a settings file naming a
 * data folder. The void helpers report trouble through ASSERT, which leaves only the helper
 * itself, so the calling test runs on after a failure. The reading helpers instead return an empty
 * value or -1. Each database helper opens its own connection, so tests pass paths and never
 * handles.
 */
#include "TestSupport.h"

#include "backup/PlaceFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>
#include <random>

#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size());
}

// The same seed gives the same bytes on every run, as the standard fixes the output of mt19937.
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    std::mt19937 gen(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>(gen() & 0xff);
    return out;
}

void SetModified(const QString& path, time_t when)
{
    struct timespec times[2];
    times[0].tv_sec = when;
    // Whole seconds only, so the time read back equals the time_t passed in.
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies on that date.
    t.tm_isdst = -1;
    return mktime(&t);
}

QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets two lists be compared directly.
    files.sort();
    return files;
}

int FileMode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type: 0100644
    // becomes 0644.
    return static_cast<int>(st.st_mode & 07777);
}

static void Exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
}

// With rows 3 and deletedRows 2, ids 1 to 5 are inserted as "품목 0" to "품목 4", then ids above 3 are
// deleted, leaving "품목 0" to "품목 2".
void MakeDatabase(const QString& path, int rows, int deletedRows)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    Exec(db, "PRAGMA journal_mode=DELETE");
    Exec(db, "BEGIN");
    Exec(db, "CREATE TABLE item (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, note BLOB)");
    // The other tables of a place, and its version mark: the jobs take nothing else for one.
    for (const QString& table : PlaceTables())
        if (table.compare(QLatin1String("item"), Qt::CaseInsensitive) != 0)
            Exec(db, QStringLiteral("CREATE TABLE \"%1\" (x)").arg(table).toUtf8().constData());
    // Works only if PlaceTables() includes ver, as the loop above is what creates it.
    Exec(db, "ALTER TABLE ver ADD dbversion TEXT");
    Exec(db, QStringLiteral("INSERT INTO ver (dbversion) VALUES ('%1')").arg(CurrentPlaceVersion()).toUtf8().constData());
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO item (name, note) VALUES (?1, randomblob(200))", -1, &st, nullptr),
              SQLITE_OK);
    for (int i = 0; i < rows + deletedRows; ++i) {
        const QByteArray name = QStringLiteral("품목 %1").arg(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since name is gone before the next round.
        sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    // An unfinalized statement would make sqlite3_close refuse with SQLITE_BUSY.
    sqlite3_finalize(st);
    Exec(db, "COMMIT");
    if (deletedRows > 0) {
        const QByteArray del = QStringLiteral("DELETE FROM item WHERE id > %1").arg(rows).toUtf8();
        Exec(db, del.constData());
    }
    sqlite3_close(db);
}

void ExecOn(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    Exec(db, sql.toUtf8().constData());
    sqlite3_close(db);
}

QStringList DatabaseNames(const QString& path)
{
    QStringList names;
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, as sqlite3_open would.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM item ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return names;
}

TLockHolder::TLockHolder(const QString& dataFolder)
{
    const QString lockFile = dataFolder + QStringLiteral("/default.ldb");
    FProcess.start(QStringLiteral("flock"), {QStringLiteral("-s"), lockFile, QStringLiteral("sleep"),
                                             QStringLiteral("60")});
    EXPECT_TRUE(FProcess.waitForStarted());
    // Wait until the other process really holds its lock (a loaded machine may be slow to start it).
    for (int i = 0; i < 3000; ++i) {
        // Without O_CREAT this fails until the flock program has created the file, and the loop
        // tries again.
        int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            // An exclusive request is refused while another process has the shared lock. If it is
            // granted, nobody holds the file yet, and closing fd gives the lock back before the
            // next try.
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            ::close(fd);
            if (held)
                return;
        }
        QThread::msleep(10);
    }
    ADD_FAILURE() << "the lock holder did not take its lock";
}

TLockHolder::~TLockHolder()
{
    FProcess.kill();
    FProcess.waitForFinished();
}

void UseDataFolderSetting(const QString& settingsDir, const QString& dataFolder)
{
    // Must come before the QSettings object, as setPath does not affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                       QStringLiteral("Tessaro"));
    settings.setValue(QStringLiteral("Database/DefaultDatabase"), dataFolder);
    settings.sync();
}
