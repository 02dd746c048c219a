// The item and employee rules on a copy of the generated business place:
// - reading the whole item table, as the item list and an editor opened by id do;
// - the item editor's three lists (codes, names, specifications of a code) from that table;
// - carrying an item name to 2,000 rows and reading those rows of the list again, against bare
//   SQL that finds the namesakes by name and writes them in one transaction, then reads the same
//   rows again with every value decoded;
// - writing a 20-line bill of materials, against the same writes in bare SQL in one transaction,
//   durable and with the disk wait left out;
// - renaming an employee with the copies into the vouchers and journal rows;
// - "모든 품목/규격 삭제" as the item list runs it (its question's products read, then the rows
//   deleted): the place's 20,000 items without bills of materials, and with bills of 10,620 lines
//   (3,540 products of three parts each) whose lines go with their parts, held to 1.5x of the
//   delete without bills (five turns of four deletes each way, the sums set against each other,
//   the median of the turns; each delete's median time); then every other item, where each line
//   left in the bills that lose one is written again (renumbered, under a new revision), work the
//   delete without bills does not have: shown, not held to the bar.

#include "masters/EmployeeRules.h"
#include "masters/ItemAssemblyRules.h"
#include "masters/ItemMain.h"
#include "masters/ItemRules.h"

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// The rename as bare statements: the namesakes found by their stored name, then the edited
// row's fields and the namesakes' name written, in one transaction. Returns the namesakes' keys.
struct BareRename : BareStatements
{
    sqlite3_stmt *find, *edited, *namesake;

    explicit BareRename(sqlite3* handle) : BareStatements(handle)
    {
        find = Prepare("select pkid from item where itemname=?1 and pkid<>?2");
        edited = Prepare("update item set barcode=?1, alias=?2, itemname=?3, subitemname=?4, shortname=?5, "
                         "purchaseprice=?6, wholesaleprice=?7, retailprice=?8, optimalstock=?9, includetax=?10, "
                         "stockunit=?11 where pkid=?12");
        namesake = Prepare("update item set itemname=?1 where pkid=?2");
    }
    std::vector<int64_t> run(const TItemFields& f, const QString& oldName)
    {
        Exec("begin immediate");
        std::vector<int64_t> namesakes;
        BindText(find, 1, oldName);
        sqlite3_bind_int64(find, 2, f.PKId);
        while (sqlite3_step(find) == SQLITE_ROW)
            namesakes.push_back(sqlite3_column_int64(find, 0));
        sqlite3_reset(find);
        BindText(edited, 1, f.Barcode);
        BindText(edited, 2, f.Alias);
        BindText(edited, 3, f.ItemName);
        BindText(edited, 4, f.SubItemName);
        BindText(edited, 5, f.ShortName);
        sqlite3_bind_double(edited, 6, f.PurchasePrice.toDouble());
        sqlite3_bind_double(edited, 7, f.WholesalePrice.toDouble());
        sqlite3_bind_double(edited, 8, f.RetailPrice.toDouble());
        sqlite3_bind_double(edited, 9, f.OptimalStock.toDouble());
        sqlite3_bind_int(edited, 10, f.IncludeTax);
        BindText(edited, 11, f.StockUnit);
        sqlite3_bind_int64(edited, 12, f.PKId);
        BareRun(edited);
        const QByteArray name = f.ItemName.toUtf8();
        for (int64_t id : namesakes) {
            sqlite3_bind_text(namesake, 1, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(namesake, 2, id);
            BareRun(namesake);
        }
        Exec("commit");
        return namesakes;
    }
};

// The bill of materials as bare statements in one transaction.
struct BareBill : BareStatements
{
    sqlite3_stmt *stored, *clear, *line, *mark;
    int64_t revision = 0;

