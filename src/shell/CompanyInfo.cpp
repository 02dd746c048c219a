/*
 * Loads, edits and saves the single business record of userinfo. One column list and one matching
 * field list turn the record into select, insert and update statements, so load and save agree on
 * order. The dialog keeps the record as loaded beside the user's entries and hands both to the
 * save, which writes just the differing fields. LoadRecord must run before the dialog is shown,
 * because it decides whether the record counts as new and clears the changed flag. After a
 * successful save a new legal name is passed on to the open place and the window captions.
 */
#include "shell/CompanyInfo.h"

#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "shell/MainForm.h"
#include "shell/PickerHooks.h"
#include "shell/Targets.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Maps a column position to the matching member of info, in the order of kColumns: column 5 gives
// ZipCode in both. The index is not checked, so it must lie in 0 to 11, and the pointer lives only
// as long as info.
QString* fieldOf(TUserInfo& info, int column)
{
    QString* fields[] = {&info.LegalName,   &info.OwnerName,       &info.ORN,          &info.BusinessType,
                         &info.BusinessItem, &info.ZipCode,        &info.Address1,     &info.Address2,
                         &info.PhoneNumber, &info.FaxNumber,       &info.HomepageAddress, &info.EMailAddress};
    return fields[column];
}

// Must equal the number of names in kColumns and of pointers in fieldOf. A new column goes into
// the same position of both lists, or values land in the wrong fields.
constexpr int kColumnCount = 12;
const char* const kColumns = "LegalName, OwnerName, ORN, BusinessType, BusinessItem, ZipCode, Address1, Address2, "
                             "PhoneNumber, FaxNumber, HomepageAddress, EMailAddress";

} // namespace

// Takes the row with the lowest rowid, the same one SaveUserInfo updates, and fills the members by
// column position.
bool LoadUserInfo(TUserInfo& info)
{
    info = {};
    DataSet ds = OpenDataSet(
        TSQLStatement(QStringLiteral("select %1 from userinfo order by rowid limit 1").arg(QLatin1String(kColumns))));
    if (ds.Eof())
        return false;
    for (int i = 0; i < kColumnCount; ++i)
        *fieldOf(info, i) = ds.AsString(i);
    return true;
}

// The row count, read inside the transaction, picks between insert and update, so the caller's
// idea of whether a row exists is not relied on. An exception on the way leaves the transaction
// uncommitted.
void SaveUserInfo(const TUserInfo& info, const TUserInfo& shown)
{
    const QStringList columns = QString::fromLatin1(kColumns).split(QStringLiteral(", "));
    // fieldOf needs a modifiable record, hence working copies of both arguments.
    TUserInfo values = info;
    TUserInfo was = shown;
    Database& db = DBConnection();
    Transaction tx(db);
    TSQLStatement sql;
    if (QueryIntegerDef(db, TSQLStatement("select count(*) from userinfo"), 0) == 0) {
        // A row another workstation removed meanwhile is written again, whole.
        QStringList names;
        // Each column gets a parameter named after it in lower case, for example :zipcode: for
        // ZipCode; the bound name and the placeholder have to match.
        for (int i = 0; i < kColumnCount; ++i) {
            names << u':' + columns[i].toLower() + u':';
            sql.SetString(columns[i].toLower(), *fieldOf(values, i));
        }
        sql.Add(QStringLiteral("insert into userinfo (%1) values (%2)").arg(columns.join(u','), names.join(u',')));
    } else {
        // Only what this window changed: another workstation's change of another field stays.
        QStringList sets;
        // If only the fax number differs, the set list becomes "FaxNumber = :faxnumber:" and no
        // other column is mentioned.
        for (int i = 0; i < kColumnCount; ++i)
            if (*fieldOf(values, i) != *fieldOf(was, i)) {
                sets << QStringLiteral("%1 = :%2:").arg(columns[i], columns[i].toLower());
                sql.SetString(columns[i].toLower(), *fieldOf(values, i));
            }
        // With no difference there is nothing to set, and an update with an empty set list would
        // not be valid SQL.
        if (sets.isEmpty())
            return;
        sql.Add(QStringLiteral("update userinfo set %1 where rowid = (select min(rowid) from userinfo)")
                    .arg(sets.join(QStringLiteral(", "))));
    }
    ExecSQL(db, sql);
    tx.Commit();
}

bool ApplyLegalName(const QString& legalName)
{
    if (legalName == CompanyLegalName)
        return false;
    // The caption call takes no name, so the new one has to be in place before it runs.
    CompanyLegalName = legalName;
    TfrmMain::ApplyLegalNameToCaptions();
    return true;
}

