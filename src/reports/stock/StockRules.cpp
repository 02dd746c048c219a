/*
 * Builds the SQL for the stock movement, summary, ledger and other receipt and issue reports, and
 * the column lists their rows are shown in. The helpers at the top write pieces of a select over
 * inventorytrack, so they count on the table aliases a (stock line), b (voucher), c (item) and d
 * (employee). Each statement names its values between colons, as in :datefrom:, and binds them
 * before it is returned. Two reports need more than a query: FillInventoryTrackInOut corrects the
 * profit of rows already loaded, and FillInventoryLedger walks the sorted lines and keeps running
 * balances. A select list and its column list are kept in step by hand, so change both together.
 */
#include "reports/stock/StockRules.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Settings.h"
#include "reports/common/ReportQuery.h"

namespace {

// The stock reports' texts (dates, codes, names, units, labels) repeat from row to row.
ReportColumn text(const char* field)
{
    ReportColumn c = TextColumn(field);
    c.Repeats = true;
    return c;
}

// These texts are compared with the invtype and invtype2 values stored in inventorytrack, so
// changing one makes the filters miss existing lines.
const QString kSale = QStringLiteral("매출");
const QString kPurchase = QStringLiteral("매입");
const QString kSaleReturn = QStringLiteral("환입");
const QString kPurchaseReturn = QStringLiteral("환출");

// The clause starts with "and", so the caller must already have written its where. Both days are
// included, and they are bound in the text form DateToYmdStr gives.
TSQLStatement& period(TSQLStatement& sql, const QDate& from, const QDate& to)
{
    return sql.Add("  and (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(from))
        .SetString("dateto", DateToYmdStr(to));
}

// Adds the item, employee and partner limits of the condition to a statement that joins item as c
// and employee as d. The partner alias is passed in, and like period() this comes after the where
// and before any order by.
void ranges(TSQLStatement& sql, const StockCondition& c, const QString& partnerTable)
{
    AddItemRange(sql, QStringLiteral("c"), c.Items.From, c.Items.To);
    AddCodeRange(sql, QStringLiteral("d.alias"), QStringLiteral("incharge"), c.InCharge.From.PKId, c.InCharge.From.Alias,
                 c.InCharge.To.PKId, c.InCharge.To.Alias);
    AddCodeRange(sql, partnerTable + QStringLiteral(".alias"), QStringLiteral("bp"), c.Partners.From.PKId,
                 c.Partners.From.Alias, c.Partners.To.PKId, c.Partners.To.Alias);
}

// The partner column: opening and adjustment rows name what they are, a partner deleted since
// is named as its voucher stored it.
QString partnerLabel(const QString& table, bool adjustment)
{
    // The result contains :opening:, and :adjustment: too when the flag is set, so the caller has
    // to bind exactly those. The adjustment text ends in a blank because "else" follows %1
    // directly. Both arguments go into one arg() call, so a percent sign in the second is not
    // taken for a place marker.
    return QStringLiteral("case a.transactid when -1 then :opening: %1else %2 end as busipartname")
        .arg(adjustment ? QStringLiteral("when 2147483647 then :adjustment: ") : QString(),
             StoredNameWhereGone(table, "shortname", "b.busipartname"));
}

// The line's item (c) as the movement reports show it; an item deleted since reads
// kDeletedItemName.
QString itemColumns(TSQLStatement& sql)
{
    // Yields result columns 0 to 7, from transactid to shortname, and FillInventoryLedger reads
    // them by these positions. The list ends in a comma, so the caller must add at least one more
    // column.
    return QStringLiteral("select a.transactid, a.transactdate, a.itemno, a.itemid, c.alias, %1 as itemname, "
                          "c.subitemname, c.shortname,")
        .arg(ItemNameWhereGone(sql, "c", "a.itemid"));
}

// The voucher's employee (d), or the name the voucher stored where the employee is gone.
QString inchargeColumns()
{
    // Ends without a comma because it closes the select list; whoever adds columns after it has to
    // start with one, as the issues report does.
    return QStringLiteral("  b.inchargeid, d.alias as inchargealias, %1 as inchargename")
        .arg(StoredNameWhereGone("d", "fullname", "b.inchargename"));
}

} // namespace

std::vector<ReportColumn> InventoryTrackColumns()
{
    // Same names and order as the select list of InventoryTrackStatement.
    return {IntegerColumn("transactid"), text("transactdate"), IntegerColumn("itemno"),   IntegerColumn("itemid"),
            text("alias"),         text("itemname"),     text("subitemname"), text("shortname"),
            text("stockunit"),     MoneyColumn("quantityin", NumberFormat::Amount),  MoneyColumn("quantityout", NumberFormat::Amount), MoneyColumn("unitprice", NumberFormat::Amount),
            MoneyColumn("price", NumberFormat::Amount),        IntegerColumn("stockvaluestate"), IntegerColumn("busipartid"), text("busipartname"),
            IntegerColumn("inchargeid"), text("inchargealias"), text("inchargename")};
}

TSQLStatement InventoryTrackStatement(const StockCondition& c)
{
    TSQLStatement sql;
    // The unit price divides the signed value by the signed net quantity, so it comes out positive
    // for both directions: a receipt of 10 worth 500 gives 50, and an issue of 4 with stock value
    // -200 gives -200 / -4 = 50.
    sql.Add(itemColumns(sql))
        .Add("  c.stockunit, a.quantityin, a.quantityout, a.stockvalue / (a.quantityin-a.quantityout) as unitprice,")
        .Add("  a.stockvalue as price, a.stockvaluestate, b.busipartid, " + partnerLabel(QStringLiteral("e"), true) + ",")
        .Add(inchargeColumns())
        .Add("from inventorytrack a")
        .Add("  left join transactlog b on a.transactid=b.pkid")
        .Add("  left join item c on a.itemid=c.pkid")
        .Add("  left join employee d on b.inchargeid=d.pkid")
        .Add("  left join busipart e on e.pkid=b.busipartid")
        .Add("where (a.quantityin<>0 or a.quantityout<>0)");
    period(sql, c.DateFrom, c.DateTo);
    ranges(sql, c, QStringLiteral("e"));
    // Within a day the transactid decides the order: an opening row with -1 comes ahead of
    // positive ids, and an adjustment row with 2147483647 comes at the end.
    sql.Add("order by a.transactdate, a.transactid, a.itemno")
        .SetString("opening", kOpeningLabel)
        .SetString("adjustment", kAdjustmentLabel);
    return sql;
}

// The first part is common to both sides except for the quantity field, which is the one
// InventoryTrackInOutStatement selects for that side.
std::vector<ReportColumn> InventoryTrackInOutColumns(StockSide side)
{
    std::vector<ReportColumn> columns = {
        IntegerColumn("transactid"), text("transactdate"), IntegerColumn("itemno"), IntegerColumn("itemid"), text("alias"),
        text("itemname"),      text("subitemname"),  text("shortname"), text("stockunit"),
        MoneyColumn(side == StockSide::Receipts ? "quantityin" : "quantityout", NumberFormat::Amount),
        MoneyColumn("unitprice", NumberFormat::Amount),    MoneyColumn("price", NumberFormat::Amount),       IntegerColumn("stockvaluestate"), IntegerColumn("busipartid"),
        text("busipartname"),  IntegerColumn("inchargeid"), text("inchargealias"), text("inchargename")};
    if (side == StockSide::Issues) {
        // The elements of a braced list are const, so each is copied into c first and the copy is
        // then moved into the vector.
        for (ReportColumn c : {text("invtype"), text("saletype"), MoneyColumn("supplyprice", NumberFormat::Amount), MoneyColumn("tax", NumberFormat::Amount),
                               MoneyColumn("saleprice"), MoneyColumn("profit", NumberFormat::Amount), MoneyColumn("pricefactor", NumberFormat::Amount)})
            columns.push_back(std::move(c));
    }
    return columns;
}

TSQLStatement InventoryTrackInOutStatement(StockSide side, const StockCondition& c)
{
    const bool in = side == StockSide::Receipts;
    TSQLStatement sql;
    // For issues the price is the stock value with its sign turned, so goods that left with -200
    // show 200. The unit price needs no such turn, since its divisor is negative as well. The
    // :adjustment: label is written for issues only, which is why it is bound only for them below.
    sql.Add(itemColumns(sql))
        .Add(in ? "  c.stockunit, a.quantityin, a.stockvalue / (a.quantityin-a.quantityout) as unitprice,"
                : "  c.stockunit, a.quantityout, a.stockvalue / (a.quantityin-a.quantityout) as unitprice,")
        .Add(in ? "  a.stockvalue as price," : "  -a.stockvalue as price,")
        .Add("  a.stockvaluestate, b.busipartid, " + partnerLabel(QStringLiteral("e"), !in) + ",")
        .Add(inchargeColumns());
    // Takings and profit are reckoned for sale lines only; other issues show 0. With factor 1,
    // supply price 300, tax 30 and stock value -200, saleprice is 330 and profit 330 - 200 = 130.
    // The stock value is added, not subtracted, because it is already negative for an issue.
    if (!in)
        sql.Add("  , a.invtype, a.invtype2 as saletype, a.supplyprice, a.tax,")
            .Add("  case when a.invtype=:sale: then h.pricefactor*(a.supplyprice+a.tax) else 0 end as saleprice,")
            .Add("  case when a.invtype=:sale: then h.pricefactor*(a.supplyprice+a.tax)+a.stockvalue else 0 end as profit,")
            .Add("  case when a.invtype=:sale: then h.pricefactor else 0 end as pricefactor")
            .SetString("sale", kSale);
    sql.Add("from inventorytrack a")
        .Add("  left join transactlog b on a.transactid=b.pkid")
        .Add("  left join item c on a.itemid=c.pkid")
        .Add("  left join employee d on b.inchargeid=d.pkid")
        .Add("  left join busipart e on e.pkid=b.busipartid");
    // The select list above reads h.pricefactor for issues, so this join must be present on
    // exactly the same condition. As a left join it keeps lines whose invtype2 has no saletype
    // row.
    if (!in)
        sql.Add("  left join saletype h on h.saletype=a.invtype2");
    sql.Add(in ? "where (a.quantityin <> 0)" : "where (a.quantityout <> 0)");
    period(sql, c.DateFrom, c.DateTo);
    ranges(sql, c, QStringLiteral("e"));
    sql.Add("order by a.transactdate, a.transactid, a.itemno").SetString("opening", kOpeningLabel);
    if (!in)
        sql.SetString("adjustment", kAdjustmentLabel);
    return sql;
}

// Loads the rows through the statement, then corrects the profit of sales in the store itself. For
// issues the store must have been set up with the columns of InventoryTrackInOutColumns, since the
// fields are looked up by name.
void FillInventoryTrackInOut(ReportRowStore& store, StockSide side, const StockCondition& c)
{
    DataSet rows = OpenDataSet(InventoryTrackInOutStatement(side, c));
    // Remembers where the new rows start, so rows already in the store do not have their tax taken
    // off a second time.
    const int first = store.RowCount();
    AppendQueryRows(store, rows);
    // Receipts have no profit column, and with a non-zero StockValueIncludeTax the profit from the
    // query stands as it is.
    if (side != StockSide::Issues || StockValueIncludeTax != 0)
        return;
    // The profit of a sale line is reckoned without its tax.
    const int invType = store.FieldIndex(QStringLiteral("invtype"));
    const int profit = store.FieldIndex(QStringLiteral("profit"));
    const int factor = store.FieldIndex(QStringLiteral("pricefactor"));
    const int tax = store.FieldIndex(QStringLiteral("tax"));
    // The text is trimmed so that padding blanks do not hide a sale. The tax is weighted by the
    // factor just as the query weighted it: the profit of 130 with factor 1 and tax 30 becomes
    // 100.
    for (int row = first; row < store.RowCount(); ++row)
        if (store.TextView(row, invType).trimmed() == kSale)
            store.SetMoney(row, profit, store.GetMoney(row, profit) - store.GetMoney(row, factor) * store.GetMoney(row, tax));
}

std::vector<ReportColumn> InventorySummaryColumns()
{
    // q0 is the stock before the first day, qin and qout the movements of the period, q1 and p1
    // the quantity and value at the end of the last day. For a period in date order q0 + qin -
    // qout = q1, for example 10 + 5 - 3 = 12.
    return {IntegerColumn("itemid"), text("alias"), text("itemname"), text("subitemname"), text("shortname"),
            MoneyColumn("optimalstock", NumberFormat::Amount), MoneyColumn("q0", NumberFormat::Amount), MoneyColumn("qin", NumberFormat::Amount), MoneyColumn("qout", NumberFormat::Amount), MoneyColumn("q1", NumberFormat::Amount), MoneyColumn("p1", NumberFormat::Amount),
            IntegerColumn("p1state")};
}

TSQLStatement InventorySummaryStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TItemRecord>& items,
                                        StockSummaryType type, const QString& sortField, bool ascending)
{
    // The sums are grouped per item in a subquery and left joined to item, so an item that never
    // moved still gets a row, with zeros from coalesce. Its p1state stays null.
    TSQLStatement sql;
    // One pass over the stock lines up to the later of the two days gives the three periods.
    sql.Add("select i.pkid as itemid, i.alias, i.itemname, i.subitemname, i.shortname, i.optimalstock,")
        .Add("  coalesce(s.q0,0) as q0, coalesce(s.qin,0) as qin, coalesce(s.qout,0) as qout,")
        .Add("  coalesce(s.q1,0) as q1, coalesce(s.p1,0) as p1, s.p1state")
        .Add("from item i")
        .Add("left join (")
        .Add("  select itemid,")
        .Add("    sum(case when transactdate < :date1: then quantityin-quantityout end) as q0,")
        .Add("    sum(case when transactdate >= :date1: and transactdate <= :date2: then quantityin end) as qin,")
        .Add("    sum(case when transactdate >= :date1: and transactdate <= :date2: then quantityout end) as qout,")
        .Add("    sum(case when transactdate <= :date2: then quantityin-quantityout end) as q1,")
        .Add("    sum(case when transactdate <= :date2: then stockvalue end) as p1,")
        .Add("    sum(case when transactdate <= :date2: then stockvaluestate end) as p1state")
        .Add("  from inventorytrack")
        .Add("  where transactdate < :date1: or transactdate <= :date2:")
        .Add("  group by itemid")
        .Add(") s on s.itemid=i.pkid")
        .Add("where (1=1)")
        .SetString("date1", DateToYmdStr(dateFrom))
        .SetString("date2", DateToYmdStr(dateTo));
    // The "where (1=1)" before this lets every filter from here on start with "and", whichever of
    // them are written.
    AddItemRange(sql, QStringLiteral("i"), items.From, items.To);
    // An item without any stock line has none: the filters test the figures as shown.
    switch (type) {
    case StockSummaryType::All: break;
    // Rounding to four places makes a tiny remainder such as 0.00001 count as no stock; InStock is
    // the exact opposite of this test.
    case StockSummaryType::NoStock: sql.Add("and round(coalesce(s.q1,0),4)=0"); break;
    case StockSummaryType::InStock: sql.Add("and round(coalesce(s.q1,0),4)<>0"); break;
    // Receipts and issues are tested separately, so an item that received 5 and issued 5 counts as
    // moved although its net is 0.
    case StockSummaryType::Moved: sql.Add("and (round(coalesce(s.qin,0),4)<>0 or round(coalesce(s.qout,0),4)<>0)"); break;
    // A missing optimal stock counts as 0, so such an item is listed only when its stock is
    // negative. Stock equal to the optimum is not below it.
    case StockSummaryType::BelowOptimal: sql.Add("and round(coalesce(s.q1,0),4)<coalesce(i.optimalstock,0)"); break;
    }
    // The field name is matched without regard to case against a fixed list, and only listed names
    // reach the SQL text. Any other name, or an empty one, leaves the statement without an order
    // by.
    const QString field = sortField.toLower();
    const char* desc = ascending ? "" : " desc";
    QString order;
    if (field == u"alias")
        order = QStringLiteral("order by i.alias%1, i.itemname%1, i.subitemname%1");
    else if (field == u"itemname" || field == u"subitemname" || field == u"shortname")
        order = QStringLiteral("order by i.itemname%1, i.subitemname%1, i.shortname%1");
    else if (field == u"optimalstock")
        order = QStringLiteral("order by i.optimalstock%1");
    else if (field == u"q0" || field == u"qin" || field == u"qout" || field == u"q1" || field == u"p1")
        order = QStringLiteral("order by ") + field + QStringLiteral("%1");
    // arg() fills every %1, so the direction applies to each key of the chosen order. The item id
    // comes last and stays ascending, to give equal rows a fixed order: "Q1" descending becomes
    // "order by q1 desc, i.pkid".
    if (!order.isEmpty())
        sql.Add(order.arg(QLatin1String(desc)) + QStringLiteral(", i.pkid"));
    return sql;
}

