/*
 * Supplies the price windows with their SQL statements, the rows of the unit-price picker and the
 * bulk change of stored customer prices. The last price is found the same way throughout:
 * max(skey) per group picks one stock line, and a join back to inventorytrack on that skey reads
 * its price and date. The statement builders run nothing themselves; they return a statement for
 * the window to open. AdjustCustomerPrices is the one function here that writes: it collects
 * customers and price rows first and then updates the rows inside a single transaction.
 */
#include "masters/PriceRules.h"

#include "data/Common.h"
#include "data/DeletedRows.h"
#include "data/Services.h"
#include "reports/common/BoundRange.h"
#include "reports/common/ReportQuery.h"

#include <QHash>
#include <QRegularExpression>

// Two queries feed the list: the item row gives the three list prices, and the stock lines give
// the last price per remaining price type. The second query leaves out the three list types, which
// would otherwise appear twice, and its <> tests also drop lines whose price type is null.
std::vector<TUnitPriceRow> UnitPriceRows(int64_t busiPartId, int64_t itemId)
{
    std::vector<TUnitPriceRow> rows;
    auto add = [&rows](const QString& type, const QString& description, Money price) {
        // The type is cut to kPriceTypeLength, so a type of 12 characters comes back as its first
        // 10, while the description keeps the full text.
        rows.push_back({type.left(kPriceTypeLength), description, price});
    };

    DataSet item = OpenDataSet(TSQLStatement("SELECT * FROM Item WHERE PKId = :itemid:").SetInt64("itemid", itemId));
    // Without an item row the three list prices are missing, but the rows below are still added.
    if (!item.Eof()) {
        add(kPriceTypeIn, kPriceTypeIn, RoundAmount(item.AsMoney("PurchasePrice")));
        add(kPriceTypeWholesale, kPriceTypeWholesale, RoundAmount(item.AsMoney("WholesalePrice")));
        add(kPriceTypeRetail, kPriceTypeRetail, RoundAmount(item.AsMoney("RetailPrice")));
    }

    // Carry-over lines have no voucher header, so the join leaves them out.
    DataSet last = OpenDataSet(TSQLStatement()
                                   .Add("select")
                                   .Add("  c.pricetype, d.unitprice as price, d.transactdate")
                                   .Add("from")
                                   .Add("  (")
                                   .Add("    select a.pricetype, max(skey) as skey from inventorytrack a")
                                   .Add("    inner join transactlog b on b.pkid=a.transactid")
                                   .Add("    where b.busipartid=:busipartid: and a.itemid=:itemid:")
                                   .Add("      and (a.pricetype<>:in: and a.pricetype<>:wholesale: and a.pricetype<>:retail:)")
                                   .Add("    group by a.pricetype")
                                   .Add("  ) c")
                                   .Add("inner join")
                                   .Add("  inventorytrack d on d.skey=c.skey")
                                   .SetInt64("busipartid", busiPartId)
                                   .SetInt64("itemid", itemId)
                                   .SetString("in", kPriceTypeIn)
                                   .SetString("wholesale", kPriceTypeWholesale)
                                   .SetString("retail", kPriceTypeRetail));
    bool hasLast = false;
    for (; !last.Eof(); last.Next()) {
        const QString type = last.AsString("pricetype");
        // Trimming serves the comparison alone: a padded type still counts as the last price, so
        // no second, zero row is added for it.
        if (type.trimmed() == kPriceTypeLast)
            hasLast = true;
        add(type, QStringLiteral("%1(%2)").arg(type, last.AsString("transactdate")), RoundAmount(last.AsMoney("price")));
    }
    if (!hasLast)
        add(kPriceTypeLast, kPriceTypeLast, Money());
    add(kPriceTypeUserDefined, kPriceTypeUserDefinedText, Money());
    return rows;
}

