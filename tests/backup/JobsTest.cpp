/*
 * Runs TBackupJobs on whole data folders: each Place gets a temporary folder with a SQLite
 * database named default.mdb and a Backup folder, and a prompter that records the message boxes.
 * The tests start backups and restores, then check the exact Korean texts, the bytes of the live
 * database and the files left in the folder. A recurring rule is that a failed job leaves the
 * database as it was, and that a restore first puts the replaced one aside. The last tests kill
 * child processes in the middle of a save or a restore, to see that the database and its journal
 * or log stay together.
 */
#include "TestSupport.h"
#include "support/KilledChild.h"
#include "support/LogCapture.h"
#include "backup/BackupFile.h"
#include "backup/BackupJobs.h"
#include "backup/PlaceFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// The caption of the boxes that tell how a job ended. The boxes of RestoreNewest use another one,
// with a space after the first word, so the two are not interchangeable in the checks.
const QString kResultCaption = QStringLiteral("자료백업/복원");

// A data folder ready for jobs, with its database made and the component wired up. Jobs is built
// from File and Prompter, so it has to be declared after them: members are built in this order and
// destroyed in reverse. Dir goes last and takes the files with it.
struct Place {
    QTemporaryDir Dir;
    QString Data;
    TRecordingPrompter Prompter;
    TBackupFile File;
    TBackupJobs Jobs {File, Prompter};

    explicit Place(int rows = 20, int deleted = 0)
    {
        Data = Dir.filePath(QStringLiteral("place"));
        QDir().mkpath(Data + QStringLiteral("/Backup"));
        MakeDatabase(Database(), rows, deleted);
        // The folder is handed over with a slash at the end, while Data has none; the paths built
        // here and those of the jobs must still meet.
        Jobs.SetDataFolder(Data + QStringLiteral("/"));
        // The archive component asks on its own behalf too, for the next disk for example. With
        // the same prompter its boxes and those of the jobs end up in one list, in the order they
        // came.
        File.Prompter = &Prompter;
    }
    QString Database() const { return Data + QStringLiteral("/default.mdb"); }
    QString Archive(const QString& name = QStringLiteral("202401020304.bck")) const
    {
        return Data + QStringLiteral("/Backup/") + name;
    }
};

// Files of this process cannot grow beyond a size, as on a full disk.
class TFileSizeLimit {
public:
    // The limit holds for the whole process, log and temporary files included, so it should cover
    // no more than the code under test. Files already larger can still be read; only growing
    // beyond the limit fails.
    explicit TFileSizeLimit(rlim_t bytes)
    {
        // Without this the system would end the process at the first write beyond the limit. With
        // the signal ignored the write fails with an error instead, much as on a full disk.
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        struct rlimit limit = FOld;
        // Only the soft limit is lowered. The hard one stays, and that lets an ordinary process
        // raise the soft limit again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit()
    {
        // The limit goes back before the signal handler does. The other way round, a write in
        // between could still exceed the limit and end the process.
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }

private:
    struct rlimit FOld {};
    void (*FOldHandler)(int) = nullptr;
};


// What the main program finds in a file when it opens it, and so plays a journal left beside it
// into it: the integrity check's answer and the items' names.
struct TOpened {
    QString Check;
    QStringList Names;
};

// Opening is not a neutral look: a journal beside the file is played back and may be removed, and
// a log may be written into the file. Bytes and side files must therefore be checked before this
// is called, and a state still needed has to be opened as a copy.
TOpened OpenAsTheProgramDoes(const QString& path)
{
    TOpened opened;
    sqlite3* db = nullptr;
    // Write access is needed to play a journal back. Without the create flag a missing file is an
    // error, not a new empty database that would pass the integrity check.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    // The integrity check answers "ok" in a single row, or names its findings, of which the first
    // is kept. If it cannot even run, the engine's error text takes the place of the answer, so a
    // comparison with "ok" fails either way and shows the reason.
    if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        opened.Check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        opened.Check = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, "select name from item order by id", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            opened.Names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return opened;
}

// The transaction is never committed, and the insert doubles the rows with 300 random bytes each.
// That is far more than ten cached pages can hold, so SQLite writes changed pages into the
// database file early, and the old ones are found in the journal alone.
const char* const kSaveWithSpilledPages = "pragma cache_size=10; begin; update item set name = name || ' 저장'; "
                                          "insert into item (name, note) select name, randomblob(300) from item";
// Here the update commits by itself, but into the log. Automatic checkpoints are off, so the
// committed names are in the -wal file and the database file still has the old ones.
const char* const kSaveIntoALog = "pragma journal_mode=wal; pragma wal_autocheckpoint=0; "
                                  "update item set name = name || ' 저장'";

// Another process runs a save on the database and is killed by the system: before its commit,
// with a cache so small that changed pages reach the file ahead of it (kSaveWithSpilledPages), or
// after committing into a log nobody wrote back (kSaveIntoALog). True when it died so.
bool KillASave(const QString& database, const char* sql)
{
    return KilledInAChild([&] {
        // The connection is left open on purpose: closing it would roll the transaction back or
        // write the log into the file, and with that remove the very state the tests need. If a
        // statement fails, the kill is skipped and the caller gets false.
        sqlite3* db = nullptr;
        if (sqlite3_open(QFile::encodeName(database).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            ::raise(SIGKILL);
    });
}

// Restores the archive in a child process that is killed as soon as the restore has done the
// step; true when it died so.
bool KillARestore(TBackupJobs& jobs, const QString& archive, TBackupJobs::RestoreStep at)
{
    return KilledInAChild([&] {
        // Set inside the child, so the parent's jobs object keeps no handler that kills. If the
        // restore ends without reaching the step, nothing is raised and the result is false, which
        // the caller's ASSERT reports.
        jobs.OnRestoreStep = [at](TBackupJobs::RestoreStep step) {
            if (step == at)
                ::raise(SIGKILL);
        };
        jobs.DoRestore(archive);
    });
}

// The files kept in the backup folder by restores, with what was beside them (their journals).
QStringList SafetyCopies(const Place& place)
{
    // The pattern also matches names with an ending such as -journal. A caller that wants the
    // database copies alone has to filter for names that end in a number.
    return QDir(place.Data + QStringLiteral("/Backup"))
        .entryList(QStringList {QStringLiteral("default.mdb.before-restore-*")}, QDir::Files, QDir::Name);
}

}

// A full cycle. The 400 deleted rows leave free pages in the file, so the backup's compaction has
// something to drop. The restore then has to bring the compacted bytes back over a different
// database.
TEST(BackupJobs, BackupCompactsAndRestoreBringsTheDatabaseBack)
{
    Place place(50, 400);
    // Taken before the backup, because compaction works on the live file and not just on the copy
    // that goes into the archive.
    const qint64 before = QFileInfo(place.Database()).size();
    ::chmod(QFile::encodeName(place.Database()).constData(), 0640);
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("백업을 완료하였습니다.")});
    EXPECT_EQ(place.Prompter.Boxes[0].Caption, kResultCaption);
    // Compaction dropped the deleted rows' pages and kept the file's permissions.
    EXPECT_LT(QFileInfo(place.Database()).size(), before);
    EXPECT_EQ(FileMode(place.Database()), 0640);
    EXPECT_EQ(DatabaseNames(place.Database()).size(), 50);
    EXPECT_FALSE(QFileInfo::exists(place.Data + QStringLiteral("/temp_default.mdb")));
    // The archive holds the whole database: only its owner may read it.
    EXPECT_EQ(FileMode(place.Archive()), 0600);

