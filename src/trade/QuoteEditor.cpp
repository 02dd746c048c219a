/*
 * Runs the quotation window, its item dialog and the functions that open or delete a quotation.
 * The window works on its own copy of a TQuote: line commands change the copy's lines and redraw
 * the grid, while the header boxes are collected by Quote only when Store saves. Save and
 * PrintQuote both go through Store. The item dialog writes straight into the window's line vector,
 * so lines it has saved remain when it is then cancelled. A customer or item id holds only while
 * its text stands as chosen; typing over it resets the id to 0.
 */
#include "trade/QuoteEditor.h"

#include "trade/QuotePreview.h"
#include "trade/QuoteRefPicker.h"
#include "trade/TaxTypePicker.h"

#include "masters/Pickers.h"
#include "masters/SaveQuestion.h"
#include "masters/UnitPricePicker.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "vouchers/VoucherWindow.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Notifier.h"
#include "data/Rights.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kEditorCaption = QStringLiteral("견적서");

QToolButton* findButton(QWidget* parent, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QLabel* link(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* heading(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont bold = l->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    l->setFont(bold);
    return l;
}

// A displayed figure read back: separators dropped, the rest must be a number.
std::optional<Money> parseAmount(const QString& text)
{
    QString s = text;
    s.remove(u',');
    return Money::parse(s.trimmed());
}

QString whole(Money m)
{
    return m.format(0, true);
}

// A caption, its field and the field's find button in one of the grid's two columns.
void addGridField(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field, QToolButton* button)
{
    // Each logical column takes three grid columns for caption, field and button: 0 uses 0 to 2, 1
    // uses 3 to 5. Without a button the third stays empty. The stretches on 1 and 4 and the
    // remark's span in buildFields count on this layout.
    grid->addWidget(new QLabel(caption, field->parentWidget()), row, column * 3);
    grid->addWidget(field, row, column * 3 + 1);
    if (button)
        grid->addWidget(button, row, column * 3 + 2);
}

} // namespace

TfrmQuoteEditor::TfrmQuoteEditor(const TQuote& quote, QWidget* parent) : QDialog(parent), m_quote(quote)
{
    setObjectName(QStringLiteral("frmQuoteEditor"));
    setWindowTitle(kEditorCaption);
    // The order matters: the builders create the widgets, showQuote fills them, and only then are
    // signals and keys connected, so filling starts no handler and wire finds its pointers set.
    // buildLineMenu also has to precede wire, which connects N1.
    auto* top = new QVBoxLayout(this);
    buildHeader(top);
    buildFields(top);
    buildLines(top);
    buildTotals(top);
    const std::vector<QPushButton*> buttons = AddButtonRow(this, top, {{"btnSave", "저장"}, {"btnCancel", "취소"}});
    btnSave = buttons[0];
    btnCancel = buttons[1];
    buildLineMenu();

    showQuote();
    wire();
    wirePhraseButtons();
    buildKeys();
    eCustomer->setFocus();
}

void TfrmQuoteEditor::buildHeader(QBoxLayout* top)
{
    auto* head = new QHBoxLayout;
    head->addWidget(heading(this, QStringLiteral("견적")));
    lTransactId = new QLabel(this);
    lTransactId->setObjectName(QStringLiteral("lTransactId"));
    head->addWidget(lTransactId);
    head->addStretch();
    Label16 = link(this, "Label16", QStringLiteral("견적서 인쇄"));
    head->addWidget(Label16);
    top->addLayout(head);
}

// Date, customer and VAT handling at the left, the terms picked from phrases at the right, the
// remark under them.
void TfrmQuoteEditor::buildFields(QBoxLayout* top)
{
    auto* grid = new QGridLayout;
    buildPartyFields(grid);
    buildTermFields(grid);
    eRemark = new QPlainTextEdit(this);
    eRemark->setObjectName(QStringLiteral("eRemark"));
    eRemark->setTabChangesFocus(true);
    eRemark->setFixedHeight(48);
    grid->addWidget(new QLabel(QStringLiteral("비고사항"), this), 5, 0);
    grid->addWidget(eRemark, 5, 1, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    top->addLayout(grid);
}

void TfrmQuoteEditor::buildPartyFields(QGridLayout* grid)
{
    eEntered = new QDateEdit(this);
    eEntered->setObjectName(QStringLiteral("eEntered"));
    UseCalendarPopup(eEntered);
    eEntered->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addGridField(grid, 0, 0, QStringLiteral("견적일자"), eEntered, nullptr);
    eCustomer = edit(this, "eCustomer", 30);
    btnCustomer = findButton(this, "btnCustomer");
    addGridField(grid, 1, 0, QStringLiteral("의뢰처"), eCustomer, btnCustomer);
    eCustomerAtte = edit(this, "eCustomerAtte", 30);
    addGridField(grid, 1, 1, QStringLiteral("담당자"), eCustomerAtte, nullptr);
    eTaxType = edit(this, "eTaxType", 30);
    btnTaxType = findButton(this, "btnTaxType");
    addGridField(grid, 2, 0, QStringLiteral("부가세"), eTaxType, btnTaxType);
    // What is typed there only searches the picker; the quotation takes the handling chosen.
    MarkChoiceBox(eTaxType, QStringLiteral("부가세"));
}

void TfrmQuoteEditor::buildTermFields(QGridLayout* grid)
{
    eQuoteValidity = edit(this, "eQuoteValidity", 50);
    btnQuoteValidity = findButton(this, "btnQuoteValidity");
    addGridField(grid, 2, 1, QStringLiteral("견적유효일"), eQuoteValidity, btnQuoteValidity);
    ePayCondition = edit(this, "ePayCondition", 50);
    btnPayCondition = findButton(this, "btnPayCondition");
    addGridField(grid, 3, 0, QStringLiteral("결제조건"), ePayCondition, btnPayCondition);
    eDeliveryDate = edit(this, "eDeliveryDate", 50);
    btnDeliveryDate = findButton(this, "btnDeliveryDate");
    addGridField(grid, 3, 1, QStringLiteral("납기일"), eDeliveryDate, btnDeliveryDate);
    eDeliveryPlace = edit(this, "eDeliveryPlace", 50);
    btnDeliveryPlace = findButton(this, "btnDeliveryPlace");
    addGridField(grid, 4, 0, QStringLiteral("납기장소"), eDeliveryPlace, btnDeliveryPlace);
    eQuoteCondition = edit(this, "eQuoteCondition", 50);
    btnQuoteCondition = findButton(this, "btnQuoteCondition");
    addGridField(grid, 4, 1, QStringLiteral("견적조건"), eQuoteCondition, btnQuoteCondition);
}

void TfrmQuoteEditor::buildLines(QBoxLayout* top)
{
    auto* linesHead = new QHBoxLayout;
    linesHead->addWidget(new QLabel(QStringLiteral("견적상품"), this));
    linesHead->addStretch();
    lblAppendItem = link(this, "lblAppendItem", QStringLiteral("추가"));
    lblModifyItem = link(this, "lblModifyItem", QStringLiteral("수정"));
    lblDeleteItem = link(this, "lblDeleteItem", QStringLiteral("삭제"));
    Label2 = link(this, "Label2", QStringLiteral("번호"));
    Label4 = link(this, "Label4", QStringLiteral("위로"));
    Label6 = link(this, "Label6", QStringLiteral("아래"));
    for (QLabel* l : {lblAppendItem, lblModifyItem, lblDeleteItem, Label2, Label4, Label6})
        linesHead->addWidget(l);
    top->addLayout(linesHead);

    ItemView = new QTableWidget(0, 11, this);
    ItemView->setObjectName(QStringLiteral("ItemView"));
    ItemView->setHorizontalHeaderLabels({QString(), QStringLiteral("No"), QStringLiteral("품목명"),
                                         QStringLiteral("규격"), QStringLiteral("단위"), QStringLiteral("수량"),
                                         QStringLiteral("단가"), QStringLiteral("공급가액"), QStringLiteral("세액"),
                                         QStringLiteral("합계"), QStringLiteral("비고")});
    ItemView->setColumnHidden(0, true);
    // The line amounts, the tax and the line total show ten digits whole.
    const int amount = ItemView->fontMetrics().horizontalAdvance(QStringLiteral("-9,999,999,999")) + 12;
    const int widths[] = {0, 36, 140, 90, 40, 60, 80, amount, amount, amount, 100};
    for (int c = 1; c < 11; ++c)
        ItemView->setColumnWidth(c, widths[c]);
    ItemView->verticalHeader()->hide();
    ItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ItemView->setSelectionMode(QAbstractItemView::SingleSelection);
    ItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ItemView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The minimum width is the frame, the scroll bar and the visible columns 1 to 10, so the
    // initial widths fit without horizontal scrolling. The fixed columns make 546; with amount at
    // 100 the sum is 846 plus frame and bar, which wins over 760.
    int columns = 2 * ItemView->frameWidth() + ItemView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 1; c < 11; ++c)
        columns += widths[c];
    ItemView->setMinimumSize(std::max(760, columns), 220);
    top->addWidget(ItemView, 1);
}

void TfrmQuoteEditor::buildTotals(QBoxLayout* top)
{
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    auto addTotal = [&](const QString& caption, const char* name) {
        totals->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setMinimumWidth(std::max(90, l->fontMetrics().horizontalAdvance(QStringLiteral("-9,999,999,999")) + 12));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        totals->addWidget(l);
        return l;
    };
    eSupplyPrice = addTotal(QStringLiteral("견적금액:"), "eSupplyPrice");
    eTax = addTotal(QStringLiteral("세액:"), "eTax");
    eAmount = addTotal(QStringLiteral("합계금액:"), "eAmount");
    top->addLayout(totals);
}

void TfrmQuoteEditor::buildLineMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("비고"));
    N1->setObjectName(QStringLiteral("N1"));
}

