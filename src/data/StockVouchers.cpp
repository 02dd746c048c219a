#include "data/StockVouchers.h"

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/TableWriters.h"

#include <QSet>

#include <algorithm>

namespace {

Money twoDecimals(Money value)
{
    return Money::parse(value.format(2, false)).value_or(Money());
}

void deleteAdjustment(const QString& ymd)
{
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:t: and transactdate=:d:")
                .SetInt64("t", kAdjustmentTransactId)
                .SetString("d", ymd));
    ExecSQL(TSQLStatement("delete from invadjust where transactdate=:d:").SetString("d", ymd));
}

int64_t storedRevision(const QString& ymd)
{
    DataSet ds = OpenDataSet(TSQLStatement("select ifnull(revision, 0) from invadjust where transactdate=:d:")
                                 .SetString("d", ymd));
    return ds.Eof() ? StockAdjustmentRules::kNoAdjustment : ds.AsInt64(0);
}

// The stored revision, when it is the one the copy was loaded with.
int64_t checkRevision(const QString& ymd, int64_t loaded)
{
    const int64_t stored = storedRevision(ymd);
    if (stored != loaded)
        throw AppError(kVoucherChangedMessage);
    return stored;
}

} // namespace

std::vector<TAdjustmentRow> StockAdjustmentRules::Load(const QDate& date, bool adjustedOnly)
{
    const QString ymd = DateToYmdStr(date);
    TSQLStatement sql(
        "select a.pkid, a.alias, a.itemname, a.subitemname, a.shortname, a.purchaseprice, c.prc, c.q0, b.q1, b.p1\n"
        "from (\n"
        "    select pkid, alias, itemname, subitemname, shortname, purchaseprice from item\n"
        "    union all\n"
        "    select distinct itemid, '', :gone:, '', '', 0 from inventorytrack\n"
        "    where transactdate=:trsdate: and transactid=:trsid: and itemid not in (select pkid from item)) a\n"
        "left join (\n"
        "    select itemid, quantityin as q1, unitprice as p1 from inventorytrack\n"
        "    where transactdate=:trsdate: and transactid=:trsid:) b on b.itemid=a.pkid\n"
        "left join (\n"
        "    select itemid, sum(quantityin-quantityout) as q0, sum(stockvalue) as prc from inventorytrack\n"
        "    where skey<:skey: group by itemid) c on c.itemid=a.pkid");
    if (adjustedOnly)
        sql.Add(QStringLiteral("where b.q1<>0"));
    sql.Add(QStringLiteral("order by a.alias, a.itemname, a.subitemname, a.shortname"));
    sql.SetString("trsdate", ymd)
        .SetInt64("trsid", kAdjustmentTransactId)
        .SetString("gone", kDeletedItemName)
        // Every row up to the end of the day except the adjustment rows themselves.
        .SetString("skey", ymd + QStringLiteral("4294967294"));
    std::vector<TAdjustmentRow> rows;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        TAdjustmentRow r;
        r.ItemId = ds.AsInt64(0);
        r.Alias = ds.AsString(1);
        r.ItemName = ds.AsString(2);
        r.SubItemName = ds.AsString(3);
        r.ShortName = ds.AsString(4);
        r.OnHand = ds.AsMoney(7);
        r.Quantity = ds.AsMoney(8);
        if (!ds.IsNull(9))
            r.Price = ds.AsMoney(9);
        else if (ds.IsNull(6))
            r.Price = ds.AsMoney(5);
        else
            r.Price = DivideOrZero(ds.AsMoney(6), r.OnHand);
        rows.push_back(std::move(r));
    }
    return rows;
}

bool StockAdjustmentRules::Exists(const QDate& date)
{
    return QueryIntegerDef(TSQLStatement("select count(*) from invadjust where transactdate=:d:")
                               .SetString("d", DateToYmdStr(date)),
                           0) > 0;
}

QString StockAdjustmentRules::Remark(const QDate& date)
{
    return QueryStringDef(TSQLStatement("select remark from invadjust where transactdate=:d:")
                              .SetString("d", DateToYmdStr(date)),
                          QString());
}

int64_t StockAdjustmentRules::Revision(const QDate& date)
{
    return storedRevision(DateToYmdStr(date));
}

void StockAdjustmentRules::Delete(const QDate& date)
{
    Transaction tx(DBConnection());
    deleteAdjustment(DateToYmdStr(date));
    tx.Commit();
}

