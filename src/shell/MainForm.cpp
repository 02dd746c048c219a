/*
 * Builds the application's main window and turns clicks, keys and menu choices into calls on
 * targets, vouchers, search pages and the journal grid. The constructor creates the widgets in
 * dependency order and then restores the saved layout; the first show event runs FormShow, which
 * publishes the window as the journal service and loads the first rows. Menu and tool bar actions
 * reach the dispatcher either through a tag property read at click time or through a captured id.
 * The journal is loaded into a model that the grid displays, and vouchers are opened or deleted by
 * the id and kind of the current row. Closing asks first if so configured, then stops the stock
 * queue, saves the layout, closes the database and starts a backup, in that order.
 */
#include "shell/MainForm.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Preference.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/About.h"
#include "shell/Artwork.h"
#include "shell/CompanyShortcuts.h"
#include "shell/Intro.h"
#include "shell/Options.h"
#include "shell/QuickSearch.h"
#include "shell/Targets.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "shell/print/PrintSetup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Set by the constructor; QPointer turns null by itself when the window is destroyed, so callbacks
// that outlive the window test it instead of holding a dangling pointer.
QPointer<TfrmMain> g_main;

// A viewer that loads nothing from files or the network: the hit bullet is drawn, anything
// else stays empty.
class LocalBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // The base class is deliberately not called: its implementation is what would read the named
    // file.
    QVariant loadResource(int type, const QUrl& name) override
    {
        // Matched by the end of the name, so it does not matter which path the page writes in
        // front of the picture's file name.
        if (type == QTextDocument::ImageResource && name.toString().endsWith(QLatin1String("box1.gif")))
            return HitBulletPicture();
        // An invalid variant tells the text document that the resource does not exist.
        return QVariant();
    }
};

// The dynamic property that carries a target id on tagged actions. The mail and company entries
// store their list index under the same name, but they have handlers of their own and do not go
// through N105Click.
const char* const kTagProperty = "tag";

QString webStartPage()
{
    return QStringLiteral("<html><body><center><p><font size=2 color=#000000>") + kProductName +
           QStringLiteral("<br><br>주소를 입력하고 [이동]을 누르면 웹 브라우저에서 열립니다.</font></center></body></html>");
}

// The viewer draws a solid border on all four sides of a cell where the page asks for one
// side only; the rules of the page become thin bands instead.
QString forViewer(QString page)
{
    // These are plain text replacements and depend on the exact spelling in the page's style
    // sheet: with a space after a colon, for instance, the rule would no longer match and would
    // pass through unchanged.
    page.replace(QStringLiteral("border-style:solid;"), QString());
    // The colour is inserted just after the height, so the remainder of the original rule stays in
    // force behind it.
    page.replace(QStringLiteral(".LineBox{height:1px;"),
                 QStringLiteral(".LineBox{height:1px;font-size:1px;background-color:#86A6F0;"));
    page.replace(QStringLiteral(".TitleBox{height:20px;"),
                 QStringLiteral(".TitleBox{height:20px;background-color:#eef2f8;"));
    return page;
}

// Restores the cursor and the grid whatever happens while the journal is rebuilt.
class JournalBusy
{
public:
    // Create it as a local before any work that may throw. The grid is not owned and has to
    // outlive this object.
    explicit JournalBusy(QTableView* grid) : m_grid(grid)
    {
        // Override cursors form a stack, so this one needs exactly one restore, which the
        // destructor gives.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_grid->setUpdatesEnabled(false);
    }
    ~JournalBusy()
    {
        m_grid->setUpdatesEnabled(true);
        // The focus goes to the grid only when it can be used. ShowWebTab and ShowSearchTab
        // disable the journal page, which disables the grid too, so a reload behind another tab
        // does not pull the focus away from that tab.
        if (m_grid->isEnabled() && m_grid->isVisible())
            m_grid->setFocus();
        QApplication::restoreOverrideCursor();
    }

private:
    QTableView* m_grid;
};

} // namespace

// One shared set of hooks, returned by reference so that callers can install their functions. A
// hook may be left empty: the users below test it first and either fall back on the registered
// service or skip the step.
MainWindowHooks& MainHooks()
{
    static MainWindowHooks hooks;
    return hooks;
}

// Null before the window is constructed and again after it is gone, so callers have to test the
// result.
TfrmMain* MainForm()
{
    return g_main;
}

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kProductName);
    setMinimumWidth(800);
    setFont(QFont(QStringLiteral("굴림"), 9));
    SetHelpContext(this, 1000);
    g_main = this;

    // Must exist before buildTabs, because buildJournalPane attaches it to the grid there.
    m_journal = new JournalModel(this);
    // The menus can come before the panes they control, since their handlers touch Panel1 and the
    // tabs only when triggered. The report pane's close button and restoreLayout rely on the menu
    // actions made here.
    buildMenus();
    buildToolBar();

    auto* central = new QWidget(this);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    centralLayout->addWidget(m_splitter);
    setCentralWidget(central);
    // Added to the splitter before the tabs, which makes it index 0 on the left; the stretch
    // factors and sizes in buildTabs count on that order.
    buildReportPane();
    buildTabs();
    buildStatusBar();

    // The handler is global and can be called at any time, so it goes through g_main rather than
    // capturing this. The destructor takes it out again.
    SetBusyTextHandler([](const QString& text) {
        if (g_main)
            g_main->ShowBusyText(text);
    });
    // Needs Panel1 and the view menu's actions, so it comes after all the build steps.
    restoreLayout();
    ShowJournalTab();
    // The report tree may have no groups, in which case nothing is selected.
    if (QTreeWidgetItem* first = TreeView->topLevelItem(0)) {
        first->setExpanded(true);
        TreeView->setCurrentItem(first);
    }
}

TfrmMain::~TfrmMain()
{
    SetBusyTextHandler(nullptr);
    // FormClose does the same on a normal close; this covers a window destroyed without one. The
    // comparison leaves another object's registration alone.
    if (AppServices().Journal == this)
        AppServices().Journal = nullptr;
    UserRights.clear();
}

// ---- menus and tool bar

QAction* TfrmMain::tagged(QMenu* menu, int id, const QString& caption)
{
    auto* a = menu->addAction(caption);
    a->setObjectName(QStringLiteral("mnu%1").arg(id));
    a->setProperty(kTagProperty, id);
    // The action itself is passed on and its tag is read at the click, so the property set above
    // decides what is opened.
    connect(a, &QAction::triggered, this, [this, a] { N105Click(a); });
    return a;
}

QAction* TfrmMain::command(QMenu* menu, const QString& name, const QString& caption, std::function<void()> work)
{
    // Without a menu the action belongs to the window instead, and the caller has to place it
    // somewhere.
    auto* a = menu ? menu->addAction(caption) : new QAction(caption, this);
    a->setObjectName(name);
    // The work is moved into the connection and runs under RunGuarded, so callers pass a bare
    // function and need no error handling of their own.
    connect(a, &QAction::triggered, this, [work = std::move(work)] { RunGuarded(work); });
    return a;
}

void TfrmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // A null parent puts the menu on the menu bar, otherwise it becomes a submenu of the parent.
    const auto menu = [&](QMenu* parent, const QString& name, const QString& caption) {
        QMenu* m = parent ? parent->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(name);
        return m;
    };
    // Unlike tagged, this captures the id and goes straight to DispatchTarget, and the action gets
    // a name of its own. The id must be in the target table, because the caption is read from the
    // entry found.
    const auto dispatchEntry = [this](QMenu* m, const QString& name, int id) {
        const TargetEntry* t = FindTarget(id);
        return command(m, name, t->menuCaption, [id] { DispatchTarget(id); });
    };

    // 파일
    QMenu* file = menu(nullptr, QStringLiteral("mnuFile"), QStringLiteral("파일"));
    // The shortcut menu is rebuilt after the selection so that its entries and their indexes match
    // CompanyList as it then stands.
    command(file, QStringLiteral("N19"), QStringLiteral("사업장 선택(&O)..."), [this] {
        SelectCompany();
        RebuildShortcutMenu();
    });
    // Must be assigned before the call below, which fills the menu through this member.
    mnuCompanyShortcut = menu(file, QStringLiteral("mnuCompanyShortcut"), QStringLiteral("사업장 바로가기(&F)"));
    RebuildShortcutMenu();
    file->addSeparator();
    command(file, QStringLiteral("N15"), QStringLiteral("인쇄설정..."), [] { ExecutePrinterSetup(MainForm()); });
    tagged(file, 2010, FindTarget(2010)->menuCaption);
    file->addSeparator();
    // Goes through closeEvent, so the quit question and the closing steps apply here as well.
    command(file, QStringLiteral("N22"), QStringLiteral("종료"), [this] { close(); });

    // 기초자료
    QMenu* base = menu(nullptr, QStringLiteral("mnuBase"), QStringLiteral("기초자료"));
    for (int id : {1010, 1020, 1030, 1040, 1060, 1070})
        tagged(base, id, FindTarget(id)->menuCaption);
    base->addSeparator();
    QMenu* carry = menu(base, QStringLiteral("mnuCarryOver"), QStringLiteral("초기 이월작업"));
    dispatchEntry(carry, QStringLiteral("N83"), 4101);
    dispatchEntry(carry, QStringLiteral("N84"), 4102);
    dispatchEntry(carry, QStringLiteral("N85"), 4103);
    dispatchEntry(carry, QStringLiteral("N86"), 4104);
    dispatchEntry(carry, QStringLiteral("N87"), 4105);
    dispatchEntry(carry, QStringLiteral("N148"), 4107);

    // 편집
    QMenu* edit = menu(nullptr, QStringLiteral("mnuEdit"), QStringLiteral("편집"));
    QMenu* newVoucher = menu(edit, QStringLiteral("mnuNewVoucher"), QStringLiteral("새 전표 작성"));
    dispatchEntry(newVoucher, QStringLiteral("N7"), 10);
    dispatchEntry(newVoucher, QStringLiteral("N6"), 20);
    dispatchEntry(newVoucher, QStringLiteral("N8"), 30);
    dispatchEntry(newVoucher, QStringLiteral("N9"), 40);
    dispatchEntry(newVoucher, QStringLiteral("N10"), 50);
    dispatchEntry(newVoucher, QStringLiteral("N132"), 70);
    edit->addSeparator();
    QAction* n13 = command(edit, QStringLiteral("N13"), QStringLiteral("선택된 전표 수정"), [this] { OpenSelectedVoucher(); });
    QAction* n14 = command(edit, QStringLiteral("N14"), QStringLiteral("선택된 전표 삭제"), [this] { DeleteSelectedVoucher(); });
    // Editing and deleting act on the grid's current row, so both are offered only while the
    // journal, tab 0, is in front. The state is set each time the menu opens, so switching tabs
    // need not update it.
    connect(edit, &QMenu::aboutToShow, this, [this, n13, n14] {
        n13->setEnabled(CurrentTab() == 0);
        n14->setEnabled(CurrentTab() == 0);
    });

    // 보고서
    QMenu* reports = menu(nullptr, QStringLiteral("mnuReport"), QStringLiteral("보고서"));
    // The leaves carry captions only; the id for the tag is looked up from the caption. The tree
    // in the report pane uses captions too, but resolves them at the double click.
    for (const ReportGroup& g : ReportMenuGroups()) {
        QMenu* group = reports->addMenu(g.caption);
        for (const QString& leaf : g.leaves)
            tagged(group, CaptionToTargetId(leaf), leaf);
    }

    // 보기
    QMenu* view = menu(nullptr, QStringLiteral("mnuView"), QStringLiteral("보기"));
    QMenu* bands = menu(view, QStringLiteral("mnuViewToolbar"), QStringLiteral("도구모음(&T)"));
    mnuViewToolbarBaseInfo = bands->addAction(QStringLiteral("기초자료"));
    mnuViewToolbarBaseInfo->setObjectName(QStringLiteral("mnuViewToolbarBaseInfo"));
    mnuViewToolbarBaseInfo->setCheckable(true);
    // The triggered signal comes from the user's choice and not from setChecked, so the code that
    // sets the marks when the menu opens does not run this handler.
    connect(mnuViewToolbarBaseInfo, &QAction::triggered, this, [this](bool on) { m_bandBaseInfo = on; });
    mnuViewToolBarOption = bands->addAction(QStringLiteral("환경설정"));
    mnuViewToolBarOption->setObjectName(QStringLiteral("mnuViewToolBarOption"));
    mnuViewToolBarOption->setCheckable(true);
    connect(mnuViewToolBarOption, &QAction::triggered, this, [this](bool on) { m_bandOption = on; });
    mnuViewReportPane = bands->addAction(QStringLiteral("보고서창"));
    mnuViewReportPane->setObjectName(QStringLiteral("mnuViewReportPane"));
    mnuViewReportPane->setCheckable(true);
    connect(mnuViewReportPane, &QAction::triggered, this, [this](bool on) { Panel1->setVisible(on); });
    view->addSeparator();
    command(view, QStringLiteral("N152"), QStringLiteral("종합전표"), [this] { ShowJournalTab(); });
    command(view, QStringLiteral("N67"), QStringLiteral("인터넷연결"), [this] {
        ShowWebTab();
        goHome();
    });
    mnuMail = menu(view, QStringLiteral("mnuMail"), QStringLiteral("메일확인"));
    command(view, QStringLiteral("N149"), QStringLiteral("빠른찾기"), [this] { ShowSearchTab(); });
    // The marks are taken from the real state at each opening, because the report pane can also be
    // closed with its own button. The mail accounts are read again for the same reason: they can
    // change while the window is open.
    connect(view, &QMenu::aboutToShow, this, [this] {
        mnuViewToolbarBaseInfo->setChecked(m_bandBaseInfo);
        mnuViewToolBarOption->setChecked(m_bandOption);
        mnuViewReportPane->setChecked(Panel1->isVisible());
        rebuildMailMenu(mnuMail);
    });
    // Filled once here as well, so the submenu has its entries before the view menu is first
    // opened.
    rebuildMailMenu(mnuMail);

    // 관리
    QMenu* manage = menu(nullptr, QStringLiteral("mnuManage"), QStringLiteral("관리"));
    tagged(manage, 1050, FindTarget(1050)->menuCaption);
    QMenu* quote = menu(manage, QStringLiteral("mnuQuote"), QStringLiteral("견적서 관리"));
    tagged(quote, 210101, FindTarget(210101)->menuCaption);
    tagged(quote, 210102, FindTarget(210102)->menuCaption);
    dispatchEntry(manage, QStringLiteral("N71"), 100103);
    QMenu* adjust = menu(manage, QStringLiteral("mnuAdjust"), QStringLiteral("관리 및 조정"));
    dispatchEntry(adjust, QStringLiteral("N128"), 4106);
    dispatchEntry(adjust, QStringLiteral("N88"), 980101);
    QMenu* place = menu(manage, QStringLiteral("mnuPlace"), QStringLiteral("사업장 관리"));
    dispatchEntry(place, QStringLiteral("N142"), 970101);
    dispatchEntry(place, QStringLiteral("N147"), 970102);
    dispatchEntry(place, QStringLiteral("N154"), 970103);

    // 도움말
    QMenu* help = menu(nullptr, QStringLiteral("mnuHelpMenu"), QStringLiteral("도움말"));
    command(help, QStringLiteral("mnuHelp"), QStringLiteral("도움말"), [this] { AppHelp(1000); });
    // The maker's pages are offered only where the settings name the maker's site.
    const bool site = !MakerPage().isEmpty();
    command(help, QStringLiteral("N110"), kProductName + QStringLiteral(" 홈페이지"),
            [] { OpenWebPage(MakerPage()); })
        ->setVisible(site);
    command(help, QStringLiteral("N108"), QStringLiteral("서비스 센타로 가기"),
            [] { OpenWebPage(MakerPage(kSupportPath)); })
        ->setVisible(site);
    command(help, QStringLiteral("mnuAbout"), kProductName + QStringLiteral(" 정보"), [this] {
        auto* about = new Tfrmabout(this);
        about->exec();
    });
}

