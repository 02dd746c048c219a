/*
 * Checks the trade reports on one set of vouchers: sale and purchase details, ledgers, balance,
 * item and tax bill summaries, last trades, their windows and the printed form. The fixture posts
 * vouchers in March and April 2025 and writes stock costs for two of them; tests that need more
 * data add it themselves. Expected tables are compared as text, so order, signs, blanks and number
 * format all count. Tests on built rows use the ReportRowsTesting helpers, while window tests go
 * through the report's actions. StockValueIncludeTax is shared by the whole program and is set
 * again for each test.
 */
#include "data/IniFile.h"
#include "ReportRowsTesting.h"
#include "data/PostingFixture.h"

#include "reports/EveryReport.h"
#include "reports/common/ReportWindow.h"
#include "reports/common/TotalRows.h"
#include "shell/print/PreviewWindow.h"
#include "ModalDriver.h"
#include "PdfWords.h"
#include "reports/trade/BalanceSummary.h"
#include "reports/trade/LastTrades.h"
#include "reports/trade/PartnerLedger.h"
#include "reports/trade/PaymentDetail.h"
#include "reports/trade/Register.h"
#include "reports/trade/SaleDetail.h"
#include "reports/trade/TradeSummary.h"
#include "reports/trade/TaxBillReports.h"
#include "reports/trade/TradeReportFields.h"

#include "data/Settings.h"
#include "data/TableWriters.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QApplication>
#include <QLabel>

namespace {

// March: a purchase of 20 bolts from the supplier (03-01); a sale of 10 bolts with 2 nuts taken
// back and a discount of 1,000, half paid in cash (03-03); a sample of 4 nuts the same day; a
// receipt by bank and cash (03-05); a payment to the supplier (03-06). April: one bolt sold
// with an extra charge of 300 whose cost is still being calculated (04-02). Costs: the bolts
// 6,000, the nuts taken back 800, the samples 1,600.
class TradeReportsTest : public PostingFixture, protected ReportRowsTesting
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // One test switches this global to 1, so it is put back to 0 before any voucher is posted.
        StockValueIncludeTax = 0;
        purchase = postPurchase(day(1), supplier, {line(itemA, 20, 1000)}).TransactId;
        // The bolts give 11,000 with tax, the nuts taken back -1,100 and the discount -1,000, so
        // the sale is worth 8,900. With 5,000 paid at once, 3,900 stays open.
        sale1 = post(10, day(3), customer, {line(itemA, 10, 1000), line(itemB, 2, 500, QStringLiteral("소매가"), QStringLiteral("환입"))},
                     {pay(kCashIn, 5000)}, 1000);
        sample = post(10, day(3), customer, {line(itemB, 4, 500, QStringLiteral("소매가"), QStringLiteral("샘플"))}, {});
        receipt = postMoney(30, day(5), customer, {pay(kBankIn, 2000, bank), pay(kCashIn, 1000)}).TransactId;
        payment = postMoney(40, day(6), supplier, {pay(kCashOut, 3000)}).TransactId;
        // Worth 1,000 + 100 tax + 300 extra charge = 1,400. No cost is written for it, so it is
        // the voucher that shows a pending cost.
        sale2 = post(10, QDate(2025, 4, 2), customer, {line(itemA, 1, 1000)}, {}, 0, 300);
        // Stock values are signed from the side of the stock: goods going out are negative and
        // goods coming back positive. The reports show them with the sign turned, as 6,000 and
        // -800.
        cost(sale1, {-6000, 800});
        cost(sample, {-1600});
    }

    // Saves a voucher for the fixture's employee with 10 percent tax on top of the prices. The
    // discount lowers and the extra charge raises its total, and in the sale detail each gets an
    // adjustment row of its own.
    int64_t post(int kind, const QDate& date, int64_t partnerId, std::vector<TVoucherLine> lines,
                 std::vector<TestSettlement> settlements, int64_t discount = 0, int64_t extra = 0)
    {
        TVoucherDocument doc(kind, date);
        doc.SetPartner(partnerId);
        doc.SetEmployee(employee);
        doc.SetTax(1, won(10));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        doc.SetDiscount(won(discount));
        doc.SetAdditionalCost(won(extra));
        addSettlements(doc, settlements);
        return save(doc).TransactId;
    }

    // What the stock-value queue writes once it has costed the voucher's lines.
    static void cost(int64_t transactId, std::vector<int64_t> values)
    {
        // Rows are taken in the order of their ids, so the values must be given in line order, and
        // no more of them than the voucher has lines: the loop runs over the values and does not
        // look for the end of the rows.
        DataSet ds = OpenDataSet(
            TSQLStatement("select pkid from inventorytrack where transactid=:t: order by pkid").SetInt64("t", transactId));
        for (int64_t v : values) {
            TInventoryController::UpdateStockValue(ds.AsInt64(0), won(v));
            ds.Next();
        }
    }

    int64_t purchase = 0, sale1 = 0, sample = 0, receipt = 0, payment = 0, sale2 = 0;
};

} // namespace


// Together these bounds take in the fixture's vouchers of both months, which is why many tables
// hold two month totals.
const QDate kMarch(2025, 3, 1), kApril30(2025, 4, 30);

