/*
 * Builds and runs the window in which a sale or a purchase voucher is entered, with the kind
 * deciding the texts, the partner filter and the menu targets. The document in m_doc is the state
 * that counts: edits, barcodes and dialogs change it first, and LinesChanged, SettlementsChanged
 * or showTotals then redraw the window from it. m_customerTag, m_partner and m_itemInfos hold the
 * partner and item data behind the info panels, and Changed marks work not yet saved. Actions are
 * built before the widgets that link to them, and signals are wired after the widgets exist. While
 * m_loading is set, the edits do not write to the document.
 */
#include "trade/VoucherEditor.h"

#include "money/SettlementDialogs.h"

#include "trade/SaleLineEditor.h"
#include "trade/TaxTypePicker.h"
#include "trade/rules/Barcode.h"
#include "trade/rules/TaxTypes.h"

#include "reports/trade/LastTrades.h"
#include "shell/Targets.h"
#include "shell/common/GridLayout.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Settings.h"

#include <QAction>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One column of the line table. A column without a typical text leaves that pointer null, which
// the constructor turns into a width of 0.
struct LineColumn
{
    const char* field;
    const char* title;
    int width;
    // What the column typically shows whole (numbers); the text columns give way to them.
    const char* typical = nullptr;
};
// The position here is the column number that data() uses in its switch and in its alignment test,
// and the constructor and headerData replace the field name at position 1. A column inserted or
// moved needs those places changed as well.
const LineColumn kLineColumns[] = {
    {"seqno", "No.", 24, "000"},
    {"SaleType", "구분", 29},
    {"ItemName", "품목명", 100},
    {"SubItemName", "규격", 100},
    {"shortname", "상세규격", 100},
    {"StockUnit", "단위", 39},
    {"Quantity", "수량", 52, "-000,000"},
    {"UnitPrice", "단가", 63, "-000,000,000"},
    {"SupplyPrice", "금액", 64, "-0,000,000,000"},
    {"Tax", "부가세", 64, "-000,000,000"},
};
constexpr int kLineColumnCount = int(std::size(kLineColumns));

QString whole(Money m)
{
    return m.format(0, true);
}

} // namespace

// ---- line model

void TVoucherLineModel::SetDocument(const TVoucherDocument* doc)
{
    // Only the pointer is kept, so the model has to be given the document again when the window
    // holds another one; showDocument does this.
    m_doc = doc;
    Refresh();
}

void TVoucherLineModel::Refresh()
{
    // A model reset makes the view lose its current row and selection. LinesChanged and showSaved
    // therefore choose a current row after calling this.
    beginResetModel();
    m_rows.clear();
    if (m_doc)
        for (size_t i = 0; i < m_doc->Lines().size(); ++i)
            if (m_doc->Lines()[i].State != TVoucherLine::Deleted)
                m_rows.push_back(int(i));
    endResetModel();
}

int TVoucherLineModel::LineIndex(int row) const
{
    // Row -1, which an invalid index reports, is covered by the range test and gives -1 for no
    // line.
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : -1;
}

int TVoucherLineModel::RowOfLine(int lineIndex) const
{
    // The reverse of LineIndex. A deleted line is not in m_rows and gives -1, which LinesChanged
    // uses to fall back to another row.
    const auto it = std::find(m_rows.begin(), m_rows.end(), lineIndex);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

int TVoucherLineModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: rows exist under the invalid root index and a cell has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TVoucherLineModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kLineColumnCount;
}

QVariant TVoucherLineModel::data(const QModelIndex& index, int role) const
{
    const int line = LineIndex(index.row());
    if (!m_doc || line < 0)
        return {};
    const TVoucherLine& l = m_doc->Lines()[size_t(line)];
    // Column 0 and the columns from 6 on hold numbers and are aligned right.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 6 || index.column() == 0 ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                          : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return l.SeqNo;
    case 1: return l.LineType;
    case 2: return m_doc->ShownItemName(l);
    case 3: return l.SubItemName;
    case 4: return l.ShortName;
    case 5: return l.StockUnit;
    case 6: return FormatAmount(l.Quantity);
    case 7: return FormatAmount(l.UnitPrice);
    case 8: return whole(l.SupplyPrice);
    case 9: return whole(l.Tax);
    default: return {};
    }
}

QVariant TVoucherLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kLineColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kLineColumns[section].title);
    // Gives the field name behind a column. The second one differs between sale and purchase, so
    // it comes from SetTypeField and not from the table.
    if (role == kFieldNameRole)
        return section == 1 ? m_typeField : QString::fromLatin1(kLineColumns[section].field);
    return {};
}

// ---- window

namespace {

// The sale's and the purchase's texts side by side: the two windows differ in nothing else.
TVoucherEditorTexts textsOf(int kind)
{
    // A kind other than kSaleVoucher is treated as a purchase.
    const bool sale = kind == kSaleVoucher;
    const auto pick = [sale](const char* forSale, const char* forPurchase) {
        return QString::fromUtf8(sale ? forSale : forPurchase);
    };
    TVoucherEditorTexts t;
    t.Title = pick("매출전표", "매입전표");
    t.Header = pick("상품판매", "상품구매");
    t.DateCaption = pick("매출일자", "매입일자");
    t.PartnerCaption = pick("매출하는 업체", "매입하는 업체");
    t.EmployeeCaption = pick("판매를 담당한 사원", "매입을 담당한 사원");
    t.LinesCaption = pick("판매하는 상품", "매입하는 상품");
    t.LineNoun = pick("매출품목", "매입품목");
    t.LineMenuNoun = pick("매출상품", "매입상품");
    t.CostCaption = QStringLiteral("제비용(+):");
    t.TotalCaption = pick("매출액:", "매입액:");
    t.PartnerPrompt = pick("상품을 매출할 업체를 선택하세요.", "상품을 매입할 업체를 선택하세요.");
    t.PartnerFilter = sale ? PickerFilter::NotSupplier() : PickerFilter::SupplierNotConsumer();
    t.EmployeePrompt = pick("매출을 담당하는 사원을 선택하세요.", "매입을 담당하는 사원을 선택하세요.");
    t.TaxPrompt = pick("매출에 적용할 부가세 계산방법을 선택하세요.", "매입에 적용할 부가세 계산방법을 선택하세요.");
    t.CashQuestion = pick("매출대금을 현금결제 처리하시겠습니까?", "매입대금을 현금결제 처리하시겠습니까?");
    t.LineTypeField = pick("SaleType", "PurchaseType");
    t.LastCaption = pick("최종매출: ", "최종매입: ");
    t.NoPartnerMessage = pick("매출처가 지정되지 않았습니다", "매입처가 지정되지 않았습니다");
    t.SaleFeatures = sale;
    // Each entry holds a caption, a target number and two flags that say whether the report opens
    // on the partner or on the current line's item. With both flags false it opens without a
    // record. Target 0 is no report: openRelated shows the last trades of the partner's items for
    // it.
    t.Related = {
        {pick("최근 매출 현황", "최근 매입 현황"), sale ? 20101 : 30101, true, false},
        {pick("매출처원장", "매입처원장"), sale ? 20201 : 30201, true, false},
        {pick("최근 수금 현황", "최근 지급 현황"), sale ? 40101 : 50101, true, false},
        {pick("수금집계표", "지급집계표"), sale ? 40201 : 50201, true, false},
        {pick("상품별 최종매출 내역", "상품별 최종매입 내역"), 0, true, false},
        {QStringLiteral("업체별상품단가표"), 70201, true, false},
        {QStringLiteral("상품별업체단가표"), 70301, false, true},
        {QStringLiteral("상품단가표"), 70101, false, false},
    };
    return t;
}

} // namespace