void TfrmQuoteEditor::showQuote()
{
    lTransactId->setText(m_quote.QuoteNo.isEmpty() ? QStringLiteral("(새견적)")
                                                   : QStringLiteral("(견적번호:%1)").arg(m_quote.QuoteNo));
    eEntered->setDate(m_quote.Entered.isValid() ? m_quote.Entered : QDate::currentDate());
    ShowPartyName(eCustomer, m_quote.CustomerName);
    m_customerId = m_quote.CustomerId;
    eCustomerAtte->setText(m_quote.CustomerAttn);
    // Only 1 to 5 are accepted, so 0 or 7 becomes 1 here. The correction goes into m_taxType
    // alone; m_quote.TaxType keeps its value until SelectTaxType or Store writes it.
    m_taxType = m_quote.TaxType >= 1 && m_quote.TaxType <= 5 ? m_quote.TaxType : 1;
    eTaxType->setText(TaxTypeName(m_taxType));
    eQuoteValidity->setText(m_quote.QuoteValidity);
    ePayCondition->setText(m_quote.PayCondition);
    eDeliveryDate->setText(m_quote.DeliveryDate);
    eDeliveryPlace->setText(m_quote.DeliveryPlace);
    eQuoteCondition->setText(m_quote.QuoteCondition);
    eRemark->setPlainText(m_quote.Remark);
    showLines(m_quote.Lines.empty() ? -1 : 0);
    // A stored quotation shows its stored totals until a line changes.
    showTotals();
}

