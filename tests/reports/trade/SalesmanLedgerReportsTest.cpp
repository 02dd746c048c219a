/*
 * Checks the salesman reports and the two partner ledgers that can list voucher lines, both as
 * built rows and in their windows. One fixture saves a small set of vouchers for three salesmen,
 * and the tests compare whole tables with it, so a changed amount in SetUp shifts expected figures
 * in several tests. Most expectations go from conditions through BuildReportRows to texts, while
 * the window tests open the report and trigger its actions. Further tests hold that building
 * leaves no table behind and works while another connection is saving.
 */
#include "data/PostingFixture.h"
#include "ReportRowsTesting.h"

#include "reports/common/ReportWindow.h"
#include "reports/trade/LineLedgers.h"
#include "reports/trade/SalesmanReports.h"
#include "reports/trade/TradeReportFields.h"
#include "shell/common/GridExport.h"
#include "shell/common/ReportColours.h"

#include <QAction>
#include <QBrush>
#include <QLabel>
#include <QTableView>

namespace {

// Three salesmen. E01 sold to the customer in February (11,000), to C02 in March (5,500) and to
// the partner B01 who also supplies (2,200), and took a receipt of 3,000 with an allowance of
// 500 from the customer. E02 sold the customer three lines with a discount in March. E03 sold
// only in April. B01 sold us goods (one line taken back) and was paid 500. The customer has an
// opening balance of 700 in January and a carry-over of 100 on the first of March.
class SalesmanLedgerReportsTest : public PostingFixture, protected ReportRowsTesting
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        e2 = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E02', :n:)")
                            .SetString("n", QStringLiteral("박사원")));
        e3 = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E03', :n:)")
                            .SetString("n", QStringLiteral("최신입")));
        // C02 is in the charge of E02, yet its sale below is handled by E01. That difference
        // separates the reports: the 5,500 stands under E01 where vouchers are grouped by who
        // handled them, and under E02 where partners are grouped by their employee.
        c2 = namedPartner("C02", QStringLiteral("두리상회"), QStringLiteral("매출처"), e2);
        both = namedPartner("B01", QStringLiteral("양쪽상사"), QStringLiteral("매입매출처"), employee);
        // One opening lies before March and one on its first day. With the February sale the
        // customer brings 700 + 11,000 = 11,700 into March, and the 100 counts as a movement of
        // the period.
        opening(QStringLiteral("2025-01-01"), 700);
        opening(QStringLiteral("2025-03-01"), 100);
        voucher(10, QDate(2025, 2, 10), customer, employee, {line(itemA, 10, 1000)});
        voucher(10, day(3), c2, employee, {line(itemA, 5, 1000)});
        // The lines give 3,300 for the sale, -1,100 for the nuts taken back and 0 for the free
        // one; less the discount of 300 the voucher is worth 1,900.
        threeLines = voucher(10, day(4), customer, e2,
                             {line(itemA, 3, 1000), line(itemB, 2, 500, QStringLiteral("소매가"), QStringLiteral("환입")),
                              line(itemB, 1, 500, QStringLiteral("소매가"), QStringLiteral("기증"))},
                             {}, 300);
        voucher(30, day(5), customer, employee, {}, {pay(kCashIn, 3000)}, 500);
        // The quantity is given as a positive 1; the line kind is what makes it count against the
        // purchase, as -500 and -550 with tax.
        TVoucherLine back = line(itemA, 1, 500, kPurchasePriceType, QStringLiteral("환출"));
        // Goods 2,200 less 550 returned and 100 discount leave a payable of 1,550. The voucher has
        // no salesman, and its amounts appear in neither salesman report.
        voucher(20, day(6), both, 0, {line(itemA, 2, 1000, kPurchasePriceType, QStringLiteral("매입")), back}, {}, 100);
        voucher(10, day(7), both, employee, {line(itemA, 2, 1000)});
        voucher(40, day(8), both, 0, {}, {pay(kCashOut, 500)});
        voucher(10, QDate(2025, 4, 2), customer, e3, {line(itemA, 1, 1000)});
    }

    // The salesman given here is the partner's own employee, which is independent of the salesman
    // of any voucher made for that partner.
    static int64_t namedPartner(const char* alias, const QString& name, const QString& role, int64_t salesman)
    {
        return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll, inchargeid) values "
                                        "(:a:, :n:, :r:, :e:)")
                              .SetString("a", QString::fromLatin1(alias))
                              .SetString("n", name)
                              .SetString("r", role)
                              .SetInt64("e", salesman));
    }

    // Writes the movement row straight into receivepay with transactid -1, so that it belongs to
    // no voucher and hence to no salesman.
    void opening(const QString& date, int64_t amount)
    {
        ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                              "debtd, debtc) values (-1, :d:, :p:, :a:, 0, 0, 0)")
                    .SetString("d", date)
                    .SetInt64("p", customer)
                    .SetMoney("a", won(amount)));
    }

    // Saves one voucher of any kind and returns its id. A salesman of 0 means none. Settlements
    // are added after the lines and the discount.
    int64_t voucher(int kind, const QDate& date, int64_t partnerId, int64_t salesman, std::vector<TVoucherLine> lines,
                    std::vector<TestSettlement> settlements = {}, int64_t discount = 0)
    {
        TVoucherDocument doc(kind, date);
        doc.SetPartner(partnerId);
        doc.SetEmployee(salesman);
        // Tax is set at 10 percent when there are goods; a voucher that moves money alone is left
        // without it.
        if (!lines.empty())
            doc.SetTax(1, won(10));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        doc.SetDiscount(won(discount));
        addSettlements(doc, settlements);
        return save(doc).TransactId;
    }

    static ReportConditions march(const TReportDescription& d)
    {
        ReportConditions c = DefaultConditions(d);
        c[kDateField].From = day(1);
        c[kDateField].To = day(31);
        return c;
    }

    // The bound goes through SetConditionRow, as when a partner is picked, instead of setting a
    // bare id. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    static ReportConditions ledger(const TReportDescription& d, const QString& field, int64_t partnerId)
    {
        ReportConditions c = march(d);
        EXPECT_TRUE(SetConditionRow(*FindCondition(d, field), c[field], partnerId));
        return c;
    }

    // Counts the tables of the database file and the temporary ones of this connection. Taken
    // before and after a build, equal counts show that the report left no work table behind.
    static int64_t tableCount()
    {
        return QueryInteger(TSQLStatement("select (select count(*) from sqlite_master where type='table')"
                                          " + (select count(*) from sqlite_temp_master where type='table')"));
    }

    int64_t e2 = 0, e3 = 0, c2 = 0, both = 0, threeLines = 0;
};

} // namespace