TVoucherEditor::TVoucherEditor(int kind) : TVoucherEditor(kind, textsOf(kind)) {}

// The base class is initialised before m_texts, so it receives the texts before they are moved
// into the member.
TVoucherEditor::TVoucherEditor(int kind, TVoucherEditorTexts texts)
    : TVoucherWindow(kind, texts, SettlementLineDialogs()), m_texts(std::move(texts))
{
    m_itemInfos.SetPurchase(m_doc->Traits().LineTypes == LineTypeTable::Purchase);
    // The order matters: the links and the table's context menu made in buildWindow take the
    // actions made here, and the grid layout below needs the finished table.
    buildActions();
    buildWindow();
    buildRelatedMenu();
    setMinimumSize(636, 573);
    QStringList fields, captions;
    QList<int> widths, typical;
    QList<bool> visible;
    const QFontMetrics metrics(SaleItemView->font());
    for (const LineColumn& c : kLineColumns) {
        // One name is already in the list when the second column is reached, so this puts the
        // side's own line type field at position 1.
        fields << (fields.size() == 1 ? m_texts.LineTypeField : QString::fromLatin1(c.field));
        captions << QString::fromUtf8(c.title);
        widths << c.width;
        // The typical text is measured in the table's font and gets 14 pixels on top; 0 says that
        // the column has no such width.
        typical << (c.typical ? metrics.horizontalAdvance(QString::fromLatin1(c.typical)) + 14 : 0);
        visible << true;
    }
    LoadGridLayout(m_texts.Title, this, SaleItemView, fields, captions, widths, visible, typical);
    if (width() < 636 || height() < 573)
        resize(std::max(width(), 760), std::max(height(), 573));
}

TVoucherEditor::~TVoucherEditor() = default;

void TVoucherEditor::buildActions()
{
    const auto action = [this](const char* name, const QString& text, const QList<QKeySequence>& keys = {}) {
        return VoucherAction(this, name, text, keys);
    };
    actSelectTaxType = action("actSelectTaxType", QString());
    actNewSaleItem = action("actNewSaleItem", QStringLiteral("신규 %1 추가").arg(m_texts.LineNoun));
    actEditSaleItem = action("actEditSaleItem", QStringLiteral("선택된 %1 수정").arg(m_texts.LineNoun));
    actDeleteSaleItem = action("actDeleteSaleItem", QStringLiteral("선택된 %1 삭제").arg(m_texts.LineNoun));
    actPrintInvoice = action("actPrintInvoice", QString(), {QKeySequence(Qt::CTRL | Qt::Key_I)});
    actPrintTaxbill = action("actPrintTaxbill", QString(), {QKeySequence(Qt::CTRL | Qt::Key_T)});
    actAdjustPrice = action("actAdjustPrice", QString());
    // Only the sale prints a statement or a tax invoice; its window enables them.
    actPrintInvoice->setEnabled(false);
    actPrintTaxbill->setEnabled(false);

    const auto guarded = [this](QAction* a, void (TVoucherEditor::*fn)()) {
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([this, fn] { (this->*fn)(); }); });
    };
    guarded(actSelectTaxType, &TVoucherEditor::selectTaxType);
    guarded(actDeleteSaleItem, &TVoucherEditor::deleteLine);
    connect(actNewSaleItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Moving the focus to the table first lets an amount edit that had it run its
            // focus-out handler before the line editor opens.
            SaleItemView->setFocus();
            if (editLine(-1))
                Changed = true;
            // Runs whatever editLine returned, and without a line index, so the last row becomes
            // the current one.
            LinesChanged();
        });
    });
    connect(actEditSaleItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Read before the editor opens, because the later refresh resets the table and the
            // current row would be lost.
            const int line = CurrentLine();
            // With an empty table, or with no current row, the index is -1 and the edit command
            // opens a new line instead.
            if (editLine(Lines->rowCount() == 0 ? -1 : line))
                Changed = true;
            LinesChanged(line);
        });
    });
    connect(actAdjustPrice, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (Lines->rowCount() > 0)
                adjustPrices();
            // The argument is evaluated before the call, so the line that was current before the
            // refresh becomes current again.
            LinesChanged(CurrentLine());
        });
    });
}

void TVoucherEditor::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 4, 6, 6);
    top->setSpacing(4);

    // The title band: header text and the voucher number.
    top->addLayout(VoucherTitleBand(this, m_texts.Header, lblTransactId));
    buildBarcodeBand(top);
    buildHeaderFields(top);

    // Lines at the left, settlements at the right.
    auto* middle = new QHBoxLayout;
    buildLines(middle);
    auto* payBox = new QVBoxLayout;
    buildSettlements(payBox);
    buildTotals(payBox);
    middle->addLayout(payBox, 2);
    top->addLayout(middle, 1);

    buildPanels(top);
    buildBottom(top);
    // Comes after the panels and the bottom row, because the labels it hides are created there and
    // in buildLines.
    if (!m_texts.SaleFeatures)
        hideSaleFeatures();

    // Wiring: the window's own keys first, then the shared ones.
    buildKeys();
    wireCommon();
    wireFields();
}

