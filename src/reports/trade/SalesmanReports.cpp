/*
 * Describes three receivable reports that differ in whose movements they count: by the salesman of
 * the voucher, by salesman and partner of the voucher, or by the employee assigned to the partner.
 * salesmanReport builds the description for a kind and stores a lambda that calls
 * salesmanStatement with the same kind, so the columns of the one have to match the select list of
 * the other. The two detail kinds also carry the rank columns ix1 and ix2, from which the
 * subtotals, the blanked salesman names and the tinted bands are worked out.
 */
#include "reports/trade/SalesmanReports.h"

#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"

namespace {

const QString kPartner = QStringLiteral("Bp");

// The detail reports write their strip "%s  부터 %s 까지": two blanks before 부터, one after it.
QString detailRange(const QString& from, const QString& to)
{
    // Both texts go in with a single arg call, so a "%2" inside a code or name is not itself
    // replaced.
    return QStringLiteral("%1  부터 %2 까지").arg(from, to);
}

// Turns a bound pair into strip text, where a PKId of 0 or less means that the end is open. With
// only From chosen as X the result is "X  부터  까지": the open end is left empty and the words stay.
template <class Record>
QString detailRange(const TBoundRange<Record>& range, const QString& allText)
{
    if (range.From.PKId <= 0 && range.To.PKId <= 0)
        return allText;
    // Two QString arguments select the plain overload above, so this does not call itself.
    return detailRange(range.From.PKId > 0 ? BoundText(range.From) : QString(),
                       range.To.PKId > 0 ? BoundText(range.To) : QString());
}

// Summary has no partner columns and no partner range. Detail and Incharge share these, the
// subtotals and the bands, and only Incharge adds the netted balance b2.
enum class SalesmanKind { Summary, Detail, Incharge };

// The figures of a salesman (and partner) row from the sums of its movements up to the end of
// the period: raised and lowered in the period, the balance at its end, and the balance before
// it worked back from those three.
void addFigures(TSQLStatement& sql, bool net)
{
    // With b1 = 150, s = 100 and r = 30 the opening balance is 150 - 100 + 30 = 80, and 80 + 100 -
    // 30 leads back to 150. The coalesce calls are needed twice over: the left join gives nulls
    // where there are no movements at all, and a sum is null when none of them falls in the
    // period.
    sql.Add("  round(coalesce(m.b1,0)-coalesce(m.s,0)+coalesce(m.r,0),4) as b0,")
        .Add(net ? "  coalesce(m.s,0) as s, coalesce(m.r,0) as r, coalesce(m.b1,0) as b1, coalesce(m.b2,0) as b2"
                 : "  coalesce(m.s,0) as s, coalesce(m.r,0) as r, coalesce(m.b1,0) as b1");
}

// One grouped statement instead of the work tables: nothing is written to the shared file and
// the rows come out in code order. The salesmen of the summary and the salesman-and-partner
// pairs are those of any sale or receipt voucher, at any date; a movement counts for the
// salesman (and partner) of its voucher, so opening balances count nowhere. The in-charge detail
// lists the sales partners under their assigned employee with all their movements.
TSQLStatement salesmanStatement(SalesmanKind kind, const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    const bool detail = kind != SalesmanKind::Summary;
    TSQLStatement sql;
    switch (kind) {
    case SalesmanKind::Summary:
        // The start date is tested inside the sums of s and r and not in the where clause, because
        // b1 needs the movements before the period too. Types 10 and 30 only decide which salesmen
        // are listed; m adds up the movements of a salesman's vouchers of every type.
        sql.Add("with sm as (select distinct t.inchargeid as smid from transactlog t")
            .Add("    where t.inchargeid>0 and t.transacttype in (10,30)),")
            .Add("  m as (select t.inchargeid as smid,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivablec end) as s,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivabled end) as r,")
            .Add("      sum(a.receivablec-a.receivabled) as b1")
            .Add("    from receivepay a join transactlog t on t.pkid=a.transactid")
            .Add("    where a.transactdate<=:dateto: group by t.inchargeid)")
            .Add("select e.pkid as smid, e.alias as smalias, e.fullname as smname,");
        addFigures(sql, false);
        // The left join keeps a salesman without movements up to the end date, with zeros. The
        // where clause drops employees without a code and gives the range added below something to
        // extend.
        sql.Add("from sm join employee e on e.pkid=sm.smid left join m on m.smid=sm.smid")
            .Add("where e.alias is not null");
        break;
    case SalesmanKind::Detail:
        // The pairs take the partner from the voucher, and m groups by the same two voucher
        // columns, so that the join on smid and bpid finds the matching sums.
        sql.Add("with pairs as (select distinct t.inchargeid as smid, t.busipartid as bpid from transactlog t")
            .Add("    where t.inchargeid>0 and t.transacttype in (10,30)),")
            .Add("  m as (select t.inchargeid as smid, t.busipartid as bpid,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivablec end) as s,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivabled end) as r,")
            .Add("      sum(a.receivablec-a.receivabled) as b1")
            .Add("    from receivepay a join transactlog t on t.pkid=a.transactid")
            .Add("    where a.transactdate<=:dateto: group by t.inchargeid, t.busipartid)")
            .Add("select e.pkid as smid, e.alias as smalias, e.fullname as smname,")
            .Add("  p.pkid as bpid, p.alias as bpalias, p.shortname as bpname,");
        addFigures(sql, false);
        // ix1 numbers the salesmen and ix2 the partners within each: two partners of the first
        // salesman and one of the second give (1,1), (1,2), (2,1). Window functions run after the
        // where clause, so the numbers have no gaps when a range narrows the rows. Ordering by
        // e.pkid as well gives salesmen who share a code different ix1 values. The "where 1=1" is
        // there for the ranges to extend.
        sql.Add("  , dense_rank() over (order by e.alias, e.pkid) as ix1,")
            .Add("  row_number() over (partition by e.pkid order by p.alias, p.pkid) as ix2")
            .Add("from pairs join employee e on e.pkid=pairs.smid join busipart p on p.pkid=pairs.bpid")
            .Add("  left join m on m.smid=pairs.smid and m.bpid=pairs.bpid")
            .Add("where 1=1");
        break;
    case SalesmanKind::Incharge:
        // Movements are summed by their own partner without a join to transactlog, so those
        // without a voucher count as well. b2 sets the payable against the receivable: a
        // receivable of 100 with debtc 20 and debtd 60 gives 100 + 20 - 60 = 60.
        sql.Add("with m as (select a.busipartid as bpid,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivablec end) as s,")
            .Add("      sum(case when a.transactdate>=:datefrom: then a.receivabled end) as r,")
            .Add("      sum(a.receivablec-a.receivabled) as b1,")
            .Add("      sum(a.receivablec-a.receivabled+a.debtc-a.debtd) as b2")
            .Add("    from receivepay a where a.transactdate<=:dateto: group by a.busipartid)")
            .Add("select e.pkid as smid, e.alias as smalias, e.fullname as smname,")
            .Add("  p.pkid as bpid, p.alias as bpalias, p.shortname as bpname,");
        addFigures(sql, true);
        // The ranks follow the same rules as in the Detail kind. Rows start from the partner, so
        // one without movements is still listed, with zeros, under its assigned employee.
        sql.Add("  , dense_rank() over (order by e.alias, e.pkid) as ix1,")
            .Add("  row_number() over (partition by e.pkid order by p.alias, p.pkid) as ix2")
            .Add("from busipart p join employee e on e.pkid=p.inchargeid left join m on m.bpid=p.pkid")
            .Add("where p.partnerroll in (:customer:, :both:)")
            .SetString("customer", QStringLiteral("매출처"))
            .SetString("both", QStringLiteral("매입매출처"));
        break;
    }
    // The three branches use the same two date placeholders and stop inside their where clause.
    // That lets the dates be bound once here and the ranges be appended before the closing order
    // by.
    sql.SetString("datefrom", DateToYmdStr(period.From)).SetString("dateto", DateToYmdStr(period.To));
    AddEmployeeRange(sql, QStringLiteral("e.alias"), c.Get(kSalesmanField).Employees);
    if (detail)
        AddPartnerRange(sql, QStringLiteral("p.alias"), QStringLiteral("partner"), c.Get(kPartner).Partners);
    // A salesman's rows stay together even when two share a code.
    sql.Add(detail ? "order by e.alias, e.pkid, p.alias, p.pkid" : "order by e.alias, e.pkid");
    return sql;
}

TReportDescription salesmanReport(SalesmanKind kind)
{
    // True for Incharge as well as for Detail, as in salesmanStatement; net below singles out
    // Incharge.
    const bool detail = kind != SalesmanKind::Summary;
    const bool net = kind == SalesmanKind::Incharge;
    TReportDescription d;
    switch (kind) {
    case SalesmanKind::Summary:
        d.RightId = kSalesmanSummaryRight;
        d.Title = QStringLiteral("사원별영업현황");
        d.ObjectName = QStringLiteral("frmSalesmanSummary");
        d.ConditionObjectName = QStringLiteral("frmSalesmanSummaryCondition");
        break;
    case SalesmanKind::Detail:
        d.RightId = kSalesmanDetailRight;
        d.Title = QStringLiteral("사원별업체영업현황");
        d.ObjectName = QStringLiteral("frmSalesmanDetail");
        d.LayoutSerial = 1;
        break;
    case SalesmanKind::Incharge:
        d.RightId = kInchargeDetailRight;
        d.Title = QStringLiteral("담당별업체매출수금현황");
        d.ObjectName = QStringLiteral("frmInchargeDetail");
        d.LayoutSerial = 2;
        break;
    }
    if (detail)
        d.ConditionObjectName = QStringLiteral("frmSalesmanDetailCondition");
    d.HelpContext = 17002;
    // The summary shows the salesman's number too.
    d.Columns = {detail ? IntegerColumn("smid") : IntegerColumn("smid").Shown("담당사원번호"),
                 TextColumn("smalias", 10).Shown("담당사원코드"), TextColumn("smname", 20).Shown("담당사원명")};
    // Columns are appended in stages, so this has to run before the figures for the partner to
    // stand between salesman and amounts.
    if (detail)
        d.Columns.insert(d.Columns.end(), {IntegerColumn("bpid"), TextColumn("bpalias", 10).Shown("거래처코드"),
                                           TextColumn("bpname", 50).Shown("거래처명", 120)});
    d.Columns.insert(d.Columns.end(), {MoneyColumn("b0").Shown("전일미수액", 96), MoneyColumn("s").Shown("기간내매출", 96),
                                       MoneyColumn("r").Shown("기간내수금", 96), MoneyColumn("b1").Shown("미수액", 96)});
    d.SumFields = {"b0", "s", "r", "b1"};
    if (net) {
        // Only the Incharge statement selects b2, so its column and its sum are added for that
        // kind alone.
        d.Columns.push_back(MoneyColumn("b2").Shown("상계미수액", 96));
        d.SumFields << QStringLiteral("b2");
    }

    ConditionField salesmen = InchargeRangeField(QStringLiteral("담당사원:"));
    // The shared field comes with the name kInchargeField, but salesmanStatement reads the range
    // under kSalesmanField. The name has to be changed before the field is copied into Conditions.
    salesmen.Name = kSalesmanField;
    d.Conditions = {PeriodField(QStringLiteral("검색기간:")), salesmen};
    if (detail) {
        ConditionField partners = PartnerRangeField(kPartner, PartnerRole::Any, QStringLiteral("거래처:"));
        partners.Caption = QStringLiteral("거래처");
        partners.AllText = QStringLiteral("(전체거래처)");
        d.Conditions.push_back(partners);
        // The strip texts are set by position: 0 is the period, 1 the salesmen, 2 the partners.
        // Index 2 exists only after the push_back above, and a change in the order of the
        // conditions has to be followed here.
        d.Conditions[0].StripText = [](const ReportConditions& c) {
            const TConditionValue& period = c.Get(kDateField);
            return detailRange(period.From.toString(QStringLiteral("yyyy-MM-dd")),
                               period.To.toString(QStringLiteral("yyyy-MM-dd")));
        };
        // The text for the open range is copied into the lambda, since the local field is gone by
        // the time the strip is written.
        d.Conditions[1].StripText = [all = salesmen.AllText](const ReportConditions& c) {
            return detailRange(c.Get(kSalesmanField).Employees, all);
        };
        d.Conditions[2].StripText = [all = partners.AllText](const ReportConditions& c) {
            return detailRange(c.Get(kPartner).Partners, all);
        };
    }
    d.Statement = [kind](const ReportConditions& c) { return salesmanStatement(kind, c); };
    d.LabelField = QStringLiteral("smname");
    d.Switches = {GrandTotalSwitch()};
    d.Traces = false;
    // The stored switches decide the first build.
    d.LayoutBeforeBuild = true;
    if (detail) {
        // The two rank columns have no caption and serve the code below. They have to be in
        // Columns before ColumnIndex looks up ix2.
        d.Columns.insert(d.Columns.end(), {IntegerColumn("ix1"), IntegerColumn("ix2")});
        d.Switches.push_back({ReportRowKind::GroupTotal, QStringLiteral("mnuShowTotalSm"),
                              QStringLiteral("사원소계표시"), QStringLiteral("ShowTotalSm")});
        // ix1 differs for each salesman, so the subtotals break correctly even where two share a
        // code or a name.
        d.GroupKeyField = QStringLiteral("ix1");
        d.GroupLabel = QStringLiteral("(소계)");
        d.ShadeGroupTotals = true;
        // The salesman is named on the first row of his group only.
        const int place = ColumnIndex(d.Columns, "ix2");
        auto onceInGroup = [place](const ReportRowStore& store, int row, QString& text) {
            // Total rows and the first row of a group, with ix2 = 1, keep their text; data rows
            // from ix2 = 2 on are blanked. The kind is tested first, so ix2 is read from data rows
            // only.
            if (store.Kind(row) != ReportRowKind::Data || store.Int(row, place) < 2)
                return false;
            text.clear();
            return true;
        };
        // Only the displayed text of code and name is replaced; the handler does not change the
        // row store.
        d.Columns[size_t(ColumnIndex(d.Columns, "smalias"))].Display = onceInGroup;
        d.Columns[size_t(ColumnIndex(d.Columns, "smname"))].Display = onceInGroup;
        // Bands of five rows: places 6-10 of a group are tinted, 11-15 plain, and so on.
        d.Tinted = [place](const ReportRowStore& store, int row) { return (store.Int(row, place) - 1) / 5 % 2 == 1; };
    }
    return d;
}

} // namespace

TReportDescription SalesmanSummaryReport()
{
    return salesmanReport(SalesmanKind::Summary);
}

TReportDescription SalesmanDetailReport()
{
    return salesmanReport(SalesmanKind::Detail);
}

TReportDescription InchargeDetailReport()
{
    return salesmanReport(SalesmanKind::Incharge);
}