// Profit is supply price less cost: 10,000 - 6,000 = 4,000 for the bolts and -1,000 + 800 = -200
// for the nuts taken back. A sample brings in nothing and loses its cost, and discount and extra
// charge go into the profit in full.
TEST_F(TradeReportsTest, SaleDetailSignsLinesAndClosesVouchersDaysAndMonths)
{
    const TReportDescription d = SaleDetailReport();
    const QStringList fields = {"TransactDate", "ItemName", "SubItemName", "saletype", "Quantity", "SupplyPrice",
                                "Tax", "TotalPrice", "SaleCost", "Profit"};
    // The first day adds up to 10 - 2 + 4 = 12 pieces and a profit of 4,000 - 200 - 1,000 - 1,600
    // = 1,200. A pending cost counts as 0 in the totals, so the April line keeps its whole 1,000
    // as profit for now.
    const Table expected = {
        {"2025-03-03", "볼트", "", "매출", "10", "10,000", "1,000", "11,000", "6,000", "4,000"},
        {"2025-03-03", "너트 '특'", "", "환입", "-2", "-1,000", "-100", "-1,100", "-800", "-200"},
        {"2025-03-03", "", "(할인액)", "", "", "", "", "-1,000", "", "-1,000"},
        {"2025-03-03", "너트 '특'", "", "샘플", "4", "0", "0", "0", "1,600", "-1,600"},
        {"", "", "(일계: 2025-03-03)", "", "12", "9,000", "900", "8,900", "6,800", "1,200"},
        {"", "", "(월계: 2025-03)", "", "12", "9,000", "900", "8,900", "6,800", "1,200"},
        {"2025-04-02", "볼트", "", "매출", "1", "1,000", "100", "1,100", "(계산중)", "1,000"},
        {"2025-04-02", "", "(제비용)", "", "", "", "", "300", "", "300"},
        {"", "", "(일계: 2025-04-02)", "", "1", "1,000", "100", "1,400", "0", "1,300"},
        {"", "", "(월계: 2025-04)", "", "1", "1,000", "100", "1,400", "0", "1,300"},
        {"", "", "(누계)", "", "13", "10,000", "1,000", "10,300", "6,800", "2,500"},
    };
    EXPECT_EQ(text(rows(d, period(d, kMarch, kApril30), fields)), text(expected));

    // Costs kept with tax: the profit keeps the tax.
    StockValueIncludeTax = 1;
    // The profit now starts from the price with tax: 11,000 - 6,000 = 5,000 and -1,100 + 800 =
    // -300.
    const Table withTax = rows(d, period(d, day(3), day(3)), {"Profit"});
    EXPECT_EQ(withTax[0][0], QStringLiteral("5,000"));
    EXPECT_EQ(withTax[1][0], QStringLiteral("-300"));

    // An adjustment row opens its voucher like the lines; total rows open nothing.
    const ReportBuild build = BuildReportRows(d, period(d, day(3), day(3)));
    // Positions in Order follow the table above: 2 is the discount row of the first sale and 4 the
    // day total, after the sample line at 3.
    EXPECT_EQ(build.Store->Kind(int(build.Order[2])), ReportRowKind::Adjustment);
    EXPECT_EQ(build.Store->Int(int(build.Order[2]), build.Store->FieldIndex("TransactId")), sale1);
    EXPECT_TRUE(build.Store->IsNull(int(build.Order[4]), build.Store->FieldIndex("TransactId")));
}

// Each switch, and the adjustment rows' own switch, rebuilds exactly what a fresh build with
// the same switches shows.
TEST_F(TradeReportsTest, SwitchesEqualAFreshBuild)
{
    const QStringList fields = {"TransactDate", "SubItemName", "Quantity", "TotalPrice", "Profit"};
    for (const TReportDescription& d : {SaleDetailReport(), PurchaseDetailReport(), CustomerLedgerReport()}) {
        ReportConditions c = period(d, kMarch, kApril30);
        // The customer ledger needs a partner to build, and the sale detail accepts the same
        // bound.
        if (c.Has(QStringLiteral("Customer"))) // the purchase detail has suppliers
            c[QStringLiteral("Customer")].Partners.From.PKId = customer;
        ReportBuild build = BuildReportRows(d, c);
        // The settings are applied one after the other to the same build, ending with the
        // defaults, so rows taken out by an earlier setting also have to come back correctly.
        for (ShownTotals shown : {ShownTotals{false, true, true}, ShownTotals{true, false, false},
                                  ShownTotals{true, true, true, true, true, false}, ShownTotals{}}) {
            RebuildTotals(build, d, shown);
            EXPECT_EQ(text(BuildTexts(build, fields)), text(BuildTexts(BuildReportRows(d, c, shown), fields)))
                << d.Title.toStdString();
        }
    }
    // Without adjustment rows their amounts leave every total.
    const TReportDescription d = SaleDetailReport();
    ShownTotals itemsOnly;
    itemsOnly.VoucherEnd = false;
    const Table t = rows(d, period(d, kMarch, kApril30), {"SubItemName", "TotalPrice", "Profit"}, itemsOnly);
    // The eleven rows of the full report less the discount and the extra charge make nine. The
    // total becomes 10,300 + 1,000 - 300 = 11,000 and the profit 2,500 + 1,000 - 300 = 3,200.
    EXPECT_EQ(t.size(), 9u);
    EXPECT_EQ(text({t.back()}), "(누계) | 11,000 | 3,200");
}

