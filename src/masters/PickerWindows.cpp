/*
 * Modal windows that let the user search for a partner, an employee or an item and choose one row.
 * A shared dialog draws the rows of a PickerQuery through a thin table model, and each derived
 * picker adds its titles, its related menu and the rules for enabling that menu. A search, or an
 * editor started from the menu, ends in Requery, which opens the query again, resets the model,
 * picks a current row and refreshes the enabled states. The query is shared by model and dialog
 * and holds the rows, so a row number is good only until the next Requery, while an id outlives
 * it. A derived constructor must create its menu entries before it calls finishSetup.
 */
#include "masters/PickerWindows.h"

#include "data/Notifier.h"
#include "data/Rights.h"
#include "masters/BusiPartEditor.h"
#include "masters/EmployeeEditor.h"
#include "masters/ItemEditor.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/Targets.h"
#include "shell/common/Widgets.h"

#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

// The model.

PickerModel::PickerModel(PickerQuery* query, QObject* parent) : QAbstractTableModel(parent), m_query(query), m_columns(0)
{
    // Only columns with a width are shown. The model numbers them 0, 1, 2 without gaps, while
    // headerData looks captions up in the full column list by the same number, so columns of width
    // 0 have to stand after the visible ones.
    for (const PickerColumn& c : PickerColumns(query->Kind()))
        if (c.Width > 0)
            ++m_columns;
}

// The model keeps no rows of its own, so a reset is enough to make the view read the query again.
// The reset also drops the view's current index and selection, which is why Requery sets a current
// row right after it.
void PickerModel::Reload()
{
    beginResetModel();
    endResetModel();
}

int PickerModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell of this flat table, and cells have no children. Qt expects 0 for
    // them.
    return parent.isValid() ? 0 : m_query->RowCount();
}

int PickerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant PickerModel::data(const QModelIndex& index, int role) const
{
    // Other roles get an empty variant, so fonts, colours and alignment stay the view's defaults.
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return m_query->Text(index.row(), index.column());
}

QVariant PickerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The section test keeps the lookup inside the shown columns; row headers and other roles fall
    // through to the base model.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns)
        return PickerColumns(m_query->Kind())[size_t(section)].Caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The shared dialog.

