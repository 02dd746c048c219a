/*
 * Checks the cash book, bank movement and bank balance reports against one small set of vouchers
 * and payments that is inserted anew for each test. The first tests build rows straight from a
 * report description and its conditions and compare every text, so the tables of expected rows
 * define the arithmetic. The later tests open real windows and dialogs, click through them and
 * compare the grid, the condition labels or a PDF with the same figures. Changing one fixture
 * amount therefore shifts expected values in many tests at once. Tests that dispatch targets,
 * trace rows or open reports by record or period must call RegisterBookReports first.
 */
#include "masters/Pickers.h"
#include "reports/books/BankbookPicker.h"
#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/BookRules.h"
#include "reports/books/CashTrack.h"
#include "reports/books/InoutReports.h"
#include "reports/books/Register.h"
#include "reports/EveryReport.h"
#include "reports/common/ReportWindow.h"
#include "shell/Targets.h"

#include "TestSupport.h"
#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/common/GridLayout.h"
#include "shell/print/PrintSetup.h"
#include "shell/print/SimpleReport.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Cash: opening 1,000 (voucher -1) and 10 on 02-15 before March; in March a sale receipt of 300,
// a payment of 100 and a deposit of 200 to account 1 on an income/expense voucher. Banks: opening
// 5,000 on account 1, a transfer of 700 from account 1 to account 2, a receipt of 50 on account 2
// in April.
void makeFixture()
{
    // Doubled apostrophes store the codes P'1 and B'2, so any query that pastes a code in
    // unescaped would break. The voucher remark holds a carriage return and line feed, which the
    // cash book must show as one blank. Account 3 has no payment and must stay out of the balance
    // report. In the transfer row refid is the paying account and refid2 the receiving one.
    const char* statements[] = {
        "insert into busipart (pkid, alias, shortname) values (1, 'P''1', '가나상사')",
        "insert into employee (pkid, alias, fullname) values (1, 'E1', '홍길동')",
        "insert into bankbook (pkid, alias, bankname, accountnumber) values (1, 'B1', '국민', '111')",
        "insert into bankbook (pkid, alias, bankname, accountnumber) values (2, 'B''2', '신한', '222')",
        "insert into bankbook (pkid, alias, bankname, accountnumber) values (3, 'B3', '우리', '333')",
        "insert into inoutaccount (pkid, alias, groupname, name) values (900, 'X1', '경비', '임차료')",
        "insert into transactlog (pkid, entered, transacttype, busipartid, inchargeid, remark) values "
        "(1, '2026-03-01', 10, 1, 1, '첫줄' || char(13, 10) || '둘째줄')",
        "insert into transactlog (pkid, entered, transacttype, busipartid) values (2, '2026-03-01', 40, 1)",
        "insert into transactlog (pkid, entered, transacttype) values (3, '2026-03-02', 50)",
        "insert into inout (transactid, transactdate, inoutaccountid, amount) values (3, '2026-03-02', 900, 200)",
        "insert into transactlog (pkid, entered, transacttype) values (4, '2026-03-02', 60)",
        "insert into transactlog (pkid, entered, transacttype, busipartid, inchargeid) values (5, '2026-04-01', 30, 1, 1)",
        "insert into transactlog (pkid, entered, transacttype, busipartid) values (6, '2026-02-15', 10, 1)",
        "insert into payment (transactid, transactdate, transacttype, amount) values (-1, '2026-02-28', 201, 1000)",
        "insert into payment (transactid, transactdate, transacttype, amount, refid) values (-1, '2026-02-28', 211, 5000, 1)",
        "insert into payment (transactid, transactdate, transacttype, amount) values (6, '2026-02-15', 201, 10)",
        "insert into payment (transactid, transactdate, transacttype, amount) values (1, '2026-03-01', 201, 300)",
        "insert into payment (transactid, transactdate, transacttype, amount) values (2, '2026-03-01', 202, 100)",
        "insert into payment (transactid, transactdate, transacttype, amount, refid) values (3, '2026-03-02', 211, 200, 1)",
        "insert into payment (transactid, transactdate, transacttype, amount, refid, refid2, opposite) values "
        "(4, '2026-03-02', 215, 700, 1, 2, '이체메모')",
        "insert into payment (transactid, transactdate, transacttype, amount, refid) values (5, '2026-04-01', 213, 50, 2)",
    };
    for (const char* s : statements)
        ExecSQL(TSQLStatement(s));
}

