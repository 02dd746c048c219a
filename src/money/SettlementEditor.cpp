/*
 * Builds the common part of the settlement-line dialogs: the kind box with its drop-down list,
 * question rows, an amount box, the related menu, the buttons and the keyboard handling. A derived
 * dialog adds its rows, calls finishLayout, and only then addRelated, because finishLayout creates
 * the menu. The kind is not stored but read back from the box's text, and each text change that
 * names a kind reaches the derived dialog through kindChanged. OK runs the common checks and then
 * saveLine, and the dialog closes as accepted only when that returns true.
 */
#include "money/SettlementEditor.h"

#include "money/SettlementRules.h"

#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/Common.h"
#include "data/Notifier.h"
#include "data/SettlementKinds.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmSettlementEditor::TfrmSettlementEditor(QWidget* parent, const QString& title, std::vector<int> kinds)
    : QDialog(parent), m_kinds(std::move(kinds)), m_keys(new TKeyTable(this))
{
    setWindowTitle(kSettlementCaption);
    setModal(true);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(12, 6, 12, 10);
    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setMinimumHeight(23);
    top->addWidget(lblTitle);

    m_body = new QGridLayout();
    m_body->setColumnStretch(1, 1);
    top->addLayout(m_body);

    eTransactType = new QLineEdit(this);
    eTransactType->setObjectName(QStringLiteral("eTransactType"));
    btnFindTransactType = new QToolButton(this);
    btnFindTransactType->setObjectName(QStringLiteral("btnFindTransactType"));
    btnFindTransactType->setArrowType(Qt::DownArrow);
    // Without this a click would take the focus from the kind box, whose focus-out handler hides
    // the list; the click handler would then find it hidden and open it again instead of closing
    // it.
    btnFindTransactType->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("거래구분"), eTransactType, btnFindTransactType);
    watch(eTransactType);

    eTransactTypeList = new QListWidget(this);
    eTransactTypeList->setObjectName(QStringLiteral("eTransactTypeList"));
    // Reads the member, since the parameter has been moved from. Each row carries its kind number,
    // by which setKind finds it.
    for (int k : m_kinds) {
        auto* row = new QListWidgetItem(PaymentKindText(k), eTransactTypeList);
        row->setData(Qt::UserRole, k);
    }
    // The list is in no layout; showKindList places it over the rows below the box.
    eTransactTypeList->hide();
    // The kind list: Enter takes the row, Esc goes back to the box, and leaving it closes it.
    m_keys->On(eTransactTypeList, TKey::Enter, [this] { takeListRow(); });
    m_keys->On(eTransactTypeList, Qt::Key_Escape, TKeyTable::Focus(eTransactType));
    m_keys->OnFocusOut(eTransactTypeList, [this](QFocusEvent&) { showKindList(false); });
    // When the focus goes from the box into the list, as the Up and Down keys make it do, the list
    // has to stay open.
    m_keys->OnFocusOut(eTransactType, [this](QFocusEvent&) {
        if (!eTransactTypeList->hasFocus())
            showKindList(false);
    });
    connect(eTransactTypeList, &QListWidget::itemDoubleClicked, this, [this] { takeListRow(); });
    connect(btnFindTransactType, &QToolButton::clicked, this, [this] {
        if (!eTransactType->hasFocus())
            eTransactType->setFocus();
        showKindList(eTransactTypeList->isHidden());
    });
    // Text that names no kind, such as a half-typed one, gives 0 and is passed over, so the dialog
    // stays as the last valid kind left it.
    connect(eTransactType, &QLineEdit::textChanged, this, [this] {
        if (const int k = Kind())
            kindChanged(k);
    });
}

// The question goes into column 0, the field with its optional button into column 1, which takes
// the spare width. An empty QGridLayout already reports one row, so the first question lands in
// row 1, the next in row 2, and row 0 stays empty.
QLabel* TfrmSettlementEditor::addRow(const QString& question, QWidget* field, QWidget* button)
{
    const int row = m_body->rowCount();
    auto* label = new QLabel(question, this);
    m_body->addWidget(label, row, 0);
    if (button) {
        auto* box = new QHBoxLayout();
        box->setSpacing(2);
        box->addWidget(field, 1);
        box->addWidget(button);
        m_body->addLayout(box, row, 1);
    } else {
        m_body->addWidget(field, row, 1);
    }
    return label;
}

void TfrmSettlementEditor::addAmountRow(bool numericKeys, bool imeOff)
{
    m_numericAmount = numericKeys;
    eAmount = new QLineEdit(this);
    eAmount->setObjectName(QStringLiteral("eAmount"));
    eAmount->setAlignment(Qt::AlignRight);
    lblAmount = addRow(QStringLiteral("금액은 얼마입니까?"), eAmount);
    watch(eAmount);
    // True for a typed character that IsNumericKey refuses. The text is tested for being empty
    // first, because keys such as the arrows carry none and at(0) needs a character. The member is
    // read at each key press, so a later change of m_numericAmount takes effect.
    m_keys->When(eAmount, TKey::AnyKey, [this](QKeyEvent& key) {
        return m_numericAmount && !key.text().isEmpty() && !IsNumericKey(key.text().at(0));
    });
    if (imeOff)
        KeepImeOff(eAmount);
}

// mnuRelated must exist, so finishLayout has to come first. The action keeps its own copy of `run`
// and belongs to the dialog.
QAction* TfrmSettlementEditor::addRelated(const QString& caption, std::function<void()> run)
{
    auto* action = new QAction(caption, this);
    mnuRelated->addAction(action);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { RunGuarded(run); });
    return action;
}

