// Closing a month on the generated business place (about 740,000 stock lines, 200,000
// vouchers over two years), against VACUUM INTO of the same file run in the same process: the
// closing reads the whole file once, writes a new one and copies the old one into the archive, so
// a rewrite of the file is its bare reference. Measured with the later vouchers kept (the larger
// new file) and dropped. Prints the place's balances at the closing date before and after, and
// the time of each step of the first run (a step runs from its log line to the next one).
//
// Then the cleanup after a killed run: a copy of the place left in a hidden folder, as a run killed
// before its archive took the month's name leaves it, and the place gone on since. The cleanup
// compares every row of the copy with the place before the closing proper begins. It is timed as a
// user meets it, in fresh processes by turns, against two others: the rest of the same run, the
// closing's own work on the same place, and the least a careful engineer writes for the compare,
// one statement per table that pairs the copy's rows with the place's by rowid over the attached
// place (rows that took other rowids aside). Once with the place holding everything the copy holds
// (a partner's totals changed: the copy goes), once with a last price changed since, as a sale
// changes it, and once with a stock line changed since, a row of the largest table (the copy is kept).
// Then with most stock lines changed since, as a recalculation from December on re-costs them: the
// compare counts every one of them by value, against the one statement that pairs the rows by rowid
// and counts those left unpaired by value, and the temporary disk each takes at its peak is printed.

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "FreshTurns.h"

#include "data/Closing.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const QString kCloseDate = QStringLiteral("2025-12-31");

QString mdb(const QString& folder)
{
    return folder + QStringLiteral("/default.mdb");
}

// The totals a closing must keep, read at the closing date.
void printBalances(const char* which, const QString& file)
{
    Database db;
    db.Open(file, OpenMode::ReadOnly);
    const auto value = [&](const char* sqlText) {
        return QueryCurrencyDef(db, TSQLStatement(sqlText).SetString("c", kCloseDate), Money()).toSqlText();
    };
    std::printf("%s balances at %s: stock quantity %s, stock value %s, receivable %s, payable %s, cash %s, "
                "bank %s, notes receivable %s, vouchers %s, stock lines %s, file %.0f MB\n",
                which, qPrintable(kCloseDate),
                qPrintable(value("select sum(quantityin - quantityout) from inventorytrack where transactdate <= :c:")),
                qPrintable(value("select sum(stockvalue) from inventorytrack where transactdate <= :c:")),
                qPrintable(value("select sum(receivablec - receivabled) from receivepay where transactdate <= :c:")),
                qPrintable(value("select sum(debtd - debtc) from receivepay where transactdate <= :c:")),
                qPrintable(value("select sum(case transacttype when 201 then amount when 202 then -amount when 211 "
                                 "then -amount when 212 then amount else 0 end) from payment where (transacttype in "
                                 "(201,202) or (transacttype in (211,212) and transactid > 0)) and transactdate <= :c:")),
                qPrintable(value("select sum(case when transacttype in (211,213) then amount when transacttype in "
                                 "(212,214) then -amount else 0 end) from payment where transacttype between 211 and "
                                 "214 and transactdate <= :c:")),
                qPrintable(value("select sum(dr - cr) from receivepay2 where reftype = 4 and accname = '받을어음' and "
                                 "transactdate <= :c:")),
                qPrintable(value("select count(*) from transactlog")), qPrintable(value("select count(*) from inventorytrack")),
                QFileInfo(file).size() / 1048576.0);
}

// Each step's log line with the time until the next line, printed when the closing ends.
struct StepTimer
{
    QElapsedTimer clock;
    std::vector<std::pair<QString, double>> steps;

    ClosingObserver Observer()
    {
        ClosingObserver o;
        o.Add = [this](const QString& line) {
            lap();
            steps.emplace_back(line, 0.0);
        };
        clock.start();
        return o;
    }
    void lap()
    {
        if (!steps.empty())
            steps.back().second = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
    }
    void Print(const char* name)
    {
        lap();
        for (const auto& [line, ms] : steps)
            if (ms >= 20)
                std::printf("  %s step %-40s %9.1f ms\n", name, qPrintable(line), ms);
    }
};

// The closing every run of this benchmark makes: December 2025 of the place in `folder`.
ClosingRequest decemberOf2025(const QString& folder, bool keepLater)
{
    ClosingRequest request;
    request.Folder = folder;
    request.Year = 2025;
    request.Month = 12;
    request.KeepLaterTransactions = keepLater;
    return request;
}

// A place with a killed run's copy of it left beside: the copy as the place was, the place changed
// since by the case's statements.
struct CleanupCase
{
    const char* name;
    bool held; // the place holds everything the copy holds: the copy goes
    std::vector<const char*> since;
    bool byValue = false; // the reference counts the rows it leaves unpaired by value
};

