/*
 * Builds the two dialogs that edit one settlement line of a voucher document, cash and bank. Both
 * constructors lay out the fields, then load the line stored under the given key or, when there is
 * none, take the proposed kind and amount. Saving copies the stored line, writes the fields over
 * it and puts it back under the same key. The bank dialog pairs an account box with an id:
 * changing the text zeroes the id, picking an account sets both, and the kind decides which boxes
 * show and which id the related commands use.
 */
#include "money/CashBankEditors.h"

#include "money/MoneyMasters.h"
#include "money/MoneyPickers.h"

#include "shell/About.h"
#include "shell/Targets.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"

#include "data/Lookups.h"
#include "data/Notifier.h"
#include "data/SettlementKinds.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QDate>
#include <QLineEdit>
#include <QMenu>

namespace {

// The money reports the related menus open.
constexpr int kCashTrackTarget = 60101;
constexpr int kBankbookTrackTarget = 80101;
constexpr int kBankbookSummaryTarget = 80201;

} // namespace

// The dialog keeps a reference to the document, so doc has to outlive it. It finds its line by key
// again at saving instead of holding a pointer to it.
TfrmCashEditor::TfrmCashEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed)
    : TfrmSettlementEditor(parent, QStringLiteral("현금전표"), {kCashIn, kCashOut}), m_doc(doc), m_key(settlementKey)
{
    setObjectName(QStringLiteral("frmCashEditor"));
    addAmountRow(false, true);
    finishLayout();
    // The cash on hand is read when the command runs, so the message shows the figure of that
    // moment and not of the dialog's opening.
    mnuCashOnHand = addRelated(QStringLiteral("현금시재"), [this] {
        AppNotifier().Show(QString(),
                           QStringLiteral("%1 현재 현금시재는 %2원 입니다")
                               .arg(QDate::currentDate().toString(QStringLiteral("yyyy'년' MM'월' dd'일'")),
                                    LookupRules::GetCashOnHand().format(0, false)),
                           Notifier::Icon::Information);
    });
    mnuCashTrack = addRelated(QStringLiteral("최근 현금입출금 현황"), [] { DispatchTarget(kCashTrackTarget); });
    if (const TSettlementLine* line = FindSettlement(doc, settlementKey)) {
        setKind(line->Kind);
        eAmount->setText(GeneralNumberText(line->Amount));
    } else {
        setKind(kind);
        eAmount->setText(GeneralNumberText(proposed));
    }
}

// An amount that cannot be read returns before the document is touched. Starting from the stored
// line keeps whatever FillCashLine does not set; a key with no line starts from a fresh one.
bool TfrmCashEditor::saveLine()
{
    Money amount;
    if (!readAmount(amount))
        return false;
    TSettlementLine line;
    if (const TSettlementLine* old = FindSettlement(m_doc, m_key))
        line = *old;
    FillCashLine(Kind(), amount, line);
    PutSettlement(m_doc, m_key, line);
    return true;
}