TEST_F(SalesmanLedgerReportsTest, SalesmanSummaryCountsTheVouchersEachSalesmanHandled)
{
    const TReportDescription d = SalesmanSummaryReport();
    const QStringList fields = {"smalias", "smname", "b0", "s", "r", "b1"};
    // Taken before the first build, so that a table created by it would raise the later count.
    const int64_t tables = tableCount();
    // Opening balances count for nobody; the allowance of the receipt lowers what E01 raised;
    // E03 sold only after the period and still has his row.
    const Table expected = {
        {"E01", "김영업", "11,000", "7,200", "3,000", "15,200"},
        {"E02", "박사원", "0", "1,900", "0", "1,900"},
        {"E03", "최신입", "0", "0", "0", "0"},
        {"", "(누계)", "11,000", "9,100", "3,000", "17,100"},
    };
    EXPECT_EQ(text(rows(d, march(d), fields)), text(expected));
    EXPECT_EQ(tableCount(), tables);

    // Movements only before the period: the balance stands before and after it.
    ReportConditions april = march(d);
    // The period set here is May. The sale of 2 April then lies before it, so E03's 1,100 appears
    // as a balance and the middle columns are 0 for all three salesmen.
    april[kDateField].From = QDate(2025, 5, 1);
    april[kDateField].To = QDate(2025, 5, 31);
    EXPECT_EQ(text(rows(d, april, fields, ShownTotals{.Grand = false})),
              "E01 | 김영업 | 15,200 | 0 | 0 | 15,200\nE02 | 박사원 | 1,900 | 0 | 0 | 1,900\nE03 | 최신입 | 1,100 | 0 | 0 | 1,100");

    // A bound of one salesman, and a To code before the From code (empty, no total row).
    ReportConditions one = march(d);
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, kSalesmanField), one[kSalesmanField], e2));
    EXPECT_EQ(text(rows(d, one, fields)), "E02 | 박사원 | 0 | 1,900 | 0 | 1,900\n | (누계) | 0 | 1,900 | 0 | 1,900");
    // From stays at E02 while To becomes E01, which turns the range of codes around. The record is
    // read again after its id is set, since the range is compared by code and not by id.
    one[kSalesmanField].Employees.To.PKId = employee;
    ASSERT_TRUE(TdmBLL::GetEmployeeRecord(one[kSalesmanField].Employees.To));
    EXPECT_TRUE(rows(d, one, fields).empty());
}