std::vector<ReportColumn> InventoryLedgerColumns()
{
    // The positions must agree with the c... enum in FillInventoryLedger, which writes the cells
    // by number.
    return {IntegerColumn("transactid"), text("transactdate"), IntegerColumn("itemno"),   IntegerColumn("itemid"),
            text("alias"),         text("itemname"),     text("subitemname"), text("shortname"),
            text("stockunit"),     MoneyColumn("quantityin", NumberFormat::Amount),  MoneyColumn("quantityout", NumberFormat::Amount), MoneyColumn("quantitynet", NumberFormat::Amount),
            MoneyColumn("unitprice", NumberFormat::Amount),    MoneyColumn("price", NumberFormat::Amount),       IntegerColumn("stockvaluestate"), MoneyColumn("pricenet", NumberFormat::Amount),
            IntegerColumn("busipartid"), text("busipartname")};
}

TSQLStatement InventoryLedgerStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TItemRecord>& items)
{
    TSQLStatement sql;
    // The result positions matter here, because FillInventoryLedger reads them by number: the unit
    // price is column 11 and the partner name column 15. Opening and adjustment rows get no label
    // in this query; the fill sets it from the transactid.
    sql.Add(itemColumns(sql))
        .Add("  c.stockunit, a.quantityin, a.quantityout, a.stockvalue / (a.quantityin-a.quantityout) as unitprice,")
        .Add(QStringLiteral("  a.stockvalue as price, a.stockvaluestate, b.busipartid, %1 as busipartname")
                 .arg(StoredNameWhereGone("bp", "shortname", "b.busipartname")))
        .Add("from inventorytrack a")
        .Add("  left join transactlog b on a.transactid=b.pkid")
        .Add("  left join item c on a.itemid=c.pkid")
        .Add("  left join busipart bp on bp.pkid=b.busipartid")
        .Add("where (a.quantityin<>0 or a.quantityout<>0)");
    period(sql, dateFrom, dateTo);
    AddItemRange(sql, QStringLiteral("c"), items.From, items.To);
    // The item id after the code keys: two items sharing a code never mix their groups.
    sql.Add("order by c.alias, c.subitemname, a.itemid, a.transactdate, a.transactid, a.itemno");
    return sql;
}

