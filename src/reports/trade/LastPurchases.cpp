/*
 * Lists, for one supplier, the last purchase line of each item. The window is opened with a
 * supplier id placed in its partner condition; the description's closure takes the id back out and
 * builds the statement from it. The id is therefore the one value that must survive every step,
 * even when the supplier's own row cannot be read.
 */
#include "reports/trade/LastPurchases.h"

#include "reports/common/ReportWindow.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Dbacc.h"

namespace {

const QString kSupplier = QStringLiteral("Supplier");

} // namespace

// The inner select finds one sort key per item, and the join back on key and item fetches the
// date, price and quantity of that very line. If this supplier sold an item at 900 in May and
// another did at 950 in June, the list shows 900; grouping before the supplier filter would have
// picked the June line and lost the item. The left join keeps an item whose master row is missing,
// with empty names.
TSQLStatement LastPurchaseStatement(int64_t supplierId)
{
    // The supplier narrows the lines before they are grouped; the greatest sort key of an item's
    // purchase lines is its last purchase (latest date, voucher, line).
    return TSQLStatement()
        .Add("select a.itemid, c.alias, c.itemname, c.subitemname, c.shortname,")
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

TReportDescription LastPurchaseOfItemsReport()
{
    TReportDescription d;
    d.Title = QStringLiteral("상품별 최종매입 내역");
    d.Section = QStringLiteral("상품별최종매입내역");
    d.ObjectName = QStringLiteral("frmLastPurchaseOfItems");
    // Opened only from the purchase window, whose page tells it.
    d.HelpContext = 6002;
    d.Columns = {IntegerColumn("itemid"),   TextColumn("alias"),        TextColumn("itemname"),
                 TextColumn("subitemname"), TextColumn("shortname"),    TextColumn("transactdate", 10),
                 MoneyColumn("price", NumberFormat::Amount),     MoneyColumn("quantity", NumberFormat::Amount)};
    d.DefaultColumns = {{"ItemName", "품목명", 128, true},
                        {"SubItemName", "규격", 128, true},
                        {"TransactDate", "최종일자", 64, true},
                        {"Price", "최종단가", 64, true},
                        {"Quantity", "최종수량", 54, true}};
    ConditionField supplier = PartnerField(kSupplier, PartnerRole::Supplier, QStringLiteral("매입처:"), QString());
    supplier.AllText.clear();
    d.Conditions = {supplier};
    // Only the lower bound of the partner condition is used, so the id must be stored in From.
    d.Statement = [](const ReportConditions& c) { return LastPurchaseStatement(c.Get(kSupplier).Partners.From.PKId); };
    d.Traces = false;
    d.PlainList = true;
    return d;
}

TReportWindow* ShowLastPurchaseOfItems(int64_t supplierId)
{
    // No right of its own: only the purchase editors open it, behind theirs.
    const TReportDescription d = LastPurchaseOfItemsReport();
    auto* window = new TReportWindow(d);
    ReportConditions c = DefaultConditions(d);
    // The id is set first because the read below has nothing else to find the row by.
    c[kSupplier].Partners.From.PKId = supplierId;
    if (!ReadBoundRow(c[kSupplier].Partners.From)) {
        // After a failed read the record is emptied and the id put back, so no half-filled fields
        // remain and the statement still asks for the right supplier.
        c[kSupplier].Partners.From = TBusiPartRecord();
        c[kSupplier].Partners.From.PKId = supplierId;
    }
    window->Conditions = c;
    ShowReportWindow(window);
    return window;
}