// The amounts follow the voucher's salesman, not the partner's employee. So the customer appears
// three times, and E01's row for it is 11,000 - 500 - 3,000 = 7,500, where the -500 is the
// allowance given with the receipt. Code and name of a salesman are printed on the first row of
// his group.
TEST_F(SalesmanLedgerReportsTest, SalesmanDetailsGroupPartnersUnderTheirSalesmanWithSubtotals)
{
    const QStringList fields = {"smalias", "smname", "bpalias", "b0", "s", "r", "b1"};
    const TReportDescription d = SalesmanDetailReport();
    const int64_t tables = tableCount();
    // The customer is served by three salesmen, each with the amounts of his own vouchers.
    const Table expected = {
        {"E01", "김영업", "B01", "0", "2,200", "0", "2,200"},
        {"", "", "C02", "0", "5,500", "0", "5,500"},
        {"", "", "한빛'", "11,000", "-500", "3,000", "7,500"},
        {"", "(소계)", "", "11,000", "7,200", "3,000", "15,200"},
        {"E02", "박사원", "한빛'", "0", "1,900", "0", "1,900"},
        {"", "(소계)", "", "0", "1,900", "0", "1,900"},
        {"E03", "최신입", "한빛'", "0", "0", "0", "0"},
        {"", "(소계)", "", "0", "0", "0", "0"},
        {"", "(누계)", "", "11,000", "9,100", "3,000", "17,100"},
    };
    EXPECT_EQ(text(rows(d, march(d), fields)), text(expected));
    EXPECT_EQ(tableCount(), tables);
    // Without the subtotals the grand total keeps its sums.
    const Table noSubtotals = rows(d, march(d), fields, ShownTotals{.Group = false});
    // Nine rows less the three subtotals leave six.
    EXPECT_EQ(noSubtotals.size(), 6u);
    EXPECT_EQ(noSubtotals.back(), expected.back());

    // The partner bound narrows every salesman to that partner.
    ReportConditions c = march(d);
    // C02 belongs to E02, but its one sale was handled by E01, so E01 is the salesman who remains.
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, QStringLiteral("Bp")), c[QStringLiteral("Bp")], c2));
    EXPECT_EQ(text(rows(d, c, fields)), "E01 | 김영업 | C02 | 0 | 5,500 | 0 | 5,500\n | (소계) |  | 0 | 5,500 | 0 | 5,500\n"
                                        " | (누계) |  | 0 | 5,500 | 0 | 5,500");
}

