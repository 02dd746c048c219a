/*
 * Exercises the shell's smaller windows through their public widgets: progress window, memo
 * dialog, login screen and about box, plus the check on web addresses. The memo dialog blocks its
 * caller, so a zero timer works in it from inside; the others are called and inspected directly.
 * The login tests share a fixture with one employee and one account, whose password is stored as a
 * hash. The user rights and the home page address are global, so the tests that set them clear
 * them at the end.
 */
#include "ShellFixture.h"

#include "data/Company.h"
#include "data/PasswordHash.h"
#include "shell/About.h"
#include "shell/Intro.h"
#include "shell/ProgressDlg.h"
#include "shell/Remark.h"
#include "shell/UpdateCheck.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ProgressWindow, DisablesTheOtherWindowsUntilClosedEvenAfterAFailure)
{
    QWidget other;
    other.show();
    // Never shown, so it stays enabled: only visible windows are blocked.
    QWidget hidden;
    // The block ends by throwing, without any call that closes the window, so the destructor of
    // dlg has to enable the others again.
    try {
        TModallessDlg dlg;
        dlg.Show(QStringLiteral("재고금액계산"), QStringLiteral("첫째 줄\r\n둘째 줄이 더 깁니다"));
        ASSERT_NE(dlg.Form, nullptr);
        EXPECT_EQ(dlg.Form->windowTitle(), QStringLiteral("재고금액계산"));
        EXPECT_FALSE(other.isEnabled());
        EXPECT_TRUE(hidden.isEnabled());
        const QFontMetrics fm(dlg.Form->Label1->font());
        // The width follows the widest line plus 64 pixels, so the message must be measured per
        // line, split at the line break.
        EXPECT_EQ(dlg.Form->width(), fm.horizontalAdvance(QStringLiteral("둘째 줄이 더 깁니다")) + 64);
        // No bar was asked for: it stays hidden, and setting it is harmless.
        EXPECT_FALSE(dlg.Form->ProgressBar1->isVisible());
        ASSERT_NE(dlg.ProgressBar, nullptr);
        dlg.ProgressBar->setValue(5);
        // The second label appears with the first SetMessage.
        EXPECT_FALSE(dlg.Form->Label2->isVisible());
        dlg.SetMessage(QStringLiteral("3/10 항목 남음"));
        EXPECT_TRUE(dlg.Form->Label2->isVisible());
        EXPECT_EQ(dlg.Form->Label2->text(), QStringLiteral("3/10 항목 남음"));
        throw std::runtime_error("job failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(other.isEnabled());
}

TEST(ProgressWindow, SinkShowsTheBarAndEnds)
{
    QWidget other;
    other.show();
    ProgressWindowSink sink;
    sink.Begin(QStringLiteral("자료 변환"), QStringLiteral("데이터베이스를 변환하고 있습니다."), 4);
    auto* dlg = qobject_cast<TfrmProgressDlgA*>(QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                                                   : nullptr);
    (void)dlg;
    TfrmProgressDlgA* shown = nullptr;
    // The sink offers no access to its window here, so it is looked up among the top-level
    // widgets; a hidden form does not count.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TfrmProgressDlgA*>(w); d && d->isVisible())
            shown = d;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->ProgressBar1->isVisible());
    sink.SetPosition(2);
    EXPECT_EQ(shown->ProgressBar1->value(), 2);
    sink.End();
    // End must release the other windows by itself, as the sink is still alive at this point.
    EXPECT_TRUE(other.isEnabled());
}

TEST(RemarkDialog, ChangesOnlyOnOkAndHoldsAtMost200Characters)
{
    struct Case
    {
        const char* name;
        // Runs inside the open dialog and has to close it, because nothing else does and
        // EditRemark would not return.
        std::function<void(TfrmRemark*)> act;
        QString expected;
        bool result;
    };
    const QString start = QStringLiteral("처음 메모");
    const Case cases[] = {
        {"ok",
         [](TfrmRemark* d) {
             d->eRemark->setPlainText(QStringLiteral("새 메모"));
             d->btnOk->click();
         },
         QStringLiteral("새 메모"), true},
        {"cancel",
         [](TfrmRemark* d) {
             d->eRemark->setPlainText(QStringLiteral("버릴 메모"));
             d->btnCancel->click();
         },
         start, false},
        {"escape",
         [](TfrmRemark* d) {
             d->eRemark->setPlainText(QStringLiteral("버릴 메모"));
             // The key goes to the text field, which must let it through to the dialog.
             QTest::keyClick(d->eRemark, Qt::Key_Escape);
         },
         start, false},
        {"too long",
         [](TfrmRemark* d) {
             d->eRemark->setPlainText(QString(150, u'가'));
             // setPlainText leaves the cursor at the start, so without this the typed letters
             // would land before the existing text.
             d->eRemark->moveCursor(QTextCursor::End);
             // 150 characters plus 80 typed make 230; the limit of 200 lets the first 50 in and
             // drops the other 30.
             QTest::keyClicks(d->eRemark, QString(80, u'a'));
             d->btnOk->click();
         },
         QString(150, u'가') + QString(50, u'a'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString text = start;
        // Queued before EditRemark blocks and run by the dialog's event loop; the captured locals
        // stay alive until that call returns.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmRemark*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("메모사항"));
            c.act(dialog);
        });
        EXPECT_EQ(EditRemark(text), c.result);
        // After cancel or Escape the caller's text is still the starting one, although the field
        // was changed.
        EXPECT_EQ(text, c.expected);
    }
}

class IntroLogin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ExecSQL("insert into employee (pkid, fullname) values (1, '김')");
        // The account belongs to employee 1 through empid, so that row is inserted first.
        ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (1, 'kim', :h:, 'N')")
                    .SetString("h", HashPassword(QStringLiteral("secret'1"))));
    }
    TestDatabase db;
    RecordingNotifier notes;
};