TfrmSelectMaster::TfrmSelectMaster(PickerQuery* query, QWidget* parent) : QDialog(parent), m_query(query)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    layout->addWidget(lblTitle);

    auto* findPanel = new QHBoxLayout;
    lblFind = new QLabel(QStringLiteral("검색(&F):"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    eFind = new QLineEdit(this);
    eFind->setObjectName(QStringLiteral("eFind"));
    lblFind->setBuddy(eFind);
    btnFind = new QToolButton(this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setText(QStringLiteral("찾기"));
    findPanel->addWidget(lblFind);
    findPanel->addWidget(eFind, 1);
    findPanel->addWidget(btnFind);
    layout->addLayout(findPanel);

    m_model = new PickerModel(query, this);
    DataView = new QTableView(this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(m_model);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->setDefaultSectionSize(20);
    DataView->verticalHeader()->hide();
    {
        // i advances only for columns with a width, so it matches the model's numbering. With
        // widths 80, 0, 120 the third entry would size column 1.
        int i = 0;
        for (const PickerColumn& c : PickerColumns(query->Kind()))
            if (c.Width > 0)
                DataView->setColumnWidth(i++, c.Width);
    }
    layout->addWidget(DataView, 1);

    auto* bottom = new QHBoxLayout;
    lblRelated = new QLabel(QStringLiteral("<a href=\"#\">관련항목</a>"), this);
    lblRelated->setObjectName(QStringLiteral("lblRelated"));
    Label35 = new QLabel(QStringLiteral("<a href=\"#\">전체보기</a>"), this);
    Label35->setObjectName(QStringLiteral("Label35"));
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    // Push buttons in a QDialog are auto-default, and Enter in the search field could then press
    // one of them. Enter has to search there and choose in the list, as buildKeys sets up.
    btnSelect->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    bottom->addWidget(lblRelated);
    bottom->addWidget(Label35);
    bottom->addStretch(1);
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);

    actFind = new QAction(QStringLiteral("찾기"), this);
    actFind->setObjectName(QStringLiteral("actFind"));
    addAction(actFind);
    mnuRelated = new QMenu(this);
    mnuRelated->setObjectName(QStringLiteral("mnuRelated"));

    // btnFind gets no connection here; the partner, employee and item constructors each make it
    // themselves.
    connect(actFind, &QAction::triggered, this, [this] { RunGuarded([this] { actFindExecute(); }); });
    connect(btnSelect, &QPushButton::clicked, this, [this] { ConfirmSelection(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DataView, &QTableView::doubleClicked, this, [this] { ConfirmSelection(); });
    connect(lblRelated, &QLabel::linkActivated, this, [this] { lblRelatedClick(); });
    connect(Label35, &QLabel::linkActivated, this, [this] { RunGuarded([this] { Label35Click(); }); });
    buildKeys();
}

// Runs at the end of a derived constructor, since UpdateDataStatus works on the menu entries made
// there. It does not open the query: the rows and the search text shown first are those the query
// already holds. F3 becomes a search key only when f3Searches is true.
void TfrmSelectMaster::finishSetup(bool f3Searches)
{
    if (f3Searches)
        actFind->setShortcut(QKeySequence(Qt::Key_F3));
    eFind->setText(m_query->FindText());
    if (m_query->RowCount() > 0)
        DataView->setCurrentIndex(m_model->index(0, 0));
    UpdateDataStatus();
    eFind->setFocus();
}

// An empty prompt keeps the title the derived constructor set.
void TfrmSelectMaster::SetPrompt(const QString& prompt)
{
    if (!prompt.isEmpty())
        lblTitle->setText(prompt);
}

// Shared by the button, a double click and Enter in the list. Enter does not depend on btnSelect
// being enabled, so an empty list is caught here and the dialog stays open with a message.
void TfrmSelectMaster::ConfirmSelection()
{
    if (m_query->RowCount() == 0 || CurrentRow() < 0) {
        AppNotifier().Show(QString(), kPickerNothingChosen, Notifier::Icon::Information);
        return;
    }
    accept();
}

void TfrmSelectMaster::UpdateDataStatus()
{
    const bool rows = m_query->RowCount() > 0;
    btnSelect->setEnabled(rows);
    if (mnuEdit)
        mnuEdit->setEnabled(rows && mnuEdit->isEnabled());
    if (mnuDelete)
        mnuDelete->setEnabled(rows && mnuDelete->isEnabled());
}

// With hits the focus moves to the list, so a second Enter takes the current row. Without hits it
// stays where it was and the text can be corrected at once.
void TfrmSelectMaster::actFindExecute()
{
    m_query->SetFindText(eFind->text());
    Requery();
    if (m_query->RowCount() > 0)
        DataView->setFocus();
}

// Takes the same path as a typed search, so the field and the query's search text stay equal.
void TfrmSelectMaster::Label35Click()
{
    eFind->clear();
    actFindExecute();
}

// Moving through the list does not refresh the entries, yet some depend on the current row, such
// as the ledgers of a partner. They are therefore worked out again just before the menu opens.
void TfrmSelectMaster::lblRelatedClick()
{
    UpdateDataStatus();
    PopupMenuUnder(lblRelated, mnuRelated);
}

// Falls back to the first row when the view has no current index, so -1 comes back only for an
// empty list.
int TfrmSelectMaster::CurrentRow() const
{
    const QModelIndex index = DataView->currentIndex();
    if (index.isValid())
        return index.row();
    return m_query->RowCount() > 0 ? 0 : -1;
}

// Gives 0 when the list is empty; callers treat 0 as no row.
int64_t TfrmSelectMaster::CurrentId() const
{
    const int row = CurrentRow();
    return row < 0 ? 0 : m_query->Id(row);
}

// Opens the query first, then resets the model, then looks for the row by id, because its number
// may have changed: id 57 may stand at row 4 before and at row 6 after. A keepId of 0, or one no
// longer found, makes the first row current; an empty result leaves none.
void TfrmSelectMaster::Requery(int64_t keepId)
{
    m_query->Open();
    m_model->Reload();
    int row = keepId != 0 ? m_query->IndexOfId(keepId) : -1;
    if (row < 0 && m_query->RowCount() > 0)
        row = 0;
    if (row >= 0)
        DataView->setCurrentIndex(m_model->index(row, 0));
    UpdateDataStatus();
}

void TfrmSelectMaster::runNew(const std::function<void()>& editor, int right)
{
    // The right is tested again here, so refusing an editor does not depend on how the menu
    // entries were last enabled.
    if (!editor || NoPermission(right))
        return;
    editor();
    // The argument is evaluated before the query opens again, so the row that was current stays
    // current; the new record is not selected.
    Requery(CurrentId());
}

void TfrmSelectMaster::runOnRow(const std::function<void(int64_t id)>& editor, int right, bool keepRow)
{
    if (m_query->RowCount() == 0 || !editor || NoPermission(right))
        return;
    // Taken before the editor runs, so the id handed over and the one kept are the row the user
    // started from.
    const int64_t id = CurrentId();
    editor(id);
    // After a delete the old rows are still held when CurrentId is asked. With ids 11, 12, 13 and
    // 12 deleted, it gives 12, Requery no longer finds it and 11 becomes current. If the record
    // was not deleted, 12 is found and stays current.
    Requery(keepRow ? id : CurrentId());
}

void TfrmSelectMaster::buildKeys()
{
    auto* k = new TKeyTable(this);
    // In the list plain Enter chooses the row, so editing it needs Alt.
    k->On(DataView, TKey(TKey::Enter, Qt::AltModifier), [this] { RunGuarded([this] { EditCurrent(); }); });
    k->On(DataView, TKey::Enter, [this] { ConfirmSelection(); });
    k->On(DataView, Qt::Key_Insert, [this] { RunGuarded([this] { NewRow(); }); });
    k->On(eFind, TKey::Enter, [this] { RunGuarded([this] { actFindExecute(); }); });
    // Down goes to the list's first row: the row the user sees on top is the one Enter takes.
    k->When(eFind, Qt::Key_Down, [this](QKeyEvent&) {
        if (m_query->RowCount() == 0)
            return false;
        DataView->setCurrentIndex(m_model->index(0, 0));
        DataView->setFocus();
        return true;
    });
    k->On({eFind, DataView}, Qt::Key_Escape, [this] { reject(); });
}

namespace {

// Entries appear in the menu in the order of the calls. The owner becomes the action's parent,
// because QMenu::addAction does not take ownership of an existing action.
QAction* menuAction(QWidget* owner, QMenu* menu, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    menu->addAction(a);
    return a;
}

// Entries that change the master table need the right of its list.
bool allowed(int right)
{
    // Serves the enabled states; runNew and runOnRow make their own test before an editor starts.
    return HasPermission(right, true);
}

} // namespace

// Partners.

TfrmSelectBusiPart::TfrmSelectBusiPart(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    setObjectName(QStringLiteral("frmSelectBusiPart"));
    setWindowTitle(kSelectBusiPartTitle);
    lblTitle->setText(QStringLiteral("거래처를 선택하세요."));
    actNewBusiPart = menuAction(this, mnuRelated, "actNewBusiPart", QStringLiteral("신규업체 등록"));
    actEditBusiPart = menuAction(this, mnuRelated, "actEditBusiPart", QStringLiteral("선택된 업체 수정"));
    actDeleteBusiPart = menuAction(this, mnuRelated, "actDeleteBusiPart", QStringLiteral("선택된 업체 삭제"));
    // The shared dialog knows the entries only by these general pointers; its own UpdateDataStatus
    // accepts a null edit or delete entry.
    mnuNew = actNewBusiPart;
    mnuEdit = actEditBusiPart;
    mnuDelete = actDeleteBusiPart;
    mnuRelated->addSeparator();
    mnuViewCustomerLedger = menuAction(this, mnuRelated, "mnuViewCustomerLedger", QStringLiteral("매출처원장"));
    mnuViewSupplierLedger = menuAction(this, mnuRelated, "mnuViewSupplierLedger", QStringLiteral("매입처원장"));
    connect(actNewBusiPart, &QAction::triggered, this, [this] { RunGuarded([this] { actNewBusiPartExecute(); }); });
    connect(actEditBusiPart, &QAction::triggered, this, [this] { RunGuarded([this] { actEditBusiPartExecute(); }); });
    connect(actDeleteBusiPart, &QAction::triggered, this,
            [this] { RunGuarded([this] { actDeleteBusiPartExecute(); }); });
    connect(mnuViewCustomerLedger, &QAction::triggered, this,
            [this] { RunGuarded([this] { mnuViewCustomerLedgerClick(); }); });
    connect(mnuViewSupplierLedger, &QAction::triggered, this,
            [this] { RunGuarded([this] { mnuViewSupplierLedgerClick(); }); });
    // The search button runs the search, as in the other pickers.
    connect(btnFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { actFindExecute(); }); });
    finishSetup(true);
}

void TfrmSelectBusiPart::UpdateDataStatus()
{
    // Changing the master needs both the list's right and, for edit and delete, a row to work on.
    // Choosing a row needs no right.
    const bool rows = m_query->RowCount() > 0;
    const bool right = allowed(kBusiPartListRight);
    actNewBusiPart->setEnabled(right);
    actEditBusiPart->setEnabled(rows && right);
    actDeleteBusiPart->setEnabled(rows && right);
    btnSelect->setEnabled(rows);
    // The role decides which ledgers make sense: 매입처 turns the customer ledger off, while 매출처 and
    // 고객 turn the supplier ledger off. Any other text leaves both on. Without rows the role is
    // empty and both are off through the rows test.
    const QString role = rows && CurrentRow() >= 0 ? m_query->Field(CurrentRow(), QStringLiteral("PartnerRoll")) : QString();
    mnuViewCustomerLedger->setEnabled(rows && role != QStringLiteral("매입처"));
    mnuViewSupplierLedger->setEnabled(rows && role != QStringLiteral("매출처") && role != QStringLiteral("고객"));
}

void TfrmSelectBusiPart::actNewBusiPartExecute()
{
    runNew(
        [this] {
            // A role of 0 or more from the query's filter is handed to the editor for the new
            // partner; a negative one means the filter names none.
            const int role = m_query->Filter().NewPartnerRole();
            if (role >= 0)
                NewBusiPartWithRole(nullptr, role);
            else
                NewBusiPart(nullptr);
        },
        kBusiPartListRight);
}

void TfrmSelectBusiPart::actEditBusiPartExecute()
{
    runOnRow(EditBusiPartById, kBusiPartListRight, true);
}

void TfrmSelectBusiPart::actDeleteBusiPartExecute()
{
    runOnRow(DeleteBusiPartById, kBusiPartListRight, false);
}

// The ledgers open for the partner (their record openers choose the period), or for every
// partner when none is chosen.
void TfrmSelectBusiPart::mnuViewCustomerLedgerClick()
{
    // CurrentId gives 0 for an empty list, which the test below sends to the ledger without a
    // partner.
    const int64_t id = CurrentId();
    if (id < 1)
        DispatchTarget(20201);
    else
        OpenRecordTarget(20201, id);
}

void TfrmSelectBusiPart::mnuViewSupplierLedgerClick()
{
    const int64_t id = CurrentId();
    if (id < 1)
        DispatchTarget(30201);
    else
        OpenRecordTarget(30201, id);
}

// Employees.

TfrmSelectEmployee::TfrmSelectEmployee(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    setObjectName(QStringLiteral("frmSelectEmployee"));
    setWindowTitle(kSelectEmployeeTitle);
    lblTitle->setText(QStringLiteral("사원을 선택하세요."));
    // Replaces the shared caption, and with it the Alt+F mnemonic that moves the focus to the
    // search field in the other pickers.
    lblFind->setText(QStringLiteral("검색:"));
    actNewEmp = menuAction(this, mnuRelated, "actNewEmp", QStringLiteral("부서/사원 등록"));
    actEditEmp = menuAction(this, mnuRelated, "actEditEmp", QStringLiteral("선택된 부서/사원 수정"));
    actDeleteEmp = menuAction(this, mnuRelated, "actDeleteEmp", QStringLiteral("선택된 부서/사원 삭제"));
    mnuNew = actNewEmp;
    mnuEdit = actEditEmp;
    mnuDelete = actDeleteEmp;
    connect(actNewEmp, &QAction::triggered, this, [this] { RunGuarded([this] { actNewEmpExecute(); }); });
    connect(actEditEmp, &QAction::triggered, this, [this] { RunGuarded([this] { actEditEmpExecute(); }); });
    connect(actDeleteEmp, &QAction::triggered, this, [this] { RunGuarded([this] { actDeleteEmpExecute(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { actFindExecute(); }); });
    finishSetup(true);
}

void TfrmSelectEmployee::UpdateDataStatus()
{
    // Same scheme as for partners, with the employee list's right and no entry that depends on the
    // row's contents.
    const bool rows = m_query->RowCount() > 0;
    const bool right = allowed(kEmployeeListRight);
    actNewEmp->setEnabled(right);
    actEditEmp->setEnabled(rows && right);
    actDeleteEmp->setEnabled(rows && right);
    btnSelect->setEnabled(rows);
}

void TfrmSelectEmployee::actNewEmpExecute()
{
    runNew([] { NewEmployee(); }, kEmployeeListRight);
}

void TfrmSelectEmployee::actEditEmpExecute()
{
    runOnRow(EditEmployeeById, kEmployeeListRight, true);
}

void TfrmSelectEmployee::actDeleteEmpExecute()
{
    runOnRow(DeleteEmployeeById, kEmployeeListRight, false);
}

// Items.

TfrmSelectItem::TfrmSelectItem(PickerQuery* query, QWidget* parent) : TfrmSelectMaster(query, parent)
{
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(kSelectItemTitle);
    lblTitle->setText(QStringLiteral("상품을 선택하세요."));
    actNewItem = menuAction(this, mnuRelated, "actNewItem", QStringLiteral("신규 품목 등록"));
    actNewSubItem = menuAction(this, mnuRelated, "actNewSubItem", QStringLiteral("같은 품목의 규격등록"));
    actEdit = menuAction(this, mnuRelated, "actEdit", QStringLiteral("선택된 상품 수정"));
    actDelete = menuAction(this, mnuRelated, "actDelete", QStringLiteral("선택된 상품 삭제"));
    mnuNew = actNewItem;
    mnuEdit = actEdit;
    mnuDelete = actDelete;
    mnuRelated->addSeparator();
    mnuHistory = menuAction(this, mnuRelated, "mnuHistory", QStringLiteral("선택된 품목의 최근 입출고내역"));
    connect(actNewItem, &QAction::triggered, this, [this] { RunGuarded([this] { actNewItemExecute(); }); });
    connect(actNewSubItem, &QAction::triggered, this, [this] { RunGuarded([this] { actNewSubItemExecute(); }); });
    connect(actEdit, &QAction::triggered, this, [this] { RunGuarded([this] { actEditExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { RunGuarded([this] { actDeleteExecute(); }); });
    connect(mnuHistory, &QAction::triggered, this, [this] { RunGuarded([this] { actHistoryExecute(); }); });
    connect(btnFind, &QToolButton::clicked, this, [this] { RunGuarded([this] { actFindExecute(); }); });
    // Unlike the partner and employee pickers, this one does not tie F3 to the search.
    finishSetup(false);
}

void TfrmSelectItem::UpdateDataStatus()
{
    const bool rows = m_query->RowCount() > 0;
    const bool right = allowed(kItemListRight);
    actNewItem->setEnabled(right);
    // A further specification is made from an existing item, so unlike a new item it needs a row.
    actNewSubItem->setEnabled(rows && right);
    actEdit->setEnabled(rows && right);
    actDelete->setEnabled(rows && right);
    // The history entry depends on a record opener for 10301 being present, not on the item list's
    // right.
    mnuHistory->setEnabled(rows && HasRecordOpener(10301));
    btnSelect->setEnabled(rows);
}

void TfrmSelectItem::actNewItemExecute()
{
    runNew([] { NewItem(); }, kItemListRight);
}

void TfrmSelectItem::actNewSubItemExecute()
{
    // The editor gets the current item's id as its starting point. That item stays current
    // afterwards, not the specification just added.
    runOnRow(NewSubItemById, kItemListRight, false);
}

void TfrmSelectItem::actEditExecute()
{
    runOnRow(EditItemById, kItemListRight, true);
}

void TfrmSelectItem::actDeleteExecute()
{
    runOnRow(DeleteItemById, kItemListRight, false);
}

void TfrmSelectItem::actHistoryExecute()
{
    // Without a row the id would be 0, and unlike the partner ledgers this report has no form for
    // all records here.
    if (m_query->RowCount() == 0)
        return;
    // The item's stock movements (right 10301 is tested before the report's opener).
    OpenRecordTarget(10301, CurrentId());
}
