#include "LogCapture.h"
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/PlaceChecks.h"
#include "data/StockRecalc.h"
#include "stock/CalcStockValue.h"
#include "stock/ConfirmRecalcStockValueAll.h"
#include "stock/Register.h"
#include "stock/StockPicture.h"
#include "masters/Pickers.h"
#include "stock/StockValueCalcWizard.h"
#include "shell/Targets.h"
#include "shell/common/Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace stockfixture;

namespace {

// Five items A01..A05, each with two receipts and three issues waiting for their cost.
struct WizardFixture : ::testing::Test
{
    // The body runs after all members are built, so the wizard already exists when these rows are
    // added. Issue numbers 3 to 5 follow receipt numbers 1 and 2, and every issue is dated after
    // both receipts, so stock is there for each of them.
    WizardFixture()
    {
        for (int i = 1; i <= 5; ++i) {
            const int64_t id = AddItem(QStringLiteral("A%1").arg(i, 2, 10, QChar(u'0')), M(70),
                                       QStringLiteral("상품%1").arg(i));
            items.push_back(id);
            Receipt(id, "2024-04-01", 1, i, 10, 100);
            Receipt(id, "2024-04-02", 2, i, 10, 120);
            std::vector<int64_t> own;
            for (int n = 0; n < 3; ++n)
                own.push_back(Issue(id, "2024-04-03", 3 + n, i, 5));
            issues.push_back(own);
        }
    }
    ~WizardFixture() override { SetPickerStandIn(nullptr); }

    template <class T>
    T* find(const char* name)
    {
        // A missing widget is recorded as a failure but still returned as null, because a function
        // with a return value cannot use ASSERT; callers use the pointer directly.
        T* w = wizard.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Expected costs when receipts are used up in order: 10 at 100 cover the first two issues of
    // 5, giving 500 each, and the third takes 5 at 120, giving 600. Issues are stored negative.
    // State 0 means the cost is settled.
    bool itemDone(size_t i)
    {
        return StoredValue(issues[i][0]) == M(-500) && StoredValue(issues[i][1]) == M(-500) &&
               StoredValue(issues[i][2]) == M(-600) && StoredState(issues[i][2]) == 0;
    }
    // Requires all three issues still to be in state 1 with a zero value, so an item written only
    // in part counts as touched.
    bool itemUntouched(size_t i)
    {
        for (int64_t pkid : issues[i])
            if (StoredState(pkid) != 1 || StoredValue(pkid) != Money())
                return false;
        return true;
    }
    QStringList lines()
    {
        // ListLine pads each log line with spaces, so they are trimmed before tests compare how a
        // line ends. The separator line comes out as an empty string.
        QStringList out;
        auto* list = find<QListWidget>("ListBox1");
        for (int r = 0; r < list->count(); ++r)
            out << list->item(r)->text().trimmed();
        return out;
    }
    // Chooses the item with this code through the item box's button.
    void choose(const char* box, const QString& code)
    {
        SetPickerStandIn([code](PickerKind kind, const QString&, const PickerQuery&) {
            EXPECT_EQ(kind, PickerKind::Item);
            return QueryInteger(TSQLStatement("select pkid from item where alias=:a:").SetString("a", code));
        });
        find<QToolButton>(box)->click();
    }

    // Members are built in this order and destroyed in reverse, so the wizard is created with the
    // database, options and notifier in place and is gone before any of them.
    TestDatabase place;
    // The argument selects the valuation method; the costs in itemDone hold for method 0.
    Options options{0};
    RecordingNotifier notifier;
    std::vector<int64_t> items;
    // Indexed by item, then by issue, both from zero: issues[1][2] is the third issue of A02, and
    // itemDone(1) speaks of A02 too.
    std::vector<std::vector<int64_t>> issues;
    TfrmStockValueCalcWizard wizard;
};

} // namespace

TEST_F(WizardFixture, ARunOverARangeRecalculatesItAndReportsEachItem)
{
    wizard.show();
    auto* next = find<QPushButton>("btnNext");
    auto* prev = find<QPushButton>("btnPrev");
    auto* cancel = find<QPushButton>("btnCancel");
    EXPECT_EQ(wizard.PageIndex(), 0);
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("닫기"));

