/*
 * Provides the dialog for a note line of a voucher, the dialog for the note's further details, and
 * date boxes that can be empty. TfrmNoteEditor keeps a working note that comes from the voucher's
 * cached notes or from the note picker, passes through EditNoteInfo, and finally goes with the
 * visible fields to SaveNoteLine. Two members go beyond what the fields show: m_noteId ties the
 * typed number to a stored note, and m_noPayDate says that the date shown does not count. While
 * code fills the fields m_filling must be true, or their change signals would reset both.
 */
#include "money/NoteEditors.h"

#include "money/MoneyPickers.h"

#include "shell/Targets.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/Common.h"
#include "data/SettlementKinds.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The note reports of the related menu.
constexpr int kNoteDetailTarget = 90101;
constexpr int kNoteDueTarget = 90201;
constexpr int kNoteReceivableTarget = 90301;
constexpr int kNotePayableTarget = 90401;

// A QDateEdit can't be empty, so this day stands for no date. It is also the minimum of the
// optional boxes, which makes them show it as blank.
const QDate kNoDate(1900, 1, 1);

} // namespace

// The partner comes as a function because it is asked when an entry is chosen, not when the menu
// is built. The handlers outlive this call, so they hold copies of what they use.
void AddNoteReports(QMenu* menu, std::function<int64_t()> partner)
{
    const auto add = [menu](const QString& caption, std::function<void()> run) {
        QObject::connect(menu->addAction(caption), &QAction::triggered, menu,
                         [run = std::move(run)] { RunGuarded(run); });
    };
    const auto open = [](int target, int64_t partnerId) {
        // Opens the report for one partner if there is a partner and the target can open a record;
        // otherwise the report opens as a whole. The first two entries pass 0 and so take the
        // second way.
        if (partnerId > 0 && HasRecordOpener(target))
            OpenRecordTarget(target, partnerId);
        else
            DispatchTarget(target);
    };
    add(QStringLiteral("최근 받을어음 발생현황"), [open] { open(kNoteDetailTarget, 0); });
    add(QStringLiteral("제어음기일도래장"), [open] { open(kNoteDueTarget, 0); });
    add(QStringLiteral("업체별받을어음명세"), [open, partner] { open(kNoteReceivableTarget, partner()); });
    add(QStringLiteral("업체별지급어음명세"), [open, partner] { open(kNotePayableTarget, partner()); });
}

QDateEdit* NewOptionalDateEdit(QWidget* parent, const char* name)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(box);
    box->setMinimumDate(kNoDate);
    // Qt shows this text in place of the minimum date. It has to be a space, since an empty text
    // would switch the feature off.
    box->setSpecialValueText(QStringLiteral(" "));
    return box;
}

// An empty text, or one that is no real day such as 30 February, blanks the box.
void SetOptionalDate(QDateEdit* box, const QString& ymd)
{
    const QDate date = QDate::fromString(ymd, QStringLiteral("yyyy-MM-dd"));
    box->setDate(date.isValid() ? date : kNoDate);
}

// The reverse of SetOptionalDate: a blank box gives an empty text.
QString OptionalDate(const QDateEdit* box)
{
    return box->date() > kNoDate ? DateToYmdStr(box->date()) : QString();
}

