#include "reports/books/BankbookPicker.h"
#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/BookRules.h"
#include "reports/books/CashTrack.h"
#include "reports/books/Register.h"
#ifdef TESSARO_WITH_SHELL
#include "shell/Targets.h"
#endif

#include "TestSupport.h"
#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/common/GridLayout.h"
#include "shell/print/PrintSetup.h"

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

namespace {

// Cash: opening 1,000 (voucher -1) and 10 on 02-15 before March; in March a sale receipt of 300,
// a payment of 100 and a deposit of 200 to account 1 on an income/expense voucher. Banks: opening
// 5,000 on account 1, a transfer of 700 from account 1 to account 2, a receipt of 50 on account 2
// in April.
void makeFixture()
{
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

struct Row
{
    QString date, summary;
    QString in, out, net;
};

std::vector<Row> cashRows(const ReportModel& m)
{
    std::vector<Row> rows;
    for (int r = 0; r < m.rowCount(); ++r)
        rows.push_back({m.DisplayText(r, 0), m.DisplayText(r, 5), m.DisplayText(r, 2), m.DisplayText(r, 3),
                        m.DisplayText(r, 4)});
    return rows;
}

QString pdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.removeIf([](QChar c) { return c.isSpace() || c.unicode() < 0x20; });
    return text;
}

class BookReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        makeFixture();
        UseSecureMode = 0;
        AmountFPDigit = 2;
        QFile::remove(LayoutFileName());
    }
    void TearDown() override
    {
        AmountFPDigit = 0;
        SetBankbookPicker(nullptr);
        QFile::remove(LayoutFileName());
    }

    TestDatabase db;
    RecordingNotifier notes;
};

} // namespace