// The barcode row on its dark band.
void TVoucherEditor::buildBarcodeBand(QBoxLayout* top)
{
    auto* barcodes = new QFrame(this);
    barcodes->setObjectName(QStringLiteral("pnlBarcode"));
    // A plain frame does not paint the Window colour of its palette unless this is set, and the
    // band would not be dark.
    barcodes->setAutoFillBackground(true);
    QPalette dark = barcodes->palette();
    dark.setColor(QPalette::Window, QColor(0x40, 0x40, 0x48));
    dark.setColor(QPalette::WindowText, Qt::white);
    barcodes->setPalette(dark);
    auto* barcodeRow = new QHBoxLayout(barcodes);
    barcodeRow->setContentsMargins(6, 3, 6, 3);
    eBpBarcode = VoucherEdit(this, "eBpBarcode");
    eItemBarcode = VoucherEdit(this, "eItemBarcode");
    for (QLineEdit* e : {eBpBarcode, eItemBarcode}) {
        KeepImeOff(e);
        QPalette p = e->palette();
        // The edits become children of the band when its layout takes them and would inherit its
        // white text colour; a colour set on the edit itself stays.
        p.setColor(QPalette::WindowText, Qt::black);
        e->setPalette(p);
    }
    const QString partnerCaption = QStringLiteral("거래처 (바코드)"), itemCaption = QStringLiteral("상품 (바코드)");
    barcodeRow->addWidget(new QLabel(partnerCaption, barcodes));
    barcodeRow->addWidget(eBpBarcode, 1);
    barcodeRow->addSpacing(12);
    barcodeRow->addWidget(new QLabel(itemCaption, barcodes));
    barcodeRow->addWidget(eItemBarcode, 1);
    top->addWidget(barcodes);
    // A code is taken by Enter, which empties the box; one still there was never taken, and a save
    // would leave the voucher without the partner or the line the user scanned it for.
    MarkChoiceBox(eBpBarcode, partnerCaption, QStringLiteral("Enter로 거래처를"));
    MarkChoiceBox(eItemBarcode, itemCaption, QStringLiteral("Enter로 상품을"));
}

