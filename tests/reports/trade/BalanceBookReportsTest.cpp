#include "ReportRowsTesting.h"
#include "data/PostingFixture.h"

#include "reports/common/ReportWindow.h"
#include "reports/trade/ReceivePayReports.h"
#include "reports/trade/SalePurchaseBook.h"
#include "reports/trade/TradeSummary.h"

#include "data/Database.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>

namespace {

// March: purchases of bolts from the supplier (03-01), a return of two bolts and a gift of three
// nuts from it (03-02), bolts from a second supplier that also buys (03-02) and nuts from a
// supplier without a code (03-03); a sale to the customer half paid in cash (03-03), a sale to
// the second supplier (03-04), a receipt (03-05) and a payment (03-06). April: a receipt.
// Before March: a carry-over of 700 owed by the customer, and a partner whose carry-over rows
// settle to nothing with a binary residue.
class BalanceBookReportsTest : public PostingFixture, protected ReportRowsTesting
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        both = partner(QStringLiteral("가나상사"), QStringLiteral("매입매출처"));
        uncoded = partner(QStringLiteral("무코드"), QStringLiteral("매입처"));
        ExecSQL(TSQLStatement("update busipart set alias='' where pkid=:p:").SetInt64("p", uncoded));
        settled = partner(QStringLiteral("정산상사"), QStringLiteral("매출처"));
        idle = partner(QStringLiteral("휴면상사"), QStringLiteral("매출처"));

        purchase({day(1), supplier, {{itemA, 20, 1000, "매입"}}});
        purchase({day(2), supplier, {{itemA, 2, 1000, "환출"}, {itemB, 3, 500, "기증"}}});
        purchase({day(2), both, {{itemA, 5, 1000, "매입"}}});
        purchase({day(3), uncoded, {{itemB, 4, 500, "매입"}}});
        postSale(day(3), customer, {line(itemA, 10, 1000)}, {pay(kCashIn, 5000)});
        postSale(day(4), both, {line(itemB, 2, 500)});
        postMoney(30, day(5), customer, {pay(kCashIn, 3000)});
        postMoney(40, day(6), supplier, {pay(kCashOut, 3000)});
        postMoney(30, QDate(2025, 4, 2), customer, {pay(kCashIn, 1000)});
        carryOver(customer, 700, 0, 0);
        carryOver(settled, 0.3, 0.1, 0.2);
    }

    struct PurchaseLine
    {
        int64_t Item;
        int64_t Quantity;
        int64_t Price;
        const char* Type;
    };
    struct Purchase
    {
        QDate Date;
        int64_t Partner;
        std::vector<PurchaseLine> Lines;
    };

    void purchase(const Purchase& p)
    {
        TVoucherDocument doc(20, p.Date);
        doc.SetPartner(p.Partner);
        doc.SetTax(1, won(10));
        for (const PurchaseLine& l : p.Lines)
            doc.AddLine(line(l.Item, l.Quantity, l.Price, kPurchasePriceType, QString::fromUtf8(l.Type)));
        doc.Save();
    }

    static void carryOver(int64_t partnerId, double receivableC, double receivableD, double debtD)
    {
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                              "debtd, debtc) values (-1, '2025-02-28', :p:, :rc:, :rd:, :dd:, 0)")
                    .SetInt64("p", partnerId)
                    .SetMoney("rc", Money::fromDouble(receivableC))
                    .SetMoney("rd", Money::fromDouble(receivableD))
                    .SetMoney("dd", Money::fromDouble(debtD)));
    }

    int64_t both = 0, uncoded = 0, settled = 0, idle = 0;
};

const QDate kMarch1(2025, 3, 1), kApril30(2025, 4, 30);

} // namespace

