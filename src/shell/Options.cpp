/*
 * Builds and runs the options dialog: six tabs whose controls mirror global program variables,
 * backed by the [option] and chmod tables and by preferences of the current user. Showing it goes
 * through showOptions, which checks the permission, lets LoadControls fill the controls and then
 * runs the dialog. LoadControls also keeps a snapshot of the database rows and the administrator
 * login, so it has to run before SaveOptions, which writes what differs from that snapshot. OK
 * passes through btnOkClick to FormCloseQuery and then SaveOptions, where the database comes first
 * and the program variables and preferences follow. On the mail page the flag m_fillingMail
 * separates changes made by code from those typed by the user.
 */
#include "shell/Options.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PasswordHash.h"
#include "data/Preference.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/PickerHooks.h"
#include "shell/Targets.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Preference paths opened for the current user, so these settings belong to one user and do not
// travel with the business place's database. The same strings must be used wherever these values
// are read, or stored settings seem to vanish.
const QString kOptionKey = QStringLiteral("Software\\Tessaro\\Option");
const QString kPrinterKey = QStringLiteral("Software\\Tessaro\\Option\\Printer");
const QString kInvoiceKey = QStringLiteral("Software\\Tessaro\\Option\\Invoice");
const QString kTaxbillKey = QStringLiteral("Software\\Tessaro\\Option\\Taxbill");
const QString kSealKey = QStringLiteral("Software\\Tessaro\\Option\\Seal");
const QString kMailKey = QStringLiteral("Software\\Tessaro\\Option\\Mail");
// Dynamic property on the default-partner fields that carries the partner's id, since the field's
// text shows no more than a short name. 0 means no partner; optionRows stores this property and
// not the text.
const char* const kTag = "Tag";

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The position of a text in items is what gets stored for the combos read by index, so inserting
// or reordering entries changes the meaning of values already saved. New choices belong at the
// end.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QCheckBox* check(QWidget* parent, const char* name, const char* caption)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Row numbers are the identity of each check mark: LoadControls, optionRows and saveCheckedItems
// address the items by fixed position. A text inserted in the middle shifts every later setting to
// the wrong row.
QListWidget* checkList(QWidget* parent, const char* name, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows its check box only once it has a check state, so the state is set here
        // even though LoadControls sets it again.
        item->setCheckState(Qt::Unchecked);
    }
    // Every choice in sight: the page grows rather than hiding the last ones behind a scroll bar.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row height times rows, plus the frame on both sides and two spare pixels. Ten rows of 17
    // pixels with a 1-pixel frame give 170 + 2 + 2 = 174. This takes all rows to be as high as the
    // first.
    list->setMinimumHeight(list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth() + 2);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return list;
}

QWidget* page(QTabWidget* tabs, const char* name, const char* caption)
{
    // Made without a parent because addTab hands the widget to the tab control, which then owns
    // it.
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    tabs->addTab(w, QString::fromUtf8(caption));
    return w;
}

// Only 1 counts as checked; a stored 2 or -1 shows as unchecked. For the options held in the
// database such a value still survives an OK, because the snapshot taken after loading holds the
// same 0 that is read back on saving.
void setChecked(QCheckBox* box, int value)
{
    box->setChecked(value == 1);
}

