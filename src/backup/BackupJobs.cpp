#include "backup/BackupJobs.h"

#include "backup/DataLock.h"
#include "backup/DosDateTime.h"
#include "backup/PlaceFile.h"
#include "backup/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString kWindowCaption = QStringLiteral("자료 백업/복원");
const QString kResultCaption = QStringLiteral("자료백업/복원");
const QString kInUse = QStringLiteral("데이터를 사용중이므로 백업을 할 수 없습니다.");
const QString kRestoreInUse = QStringLiteral("데이터를 사용중이므로 복원을 할 수 없습니다.");
const QString kBackupFailed = QStringLiteral("백업에 실패하였습니다.");
const QString kBackupDone = QStringLiteral("백업을 완료하였습니다.");
const QString kRestoreFailed = QStringLiteral("복원에 실패하였습니다.");
const QString kRestoreDone = QStringLiteral("복원을 완료하였습니다.");
const QString kNothingToRestore = QStringLiteral("복원할 자료가 없습니다.");
const QString kRestoreQuestion = QStringLiteral("%1에 만든 백업 파일(%2)로 현재 자료를 바꿉니다.\n"
                                                "지금의 자료는 백업 폴더에 따로 보관됩니다.\n\n복원하시겠습니까?");
const QString kCompactError = QStringLiteral("자료압축중 오류가 발생하였습니다.");
const QString kNoDataFolder = QStringLiteral("데이터 폴더가 지정되어 있지 않습니다.");
const QString kMissingDataFolder = QStringLiteral("데이터 폴더(%1)가 없습니다.");
const QString kNoDatabase = QStringLiteral("데이터 파일(default.mdb)이 없습니다.");
const QString kLockFailed = QStringLiteral("데이터 폴더의 잠금 파일(default.ldb)을 열 수 없습니다.");
const QString kJobRunning = QStringLiteral("다른 작업이 진행 중입니다.");
const QString kNotADatabase = QStringLiteral("백업 파일의 자료가 손상되었거나 올바른 데이터 파일이 아닙니다.");
const QString kCompactCheckFailed = QStringLiteral("압축한 자료의 검사에 실패하였습니다.");
const QString kNotAPlaceToBackUp =
    QStringLiteral("데이터 파일(default.mdb)이 사업장 데이터 파일이 아니므로 백업하지 않았습니다.");
const QString kKeptAsItWas = QStringLiteral("\n현재 자료는 바꾸지 않았습니다.");
const QString kArchiveNotAPlace = QStringLiteral("백업 파일의 자료는 사업장 데이터 파일이 아닙니다.");
const QString kArchiveNewer = QStringLiteral("백업 파일의 자료는 더 새로운 버전의 프로그램이 사용한 데이터(버전 %1)입니다.\n"
                                             "이 프로그램은 %2 버전까지의 데이터만 복원할 수 있습니다.");
const QString kArchiveUnknownVersion = QStringLiteral("백업 파일의 자료의 버전(%1)을 알 수 없습니다.");
const QString kUnfinishedSave = QStringLiteral("데이터 파일(default.mdb)에 중단된 저장이 남아 있으나 되돌리지 못하였습니다.");

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};

struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    // Why the engine failed, in Korean by its result code; the engine's own words go to the log.
    QString Error() const
    {
        const int code = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
        qWarning("%s (%d)", db ? sqlite3_errmsg(db) : "out of memory", code);
        switch (code & 0xff) {
        case SQLITE_FULL: return QStringLiteral("디스크 공간이 부족합니다.");
        case SQLITE_IOERR: return QStringLiteral("디스크에서 자료를 읽거나 쓰는 중 오류가 발생하였습니다.");
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return QStringLiteral("데이터 파일을 열거나 기록할 수 없습니다. 데이터 폴더와 데이터 파일의 권한을 확인하십시오.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return QStringLiteral("다른 프로그램이 데이터 파일을 사용하고 있습니다.");
        case SQLITE_NOMEM: return QStringLiteral("메모리가 부족합니다.");
        default: return QStringLiteral("데이터 파일이 손상되었거나 올바른 데이터 파일이 아닙니다.");
        }
    }
};

