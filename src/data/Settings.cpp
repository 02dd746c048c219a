/*
 * Holds the program's settings as global variables and fills them from two places: the [option]
 * rows of the open database and the user's settings store. A static table pairs each row name with
 * the address of its variable, and one loop loads or inserts rows through it, so a variable's
 * current value doubles as the default of a missing row. LoadOptions takes the rows first, then
 * the store group by group, and gathers the keys it could not read for one notice. LoadSecureMode
 * handles UseSecureMode alone; the general loop passes over that row.
 */
#include "data/Settings.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Preference.h"
#include "data/Rights.h"

#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

#include <cmath>

// The initial values of these variables are repeated in ResetSettingsToDefaults, so a changed
// default has to be changed in both places.
int StockValuation = 0;
int AlarmCreditLimit = 0;
int AlarmOptimalStock = 0;
int DefaultTaxType = 1;
int StockValueIncludeTax = 1;
int StockValueAutoCalc = 1;
int ShowPreviousCredit = 0;
int ShowCredit = 0;
int UseBalancedCredit = 0;
int ShowPageNumber = 0;
int ShowItemTax = 0;
int SummaryType = 0;
QString Approval1;
QString Approval2;
QString Approval3;
QString Approval4;
QString Approval5;
int UserPrint = 1;
int InvoiceAutoMemo = 0;
QString InvoiceAutoMemoText;
QString BarcodeSalePriceType = QStringLiteral("최종단가");
QString BarcodeSalePriceTypeNoCustomer = QStringLiteral("소매가");
int BarcodeSaleDefaultBp = 0;
int BarcodeSaleAutoFocus = 0;
int BarcodeSaleShowItemEditor = 0;
QString BarcodePurchasePriceType = QStringLiteral("최종단가");
QString BarcodePurchasePriceTypeNoCustomer = QStringLiteral("입고가");
int BarcodePurchaseDefaultBp = 0;
int BarcodePurchaseAutoFocus = 0;
int BarcodePurchaseShowItemEditor = 0;
int ConfirmPaymentCashOnSaving = 0;

// From here on the values come from the user's store. LoadOptions assigns each of them and passes
// its own fallbacks, so these initial values count only until it runs.
QString InstallPath;
int ConfirmToQuit = 1;
int BackupOnExit = 1;
int HideSaleEditorCost = 1;
int DefaultPrinter = -1;
int UseColor = 1;
QString FontName = QStringLiteral("굴림");
int FontSize = 9;
double LeftMargin = 15;
double RightMargin = 15;
double TopMargin = 20;
double BottomMargin = 20;
int PaperSize = 9;
int PaperOrientation = 0;
QString InvoiceFont = QStringLiteral("굴림");
int InvoiceShowPreview = 1;
int InvoiceUseForm = 1;
int InvoicePrintInvoiceNo = 1;
int InvoicePrintRcvSign = 1;
int TaxBillItemType = 0;
int TaxBillShowPreview = 1;
int TaxBillUseTaxFreeForm = 1;
int TaxBillUseForm = 1;
int TaxBillPrintTaxbillNo = 1;
int TaxBillShowItemShortName = 1;
QString SealImage;
std::array<TMailAccount, 10> MailAccounts;

// Until the real count is installed this says 0, and LoadOptions then turns any stored printer
// index into -1, as even index 0 is not below the count.
std::function<int()> InstalledPrinterCount = [] { return 0; };