// Returns count against, gifts count in quantity only; a supplier without a code is a group of
// its own, never summed under the next supplier's name.
TEST_F(BalanceBookReportsTest, PurchaseSummariesSignLinesByTypeAndGroupByCode)
{
    const QStringList figures = {"Quantity", "SupplyPrice", "Tax", "Price"};
    struct Case
    {
        TReportDescription Report;
        QStringList Fields;
        Table Expected;
    };
    const std::vector<Case> cases = {
        {PurchaseSummaryItemReport(), QStringList{"ItemName", "SubItemName"} + figures,
         {{"너트 '특'", "", "7", "2,000", "200", "2,200"},
          {"", "(품목합계: 너트 '특')", "7", "2,000", "200", "2,200"},
          {"볼트", "", "23", "23,000", "2,300", "25,300"},
          {"", "(품목합계: 볼트)", "23", "23,000", "2,300", "25,300"},
          {"", "(누계)", "30", "25,000", "2,500", "27,500"}}},
        {PurchaseSummaryItemSupplierReport(), QStringList{"ItemName", "SupplierName"} + figures,
         {{"너트 '특'", "무코드", "4", "2,000", "200", "2,200"},
          {"너트 '특'", "O'Neil 무역", "3", "0", "0", "0"},
          {"", "(규격합계: )", "7", "2,000", "200", "2,200"},
          {"", "(품목합계: 너트 '특')", "7", "2,000", "200", "2,200"},
          {"볼트", "O'Neil 무역", "18", "18,000", "1,800", "19,800"},
          {"볼트", "가나상사", "5", "5,000", "500", "5,500"},
          {"", "(규격합계: )", "23", "23,000", "2,300", "25,300"},
          {"", "(품목합계: 볼트)", "23", "23,000", "2,300", "25,300"},
          {"", "(누계)", "30", "25,000", "2,500", "27,500"}}},
        {PurchaseSummarySupplierReport(), QStringList{"SupplierAlias", "SupplierName"} + figures,
         {{"", "무코드", "4", "2,000", "200", "2,200"},
          {"O'N", "O'Neil 무역", "21", "18,000", "1,800", "19,800"},
          {"가나상", "가나상사", "5", "5,000", "500", "5,500"},
          {"", "(누계)", "30", "25,000", "2,500", "27,500"}}},
        {PurchaseSummarySupplierItemReport(), QStringList{"SupplierName", "ItemName", "SubItemName"} + figures,
         {{"무코드", "너트 '특'", "", "4", "2,000", "200", "2,200"},
          {"", "", "(업체합계: 무코드)", "4", "2,000", "200", "2,200"},
          {"O'Neil 무역", "너트 '특'", "", "3", "0", "0", "0"},
          {"O'Neil 무역", "볼트", "", "18", "18,000", "1,800", "19,800"},
          {"", "", "(업체합계: O'Neil 무역)", "21", "18,000", "1,800", "19,800"},
          {"가나상사", "볼트", "", "5", "5,000", "500", "5,500"},
          {"", "", "(업체합계: 가나상사)", "5", "5,000", "500", "5,500"},
          {"", "", "(누계)", "30", "25,000", "2,500", "27,500"}}},
    };
    for (const Case& k : cases) {
        const ReportConditions c = period(k.Report, kMarch1, kApril30);
        ReportBuild build = BuildReportRows(k.Report, c);
        EXPECT_EQ(text(BuildTexts(build, k.Fields)), text(k.Expected)) << k.Report.Title.toStdString();
        // Switched off, the grid holds only the summed rows; on again, the same rows as before.
        const ShownTotals none{false, false, false, false, false};
        RebuildTotals(build, k.Report, none);
        for (const QStringList& r : BuildTexts(build, {k.Report.LabelField}))
            EXPECT_FALSE(r[0].startsWith(QLatin1Char('('))) << k.Report.Title.toStdString();
        RebuildTotals(build, k.Report, {});
        EXPECT_EQ(text(BuildTexts(build, k.Fields)), text(k.Expected)) << k.Report.Title.toStdString();
        // A reversed period is empty, without an error.
        EXPECT_TRUE(rows(k.Report, period(k.Report, kApril30, kMarch1), k.Fields).empty());
    }

    // One supplier chosen (its code has an apostrophe): a pick of the lower bound bounds the upper.
    const TReportDescription d = PurchaseSummarySupplierReport();
    ReportConditions c = period(d, kMarch1, kApril30);
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, QStringLiteral("Supplier")), c[QStringLiteral("Supplier")], supplier));
    EXPECT_EQ(text(rows(d, c, {"SupplierName", "Quantity"})), "O'Neil 무역 | 21\n(누계) | 21");
    // The item summary's dialog is the stock reports' one; its strip shows the whole item.
    const TReportDescription item = PurchaseSummaryItemReport();
    EXPECT_EQ(item.ConditionObjectName, QStringLiteral("frmInventoryCondition"));
    ReportConditions ic = period(item, kMarch1, kApril30);
    ASSERT_TRUE(SetConditionRow(*FindCondition(item, QStringLiteral("Item")), ic[QStringLiteral("Item")], itemB));
    EXPECT_EQ(ConditionHeaderLines(item, ic).last(), QStringLiteral("매입상품: 너트 '특', ,   부터  너트 '특', ,   까지"));
}