void TVoucherEditor::buildHeaderFields(QBoxLayout* top)
{
    auto* head = new QGridLayout;
    buildPartyColumns(head);
    eTaxType = VoucherEdit(this, "eTaxType");
    // The type is chosen through the picker and not typed, while the rate beside it can be typed
    // when the type allows it.
    eTaxType->setReadOnly(true);
    eTaxType->setMinimumWidth(80);
    btnFindTaxType = VoucherFindButton(this, "btnFindTaxType");
    eTaxRate = VoucherEdit(this, "eTaxRate");
    eTaxRate->setMaximumWidth(50);
    KeepImeOff(eTaxRate);
    head->addWidget(new QLabel(QStringLiteral("부가세 처리"), this), 0, 3);
    auto* tax = VoucherFieldRow(eTaxType, btnFindTaxType);
    tax->addSpacing(4);
    tax->addWidget(eTaxRate);
    tax->addWidget(new QLabel(QStringLiteral("%"), this));
    head->addLayout(tax, 1, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(2, 1);
    head->setColumnStretch(3, 1);
    top->addLayout(head);
}

void TVoucherEditor::buildLines(QBoxLayout* middle)
{
    auto* linesBox = new QVBoxLayout;
    auto* linesHead = new QHBoxLayout;
    linesHead->addWidget(new QLabel(m_texts.LinesCaption, this));
    lblItemCount = new QLabel(this);
    lblItemCount->setObjectName(QStringLiteral("lblItemCount"));
    linesHead->addWidget(lblItemCount);
    linesHead->addStretch();
    lblAppendItem = ActionLink(this, "lblAppendItem", QStringLiteral("추가"), actNewSaleItem);
    lblModifyItem = ActionLink(this, "lblModifyItem", QStringLiteral("수정"), actEditSaleItem);
    lblDeleteItem = ActionLink(this, "lblDeleteItem", QStringLiteral("삭제"), actDeleteSaleItem);
    lblAdjustPrice = ActionLink(this, "lblAdjustPrice", QStringLiteral("할인율 적용"), actAdjustPrice);
    for (QLabel* l : {lblAppendItem, lblModifyItem, lblDeleteItem, lblAdjustPrice})
        linesHead->addWidget(l);
    linesBox->addLayout(linesHead);
    SaleItemView = new QTableView(this);
    SaleItemView->setObjectName(QStringLiteral("SaleItemView"));
    Lines = new TVoucherLineModel(this);
    Lines->SetTypeField(m_texts.LineTypeField);
    Lines->SetDocument(m_doc.get());
    // The view gets its selection model here. wireFields connects to that object, so the model
    // must be set before and not be replaced afterwards.
    SaleItemView->setModel(Lines);
    SaleItemView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected for the price adjustment. hideSaleFeatures goes back to a
    // single row for the purchase, which has no such command.
    SaleItemView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SaleItemView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SaleItemView->verticalHeader()->hide();
    SaleItemView->verticalHeader()->setDefaultSectionSize(20);
    // With this policy the view shows its own action list as the context menu, so the actions
    // added next are the whole menu.
    SaleItemView->setContextMenuPolicy(Qt::ActionsContextMenu);
    SaleItemView->addActions({actNewSaleItem, actEditSaleItem, actDeleteSaleItem});
    linesBox->addWidget(SaleItemView, 1);
    middle->addLayout(linesBox, 3);
}

// The totals under the settlements.
void TVoucherEditor::buildTotals(QBoxLayout* payBox)
{
    auto* totals = new QGridLayout;
    eDiscount = VoucherEdit(this, "eDiscount");
    eSaleCost = VoucherEdit(this, "eSaleCost");
    eCardFee = VoucherEdit(this, "eCardFee");
    eCardFee->setReadOnly(true);
    for (QLineEdit* e : {eDiscount, eSaleCost, eCardFee}) {
        e->setAlignment(Qt::AlignRight);
        KeepImeOff(e);
    }
    lblItemPrice = VoucherValueLabel(this, "lblItemPrice");
    lblTax = VoucherValueLabel(this, "lblTax");
    lblSum = VoucherValueLabel(this, "lblSum");
    lblTotalPrice = VoucherValueLabel(this, "lblTotalPrice");
    lblPayment = VoucherValueLabel(this, "lblPayment");
    lblCredit = VoucherValueLabel(this, "lblCredit");
    QFont strong = lblTotalPrice->font();
    strong.setBold(true);
    lblTotalPrice->setFont(strong);
    lblCredit->setFont(strong);
    int row = 0;
    // Adds one caption and its value. The row counter advances in the second statement, so both
    // land in the same row and the order of the calls below is the order on screen.
    const auto total = [&](const QString& caption, QWidget* value) {
        totals->addWidget(new QLabel(caption, this), row, 0);
        totals->addWidget(value, row++, 1);
    };
    total(QStringLiteral("공급가액:"), lblItemPrice);
    total(QStringLiteral("세액:"), lblTax);
    total(QStringLiteral("할인액(-):"), eDiscount);
    total(QStringLiteral("상품대금:"), lblSum);
    total(m_texts.CostCaption, eSaleCost);
    total(QStringLiteral("카드수수료(+):"), eCardFee);
    total(m_texts.TotalCaption, lblTotalPrice);
    total(QStringLiteral("결제금액"), lblPayment);
    total(QStringLiteral("미결제금액(외상처리)"), lblCredit);
    payBox->addLayout(totals);
}

// The partner and item panels.
void TVoucherEditor::buildPanels(QBoxLayout* top)
{
    auto* panels = new QHBoxLayout;
    lblCustomerInfoPhone = VoucherValueLabel(this, "lblCustomerInfoPhone");
    lblCustomerInfoFax = VoucherValueLabel(this, "lblCustomerInfoFax");
    lblCustomerInfoLastTransact = VoucherValueLabel(this, "lblCustomerInfoLastTransact");
    lblCustomerInfoTotalCredit = VoucherValueLabel(this, "lblCustomerInfoTotalCredit");
    lblCustomerInfoTotalDebt = VoucherValueLabel(this, "lblCustomerInfoTotalDebt");
    lblCustomerInfoCreditLimit = VoucherValueLabel(this, "lblCustomerInfoCreditLimit");
    ItemInfoLastSale = VoucherValueLabel(this, "ItemInfoLastSale");
    ItemInfoLastPrice = VoucherValueLabel(this, "ItemInfoLastPrice");
    ItemInfoOnHand = VoucherValueLabel(this, "ItemInfoOnHand");
    ItemInfoOptimalStock = VoucherValueLabel(this, "ItemInfoOptimalStock");
    ItemInfoUnitStockValue = VoucherValueLabel(this, "ItemInfoUnitStockValue");
    panels->addWidget(infoPanel(QStringLiteral("선택된 업체:"),
                                {{QStringLiteral("전화번호:"), lblCustomerInfoPhone},
                                 {QStringLiteral("팩스번호:"), lblCustomerInfoFax},
                                 {QStringLiteral("최종거래:"), lblCustomerInfoLastTransact},
                                 {QStringLiteral("신용한도:"), lblCustomerInfoCreditLimit},
                                 {QStringLiteral("미수금액:"), lblCustomerInfoTotalCredit},
                                 {QStringLiteral("미지급액:"), lblCustomerInfoTotalDebt}},
                                "pnlCustomer"),
                      1);
    panels->addWidget(infoPanel(QStringLiteral("선택된 상품:"),
                                {{m_texts.LastCaption, ItemInfoLastSale},
                                 {QStringLiteral("최종단가:"), ItemInfoLastPrice},
                                 {QStringLiteral("보유재고:"), ItemInfoOnHand},
                                 {QStringLiteral("적정재고:"), ItemInfoOptimalStock},
                                 {QStringLiteral("원      가:"), ItemInfoUnitStockValue}},
                                "pnlItem"),
                      1);
    top->addLayout(panels);
    // Only a sale can hide the cost, and only when the option is 1. infoPanel sets
    // lblItemCostCaption, so this must stay behind the creation of the item panel.
    if (m_texts.SaleFeatures && HideSaleEditorCost == 1) {
        lblItemCostCaption->hide();
        ItemInfoUnitStockValue->hide();
    }
}

QGroupBox* TVoucherEditor::infoPanel(const QString& title, const std::vector<std::pair<QString, QLabel*>>& rows,
                                     const char* name)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(1);
    int r = 0;
    for (const auto& [caption, value] : rows) {
        auto* c = new QLabel(caption, box);
        // Two pairs share a grid row: pair 0 takes columns 0 and 1, pair 1 takes columns 2 and 3.
        // Pair 3 lands in row 1, with its caption in column 2 and its value in column 3.
        grid->addWidget(c, r / 2, (r % 2) * 2);
        grid->addWidget(value, r / 2, (r % 2) * 2 + 1);
        // The caption of the cost is recognised by the object name of its value label and kept, so
        // that buildPanels can hide the two together. If that name changes, the caption is no
        // longer found.
        if (value->objectName() == QStringLiteral("ItemInfoUnitStockValue"))
            lblItemCostCaption = c;
        ++r;
    }
    return box;
}

// The bottom row.
void TVoucherEditor::buildBottom(QBoxLayout* top)
{
    lblPrintInvoice = ActionLink(this, "lblPrintInvoice", QStringLiteral("거래명세표"), actPrintInvoice);
    lblPrintTaxbill = ActionLink(this, "lblPrintTaxbill", QStringLiteral("세금계산서"), actPrintTaxbill);
    top->addLayout(buildBottomRow({lblPrintInvoice, lblPrintTaxbill}));
}