    // Read after the backup: the archive holds the compacted file, so these are the bytes a
    // restore must give back.
    const QByteArray backedUp = ReadAll(place.Database());
    // Removing the file first makes the next database a fresh one with three rows instead of
    // adding to the old. Its mode 0604 differs from the 0640 before, which shows that a restore
    // keeps the mode of the file it replaces and not that of the archived one.
    QFile::remove(place.Database());
    MakeDatabase(place.Database(), 3);
    ::chmod(QFile::encodeName(place.Database()).constData(), 0604);
    const QByteArray replaced = ReadAll(place.Database());
    place.Prompter.Boxes.clear();
    ASSERT_TRUE(place.Jobs.DoRestore(place.Archive()));
    EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("복원을 완료하였습니다.")});
    EXPECT_EQ(ReadAll(place.Database()), backedUp);
    EXPECT_EQ(FileMode(place.Database()), 0604);
    // The database that was replaced is kept in the backup folder.
    const QStringList kept = QDir(place.Data + QStringLiteral("/Backup"))
                                 .entryList(QStringList {QStringLiteral("default.mdb.before-restore-*")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(ReadAll(place.Data + QStringLiteral("/Backup/") + kept[0]), replaced);
    EXPECT_FALSE(QFileInfo::exists(place.Database() + QStringLiteral(".restore")));
}

// With RunMode set to backup or restore nobody is expected to click a box away, so a job that
// succeeds stays silent.
TEST(BackupJobs, CommandLineRunsShowNoSuccessBox)
{
    Place place;
    place.Jobs.RunMode = QStringLiteral("backup");
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    place.Jobs.RunMode = QStringLiteral("restore");
    ASSERT_TRUE(place.Jobs.DoRestore(place.Archive()));
    EXPECT_TRUE(place.Prompter.Boxes.empty());
}

// The first backup runs before the lock is taken, so that the refused restore has a good archive
// and fails for the lock alone. The holder lasts to the end of the test and covers both jobs.
TEST(BackupJobs, DatabaseInUseIsNeitherBackedUpNorReplaced)
{
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    MakeDatabase(place.Data + QStringLiteral("/other.mdb"), 1);
    const QByteArray current = ReadAll(place.Database());
    place.Prompter.Boxes.clear();

    TLockHolder holder(place.Data);
    EXPECT_FALSE(place.Jobs.DoBackup(place.Archive(QStringLiteral("second.bck"))));
    EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("데이터를 사용중이므로 백업을 할 수 없습니다.")});
    EXPECT_FALSE(QFileInfo::exists(place.Archive(QStringLiteral("second.bck"))));

    place.Prompter.Boxes.clear();
    EXPECT_FALSE(place.Jobs.DoRestore(place.Archive()));
    EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("데이터를 사용중이므로 복원을 할 수 없습니다.")});
    EXPECT_EQ(ReadAll(place.Database()), current);
    // The lock file stays for the others.
    EXPECT_TRUE(QFileInfo::exists(place.Data + QStringLiteral("/default.ldb")));
}

