#pragma once

#include "data/DeletedRows.h"
#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// Stock adjustments (one per date: inventorytrack rows under the adjustment id plus one
// invadjust log row) and the lines of assembly vouchers (kind 70: assemblyitem and the stock
// rows PostAssembly writes; the voucher document writes the header around them). Every save and
// delete is one transaction: a failure leaves the database as it was.

inline constexpr int64_t kAdjustmentTransactId = 2147483647;
inline const QString kAdjustmentInvType = QStringLiteral("조정");

// One item as the adjustment editor lists it.
struct TAdjustmentRow
{
    int64_t ItemId = 0;
    QString Alias, ItemName, SubItemName, ShortName;
    Money OnHand;   // before the adjustment (every row up to the end of the day but the adjustment)
    Money Quantity; // the adjustment
    Money Price;
};

class StockAdjustmentRules
{
public:
    // Every item ordered by code and names, and each item deleted since the date's adjustment
    // stored a line for it (named kDeletedItemName), so a save keeps that line; adjustedOnly
    // keeps those with a quantity stored on the date. The proposed price: the stored
    // adjustment's, else the average value on hand (0 with nothing on hand), else the purchase
    // price of an item without rows.
    static std::vector<TAdjustmentRow> Load(const QDate& date, bool adjustedOnly = false);
    static bool Exists(const QDate& date);
    // The reason stored for the date, or an empty text.
    static QString Remark(const QDate& date);
    // The revision of the date's adjustment, which every save raises; kNoAdjustment when the
    // date has none. An editor reads it before the rows it shows.
    static int64_t Revision(const QDate& date);
    static constexpr int64_t kNoAdjustment = -1;
    static void Delete(const QDate& date);
    // Replaces the adjustment of openedDate (invalid for a new one) and whatever is stored on
    // date by the rows with a quantity, numbered by their place in rows (1, 2, ...). Returns the
    // number of items adjusted. Raises AppError for a new one without a quantity
    // (kNothingToSaveMessage) and for an item deleted meanwhile that no stored line of either
    // date adjusted (a line stored before its item was deleted is kept). The revisions are
    // those read when each date was loaded: an adjustment saved, made or deleted elsewhere since
    // refuses the save with the voucher's message, and nothing is written. On success `revision`
    // is the date's new one, so the same copy can be saved again.
    static int Save(const QDate& openedDate, int64_t openedRevision, const QDate& date, int64_t& revision,
                    const QString& remark, const std::vector<TAdjustmentRow>& rows);
    // "name spec detail", or "%s 외 %d 건" with the further count.
    static QString Summary(const TAdjustmentRow& first, int count);
};

inline const QString kAdjustmentOverwriteQuestion =
    QStringLiteral("같은 조정일자의 재고조정자료가 있습니다.\r겹쳐쓰시겠습니까?");
inline const QString kAdjustmentItemGoneMessage =
    QStringLiteral("삭제된 상품이 있어 재고조정을 저장할 수 없습니다. 목록을 다시 읽으십시오.\r(%1)");

// One line of an assembly voucher: the assembled item and its quantity.
struct TAssemblyVoucherLine
{
    int64_t ItemNo = 0; // the number shown in the "No" column
    int64_t ItemId = 0;
    QString ItemName, SubItemName, ShortName, StockUnit;
    Money Quantity;
    Money Value; // the cost value of the product that came in, known once posted
    bool Deleted = false; // the item was deleted since
    // The number of the stock row the product came in by, once posted: the line's own rows are
    // found by it. 0 for a line not stored, or one whose rows cannot be told (AssemblyVoucherRules).
    int64_t StockItemNo = 0;
    bool Stored = false; // read from the stored voucher, not added since
    // The parts of its product's bill as this line read them when it was loaded or chosen (another
    // line of the product may have read another bill): what a changed line may not lose.
    std::vector<TNamedRow> Parts;
};

// A part of a product's bill of materials, named as it was when a line of the product was loaded
// or chosen.
struct TAssemblyPartName
{
    int64_t ProductId = 0;
    TNamedRow Part;
};

// How a stored assembly line finds the rows it was posted with: by StockItemNo, the number of its
// product's stock row, which the line stores beside its product and quantity; its parts' rows are
// the ones numbered after the row of the line posted before it. A line stored before lines kept
// that number finds its rows only where no other line of the voucher has its product and quantity
// (two such lines could take each other's rows). A line whose rows are not found, or whose product
// or quantity changed, is posted from today's bill and may lose no part: a part deleted since is
// refused, named.
//
// A line posted again with its product and quantity as stored, whose rows name a part deleted
// since, is posted wholly from those rows (PostAssemblyAsPosted), never mixed with today's bill:
// the bill may have changed since, and the deleted part lives on only in the rows.
class AssemblyVoucherRules
{
public:
    // The lines of a stored voucher in the order of their numbers, with the value each one's
    // product came in at and the number of its product's stock row where it is found.
    static std::vector<TAssemblyVoucherLine> LoadLines(int64_t transactId);
    // Replaces the voucher's lines and stock rows: each line is stored and posted at the date, in
    // the order given (see the class comment for which parts it goes out with). Runs inside the
    // caller's transaction; fills in each line's value and StockItemNo. A line without an item is
    // refused.
    static void WriteLines(int64_t transactId, const QDate& date, std::vector<TAssemblyVoucherLine>& lines);
    // Inside the save's transaction, before anything is written: raises kAssemblyItemGoneMessage
    // naming the first of the lines it names anew whose item is no longer stored, else, for the
    // lines it posts again, kAssemblyPartGoneMessage naming the first line that would lose a part
    // deleted since and that part (by its name and specification as a line's Parts read them,
    // else as kDeletedItemName; never by a number), kAssemblyPartGoneUntoldMessage where the part
    // went out by rows that more than one line could own, kAssemblyPartWithoutItemMessage for a
    // bill line naming no item, or kAssemblyPostedPartWithoutItemMessage for a line to go out as
    // posted by a row of no item.
    static void RefuseDeletedItems(int64_t transactId, const std::vector<TNamedRow>& named,
                                   const std::vector<TAssemblyVoucherLine>& posted);
    // The stored parts of the products' bills, each named by its name and specification (two parts
    // may share a name): read when a line is loaded or chosen, since a part deleted later is named
    // by nothing stored, and taken out of the bill.
    static std::vector<TAssemblyPartName> PartNames(const std::vector<int64_t>& products);
    // Quantities and the voucher's amount as they are stored: two decimals, so a quantity is
    // rounded once and its line and stock rows agree.
    static Money Stored(Money value);
};

inline const QString kAssemblyNoItemMessage = QStringLiteral("%1번 줄에 조립할 상품이 선택되지 않았습니다.");
inline const QString kAssemblyItemGoneMessage =
    QStringLiteral("삭제된 상품이 있어 조립/생산 전표를 저장할 수 없습니다.\r(%1)");
inline const QString kAssemblyPartGoneMessage =
    QStringLiteral("삭제된 구성품목이 있어 조립/생산 전표를 저장할 수 없습니다.\r(%1의 구성품목 %2)");
inline const QString kAssemblyPartGoneUntoldMessage =
    QStringLiteral("삭제된 구성품목이 있어 조립/생산 전표를 저장할 수 없습니다.\r(%1의 구성품목 %2)\r이 전표에는 %1의 "
                   "조립 내역이 여럿 있어, 저장된 구성품목 출고 내역이 어느 줄의 것인지 알 수 없습니다.");
