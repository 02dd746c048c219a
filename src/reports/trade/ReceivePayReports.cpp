/*
 * Builds two reports on what partners owe and are owed, one for a single day and one for a period.
 * Each public function only fills a description; the SQL is put together later, when the statement
 * function stored in it is called with the chosen conditions. Both reports share the partner
 * range, the balance filter and the sorting, and both use the same net, receivable minus payable,
 * which is positive when the partner owes. Column names, select aliases and sort names are tied
 * together by their text alone, so a rename has to be made in all three.
 */
#include "reports/trade/ReceivePayReports.h"

#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"


namespace {

// The condition fields are created under these names and the statements read the chosen values
// back by them.
const QString kBusipart = QStringLiteral("Busipart");
const QString kSummaryType = QStringLiteral("SummaryType");

// A net balance is compared as shown, to four places, so a settled partner whose movements
// leave a binary residue counts as settled.
QString netFilter(NetBalanceFilter filter, const QString& net)
{
    // The rounding is done by the database: a net of 0.00003 becomes 0 and passes Zero, while
    // 0.0001 still counts as a balance.
    const QString rounded = QStringLiteral("round(%1,4)").arg(net);
    switch (filter) {
    // An empty text means no condition, and the callers then leave out the word "having" or
    // "where" as well.
    case NetBalanceFilter::All: return QString();
    case NetBalanceFilter::Zero: return rounded + QStringLiteral("=0");
    case NetBalanceFilter::NotZero: return rounded + QStringLiteral("<>0");
    case NetBalanceFilter::Receivable: return rounded + QStringLiteral(">0");
    case NetBalanceFilter::Payable: return rounded + QStringLiteral("<0");
    }
    // The callers cast a plain number to the enum, so a value outside it can arrive; it filters
    // nothing.
    return QString();
}

// The order of a click on a title: only the report's own columns, then the code and the id, so
// equal values keep one order. Any other field orders by code.
QString orderBy(const ReportConditions& c, const std::vector<QString>& sortable, const QString& tail)
{
    // The spelling from the list goes into the SQL, not the text of SortField, so an unknown name
    // cannot reach the statement. SortField "BAL" descending gives "order by bal desc, b.alias,
    // a.busipartid"; the tail stays ascending.
    QString order;
    for (const QString& field : sortable)
        if (field.compare(c.SortField, Qt::CaseInsensitive) == 0)
            order = field + (c.SortAscending ? QString() : QStringLiteral(" desc")) + QStringLiteral(", ");
    return QStringLiteral("order by ") + order + tail;
}

// The role is Any because one partner can have a receivable and a payable at once, and the net
// needs both sides.
ConditionField partnerRange(const QString& stripCaption)
{
    ConditionField f = PartnerRangeField(kBusipart, PartnerRole::Any, stripCaption);
    f.AllText = QStringLiteral("(전체거래처)");
    f.PickWithText = false;
    return f;
}

ConditionField summaryTypeField()
{
    ConditionField f = MakeCondition(ConditionKind::Choice, kSummaryType, QStringLiteral("업체표시"),
                                     QStringLiteral("거래처표시:"));
    // The position of a text is the number later cast to NetBalanceFilter, so this order must
    // follow the enum: the fourth text, index 3, is Receivable.
    f.Choices = {QStringLiteral("모든 거래처를 표시"), QStringLiteral("상계액이 0 인 거래처만 표시"),
                 QStringLiteral("상계액이 0 이 아닌 거래처만 표시"), QStringLiteral("미수액이 있는 거래처만 표시"),
                 QStringLiteral("미지급액이 있는 거래처만 표시")};
    f.WidgetName = QStringLiteral("eSummaryType");
    f.Printed = PrintedLine::Never;
    return f;
}

// Both reports call this first and then add their own right, title, columns and statement. Neither
// sets a Trace function, in line with Traces being off.
void commonParts(TReportDescription& d)
{
    d.ConditionObjectName = QStringLiteral("frmReceivePaySummaryCondition");
    d.HelpContext = 17002;
    d.Switches = {GrandTotalSwitch()};
    d.SortsByTitle = true;
    d.Traces = false;
}

TSQLStatement summaryStatement(const ReportConditions& c)
{
    // Receivable minus payable: 300 to receive and 500 to pay give -200, labelled as payable. The
    // same expression goes into the select and the filter, so the rows are chosen by the value
    // shown in bal.
    const QString net = QStringLiteral("sum(a.receivablec-a.receivabled+a.debtc-a.debtd)");
    TSQLStatement sql;
    // The inner join lists only partners with at least one movement on or before the day. A net
    // that rounds to 0 takes the receivable label, because the case tests only for a negative
    // value.
    sql.Add("select a.busipartid, b.alias as BusipartAlias, b.shortname as BusipartName, b.phonenumber,")
        .Add("  sum(a.receivablec-a.receivabled) as Receivable, sum(a.debtd-a.debtc) as Payable,")
        .Add(QStringLiteral("  %1 as bal,").arg(net))
        .Add(QStringLiteral("  case when round(%1,4)<0 then :payable: else :receivable: end as dc,").arg(net))
        .Add("  max(a.transactdate) as lastdate")
        .Add("from receivepay a inner join busipart b on a.busipartid=b.pkid")
        .Add("where a.transactdate<=:day:")
        .SetString("payable", QStringLiteral("(미지급)"))
        .SetString("receivable", QStringLiteral("(미수)  "))
        .SetString("day", DateToYmdStr(c.Get(kDateField).To));
    // The range belongs to the where clause, so it has to be added before the grouping.
    AddPartnerRange(sql, QStringLiteral("b.alias"), QStringLiteral("busipart"), c.Get(kBusipart).Partners);
    sql.Add("group by a.busipartid, b.alias, b.shortname, b.phonenumber");
    // The net is a sum over the group and does not exist until the rows are grouped, hence
    // "having" and not "where".
    const QString having = netFilter(NetBalanceFilter(c.Get(kSummaryType).Choice), net);
    if (!having.isEmpty())
        sql.Add(QStringLiteral("having ") + having);
    sql.Add(orderBy(c,
                    {QStringLiteral("BusipartAlias"), QStringLiteral("BusipartName"), QStringLiteral("phonenumber"),
                     QStringLiteral("Receivable"), QStringLiteral("Payable"), QStringLiteral("bal"), QStringLiteral("dc")},
                    QStringLiteral("b.alias, a.busipartid")));
    return sql;
}

// Every partner in the code range, with the net balance before the period, the movements in it
// and the net balance at its end; a reversed period lists nobody.
TSQLStatement detailStatement(const ReportConditions& c)
{
    // The start date limits only the movements r and p; the end date limits both those and the
    // closing balance b1.
    const TConditionValue& period = c.Get(kDateField);
    // A partner without movements up to the end date has no row in the joined sum e; its null
    // becomes 0 here.
    const QString b1 = QStringLiteral("coalesce(e.b1,0)");
    TSQLStatement sql;
    // The opening balance is worked back from the closing one, b0 = b1 - r + p: a closing 100 with
    // 80 received and 30 paid as r and p gives 50. The outer select lets the filter and the order
    // use the computed names.
    sql.Add("select * from (")
        .Add("select bp.pkid as bpid, bp.alias as bpalias, bp.shortname as bpname, bp.phonenumber,")
        .Add(QStringLiteral("  round(%1-coalesce(m.r,0)+coalesce(m.p,0),4) as b0,").arg(b1))
        .Add(QStringLiteral("  coalesce(m.r,0) as r, coalesce(m.p,0) as p, %1 as b1,").arg(b1))
        .Add(QStringLiteral("  case when round(%1,4)>0 then :receivable: when round(%1,4)<0 then :payable: else '' end as rp")
                 .arg(b1))
        .Add("from busipart bp")
        .Add("  left join (select busipartid, sum(receivablec-receivabled) as r, sum(debtd-debtc) as p from receivepay")
        .Add("    where transactdate>=:datefrom: and transactdate<=:dateto: group by busipartid) m on m.busipartid=bp.pkid")
        .Add("  left join (select busipartid, sum(receivablec-receivabled-debtd+debtc) as b1 from receivepay")
        .Add("    where transactdate<=:dateto: group by busipartid) e on e.busipartid=bp.pkid")
        .Add("where :datefrom: <= :dateto:")
        .SetString("receivable", QStringLiteral("(미수)"))
        .SetString("payable", QStringLiteral("(미지급)"))
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    // The alias bp is known only inside the inner select, so this must come before it is closed.
    AddPartnerRange(sql, QStringLiteral("bp.alias"), QStringLiteral("busipart"), c.Get(kBusipart).Partners);
    sql.Add(") t");
    // Here b1 is an ordinary column, so "where" is enough. Partners without movements have b1 = 0,
    // so Zero lists them too, unlike in the day report.
    const QString filter = netFilter(NetBalanceFilter(c.Get(kSummaryType).Choice), QStringLiteral("b1"));
    if (!filter.isEmpty())
        sql.Add(QStringLiteral("where ") + filter);
    sql.Add(orderBy(c,
                    {QStringLiteral("bpid"), QStringLiteral("bpalias"), QStringLiteral("bpname"),
                     QStringLiteral("phonenumber"), QStringLiteral("b0"), QStringLiteral("r"), QStringLiteral("p"),
                     QStringLiteral("b1"), QStringLiteral("rp")},
                    QStringLiteral("bpalias, bpid")));
    return sql;
}

} // namespace

