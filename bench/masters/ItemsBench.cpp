// The item and employee rules on a copy of the generated business place:
// - reading the whole item table, as the item list and an editor opened by id do;
// - the item editor's three lists (codes, names, specifications of a code) from that table;
// - carrying an item name to 2,000 rows in one transaction, against one autocommitted UPDATE
//   per row as the rows were first posted;
// - writing a 20-line bill of materials in one transaction, against autocommitted statements;
// - renaming an employee with the copies into the vouchers and journal rows.

#include "masters/EmployeeRules.h"
#include "masters/ItemAssemblyRules.h"
#include "masters/ItemRules.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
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

    // Ours: the edited row and its namesakes in one transaction.
    int flip = 0;
    const double rename = BestMs(3, [&] {
        items.Locate(ids[0]);
        TItemFields f = ItemOfRow(items, items.CurrentRow());
        const QString old = f.ItemName;
        f.ItemName = (flip++ % 2) ? name : name + QStringLiteral("X");
        SaveItemFields(items, f, &old);
    });
    PrintMs("item_rename_2000_rows", rename);
    // Reference: one autocommitted UPDATE per row.
    const double renameRef = BestMs(1, [&] {
        for (int64_t id : ids)
            ExecSQL(TSQLStatement("update item set itemname=:n: where pkid=:id:")
                        .SetString("n", QStringLiteral("벤치품목Y"))
                        .SetInt64("id", id));
    });
    PrintMs("item_rename_2000_rows_row_by_row", renameRef);
    PrintNotBar("item_rename_2000_rows_vs_autocommit_row_by_row", rename / renameRef);

    std::vector<TAssemblyLine> lines;
    for (int i = 0; i < 20; ++i) {
        TAssemblyLine line;
        line.No = i + 1;
        line.ComponentId = ids[size_t(i + 1)];
        line.Quantity = Money::fromInt(i + 1);
        lines.push_back(line);
    }
    const double bill = BestMs(5, [&] { SaveItemAssembly(ids[0], lines); });
    PrintMs("bill_save_20_lines", bill);
    const double billRef = BestMs(5, [&] {
        ExecSQL(TSQLStatement("delete from itemasm where itemid=:id:").SetInt64("id", ids[0]));
        for (const TAssemblyLine& line : lines)
            ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:id:, :no:, "
                                  ":c:, :q:)")
                        .SetInt64("id", ids[0])
                        .SetInt64("no", line.No)
                        .SetInt64("c", line.ComponentId)
                        .SetMoney("q", line.Quantity));
        ExecSQL(TSQLStatement("update item set autoasm='Y' where pkid=:id:").SetInt64("id", ids[0]));
    });
    PrintMs("bill_save_20_lines_autocommit", billRef);
    PrintNotBar("bill_save_20_lines_vs_autocommit", bill / billRef);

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
            TEmployee e = EmployeeOfRow(employees, employees.CurrentRow());
            const QString old = e.FullName;
            e.FullName = (turn++ % 2) ? old.left(old.size() - 1) : old + QStringLiteral("A");
            SaveEmployee(employees, e, old, nullptr);
        });
        std::printf("employee_vouchers: %lld\n",
                    (long long)QueryInteger(TSQLStatement("select count(*) from transactlog where inchargeid=:e:")
                                                .SetInt64("e", employee)));
        PrintMs("employee_rename_with_copies", employeeRename);
    }
    return 0;
}
