#include "reports/books/DailySheet.h"
#include "reports/books/DailySheetPages.h"
#include "reports/books/DailySheetRules.h"
#include "reports/books/OverallStatus.h"
#include "reports/books/OverallStatusRules.h"

#include "data/PostingFixture.h"
#include "data/Settings.h"
#include "shell/common/Help.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"
#include "ModalDriver.h"
#include "PdfWords.h"

#include <QLabel>
#include <QMenuBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

TDailyVoucher voucher(const char* name, int64_t amount, int64_t paid)
{
    return {0, QString::fromUtf8(name), Money::fromInt(amount), Money::fromInt(paid), QString()};
}

TDailyAmount amount(const char* name, int64_t value)
{
    return {QString::fromUtf8(name), Money::fromInt(value), QString()};
}

QStringList texts(const std::array<TDailyTradeSlot, 6>& lines)
{
    QStringList out;
    for (const TDailyTradeSlot& s : lines)
        out << s.Name + u'|' + s.Amount + u'|' + s.Paid;
    return out;
}

QStringList texts(const std::array<TDailyAmountSlot, 5>& lines)
{
    QStringList out;
    for (const TDailyAmountSlot& s : lines)
        out << s.Name + u'|' + s.Amount;
    return out;
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF's text without blanks, and its page count.
QString pdfText(const QString& file, int first = 0, int last = 0)
{
    QStringList args;
    if (first > 0)
        args << QStringLiteral("-f") << QString::number(first) << QStringLiteral("-l") << QString::number(last);
    QString text = run(QStringLiteral("pdftotext"), args << file << QStringLiteral("-"));
    text.removeIf([](QChar c) { return c.isSpace() || c.unicode() < 0x20; });
    return text;
}

int pdfPages(const QString& file)
{
    for (const QString& line : run(QStringLiteral("pdfinfo"), {file}).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

TEST(DailySlots, TopFourRestAndTotal)
{
    const std::vector<TDailyVoucher> five = {voucher("가", 500, 100), voucher("나", 400, 0), voucher("다", 300, 300),
                                             voucher("라", 200, 0), voucher("마", 150, 50), voucher("바", 50, 0)};
    EXPECT_EQ(texts(TradeSlots(five)), (QStringList{"가|500|100", "나|400|0", "다|300|300", "라|200|0", "(기타)|200|50",
                                                    "합계|1,600|450"}));
    // Exactly four: no rest line; none: empty lines and a total of 0.
    EXPECT_EQ(texts(TradeSlots({five.begin(), five.begin() + 4})),
              (QStringList{"가|500|100", "나|400|0", "다|300|300", "라|200|0", "||", "합계|1,400|400"}));
    EXPECT_EQ(texts(TradeSlots({})), (QStringList{"||", "||", "||", "||", "||", "합계|0|0"}));

    // An account whose day adds up to 0 leaves its line empty; a rest of 0 adds no line.
    EXPECT_EQ(texts(AmountSlots({amount("임차료", 300), amount("전력비", 0), amount("식대", -20), amount("잡비", -30),
                                 amount("교통비", 10), amount("통신비", -10)})),
              (QStringList{"임차료|300", "|", "식대|-20", "잡비|-30", "|"}));
    EXPECT_EQ(texts(AmountSlots({amount("a", 5), amount("b", 4), amount("c", 3), amount("d", 2), amount("e", 1)})).last(),
              QStringLiteral("(기타)|1"));

    // Accounts: every one of the first four, zero balances too; the rest as "기타".
    std::vector<TDailyAccount> accounts;
    for (int i = 0; i < 6; ++i)
        accounts.push_back({QStringLiteral("은행%1").arg(i), QStringLiteral("%1").arg(i), {}, {}, Money::fromInt(i == 1 ? 0 : 100)});
    EXPECT_EQ(texts(AccountSlots(accounts)),
              (QStringList{"은행0 0|100", "은행1 1|0", "은행2 2|100", "은행3 3|100", "기타|200"}));
}

// One day (the 10th) of a business place: an opening bank balance, a sale on the 9th, and on the
// 10th two sales (one partly paid in cash), a receipt, a purchase paid from the bank, and
// expenses of one account under two memos.
class DailySheetTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ExecSQL(TSQLStatement("insert into payment (transactid, transactdate, transacttype, amount, refid) values "
                              "(-1, '2025-03-01', 211, 5000, :b:)")
                    .SetInt64("b", bank));
        postSale(day(9), customer, {line(itemA, 1, 1000)});
        postSale(day(10), customer, {line(itemA, 10, 1000)}, {pay(201, 5000)});
        postSale(day(10), supplier, {line(itemA, 1, 1000)});
        postMoney(30, day(10), customer, {pay(201, 3000)});
        postPurchase(day(10), supplier, {line(itemB, 4, 500)}, {pay(214, 2200, bank)});
        rent = ExecInsert(TSQLStatement("insert into inoutaccount (alias, name, acct, inouttype) values ('X1', '임차료', 5, 1)"));
        interest =
            ExecInsert(TSQLStatement("insert into inoutaccount (alias, name, acct, inouttype) values ('Y1', '이자수익', 6, 0)"));
        expense(rent, 300, QStringLiteral("3월분"));
        expense(rent, 200, QStringLiteral("3월분"));
        expense(rent, 100, QStringLiteral("<b>관리비 & 기타</b>"));
        expense(interest, 40, QString());
    }

    void expense(int64_t account, int64_t value, const QString& remark)
    {
        TVoucherDocument doc(50, day(10));
        doc.InOut.AccountId = account;
        doc.InOut.Amount = won(value);
        doc.SlipRemark = remark;
        save(doc);
    }

    int64_t rent = 0, interest = 0;
};

TEST_F(DailySheetTest, FiguresOfTheDay)
{
    const TDailySheet s = ReadDailySheet(day(10), true);
    EXPECT_EQ(s.Balances.Cash.units(), 8000);
    EXPECT_EQ(s.Balances.Bank.units(), 2800);
    EXPECT_EQ(s.Balances.Receivable.units(), 1100 + 11000 + 1100 - 5000 - 3000);
    // The day before: the opening bank balance raises deposits and leaves cash alone.
    const TDailyBalances before = DailyBalances(day(9));
    EXPECT_EQ(before.Cash.units(), 0);
    EXPECT_EQ(before.Bank.units(), 5000);

    ASSERT_EQ(s.Sales.size(), 2u);
    EXPECT_EQ(s.Sales[0].Name, QStringLiteral("한빛's 상사"));
    EXPECT_EQ(s.Sales[0].Paid.units(), 5000);
    EXPECT_EQ(s.Sales[1].Paid.units(), 0); // no settlement line: all of it unsettled
    EXPECT_EQ(s.SaleTotal.units(), 12100);
    EXPECT_EQ(s.SalePaidTotal.units(), 5000);
    EXPECT_EQ(s.ReceiptTotal.units(), 3000);
    EXPECT_EQ(s.PurchasePaidTotal.units(), 2200);
    // Income and expense by account and memo: the two "3월분" lines add up.
    ASSERT_EQ(s.Expense.size(), 2u);
    EXPECT_EQ(s.Expense[0].Amount.units(), 500);
    EXPECT_EQ(s.Expense[1].Remark, QStringLiteral("<b>관리비 & 기타</b>"));
    EXPECT_EQ(s.ExpenseTotal.units(), 600);
    EXPECT_EQ(s.IncomeTotal.units(), 40);
    // The summary sheet: one line per account.
    EXPECT_EQ(ReadDailySheet(day(10), false).Expense.size(), 1u);
    ASSERT_EQ(s.Accounts.size(), 1u);
    EXPECT_EQ(s.Accounts[0].Out.units(), 2200);
    EXPECT_EQ(s.Accounts[0].Balance.units(), 2800);

    // A day without vouchers: empty lists, the accounts with their balances and nothing in or out.
    const TDailySheet quiet = ReadDailySheet(day(20), true);
    EXPECT_TRUE(quiet.Sales.empty() && quiet.Expense.empty());
    ASSERT_EQ(quiet.Accounts.size(), 1u);
    EXPECT_TRUE(quiet.Accounts[0].In.isZero() && quiet.Accounts[0].Out.isZero());
}

TEST_F(DailySheetTest, EveryValueIsEscapedInThePage)
{
    ExecSQL(TSQLStatement("update busipart set shortname='<img src=x>&co' where pkid=:p:").SetInt64("p", supplier));
    for (bool detailed : {false, true}) {
        const TDailySheet s = ReadDailySheet(day(10), detailed);
        const QString html = detailed ? DetailSheetHtml(s) : SummarySheetHtml(s);
        EXPECT_FALSE(html.contains(QStringLiteral("<img"))) << detailed;
        EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x&gt;&amp;co"))) << detailed;
        if (detailed) {
            EXPECT_FALSE(html.contains(QStringLiteral("<b>관리비")));
            EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;관리비 &amp; 기타&lt;/b&gt;")));
        }
    }
}

TEST_F(DailySheetTest, AFailedBuildKeepsTheSheetShown)
{
    RecordingNotifier notes;
    auto* window = new TfrmDailySheet(true);
    // The strip names the day from the start, never a period.
    EXPECT_EQ(window->lblDate->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    window->SheetDate = day(10);
    ASSERT_TRUE(window->BuildSheet());
    const QString page = window->DataView->toHtml();
    EXPECT_TRUE(window->actPrint->isEnabled());
    EXPECT_EQ(window->lblDate->text(), QStringLiteral("2025-03-10"));

    // A list query fails in the middle of the next day's build.
    ExecSQL(TSQLStatement("alter table inout rename to inout_gone"));
    window->SheetDate = day(9);
    EXPECT_FALSE(window->BuildSheet());
    ASSERT_FALSE(notes.notices.empty());
    EXPECT_EQ(window->DataView->toHtml(), page);
    EXPECT_EQ(window->lblDate->text(), QStringLiteral("2025-03-10")); // the day of the sheet shown
    ASSERT_TRUE(window->Sheet().has_value());
    EXPECT_EQ(window->Sheet()->Day, day(10));
    EXPECT_EQ(window->Sheet()->Sales.size(), 2u);
    // What prints is the sheet shown.
    TPageDocument document;
    window->LayoutPages(document);
    EXPECT_GE(document.PageCount(), 1);

    // A window that never read a sheet prints nothing.
    auto* fresh = new TfrmDailySheet(false);
    fresh->SheetDate = day(10);
    EXPECT_FALSE(fresh->BuildSheet());
    EXPECT_FALSE(fresh->actPrint->isEnabled());
    EXPECT_FALSE(fresh->actPreview->isEnabled());
    delete fresh;
    delete window;
}

TEST_F(DailySheetTest, PrintedPages)
{
    QTemporaryDir dir;
    TDailySheetPrint print{{QStringLiteral("첫째 메모"), QString(), QStringLiteral("셋째")},
                           {QStringLiteral("담당"), QString(), QString(), QString(), QStringLiteral("사장")},
                           QDateTime(day(10), QTime(9, 0))};
    // The summary: one page whatever the lists hold.
    TPageDocument summary;
    LayoutSummarySheet(summary, ReadDailySheet(day(10), false), print);
    ASSERT_EQ(summary.PageCount(), 1);
    const QString one = dir.filePath(QStringLiteral("summary.pdf"));
    summary.WritePdf(one);
    const QString text = pdfText(one);
    for (const char* expected : {"일계표", "2025년03월10일월요일", "자산현황", "매출/수금현황", "한빛'", "결제합계:",
                                 "계좌별잔고", "첫째메모", "담당", "사장"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;

    // The detailed sheet flows over pages, each numbered at its foot.
    for (int i = 0; i < 100; ++i)
        postSale(day(10), customer, {line(itemA, 1, 100 + i)});
    TPageDocument detail;
    LayoutDetailSheet(detail, ReadDailySheet(day(10), true), print);
    ASSERT_GE(detail.PageCount(), 3);
    const QString all = dir.filePath(QStringLiteral("detail.pdf"));
    detail.WritePdf(all);
    EXPECT_EQ(pdfPages(all), detail.PageCount());
    EXPECT_TRUE(pdfText(all, 1, 1).contains(QStringLiteral("-1-")));
    EXPECT_TRUE(pdfText(all, 2, 2).contains(QStringLiteral("-2-")));
    EXPECT_TRUE(pdfText(all, 1, 1).contains(QStringLiteral("일계표(상세)")));
    EXPECT_TRUE(pdfText(all, detail.PageCount(), detail.PageCount()).contains(QStringLiteral("메모사항")));
    // Pages 2 to 3 alone.
    const QString range = dir.filePath(QStringLiteral("range.pdf"));
    detail.WritePdf(range, 2, 3);
    EXPECT_EQ(pdfPages(range), 2);
    EXPECT_TRUE(pdfText(range, 1, 1).contains(QStringLiteral("-2-")));

    // A day without vouchers: every section with its heads and "합계" row on the first page.
    TPageDocument empty;
    LayoutDetailSheet(empty, ReadDailySheet(day(25), true), print);
    const QString quiet = dir.filePath(QStringLiteral("quiet.pdf"));
    empty.WritePdf(quiet);
    const QString first = pdfText(quiet, 1, 1);
    for (const char* title : {"매출현황", "수금현황", "매입/지급현황", "지급현황", "기타입금현황", "기타출금현황", "계좌별잔고"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(title))) << title;
    EXPECT_EQ(first.count(QStringLiteral("합계")), 6);
}

TEST(OverallStatusFormats, ChangesAndFittedNames)
{
    EXPECT_EQ(FormatChange(Money::fromInt(1500)), QStringLiteral("▲ 1,500"));
    EXPECT_EQ(FormatChange(Money::fromInt(-1500)), QStringLiteral("▼ 1,500"));
    EXPECT_EQ(FormatChange(Money()), QStringLiteral("0"));
    // One unit per character: the name shrinks with "…" until it and the amount fit.
    auto width = [](const QString& t) { return int(t.size()); };
    EXPECT_EQ(FitListName(QStringLiteral("국민은행,123-45"), width, 5, 40), QStringLiteral("국민은행,123-45"));
    EXPECT_EQ(FitListName(QStringLiteral("국민은행,123-45"), width, 5, 20), QStringLiteral("국민은행,1…"));
    EXPECT_EQ(FitListName(QStringLiteral("국민은행"), width, 5, 10), QString());
}

// A bank's name as long as the window can give it room shows whole: the lists ask for the width
// their longest line needs, and the first figures widen the window to that, as far as the screen
// allows. A later build keeps the size the user gave the window.
TEST_F(DailySheetTest, OverallStatusGivesTheNamesTheirRoom)
{
    ExecSQL(TSQLStatement("update bankbook set bankname='국민은행 서울중앙지점', accountnumber='123-456-789012' where pkid=:b:")
                .SetInt64("b", bank));
    std::unique_ptr<TfrmOverallSummary> window(new TfrmOverallSummary());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->DateFrom = window->DateTo = day(10);
    window->show();
    ASSERT_TRUE(window->BuildReport());
    for (QListWidget* list : {window->CashEqvDetail0, window->CashEqvDetail}) {
        SCOPED_TRACE(list->objectName().toStdString());
        ASSERT_EQ(list->count(), 1);
        const QStringList parts = list->item(0)->text().split(u'\t');
        ASSERT_EQ(parts.value(0), QStringLiteral("국민은행 서울중앙지점,123-456-789012"));
        int amounts = list->fontMetrics().horizontalAdvance(parts.value(1));
        if (parts.size() > 2)
            amounts += std::max(99, list->fontMetrics().horizontalAdvance(parts.value(2)));
        EXPECT_GT(list->sizeHint().width(), list->fontMetrics().horizontalAdvance(parts.value(0)) + amounts);
    }
    const QSize room = window->screen()->availableGeometry().size() * 9 / 10;
    EXPECT_GE(window->width(), std::min(window->sizeHint().width(), room.width()));
    EXPECT_LE(window->width(), room.width());
    // With the room, the name is drawn whole.
    if (window->sizeHint().width() <= room.width()) {
        EXPECT_GE(window->CashEqvDetail->width(), window->CashEqvDetail->sizeHint().width());
    }

    window->resize(window->minimumSizeHint());
    const QSize chosen = window->size();
    ASSERT_TRUE(window->BuildReport());
    EXPECT_EQ(window->size(), chosen);
}

// The period summary at the right keeps its rows together, each a line below the one before,
// however tall the lists of the positions beside it are.
TEST_F(DailySheetTest, OverallStatusSummaryRowsStandTogether)
{
    std::unique_ptr<TfrmOverallSummary> window(new TfrmOverallSummary());
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->DateFrom = window->DateTo = day(10);
    window->show();
    ASSERT_TRUE(window->BuildReport());
    QCoreApplication::processEvents();
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/overall-status.png"));
    const char* rows[] = {"GrossProfitTotal0", "SalesRevenueTotal0", "CostOfSalesTotal0", "ReceivePayTotal0",
                          "ReceiveTotal0", "PayTotal0", "IncomeExpenseBalanceTotal0", "ExpenseTotal0", "IncomeTotal0",
                          "InvTotal0", "InvPurchaseTotal0", "InvSaleTotal0", "NetIncomeTotal0", "GrossProfitTotal0_1",
                          "IncomeExpenseBalanceTotal0_1", "ReceivePay2Total0", "Receive2Total0", "Pay2Total0"};
    for (size_t i = 1; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i]);
        QLabel* above = window->Figure(QString::fromLatin1(rows[i - 1]));
        QLabel* below = window->Figure(QString::fromLatin1(rows[i]));
        ASSERT_TRUE(above && below);
        EXPECT_GT(below->y(), above->y());
        EXPECT_LE(below->y() - above->y(), 2 * above->sizeHint().height());
    }
}

TEST_F(DailySheetTest, OverallStatus)
{
    ExecSQL(TSQLStatement("insert into receivepay2 (transactid, transactdate, accname, dr, cr, acctype) values "
                          "(-1, '2025-03-01', '대여금', 700, 0, 1), (-1, '2025-03-02', '가지급금', 50, 50, 1)"));
    const TOverallStatus s = ReadOverallStatus(day(10), day(10), false);
    EXPECT_EQ(s.CashBefore.units(), 0);
    EXPECT_EQ(s.CashEnd.units(), 8000);
    ASSERT_EQ(s.Banks.size(), 1u);
    EXPECT_EQ(s.Banks[0].Name, QStringLiteral("국민은행,123-45"));
    EXPECT_EQ(s.DepositsBefore.units(), 5000);
    EXPECT_EQ(s.DepositsEnd.units(), 2800);
    // An account whose balance is 0 before and after is in neither list.
    ASSERT_EQ(s.OtherReceivables.size(), 2u);
    int shown = 0;
    for (const TOverallLine& l : s.OtherReceivables)
        shown += l.Shown();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(s.OtherReceivableEnd.units(), 700);
    // The sales of the day: revenue without tax, and with it.
    EXPECT_EQ(s.Revenue.Before.units(), 1000);
    EXPECT_EQ(s.Revenue.Within().units(), 11000);
    EXPECT_EQ(ReadOverallStatus(day(10), day(10), true).Revenue.Within().units(), 12100);
    EXPECT_EQ(s.Expense.Within().units(), 600);
    EXPECT_EQ(s.Income.Within().units(), 40);
    EXPECT_EQ(s.IndexEnd() - s.IndexBefore(),
              (s.CashAllEnd() - s.CashAllBefore()) + (s.ReceivableEnd() - s.ReceivableBefore()) -
                  (s.PayableEnd() - s.PayableBefore()) + (s.StockEnd - s.StockBefore));

    // The window shows the same figures; the page is one landscape page.
    StockValueIncludeTax = 0;
    auto* window = new TfrmOverallSummary();
    window->DateFrom = window->DateTo = day(10);
    ASSERT_TRUE(window->BuildReport());
    EXPECT_EQ(window->Figure(QStringLiteral("Cash"))->text(), QStringLiteral("8,000"));
    EXPECT_EQ(window->Figure(QStringLiteral("dCash"))->text(), QStringLiteral("▲ 8,000"));
    EXPECT_EQ(window->Figure(QStringLiteral("dCashEqv"))->text(), QStringLiteral("▼ 2,200"));
    EXPECT_EQ(window->Figure(QStringLiteral("SalesRevenue"))->text(), QStringLiteral("11,000"));
    EXPECT_EQ(window->CashEqvDetail->count(), 1);
    EXPECT_EQ(window->ReceivableDetail->count(), 2); // 외상매출금 and 대여금
    // The lists: a line is one text line with a margin, four or five lines show, and a line never
    // scrolls sideways; the window has the report windows' view and help menus and pictures.
    for (QListWidget* list : window->findChildren<QListWidget*>()) {
        const int line = StatusListLineHeight(list->fontMetrics());
        EXPECT_EQ(line, list->fontMetrics().height() + 6);
        EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << list->objectName().toStdString();
        EXPECT_GE(list->minimumHeight(), 4 * line) << list->objectName().toStdString();
        EXPECT_LE(list->maximumHeight(), 5 * line + 2 * list->frameWidth()) << list->objectName().toStdString();
        if (list->count() > 0) {
            EXPECT_EQ(list->visualItemRect(list->item(0)).height(), line);
        }
    }
    QStringList menus;
    for (QAction* a : window->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"파일", "편집", "보기", "도움말"}));
    EXPECT_EQ(HelpContextOf(window), kOverallSummaryHelp);
    EXPECT_FALSE(window->actChangeCondition->icon().isNull());
    delete window;

    TPageDocument page;
    LayoutOverallStatusPage(page, s, QStringLiteral("테스트상사"));
    ASSERT_EQ(page.PageCount(), 1);
    EXPECT_GT(page.PaperWidth(), page.PaperHeight());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("overall.pdf"));
    page.WritePdf(file);
    const QString text = pdfText(file);
    for (const char* expected : {"종합업무현황", "테스트상사", "기간내업무요약", "전일대비현황", "-국민은행,123-45", "종합지수"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
}

} // namespace