void TfrmMain::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMinimumHeight(45);

    // Creates and names the action but connects nothing; the two helpers below differ in how the
    // click is handled.
    const auto addTool = [this](const QString& name, ToolIcon icon, const QString& text, const QString& hint) {
        QAction* a = ToolBar1->addAction(ToolBarIcon(icon), text);
        a->setObjectName(name);
        a->setToolTip(hint);
        return a;
    };
    const auto tool = [this, addTool](const QString& name, ToolIcon icon, const QString& text, const QString& hint,
                                      std::function<void()> work) {
        QAction* a = addTool(name, icon, text, hint);
        connect(a, &QAction::triggered, this, [work = std::move(work)] { RunGuarded(work); });
        return a;
    };
    // Tool buttons for tagged targets share N105Click with the menu entries, so both take the same
    // path. As with the menus, the id must be known to FindTarget.
    const auto tagTool = [this, addTool](int id, ToolIcon icon) {
        const TargetEntry* t = FindTarget(id);
        QAction* a = addTool(QStringLiteral("tb%1").arg(id), icon, t->toolCaption, t->toolCaption);
        a->setProperty(kTagProperty, id);
        connect(a, &QAction::triggered, this, [this, a] { N105Click(a); });
    };
    tagTool(1010, ToolIcon::Partner);
    tagTool(1020, ToolIcon::Item);
    ToolBar1->addSeparator();
    // The id is both the voucher kind and the target to dispatch. The texts are UTF-8 and decoded
    // as such below, while the object names are plain ASCII.
    const struct
    {
        const char* name;
        int id;
        ToolIcon icon;
        const char* text;
        const char* hint;
        Qt::Key key;
    } vouchers[] = {
        {"actSale", 10, ToolIcon::Sale, "매출", "매출전표", Qt::Key_F5},
        {"actPurchase", 20, ToolIcon::Purchase, "매입", "매입전표", Qt::Key_F6},
        {"actReceive", 30, ToolIcon::Receive, "수금", "수금전표", Qt::Key_F7},
        {"actPay", 40, ToolIcon::Pay, "지급", "지급전표", Qt::Key_F8},
        {"actInout", 50, ToolIcon::InOut, "입출금", "입출금(경비)전표", Qt::Key_F9},
    };
    for (const auto& v : vouchers) {
        // Copied so that the handler holds its own value; the table and the loop variable are gone
        // once this method returns.
        const int id = v.id;
        QAction* a = tool(QString::fromLatin1(v.name), v.icon, QString::fromUtf8(v.text), QString::fromUtf8(v.hint),
                          [id] { DispatchTarget(id); });
        a->setShortcut(QKeySequence(v.key));
        // The key works wherever the focus is inside the main window, but not while another window
        // is active.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    ToolBar1->addSeparator();
    tagTool(2010, ToolIcon::Options);
    tool(QStringLiteral("tbQuickSearch"), ToolIcon::Search, QStringLiteral("빠른찾기"), kSearchHint,
         [this] { btnSearchOnToolbarClick(); });
    tagTool(210102, ToolIcon::Quote);
}