TEST_F(IntroLogin, RefusesEmptyAndWrongCredentialsThenLogsIn)
{
    // With true the window asks for credentials, and the status label stays hidden until the login
    // succeeds.
    TfrmIntro intro(QStringLiteral("테스트상사"), true);
    intro.show();
    EXPECT_TRUE(intro.Edit1->isVisible());
    EXPECT_FALSE(intro.Label3->isVisible());
    EXPECT_EQ(intro.Label4->text(), QStringLiteral("테스트상사"));

    struct Case
    {
        QString user, password, message;
    };
    // The third case differs from the password only in case, and the fourth names an unknown user;
    // both get the same message, which does not tell which part was wrong.
    for (const Case& c : {Case{QString(), QStringLiteral("x"), kEnterUserId}, Case{QStringLiteral("kim"), QString(), kEnterPassword},
                          Case{QStringLiteral("kim"), QStringLiteral("SECRET'1"), kLoginFailed},
                          Case{QStringLiteral("lee"), QStringLiteral("secret'1"), kLoginFailed}}) {
        // Emptied for each case, so the count of 1 below belongs to this click alone.
        notes.notices.clear();
        intro.Edit1->setText(c.user);
        intro.Edit2->setText(c.password);
        intro.btnOk->click();
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, c.message);
        EXPECT_FALSE(intro.LoggedIn);
    }
    intro.Edit1->setText(QStringLiteral("kim"));
    intro.Edit2->setText(QStringLiteral("secret'1"));
    intro.btnOk->click();
    EXPECT_TRUE(intro.LoggedIn);
    EXPECT_FALSE(intro.Edit1->isVisible());
    EXPECT_TRUE(intro.Label3->isVisible());
    // The login is already done, so this has to return without further input.
    EXPECT_TRUE(intro.WaitForLogin());
    // The list is global; what this login left in it must not reach later tests.
    UserRights.clear();
}