// Writes a brought forward row ahead of each item's movements and carries quantity and value on
// from there. The groups come from the movement lines, so an item with none in the period does not
// appear, even if it has stock.
void FillInventoryLedger(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo,
                         const TBoundRange<TItemRecord>& items)
{
    // Positions in the store. Up to cOut they equal those of the statement; from there on they
    // differ, because the store has quantitynet and pricenet in between, which the query does not
    // supply. The unit price, for instance, is 12 here and 11 in the query.
    enum {
        cId, cDate, cNo, cItem, cAlias, cName, cSub, cShort, cUnit, cIn, cOut, cNet, cUnitPrice, cPrice, cState,
        cPriceNet, cBp, cBpName
    };
    // The statement's columns from the unit price on.
    enum { qUnitPrice = 11, qPrice, qState, qBp, qBpName };
    // One statement, prepared once and bound again for every item.
    TSQLStatement before;
    // Sums everything strictly before the first day. The first day itself belongs to the ledger
    // rows, so no movement is counted twice.
    before.Add("select sum(quantityin-quantityout), sum(stockvalue) from inventorytrack")
        .Add("where itemid=:item:")
        .Add("and (transactdate < :datefrom:)")
        .SetString("datefrom", DateToYmdStr(dateFrom));
    const QString firstDay = DateToYmdStr(dateFrom);

    DataSet ds = OpenDataSet(InventoryLedgerStatement(dateFrom, dateTo, items));
    int64_t previousItem = 0;
    // Makes the first line open a group even if its item id happens to be 0, the starting value of
    // previousItem.
    bool first = true;
    Money quantity, value;
    for (; !ds.Eof(); ds.Next()) {
        const int64_t itemId = ds.AsInt64(3);
        // A change of item id is enough to find a new group because the statement sorts by item id
        // ahead of the date.
        if (first || itemId != previousItem) {
            first = false;
            previousItem = itemId;
            before.SetInt64("item", itemId);
            DataSet sums = OpenDataSet(before);
            // Assigned, not added, so the balances of the previous item end here.
            quantity = sums.AsMoney(0);
            value = sums.AsMoney(1);
            const int bf = store.AppendRow(ReportRowKind::BroughtForward);
            store.SetInt(bf, cId, kBroughtForwardTransactId);
            store.SetText(bf, cDate, firstDay);
            store.SetInt(bf, cItem, itemId);
            // These text columns have the same position in the query and the store. They are
            // written on the brought forward row only; the movement rows below it leave them
            // empty.
            for (int c : {cAlias, cName, cSub, cShort, cUnit})
                if (!ds.IsNull(c))
                    store.SetText(bf, c, ds.AsString(c));
            store.SetMoney(bf, cNet, quantity);
            store.SetMoney(bf, cPriceNet, value);
            store.SetText(bf, cBpName, kBroughtForwardLabel);
        }
        const int row = store.AppendRow();
        const int64_t transactId = ds.AsInt64(cId);
        const Money in = ds.AsMoney(cIn), out = ds.AsMoney(cOut), price = ds.AsMoney(qPrice);
        // Receipts raise and issues lower the quantity, while the value is simply added because it
        // carries its own sign. From 10 worth 500, a receipt of 5 worth 300 gives 15 and 800; an
        // issue of 3 with value -160 then gives 12 and 640.
        quantity = quantity + in - out;
        value = value + price;
        store.SetInt(row, cId, transactId);
        store.SetText(row, cDate, ds.AsString(cDate));
        store.SetInt(row, cNo, ds.AsInt64(cNo));
        store.SetInt(row, cItem, itemId);
        store.SetMoney(row, cIn, in);
        store.SetMoney(row, cOut, out);
        store.SetMoney(row, cNet, quantity);
        // The price comes from a division in the query, and where that yields null the cell is
        // left unset.
        if (!ds.IsNull(qUnitPrice))
            store.SetMoney(row, cUnitPrice, ds.AsMoney(qUnitPrice));
        store.SetMoney(row, cPrice, price);
        store.SetInt(row, cState, ds.AsInt64(qState));
        store.SetMoney(row, cPriceNet, value);
        if (!ds.IsNull(qBp))
            store.SetInt(row, cBp, ds.AsInt64(qBp));
        // Opening and adjustment rows are named by their transactid before the partner name is
        // looked at. A line with neither label nor partner name keeps the cell empty.
        if (transactId == kOpeningTransactId)
            store.SetText(row, cBpName, kInitialOpeningLabel);
        else if (transactId == kAdjustmentTransactId)
            store.SetText(row, cBpName, kAdjustmentLabel);
        else if (!ds.IsNull(qBpName))
            store.SetText(row, cBpName, ds.AsString(qBpName));
    }
}