void TfrmMain::buildReportPane()
{
    Panel1 = new QWidget(m_splitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(Panel1);
    header->setObjectName(QStringLiteral("pnlReportHeader"));
    header->setStyleSheet(QStringLiteral("#pnlReportHeader { background: #1d3a5f; } QLabel { color: white; }"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 3, 3, 3);
    auto* label = new QLabel(QStringLiteral("보고서"), header);
    label->setObjectName(QStringLiteral("Label2"));
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    auto* closeButton = new QToolButton(header);
    closeButton->setObjectName(QStringLiteral("SpeedButton2"));
    closeButton->setText(QStringLiteral("×"));
    closeButton->setAutoRaise(true);
    closeButton->setStyleSheet(QStringLiteral("color: white;"));
    // Hiding the pane here bypasses the menu, so its check mark is cleared by hand.
    connect(closeButton, &QToolButton::clicked, this, [this] {
        Panel1->hide();
        mnuViewReportPane->setChecked(false);
    });
    headerLayout->addWidget(label, 1);
    headerLayout->addWidget(closeButton);
    layout->addWidget(header);

    TreeView = new QTreeWidget(Panel1);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setExpandsOnDoubleClick(true);
    for (const ReportGroup& g : ReportTreeGroups()) {
        // Constructing an item with a parent attaches it, and the tree owns it from then on; no
        // further call is needed.
        auto* group = new QTreeWidgetItem(TreeView, QStringList(g.caption));
        for (const QString& leaf : g.leaves)
            new QTreeWidgetItem(group, QStringList(leaf));
    }
    // Double clicks on groups arrive here too; TreeViewDblClick sorts them out, and the tree
    // itself expands them.
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { TreeViewDblClick(); });
    TreeView->installEventFilter(this);
    layout->addWidget(TreeView, 1);
    Panel1->resize(212, Panel1->height());
    m_splitter->addWidget(Panel1);
}

void TfrmMain::buildTabs()
{
    auto* right = new QWidget(m_splitter);
    auto* layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(0);

    auto* strip = new QWidget(right);
    strip->setObjectName(QStringLiteral("Panel3"));
    SetHelpContext(strip, 2001);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 0, 2, 0);
    Image2 = new QLabel(strip);
    Image2->setObjectName(QStringLiteral("Image2"));
    // The label has exactly the size of the tab picture, so the x of a click in the label is also
    // the x in the picture, which eventFilter hands to TabAtX.
    Image2->setFixedSize(kTabStripWidth, kTabStripHeight);
    Image2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so mouse presses are caught through the event filter.
    Image2->installEventFilter(this);
    stripLayout->addWidget(Image2);
    stripLayout->addStretch(1);

    pnlSearchToolbar = new QWidget(strip);
    pnlSearchToolbar->setObjectName(QStringLiteral("pnlSearchToolbar"));
    auto* searchLayout = new QHBoxLayout(pnlSearchToolbar);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    auto* label8 = new QLabel(QStringLiteral("빠른찾기:"), pnlSearchToolbar);
    label8->setObjectName(QStringLiteral("Label8"));
    eSearchTextOnToolbar = new QLineEdit(pnlSearchToolbar);
    eSearchTextOnToolbar->setObjectName(QStringLiteral("eSearchTextOnToolbar"));
    eSearchTextOnToolbar->setToolTip(kSearchHint);
    eSearchTextOnToolbar->setFixedWidth(140);
    auto* go = new QToolButton(pnlSearchToolbar);
    go->setObjectName(QStringLiteral("btnSearchOnToolbar"));
    go->setIcon(ToolBarIcon(ToolIcon::Search));
    go->setToolTip(kSearchHint);
    // The button and the Enter key in the box run the same search. It is guarded here because
    // these signals do not come through command or tool.
    connect(go, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnSearchOnToolbarClick(); }); });
    connect(eSearchTextOnToolbar, &QLineEdit::returnPressed, this,
            [this] { RunGuarded([this] { btnSearchOnToolbarClick(); }); });
    searchLayout->addWidget(label8);
    searchLayout->addWidget(eSearchTextOnToolbar);
    searchLayout->addWidget(go);
    stripLayout->addWidget(pnlSearchToolbar);
    layout->addWidget(strip);

    Content = new QStackedWidget(right);
    Content->setObjectName(QStringLiteral("Content"));
    layout->addWidget(Content, 1);
    // The order of the pages is free as far as CurrentTab is concerned: it compares page pointers,
    // not stack indexes.
    buildJournalPane();
    buildWebPane();
    buildSearchPane();
    m_splitter->addWidget(right);
    // With factors 0 and 1 the report pane keeps its width when the window grows and the tabs take
    // the extra space.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({212, 800});
}

void TfrmMain::buildJournalPane()
{
    TrsView = new QWidget(Content);
    TrsView->setObjectName(QStringLiteral("TrsView"));
    auto* layout = new QVBoxLayout(TrsView);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    // Set to today at construction; FormShow sets it again, as the window may be shown later than
    // it was built.
    ListDate = new QDateEdit(QDate::currentDate(), TrsView);
    ListDate->setObjectName(QStringLiteral("ListDate"));
    UseCalendarPopup(ListDate);
    ListDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* label5 = new QLabel(QStringLiteral("에 일어난 "), TrsView);
    label5->setObjectName(QStringLiteral("Label5"));
    ListTransactType = new QComboBox(TrsView);
    ListTransactType->setObjectName(QStringLiteral("ListTransactType"));
    // Filled before the change signal is connected. The position in this list is what LoadJournal
    // passes on as the filter index, so the order must stay that of JournalKindNames: index 2
    // stands for kind 20 and index 6 for kind 70.
    ListTransactType->addItems(JournalKindNames());
    auto* label7 = new QLabel(QStringLiteral("은 다음과 같습니다."), TrsView);
    label7->setObjectName(QStringLiteral("Label7"));
    auto* reload = new QToolButton(TrsView);
    reload->setObjectName(QStringLiteral("SpeedButton1"));
    reload->setText(QStringLiteral("↻"));
    reload->setToolTip(QStringLiteral("최신자료로 갱신합니다"));
    bar->addWidget(ListDate);
    bar->addWidget(label5);
    bar->addWidget(ListTransactType);
    bar->addWidget(label7);
    bar->addStretch(1);
    bar->addWidget(reload);
    bar->addSpacing(26);
    layout->addLayout(bar);

    TransactView = new QTableView(TrsView);
    TransactView->setObjectName(QStringLiteral("TransactView"));
    // The model comes first because the header has no sections without it, and the column widths
    // set below would have nothing to apply to.
    TransactView->setModel(m_journal);
    TransactView->setSelectionBehavior(QAbstractItemView::SelectRows);
    TransactView->setSelectionMode(QAbstractItemView::SingleSelection);
    TransactView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TransactView->setAlternatingRowColors(true);
    TransactView->verticalHeader()->hide();
    TransactView->verticalHeader()->setDefaultSectionSize(20);
    TransactView->horizontalHeader()->setSectionsClickable(true);
    // Only the arrow is switched on, not the view's own sorting; the rows are sorted by the model
    // in the sectionClicked handler.
    TransactView->horizontalHeader()->setSortIndicatorShown(true);
    TransactView->horizontalHeader()->setHighlightSections(false);
    // The last column fills the remaining space, so its width from JournalColumns gives way to the
    // window's.
    TransactView->horizontalHeader()->setStretchLastSection(true);
    for (size_t i = 0; i < JournalColumns().size(); ++i)
        TransactView->setColumnWidth(int(i), JournalColumns()[i].width);
    TransactView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TransactView, 1);

    auto* popup = new QMenu(TransactView);
    popup->setObjectName(QStringLiteral("PopupMenu3"));
    QMenu* popupNew = popup->addMenu(QStringLiteral("새 전표작성"));
    // The same six targets as in the edit menu, under different object names, so a new voucher
    // kind has to be added in both places.
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>>{
             {"N76", 10}, {"N75", 20}, {"N77", 30}, {"N78", 40}, {"N79", 50}, {"N146", 70}})
        command(popupNew, QString::fromLatin1(name), FindTarget(id)->menuCaption, [id] { DispatchTarget(id); });
    popup->addSeparator();
    command(popup, QStringLiteral("N80"), QStringLiteral("선택된 전표 수정"), [this] { OpenSelectedVoucher(); });
    command(popup, QStringLiteral("N81"), QStringLiteral("선택된 전표 삭제"), [this] { DeleteSelectedVoucher(); });
    // For a scrolling view the requested position is relative to the viewport, not to the whole
    // widget with its header, so it is mapped from there.
    connect(TransactView, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(TransactView->viewport()->mapToGlobal(pos)); });

    connect(TransactView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        RunGuarded([this, column] {
            const JournalBusy busy(TransactView);
            // The voucher is remembered by id because sorting moves the rows: if voucher 120 is on
            // row 3 and sorts to row 0, row 0 is selected afterwards. Zero means that nothing was
            // current.
            const int64_t current = TransactView->currentIndex().isValid()
                                        ? m_journal->Rows()[size_t(TransactView->currentIndex().row())].PKId
                                        : 0;
            m_journal->ClickTitle(column);
            const int row = current > 0 ? m_journal->RowOfId(current) : -1;
            if (row >= 0)
                TransactView->selectRow(row);
        });
        // Runs after the guarded sort and reads the model, not the clicked column, so the arrow
        // shows the sort actually in force. A sort field that has no column leaves the arrow where
        // it is.
        const auto& cols = JournalColumns();
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].field == m_journal->SortField())
                TransactView->horizontalHeader()->setSortIndicator(
                    int(i), m_journal->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    TransactView->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    // The handler does not use the clicked index beyond the test: the double click has already
    // made that cell current, and OpenSelectedVoucher reads the current row.
    connect(TransactView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            RunGuarded([this] { OpenSelectedVoucher(); });
    });
    // The journal's keys. The date is chosen in its calendar only (F12 or its button): a date
    // typed digit by digit would reload the journal at every complete date and hand the focus to
    // the grid, where the next Enter opens whatever voucher is selected. Tab still leaves it.
    auto* keys = new TKeyTable(this);
    keys->On(TransactView, TKey::Enter, [this] { RunGuarded([this] { OpenSelectedVoucher(); }); });
    keys->On(TransactView, Qt::Key_Delete, [this] { RunGuarded([this] { DeleteSelectedVoucher(); }); });
    keys->On(ListDate, Qt::Key_F12, TKeyTable::Calendar(ListDate));
    keys->When(ListDate, TKey::AnyKey, [](QKeyEvent& key) {
        return key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab;
    });
    // Before the first showing a change of date loads nothing; FormShow does the first load itself
    // once the window's services are in place.
    connect(ListDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        // A failed reload keeps the old rows and says why.
        if (date.isValid() && m_shown)
            RunGuarded([this] { RefreshJournal(); });
    });
    // Follows the same rule as the date: no loading until the window has been shown.
    connect(ListTransactType, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown)
            RunGuarded([this] { RefreshJournal(); });
    });
    connect(reload, &QToolButton::clicked, this, [this] { RunGuarded([this] { RefreshJournal(); }); });
    Content->addWidget(TrsView);
    // This source stays registered after the window is gone, hence the test of g_main; an invalid
    // date is returned then.
    SetNewVoucherDateSource([] { return g_main ? g_main->JournalDate() : QDate(); });
}