using Table = std::vector<QStringList>;

// The rows of a report built from the database, no window: the fields' texts as the grid shows
// them.
Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields)
{
    return BuildTexts(BuildReportRows(d, c), fields);
}
// Takes an explicit choice of total rows; the overload above leaves that choice to the default of
// BuildReportRows.
Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
             const ShownTotals& shown)
{
    return BuildTexts(BuildReportRows(d, c, shown), fields);
}

ReportConditions period(const TReportDescription& d, QDate from, QDate to)
{
    // Starting from the report's own defaults keeps every other condition as a freshly opened
    // report would have it. Nothing orders the two dates, so a reversed period reaches the report
    // as given.
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = from;
    c[QStringLiteral("Date")].To = to;
    return c;
}

// Reads the window's model, not the view, so the numbers are model columns. The texts come out in
// the order asked for: {0, 5, 4} on the cash book gives date, summary and balance, which lines up
// with a rowsOf call naming those three fields.
Table gridRows(const TReportWindow& w, const std::vector<int>& columns)
{
    Table rows;
    for (int r = 0; r < w.Data->rowCount(); ++r) {
        QStringList texts;
        for (int c : columns)
            texts << w.Data->DisplayText(r, c);
        rows.push_back(texts);
    }
    return rows;
}

// Returns the first visible report window with that object name, or null if there is none. A
// closed window can stay among the top-level widgets until Qt deletes it, hence the visibility
// test. Two open windows of the same report can't be told apart, so tests close each one before
// looking for the next.
TReportWindow* openedReport(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TReportWindow*>(top); w && w->isVisible() && w->objectName() == objectName)
            return w;
    return nullptr;
}

// Extracts the text with the pdftotext program, which must be on the path; if it can't start, the
// result is empty and the callers' contains checks fail. All blanks are removed because the
// extracted spacing depends on the page layout, so expected strings must be written without blanks
// too.
QString pdfText(const QString& file)
{
    QProcess p;
    // The "-" sends the text to standard output instead of a file beside the PDF.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.removeIf([](QChar c) { return c.isSpace() || c.unicode() < 0x20; });
    return text;
}

// Google Test makes a new object of this class for each test, so db and notes are constructed
// before SetUp inserts the rows and are destroyed after TearDown.
class BookReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeFixture();
        UseSecureMode = 0;
        // This is a global, so TearDown sets it back to 0. Even with two decimal digits allowed,
        // the expected texts show whole amounts without decimals, such as 1,010.
        AmountFPDigit = 2;
        // The layout file is removed before and after each test, so that one left by an earlier
        // run or test can't carry over into this one.
        QFile::remove(LayoutFileName());
    }
    void TearDown() override
    {
        AmountFPDigit = 0;
        SetPickerStandIn(nullptr);
        QFile::remove(LayoutFileName());
    }

    TestDatabase db;
    RecordingNotifier notes;
};

} // namespace

