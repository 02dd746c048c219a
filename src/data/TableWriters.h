#pragma once

#include "data/Money.h"

#include <QString>

#include <cstdint>

// The writers of a sale or purchase voucher's rows: header, sale or purchase row, stock lines
// and the last-price table. Every value is bound; every writer raises on failure, so a save
// that runs them inside one transaction rolls back as a whole. Inserts return the new key of
// their own statement, never an older one.

// The sort key of a movement line: the date followed by (voucher id + 2147483647) and
// (line number + 2147483647), ten digits each. Opening rows (-1) sort first in a day, stock
// adjustments (2147483647) last.
QString SortKey(const QString& ymd, int64_t transactId, int64_t itemNo);

// One row of inventorytrack as the writers take it.
struct TInventoryLine
{
    QString TransactDate; // "yyyy-mm-dd"
    int64_t TransactId = 0;
    int64_t ItemNo = 0;
    int64_t ItemId = 0;
    QString InvType;
    QString InvType2;
    QString PriceType;
    Money QuantityIn;
    Money QuantityOut;
    Money UnitPrice;
    Money SupplyPrice;
    Money Tax;
    Money StockValue;
    QString SKey;
    int StockValueState = 0;
};

class TInventoryController
{
public:
    // 1 in > 0, 2 in < 0, 3 out > 0, 4 out < 0, else 0 (quantity in is tested first).
    static int GetInOutType(Money quantityOut, Money quantityIn);
    static int64_t Insert(const TInventoryLine& line);
    static void Update(int64_t pkid, const TInventoryLine& line);
    // The only writer that clears the stock-value state.
    static void UpdateStockValue(int64_t pkid, Money stockValue);
    static void Delete(int64_t pkid);
};

// One transactlog row as the writers take it. The copies of the partner's and employee's names
// are not written here.
struct TTransactLogRow
{
    QString Entered; // "yyyy-mm-dd"
    int TransactType = 0;
    Money Amount;
    int64_t BusiPartId = 0;
    int64_t InChargeId = 0;
    QString Remark; // cut to 50 characters
};

class TTransactLogController
{
public:
    static int64_t Insert(const TTransactLogRow& row);
    static void Update(int64_t pkid, const TTransactLogRow& row);
};

// The amounts of a sale or purchase row. The statement and tax-bill numbers are written only
// by a sale's insert; the remark only by a sale.
struct TTradeAmounts
{
    int TaxType = 1;
    Money TaxRate;
    Money ItemPrice;
    Money Tax;
    Money AdditionalCost; // sale.salecost, purchase.purchasecost
    Money Discount;
    Money CardFee;
    Money TotalPrice;
    int64_t TaxBillNo = 0;
    int64_t InvoiceNo = 0;
    QString Remark;
};

class TSaleController
{
public:
    static void Insert(int64_t transactId, const TTradeAmounts& amounts);
    // Never changes the tax-invoice id or the statement number of a stored sale.
    static void Update(int64_t transactId, const TTradeAmounts& amounts);
    static void SetInvoiceNo(int64_t transactId, int64_t invoiceNo);
};

class TPurchaseController
{
public:
    static void Insert(int64_t transactId, const TTradeAmounts& amounts);
    static void Update(int64_t transactId, const TTradeAmounts& amounts);
};

// A stored voucher line as prctable sees it.
struct TPriceLine
{
    int64_t ItemId = 0;
    int64_t BusiPartId = 0;
    QString PriceType;
    Money Price;
    int64_t TransactId = 0;
    int64_t ItemNo = 0;
    QString SKey;
};

// prctable keeps, per item, partner and price kind, the unit price of that partner's latest
// voucher line of the item in that price kind.
class TPrcTableController
{
public:
    // When a line is deleted or about to be rewritten: its rows fall back to the partner's
    // latest remaining line of the same item and price kind. The sort key is not needed.
    static void Remove(int64_t transactId, int64_t itemNo, const QString& sKey = QString());
    // After a voucher line is stored in inventorytrack.
    static void Save(const TPriceLine& line);
};
