#include "trade/MoneyVoucherEditor.h"

#include "trade/VoucherEditor.h"

#include "money/SettlementDialogs.h"

#include "masters/SaveQuestion.h"
#include "shell/Remark.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Rights.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

} // namespace

TMoneyVoucherEditor::TMoneyVoucherEditor(int kind, TMoneyVoucherTexts texts) : m_kind(kind), m_texts(std::move(texts))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(CompanyLegalName.isEmpty() ? m_texts.Caption
                                              : QStringLiteral("%1 - %2").arg(m_texts.Caption, CompanyLegalName));
    SetHelpContext(this, m_texts.HelpContext);
    m_doc = std::make_unique<TVoucherDocument>(kind, QDate::currentDate());
    buildWindow();
    resize(520, 430);
}

TMoneyVoucherEditor::~TMoneyVoucherEditor() = default;

void TMoneyVoucherEditor::buildWindow()
{
    const auto action = [this](const char* name, const QString& text, const QList<QKeySequence>& keys = {}) {
        return VoucherAction(this, name, text, keys);
    };
    actSelectCustomer = action("actSelectCustomer", QString());
    actSelectInCharge = action("actSelectInCharge", QString());
    actAppendCash = action("actAppendCash", QStringLiteral("현금"), {QKeySequence(Qt::CTRL | Qt::Key_1)});
    actAppendBank = action("actAppendBank", QStringLiteral("은행"), {QKeySequence(Qt::CTRL | Qt::Key_2)});
    actAppendNote = action("actAppendNote", QStringLiteral("어음"), {QKeySequence(Qt::CTRL | Qt::Key_3)});
    actAppendCard = action("actAppendCard", QStringLiteral("카드"), {QKeySequence(Qt::CTRL | Qt::Key_4)});
    actModifyPayment = action("actModifyPayment", QStringLiteral("선택한 대금결제 수정"));
    actDeletePayment = action("actDeletePayment", QStringLiteral("선택한 대금결제 삭제"));
    actSaveAndClose = action("actSaveAndClose", QStringLiteral("저장후닫기"),
                             {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    actEditMemo = action("actEditMemo", QString(), {QKeySequence(Qt::CTRL | Qt::Key_M)});

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 4, 6, 6);
    top->addLayout(VoucherTitleBand(this, m_texts.Header, lblTransactId));

    auto* head = new QGridLayout;
    eTransactDate = VoucherDateEdit(this);
    eCustomer = VoucherEdit(this, "eCustomer");
    btnFindCustomer = VoucherFindButton(this, "btnFindCustomer");
    eInCharge = VoucherEdit(this, "eInCharge");
    btnFindInCharge = VoucherFindButton(this, "btnFindInCharge");
    AddVoucherPartyColumns(head, this, {m_texts.DateCaption, m_texts.PartnerCaption, m_texts.EmployeeCaption},
                           eTransactDate, eCustomer, btnFindCustomer, eInCharge, btnFindInCharge);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(2, 1);
    top->addLayout(head);

    auto* payHead = new QHBoxLayout;
    payHead->addWidget(new QLabel(QStringLiteral("대금결제"), this));
    payHead->addStretch();
    lblCash = ActionLink(this, "lblCash", QStringLiteral("현금"), actAppendCash);
    lblBank = ActionLink(this, "lblBank", QStringLiteral("은행"), actAppendBank);
    lblNote = ActionLink(this, "lblNote", QStringLiteral("어음"), actAppendNote);
    lblCard = ActionLink(this, "lblCard", QStringLiteral("카드"), actAppendCard);
    const std::pair<QLabel*, const char*> hints[] = {{lblCash, "현금처리를 합니다. (Ctrl+1)"},
                                                     {lblBank, "은행처리를 합니다. (Ctrl+2)"},
                                                     {lblNote, "어음처리를 합니다. (Ctrl+3)"},
                                                     {lblCard, "카드처리를 합니다. (Ctrl+4)"}};
    for (const auto& [label, hint] : hints) {
        label->setToolTip(QString::fromUtf8(hint));
        payHead->addWidget(label);
    }
    top->addLayout(payHead);
    ePayment = new TSettlementList(this);
    ePayment->SetActions(actAppendCash, actAppendBank, actAppendNote, actAppendCard, actModifyPayment, actDeletePayment);
    top->addWidget(ePayment, 1);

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
    const std::pair<QString, QLabel*> rows[] = {{QStringLiteral("전화번호:"), lblCustomerInfoPhone},
                                                {QStringLiteral("최종거래:"), lblCustomerInfoLastTransact},
                                                {m_texts.BalanceCaption, lblCustomerInfoTotalCredit},
                                                {QStringLiteral("신용한도:"), lblCustomerInfoCreditLimit}};
    int r = 0;
    for (const auto& [caption, value] : rows) {
        grid->addWidget(new QLabel(caption, panel), r / 2, (r % 2) * 2);
        grid->addWidget(value, r / 2, (r % 2) * 2 + 1);
        ++r;
    }
    top->addWidget(panel);

    auto* bottom = new QHBoxLayout;
    Label35 = ActionLink(this, "Label35", QStringLiteral("메모사항"), actEditMemo);
    Label35->setToolTip(QStringLiteral("이 거래에 대한 메모사항을 입력합니다. (Ctrl+M)"));
    lblRelated = new QLabel(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"), this);
    lblRelated->setObjectName(QStringLiteral("lblRelated"));
    bottom->addWidget(Label35);
    bottom->addWidget(lblRelated);
    bottom->addStretch();
    AddVoucherButtons(this, bottom, actSaveAndClose->text(), btnSaveNew, btnSave, btnCancel);
    top->addLayout(bottom);

    const auto guarded = [this](QAction* a, void (TMoneyVoucherEditor::*fn)()) {
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([this, fn] { (this->*fn)(); }); });
    };
    guarded(actSelectCustomer, &TMoneyVoucherEditor::selectCustomer);
    guarded(actSelectInCharge, &TMoneyVoucherEditor::selectInCharge);
    guarded(actModifyPayment, &TMoneyVoucherEditor::modifySettlement);
    guarded(actDeletePayment, &TMoneyVoucherEditor::deleteSettlement);
    guarded(actEditMemo, &TMoneyVoucherEditor::editMemo);
    const TVoucherKindTraits& traits = m_doc->Traits();
    const std::pair<QAction*, int> appends[] = {{actAppendCash, traits.CashKind},
                                                {actAppendBank, traits.BankKind},
                                                {actAppendNote, traits.NoteKind},
                                                {actAppendCard, traits.CardKind}};
    for (const auto& [a, kind] : appends) {
        const int k = kind;
        connect(a, &QAction::triggered, this, [this, k] { RunGuarded([this, k] { appendSettlement(k); }); });
    }
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        if (SaveSlip())
            close();
    });
    connect(btnFindCustomer, &QToolButton::clicked, actSelectCustomer, &QAction::trigger);
    connect(btnFindInCharge, &QToolButton::clicked, actSelectInCharge, &QAction::trigger);
    connect(btnSave, &QPushButton::clicked, actSaveAndClose, &QAction::trigger);
    connect(btnSaveNew, &QPushButton::clicked, this, [this] { SaveAndNew(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        CloseWithoutAsking = true;
        close();
    });
    auto* related = new QMenu(this);
    related->setObjectName(QStringLiteral("PopupMenu1"));
    for (const auto& [caption, target] : m_texts.Related) {
        const int t = target;
        related->addAction(caption, this, [this, t] { RunGuarded([this, t] { OpenRelatedReport(t, m_customerTag); }); });
    }
    connect(lblRelated, &QLabel::linkActivated, this, [this, related] { PopupMenuUnder(lblRelated, related); });
    connect(eTransactDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_loading)
            m_doc->SetDate(d);
    });
    // A typed name is never taken as a partner or employee: typing drops the chosen one.
    connect(eCustomer, &QLineEdit::textEdited, this, [this] {
        m_customerTag = 0;
        RunGuarded([this] {
            m_doc->SetPartner(0);
            m_partner = LoadPartnerInfo(0);
            showCustomerInfo();
        });
    });
    connect(eInCharge, &QLineEdit::textEdited, this, [this] {
        m_inChargeTag = 0;
        m_doc->SetEmployee(0);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{eTransactDate, eCustomer, eInCharge, eDiscount, ePayment})
        w->installEventFilter(this);
}