// Runs a check pragma; true when it answers the single row "ok".
bool CheckPragma(const QString& file, const char* pragma, QString& error)
{
    Db d;
    if (sqlite3_open_v2(Native(file).constData(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = d.Error();
        return false;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.db, pragma, -1, &st, nullptr) != SQLITE_OK) {
        error = d.Error();
        return false;
    }
    bool ok = sqlite3_step(st) == SQLITE_ROW
        && QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok"
        && sqlite3_step(st) == SQLITE_DONE;
    if (!ok)
        error = d.Error();
    sqlite3_finalize(st);
    return ok;
}

bool SyncFile(const QString& path)
{
    int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void SyncFolder(const QString& folder)
{
    int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Gives the replacement the permissions of the file it replaces.
void CopyMode(const QString& from, const QString& to)
{
    struct stat st {};
    if (::stat(Native(from).constData(), &st) == 0)
        ::chmod(Native(to).constData(), st.st_mode & 07777);
}

// The permissions a newly created database would have had.
void SetDefaultMode(const QString& path)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(Native(path).constData(), 0666 & ~mask);
}

const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};

bool Exists(const QString& path)
{
    struct stat st {};
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Keeps the current database under another name without ever leaving default.mdb missing:
// a hard link where the file system allows it, else a copy. Two restores within one second
// must not collide, and no earlier copy (nor its journal) is ever replaced: a taken name
// goes on with "-2", "-3", ...
// Without a database only the name is chosen, for the files left beside where it was.
bool KeepSafetyCopy(const QString& database, bool hasDatabase, const QString& base, QString& copy)
{
    for (int n = 1; n <= 9999; ++n) {
        copy = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        bool taken = Exists(copy);
        for (const char* suffix : kSideSuffixes)
            taken = taken || Exists(copy + QLatin1String(suffix));
        if (taken)
            continue;
        if (!hasDatabase)
            return true;
        if (::link(Native(database).constData(), Native(copy).constData()) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // QFile::copy never replaces an existing file.
        return QFile::copy(database, copy) && SyncFile(copy);
    }
    return false;
}

// True when a journal or log holds pages the engine would play into its database: it ignores
// an empty one and one whose first byte is zero.
bool HoldsPages(const QString& side)
{
    QFile file(side);
    char first = 0;
    return file.open(QIODevice::ReadOnly) && file.getChar(&first) && first != 0;
}

enum class Settled { Whole, InUse, Stuck };

// Lets the engine make the database whole on its own: opening it rolls back the journal of a
// killed save, and leaving the write-ahead mode (as the main program does at every open) writes
// the log into the file. Only then may the file and what lies beside it part. Called with the
// place's lock held, so no connection of the main program is in a save. A file the engine finds
// damaged even so gains nothing from what lies beside it.
Settled SettleDatabase(const QString& database)
{
    int rc = SQLITE_OK;
    {
        Db d;
        rc = sqlite3_open_v2(Native(database).constData(), &d.db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(d.db, 10000);
            rc = sqlite3_exec(d.db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(d.db, "pragma journal_mode=delete", nullptr, nullptr, nullptr);
        }
    }
    const int primary = rc & 0xff;
    if ((!HoldsPages(database + QLatin1String("-journal")) && !HoldsPages(database + QLatin1String("-wal")))
        || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return Settled::Whole;
    // Left without a word from the engine, or after it waited in vain: another program (one
    // that keeps no lock file) is in the middle of a save.
    return primary == SQLITE_OK || primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Settled::InUse : Settled::Stuck;
}

// Removes a file a killed job left, never a folder.
void RemoveLeftover(const QString& path)
{
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(Native(path).constData());
}

}

namespace {

// A backup or restore run; what it raises is shown, the archive component's own errors in Korean,
// and it counts as failed.
template <class Work>
bool reported(TPrompter& prompter, Work&& work)
{
    try {
        return work();
    } catch (const EBackupFile& e) {
        prompter.Error(TBackupJobs::ErrorText(e.Code()));
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        prompter.Error(QStringLiteral("프로그램 내부 오류로 작업을 마치지 못했습니다."));
    }
    return false;
}

}

TBackupJobs::TBackupJobs(TBackupFile& backupFile, TPrompter& prompter) : FFile(backupFile), FPrompter(prompter)
{
    FFile.OnError = [this](TBackupFile&, qint32 error, const QString&) { FPrompter.Error(ErrorText(error)); };
}

QString TBackupJobs::ErrorText(qint32 error)
{
    switch (error) {
    case TBackupFile::errCannotReadFile:
        return QStringLiteral("파일을 읽을 수 없습니다.");
    case TBackupFile::errOverwriteFailed:
        return QStringLiteral("파일을 덮어쓰지 못하였습니다.");
    case TBackupFile::errCannotReadArchive:
        return QStringLiteral("백업 파일을 읽을 수 없습니다.");
    case TBackupFile::errCannotWriteArchive:
        return QStringLiteral("백업 파일을 쓸 수 없습니다.");
    case TBackupFile::errInvalidArchive:
        return QStringLiteral("올바른 백업 파일이 아닙니다.");
    case TBackupFile::errCompression:
        return QStringLiteral("자료를 압축하거나 푸는 중 오류가 발생하였습니다.");
    case TBackupFile::errFileIdTemp:
        return QStringLiteral("파일 목록을 저장할 임시 파일을 만들 수 없습니다.");
    }
    return TBackupFile::ErrorMessage(error);
}

void TBackupJobs::LoadDataFolder()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                       QStringLiteral("Tessaro"));
    SetDataFolder(settings.value(QStringLiteral("Database/DefaultDatabase")).toString());
}

void TBackupJobs::SetDataFolder(const QString& folder)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    FDataFolder = f;
    // Without a data folder there is no backup folder: never "/Backup" of the root.
    FBackupFolder = f.isEmpty() ? QString() : f + QLatin1String("/Backup");
}

QString TBackupJobs::DatabaseFile() const { return FDataFolder + QLatin1String("/default.mdb"); }

QString TBackupJobs::ArchiveName(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmm")) + QLatin1String(".bck");
}

QString TBackupJobs::BackupTitle(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("에 만든 백업파일");
}

QString TBackupJobs::FreeArchivePath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash)
        dot = path.size();
    const QString stem = path.left(dot);
    const QString extension = path.mid(dot);
    for (qint64 n = 1;; ++n) {
        const QString candidateStem = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        if (!Exists(candidateStem + extension) && !Exists(candidateStem + QLatin1String(".002")))
            return candidateStem + extension;
    }
}

