/*
 * Implements the dialogs that enter opening balances carried over from an earlier period: stock,
 * partner credit and debt, bank accounts, cash, notes, and other receivables and payables. The
 * first three share one grid dialog, driven by a TCarryOverGridConfig that says which rows to
 * read, which columns take edits and how a row is stored; there each cell edit is stored at once.
 * The cash dialog and the note editor store on OK, while the editor for other receivables and
 * payables hands its row back to its list window, which checks for duplicates and stores it.
 * Database work sits in the rules classes, which report trouble by throwing; RunGuarded around the
 * user actions turns that into a false result, so a dialog whose save failed stays open.
 */
#include "stock/CarryOverWindows.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/SettlementKinds.h"
#include "masters/Pickers.h"
#include "money/MoneyPickers.h"
#include "money/NoteEditors.h"
#include "shell/common/GridLayout.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "stock/GridCells.h"

#include <QAction>
#include <QAbstractTableModel>
#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// The placeholder takes the text as it was typed, before trimming, so the message shows the user's
// own input.
const QString kNotANumber = QStringLiteral("숫자를 입력하십시오: '%1'");
// Stands in the related-item box while the chosen group has no related kind; SetGroup writes it
// and disables the box.
const QString kRelatedNone = QStringLiteral("(관련항목 없음)");

// An amount typed into a grid or box; an empty text is 0, anything else that is no number is
// refused with a message instead of being stored as 0.
Money typedAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Money();
    // Trimmed first, so blanks around a number do not make it invalid. Callers run inside
    // RunGuarded and assign the result before they store, so a throw here stops the save with
    // nothing written.
    const std::optional<Money> value = Money::parse(text.trimmed());
    if (!value)
        throw AppError(kNotANumber.arg(text));
    return *value;
}

// Starts with no rows and one column per header; the Reload of the window that owns it fills it.
// Whole single rows are selected, because the actions of the list windows work on the current row.
QTableWidget* readOnlyGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// A date of the window; F12 there opens its calendar, a row of the window's key table.
QDateEdit* dateBox(QWidget* window, TKeyTable& keys, const char* name, const QDate& date)
{
    // The box always ends up with a usable date: a missing or unreadable one becomes today. Saving
    // such a dialog unchanged therefore stores today's date.
    auto* box = new QDateEdit(window);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(box);
    box->setDate(date.isValid() ? date : QDate::currentDate());
    keys.On(box, Qt::Key_F12, TKeyTable::Calendar(box));
    return box;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter in a text box would also click one of
    // them. With that off, Enter in the search box runs the search alone.
    b->setAutoDefault(false);
    return b;
}

// Puts the wrap-around question of the search to the user; find() starts its second pass only on
// true.
bool ask(const QString& text)
{
    return AppNotifier().Confirm(QStringLiteral("찾기"), text);
}

} // namespace

// The rows of a grid screen, read once and shown as they are asked for: the screen opens in the
// time of its query. An edit is stored before the model takes it.
class TCarryOverModel : public QAbstractTableModel, public TGridUtf8Cells
{
public:
    // Keeps a reference to the configuration, not a copy, so the object passed in has to live as
    // long as the model is used.
    explicit TCarryOverModel(const TCarryOverGridConfig& config, QObject* parent)
        : QAbstractTableModel(parent), m_config(config)
    {
    }

    // Reads into the spare rows and swaps them in: a failed read leaves the rows shown, and a
    // refresh reuses the memory of the one before.
    void Reload()
    {
        // The read may throw; nothing has been announced to the view at this point, so it goes on
        // showing m_rows undisturbed.
        m_config.Rows(m_spare);
        // The reset also clears the view's current cell, so a search after a refresh starts again
        // without a current row.
        beginResetModel();
        std::swap(m_rows, m_spare);
        endResetModel();
    }
    QString Text(int row, int column) const { return m_rows.Text(row, column); }
    QByteArrayView DisplayUtf8(int row, int column, Money::TextBuffer& buffer) const override
    {
        return m_rows.Utf8(row, column, buffer);
    }

    // The table is flat: a valid parent is a cell, and cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_config.Headers.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_config.Headers.size()))
            return m_config.Headers[section];
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        // An editor opens with the same text the cell shows, and that text comes back through
        // setData, changed or not.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return Text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole && numeric(index.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells outside the editable columns can still be selected, which the search needs to
        // place the current cell in column 0.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (std::count(m_config.Editable.begin(), m_config.Editable.end(), index.column()) > 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    // A refused value leaves what is stored, with the reason shown.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // The flag is checked here as well as by the view, because Edit() calls this directly
        // without passing the view's edit triggers. An index outside the table has column -1,
        // which is not editable, so it ends here too.
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        // The edit is made on a copy of the row. If parsing or storing throws, the copy is dropped
        // and the model still holds what the database has.
        TCarryOverGridRow edited = m_rows.Row(index.row());
        const QString text = value.toString();
        const int column = index.column();
        const bool ok = RunGuarded([&] {
            // Columns run through the texts first and then the amounts. In the stock grid, with
            // five texts in columns 0 to 4, column 5 becomes Amounts[0] and column 6 becomes
            // Amounts[1].
            if (column >= edited.Texts.size()) {
                edited.Amounts.at(size_t(column - edited.Texts.size())) = typedAmount(text);
            } else {
                // An editable text column is taken to be a date, which holds for the three
                // configurations below. A new editable column holding plain text would be refused
                // here as a bad date.
                const QDate d = YmdStrToDate(text.trimmed());
                if (!d.isValid())
                    throw AppError(kBadDateMessage);
                // Written back in the one stored form, whatever accepted form the user typed.
                edited.Texts[column] = DateToYmdStr(d);
            }
            // The row is passed by reference, so anything Store changes in it reaches the model
            // through Replace below.
            m_config.Store(edited);
        });
        if (!ok)
            return false;
        m_rows.Replace(index.row(), edited);
        emit dataChanged(index, index);
        return true;
    }