// Call it after the rows are made: Qt chains widgets for Tab in the order they are created, so the
// buttons then come last.
void TfrmSettlementEditor::finishLayout()
{

    auto* buttons = new QHBoxLayout();
    lblRelated = new QLabel(QStringLiteral("<a href=\"#\">관련항목 &gt;&gt;</a>"), this);
    lblRelated->setObjectName(QStringLiteral("lblRelated"));
    mnuRelated = new QMenu(this);
    mnuRelated->setObjectName(QStringLiteral("mnuRelated"));
    connect(lblRelated, &QLabel::linkActivated, this, [this] { PopupMenuUnder(lblRelated, mnuRelated); });
    buttons->addWidget(lblRelated);
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("확인"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // In a QDialog push buttons are auto-default and Enter would press one; here Enter belongs to
    // the fields and moves through them.
    btnOK->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The casts rely on the constructor having installed a QVBoxLayout. The stretch keeps the
    // buttons at the bottom when the dialog grows.
    static_cast<QVBoxLayout*>(layout())->addStretch();
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    setMinimumWidth(380);
}

// Gives a field the dialog's keys. Every box that should take part has to be passed here once;
// f12In and enterIn are the hooks by which a derived dialog gives its boxes their own action.
void TfrmSettlementEditor::watch(QWidget* field)
{
    // F12 opens the kind list in the kind box and the box's own picker elsewhere; Esc closes the
    // shown list, else the dialog; Up and Down go into the shown list, else to the field before
    // or after; Enter does the box's own part or moves on.
    const auto listShown = [this, field] { return field == eTransactType && eTransactTypeList->isVisible(); };
    m_keys->On(field, Qt::Key_F12, [this, field] {
        if (field == eTransactType)
            showKindList(!eTransactTypeList->isVisible());
        else
            f12In(field);
    });
    m_keys->On(field, Qt::Key_Escape, [this, listShown] {
        if (listShown())
            showKindList(false);
        else
            reject();
    });
    for (const bool down : {false, true})
        m_keys->On(field, down ? Qt::Key_Down : Qt::Key_Up, [this, listShown, down] {
            if (listShown()) {
                eTransactTypeList->setFocus();
                // With no current row Enter would have nothing to take, so the first one is made
                // current.
                if (!eTransactTypeList->currentItem())
                    eTransactTypeList->setCurrentRow(0);
            } else {
                (down ? TKeyTable::NextField(this) : TKeyTable::PreviousField(this))();
            }
        });
    // enterIn returns true when it has dealt with the key; otherwise the focus moves to the next
    // field.
    m_keys->On(field, TKey::Enter, [this, field] {
        if (!enterIn(field))
            TKeyTable::NextField(this)();
    });
}

// 0 means that the text names no kind; btnOKClick and the textChanged handler rely on this.
int TfrmSettlementEditor::Kind() const
{
    return KindOfText(eTransactType->text());
}

// Marks the matching list row, then sets the text, which is what makes the kind count. kindChanged
// follows through textChanged, so it does not run when the box already shows that text.
void TfrmSettlementEditor::setKind(int kind)
{
    for (int i = 0; i < eTransactTypeList->count(); ++i)
        if (eTransactTypeList->item(i)->data(Qt::UserRole).toInt() == kind)
            eTransactTypeList->setCurrentRow(i);
    eTransactType->setText(PaymentKindText(kind));
}

// Returns false in every case, so that a check can show its message and fail in one statement.
bool TfrmSettlementEditor::refuse(const QString& message)
{
    AppNotifier().Show(kSettlementCaption, message, Notifier::Icon::Warning);
    return false;
}

// `amount` is written only when the text parses; on failure it keeps its value and the focus goes
// to the amount box.
bool TfrmSettlementEditor::readAmount(Money& amount)
{
    const std::optional<Money> value = ParseLineAmount(eAmount->text());
    if (!value) {
        eAmount->setFocus();
        return refuse(kBadLineAmount);
    }
    amount = *value;
    return true;
}

void TfrmSettlementEditor::btnOKClick()
{
    // An account or card typed and never chosen would be written into the line as none.
    if (!RefuseUnchosenText(this, kSettlementCaption))
        return;
    // The kind is checked before saveLine, so a derived dialog can count on a kind other than 0
    // there.
    if (Kind() == 0) {
        refuse(kBadLineKind);
        eTransactType->setFocus();
        return;
    }
    // A false from saveLine leaves the dialog open with its boxes as typed.
    if (saveLine())
        accept();
}

void TfrmSettlementEditor::showKindList(bool shown)
{
    if (!shown) {
        eTransactTypeList->hide();
        return;
    }
    // Box and list are both children of the dialog, so the box's geometry can be used directly.
    // bottom() is the last pixel row inside the box, hence the + 1. Five kinds give 5 * 18 + 6 =
    // 96 pixels; an empty list is sized as one row, 24 pixels.
    const QRect box = eTransactType->geometry();
    const int rows = std::max(1, eTransactTypeList->count());
    eTransactTypeList->setGeometry(box.left(), box.bottom() + 1, box.width(), rows * 18 + 6);
    eTransactTypeList->show();
    // Widgets created after the list lie above it in the stacking order and would cover it.
    eTransactTypeList->raise();
}

// Setting the text triggers kindChanged. Moving the focus back to the box then closes the list
// through its focus-out handler; with m_listKeepsFocus set, that step is left out.
void TfrmSettlementEditor::takeListRow()
{
    if (QListWidgetItem* row = eTransactTypeList->currentItem())
        eTransactType->setText(row->text());
    if (!m_listKeepsFocus)
        eTransactType->setFocus();
}

// Qt paints child widgets after their parent, so the gradient stays behind the labels and boxes.
void TfrmSettlementEditor::paintEvent(QPaintEvent* event)
{
    PaintTitleGradient(this);
    QDialog::paintEvent(event);
}