void TfrmQuoteEditor::wire()
{
    // guarded turns a call on the window into a slot that runs inside RunGuarded. Qt does not
    // support exceptions leaving a slot, so connect new commands that reach dialogs or data the
    // same way. f is captured by value because the connections outlive wire.
    auto guarded = [this](auto f) { return [this, f] { RunGuarded([this, f] { f(this); }); }; };
    connect(btnSave, &QPushButton::clicked, this, guarded([](TfrmQuoteEditor* w) { w->Save(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Label16, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->PrintQuote(); }));
    connect(lblAppendItem, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->AppendItem(); }));
    connect(lblModifyItem, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->ModifyItem(); }));
    connect(lblDeleteItem, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->DeleteItem(); }));
    connect(Label2, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->Renumber(); }));
    connect(Label4, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->MoveItem(-1); }));
    connect(Label6, &QLabel::linkActivated, this, guarded([](TfrmQuoteEditor* w) { w->MoveItem(1); }));
    connect(N1, &QAction::triggered, this, guarded([](TfrmQuoteEditor* w) { w->EditRemark(); }));
    connect(ItemView, &QTableWidget::cellDoubleClicked, this, guarded([](TfrmQuoteEditor* w) { w->ModifyItem(); }));
    // The entry is enabled anew on each opening, as the selection may have changed. An item view
    // reports the position in viewport coordinates, so it is mapped from the viewport; mapping
    // from ItemView would shift the menu by the header's height.
    connect(ItemView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        N1->setEnabled(CurrentLine() >= 0);
        PopupMenu1->popup(ItemView->viewport()->mapToGlobal(pos));
    });
    connect(btnCustomer, &QToolButton::clicked, this, guarded([](TfrmQuoteEditor* w) { w->SelectCustomer(); }));
    // A name typed over the chosen customer addresses the quotation to no partner: it is stored and
    // printed as typed, never beside the former customer's id, whose last prices the lines would offer.
    connect(eCustomer, &QLineEdit::textEdited, this, [this] { m_customerId = 0; });
    connect(btnTaxType, &QToolButton::clicked, this, guarded([](TfrmQuoteEditor* w) { w->SelectTaxType(); }));
}

