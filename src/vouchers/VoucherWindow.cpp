/*
 * Provides the frame that voucher windows share: small builders for their widgets, and a window
 * that moves one voucher between its document and the screen. The constructor makes the actions
 * and an empty document; the build methods then create the widgets, and wireCommon connects what
 * exists by that time. Open loads or starts a document and shows it, edits go straight into m_doc
 * and set Changed, and SaveSlip stores it. Closing passes through closeEvent, where
 * CloseWithoutAsking, Changed's counterpart for a deliberate exit, suppresses the question about
 * saving.
 */
#include "vouchers/VoucherWindow.h"

#include "masters/SaveQuestion.h"
#include "shell/Remark.h"
#include "shell/Targets.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/Company.h"

#include <QAction>
#include <QFocusEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

QLabel* VoucherValueLabel(QWidget* owner, const char* name)
{
    auto* label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(80);
    return label;
}

QLineEdit* VoucherEdit(QWidget* owner, const char* name)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The button takes no focus, so a click on it leaves the focus in the field beside it and does not
// set off that field's focus-out check.
QToolButton* VoucherFindButton(QWidget* owner, const char* name)
{
    auto* b = new QToolButton(owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// An action with keys is also added to the owner, because a shortcut works only for an action that
// belongs to a widget. Without keys the action is reached just through what is connected to it.
QAction* VoucherAction(QWidget* owner, const char* name, const QString& text, const QList<QKeySequence>& keys)
{
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        owner->addAction(a);
    }
    return a;
}

// Hands back two things: the layout as the result, and through voucherNo the empty label that the
// caller fills with the voucher's number.
QHBoxLayout* VoucherTitleBand(QWidget* owner, const QString& header, QLabel*& voucherNo)
{
    auto* band = new QHBoxLayout;
    auto* title = new QLabel(header, owner);
    title->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    voucherNo = new QLabel(owner);
    voucherNo->setObjectName(QStringLiteral("lblTransactId"));
    band->addWidget(title);
    band->addWidget(voucherNo);
    band->addStretch();
    band->setContentsMargins(4, 2, 4, 6);
    return band;
}

QDateEdit* VoucherDateEdit(QWidget* owner)
{
    auto* e = new QDateEdit(owner);
    e->setObjectName(QStringLiteral("eTransactDate"));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(e);
    KeepImeOff(e);
    return e;
}

// Qt keeps override cursors on a stack, so each object pushes one and its destructor pops it.
// Nested waits work, and the cursor also comes back when an exception leaves the scope.
TWaitCursor::TWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QHBoxLayout* VoucherFieldRow(QLineEdit* edit, QToolButton* find)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(find);
    return row;
}

namespace {

// A box that gets the focus by Tab, or as its dialog opens, selects its whole text with the cursor,
// and so the view, at the end; selected here first, from the end back to the start, the box keeps
// that selection and shows the start.
class PartyNameStart final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
                if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                     reason == Qt::ShortcutFocusReason) &&
                    !box->hasSelectedText())
                    box->setSelection(int(box->text().size()), -int(box->text().size()));
            }
        // The event is only watched, never consumed: the box must still get its focus, and it then
        // finds the selection already made.
        return false;
    }
};

} // namespace

void ShowPartyName(QLineEdit* box, const QString& name)
{
    // setText leaves the cursor, and so the view, at the name's end.
    box->setText(name);
    box->setCursorPosition(0);
    // The name is shown again with each load or choice. The property marks a box that already has
    // its filter, so filters do not pile up; the box owns the filter and deletes it.
    if (!box->property("partyNameStart").toBool()) {
        box->setProperty("partyNameStart", true);
        box->installEventFilter(new PartyNameStart(box));
    }
}

// Captions go in row 0 and fields in row 1, in the order date, partner, employee.
// QStringList::value gives an empty string for a missing entry, so a short list yields blank
// captions instead of a failure.
void AddVoucherPartyColumns(QGridLayout* head, QWidget* owner, const QStringList& captions, QDateEdit* date,
                            QLineEdit* partner, QToolButton* findPartner, QLineEdit* employee, QToolButton* findEmployee)
{
    head->addWidget(new QLabel(captions.value(0), owner), 0, 0);
    head->addWidget(date, 1, 0);
    head->addWidget(new QLabel(captions.value(1), owner), 0, 1);
    head->addLayout(VoucherFieldRow(partner, findPartner), 1, 1);
    head->addWidget(new QLabel(captions.value(2), owner), 0, 2);
    head->addLayout(VoucherFieldRow(employee, findEmployee), 1, 2);
}