TEST(BackupJobs, BadArchivesLeaveTheDatabaseExactlyAsItWas)
{
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    const QByteArray good = ReadAll(place.Archive());

    // An archive of something that is not a database, under the database's name.
    QTemporaryDir other;
    // The file has to be called default.mdb, since a restore looks for that name in the archive.
    // It gets past the search and must be refused for its contents.
    const QString fake = other.filePath(QStringLiteral("default.mdb"));
    WriteAll(fake, QByteArray(40000, 'j'));
    TBackupFile file;
    ASSERT_TRUE(file.Backup({fake}, other.filePath(QStringLiteral("fake.bck"))));
    // An archive that holds other files only.
    const QString notes = other.filePath(QStringLiteral("notes.txt"));
    WriteAll(notes, "memo");
    ASSERT_TRUE(file.Backup({notes}, other.filePath(QStringLiteral("notes.bck"))));

    struct Case {
        const char* What;
        QByteArray Bytes;
        bool Exists = true;
    };
    QByteArray badMagic = good;
    // Replaces the magic of the first block with four other bytes. The size does not change, so
    // the rest of the archive still stands where it did.
    badMagic.replace(badMagic.indexOf(QByteArray("EC2\0", 4)), 4, QByteArray("XXXX"));
    QByteArray badPiece = good;
    // The last eight bytes are the zero that closes the block and the end marker, so the byte 20
    // from the end lies 12 bytes before the block's close, in its last piece. The exclusive or
    // with a value other than zero is certain to change it.
    badPiece[badPiece.size() - 20] = static_cast<char>(badPiece[badPiece.size() - 20] ^ 0x55);
    const Case cases[] = {
        {"missing", QByteArray(), false},
        {"truncated", good.left(good.size() / 2)},
        {"without end marker", good.left(good.size() - 4)},
        {"bad magic", badMagic},
        {"damaged piece", badPiece},
        {"not a database", ReadAll(other.filePath(QStringLiteral("fake.bck")))},
        {"no database inside", ReadAll(other.filePath(QStringLiteral("notes.bck")))},
        {"empty", QByteArray()},
    };
    const QByteArray current = ReadAll(place.Database());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const QString archive = place.Archive(QStringLiteral("bad.bck"));
        QFile::remove(archive);
        if (c.Exists)
            WriteAll(archive, c.Bytes);
        place.Prompter.Boxes.clear();
        EXPECT_FALSE(place.Jobs.DoRestore(archive));
        ASSERT_FALSE(place.Prompter.Boxes.empty());
        EXPECT_EQ(place.Prompter.Boxes.back().Text, QStringLiteral("복원에 실패하였습니다."));
        EXPECT_EQ(place.Prompter.Boxes.back().Caption, kResultCaption);
        // Told in Korean only: none of the archive component's own (English) texts.
        for (const TRecordingPrompter::Box& box : place.Prompter.Boxes)
            EXPECT_FALSE(box.Text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << box.Text.toStdString();
        EXPECT_EQ(ReadAll(place.Database()), current);
        // The filter catches both the working file default.mdb.restore and the names with
        // before-restore, so a refused archive leaves neither a half restored file nor a safety
        // copy.
        EXPECT_EQ(FilesUnder(place.Data).filter(QStringLiteral("restore")), QStringList());
        EXPECT_FALSE(place.File.Busy());
    }
}

// An archive's database takes the place's only when the main program would open it: its tables
// and a version mark no newer than the program's. Anything else is refused in Korean before the
// place is touched. A backup archives a place only (of a newer program too, which restores it).
TEST(BackupJobs, OnlyAPlaceIsRestoredOrBackedUp)
{
    const QString kept = QStringLiteral("\n현재 자료는 바꾸지 않았습니다.");
    const QString notAPlace = QStringLiteral("백업 파일의 자료는 사업장 데이터 파일이 아닙니다.") + kept;
    // Each kind of file is tried both ways: in an archive that is restored over a good place, and
    // as the place's own database that is to be backed up. The two answers differ for a version
    // mark that is newer or unreadable, where the restore refuses and the backup goes ahead.
    struct Case {
        const char* What;
        std::function<void(const QString& file)> Make;
        QString Refusal; // the restore's notice; empty: restored
        bool BackedUp;
    };
    const Case cases[] = {
        {"another program's database",
         [](const QString& f) { ExecOn(f, QStringLiteral("CREATE TABLE memo (id INTEGER PRIMARY KEY, body TEXT); "
                                                         "INSERT INTO memo (body) VALUES ('x')")); },
         notAPlace, false},
        {"an empty database", [](const QString& f) { WriteAll(f, QByteArray()); }, notAPlace, false},
        {"a place without one of its tables",
         [](const QString& f) {
             MakeDatabase(f, 3);
             ExecOn(f, QStringLiteral("DROP TABLE taxbill"));
         },
         notAPlace, false},
        {"a place of a newer program",
         [](const QString& f) {
             MakeDatabase(f, 3);
             ExecOn(f, QStringLiteral("UPDATE ver SET dbversion='4.0.15.0'"));
         },
         QStringLiteral("백업 파일의 자료는 더 새로운 버전의 프로그램이 사용한 데이터(버전 4.0.15.0)입니다.\n"
                        "이 프로그램은 %1 버전까지의 데이터만 복원할 수 있습니다.")
                 .arg(CurrentPlaceVersion())
             + kept,
         true},
        {"a place whose version mark is no version",
         [](const QString& f) {
             MakeDatabase(f, 3);
             ExecOn(f, QStringLiteral("UPDATE ver SET dbversion='4.0.x'"));
         },
         QStringLiteral("백업 파일의 자료의 버전(4.0.x)을 알 수 없습니다.") + kept, true},
        {"a place", [](const QString& f) { MakeDatabase(f, 3); }, QString(), true},
        {"an older place without a version row",
         [](const QString& f) {
             MakeDatabase(f, 3);
             ExecOn(f, QStringLiteral("DELETE FROM ver"));
         },
         QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir other;
        const QString source = other.filePath(QStringLiteral("default.mdb"));
        c.Make(source);
        const QByteArray bytes = ReadAll(source);

        Place place;
        const QString archive = place.Archive(QStringLiteral("other.bck"));
        // The archive is made by the plain component, because DoBackup would itself refuse some of
        // these files and there would be nothing to restore.
        TBackupFile maker;
        ASSERT_TRUE(maker.Backup({source}, archive));
        const QByteArray live = ReadAll(place.Database());
        const bool restored = place.Jobs.DoRestore(archive);
        EXPECT_EQ(restored, c.Refusal.isEmpty());
        if (c.Refusal.isEmpty()) {
            EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("복원을 완료하였습니다.")});
            EXPECT_EQ(ReadAll(place.Database()), bytes);
        } else {
            // Two boxes in this order: first the reason, then the general failure. The restored
            // case above shows a single box.
            EXPECT_EQ(place.Prompter.Texts(), (QStringList {c.Refusal, QStringLiteral("복원에 실패하였습니다.")}));
            EXPECT_EQ(ReadAll(place.Database()), live);
            EXPECT_EQ(FilesUnder(place.Data).filter(QStringLiteral("restore")), QStringList());
        }

        // The same file as a place's own, backed up.
        Place backup;
        WriteAll(backup.Database(), bytes);
        EXPECT_EQ(backup.Jobs.DoBackup(backup.Archive()), c.BackedUp);
        EXPECT_EQ(QFileInfo::exists(backup.Archive()), c.BackedUp);
        if (!c.BackedUp) {
            EXPECT_EQ(backup.Prompter.Texts(),
                      (QStringList {QStringLiteral("데이터 파일(default.mdb)이 사업장 데이터 파일이 아니므로 백업하지 "
                                                   "않았습니다."),
                                    QStringLiteral("백업에 실패하였습니다.")}));
            // Unchanged bytes mean that the file was refused before compaction could rewrite it.
            EXPECT_EQ(ReadAll(backup.Database()), bytes);
        }
    }
}