// Each term's button picks from the phrases of its code.
void TfrmQuoteEditor::wirePhraseButtons()
{
    const struct
    {
        QToolButton* button;
        QLineEdit* edit;
        const char* caption;
        const char* code;
    } phrases[] = {{btnQuoteValidity, eQuoteValidity, "견적유효일", "A"},
                   {btnPayCondition, ePayCondition, "결제조건", "B"},
                   {btnDeliveryDate, eDeliveryDate, "납기일", "C"},
                   {btnDeliveryPlace, eDeliveryPlace, "납기장소", "D"},
                   {btnQuoteCondition, eQuoteCondition, "견적조건", "E"}};
    for (const auto& p : phrases) {
        // Edit, caption and code are copied out of the local table because the click handlers run
        // long after phrases is gone; capturing p by reference would leave them dangling.
        QLineEdit* e = p.edit;
        const QString caption = QString::fromUtf8(p.caption), code = QString::fromLatin1(p.code);
        connect(p.button, &QToolButton::clicked, this,
                [this, e, caption, code] { RunGuarded([&] { SelectPhrase(e, caption, code); }); });
    }
}

void TfrmQuoteEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    // In the grid Enter changes, Insert adds and Delete deletes a line.
    k->On(ItemView, TKey::Enter, [this] { RunGuarded([this] { ModifyItem(); }); });
    k->On(ItemView, Qt::Key_Insert, [this] { RunGuarded([this] { AppendItem(); }); });
    k->On(ItemView, Qt::Key_Delete, [this] { RunGuarded([this] { DeleteItem(); }); });
    // F12 opens the date's calendar and runs a field's find button; Enter moves on, from the last
    // field to the grid.
    k->On(eEntered, Qt::Key_F12, TKeyTable::Calendar(eEntered));
    const std::pair<QWidget*, QToolButton*> finds[] = {
        {eCustomer, btnCustomer},         {eTaxType, btnTaxType},           {eQuoteValidity, btnQuoteValidity},
        {ePayCondition, btnPayCondition}, {eDeliveryDate, btnDeliveryDate}, {eDeliveryPlace, btnDeliveryPlace},
        {eQuoteCondition, btnQuoteCondition}};
    // Clicking the button sends F12 down the same guarded path as the mouse. The button = button
    // copy is needed because C++17 does not let a lambda capture a structured binding directly,
    // and it keeps the pointer usable after the loop.
    for (const auto& [field, button] : finds)
        k->On(field, Qt::Key_F12, [button = button] { button->click(); });
    k->On(eQuoteCondition, TKey::Enter, TKeyTable::Focus(ItemView));
    k->On({eEntered, eCustomer, eCustomerAtte, eTaxType, eQuoteValidity, ePayCondition, eDeliveryDate, eDeliveryPlace},
          TKey::Enter, TKeyTable::NextField(this));
}

// Starting from a copy of m_quote brings along what the header boxes do not hold: the number, the
// lines and the totals. Customer id and tax handling come from the members, because the visible
// text alone does not say what was chosen.
TQuote TfrmQuoteEditor::Quote()
{
    TQuote q = m_quote;
    q.Entered = eEntered->date();
    q.CustomerId = m_customerId;
    q.CustomerName = eCustomer->text();
    q.CustomerAttn = eCustomerAtte->text();
    q.TaxType = m_taxType;
    q.QuoteValidity = eQuoteValidity->text();
    q.PayCondition = ePayCondition->text();
    q.DeliveryDate = eDeliveryDate->text();
    q.DeliveryPlace = eDeliveryPlace->text();
    q.QuoteCondition = eQuoteCondition->text();
    q.Remark = eRemark->toPlainText();
    return q;
}

