/*
 * Edits one employee of a master table in a modal dialog. PrepareNew or PrepareEdit fills the
 * boxes while m_loading is set, so the change watchers stay quiet, and sets m_shown and
 * m_shownLogin as the baseline. User edits raise the modified flag; SaveRecord confirms the code,
 * hands the boxes and the baseline to SaveEmployee, then makes the saved values the new baseline.
 * Esc and the row moves first pass SaveBeforeLeaving, which can save or keep the window where it
 * is. The free functions at the end run the dialog on the caller's table or on one of their own,
 * or delete after a question.
 */
#include "masters/EmployeeEditor.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Permissions.h"
#include "data/Rights.h"
#include "masters/EmployeeRules.h"
#include "masters/SaveQuestion.h"
#include "masters/ZipCode.h"
#include "shell/common/CodeSuggest.h"
#include "shell/common/DropList.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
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

namespace {

const QString kDelete = QStringLiteral("정말 삭제하시겠습니까?");
const QString kDeleteCaption = QStringLiteral("삭제 확인");

// The caller owns the table and must keep it alive while an editor refers to it. NewEmployee
// passes 0, as it has no employee to stand on.
std::unique_ptr<TMasterTable> ownEmployeeTable(int64_t id)
{
    return OpenMasterTableAt(EmployeeTableSpec(), id);
}

} // namespace

QString ShortenToWidth(const QString& text, const QFont& font, int width)
{
    QString shown = text;
    QString base = text;
    // The dots are measured with the text but added to base afresh on each pass, so they never
    // pile up. If only five characters fit, "abcdefg" goes through "abcdef..." and so on down to
    // "ab...". An empty base ends the loop, so a very small width leaves just the dots.
    while (!base.isEmpty() && TextPixelWidth(shown, font) > width) {
        base.chop(1);
        shown = base + QStringLiteral("...");
    }
    return shown;
}

TfrmEmployeeEditor::TfrmEmployeeEditor(TMasterTable& table, QWidget* parent) : QDialog(parent), m_table(table)
{
    buildWindow();
    // Read once per window. The rights page is built in either case and only its tab is hidden, so
    // ResetRights and the watchers can use its boxes without a test.
    m_rightsShown = UserRights.value(QStringLiteral("ADMIN")) == u"Y";
    PageControl1->setTabVisible(PageControl1->indexOf(TabRights), m_rightsShown);
    buildCodeLists();
}

TfrmEmployeeEditor::~TfrmEmployeeEditor() = default;

void TfrmEmployeeEditor::buildWindow()
{
    setObjectName(QStringLiteral("TfrmEmployeeEditor"));
    setWindowTitle(kEmployeeEditorTitle);
    SetHelpContext(this, 5005);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 4, 8, 8);

    // The chrome comes first because the page builders add their tabs to PageControl1.
    buildChrome(this, top, [this](int where) { MoveTo(where); });

    buildGeneralPage();
    buildContactPage();
    buildOtherPage();
    buildRightsPage();
    const std::vector<QPushButton*> buttons = AddButtonRow(
        this, top, {{"btnSaveAndNew", "저장후 추가"}, {"btnSaveAndClose", "저장후 닫기"}, {"btnCancel", "취소"}});
    // The indexes follow the order of the names passed to AddButtonRow; change both together.
    btnSaveAndNew = buttons[0];
    btnSaveAndClose = buttons[1];
    btnCancel = buttons[2];
    resize(420 + CodeListRoom(ListBox2), 380);

    // Wiring needs every widget of every page and the three buttons, so it stays behind all the
    // builders.
    wire();
    watchChanges();
    // A QLineEdit has no clicked signal, so the mouse press is caught in eventFilter.
    eZipCode->installEventFilter(this);
    buildKeys();
}

