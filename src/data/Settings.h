#pragma once

#include <QString>

#include <array>
#include <functional>
#include <vector>

// The settings of the open business place ([option] rows, shared by every workstation) and of
// the workstation's user (the user's settings store under "Option" and its subkeys), each in a
// variable of the same name. AmountFraction and AmountFPDigit live in Common.h, UseSecureMode in
// Rights.h.

// [option] rows.
extern int StockValuation;
extern int AlarmCreditLimit;
extern int AlarmOptimalStock;
extern int DefaultTaxType;
extern int StockValueIncludeTax;
extern int StockValueAutoCalc;
extern int ShowPreviousCredit;
extern int ShowCredit;
extern int UseBalancedCredit;
extern int ShowPageNumber;
extern int ShowItemTax;
extern int SummaryType;
extern QString Approval1;
extern QString Approval2;
extern QString Approval3;
extern QString Approval4;
extern QString Approval5;
extern int UserPrint;
extern int InvoiceAutoMemo;
extern QString InvoiceAutoMemoText;
extern QString BarcodeSalePriceType;
extern QString BarcodeSalePriceTypeNoCustomer;
extern int BarcodeSaleDefaultBp;
extern int BarcodeSaleAutoFocus;
extern int BarcodeSaleShowItemEditor;
extern QString BarcodePurchasePriceType;
extern QString BarcodePurchasePriceTypeNoCustomer;
extern int BarcodePurchaseDefaultBp;
extern int BarcodePurchaseAutoFocus;
extern int BarcodePurchaseShowItemEditor;
extern int ConfirmPaymentCashOnSaving;

// The user's settings.
extern QString InstallPath;
extern int ConfirmToQuit;
extern int BackupOnExit;
extern int HideSaleEditorCost;
extern int DefaultPrinter;
extern int UseColor;
extern QString FontName;
extern int FontSize;
extern double LeftMargin;
extern double RightMargin;
extern double TopMargin;
extern double BottomMargin;
extern int PaperSize;
extern int PaperOrientation;
extern QString InvoiceFont;
extern int InvoiceShowPreview;
extern int InvoiceUseForm;
extern int InvoicePrintInvoiceNo;
extern int InvoicePrintRcvSign;
extern int TaxBillItemType;
extern int TaxBillShowPreview;
extern int TaxBillUseTaxFreeForm;
extern int TaxBillUseForm;
extern int TaxBillPrintTaxbillNo;
extern int TaxBillShowItemShortName;
// The seal picture of the open business place (a value per data folder).
extern QString SealImage;

struct TMailAccount
{
    QString Name;
    QString Address;
    bool IsUsed() const { return !Name.isEmpty() || !Address.isEmpty(); }
};
extern std::array<TMailAccount, 10> MailAccounts;

// One [option] row: its name, whether it is kept in ValueS, and the variable behind it.
struct OptionRow
{
    QString name;
    bool text;
    int* integer;
    QString* string;
};
// The rows in load order; UseSecureMode is the last.
const std::vector<OptionRow>& OptionRows();
// The built-in defaults of every setting (a fresh process).
void ResetSettingsToDefaults();

// The number of installed printers; the print set-up installs the real count. A stored
// printer index outside the list means the system's default printer (-1).
extern std::function<int()> InstalledPrinterCount;

// Reads UseSecureMode (adding its row with 0 when missing), clears the built-in administrator's
// values and starts an empty rights list. Before the login and after every switch.
void LoadSecureMode();
// Loads every other [option] row (adding a missing row with the value the variable holds),
// the user's settings with their normalisation, the mail accounts and the shortcut list.
// An [option] row of the wrong type raises AppError naming it. A user's value that cannot be read
// is taken as not set (its default) and told in one notice naming the settings file and the keys,
// once a process.
void LoadOptions();
// Reads the [option] rows again, as another workstation may have changed them since the start.
void ReloadStoredOptions();

// The settings store's group of the seal value of a data folder (the path is encoded, since
// the store splits names at "/").
QString SealValueName(const QString& dataFolder);
// Splits a stored mail account ("name", TAB, "address").
TMailAccount ParseMailAccount(const QString& value);
