// Stock costing on a generated business place of 10,000 items with about 100 stock lines each
// (about 1,000,000 lines), plus one item with 10,000 lines over five years. Its floor reads the
// way the recalculation reads: R, the time to step the columns it reads of every stock line in
// table order (the order its read ahead walks the table; it sorts each item's lines in memory),
// reading each value as it does. For the record only, T steps the same rows in item and sort-key
// order through the index, looking every row up in the table, which the program never does.
//
// As a user meets it: every run below is timed once in a fresh process of its own (this program
// run again with BENCH_STOCK_SIDE set), on the place as the run before left it, its pages in the
// system's cache. A turn times, for each method (FIFO and moving average), the rewrite of every
// row and, right after it, the same with nothing to change; R; and the bare write of what the
// rewrite writes, done as the recalculation writes (the pending index dropped, one whole-table
// update, the index built again and the commit, in one transaction). Which goes first, the runs
// or their floors, alternates from turn to turn; the place a quarter that size takes the method's
// turn right after, so both sizes see the same machine; then the growth runs of the method, with
// nothing to change, go by turns between the two places: five on the full place, each between two
// on the quarter place, so each size's share of the turn lasts seconds, not tenths. Five turns;
// each bar is the median of the turns' ratios, best against best beside it:
//   - the rewrite against its floor, R plus the bare write: bar 1.5x;
//   - nothing to change against R: bar 3x;
//   - nothing to change per line on the full place against the quarter's, each turn's median of
//     its growth runs on the full place against its median on the quarter place: bar 1.15x; the
//     best of every run at each size against the other's, from the medians of the runs right
//     after the rewrite, and the rewrite's and R's, for the record.
// In one process, for the record: the rewrite against the row-by-row way in bare SQL (the same
// rows read by one statement in item order, the same rows updated one statement each in row
// order, in one transaction), and one queued job on the 10,000-line item: its median time and
// the statements it runs.
//
// The generated places are kept beside the program (or in $TESSARO_BENCH_STOCK_DIR) and reused by
// later runs; each run works on copies of its own. BENCH_STOCK_VOUCHERS sets the full place's
// vouchers (the quarter place has a quarter of them).

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "FreshTurns.h"
#include "Generator.h"

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Pieces.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/StockRecalc.h"
#include "data/TableWriters.h"
#include "stock/CalcStockValue.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

const int kItems = 10000;
const int kBigLines = 10000;
const QString kBigAlias = QStringLiteral("ZZ-BIG");

// About 3.66 stock lines a voucher: 272,000 vouchers give the 10,000 items about 1,000,000 lines.
int vouchers()
{
    const int v = qEnvironmentVariableIntValue("BENCH_STOCK_VOUCHERS");
    return v > 0 ? v : 272000;
}


// The item with 10,000 lines: a receipt of 10 and an issue of 9 in turn over five years, so
// the receipts its issues consume lie months back.
void addBigItem()
{
    Transaction tx(DBConnection());
    const int64_t item = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, "
                                                  "purchaseprice) values (:a:, '대량품목', '', '', 1000)")
                                        .SetString("a", kBigAlias));
    const QDate start(2021, 1, 1);
    for (int i = 0; i < kBigLines; ++i) {
        const QDate date = start.addDays(i * 1826 / kBigLines);
        const int64_t voucher = 50000000 + i;
        const bool receipt = i % 2 == 0;
        const Money qty = Money::fromInt(receipt ? 10 : 9);
        const Money price = Money::fromInt(1000 + i % 50);
        TInventoryLine row;
        row.TransactDate = DateToYmdStr(date);
        row.TransactId = voucher;
        row.ItemNo = 1;
        row.ItemId = item;
        row.InvType = row.InvType2 = receipt ? QStringLiteral("매입") : QStringLiteral("매출");
        (receipt ? row.QuantityIn : row.QuantityOut) = qty;
        row.UnitPrice = price;
        row.StockValue = receipt ? qty * price : Money();
        row.SKey = StockCostingRules::MakeSortKeyForDate(voucher, 1, date);
        row.StockValueState = receipt ? 0 : 1;
        TInventoryController::Insert(row);
    }
    tx.Commit();
}