// The order is part of the contract: entry 0 is the return, entries 1 to 4 the other kinds,
// matching OtherKinds::On and the placeholders :kind1: to :kind5:. The lists are static, so the
// returned reference stays valid.
const QStringList& OtherKindTexts(StockSide side)
{
    static const QStringList receipts = {kSaleReturn, QStringLiteral("기증"), QStringLiteral("대여"),
                                         QStringLiteral("샘플"), QStringLiteral("지원")};
    static const QStringList issues = {kPurchaseReturn, QStringLiteral("기증"), QStringLiteral("대여"),
                                       QStringLiteral("샘플"), QStringLiteral("지원")};
    return side == StockSide::Receipts ? receipts : issues;
}

std::vector<ReportColumn> OtherDetailColumns()
{
    // Same order as the select list both halves of OtherDetailStatement share.
    return {text("transactdate"), IntegerColumn("transactid"), IntegerColumn("busipartid"), text("busipartalias"),
            text("busipartname"), IntegerColumn("itemno"),     IntegerColumn("itemid"),     text("itemalias"),
            text("itemname"),     text("subitemname"),   text("shortname"),     text("stockunit"),
            MoneyColumn("quantity", NumberFormat::Amount),    MoneyColumn("unitprice", NumberFormat::Amount),    text("inouttype"),     MoneyColumn("supplyprice"),
            MoneyColumn("tax", NumberFormat::Amount),         MoneyColumn("price", NumberFormat::Amount),        MoneyColumn("cost", NumberFormat::Amount)};
}