TEST_F(BookReportsTest, CashBookRows)
{
    const TReportDescription d = CashTrackReport();
    const QStringList fields = {"TransactDate", "TransactSummary", "AmountIn", "AmountOut", "AmountNet", "Remark"};
    struct Case
    {
        const char* name;
        QDate from, to;
        ShownTotals shown;
        Table expected;
    };
    // The balance runs 1,010 + 300 = 1,310, then - 100 = 1,210, then - 200 = 1,010. The day, month
    // and cumulative rows add up only the period's movements, 300 in and 300 out, and leave the
    // balance empty. February starts at 0 and reaches 10 + 1,000 = 1,010, the amount March brings
    // forward. The reversed period brings forward the 1,210 standing before its start, 03-02.
    const Case cases[] = {
        {"March",
         QDate(2026, 3, 1),
         QDate(2026, 3, 2),
         {},
         {{"", "(전일잔액)", "", "", "1,010", ""},
          {"2026-03-01", "상품판매대금 받음(가나상사)", "300", "0", "1,310", "첫줄 둘째줄"},
          {"2026-03-01", "외상대 지급(가나상사)", "0", "100", "1,210", ""},
          {"", "(일계: 2026-03-01)", "300", "100", "", ""},
          {"2026-03-02", "기타 입출금(임차료)", "0", "200", "1,010", ""},
          {"", "(일계: 2026-03-02)", "0", "200", "", ""},
          {"", "(월계: 2026-03)", "300", "300", "", ""},
          {"", "(누계)", "300", "300", "", ""}}},
        {"March, cumulative only",
         QDate(2026, 3, 1),
         QDate(2026, 3, 2),
         ShownTotals{false, false, true, true},
         {{"", "(전일잔액)", "", "", "1,010", ""},
          {"2026-03-01", "상품판매대금 받음(가나상사)", "300", "0", "1,310", "첫줄 둘째줄"},
          {"2026-03-01", "외상대 지급(가나상사)", "0", "100", "1,210", ""},
          {"2026-03-02", "기타 입출금(임차료)", "0", "200", "1,010", ""},
          {"", "(누계)", "300", "300", "", ""}}},
        // Opening cash in the period is a carry-over; bank openings do not move cash.
        {"February with the opening",
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         ShownTotals{false, false, false, false},
         {{"", "(전일잔액)", "", "", "0", ""},
          {"2026-02-15", "상품판매대금 받음(가나상사)", "10", "0", "10", ""},
          {"2026-02-28", "(이월처리)", "1,000", "0", "1,010", ""}}},
        // A period without movements, and one that ends before it starts: the brought-forward
        // row and an empty cumulative row.
        {"no movements",
         QDate(2026, 5, 1),
         QDate(2026, 5, 31),
         {},
         {{"", "(전일잔액)", "", "", "1,010", ""}, {"", "(누계)", "0", "0", "", ""}}},
        {"reversed period",
         QDate(2026, 3, 2),
         QDate(2026, 3, 1),
         {},
         {{"", "(전일잔액)", "", "", "1,210", ""}, {"", "(누계)", "0", "0", "", ""}}},
    };
    // The case name goes into the failure message, and EXPECT lets the remaining cases run after a
    // mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(d, period(d, c.from, c.to), fields, c.shown), c.expected) << c.name;
    // The last balance is the cash on hand after the period.
    EXPECT_EQ(TdmBLL::GetCashBalanceBefore(QDate(2026, 3, 3)).units(), 1010);
    // Two blanks stand on each side of the words between the dates. The PDF test looks for this
    // same line with its blanks removed.
    EXPECT_EQ(ConditionHeaderLines(d, period(d, QDate(2026, 3, 1), QDate(2026, 3, 2))),
              QStringList{QStringLiteral("입출금기간: 2026-03-01  부터  2026-03-02  까지")});
}