void TVoucherEditor::hideSaleFeatures()
{
    for (QLabel* l : {lblAdjustPrice, lblPrintInvoice, lblPrintTaxbill})
        l->hide();
    for (QAction* a : {actAdjustPrice, actPrintInvoice, actPrintTaxbill}) {
        a->setEnabled(false);
        // Taking the action off the window also takes away its shortcut there.
        removeAction(a);
    }
    SaleItemView->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TVoucherEditor::wireFields()
{
    connect(btnFindTaxType, &QToolButton::clicked, actSelectTaxType, &QAction::trigger);
    connect(lblRelated, &QLabel::linkActivated, this, [this] { PopupMenuUnder(lblRelated, PopupMenu3); });
    // The document follows the amounts as they are typed, so the totals, the close question and
    // a save all read the same figures.
    for (QLineEdit* e : {eDiscount, eSaleCost, eTaxRate})
        connect(e, &QLineEdit::textChanged, this, [this, e] {
            // Text set by code fires textChanged as well. Without this test, filling the edits
            // from a document would write their texts back into it while only some of them are
            // filled.
            if (m_loading)
                return;
            RunGuarded([this, e] {
                if (e == eDiscount)
                    takeDiscount();
                else if (e == eSaleCost)
                    takeSaleCost();
                else
                    takeTaxRate();
            });
        });
    connect(SaleItemView, &QTableView::doubleClicked, actEditSaleItem, &QAction::trigger);
    // Row changes before the window is visible are ignored; shown() fills the panel for the first
    // time.
    connect(SaleItemView->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (isVisible())
            showItemInfo();
    });
    connect(SaleItemView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateLineLinks(); });
}

void TVoucherEditor::buildKeys()
{
    TKeyTable& k = keys();
    // The amounts take digits only (the discount a percent sign too); Enter shows the amount the
    // document took and stays, leaving the field does the same, and Esc stays in them.
    for (QLineEdit* amount : {eDiscount, eSaleCost}) {
        // A true result swallows the key. A letter is refused in both edits and a percent sign
        // passes in the discount alone, while Backspace and control keys have no printable text
        // and go through.
        k.When(amount, TKey::AnyKey, [amount, this](QKeyEvent& key) {
            const QString t = key.text();
            return !t.isEmpty() && t[0].isPrint() && !IsNumericKey(t[0]) && !(amount == eDiscount && t[0] == u'%');
        });
        k.On(amount, TKey::Enter, [this] { showAmounts(); });
        k.On(amount, Qt::Key_Escape, [] {});
        k.OnFocusOut(amount, [this](QFocusEvent&) {
            if (!m_loading)
                showAmounts();
        });
    }
    k.On({eTaxType, eTaxRate}, Qt::Key_F12, TKeyTable::Trigger(actSelectTaxType));
    k.On(eTaxType, TKey::Enter, TKeyTable::NextField(this));
    // Enter moves on only when the rate can be parsed; otherwise checkTaxRate brings the focus
    // back to the edit.
    k.On(eTaxRate, TKey::Enter, [this] {
        if (checkTaxRate())
            TKeyTable::NextField(this)();
    });
    k.OnFocusOut(eTaxRate, [this](QFocusEvent& event) {
        if (!m_loading && KeepsUnchosenFocus(this, &event))
            checkTaxRate();
    });
    k.On(eBpBarcode, TKey::Enter, [this] { RunGuarded([this] { partnerBarcode(); }); });
    k.On(eItemBarcode, TKey::Enter, [this] { RunGuarded([this] { itemBarcode(); }); });
    // Uses a handler with a result, because Enter on an empty table is not consumed and stays free
    // for other handling.
    k.When(SaleItemView, TKey::Enter, [this](QKeyEvent&) {
        if (Lines->rowCount() == 0)
            return false;
        actEditSaleItem->trigger();
        return true;
    });
    k.On(SaleItemView, Qt::Key_Insert, TKeyTable::Trigger(actNewSaleItem));
    k.On(SaleItemView, Qt::Key_Delete, TKeyTable::Trigger(actDeleteSaleItem));
    // The settlement list starts on its first line.
    k.OnFocusIn(ePayment, [this] {
        if (!ePayment->currentItem() && ePayment->count() > 0)
            ePayment->setCurrentRow(0);
        // False lets the focus event go on to the list itself after the first row has been chosen.
        return false;
    });
}

void TVoucherEditor::buildRelatedMenu()
{
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    for (const TVoucherEditorTexts::RelatedEntry& e : m_texts.Related) {
        QAction* a = PopupMenu3->addAction(e.Caption);
        // The values are copied, since the handler runs long after the loop variable is gone.
        const int target = e.Target;
        const bool partner = e.Partner, item = e.Item;
        connect(a, &QAction::triggered, this,
                [this, target, partner, item] { RunGuarded([=, this] { openRelated(target, partner, item); }); });
    }
    // The state is worked out each time the menu opens, so an opener registered after the window
    // was built counts too. Actions and entries are matched by position, so the menu must keep the
    // order of m_texts.Related. Target 0 needs no opener and stays enabled.
    connect(PopupMenu3, &QMenu::aboutToShow, this, [this] {
        const QList<QAction*> actions = PopupMenu3->actions();
        for (int i = 0; i < actions.size() && i < int(m_texts.Related.size()); ++i) {
            const int target = m_texts.Related[size_t(i)].Target;
            actions[i]->setEnabled(target == 0 || HasTargetOpener(target) || HasRecordOpener(target));
        }
    });
}

void TVoucherEditor::openRelated(int targetId, bool withPartner, bool withItem)
{
    if (targetId == 0) {
        if (m_customerTag <= 0)
            AppNotifier().Show(m_texts.Title, m_texts.NoPartnerMessage, Notifier::Icon::Information);
        else
            showLastOfItems(m_customerTag);
        return;
    }
    // Record 0 stands for no particular partner or item, as with an entry that has neither flag or
    // with no current line. If both flags were set, the item would replace the partner.
    int64_t record = 0;
    if (withPartner)
        record = m_customerTag;
    if (withItem) {
        const int line = CurrentLine();
        record = line >= 0 ? m_doc->Lines()[size_t(line)].ItemId : 0;
    }
    OpenRelatedReport(targetId, record);
}

// ---- opening and showing

void TVoucherEditor::showLoaded()
{
    m_itemInfos.Clear();
    // The item data is collected before the document is shown, since the item panel reads it from
    // m_itemInfos.
    m_itemInfos.AddLinesOf(*m_doc);
    showDocument();
    // Set after showDocument, so that nothing done while filling the window decides the flag. A
    // stored voucher also opens as changed when one of its lines already has the state Changed.
    Changed = m_doc->IsNew() || std::any_of(m_doc->Lines().begin(), m_doc->Lines().end(), [](const TVoucherLine& l) {
                  return l.State == TVoucherLine::Changed;
              });
}