int checkedOf(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

void setItemChecked(QListWidget* list, int row, int value)
{
    list->item(row)->setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
}

int itemChecked(const QListWidget* list, int row)
{
    return list->item(row)->checkState() == Qt::Checked ? 1 : 0;
}

// A list's check marks, each kept in its program variable and its preference value.
struct CheckedItem
{
    // A reference to the global itself, so saveCheckedItems updates the running program and the
    // preference in one step and the two cannot drift apart.
    int& variable;
    const char* name;
    int row;
};

void saveCheckedItems(const QListWidget* list, TPreference& preference, std::initializer_list<CheckedItem> items)
{
    for (const CheckedItem& item : items) {
        item.variable = itemChecked(list, item.row);
        preference.WriteInteger(QString::fromLatin1(item.name), item.variable);
    }
}

// An index outside the list selects nothing instead of some neighbouring entry. With four entries,
// 0 to 3 are taken and 4 becomes -1. The snapshot in LoadControls then holds -1 too, so
// SaveOptions sees no change and leaves the stored number alone.
void selectIndex(QComboBox* box, int index)
{
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// The item whose text equals the setting, none when the list lacks it.
void selectText(QComboBox* box, const QString& value)
{
    // findText gives -1 when nothing matches, and setCurrentIndex(-1) clears the selection;
    // chosenText relies on that -1 to recognise an unlisted value.
    box->setCurrentIndex(box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// A kind the list lacks (one the user defined) is kept, not wiped by an OK elsewhere.
QString chosenText(const QComboBox* box, const QString& stored)
{
    return box->currentIndex() < 0 ? stored : box->currentText();
}

// The id goes into the tag even when no record is found for it. With id 57 and no such partner the
// field is blank but still carries 57, so an OK that changes something else does not reset the
// default partner to 0.
void showPartner(QLineEdit* field, int id)
{
    TBusiPartRecord partner;
    partner.PKId = id;
    field->setText(id != 0 && TdmBLL::GetBusiPartRecord(partner) ? partner.ShortName : QString());
    field->setProperty(kTag, id);
}

// The string part stays empty here, and textValue keeps the integer part at 0. SaveOptions can
// therefore compare both parts of any row without asking which kind it is. With onlyWhenPresent
// the row is updated if the table has it but never added.
TOptionValue intValue(const char* name, int value, bool onlyWhenPresent = false)
{
    return {QString::fromLatin1(name), false, value, QString(), onlyWhenPresent};
}

TOptionValue textValue(const char* name, const QString& value)
{
    return {QString::fromLatin1(name), true, 0, value, false};
}

// Update and insert use the same two parameter names, n and v, so one binding serves both. The
// value's type must agree with the column the statement names: ValueS for text, valuei for
// integers.
void bindRow(TSQLStatement& statement, const TOptionValue& row)
{
    statement.SetString("n", row.name);
    if (row.text)
        statement.SetString("v", row.string);
    else
        statement.SetInt64("v", row.integer);
}

// Tries the update first and inserts when no row was touched, so an option that was never stored
// gets its row on the first change. A row marked onlyWhenPresent stops after the update, whether
// or not it hit anything.
void writeRow(Database& db, const TOptionValue& row)
{
    TSQLStatement update(row.text ? "update [option] set [ValueS] = :v: where name = :n:"
                                  : "update [option] set valuei = :v: where name = :n:");
    bindRow(update, row);
    // Names compare without case (the column's collation).
    if (ExecSQL(db, update) > 0 || row.onlyWhenPresent)
        return;
    TSQLStatement insert(row.text ? "insert into [option] (name, [ValueS]) values (:n:, :v:)"
                                  : "insert into [option] (name, valuei) values (:n:, :v:)");
    bindRow(insert, row);
    ExecSQL(db, insert);
}

// Finds the global variable through the OptionRows table by name, ignoring case as the database
// does. UseSecureMode is passed over so that the mode of the running session does not change
// underneath it.
void applyToVariable(const TOptionValue& row)
{
    for (const OptionRow& o : OptionRows()) {
        if (o.name.compare(row.name, Qt::CaseInsensitive) != 0 || o.integer == &UseSecureMode)
            continue;
        if (o.text)
            *o.string = row.string;
        else
            *o.integer = row.integer;
    }
}

// One side of the barcode page: its widgets are named "eBarcode" + side + the field, and its
// partner button "btnFindBp" + side.
struct BarcodeSide
{
    const char* side;          // "Sale" / "Purchase"
    const char* title;         // the group's caption
    const char* partner;       // the default partner's caption
    const char* focus;         // the next-box caption
    const char* showEditor;    // the line-editor check box's caption
    // References to the dialog's own pointer members: buildBarcodeGroup creates the widgets and
    // stores them through these, so the members are unset until it has run. The initialisers are
    // positional, and swapping two of the same type compiles without complaint.
    QComboBox*& noCustomer;
    QComboBox*& withCustomer;
    QLineEdit*& defaultPartner;
    QPushButton*& findPartner;
    QComboBox*& autoFocus;
    QCheckBox*& showItemEditor;
};

QGroupBox* buildBarcodeGroup(QWidget* parent, const BarcodeSide& s)
{
    // Puts the object name together: side "Sale" and field "PriceTypeNoCustomer" give
    // "eBarcodeSalePriceTypeNoCustomer". The byte array is a temporary that lives to the end of
    // the full expression, long enough because combo, edit and check copy the name into a QString.
    const auto name = [&s](const char* field) {
        return (QStringLiteral("eBarcode") + QLatin1String(s.side) + QLatin1String(field)).toLatin1();
    };
    auto* box = new QGroupBox(QString::fromUtf8(s.title), parent);
    // Without a partner there are three prices to choose from; the fourth, "최종단가", is offered only
    // in the list for entries with a partner. Both are stored as text, so the wording here is part
    // of the stored data.
    s.noCustomer = combo(box, name("PriceTypeNoCustomer").constData(), texts({"입고가", "도매가", "소매가"}));
    s.withCustomer = combo(box, name("PriceType").constData(), texts({"입고가", "도매가", "소매가", "최종단가"}));
    s.defaultPartner = edit(box, name("DefaultBp").constData());
    s.findPartner = new QPushButton(QStringLiteral("..."), box);
    s.findPartner->setObjectName(QStringLiteral("btnFindBp") + QLatin1String(s.side));
    s.findPartner->setFixedWidth(32);
    s.autoFocus = combo(box, name("AutoFocus").constData(), texts({"거래처 (바코드)", "상품 (바코드)"}));
    s.showItemEditor = check(box, name("ShowItemEditor").constData(), s.showEditor);

    auto* f = new QFormLayout(box);
    f->addRow(QStringLiteral("바코드 입력시 다음 단가 우선 적용 (거래처 미입력시)"), s.noCustomer);
    f->addRow(QStringLiteral("바코드 입력시 다음 단가 우선 적용 (거래처 입력시)"), s.withCustomer);
    auto* row = new QHBoxLayout;
    row->addWidget(s.defaultPartner, 1);
    row->addWidget(s.findPartner);
    f->addRow(QString::fromUtf8(s.partner), row);
    f->addRow(QString::fromUtf8(s.focus), s.autoFocus);
    f->addRow(s.showItemEditor);
    return box;
}

// The administrator's row as stored: false when there is none.
bool readAdminRow(Database& db, QString& userId, QString& passwordHash)
{
    DataSet ds = OpenDataSet(db, TSQLStatement("select userid, passwd from chmod where empid = 0"));
    if (ds.Eof())
        return false;
    userId = ds.AsString(0);
    passwordHash = ds.AsString(1);
    return true;
}

// Writes the login of the row with empid 0 as differences from what the dialog showed. It must run
// inside the transaction of SaveOptionRows, because the last check throws after rows may already
// have been written and counts on Commit not being reached.
void writeAdminLogin(Database& db, const TAdminLoginEdit& edit)
{
    const TAdminLogin& login = edit.login;
    const bool idChanged = login.userId != edit.shown.userId;
    const bool modeChanged = login.secureMode != edit.shown.secureMode;
    // An empty password field means the password is kept, so it counts as no change. Without this
    // return an OK on another page would go through the login check below and could be refused for
    // something the user never touched.
    if (!idChanged && !modeChanged && login.newPassword.isEmpty())
        return;
    if (modeChanged)
        writeRow(db, {QStringLiteral("UseSecureMode"), false, login.secureMode ? 1 : 0, QString(), false});

    // The hash stays empty when no password was typed; that emptiness decides below whether passwd
    // appears in the update. The plain password is not written to the table.
    const QString hash = login.newPassword.isEmpty() ? QString() : HashPassword(login.newPassword);
    QString storedId, storedHash;
    if (!readAdminRow(db, storedId, storedHash)) {
        // There is no administrator row yet, so the whole row is created from the page. The hash
        // may be empty here when secure mode is off; with secure mode on, the check at the end
        // rejects that.
        ExecSQL(db, TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, :u:, :p:, 'Y')")
                        .SetString("u", login.userId)
                        .SetString("p", hash));
    } else if (idChanged || !hash.isEmpty()) {
        // Only what this page changed: another workstation's new ID or password stays.
        QStringList sets{QStringLiteral("admin = 'Y'")};
        // The update lists just the changed columns. If the ID changed from "admin" to "boss" and
        // no password was typed, the text becomes "update chmod set admin = 'Y', userid = :u:
        // where empid = 0", and passwd is not mentioned. Each parameter is set together with its
        // column, so the two always match.
        TSQLStatement update;
        if (idChanged) {
            sets << QStringLiteral("userid = :u:");
            update.SetString("u", login.userId);
        }
        if (!hash.isEmpty()) {
            sets << QStringLiteral("passwd = :p:");
            update.SetString("p", hash);
        }
        update.Add(QStringLiteral("update chmod set %1 where empid = 0").arg(sets.join(QStringLiteral(", "))));
        ExecSQL(db, update);
    }

    // The page checked its own ID and password, but the row as stored joins them with what
    // another workstation wrote meanwhile: secure mode must never be left without a login.
    const bool secure =
        QueryIntegerDef(db, TSQLStatement("select valuei from [option] where name = 'UseSecureMode'"), 0) != 0;
    // The row is read again because storedId and storedHash still hold the values from before the
    // update. The mode is likewise taken from the table, since another workstation may have
    // switched it on while this dialog showed it off.
    if (secure &&
        (!readAdminRow(db, storedId, storedHash) || storedId.trimmed().isEmpty() || storedHash.isEmpty()))
        throw AppError(kAdminLoginChangedElsewhere);
}

} // namespace

// All option rows and the login share one transaction, and Commit is reached only if none of them
// threw. A null admin leaves the login and the secure mode out, which is how SaveOptions calls it
// for a user who may not edit them.
void SaveOptionRows(const std::vector<TOptionValue>& rows, const TAdminLoginEdit* admin)
{
    Database& db = DBConnection();
    Transaction tx(db);
    for (const TOptionValue& row : rows)
        writeRow(db, row);
    if (admin)
        writeAdminLogin(db, *admin);
    tx.Commit();
}

// Tells callers whether a password exists without handing out its hash. With no administrator row
// the result is false, userId is empty and hasPassword is false.
bool ReadBuiltInAdmin(QString& userId, bool& hasPassword)
{
    QString hash;
    userId.clear();
    const bool found = readAdminRow(DBConnection(), userId, hash);
    hasPassword = !hash.isEmpty();
    return found;
}

// While secure mode is off in the running program, everyone may edit the security page, since
// otherwise nobody could switch it on. Once it is on, the ADMIN right must be "Y".
bool CanEditSecurity()
{
    return UseSecureMode == 0 || UserRights.value(QStringLiteral("ADMIN")) == u"Y";
}

// Returns the text of the refusal, or an empty string when the login is acceptable. With secure
// mode off nothing is checked. The ID is tested before the password, and an empty password passes
// if one is already stored. FormCloseQuery compares the returned text to pick the field to focus.
QString CheckAdminLogin(const TAdminLogin& login, bool hasStoredPassword)
{
    if (!login.secureMode)
        return QString();
    if (login.userId.trimmed().isEmpty())
        return kEnterAdminId;
    if (login.newPassword.isEmpty() && !hasStoredPassword)
        return kEnterAdminPassword;
    return QString();
}

// buildPages has to come first because the other builders use its tabs as parents, and
// buildButtons comes last. The controls hold no settings yet: the caller must run LoadControls
// before showing the dialog or saving from it.
TfrmOption::TfrmOption(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(kOptionCaption, CompanyLegalName));
    setProperty("helpContext", 4001);

    buildPages();
    buildWorkPage();
    buildInvoicePage();
    buildBarcodePage();
    buildSecurityPage();
    buildMailPage();
    buildEtcPage();
    buildButtons();
    resize(520, 480);
    PageControl1->setCurrentWidget(tabBarcode);
}

// The order of these calls is the order of the tabs, and showOptions opens the one at index 0,
// tabWork.
void TfrmOption::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabWork = page(PageControl1, "tabWork", "업무환경");
    tabInvoice = page(PageControl1, "tabInvoice", "거래명세표/세금계산서");
    tabBarcode = page(PageControl1, "tabBarcode", "바코드");
    tabSecurity = page(PageControl1, "tabSecurity", "보안");
    tabMail = page(PageControl1, "tabMail", "메일");
    tabEtc = page(PageControl1, "tabEtc", "기타");
    tabWork->setProperty("helpContext", 4001);
    tabInvoice->setProperty("helpContext", 4002);
    tabSecurity->setProperty("helpContext", 4003);
    tabMail->setProperty("helpContext", 4004);
}