// Each block makes its own Place and takes away one thing a backup needs, so a failure cannot
// spill into the next. The boxes give the reason first and the general failure second.
TEST(BackupJobs, BackupRefusesWithoutAFolderADatabaseOrAWritablePlace)
{
    const QString failed = QStringLiteral("백업에 실패하였습니다.");
    {
        Place place;
        place.Jobs.SetDataFolder(QString());
        EXPECT_TRUE(place.Jobs.BackupFolder().isEmpty());
        EXPECT_FALSE(place.Jobs.DoBackup(QStringLiteral("x.bck")));
        EXPECT_EQ(place.Prompter.Texts(),
                  (QStringList {QStringLiteral("데이터 폴더가 지정되어 있지 않습니다."), failed}));
    }
    {
        Place place;
        const QString gone = place.Dir.filePath(QStringLiteral("gone"));
        place.Jobs.SetDataFolder(gone);
        EXPECT_FALSE(place.Jobs.DoBackup(place.Archive()));
        EXPECT_EQ(place.Prompter.Texts(), (QStringList {QStringLiteral("데이터 폴더(%1)가 없습니다.").arg(gone), failed}));
        // A backup must not create the missing data folder; a mistyped path would otherwise turn
        // into an empty place.
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
    {
        Place place;
        QFile::remove(place.Database());
        EXPECT_FALSE(place.Jobs.DoBackup(place.Archive()));
        EXPECT_EQ(place.Prompter.Texts(), (QStringList {QStringLiteral("데이터 파일(default.mdb)이 없습니다."), failed}));
        EXPECT_FALSE(QFileInfo::exists(place.Archive()));
    }
    {
        Place place;
        // The target folder lies below a plain file: the archive cannot be created.
        const QString target = place.Database() + QStringLiteral("/x/a.bck");
        EXPECT_FALSE(place.Jobs.DoBackup(target));
        EXPECT_EQ(place.Prompter.Texts(), (QStringList {QStringLiteral("백업 파일을 쓸 수 없습니다."), failed}));
        // Rows are counted here, not bytes: a compaction may rewrite the file without losing
        // anything.
        EXPECT_EQ(DatabaseNames(place.Database()).size(), 20);
    }
    // A file that is no database, or a place cut short, cannot be compacted; it is backed up as it
    // is, untouched. Why is told in Korean; the engine's own words go to the log.
    const struct {
        const char* name;
        // Takes the Place because the second case is cut from its own database. The first 8192
        // bytes keep the start of the file, so it still looks like a database but lacks pages it
        // refers to.
        std::function<QByteArray(const Place&)> bytes;
        const char* logged;
    } damaged[] = {
        {"no database", [](const Place&) { return QByteArray("not a database"); }, "file is not a database"},
        {"cut short", [](const Place& p) { return ReadAll(p.Database()).left(8192); }, "(11)"}, // SQLITE_CORRUPT
    };
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.name);
        Place place;
        const QByteArray bytes = c.bytes(place);
        WriteAll(place.Database(), bytes);
        const LogCapture log;
        // The job succeeds in spite of the damage, which keeps a copy of whatever is left. A sound
        // database without the place's tables is treated the other way and refused, as
        // OnlyAPlaceIsRestoredOrBackedUp shows.
        EXPECT_TRUE(place.Jobs.DoBackup(place.Archive()));
        ASSERT_EQ(place.Prompter.Boxes.size(), 2u);
        EXPECT_EQ(place.Prompter.Boxes[0].Text,
                  QStringLiteral("자료압축중 오류가 발생하였습니다.\n데이터 파일이 손상되었거나 올바른 데이터 파일이 아닙니다."));
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.logged))) << log.Text().toStdString();
        EXPECT_EQ(ReadAll(place.Database()), bytes);
    }
}

