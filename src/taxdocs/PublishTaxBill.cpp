/*
 * Shows the tax bills of a period, optionally of one partner, in a sortable grid and lets the user
 * create, edit, delete and print them. DateFrom, DateTo and Partner hold the condition; LoadList
 * reads the bills by it, sorts them and hands them to the model, and runs again after an edit, a
 * new bill, a deletion or an accepted condition dialog. A header click reorders the rows already
 * loaded without reading them again. The column layout is restored while the window is built and
 * saved when it closes or is destroyed.
 */
#include "taxdocs/PublishTaxBill.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "masters/Pickers.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "taxdocs/TaxBillEditor.h"
#include "taxdocs/TaxbillPreview.h"
#include "taxdocs/rules/TaxBill.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("세금계산서 관리");
constexpr int kHelpContext = 10001;
// Saved as FormSerial with the layout and passed to the versioned load, so a new number makes
// layouts saved under the old one start afresh.
constexpr int kLayoutSerial = 2;

struct Column
{
    const char* field;
    const char* caption;
    int width;
};
// The position in this table is the column's logical number, which stays the same when the user
// drags a header elsewhere. The model indexes the table up to kColumnCount, so that constant must
// equal the number of entries.
const Column kColumns[] = {
    {"taxbillno", "일련번호", 88}, {"published", "발행일", 75},  {"rname", "공급받는자", 184},
    {"supplyprice", "공급가액", 84}, {"tax", "세액", 84}, {"totalprice", "합계금액", 84},
};
constexpr int kColumnCount = 6;

bool isAmountField(const QString& field)
{
    return field == u"supplyprice" || field == u"tax" || field == u"totalprice";
}

} // namespace

// The reset makes the view drop its current index and selection, which is why LoadList picks a
// current row again afterwards.
void TTaxBillListModel::SetRows(std::vector<TTaxBillListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// To be called after Rows() has been reordered in place. Persistent indexes are not remapped, so
// the view's current index stays on its row number rather than on its bill; sortList moves it back
// to the bill.
void TTaxBillListModel::Resorted()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

// A valid parent is a cell, and the cells of a flat table have no children, hence 0.
int TTaxBillListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TTaxBillListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant TTaxBillListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const QString field = QLatin1String(kColumns[index.column()].field);
    if (role == Qt::DisplayRole)
        return TaxBillListText(m_rows[size_t(index.row())], field);
    if (role == Qt::TextAlignmentRole)
        return int((isAmountField(field) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

QVariant TTaxBillListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
        return {};
    if (role == kFieldNameRole)
        return QString::fromLatin1(kColumns[section].field);
    // A caption set through setHeaderData wins; a null one, or a list still empty, falls back to
    // the built-in caption. An empty but non-null caption counts as set.
    if (role == Qt::DisplayRole)
        return section < m_captions.size() && !m_captions[section].isNull() ? m_captions[section]
                                                                            : QString::fromUtf8(kColumns[section].caption);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

bool TTaxBillListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumnCount)
        return false;
    // The first caption set pads the list with null strings, so the other columns go on showing
    // their built-in captions. Setting column 2 first, for example, leaves 0, 1, 3, 4 and 5 null.
    while (m_captions.size() < kColumnCount)
        m_captions << QString();
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

TfrmPublishTaxBill::TfrmPublishTaxBill(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmPublishTaxBill"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kTitle);
    SetHelpContext(this, kHelpContext);

    // The order matters: menus and tool bar add the actions made first, the grid must exist before
    // its columns are restored, and wire() connects to both the actions and the grid.
    buildActions();
    buildMenus();
    buildToolBar();
    buildCentral();
    restoreColumns();

    const QDate today = QDate::currentDate();
    // The period starts as the whole current month: opened on 10 February of a leap year, it runs
    // from the 1st to the 29th.
    DateFrom = QDate(today.year(), today.month(), 1);
    DateTo = QDate(today.year(), today.month(), today.daysInMonth());
    wire();

    // These need a focused bill, so they stay off until LoadList has found rows.
    actEdit->setEnabled(false);
    actDelete->setEnabled(false);
    actPrint->setEnabled(false);
    // The first load waits for the event loop, so the constructor returns first and the caller can
    // still change the condition or show the window. With this as context, the call is dropped if
    // the window is gone by then.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { LoadList(); }); });
}

void TfrmPublishTaxBill::buildActions()
{
    const auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    actChangeCondition = action("actChangeCondition", QStringLiteral("검색조건입력"));
    actRefresh = action("actRefresh", QStringLiteral("새로고침"));
    actNew = action("actNew", QStringLiteral("새 세금계산서 작성"));
    actEdit = action("actEdit", QStringLiteral("선택한 세금계산서 수정"));
    actDelete = action("actDelete", QStringLiteral("선택한 세금계산서 삭제"));
    actPrint = action("actPrint", QStringLiteral("선택한 세금계산서 인쇄"));
    actClose = action("actClose", QStringLiteral("닫기(&C)"));
    actHelp = action("actHelp", QStringLiteral("도움말(&H)"));
}

void TfrmPublishTaxBill::buildMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("파일(&F)"));
    file->addSeparator();
    file->addAction(actClose);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("편집(&E)"));
    edit->addActions({actNew, actEdit, actDelete});
    edit->addSeparator();
    edit->addAction(actPrint);
    QAction* help = menuBar()->addAction(QStringLiteral("도움말(&H)"));
    // The menu bar entry is an action of its own that opens no submenu; it passes its click on to
    // actHelp, so the help call is wired in one place.
    connect(help, &QAction::triggered, actHelp, &QAction::trigger);
}