// 업무환경
void TfrmOption::buildWorkPage()
{
    ComboBox3 = combo(tabWork, "ComboBox3", texts({"지정자리 이하에서 반올림", "지정자리 이하 부분 버림", "처리안함(입력값 유지)"}));
    ComboBox1 = combo(tabWork, "ComboBox1", texts({"0", "1", "2", "3"}));
    ComboBox2 = combo(tabWork, "ComboBox2", texts({"선입선출법", "이동평균법"}));
    eTaxType = combo(tabWork, "eTaxType", texts({"부가세별도", "부가세포함", "영세율", "면세율", "부가세없음"}));
    CheckBox5 = check(tabWork, "CheckBox5", "한도액 초과시 알림");
    CheckBox6 = check(tabWork, "CheckBox6", "재고 부족시 알림");
    eConfirmToQuit = check(tabWork, "eConfirmToQuit", "프로그램 종료시 확인창 표시");
    eBackupOnExit = check(tabWork, "eBackupOnExit", "프로그램 종료시 자동으로 백업하기");
    eStockValueIncludeTax = check(tabWork, "eStockValueIncludeTax", "매출이익 계산시 세액 포함");
    eStockValueAutoCalc = check(tabWork, "eStockValueAutoCalc", "전표 저장시 자동으로 재고금액 계산");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("금액 소수 처리"), ComboBox3);
    form->addRow(QStringLiteral("금액소수자리수"), ComboBox1);
    form->addRow(QStringLiteral("원가 계산 방법"), ComboBox2);
    form->addRow(QStringLiteral("매출매입처리 시 기본 부가세처리"), eTaxType);
    auto* alarm = new QGroupBox(QStringLiteral("자동 알림 기능"), tabWork);
    auto* alarmLayout = new QVBoxLayout(alarm);
    alarmLayout->addWidget(CheckBox5);
    alarmLayout->addWidget(CheckBox6);
    auto* layout = new QVBoxLayout(tabWork);
    layout->addLayout(form);
    layout->addWidget(alarm);
    for (QWidget* w : {eConfirmToQuit, eBackupOnExit, eStockValueIncludeTax, eStockValueAutoCalc})
        layout->addWidget(w);
    layout->addStretch(1);
}