TEST_F(BookReportsTest, BankMovementRows)
{
    const TReportDescription d = BankbookTrackReport();
    // AccountBalance is the running balance of the chosen account alone, so the transfer of 700
    // lowers it in one account's report and raises it in the other's. TrsSummary then names the
    // account at the other end, followed by the transfer's memo.
    const QStringList fields = {"TransactDate", "TransactTypeText", "AmountIn", "AmountOut", "AccountBalance",
                                "TrsSummary", "RefText"};
    struct Case
    {
        const char* name;
        int64_t account;
        QDate from, to;
        Table expected;
    };
    // Account 1 runs 5,000 + 200 = 5,200, then - 700 = 4,500, while its cumulative row holds just
    // the movements, 200 and 700. Account 2 starts at 0, so its cumulative 700 + 50 = 750 equals
    // its last balance. A period over two months gets a month total after each month's last day
    // total.
    const Case cases[] = {
        {"account 1, March",
         1,
         QDate(2026, 3, 1),
         QDate(2026, 3, 31),
         {{"", "전일잔액", "", "", "5,000", "", ""},
          {"2026-03-02", "자사 현금을 예입", "200", "0", "5,200", "임차료", ""},
          {"2026-03-02", "자사통장간 이체", "0", "700", "4,500", "신한 222, 이체메모", ""},
          {"", "(일계: 2026-03-02)", "200", "700", "", "", ""},
          {"", "(월계: 2026-03)", "200", "700", "", "", ""},
          {"", "(누계)", "200", "700", "", "", ""}}},
        // The same transfer, received; a receipt names the partner and the employee.
        {"account 2, March and April",
         2,
         QDate(2026, 3, 1),
         QDate(2026, 4, 30),
         {{"", "전일잔액", "", "", "0", "", ""},
          {"2026-03-02", "자사통장간 이체", "700", "0", "700", "국민 111, 이체메모", ""},
          {"", "(일계: 2026-03-02)", "700", "0", "", "", ""},
          {"", "(월계: 2026-03)", "700", "0", "", "", ""},
          {"2026-04-01", "은행으로 수금", "50", "0", "750", "외상대수금", "가나상사, 홍길동"},
          {"", "(일계: 2026-04-01)", "50", "0", "", "", ""},
          {"", "(월계: 2026-04)", "50", "0", "", "", ""},
          {"", "(누계)", "750", "0", "", "", ""}}},
        // The opening balance in the period is a carry-over.
        {"account 1, February",
         1,
         QDate(2026, 2, 1),
         QDate(2026, 2, 28),
         {{"", "전일잔액", "", "", "0", "", ""},
          {"2026-02-28", "이월처리", "5,000", "0", "5,000", "", ""},
          {"", "(일계: 2026-02-28)", "5,000", "0", "", "", ""},
          {"", "(월계: 2026-02)", "5,000", "0", "", "", ""},
          {"", "(누계)", "5,000", "0", "", "", ""}}},
    };
    for (const Case& c : cases) {
        ReportConditions conditions = period(d, c.from, c.to);
        // This report takes a single account, held in the From end of the range. Setting the id is
        // enough for building rows.
        conditions[QStringLiteral("Bankbook")].Bankbooks.From.PKId = c.account;
        EXPECT_EQ(rowsOf(d, conditions, fields), c.expected) << c.name;
    }
    // A separate balance query must agree with the last running balance of the first case, 4,500.
    EXPECT_EQ(TdmBLL::GetBankbookBalance(1, QDate(2026, 3, 31)).units(), 4500);

    // No account chosen: the report says so instead of building.
    EXPECT_EQ(MissingCondition(d, DefaultConditions(d)), kChooseAccountMessage);
}

