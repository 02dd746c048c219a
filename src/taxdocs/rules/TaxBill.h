#pragma once

#include "data/Errors.h"
#include "data/Money.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class Database;

// One item line of a bill as it is printed: every cell is display text. Numeric cells may
// carry thousands separators ("1,234,500") or be plain digits; empty means no value.
struct TTaxBillItemLine
{
    QString Month;     // "mm"
    QString Date;      // "dd"
    QString Name;      // item name, "||", specification (printed on two lines)
    QString Quantity;
    QString UnitPrice;
    QString Price;     // supply price of the line
    QString Tax;

    bool IsEmpty() const;
    bool operator==(const TTaxBillItemLine&) const = default;
};

// The cells of an item line in their stored and shown order.
enum TaxBillItemColumn { kColMonth, kColDate, kColName, kColQuantity, kColUnitPrice, kColPrice, kColTax };
inline constexpr int kTaxBillItemColumns = 7;
QString& ItemCell(TTaxBillItemLine& line, int column);
const QString& ItemCell(const TTaxBillItemLine& line, int column);

inline constexpr int kTaxBillItemLines = 4;
inline constexpr int kTaxBillRemarkLimit = 90;

// How a bill was made (pubtype).
enum TaxBillPubType { kPubTyped = 0, kPubFromSales = 1 };
// Receipt or claim (paymenttype).
enum TaxBillPaymentType { kPaymentReceipt = 0, kPaymentClaim = 1 };
// How the item lines were made (itemtype): typed, all sales in one line, one line per sale.
enum TaxBillItemType { kItemsTyped = -1, kItemsCombined = 0, kItemsPerSale = 1 };
// The bill's VAT codes count from 0; a voucher's from 1.
enum TaxBillVatType { kVatAdded = 0, kVatIncluded = 1, kVatZeroRate = 2, kVatExempt = 3, kVatNone = 4 };

// The row of table taxbill.
struct TTaxBill
{
    int64_t PKId = 0;
    QString TaxBillNo;      // yyyy-mm-NNNN
    QString Published;      // yyyy-mm-dd
    int PubType = kPubTyped;
    int PaymentType = kPaymentClaim;
    int ItemType = kItemsTyped;
    int64_t CustomerId = 0; // BusiPart.PKId, 0 = none
    QString SaleDate1, SaleDate2;
    int TaxType1 = kVatAdded, TaxType2 = kVatAdded;
    QString ROrn, RName, ROwner, RAddress1, RAddress2, RBusinessType, RBusinessItem;
    QString PubYear, PubMonth, PubDate;
    int NumberOfBlank = 0;
    Money SupplyPrice, Tax, TotalPrice;
    QString Remark;
    std::array<TTaxBillItemLine, kTaxBillItemLines> Items;
    // The item each line built from a sale names (0 for any other line): its stored text is that
    // item's, and only that item's.
    std::array<int64_t, kTaxBillItemLines> ItemIds{};
    // The stored bill's revision when this copy was read or last saved; every save raises it.
    int64_t Revision = 0;

    // Typed in the editor: its totals are its lines' sums. A bill built from sales carries theirs.
    bool HasTypedLines() const { return PubType == kPubTyped && ItemType == kItemsTyped; }
    // Printed on the form without VAT when that option is on; on the VAT form its tax stays empty.
    bool IsTaxExempt() const { return TaxType1 == kVatExempt && TaxType2 == kVatExempt; }
};

// Code lists, in the order of their codes (VAT list from code 0).
const QStringList& TaxBillPubTypeNames();     // "직접 입력하여 작성", "거래를 선택하여 작성"
const QStringList& TaxBillPaymentTypeNames(); // "해당 금액을 영수", "해당 금액을 청구"
const QStringList& TaxBillPaymentTexts();     // as printed: "이 금액을 영수함.", "이 금액을 청구함."
const QStringList& TaxBillItemTypeNames();    // combined, per sale (codes 0 and 1)
const QStringList& TaxBillVatTypeNames();     // "부가세별도" … "부가세없음"

// The bill with that id; raises AppError when there is none.
TTaxBill LoadTaxBill(int64_t id);
TTaxBill LoadTaxBill(Database& db, int64_t id);
std::optional<TTaxBill> FindTaxBill(Database& db, int64_t id);

// The next serial of a month ("yyyy-mm"): the largest well-formed number of the month plus
// one, "0001" for an empty month. Raises AppError when the month has used 9999.
QString NextTaxBillNo(const QString& month);
QString NextTaxBillNo(Database& db, const QString& month);

// True for "yyyy-mm-NNNN" with digits in every place.
bool IsWellFormedTaxBillNo(const QString& number);

// An amount rounded to whole won, half away from zero, as bills store and print their totals.
Money RoundWholeWon(Money amount);

// 공란수: 10 minus the digits of the supply rounded to whole won (a minus sign counts).
int TaxBillBlankCount(Money supply);

// The fields a bill derives from its issue date and supply: the year (two digits when it has
// two, else four), month and day of `Published`, and the blank count.
void FillTaxBillDerivedFields(TTaxBill& bill);

// The checks every stored bill passes: serial form, remark length, supply and tax (a minus sign
// counting) within the form's ten and nine boxes. Raises AppError with the message.
void CheckTaxBill(const TTaxBill& bill);