// Opens the line with the given key, or starts a new one with the kind and the proposed amount
// when the voucher has no such line.
TfrmNoteEditor::TfrmNoteEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed)
    : TfrmSettlementEditor(parent, QStringLiteral("어음전표"), {kNoteReceived, kNoteIssued, kNoteEndorsed}),
      m_doc(doc), m_key(settlementKey)
{
    setObjectName(QStringLiteral("frmNoteEditor"));
    eNote = new QLineEdit(this);
    eNote->setObjectName(QStringLiteral("eNote"));
    btnFindNote = new QToolButton(this);
    btnFindNote->setObjectName(QStringLiteral("btnFindNote"));
    btnFindNote->setText(QStringLiteral("찾기"));
    btnFindNote->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("어음번호는?"), eNote, btnFindNote);
    watch(eNote);
    lblParValue = new QLabel(QStringLiteral("(액면가: )"), this);
    lblParValue->setObjectName(QStringLiteral("lblParValue"));
    addRow(QString(), lblParValue);
    addAmountRow(true, true);
    ePayDate = NewOptionalDateEdit(this, "ePayDate");
    ePayDate->setMinimumDate(QDate(1900, 1, 1));
    lblPayDate = addRow(QStringLiteral("만기일은 언제입니까?"), ePayDate);
    watch(ePayDate);
    finishLayout();

    // Where an existing note is looked up, a number typed by hand no longer means the note picked
    // before, so its id is dropped. With the find button hidden the id stays, and the number of
    // the line's own note can be corrected.
    connect(eNote, &QLineEdit::textChanged, this, [this] {
        if (!m_filling && btnFindNote->isVisible())
            m_noteId = 0;
    });
    connect(ePayDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            m_noPayDate = false;
    });
    connect(btnFindNote, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindNoteClick(); }); });

    mnuNoteInfo = addRelated(QStringLiteral("어음부가정보입력"), [this] { mnuNoteInfoClick(); });
    // The partner is read once, when the dialog is created.
    AddNoteReports(mnuRelated, [partner = doc.PartnerId()] { return partner; });

    m_filling = true;
    if (const TSettlementLine* line = FindSettlement(doc, settlementKey)) {
        // The type of an existing line is fixed; both ways of changing it are closed.
        MakeShowOnly(eTransactType);
        btnFindTransactType->setEnabled(false);
        if (const TNoteRecord* cached = line->RefId != 0 ? doc.Note(line->RefId) : nullptr)
            m_note = *cached;
        // Set even if the voucher has no cached record, so the working note still carries the
        // line's id.
        m_note.PKId = line->RefId;
        setKind(line->Kind);
        eNote->setText(m_note.NoteNumber);
        m_noteId = line->RefId;
        // For a received or issued note the amount field is itself the face value, so the label
        // stays empty.
        showParValue(line->Kind != kNoteReceived && line->Kind != kNoteIssued);
        eAmount->setText(GeneralNumberText(line->Amount));
        SetOptionalDate(ePayDate, m_note.PayDate);
        m_noPayDate = m_note.PayDate.isEmpty();
        // Offers today as a starting point while m_noPayDate stays true. If the user leaves the
        // box unchanged, no date is saved; dateChanged clears the flag once another day is chosen.
        if (m_noPayDate)
            ePayDate->setDate(QDate::currentDate());
    } else {
        setKind(kind);
        eAmount->setText(GeneralNumberText(proposed));
        ePayDate->setDate(QDate::currentDate());
    }
    m_filling = false;
}

void TfrmNoteEditor::showParValue(bool amount)
{
    lblParValue->setText(amount ? QStringLiteral("(액면가: %1)").arg(m_note.Amount.format(2, false))
                                : QStringLiteral("(액면가: )"));
}

void TfrmNoteEditor::kindChanged(int kind)
{
    // Relies on the note kinds being consecutive numbers from kNoteReceived to kNoteDishonored.
    if (kind < kNoteReceived || kind > kNoteDishonored)
        return;
    const bool newNote = kind == kNoteReceived || kind == kNoteIssued;
    btnFindNote->setVisible(!newNote);
    lblParValue->setEnabled(!newNote);
    // Hiding the amount does not empty it; saveLine still passes its text on.
    const bool amountShown = kind != kNoteEndorsed && kind != kNoteDishonored;
    lblAmount->setVisible(amountShown);
    eAmount->setVisible(amountShown);
    // The remaining kinds leave the date row as the kind before them set it.
    if (newNote || kind == kNoteEndorsed) {
        lblPayDate->setVisible(newNote);
        ePayDate->setVisible(newNote);
    }
}

void TfrmNoteEditor::btnFindNoteClick()
{
    eNote->setFocus();
    const int kind = Kind();
    // Only endorsing and discounting choose from the notes held. For the other kinds the button
    // just moves the focus to the number.
    if (kind != kNoteEndorsed && kind != kNoteDiscounted)
        return;
    TNoteRecord chosen;
    if (!SelectOwnedNote(QString(), PickerFilter::None(), QString(), true, chosen) || chosen.PKId <= 0)
        return;
    // The transfer of the working note stays as it was: the voucher's save fills it.
    const int64_t transferToId = m_note.TransferToId;
    const QString transferTo = m_note.TransferTo;
    const QString transferDate = m_note.TransferDate;
    m_note = chosen;
    m_note.TransferToId = transferToId;
    m_note.TransferTo = transferTo;
    m_note.TransferDate = transferDate;
    m_filling = true;
    eNote->setText(m_note.NoteNumber);
    // Set together with the number while m_filling is on; otherwise the text change would set the
    // id back to 0.
    m_noteId = m_note.PKId;
    lblParValue->setText(QStringLiteral("액면가: %1").arg(m_note.Amount.format(0, false)));
    SetOptionalDate(ePayDate, m_note.PayDate);
    m_noPayDate = m_note.PayDate.isEmpty();
    m_filling = false;
}

