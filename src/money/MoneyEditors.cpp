/*
 * Adds, edits and deletes rows of three money tables through one dialog whose boxes are built from
 * a field list. The openers at the end go through shared helpers that pick or open the table,
 * refuse system rows for editing and deleting, and run the dialog modally. Loading copies a row
 * into the boxes and keeps a snapshot; saving hands boxes and snapshot to SaveMoneyMaster, then
 * takes the saved values as the new snapshot. PrepareNew or PrepareEdit has to run before the
 * dialog is shown, since they set the row id, flags and button states that saving and closing
 * depend on.
 */
#include "money/MoneyEditors.h"

#include "masters/EmployeeEditor.h"
#include "masters/SaveQuestion.h"

#include "shell/common/CodeSuggest.h"
#include "shell/common/DropList.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Builds the field list the dialog is made from; its order is both the display order and the order
// Enter and Down walk through. A list needs exactly one Code field, because the window uses that
// box without a null check, and at most one NameList, because the window has a single drop-down
// and a single list of names.
TMoneyEditorDescription MoneyEditorDescription(MoneyMaster master)
{
    using F = TMoneyEditorField;
    TMoneyEditorDescription d;
    d.Master = master;
    switch (master) {
    case MoneyMaster::Bankbook:
        d.Title = QStringLiteral("은행계좌 등록정보");
        d.HelpContext = 5004;
        d.SaveCaption = QStringLiteral("계좌정보");
        d.NewHeader = QStringLiteral("새 은행계좌");
        d.HeaderColumns = {QStringLiteral("BankName"), QStringLiteral("AccountNumber")};
        d.HeaderWidth = 90;
        // The values after the column are MaxLength, Items, NewIndex and NoIme: 10, {}, 0, true
        // gives the code ten characters, no items and the input method kept off. A shorter row
        // takes the struct's defaults, so the bank name leaves the input method alone.
        d.Fields = {
            {"eAlias", QStringLiteral("코드"), F::Code, QStringLiteral("Alias"), 10, {}, 0, true},
            {"eBankName", QStringLiteral("은행명"), F::NameList, QStringLiteral("BankName"), 30},
            {"eAccountNumber", QStringLiteral("계좌번호"), F::Text, QStringLiteral("AccountNumber"), 30, {}, 0, true},
            {"eUrl", QStringLiteral("인터넷뱅킹주소"), F::Text, QStringLiteral("Url"), 200, {}, 0, true},
        };
        break;
    case MoneyMaster::CreditCard:
        d.Title = QStringLiteral("신용카드 등록정보");
        d.HelpContext = 5007;
        d.SaveCaption = QStringLiteral("신용카드정보");
        d.NewHeader = QStringLiteral("새 신용카드");
        d.HeaderColumns = {QStringLiteral("Name")};
        d.HeaderWidth = 90;
        // The rate is an ordinary text box here; PrepareEdit picks it out by the exact column name
        // FeeRate to format it, so the two spellings have to stay the same.
        d.Fields = {
            {"eAlias", QStringLiteral("코드"), F::Code, QStringLiteral("Alias"), 10, {}, 0, true},
            {"eName", QStringLiteral("신용카드명"), F::Text, QStringLiteral("Name"), 30},
            {"eFeeRate", QStringLiteral("수수료율(%)"), F::Text, QStringLiteral("FeeRate"), 10, {}, 0, true},
        };
        break;
    case MoneyMaster::InOutAccount:
        d.Title = QStringLiteral("입출금항목 등록정보");
        d.HelpContext = 5006;
        d.SaveCaption = QStringLiteral("입출금항목");
        d.NewHeader = QStringLiteral("새 입출금항목");
        d.HeaderColumns = {QStringLiteral("Name")};
        d.HeaderWidth = 145;
        // A Choice stores the index of its item, so reordering the item lists would change what
        // existing rows mean. The number after the items is where a new row starts: InoutType
        // starts at 1, the expense side, and acct at 5, its sixth item.
        d.Fields = {
            {"eAlias", QStringLiteral("코드"), F::Code, QStringLiteral("Alias"), 10, {}, 0, true},
            {"eGroupName", QStringLiteral("그룹명"), F::NameList, QStringLiteral("GroupName"), 30},
            {"eName", QStringLiteral("항목명"), F::Text, QStringLiteral("Name"), 30},
            {"eInoutType", QStringLiteral("입출금구분"), F::Choice, QStringLiteral("InoutType"), 0, InoutTypeItems(), 1},
            {"eAcct", QStringLiteral("처리방법"), F::Choice, QStringLiteral("acct"), 0, AcctItems(), 5},
            {"eRefType", QStringLiteral("관련항목"), F::Choice, QStringLiteral("RefType"), 0, RefTypeItems(), 0},
        };
        break;
    }
    return d;
}