// With a null row the buttons are created but not placed, and the caller lays them out itself, as
// buildBottomParts and buildBottomRow do.
void AddVoucherButtons(QWidget* owner, QBoxLayout* row, const QString& saveText, QPushButton*& saveNew,
                       QPushButton*& save, QPushButton*& cancel)
{
    const auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, owner);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter from pressing one of these buttons by itself where the owner is a dialog.
        b->setAutoDefault(false);
        if (row)
            row->addWidget(b);
        return b;
    };
    saveNew = button(QStringLiteral("저장후추가"), "btnSaveNew");
    save = button(saveText, "btnSave");
    cancel = button(QStringLiteral("취소"), "btnCancel");
}

// The label mirrors the action: QAction::changed runs follow again, which shows a link while the
// action is enabled and plain grey text otherwise. The text is captured once, so renaming the
// action later does not rename the label. It is escaped because the label reads it as rich text.
QLabel* ActionLink(QWidget* owner, const char* name, const QString& text, QAction* action)
{
    auto* label = new QLabel(owner);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::RichText);
    const auto follow = [label, action, text] {
        label->setEnabled(action->isEnabled());
        label->setText(action->isEnabled() ? QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped())
                                           : text.toHtmlEscaped());
    };
    follow();
    QObject::connect(action, &QAction::changed, label, follow);
    QObject::connect(label, &QLabel::linkActivated, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
    return label;
}

// A record is opened directly only if it has a positive id and its target can open records; in the
// other cases the target itself is opened. Record 0, for example, leads to the target without a
// record.
void OpenRelatedReport(int targetId, int64_t record)
{
    if (record > 0 && HasRecordOpener(targetId))
        OpenRecordTarget(targetId, record);
    else
        DispatchTarget(targetId);
}

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool IsEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

TVoucherWindow::TVoucherWindow(int kind, TVoucherWindowTexts texts, TSettlementDialogs dialogs)
    : m_kind(kind), m_windowTexts(std::move(texts)), m_dialogs(std::move(dialogs)), m_keys(new TKeyTable(this))
{
    // Closing destroys the window, so a pointer kept elsewhere is invalid after an accepted close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    const QString caption = m_windowTexts.Caption.isEmpty() ? m_windowTexts.Title : m_windowTexts.Caption;
    // Both values go in through one arg call, so a "%1" or "%2" inside the caption is not replaced
    // by the company's name.
    setWindowTitle(CompanyLegalName.isEmpty() ? caption : QStringLiteral("%1 - %2").arg(caption, CompanyLegalName));
    m_doc = std::make_unique<TVoucherDocument>(kind, QDate::currentDate());
    buildActions();
}

TVoucherWindow::~TVoucherWindow() = default;

// Most handlers run inside RunGuarded. They reach m_doc through the window at the moment they
// fire, not when they are connected, so they follow the document when Open or SaveAndNew replaces
// it.
void TVoucherWindow::buildActions()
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
    actModifyPayment = action("actModifyPayment", m_windowTexts.ModifySettlementText);
    actDeletePayment = action("actDeletePayment", m_windowTexts.DeleteSettlementText);
    actSaveAndClose = action("actSaveAndClose", m_windowTexts.SaveAndCloseText,
                             {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    actEditMemo = action("actEditMemo", m_windowTexts.MemoText, {QKeySequence(Qt::CTRL | Qt::Key_M)});

    const auto guarded = [this](QAction* a, auto fn) {
        connect(a, &QAction::triggered, this, [this, fn] { RunGuarded([this, fn] { fn(this); }); });
    };
    guarded(actSelectCustomer, [](TVoucherWindow* w) { w->selectCustomer(); });
    guarded(actSelectInCharge, [](TVoucherWindow* w) { w->selectInCharge(); });
    guarded(actModifyPayment, [](TVoucherWindow* w) {
        if (w->ePayment->EditSelected(*w->m_doc))
            w->settlementsEdited();
    });
    guarded(actDeletePayment, [](TVoucherWindow* w) {
        if (w->ePayment->DeleteSelected(*w->m_doc))
            w->settlementsEdited();
    });
    guarded(actEditMemo, [](TVoucherWindow* w) { w->editMemo(); });
    // The number is an index into settlementKinds(), so both must keep the order cash, bank, note,
    // card. Ctrl+3 gives index 2, and with it the NoteKind of the document's traits.
    const std::pair<QAction*, int> appends[] = {{actAppendCash, 0}, {actAppendBank, 1}, {actAppendNote, 2},
                                                {actAppendCard, 3}};
    for (const auto& [a, group] : appends) {
        // Before C++20 a lambda cannot capture a structured binding by its name, hence the plain
        // copy.
        const int g = group;
        guarded(a, [g](TVoucherWindow* w) {
            if (w->ePayment->AddLine(*w->m_doc, w->settlementKinds()[size_t(g)], w->offeredSettlement()))
                w->settlementsEdited();
        });
    }
    // SaveSlip sets CloseWithoutAsking on success, so this close goes through without a question.
    // After a refusal or a failed save the window stays open with its contents.
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        if (SaveSlip())
            close();
    });
}