// 거래명세표/세금계산서
void TfrmOption::buildInvoicePage()
{
    auto* invoice = new QGroupBox(QStringLiteral("거래명세서"), tabInvoice);
    eSummaryType = combo(invoice, "eSummaryType",
                         texts({"각 장의 합계금액 표시", "첫 장부터의 누계 표시", "마지막 장에만 전체 합계 표시"}));
    eInvoiceOptionList = checkList(invoice, "eInvoiceOptionList",
                                   texts({"전잔금 표시", "미수총계 표시", "전잔금 및 미수총계에 상계금액 표시",
                                          "사용자 정보 표시", "페이지 번호 표시", "품목별 세액 표시",
                                          "인쇄시 미리보기 사용", "정해진 양식지를 사용하여 인쇄",
                                          "인쇄시 일련번호 표시", "전장거래명세서에 인수자란 표시"}));
    eInvoiceAutoMemo = check(invoice, "eInvoiceAutoMemo", "자동메모 사용");
    eInvoiceAutoMemoText = edit(invoice, "eInvoiceAutoMemoText");
    // Never shown, but it still carries the InvoiceFont setting from LoadControls to SaveOptions.
    // It has to be editable: its list is empty, and setCurrentText on a combo that is not editable
    // ignores a text the list lacks.
    eInvoiceFont = new QComboBox(invoice);
    eInvoiceFont->setObjectName(QStringLiteral("eInvoiceFont"));
    eInvoiceFont->setEditable(true);
    lblInvoiceFont = new QLabel(QStringLiteral("인쇄 글꼴"), invoice);
    eInvoiceFont->hide();
    lblInvoiceFont->hide();
    auto* il = new QFormLayout(invoice);
    il->addRow(QStringLiteral("합계 표시 방법"), eSummaryType);
    il->addRow(eInvoiceOptionList);
    auto* memo = new QHBoxLayout;
    memo->addWidget(eInvoiceAutoMemo);
    memo->addWidget(eInvoiceAutoMemoText, 1);
    il->addRow(memo);
    connect(eInvoiceAutoMemo, &QCheckBox::toggled, eInvoiceAutoMemoText, &QWidget::setEnabled);

    auto* taxbill = new QGroupBox(QStringLiteral("세금계산서"), tabInvoice);
    eTaxBillItemType = combo(taxbill, "eTaxBillItemType",
                             texts({"모든 품목을 종합하여 한 항목으로 표시", "각 품목을 별도의 항목으로 표시"}));
    eTaxbillOptionList = checkList(taxbill, "eTaxbillOptionList",
                                   texts({"인쇄시 미리보기 사용", "면세 거래시 계산서 양식 사용",
                                          "정해진  양식지를 사용하여 인쇄", "인쇄시 일련번호 표시",
                                          "공급품목작성시 상세규격 표시"}));
    auto* tl = new QFormLayout(taxbill);
    tl->addRow(QStringLiteral("전표에서 발행시 항목 작성"), eTaxBillItemType);
    tl->addRow(eTaxbillOptionList);
    auto* layout = new QVBoxLayout(tabInvoice);
    layout->addWidget(invoice);
    layout->addWidget(taxbill);
}

// 바코드
void TfrmOption::buildBarcodePage()
{
    QGroupBox* sale = buildBarcodeGroup(
        tabBarcode, {"Sale", "매출", "바코드 입력시 자동 매출처 선택", "매출전표에서 다음 바코드 입력란 자동선택",
                     "매출전표에서 바코드 입력시 품목입력창 표시", eBarcodeSalePriceTypeNoCustomer, eBarcodeSalePriceType,
                     eBarcodeSaleDefaultBp, btnFindBpSale, eBarcodeSaleAutoFocus, eBarcodeSaleShowItemEditor});
    QGroupBox* purchase = buildBarcodeGroup(
        tabBarcode, {"Purchase", "매입", "바코드 입력시 자동 매입처 선택", "매입전표에서 다음 바코드 입력란 자동선택",
                     "매입전표에서 바코드 입력시 품목입력창 표시", eBarcodePurchasePriceTypeNoCustomer,
                     eBarcodePurchasePriceType, eBarcodePurchaseDefaultBp, btnFindBpPurchase,
                     eBarcodePurchaseAutoFocus, eBarcodePurchaseShowItemEditor});
    auto* layout = new QVBoxLayout(tabBarcode);
    layout->addWidget(sale);
    layout->addWidget(purchase);
    connect(btnFindBpSale, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnFindBpSaleClick(); }); });
    connect(btnFindBpPurchase, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btnFindBpPurchaseClick(); }); });
    // A typed name is no partner until one is chosen with the button.
    for (QLineEdit* e : {eBarcodeSaleDefaultBp, eBarcodePurchaseDefaultBp}) {
        e->setProperty(kTag, 0);
        // textEdited fires for typing but not for setText, so showPartner and findPartner can fill
        // the field without losing the id. One typed character resets the tag to 0, and saving
        // then stores no default partner whatever the text says.
        connect(e, &QLineEdit::textEdited, e, [e] { e->setProperty(kTag, 0); });
    }
}

// 보안
void TfrmOption::buildSecurityPage()
{
    auto* admin = new QGroupBox(QStringLiteral("관리자 로그인"), tabSecurity);
    Edit6 = edit(admin, "Edit6");
    KeepImeOff(Edit6);
    Edit7 = edit(admin, "Edit7");
    Edit7->setEchoMode(QLineEdit::Password);
    KeepImeOff(Edit7);
    auto* f = new QFormLayout(admin);
    f->addRow(QStringLiteral("관리자 ID"), Edit6);
    f->addRow(QStringLiteral("암호"), Edit7);
    CheckBox8 = check(tabSecurity, "CheckBox8", "사용자확인/권한설정 사용");
    // toggled fires only on a change of state, so LoadControls calls CheckBox8Click itself to
    // cover a box that was already in the right state.
    connect(CheckBox8, &QCheckBox::toggled, this, &TfrmOption::CheckBox8Click);
    auto* layout = new QVBoxLayout(tabSecurity);
    layout->addWidget(CheckBox8);
    layout->addWidget(admin);
    layout->addStretch(1);
}

