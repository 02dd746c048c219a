/*
 * Describes two tax bill reports over a period. The summary gives one row per partner, and its
 * source choice decides which table is read: purchase and sale rows are dated by the entry date of
 * their voucher, issued bills by their publishing date. The detail lists the issued bills one by
 * one. The choice conditions reach summaryStatement as plain indexes, so the order of the captions
 * in TaxBillSummaryReport and the order of the branches and class tables in the statement have to
 * be changed together.
 */
#include "reports/trade/TaxBillReports.h"

#include "reports/common/ReportQuery.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"

namespace {

const QString kSource = QStringLiteral("TaxBillType");
const QString kTaxClass = QStringLiteral("TaxType");
const QString kCustomer = QStringLiteral("Customer");

TSQLStatement summaryStatement(const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    // 0 reads purchase, 2 reads taxbill, and any other value reads sale.
    const int source = c.Get(kSource).Choice;
    // The index is clamped to 0..2 where it picks a class, so it stays inside the three entries:
    // -1 would read as 0 and 7 as 2.
    const int taxClass = c.Get(kTaxClass).Choice;
    TSQLStatement sql;
    if (source == 2) {
        // Both VAT types of a bill fall in the class; "부가세없음" (4) is in none.
        static const char* classes[] = {"and (a.taxtype1 in (0,1) and a.taxtype2 in (0,1))",
                                        "and (a.taxtype1 = 2 and a.taxtype2 = 2)",
                                        "and (a.taxtype1 = 3 and a.taxtype2 = 3)"};
        // A partner deleted since reads as its bills name their recipient; bills naming no partner
        // stay one row without a name, whatever recipients they were typed for.
        const auto stored = [](const char* column) {
            // Bills are grouped by partner id, so their stored texts may differ within a group and
            // max settles on one: "ABC" and "ABD" give "ABD". The case has no else, so a group
            // without a partner id gets null.
            return QStringLiteral("case when a.customerid > 0 then max(a.%1) end").arg(QLatin1String(column));
        };
        // The left join keeps bills whose partner row no longer exists. For these the b columns
        // are null, and the stored texts of the bills are the fallback for name, owner and number.
        sql.Add(QStringLiteral("select a.customerid as busipartid, b.alias as busipartalias, %1 as busipartname,")
                    .arg(StoredNameWhereGone("b", "legalname", stored("rname"))))
            .Add(QStringLiteral("  %1 as busipartowner, %2 as busipartorn, count(a.pkid) as taxbillcount,")
                     .arg(StoredNameWhereGone("b", "ownername", stored("rowner")),
                          StoredNameWhereGone("b", "orn", stored("rorn"))))
            .Add("  sum(a.supplyprice) as supplyprice, sum(a.tax) as tax")
            .Add("from taxbill a left join busipart b on a.customerid=b.pkid")
            .Add("where (a.published >= :datefrom: and a.published <= :dateto:)")
            .Add(classes[std::clamp(taxClass, 0, 2)])
            .Add("group by a.customerid, b.alias, b.legalname, b.ownername, b.orn");
    } else {
        // Voucher rows number their tax types differently from bills: choice 1 means taxtype 3
        // here but 2 in the table above, and choice 0 takes 1 and 2 here but 0 and 1 there. The
        // two class tables must not be merged.
        static const char* classes[] = {"and (a.taxtype in (1,2))", "and (a.taxtype = 3)", "and (a.taxtype = 4)"};
        // A partner deleted since reads as its vouchers stored it; they keep no owner or number.
        sql.Add(QStringLiteral("select trs.busipartid as busipartid, b.alias as busipartalias, %1 as busipartname,")
                    .arg(StoredNameWhereGone("b", "legalname", "max(trs.busipartname)")))
            .Add("  b.ownername as busipartowner, b.orn as busipartorn, count(trs.pkid) as taxbillcount,")
            .Add("  sum(a.itemprice) as supplyprice, sum(a.tax) as tax")
            .Add(source == 0 ? "from purchase a" : "from sale a")
            .Add("  inner join transactlog trs on trs.pkid=a.transactid")
            .Add("  left join busipart b on trs.busipartid=b.pkid")
            .Add("where (trs.entered >= :datefrom: and trs.entered <= :dateto:)")
            .Add(classes[std::clamp(taxClass, 0, 2)])
            .Add("group by trs.busipartid, b.alias, b.legalname, b.ownername, b.orn");
    }
    // Both branches use the placeholders datefrom and dateto and the alias b for the partner, so
    // the order and the dates can be added once for either.
    sql.Add("order by b.alias")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    return sql;
}

TSQLStatement detailStatement(const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    const TConditionValue& customers = c.Get(kCustomer);
    TSQLStatement sql;
    // The name is the one stored on the bill, while the code is read from the partner row as it is
    // now. A bill without a matching partner row has a null code, so it drops out as soon as a
    // range compares b.alias, because a null passes no comparison.
    sql.Add("select a.taxbillno, a.published, b.alias as ralias, a.rname, a.supplyprice, a.tax, a.totalprice")
        .Add("from taxbill a left join busipart b on a.customerid=b.pkid")
        .Add("where (a.published >= :datefrom: and a.published <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    AddPartnerRange(sql, QStringLiteral("b.alias"), QStringLiteral("customer"), customers.Partners);
    // The publishing date comes first so that the rows of a month are together for its total; the
    // bill number settles the order within a day.
    sql.Add("order by a.published, a.taxbillno");
    return sql;
}

} // namespace

TReportDescription TaxBillSummaryReport()
{
    TReportDescription d;
    d.RightId = kTaxBillSummaryRight;
    d.Title = QStringLiteral("세금계산서 합계표");
    d.Section = QStringLiteral("세금계산서합계표");
    d.SortRefusalCaption = QStringLiteral("세금계산서합계표");
    d.ObjectName = QStringLiteral("frmTaxBillSummary");
    d.ConditionObjectName = QStringLiteral("frmTaxBillSummaryCondition");
    d.HelpContext = 21001;
    d.Columns = {IntegerColumn("BusiPartId"),
                 TextColumn("BusiPartAlias").Hidden("업체코드"),
                 TextColumn("BusiPartName").Shown("업체명(상호)", 128),
                 TextColumn("BusiPartOwner").Shown("대표자명"),
                 TextColumn("BusiPartORN").Shown("사업자등록번호", 96),
                 IntegerColumn("TaxBillCount").Shown("매수"),
                 MoneyColumn("SupplyPrice").Shown("공급가액"),
                 MoneyColumn("Tax").Shown("세액")};
    ConditionField source = MakeCondition(ConditionKind::Choice, kSource, QStringLiteral("검색구분"),
                                          QStringLiteral("처리구분:"));
    // The position of each caption is the value that summaryStatement tests: 0 purchases, 1 sales
    // by voucher, 2 sales by issued bill. A new source has to go at the end or the branches have
    // to be renumbered.
    source.Choices = {QStringLiteral("세금계산 매입분"), QStringLiteral("세금계산 매출분(거래기준)"),
                      QStringLiteral("세금계산 매출분(세금계산서 발행기준)")};
    // The report starts on sales by voucher, not on the issued bills.
    source.DefaultChoice = 1;
    ConditionField taxClass = MakeCondition(ConditionKind::Choice, kTaxClass, QStringLiteral("세액처리"));
    // These positions index both class tables of summaryStatement, so a caption moved here needs
    // its entry moved in each of them.
    taxClass.Choices = {QStringLiteral("과세"), QStringLiteral("영세"), QStringLiteral("면세")};
    d.Conditions = {PeriodField(QStringLiteral("검색기간:")), source, taxClass};
    d.Statement = summaryStatement;
    d.LabelField = QStringLiteral("BusiPartORN");
    // The number of documents is totalled along with the amounts.
    d.SumFields = {"TaxBillCount", "SupplyPrice", "Tax"};
    d.Switches = {GrandTotalSwitch()};
    d.Traces = false;
    return d;
}

TReportDescription TaxBillDetailReport()
{
    TReportDescription d;
    d.RightId = kTaxBillDetailRight;
    d.Title = QStringLiteral("세금계산서발행대장");
    d.ObjectName = QStringLiteral("frmTaxBillDetail");
    d.ConditionObjectName = QStringLiteral("frmTaxbillDetailCondition");
    d.HelpContext = 14001;
    d.Columns = {TextColumn("taxbillno").Shown("일련번호", 84),      TextColumn("published", 10).Shown("발행일", 72),
                 TextColumn("ralias").Shown("거래처코드", 72),      TextColumn("rname").Shown("업체명", 128),
                 MoneyColumn("supplyprice").Shown("공급가액", 96), MoneyColumn("tax").Shown("세액", 96),
                 MoneyColumn("totalprice").Shown("합계금액", 96)};
    // The grid puts the publishing date ahead of the bill number, unlike the order of Columns.
    d.GridOrder = {"published", "taxbillno", "ralias", "rname", "supplyprice", "tax", "totalprice"};
    d.Conditions = {PeriodField(QStringLiteral("발행기간:")),
                    PartnerRangeField(kCustomer, PartnerRole::Customer, QStringLiteral("매출처:"))};
    d.Statement = detailStatement;
    d.LabelField = QStringLiteral("rname");
    d.DateField = QStringLiteral("published");
    d.MonthLabelFullDate = true;
    d.SumFields = {"supplyprice", "tax", "totalprice"};
    // Only the second entry of DateTotalSwitches is taken, so this report relies on the order of
    // that list.
    d.Switches = {DateTotalSwitches()[1], GrandTotalSwitch()};
    d.Traces = false;
    return d;
}