// The kept place of that many vouchers (made once), copied into the run's own folder as `name`;
// returns the copy's file.
QString preparePlace(const QTemporaryDir& work, int vouchers, const QString& name)
{
    const QString stamp = QStringLiteral("stock-%1-%2-v%3").arg(kItems).arg(vouchers).arg(kBenchGeneratorVersion);
    const QString dir = qEnvironmentVariable("TESSARO_BENCH_STOCK_DIR");
    const QString folder = (dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir) +
                           QStringLiteral("/generated-place-") + stamp;
    GeneratedPlace(folder, stamp, [vouchers](const QString& into) {
        GeneratorSizes sizes;
        sizes.Items = kItems;
        sizes.Vouchers = vouchers;
        const GeneratorStats stats = CreateGeneratedBusinessPlace(into, sizes);
        std::printf("# %lld stock lines generated in %.1f s\n", static_cast<long long>(stats.StockLines), stats.Seconds);
        Database db;
        db.Open(into + QStringLiteral("/default.mdb"), OpenMode::Exclusive);
        SetDBConnection(&db);
        addBigItem();
        SetDBConnection(nullptr);
        db.Close();
    });
    const QString file = work.filePath(name);
    QFile::copy(folder + QStringLiteral("/default.mdb"), file);
    // Hundreds of megabytes would otherwise be written back while the first figures are timed.
    SettleDisk();
    return file;
}

// The statement stepped to its end, `row` called on each row, timed.
template <class Row>
double timeScan(Database& db, const char* sql, Row&& row)
{
    return TimeSeconds([&] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db.Handle(), sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
    });
}

// T, for the record: the lines stepped in item and sort-key order through the index.
double indexOrderScan(Database& db)
{
    return timeScan(db,
                    "SELECT itemid, skey, quantityin, quantityout, stockvalue, stockvaluestate FROM "
                    "inventorytrack ORDER BY itemid, skey",
                    [](sqlite3_stmt*) {});
}

// R: the columns the recalculation reads ahead, stepped in table order, each value read with the
// call the engine reads it with (a receipt's price, types and voucher only for receipts).
double tableOrderRead(Database& db)
{
    int64_t sink = 0;
    double values = 0;
    const double seconds =
        timeScan(db,
                 "select pkid, inouttype, quantityin, quantityout, unitprice, stockvalue, stockvaluestate, invtype, "
                 "invtype2, transactid, itemid, skey from inventorytrack order by pkid",
                 [&](sqlite3_stmt* s) {
                     const int kind = sqlite3_column_int(s, 1);
                     sink += sqlite3_column_int64(s, 0) + sqlite3_column_int(s, 6);
                     values += sqlite3_column_double(s, 2) + sqlite3_column_double(s, 3) + sqlite3_column_double(s, 5);
                     if (kind == 1) {
                         values += sqlite3_column_double(s, 4);
                         sink += sqlite3_column_bytes(s, 7) + sqlite3_column_bytes(s, 8) + sqlite3_column_int64(s, 9);
                         sink += sqlite3_column_text(s, 7) != nullptr;
                         sink += sqlite3_column_text(s, 8) != nullptr;
                     }
                     if (sqlite3_column_type(s, 10) == SQLITE_INTEGER)
                         sink += sqlite3_column_int64(s, 10);
                     if (sqlite3_column_type(s, 11) == SQLITE_TEXT)
                         sink += sqlite3_column_bytes(s, 11) + (sqlite3_column_text(s, 11) != nullptr);
                 });
    if (sink == 42 && values == 0.5)
        std::printf("#\n");
    return seconds;
}

struct RunFigures
{
    double seconds = 0;
    int64_t rewritten = 0;
};

RunFigures recalcAll()
{
    const std::vector<RecalcItemRow> items = RecalcItemRange(std::nullopt, std::nullopt);
    RunFigures f;
    f.seconds = TimeSeconds([&] {
        // As the cost recalculation window runs it: the items' lines read ahead, then item by item.
        StockRecalcEngine engine(RecalcMode::Wizard);
        engine.ReadAhead(items);
        for (const RecalcItemRow& item : items) {
            const RecalcItemResult r = engine.RecalcItem(item.PKId);
            f.rewritten += r.ReceiptsChanged + r.IssuesChanged;
        }
        engine.Finish();
    });
    return f;
}

