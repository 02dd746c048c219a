#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

// The picture on every page of the business-place wizards (our own artwork).
QPixmap WizardDefaultPicture();

// Pages of a wizard: a picture at the left, a heading and the page's own controls.
QWidget* MakeWizardPage(const QString& heading, QWidget* content);

// The log of a wizard's run: lines added, the last one rewritten, the window kept alive.
class WizardMemo
{
public:
    explicit WizardMemo(QTextEdit* memo) : m_memo(memo) {}
    void Clear();
    void Add(const QString& line);
    void RewriteLast(const QString& line);
    const QStringList& Lines() const { return m_lines; }

private:
    void show();

    QTextEdit* m_memo;
    QStringList m_lines;
};

struct WizardLog;

// A page's controls stacked top-down, the rest of the height left empty.
QWidget* WizardColumn(std::initializer_list<QWidget*> widgets);

// The Back/Next/Cancel notebook of the business-place wizards. The last page is left only by
// finishing; a run page disables the buttons while it works and gives them back if it fails.
class NotebookWizard : public QDialog
{
    Q_OBJECT
public:
    void btnNextClick();
    void btnPrevClick();
    void btnCancelClick();
    int PageIndex() const;
    // The shared connection was closed by a run: a business place must be opened again,
    // whatever the wizard's result.
    bool ConnectionClosed() const { return m_connectionClosed; }
    const QStringList& LogLines() const { return m_log.Lines(); }

    QStackedWidget* Notebook;
    QTextEdit* Memo1 = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void reject() override;

protected:
    NotebookWizard(const QString& caption, int pageCount, QWidget* parent);

    // The run page's log; made where the page is built so the tab order follows the pages.
    void makeMemo();
    // The run page's contents: the log (made here) above the progress bar.
    QWidget* makeRunPage(QProgressBar* bar);
    // The button row under the notebook, after the pages for the same reason.
    void addButtons();
    void setPage(int page);
    // What a page does once shown, after the buttons were set for it.
    virtual void pageShown(int page) = 0;
    // False keeps [다음] on the page (the page has said why).
    virtual bool canLeave(int /*page*/) { return true; }
    void setButtons(bool enabled);
    WizardLog runLog();
    // A run that threw: logged, announced, and Back and Cancel offered again.
    void runFailed(const std::exception& e);

    const QString m_caption;
    WizardMemo m_log;
    bool m_running = false;
    bool m_connectionClosed = false;

private:
    const int m_pageCount;
};

// "새 사업장 마법사": the business place's name, its folder and, optionally, a business place whose
// master data it imports; the run makes the folder, the database, its name and key.
class TfrmCompanyWizard : public NotebookWizard
{
    Q_OBJECT
public:
    explicit TfrmCompanyWizard(QWidget* parent = nullptr);

    // The run of the creation page.
    void CreateCompany();
    // The folder typed on its page (a leading "~" is the home folder).
    QString TargetFolder() const;

    QString DatabaseKey;
    // The template the place is made from; empty for the program's default.dat.
    QString TemplateFile;

    QLineEdit* eCompanyName;
    QLineEdit* eTargetDir;
    QToolButton* btnTargetDir;
    QLineEdit* eImportDir;
    QToolButton* btnImportDir;
    QLabel* StaticText1;
    QCheckBox* eConnectNow;
    QCheckBox* eAddToFavorite;

protected:
    void pageShown(int page) override;
    bool canLeave(int page) override;

private:
    void updateNext();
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

// The wizard at a start without a business place: nothing is open yet, so the place made is
// the one the start opens (the wizard leaves out its connect box). Its folder and add box.
struct DataFolderChoice;
DataFolderChoice MakeCompanyAtStart();
