/*
 * Edits one line of a sale or purchase voucher in a modal dialog. The dialog works on m_line, a
 * copy, and the document changes when SaveLine adds or replaces the line at m_index, which is -1
 * for a new one. Typing, the item search, a scanned barcode and the price picker feed m_line; the
 * show methods bring it to the screen with m_loading set, so that this does not count as typing.
 * LineEditorTexts chooses the sale or purchase wording, and its Purchase flag also switches the
 * pricing rules. EditSaleLine and DeleteSaleLine are the entry points for callers.
 */
#include "trade/SaleLineEditor.h"

#include "trade/rules/Barcode.h"
#include "trade/rules/LineTypes.h"

#include "data/Common.h"
#include "data/Notifier.h"
#include "data/Settings.h"
#include "masters/EditorChrome.h"
#include "masters/Pickers.h"
#include "masters/PriceListForBusiPart.h"
#include "masters/PriceListForItem.h"
#include "masters/PriceTable.h"
#include "masters/SaveQuestion.h"
#include "masters/UnitPricePicker.h"
#include "reports/trade/LastTrades.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QAction>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* infoValue(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

QToolButton* findButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Without focus of its own the button stays out of the tab order, and a click on it does not
    // pull the focus from the edit in use.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// Both tables are built once, on first use, and live until the program ends, so the returned
// reference stays valid. The values are matched to the fields of TLineEditorTexts by position, so
// a field added there needs its value at the same place in both. Any line type table other than
// Purchase gets the sale texts.
const TLineEditorTexts& LineEditorTexts(const TVoucherDocument& doc)
{
    static const TLineEditorTexts sale{kSaleLineCaption,
                                       kSaleLineNewTitle,
                                       QStringLiteral("매출되는 상품은?"),
                                       QStringLiteral("매출되는 상품"),
                                       QStringLiteral("매출수량은?"),
                                       QStringLiteral("매출단가는?"),
                                       QStringLiteral("출고형태구분?"),
                                       QStringLiteral("최종매출: "),
                                       QStringLiteral("출고되는 상품"),
                                       kSaleLineNoItem,
                                       kNoCustomerChosen,
                                       QStringLiteral("상품별 최종매출 내역"),
                                       6001,
                                       false};
    static const TLineEditorTexts purchase{QStringLiteral("매입전표"),
                                           QStringLiteral("새 매입상품"),
                                           QStringLiteral("매입되는 상품은?"),
                                           QStringLiteral("매입되는 상품"),
                                           QStringLiteral("매입수량은?"),
                                           QStringLiteral("매입단가는?"),
                                           QStringLiteral("입고형태구분?"),
                                           QStringLiteral("최종매입: "),
                                           QStringLiteral("입고되는 상품"),
                                           QStringLiteral("매입할 상품이 입력되지 않았습니다."),
                                           QStringLiteral("매입처가 지정되지 않았습니다"),
                                           QStringLiteral("상품별 최종매입 내역"),
                                           6002,
                                           true};
    return doc.Traits().LineTypes == LineTypeTable::Purchase ? purchase : sale;
}

// The build steps come before the wiring, because wireButtons and wireEdits connect widgets and
// actions that the build methods create. No line is loaded here: InitNewLine or LoadLine has to
// follow before the dialog is shown.
TfrmSaleItemEditor::TfrmSaleItemEditor(TVoucherDocument& doc, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_texts(LineEditorTexts(doc))
{
    setObjectName(m_texts.Purchase ? QStringLiteral("frmPurchaseItemEditor") : QStringLiteral("frmSaleItemEditor"));
    setWindowTitle(m_texts.Caption);
    SetHelpContext(this, m_texts.HelpContext);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);
    buildHeader(top);
    auto* body = new QHBoxLayout;
    buildFields(body);
    buildItemInfo(body);
    top->addLayout(body);
    buildButtons(top);
    wireButtons();
    wireEdits();
    resize(560, 260);
}

