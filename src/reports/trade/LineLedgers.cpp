/*
 * Fills two ledgers of one partner, the customer ledger of sales and receipts and the partner
 * ledger that also covers purchases and payments. Each starts with a brought-forward row, then
 * walks the balance movements in date order and carries the balance from row to row. The item
 * lines of the whole period are read once beforehand into a map by voucher, and each movement
 * picks its own lines from it. Statements are read by column position and report rows are written
 * by column position, so the select lists, the enums and the column lists must change together.
 */
#include "reports/trade/LineLedgers.h"

#include "reports/trade/PartnerLedger.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"

#include <unordered_map>

namespace {

const QString kCustomer = QStringLiteral("Customer");
const QString kSaleLine = QStringLiteral("매출");
const QString kPurchaseLine = QStringLiteral("매입");

// One item line of a voucher, its amounts already signed.
struct LedgerLine
{
    QString ItemAlias, ItemName, SubItemName, ShortName, StockUnit, Type;
    Money Quantity, UnitPrice, Supply, Tax, Total;
};
using LinesByVoucher = std::unordered_map<int64_t, std::vector<LedgerLine>>;

// The sign of a stock line of the partner ledger, from its kind and type.
int priceFactor(const QString& invType, const QString& type)
{
    // The kind decides which types count. On a sale line 매출 and 대여 give 1 and 환입 gives -1; on a
    // purchase line 매입 and 대여 give 1 and 환출 gives -1.
    const bool sale = invType == kSaleLine;
    if (type == (sale ? kSaleLine : kPurchaseLine) || type == QStringLiteral("대여"))
        return 1;
    if (type == (sale ? QStringLiteral("환입") : QStringLiteral("환출")))
        return -1;
    // Other types get 0: the line is still shown with its quantity and unit price, but its supply
    // price, tax and total become 0.
    return 0;
}

// The item lines of the partner's vouchers in the period in one pass, by voucher in line order.
// The customer ledger signs a line by its sale type's price factor (no type row: no amounts),
// the partner ledger by the fixed factors of sale and purchase types.
TSQLStatement lineStatement(int64_t partnerId, const TConditionValue& period, bool salesOnly)
{
    TSQLStatement sql;
    // readLines takes these columns by position, from transactid at 0 to pricefactor at 13. The
    // vouchers are picked by the same partner and dates as in movementStatement, so the lines fit
    // the movements listed. Using "in" rather than a join keeps a line single even when its
    // voucher has several receivepay rows.
    sql.Add("select a.transactid, a.invtype, a.invtype2, a.quantityin, a.quantityout, a.unitprice,")
        .Add(QStringLiteral("  a.supplyprice, a.tax, b.alias, %1, b.subitemname, b.shortname, b.stockunit, st.pricefactor")
                 .arg(ItemNameWhereGone(sql, "b", "a.itemid")))
        .Add("from inventorytrack a left join item b on a.itemid=b.pkid")
        .Add("  left join saletype st on st.saletype=a.invtype2")
        .Add("where a.invtype in (:sale:, :purchase:) and a.transactid in (select r.transactid from receivepay r")
        .Add("  where r.busipartid=:id: and r.transactdate>=:datefrom: and r.transactdate<=:dateto:)")
        .Add("order by a.transactid, a.itemno")
        .SetString("sale", kSaleLine)
        .SetString("purchase", salesOnly ? kSaleLine : kPurchaseLine)
        .SetInt64("id", partnerId)
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    return sql;
}

LinesByVoucher readLines(int64_t partnerId, const TConditionValue& period, bool salesOnly)
{
    LinesByVoucher lines;
    for (DataSet ds = OpenDataSet(lineStatement(partnerId, period, salesOnly)); !ds.Eof(); ds.Next()) {
        const QString invType = ds.AsString(1).trimmed();
        const QString type = ds.AsString(2);
        // Goods sold leave the stock and goods bought enter it, so the quantity comes from
        // quantityout for a sale line and from quantityin otherwise. It is not multiplied by the
        // factor; only the amounts are. The values follow the member order of LedgerLine.
        LedgerLine l{ds.AsString(8), ds.AsString(9), ds.AsString(10), ds.AsString(11), ds.AsString(12), type,
                     invType == kSaleLine ? ds.AsMoney(4) : ds.AsMoney(3), ds.AsMoney(5), ds.AsMoney(6), ds.AsMoney(7),
                     Money()};
        const Money factor = salesOnly ? ds.AsMoney(13) : Money::fromInt(priceFactor(invType, type.trimmed()));
        if (salesOnly)
            l.Type = type.trimmed();
        // The total has to be taken before the two parts are signed, or the factor would be
        // applied twice. Supply 1000 and tax 100 with factor -1 give -1000, -100 and a total of
        // -1100; in the other order the total would come out as +1100.
        l.Total = (l.Supply + l.Tax) * factor;
        l.Supply = l.Supply * factor;
        l.Tax = l.Tax * factor;
        // Appending keeps the query's line order within each voucher. The map itself has no order,
        // which does no harm as it is only searched by voucher id.
        lines[ds.AsInt64(0)].push_back(std::move(l));
    }
    return lines;
}

// Every balance movement of the partner in the period, in date and voucher order, with what
// its sale or purchase adds under it.
TSQLStatement movementStatement(int64_t partnerId, const TConditionValue& period)
{
    TSQLStatement sql;
    // The Movement enum below names these positions. The joins are left joins because a movement
    // may have no log, sale or purchase row, yet must still be read since it changes the balance.
    sql.Add("select a.transactdate, a.transactid, b.remark, a.receivablec, a.receivabled, a.debtd, a.debtc,")
        .Add("  b.transacttype, s.itemprice, s.tax, s.discount, s.salecost, s.cardfee,")
        .Add("  p.discount, p.purchasecost, p.cardfee")
        .Add("from receivepay a left join transactlog b on a.transactid=b.pkid")
        .Add("  left join sale s on a.transactid=s.transactid")
        .Add("  left join purchase p on a.transactid=p.transactid")
        .Add("where a.busipartid=:id: and a.transactdate>=:datefrom: and a.transactdate<=:dateto:")
        .Add("order by a.transactdate, a.transactid")
        .SetInt64("id", partnerId)
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    return sql;
}
// Positions in movementStatement's select list. mSaleAdj is 10 and starts three neighbouring
// columns: discount, cost and card fee of the sale. The same three of the purchase start at 13,
// hence the jump; 11, 12, 14 and 15 are reached as offsets in appendAdjustments.
enum Movement { mDate, mId, mRemark, mRecvC, mRecvD, mDebtD, mDebtC, mKind, mSupply, mTax, mSaleAdj, mPurchaseAdj = 13 };

// The balances before the period: receivable, payable.
std::pair<Money, Money> balancesBefore(int64_t partnerId, const QDate& dateFrom)
{
    // The first column is the receivable and the second the payable. No row means that both start
    // at 0.
    DataSet ds = OpenDataSet(BalancesBeforeStatement(partnerId, dateFrom));
    if (ds.Eof())
        return {};
    return {ds.AsMoney(0), ds.AsMoney(1)};
}

// The columns both ledgers show under a voucher.
struct LineColumns
{
    int ItemAlias, ItemName, SubItemName, ShortName, StockUnit, Type, Quantity, UnitPrice, Supply, Tax, Total;
};

void appendLines(ReportRowStore& store, const LineColumns& c, const std::vector<LedgerLine>& lines)
{
    for (const LedgerLine& l : lines) {
        // These rows get neither date, voucher number nor balance; those stand on the movement row
        // that must be appended just before.
        const int row = store.AppendRow(ReportRowKind::Info);
        store.SetText(row, c.ItemAlias, l.ItemAlias);
        store.SetText(row, c.ItemName, l.ItemName);
        store.SetText(row, c.SubItemName, l.SubItemName);
        store.SetText(row, c.ShortName, l.ShortName);
        store.SetText(row, c.StockUnit, l.StockUnit);
        store.SetText(row, c.Type, l.Type);
        store.SetMoney(row, c.Quantity, l.Quantity);
        store.SetMoney(row, c.UnitPrice, l.UnitPrice);
        store.SetMoney(row, c.Supply, l.Supply);
        store.SetMoney(row, c.Tax, l.Tax);
        store.SetMoney(row, c.Total, l.Total);
    }
}

// The discount (as a reduction), extra costs and card fee of a sale or purchase, each when
// not 0, labelled in the item name with the amount in the total column.
void appendAdjustments(ReportRowStore& store, const LineColumns& c, const DataSet& ds, int first)
{
    // "first" is the position of the discount, with the cost and the card fee right after it. A
    // discount of 500, no cost and a fee of 30 give two rows, -500 and 30.
    const std::pair<QString, Money> rows[] = {{QStringLiteral(">> 할인액"), -ds.AsMoney(first)},
                                              {QStringLiteral(">> 제비용"), ds.AsMoney(first + 1)},
                                              {QStringLiteral(">> 카드수수료"), ds.AsMoney(first + 2)}};
    for (const auto& [label, amount] : rows) {
        if (amount.isZero())
            continue;
        const int row = store.AppendRow(ReportRowKind::Info);
        store.SetText(row, c.ItemName, label);
        store.SetMoney(row, c.Total, amount);
    }
}

int64_t chosenPartner(const ReportConditions& c, const QString& field)
{
    return c.Get(field).Partners.From.PKId;
}

// Column positions in the order CustomerLedgerBReport builds them: two leading columns, the eleven
// from lineColumns, then the rest. A column added in one place only would shift every value after
// it.
enum CustomerCol {
    cDate, cType, cItemAlias, cItemName, cSubItemName, cShortName, cStockUnit, cSaleType, cQuantity, cUnitPrice,
    cSupply, cTax, cRecvC, cRecvD, cDiscount, cBalance, cRemark, cTransactId
};

void fillCustomerLedger(ReportRowStore& store, const ReportConditions& c)
{
    const int64_t customer = chosenPartner(c, kCustomer);
    const TConditionValue& period = c.Get(kDateField);
    // Only the receivable is carried here; the payable half of the pair is dropped.
    Money balance = balancesBefore(customer, period.From).first;
    const int first = store.AppendRow(ReportRowKind::BroughtForward);
    store.SetText(first, cType, QStringLiteral("(전일미수)"));
    store.SetMoney(first, cBalance, balance);

    // Read in full before the loop, which saves a query for every voucher.
    const LinesByVoucher lines = readLines(customer, period, true);
    // The line total goes into the column that shows the increase of the receivable, so that
    // column holds the voucher's own amount on its movement row and the single amounts on the Info
    // rows below.
    const LineColumns columns{cItemAlias, cItemName, cSubItemName, cShortName, cStockUnit, cSaleType,
                              cQuantity,  cUnitPrice, cSupply,     cTax,       cRecvC};
    for (DataSet ds = OpenDataSet(movementStatement(customer, period)); !ds.Eof(); ds.Next()) {
        const Money raised = ds.AsMoney(mRecvC), lowered = ds.AsMoney(mRecvD);
        // A movement not listed (a purchase of a customer that also supplies) still moves the
        // balance of the rows after it.
        balance = balance + raised - lowered;
        const int64_t id = ds.AsInt64(mId);
        // A movement without a log row has no kind; 0 matches none of the kinds tested below.
        const int kind = ds.IsNull(mKind) ? 0 : ds.AsInteger(mKind);
        const QString date = ds.AsString(mDate);
        // The opening entry, id -1, is listed whatever its date and kind. Any other movement needs
        // a date and has to be a sale (10) or a receipt (30). The balance has been updated by now,
        // so skipping a row does not lose its amount.
        if (id != -1 && (date.isEmpty() || (kind != 10 && kind != 30)))
            continue;
        const int row = store.AppendRow();
        store.SetText(row, cDate, date);
        store.SetInt(row, cTransactId, id);
        store.SetText(row, cRemark, ds.AsString(mRemark));
        store.SetText(row, cType, id == -1   ? QStringLiteral("(이월처리)")
                                  : kind == 10 ? QStringLiteral("상품판매")
                                               : QStringLiteral("외상대 수금"));
        store.SetMoney(row, cSupply, ds.AsMoney(mSupply));
        store.SetMoney(row, cTax, ds.AsMoney(mTax));
        // A receipt that lowers the receivable by a negative increase grants an allowance.
        const bool allowance = kind == 30 && raised < Money();
        // With a balance of 1000, a receipt with raised -200 and lowered 800 shows 200 as
        // allowance and 800 as received, nothing as increase, and a balance of 0. The sign is
        // turned for display only; the balance used the stored values.
        store.SetMoney(row, cRecvC, allowance ? Money() : raised);
        store.SetMoney(row, cDiscount, allowance ? -raised : Money());
        store.SetMoney(row, cRecvD, lowered);
        store.SetMoney(row, cBalance, balance);
        if (const auto found = lines.find(id); found != lines.end())
            appendLines(store, columns, found->second);
        // The sale's discount, cost and fee mean something only for a sale; they follow its item
        // lines.
        if (kind == 10)
            appendAdjustments(store, columns, ds, mSaleAdj);
    }
}

// Column positions in the order BpLedgerReport builds them, with bItemAlias to bAmt matching
// lineColumns.
enum BpCol {
    bDate, bType, bItemAlias, bItemName, bSubItemName, bShortName, bStockUnit, bInvType2, bQuantity, bUnitPrice,
    bSupply, bTax, bAmt, bRecvC, bRecvD, bDebtD, bDebtC, bRecvBalance, bDebtBalance, bBalance, bRemark, bTransactId
};

QString movementLabel(int64_t id, int kind, bool detail)
{
    // The opening entry is recognised by its id before the kind is looked at.
    if (id == -1)
        return QStringLiteral("(이월처리)");
    QString label;
    switch (kind) {
    case 10: label = QStringLiteral("상품판매"); break;
    case 20: label = QStringLiteral("상품구매"); break;
    case 30: label = QStringLiteral("외상대수금"); break;
    case 40: label = QStringLiteral("외상대지급"); break;
    // A movement of another kind stays in the ledger, but its label is empty.
    default: return {};
    }
    // With the item lines shown, the label is set in brackets: 상품판매 becomes (상품판매).
    return detail ? QStringLiteral("(%1)").arg(label) : label;
}

void fillBpLedger(ReportRowStore& store, const ReportConditions& c)
{
    const int64_t partner = chosenPartner(c, kLedgerPartnerField);
    const TConditionValue& period = c.Get(kDateField);
    const bool detail = c.Get(kShowDetailSwitch).Checked;
    auto [receivable, payable] = balancesBefore(partner, period.From);
    // The balances are captured by reference, so each call writes the figures as they stand then.
    // The last column is the net: 1000 receivable and 300 payable give 700, and a negative figure
    // means that more is owed to the partner than by it.
    auto setBalances = [&](int row) {
        store.SetMoney(row, bRecvBalance, receivable);
        store.SetMoney(row, bDebtBalance, payable);
        store.SetMoney(row, bBalance, receivable - payable);
    };
    const int first = store.AppendRow(ReportRowKind::BroughtForward);
    store.SetText(first, bType, QStringLiteral("(전일이월)"));
    setBalances(first);

    // Without the detail switch the line query is not run at all and the map stays empty.
    const LinesByVoucher lines = detail ? readLines(partner, period, false) : LinesByVoucher();
    const LineColumns columns{bItemAlias, bItemName, bSubItemName, bShortName, bStockUnit, bInvType2,
                              bQuantity,  bUnitPrice, bSupply,     bTax,       bAmt};
    for (DataSet ds = OpenDataSet(movementStatement(partner, period)); !ds.Eof(); ds.Next()) {
        const int64_t id = ds.AsInt64(mId);
        const int kind = ds.IsNull(mKind) ? 0 : ds.AsInteger(mKind);
        // Unlike the customer ledger this one lists each movement it reads, whatever its kind.
        const int row = store.AppendRow();
        store.SetText(row, bDate, ds.AsString(mDate));
        store.SetInt(row, bTransactId, id);
        store.SetText(row, bRemark, ds.AsString(mRemark));
        store.SetText(row, bType, movementLabel(id, kind, detail));
        const Money rc = ds.AsMoney(mRecvC), rd = ds.AsMoney(mRecvD), dd = ds.AsMoney(mDebtD), dc = ds.AsMoney(mDebtC);
        store.SetMoney(row, bRecvC, rc);
        store.SetMoney(row, bRecvD, rd);
        store.SetMoney(row, bDebtD, dd);
        store.SetMoney(row, bDebtC, dc);
        // Both balances move before they are written, so a row shows the state after its own
        // movement. A partner that buys and supplies changes both within one ledger.
        receivable = receivable + rc - rd;
        payable = payable + dd - dc;
        setBalances(row);
        if (!detail)
            continue;
        if (const auto found = lines.find(id); found != lines.end())
            appendLines(store, columns, found->second);
        // A sale takes its adjustments from position 10 and a purchase from 13. Reading the wrong
        // group would yield the columns of a table that was joined for the other kind.
        if (kind == 10 || kind == 20)
            appendAdjustments(store, columns, ds, kind == 10 ? mSaleAdj : mPurchaseAdj);
    }
}

ReportColumn amountColumn(const char* field)
{
    return MoneyColumn(field, NumberFormat::Amount);
}

// The item columns both ledgers show under a voucher, from the item code to the line total.
std::vector<ReportColumn> lineColumns(const char* typeField, const char* totalField, bool totalWhole,
                                      const QString& totalCaption)
{
    // The order is that of the enum entries from the item alias to the line total. Only the type
    // field, the total field, its caption and its number format differ between the ledgers.
    return {TextColumn("itemalias", 20).Hidden("상품코드"),
            TextColumn("itemname", 30).Shown("품목명"),
            TextColumn("subitemname", 30).Shown("규격"),
            TextColumn("shortname", 30).Shown("상세규격"),
            TextColumn("stockunit", 10).Shown("단위"),
            TextColumn(typeField, 10).Shown("구분"),
            amountColumn("quantity").Shown("수량"),
            amountColumn("unitprice").Shown("단가"),
            amountColumn("supplyprice").Shown("공급가액"),
            amountColumn("tax").Shown("세액"),
            (totalWhole ? MoneyColumn(totalField) : amountColumn(totalField)).Shown(totalCaption)};
}

ConditionField ledgerPartnerField(const QString& name, PartnerRole role, const QString& stripCaption,
                                  const QString& printCaption, const QString& message)
{
    ConditionField f = PartnerField(name, role, stripCaption, message);
    f.PrintCaption = printCaption;
    return f;
}

} // namespace

