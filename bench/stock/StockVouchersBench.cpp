// The stock adjustment and opening-balance screens on a copy of the generated business place:
// - the adjustment editor's load (every item with its quantity and value on hand on a date)
//   against a bare "group by itemid" over the same rows, stepped to its end;
// - adding the missing opening-stock rows for every item (one insert ... select), in seconds;
// - the opening partner grid opened as the user opens it, on the screen at a fixed size, and
//   reloaded as 갱신 reloads it (its columns widened to the rows read and fitted to the grid), against
//   its bare query read with the engine's own calls (sqlite3_step, sqlite3_column_value) into the
//   same rows the grid holds (the key, the amounts and the revision as numbers, the names and the
//   date as their stored bytes): bar 1.3x; for the record, against the same query stepped to its end.
//   A reload lasts a millisecond or two, over which a busy neighbour can slow either side, and a
//   process runs fast or slow as a whole: each turn is a fresh process (this program run again
//   with BENCH_PARTNER_GRID_TURN set) that sums kPartnerGridRunsATurn reloads and as many reads,
//   the two taking turns run by run, and sets the sums against each other; the bar holds the
//   median of the turns' ratios, best against best beside it.

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "FreshTurns.h"
#include "data/CarryOver.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "stock/CarryOverWindows.h"
#include "stock/InvAdjust.h"

#include <QApplication>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTableWidget>

#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Reloads of the partner grid, and reads of its reference, that a turn sums: a few tens of
// milliseconds of each side.
constexpr int kPartnerGridRunsATurn = 30;
// The size every turn shows the partner grid's window at: what fitting the columns does depends on
// the room the grid has.
constexpr int kPartnerGridWidth = 900, kPartnerGridHeight = 600;

