#include "money/InOutEditor.h"

#include "money/InOutRules.h"
#include "money/MoneyPickers.h"
#include "money/SettlementDialogs.h"
#include "money/SettlementList.h"

#include "masters/Pickers.h"
#include "masters/SaveQuestion.h"
#include "shell/Remark.h"
#include "shell/Targets.h"
#include "shell/common/GridLayout.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "trade/rules/VoucherPanels.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/Rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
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

enum { kCashAction, kBankAction, kNoteAction, kCardAction };

QPushButton* linkButton(QWidget* owner, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QString whole(Money m)
{
    return m.format(0, true);
}

} // namespace

TfrmInOutEditor::TfrmInOutEditor() : m_doc(kInOutVoucher, QDate::currentDate())
{
    setObjectName(QStringLiteral("frmInOutEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(CompanyLegalName.isEmpty() ? kInOutEditorCaption
                                              : QStringLiteral("%1 - %2").arg(kInOutEditorCaption, CompanyLegalName));

    auto action = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    actAppendCash = action("actAppendCash", QStringLiteral("현금"), QKeySequence(Qt::CTRL | Qt::Key_1));
    actAppendBank = action("actAppendBank", QStringLiteral("은행"), QKeySequence(Qt::CTRL | Qt::Key_2));
    actAppendNote = action("actAppendNote", QStringLiteral("어음"), QKeySequence(Qt::CTRL | Qt::Key_3));
    actAppendCard = action("actAppendCard", QStringLiteral("카드"), QKeySequence(Qt::CTRL | Qt::Key_4));
    actModifyPayment = action("actModifyPayment", QStringLiteral("선택한 대금결제 수정"));
    actDeletePayment = action("actDeletePayment", QStringLiteral("선택한 대금결제 삭제"));
    actSaveAndClose = action("actSaveAndClose", QStringLiteral("저장후닫기"));
    actSaveAndClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    actEditMemo = action("actEditMemo", QStringLiteral("메모사항"), QKeySequence(Qt::CTRL | Qt::Key_M));
    actSelectInOutAccount = action("actSelectInOutAccount", QStringLiteral("입출금항목 선택"));
    actSelectRef = action("actSelectRef", QStringLiteral("관련항목 선택"));

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 36, 8, 8);
    auto* header = new QLabel(QStringLiteral("기타입출금"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    QFont big = header->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    header->setFont(big);
    header->setGeometry(12, 6, 200, 26);
    lblTransactId = new QLabel(this);
    lblTransactId->setObjectName(QStringLiteral("lblTransactId"));
    lblTransactId->setGeometry(220, 10, 200, 20);

    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("일자"), this), 0, 0);
    eTransactDate = new QDateEdit(this);
    eTransactDate->setObjectName(QStringLiteral("eTransactDate"));
    eTransactDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    eTransactDate->setCalendarPopup(true);
    grid->addWidget(eTransactDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("입출금항목"), this), 1, 0);
    eInOutAccount = new QLineEdit(this);
    eInOutAccount->setObjectName(QStringLiteral("eInOutAccount"));
    btnFindInOutAccount = new QToolButton(this);
    btnFindInOutAccount->setObjectName(QStringLiteral("btnFindInOutAccount"));
    btnFindInOutAccount->setText(QStringLiteral("…"));
    auto* accRow = new QHBoxLayout;
    accRow->addWidget(eInOutAccount, 1);
    accRow->addWidget(btnFindInOutAccount);
    grid->addLayout(accRow, 1, 1);
    lblRelated = linkButton(this, "lblRelated", QStringLiteral("관련항목 >>"));
    grid->addWidget(lblRelated, 2, 0);
    eRef = new QLineEdit(this);
    eRef->setObjectName(QStringLiteral("eRef"));
    btnFindRef = new QToolButton(this);
    btnFindRef->setObjectName(QStringLiteral("btnFindRef"));
    btnFindRef->setText(QStringLiteral("…"));
    auto* refRow = new QHBoxLayout;
    refRow->addWidget(eRef, 1);
    refRow->addWidget(btnFindRef);
    grid->addLayout(refRow, 2, 1);

    auto* info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("AccountInfo"));
    auto* infoGrid = new QGridLayout(info);
    auto infoRow = [&](int row, const QString& caption, QLabel*& value, const char* name) {
        infoGrid->addWidget(new QLabel(caption, info), row, 0);
        value = new QLabel(info);
        value->setObjectName(QLatin1String(name));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        infoGrid->addWidget(value, row, 1);
    };
    infoRow(0, QStringLiteral("최종발생일:"), lblLastTransact, "lblLastTransact");
    infoRow(1, QStringLiteral("이달의 누계:"), lblMonthlyTotal, "lblMonthlyTotal");
    infoRow(2, QStringLiteral("올해의 누계:"), lblYearlyTotal, "lblYearlyTotal");
    infoRow(3, QStringLiteral("현금시재:"), lblCashOnHand, "lblCashOnHand");
    grid->addWidget(info, 0, 2, 3, 1);

    auto* payRow = new QHBoxLayout;
    top->addLayout(payRow, 1);
    auto* payBox = new QVBoxLayout;
    payRow->addLayout(payBox, 1);
    auto* links = new QHBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("대금결제:"), this));
    lblCash = linkButton(this, "lblCash", QStringLiteral("현금"));
    lblBank = linkButton(this, "lblBank", QStringLiteral("은행"));
    lblNote = linkButton(this, "lblNote", QStringLiteral("어음"));
    lblCard = linkButton(this, "lblCard", QStringLiteral("카드"));
    for (QPushButton* b : {lblCash, lblBank, lblNote, lblCard})
        links->addWidget(b);
    links->addStretch(1);
    lblPayment = new QLabel(this);
    lblPayment->setObjectName(QStringLiteral("lblPayment"));
    links->addWidget(lblPayment);
    payBox->addLayout(links);
    ePayment = new TSettlementList(this);
    ePayment->SetActions(actAppendCash, actAppendBank, actAppendNote, actAppendCard, actModifyPayment, actDeletePayment);
    payBox->addWidget(ePayment, 1);

    auto* buttons = new QVBoxLayout;
    payRow->addLayout(buttons);
    Label35 = linkButton(this, "Label35", QStringLiteral("메모사항"));
    btnSave = new QPushButton(QStringLiteral("저장후닫기"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSaveNew = new QPushButton(QStringLiteral("저장후추가"), this);
    btnSaveNew->setObjectName(QStringLiteral("btnSaveNew"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(Label35);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnSaveNew);
    buttons->addWidget(btnCancel);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("최근 기타입출금 내역"), this, [this] { showRelatedReport(0); });
    PopupMenu1->addAction(QStringLiteral("기타입출금집계표"), this, [this] { showRelatedReport(1); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("최근 현금 입출금 내역"), this, [this] { showRelatedReport(2); });

    auto guarded = [this](QAction* a, void (TfrmInOutEditor::*slot)()) {
        connect(a, &QAction::triggered, this, [this, slot] { RunGuarded([&] { (this->*slot)(); }); });
    };
    connect(actAppendCash, &QAction::triggered, this, [this] { RunGuarded([&] { appendPayment(kCashAction); }); });
    connect(actAppendBank, &QAction::triggered, this, [this] { RunGuarded([&] { appendPayment(kBankAction); }); });
    connect(actAppendNote, &QAction::triggered, this, [this] { RunGuarded([&] { appendPayment(kNoteAction); }); });
    connect(actAppendCard, &QAction::triggered, this, [this] { RunGuarded([&] { appendPayment(kCardAction); }); });
    guarded(actModifyPayment, &TfrmInOutEditor::modifyPayment);
    guarded(actDeletePayment, &TfrmInOutEditor::deletePayment);
    guarded(actSelectInOutAccount, &TfrmInOutEditor::selectAccount);
    guarded(actSelectRef, &TfrmInOutEditor::selectRelated);
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        if (SaveSlip()) {
            m_cancelled = true;
            close();
        }
    });
    connect(actEditMemo, &QAction::triggered, this, [this] {
        QString memo = m_doc.SlipRemark;
        if (EditRemark(memo, this))
            m_doc.SlipRemark = memo;
    });
    connect(lblCash, &QPushButton::clicked, actAppendCash, &QAction::trigger);
    connect(lblBank, &QPushButton::clicked, actAppendBank, &QAction::trigger);
    connect(lblNote, &QPushButton::clicked, actAppendNote, &QAction::trigger);
    connect(lblCard, &QPushButton::clicked, actAppendCard, &QAction::trigger);
    connect(Label35, &QPushButton::clicked, actEditMemo, &QAction::trigger);
    connect(btnFindInOutAccount, &QToolButton::clicked, actSelectInOutAccount, &QAction::trigger);
    connect(btnFindRef, &QToolButton::clicked, actSelectRef, &QAction::trigger);
    connect(btnSave, &QPushButton::clicked, actSaveAndClose, &QAction::trigger);
    connect(btnSaveNew, &QPushButton::clicked, this, [this] { SaveAndNew(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        close();
    });
    connect(lblRelated, &QPushButton::clicked, this, [this] { PopupMenu1->popup(lblRelated->mapToGlobal(QPoint(0, lblRelated->height()))); });
    connect(eTransactDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing && d.isValid())
            m_doc.SetDate(d);
    });
    // Typing in a field drops its choice; showing a choice keeps it.
    connect(eInOutAccount, &QLineEdit::textEdited, this, [this] {
        if (m_account.PKId > 0)
            ChooseAccount(TInOutAccount());
    });
    connect(eRef, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetInOutRelated(m_doc, 0, QString(), text);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{eTransactDate, eInOutAccount, eRef, ePayment})
        w->installEventFilter(this);
    SizeFirstOpening(this);
}

