#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The figures of the daily sheets, built without a window: the asset position at the end of a
// day, the day's vouchers, income and expense, and the bank accounts. A sheet is read into a
// fresh TDailySheet; a failing query raises, so a window keeps showing (and printing) the sheet
// it had until a build succeeds.

struct TDailyBalances
{
    Money Cash, Bank, Receivable, Payable, OtherReceivable, OtherPayable;
};
// All rows dated up to and including the day. A failing query raises; an empty sum is 0.
TDailyBalances DailyBalances(const QDate& day);

// A voucher of the day: partner, amount, what its settlement lines paid, memo.
struct TDailyVoucher
{
    int64_t Id = 0;
    QString Name;
    Money Amount;
    Money Paid;
    QString Remark;
};

// Income or expense of one account (and, on the detailed sheet, one memo).
struct TDailyAmount
{
    QString Name;
    Money Amount;
    QString Remark;
};

// A bank account with a movement up to the day: the day's money in and out, the balance.
struct TDailyAccount
{
    QString BankName, AccountNumber;
    Money In, Out, Balance;
    QString Label() const { return BankName + QLatin1Char(' ') + AccountNumber; }
};

struct TDailySheet
{
    QDate Day;
    TDailyBalances Balances;
    // Largest amount first, then the partner's or account's name.
    std::vector<TDailyVoucher> Sales, Purchases, Receipts, Payments;
    std::vector<TDailyAmount> Income, Expense;
    // Largest balance first.
    std::vector<TDailyAccount> Accounts;

    Money SaleTotal, SalePaidTotal, PurchaseTotal, PurchasePaidTotal, ReceiptTotal, PaymentTotal, IncomeTotal,
        ExpenseTotal;
};

// The whole sheet of the day. Detailed: income and expense per account and memo; otherwise per
// account.
TDailySheet ReadDailySheet(const QDate& day, bool detailed);

// The display slots of the one-page sheet.
struct TDailyTradeSlot
{
    QString Name, Amount, Paid;
};
struct TDailyAmountSlot
{
    QString Name, Amount;
};
// Lines 1-4 the four largest vouchers, 5 "(기타)" with the sums of the rest (only when there is
// a rest), 6 "합계".
std::array<TDailyTradeSlot, 6> TradeSlots(const std::vector<TDailyVoucher>& vouchers);
// Lines 1-4 the four largest accounts (an account whose day adds up to 0 leaves its line empty),
// 5 "(기타)" with the rest when it is not 0.
std::array<TDailyAmountSlot, 5> AmountSlots(const std::vector<TDailyAmount>& rows);
// Lines 1-4 the four largest balances, 5 "기타" with the rest when it is not 0.
std::array<TDailyAmountSlot, 5> AccountSlots(const std::vector<TDailyAccount>& accounts);

struct TDailySlots
{
    std::array<TDailyTradeSlot, 6> Sales, Purchases, Receipts, Payments;
    std::array<TDailyAmountSlot, 5> Income, Expense, Accounts;
};
TDailySlots DailySlots(const TDailySheet& sheet);

// The sheets as HTML pages; every value from the database is escaped.
QString SummarySheetHtml(const TDailySheet& sheet);
QString DetailSheetHtml(const TDailySheet& sheet);

// Whole money units with thousands separators, rounded: the sheets' one format.
QString SheetAmount(Money value);
