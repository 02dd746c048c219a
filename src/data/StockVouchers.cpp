#include "data/StockVouchers.h"

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/TableWriters.h"

#include <QSet>

#include <algorithm>
#include <map>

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

namespace {

const QString kAssemblyProductIn = QStringLiteral("조립입고");

// A part as an assembly line's stored issue row has it.
struct StoredPart
{
    int64_t ItemId = 0;
    int64_t Place = 0; // among the line's parts, as the bill numbered them when it was posted
    Money Quantity;
    Money Value;
    bool Gone = false; // its item was deleted since
};

// What a line was posted with: its product's row and the parts' rows before it.
struct StoredAssemblyLine
{
    int64_t ProductId = 0;
    Money Quantity;
    std::vector<StoredPart> Parts;
};

using StoredAssemblyLines = std::map<int64_t, StoredAssemblyLine>; // by the product's stock row

// The voucher's stored lines that the lines name by their stock rows (none for new lines).
StoredAssemblyLines storedAssemblyLines(int64_t transactId, const std::vector<TAssemblyVoucherLine>& lines)
{
    StoredAssemblyLines stored;
    if (std::none_of(lines.begin(), lines.end(), [](const TAssemblyVoucherLine& l) { return l.StockRowId > 0; }))
        return stored;
    StoredAssemblyLine line;
    int64_t base = 0;
    // Each line's product row follows its parts' rows, numbered on from the line before.
    for (DataSet ds = OpenDataSet(TSQLStatement("select t.pkid, t.itemid, t.itemno, t.invtype2, t.quantityin, "
                                                "t.quantityout, t.stockvalue, not exists (select 1 from item b where "
                                                "b.pkid=t.itemid) from inventorytrack t where t.transactid=:t: "
                                                "order by t.itemno")
                                      .SetInt64("t", transactId));
         !ds.Eof(); ds.Next()) {
        if (ds.AsString(3) != kAssemblyProductIn) {
            line.Parts.push_back(
                {ds.AsInt64(1), ds.AsInt64(2) - base, ds.AsMoney(5), ds.AsMoney(6), ds.AsInt64(7) != 0});
            continue;
        }
        line.ProductId = ds.AsInt64(1);
        line.Quantity = ds.AsMoney(4);
        stored[ds.AsInt64(0)] = std::move(line);
        line = StoredAssemblyLine();
        base = ds.AsInt64(2);
    }
    return stored;
}

// The stored line a line posts again as it was stored: the same product and quantity.
const StoredAssemblyLine* storedAsIs(const StoredAssemblyLines& stored, const TAssemblyVoucherLine& l)
{
    const auto it = stored.find(l.StockRowId);
    if (it == stored.end() || it->second.ProductId != l.ItemId ||
        it->second.Quantity != AssemblyVoucherRules::Stored(l.Quantity))
        return nullptr;
    return &it->second;
}

} // namespace

std::vector<TAssemblyVoucherLine> AssemblyVoucherRules::LoadLines(int64_t transactId)
{
    std::vector<TAssemblyVoucherLine> lines;
    // In the order they were stored, so lines showing the same number keep theirs.
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select a.itemno, a.itemid, b.itemname, b.subitemname, b.shortname, b.stockunit, a.qty, "
                           "b.pkid is null or exists (select 1 from itemasm m where m.itemid=a.itemid and not "
                           "exists (select 1 from item p where p.pkid=m.asmitemid)) "
                           "from assemblyitem a left join item b on a.itemid=b.pkid where a.asmno=:id: "
                           "order by a.rowid")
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
    // A line's product row is the first not yet taken of its product and quantity (else of its
    // product), in the order the lines were posted: neither a number shown twice, nor a line
    // numbered below the one posted before it, nor lines copied over in another order (a closing)
    // part a line from its rows.
    struct ProductRow
    {
        int64_t Id, ItemId;
        Money Quantity, Value;
        bool Taken = false;
    };
    std::vector<ProductRow> rows;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid, itemid, quantityin, stockvalue from inventorytrack "
                                                "where transactid=:id: and invtype2=:in: order by itemno")
                                      .SetInt64("id", transactId)
                                      .SetString("in", kAssemblyProductIn));
         !ds.Eof(); ds.Next())
        rows.push_back({ds.AsInt64(0), ds.AsInt64(1), ds.AsMoney(2), ds.AsMoney(3)});
    for (TAssemblyVoucherLine& l : lines) {
        const auto free = [&l](bool sameQuantity) {
            return [&l, sameQuantity](const ProductRow& r) {
                return !r.Taken && r.ItemId == l.ItemId && (!sameQuantity || r.Quantity == l.Quantity);
            };
        };
        auto row = std::find_if(rows.begin(), rows.end(), free(true));
        if (row == rows.end())
            row = std::find_if(rows.begin(), rows.end(), free(false));
        if (row == rows.end())
            continue;
        row->Taken = true;
        l.StockRowId = row->Id;
        l.Value = row->Value;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const TAssemblyVoucherLine& a, const TAssemblyVoucherLine& b) { return a.ItemNo < b.ItemNo; });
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
    // Read before the rows go: a part deleted since lives on only in them.
    const StoredAssemblyLines stored = storedAssemblyLines(transactId, lines);
    ExecSQL(TSQLStatement("delete from assemblyitem where asmno=:id:").SetInt64("id", transactId));
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:id:").SetInt64("id", transactId));
    for (TAssemblyVoucherLine& l : lines) {
        l.Quantity = Stored(l.Quantity);
        // The line's quantity is the stored one, so a part's share per unit of its product gives
        // back the stored row exactly: taken as it is, nothing is divided and rounded again.
        std::vector<TAssemblyKeptPart> kept;
        if (const StoredAssemblyLine* s = storedAsIs(stored, l))
            for (const StoredPart& p : s->Parts)
                if (p.Gone)
                    kept.push_back({p.ItemId, p.Quantity, p.Value});
        ExecSQL(TSQLStatement("insert into assemblyitem (asmno, itemno, itemid, qty) values (:a:, :n:, :i:, :q:)")
                    .SetInt64("a", transactId)
                    .SetInt64("n", l.ItemNo)
                    .SetInt64("i", l.ItemId)
                    .SetMoney("q", l.Quantity));
        l.Value = StockCostingRules::PostAssembly(transactId, l.ItemId, date, l.Quantity, kept);
        l.StockRowId = QueryInteger(TSQLStatement("select pkid from inventorytrack where transactid=:id: order by "
                                                  "itemno desc limit 1")
                                        .SetInt64("id", transactId));
    }
}