QDateEdit* TVoucherWindow::buildDate(const char* name)
{
    eTransactDate = VoucherDateEdit(this);
    eTransactDate->setObjectName(QString::fromLatin1(name));
    return eTransactDate;
}

void TVoucherWindow::buildPartyColumns(QGridLayout* head)
{
    buildDate();
    eCustomer = VoucherEdit(this, "eCustomer");
    btnFindCustomer = VoucherFindButton(this, "btnFindCustomer");
    eInCharge = VoucherEdit(this, "eInCharge");
    btnFindInCharge = VoucherFindButton(this, "btnFindInCharge");
    AddVoucherPartyColumns(head, this,
                           {m_windowTexts.DateCaption, m_windowTexts.PartnerCaption, m_windowTexts.EmployeeCaption},
                           eTransactDate, eCustomer, btnFindCustomer, eInCharge, btnFindInCharge);
    MarkChoiceBox(eCustomer, m_windowTexts.PartnerCaption);
    MarkChoiceBox(eInCharge, m_windowTexts.EmployeeCaption);
}

// Creates the four links and the list without placing them, so that a window may use its own
// layout; buildSettlements is the ready-made one. The actions must exist already, since the links
// read their state at once.
void TVoucherWindow::buildSettlementParts()
{
    lblCash = ActionLink(this, "lblCash", QStringLiteral("현금"), actAppendCash);
    lblBank = ActionLink(this, "lblBank", QStringLiteral("은행"), actAppendBank);
    lblNote = ActionLink(this, "lblNote", QStringLiteral("어음"), actAppendNote);
    lblCard = ActionLink(this, "lblCard", QStringLiteral("카드"), actAppendCard);
    const std::pair<QLabel*, const char*> hints[] = {{lblCash, "현금처리를 합니다. (Ctrl+1)"},
                                                     {lblBank, "은행처리를 합니다. (Ctrl+2)"},
                                                     {lblNote, "어음처리를 합니다. (Ctrl+3)"},
                                                     {lblCard, "카드처리를 합니다. (Ctrl+4)"}};
    if (m_windowTexts.SettlementHints)
        for (const auto& [label, hint] : hints)
            label->setToolTip(QString::fromUtf8(hint));
    ePayment = new TSettlementList(m_dialogs, this);
    ePayment->SetActions(actAppendCash, actAppendBank, actAppendNote, actAppendCard, actModifyPayment, actDeletePayment);
}

void TVoucherWindow::buildSettlements(QBoxLayout* box)
{
    buildSettlementParts();
    auto* payHead = new QHBoxLayout;
    payHead->addWidget(new QLabel(QStringLiteral("대금결제"), this));
    payHead->addStretch();
    for (QLabel* label : {lblCash, lblBank, lblNote, lblCard})
        payHead->addWidget(label);
    box->addLayout(payHead);
    box->addWidget(ePayment, 1);
}

std::array<int, 4> TVoucherWindow::settlementKinds() const
{
    const TVoucherKindTraits& t = m_doc->Traits();
    return {t.CashKind, t.BankKind, t.NoteKind, t.CardKind};
}

void TVoucherWindow::buildBottomParts()
{
    Label35 = ActionLink(this, "Label35", QStringLiteral("메모사항"), actEditMemo);
    lblRelated = new QLabel(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"), this);
    lblRelated->setObjectName(QStringLiteral("lblRelated"));
    AddVoucherButtons(this, nullptr, actSaveAndClose->text(), btnSaveNew, btnSave, btnCancel);
}

// The caller's links stand between the memo link and the related-items link; the stretch pushes
// the buttons to the right edge.
QHBoxLayout* TVoucherWindow::buildBottomRow(const QList<QLabel*>& links)
{
    buildBottomParts();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label35);
    for (QLabel* l : links)
        bottom->addWidget(l);
    bottom->addWidget(lblRelated);
    bottom->addStretch();
    for (QPushButton* b : {btnSaveNew, btnSave, btnCancel})
        bottom->addWidget(b);
    return bottom;
}