// The header with the moves and the related link.
void TfrmSaleItemEditor::buildHeader(QBoxLayout* top)
{
    auto* head = new QHBoxLayout;
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    lblHeader->setMinimumHeight(25);
    head->addWidget(lblHeader, 1);
    const char* const moveTexts[] = {"처음", "이전", "다음", "마지막"};
    // The index doubles as the argument of MoveTo: 0 first, 1 previous, 2 next, 3 last. The lambda
    // copies it, since the loop variable is gone when the action fires.
    for (int i = 0; i < 4; ++i) {
        m_moves[size_t(i)] = new QAction(QString::fromUtf8(moveTexts[i]), this);
        connect(m_moves[size_t(i)], &QAction::triggered, this, [this, i] { RunGuarded([this, i] { MoveTo(i); }); });
    }
    const std::array<QLabel*, 4> links = AddMoveLinks(head, m_moves, this);
    const char* const linkNames[] = {"lblNavFirst", "lblNavPrior", "lblNavNext", "lblNavLast"};
    for (size_t i = 0; i < links.size(); ++i)
        links[i]->setObjectName(QString::fromLatin1(linkNames[i]));
    lblNavFirst = links[0];
    lblNavPrior = links[1];
    lblNavNext = links[2];
    lblNavLast = links[3];
    lblRelated = new QLabel(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"), this);
    lblRelated->setObjectName(QStringLiteral("lblRelated"));
    connect(lblRelated, &QLabel::linkActivated, this, [this] { RunGuarded([this] { relatedMenu(); }); });
    head->addSpacing(12);
    head->addWidget(lblRelated);
    top->addLayout(head);
    top->addSpacing(6);
}

// The item, quantity, price and kind fields.
void TfrmSaleItemEditor::buildFields(QBoxLayout* body)
{
    auto* grid = new QGridLayout;
    btnFindItem = findButton(this, "btnFindItem", m_texts.ItemQuestion);
    eItem = new QLineEdit(this);
    eItem->setObjectName(QStringLiteral("eItem"));
    eSubItem = new QLineEdit(this);
    eSubItem->setObjectName(QStringLiteral("eSubItem"));
    eShortName = new QLineEdit(this);
    eShortName->setObjectName(QStringLiteral("eShortName"));
    // The item and its two specifications show the chosen item; what is typed there only searches.
    const QString howToChoose = QStringLiteral("F12나 \"%1\" 단추로 상품을").arg(m_texts.ItemQuestion);
    MarkChoiceBox(eItem, m_texts.ItemBox, howToChoose);
    MarkChoiceBox(eSubItem, QStringLiteral("규격"), howToChoose);
    MarkChoiceBox(eShortName, QStringLiteral("상세규격"), howToChoose);
    grid->addWidget(btnFindItem, 0, 0);
    grid->addWidget(eItem, 0, 1, 1, 2);
    grid->addWidget(eSubItem, 1, 1);
    grid->addWidget(eShortName, 1, 2);
    grid->addWidget(new QLabel(m_texts.QuantityQuestion, this), 2, 0);
    eQuantity = new QLineEdit(this);
    eQuantity->setObjectName(QStringLiteral("eQuantity"));
    eQuantity->setAlignment(Qt::AlignRight);
    lblStockUnit = new QLabel(this);
    lblStockUnit->setObjectName(QStringLiteral("lblStockUnit"));
    grid->addWidget(eQuantity, 2, 1);
    grid->addWidget(lblStockUnit, 2, 2);
    btnFindUnitPrice = findButton(this, "btnFindUnitPrice", m_texts.PriceQuestion);
    eUnitPrice = new QLineEdit(this);
    eUnitPrice->setObjectName(QStringLiteral("eUnitPrice"));
    eUnitPrice->setAlignment(Qt::AlignRight);
    grid->addWidget(btnFindUnitPrice, 3, 0);
    grid->addWidget(eUnitPrice, 3, 1);
    grid->addWidget(new QLabel(m_texts.KindQuestion, this), 4, 0);
    auto* kindRow = new QHBoxLayout;
    eSaleType = new QLineEdit(this);
    eSaleType->setObjectName(QStringLiteral("eSaleType"));
    btnFindSaleType = findButton(this, "btnFindSaleType", QStringLiteral("▼"));
    kindRow->addWidget(eSaleType);
    kindRow->addWidget(btnFindSaleType);
    grid->addLayout(kindRow, 4, 1);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->addItems(LineTypeNames(m_doc.Traits().LineTypes));
    // Every kind in view when the list opens: as tall as its rows in the screen's font.
    ListBox1->setFixedHeight(ListBox1->sizeHintForRow(0) * ListBox1->count() + 2 * ListBox1->frameWidth());
    ListBox1->hide();
    grid->addWidget(ListBox1, 5, 1);
    grid->setRowStretch(6, 1);
    body->addLayout(grid, 3);
}

// The chosen item's figures beside the fields.
void TfrmSaleItemEditor::buildItemInfo(QBoxLayout* body)
{
    ItemInfoPanel = new QFrame(this);
    ItemInfoPanel->setObjectName(QStringLiteral("ItemInfoPanel"));
    ItemInfoPanel->setFrameShape(QFrame::StyledPanel);
    // A child widget does not fill its background by itself; without this flag the tint set below
    // would not show.
    ItemInfoPanel->setAutoFillBackground(true);
    QPalette tint = ItemInfoPanel->palette();
    tint.setColor(QPalette::Window, DarkenColor(palette().color(QPalette::Button), 90));
    ItemInfoPanel->setPalette(tint);
    auto* info = new QGridLayout(ItemInfoPanel);
    ItemInfoLastSale = infoValue(ItemInfoPanel, "ItemInfoLastSale");
    ItemInfoLastPriceType = infoValue(ItemInfoPanel, "ItemInfoLastPriceType");
    ItemInfoLastPrice = infoValue(ItemInfoPanel, "ItemInfoLastPrice");
    ItemInfoOnHand = infoValue(ItemInfoPanel, "ItemInfoOnHand");
    ItemInfoOptimalStock = infoValue(ItemInfoPanel, "ItemInfoOptimalStock");
    ItemInfoUnitStockValue = infoValue(ItemInfoPanel, "ItemInfoUnitStockValue");
    lblUnitStockValue = new QLabel(QStringLiteral("평균원가:"), ItemInfoPanel);
    // The empty caption marks the row that uses lblUnitStockValue, a label kept as a member so
    // that it can be hidden together with its value.
    const std::pair<QString, QLabel*> rows[] = {
        {m_texts.LastCaption, ItemInfoLastSale},
        {QStringLiteral("최종단가종류: "), ItemInfoLastPriceType},
        {QStringLiteral("최종단가: "), ItemInfoLastPrice},
        {QStringLiteral("보유재고:"), ItemInfoOnHand},
        {QStringLiteral("적정재고:"), ItemInfoOptimalStock},
        {QString(), ItemInfoUnitStockValue},
    };
    int r = 0;
    for (const auto& [caption, value] : rows) {
        // A purchase's last price has no kind of its own.
        if (m_texts.Purchase && value == ItemInfoLastPriceType)
            continue;
        info->addWidget(caption.isEmpty() ? lblUnitStockValue : new QLabel(caption, ItemInfoPanel), r, 0);
        // The row number grows only when a row is really added, so a skipped one leaves no gap in
        // the grid.
        info->addWidget(value, r++, 1);
    }
    // Left out of the grid, the label is still a child of the panel and would appear in its corner
    // if it were not hidden.
    if (m_texts.Purchase)
        ItemInfoLastPriceType->hide();
    // The average cost is hidden for sales when the setting is 1, while a purchase shows it
    // whatever the setting. showItemInfo still fills the hidden label.
    if (!m_texts.Purchase && HideSaleEditorCost == 1) {
        lblUnitStockValue->hide();
        ItemInfoUnitStockValue->hide();
    }
    info->setRowStretch(r, 1);
    body->addWidget(ItemInfoPanel, 2);
}

void TfrmSaleItemEditor::buildButtons(QBoxLayout* top)
{
    // The buttons are taken by position below, so the order of this list and the indexes have to
    // change together.
    const std::vector<QPushButton*> buttons = AddButtonRow(
        this, top, {{"btnSaveAndNew", "저장후추가"}, {"btnSaveAndClose", "저장후 닫기"}, {"btnCancel", "취소"}});
    btnSaveAndNew = buttons[0];
    btnSaveAndClose = buttons[1];
    btnCancel = buttons[2];
    // The Enter chain of the edits ends on a button.
    PressFocusedButtonOnEnter(this);
    // Ctrl+S, F11 and the button go through this one action, so they share the same save and the
    // same guard.
    actSaveAndClose = new QAction(btnSaveAndClose->text(), this);
    actSaveAndClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    actSaveAndClose->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only when its action has been added to a widget of the window.
    addAction(actSaveAndClose);
}

void TfrmSaleItemEditor::wireButtons()
{
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // A refused save leaves the line on screen for correction; after a good one the dialog
            // starts over with an empty line, which allows several lines to be entered in one go.
            if (SaveLine())
                InitNewLine();
        });
    });
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (SaveLine())
                accept();
        });
    });
    connect(btnSaveAndClose, &QPushButton::clicked, actSaveAndClose, &QAction::trigger);
    // Cancel drops only the line on screen. Lines stored earlier through btnSaveAndNew stay in the
    // document, and m_written is not cleared.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_modified = false;
        m_saved = true;
        reject();
    });
    connect(btnFindItem, &QToolButton::clicked, this, [this] { RunGuarded([this] { SelectItemByText(true); }); });
    connect(btnFindUnitPrice, &QToolButton::clicked, this, [this] { RunGuarded([this] { findUnitPrice(); }); });
    connect(btnFindSaleType, &QToolButton::clicked, this, [this] { toggleKindList(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { takeKindFromList(); });
}

// A typed change marks the line changed (a typed name drops the chosen item); the keys of the
// edits go through the window's filter.
void TfrmSaleItemEditor::wireEdits()
{
    connect(eItem, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        m_modified = true;
        // A new item name makes the old specifications meaningless. They are cleared through
        // setEditText, so their own handlers stay quiet.
        setEditText(eSubItem, QString());
        setEditText(eShortName, QString());
        // Typing the old name back does not restore the item: once m_itemChosen is false, it takes
        // a new choice to set it.
        if (m_itemChosen && text != m_itemName)
            forgetItem();
    });
    // Both specification edits share one handler. It holds a pointer to the member with the item's
    // own text, so the comparison uses the value at the time of typing rather than the one present
    // when the handler was connected.
    for (auto [edit, chosen] : {std::pair{eSubItem, &m_subItemName}, std::pair{eShortName, &m_shortName}})
        connect(edit, &QLineEdit::textChanged, this, [this, chosen](const QString& text) {
            if (m_loading)
                return;
            m_modified = true;
            if (m_itemChosen && text != *chosen)
                forgetItem();
        });
    connect(eQuantity, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        m_modified = true;
        // Text that does not parse as a number counts as quantity 0.
        m_line.Quantity = RoundAmount(Money::parse(text.trimmed()).value_or(Money()));
    });
    connect(eUnitPrice, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        m_modified = true;
        // Unlike the quantity, a price that does not parse leaves the last readable one in the
        // line.
        if (const auto price = Money::parse(text.trimmed()))
            m_line.UnitPrice = RoundAmount(*price);
        // A price typed into a line without a price kind gets kPriceTypeLast; a kind already set
        // is kept.
        if (m_line.PriceType.isEmpty())
            m_line.PriceType = kPriceTypeLast;
    });
    connect(eSaleType, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_loading)
            return;
        m_modified = true;
        m_line.LineType = text;
    });

    // The filter sees keys before the widgets do, which lets Enter and the arrows move between
    // fields. The kind list is included so that it can close itself when the focus leaves it.
    for (QWidget* w : {static_cast<QWidget*>(eItem), static_cast<QWidget*>(eSubItem), static_cast<QWidget*>(eShortName),
                       static_cast<QWidget*>(eQuantity), static_cast<QWidget*>(eUnitPrice),
                       static_cast<QWidget*>(eSaleType), static_cast<QWidget*>(ListBox1)})
        w->installEventFilter(this);
    for (QLineEdit* e : {eQuantity, eUnitPrice})
        KeepImeOff(e);
}