// The partner (or item) filter sits inside the aggregate: the same rows as filtering its
// result, without grouping every partner's lines first.
TSQLStatement LastSaleOfItemsStatement(int64_t customerId)
{
    // The inner query finds the newest sale line per item, and b reads that line. The left join
    // keeps sales whose item row no longer exists; all columns of c are then null, which is why
    // the name expression is given a.itemid and not c.pkid.
    TSQLStatement sql;
    return sql.Add("select")
        .Add(QStringLiteral("  a.itemid, c.alias, %1 as itemname, c.subitemname, c.shortname,")
                 .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
        .Add("  b.transactdate, b.unitprice as price, b.quantityout as quantity")
        .Add("from (")
        .Add("    select")
        .Add("      trs.busipartid, inv.itemid, max(inv.skey) as skey")
        .Add("    from")
        .Add("      inventorytrack inv")
        .Add("    inner join")
        .Add("      transactlog trs on trs.pkid=inv.transactid")
        .Add("    where")
        .Add("      inv.invtype=:sale: and trs.busipartid=:customerid:")
        .Add("    group by")
        .Add("      trs.busipartid, inv.itemid")
        .Add("  ) a")
        .Add("inner join")
        .Add("  inventorytrack b on b.skey=a.skey")
        .Add("left join")
        .Add("  item c on c.pkid=a.itemid")
        .SetString("sale", QStringLiteral("매출"))
        .SetInt64("customerid", customerId);
}

TSQLStatement PriceTableStatement(const TItemRecord& from, const TItemRecord& to)
{
    TSQLStatement sql;
    // The always-true condition opens the where clause, so the statement is valid whether or not
    // the range adds conditions.
    sql.Add("select a.pkid, a.alias, a.itemname, a.subitemname, a.shortname, a.purchaseprice, a.wholesaleprice, "
            "a.retailprice from item a where (0=0) ");
    AddItemRange(sql, QStringLiteral("a"), from, to);
    sql.Add("order by a.alias, a.subitemname, a.shortname ");
    return sql;
}

namespace {

// The last sale or purchase line per (partner, item), with one more condition inside the
// aggregate.
TSQLStatement lastTradeLines(const char* select, const char* filter, const char* join)
{
    return TSQLStatement()
        .Add(select)
        .Add("from (")
        .Add("    select")
        .Add("      trs.busipartid, inv.itemid, max(inv.skey) as skey")
        .Add("    from")
        .Add("      inventorytrack inv")
        .Add("    inner join")
        .Add("      transactlog trs on trs.pkid=inv.transactid")
        .Add("    where")
        .Add("      (inv.invtype=:sale: or inv.invtype=:purchase:)")
        .Add(filter)
        .Add("    group by")
        .Add("      trs.busipartid, inv.itemid")
        .Add("  ) a")
        .Add("inner join")
        .Add("  inventorytrack b on b.skey=a.skey")
        .Add("left join")
        .Add(join)
        .Add("where (0=0) ")
        .SetString("sale", QStringLiteral("매출"))
        .SetString("purchase", QStringLiteral("매입"));
}

} // namespace

// The partner condition goes into the aggregate, leaving one row per item. The item range is
// applied outside, on the joined item, and cannot change which line is an item's last.
TSQLStatement PriceListForBusiPartStatement(int64_t busiPartId, const TItemRecord& from, const TItemRecord& to)
{
    TSQLStatement sql = lastTradeLines("select\n  b.itemid, c.alias, c.itemname, c.subitemname, c.shortname,\n"
                                       "  a.busipartid,\n  b.pricetype, b.unitprice as price, b.transactdate",
                                       "      and trs.busipartid=:busipartid:", "  item c on c.pkid=a.itemid");
    sql.SetInt64("busipartid", busiPartId);
    AddItemRange(sql, QStringLiteral("c"), from, to);
    sql.Add("order by c.alias, c.subitemname, c.shortname, b.pricetype ");
    return sql;
}

TSQLStatement PriceListForItemStatement(int64_t itemId, const TBusiPartRecord& from, const TBusiPartRecord& to)
{
    TSQLStatement sql = lastTradeLines("select\n  a.itemid, a.busipartid,\n  c.alias, c.shortname,\n"
                                       "  b.pricetype, b.unitprice as price, b.transactdate",
                                       "      and inv.itemid=:itemid:", "  busipart c on c.pkid=a.busipartid");
    sql.SetInt64("itemid", itemId);
    AddCodeRange(sql, QStringLiteral("c.alias"), QStringLiteral("bp"), from.PKId, from.Alias, to.PKId, to.Alias);
    sql.Add("order by c.alias, b.pricetype ");
    return sql;
}

QString ItemBoundText(const TItemRecord& item)
{
    return BoundText(item);
}

QString ItemNameSpecText(const TItemRecord& item)
{
    // The separator is added even when a part is empty, so an empty record gives ", ". Callers
    // that want a blank test PKId first.
    return item.ItemName + QStringLiteral(", ") + item.SubItemName;
}

bool ParseAdjustRate(const QString& text, Money& rate)
{
    // The pattern matches "12", "+3", "-1.25" and ".5", but not an empty text, "1e3" or "1,5". On
    // a refusal rate keeps its former value.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    // Three decimals decide the rounding to two, exactly.
    const qsizetype point = t.indexOf(u'.');
    const std::optional<Money> parsed = Money::parse(point >= 0 ? t.left(point + 4) : t);
    if (!parsed)
        return false;
    // The rate takes two decimals, rounded half away from zero.
    const int64_t raw = parsed->raw();
    // Raw values count ten-thousandths. "-12.3456" is cut to "-12.345", raw -123450; (123450 + 50)
    // / 100 gives 1235, and the rate becomes -12.35. The sign is taken off first because integer
    // division drops the fraction towards zero, and adding 50 to a negative value would round it
    // the wrong way.
    const int64_t cents = raw >= 0 ? (raw + 50) / 100 : -((-raw + 50) / 100);
    rate = Money::fromRaw(cents * 100);
    return true;
}

namespace {

// Codes and specifications compare with a missing value read as empty text, as the item
// order of the price windows does; otherwise a bound whose code or specification is empty
// would not even match itself. coalesce() drops the columns' NOCASE collation, so it is named
// again: the bounds compare as the columns sort.
void addAdjustItemBound(TSQLStatement& sql, const TItemRecord& item, const char* less, const char* lessEq,
                        const QString& name)
{
    // A bound is the pair of code and specification, and the specification counts only when the
    // codes are equal. With ">" and ">=" and the bound A10, M8, an item with code B1 passes, A10
    // with M9 passes and A10 with M6 fails. The name prefixes the parameters, so that both bounds
    // fit into one statement.
    sql.Add(QStringLiteral("and ((coalesce(alias,'') collate nocase %1 :%3_a:) or "
                           "((coalesce(alias,'') collate nocase = :%3_a:) and "
                           "(coalesce(subitemname,'') collate nocase %2 :%3_s:))) ")
                .arg(QString::fromLatin1(less), QString::fromLatin1(lessEq), name))
        .SetString(name + QStringLiteral("_a"), item.Alias)
        .SetString(name + QStringLiteral("_s"), item.SubItemName);
}

} // namespace

TPrcAdjustResult AdjustCustomerPrices(const TPrcAdjustRange& range, Money rate, const QDate& date,
                                      const PrcAdjustStart& start, const PrcAdjustProgress& progress)
{
    // The progress lets window messages run: the stock-value queue must not write into this
    // transaction meanwhile.
    struct QueuePause
    {
        IStockValueQueue* queue = AppServices().StockValueQueue;
        QueuePause()
        {
            if (queue)
                queue->Pause();
        }
        ~QueuePause()
        {
            if (queue)
                queue->Resume();
        }
    } pause;
    Database& db = DBConnection();
    // Declared after pause and so destroyed before it: the transaction has ended, by commit or by
    // failure, when the queue resumes.
    Transaction tx(db);
    TPrcAdjustResult result;

    TSQLStatement customersSql;
    customersSql.Add("select pkid, alias, shortname from busipart").Add("where (1=1)");
    if (range.CustFrom.PKId > 0)
        customersSql.Add("and (coalesce(alias,'') collate nocase >= :cust_from:)")
            .SetString("cust_from", range.CustFrom.Alias);
    if (range.CustTo.PKId > 0)
        customersSql.Add("and (coalesce(alias,'') collate nocase <= :cust_to:)").SetString("cust_to", range.CustTo.Alias);
    // The id settles the order of customers with the same code.
    customersSql.Add("order by alias, pkid");
    std::vector<TBusiPartRecord> customers;
    for (DataSet ds = OpenDataSet(db, customersSql); !ds.Eof(); ds.Next()) {
        TBusiPartRecord c;
        c.PKId = ds.AsInt64("pkid");
        c.Alias = ds.AsString("alias");
        c.ShortName = ds.AsString("shortname");
        customers.push_back(c);
    }
    result.Customers = int(customers.size());
    if (start)
        start(result.Customers);

    // One pass over the price rows of the chosen items, grouped by customer; each customer's
    // rows are then rewritten by their row ids. The table has no index by customer, so a
    // statement per customer would read the whole table once per customer.
    QHash<int64_t, int> wanted;
    for (int i = 0; i < int(customers.size()); ++i)
        wanted.insert(customers[size_t(i)].PKId, i);
    // hasPrice keeps a null price apart from zero, so that the update can write null back.
    struct PriceRow
    {
        int64_t rowId;
        bool hasPrice;
        Money price;
    };
    std::vector<std::vector<PriceRow>> rowsOf(customers.size());
    TSQLStatement rowsSql;
    // The bounds land inside the subquery on item, which the later ")" closes. Price rows whose
    // item has no row in item are therefore left alone, even with an open range.
    rowsSql.Add("select rowid, customerid, price from pricesearcheach")
        .Add("where itemid in (select pkid from item where (1=1)");
    if (range.ItemFrom.PKId > 0)
        addAdjustItemBound(rowsSql, range.ItemFrom, ">", ">=", QStringLiteral("item_from"));
    if (range.ItemTo.PKId > 0)
        addAdjustItemBound(rowsSql, range.ItemTo, "<", "<=", QStringLiteral("item_to"));
    rowsSql.Add(")");
    for (DataSet ds = OpenDataSet(db, rowsSql); !ds.Eof(); ds.Next()) {
        const auto it = wanted.constFind(ds.AsInt64(1));
        if (it == wanted.constEnd())
            continue;
        rowsOf[size_t(*it)].push_back({ds.AsInt64(0), !ds.IsNull(2), ds.IsNull(2) ? Money() : ds.AsMoney(2)});
    }

    // The rate counts with two decimals, so rate / 100 is exact in four: one rounding per price.
    const int64_t cents = rate.raw() >= 0 ? (rate.raw() + 50) / 100 : -((-rate.raw() + 50) / 100);
    // Reading the hundredths as ten-thousandths is the division by 100. A rate of 105.50 gives
    // 10550, a factor of 1.0550, and a price of 200 becomes 211; a rate of 100 leaves prices as
    // they are.
    const Money factor = Money::fromRaw(cents);
    // One statement for every row, prepared once, with the day bound once.
    PreparedStatement update =
        db.Prepare(QStringLiteral("update pricesearcheach set itemno=-3, transactdate=?1, price=?2 where rowid=?3"));
    update.Bind(1, DateToYmdStr(date));
    for (int i = 0; i < int(customers.size()); ++i) {
        // Customers without price rows are reported too, so the index runs through the whole
        // count.
        if (progress)
            progress(i, result.Customers, customers[size_t(i)]);
        for (const PriceRow& row : rowsOf[size_t(i)]) {
            // A null price stays null, but its row is still stamped and counted.
            update.Bind(2, row.hasPrice ? SqlValue(row.price * factor) : SqlValue());
            update.Bind(3, row.rowId);
            update.Step();
            // The statement must be reset before it can run for the next row; the day in ?1 has to
            // survive this, being bound once.
            update.Reset();
            ++result.Rows;
        }
    }
    tx.Commit();
    return result;
}