// Saves the whole quotation without closing the window. m_quote is replaced only after StoreQuote
// has returned, so a failure leaves the lines and the number in memory as they were and the user
// can try again.
bool TfrmQuoteEditor::Store()
{
    if (!RefuseUnchosenText(this, kEditorCaption))
        return false;
    // A box emptied still stores the handling chosen last: the box shows it again.
    eTaxType->setText(TaxTypeName(m_taxType));
    TQuote q = Quote();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Declared inside the try so that its destructor runs while an exception unwinds, before
        // the handler: the failure message then appears under the normal cursor. On success the
        // wait cursor ends at the same brace.
        struct Restore
        {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        StoreQuote(q);
    } catch (const std::exception& e) {
        return ShowSaveFailure(kEditorCaption, e);
    }
    // Taking q back keeps a number StoreQuote may have filled in, so a second save carries it and
    // PrintQuote can open the preview by it.
    m_quote = q;
    lTransactId->setText(QStringLiteral("(견적번호:%1)").arg(m_quote.QuoteNo));
    return true;
}

void TfrmQuoteEditor::Save()
{
    if (Store())
        accept();
}

void TfrmQuoteEditor::PrintQuote()
{
    // The preview is opened by number and gets none of the window's data, so unsaved edits would
    // be missing from it; hence the save comes first. The window stays open afterwards.
    if (!AppNotifier().Ask(kEditorCaption, kQuotePrintQuestion, true))
        return;
    if (Store())
        ShowQuotePreview(m_quote.QuoteNo, this);
}

// Gives the index into m_quote.Lines, which equals the grid row because showLines fills the rows
// in that order. A current row without a selection counts as none, since Qt keeps the two apart;
// -1 stands for no line, and showLines accepts it too.
int TfrmQuoteEditor::CurrentLine() const
{
    const int row = ItemView->currentRow();
    return row >= 0 && size_t(row) < m_quote.Lines.size() && ItemView->selectionModel()->hasSelection() ? row : -1;
}

// Rebuilds the rows from m_quote.Lines and selects `current`; -1 or an index past the end selects
// nothing. Clearing the rows loses the selection, so a caller that wants to keep it must read
// CurrentLine before the rebuild; passing it as the argument does that.
void TfrmQuoteEditor::showLines(int current)
{
    ItemView->setRowCount(0);
    ItemView->setRowCount(int(m_quote.Lines.size()));
    for (size_t i = 0; i < m_quote.Lines.size(); ++i) {
        const TQuoteLine& l = m_quote.Lines[i];
        const QString texts[] = {QString::number(l.ItemId),     QString::number(l.ItemNo),   l.ItemName,
                                 l.SubItemName,                 l.StockUnit,                 FormatAmount(l.Quantity),
                                 FormatAmount(l.UnitPrice),     whole(l.SupplyPrice),        whole(l.Tax),
                                 whole(l.Amount()),             l.Remark};
        const Qt::Alignment align[] = {Qt::AlignLeft,  Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft,
                                       Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                       Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
        for (int c = 0; c < 11; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(align[c] | Qt::AlignVCenter);
            ItemView->setItem(int(i), c, item);
        }
    }
    if (current >= 0 && size_t(current) < m_quote.Lines.size()) {
        ItemView->setCurrentCell(current, 1);
        ItemView->selectRow(current);
    }
}

// Adds nothing up: it shows what m_quote holds, so commands that add, change or delete lines call
// SumQuoteTotals first.
void TfrmQuoteEditor::showTotals()
{
    eSupplyPrice->setText(whole(m_quote.SupplyPrice));
    eTax->setText(whole(m_quote.Tax));
    eAmount->setText(whole(m_quote.Amount));
}

void TfrmQuoteEditor::AppendItem()
{
    // The dialog can add several lines before it closes, so the size tells whether anything came:
    // with 3 lines before and 5 after, row 4 is selected, the last one added. With none added the
    // selection stays where it was.
    const size_t before = m_quote.Lines.size();
    NewQuoteItem(m_customerId, m_taxType, m_quote.Lines, this);
    SumQuoteTotals(m_quote);
    showLines(m_quote.Lines.size() > before ? int(m_quote.Lines.size()) - 1 : CurrentLine());
    showTotals();
}

void TfrmQuoteEditor::ModifyItem()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    EditQuoteItem(m_customerId, m_taxType, m_quote.Lines, line, this);
    SumQuoteTotals(m_quote);
    showLines(line);
    showTotals();
}

