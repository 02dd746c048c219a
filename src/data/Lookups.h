#pragma once

#include "data/Money.h"

#include <QDate>

#include <cstdint>

// Read-only money and stock figures shown next to what the user enters. Each is one statement
// read through an index; a failing query raises (a figure is never shown as 0 by mistake),
// while an empty sum is 0.
class LookupRules
{
public:
    // Σ201 + Σ212 − Σ202 − Σ211, taking 211 and 212 only from real vouchers (opening 211 rows
    // carry account balances, not cash).
    static Money GetCashOnHand();
    // The same, strictly before the date.
    static Money GetCashBalanceBefore(const QDate& date);
    // In: 211 and 213 into the account, 215 with the account as target; out: 212, 214 and 215
    // from the account; up to and including the date, opening rows included.
    static Money GetBankbookBalance(int64_t bankbookId, const QDate& date);
    // Debit minus credit of the card's "카드채권" journal rows strictly before the date.
    static Money GetCardReceivableBefore(int64_t cardId, const QDate& date);
    // An invalid date when the account has no line or the id is 0 or less.
    static QDate GetLastInOutDate(int64_t inOutAccountId);
    static Money GetInOutMonthTotal(int64_t inOutAccountId, const QDate& date);
    static Money GetInOutYearTotal(int64_t inOutAccountId, const QDate& date);
    static Money GetStockQuantity(int64_t itemId);
    // Σ stockvalue / Σ quantity, rounded by the options; 0 when the quantity sums to 0.
    static Money GetAverageStockPrice(int64_t itemId);
};