// 일반
void TfrmEmployeeEditor::buildGeneralPage()
{
    auto* general = new QWidget;
    auto* g = new QFormLayout(general);
    eAlias = EditorField(general, "eAlias", 10);
    KeepImeOff(eAlias);
    g->addRow(QStringLiteral("사원코드"), eAlias);
    ListBox2 = AddCodeList(eAlias, this, g, "ListBox2");
    eFullName = EditorField(general, "eFullName");
    g->addRow(QStringLiteral("성명"), eFullName);
    auto* division = new QHBoxLayout;
    eDivisionName = EditorField(general, "eDivisionName");
    btnFindDivisionName = new QToolButton(general);
    btnFindDivisionName->setObjectName(QStringLiteral("btnFindDivisionName"));
    btnFindDivisionName->setArrowType(Qt::DownArrow);
    // The button takes no focus when clicked, so the focus is not pulled out of the field it
    // serves.
    btnFindDivisionName->setFocusPolicy(Qt::NoFocus);
    division->addWidget(eDivisionName);
    division->addWidget(btnFindDivisionName);
    g->addRow(QStringLiteral("소속부서명"), division);
    ListBox1 = new TDropList(eDivisionName, this, "ListBox1");
    PageControl1->addTab(general, QStringLiteral("일반"));
}

// 연락처
void TfrmEmployeeEditor::buildContactPage()
{
    auto* contact = new QWidget;
    auto* c = new QFormLayout(contact);
    auto* zip = new QHBoxLayout;
    eZipCode = EditorField(contact, "eZipCode");
    // The text comes only from code, in the form "(code)", and boxesEmployee relies on those
    // brackets when it strips them.
    eZipCode->setReadOnly(true);
    eZipCode->setMaximumWidth(90);
    btnFindZipCode = new QToolButton(contact);
    btnFindZipCode->setObjectName(QStringLiteral("btnFindZipCode"));
    btnFindZipCode->setText(QStringLiteral("우편번호"));
    btnFindZipCode->setFocusPolicy(Qt::NoFocus);
    zip->addWidget(eZipCode);
    zip->addWidget(btnFindZipCode);
    zip->addStretch();
    c->addRow(QStringLiteral("우편번호"), zip);
    eAddress1 = EditorField(contact, "eAddress1", 50);
    c->addRow(QStringLiteral("주소"), eAddress1);
    eAddress2 = EditorField(contact, "eAddress2", 50);
    c->addRow(QStringLiteral("번지"), eAddress2);
    eHomePhone = EditorField(contact, "eHomePhone");
    c->addRow(QStringLiteral("자택전화번호"), eHomePhone);
    eCellPhone = EditorField(contact, "eCellPhone");
    c->addRow(QStringLiteral("휴대전화번호"), eCellPhone);
    PageControl1->addTab(contact, QStringLiteral("연락처"));
}

// 기타
void TfrmEmployeeEditor::buildOtherPage()
{
    auto* other = new QWidget;
    auto* o = new QFormLayout(other);
    eSSN = EditorField(other, "eSSN", 14);
    KeepImeOff(eSSN);
    o->addRow(QStringLiteral("주민등록번호"), eSSN);
    eHireDate = new QDateEdit(other);
    eHireDate->setObjectName(QStringLiteral("eHireDate"));
    eHireDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    UseCalendarPopup(eHireDate);
    o->addRow(QStringLiteral("입사일"), eHireDate);
    PageControl1->addTab(other, QStringLiteral("기타"));
}

// 권한설정
void TfrmEmployeeEditor::buildRightsPage()
{
    TabRights = new QWidget;
    TabRights->setObjectName(QStringLiteral("TabRights"));
    auto* r = new QVBoxLayout(TabRights);
    r->addWidget(new QLabel(QStringLiteral("사용가능한 업무"), TabRights));
    CheckListBox1 = new QListWidget(TabRights);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    r->addWidget(CheckListBox1, 1);
    CheckBox1 = new QCheckBox(QStringLiteral("관리자 계정(모든 업무 사용 가능, 권한설정 사용가능)"), TabRights);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    r->addWidget(CheckBox1);
    auto* login = new QFormLayout;
    Edit1 = EditorField(TabRights, "Edit1");
    KeepImeOff(Edit1);
    login->addRow(QStringLiteral("아이디"), Edit1);
    Edit2 = EditorField(TabRights, "Edit2");
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setPlaceholderText(kPasswordHint);
    KeepImeOff(Edit2);
    login->addRow(QStringLiteral("암호"), Edit2);
    r->addLayout(login);
    PageControl1->addTab(TabRights, QStringLiteral("권한설정"));
}

