/*
 * Builds and drives the two windows that settle credit with a trading partner, one for receipts
 * and one for payments. A shared editor lays out the widgets and holds the behaviour; its two
 * subclasses supply the voucher kind, the wording and, for the payment, other object names. Edits
 * go into the document m_doc, and the show methods read m_doc and the loaded partner record
 * m_partner back into the labels. m_customerTag, the document's partner and m_partner belong
 * together and are set in that order when a partner is chosen. The discount is written to the
 * document while it is typed and once more before a save, and the close question compares nothing
 * itself but asks the document what has changed.
 */
#include "trade/MoneyVoucherEditor.h"

#include "money/SettlementDialogs.h"

#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Rights.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The receipt and payment windows word the settlement and save actions their own way.
TVoucherWindowTexts moneyWindowTexts(TVoucherWindowTexts texts)
{
    // These four settings go only into the by-value copy handed to the base window. m_texts keeps
    // the caller's values, so code here must not look for this wording there.
    texts.ModifySettlementText = QStringLiteral("선택한 대금결제 수정");
    texts.DeleteSettlementText = QStringLiteral("선택한 대금결제 삭제");
    texts.SaveAndCloseText = QStringLiteral("저장후닫기");
    texts.SettlementHints = true;
    return texts;
}

} // namespace

// The base is initialised before m_texts, so it gets its copy of the texts while they are still
// intact; only then are they moved. The constructor body must therefore read m_texts, never the
// emptied parameter. The window is sized last, when buildWindow has filled it.
TMoneyVoucherEditor::TMoneyVoucherEditor(int kind, TMoneyVoucherTexts texts)
    : TVoucherWindow(kind, moneyWindowTexts(texts), SettlementLineDialogs()), m_texts(std::move(texts))
{
    SetHelpContext(this, m_texts.HelpContext);
    buildWindow();
    SizeFirstOpening(this);
}

TMoneyVoucherEditor::~TMoneyVoucherEditor() = default;

void TMoneyVoucherEditor::buildWindow()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 4, 6, 6);
    top->addLayout(VoucherTitleBand(this, m_texts.Header, lblTransactId));

    auto* head = new QGridLayout;
    buildPartyColumns(head);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(2, 1);
    top->addLayout(head);

    buildSettlements(top);

    auto* totals = new QGridLayout;
    eDiscount = VoucherEdit(this, "eDiscount");
    eDiscount->setAlignment(Qt::AlignRight);
    KeepImeOff(eDiscount);
    lblPayment = VoucherValueLabel(this, "lblPayment");
    QFont strong = lblPayment->font();
    strong.setBold(true);
    lblPayment->setFont(strong);
    totals->addWidget(new QLabel(m_texts.DiscountCaption, this), 0, 0);
    totals->addWidget(eDiscount, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("결제금액"), this), 1, 0);
    totals->addWidget(lblPayment, 1, 1);
    totals->setColumnStretch(0, 1);
    top->addLayout(totals);

    auto* panel = new QGroupBox(m_texts.PanelCaption, this);
    panel->setObjectName(QStringLiteral("pnlCustomer"));
    panel->setToolTip(m_texts.PanelHint);
    auto* grid = new QGridLayout(panel);
    lblCustomerInfoPhone = VoucherValueLabel(panel, "lblCustomerInfoPhone");
    lblCustomerInfoLastTransact = VoucherValueLabel(panel, "lblCustomerInfoLastTransact");
    lblCustomerInfoTotalCredit = VoucherValueLabel(panel, "lblCustomerInfoTotalCredit");
    lblCustomerInfoCreditLimit = VoucherValueLabel(panel, "lblCustomerInfoCreditLimit");
    // The third caption comes from the texts because receipt and payment name the balance
    // differently; the other three are the same in both windows.
    const std::pair<QString, QLabel*> rows[] = {{QStringLiteral("전화번호:"), lblCustomerInfoPhone},
                                                {QStringLiteral("최종거래:"), lblCustomerInfoLastTransact},
                                                {m_texts.BalanceCaption, lblCustomerInfoTotalCredit},
                                                {QStringLiteral("신용한도:"), lblCustomerInfoCreditLimit}};
    // Two caption and value pairs share a grid row: r = 1 gives row 0, columns 2 and 3, and r = 2
    // gives row 1, columns 0 and 1.
    int r = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(new QLabel(caption, panel), r / 2, (r % 2) * 2);
        grid->addWidget(value, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    top->addWidget(panel);

    top->addLayout(buildBottomRow());
    Label35->setToolTip(QStringLiteral("이 거래에 대한 메모사항을 입력합니다. (Ctrl+M)"));

    wireCommon();
    // The document follows the discount as it is typed (a text that is no number counts as 0),
    // so the close question and a save read the same figure.
    connect(eDiscount, &QLineEdit::textChanged, this, [this](const QString& text) {
        // While m_loading is set the text is being filled in by the program, so it must not be
        // written back to the document as if the user had typed it.
        if (!m_loading)
            m_doc->SetDiscount(Money::parse(text.trimmed()).value_or(Money()));
    });
    auto* related = new QMenu(this);
    related->setObjectName(QStringLiteral("PopupMenu1"));
    for (const auto& [caption, target] : m_texts.Related) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        // m_customerTag is read through this when the entry is clicked, so the report opens for
        // the partner chosen at that moment.
        const int t = target;
        related->addAction(caption, this, [this, t] { RunGuarded([this, t] { OpenRelatedReport(t, m_customerTag); }); });
    }
    connect(lblRelated, &QLabel::linkActivated, this, [this, related] { PopupMenuUnder(lblRelated, related); });
}