const char* const kPartnerTotalsChanged =
    "update busipart set totalcredit = totalcredit + 1000 where pkid = (select min(pkid) from busipart)";

const CleanupCase kCleanupCases[] = {
    {"closing_cleanup_copy_held", true, {kPartnerTotalsChanged}},
    {"closing_cleanup_copy_kept", false,
     {kPartnerTotalsChanged, "update prctable set price = price + 10 where rowid = (select max(rowid) / 2 from prctable)"}},
    {"closing_cleanup_stock_line_changed", false,
     {kPartnerTotalsChanged, "update inventorytrack set quantityout = quantityout + 1 where rowid = (select max(rowid) "
                             "/ 2 from inventorytrack)"}},
    {"closing_cleanup_stock_lines_recosted",
     false,
     {kPartnerTotalsChanged, "update inventorytrack set stockvalue = stockvalue + 1 where transactdate >= '2025-12-01'"},
     true},
};

const QString kLeftover = QStringLiteral("/.closing-bench0");
// Ours ÷ the bare compare: ours also reads the rows left unpaired, logs and looks for a stop.
constexpr double kCleanupBar = 1.3;

// The most the engine's temporary files of this process held at once since it was made or last
// restarted, in megabytes: they are removed as they are made, so they are looked at through the
// process's open files while it works.
class TemporaryDiskPeak
{
public:
    TemporaryDiskPeak()
        : m_watch([this] {
              while (!m_done) {
                  look();
                  usleep(5000);
              }
          })
    {
    }
    ~TemporaryDiskPeak()
    {
        m_done = true;
        m_watch.join();
    }
    void Restart() { m_peak = 0; }
    double Megabytes()
    {
        look();
        return double(m_peak) / 1048576.0;
    }

private:
    void look()
    {
        long long held = 0;
        DIR* fds = ::opendir("/proc/self/fd");
        if (!fds)
            return;
        while (const dirent* fd = ::readdir(fds)) {
            const std::string path = std::string("/proc/self/fd/") + fd->d_name;
            char target[4096];
            const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
            if (n <= 0 || std::string_view(target, size_t(n)).find("etilqs_") == std::string_view::npos)
                continue;
            struct stat st;
            if (::stat(path.c_str(), &st) == 0)
                held += static_cast<long long>(st.st_blocks) * 512;
        }
        ::closedir(fds);
        long long peak = m_peak;
        while (held > peak && !m_peak.compare_exchange_weak(peak, held)) {
        }
    }

    std::atomic<bool> m_done{false};
    std::atomic<long long> m_peak{0};
    std::thread m_watch;
};

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(1);
    }
}

// The case's place and copy, made once; each run of ours takes a fresh copy of both, since the run
// replaces the place's file and settles the copy.
QString prepareCleanupCase(const QString& root, const CleanupCase& c)
{
    const QString folder = root + u'/' + QLatin1String(c.name);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + kLeftover);
    copyFile(BenchBusinessPlace() + QStringLiteral("/default.mdb"), mdb(folder + kLeftover));
    copyFile(mdb(folder + kLeftover), mdb(folder));
    Database db;
    db.Open(mdb(folder), OpenMode::Exclusive);
    for (const char* statement : c.since)
        ExecSQL(db, TSQLStatement(statement));
    return folder;
}

// In a fresh process: the closing on BENCH_CLOSING_FOLDER, which holds a killed run's copy. Prints the
// cleanup's milliseconds, from its first log line to the next line added, the rest of the run's and
// the temporary disk the cleanup took at its peak in megabytes;
// fails where the copy was not settled as BENCH_CLOSING_HELD says.
int timeOurs()
{
    const QString folder = qEnvironmentVariable("BENCH_CLOSING_FOLDER");
    const bool held = qEnvironmentVariableIntValue("BENCH_CLOSING_HELD") != 0;
    QElapsedTimer clock;
    double cleanupMs = -1;
    bool inCleanup = false;
    TemporaryDiskPeak temporary;
    double temporaryMb = 0;
    ClosingObserver observer;
    observer.Add = [&](const QString& line) {
        if (inCleanup) {
            cleanupMs = double(clock.nsecsElapsed()) / 1e6;
            temporaryMb = temporary.Megabytes();
            inCleanup = false;
        }
        if (cleanupMs < 0 && line.contains(QStringLiteral("데이터 사본 대조 중"))) {
            temporary.Restart();
            clock.start();
            inCleanup = true;
        }
    };
    ClosingResult result;
    const double wholeMs = TimeMs([&] { result = ClosePeriod(decemberOf2025(folder, true), observer); });
    const bool kept = QFileInfo::exists(folder + QStringLiteral("/마감(보존)/default.mdb"));
    if (!result.Ok || cleanupMs < 0 || QFileInfo::exists(folder + kLeftover) || kept == held) {
        std::fprintf(stderr, "cleanup not as expected (%s): %s\n", held ? "held" : "kept", qPrintable(result.Message));
        return 1;
    }
    std::printf("%.3f %.3f %.1f\n", cleanupMs, wholeMs - cleanupMs, temporaryMb);
    return 0;
}

