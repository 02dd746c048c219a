// The stock adjustment and opening-balance screens on a copy of the generated business place:
// - the adjustment editor's load (every item with its quantity and value on hand on a date)
//   against a bare "group by itemid" over the same rows, stepped to its end;
// - adding the missing opening-stock rows for every item (one insert ... select), in seconds;
// - the opening partner grid filled, against its bare query read as the grid reads it (the key,
//   the amounts and the revision as numbers, the names and the date as their stored bytes), and,
//   for the record, against the same query stepped to its end.

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/CarryOver.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "stock/CarryOverWindows.h"
#include "stock/InvAdjust.h"

#include <QApplication>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTableWidget>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
        CarryOverRules::AddMissingPartnerRows(QDate::currentDate());
        TfrmCarryOverGrid screen(PartnerCarryOverConfig());
        const TSQLStatement bare =
            TSQLStatement("select r.pkid, b.alias, b.shortname, r.transactdate, r.receivablec, r.debtd, "
                          "ifnull(r.revision, 0) from receivepay r left join busipart b on b.pkid=r.busipartid "
                          "where r.transactid=-1 order by r.pkid");
        const auto typedRead = [&bare] {
            int n = 0;
            qsizetype sink = 0;
            for (DataSet ds = OpenDataSet(bare); !ds.Eof(); ds.Next(), ++n) {
                sink += qsizetype(ds.AsInt64(0));
                for (int c = 1; c <= 3; ++c)
                    sink += ds.AsUtf8(c).size();
                sink += qsizetype(ds.AsMoney(4).raw() + ds.AsMoney(5).raw() + ds.AsInt64(6));
            }
            return sink == -1 ? -1 : n;
        };
        // Opened as the user opens it, laid out over its rows: a reload then widens the columns
        // still at their default to the rows read, as 갱신 does.
        screen.Open();
        // A figure of a millisecond or two: ours and both references take turns, so a busy
        // moment of the machine falls on all of them alike.
        double ours = 1e300, ref = 1e300, read = 1e300;
        int readRows = 0;
        for (int i = 0; i < 15; ++i) {
            ours = std::min(ours, TimeMs([&] { screen.Reload(); }));
            read = std::min(read, TimeMs([&] { readRows = typedRead(); }));
            ref = std::min(ref, TimeMs([&] { StepRows(bare); }));
        }
        std::printf("partner grid rows: %d (bare read %d)\n", screen.RowCount(), readRows);
        PrintMs("opening_partner_bare_typed_read", read);
        PrintRatio("opening_partner_grid_vs_bare_typed_read", ours / read);
        PrintMs("opening_partner_grid", ours);
        PrintMs("opening_partner_bare", ref);
        PrintNotBar("opening_partner_grid_vs_bare_stepping_only", ours / ref);
    }
    return 0;
}