TEST(BackupJobs, FloppyVolumesAreAskedForOneByOne)
{
    // Random blobs do not compress: the archive needs more than one volume.
    Place place(15000);
    const QString folder = place.Dir.filePath(QStringLiteral("removable"));
    QDir().mkpath(folder);
    const QString archive = folder + QStringLiteral("/202401020304.bck");
    ASSERT_TRUE(place.Jobs.DoBackup(archive, TBackupJobs::VolumeSize));
    const QString prompt = QStringLiteral("Please insert disk %1 and click OK to continue.");
    const qint64 size = QFileInfo(place.Database()).size();
    // More than twice the volume size cannot fit on two disks if it does not shrink. The prompts
    // below also expect no fourth disk, so the number of rows is bounded from above as well as
    // below.
    ASSERT_GT(size, 2 * TBackupJobs::VolumeSize);
    EXPECT_EQ(place.Prompter.Texts(),
              (QStringList {prompt.arg(2), prompt.arg(3), QStringLiteral("백업을 완료하였습니다.")}));
    EXPECT_EQ(FilesUnder(folder), (QStringList {QStringLiteral("202401020304.002"), QStringLiteral("202401020304.003"),
                                                QStringLiteral("202401020304.bck")}));
    // A volume may be exactly as large as the limit but not a byte larger, as it has to fit its
    // disk.
    for (const QString& volume : FilesUnder(folder))
        EXPECT_LE(QFileInfo(folder + QLatin1Char('/') + volume).size(), TBackupJobs::VolumeSize);

    const QStringList names = DatabaseNames(place.Database());
    QFile::remove(place.Database());
    // One row in place of 15000, so equal names at the end can only have come from the archive.
    MakeDatabase(place.Database(), 1);
    place.Prompter.Boxes.clear();
    ASSERT_TRUE(place.Jobs.DoRestore(archive));
    EXPECT_EQ(place.Prompter.Texts(),
              (QStringList {prompt.arg(2), prompt.arg(3), QStringLiteral("복원을 완료하였습니다.")}));
    EXPECT_EQ(DatabaseNames(place.Database()), names);
}

// The files hold a single letter and are no archives, so the choice rests on the dates without
// looking inside.
TEST(BackupJobs, NewestArchiveByDateAndTiesKeepTheFirst)
{
    Place place;
    EXPECT_FALSE(place.Jobs.RestoreNewest());
    EXPECT_EQ(place.Prompter.Boxes.back().Text, QStringLiteral("복원할 자료가 없습니다."));
    EXPECT_EQ(place.Prompter.Boxes.back().Caption, QStringLiteral("자료 백업/복원"));

    for (const char* name : {"a.bck", "b.bck", "c.bck", "d.bck"})
        WriteAll(place.Archive(QString::fromLatin1(name)), "x");
    SetModified(place.Archive(QStringLiteral("a.bck")), LocalTime(2024, 1, 1, 10, 0, 0));
    SetModified(place.Archive(QStringLiteral("b.bck")), LocalTime(2024, 5, 1, 10, 0, 0));
    SetModified(place.Archive(QStringLiteral("c.bck")), LocalTime(2024, 5, 1, 10, 0, 1)); // same DOS time as b
    SetModified(place.Archive(QStringLiteral("d.bck")), LocalTime(2023, 5, 1, 10, 0, 0));
    // Files b and c share one DOS time, since 10:00:01 is rounded down to 10:00:00. A later one
    // must be strictly newer to win, so the first by name stays.
    EXPECT_EQ(QFileInfo(place.Jobs.NewestArchive()).fileName(), QStringLiteral("b.bck"));
    // Past 2043 a DOS date-time has its top bit set; it still counts as newer.
    SetModified(place.Archive(QStringLiteral("d.bck")), LocalTime(2045, 1, 1, 10, 0, 0));
    EXPECT_EQ(QFileInfo(place.Jobs.NewestArchive()).fileName(), QStringLiteral("d.bck"));
}

// The inner restore is started from the progress handler, while the backup is in the midst of its
// work. It must be turned down with its own message, which therefore comes before the success of
// the outer job.
TEST(BackupJobs, ASecondJobIsRefusedWhileOneRuns)
{
    Place place;
    bool nested = true;
    place.File.OnProgress = [&](TBackupFile&, const QString&, TPercentage p, bool&) {
        if (p == 0)
            nested = place.Jobs.DoRestore(place.Archive());
    };
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    EXPECT_FALSE(nested);
    EXPECT_EQ(place.Prompter.Texts(),
              (QStringList {QStringLiteral("다른 작업이 진행 중입니다."), QStringLiteral("백업을 완료하였습니다.")}));
}

TEST(BackupJobs, ListingSkipsUnreadableArchivesAndGoesOn)
{
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive(QStringLiteral("b.bck"))));
    WriteAll(place.Archive(QStringLiteral("a.bck")), "xy");
    // The listing uses a component and a prompter of its own, so its messages can be checked apart
    // from those of the backup above.
    TBackupFile lister;
    TRecordingPrompter prompter;
    lister.Prompter = &prompter;
    const QList<TBackupFileInfo> list = place.Jobs.ListArchives(place.Data + QStringLiteral("/Backup"), lister);
    // The unreadable a.bck still has an entry, at index 0, so the good archive is at index 1. Its
    // failure is told once and does not end the listing.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].FileName, QStringLiteral("b.bck"));
    EXPECT_TRUE(list[1].Title.endsWith(QStringLiteral("에 만든 백업파일")));
    EXPECT_EQ(list[1].TotalSize, QFileInfo(place.Database()).size());
    EXPECT_EQ(prompter.Texts(), QStringList {QStringLiteral("올바른 백업 파일이 아닙니다.")});
}

