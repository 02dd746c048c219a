/*
 * Builds the receivable and the payable balance summary from one description and one statement,
 * told apart by a single flag. The flag picks the ledger columns that raise and lower the balance,
 * the partner condition, the captions and what a row opens. The description carries a closure that
 * turns the chosen conditions into SQL, so the statement is built anew from whatever conditions it
 * is handed. Description and statement meet only by name: the condition keys read in the statement
 * are those the description declares, and the select aliases are its column fields.
 */
#include "reports/trade/BalanceSummary.h"

#include "reports/common/ReportQuery.h"
#include "reports/trade/PaymentDetail.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"

namespace {

const QString kCustomer = QStringLiteral("Customer");
const QString kSupplier = QStringLiteral("Supplier");

// One grouped statement does what the work tables did: partners in range, their balance before
// the period and their movements in it, listed when any of the three figures is not 0. A
// partner without a role is listed too.
TSQLStatement summaryStatement(const ReportConditions& c, bool receivable)
{
    const TConditionValue& period = c.Get(kDateField);
    const TConditionValue& partners = c.Get(receivable ? kCustomer : kSupplier);
    // A receivable grows by receivablec and shrinks by receivabled, while a debt grows by debtd
    // and shrinks by debtc. These are column names, so they go into the text; unlike the dates and
    // the role they cannot be bound.
    const QString inc = receivable ? QStringLiteral("receivablec") : QStringLiteral("debtd");
    const QString dec = receivable ? QStringLiteral("receivabled") : QStringLiteral("debtc");
    const QString key = receivable ? QStringLiteral("customer") : QStringLiteral("supplier");
    TSQLStatement sql;
    // A partner with 100 before the period, 50 added and 30 paid gets aafter 120. Either subquery
    // may have no row for a partner, and without coalesce that null would make the whole sum null.
    // The left join to sale or purchase keeps movements that have no such row in ainc and adec.
    // The filter tests increase and decrease apart, so a partner with 50 added and 50 paid is
    // listed although the balance is unchanged; figures that round to 0 at four decimals count as
    // 0.
    sql.Add(QStringLiteral("select p.pkid as %1id, p.alias as %1alias, p.shortname as %1name,").arg(key))
        .Add("  coalesce(b.abefore,0) as abefore, coalesce(m.supplyprice,0) as supplyprice, coalesce(m.tax,0) as tax,")
        .Add("  coalesce(m.ainc,0) as ainc, coalesce(m.adec,0) as adec,")
        .Add("  coalesce(b.abefore,0)+coalesce(m.ainc,0)-coalesce(m.adec,0) as aafter")
        .Add("from busipart p")
        .Add(QStringLiteral("  left join (select busipartid, sum(%1-%2) as abefore from receivepay").arg(inc, dec))
        .Add("    where transactdate<:datefrom: group by busipartid) b on b.busipartid=p.pkid")
        .Add(QStringLiteral("  left join (select a.busipartid, sum(v.totalprice) as supplyprice, sum(v.tax) as tax,"))
        .Add(QStringLiteral("      sum(a.%1) as ainc, sum(a.%2) as adec").arg(inc, dec))
        .Add(QStringLiteral("    from receivepay a left join %1 v on a.transactid=v.transactid")
                 .arg(receivable ? QStringLiteral("sale") : QStringLiteral("purchase")))
        .Add("    where a.transactdate>=:datefrom: and a.transactdate<=:dateto:")
        .Add("    group by a.busipartid) m on m.busipartid=p.pkid")
        .Add("where (coalesce(p.partnerroll,'')<>:role:)")
        .Add("and not (round(coalesce(b.abefore,0),4)=0 and round(coalesce(m.ainc,0),4)=0 and round(coalesce(m.adec,0),4)=0)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To))
        .SetString("role", receivable ? QStringLiteral("S") : QStringLiteral("C"));
    // The ordering is added last, so that what the range adds still belongs to the where clause.
    AddPartnerRange(sql, QStringLiteral("p.alias"), key, partners.Partners);
    sql.Add("order by p.alias");
    return sql;
}

TReportDescription summaryReport(bool receivable)
{
    TReportDescription d;
    d.RightId = receivable ? kReceivableSummaryRight : kDebtSummaryRight;
    d.Title = receivable ? QStringLiteral("수금집계표") : QStringLiteral("지급집계표");
    d.ObjectName = receivable ? QStringLiteral("frmReceivableSummary") : QStringLiteral("frmDebtSummary");
    d.ConditionObjectName =
        receivable ? QStringLiteral("frmReceivableSummaryCondition") : QStringLiteral("frmDebtSummaryCondition");
    d.HelpContext = receivable ? 17002 : 18002;
    // The partner id has to stay the first column, because the trace below reads it by position 0.
    d.Columns = {IntegerColumn(receivable ? "customerid" : "supplierid"),
                 TextColumn(receivable ? "CustomerAlias" : "SupplierAlias").Hidden(receivable ? "거래처코드" : "업체코드"),
                 TextColumn(receivable ? "CustomerName" : "SupplierName").Shown(receivable ? "거래처(고객)명" : "업체명", 128),
                 MoneyColumn("abefore").Shown(receivable ? "전일미수" : "전일미지급"),
                 MoneyColumn("supplyprice").Shown(receivable ? "매출액" : "매입액"),
                 MoneyColumn("tax").Shown("부가세액"),
                 MoneyColumn("ainc").Shown(receivable ? "채권증가" : "채무증가"),
                 MoneyColumn("adec").Shown(receivable ? "수금액" : "지급액"),
                 MoneyColumn("aafter").Shown(receivable ? "미수잔액" : "미지급잔액")};
    ConditionField period = PeriodField(QStringLiteral("검색기간:"));
    if (!receivable)
        period.PrintCaption = QStringLiteral("매입기간:");
    d.Conditions = {period, receivable ? PartnerRangeField(kCustomer, PartnerRole::Customer, QStringLiteral("매출처:"))
                                       : PartnerRangeField(kSupplier, PartnerRole::SupplierNotConsumer,
                                                           QStringLiteral("매입처:"))};
    // The flag is captured by value, as the closure is called after this function has returned.
    d.Statement = [receivable](const ReportConditions& c) { return summaryStatement(c, receivable); };
    d.LabelField = receivable ? QStringLiteral("CustomerName") : QStringLiteral("SupplierName");
    // With one row per partner even the balances can be added up, which a ledger of running
    // balances would not allow.
    d.SumFields = {"abefore", "supplyprice", "tax", "ainc", "adec", "aafter"};
    d.Switches = {GrandTotalSwitch()};
    d.RecordCondition = receivable ? kCustomer : kSupplier;
    d.RecordDefaults = MonthUpToToday;
    // A row opens the receipt (payment) detail of its partner over the summary's period; the
    // payable summary's total row opens it for every supplier.
    d.Trace = [receivable](const ReportRowStore& store, int row, const ReportConditions& c) {
        const int64_t id = store.Int(row, 0);
        const TConditionValue& period = c.Get(kDateField);
        if (receivable) {
            if (store.Kind(row) == ReportRowKind::Data && id >= 1)
                ShowReceiveDetailForPeriod(id, period.From, period.To);
        } else {
            ShowPayDetailForPeriod(id, period.From, period.To);
        }
    };
    return d;
}

} // namespace

TReportDescription ReceivableSummaryReport()
{
    return summaryReport(true);
}

TReportDescription DebtSummaryReport()
{
    return summaryReport(false);
}
