/*
 * Drives the closing wizard through its pages and checks the place on disk afterwards. The fixture
 * creates a place with one partner and two transactions and opens it. Two tests register a handler
 * for the modal wizard and then dispatch its menu target: the handler presses the buttons while
 * the dispatch is still running, and the stored data is checked once it has returned. The last
 * test shows the wizard directly and measures the spacing of its log.
 */
#include "ModalDriver.h"
#include "TestSupport.h"
#include "support/LogLineGaps.h"

#include "data/Closing.h"
#include "data/Company.h"
#include "data/Schema.h"
#include "shell/Targets.h"
#include "stock/CloseWizard.h"
#include "stock/Register.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// A business place of its own, opened as the program opens one.
struct CloseWizardFixture : ::testing::Test
{
    CloseWizardFixture()
    {
        folder = dir.path() + QStringLiteral("/place");
        QDir().mkpath(folder);
        {
            // The inner block closes this connection before OpenCompany opens the same file. A
            // connection left open would also make the closing fail, as the second test shows.
            CreatePlaceFile(mdb());
            Database db;
            db.Open(mdb());
            ExecSQL(db, TSQLStatement("insert into busipart (alias, shortname) values ('P1', '일상사')"));
            // One transaction falls before the closing date of 2025-03-31 and one after it, so the
            // two rules for old and new transactions each have a row to act on.
            ExecSQL(db, TSQLStatement("insert into transactlog (entered) values ('2025-03-02'), ('2025-04-02')"));
        }
        OpenCompany(folder, false);
        RegisterStockWindows();
    }
    // The body runs before the members are destroyed, so the place is reset before QTemporaryDir
    // removes its folder.
    ~CloseWizardFixture() override { ResetPlaceState(); }

    QString mdb() const { return folder + QStringLiteral("/default.mdb"); }
    bool placeOpen() const
    {
        // The pointer is tested first because there is no connection while a closing runs.
        return DBConnectionOrNull() && DBConnectionOrNull()->FileName() == mdb() && DataFolder == folder;
    }
    static void chooseMarch2025(TfrmCloseWizard* w)
    {
        w->eCloseYear->setCurrentText(QStringLiteral("2025"));
        w->eCloseMonth->setCurrentText(QStringLiteral("03"));
    }

    QTemporaryDir dir;
    QString folder;
    RecordingNotifier notices;
};

} // namespace

TEST_F(CloseWizardFixture, PagesRunTheClosingAndTheMainWindowReopensThePlace)
{
    onModal<TfrmCloseWizard>([](TfrmCloseWizard* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("사업장 마감"));
        EXPECT_FALSE(w->btnPrev->isEnabled());
        EXPECT_TRUE(w->chkCopyTrsAfterCloseDate->isChecked());
        chooseMarch2025(w);
        w->btnNextClick();
        // Replaces the preset choice of copying later transactions, so the one of 2025-04-02 is
        // deleted too and the count below is 0.
        w->chkDeleteTrsAfterCloseDate->click();
        w->btnNextClick();
        EXPECT_EQ(w->StaticText1->text(),
                  QStringLiteral("마감일자: 2025-03-31\n마감일 이전 거래: 이월 자료로 변환후 모두 삭제\n마감일 이후 거래: "
                                 "모두 삭제\n\n마감 작업을 수행하기 전에 현재 데이터의 사본이 자동으로 생성되므로, "
                                 "\n이전 자료도 쉽게 확인할 수 있습니다."));
        EXPECT_TRUE(w->btnPrev->isEnabled());
        // This press starts the closing and returns when it has ended, so the log and the progress
        // bar can be checked at once.
        w->btnNextClick();
        EXPECT_EQ(w->PageIndex(), 3);
        EXPECT_EQ(w->LogLines().last(), kClosingDoneLine);
        EXPECT_EQ(w->ProgressBar->value(), 100);
        EXPECT_EQ(DBConnectionOrNull(), nullptr); // reopened only once the wizard is done
        EXPECT_TRUE(w->btnNext->isEnabled());
        EXPECT_FALSE(w->btnPrev->isEnabled());
        EXPECT_FALSE(w->btnCancel->isEnabled());
        w->btnNextClick();
        EXPECT_TRUE(w->Label20->text().contains(QStringLiteral("마감(2025-03)")));
        EXPECT_EQ(w->btnNext->text(), QStringLiteral("마침 >"));
        EXPECT_FALSE(w->btnPrev->isEnabled());
        EXPECT_FALSE(w->btnCancel->isEnabled());
        // The last press closes the wizard, which lets DispatchTarget return and the place be
        // reopened.
        w->btnNextClick();
    });
    EXPECT_TRUE(DispatchTarget(970102));
    ASSERT_TRUE(placeOpen());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/마감(2025-03)/default.mdb")).isFile());
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from transactlog")), 0);
    // The one partner gets one opening row in place of the deleted transactions.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from receivepay where transactid = -1")), 1);
}

TEST_F(CloseWizardFixture, RefusalsKeepTheWizardAndAFailedRunStillReopensThePlace)
{
    // Declared outside the handler so that it holds the file until the test ends. The place is
    // thus reopened while the other connection is still there.
    Database other;
    onModal<TfrmCloseWizard>([&](TfrmCloseWizard* w) {
        // No month chosen: told so on the way to the summary, and back at the month.
        w->eCloseMonth->setCurrentIndex(-1);
        w->btnNextClick();
        w->btnNextClick();
        EXPECT_EQ(w->PageIndex(), 0);
        ASSERT_FALSE(notices.notices.empty());
        EXPECT_EQ(notices.notices.back().text, kClosingNoMonthMessage);

        // Another program holds the place: the run fails, Back and Cancel are offered again.
        other.Open(mdb(), OpenMode::Shared);
        chooseMarch2025(w);
        // Three presses: past the month, past the choices to the summary, and then the run itself.
        w->btnNextClick();
        w->btnNextClick();
        w->btnNextClick();
        EXPECT_EQ(w->PageIndex(), 3);
        EXPECT_TRUE(w->LogLines().join(u'\n').contains(kDbInUseMessage));
        EXPECT_FALSE(w->btnNext->isEnabled());
        EXPECT_TRUE(w->btnCancel->isEnabled());
        w->btnCancelClick();
    });
    EXPECT_TRUE(DispatchTarget(970102));
    EXPECT_TRUE(placeOpen());
    // A failed run must leave no copy folder behind and both transactions in place.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/마감(2025-03)")));
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from transactlog")), 2);
}

// The closing's log keeps room between its Korean lines: the blank between two lines is at least
// half a line's height.
TEST_F(CloseWizardFixture, TheLogKeepsItsKoreanLinesApart)
{
    TfrmCloseWizard w;
    w.show();
    w.Notebook->setCurrentIndex(3);
    WizardMemo log(w.Memo1);
    for (int i = 0; i < 4; ++i)
        log.Add(QStringLiteral("마감일 이전 거래를 이월 자료로 변환합니다."));
    // Layout and painting wait in the event queue, so they have to be processed before the drawn
    // lines are measured.
    QCoreApplication::processEvents();
    const QList<QPair<int, int>> bands = InkBands(w.Memo1);
    // Four lines must give four separate bands. Lines that touched would merge into fewer, and the
    // gap below would then be measured between the wrong ones.
    ASSERT_EQ(bands.size(), 4);
    EXPECT_GE(NarrowestLineGapPercent(bands), 50);
}