TEST(BackupJobs, AFullDiskFailsWithoutLosingAnything)
{
    Place place(200);
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    const QByteArray current = ReadAll(place.Database());
    // The database must be well above the limit of 30000 set below, or the restore could write it
    // in full and nothing would fail.
    ASSERT_GT(current.size(), 40000);
    {
        TFileSizeLimit full(30000);
        place.Prompter.Boxes.clear();
        EXPECT_FALSE(place.Jobs.DoBackup(place.Archive(QStringLiteral("full.bck"))));
        // Looks for the text anywhere in the list because compaction may run into the limit too
        // and add a box of its own; the last box has to be the failure.
        EXPECT_TRUE(place.Prompter.Texts().contains(QStringLiteral("백업 파일을 쓸 수 없습니다.")));
        EXPECT_EQ(place.Prompter.Texts().last(), QStringLiteral("백업에 실패하였습니다."));
        EXPECT_EQ(ReadAll(place.Database()), current);

        place.Prompter.Boxes.clear();
        EXPECT_FALSE(place.Jobs.DoRestore(place.Archive()));
        EXPECT_EQ(place.Prompter.Texts(),
                  (QStringList {QStringLiteral("파일을 읽을 수 없습니다."), QStringLiteral("복원에 실패하였습니다.")}));
    }
    EXPECT_EQ(ReadAll(place.Database()), current);
    // Checked after the limit is lifted. Neither the archive begun under the limit nor a temporary
    // file may be left, while the lock file default.ldb is expected to stay.
    EXPECT_EQ(FilesUnder(place.Data),
              (QStringList {QStringLiteral("Backup/202401020304.bck"), QStringLiteral("default.ldb"),
                            QStringLiteral("default.mdb")}));
}

TEST(BackupJobs, RestoresWithinOneSecondKeepEverySafetyCopy)
{
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    // Copies named by this second and the next two are already there: a restore now must pick
    // a free name and leave each of them as it is.
    const QString backup = place.Data + QStringLiteral("/Backup/");
    const QString prefix = QStringLiteral("default.mdb.before-restore-");
    // The clock goes on while the test runs. With the names of three seconds in a row taken, a
    // restore that starts up to two seconds later still meets one in use.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList earlier;
    for (int s = 0; s < 3; ++s) {
        earlier << prefix + now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss"));
        WriteAll(backup + earlier.last(), "earlier " + QByteArray::number(s));
    }
    // The number 2 of the first second is held by a journal alone. A database copy given that name
    // would find the foreign journal beside it and could have it played in, so the number has to
    // count as taken.
    WriteAll(backup + earlier[0] + QStringLiteral("-2-journal"), "journal of another copy");

    QList<QByteArray> replaced;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // One row in the first run and two in the second, so the replaced databases differ and
        // their copies can be told apart.
        MakeDatabase(place.Data + QStringLiteral("/scratch.mdb"), 1 + run);
        // QFile::rename does not replace an existing file, so the old database has to go first.
        QFile::remove(place.Database());
        QFile::rename(place.Data + QStringLiteral("/scratch.mdb"), place.Database());
        replaced << ReadAll(place.Database());
        place.Prompter.Boxes.clear();
        ASSERT_TRUE(place.Jobs.DoRestore(place.Archive()));
        EXPECT_EQ(place.Prompter.Texts(), QStringList {QStringLiteral("복원을 완료하였습니다.")});
    }
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(ReadAll(backup + earlier[s]), "earlier " + QByteArray::number(s));
    QStringList made = QDir(backup).entryList(QStringList {prefix + QLatin1Char('*')}, QDir::Files, QDir::Name);
    // Takes out what the test itself put there, so that what remains was made by the two restores.
    for (const QString& e : earlier)
        made.removeAll(e);
    made.removeAll(earlier[0] + QStringLiteral("-2-journal"));
    ASSERT_EQ(made.size(), 2);
    QList<QByteArray> kept;
    for (const QString& name : made) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^default\\.mdb\\.before-restore-\\d{14}-[0-9]+$")).match(name).hasMatch())
            << name.toStdString();
        kept << ReadAll(backup + name);
    }
    // Checked by contents and without regard to order, since the number in a name need not tell
    // which restore made it.
    EXPECT_TRUE(kept.contains(replaced[0]));
    EXPECT_TRUE(kept.contains(replaced[1]));
}

TEST(BackupJobs, TheNextJobRemovesWhatAKilledJobLeft)
{
    // Both jobs must clean up the leavings of either kind: a backup also removes an unfinished
    // restore file, and a restore also removes unfinished archives.
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "backup");
        Place place;
        ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
        const QString backup = place.Data + QStringLiteral("/Backup/");
        const QStringList leftovers {QStringLiteral("temp_default.mdb"), QStringLiteral("default.mdb.restore"),
                                     QStringLiteral("Backup/202401020305.bck.part"),
                                     QStringLiteral("Backup/my archive.bck.part"),
                                     QStringLiteral("Backup/my archive.002.part"),
                                     QStringLiteral("Backup/my archive.003.part")};
        // Files of the user's or of other programs that only look alike.
        const QStringList others {QStringLiteral("temp_default.mdb.keep"), QStringLiteral("notes.part"),
                                  QStringLiteral("Backup/other.002.part"), QStringLiteral("Backup/my archive.bck.partial"),
                                  QStringLiteral("Backup/download.part"), QStringLiteral("Backup/my archive.02.part")};
        for (const QString& f : leftovers + others)
            WriteAll(place.Data + QLatin1Char('/') + f, "left");
        // A folder with a matching name is no leftover either and has to survive together with
        // whatever it may hold.
        QDir().mkpath(backup + QStringLiteral("folder.bck.part"));
        place.Prompter.Boxes.clear();
        ASSERT_TRUE(restore ? place.Jobs.DoRestore(place.Archive()) : place.Jobs.DoBackup(place.Archive(QStringLiteral("b.bck"))));
        const QStringList files = FilesUnder(place.Data);
        for (const QString& f : leftovers)
            EXPECT_FALSE(files.contains(f)) << f.toStdString();
        for (const QString& f : others)
            EXPECT_EQ(ReadAll(place.Data + QLatin1Char('/') + f), "left") << f.toStdString();
        EXPECT_TRUE(QFileInfo(backup + QStringLiteral("folder.bck.part")).isDir());
    }
    // While the main program holds the place, nothing is touched.
    Place place;
    WriteAll(place.Data + QStringLiteral("/default.mdb.restore"), "left");
    // The holder comes after the leftover is written. A job that may not have the place must not
    // tidy it up either, because the file could belong to a job that is still running.
    TLockHolder holder(place.Data);
    EXPECT_FALSE(place.Jobs.DoRestore(place.Archive()));
    EXPECT_EQ(ReadAll(place.Data + QStringLiteral("/default.mdb.restore")), "left");
}