// Only voucher movements count (the carry-over never shows); several movements of one partner on
// one day are one row; totals close days before months.
TEST_F(BalanceBookReportsTest, PurchaseAndSalesBooksSumEachPartnersDay)
{
    const QStringList fields = {"transactdate", "bpname", "receivablec", "receivabled", "debtd", "debtc"};
    const TReportDescription byDay = SalePurchaseByDayReport();
    EXPECT_EQ(text(rows(byDay, period(byDay, day(5), kApril30), fields)),
              text({{"2025-03-05", "한빛's 상사", "0", "3,000", "0", "0"},
                    {"", "(일계: 2025-03-05)", "0", "3,000", "0", "0"},
                    {"2025-03-06", "O'Neil 무역", "0", "0", "0", "3,000"},
                    {"", "(일계: 2025-03-06)", "0", "0", "0", "3,000"},
                    {"", "(월계: 2025-03)", "0", "3,000", "0", "3,000"},
                    {"2025-04-02", "한빛's 상사", "0", "1,000", "0", "0"},
                    {"", "(일계: 2025-04-02)", "0", "1,000", "0", "0"},
                    {"", "(월계: 2025-04)", "0", "1,000", "0", "0"},
                    {"", "(누계)", "0", "4,000", "0", "3,000"}}));
    const ShownTotals grandOnly{false, false, true};
    EXPECT_EQ(text(rows(byDay, period(byDay, QDate(2025, 2, 1), day(1)), fields, grandOnly)),
              "2025-03-01 | O'Neil 무역 | 0 | 0 | 22,000 | 0\n | (누계) | 0 | 0 | 22,000 | 0");
    EXPECT_TRUE(rows(byDay, period(byDay, day(6), day(5)), fields).empty());

    // A second partner with the supplier's code stays apart from it under its own total.
    const int64_t twin = partner(QStringLiteral("O'Neil 지점"), QStringLiteral("매입처"));
    postMoney(40, day(2), twin, {pay(kCashOut, 100)});
    const TReportDescription byPartner = SalePurchaseByPartnerReport();
    EXPECT_EQ(text(rows(byPartner, period(byPartner, day(2), day(6)), {"bpname", "transactdate", "receivablec",
                                                                       "receivabled", "debtd", "debtc"})),
              text({{"무코드", "2025-03-03", "0", "0", "2,200", "0"},
                    {"(집계: 무코드)", "", "0", "0", "2,200", "0"},
                    {"O'Neil 무역", "2025-03-02", "0", "0", "-2,200", "0"},
                    {"O'Neil 무역", "2025-03-06", "0", "0", "0", "3,000"},
                    {"(집계: O'Neil 무역)", "", "0", "0", "-2,200", "3,000"},
                    {"O'Neil 지점", "2025-03-02", "0", "0", "0", "100"},
                    {"(집계: O'Neil 지점)", "", "0", "0", "0", "100"},
                    {"가나상사", "2025-03-02", "0", "0", "5,500", "0"},
                    {"가나상사", "2025-03-04", "1,100", "0", "0", "0"},
                    {"(집계: 가나상사)", "", "1,100", "0", "5,500", "0"},
                    {"한빛's 상사", "2025-03-03", "11,000", "5,000", "0", "0"},
                    {"한빛's 상사", "2025-03-05", "0", "3,000", "0", "0"},
                    {"(집계: 한빛's 상사)", "", "11,000", "8,000", "0", "0"},
                    {"(누계)", "", "12,100", "8,000", "5,500", "3,100"}}));

    // The partner line is captioned one way on the page and another in the preview.
    const ReportConditions c = period(byPartner, day(2), day(6));
    EXPECT_EQ(ConditionHeaderLines(byPartner, c, true).last(), QStringLiteral("매출처(고객): (전체업체)"));
    EXPECT_EQ(ConditionHeaderLines(byPartner, c, false).last(), QStringLiteral("거래처(고객): (전체업체)"));
}

