/*
 * Shows one business partner in a tabbed dialog, for adding or editing, and writes it through
 * SaveBusiPart. The openers at the end go through runEditor, which opens the table, builds the
 * dialog and calls PrepareNew or PrepareEdit before exec. Both set the mode first and then let
 * LoadFields fill the boxes, with m_loading and m_suggesting holding back the change handlers.
 * Later edits set m_modified and, for the code, clear m_codeConfirmed. The save buttons pass
 * ConfirmCode and then SaveRecord, while closing and moving to another record go through
 * AskToSave.
 */
#include "masters/BusiPartEditor.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "masters/EditorChrome.h"
#include "masters/Pickers.h"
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
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString kHeaderNew = QStringLiteral("새 거래처");
const QString kMoveCaption = QStringLiteral("거래처등록정보");
const QString kBarcodeCaption = QStringLiteral("거래처정보");
const QString kSaveFailedText = QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.");

// An open modal dialog comes first, so that an editor started from it belongs to that dialog and
// not to the window it blocks. With no active window the result is null and the editor has no
// parent.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

// Holds the table by reference, so the table must outlive the dialog. The fields are still
// unfilled afterwards: PrepareNew or PrepareEdit has to run before the window is shown.
TfrmBusinessPartnerEditor::TfrmBusinessPartnerEditor(TMasterTable& table, QWidget* parent)
    : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmBusinessPartnerEditor"));
    setWindowTitle(kBusiPartEditorTitle);
    SetHelpContext(this, 5002);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    build();
    BuildCodeList();
}

TfrmBusinessPartnerEditor::~TfrmBusinessPartnerEditor() = default;

void TfrmBusinessPartnerEditor::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* head = new QHBoxLayout;
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblHeader->setFont(bold);
    lblHeader->setMinimumHeight(22);
    head->addWidget(lblHeader, 1);
    MoveFirst = new QAction(QStringLiteral("처음"), this);
    MoveFirst->setObjectName(QStringLiteral("MoveFirst"));
    MovePrior = new QAction(QStringLiteral("이전"), this);
    MovePrior->setObjectName(QStringLiteral("MovePrior"));
    MoveNext = new QAction(QStringLiteral("다음"), this);
    MoveNext->setObjectName(QStringLiteral("MoveNext"));
    MoveLast = new QAction(QStringLiteral("마지막"), this);
    MoveLast->setObjectName(QStringLiteral("MoveLast"));
    const QList<QAction*> moves{MoveFirst, MovePrior, MoveNext, MoveLast};
    // The position in the list is the number MoveTo hands to the table: 0 first, 1 previous, 2
    // next, 3 last. It is captured by value, as the loop variable is gone when the action fires.
    for (int i = 0; i < 4; ++i)
        connect(moves[i], &QAction::triggered, this, [this, i] { RunGuarded([this, i] { MoveTo(i); }); });
    const auto links = AddMoveLinks(head, {MoveFirst, MovePrior, MoveNext, MoveLast}, this);
    lblFirst = links[0], lblPrior = links[1], lblNext = links[2], lblLast = links[3];
    layout->addLayout(head);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    lblPosition = new QLabel(PageControl1);
    lblPosition->setObjectName(QStringLiteral("lblPosition"));
    PageControl1->setCornerWidget(lblPosition, Qt::TopRightCorner);
    buildGeneralTab();
    buildContactTab();
    buildProofTab();
    buildOtherTab();
    layout->addWidget(PageControl1, 1);
    buildButtons(layout);
    // The width leaves room for the code list, which buildGeneralTab has created by now.
    resize(420 + CodeListRoom(ListBox2), 360);
    // Comes after the tabs, since both this and buildKeys use the widgets they create; the texts
    // set while building also reach no handler this way.
    wire();
    buildKeys();
}

void TfrmBusinessPartnerEditor::buildGeneralTab()
{
    auto* general = new QWidget;
    auto* g = new QFormLayout(general);
    eBarcode = EditorField(general, "eBarcode", 30);
    KeepImeOff(eBarcode);
    g->addRow(QStringLiteral("바코드"), eBarcode);
    eAlias = EditorField(general, "eAlias", 10);
    eAlias->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhUppercaseOnly);
    KeepImeOff(eAlias);
    g->addRow(QStringLiteral("코드"), eAlias);
    ListBox2 = AddCodeList(eAlias, this, g, "ListBox2");
    eShortName = EditorField(general, "eShortName", 50);
    g->addRow(QStringLiteral("업체명"), eShortName);
    auto* roleRow = new QHBoxLayout;
    ePartnerRoll = EditorField(general, "ePartnerRoll", 10);
    btnFindPartnerRoll = new QToolButton(general);
    btnFindPartnerRoll->setObjectName(QStringLiteral("btnFindPartnerRoll"));
    btnFindPartnerRoll->setArrowType(Qt::DownArrow);
    roleRow->addWidget(ePartnerRoll, 1);
    roleRow->addWidget(btnFindPartnerRoll);
    g->addRow(QStringLiteral("업체구분"), roleRow);
    ListBox1 = new TDropList(ePartnerRoll, this, "ListBox1");
    ListBox1->addItems(PartnerRoles());
    // The height follows the number of roles: three roles would give 3 * 13 + 7 + 16 = 62 pixels.
    ListBox1->setFixedHeight(int(PartnerRoles().size()) * 13 + 7 + 16);
    PageControl1->addTab(general, QStringLiteral("일반"));
}