TfrmBankEditor::TfrmBankEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed)
    : TfrmSettlementEditor(parent, QStringLiteral("은행전표"),
                           {kCashToBank, kBankToCash, kBankIn, kBankOut, kBankTransfer}),
      m_doc(doc), m_key(settlementKey)
{
    setObjectName(QStringLiteral("frmBankEditor"));
    auto* question = new QLabel(QStringLiteral("입출금되는 계좌는 어떻게 됩니까?"), this);
    addRow(QString(), question);
    const auto accountBox = [this](const char* name, const char* button, QToolButton*& findButton) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        findButton = new QToolButton(this);
        findButton->setObjectName(QString::fromLatin1(button));
        findButton->setText(QStringLiteral("찾기"));
        findButton->setFocusPolicy(Qt::NoFocus);
        watch(box);
        return box;
    };
    eBankbookOut = accountBox("eBankbookOut", "btnFindBankbookOut", btnFindBankbookOut);
    lblBankbookOut = addRow(QStringLiteral("인출되는 계좌"), eBankbookOut, btnFindBankbookOut);
    eBankbookIn = accountBox("eBankbookIn", "btnFindBankbookIn", btnFindBankbookIn);
    lblBankbookIn = addRow(QStringLiteral("입금되는 계좌"), eBankbookIn, btnFindBankbookIn);
    // textChanged fires for setText as well as for typing, so any change of text drops the id.
    // Code that sets both must set the id last.
    connect(eBankbookOut, &QLineEdit::textChanged, this, [this] { m_outId = 0; });
    connect(eBankbookIn, &QLineEdit::textChanged, this, [this] { m_inId = 0; });
    connect(btnFindBankbookOut, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindBankbookOutClick(); }); });
    connect(btnFindBankbookIn, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindBankbookInClick(); }); });
    addAmountRow(true, true);
    finishLayout();

    const auto noAccount = [] {
        AppNotifier().Show(kSettlementCaption, QStringLiteral("선택된 계좌가 없습니다."), Notifier::Icon::None);
    };
    mnuBankbookTrack = addRelated(QStringLiteral("계좌입출금명세서"), [this, noAccount] {
        if (RelevantAccount() <= 0)
            return noAccount();
        OpenRecordTarget(kBankbookTrackTarget, RelevantAccount());
    });
    mnuBankbookSummary = addRelated(QStringLiteral("계좌 잔고"), [this, noAccount] {
        if (RelevantAccount() <= 0)
            return noAccount();
        OpenRecordTarget(kBankbookSummaryTarget, RelevantAccount());
    });
    // With no account or no stored address this command does nothing, unlike the two above, which
    // say that no account is chosen.
    mnuInternetBanking = addRelated(QStringLiteral("인터넷뱅킹 연결"), [this] {
        if (RelevantAccount() <= 0)
            return;
        const QString url = TdmBLL::GetBankbookUrl(RelevantAccount());
        if (url.trimmed().isEmpty())
            return;
        // Only a web address goes to the desktop: a stored file or program path never runs.
        if (!IsWebAddress(url) || !OpenWebPage(url))
            AppNotifier().Show(kSettlementCaption, kNotWebAddress, Notifier::Icon::Warning);
    });

    if (const TSettlementLine* line = FindSettlement(doc, settlementKey)) {
        setKind(line->Kind);
        const TBankEntry e = BankEntryOf(*line, [](int64_t id) { return TdmBLL::GetBankAccountText(id); });
        fill(eBankbookOut, m_outId, e.OutText, e.OutId);
        fill(eBankbookIn, m_inId, e.InText, e.InId);
        eAmount->setText(GeneralNumberText(line->Amount));
    } else {
        setKind(kind);
        eAmount->setText(GeneralNumberText(proposed));
    }
}

// setText fires textChanged, whose handler zeroes the very member that id refers to; assigning the
// id first would lose it at once.
void TfrmBankEditor::fill(QLineEdit* box, int64_t& id, const QString& text, int64_t newId)
{
    box->setText(text);
    id = newId;
}

// The partner's account has no find button: under kBankIn both boxes show but only the paid-into
// side has its button, under kBankOut only the drawn-on side. kCashToBank hides the out box,
// kBankToCash the in box.
void TfrmBankEditor::kindChanged(int kind)
{
    markAccountBoxes(kind);
    // The range test relies on the five bank kinds being numbered with no other kind between them.
    if (kind < kCashToBank || kind > kBankTransfer)
        return;
    const bool outShown = kind != kCashToBank;
    const bool inShown = kind != kBankToCash;
    lblBankbookOut->setEnabled(outShown);
    eBankbookOut->setVisible(outShown);
    btnFindBankbookOut->setVisible(outShown && kind != kBankIn);
    lblBankbookIn->setEnabled(inShown);
    eBankbookIn->setVisible(inShown);
    btnFindBankbookIn->setVisible(inShown && kind != kBankOut);
}