TEST_F(TradeReportsTest, DetailConditionsBindCodesPeriodsAndPartners)
{
    // A second customer whose code starts with the first one's, apostrophe included.
    const int64_t other = partner(QStringLiteral("한빛'x"), QStringLiteral("매출처"));
    ExecSQL(TSQLStatement("update busipart set alias=:a: where pkid=:id:").SetString("a", QStringLiteral("한빛'x")).SetInt64("id", other));
    post(10, day(3), other, {line(itemA, 1, 1000)}, {});

    const TReportDescription d = SaleDetailReport();
    // Counts the rows that belong to a voucher, meaning item lines and adjustment rows; total rows
    // have no TransactId and are passed over.
    auto voucherRows = [&](const ReportConditions& c) {
        int n = 0;
        for (const QStringList& r : rows(d, c, {"TransactId"}))
            n += !r[0].isEmpty();
        return n;
    };
    // The fixture has four item lines and two adjustment rows, and the sale to the second customer
    // adds one.
    EXPECT_EQ(voucherRows(period(d, kMarch, kApril30)), 7);
    // One customer, From = To: only its own lines.
    EXPECT_EQ(voucherRows(PartnerPeriodConditions(d, customer, kMarch, kApril30)), 6);
    // Binding one partner splits the seven rows into 6 and 1, so neither code matches the other.
    EXPECT_EQ(voucherRows(PartnerPeriodConditions(d, other, kMarch, kApril30)), 1);
    // A partner that is gone, and a reversed period, give an empty report without an error.
    EXPECT_TRUE(rows(d, PartnerPeriodConditions(d, 99999, kMarch, kApril30), {"TransactId"}).empty());
    EXPECT_TRUE(rows(d, period(d, kApril30, kMarch), {"TransactId"}).empty());

    // Item range over (code, name, spec, detail): the nut alone.
    ReportConditions c = period(d, kMarch, kApril30);
    TItemRecord nut;
    nut.PKId = itemB;
    // The range compares code, name, specification and detail together, so the whole item row is
    // read first; an id alone would not be enough.
    ASSERT_TRUE(ReadBoundRow(nut));
    c[QStringLiteral("Item")].Items.SetBoth(nut);
    // The two nut lines, and the discount of the voucher one of them is on.
    EXPECT_EQ(voucherRows(c), 3);
}

// Each voucher row changes the balance and is followed by rows that explain its amount. The totals
// count the voucher rows and not the explanations.
TEST_F(TradeReportsTest, LedgersCarryTheBalanceAndExplainTheirVouchers)
{
    // A carry-over before the period is brought forward; a purchase from the customer changes
    // nothing in its receivable ledger.
    ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, debtd, debtc) "
                          "values (-1, '2025-02-28', :p:, 700, 0, 0, 0)")
                .SetInt64("p", customer));
    // It is dated inside the period, so the expected table would show an extra row if the ledger
    // took in the payable side.
    postPurchase(day(4), customer, {line(itemA, 1, 1000)});

    const TReportDescription d = CustomerLedgerReport();
    // Without a partner the description itself returns the message to show, before anything is
    // built.
    EXPECT_EQ(MissingCondition(d, period(d, kMarch, kApril30)), QStringLiteral("매출처를 선택하세요."));
    const ReportConditions c = PartnerPeriodConditions(d, customer, kMarch, kApril30);
    // The balance runs 700 + 8,900 - 5,000 = 4,600, then - 3,000 = 1,600, then + 1,400 = 3,000.
    // The rows under the first sale give its amount: 10,000 - 1,000 + 900 - 1,000 = 8,900.
    const Table expected = {
        {"", "(전일미수)", "", "", "700"},
        {"2025-03-03", "상품판매", "8,900", "5,000", "4,600"},
        {"", ">> 볼트, ,  10 @1,000", "10,000", "", ""},
        {"", ">> 너트 '특', ,  -2 @500 (환입)", "-1,000", "", ""},
        {"", ">> 부가세 (부가세별도)", "900", "", ""},
        {"", ">> 할인액", "-1,000", "", ""},
        {"2025-03-03", "상품판매", "0", "0", "4,600"},
        {"", ">> 너트 '특', ,  4 @500 (샘플)", "0", "", ""},
        {"", "(일계: 2025-03-03)", "8,900", "5,000", ""},
        {"2025-03-05", "외상대 수금", "0", "3,000", "1,600"},
        {"", "(일계: 2025-03-05)", "0", "3,000", ""},
        {"", "(월계: 2025-03)", "8,900", "8,000", ""},
        {"2025-04-02", "상품판매", "1,400", "0", "3,000"},
        {"", ">> 볼트, ,  1 @1,000", "1,000", "", ""},
        {"", ">> 부가세 (부가세별도)", "100", "", ""},
        {"", ">> 제비용", "300", "", ""},
        {"", "(일계: 2025-04-02)", "1,400", "0", ""},
        {"", "(월계: 2025-04)", "1,400", "0", ""},
        {"", "(누계)", "10,300", "8,000", ""},
    };
    const QStringList fields = {"TransactDate", "TransactSummary", "ReceivableC", "ReceivableD", "AmountBalance"};
    EXPECT_EQ(text(rows(d, c, fields)), text(expected));

    // No movement in the period: the balance brought forward and a cumulative row of zeros.
    EXPECT_EQ(text(rows(d, PartnerPeriodConditions(d, customer, QDate(2025, 5, 1), QDate(2025, 5, 31)), fields)),
              " | (전일미수) |  |  | 3,000\n | (누계) | 0 | 0 | ");

    const TReportDescription s = SupplierLedgerReport();
    const Table supplierRows = rows(s, PartnerPeriodConditions(s, supplier, kMarch, kApril30),
                                    {"TransactSummary", "DebtD", "DebtC", "AmountBalance"});
    // Row 1 is the purchase after the opening row, and row 5 the payment after the purchase's
    // explanations and day total. The payable goes from 22,000 to 19,000.
    EXPECT_EQ(text({supplierRows[1], supplierRows[5], supplierRows.back()}),
              "상품구매 | 22,000 | 0 | 22,000\n외상대 지급 | 0 | 3,000 | 19,000\n(누계) | 22,000 | 3,000 | ");
}

