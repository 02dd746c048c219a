/*
 * Lists the stock adjustments by date and edits one day's adjustment in a grid of items. The list
 * window hands the chosen date to ShowInvAdjustEditor, which loads the grid and runs the editor,
 * and then rereads its rows. While editing, the cell texts are the working data: Rows parses them
 * back and Save passes them to StockAdjustmentRules with the revisions noted when the dates were
 * loaded. LoadItems therefore has to come before Save. The m_filling flag keeps the program's own
 * cell writes from being handled as typing.
 */
#include "stock/InvAdjust.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "stock/GridCells.h"
#include "shell/print/SimpleReport.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QToolBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The header labels and the width table of the editor follow this order. FindItem reads the first
// four columns by number, and sortBy needs ColAlias to ColSub to stay next to each other.
enum Column { ColId, ColAlias, ColName, ColSub, ColShort, ColOnHand, ColQuantity, ColPrice, ColAfter, ColCount };

// A cell without an item reads as empty text, so callers need no null test.
QString text(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// The cells typed in hold quantities and prices: the cell being edited takes no Korean input.
class NumberCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each edit opens a new editor widget, so switching the input method off for the grid alone
    // would not reach it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor)
            KeepImeOff(editor);
        return editor;
    }
};

} // namespace

// Only builds the window. The rows come from LoadItems, which the caller has to run before showing
// it.
TfrmInvAdjustEditor::TfrmInvAdjustEditor(const QDate& date, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmInvAdjustEditor"));
    setWindowTitle(kInvAdjustCaption);
    resize(860, 520);
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("조정일자"), this));
    Entered = new QDateEdit(this);
    Entered->setObjectName(QStringLiteral("Entered"));
    Entered->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(Entered);
    // An invalid date stands for a new adjustment and starts at today.
    Entered->setDate(date.isValid() ? date : QDate::currentDate());
    head->addWidget(Entered);
    head->addWidget(new QLabel(QStringLiteral("적요"), this));
    Remark = new QLineEdit(this);
    Remark->setObjectName(QStringLiteral("Remark"));
    head->addWidget(Remark, 1);
    btnFind = new QPushButton(QStringLiteral("품목 찾기"), this);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    head->addWidget(btnFind);
    top->addLayout(head);

    ItemView = new QTableWidget(0, ColCount, this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHorizontalHeaderLabels({QString(), QStringLiteral("상품코드"), QStringLiteral("품목명"),
                                         QStringLiteral("규격"), QStringLiteral("상세규격"), QStringLiteral("현재수량"),
                                         QStringLiteral("조정수량"), QStringLiteral("단가"),
                                         QStringLiteral("조정후수량")});
    // The hidden id travels with its row through sorting, and Rows reads it back from here to tell
    // which item a line belongs to.
    ItemView->setColumnHidden(ColId, true);
    const int widths[] = {0, 66, 136, 136, 64, 64, 64, 64, 64};
    for (int c = 1; c < ColCount; ++c)
        ItemView->setColumnWidth(c, widths[c]);
    ItemView->verticalHeader()->setVisible(false);
    // Any trigger starts editing, but only in cells flagged editable, which are quantity and
    // price.
    ItemView->setEditTriggers(QAbstractItemView::AllEditTriggers);
    KeepImeOff(ItemView);
    ItemView->setItemDelegate(new NumberCellDelegate(ItemView));
    top->addWidget(ItemView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("확인"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);

    // Keeps the date as passed, not as shown: for a new adjustment it stays invalid while Entered
    // shows today. Save compares the two, so a new adjustment on a day that already has one still
    // brings up the overwrite question.
    OpenedDate = date;
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnFind, &QPushButton::clicked, this, [this] { RunGuarded([this] { FindItem(QString()); }); });
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            [this] { RunGuarded([this] { FindItem(QString()); }); });
    // F3 repeats the last text that was found. Before the first hit that text is empty, and
    // FindItem asks for one.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this,
            [this] { RunGuarded([this] { FindItem(m_lastFind); }); });
    connect(ItemView, &QTableWidget::cellChanged, this, &TfrmInvAdjustEditor::cellChanged);
    connect(ItemView->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmInvAdjustEditor::sortBy);
    // Connected only now: setting the first date loads nothing by itself.
    connect(Entered, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { LoadItems(); }); });
}