    // The lower bound is copied into the upper one; then the upper one is chosen on its own.
    choose("btnItemFrom", QStringLiteral("A02"));
    // The two trailing spaces belong to the text the box shows for an item and are part of the
    // comparison.
    EXPECT_EQ(find<QLineEdit>("eItemTo")->text(), QStringLiteral("상품2  "));
    choose("btnItemTo", QStringLiteral("A04"));
    EXPECT_EQ(wizard.ItemFrom.Alias, QStringLiteral("A02"));
    EXPECT_EQ(wizard.ItemTo.Alias, QStringLiteral("A04"));

    next->click();
    EXPECT_EQ(wizard.PageIndex(), 1);
    EXPECT_TRUE(prev->isEnabled());
    // The click returns only when the run is over, so the page, label and log checks below see its
    // final state.
    next->click(); // runs
    EXPECT_EQ(wizard.PageIndex(), 2);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("닫기"));
    EXPECT_EQ(find<QLabel>("lblItem")->text(), QStringLiteral("작업을 완료하였습니다."));
    // A02 to A04 makes three items. The log then has five lines: one for each item, a blank one
    // and the closing message.
    EXPECT_EQ(find<QLabel>("lblCount")->text(), QStringLiteral("3/3"));
    EXPECT_EQ(find<QProgressBar>("ProgressBar1")->value(), 100);

    const QStringList log = lines();
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("(A02) 상품2")));
    // The count is of changed stock rows, not items: the three issues of A02.
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("완료(3항목 변경됨)"))) << qPrintable(log[0]);
    EXPECT_EQ(log[3], QString());
    EXPECT_EQ(log[4], QStringLiteral("작업완료."));
    EXPECT_TRUE(itemUntouched(0));
    EXPECT_TRUE(itemDone(1) && itemDone(2) && itemDone(3));
    EXPECT_TRUE(itemUntouched(4));

    next->click();
    EXPECT_EQ(wizard.PageIndex(), 3);
    EXPECT_EQ(next->text(), QStringLiteral("마침 >"));
    // On the last page the run is already stored, so there is nothing left to cancel and the only
    // way on is to finish, which accepts the dialog.
    EXPECT_FALSE(cancel->isEnabled());
    next->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(WizardFixture, StoppingDuringAnItemLeavesItAndTheRestUntouched)
{
    wizard.show();
    auto* cancel = find<QPushButton>("btnCancel");
    auto* list = find<QListWidget>("ListBox1");
    // "중지" pressed as soon as the third item shows in the log.
    const auto stopper = QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, &wizard, [&] {
        if (list->item(list->count() - 1)->text().startsWith(QStringLiteral("(A03)"))) {
            EXPECT_EQ(cancel->text(), QStringLiteral("중지"));
            cancel->click();
        }
    });
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();

    EXPECT_TRUE(wizard.Stopped);
    // Items finished before the stop keep their new values; the item in progress gets none of its
    // issues written.
    EXPECT_TRUE(itemDone(0) && itemDone(1));
    EXPECT_TRUE(itemUntouched(2) && itemUntouched(3) && itemUntouched(4));
    const QStringList log = lines();
    // Lines for A01, A02 and the interrupted A03, then a blank and the closing message; A04 and
    // A05 never reach the log.
    ASSERT_EQ(log.size(), 5);
    EXPECT_TRUE(log[1].endsWith(QStringLiteral("완료(3항목 변경됨)")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("(A03)")));
    EXPECT_EQ(log[4], QStringLiteral("작업을 중단하였습니다."));
    EXPECT_FALSE(log.contains(QStringLiteral("작업완료.")));
    EXPECT_FALSE(find<QPushButton>("btnNext")->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("닫기"));
    // Back and run again finishes the rest.
    QObject::disconnect(stopper);
    // After a stop btnNext is disabled on the result page, so one step back is needed before it
    // can start the run again.
    find<QPushButton>("btnPrev")->click();
    find<QPushButton>("btnNext")->click();
    EXPECT_TRUE(itemDone(2) && itemDone(3) && itemDone(4));
}

