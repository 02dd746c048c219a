#include "data/Costing.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/Services.h"
#include "data/Settings.h"
#include "data/TableWriters.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using i128 = __int128;

// What every valuation needs of the lines before L, read in one pass over the index range
// (itemid, skey < L's key).
struct History
{
    Money issued;          // u: Σ(out − in) of issues (kinds 2, 3)
    Money received;        // r: Σ(in − out) of receipts (kinds 1, 4)
    Money receivedBefore;  // receipts dated before L's date (the FIFO window's start figure)
    Money value;           // Σ stockvalue of every line
    Money quantity;        // Σ(in − out) of every line
};

QString placeKey(int64_t transactId, int64_t itemNo, const QDate& date)
{
    if (!date.isValid())
        throw AppError(kBadCostingDateMessage);
    return SortKey(date.toString(QStringLiteral("yyyy-MM-dd")), transactId, itemNo);
}

History readHistory(int64_t itemId, const QString& key, const QDate& date)
{
    static const QString sql = QStringLiteral(
        "select\n"
        "  total(case when inouttype in (2,3) then quantityout-quantityin else 0 end),\n"
        "  total(case when inouttype in (1,4) then quantityin-quantityout else 0 end),\n"
        "  total(case when inouttype in (1,4) and transactdate<:date: then quantityin-quantityout else 0 end),\n"
        "  total(stockvalue),\n"
        "  total(quantityin-quantityout)\n"
        "from inventorytrack\n"
        "where itemid=:itemid: and skey<:skey:");
    DataSet ds = OpenDataSet(TSQLStatement(sql)
                                 .SetInt64("itemid", itemId)
                                 .SetString("skey", key)
                                 .SetString("date", date.toString(QStringLiteral("yyyy-MM-dd"))));
    History h;
    if (!ds.Eof()) {
        h.issued = ds.AsMoney(0);
        h.received = ds.AsMoney(1);
        h.receivedBefore = ds.AsMoney(2);
        h.value = ds.AsMoney(3);
        h.quantity = ds.AsMoney(4);
    }
    return h;
}

// The unit value of the latest kind-1 receipt before L (0 without one, or when its quantity
// is 0).
Money lastReceiptPrice(int64_t itemId, const QString& key)
{
    // "+inouttype" keeps the planner on the (itemid, skey) index, read backwards from L.
    static const QString sql = QStringLiteral(
        "select quantityin, stockvalue\n"
        "from inventorytrack\n"
        "where itemid=:itemid: and skey<:skey: and +inouttype=1\n"
        "order by skey desc\n"
        "limit 1");
    DataSet ds = OpenDataSet(TSQLStatement(sql).SetInt64("itemid", itemId).SetString("skey", key));
    if (ds.Eof())
        return Money();
    return DivideOrZero(ds.AsMoney(1), ds.AsMoney(0));
}

Money basePrice(int64_t itemId)
{
    static const QString sql = QStringLiteral("select purchaseprice from item\nwhere pkid=:itemid:");
    DataSet ds = OpenDataSet(TSQLStatement(sql).SetInt64("itemid", itemId));
    return ds.Eof() ? Money() : ds.AsMoney(0);
}

// Q × the latest receipt's unit value, or Q × the item's purchase price when that gives 0.
Money valueAtLastPrice(int64_t itemId, const QString& key, Money quantity)
{
    const Money atLast = quantity * lastReceiptPrice(itemId, key);
    if (!atLast.isZero())
        return atLast;
    return quantity * basePrice(itemId);
}

bool shortage(const History& h, Money quantity)
{
    return h.issued + quantity > h.received;
}

Money fifoCost(int64_t itemId, const QDate& date, const History& h, Money quantity)
{
    const Money u = h.issued;
    // Start of the window: step back 30 days at a time until the receipts dated before the
    // start are all consumed by earlier issues. The receipts are streamed backwards once
    // instead of summed again for every step. A sort key begins with its line's date, so a
    // key compared with a date text selects by date.
    QDate start = date;
    Money before = h.receivedBefore; // receipts dated before `start`
    if (before > u) {
        static const QString back = QStringLiteral(
            "select transactdate, quantityin-quantityout\n"
            "from inventorytrack\n"
            "where itemid=:itemid: and skey<:date: and +inouttype in (1,4)\n"
            "order by skey desc");
        DataSet ds = OpenDataSet(TSQLStatement(back)
                                     .SetInt64("itemid", itemId)
                                     .SetString("date", date.toString(QStringLiteral("yyyy-MM-dd"))));
        while (before > u && !ds.Eof()) {
            start = start.addDays(-30);
            const QString startText = start.toString(QStringLiteral("yyyy-MM-dd"));
            while (!ds.Eof() && ds.AsString(0) >= startText) {
                before -= ds.AsMoney(1);
                ds.Next();
            }
        }
    }

    // Walk the receipts from the window's start in place order; the running total M skips
    // what earlier issues consumed.
    static const QString batches = QStringLiteral(
        "select quantityin-quantityout as qty, stockvalue\n"
        "from inventorytrack\n"
        "where itemid=:itemid: and skey>=:start: and +inouttype in (1,4)\n"
        "order by skey");
    DataSet ds = OpenDataSet(TSQLStatement(batches)
                                 .SetInt64("itemid", itemId)
                                 .SetString("start", start.toString(QStringLiteral("yyyy-MM-dd"))));
    Money running = before;
    Money taken;
    Money cost;
    for (; !ds.Eof() && taken < quantity; ds.Next()) {
        const Money qty = ds.AsMoney(0);
        running += qty;
        if (qty.sign() <= 0 || running - u <= Money())
            continue;
        const Money take = std::min({qty, running - u, quantity - taken});
        cost += MulDivMoney(take, ds.AsMoney(1), qty);
        taken += take;
    }
    return cost;
}