QString StockAdjustmentRules::Summary(const TAdjustmentRow& first, int count)
{
    const QString text = (first.ItemName + u' ' + first.SubItemName + u' ' + first.ShortName).trimmed();
    return count >= 2 ? QStringLiteral("%1 외 %2 건").arg(text).arg(count - 1) : text;
}

int StockAdjustmentRules::Save(const QDate& openedDate, int64_t openedRevision, const QDate& date,
                               int64_t& revision, const QString& remark, const std::vector<TAdjustmentRow>& rows)
{
    if (!date.isValid())
        throw AppError(kBadDateMessage);
    if (!openedDate.isValid() &&
        std::all_of(rows.begin(), rows.end(), [](const TAdjustmentRow& r) { return r.Quantity.isZero(); }))
        throw AppError(kNothingToSaveMessage);
    const QString ymd = DateToYmdStr(date);
    const QString opened = openedDate.isValid() ? DateToYmdStr(openedDate) : ymd;
    Transaction tx(DBConnection());
    if (opened != ymd)
        checkRevision(opened, openedRevision);
    const int64_t stored = checkRevision(ymd, revision);
    const int64_t next = stored > 0 ? stored + 1 : FirstRevision();
    // The lines stored on either date keep their items, deleted since or not; an item deleted
    // meanwhile is refused only where this save adjusts it anew.
    QSet<int64_t> storedItems;
    for (DataSet ds = OpenDataSet(TSQLStatement("select distinct itemid from inventorytrack where transactid=:t: and "
                                                "transactdate in (:o:, :d:)")
                                      .SetInt64("t", kAdjustmentTransactId)
                                      .SetString("o", opened)
                                      .SetString("d", ymd));
         !ds.Eof(); ds.Next())
        storedItems.insert(ds.AsInt64(0));
    std::vector<TNamedRow> adjusted;
    for (const TAdjustmentRow& r : rows)
        if (!r.Quantity.isZero() && !storedItems.contains(r.ItemId))
            adjusted.push_back({r.ItemId, r.ItemName.isEmpty() ? r.Alias : r.ItemName});
    RefuseDeletedRows(NamedMaster::Item, adjusted, kAdjustmentItemGoneMessage);
    if (opened != ymd)
        deleteAdjustment(opened);
    deleteAdjustment(ymd);
    int count = 0;
    Money amount;
    const TAdjustmentRow* first = nullptr;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TAdjustmentRow& r = rows[i];
        if (r.Quantity.isZero())
            continue;
        ++count;
        amount += RoundAmount(r.Quantity * r.Price);
        if (!first)
            first = &r;
        TInventoryLine line;
        line.TransactDate = ymd;
        line.TransactId = kAdjustmentTransactId;
        line.ItemNo = int64_t(i) + 1;
        line.ItemId = r.ItemId;
        line.InvType = kAdjustmentInvType;
        line.InvType2 = kAdjustmentInvType;
        line.QuantityIn = r.Quantity;
        line.UnitPrice = r.Price;
        line.StockValue = r.Quantity * r.Price;
        line.SKey = SortKey(ymd, kAdjustmentTransactId, line.ItemNo);
        TInventoryController::Insert(line);
    }
    ExecSQL(TSQLStatement("insert into invadjust (transactdate, remark, summary, amount, revision) values (:d:, :r:, "
                          ":s:, :a:, :rev:)")
                .SetString("d", ymd)
                .SetString("r", remark)
                .SetString("s", first ? Summary(*first, count) : QString())
                .SetMoney("a", twoDecimals(amount))
                .SetInt64("rev", next));
    tx.Commit();
    revision = next;
    return count;
}