void TfrmPublishTaxBill::buildToolBar()
{
    auto* tools = addToolBar(QStringLiteral("도구"));
    tools->setObjectName(QStringLiteral("ToolBar"));
    tools->setMovable(false);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(actChangeCondition);
    tools->addAction(actRefresh);
    tools->addSeparator();
    // The tool bar names the actions more briefly than the menu.
    const auto toolButton = [tools](QAction* a, const QString& text) {
        a->setIconText(text);
        tools->addAction(a);
    };
    toolButton(actNew, QStringLiteral("새로 발행"));
    toolButton(actEdit, QStringLiteral("수정"));
    toolButton(actDelete, QStringLiteral("삭제"));
    toolButton(actPrint, QStringLiteral("세금계산서 인쇄"));
}

// The condition strip over the grid, and the status bar.
void TfrmPublishTaxBill::buildCentral()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildConditionStrip(layout, central);
    buildGrid(layout, central);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
}

// What the list shows: the period and the partner.
void TfrmPublishTaxBill::buildConditionStrip(QBoxLayout* layout, QWidget* central)
{
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(6, 3, 6, 3);
    strip->addWidget(new QLabel(QStringLiteral("검색결과 -"), central));
    strip->addSpacing(8);
    strip->addWidget(new QLabel(QStringLiteral("발행일자:"), central));
    lblDate = new QLabel(central);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    strip->addWidget(lblDate);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("거래처:"), central));
    lblBp = new QLabel(central);
    lblBp->setObjectName(QStringLiteral("lblBp"));
    strip->addWidget(lblBp);
    strip->addStretch();
    layout->addLayout(strip);
}

void TfrmPublishTaxBill::buildGrid(QBoxLayout* layout, QWidget* central)
{
    VT = new QTableView(central);
    VT->setObjectName(QStringLiteral("VT"));
    Model = new TTaxBillListModel(VT);
    VT->setModel(Model);
    VT->setSelectionBehavior(QAbstractItemView::SelectRows);
    VT->setSelectionMode(QAbstractItemView::ExtendedSelection);
    VT->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VT->setShowGrid(true);
    VT->verticalHeader()->setVisible(false);
    VT->verticalHeader()->setDefaultSectionSize(20);
    VT->horizontalHeader()->setSectionsMovable(true);
    VT->horizontalHeader()->setSectionsClickable(true);
    VT->horizontalHeader()->setSortIndicatorShown(true);
    layout->addWidget(VT, 1);
}

// Layout of the last window closed; a section of another layout version is started afresh.
void TfrmPublishTaxBill::restoreColumns()
{
    // Four parallel lists in the order of kColumns, serving as defaults for the saved layout:
    // entry i of each belongs to logical column i.
    QStringList fields, captions;
    QList<int> widths;
    QList<bool> visible;
    for (const Column& c : kColumns) {
        fields << QLatin1String(c.field);
        captions << QString::fromUtf8(c.caption);
        widths << c.width;
        visible << true;
    }
    LoadGridLayoutVersioned(kTaxBillListSection, this, kLayoutSerial, VT, fields, captions, widths, visible);
}

void TfrmPublishTaxBill::wire()
{
    // Each slot goes through RunGuarded, since the database reads and writes behind these actions
    // can raise and an exception must not pass through Qt's event loop.
    const auto guarded = [this](QAction* a, void (TfrmPublishTaxBill::*fn)()) {
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([this, fn] { (this->*fn)(); }); });
    };
    guarded(actRefresh, &TfrmPublishTaxBill::LoadList);
    guarded(actEdit, &TfrmPublishTaxBill::editFocused);
    guarded(actDelete, &TfrmPublishTaxBill::deleteFocused);
    guarded(actPrint, &TfrmPublishTaxBill::printFocused);
    guarded(actChangeCondition, &TfrmPublishTaxBill::changeCondition);
    connect(actNew, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            NewTaxBill(this);
            LoadList();
        });
    });
    connect(actClose, &QAction::triggered, this, &QWidget::close);
    connect(actHelp, &QAction::triggered, this, [] { ShowHelpPage(kHelpContext); });
    // The clicked index is ignored: the edit goes by the view's current row, which the first press
    // of the double click has already set.
    connect(VT, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { editFocused(); }); });
    connect(VT->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { RunGuarded([this, section] { headerClicked(section); }); });
}