// A partner named like a total row stays a partner's row: a switch keeps it and the totals
// keep its amount.
TEST_F(TradeReportsTest, ReceiptDetailListsSettlementLinesAndKnowsTotalsByKind)
{
    // This name begins like the label of a day total, so code that knew total rows by their text
    // would drop or skip the partner's 400.
    const int64_t odd = partner(QStringLiteral("(일계) 상사"), QStringLiteral("매출처"));
    postMoney(30, day(5), odd, {pay(kCashIn, 400)});

    const TReportDescription d = ReceiveDetailReport();
    const QStringList fields = {"TransactDate", "BusiPartName", "ReceivableD", "TransactTypeText", "RefText"};
    // A receipt settled in two ways gives two rows, and the second leaves date and partner blank.
    // The day holds 2,000 + 1,000 + 400 = 3,400.
    const Table expected = {
        {"2025-03-03", "한빛's 상사", "5,000", "현금입금", ""},
        {"", "(일계: 2025-03-03)", "5,000", "", ""},
        {"2025-03-05", "한빛's 상사", "2,000", "은행으로 수금", "국민은행, 123-45"},
        {"", "", "1,000", "현금입금", ""},
        {"2025-03-05", "(일계) 상사", "400", "현금입금", ""},
        {"", "(일계: 2025-03-05)", "3,400", "", ""},
        {"", "(월계: 2025-03)", "8,400", "", ""},
        {"", "(누계)", "8,400", "", ""},
    };
    const ReportConditions c = period(d, kMarch, kApril30);
    ReportBuild build = BuildReportRows(d, c);
    EXPECT_EQ(text(BuildTexts(build, fields)), text(expected));
    // The flags leave out day and month totals and keep the grand total, so rows 1, 5 and 6 of the
    // full table go while the odd partner's row stays.
    RebuildTotals(build, d, {false, false, true});
    EXPECT_EQ(text(BuildTexts(build, fields)),
              text({expected[0], expected[2], expected[3], expected[4], expected[7]}));

    const TReportDescription p = PayDetailReport();
    EXPECT_EQ(text(rows(p, period(p, kMarch, kApril30), {"BusiPartName", "DebtC", "TransactTypeText"})),
              "O'Neil 무역 | 3,000 | 현금출금\n(일계: 2025-03-06) | 3,000 | \n(월계: 2025-03) | 3,000 | \n(누계) | 3,000 | ");
}

// Partners are listed by their balance and movements, not by their role. The partner without a
// role appears with 500, while the one whose row holds two zeros does not appear.
TEST_F(TradeReportsTest, BalanceSummariesListEveryPartnerWithABalance)
{
    // Before the period: a partner without a role owes 500; one whose movements cancel out.
    const int64_t noRole = partner(QStringLiteral("무역할"), QString());
    // The role is set to null by hand, because a comparison with null in SQL is not true and a
    // filter on the role would lose this partner.
    ExecSQL(TSQLStatement("update busipart set partnerroll=null where pkid=:p:").SetInt64("p", noRole));
    const int64_t even = partner(QStringLiteral("제로상사"), QStringLiteral("매출처"));
    for (auto [p, c, dd] : {std::tuple{noRole, 500, 0}, {even, 0, 0}})
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, debtd, debtc) "
                              "values (-1, '2025-02-01', :p:, :c:, :d:, 0, 0)")
                    .SetInt64("p", p)
                    .SetInt64("c", c)
                    .SetInt64("d", dd));

    const TReportDescription d = ReceivableSummaryReport();
    const QStringList fields = {"CustomerName", "abefore", "supplyprice", "tax", "ainc", "adec", "aafter"};
    // The supplyprice column here equals the increase: 8,900 + 0 + 1,400 = 10,300, tax, discount
    // and extra charge included. The closing balance is 10,300 - 8,000 = 2,300, and 2,800 with the
    // 500.
    EXPECT_EQ(text(rows(d, period(d, kMarch, kApril30), fields)),
              text({{"무역할", "500", "0", "0", "0", "0", "500"},
                    {"한빛's 상사", "0", "10,300", "1,000", "10,300", "8,000", "2,300"},
                    {"(누계)", "500", "10,300", "1,000", "10,300", "8,000", "2,800"}}));
    // A movement dated the first day belongs to the period.
    EXPECT_EQ(rows(d, period(d, day(3), kApril30), fields)[1][1], QStringLiteral("0"));
    // Starting a day later puts the sale of the 3rd before the period: 8,900 - 5,000 = 3,900 is
    // brought forward.
    EXPECT_EQ(rows(d, period(d, day(4), kApril30), fields)[1][1], QStringLiteral("3,900"));

    // The same layout on the payable side: 22,000 bought less 3,000 paid leaves 19,000.
    const TReportDescription p = DebtSummaryReport();
    EXPECT_EQ(text(rows(p, period(p, kMarch, kApril30), {"SupplierName", "supplyprice", "ainc", "adec", "aafter"})),
              "O'Neil 무역 | 22,000 | 22,000 | 3,000 | 19,000\n(누계) | 22,000 | 22,000 | 3,000 | 19,000");
}