void TfrmQuoteEditor::DeleteItem()
{
    const int line = CurrentLine();
    if (line < 0 || !ConfirmDelete(this))
        return;
    m_quote.Lines.erase(m_quote.Lines.begin() + line);
    SumQuoteTotals(m_quote);
    // The line after the deleted one moves up and is selected. Deleting the last of 3 lines gives
    // min(2, 1) = 1, the new last one; deleting the only line gives min(0, -1) = -1, no selection.
    // The other lines keep their ItemNo until Renumber.
    showLines(std::min(line, int(m_quote.Lines.size()) - 1));
    showTotals();
}

void TfrmQuoteEditor::Renumber()
{
    RenumberQuoteLines(m_quote.Lines);
    showLines(CurrentLine());
}

void TfrmQuoteEditor::MoveItem(int delta)
{
    const int line = CurrentLine();
    const int other = line + delta;
    // line is tested as well as other: with nothing selected line is -1, and a move down would
    // give other = 0, a valid index. At the top or the bottom the move is dropped without a
    // message.
    if (line < 0 || other < 0 || size_t(other) >= m_quote.Lines.size())
        return;
    // Whole lines are swapped, ItemNo included, so the numbers travel with the lines and can stand
    // out of order until Renumber.
    std::swap(m_quote.Lines[size_t(line)], m_quote.Lines[size_t(other)]);
    showLines(other);
    ItemView->setFocus();
}

void TfrmQuoteEditor::EditRemark()
{
    const int line = CurrentLine();
    if (line < 0)
        return;
    QString text;
    if (!AskText(QStringLiteral("견적품목 비고"), QStringLiteral("선택한 견적품목에 대한 비고를 입력하세요."), text, this))
        return;
    m_quote.Lines[size_t(line)].Remark = text;
    showLines(line);
}

void TfrmQuoteEditor::SelectTaxType()
{
    eTaxType->setFocus();
    int code = m_taxType;
    if (!ChooseTaxType(QString(), eTaxType->text(), code, this))
        return;
    m_taxType = code;
    eTaxType->setText(TaxTypeName(code));
    // The handling must be in m_quote first, as RecalcQuoteTaxes is given nothing else to read it
    // from. No SumQuoteTotals follows, so showTotals relies on the recalculation for the totals
    // too.
    m_quote.TaxType = code;
    RecalcQuoteTaxes(m_quote);
    showLines(CurrentLine());
    showTotals();
}

void TfrmQuoteEditor::SelectCustomer()
{
    eCustomer->setFocus();
    TBusiPartRecord r;
    if (!SelectBusiPart(QString(), PickerFilter::NotSupplier(), eCustomer->text(), true, r))
        return;
    // A cancelled picker leaves name and id as they were. The new id serves the item dialog's
    // price lookups from now on; lines already entered keep their prices.
    ShowPartyName(eCustomer, r.ShortName);
    m_customerId = r.PKId;
}

void TfrmQuoteEditor::SelectPhrase(QLineEdit* e, const QString& caption, const QString& code)
{
    e->setFocus();
    QString phrase;
    if (ChooseQuoteRef(caption, code, e->text(), true, phrase, this))
        e->setText(phrase);
}


