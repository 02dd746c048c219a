#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <vector>

// The figures of the overall business status, built without a window: the money and stock
// position on the day before a period and at its end, and what happened before, within and up
// to the end of the period. A failing statement raises: no figure is shown as 0 by mistake.

// One account of a position list: its balance before the period and at its end.
struct TOverallLine
{
    QString Name;
    Money Before, End;
    Money Change() const { return End - Before; }
    bool Shown() const { return !Before.isZero() || !End.isZero(); }
};

// A figure before the period and up to its end; within is the difference.
struct TOverallSpan
{
    Money Before, ToDate;
    Money Within() const { return ToDate - Before; }
};

struct TOverallStatus
{
    QDate From, To;
    Money CashBefore, CashEnd;
    // Bank accounts with a balance before or at the end: "bank,account number".
    std::vector<TOverallLine> Banks;
    Money DepositsBefore, DepositsEnd;
    Money TradeReceivableBefore, TradeReceivableEnd, TradePayableBefore, TradePayableEnd;
    // Other receivables and payables per account name (every account that has rows).
    std::vector<TOverallLine> OtherReceivables, OtherPayables;
    Money OtherReceivableBefore, OtherReceivableEnd, OtherPayableBefore, OtherPayableEnd;
    Money StockBefore, StockEnd;
    TOverallSpan Revenue, CostOfSales, Received, Paid, Income, Expense, StockIn, StockOut;

    Money CashAllBefore() const { return CashBefore + DepositsBefore; }
    Money CashAllEnd() const { return CashEnd + DepositsEnd; }
    Money ReceivableBefore() const { return TradeReceivableBefore + OtherReceivableBefore; }
    Money ReceivableEnd() const { return TradeReceivableEnd + OtherReceivableEnd; }
    Money PayableBefore() const { return TradePayableBefore + OtherPayableBefore; }
    Money PayableEnd() const { return TradePayableEnd + OtherPayableEnd; }
    // The composite index: money, receivables less payables, and stock.
    Money IndexBefore() const { return CashAllBefore() + ReceivableBefore() - PayableBefore() + StockBefore; }
    Money IndexEnd() const { return CashAllEnd() + ReceivableEnd() - PayableEnd() + StockEnd; }
};

// Revenue includes the sales tax when `revenueWithTax`.
TOverallStatus ReadOverallStatus(const QDate& from, const QDate& to, bool revenueWithTax);

// "▲ 1,000", "▼ 1,000" or "0".
QString FormatChange(Money change);
// Whole units with thousands separators.
QString OverallAmount(Money value);