// Runs at opening and again on each change of the date, replacing all rows, typed amounts
// included.
void TfrmInvAdjustEditor::LoadItems()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Takes the wait cursor off on every way out, also when a query throws.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    const QDate date = Entered->date();
    // Read before the rows: a save that lands in between makes this copy look older, never current.
    const int64_t revision = StockAdjustmentRules::Revision(date);
    // A date without an adjustment leaves the remark alone, so text already typed survives a
    // change of date.
    if (revision != StockAdjustmentRules::kNoAdjustment)
        Remark->setText(StockAdjustmentRules::Remark(date));
    const std::vector<TAdjustmentRow> rows = StockAdjustmentRules::Load(date, PrintMode);
    // Noted per date and only once the rows were read. Save looks up both the opened date and the
    // target date in this map.
    m_revisions[date] = revision;
    m_filling = true;
    ItemView->setRowCount(0);
    ItemView->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TAdjustmentRow& row = rows[size_t(r)];
        ItemView->setItem(r, ColId, MakeGridCell(QString::number(row.ItemId), false, false));
        ItemView->setItem(r, ColAlias, MakeGridCell(row.Alias, false, false));
        ItemView->setItem(r, ColName, MakeGridCell(row.ItemName, false, false));
        ItemView->setItem(r, ColSub, MakeGridCell(row.SubItemName, false, false));
        ItemView->setItem(r, ColShort, MakeGridCell(row.ShortName, false, false));
        ItemView->setItem(r, ColOnHand, MakeGridCell(FormatAmount(row.OnHand), false, true));
        ItemView->setItem(r, ColQuantity, MakeGridCell(FormatAmount(row.Quantity), true, true));
        ItemView->setItem(r, ColPrice, MakeGridCell(FormatAmount(row.Price), true, true));
        // The last column is derived: 10 on hand with an adjustment of -3 shows 7.
        ItemView->setItem(r, ColAfter, MakeGridCell(FormatAmount(row.OnHand + row.Quantity), false, true));
    }
    // Setting a background also raises cellChanged, so this loop has to stay ahead of clearing
    // m_filling.
    const QColor editable = DarkenColor(palette().color(QPalette::Base), 90);
    for (int r = 0; r < ItemView->rowCount(); ++r)
        for (int c : {int(ColQuantity), int(ColPrice)})
            ItemView->item(r, c)->setBackground(editable);
    m_filling = false;
}

// Normalizes a typed quantity or price and keeps the last column in step. The flag is needed here
// as well, because setText below raises this same signal again.
void TfrmInvAdjustEditor::cellChanged(int row, int column)
{
    if (m_filling || (column != ColQuantity && column != ColPrice))
        return;
    m_filling = true;
    // Text that is no number counts as 0; an amount out of range is told and stays as typed, so
    // the save refuses it too.
    RunGuarded([&] {
        const Money value = RoundAmount(StrToMoney(text(ItemView, row, column)));
        ItemView->item(row, column)->setText(FormatAmount(value));
        // Only the quantity moves the stock: with 10 on hand, typing -3 makes the result 7, while
        // a new price leaves it alone.
        if (column == ColQuantity)
            ItemView->item(row, ColAfter)->setText(FormatAmount(StrToMoney(text(ItemView, row, ColOnHand)) + value));
    });
    // Reached after an error too, because RunGuarded reports it instead of passing it on.
    // Otherwise later typing would be ignored.
    m_filling = false;
}

