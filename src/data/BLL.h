#pragma once

#include "data/Balances.h"
#include "data/Costing.h"
#include "data/Deletion.h"
#include "data/Lookups.h"
#include "data/Money.h"
#include "data/MoneyJournal.h"
#include "data/TaxPrices.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// Master rows carried between the rules, the pickers, the editors and the report conditions.
// Amounts, prices, quantities and rates are fixed-point; dates are "yyyy-mm-dd" text.
struct TBusiPartRecord
{
    int64_t PKId = 0;
    QString Alias, ShortName, LegalName, PartnerRoll, OwnerName, ORN, BusinessType, BusinessItem, ZipCode, Address1,
        Address2, PhoneNumber, FaxNumber, EMailAddress, HomepageAddress, InCharge;
    Money CreditLimit, TotalCredit, CreditTransfer;
    QString LastTransact;
    // The salesman: 0 when none, or when the employee the partner names is gone (a window copies
    // this into a new voucher, which would otherwise name a master nobody can see).
    int64_t InChargeId = 0;
    QString InChargeName; // the salesman's FullName
};

struct TItemRecord
{
    int64_t PKId = 0;
    QString Alias, ItemName, ShortName, SubItemName;
    Money PurchasePrice, WholesalePrice, RetailPrice;
    int IncludeTax = 0;
    QString StockUnit;
    Money InStock, OnHand, OptimalStock;
    Money AveragePrice;
};

struct TEmployee
{
    int64_t PKId = 0;
    QString Alias, DivisionName, FullName, SSN, Address1, Address2, ZipCode, HomePhone, CellPhone, HireDate;
};

struct TBankbookRecord
{
    int64_t PKId = 0;
    QString Alias, BankName, AccountNumber;
    Money AccountBalance;
    QString Url;
    QString DisplayText; // "bank, account number", filled by the picker
};

struct TCreditCardRecord
{
    int64_t PKId = 0;
    QString Alias, Name;
    Money FeeRate; // per cent
};

struct TInOutAccount
{
    int64_t PKId = 0;
    QString Alias, GroupName, Name;
    int InoutType = 0;
    int Acct = 0;
    int RefType = 0;
    bool SysRec = false;
};

// The editors that the voucher openers reach. Each editor issue registers its opener; an
// opener that is not registered does nothing.
enum class VoucherEditor { Sale, Purchase, Receive, Pay, InOut, Assembly, Count };
// Called with (voucher id, date): id 0 opens a new voucher of that date; the opener tests the
// voucher kind's right itself.
using VoucherOpener = std::function<void(int64_t transactId, const QDate& date)>;

// The status line and proposals of the code-suggestion list under a master editor's code field.
struct TCodeSuggestions
{
    QStringList Lines; // the status line first, then the proposals
};

// The splash window's status line while the module is made.
inline const QString kCheckingProgramsMessage = QStringLiteral("설치된 프로그램 확인 중...");

inline const QString kCodeDuplicate = QStringLiteral("(중복되는 코드입니다)");
inline const QString kCodeAvailable = QStringLiteral("(사용가능한 코드입니다)");

// The shared business rules. One instance, dmBLL, lives while a business place is open; the
// rules keep no state between calls, so they may also be called through the class.
class TdmBLL : public BalanceRules,
               public MoneyJournalRules,
               public DeletionRules,
               public TaxPriceRules,
               public LookupRules,
               public StockCostingRules
{
public:
    TdmBLL();

    // Spreadsheet export is written by a library of the program's own: always available.
    static bool IsExcelInstalled() { return true; }

    static bool GetBusiPartRecord(TBusiPartRecord& record);
    static bool GetItemRecord(TItemRecord& record);
    static bool GetEmployeeRecord(TEmployee& record);
    static bool GetNoteRecord(TNoteRecord& record);
    static bool GetBankbookRecord(TBankbookRecord& record);
    static bool GetCreditCardRecord(TCreditCardRecord& record);
    // Leaves the record unchanged when the id is 0 or less or the row is missing.
    static bool GetInOutAccountRecord(TInOutAccount& record);

    // Reloading a record chosen earlier (a report's range bound, an editor's partner): when its
    // row is gone the record is emptied and the result is false.
    static bool ReloadBusiPartRecord(TBusiPartRecord& record);
    static bool ReloadItemRecord(TItemRecord& record);
    static bool ReloadEmployeeRecord(TEmployee& record);

    static QString GetEmployeeName(int64_t employeeId);
    static QString GetCreditCardName(int64_t cardId);
    static QString GetBankbookUrl(int64_t bankbookId);
    static QString GetBankAccountText(int64_t bankbookId);
    static QString GetInOutAccountNameOfTransaction(int64_t transactId);
    // The forms that hand the text back through an argument.
    static void GetCreditCardName(int64_t cardId, QString& name) { name = GetCreditCardName(cardId); }
    static void GetBankbookUrl(int64_t bankbookId, QString& url) { url = GetBankbookUrl(bankbookId); }
    static void GetBankAccountText(int64_t bankbookId, QString& text) { text = GetBankAccountText(bankbookId); }

    // The suggestion list for a typed code: the status line, then the next free number for
    // every digit count that follows the typed code in existing codes, then the same for the
    // typed code's own trailing digits. Empty for an empty code.
    static TCodeSuggestions SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored);
    // Codes are neither required nor unique: every code is accepted.
    static bool ValidateCode(const QString& stored, const QString& typed, const QStringList& existing);

    static void RegisterVoucherOpener(VoucherEditor editor, VoucherOpener opener);
    static void OpenNewSale(const QDate& date);
    static void OpenSale(int64_t transactId);
    static void OpenNewPurchase(const QDate& date);
    static void OpenPurchase(int64_t transactId);
    static void OpenNewReceive(const QDate& date);
    static void OpenReceive(int64_t transactId);
    static void OpenNewPay(const QDate& date);
    static void OpenPay(int64_t transactId);
    static void OpenNewInOut(const QDate& date);
    static void OpenInOut(int64_t transactId);
    static void OpenNewAssembly(const QDate& date);
    static void OpenAssembly(int64_t transactId);
    // A note-handling voucher has no editor: nothing opens.
    static void OpenPaymentSlip(int64_t transactId);
    // Opens the editor of the voucher's kind (10 .. 50); any other kind, or no such voucher,
    // does nothing.
    static void OpenTransaction(int64_t transactId);
};

// True when spreadsheet export is available (always, through the file writer).
extern bool ExcelInstalled;

// The module of the open business place.
extern TdmBLL* dmBLL;
