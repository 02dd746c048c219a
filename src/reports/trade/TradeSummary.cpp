/*
 * Builds the descriptions of eight reports from one template: the public functions differ only in
 * the grouping, the side and the Member constants they hand to summaryReport. That function fills
 * in columns, conditions, grid places and total switches, and stores a closure that calls
 * summaryStatement for the SQL once the conditions are known. The parts meet through field names
 * alone: an alias in the select list, its entry in summaryColumns and its use as a grid, sum or
 * group field have to be changed together.
 */
#include "reports/trade/TradeSummary.h"

#include "reports/common/InventoryCondition.h"
#include "reports/common/ReportQuery.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Settings.h"

namespace {

// The first word is the outer group: ItemPartner lists partners within an item, PartnerItem items
// within a partner. For the same conditions both give the same rows, in another order and under
// other group totals.
enum class Grouping { Item, ItemPartner, Partner, PartnerItem };

// What tells the sale summaries from the purchase summaries.
struct Side
{
    bool Sale;
    // Used as it stands for the SQL aliases (customerid, customerkey) and with its first letter
    // raised for the grid fields (CustomerName).
    QString Partner;      // the column prefix: "customer", "supplier"
    QString PartnerField; // the condition field: "Customer", "Supplier"
    QString Word;         // "매출", "매입"
};

const Side kSaleSide{true, QStringLiteral("customer"), QStringLiteral("Customer"), QStringLiteral("매출")};
const Side kPurchaseSide{false, QStringLiteral("supplier"), QStringLiteral("Supplier"), QStringLiteral("매입")};

// One list serves all four groupings, so it also names columns a given statement leaves out:
// Grouping::Partner selects no itemid, Grouping::Item no customerid.
std::vector<ReportColumn> summaryColumns(const Side& side)
{
    const QByteArray p = side.Partner.toLatin1();
    auto named = [&p](const char* suffix) { return p + suffix; };
    // Each named(...) result is a temporary that lasts to the end of this initialisation, so the
    // pointer taken from it is good for these calls only.
    std::vector<ReportColumn> columns = {
        IntegerColumn("itemid"),         TextColumn("itemalias"),         TextColumn("itemname"),
        TextColumn("subitemname"),       TextColumn("shortname"),         IntegerColumn(named("id").constData()),
        TextColumn(named("alias").constData()), TextColumn(named("name").constData()),
        MoneyColumn("quantity", NumberFormat::Amount), MoneyColumn("supplyprice"), MoneyColumn("tax"),
        MoneyColumn("price")};
    // The statement negates stockvalue for the cost and adds it for the profit, so an outgoing
    // line is expected to carry a negative one. With supply price 1000, tax 100, factor 1 and
    // stockvalue -700 the cost is 700 and the profit 300, or 400 when withtax is 1.
    if (side.Sale)
        columns.insert(columns.end(), {MoneyColumn("salecost", NumberFormat::Amount), MoneyColumn("profit", NumberFormat::Amount)});
    columns.insert(columns.end(), {TextColumn("itemkey"), TextColumn("speckey"), TextColumn(named("key").constData())});
    return columns;
}

// A group is one code (letter case ignored); a row without a code is a group of its own.
const char* kItemKey = "case when coalesce(it.alias,'')='' then 'i' || inv.itemid else 'c' || lower(it.alias) end";
// The leading letter keeps ids and codes apart: an uncoded partner with id 12 gets 'i12', a
// partner whose code is 12 gets 'c12'. The coalesce sends a null code, which a left join without a
// match also yields, down the id branch.
const char* kPartnerKey =
    "case when coalesce(bp.alias,'')='' then 'i' || tr.busipartid else 'c' || lower(bp.alias) end";

// Returns one row per item id, partner id or pair of them, not per code. The key columns only
// travel along, so that rows of different ids sharing a code can be put under one group total
// later. The fragments are joined in SQL order, and the commas between them depend on which ones
// are present, so a new column has to go before the figures.
TSQLStatement summaryStatement(const ReportConditions& c, Grouping kind, const Side& side)
{
    const bool items = kind != Grouping::Partner, partners = kind != Grouping::Item;
    const TConditionValue& period = c.Get(kDateField);
    const QString itemKey = QString::fromLatin1(kItemKey), partnerKey = QString::fromLatin1(kPartnerKey);
    // The price factor of the line's sale (purchase) type: returns count against, gifts not at all.
    const QString f = side.Sale ? QStringLiteral("st.pricefactor") : QStringLiteral("pt.pricefactor");
    TSQLStatement sql;
    sql.Add("select");
    // An item or partner deleted since: its lines under its own id, named as the stock
    // adjustment names the item and as the vouchers stored the partner.
    if (items)
        sql.Add(QStringLiteral("  inv.itemid, it.alias as itemalias, %1 as itemname, it.subitemname, it.shortname,")
                    .arg(ItemNameWhereGone(sql, "it", "inv.itemid")))
            .Add(QStringLiteral("  %1 as itemkey, %1 || char(1) || lower(coalesce(it.subitemname,'')) as speckey,").arg(itemKey));
    // The stored name is not part of the grouping, and vouchers of one partner may carry different
    // ones; max() reduces them to a single value, so the partner is not split into several rows.
    if (partners)
        sql.Add(QStringLiteral("  tr.busipartid as %1id, bp.alias as %1alias, %2 as %1name,")
                    .arg(side.Partner, StoredNameWhereGone("bp", "shortname", "max(tr.busipartname)")))
            .Add(QStringLiteral("  %1 as %2key,").arg(partnerKey, side.Partner));
    // Quantity is summed without the price factor, the money columns with it: at factor -1 a line
    // of supply price 1000 and tax 100 adds -1100 to price, at factor 0 nothing, while its
    // quantity counts as stored in both cases. Price is the last column for purchases, hence the
    // comma for sales only.
    sql.Add(side.Sale ? "  sum(inv.quantityout) as quantity," : "  sum(inv.quantityin) as quantity,")
        .Add(QStringLiteral("  sum(inv.supplyprice*%1) as supplyprice,").arg(f))
        .Add(QStringLiteral("  sum(inv.tax*%1) as tax,").arg(f))
        .Add(QStringLiteral("  sum(inv.supplyprice*%1+inv.tax*%1) as price%2").arg(f, side.Sale ? QStringLiteral(",") : QString()));
    // The profit leaves the tax out unless costs are kept with tax.
    if (side.Sale)
        sql.Add("  sum(-inv.stockvalue) as salecost,")
            .Add("  sum(inv.supplyprice*st.pricefactor+inv.tax*st.pricefactor*:withtax:+inv.stockvalue) as profit")
            .SetInt64("withtax", StockValueIncludeTax != 0 ? 1 : 0);
    // The inner join makes the stock line the unit that is summed; a voucher without such lines
    // adds no row.
    sql.Add("from transactlog tr").Add("  inner join inventorytrack inv on inv.transactid=tr.pkid");
    if (items)
        sql.Add("  left join item it on it.pkid=inv.itemid");
    // A left join, as for the item: an inner one would drop the lines of deleted partners and
    // lower the totals.
    if (partners)
        sql.Add("  left join busipart bp on bp.pkid=tr.busipartid");
    // A line whose type is not in the type table gets a null factor, and sum() then skips its
    // money values but still counts its quantity. The where clause opens here, so the range
    // helpers below have to be called after this and before the grouping is added. Both ends of
    // the period are included.
    sql.Add(side.Sale ? "  left join saletype st on st.saletype=inv.invtype2"
                      : "  left join purchasetype pt on pt.purchasetype=inv.invtype2")
        .Add("where tr.transacttype=:transacttype:")
        .Add("and (tr.entered >= :datefrom: and tr.entered <= :dateto:)")
        .SetInt64("transacttype", side.Sale ? 10 : 20)
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    // The partner condition is read only for groupings that have partners, since the dialog of
    // Grouping::Item offers no such field; the item range below is likewise left alone for
    // Grouping::Partner.
    if (partners)
        AddPartnerRange(sql, QStringLiteral("bp.alias"), side.Partner, c.Get(side.PartnerField).Partners);
    if (items) {
        const TConditionValue& range = c.Get(kItemField);
        AddItemRange(sql, QStringLiteral("it"), range.Items.From, range.Items.To);
    }
    // Each group is written in the order of the rows, so one sort both groups and orders them:
    // the names follow from the ids, so the groups are the ones of the ids alone.
    const QString itemOrder = QStringLiteral("it.alias, it.itemname, it.subitemname, it.shortname, inv.itemid");
    // The id closes the list so that two uncoded partners of the same name remain two rows; the
    // item order ends in its id for the same reason.
    const QString partnerOrder = QStringLiteral("bp.alias, bp.shortname, tr.busipartid");
    QString order;
    // The outer group's columns come first, which keeps its rows together for the group totals.
    switch (kind) {
    case Grouping::Item: order = itemOrder; break;
    case Grouping::Partner: order = partnerOrder; break;
    case Grouping::ItemPartner: order = itemOrder + QStringLiteral(", bp.alias, tr.busipartid, bp.shortname"); break;
    case Grouping::PartnerItem: order = partnerOrder + QStringLiteral(", ") + itemOrder; break;
    }
    sql.Add("group by " + order).Add("order by " + order);
    return sql;
}

// Grouping::ItemPartner reaches the partner columns by index behind these four, so adding or
// removing one here shifts those indexes.
std::vector<GridPlace> itemColumns()
{
    return {{"ItemAlias", "상품코드", 64, true},
            {"ItemName", "품목명", 128, true},
            {"SubItemName", "규격", 128, true},
            {"ShortName", "상세규격", 128, true}};
}

std::vector<GridPlace> figureColumns(const Side& side)
{
    std::vector<GridPlace> columns = {{"Quantity", "수량", 64, true},
                                                   {"SupplyPrice", "공급가액", 64, true},
                                                   {"Tax", "세액", 64, true},
                                                   {"Price", side.Word + QStringLiteral("합계"), 64, true}};
    if (side.Sale)
        columns.insert(columns.end(), {{"SaleCost", "매출원가", 64, true}, {"Profit", "매출이익", 64, true}});
    return columns;
}

TotalSwitch itemTotalSwitch()
{
    return {ReportRowKind::GroupTotal, QStringLiteral("mnuShowItemTotal"), QStringLiteral("품목별집계표시"),
            QStringLiteral("ShowItemTotal")};
}

// The purchase summaries' dialogs: typing in a bound's edit opens it, the pickers open on every row.
ConditionField typedBound(ConditionField f)
{
    // The parameter is a copy, so the caller's field stays as it was until the result is assigned
    // back.
    f.PickWithText = false;
    return OpenedByTyping(f);
}

// Filled by position from brace lists, where the first and last values are both plain integers
// that the compiler cannot tell apart if swapped.
struct Member
{
    int RightId;
    const char* Title;
    const char* ObjectName;
    int HelpContext;
};

// Sets what the groupings share, lets the switch add conditions, leading columns and group fields,
// then appends the figures and places the columns in the grid.
TReportDescription summaryReport(Grouping kind, const Side& side, const Member& member)
{
    TReportDescription d;
    d.RightId = member.RightId;
    d.Title = QString::fromUtf8(member.Title);
    d.ObjectName = QString::fromLatin1(member.ObjectName);
    d.HelpContext = member.HelpContext;
    d.Columns = summaryColumns(side);
    // Grouping and side are captured by value, so the closure does not depend on the reference
    // passed in and can be called after this function has returned.
    d.Statement = [kind, side](const ReportConditions& c) { return summaryStatement(c, kind, side); };
    d.SumFields = {"Quantity", "SupplyPrice", "Tax", "Price"};
    if (side.Sale)
        d.SumFields << QStringLiteral("SaleCost") << QStringLiteral("Profit");
    d.Traces = false;

    // Gives "CustomerName" from "customer", matching the alias customername of the statement
    // except for letter case.
    const QString partnerName = side.Partner.at(0).toUpper() + side.Partner.mid(1) + QStringLiteral("Name");
    ConditionField period = PeriodField(side.Word + QStringLiteral("기간:"));
    ConditionField items = ItemRangeField(side.Word + QStringLiteral("상품:"));
    ConditionField partners = side.Sale ? OpenedByTyping(PartnerRangeField(side.PartnerField, PartnerRole::Customer,
                                                                           QStringLiteral("매출업체:")))
                                  : typedBound(PartnerRangeField(side.PartnerField, PartnerRole::SupplierNotConsumer,
                                                                 QStringLiteral("매입업체:")));
    if (side.Sale) {
        items = OpenedByTyping(items);
        d.RenamedCaptions = {{QStringLiteral("매출액"), QStringLiteral("공급가액")}};
    } else {
        items = typedBound(items);
    }
    const std::vector<GridPlace> partnerColumns = {
        {side.Partner.at(0).toUpper() + side.Partner.mid(1) + QStringLiteral("Alias"), QStringLiteral("업체코드"), 64, true},
        {partnerName, QStringLiteral("업체명"), 128, true}};
    std::vector<GridPlace> columns;
    auto append = [&columns](const std::vector<GridPlace>& more) {
        columns.insert(columns.end(), more.begin(), more.end());
    };
    // The partner-side members share the dialog of the detailed one (the item range left out).
    const QString partnerDialog = (side.Sale ? QStringLiteral("frmSaleSummaryCustomerItem")
                                             : QStringLiteral("frmPurchaseSummarySupplierItem")) +
                                  QStringLiteral("Condition");
    // The default, which the sale side of Grouping::Item and both sides of Grouping::ItemPartner
    // keep; the other cases overwrite it, so it has to be set before the switch.
    d.ConditionObjectName = d.ObjectName + QStringLiteral("Condition");
    switch (kind) {
    case Grouping::Item:
        if (side.Sale) {
            d.Conditions = {period, items};
        } else {
            // The stock reports' dialog without its employee and partner ranges; the strip shows
            // the bounds whole.
            d.Conditions = InventoryConditionFields({period.StripCaption, items.StripCaption});
            // Position 1 is taken to be the item range, following the order of the two captions
            // passed in; another order in that list would change a different field.
            d.Conditions[1].StripText = nullptr;
            d.ConditionObjectName = kInventoryConditionObjectName;
        }
        append(itemColumns());
        d.LabelField = QStringLiteral("SubItemName");
        // Grouping by key and not by id brings items that share a code under one total: codes "AB"
        // and "ab" both give 'cab'.
        d.GroupKeyField = QStringLiteral("itemkey");
        d.GroupNameField = QStringLiteral("ItemName");
        d.GroupLabel = QStringLiteral("(품목합계: %1)");
        d.Switches = {itemTotalSwitch(), GrandTotalSwitch()};
        break;
    case Grouping::ItemPartner: {
        if (side.Sale) {
            // The captions are changed before the condition list is built, because the list
            // receives a copy of the field.
            partners.StripCaption = QStringLiteral("매출처(고객):");
            partners.PrintCaption = QStringLiteral("매출업체:");
        }
        d.Conditions = {period, items, partners};
        append(itemColumns());
        append(partnerColumns);
        if (side.Sale) {
            // Indexes 4 and 5 are the partner's code and name, right behind the four item columns.
            columns[4].Caption = QStringLiteral("거래처코드");
            columns[5].Caption = QStringLiteral("거래처명");
        }
        d.LabelField = partnerName;
        d.GroupKeyField = QStringLiteral("itemkey");
        d.GroupNameField = QStringLiteral("ItemName");
        d.GroupLabel = QStringLiteral("(품목합계: %1)");
        // The key joins the item key and the lower-cased subitemname with char(1), so that code
        // "a1" with "2" and code "a" with "12" do not run into the same text.
        d.SubGroupKeyField = QStringLiteral("speckey");
        d.SubGroupNameField = QStringLiteral("SubItemName");
        d.SubGroupLabel = QStringLiteral("(규격합계: %1)");
        d.Switches = {{ReportRowKind::SubGroupTotal, QStringLiteral("mnuShowSubItemTotal"), QStringLiteral("규격별집계표시"),
                       QStringLiteral("ShowSubItemTotal")},
                      itemTotalSwitch(), GrandTotalSwitch()};
        break;
    }
    case Grouping::Partner:
        d.Conditions = {period, partners};
        append(partnerColumns);
        d.LabelField = partnerName;
        // Each row is already a whole partner id, so there is no group key and only the grand
        // total can be switched.
        d.Switches = {GrandTotalSwitch()};
        d.ConditionObjectName = partnerDialog;
        break;
    case Grouping::PartnerItem:
        d.Conditions = {period, partners, items};
        append(partnerColumns);
        append(itemColumns());
        d.LabelField = QStringLiteral("SubItemName");
        // Yields "customerkey" or "supplierkey", the alias the statement gives the partner key.
        d.GroupKeyField = side.Partner + QStringLiteral("key");
        d.GroupNameField = partnerName;
        d.GroupLabel = QStringLiteral("(업체합계: %1)");
        // Declared without braces, which compiles only because no case label follows; a case added
        // below would need braces around this one.
        const QString who = side.Sale ? QStringLiteral("Customer") : QStringLiteral("Supplier");
        d.Switches = {{ReportRowKind::GroupTotal, QStringLiteral("mnuShow") + who + QStringLiteral("Total"),
                       QStringLiteral("업체별집계표시"), QStringLiteral("Show") + who + QStringLiteral("Total")},
                      GrandTotalSwitch()};
        d.ConditionObjectName = partnerDialog;
        break;
    }
    append(figureColumns(side));
    PlaceInGrid(d, columns);
    return d;
}

} // namespace