namespace {

// The line kinds of the other movements: the return of one side ("환입" on sales for receipts,
// "환출" on purchases for issues), the other four kinds on the opposite voucher.
struct OtherPart
{
    // SQL expressions on alias a, with the sign chosen so that the report shows positive figures.
    const char* quantity;
    const char* cost;
    // The invtype the lines are stored under; callers also use it to choose the where clause.
    QString invType;
};

// A return is stored on the voucher it reverses, with a negative quantity. Goods a customer brings
// back are a sale line with quantityout -3, which reads here as a receipt of 3. Goods sent back to
// a supplier have quantityin -2 and value -100, and read as an issue of 2 costing 100.
OtherPart returnPart(StockSide side)
{
    return side == StockSide::Receipts ? OtherPart{"-a.quantityout", "a.stockvalue", kSale}
                                       : OtherPart{"-a.quantityin", "-a.stockvalue", kPurchase};
}

// These kinds keep the ordinary direction, so the quantity is taken as stored, and only the cost
// of issues has its negative stock value turned.
OtherPart kindsPart(StockSide side)
{
    return side == StockSide::Receipts ? OtherPart{"a.quantityin", "a.stockvalue", kPurchase}
                                       : OtherPart{"a.quantityout", "-a.stockvalue", kSale};
}

} // namespace