private:
    // Picks the columns that are right-aligned. Editing does not consult this list; it tells
    // amounts from texts by position.
    bool numeric(int column) const
    {
        return std::count(m_config.Numeric.begin(), m_config.Numeric.end(), column) > 0;
    }

    // Refers to the dialog's m_config member, so that member must not be replaced while the model
    // is in use.
    const TCarryOverGridConfig& m_config;
    // m_rows is what the view shows. m_spare is the target of the next read and, after the swap,
    // holds the previous rows until they are overwritten.
    TCarryOverRows m_rows, m_spare;
};

// Builds the widgets only and reads nothing; Open() fills the grid. The parameter is moved into
// m_config first, so the body must read m_config and not config.
TfrmCarryOverGrid::TfrmCarryOverGrid(TCarryOverGridConfig config, QWidget* parent)
    : QDialog(parent), m_config(std::move(config))
{
    setObjectName(m_config.ObjectName);
    setWindowTitle(m_config.Caption);
    resize(600, 400);
    auto* top = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    eFind = new QLineEdit(this);
    eFind->setObjectName(QStringLiteral("eFind"));
    eFind->setPlaceholderText(m_config.FindPrompt);
    btnFindNext = button(this, QStringLiteral("다음자료 찾기"), "btnFindNext");
    btnFindPrior = button(this, QStringLiteral("이전자료 찾기"), "btnFindPrior");
    btnRefresh = new QToolButton(this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setText(QStringLiteral("갱신"));
    btnRefresh->setToolTip(QStringLiteral("최신자료로 갱신합니다"));
    bar->addWidget(btnRefresh);
    bar->addWidget(eFind, 1);
    bar->addWidget(btnFindNext);
    bar->addWidget(btnFindPrior);
    top->addLayout(bar);

    m_model = new TCarryOverModel(m_config, this);
    DataView = new QTableView(this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(m_model);
    DataView->verticalHeader()->setVisible(false);
    DataView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Double-click, the edit key or plain typing starts an edit, in the columns the model flags as
    // editable.
    DataView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    top->addWidget(DataView, 1);
    auto* close = button(this, QStringLiteral("닫기"), "btnClose");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    top->addLayout(bottom);

    connect(eFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(btnFindPrior, &QPushButton::clicked, this, [this] { FindPrior(); });
    // A window-wide shortcut, so F3 repeats the search while the grid has the focus, which is
    // where a successful search leaves it.
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { FindNext(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Reload(); }); });
    // Edits are stored cell by cell, so closing has no data to save; the finished signal that
    // follows saves the layout.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// The order matters: missing rows are added first so that the read right after shows them. Errors
// pass to the caller, and showGrid then does not show the dialog.
void TfrmCarryOverGrid::Open()
{
    if (m_config.AddMissing)
        m_config.AddMissing(QDate::currentDate());
    Reload();
    // Laid out once its rows are there, so a first opening takes the room their names need.
    if (!m_layoutLoaded)
        loadLayout();
}

// Must run once per dialog. A second run would connect the save to the finished signal again and
// write the layout twice on closing.
void TfrmCarryOverGrid::loadLayout()
{
    m_layoutLoaded = true;
    // The dates and amounts the user types stay in view: the names give way to them.
    const QFontMetrics metrics(DataView->font());
    QList<int> typical;
    for (int c = 0; c < m_config.Headers.size(); ++c) {
        const auto in = [c](const std::vector<int>& columns) {
            return std::find(columns.begin(), columns.end(), c) != columns.end();
        };
        // Numeric is tested before Editable because the amounts are in both lists. In the stock
        // grid columns 5 and 6 get the amount width, column 4, which is only editable, gets the
        // date width, and columns 0 to 3 get 0.
        typical << (in(m_config.Numeric)    ? metrics.horizontalAdvance(QStringLiteral("-0,000,000,000")) + 14
                    : in(m_config.Editable) ? metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 14
                                            : 0);
    }
    // The caption is given to the load here and to the save below alike; the two must stay the
    // same for a saved layout to be found again.
    LoadGridLayout(m_config.Caption, this, DataView, m_config.Headers, m_config.Headers, m_config.Widths,
                   QList<bool>(m_config.Headers.size(), true), typical);
    // QDialog emits finished for accept and reject both, so the layout is saved however the window
    // is closed. The guard keeps a failed save from throwing out of the slot.
    connect(this, &QDialog::finished, this,
            [this] { RunGuarded([this] { SaveGridLayout(m_config.Caption, this, DataView); }); });
}

void TfrmCarryOverGrid::Reload()
{
    m_model->Reload();
}

int TfrmCarryOverGrid::RowCount() const
{
    return m_model->rowCount();
}

// Takes the same path as typing into the cell, including the immediate store. False means the cell
// is not editable, lies outside the table, or the value or the store was refused.
bool TfrmCarryOverGrid::Edit(int row, int column, const QString& text)
{
    return m_model->setData(m_model->index(row, column), text, Qt::EditRole);
}

QString TfrmCarryOverGrid::Text(int row, int column) const
{
    return m_model->Text(row, column);
}

// Every word must occur somewhere in the first three columns, in any order and with exact case.
// With "AB 10" in the box a row matches when AB is in its code and 10 in its name. The semicolon
// between the columns keeps a word from matching across the end of one and the start of the next.
bool TfrmCarryOverGrid::matches(int row) const
{
    const QStringList words = eFind->text().trimmed().split(u' ', Qt::SkipEmptyParts);
    // all_of is true for an empty list, so without this a box of blanks would match every row.
    if (words.isEmpty())
        return false;
    const QString text = QStringList{m_model->Text(row, 0), m_model->Text(row, 1), m_model->Text(row, 2)}.join(u';');
    return std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w, Qt::CaseSensitive); });
}

