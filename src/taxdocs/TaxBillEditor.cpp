/*
 * Runs the four-page dialog that creates or edits a tax bill, and the two functions that open it.
 * A bill is either typed line by line or derived from ticked sales, and PubType() decides which
 * way the handlers go. The lines live in m_lines, which the grid mirrors, while m_ruleLines keeps
 * what the sales rule last gave. A change of partner, period, VAT range or ticks flows through
 * LoadSaleList and BuildItemLines into both. InitNewTaxBill or LoadTaxBill must fill the window
 * before it is shown; SaveTaxBill then gathers it into a record, compares it with what is stored
 * and writes it.
 */
#include "taxdocs/TaxBillEditor.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "masters/Pickers.h"
#include "masters/SaveQuestion.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

const QString kCaption = QStringLiteral("세금계산서");
constexpr int kHelpContext = 10001;
// Page positions as the constructor adds them. pageChanged and applyPubType go by these numbers,
// so a page moved or inserted there needs them changed as well.
constexpr int kSalesTab = 2;
constexpr int kContentTab = 3;

// Enter in an open cell editor ends the edit and reports it, instead of only closing the editor.
class EnterDelegate : public QStyledItemDelegate
{
public:
    // The callback runs once the cell's text is committed and its editor closed, so it may read
    // the grid and move the current cell.
    EnterDelegate(QObject* parent, std::function<void()> onEnter)
        : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter))
    {
    }

protected:
    // The item view makes its delegate an event filter on the editors it opens, so key presses
    // pass through here before the editor gets them.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            auto* editor = qobject_cast<QWidget*>(object);
            if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
                // The order matters: committing first puts the text in the item and so lets
                // cellCommitted run, then the editor closes, and only then does the callback act
                // on the finished cell. NoHint keeps the view from moving or opening another
                // editor itself. Returning true stops the base class from handling the same key a
                // second time.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                m_onEnter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_onEnter;
};

// The "#" target leads nowhere: it only makes the text clickable, and the click arrives as
// linkActivated. The action runs through RunGuarded, as the dialog's other handlers do.
QLabel* link(QWidget* parent, const char* name, const QString& text, std::function<void()> action)
{
    auto* label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text), parent);
    label->setObjectName(QLatin1String(name));
    QObject::connect(label, &QLabel::linkActivated, label, [action] { RunGuarded(action); });
    return label;
}

QLineEdit* field(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(edit);
    return edit;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// Each button's id is its position in the names, so checkedId() and button() can be used directly
// with the kPub and kPayment constants; the names must stay in the order of those constants.
// Object names follow the group: "ePubType" gives the box "ePubTypeBox" and the buttons
// "ePubType0", "ePubType1" and so on.
QButtonGroup* radioGroup(QGroupBox* box, const char* name, const QStringList& items)
{
    auto* group = new QButtonGroup(box);
    group->setObjectName(QLatin1String(name));
    box->setObjectName(QLatin1String(name) + QStringLiteral("Box"));
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

} // namespace

// The pages are built before the key table, because the build methods create the ePublished,
// eCustomer and eItem widgets that the keys are bound to.
TfrmTaxBillEditor::TfrmTaxBillEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTaxBillEditor"));
    setWindowTitle(kCaption);
    SetHelpContext(this, kHelpContext);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);
    auto* title = new QLabel(QStringLiteral("세금계산서 발행"), this);
    title->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setFixedHeight(25);
    top->addWidget(title);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildSettingsTab(), QStringLiteral("세금계산서설정"));
    PageControl1->addTab(buildReceiverTab(), QStringLiteral("공급받는자"));
    PageControl1->addTab(buildSalesTab(), QStringLiteral("거래선택"));
    PageControl1->addTab(buildContentTab(), QStringLiteral("내용작성"));
    top->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSaveNew = new QPushButton(QStringLiteral("저장후추가"), this);
    btnSaveNew->setObjectName(QStringLiteral("btnSaveNew"));
    btnSave = new QPushButton(QStringLiteral("저장후닫기"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSaveNew, btnSave, btnCancel}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text box
        // would then press one of them and save or cancel the bill.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, [this] { save(false); });
    connect(btnSaveNew, &QPushButton::clicked, this, [this] { save(true); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the pages are added, since adding the first page already changes the current
    // index.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { RunGuarded([this, index] { pageChanged(index); }); });
    resize(540, 460);

    auto* keys = new TKeyTable(this);
    keys->On(ePublished, Qt::Key_F12, TKeyTable::Calendar(ePublished));
    keys->On(eCustomer, Qt::Key_F12, [this] { RunGuarded([this] { findCustomer(); }); });
    // Covers Enter on the grid itself; while a cell editor is open, EnterDelegate takes the key
    // and calls the same method.
    keys->On(eItem, TKey::Enter, [this] { RunGuarded([this] { itemKeyEnter(); }); });
}

QWidget* TfrmTaxBillEditor::buildSettingsTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* layout = new QVBoxLayout(page);

    auto* head = new QGroupBox(page);
    auto* grid = new QGridLayout(head);
    ePublished = dateEdit(head, "ePublished");
    grid->addWidget(new QLabel(QStringLiteral("발행일자"), head), 0, 0);
    grid->addWidget(ePublished, 0, 1);
    // The number is shown in two parts: a read-only year and month with its dash, which follows
    // the publication date, and a running number the user may overtype. setNumber splits it and
    // billFromWindow joins it again.
    eTaxBillNo0 = field(head, "eTaxBillNo0");
    eTaxBillNo0->setReadOnly(true);
    eTaxBillNo0->setFixedWidth(80);
    eTaxBillNo1 = field(head, "eTaxBillNo1");
    eTaxBillNo1->setMaxLength(4);
    eTaxBillNo1->setFixedWidth(50);
    // Accepts up to four digits, an empty box included, so the number can be cleared and retyped.
    // Nothing is padded here: "12" stays "12".
    eTaxBillNo1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")),
                                                              eTaxBillNo1));
    KeepImeOff(eTaxBillNo1);
    auto* number = new QHBoxLayout;
    number->setSpacing(0);
    number->addWidget(eTaxBillNo0);
    number->addWidget(eTaxBillNo1);
    number->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("일련번호"), head), 1, 0);
    grid->addLayout(number, 1, 1);
    layout->addWidget(head);

    auto* pubBox = new QGroupBox(QStringLiteral("작성 방법"), page);
    ePubType = radioGroup(pubBox, "ePubType", TaxBillPubTypeNames());
    layout->addWidget(pubBox);
    auto* payBox = new QGroupBox(QStringLiteral("대금결재"), page);
    ePaymentType = radioGroup(payBox, "ePaymentType", TaxBillPaymentTypeNames());
    layout->addWidget(payBox);
    layout->addStretch();

    // dateChanged also fires when code sets the date, so m_loading keeps InitNewTaxBill and
    // LoadTaxBill from having a number proposed halfway through.
    connect(ePublished, &QDateEdit::dateChanged, this, [this] {
        if (m_loading)
            return;
        // Numbers run by month, so only a move to another month proposes a new one. From
        // 2024-05-03 to 2024-05-20 both sides read "2024-05" and a number typed by hand stays;
        // 2024-06-01 differs and replaces it.
        if (DateToYmdStr(ePublished->date()).left(7) != eTaxBillNo0->text().left(7))
            RunGuarded([this] { showNextTaxBillNo(); });
    });
    // idClicked comes from the user's click, not from setChecked, so the methods that fill the
    // window have to call applyPubType themselves.
    connect(ePubType, &QButtonGroup::idClicked, this, [this] {
        RunGuarded([this] {
            applyPubType();
            // Typed lines start from what the grid shows; a bill from sales takes its sales' lines.
            if (PubType() == kPubTyped) {
                readGrid();
                sumTypedLines();
            } else {
                // Replaces whatever was typed in the grid with the lines the sales give, reading
                // the sale list first if that is needed.
                BuildItemLines();
            }
        });
    });
    return page;
}