void TMoneyVoucherEditor::Open(int64_t transactId, const QDate& date)
{
    const TWaitCursor wait;
    DefaultDate = date.isValid() ? date : QDate::currentDate();
    if (transactId > 0)
        m_doc = std::make_unique<TVoucherDocument>(TVoucherDocument::Load(transactId));
    else
        m_doc = std::make_unique<TVoucherDocument>(m_kind, DefaultDate);
    showDocument();
    CloseWithoutAsking = false;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    eTransactDate->setFocus();
}

void TMoneyVoucherEditor::showDocument()
{
    m_loading = true;
    const TVoucherDocument& d = *m_doc;
    lblTransactId->setText(d.IsNew() ? QStringLiteral("(새 전표)") : QStringLiteral("(전표번호: %1)").arg(d.TransactId()));
    eTransactDate->setDate(d.Date());
    m_customerTag = d.PartnerId();
    eCustomer->setText(d.PartnerName());
    m_inChargeTag = d.EmployeeId();
    eInCharge->setText(d.EmployeeId() > 0 ? TdmBLL::GetEmployeeName(d.EmployeeId()) : QString());
    eDiscount->setText(d.Totals().Discount.toSqlText());
    m_partner = LoadPartnerInfo(d.PartnerId());
    m_loading = false;
    ePayment->Show(*m_doc);
    showTotals();
    showCustomerInfo();
}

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

