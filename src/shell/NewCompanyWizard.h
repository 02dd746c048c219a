#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// The picture on every page of the business-place wizards (our own artwork).
QPixmap WizardDefaultPicture();

// Pages of a wizard: a picture at the left, a heading and the page's own controls.
QWidget* MakeWizardPage(const QString& heading, QWidget* content);

// The log of a wizard's run: lines added, the last one rewritten, the window kept alive.
class WizardMemo
{
public:
    explicit WizardMemo(QPlainTextEdit* memo) : m_memo(memo) {}
    void Clear();
    void Add(const QString& line);
    void RewriteLast(const QString& line);
    const QStringList& Lines() const { return m_lines; }

private:
    void show();

    QPlainTextEdit* m_memo;
    QStringList m_lines;
};

// "새 사업장 마법사": the business place's name, its folder and, optionally, a business place whose
// master data it imports; the run makes the folder, the database, its name and key.
class TfrmCompanyWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCompanyWizard(QWidget* parent = nullptr);

    void btnNextClick();
    void btnPrevClick();
    void btnCancelClick();
    // The run of the creation page.
    void CreateCompany();
    int PageIndex() const;
    // The shared connection was closed by a run: a business place must be opened again,
    // whatever the wizard's result.
    bool ConnectionClosed() const { return m_connectionClosed; }
    const QStringList& LogLines() const { return m_log.Lines(); }

    QString DatabaseKey;

    QStackedWidget* Notebook;
    QLineEdit* eCompanyName;
    QLineEdit* eTargetDir;
    QToolButton* btnTargetDir;
    QLineEdit* eImportDir;
    QToolButton* btnImportDir;
    QLabel* StaticText1;
    QPlainTextEdit* Memo1;
    QCheckBox* eConnectNow;
    QCheckBox* eAddToFavorite;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnCancel;

public slots:
    void reject() override;

private:
    void setPage(int page);
    void updateNext();
    void setButtons(bool enabled);

    WizardMemo m_log;
    bool m_running = false;
    bool m_connectionClosed = false;
};

// The menu entry "새 사업장(&N)..." after its right: shows the wizard and opens a business place
// afterwards (the new one or the current one); the shortcut menu is rebuilt by the caller.
void ShowCompanyWizard();

// What follows the wizard: with OK, the shortcut when asked for and the new or the current
// business place; without OK, the current business place again once a run closed the connection.
struct CompanyWizardResult
{
    bool ok = false;
    bool connectionClosed = false;
    bool addToFavorite = false;
    bool connectNow = false;
    QString name;
    QString target;
    QString key;
};
void FinishCompanyWizard(const CompanyWizardResult& result);