    explicit BareBill(sqlite3* handle) : BareStatements(handle)
    {
        stored = Prepare("select ifnull(max(revision), 0) from itemasm where itemid=?1");
        clear = Prepare("delete from itemasm where itemid=?1");
        line = Prepare("insert into itemasm (itemid, asmitemno, asmitemid, asmqty, revision) values (?1, ?2, ?3, ?4, "
                       "?5)");
        mark = Prepare("update item set autoasm='Y' where pkid=?1");
    }
    // The same work as the product's save: the stored revision checked, the lines written with
    // the next one.
    void run(int64_t item, const std::vector<TAssemblyLine>& lines)
    {
        Exec("begin immediate");
        sqlite3_bind_int64(stored, 1, item);
        sqlite3_step(stored);
        revision = sqlite3_column_int64(stored, 0) + 1;
        sqlite3_reset(stored);
        sqlite3_bind_int64(clear, 1, item);
        BareRun(clear);
        for (const TAssemblyLine& l : lines) {
            sqlite3_bind_int64(line, 1, item);
            sqlite3_bind_int(line, 2, l.No);
            sqlite3_bind_int64(line, 3, l.ComponentId);
            sqlite3_bind_double(line, 4, l.Quantity.toDouble());
            sqlite3_bind_int64(line, 5, revision);
            BareRun(line);
        }
        sqlite3_bind_int64(mark, 1, item);
        BareRun(mark);
        Exec("commit");
    }
};

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path());
    Database db;
    OpenBenchPlace(db, folder);

    // 2,000 specifications of one item name.
    {
        Transaction tx(db);
        for (int i = 0; i < 2000; ++i)
            ExecSQL(TSQLStatement("insert into item (alias, itemname, subitemname, onhand) values ('BENCH', "
                                  "'벤치품목', :s:, 0)")
                        .SetString("s", QStringLiteral("규격%1").arg(i)));
        tx.Commit();
    }

    TMasterTable items(ItemTableSpec());
    const double open = BestMs(3, [&] {
        items.Close();
        items.Open();
    });
    std::printf("items: %d rows\n", items.RowCount());
    PrintMs("item_table_open", open);

    ItemCodes(items);
    const QString code = QStringLiteral("BENCH");
    const QString name = QStringLiteral("벤치품목");
    const QString spec = QStringLiteral("규격0");
    const double lists = BestMs(5, [&] {
        (void)ItemCodes(items);
        (void)ItemNamesExcept(items, &name);
        (void)SpecificationsOfCode(items, code, &spec);
    });
    PrintMs("item_editor_lists", lists);

    std::vector<int64_t> ids;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from item where alias='BENCH' order by pkid")); !ds.Eof();
         ds.Next())
        ids.push_back(ds.AsInt64(0));

    // Ours renames the edited row and its namesakes from `name` and reads those rows of the list
    // again; the bare statements find the namesakes of `renamedTo` in the table, put `name` back
    // and read the edited row and the namesakes again, so each finds the names the other left.
    // The list is read before ours, untimed, as the editor showed it when the user typed.
    items.Locate(ids[0]);
    TItemFields back = ItemOfRow(items, items.CurrentRow());
    back.ItemName = name;
    const QString renamedTo = name + QStringLiteral("X");
    const QString rowsAgain =
        ItemTableSpec().Select + QStringLiteral(" where pkid in (select value from json_each(:k:))");
    BareRename bareRename(db.Handle());
    int renamed = 0, listRows = 0;
    double rename = 1e300, renameRef = 1e300;
    for (int i = 0; i < 5; ++i) {
        items.Refresh();
        rename = std::min(rename, TimeMs([&] {
            items.Locate(ids[0]);
            const TItemFields shown = ItemOfRow(items, items.CurrentRow());
            TItemFields f = shown;
            f.ItemName = renamedTo;
            renamed = SaveItemFields(items, f, shown, &shown.ItemName);
        }));
        renameRef = std::min(renameRef, TimeMs([&] {
            QStringList keys{QString::number(back.PKId)};
            for (int64_t id : bareRename.run(back, renamedTo))
                keys << QString::number(id);
            listRows = ReadRowsAsValues(TSQLStatement(rowsAgain).SetString("k", u'[' + keys.join(u',') + u']'));
        }));
    }
    std::printf("item_rename namesakes: %d, list rows %d, rows read again %d (bare %d)\n", renamed, items.RowCount(),
                renamed + 1, listRows);
    PrintMs("item_rename_2000_rows", rename);
    PrintMs("item_rename_2000_rows_bare_sql", renameRef);
    PrintRatio("item_rename_2000_rows_vs_bare_sql", rename / renameRef);

    std::vector<TAssemblyLine> lines;
    for (int i = 0; i < 20; ++i) {
        TAssemblyLine line;
        line.No = i + 1;
        line.ComponentId = ids[size_t(i + 1)];
        line.Quantity = Money::fromInt(i + 1);
        lines.push_back(line);
    }
    BareBill bareBill(db.Handle());
    int64_t billRevision = LoadItemAssembly(ids[0]).Revision;
    // Once as saved on the disk, where the commit's wait for it is most of either side, once with
    // that wait left out, so the figures show the work of the statements themselves.
    const auto measureBill = [&](const char* suffix) {
        const auto [bill, billRef] = BestMsTakingTurns(
            9, [&] { SaveItemAssembly(ids[0], lines, billRevision); },
            [&] {
                // The two take turns on one bill: each goes on from the revision the other wrote.
                bareBill.run(ids[0], lines);
                billRevision = bareBill.revision;
            });
        PrintMs(BenchName("bill_save_20_lines%s", suffix), bill, 3);
        PrintMs(BenchName("bill_save_20_lines_bare_sql%s", suffix), billRef, 3);
        PrintRatio(BenchName("bill_save_20_lines_vs_bare_sql%s", suffix), bill / billRef);
    };
    measureBill("");
    const int synchronous = int(QueryInteger(TSQLStatement("pragma synchronous")));
    db.ExecScript(QStringLiteral("pragma synchronous=off"));
    measureBill("_cpu");
    db.ExecScript(QStringLiteral("pragma synchronous=%1").arg(synchronous));

    // The employee named on the most vouchers.
    const int64_t employee = QueryIntegerDef(
        TSQLStatement("select inchargeid from transactlog where inchargeid>0 group by inchargeid order by count(*) desc "
                      "limit 1"),
        0);
    if (employee > 0) {
        TMasterTable employees(EmployeeTableSpec());
        employees.Open();
        employees.Locate(employee);
        int turn = 0;
        const double employeeRename = BestMs(3, [&] {
            const TEmployee shown = EmployeeOfRow(employees, employees.CurrentRow());
            TEmployee e = shown;
            const QString& old = shown.FullName;
            e.FullName = (turn++ % 2) ? old.left(old.size() - 1) : old + QStringLiteral("A");
            SaveEmployee(employees, e, shown, nullptr);
        });
        std::printf("employee_vouchers: %lld\n",
                    (long long)QueryInteger(TSQLStatement("select count(*) from transactlog where inchargeid=:e:")
                                                .SetInt64("e", employee)));
        PrintMs("employee_rename_with_copies", employeeRename);
    }

    // The place's own items only, and bills of our own, kept aside so that every delete starts from
    // the same rows, put back untimed.
    ExecSQL(TSQLStatement("delete from item where alias='BENCH'"));
    ExecSQL(TSQLStatement("delete from itemasm"));
    std::vector<int64_t> all;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from item order by pkid")); !ds.Eof(); ds.Next())
        all.push_back(ds.AsInt64(0));
    constexpr size_t kProducts = 3540, kPartsEach = 3;
    const size_t partPool = all.size() - kProducts;
    {
        Transaction tx(db);
        for (size_t p = 0; p < kProducts; ++p) {
            const int64_t product = all[all.size() - 1 - p];
            for (size_t k = 0; k < kPartsEach; ++k)
                ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty, revision) values "
                                      "(:i:, :n:, :p:, 1, 1)")
                            .SetInt64("i", product)
                            .SetInt64("n", int64_t(k) + 1)
                            .SetInt64("p", all[(p * kPartsEach + k) * 7919 % partPool]));
            ExecSQL(TSQLStatement("update item set autoasm='Y' where pkid=:i:").SetInt64("i", product));
        }
        tx.Commit();
    }
    db.ExecScript(QStringLiteral("create temp table benchitem as select * from main.item"));
    db.ExecScript(QStringLiteral("create temp table benchitemasm as select * from main.itemasm order by rowid"));
    const auto putBack = [&](bool bills) {
        Transaction tx(db);
        ExecSQL(TSQLStatement("delete from main.item"));
        ExecSQL(TSQLStatement("insert into main.item select * from temp.benchitem"));
        ExecSQL(TSQLStatement("delete from main.itemasm"));
        if (bills)
            ExecSQL(TSQLStatement("insert into main.itemasm select * from temp.benchitemasm order by rowid"));
        tx.Commit();
        items.Refresh();
        SettleDisk();
    };
    const TMasterListDescription itemList = ItemListDescription();
    const auto deleteShown = [&] {
        (void)itemList.DeleteAllQuestion(items.ShownIds(itemList.DeleteAllKeeps));
        items.DeleteAllShown(itemList.DeleteAllAlso, itemList.DeleteAllKeeps);
    };
    // A delete lasts a few hundredths of a second, over which a busy neighbour can slow either side
    // by half: a turn times kDeleteRunsATurn of each, the two sides by turns (without, with, with,
    // without, and the other way round in the next turn, so a spell of a busy machine falls on
    // both alike), and sets their sums against each other; the bar holds the median of the turns.
    constexpr int kDeleteTurns = 5, kDeleteRunsATurn = 4;
    const auto measureDeleteAll = [&](const char* name, const TRowPredicate& shown, bool bar) {
        items.SetFilter(shown);
        std::vector<double> withoutAll, withAll, withSums, withoutSums;
        int count = 0;
        int64_t lines = 0, linesLeft = 0;
        const auto timeOne = [&](bool bills) {
            putBack(bills);
            if (bills)
                lines = QueryInteger(TSQLStatement("select count(*) from itemasm"));
            else
                count = items.Count();
            const double ms = TimeMs(deleteShown);
            (bills ? withAll : withoutAll).push_back(ms);
            if (bills)
                linesLeft = QueryInteger(TSQLStatement("select count(*) from itemasm"));
            return ms;
        };
        for (int turn = 0; turn < kDeleteTurns; ++turn) {
            double without = 0, with = 0;
            for (int run = 0; run < 2 * kDeleteRunsATurn; ++run) {
                // without, with, with, without, ... in even turns; with, without, ... in odd ones.
                const bool bills = (run % 2 == 0) != ((run / 2 + turn) % 2 == 0);
                (bills ? with : without) += timeOne(bills);
            }
            withSums.push_back(with);
            withoutSums.push_back(without);
        }
        std::printf("%s: %d items shown, bills of %lld lines, %lld left\n", name, count, (long long)lines,
                    (long long)linesLeft);
        PrintMs(BenchName("%s_%d", name, count), Median(withoutAll));
        PrintMs(BenchName("%s_%d_with_bills", name, count), Median(withAll));
        const std::string ratio = BenchName("%s_with_bills_vs_without", name);
        std::printf("# %s turns (with/without ms, %d runs each):", ratio.c_str(), kDeleteRunsATurn);
        std::vector<double> ratios;
        for (size_t i = 0; i < withSums.size(); ++i) {
            std::printf(" %.0f/%.0f", withSums[i], withoutSums[i]);
            ratios.push_back(withSums[i] / withoutSums[i]);
        }
        std::printf("\n");
        if (bar)
            PrintBar(ratio, Median(ratios), 1.5);
        else
            PrintNotBar(ratio, Median(ratios));
        PrintNotBar(ratio + "_best_vs_best", *std::min_element(withAll.begin(), withAll.end()) /
                                                 *std::min_element(withoutAll.begin(), withoutAll.end()));
    };
    measureDeleteAll("item_list_delete_all", {}, true);
    measureDeleteAll(
        "item_list_delete_every_other", [](const TMasterTable& t, int row) { return t.RowId(row) % 2 == 0; }, false);
    items.SetFilter({});
    return 0;
}