namespace {

// The keys of the user's settings that could not be read and were told in this process.
QStringList g_toldUnreadable;

const QString kOptionKey = QStringLiteral("Software\\Tessaro\\Option");
const QString kPrinterKey = QStringLiteral("Software\\Tessaro\\Option\\Printer");
const QString kInvoiceKey = QStringLiteral("Software\\Tessaro\\Option\\Invoice");
const QString kTaxbillKey = QStringLiteral("Software\\Tessaro\\Option\\Taxbill");
const QString kSealKey = QStringLiteral("Software\\Tessaro\\Option\\Seal");
const QString kMailKey = QStringLiteral("Software\\Tessaro\\Option\\Mail");

// One of the two pointers is set and the other null; the text flag tells loadOptionRows which one
// it may follow.
OptionRow intRow(const char* name, int* v)
{
    return {QString::fromLatin1(name), false, v, nullptr};
}

OptionRow textRow(const char* name, QString* v)
{
    return {QString::fromLatin1(name), true, nullptr, v};
}

// A stored -1 is what reading a missing number leaves behind: the default then applies.
int readInteger(TPreference& pref, const QString& name, int defaultValue)
{
    // A setting read through here can't hold -1 as a value of its own. DefaultPrinter, where -1
    // has a meaning, is therefore read with ReadInteger directly.
    const int v = pref.ReadInteger(name);
    return v == -1 ? defaultValue : v;
}

// The same rule for the margins: a stored -1 gives the default. Comparing exactly is fine, since
// -1.0 has an exact double form.
double readFloat(TPreference& pref, const QString& name, double defaultValue)
{
    const double v = pref.ReadFloat(name);
    return v == -1.0 ? defaultValue : v;
}

// An empty stored text counts as missing, so a font name can't be blanked: it comes back as the
// default.
QString readText(TPreference& pref, const QString& name, const QString& defaultValue)
{
    const QString v = pref.ReadString(name);
    return v.isEmpty() ? defaultValue : v;
}

// Present and 0 or 1, or else 1 (a value that cannot be read as well); written back either way.
int readSwitch(TPreference& pref, const QString& name)
{
    int v = pref.ValueExists(name) ? pref.ReadInteger(name) : 1;
    if (v != 0 && v != 1)
        v = 1;
    // A stored 7 thus becomes 1 both in the variable and in the store, while a stored 0 stays 0.
    pref.WriteInteger(name, v);
    return v;
}

// Copies the whole table into memory, then walks OptionRows(): a stored row sets its variable, a
// missing one is inserted from it. Stored rows whose name is not in OptionRows() are ignored. When
// a value is refused, the variables set before it keep their new values.
void loadOptionRows()
{
    Database& db = DBConnection();
    // Begun before the select, so that reading the rows and adding the missing ones belong to one
    // transaction.
    Transaction tx(db);
    // The order decides which of two rows with the same name wins: the one with the lower rowid.
    // Without it the choice would be left to the engine.
    DataSet ds = OpenDataSet(db, TSQLStatement("select Name, ValueI, [ValueS] from [option] order by rowid"));
    // Names compare without case; the first row of a name counts.
    QHash<QString, std::pair<QString, QString>> stored;
    // Null is remembered apart from the text, because a null number loads as 0 while a text that
    // is no number is refused.
    QHash<QString, bool> valueINull;
    for (; !ds.Eof(); ds.Next()) {
        const QString key = ds.AsString(0).toLower();
        if (stored.contains(key))
            continue;
        stored.insert(key, {ds.AsString(1), ds.AsString(2)});
        valueINull.insert(key, ds.IsNull(1));
    }
    for (const OptionRow& row : OptionRows()) {
        // Compares addresses, not names. Text rows hold a null integer pointer and so never match.
        // LoadSecureMode reads and adds this row itself.
        if (row.integer == &UseSecureMode)
            continue;
        const QString key = row.name.toLower();
        const auto it = stored.constFind(key);
        if (it != stored.constEnd()) {
            if (row.text) {
                *row.string = it->second;
            } else if (valueINull.value(key)) {
                *row.integer = 0;
            } else {
                bool ok = false;
                // Goes through double so that a whole number stored as "1.0" still loads as 1,
                // while "1.5", "abc" and an empty text are refused.
                const double v = it->first.trimmed().toDouble(&ok);
                // The range is tested before the cast below, since converting an out-of-range
                // double to int is undefined. The bound is symmetric, so -2147483648 is refused
                // too.
                if (!ok || v != std::floor(v) || std::fabs(v) > 2147483647.0)
                    throw AppError(QStringLiteral("환경설정 '%1'의 값 '%2'이(가) 올바르지 않습니다.")
                                       .arg(row.name, it->first));
                *row.integer = int(v);
            }
            continue;
        }
        // The variable stays as it is and its current value becomes the stored one. Before another
        // database is loaded, ResetSettingsToDefaults has to run, or values of the previous
        // database would be written into the new one.
        if (row.text)
            ExecSQL(db, TSQLStatement("insert into [option] ([name], [valueS]) values (:n:, :v:)")
                            .SetString("n", row.name)
                            .SetString("v", *row.string));
        else
            ExecSQL(db, TSQLStatement("insert into [option] ([name], [valuei]) values (:n:, :v:)")
                            .SetString("n", row.name)
                            .SetInt64("v", *row.integer));
    }
    // The added rows are committed together; an AppError above leaves the function before this
    // point.
    tx.Commit();
}

} // namespace