// One turn, in a fresh process on the parent's copy of the place (its pages in the system's
// cache): the opening partner grid opened as the user opens it, shown at a fixed size, and the
// bare query read once, as the grid's opening reads it; then kPartnerGridRunsATurn reloads and as
// many reads into the grid's own kind of rows, by turns (reload, read, read, reload, ..., the read
// first in odd turns), with a stepping of the bare query to its end after each read. Prints, in
// milliseconds, the reloads' sum, the reads' sum and the steppings' sum, then the rows of the grid
// and of the read.
int timePartnerGridTurn()
{
    Database db;
    OpenBenchPlace(db, qEnvironmentVariable("BENCH_PARTNER_GRID_PLACE"));
    const bool readFirst = qEnvironmentVariableIntValue("BENCH_PARTNER_GRID_TURN") % 2 == 1;
    // Laid out as on a first start, whatever layout this machine's user stored.
    QTemporaryDir layoutFolder;
    CustomIniFileName = layoutFolder.path() + QStringLiteral("/custom.ini");
    TfrmCarryOverGrid screen(PartnerCarryOverConfig());
    // Opened as the user opens it, laid out over its rows, and on the screen: a reload then
    // widens the columns still at their default to the rows read and fits them to the grid's room
    // (the amounts kept in view, the room left given to the names it cuts), as 갱신 does.
    screen.Open();
    screen.resize(kPartnerGridWidth, kPartnerGridHeight);
    screen.show();
    QCoreApplication::processEvents();
    if (!screen.isVisible()) {
        std::fprintf(stderr, "the partner grid is not on the screen\n");
        return 1;
    }
    const TSQLStatement bare =
        TSQLStatement("select r.pkid, b.alias, b.shortname, r.transactdate, r.receivablec, r.debtd, "
                      "ifnull(r.revision, 0) from receivepay r left join busipart b on b.pkid=r.busipartid "
                      "where r.transactid=-1 order by r.pkid");
    const QByteArray bareText = bare.Lines.join(u'\n').toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db.Handle(), bareText.constData(), int(bareText.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db.Handle()));
        return 1;
    }
    // Into rows of the grid's own kind, reused from read to read as the grid reuses its own; each
    // cell through its value, one call into the statement per cell, as the grid reads it.
    TCarryOverRows rows;
    const auto rawRead = [&] {
        rows.Reset(3);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto cell = [&](int c) { return sqlite3_column_value(stmt, c); };
            rows.Append(sqlite3_value_int64(cell(0)),
                        {Money::fromDouble(sqlite3_value_double(cell(4))),
                         Money::fromDouble(sqlite3_value_double(cell(5)))},
                        sqlite3_value_int64(cell(6)));
            for (int c = 1; c <= 3; ++c) {
                sqlite3_value* text = cell(c);
                rows.AppendText(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(text)),
                                               sqlite3_value_bytes(text)));
            }
        }
        sqlite3_reset(stmt);
        return rows.size();
    };
    int readRows = rawRead();
    StepRows(bare);
    double reloads = 0, reads = 0, steppings = 0;
    for (int run = 0; run < 2 * kPartnerGridRunsATurn; ++run) {
        const bool firstSide = (run % 2 == 0) == (run / 2 % 2 == 0);
        if (firstSide != readFirst) {
            reloads += TimeMs([&] { screen.Reload(); });
        } else {
            reads += TimeMs([&] { readRows = rawRead(); });
            steppings += TimeMs([&] { StepRows(bare); });
        }
    }
    sqlite3_finalize(stmt);
    std::printf("%.6f %.6f %.6f %d %d\n", reloads, reads, steppings, screen.RowCount(), readRows);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_PARTNER_GRID_TURN"))
        return timePartnerGridTurn();
    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path());
    Database db;
    OpenBenchPlace(db, folder);

    const QString last = QueryString("select max(transactdate) from inventorytrack");
    const QDate date = QDate::fromString(last, QStringLiteral("yyyy-MM-dd")).addDays(-30);
    std::printf("items: %lld, stock lines: %lld, adjustment date %s\n",
                static_cast<long long>(QueryInteger("select count(*) from item")),
                static_cast<long long>(QueryInteger("select count(*) from inventorytrack")),
                qPrintable(date.toString(Qt::ISODate)));

    if (!qEnvironmentVariableIsSet("BENCH_GRID_ONLY")) {
        TfrmInvAdjustEditor editor(date);
        const TSQLStatement bare =
            TSQLStatement("select itemid, sum(quantityin-quantityout), sum(stockvalue) from inventorytrack "
                          "where skey<:skey: group by itemid")
                .SetString("skey", date.toString(Qt::ISODate) + QStringLiteral("4294967294"));
        StepRows(bare);
        double ours = 0, ref = 0;
        for (int i = 0; i < 3; ++i) {
            const double o = TimeMs([&] { editor.LoadItems(); });
            const double r = TimeMs([&] { StepRows(bare); });
            ours = i == 0 ? o : std::min(ours, o);
            ref = i == 0 ? r : std::min(ref, r);
        }
        std::printf("adjustment grid rows: %d\n", editor.ItemView->rowCount());
        PrintMs("adjustment_editor_load", ours);
        PrintMs("adjustment_group_by_itemid", ref);
        PrintRatio("adjustment_editor_load_vs_group_by", ours / ref);
    }

    if (!qEnvironmentVariableIsSet("BENCH_GRID_ONLY")) {
        ExecSQL("delete from inventorytrack where transactid=-1");
        int added = 0;
        const double seconds = TimeSeconds([&] { added = CarryOverRules::AddMissingStockRows(QDate::currentDate()); });
        std::printf("opening stock rows added: %d\n", added);
        PrintValue("opening_stock_missing_rows", seconds, "s", 3);
    }

    {
        // The fresh processes read the partners' opening rows from this copy.
        CarryOverRules::AddMissingPartnerRows(QDate::currentDate());
        FreshTimes t;
        std::vector<double> steppings;
        int gridRows = 0, readRows = 0;
        for (int turn = 0; turn < kFreshTurns; ++turn) {
            const std::optional<std::vector<double>> sums =
                FreshFigures({QStringLiteral("BENCH_PARTNER_GRID_TURN=%1").arg(turn),
                              QStringLiteral("BENCH_PARTNER_GRID_PLACE=") + folder});
            if (!sums || sums->size() != 5)
                return 1;
            t.ours.push_back((*sums)[0]);
            t.reference.push_back((*sums)[1]);
            steppings.push_back((*sums)[2]);
            gridRows = int((*sums)[3]);
            readRows = int((*sums)[4]);
        }
        std::printf("partner grid rows: %d (bare read %d), %d runs a turn\n", gridRows, readRows, kPartnerGridRunsATurn);
        const auto perRun = [](double sum) { return sum / kPartnerGridRunsATurn; };
        PrintMs("opening_partner_bare_read_into_rows", perRun(Median(t.reference)), 3);
        PrintFreshBar("opening_partner_grid_vs_bare_read_into_rows", t, 1.3);
        PrintMs("opening_partner_grid", perRun(Median(t.ours)), 3);
        PrintMs("opening_partner_bare", perRun(Median(steppings)), 3);
        std::vector<double> steppingRatios;
        for (size_t i = 0; i < t.ours.size(); ++i)
            steppingRatios.push_back(t.ours[i] / steppings[i]);
        PrintNotBar("opening_partner_grid_vs_bare_stepping_only", Median(steppingRatios));
    }
    return 0;
}