// Hands out the statements that the two fill functions run, built from the same conditions but not
// executed. The flag also selects the sales-only form of the line statement. The partner ledger's
// line statement is included whether or not the detail switch is on.
LedgerStatements LineLedgerStatements(bool customer, const ReportConditions& conditions)
{
    const int64_t partner = chosenPartner(conditions, customer ? kCustomer : kLedgerPartnerField);
    const TConditionValue& period = conditions.Get(kDateField);
    return {BalancesBeforeStatement(partner, period.From), lineStatement(partner, period, customer),
            movementStatement(partner, period)};
}

TReportDescription CustomerLedgerBReport()
{
    TReportDescription d;
    d.RightId = kCustomerLedgerBRight;
    d.Title = QStringLiteral("매출처원장");
    d.Section = QStringLiteral("매출처원장(B)");
    d.ObjectName = QStringLiteral("frmCustomerLedgerB");
    d.ConditionObjectName = QStringLiteral("frmCustomerLedgerCondition");
    d.HelpContext = 13002;
    d.Columns = {TextColumn("transactdate", 10).Shown("날짜"), TextColumn("transacttype", 10).Shown("거래내용")};
    // The shared columns have to come directly after the first two, as both enums place the item
    // alias at position 2.
    for (ReportColumn& c : lineColumns("saletype", "receivablec", true, QStringLiteral("매출합계")))
        d.Columns.push_back(std::move(c));
    d.Columns.insert(d.Columns.end(), {MoneyColumn("receivabled").Shown("수금액"),
                                       amountColumn("receivediscount").Shown("수금에누리"),
                                       MoneyColumn("amountbalance").Shown("미수잔액"),
                                       TextColumn("remark", 100).Hidden("메모"),
                                       IntegerColumn("transactid").Hidden("전표번호")});
    d.Conditions = {PeriodField(QStringLiteral("매출기간:")),
                    ledgerPartnerField(kCustomer, PartnerRole::Customer, QStringLiteral("매출처:"), QString(),
                                       QStringLiteral("매출처를 선택하세요."))};
    // A fill function is used instead of a plain statement because the running balance and the
    // lines under each voucher are worked out row by row.
    d.Fill = fillCustomerLedger;
    d.LabelField = QStringLiteral("itemname");
    d.DateField = QStringLiteral("transactdate");
    // The running balance is left out: adding 100, 150 and 120 from successive rows would give no
    // usable total.
    d.SumFields = {"supplyprice", "tax", "receivablec", "receivabled", "receivediscount"};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("transactid");
    d.EmptyPreviewMessage = QStringLiteral("선택된 매출처가 없습니다.");
    return d;
}

