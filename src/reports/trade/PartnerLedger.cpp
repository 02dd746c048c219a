/*
 * Builds the ledger of one customer or one supplier from a single code path, with a table of
 * columns, codes and texts standing for the difference between the two sides. The report
 * description carries a fill function that runs three statements: the balance before the period,
 * the item lines of its vouchers, and its movements. Item lines are gathered by voucher id first,
 * so that the pass over the movements can put them under their voucher while it keeps the running
 * balance. That pass depends on the movements arriving in date and voucher order.
 */
#include "reports/trade/PartnerLedger.h"

#include "reports/common/ReportWindow.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"

#include <unordered_map>

namespace {

const QString kCustomer = QStringLiteral("Customer");
const QString kSupplier = QStringLiteral("Supplier");

// Column positions used when filling rows. They follow the order of d.Columns in ledgerReport, so
// a column added or moved there has to be added or moved here too.
enum Col { cDate, cTransactId, cIncrease, cDecrease, cBalance, cSummary, cRemark };

// What differs between the two ledgers.
struct LedgerSide
{
    bool Customer;
    const char* Increase;  // receivepay column raising the balance
    const char* Decrease;
    const char* Trade;     // the voucher table
    const char* Costs;     // its extra-cost column
    const char* LineKind;  // inventorytrack.invtype of its lines
    const char* Quantity;  // the lines' quantity column
    QString PlainType;     // the line type left unnamed
    QString ReturnType;    // the line type that negates
    QString BroughtForward;
    // Values of transactlog.transacttype that get a row of their own in this ledger: 10 and 30 on
    // the customer side, 20 and 40 on the supplier side.
    int TradeKind, SettleKind;
    QString TradeText, SettleText;
};

// The two tables are function statics, so the returned reference stays valid for the rest of the
// program; the fill function in ledgerReport keeps it long after this call has returned.
const LedgerSide& side(bool customer)
{
    static const LedgerSide customerSide{true, "receivablec", "receivabled", "sale", "salecost", "매출", "quantityout",
                                         QStringLiteral("매출"), QStringLiteral("환입"), QStringLiteral("(전일미수)"),
                                         10, 30, QStringLiteral("상품판매"), QStringLiteral("외상대 수금")};
    static const LedgerSide supplierSide{false, "debtd", "debtc", "purchase", "purchasecost", "매입", "quantityin",
                                         QStringLiteral("매입"), QStringLiteral("환출"), QStringLiteral("(전일미지급)"),
                                         20, 40, QStringLiteral("상품구매"), QStringLiteral("외상대 지급")};
    return customer ? customerSide : supplierSide;
}

// One item line of a voucher, already formatted and signed, waiting for its voucher to come up
// among the movements.
struct ItemLine
{
    QString Text;
    Money Amount;
};

// Column names from the side table are put into the SQL text, while the partner, dates and line
// kind are bound as parameters. fillLedger reads the results by position, so the order of the
// select lists matters.
LedgerStatements ledgerStatements(const ReportConditions& c, const LedgerSide& s)
{
    // A ledger covers a single partner, so only the From end of the condition is read.
    const int64_t partnerId = c.Get(s.Customer ? kCustomer : kSupplier).Partners.From.PKId;
    const TConditionValue& period = c.Get(kDateField);
    const QString dateFrom = DateToYmdStr(period.From), dateTo = DateToYmdStr(period.To);
    LedgerStatements out;
    out.BroughtForward = BalancesBeforeStatement(partnerId, period.From);
    // The item lines of the partner's vouchers in the period, met by voucher id.
    TSQLStatement& lines = out.ItemLines;
    // Result positions: 0 voucher, 1 line type, 2 quantity, 3 unit price, 4 supply price, 5 item
    // name, 6 sub-item name, 7 short name, 8 unit. Sorting by itemno within a voucher fixes the
    // order in which its lines are later shown.
    lines.Add(QStringLiteral("select a.transactid, a.invtype2, a.%1, a.unitprice, a.supplyprice,").arg(QString::fromLatin1(s.Quantity)))
        .Add(QStringLiteral("  %1, b.subitemname, b.shortname, b.stockunit")
                 .arg(ItemNameWhereGone(lines, "b", "a.itemid")))
        .Add("from inventorytrack a left join item b on a.itemid=b.pkid")
        .Add("where a.invtype=:kind: and a.transactid in (select r.transactid from receivepay r")
        .Add("  where r.busipartid=:id: and r.transactdate >= :datefrom: and r.transactdate <= :dateto:)")
        .Add("order by a.transactid, a.itemno")
        .SetString("kind", QString::fromUtf8(s.LineKind))
        .SetInt64("id", partnerId)
        .SetString("datefrom", dateFrom)
        .SetString("dateto", dateTo);
    // Every movement of the partner in the period: the running balance is kept while they are
    // read, in date and voucher order.
    TSQLStatement& sql = out.Movements;
    // Both joins are left joins, so a movement without a voucher record or without a row in the
    // trade table still comes back and still counts in the balance. Positions 6 to 10 come from
    // the trade table and are read only for sale or purchase vouchers.
    sql.Add(QStringLiteral("select a.transactdate, a.transactid, b.remark, a.%1, a.%2, b.transacttype,")
                .arg(QString::fromLatin1(s.Increase), QString::fromLatin1(s.Decrease)))
        .Add(QStringLiteral("  c.tax, c.taxtype, c.discount, c.%1, c.cardfee").arg(QString::fromLatin1(s.Costs)))
        .Add("from receivepay a")
        .Add("  left join transactlog b on a.transactid=b.pkid")
        .Add(QStringLiteral("  left join %1 c on a.transactid=c.transactid").arg(QString::fromLatin1(s.Trade)))
        .Add("where a.busipartid=:id: and a.transactdate >= :datefrom: and a.transactdate <= :dateto:")
        .Add("order by a.transactdate, a.transactid")
        .SetInt64("id", partnerId)
        .SetString("datefrom", dateFrom)
        .SetString("dateto", dateTo);
    return out;
}

// Writes the brought-forward row, then one row per listed movement, each sale or purchase followed
// by its explanatory rows.
void fillLedger(ReportRowStore& store, const ReportConditions& c, const LedgerSide& s)
{
    // The supplier's figures are rounded as amounts; the customer's stand as stored.
    auto amount = [&s](Money m) { return s.Customer ? m : RoundAmount(m); };

    const LedgerStatements sql = ledgerStatements(c, s);
    DataSet before = OpenDataSet(sql.BroughtForward);
    // The statement returns receivable and payable side by side; column 0 is the customer's
    // balance, column 1 the supplier's.
    Money balance = amount(before.Eof() ? Money() : before.AsMoney(s.Customer ? 0 : 1));
    const int first = store.AppendRow(ReportRowKind::BroughtForward);
    store.SetText(first, cSummary, s.BroughtForward);
    store.SetMoney(first, cBalance, balance);

    std::unordered_map<int64_t, std::vector<ItemLine>> lines;
    {
        for (DataSet ds = OpenDataSet(sql.ItemLines); !ds.Eof(); ds.Next()) {
            QString type = ds.AsString(1).trimmed();
            // The ordinary line type is blanked so that it adds no type in brackets to the text;
            // it still gets factor 1 below.
            if (type == s.PlainType)
                type.clear();
            // Sign of the line amount: returns count negative, the three types given without
            // charge count as zero, the rest stand as they are. A supply price of 5000 is shown as
            // -5000 on a return line and as 0 on a sample line.
            const int factor = type == s.ReturnType ? -1
                               : (type == QStringLiteral("기증") || type == QStringLiteral("지원") ||
                                  type == QStringLiteral("샘플"))
                                   ? 0
                                   : 1;
            // The multi-argument arg() replaces all places in one pass, so a percent sign with a
            // digit inside an item name is not taken for another placeholder.
            QString text = QStringLiteral(">> %1, %2, %3 %4%5 @%6")
                               .arg(ds.AsString(5), ds.AsString(6), ds.AsString(7), FormatAmount(ds.AsMoney(2)),
                                    ds.AsString(8), FormatAmount(ds.AsMoney(3)));
            if (!type.isEmpty())
                text += QStringLiteral(" (%1)").arg(type);
            lines[ds.AsInt64(0)].push_back({text, amount(ds.AsMoney(4)) * factor});
        }
    }

    // Adds an explanatory row below the voucher. The value goes into the increase column whatever
    // its sign, and neither the balance column nor the running balance is touched, because the
    // voucher's own movement has already been counted.
    auto explain = [&store](const QString& text, Money value) {
        const int row = store.AppendRow(ReportRowKind::Info);
        store.SetText(row, cSummary, text);
        store.SetMoney(row, cIncrease, value);
    };
    for (DataSet ds = OpenDataSet(sql.Movements); !ds.Eof(); ds.Next()) {
        const int64_t transactId = ds.AsInt64(1);
        const Money increase = amount(ds.AsMoney(3)), decrease = amount(ds.AsMoney(4));
        // Every movement moves the balance, also those of other voucher kinds not listed here.
        balance = balance + increase - decrease;
        const QString date = ds.AsString(0);
        // A movement without a voucher type gets 0, which matches neither kind of either side.
        const int kind = ds.IsNull(5) ? 0 : ds.AsInteger(5);
        // Skipping comes after the balance update, so a shown balance can move by more than its
        // own row. From 1000, an unlisted decrease of 200 followed by a sale of 500 shows 1300 on
        // the sale. Rows with voucher id -1 are carried-over entries and are listed whatever their
        // date or kind.
        if (transactId != -1 && (date.isEmpty() || (kind != s.TradeKind && kind != s.SettleKind)))
            continue;
        const int row = store.AppendRow();
        store.SetText(row, cDate, date);
        store.SetInt(row, cTransactId, transactId);
        store.SetText(row, cRemark, ds.AsString(2));
        store.SetText(row, cSummary, transactId == -1 ? QStringLiteral("(이월처리)")
                                     : kind == s.TradeKind ? s.TradeText
                                                           : s.SettleText);
        store.SetMoney(row, cIncrease, increase);
        store.SetMoney(row, cDecrease, decrease);
        store.SetMoney(row, cBalance, balance);
        // Carried-over entries and settlements end here; item lines, tax and adjustments belong to
        // sales and purchases.
        if (transactId == -1 || kind != s.TradeKind)
            continue;
        // Uses find rather than the index operator, so a voucher without item lines adds no empty
        // entry to the map.
        if (const auto found = lines.find(transactId); found != lines.end())
            for (const ItemLine& line : found->second)
                explain(line.Text, line.Amount);
        // The zero test follows the rounding, so on the supplier side a tax that rounds to zero
        // gets no row.
        const Money tax = amount(ds.AsMoney(6));
        if (!tax.isZero()) {
            const int taxType = ds.AsInteger(7);
            // Tax types count from 1 and the name list from 0, so type 1 takes entry 0.
            explain(QStringLiteral(">> 부가세 (%1)").arg(TaxTypeNames().value(taxType - 1)), tax);
        }
        // Shown with its sign turned, as it lowers the voucher's total: a discount of 300 appears
        // as -300.
        if (const Money discount = ds.AsMoney(8); !discount.isZero())
            explain(QStringLiteral(">> 할인액"), -discount);
        if (const Money costs = ds.AsMoney(9); !costs.isZero())
            explain(QStringLiteral(">> 제비용"), costs);
        if (const Money fee = ds.AsMoney(10); !fee.isZero())
            explain(QStringLiteral(">> 카드수수료"), fee);
    }
}

// Describes either ledger. The two amount columns carry different field names on each side, and
// the same names have to be used in Columns, GridOrder and SumFields.
TReportDescription ledgerReport(bool customer)
{
    const LedgerSide& s = side(customer);
    TReportDescription d;
    d.RightId = customer ? kCustomerLedgerRight : kSupplierLedgerRight;
    d.Title = customer ? QStringLiteral("매출처원장") : QStringLiteral("매입처원장");
    d.Section = customer ? QStringLiteral("매출처원장(A)") : QStringLiteral("매입처원장");
    d.ObjectName = customer ? QStringLiteral("frmCustomerLedger") : QStringLiteral("frmSupplierLedger");
    d.ConditionObjectName =
        customer ? QStringLiteral("frmCustomerLedgerCondition") : QStringLiteral("frmSupplierLedgerCondition");
    d.HelpContext = customer ? 13002 : 14002;
    d.Columns = {TextColumn("TransactDate", 10).Shown("날짜"),
                 IntegerColumn("TransactId").Hidden("전표번호"),
                 MoneyColumn(customer ? "ReceivableC" : "DebtD").Shown(customer ? "매출액" : "매입액"),
                 MoneyColumn(customer ? "ReceivableD" : "DebtC").Shown(customer ? "수금액" : "지급액"),
                 MoneyColumn("AmountBalance").Shown(customer ? "미수잔액" : "미지급잔액"),
                 TextColumn("TransactSummary", 100).Shown("거래내용", 320),
                 TextColumn("Remark", 50).Hidden("메모", 120)};
    // Display order, which differs from the storage order in Columns: the summary stands before
    // the amounts here.
    d.GridOrder = {"TransactDate", "TransactSummary", customer ? "ReceivableC" : "DebtD",
                   customer ? "ReceivableD" : "DebtC", "AmountBalance", "TransactId", "Remark"};
    d.Conditions = {
        PeriodField(customer ? QStringLiteral("매출기간:") : QStringLiteral("매입기간:")),
        customer ? PartnerField(kCustomer, PartnerRole::Customer, QStringLiteral("매출처:"), QStringLiteral("매출처를 선택하세요."))
                 : PartnerField(kSupplier, PartnerRole::Supplier, QStringLiteral("매입처:"), QStringLiteral("매입처를 선택하세요."))};
    // The capture by reference is valid because s refers to one of the static tables in side(),
    // not to a local.
    d.Fill = [&s](ReportRowStore& store, const ReportConditions& c) { fillLedger(store, c, s); };
    d.LabelField = QStringLiteral("TransactSummary");
    d.DateField = QStringLiteral("TransactDate");
    d.SumFields = {QString::fromLatin1(customer ? "ReceivableC" : "DebtD"),
                   QString::fromLatin1(customer ? "ReceivableD" : "DebtC")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("TransactId");
    // The same key as the partner condition above, which ledgerStatements reads to find the
    // partner.
    d.RecordCondition = customer ? kCustomer : kSupplier;
    return d;
}

} // namespace

TReportDescription CustomerLedgerReport()
{
    return ledgerReport(true);
}

TReportDescription SupplierLedgerReport()
{
    return ledgerReport(false);
}

// The day itself is excluded, while the movements start on it, so no movement is counted twice or
// missed. For a period from 1 March, entries up to the end of February are brought forward.
TSQLStatement BalancesBeforeStatement(int64_t partnerId, const QDate& day)
{
    return TSQLStatement("select sum(a.receivablec-a.receivabled), sum(a.debtd-a.debtc) from receivepay a "
                         "where a.transactdate<:datefrom: and a.busipartid=:id:")
        .SetString("datefrom", DateToYmdStr(day))
        .SetInt64("id", partnerId);
}

// Hands out the same statements that the fill function runs, so a caller sees exactly what the
// report reads.
LedgerStatements PartnerLedgerStatements(bool customer, const ReportConditions& conditions)
{
    return ledgerStatements(conditions, side(customer));
}

TReportWindow* ShowCustomerLedgerForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(CustomerLedgerReport(), customerId, dateFrom, dateTo);
}

TReportWindow* ShowSupplierLedgerForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(SupplierLedgerReport(), supplierId, dateFrom, dateTo);
}
