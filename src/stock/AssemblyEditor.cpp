/*
 * Lets the user enter and change an assembly voucher: a window with date, memo and a grid of
 * lines, and a modal dialog for one line. Both work on the same voucher document. The dialog edits
 * its own copy of a line, Store hands that copy to the document, and the window then rebuilds its
 * grid from the document. Each grid row carries the document index of its line, since deleted
 * lines get no row and row numbers can differ from line numbers.
 */
#include "stock/AssemblyEditor.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "masters/Pickers.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The verb goes only into the tool tip, so a link reading "추가" can explain itself with "입력".
QLabel* linkLabel(const QString& text, const QString& verb, const char* name, QWidget* parent, QAction* action)
{
    QLabel* label = ActionLink(parent, name, text, action);
    label->setToolTip(QStringLiteral("상품을 \"%1\"합니다.").arg(verb));
    return label;
}

const QString kNoItemChosen = QStringLiteral("조립할 상품을 선택하십시오.");
const QString kItemCaption = QStringLiteral("조립 상품");

TVoucherWindowTexts assemblyTexts()
{
    TVoucherWindowTexts t;
    t.Title = kAssemblyCaption;
    t.SaveAndCloseText = QStringLiteral("저장");
    t.NewVoucherNo = QStringLiteral("(새로등록)");
    return t;
}

} // namespace