// Built at the first call and then shared. The rows hold addresses of the global variables, so
// they stay right when values change. A new [option] setting needs a line here besides its
// variable and its default.
const std::vector<OptionRow>& OptionRows()
{
    static const std::vector<OptionRow> rows = {
        intRow("AmountFraction", &AmountFraction),
        intRow("AmountFPDigit", &AmountFPDigit),
        intRow("StockValuation", &StockValuation),
        intRow("AlarmCreditLimit", &AlarmCreditLimit),
        intRow("AlarmOptimalStock", &AlarmOptimalStock),
        intRow("DefaultTaxType", &DefaultTaxType),
        intRow("StockValueIncludeTax", &StockValueIncludeTax),
        intRow("StockValueAutoCalc", &StockValueAutoCalc),
        intRow("ShowPreviousCredit", &ShowPreviousCredit),
        intRow("ShowCredit", &ShowCredit),
        intRow("UseBalancedCredit", &UseBalancedCredit),
        intRow("ShowPageNumber", &ShowPageNumber),
        intRow("ShowItemTax", &ShowItemTax),
        intRow("SummaryType", &SummaryType),
        textRow("Approval1", &Approval1),
        textRow("Approval2", &Approval2),
        textRow("Approval3", &Approval3),
        textRow("Approval4", &Approval4),
        textRow("Approval5", &Approval5),
        intRow("UserPrint", &UserPrint),
        intRow("InvoiceAutoMemo", &InvoiceAutoMemo),
        textRow("InvoiceAutoMemoText", &InvoiceAutoMemoText),
        textRow("BarcodeSalePriceType", &BarcodeSalePriceType),
        textRow("BarcodeSalePriceTypeNoCustomer", &BarcodeSalePriceTypeNoCustomer),
        intRow("BarcodeSaleDefaultBp", &BarcodeSaleDefaultBp),
        intRow("BarcodeSaleAutoFocus", &BarcodeSaleAutoFocus),
        intRow("BarcodeSaleShowItemEditor", &BarcodeSaleShowItemEditor),
        textRow("BarcodePurchasePriceType", &BarcodePurchasePriceType),
        textRow("BarcodePurchasePriceTypeNoCustomer", &BarcodePurchasePriceTypeNoCustomer),
        intRow("BarcodePurchaseDefaultBp", &BarcodePurchaseDefaultBp),
        intRow("BarcodePurchaseAutoFocus", &BarcodePurchaseAutoFocus),
        intRow("BarcodePurchaseShowItemEditor", &BarcodePurchaseShowItemEditor),
        intRow("ConfirmPaymentCashOnSaving", &ConfirmPaymentCashOnSaving),
        intRow("UseSecureMode", &UseSecureMode),
    };
    return rows;
}