// Balances on a day with their net: a settled partner whose rows leave a binary residue is
// settled for every filter and label.
TEST_F(BalanceBookReportsTest, ReceivePaySummaryFiltersAndSortsOnTheNet)
{
    const TReportDescription d = ReceivePaySummaryReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].To = QDate(2025, 3, 31);
    const QStringList fields = {"BusipartName", "Receivable", "Payable", "bal", "dc", "lastdate"};
    const Table all = {{"무코드", "0", "2,200", "-2,200", "(미지급)", "2025-03-03"},
                       {"O'Neil 무역", "0", "16,800", "-16,800", "(미지급)", "2025-03-06"},
                       {"가나상사", "1,100", "5,500", "-4,400", "(미지급)", "2025-03-04"},
                       {"정산상사", "0", "0", "0", "(미수)  ", "2025-02-28"},
                       {"한빛's 상사", "3,700", "0", "3,700", "(미수)  ", "2025-03-05"},
                       {"(누계)", "4,800", "24,500", "-19,700", "", ""}};
    EXPECT_EQ(text(rows(d, c, fields)), text(all));

    auto names = [&](int kind) {
        ReportConditions k = c;
        k[QStringLiteral("SummaryType")].Choice = kind;
        QStringList out;
        for (const QStringList& r : rows(d, k, {"BusipartName"}, ShownTotals{false, false, false}))
            out << r[0];
        return out.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(names(1), "정산상사");
    EXPECT_EQ(names(2), "무코드,O'Neil 무역,가나상사,한빛's 상사");
    EXPECT_EQ(names(3), "한빛's 상사");
    EXPECT_EQ(names(4), "무코드,O'Neil 무역,가나상사");

    // A title click orders by that column; equal values keep the code order.
    c.SortField = QStringLiteral("Receivable");
    c.SortAscending = false;
    EXPECT_EQ(text(rows(d, c, {"BusipartName"}, ShownTotals{false, false, false})),
              "한빛's 상사\n가나상사\n정산상사\n무코드\nO'Neil 무역");
    c.SortField = QStringLiteral("dc");
    c.SortAscending = true;
    EXPECT_EQ(rows(d, c, {"dc"}, ShownTotals{false, false, false}).front()[0], QStringLiteral("(미수)  "));
    // A field that is no column of the report orders by code.
    c.SortField = QStringLiteral("1; drop table busipart");
    EXPECT_EQ(text(rows(d, c, {"BusipartName"})), text({all[0].mid(0, 1), all[1].mid(0, 1), all[2].mid(0, 1),
                                                        all[3].mid(0, 1), all[4].mid(0, 1), all[5].mid(0, 1)}));

    // A code range whose lower bound lies after its upper one is empty.
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, QStringLiteral("Busipart")), c[QStringLiteral("Busipart")], customer));
    TBusiPartRecord upper;
    upper.PKId = supplier;
    ASSERT_TRUE(ReadBoundRow(upper));
    c[QStringLiteral("Busipart")].Partners.To = upper;
    EXPECT_TRUE(rows(d, c, fields).empty());
}