// Keeps the table by reference, so the table has to outlive the dialog. The codes and names are
// read from it once; afterwards SaveRecord alone keeps both lists current, and rows changed
// elsewhere while the dialog is open do not reach them.
TfrmMoneyMasterEditor::TfrmMoneyMasterEditor(TMoneyEditorDescription description, TMasterTable& table, QWidget* parent)
    : QDialog(parent), m_description(std::move(description)), m_table(table)
{
    buildWindow();
    m_codes = SortedUnique(ColumnTexts(m_table, QStringLiteral("Alias")));
    for (const TMoneyEditorField& f : m_description.Fields)
        if (f.Type == TMoneyEditorField::NameList)
            m_nameList = SortedUnique(ColumnTexts(m_table, f.Column));
}

// Makes one box per field and pushes it to m_boxes in field order; Field and focusNext rely on the
// two lists running in parallel.
void TfrmMoneyMasterEditor::buildWindow()
{
    setObjectName(QStringLiteral("frmMoneyMasterEditor"));
    setWindowTitle(m_description.Title);
    SetHelpContext(this, m_description.HelpContext);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);
    buildChrome(this, top, [this](int where) { MoveTo(where); });

    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    for (const TMoneyEditorField& f : m_description.Fields) {
        QWidget* box = nullptr;
        if (f.Type == TMoneyEditorField::Choice) {
            auto* combo = new QComboBox(general);
            combo->setObjectName(QString::fromLatin1(f.Name));
            combo->addItems(f.Items);
            // Connected after addItems on purpose: filling an empty combo moves its index from -1
            // to 0, and SetModified would then touch buttons that are not created yet.
            connect(combo, &QComboBox::currentIndexChanged, this, [this] {
                if (!m_loading)
                    SetModified(true);
            });
            form->addRow(f.Label, combo);
            box = combo;
        } else {
            QLineEdit* edit = EditorField(general, f.Name, f.MaxLength);
            // textChanged also fires when the code itself fills the box, hence the m_loading test;
            // without it every loaded row would count as modified.
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (!m_loading)
                    SetModified(true);
            });
            if (f.NoIme)
                KeepImeOff(edit);
            box = edit;
            if (f.Type == TMoneyEditorField::NameList) {
                m_names = edit;
                m_namesButton = new QToolButton(general);
                m_namesButton->setObjectName(QStringLiteral("btnFind") + f.Column);
                m_namesButton->setArrowType(Qt::DownArrow);
                // Without a focus policy a click on the arrow leaves the focus where it is, and
                // the handler below then puts it into the text box, so typing and the keys keep
                // working there.
                m_namesButton->setFocusPolicy(Qt::NoFocus);
                connect(m_namesButton, &QToolButton::clicked, this, [this] {
                    m_names->setFocus();
                    showNames(!ListBox2->isVisible());
                });
                ListBox2 = new TDropList(edit, this, "ListBox2");
                connect(ListBox2, &QListWidget::itemDoubleClicked, this, [this] { takeName(); });
                auto* row = new QHBoxLayout;
                row->addWidget(edit);
                row->addWidget(m_namesButton);
                form->addRow(f.Label, row);
            } else {
                form->addRow(f.Label, edit);
            }
            if (f.Type == TMoneyEditorField::Code) {
                m_code = edit;
                // textEdited fires for typing only, so neither the setText inside the handler nor
                // the loading of a row starts it again. setText moves the caret to the end;
                // putting it back lets the user type in the middle of a code.
                connect(edit, &QLineEdit::textEdited, this, [this, edit] {
                    const int caret = edit->cursorPosition();
                    edit->setText(edit->text().toUpper());
                    edit->setCursorPosition(caret);
                    refreshSuggestions();
                });
                ListBox1 = AddCodeList(edit, this, form, "ListBox1");
            }
        }
        m_boxes.push_back(box);
    }
    // A master without a drop-down keeps an empty one, never shown, so the keys need no case.
    if (!ListBox2)
        ListBox2 = new TDropList(m_code, this, "ListBox2");
    PageControl1->addTab(general, QStringLiteral("일반"));
    // Has to follow the loop and the fallback list, since the key table is built from the pointers
    // to the boxes and both lists.
    buildKeys();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnSaveAndNew = new QPushButton(QStringLiteral("저장후 추가"), this);
    btnSaveAndNew->setObjectName(QStringLiteral("btnSaveAndNew"));
    btnSaveAndClose = new QPushButton(QStringLiteral("저장후 닫기"), this);
    btnSaveAndClose->setObjectName(QStringLiteral("btnSaveAndClose"));
    auto* actSaveAndClose = new QAction(this);
    actSaveAndClose->setObjectName(QStringLiteral("actSaveAndClose"));
    actSaveAndClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    addAction(actSaveAndClose);
    // The shortcut goes through the button's click, so keyboard and mouse share the same guarded
    // save.
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        if (btnSaveAndClose->isEnabled())
            btnSaveAndClose->click();
    });
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnSaveAndNew, btnSaveAndClose, btnCancel}) {
        // Dialog buttons are auto-default in Qt, and Enter in a box would press one of them; here
        // Enter has to move to the next box instead.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    resize(400 + CodeListRoom(ListBox1), 300);
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndNewClick(); }); });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndCloseClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