TEST_F(BookReportsTest, BalanceRows)
{
    const TReportDescription d = BankbookSummaryReport();
    const QStringList fields = {"BankbookAlias", "BankName", "AccountNumber", "AccountBalance"};
    // Only the To date is set, because the report gives balances as of one day. The ids must be in
    // place before GetBankbookRecord looks the accounts up; the bank name and number in the
    // expected header come from those records. An id of 0 leaves that end of the range open.
    auto on = [&](QDate day, int64_t from, int64_t to) {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].To = day;
        TBoundRange<TBankbookRecord>& range = c[QStringLiteral("Bankbook")].Bankbooks;
        range.From.PKId = from;
        range.To.PKId = to;
        TdmBLL::GetBankbookRecord(range.From);
        TdmBLL::GetBankbookRecord(range.To);
        return c;
    };
    struct Case
    {
        const char* name;
        ReportConditions conditions;
        Table expected;
        QStringList header;
    };
    // The total is 4,500 + 700 = 5,200 at the end of March, and account 2 grows to 750 once the
    // April receipt of 50 counts. The range follows the account code: an apostrophe sorts before
    // the digit 1, so B'2 comes before B1 and an upper bound of B'2 leaves B1 out. With both ends
    // open the header says all accounts; with only the lower end open it prints that end with an
    // empty name and number.
    const Case cases[] = {
        {"every account",
         on(QDate(2026, 3, 31), 0, 0),
         {{"B1", "국민", "111", "4,500"}, {"B'2", "신한", "222", "700"}, {"", "", "(누계)", "5,200"}},
         {"검색일자: 2026-03-31", "검색계좌: (모든 계좌)"}},
        // A code with an apostrophe bounds the range like any other.
        {"one account",
         on(QDate(2026, 3, 31), 2, 2),
         {{"B'2", "신한", "222", "700"}, {"", "", "(누계)", "700"}},
         {"검색일자: 2026-03-31", "검색계좌: 신한, 222  부터  신한, 222  까지"}},
        {"up to an account",
         on(QDate(2026, 4, 30), 0, 2),
         {{"B'2", "신한", "222", "750"}, {"", "", "(누계)", "750"}},
         {"검색일자: 2026-04-30", "검색계좌: ,   부터  신한, 222  까지"}},
        // Before any movement: nothing, not even the cumulative row.
        {"before any movement", on(QDate(2026, 1, 1), 0, 0), {}, {"검색일자: 2026-01-01", "검색계좌: (모든 계좌)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowsOf(d, c.conditions, fields), c.expected) << c.name;
        EXPECT_EQ(ConditionHeaderLines(d, c.conditions), c.header) << c.name;
    }
}

TEST_F(BookReportsTest, CashBookWindowShowsTheRowsAndSwitchesTotals)
{
    TReportWindow* w = ShowCashTrackForPeriod(QDate(2026, 3, 1), QDate(2026, 3, 2));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("frmCashTrack"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("현금출납장 - ") + CompanyLegalName);
    const TReportDescription d = CashTrackReport();
    // The expected rows come from the builder that CashBookRows has already checked in full, so
    // this test only has to show that the window displays the same ones.
    const Table expected =
        rowsOf(d, period(d, QDate(2026, 3, 1), QDate(2026, 3, 2)), {"TransactDate", "TransactSummary", "AmountNet"});
    EXPECT_EQ(gridRows(*w, {0, 5, 4}), expected);
    // The brought-forward row is painted like the totals but is no total row.
    EXPECT_TRUE(w->Data->data(w->Data->index(0, 0), Qt::BackgroundRole).isValid());
    // The row kind, not the background colour, is what tells the brought-forward row from a total.
    EXPECT_EQ(w->Data->data(w->Data->index(0, 0), kRowKindRole).toInt(), int(ReportRowKind::BroughtForward));
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblDate"))->text(),
              QStringLiteral("2026-03-01  부터  2026-03-02  까지"));

    // The day totals go and come back without a query.
    ExecSQL(TSQLStatement("alter table payment rename to payment_moved"));
    // With the payment table renamed, any new query would fail, so the rows must come from data
    // the window already holds. Hiding the two day totals takes the 8 rows to 6, and the second
    // trigger must restore exactly the earlier texts.
    w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
    EXPECT_EQ(w->Data->rowCount(), 6);
    w->findChild<QAction*>(QStringLiteral("mnuShowDateTotal"))->trigger();
    EXPECT_EQ(gridRows(*w, {0, 5, 4}), expected);
    ExecSQL(TSQLStatement("alter table payment_moved rename to payment"));
    w->close();
}

// With the payment table out of reach the window still opens, but it shows one notice and no rows
// at all. A brought-forward row with 0 would look like a real balance.
TEST_F(BookReportsTest, FailingBalanceQueryIsShownNotPrintedAsZero)
{
    ExecSQL(TSQLStatement("alter table payment rename to payment_moved"));
    TReportWindow* w = ShowCashTrackForPeriod(QDate(2026, 3, 1), QDate(2026, 3, 2));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(w->Data->rowCount(), 0);
    ExecSQL(TSQLStatement("alter table payment_moved rename to payment"));
    // The same window recovers on refresh, without being reopened: one brought-forward row, three
    // movements, two day totals, a month total and a cumulative total make 8.
    w->actRefresh->trigger();
    EXPECT_EQ(w->Data->rowCount(), 8);
    w->close();
}