// Items without a code are a group each; they are never summed under a coded item's name.
TEST_F(TradeReportsTest, SaleSummariesGroupByCodeAndSpecification)
{
    auto uncoded = [](const char* name, const char* spec) {
        return ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, retailprice) values ('', :n:, :s:, 100)")
                              .SetString("n", QString::fromUtf8(name))
                              .SetString("s", QString::fromUtf8(spec)));
    };
    // Both items have an empty code. Grouping by code alone would merge them into one group of 3
    // pieces.
    const int64_t u1 = uncoded("끈", ""), u2 = uncoded("줄", "");
    // This item shares its code with the fixture's bolt and differs in specification, which gives
    // one item group with two specification groups.
    const int64_t boltL = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, retailprice) "
                                                   "values ('볼트', '볼트', 'L', 100)"));
    post(10, day(7), customer, {line(u1, 1, 100), line(u2, 2, 100), line(boltL, 3, 100)}, {});

    const TReportDescription item = SaleSummaryItemReport();
    const ReportConditions c = period(item, day(7), day(7));
    EXPECT_EQ(text(rows(item, c, {"ItemName", "SubItemName", "Quantity", "SupplyPrice"})),
              text({{"끈", "", "1", "100"},
                    {"", "(품목합계: 끈)", "1", "100"},
                    {"줄", "", "2", "200"},
                    {"", "(품목합계: 줄)", "2", "200"},
                    {"볼트", "L", "3", "300"},
                    {"", "(품목합계: 볼트)", "3", "300"},
                    {"", "(누계)", "6", "600"}}));

    // The detailed form: a spec total per specification, an item total per code.
    const TReportDescription detail = SaleSummaryItemCustomerReport();
    // The period starts on the 3rd so that the first sale's bolts fall into the same item group as
    // the "L" bolts sold on the 7th.
    const Table t = rows(detail, period(detail, day(3), day(7)), {"ItemName", "SubItemName", "CustomerName", "Quantity", "Price", "Profit"});
        // The two uncoded items and the nut take three rows each, positions 0 to 8. The bolt takes
        // five for its two specifications, and the grand total is the last.
        ASSERT_EQ(t.size(), 15u);
    // Price includes tax, so 300 becomes 330 and the bolts add up to 11,330. The grand total of
    // 10,560 leaves out the first sale's discount of 1,000, as this summary adds item lines. Lines
    // not yet costed count their whole supply price as profit.
    EXPECT_EQ(text({t[9], t[10], t[11], t[12], t[13], t[14]}),
              text({{"볼트", "", "한빛's 상사", "10", "11,000", "4,000"},
                    {"", "", "(규격합계: )", "10", "11,000", "4,000"},
                    {"볼트", "L", "한빛's 상사", "3", "330", "300"},
                    {"", "", "(규격합계: L)", "3", "330", "300"},
                    {"", "", "(품목합계: 볼트)", "13", "11,330", "4,300"},
                    {"", "", "(누계)", "18", "10,560", "2,800"}}));

    // A layout stored when the column was captioned "매출액" shows "공급가액".
    int stored = -1;
    const std::vector<const ReportColumn*> grid = GridColumns(item);
    // Stored layouts name a column by its position in the grid, so the position is looked up and
    // not written as a fixed number.
    for (size_t i = 0; i < grid.size(); ++i)
        if (grid[i]->Field == QStringLiteral("SupplyPrice"))
            stored = int(i);
    ASSERT_GE(stored, 0);
    {
        IniFile ini(LayoutFileName());
        // Writes the old caption under the report's title, as an earlier saved layout would hold
        // it, before the window reads the file.
        ini.WriteString(item.Title, QStringLiteral("Item%1Caption").arg(stored), QStringLiteral("매출액"));
        ini.UpdateFile();
    }
    TReportWindow* w = OpenReport(item, &c);
    ASSERT_NE(w, nullptr);
    w->LoadLayout();
    const int column = w->Data->Store()->FieldIndex(QStringLiteral("SupplyPrice"));
    // The caption has to come from the report's description and not from the stored text.
    EXPECT_EQ(w->Data->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("공급가액"));
    w->close();
}