// The order of the build steps matters: buildPages lays out the edits and the zip code widgets
// made before it, and layOut places the header labels and the finished tab control.
TfrmUserInfoEditor::TfrmUserInfoEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUserInfoEditor"));
    setWindowTitle(kUserInfoCaption);
    setProperty("helpContext", 5001);

    buildHeader();
    buildFields();
    buildZipCode();
    buildPages();
    layOut();
    resize(420, 330);
}

void TfrmUserInfoEditor::buildHeader()
{
    imgHeader = new QLabel(this);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(20, 20));
    lblHeader = new QLabel(QStringLiteral("사용자 정보"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
}

// Every edit marks the record changed and hands its keys to the dialog's filter.
void TfrmUserInfoEditor::buildFields()
{
    const auto edit = [this](const char* name, bool latin) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (latin)
            KeepImeOff(e);
        e->installEventFilter(this);
        // Filling the edits from the record also fires textChanged; m_showing keeps that from
        // counting as a change by the user.
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (!m_showing)
                IsModified = true;
        });
        return e;
    };
    ePhoneNumber = edit("ePhoneNumber", true);
    eFaxNumber = edit("eFaxNumber", true);
    eHomepageAddress = edit("eHomepageAddress", true);
    eEMailAddress = edit("eEMailAddress", true);
    eAddress1 = edit("eAddress1", false);
    eAddress2 = edit("eAddress2", false);
    eLegalName = edit("eLegalName", false);
    eOwnerName = edit("eOwnerName", false);
    eORN = edit("eORN", true);
    eBusinessType = edit("eBusinessType", false);
    eBusinessItem = edit("eBusinessItem", false);
}

void TfrmUserInfoEditor::buildZipCode()
{
    eZipCode = new QLabel(kEmptyZipCode, this);
    eZipCode->setObjectName(QStringLiteral("eZipCode"));
    // The label accepts focus so that the event filter sees FocusIn and can pass the focus on to
    // the address edit.
    eZipCode->setFocusPolicy(Qt::StrongFocus);
    eZipCode->installEventFilter(this);
    btnFindZipCode = new QPushButton(this);
    btnFindZipCode->setObjectName(QStringLiteral("btnFindZipCode"));
    btnFindZipCode->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnFindZipCode->setToolTip(QStringLiteral("우편번호 검색"));
    // Keeps Enter in the dialog from pressing the search button in place of OK.
    btnFindZipCode->setAutoDefault(false);
    connect(btnFindZipCode, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnFindZipCodeClick(); }); });
}

void TfrmUserInfoEditor::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabContact = new QWidget;
    tabContact->setObjectName(QStringLiteral("tabContact"));
    auto* contact = new QFormLayout(tabContact);
    contact->addRow(QStringLiteral("전화번호"), ePhoneNumber);
    contact->addRow(QStringLiteral("팩스번호"), eFaxNumber);
    contact->addRow(QStringLiteral("홈페이지주소"), eHomepageAddress);
    contact->addRow(QStringLiteral("E메일주소"), eEMailAddress);
    auto* address = new QHBoxLayout;
    address->addWidget(eZipCode);
    address->addWidget(eAddress1, 1);
    address->addWidget(btnFindZipCode);
    contact->addRow(QStringLiteral("주소"), address);
    contact->addRow(QStringLiteral("번지"), eAddress2);
    tabDocument = new QWidget;
    tabDocument->setObjectName(QStringLiteral("tabDocument"));
    auto* document = new QFormLayout(tabDocument);
    document->addRow(QStringLiteral("상호(사업장명)"), eLegalName);
    document->addRow(QStringLiteral("성명(대표자)"), eOwnerName);
    document->addRow(QStringLiteral("사업자등록번호"), eORN);
    document->addRow(QStringLiteral("업태"), eBusinessType);
    document->addRow(QStringLiteral("종목"), eBusinessItem);
    PageControl1->addTab(tabContact, QStringLiteral("연락처"));
    PageControl1->addTab(tabDocument, QStringLiteral("증빙"));
}

// The header over the pages, the buttons under them.
void TfrmUserInfoEditor::layOut()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(6, 0, 6, 0);
    header->addWidget(imgHeader);
    header->addWidget(lblHeader, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 8);
    layout->addLayout(header);
    layout->addSpacing(6);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(PageControl1, 1);
    AddOkCancelButtons(this, body, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmUserInfoEditor::btnOkClick);
    layout->addLayout(body, 1);
}

// IsNew has to be set before ShowRecord, which shows blanks for a new record. The changed flag is
// cleared last, so the dialog starts unmodified.
void TfrmUserInfoEditor::LoadRecord()
{
    IsNew = !LoadUserInfo(m_loaded);
    ShowRecord();
    IsModified = false;
}