QWidget* TfrmTaxBillEditor::buildReceiverTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("매출처를 선택하세요"), page));
    auto* pick = new QHBoxLayout;
    eCustomer = field(page, "eCustomer");
    btnFindCustomer = new QToolButton(page);
    btnFindCustomer->setObjectName(QStringLiteral("btnFindCustomer"));
    btnFindCustomer->setText(QStringLiteral("…"));
    pick->addWidget(eCustomer, 1);
    pick->addWidget(btnFindCustomer);
    MarkChoiceBox(eCustomer, QStringLiteral("매출처"));
    layout->addLayout(pick);

    auto* box = new QGroupBox(page);
    auto* grid = new QGridLayout(box);
    // Makes a captioned box and stores it in the member passed by reference, so the eR... members
    // are valid only after their row was added.
    const auto row = [&](int r, const QString& caption, QLineEdit*& edit, const char* name) {
        edit = field(box, name);
        grid->addWidget(new QLabel(caption, box), r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, QStringLiteral("사업자등록번호"), eRORN, "eRORN");
    row(1, QStringLiteral("상호(매출처명)"), eRName, "eRName");
    row(2, QStringLiteral("성명(대표자명)"), eROwner, "eROwner");
    row(3, QStringLiteral("사업자주소"), eRAddress1, "eRAddress1");
    // The second address line continues the one above and has no caption, so it is placed by hand
    // in row 4, which the numbered rows leave free.
    eRAddress2 = field(box, "eRAddress2");
    grid->addWidget(eRAddress2, 4, 1);
    row(5, QStringLiteral("업태"), eRBusinessType, "eRBusinessType");
    row(6, QStringLiteral("종목"), eRBusinessItem, "eRBusinessItem");
    layout->addWidget(box);
    layout->addStretch();

    connect(btnFindCustomer, &QToolButton::clicked, this, [this] { RunGuarded([this] { findCustomer(); }); });
    // textEdited fires for the user's typing but not for setText, so findCustomer can write the
    // chosen name without dropping the partner it has just set.
    connect(eCustomer, &QLineEdit::textEdited, this, [this] { RunGuarded([this] { customerTyped(); }); });
    return page;
}

QWidget* TfrmTaxBillEditor::buildSalesTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* layout = new QVBoxLayout(page);
    auto* box = new QGroupBox(QStringLiteral("검색조건"), page);
    box->setObjectName(QStringLiteral("gbSearch"));
    auto* grid = new QGridLayout(box);
    eSaleDate1 = dateEdit(box, "eSaleDate1");
    eSaleDate2 = dateEdit(box, "eSaleDate2");
    grid->addWidget(new QLabel(QStringLiteral("거래발행기간"), box), 0, 0);
    grid->addWidget(eSaleDate1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("~"), box), 0, 2);
    grid->addWidget(eSaleDate2, 0, 3);
    eTaxType1 = list(box, "eTaxType1", TaxBillVatTypeNames());
    eTaxType2 = list(box, "eTaxType2", TaxBillVatTypeNames());
    grid->addWidget(new QLabel(QStringLiteral("부가세종류"), box), 1, 0);
    grid->addWidget(eTaxType1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("~"), box), 1, 2);
    grid->addWidget(eTaxType2, 1, 3);
    layout->addWidget(box);

    auto* links = new QHBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("검색된 거래"), page));
    links->addStretch();
    // Ticks or clears the listed sales in one go. m_loading silences the itemChanged that each
    // setCheckState fires, so the lines are built once at the end; it must be cleared before
    // BuildItemLines, which returns at once while it is set. m_sales is updated by hand here
    // because saleChecked is silenced too.
    const auto tickAll = [this](Qt::CheckState state) {
        m_loading = true;
        for (int i = 0; i < eSaleList->count(); ++i) {
            QListWidgetItem* item = eSaleList->item(i);
            const int index = item->data(Qt::UserRole).toInt();
            if (index < 0)
                continue; // a closed month's sale, which cannot be ticked
            item->setCheckState(state);
            m_sales[size_t(index)].Checked = state == Qt::Checked;
        }
        m_loading = false;
        BuildItemLines();
    };
    lblSelectAll = link(page, "lblSelectAll", QStringLiteral("모두선택"), [tickAll] { tickAll(Qt::Checked); });
    lblSelectNone = link(page, "lblSelectNone", QStringLiteral("모두해제"), [tickAll] { tickAll(Qt::Unchecked); });
    lblGetSaleList = link(page, "lblGetSaleList", QStringLiteral("새로고침"), [this] { LoadSaleList(); });
    links->addWidget(lblSelectAll);
    links->addWidget(lblSelectNone);
    links->addWidget(lblGetSaleList);
    layout->addLayout(links);
    eSaleList = new QListWidget(page);
    eSaleList->setObjectName(QStringLiteral("eSaleList"));
    layout->addWidget(eSaleList, 1);

    // Setting a date from code fires dateChanged as well; without the test, filling the window
    // would read the sales once for each date set.
    const auto reloadOnDate = [this] {
        if (!m_loading)
            RunGuarded([this] { LoadSaleList(); });
    };
    connect(eSaleDate1, &QDateEdit::dateChanged, this, reloadOnDate);
    connect(eSaleDate2, &QDateEdit::dateChanged, this, reloadOnDate);
    // activated reports a choice made by the user and not setCurrentIndex, so these handlers need
    // no m_loading test.
    connect(eTaxType1, &QComboBox::activated, this, [this] { RunGuarded([this] { taxType1Changed(); }); });
    connect(eTaxType2, &QComboBox::activated, this, [this] { RunGuarded([this] { taxType2Changed(); }); });
    connect(eSaleList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { RunGuarded([this, item] { saleChecked(item); }); });
    return page;
}