// Compares the three sources of the summary. Sales and purchases are counted by voucher and bills
// by bill, and the tax class then chooses which of them take part.
TEST_F(TradeReportsTest, TaxBillSummaryCountsDocumentsPerSourceAndClass)
{
    // A sale with tax included counts with the taxed ones; one without VAT counts nowhere.
    TVoucherDocument included(10, day(8));
    included.SetPartner(customer);
    included.SetTax(2, won(10));
    // With tax included in the price, 1,100 holds a supply price of 1,000.
    included.AddLine(line(itemA, 1, 1100));
    included.Save();
    TVoucherDocument none(10, day(8));
    none.SetPartner(customer);
    none.SetTax(5, won(0));
    none.AddLine(line(itemA, 1, 1000));
    none.Save();
    // Bills: taxed (types 0 and 1), zero-rated, and one whose types fall in two classes.
    for (auto [no, t1, t2, supply] : {std::tuple{"2025-03-0001", 0, 1, 5000}, {"2025-03-0002", 2, 2, 700}, {"2025-03-0003", 1, 3, 90}})
        ExecSQL(TSQLStatement("insert into taxbill (taxbillno, published, customerid, taxtype1, taxtype2, supplyprice, tax, totalprice) "
                              "values (:n:, '2025-03-09', :c:, :t1:, :t2:, :s:, 0, :s:)")
                    .SetString("n", QString::fromLatin1(no))
                    .SetInt64("c", customer)
                    .SetInt64("t1", t1)
                    .SetInt64("t2", t2)
                    .SetInt64("s", supply));

    const TReportDescription d = TaxBillSummaryReport();
    // Gives the whole report as text for one source and one class, so an empty string means that
    // there was not even a total row.
    auto summary = [&](int source, int taxClass) {
        ReportConditions c = period(d, kMarch, kApril30);
        c[QStringLiteral("TaxBillType")].Choice = source;
        c[QStringLiteral("TaxType")].Choice = taxClass;
        return text(rows(d, c, {"BusiPartORN", "TaxBillCount", "SupplyPrice"}));
    };
    EXPECT_EQ(DefaultConditions(d).Get(QStringLiteral("TaxBillType")).Choice, 1);
    // The four sales are the fixture's three and the one with tax included: 9,000 + 0 + 1,000 +
    // 1,000 = 11,000. The sample counts as a document although its amount is 0.
    EXPECT_EQ(summary(1, 0), " | 4 | 11,000\n(누계) | 4 | 11,000");
    EXPECT_EQ(summary(1, 1), "");
    EXPECT_EQ(summary(0, 0), " | 1 | 20,000\n(누계) | 1 | 20,000");
    // Class 0 takes in tax types 0 and 1, so the first bill with one of each belongs to it whole.
    EXPECT_EQ(summary(2, 0), " | 1 | 5,000\n(누계) | 1 | 5,000");
    EXPECT_EQ(summary(2, 1), " | 1 | 700\n(누계) | 1 | 700");
    EXPECT_EQ(summary(2, 2), "");
}

// Bills are listed by date and number, whatever the order they were entered in, and a month total
// is labelled with the date of the last bill in it.
TEST_F(TradeReportsTest, TaxBillRegisterClosesMonthsOnTheLastBillsDate)
{
    const int64_t other = partner(QStringLiteral("가람"), QStringLiteral("매출처"));
    // The bills are entered out of order, and the third has no partner. Each recipient name
    // carries the amount, so a row can be told by its name.
    for (auto [no, date, who, supply] : {std::tuple{"2025-03-0002", "2025-03-17", customer, 200},
                                         {"2025-03-0001", "2025-03-02", other, 100},
                                         {"2025-03-0003", "2025-03-17", int64_t(0), 300},
                                         {"2025-04-0001", "2025-04-05", customer, 400}})
        ExecSQL(TSQLStatement("insert into taxbill (taxbillno, published, customerid, rname, supplyprice, tax, totalprice) "
                              "values (:n:, :d:, :c:, :r:, :s:, 0, :s:)")
                    .SetString("n", QString::fromLatin1(no))
                    .SetString("d", QString::fromLatin1(date))
                    .SetInt64("c", who)
                    .SetString("r", QStringLiteral("상호%1").arg(supply))
                    .SetInt64("s", supply));
    const TReportDescription d = TaxBillDetailReport();
    const QStringList fields = {"published", "taxbillno", "rname", "totalprice"};
    ShownTotals shown;
    // Day totals are switched off to keep the table to bills, month totals and the grand total;
    // March adds up to 100 + 200 + 300 = 600.
    shown.Day = false;
    EXPECT_EQ(text(rows(d, period(d, kMarch, kApril30), fields, shown)),
              text({{"2025-03-02", "2025-03-0001", "상호100", "100"},
                    {"2025-03-17", "2025-03-0002", "상호200", "200"},
                    {"2025-03-17", "2025-03-0003", "상호300", "300"},
                    {"", "", "(월계: 2025-03-17)", "600"},
                    {"2025-04-05", "2025-04-0001", "상호400", "400"},
                    {"", "", "(월계: 2025-04-05)", "400"},
                    {"", "", "(누계)", "1,000"}}));
    // A lower bound alone: that code and greater, bills without a partner left out.
    ReportConditions c = period(d, kMarch, kApril30);
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, QStringLiteral("Customer")), c[QStringLiteral("Customer")], customer));
    // SetConditionRow fills both ends of the range, so the upper end is emptied again to leave a
    // lower bound alone.
    c[QStringLiteral("Customer")].Partners.To = TBusiPartRecord();
    shown.Month = false;
    EXPECT_EQ(text(rows(d, c, {"taxbillno", "rname"}, shown)), "2025-03-0002 | 상호200\n2025-04-0001 | 상호400\n | (누계)");
}