// Sorts by the three text columns from ColAlias to ColSub and ignores clicks on the others. A
// second click on the same column turns the order round, another column starts ascending. The
// cells compare as text, so 10 comes before 9.
void TfrmInvAdjustEditor::sortBy(int column)
{
    if (column < ColAlias || column > ColSub)
        return;
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    m_filling = true;
    // Whole rows move, so typed amounts stay with their item.
    ItemView->sortItems(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_filling = false;
}

// Searches downward from the row after the current one and does not wrap. With no current row
// currentRow is -1, so the search starts at row 0. Given text is used as it is; empty text opens
// the prompt, and cancelling that ends the search.
void TfrmInvAdjustEditor::FindItem(const QString& given)
{
    QString find = given;
    if (find.isEmpty() && !AskText(QStringLiteral("상품 찾기"), QStringLiteral("검색할 상품의 코드나 품목명,규격을 입력하세요."),
                                   find, this))
        return;
    for (int r = ItemView->currentRow() + 1; r < ItemView->rowCount(); ++r) {
        // The first four columns are joined with a bar, so a hit may lie in any of them but does
        // not run from one into the next: in 12|A1|Bolt|M6 the text 1B is not found.
        const QString joined = QStringList{text(ItemView, r, 0), text(ItemView, r, 1), text(ItemView, r, 2),
                                           text(ItemView, r, 3)}
                                   .join(u'|');
        if (joined.contains(find, Qt::CaseSensitive)) {
            ItemView->setFocus();
            ItemView->setCurrentCell(r, ColAlias);
            // Stored only on a hit, so after a failed search F3 still looks for the previous text.
            m_lastFind = find;
            return;
        }
    }
    AppNotifier().Show(windowTitle(), QStringLiteral("'%1'을(를) 찾을 수 없습니다.").arg(find),
                       Notifier::Icon::Information);
}

// The reverse of LoadItems: every row is returned, changed or not, in the order now shown. The
// last column is left out, being the sum of two others. An amount out of range raises here and so
// stops the save.
std::vector<TAdjustmentRow> TfrmInvAdjustEditor::Rows() const
{
    std::vector<TAdjustmentRow> rows;
    for (int r = 0; r < ItemView->rowCount(); ++r) {
        TAdjustmentRow row;
        row.ItemId = text(ItemView, r, ColId).toLongLong();
        row.Alias = text(ItemView, r, ColAlias);
        row.ItemName = text(ItemView, r, ColName);
        row.SubItemName = text(ItemView, r, ColSub);
        row.ShortName = text(ItemView, r, ColShort);
        row.OnHand = StrToMoney(text(ItemView, r, ColOnHand));
        row.Quantity = StrToMoney(text(ItemView, r, ColQuantity));
        row.Price = StrToMoney(text(ItemView, r, ColPrice));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Stores the grid under the date now entered, which may differ from the one opened. Both dates go
// to the rules with the revisions seen at loading.
void TfrmInvAdjustEditor::Save()
{
    const QDate date = Entered->date();
    // Asked only when the date was changed to one that already has an adjustment; saving under the
    // opened date needs no question. Answering no closes the editor with nothing stored.
    if (date != OpenedDate && StockAdjustmentRules::Exists(date) &&
        !AppNotifier().Ask(QStringLiteral("겹쳐쓰기 확인"), kAdjustmentOverwriteQuestion, false)) {
        reject();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int count = 0;
    try {
        // A date that was never loaded counts as having no adjustment. That is the case for the
        // invalid OpenedDate of a new one.
        const auto loaded = [this](const QDate& d) { return m_revisions.value(d, StockAdjustmentRules::kNoAdjustment); };
        int64_t revision = loaded(date);
        // Rows is called inside the try block, so an amount that cannot be read also gets the
        // cursor restored.
        count = StockAdjustmentRules::Save(OpenedDate, loaded(OpenedDate), date, revision, Remark->text(), Rows());
        m_revisions[date] = revision;
    } catch (...) {
        // Restored before the error travels on, so the message box of the guard does not appear
        // under a wait cursor.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Closes the editor before the notice comes up. The object itself lives on in
    // ShowInvAdjustEditor, so windowTitle still works below.
    accept();
    if (count >= 1)
        AppNotifier().Show(windowTitle(),
                           QString::number(count) + QStringLiteral("개 상품 재고조정되었습니다.\r\r정확한 원가산출을 위해, "
                                                                   "조정이 된 상품은 상품원가재계산을 실행하기를 권장합니다."),
                           Notifier::Icon::Information);
}

// An invalid date opens a new adjustment. If loading fails the editor is never shown and the
// result is the same as for a cancel.
int ShowInvAdjustEditor(const QDate& date)
{
    TfrmInvAdjustEditor editor(date, QApplication::activeWindow());
    if (!RunGuarded([&] { editor.LoadItems(); }))
        return QDialog::Rejected;
    return editor.exec();
}

TfrmInvAdjust::TfrmInvAdjust(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TfrmInvAdjust"));
    setWindowTitle(kInvAdjustCaption);
    // The window deletes itself when closed, so it has to be created with new and no one may keep
    // a pointer beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(620, 400);
    auto* top = new QVBoxLayout(this);
    auto* menus = new QMenuBar(this);
    top->setMenuBar(menus);
    auto* tools = new QToolBar(this);
    top->addWidget(tools);
    // Makes an action, puts it on the toolbar and runs the given method under the guard, so an
    // exception from it does not escape into the Qt event loop. The action is returned for use in
    // the menu.
    const auto action = [&](const QString& caption, const char* name, void (TfrmInvAdjust::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
        tools->addAction(a);
        return a;
    };
    QAction* actNew = action(QStringLiteral("신규"), "actNew", &TfrmInvAdjust::New);
    QAction* actEdit = action(QStringLiteral("수정"), "actEdit", &TfrmInvAdjust::Modify);
    QAction* actDelete = action(QStringLiteral("삭제"), "actDelete", &TfrmInvAdjust::Delete);
    QAction* actPrint = action(QStringLiteral("인쇄"), "actPrint", &TfrmInvAdjust::Print);
    actPrint->setToolTip(QStringLiteral("조정한 품목 리스트 인쇄"));
    QMenu* file = menus->addMenu(QStringLiteral("파일"));
    file->addAction(QStringLiteral("닫기"), this, &QWidget::close);
    QMenu* edit = menus->addMenu(QStringLiteral("편집"));
    edit->addActions({actNew, actEdit, actDelete});

    DataView = new QTableWidget(0, 4, this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setHorizontalHeaderLabels(
        {QStringLiteral("날짜"), QStringLiteral("적요"), QStringLiteral("요약"), QStringLiteral("금액")});
    const int widths[] = {80, 200, 200, 100};
    for (int c = 0; c < 4; ++c)
        DataView->setColumnWidth(c, widths[c]);
    // The list is not edited in place; changes go through the editor.
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->verticalHeader()->setVisible(false);
    top->addWidget(DataView, 1);
    connect(DataView, &QTableWidget::cellDoubleClicked, this, [this] { RunGuarded([this] { Modify(); }); });
}

// Rereads the list and keeps the selection by date instead of row number, as rows shift when an
// earlier date is added or deleted.
void TfrmInvAdjust::Reload()
{
    const QString current = DataView->currentRow() >= 0 ? text(DataView, DataView->currentRow(), 0) : QString();
    DataView->setRowCount(0);
    int again = -1;
    for (DataSet ds = OpenDataSet("select transactdate, remark, summary, amount from invadjust order by transactdate");
         !ds.Eof(); ds.Next()) {
        const int r = DataView->rowCount();
        DataView->insertRow(r);
        DataView->setItem(r, 0, MakeGridCell(ds.AsString(0), false, false));
        DataView->setItem(r, 1, MakeGridCell(ds.AsString(1), false, false));
        DataView->setItem(r, 2, MakeGridCell(ds.AsString(2), false, false));
        DataView->setItem(r, 3, MakeGridCell(FormatAmount(ds.AsMoney(3)), false, true));
        if (ds.AsString(0) == current)
            again = r;
    }
    // If the remembered date is gone, for example after deleting it, the first row is selected. An
    // empty list keeps no selection.
    if (DataView->rowCount() > 0)
        DataView->setCurrentCell(again >= 0 ? again : 0, 0);
}

// Gives an invalid date when no row is selected, which the actions test for before doing anything.
// The first column must keep a text that YmdStrToDate can read.
QDate TfrmInvAdjust::CurrentDate() const
{
    return DataView->currentRow() >= 0 ? YmdStrToDate(text(DataView, DataView->currentRow(), 0)) : QDate();
}

void TfrmInvAdjust::New()
{
    // The invalid date is what makes the editor start a new adjustment.
    ShowInvAdjustEditor(QDate());
    Reload();
}

void TfrmInvAdjust::Modify()
{
    if (!CurrentDate().isValid())
        return;
    ShowInvAdjustEditor(CurrentDate());
    Reload();
}

void TfrmInvAdjust::Delete()
{
    // The date is tested first, so without a selected row no question is asked.
    if (!CurrentDate().isValid() || !AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    StockAdjustmentRules::Delete(CurrentDate());
    Reload();
}

// Prints the selected day's items as stored, read afresh, in the editor's columns without the
// hidden id.
void TfrmInvAdjust::Print()
{
    const QDate date = CurrentDate();
    if (!date.isValid())
        return;
    // Printed as a grid of the window's columns: the same printout every report grid gets.
    QStandardItemModel model;
    const char* captions[] = {"상품코드", "품목명", "규격", "상세규격", "현재수량", "조정수량", "단가", "조정후수량"};
    const int widths[] = {80, 120, 120, 120, 80, 80, 80, 80};
    for (int c = 0; c < 8; ++c)
        model.setHorizontalHeaderItem(c, new QStandardItem(QString::fromUtf8(captions[c])));
    for (const TAdjustmentRow& r : StockAdjustmentRules::Load(date, true)) {
        QList<QStandardItem*> cells;
        for (const QString& text : {r.Alias, r.ItemName, r.SubItemName, r.ShortName})
            cells << new QStandardItem(text);
        // The fourth amount is computed as in the editor: 10 on hand and -3 adjusted print 7.
        for (Money m : {r.OnHand, r.Quantity, r.Price, r.OnHand + r.Quantity}) {
            auto* cell = new QStandardItem(FormatAmount(m));
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cells << cell;
        }
        model.appendRow(cells);
    }
    // Columns 4 to 7 hold the amounts, so their captions are right-aligned like the cells.
    for (int c = 4; c < 8; ++c)
        model.setHeaderData(c, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    // Never shown; it only carries the model and the column widths to the report. The report gets
    // a bare pointer, so both grid and model have to live until Preview returns.
    QTableView grid;
    grid.setModel(&model);
    for (int c = 0; c < 8; ++c)
        grid.setColumnWidth(c, widths[c]);
    TSimpleReport report;
    report.Title = kInvAdjustCaption;
    report.Conditions = {QStringLiteral("조정일자: ") + DateToYmdStr(date)};
    report.Grid = &grid;
    report.Preview();
}

// The rows are read before the window appears, so a failed query leaves no empty window behind.
void ShowInvAdjust()
{
    auto* list = new TfrmInvAdjust(nullptr);
    if (!RunGuarded([list] { list->Reload(); })) {
        // Deleted by hand, because deletion on close does not apply to a window that was never
        // shown or closed.
        delete list;
        return;
    }
    list->show();
}