// The condition dialogs are made from the fields: the widgets are found by their names.
template <class T>
T* in(QWidget* dialog, const char* name)
{
    // Both the type and the object name must match. Callers use the result at once without a null
    // check, so renaming a condition field means changing the names passed here as well.
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

TEST_F(BookReportsTest, CashBookConditionRoundTripAndPdf)
{
    TReportWindow* w = ShowCashTrack();
    ASSERT_NE(w, nullptr);
    // The condition dialog is modal and blocks the call that opens it. The timer is therefore
    // queued first and fires inside the dialog's own event loop, where the dialog is the active
    // modal widget. The function must end by clicking a button that closes the dialog, or the
    // blocked call would not return.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmCashTrackCondition"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("현금입출금 내역"));
        EXPECT_EQ(in<QLabel>(dialog, "lblDateFrom")->text(), QStringLiteral("검색기간"));
        in<QDateEdit>(dialog, "eDateFrom")->setDate(QDate(2026, 3, 1));
        in<QDateEdit>(dialog, "eDateTo")->setDate(QDate(2026, 3, 2));
        in<QPushButton>(dialog, "btnOk")->click();
    });
    // Returns only after the dialog has closed, so the new conditions and rows can be checked
    // straight away.
    w->actChangeConditionExecute();
    EXPECT_EQ(w->Conditions.Get(QStringLiteral("Date")).From, QDate(2026, 3, 1));
    EXPECT_EQ(w->Data->rowCount(), 8);

    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The dialog opens on the conditions in force.
        EXPECT_EQ(in<QDateEdit>(dialog, "eDateTo")->date(), QDate(2026, 3, 2));
        // The date is changed and then cancelled. The window must keep 2026-03-01, which shows
        // that the dialog edits a copy of the conditions.
        in<QDateEdit>(dialog, "eDateFrom")->setDate(QDate(2020, 1, 1));
        in<QPushButton>(dialog, "btnCancel")->click();
    });
    w->actChangeConditionExecute();
    EXPECT_EQ(w->Conditions.Get(QStringLiteral("Date")).From, QDate(2026, 3, 1));

    // The print report takes its grid, label field and header lines from the open window, so the
    // window has to stay open until RenderReport is done.
    TSimpleReport report;
    report.Title = QStringLiteral("현금출납장");
    report.Grid = w->DataView;
    report.TotalFieldName = w->Description().LabelField;
    report.Conditions = w->HeaderLines();
    TPageDocument doc;
    RenderReport(report, doc);
    // The directory and the PDF in it are deleted when the test ends, so the text must be read
    // before then.
    QTemporaryDir dir;
    doc.WritePdf(dir.filePath(QStringLiteral("cash.pdf")));
    const QString text = pdfText(dir.filePath(QStringLiteral("cash.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("현금출납장")));
    EXPECT_TRUE(text.contains(QStringLiteral("(전일잔액)")));
    EXPECT_TRUE(text.contains(QStringLiteral("(일계:2026-03-01)")));
    EXPECT_TRUE(text.contains(QStringLiteral("입출금기간:2026-03-01부터2026-03-02까지")));
    w->close();
}

TEST_F(BookReportsTest, BankMovementReportAsksForAnAccountFirst)
{
    TReportWindow* w = ShowBankbookTrack();
    ASSERT_NE(w, nullptr);
    // Without an account the window opens with a message in place of rows, and the condition label
    // says that none is chosen.
    EXPECT_FALSE(w->OnViewMsg->isHidden());
    EXPECT_EQ(w->OnViewMsg->text(), QStringLiteral("은행계좌를 선택하세요."));
    EXPECT_EQ(w->Data->rowCount(), 0);
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblBankbook"))->text(), QStringLiteral("(선택된 계좌 없음)"));

    // Answers in place of the account picker with the id of account 1, so the click on the find
    // button further down needs no picker window.
    SetPickerStandIn([](PickerKind kind, const QString&, const PickerQuery&) {
        EXPECT_EQ(kind, PickerKind::Bankbook);
        return int64_t(1);
    });
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("계좌입출금명세서"));
        auto* ok = in<QPushButton>(dialog, "btnOk");
        // OK stays disabled until an account is chosen, even though the dates are already filled
        // in. The dialog thus can't be accepted in a state where the report could not be built.
        EXPECT_FALSE(ok->isEnabled());
        in<QDateEdit>(dialog, "eDateFrom")->setDate(QDate(2026, 3, 1));
        in<QDateEdit>(dialog, "eDateTo")->setDate(QDate(2026, 3, 31));
        in<QToolButton>(dialog, "btnFindBankbook")->click();
        EXPECT_EQ(in<QLineEdit>(dialog, "eBankbook")->text(), QStringLiteral("국민, 111"));
        EXPECT_TRUE(ok->isEnabled());
        ok->click();
    });
    w->actChangeConditionExecute();
    EXPECT_TRUE(w->OnViewMsg->isHidden());
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblBankbook"))->text(), QStringLiteral("국민, 111"));
    // 전일잔액, two movements, their day, month and cumulative totals.
    EXPECT_EQ(w->Data->rowCount(), 6);
    // Row 0 is the brought-forward row and rows 1 and 2 are the movements, so row 3 is the first
    // total. Its label stands in column 3 here, not in column 5 as in the cash book.
    EXPECT_EQ(w->Data->DisplayText(3, 3), QStringLiteral("(일계: 2026-03-02)"));
    w->close();
}