TReportDescription ReceivePaySummaryReport()
{
    TReportDescription d;
    commonParts(d);
    d.RightId = 40301;
    d.Title = QStringLiteral("미수미지급집계");
    d.ObjectName = QStringLiteral("frmReceivePaySummary");
    d.LayoutSerial = 2;
    d.Columns = {IntegerColumn("busipartid"),
                 TextColumn("BusipartAlias").Shown("거래처코드"),
                 TextColumn("BusipartName").Shown("거래처명", 128),
                 TextColumn("PhoneNumber").Shown("전화번호", 128),
                 MoneyColumn("Receivable").Shown("미수액", 96),
                 MoneyColumn("Payable").Shown("미지급액", 96),
                 MoneyColumn("bal").Shown("상계액", 96),
                 TextColumn("dc").Shown("구분"),
                 TextColumn("lastdate").Hidden("최종거래")};
    // One day: the balances on it.
    ConditionField day = MakeCondition(ConditionKind::Day, kDateField, QStringLiteral("검색기간"),
                                       QStringLiteral("검색기간:"));
    // The text takes the day from To, as the statement does, so the printed date and the balances
    // agree.
    day.StripText = [](const ReportConditions& c) {
        return DateToYmdStr(c.Get(kDateField).To) + QStringLiteral("  현재");
    };
    d.Conditions = {day, partnerRange(QStringLiteral("거래처:")), summaryTypeField()};
    d.DefaultSortField = QStringLiteral("BusipartAlias");
    d.Statement = summaryStatement;
    d.KeyField = QStringLiteral("busipartid");
    d.LabelField = QStringLiteral("BusipartName");
    d.SumFields = {"Receivable", "Payable", "bal"};
    return d;
}