void TMoneyVoucherEditor::showCustomerInfo()
{
    for (QLabel* l : {lblCustomerInfoPhone, lblCustomerInfoLastTransact, lblCustomerInfoTotalCredit,
                      lblCustomerInfoCreditLimit})
        l->clear();
    if (m_customerTag <= 0 || m_partner.PKId <= 0)
        return;
    showTotals();
    lblCustomerInfoPhone->setText(m_partner.PhoneNumber);
    lblCustomerInfoLastTransact->setText(m_partner.LastTransact.isEmpty() ? kNoTransaction : m_partner.LastTransact);
    lblCustomerInfoCreditLimit->setText(FormatAmount(m_partner.CreditLimit));
}

void TMoneyVoucherEditor::selectCustomer()
{
    eCustomer->setFocus();
    TBusiPartRecord r;
    if (SelectBusiPart(m_texts.PartnerPrompt, m_texts.PartnerFilter, eCustomer->text(), true, r)) {
        m_customerTag = r.PKId;
        eCustomer->setText(r.ShortName);
        m_doc->SetPartner(r.PKId);
        m_partner = LoadPartnerInfo(r.PKId);
    }
    showCustomerInfo();
}

void TMoneyVoucherEditor::selectInCharge()
{
    eInCharge->setFocus();
    TEmployee e;
    if (!SelectEmployee(m_texts.EmployeePrompt, PickerFilter::None(), eInCharge->text(), true, e))
        return;
    m_inChargeTag = e.PKId;
    eInCharge->setText(e.FullName);
    m_doc->SetEmployee(e.PKId);
}

void TMoneyVoucherEditor::applyDiscount()
{
    // A text that is no number counts as 0.
    m_doc->SetDiscount(Money::parse(eDiscount->text().trimmed()).value_or(Money()));
}

void TMoneyVoucherEditor::appendSettlement(int kind)
{
    if (ePayment->AddLine(*m_doc, kind, Money()))
        showTotals();
}

void TMoneyVoucherEditor::modifySettlement()
{
    if (ePayment->EditSelected(*m_doc))
        showTotals();
}

void TMoneyVoucherEditor::deleteSettlement()
{
    if (ePayment->DeleteSelected(*m_doc))
        showTotals();
}

void TMoneyVoucherEditor::editMemo()
{
    QString text = m_doc->SlipRemark;
    if (EditRemark(text, this))
        m_doc->SlipRemark = text;
}

bool TMoneyVoucherEditor::Pending() const
{
    return m_doc->HeaderChanged() || m_doc->SettlementsChanged() || m_doc->DiscountChanged();
}

bool TMoneyVoucherEditor::SaveSlip()
{
    applyDiscount();
    if (!SaveVoucherDocument(*m_doc, m_texts.CloseCaption))
        return false;
    CloseWithoutAsking = true;
    DefaultDate = m_doc->Date();
    lblTransactId->setText(QStringLiteral("(전표번호: %1)").arg(m_doc->TransactId()));
    m_partner = LoadPartnerInfo(m_doc->PartnerId());
    ePayment->Show(*m_doc);
    showCustomerInfo();
    return true;
}

bool TMoneyVoucherEditor::SaveAndNew()
{
    if (!SaveSlip())
        return false;
    m_doc = std::make_unique<TVoucherDocument>(m_kind, DefaultDate);
    showDocument();
    CloseWithoutAsking = false;
    eTransactDate->setFocus();
    return true;
}