// The earlier flag is put back instead of being set to false, so a call made while loading is
// already on does not end it too soon. QLineEdit::setText also clears the edit's modified mark,
// which StartFromBarcode therefore sets afterwards.
void TfrmSaleItemEditor::setEditText(QLineEdit* edit, const QString& text)
{
    const bool loading = m_loading;
    m_loading = true;
    edit->setText(text);
    m_loading = loading;
}

// A new line starts with quantity 1, the first kind of the voucher's table and no item. Its index
// of -1 makes SaveLine add it instead of replacing one.
void TfrmSaleItemEditor::InitNewLine()
{
    TVoucherLine line;
    line.Quantity = Money::fromInt(1);
    line.LineType = LineTypeNames(m_doc.Traits().LineTypes).value(0);
    line.PriceType = m_texts.Purchase ? kPurchasePriceType : kPriceTypeLast;
    line.State = TVoucherLine::Unchanged;
    startLine(-1, line);
}

void TfrmSaleItemEditor::LoadLine(int index) { startLine(index, m_doc.Lines().at(size_t(index))); }

// Common start for new and stored lines. It resets what the previous line left behind, so one
// dialog can go through many lines. Of m_item only the id is known here; the item's prices arrive
// when takeItem stores a full record.
void TfrmSaleItemEditor::startLine(int index, const TVoucherLine& line)
{
    m_index = index;
    m_line = line;
    m_item = TItemRecord();
    m_item.PKId = line.ItemId;
    // This has to be the text that showEdits puts into eItem, because the typing handler compares
    // against it to decide whether the item still stands.
    m_itemName = m_doc.ShownItemName(line);
    m_subItemName = line.SubItemName;
    m_shortName = line.ShortName;
    m_itemChosen = line.ItemId > 0;
    // A line keeps its price: the partner's latest price is shown beside a stored line, never
    // put over it.
    m_priceStale = false;
    m_barcodePriceType.clear();
    showLineTitle();
    m_modified = false;
    m_saved = false;
    eItem->setFocus();
}