// Qt deletes child widgets in the base class destructor, after this body, so the grid can still be
// read here.
TfrmPublishTaxBill::~TfrmPublishTaxBill()
{
    // A window closed by its owner rather than by the user keeps its layout too.
    if (!m_layoutSaved)
        RunGuarded([this] { saveLayout(); });
}

void TfrmPublishTaxBill::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] { saveLayout(); });
    QMainWindow::closeEvent(event);
}

void TfrmPublishTaxBill::saveLayout()
{
    // Set before the writing starts, so a save that fails in closeEvent is not tried a second time
    // by the destructor.
    m_layoutSaved = true;
    SaveGridLayout(kTaxBillListSection, this, VT);
    IniFile ini(LayoutFileName());
    ini.WriteInteger(kTaxBillListSection, QStringLiteral("FormSerial"), kLayoutSerial);
    ini.WriteInteger(kTaxBillListSection, QStringLiteral("ColCount"), kColumnCount);
    ini.UpdateFile();
}

void TfrmPublishTaxBill::LoadList()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out, including an exception from the read; override cursors
    // are stacked, so each set needs its own restore.
    struct CursorBack
    {
        ~CursorBack() { QApplication::restoreOverrideCursor(); }
    } cursorBack;
    lblDate->setText(QStringLiteral("%1  부터  %2  까지").arg(DateToYmdStr(DateFrom), DateToYmdStr(DateTo)));
    lblBp->setText(Partner.PKId > 0 ? Partner.ShortName : QStringLiteral("(전체업체)"));

    // A failed read raises here and the list keeps what it showed.
    std::vector<TTaxBillListRow> rows = LoadTaxBillList(DBConnection(), DateFrom, DateTo, Partner.PKId);
    // Sorted before the model gets the rows, so a reload keeps the order chosen by the last header
    // click.
    SortTaxBillList(rows, SortField, SortAscending);
    Model->SetRows(std::move(rows));
    const int column = FindFieldColumn(Model, SortField);
    if (column >= 0)
        VT->horizontalHeader()->setSortIndicator(column, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // Focus goes to the first row, in the column that stands leftmost on screen. Since headers can
    // be dragged, logicalIndex(0) turns that position into a model column: with tax moved to the
    // front it gives 4.
    if (Model->rowCount() > 0)
        VT->setCurrentIndex(Model->index(0, VT->horizontalHeader()->logicalIndex(0)));
    const bool any = Model->rowCount() > 0;
    actEdit->setEnabled(any);
    actDelete->setEnabled(any);
    actPrint->setEnabled(any);
}

// A click on the column already sorted turns the direction round, while another column starts
// ascending. The list opens by taxbillno descending, so a first click on that header makes it
// ascending, and a click on supplyprice then sorts that ascending.
void TfrmPublishTaxBill::headerClicked(int section)
{
    const QString field = FieldNameOf(Model, section).toLower();
    if (field == SortField.toLower()) {
        SortAscending = !SortAscending;
    } else {
        SortField = field;
        SortAscending = true;
    }
    sortList();
}