// Here partners are grouped by the employee in their own record. The openings count as well, which
// is why the closing sum is 17,900 where the salesman summary has 17,100: the difference is the
// 700 and the 100.
TEST_F(SalesmanLedgerReportsTest, InchargeDetailListsSalesPartnersUnderTheirEmployeeInBandsOfFive)
{
    // Six more partners of E02 without movements, one whose employee is gone, and the supplier.
    for (int i = 3; i <= 8; ++i)
        namedPartner(QStringLiteral("C0%1").arg(i).toLatin1().constData(), QStringLiteral("상회%1").arg(i),
                     QStringLiteral("매출처"), e2);
    // No employee has the id 999, so D01 is missing from the expected rows, and so is the
    // supplier, who is not sold to.
    namedPartner("D01", QStringLiteral("떠난담당"), QStringLiteral("매출처"), 999);
    const TReportDescription d = InchargeDetailReport();
    const ReportBuild build = BuildReportRows(d, march(d));
    const QStringList fields = {"smalias", "bpalias", "b0", "s", "r", "b1", "b2"};
    // The customer's 1,500 is the opening of 100 plus the sale of 1,900 less the allowance of 500.
    // For B01 the last column is 2,200 less the payable still open, 1,550 - 500 = 1,050, which
    // gives 1,150.
    Table expected = {
        // Payable 1,650 - 100 - 500 nets B01's receivable; the opening balances count.
        {"E01", "B01", "0", "2,200", "0", "2,200", "1,150"},
        {"", "한빛'", "11,700", "1,500", "3,000", "10,200", "10,200"},
        {"", "", "11,700", "3,700", "3,000", "12,400", "11,350"},
        {"E02", "C02", "0", "5,500", "0", "5,500", "5,500"},
    };
    for (int i = 3; i <= 8; ++i)
        expected.push_back({"", QStringLiteral("C0%1").arg(i), "0", "0", "0", "0", "0"});
    expected.push_back({"", "", "0", "5,500", "0", "5,500", "5,500"});
    expected.push_back({"", "", "11,700", "9,200", "3,000", "17,900", "16,850"});
    EXPECT_EQ(text(BuildTexts(build, fields)), text(expected));

    // Places 6 and 7 of E02's group are tinted, the rest plain; totals are not data rows.
    std::vector<int> tinted;
    for (size_t i = 0; i < build.Order.size(); ++i) {
        // Order lists store rows in the sequence shown, so the position on screen is i while the
        // store and the tint rule are asked with the row behind it.
        const int row = int(build.Order[i]);
        if (build.Store->Kind(row) == ReportRowKind::Data && d.Tinted(*build.Store, row))
            tinted.push_back(int(i));
    }
    // E01's group takes positions 0 to 2 with its subtotal, and E02's partners C02 to C08 take 3
    // to 9. Places 1 to 5 of the group are positions 3 to 7, and places 6 and 7 are 8 and 9.
    EXPECT_EQ(tinted, (std::vector<int>{8, 9}));
    EXPECT_EQ(build.Store->Kind(int(build.Order[10])), ReportRowKind::GroupTotal);

    // No rows: no subtotal and no cumulative row.
    ReportConditions reversed = march(d);
    ASSERT_TRUE(SetConditionRow(*FindCondition(d, kSalesmanField), reversed[kSalesmanField], e2));
    reversed[kSalesmanField].Employees.To.PKId = employee;
    ASSERT_TRUE(TdmBLL::GetEmployeeRecord(reversed[kSalesmanField].Employees.To));
    EXPECT_TRUE(BuildReportRows(d, reversed).Order.empty());
}