TReportDescription SaleSummaryItemReport()
{
    return summaryReport(Grouping::Item, kSaleSide, {20301, "상품별 매출집계표", "frmSaleSummaryItem", 13003});
}

TReportDescription SaleSummaryItemCustomerReport()
{
    return summaryReport(Grouping::ItemPartner, kSaleSide,
                         {20401, "상품별 매출집계표(상세)", "frmSaleSummaryItemCustomer", 13004});
}

TReportDescription SaleSummaryCustomerReport()
{
    return summaryReport(Grouping::Partner, kSaleSide, {20501, "업체별 매출집계표", "frmSaleSummaryCustomer", 13005});
}

// The object name here is repeated in summaryReport as the stem of the dialog name that
// SaleSummaryCustomerReport shares, so a rename has to reach both places.
TReportDescription SaleSummaryCustomerItemReport()
{
    return summaryReport(Grouping::PartnerItem, kSaleSide,
                         {20601, "업체별 매출집계표(상세)", "frmSaleSummaryCustomerItem", 13006});
}

// The one member whose conditions come from InventoryConditionFields, with that dialog's object
// name.
TReportDescription PurchaseSummaryItemReport()
{
    return summaryReport(Grouping::Item, kPurchaseSide, {30301, "상품별 매입집계표", "frmPurchaseSummaryItem", 14003});
}

TReportDescription PurchaseSummaryItemSupplierReport()
{
    return summaryReport(Grouping::ItemPartner, kPurchaseSide,
                         {30401, "상품별 매입집계표(상세)", "frmPurchaseSummaryItemSupplier", 14004});
}

TReportDescription PurchaseSummarySupplierReport()
{
    return summaryReport(Grouping::Partner, kPurchaseSide,
                         {30501, "업체별 매입집계표", "frmPurchaseSummarySupplier", 14005});
}

// Its object name is likewise repeated in summaryReport for the dialog shared with
// PurchaseSummarySupplierReport.
TReportDescription PurchaseSummarySupplierItemReport()
{
    return summaryReport(Grouping::PartnerItem, kPurchaseSide,
                         {30601, "업체별 매입집계표(상세)", "frmPurchaseSummarySupplierItem", 14006});
}