// Edits the line at index, or adds one when index is -1. It works on the caller's vector, which
// must outlive the dialog, and keeps an index, which stays valid when push_back moves the lines in
// memory.
TfrmQuoteItemEditor::TfrmQuoteItemEditor(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, int index,
                                         QWidget* parent)
    : QDialog(parent), m_customerId(customerId), m_taxType(taxType), m_lines(lines), m_index(index)
{
    setObjectName(QStringLiteral("frmQuoteItemEditor"));
    setWindowTitle(QStringLiteral("견적"));
    auto* top = new QVBoxLayout(this);
    lblHeader = heading(this, QStringLiteral("견적 상품"));
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    top->addWidget(lblHeader);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("견적 상품은?"), this), 0, 0);
    eItem = edit(this, "eItem", 30);
    btnItem = findButton(this, "btnItem");
    grid->addWidget(eItem, 0, 1, 1, 2);
    grid->addWidget(btnItem, 0, 3);
    eSubItem = edit(this, "eSubItem", 30);
    grid->addWidget(eSubItem, 1, 1, 1, 2);
    lblStockUnit = new QLabel(QStringLiteral("단위"), this);
    lblStockUnit->setObjectName(QStringLiteral("lblStockUnit"));
    grid->addWidget(new QLabel(QStringLiteral("견적수량은?"), this), 2, 0);
    eQuantity = edit(this, "eQuantity", 20);
    eQuantity->setAlignment(Qt::AlignRight);
    grid->addWidget(eQuantity, 2, 1);
    grid->addWidget(lblStockUnit, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("견적단가는?"), this), 3, 0);
    eUnitPrice = edit(this, "eUnitPrice", 20);
    eUnitPrice->setAlignment(Qt::AlignRight);
    btnUnitPrice = findButton(this, "btnUnitPrice");
    grid->addWidget(eUnitPrice, 3, 1);
    grid->addWidget(btnUnitPrice, 3, 3);
    grid->setColumnMinimumWidth(1, 160);
    top->addLayout(grid);
    const std::vector<QPushButton*> buttons = AddButtonRow(
        this, top, {{"btnSaveAndNew", "저장후추가"}, {"btnSaveAndClose", "저장후닫기"}, {"btnCancel", "취소"}});
    btnSaveAndNew = buttons[0];
    btnSaveAndClose = buttons[1];
    btnCancel = buttons[2];

    if (m_index >= 0) {
        const TQuoteLine& l = m_lines[size_t(m_index)];
        eItem->setText(l.ItemName);
        eSubItem->setText(l.SubItemName);
        lblStockUnit->setText(l.StockUnit);
        m_itemId = l.ItemId;
        eQuantity->setText(FormatAmount(l.Quantity));
        eUnitPrice->setText(FormatAmount(l.UnitPrice));
    } else {
        startNew();
    }

    // A name or specification typed over the chosen item makes a line of no item record, as a name
    // typed alone does: the old item's id never stays beside the new text, nor is sold for it.
    connect(eItem, &QLineEdit::textEdited, this, [this] { m_itemId = 0; });
    connect(eSubItem, &QLineEdit::textEdited, this, [this] { m_itemId = 0; });
    connect(btnItem, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectItem(); }); });
    connect(btnUnitPrice, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectUnitPrice(); }); });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] {
        if (WriteLine())
            accept();
    });
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        if (WriteLine()) {
            // After a save the dialog turns to adding: without -1 the next input would overwrite
            // the line just edited. What was saved so far is already in the caller's vector.
            m_index = -1;
            startNew();
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // F12 finds the item or its price; Enter in an item not chosen yet finds it too, else Enter
    // moves on: item, quantity, price, "저장후추가".
    auto* k = new TKeyTable(this);
    k->On(eItem, Qt::Key_F12, [this] { RunGuarded([this] { SelectItem(); }); });
    // Returning false leaves Enter to the eItem entry below, which goes on to the quantity; true
    // ends the key here after the picker. Typing resets the id to 0, so a name changed by hand
    // brings up the picker again.
    k->When(eItem, TKey::Enter, [this](QKeyEvent&) {
        if (m_itemId > 0)
            return false;
        RunGuarded([this] { SelectItem(); });
        return true;
    });
    k->On(eUnitPrice, Qt::Key_F12, [this] { RunGuarded([this] { SelectUnitPrice(); }); });
    k->On(eItem, TKey::Enter, TKeyTable::Focus(eQuantity));
    k->On(eQuantity, TKey::Enter, TKeyTable::Focus(eUnitPrice));
    k->On(eUnitPrice, TKey::Enter, TKeyTable::Focus(btnSaveAndNew));
}

// Serves the first new line and each one after "저장후추가". The id is reset by hand because clear()
// does not emit textEdited, and the former item's id would otherwise be written beside the next
// name.
void TfrmQuoteItemEditor::startNew()
{
    eItem->clear();
    eSubItem->clear();
    lblStockUnit->clear();
    m_itemId = 0;
    eQuantity->setText(QStringLiteral("1"));
    eUnitPrice->setText(QStringLiteral("0"));
    eItem->setFocus();
}