void TfrmBusinessPartnerEditor::buildContactTab()
{
    auto* contact = new QWidget;
    auto* c = new QFormLayout(contact);
    auto* zipRow = new QHBoxLayout;
    // A label, not an input box: the code changes only through LoadFields and btnFindZipCodeClick.
    // Its text carries the code in parentheses, which FieldValues strips again.
    eZipCode = new QLabel(kEmptyZipCode, contact);
    eZipCode->setObjectName(QStringLiteral("eZipCode"));
    eZipCode->setFrameShape(QFrame::StyledPanel);
    btnFindZipCode = new QToolButton(contact);
    btnFindZipCode->setObjectName(QStringLiteral("btnFindZipCode"));
    btnFindZipCode->setText(QStringLiteral("우편번호"));
    zipRow->addWidget(eZipCode);
    zipRow->addWidget(btnFindZipCode);
    zipRow->addStretch(1);
    c->addRow(QStringLiteral("우편번호"), zipRow);
    eAddress1 = EditorField(contact, "eAddress1", 50);
    c->addRow(QStringLiteral("주소"), eAddress1);
    eAddress2 = EditorField(contact, "eAddress2", 50);
    c->addRow(QStringLiteral("번지"), eAddress2);
    ePhoneNumber = EditorField(contact, "ePhoneNumber", 50);
    c->addRow(QStringLiteral("전화번호"), ePhoneNumber);
    eCellPhone = EditorField(contact, "eCellPhone", 50);
    c->addRow(QStringLiteral("핸드폰번호"), eCellPhone);
    eFaxNumber = EditorField(contact, "eFaxNumber", 50);
    c->addRow(QStringLiteral("팩스번호"), eFaxNumber);
    eHomepageAddress = EditorField(contact, "eHomepageAddress", 50);
    c->addRow(QStringLiteral("홈페이지주소"), eHomepageAddress);
    eEMailAddress = EditorField(contact, "eEMailAddress", 50);
    c->addRow(QStringLiteral("E메일주소"), eEMailAddress);
    PageControl1->addTab(contact, QStringLiteral("연락처"));
}

void TfrmBusinessPartnerEditor::buildProofTab()
{
    auto* proof = new QWidget;
    auto* p = new QFormLayout(proof);
    eLegalName = EditorField(proof, "eLegalName", 50);
    p->addRow(QStringLiteral("상호(사업장명)"), eLegalName);
    eOwnerName = EditorField(proof, "eOwnerName", 50);
    p->addRow(QStringLiteral("성명(대표자)"), eOwnerName);
    eORN = EditorField(proof, "eORN", 14);
    p->addRow(QStringLiteral("사업자등록번호"), eORN);
    eBusinessType = EditorField(proof, "eBusinessType", 30);
    p->addRow(QStringLiteral("업태"), eBusinessType);
    eBusinessItem = EditorField(proof, "eBusinessItem", 30);
    p->addRow(QStringLiteral("종목"), eBusinessItem);
    PageControl1->addTab(proof, QStringLiteral("증빙"));
}

void TfrmBusinessPartnerEditor::buildOtherTab()
{
    auto* other = new QWidget;
    auto* o = new QFormLayout(other);
    eCreditLimit = EditorField(other, "eCreditLimit", 20);
    eCreditLimit->setAlignment(Qt::AlignRight);
    KeepImeOff(eCreditLimit);
    o->addRow(QStringLiteral("신용한도액"), eCreditLimit);
    auto* inchargeRow = new QHBoxLayout;
    eIncharge = EditorField(other, "eIncharge", 50);
    btnFindIncharge = new QToolButton(other);
    btnFindIncharge->setObjectName(QStringLiteral("btnFindIncharge"));
    btnFindIncharge->setText(QStringLiteral("찾기"));
    inchargeRow->addWidget(eIncharge, 1);
    inchargeRow->addWidget(btnFindIncharge);
    o->addRow(QStringLiteral("담당자(영업사원)"), inchargeRow);
    PageControl1->addTab(other, QStringLiteral("기타"));
}

