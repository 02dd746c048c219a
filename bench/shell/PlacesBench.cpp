// The business-place wizards on the generated business place: a new place importing its master
// tables, and "모든 자료 삭제", each against the bare SQL of the same work (the tables copied by
// ATTACH and INSERT ... SELECT, the tables emptied by DELETE) run in the same process.

#include "BenchPlace.h"
#include "BenchTiming.h"

#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "shell/BusinessPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times two jobs on a copy of the generated place, each beside plain SQL doing comparable work:
// filling a new company from an existing one, and emptying a company. The copy in `work` supplies
// the row counts, the imported rows and the database that each deletion run starts from, so
// nothing here may change it. Every timed run gets a folder without traces of the run before, and
// clearing that folder stays outside the clock. Imports are compared by their best times,
// deletions by their medians.
QString mdb(const QString& folder)
{
    return folder + QStringLiteral("/default.mdb");
}

void freshFile(const QString& folder, const QString& from)
{
    // The old folder has to go first: QFile::copy does not overwrite, so a leftover file would
    // hand the next run an already emptied database. The copy also takes over its source's
    // permissions, hence the explicit owner read and write afterwards.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(from, mdb(folder));
    QFile::setPermissions(mdb(folder), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString place = BenchBusinessPlace();
    QTemporaryDir dir;
    const QString work = CopyBenchBusinessPlace(dir.path() + QStringLiteral("/place"));
    const QString target = dir.path() + QStringLiteral("/new");
    const int runs = 3;

    int64_t masterRows = 0;
    {
        Database db;
        db.Open(mdb(work), OpenMode::ReadOnly);
        for (const ImportTable& t : ImportTables())
            masterRows += QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from [%1]").arg(t.source)));
    }

    // The import takes tens of milliseconds, where one flush of the machine's disk cache shows:
    // many turns, each side's best.
    double oursBest = 1e300, bareBest = 1e300;
    // Both sides run in the same loop, so a slow spell of the machine falls on both. With runs at
    // 3 this makes 15 turns a side.
    for (int run = 0; run < 5 * runs; ++run) {
        QDir(target).removeRecursively();
        SettleDisk();
        oursBest = std::min(oursBest, TimeMs([&] {
            MakeCompanyFolders(target, {});
            CopyTemplateDatabase(target, QString(), {});
            FillNewCompany(target, QStringLiteral("벤치상사"), work, {});
        }));

        QDir(target).removeRecursively();
        SettleDisk();
        bareBest = std::min(bareBest, TimeMs([&] {
            QDir().mkpath(target + QStringLiteral("/Backup"));
            QFile::copy(ProgramFile(QStringLiteral("default.dat")), mdb(target));
            QFile::setPermissions(mdb(target), QFile::ReadOwner | QFile::WriteOwner);
            Database db;
            db.Open(mdb(target), OpenMode::Exclusive);
            ExecSQL(db, TSQLStatement("attach database :f: as src").SetString("f", mdb(work)));
            Transaction tx(db);
            for (const ImportTable& it : ImportTables()) {
                // Rows that came with the template would otherwise stay beside the imported ones
                // or clash with their keys.
                ExecSQL(db, TSQLStatement(QStringLiteral("delete from main.[%1]").arg(it.source)));
                // The single arg fills both %1 places. "select *" pairs columns by position, so a
                // table needs the same columns in the same order in both files.
                ExecSQL(db, TSQLStatement(QStringLiteral("insert into main.[%1] select * from src.[%1]").arg(it.source)));
            }
            tx.Commit();
            // Comes after the commit because SQLite refuses to detach a database that an open
            // transaction is still using.
            ExecSQL(db, TSQLStatement("detach database src"));
        }));
    }
    std::printf("new_place_import_rows: %lld rows\n", static_cast<long long>(masterRows));
    PrintMs("new_place_import", oursBest, 1);
    PrintMs("new_place_import_bare_sql", bareBest, 1);
    PrintRatio("new_place_import_vs_bare_sql", oursBest / bareBest);

    int64_t voucherRows = 0;
    {
        Database db;
        db.Open(mdb(work), OpenMode::ReadOnly);
        for (const QString& table : VoucherTables())
            voucherRows += QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from [%1]").arg(table)));
    }
    std::vector<double> ours, bare;
    const QString victim = dir.path() + QStringLiteral("/victim");
    for (int run = 0; run < runs; ++run) {
        // Each deletion leaves its database empty, so both sides start from a full copy again,
        // made before the clock starts.
        freshFile(victim, mdb(work));
        ours.push_back(TimeMs([&] { ResetCompanyData(victim, true, {}); }));

        freshFile(victim, mdb(work));
        bare.push_back(TimeMs([&] {
            Database db;
            db.Open(mdb(victim), OpenMode::Exclusive);
            Transaction tx(db);
            for (const QString& table : VoucherTables() + MasterTables())
                ExecSQL(db, TSQLStatement(QStringLiteral("delete from [%1]").arg(table)));
            // SQLite keeps its AUTOINCREMENT counters in this table; with them gone, the emptied
            // tables number their rows from 1 again.
            ExecSQL(db, TSQLStatement("delete from sqlite_sequence"));
            tx.Commit();
        }));
    }
    std::printf("data_deletion_rows: %lld rows\n", static_cast<long long>(voucherRows));
    PrintMs("data_deletion_all", Median(ours), 1);
    PrintMs("data_deletion_bare_sql", Median(bare), 1);
    PrintRatio("data_deletion_vs_bare_sql", Median(ours) / Median(bare));
    (void)place;
    return 0;
}
