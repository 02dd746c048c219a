/*
 * Shows and edits one income or expense voucher over its document. Loading takes the account from
 * the document, derives the slip kind (1 receiving, 2 paying, 0 undecided) and refreshes the
 * window; choosing an account or a related item writes to the document first and then to the box.
 * Typing over a choice drops its id but keeps the text, and leaving such a box holds the focus.
 * The slip kind decides which settlement kinds are proposed, and the voucher's amount is summed
 * again from the lines whenever the totals are shown.
 */
#include "money/InOutEditor.h"

#include "money/InOutRules.h"
#include "money/MoneyPickers.h"
#include "money/SettlementDialogs.h"

#include "masters/Pickers.h"
#include "shell/Targets.h"
#include "shell/common/GridLayout.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "trade/rules/VoucherPanels.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Rights.h"

#include <QAction>
#include <QFocusEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString whole(Money m)
{
    return m.format(0, true);
}

// A free function, because the base constructor takes the texts before this class has members to
// build them with.
TVoucherWindowTexts inOutTexts()
{
    TVoucherWindowTexts t;
    t.Title = kInOutEditorCaption;
    t.Header = QStringLiteral("기타입출금");
    t.ModifySettlementText = QStringLiteral("선택한 대금결제 수정");
    t.DeleteSettlementText = QStringLiteral("선택한 대금결제 삭제");
    t.SaveAndCloseText = QStringLiteral("저장후닫기");
    t.MemoText = QStringLiteral("메모사항");
    return t;
}

} // namespace

// The order matters: buildKeys and the find buttons use the actions made at the top, and the boxes
// have to be built before they are connected.
TfrmInOutEditor::TfrmInOutEditor() : TVoucherWindow(kInOutVoucher, inOutTexts(), SettlementLineDialogs())
{
    setObjectName(QStringLiteral("frmInOutEditor"));
    actSelectInOutAccount = VoucherAction(this, "actSelectInOutAccount", QStringLiteral("입출금항목 선택"));
    actSelectRef = VoucherAction(this, "actSelectRef", QStringLiteral("관련항목 선택"));
    connect(actSelectInOutAccount, &QAction::triggered, this, [this] { RunGuarded([this] { selectAccount(); }); });
    connect(actSelectRef, &QAction::triggered, this, [this] { RunGuarded([this] { selectRelated(); }); });

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);
    top->addLayout(VoucherTitleBand(this, QStringLiteral("기타입출금"), lblTransactId));
    buildHeader(top);
    buildBody(top);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("최근 기타입출금 내역"), this, [this] { showRelatedReport(0); });
    PopupMenu1->addAction(QStringLiteral("기타입출금집계표"), this, [this] { showRelatedReport(1); });
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(QStringLiteral("최근 현금 입출금 내역"), this, [this] { showRelatedReport(2); });
    connect(lblRelated, &QLabel::linkActivated, this, [this] { PopupMenuUnder(lblRelated, PopupMenu1); });

    buildKeys();
    wireCommon();
    connect(btnFindInOutAccount, &QToolButton::clicked, actSelectInOutAccount, &QAction::trigger);
    connect(btnFindRef, &QToolButton::clicked, actSelectRef, &QAction::trigger);
    // Typing in a field drops its choice and keeps what was typed; showing a choice keeps it.
    connect(eInOutAccount, &QLineEdit::textEdited, this, [this] {
        // Only the first keystroke after a choice has an account to drop; later ones skip the
        // reset, which also clears the related item.
        if (m_account.PKId > 0)
            takeAccount(TInOutAccount());
    });
    // textEdited fires for the user's typing but not for setText, so ChooseRelated can fill the
    // box without wiping the id it just stored.
    connect(eRef, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetInOutRelated(*m_doc, 0, QString(), text);
    });
    SizeFirstOpening(this);
}