void TfrmBusinessPartnerEditor::buildButtons(QVBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSaveAndNew = new QPushButton(QStringLiteral("저장후 추가"), this);
    btnSaveAndNew->setObjectName(QStringLiteral("btnSaveAndNew"));
    btnSaveAndClose = new QPushButton(QStringLiteral("저장후 닫기"), this);
    btnSaveAndClose->setObjectName(QStringLiteral("btnSaveAndClose"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a field would
    // press it. Here Enter moves between fields (see buildKeys), so both properties are turned
    // off.
    for (QPushButton* b : {btnSaveAndNew, btnSaveAndClose, btnCancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    actSaveAndClose = new QAction(QStringLiteral("저장후 닫기"), this);
    actSaveAndClose->setObjectName(QStringLiteral("actSaveAndClose"));
    actSaveAndClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F11)});
    // The shortcuts work only once the action belongs to a widget, here the dialog itself.
    addAction(actSaveAndClose);
}

void TfrmBusinessPartnerEditor::wire()
{
    connect(actSaveAndClose, &QAction::triggered, this, [this] {
        if (btnSaveAndClose->isEnabled())
            RunGuarded([this] { actSaveAndCloseExecute(); });
    });
    // The button triggers the action, so that a click, Ctrl+S and F11 share one path and one
    // enabled state.
    connect(btnSaveAndClose, &QPushButton::clicked, actSaveAndClose, &QAction::trigger);
    connect(btnSaveAndNew, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnSaveAndNewClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnFindZipCode, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindZipCodeClick(); }); });
    connect(btnFindIncharge, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindInchargeClick(); }); });
    connect(btnFindPartnerRoll, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindPartnerRollClick(); }); });

    // Filling the boxes from code also emits textChanged; m_loading keeps that from counting as an
    // edit by the user.
    const auto changed = [this] {
        if (!m_loading)
            SetModified(true);
    };
    for (QLineEdit* e : {eBarcode, eAlias, eShortName, ePartnerRoll, eAddress1, eAddress2, ePhoneNumber, eCellPhone,
                         eFaxNumber, eHomepageAddress, eEMailAddress, eLegalName, eOwnerName, eORN, eBusinessType,
                         eBusinessItem, eCreditLimit, eIncharge}) {
        connect(e, &QLineEdit::textChanged, this, changed);
    }
    // textEdited is sent for typing but not for setText, so writing the capitals back does not
    // call this handler again. setText puts the cursor at the end, hence the saved position: a
    // letter typed in the middle of a code leaves the cursor behind that letter.
    connect(eAlias, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Codes are written in capitals.
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = eAlias->cursorPosition();
            eAlias->setText(upper);
            eAlias->setCursorPosition(pos);
        }
    });
    // A changed code has to be confirmed again. PrepareNew and PrepareEdit turn m_suggesting off
    // while they fill the box, so that loading a code neither opens the list nor undoes the
    // confirmation.
    connect(eAlias, &QLineEdit::textChanged, this, [this] {
        if (m_suggesting) {
            runSuggestions();
            m_codeConfirmed = false;
        }
    });
    // The legal name follows the short name on every change, replacing what stood there; a
    // different legal name has to be entered after the short name. While loading, each box keeps
    // its own value from the table.
    connect(eShortName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_loading)
            eLegalName->setText(text);
    });
    // An emptied box means no salesman, whether it was emptied by typing or from code, so the id
    // must not stay behind and be saved.
    connect(eIncharge, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_inchargeId = 0;
    });
    // A salesman is chosen, never typed: a name typed over the chosen one is no longer that one.
    MarkChoiceBox(eIncharge, QStringLiteral("담당자(영업사원)"));
    connect(eIncharge, &QLineEdit::textEdited, this, [this] { m_inchargeId = 0; });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        ePartnerRoll->setText(item->text());
        ListBox1->hide();
        ePartnerRoll->setFocus();
    });
    // A QLabel has no clicked signal, so the press is caught in eventFilter.
    eZipCode->installEventFilter(this);
    // Going back to tab 0 emits currentChanged once more, but with index 0 the condition fails at
    // once, so the handler does not loop.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // Leaving 일반 passes the code.
        if (index != 0 && !m_codeConfirmed && !ConfirmCode())
            PageControl1->setCurrentIndex(0);
    });
}

// Every code of the table, whatever the list's filter shows.
void TfrmBusinessPartnerEditor::BuildCodeList()
{
    // Walks RowCount and not Count, the number the position display uses for the listed rows.
    // Empty codes are left out here and in SaveRecord, which keeps the list in step after a save.
    m_codes.clear();
    const int alias = m_table.FieldIndex(QStringLiteral("alias"));
    for (int row = 0; row < m_table.RowCount(); ++row) {
        const QString code = m_table.Value(row, alias).toString();
        if (!code.isEmpty())
            m_codes.append(code);
    }
    m_codes.sort(Qt::CaseInsensitive);
}

