#include "reports/trade/SaleSummary.h"

#include "reports/common/ReportQuery.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Settings.h"

namespace {

const QString kCustomer = QStringLiteral("Customer");

enum class Grouping { Item, ItemCustomer, Customer, CustomerItem };

struct Member
{
    Grouping Kind;
    bool Items;     // item columns and range
    bool Customers; // customer columns and range
};

std::vector<ReportColumn> summaryColumns()
{
    return {IntegerColumn("itemid"),       TextColumn("itemalias"),    TextColumn("itemname"),
            TextColumn("subitemname"),     TextColumn("shortname"),    IntegerColumn("customerid"),
            TextColumn("customeralias"),   TextColumn("customername"), MoneyColumn("quantity", NumberFormat::Amount),
            MoneyColumn("supplyprice"),    MoneyColumn("tax"),         MoneyColumn("price"),
            MoneyColumn("salecost", NumberFormat::Amount),      MoneyColumn("profit", NumberFormat::Amount),     TextColumn("itemkey"),
            TextColumn("speckey"),         TextColumn("customerkey")};
}

// A group is one code (letter case ignored); a row without a code is a group of its own.
const char* kItemKey = "case when coalesce(it.alias,'')='' then 'i' || inv.itemid else 'c' || lower(it.alias) end";
const char* kCustomerKey =
    "case when coalesce(bp.alias,'')='' then 'i' || tr.busipartid else 'c' || lower(bp.alias) end";

TSQLStatement summaryStatement(const ReportConditions& c, const Member& m)
{
    const TConditionValue& period = c.Get(kDateField);
    const QString itemKey = QString::fromLatin1(kItemKey), customerKey = QString::fromLatin1(kCustomerKey);
    TSQLStatement sql;
    sql.Add("select");
    if (m.Items)
        sql.Add("  inv.itemid, it.alias as itemalias, it.itemname, it.subitemname, it.shortname,")
            .Add(QStringLiteral("  %1 as itemkey, %1 || char(1) || lower(coalesce(it.subitemname,'')) as speckey,").arg(itemKey));
    if (m.Customers)
        sql.Add("  tr.busipartid as customerid, bp.alias as customeralias, bp.shortname as customername,")
            .Add(QStringLiteral("  %1 as customerkey,").arg(customerKey));
    // The profit leaves the tax out unless costs are kept with tax.
    sql.Add("  sum(inv.quantityout) as quantity,")
        .Add("  sum(inv.supplyprice*st.pricefactor) as supplyprice,")
        .Add("  sum(inv.tax*st.pricefactor) as tax,")
        .Add("  sum(inv.supplyprice*st.pricefactor+inv.tax*st.pricefactor) as price,")
        .Add("  sum(-inv.stockvalue) as salecost,")
        .Add("  sum(inv.supplyprice*st.pricefactor+inv.tax*st.pricefactor*:withtax:+inv.stockvalue) as profit")
        .Add("from transactlog tr")
        .Add("  inner join inventorytrack inv on inv.transactid=tr.pkid");
    if (m.Items)
        sql.Add("  left join item it on it.pkid=inv.itemid");
    if (m.Customers)
        sql.Add("  left join busipart bp on bp.pkid=tr.busipartid");
    sql.Add("  left join saletype st on st.saletype=inv.invtype2")
        .Add("where tr.transacttype=10")
        .Add("and (tr.entered >= :datefrom: and tr.entered <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To))
        .SetInt64("withtax", StockValueIncludeTax != 0 ? 1 : 0);
    if (m.Customers) {
        const TConditionValue& customers = c.Get(kCustomer);
        AddPartnerRange(sql, QStringLiteral("bp.alias"), QStringLiteral("customer"), customers.Partners);
    }
    if (m.Items) {
        const TConditionValue& items = c.Get(kItemField);
        AddItemRange(sql, QStringLiteral("it"), items.Items.From, items.Items.To);
    }
    const QString itemGroup = QStringLiteral("inv.itemid, it.alias, it.itemname, it.subitemname, it.shortname");
    const QString customerGroup = QStringLiteral("tr.busipartid, bp.alias, bp.shortname");
    const QString itemOrder = QStringLiteral("it.alias, it.itemname, it.subitemname, it.shortname");
    switch (m.Kind) {
    case Grouping::Item: sql.Add("group by " + itemGroup).Add("order by " + itemOrder + ", inv.itemid"); break;
    case Grouping::Customer:
        sql.Add("group by " + customerGroup).Add("order by bp.alias, bp.shortname, tr.busipartid");
        break;
    case Grouping::ItemCustomer:
        sql.Add("group by " + itemGroup + ", " + customerGroup)
            .Add("order by " + itemOrder + ", inv.itemid, bp.alias, tr.busipartid");
        break;
    case Grouping::CustomerItem:
        sql.Add("group by " + customerGroup + ", " + itemGroup)
            .Add("order by bp.alias, bp.shortname, tr.busipartid, " + itemOrder + ", inv.itemid");
        break;
    }
    return sql;
}

std::vector<TDataViewColumnSetting> itemColumns()
{
    return {{"ItemAlias", "상품코드", 64, true},
            {"ItemName", "품목명", 128, true},
            {"SubItemName", "규격", 128, true},
            {"ShortName", "상세규격", 128, true}};
}

std::vector<TDataViewColumnSetting> figureColumns()
{
    return {{"Quantity", "수량", 64, true},     {"SupplyPrice", "공급가액", 64, true}, {"Tax", "세액", 64, true},
            {"Price", "매출합계", 64, true},    {"SaleCost", "매출원가", 64, true},    {"Profit", "매출이익", 64, true}};
}

TotalSwitch itemTotalSwitch()
{
    return {ReportRowKind::GroupTotal, QStringLiteral("mnuShowItemTotal"), QStringLiteral("품목별집계표시"),
            QStringLiteral("ShowItemTotal")};
}

TReportDescription summaryReport(Grouping kind)
{
    const Member m{kind, kind != Grouping::Customer, kind != Grouping::Item};
    TReportDescription d;
    d.Columns = summaryColumns();
    d.Statement = [m](const ReportConditions& c) { return summaryStatement(c, m); };
    d.SumFields = {"Quantity", "SupplyPrice", "Tax", "Price", "SaleCost", "Profit"};
    d.Traces = false;
    const ConditionField period = PeriodField(QStringLiteral("매출기간:"));
    const ConditionField items = ItemRangeField(QStringLiteral("매출상품:"));
    const ConditionField customers = PartnerRangeField(kCustomer, PartnerRole::Customer, QStringLiteral("매출업체:"));
    std::vector<TDataViewColumnSetting> columns;
    auto append = [&columns](const std::vector<TDataViewColumnSetting>& more) {
        columns.insert(columns.end(), more.begin(), more.end());
    };
    switch (kind) {
    case Grouping::Item:
        d.RightId = 20301;
        d.Title = QStringLiteral("상품별 매출집계표");
        d.ObjectName = QStringLiteral("frmSaleSummaryItem");
        d.HelpContext = 13003;
        d.Conditions = {period, items};
        append(itemColumns());
        d.LabelField = QStringLiteral("SubItemName");
        d.GroupKeyField = QStringLiteral("itemkey");
        d.GroupNameField = QStringLiteral("ItemName");
        d.GroupLabel = QStringLiteral("(품목합계: %1)");
        d.Switches = {itemTotalSwitch(), GrandTotalSwitch()};
        break;
    case Grouping::ItemCustomer: {
        d.RightId = 20401;
        d.Title = QStringLiteral("상품별 매출집계표(상세)");
        d.ObjectName = QStringLiteral("frmSaleSummaryItemCustomer");
        d.HelpContext = 13004;
        ConditionField customer = customers;
        customer.StripCaption = QStringLiteral("매출처(고객):");
        customer.PrintCaption = QStringLiteral("매출업체:");
        d.Conditions = {period, items, customer};
        append(itemColumns());
        append({{"CustomerAlias", "거래처코드", 64, true}, {"CustomerName", "거래처명", 128, true}});
        d.LabelField = QStringLiteral("CustomerName");
        d.GroupKeyField = QStringLiteral("itemkey");
        d.GroupNameField = QStringLiteral("ItemName");
        d.GroupLabel = QStringLiteral("(품목합계: %1)");
        d.SubGroupKeyField = QStringLiteral("speckey");
        d.SubGroupNameField = QStringLiteral("SubItemName");
        d.SubGroupLabel = QStringLiteral("(규격합계: %1)");
        d.Switches = {{ReportRowKind::SubGroupTotal, QStringLiteral("mnuShowSubItemTotal"), QStringLiteral("규격별집계표시"),
                       QStringLiteral("ShowSubItemTotal")},
                      itemTotalSwitch(), GrandTotalSwitch()};
        break;
    }
    case Grouping::Customer:
        d.RightId = 20501;
        d.Title = QStringLiteral("업체별 매출집계표");
        d.ObjectName = QStringLiteral("frmSaleSummaryCustomer");
        d.HelpContext = 13005;
        d.Conditions = {period, customers};
        append({{"CustomerAlias", "업체코드", 64, true}, {"CustomerName", "업체명", 128, true}});
        d.LabelField = QStringLiteral("CustomerName");
        d.Switches = {GrandTotalSwitch()};
        break;
    case Grouping::CustomerItem:
        d.RightId = 20601;
        d.Title = QStringLiteral("업체별 매출집계표(상세)");
        d.ObjectName = QStringLiteral("frmSaleSummaryCustomerItem");
        d.HelpContext = 13006;
        d.Conditions = {period, customers, items};
        append({{"CustomerAlias", "업체코드", 64, true}, {"CustomerName", "업체명", 128, true}});
        append(itemColumns());
        d.LabelField = QStringLiteral("SubItemName");
        d.GroupKeyField = QStringLiteral("customerkey");
        d.GroupNameField = QStringLiteral("CustomerName");
        d.GroupLabel = QStringLiteral("(업체합계: %1)");
        d.Switches = {{ReportRowKind::GroupTotal, QStringLiteral("mnuShowCustomerTotal"), QStringLiteral("업체별집계표시"),
                       QStringLiteral("ShowCustomerTotal")},
                      GrandTotalSwitch()};
        break;
    }
    append(figureColumns());
    d.DefaultColumns = columns;
    d.ConditionObjectName = d.ObjectName + QStringLiteral("Condition");
    return d;
}

} // namespace

TReportDescription SaleSummaryItemReport()
{
    return summaryReport(Grouping::Item);
}

TReportDescription SaleSummaryItemCustomerReport()
{
    return summaryReport(Grouping::ItemCustomer);
}

TReportDescription SaleSummaryCustomerReport()
{
    return summaryReport(Grouping::Customer);
}

TReportDescription SaleSummaryCustomerItemReport()
{
    return summaryReport(Grouping::CustomerItem);
}