void TfrmSaleItemEditor::showLineTitle()
{
    const std::vector<int> live = LiveLineIndexes(m_doc);
    const auto at = std::find(live.begin(), live.end(), m_index);
    const bool existing = m_index >= 0 && at != live.end();
    const bool back = existing && at != live.begin();
    // Testing existing first matters: at + 1 must not be formed when find returned end().
    const bool forward = existing && at + 1 != live.end();
    for (size_t i = 0; i < m_moves.size(); ++i)
        m_moves[i]->setEnabled(i < 2 ? back : forward);
    showTitle();
    showEdits();
    showItemInfo();
}

void TfrmSaleItemEditor::showTitle()
{
    QString title = m_texts.NewTitle;
    if (m_line.ItemId > 0) {
        QStringList parts{m_doc.ShownItemName(m_line)};
        for (const QString& p : {m_line.SubItemName, m_line.ShortName})
            if (!p.isEmpty())
                parts << p;
        title = parts.join(u' ');
        const QFontMetrics metrics(lblHeader->font());
        QString cut = title;
        // The dots count in the measured width: a title "ABCDEFG" that is too wide becomes
        // "ABCDEF...", then "ABCDE...", until it fits 140 pixels. The test for an empty cut ends
        // the loop even in a font where the dots alone are wider.
        while (!cut.isEmpty() && metrics.horizontalAdvance(title) > 140) {
            cut.chop(1);
            title = cut + QStringLiteral("...");
        }
    }
    lblHeader->setText(title);
}