// When editing, the record's own loaded code goes along, as it does to ValidateCode in
// ConfirmCode; a new record has none and passes an empty string.
void TfrmBusinessPartnerEditor::runSuggestions()
{
    SuggestCodes(eAlias->text(), m_codes, m_new ? QString() : m_loadedCode, ListBox2, eAlias);
}

// Must run before LoadFields and SetModified, which both read m_new. A new record has no place in
// the list, so all four moves are off; otherwise the moves are off at the end they would run past,
// and all of them with an empty list.
void TfrmBusinessPartnerEditor::SetNewMode(bool isNew)
{
    m_new = isNew;
    const bool rows = !isNew && m_table.Count() > 0;
    MoveFirst->setEnabled(rows && !m_table.IsFirst());
    MovePrior->setEnabled(rows && !m_table.IsFirst());
    MoveNext->setEnabled(rows && !m_table.IsLast());
    MoveLast->setEnabled(rows && !m_table.IsLast());
    ShowPosition();
}

// CurrentIndex counts from 0: index 2 of 120 rows shows as "3/120". A new record or a table
// without a current row shows nothing.
void TfrmBusinessPartnerEditor::ShowPosition()
{
    if (m_new || m_table.CurrentIndex() < 0)
        lblPosition->clear();
    else
        lblPosition->setText(QStringLiteral("%1/%2").arg(m_table.CurrentIndex() + 1).arg(m_table.Count()));
}

// For a new record the left button saves and goes on, so it needs a change first. For an existing
// one it reads "추가" and stays enabled: with nothing modified SaveRecord returns true at once and
// the click simply starts a new record.
void TfrmBusinessPartnerEditor::SetModified(bool modified)
{
    m_modified = modified;
    if (m_new) {
        btnSaveAndNew->setText(QStringLiteral("저장후 추가"));
        btnSaveAndNew->setEnabled(modified);
    } else {
        btnSaveAndNew->setText(QStringLiteral("추가"));
        btnSaveAndNew->setEnabled(true);
    }
    btnSaveAndClose->setEnabled(modified);
    actSaveAndClose->setEnabled(modified);
}

// Shortens the text until it fits 157 pixels in the header's font.
void TfrmBusinessPartnerEditor::ShowHeader(const QString& text)
{
    QString shown = text;
    const QFont font = lblHeader->font();
    while (!shown.isEmpty() && TextPixelWidth(shown, font) > 157) {
        // The first pass drops one character, later ones drop the dots with one more: "abcdef"
        // becomes "abcde...", then "abcd...". When only the dots are left the loop has to stop, or
        // a font too wide for them would keep it running forever.
        shown.chop(shown.endsWith(QStringLiteral("...")) ? 4 : 1);
        shown += QStringLiteral("...");
        if (shown == QStringLiteral("..."))
            break;
    }
    lblHeader->setText(shown);
}

// Fills every box from the table's current row, or with the defaults of a new record. m_loading is
// set throughout, so that the short name does not overwrite the legal name and nothing is marked
// as modified.
void TfrmBusinessPartnerEditor::LoadFields()
{
    m_loading = true;
    if (m_new) {
        m_id = 0;
        ShowHeader(kHeaderNew);
        for (QLineEdit* e : {eBarcode, eAlias, eLegalName, eShortName, eOwnerName, eORN, eBusinessType, eBusinessItem,
                             ePhoneNumber, eCellPhone, eFaxNumber, eHomepageAddress, eEMailAddress, eAddress1, eAddress2,
                             eIncharge})
            e->clear();
        // A new partner starts with the first role; runEditor may replace it afterwards.
        ePartnerRoll->setText(PartnerRoles().front());
        eZipCode->setText(kEmptyZipCode);
        m_loadedZip.clear();
        eCreditLimit->setText(QStringLiteral("0"));
        m_inchargeId = 0;
        m_loadedCode.clear();
    } else {
        m_id = m_table.CurrentId();
        const auto text = [this](const char* field) { return m_table.CurrentValue(QString::fromLatin1(field)).toString(); };
        eBarcode->setText(text("barcode"));
        eAlias->setText(text("alias"));
        eShortName->setText(text("shortname"));
        eLegalName->setText(text("legalname"));
        ePartnerRoll->setText(text("partnerroll"));
        eOwnerName->setText(text("ownername"));
        eORN->setText(text("orn"));
        eBusinessType->setText(text("businesstype"));
        eBusinessItem->setText(text("businessitem"));
        m_loadedZip = text("zipcode");
        eZipCode->setText(QStringLiteral("(") + m_loadedZip + QStringLiteral(")"));
        eAddress1->setText(text("address1"));
        eAddress2->setText(text("address2"));
        ePhoneNumber->setText(text("phonenumber"));
        eCellPhone->setText(text("cellphone"));
        eFaxNumber->setText(text("faxnumber"));
        eHomepageAddress->setText(text("homepageaddress"));
        eEMailAddress->setText(text("emailaddress"));
        const QVariant limit = m_table.CurrentValue(QStringLiteral("creditlimit"));
        // A limit that is NULL in the table is shown as an empty box, not as 0.
        eCreditLimit->setText(limit.isNull() ? QString() : VariantToMoney(limit).toSqlText());
        m_inchargeId = m_table.CurrentValue(QStringLiteral("inchargeid")).toLongLong();
        eIncharge->setText(m_inchargeId > 0 ? TdmBLL::GetEmployeeName(m_inchargeId) : QString());
        // The code as loaded stays the reference for the suggestions and for ConfirmCode, even
        // while the box holds something else.
        m_loadedCode = eAlias->text();
        ShowHeader(eShortName->text());
    }
    ListBox1->hide();
    ListBox2->hide();
    // Taken once all boxes are filled, and through FieldValues, so that these values have passed
    // the same conversions as the ones saved later. SaveRecord hands both sets to SaveBusiPart. A
    // new record has no earlier values.
    m_shown = m_new ? TFieldValues() : FieldValues();
    m_loading = false;
}

