/*
 * Builds the sales and purchase detail reports, which list the stock lines of vouchers and add
 * rows for a voucher's discount, extra charge and card fee. One builder with a sale flag fills
 * both descriptions, so the two share column order, switches and callbacks and differ in names,
 * statement and cost columns. The statement functions turn the chosen conditions into SQL, and the
 * callbacks then read the loaded rows by column position. The sales conditions are also used on
 * their own, for preset values and for a separate condition dialog.
 */
#include "reports/trade/SaleDetail.h"

#include "reports/common/ReportQuery.h"
#include "reports/trade/TradeReportFields.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Settings.h"

namespace {

// Each side keeps its partner range under its own name. The statement must read the same name
// under which detailReport creates the field.
const QString kCustomer = QStringLiteral("Customer");
const QString kSupplier = QStringLiteral("Supplier");
// What the partner, employee and memo columns usually hold: on a small screen they keep that room
// while the amounts come into view, and the item names give way first; what they hold beyond their
// rows' texts (a period without memos) goes back to the names that are cut.
const QString kTypicalPartner = QStringLiteral("(주)한빛상사");
const QString kTypicalEmployee = QStringLiteral("홍길동");
const QString kTypicalMemo = QStringLiteral("오전 중 택배 발송");

// The columns both details keep, in this order, so the per-voucher rows find them by position.
enum Col {
    // These positions must match the order in detailColumns; a column added in only one of the two
    // places shifts every later access to a neighbouring cell. The three adj columns have to stay
    // adjacent because they are reached as cAdj1 + i. The last three positions exist only in the
    // sales report.
    cDate, cTransactId, cPartnerId, cPartnerAlias, cPartnerName, cIncharge, cItemNo, cItemId, cItemAlias, cItemName,
    cSubItemName, cShortName, cStockUnit, cQuantity, cType, cUnitPrice, cSupplyPrice, cTax, cTotalPrice,
    cRemark, cAdj1, cAdj2, cAdj3, cSaleCost, cStockValueState, cProfit
};

// Only the names differ between the two sides, not the positions. The select lists run in another
// order, so it is the field name that ties a selected value to its column.
std::vector<ReportColumn> detailColumns(bool sale)
{
    ReportColumn remark = TextColumn("remark");
    if (sale)
        remark.Align = Qt::AlignHCenter;
    // The adj columns hold amounts of the whole voucher, repeated on each of its lines; they get
    // no place in the grid and serve only adjustmentRows.
    std::vector<ReportColumn> c = {
        TextColumn("transactdate", 10), IntegerColumn("transactid"),
        IntegerColumn(sale ? "customerid" : "supplierid"), TextColumn(sale ? "customeralias" : "supplieralias"),
        TextColumn(sale ? "customername" : "suppliername"), TextColumn("inchargename"),
        IntegerColumn("itemno"), IntegerColumn("itemid"), TextColumn("itemalias"), TextColumn("itemname"),
        TextColumn("subitemname"), TextColumn("shortname"), TextColumn("stockunit"), MoneyColumn("quantity", NumberFormat::Amount),
        TextColumn(sale ? "saletype" : "purchasetype"), MoneyColumn("unitprice", NumberFormat::Amount), MoneyColumn("supplyprice"),
        MoneyColumn("tax"), MoneyColumn("totalprice"), remark, MoneyColumn("adj1", NumberFormat::Amount), MoneyColumn("adj2", NumberFormat::Amount),
        MoneyColumn("adj3", NumberFormat::Amount)};
    // Dates, codes, names and kinds repeat over a year's lines: each distinct text is kept once.
    for (ReportColumn& column : c)
        column.Repeats = column.Type == ColumnType::Text && column.Field != QLatin1String("remark");
    // The cost columns come last so that everything up to cAdj3 has the same position in both
    // reports.
    if (sale) {
        c.push_back(MoneyColumn("salecost", NumberFormat::Amount));
        c.push_back(IntegerColumn("stockvaluestate"));
        c.push_back(MoneyColumn("profit", NumberFormat::Amount));
        MarkPendingCost(c, "salecost", "stockvaluestate");
    }
    return c;
}

// After the lines of a voucher: its discount (negative), extra charge and card fee, each when
// not 0, with the voucher's date, id and partner; the amount in the total (and the profit).
std::vector<int> adjustmentRows(ReportRowStore& store, int last, bool sale)
{
    // The index of a label is also the offset from cAdj1: 0 discount, 1 extra charge, 2 card fee.
    static const QString labels[] = {QStringLiteral("(할인액)"), QStringLiteral("(제비용)"), QStringLiteral("(카드수수료)")};
    // With a discount of 1000, no extra charge and a card fee of 200, two rows are added, -1000
    // and 200, and both row numbers are returned in that order. With all three at 0 the result is
    // empty.
    std::vector<int> rows;
    for (int i = 0; i < 3; ++i) {
        const Money amount = store.GetMoney(last, cAdj1 + i);
        if (amount.isZero())
            continue;
        const int row = store.AppendRow(ReportRowKind::Adjustment);
        // Null cells are skipped, so a missing partner does not turn into an empty text or an id
        // of 0.
        for (int c : {cDate, cPartnerAlias, cPartnerName})
            if (!store.IsNull(last, c))
                store.SetText(row, c, store.TextView(last, c));
        // The voucher id is what lets traceVoucher open the voucher from an adjustment row.
        for (int c : {cTransactId, cPartnerId})
            if (!store.IsNull(last, c))
                store.SetInt(row, c, store.Int(last, c));
        store.SetText(row, cSubItemName, labels[i]);
        // Only the discount lowers the total, so it alone changes its sign. The profit cell is
        // written for sales only, as purchases have no such column.
        const Money signedAmount = i == 0 ? -amount : amount;
        store.SetMoney(row, cTotalPrice, signedAmount);
        if (sale)
            store.SetMoney(row, cProfit, signedAmount);
        rows.push_back(row);
    }
    return rows;
}

// Selects the sales vouchers, transacttype 10, of a period that includes both its end dates. Names
// of partner, employee and item go through helpers that are also given the name or id stored with
// the voucher or line.
TSQLStatement saleStatement(const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    const TConditionValue& customers = c.Get(kCustomer);
    const TConditionValue& items = c.Get(kItemField);
    const TConditionValue& incharge = c.Get(kInchargeField);
    // A line whose sale type is unknown signs its amounts by 0 and has no profit.
    TSQLStatement sql;
    // The left joins keep a voucher without stock lines as one row with quantity and amounts of 0,
    // unless a range condition drops it. The stock value of a sale is added to the profit and
    // negated for the cost: supply price 1000, tax 100, factor 1 and stock value -700 give a cost
    // of 700 and a profit of 300, or 400 when StockValueIncludeTax is set.
    sql.Add("select f.entered as transactdate, f.pkid as transactid, f.busipartid as customerid,")
        .Add(QStringLiteral("  d.alias as customeralias, %1 as customername, %2 as inchargename,")
                 .arg(StoredNameWhereGone("d", "shortname", "f.busipartname"),
                      StoredNameWhereGone("h", "fullname", "f.inchargename")))
        .Add(QStringLiteral("  a.itemno as itemno, a.itemid as itemid, c.alias as itemalias, %1 as itemname,")
                 .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
        .Add("  c.subitemname as subitemname, c.shortname as shortname, c.stockunit as stockunit,")
        .Add("  coalesce(a.quantityout,0) as quantity, a.invtype2 as saletype, a.unitprice as unitprice,")
        .Add("  coalesce(a.supplyprice*g.pricefactor,0) as supplyprice, coalesce(a.tax*g.pricefactor,0) as tax,")
        .Add("  coalesce((a.supplyprice+a.tax)*g.pricefactor,0) as totalprice,")
        .Add("  -a.stockvalue as salecost, a.stockvaluestate as stockvaluestate,")
        .Add("  case when g.pricefactor is null then 0")
        .Add("    else g.pricefactor*(a.supplyprice+a.tax*:withtax:)+coalesce(a.stockvalue,0) end as profit,")
        .Add("  replace(f.remark, char(13,10), ' ') as remark,")
        .Add("  b.discount as adj1, b.salecost as adj2, b.cardfee as adj3")
        .Add("from transactlog f")
        .Add("  left join sale b on b.transactid=f.pkid")
        .Add("  left join inventorytrack a on a.transactid=f.pkid")
        .Add("  left join item c on a.itemid=c.pkid")
        .Add("  left join busipart d on f.busipartid=d.pkid")
        .Add("  left join saletype g on g.saletype=a.invtype2")
        .Add("  left join employee h on h.pkid=f.inchargeid")
        .Add("where (f.transacttype=10)")
        .Add("and (f.entered >= :datefrom: and f.entered <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To))
        .SetInt64("withtax", StockValueIncludeTax != 0 ? 1 : 0);
    // The three ranges extend the where clause and so have to come before the order.
    AddPartnerRange(sql, QStringLiteral("d.alias"), QStringLiteral("customer"), customers.Partners);
    AddItemRange(sql, QStringLiteral("c"), items.Items.From, items.Items.To);
    AddEmployeeRange(sql, QStringLiteral("h.alias"), incharge.Employees);
    // Lines of one voucher must follow each other, because its adjustment rows are placed after
    // the last of them; a.pkid then fixes the order within the voucher.
    sql.Add("order by f.entered, f.pkid, a.pkid");
    return sql;
}

// The purchase side of saleStatement: transacttype 20, quantityin in place of quantityout, and no
// cost or profit.
TSQLStatement purchaseStatement(const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    const TConditionValue& suppliers = c.Get(kSupplier);
    const TConditionValue& items = c.Get(kItemField);
    const TConditionValue& incharge = c.Get(kInchargeField);
    // A line whose purchase type is unknown has no amounts.
    TSQLStatement sql;
    // The amounts are not replaced by 0 here: without a matching purchase type the factor is null,
    // and so are the amounts multiplied by it. The column itemno carries the key of the stock
    // line, while the sales statement takes a.itemno.
    sql.Add("select e.entered as transactdate, e.pkid as transactid, e.busipartid as supplierid,")
        .Add(QStringLiteral("  d.alias as supplieralias, %1 as suppliername, %2 as inchargename,")
                 .arg(StoredNameWhereGone("d", "shortname", "e.busipartname"),
                      StoredNameWhereGone("h", "fullname", "e.inchargename")))
        .Add(QStringLiteral("  a.pkid as itemno, a.itemid as itemid, c.alias as itemalias, %1 as itemname,")
                 .arg(ItemNameWhereGone(sql, "c", "a.itemid")))
        .Add("  c.subitemname as subitemname, c.shortname as shortname, a.invtype2 as purchasetype,")
        .Add("  c.stockunit as stockunit, a.quantityin as quantity, a.unitprice as unitprice,")
        .Add("  a.supplyprice*g.pricefactor as supplyprice, a.tax*g.pricefactor as tax,")
        .Add("  a.supplyprice*g.pricefactor+a.tax*g.pricefactor as totalprice, e.remark as remark,")
        .Add("  b.discount as adj1, b.purchasecost as adj2, b.cardfee as adj3")
        .Add("from transactlog e")
        .Add("  left join purchase b on b.transactid=e.pkid")
        .Add("  left join inventorytrack a on a.transactid=e.pkid")
        .Add("  left join item c on a.itemid=c.pkid")
        .Add("  left join busipart d on e.busipartid=d.pkid")
        .Add("  left join purchasetype g on g.purchasetype=a.invtype2")
        .Add("  left join employee h on h.pkid=e.inchargeid")
        .Add("where (e.transacttype=20)")
        .Add("and (e.entered >= :datefrom: and e.entered <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    AddPartnerRange(sql, QStringLiteral("d.alias"), QStringLiteral("supplier"), suppliers.Partners);
    AddItemRange(sql, QStringLiteral("c"), items.Items.From, items.Items.To);
    AddEmployeeRange(sql, QStringLiteral("h.alias"), incharge.Employees);
    // As for sales, this order keeps the lines of a voucher together for its adjustment rows.
    sql.Add("order by e.entered, e.pkid, a.pkid");
    return sql;
}

TotalSwitch itemOnlySwitch()
{
    TotalSwitch s{ReportRowKind::Adjustment, QStringLiteral("mnuShowItemOnly"),
                  QStringLiteral("할인액/제비용/카드수수료 표시안함"), QString()};
    // Ticking the menu entry removes the rows instead of showing them, as its caption says.
    s.HidesWhenChecked = true;
    s.Stored = false;
    return s;
}

// Both details: the voucher of a line or of an adjustment row.
void traceVoucher(const ReportRowStore& store, int row, const ReportConditions&)
{
    // Other kinds of row, such as totals, do not stand for one voucher, so there is nothing to
    // open.
    const ReportRowKind kind = store.Kind(row);
    if (kind != ReportRowKind::Data && kind != ReportRowKind::Adjustment)
        return;
    if (const int64_t id = store.Int(row, cTransactId); id > 0)
        TdmBLL::OpenTransaction(id);
}

// Fills the description for one side. Parts that depend on the side are chosen by the flag, and
// what follows the branches applies to both.
TReportDescription detailReport(bool sale)
{
    TReportDescription d;
    d.RightId = sale ? kSaleDetailRight : kPurchaseDetailRight;
    d.Title = sale ? QStringLiteral("매출명세서") : QStringLiteral("매입명세서");
    d.ObjectName = sale ? QStringLiteral("frmSaleDetail") : QStringLiteral("frmPurchaseDetail");
    d.ConditionObjectName = sale ? QStringLiteral("frmSaleDetailCondition") : QStringLiteral("frmPurchaseDetailCondition");
    d.HelpContext = sale ? 13001 : 14001;
    d.LayoutSerial = sale ? 1 : 2;
    d.Columns = detailColumns(sale);
    // This has to be the name of the partner field in the conditions below, since RecordCondition
    // refers to that field by it.
    const QString partner = sale ? kCustomer : kSupplier;
    if (sale) {
        // Only the columns named here get a title and a place; ids, codes of partners and the adj
        // amounts stay out of the list. The sequence differs from Col, with saletype before
        // Quantity, while the callbacks go by Col.
        PlaceInGrid(d, {{"TransactDate", "매출일자"},
                        {"CustomerName", "매출처(고객)명", 128, true, kTypicalPartner},
                        {"inchargename", "담당사원", 64, true, kTypicalEmployee},
                        {"ItemAlias", "상품코드", 64, false},
                        {"ItemName", "품목명", 128},           {"SubItemName", "규격", 128},
                        {"ShortName", "상세규격", 128},         {"StockUnit", "단위"},
                        {"saletype", "구분"},                 {"Quantity", "수량"},
                        {"UnitPrice", "단가"},                {"SupplyPrice", "공급가액"},
                        {"Tax", "세액"},                      {"TotalPrice", "매출합계"},
                        {"SaleCost", "매출원가"},               {"Profit", "매출이익"},
                        {"Remark", "메모", 64, true, kTypicalMemo},
                        {"TransactId", "전표번호", 64, false}});
        d.Conditions = {PeriodField(QStringLiteral("매출기간:")),
                        OpenedByTyping(PartnerRangeField(kCustomer, PartnerRole::Customer, QStringLiteral("매출처(고객):"))),
                        OpenedByTyping(ItemRangeField(QStringLiteral("매출상품:"))),
                        OpenedByTyping(InchargeRangeField(QStringLiteral("담당사원:")))};
        // Index 1 is the customer range in the list just above; if the conditions are reordered,
        // this caption must move with it.
        d.Conditions[1].PrintCaption = QStringLiteral("매출처:");
        d.Statement = saleStatement;
        // Unit prices are left out because their sum means nothing. The adj amounts are left out
        // because they repeat on each line, so a voucher with three lines would count its discount
        // three times.
        d.SumFields = {"Quantity", "SupplyPrice", "Tax", "TotalPrice", "SaleCost", "Profit"};
    } else {
        PlaceInGrid(d, {{"TransactDate", "매입일자"},
                        {"SupplierName", "매입처명", 128, true, kTypicalPartner},
                        {"inchargename", "담당사원", 64, true, kTypicalEmployee},
                        {"ItemAlias", "상품코드", 64, false},
                        {"ItemName", "품목명", 128},           {"SubItemName", "규격", 128},
                        {"ShortName", "상세규격", 128},         {"PurchaseType", "구분", 48},
                        {"StockUnit", "단위"},                {"Quantity", "수량"},
                        {"UnitPrice", "단가"},                {"SupplyPrice", "공급가액"},
                        {"Tax", "세액"},                      {"TotalPrice", "매입합계"},
                        {"remark", "메모", 64, true, kTypicalMemo},
                        {"TransactId", "전표번호", 64, false}});
        d.Conditions = {PeriodField(QStringLiteral("매입기간:")),
                        PartnerRangeField(kSupplier, PartnerRole::SupplierNotConsumer, QStringLiteral("매입처:")),
                        OpenedByTyping(ItemRangeField(QStringLiteral("매입상품:"))),
                        OpenedByTyping(InchargeRangeField(QStringLiteral("담당사원:")))};
        d.Statement = purchaseStatement;
        // Cost and profit are missing because the purchase columns do not include them.
        d.SumFields = {"Quantity", "SupplyPrice", "Tax", "TotalPrice"};
    }
    d.LabelField = QStringLiteral("SubItemName");
    d.DateField = QStringLiteral("TransactDate");
    d.Switches = DateTotalSwitches();
    d.Switches.push_back(itemOnlySwitch());
    d.VoucherKeyField = QStringLiteral("TransactId");
    // The flag is captured by value because the description is returned and the function runs
    // after this call has ended. The row number it receives is the voucher's last line, from which
    // the adjustment rows copy their date, id and partner.
    d.VoucherEndRows = [sale](ReportRowStore& store, int last) { return adjustmentRows(store, last, sale); };
    d.KeyField = QStringLiteral("TransactId");
    d.Trace = traceVoucher;
    d.RecordCondition = partner;
    return d;
}


} // namespace

// Fixes the flag and takes no arguments, which is the form RegisterTradeReports wraps in a
// ReportMaker.
TReportDescription SaleDetailReport()
{
    return detailReport(true);
}

TReportDescription PurchaseDetailReport()
{
    return detailReport(false);
}

TReportWindow* ShowSaleDetail()
{
    return OpenReport(SaleDetailReport());
}

// Builds a fresh description for the call and hands the customer and period on unchanged.
TReportWindow* ShowSaleDetailForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(SaleDetailReport(), customerId, dateFrom, dateTo);
}

TReportWindow* ShowPurchaseDetail()
{
    return OpenReport(PurchaseDetailReport());
}

TReportWindow* ShowPurchaseDetailForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(PurchaseDetailReport(), supplierId, dateFrom, dateTo);
}

ReportConditions SaleDetailConditionValues(const QDate& dateFrom, const QDate& dateTo,
                                           const TBoundRange<TBusiPartRecord>& customers)
{
    // Starting from the report's defaults leaves the item and employee ranges at their default
    // values; only the period and the customers are replaced. The dates are not compared here, and
    // a reversed period simply matches no voucher in saleStatement.
    ReportConditions c = DefaultConditions(SaleDetailReport());
    c[kDateField].From = dateFrom;
    c[kDateField].To = dateTo;
    c[kCustomer].Partners = customers;
    return c;
}

TfrmSaleDetailCondition::TfrmSaleDetailCondition(const ReportConditions& values, QWidget* parent)
    : TReportConditionDialog(parent)
{
    // The same name as ConditionObjectName in the sales description; the two should be changed
    // together.
    setObjectName(QStringLiteral("frmSaleDetailCondition"));
    setWindowTitle(QStringLiteral("매출명세서"));
    // The fields come from the report's own conditions, so a condition added to the sales report
    // also appears in this dialog.
    BuildFields(SaleDetailReport().Conditions, values);
}

QDate TfrmSaleDetailCondition::DateFrom() const
{
    // The getters read the dialog's values under the names used by the report, so they depend on
    // those fields being in the sales conditions.
    return Values().Get(kDateField).From;
}

QDate TfrmSaleDetailCondition::DateTo() const
{
    return Values().Get(kDateField).To;
}

const TBoundRange<TBusiPartRecord>& TfrmSaleDetailCondition::Customers() const
{
    // This returns a reference, not a copy; a caller that needs the range after the dialog is gone
    // must copy it first.
    return Values().Get(kCustomer).Partners;
}