TEST_F(BookReportsTest, BalanceTracesEveryRowToTheAccountsMovements)
{
    // Tracing from a balance row opens another report, so the reports have to be registered before
    // the trace is triggered.
    RegisterBookReports();
    ReportConditions c = DefaultConditions(BankbookSummaryReport());
    c[QStringLiteral("Date")].To = QDate(2026, 3, 31);
    TReportWindow* w = OpenReport(BankbookSummaryReport(), &c);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Data->rowCount(), 3);
    struct Case
    {
        int row;
        QString account;
        bool asks;
    };
    // Row 1 is account 2 and carries its account over to the movement report. Row 2 is the
    // cumulative row, which belongs to no account, so the movement report opens without one and
    // asks for it.
    for (const Case& t : {Case{1, QStringLiteral("신한, 222"), false}, Case{2, QStringLiteral("(선택된 계좌 없음)"), true}}) {
        w->DataView->setCurrentIndex(w->Data->index(t.row, 0));
        w->actTrackSource->trigger();
        TReportWindow* track = openedReport(QStringLiteral("frmBankbookTrack"));
        ASSERT_NE(track, nullptr) << t.row;
        EXPECT_EQ(track->ConditionValue(QStringLiteral("lblBankbook"))->text(), t.account);
        EXPECT_EQ(track->OnViewMsg->isVisible(), t.asks);
        if (!t.asks) {
            // Opened for an account, the movements show the last month.
            const TConditionValue& date = track->Conditions.Get(QStringLiteral("Date"));
            EXPECT_EQ(date.To, QDate::currentDate());
            EXPECT_EQ(date.From, QDate::currentDate().addMonths(-1));
        }
        // Must be closed before the next round, or openedReport could return this window instead
        // of the newly opened one.
        track->close();
    }
    w->close();
}

TEST_F(BookReportsTest, RegisterReportInstallsTheTargetAndRecordOpeners)
{
    RegisterBookReports();
    for (int id : {kCashTrackRight, kBankbookTrackRight, kBankbookSummaryRight}) {
        // Remembering the windows that exist beforehand lets the loop count just those opened by
        // this target, even if closed ones from an earlier round are still waiting to be deleted.
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(DispatchTarget(id)) << id;
        int opened = 0;
        // topLevelWidgets returns a copy of the list, so closing a window inside the loop does not
        // disturb the iteration.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* report = qobject_cast<TReportWindow*>(w); report && !before.contains(w)) {
                EXPECT_EQ(report->Description().RightId, id);
                report->close();
                ++opened;
            }
        EXPECT_EQ(opened, 1) << id;
    }
    // The reports that take an account have record openers; the cash book has none.
    EXPECT_FALSE(HasRecordOpener(kCashTrackRight));
    EXPECT_TRUE(HasRecordOpener(kBankbookTrackRight));
    // Opening the balance report for one record sets both ends of its range to that account, as
    // the label from account 2 to account 2 shows.
    ASSERT_TRUE(OpenRecordTarget(kBankbookSummaryRight, 2));
    TReportWindow* one = openedReport(QStringLiteral("frmBankbookSummary"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->ConditionValue(QStringLiteral("lblBankbook"))->text(),
              QStringLiteral("신한, 222  부터  신한, 222  까지"));
    one->close();
}

