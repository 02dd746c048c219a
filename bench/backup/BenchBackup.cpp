// Backup and restore of a large database-like file against gzip -6 on the same file.
// Usage: bench_backup [size in MiB, default 256]

#include "backup/BackupFile.h"
#include "backup/BackupJobs.h"
#include "backup/PlaceFile.h"
#include "backup/Prompter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>

namespace {

// Builds a SQLite file in a temporary folder, then times TBackupFile packing and unpacking it
// beside gzip doing the same through a shell. The steps depend on each other: the archive feeds
// the restore, the gzip output feeds the gunzip, and the restored file is compared byte for byte
// with the source. Replaced global new and delete count allocations into one shared counter, which
// is read before and after each timed call. Last, the program's own backup job runs on the same
// folder, and the exit status combines progress, comparison and job result.
std::atomic<long> gAllocations {0};

// A real SQLite database in the shape of a business place's busiest table: stock lines with
// dates, codes, amounts, Korean remarks and the sort key, with two indexes. The place's other
// tables stand beside it empty, and its version mark, so the program's backup takes it for a place.
void GenerateDatabase(const QString& path, qint64 size)
{
    // The 14 entries must match the modulus used when a remark is bound. Static storage also lets
    // that bind pass SQLITE_STATIC, because the text outlives the statement.
    static const char* const remarks[] = {"삼성상사", "대한유통", "한빛물산", "서울식품", "미래전자", "우리문구",
                                          "볼펜 0.7mm 검정", "A4 복사용지 80g", "생수 2L", "라면 5입", "", "",
                                          "현금매출", "카드결제"};
    // Seven entries, matching the % 7 that picks one; change both together.
    static const int prices[] = {1000, 1500, 2300, 12000, 450, 7800, 99000};
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        std::abort();
    // Journal and syncing are off only to load the rows quickly. A crash midway could leave a
    // broken file, which costs nothing here since the file is temporary.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE inventorytrack (id INTEGER PRIMARY KEY AUTOINCREMENT, transactid INTEGER, lineno INTEGER,"
                 " transactdate TEXT COLLATE NOCASE, itemid INTEGER, busipartid INTEGER, qtyin REAL, qtyout REAL,"
                 " price REAL, amount REAL, vat REAL, remark TEXT COLLATE NOCASE, skey TEXT COLLATE NOCASE);"
                 "CREATE INDEX ix_skey ON inventorytrack (skey);"
                 "CREATE INDEX ix_item ON inventorytrack (itemid, transactdate);",
                 nullptr, nullptr, nullptr);
    // SQLite table names ignore case, so these comparisons do too. inventorytrack is skipped
    // because it already exists, and ver needs its dbversion column for the insert that follows.
    for (const QString& table : PlaceTables()) {
        if (table.compare(QStringLiteral("inventorytrack"), Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray create = table.compare(QStringLiteral("ver"), Qt::CaseInsensitive) == 0
                                      ? QByteArrayLiteral("CREATE TABLE ver (dbversion TEXT)")
                                      : "CREATE TABLE \"" + table.toUtf8() + "\" (pkid INTEGER PRIMARY KEY)";
        sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    }
    {
        sqlite3_stmt* version = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO ver (dbversion) VALUES (?1)", -1, &version, nullptr);
        const QByteArray mark = CurrentPlaceVersion().toUtf8();
        sqlite3_bind_text(version, 1, mark.constData(), int(mark.size()), SQLITE_TRANSIENT);
        sqlite3_step(version);
        sqlite3_finalize(version);
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO inventorytrack (transactid, lineno, transactdate, itemid, busipartid, qtyin, qtyout,"
                       " price, amount, vat, remark, skey) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, ?8, ?9, ?10, ?11)",
                       -1, &st, nullptr);
    // The fixed seed gives the same rows on every run, so results for one size can be compared
    // between runs.
    std::mt19937_64 rng(20240305);
    qint64 row = 0;
    // The size is looked at only after each committed batch of 20,000 rows, so the file usually
    // ends somewhat above the request, and a size of 0 still yields one batch.
    for (;;) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 20000; ++i, ++row) {
            const quint64 x = rng();
            const qint64 voucher = row / 5;
            char date[16], skey[48];
            // One 64-bit draw feeds all the random columns through different shifts. Days stop at
            // 28, so the date exists in every month.
            std::snprintf(date, sizeof date, "2024-%02d-%02d", static_cast<int>(1 + x % 12),
                          static_cast<int>(1 + (x >> 8) % 28));
            // Adding 2147483647 makes both numbers ten digits wide, so text order equals numeric
            // order: row 12 gives 2147483649 for the voucher and for the line. With the
            // ten-character date the key is 30 characters, within the buffer.
            std::snprintf(skey, sizeof skey, "%s%010lld%010lld", date, voucher + 2147483647LL,
                          row % 5 + 2147483647LL);
            const int qty = static_cast<int>(1 + (x >> 16) % 100);
            const int price = prices[(x >> 24) % 7];
            sqlite3_bind_int64(st, 1, voucher);
            sqlite3_bind_int64(st, 2, row % 5);
            // SQLite must copy this text: the buffer ends with the loop pass, while the binding
            // stays on the statement after the reset.
            sqlite3_bind_text(st, 3, date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 4, static_cast<qint64>(1 + (x >> 32) % 3000));
            sqlite3_bind_int64(st, 5, static_cast<qint64>(1 + (x >> 44) % 800));
            sqlite3_bind_double(st, 6, qty);
            sqlite3_bind_double(st, 7, price);
            sqlite3_bind_double(st, 8, static_cast<double>(qty) * price);
            // The tax is a tenth of the amount: 3 at 2300 gives 6900 and 690.
            sqlite3_bind_double(st, 9, static_cast<double>(qty) * price / 10);
            sqlite3_bind_text(st, 10, remarks[(x >> 54) % 14], -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 11, skey, -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (QFileInfo(path).size() >= size)
            break;
    }
    // The statement has to go first, as sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

double Seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

int Shell(const QString& command)
{
    QProcess p;
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // -1 waits without a limit; the default of 30 seconds could cut off gzip on a large file.
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The time includes starting the shell. A command with a nonzero result ends the benchmark, since
// its time would mean nothing in a ratio.
double RunShell(const QString& command)
{
    QElapsedTimer t;
    t.start();
    if (Shell(command) != 0) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
        std::exit(1);
    }
    return Seconds(t);
}

}

void* operator new(std::size_t n)
{
    // Relaxed order is enough because only the total matters. Allocations from every thread count,
    // but direct malloc calls do not.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, while new must return a usable pointer even for zero bytes, so at
    // least one byte is requested.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// Both forms of delete must use free, because the memory came from malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? std::atoll(argv[1]) : 256;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("default.mdb"));
    const QString archive = dir.filePath(QStringLiteral("bench.bck"));
    const QString gz = dir.filePath(QStringLiteral("bench.gz"));
    GenerateDatabase(source, mib * 1024 * 1024);
    const qint64 size = QFileInfo(source).size();
    // Rounds up, so a last partial piece counts as one: two full pieces and one byte make 3.
    const qint64 pieces = (size + TBackupFile::PieceSize - 1) / TBackupFile::PieceSize;

    TBackupFile file;
    file.CompressionLevel = clDefault;
    // The window repaints its progress bar from this handler after every piece.
    int lastPercent = -1;
    // The handler stays set during the restore too, so the 100 tested at the end is the last
    // figure reported before the handler is cleared.
    file.OnProgress = [&](TBackupFile&, const QString&, TPercentage p, bool&) { lastPercent = p; };

    // Warm the page cache for both sides alike.
    RunShell(QStringLiteral("cat '%1' > /dev/null").arg(source));

    long allocBefore = gAllocations.load();
    QElapsedTimer t;
    t.start();
    if (!file.Backup({source}, archive))
        return 1;
    const double backup = Seconds(t);
    const double backupAllocs = static_cast<double>(gAllocations.load() - allocBefore) / static_cast<double>(pieces);

    const double gzipTime = RunShell(QStringLiteral("gzip -6 -c '%1' > '%2'").arg(source, gz));

    const QString out = dir.filePath(QStringLiteral("out"));
    allocBefore = gAllocations.load();
    t.restart();
    if (!file.Restore(archive, out))
        return 1;
    const double restore = Seconds(t);
    const double restoreAllocs = static_cast<double>(gAllocations.load() - allocBefore) / static_cast<double>(pieces);
    const double gunzipTime = RunShell(QStringLiteral("gzip -dc '%1' > '%2'").arg(gz, dir.filePath(QStringLiteral("gunzipped"))));

    const qint64 archiveSize = QFileInfo(archive).size();
    const qint64 gzSize = QFileInfo(gz).size();
    // Uses Shell rather than RunShell because a difference is a result to print, not a reason to
    // stop. The restored file is expected under its source name inside the output folder.
    const bool same = Shell(QStringLiteral("cmp -s '%1' '%2/default.mdb'").arg(source, out)) == 0;

    // The whole backup of the program: lock, compaction into a checked copy, archive.
    TBackupJobs jobs(file, TConsolePrompter::Instance());
    jobs.RunMode = QStringLiteral("backup");
    jobs.SetDataFolder(dir.path());
    // Cleared so that the job below cannot change lastPercent, which the exit status still needs.
    file.OnProgress = nullptr;
    t.restart();
    // Compaction is timed alone first, to serve as part of the yardstick for the full job.
    jobs.CompactData();
    const double compact = Seconds(t);
    t.restart();
    const bool fullOk = jobs.DoBackup(dir.filePath(QStringLiteral("Backup/full.bck")));
    const double full = Seconds(t);

    std::printf("source_size: %lld bytes\n", static_cast<long long>(size));
    std::printf("backup_time: %.3f s\n", backup);
    std::printf("gzip6_time: %.3f s\n", gzipTime);
    std::printf("backup_vs_gzip6: %.2fx\n", backup / gzipTime);
    std::printf("archive_size: %lld bytes\n", static_cast<long long>(archiveSize));
    std::printf("gzip6_size: %lld bytes\n", static_cast<long long>(gzSize));
    std::printf("archive_size_vs_gzip6: %.2fx\n", static_cast<double>(archiveSize) / static_cast<double>(gzSize));
    std::printf("restore_time: %.3f s\n", restore);
    std::printf("gunzip_time: %.3f s\n", gunzipTime);
    std::printf("restore_vs_gunzip: %.2fx\n", restore / gunzipTime);
    std::printf("backup_allocations_per_piece: %.4f allocations\n", backupAllocs);
    std::printf("restore_allocations_per_piece: %.4f allocations\n", restoreAllocs);
    std::printf("restored_identical: %d bool\n", same ? 1 : 0);
    std::printf("compaction_time: %.3f s\n", compact);
    std::printf("program_backup_time: %.3f s\n", full);
    // The job compacts and archives, so it is held against both costs: 6 s against 2 s of
    // compaction plus 4 s of gzip prints 1.00x.
    std::printf("program_backup_vs_compaction_plus_gzip6: %.2fx\n", full / (compact + gzipTime));
    return lastPercent == 100 && same && fullOk ? 0 : 1;
}
