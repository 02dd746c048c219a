#include "stock/CarryOverWindows.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/SettlementKinds.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "stock/StockValueCalcWizard.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

const QString kNotANumber = QStringLiteral("숫자를 입력하십시오: '%1'");
const QString kRelatedNone = QStringLiteral("(관련항목 없음)");

// An amount typed into a grid or box; an empty text is 0, anything else that is no number is
// refused with a message instead of being stored as 0.
Money typedAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return Money();
    const std::optional<Money> value = Money::parse(text.trimmed());
    if (!value)
        throw AppError(kNotANumber.arg(text));
    return *value;
}

QTableWidgetItem* cell(const QString& text, bool editable, bool right)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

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

QDateEdit* dateBox(QWidget* parent, const char* name, const QDate& date)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setDate(date.isValid() ? date : QDate::currentDate());
    return box;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

bool ask(const QString& text)
{
    return AppNotifier().Confirm(QStringLiteral("찾기"), text);
}

} // namespace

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

    DataView = new QTableWidget(0, int(m_config.Headers.size()), this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setHorizontalHeaderLabels(m_config.Headers);
    DataView->verticalHeader()->setVisible(false);
    DataView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    top->addWidget(DataView, 1);
    auto* close = button(this, QStringLiteral("닫기"), "btnClose");
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    top->addLayout(bottom);

    connect(DataView, &QTableWidget::cellChanged, this, &TfrmCarryOverGrid::cellChanged);
    connect(eFind, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(btnFindPrior, &QPushButton::clicked, this, [this] { FindPrior(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, [this] { FindNext(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { RunGuarded([this] { Reload(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmCarryOverGrid::Reload()
{
    if (m_config.AddMissing)
        m_config.AddMissing(QDate::currentDate());
    m_rows = m_config.Rows();
    m_filling = true;
    DataView->setRowCount(0);
    DataView->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QStringList& cells = m_rows[size_t(r)].Cells;
        for (int c = 0; c < int(cells.size()); ++c) {
            const bool editable = std::count(m_config.Editable.begin(), m_config.Editable.end(), c) > 0;
            const bool numeric = std::count(m_config.Numeric.begin(), m_config.Numeric.end(), c) > 0;
            DataView->setItem(r, c, cell(cells[c], editable, numeric));
        }
    }
    m_filling = false;
}

void TfrmCarryOverGrid::cellChanged(int row, int column)
{
    if (m_filling)
        return;
    TCarryOverGridRow& stored = m_rows[size_t(row)];
    QStringList cells = stored.Cells;
    cells[column] = DataView->item(row, column)->text();
    const bool numeric = std::count(m_config.Numeric.begin(), m_config.Numeric.end(), column) > 0;
    const bool ok = RunGuarded([&] {
        if (numeric)
            cells[column] = FormatAmount(typedAmount(cells[column]));
        else
            cells[column] = DateToYmdStr([&] {
                const QDate d = YmdStrToDate(cells[column].trimmed());
                if (!d.isValid())
                    throw AppError(kBadDateMessage);
                return d;
            }());
        m_config.Store(stored.PKId, cells);
    });
    // A refused value goes back to what is stored.
    if (ok)
        stored.Cells = cells;
    m_filling = true;
    DataView->item(row, column)->setText(stored.Cells[column]);
    m_filling = false;
}

bool TfrmCarryOverGrid::matches(int row) const
{
    const QStringList words = eFind->text().trimmed().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString text = m_rows[size_t(row)].Cells.mid(0, 3).join(u';');
    return std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w, Qt::CaseSensitive); });
}

bool TfrmCarryOverGrid::find(bool forward)
{
    const int start = DataView->currentRow();
    const int count = DataView->rowCount();
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? start + (forward ? 1 : -1) : (forward ? 0 : count - 1);
        for (int r = from; r >= 0 && r < count; r += forward ? 1 : -1)
            if (matches(r)) {
                DataView->setCurrentCell(r, 0);
                DataView->setFocus();
                return true;
            }
        if (pass == 0 &&
            !ask(forward ? QStringLiteral("더 이상 일치하는 값을 찾을 수 없습니다.\r처음부터 다시 찾기를 시작합니다.")
                         : QStringLiteral("더 이상 일치하는 값을 찾을 수 없습니다.\r마지막부터 다시 찾기를 시작합니다.")))
            break;
    }
    return false;
}

bool TfrmCarryOverGrid::FindNext()
{
    if (eFind->text().isEmpty())
        return false;
    return find(true);
}

bool TfrmCarryOverGrid::FindPrior()
{
    return find(false);
}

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
    c.AddMissing = &CarryOverRules::AddMissingStockRows;
    c.Rows = &CarryOverRules::StockRows;
    c.Store = [](int64_t pkid, const QStringList& cells) {
        CarryOverRules::SaveStockRow(pkid, cells[4], typedAmount(cells[5]), typedAmount(cells[6]));
    };
    return c;
}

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
    c.AddMissing = &CarryOverRules::AddMissingPartnerRows;
    c.Rows = &CarryOverRules::PartnerRows;
    c.Store = [](int64_t pkid, const QStringList& cells) {
        CarryOverRules::SavePartnerRow(pkid, cells[2], typedAmount(cells[3]), typedAmount(cells[4]));
    };
    return c;
}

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
    c.AddMissing = &CarryOverRules::AddMissingBankRows;
    c.Rows = &CarryOverRules::BankRows;
    c.Store = [](int64_t pkid, const QStringList& cells) {
        CarryOverRules::SaveBankRow(pkid, cells[3], typedAmount(cells[4]));
    };
    return c;
}

namespace {

void showGrid(TCarryOverGridConfig config)
{
    TfrmCarryOverGrid screen(std::move(config), QApplication::activeWindow());
    if (RunGuarded([&] { screen.Reload(); }))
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

TfrmCashTransfer::TfrmCashTransfer(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCashTransfer"));
    setWindowTitle(QStringLiteral("현금이월처리"));
    QDate date;
    Money amount;
    CarryOverRules::LoadCash(date, amount);
    auto* form = new QFormLayout;
    eTransferDate = dateBox(this, "eTransferDate", date);
    eTransferAmount = new QLineEdit(date.isValid() ? FormatAmount(amount) : QStringLiteral("0"), this);
    eTransferAmount->setObjectName(QStringLiteral("eTransferAmount"));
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
    connect(eTransferAmount, &QLineEdit::editingFinished, this, [this] {
        if (!Money::parse(eTransferAmount->text().trimmed()))
            eTransferAmount->setText(QStringLiteral("0"));
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { Save(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCashTransfer::Save()
{
    CarryOverRules::SaveCash(eTransferDate->date(), typedAmount(eTransferAmount->text()));
    accept();
}

void ShowCashTransfer()
{
    std::unique_ptr<TfrmCashTransfer> dialog;
    if (RunGuarded([&] { dialog = std::make_unique<TfrmCashTransfer>(QApplication::activeWindow()); }))
        dialog->exec();
}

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
    kinds->addWidget(eNoteType1);
    kinds->addWidget(eNoteType2);
    form->addRow(QStringLiteral("어음구분"), kinds);
    eTransactDate = dateBox(this, "eTransactDate", Note.Date);
    form->addRow(QStringLiteral("이월일자(수취/발행일자)"), eTransactDate);
    eNote = new QLineEdit(Note.NoteNumber, this);
    eNote->setObjectName(QStringLiteral("eNote"));
    form->addRow(QStringLiteral("어음번호는?"), eNote);
    eAmount = new QLineEdit(FormatAmount(Note.Amount), this);
    eAmount->setObjectName(QStringLiteral("eAmount"));
    form->addRow(QStringLiteral("금액은 얼마입니까?"), eAmount);
    ePayDate = dateBox(this, "ePayDate", YmdStrToDate(Note.PayDate));
    form->addRow(QStringLiteral("만기일은 언제입니까?"), ePayDate);
    auto* partner = new QHBoxLayout;
    eBp = new QLineEdit(this);
    eBp->setObjectName(QStringLiteral("eBp"));
    eBp->setReadOnly(true);
    btnBp = new QToolButton(this);
    btnBp->setObjectName(QStringLiteral("btnBp"));
    btnBp->setText(QStringLiteral("..."));
    partner->addWidget(eBp, 1);
    partner->addWidget(btnBp);
    form->addRow(QStringLiteral("수취/지급거래처"), partner);
    btnOK = button(this, QStringLiteral("확인"), "btnOK");
    auto* cancel = button(this, QStringLiteral("취소"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(buttons);
    SetPartner(Note.PartnerId);
    connect(btnBp, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            TBusiPartRecord record;
            if (PickPartner(QString(), QString(), eBp->text(), record, true)) {
                Note.PartnerId = record.PKId;
                Note.PartnerName = record.ShortName;
                eBp->setText(record.ShortName);
            }
        });
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveCarryOver(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmNoteTransferEditor::SetPartner(int64_t partnerId)
{
    TBusiPartRecord record;
    record.PKId = partnerId;
    if (partnerId <= 0 || !TdmBLL::GetBusiPartRecord(record))
        record = TBusiPartRecord();
    Note.PartnerId = record.PKId;
    Note.PartnerName = record.ShortName;
    eBp->setText(record.ShortName);
}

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

void TfrmNoteTransfer::Reload()
{
    m_notes = NoteCarryOverRules::List();
    DataView->setSortingEnabled(false);
    DataView->setRowCount(0);
    DataView->setRowCount(int(m_notes.size()));
    for (int r = 0; r < int(m_notes.size()); ++r) {
        const TNoteCarryOver& n = m_notes[size_t(r)];
        auto* kind = cell(n.Kind == kNoteReceived ? QStringLiteral("받을어음") : QStringLiteral("지급어음"), false, false);
        kind->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(n.PaymentId));
        DataView->setItem(r, 0, kind);
        DataView->setItem(r, 1, cell(DateToYmdStr(n.Date), false, false));
        DataView->setItem(r, 2, cell(n.NoteNumber, false, false));
        DataView->setItem(r, 3, cell(FormatAmount(n.Amount), false, true));
        DataView->setItem(r, 4, cell(n.PayDate, false, false));
        DataView->setItem(r, 5, cell(n.PartnerName, false, false));
    }
    DataView->setSortingEnabled(true);
}

int64_t TfrmNoteTransfer::CurrentPaymentId() const
{
    const int row = DataView->currentRow();
    return row >= 0 && DataView->item(row, 0) ? DataView->item(row, 0)->data(Qt::UserRole).toLongLong() : 0;
}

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
    TfrmNoteTransferEditor dialog(NoteCarryOverRules::Load(id), this);
    if (dialog.exec() == QDialog::Accepted)
        Reload();
}

void TfrmNoteTransfer::DeleteNoteCarryOver()
{
    const int64_t id = CurrentPaymentId();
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

TfrmReceivePayEtcTransferEditor::TfrmReceivePayEtcTransferEditor(const TEtcCarryOver& row, QWidget* parent)
    : QDialog(parent), Row(row)
{
    setObjectName(QStringLiteral("TfrmReceivePayEtcTransferEditor"));
    setWindowTitle(QStringLiteral("기타채권채무이월"));
    auto* form = new QFormLayout;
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
    eTrsDate = dateBox(this, "eTrsDate", YmdStrToDate(Row.Date));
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
    connect(btnGroupName, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseGroup(); }); });
    connect(btnRefName, &QToolButton::clicked, this, [this] { RunGuarded([this] { ChooseRef(); }); });
    connect(btnOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmReceivePayEtcTransferEditor::SetGroup(const QString& group, int refType)
{
    Row.AccName = group;
    Row.RefType = refType;
    Row.RefId = 0;
    Row.RefAlias.clear();
    eGroupName->setText(group);
    const bool related = refType != 0;
    eRefName->setEnabled(related);
    btnRefName->setEnabled(related);
    eRefName->setText(related ? QString() : kRelatedNone);
}

void TfrmReceivePayEtcTransferEditor::ChooseGroup()
{
    // The account groups of the tab's side with their related kind.
    QStringList labels;
    std::vector<std::pair<QString, int>> groups;
    for (DataSet ds = OpenDataSet(TSQLStatement("select groupname, max(reftype) from inoutaccount where acct in (:a:, "
                                                ":b:) and groupname <> '' group by groupname order by groupname")
                                      .SetInt64("a", Row.AccType == 1 ? 1 : 3)
                                      .SetInt64("b", Row.AccType == 1 ? 2 : 4));
         !ds.Eof(); ds.Next()) {
        groups.emplace_back(ds.AsString(0), ds.AsInteger(1));
        labels << ds.AsString(0);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, windowTitle(), QStringLiteral("그룹명(계정)을 선택하세요."), labels,
                                                 0, false, &ok);
    if (!ok)
        return;
    for (const auto& [name, refType] : groups)
        if (name == chosen)
            SetGroup(name, refType);
}

void TfrmReceivePayEtcTransferEditor::ChooseRef()
{
    if (Row.RefType == 1) {
        TBusiPartRecord record;
        if (PickPartner(QStringLiteral("관련 거래처를 선택하세요."), QString(), eRefName->text(), record, true)) {
            Row.RefId = record.PKId;
            Row.RefAlias = record.Alias;
            eRefName->setText(record.ShortName);
        }
        return;
    }
    if (Row.RefType != 2 && Row.RefType != 3)
        return;
    const bool employee = Row.RefType == 2;
    std::vector<std::tuple<int64_t, QString, QString>> rows;
    QStringList labels;
    for (DataSet ds = OpenDataSet(TSQLStatement(employee ? "select pkid, alias, fullname from employee order by alias"
                                                         : "select pkid, alias, name from creditcard order by alias"));
         !ds.Eof(); ds.Next()) {
        rows.emplace_back(ds.AsInt64(0), ds.AsString(1), ds.AsString(2));
        labels << ds.AsString(1) + QStringLiteral("  ") + ds.AsString(2);
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(
        this, windowTitle(), employee ? QStringLiteral("관련 사원을 선택하세요.") : QStringLiteral("관련 신용카드를 선택하세요."),
        labels, 0, false, &ok);
    const int index = int(labels.indexOf(chosen));
    if (!ok || index < 0)
        return;
    Row.RefId = std::get<0>(rows[size_t(index)]);
    Row.RefAlias = std::get<1>(rows[size_t(index)]);
    eRefName->setText(std::get<2>(rows[size_t(index)]));
}

void TfrmReceivePayEtcTransferEditor::accept()
{
    RunGuarded([this] {
        Row.AccName = eGroupName->text();
        Row.RefName = eRefName->text();
        Row.Amount = typedAmount(eAmt->text());
        Row.Date = DateToYmdStr(eTrsDate->date());
        QDialog::accept();
    });
}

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
    RunDialog = [this](TEtcCarryOver& row) {
        TfrmReceivePayEtcTransferEditor dialog(row, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        row = dialog.Row;
        return true;
    };
}

int TfrmReceivePayEtcTransfer::AccType() const
{
    return Tabs->currentIndex() == 1 ? 2 : 1;
}

QTableWidget* TfrmReceivePayEtcTransfer::grid() const
{
    return AccType() == 1 ? grid1 : grid2;
}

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
            g->setItem(r, 0, cell(row.AccName, false, false));
            g->setItem(r, 1, cell(row.RefAlias, false, false));
            g->setItem(r, 2, cell(row.RefName, false, false));
            g->setItem(r, 3, cell(row.Date, false, false));
            g->setItem(r, 4, cell(FormatAmount(row.Amount), false, true));
        }
        g->resizeColumnsToContents();
    }
}

void TfrmReceivePayEtcTransfer::Apply(const TEtcCarryOver* old, const TEtcCarryOver& row)
{
    const std::vector<TEtcCarryOver>& rows = m_rows[row.AccType - 1];
    for (size_t i = 0; i < rows.size(); ++i) {
        const TEtcCarryOver& other = rows[i];
        const bool self = old && other.AccName == old->AccName && other.RefType == old->RefType && other.RefId == old->RefId;
        if (!self && other.AccName == row.AccName && other.RefType == row.RefType && other.RefId == row.RefId) {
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
    const TEtcCarryOver old = rows[size_t(r)];
    TEtcCarryOver row = old;
    if (RunDialog(row)) {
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
    EtcCarryOverRules::Delete(rows[size_t(r)]);
    Reload();
}

void ShowReceivePayEtcTransfer()
{
    TfrmReceivePayEtcTransfer screen(QApplication::activeWindow());
    if (RunGuarded([&] { screen.Reload(); }))
        screen.exec();
}