// Assigns variables only: neither the database nor the settings store is touched.
// InstalledPrinterCount keeps whatever function was installed.
void ResetSettingsToDefaults()
{
    AmountFraction = 0;
    AmountFPDigit = 0;
    StockValuation = AlarmCreditLimit = AlarmOptimalStock = 0;
    DefaultTaxType = 1;
    StockValueIncludeTax = StockValueAutoCalc = 1;
    ShowPreviousCredit = ShowCredit = UseBalancedCredit = ShowPageNumber = ShowItemTax = SummaryType = 0;
    Approval1.clear();
    Approval2.clear();
    Approval3.clear();
    Approval4.clear();
    Approval5.clear();
    UserPrint = 1;
    InvoiceAutoMemo = 0;
    InvoiceAutoMemoText.clear();
    BarcodeSalePriceType = QStringLiteral("최종단가");
    BarcodeSalePriceTypeNoCustomer = QStringLiteral("소매가");
    BarcodeSaleDefaultBp = BarcodeSaleAutoFocus = BarcodeSaleShowItemEditor = 0;
    BarcodePurchasePriceType = QStringLiteral("최종단가");
    BarcodePurchasePriceTypeNoCustomer = QStringLiteral("입고가");
    BarcodePurchaseDefaultBp = BarcodePurchaseAutoFocus = BarcodePurchaseShowItemEditor = 0;
    ConfirmPaymentCashOnSaving = 0;
    UseSecureMode = 0;

    InstallPath.clear();
    ConfirmToQuit = BackupOnExit = HideSaleEditorCost = 1;
    DefaultPrinter = -1;
    UseColor = 1;
    FontName = QStringLiteral("굴림");
    FontSize = 9;
    LeftMargin = RightMargin = 15;
    TopMargin = BottomMargin = 20;
    PaperSize = 9;
    PaperOrientation = 0;
    InvoiceFont = QStringLiteral("굴림");
    InvoiceShowPreview = InvoiceUseForm = InvoicePrintInvoiceNo = InvoicePrintRcvSign = 1;
    TaxBillItemType = 0;
    TaxBillShowPreview = TaxBillUseTaxFreeForm = TaxBillUseForm = TaxBillPrintTaxbillNo = TaxBillShowItemShortName = 1;
    SealImage.clear();
    // Replaces all ten slots with empty accounts.
    MailAccounts = {};
    // Keys already told count as new again, so the next LoadOptions repeats its notice for those
    // still unreadable.
    g_toldUnreadable.clear();
}

// Because it also empties the rights and the administrator's values, whatever fills those has to
// run after this call, not before it.
void LoadSecureMode()
{
    Database& db = DBConnection();
    DataSet ds = OpenDataSet(db, TSQLStatement("select valuei from [option] where name='UseSecureMode'"));
    if (ds.Eof()) {
        ExecSQL(db, TSQLStatement("insert into [option] ([name], [valuei]) values ('UseSecureMode', 0)"));
        UseSecureMode = 0;
    } else {
        UseSecureMode = ds.AsInteger(0);
    }
    DefaultAdminUserId.clear();
    DefaultAdminPassword.clear();
    UserRights.clear();
}

// Cuts at the first tab only, so a further tab stays in the address. A value without a tab is an
// address with no name, and an empty value gives an account whose IsUsed() is false.
TMailAccount ParseMailAccount(const QString& value)
{
    const qsizetype tab = value.indexOf(u'\t');
    if (tab < 0)
        return {QString(), value};
    // For "Shop", TAB, "x" the tab is at 4: left(4) gives "Shop" and mid(5) gives "x".
    return {value.left(tab), value.mid(tab + 1)};
}

QString SealValueName(const QString& dataFolder)
{
    // "D:/data" becomes "D%3A%2Fdata". The encoded form is plain ASCII, so fromLatin1 loses
    // nothing. Seals are stored under this name, so another encoding would no longer find them.
    return QString::fromLatin1(QUrl::toPercentEncoding(dataFolder));
}

// Leaves UseSecureMode and the user's own settings alone. Rows still missing are added here too,
// with the values the variables hold now.
void ReloadStoredOptions()
{
    loadOptionRows();
}