void TfrmUserInfoEditor::ShowRecord()
{
    const TUserInfo& r = m_loaded;
    m_showing = true;
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {ePhoneNumber, &r.PhoneNumber}, {eFaxNumber, &r.FaxNumber}, {eHomepageAddress, &r.HomepageAddress},
        {eEMailAddress, &r.EMailAddress}, {eAddress1, &r.Address1}, {eAddress2, &r.Address2},
        {eLegalName, &r.LegalName}, {eOwnerName, &r.OwnerName}, {eORN, &r.ORN},
        {eBusinessType, &r.BusinessType}, {eBusinessItem, &r.BusinessItem}};
    for (const auto& [e, v] : fields)
        e->setText(IsNew ? QString() : *v);
    // The parentheses are display only: a stored 12345 is shown as (12345), and zipCodeText takes
    // them off again.
    eZipCode->setText(IsNew ? kEmptyZipCode : u'(' + r.ZipCode + u')');
    m_showing = false;
}

// Drops the first and last character of the label: "(12345)" has 7 characters, so 5 are taken from
// position 1. "()" gives an empty text, and so does a label shorter than two characters.
QString TfrmUserInfoEditor::zipCodeText() const
{
    const QString shown = eZipCode->text();
    return shown.size() >= 2 ? shown.mid(1, shown.size() - 2) : QString();
}

// A new record is saved even when nothing was typed; an existing one only after a change.
void TfrmUserInfoEditor::SaveRecord()
{
    if (!IsNew && !IsModified)
        return;
    TUserInfo r;
    r.PhoneNumber = ePhoneNumber->text();
    r.FaxNumber = eFaxNumber->text();
    r.HomepageAddress = eHomepageAddress->text();
    r.EMailAddress = eEMailAddress->text();
    r.ZipCode = zipCodeText();
    r.Address1 = eAddress1->text();
    r.Address2 = eAddress2->text();
    r.LegalName = eLegalName->text();
    r.OwnerName = eOwnerName->text();
    r.ORN = eORN->text();
    r.BusinessType = eBusinessType->text();
    r.BusinessItem = eBusinessItem->text();
    // A new record is compared with an empty one. Should a row have appeared since loading, only
    // the fields filled in here overwrite it.
    SaveUserInfo(r, IsNew ? TUserInfo() : m_loaded);
    // The state moves on only once the save has returned. If it raises, m_loaded and IsModified
    // keep their values, and the next OK tries the same changes again.
    IsNew = false;
    m_loaded = r;
    ApplyLegalName(r.LegalName);
    IsModified = false;
}

// Closes the dialog only after a successful save; an AppError is shown and the dialog stays open.
void TfrmUserInfoEditor::btnOkClick()
{
    try {
        SaveRecord();
    } catch (const AppError& e) {
        // The row stays as it was; the user's entries stay in the dialog.
        AppNotifier().Show(windowTitle(), kSaveFailed + QStringLiteral("\r\n") + e.message(), Notifier::Icon::Error);
        return;
    }
    accept();
}

void TfrmUserInfoEditor::btnFindZipCodeClick()
{
    eZipCode->setFocus();
    const auto& pick = ShellPickers().selectZipCode;
    // The zip code picker is a hook that may be unset; the user then gets a message and types the
    // address by hand.
    if (!pick) {
        AppNotifier().Show(windowTitle(), kNotAvailableMessage.arg(QStringLiteral("우편번호 검색")),
                           Notifier::Icon::Information);
        eAddress1->setFocus();
        return;
    }
    QString address;
    QString zip;
    pick(address, zip);
    // An empty zip code is taken as nothing picked, and the address already entered stays.
    if (zip.isEmpty()) {
        eAddress1->setFocus();
        return;
    }
    eZipCode->setText(u'(' + zip + u')');
    eAddress1->setText(address);
    // The zip code sits in a label, which has no change handler here, so the flag is set by hand.
    // The address edit would not report a change if the picked address equalled the old one.
    IsModified = true;
    eAddress1->setFocus();
}

void TfrmUserInfoEditor::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    PaintTitleGradient(this);
}

// Sends focus or a click on the zip code label to the address edit, swallowing the click but
// letting the focus event through. In the edits, Enter moves to the next field instead of reaching
// the default button, and F12 in the first address line starts the zip code search.
bool TfrmUserInfoEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eZipCode && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        eAddress1->setFocus();
        return event->type() == QEvent::MouseButtonPress;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_F12 && watched == eAddress1) {
            RunGuarded([this] { btnFindZipCodeClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowUserInfoEditor()
{
    if (NoPermission(1070))
        return;
    TfrmUserInfoEditor dialog(QApplication::activeWindow());
    dialog.LoadRecord();
    // The document page is brought to the front first, since the legal name edit lies on it and
    // could not take the focus on a hidden page.
    dialog.PageControl1->setCurrentWidget(dialog.tabDocument);
    dialog.eLegalName->setFocus();
    dialog.exec();
}