// Starts an empty record, also straight after a save. m_suggesting stays off until the boxes are
// settled, and SetModified comes after them so that the window opens unmodified.
void TfrmBusinessPartnerEditor::PrepareNew()
{
    m_suggesting = false;
    SetNewMode(true);
    LoadFields();
    PageControl1->setCurrentIndex(0);
    eBarcode->setFocus();
    // Offers codes for the prefix of the record saved just before, if there was one. This has to
    // follow LoadFields, which hides the list.
    SuggestCodes(m_codePrefix, m_codes, QString(), ListBox2, eAlias);
    // The code box ends up empty whatever stood in it; under m_loading the change is not taken for
    // an edit.
    m_loading = true;
    eAlias->clear();
    m_loading = false;
    m_suggesting = true;
    // A new record's code is unconfirmed from the start, so leaving the first tab or saving passes
    // through ConfirmCode.
    m_codeConfirmed = false;
    SetModified(false);
    // SaveRecord leaves this true. If it stayed so, AskToSave would let the edits to the next
    // record go without a question.
    m_saved = false;
}

void TfrmBusinessPartnerEditor::PrepareEdit()
{
    m_suggesting = false;
    SetNewMode(false);
    LoadFields();
    PageControl1->setCurrentIndex(0);
    eBarcode->setFocus();
    m_suggesting = true;
    // The loaded code counts as confirmed until the user changes it; the textChanged handler then
    // clears the flag.
    m_codeConfirmed = true;
    SetModified(false);
    m_saved = false;
}

// Checks the code once and remembers a positive answer until the code is changed. On a refusal it
// brings the user back to the code box on the first tab, and callers must stop at false.
bool TfrmBusinessPartnerEditor::ConfirmCode()
{
    if (m_codeConfirmed)
        return true;
    m_codeConfirmed = TdmBLL::ValidateCode(m_new ? QString() : m_loadedCode, eAlias->text(), m_codes);
    if (!m_codeConfirmed) {
        PageControl1->setCurrentIndex(0);
        eAlias->setFocus();
    }
    return m_codeConfirmed;
}

TFieldValues TfrmBusinessPartnerEditor::FieldValues() const
{
    TFieldValues v;
    v.insert(QStringLiteral("barcode"), eBarcode->text());
    v.insert(QStringLiteral("Alias"), eAlias->text());
    v.insert(QStringLiteral("ShortName"), eShortName->text());
    v.insert(QStringLiteral("LegalName"), eLegalName->text());
    v.insert(QStringLiteral("PartnerRoll"), ePartnerRoll->text());
    v.insert(QStringLiteral("OwnerName"), eOwnerName->text());
    v.insert(QStringLiteral("ORN"), eORN->text());
    v.insert(QStringLiteral("BusinessType"), eBusinessType->text());
    v.insert(QStringLiteral("BusinessItem"), eBusinessItem->text());
    // The panel's text without its parentheses.
    const QString panel = eZipCode->text();
    // "(12345)" has 7 characters, so mid(1, 5) gives "12345". A panel text shorter than two
    // characters gives an empty code.
    v.insert(QStringLiteral("ZipCode"), panel.size() >= 2 ? panel.mid(1, panel.size() - 2) : QString());
    v.insert(QStringLiteral("Address1"), eAddress1->text());
    v.insert(QStringLiteral("Address2"), eAddress2->text());
    v.insert(QStringLiteral("PhoneNumber"), ePhoneNumber->text());
    v.insert(QStringLiteral("cellphone"), eCellPhone->text());
    v.insert(QStringLiteral("FaxNumber"), eFaxNumber->text());
    v.insert(QStringLiteral("HomepageAddress"), eHomepageAddress->text());
    v.insert(QStringLiteral("EMailAddress"), eEMailAddress->text());
    v.insert(QStringLiteral("CreditLimit"), MoneyVariant(StrToMoney(eCreditLimit->text())));
    v.insert(QStringLiteral("Inchargeid"), qint64(m_inchargeId));
    return v;
}