// Voucher rows carry the balance and the line rows explain them. The totals add the voucher rows
// alone: on 4 March the supply price is 3,000 - 1,000 = 2,000, and adding the lines again would
// double it.
TEST_F(SalesmanLedgerReportsTest, CustomerLedgerListsVoucherLinesUnderEachSale)
{
    const TReportDescription d = CustomerLedgerBReport();
    const QStringList fields = {"transactdate", "transacttype", "itemname", "saletype", "quantity", "supplyprice",
                                "tax",          "receivablec",  "receivabled", "receivediscount", "amountbalance"};
    // The balance runs 11,700 + 100 = 11,800, then + 1,900 = 13,700, then - 3,000 - 500 = 10,200.
    // The carry-over is part of the receivable totals, so the month shows 100 + 1,900 = 2,000.
    const Table expected = {
        {"", "(전일미수)", "", "", "", "", "", "", "", "", "11,700"},
        {"2025-03-01", "(이월처리)", "", "", "", "0", "0", "100", "0", "0", "11,800"},
        {"", "", "(일계: 2025-03-01)", "", "", "0", "0", "100", "0", "0", ""},
        {"2025-03-04", "상품판매", "", "", "", "2,000", "200", "1,900", "0", "0", "13,700"},
        {"", "", "볼트", "매출", "3", "3,000", "300", "3,300", "", "", ""},
        {"", "", "너트 '특'", "환입", "-2", "-1,000", "-100", "-1,100", "", "", ""},
        {"", "", "너트 '특'", "기증", "1", "0", "0", "0", "", "", ""},
        {"", "", ">> 할인액", "", "", "", "", "-300", "", "", ""},
        {"", "", "(일계: 2025-03-04)", "", "", "2,000", "200", "1,900", "0", "0", ""},
        {"2025-03-05", "외상대 수금", "", "", "", "0", "0", "0", "3,000", "500", "10,200"},
        {"", "", "(일계: 2025-03-05)", "", "", "0", "0", "0", "3,000", "500", ""},
        {"", "", "(월계: 2025-03)", "", "", "2,000", "200", "2,000", "3,000", "500", ""},
        {"", "", "(누계)", "", "", "2,000", "200", "2,000", "3,000", "500", ""},
    };
    EXPECT_EQ(text(rows(d, ledger(d, QStringLiteral("Customer"), customer), fields)), text(expected));

    // No movement in the period: the balance brought forward and a cumulative row of zeros.
    ReportConditions may = ledger(d, QStringLiteral("Customer"), customer);
    // By May the April sale has been added to the balance: 10,200 + 1,100 = 11,300.
    may[kDateField].From = QDate(2025, 5, 1);
    may[kDateField].To = QDate(2025, 5, 31);
    EXPECT_EQ(text(rows(d, may, {"transacttype", "itemname", "receivablec", "amountbalance"})),
              "(전일미수) |  |  | 11,300\n | (누계) | 0 | ");
}

// B01 both buys and supplies, so the ledger keeps a receivable and a payable and shows the first
// less the second: 0 - 1,550, then 2,200 - 1,550 = 650, then 2,200 - 1,050 = 1,150 after the
// payment of 500.
TEST_F(SalesmanLedgerReportsTest, PartnerLedgerShowsBothSidesAndItsLinesOnRequest)
{
    const TReportDescription d = BpLedgerReport();
    const QStringList fields = {"transactdate", "transacttype", "itemname", "invtype2", "supplyprice", "amt",
                                "receivablec",  "debtd",        "debtc",    "recvbalance", "debtbalance",
                                "amountbalance"};
    ReportConditions c = ledger(d, kLedgerPartnerField, both);
    c[kShowDetailSwitch].Checked = true;
    const Table expected = {
        {"", "(전일이월)", "", "", "", "", "", "", "", "0", "0", "0"},
        {"2025-03-06", "(상품구매)", "", "", "", "", "0", "1,550", "0", "0", "1,550", "-1,550"},
        {"", "", "볼트", "매입", "2,000", "2,200", "", "", "", "", "", ""},
        {"", "", "볼트", "환출", "-500", "-550", "", "", "", "", "", ""},
        {"", "", ">> 할인액", "", "", "-100", "", "", "", "", "", ""},
        {"", "(일계: 2025-03-06)", "", "", "", "", "0", "1,550", "0", "", "", ""},
        {"2025-03-07", "(상품판매)", "", "", "", "", "2,200", "0", "0", "2,200", "1,550", "650"},
        {"", "", "볼트", "매출", "2,000", "2,200", "", "", "", "", "", ""},
        {"", "(일계: 2025-03-07)", "", "", "", "", "2,200", "0", "0", "", "", ""},
        {"2025-03-08", "(외상대지급)", "", "", "", "", "0", "0", "500", "2,200", "1,050", "1,150"},
        {"", "(일계: 2025-03-08)", "", "", "", "", "0", "0", "500", "", "", ""},
        {"", "(월계: 2025-03)", "", "", "", "", "2,200", "1,550", "500", "", "", ""},
        {"", "(누계)", "", "", "", "", "2,200", "1,550", "500", "", "", ""},
    };
    EXPECT_EQ(text(rows(d, c, fields)), text(expected));

    // Without the lines: the movement rows alone, labelled without parentheses.
    c[kShowDetailSwitch].Checked = false;
    // The balances must equal those of the detailed form, since the switch adds explaining rows
    // and no movements.
    const Table plain = rows(d, c, {"transacttype", "amountbalance"}, ShownTotals{.Day = false, .Month = false});
    EXPECT_EQ(text(plain), "(전일이월) | 0\n상품구매 | -1,550\n상품판매 | 650\n외상대지급 | 1,150\n(누계) | ");
}