// The rewrite row by row in plain SQL: every stock line read in item and sort-key order with the
// columns the recalculation decodes, then the rows it rewrites (receipts, and issues that take
// stock out) updated one by one in row order with the value they hold, in one transaction.
// Returns the seconds and the rows updated.
RunFigures rowByRowRewrite(Database& db)
{
    struct Line
    {
        int64_t pkid;
        Money value;
    };
    std::vector<Line> writes;
    RunFigures f;
    f.seconds = TimeSeconds([&] {
        sqlite3* h = db.Handle();
        sqlite3_exec(h, "begin immediate", nullptr, nullptr, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_prepare_v2(h,
                           "select pkid, inouttype, quantityin, quantityout, unitprice, stockvalue, stockvaluestate, "
                           "invtype, invtype2, transactid from inventorytrack order by itemid, skey",
                           -1, &read, nullptr);
        int64_t checksum = 0;
        while (sqlite3_step(read) == SQLITE_ROW) {
            const int kind = sqlite3_column_int(read, 1);
            const Money in = Money::fromDouble(sqlite3_column_double(read, 2));
            const Money out = Money::fromDouble(sqlite3_column_double(read, 3));
            const Money price = Money::fromDouble(sqlite3_column_double(read, 4));
            const Money value = Money::fromDouble(sqlite3_column_double(read, 5));
            checksum += sqlite3_column_int(read, 6) + price.raw() + sqlite3_column_int64(read, 9);
            checksum += sqlite3_column_bytes(read, 7) + sqlite3_column_bytes(read, 8);
            if (sqlite3_column_text(read, 7) && sqlite3_column_text(read, 8))
                ++checksum;
            if (kind == 1 || kind == 4 || ((kind == 2 || kind == 3) && out - in > Money()))
                writes.push_back({sqlite3_column_int64(read, 0), value});
        }
        sqlite3_finalize(read);
        std::sort(writes.begin(), writes.end(), [](const Line& a, const Line& b) { return a.pkid < b.pkid; });
        sqlite3_stmt* update = nullptr;
        sqlite3_prepare_v2(h, "update inventorytrack set stockvalue=?1, stockvaluestate=0 where pkid=?2", -1, &update,
                           nullptr);
        for (const Line& w : writes) {
            sqlite3_bind_double(update, 1, w.value.toDouble());
            sqlite3_bind_int64(update, 2, w.pkid);
            sqlite3_step(update);
            sqlite3_reset(update);
        }
        sqlite3_finalize(update);
        sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
        if (checksum == 42)
            std::printf("#\n");
    });
    f.rewritten = int64_t(writes.size());
    return f;
}

// The rows the recalculation rewrites put back in the pending state, as a run finds them; that
// goes to disk before anything is timed.
void markPending(Database& db)
{
    ExecSQL(db, TSQLStatement("update inventorytrack set stockvaluestate=1"));
    SettleDisk();
}

// The bare write of what the rewrite writes, as the recalculation writes a whole run, on rows
// markPending left pending: the rows it rewrites (every receipt, and every issue that takes
// stock out) taken out of the pending state with the values they hold, in one transaction that
// drops the pending index and builds it again, with nothing read or computed.
RunFigures bareWrite(Database& db)
{
    const auto& indexes = SchemaIndexes();
    const auto pending = std::find_if(indexes.begin(), indexes.end(), [](const IndexDef& index) {
        return index.name == QStringLiteral("ix_inventorytrack_pending");
    });
    if (pending == indexes.end())
        throw AppError(QStringLiteral("the pending index is not in the schema"));
    const QByteArray create = CreateIndexSql(*pending).toUtf8();
    RunFigures f;
    f.seconds = TimeSeconds([&] {
        sqlite3* h = db.Handle();
        sqlite3_exec(h, "begin immediate; drop index ix_inventorytrack_pending", nullptr, nullptr, nullptr);
        sqlite3_exec(h,
                     "update inventorytrack set stockvalue=stockvalue, stockvaluestate=0 "
                     "where inouttype in (1,4) or (inouttype in (2,3) and quantityout-quantityin > 0)",
                     nullptr, nullptr, nullptr);
        f.rewritten = sqlite3_changes64(h);
        sqlite3_exec(h, create.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    });
    return f;
}

// Statement texts seen while tracing, with the count of each.
struct Trace
{
    std::map<QString, int> texts;
    int count = 0;
    static int callback(unsigned, void* context, void* p, void* x)
    {
        if (x && static_cast<const char*>(x)[0] == '-')
            return 0;
        auto* self = static_cast<Trace*>(context);
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(p))).simplified();
        ++self->texts[sql];
        ++self->count;
        return 0;
    }
};

