#pragma once

#include "taxdocs/rules/TaxBillLines.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <vector>

// What the tax-bill window holds of a bill built from chosen sales, and the one rule for what it
// shows and what its save stores.
//
// The sales a stored bill covers are those it was saved with (TTaxBillCoveredSale), whether the place
// still holds them or a closing moved them into its month's archive. A covered sale is unchanged only
// while all the bill shows of it is: its date, partner, VAT kind, amounts, text and lines; one a closing
// moved is judged by the state the closing moved it with, so a change made before the closing is told
// as it would have been before. While the user's choices in the window (partner, line option, the
// ticks, a period or VAT range that leaves none of its sales out) are the stored bill's, the window
// shows the bill as stored; and while, beside that, every covered sale is unchanged and still listed
// and ticked, or archived, the save stores the lines and totals exactly as stored, texts included,
// whatever page was opened and whatever else changed, and writes nothing of its sales. Otherwise the
// lines and totals are built from the ticked sales and the archived ones the window still takes, and
// before the save of a stored bill the user is told each sale that leaves (the user's own unticks too)
// or changes and why (a deleted one by what the bill billed, an archived one as one that cannot be
// chosen again), and how the totals change.
struct TTaxBillFromSalesChoice
{
    const TTaxBill* Stored = nullptr; // the bill as read or last saved; null for a new one
    std::vector<TTaxBillCoveredSale> Cover; // what the stored bill covers
    std::vector<TTaxBillSale> Listed; // the sale list with the user's ticks
    bool ListRead = false;            // not read yet: as it will be read, each sale ticked as it is linked
    int64_t CustomerId = 0;
    QDate From, To;
    int VatFrom = 0, VatTo = 0;
    int ItemType = kItemsCombined;
};

struct TTaxBillFromSales
{
    TTaxBillLines Lines;
    std::array<int64_t, kTaxBillItemLines> ItemIds{};
    bool KeepsStored = false; // the lines and totals are the stored bill's
    // Told before the save of a stored bill; empty when nothing leaves it or changes.
    QStringList Changes;
    // The ticked sales: linked by the save, or, where it keeps the stored bill, checked as still linked
    // and as read.
    std::vector<TTaxBillSaleLink> Links;
    // What the bill covers beside its links when it is built again: the archived sales it still bills,
    // a part of closed months of an earlier release (sale 0) among them (KeptCoverRows).
    std::vector<int64_t> KeptCover;
    std::vector<int64_t> Covered;        // the sales linked to the stored bill now (CoveredSales)
};

// What the window shows: the stored bill until the user's own choices change what it covers.
TTaxBillFromSales ShownTaxBillFromSales(const TTaxBillFromSalesChoice& choice);
// What a save stores, with what the user must be told first. A covered sale that changed or went
// since the list was read, as the list shows it ticked or leaves it out for no reason, raises
// TaxBillSaleChangedError: the list is stale, and the save asks nothing before it is read again.
TTaxBillFromSales SavedTaxBillFromSales(const TTaxBillFromSalesChoice& choice);
// The sales the bill covers that a closing moved into a month's archive, as the window lists them beside
// the sales it reads: as the closing moved them, ticked while the window still takes them. None can be
// ticked by hand.
std::vector<TTaxBillSale> ClosedTaxBillSales(const TTaxBillFromSalesChoice& choice);
// A stored bill saved as typed: each covered sale, which a typed bill lets go.
QStringList TypedTaxBillChanges(const std::vector<TTaxBillCoveredSale>& cover);
// The sales linked to the bill now, of what LoadTaxBillCover read.
std::vector<int64_t> LinkedNow(const std::vector<TTaxBillCoveredSale>& cover);

inline const QString kTaxBillCoverQuestion =
    QStringLiteral("저장하면 이 세금계산서가 다음과 같이 바뀝니다.\n%1\n저장하시겠습니까?");
inline const QString kTaxBillSaleLeaves = QStringLiteral("%1: 이 세금계산서에서 빠집니다 (%2).");
inline const QString kTaxBillSaleChanged = QStringLiteral("%1: 이 세금계산서를 저장한 뒤에 바뀌었습니다 (%2).");
inline const QString kTaxBillSaleDeleted = QStringLiteral("매출전표가 삭제되었습니다");
inline const QString kTaxBillSaleLetGo = QStringLiteral("다른 곳에서 이 세금계산서와의 연결이 풀렸습니다");
inline const QString kTaxBillSaleUnticked = QStringLiteral("선택을 해제하였습니다");
inline const QString kTaxBillSaleOtherPartner = QStringLiteral("거래처가 이 세금계산서의 매출처와 다릅니다");
inline const QString kTaxBillSaleOutOfPeriod = QStringLiteral("거래일자 %1이(가) 거래기간 밖입니다");
inline const QString kTaxBillSaleOtherVat = QStringLiteral("과세구분이 부가세종류 밖입니다");
inline const QString kTaxBillClosedSaleGone = QStringLiteral("마감된 거래라서 다시 선택할 수 없습니다");
inline const QString kTaxBillSaleToTyped = QStringLiteral(
    "직접 입력하여 작성하는 세금계산서는 매출전표와 연결되지 않습니다. 이 매출전표에서 다시 발행하면 새 세금계산서가 만들어집니다");
inline const QString kTaxBillArchivedSaleToTyped = QStringLiteral(
    "직접 입력하여 작성하는 세금계산서는 매출전표와 연결되지 않습니다. 마감으로 옮겨진 매출전표는 다시 선택할 수 없습니다");
// What a bill of an earlier release billed apart from its linked sales, which no sale of the place
// explains: beyond them, it leaves; short of them (a linked sale grew), what they hold more is added.
inline const QString kTaxBillEarlierAmountLeaves = QStringLiteral(
    "이전 버전에서 저장한 금액 중 연결된 매출전표에 없는 공급가액 %1, 세액 %2이(가) 이 세금계산서에서 빠집니다.");
inline const QString kTaxBillEarlierAmountAdded = QStringLiteral(
    "연결된 매출전표에 이전 버전에서 저장한 금액보다 많은 공급가액 %1, 세액 %2이(가) 이 세금계산서에 더해집니다.");
inline const QString kTaxBillSaleNewDate = QStringLiteral("거래일자 %1 → %2");
inline const QString kTaxBillSaleNewPartner = QStringLiteral("거래처 변경");
inline const QString kTaxBillSaleNewVat = QStringLiteral("과세구분 %1 → %2");
inline const QString kTaxBillSaleNewText = QStringLiteral("품목 %1 → %2");
inline const QString kTaxBillSaleNewAmounts = QStringLiteral("공급가액 %1 → %2, 세액 %3 → %4");
inline const QString kTaxBillSaleNewLines = QStringLiteral("수량, 단가 등 품목 내역");
inline const QString kTaxBillTotalsChange = QStringLiteral("공급가액 %1 → %2, 세액 %3 → %4");
// A closed sale as the sale list shows it.
inline const QString kTaxBillClosedSaleCaption = QStringLiteral("%1 (마감)");