void LoadOptions()
{
    // Comes first: if a row is refused, the exception leaves before the store is opened and the
    // user's settings keep their earlier values.
    loadOptionRows();

    // One store for every value below: a first start fills in two dozen defaults, and a store
    // per value would rewrite and flush the whole settings file for each of them.
    const auto store = OpenPreferenceStore();
    // Values that cannot be read are taken as not set and told together, once a process.
    QStringList unreadable;
    TPreference root(*store, QStringLiteral("Software\\Tessaro"), &unreadable);
    InstallPath = root.ReadString(QStringLiteral("InstallPath"));
    // The first start stores the folder of the running program; later starts keep the stored
    // folder, even when the program runs from another one.
    if (InstallPath.isEmpty()) {
        InstallPath = QCoreApplication::applicationDirPath();
        root.WriteString(QStringLiteral("InstallPath"), InstallPath);
    }

    TPreference printer(*store, kPrinterKey, &unreadable);
    DefaultPrinter = printer.ReadInteger(QStringLiteral("DefaultPrinter"));
    // Valid indexes run from 0 to the count less one: with 3 printers a stored 2 is kept and a
    // stored 3 becomes -1. The count function must be installed before this runs. The corrected
    // index is not written back here.
    if (DefaultPrinter < -1 || DefaultPrinter >= InstalledPrinterCount())
        DefaultPrinter = -1;
    UseColor = readInteger(printer, QStringLiteral("UseColor"), 1);
    FontName = readText(printer, QStringLiteral("FontName"), QStringLiteral("굴림"));
    FontSize = readInteger(printer, QStringLiteral("FontSize"), 9);
    LeftMargin = readFloat(printer, QStringLiteral("LeftMargin"), 15);
    RightMargin = readFloat(printer, QStringLiteral("RightMargin"), 15);
    TopMargin = readFloat(printer, QStringLiteral("TopMargin"), 20);
    BottomMargin = readFloat(printer, QStringLiteral("BottomMargin"), 20);
    PaperSize = readInteger(printer, QStringLiteral("PaperSize"), 9);
    PaperOrientation = readInteger(printer, QStringLiteral("PaperOrientation"), 0);

    TPreference invoice(*store, kInvoiceKey, &unreadable);
    InvoiceFont = readText(invoice, QStringLiteral("InvoiceFont"), QStringLiteral("굴림"));
    InvoiceShowPreview = readInteger(invoice, QStringLiteral("InvoiceShowPreview"), 1);
    InvoiceUseForm = readInteger(invoice, QStringLiteral("InvoiceUseForm"), 1);
    InvoicePrintInvoiceNo = readInteger(invoice, QStringLiteral("InvoicePrintInvoiceNo"), 1);
    InvoicePrintRcvSign = readInteger(invoice, QStringLiteral("InvoicePrintRcvSign"), 1);

    TPreference taxbill(*store, kTaxbillKey, &unreadable);
    TaxBillItemType = readInteger(taxbill, QStringLiteral("TaxBillItemType"), 0);
    TaxBillShowPreview = readInteger(taxbill, QStringLiteral("TaxBillShowPreview"), 1);
    TaxBillUseTaxFreeForm = readInteger(taxbill, QStringLiteral("TaxBillUseTaxFreeForm"), 1);
    TaxBillUseForm = readInteger(taxbill, QStringLiteral("TaxBillUseForm"), 1);
    TaxBillPrintTaxbillNo = readInteger(taxbill, QStringLiteral("TaxBillPrintTaxbillNo"), 1);
    TaxBillShowItemShortName = readInteger(taxbill, QStringLiteral("TaxBillShowItemShortName"), 1);

    // DataFolder picks the value, so it must already name the open business place when this runs.
    SealImage = TPreference(*store, kSealKey).ReadString(SealValueName(DataFolder));

    TPreference mail(*store, kMailKey, &unreadable);
    // The names run from Mail0 to Mail9, following the size of the array. Each slot is
    // overwritten, so no account of an earlier load remains.
    for (int n = 0; n < int(MailAccounts.size()); ++n)
        MailAccounts[size_t(n)] = ParseMailAccount(mail.ReadString(QStringLiteral("Mail%1").arg(n)));

    TPreference option(*store, kOptionKey, &unreadable);
    ConfirmToQuit = readSwitch(option, QStringLiteral("ConfirmToQuit"));
    BackupOnExit = readSwitch(option, QStringLiteral("BackupOnExit"));
    HideSaleEditorCost = readSwitch(option, QStringLiteral("HideSaleEditorCost"));
    // Placed after the last write of this function, so a single flush covers InstallPath and the
    // three switches.
    store->sync();
    // Keeps only the keys not yet told in this process; a key that stays unreadable is not
    // announced at each load.
    QStringList untold;
    for (const QString& key : unreadable)
        if (!g_toldUnreadable.contains(key))
            untold << key;
    // Recorded before the notice is given, so a load that ran while it is shown would not tell the
    // same keys again.
    g_toldUnreadable << untold;
    // Called on every load, with an empty list when there is nothing new to tell.
    TellUnreadableSettings(store->fileName(), untold);

    LoadCompanyList();
}