void queueJobs(Database& db, const char* method)
{
    const int64_t item = QueryInteger(TSQLStatement("select pkid from item where alias=:a:").SetString("a", kBigAlias));
    std::vector<TCalcStockValueJob> jobs;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid, transactdate, transactid, itemno, quantityin, quantityout, "
                                                "skey from inventorytrack where itemid=:i: and inouttype=3 order by skey")
                                      .SetInt64("i", item));
         !ds.Eof(); ds.Next())
        jobs.push_back(TCalcStockValueJob{ds.AsInt64(0), item, YmdStrToDate(ds.AsString(1)), ds.AsInt64(2),
                                          ds.AsInt64(3), ds.AsMoney(4), ds.AsMoney(5), ds.AsString(6)});
    // 101 lines spread over the item's history, each run as one job.
    TCalcStockValue queue;
    std::vector<double> times;
    Trace trace;
    const size_t step = std::max<size_t>(1, jobs.size() / 100);
    std::vector<size_t> picks;
    for (size_t i = 0; i < jobs.size(); i += step)
        picks.push_back(i);
    for (size_t k = 0; k < picks.size(); ++k) {
        queue.AddJob(jobs[picks[k]]);
        // The statements of the latest line's job, the one a new sale queues.
        if (k + 1 == picks.size())
            sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, &Trace::callback, &trace);
        times.push_back(TimeSeconds([&] { queue.ProcessNextJob(); }));
        sqlite3_trace_v2(db.Handle(), 0, nullptr, nullptr);
    }
    std::sort(times.begin(), times.end());
    PrintMs(BenchName("queue_job_%s_median", method), times[times.size() / 2] * 1000);
    PrintMs(BenchName("queue_job_%s_p95", method), times[times.size() * 95 / 100] * 1000);
    std::printf("queue_job_%s_statements: %d\n", method, trace.count);
    for (const auto& [sql, n] : trace.texts)
        std::printf("#   %dx %s\n", n, qPrintable(sql));
}

const char* methodName(int method)
{
    return method == 0 ? "fifo" : "moving_average";
}

// In a fresh process, on the place BENCH_STOCK_FILE as the parent left it: the side
// BENCH_STOCK_SIDE timed once ("read" R, "write" the bare write, "rewrite" or "nothing" the
// recalculation with BENCH_STOCK_METHOD); prints its seconds.
int timeSide()
{
    const QString side = qEnvironmentVariable("BENCH_STOCK_SIDE");
    Database db;
    db.Open(qEnvironmentVariable("BENCH_STOCK_FILE"), OpenMode::Shared);
    SetDBConnection(&db);
    AmountFraction = 0;
    AmountFPDigit = 0;
    StockValuation = qEnvironmentVariableIntValue("BENCH_STOCK_METHOD");
    double seconds = 0;
    if (side == u"read")
        seconds = tableOrderRead(db);
    else if (side == u"write")
        seconds = bareWrite(db).seconds;
    else
        seconds = recalcAll().seconds;
    std::printf("%.6f\n", seconds);
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}