// Every partner with its balance brought forward, its movements and its balance at the end;
// the build writes nothing to the shared file.
TEST_F(BalanceBookReportsTest, ReceivePayDetailBalancesEveryPartnerWithoutWorkTables)
{
    const TReportDescription d = ReceivePayDetailReport();
    const QStringList fields = {"bpname", "phonenumber", "b0", "r", "p", "b1", "rp"};
    const Table expected = {{"무코드", "", "0", "0", "2,200", "-2,200", "(미지급)"},
                            {"O'Neil 무역", "", "-22,000", "0", "-5,200", "-16,800", "(미지급)"},
                            {"가나상사", "", "0", "1,100", "5,500", "-4,400", "(미지급)"},
                            {"정산상사", "", "0", "0", "0", "0", ""},
                            {"한빛's 상사", "", "700", "3,000", "0", "3,700", "(미수)"},
                            {"휴면상사", "", "0", "0", "0", "0", ""},
                            {"", "(누계)", "-21,300", "4,100", "2,500", "-19,700", ""}};

    // Another workstation holds the file's write lock with a voucher half saved.
    Database other;
    other.Open(place.file());
    other.Begin();
    ExecSQL(other, TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec) "
                                 "values (-1, '2025-03-10', :p:, 999)")
                       .SetInt64("p", idle));
    const ReportBuild build = BuildReportRows(d, period(d, day(2), QDate(2025, 3, 31)));
    EXPECT_EQ(text(BuildTexts(build, fields)), text(expected));
    other.Rollback();
    other.Close();

    // b0 + r - p = b1 on every row, the total row included, to the last place.
    const ReportRowStore& s = *build.Store;
    const int b0 = s.FieldIndex("b0"), r = s.FieldIndex("r"), p = s.FieldIndex("p"), b1 = s.FieldIndex("b1");
    for (uint32_t row : build.Order)
        EXPECT_EQ(s.GetMoney(int(row), b0) + s.GetMoney(int(row), r) - s.GetMoney(int(row), p), s.GetMoney(int(row), b1));
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from sqlite_master where name like '%rpdet%'")) +
                  QueryInteger(TSQLStatement("select count(*) from sqlite_temp_master where name like '%rpdet%'")),
              0);

    ReportConditions c = period(d, day(2), QDate(2025, 3, 31));
    c[QStringLiteral("SummaryType")].Choice = int(NetBalanceFilter::NotZero);
    c.SortField = QStringLiteral("b1");
    c.SortAscending = false;
    EXPECT_EQ(text(rows(d, c, {"bpname"}, ShownTotals{false, false, false})),
              "한빛's 상사\n무코드\n가나상사\nO'Neil 무역");
    // Movements after the end leave a partner at zero; a reversed period lists nobody.
    EXPECT_EQ(rows(d, period(d, kMarch1, kMarch1), {"b1"})[4][0], QStringLiteral("700"));
    EXPECT_TRUE(rows(d, period(d, day(6), day(5)), fields).empty());
}

// Two windows of one report keep their own conditions and rows; a title click in one orders it
// by that column and turns the order round at the second click.
TEST_F(BalanceBookReportsTest, WindowsSortByTitleAndKeepTheirOwnRows)
{
    const TReportDescription d = ReceivePayDetailReport();
    ReportConditions march = period(d, day(2), QDate(2025, 3, 31));
    ReportConditions receivable = march;
    receivable[QStringLiteral("SummaryType")].Choice = int(NetBalanceFilter::Receivable);
    TReportWindow* a = OpenReport(d, &march);
    TReportWindow* b = OpenReport(d, &receivable);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto names = [](TReportWindow* w) {
        QStringList out;
        const int column = w->Data->Store()->FieldIndex(QStringLiteral("bpname"));
        for (int r = 0; r < w->Data->rowCount(); ++r)
            out << w->Data->DisplayText(r, column);
        return out.join(QLatin1Char(',')).toStdString();
    };
    EXPECT_EQ(names(a), "무코드,O'Neil 무역,가나상사,정산상사,한빛's 상사,휴면상사,");
    EXPECT_EQ(names(b), "한빛's 상사,");

    QHeaderView* header = a->DataView->horizontalHeader();
    const int b1 = a->Data->Store()->FieldIndex(QStringLiteral("b1"));
    emit header->sectionClicked(b1);
    EXPECT_EQ(names(a), "O'Neil 무역,가나상사,무코드,정산상사,휴면상사,한빛's 상사,");
    EXPECT_EQ(header->sortIndicatorSection(), b1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    emit header->sectionClicked(b1);
    EXPECT_EQ(names(a), "한빛's 상사,정산상사,휴면상사,무코드,가나상사,O'Neil 무역,");
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(names(b), "한빛's 상사,");
    // The books' partner line: one caption printed, another previewed.
    const TReportDescription book = SalePurchaseByDayReport();
    TReportWindow* w = OpenReport(book);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HeaderLines(false).last(), QStringLiteral("거래처(고객): (전체업체)"));
    EXPECT_EQ(w->HeaderLines(true).last(), QStringLiteral("매출처(고객): (전체업체)"));
    w->close();

    // Pictures of the windows for the record, when asked for.
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty()) {
        a->resize(900, 330);
        a->grab().save(shots + QStringLiteral("/receivepay-detail.png"));
        const TReportDescription summary = PurchaseSummaryItemSupplierReport();
        const ReportConditions c = period(summary, kMarch1, kApril30);
        TReportWindow* s = OpenReport(summary, &c);
        s->resize(1250, 330);
        s->grab().save(shots + QStringLiteral("/purchase-summary-item-supplier.png"));
        s->close();
    }
    a->close();
    b->close();
}
