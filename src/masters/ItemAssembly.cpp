/*
 * Shows and edits the component list of one item in two modal dialogs. The list dialog loads the
 * bill into a vector, and the line dialog works on that same vector by reference, so each stored
 * line is in the list at once but not yet in the database. Only the list dialog's save button
 * writes, sending the whole vector with the revision it was loaded at. Cancelling the list dialog
 * therefore drops every change, while cancelling the line dialog keeps the lines already stored
 * from it.
 */
#include "masters/ItemAssembly.h"

#include "data/Notifier.h"
#include "masters/Pickers.h"
#include "masters/SaveQuestion.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The text is wrapped in an anchor because QLabel emits linkActivated only for a link; the "#"
// target is just a filler, as the handlers ignore it.
QLabel* linkLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Builds and connects the widgets first and loads the bill last. If loading throws, the exception
// leaves the constructor and the dialog is not shown.
TfrmItemAssemblyEditor::TfrmItemAssemblyEditor(int64_t itemId, QWidget* parent) : QDialog(parent), m_itemId(itemId)
{
    setObjectName(QStringLiteral("TfrmItemAssemblyEditor"));
    setWindowTitle(kAssemblyTitle);
    auto* top = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setContentsMargins(4, 4, 4, 8);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    top->addWidget(lblHeader);

    auto* links = new QHBoxLayout;
    links->addStretch();
    lblAdd = linkLabel(QStringLiteral("추가"), "lblAdd", this);
    lblEdit = linkLabel(QStringLiteral("수정"), "lblEdit", this);
    lblDelete = linkLabel(QStringLiteral("삭제"), "lblDelete", this);
    for (QLabel* l : {lblAdd, lblEdit, lblDelete})
        links->addWidget(l);
    top->addLayout(links);

    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setRootIsDecorated(false);
    ItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setHeaderLabels({QStringLiteral("No"), QStringLiteral("품목명"), QStringLiteral("규격"),
                               QStringLiteral("단위"), QStringLiteral("수량")});
    // The item name takes what the other columns leave, so the quantity stays in view.
    QHeaderView* header = ItemView->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(0, 40);
    header->resizeSection(2, 110);
    header->resizeSection(3, 50);
    header->resizeSection(4, 80);
    top->addWidget(ItemView, 1);

    eAutoAsm = new QCheckBox(QStringLiteral("출고시 자동으로 구성품목의 재고처리를 합니다."), this);
    eAutoAsm->setObjectName(QStringLiteral("eAutoAsm"));
    eAutoAsm->hide();
    top->addWidget(eAutoAsm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("저장"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    resize(460, 340);

    connect(lblAdd, &QLabel::linkActivated, this, [this] { RunGuarded([this] { AddItemAssemblyLine(); }); });
    connect(lblEdit, &QLabel::linkActivated, this, [this] { RunGuarded([this] { EditItemAssemblyLine(); }); });
    connect(lblDelete, &QLabel::linkActivated, this, [this] { RunGuarded([this] { DeleteItemAssemblyLine(); }); });
    // An item view receives its mouse events on the viewport, so a filter on ItemView itself would
    // miss the double-click.
    ItemView->viewport()->installEventFilter(this);
    // The dialog closes only when SaveBill reports success; otherwise it stays open with the
    // edited lines.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (SaveBill())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const TItemAssembly bill = LoadItemAssembly(itemId);
    lblHeader->setText(bill.Header);
    eAutoAsm->setChecked(bill.AutoAsm);
    m_lines = bill.Lines;
    // Belongs to the lines just copied: SaveItemAssembly refuses the save when the stored revision
    // no longer equals this one.
    m_revision = bill.Revision;
    showLines(m_lines.empty() ? -1 : 0);
}

// Rebuilds the rows in the order of m_lines, so a row's position is also its index in the vector.
// Editing and deleting rely on this; sorting the view would make them hit the wrong line. A focus
// of -1, or one past the end, selects nothing here.
void TfrmItemAssemblyEditor::showLines(int focus)
{
    ItemView->clear();
    for (const TAssemblyLine& line : m_lines) {
        auto* item = new QTreeWidgetItem(ItemView, {QString::number(line.No), line.ItemName, line.SubItemName,
                                                    line.Unit, line.Quantity.toSqlText()});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignCenter);
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(line.ComponentId));
    }
    if (focus >= 0 && focus < ItemView->topLevelItemCount())
        ItemView->setCurrentItem(ItemView->topLevelItem(focus));
}

// Opens the line dialog and redraws the list whatever its result, since lines may have been stored
// before it was cancelled.
void TfrmItemAssemblyEditor::runLineDialog(int editIndex)
{
    const size_t before = m_lines.size();
    TfrmItemAssemblyItemEditor dialog(m_lines, editIndex, this);
    dialog.exec();
    // An edit returns to the edited row. After adding, the last new line is selected: from 3 lines
    // to 5, that is row 4, counted from 0. If nothing was added, the focus is -1.
    showLines(editIndex >= 0 ? editIndex : (m_lines.size() > before ? int(m_lines.size()) - 1 : -1));
}