TEST_F(BookReportsTest, CashBookRunsFromTheBalanceBroughtForward)
{
    TfrmCashTrack* w = ShowCashTrackForPeriod(QDate(2026, 3, 1), QDate(2026, 3, 2));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("현금출납장 - ") + CompanyLegalName);
    const std::vector<Row> rows = cashRows(*w->Data);
    const std::vector<Row> expected = {
        {"", "(전일잔액)", "", "", "1,010"},
        {"2026-03-01", "상품판매대금 받음(가나상사)", "300", "0", "1,310"},
        {"2026-03-01", "외상대 지급(가나상사)", "0", "100", "1,210"},
        {"", "(일계: 2026-03-01)", "300", "100", ""},
        {"2026-03-02", "기타 입출금(임차료)", "0", "200", "1,010"},
        {"", "(일계: 2026-03-02)", "0", "200", ""},
        {"", "(월계: 2026-03)", "300", "300", ""},
        {"", "(누계)", "300", "300", ""},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].date, expected[i].date) << i;
        EXPECT_EQ(rows[i].summary, expected[i].summary) << i;
        EXPECT_EQ(rows[i].in, expected[i].in) << i;
        EXPECT_EQ(rows[i].out, expected[i].out) << i;
        EXPECT_EQ(rows[i].net, expected[i].net) << i;
    }
    // The remark shows on one line; the last balance is the cash on hand after the period.
    EXPECT_EQ(w->Data->DisplayText(1, 6), QStringLiteral("첫줄 둘째줄"));
    EXPECT_EQ(TdmBLL::GetCashBalanceBefore(QDate(2026, 3, 3)).units(), 1010);
    // The brought-forward row is painted like the totals but is no total row.
    EXPECT_TRUE(w->Data->data(w->Data->index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(w->Data->data(w->Data->index(0, 0), kRowKindRole).toInt(), int(ReportRowKind::BroughtForward));
    EXPECT_EQ(w->HeaderLines(), QStringList{QStringLiteral("입출금기간: 2026-03-01  부터  2026-03-02  까지")});
    w->close();
}

TEST_F(BookReportsTest, CashBookEdgePeriods)
{
    ReportRowStore store(CashBookColumns());
    // Opening cash in the period is a carry-over; bank openings do not move cash.
    FillCashBook(store, QDate(2026, 2, 1), QDate(2026, 2, 28));
    ASSERT_EQ(store.RowCount(), 3);
    EXPECT_EQ(store.Text(0, 4), QStringLiteral("0"));
    EXPECT_EQ(store.Text(1, 5), QStringLiteral("상품판매대금 받음(가나상사)"));
    EXPECT_EQ(store.Text(2, 5), QStringLiteral("(이월처리)"));
    EXPECT_EQ(store.GetMoney(2, 4).units(), 1010);

    // A period without movements, and one that ends before it starts: the brought-forward row only.
    for (auto [from, to] : {std::pair{QDate(2026, 5, 1), QDate(2026, 5, 31)}, {QDate(2026, 3, 2), QDate(2026, 3, 1)}}) {
        ReportRowStore empty(CashBookColumns());
        FillCashBook(empty, from, to);
        ASSERT_EQ(empty.RowCount(), 1);
        EXPECT_EQ(empty.Kind(0), ReportRowKind::BroughtForward);
    }
}

TEST_F(BookReportsTest, FailingBalanceQueryIsShownNotPrintedAsZero)
{
    ExecSQL(TSQLStatement("alter table payment rename to payment_moved"));
    TfrmCashTrack* w = ShowCashTrackForPeriod(QDate(2026, 3, 1), QDate(2026, 3, 2));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(w->Data->rowCount(), 0);
    ExecSQL(TSQLStatement("alter table payment_moved rename to payment"));
    w->actRefresh->trigger();
    EXPECT_EQ(w->Data->rowCount(), 8);
    w->close();
}

TEST_F(BookReportsTest, CashBookConditionRoundTripAndPdf)
{
    TfrmCashTrack* w = ShowCashTrack();
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmCashTrackCondition*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("현금입출금 내역"));
        dialog->eDateFrom->setDate(QDate(2026, 3, 1));
        dialog->eDateTo->setDate(QDate(2026, 3, 2));
        dialog->btnOk->click();
    });
    w->actChangeConditionExecute();
    EXPECT_EQ(w->DateFrom, QDate(2026, 3, 1));
    EXPECT_EQ(w->Data->rowCount(), 8);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmCashTrackCondition*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->eDateFrom->setDate(QDate(2020, 1, 1));
        dialog->btnCancel->click();
    });
    w->actChangeConditionExecute();
    EXPECT_EQ(w->DateFrom, QDate(2026, 3, 1));

    TSimpleReport report;
    report.Title = QStringLiteral("현금출납장");
    report.Grid = w->DataView;
    report.TotalFieldName = w->Description().LabelField;
    report.Conditions = w->HeaderLines();
    TPageDocument doc;
    RenderReport(report, doc);
    QTemporaryDir dir;
    doc.WritePdf(dir.filePath(QStringLiteral("cash.pdf")));
    const QString text = pdfText(dir.filePath(QStringLiteral("cash.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("현금출납장")));
    EXPECT_TRUE(text.contains(QStringLiteral("(전일잔액)")));
    EXPECT_TRUE(text.contains(QStringLiteral("(일계:2026-03-01)")));
    EXPECT_TRUE(text.contains(QStringLiteral("입출금기간:2026-03-01부터2026-03-02까지")));
    w->close();
}

TEST_F(BookReportsTest, BankMovementsFollowTheChosenAccount)
{
    ReportRowStore one(BankbookTrackColumns());
    FillBankbookTrack(one, 1, QDate(2026, 3, 1), QDate(2026, 3, 31));
    ASSERT_EQ(one.RowCount(), 3);
    EXPECT_EQ(one.Text(0, 3), QStringLiteral("전일잔액"));
    EXPECT_EQ(one.GetMoney(0, 6).units(), 5000);
    EXPECT_EQ(one.Text(1, 3), QStringLiteral("자사 현금을 예입"));
    EXPECT_EQ(one.Text(1, 8), QStringLiteral("임차료"));
    EXPECT_EQ(one.GetMoney(1, 6).units(), 5200);
    EXPECT_EQ(one.Text(2, 3), QStringLiteral("자사통장간 이체"));
    EXPECT_EQ(one.GetMoney(2, 5).units(), 700);
    EXPECT_EQ(one.Text(2, 8), QStringLiteral("신한 222, 이체메모"));
    EXPECT_EQ(one.GetMoney(2, 6), TdmBLL::GetBankbookBalance(1, QDate(2026, 3, 31)));

    ReportRowStore two(BankbookTrackColumns());
    FillBankbookTrack(two, 2, QDate(2026, 3, 1), QDate(2026, 4, 30));
    ASSERT_EQ(two.RowCount(), 3);
    EXPECT_EQ(two.GetMoney(1, 4).units(), 700); // the same transfer, received
    EXPECT_EQ(two.Text(1, 8), QStringLiteral("국민 111, 이체메모"));
    EXPECT_EQ(two.Text(2, 7), QStringLiteral("가나상사, 홍길동"));
    EXPECT_EQ(two.Text(2, 8), QStringLiteral("외상대수금"));

    // The opening balance in the period is a carry-over.
    ReportRowStore opening(BankbookTrackColumns());
    FillBankbookTrack(opening, 1, QDate(2026, 2, 1), QDate(2026, 2, 28));
    ASSERT_EQ(opening.RowCount(), 2);
    EXPECT_EQ(opening.Text(1, 3), QStringLiteral("이월처리"));
    EXPECT_EQ(opening.GetMoney(1, 6).units(), 5000);
}

TEST_F(BookReportsTest, BankMovementReportAsksForAnAccountFirst)
{
    TfrmBankbookTrack* w = ShowBankbookTrack();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->OnViewMsg->isHidden());
    EXPECT_EQ(w->OnViewMsg->text(), QStringLiteral("은행계좌를 선택하세요."));
    EXPECT_EQ(w->Data->rowCount(), 0);
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblBankbook"))->text(), QStringLiteral("(선택된 계좌 없음)"));

    SetBankbookPicker([](const QString&, const QString&, const QString&, bool, TBankbookRecord& account) {
        account.PKId = 1;
        return TdmBLL::GetBankbookRecord(account);
    });
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TfrmBankbookTrackCondition*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->btnOk->isEnabled());
        dialog->eDateFrom->setDate(QDate(2026, 3, 1));
        dialog->eDateTo->setDate(QDate(2026, 3, 31));
        dialog->btnFindBankbook->click();
        EXPECT_EQ(dialog->eBankbook->text(), QStringLiteral("국민, 111"));
        EXPECT_TRUE(dialog->btnOk->isEnabled());
        dialog->btnOk->click();
    });
    w->actChangeConditionExecute();
    EXPECT_TRUE(w->OnViewMsg->isHidden());
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblBankbook"))->text(), QStringLiteral("국민, 111"));
    // 전일잔액, two movements, their day, month and cumulative totals.
    EXPECT_EQ(w->Data->rowCount(), 6);
    EXPECT_EQ(w->Data->DisplayText(3, 3), QStringLiteral("(일계: 2026-03-02)"));
    w->close();
}