void TfrmInOutEditor::Open(int64_t transactId, const QDate& date)
{
    load(transactId, date.isValid() ? date : QDate::currentDate());
    m_cancelled = false;
    show();
    eTransactDate->setFocus();
}

void TfrmInOutEditor::load(int64_t transactId, const QDate& date)
{
    m_doc = transactId > 0 ? TVoucherDocument::Load(transactId) : TVoucherDocument(kInOutVoucher, date);
    m_account = TInOutAccount();
    m_slipKind = 0;
    if (m_doc.InOut.AccountId > 0) {
        m_account.PKId = m_doc.InOut.AccountId;
        TdmBLL::GetInOutAccountRecord(m_account);
        if (m_account.Name.isEmpty() && m_account.Alias.isEmpty())
            m_account = TInOutAccount();
        m_slipKind = InOutSlipKind(m_account);
        m_doc.InOut.RefType = m_account.RefType;
    }
    showAll();
}

void TfrmInOutEditor::showAll()
{
    m_showing = true;
    lblTransactId->setText(m_doc.IsNew() ? QStringLiteral("(새 전표)")
                                         : QStringLiteral("(전표번호: %1)").arg(m_doc.TransactId()));
    eTransactDate->setDate(m_doc.Date());
    eInOutAccount->setText(m_account.Name);
    eRef->setText(m_doc.InOut.RefName);
    m_showing = false;
    showPayments();
    showAccountInfo();
}