TfrmAssemblyItemEditor::TfrmAssemblyItemEditor(TVoucherDocument& doc, int editing, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_editing(editing)
{
    setObjectName(QStringLiteral("TfrmAssemblyItemEditor"));
    setWindowTitle(kAssemblyCaption);
    auto* form = new QFormLayout;
    auto* itemRow = new QHBoxLayout;
    eItem = new QLineEdit(this);
    eItem->setObjectName(QStringLiteral("eItem"));
    btnItem = new QToolButton(this);
    btnItem->setObjectName(QStringLiteral("btnItem"));
    btnItem->setText(QStringLiteral("..."));
    // Reached by F12 in the item: Enter steps past it.
    btnItem->setFocusPolicy(Qt::NoFocus);
    itemRow->addWidget(eItem, 1);
    itemRow->addWidget(btnItem);
    form->addRow(QStringLiteral("조립 상품은?"), itemRow);
    eSubItem = new QLineEdit(this);
    eSubItem->setObjectName(QStringLiteral("eSubItem"));
    MakeShowOnly(eSubItem);
    form->addRow(QStringLiteral("규격"), eSubItem);
    eShortName = new QLineEdit(this);
    eShortName->setObjectName(QStringLiteral("eShortName"));
    MakeShowOnly(eShortName);
    form->addRow(QStringLiteral("상세규격"), eShortName);
    auto* qtyRow = new QHBoxLayout;
    eQty = new QLineEdit(QStringLiteral("0"), this);
    eQty->setObjectName(QStringLiteral("eQty"));
    lblStockUnit = new QLabel(this);
    lblStockUnit->setObjectName(QStringLiteral("lblStockUnit"));
    qtyRow->addWidget(eQty, 1);
    qtyRow->addWidget(lblStockUnit);
    form->addRow(QStringLiteral("조립수량은?"), qtyRow);

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    // The buttons are taken from the result by position, so the order of this list must match the
    // three assignments below.
    const std::vector<QPushButton*> buttons =
        AddButtonRow(this, top, {{"btnSaveAdd", "저장후추가"}, {"btnSaveClose", "저장후닫기"}, {"btnCancel", "취소"}});
    btnSaveAdd = buttons[0];
    btnSaveClose = buttons[1];
    btnCancel = buttons[2];

    // The line is copied, so the document stays as it was until Store succeeds and cancelling
    // needs no undo. m_editing must be a valid index into Lines() here; only -1 is sorted out.
    if (m_editing >= 0) {
        m_line = m_doc.Lines()[size_t(m_editing)];
        eItem->setText(m_doc.ShownItemName(m_line));
        eSubItem->setText(m_line.SubItemName);
        eShortName->setText(m_line.ShortName);
        lblStockUnit->setText(m_line.StockUnit);
        eQty->setText(m_line.Quantity.toSqlText());
    }
    MarkChoiceBox(eItem, kItemCaption);
    // A name typed over the chosen product is no longer that product.
    connect(eItem, &QLineEdit::textEdited, this, [this] { dropItem(); });
    connect(btnItem, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseItem(); }); });
    buildKeys();
    eItem->setFocus();
    connect(btnSaveClose, &QPushButton::clicked, this, [this] {
        if (Store())
            accept();
    });
    connect(btnSaveAdd, &QPushButton::clicked, this, [this] {
        if (Store()) {
            m_editing = -1;
            clear();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// F12 in the item, and Enter there while no item is chosen, open the picker; Enter with an item
// chosen, Down, and Enter in the other boxes move on, so the chain ends on "저장후추가".
void TfrmAssemblyItemEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    const auto pick = [this] { RunGuarded([this] { ChooseItem(); }); };
    k->On(eItem, Qt::Key_F12, pick);
    // The test runs at each key press, not when the key is bound, so Enter opens the picker again
    // as soon as typing has reset ItemId to 0.
    k->On(eItem, TKey::Enter, [this, pick] {
        if (m_line.ItemId <= 0 || HoldsUnchosenText(eItem))
            pick();
        else
            TKeyTable::NextField(this)();
    });
    k->On(eItem, Qt::Key_Down, TKeyTable::NextField(this));
    k->On({eSubItem, eShortName, eQty}, TKey::Enter, TKeyTable::NextField(this));
}

// Searches from the text now in the item box, with the HasAssembly filter. When the picker returns
// false, the line and the boxes stay as they were. The quantity is left alone either way, so it
// may be typed before the item is chosen.
void TfrmAssemblyItemEditor::ChooseItem()
{
    TItemRecord record;
    if (!SelectItem(QString(), PickerFilter::HasAssembly(), m_doc.ItemSearchText(m_line, eItem->text()), true, record))
        return;
    m_line.ItemId = record.PKId;
    m_line.ItemName = record.ItemName;
    m_line.SubItemName = record.SubItemName;
    m_line.ShortName = record.ShortName;
    m_line.StockUnit = record.StockUnit;
    // setText does not emit textEdited, so showing the chosen name does not run dropItem, which
    // would clear the ItemId just set.
    eItem->setText(record.ItemName);
    eSubItem->setText(record.SubItemName);
    eShortName->setText(record.ShortName);
    lblStockUnit->setText(record.StockUnit);
}

// Runs at every edit the user makes in the item box, even of one character. The typed text stays,
// because ChooseItem searches with it, and so does the quantity.
void TfrmAssemblyItemEditor::dropItem()
{
    m_line.ItemId = 0;
    m_line.ItemName.clear();
    m_line.SubItemName.clear();
    m_line.ShortName.clear();
    m_line.StockUnit.clear();
    eSubItem->clear();
    eShortName->clear();
    lblStockUnit->clear();
}

// Checks the item text, then the quantity, then the item id, and returns at the first failure
// before the document is touched. The item is read from m_line and only the quantity from its box,
// so m_line has to follow the item box at all times.
bool TfrmAssemblyItemEditor::Store()
{
    if (!RefuseUnchosenText(this, windowTitle()))
        return false;
    // Spaces around the number are dropped before parsing, while the message quotes the box
    // exactly as typed.
    const std::optional<Money> quantity = Money::parse(eQty->text().trimmed());
    if (!quantity) {
        AppNotifier().Show(windowTitle(), QStringLiteral("'%1'은(는) 올바른 숫자가 아닙니다.").arg(eQty->text()),
                           Notifier::Icon::Error);
        return false;
    }
    if (m_line.ItemId <= 0) {
        AppNotifier().Show(windowTitle(), kNoItemChosen, Notifier::Icon::Warning);
        return false;
    }
    // Starts from the whole of m_line, so the fields of an existing line that the dialog does not
    // show go back to the document with it.
    TVoucherLine line = m_line;
    line.Quantity = *quantity;
    if (m_editing >= 0)
        m_doc.ChangeLine(m_editing, line);
    else
        m_doc.AddLine(line);
    return true;
}

// A fresh TVoucherLine also drops the fields without a box, so nothing of the line just stored
// carries over into the next one.
void TfrmAssemblyItemEditor::clear()
{
    m_line = TVoucherLine();
    eItem->clear();
    eSubItem->clear();
    eShortName->clear();
    lblStockUnit->clear();
    eQty->setText(QStringLiteral("0"));
    eItem->setFocus();
}

// The order of the steps matters: the actions must exist before buildLines and buildKeys bind
// links and keys to them, and buildKeys needs the memo box and the grid that buildHead and
// buildLines create.
TfrmAssemblyEditor::TfrmAssemblyEditor() : TVoucherWindow(kAssemblyVoucher, assemblyTexts())
{
    setObjectName(QStringLiteral("TfrmAssemblyEditor"));
    // Nothing else is worked on while an assembly is open.
    setWindowModality(Qt::ApplicationModal);
    resize(640, 420);
    actAppendItem = VoucherAction(this, "actAppendItem", QStringLiteral("추가"));
    actModifyItem = VoucherAction(this, "actModifyItem", QStringLiteral("수정"));
    actDeleteItem = VoucherAction(this, "actDeleteItem", QStringLiteral("삭제"));
    connect(actAppendItem, &QAction::triggered, this, [this] { RunGuarded([this] { AddAssemblyLine(); }); });
    connect(actModifyItem, &QAction::triggered, this, [this] { RunGuarded([this] { EditAssemblyLine(); }); });
    connect(actDeleteItem, &QAction::triggered, this, [this] { RunGuarded([this] { DeleteAssemblyLine(); }); });

    auto* top = new QVBoxLayout(this);
    buildHead(top);
    buildLines(top);
    // Only the save buttons of the shared bottom row: the description is the assembly's memo, and
    // nothing is related to it, so it has neither the memo link nor "관련항목 >>".
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AddVoucherButtons(this, buttons, actSaveAndClose->text(), btnSaveNew, btnSave, btnCancel);
    // The assembly has no "저장후추가".
    btnSaveNew->hide();
    top->addLayout(buttons);
    // Nor does Ctrl+M open a memo beside the description box, which would not show what it wrote.
    removeAction(actEditMemo);

    buildKeys();
    wireCommon();
    // textChanged also fires for setText, so m_loading keeps showLoaded from writing the text it
    // is just showing back into the document.
    connect(eRemark, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_loading)
            m_doc->SlipRemark = text;
    });
    connect(ItemView, &QTreeWidget::itemDoubleClicked, actModifyItem, &QAction::trigger);
}