namespace {

TEST_F(DailySheetTest, PreviewsOfTheSheetsAndTheOverallStatusCloseOnce)
{
    for (bool detailed : {false, true}) {
        SCOPED_TRACE(detailed ? "detail" : "summary");
        TfrmDailySheet window(detailed);
        window.SheetDate = day(10);
        ASSERT_TRUE(window.BuildSheet());
        onModal<TfrmCustomPreview2>([](TfrmCustomPreview2* p) {
            p->BuildPages();
            EXPECT_GE(p->Document().PageCount(), 1);
            p->SpeedButton7->click();
        });
        window.actPreviewExecute();
    }
    TfrmOverallSummary summary;
    summary.DateFrom = summary.DateTo = day(10);
    ASSERT_TRUE(summary.BuildReport());
    onModal<TfrmCustomPreview>([](TfrmCustomPreview* p) {
        p->BuildPages();
        EXPECT_EQ(p->Document().PageCount(), 1);
        p->findChild<QPushButton*>(QStringLiteral("actClose"))->click();
    });
    summary.PrintSummaryPage(true);
}

TEST_F(DailySheetTest, PrintedCompositeIndexStandsClearOfItsChange)
{
    TOverallStatus s;
    s.From = s.To = day(10);
    s.CashBefore = Money::fromInt(1098677907);
    s.CashEnd = Money::fromInt(3693957186);
    TPageDocument page;
    LayoutOverallStatusPage(page, s, QStringLiteral("테스트상사"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("overall.pdf"));
    page.WritePdf(file);
    const std::vector<PdfWord> words = PdfWords(file);
    const auto find = [&](const QString& text) {
        std::vector<PdfWord> out;
        for (const PdfWord& w : words)
            if (w.Text == text)
                out.push_back(w);
        return out;
    };
    // The index of today and its change (the words also appear in the period summary above).
    const auto index = find(QStringLiteral("3,693,957,186"));
    std::vector<PdfWord> change; // the PDF may keep the mark and the figure as one word
    for (const PdfWord& w : words)
        if (w.Text.endsWith(QStringLiteral("2,595,279,279")))
            change.push_back(w);
    ASSERT_FALSE(index.empty());
    ASSERT_FALSE(change.empty());
    const PdfWord& lastIndex = index.back();
    const PdfWord& lastChange = change.back();
    EXPECT_NEAR(lastIndex.CentreY(), lastChange.CentreY(), 1.0);
    EXPECT_LT(lastIndex.Right + 3.0, lastChange.Left);
    bool mark = false;
    for (const PdfWord& w : words)
        if (w.Text.contains(QStringLiteral("▲")) && std::abs(w.CentreY() - lastChange.CentreY()) < 1.0) {
            mark = true;
            EXPECT_GT(w.Left, lastIndex.Right + 3.0);
        }
    EXPECT_TRUE(mark);
}

// An amount wider than its printed cell is set smaller, whole: clipped at the cell it lost its
// leading digits and read as another amount.
TEST_F(DailySheetTest, APrintedAmountTooWideForItsCellIsSetSmallerWhole)
{
    const Money huge = Money::fromInt(99999999999999);
    const QString shown = QStringLiteral("99,999,999,999,999");
    const auto check = [&](TPageDocument& page, const char* name) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("page.pdf"));
        page.WritePdf(file);
        const std::vector<PdfWord> words = PdfWords(file);
        int amounts = 0;
        for (const PdfWord& amount : words) {
            if (amount.Text != shown)
                continue;
            ++amounts;
            // Nothing on its line runs into it.
            for (const PdfWord& w : words) {
                if (&w == &amount || w.Page != amount.Page || std::abs(w.CentreY() - amount.CentreY()) >= 1.0)
                    continue;
                EXPECT_TRUE(w.Right <= amount.Left + 0.1 || w.Left >= amount.Right - 0.1)
                    << name << ": " << qPrintable(w.Text) << " overlaps the amount";
            }
        }
        EXPECT_GT(amounts, 0) << name;
    };

    TOverallStatus s;
    s.From = s.To = day(10);
    s.CashEnd = huge;
    TPageDocument overall;
    LayoutOverallStatusPage(overall, s, QStringLiteral("테스트상사"));
    check(overall, "overall status");

    TDailySheet sheet = ReadDailySheet(day(10), false);
    // Its partner's name fills the cell beside it, so an amount running out of its cell meets it.
    sheet.Sales = {{0, QStringLiteral("한빛상사주식회사서울본점영업부"), huge, Money(), QString()}};
    TPageDocument summary;
    LayoutSummarySheet(summary, sheet, {});
    check(summary, "daily sheet");
}

} // namespace