namespace {

// One run of digits, or one other character folded to lower case.
int CompareNatural(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i;
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            if (const int c = a.sliced(si, ei - si).compare(b.sliced(sj, ej - sj)); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const char32_t ca = a[i].toCaseFolded().unicode();
        const char32_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

}

int TBackupJobs::CompareArchiveNames(const QString& a, const QString& b)
{
    const auto split = [](const QString& name) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? std::pair {QStringView(name), QStringView()}
                       : std::pair {QStringView(name).left(dot), QStringView(name).mid(dot)};
    };
    const auto [stemA, extA] = split(a);
    const auto [stemB, extB] = split(b);
    if (const int c = CompareNatural(stemA, stemB); c != 0)
        return c;
    if (const int c = CompareNatural(extA, extB); c != 0)
        return c;
    // Equal but for case or leading zeros: still one fixed order.
    return a.compare(b);
}

bool TBackupJobs::CompactData()
{
    const QString source = DatabaseFile();
    const QString target = FDataFolder + QLatin1String("/temp_default.mdb");
    ::unlink(Native(target).constData());
    QString error;
    {
        Db d;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(Native(source).constData(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_busy_timeout(d.db, 10000) != SQLITE_OK
            || sqlite3_prepare_v2(d.db, "VACUUM INTO ?1", -1, &st, nullptr) != SQLITE_OK) {
            error = d.Error();
        } else {
            const QByteArray t = Native(target);
            sqlite3_bind_text(st, 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE)
                error = d.Error();
        }
        sqlite3_finalize(st);
    }
    if (error.isEmpty()) {
        QString checkError;
        if (!CheckPragma(target, "PRAGMA quick_check", checkError))
            error = kCompactCheckFailed + QLatin1Char(' ') + checkError;
    }
    if (error.isEmpty()) {
        CopyMode(source, target);
        // rename(2) replaces atomically: whatever fails, one whole database stays.
        if (!SyncFile(target) || ::rename(Native(target).constData(), Native(source).constData()) != 0)
            error = QString::fromLocal8Bit(strerror(errno));
        else
            SyncFolder(FDataFolder);
    }
    if (!error.isEmpty()) {
        ::unlink(Native(target).constData());
        FPrompter.Message(kCompactError + QLatin1Char('\n') + error);
    }
    return true;
}

bool TBackupJobs::LockDataFolder(TDataLock& lock, const QString& inUse, const QString& failed)
{
    if (FDataFolder.isEmpty() || !QFileInfo(FDataFolder).isDir()) {
        FPrompter.Message(FDataFolder.isEmpty() ? kNoDataFolder : kMissingDataFolder.arg(FDataFolder));
        FPrompter.Information(kResultCaption, failed);
        return false;
    }
    switch (lock.TryExclusive(FDataFolder)) {
    case TDataLock::InUse:
        FPrompter.Message(inUse);
        return false;
    case TDataLock::Failed:
        FPrompter.Message(kLockFailed);
        FPrompter.Information(kResultCaption, failed);
        return false;
    case TDataLock::Locked:
        break;
    }
    return true;
}

void TBackupJobs::RemoveLeftovers()
{
    RemoveLeftover(FDataFolder + QLatin1String("/temp_default.mdb"));
    RemoveLeftover(DatabaseFile() + QLatin1String(".restore"));
    if (FBackupFolder.isEmpty())
        return;
    // An unfinished archive and its unfinished volumes ("name.002.part", ...), nothing else.
    const QDir backup(FBackupFolder);
    const QStringList parts =
        backup.entryList(QStringList {QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System);
    const QLatin1String archivePart(".bck.part");
    QStringList stems;
    for (const QString& part : parts)
        if (part.endsWith(archivePart, Qt::CaseInsensitive))
            stems << part.chopped(archivePart.size());
    static const QRegularExpression volumePart(QStringLiteral("^(.*)\\.[0-9]{3}\\.part$"));
    for (const QString& part : parts) {
        const QRegularExpressionMatch volume = volumePart.match(part);
        if (part.endsWith(archivePart, Qt::CaseInsensitive) || (volume.hasMatch() && stems.contains(volume.captured(1))))
            RemoveLeftover(backup.filePath(part));
    }
}

bool TBackupJobs::DoBackup(const QString& target, qint32 volumeSize)
{
    if (FBusy || FFile.Busy()) {
        FPrompter.Warning(kWindowCaption, kJobRunning);
        return false;
    }
    FlagScope busy(FBusy);
    // Held to the end: the main program cannot open a half-compacted database meanwhile.
    TDataLock lock;
    if (!LockDataFolder(lock, kInUse, kBackupFailed))
        return false;
    RemoveLeftovers();
    const QString database = DatabaseFile();
    if (!QFileInfo(database).isFile()) {
        FPrompter.Message(kNoDatabase);
        FPrompter.Information(kResultCaption, kBackupFailed);
        return false;
    }
    // An archive of another program's database (or an empty one) would only ever be restored over
    // a place. A place of a newer program is archived all the same, since that program restores
    // it, and so is a file too damaged to read: its bytes may be all that is left of the place.
    if (CheckPlaceFile(database).Result == TPlaceFileCheck::NotAPlace) {
        FPrompter.Message(kNotAPlaceToBackUp);
        FPrompter.Information(kResultCaption, kBackupFailed);
        return false;
    }
    CompactData();

    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder);

    const QDateTime now = QDateTime::currentDateTime();
    FFile.MaxSize = volumeSize;
    FFile.BackupTitle = BackupTitle(now);
    FFile.SetBackupMode(bmAll);
    FFile.CompressionLevel = clDefault;
    FFile.SaveFileID = false;
    bool ok = reported(FPrompter, [&] { return FFile.Backup(QStringList {database}, target); });
    // A database that vanished between the check and the backup gives an archive of nothing.
    ok = ok && FFile.FileCount() == 1;
    if (!ok)
        FPrompter.Information(kResultCaption, kBackupFailed);
    else if (RunMode.isEmpty())
        FPrompter.Information(kResultCaption, kBackupDone);
    return ok;
}

bool TBackupJobs::DoRestore(const QString& archive)
{
    if (FBusy || FFile.Busy()) {
        FPrompter.Warning(kWindowCaption, kJobRunning);
        return false;
    }
    FlagScope busy(FBusy);
    TDataLock lock;
    if (!LockDataFolder(lock, kRestoreInUse, kRestoreFailed))
        return false;
    RemoveLeftovers();
    const bool ok = RestoreLocked(archive);
    if (!ok)
        FPrompter.Information(kResultCaption, kRestoreFailed);
    else if (RunMode.isEmpty())
        FPrompter.Information(kResultCaption, kRestoreDone);
    return ok;
}

bool TBackupJobs::RestoreLocked(const QString& archive)
{
    const QString database = DatabaseFile();
    const QString staged = database + QLatin1String(".restore");
    ::unlink(Native(staged).constData());

    // Only the database entry is taken, and it lands beside the live file, never over it.
    bool taken = false;
    // The staged copy is a temporary file: owner-only until it takes the database's place.
    FFile.RestoredFileMode = 0600;
    FFile.RestoreMode = rmAll;
    FFile.RestoreFullPath = false;
    FFile.OnRestoreFile = [&](TBackupFile&, QString& fileName, qint32, bool& doRestore) {
        doRestore = !taken && QFileInfo(fileName).fileName().compare(QLatin1String("default.mdb"), Qt::CaseInsensitive) == 0;
        if (doRestore) {
            taken = true;
            fileName = staged;
        }
    };
    bool ok = reported(FPrompter, [&] { return FFile.Restore(archive, FDataFolder); });
    FFile.OnRestoreFile = nullptr;
    FFile.RestoredFileMode = 0666;

    const QFileInfo restored(staged);
    ok = ok && taken && restored.isFile();
    // The archive of one file states that file's size: a shorter file was cut off.
    if (ok && FFile.FileCount() == 1 && restored.size() != FFile.TotalSize())
        ok = false;
    QString error;
    if (ok && !CheckPragma(staged, "PRAGMA integrity_check", error)) {
        FPrompter.Message(kNotADatabase);
        ok = false;
    }
    // Only a file the main program would open takes the place's: another program's database, or
    // an empty one, would stop it at every start.
    if (ok) {
        const TPlaceFileCheck place = CheckPlaceFile(staged);
        switch (place.Result) {
        case TPlaceFileCheck::Place:
            break;
        case TPlaceFileCheck::Unreadable:
            FPrompter.Message(kNotADatabase);
            break;
        case TPlaceFileCheck::NotAPlace:
            FPrompter.Message(kArchiveNotAPlace + kKeptAsItWas);
            break;
        case TPlaceFileCheck::NewerVersion:
            FPrompter.Message(kArchiveNewer.arg(place.Version, CurrentPlaceVersion()) + kKeptAsItWas);
            break;
        case TPlaceFileCheck::UnknownVersion:
            FPrompter.Message(kArchiveUnknownVersion.arg(place.Version) + kKeptAsItWas);
            break;
        }
        ok = place.Result == TPlaceFileCheck::Place;
    }
    const bool hasDatabase = QFileInfo::exists(database);
    bool hasSideFiles = false;
    for (const char* suffix : kSideSuffixes)
        hasSideFiles = hasSideFiles || Exists(database + QLatin1String(suffix));
    // The file is kept with its journal rolled back, so that no moment of the steps below
    // leaves it beside no journal while a killed save's pages are in it.
    if (ok && hasDatabase) {
        switch (SettleDatabase(database)) {
        case Settled::Whole:
            break;
        case Settled::InUse:
            FPrompter.Message(kRestoreInUse);
            ok = false;
            break;
        case Settled::Stuck:
            FPrompter.Message(kUnfinishedSave + kKeptAsItWas);
            ok = false;
            break;
        }
    }
    if (ok && !hasDatabase)
        SetDefaultMode(staged);
    if (ok && (hasDatabase || hasSideFiles)) {
        QDir().mkpath(FBackupFolder);
        const QString base = FBackupFolder + QLatin1String("/default.mdb.before-restore-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
        if (hasDatabase)
            CopyMode(database, staged);
        QString copy;
        ok = KeepSafetyCopy(database, hasDatabase, base, copy);
        if (ok && hasDatabase)
            Step(RestoreStep::SafetyCopyKept);
        if (ok) {
            // What is left beside belongs to the old file: it must not be played into the new one.
            for (const char* suffix : kSideSuffixes) {
                const QString side = database + QLatin1String(suffix);
                if (Exists(side))
                    ok = ok && ::rename(Native(side).constData(), Native(copy + QLatin1String(suffix)).constData()) == 0;
            }
        }
        if (ok) {
            // The copy's names reach the disk before the place's file loses its own: after a power
            // cut the old data is under one name or the other, never under none.
            SyncFolder(FBackupFolder);
            SyncFolder(FDataFolder);
            Step(RestoreStep::SideFilesMoved);
        }
    }
    if (ok)
        ok = SyncFile(staged) && ::rename(Native(staged).constData(), Native(database).constData()) == 0;
    if (ok) {
        SyncFolder(FDataFolder);
        Step(RestoreStep::Replaced);
    } else {
        ::unlink(Native(staged).constData());
    }
    return ok;
}

void TBackupJobs::Step(RestoreStep step)
{
    if (OnRestoreStep)
        OnRestoreStep(step);
}

QString TBackupJobs::NewestArchive() const
{
    if (FBackupFolder.isEmpty())
        return QString();
    const QFileInfoList files =
        QDir(FBackupFolder).entryInfoList(QStringList {QStringLiteral("*.bck")}, QDir::Files | QDir::Hidden | QDir::System,
                                          QDir::Name);
    QString newest;
    quint32 newestDate = 0;
    for (const QFileInfo& file : files) {
        const quint32 date = vaultro::PathDosDateTime(Native(file.absoluteFilePath()).constData());
        // A tie keeps the one found first.
        if (date > newestDate) {
            newest = file.absoluteFilePath();
            newestDate = date;
        }
    }
    return newest;
}

bool TBackupJobs::RestoreNewest()
{
    const QString newest = NewestArchive();
    if (newest.isEmpty()) {
        FPrompter.Warning(kWindowCaption, kNothingToRestore);
        return false;
    }
    return ConfirmRestore(newest) && DoRestore(newest);
}

bool TBackupJobs::ConfirmRestore(const QString& archive)
{
    const QFileInfo file(archive);
    const QString made = file.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return FPrompter.Question(kWindowCaption, kRestoreQuestion.arg(made, file.fileName()), false);
}

QList<TBackupFileInfo> TBackupJobs::ListArchives(const QString& folder, TBackupFile& lister) const
{
    QList<TBackupFileInfo> list;
    if (folder.isEmpty())
        return list;
    TPrompter& prompter = lister.Prompter ? *lister.Prompter : FPrompter;
    const TBackupFile::TBackupErrorEvent before = std::exchange(
        lister.OnError, [&prompter](TBackupFile&, qint32 error, const QString&) { prompter.Error(ErrorText(error)); });
    const QFileInfoList files = QDir(folder).entryInfoList(QStringList {QStringLiteral("*.bck")},
                                                           QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& file : files) {
        QStringList names;
        QString title;
        // A header that breaks off still lists what was read; an archive that cannot be
        // opened at all is left out, and the others are still listed.
        const bool read = lister.ReadArchiveInfo(file.absoluteFilePath(), &names, title);
        if (!read && lister.TotalSize() == 0 && title.isEmpty() && !QFileInfo(file.absoluteFilePath()).isReadable())
            continue;
        list.append(TBackupFileInfo {title, lister.TotalSize(), file.fileName()});
    }
    lister.OnError = before;
    return list;
}
