/*
 * Checks the small helpers the windows share: darkened colours, boxes kept off the input method,
 * the text question, the single-instance check and the error guard. Blocking dialogs are answered
 * by a zero timer queued beforehand, which fires inside the dialog's own event loop. The instance
 * tests put both instances in one process and let QSignalSpy turn the event loop while they wait
 * for a request. They share one instance name, so each first instance must be gone before the next
 * one starts.
 */
#include "shell/common/MessageNotifier.h"
#include "shell/common/SingleInstance.h"
#include "shell/common/Widgets.h"

#include "TestSupport.h"
#include "data/Errors.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Widgets, DarkenColor)
{
    // 95 percent of 255 is 242.25 and 243 is expected, so the fraction is not simply cut off the
    // result; 90 percent of 200 is exactly 180.
    EXPECT_EQ(DarkenColor(QColor(255, 255, 255), 95), QColor(243, 243, 243));
    EXPECT_EQ(DarkenColor(QColor(200, 100, 0), 90), QColor(180, 90, 0));
    EXPECT_EQ(DarkenColor(QColor(10, 20, 30), 100), QColor(10, 20, 30));
}

// A box kept from Korean input keeps its input method off as it takes and leaves the focus, also
// after a change that switches a line edit's back on (made read-only and writable again, its echo
// mode changed); a date box's is off in the line edit it types into. A second call adds nothing.
TEST(Widgets, KeepImeOffHoldsThroughFocusAndReadOnlyChanges)
{
    QWidget window;
    auto* code = new QLineEdit(&window);
    auto* name = new QLineEdit(&window);
    auto* date = new QDateEdit(&window);
    KeepImeOff(code);
    KeepImeOff(date);
    window.show();
    // Focus goes to a box only in an active window, so without this wait the setFocus calls below
    // would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto imeOn = [](const QWidget* w) { return w->testAttribute(Qt::WA_InputMethodEnabled); };
    EXPECT_FALSE(imeOn(code));
    EXPECT_TRUE(imeOn(name));
    code->setFocus();
    name->setFocus();
    EXPECT_FALSE(imeOn(code));
    code->setReadOnly(true);
    code->setReadOnly(false);
    EXPECT_FALSE(imeOn(code));
    code->setEchoMode(QLineEdit::Password);
    code->setEchoMode(QLineEdit::Normal);
    code->setFocus();
    EXPECT_FALSE(imeOn(code));
    date->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(imeOn(QApplication::focusWidget()));
    EXPECT_FALSE(imeOn(date));
    // A helper object hung on the box by the second call would raise this count.
    const qsizetype children = code->children().size();
    KeepImeOff(code);
    EXPECT_EQ(code->children().size(), children);
}

TEST(Widgets, AskTextReturnsTheEditedTextOnOkOnly)
{
    const auto answer = [](const QString& typed, const QString& button) {
        // The lambda copies both strings, because the caller's temporaries are gone when the timer
        // fires.
        QTimer::singleShot(0, [=] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QLineEdit*>(QStringLiteral("eText"))->setText(typed);
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                if (b->text() == button)
                    b->click();
        });
    };
    QString text = QStringLiteral("처음");
    answer(QStringLiteral("바뀐 값"), QStringLiteral("확인"));
    EXPECT_TRUE(AskText(QStringLiteral("제목"), QStringLiteral("입력하세요"), text));
    EXPECT_EQ(text, QStringLiteral("바뀐 값"));
    answer(QStringLiteral("버린 값"), QStringLiteral("취소"));
    // The accepted text goes in as the starting value and must come out untouched by the cancelled
    // edit.
    EXPECT_FALSE(AskText(QStringLiteral("제목"), QStringLiteral("입력하세요"), text));
    EXPECT_EQ(text, QStringLiteral("바뀐 값"));
}

TEST(Widgets, ASecondStartFindsTheFirstAndAsksItForward)
{
    SingleInstance first(QStringLiteral("TessaroTest"));
    EXPECT_FALSE(first.CheckAppAlreadyRunning());
    QSignalSpy spy(&first, &SingleInstance::activationRequested);
    SingleInstance second(QStringLiteral("TessaroTest"));
    EXPECT_TRUE(second.CheckAppAlreadyRunning());
    // The request reaches the first instance through the event loop, which wait() runs for up to
    // two seconds.
    EXPECT_TRUE(spy.wait(2000));
}

TEST(Widgets, TheInstanceSocketLivesInAPrivateFolder)
{
    const QString path = SingleInstance::SocketPath(QStringLiteral("TessaroTest"));
    ASSERT_FALSE(path.isEmpty());
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_EQ(folder.ownerId(), ::getuid());
    // All six bits for group and others must be clear: mode 0700 passes, 0750 does not.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_FALSE(folder.isSymLink());
}

TEST(Widgets, AnInstanceOfAnotherUserIsNeitherObeyedNorAGroundToEnd)
{
    // The peer's user id is what counts: a stand-in owner makes this user's peer a foreign one.
    {
        SingleInstance first(QStringLiteral("TessaroTest"));
        ASSERT_FALSE(first.CheckAppAlreadyRunning());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(QStringLiteral("TessaroTest"));
        // The user is set before the check, since the check is where the peer is judged.
        second.TrustOnlyUser(::getuid() + 1);
        EXPECT_FALSE(second.CheckAppAlreadyRunning()); // not given up: it listens itself
        // This passes only after the full 300 ms have gone by without a signal.
        EXPECT_FALSE(spy.wait(300));
    }
    {
        SingleInstance first(QStringLiteral("TessaroTest"));
        first.TrustOnlyUser(::getuid() + 1);
        ASSERT_FALSE(first.CheckAppAlreadyRunning());
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        SingleInstance second(QStringLiteral("TessaroTest"));
        // The result does not matter here, only that the first instance stays silent.
        second.CheckAppAlreadyRunning();
        EXPECT_FALSE(spy.wait(300)); // a foreign peer's request is dropped
    }
}

TEST(Widgets, GuardShowsTheErrorAndCarriesOn)
{
    RecordingNotifier notifier;
    EXPECT_FALSE(RunGuarded([] { throw AppError(QStringLiteral("저장할 수 없습니다.")); }));
    EXPECT_TRUE(RunGuarded([] {}));
    // Exactly one notice for two runs: the run that throws nothing must stay silent.
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, QStringLiteral("저장할 수 없습니다."));
}