void TfrmPublishTaxBill::sortList()
{
    // Remembered by id because the sort moves the bills: one at row 0 may end at row 7, and the
    // loop below finds it there and keeps the focused column.
    const int64_t focused = FocusedId();
    SortTaxBillList(Model->Rows(), SortField, SortAscending);
    Model->Resorted();
    const int column = FindFieldColumn(Model, SortField);
    VT->horizontalHeader()->setSortIndicator(column, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    const std::vector<TTaxBillListRow>& rows = Model->Rows();
    for (int r = 0; r < int(rows.size()); ++r)
        if (rows[size_t(r)].PKId == focused)
            VT->setCurrentIndex(Model->index(r, std::max(0, VT->currentIndex().column())));
}

// Edit, delete and print all work on this one row, even when several are selected. Callers treat 0
// as nothing to do.
int64_t TfrmPublishTaxBill::FocusedId() const
{
    const QModelIndex current = VT->currentIndex();
    if (!current.isValid() || current.row() >= int(Model->Rows().size()))
        return 0;
    return Model->Rows()[size_t(current.row())].PKId;
}

void TfrmPublishTaxBill::editFocused()
{
    const int64_t id = FocusedId();
    if (id <= 0)
        return;
    EditTaxBill(id, this);
    // Reloaded whatever the editor's outcome, since its result is not looked at; the focus returns
    // to the first row.
    LoadList();
}

void TfrmPublishTaxBill::deleteFocused()
{
    const int64_t id = FocusedId();
    if (id <= 0)
        return;
    if (!AppNotifier().Ask(windowTitle(), kDeleteTaxBillQuestion, true))
        return;
    DeleteTaxBill(id);
    LoadList();
}

void TfrmPublishTaxBill::printFocused()
{
    const int64_t id = FocusedId();
    if (id > 0)
        PrintTaxBillById(id);
}

void TfrmPublishTaxBill::changeCondition()
{
    // The dialog works on its own copies of the condition, so cancelling leaves the window's
    // period and partner as they were.
    TfrmPublishTaxbillCondition dialog(this);
    dialog.setWindowTitle(windowTitle());
    dialog.DateFrom = DateFrom;
    dialog.DateTo = DateTo;
    dialog.Partner = Partner;
    if (dialog.exec() != QDialog::Accepted)
        return;
    DateFrom = dialog.DateFrom;
    DateTo = dialog.DateTo;
    Partner = dialog.Partner;
    LoadList();
}

TfrmPublishTaxbillCondition::TfrmPublishTaxbillCondition(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPublishTaxbillCondition"));
    setFixedSize(284, 320);
    DateFrom = DateTo = QDate::currentDate();

    auto* top = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("검색기간"), page), 0, 0, 1, 2);
    const auto date = [page](const char* name) {
        auto* e = new QDateEdit(page);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        UseCalendarPopup(e);
        return e;
    };
    eDateFrom = date("eDateFrom");
    eDateTo = date("eDateTo");
    grid->addWidget(eDateFrom, 1, 0, 1, 2);
    grid->addWidget(eDateTo, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("검색업체"), page), 3, 0, 1, 2);
    eBp = new QLineEdit(page);
    eBp->setObjectName(QStringLiteral("eBp"));
    btnFindBp = new QToolButton(page);
    btnFindBp->setObjectName(QStringLiteral("btnFindBp"));
    btnFindBp->setText(QStringLiteral("…"));
    grid->addWidget(eBp, 4, 0);
    grid->addWidget(btnFindBp, 4, 1);
    grid->setRowStretch(5, 1);
    tabs->addTab(page, QStringLiteral("검색조건"));
    top->addWidget(tabs, 1);
    AddOkCancelButtons(this, top, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* keys = new TKeyTable(this);
    keys->On({eDateFrom, eDateTo, eBp}, TKey::Enter, TKeyTable::NextField(this));
    keys->On(eDateFrom, Qt::Key_F12, TKeyTable::Calendar(eDateFrom));
    keys->On(eDateTo, Qt::Key_F12, TKeyTable::Calendar(eDateTo));
    keys->On(eBp, Qt::Key_F12, [this] { RunGuarded([this] { findBp(); }); });
    connect(eDateFrom, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateFrom = d; });
    connect(eDateTo, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateTo = d; });
    // Text that differs from the chosen partner's name clears the id, so emptying the box lifts
    // the partner filter. Typed names are not looked up; a partner is chosen only through the
    // picker.
    connect(eBp, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text != Partner.ShortName)
            Partner.PKId = 0;
    });
    connect(btnFindBp, &QToolButton::clicked, this, [this] { RunGuarded([this] { findBp(); }); });
}

void TfrmPublishTaxbillCondition::showEvent(QShowEvent* event)
{
    // The caller fills the fields after construction, so the widgets take them over here. Setting
    // a widget fires the handlers that write DateFrom, DateTo and Partner.PKId, hence the copies
    // taken first and the partner put back afterwards.
    const QDate from = DateFrom, to = DateTo;
    eDateFrom->setDate(from);
    eDateTo->setDate(to);
    if (Partner.PKId > 0) {
        const TBusiPartRecord partner = Partner;
        eBp->setText(partner.ShortName);
        Partner = partner;
    }
    QDialog::showEvent(event);
}

void TfrmPublishTaxbillCondition::findBp()
{
    eBp->setFocus();
    TBusiPartRecord record;
    if (!SelectBusiPart(QString(), PickerFilter::NotSupplier(), QString(), true, record))
        return;
    // Assigned before the text, so the textChanged handler finds the name equal and leaves the new
    // id alone.
    Partner = record;
    eBp->setText(record.ShortName);
}

// The window deletes itself on close, so the caller must neither delete it nor use the pointer
// after that.
TfrmPublishTaxBill* ShowPublishTaxBill()
{
    if (NoPermission(kTaxBillListRight))
        return nullptr;
    auto* window = new TfrmPublishTaxBill;
    window->show();
    return window;
}