// The date, the memo and the voucher number in one row.
void TfrmAssemblyEditor::buildHead(QVBoxLayout* top)
{
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("일자"), this));
    head->addWidget(buildDate("eAsmDate"));
    head->addWidget(new QLabel(QStringLiteral("적요"), this));
    eRemark = VoucherEdit(this, "eRemark");
    // The limit cuts text set by the program too. A longer stored memo is shown with its first 30
    // characters, and the document keeps the full text until the user edits the box.
    eRemark->setMaxLength(30);
    head->addWidget(eRemark, 1);
    lblAsmNo = new QLabel(this);
    lblAsmNo->setObjectName(QStringLiteral("lblAsmNo"));
    // Points the inherited label pointer at this label, so base class code that writes through
    // lblTransactId reaches it.
    lblTransactId = lblAsmNo;
    head->addWidget(lblAsmNo);
    top->addLayout(head);
}

// The line links and the grid of assembled items.
void TfrmAssemblyEditor::buildLines(QVBoxLayout* top)
{
    auto* links = new QHBoxLayout;
    links->addStretch();
    lblAppendItem = linkLabel(QStringLiteral("추가"), QStringLiteral("입력"), "lblAppendItem", this, actAppendItem);
    lblModifyItem = linkLabel(QStringLiteral("수정"), QStringLiteral("수정"), "lblModifyItem", this, actModifyItem);
    lblDeleteItem = linkLabel(QStringLiteral("삭제"), QStringLiteral("삭제"), "lblDeleteItem", this, actDeleteItem);
    for (QLabel* l : {lblAppendItem, lblModifyItem, lblDeleteItem})
        links->addWidget(l);
    top->addLayout(links);

    ItemView = new QTreeWidget(this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setRootIsDecorated(false);
    ItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setHeaderLabels({QString(), QStringLiteral("No"), QStringLiteral("품목명"), QStringLiteral("규격"),
                               QStringLiteral("상세규격"), QStringLiteral("단위"), QStringLiteral("수량")});
    // Column 0 holds the item id and, as user data, the line's index in the document.
    ItemView->setColumnHidden(0, true);
    // The first width is a filler for the hidden column, which the loop skips. The others add up
    // to 534, within the 640 the window opens with.
    const int widths[] = {0, 40, 120, 120, 120, 54, 80};
    for (int c = 1; c < 7; ++c)
        ItemView->setColumnWidth(c, widths[c]);
    top->addWidget(ItemView, 1);
}

// In the grid Insert adds, Enter changes and Delete deletes a line; Enter moves on from the
// memo (the date and Esc are the shared rows).
void TfrmAssemblyEditor::buildKeys()
{
    TKeyTable& k = keys();
    k.On(ItemView, Qt::Key_Insert, TKeyTable::Trigger(actAppendItem));
    k.On(ItemView, TKey::Enter, TKeyTable::Trigger(actModifyItem));
    k.On(ItemView, Qt::Key_Delete, TKeyTable::Trigger(actDeleteItem));
    k.On(eRemark, TKey::Enter, TKeyTable::NextField(this));
}

// Serves new documents as well as stored ones, since showNewDocument calls it.
void TfrmAssemblyEditor::showLoaded()
{
    showHeader();
    m_loading = true;
    eRemark->setText(m_doc->SlipRemark);
    m_loading = false;
    ShowLines(0);
}

void TfrmAssemblyEditor::ShowLines(int currentLine)
{
    ItemView->clear();
    QTreeWidgetItem* current = nullptr;
    const std::vector<TVoucherLine>& lines = m_doc->Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const TVoucherLine& l = lines[i];
        if (l.State == TVoucherLine::Deleted)
            continue;
        auto* row = new QTreeWidgetItem(ItemView, {QString::number(l.ItemId), QString::number(l.ItemNo),
                                                   m_doc->ShownItemName(l), l.SubItemName, l.ShortName, l.StockUnit,
                                                   l.Quantity.toSqlText()});
        row->setData(0, Qt::UserRole, int(i));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(5, Qt::AlignCenter);
        // The first row is taken as a fallback and replaced when the wanted line turns up. If
        // currentLine is 1 and that line is deleted, the first row becomes current.
        if (int(i) == currentLine || !current)
            current = row;
    }
    // With -1 no row is chosen here and the caller may pick one, as DeleteAssemblyLine does.
    if (current && currentLine >= 0)
        ItemView->setCurrentItem(current);
}

