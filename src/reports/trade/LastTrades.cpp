/*
 * Produces the lists of each item's last sale to a customer and last purchase from a supplier. Two
 * constant records hold everything in which the sides differ, including a pointer to the function
 * that builds the SQL; one description builder and one window opener work from whichever record
 * they get. The public functions merely choose the record. The partner id travels from the opener
 * through the window's conditions into the statement, under the field name stored in the record.
 */
#include "reports/trade/LastTrades.h"

#include "masters/PriceRules.h"
#include "reports/common/ReportWindow.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Dbacc.h"
#include "data/DeletedRows.h"

namespace {

// The constants below fill this by position, so a new or moved member must be matched in both. In
// the sale record 64 is the quantity width and 6001 the help page.
struct LastTradeSide
{
    QString Title;
    QString Section;
    QString ObjectName;
    QString PartnerField;
    PartnerRole Role;
    QString StripCaption;
    int QuantityWidth;
    // Each is opened only from its voucher window, whose page tells it.
    int HelpContext;
    TSQLStatement (*Statement)(int64_t partnerId);
};

const LastTradeSide kSaleSide{QStringLiteral("상품별 최종매출 내역"), QStringLiteral("상품별최종매출내역"),
                              QStringLiteral("frmLastSaleOfItems"),   QStringLiteral("Customer"),
                              PartnerRole::Customer,                 QStringLiteral("매출처:"),
                              64,                                    6001,
                              &LastSaleOfItemsStatement};
const LastTradeSide kPurchaseSide{QStringLiteral("상품별 최종매입 내역"), QStringLiteral("상품별최종매입내역"),
                                  QStringLiteral("frmLastPurchaseOfItems"), QStringLiteral("Supplier"),
                                  PartnerRole::Supplier,                   QStringLiteral("매입처:"),
                                  54,                                      6002,
                                  &LastPurchaseStatement};

TReportDescription lastTradeReport(const LastTradeSide& side)
{
    TReportDescription d;
    d.Title = side.Title;
    d.Section = side.Section;
    d.ObjectName = side.ObjectName;
    d.HelpContext = side.HelpContext;
    // The statement's select aliases feed these fields, so both statements have to deliver the
    // same names: the purchase side renames unitprice to price and quantityin to quantity for
    // this.
    d.Columns = {IntegerColumn("itemid"),
                 TextColumn("alias"),
                 TextColumn("ItemName").Shown("품목명", 128),
                 TextColumn("SubItemName").Shown("규격", 128),
                 TextColumn("shortname"),
                 TextColumn("TransactDate", 10).Shown("최종일자"),
                 MoneyColumn("Price", NumberFormat::Amount).Shown("최종단가"),
                 MoneyColumn("Quantity", NumberFormat::Amount).Shown("최종수량", side.QuantityWidth)};
    ConditionField partner = PartnerField(side.PartnerField, side.Role, side.StripCaption, QString());
    partner.AllText.clear();
    d.Conditions = {partner};
    // The name and the function pointer are copied into the closure, which then holds no reference
    // to the side it was made from.
    const QString field = side.PartnerField;
    const auto statement = side.Statement;
    d.Statement = [field, statement](const ReportConditions& c) {
        return statement(c.Get(field).Partners.From.PKId);
    };
    d.Traces = false;
    d.PlainList = true;
    return d;
}

TReportWindow* showLastTrades(const LastTradeSide& side, int64_t partnerId)
{
    const TReportDescription d = lastTradeReport(side);
    auto* window = new TReportWindow(d);
    ReportConditions c = DefaultConditions(d);
    // This refers into c, so the changes below alter the conditions themselves; they have to be
    // finished before c is assigned to the window.
    TBusiPartRecord& partner = c[side.PartnerField].Partners.From;
    partner.PKId = partnerId;
    if (!ReadBoundRow(partner)) {
        // A partner without a row shows no name and no rows.
        partner = TBusiPartRecord();
        partner.PKId = partnerId;
    }
    window->Conditions = c;
    ShowReportWindow(window);
    return window;
}

} // namespace

TSQLStatement LastPurchaseStatement(int64_t supplierId)
{
    // The supplier narrows the lines before they are grouped; the greatest sort key of an item's
    // purchase lines is its last purchase (latest date, voucher, line).
    TSQLStatement sql;
    // The name expression is given the statement as well as the alias, which is why sql is a named
    // variable and not a temporary. It is evaluated before the select text is added. The item join
    // is a left join, so a purchase line stays in the list when its item row is gone.
    return sql.Add(QStringLiteral("select a.itemid, c.alias, %1 as itemname, c.subitemname, c.shortname,")
                       .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
        .Add("  b.transactdate, b.unitprice as price, b.quantityin as quantity")
        .Add("from (select inv.itemid, max(inv.skey) as skey")
        .Add("      from inventorytrack inv inner join transactlog trs on trs.pkid=inv.transactid")
        .Add("      where inv.invtype=:kind: and trs.busipartid=:supplierid:")
        .Add("      group by inv.itemid) a")
        .Add("  inner join inventorytrack b on b.skey=a.skey and b.itemid=a.itemid")
        .Add("  left join item c on c.pkid=a.itemid")
        .SetString("kind", QStringLiteral("매입"))
        .SetInt64("supplierid", supplierId);
}

TReportDescription LastSaleOfItemsReport()
{
    return lastTradeReport(kSaleSide);
}

TReportDescription LastPurchaseOfItemsReport()
{
    return lastTradeReport(kPurchaseSide);
}

TReportWindow* ShowLastSaleOfItems(int64_t customerId)
{
    return showLastTrades(kSaleSide, customerId);
}

TReportWindow* ShowLastPurchaseOfItems(int64_t supplierId)
{
    return showLastTrades(kPurchaseSide, supplierId);
}