QWidget* TfrmTaxBillEditor::buildContentTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto* layout = new QVBoxLayout(page);
    auto* kinds = new QHBoxLayout;
    lblTaxType = new QLabel(QStringLiteral("부가세계산방법"), page);
    lblTaxType->setObjectName(QStringLiteral("lblTaxType"));
    eTaxType = list(page, "eTaxType", TaxBillVatTypeNames());
    lblItemType = new QLabel(QStringLiteral("세부항목 작성방법"), page);
    lblItemType->setObjectName(QStringLiteral("lblItemType"));
    eItemType = list(page, "eItemType", TaxBillItemTypeNames());
    kinds->addWidget(lblTaxType);
    kinds->addWidget(eTaxType, 1);
    kinds->addWidget(lblItemType);
    kinds->addWidget(eItemType, 1);
    layout->addLayout(kinds);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("세금계산서 세부항목"), page));
    head->addStretch();
    // The sales read again, and the lines they give.
    Label26 = link(page, "Label26", QStringLiteral("새로고침"), [this] {
        if (PubType() == kPubFromSales && m_customerId > 0)
            LoadSaleList();
    });
    head->addWidget(Label26);
    layout->addLayout(head);

    // The grid has a fixed number of rows and columns, the same as the item lines of a bill; no
    // row is added or removed later.
    eItem = new QTableWidget(kTaxBillItemLines, kTaxBillItemColumns, page);
    eItem->setObjectName(QStringLiteral("eItem"));
    eItem->setHorizontalHeaderLabels({QStringLiteral("월"), QStringLiteral("일"), QStringLiteral("품목규격"),
                                      QStringLiteral("수량"), QStringLiteral("단가"), QStringLiteral("공급가액"),
                                      QStringLiteral("세액")});
    eItem->verticalHeader()->setVisible(false);
    // Typing starts an edit; an editor opened by merely moving would hold a stale text over a
    // line that Enter or a new VAT kind just recomputed.
    eItem->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                           | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    eItem->setSelectionMode(QAbstractItemView::SingleSelection);
    // One width for each column, as with the headings above. The loop below indexes this array up
    // to kTaxBillItemColumns, so a column added to the constant needs a width here too.
    const int widths[] = {28, 28, 158, 47, 59, 65, 59};
    for (int c = 0; c < kTaxBillItemColumns; ++c)
        eItem->setColumnWidth(c, widths[c]);
    for (int r = 0; r < kTaxBillItemLines; ++r)
        for (int c = 0; c < kTaxBillItemColumns; ++c) {
            // An item is put in each cell up front, because readGrid and writeGrid use item(r, c)
            // without a null test.
            auto* item = new QTableWidgetItem;
            // From the quantity column on, cells hold numbers and are aligned right. readGrid and
            // writeGrid use the same boundary to decide which cells are ungrouped and grouped.
            if (c >= kColQuantity)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            eItem->setItem(r, c, item);
        }
    // The view does not take ownership of a delegate, so eItem is given as its parent to have it
    // deleted with the grid.
    eItem->setItemDelegate(new EnterDelegate(eItem, [this] { RunGuarded([this] { itemKeyEnter(); }); }));
    // Room under the header for four rows of 24 pixels and 4 pixels over, 100 in all. The four is
    // written out and does not follow kTaxBillItemLines, and 24 is the row height set just below.
    eItem->setFixedHeight(eItem->horizontalHeader()->height() + 4 * 24 + 4);
    for (int r = 0; r < kTaxBillItemLines; ++r)
        eItem->setRowHeight(r, 24);
    layout->addWidget(eItem);

    auto* totals = new QHBoxLayout;
    const auto amount = [&](const QString& caption, QLabel*& label, const char* name) {
        totals->addWidget(new QLabel(caption, page));
        label = new QLabel(page);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(label, 1);
    };
    amount(QStringLiteral("공급가액:"), lblSupplyPrice, "lblSupplyPrice");
    amount(QStringLiteral("세액:"), lblTax, "lblTax");
    amount(QStringLiteral("합계금액:"), lblTotalPrice, "lblTotalPrice");
    layout->addLayout(totals);

    layout->addWidget(new QLabel(QStringLiteral("세금계산서 상에 표시할 비고를 입력하세요."), page));
    eRemark = new QPlainTextEdit(page);
    eRemark->setObjectName(QStringLiteral("eRemark"));
    eRemark->setFixedHeight(48);
    layout->addWidget(eRemark);

    // Cuts the remark to the limit as it is typed or pasted. setPlainText fires textChanged again,
    // but the text is then no longer than the limit, so the second call does nothing.
    connect(eRemark, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = eRemark->toPlainText();
        if (text.size() > kTaxBillRemarkLimit)
            eRemark->setPlainText(text.left(kTaxBillRemarkLimit));
    });
    // A cell's text reaches the lines by whatever key or click committed it, not only by Enter.
    connect(eItem, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { RunGuarded([this, item] { cellCommitted(item); }); });
    connect(eTaxType, &QComboBox::activated, this, [this] { RunGuarded([this] { taxTypeChanged(); }); });
    connect(eItemType, &QComboBox::activated, this, [this] { RunGuarded([this] { BuildItemLines(); }); });
    return page;
}