Money averageCost(const History& h, Money quantity)
{
    return quantity * DivideOrZero(h.value, h.quantity);
}

} // namespace

Money MulDivMoney(Money a, Money b, Money c)
{
    if (c.isZero())
        return Money();
    const i128 num = i128(a.raw()) * i128(b.raw());
    const i128 den = c.raw();
    i128 q = num / den;
    const i128 rem = num % den;
    // Half away from zero: compare twice the remainder with the divisor.
    const i128 twice = (rem < 0 ? -rem : rem) * 2;
    const i128 absDen = den < 0 ? -den : den;
    if (twice >= absDen)
        q += ((num < 0) != (den < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min())
        throw MoneyError(QStringLiteral("금액이 너무 커서 계산할 수 없습니다."));
    return Money::fromRaw(int64_t(q));
}

void StockCostingRules::CheckStockValuation()
{
    if (StockValuation != 0 && StockValuation != 1)
        throw AppError(kBadStockValuationMessage);
}

QString StockCostingRules::MakeSortKeyForDate(int64_t transactId, int64_t itemNo, const QDate& date)
{
    return SortKey(DateToYmdStr(date), transactId, itemNo);
}

QString StockCostingRules::MakeSortKey(const QString& prefix, int64_t transactId, int64_t itemNo)
{
    return SortKey(prefix, transactId, itemNo);
}

Money StockCostingRules::CalcIssueValue(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                        Money quantityIn, Money quantityOut, const QString& /*sKey*/)
{
    if (quantityIn.sign() > 0)
        return Money();
    if (quantityIn.sign() < 0)
        return -CalcCost(itemId, transactId, date, itemNo, -quantityIn);
    if (quantityOut.sign() > 0)
        return -CalcCost(itemId, transactId, date, itemNo, quantityOut);
    if (quantityOut.sign() < 0)
        return CalcReturnValue(itemId, transactId, date, itemNo, -quantityOut);
    return Money();
}

Money StockCostingRules::CalcCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                  Money quantity)
{
    switch (StockValuation) {
    case 0: return CalcFifoCost(itemId, transactId, date, itemNo, quantity);
    case 1: return CalcAverageCost(itemId, transactId, date, itemNo, quantity);
    default: return Money();
    }
}

Money StockCostingRules::CalcFifoCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                      Money quantity)
{
    const QString key = placeKey(transactId, itemNo, date);
    const History h = readHistory(itemId, key, date);
    if (shortage(h, quantity))
        return valueAtLastPrice(itemId, key, quantity);
    return fifoCost(itemId, date, h, quantity);
}

Money StockCostingRules::CalcAverageCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                         Money quantity)
{
    const QString key = placeKey(transactId, itemNo, date);
    const History h = readHistory(itemId, key, date);
    if (shortage(h, quantity))
        return valueAtLastPrice(itemId, key, quantity);
    return averageCost(h, quantity);
}

Money StockCostingRules::CalcReturnValue(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                         Money quantity)
{
    return valueAtLastPrice(itemId, placeKey(transactId, itemNo, date), quantity);
}

bool StockCostingRules::ValueQueuedLine(const TCalcStockValueJob& job)
{
    CheckStockValuation();
    // Read inside the write transaction: nobody changes the line between the check and the write.
    Transaction tx(DBConnection());
    {
        static const QString sql = QStringLiteral(
            "select itemid, transactdate, transactid, itemno, quantityin, quantityout\n"
            "from inventorytrack\n"
            "where pkid=:pkid:");
        const DataSet ds = OpenDataSet(TSQLStatement(sql).SetInt64("pkid", job.Pkid));
        if (ds.Eof() || ds.AsInt64(0) != job.ItemId || ds.AsString(1) != DateToYmdStr(job.Date) ||
            ds.AsInt64(2) != job.TransactId || ds.AsInt64(3) != job.ItemNo || ds.AsMoney(4) != job.QuantityIn ||
            ds.AsMoney(5) != job.QuantityOut)
            return false;
    }
    TInventoryController::UpdateStockValue(job.Pkid, CalcIssueValue(job.ItemId, job.TransactId, job.Date, job.ItemNo,
                                                                    job.QuantityIn, job.QuantityOut, job.SKey));
    tx.Commit();
    return true;
}