TEST_F(WizardFixture, ADatabaseErrorIsReportedAndTheWizardCanBeClosed)
{
    // The trigger fails the update of one row only, the third issue of A02, so the item's failure
    // can come after its other issues were handled. Checking itemUntouched(1) then shows that an
    // item is stored whole or not at all. Being temporary, the trigger is not written to the
    // database file.
    place.db().ExecScript(QStringLiteral("create temp trigger fail before update on main.inventorytrack "
                                         "when new.pkid=%1 begin select raise(abort, 'disk trouble'); end")
                              .arg(issues[1][2]));
    // A01 has to be committed before A02 fails, because the test expects its values to survive the
    // error.
    wizard.CommitIntervalMs = 0; // each item written as it is done
    wizard.show();
    // Installed before the run, since it keeps only messages written while it lives.
    const LogCapture log;
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();
    EXPECT_TRUE(itemDone(0));
    EXPECT_TRUE(itemUntouched(1) && itemUntouched(2));
    EXPECT_TRUE(lines()[1].startsWith(QStringLiteral("(A02)")));
    EXPECT_TRUE(lines()[1].endsWith(QStringLiteral("저장 실패"))) << qPrintable(lines()[1]);
    ASSERT_EQ(notifier.notices.size(), 1u);
    // Why in Korean; the engine's own words in the log.
    EXPECT_EQ(notifier.notices[0].text, DbFailureReason(SQLITE_CONSTRAINT));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("disk trouble"))) << log.Text().toStdString();
    EXPECT_EQ(lines().last(), QStringLiteral("작업 중 오류가 발생하였습니다."));
    auto* cancel = find<QPushButton>("btnCancel");
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(cancel->text(), QStringLiteral("닫기"));
    EXPECT_FALSE(find<QPushButton>("btnNext")->isEnabled());
    cancel->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(WizardFixture, AReversedRangeIsRefusedAndAnEmptiedBoundIsOpen)
{
    wizard.show();
    choose("btnItemFrom", QStringLiteral("A04"));
    // Choosing A04 as the lower bound also filled the upper one, so this second choice is what
    // turns the range round.
    choose("btnItemTo", QStringLiteral("A02"));
    find<QPushButton>("btnNext")->click();
    EXPECT_EQ(wizard.PageIndex(), 0);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kBadItemRangeMessage);

    // Typing over the upper box drops its item; emptied, the bound is open: from A04 on.
    auto* to = find<QLineEdit>("eItemTo");
    QTest::keyClicks(to, QStringLiteral("x"));
    // Any typed text cuts the box loose from the chosen item at once, so a stale pkid cannot bound
    // the run. The box must then be emptied, because leftover text without an item is refused.
    EXPECT_EQ(wizard.ItemTo.PKId, 0);
    to->selectAll();
    QTest::keyClick(to, Qt::Key_Backspace);
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();
    EXPECT_TRUE(itemUntouched(2));
    EXPECT_TRUE(itemDone(3) && itemDone(4));
}

// An item typed into either box and never chosen runs nothing: left as typed it would bound
// nothing, and an empty range recalculates every item. Whether 다음 is clicked or Enter pressed
// in the box, the wizard stays on its first page, names the box and puts the focus there. Chosen,
// the run takes that item alone.
TEST_F(WizardFixture, AnItemTypedAndNeverChosenRunsNothingUntilItIsChosen)
{
    const struct
    {
        const char* box;
        const char* caption;
        bool enter; // else 다음 clicked
    } cases[] = {
        {"eItemFrom", "재계산할 상품(부터)", false},
        {"eItemFrom", "재계산할 상품(부터)", true},
        {"eItemTo", "재계산할 상품(까지)", false},
        {"eItemTo", "재계산할 상품(까지)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + (c.enter ? ", Enter" : ", 다음"));
        // Each case gets its own wizard, so text typed in one case cannot affect the next. The
        // notifier is shared and its notices add up, which is why the last one is read.
        TfrmStockValueCalcWizard typed;
        typed.show();
        auto* box = typed.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, QStringLiteral("A03"));
        if (c.enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            typed.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        EXPECT_EQ(typed.PageIndex(), 0);
        const QString caption = QString::fromUtf8(c.caption);
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_EQ(notifier.notices.back().caption, kStockValueCalcWizardCaption);
        // The caption goes in twice, once as the box's name and once inside the hint on how to
        // choose, which is filled in first and passed as the third argument.
        EXPECT_EQ(notifier.notices.back().text,
                  kUnchosenTextRunMessage.arg(caption, QStringLiteral("A03"),
                                              QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(caption)));
        EXPECT_EQ(typed.focusWidget(), box);
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_TRUE(itemUntouched(i));
    }

    wizard.show();
    QTest::keyClicks(find<QLineEdit>("eItemFrom"), QStringLiteral("A03"));
    // Choosing replaces the typed text and copies A03 into the upper box as well, so the range is
    // A03 to A03 and only items[2] may change.
    choose("btnItemFrom", QStringLiteral("A03"));
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();
    EXPECT_EQ(wizard.PageIndex(), 2);
    EXPECT_TRUE(itemUntouched(0) && itemUntouched(1) && itemUntouched(3) && itemUntouched(4));
    EXPECT_TRUE(itemDone(2));
}

TEST_F(WizardFixture, AnUnknownValuationMethodIsRefusedBeforeAnythingIsWritten)
{
    // Created after the fixture's options and alive until the test ends, so this is the setting
    // the run meets; 4 is not a method it accepts.
    Options bad(4);
    wizard.show();
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kBadStockValuationMessage);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_TRUE(itemUntouched(i));
    // A refused run must still give the button its closing caption back, or the wizard would look
    // as if it were running.
    EXPECT_EQ(find<QPushButton>("btnCancel")->text(), QStringLiteral("닫기"));
}