// Makes up to two passes. With 10 rows and row 6 current, a forward search looks at rows 7 to 9,
// asks whether to start over, and then looks at 0 to 9, so the current row can be found again. A
// match becomes the current cell, which is where the next search continues from.
bool TfrmCarryOverGrid::find(bool forward)
{
    // Without a current cell start is -1. Forward then begins at row 0; backward begins at -2, so
    // its first pass checks no row and the question comes at once.
    const int start = DataView->currentIndex().isValid() ? DataView->currentIndex().row() : -1;
    const int count = RowCount();
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start + (forward ? 1 : -1) : (forward ? 0 : count - 1);
        for (int r = from; r >= 0 && r < count; r += forward ? 1 : -1)
            if (matches(r)) {
                DataView->setCurrentIndex(m_model->index(r, 0));
                DataView->setFocus();
                return true;
            }
        // Asked between the passes only. When the second pass finds nothing either, the search
        // ends with false and no further message.
        if (pass == 0 &&
            !ask(forward ? QStringLiteral("더 이상 일치하는 값을 찾을 수 없습니다.\r처음부터 다시 찾기를 시작합니다.")
                         : QStringLiteral("더 이상 일치하는 값을 찾을 수 없습니다.\r마지막부터 다시 찾기를 시작합니다.")))
            break;
    }
    return false;
}

bool TfrmCarryOverGrid::FindNext()
{
    // With an empty box no row can match, and going on would only lead to the question about
    // starting over.
    if (eFind->text().isEmpty())
        return false;
    return find(true);
}

bool TfrmCarryOverGrid::FindPrior()
{
    return find(false);
}

// Editable, Numeric and the indexes in Store all count positions in Headers, the texts before the
// amounts. Inserting or moving a column means changing every one of them together with the order
// in which the rows are read.
TCarryOverGridConfig StockCarryOverConfig()
{
    TCarryOverGridConfig c;
    c.ObjectName = QStringLiteral("TfrmItemTransfer");
    c.Caption = QStringLiteral("상품재고이월처리");
    c.FindPrompt = QStringLiteral("찾을 상품이름을 입력하세요");
    c.Headers = {QStringLiteral("상품코드"), QStringLiteral("품목명"), QStringLiteral("규격"), QStringLiteral("상세규격"),
                 QStringLiteral("이월일자"), QStringLiteral("이월수량"), QStringLiteral("이월단가")};
    c.Editable = {4, 5, 6};
    c.Numeric = {5, 6};
    c.Widths = {64, 120, 120, 96, 64, 64};
    c.AddMissing = &CarryOverRules::AddMissingStockRows;
    c.Rows = &CarryOverRules::StockRows;
    // Texts[4] is the date in column 4; the two amounts are the quantity in column 5 and the unit
    // price in column 6. The row's id and the Revision it was read with go along to the save.
    c.Store = [](TCarryOverGridRow& row) {
        CarryOverRules::SaveStockRow(row.PKId, row.Texts[4], row.Amounts[0], row.Amounts[1], row.Revision);
    };
    return c;
}

// Three texts and two amounts. The date is the third text, so it is among the three columns the
// search looks through.
TCarryOverGridConfig PartnerCarryOverConfig()
{
    TCarryOverGridConfig c;
    c.ObjectName = QStringLiteral("TfrmCreditDebtTransfer");
    c.Caption = QStringLiteral("미수미지급이월처리");
    c.FindPrompt = QStringLiteral("찾을 거래처를 입력하세요");
    c.Headers = {QStringLiteral("업체코드"), QStringLiteral("업체명"), QStringLiteral("이월일자"), QStringLiteral("미수금"),
                 QStringLiteral("미지급금")};
    c.Editable = {2, 3, 4};
    c.Numeric = {3, 4};
    c.Widths = {64, 120, 120, 96, 64};
    c.AddMissing = &CarryOverRules::AddMissingPartnerRows;
    c.Rows = &CarryOverRules::PartnerRows;
    // Texts[2] is the carry-over date, Amounts[0] the receivable and Amounts[1] the payable, in
    // the order of the last three headers.
    c.Store = [](TCarryOverGridRow& row) {
        CarryOverRules::SavePartnerRow(row.PKId, row.Texts[2], row.Amounts[0], row.Amounts[1], row.Revision);
    };
    return c;
}

// The one grid with a single amount: column 4 is the balance and maps to Amounts[0], after four
// texts of which the last is the date.
TCarryOverGridConfig BankCarryOverConfig()
{
    TCarryOverGridConfig c;
    c.ObjectName = QStringLiteral("TfrmBankbookTransfer");
    c.Caption = QStringLiteral("은행계좌이월처리");
    c.FindPrompt = QStringLiteral("찾을 계좌를 입력하세요");
    c.Headers = {QStringLiteral("계좌코드"), QStringLiteral("은행명"), QStringLiteral("계좌번호"), QStringLiteral("이월일자"),
                 QStringLiteral("이월계좌잔고")};
    c.Editable = {3, 4};
    c.Numeric = {4};
    c.Widths = {64, 120, 120, 96, 64};
    c.AddMissing = &CarryOverRules::AddMissingBankRows;
    c.Rows = &CarryOverRules::BankRows;
    c.Store = [](TCarryOverGridRow& row) {
        CarryOverRules::SaveBankRow(row.PKId, row.Texts[3], row.Amounts[0], row.Revision);
    };
    return c;
}