void TfrmMain::buildWebPane()
{
    WebView = new QWidget(Content);
    WebView->setObjectName(QStringLiteral("WebView"));
    auto* layout = new QVBoxLayout(WebView);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    // Buttons appear in the order of the calls, since each call appends to the bar.
    const auto button = [&](const QString& name, const QString& text, const QString& hint) {
        auto* b = new QToolButton(WebView);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        bar->addWidget(b);
        return b;
    };
    QToolButton* back = button(QStringLiteral("BackCtrl"), QStringLiteral("◀"), QStringLiteral("뒤로"));
    QToolButton* forward = button(QStringLiteral("FrwrdCtrl"), QStringLiteral("▶"), QStringLiteral("앞으로"));
    QToolButton* stop = button(QStringLiteral("StopCtrl"), QStringLiteral("■"), QStringLiteral("중지"));
    QToolButton* refresh = button(QStringLiteral("ToolButton15"), QStringLiteral("↻"), QStringLiteral("새로고침"));
    QToolButton* mail = button(QStringLiteral("ToolButton17"), QStringLiteral("메일"), QStringLiteral("메일확인"));
    auto* mailMenu = new QMenu(mail);
    mailMenu->setObjectName(QStringLiteral("PopupMenu4"));
    mail->setMenu(mailMenu);
    mail->setPopupMode(QToolButton::InstantPopup);
    // Rebuilt at each opening, so accounts changed in the settings show up without a restart.
    connect(mailMenu, &QMenu::aboutToShow, this, [this, mailMenu] { rebuildMailMenu(mailMenu); });
    auto* label = new QLabel(QStringLiteral("주소(&D)"), WebView);
    label->setObjectName(QStringLiteral("Label1"));
    eUrl = new QLineEdit(WebView);
    eUrl->setObjectName(QStringLiteral("eUrl"));
    label->setBuddy(eUrl);
    auto* go = new QPushButton(QStringLiteral("이동"), WebView);
    go->setObjectName(QStringLiteral("btnNavigate"));
    bar->addWidget(label);
    bar->addWidget(eUrl, 1);
    bar->addWidget(go);
    layout->addLayout(bar);

    WB = new LocalBrowser(WebView);
    WB->setObjectName(QStringLiteral("WB"));
    // The viewer does not follow links by itself. It still reports them through anchorClicked, and
    // navigate then passes the address to OpenWebPage.
    WB->setOpenLinks(false);
    layout->addWidget(WB, 1);
    stop->setEnabled(false);
    // There is no history at the start; from here on the viewer's own signals switch both buttons.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(WB, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
    connect(WB, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
    connect(back, &QToolButton::clicked, WB, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, WB, &QTextBrowser::forward);
    connect(refresh, &QToolButton::clicked, WB, &QTextBrowser::reload);
    connect(WB, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { navigate(url.toString()); });
    connect(go, &QPushButton::clicked, this, [this] { navigate(eUrl->text()); });
    connect(eUrl, &QLineEdit::returnPressed, this, [this] { navigate(eUrl->text()); });
    Content->addWidget(WebView);
}

void TfrmMain::buildSearchPane()
{
    SearchView = new QWidget(Content);
    SearchView->setObjectName(QStringLiteral("SearchView"));
    auto* layout = new QVBoxLayout(SearchView);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("빠른찾기(&F)"), SearchView);
    label->setObjectName(QStringLiteral("Label3"));
    eSearchText = new QLineEdit(SearchView);
    eSearchText->setObjectName(QStringLiteral("eSearchText"));
    eSearchText->setToolTip(kSearchHint);
    label->setBuddy(eSearchText);
    auto* go = new QPushButton(QStringLiteral("검색"), SearchView);
    go->setObjectName(QStringLiteral("btnSearch"));
    bar->addWidget(label);
    bar->addWidget(eSearchText, 1);
    bar->addWidget(go);
    layout->addLayout(bar);
    SearchRes = new LocalBrowser(SearchView);
    SearchRes->setObjectName(QStringLiteral("SearchRes"));
    // A link in the result names a target to open, not a page to load. If the viewer followed it,
    // the result list would be replaced.
    SearchRes->setOpenLinks(false);
    SearchRes->setOpenExternalLinks(false);
    layout->addWidget(SearchRes, 1);
    connect(go, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSearchClick(); }); });
    connect(eSearchText, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btnSearchClick(); }); });
    connect(SearchRes, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // "1010?12" parses as a path and a query; the link is taken as written.
        const QString link = url.toString();
        RunGuarded([this, link] { SearchResHotSpotClick(link); });
    });
    Content->addWidget(SearchView);
}

void TfrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Panel 0 takes the free width on the left, panel 1 carries the busy text and panel 2 the
    // program version.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
    }
    m_panels[1]->setFixedWidth(200);
    m_panels[2]->setFixedWidth(150);
    bar->addWidget(m_panels[0], 1);
    bar->addPermanentWidget(m_panels[1]);
    bar->addPermanentWidget(m_panels[2]);
    m_panels[2]->setText(QStringLiteral(" ") + GetVersionText());

    // A child of panel 1 without a layout around it, so it lies over the panel like a cover.
    // ShowBusyText gives it its size and shows or hides it.
    m_busy = new QWidget(m_panels[1]);
    m_busy->setObjectName(QStringLiteral("Panel12"));
    m_busy->setStyleSheet(QStringLiteral("#Panel12 { background: #fff4dc; }"));
    auto* busyLayout = new QHBoxLayout(m_busy);
    busyLayout->setContentsMargins(4, 0, 4, 0);
    auto* spinner = new QLabel(QStringLiteral("●"), m_busy);
    spinner->setObjectName(QStringLiteral("JvGIFAnimator1"));
    spinner->setStyleSheet(QStringLiteral("color: #f2a53a;"));
    Label6 = new QLabel(m_busy);
    Label6->setObjectName(QStringLiteral("Label6"));
    busyLayout->addWidget(spinner);
    busyLayout->addWidget(Label6, 1);
    m_busy->hide();
    // Owned by the busy panel and never stopped, so it ticks while the panel is hidden too. It
    // needs a running event loop: during long work without one the sign stands still.
    auto* blink = new QTimer(m_busy);
    blink->setInterval(300);
    connect(blink, &QTimer::timeout, spinner, [spinner] {
        static const QString frames[] = {QStringLiteral("●"), QStringLiteral("◐"), QStringLiteral("○"),
                                         QStringLiteral("◑")};
        static int frame = 0;
        // The label starts with frame 0, so the first tick shows frame 1; four ticks of 300 ms
        // make a full turn in 1.2 seconds.
        spinner->setText(frames[++frame % 4]);
    });
    blink->start();
}

void TfrmMain::ShowBusyText(const QString& text)
{
    Label6->setText(text);
    // Fitted at each call, because no layout keeps this widget in step with the panel. The margin
    // of one pixel leaves the panel's frame visible.
    m_busy->setGeometry(m_panels[1]->rect().adjusted(1, 1, -1, -1));
    // An empty text is the signal that the work is over and hides the panel.
    m_busy->setVisible(!text.isEmpty());
}

// ---- layout

void TfrmMain::restoreLayout()
{
    const QString fileName = LayoutFileName();
    {
        // The probe has a block of its own, so it is destroyed before the file is opened again
        // below, after a possible rename.
        const IniFile probe(fileName);
        // A file that parses is kept, with or without the version key the main window writes
        // at a normal close: after a crash it still holds every other window's layout. Only a
        // damaged file is set aside (when an older copy is already there, the file stays).
        if (QFile::exists(fileName) && !probe.Parses())
            QFile::rename(fileName, fileName + QStringLiteral(".old"));
    }
    // If the damaged file was set aside, there is nothing to read here and the defaults given in
    // the calls below apply.
    const IniFile ini(fileName);
    // A stored width below the window's minimum is raised: 640 becomes 800. The height is taken as
    // stored.
    const int w = std::max(800, ini.ReadInteger(kMainSection, QStringLiteral("Width"), 800));
    const int h = ini.ReadInteger(kMainSection, QStringLiteral("Height"), 572);
    resize(w, h);
    // Stands in when there is no primary screen to ask.
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    // The default centres the window and needs the size set just above: with a height of 572 on
    // 768 usable pixels the top is (768 - 572) / 2 = 98, and a width of 800 on 1024 gives 112 for
    // the left.
    const int top = ini.ReadInteger(kMainSection, QStringLiteral("Top"), (screen.height() - height()) / 2);
    const int left = ini.ReadInteger(kMainSection, QStringLiteral("Left"), (screen.width() - width()) / 2);
    move(left, top);
    // Comes after resize and move, so the size and place set there are what the window returns to
    // when the user leaves the maximized state. Without a stored value the window starts
    // maximized.
    if (ini.ReadBool(kMainSection, QStringLiteral("Maximized"), true))
        setWindowState(windowState() | Qt::WindowMaximized);
    m_bandBaseInfo = ini.ReadBool(kMainSection, QStringLiteral("ViewToolbarBaseInfo"), true);
    m_bandOption = ini.ReadBool(kMainSection, QStringLiteral("ViewToolbarOption"), true);
    const bool pane = ini.ReadBool(kMainSection, QStringLiteral("ViewReportPane"), true);
    Panel1->setVisible(pane);
    mnuViewToolbarBaseInfo->setChecked(m_bandBaseInfo);
    mnuViewToolBarOption->setChecked(m_bandOption);
    mnuViewReportPane->setChecked(pane);
}

void TfrmMain::saveLayout()
{
    IniFile ini(LayoutFileName());
    // The program version that wrote the layout.
    ini.WriteString(kMainSection, QStringLiteral("Version"), GetVersionText());
    const bool maximized = isMaximized();
    // While maximized, the size on screen is not the one to return to, so the four values already
    // in the file are left as they are.
    if (!maximized) {
        ini.WriteInteger(kMainSection, QStringLiteral("Width"), width());
        ini.WriteInteger(kMainSection, QStringLiteral("Height"), height());
        // The position includes the window frame, as move expects, while width and height exclude
        // it, as resize expects; the pairs used here and in restoreLayout must stay matched.
        ini.WriteInteger(kMainSection, QStringLiteral("Top"), y());
        ini.WriteInteger(kMainSection, QStringLiteral("Left"), x());
    }
    ini.WriteBool(kMainSection, QStringLiteral("Maximized"), maximized);
    ini.WriteBool(kMainSection, QStringLiteral("ViewToolbarBaseInfo"), m_bandBaseInfo);
    ini.WriteBool(kMainSection, QStringLiteral("ViewToolbarOption"), m_bandOption);
    // A child counts as visible only while its window is visible, so the layout has to be saved
    // before the window is hidden. FormClose meets this, as it runs inside the close event.
    ini.WriteBool(kMainSection, QStringLiteral("ViewReportPane"), Panel1->isVisible());
    ini.UpdateFile();
}

// ---- first showing and closing

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events can come more than once in the life of a window; the start-up work belongs to
    // the first one.
    if (!m_shown) {
        // Set before FormShow, so a further show event during the start-up work cannot start it a
        // second time.
        m_shown = true;
        FormShow();
        emit firstShown();
    }
}