// Finds the box by the field's position, ignoring case, so "Acct" also finds the column listed as
// "acct".
QWidget* TfrmMoneyMasterEditor::Field(const QString& column) const
{
    for (size_t i = 0; i < m_description.Fields.size(); ++i)
        if (m_description.Fields[i].Column.compare(column, Qt::CaseInsensitive) == 0)
            return m_boxes[i];
    return nullptr;
}

// Reads a box as text whatever its kind; a combo gives its index, and one without a selection (-1)
// gives "0".
QString TfrmMoneyMasterEditor::text(const TMoneyEditorField& f) const
{
    QWidget* box = Field(f.Column);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return QString::number(std::max(0, combo->currentIndex()));
    // The cast holds because buildWindow creates nothing but combos and line edits for the fields.
    return static_cast<QLineEdit*>(box)->text();
}

// The reverse of text(): a combo takes the index as a number. With two items "1" selects the
// second, while "7", "-1" or an empty value falls back to the first.
void TfrmMoneyMasterEditor::setText(const TMoneyEditorField& f, const QString& value)
{
    QWidget* box = Field(f.Column);
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        bool ok = false;
        const int index = value.toInt(&ok);
        combo->setCurrentIndex(ok && index >= 0 && index < combo->count() ? index : 0);
        return;
    }
    static_cast<QLineEdit*>(box)->setText(value);
}

// Sets the flag and makes the buttons match it. An existing row, or any income/expense account,
// keeps the first button enabled and shortens its caption to "추가" while nothing has changed. A new
// bankbook or card has to be modified before that button works, so an untouched form cannot be
// stored through it.
void TfrmMoneyMasterEditor::SetModified(bool modified)
{
    m_modified = modified;
    if (m_description.Master == MoneyMaster::InOutAccount || !m_new) {
        btnSaveAndNew->setText(modified ? QStringLiteral("저장후 추가") : QStringLiteral("추가"));
        btnSaveAndNew->setEnabled(true);
    } else {
        btnSaveAndNew->setText(QStringLiteral("저장후 추가"));
        btnSaveAndNew->setEnabled(modified);
    }
    btnSaveAndClose->setEnabled(modified);
}

// Empties the dialog for a row that does not exist yet: id 0, no snapshot, and the moves switched
// off because there is no position to move from.
void TfrmMoneyMasterEditor::PrepareNew()
{
    // Stays set until every box is filled, so the change signals do not mark the fresh form as
    // modified.
    m_loading = true;
    m_new = true;
    m_id = 0;
    m_shown.clear();
    m_loadedCode.clear();
    for (const TMoneyEditorField& f : m_description.Fields)
        setText(f, f.Type == TMoneyEditorField::Choice ? QString::number(f.NewIndex) : QString());
    lblHeader->setText(m_description.NewHeader);
    enableMoves(false, false);
    showPosition(false, -1, 0);
    PageControl1->setCurrentIndex(0);
    ListBox2->hide();
    // A prefix is left over only after "저장후 추가": the codes for it are proposed at once, but the
    // box itself starts empty. The first new row of a dialog has none, and its list stays hidden
    // until a code is typed or F12 is pressed.
    if (!m_codePrefix.isEmpty()) {
        SuggestCodes(m_codePrefix, m_codes, QString(), ListBox1, m_code);
        m_code->clear();
    } else {
        ListBox1->hide();
    }
    m_code->setFocus();
    m_loading = false;
    // Comes after m_new is set, because the button states depend on it.
    SetModified(false);
    m_saved = false;
}

