#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// Stock adjustments (one per date: inventorytrack rows under the adjustment id plus one
// invadjust log row) and assembly vouchers (kind 70: TransactLog, assemblyitem and the stock
// rows PostAssembly writes). Every save and delete is one transaction: a failure leaves the
// database as it was.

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
    // Every item ordered by code and names; adjustedOnly keeps those with a quantity stored on
    // the date. The proposed price: the stored adjustment's, else the average value on hand
    // (0 with nothing on hand), else the purchase price of an item without rows.
    static std::vector<TAdjustmentRow> Load(const QDate& date, bool adjustedOnly = false);
    static bool Exists(const QDate& date);
    // The reason stored for the date, or an empty text.
    static QString Remark(const QDate& date);
    static void Delete(const QDate& date);
    // Replaces the adjustment of openedDate (invalid for a new one) and whatever is stored on
    // date by the rows with a quantity, numbered by their place in rows (1, 2, ...). Returns the
    // number of items adjusted. Raises AppError for an item deleted meanwhile.
    static int Save(const QDate& openedDate, const QDate& date, const QString& remark,
                    const std::vector<TAdjustmentRow>& rows);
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
};

struct TAssemblyVoucher
{
    int64_t Id = 0; // 0 for a new voucher
    QDate Date;
    QString Remark;
    std::vector<TAssemblyVoucherLine> Lines;
    Money Amount; // the total cost, known after a save
    int64_t Revision = 0; // as loaded or last saved; a save refuses a voucher saved elsewhere since
};

class AssemblyVoucherRules
{
public:
    static TAssemblyVoucher Load(int64_t transactId);
    // Writes the header, the lines and their stock rows in one transaction (an edit re-posts
    // every line at the voucher's date), then reloads the journal on the voucher. Quantities
    // are rounded once to the two decimals the line table keeps, before posting and storing.
    // A line without an item or whose item has no bill of materials is refused, and so is a
    // voucher deleted or saved by another workstation since it was loaded.
    static void Save(TAssemblyVoucher& voucher);
    // The quantity as it is stored and posted.
    static Money StoredQuantity(Money quantity);
};

inline const QString kAssemblyNoItemMessage = QStringLiteral("%1번 줄에 조립할 상품이 선택되지 않았습니다.");