// Returns true when the caller may go on, also when there was nothing to save. On false the boxes
// and m_modified are untouched, so the user can correct the entry and try again.
bool TfrmBusinessPartnerEditor::SaveRecord()
{
    if (!m_modified)
        return true;
    if (!RefuseUnchosenText(this, kBusiPartEditorTitle))
        return false;
    // Read before the save, because SaveBusiPart works on the same table and the old code is
    // needed afterwards to update m_codes.
    const QString oldCode = m_new ? QString() : m_table.CurrentValue(QStringLiteral("alias")).toString();
    // An equal name is allowed after a question; answering no stops the save. The record's own id
    // goes along, 0 for a new one.
    if (FindSameNameBusiPart(eShortName->text(), m_new ? 0 : m_id) &&
        !AppNotifier().Ask(QString(), kSameNameBusiPart, false))
        return false;
    TFieldValues values;
    int64_t id = 0;
    try {
        // Inside the try, so that an exception while the boxes are converted, such as the credit
        // limit, is shown as a failed save too.
        values = FieldValues();
        id = SaveBusiPart(m_table, m_new ? 0 : m_id, values, m_shown, eIncharge->text());
    } catch (const std::exception& e) {
        AppNotifier().Show(kBusiPartEditorTitle, kSaveFailedText + QStringLiteral("\r\r") + UserMessage(e),
                           Notifier::Icon::Error);
        return false;
    }
    const QString code = eAlias->text();
    // Keeps m_codes equal to what BuildCodeList would collect, without reading the table again:
    // changing "A01" to "A02" takes out one "A01" and adds "A02". It happens only after a
    // successful save, so a failed one leaves the list alone.
    if (m_new) {
        if (!code.isEmpty())
            m_codes.append(code);
    } else if (code != oldCode) {
        m_codes.removeOne(oldCode);
        if (!code.isEmpty())
            m_codes.append(code);
    }
    m_codes.sort(Qt::CaseInsensitive);
    // From here the window stands for the saved record: id, shown values and loaded code all move
    // on together.
    m_id = id;
    m_shown = values;
    m_loadedCode = code;
    SetModified(false);
    m_saved = true;
    return true;
}

void TfrmBusinessPartnerEditor::btnSaveAndNewClick()
{
    if (!ConfirmCode())
        return;
    if (!SaveRecord())
        return;
    // The prefix is taken before PrepareNew, which empties the code box.
    m_codePrefix = TakeCodePrefix(eAlias->text());
    PrepareNew();
}

void TfrmBusinessPartnerEditor::actSaveAndCloseExecute()
{
    if (!ConfirmCode())
        return;
    if (!SaveRecord())
        return;
    accept();
}

// Throws the edits away without asking. It calls QDialog::reject directly, since the dialog's own
// reject would bring up the save question.
void TfrmBusinessPartnerEditor::btnCancelClick()
{
    m_modified = false;
    m_saved = true;
    QDialog::reject();
}

// True means the caller may leave the record: nothing to save, saved now, or given up. "No" does
// not clear m_modified; the caller does that, by resetting the flag or loading another record. A
// failed save counts as staying.
bool TfrmBusinessPartnerEditor::AskToSave(const QString& caption)
{
    if (!m_modified || m_saved)
        return true;
    switch (AskSaveChanges(this, caption)) {
    case TSaveAnswer::Yes: return SaveRecord();
    case TSaveAnswer::No: return true;
    case TSaveAnswer::Cancel: return false;
    }
    return false;
}

void TfrmBusinessPartnerEditor::reject()
{
    if (!AskToSave(kBusiPartEditorTitle))
        return;
    // The edits are settled by now, so a later close must not ask about them again.
    m_modified = false;
    QDialog::reject();
}

void TfrmBusinessPartnerEditor::closeEvent(QCloseEvent* event)
{
    if (!AskToSave(kBusiPartEditorTitle)) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent calls reject() on a visible dialog, and that runs AskToSave again. With
    // the flag cleared it passes without a second question.
    m_modified = false;
    QDialog::closeEvent(event);
}

void TfrmBusinessPartnerEditor::MoveTo(int where)
{
    // Noted before the question, because a "yes" saves into the same table. MoveFrom gets the
    // record's id as well as this index.
    const int index = m_table.CurrentIndex();
    if (m_new || !AskToSave(kMoveCaption))
        return;
    m_table.MoveFrom(m_id, index, where);
    PrepareEdit();
}

