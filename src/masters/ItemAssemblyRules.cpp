#include "masters/ItemAssemblyRules.h"

#include "data/Database.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"

#include <algorithm>
#include <set>

TItemAssembly LoadItemAssembly(int64_t itemId)
{
    TItemAssembly bill;
    {
        DataSet head = OpenDataSet(
            TSQLStatement("select itemname, subitemname from item where pkid=:id:").SetInt64("id", itemId));
        if (!head.Eof())
            bill.Header = QStringLiteral("%1, %2").arg(head.AsString(0), head.AsString(1));
    }
    DataSet ds = OpenDataSet(
        TSQLStatement("select a.itemid, b.autoasm, a.asmitemno, a.asmitemid, c.itemname as asmitemname, "
                      "c.subitemname as asmsubitemname, c.stockunit as asmstockunit, a.asmqty, "
                      "ifnull(a.revision, 0) as revision from (itemasm a "
                      "left join item b on a.itemid=b.pkid) left join item c on a.asmitemid=c.pkid where "
                      "a.itemid=:id: order by a.asmitemno, a.rowid")
            .SetInt64("id", itemId));
    bool first = true;
    for (; !ds.Eof(); ds.Next()) {
        if (first)
            bill.AutoAsm = ds.AsString("autoasm") == u"Y";
        first = false;
        bill.Revision = std::max(bill.Revision, ds.AsInt64("revision"));
        if (ds.IsNull("asmitemid"))
            continue;
        TAssemblyLine line;
        line.No = ds.AsInteger("asmitemno");
        line.ItemName = ds.AsString("asmitemname");
        line.SubItemName = ds.AsString("asmsubitemname");
        line.Unit = ds.AsString("asmstockunit");
        line.Quantity = ds.AsMoney("asmqty");
        line.ComponentId = ds.AsInt64("asmitemid");
        bill.Lines.push_back(line);
    }
    return bill;
}

void SaveItemAssembly(int64_t itemId, const std::vector<TAssemblyLine>& lines, int64_t& revision)
{
    Database& db = DBConnection();
    Transaction tx(db);
    // The bill is written back whole: one saved elsewhere since this copy was loaded is not
    // written over. A bill made again after all its lines went starts at a number of its own.
    const int64_t stored = QueryIntegerDef(
        db, TSQLStatement("select ifnull(max(revision), 0) from itemasm where itemid=:id:").SetInt64("id", itemId), 0);
    if (stored != revision)
        throw AppError(kVoucherChangedMessage);
    const int64_t next = lines.empty() ? 0 : (stored > 0 ? stored + 1 : FirstRevision());
    if (ExecSQL(db, TSQLStatement("update item set autoasm='Y' where pkid=:id:").SetInt64("id", itemId)) == 0)
        throw AppError(kAssembledItemGone);
    // A part chosen in the editor and deleted elsewhere since would leave a bill no assembly of the
    // item can post; a part the stored bill already named stays as it was stored.
    std::set<int64_t> storedParts;
    for (DataSet ds = OpenDataSet(
             db, TSQLStatement("select asmitemid from itemasm where itemid=:id:").SetInt64("id", itemId));
         !ds.Eof(); ds.Next())
        storedParts.insert(ds.AsInt64(0));
    std::vector<TNamedRow> named;
    for (const TAssemblyLine& line : lines)
        if (!storedParts.contains(line.ComponentId))
            named.push_back({line.ComponentId, line.ItemName});
    RefuseDeletedRows(db, NamedMaster::Item, named);
    ExecSQL(db, TSQLStatement("delete from itemasm where itemid=:id:").SetInt64("id", itemId));
    for (const TAssemblyLine& line : lines)
        ExecSQL(db, TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty, revision) values (:id:, "
                                  ":no:, :comp:, :qty:, :rev:)")
                        .SetInt64("id", itemId)
                        .SetInt64("no", line.No)
                        .SetInt64("comp", line.ComponentId)
                        .SetMoney("qty", line.Quantity)
                        .SetInt64("rev", next));
    tx.Commit();
    revision = next;
}

QStringList ProductsUsingParts(const std::vector<int64_t>& partIds)
{
    QStringList products;
    if (partIds.empty())
        return products;
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select trim(ifnull(p.itemname, '') || ' ' || ifnull(p.subitemname, '')) from item p where "
                           "p.pkid in (select itemid from itemasm where asmitemid in (select value from "
                           "json_each(:ids:))) and p.pkid not in (select value from json_each(:ids:)) order by "
                           "p.itemname, p.subitemname, p.pkid")
                 .SetString("ids", JsonIdArray(partIds)));
         !ds.Eof(); ds.Next())
        products << ds.AsString(0);
    return products;
}

void RemovePartsFromBills(const std::vector<int64_t>& partIds)
{
    if (partIds.empty())
        return;
    Database& db = DBConnection();
    const QString parts = JsonIdArray(partIds);
    std::vector<int64_t> products;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select distinct itemid from itemasm where asmitemid in (select "
                                                    "value from json_each(:parts:))")
                                          .SetString("parts", parts));
         !ds.Eof(); ds.Next())
        products.push_back(ds.AsInt64(0));
    if (products.empty())
        return;
    ExecSQL(db, TSQLStatement("delete from itemasm where asmitemid in (select value from json_each(:parts:))")
                    .SetString("parts", parts));
    // In the order the bill editor shows the lines, so what it showed as line 3 of 4 is line 2
    // once line 2 went. A bill is written whole under one revision; one whose last line went keeps
    // none, as a bill saved empty does.
    ExecSQL(db, TSQLStatement(
                    "update itemasm set asmitemno = n.no, revision = n.rev from (select a.rowid as line, "
                    "row_number() over bill as no, case when max(ifnull(a.revision, 0)) over bill > 0 then "
                    "max(ifnull(a.revision, 0)) over bill + 1 else :first: end as rev from itemasm a where "
                    "a.itemid in (select value from json_each(:products:)) window bill as (partition by a.itemid "
                    "order by a.asmitemno, a.rowid rows between unbounded preceding and unbounded following)) n "
                    "where itemasm.rowid = n.line")
                    .SetString("products", JsonIdArray(products))
                    .SetInt64("first", FirstRevision()));
}

void RenumberAssemblyLines(std::vector<TAssemblyLine>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].No = int(i) + 1;
}

int DeleteAssemblyLine(std::vector<TAssemblyLine>& lines, int index)
{
    if (index < 0 || index >= int(lines.size()))
        return lines.empty() ? -1 : index;
    lines.erase(lines.begin() + index);
    RenumberAssemblyLines(lines);
    if (lines.empty())
        return -1;
    return std::min(index, int(lines.size()) - 1);
}

std::optional<Money> ParseAssemblyQuantity(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.contains(u','))
        return std::nullopt;
    return Money::parse(t);
}
