// Closing a month on the generated business place (about 740,000 stock lines, 200,000
// vouchers over two years), against VACUUM INTO of the same file run in the same process: the
// closing reads the whole file once, writes a new one and copies the old one into the archive, so
// a rewrite of the file is its bare reference. Measured with the later vouchers kept (the larger
// new file) and dropped. Prints the place's balances at the closing date before and after, and
// the time of each step of the first run (a step runs from its log line to the next one).
//
// Then the cleanup after a killed run: a copy of the place left in a hidden folder, as a run killed
// before its archive took the month's name leaves it, and the place gone on since. The cleanup
// compares every row of the copy with the place before the closing proper begins; it is timed
// against the rest of the same run, the closing's own work on the same place. Once with the place
// holding everything the copy holds (a partner's totals changed: the copy goes) and once with a
// last price changed since, as a sale changes it (the copy is kept).

#include "BenchPlace.h"
#include "BenchTiming.h"

#include "data/Closing.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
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

    for (const bool held : {true, false}) {
        std::vector<double> cleanups, closings, ratios;
        for (int run = 0; run < 3; ++run) {
            QDir(work).removeRecursively();
            CopyBenchBusinessPlace(work);
            const QString leftover = work + QStringLiteral("/.closing-bench0");
            QDir().mkpath(leftover);
            QFile::copy(mdb(work), mdb(leftover));
            {
                Database db;
                db.Open(mdb(work), OpenMode::Exclusive);
                ExecSQL(db, TSQLStatement("update busipart set totalcredit = totalcredit + 1000 where pkid = (select "
                                          "min(pkid) from busipart)"));
                if (!held)
                    ExecSQL(db, TSQLStatement("update prctable set price = price + 10 where rowid = (select "
                                              "max(rowid) / 2 from prctable)"));
            }
            SettleDisk();
            const ClosingRequest request = decemberOf2025(work, true);
            // The cleanup runs from its first log line to the next line added.
            QElapsedTimer clock;
            double cleanupMs = -1;
            bool inCleanup = false;
            ClosingObserver observer;
            observer.Add = [&](const QString& line) {
                if (inCleanup) {
                    cleanupMs = double(clock.nsecsElapsed()) / 1e6;
                    inCleanup = false;
                }
                if (cleanupMs < 0 && line.contains(QStringLiteral("데이터 사본 대조 중"))) {
                    clock.start();
                    inCleanup = true;
                }
            };
            ClosingResult result;
            const double wholeMs = TimeMs([&] { result = ClosePeriod(request, observer); });
            const bool kept = QFileInfo::exists(work + QStringLiteral("/마감(보존)/default.mdb"));
            if (!result.Ok || cleanupMs < 0 || QFileInfo::exists(leftover) || kept == held) {
                std::fprintf(stderr, "cleanup not as expected (%s): %s\n", held ? "held" : "kept",
                             qPrintable(result.Message));
                return 1;
            }
            cleanups.push_back(cleanupMs);
            closings.push_back(wholeMs - cleanupMs);
            ratios.push_back(cleanupMs / (wholeMs - cleanupMs));
        }
        const char* name = held ? "closing_cleanup_copy_held" : "closing_cleanup_copy_kept";
        PrintMs(BenchName("%s_ms", name), Median(cleanups));
        PrintMs(BenchName("%s_closing_ms", name), Median(closings));
        PrintBar(BenchName("%s_vs_closing", name), Median(ratios), 1);
    }
    return 0;
}