TReportDescription BpLedgerReport()
{
    TReportDescription d;
    d.RightId = kBpLedgerRight;
    d.Title = QStringLiteral("거래처원장");
    d.ObjectName = QStringLiteral("frmBpLedger");
    d.ConditionObjectName = QStringLiteral("frmBpLedgerCondition");
    d.HelpContext = 13002;
    d.Columns = {TextColumn("transactdate", 10).Shown("날짜"), TextColumn("transacttype", 20).Shown("거래내용")};
    for (ReportColumn& c : lineColumns("invtype2", "amt", false, QStringLiteral("합계")))
        d.Columns.push_back(std::move(c));
    d.Columns.insert(d.Columns.end(),
                     {MoneyColumn("receivablec").Shown("매출"), MoneyColumn("receivabled").Shown("수금"),
                      amountColumn("debtd").Shown("매입"), amountColumn("debtc").Shown("지급"),
                      amountColumn("recvbalance").Shown("미수금"), amountColumn("debtbalance").Shown("미지급금"),
                      MoneyColumn("amountbalance").Shown("잔액"), TextColumn("remark", 100).Hidden("메모"),
                      IntegerColumn("transactid").Hidden("전표번호")});
    ConditionField period = PeriodField(QStringLiteral("매출기간:"));
    period.PrintCaption = QStringLiteral("거래기간:");
    ConditionField partner = ledgerPartnerField(kLedgerPartnerField, PartnerRole::Any, QStringLiteral("매출처:"),
                                                QStringLiteral("거래처:"), QStringLiteral("거래처를 선택하세요."));
    partner.Caption = QStringLiteral("검색업체");
    d.Conditions = {period, partner};
    d.Fill = fillBpLedger;
    d.LabelField = QStringLiteral("transacttype");
    d.DateField = QStringLiteral("transactdate");
    // Only the four movement amounts are summed. The three balance columns are running figures,
    // and the line amounts break down amounts the movements already contain.
    d.SumFields = {"receivablec", "receivabled", "debtc", "debtd"};
    d.Switches = DateTotalSwitches();
    // The names listed are the eleven fields from lineColumns as this ledger calls them, with
    // invtype2 as type and amt as total. fillBpLedger reads the same switch to decide whether
    // there are lines to put into them.
    d.ViewSwitches = {{kShowDetailSwitch, QStringLiteral("상세 매출매입내역 표시"), QStringLiteral("ShowDetail"),
                       {"itemalias", "itemname", "subitemname", "shortname", "stockunit", "invtype2", "quantity",
                        "unitprice", "supplyprice", "tax", "amt"}}};
    // The stored detail switch decides the first build.
    d.LayoutBeforeBuild = true;
    d.KeyField = QStringLiteral("transactid");
    d.EmptyPreviewMessage = QStringLiteral("선택된 거래처가 없습니다.");
    return d;
}