// 메일
void TfrmOption::buildMailPage()
{
    ListBox1 = new QListWidget(tabMail);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->installEventFilter(this);
    Edit8 = edit(tabMail, "Edit8");
    Edit9 = edit(tabMail, "Edit9");
    KeepImeOff(Edit9);
    Edit8->installEventFilter(this);
    Edit9->installEventFilter(this);
    Button1 = new QPushButton(QStringLiteral("추가"), tabMail);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("삭제"), tabMail);
    Button2->setObjectName(QStringLiteral("Button2"));
    // These three signals also fire when code changes the list or the fields. Any code doing so
    // must hold m_fillingMail true meanwhile, or the handlers copy half-finished contents back and
    // forth between line and fields.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(Edit8, &QLineEdit::textChanged, this, [this] { editMailLine(); });
    connect(Edit9, &QLineEdit::textChanged, this, [this] { editMailLine(); });
    connect(Button1, &QPushButton::clicked, this, &TfrmOption::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmOption::Button2Click);
    auto* layout = new QVBoxLayout(tabMail);
    layout->addWidget(new QLabel(QStringLiteral("등록된 메일계정"), tabMail));
    layout->addWidget(ListBox1, 1);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("계정이름"), Edit8);
    f->addRow(QStringLiteral("메일확인주소"), Edit9);
    layout->addLayout(f);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
}

// 기타
void TfrmOption::buildEtcPage()
{
    eApproval1 = edit(tabEtc, "eApproval1");
    eApproval2 = edit(tabEtc, "eApproval2");
    eApproval3 = edit(tabEtc, "eApproval3");
    eApproval4 = edit(tabEtc, "eApproval4");
    eApproval5 = edit(tabEtc, "eApproval5");
    eSealImage = edit(tabEtc, "eSealImage");
    btnSealImage = new QPushButton(QStringLiteral("..."), tabEtc);
    btnSealImage->setObjectName(QStringLiteral("btnSealImage"));
    btnSealImage->setFixedWidth(32);
    connect(btnSealImage, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("인감 이미지"), eSealImage->text(),
                                                          QStringLiteral("Image files (*.jpg *.jpeg *.png *.gif)"));
        // Cancelling the file dialog gives an empty name; the path already entered is kept then.
        if (!file.isEmpty())
            eSealImage->setText(file);
    });
    eConfirmPaymentCashOnSaving = check(tabEtc, "eConfirmPaymentCashOnSaving", "전표저장시 자동으로 현금결제 처리");
    ePrinterUseColor = check(tabEtc, "ePrinterUseColor", "컬러인쇄 기능 사용");
    eHideSaleEditorCost = check(tabEtc, "eHideSaleEditorCost", "매출전표에 원가표시 숨김");
    auto* layout = new QVBoxLayout(tabEtc);
    layout->addWidget(new QLabel(QStringLiteral("결재란 출력 내용"), tabEtc));
    auto* approvals = new QHBoxLayout;
    for (QLineEdit* e : {eApproval1, eApproval2, eApproval3, eApproval4, eApproval5})
        approvals->addWidget(e);
    layout->addLayout(approvals);
    layout->addWidget(new QLabel(QStringLiteral("인쇄시 사용할 인감 이미지"), tabEtc));
    auto* seal = new QHBoxLayout;
    seal->addWidget(eSealImage, 1);
    seal->addWidget(btnSealImage);
    layout->addLayout(seal);
    for (QWidget* w : {eConfirmPaymentCashOnSaving, ePrinterUseColor, eHideSaleEditorCost})
        layout->addWidget(w);
    layout->addStretch(1);
}

void TfrmOption::buildButtons()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    AddOkCancelButtons(this, layout, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
}