TReportDescription ReceivePayDetailReport()
{
    TReportDescription d;
    commonParts(d);
    d.RightId = 40501;
    d.Title = QStringLiteral("기간내미수미지급현황");
    d.ObjectName = QStringLiteral("frmReceivePayDetail");
    d.Columns = {IntegerColumn("bpid"),
                 TextColumn("bpalias").Shown("거래처코드", 72),
                 TextColumn("bpname").Shown("거래처명", 128),
                 TextColumn("phonenumber").Shown("전화번호", 128),
                 MoneyColumn("b0").Shown("이월상계액", 96),
                 MoneyColumn("r").Shown("기간내미수", 96),
                 MoneyColumn("p").Shown("기간내미지급", 96),
                 MoneyColumn("b1").Shown("상계액", 96),
                 TextColumn("rp").Shown("구분")};
    d.Conditions = {PeriodField(QStringLiteral("검색기간:")), partnerRange(QStringLiteral("거래처:")), summaryTypeField()};
    d.DefaultSortField = QStringLiteral("bpalias");
    d.Statement = detailStatement;
    d.KeyField = QStringLiteral("bpid");
    d.LabelField = QStringLiteral("phonenumber");
    // The rule b0 + r - p = b1 holds for the totals as for the rows, apart from the rounding of
    // b0.
    d.SumFields = {"b0", "r", "p", "b1"};
    return d;
}