TEST_F(BookReportsTest, BalancePerAccountAndItsTrace)
{
    TfrmBankbookSummary* w = ShowBankbookSummary();
    ASSERT_NE(w, nullptr);
    w->DateTo = QDate(2026, 3, 31);
    w->actRefresh->trigger();
    QMap<QString, QString> balances;
    for (int r = 0; r < w->Data->rowCount(); ++r)
        balances[w->Data->DisplayText(r, 3)] = w->Data->DisplayText(r, 4);
    EXPECT_EQ(balances, (QMap<QString, QString>{{"111", "4,500"}, {"222", "700"}, {"(누계)", "5,200"}}));
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblBankbook"))->text(), QStringLiteral("(모든 계좌)"));

    // A code with an apostrophe bounds the range like any other.
    w->BankbookFrom.PKId = 2;
    TdmBLL::GetBankbookRecord(w->BankbookFrom);
    w->BankbookTo = w->BankbookFrom;
    w->actRefresh->trigger();
    ASSERT_EQ(w->Data->rowCount(), 2);
    EXPECT_EQ(w->Data->DisplayText(0, 1), QStringLiteral("B'2"));

    // Before any movement: nothing, not even the cumulative row.
    w->DateTo = QDate(2026, 1, 1);
    w->BankbookFrom = w->BankbookTo = TBankbookRecord();
    w->actRefresh->trigger();
    EXPECT_EQ(w->Data->rowCount(), 0);

    w->DateTo = QDate(2026, 3, 31);
    w->actRefresh->trigger();
    const int last = w->Data->rowCount() - 1;
    w->DataView->setCurrentIndex(w->Data->index(last, 0));
    w->actTrackSource->trigger();
    TfrmBankbookTrack* track = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<TfrmBankbookTrack*>(top); t && t->isVisible())
            track = t;
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->OnViewMsg->text(), kChooseAccountMessage);
    track->close();
    w->close();
}

#ifdef TESSARO_WITH_SHELL
TEST_F(BookReportsTest, TheDispatcherOpensTheBooksByTheirIds)
{
    RegisterBookReports();
    for (int id : {kCashTrackRight, kBankbookTrackRight, kBankbookSummaryRight}) {
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(DispatchTarget(id)) << id;
        int opened = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* report = qobject_cast<TReportWindow*>(w); report && !before.contains(w)) {
                EXPECT_EQ(report->Description().RightId, id);
                report->close();
                ++opened;
            }
        EXPECT_EQ(opened, 1) << id;
    }
}
#endif

TEST_F(BookReportsTest, BalanceDialogBoundsAndTheAccountPicker)
{
    // The plain picker: one match needs no window; a typed "%" is a character, not a wildcard.
    TBankbookRecord found;
    EXPECT_TRUE(PickBankbook(QString(), QStringLiteral("신한"), false, found));
    EXPECT_EQ(found.PKId, 2);
    EXPECT_EQ(found.DisplayText, QStringLiteral("신한, 222"));

    int next = 1;
    SetBankbookPicker([&](const QString&, const QString&, const QString&, bool, TBankbookRecord& account) {
        account.PKId = next++;
        return TdmBLL::GetBankbookRecord(account);
    });
    TfrmBankbookSummaryCondition dialog;
    dialog.show();
    dialog.btnFindBankbookFrom->click();
    EXPECT_EQ(dialog.BankbookFrom.PKId, 1);
    EXPECT_EQ(dialog.BankbookTo.PKId, 1);
    EXPECT_EQ(dialog.eBankbookTo->text(), QStringLiteral("국민, 111"));
    dialog.btnFindBankbookTo->click();
    EXPECT_EQ(dialog.BankbookFrom.PKId, 1);
    EXPECT_EQ(dialog.BankbookTo.PKId, 2);
    // Editing the text leaves the chosen account in place.
    dialog.eBankbookFrom->clear();
    EXPECT_EQ(dialog.BankbookFrom.PKId, 1);

    TfrmBankbookSummary* one = ShowBankbookSummaryForBankbook(2);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->ConditionValue(QStringLiteral("lblBankbook"))->text(),
              QStringLiteral("신한, 222  부터  신한, 222  까지"));
    one->close();
}