// Works from the ids held at the time of the call. A box with text but id 0 is flagged as modified
// because setText clears that flag, and a loaded text would otherwise look untouched.
void TfrmBankEditor::markAccountBoxes(int kind)
{
    // A box names one of our accounts only where the kind writes its id: the payer's account of
    // 213 and the payee's of 214 are free texts, and a box the kind hides is not written at all.
    const auto mark = [](QLineEdit* box, bool account, int64_t id, const QString& caption) {
        if (!account) {
            MarkChoiceBox(box, QString());
            return;
        }
        MarkChoiceBox(box, caption, QStringLiteral("F12나 찾기 단추로 계좌를"));
        // A free text the box held under the kind before (the payer's account of a stored line)
        // is no account chosen.
        if (id == 0 && !box->text().trimmed().isEmpty())
            box->setModified(true);
    };
    mark(eBankbookOut, kind == kBankToCash || kind == kBankOut || kind == kBankTransfer, m_outId,
         QStringLiteral("인출되는 계좌"));
    mark(eBankbookIn, kind == kCashToBank || kind == kBankIn || kind == kBankTransfer, m_inId,
         QStringLiteral("입금되는 계좌"));
}

// Searches with what follows the first comma and space: "AB, 123" gives "123", "AB, 1, 2" gives
// "1, 2", and a text without one is used whole.
QString TfrmBankEditor::outSearchText() const
{
    const QString text = eBankbookOut->text();
    const qsizetype comma = text.indexOf(QStringLiteral(", "));
    return comma >= 0 ? text.mid(comma + 2) : text;
}

// Box and id change only once an account is chosen; a false return leaves both as they were.
bool TfrmBankEditor::pick(const QString& prompt, const QString& findText, bool alwaysShow, QLineEdit* box, int64_t& id)
{
    TBankbookRecord account;
    if (!SelectBankbook(prompt, PickerFilter::None(), findText, alwaysShow, account))
        return false;
    fill(box, id, BankbookDisplayText(account), account.PKId);
    return true;
}

void TfrmBankEditor::btnFindBankbookOutClick()
{
    eBankbookOut->setFocus();
    pick(QStringLiteral("출금 계좌를 선택하세요."), outSearchText(), true, eBankbookOut, m_outId);
}

void TfrmBankEditor::btnFindBankbookInClick()
{
    eBankbookIn->setFocus();
    pick(QStringLiteral("입금 계좌를 선택하세요."), eBankbookIn->text(), true, eBankbookIn, m_inId);
}

// Returning true means Enter was dealt with here, focus move included. That happens just for typed
// text in the out box that has no id yet.
bool TfrmBankEditor::enterIn(QWidget* field)
{
    // The payer's account of 213 is theirs, kept as typed: as the payee's of 214, Enter only moves
    // on, and none of our accounts is looked up in its place.
    if (field != eBankbookOut || Kind() == kBankIn || m_outId != 0 || eBankbookOut->text().isEmpty())
        return false;
    // A search that ends without an account empties the box, so text with no account behind it
    // does not stay.
    RunGuarded([this] {
        if (!pick(QStringLiteral("출금 계좌를 선택하세요."), outSearchText(), false, eBankbookOut, m_outId))
            fill(eBankbookOut, m_outId, QString(), 0);
    });
    focusNextChild();
    return true;
}

void TfrmBankEditor::f12In(QWidget* field)
{
    if (field == eBankbookOut)
        RunGuarded([this] { btnFindBankbookOutClick(); });
    else if (field == eBankbookIn)
        RunGuarded([this] { btnFindBankbookInClick(); });
}

// A transfer touches two accounts and answers with the one drawn on. Zero means that no account is
// chosen or the kind is none of the five.
int64_t TfrmBankEditor::RelevantAccount() const
{
    const int kind = Kind();
    if (kind == kCashToBank || kind == kBankIn)
        return m_inId;
    if (kind == kBankToCash || kind == kBankOut || kind == kBankTransfer)
        return m_outId;
    return 0;
}

// Both sides are handed over with whatever they hold, a hidden box included; the kind passed along
// decides what FillBankLine writes.
bool TfrmBankEditor::saveLine()
{
    Money amount;
    if (!readAmount(amount))
        return false;
    TSettlementLine line;
    if (const TSettlementLine* old = FindSettlement(m_doc, m_key))
        line = *old;
    TBankEntry e;
    e.OutId = m_outId;
    e.OutText = eBankbookOut->text();
    e.InId = m_inId;
    e.InText = eBankbookIn->text();
    FillBankLine(Kind(), e, amount, line);
    PutSettlement(m_doc, m_key, line);
    return true;
}