TEST_F(WizardFixture, PendingQueueJobsRunBeforeTheRecalculationAndTheQueueWaitsDuringIt)
{
    TCalcStockValue queue;
    // The wizard finds the queue through this shared pointer, so it has to be set before the run
    // starts.
    AppServices().StockValueQueue = &queue;
    // The job describes the first issue of A01: 3 and 1 are the numbers the fixture gave that
    // issue, and M(5) is its quantity.
    queue.AddJob(TCalcStockValueJob{issues[0][0], items[0], D("2024-04-03"), 3, 1, Money(), M(5), QString()});
    wizard.show();
    find<QPushButton>("btnNext")->click();
    find<QPushButton>("btnNext")->click();
    EXPECT_EQ(queue.JobCount(), 0);
    // The pause must end with the run; a queue left paused would not work off later jobs.
    EXPECT_FALSE(queue.IsPaused());
    EXPECT_TRUE(itemDone(0));
    // The queue is a local object, so the shared pointer is cleared before it goes out of scope.
    AppServices().StockValueQueue = nullptr;
}

TEST(ConfirmRecalcAll, TheDialogsChoicesReachTheRecalculation)
{
    TestDatabase place;
    RecordingNotifier notifier;
    Options options(1);
    const int64_t item = AddItem(QStringLiteral("A"));
    Receipt(item, "2024-04-01", 1, 1, 10, 100);
    const int64_t issue = Issue(item, "2024-04-02", 2, 1, 4);
    // A row already marked as done, to show that recalculating everything resets the mark; it is
    // read back as N at the end.
    ExecSQL("insert into stockvalue (transactid, itemno, done) values (1, 1, 1)");

    // Cancel first, then OK with "recalculate all" ticked.
    int shown = 0;
    // Declared before it is assigned so that the lambda can capture it by reference and schedule
    // itself again.
    std::function<void()> answer;
    answer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TfrmConfirmRecalcStockValueAll*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            ++shown;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("재고금액 계산"));
            // Both boxes must be clear each time the dialog opens, so a tick from an earlier
            // showing is not carried over.
            EXPECT_FALSE(dialog->chkRecalcAll->isChecked());
            EXPECT_FALSE(dialog->chkFixSalePurchasePrice->isChecked());
            if (shown == 1) {
                dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
            } else {
                dialog->chkRecalcAll->setChecked(true);
                dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            }
            return;
        }
        // The dialog is not up yet, so look again in 10 ms. Once it has been answered the function
        // returns without rescheduling, so one armed timer answers one dialog.
        QTimer::singleShot(10, answer);
    };
    RecordingProgress progress;
    // Armed before the call, because ShowRecalcAllStockValues does not return until its dialog is
    // closed and the timer fires in that dialog's event loop.
    QTimer::singleShot(0, answer);
    ShowRecalcAllStockValues(nullptr, &progress);
    // State 1 means the issue still waits for its cost: cancelling calculated nothing.
    EXPECT_EQ(StoredState(issue), 1);
    QTimer::singleShot(0, answer);
    ShowRecalcAllStockValues(nullptr, &progress);
    EXPECT_EQ(shown, 2);
    // 4 pieces at the single receipt's price of 100, negative as an issue.
    EXPECT_EQ(StoredValue(issue), M(-400));
    EXPECT_EQ(QueryString("select done from stockvalue"), QStringLiteral("N"));
    // One notice after two calls: the cancelled one reports nothing.
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, QStringLiteral("작업을 완료하였습니다."));
    // The application's wait cursor must be fully undone, as an override left behind would stay on
    // every window.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(StockWindows, TheDispatcherOpensTheWizardBehindItsRight)
{
    EXPECT_FALSE(StockWizardPicture().isNull());
    TestDatabase place;
    // Registers the opener that DispatchTarget looks up, so it comes first.
    RegisterStockWindows();
    int shown = 0;
    std::function<void()> close;
    close = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* wizard = qobject_cast<TfrmStockValueCalcWizard*>(w); wizard && wizard->isVisible()) {
                ++shown;
                EXPECT_EQ(wizard->windowTitle(), QStringLiteral("원가 재계산"));
                wizard->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                return;
            }
        QTimer::singleShot(10, close);
    };
    // Same pattern as for the dialog above: the wizard blocks DispatchTarget, so the closer is
    // armed beforehand and polls until the window is visible.
    QTimer::singleShot(0, close);
    EXPECT_TRUE(DispatchTarget(980101));
    EXPECT_EQ(shown, 1);
    // The registration outlives this test, so the opener is taken out again.
    RegisterTargetOpener(980101, nullptr);
}