void TfrmItemAssemblyEditor::AddItemAssemblyLine()
{
    runLineDialog(-1);
}

void TfrmItemAssemblyEditor::EditItemAssemblyLine()
{
    QTreeWidgetItem* current = ItemView->currentItem();
    // With no current row there is nothing to edit, and an index of -1 would open the dialog for
    // adding instead.
    if (!current)
        return;
    runLineDialog(ItemView->indexOfTopLevelItem(current));
}

void TfrmItemAssemblyEditor::DeleteItemAssemblyLine()
{
    QTreeWidgetItem* current = ItemView->currentItem();
    if (!current)
        return;
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    // The helper erases the line, renumbers the rest and returns the row to select. Of 4 lines,
    // deleting index 1 selects index 1 again, deleting index 3 selects index 2, and deleting the
    // only line of a bill gives -1.
    const int focus = DeleteAssemblyLine(m_lines, ItemView->indexOfTopLevelItem(current));
    showLines(focus);
    ItemView->setFocus();
}

// Writes all lines in one call. m_revision goes in by reference and changes only after the commit,
// so a failed save keeps both the lines and the revision they were loaded with.
bool TfrmItemAssemblyEditor::SaveBill()
{
    try {
        SaveItemAssembly(m_itemId, m_lines, m_revision);
    } catch (const std::exception& error) {
        // The save button's handler is not wrapped in RunGuarded like the link handlers, so this
        // catch is what keeps a save error from escaping into Qt's event loop.
        return ShowSaveFailure(kAssemblyTitle, error);
    }
    return true;
}

bool TfrmItemAssemblyEditor::eventFilter(QObject* watched, QEvent* event)
{
    // What happens depends on the current row, not on the spot under the mouse: with a current row
    // the double-click edits it, without one it adds a line.
    if (watched == ItemView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] {
            if (ItemView->currentItem())
                EditItemAssemblyLine();
            else
                AddItemAssemblyLine();
        });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmItemAssemblyEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Drawn after the base class has painted, so the gradient is not covered by it.
    PaintTitleGradient(this);
}

// ---- the line dialog

TfrmItemAssemblyItemEditor::TfrmItemAssemblyItemEditor(std::vector<TAssemblyLine>& lines, int editIndex,
                                                       QWidget* parent)
    : QDialog(parent), m_lines(lines), m_editIndex(editIndex)
{
    setObjectName(QStringLiteral("TfrmItemAssemblyItemEditor"));
    setWindowTitle(kAssemblyLineHeader);
    auto* top = new QVBoxLayout(this);
    lblHeader = new QLabel(kAssemblyLineHeader, this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    top->addWidget(lblHeader);
    auto* form = new QFormLayout;
    auto* item = new QHBoxLayout;
    eItem = new QLineEdit(this);
    eItem->setObjectName(QStringLiteral("eItem"));
    btnItem = new QToolButton(this);
    btnItem->setObjectName(QStringLiteral("btnItem"));
    btnItem->setText(QStringLiteral("..."));
    // Clicking the button leaves the focus where it was, and Tab passes over it.
    btnItem->setFocusPolicy(Qt::NoFocus);
    item->addWidget(eItem);
    item->addWidget(btnItem);
    form->addRow(QStringLiteral("추가할 상품은?"), item);
    auto* spec = new QHBoxLayout;
    eSubItem = new QLineEdit(this);
    eSubItem->setObjectName(QStringLiteral("eSubItem"));
    MakeShowOnly(eSubItem);
    lblUnit = new QLabel(this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    spec->addWidget(eSubItem);
    spec->addWidget(lblUnit);
    form->addRow(QString(), spec);
    eQuantity = new QLineEdit(this);
    eQuantity->setObjectName(QStringLiteral("eQuantity"));
    KeepImeOff(eQuantity);
    form->addRow(QStringLiteral("추가수량은?"), eQuantity);
    top->addLayout(form);
    const std::vector<QPushButton*> buttons = AddButtonRow(
        this, top, {{"btnSaveAndAdd", "저장후추가"}, {"btnSaveAndClose", "저장후닫기"}, {"btnCancel", "취소"}});
    // The indexes follow the order of the names given to AddButtonRow; reordering that list means
    // changing these too.
    btnSaveAndAdd = buttons[0];
    btnSaveAndClose = buttons[1];
    btnCancel = buttons[2];

    connect(btnItem, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnItemClick(); }); });
    connect(btnSaveAndAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndAddClick(); }); });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndCloseClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    eItem->installEventFilter(this);
    // A typed name is never taken as a component: typing drops the chosen one, Enter picks, and
    // no line is stored while the box holds a name typed and never chosen.
    MarkChoiceBox(eItem, QStringLiteral("추가할 상품"));
    // textEdited fires for the user's typing but not for setText, so filling the box from the
    // picker or from a stored line does not drop the choice.
    connect(eItem, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_componentId > 0 && text == m_componentName) {
            // An edit that leaves the chosen item's name as it was still shows that choice.
            eItem->setModified(false);
            return;
        }
        if (m_componentId == 0)
            return;
        // The specification and unit described the dropped item, so they go with it.
        // m_componentName may stay, as it is compared only while an id is set; typing the old name
        // again does not bring the choice back.
        m_componentId = 0;
        eSubItem->clear();
        lblUnit->clear();
    });

    // An index outside the list, -1 included, puts the dialog into adding mode.
    if (editIndex >= 0 && editIndex < int(lines.size())) {
        const TAssemblyLine& line = lines[size_t(editIndex)];
        eItem->setText(line.ItemName);
        eSubItem->setText(line.SubItemName);
        lblUnit->setText(line.Unit);
        eQuantity->setText(line.Quantity.toSqlText());
        m_componentId = line.ComponentId;
        m_componentName = line.ItemName;
    } else {
        m_editIndex = -1;
        startAdding();
    }
    eItem->setFocus();
}

