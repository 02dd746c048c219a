/*
 * Implements the common list window: find box, grid, menus, toolbar and status bar around one
 * TMasterTable, with texts and switches taken from the description. The constructor builds all of
 * this while the table is still closed; ShowNewMasterList then shows the window, and LoadData
 * opens the table, loads the layout and sets the first sort. From there the table holds the
 * current row, sort and filter. Its signals bring the grid into line, and a row chosen in the grid
 * goes back through SyncCurrent. Keys, actions and double clicks end in the virtual NewRecord,
 * EditRecord and DeleteRecord, run under RunGuarded.
 */
#include "masters/MasterList.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "shell/common/GridExport.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "shell/print/PrintSetup.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

// Hourglass cursor for the life of a scope.
struct BusyCursor
{
    // Qt stacks override cursors, so each one set needs exactly one restore. Tying the pair to a
    // scope keeps the count right on early returns and exceptions, and lets busy scopes nest.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString fieldList(const QString& fields)
{
    // The description names the searched fields one per "\r"; the grid search takes lines.
    QString out = fields;
    out.replace(u'\r', u'\n');
    return out;
}

} // namespace

// buildWindow must come before buildMenus, which gives the find buttons their actions and connects
// to the grid. The menu lambdas call virtual methods, but only when triggered, by which time the
// derived class is fully constructed.
TfrmMasterList::TfrmMasterList(TMasterListDescription description, QWidget* parent)
    : QMainWindow(parent), m_description(std::move(description))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_description.Title, CompanyLegalName));
    Data = new TMasterTable(m_description.Table, this);
    Data->setObjectName(QStringLiteral("Data"));
    Model = new TMasterTableModel(Data, this);
    buildWindow();
    buildMenus();

    // Between the full counts taken in LoadData and Refresh, these two signals keep the total of
    // all rows, shown or not, up to date.
    connect(Data, &TMasterTable::rowInserted, this, [this] { ++m_totalRows; });
    connect(Data, &TMasterTable::rowDeleted, this, [this] { --m_totalRows; });
    // After a view reset, the selected row, the sort marker and the counts are all taken anew from
    // the table.
    connect(Data, &TMasterTable::viewReset, this, [this] {
        showCurrent();
        UpdateSortMarker();
        UpdateStatus();
    });
    connect(Data, &TMasterTable::currentChanged, this, [this] { showCurrent(); });
}

TfrmMasterList::~TfrmMasterList() = default;

void TfrmMasterList::buildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* findPanel = new QWidget(central);
    findPanel->setObjectName(QStringLiteral("Panel2"));
    auto* findLayout = new QHBoxLayout(findPanel);
    findLayout->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("찾아보기"), findPanel);
    eFind = new QLineEdit(findPanel);
    eFind->setObjectName(QStringLiteral("eFind"));
    btnFindNext = new QToolButton(findPanel);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindPrior = new QToolButton(findPanel);
    btnFindPrior->setObjectName(QStringLiteral("btnFindPrior"));
    findLayout->addWidget(findLabel);
    findLayout->addWidget(eFind, 1);
    findLayout->addWidget(btnFindNext);
    findLayout->addWidget(btnFindPrior);
    findLayout->addStretch(2);
    layout->addWidget(findPanel);

    DataView = new QTableView(central);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(Model);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->setDefaultSectionSize(20);
    DataView->horizontalHeader()->setSectionsClickable(true);
    DataView->horizontalHeader()->setSectionsMovable(true);
    DataView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(DataView, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // The first panel takes the spare width for messages; the others get fixed widths in
        // UpdateStatus.
        StatusBar1->addWidget(StatusPanels[i], i == 0 ? 1 : 0);
    }
    setStatusBar(StatusBar1);

    // The hint is ordinary text in the box, so this flag has to tell it from words the user typed;
    // findText and the focus handler in buildKeys depend on it.
    m_hintShown = !m_description.FindHint.isEmpty();
    eFind->setText(m_description.FindHint);
    // The panel is watched for resizing, which limits the find box, and the viewport for mouse
    // releases, which the double-click test below needs.
    findPanel->installEventFilter(this);
    DataView->viewport()->installEventFilter(this);
    buildKeys();

    // The selection model exists only since setModel above. Another setModel call would bring a
    // new one, and this connection would be lost.
    connect(DataView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { SyncCurrent(); });
    connect(DataView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { RunGuarded([this, column] { TitleClick(column); }); });
    connect(DataView, &QTableView::doubleClicked, this, [this] {
        // Only a row below the title row, and only when there are rows.
        if (Data->IsEmpty() || m_lastRelease.y() < 0)
            return;
        RunGuarded([this] { EditRecord(); });
    });
}