TEST(BackupJobs, ATakenArchiveNameGoesOnWithANumber)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("202401020304.bck"));
    // A free name is returned as it is; the numbering begins with 2 once the plain name is taken.
    EXPECT_EQ(TBackupJobs::FreeArchivePath(a), a);
    WriteAll(a, "first");
    EXPECT_EQ(TBackupJobs::FreeArchivePath(a), dir.filePath(QStringLiteral("202401020304-2.bck")));
    WriteAll(dir.filePath(QStringLiteral("202401020304-2.bck")), "second");
    // The volumes of a split archive hold their name too.
    WriteAll(dir.filePath(QStringLiteral("202401020304-3.002")), "volume");
    EXPECT_EQ(TBackupJobs::FreeArchivePath(a), dir.filePath(QStringLiteral("202401020304-4.bck")));
    // A name without an extension, and a folder with a dot.
    const QString dotted = dir.filePath(QStringLiteral("v1.0"));
    QDir().mkpath(dotted);
    WriteAll(dotted + QStringLiteral("/plain"), "x");
    // The number goes to the end of the file name. The last dot of the whole path belongs to the
    // folder v1.0, and cutting there would give a path in another folder.
    EXPECT_EQ(TBackupJobs::FreeArchivePath(dotted + QStringLiteral("/plain")), dotted + QStringLiteral("/plain-2"));

    // Backups in one minute: the second does not replace the first.
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    const QByteArray first = ReadAll(place.Archive());
    // The free name is asked for before the job starts and passed to DoBackup, which uses the path
    // it is given.
    const QString second = TBackupJobs::FreeArchivePath(place.Archive());
    ASSERT_TRUE(place.Jobs.DoBackup(second));
    EXPECT_EQ(ReadAll(place.Archive()), first);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("202401020304-2.bck"));
}

// Digits count by their value, so 9 comes before 10, and letters compare without regard to case. A
// comparison character by character would also put "-2.bck" ahead of ".bck", because the hyphen
// sorts before the dot, while here the unnumbered name has to come first.
TEST(BackupJobs, ArchiveNamesSortByTheirNumbers)
{
    // Each row: a name that sorts before the next.
    const QStringList ascending = {
        QStringLiteral("202312312359.bck"), QStringLiteral("202401020304.bck"), QStringLiteral("202401020304-2.bck"),
        QStringLiteral("202401020304-9.bck"), QStringLiteral("202401020304-10.bck"), QStringLiteral("202401020305.bck"),
        QStringLiteral("Monthly.bck"), QStringLiteral("monthly-2.bck"), QStringLiteral("zeta.bck")};
    for (qsizetype i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(ascending[i].toStdString() + " < " + ascending[i + 1].toStdString());
        // Each pair is compared in both directions, since a sort needs the two answers to be
        // opposite.
        EXPECT_LT(TBackupJobs::CompareArchiveNames(ascending[i], ascending[i + 1]), 0);
        EXPECT_GT(TBackupJobs::CompareArchiveNames(ascending[i + 1], ascending[i]), 0);
    }
    EXPECT_EQ(TBackupJobs::CompareArchiveNames(ascending[3], ascending[3]), 0);
    // Leading zeros do not change a number's value; the order stays total.
    EXPECT_LT(TBackupJobs::CompareArchiveNames(QStringLiteral("a-02.bck"), QStringLiteral("a-3.bck")), 0);
    // 02 and 2 have the same value, but the names are two different files. An answer of 0 would
    // make a sorted list treat them as one.
    EXPECT_NE(TBackupJobs::CompareArchiveNames(QStringLiteral("a-02.bck"), QStringLiteral("a-2.bck")), 0);
}

TEST(BackupJobs, RestoringTheNewestAsksFirstNamingTheArchive)
{
    Place place;
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    // Fixes the file's time to the minute that its name also gives, so that the question can be
    // compared as a whole text.
    SetModified(place.Archive(), LocalTime(2024, 1, 2, 3, 4, 0));
    QFile::remove(place.Database());
    MakeDatabase(place.Database(), 2);
    const QByteArray current = ReadAll(place.Database());
    const QString question = QStringLiteral("2024-01-02 03:04에 만든 백업 파일(202401020304.bck)로 현재 자료를 바꿉니다.\n"
                                            "지금의 자료는 백업 폴더에 따로 보관됩니다.\n\n복원하시겠습니까?");
    place.Prompter.Boxes.clear();
    place.Prompter.YesAnswer = false;
    EXPECT_FALSE(place.Jobs.RestoreNewest());
    // One box only: declining is a choice of the user, so no failure message may follow the
    // question.
    ASSERT_EQ(place.Prompter.Boxes.size(), 1u);
    EXPECT_EQ(place.Prompter.Boxes[0].Kind, QStringLiteral("question, No by default"));
    EXPECT_EQ(place.Prompter.Boxes[0].Caption, QStringLiteral("자료 백업/복원"));
    EXPECT_EQ(place.Prompter.Boxes[0].Text, question);
    EXPECT_EQ(ReadAll(place.Database()), current);

    place.Prompter.Boxes.clear();
    place.Prompter.YesAnswer = true;
    EXPECT_TRUE(place.Jobs.RestoreNewest());
    EXPECT_EQ(place.Prompter.Texts(), (QStringList {question, QStringLiteral("복원을 완료하였습니다.")}));
    // Twenty rows again instead of two, so the archive really replaced the database after the yes.
    EXPECT_EQ(DatabaseNames(place.Database()).size(), 20);
}

