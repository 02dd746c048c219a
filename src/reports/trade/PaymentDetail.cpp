/*
 * Lists the receipts from customers or the payments to suppliers in a period, split by the way
 * they were settled. One flag selects the side throughout: columns, conditions, SQL and texts. The
 * fill function first reads the settlement lines of the period into a map by voucher id, then
 * walks the movements in date order and spreads the lines of each voucher over one or more rows. A
 * movement without settlement lines keeps a single row with its full amount.
 */
#include "reports/trade/PaymentDetail.h"

#include "reports/common/ReportQuery.h"
#include "reports/common/ReportWindow.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/SettlementKinds.h"

#include <unordered_map>

namespace {

const QString kCustomer = QStringLiteral("Customer");
const QString kSupplier = QStringLiteral("Supplier");

// Column positions used by fillDetail; they have to match the order of the list returned by
// columns().
enum Col { cDate, cTransactId, cPartnerId, cPartnerAlias, cPartnerName, cIncharge, cKind, cKindText, cAmount, cRef, cRemark };

// Both sides have the same number of columns in the same order, so one Col enum serves them.
// Columns without a Shown or Hidden call, such as the partner id, are also absent from the grid
// order in detailReport.
std::vector<ReportColumn> columns(bool receipt)
{
    // The payment list keeps this column in place without a caption; leaving it out would shift
    // the positions of the columns after it.
    const ReportColumn incharge = TextColumn("inchargename", 20);
    return {TextColumn("TransactDate", 10).Shown(receipt ? "수금일자" : "지급일자"),
            IntegerColumn("TransactId").Hidden("전표번호"),
            IntegerColumn("BusipartId"),
            TextColumn("BusipartAlias", 10),
            TextColumn("BusiPartName", 50).Shown("업체명", 128),
            receipt ? incharge.Shown("담당사원") : incharge,
            IntegerColumn("TransactType"),
            TextColumn("TransactTypeText", 16).Shown("결제방법", 96),
            MoneyColumn(receipt ? "ReceivableD" : "DebtC").Shown(receipt ? "수금액" : "지급액"),
            TextColumn("RefText", 50).Shown("비고", 320),
            TextColumn("remark", 50).Shown("메모사항", 120)};
}

// One way in which a voucher was settled, with its part of the amount and the reference text
// already composed.
struct SettlementLine
{
    int Kind = 0;
    Money Amount;
    QString Ref;
};

// Composes the reference from the current row of the settlement statement: 3 bank, 4 account, 5
// note number, 6 due date, 7 card name. The kind decides which of them apply. The range tests rely
// on the bank kinds and the note kinds each being numbered without foreign kinds in between.
QString refText(int kind, const DataSet& ds, bool receipt)
{
    if (kind >= kCashToBank && kind <= kBankTransfer) {
        QString text = ds.AsString(3) + QStringLiteral(", ") + ds.AsString(4);
        // On a payment the money leaves the account, so the text says it was withdrawn from there.
        return receipt ? text : text + QStringLiteral("에서 인출");
    }
    if (kind >= kNoteReceived && kind <= kNoteSettled)
        return QStringLiteral("어음번호: %1, 만기일: %2").arg(ds.AsString(5), ds.AsString(6));
    if (kind == kCardIn || kind == kCardOut)
        return ds.AsString(7);
    // Other kinds have no bank, note or card to name and leave the reference empty.
    return QString();
}

// Reads the movements and the settlement lines with two statements and joins them here by voucher
// id, which avoids a query for each voucher.
void fillDetail(ReportRowStore& store, const ReportConditions& c, bool receipt)
{
    const TConditionValue& period = c.Get(kDateField);
    const TConditionValue& partners = c.Get(receipt ? kCustomer : kSupplier);
    const QString dateFrom = DateToYmdStr(period.From), dateTo = DateToYmdStr(period.To);

    TSQLStatement movements;
    // Result positions: 0 date, 1 voucher, 2 partner id, 3 alias, 4 partner name, 5 employee, 6
    // amount, 7 remark. Amounts that are zero to four decimals are left out, so 0.00004 gives no
    // row. Line breaks are taken out of the remark to keep it on one line.
    movements.Add(QStringLiteral("select a.transactdate, a.transactid, a.busipartid, b.alias, %1, %2,")
                      .arg(StoredNameWhereGone("b", "shortname", "c.busipartname"),
                           StoredNameWhereGone("d", "fullname", "c.inchargename")))
        .Add(receipt ? "  a.receivabled, replace(c.remark, char(13,10), '')" : "  a.debtc, replace(c.remark, char(13,10), '')")
        .Add("from receivepay a")
        .Add("  left join busipart b on a.busipartid=b.pkid")
        .Add("  left join transactlog c on a.transactid=c.pkid")
        .Add("  left join employee d on d.pkid=c.inchargeid")
        .Add(receipt ? "where (round(a.receivabled,4)<>0)" : "where (round(a.debtc,4)<>0)")
        .Add("and (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
        .SetString("datefrom", dateFrom)
        .SetString("dateto", dateTo);
    AddPartnerRange(movements, QStringLiteral("b.alias"), QStringLiteral("partner"), partners.Partners);
    // Only the receipt list has the employee in charge among its conditions.
    if (receipt)
        AddEmployeeRange(movements, QStringLiteral("d.alias"), c.Get(kInchargeField).Employees);
    // The sort clause has to come after the range conditions, which extend the where clause.
    movements.Add("order by a.transactdate, a.transactid");

    // The settlement lines of the period's vouchers, read once and met by voucher id.
    TSQLStatement lines;
    // refid points into the bank book, the notes or the cards depending on the payment type, so
    // all three are joined on the same id and may match by coincidence; refText picks the right
    // one by kind. The voucher filter covers dates and amounts but not the partner or employee
    // range, so lines of unlisted vouchers may be read too and simply stay unused in the map.
    lines.Add("select a.transactid, a.transacttype, a.amount, b.bankname, b.accountnumber, n.notenumber, n.paydate, d.name")
        .Add("from payment a")
        .Add("  left join bankbook b on a.refid=b.pkid")
        .Add("  left join [note] n on a.refid=n.pkid")
        .Add("  left join creditcard d on a.refid=d.pkid")
        .Add("where a.transactid>0 and a.transactid in (select r.transactid from receivepay r")
        .Add(receipt ? "  where round(r.receivabled,4)<>0" : "  where round(r.debtc,4)<>0")
        .Add("  and r.transactdate >= :datefrom: and r.transactdate <= :dateto:)")
        .Add("order by a.transactid, a.pkid")
        .SetString("datefrom", dateFrom)
        .SetString("dateto", dateTo);
    std::unordered_map<int64_t, std::vector<SettlementLine>> byVoucher;
    for (DataSet ds = OpenDataSet(lines); !ds.Eof(); ds.Next()) {
        const int kind = ds.AsInteger(1);
        // Lines are appended in the order of payment.pkid, which decides the one that shares the
        // movement's row.
        byVoucher[ds.AsInt64(0)].push_back({kind, ds.AsMoney(2), refText(kind, ds, receipt)});
    }

    for (DataSet ds = OpenDataSet(movements); !ds.Eof(); ds.Next()) {
        const int row = store.AppendRow();
        const int64_t transactId = ds.AsInt64(1);
        store.SetText(row, cDate, ds.AsString(0));
        store.SetInt(row, cTransactId, transactId);
        store.SetInt(row, cPartnerId, ds.AsInt64(2));
        store.SetText(row, cPartnerAlias, ds.AsString(3));
        store.SetText(row, cPartnerName, ds.AsString(4));
        if (receipt)
            store.SetText(row, cIncharge, ds.AsString(5));
        // Kind, text, amount and reference are set for a movement without settlement lines; where
        // there are lines, the first one overwrites all four.
        store.SetInt(row, cKind, 0);
        store.SetText(row, cKindText, QString());
        store.SetMoney(row, cAmount, ds.AsMoney(6));
        store.SetText(row, cRef, QString());
        store.SetText(row, cRemark, ds.AsString(7));
        // Only positive voucher ids are looked up, matching the filter of the settlement
        // statement.
        const auto found = transactId > 0 ? byVoucher.find(transactId) : byVoucher.end();
        if (found == byVoucher.end())
            continue;
        // The first line completes the movement's row; each further line is a row of its own
        // that carries only the settlement columns.
        bool first = true;
        for (const SettlementLine& line : found->second) {
            // The movement's amount is replaced, not added to. A receipt of 1000 settled as 600
            // and 400 shows 600 on the first row and 400 on the second, so the column still adds
            // up to 1000.
            const int r = first ? row : store.AppendRow();
            first = false;
            store.SetInt(r, cKind, line.Kind);
            store.SetText(r, cKindText, PaymentKindText(line.Kind, QString()));
            store.SetMoney(r, cAmount, line.Amount);
            store.SetText(r, cRef, line.Ref);
        }
    }
}

// Describes either list. Field names in GridOrder, SumFields, LabelField and KeyField refer to the
// names given in columns().
TReportDescription detailReport(bool receipt)
{
    TReportDescription d;
    d.RightId = receipt ? kReceiveDetailRight : kPayDetailRight;
    d.Title = receipt ? QStringLiteral("수금명세서") : QStringLiteral("지급명세서");
    d.ObjectName = receipt ? QStringLiteral("frmReceiveDetail") : QStringLiteral("frmPayDetail");
    d.ConditionObjectName = receipt ? QStringLiteral("frmReceiveDetailCondition") : QStringLiteral("frmPayDetailCondition");
    d.HelpContext = receipt ? 17001 : 18001;
    d.LayoutSerial = 2;
    d.Columns = columns(receipt);
    // The employee condition exists only on the receipt side, and fillDetail asks for it only
    // there; the two places have to change together.
    if (receipt) {
        d.GridOrder = {"TransactDate", "BusiPartName", "inchargename", "ReceivableD",
                       "TransactTypeText", "RefText", "remark", "TransactId"};
        d.Conditions = {PeriodField(QStringLiteral("검색기간:")),
                        PartnerRangeField(kCustomer, PartnerRole::Customer, QStringLiteral("수금처:")),
                        OpenedByTyping(InchargeRangeField(QStringLiteral("담당사원:")))};
        d.SumFields = {QStringLiteral("ReceivableD")};
    } else {
        d.GridOrder = {"TransactDate", "BusiPartName", "DebtC", "TransactTypeText", "RefText", "remark", "TransactId"};
        d.Conditions = {PeriodField(QStringLiteral("검색기간:")),
                        PartnerRangeField(kSupplier, PartnerRole::SupplierNotConsumer, QStringLiteral("지급처:"))};
        d.SumFields = {QStringLiteral("DebtC")};
    }
    // The flag is captured by value because the function outlives this call.
    d.Fill = [receipt](ReportRowStore& store, const ReportConditions& c) { fillDetail(store, c, receipt); };
    d.LabelField = QStringLiteral("BusiPartName");
    d.DateField = QStringLiteral("TransactDate");
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("TransactId");
    // The same key under which the partner condition was added and under which fillDetail reads
    // it.
    d.RecordCondition = receipt ? kCustomer : kSupplier;
    d.RecordDefaults = MonthUpToToday;
    return d;
}


} // namespace

TReportDescription ReceiveDetailReport()
{
    return detailReport(true);
}

TReportDescription PayDetailReport()
{
    return detailReport(false);
}

// Opens the receipt list for one customer, although its condition otherwise takes a range of
// partners.
TReportWindow* ShowReceiveDetailForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(ReceiveDetailReport(), customerId, dateFrom, dateTo);
}

TReportWindow* ShowPayDetailForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportForPartnerPeriod(PayDetailReport(), supplierId, dateFrom, dateTo);
}