// Puts together one or two selects of the same shape: the returns, the other kinds, or both joined
// by a union.
TSQLStatement OtherDetailStatement(StockSide side, const OtherKinds& kinds, const QDate& dateFrom, const QDate& dateTo,
                                   const TBoundRange<TBusiPartRecord>& partners, const TBoundRange<TItemRecord>& items)
{
    const QStringList& names = OtherKindTexts(side);
    TSQLStatement sql;
    // Appends one complete select without an order by. Both calls give the same columns in the
    // same order, which the union requires.
    auto part = [&](const OtherPart& p, bool returns) {
        sql.Add("select a.transactdate as transactdate, a.transactid as transactid, b.busipartid as busipartid,")
            .Add(QStringLiteral("  d.alias as busipartalias, %1 as busipartname, a.pkid as itemno, a.itemid as itemid,")
                     .arg(StoredNameWhereGone("d", "shortname", "b.busipartname")))
            .Add(QStringLiteral("  c.alias as itemalias, %1 as itemname, c.subitemname as subitemname, c.shortname as shortname,")
                     .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
            .Add(QStringLiteral("  c.stockunit as stockunit, %1 as quantity, a.unitprice as unitprice, a.invtype2 as inouttype,")
                     .arg(QLatin1String(p.quantity)))
            .Add(QStringLiteral("  a.supplyprice, a.tax, a.supplyprice+a.tax as price, %1 as cost").arg(QLatin1String(p.cost)))
            .Add("from inventorytrack a")
            .Add("  left join transactlog b on a.transactid=b.pkid")
            .Add("  left join item c on a.itemid=c.pkid")
            .Add("  left join busipart d on b.busipartid=d.pkid");
        if (returns) {
            // invType is either kSale or kPurchase, so the second branch stands for purchases.
            // :kind1: is the return text of the side in both cases.
            sql.Add(p.invType == kSale ? "where a.invtype=:sale: and a.invtype2=:kind1:"
                                       : "where a.invtype=:purchase: and a.invtype2=:kind1:");
        } else {
            // Ordinary sales or purchases and their returns are left out first, then the chosen
            // kinds narrow the rest.
            sql.Add(p.invType == kSale ? "where a.invtype=:sale: and a.invtype2<>:sale: and a.invtype2<>:salereturn:"
                                       : "where a.invtype=:purchase: and a.invtype2<>:purchase: and a.invtype2<>:purchasereturn:");
            // Needs at least one kind among 1 to 4, since an empty list would leave "and ()"; the
            // call below is made only when others is true. With kinds 1 and 3 on, the result is
            // "(a.invtype2=:kind2: or a.invtype2=:kind4:)".
            QStringList chosen;
            for (int k = 1; k < 5; ++k)
                if (kinds.On[k])
                    chosen << QStringLiteral("a.invtype2=:kind%1:").arg(k + 1);
            sql.Add(QStringLiteral("  and (%1)").arg(chosen.join(QStringLiteral(" or "))));
        }
        period(sql, dateFrom, dateTo);
        AddCodeRange(sql, QStringLiteral("d.alias"), QStringLiteral("bp"), partners.From.PKId, partners.From.Alias,
                     partners.To.PKId, partners.To.Alias);
        AddItemRange(sql, QStringLiteral("c"), items.From, items.To);
    };
    const bool others = kinds.On[1] || kinds.On[2] || kinds.On[3] || kinds.On[4];
    // The return select is also written when nothing is chosen, so that there is a valid statement
    // with the right columns to attach the "and 0" to.
    if (kinds.On[0] || !others)
        part(returnPart(side), true);
    if (!kinds.Any()) // no kind chosen lists nothing
        sql.Add("  and 0");
    if (others) {
        // "union all" keeps lines that look alike; a plain union would merge them. It is needed
        // only when the return select was written before.
        if (kinds.On[0])
            sql.Add("union all");
        part(kindsPart(side), false);
    }
    // Sorts the whole union, so it has to follow the last select and use the column names rather
    // than table aliases.
    sql.Add("order by transactdate, transactid, itemno");
    sql.SetString("sale", kSale).SetString("purchase", kPurchase).SetString("salereturn", kSaleReturn)
        .SetString("purchasereturn", kPurchaseReturn);
    // Placeholders count from 1 and the list from 0, so entry 0 becomes :kind1:.
    for (int k = 0; k < 5; ++k)
        sql.SetString(QStringLiteral("kind%1").arg(k + 1), names[k]);
    return sql;
}

std::vector<ReportColumn> OtherSummaryColumns()
{
    return {IntegerColumn("itemid"), text("itemalias"),  text("itemname"), text("subitemname"),
            text("shortname"), text("stockunit"),  text("inouttype"), MoneyColumn("quantity", NumberFormat::Amount),
            MoneyColumn("supplyprice"), MoneyColumn("tax", NumberFormat::Amount), MoneyColumn("price", NumberFormat::Amount), MoneyColumn("cost", NumberFormat::Amount)};
}

// Sums one kind per item, where OtherDetailStatement lists the lines of several kinds.
TSQLStatement OtherSummaryStatement(StockSide side, const QString& kind, const QDate& dateFrom, const QDate& dateTo,
                                    const TBoundRange<TItemRecord>& items)
{
    // The first text of the side is its return, and that decides the stored invtype and the sign
    // of the quantity. For receipts the return is searched among sales, the other kinds among
    // purchases.
    const bool returns = kind == OtherKindTexts(side).front();
    const OtherPart p = returns ? returnPart(side) : kindsPart(side);
    TSQLStatement sql;
    sql.Add(QStringLiteral("select a.itemid as itemid, c.alias as itemalias, %1 as itemname, c.subitemname as subitemname,")
                .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
        .Add("  c.shortname as shortname, c.stockunit as stockunit, a.invtype2 as inouttype,")
        .Add(QStringLiteral("  sum(%1) as quantity, sum(a.supplyprice) as supplyprice, sum(a.tax) as tax,")
                 .arg(QLatin1String(p.quantity)))
        .Add("  sum(a.supplyprice+a.tax) as price, sum(a.stockvalue) as cost")
        .Add("from inventorytrack a left join item c on a.itemid=c.pkid")
        .Add("where a.invtype=:invtype: and a.invtype2=:kind:");
    period(sql, dateFrom, dateTo);
    AddItemRange(sql, QStringLiteral("c"), items.From, items.To);
    // Grouping by a.itemid keeps items apart that share a code, and also deleted items, whose
    // columns from c are all null.
    sql.Add("group by a.itemid, c.alias, c.itemname, c.subitemname, c.shortname, c.stockunit, a.invtype2")
        .Add("order by c.alias, c.subitemname, c.shortname")
        .SetString("invtype", p.invType)
        .SetString("kind", kind);
    return sql;
}