TEST_F(TradeReportsTest, LastPurchasesShowEachItemsLatestLine)
{
    // Two lines of this voucher have the same item, and the later line, 3 at 450, is the one to be
    // shown.
    postPurchase(day(10), supplier, {line(itemA, 5, 900), line(itemB, 2, 400), line(itemB, 3, 450)});
    // Posted later but dated a day earlier: it must not win, since the date decides before the
    // order of entry.
    postPurchase(day(9), supplier, {line(itemB, 7, 10)});
    // The latest purchase of the bolt comes from another partner and must stay out of this
    // supplier's list.
    postPurchase(day(11), customer, {line(itemA, 1, 1)});
    const TReportDescription d = LastPurchaseOfItemsReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Supplier")].Partners.From.PKId = supplier;
    // The list has no total rows.
    const ShownTotals none{false, false, false, false};
    Table t = rows(d, c, {"ItemName", "TransactDate", "Price", "Quantity"}, none);
    // Sorting makes the comparison independent of the order in which the report lists its items.
    std::sort(t.begin(), t.end());
    EXPECT_EQ(text(t), "너트 '특' | 2025-03-10 | 450 | 3\n볼트 | 2025-03-10 | 900 | 5");
    // An id that matches no partner must give an empty list and not the purchases of everybody.
    c[QStringLiteral("Supplier")].Partners.From.PKId = 99999;
    EXPECT_TRUE(rows(d, c, {"ItemName"}, none).empty());
}

// The last sales are the last purchases' description on the other side, in the same plain list.
TEST_F(TradeReportsTest, LastSalesShowEachItemsLatestLineInAPlainList)
{
    const TReportDescription d = LastSaleOfItemsReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Customer")].Partners.From.PKId = customer;
    // No totals are switched off here, yet none are expected: the description itself defines a
    // plain list.
    Table t = rows(d, c, {"ItemName", "TransactDate", "Price", "Quantity"});
    std::sort(t.begin(), t.end());
    // The nuts were taken back and given as a sample on the same day, and the later voucher, the
    // sample of 4, is shown. The bolt's latest sale is the one in April.
    EXPECT_EQ(text(t), "너트 '특' | 2025-03-03 | 500 | 4\n볼트 | 2025-04-02 | 1,000 | 1");

    TReportWindow* w = ShowLastSaleOfItems(customer);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmLastSaleOfItems"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("상품별 최종매출 내역")));
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblCustomer"))->text(), QStringLiteral("한빛's 상사"));
    EXPECT_EQ(w->Data->rowCount(), 2);
    // The model also holds columns that the list hides, so the visible ones are counted in the
    // view.
    int visible = 0;
    for (int column = 0; column < w->Data->columnCount(); ++column)
        visible += !w->DataView->isColumnHidden(column);
    EXPECT_EQ(visible, 5);
    w->close();

    // A customer without a row shows no name and no rows.
    TReportWindow* nobody = ShowLastSaleOfItems(99999);
    ASSERT_NE(nobody, nullptr);
    EXPECT_TRUE(nobody->ConditionValue(QStringLiteral("lblCustomer"))->text().isEmpty());
    EXPECT_EQ(nobody->Data->rowCount(), 0);
    nobody->close();
}