// Loads the table's current row into the boxes. It runs on opening and again after each move, so
// everything tied to one row is set anew here.
void TfrmMoneyMasterEditor::PrepareEdit()
{
    m_loading = true;
    m_new = false;
    const int row = m_table.CurrentRow();
    // Without a current row the id is 0 and the loop below leaves the text boxes empty and the
    // choices at their first item.
    m_id = row >= 0 ? m_table.RowId(row) : 0;
    for (const TMoneyEditorField& f : m_description.Fields) {
        const QVariant v = row >= 0 ? m_table.Value(row, f.Column) : QVariant();
        // The rate goes through Money so that it is shown in Money's own text form, not the one
        // the stored variant would give.
        setText(f, f.Column == QStringLiteral("FeeRate") ? VariantToMoney(v).toSqlText() : v.toString());
    }
    m_loadedCode = row >= 0 ? m_table.Text(row, QStringLiteral("Alias")) : QString();
    // Taken from the filled boxes, not from the table, so a value that merely looks different once
    // shown, such as the reformatted rate, does not count as an edit.
    m_shown = boxesValues();
    QStringList header;
    for (const QString& c : m_description.HeaderColumns)
        header << (row >= 0 ? m_table.Text(row, c) : QString());
    lblHeader->setText(ShortenToWidth(header.join(u' '), lblHeader->font(), m_description.HeaderWidth));
    const int index = m_table.CurrentIndex();
    const int count = m_table.Count();
    // The first flag allows moving back, the second forward. With five rows, index 0 gives false
    // and true, index 4 true and false; index -1 gives false for both.
    enableMoves(index > 0, index >= 0 && index < count - 1);
    showPosition(index >= 0, index, count);
    PageControl1->setCurrentIndex(0);
    ListBox1->hide();
    ListBox2->hide();
    m_code->setFocus();
    m_loading = false;
    SetModified(false);
    m_saved = false;
}

// Collects the boxes by column name, choices as integers and the rest as text. PrepareEdit and
// SaveRecord both use it, so snapshot and new values have the same types and can be compared
// directly.
TFieldValues TfrmMoneyMasterEditor::boxesValues() const
{
    TFieldValues values;
    for (const TMoneyEditorField& f : m_description.Fields) {
        const QString t = text(f);
        values.insert(f.Column, f.Type == TMoneyEditorField::Choice ? QVariant(t.toInt()) : QVariant(t));
    }
    return values;
}

// Changes the dialog's own state only after the table has accepted the row; a failed save leaves
// the text, the modified flag and the lists as they were, and the user can correct and retry.
bool TfrmMoneyMasterEditor::SaveRecord()
{
    // Nothing to write counts as success, which lets the "추가" button go straight on to a new row.
    if (!m_modified)
        return true;
    const TFieldValues values = boxesValues();
    int64_t id = 0;
    try {
        // Id 0 asks for a new row. For an existing one m_shown goes along as the state to compare
        // with.
        id = SaveMoneyMaster(m_description.Master, m_table, m_new ? 0 : m_id, values, m_shown);
    } catch (const std::exception& error) {
        return ShowSaveFailure(m_description.SaveCaption, error);
    }
    const QString code = values.value(QStringLiteral("Alias")).toString();
    // m_new still describes the row before this save. Changing A01 to A02 takes A01 out of the
    // proposals and adds A02; a new row has no old code to remove, and an empty code is not added.
    if (!m_new)
        m_codes.removeOne(m_loadedCode);
    if (!code.isEmpty())
        m_codes.append(code);
    m_codes = SortedUnique(m_codes);
    // A bank or group name used for the first time is offered by the drop-down from the next row
    // on, without reading the table again.
    for (const TMoneyEditorField& f : m_description.Fields)
        if (f.Type == TMoneyEditorField::NameList && !text(f).isEmpty())
            m_nameList = SortedUnique(m_nameList << text(f));
    // From here the dialog edits the stored row, so a second save would update it instead of
    // adding it again.
    m_id = id;
    m_new = false;
    m_shown = values;
    m_loadedCode = code;
    SetModified(false);
    m_saved = true;
    return true;
}