// Typed over, the item is no longer the line's: until one is chosen again the line holds none, so
// neither a save nor the panel takes the old item beside the new text.
void TfrmSaleItemEditor::forgetItem()
{
    m_itemChosen = false;
    m_item = TItemRecord();
    m_line.ItemId = 0;
    // Only the title and the panel are redrawn. showLineTitle would also run showEdits and write
    // the line's stored name over the text being typed.
    showTitle();
    showItemInfo();
}

void TfrmSaleItemEditor::showEdits()
{
    setEditText(eItem, m_doc.ShownItemName(m_line));
    setEditText(eSubItem, m_line.SubItemName);
    setEditText(eShortName, m_line.ShortName);
    setEditText(eQuantity, m_line.Quantity.toSqlText());
    setEditText(eUnitPrice, m_line.UnitPrice.toSqlText());
    setEditText(eSaleType, m_line.LineType);
    lblStockUnit->setText(m_line.StockUnit);
}

// Besides filling the panel, this settles the price of a newly chosen item. takeItem sets
// m_priceStale, the price is replaced once, and the flag is cleared, so a later refresh does not
// overwrite a price the user typed. Without an item the panel stays blank.
void TfrmSaleItemEditor::showItemInfo()
{
    for (QLabel* l : {ItemInfoLastSale, ItemInfoLastPriceType, ItemInfoLastPrice, ItemInfoOnHand,
                      ItemInfoOptimalStock, ItemInfoUnitStockValue})
        l->clear();
    if (m_line.ItemId <= 0)
        return;
    m_figures = ReadItemFigures(m_doc, m_line.ItemId);
    if (m_priceStale && m_texts.Purchase) {
        // The supplier's last purchase price is proposed; the line keeps its price kind.
        m_line.UnitPrice = m_figures.LastFound ? m_figures.LastPrice : Money();
        setEditText(eUnitPrice, m_line.UnitPrice.toSqlText());
        m_priceStale = false;
    } else if (m_priceStale) {
        // The price of a sale is looked for in three steps. If ItemListPrice gives 1500 for the
        // scanned kind and the last price was 1400, the line gets 1500; without a list price it
        // gets 1400 and the kind of that trade; without either it gets 0. m_barcodePriceType lasts
        // until the next startLine, so another item picked on the same line is priced by the same
        // kind.
        const auto listPrice = ItemListPrice(m_barcodePriceType, m_item.PurchasePrice, m_item.WholesalePrice,
                                             m_item.RetailPrice);
        if (listPrice) {
            // A scan priced by a list kind keeps the item's own price of that kind.
            m_line.UnitPrice = *listPrice;
            m_line.PriceType = m_barcodePriceType;
        } else if (m_figures.LastFound) {
            m_line.UnitPrice = m_figures.LastPrice;
            m_line.PriceType = m_figures.LastPriceType;
        } else {
            m_line.UnitPrice = Money();
            if (m_line.PriceType.isEmpty())
                m_line.PriceType = kPriceTypeLast;
        }
        setEditText(eUnitPrice, m_line.UnitPrice.toSqlText());
        m_priceStale = false;
    }
    // A trade without a valid date is shown like no trade at all in this field.
    ItemInfoLastSale->setText(m_figures.LastFound && m_figures.LastDate.isValid() ? DateToYmdStr(m_figures.LastDate)
                                                                                 : kNoTradeYet);
    ItemInfoLastPriceType->setText(m_figures.LastPriceType);
    ItemInfoLastPrice->setText(FormatAmount(m_figures.LastPrice));
    ItemInfoOnHand->setText(FormatAmount(m_figures.OnHand));
    ItemInfoOptimalStock->setText(FormatAmount(m_figures.OptimalStock));
    ItemInfoUnitStockValue->setText(FormatAmount(m_figures.AveragePrice));
}