void AssemblyVoucherRules::RefuseDeletedItems(int64_t transactId, const std::vector<TNamedRow>& named,
                                              const std::vector<TAssemblyVoucherLine>& posted,
                                              const std::vector<TAssemblyPartName>& parts)
{
    // An item deleted since it was chosen would take stock into an item no list or report shows
    // any more. A part deleted since has nothing left to cost it from: a line posted again as
    // stored keeps it as its stored row had it; any other line would lose it without a word, in
    // the bill or not (its deletion takes it out of the bills).
    RefuseDeletedRows(NamedMaster::Item, named, kAssemblyItemGoneMessage);
    if (posted.empty())
        return;
    const StoredAssemblyLines stored = storedAssemblyLines(transactId, posted);
    std::vector<int64_t> products, remembered;
    for (const TAssemblyVoucherLine& l : posted)
        products.push_back(l.ItemId);
    for (const TAssemblyPartName& p : parts)
        remembered.push_back(p.Part.Id);
    // A bill may still name a part that is gone: deleted before its deletion took it out of the
    // bills, or by hand.
    std::multimap<int64_t, std::pair<int64_t, int64_t>> goneInBills; // product: part and its number
    for (DataSet ds = OpenDataSet(TSQLStatement("select a.itemid, a.asmitemid, a.asmitemno from itemasm a where "
                                                "a.itemid in (select value from json_each(:ids:)) and not exists "
                                                "(select 1 from item b where b.pkid=a.asmitemid) order by "
                                                "a.asmitemno")
                                      .SetString("ids", JsonIdArray(products)));
         !ds.Eof(); ds.Next())
        goneInBills.insert({ds.AsInt64(0), {ds.AsInt64(1), ds.AsInt64(2)}});
    QSet<int64_t> goneRemembered;
    if (!remembered.empty())
        for (DataSet ds = OpenDataSet(TSQLStatement("select value from json_each(:ids:) where not exists (select 1 "
                                                    "from item b where b.pkid=value)")
                                          .SetString("ids", JsonIdArray(remembered)));
             !ds.Eof(); ds.Next())
            goneRemembered.insert(ds.AsInt64(0));

    const auto refuse = [&](const TAssemblyVoucherLine& l, int64_t part, int64_t place) {
        const auto p = std::find_if(parts.begin(), parts.end(),
                                    [part](const TAssemblyPartName& n) { return n.Part.Id == part; });
        const QString name = p != parts.end() && !p->Part.Name.isEmpty() ? p->Part.Name
                             : place > 0                                 ? kAssemblyPartLine.arg(place)
                                                                         : kDeletedItemName;
        throw AppError(kAssemblyPartGoneMessage.arg(l.ItemName, name));
    };
    for (const TAssemblyVoucherLine& l : posted) {
        // Its stored rows gone: the voucher was saved elsewhere since, which refuses this copy.
        if (l.StockRowId > 0 && !stored.contains(l.StockRowId))
            continue;
        const StoredAssemblyLine* asStored = storedAsIs(stored, l);
        const auto [first, last] = goneInBills.equal_range(l.ItemId);
        for (auto it = first; it != last; ++it) {
            const int64_t part = it->second.first;
            if (!asStored || std::none_of(asStored->Parts.begin(), asStored->Parts.end(),
                                          [part](const StoredPart& p) { return p.Gone && p.ItemId == part; }))
                refuse(l, part, it->second.second);
        }
        if (asStored)
            continue;
        // Chosen anew, or its quantity changed: the parts its product had when it was chosen, or
        // when the line was posted, must all be there.
        for (const TAssemblyPartName& p : parts)
            if (p.ProductId == l.ItemId && goneRemembered.contains(p.Part.Id))
                refuse(l, p.Part.Id, 0);
        const auto s = stored.find(l.StockRowId);
        if (s != stored.end() && s->second.ProductId == l.ItemId)
            for (const StoredPart& p : s->second.Parts)
                if (p.Gone)
                    refuse(l, p.ItemId, p.Place);
    }
}

std::vector<TAssemblyPartName> AssemblyVoucherRules::PartNames(const std::vector<int64_t>& products)
{
    std::vector<TAssemblyPartName> parts;
    if (products.empty())
        return parts;
    for (DataSet ds = OpenDataSet(TSQLStatement("select distinct a.itemid, p.pkid, p.itemname from itemasm a join "
                                                "item p on p.pkid = a.asmitemid where a.itemid in (select value "
                                                "from json_each(:ids:))")
                                      .SetString("ids", JsonIdArray(products)));
         !ds.Eof(); ds.Next())
        parts.push_back({ds.AsInt64(0), {ds.AsInt64(1), ds.AsString(2)}});
    return parts;
}