void TfrmMoneyMasterEditor::btnSaveAndNewClick()
{
    if (!SaveRecord())
        return;
    // Has to be read before PrepareNew, which clears the code box. A refused save returns earlier
    // and leaves the form as typed.
    m_codePrefix = TakeCodePrefix(m_code->text());
    PrepareNew();
}

void TfrmMoneyMasterEditor::btnSaveAndCloseClick()
{
    if (SaveRecord())
        accept();
}

void TfrmMoneyMasterEditor::btnCancelClick()
{
    // Cleared first, and the base reject is called directly, so cancelling drops the changes
    // without the save question that the overridden reject asks.
    SetModified(false);
    m_saved = true;
    QDialog::reject();
}

// Esc and the window's close button both end up here. The dialog stays open when SaveBeforeLeaving
// returns false.
void TfrmMoneyMasterEditor::reject()
{
    if (SaveBeforeLeaving(this, m_description.SaveCaption, m_modified && !m_saved, [this] { return SaveRecord(); }))
        QDialog::reject();
}

void TfrmMoneyMasterEditor::MoveTo(int where)
{
    // Read before the question, because saving may change the row's place in the table; MoveFrom
    // gets this old position together with the id.
    const int index = m_table.CurrentIndex();
    if (m_new ||
        !SaveBeforeLeaving(this, m_description.SaveCaption, m_modified && !m_saved, [this] { return SaveRecord(); }))
        return;
    // m_id, not the table's current row, names the row to start from; PrepareEdit then shows
    // whichever row has become current.
    m_table.MoveFrom(m_id, index, where);
    PrepareEdit();
}

// A new row has no code of its own to pass; an existing one passes the code it was loaded or last
// saved with.
void TfrmMoneyMasterEditor::refreshSuggestions()
{
    SuggestCodes(m_code->text(), m_codes, m_new ? QString() : m_loadedCode, ListBox1, m_code);
}

void TfrmMoneyMasterEditor::showNames(bool shown)
{
    ShowTextList(ListBox2, m_nameList, shown);
}

void TfrmMoneyMasterEditor::takeName()
{
    TakeListText(ListBox2, m_names);
}

// The end of the Enter chain: saving and adding for a new row, saving and closing for an existing
// one. While the chosen button is disabled the focus goes to cancel, as on an existing row with no
// changes.
void TfrmMoneyMasterEditor::focusSaveButton()
{
    QPushButton* target = m_new ? btnSaveAndNew : btnSaveAndClose;
    if (!target->isEnabled())
        target = btnCancel;
    target->setFocus();
}

// The last box, or a widget that is not among the boxes, leads to the buttons. Writing i + 1 <
// size() avoids the unsigned wrap that size() - 1 would give on an empty list.
void TfrmMoneyMasterEditor::focusNext(QWidget* from)
{
    for (size_t i = 0; i + 1 < m_boxes.size(); ++i)
        if (m_boxes[i] == from) {
            m_boxes[i + 1]->setFocus();
            return;
        }
    focusSaveButton();
}

void TfrmMoneyMasterEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    // The code's proposals: Down into them, Enter or a double click takes one, Esc closes them.
    AddCodeListKeys(*k, m_code, ListBox1, [this] { focusNext(m_code); });
    // The drop-down's names: Enter takes the row and Esc goes back to its box.
    k->On(ListBox2, TKey::Enter, [this] { takeName(); });
    // m_names is null for the credit card, which has no drop-down field.
    k->On(ListBox2, Qt::Key_Escape, [this] {
        ListBox2->hide();
        if (m_names)
            m_names->setFocus();
    });
    // In a box Esc closes the shown drop-down, else the window; F12 proposes codes or opens the
    // names; Down goes into the shown drop-down; Enter and Down move on.
    for (QWidget* box : m_boxes) {
        // Calls the overridden reject, so leaving with Esc still asks about unsaved changes.
        k->On(box, Qt::Key_Escape, [this, box] {
            if (box == m_names && ListBox2->isVisible())
                ListBox2->hide();
            else
                reject();
        });
        if (box == m_code)
            k->On(box, Qt::Key_F12, [this] {
                // F12 does nothing on an existing row; typing in its code box still brings up
                // proposals.
                if (m_new)
                    refreshSuggestions();
            });
        if (box == m_names) {
            k->On(box, Qt::Key_F12, [this] { m_namesButton->click(); });
            // Returns false while the list is hidden, leaving Down to the general handler
            // registered at the end of this loop.
            k->When(box, Qt::Key_Down, [this](QKeyEvent&) {
                if (!ListBox2->isVisible())
                    return false;
                FocusList(ListBox2);
                return true;
            });
        }
        k->On(box, TKey::Enter, [this, box] { focusNext(box); });
        k->On(box, Qt::Key_Down, [this, box] { focusNext(box); });
    }
}