// The buttons, the lists under the fields and the code's suggestions.
void TfrmEmployeeEditor::wire()
{
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndNewClick(); }); });
    connect(btnSaveAndClose, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndCloseClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnFindDivisionName, &QToolButton::clicked, this, [this] { btnFindDivisionNameClick(); });
    connect(btnFindZipCode, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindZipCodeClick(); }); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { takeDivision(); });
    // Page 0 holds the code field. Going to another page confirms the code here, because the focus
    // may land in a field that has no confirming row in the key table.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0) {
            ListBox2->hide();
            confirmCode();
        }
    });
    // textEdited fires for typing but not for setText, so filling the boxes does not open the
    // suggestions.
    connect(eAlias, &QLineEdit::textEdited, this, [this] { refreshSuggestions(); });
}

// Any edit of a field marks the employee changed.
void TfrmEmployeeEditor::watchChanges()
{
    // textChanged fires for setText as well. That makes a zip code brought by the lookup count as
    // a change, and it is why loading has to hold m_loading true.
    for (QLineEdit* e : {eAlias, eFullName, eDivisionName, eAddress1, eAddress2, eHomePhone, eCellPhone, eSSN, Edit1,
                         Edit2, eZipCode})
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_loading)
                SetModified(true);
        });
    connect(eHireDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_loading)
            SetModified(true);
    });
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
        if (!m_loading)
            SetModified(true);
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            SetModified(true);
    });
}

void TfrmEmployeeEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    // The code is confirmed before the fields behind it; the zip code panel hands on to the address.
    for (QWidget* field : {static_cast<QWidget*>(eFullName), static_cast<QWidget*>(eDivisionName)})
        k->OnFocusIn(field, [this] {
            confirmCode();
            return false;
        });
    k->OnFocusIn(eZipCode, [this] {
        eAddress1->setFocus();
        return false;
    });

    // Esc closes a shown list first (back to its field), else the window.
    AddCodeListKeys(*k, eAlias, ListBox2, TKeyTable::Focus(eFullName));
    const auto closeDivisions = [this] {
        ListBox1->hide();
        eDivisionName->setFocus();
    };
    // With the list hidden the handler returns false, and the key goes on to the window's Esc row
    // below.
    k->When(eDivisionName, Qt::Key_Escape, [this, closeDivisions](QKeyEvent&) {
        if (!ListBox1->isVisible())
            return false;
        closeDivisions();
        return true;
    });
    k->On(ListBox1, Qt::Key_Escape, closeDivisions);
    k->Watch({eAddress2, btnSaveAndNew, btnSaveAndClose, btnCancel});
    k->Everywhere(Qt::Key_Escape, [this] { reject(); });

    k->On(eAlias, TKey::Enter, TKeyTable::Focus(eFullName));
    // F12 proposes codes only for a new employee; for an existing one the handler reports the key
    // as not taken.
    k->When(eAlias, Qt::Key_F12, [this](QKeyEvent&) {
        if (m_new)
            refreshSuggestions();
        return m_new;
    });
    k->On(ListBox1, TKey::Enter, [this] { takeDivision(); });

    k->On(eDivisionName, Qt::Key_F12, [this] { btnFindDivisionNameClick(); });
    // This row must stay ahead of the plain Down row for the same field: with the list shown, Down
    // enters it, and otherwise false lets the later row go to the save button.
    k->When(eDivisionName, Qt::Key_Down, [this](QKeyEvent&) {
        if (ListBox1->isVisible())
            FocusList(ListBox1);
        return ListBox1->isVisible();
    });
    k->On(eDivisionName, TKey::Enter, [this] { focusSaveButton(); });
    k->On(eDivisionName, Qt::Key_Down, [this] { focusSaveButton(); });

    // Enter walks the fields in their order and ends on the save button.
    const std::pair<QWidget*, QWidget*> next[] = {{eFullName, eDivisionName}, {eHomePhone, eCellPhone},
                                                  {eCellPhone, eAddress1},     {eAddress1, eAddress2},
                                                  {eSSN, eHireDate}};
    // eDivisionName is missing from the pairs because it ends the first page and already goes to
    // the save button by its own row.
    for (const auto& [from, to] : next)
        k->On(from, TKey::Enter, TKeyTable::Focus(to));
    k->On({eAddress2, eHireDate}, TKey::Enter, [this] { focusSaveButton(); });
    k->On(eHireDate, Qt::Key_F12, TKeyTable::Calendar(eHireDate));
    k->On(eAddress1, Qt::Key_F12, [this] { RunGuarded([this] { btnFindZipCodeClick(); }); });
}