// Call this once, after the widgets are built. The date box and the three buttons are required;
// the party fields, their find buttons, the discount box and the settlement list may be null and
// are then skipped. Calling it twice would connect the handlers twice.
void TVoucherWindow::wireCommon()
{
    if (btnFindCustomer)
        connect(btnFindCustomer, &QToolButton::clicked, actSelectCustomer, &QAction::trigger);
    if (btnFindInCharge)
        connect(btnFindInCharge, &QToolButton::clicked, actSelectInCharge, &QAction::trigger);
    connect(btnSave, &QPushButton::clicked, actSaveAndClose, &QAction::trigger);
    connect(btnSaveNew, &QPushButton::clicked, this, [this] { SaveAndNew(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        // Set before close(), because closeEvent runs inside that call and reads it.
        CloseWithoutAsking = true;
        close();
    });
    connect(eTransactDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // While showHeader fills the box, the date comes from the document; without this test,
        // merely showing a voucher would mark it as changed.
        if (m_loading || !d.isValid())
            return;
        m_doc->SetDate(d);
        Changed = true;
    });
    // A typed name is never taken as a partner or employee: typing drops the chosen one.
    if (eCustomer)
        connect(eCustomer, &QLineEdit::textEdited, this, [this] {
            // Only the first keystroke after a choice has work to do. Further typing finds the tag
            // at 0 and returns, which spares loading the partner's information on each key.
            // Filling the box from code does not come here, since textEdited is sent for the
            // user's edits alone.
            if (m_customerTag == 0)
                return;
            m_customerTag = 0;
            Changed = true;
            RunGuarded([this] {
                m_doc->SetPartner(0);
                m_partner = LoadPartnerInfo(0);
                showCustomerInfo();
            });
        });
    if (eInCharge)
        connect(eInCharge, &QLineEdit::textEdited, this, [this] {
            m_inChargeTag = 0;
            m_doc->SetEmployee(0);
            Changed = true;
        });

    // The keys every voucher window shares: Esc closes from any field, Enter moves on from the
    // header's fields (in the date's open calendar it picks the day), F12 opens the field's
    // picker or calendar, and in the settlement list Enter changes and Delete deletes the line.
    // A partner or employee typed but not chosen keeps the focus, unless the user is leaving
    // for "취소".
    TKeyTable& k = keys();
    k.Everywhere(Qt::Key_Escape, TKeyTable::Close(this));
    k.On(eTransactDate, Qt::Key_F12, TKeyTable::Calendar(eTransactDate));
    k.When(eTransactDate, TKey::Enter, [this](QKeyEvent&) {
        if (CalendarOpen(eTransactDate))
            return false;
        TKeyTable::NextField(this)();
        return true;
    });
    const std::pair<QLineEdit*, QAction*> parties[] = {{eCustomer, actSelectCustomer}, {eInCharge, actSelectInCharge}};
    for (const auto& [field, pick] : parties) {
        if (!field)
            continue;
        k.On(field, Qt::Key_F12, TKeyTable::Trigger(pick));
        k.On(field, TKey::Enter, TKeyTable::NextField(this));
        // The tag is read when the focus leaves, not when this is connected, so it reflects the
        // latest choice. The binding is copied by an init capture because it cannot be captured by
        // name before C++20.
        k.OnFocusOut(field, [this, field = field](QFocusEvent& event) {
            if (KeepsUnchosenFocus(this, &event))
                HoldFocusWhileUnchosen(field, field == eCustomer ? m_customerTag : m_inChargeTag);
        });
    }
    if (eDiscount)
        k.On(eDiscount, TKey::Enter, TKeyTable::NextField(this));
    if (ePayment) {
        k.On(ePayment, TKey::Enter, TKeyTable::Trigger(actModifyPayment));
        k.On(ePayment, Qt::Key_Delete, TKeyTable::Trigger(actDeletePayment));
    }
}

// An id above 0 loads that voucher; any other starts a new one on the given date, or on today if
// the date is invalid. The new document is complete before it replaces the old one, so a load that
// throws leaves m_doc as it was.
void TVoucherWindow::Open(int64_t transactId, const QDate& date)
{
    const TWaitCursor wait;
    DefaultDate = date.isValid() ? date : QDate::currentDate();
    if (transactId > 0)
        m_doc = std::make_unique<TVoucherDocument>(TVoucherDocument::Load(transactId));
    else
        m_doc = std::make_unique<TVoucherDocument>(m_kind, DefaultDate);
    showLoaded();
    // The window may be opened again after a save or cancel, which left this flag true.
    CloseWithoutAsking = false;
    // Centres the window in the area that taskbars leave free. For an area of 1920 by 1040 at the
    // origin and a window of 800 by 600, the centres are (959, 519) and (399, 299), so the window
    // moves to (560, 220).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    eTransactDate->setFocus();
    shown();
}

