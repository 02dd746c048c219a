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
#include <set>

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

// What a line was posted with: its product's stock row and its parts' rows numbered before it.
struct PostedLine
{
    int64_t ProductId = 0;
    Money Quantity;
    Money Value;
    bool Linked = false; // a stored line names its product's row
    std::vector<TAssemblyPostedPart> Parts; // in the order they went out

    bool HasGonePart() const
    {
        return std::any_of(Parts.begin(), Parts.end(), [](const TAssemblyPostedPart& p) { return p.Gone; });
    }
    // The place of the first part posted without an item (an older program took a bill line saved
    // without one for item 0), 0 when none was.
    int64_t PartWithoutItem() const
    {
        const auto it =
            std::find_if(Parts.begin(), Parts.end(), [](const TAssemblyPostedPart& p) { return p.ItemId <= 0; });
        return it == Parts.end() ? 0 : int64_t(it - Parts.begin()) + 1;
    }
};

using PostedLines = std::map<int64_t, PostedLine>; // by the number of the product's row

// Every line the voucher's stock rows hold, in the order they were posted: PostAssembly numbers a
// line's parts on from the rows of the line before, then its product's row.
PostedLines postedLines(int64_t transactId)
{
    PostedLines posted;
    PostedLine line;
    for (DataSet ds = OpenDataSet(TSQLStatement("select t.itemno, t.itemid, t.invtype2, t.quantityin, t.quantityout, "
                                                "t.stockvalue, not exists (select 1 from item b where b.pkid=t.itemid), "
                                                "exists (select 1 from assemblyitem a where a.asmno=t.transactid and "
                                                "a.stockitemno=t.itemno) from inventorytrack t where t.transactid=:t: "
                                                "order by t.itemno")
                                      .SetInt64("t", transactId));
         !ds.Eof(); ds.Next()) {
        if (ds.AsString(2) != kAssemblyProductIn) {
            // A row of no item names no deleted part.
            line.Parts.push_back({ds.AsInt64(1), ds.AsMoney(4), ds.AsMoney(5), ds.AsInt64(1) > 0 && ds.AsInt64(6) != 0});
            continue;
        }
        line.ProductId = ds.AsInt64(1);
        line.Quantity = ds.AsMoney(3);
        line.Value = ds.AsMoney(5);
        line.Linked = ds.AsInt64(7) != 0;
        posted[ds.AsInt64(0)] = std::move(line);
        line = PostedLine();
    }
    return posted;
}

// The rows the line was posted with, where it names them and its product and quantity are still
// the ones they were posted for.
const PostedLine* postedAsIs(const PostedLines& posted, const TAssemblyVoucherLine& l)
{
    if (l.StockItemNo <= 0)
        return nullptr;
    const auto it = posted.find(l.StockItemNo);
    if (it == posted.end() || it->second.ProductId != l.ItemId ||
        it->second.Quantity != AssemblyVoucherRules::Stored(l.Quantity))
        return nullptr;
    return &it->second;
}

// The stored rows a line to be posted again went out with, told by the number of its product's row
// the line keeps (LoadLines gives one to a line stored before lines kept it only where it cannot be
// mistaken): the one place a line posted again is tied to rows.
struct RowsOfLine
{
    // Its own rows, where its product and quantity are still the ones they were posted for.
    const PostedLine* AsPosted = nullptr;
    // Its own rows where its product is unchanged; for a stored line tied to none, every set of its
    // product's rows that no line names, since any of them may be its own; none for a line chosen anew.
    std::vector<const PostedLine*> WentOutWith;
    // More than one set of rows, or more than one line tied to none, could be whose: which went out
    // with a part cannot be told.
    bool Untold = false;
};

RowsOfLine rowsOf(const PostedLines& stored, const std::vector<TAssemblyVoucherLine>& lines,
                  const TAssemblyVoucherLine& l)
{
    RowsOfLine rows;
    if (l.StockItemNo > 0) {
        rows.AsPosted = postedAsIs(stored, l);
        const auto own = stored.find(l.StockItemNo);
        if (own != stored.end() && own->second.ProductId == l.ItemId)
            rows.WentOutWith.push_back(&own->second);
        return rows;
    }
    if (!l.Stored)
        return rows;
    const auto namedByALine = [&](int64_t no) {
        return std::any_of(lines.begin(), lines.end(),
                           [no](const TAssemblyVoucherLine& o) { return o.StockItemNo > 0 && o.StockItemNo == no; });
    };
    for (const auto& [no, posted] : stored)
        if (!posted.Linked && !namedByALine(no) && posted.ProductId == l.ItemId)
            rows.WentOutWith.push_back(&posted);
    const auto tiedToNone = std::count_if(lines.begin(), lines.end(), [&](const TAssemblyVoucherLine& o) {
        return o.Stored && o.StockItemNo <= 0 && o.ItemId == l.ItemId;
    });
    rows.Untold = rows.WentOutWith.size() > 1 || tiedToNone > 1;
    return rows;
}