// Fills every control from the reloaded program variables and ends with the snapshot that
// SaveOptions compares against. A control filled after the snapshot would count as changed by the
// user and be written on OK.
void TfrmOption::LoadControls()
{
    // What another workstation stored since the start is shown, and kept unless changed here.
    ReloadStoredOptions();
    selectIndex(ComboBox3, AmountFraction);
    selectIndex(ComboBox1, AmountFPDigit);
    selectIndex(ComboBox2, StockValuation);
    // The stored tax type counts from 1 and the combo from 0. A stored 3 selects index 2, "영세율",
    // and optionRows adds the 1 back to store 3 again.
    selectIndex(eTaxType, DefaultTaxType - 1);
    setChecked(CheckBox5, AlarmCreditLimit);
    setChecked(CheckBox6, AlarmOptimalStock);
    setChecked(eConfirmToQuit, ConfirmToQuit);
    setChecked(eBackupOnExit, BackupOnExit);
    setChecked(eStockValueIncludeTax, StockValueIncludeTax);
    setChecked(eStockValueAutoCalc, StockValueAutoCalc);

    selectIndex(eSummaryType, SummaryType);
    // Must follow the order of the texts given to eInvoiceOptionList. Rows 0 to 5 are stored in
    // the database through optionRows, rows 6 to 9 in the user's preferences; UserPrint sits at
    // row 3.
    const int invoice[] = {ShowPreviousCredit, ShowCredit,        UseBalancedCredit,    UserPrint,
                           ShowPageNumber,     ShowItemTax,       InvoiceShowPreview,   InvoiceUseForm,
                           InvoicePrintInvoiceNo, InvoicePrintRcvSign};
    for (int i = 0; i < 10; ++i)
        setItemChecked(eInvoiceOptionList, i, invoice[i]);
    setChecked(eInvoiceAutoMemo, InvoiceAutoMemo);
    // Set directly because the toggled signal stays silent when the check box already had this
    // state, which would leave the memo text enabled next to an unchecked box.
    eInvoiceAutoMemoText->setEnabled(eInvoiceAutoMemo->isChecked());
    eInvoiceAutoMemoText->setText(InvoiceAutoMemoText);
    eInvoiceFont->setCurrentText(InvoiceFont);
    selectIndex(eTaxBillItemType, TaxBillItemType);
    const int taxbill[] = {TaxBillShowPreview, TaxBillUseTaxFreeForm, TaxBillUseForm, TaxBillPrintTaxbillNo,
                           TaxBillShowItemShortName};
    for (int i = 0; i < 5; ++i)
        setItemChecked(eTaxbillOptionList, i, taxbill[i]);

    selectText(eBarcodeSalePriceTypeNoCustomer, BarcodeSalePriceTypeNoCustomer);
    selectText(eBarcodeSalePriceType, BarcodeSalePriceType);
    showPartner(eBarcodeSaleDefaultBp, BarcodeSaleDefaultBp);
    selectIndex(eBarcodeSaleAutoFocus, BarcodeSaleAutoFocus);
    setChecked(eBarcodeSaleShowItemEditor, BarcodeSaleShowItemEditor);
    selectText(eBarcodePurchasePriceTypeNoCustomer, BarcodePurchasePriceTypeNoCustomer);
    selectText(eBarcodePurchasePriceType, BarcodePurchasePriceType);
    showPartner(eBarcodePurchaseDefaultBp, BarcodePurchaseDefaultBp);
    selectIndex(eBarcodePurchaseAutoFocus, BarcodePurchaseAutoFocus);
    setChecked(eBarcodePurchaseShowItemEditor, BarcodePurchaseShowItemEditor);

    // The stored password is never shown: an empty field keeps it.
    DataSet ds = OpenDataSet(TSQLStatement("select valuei from [option] where name = 'UseSecureMode'"));
    // Read from the table and not from UseSecureMode: the variable keeps the mode this session
    // started with, while the page has to show what is stored and will apply next. A missing row
    // counts as off.
    CheckBox8->setChecked(!ds.Eof() && ds.AsInteger(0) != 0);
    QString adminId;
    ReadBuiltInAdmin(adminId, m_hasStoredPassword);
    Edit6->setText(adminId);
    Edit7->clear();
    Edit7->setPlaceholderText(m_hasStoredPassword ? QStringLiteral("(변경하지 않음)") : QString());
    CheckBox8Click();
    // Decided once here and kept for the dialog's life; SaveOptions and FormCloseQuery both go by
    // it. A user who may not edit still sees the ID and the mode, but with the controls disabled.
    m_securityEditable = CanEditSecurity();
    for (QWidget* w : {static_cast<QWidget*>(CheckBox8), static_cast<QWidget*>(Edit6), static_cast<QWidget*>(Edit7)})
        if (!m_securityEditable)
            w->setEnabled(false);

    // Without the flag, clearing a filled Edit8 while no line is selected would make editMailLine
    // add an empty account to the list.
    m_fillingMail = true;
    ListBox1->clear();
    for (const TMailAccount& account : MailAccounts)
        if (account.IsUsed())
            ListBox1->addItem(account.Name + u'\t' + account.Address);
    ListBox1->setCurrentRow(-1);
    Edit8->clear();
    Edit9->clear();
    m_fillingMail = false;

    eApproval1->setText(Approval1);
    eApproval2->setText(Approval2);
    eApproval3->setText(Approval3);
    eApproval4->setText(Approval4);
    eApproval5->setText(Approval5);
    eSealImage->setText(SealImage);
    setChecked(eConfirmPaymentCashOnSaving, ConfirmPaymentCashOnSaving);
    setChecked(ePrinterUseColor, UseColor);
    setChecked(eHideSaleEditorCost, HideSaleEditorCost);
    // Taken from the controls and not from the variables, so that values the controls cannot show,
    // such as an index beyond a combo's list, look the same now and at saving and do not count as
    // changes.
    m_shownRows = optionRows();
    m_shownAdmin = {Edit6->text(), QString(), CheckBox8->isChecked()};
}

// The rows always come in the same order and number, which SaveOptions needs because it compares
// them with the snapshot by position. A new database option needs its line here, its loading in
// LoadControls and its entry in OptionRows to reach the running program.
std::vector<TOptionValue> TfrmOption::optionRows() const
{
    return {
        intValue("AmountFraction", ComboBox3->currentIndex()),
        intValue("AmountFPDigit", ComboBox1->currentIndex()),
        intValue("StockValuation", ComboBox2->currentIndex()),
        intValue("DefaultTaxType", eTaxType->currentIndex() + 1),
        intValue("StockValueIncludeTax", checkedOf(eStockValueIncludeTax)),
        intValue("StockValueAutoCalc", checkedOf(eStockValueAutoCalc)),
        intValue("AlarmCreditLimit", checkedOf(CheckBox5)),
        intValue("AlarmOptimalStock", checkedOf(CheckBox6)),
        intValue("ShowPreviousCredit", itemChecked(eInvoiceOptionList, 0)),
        intValue("ShowCredit", itemChecked(eInvoiceOptionList, 1)),
        intValue("UseBalancedCredit", itemChecked(eInvoiceOptionList, 2), true),
        intValue("ShowPageNumber", itemChecked(eInvoiceOptionList, 4)),
        intValue("ShowItemTax", itemChecked(eInvoiceOptionList, 5)),
        intValue("SummaryType", eSummaryType->currentIndex()),
        intValue("UserPrint", itemChecked(eInvoiceOptionList, 3)),
        textValue("Approval1", eApproval1->text()),
        textValue("Approval2", eApproval2->text()),
        textValue("Approval3", eApproval3->text()),
        textValue("Approval4", eApproval4->text()),
        textValue("Approval5", eApproval5->text()),
        textValue("BarcodeSalePriceTypeNoCustomer",
                  chosenText(eBarcodeSalePriceTypeNoCustomer, BarcodeSalePriceTypeNoCustomer)),
        textValue("BarcodeSalePriceType", chosenText(eBarcodeSalePriceType, BarcodeSalePriceType)),
        intValue("BarcodeSaleDefaultBp", eBarcodeSaleDefaultBp->property(kTag).toInt()),
        intValue("BarcodeSaleAutoFocus", eBarcodeSaleAutoFocus->currentIndex()),
        intValue("BarcodeSaleShowItemEditor", checkedOf(eBarcodeSaleShowItemEditor)),
        textValue("BarcodePurchasePriceTypeNoCustomer",
                  chosenText(eBarcodePurchasePriceTypeNoCustomer, BarcodePurchasePriceTypeNoCustomer)),
        textValue("BarcodePurchasePriceType", chosenText(eBarcodePurchasePriceType, BarcodePurchasePriceType)),
        intValue("BarcodePurchaseDefaultBp", eBarcodePurchaseDefaultBp->property(kTag).toInt()),
        intValue("BarcodePurchaseAutoFocus", eBarcodePurchaseAutoFocus->currentIndex()),
        intValue("BarcodePurchaseShowItemEditor", checkedOf(eBarcodePurchaseShowItemEditor)),
        intValue("ConfirmPaymentCashOnSaving", checkedOf(eConfirmPaymentCashOnSaving)),
        intValue("InvoiceAutoMemo", checkedOf(eInvoiceAutoMemo)),
        textValue("InvoiceAutoMemoText", eInvoiceAutoMemoText->text()),
    };
}