void TMoneyVoucherEditor::closeEvent(QCloseEvent* event)
{
    bool ask = false;
    if (!CloseWithoutAsking) {
        applyDiscount();
        ask = true;
        RunGuarded([&] { ask = Pending(); });
    }
    if (!SaveBeforeLeaving(this, m_texts.CloseCaption, ask, [this] { return SaveSlip(); })) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TMoneyVoucherEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (KeepsUnchosenFocus(this, event)) {
            if (watched == eCustomer)
                HoldFocusWhileUnchosen(eCustomer, m_customerTag);
            if (watched == eInCharge)
                HoldFocusWhileUnchosen(eInCharge, m_inChargeTag);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (key->key() == Qt::Key_F12) {
        if (watched == eCustomer)
            actSelectCustomer->trigger();
        else if (watched == eInCharge)
            actSelectInCharge->trigger();
        else if (watched == eTransactDate) {
            QKeyEvent open(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
            QApplication::sendEvent(eTransactDate, &open);
        } else
            return QWidget::eventFilter(watched, event);
        return true;
    }
    if (watched == ePayment) {
        if (isEnter(key)) {
            actModifyPayment->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            actDeletePayment->trigger();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (isEnter(key) && (watched == eTransactDate || watched == eCustomer || watched == eInCharge || watched == eDiscount)) {
        if (watched == eTransactDate && eTransactDate->calendarWidget() && eTransactDate->calendarWidget()->isVisible())
            return QWidget::eventFilter(watched, event);
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TMoneyVoucherEditor::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    PaintTitleGradient(this);
}

namespace {

TMoneyVoucherTexts receiveTexts()
{
    TMoneyVoucherTexts t;
    t.Caption = QStringLiteral("수금 전표");
    t.CloseCaption = QStringLiteral("수금전표");
    t.Header = QStringLiteral("외상대 수금");
    t.DateCaption = QStringLiteral("수금한 날짜");
    t.PartnerCaption = QStringLiteral("수금한 거래처");
    t.EmployeeCaption = QStringLiteral("수금담당");
    t.DiscountCaption = QStringLiteral("수금시 에누리");
    t.PanelCaption = QStringLiteral("수금하는 업체는...");
    t.PanelHint = QStringLiteral("수금거래와 관련된 정보를 보여줍니다.");
    t.BalanceCaption = QStringLiteral("미수금액:");
    t.PartnerPrompt = QStringLiteral("수금한 업체를 선택하세요.");
    t.PartnerFilter = PickerFilter::NotSupplier();
    t.EmployeePrompt = QStringLiteral("수금을 담당하는 사원을 선택하세요.");
    t.HelpContext = 6003;
    t.Related = {{QStringLiteral("최근 수금 현황"), 40101},
                 {QStringLiteral("수금집계표"), 40201},
                 {QStringLiteral("최근 매출 현황"), 20101},
                 {QStringLiteral("매출처원장"), 20201}};
    return t;
}

TMoneyVoucherTexts payTexts()
{
    TMoneyVoucherTexts t;
    t.Caption = QStringLiteral("지급전표");
    t.CloseCaption = QStringLiteral("지급전표");
    t.Header = QStringLiteral("외상대 지급");
    t.DateCaption = QStringLiteral("지급한 날짜");
    t.PartnerCaption = QStringLiteral("지급한 거래처");
    t.EmployeeCaption = QStringLiteral("지급담당");
    t.DiscountCaption = QStringLiteral("지급시 에누리");
    t.PanelCaption = QStringLiteral("지급하는 업체는...");
    t.PanelHint = QStringLiteral("지급거래와 관련된 정보를 보여줍니다.");
    t.BalanceCaption = QStringLiteral("미지급금액:");
    t.PartnerPrompt = QStringLiteral("지급한 업체를 선택하세요.");
    t.PartnerFilter = PickerFilter::NotCustomer();
    t.EmployeePrompt = QStringLiteral("지급을 담당하는 사원을 선택하세요.");
    t.HelpContext = 6004;
    t.Related = {{QStringLiteral("최근 지급 현황"), 50101},
                 {QStringLiteral("지급집계표"), 50201},
                 {QStringLiteral("최근 매입 현황"), 30101},
                 {QStringLiteral("매입처원장"), 30201}};
    return t;
}

template <class Editor>
Editor* openEditor(int right, int64_t transactId, const QDate& date)
{
    if (NoPermission(right))
        return nullptr;
    auto* w = new Editor;
    if (!RunGuarded([&] { w->Open(transactId, date); })) {
        delete w;
        return nullptr;
    }
    return w;
}

} // namespace

TfrmReceiveEditor::TfrmReceiveEditor() : TMoneyVoucherEditor(kReceiptVoucher, receiveTexts())
{
    setObjectName(QStringLiteral("frmReceiveEditor"));
}

TfrmPayEditor::TfrmPayEditor() : TMoneyVoucherEditor(kPaymentVoucher, payTexts())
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

TfrmReceiveEditor* ShowReceiveEditorOnDate(int64_t transactId, const QDate& date)
{
    return openEditor<TfrmReceiveEditor>(kReceiptVoucher, transactId, date);
}

TfrmReceiveEditor* ShowReceiveEditor(int64_t transactId)
{
    return ShowReceiveEditorOnDate(transactId, QDate());
}

TfrmPayEditor* ShowPayEditorOnDate(int64_t transactId, const QDate& date)
{
    return openEditor<TfrmPayEditor>(kPaymentVoucher, transactId, date);
}

TfrmPayEditor* ShowPayEditor(int64_t transactId)
{
    return ShowPayEditorOnDate(transactId, QDate());
}