// Windows below the reports open them for a period (and an account where the report takes one).
TEST_F(BookReportsTest, PeriodOpenersOpenTheReportsForThePeriod)
{
    RegisterBookReports();
    const QDate from(2026, 2, 28), to(2026, 3, 31);
    const std::pair<int, QString> reports[] = {{kInoutDetailRight, QStringLiteral("frmInoutDetail")},
                                               {kInoutSummaryRight, QStringLiteral("frmInoutSummary")},
                                               {kCashTrackRight, QStringLiteral("frmCashTrack")}};
    for (const auto& [id, name] : reports) {
        // The id 0 stands for no particular record, so only the period is passed on. Both dates
        // must reach the window's conditions unchanged instead of being replaced by the report's
        // default period.
        ASSERT_TRUE(OpenPeriodTarget(id, 0, from, to)) << id;
        TReportWindow* w = openedReport(name);
        ASSERT_NE(w, nullptr) << id;
        const TConditionValue& date = w->Conditions.Get(QStringLiteral("Date"));
        EXPECT_EQ(date.From, from) << id;
        EXPECT_EQ(date.To, to) << id;
        w->close();
    }
}

TEST_F(BookReportsTest, BalanceDialogBoundsAndTheAccountPicker)
{
    // The plain picker: one match needs no window; a typed "%" is a character, not a wildcard.
    TBankbookRecord found;
    EXPECT_TRUE(PickBankbook(QString(), QStringLiteral("신한"), false, found));
    EXPECT_EQ(found.PKId, 2);
    EXPECT_EQ(found.DisplayText, QStringLiteral("신한, 222"));

    // The first click on a find button gets account 1 and the second gets account 2, so the order
    // of the clicks below decides the expected ids.
    int next = 1;
    SetPickerStandIn([&](PickerKind, const QString&, const PickerQuery&) { return int64_t(next++); });
    const TReportDescription d = BankbookSummaryReport();
    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, DefaultConditions(d));
    // Shown without blocking, unlike the dialogs above, so the test can click and read the values
    // directly and needs no timer.
    dialog.show();
    // Choosing the lower end while the upper one is empty fills both with account 1. Choosing the
    // upper end afterwards changes that end alone, which gives the range 1 to 2.
    in<QToolButton>(&dialog, "btnFindBankbookFrom")->click();
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Bankbook")).Bankbooks.From.PKId, 1);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Bankbook")).Bankbooks.To.PKId, 1);
    EXPECT_EQ(in<QLineEdit>(&dialog, "eBankbookTo")->text(), QStringLiteral("국민, 111"));
    in<QToolButton>(&dialog, "btnFindBankbookTo")->click();
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Bankbook")).Bankbooks.From.PKId, 1);
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Bankbook")).Bankbooks.To.PKId, 2);
    // Editing the text leaves the chosen account in place.
    in<QLineEdit>(&dialog, "eBankbookFrom")->clear();
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Bankbook")).Bankbooks.From.PKId, 1);
}


TEST_F(BookReportsTest, EveryRegisteredReportBuilds)
{
    RegisterBookReports();
    // Registration has to come first, because the helper fails on an empty list of reports. Id 1
    // exists in the fixture as a partner, an employee, an account and a voucher, so a report
    // opened for any of these finds a record.
    BuildEveryRegisteredReport(1);
}