// One place's runs in fresh processes, turn after turn, by method.
struct PlaceRuns
{
    QString file;
    int64_t lines = 0;
    Database* db = nullptr; // the parent's own connection, for putting rows back in the pending state
    std::vector<double> read[2], write[2], rewrite[2], nothing[2];
    std::vector<double> nothingAgain[2]; // every run with nothing to change, the turn's and the growth's
    std::vector<double> growth[2];       // each turn's median of its growth runs with nothing to change
};

std::optional<double> fresh(const PlaceRuns& place, const char* side, int method)
{
    return FreshFigure({QStringLiteral("BENCH_STOCK_SIDE=") + QLatin1String(side),
                        QStringLiteral("BENCH_STOCK_FILE=") + place.file,
                        QStringLiteral("BENCH_STOCK_METHOD=%1").arg(method)});
}

// One turn of a method on the place: the rewrite (its rows pending) and nothing to change right
// after it, and the floors, R and the bare write (the rows pending again first), the runs first in
// even turns and the floors first in odd ones. Either way the place ends with the method's values
// and nothing of what the rewrite writes pending: the bare write keeps the values the rewrite
// left.
bool takeTurn(PlaceRuns& place, int turn, int method)
{
    const auto runs = [&] {
        markPending(*place.db);
        const std::optional<double> rewrite = fresh(place, "rewrite", method);
        const std::optional<double> nothing = rewrite ? fresh(place, "nothing", method) : std::nullopt;
        if (!nothing)
            return false;
        place.rewrite[method].push_back(*rewrite);
        place.nothing[method].push_back(*nothing);
        place.nothingAgain[method].push_back(*nothing);
        return true;
    };
    const auto floors = [&] {
        const std::optional<double> read = fresh(place, "read", method);
        if (!read)
            return false;
        markPending(*place.db);
        const std::optional<double> write = fresh(place, "write", method);
        if (!write)
            return false;
        place.read[method].push_back(*read);
        place.write[method].push_back(*write);
        return true;
    };
    return turn % 2 == 0 ? runs() && floors() : floors() && runs();
}

// The growth per line with nothing to change is timed on its own, both places as their turns
// left them. A run on the quarter place lasts a few tenths of a second, and beside other work a
// fresh process runs fast or slow as a whole: a spell of a busy machine that adds a third to a run
// on the full place doubles one on the quarter place. So a turn takes kGrowthFullRuns runs on the
// full place, each between two on the quarter place (a spell falls on both sizes alike), and sets
// the median of each size's runs against the other's, which such a spell does not move.
constexpr int kGrowthFullRuns = 5;
constexpr int kGrowthQuarterRunsEach = 2;

bool takeGrowthTurn(PlaceRuns& full, PlaceRuns& quarter, int method)
{
    std::vector<double> fullRuns, quarterRuns;
    const auto runOn = [&](PlaceRuns& place, std::vector<double>& runs) {
        const std::optional<double> seconds = fresh(place, "nothing", method);
        if (!seconds)
            return false;
        runs.push_back(*seconds);
        place.nothingAgain[method].push_back(*seconds);
        return true;
    };
    for (int run = 0; run < kGrowthFullRuns; ++run) {
        for (int i = 0; i < kGrowthQuarterRunsEach / 2; ++i)
            if (!runOn(quarter, quarterRuns))
                return false;
        if (!runOn(full, fullRuns))
            return false;
        for (int i = kGrowthQuarterRunsEach / 2; i < kGrowthQuarterRunsEach; ++i)
            if (!runOn(quarter, quarterRuns))
                return false;
    }
    full.growth[method].push_back(Median(fullRuns));
    quarter.growth[method].push_back(Median(quarterRuns));
    return true;
}

// "name: 1.23 s at 1004976 lines", and the same per line: the place's size beside every figure.
void printAt(const std::string& prefix, const std::string& name, double seconds, int64_t lines)
{
    std::printf("%s%s: %.3f s at %lld lines\n", prefix.c_str(), name.c_str(), seconds, static_cast<long long>(lines));
    std::printf("%s%s_per_line: %.3f us at %lld lines\n", prefix.c_str(), name.c_str(),
                seconds * 1e6 / double(std::max<int64_t>(lines, 1)), static_cast<long long>(lines));
}