// What the items table says today of the lines' parts: the lines of their products' bills that name
// no item there (a part deleted before deletions took parts out of the bills, or a line saved
// without its item), and the parts the lines read when they were loaded or chosen that are gone.
struct GoneParts
{
    struct BillLine
    {
        int64_t Part, Place;
    };
    std::multimap<int64_t, BillLine> Bills; // by product
    QSet<int64_t> Read;
};

GoneParts goneParts(const std::vector<TAssemblyVoucherLine>& lines)
{
    GoneParts gone;
    std::vector<int64_t> products, read;
    for (const TAssemblyVoucherLine& l : lines) {
        products.push_back(l.ItemId);
        for (const TNamedRow& p : l.Parts)
            read.push_back(p.Id);
    }
    for (DataSet ds = OpenDataSet(TSQLStatement("select a.itemid, a.asmitemid, a.asmitemno from itemasm a where "
                                                "a.itemid in (select value from json_each(:ids:)) and not exists "
                                                "(select 1 from item b where b.pkid=a.asmitemid) order by "
                                                "a.asmitemno")
                                      .SetString("ids", JsonIdArray(products)));
         !ds.Eof(); ds.Next())
        gone.Bills.insert({ds.AsInt64(0), {ds.AsInt64(1), ds.AsInt64(2)}});
    if (!read.empty())
        for (DataSet ds = OpenDataSet(TSQLStatement("select value from json_each(:ids:) where not exists (select 1 "
                                                    "from item b where b.pkid=value)")
                                          .SetString("ids", JsonIdArray(read)));
             !ds.Eof(); ds.Next())
            gone.Read.insert(ds.AsInt64(0));
    return gone;
}

// A part as the voucher read it when a line was loaded or chosen (this line, else another that read
// the same item); once the part is gone nothing else names it. Never by a number: the bill's numbers
// are today's, and the line's stored rows are no list the user sees.
QString partName(const std::vector<TAssemblyVoucherLine>& lines, const TAssemblyVoucherLine& l, int64_t part)
{
    const auto nameRead = [part](const TAssemblyVoucherLine& o) {
        const auto p = std::find_if(o.Parts.begin(), o.Parts.end(), [part](const TNamedRow& n) { return n.Id == part; });
        return p != o.Parts.end() ? p->Name : QString();
    };
    QString name = nameRead(l);
    for (auto o = lines.begin(); name.isEmpty() && o != lines.end(); ++o)
        name = nameRead(*o);
    return name.isEmpty() ? kDeletedItemName : name;
}

} // namespace