// A sale to point at a bill, as the list it was ticked in read it.
struct TTaxBillSaleLink
{
    int64_t TransactId = 0;
    int64_t Revision = 0; // the sale's TransactLog.Revision when the list was read
    QString Caption;      // as the list showed it: a refusal names the sale so
    // The text the list named the sale with, which the bill prints: an item renamed since raises no
    // revision, so the save reads it again (none: the save reads the sale itself).
    std::optional<QString> Text;
};

// A ticked sale that another workstation billed, changed or deleted since the list was read.
class TaxBillSaleChangedError : public AppError
{
public:
    using AppError::AppError;
};

// How a save treats the serial and the sale links.
struct TTaxBillSaveOptions
{
    // Take the next serial of the issue month inside the save (a new bill whose proposed
    // number the user left as it was); otherwise the bill's own serial is checked as unused.
    bool AllocateNumber = false;
    // Sales to point at the bill after every old link is removed; nullopt keeps the links.
    std::optional<std::vector<TTaxBillSaleLink>> LinkedSales;
    // With the links kept: the sales the bill keeps as stored, each still linked to it and at the
    // revision the list read, or the save is refused (TaxBillSaleChangedError). Nothing of them, nor
    // of what the bill covers, is written.
    std::vector<TTaxBillSaleLink> KeptSales;
    // The sales linked to the bill when the user was told what the save changes: one that left or
    // joined it elsewhere since refuses the save (TaxBillSaleChangedError).
    std::optional<std::vector<int64_t>> CoveredSales;
    // With LinkedSales: what the bill still covers beside its links (WriteTaxBillCover).
    std::vector<int64_t> KeptCoverRows;
};

// Inserts (PKId 0) or updates the bill in one immediate transaction with its sale links;
// fills PKId, TaxBillNo, Revision and the derived date/blank fields, and for a bill with typed
// lines its totals (SumTypedLines, whatever the caller left there). An update from a copy whose
// revision is no longer the stored one (saved elsewhere since it was read) is refused with the
// voucher's message. A linked sale on another bill, gone, or at another revision than the
// list read refuses the save with TaxBillSaleChangedError naming it: it would be billed twice, or
// with its old amounts. A customer the save names anew that was deleted meanwhile refuses it
// (DeletedRowMessage). Raises AppError and changes nothing on failure.
void SaveTaxBill(TTaxBill& bill, const TTaxBillSaveOptions& options = {});
void SaveTaxBill(Database& db, TTaxBill& bill, const TTaxBillSaveOptions& options = {});

// Removes the bill and every sale link to it, in one transaction.
void DeleteTaxBill(int64_t id);
void DeleteTaxBill(Database& db, int64_t id);

// Creates or refreshes the bill of a saved sale and links it; returns its id. Raises AppError
// for an unknown sale, and for a sale whose partner was deleted when the bill would name it anew.
int64_t BuildTaxBillFromSale(int64_t transactId);
int64_t BuildTaxBillFromSale(Database& db, int64_t transactId);
// True where the sale names a bill the place no longer holds: a closing moves a bill published on
// or before its date to the month's archive and keeps the later sales it covers, still linked. A
// new bill for such a sale bills it a second time, so the user is asked first.
bool SaleBillIsGone(int64_t transactId);
inline const QString kSaleBillGoneQuestion = QStringLiteral(
    "이 매출전표의 세금계산서가 현재 데이터에 없습니다. 마감 작업 때 보관용 데이터로 옮겨졌을 수 있습니다.\n"
    "새로 발행하면 이 매출전표의 세금계산서가 두 번 발행될 수 있으며, 인쇄하지 않고 닫아도 새 세금계산서는 "
    "저장됩니다.\n새로 발행하시겠습니까?");

inline const QString kTaxBillNotFoundMessage = QStringLiteral("세금계산서를 찾을 수 없습니다.");
inline const QString kTaxBillSaleNotFoundMessage = QStringLiteral("세금계산서를 발행할 매출전표를 찾을 수 없습니다.");
// A ticked sale billed, changed or deleted elsewhere since the list was read; %1 is its caption.
inline const QString kTaxBillSaleBilledMessage = QStringLiteral(
    "다른 컴퓨터에서 다음 매출전표의 세금계산서를 발행하였습니다. 저장하지 않았습니다.\n%1\n거래를 다시 선택하여 주십시오.");
inline const QString kTaxBillSaleChangedMessage = QStringLiteral(
    "다른 컴퓨터에서 다음 매출전표가 변경되었습니다. 저장하지 않았습니다.\n%1\n거래를 다시 선택하여 주십시오.");
inline const QString kTaxBillCoverChangedMessage = QStringLiteral(
    "다른 컴퓨터에서 이 세금계산서의 매출전표가 바뀌었습니다. 저장하지 않았습니다.\n거래를 다시 선택하여 주십시오.");
inline const QString kTaxBillSaleRenamedMessage = QStringLiteral(
    "다른 곳에서 다음 매출전표의 품목 이름이 바뀌었거나 품목이 삭제되었습니다. 저장하지 않았습니다.\n%1\n거래를 다시 "
    "선택하여 주십시오.");
inline const QString kTaxBillSaleGoneMessage = QStringLiteral(
    "다른 컴퓨터에서 다음 매출전표가 삭제되었습니다. 저장하지 않았습니다.\n%1\n거래를 다시 선택하여 주십시오.");