// Brings the working note up to date from the fields, lets the details dialog edit it, and shows
// the due date that comes back. Number and amount need no refresh, as that dialog only displays
// them.
void TfrmNoteEditor::mnuNoteInfoClick()
{
    m_note.NoteNumber = eNote->text();
    if (!m_noPayDate)
        m_note.PayDate = DateToYmdStr(ePayDate->date());
    const int kind = Kind();
    // A new note takes its face value from the amount field, with unreadable text counting as
    // zero. An existing note keeps its own face value.
    if (kind == kNoteReceived || kind == kNoteIssued)
        m_note.Amount = Money::parse(QStringView(eAmount->text()).trimmed()).value_or(Money());
    // Cancelling leaves m_note as it was, so the lines below then restore the same date.
    EditNoteInfo(m_note, this);
    m_filling = true;
    SetOptionalDate(ePayDate, m_note.PayDate);
    m_noPayDate = m_note.PayDate.isEmpty();
    if (m_noPayDate)
        ePayDate->setDate(QDate::currentDate());
    m_filling = false;
}

void TfrmNoteEditor::f12In(QWidget* field)
{
    if (field == eNote && btnFindNote->isVisible())
        RunGuarded([this] { btnFindNoteClick(); });
    else if (field == ePayDate)
        OpenCalendar(ePayDate);
}

bool TfrmNoteEditor::saveLine()
{
    TNoteEntry entry;
    entry.Kind = Kind();
    entry.NoteId = m_noteId;
    entry.Number = eNote->text();
    entry.AmountText = eAmount->text();
    // A null QDate tells SaveNoteLine that there is no due date, although the box shows a day.
    entry.PayDate = m_noPayDate ? QDate() : ePayDate->date();
    entry.Working = m_note;
    QString error;
    // On refusal the dialog stays with the focus on the field to correct: the amount for
    // kBadLineAmount, the note number for any other message.
    if (!SaveNoteLine(m_doc, m_key, entry, error)) {
        (error == kBadLineAmount ? static_cast<QWidget*>(eAmount) : eNote)->setFocus();
        return refuse(error);
    }
    return true;
}

bool EditNoteInfo(TNoteRecord& note, QWidget* parent)
{
    // The dialog works on a copy, so the caller's note changes only when it is accepted.
    TfrmNoteInfoEditor dialog(note, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    note = dialog.Result();
    return true;
}

TfrmNoteInfoEditor::TfrmNoteInfoEditor(const TNoteRecord& note, QWidget* parent) : QDialog(parent), m_note(note)
{
    setObjectName(QStringLiteral("frmNoteInfoEditor"));
    setWindowTitle(QStringLiteral("추가 어음 정보 입력"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const auto edit = [this](const char* name, const QString& text, bool readOnly) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QString::fromLatin1(name));
        if (readOnly)
            MakeShowOnly(e);
        return e;
    };
    eNoteNumber = edit("eNoteNumber", note.NoteNumber, true);
    form->addRow(QStringLiteral("어음번호"), eNoteNumber);
    eAmount = edit("eAmount", GeneralNumberText(note.Amount), true);
    form->addRow(QStringLiteral("액면가"), eAmount);
    ePublisher = edit("ePublisher", note.Publisher, false);
    form->addRow(QStringLiteral("발행인(지)"), ePublisher);
    ePublishDate = NewOptionalDateEdit(this, "ePublishDate");
    SetOptionalDate(ePublishDate, note.PublishDate);
    form->addRow(QStringLiteral("발행일"), ePublishDate);
    ePayer = edit("ePayer", note.Payer, false);
    form->addRow(QStringLiteral("지급인(지)"), ePayer);
    ePayDate = NewOptionalDateEdit(this, "ePayDate");
    SetOptionalDate(ePayDate, note.PayDate);
    form->addRow(QStringLiteral("지급일"), ePayDate);
    top->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("확인"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOK, btnCancel}) {
        // A QDialog would otherwise let a push button react to Enter, which here moves to the next
        // field.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Enter moves on, Esc cancels, F12 opens a date's calendar.
    auto* keys = new TKeyTable(this);
    keys->Watch({eNoteNumber, eAmount, ePublisher, ePayer});
    keys->On(ePublishDate, Qt::Key_F12, TKeyTable::Calendar(ePublishDate));
    keys->On(ePayDate, Qt::Key_F12, TKeyTable::Calendar(ePayDate));
    keys->Everywhere(TKey::Enter, TKeyTable::NextField(this));
    keys->Everywhere(Qt::Key_Escape, [this] { reject(); });
}

TNoteRecord TfrmNoteInfoEditor::Result() const
{
    // Starts from the note handed in, so that whatever has no box here, and the two show-only
    // fields, come back unchanged.
    TNoteRecord n = m_note;
    n.Publisher = ePublisher->text();
    n.Payer = ePayer->text();
    n.PublishDate = OptionalDate(ePublishDate);
    n.PayDate = OptionalDate(ePayDate);
    return n;
}

