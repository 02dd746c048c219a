#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The splash and login window shown while a business place opens: the picture, the legal name,
// a status line, and the user ID and password when the business place asks for a login.
class TfrmIntro : public QWidget
{
    Q_OBJECT
public:
    // secure: UseSecureMode is not 0.
    TfrmIntro(const QString& legalName, bool secure, QWidget* parent = nullptr);
    ~TfrmIntro() override;

    bool LoggedIn = false;
    bool Cancelled = false;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();
    void btnCancelClick();
    // Runs the event loop until the user has logged in or cancelled. True when logged in.
    bool WaitForLogin();
    void SetStatus(const QString& text);

signals:
    void decided();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void updateVisibility();
};

// The splash window that is up, if any; start-up and the business-place switch set it.
TfrmIntro* CurrentIntro();
// Writes the status line of the splash window that is up, and lets it repaint.
void SetIntroStatus(const QString& text);
// Closes and frees the splash window that is up.
void CloseIntro();
// Shows the splash window for the open business place and waits for the login. The window stays
// up when the user logged in (CloseIntro ends it); a cancel closes it. True when logged in.
bool ShowIntroAndLogin();

inline const QString kIntroCaption = QStringLiteral("안녕하세요. 테사로장부 입니다.");
inline const QString kEnterUserId = QStringLiteral("사용자ID를 입력하세요.");
inline const QString kEnterPassword = QStringLiteral("암호를 입력하세요.");
inline const QString kLoginFailed = QStringLiteral("사용자ID와 암호가 일치하지 않습니다.");
