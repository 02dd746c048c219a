#pragma once

#include "data/Services.h"
#include "shell/Journal.h"

#include <QMainWindow>

#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTableView;
class QTextBrowser;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What the main window's life cycle needs from the libraries above the shell.
struct MainWindowHooks
{
    // The stock-value queue: started at the first showing, stopped (its jobs run while the
    // connection is still open) first thing at the close. Without them the queue installed in
    // the services is resumed and drained.
    std::function<void()> startStockQueue;
    std::function<void()> stopStockQueue;
    // The backup program, started after the connection closed when the user asked for a backup
    // on exit.
    std::function<void()> startBackup;
};
MainWindowHooks& MainHooks();

// The main window: menus, tool bar, report pane, the tab strip with the journal, web and
// quick-search panes, and the status bar.
class TfrmMain : public QMainWindow, public IJournalView
{
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // IJournalView: reloads the journal and selects the voucher (0 selects nothing).
    void LoadJournal(int64_t transactId) override;
    void RefreshJournal();
    QDate JournalDate() const;

    void ShowJournalTab();
    void ShowWebTab();
    void ShowSearchTab();
    // 0 journal, 1 web, 2 search.
    int CurrentTab() const;

    // Dispatch of tagged entries and tree nodes.
    void N105Click(QObject* sender);
    void TreeViewDblClick();

    // Journal commands (Enter/double-click, Delete).
    void OpenSelectedVoucher();
    void DeleteSelectedVoucher();

    // Quick search.
    void btnSearchClick();
    void btnSearchOnToolbarClick();
    void SearchResHotSpotClick(const QString& link);

    // Help by context id; opens the page when it is installed.
    void AppHelp(int context);

    // Captions made of a title, " - " and the legal name get the current legal name.
    static void ApplyLegalNameToCaptions();
    void RebuildShortcutMenu();
    void ShowBusyText(const QString& text);

    JournalModel* journalModel() const { return m_journal; }
    // The close ran its sequence (stock-value queue, layout, journal, connection, backup).
    bool Closed() const { return m_closed; }

    // Controls by the names the tests and layouts use.
    QToolBar* ToolBar1;
    QWidget* Panel1;
    QTreeWidget* TreeView;
    QLabel* Image2;
    QWidget* pnlSearchToolbar;
    QLineEdit* eSearchTextOnToolbar;
    QStackedWidget* Content;
    QWidget* TrsView;
    QWidget* WebView;
    QWidget* SearchView;
    QDateEdit* ListDate;
    QComboBox* ListTransactType;
    QTableView* TransactView;
    QTextBrowser* WB;
    QLineEdit* eUrl;
    QLineEdit* eSearchText;
    QTextBrowser* SearchRes;
    QLabel* Label6;
    QMenu* mnuCompanyShortcut;
    QMenu* mnuMail;
    QAction* mnuViewReportPane;
    QAction* mnuViewToolbarBaseInfo;
    QAction* mnuViewToolBarOption;

signals:
    void firstShown();
    // The close sequence has run.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildReportPane();
    void buildTabs();
    void buildJournalPane();
    void buildWebPane();
    void buildSearchPane();
    void buildStatusBar();
    QAction* tagged(QMenu* menu, int id, const QString& caption);
    QAction* command(QMenu* menu, const QString& name, const QString& caption, std::function<void()> work);
    void restoreLayout();
    void saveLayout();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void rebuildMailMenu(QMenu* menu);
    void navigate(const QString& address);
    void goHome();
    void openVoucher(int64_t id, int kind);

    JournalModel* m_journal = nullptr;
    QSplitter* m_splitter = nullptr;
    bool m_shown = false;
    bool m_closed = false;
    bool m_searchStarted = false;
    bool m_bandBaseInfo = true;
    bool m_bandOption = true;
    QWidget* m_busy = nullptr;
    QLabel* m_panels[3] = {};
};

// The main window while one is up (the journal sink and the captions use it).
TfrmMain* MainForm();

inline const QString kMainSection = QStringLiteral("테사로장부 바코드");
inline const QString kQuitQuestion = QStringLiteral("프로그램을 종료하시겠습니까?");
inline const QString kShortcutMissing = QStringLiteral("선택한 사업장의 데이터를 찾을 수 없습니다.");