// Meant for derived constructors: it needs mnuEdit and PopupMenu, which exist once the base
// constructor is done. The same action goes into both menus, so a change to its text or enabled
// state shows in each.
QAction* TfrmMasterList::AddEditAction(const QString& objectName, const QString& caption, std::function<void()> run)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(objectName);
    connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
    mnuEdit->addAction(a);
    PopupMenu->addAction(a);
    return a;
}

void TfrmMasterList::buildMenus()
{
    // Makes an action owned by the window whose work runs under RunGuarded, so the callbacks below
    // can let errors pass.
    const auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
        return a;
    };
    actNew = action("actNew", QStringLiteral("등록"), [this] { NewRecord(); });
    actEdit = action("actEdit", QStringLiteral("수정"), [this] { EditRecord(); });
    actDelete = action("actDelete", QStringLiteral("삭제"), [this] { DeleteRecord(); });
    actPreview = action("actPreview", QStringLiteral("미리보기"), [this] { PrintList(true); });
    actPrint = action("actPrint", QStringLiteral("인쇄(&P)"), [this] { PrintList(false); });
    if (m_description.PrintShortcut)
        actPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actPrinterSetup = action("actPrinterSetup", QStringLiteral("인쇄설정"), [this] { ExecutePrinterSetup(this); });
    actRefresh = action("actRefresh", QStringLiteral("새로고침"), [this] { Refresh(); });
    actFindNext = action("FindNext", QStringLiteral("다음자료 찾기"), [this] { FindNext(); });
    actFindPrior = action("FindPrior", QStringLiteral("이전자료 찾기"), [this] { FindPrior(); });
    actDeleteAll = action("actDeleteAll", m_description.DeleteAllCaption, [this] { DeleteAllShown(); });
    actFilterAll = action("actFilterAll", m_description.FilterAllCaption, [this] { ShowAll(); });
    actFilterCondition = action("actFilterCondition", QStringLiteral("조건입력..."), [this] {
        TListFilter condition;
        // A condition left empty changes nothing; lifting a filter is the work of actFilterAll.
        if (AskCondition(condition))
            ApplyCondition(condition);
    });
    actExportText = action("actExportText", QStringLiteral("텍스트 문서 (*.txt)"), [this] { ExportGridToText(DataView); });
    actExportExcel = action("actExportExcel", QStringLiteral("마이크로소프트엑셀 문서(*.xlsx)"),
                            [this] { ExportGridToExcel(DataView); });
    btnFindNext->setDefaultAction(actFindNext);
    btnFindPrior->setDefaultAction(actFindPrior);
    btnFindNext->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFindPrior->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (m_description.F3Anywhere) {
        actFindNext->setShortcut(QKeySequence(Qt::Key_F3));
        actFindNext->setShortcutContext(Qt::WindowShortcut);
    }
    // Puts the action on the window itself, so its shortcut does not depend on the menu alone.
    addAction(actFindNext);

    ToolBar = addToolBar(QStringLiteral("도구"));
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Derived lists place their own buttons relative to these, as the item list does in front of
    // actPreview, so moving them moves those buttons too.
    ToolBar->addAction(actNew);
    ToolBar->addAction(actEdit);
    ToolBar->addAction(actDelete);
    ToolBar->addSeparator();
    ToolBar->addAction(actPreview);
    ToolBar->addAction(actRefresh);

    QMenuBar* bar = menuBar();
    mnuFile = bar->addMenu(QStringLiteral("파일(&F)"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QMenu* save = mnuFile->addMenu(QStringLiteral("파일로 저장"));
    save->setObjectName(QStringLiteral("N13"));
    save->addAction(actExportText);
    save->addAction(actExportExcel);
    // Set at each opening of the menu, so the entry follows the value ExcelInstalled has at that
    // moment.
    connect(save, &QMenu::aboutToShow, this, [this] { actExportExcel->setEnabled(ExcelInstalled); });
    mnuFile->addAction(actPrint);
    mnuFile->addAction(actPreview);
    mnuFile->addAction(actPrinterSetup);
    mnuFile->addSeparator();
    mnuFile->addAction(action("C1", QStringLiteral("닫기(&C)"), [this] { close(); }));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu1"));
    mnuEdit = bar->addMenu(QStringLiteral("편집(&E)"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    auto* newEntry = action("mnuNew", m_description.NewCaption, [this] { NewRecord(); });
    auto* editEntry = action("mnuEditRow", m_description.EditCaption, [this] { EditRecord(); });
    auto* deleteEntry = action("mnuDeleteRow", m_description.DeleteCaption, [this] { DeleteRecord(); });
    // The menu entries are actions of their own with the description's captions. UpdateStatus
    // switches only actEdit and actDelete, so their state has to be copied over here.
    connect(actEdit, &QAction::changed, editEntry, [this, editEntry] { editEntry->setEnabled(actEdit->isEnabled()); });
    connect(actDelete, &QAction::changed, deleteEntry,
            [this, deleteEntry] { deleteEntry->setEnabled(actDelete->isEnabled()); });
    for (QAction* a : {newEntry, editEntry, deleteEntry}) {
        mnuEdit->addAction(a);
        PopupMenu->addAction(a);
    }
    mnuEdit->addAction(actDeleteAll);
    mnuEdit->addSeparator();
    mnuEdit->addAction(action("N20", QStringLiteral("찾아보기"), [this] { FocusFind(); }));
    mnuEdit->addAction(actFindNext);
    mnuEdit->addAction(actFindPrior);
    // Ends the fixed part of the menu: what AddEditAction appends later comes below this line.
    mnuEdit->addSeparator();
    connect(DataView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu->popup(DataView->viewport()->mapToGlobal(p)); });

    mnuView = bar->addMenu(QStringLiteral("보기(&V)"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuFields = mnuView->addMenu(QStringLiteral("표시할 항목"));
    mnuFields->setObjectName(QStringLiteral("mnuFields"));
    QMenu* filter = mnuView->addMenu(QStringLiteral("필터"));
    filter->setObjectName(QStringLiteral("mnuFilter"));
    filter->addAction(actFilterAll);
    filter->addAction(actFilterCondition);
    mnuSort = mnuView->addMenu(QStringLiteral("자료 정렬"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    for (const TMasterListSortEntry& e : m_description.SortMenu) {
        auto* a = new QAction(e.Caption, this);
        a->setObjectName(e.ObjectName);
        // Copied because the lambda runs long after the loop; from the menu the sort is ascending,
        // whatever it was before.
        const QString field = e.Field;
        connect(a, &QAction::triggered, this, [this, field] { RunGuarded([this, field] { SortBy(field, false); }); });
        mnuSort->addAction(a);
    }
    // Filled at each opening, since columns may have been moved, hidden or retitled in the
    // meantime.
    connect(mnuView, &QMenu::aboutToShow, this, [this] { fillFieldsMenu(); });

    mnuHelp = bar->addMenu(QStringLiteral("도움말(&H)"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    const int help = m_description.HelpContext;
    SetHelpContext(this, help);
    mnuHelp->addAction(action("H1", QStringLiteral("도움말(&H)"), [help] {
        const QString page = ProgramFile(QStringLiteral("help/%1.html").arg(help));
        if (!page.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    }));
    // The table is still closed at this point, so editing and deleting start out disabled.
    UpdateStatus();
}

// Does nothing more once the table is open. On failure it closes the window, which
// WA_DeleteOnClose then deletes, so a caller that gets false must leave the window alone.
bool TfrmMasterList::LoadData()
{
    if (Data->IsOpen())
        return true;
    StatusPanels[0]->setText(m_description.LoadingText);
    // Lets the loading text be painted before the read blocks the window. User input is held back,
    // so no key or click reaches a table that is not open yet.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool ok = true;
    {
        BusyCursor busy;
        DataView->setUpdatesEnabled(false);
        try {
            Data->Open();
            m_totalRows = Data->RowCount();
            // The layout needs the table's fields and therefore follows Open; a layout already
            // loaded is not applied again.
            if (!m_layoutLoaded)
                loadLayout();
            // A sort that is already set wins over FirstSort. With none set and FirstSort "alias",
            // the list opens in ascending order of alias.
            if (Data->SortField().isEmpty() && !m_description.FirstSort.isEmpty())
                Data->SetSort(m_description.FirstSort, false);
            Data->First();
        } catch (const AppError& e) {
            ok = false;
            QString text = m_description.LoadFailText;
            if (m_description.AppendErrorText)
                text += e.message();
            AppNotifier().Show(m_description.LoadFailCaption, text, Notifier::Icon::Error);
        }
        DataView->setUpdatesEnabled(true);
    }
    StatusPanels[0]->setText(kListDone);
    // Closing waits until the busy cursor is gone and the grid paints again.
    if (!ok) {
        close();
        return false;
    }
    UpdateStatus();
    showCurrent();
    return true;
}

void TfrmMasterList::loadLayout()
{
    // Also gives closeEvent leave to save: a window closed before its layout was loaded must not
    // overwrite the stored one.
    m_layoutLoaded = true;
    QStringList fields, captions;
    QList<int> widths, typical;
    QList<bool> visible;
    const QFontMetrics metrics(DataView->font());
    for (const TMasterListColumn& c : m_description.DefaultColumns) {
        fields << c.Field;
        captions << c.Caption;
        widths << c.Width;
        // A typical text 70 pixels wide in the grid's font yields 84; a column without one passes
        // 0.
        typical << (c.Typical.isEmpty() ? 0 : metrics.horizontalAdvance(c.Typical) + 14);
        visible << true;
    }
    if (m_description.LayoutSerial > 0)
        LoadGridLayoutVersioned(m_description.Section, this, m_description.LayoutSerial, DataView, fields, captions,
                                widths, visible, typical);
    else
        LoadGridLayout(m_description.Section, this, DataView, fields, captions, widths, visible, typical);
    // Earlier versions stored the field's label as the title where the two differ ("약식명"
    // for "거래처명"): such a title becomes the column's own again, and is saved so at close.
    for (const TMasterListColumn& c : m_description.DefaultColumns) {
        const int column = Data->FieldIndex(c.Field);
        if (column < 0)
            continue;
        const QString title = Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (title != c.Caption && title == Data->FieldLabel(column))
            Model->setHeaderData(column, Qt::Horizontal, c.Caption, Qt::DisplayRole);
    }
}

void TfrmMasterList::UpdateStatus()
{
    // IsOpen is asked first because this method also runs from the constructor, before the table
    // has been opened.
    const bool rows = Data->IsOpen() && !Data->IsEmpty();
    actEdit->setEnabled(rows);
    actDelete->setEnabled(rows);
    // Without these switches, printing and deleting all stay enabled on an empty list.
    if (m_description.PrintNeedsRows) {
        actPrint->setEnabled(rows);
        actPreview->setEnabled(rows);
    }
    if (m_description.DeleteAllNeedsRows)
        actDeleteAll->setEnabled(rows);
    // The second panel counts every row held, the third only those the filter lets through. With
    // 500 rows and a condition met by 20, they show 500 and 20.
    StatusPanels[1]->setText(kListTotalRows.arg(m_totalRows));
    StatusPanels[2]->setText(kListShownRows.arg(Data->Count()));
    const QFont f = StatusBar1->font();
    // The widths are fixed, so they must be measured again whenever the numbers change; a text 60
    // pixels wide gets a panel of 68.
    StatusPanels[1]->setFixedWidth(TextPixelWidth(StatusPanels[1]->text(), f) + 8);
    StatusPanels[2]->setFixedWidth(TextPixelWidth(StatusPanels[2]->text(), f) + 8);
    StatusPanels[3]->setFixedWidth(TextPixelWidth(StatusPanels[3]->text(), f) + 48);
}

void TfrmMasterList::showCurrent()
{
    // Setting the grid's current cell calls SyncCurrent, which would write to the table and bring
    // its signal back here. The flag, shared by both methods, breaks that circle.
    if (m_syncing)
        return;
    m_syncing = true;
    const int index = Data->CurrentIndex();
    if (index >= 0 && index < Model->rowCount()) {
        // The column the user was in is kept. If it is hidden, the first visible one is taken;
        // with all of five columns hidden the loop stops at 5, and the limit below makes that 4.
        int column = DataView->currentIndex().isValid() ? DataView->currentIndex().column() : 0;
        if (DataView->isColumnHidden(column))
            for (column = 0; column < Model->columnCount() && DataView->isColumnHidden(column); ++column) {
            }
        const QModelIndex target = Model->index(index, std::min(column, Model->columnCount() - 1));
        DataView->setCurrentIndex(target);
        DataView->scrollTo(target);
    }
    m_syncing = false;
}

// The way back from showCurrent: the row chosen in the grid becomes the table's current one. The
// row number is a position in the filtered and sorted view, not an id.
void TfrmMasterList::SyncCurrent()
{
    if (m_syncing)
        return;
    m_syncing = true;
    const QModelIndex index = DataView->currentIndex();
    if (index.isValid())
        Data->SetCurrentIndex(index.row());
    m_syncing = false;
}

void TfrmMasterList::ToggleColumn(int column)
{
    DataView->setColumnHidden(column, !DataView->isColumnHidden(column));
}

void TfrmMasterList::fillFieldsMenu()
{
    mnuFields->clear();
    const QStringList placed = DataView->property("gridColumns").toStringList();
    QList<int> columns;
    for (const TMasterListColumn& c : m_description.DefaultColumns) {
        const int column = Data->FieldIndex(c.Field);
        // Fields the table does not have are left out, and a field listed twice gets one entry.
        if (column >= 0 && !columns.contains(column))
            columns << column;
    }
    QHeaderView* header = DataView->horizontalHeader();
    // Entries follow the order now seen on screen: a column dragged to the front comes first in
    // the menu, whatever its index.
    std::sort(columns.begin(), columns.end(),
              [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    for (int column : columns) {
        const QString caption = m_description.ColumnsByFieldLabel
                                    ? Data->FieldLabel(column)
                                    : Model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        auto* a = mnuFields->addAction(caption);
        a->setObjectName(QStringLiteral("mnuField_") + Data->FieldName(column));
        a->setCheckable(true);
        // The tick reflects the state when the menu opens; choosing the entry turns the column's
        // visibility round through ToggleColumn.
        a->setChecked(!DataView->isColumnHidden(column));
        connect(a, &QAction::triggered, this, [this, column] { ToggleColumn(column); });
    }
}

// Entering the box removes the hint through the focus handler, and selecting what remains lets a
// new search word replace the old one.
void TfrmMasterList::FocusFind()
{
    eFind->setFocus();
    eFind->selectAll();
}

// An untouched hint counts as no search text. Once the box has been entered the flag is off, so
// even a word equal to the hint is searched for.
QString TfrmMasterList::findText() const
{
    const QString text = eFind->text();
    return m_hintShown && text == m_description.FindHint ? QString() : text;
}

bool TfrmMasterList::FindNext()
{
    // The focus goes to the box first and moves to the grid only on a hit, so after a miss the
    // user can correct the text at once.
    eFind->setFocus();
    const QString text = findText();
    bool found = false;
    {
        BusyCursor busy;
        StatusPanels[0]->setText(kListFinding.arg(text));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    found = FindInDataSet(DataView, text, fieldList(m_description.FindFields), true);
    StatusPanels[0]->setText(kListDone);
    if (found)
        DataView->setFocus();
    return found;
}

// Takes the same steps as FindNext; the false at the end of the search call turns the direction.
bool TfrmMasterList::FindPrior()
{
    eFind->setFocus();
    const QString text = findText();
    {
        BusyCursor busy;
        StatusPanels[0]->setText(kListFinding.arg(text));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const bool found = FindInDataSet(DataView, text, fieldList(m_description.FindFields), false);
    StatusPanels[0]->setText(kListDone);
    if (found)
        DataView->setFocus();
    return found;
}

// Gathers the fields offered for a condition, together with the one now in force. Amount fields
// become Float; for the others the first held row decides, with a 64-bit integer giving Integer.
// With no rows, or a null in that first row, the field is treated as Text.
TFilterTable TfrmMasterList::FilterTable() const
{
    TFilterTable table;
    table.fields.push_back({QStringLiteral("PKId"), QStringLiteral("PKId"), TFilterFieldType::Integer, false});
    for (const TMasterListColumn& c : m_description.DefaultColumns) {
        const int f = Data->FieldIndex(c.Field);
        TFilterFieldType type = TFilterFieldType::Text;
        if (f >= 0 && Data->IsAmountField(f))
            type = TFilterFieldType::Float;
        else if (f >= 0 && Data->RowCount() > 0 && Data->Value(0, f).typeId() == QMetaType::LongLong)
            type = TFilterFieldType::Integer;
        table.fields.push_back({c.Field, c.Caption, type, true});
    }
    table.current = m_condition;
    return table;
}

// The argument is overwritten in either case; false means that the condition came back empty and
// there is nothing to apply.
bool TfrmMasterList::AskCondition(TListFilter& filter)
{
    filter = BuildFilterString(FilterTable(), this);
    return !filter.IsEmpty();
}

namespace {

TRowPredicate filterPredicate(const TListFilter& filter)
{
    // An empty predicate is what ShowAll passes as well, so an empty condition and no filter come
    // to the same thing.
    if (filter.IsEmpty())
        return {};
    // The filter is captured by value because the predicate lives on after the argument is gone.
    return [filter](const TMasterTable& table, int row) {
        return filter.Matches([&](const QString& field) { return table.Value(row, field); });
    };
}

} // namespace

// Returns false only for an empty condition. It returns true even when nothing matched and the
// earlier filter was put back, so the result does not say that the new condition is in force.
bool TfrmMasterList::ApplyCondition(const TListFilter& condition)
{
    if (condition.IsEmpty())
        return false;
    const TListFilter previous = m_condition;
    {
        BusyCursor busy;
        DataView->setUpdatesEnabled(false);
        try {
            Data->SetFilter(filterPredicate(condition));
            // Recorded after SetFilter has succeeded, so that m_condition does not name a filter
            // the table refused.
            m_condition = condition;
        } catch (const AppError&) {
            DataView->setUpdatesEnabled(true);
            // After an error the list goes back to showing all rows, not to the previous
            // condition, and the error travels on to the caller.
            Data->SetFilter({});
            m_condition = {};
            UpdateStatus();
            throw;
        }
        DataView->setUpdatesEnabled(true);
    }
    if (Data->IsEmpty() && !m_description.KeepEmptyFilterResult) {
        AppNotifier().Show(kNoFilterResultCaption, kNoFilterResult, Notifier::Icon::Information);
        // The earlier condition may itself be empty; its predicate is then empty too, and all rows
        // return.
        m_condition = previous;
        Data->SetFilter(filterPredicate(previous));
    }
    UpdateStatus();
    return true;
}

void TfrmMasterList::ShowAll()
{
    m_condition = {};
    Data->SetFilter({});
    UpdateStatus();
}

void TfrmMasterList::SortBy(const QString& field, bool descending)
{
    BusyCursor busy;
    DataView->setUpdatesEnabled(false);
    // Lower case is needed because TitleClick compares its lower-case field name with the table's
    // sort field exactly, to see whether the same column was clicked again.
    Data->SetSort(field.toLower(), descending);
    DataView->setUpdatesEnabled(true);
    UpdateSortMarker();
}

// Repeated clicks on one title sort ascending, then descending, then ascending again; a click on
// another title starts ascending. An empty SortableFields leaves all columns sortable.
void TfrmMasterList::TitleClick(int column)
{
    if (column < 0 || column >= Data->FieldCount())
        return;
    const QString field = Data->FieldName(column).toLower();
    if (!m_description.SortableFields.isEmpty() && !m_description.SortableFields.contains(field, Qt::CaseInsensitive))
        return;
    if (m_description.TitleSortAlwaysAscending || field != Data->SortField())
        SortBy(field, false);
    else
        SortBy(field, !Data->SortDescending());
}

void TfrmMasterList::UpdateSortMarker()
{
    QHeaderView* header = DataView->horizontalHeader();
    // The marker is read from the table rather than from the click, so a sort chosen in the menu
    // shows in the header too.
    const int column = Data->SortField().isEmpty() ? -1 : Data->FieldIndex(Data->SortField());
    if (column < 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, Data->SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Asks twice, and a refusal at either point leaves the rows untouched. DeleteAllKeeps goes both to
// ShownIds and to the deletion, so the question is worked out under the same exception that the
// deletion applies.
void TfrmMasterList::DeleteAllShown()
{
    if (!ConfirmDelete(this))
        return;
    const QString question = m_description.DeleteAllQuestion
                                 ? m_description.DeleteAllQuestion(Data->ShownIds(m_description.DeleteAllKeeps))
                                 : kDeleteAllQuestion;
    if (!AppNotifier().Ask(m_description.DeleteAllQuestionCaption, question, false))
        return;
    BusyCursor busy;
    DataView->setUpdatesEnabled(false);
    try {
        Data->DeleteAllShown(m_description.DeleteAllAlso, m_description.DeleteAllKeeps);
    } catch (...) {
        // Whatever the error, painting must come back on before it travels further, or the grid
        // would stay frozen.
        DataView->setUpdatesEnabled(true);
        throw;
    }
    DataView->setUpdatesEnabled(true);
    UpdateStatus();
}

void TfrmMasterList::Refresh()
{
    BusyCursor busy;
    Data->Refresh();
    // Reading again may bring in or drop rows without the single-row signals, so the total is
    // counted afresh.
    m_totalRows = Data->RowCount();
    UpdateStatus();
}

void TfrmMasterList::PrintList(bool preview)
{
    // Repeats the condition of UpdateStatus for calls that do not come through the disabled
    // actions.
    if (m_description.PrintNeedsRows && Data->IsEmpty())
        return;
    PrintGrid(m_description.PrintTitle, DataView, QString(), preview, {});
}

void TfrmMasterList::closeEvent(QCloseEvent* event)
{
    // The layout is saved while the table is still open and the grid has its columns; closing the
    // table comes after. A failed save does not stop the window from closing.
    if (m_layoutLoaded)
        RunGuarded([this] { SaveGridLayout(m_description.Section, this, DataView); });
    Data->Close();
    QMainWindow::closeEvent(event);
}

void TfrmMasterList::resizeFindPanel()
{
    // A narrow panel gives the find box what is left beside the two buttons.
    QWidget* panel = eFind->parentWidget();
    // A panel 200 wide limits the box to 163, and one 40 wide to 10, since 3 would be too little;
    // from 230 on the limit is lifted.
    if (panel->width() < 230)
        eFind->setMaximumWidth(std::max(10, panel->width() - 37));
    else
        eFind->setMaximumWidth(QWIDGETSIZE_MAX);
}

// Only looks on: both events still go to the base class and on to their widgets. The release point
// is in viewport coordinates, where a negative y lies above the first row.
bool TfrmMasterList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eFind->parentWidget() && event->type() == QEvent::Resize)
        resizeFindPanel();
    else if (watched == DataView->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMasterList::buildKeys()
{
    auto* k = new TKeyTable(this);
    // The hint in the find box goes when the box is entered; Enter there finds the next row.
    k->OnFocusIn(eFind, [this] {
        if (m_hintShown) {
            m_hintShown = false;
            eFind->clear();
        }
        return false;
    });
    k->On(eFind, TKey::Enter, [this] { RunGuarded([this] { FindNext(); }); });
    // In the grid Enter edits, Insert adds and Delete deletes a row; F3 finds the next row where
    // the window's own F3 does not, and F6 goes to the find box where the list says so.
    k->On(DataView, TKey::Enter, [this] {
        // Enter and Delete need a current row and do nothing in an empty list; Insert has no such
        // test, because a new record needs none.
        if (!Data->IsEmpty())
            RunGuarded([this] { EditRecord(); });
    });
    k->On(DataView, Qt::Key_Insert, [this] { RunGuarded([this] { NewRecord(); }); });
    k->On(DataView, Qt::Key_Delete, [this] {
        if (!Data->IsEmpty())
            RunGuarded([this] { DeleteRecord(); });
    });
    k->When(DataView, Qt::Key_F3, [this](QKeyEvent&) {
        // With F3Anywhere the window shortcut already runs the search; doing it here as well could
        // search twice for one key press.
        if (m_description.F3Anywhere)
            return false;
        RunGuarded([this] { FindNext(); });
        return true;
    });
    k->When(DataView, Qt::Key_F6, [this](QKeyEvent&) {
        if (m_description.F6ToFind)
            eFind->setFocus();
        return m_description.F6ToFind;
    });
}

// Opening.

bool MasterListRefused(int rightId)
{
    return NoPermission(rightId);
}

QWidget* FindMasterList(const char* className)
{
    // A list that has closed may wait for its deletion; it does not count.
    QWidget* open = nullptr;
    // Compares the exact class name from the meta object, so each list class needs its own
    // Q_OBJECT; without it the name would be the base's. If several windows match, the last one
    // visited is taken.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qstrcmp(w->metaObject()->className(), className) == 0)
            open = w;
    if (!open)
        return nullptr;
    // Qt counts a minimized window as visible, so the loop finds it too, and it has to be restored
    // before it can come to the front.
    if (open->isMinimized())
        open->showNormal();
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

bool ShowNewMasterList(TfrmMasterList* window)
{
    // LoadData processes events and may close the window, which deletes itself. The guarded
    // pointer turns null in that case, so the final test never touches a deleted object.
    QPointer<TfrmMasterList> guard(window);
    // Shown before loading so that the loading text in the status bar can be seen during the read.
    window->show();
    if (!window->LoadData())
        return false;
    return !guard.isNull();
}