// The partner panel comes last because it clears its labels first: a balance that showTotals wrote
// for a tag without a loaded partner record is wiped again.
void TMoneyVoucherEditor::showDocument()
{
    showHeader();
    ePayment->Show(*m_doc);
    showTotals();
    showCustomerInfo();
}

// The paid total is shown even without a partner; the balance needs one. The document's traits
// choose the side: Payable shows what PartnerDebt returns, anything else what PartnerCredit
// returns, both worked out from the partner record and the current document.
void TMoneyVoucherEditor::showTotals()
{
    lblPayment->setText(FormatAmount(m_doc->Totals().PaidTotal));
    if (m_customerTag <= 0)
        return;
    // The discount is not part of this preview: it is posted by the save.
    const Money balance = m_doc->Traits().Balance == BalanceSide::Payable ? PartnerDebt(m_partner, *m_doc)
                                                                          : PartnerCredit(m_partner, *m_doc);
    lblCustomerInfoTotalCredit->setText(FormatAmount(balance));
}

// Clearing comes before the early return, so the panel never keeps the figures of an earlier
// partner.
void TMoneyVoucherEditor::showCustomerInfo()
{
    for (QLabel* l : {lblCustomerInfoPhone, lblCustomerInfoLastTransact, lblCustomerInfoTotalCredit,
                      lblCustomerInfoCreditLimit})
        l->clear();
    if (m_customerTag <= 0 || m_partner.PKId <= 0)
        return;
    // This fills the balance label, so it has to run after the clearing above.
    showTotals();
    lblCustomerInfoPhone->setText(m_partner.PhoneNumber);
    lblCustomerInfoLastTransact->setText(m_partner.LastTransact.isEmpty() ? kNoTransaction : m_partner.LastTransact);
    lblCustomerInfoCreditLimit->setText(FormatAmount(m_partner.CreditLimit));
}

// The picked record supplies only the id and the short name; the panel's figures come from
// LoadPartnerInfo. The tag, the document and m_partner must all be set before the panel is drawn,
// since the balance is computed from them.
void TMoneyVoucherEditor::choosePartner(const TBusiPartRecord& partner)
{
    m_customerTag = partner.PKId;
    ShowPartyName(eCustomer, partner.ShortName);
    m_doc->SetPartner(partner.PKId);
    m_partner = LoadPartnerInfo(partner.PKId);
    showCustomerInfo();
}

bool TMoneyVoucherEditor::readyToSave()
{
    // A discount out of range kept the document's last figure while it was typed: it is told now
    // and nothing is saved.
    return RunGuarded([this] { m_doc->SetDiscount(StrToMoney(eDiscount->text())); });
}

// One changed part is enough. The discount is asked for separately, so a voucher where only the
// discount was edited still counts as pending.
bool TMoneyVoucherEditor::Pending() const
{
    return m_doc->HeaderChanged() || m_doc->SettlementsChanged() || m_doc->DiscountChanged();
}

// The header fields are not redrawn, and m_partner is used as it stands, without loading it again.
// The paid total is refreshed through the partner panel, so only when a partner is set.
void TMoneyVoucherEditor::showSaved()
{
    ePayment->Show(*m_doc);
    showCustomerInfo();
}