void TfrmBusinessPartnerEditor::btnFindZipCodeClick()
{
    QString address;
    QString zip;
    SelectZipCode(address, zip);
    // An empty zip code means nothing was chosen; the panel and the address stay as they are.
    if (zip.isEmpty())
        return;
    eZipCode->setText(QStringLiteral("(") + zip + QStringLiteral(")"));
    eAddress1->setText(address);
    // The panel is a label and takes no part in the textChanged wiring, so the change is marked
    // here. The address box alone would not do it when its text happens to be the same.
    SetModified(true);
    PageControl1->setCurrentWidget(eAddress1->parentWidget());
    eAddress1->setFocus();
}

void TfrmBusinessPartnerEditor::btnFindInchargeClick()
{
    eIncharge->setFocus();
    TEmployee employee;
    if (!SelectEmployee(QString(), PickerFilter(), QString(), true, employee))
        return;
    // The text goes in before the id: its textChanged handler zeroes the id for an empty text. The
    // handler for typed text is not called by setText.
    eIncharge->setText(employee.FullName);
    m_inchargeId = employee.PKId;
}

// Shows the role list, or hides it when it is already open. An unconfirmed code is checked first,
// as the role comes after the code.
void TfrmBusinessPartnerEditor::btnFindPartnerRollClick()
{
    if (!m_codeConfirmed && !ConfirmCode())
        return;
    ePartnerRoll->setFocus();
    ListBox1->setVisible(!ListBox1->isVisible());
}

// Leaves the barcode box only when no other partner is reported for the barcode. Otherwise the box
// is emptied after the warning and the focus does not move on.
void TfrmBusinessPartnerEditor::CheckBarcode()
{
    if (FindSameBarcodeBusiPart(eBarcode->text(), m_new ? 0 : m_id)) {
        AppNotifier().Show(kBarcodeCaption, kDuplicateBarcode, Notifier::Icon::Warning);
        eBarcode->clear();
        return;
    }
    eAlias->setFocus();
}

void TfrmBusinessPartnerEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

bool TfrmBusinessPartnerEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the zip code panel goes on to the address.
    if (watched == eZipCode && event->type() == QEvent::MouseButtonPress) {
        eAddress1->setFocus();
        // The press ends here and is not passed on to the label.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Binds the keys that lead through the form: Enter moves forward, Esc closes, F12 opens the
// chooser of a field that has one. Needs all the widgets, so it runs last in build().
void TfrmBusinessPartnerEditor::buildKeys()
{
    auto* k = new TKeyTable(this);
    // Wraps a method without arguments so that a key runs it through RunGuarded, as the button
    // clicks do.
    const auto guarded = [](void (TfrmBusinessPartnerEditor::*fn)(), TfrmBusinessPartnerEditor* w) {
        return [fn, w] { RunGuarded([fn, w] { (w->*fn)(); }); };
    };
    const auto reject = [this] { this->reject(); };
    // Esc closes a shown list first, then the window.
    const auto hideOrReject = [this](QListWidget* list) {
        return [this, list] {
            if (list->isVisible())
                list->hide();
            else
                this->reject();
        };
    };
    // A code is confirmed before the fields behind it.
    k->OnFocusIn(eAlias, [this] {
        ListBox2->hide();
        return false;
    });
    // When the check fails, ConfirmCode has already put the focus back on the code box, and true
    // reports the event as dealt with. Two fields are enough: the other tabs are covered by the
    // currentChanged handler.
    for (QWidget* field : {static_cast<QWidget*>(eShortName), static_cast<QWidget*>(ePartnerRoll)})
        k->OnFocusIn(field, [this] { return !m_codeConfirmed && !ConfirmCode(); });

    k->On({btnSaveAndNew, btnSaveAndClose, btnCancel}, Qt::Key_Escape, reject);

    k->On(eBarcode, TKey::Enter, guarded(&TfrmBusinessPartnerEditor::CheckBarcode, this));
    k->On(eBarcode, Qt::Key_Down, guarded(&TfrmBusinessPartnerEditor::CheckBarcode, this));
    k->On(eBarcode, Qt::Key_Escape, reject);

    AddCodeListKeys(*k, eAlias, ListBox2, TKeyTable::Focus(eShortName));
    k->On(eAlias, TKey::Enter, TKeyTable::Focus(eShortName));
    k->On(eAlias, Qt::Key_Escape, reject);
    k->On(eAlias, Qt::Key_Up, TKeyTable::Focus(eBarcode));
    // F12 brings the suggestions back, but only for a new record; when editing, the key is left
    // alone.
    k->When(eAlias, Qt::Key_F12, [this](QKeyEvent&) {
        if (m_new)
            runSuggestions();
        return m_new;
    });

    k->On(eShortName, TKey::Enter, TKeyTable::Focus(ePartnerRoll));
    k->On(eShortName, Qt::Key_Down, TKeyTable::Focus(ePartnerRoll));
    k->On(eShortName, Qt::Key_Escape, reject);

    k->On(ePartnerRoll, Qt::Key_F12, guarded(&TfrmBusinessPartnerEditor::btnFindPartnerRollClick, this));
    k->On(ePartnerRoll, Qt::Key_Escape, hideOrReject(ListBox1));
    // With the list open, Down goes into it. Otherwise false leaves the key to the binding further
    // down, which moves on to the buttons.
    k->When(ePartnerRoll, Qt::Key_Down, [this](QKeyEvent&) {
        if (ListBox1->isVisible())
            FocusList(ListBox1);
        return ListBox1->isVisible();
    });
    // On to the save button the window offers, or to "취소" when it is greyed.
    const auto toButtons = [this] {
        QPushButton* next = m_new ? btnSaveAndNew : btnSaveAndClose;
        (next->isEnabled() ? next : btnCancel)->setFocus();
    };
    k->On(ePartnerRoll, TKey::Enter, toButtons);
    k->On(ePartnerRoll, Qt::Key_Down, toButtons);
    k->On(ListBox1, TKey::Enter, [this] {
        // With no item selected in the list the role stays as it was.
        if (QListWidgetItem* item = ListBox1->currentItem())
            ePartnerRoll->setText(item->text());
        ListBox1->hide();
        ePartnerRoll->setFocus();
    });
    k->On(ListBox1, Qt::Key_Escape, [this] {
        ListBox1->hide();
        ePartnerRoll->setFocus();
    });

    // The credit limit takes digits only.
    k->When(eCreditLimit, TKey::AnyKey, [](QKeyEvent& key) {
        // Enter and Esc carry a text too, so they are let through by name; keys without text, such
        // as the arrows, pass by the first test. Of the rest "5" reaches the box, while "x" gives
        // true and is kept out.
        const bool control = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
        return !key.text().isEmpty() && !control && !IsNumericKey(key.text().front());
    });
    k->On(eIncharge, Qt::Key_F12, guarded(&TfrmBusinessPartnerEditor::btnFindInchargeClick, this));
    k->On(eAddress1, Qt::Key_F12, guarded(&TfrmBusinessPartnerEditor::btnFindZipCodeClick, this));
    // Fields with no special order among them: Enter goes to the next field and Esc asks to close.
    // The F12 bindings above for two of them are not affected.
    const std::initializer_list<QWidget*> plain = {eAddress1,  eAddress2,  ePhoneNumber,     eCellPhone,
                                                   eFaxNumber, eHomepageAddress, eEMailAddress, eLegalName,
                                                   eOwnerName, eORN,       eBusinessType,    eBusinessItem,
                                                   eCreditLimit, eIncharge};
    k->On(plain, TKey::Enter, TKeyTable::NextField(this));
    k->On(plain, Qt::Key_Escape, reject);
}

// Openers.

namespace {

// Opens the table before the dialog is made, because the constructor already reads the codes from
// it. exec returns when the window is closed, so the table is in use for the whole call.
void runEditor(TMasterTable& table, bool isNew, int roleIndex)
{
    if (!table.IsOpen())
        table.Open();
    TfrmBusinessPartnerEditor editor(table, dialogParent());
    if (isNew)
        editor.PrepareNew();
    else
        editor.PrepareEdit();
    // Has to follow PrepareNew, which sets the first role. An index outside the list, such as the
    // -1 of NewBusiPart, keeps that default.
    if (isNew && roleIndex >= 0 && roleIndex < PartnerRoles().size())
        editor.ePartnerRoll->setText(PartnerRoles()[roleIndex]);
    // Setting the role from code has marked the record as modified; undone here, so that closing
    // an untouched window asks nothing.
    if (isNew)
        editor.SetModified(false);
    editor.exec();
}

} // namespace

// Edits the table's current row; an empty table has none, so nothing opens.
void EditBusiPart(TMasterTable& table)
{
    if (table.IsEmpty())
        return;
    runEditor(table, false, -1);
}

// Uses a table of its own, which lives until the editor closes. An id that cannot be located gives
// a warning and no window.
void EditBusiPartById(int64_t id)
{
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    if (!table.Locate(id)) {
        AppNotifier().Show(kBusiPartEditorTitle, kBusiPartNotFound, Notifier::Icon::Warning);
        return;
    }
    runEditor(table, false, -1);
}

void NewBusiPart(TMasterTable* table)
{
    NewBusiPartWithRole(table, -1);
}

// Works on the caller's table when there is one. With null it opens its own for the time of the
// call, so the caller needs no table to add a partner.
void NewBusiPartWithRole(TMasterTable* table, int roleIndex)
{
    if (table) {
        runEditor(*table, true, roleIndex);
        return;
    }
    TMasterTable own(BusiPartTableSpec());
    own.Open();
    runEditor(own, true, roleIndex);
}