namespace {

// Opens the screen modally, and only when its rows could be read. The dialog lives on the stack,
// and exec() keeps this function from returning until it is closed.
void showGrid(TCarryOverGridConfig config)
{
    TfrmCarryOverGrid screen(std::move(config), QApplication::activeWindow());
    if (RunGuarded([&] { screen.Open(); }))
        screen.exec();
}

} // namespace

void ShowItemTransfer()
{
    showGrid(StockCarryOverConfig());
}

void ShowCreditDebtTransfer()
{
    showGrid(PartnerCarryOverConfig());
}

void ShowBankbookTransfer()
{
    showGrid(BankCarryOverConfig());
}

// The stored cash row is read in the initializer list, so a failed read throws out of the
// constructor. Whoever creates the dialog has to expect that.
TfrmCashTransfer::TfrmCashTransfer(QWidget* parent) : QDialog(parent), m_cash(CarryOverRules::LoadCash())
{
    setObjectName(QStringLiteral("TfrmCashTransfer"));
    setWindowTitle(QStringLiteral("현금이월처리"));
    auto* form = new QFormLayout;
    auto* keys = new TKeyTable(this);
    eTransferDate = dateBox(this, *keys, "eTransferDate", m_cash.Date);
    // A PKId of 0 means no cash balance has been stored yet, so the box starts at 0.
    eTransferAmount = new QLineEdit(m_cash.PKId > 0 ? FormatAmount(m_cash.Amount) : QStringLiteral("0"), this);
    eTransferAmount->setObjectName(QStringLiteral("eTransferAmount"));
    KeepImeOff(eTransferAmount);
    form->addRow(QStringLiteral("이월일자"), eTransferDate);
    form->addRow(QStringLiteral("이월금액"), eTransferAmount);
    btnOK = button(this, QStringLiteral("확인"), "btnOK");
    auto* cancel = button(this, QStringLiteral("취소"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // Text that is no number is replaced by 0 in the box itself once Enter is pressed or the focus
    // leaves it. The other editors here leave such text standing and have typedAmount refuse it on
    // saving.
    connect(eTransferAmount, &QLineEdit::editingFinished, this, [this] {
        if (!Money::parse(eTransferAmount->text().trimmed()))
            eTransferAmount->setText(QStringLiteral("0"));
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Works on a copy, and m_cash takes it over only after SaveCash has returned. If the amount or the
// save throws, the dialog stays open with the boxes as typed and m_cash unchanged.
void TfrmCashTransfer::Save()
{
    TCashCarryOver work = m_cash;
    work.Date = eTransferDate->date();
    work.Amount = typedAmount(eTransferAmount->text());
    CarryOverRules::SaveCash(work);
    m_cash = work;
    accept();
}

void ShowCashTransfer()
{
    // Held by pointer so that the construction, which reads the database, can run inside the guard
    // and the dialog can outlive the lambda.
    std::unique_ptr<TfrmCashTransfer> dialog;
    if (RunGuarded([&] { dialog = std::make_unique<TfrmCashTransfer>(QApplication::activeWindow()); }))
        dialog->exec();
}

// Note is the dialog's own copy. The partner button and the extra information write into it
// straight away, while the other boxes are read only in SaveCarryOver; cancelling leaves the
// caller's note as it was.
TfrmNoteTransferEditor::TfrmNoteTransferEditor(const TNoteCarryOver& note, QWidget* parent)
    : QDialog(parent), Note(note)
{
    setObjectName(QStringLiteral("TfrmNoteTransferEditor"));
    setWindowTitle(QStringLiteral("어음이월"));
    auto* form = new QFormLayout;
    auto* kinds = new QHBoxLayout;
    eNoteType1 = new QRadioButton(QStringLiteral("받을어음"), this);
    eNoteType1->setObjectName(QStringLiteral("eNoteType1"));
    eNoteType2 = new QRadioButton(QStringLiteral("지급어음"), this);
    eNoteType2->setObjectName(QStringLiteral("eNoteType2"));
    (Note.Kind == kNoteIssued ? eNoteType2 : eNoteType1)->setChecked(true);
    // Both buttons share one parent, which makes them exclude each other. Any kind other than
    // kNoteIssued was preset above as a received note.
    kinds->addWidget(eNoteType1);
    kinds->addWidget(eNoteType2);
    form->addRow(QStringLiteral("어음구분"), kinds);
    auto* keys = new TKeyTable(this);
    eTransactDate = dateBox(this, *keys, "eTransactDate", Note.Date);
    form->addRow(QStringLiteral("이월일자(수취/발행일자)"), eTransactDate);
    eNote = new QLineEdit(Note.NoteNumber, this);
    eNote->setObjectName(QStringLiteral("eNote"));
    form->addRow(QStringLiteral("어음번호는?"), eNote);
    eAmount = new QLineEdit(FormatAmount(Note.Amount), this);
    eAmount->setObjectName(QStringLiteral("eAmount"));
    KeepImeOff(eAmount);
    form->addRow(QStringLiteral("금액은 얼마입니까?"), eAmount);
    ePayDate = dateBox(this, *keys, "ePayDate", YmdStrToDate(Note.PayDate));
    form->addRow(QStringLiteral("만기일은 언제입니까?"), ePayDate);
    auto* partner = new QHBoxLayout;
    eBp = new QLineEdit(this);
    eBp->setObjectName(QStringLiteral("eBp"));
    // The box only displays the partner. The name and the id change together through the button or
    // SetPartner, so they cannot drift apart by typing.
    MakeShowOnly(eBp);
    btnBp = new QToolButton(this);
    btnBp->setObjectName(QStringLiteral("btnBp"));
    btnBp->setText(QStringLiteral("..."));
    partner->addWidget(eBp, 1);
    partner->addWidget(btnBp);
    form->addRow(QStringLiteral("수취/지급거래처"), partner);
    btnOK = button(this, QStringLiteral("확인"), "btnOK");
    auto* cancel = button(this, QStringLiteral("취소"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    auto* related = new QLabel(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"), this);
    related->setObjectName(QStringLiteral("lblRelated"));
    mnuRelated = new QMenu(this);
    mnuRelated->setObjectName(QStringLiteral("mnuRelated"));
    connect(related, &QLabel::linkActivated, this, [this, related] { PopupMenuUnder(related, mnuRelated); });
    connect(mnuRelated->addAction(QStringLiteral("어음부가정보입력")), &QAction::triggered, this,
            [this] { RunGuarded([this] { EditNoteInfoClick(); }); });
    // The partner is looked up each time the function is called, so the reports follow a partner
    // chosen after the menu was built.
    AddNoteReports(mnuRelated, [this] { return Note.PartnerId; });
    buttons->addWidget(related);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    // Comes after eBp exists, because it writes the name into it. It also replaces the name stored
    // with the note by the partner's present one.
    SetPartner(Note.PartnerId);
    connect(btnBp, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            TBusiPartRecord record;
            // A cancelled choice returns false and leaves both the partner in Note and the text in
            // the box.
            if (SelectBusiPart(QString(), PickerFilter(), eBp->text(), true, record)) {
                Note.PartnerId = record.PKId;
                Note.PartnerName = record.ShortName;
                eBp->setText(record.ShortName);
            }
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveCarryOver(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Sets the partner by id, with three outcomes. Suppose the note names partner 7: if 7 is found,
// its current name is taken; if 7 no longer exists, the stored id and name stay; an unknown id 9,
// or 0, clears both.
void TfrmNoteTransferEditor::SetPartner(int64_t partnerId)
{
    TBusiPartRecord record;
    record.PKId = partnerId;
    if (partnerId > 0 && TdmBLL::GetBusiPartRecord(record)) {
        Note.PartnerId = record.PKId;
        Note.PartnerName = record.ShortName;
    } else if (partnerId <= 0 || partnerId != Note.PartnerId) {
        Note.PartnerId = 0;
        Note.PartnerName.clear();
    }
    // Otherwise the note's own partner was deleted since it was stored: the note keeps naming it
    // by the id and the name it was stored with.
    eBp->setText(Note.PartnerName);
}

// The extra information is kept with the note; its due date is not taken back, the dialog's own
// box being the one saved.
void TfrmNoteTransferEditor::EditNoteInfoClick()
{
    TNoteRecord info;
    info.PKId = Note.NoteId;
    // The number, amount and due date come from the boxes and not from Note, so the information
    // dialog shows edits that are not saved yet.
    info.NoteNumber = eNote->text();
    // An amount that does not parse goes in as 0 instead of stopping the user here. It is not
    // copied back, and SaveCarryOver still refuses the text.
    info.Amount = Money::parse(eAmount->text().trimmed()).value_or(Money());
    info.Publisher = Note.Publisher;
    info.PublishDate = Note.PublishDate;
    info.Payer = Note.Payer;
    info.PayDate = DateToYmdStr(ePayDate->date());
    if (!EditNoteInfo(info, this))
        return;
    // Held in Note until SaveCarryOver copies them out with the rest; leaving the editor with
    // Cancel loses them.
    Note.Publisher = info.Publisher;
    Note.PublishDate = info.PublishDate;
    Note.Payer = info.Payer;
}

// Gathers the boxes into a copy of Note, which supplies the ids, the partner and the extra
// information. Note is replaced and the dialog closed only after the save; a throw before that
// leaves the editor open for correction.
void TfrmNoteTransferEditor::SaveCarryOver()
{
    TNoteCarryOver work = Note;
    work.Kind = eNoteType1->isChecked() ? kNoteReceived : kNoteIssued;
    work.Date = eTransactDate->date();
    work.NoteNumber = eNote->text();
    work.Amount = typedAmount(eAmount->text());
    work.PayDate = DateToYmdStr(ePayDate->date());
    NoteCarryOverRules::Save(work);
    Note = work;
    accept();
}

TfrmNoteTransfer::TfrmNoteTransfer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmNoteTransfer"));
    setWindowTitle(QStringLiteral("어음이월처리"));
    resize(640, 400);
    auto* top = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    top->addWidget(tools);
    // Each toolbar action runs its member function inside RunGuarded, so the functions themselves
    // can let errors pass.
    const auto action = [&](const QString& caption, const char* name, void (TfrmNoteTransfer::*slot)()) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
    };
    action(QStringLiteral("등록"), "actNew", &TfrmNoteTransfer::NewNoteCarryOver);
    action(QStringLiteral("수정"), "actEdit", &TfrmNoteTransfer::EditNoteCarryOver);
    action(QStringLiteral("삭제"), "actDelete", &TfrmNoteTransfer::DeleteNoteCarryOver);
    DataView = readOnlyGrid(this, "DataView",
                            {QStringLiteral("어음구분"), QStringLiteral("수취/지급일"), QStringLiteral("어음번호"),
                             QStringLiteral("액면가"), QStringLiteral("만기일"), QStringLiteral("수취/지급거래처")});
    DataView->setSortingEnabled(true);
    top->addWidget(DataView, 1);
    connect(DataView, &QTableWidget::cellDoubleClicked, this, [this] { RunGuarded([this] { EditNoteCarryOver(); }); });
}

// Reads the list before the grid is touched, so a failed read leaves the old rows on screen.
void TfrmNoteTransfer::Reload()
{
    m_notes = NoteCarryOverRules::List();
    // Sorting has to be off while the cells go in. With it on, setting a cell in the sorted column
    // would move the row at once, and the remaining cells of that note would land in another row.
    DataView->setSortingEnabled(false);
    DataView->setRowCount(0);
    DataView->setRowCount(int(m_notes.size()));
    for (int r = 0; r < int(m_notes.size()); ++r) {
        const TNoteCarryOver& n = m_notes[size_t(r)];
        auto* kind = MakeGridCell(n.Kind == kNoteReceived ? QStringLiteral("받을어음") : QStringLiteral("지급어음"), false, false);
        // The user can sort this grid, so a grid row says nothing about the position in m_notes.
        // The payment id travels with the first cell instead, and CurrentPaymentId reads it from
        // there.
        kind->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(n.PaymentId));
        DataView->setItem(r, 0, kind);
        DataView->setItem(r, 1, MakeGridCell(DateToYmdStr(n.Date), false, false));
        DataView->setItem(r, 2, MakeGridCell(n.NoteNumber, false, false));
        DataView->setItem(r, 3, MakeGridCell(FormatAmount(n.Amount), false, true));
        DataView->setItem(r, 4, MakeGridCell(n.PayDate, false, false));
        DataView->setItem(r, 5, MakeGridCell(n.PartnerName, false, false));
    }
    DataView->setSortingEnabled(true);
}

// Returns 0 when no row is current; the edit and delete actions take any id not above 0 as nothing
// chosen.
int64_t TfrmNoteTransfer::CurrentPaymentId() const
{
    const int row = DataView->currentRow();
    return row >= 0 && DataView->item(row, 0) ? DataView->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
}

// The editor stores the note itself, so an accepted dialog means it is already in the database and
// the list only has to be read again.
void TfrmNoteTransfer::NewNoteCarryOver()
{
    TNoteCarryOver note;
    note.Date = QDate::currentDate();
    note.PayDate = DateToYmdStr(QDate::currentDate());
    TfrmNoteTransferEditor dialog(note, this);
    if (dialog.exec() == QDialog::Accepted)
        Reload();
}

void TfrmNoteTransfer::EditNoteCarryOver()
{
    const int64_t id = CurrentPaymentId();
    if (id <= 0)
        return;
    // Loaded by id at this moment instead of being taken from the list, so the editor starts from
    // what is stored now.
    TfrmNoteTransferEditor dialog(NoteCarryOverRules::Load(id), this);
    if (dialog.exec() == QDialog::Accepted)
        Reload();
}

void TfrmNoteTransfer::DeleteNoteCarryOver()
{
    const int64_t id = CurrentPaymentId();
    // The question is asked only when a row is chosen, as the id is tested first.
    if (id <= 0 || !AppNotifier().Ask(QStringLiteral("삭제 확인"), QStringLiteral("정말 삭제하시겠습니까?"), false))
        return;
    NoteCarryOverRules::Delete(id);
    Reload();
}

void ShowNoteTransfer()
{
    TfrmNoteTransfer screen(QApplication::activeWindow());
    if (RunGuarded([&] { screen.Reload(); }))
        screen.exec();
}

// Edits its own copy, Row, and stores nothing. After acceptance the list window takes Row and
// decides whether it may be stored.
TfrmReceivePayEtcTransferEditor::TfrmReceivePayEtcTransferEditor(const TEtcCarryOver& row, QWidget* parent)
    : QDialog(parent), Row(row)
{
    setObjectName(QStringLiteral("TfrmReceivePayEtcTransferEditor"));
    setWindowTitle(QStringLiteral("기타채권채무이월"));
    auto* form = new QFormLayout;
    // Creates a text box with its choose button, assigns both to the members passed by reference
    // and returns the line for the form.
    const auto withButton = [&](QLineEdit*& edit, QToolButton*& b, const char* editName, const char* buttonName) {
        auto* line = new QHBoxLayout;
        edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(buttonName));
        b->setText(QStringLiteral("..."));
        line->addWidget(edit, 1);
        line->addWidget(b);
        return line;
    };
    form->addRow(QStringLiteral("그룹명"), withButton(eGroupName, btnGroupName, "eGroupName", "btnGroupName"));
    form->addRow(QStringLiteral("관련항목"), withButton(eRefName, btnRefName, "eRefName", "btnRefName"));
    eAmt = new QLineEdit(FormatAmount(Row.Amount), this);
    eAmt->setObjectName(QStringLiteral("eAmt"));
    form->addRow(QStringLiteral("금액"), eAmt);
    auto* keys = new TKeyTable(this);
    eTrsDate = dateBox(this, *keys, "eTrsDate", YmdStrToDate(Row.Date));
    form->addRow(QStringLiteral("이월일자"), eTrsDate);
    btnOK = button(this, QStringLiteral("확인"), "btnOK");
    auto* cancel = button(this, QStringLiteral("취소"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    eGroupName->setText(Row.AccName);
    eRefName->setText(Row.RefName);
    // Both are chosen, never taken as typed: a group brings its related kind, a related item its id.
    MarkChoiceBox(eGroupName, QStringLiteral("그룹명"));
    MarkChoiceBox(eRefName, QStringLiteral("관련항목"));
    keys->On(eGroupName, Qt::Key_F12, [this] { RunGuarded([this] { ChooseGroup(); }); });
    keys->On(eRefName, Qt::Key_F12, [this] { RunGuarded([this] { ChooseRef(); }); });
    // textEdited fires for the user's typing and not for setText, so SetGroup may write the box
    // without calling itself again.
    connect(eGroupName, &QLineEdit::textEdited, this, [this](const QString& text) {
        // An emptied group is none: nothing related to it stays chosen.
        if (text.trimmed().isEmpty())
            SetGroup(QString(), 0);
    });
    // Typed text no longer stands for the item that was chosen, so its id and code go at the first
    // keystroke. ChooseRef fills the box through setText, which does not come here, so the id it
    // sets is kept.
    connect(eRefName, &QLineEdit::textEdited, this, [this] {
        Row.RefId = 0;
        Row.RefAlias.clear();
    });
    connect(btnGroupName, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseGroup(); }); });
    connect(btnRefName, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseRef(); }); });
    // Reaches the accept() below, which checks and collects the boxes before the dialog closes.
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A related item belongs to the kind of its group, so any change of group drops it; keeping the id
// would make it point into another table's records. This also happens when the same group is
// chosen again.
void TfrmReceivePayEtcTransferEditor::SetGroup(const QString& group, int refType)
{
    Row.AccName = group;
    Row.RefType = refType;
    Row.RefId = 0;
    Row.RefAlias.clear();
    eGroupName->setText(group);
    // Kind 0 means the group has nothing related: the box and its button are disabled and the box
    // says so. Otherwise the box is emptied for a new choice.
    const bool related = refType != 0;
    eRefName->setEnabled(related);
    btnRefName->setEnabled(related);
    eRefName->setText(related ? QString() : kRelatedNone);
}

void TfrmReceivePayEtcTransferEditor::ChooseGroup()
{
    // The account groups of the tab's side; the note groups stay with the note screen.
    const PickerFilter filter(Row.AccType == 1 ? QStringLiteral("(acct >= 1) and (acct <= 2)")
                                               : QStringLiteral("(acct >= 3) and (acct <= 4)"));
    // Filled by the picker and passed on together only after a choice; a cancelled picker changes
    // neither the group nor its related item.
    QString group;
    int refType = 0;
    if (SelectReceivePayEtcAcc2(QStringLiteral("그룹명(계정)을 선택하세요."), filter, QString(), true, group, refType))
        SetGroup(group, refType);
}

// The group's RefType decides whether partners, employees or credit cards are offered. Any other
// kind, including 0 for none, opens nothing.
void TfrmReceivePayEtcTransferEditor::ChooseRef()
{
    // Sets id, code and name in one place, so the three picker branches cannot leave them
    // describing different items.
    const auto take = [this](int64_t id, const QString& alias, const QString& name) {
        Row.RefId = id;
        Row.RefAlias = alias;
        eRefName->setText(name);
    };
    switch (Row.RefType) {
    case kJournalRefPartner: {
        TBusiPartRecord record;
        if (SelectBusiPart(QStringLiteral("관련 거래처를 선택하세요."), PickerFilter(), eRefName->text(), true, record))
            take(record.PKId, record.Alias, record.ShortName);
        return;
    }
    case kJournalRefEmployee: {
        TEmployee record;
        if (SelectEmployee(QStringLiteral("관련 사원을 선택하세요."), PickerFilter(), eRefName->text(), true, record))
            take(record.PKId, record.Alias, record.FullName);
        return;
    }
    case kJournalRefCard: {
        TCreditCardRecord record;
        if (SelectCreditCard(QStringLiteral("관련 신용카드를 선택하세요."), PickerFilter(), eRefName->text(), true, record))
            take(record.PKId, record.Alias, record.Name);
        return;
    }
    default: return;
    }
}

// Overrides the dialog's accept, so it closes only through these checks. A box with text that was
// not picked from its list stops it first; then a bad amount throws before QDialog::accept is
// reached, and the editor stays open.
void TfrmReceivePayEtcTransferEditor::accept()
{
    if (!RefuseUnchosenText(this, windowTitle()))
        return;
    RunGuarded([this] {
        Row.AccName = eGroupName->text();
        Row.RefName = eRefName->text();
        Row.Amount = typedAmount(eAmt->text());
        Row.Date = DateToYmdStr(eTrsDate->date());
        // The base class is named on purpose: a plain accept() would call this function again.
        QDialog::accept();
    });
}

// Shows receivables and payables on two tabs. A side is numbered 1 or 2, its rows are in
// m_rows[side - 1], and the grid of the shown tab is the one the actions work on.
TfrmReceivePayEtcTransfer::TfrmReceivePayEtcTransfer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmReceivePayEtcTransfer"));
    setWindowTitle(QStringLiteral("기타채권/채무 이월처리"));
    resize(640, 420);
    auto* top = new QVBoxLayout(this);
    auto* tools = new QToolBar(this);
    top->addWidget(tools);
    const auto action = [&](const QString& caption, const char* name, void (TfrmReceivePayEtcTransfer::*slot)()) {
        QAction* a = tools->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, slot] { RunGuarded([this, slot] { (this->*slot)(); }); });
    };
    action(QStringLiteral("추가"), "actNew", &TfrmReceivePayEtcTransfer::New);
    action(QStringLiteral("수정"), "actEdit", &TfrmReceivePayEtcTransfer::Edit);
    action(QStringLiteral("삭제"), "actDelete", &TfrmReceivePayEtcTransfer::Delete);
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    const QStringList headers = {QStringLiteral("그룹명(계정)"), QStringLiteral("관련항목코드"), QStringLiteral("관련항목명"),
                                 QStringLiteral("이월일자"), QStringLiteral("금액")};
    grid1 = readOnlyGrid(this, "grid1", headers);
    grid2 = readOnlyGrid(this, "grid2", headers);
    Tabs->addTab(grid1, QStringLiteral("기타채권"));
    Tabs->addTab(grid2, QStringLiteral("기타채무"));
    top->addWidget(Tabs, 1);
    for (QTableWidget* g : {grid1, grid2})
        connect(g, &QTableWidget::cellDoubleClicked, this, [this] { RunGuarded([this] { Edit(); }); });
    // New and Edit reach the editor through this function object. It returns true only after
    // acceptance and changes the passed row only then.
    RunDialog = [this](TEtcCarryOver& row) {
        TfrmReceivePayEtcTransferEditor dialog(row, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        row = dialog.Row;
        return true;
    };
}

// Turns the tab into its side: index 0 gives 1 and index 1 gives 2. Callers subtract 1 to index
// m_rows, so no other value may be returned.
int TfrmReceivePayEtcTransfer::AccType() const
{
    return Tabs->currentIndex() == 1 ? 2 : 1;
}

QTableWidget* TfrmReceivePayEtcTransfer::grid() const
{
    return AccType() == 1 ? grid1 : grid2;
}

// Refills both tabs, whichever is shown. Grid row r is entry r of that side's vector; Edit, Delete
// and Apply rely on this, so these grids must not be made sortable without giving the cells an id,
// as the note list does.
void TfrmReceivePayEtcTransfer::Reload()
{
    for (int side = 1; side <= 2; ++side) {
        std::vector<TEtcCarryOver>& rows = m_rows[side - 1];
        rows = EtcCarryOverRules::List(side);
        QTableWidget* g = side == 1 ? grid1 : grid2;
        g->setRowCount(0);
        g->setRowCount(int(rows.size()));
        for (int r = 0; r < int(rows.size()); ++r) {
            const TEtcCarryOver& row = rows[size_t(r)];
            g->setItem(r, 0, MakeGridCell(row.AccName, false, false));
            g->setItem(r, 1, MakeGridCell(row.RefAlias, false, false));
            g->setItem(r, 2, MakeGridCell(row.RefName, false, false));
            g->setItem(r, 3, MakeGridCell(row.Date, false, false));
            g->setItem(r, 4, MakeGridCell(FormatAmount(row.Amount), false, true));
        }
        g->resizeColumnsToContents();
    }
}

// Stores a new row when old is null, otherwise an update of old. Group, related kind and related
// id together must be unique on a side. With rows A and B, changing only A's amount passes because
// A itself is skipped, while changing A's group and item to those of B is refused.
void TfrmReceivePayEtcTransfer::Apply(const TEtcCarryOver* old, TEtcCarryOver row)
{
    // The check runs against the rows as last read, without asking the database again. AccType
    // must be 1 or 2 here, since it selects the vector.
    const std::vector<TEtcCarryOver>& rows = m_rows[row.AccType - 1];
    for (size_t i = 0; i < rows.size(); ++i) {
        const TEtcCarryOver& other = rows[i];
        const bool self = old && other.AccName == old->AccName && other.RefType == old->RefType && other.RefId == old->RefId;
        if (!self && other.AccName == row.AccName && other.RefType == row.RefType && other.RefId == row.RefId) {
            // Moves to the row that is already there, so the user sees what the new entry collides
            // with.
            grid()->setCurrentCell(int(i), 0);
            AppNotifier().Show(windowTitle(), kDuplicateMessage, Notifier::Icon::Warning);
            return;
        }
    }
    if (old)
        EtcCarryOverRules::Update(*old, row);
    else
        EtcCarryOverRules::Insert(row);
    Reload();
}

// The side is set before the dialog because the group picker filters by it, and once more
// afterwards because the dialog's result replaces the whole row.
void TfrmReceivePayEtcTransfer::New()
{
    TEtcCarryOver row;
    row.AccType = AccType();
    row.Date = DateToYmdStr(QDate::currentDate());
    if (RunDialog(row)) {
        row.AccType = AccType();
        Apply(nullptr, row);
    }
}

void TfrmReceivePayEtcTransfer::Edit()
{
    const int r = grid()->currentRow();
    const std::vector<TEtcCarryOver>& rows = m_rows[AccType() - 1];
    if (r < 0 || r >= int(rows.size()))
        return;
    // Copies, not references into the list: old has to keep the values as they were read, to
    // identify the row for the update, while the other copy is edited.
    const TEtcCarryOver old = rows[size_t(r)];
    TEtcCarryOver row = old;
    if (RunDialog(row)) {
        // An edit cannot move a row to the other side, whatever the dialog returned.
        row.AccType = old.AccType;
        Apply(&old, row);
    }
}

void TfrmReceivePayEtcTransfer::Delete()
{
    const int r = grid()->currentRow();
    const std::vector<TEtcCarryOver>& rows = m_rows[AccType() - 1];
    if (r < 0 || r >= int(rows.size()))
        return;
    // Passes the row straight from m_rows; the reference is valid until the Reload after it
    // replaces the vector.
    EtcCarryOverRules::Delete(rows[size_t(r)]);
    Reload();
}

void ShowReceivePayEtcTransfer()
{
    TfrmReceivePayEtcTransfer screen(QApplication::activeWindow());
    // The window appears only when both sides could be read.
    if (RunGuarded([&] { screen.Reload(); }))
        screen.exec();
}
