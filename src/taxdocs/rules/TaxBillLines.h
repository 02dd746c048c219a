#pragma once

#include "taxdocs/rules/TaxBill.h"

#include <QDate>

#include <vector>

class Database;

// A sale offered to a bill built from chosen sales.
struct TTaxBillSale
{
    int64_t TransactId = 0;
    QDate TransactDate;
    // The sale's first item, " 외" when it has more lines; that item deleted since, the text the
    // sale keeps for that very item (RememberSaleItemText), else "(삭제된 상품)".
    QString Text;
    Money ItemPrice, Tax;
    int64_t Revision = 0; // TransactLog.Revision as read
    bool Checked = false;

    // "(yyyy-mm-dd)text supply, tax" as the sale list shows it.
    QString Caption() const;
    // What a save checks and links.
    TTaxBillSaleLink Link() const { return {TransactId, Revision, Caption()}; }
};

// The partner's sales of the period and VAT range (bill codes, from 0) that have no bill or
// belong to bill `billId`, by date and voucher; those of the bill are ticked.
std::vector<TTaxBillSale> LoadTaxBillSales(Database& db, int64_t partnerId, const QDate& from, const QDate& to,
                                           int vatFrom, int vatTo, int64_t billId);

// Keeps on the sale the text of its first item, with the item's key, as a bill names the sale: read
// again once the item is deleted. Nothing changes where the first line's item is already gone.
void RememberSaleItemText(Database& db, int64_t transactId);

// What saving bill `billId` would change that the user did not choose. Saved from the listed sales
// (those ticked): each sale linked to the bill now that the list does not show, so that the save
// leaves it out, with why; for a bill stored from sales, totals that its ticks do not explain (a sale
// of it deleted, closed away or changed since it was saved); and then the old and new totals. Saved
// as typed: each sale linked to it, which a typed bill lets go. Covered: the sales linked to the
// bill now, which its save checks are still the ones (TTaxBillSaveOptions::CoveredSales).
struct TTaxBillCoverCheck
{
    QStringList Changes;
    std::vector<int64_t> Covered;
};
TTaxBillCoverCheck CheckTaxBillCover(Database& db, int64_t billId, bool fromSales, int64_t partnerId,
                                     const QDate& from, const QDate& to, int vatFrom, int vatTo,
                                     const std::vector<TTaxBillSale>& listed);
inline const QString kTaxBillCoverQuestion =
    QStringLiteral("저장하면 이 세금계산서가 다음과 같이 바뀝니다.\n%1\n저장하시겠습니까?");
inline const QString kTaxBillSaleLeaves = QStringLiteral("%1: 이 세금계산서에서 빠집니다 (%2).");
inline const QString kTaxBillSaleOtherPartner = QStringLiteral("거래처가 바뀌었습니다");
inline const QString kTaxBillSaleOutOfPeriod = QStringLiteral("거래일자 %1이(가) 거래기간 밖입니다");
inline const QString kTaxBillSaleOtherVat = QStringLiteral("과세구분이 바뀌었습니다");
inline const QString kTaxBillSaleToTyped = QStringLiteral(
    "직접 입력하여 작성하는 세금계산서는 매출전표와 연결되지 않습니다. 이 매출전표에서 다시 발행하면 새 세금계산서가 만들어집니다");
// A sale closed into a month's archive is no longer in the place, as a deleted one is not.
inline const QString kTaxBillSalesChangedSince = QStringLiteral(
    "이 세금계산서를 저장한 뒤에 매출전표가 삭제되었거나 마감으로 옮겨졌거나 금액이 바뀌어 합계가 맞지 않습니다.");
inline const QString kTaxBillTotalsChange = QStringLiteral("공급가액 %1 → %2, 세액 %3 → %4");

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