TEST_F(TradeReportsTest, WindowsShowPendingCostsSwitchWithoutSqlAndAskForTheirPartner)
{
    TReportWindow* w = ShowSaleDetailForPeriod(customer, kMarch, kApril30);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblCustomer"))->text(),
              QStringLiteral("한빛's 상사  부터  한빛's 상사  까지"));
    const int costColumn = w->Data->Store()->FieldIndex(QStringLiteral("salecost"));
    QStringList costs;
    // Reads the text as displayed, since the pending mark stands in place of a number.
    for (int r = 0; r < w->Data->rowCount(); ++r)
        costs << w->Data->DisplayText(r, costColumn);
    EXPECT_TRUE(costs.contains(QStringLiteral("(계산중)")));
    const int rowsWithAdjustments = w->Data->rowCount();

    // The adjustment rows go and come back, and the day totals too, without a query.
    ExecSQL(TSQLStatement("alter table sale rename to sale_moved"));
    QAction* itemOnly = w->findChild<QAction*>(QStringLiteral("mnuShowItemOnly"));
    ASSERT_NE(itemOnly, nullptr);
    EXPECT_FALSE(itemOnly->isChecked());
    itemOnly->trigger();
    // The two rows that go are the discount in March and the extra charge in April.
    EXPECT_EQ(w->Data->rowCount(), rowsWithAdjustments - 2);
    itemOnly->trigger();
    w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
    // The adjustment rows are back by now, and the two that are missing this time are the day
    // totals of 3 March and 2 April.
    EXPECT_EQ(w->Data->rowCount(), rowsWithAdjustments - 2);
    // The table gets its name back before anything else queries it.
    ExecSQL(TSQLStatement("alter table sale_moved rename to sale"));
    w->close();

    // A ledger opened without a partner says so and builds nothing.
    TReportWindow* ledger = OpenReport(CustomerLedgerReport());
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(ledger->Data->rowCount(), 0);
    EXPECT_EQ(ledger->OnViewMsg->text(), QStringLiteral("매출처를 선택하세요."));
    EXPECT_EQ(ledger->ConditionValue(QStringLiteral("lblDate"))->text(), QStringLiteral("(전체기간)"));
    EXPECT_EQ(ledger->ConditionValue(QStringLiteral("lblCustomer"))->text(), QStringLiteral("(선택된 업체 없음)"));
    {
        // The notifier lives in its own block, so it records the notice of this preview and is
        // gone before the window closes.
        RecordingNotifier notifier;
        ledger->findChild<QAction*>(QStringLiteral("actPreview"))->trigger();
        // ASSERT stops here if no notice came, because the next line reads the first element.
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].text, QStringLiteral("매출처를 선택하세요."));
    }
    ledger->close();
}

// The sale detail is wider than portrait paper once its amount columns are widened: its
// preview still prints every shown column, and the grand total with all its figures.
TEST_F(TradeReportsTest, PrintedSaleDetailHoldsEveryColumnAndTheGrandTotal)
{
    TReportWindow* w = ShowSaleDetailForPeriod(customer, kMarch, kApril30);
    ASSERT_NE(w, nullptr);
    QAction* grand = w->findChild<QAction*>(QStringLiteral("mnuShowTotal"));
    ASSERT_NE(grand, nullptr);
    // Triggering the action toggles it, so it is triggered just when the total is off.
    if (!grand->isChecked())
        grand->trigger();
    // Columns that are shown get at least 120 in width, which makes the table wider than an
    // upright page; hidden ones are left as they are.
    for (int c = 0; c < w->Data->columnCount(); ++c)
        if (!w->DataView->isColumnHidden(c))
            w->DataView->setColumnWidth(c, std::max(w->DataView->columnWidth(c), 120));

    int totalRow = -1;
    // The row is found by its kind and not by its label or position.
    for (int r = 0; r < w->Data->rowCount(); ++r)
        if (w->Data->data(w->Data->index(r, 0), kRowKindRole).toInt() == int(ReportRowKind::GrandTotal))
            totalRow = r;
    ASSERT_GE(totalRow, 0);
    QStringList figures; // every figure of the grand total, left to right
    // Walks the columns as they stand on screen and turns each place into its model column,
    // because the printed line is read from left to right in that same order.
    for (int visual = 0; visual < w->DataView->horizontalHeader()->count(); ++visual) {
        const int c = w->DataView->horizontalHeader()->logicalIndex(visual);
        const QString t = w->Data->data(w->Data->index(totalRow, c), Qt::DisplayRole).toString().trimmed();
        // Hidden columns, blanks and the label are left out, so the list holds what the printed
        // line should show as figures.
        if (!w->DataView->isColumnHidden(c) && !t.isEmpty() && t != kGrandTotalLabel)
            figures << t;
    }
    ASSERT_GE(figures.size(), 6); // quantity, supply, tax, total, cost, profit

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sale.pdf"));
    // The handler is set up before the preview opens, since a modal window holds up the caller
    // until it is closed.
    onModal<TfrmCustomPreview2>([&file](TfrmCustomPreview2* p) {
        p->BuildPages();
        // A width greater than the height shows that the page was turned to make room for the
        // columns.
        EXPECT_GT(p->Document().PaperWidth(), p->Document().PaperHeight()); // turned: no orientation chosen
        p->Document().WritePdf(file);
        p->SpeedButton7->click();
    });
    w->actPreviewExecute();
    w->close();

    QString line;
    // Finds the printed line by the grand total's label. If the label is not in the text the
    // string stays empty, and the test stops before comparing.
    for (const QString& l : PdfLayoutText(file).split(u'\n'))
        if (l.contains(kGrandTotalLabel))
            line = l;
    ASSERT_FALSE(line.isEmpty());
    // The figures have thousands commas and no spaces, so splitting at spaces gives one part per
    // figure. Comparing the whole lists finds a missing column, a cut figure and a changed order
    // alike.
    QStringList printed = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    printed.removeAll(kGrandTotalLabel);
    EXPECT_EQ(printed, figures) << line.toStdString();
}

TEST_F(TradeReportsTest, EveryRegisteredReportBuilds)
{
    // The reports are registered first because the check below works from that register; the
    // customer is passed on for it to use.
    RegisterTradeReports();
    BuildEveryRegisteredReport(customer);
}