void TfrmTaxBillEditor::paintEvent(QPaintEvent* event)
{
    PaintTitleGradient(this);
    QDialog::paintEvent(event);
}

// Anything but "from sales" counts as typed, also when no button is checked and checkedId() is -1,
// so callers have just two cases to handle.
int TfrmTaxBillEditor::PubType() const
{
    return ePubType->checkedId() == kPubFromSales ? kPubFromSales : kPubTyped;
}

// The first eight characters are the year, month and dash, the next four the running number:
// "2024-05-0012" becomes "2024-05-" and "0012". With only "2024-05-" the second box is emptied.
void TfrmTaxBillEditor::setNumber(const QString& number)
{
    eTaxBillNo0->setText(number.left(8));
    eTaxBillNo1->setText(number.mid(8, 4));
}

// Proposes the next number for the month of the publication date and remembers it in m_proposedNo,
// by which SaveTaxBill tells an untouched proposal from a number the user typed.
void TfrmTaxBillEditor::showNextTaxBillNo()
{
    const QString month = DateToYmdStr(ePublished->date()).left(7);
    // The month is shown even when it has no number left, so a later change of date proposes again.
    setNumber(month + u'-');
    // Cleared before the lookup, so if that throws no earlier month's proposal is left to be
    // compared with at the save.
    m_proposedNo.clear();
    const QString number = NextTaxBillNo(month);
    setNumber(number);
    m_proposedNo = number;
}

// Shows the controls that belong to the chosen way of writing the bill. It also puts that way's
// combo box back to its default, so a caller with stored choices must set them after this call, as
// LoadTaxBill does.
void TfrmTaxBillEditor::applyPubType()
{
    const bool typed = PubType() == kPubTyped;
    lblTaxType->setVisible(typed);
    eTaxType->setVisible(typed);
    lblItemType->setVisible(!typed);
    eItemType->setVisible(!typed);
    if (typed)
        eTaxType->setCurrentIndex(kVatAdded);
    else
        eItemType->setCurrentIndex(kItemsCombined);
    // The box is found by the object name given in buildSalesTab and the result is used without a
    // null test, so the two names must stay the same.
    PageControl1->widget(kSalesTab)->findChild<QGroupBox*>(QStringLiteral("gbSearch"))->setEnabled(!typed);
    eSaleList->setEnabled(!typed);
    lblGetSaleList->setEnabled(!typed);
    // A hidden tab keeps its index, so kSalesTab and kContentTab hold for both kinds of bill.
    PageControl1->setTabVisible(kSalesTab, !typed);
}

// Empties the item lines but leaves the totals to sumTypedLines, which does nothing for a bill
// from sales. Its caller therefore uses it for typed bills only.
void TfrmTaxBillEditor::clearItems()
{
    for (TTaxBillItemLine& line : m_lines.Items)
        line = {};
    writeGrid(m_lines);
    sumTypedLines();
}

// Puts the window back to an empty bill from sales dated today. It serves both a freshly opened
// window and the next bill after a save, so a field added to the dialog has to be reset here too,
// or it carries over from the bill before.
void TfrmTaxBillEditor::InitNewTaxBill()
{
    // Setting the dates below would otherwise propose a number and read sales for a window that is
    // half reset.
    m_loading = true;
    TaxBillId = 0;
    m_revision = 0;
    const QDate today = QDate::currentDate();
    ePublished->setDate(today);
    ePubType->button(kPubFromSales)->setChecked(true);
    ePaymentType->button(kPaymentClaim)->setChecked(true);
    eSaleDate1->setDate(today);
    eSaleDate2->setDate(today);
    eTaxType1->setCurrentIndex(kVatAdded);
    eTaxType2->setCurrentIndex(kVatIncluded);
    m_customerId = 0;
    // The partner whose data fill the receiver's boxes, kept apart from m_customerId, which falls
    // to 0 as soon as the user types in the partner box.
    m_receiverOf = 0;
    m_customerShortName.clear();
    for (QLineEdit* e : {eCustomer, eRORN, eRName, eROwner, eRAddress1, eRAddress2, eRBusinessType, eRBusinessItem})
        e->clear();
    m_lines = m_ruleLines = {};
    m_stored.reset();
    m_cover.clear();
    m_sales.clear();
    eSaleList->clear();
    // No sales are read yet: marked stale, the list is read when a partner is chosen or a page
    // that needs it is opened.
    m_saleListStale = true;
    eRemark->clear();
    m_loading = false;
    applyPubType();
    writeGrid(m_lines);
    showTotals(m_lines);
    // Comes last, because the lookup may fail: the rest of the window is reset by then, and the
    // month is shown without a number.
    showNextTaxBillNo();
}

// The bill is read before any member or box is touched, so a failed read leaves the window as it
// was.
void TfrmTaxBillEditor::LoadTaxBill(int64_t id)
{
    const TTaxBill b = ::LoadTaxBill(id);
    m_loading = true;
    // The id and revision are kept together and go back into the record in billFromWindow, so the
    // save knows which bill, and which state of it, the window was filled from.
    TaxBillId = b.PKId;
    m_revision = b.Revision;
    ePublished->setDate(YmdStrToDate(b.Published));
    setNumber(b.TaxBillNo);
    m_proposedNo.clear();
    ePubType->button(b.PubType == kPubFromSales ? kPubFromSales : kPubTyped)->setChecked(true);
    m_loading = false;
    // Must come before the stored VAT kind and item type are set below, since it resets those
    // combo boxes to their defaults.
    applyPubType();
    m_loading = true;
    if (b.PubType == kPubFromSales)
        eItemType->setCurrentIndex(b.ItemType == kItemsPerSale ? kItemsPerSale : kItemsCombined);
    else
        eTaxType->setCurrentIndex(b.TaxType1);
    eSaleDate1->setDate(YmdStrToDate(b.SaleDate1));
    eSaleDate2->setDate(YmdStrToDate(b.SaleDate2));
    eTaxType1->setCurrentIndex(b.TaxType1);
    eTaxType2->setCurrentIndex(b.TaxType2);
    ePaymentType->button(b.PaymentType == kPaymentReceipt ? kPaymentReceipt : kPaymentClaim)->setChecked(true);
    m_customerId = b.CustomerId;
    // The boxes hold this partner's data as the bill stored them, so choosing the same partner
    // again does not overwrite them from the partner's record.
    m_receiverOf = b.CustomerId;
    m_customerShortName = b.RName;
    eCustomer->setText(b.RName);
    eRORN->setText(b.ROrn);
    eRName->setText(b.RName);
    eROwner->setText(b.ROwner);
    eRAddress1->setText(b.RAddress1);
    eRAddress2->setText(b.RAddress2);
    eRBusinessType->setText(b.RBusinessType);
    eRBusinessItem->setText(b.RBusinessItem);
    m_lines.SupplyTotal = b.SupplyPrice;
    m_lines.TaxTotal = b.Tax;
    m_lines.GrandTotal = b.TotalPrice;
    m_lines.Items = b.Items;
    m_ruleLines = m_lines; // a bill from sales shows itself as stored until its choices change
    eRemark->setPlainText(b.Remark);
    // The whole bill is kept as read; choice() hands it to the sales rule, which can then answer
    // that the stored lines still stand.
    m_stored = b;
    m_cover.clear();
    m_sales.clear();
    eSaleList->clear();
    // The sales are not read on opening. The stored lines and totals are shown until a page that
    // needs the list is opened or a choice changes.
    m_saleListStale = true;
    m_loading = false;
    writeGrid(m_lines);
    showTotals(m_lines);
    // Shown as a save would store them (a typed bill stored with totals apart from its lines shows them mended).
    sumTypedLines();
}