std::vector<TAssemblyVoucherLine> AssemblyVoucherRules::LoadLines(int64_t transactId)
{
    std::vector<TAssemblyVoucherLine> lines;
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select a.itemno, a.itemid, b.itemname, b.subitemname, b.shortname, b.stockunit, a.qty, "
                           "b.pkid is null or exists (select 1 from itemasm m where m.itemid=a.itemid and not "
                           "exists (select 1 from item p where p.pkid=m.asmitemid)) "
                           "from assemblyitem a left join item b on a.itemid=b.pkid where a.asmno=:id: "
                           "order by a.itemno")
                 .SetInt64("id", transactId));
         !ds.Eof(); ds.Next()) {
        TAssemblyVoucherLine l;
        l.ItemNo = ds.AsInt64(0);
        l.ItemId = ds.AsInt64(1);
        l.ItemName = ds.AsString(2);
        l.SubItemName = ds.AsString(3);
        l.ShortName = ds.AsString(4);
        l.StockUnit = ds.AsString(5);
        l.Quantity = ds.AsMoney(6);
        l.Deleted = ds.AsInt64(7) != 0;
        lines.push_back(std::move(l));
    }
    // Each line's product row follows its parts, so the products in stock-row order are the
    // lines in their order.
    size_t i = 0;
    for (DataSet ds = OpenDataSet(TSQLStatement("select stockvalue from inventorytrack where transactid=:id: and "
                                                "invtype2='조립입고' order by itemno")
                                      .SetInt64("id", transactId));
         !ds.Eof() && i < lines.size(); ds.Next())
        lines[i++].Value = ds.AsMoney(0);
    return lines;
}

Money AssemblyVoucherRules::Stored(Money value)
{
    return twoDecimals(value);
}

void AssemblyVoucherRules::WriteLines(int64_t transactId, const QDate& date, std::vector<TAssemblyVoucherLine>& lines)
{
    for (const TAssemblyVoucherLine& l : lines)
        if (l.ItemId <= 0)
            throw AppError(kAssemblyNoItemMessage.arg(l.ItemNo));
    ExecSQL(TSQLStatement("delete from assemblyitem where asmno=:id:").SetInt64("id", transactId));
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:id:").SetInt64("id", transactId));
    for (TAssemblyVoucherLine& l : lines) {
        l.Quantity = Stored(l.Quantity);
        ExecSQL(TSQLStatement("insert into assemblyitem (asmno, itemno, itemid, qty) values (:a:, :n:, :i:, :q:)")
                    .SetInt64("a", transactId)
                    .SetInt64("n", l.ItemNo)
                    .SetInt64("i", l.ItemId)
                    .SetMoney("q", l.Quantity));
        l.Value = StockCostingRules::PostAssembly(transactId, l.ItemId, date, l.Quantity);
    }
}

void AssemblyVoucherRules::RefuseDeletedItems(const std::vector<TNamedRow>& named, const std::vector<TNamedRow>& posted,
                                              const std::vector<TNamedRow>& parts)
{
    // An item deleted since it was chosen would take stock into an item no list or report shows
    // any more; a part deleted since, whenever the line was chosen, has lost what it would be
    // costed from.
    RefuseDeletedRows(NamedMaster::Item, named, kAssemblyItemGoneMessage);
    if (posted.empty())
        return;
    std::vector<int64_t> ids;
    for (const TNamedRow& l : posted)
        ids.push_back(l.Id);
    const DataSet gone = OpenDataSet(
        TSQLStatement("select j.key, a.asmitemid, a.asmitemno from json_each(:ids:) j join itemasm a on a.itemid = "
                      "j.value where not exists (select 1 from item b where b.pkid = a.asmitemid) order by j.key, "
                      "a.asmitemno limit 1")
            .SetString("ids", JsonIdArray(ids)));
    if (gone.Eof())
        return;
    const int64_t partId = gone.AsInt64(1);
    const auto part = std::find_if(parts.begin(), parts.end(), [partId](const TNamedRow& p) { return p.Id == partId; });
    const QString partName = part != parts.end() && !part->Name.isEmpty() ? part->Name
                                                                           : kAssemblyPartLine.arg(gone.AsInt64(2));
    throw AppError(kAssemblyPartGoneMessage.arg(posted[size_t(gone.AsInt64(0))].Name, partName));
}

std::vector<TNamedRow> AssemblyVoucherRules::PartNames(const std::vector<int64_t>& products)
{
    std::vector<TNamedRow> parts;
    if (products.empty())
        return parts;
    for (DataSet ds = OpenDataSet(TSQLStatement("select distinct p.pkid, p.itemname from itemasm a join item p on "
                                                "p.pkid = a.asmitemid where a.itemid in (select value from "
                                                "json_each(:ids:))")
                                      .SetString("ids", JsonIdArray(products)));
         !ds.Eof(); ds.Next())
        parts.push_back({ds.AsInt64(0), ds.AsString(1)});
    return parts;
}