// Copies the document's head into the fields. The tags take the ids along with the names, because
// the fields' checks go by the tag and not by the text. m_loading spans the whole fill so that the
// date handler does not write the values back.
void TVoucherWindow::showHeader()
{
    m_loading = true;
    const TVoucherDocument& d = *m_doc;
    showVoucherNo();
    eTransactDate->setDate(d.Date());
    m_customerTag = d.PartnerId();
    m_inChargeTag = d.EmployeeId();
    if (eCustomer)
        ShowPartyName(eCustomer, d.PartnerName());
    if (eInCharge)
        ShowPartyName(eInCharge, d.EmployeeName());
    if (eDiscount)
        eDiscount->setText(d.Totals().Discount.toSqlText());
    showKindHeader();
    m_partner = LoadPartnerInfo(d.PartnerId());
    m_loading = false;
}

void TVoucherWindow::showVoucherNo()
{
    lblTransactId->setText(m_doc->IsNew() ? m_windowTexts.NewVoucherNo
                                          : QStringLiteral("(전표번호: %1)").arg(m_doc->TransactId()));
}

// Returns true only when the document was stored. The checks come first, and a failure while
// saving is reported here and returns before the flags are touched, so Changed still tells
// closeEvent about the unsaved edits.
bool TVoucherWindow::SaveSlip()
{
    // A partner or employee typed and never chosen would be stored as none.
    if (!RefuseUnchosenText(this, m_windowTexts.Title) || !readyToSave())
        return false;
    {
        const TWaitCursor wait;
        try {
            m_doc->Save();
        } catch (const std::exception& e) {
            ShowSaveFailure(m_windowTexts.Title, e);
            return false;
        }
    }
    CloseWithoutAsking = true;
    Changed = false;
    // SaveAndNew starts the next voucher on this date, so a run of vouchers for one past day needs
    // the date entered just once.
    DefaultDate = m_doc->Date();
    m_partner = LoadPartnerInfo(m_doc->PartnerId());
    showVoucherNo();
    showSaved();
    return true;
}

bool TVoucherWindow::SaveAndNew()
{
    if (!SaveSlip())
        return false;
    m_doc = std::make_unique<TVoucherDocument>(m_kind, DefaultDate);
    // SaveSlip has just set this to true for the stored voucher; left that way, the new one could
    // be closed without a question, losing its contents.
    CloseWithoutAsking = false;
    showNewDocument();
    return true;
}

// The typed text goes to the picker as its starting text. If the picker is cancelled, neither the
// document nor the field changes.
void TVoucherWindow::selectCustomer()
{
    eCustomer->setFocus();
    TBusiPartRecord r;
    if (SelectBusiPart(m_windowTexts.PartnerPrompt, m_windowTexts.PartnerFilter, eCustomer->text(), true, r))
        choosePartner(r);
}

void TVoucherWindow::selectInCharge()
{
    eInCharge->setFocus();
    TEmployee e;
    if (!SelectEmployee(m_windowTexts.EmployeePrompt, PickerFilter::None(), eInCharge->text(), true, e))
        return;
    // Tag, shown name and document are set together. A name shown with the tag still at 0 would
    // count as typed but not chosen when the focus leaves.
    m_inChargeTag = e.PKId;
    ShowPartyName(eInCharge, e.FullName);
    m_doc->SetEmployee(e.PKId);
    Changed = true;
}

void TVoucherWindow::editMemo()
{
    // The dialog works on a copy, so cancelling leaves the document alone, and confirming the same
    // text does not mark the voucher as changed.
    QString text = m_doc->SlipRemark;
    if (!EditRemark(text, this) || text == m_doc->SlipRemark)
        return;
    m_doc->SlipRemark = text;
    Changed = true;
}

void TVoucherWindow::closeEvent(QCloseEvent* event)
{
    // A new voucher with nothing in it would not be stored: there is nothing to ask about.
    const bool ask = !CloseWithoutAsking && !(m_doc->IsNew() && m_doc->IsEmpty()) && unsavedOnClose();
    if (!SaveBeforeLeaving(this, m_windowTexts.Title, ask, [this] { return SaveSlip(); })) {
        // Ignoring the event keeps the window open, which also holds off its deletion by
        // WA_DeleteOnClose.
        event->ignore();
        return;
    }
    event->accept();
}

void TVoucherWindow::paintEvent(QPaintEvent* event)
{
    // The gradient goes over the base painting; the child widgets are drawn after this handler and
    // so stay on top of it.
    QWidget::paintEvent(event);
    PaintTitleGradient(this);
}