// Opens the picker with the typed text as its start. Cancelling changes nothing, choosing the
// current partner only restores the name, and choosing another drops the sales read so far and
// renews the lines.
void TfrmTaxBillEditor::findCustomer()
{
    eCustomer->setFocus();
    TBusiPartRecord record;
    if (!SelectBusiPart(QStringLiteral("세금계산서를 발행할 업체를 선택하세요."), PickerFilter::NotSupplier(),
                        eCustomer->text(), true, record))
        return;
    // Reached only if the partner was not typed over, since customerTyped sets m_customerId to 0.
    // The list and its ticks stay as they are.
    if (record.PKId == m_customerId) {
        eCustomer->setText(record.ShortName);
        return;
    }
    m_customerId = record.PKId;
    m_customerShortName = record.ShortName;
    eCustomer->setText(record.ShortName);
    // The partner whose data the receiver's boxes hold, chosen again after it was typed over, leaves
    // them as the bill holds them.
    if (record.PKId != m_receiverOf) {
        m_receiverOf = record.PKId;
        eRORN->setText(record.ORN);
        eRName->setText(record.LegalName);
        eROwner->setText(record.OwnerName);
        eRAddress1->setText(record.Address1);
        eRAddress2->setText(record.Address2);
        eRBusinessType->setText(record.BusinessType);
        eRBusinessItem->setText(record.BusinessItem);
    }
    // The list belongs to the former partner. Marking it stale makes BuildItemLines below read the
    // new partner's sales when the lines depend on them.
    m_saleListStale = true;
    m_sales.clear();
    m_cover.clear();
    eSaleList->clear();
    // A typed bill loses its typed lines when another partner is chosen; a bill from sales takes
    // its lines from the new partner's sales.
    if (PubType() == kPubTyped)
        clearItems();
    else
        BuildItemLines();
}

// The first edited character lets go of the chosen partner, and later ones return early because
// the id is already 0. The receiver's boxes and m_receiverOf are left alone, and a typed bill
// keeps its lines, as BuildItemLines ignores it.
void TfrmTaxBillEditor::customerTyped()
{
    if (m_customerId == 0)
        return;
    m_customerId = 0;
    m_saleListStale = true;
    m_sales.clear();
    m_cover.clear();
    eSaleList->clear();
    BuildItemLines();
}

// Reads the sales only when they are needed: on opening the sales or content page, and only while
// the list is stale, so going back and forth between the pages keeps the ticks.
void TfrmTaxBillEditor::pageChanged(int index)
{
    if (index != kSalesTab && index != kContentTab)
        return;
    // Only read here: what the lines show follows from the sales, not from the page opened.
    if (PubType() == kPubFromSales && m_customerId > 0 && m_saleListStale)
        LoadSaleList();
    if (index == kContentTab)
        eItem->setFocus();
}

// Reads the sales for the window's partner, period and VAT range as they stand now. TaxBillId goes
// along, 0 for a bill not yet saved.
std::vector<TTaxBillSale> TfrmTaxBillEditor::readSales() const
{
    return LoadTaxBillSales(DBConnection(), m_customerId, eSaleDate1->date(), eSaleDate2->date(),
                            eTaxType1->currentIndex(), eTaxType2->currentIndex(), TaxBillId);
}

// The cover is read before showSales, which needs it to find the closed sales to show among the
// others. The ticks are those the reading gives; unlike reloadSaleListAfterRefusal, nothing is
// carried over from the list shown before.
void TfrmTaxBillEditor::LoadSaleList()
{
    m_cover = LoadTaxBillCover(DBConnection(), TaxBillId);
    showSales(readSales());
}

// Reads the sales into a local list first, because the old ticks and revisions in m_sales are
// still needed for comparison until showSales replaces them.
void TfrmTaxBillEditor::reloadSaleListAfterRefusal()
{
    std::vector<TTaxBillSale> sales = readSales();
    // A sale still as it was read keeps the user's tick. One changed meanwhile that the user ticked
    // waits for a new look, but a sale of this bill keeps its tick, so that its change is told.
    for (TTaxBillSale& s : sales) {
        const auto read = std::find_if(m_sales.begin(), m_sales.end(),
                                       [&](const TTaxBillSale& r) { return r.TransactId == s.TransactId; });
        // A ticked sale read at revision 3 and now at 4 comes back unticked, unless it is on this
        // bill, in which case the tick stays. An unticked sale stays unticked, and one that was
        // not in the old list keeps the tick it was read with.
        if (read != m_sales.end())
            s.Checked = read->Checked && (read->Revision == s.Revision || s.OnThisBill);
    }
    m_cover = LoadTaxBillCover(DBConnection(), TaxBillId);
    showSales(std::move(sales));
}

