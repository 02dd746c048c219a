/*
 * Edits one card settlement line of a voucher. The constructor fills the fields from the line with
 * the given key, or with starting values if there is none, and saveLine gathers them into an entry
 * that MakeCardLine checks and converts. The card's id and own rate are kept beside the visible
 * texts, and the id holds only as long as the card name is not changed. The document is held by
 * reference and must outlive the editor.
 */
#include "money/CardEditor.h"

#include "money/MoneyPickers.h"

#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/SettlementKinds.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TfrmCardEditor::TfrmCardEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed)
    : TfrmSettlementEditor(parent, QStringLiteral("카드전표"), {kCardIn, kCardOut}), m_doc(doc), m_key(settlementKey)
{
    setObjectName(QStringLiteral("frmCardEditor"));
    m_listKeepsFocus = true;
    // Builds a named edit and puts it under watch; a maxLength of 0 leaves Qt's own limit in
    // place.
    const auto box = [this](const char* name, int maxLength = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        watch(e);
        return e;
    };
    eCreditCard = box("eCreditCard");
    btnFindCreditCard = new QToolButton(this);
    btnFindCreditCard->setObjectName(QStringLiteral("btnFindCreditCard"));
    btnFindCreditCard->setText(QStringLiteral("찾기"));
    // A click leaves the focus in the field; the handler moves it to the card box itself.
    btnFindCreditCard->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("무슨 카드입니까?"), eCreditCard, btnFindCreditCard);
    MarkChoiceBox(eCreditCard, QStringLiteral("카드"), QStringLiteral("F12나 찾기 단추로 카드를"));
    eInstallmentMonth = box("eInstallmentMonth");
    addRow(QStringLiteral("할부횟수는?"), eInstallmentMonth, new QLabel(QStringLiteral("개월"), this));
    eApprovalNumber = box("eApprovalNumber", 20);
    addRow(QStringLiteral("승인번호는?"), eApprovalNumber);
    eMemberName = box("eMemberName", 10);
    addRow(QStringLiteral("회원명은?"), eMemberName);
    eDate = new QDateEdit(this);
    eDate->setObjectName(QStringLiteral("eDate"));
    eDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(eDate);
    watch(eDate);
    addRow(QStringLiteral("카드 결제 일자는?"), eDate);
    addAmountRow(false, false);
    eFeeRate = box("eFeeRate");
    addRow(QStringLiteral("수수료율은 몇 퍼센트 입니까?"), eFeeRate);
    finishLayout();
    for (const QString& caption : {QStringLiteral("선택된 카드 매출명세서"), QStringLiteral("만기 카드 입금 명세서")})
        mnuRelated->addAction(caption)->setEnabled(false);

    // Any change of the name drops the id, so an old id cannot stay behind a newly typed name.
    // Code that sets the text must therefore set m_cardId afterwards.
    connect(eCreditCard, &QLineEdit::textChanged, this, [this] { m_cardId = 0; });
    connect(btnFindCreditCard, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindCreditCardClick(); }); });

    TCardEntry e;
    // For an existing line the kind and proposed arguments are ignored. A new one starts with one
    // instalment, today's date, the proposed amount and a rate of 0.
    if (const TSettlementLine* line = FindSettlement(doc, settlementKey)) {
        e = CardEntryOf(*line, QDate::currentDate());
        eCreditCard->setText(TdmBLL::GetCreditCardName(line->RefId));
        // After setText, whose signal has just reset the id to 0.
        m_cardId = line->RefId;
    } else {
        e.Kind = kind;
        e.Months = QStringLiteral("1");
        e.CardDate = QDate::currentDate();
        e.AmountText = GeneralNumberText(proposed);
        e.RateText = QStringLiteral("0");
    }
    setKind(e.Kind);
    eInstallmentMonth->setText(e.Months);
    eApprovalNumber->setText(e.ApprovalNo);
    eMemberName->setText(e.MemberName);
    eDate->setDate(e.CardDate);
    eAmount->setText(e.AmountText);
    eFeeRate->setText(e.RateText);
    m_cardRate = e.CardRate;
}

void TfrmCardEditor::btnFindCreditCardClick()
{
    eCreditCard->setFocus();
    TCreditCardRecord card;
    if (!SelectCreditCard(QStringLiteral("카드를 선택하세요."), PickerFilter::None(), eCreditCard->text(), true, card))
        return;
    eCreditCard->setText(card.Name);
    // Must follow setText, for the same reason as in the constructor.
    m_cardId = card.PKId;
    eFeeRate->setText(GeneralNumberText(card.FeeRate));
    // The card's own rate is remembered apart from the field. If a card with 2.5 is picked and the
    // user types 2, saveLine passes on both: 2 as RateText and 2.5 as CardRate.
    m_cardRate = card.FeeRate;
}

void TfrmCardEditor::f12In(QWidget* field)
{
    if (field == eCreditCard)
        RunGuarded([this] { btnFindCreditCardClick(); });
    else if (field == eDate)
        OpenCalendar(eDate);
}

// Works on a local line and writes to the document only at the end, so refused input leaves the
// voucher as it was.
bool TfrmCardEditor::saveLine()
{
    TCardEntry e;
    e.Kind = Kind();
    e.CardId = m_cardId;
    e.Months = eInstallmentMonth->text();
    e.ApprovalNo = eApprovalNumber->text();
    e.MemberName = eMemberName->text();
    e.CardDate = eDate->date();
    e.AmountText = eAmount->text();
    e.RateText = eFeeRate->text();
    e.CardRate = m_cardRate;
    TSettlementLine line;
    // Starting from the stored line keeps whatever MakeCardLine does not set. The line is looked
    // up again by key instead of keeping the constructor's pointer.
    if (const TSettlementLine* old = FindSettlement(m_doc, m_key))
        line = *old;
    QString error;
    if (!MakeCardLine(e, line, error))
        return refuse(error);
    PutSettlement(m_doc, m_key, line);
    return true;
}