void TfrmInOutEditor::showPayments()
{
    ePayment->Show(m_doc);
    calcPaymentTotal();
}

void TfrmInOutEditor::calcPaymentTotal()
{
    m_doc.InOut.Amount = InOutSlipAmount(m_doc);
    lblPayment->setText(FormatAmount(m_doc.InOut.Amount));
}

void TfrmInOutEditor::showAccountInfo()
{
    const int64_t id = m_account.PKId;
    const QDate last = id > 0 ? TdmBLL::GetLastInOutDate(id) : QDate();
    lblLastTransact->setText(last.isValid() ? DateToYmdStr(last) : kNoTransaction);
    lblMonthlyTotal->setText(whole(id > 0 ? TdmBLL::GetInOutMonthTotal(id, m_doc.Date()) : Money()));
    lblYearlyTotal->setText(whole(id > 0 ? TdmBLL::GetInOutYearTotal(id, m_doc.Date()) : Money()));
    lblCashOnHand->setText(whole(TdmBLL::GetCashOnHand()));
}

void TfrmInOutEditor::ChooseAccount(const TInOutAccount& account)
{
    m_account = account;
    const int kind = InOutSlipKind(account);
    if (account.PKId <= 0 || kind != 0)
        m_slipKind = kind;
    SetInOutAccount(m_doc, account);
    m_showing = true;
    eInOutAccount->setText(account.Name);
    eRef->clear();
    m_showing = false;
    calcPaymentTotal();
    showAccountInfo();
}

void TfrmInOutEditor::ChooseRelated(int64_t id, const QString& alias, const QString& name, Money)
{
    SetInOutRelated(m_doc, id, alias, name);
    m_showing = true;
    eRef->setText(name);
    m_showing = false;
}

void TfrmInOutEditor::selectAccount()
{
    eInOutAccount->setFocus();
    TInOutAccount chosen = m_account;
    if (SelectInOutAccount(QString(), PickerFilter::None(), QString(), true, chosen))
        ChooseAccount(chosen);
}