// Makes the given sales the current list, fills the list box and then renews the lines. Both the
// sales and the closed sales must come sorted by date and id, because they are merged here and not
// sorted.
void TfrmTaxBillEditor::showSales(std::vector<TTaxBillSale> sales)
{
    m_sales = std::move(sales);
    // The former value is restored at the end instead of false, so a caller that is itself loading
    // stays so.
    const bool wasLoading = m_loading;
    m_loading = true;
    eSaleList->clear();
    // The sales the bill covers that a closing moved stand among those read, by date; they cannot be
    // ticked, and stay ticked while the window's partner, period and VAT range take them.
    const std::vector<TTaxBillSale> closed = ClosedTaxBillSales(choice());
    size_t next = 0, nextClosed = 0;
    const auto before = [](const TTaxBillSale& a, const TTaxBillSale& b) {
        return std::pair(a.TransactDate, a.TransactId) < std::pair(b.TransactDate, b.TransactId);
    };
    // With sales 7 (1 May) and 9 (9 May) and the closed sale 4 (3 May), the rows come out as 7, 4,
    // 9 with the stored indexes 0, -1, 1. When one list runs out, the rest of the other follows.
    while (next < m_sales.size() || nextClosed < closed.size()) {
        const bool isClosed =
            nextClosed < closed.size() && (next == m_sales.size() || before(closed[nextClosed], m_sales[next]));
        const TTaxBillSale& s = isClosed ? closed[nextClosed++] : m_sales[next++];
        auto* item = new QListWidgetItem(isClosed ? kTaxBillClosedSaleCaption.arg(s.Caption()) : s.Caption(), eSaleList);
        // The index into m_sales, or -1 for a closed sale. Closed sales shift the rows, so a row
        // number must not be used in its place. next has already moved on, hence next - 1.
        item->setData(Qt::UserRole, isClosed ? -1 : int(next - 1));
        // For a closed sale this one flag replaces the defaults, so the row is neither enabled,
        // selectable nor checkable.
        item->setFlags(isClosed ? Qt::ItemNeverHasChildren : item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(s.Checked ? Qt::Checked : Qt::Unchecked);
    }
    if (eSaleList->count() > 0)
        eSaleList->setCurrentRow(0);
    m_loading = wasLoading;
    // Both flags must be settled before BuildItemLines: with m_loading still set it would return
    // without building, and with the list still stale it could call LoadSaleList again, which
    // leads back here without end.
    m_saleListStale = false;
    BuildItemLines();
}

// Takes over one tick made by the user. itemChanged reports other changes of an item as well, so
// the lines are rebuilt only if the tick differs from the one in m_sales.
void TfrmTaxBillEditor::saleChecked(QListWidgetItem* item)
{
    if (m_loading)
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= int(m_sales.size()))
        return; // a closed month's sale, which the user cannot tick
    const bool checked = item->checkState() == Qt::Checked;
    if (m_sales[size_t(index)].Checked == checked)
        return;
    m_sales[size_t(index)].Checked = checked;
    BuildItemLines();
}

// The upper end follows the lower, so the range starts out as one single kind. setCurrentIndex
// does not fire activated, so the list is read once and not twice.
void TfrmTaxBillEditor::taxType1Changed()
{
    eTaxType2->setCurrentIndex(eTaxType1->currentIndex());
    LoadSaleList();
}

void TfrmTaxBillEditor::taxType2Changed()
{
    if (!IsAcceptedVatRange(eTaxType1->currentIndex(), eTaxType2->currentIndex())) {
        AppNotifier().Show(windowTitle(), kMixedVatRangeMessage, Notifier::Icon::None);
        eTaxType2->setCurrentIndex(eTaxType1->currentIndex());
        return;
    }
    LoadSaleList();
}

// Gathers what the sales rule needs into one value, so showing the lines, finding closed sales and
// saving work from the same choices.
TTaxBillFromSalesChoice TfrmTaxBillEditor::choice() const
{
    TTaxBillFromSalesChoice c;
    // A pointer into m_stored, null for a new bill. The result must be used before m_stored is
    // assigned or reset.
    c.Stored = m_stored ? &*m_stored : nullptr;
    c.Cover = m_cover;
    c.Listed = m_sales;
    // Lets the rule tell a list that was read and is empty from one that was not read at all.
    c.ListRead = !m_saleListStale;
    c.CustomerId = m_customerId;
    c.From = eSaleDate1->date();
    c.To = eSaleDate2->date();
    c.VatFrom = eTaxType1->currentIndex();
    c.VatTo = eTaxType2->currentIndex();
    c.ItemType = std::max(0, eItemType->currentIndex());
    return c;
}

// Derives the lines of a bill from sales from the present choices and shows them. For a typed bill
// it does nothing, so callers need not test the kind.
void TfrmTaxBillEditor::BuildItemLines()
{
    if (PubType() != kPubFromSales || m_loading)
        return;
    const TTaxBillFromSales shown = ShownTaxBillFromSales(choice());
    // If the stored bill still stands, it is shown without reading any sales. Otherwise the lines
    // need the list, and LoadSaleList comes back here with the list no longer stale, so this goes
    // round once at most. Without a partner there is nothing to read.
    if (!shown.KeepsStored && m_saleListStale && m_customerId > 0) {
        LoadSaleList(); // shows the lines again once the list is read
        return;
    }
    // Both copies start out equal. Later edits in the grid reach only m_lines, so m_ruleLines
    // still tells what the rule gave.
    m_lines = m_ruleLines = shown.Lines;
    writeGrid(m_lines);
    showTotals(m_lines);
}

// Brings the grid's text into m_lines, with numbers ungrouped, the form writeGrid expects. Totals
// are not touched, so whoever needs them has to sum afterwards.
void TfrmTaxBillEditor::readGrid()
{
    for (int r = 0; r < kTaxBillItemLines; ++r)
        for (int c = 0; c < kTaxBillItemColumns; ++c) {
            const QString text = eItem->item(r, c)->text();
            ItemCell(m_lines.Items[size_t(r)], c) = c >= kColQuantity ? UngroupedCellText(text) : text;
        }
}

void TfrmTaxBillEditor::writeGrid(const TTaxBillLines& lines)
{
    // Blocks the grid's own itemChanged, without which each written cell would run cellCommitted,
    // which writes the grid again. The grid's model is not blocked, so the view still repaints.
    const QSignalBlocker quiet(eItem); // the lines are the source here, not a committed cell
    for (int r = 0; r < kTaxBillItemLines; ++r)
        for (int c = 0; c < kTaxBillItemColumns; ++c) {
            const QString& text = ItemCell(lines.Items[size_t(r)], c);
            eItem->item(r, c)->setText(c >= kColQuantity ? GroupedCellText(text) : text);
        }
}