// Reads the index that ShowLines stored in the row, so the result fits Lines() even when deleted
// lines are hidden.
int TfrmAssemblyEditor::CurrentLine() const
{
    const QTreeWidgetItem* item = ItemView->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// The result of exec is ignored because "저장후추가" may have stored lines before the dialog was
// cancelled. The grid is rebuilt in either case with the last line current; an empty document
// gives -1 and no current row.
void TfrmAssemblyEditor::AddAssemblyLine()
{
    TfrmAssemblyItemEditor dialog(*m_doc, -1, this);
    dialog.exec();
    ShowLines(int(m_doc->Lines().size()) - 1);
}

// Does nothing without a current row. The grid is rebuilt even after a cancel, since the dialog
// can change this line and add others before it closes.
void TfrmAssemblyEditor::EditAssemblyLine()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    TfrmAssemblyItemEditor dialog(*m_doc, line, this);
    dialog.exec();
    ShowLines(line);
}

void TfrmAssemblyEditor::DeleteAssemblyLine()
{
    const int line = CurrentLine();
    if (line < 0 || !AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    // The other lines keep their numbers.
    const int row = ItemView->indexOfTopLevelItem(ItemView->currentItem());
    // The row position had to be read before this point, because ShowLines discards the items.
    m_doc->DeleteLine(line);
    ShowLines();
    const int rows = ItemView->topLevelItemCount();
    // Keeps the selection at the same height: deleting row 0 of three selects the new row 0, and
    // deleting row 2 selects min(2, 1) = 1, the new last row.
    if (rows > 0)
        ItemView->setCurrentItem(ItemView->topLevelItem(std::min(row, rows - 1)));
}

// Id 0 asks for a new voucher; EditAssembly passes a stored id and a null date through the same
// template.
TfrmAssemblyEditor* NewAssembly(const QDate& date)
{
    return OpenVoucherWindow<TfrmAssemblyEditor>(kAssemblyVoucher, 0, date);
}

TfrmAssemblyEditor* EditAssembly(int64_t transactId)
{
    return OpenVoucherWindow<TfrmAssemblyEditor>(kAssemblyVoucher, transactId, QDate());
}