// Empties the boxes for the next new line. Resetting m_editIndex matters after an edit followed by
// save-and-add: without it the next line would overwrite the edited one instead of being appended.
void TfrmItemAssemblyItemEditor::startAdding()
{
    m_editIndex = -1;
    eItem->clear();
    eSubItem->clear();
    lblUnit->clear();
    eQuantity->setText(QStringLiteral("0"));
    m_componentId = 0;
    m_componentName.clear();
    eItem->setFocus();
}

void TfrmItemAssemblyItemEditor::btnItemClick()
{
    TItemRecord record;
    // The typed text is passed to the picker. When it returns false, the boxes and the earlier
    // choice stay as they were.
    if (!SelectItem(QString(), PickerFilter(), eItem->text(), true, record))
        return;
    eItem->setText(record.ItemName);
    eSubItem->setText(record.SubItemName);
    lblUnit->setText(record.StockUnit);
    // Id and name are set together, because the typing handler compares the box with this name to
    // decide whether the choice still stands.
    m_componentId = record.PKId;
    m_componentName = record.ItemName;
}

// All checks run before the vector is touched, so a refused line leaves the bill unchanged. On
// success the line is in the list dialog's vector, though not yet saved.
bool TfrmItemAssemblyItemEditor::StoreLine()
{
    if (!RefuseUnchosenText(this, windowTitle()))
        return false;
    // Surrounding spaces are trimmed, but an empty box or a comma is refused: "1,000" gives no
    // quantity, "1000" goes on to be parsed.
    const std::optional<Money> quantity = ParseAssemblyQuantity(eQuantity->text());
    if (!quantity) {
        AppNotifier().Show(windowTitle(), AssemblyQuantityError(eQuantity->text()), Notifier::Icon::Error);
        return false;
    }
    if (m_componentId <= 0) {
        AppNotifier().Show(windowTitle(), kNoComponentChosen, Notifier::Icon::Warning);
        eItem->setFocus();
        return false;
    }
    TAssemblyLine line;
    line.ItemName = eItem->text();
    line.SubItemName = eSubItem->text();
    line.Unit = lblUnit->text();
    line.Quantity = *quantity;
    line.ComponentId = m_componentId;
    // A rewritten line keeps its place and is numbered from it: index 2 becomes No 3.
    if (m_editIndex >= 0 && m_editIndex < int(m_lines.size())) {
        line.No = m_editIndex + 1;
        m_lines[size_t(m_editIndex)] = line;
    } else {
        m_lines.push_back(line);
        // Counted after the append, so a line added to a bill of 3 gets No 4. The number is then
        // copied into the stored element, since push_back took a copy.
        line.No = int(m_lines.size());
        m_lines.back().No = line.No;
    }
    return true;
}

void TfrmItemAssemblyItemEditor::btnSaveAndAddClick()
{
    // A refused line keeps its boxes filled for correction; they are cleared only after the line
    // was stored.
    if (StoreLine())
        startAdding();
}

void TfrmItemAssemblyItemEditor::btnSaveAndCloseClick()
{
    if (StoreLine())
        accept();
}

bool TfrmItemAssemblyItemEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the item box are handled here; the rest goes to the base class.
    if (watched != eItem || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // F12 picks; Enter picks too while no component is chosen (the typed text is what the picker
    // looks for), else moves on to the quantity, never saving a line without its item.
    if (key == Qt::Key_F12 || ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_componentId <= 0)) {
        RunGuarded([this] { btnItemClick(); });
        // Marking the key as handled matters for Enter, which would otherwise reach the dialog and
        // could press its default button.
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        eQuantity->setFocus();
        // The quantity is selected so that typing replaces it, such as the "0" a new line starts
        // with.
        eQuantity->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditItemAssembly(int64_t itemId)
{
    TfrmItemAssemblyEditor editor(itemId, QApplication::activeWindow());
    // Accepted comes only from the save button after a successful write, so true means the bill
    // was stored.
    return editor.exec() == QDialog::Accepted;
}