void TfrmOption::SaveOptions()
{
    const std::vector<TOptionValue> rows = optionRows();
    // Only what was changed here is written: another workstation's change of another option
    // since the dialog opened stays.
    std::vector<TOptionValue> changed;
    // Compares with the snapshot position by position. If only AmountFPDigit went from 0 to 2,
    // changed holds that single row, and all the others keep what the table has now, even when it
    // is newer than what the dialog shows.
    for (size_t i = 0; i < rows.size(); ++i)
        if (i >= m_shownRows.size() || rows[i].integer != m_shownRows[i].integer ||
            rows[i].string != m_shownRows[i].string)
            changed.push_back(rows[i]);
    const TAdminLoginEdit admin{{Edit6->text(), Edit7->text(), CheckBox8->isChecked()}, m_shownAdmin};
    // Everything in the database first: a refusal leaves every setting as it was.
    SaveOptionRows(changed, m_securityEditable ? &admin : nullptr);
    // The snapshot moves on only after the database took the rows. When SaveOptionRows throws, it
    // still holds the old values, so pressing OK again finds the same changes and tries them once
    // more.
    m_shownRows = rows;
    if (m_securityEditable) {
        m_shownAdmin = {admin.login.userId, QString(), admin.login.secureMode};
        // A password typed now counts as stored from here on, so a later check accepts the field
        // that is cleared on the next line.
        m_hasStoredPassword = m_hasStoredPassword || !admin.login.newPassword.isEmpty();
        Edit7->clear();
    }

    // The running program: the rows changed here, and what is stored for the others, not this
    // dialog's older copy. It keeps its secure mode until the next start or switch.
    ReloadStoredOptions();
    for (const TOptionValue& row : changed)
        applyToVariable(row);
    // readAdminRow does not touch its arguments when the row is missing, so the old login is
    // cleared first. DefaultAdminPassword receives the stored hash, not the typed password.
    DefaultAdminUserId.clear();
    DefaultAdminPassword.clear();
    readAdminRow(DBConnection(), DefaultAdminUserId, DefaultAdminPassword);

    // From here on come the settings of this user. They are written whether changed or not, and
    // only after the database accepted its part, so a refused save leaves them alone.
    InvoiceFont = eInvoiceFont->currentText();
    TPreference invoice(TPreference::CurrentUser, kInvoiceKey);
    invoice.WriteString(QStringLiteral("InvoiceFont"), InvoiceFont);
    saveCheckedItems(eInvoiceOptionList, invoice,
                     {{InvoiceShowPreview, "InvoiceShowPreview", 6},
                      {InvoiceUseForm, "InvoiceUseForm", 7},
                      {InvoicePrintInvoiceNo, "InvoicePrintInvoiceNo", 8},
                      {InvoicePrintRcvSign, "InvoicePrintRcvSign", 9}});

    TaxBillItemType = eTaxBillItemType->currentIndex();
    TPreference taxbill(TPreference::CurrentUser, kTaxbillKey);
    taxbill.WriteInteger(QStringLiteral("TaxBillItemType"), TaxBillItemType);
    saveCheckedItems(eTaxbillOptionList, taxbill,
                     {{TaxBillShowPreview, "TaxBillShowPreview", 0},
                      {TaxBillUseTaxFreeForm, "TaxBillUseTaxFreeForm", 1},
                      {TaxBillUseForm, "TaxBillUseForm", 2},
                      {TaxBillPrintTaxbillNo, "TaxBillPrintTaxbillNo", 3},
                      {TaxBillShowItemShortName, "TaxBillShowItemShortName", 4}});

    SealImage = eSealImage->text();
    // The value's name is made from DataFolder, so the seal image is looked up by the business
    // place's folder and not by one name shared by all.
    TPreference(TPreference::CurrentUser, kSealKey).WriteString(SealValueName(DataFolder), SealImage);

    ConfirmToQuit = checkedOf(eConfirmToQuit);
    HideSaleEditorCost = checkedOf(eHideSaleEditorCost);
    BackupOnExit = checkedOf(eBackupOnExit);
    UseColor = checkedOf(ePrinterUseColor);
    TPreference option(TPreference::CurrentUser, kOptionKey);
    option.WriteInteger(QStringLiteral("ConfirmToQuit"), ConfirmToQuit);
    option.WriteInteger(QStringLiteral("HideSaleEditorCost"), HideSaleEditorCost);
    TPreference(TPreference::CurrentUser, kPrinterKey).WriteInteger(QStringLiteral("UseColor"), UseColor);
    option.WriteInteger(QStringLiteral("BackupOnExit"), BackupOnExit);

    TPreference mail(TPreference::CurrentUser, kMailKey);
    // Runs over all account slots and not just the lines in the list, so slots past the last line
    // are blanked. With three lines left, Mail0 to Mail2 get their text and Mail3 onwards an empty
    // string; otherwise a deleted account would return at the next start.
    for (int n = 0; n < int(MailAccounts.size()); ++n) {
        const QString line = n < ListBox1->count() ? ListBox1->item(n)->text() : QString();
        mail.WriteString(QStringLiteral("Mail%1").arg(n), line);
        MailAccounts[size_t(n)] = ParseMailAccount(line);
    }
}

// Checks the login on the page before anything is saved. For a user who may not edit security it
// passes at once, because SaveOptions will not write the login either and the user could not
// correct it.
bool TfrmOption::FormCloseQuery()
{
    if (!m_securityEditable)
        return true;
    const TAdminLogin admin{Edit6->text(), Edit7->text(), CheckBox8->isChecked()};
    const QString refusal = CheckAdminLogin(admin, m_hasStoredPassword);
    if (refusal.isEmpty())
        return true;
    AppNotifier().Show(kOptionCaption, refusal, Notifier::Icon::Warning);
    // ShowMailPageOnly may have hidden this tab; it is made visible again so the user can reach
    // the field that holds up the OK.
    PageControl1->setTabVisible(PageControl1->indexOf(tabSecurity), true);
    PageControl1->setCurrentWidget(tabSecurity);
    (refusal == kEnterAdminId ? Edit6 : Edit7)->setFocus();
    return false;
}