// The button, Enter and F12 pass true for alwaysShow, a scan passes false. When SelectItem reports
// no choice, the line and its edits stay as they are.
void TfrmSaleItemEditor::SelectItemByText(bool alwaysShow)
{
    TItemRecord item;
    if (SelectItem(m_texts.PickerPrompt, PickerFilter::None(), m_doc.ItemSearchText(m_line, eItem->text()), alwaysShow,
                   item))
        takeItem(item);
}

// Copies the item into the line but keeps the quantity and the line kind. The names are also
// remembered apart from the line, since the edit handlers use them to notice when the user types
// over the item.
void TfrmSaleItemEditor::takeItem(const TItemRecord& item)
{
    m_item = item;
    m_line.ItemId = item.PKId;
    m_line.ItemName = m_itemName = item.ItemName;
    m_line.SubItemName = m_subItemName = item.SubItemName;
    m_line.ShortName = m_shortName = item.ShortName;
    m_line.StockUnit = item.StockUnit;
    m_itemChosen = true;
    // Has to be set before showLineTitle, which reaches showItemInfo, where the new price is
    // decided from m_item.
    m_priceStale = true;
    showLineTitle();
    eQuantity->setFocus();
    // With the quantity selected, the next digits typed replace it.
    eQuantity->selectAll();
    m_modified = true;
}

// Call this after InitNewLine, because startLine clears m_barcodePriceType. If the search takes no
// item, the code stays in eItem as typed text and the line still has no item, so SaveLine refuses
// it.
void TfrmSaleItemEditor::StartFromBarcode(const QString& barcode, const QString& priceType)
{
    // A purchase line keeps "매입단가" whatever kind the scan was planned with.
    if (!m_texts.Purchase) {
        m_barcodePriceType = priceType;
        m_line.PriceType = priceType;
    }
    setEditText(eItem, barcode);
    // The scanned code is the user's own text, not an item's, until the search takes one.
    eItem->setModified(true);
    SelectItemByText(false);
}

void TfrmSaleItemEditor::findUnitPrice()
{
    // The picker works on copies, so leaving it without a choice keeps the line's kind and price.
    // On a choice the edit is filled silently, which is why the line and m_modified are set by
    // hand here.
    QString type = m_line.PriceType;
    Money price = m_line.UnitPrice;
    if (!SelectUnitPrice(m_doc.PartnerId(), m_line.ItemId, type, price))
        return;
    m_line.PriceType = type;
    m_line.UnitPrice = price;
    setEditText(eUnitPrice, price.toSqlText());
    m_modified = true;
}

// True tells the caller it may go on: the line was stored, or there was nothing to store. False
// means the user has been told why and the line is still open for correction.
bool TfrmSaleItemEditor::SaveLine()
{
    if (!RefuseUnchosenText(this, m_texts.Caption))
        return false;
    if (m_line.ItemId <= 0) {
        AppNotifier().Show(m_texts.Caption, m_texts.NoItem, Notifier::Icon::Warning);
        eItem->setFocus();
        return false;
    }
    if (!m_modified)
        return true;
    // Taking over the index from AddLine turns the new line into an existing one, so saving it
    // again changes it rather than adding a second copy.
    if (m_index < 0)
        m_index = m_doc.AddLine(m_line);
    else
        m_doc.ChangeLine(m_index, m_line);
    // Reading the line back keeps m_line equal to what the document holds after storing it.
    m_line = m_doc.Lines().at(size_t(m_index));
    m_written = true;
    m_modified = false;
    m_saved = true;
    return true;
}