void TMoneyVoucherEditor::showNewDocument()
{
    showDocument();
    eTransactDate->setFocus();
}

bool TMoneyVoucherEditor::unsavedOnClose()
{
    // Starts as true so that, if Pending raises and RunGuarded handles it, the user is still asked
    // rather than losing edits silently.
    bool ask = true;
    RunGuarded([&] { ask = Pending(); });
    return ask;
}

namespace {

// The receipt and the payment say the same with their own verb and trade.
TMoneyVoucherTexts moneyVoucherTexts(bool receipt)
{
    const QString verb = receipt ? QStringLiteral("수금") : QStringLiteral("지급");
    const QString trade = receipt ? QStringLiteral("매출") : QStringLiteral("매입");
    TMoneyVoucherTexts t;
    // Written out in full because the receipt's caption has a space before the last word and the
    // payment's has none.
    t.Caption = receipt ? QStringLiteral("수금 전표") : QStringLiteral("지급전표");
    t.Title = verb + QStringLiteral("전표");
    t.Header = QStringLiteral("외상대 ") + verb;
    t.DateCaption = verb + QStringLiteral("한 날짜");
    t.PartnerCaption = verb + QStringLiteral("한 거래처");
    t.EmployeeCaption = verb + QStringLiteral("담당");
    t.DiscountCaption = verb + QStringLiteral("시 에누리");
    t.PanelCaption = verb + QStringLiteral("하는 업체는...");
    t.PanelHint = verb + QStringLiteral("거래와 관련된 정보를 보여줍니다.");
    t.BalanceCaption = receipt ? QStringLiteral("미수금액:") : QStringLiteral("미지급금액:");
    t.PartnerPrompt = verb + QStringLiteral("한 업체를 선택하세요.");
    t.PartnerFilter = receipt ? PickerFilter::NotSupplier() : PickerFilter::NotCustomer();
    t.EmployeePrompt = verb + QStringLiteral("을 담당하는 사원을 선택하세요.");
    t.HelpContext = receipt ? 6003 : 6004;
    // The summary report is the list's number plus 100: a receipt links to 40101, 40201, 20101 and
    // 20201, a payment to 50101, 50201, 30101 and 30201.
    const int reports = receipt ? 40101 : 50101;
    const int trades = receipt ? 20101 : 30101;
    t.Related = {{QStringLiteral("최근 %1 현황").arg(verb), reports},
                 {verb + QStringLiteral("집계표"), reports + 100},
                 {QStringLiteral("최근 %1 현황").arg(trade), trades},
                 {trade + QStringLiteral("처원장"), trades + 100}};
    return t;
}

} // namespace

TfrmReceiveEditor::TfrmReceiveEditor() : TMoneyVoucherEditor(kReceiptVoucher, moneyVoucherTexts(true))
{
    setObjectName(QStringLiteral("frmReceiveEditor"));
}

// The base constructor has already created the widgets under customer names. Only their Qt object
// names change here; the C++ members stay the same, so the shared code works for both windows,
// while a lookup by object name must use the supplier names.
TfrmPayEditor::TfrmPayEditor() : TMoneyVoucherEditor(kPaymentVoucher, moneyVoucherTexts(false))
{
    setObjectName(QStringLiteral("frmPayEditor"));
    eCustomer->setObjectName(QStringLiteral("eSupplier"));
    btnFindCustomer->setObjectName(QStringLiteral("btnFindSupplier"));
    actSelectCustomer->setObjectName(QStringLiteral("actSelectSupplier"));
    lblCustomerInfoPhone->setObjectName(QStringLiteral("lblSupplierInfoPhone"));
    lblCustomerInfoLastTransact->setObjectName(QStringLiteral("lblSupplierInfoLastTransact"));
    lblCustomerInfoTotalCredit->setObjectName(QStringLiteral("lblSupplierInfoTotalCredit"));
    lblCustomerInfoCreditLimit->setObjectName(QStringLiteral("lblSupplierInfoCreditLimit"));
}

// The kind passed here must match the one the window class gives its base constructor; the same
// holds for the payment below.
TfrmReceiveEditor* ShowReceiveEditor(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmReceiveEditor>(kReceiptVoucher, transactId, date);
}

TfrmPayEditor* ShowPayEditor(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmPayEditor>(kPaymentVoucher, transactId, date);
}