// The date, the account and the related item at the left, the account's figures at the right.
void TfrmInOutEditor::buildHeader(QVBoxLayout* top)
{
    buildBottomParts();
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("일자"), this), 0, 0);
    grid->addWidget(buildDate(), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("입출금항목"), this), 1, 0);
    eInOutAccount = VoucherEdit(this, "eInOutAccount");
    btnFindInOutAccount = VoucherFindButton(this, "btnFindInOutAccount");
    grid->addLayout(VoucherFieldRow(eInOutAccount, btnFindInOutAccount), 1, 1);
    grid->addWidget(lblRelated, 2, 0);
    eRef = VoucherEdit(this, "eRef");
    btnFindRef = VoucherFindButton(this, "btnFindRef");
    grid->addLayout(VoucherFieldRow(eRef, btnFindRef), 2, 1);
    // Neither is stored as typed: an account, and a related item of the account's kind, is chosen
    // or the box is emptied.
    MarkChoiceBox(eInOutAccount, QStringLiteral("입출금항목"), QStringLiteral("F12나 찾기 단추로 입출금항목을"));
    markRelatedBox();

    auto* info = new QGroupBox(this);
    info->setObjectName(QStringLiteral("AccountInfo"));
    auto* infoGrid = new QGridLayout(info);
    // The rows hold the addresses of the label members, so the loop below both creates the labels
    // and stores them.
    const std::pair<QString, QLabel**> rows[] = {{QStringLiteral("최종발생일:"), &lblLastTransact},
                                                 {QStringLiteral("이달의 누계:"), &lblMonthlyTotal},
                                                 {QStringLiteral("올해의 누계:"), &lblYearlyTotal},
                                                 {QStringLiteral("현금시재:"), &lblCashOnHand}};
    // Matched to rows by position: both lists need the same order and length.
    const char* const names[] = {"lblLastTransact", "lblMonthlyTotal", "lblYearlyTotal", "lblCashOnHand"};
    int row = 0;
    for (const auto& [caption, value] : rows) {
        infoGrid->addWidget(new QLabel(caption, info), row, 0);
        *value = VoucherValueLabel(info, names[row]);
        infoGrid->addWidget(*value, row++, 1);
    }
    grid->addWidget(info, 0, 2, 3, 1);
}

// The settlement lines with their links and amount, the memo link and the buttons beside them.
void TfrmInOutEditor::buildBody(QVBoxLayout* top)
{
    buildSettlementParts();
    auto* payRow = new QHBoxLayout;
    top->addLayout(payRow, 1);
    auto* payBox = new QVBoxLayout;
    payRow->addLayout(payBox, 1);
    auto* links = new QHBoxLayout;
    links->addWidget(new QLabel(QStringLiteral("대금결제:"), this));
    for (QLabel* l : {lblCash, lblBank, lblNote, lblCard})
        links->addWidget(l);
    links->addStretch(1);
    lblPayment = VoucherValueLabel(this, "lblPayment");
    links->addWidget(lblPayment);
    payBox->addLayout(links);
    payBox->addWidget(ePayment, 1);

    auto* buttons = new QVBoxLayout;
    payRow->addLayout(buttons);
    buttons->addWidget(Label35);
    buttons->addStretch(1);
    for (QPushButton* b : {btnSave, btnSaveNew, btnCancel})
        buttons->addWidget(b);
}

// Enter moves on from the account and the related item, F12 opens their pickers, and text typed
// without a choice keeps the focus (the date, the settlement list and Esc are the shared rows).
void TfrmInOutEditor::buildKeys()
{
    TKeyTable& k = keys();
    k.On(eInOutAccount, Qt::Key_F12, TKeyTable::Trigger(actSelectInOutAccount));
    k.On(eRef, Qt::Key_F12, TKeyTable::Trigger(actSelectRef));
    k.On({eInOutAccount, eRef}, TKey::Enter, TKeyTable::NextField(this));
    // The focus handlers read the ids when focus leaves, so they see the choice of that moment.
    // The account's id comes from m_account, the related item's from the document.
    k.OnFocusOut(eInOutAccount, [this](QFocusEvent& event) {
        if (KeepsUnchosenFocus(this, &event))
            HoldFocusWhileUnchosen(eInOutAccount, m_account.PKId);
    });
    k.OnFocusOut(eRef, [this](QFocusEvent& event) {
        if (KeepsUnchosenFocus(this, &event))
            HoldFocusWhileUnchosen(eRef, m_doc->InOut.RefId);
    });
}