// Runs once per window. Afterwards SaveRecord keeps m_codes up to date by hand, and
// btnSaveAndNewClick reads the division names again.
void TfrmEmployeeEditor::buildCodeLists()
{
    m_codes = EmployeeCodes(m_table);
    m_divisions = DivisionNames(m_table);
}

void TfrmEmployeeEditor::setNewMode(bool isNew)
{
    // Set before updateNavigation, which reads it to switch the moves off for a new employee.
    m_new = isNew;
    updateNavigation();
}

void TfrmEmployeeEditor::updateNavigation()
{
    const int index = m_table.CurrentIndex();
    const int count = m_table.Count();
    // With 10 rows, index 0 allows only forward and index 9 only back, since 9 < 9 fails. An index
    // of -1, no current row, allows neither and leaves the position blank.
    const bool canBack = !m_new && index > 0;
    const bool canForward = !m_new && index >= 0 && index < count - 1;
    enableMoves(canBack, canForward);
    showPosition(!m_new && index >= 0, index, count);
}

void TfrmEmployeeEditor::showHeader(const QString& text)
{
    lblHeader->setText(ShortenToWidth(text, lblHeader->font(), 145));
}

// With nothing changed the first button stays enabled and reads "추가": SaveRecord then returns true
// at once and the click simply goes on to a blank employee. Save and close is disabled in that
// state.
void TfrmEmployeeEditor::SetModified(bool modified)
{
    m_modified = modified;
    btnSaveAndNew->setText(modified ? QStringLiteral("저장후 추가") : QStringLiteral("추가"));
    btnSaveAndNew->setEnabled(true);
    btnSaveAndClose->setEnabled(modified);
}

