/*
 * Generates, caches, copies and opens the database that the benchmarks run on, and offers
 * row-reading loops to time other work against. The sizes, the seed and the generator version form
 * a stamp, and a kept folder is reused only while its stored stamp matches. Benchmarks that write
 * take a copy of that folder, which is then opened and set as the process-wide connection. The
 * reading loops take no database argument, so a connection has to be set before they run.
 */
#include "BenchPlace.h"
#include "BenchTiming.h"

#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

GeneratorSizes BenchSizes()
{
    GeneratorSizes sizes;
    bool ok = false;
    const double scale = qEnvironmentVariable("TESSARO_BENCH_SCALE").toDouble(&ok);
    // An unset or unreadable scale leaves ok false, and a scale of 1 or more is ignored too, so
    // the default sizes stand. The floors below keep a tiny scale from giving an almost empty
    // place.
    if (ok && scale > 0 && scale < 1) {
        sizes.Partners = std::max(20, int(sizes.Partners * scale));
        sizes.Items = std::max(100, int(sizes.Items * scale));
        sizes.Vouchers = std::max(1000, int(sizes.Vouchers * scale));
    }
    return sizes;
}

QString GeneratedPlace(const QString& folder, const QString& stamp,
                       const std::function<void(const QString& folder)>& make)
{
    // Both the stamp and the database must be there; a folder with only one of them is made again.
    const auto ready = [&stamp](const QString& f) {
        QFile file(f + QStringLiteral("/generated.txt"));
        return file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).trimmed() == stamp &&
               QFile::exists(f + QStringLiteral("/default.mdb"));
    };
    if (ready(folder))
        return folder;
    // Made under a name of this run's own and moved into place whole, so a run beside this one
    // never opens a half-made place and two runs never write into the same file.
    const QString part = folder + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    QDir(part).removeRecursively();
    QDir().mkpath(part);
    std::printf("# generating the business place (%s) in %s\n", qPrintable(stamp), qPrintable(folder));
    std::fflush(stdout);
    make(part);
    // The stamp is written only after make has returned, so a generation cut short never counts as
    // finished.
    QFile f(part + QStringLiteral("/generated.txt"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(stamp.toUtf8());
    f.close();
    if (ready(folder)) { // another run finished first
        QDir(part).removeRecursively();
        return folder;
    }
    // What is left here has another stamp or is incomplete, and would block the rename. This also
    // empties a folder named by TESSARO_BENCH_PLACE.
    QDir(folder).removeRecursively();
    // Another run may move its place in after the check above; the rename then fails, but its
    // finished place serves as well.
    if (!QDir().rename(part, folder) && !ready(folder)) {
        std::fprintf(stderr, "cannot move %s to %s\n", qPrintable(part), qPrintable(folder));
        std::exit(1);
    }
    QDir(part).removeRecursively();
    return folder;
}

QString BenchBusinessPlace()
{
    const GeneratorSizes sizes = BenchSizes();
    // Sizes of 20, 100 and 1000 with a seed of 7 give "20-100-1000-7-v4" at generator version 4.
    const QString stamp = QStringLiteral("%1-%2-%3-%4-v%5")
                              .arg(sizes.Partners)
                              .arg(sizes.Items)
                              .arg(sizes.Vouchers)
                              .arg(sizes.Seed)
                              .arg(kBenchGeneratorVersion);
    QString folder = qEnvironmentVariable("TESSARO_BENCH_PLACE");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/generated-place-") + stamp;
    return GeneratedPlace(folder, stamp,
                          [&sizes](const QString& into) {
                              const GeneratorStats stats = CreateGeneratedBusinessPlace(into, sizes);
                              std::printf("# generated %lld stock lines, %lld payments, %lld journal rows, %lld "
                                          "notes in %.1f s\n",
                                          static_cast<long long>(stats.StockLines),
                                          static_cast<long long>(stats.Payments),
                                          static_cast<long long>(stats.JournalRows),
                                          static_cast<long long>(stats.Notes), stats.Seconds);
                          });
}

QString CopyBenchBusinessPlace(const QString& targetFolder)
{
    const QString source = BenchBusinessPlace();
    QDir().mkpath(targetFolder);
    const QString target = targetFolder + QStringLiteral("/default.mdb");
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    QFile::remove(target);
    QFile::copy(source + QStringLiteral("/default.mdb"), target);
    // Hundreds of megabytes would otherwise be written back while the first figures are timed.
    SettleDisk();
    return targetFolder;
}

void OpenBenchPlace(Database& db, const QString& folder)
{
    db.Open(folder + QStringLiteral("/default.mdb"));
    // Handed over by address: db must outlive the work done through the connection.
    SetDBConnection(&db);
}

void OpenWholeWonCopy(Database& db, const QString& targetFolder)
{
    OpenBenchPlace(db, CopyBenchBusinessPlace(targetFolder));
    // These are globals, so the setting holds for the rest of the process.
    AmountFraction = 0;
    AmountFPDigit = 0;
}

int StepRows(const TSQLStatement& sql)
{
    int n = 0;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        ++n;
    return n;
}

int ReadRows(const TSQLStatement& sql)
{
    int n = 0;
    qsizetype bytes = 0;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        ++n;
        for (int c = 0; c < ds.FieldCount(); ++c)
            bytes += ds.AsUtf8(c).size();
    }
    // Using the byte total keeps the reads from being optimised away; sizes are never negative, so
    // the result is the row count.
    return bytes < 0 ? -1 : n;
}

int ReadRowsAsText(const TSQLStatement& sql)
{
    int n = 0;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        for (int c = 0; c < ds.FieldCount(); ++c)
            (void)ds.AsString(c);
        ++n;
    }
    return n;
}

int ReadRowsAsValues(const TSQLStatement& sql)
{
    int n = 0;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        for (int c = 0; c < ds.FieldCount(); ++c)
            (void)ds.AsVariant(c);
        ++n;
    }
    return n;
}
