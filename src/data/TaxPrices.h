#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>

struct TLastPrice
{
    bool Found = false;
    QString PriceType; // empty for the last purchase price
    Money Price;
    QDate Date;
};

// The VAT split of a line, the last prices a partner was charged or paid, and the removal of
// opening-balance rows.
class TaxPriceRules
{
public:
    // Supply is cut to whole units for every VAT type; type 1 adds tax on top, type 2 takes it
    // out of the amount, the others have none. Tax rounds half away from zero, exactly.
    static void CalcTax(Money& supply, Money& tax, Money& total, int taxType, Money rate);
    // The amount-rounding rule of the options AmountFraction and AmountFPDigit.
    static Money RoundAmount(Money amount);
    // The partner's last price of the item in any price kind; not found without a query when
    // either id is 0.
    static TLastPrice GetLastPrice(int64_t busiPartId, int64_t itemId);
    // The same for the purchase price kind "매입단가".
    static TLastPrice GetLastPurchasePrice(int64_t busiPartId, int64_t itemId);
    static void DeleteItemCarryOver(int64_t itemId);
    // Does not recompute the partner's totals.
    static void DeleteBusiPartCarryOver(int64_t busiPartId);
};

inline const QString kPurchasePriceType = QStringLiteral("매입단가");
// The price kinds taken from the item row, and the partner's last price.
inline const QString kPriceTypeIn = QStringLiteral("입고가");
inline const QString kPriceTypeWholesale = QStringLiteral("도매가");
inline const QString kPriceTypeRetail = QStringLiteral("소매가");
inline const QString kPriceTypeLast = QStringLiteral("최종단가");
