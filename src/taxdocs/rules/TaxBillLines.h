#pragma once

#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillSales.h"

#include <vector>

// A VAT range may not mix taxed sales with zero-rated or exempt ones.
bool IsAcceptedVatRange(int vatFrom, int vatTo);
inline const QString kMixedVatRangeMessage =
    QStringLiteral("일반세액처리거래와 영세/면세율처리거래의 세금계산서를 한번에 발행할 수 없습니다.");

// The four item lines and the three totals of a bill.
struct TTaxBillLines
{
    std::array<TTaxBillItemLine, kTaxBillItemLines> Items;
    Money SupplyTotal, TaxTotal, GrandTotal;
};

// The lines of a bill built from the ticked sales: one combined line (kItemsCombined) or one
// line per sale with the rest gathered in the fourth (kItemsPerSale).
TTaxBillLines BuildTaxBillLines(const std::vector<TTaxBillSale>& sales, int itemType, int vatFrom, int vatTo);

// The totals of a typed bill: the sums of its lines' supply and tax cells, each taken in whole won as
// the bill prints it (a cell that holds no number adds nothing). Its window shows them after every
// committed cell and its save stores them, so the printed bill never claims an amount its lines do
// not add up to.
void SumTypedLines(TTaxBillLines& lines);

// A cell of row `row` of a typed bill left by whatever key or click, as Enter leaves that row: a supply
// becomes whole won and takes its tax by the VAT kind, a tax becomes whole won (none on an untaxed
// bill), a quantity or unit price makes the row's supply and tax from quantity × unit price when both
// are numbers. Then the totals from every line.
void CommitTypedCell(TTaxBillLines& lines, int row, int column, int vatType);

// Enter in column `column` of a typed bill: recomputes the rows whose needed cells are numbers
// by the VAT kind, then the totals from every line. False, with nothing changed, when the column
// computes nothing or no row has the cells it needs: one stray Enter must not zero a bill's amounts.
bool RecalcTypedLines(TTaxBillLines& lines, int column, int vatType);
// A new VAT kind of a typed bill: every row again from quantity × unit price, then the totals; false,
// with nothing changed, when no row has both.
bool RecalcTypedLinesForVat(TTaxBillLines& lines, int vatType);

// An amount of a cell: separators removed; nullopt for an empty or non-numeric text.
std::optional<Money> CellAmount(const QString& text);
// A number cell as the editor shows it: with thousands separators and every decimal it has; any
// other text as it is.
QString GroupedCellText(const QString& text);
// A number cell as it is stored: without separators, as the bills built from sales have always been
// stored; any other text as it is.
QString UngroupedCellText(const QString& text);