// Leaves the current line for another one. Yes moves on only if the save succeeds, No lets
// LoadLine replace the edited copy, and Cancel stays.
void TfrmSaleItemEditor::MoveTo(int where)
{
    if (m_modified && !m_saved) {
        switch (AskSaveChanges(this, m_texts.Caption)) {
        case TSaveAnswer::Yes:
            if (!SaveLine())
                return;
            break;
        case TSaveAnswer::No: break;
        case TSaveAnswer::Cancel: return;
        }
    }
    // Collected after the question, because answering Yes may have added a line to the document.
    const std::vector<int> live = LiveLineIndexes(m_doc);
    if (live.empty())
        return;
    const auto at = std::find(live.begin(), live.end(), m_index);
    size_t pos = at == live.end() ? 0 : size_t(at - live.begin());
    switch (where) {
    case 0: pos = 0; break;
    case 1: pos = pos > 0 ? pos - 1 : 0; break;
    case 2: pos = std::min(pos + 1, live.size() - 1); break;
    default: pos = live.size() - 1; break;
    }
    LoadLine(live[pos]);
}

void TfrmSaleItemEditor::toggleKindList()
{
    // Read before the focus moves: when eSaleType gains the focus, eventFilter hides the list, and
    // a later reading would make a second press open it again instead of closing it.
    const bool wasShown = ListBox1->isVisible();
    eSaleType->setFocus();
    ListBox1->setVisible(!wasShown);
}

void TfrmSaleItemEditor::hideKindList() { ListBox1->hide(); }

void TfrmSaleItemEditor::takeKindFromList()
{
    if (QListWidgetItem* item = ListBox1->currentItem()) {
        m_modified = true;
        // Plain setText is wanted here, not setEditText: the edit's handler has to run to carry
        // the kind into m_line.
        eSaleType->setText(item->text());
    }
    hideKindList();
    eSaleType->setFocus();
}

void TfrmSaleItemEditor::relatedMenu()
{
    auto* menu = new QMenu(this);
    // The menu is a child of the dialog, so without this each click would leave another one behind
    // until the dialog is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The actions carry copies of these values and so use the partner and item from the moment the
    // menu opened. Without a partner the first entry shows a notice, while the price lists open
    // without a preset partner or item.
    const int64_t customer = m_doc.PartnerId();
    const int64_t item = m_line.ItemId;
    const bool purchase = m_texts.Purchase;
    const QString caption = m_texts.Caption, noPartner = m_texts.NoPartner;
    menu->addAction(m_texts.LastOfItems, this, [customer, purchase, caption, noPartner] {
        if (customer <= 0)
            AppNotifier().Show(caption, noPartner, Notifier::Icon::Information);
        else if (purchase)
            ShowLastPurchaseOfItems(customer);
        else
            ShowLastSaleOfItems(customer);
    });
    menu->addAction(QStringLiteral("업체별상품단가표"), this, [customer] {
        if (customer > 0)
            ShowPriceListForBusiPartOf(customer);
        else
            ShowPriceListForBusiPart();
    });
    menu->addAction(QStringLiteral("상품별업체단가표"), this, [item] {
        if (item > 0)
            ShowPriceListForItemOf(item);
        else
            ShowPriceListForItem();
    });
    menu->addAction(QStringLiteral("상품단가표"), this, [] { ShowPriceTable(); });
    PopupMenuUnder(lblRelated, menu);
}

// QDialog leads both accept and reject through here, so the check sits in one place. Returning
// without the base call keeps the dialog open.
void TfrmSaleItemEditor::done(int result)
{
    // Only a cancel may leave without an item.
    if (result != QDialog::Rejected && m_line.ItemId <= 0)
        return;
    QDialog::done(result);
}

void TfrmSaleItemEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