std::vector<TAssemblyVoucherLine> AssemblyVoucherRules::LoadLines(int64_t transactId)
{
    std::vector<TAssemblyVoucherLine> lines;
    std::vector<bool> unnumbered; // stored before lines kept their product row's number
    for (DataSet ds = OpenDataSet(
             TSQLStatement("select a.itemno, a.itemid, b.itemname, b.subitemname, b.shortname, b.stockunit, a.qty, "
                           "b.pkid is null, ifnull(a.stockitemno, 0) from assemblyitem a left join item b on "
                           "a.itemid=b.pkid where a.asmno=:id: order by a.itemno, a.rowid")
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
        l.StockItemNo = ds.AsInt64(8);
        l.Stored = true;
        unnumbered.push_back(l.StockItemNo <= 0);
        lines.push_back(std::move(l));
    }
    const PostedLines posted = postedLines(transactId);
    std::set<int64_t> taken;
    for (TAssemblyVoucherLine& l : lines) {
        const PostedLine* p = postedAsIs(posted, l);
        if (p && taken.insert(l.StockItemNo).second)
            l.Value = p->Value;
        else
            l.StockItemNo = 0; // names a row that is not its own: tied to none
    }
    // A line stored before lines kept that number is its product and quantity's only line, and
    // one unnamed row holds them; lines alike in both could take each other's rows.
    const auto unnamedRows = [&](const TAssemblyVoucherLine& l) {
        std::vector<int64_t> rows;
        for (const auto& [no, p] : posted)
            if (!p.Linked && !taken.contains(no) && p.ProductId == l.ItemId && p.Quantity == l.Quantity)
                rows.push_back(no);
        return rows;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        TAssemblyVoucherLine& l = lines[i];
        if (!unnumbered[i])
            continue;
        const auto alike = std::count_if(lines.begin(), lines.end(), [&](const TAssemblyVoucherLine& o) {
            return o.ItemId == l.ItemId && o.Quantity == l.Quantity;
        });
        const std::vector<int64_t> rows = unnamedRows(l);
        if (alike == 1 && rows.size() == 1) {
            l.StockItemNo = rows.front();
            l.Value = posted.at(l.StockItemNo).Value;
            taken.insert(l.StockItemNo);
        }
    }
    // Lines alike in product and quantity whose rows cannot be told apart stay tied to none, but
    // show what their rows came in at: they differ in nothing the voucher shows but their numbers,
    // and a line's value shows only in the voucher's total.
    std::set<int64_t> valued;
    for (size_t i = 0; i < lines.size(); ++i) {
        TAssemblyVoucherLine& l = lines[i];
        if (!unnumbered[i] || l.StockItemNo > 0)
            continue;
        for (int64_t no : unnamedRows(l))
            if (valued.insert(no).second) {
                l.Value = posted.at(no).Value;
                break;
            }
    }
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
    const PostedLines posted = postedLines(transactId);
    ExecSQL(TSQLStatement("delete from assemblyitem where asmno=:id:").SetInt64("id", transactId));
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:id:").SetInt64("id", transactId));
    for (TAssemblyVoucherLine& l : lines) {
        l.Quantity = Stored(l.Quantity);
        // The quantity is the stored one, so the parts' stored quantities are taken as they are:
        // nothing is divided and rounded again.
        const PostedLine* own = postedAsIs(posted, l);
        l.Value = own && own->HasGonePart()
                      ? StockCostingRules::PostAssemblyAsPosted(transactId, l.ItemId, date, l.Quantity, own->Parts)
                      : StockCostingRules::PostAssembly(transactId, l.ItemId, date, l.Quantity);
        l.StockItemNo = QueryInteger(
            TSQLStatement("select max(itemno) from inventorytrack where transactid=:id:").SetInt64("id", transactId));
        l.Stored = true;
        ExecSQL(TSQLStatement("insert into assemblyitem (asmno, itemno, itemid, qty, stockitemno) values (:a:, :n:, "
                              ":i:, :q:, :s:)")
                    .SetInt64("a", transactId)
                    .SetInt64("n", l.ItemNo)
                    .SetInt64("i", l.ItemId)
                    .SetMoney("q", l.Quantity)
                    .SetInt64("s", l.StockItemNo));
    }
}

void AssemblyVoucherRules::RefuseDeletedItems(int64_t transactId, const std::vector<TNamedRow>& named,
                                              const std::vector<TAssemblyVoucherLine>& posted)
{
    // An item deleted since it was chosen would take stock into an item no list or report shows
    // any more.
    RefuseDeletedRows(NamedMaster::Item, named, kAssemblyItemGoneMessage);
    if (posted.empty())
        return;
    const PostedLines stored = postedLines(transactId);
    const GoneParts gone = goneParts(posted);
    const auto refuse = [&](const TAssemblyVoucherLine& l, int64_t part, bool untold = false) {
        throw AppError((untold ? kAssemblyPartGoneUntoldMessage : kAssemblyPartGoneMessage)
                           .arg(l.ItemName, partName(posted, l, part)));
    };
    for (const TAssemblyVoucherLine& l : posted) {
        const RowsOfLine rows = rowsOf(stored, posted, l);
        if (rows.AsPosted && rows.AsPosted->HasGonePart()) {
            // Posted wholly from its own rows (WriteLines), which cannot send stock out of no item.
            if (const int64_t place = rows.AsPosted->PartWithoutItem())
                throw AppError(kAssemblyPostedPartWithoutItemMessage.arg(l.ItemName).arg(place));
            continue;
        }
        // Posted from today's bill, a line may lose no part it went out with ...
        for (const PostedLine* went : rows.WentOutWith)
            for (const TAssemblyPostedPart& part : went->Parts)
                if (part.Gone)
                    refuse(l, part.ItemId, rows.Untold);
        // ... every line of today's bill must name an item that is there ...
        const auto [first, last] = gone.Bills.equal_range(l.ItemId);
        for (auto it = first; it != last; ++it) {
            if (it->second.Part <= 0)
                throw AppError(kAssemblyPartWithoutItemMessage.arg(l.ItemName).arg(it->second.Place));
            refuse(l, it->second.Part);
        }
        if (rows.AsPosted)
            continue;
        // ... and a line chosen anew, or changed, may lose no part it had when it was chosen: its
        // own, not one another line of the product read before the part left the bill.
        for (const TNamedRow& p : l.Parts)
            if (gone.Read.contains(p.Id))
                refuse(l, p.Id);
    }
}

std::vector<TAssemblyPartName> AssemblyVoucherRules::PartNames(const std::vector<int64_t>& products)
{
    std::vector<TAssemblyPartName> parts;
    if (products.empty())
        return parts;
    for (DataSet ds = OpenDataSet(TSQLStatement("select distinct a.itemid, p.pkid, p.itemname, p.subitemname from "
                                                "itemasm a join item p on p.pkid = a.asmitemid where a.itemid in "
                                                "(select value from json_each(:ids:))")
                                      .SetString("ids", JsonIdArray(products)));
         !ds.Eof(); ds.Next())
        parts.push_back({ds.AsInt64(0), {ds.AsInt64(1), (ds.AsString(2) + ' ' + ds.AsString(3)).trimmed()}});
    return parts;
}
