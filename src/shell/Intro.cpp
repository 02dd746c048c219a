/*
 * Shows a frameless window that either asks for user ID and password or displays a status line,
 * and holds its caller in a nested event loop until the login is decided. ShowIntroAndLogin
 * creates the window and waits; the button handlers set LoggedIn or Cancelled and then emit
 * decided, which ends the loop. g_intro holds the current window, so SetIntroStatus and CloseIntro
 * reach it without being handed a pointer.
 */
#include "shell/Intro.h"

#include "data/Company.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "shell/Artwork.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// A QPointer turns null by itself when the window is destroyed elsewhere, so the null checks below
// hold in that case too.
QPointer<TfrmIntro> g_intro;

QLabel* whiteBold(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}

} // namespace

TfrmIntro::TfrmIntro(const QString& legalName, bool secure, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmIntro"));
    setWindowTitle(kIntroCaption);
    setFixedSize(451, 325);
    setAutoFillBackground(true);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 451, 325);
    Image1->setPixmap(SplashPicture());
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label4 = whiteBold(legalName, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setGeometry(150, 168, 285, 24);

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setStyleSheet(QStringLiteral("color: white;"));
    Label3->setGeometry(24, 270, 403, 40);

    Label1 = whiteBold(QStringLiteral("사용자ID"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(110, 220, 70, 22);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(185, 220, 150, 22);
    Label2 = whiteBold(QStringLiteral("암호"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(110, 248, 70, 22);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setGeometry(185, 248, 150, 22);
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(185, 282, 72, 26);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(263, 282, 72, 26);

    // Key presses go to the focused child, not to the window, so the filter sits on each widget
    // that can hold the focus during login.
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(btnOk),
                       static_cast<QWidget*>(btnCancel)})
        w->installEventFilter(this);
    connect(btnOk, &QPushButton::clicked, this, &TfrmIntro::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmIntro::btnCancelClick);

    // Without secure mode the window starts out as logged in: the status line shows instead of the
    // input fields, and WaitForLogin returns true at once.
    LoggedIn = !secure;
    updateVisibility();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    g_intro = this;
}

TfrmIntro::~TfrmIntro() = default;

// The buttons (y 282 to 308) lie over the status label (y 270 to 310), so the two groups are never
// shown together.
void TfrmIntro::updateVisibility()
{
    const bool login = !LoggedIn;
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(Edit2), static_cast<QWidget*>(btnOk), static_cast<QWidget*>(btnCancel)})
        w->setVisible(login);
    Label3->setVisible(LoggedIn);
}

void TfrmIntro::btnOkClick()
{
    if (Edit1->text().isEmpty()) {
        AppNotifier().Show(kProductName, kEnterUserId, Notifier::Icon::Information);
        Edit1->setFocus();
        return;
    }
    if (Edit2->text().isEmpty()) {
        AppNotifier().Show(kProductName, kEnterPassword, Notifier::Icon::Information);
        Edit2->setFocus();
        return;
    }
    // A failed login does not emit decided, so WaitForLogin keeps running and the user can try
    // again.
    if (!Login(Edit1->text(), Edit2->text())) {
        Edit2->clear();
        AppNotifier().Show(kProductName, kLoginFailed, Notifier::Icon::Information);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    Edit2->clear();
    // The flag must be set before decided is emitted, because WaitForLogin reads it once the loop
    // has ended.
    LoggedIn = true;
    updateVisibility();
    emit decided();
}

void TfrmIntro::btnCancelClick()
{
    Cancelled = true;
    emit decided();
}

bool TfrmIntro::WaitForLogin()
{
    // The flags are tested first because a decision made before the loop starts would emit decided
    // with nothing connected, and the loop would then never quit.
    if (!LoggedIn && !Cancelled) {
        QEventLoop loop;
        connect(this, &TfrmIntro::decided, &loop, &QEventLoop::quit);
        if (Edit1->isVisible())
            Edit1->setFocus();
        loop.exec();
    }
    return LoggedIn && !Cancelled;
}

void TfrmIntro::SetStatus(const QString& text)
{
    // Pending paints run here so the text appears during long work in the caller; user input stays
    // queued and cannot start another action meanwhile.
    Label3->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Enter walks from ID to password to the OK button, and only a further Enter there submits; Escape
// cancels from any of the four widgets. Returning true keeps the widget from handling the same key
// a second time.
bool TfrmIntro::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            btnCancel->click();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else if (watched == Edit2)
                btnOk->setFocus();
            else if (watched == btnOk)
                btnOk->click();
            else if (watched == btnCancel)
                btnCancel->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmIntro::closeEvent(QCloseEvent* event)
{
    // Closing the window by the window manager counts as a cancel while the login is asked.
    if (!LoggedIn && !Cancelled)
        btnCancelClick();
    event->accept();
}

TfrmIntro* CurrentIntro()
{
    return g_intro;
}

void SetIntroStatus(const QString& text)
{
    if (g_intro)
        g_intro->SetStatus(text);
}

// Deletes the window at once rather than later, so it must not be called from one of the window's
// own handlers. g_intro is cleared first, so nothing reached while hiding or deleting finds the
// dying window.
void CloseIntro()
{
    if (g_intro) {
        TfrmIntro* intro = g_intro;
        g_intro = nullptr;
        intro->hide();
        delete intro;
    }
}

bool ShowIntroAndLogin()
{
    // An earlier window is removed first, so that g_intro does not lose track of one still on
    // screen.
    CloseIntro();
    auto* intro = new TfrmIntro(CompanyLegalName, UseSecureMode != 0);
    intro->show();
    QApplication::processEvents();
    const bool ok = intro->WaitForLogin();
    if (!ok)
        CloseIntro();
    return ok;
}