void TfrmTaxBillEditor::showTotals(const TTaxBillLines& lines)
{
    lblSupplyPrice->setText(FormatAmount(lines.SupplyTotal, 0));
    lblTax->setText(FormatAmount(lines.TaxTotal, 0));
    lblTotalPrice->setText(FormatAmount(lines.GrandTotal, 0));
}

// Shows lines without making them the window's own: m_lines is unchanged, so SaveTaxBill can show
// what it is about to store and go back if the user declines.
void TfrmTaxBillEditor::showLines(const TTaxBillLines& lines)
{
    writeGrid(lines);
    showTotals(lines);
}

// Runs after any edit that changes a cell. For a typed bill the cell's row and column tell
// CommitTypedCell what to work out; for a bill from sales the text is only taken over into
// m_lines, and the totals stay those of the sales.
void TfrmTaxBillEditor::cellCommitted(QTableWidgetItem* item)
{
    if (m_loading)
        return;
    readGrid();
    // A typed line comes out of its cell the same whichever key or click left it.
    if (PubType() == kPubTyped) {
        CommitTypedCell(m_lines, item->row(), item->column(), eTaxType->currentIndex());
        showTotals(m_lines);
    }
    // Every number reads alike however it was typed.
    writeGrid(m_lines);
}

void TfrmTaxBillEditor::sumTypedLines()
{
    // A bill built from sales shows the sales' own totals.
    if (PubType() != kPubTyped)
        return;
    SumTypedLines(m_lines);
    showTotals(m_lines);
}

// Recalculates a typed bill for the column Enter was pressed in, then moves right, and from the
// last column to the first cell of the next row. In the last cell of the last row it stays.
void TfrmTaxBillEditor::itemKeyEnter()
{
    // The current row and column are -1 while no cell was chosen; Enter then counts as pressed in
    // the first cell.
    const int row = std::max(0, eItem->currentRow());
    const int column = std::max(0, eItem->currentColumn());
    // Only a typed bill computes its lines: the lines of a bill built from sales come from the sales.
    if (PubType() == kPubTyped) {
        readGrid();
        if (RecalcTypedLines(m_lines, column, eTaxType->currentIndex())) {
            writeGrid(m_lines);
            showTotals(m_lines);
        }
    }
    if (column + 1 < kTaxBillItemColumns)
        eItem->setCurrentCell(row, column + 1);
    else if (row + 1 < kTaxBillItemLines)
        eItem->setCurrentCell(row + 1, 0);
}

// The grid is read first, so the new VAT kind is applied to the texts now shown; it is redrawn
// only if RecalcTypedLinesForVat reports true.
void TfrmTaxBillEditor::taxTypeChanged()
{
    if (PubType() != kPubTyped)
        return;
    readGrid();
    if (RecalcTypedLinesForVat(m_lines, eTaxType->currentIndex())) {
        writeGrid(m_lines);
        showTotals(m_lines);
    }
}

// Copies the window into a record without checking anything. Items and totals come from m_lines,
// not from the grid, so readGrid and, for a typed bill, sumTypedLines must have run before.
TTaxBill TfrmTaxBillEditor::billFromWindow() const
{
    TTaxBill b;
    b.PKId = TaxBillId;
    b.Revision = m_revision;
    b.TaxBillNo = eTaxBillNo0->text() + eTaxBillNo1->text();
    const QDate published = ePublished->date();
    b.Published = DateToYmdStr(published);
    b.PubType = PubType();
    b.PaymentType = ePaymentType->checkedId() == kPaymentReceipt ? kPaymentReceipt : kPaymentClaim;
    // A typed bill has no sale period or VAT range of its own, so the publication date and the one
    // chosen VAT kind fill both ends of each.
    if (b.PubType == kPubTyped) {
        b.ItemType = kItemsTyped;
        b.SaleDate1 = b.SaleDate2 = b.Published;
        b.TaxType1 = b.TaxType2 = std::max(0, eTaxType->currentIndex());
    } else {
        b.ItemType = std::max(0, eItemType->currentIndex());
        b.SaleDate1 = DateToYmdStr(eSaleDate1->date());
        b.SaleDate2 = DateToYmdStr(eSaleDate2->date());
        b.TaxType1 = eTaxType1->currentIndex();
        b.TaxType2 = eTaxType2->currentIndex();
    }
    b.CustomerId = m_customerId;
    b.ROrn = eRORN->text();
    b.RName = eRName->text();
    b.ROwner = eROwner->text();
    b.RAddress1 = eRAddress1->text();
    b.RAddress2 = eRAddress2->text();
    b.RBusinessType = eRBusinessType->text();
    b.RBusinessItem = eRBusinessItem->text();
    // The date is also stored in parts of two digits: 2024-05-03 gives "24", "05" and "03".
    b.PubYear = published.toString(QStringLiteral("yy"));
    b.PubMonth = published.toString(QStringLiteral("MM"));
    b.PubDate = published.toString(QStringLiteral("dd"));
    b.SupplyPrice = RoundWholeWon(m_lines.SupplyTotal);
    b.Tax = RoundWholeWon(m_lines.TaxTotal);
    b.TotalPrice = RoundWholeWon(m_lines.GrandTotal);
    b.Remark = eRemark->toPlainText();
    b.Items = m_lines.Items;
    return b;
}

namespace {

// An exact comparison of cells and totals; a single changed character in a cell makes the lines
// differ.
bool sameLines(const TTaxBillLines& a, const TTaxBillLines& b)
{
    return a.Items == b.Items && a.SupplyTotal == b.SupplyTotal && a.TaxTotal == b.TaxTotal &&
           a.GrandTotal == b.GrandTotal;
}

} // namespace

