#pragma once

#include "data/BLL.h"
#include "data/Dbacc.h"
#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The rules behind the price windows: the unit-price list of the line editors, the statements
// of the last-sale and price lists, and the percentage adjustment of the stored customer prices.

// Price types ("단가종류") of the stock lines and the last-price table: the list kinds and
// "최종단가" are in data/TaxPrices.h.
inline const QString kPriceTypeUserDefined = QStringLiteral("사용자정의");
inline const QString kPriceTypeUserDefinedText = QStringLiteral("(사용자정의)");
// The width of a price type in the unit-price list and in prctable.
inline constexpr int kPriceTypeLength = 10;

// One row of the unit-price picker.
struct TUnitPriceRow
{
    QString PriceType;   // returned to the caller; at most kPriceTypeLength characters
    QString Description; // shown in the list
    Money Price;
};

// The rows the unit-price picker offers, in order: the item's three list prices (when the item
// exists), the partner's last line price of every other price type with its date, a zero
// "최종단가" when the partner has none, and "(사용자정의)". Prices read from the database are
// rounded by the amount options.
std::vector<TUnitPriceRow> UnitPriceRows(int64_t busiPartId, int64_t itemId);

// For one customer, the last sale line ("매출") of every item bought, with the item's names:
// itemid, alias, itemname, subitemname, shortname, transactdate, price, quantity.
TSQLStatement LastSaleOfItemsStatement(int64_t customerId);

// The three list prices of the items in the range (an open bound has PKId 0), ordered by code,
// specification and detailed specification.
TSQLStatement PriceTableStatement(const TItemRecord& from, const TItemRecord& to);

// The last sale or purchase line of every item traded with the partner, within the item range:
// itemid, alias, itemname, subitemname, shortname, busipartid, pricetype, price, transactdate.
TSQLStatement PriceListForBusiPartStatement(int64_t busiPartId, const TItemRecord& from, const TItemRecord& to);

// The last sale or purchase line of the item with every partner whose code lies in the range:
// itemid, busipartid, alias, shortname, pricetype, price, transactdate.
TSQLStatement PriceListForItemStatement(int64_t itemId, const TBusiPartRecord& from, const TBusiPartRecord& to);

// The item as the price windows show a bound: name, specification and detailed specification
// joined by ", "; and the shorter form of the per-item list and the adjustment (name and
// specification).
QString ItemBoundText(const TItemRecord& item);
QString ItemNameSpecText(const TItemRecord& item);

// The range of the price adjustment: customers by code, items by code and then specification.
// An open bound has PKId 0.
struct TPrcAdjustRange
{
    TBusiPartRecord CustFrom, CustTo;
    TItemRecord ItemFrom, ItemTo;
};

// Reads the adjustment rate (per cent): an optional sign, digits and at most one decimal point,
// rounded to two decimals. False for anything else.
bool ParseAdjustRate(const QString& text, Money& rate);

// Called before each customer is adjusted: its index (from 0), the number of customers, and
// the customer.
using PrcAdjustProgress = std::function<void(int index, int count, const TBusiPartRecord& customer)>;
// Called once the customer list is made, with its size.
using PrcAdjustStart = std::function<void(int count)>;

struct TPrcAdjustResult
{
    int Customers = 0; // customers in the range
    int Rows = 0;      // price rows rewritten
};

// Multiplies the stored per-customer prices (pricesearcheach) of the customers and items in the
// range by rate / 100, stamping each row with itemno -3 and the date. The whole run is one
// transaction: a failure raises and leaves every price as it was.
TPrcAdjustResult AdjustCustomerPrices(const TPrcAdjustRange& range, Money rate, const QDate& date,
                                      const PrcAdjustStart& start = {}, const PrcAdjustProgress& progress = {});