// The dialog closes only after a complete save. A refused login or an AppError leaves it open with
// everything typed still in place, so the user can correct it and press OK again.
void TfrmOption::btnOkClick()
{
    if (!FormCloseQuery())
        return;
    try {
        SaveOptions();
    } catch (const AppError& e) {
        AppNotifier().Show(kOptionCaption,
                           QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.\r\n") + e.message(),
                           Notifier::Icon::Error);
        return;
    }
    accept();
}

// Hides the other tabs without emptying their controls. SaveOptions still reads all pages, so
// LoadControls must have filled them before, even when only the mail accounts are to be edited.
void TfrmOption::ShowMailPageOnly()
{
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabVisible(i, PageControl1->widget(i) == tabMail);
    PageControl1->setCurrentWidget(tabMail);
    ListBox1->setFocus();
}

void TfrmOption::CheckBox8Click()
{
    // The box's enabled state counts as well, so a user who may not change the security settings
    // cannot open the ID and password fields through it.
    const bool on = CheckBox8->isChecked() && CheckBox8->isEnabled();
    Edit6->setEnabled(on);
    Edit7->setEnabled(on);
}

void TfrmOption::findPartner(QLineEdit* field, const QString& filter)
{
    // The partner picker is a hook that may not be set; the user is then told that the function is
    // not available. When the picker returns false, both text and id of the field stay as they
    // were.
    const auto& pick = ShellPickers().selectBusiPart;
    if (!pick) {
        AppNotifier().Show(kOptionCaption, kNotAvailableMessage.arg(QStringLiteral("거래처 선택")),
                           Notifier::Icon::Information);
        return;
    }
    TBusiPartRecord partner;
    if (!pick(QString(), filter, QString(), true, partner))
        return;
    field->setText(partner.ShortName);
    // Set after the text; from here on the id, not the name, is what optionRows reads and stores.
    field->setProperty(kTag, qlonglong(partner.PKId));
}

void TfrmOption::btnFindBpSaleClick()
{
    // Leaves out partners whose roll is exactly "매입처"; the purchase side leaves out "매출처" in the
    // same way. Partners with another roll are offered on both sides.
    findPartner(eBarcodeSaleDefaultBp, QStringLiteral("partnerroll<>\"매입처\""));
}

void TfrmOption::btnFindBpPurchaseClick()
{
    findPartner(eBarcodePurchaseDefaultBp, QStringLiteral("partnerroll<>\"매출처\""));
}

// Copies a line of the list into the two fields; a row outside the list, such as -1, empties them.
// It leaves m_fillingMail false, so a caller that needs the flag must finish its own guarded work
// before calling this.
void TfrmOption::showMailLine(int row)
{
    m_fillingMail = true;
    if (row < 0 || row >= ListBox1->count()) {
        Edit8->clear();
        Edit9->clear();
    } else {
        const TMailAccount account = ParseMailAccount(ListBox1->item(row)->text());
        // Without a tab the whole line is shown as the name, so an entry in another form stays
        // visible and can be corrected. "Sales", a tab and "box1" fill both fields; plain "Sales"
        // fills the name alone.
        const bool hasTab = ListBox1->item(row)->text().contains(u'\t');
        Edit8->setText(hasTab ? account.Name : ListBox1->item(row)->text());
        Edit9->setText(hasTab ? account.Address : QString());
    }
    m_fillingMail = false;
}

void TfrmOption::ListBox1Click()
{
    if (!m_fillingMail)
        showMailLine(ListBox1->currentRow());
}

// Writes the two fields back into the current line at each keystroke, so the list always holds
// what SaveOptions will store. Typing with no line selected starts a new one: entering "S" adds a
// line and sets it to "S" followed by a tab.
void TfrmOption::editMailLine()
{
    if (m_fillingMail)
        return;
    if (ListBox1->currentRow() < 0) {
        // Selecting the new, still empty line would otherwise call showMailLine, which would wipe
        // the character just typed before it is copied below.
        m_fillingMail = true;
        ListBox1->addItem(QString());
        ListBox1->setCurrentRow(ListBox1->count() - 1);
        m_fillingMail = false;
    }
    ListBox1->currentItem()->setText(Edit8->text() + u'\t' + Edit9->text());
}

void TfrmOption::Button1Click()
{
    m_fillingMail = true;
    ListBox1->addItem(QString());
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    m_fillingMail = false;
    // Empties the fields without changing the selection. The new line stays current, so the next
    // keystroke goes into it through editMailLine.
    showMailLine(-1);
    Edit8->setFocus();
}

void TfrmOption::Button2Click()
{
    const int row = ListBox1->currentRow();
    // Removing an item moves the current row and fires currentRowChanged in the middle of the
    // change; the fields are refreshed once at the end instead. takeItem gives up ownership, hence
    // the delete.
    m_fillingMail = true;
    if (row >= 0)
        delete ListBox1->takeItem(row);
    // The line that moves up into the gap is selected, or the last one if the end was removed.
    // With three lines, deleting row 2 leaves two and selects row 1; deleting the only line gives
    // -1 and empty fields. With nothing selected, nothing is deleted and the first line becomes
    // current.
    int next = row < 0 ? 0 : row;
    if (next >= ListBox1->count())
        next = ListBox1->count() - 1;
    ListBox1->setCurrentRow(next);
    m_fillingMail = false;
    showMailLine(next);
}

bool TfrmOption::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox1 && event->type() == QEvent::FocusIn) {
        // Entering the list with nothing selected picks the first line, which also fills the
        // fields through ListBox1Click. The event is not consumed, so the list still handles its
        // focus as usual.
        if (ListBox1->currentRow() < 0 && ListBox1->count() > 0)
            ListBox1->setCurrentRow(0);
    } else if ((watched == Edit8 || watched == Edit9) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter moves on to the next control like Tab. Returning true keeps the key from the
            // dialog, which would otherwise press its default button.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

namespace {

// Shared by both entries and ends without a dialog when the permission is missing. The order
// matters: the constructor leaves the barcode page in front, so the first tab is chosen here, the
// controls are loaded, and only then are the other tabs hidden for the mail-only form.
void showOptions(bool mailOnly)
{
    if (NoPermission(2010))
        return;
    TfrmOption dialog(QApplication::activeWindow());
    dialog.PageControl1->setCurrentIndex(0);
    dialog.LoadControls();
    if (mailOnly)
        dialog.ShowMailPageOnly();
    dialog.exec();
}

} // namespace

void ShowOptionDialog()
{
    showOptions(false);
}

void ShowMailAccountOptions()
{
    showOptions(true);
}