TEST(StockWindows, LogLinesCountAKoreanCharacterAsTwoPositions)
{
    struct Case
    {
        QString item, status, expected;
    };
    // The item part is filled to 50 positions and the status to 26. "(A1) 볼트" takes 5 + 2 × 2 = 9,
    // leaving 41 spaces, and "완료" takes 4, leaving 22. In the second case 60 positions already
    // exceed 50, so the item is neither cut nor padded, while "계산중(50)" takes 6 + 4 = 10, leaving
    // 16.
    const Case cases[] = {
        {QStringLiteral("(A1) 볼트"), QStringLiteral("완료"),
         QStringLiteral("(A1) 볼트") + QString(41, u' ') + QStringLiteral("완료") + QString(22, u' ')},
        {QString(60, u'x'), QStringLiteral("계산중(50)"), QString(60, u'x') + QStringLiteral("계산중(50)") + QString(16, u' ')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmStockValueCalcWizard::ListLine(c.item, c.status), c.expected);

    const QFont font = QApplication::font();
    const QString longText = QStringLiteral("(A0001) 아주 긴 상품 이름과 규격이 붙은 상품의 설명 문장입니다");
    // The limit is in pixels of the given font, not characters, so the checks measure the result
    // instead of expecting a fixed text. The three dots count towards the width.
    const QString fitted = TfrmStockValueCalcWizard::FitText(longText, font, 260);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(fitted), 260);
    // With the dots removed, what remains must be an unchanged beginning of the original.
    EXPECT_TRUE(longText.startsWith(fitted.chopped(3)));
    EXPECT_EQ(TfrmStockValueCalcWizard::FitText(QStringLiteral("(A1) 볼트"), font, 260), QStringLiteral("(A1) 볼트"));
}

// An item chosen as the lower bound (both boxes then show it), an edit of the box
// undone with Ctrl+Z: the boxes show A03 to A03, so the run takes A03 alone.
TEST_F(WizardFixture, AnEditUndoneInABoundRecalculatesOnlyTheRangeShown)
{
    wizard.show();
    choose("btnItemFrom", QStringLiteral("A03"));
    auto* from = find<QLineEdit>("eItemFrom");
    const QString shown = from->text();
    from->setFocus();
    // Puts the cursor at the end with nothing selected, so the x is appended instead of replacing
    // the text and one undo restores it.
    from->end(false);
    QTest::keyClicks(from, QStringLiteral("x"));
    QTest::keyClick(from, Qt::Key_Z, Qt::ControlModifier);
    // A precondition for the rest: the box must look exactly as it did after the choice, though
    // the edit in between may have dropped the item behind it.
    ASSERT_EQ(from->text(), shown);
    find<QPushButton>("btnNext")->click();
    // Two outcomes are accepted: the wizard refuses the box as not chosen, or it runs on A03
    // alone. What must not happen is that the lower bound counts as open while the box shows A03,
    // which would also recalculate A01 and A02.
    if (wizard.PageIndex() == 0)
        return; // refused: nothing ran
    find<QPushButton>("btnNext")->click();
    EXPECT_TRUE(itemDone(2));
    EXPECT_TRUE(itemUntouched(0) && itemUntouched(1)) << "items before the range shown were recalculated";
}