// Returns true only once the bill is stored. On refusal or failure the window stays open with its
// contents, and the user has been told why or has declined the question.
bool TfrmTaxBillEditor::SaveTaxBill()
{
    // A partner typed and never chosen would leave the bill on no partner's sales, or another's.
    if (!RefuseUnchosenText(this, windowTitle()))
        return false;
    try {
        readGrid();
        const bool fromSales = PubType() == kPubFromSales;
        // Remembered before LoadSaleList clears the stale flag, because it also decides below
        // whether the cover just read can be used again.
        const bool readNow = fromSales && m_saleListStale && m_customerId > 0;
        if (readNow)
            LoadSaleList(); // the sales already linked to the bill stay ticked
        // The totals must fit the lines just read from the grid, since billFromWindow takes both
        // from m_lines.
        if (!fromSales)
            sumTypedLines();
        TTaxBill bill = billFromWindow();
        TTaxBillSaveOptions options;
        // A number is allocated only for a new bill whose proposal was left as it is. If
        // "2024-05-0012" was proposed and the user made it 0020, the typed number is stored as it
        // stands.
        options.AllocateNumber = TaxBillId <= 0 && !m_proposedNo.isEmpty() && bill.TaxBillNo == m_proposedNo;
        QStringList changes;
        // What the bill covers as stored now (read with the list where the list was read just now): a
        // sale deleted, changed or moved since the list was read is told, never stored without a word.
        const std::vector<TTaxBillCoveredSale> cover = readNow ? m_cover : LoadTaxBillCover(DBConnection(), TaxBillId);
        // Kept apart from m_lines until the user has agreed. Suppose an item was renamed in the
        // grid: while the rule still gives the lines it last showed, the rename is stored; if a
        // sale has meanwhile gone from 10,000 to 12,000, the rule's new lines take the place of
        // them all, the rename included.
        TTaxBillLines lines = m_lines;
        std::optional<TTaxBillLines> ruleLines;
        if (fromSales) {
            TTaxBillFromSalesChoice c = choice();
            // The cover read just now replaces the one read with the list, so the rule sees what
            // has changed since then.
            c.Cover = cover;
            const TTaxBillFromSales saved = SavedTaxBillFromSales(c);
            // The lines the rule last showed, typed over or not, stay what is stored while the rule
            // gives them still; other lines are shown before they are stored.
            if (!sameLines(saved.Lines, m_ruleLines))
                lines = saved.Lines;
            ruleLines = saved.Lines;
            // The record was filled from m_lines before the rule was asked, so its items and
            // totals are set again from the lines chosen here.
            bill.Items = lines.Items;
            bill.ItemIds = saved.ItemIds;
            bill.SupplyPrice = RoundWholeWon(lines.SupplyTotal);
            bill.Tax = RoundWholeWon(lines.TaxTotal);
            bill.TotalPrice = RoundWholeWon(lines.GrandTotal);
            // Kept as stored, the bill's row is all the save writes.
            if (saved.KeepsStored) {
                options.KeptSales = saved.Links;
            } else {
                options.LinkedSales = saved.Links;
                options.KeptCoverRows = saved.KeptCover;
            }
            changes = saved.Changes;
        } else {
            // A typed bill lets go of every sale it covered.
            options.LinkedSales = std::vector<TTaxBillSaleLink>{};
            changes = TypedTaxBillChanges(cover);
        }
        // Only a stored bill can have covered sales to report on; a new bill goes straight to the
        // save.
        if (TaxBillId > 0) {
            // A change made elsewhere gives other lines than those shown: they are shown before the
            // question that speaks of them, and what is stored is what the window then shows.
            if (!changes.isEmpty()) {
                showLines(lines);
                if (!AppNotifier().Ask(windowTitle(), kTaxBillCoverQuestion.arg(changes.join(u'\n')), false)) {
                    // The user declined: the grid goes back to the lines it had, and since m_lines
                    // was not yet replaced, nothing else needs undoing.
                    showLines(m_lines);
                    return false;
                }
            }
            // The links from the same cover the question was built on, so the save works from what
            // the user was asked about.
            options.CoveredSales = LinkedNow(cover);
        }
        // The lines the save builds stay shown, should it fail: the failure may be about them (totals
        // too large).
        m_lines = lines;
        if (ruleLines)
            m_ruleLines = *ruleLines;
        showLines(m_lines);
        ::SaveTaxBill(bill, options);
        // From here on the window holds a stored bill: another save would update this id at this
        // revision instead of adding a bill.
        TaxBillId = bill.PKId;
        m_revision = bill.Revision;
        m_stored = bill;
        m_saleListStale = true; // what it covers is what the save wrote
        setNumber(bill.TaxBillNo);
        m_proposedNo.clear();
        return true;
    } catch (const TaxBillSaleChangedError& e) {
        // The list is read again and the lines follow it.
        ShowSaveFailure(windowTitle(), e);
        // Guarded on its own, because an exception thrown inside this handler would not reach the
        // one below and would leave SaveTaxBill.
        RunGuarded([this] { reloadSaleListAfterRefusal(); });
        return false;
    } catch (const std::exception& e) {
        return ShowSaveFailure(windowTitle(), e);
    }
}

// Closes the window after the save, or empties it for the next bill and returns to the first page.
void TfrmTaxBillEditor::save(bool andNew)
{
    // A failed save keeps the window and everything typed in it.
    if (!SaveTaxBill())
        return;
    if (!andNew) {
        accept();
        return;
    }
    RunGuarded([this] { InitNewTaxBill(); });
    PageControl1->setCurrentIndex(0);
    ePublished->setFocus();
}

// Returns the id of the bill in the window when it closes, or 0 if that bill was never saved or
// the window could not be prepared. After a save that goes on to a new bill, the id counts from 0
// again.
int64_t NewTaxBill(QWidget* parent)
{
    TfrmTaxBillEditor editor(parent);
    if (!RunGuarded([&editor] { editor.InitNewTaxBill(); }))
        return 0;
    editor.PageControl1->setCurrentIndex(0);
    editor.ePublished->setFocus();
    editor.exec();
    return editor.TaxBillId;
}

// If the bill cannot be loaded, the window is not shown and the result is 0. Cancelling returns
// the loaded id just as saving does, so the result does not tell whether anything was changed.
int64_t EditTaxBill(int64_t id, QWidget* parent)
{
    TfrmTaxBillEditor editor(parent);
    if (!RunGuarded([&editor, id] { editor.LoadTaxBill(id); }))
        return 0;
    editor.PageControl1->setCurrentIndex(0);
    editor.ePublished->setFocus();
    editor.exec();
    return editor.TaxBillId;
}