// Follows one ledger window from the state without a partner to a built report, then looks at the
// colours of the employee report in a second window.
TEST_F(SalesmanLedgerReportsTest, LedgerWindowWaitsForItsPartnerAndHidesLineColumnsWithTheSwitch)
{
    TReportWindow* w = OpenReport(BpLedgerReport());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->OnViewMsg->text(), QStringLiteral("거래처를 선택하세요."));
    QAction* detail = w->findChild<QAction*>(kShowDetailSwitch);
    ASSERT_NE(detail, nullptr);
    // Before a partner is chosen the switches build nothing and there is nothing to export.
    detail->trigger();
    w->findChild<QAction*>(QStringLiteral("mnuShowTotal"))->trigger();
    EXPECT_EQ(w->Data->rowCount(), 0);
    int asked = 0;
    // The chooser stands in for the file dialog and counts how often a name is asked for, so the
    // test shows whether an export got as far as asking.
    SetSaveFileNameChooser([&asked](QWidget*, const QString&, const QString&) {
        ++asked;
        return QString();
    });
    w->actExportText->trigger();
    w->actExportExcel->trigger();
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(SetConditionRow(*FindCondition(w->Description(), kLedgerPartnerField),
                                w->Conditions[kLedgerPartnerField], both));
    w->Conditions[kDateField].From = day(1);
    w->Conditions[kDateField].To = day(31);
    ASSERT_TRUE(w->BuildReport());
    const int item = w->Data->Store()->FieldIndex(QStringLiteral("itemname"));
    const int withLines = w->Data->rowCount();
    EXPECT_TRUE(detail->isChecked());
    EXPECT_FALSE(w->DataView->isColumnHidden(item));
    // A picture of the filled window for the record, when asked for.
    const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR");
    if (!shots.isEmpty()) {
        w->resize(1100, 420);
        w->grab().save(shots + QStringLiteral("/partner-ledger.png"));
    }
    w->actExportText->trigger();
    EXPECT_EQ(asked, 1);
    // The first chooser refers to the local counter, so it is replaced before the test ends by one
    // that captures nothing.
    SetSaveFileNameChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    detail->trigger();
    EXPECT_TRUE(w->DataView->isColumnHidden(item));
    // The four rows that go are the two purchase lines, their discount row and the one sale line.
    EXPECT_EQ(w->Data->rowCount(), withLines - 4);
    w->close();

    // The salesman detail paints its bands and subtotals.
    for (int i = 3; i <= 8; ++i)
        namedPartner(QStringLiteral("C0%1").arg(i).toLatin1().constData(), QStringLiteral("상회%1").arg(i),
                     QStringLiteral("매출처"), e2);
    ReportConditions c = march(InchargeDetailReport());
    TReportWindow* incharge = OpenReport(InchargeDetailReport(), &c);
    ASSERT_NE(incharge, nullptr);
    // The colour is read through the model's background role, as the view reads it. Row 7 is the
    // fifth partner of E02, row 8 the sixth and row 10 the subtotal.
    auto background = [incharge](int row) { return incharge->Data->index(row, 0).data(Qt::BackgroundRole); };
    EXPECT_FALSE(background(7).isValid());
    EXPECT_EQ(background(8), QVariant(QBrush(TotalRowColor)));
    EXPECT_EQ(background(10), QVariant(QBrush(GroupTotalRowColor)));
    EXPECT_EQ(incharge->ConditionValue(QStringLiteral("lblBp"))->text(), QStringLiteral("(전체거래처)"));
    if (!shots.isEmpty()) {
        incharge->resize(820, 420);
        incharge->grab().save(shots + QStringLiteral("/incharge-detail.png"));
    }
    incharge->close();
}