namespace {

// A part to post: its place among the line's rows, its quantity out, and its stored value where it
// cannot be costed any more.
struct AssemblyPart
{
    int64_t Place = 0;
    int64_t ItemId = 0;
    Money Quantity;
    std::optional<Money> KeptValue;
};

QString itemNameOrGone(int64_t itemId)
{
    return QueryStringDef(TSQLStatement("select itemname from item where pkid=:id:").SetInt64("id", itemId),
                          kDeletedItemName);
}

// The parts go out in their order, numbered on from the voucher's last stock row by their places,
// then the product comes in at their sum.
Money postAssemblyParts(int64_t transactId, int64_t itemId, const QDate& date, Money quantity,
                        const std::vector<AssemblyPart>& parts)
{
    if (!date.isValid())
        throw AppError(kBadCostingDateMessage);
    StockCostingRules::CheckStockValuation(); // components at cost 0 would be posted for good
    if (parts.empty())
        throw AppError(kNoAssemblyPartsMessage);

    Database& db = DBConnection();
    Transaction tx(db);
    const int64_t base = std::max<int64_t>(
        0, QueryIntegerDef(TSQLStatement("select max(itemno) from inventorytrack where transactid=:transactid:")
                               .SetInt64("transactid", transactId),
                           0));
    const QString ymd = DateToYmdStr(date);
    const auto line = [&](int64_t no, int64_t item, const QString& type, Money in, Money out, Money unitPrice,
                          Money value, const QString& key) {
        TInventoryLine row;
        row.TransactDate = ymd;
        row.TransactId = transactId;
        row.ItemNo = no;
        row.ItemId = item;
        row.InvType = QStringLiteral("조립");
        row.InvType2 = type;
        row.QuantityIn = in;
        row.QuantityOut = out;
        row.UnitPrice = unitPrice;
        row.StockValue = value;
        row.SKey = key;
        TInventoryController::Insert(row);
    };
    Money total;
    int64_t lineNo = base;
    for (const AssemblyPart& p : parts) {
        lineNo = base + p.Place;
        const QString key = StockCostingRules::MakeSortKeyForDate(transactId, lineNo, date);
        // Components posted before count as earlier lines, so a repeated component is valued
        // against its own earlier issue.
        const Money value = p.KeptValue ? *p.KeptValue
                                        : StockCostingRules::CalcIssueValue(p.ItemId, transactId, date, lineNo,
                                                                            Money(), p.Quantity, key);
        const Money unitPrice = p.Quantity.isZero() ? Money() : -RoundAmount(value / p.Quantity);
        line(lineNo, p.ItemId, QStringLiteral("조립출고"), Money(), p.Quantity, unitPrice, value, key);
        total += value;
    }
    ++lineNo;
    const QString key = StockCostingRules::MakeSortKeyForDate(transactId, lineNo, date);
    const Money unitPrice = quantity.isZero() ? Money() : -RoundAmount(total / quantity);
    line(lineNo, itemId, QStringLiteral("조립입고"), quantity, Money(), unitPrice, -total, key);
    tx.Commit();
    return -total;
}

} // namespace

Money StockCostingRules::PostAssembly(int64_t transactId, int64_t itemId, const QDate& date, Money quantity)
{
    std::vector<AssemblyPart> parts;
    static const QString sql =
        QStringLiteral("select asmitemno, asmitemid, asmqty from itemasm\nwhere itemid=:itemid:\norder by asmitemno");
    for (DataSet ds = OpenDataSet(TSQLStatement(sql).SetInt64("itemid", itemId)); !ds.Eof(); ds.Next()) {
        // A bill line saved without its item would send stock out of no item.
        if (ds.AsInt64(1) <= 0)
            throw AppError(kAssemblyPartWithoutItemMessage.arg(itemNameOrGone(itemId)).arg(ds.AsInt64(0)));
        parts.push_back({ds.AsInt64(0), ds.AsInt64(1), RoundAmount(ds.AsMoney(2) * quantity), std::nullopt});
    }
    return postAssemblyParts(transactId, itemId, date, quantity, parts);
}

Money StockCostingRules::PostAssemblyAsPosted(int64_t transactId, int64_t itemId, const QDate& date, Money quantity,
                                              const std::vector<TAssemblyPostedPart>& posted)
{
    std::vector<AssemblyPart> parts;
    for (const TAssemblyPostedPart& p : posted) {
        if (p.ItemId <= 0)
            throw AppError(kAssemblyPostedPartWithoutItemMessage.arg(itemNameOrGone(itemId)).arg(parts.size() + 1));
        parts.push_back({int64_t(parts.size()) + 1, p.ItemId, p.Quantity,
                         p.Gone ? std::optional<Money>(p.Value) : std::nullopt});
    }
    return postAssemblyParts(transactId, itemId, date, quantity, parts);
}