void TfrmInOutEditor::showLoaded()
{
    // Cleared first, so a voucher without an account does not inherit the one shown before it.
    m_account = TInOutAccount();
    m_slipKind = 0;
    if (m_doc->InOut.AccountId > 0) {
        m_account.PKId = m_doc->InOut.AccountId;
        // The lookup goes by the PKId set just above. The document then takes the account's
        // present related type, which may differ from the one stored with the voucher.
        if (TdmBLL::GetInOutAccountRecord(m_account)) {
            m_doc->InOut.RefType = m_account.RefType;
            m_slipKind = InOutSlipKind(m_account);
        } else {
            // An account deleted since shows as the voucher's journal row named it and stays chosen
            // under its id, with the related type the voucher was stored with: its save posts as
            // the stored journal row did, and its new lines are proposed on its stored lines' side.
            const std::optional<TInOutAccount> posted = m_doc->InOutPostingAccount();
            if (posted)
                m_account = *posted;
            m_slipKind = InOutStoredSlipKind(*m_doc, posted);
        }
    }
    // Comes after the account is settled, because the wording depends on its related type and
    // group.
    markRelatedBox();
    showAll();
}

void TfrmInOutEditor::showNewDocument()
{
    showLoaded();
    eTransactDate->setFocus();
}

void TfrmInOutEditor::showAll()
{
    showHeader();
    m_loading = true;
    eInOutAccount->setText(m_account.Name);
    eRef->setText(m_doc->InOut.RefName);
    m_loading = false;
    ePayment->Show(*m_doc);
    showTotals();
    showAccountInfo();
}

// Also stores the sum in the document, so it has to run after a change to the lines and before the
// amount is used.
void TfrmInOutEditor::showTotals()
{
    m_doc->InOut.Amount = InOutSlipAmount(*m_doc);
    lblPayment->setText(FormatAmount(m_doc->InOut.Amount));
}

void TfrmInOutEditor::showSaved()
{
    ePayment->Show(*m_doc);
    showTotals();
}

// The proposal follows the slip kind: 2 gives the paying kinds, 0 and 1 the receiving ones.
std::array<int, 4> TfrmInOutEditor::settlementKinds() const
{
    const TInOutKinds kinds = InOutProposedKinds(m_slipKind);
    return {kinds.Cash, kinds.Bank, kinds.Note, kinds.Card};
}

// The check may query the database, so it runs guarded; ask stays false unless it completes.
bool TfrmInOutEditor::unsavedOnClose()
{
    bool ask = false;
    RunGuarded([&] { ask = InOutNeedsSaving(*m_doc); });
    return ask;
}

// Without an account the date and the two totals fall back to kNoTransaction and zero without a
// query. Month and year are those of the voucher's date, not today's; the cash on hand does not
// depend on the account.
void TfrmInOutEditor::showAccountInfo()
{
    const int64_t id = m_account.PKId;
    const QDate last = id > 0 ? TdmBLL::GetLastInOutDate(id) : QDate();
    lblLastTransact->setText(last.isValid() ? DateToYmdStr(last) : kNoTransaction);
    lblMonthlyTotal->setText(whole(id > 0 ? TdmBLL::GetInOutMonthTotal(id, m_doc->Date()) : Money()));
    lblYearlyTotal->setText(whole(id > 0 ? TdmBLL::GetInOutYearTotal(id, m_doc->Date()) : Money()));
    lblCashOnHand->setText(whole(TdmBLL::GetCashOnHand()));
}

// setText does not fire textEdited, so showing the name does not drop the account just taken.
void TfrmInOutEditor::ChooseAccount(const TInOutAccount& account)
{
    takeAccount(account);
    eInOutAccount->setText(account.Name);
}

