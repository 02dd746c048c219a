#include "masters/ItemAssemblyRules.h"

#include "data/Database.h"
#include "data/DataSet.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"

#include <algorithm>
#include <set>
#include <tuple>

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
    for (const TAssemblyLine& line : lines) {
        // A line without its item would refuse every assembly of the product.
        if (line.ComponentId <= 0)
            throw AppError(kAssemblyLineWithoutItem.arg(line.No));
    }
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

namespace {

struct TBillLine
{
    int64_t Row, Product, Part, No, Revision;
};

// Every line of every bill, in the order of their rows. Taking parts out of the bills reads them once
// however many parts go: the part column has no index, so a statement per part would read every
// bill once per part, and a bound list of thousands of keys costs the engine more than this read.
std::vector<TBillLine> billLines(Database& db)
{
    std::vector<TBillLine> lines;
    PreparedStatement read =
        db.Prepare(QStringLiteral("select rowid, itemid, asmitemid, asmitemno, revision from itemasm order by rowid"));
    sqlite3_stmt* row = read.handle();
    while (read.Step())
        lines.push_back(
            {CellInt64(row, 0), CellInt64(row, 1), CellInt64(row, 2), CellInt64(row, 3), CellInt64(row, 4)});
    return lines;
}

std::vector<int64_t> sortedIds(std::vector<int64_t> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool holds(const std::vector<int64_t>& sorted, int64_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

} // namespace

QStringList ProductsUsingParts(const std::vector<int64_t>& partIds)
{
    QStringList products;
    if (partIds.empty())
        return products;
    Database& db = DBConnection();
    const std::vector<int64_t> parts = sortedIds(partIds);
    std::set<int64_t> staying;
    for (const TBillLine& line : billLines(db))
        if (holds(parts, line.Part) && !holds(parts, line.Product))
            staying.insert(line.Product);
    if (staying.empty())
        return products;
    for (DataSet ds = OpenDataSet(
             db, TSQLStatement("select trim(ifnull(itemname, '') || ' ' || ifnull(subitemname, '')) from item where "
                               "pkid in (select value from json_each(:ids:)) order by itemname, subitemname, pkid")
                     .SetString("ids", JsonIdArray({staying.begin(), staying.end()})));
         !ds.Eof(); ds.Next())
        products << ds.AsString(0);
    return products;
}

void RemovePartsFromBills(const std::vector<int64_t>& partIds)
{
    if (partIds.empty())
        return;
    Database& db = DBConnection();
    // The lines are read and removed under one write lock, so the rows between two that go are
    // the ones read.
    Transaction tx(db);
    const std::vector<int64_t> parts = sortedIds(partIds);
    const std::vector<TBillLine> lines = billLines(db);
    // A bill is written in one go, so its lines are neighbouring rows, and many parts going leave
    // long runs of rows that all go: each run is one range delete, several times cheaper than a
    // delete per row.
    std::set<int64_t> products;
    PreparedStatement remove = db.Prepare(QStringLiteral("delete from itemasm where rowid between ?1 and ?2"));
    for (size_t first = 0, end = 0; first < lines.size(); first = end) {
        if (!holds(parts, lines[first].Part)) {
            end = first + 1;
            continue;
        }
        for (end = first; end < lines.size() && holds(parts, lines[end].Part); ++end)
            products.insert(lines[end].Product);
        remove.Bind(1, lines[first].Row);
        remove.Bind(2, lines[end - 1].Row);
        remove.Step();
        remove.Reset();
    }
    // The lines left in those bills are numbered from 1 in the order the bill editor shows them,
    // so what it showed as line 3 of 4 is line 2 once line 2 went; a bill is written whole under
    // one revision.
    std::vector<TBillLine> left;
    for (const TBillLine& line : lines)
        if (products.contains(line.Product) && !holds(parts, line.Part))
            left.push_back(line);
    std::sort(left.begin(), left.end(), [](const TBillLine& a, const TBillLine& b) {
        return std::tie(a.Product, a.No, a.Row) < std::tie(b.Product, b.No, b.Row);
    });
    PreparedStatement renumber =
        db.Prepare(QStringLiteral("update itemasm set asmitemno=?1, revision=?2 where rowid=?3"));
    for (size_t first = 0, end = 0; first < left.size(); first = end) {
        int64_t revision = 0;
        for (end = first; end < left.size() && left[end].Product == left[first].Product; ++end)
            revision = std::max(revision, left[end].Revision);
        renumber.Bind(2, revision > 0 ? revision + 1 : FirstRevision());
        for (size_t i = first; i < end; ++i) {
            renumber.Bind(1, int64_t(i - first) + 1);
            renumber.Bind(3, left[i].Row);
            renumber.Step();
            renumber.Reset();
        }
    }
    tx.Commit();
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