// Returns true when the key is used up; otherwise the edit handles it as usual. Taking Enter here
// also keeps QDialog from pressing its default button.
bool TfrmSaleItemEditor::keyInEdit(QLineEdit* edit, QKeyEvent* key)
{
    const int k = key->key();
    if (k == Qt::Key_Escape) {
        // Escape works in two steps while the kind list is open: the first press closes the list,
        // the next one cancels the dialog.
        if (edit == eSaleType && ListBox1->isVisible()) {
            hideKindList();
            return true;
        }
        reject();
        return true;
    }
    if (edit == eItem) {
        if (isEnter(k)) {
            // Enter moves on when the item stands. After the name was typed over, m_itemChosen is
            // false and Enter searches instead; takeItem then moves to the quantity itself.
            if (m_itemChosen)
                eQuantity->setFocus();
            else
                RunGuarded([this] { SelectItemByText(true); });
            return true;
        }
        if (k == Qt::Key_Down) {
            eSubItem->setFocus();
            return true;
        }
        if (k == Qt::Key_F12) {
            RunGuarded([this] { SelectItemByText(true); });
            return true;
        }
        return false;
    }
    if (edit == eSubItem || edit == eShortName) {
        // This follows the tab order, which by default is the order in which buildFields creates
        // the widgets, so creating them differently would change where Enter leads.
        if (isEnter(k) || k == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (k == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
        if (k == Qt::Key_F12) {
            RunGuarded([this] { SelectItemByText(true); });
            return true;
        }
        return false;
    }
    // Enter and Down go on, Up goes back.
    const struct
    {
        QLineEdit* edit;
        QWidget* next;
        QWidget* back;
    } steps[] = {{eQuantity, eUnitPrice, eShortName}, {eUnitPrice, eSaleType, eQuantity}};
    // An edit found in the table returns from inside the loop, so the code after it deals with
    // eSaleType. Up in eUnitPrice, for example, goes to eQuantity, and Enter there goes to
    // eSaleType.
    for (const auto& step : steps) {
        if (edit != step.edit)
            continue;
        if (isEnter(k) || k == Qt::Key_Down || k == Qt::Key_Up) {
            (k == Qt::Key_Up ? step.back : step.next)->setFocus();
            return true;
        }
        // A purchase's unit price takes its picker from the button only.
        if (k == Qt::Key_F12 && edit == eUnitPrice && !m_texts.Purchase) {
            RunGuarded([this] { findUnitPrice(); });
            return true;
        }
        return false;
    }
    // eSaleType
    if (k == Qt::Key_Up) {
        eUnitPrice->setFocus();
        return true;
    }
    if (k == Qt::Key_F12) {
        toggleKindList();
        return true;
    }
    if (k == Qt::Key_Down && ListBox1->isVisible()) {
        // Selecting the first row gives Enter in the list something to take even if the user has
        // not moved yet.
        if (!ListBox1->currentItem() && ListBox1->count() > 0)
            ListBox1->setCurrentRow(0);
        ListBox1->setFocus();
        return true;
    }
    if (isEnter(k) || k == Qt::Key_Down) {
        // The chain ends on the likely next step: a new line goes to save and add, a stored one to
        // save and close, so another Enter presses that button. If it is disabled, Cancel gets the
        // focus instead.
        QPushButton* target = m_index < 0 ? btnSaveAndNew : btnSaveAndClose;
        (target->isEnabled() ? target : btnCancel)->setFocus();
        return true;
    }
    return false;
}

bool TfrmSaleItemEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1) {
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (isEnter(k)) {
                takeKindFromList();
                return true;
            }
            // Handled here so that Escape closes just the list; passed on, it would reach the
            // dialog and cancel it.
            if (k == Qt::Key_Escape) {
                hideKindList();
                eSaleType->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && focusWidget() != eSaleType) {
            // A return to eSaleType is left out of the condition because the FocusIn of that edit
            // hides the list below.
            hideKindList();
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn && watched != eSubItem && watched != eShortName)
        hideKindList();
    if (event->type() == QEvent::KeyPress)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return keyInEdit(edit, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// A barcode starts a new line even when the index is valid, and an index outside the document does
// the same. The result tells the caller whether the document was written to.
bool EditSaleLine(QWidget* parent, TVoucherDocument& doc, int index, const TSaleLineStart& start)
{
    TfrmSaleItemEditor d(doc, parent);
    if (index >= 0 && index < int(doc.Lines().size()) && start.Barcode.isEmpty()) {
        d.LoadLine(index);
    } else {
        d.InitNewLine();
        if (!start.Barcode.isEmpty())
            d.StartFromBarcode(start.Barcode, start.BarcodePriceType);
    }
    // Comes after loading, since startLine and takeItem set the focus themselves and would move it
    // away again.
    if (start.FocusUnitPrice) {
        d.eUnitPrice->setFocus();
        d.eUnitPrice->selectAll();
    }
    // The result of exec is not used: a line stored through btnSaveAndNew counts even when the
    // dialog is cancelled afterwards.
    d.exec();
    return d.Written();
}

bool DeleteSaleLine(QWidget* parent, TVoucherDocument& doc, int index)
{
    // The range is tested before the question, so an index outside the document returns false
    // without asking the user.
    if (index < 0 || index >= int(doc.Lines().size()) || !ConfirmDelete(parent))
        return false;
    doc.DeleteLine(index);
    return true;
}