// A ratio of the turns with its bar where it is one (the full place), "(not a bar)" elsewhere;
// best against best beside it.
void printTurns(const std::string& prefix, const std::string& name, const FreshTimes& t, double bar, int64_t lines)
{
    if (bar > 0 && prefix.empty())
        std::printf("%s: %.2fx (bar %gx) at %lld lines\n", name.c_str(), t.MedianOfRatios(), bar,
                    static_cast<long long>(lines));
    else
        std::printf("%s%s: %.2fx (not a bar) at %lld lines\n", prefix.c_str(), name.c_str(), t.MedianOfRatios(),
                    static_cast<long long>(lines));
    std::printf("%s%s_best_vs_best: %.2fx (not a bar) at %lld lines\n", prefix.c_str(), name.c_str(),
                t.BestAgainstBest(), static_cast<long long>(lines));
}

// Every figure of a place: the full place's with their bars, the quarter's (prefix "quarter_")
// for the record. Times are the medians of the turns.
void printPlace(const PlaceRuns& p, const std::string& prefix)
{
    const int64_t lines = p.lines;
    for (int method : {0, 1}) {
        const char* name = methodName(method);
        std::vector<double> floor;
        for (size_t i = 0; i < p.read[method].size(); ++i)
            floor.push_back(p.read[method][i] + p.write[method][i]);
        const auto turns = [](const char* what, const std::vector<double>& times) {
            std::printf(" %s", what);
            for (double t : times)
                std::printf(" %.3f", t);
        };
        std::printf("# %s%s turns (s):", prefix.c_str(), name);
        turns("R", p.read[method]);
        turns("write", p.write[method]);
        turns("rewrite", p.rewrite[method]);
        turns("nothing", p.nothing[method]);
        turns("nothing_all", p.nothingAgain[method]);
        turns("growth_median", p.growth[method]);
        std::printf("\n");
        printAt(prefix, BenchName("scan_R_table_order_beside_%s", name), Median(p.read[method]), lines);
        printAt(prefix, BenchName("recalc_%s_whole_table_write_alone", name), Median(p.write[method]), lines);
        printAt(prefix, BenchName("recalc_%s_floor_R_and_whole_table_write", name), Median(floor), lines);
        printAt(prefix, BenchName("recalc_%s_rewrite", name), Median(p.rewrite[method]), lines);
        printTurns(prefix, BenchName("recalc_%s_rewrite_vs_floor", name), FreshTimes{p.rewrite[method], floor}, 1.5,
                   lines);
        printAt(prefix, BenchName("recalc_%s_nothing_to_change", name), Median(p.nothing[method]), lines);
        printTurns(prefix, BenchName("recalc_%s_nothing_to_change_vs_R", name),
                   FreshTimes{p.nothing[method], p.read[method]}, 3, lines);
    }
}

