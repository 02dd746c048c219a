#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

struct TCalcStockValueJob;

// A part as a stored assembly line's issue row has it.
struct TAssemblyPostedPart
{
    int64_t ItemId = 0;
    Money Quantity; // out
    Money Value;    // as stored: zero or negative
    bool Gone = false; // the item was deleted since: nothing is left to cost it from
};

// The cost of one stock line at its place in the item's history, by first-in first-out or by
// moving average (StockValuation 0 or 1), the sort key that fixes that place, and the posting
// of an assembly. The rules write nothing except PostAssembly and apply no amount-rounding
// option to a value (the caller decides). Every statement reads only the item's own lines
// through an index on (itemid, skey).
//
// A line's place: after every line of the item with an earlier date, or the same date and a
// lower voucher id, or the same date and voucher and a lower line number. The sort key orders
// lines exactly so, which lets the statements read "the lines before" as one index range.
class StockCostingRules
{
public:
    // Receipts (in > 0) give 0: they keep the value their save gave them. Issues (in < 0 or
    // out > 0) give minus their cost; stock brought back (out < 0) gives its value, positive.
    // The sort key argument is not consulted: the place comes from date, voucher and line.
    static Money CalcIssueValue(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                Money quantityIn, Money quantityOut, const QString& sKey = QString());
    // The cost (positive) of taking the quantity out at the line's place; 0 for a valuation
    // method other than 0 or 1.
    static Money CalcCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo, Money quantity);
    static Money CalcFifoCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo, Money quantity);
    static Money CalcAverageCost(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                 Money quantity);
    // The value (positive) of stock a customer brings back: at the unit value of the latest
    // purchase-like receipt before the line, else at the item's purchase price.
    static Money CalcReturnValue(int64_t itemId, int64_t transactId, const QDate& date, int64_t itemNo,
                                 Money quantity);

    // Writes the value of a line a save queued (the stock-value queue's job). It takes its turn
    // to write before it reads the line: a line changed or deleted since the job was queued is
    // left to the job its new save queued (or to nobody), and false is returned.
    static bool ValueQueuedLine(const TCalcStockValueJob& job);

    static QString MakeSortKeyForDate(int64_t transactId, int64_t itemNo, const QDate& date);
    static QString MakeSortKey(const QString& prefix, int64_t transactId, int64_t itemNo);

    // Posts one assembly line from its product's bill of materials: each component goes out at its
    // cost, then the product comes in at the sum of those costs. Returns that sum (positive). Runs
    // as one transaction (a savepoint inside the caller's). An item without components, or a bill
    // line naming no item, is refused.
    static Money PostAssembly(int64_t transactId, int64_t itemId, const QDate& date, Money quantity);
    // Posts a stored line again with the parts it went out with instead of today's bill: each in
    // its stored quantity and order, costed anew at its place, except a part deleted since, which
    // keeps its stored value (nothing is left to cost it from).
    static Money PostAssemblyAsPosted(int64_t transactId, int64_t itemId, const QDate& date, Money quantity,
                                      const std::vector<TAssemblyPostedPart>& parts);

    // Raises AppError with a message for the user when StockValuation is neither 0 nor 1; the
    // queue and the recalculations call it before they write costs.
    static void CheckStockValuation();
};

inline const QString kBadStockValuationMessage =
    QStringLiteral("재고 평가방법 설정이 올바르지 않습니다. 환경설정에서 선입선출법 또는 이동평균법을 선택하십시오.");
inline const QString kNoAssemblyPartsMessage =
    QStringLiteral("조립할 상품에 등록된 구성품이 없습니다. 상품정보에서 구성품을 먼저 등록하십시오.");
// A line of today's bill, by its number there.
inline const QString kAssemblyPartWithoutItemMessage =
    QStringLiteral("품목이 선택되지 않은 구성품목이 있어 조립/생산 전표를 저장할 수 없습니다.\r(%1의 구성품목 %2번)");
// A stored line that must go out with the parts it went out with, one of which named no item: by
// its place among them, which no bill shows.
inline const QString kAssemblyPostedPartWithoutItemMessage =
    QStringLiteral("품목이 없는 구성품목으로 조립된 줄이 있어 조립/생산 전표를 저장할 수 없습니다.\r(%1: 조립할 때 "
                   "%2번째로 출고된 구성품목)");
inline const QString kBadCostingDateMessage = QStringLiteral("입출고 날짜가 올바르지 않아 원가를 계산할 수 없습니다.");

// a × b ÷ c rounded half away from zero to 0.0001, computed exactly; 0 when c is 0.
Money MulDivMoney(Money a, Money b, Money c);