// In a fresh process: the bare compare of the copy BENCH_CLOSING_COPY with the place BENCH_CLOSING_PLACE,
// one statement per table counting the copy's rows that no row of the place under the same rowid
// matches in every column (a partner's running totals aside, as ours leaves them). With
// BENCH_CLOSING_BY_VALUE=1 the statement also takes the place's rows that no row of the copy under
// the same rowid matches, and counts the copy's rows that no row alike of those matches. Prints its
// milliseconds, what it counted, and the temporary disk it took at its peak in megabytes.
int timeReference()
{
    const bool byValue = qEnvironmentVariableIntValue("BENCH_CLOSING_BY_VALUE") != 0;
    std::int64_t unmatched = 0;
    TemporaryDiskPeak temporary;
    const double ms = TimeMs([&] {
        Database db;
        db.Open(qEnvironmentVariable("BENCH_CLOSING_COPY"), OpenMode::ReadOnly);
        ExecSQL(db, TSQLStatement("attach database :f: as place").SetString("f", qEnvironmentVariable("BENCH_CLOSING_PLACE")));
        QStringList tables;
        for (DataSet ds = OpenDataSet(db, TSQLStatement("select name from main.sqlite_master where type = 'table' and "
                                                         "substr(name, 1, 7) <> 'sqlite_'"));
             !ds.Eof(); ds.Next())
            tables << ds.AsString(0);
        for (const QString& table : tables) {
            QStringList alike;
            QStringList ofCopy;
            QStringList ofPlace;
            QStringList groups;
            for (DataSet ds = OpenDataSet(db, TSQLStatement("select name from pragma_table_info(:t:, 'main')").SetString("t", table));
                 !ds.Eof(); ds.Next()) {
                const QString column = ds.AsString(0);
                if (table.compare(u"busipart", Qt::CaseInsensitive) == 0 &&
                    (column.compare(u"totalcredit", Qt::CaseInsensitive) == 0 ||
                     column.compare(u"totaldebt", Qt::CaseInsensitive) == 0))
                    continue;
                alike << QStringLiteral("+p.\"%1\" is +m.\"%1\" collate binary").arg(column);
                ofCopy << QStringLiteral("m.\"%1\" as c%2").arg(column).arg(groups.size());
                ofPlace << QStringLiteral("p.\"%1\"").arg(column);
                groups << QStringLiteral("c%1 collate binary").arg(groups.size());
            }
            if (byValue) {
                unmatched += QueryInteger(
                    db, TSQLStatement(QStringLiteral("select coalesce(sum(d), 0) from (select max(0, sum(side)) as d "
                                                     "from (select 1 as side, %2 from main.\"%1\" m where not exists "
                                                     "(select 1 from place.\"%1\" p where p.rowid = m.rowid and %3) "
                                                     "union all select -1, %4 from place.\"%1\" p where not exists "
                                                     "(select 1 from main.\"%1\" m where m.rowid = p.rowid and %3)) "
                                                     "group by %5)")
                                          .arg(table, ofCopy.join(QStringLiteral(", ")),
                                               alike.join(QStringLiteral(" and ")), ofPlace.join(QStringLiteral(", ")),
                                               groups.join(QStringLiteral(", ")))));
                continue;
            }
            unmatched += QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from main.\"%1\" m where not exists "
                                                                       "(select 1 from place.\"%1\" p where p.rowid = "
                                                                       "m.rowid and %2)")
                                                            .arg(table, alike.join(QStringLiteral(" and ")))));
        }
    });
    std::printf("%.3f %lld %.1f\n", ms, static_cast<long long>(unmatched), temporary.Megabytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariable("BENCH_CLOSING_SIDE") == u"ours")
        return timeOurs();
    if (qEnvironmentVariable("BENCH_CLOSING_SIDE") == u"reference")
        return timeReference();
    BenchBusinessPlace();
    QTemporaryDir dir;
    const QString work = dir.path() + QStringLiteral("/place");
    const QString vacuumed = dir.path() + QStringLiteral("/vacuumed.mdb");
    const int runs = 2;

    for (const bool keep : {true, false}) {
        std::vector<double> ours, bare;
        for (int run = 0; run < runs; ++run) {
            QDir(work).removeRecursively();
            CopyBenchBusinessPlace(work);
            if (keep && run == 0)
                printBalances("before", mdb(work));
            const ClosingRequest request = decemberOf2025(work, keep);
            ClosingResult result;
            StepTimer steps;
            const ClosingObserver observer = run == 0 ? steps.Observer() : ClosingObserver();
            ours.push_back(TimeMs([&] { result = ClosePeriod(request, observer); }));
            if (run == 0)
                steps.Print(keep ? "keep" : "drop");
            if (!result.Ok) {
                std::fprintf(stderr, "closing failed: %s\n", qPrintable(result.Message));
                return 1;
            }
            if (run == 0)
                printBalances(keep ? "after (later vouchers kept)" : "after (later vouchers dropped)", mdb(work));

            QFile::remove(vacuumed);
            const QString original = mdb(result.ArchiveFolder);
            SettleDisk();
            bare.push_back(TimeMs([&] {
                Database db;
                db.Open(original, OpenMode::ReadOnly);
                ExecSQL(db, TSQLStatement("vacuum into :f:").SetString("f", vacuumed));
            }));
            QFile::remove(vacuumed);
        }
        const char* name = keep ? "closing_keep_later" : "closing_drop_later";
        const double oursMs = *std::min_element(ours.begin(), ours.end());
        const double bareMs = *std::min_element(bare.begin(), bare.end());
        PrintMs(BenchName("%s_ms", name), oursMs);
        PrintMs(BenchName("%s_vacuum_into_ms", name), bareMs);
        PrintRatio(BenchName("%s_vs_vacuum_into", name), oursMs / bareMs);
    }

    const QString cases = dir.path() + QStringLiteral("/cases");
    for (const CleanupCase& c : kCleanupCases) {
        const QString pristine = prepareCleanupCase(cases, c);
        std::vector<double> rests;
        double oursTemporaryMb = 0;
        double referenceTemporaryMb = 0;
        const auto ours = [&]() -> std::optional<double> {
            QDir(work).removeRecursively();
            QDir().mkpath(work + kLeftover);
            copyFile(mdb(pristine), mdb(work));
            copyFile(mdb(pristine + kLeftover), mdb(work + kLeftover));
            SettleDisk();
            const std::optional<std::vector<double>> figures =
                FreshFigures({QStringLiteral("BENCH_CLOSING_SIDE=ours"), QStringLiteral("BENCH_CLOSING_FOLDER=") + work,
                              QStringLiteral("BENCH_CLOSING_HELD=%1").arg(c.held ? 1 : 0)});
            if (!figures || figures->size() < 3)
                return std::nullopt;
            rests.push_back((*figures)[1]);
            oursTemporaryMb = std::max(oursTemporaryMb, (*figures)[2]);
            return figures->front();
        };
        const auto reference = [&]() -> std::optional<double> {
            const std::optional<std::vector<double>> figures =
                FreshFigures({QStringLiteral("BENCH_CLOSING_SIDE=reference"),
                              QStringLiteral("BENCH_CLOSING_COPY=") + mdb(pristine + kLeftover),
                              QStringLiteral("BENCH_CLOSING_PLACE=") + mdb(pristine),
                              QStringLiteral("BENCH_CLOSING_BY_VALUE=%1").arg(c.byValue ? 1 : 0)});
            if (!figures || figures->size() < 3)
                return std::nullopt;
            referenceTemporaryMb = std::max(referenceTemporaryMb, (*figures)[2]);
            return figures->front();
        };
        const std::optional<FreshTimes> turns = TimeFreshByTurns(ours, reference);
        if (!turns)
            return 1;
        std::vector<double> vsClosing;
        for (size_t i = 0; i < turns->ours.size(); ++i)
            vsClosing.push_back(turns->ours[i] / rests[i]);
        PrintMs(BenchName("%s_ms", c.name), Median(turns->ours));
        PrintMs(BenchName("%s_closing_ms", c.name), Median(rests));
        PrintMs(BenchName("%s_bare_ms", c.name), Median(turns->reference));
        // Where most rows changed the compare sorts every one of them, about the closing's own work:
        // that case is held to the one statement that counts them by value instead.
        if (c.byValue)
            PrintNotBar(BenchName("%s_vs_closing", c.name), Median(vsClosing));
        else
            PrintBar(BenchName("%s_vs_closing", c.name), Median(vsClosing), 1);
        PrintFreshBar(BenchName("%s_vs_bare", c.name), *turns, kCleanupBar);
        if (c.byValue) {
            PrintValue(BenchName("%s_temporary_mb", c.name), oursTemporaryMb, "MB", 1);
            PrintValue(BenchName("%s_bare_temporary_mb", c.name), referenceTemporaryMb, "MB", 1);
        }
        QDir(pristine).removeRecursively();
    }
    return 0;
}