void TVoucherEditor::shown()
{
    // Option 0 starts in the partner's barcode box and option 1 in the item's; any other value
    // leaves the focus where it is.
    if (autoFocusOption() == 0)
        eBpBarcode->setFocus();
    else if (autoFocusOption() == 1)
        eItemBarcode->setFocus();
    showCustomerInfo();
    // Needed because the handler for the current row does nothing while the window is not yet
    // visible.
    showItemInfo();
}

void TVoucherEditor::showDocument()
{
    showHeader();
    Lines->SetDocument(m_doc.get());
    // The model reset left no current row, so the first one is chosen here; an empty voucher has
    // none.
    if (Lines->rowCount() > 0)
        SaleItemView->setCurrentIndex(Lines->index(0, 0));
    showSettlements();
    showTotals();
}

void TVoucherEditor::showKindHeader()
{
    const TVoucherDocument& d = *m_doc;
    eTaxType->setText(TaxTypeName(d.TaxType()));
    eTaxRate->setText(d.TaxRate().toSqlText());
    eTaxRate->setEnabled(TaxRateEditable(d.TaxType()));
    eSaleCost->setText(d.Totals().AdditionalCost.toSqlText());
}

void TVoucherEditor::showSettlements()
{
    ePayment->Show(*m_doc);
}

void TVoucherEditor::showTotals()
{
    const TVoucherTotals& t = m_doc->Totals();
    lblItemPrice->setText(whole(t.SupplyTotal));
    lblTax->setText(whole(t.Tax));
    lblSum->setText(whole(t.GoodsAmount));
    eCardFee->setText(whole(t.CardFee));
    lblTotalPrice->setText(whole(t.Total));
    lblPayment->setText(whole(t.PaidTotal));
    lblCredit->setText(whole(t.Unpaid));
    lblItemCount->setText(QStringLiteral("(%1 품목)").arg(m_doc->LiveLineCount()));
    // The balance line.
    if (m_customerTag > 0 && m_doc->Traits().Balance == BalanceSide::Payable) {
        // A purchase moves the payable; the receivable is shown as it stands, without colour.
        lblCustomerInfoTotalCredit->setText(whole(m_partner.TotalCredit));
        // PartnerDebt is given the document together with the partner's data, so this figure is
        // worked out again whenever the totals are shown.
        lblCustomerInfoTotalDebt->setText(whole(PartnerDebt(m_partner, *m_doc)));
    } else if (m_customerTag > 0) {
        const Money credit = PartnerCredit(m_partner, *m_doc);
        lblCustomerInfoTotalCredit->setText(whole(credit));
        lblCustomerInfoTotalDebt->setText(whole(m_partner.TotalDebt));
        // Red means above the limit: with a limit of 1,000,000 a credit of exactly that keeps the
        // normal colour and 1,000,001 turns red. The normal colour is taken from the window,
        // because the label's own palette may still be red from the last call.
        QPalette p = lblCustomerInfoTotalCredit->palette();
        p.setColor(QPalette::WindowText, credit > m_partner.CreditLimit ? QColor(Qt::red)
                                                                         : palette().color(QPalette::WindowText));
        lblCustomerInfoTotalCredit->setPalette(p);
    }
}

void TVoucherEditor::showCustomerInfo()
{
    // Cleared before the test, so that a voucher without a partner does not show the data of the
    // one before.
    for (QLabel* l : {lblCustomerInfoPhone, lblCustomerInfoFax, lblCustomerInfoLastTransact, lblCustomerInfoTotalCredit,
                      lblCustomerInfoTotalDebt, lblCustomerInfoCreditLimit})
        l->clear();
    if (m_customerTag <= 0)
        return;
    // The credit and debt labels were just cleared and are filled by showTotals, not by the lines
    // below.
    showTotals();
    lblCustomerInfoPhone->setText(m_partner.PhoneNumber);
    lblCustomerInfoFax->setText(m_partner.FaxNumber);
    lblCustomerInfoLastTransact->setText(m_partner.LastTransact.isEmpty() ? kNoTransaction : m_partner.LastTransact);
    lblCustomerInfoCreditLimit->setText(whole(m_partner.CreditLimit));
}