// The builds only read: another workstation in the middle of a save (holding the write lock)
// neither waits for them nor makes them wait.
TEST_F(SalesmanLedgerReportsTest, ReportsBuildWhileAnotherConnectionSaves)
{
    Database other;
    other.Open(place.db().FileName());
    // "begin immediate" takes the write lock at once, and the transaction stays open during the
    // builds. A build that tried to write to the same database would meet that lock.
    other.ExecScript(QStringLiteral("begin immediate; insert into transactlog (transacttype, busipartid) values (10, 1)"));
    for (const TReportDescription& d : {SalesmanSummaryReport(), SalesmanDetailReport(), InchargeDetailReport()})
        EXPECT_FALSE(BuildReportRows(d, march(d)).Order.empty()) << d.Title.toStdString();
    const TReportDescription ledgerB = CustomerLedgerBReport();
    EXPECT_FALSE(BuildReportRows(ledgerB, ledger(ledgerB, QStringLiteral("Customer"), customer)).Order.empty());
    // The commit comes after the builds, to show that they did not get in the way of the save
    // either.
    other.ExecScript(QStringLiteral("commit"));
    other.Close();
}

// The strips: the summary writes its period and salesmen "%s  부터  %s  까지", the two detail
// reports "%s  부터 %s 까지"; the salesman range is shown under "lblSm".
TEST_F(SalesmanLedgerReportsTest, StripsWriteThePeriodAndTheSalesmenInTheirReportsFormat)
{
    struct Case
    {
        TReportDescription (*make)();
        // The two formats differ in a single space after the first word, so the texts are compared
        // in full.
        const char* format;
    };
    const Case cases[] = {{SalesmanSummaryReport, "%1  부터  %2  까지"},
                          {SalesmanDetailReport, "%1  부터 %2 까지"},
                          {InchargeDetailReport, "%1  부터 %2 까지"}};
    for (const Case& k : cases) {
        const TReportDescription d = k.make();
        SCOPED_TRACE(d.Title.toStdString());
        const QString format = QString::fromUtf8(k.format);
        ReportConditions c = march(d);
        TReportWindow* w = OpenReport(d, &c);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ConditionValue(QStringLiteral("lblDate"))->text(), format.arg(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31")));
        ASSERT_NE(w->ConditionValue(QStringLiteral("lblSm")), nullptr);
        EXPECT_EQ(w->ConditionValue(QStringLiteral("lblSm"))->text(), QStringLiteral("(전체사원)"));
        w->close();

        // Choosing one salesman sets both ends of the range, and the strip therefore names him
        // twice. The window is opened anew because the conditions are handed over at opening.
        ASSERT_TRUE(SetConditionRow(*FindCondition(d, kSalesmanField), c[kSalesmanField], e2));
        w = OpenReport(d, &c);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->ConditionValue(QStringLiteral("lblSm"))->text(), format.arg(QStringLiteral("박사원"), QStringLiteral("박사원")));
        w->close();
    }
}