TEST_F(IntroLogin, EnterMovesOnAndEscapeCancels)
{
    TfrmIntro intro(QString(), true);
    intro.show();
    // Focus checks need an active window, since hasFocus is false in an inactive one.
    QApplication::setActiveWindow(&intro);
    intro.Edit1->setFocus();
    intro.Edit1->setText(QStringLiteral("kim"));
    QTest::keyClick(intro.Edit1, Qt::Key_Return);
    EXPECT_TRUE(intro.Edit2->hasFocus());
    intro.Edit2->setText(QStringLiteral("secret'1"));
    QTest::keyClick(intro.Edit2, Qt::Key_Return);
    EXPECT_TRUE(intro.btnOk->hasFocus());
    EXPECT_FALSE(intro.LoggedIn); // Enter in the password does not log in by itself
    // Escape must cancel from the button too, not just from the edit fields.
    QTest::keyClick(intro.btnOk, Qt::Key_Escape);
    EXPECT_TRUE(intro.Cancelled);
    EXPECT_FALSE(intro.WaitForLogin());
    EXPECT_TRUE(notes.notices.empty());
}

TEST_F(IntroLogin, WithoutSecureModeOnlyPictureNameAndStatusShow)
{
    // With false the window counts as logged in from the start, so WaitForLogin has nothing to
    // wait for.
    TfrmIntro intro(QStringLiteral("테스트상사"), false);
    intro.show();
    EXPECT_TRUE(intro.LoggedIn);
    EXPECT_FALSE(intro.Edit1->isVisible());
    EXPECT_FALSE(intro.btnOk->isVisible());
    EXPECT_TRUE(intro.Label3->isVisible());
    EXPECT_TRUE(intro.WaitForLogin());
    intro.SetStatus(QStringLiteral("거래 데이터를 읽는 중..."));
    EXPECT_EQ(intro.Label3->text(), QStringLiteral("거래 데이터를 읽는 중..."));
    EXPECT_FALSE(intro.Image1->pixmap().isNull());
}

TEST(AboutBox, ShowsVersionAndLegalName)
{
    TestDatabase db;
    // The row must exist before the box is built, because the label is checked without showing the
    // window.
    ExecSQL(TSQLStatement("insert into userinfo (legalname) values ('테스트상사')"));
    auto* about = new Tfrmabout;
    EXPECT_EQ(about->windowTitle(), QStringLiteral("테사로장부 바코드 정보"));
    EXPECT_EQ(about->lblVersion->text(), QStringLiteral("테사로장부 바코드 ") + GetVersionText());
    EXPECT_EQ(about->Label4->text(), QStringLiteral("테스트상사"));
    EXPECT_TRUE(about->testAttribute(Qt::WA_DeleteOnClose));
    // WA_DeleteOnClose acts only on closing, and the box is never closed here, so the test frees
    // it.
    delete about;
}

// The maker's pages have no address until the settings name the maker's site: the about box's
// link is hidden until then, and opens a page under that site once it is set.
TEST(AboutBox, ShowsTheUpgradeLinkOnlyWhenTheMakersSiteIsSet)
{
    TestDatabase db;
    // A site with or without a closing slash gives exactly one slash before the path, and an ftp
    // site counts as none.
    const struct
    {
        const char* site;
        const char* upgradePage; // "" for no page, the link hidden
    } cases[] = {
        {"", ""},
        {"ftp://www.example.com", ""},
        {"https://www.example.com/", "https://www.example.com/program_access/upgrade.asp"},
        {"http://www.example.com", "http://www.example.com/program_access/upgrade.asp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site);
        // Set before the box is built, as its link is checked right after construction.
        SetHomePageAddress(QString::fromLatin1(c.site));
        EXPECT_EQ(MakerPage(kUpgradePath), QString::fromLatin1(c.upgradePage));
        Tfrmabout about;
        // The box is never shown, so isVisible would be false in every case; isHidden tells
        // whether the link itself was hidden.
        EXPECT_EQ(about.btnCheckUpdate->isHidden(), qstrlen(c.upgradePage) == 0);
    }
    SetHomePageAddress(QString());
}

TEST(WebPages, OnlyHttpAndHttpsAreOpened)
{
    // Only refusals are tried, as an accepted address would open a page on the machine running the
    // tests.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "", "mailto:a@b"})
        EXPECT_FALSE(OpenWebPage(QString::fromLatin1(refused))) << refused;
}