void TfrmEmployeeEditor::ResetRights()
{
    // The old value is put back at the end instead of false, because PrepareNew and PrepareEdit
    // call this in the middle of their own loading and still have boxes to fill.
    const bool loading = m_loading;
    m_loading = true;
    Edit1->clear();
    Edit2->clear();
    CheckBox1->setChecked(false);
    CheckListBox1->clear();
    for (const TPermissionRecord& right : PermissionTable()) {
        auto* item = new QListWidgetItem(right.Caption, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(right.Value == u"Y" ? Qt::Checked : Qt::Unchecked);
        // The id travels with the item, so LoadRights and boxesLogin match rights by id and not by
        // their place in the list.
        item->setData(Qt::UserRole, right.Id);
    }
    m_loading = loading;
}

void TfrmEmployeeEditor::LoadRights()
{
    const bool loading = m_loading;
    // Starts from the defaults of the permission table. An employee without a login keeps them,
    // with the login boxes empty.
    ResetRights();
    m_loading = true;
    const TUserLogin login = LoadUserLogin(m_id);
    if (login.Exists) {
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            QListWidgetItem* item = CheckListBox1->item(i);
            // Sets each box both ways, so a default tick does not survive where the login lacks
            // the right.
            item->setCheckState(login.Rights.value(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
        }
        Edit1->setText(login.UserId);
        // The stored password is a hash and stays where it is: the box is for a new one.
        Edit2->clear();
        CheckBox1->setChecked(login.Admin);
    }
    m_loading = loading;
}

void TfrmEmployeeEditor::PrepareNew()
{
    m_loading = true;
    setNewMode(true);
    m_id = 0;
    // An empty baseline, so nothing of the employee shown before is compared with the new one.
    m_shown = TEmployee();
    m_shownLogin = TUserLogin();
    m_loadedCode.clear();
    for (QLineEdit* e : {eAlias, eFullName, eSSN, eAddress1, eAddress2, eHomePhone, eCellPhone, eDivisionName})
        e->clear();
    eZipCode->setText(kEmptyZipCode);
    eHireDate->setDate(QDate::currentDate());
    ResetRights();
    lblHeader->setText(kNewEmployeeHeader);
    PageControl1->setCurrentIndex(0);
    eAlias->setFocus();
    // The prefix is set by btnSaveAndNewClick, so the first new employee of a window gets no
    // proposals. The field is cleared after the call, so it starts empty whatever the call did to
    // it.
    if (!m_codePrefix.isEmpty()) {
        SuggestCodes(m_codePrefix, m_codes, QString(), ListBox2, eAlias);
        eAlias->clear();
    } else {
        ListBox2->hide();
    }
    ListBox1->hide();
    m_loading = false;
    SetModified(false);
    // A new code has to pass confirmCode, whereas PrepareEdit starts confirmed because the code
    // comes from the row itself.
    m_codeConfirmed = false;
    m_saved = false;
}

void TfrmEmployeeEditor::PrepareEdit()
{
    m_loading = true;
    setNewMode(false);
    const int row = m_table.CurrentRow();
    // Without a current row the boxes show an empty employee instead of reading row -1.
    const TEmployee e = row >= 0 ? EmployeeOfRow(m_table, row) : TEmployee();
    m_id = e.PKId;
    m_loadedCode = e.Alias;
    eAlias->setText(e.Alias);
    eFullName->setText(e.FullName);
    eDivisionName->setText(e.DivisionName);
    eZipCode->setText(QStringLiteral("(") + e.ZipCode + QStringLiteral(")"));
    eAddress1->setText(e.Address1);
    eAddress2->setText(e.Address2);
    eHomePhone->setText(e.HomePhone);
    eCellPhone->setText(e.CellPhone);
    eSSN->setText(e.SSN);
    const QDate hired = YmdStrToDate(e.HireDate);
    // An unreadable or missing hire date shows as today, because a QDateEdit has no blank state.
    eHireDate->setDate(hired.isValid() ? hired : QDate::currentDate());
    // The login is read only when the rights page is shown; otherwise the hidden boxes are just
    // reset.
    if (m_rightsShown)
        LoadRights();
    else
        ResetRights();
    showHeader(e.FullName);
    PageControl1->setCurrentIndex(0);
    ListBox1->hide();
    ListBox2->hide();
    eAlias->setFocus();
    // The baseline is read back from the boxes and not copied from e. What the boxes altered by
    // themselves, such as today for a missing hire date or text cut at a maximum length, then does
    // not count as an edit.
    m_shown = boxesEmployee();
    m_shownLogin = boxesLogin();
    m_loading = false;
    m_codeConfirmed = true;
    SetModified(false);
    m_saved = false;
}

// Called from focus moves, page changes and saves, so the flag spares a second check of an
// unchanged code. When ValidateCode returns false the flag stays down and the next call checks
// again.
void TfrmEmployeeEditor::confirmCode()
{
    if (!m_codeConfirmed)
        m_codeConfirmed = TdmBLL::ValidateCode(m_loadedCode, eAlias->text(), m_codes);
}

void TfrmEmployeeEditor::refreshSuggestions()
{
    SuggestCodes(eAlias->text(), m_codes, m_new ? QString() : m_loadedCode, ListBox2, eAlias);
    // Typing makes the code unconfirmed, so the next focus move, page change or save checks it
    // again.
    m_codeConfirmed = false;
}

TEmployee TfrmEmployeeEditor::boxesEmployee() const
{
    // PKId is not filled here; SaveRecord sets it before the save.
    TEmployee e;
    e.Alias = eAlias->text();
    e.FullName = eFullName->text();
    e.DivisionName = eDivisionName->text();
    const QString zip = eZipCode->text();
    // Takes off the brackets: "(12345)" has 7 characters, so mid(1, 5) gives "12345", and "()"
    // gives an empty code. The size test keeps the length from going negative.
    e.ZipCode = zip.size() >= 2 ? zip.mid(1, zip.size() - 2) : QString();
    e.Address1 = eAddress1->text();
    e.Address2 = eAddress2->text();
    e.HomePhone = eHomePhone->text();
    e.CellPhone = eCellPhone->text();
    e.SSN = eSSN->text();
    e.HireDate = DateToYmdStr(eHireDate->date());
    return e;
}

TUserLogin TfrmEmployeeEditor::boxesLogin() const
{
    TUserLogin login;
    // Without the rights page the login stays empty. The password is never part of the result;
    // SaveRecord reads Edit2 separately.
    if (!m_rightsShown)
        return login;
    login.UserId = Edit1->text();
    login.Admin = CheckBox1->isChecked();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        login.Rights.insert(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
    return login;
}

bool TfrmEmployeeEditor::SaveRecord()
{
    // Nothing to write counts as success, so the callers carry on with closing, moving or a new
    // employee.
    if (!m_modified)
        return true;
    // The buttons have confirmed already, but reject and MoveTo reach this point without doing so.
    confirmCode();
    TEmployee e = boxesEmployee();
    e.PKId = m_new ? 0 : m_id;
    TUserLoginEdit login{boxesLogin(), m_shownLogin, m_rightsShown ? Edit2->text() : QString()};
    try {
        SaveEmployee(m_table, e, m_new ? TEmployee() : m_shown, m_rightsShown ? &login : nullptr);
    } catch (const std::exception& error) {
        // Returns before any state below is touched: the baseline, the code list and the modified
        // flag stay, so the user can correct the boxes and save again.
        return ShowSaveFailure(kEmployeeSaveCaption, error);
    }

    // Keeps m_codes in step without reading the table again. Changing A01 to A02 removes A01 and
    // adds A02; an empty code is never added.
    if (m_new) {
        if (!e.Alias.isEmpty())
            m_codes.append(e.Alias);
    } else if (e.Alias != m_loadedCode) {
        m_codes.removeOne(m_loadedCode);
        if (!e.Alias.isEmpty())
            m_codes.append(e.Alias);
    }
    m_codes.sort(Qt::CaseInsensitive);
    // Only a warning, since the employee is already saved at this point.
    if (m_rightsShown && LoginLacksPassword(e.PKId))
        AppNotifier().Show(kEmployeeSaveCaption, kLoginWithoutPassword, Notifier::Icon::Warning);
    // For a new employee this is the id e holds after the save, in place of the 0 it went in with.
    m_id = e.PKId;
    m_new = false;
    m_shown = e;
    m_shownLogin = login.Login;
    m_loadedCode = e.Alias;
    {
        const bool loading = m_loading;
        m_loading = true;
        // Emptied so that a later save does not send the same password again; m_loading keeps the
        // clearing from marking a change.
        Edit2->clear();
        m_loading = loading;
    }
    SetModified(false);
    m_saved = true;
    return true;
}

void TfrmEmployeeEditor::btnSaveAndNewClick()
{
    confirmCode();
    if (!SaveRecord())
        return;
    // Taken before PrepareNew, which clears the code field. The divisions are read again because
    // the saved employee may have brought a new name.
    m_codePrefix = TakeCodePrefix(eAlias->text());
    m_divisions = DivisionNames(m_table);
    PrepareNew();
}

void TfrmEmployeeEditor::btnSaveAndCloseClick()
{
    confirmCode();
    if (!SaveRecord())
        return;
    accept();
}

void TfrmEmployeeEditor::btnCancelClick()
{
    // Drops the changes on purpose: calling QDialog::reject directly goes past the override below
    // and its question.
    SetModified(false);
    m_saved = true;
    QDialog::reject();
}

// QDialog turns the title bar's close button into reject() too, so it asks just as Esc does. The
// window stays open when SaveBeforeLeaving returns false.
void TfrmEmployeeEditor::reject()
{
    if (SaveBeforeLeaving(this, kEmployeeSaveCaption, m_modified && !m_saved, [this] { return SaveRecord(); }))
        QDialog::reject();
}

void TfrmEmployeeEditor::MoveTo(int where)
{
    // Read before the question, so MoveFrom gets the position as it was before any save.
    const int index = m_table.CurrentIndex();
    if (m_new || !SaveBeforeLeaving(this, kEmployeeSaveCaption, m_modified && !m_saved, [this] { return SaveRecord(); }))
        return;
    m_table.MoveFrom(m_id, index, where);
    PrepareEdit();
}

void TfrmEmployeeEditor::btnFindDivisionNameClick()
{
    confirmCode();
    eDivisionName->setFocus();
    // The button and F12 both toggle: a second press hides the list.
    showDivisionList(!ListBox1->isVisible());
}

void TfrmEmployeeEditor::showDivisionList(bool show)
{
    ShowTextList(ListBox1, m_divisions, show);
}

void TfrmEmployeeEditor::takeDivision()
{
    TakeListText(ListBox1, eDivisionName);
}

void TfrmEmployeeEditor::btnFindZipCodeClick()
{
    QString address = eAddress1->text();
    QString zipCode;
    SelectZipCode(address, zipCode);
    // An empty zip code means nothing was chosen, and both boxes keep their text.
    if (!zipCode.isEmpty()) {
        eZipCode->setText(QStringLiteral("(") + zipCode + QStringLiteral(")"));
        eAddress1->setText(address);
        eAddress1->setFocus();
    }
}

void TfrmEmployeeEditor::focusSaveButton()
{
    QPushButton* target = m_new ? btnSaveAndNew : btnSaveAndClose;
    // A disabled button cannot take the focus. For an existing employee without changes save and
    // close is disabled, so the focus goes to cancel.
    if (!target->isEnabled())
        target = btnCancel;
    target->setFocus();
}

bool TfrmEmployeeEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the zip code panel looks the address up.
    if (event->type() == QEvent::MouseButtonPress && watched == eZipCode) {
        RunGuarded([this] { btnFindZipCodeClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEmployeeEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

// ---- openers

namespace {

// exec blocks until the window closes, so the editor can live on the stack and the table only has
// to outlast this call.
void runEditor(TMasterTable& table, bool isNew)
{
    TfrmEmployeeEditor editor(table, QApplication::activeWindow());
    if (isNew)
        editor.PrepareNew();
    else
        editor.PrepareEdit();
    editor.exec();
}

} // namespace

void NewEmployee(TMasterTable* table)
{
    if (table) {
        runEditor(*table, true);
        return;
    }
    std::unique_ptr<TMasterTable> own = ownEmployeeTable(0);
    runEditor(*own, true);
}

void EditEmployee(TMasterTable& table)
{
    if (table.CurrentRow() < 0)
        return;
    runEditor(table, false);
}

bool EditEmployeeById(int64_t id)
{
    std::unique_ptr<TMasterTable> own = ownEmployeeTable(id);
    if (!own) {
        AppNotifier().Show(kEmployeeEditorTitle, kEmployeeNotFound, Notifier::Icon::Warning);
        return false;
    }
    runEditor(*own, false);
    return true;
}

void DeleteEmployee(TMasterTable& table)
{
    const int64_t id = table.CurrentId();
    // An id of 0 or less means there is no employee to delete, so no question is asked.
    if (id <= 0)
        return;
    if (!AppNotifier().Ask(kDeleteCaption, kDelete, false))
        return;
    DeleteEmployeeRow(table, id);
}

// False covers both an employee not found and a question answered with no; true means the deletion
// was carried out.
bool DeleteEmployeeById(int64_t id)
{
    std::unique_ptr<TMasterTable> own = ownEmployeeTable(id);
    if (!own)
        return false;
    if (!AppNotifier().Ask(kDeleteCaption, kDelete, false))
        return false;
    DeleteEmployeeRow(*own, id);
    return true;
}