void TVoucherEditor::showItemInfo()
{
    for (QLabel* l : {ItemInfoLastSale, ItemInfoLastPrice, ItemInfoOnHand, ItemInfoOptimalStock, ItemInfoUnitStockValue})
        l->clear();
    const int line = CurrentLine();
    if (line < 0)
        return;
    const TItemInfo* info = m_itemInfos.Current(m_doc->Lines()[size_t(line)].ItemId);
    // Without data for the item the panel stays empty, since its labels were cleared above.
    if (!info)
        return;
    ItemInfoLastSale->setText(info->LastSaleDate.isEmpty() ? kNoTransaction : info->LastSaleDate);
    ItemInfoLastPrice->setText(FormatAmount(info->LastPrice));
    ItemInfoOnHand->setText(FormatAmount(info->OnHand));
    ItemInfoUnitStockValue->setText(FormatAmount(info->AveragePrice));
    ItemInfoOptimalStock->setText(FormatAmount(info->OptimalStock));
    QPalette p = ItemInfoOnHand->palette();
    // Red when less is on hand than the optimal stock; an equal stock keeps the normal colour.
    // checkStock uses the same comparison for its alarm.
    p.setColor(QPalette::WindowText,
               info->OnHand < info->OptimalStock ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    ItemInfoOnHand->setPalette(p);
}

void TVoucherEditor::updateLineLinks()
{
    QModelIndexList rows = SaleItemView->selectionModel()->selectedRows();
    int count = int(rows.size());
    const QModelIndex current = SaleItemView->currentIndex();
    // The commands work on the current row, which can lie outside the selection, so it counts as
    // one more. One selected row and a different current row make 2.
    if (current.isValid() && !SaleItemView->selectionModel()->isRowSelected(current.row(), {}))
        ++count;
    for (QAction* a : {actNewSaleItem, actEditSaleItem, actDeleteSaleItem})
        a->setEnabled(count < 2);
}

int TVoucherEditor::CurrentLine() const
{
    // Without a current cell the row is -1, which LineIndex turns into -1, so callers have one
    // value to test.
    return Lines->LineIndex(SaleItemView->currentIndex().row());
}

void TVoucherEditor::LinesChanged(int currentLine)
{
    // Runs first because the item panel and the stock alarm below look their data up in
    // m_itemInfos, and a line just added may bring a new item.
    for (const TVoucherLine& l : m_doc->Lines())
        m_itemInfos.Ensure(l.ItemId, m_customerTag);
    Lines->Refresh();
    int row = currentLine >= 0 ? Lines->RowOfLine(currentLine) : -1;
    if (row < 0 && Lines->rowCount() > 0)
        row = Lines->rowCount() - 1;
    if (row >= 0)
        SaleItemView->setCurrentIndex(Lines->index(row, 0));
    showItemInfo();
    showTotals();
    // The alarms come last, when the table, the panel and the totals already show the state they
    // speak of.
    checkCreditLimit();
    checkStock();
}

void TVoucherEditor::SettlementsChanged()
{
    showSettlements();
    showTotals();
    checkCreditLimit();
}

void TVoucherEditor::checkCreditLimit()
{
    // The alarm is for sales and for option value 1. It is tested again after each change of lines
    // or settlements, so it can appear repeatedly while the limit stays exceeded.
    if (m_texts.SaleFeatures && AlarmCreditLimit == 1 && OverCreditLimit(m_partner, *m_doc))
        AppNotifier().Show(QString(), kCreditLimitAlarm, Notifier::Icon::None);
}

void TVoucherEditor::checkStock()
{
    if (!m_texts.SaleFeatures || AlarmOptimalStock != 1)
        return;
    const int line = CurrentLine();
    if (line < 0)
        return;
    // A negative position means that no data is held for the item, and there is then nothing to
    // compare.
    const int i = m_itemInfos.Find(m_doc->Lines()[size_t(line)].ItemId);
    if (i < 0)
        return;
    const TItemInfo& info = m_itemInfos.Entries()[size_t(i)];
    if (info.OnHand < info.OptimalStock)
        AppNotifier().Show(QString(), kStockAlarm, Notifier::Icon::None);
}

// ---- header

void TVoucherEditor::SetPartner(const TBusiPartRecord& partner)
{
    m_customerTag = partner.PKId;
    ShowPartyName(eCustomer, partner.ShortName);
    m_doc->SetPartner(partner.PKId);
    // The partner's own employee replaces the one on the voucher. A partner without one leaves the
    // voucher's employee as it is.
    if (partner.InChargeId > 0) {
        m_inChargeTag = partner.InChargeId;
        ShowPartyName(eInCharge, partner.InChargeName);
        m_doc->SetEmployee(partner.InChargeId);
    }
    Changed = true;
    // m_partner must be loaded before the panels are redrawn, because the credit, the debt and the
    // limit shown are taken from it.
    m_partner = LoadPartnerInfo(partner.PKId);
    m_itemInfos.SetPartner(partner.PKId);
    showCustomerInfo();
    // showCustomerInfo redraws the totals only for a partner id above 0; this call covers the
    // other case.
    showTotals();
    showItemInfo();
}

void TVoucherEditor::choosePartner(const TBusiPartRecord& partner)
{
    SetPartner(partner);
    Lines->Refresh();
}

void TVoucherEditor::selectTaxType()
{
    eTaxType->setFocus();
    // The code goes in as the preselected row and comes back as the choice. On Cancel the method
    // returns before the document is touched.
    int code = m_doc->TaxType();
    if (!ChooseTaxType(m_texts.TaxPrompt, eTaxType->text(), code, this))
        return;
    // Choosing a type also sets that type's default rate, so a rate typed earlier is given up,
    // even if the same type is chosen again.
    m_doc->SetTax(code, DefaultTaxRate(code));
    eTaxType->setText(TaxTypeName(code));
    // Filling the edit fires textChanged and so takeTaxRate. The document already has the new
    // rate, so that call finds no difference and the lines are not handled twice.
    eTaxRate->setText(m_doc->TaxRate().toSqlText());
    eTaxRate->setEnabled(TaxRateEditable(code));
    if (eTaxRate->isEnabled()) {
        eTaxRate->setFocus();
        eTaxRate->selectAll();
    }
    Changed = true;
    LinesChanged(CurrentLine());
}

bool TVoucherEditor::checkTaxRate()
{
    if (Money::parse(eTaxRate->text().trimmed()))
        return true;
    AppNotifier().Show(m_texts.Title, kBadTaxRateMessage, Notifier::Icon::Warning);
    // This can be called while the edit is losing the focus, and a focus set now would be
    // overruled when that change completes. The zero timer sets it once control is back in the
    // event loop, and is dropped if the edit is gone by then.
    QTimer::singleShot(0, eTaxRate, [this] {
        eTaxRate->setFocus();
        eTaxRate->selectAll();
    });
    return false;
}

void TVoucherEditor::takeTaxRate()
{
    // Every line is split again by a whole rate; a rate still being typed waits for its digits.
    const std::optional<Money> rate = Money::parse(eTaxRate->text().trimmed());
    // Each text that can be parsed is taken at once. Typing 10 over a rate of 5 first takes 1 and
    // then 10, and the lines are refreshed both times.
    if (!rate || *rate == m_doc->TaxRate())
        return;
    m_doc->SetTax(m_doc->TaxType(), *rate);
    Changed = true;
    LinesChanged(CurrentLine());
}

void TVoucherEditor::takeDiscount()
{
    const Money before = m_doc->Totals().Discount;
    // SetDiscountText returns the discount that now holds. Comparing amounts and not texts means
    // that writing the same discount differently does not mark the voucher as changed. An empty
    // edit counts as 0.
    if (m_doc->SetDiscountText(eDiscount->text().isEmpty() ? QStringLiteral("0") : eDiscount->text()) != before)
        Changed = true;
    showTotals();
}

void TVoucherEditor::takeSaleCost()
{
    const Money before = m_doc->Totals().AdditionalCost;
    // The typed cost passes through an integer, so no fraction reaches the document.
    m_doc->SetAdditionalCost(Money::fromInt(StrToMoney(eSaleCost->text()).units()));
    if (m_doc->Totals().AdditionalCost != before)
        Changed = true;
    showTotals();
}

void TVoucherEditor::showAmounts()
{
    // A text that differs fires textChanged and runs takeDiscount or takeSaleCost once more. They
    // compare with the figure in the document, so showing that same figure does not set Changed.
    eDiscount->setText(m_doc->Totals().Discount.toSqlText());
    eSaleCost->setText(m_doc->Totals().AdditionalCost.toSqlText());
}

// ---- barcodes

void TVoucherEditor::partnerBarcode()
{
    const QString text = eBpBarcode->text();
    // Enter in an empty box is a way to move on without scanning.
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    TBusiPartRecord r;
    if (SelectBusiPartByBarcode(m_texts.PartnerFilter, text, r)) {
        SetPartner(r);
        // The partner now comes from a scan and no longer from the default, which the next call of
        // PlanBarcodeScan has to know.
        DefaultPartnerUsed = false;
    }
    // Emptied whether or not a partner was found, so the next scan does not append to the old
    // code.
    eBpBarcode->clear();
    // Moves on when the voucher has a partner, even one from before a failed scan; without a
    // partner the focus stays here for another try.
    if (m_customerTag > 0)
        focusNextChild();
}

void TVoucherEditor::itemBarcode()
{
    const QString text = eItemBarcode->text();
    if (text.isEmpty()) {
        focusNextChild();
        return;
    }
    // The text was copied above, so the box can be emptied before the scan, which may open a
    // dialog. The focus is not moved on, so the next item can be scanned into the same box.
    eItemBarcode->clear();
    if (scanItem(text))
        Changed = true;
}

bool TVoucherEditor::editLine(int lineIndex)
{
    return EditSaleLine(this, *m_doc, lineIndex);
}

bool TVoucherEditor::scanItem(const QString& barcode)
{
    TVoucherDocument& doc = *m_doc;
    // The plan is made before anything changes; it says whether a partner has to be set first and
    // which kind of price applies to the code.
    const TBarcodeScanPlan plan = PlanBarcodeScan(doc, DefaultPartnerUsed);
    if (plan.TakePartner) {
        // The partner is set before the code is resolved, so the line is worked out for a document
        // that already has it. The flag records that the default partner was used.
        SetPartner(*plan.TakePartner);
        DefaultPartnerUsed = true;
    }
    if (BarcodeOptionsFor(doc).ShowItemEditor) {
        TSaleLineStart start;
        // On this path the code is not resolved here: the line editor searches for it and writes
        // the line, so the result is whatever the editor reports.
        start.Barcode = barcode;
        start.BarcodePriceType = plan.PriceType;
        const bool changed = EditSaleLine(this, doc, -1, start);
        LinesChanged();
        return changed;
    }
    const std::optional<TBarcodeLine> found = ResolveItemBarcode(doc, barcode, plan.PriceType);
    // No line is added for an unknown code, though a partner set above stays on the voucher.
    if (!found)
        return false;
    const int index = doc.AddLine(found->Line);
    LinesChanged(index);
    // The line is already in the document when the editor opens on its unit price. Cancelling
    // there does not take the line out again, and so the result is true either way.
    if (!found->PriceFound) {
        TSaleLineStart start;
        start.FocusUnitPrice = true;
        EditSaleLine(this, doc, index, start);
        LinesChanged(index);
    }
    return true;
}

void TVoucherEditor::showLastOfItems(int64_t partnerId)
{
    ShowLastSaleOfItems(partnerId);
}

int TVoucherEditor::autoFocusOption() const
{
    return BarcodeSaleAutoFocus;
}

// ---- lines and settlements

void TVoucherEditor::deleteLine()
{
    const int line = CurrentLine();
    // The index is tested first, so the question does not appear when there is no current line.
    if (line < 0 || !ConfirmDelete(this))
        return;
    m_doc->DeleteLine(line);
    Changed = true;
    // The deleted line has no row any more, so no index is passed and the last remaining row
    // becomes current.
    LinesChanged();
}

Money TVoucherEditor::offeredSettlement() const
{
    return m_doc->Totals().Unpaid;
}

void TVoucherEditor::settlementsEdited()
{
    // The list has shown the change already.
    Changed = true;
    // Unlike SettlementsChanged, this does not fill the settlement list again.
    showTotals();
    checkCreditLimit();
}

// ---- save and close

bool TVoucherEditor::readyToSave()
{
    // A discount or cost out of range kept the document's last figure while it was typed: it is
    // told now and nothing is saved.
    if (!RunGuarded([this] {
            takeDiscount();
            takeSaleCost();
        }))
        return false;
    if (!checkTaxRate())
        return false;
    // Shows the amounts as the document took them, so the user sees what the save will store, for
    // example a discount typed as a percentage.
    showAmounts();
    // Cash is offered when an amount above 0 is still unpaid, the kind of voucher has a cash
    // settlement and the option is 1. An overpaid voucher has a negative rest and is not asked
    // about.
    if (m_doc->Totals().Unpaid.sign() > 0 && m_doc->Traits().CashKind != 0 && ConfirmPaymentCashOnSaving == 1) {
        ePayment->setFocus();
        // AddCashForUnpaid runs only after a yes. A no does not stop the save; the rest stays
        // unpaid.
        if (AppNotifier().Ask(m_texts.Title, m_texts.CashQuestion, true) && m_doc->AddCashForUnpaid()) {
            Changed = true;
            SettlementsChanged();
        }
    }
    return true;
}

void TVoucherEditor::showSaved()
{
    // Read before the refresh, because the reset clears the table's current row.
    const int line = CurrentLine();
    Lines->Refresh();
    if (Lines->rowCount() > 0)
        SaleItemView->setCurrentIndex(Lines->index(std::max(0, std::min(line, Lines->rowCount() - 1)), 0));
    showSettlements();
    showTotals();
    // Redraws the whole partner panel, because a save can be the first moment at which these
    // figures are settled in the document.
    showCustomerInfo();
}

void TVoucherEditor::showNewDocument()
{
    m_itemInfos.Clear();
    // The next item scanned may use the default partner again, since the new voucher has not used
    // it yet.
    DefaultPartnerUsed = false;
    showDocument();
    showCustomerInfo();
    showItemInfo();
    // Reset after everything is shown, so that filling the window cannot leave an untouched
    // voucher marked as changed.
    Changed = false;
    eBpBarcode->setFocus();
}

void TVoucherEditor::closeEvent(QCloseEvent* event)
{
    // The base class decides whether the window may close. The grid layout is saved only if it
    // accepted the event, since otherwise the window stays open.
    TVoucherWindow::closeEvent(event);
    if (event->isAccepted())
        RunGuarded([this] { SaveGridLayout(m_texts.Title, this, SaleItemView); });
}