void TfrmQuoteItemEditor::SelectItem()
{
    eItem->setFocus();
    TItemRecord r;
    // The :: reaches the picker function; inside the class the bare name finds this method, which
    // takes no arguments. The text typed so far is passed to the picker, and a cancel changes
    // nothing.
    if (!::SelectItem(QString(), PickerFilter(), eItem->text(), true, r))
        return;
    eItem->setText(r.ItemName);
    eSubItem->setText(r.SubItemName);
    lblStockUnit->setText(r.StockUnit);
    m_itemId = r.PKId;
    const TLastPrice last = TdmBLL::GetLastPrice(m_customerId, m_itemId);
    // The last price found for this customer and item is offered, or 0 if there is none. It
    // replaces a price typed before the item was picked, while the quantity stays.
    eUnitPrice->setText(last.Found ? last.Price.toSqlText() : QStringLiteral("0"));
    eQuantity->setFocus();
}

void TfrmQuoteItemEditor::SelectUnitPrice()
{
    eUnitPrice->setFocus();
    QString priceType;
    Money price;
    if (::SelectUnitPrice(m_customerId, m_itemId, priceType, price))
        eUnitPrice->setText(whole(price));
}

// Turns the boxes into a line of m_lines; false means nothing was written and the dialog stays
// open. The totals are left to the window, which sums them after the dialog closes.
bool TfrmQuoteItemEditor::WriteLine()
{
    const std::optional<Money> quantity = parseAmount(eQuantity->text());
    const std::optional<Money> price = parseAmount(eUnitPrice->text());
    if (!quantity || !price) {
        AppNotifier().Show(windowTitle(), kQuoteNumberError, Notifier::Icon::Warning);
        (quantity ? eUnitPrice : eQuantity)->setFocus();
        return false;
    }
    // Starting from the existing line keeps what the dialog does not show, such as Remark and
    // ItemNo: a line numbered 3 stays 3, while a new one, or one still at 0, takes the next
    // number.
    TQuoteLine line = m_index >= 0 ? m_lines[size_t(m_index)] : TQuoteLine();
    if (m_index < 0 || line.ItemNo == 0)
        line.ItemNo = NextQuoteLineNo(m_lines);
    line.ItemId = m_itemId;
    line.ItemName = eItem->text();
    line.SubItemName = eSubItem->text();
    line.StockUnit = lblStockUnit->text();
    // Quantity and price are rounded before PriceQuoteLine runs, so the line is priced from the
    // figures it keeps and not from further decimals typed.
    line.Quantity = RoundAmount(*quantity);
    line.UnitPrice = RoundAmount(*price);
    PriceQuoteLine(line, m_taxType);
    if (m_index >= 0)
        m_lines[size_t(m_index)] = line;
    else
        m_lines.push_back(line);
    return true;
}


bool NewQuoteItem(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, QWidget* parent)
{
    // The sizes are compared because the dialog's result would mislead: after "저장후추가" and then
    // "취소" it ends as rejected, yet the saved lines are there.
    const size_t before = lines.size();
    TfrmQuoteItemEditor dialog(customerId, taxType, lines, -1, parent);
    dialog.exec();
    return lines.size() != before;
}

bool EditQuoteItem(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, int index, QWidget* parent)
{
    // The dialog's constructor indexes the vector unchecked from 0 up and takes a negative index
    // as a new line, so both cases are stopped here without opening a window.
    if (index < 0 || size_t(index) >= lines.size())
        return false;
    const std::vector<TQuoteLine> before = lines;
    TfrmQuoteItemEditor dialog(customerId, taxType, lines, index, parent);
    dialog.exec();
    return lines.size() != before.size() || dialog.result() == QDialog::Accepted;
}

bool NewQuote(QWidget* parent)
{
    if (NoPermission(kQuoteEntryRight))
        return false;
    TQuote q;
    q.Entered = QDate::currentDate();
    TfrmQuoteEditor editor(q, parent);
    return editor.exec() == QDialog::Accepted;
}

bool EditQuote(const QString& quoteNo, QWidget* parent)
{
    if (NoPermission(kQuoteEntryRight))
        return false;
    const TQuote q = LoadQuote(quoteNo);
    TfrmQuoteEditor editor(q, parent);
    return editor.exec() == QDialog::Accepted;
}

bool DeleteQuote(const QString& quoteNo, QWidget* parent)
{
    // The right is tested before the question, so a user without it is not asked to confirm. False
    // means nothing was deleted; an exception from DeleteQuoteRows goes on to the caller.
    if (NoPermission(kQuoteEntryRight) || !ConfirmDelete(parent))
        return false;
    DeleteQuoteRows(quoteNo);
    return true;
}