// The full place's cost per line against the quarter's, with nothing to change: the median of the
// turns' ratios, each turn's median of its growth runs on the full place against its median on
// the quarter place, held to the bar. For the record: each size's best of all its runs against the
// other's (a fresh process is only ever slowed by the machine, and it runs fast or slow as a
// whole, by spells of a few seconds), the medians' of the runs right after the rewrite, and the
// rewrite's and R's from their best.
void printGrowth(const PlaceRuns& full, const PlaceRuns& quarter)
{
    const auto growth = [&](const std::vector<double>& fullTimes, const std::vector<double>& quarterTimes,
                            double (*pick)(std::vector<double>)) {
        return pick(fullTimes) / double(full.lines) / (pick(quarterTimes) / double(quarter.lines));
    };
    const auto best = [](std::vector<double> times) { return *std::min_element(times.begin(), times.end()); };
    for (int method : {0, 1}) {
        const char* name = methodName(method);
        FreshTimes perLine;
        for (size_t i = 0; i < full.growth[method].size() && i < quarter.growth[method].size(); ++i) {
            perLine.ours.push_back(full.growth[method][i] / double(full.lines));
            perLine.reference.push_back(quarter.growth[method][i] / double(quarter.lines));
        }
        std::printf("# recalc_%s_nothing_to_change_per_line_full_vs_quarter turns:", name);
        for (size_t i = 0; i < perLine.ours.size(); ++i)
            std::printf(" %.2f", perLine.ours[i] / perLine.reference[i]);
        std::printf("\n");
        std::printf("recalc_%s_nothing_to_change_per_line_full_vs_quarter: %.2fx (bar 1.15x)\n", name,
                    perLine.MedianOfRatios());
        PrintNotBar(BenchName("recalc_%s_nothing_to_change_per_line_full_vs_quarter_best_vs_best", name),
                    growth(full.nothingAgain[method], quarter.nothingAgain[method], best));
        PrintNotBar(BenchName("recalc_%s_nothing_to_change_per_line_full_vs_quarter_medians", name),
                    growth(full.nothing[method], quarter.nothing[method], Median));
        PrintNotBar(BenchName("recalc_%s_rewrite_per_line_full_vs_quarter", name),
                    growth(full.rewrite[method], quarter.rewrite[method], best));
        PrintNotBar(BenchName("scan_R_beside_%s_per_line_full_vs_quarter", name),
                    growth(full.read[method], quarter.read[method], best));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start: the revaluation finds the heap as it does there.
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    try {
        if (qEnvironmentVariableIsSet("BENCH_STOCK_SIDE"))
            return timeSide();
        QTemporaryDir work;
        PlaceRuns full, quarter;
        full.file = preparePlace(work, vouchers(), QStringLiteral("default.mdb"));
        quarter.file = preparePlace(work, std::max(1, vouchers() / 4), QStringLiteral("quarter.mdb"));
        Database fullDb, quarterDb;
        fullDb.Open(full.file, OpenMode::Shared);
        quarterDb.Open(quarter.file, OpenMode::Shared);
        full.db = &fullDb;
        quarter.db = &quarterDb;
        full.lines = QueryInteger(fullDb, "select count(*) from inventorytrack");
        quarter.lines = QueryInteger(quarterDb, "select count(*) from inventorytrack");
        SetDBConnection(&fullDb);
        AmountFraction = 0;
        AmountFPDigit = 0;

        for (int turn = 0; turn < kFreshTurns; ++turn)
            for (int method : {0, 1})
                if (!takeTurn(full, turn, method) || !takeTurn(quarter, turn, method) ||
                    !takeGrowthTurn(full, quarter, method))
                    return 1;
        std::printf("stock_lines: %lld\n", static_cast<long long>(full.lines));
        std::printf("items_with_lines: %lld\n",
                    static_cast<long long>(QueryInteger("select count(distinct itemid) from inventorytrack")));
        printPlace(full, "");
        std::printf("quarter_stock_lines: %lld\n", static_cast<long long>(quarter.lines));
        printPlace(quarter, "quarter_");
        printGrowth(full, quarter);

        // For the record, in this process: T, and the row-by-row way.
        indexOrderScan(fullDb);
        const double T = indexOrderScan(fullDb);
        printAt("", "scan_T_index_order", T, full.lines);
        for (int method : {0, 1}) {
            StockValuation = method;
            const char* name = methodName(method);
            PrintNotBar(BenchName("recalc_%s_rewrite_vs_T_index_order", name), Median(full.rewrite[method]) / T);
            markPending(fullDb);
            const RunFigures rowByRow = rowByRowRewrite(fullDb);
            std::printf("recalc_%s_row_by_row_sql_rewrite: %.3f s (%lld rows) at %lld lines\n", name, rowByRow.seconds,
                        static_cast<long long>(rowByRow.rewritten), static_cast<long long>(full.lines));
            PrintNotBar(BenchName("recalc_%s_rewrite_vs_row_by_row_sql", name),
                        Median(full.rewrite[method]) / rowByRow.seconds);
        }

        for (int method : {0, 1}) {
            StockValuation = method;
            ExecSQL("update inventorytrack set stockvaluestate=1 where inouttype=3");
            queueJobs(fullDb, methodName(method));
        }
        SetDBConnection(nullptr);
        fullDb.Close();
        quarterDb.Close();
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