void TfrmInOutEditor::selectRelated()
{
    eRef->setFocus();
    if (m_account.PKId <= 0)
        return;
    const QString text = eRef->text();
    switch (m_account.RefType) {
    case 1: {
        TBusiPartRecord r;
        if (SelectBusiPart(QStringLiteral("입출금과 관련된 업체를 선택하세요."), PickerFilter::None(), text, true, r))
            ChooseRelated(r.PKId, r.Alias, r.ShortName);
        break;
    }
    case 2: {
        TEmployee r;
        if (SelectEmployee(QStringLiteral("입출금을 담당하는 사원을 선택하세요."), PickerFilter::None(), text, true, r))
            ChooseRelated(r.PKId, r.Alias, r.FullName);
        break;
    }
    case 3: {
        TCreditCardRecord r;
        if (SelectCreditCard(QStringLiteral("입출금과 관련된 카드를 선택하세요."), PickerFilter::None(), text, true, r))
            ChooseRelated(r.PKId, r.Alias, r.Name);
        break;
    }
    case 4: {
        TNoteRecord r;
        const QString prompt = QStringLiteral("입출금과 관련된 어음을 선택하세요.");
        bool chosen = false;
        if (m_account.GroupName == kAccNoteReceivable)
            chosen = SelectOwnedNote(prompt, PickerFilter::None(), QString(), true, r);
        else if (m_account.GroupName == kAccNotePayable)
            chosen = SelectIssuedNote(prompt, PickerFilter::None(), QString(), true, r);
        if (chosen) {
            m_doc.PutNote(r);
            ChooseRelated(r.PKId, QString(), r.NoteNumber, r.Amount);
        }
        break;
    }
    default: break;
    }
}

void TfrmInOutEditor::appendPayment(int action)
{
    const TInOutKinds kinds = InOutProposedKinds(m_slipKind);
    const int kind[] = {kinds.Cash, kinds.Bank, kinds.Note, kinds.Card};
    if (ePayment->AddLine(m_doc, kind[action], Money()))
        calcPaymentTotal();
}

void TfrmInOutEditor::modifyPayment()
{
    if (ePayment->EditSelected(m_doc))
        calcPaymentTotal();
}

void TfrmInOutEditor::deletePayment()
{
    if (ePayment->DeleteSelected(m_doc))
        calcPaymentTotal();
}

bool TfrmInOutEditor::SaveSlip()
{
    calcPaymentTotal();
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_doc.Save();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        return ShowSaveFailure(kInOutEditorCaption, e);
    }
    lblTransactId->setText(QStringLiteral("(전표번호: %1)").arg(m_doc.TransactId()));
    showPayments();
    return true;
}

void TfrmInOutEditor::SaveAndNew()
{
    if (!SaveSlip())
        return;
    const QDate date = m_doc.Date();
    RunGuarded([&] { load(0, date); });
    m_cancelled = false;
    eTransactDate->setFocus();
}

void TfrmInOutEditor::showRelatedReport(int which)
{
    // The income/expense detail (of the voucher's account when one is chosen: its kind decides
    // which lines the detail lists) and summary and the cash book, for the month up to the
    // voucher's date.
    static const int targets[] = {110101, 120101, 60101};
    const QDate to = eTransactDate->date();
    OpenPeriodTarget(targets[which], m_account.PKId, to.addMonths(-1), to);
}

void TfrmInOutEditor::closeEvent(QCloseEvent* event)
{
    bool ask = false;
    if (!m_cancelled)
        RunGuarded([&] { ask = InOutNeedsSaving(m_doc); });
    if (ask) {
        switch (AskSaveChanges(this, kInOutEditorCaption)) {
        case TSaveAnswer::Yes:
            if (!SaveSlip()) {
                event->ignore();
                return;
            }
            break;
        case TSaveAnswer::No: break;
        case TSaveAnswer::Cancel: event->ignore(); return;
        }
    }
    event->accept();
}

void TfrmInOutEditor::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintTitleGradient(this);
}

bool TfrmInOutEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && KeepsUnchosenFocus(this, event)) {
        if (watched == eInOutAccount)
            HoldFocusWhileUnchosen(eInOutAccount, m_account.PKId);
        else if (watched == eRef)
            HoldFocusWhileUnchosen(eRef, m_doc.InOut.RefId);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F12 && watched == eInOutAccount) {
            actSelectInOutAccount->trigger();
            return true;
        }
        if (key->key() == Qt::Key_F12 && watched == eRef) {
            actSelectRef->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (watched == ePayment && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            actModifyPayment->trigger();
            return true;
        }
        if (watched == ePayment && key->key() == Qt::Key_Delete) {
            actDeletePayment->trigger();
            return true;
        }
        if (watched != ePayment && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TfrmInOutEditor* ShowInOutEditorOnDate(int64_t transactId, const QDate& date)
{
    if (NoPermission(kInOutVoucherRight))
        return nullptr;
    auto* w = new TfrmInOutEditor;
    if (!RunGuarded([&] { w->Open(transactId, date); })) {
        delete w;
        return nullptr;
    }
    return w;
}

TfrmInOutEditor* ShowInOutEditor(int64_t transactId)
{
    return ShowInOutEditorOnDate(transactId, QDate());
}

void RegisterInOutEditor()
{
    TdmBLL::RegisterVoucherOpener(VoucherEditor::InOut,
                                  [](int64_t transactId, const QDate& date) { ShowInOutEditorOnDate(transactId, date); });
}