// The base paints first, or it would cover the gradient.
void TfrmMoneyMasterEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

// ---- openers

namespace {

const QString kDeleteCaption = QStringLiteral("삭제 확인");
const QString kDeleteQuestion = QStringLiteral("정말 삭제하시겠습니까?");

// The dialog lives on the stack and exec blocks until it closes, so the table only has to last for
// this call. The result is not needed, because SaveRecord has already written to the table.
void runEditor(MoneyMaster master, TMasterTable& table, bool isNew)
{
    TfrmMoneyMasterEditor editor(MoneyEditorDescription(master), table, QApplication::activeWindow());
    if (isNew)
        editor.PrepareNew();
    else
        editor.PrepareEdit();
    editor.exec();
}

// True means the row was refused and the user has been told, so callers simply return.
bool refusedSystemRow(const TMasterTable& table, const QString& message)
{
    if (!IsSystemRow(table, table.CurrentRow()))
        return false;
    AppNotifier().Show(QString(), message, Notifier::Icon::None);
    return true;
}

// Uses the caller's table when there is one; otherwise it opens its own, which lives until the
// modal dialog has closed.
void newRow(MoneyMaster master, TMasterTable* table)
{
    if (table) {
        runEditor(master, *table, true);
        return;
    }
    std::unique_ptr<TMasterTable> own = OpenMasterTableAt(MoneyMasterTableSpec(master), 0);
    if (own)
        runEditor(master, *own, true);
}

// The row check comes first, because the system test and the dialog both work on the current row.
void editRow(MoneyMaster master, TMasterTable& table)
{
    if (table.CurrentRow() < 0 || refusedSystemRow(table, kSystemRowEdit))
        return;
    runEditor(master, table, false);
}

// True says that a table was opened for the id, even if editRow then refused a system row.
bool editById(MoneyMaster master, int64_t id)
{
    std::unique_ptr<TMasterTable> own = OpenMasterTableAt(MoneyMasterTableSpec(master), id);
    if (!own)
        return false;
    editRow(master, *own);
    return true;
}

// The system row is refused before the question, so nobody is asked to confirm a deletion that
// will not happen.
void deleteRow(MoneyMaster master, TMasterTable& table)
{
    const int64_t id = table.CurrentId();
    if (id <= 0 || refusedSystemRow(table, kSystemRowDelete))
        return;
    if (!AppNotifier().Ask(kDeleteCaption, kDeleteQuestion, false))
        return;
    DeleteMoneyMaster(master, table, id);
}

} // namespace

// This and the openers below only fix the master and pass on their argument; a rule for all three
// masters belongs in the helpers above.
void NewBankbook(TMasterTable* table)
{
    newRow(MoneyMaster::Bankbook, table);
}

void EditBankbook(TMasterTable& table)
{
    editRow(MoneyMaster::Bankbook, table);
}

bool EditBankbookById(int64_t id)
{
    return editById(MoneyMaster::Bankbook, id);
}

void DeleteBankbook(TMasterTable& table)
{
    deleteRow(MoneyMaster::Bankbook, table);
}

void NewCreditCard(TMasterTable* table)
{
    newRow(MoneyMaster::CreditCard, table);
}

void EditCreditCard(TMasterTable& table)
{
    editRow(MoneyMaster::CreditCard, table);
}

bool EditCreditCardById(int64_t id)
{
    return editById(MoneyMaster::CreditCard, id);
}

void DeleteCreditCard(TMasterTable& table)
{
    deleteRow(MoneyMaster::CreditCard, table);
}

void NewInOutAccount(TMasterTable* table)
{
    newRow(MoneyMaster::InOutAccount, table);
}

void EditInOutAccount(TMasterTable& table)
{
    editRow(MoneyMaster::InOutAccount, table);
}

bool EditInOutAccountById(int64_t id)
{
    return editById(MoneyMaster::InOutAccount, id);
}

void DeleteInOutAccount(TMasterTable& table)
{
    deleteRow(MoneyMaster::InOutAccount, table);
}