// The place carries what a killed save left: a journal whose pages undo what reached the file,
// or a log of a committed save. A restore killed after any of its steps leaves the place a file
// the main program opens whole, with the data that save left (or the archive's), and a safety
// copy that holds that data on its own.
TEST(BackupJobs, AKilledRestoreNeverPartsTheFileFromItsJournal)
{
    using Step = TBackupJobs::RestoreStep;
    struct Case {
        const char* What;
        const char* Save;
        const char* Side;
        bool Committed;
        Step KilledAfter;
    };
    // Pairs what a killed save left with the step after which the restore dies. Committed tells
    // whether the names changed by that save count as the place's data: in the log they do, in the
    // journal they have to be undone.
    const Case cases[] = {
        {"journal, copy kept", kSaveWithSpilledPages, "-journal", false, Step::SafetyCopyKept},
        {"journal, side files moved", kSaveWithSpilledPages, "-journal", false, Step::SideFilesMoved},
        {"journal, replaced", kSaveWithSpilledPages, "-journal", false, Step::Replaced},
        {"log, copy kept", kSaveIntoALog, "-wal", true, Step::SafetyCopyKept},
        {"log, side files moved", kSaveIntoALog, "-wal", true, Step::SideFilesMoved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Place place(2000);
        ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
        // Names of the 2000 archived rows, read before the place changes. They are expected in the
        // live file once the kill comes after Replaced.
        const QStringList archived = DatabaseNames(place.Database());
        // The place went on after its backup.
        ExecOn(place.Database(), QStringLiteral("DELETE FROM item WHERE id > 1500"));
        // What the place should hold after the killed save: the 1500 remaining rows, with the
        // suffix added below only where that save was committed.
        QStringList left = DatabaseNames(place.Database());
        ASSERT_EQ(left.size(), 1500);
        if (c.Committed)
            for (QString& name : left)
                name += QStringLiteral(" 저장");

        ASSERT_TRUE(KillASave(place.Database(), c.Save));
        // The size of a missing file is 0, so this covers both a journal that was not written and
        // an empty one.
        ASSERT_TRUE(QFileInfo(place.Database() + QLatin1String(c.Side)).size() > 0);
        // The file alone is not what the place holds.
        const QString alone = place.Dir.filePath(QStringLiteral("alone.mdb"));
        // A copy is opened and not the live file, because opening that one would play the journal
        // or log in and spoil the state for the restore.
        ASSERT_TRUE(QFile::copy(place.Database(), alone));
        const TOpened without = OpenAsTheProgramDoes(alone);
        // Proves that the case is worth running: without its side file the database is either
        // damaged or has other names, so losing that file during the restore would be noticed.
        ASSERT_TRUE(without.Check != QStringLiteral("ok") || without.Names != left);

        ASSERT_TRUE(KillARestore(place.Jobs, place.Archive(), c.KilledAfter));
        const TOpened opened = OpenAsTheProgramDoes(place.Database());
        EXPECT_EQ(opened.Check, QStringLiteral("ok"));
        // Replaced is the turning point: before it the place must still show its own data, after
        // it the archive's, and never a mixture of the two.
        EXPECT_EQ(opened.Names, c.KilledAfter == Step::Replaced ? archived : left);
        // Leaves out journals kept beside a copy, whose names do not end in a number, and counts
        // the database copies.
        const QStringList copies = SafetyCopies(place).filter(QRegularExpression(QStringLiteral("-[0-9]+$")));
        ASSERT_EQ(copies.size(), 1) << SafetyCopies(place).join(QLatin1Char(' ')).toStdString();
        const TOpened copy = OpenAsTheProgramDoes(place.Data + QStringLiteral("/Backup/") + copies[0]);
        EXPECT_EQ(copy.Check, QStringLiteral("ok"));
        EXPECT_EQ(copy.Names, left);
    }
}

// A killed save's journal left where the place's file is gone belongs to no file: it is kept
// aside, never played into the restored one.
TEST(BackupJobs, AJournalWithoutItsFileIsKeptAside)
{
    Place place(2000);
    ASSERT_TRUE(place.Jobs.DoBackup(place.Archive()));
    const QStringList archived = DatabaseNames(place.Database());
    ASSERT_TRUE(KillASave(place.Database(), kSaveWithSpilledPages));
    // Read before the restore, for the comparison with the file that is kept.
    const QByteArray journal = ReadAll(place.Database() + QStringLiteral("-journal"));
    ASSERT_FALSE(journal.isEmpty());
    QFile::remove(place.Database());

    ASSERT_TRUE(place.Jobs.DoRestore(place.Archive()));
    // Opening would play in a journal still lying beside the file, so the archived names show that
    // none was left there.
    const TOpened opened = OpenAsTheProgramDoes(place.Database());
    EXPECT_EQ(opened.Check, QStringLiteral("ok"));
    EXPECT_EQ(opened.Names, archived);
    const QStringList kept = SafetyCopies(place);
    // There was no database to set aside, so the one file kept is the journal, and its bytes must
    // be unchanged.
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].endsWith(QStringLiteral("-journal"))) << kept[0].toStdString();
    EXPECT_EQ(ReadAll(place.Data + QStringLiteral("/Backup/") + kept[0]), journal);
}