void TfrmInOutEditor::takeAccount(const TInOutAccount& account)
{
    m_account = account;
    // A chosen account whose type gives no side keeps the slip kind in force: with 2 set, an
    // account of kind 0 leaves it at 2. Dropping the account does reset it to 0.
    const int kind = InOutSlipKind(account);
    if (account.PKId <= 0 || kind != 0)
        m_slipKind = kind;
    // This clears the related item in the document too, which is why eRef is emptied to match.
    SetInOutAccount(*m_doc, account);
    eRef->clear();
    markRelatedBox();
    showTotals();
    showAccountInfo();
}

void TfrmInOutEditor::markRelatedBox()
{
    // The refusal tells how the related item can be chosen under the account shown, or that an
    // account that has one must be chosen first.
    static const char* const whom[] = {"거래처를", "사원을", "카드를", "어음을"};
    // Without an account the type counts as 0. Type 4 passes only for the two note groups, the
    // ones selectRelated has a picker for. The range test also guards the index into whom: type 3
    // reads entry 2, and type 0 must not get that far.
    const int type = m_account.PKId > 0 ? m_account.RefType : 0;
    const bool notePicker = m_account.GroupName == kAccNoteReceivable || m_account.GroupName == kAccNotePayable;
    QString how;
    if (m_account.PKId <= 0)
        how = QStringLiteral("입출금항목을 먼저 고른 뒤 F12나 찾기 단추로 관련항목을");
    else if (type < 1 || type > 4 || (type == 4 && !notePicker))
        how = QStringLiteral("관련항목이 있는 입출금항목을 고른 뒤 F12나 찾기 단추로 관련항목을");
    else
        how = QStringLiteral("F12나 찾기 단추로 관련 %1").arg(QString::fromUtf8(whom[type - 1]));
    MarkChoiceBox(eRef, QStringLiteral("관련항목"), how);
}

void TfrmInOutEditor::ChooseRelated(int64_t id, const QString& alias, const QString& name, Money)
{
    SetInOutRelated(*m_doc, id, alias, name);
    eRef->setText(name);
}

void TfrmInOutEditor::selectAccount()
{
    eInOutAccount->setFocus();
    // The picker works on a copy, so cancelling leaves the current account alone.
    TInOutAccount chosen = m_account;
    if (SelectInOutAccount(QString(), PickerFilter::None(), QString(), true, chosen))
        ChooseAccount(chosen);
}

// The account's related type picks the list to search. The typed text seeds the search for types 1
// to 3, while the note pickers get an empty one. Another type, or no account, opens nothing.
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
        // Stays false when the group is neither of the two, so no picker opens and the related
        // item is unchanged.
        bool chosen = false;
        if (m_account.GroupName == kAccNoteReceivable)
            chosen = SelectOwnedNote(prompt, PickerFilter::None(), QString(), true, r);
        else if (m_account.GroupName == kAccNotePayable)
            chosen = SelectIssuedNote(prompt, PickerFilter::None(), QString(), true, r);
        if (chosen) {
            m_doc->PutNote(r);
            ChooseRelated(r.PKId, QString(), r.NoteNumber, r.Amount);
        }
        break;
    }
    default: break;
    }
}

// which is a position in targets and comes from the menu entries built in the constructor, 0 to 2;
// a new entry needs its target at the same place.
void TfrmInOutEditor::showRelatedReport(int which)
{
    // The income/expense detail (of the voucher's account when one is chosen: its kind decides
    // which lines the detail lists) and summary and the cash book, for the month up to the
    // voucher's date.
    static const int targets[] = {110101, 120101, 60101};
    // addMonths clamps to the month's length: a voucher of 31 March starts its period on the last
    // day of February.
    const QDate to = eTransactDate->date();
    OpenPeriodTarget(targets[which], m_account.PKId, to.addMonths(-1), to);
}

TfrmInOutEditor* ShowInOutEditor(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmInOutEditor>(kInOutVoucherRight, transactId, date);
}

// Lets code that knows just the voucher kind open this window; the opener drops the window pointer
// the call returns.
void RegisterInOutEditor()
{
    TdmBLL::RegisterVoucherOpener(VoucherEditor::InOut,
                                  [](int64_t transactId, const QDate& date) { ShowInOutEditor(transactId, date); });
}
