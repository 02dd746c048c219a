/*
 * Builds the descriptions of two books that share one query over receivepay and differ in row
 * order and totals. bookReport sets up columns, conditions and switches and stores a lambda that
 * hands its byDay flag to bookStatement whenever a statement is wanted for given conditions. The
 * flag has to agree on both sides: date totals need rows in date order, while partner totals need
 * each partner's rows side by side.
 */
#include "reports/trade/SalePurchaseBook.h"

#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"

namespace {

const QString kBusipart = QStringLiteral("Busipart");

// Only movements of a voucher count (no carry-over rows), of partners that still exist.
TSQLStatement bookStatement(const ReportConditions& c, bool byDay)
{
    const TConditionValue& period = c.Get(kDateField);
    TSQLStatement sql;
    // Both books get one row per date and partner with the same four sums, so byDay changes only
    // the order of the rows. Both ends of the period are included.
    sql.Add("select a.transactdate, a.busipartid as bpid, c.alias as bpalias, c.shortname as bpname,")
        .Add("  sum(a.receivablec) as receivablec, sum(a.receivabled) as receivabled, sum(a.debtd) as debtd,")
        .Add("  sum(a.debtc) as debtc")
        .Add("from receivepay a")
        .Add("  inner join transactlog b on a.transactid=b.pkid")
        .Add("  inner join busipart c on a.busipartid=c.pkid")
        .Add("where (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    // The range extends the where clause, so it has to be added before the group by.
    AddPartnerRange(sql, QStringLiteral("c.alias"), QStringLiteral("busipart"), c.Get(kBusipart).Partners);
    sql.Add("group by a.transactdate, a.busipartid, c.alias, c.shortname");
    // Partners sharing a code stay apart, so each one's rows are together under its total.
    sql.Add(byDay ? "order by a.transactdate, c.alias, a.busipartid" : "order by c.alias, a.busipartid, a.transactdate");
    return sql;
}

TReportDescription bookReport(bool byDay)
{
    TReportDescription d;
    d.RightId = byDay ? 20102 : 20103;
    d.Title = byDay ? QStringLiteral("매입매출장(일별)") : QStringLiteral("매입매출장(거래처별)");
    d.ObjectName = byDay ? QStringLiteral("frmSalePurchase") : QStringLiteral("frmSalePurchase2");
    d.ConditionObjectName = QStringLiteral("frmSalePurchaseCondition");
    d.HelpContext = 13001;
    d.LayoutSerial = 1;
    // The partner id has no caption; it is selected so that the book per partner can group by it.
    d.Columns = {TextColumn("transactdate").Shown("날짜"),  IntegerColumn("bpid"),
                 TextColumn("bpalias").Shown("거래처코드"),   TextColumn("bpname").Shown("거래처명"),
                 MoneyColumn("receivablec").Shown("매출액"), MoneyColumn("receivabled").Shown("수금액"),
                 MoneyColumn("debtd").Shown("매입액"),       MoneyColumn("debtc").Shown("지급액")};
    // Per partner, the date follows the partner.
    if (!byDay)
        d.GridOrder = {"bpalias", "bpname", "transactdate", "receivablec", "receivabled", "debtd", "debtc"};

    ConditionField partners = PartnerRangeField(kBusipart, PartnerRole::Any, QStringLiteral("매출처(고객):"));
    partners.OpenOnTyping = true;
    partners.PickWithText = false;
    partners.PageCaption = QStringLiteral("거래처(고객):");
    d.Conditions = {PeriodField(QStringLiteral("조회기간:")), partners};
    // The flag is captured by value because the lambda outlives this call.
    d.Statement = [byDay](const ReportConditions& c) { return bookStatement(c, byDay); };
    d.LabelField = QStringLiteral("bpname");
    // These are the aliases of the sums in bookStatement; a renamed alias has to change here and
    // in Columns too.
    d.SumFields = {"receivablec", "receivabled", "debtd", "debtc"};
    if (byDay) {
        d.DateField = QStringLiteral("transactdate");
        d.Switches = DateTotalSwitches();
    } else {
        // Groups are told apart by id and only labelled by name, so two partners of the same name
        // keep separate totals.
        d.GroupKeyField = QStringLiteral("bpid");
        d.GroupNameField = QStringLiteral("bpname");
        d.GroupLabel = QStringLiteral("(집계: %1)");
        d.Switches = {{ReportRowKind::GroupTotal, QStringLiteral("mnuShowBpTotal"), QStringLiteral("거래처 집계표시"),
                       QStringLiteral("ShowBpTotal")},
                      GrandTotalSwitch()};
    }
    d.Traces = false;
    return d;
}

} // namespace

TReportDescription SalePurchaseByDayReport()
{
    return bookReport(true);
}

TReportDescription SalePurchaseByPartnerReport()
{
    return bookReport(false);
}