void TfrmMain::FormShow()
{
    SetIntroStatus(QStringLiteral("사용자 설정을 읽는 중..."));
    RebuildShortcutMenu();
    setWindowTitle(kProductName + QStringLiteral(" - ") + CompanyLegalName);
    SetIntroStatus(QStringLiteral("거래 데이터를 읽는 중..."));
    {
        // The m_shown flag is already true here, so without the blockers each of the two setters
        // could trigger a load of its own; the single RefreshJournal below replaces them.
        const QSignalBlocker blockKind(ListTransactType);
        const QSignalBlocker blockDate(ListDate);
        ListTransactType->setCurrentIndex(0);
        ListDate->setDate(QDate::currentDate());
    }
    // From here on other parts can reach the journal through the services; the filter and date are
    // already set at this point.
    AppServices().Journal = this;
    // Guarded separately from the step after it, so a failed load of the journal does not keep the
    // stock queue from starting.
    RunGuarded([this] { RefreshJournal(); });
    RunGuarded([] {
        // An installed hook replaces the default: the registered queue is resumed here only when
        // there is no hook.
        if (MainHooks().startStockQueue)
            MainHooks().startStockQueue();
        else if (IStockValueQueue* queue = AppServices().StockValueQueue)
            queue->Resume();
    });
    CloseIntro();

    // The first run of this user opens the own-business editor once, when it is part of the build.
    TPreference root(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro"));
    if (HasTargetOpener(1070) && !root.ValueExists(QStringLiteral("UserInfoAsked"))) {
        // Written before the editor is opened, so a failure while opening does not bring the
        // question back at the next start. When the target has no opener, nothing is written and a
        // later run can still ask.
        root.WriteInteger(QStringLiteral("UserInfoAsked"), 1);
        RunGuarded([] { DispatchTarget(1070); });
    }
}

bool TfrmMain::FormCloseQuery()
{
    // Only the value 1 asks; with any other setting the window closes at once.
    if (ConfirmToQuit != 1)
        return true;
    return AppNotifier().Confirm(kProductName, kQuitQuestion);
}

void TfrmMain::FormClose()
{
    // Each step runs even when an earlier one failed: the connection must close and the
    // backup must not start on an open database.
    RunGuarded([] {
        if (MainHooks().stopStockQueue)
            MainHooks().stopStockQueue();
        else if (IStockValueQueue* queue = AppServices().StockValueQueue)
            queue->Drain();
    });
    RunGuarded([this] { saveLayout(); });
    // The rows are dropped and the service is withdrawn before the connection closes, so no one
    // can ask this journal for a reload afterwards.
    m_journal->Clear();
    if (AppServices().Journal == this)
        AppServices().Journal = nullptr;
    RunGuarded([] { CloseDatabase(); });
    // Only the value 1 starts a backup, and without an installed hook nothing happens.
    if (BackupOnExit == 1) {
        RunGuarded([] {
            if (MainHooks().startBackup)
                MainHooks().startBackup();
        });
    }
    m_closed = true;
    emit closed();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // After FormClose has run, a further close event is accepted directly; otherwise the question
    // and the closing steps would come a second time.
    if (m_closed) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open. Nothing has been shut down at this point, so the
    // user can simply go on working.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

// ---- tabs

int TfrmMain::CurrentTab() const
{
    // The numbers are those used for the tab pictures: 0 journal, 1 web, 2 search. Whatever is not
    // one of the first two pages counts as search.
    const QWidget* w = Content->currentWidget();
    return w == TrsView ? 0 : (w == WebView ? 1 : 2);
}

void TfrmMain::ShowJournalTab()
{
    Image2->setPixmap(TabStripPicture(0));
    // The enabled state matters beyond looks: JournalBusy hands the focus to the grid only while
    // this page is enabled.
    TrsView->setEnabled(true);
    WebView->setEnabled(false);
    pnlSearchToolbar->show();
    Content->setCurrentWidget(TrsView);
}

void TfrmMain::ShowWebTab()
{
    Image2->setPixmap(TabStripPicture(1));
    TrsView->setEnabled(false);
    WebView->setEnabled(true);
    pnlSearchToolbar->show();
    Content->setCurrentWidget(WebView);
}

void TfrmMain::ShowSearchTab()
{
    Image2->setPixmap(TabStripPicture(2));
    TrsView->setEnabled(false);
    WebView->setEnabled(false);
    // The search page has its own box, so the one on the tab strip is hidden there and shown again
    // by the other two tabs.
    pnlSearchToolbar->hide();
    Content->setCurrentWidget(SearchView);
    // The start page is set once. A search also sets the flag, so coming back to this tab shows
    // the last result instead of the start page.
    if (!m_searchStarted) {
        m_searchStarted = true;
        SearchRes->setHtml(forViewer(QuickSearchStartPage()));
    }
}

void TfrmMain::goHome()
{
    // Fills the viewer only while it is empty. Text set with setHtml leaves the source empty, so
    // the second test is the one that recognises a start page already in place.
    if (WB->source().isEmpty() && WB->toPlainText().isEmpty())
        WB->setHtml(webStartPage());
}

void TfrmMain::navigate(const QString& address)
{
    if (address.trimmed().isEmpty())
        return;
    // The address opens outside this window. A refusal is reported as false and explained to the
    // user here.
    if (!OpenWebPage(address))
        AppNotifier().Show(kProductName, QStringLiteral("http 또는 https 주소만 열 수 있습니다."),
                           Notifier::Icon::Information);
}

void TfrmMain::rebuildMailMenu(QMenu* menu)
{
    // Clearing also deletes the actions this menu owns, and their connections go with them, so
    // repeated rebuilding does not pile up handlers.
    menu->clear();
    for (int i = 0; i < int(MailAccounts.size()); ++i) {
        const TMailAccount& account = MailAccounts[size_t(i)];
        if (!account.IsUsed())
            continue;
        QAction* a = menu->addAction(account.Name);
        a->setProperty(kTagProperty, i);
        // The handler keeps its own copy of the address, so it does not depend on the account list
        // staying unchanged until the click.
        const QString address = account.Address;
        connect(a, &QAction::triggered, this, [this, address] {
            ShowWebTab();
            eUrl->setText(address);
            // Lets the tab change and the new address appear before the browser is called.
            QApplication::processEvents();
            navigate(address);
        });
    }
    menu->addSeparator();
    command(menu, QStringLiteral("mnuMailSettings"), QStringLiteral("메일계정설정"), [] { ShowMailAccountOptions(); });
}

// ---- dispatch

void TfrmMain::N105Click(QObject* sender)
{
    // A missing sender or an object without a tag is ignored, so connecting this to an untagged
    // action does nothing.
    const QVariant tag = sender ? sender->property(kTagProperty) : QVariant();
    if (tag.isValid())
        RunGuarded([id = tag.toInt()] { DispatchTag(id); });
}

void TfrmMain::TreeViewDblClick()
{
    QTreeWidgetItem* item = TreeView->currentItem();
    // Only leaves open something. A group without leaves has no children either, so the parent
    // test is what excludes it.
    if (!item || item->childCount() > 0 || !item->parent())
        return;
    RunGuarded([caption = item->text(0)] { OpenTargetByCaption(caption); });
}

// ---- journal

QDate TfrmMain::JournalDate() const
{
    return ListDate->date();
}

void TfrmMain::RefreshJournal()
{
    // Zero means no particular voucher, so the first row is selected after the reload.
    LoadJournal(0);
}

void TfrmMain::LoadJournal(int64_t transactId)
{
    const JournalBusy busy(TransactView);
    // Loaded into a local first: if this throws, the model still holds the old rows, and the
    // destructor of busy restores the cursor and the grid.
    std::vector<JournalRow> rows = LoadJournalRows(ListDate->date(), ListTransactType->currentIndex());
    m_journal->SetRows(std::move(rows));
    // A wanted voucher that is on the new list is selected, say id 120 on row 4. If it was deleted
    // or falls outside the date or kind, the result is -1 and row 0 is taken instead; an empty
    // list selects nothing.
    int row = transactId > 0 ? m_journal->RowOfId(transactId) : -1;
    if (row < 0 && m_journal->rowCount() > 0)
        row = 0;
    if (row >= 0) {
        TransactView->selectRow(row);
        // The current index is set as well as the selection, because opening, deleting and sorting
        // read the current index.
        TransactView->setCurrentIndex(m_journal->index(row, 0));
    }
}

void TfrmMain::openVoucher(int64_t id, int kind)
{
    // The kind decides which editor opens. Kind 60 is handled although the filter list has no
    // entry for it, and an unknown kind is ignored without a message.
    switch (kind) {
    case 10: TdmBLL::OpenSale(id); break;
    case 20: TdmBLL::OpenPurchase(id); break;
    case 30: TdmBLL::OpenReceive(id); break;
    case 40: TdmBLL::OpenPay(id); break;
    case 50: TdmBLL::OpenInOut(id); break;
    case 60: TdmBLL::OpenPaymentSlip(id); break;
    case 70: TdmBLL::OpenAssembly(id); break;
    default: break;
    }
}

void TfrmMain::OpenSelectedVoucher()
{
    const QModelIndex current = TransactView->currentIndex();
    if (m_journal->rowCount() == 0 || !current.isValid())
        return;
    // A copy, not a reference: this window is registered as the journal service, and a reload
    // while the voucher is open would replace the rows under a reference.
    const JournalRow r = m_journal->Rows()[size_t(current.row())];
    openVoucher(r.PKId, r.TransactType);
}

void TfrmMain::DeleteSelectedVoucher()
{
    const QModelIndex current = TransactView->currentIndex();
    if (m_journal->rowCount() == 0 || !current.isValid())
        return;
    const JournalRow r = m_journal->Rows()[size_t(current.row())];
    // The question comes after the row is copied, so the voucher deleted is the one that was
    // current when the command was given.
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    TdmBLL::DeleteTransaction(r.PKId, r.TransactType);
    // Reached only when the deletion did not throw. The reload does not ask for a certain row, so
    // the selection returns to the first one.
    RefreshJournal();
}

// ---- quick search

void TfrmMain::btnSearchClick()
{
    const QString text = eSearchText->text();
    // Only a completely empty box is refused; the text is not trimmed, so blanks alone count as a
    // search text.
    if (text.isEmpty()) {
        AppNotifier().Show(kSearchCaption, kEnterSearchText, Notifier::Icon::Information);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString page = QuickSearch(text);
    SearchRes->setHtml(forViewer(page));
    // Keeps ShowSearchTab from putting the start page over this result.
    m_searchStarted = true;
    QApplication::restoreOverrideCursor();
}

void TfrmMain::btnSearchOnToolbarClick()
{
    // The tab comes first: on its first showing it sets the start page, which would otherwise
    // overwrite a result already there.
    ShowSearchTab();
    // Paints the search page before the search blocks the window. Keys and clicks stay queued, so
    // the user cannot start a second search from inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The text goes through the page's own box, so the user sees there what was searched and
    // btnSearchClick serves both boxes.
    eSearchText->setText(eSearchTextOnToolbar->text());
    btnSearchClick();
}

void TfrmMain::SearchResHotSpotClick(const QString& link)
{
    OpenTargetLink(link);
}

// ---- help, captions, shortcuts

void TfrmMain::AppHelp(int context)
{
    ShowHelpPage(context);
}

void TfrmMain::ApplyLegalNameToCaptions()
{
    const QString separator = QStringLiteral(" - ");
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString title = w->windowTitle();
        // Searching from position 1 requires at least one character before the separator. The
        // first separator found counts: "A - B - C" becomes "A - " and the new name, and a title
        // without a separator is left alone.
        const qsizetype at = title.indexOf(separator, 1);
        if (at > 0)
            w->setWindowTitle(title.left(at) + separator + CompanyLegalName);
    }
}

void TfrmMain::RebuildShortcutMenu()
{
    // Everything is rebuilt from CompanyList, including the fixed entry at the top, so this may be
    // called as often as the list changes.
    mnuCompanyShortcut->clear();
    command(mnuCompanyShortcut, QStringLiteral("mnuCompanyFavoriteManager"), QStringLiteral("사업장 바로가기 구성..."),
            [this] {
                ShowCompanyFavoriteManager();
                RebuildShortcutMenu();
            });
    mnuCompanyShortcut->addSeparator();
    for (int i = 0; i < int(CompanyList.size()); ++i) {
        // A name such as "-" must stay an entry, not become a separator; "&" is shown, not a mnemonic.
        auto* a = new QAction(QString(CompanyList[i].Name).replace(u'&', QStringLiteral("&&")), mnuCompanyShortcut);
        a->setProperty(kTagProperty, i);
        a->setObjectName(QStringLiteral("mnuCompanyShortcut%1").arg(i));
        mnuCompanyShortcut->addAction(a);
        // The index is captured, not the path, so the entry opens whatever stands at that position
        // at the click. That is why the range is checked again: the list may have become shorter
        // since the menu was built.
        connect(a, &QAction::triggered, this, [this, i] {
            RunGuarded([this, i] {
                if (i < 0 || i >= int(CompanyList.size())) {
                    AppNotifier().Show(kProductName, kShortcutMissing, Notifier::Icon::Information);
                    OpenCompany(QString(), false);
                } else {
                    OpenCompany(CompanyList[i].Path, false);
                }
            });
        });
    }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image2 && event->type() == QEvent::MouseButtonPress) {
        // Relative to the label, and therefore to the tab picture.
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        switch (TabAtX(x)) {
        case 0: ShowJournalTab(); break;
        case 1:
            // The same pair of steps as the menu's web entry: show the page, then fill it if it is
            // still empty.
            ShowWebTab();
            goHome();
            break;
        // Any result other than 0 or 1 leads to the search tab, including clicks beside the drawn
        // tabs if TabAtX reports them as another number.
        default: ShowSearchTab(); break;
        }
        // The press is consumed, so the label does not handle it as well. Other events, and those
        // of other watched widgets, go on to the base class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
