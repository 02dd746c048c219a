#pragma once

#include "data/BLL.h"
#include "data/StockVouchers.h"
#include "reports/common/BoundRange.h"
#include "reports/common/InventoryCondition.h"
#include "reports/common/ReportRowStore.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

class TSQLStatement;

// The rows of the stock reports, built without a window. Every statement binds its values; the
// item bounds compare the tuple (code, name, specification, detailed specification).

inline constexpr int64_t kOpeningTransactId = -1;          // opening balances
inline constexpr int64_t kBroughtForwardTransactId = -9;   // the per-item ledger's brought-forward rows
inline const QString kOpeningLabel = QStringLiteral("(이월처리)");
inline const QString kInitialOpeningLabel = QStringLiteral("(초기이월)");
inline const QString kAdjustmentLabel = QStringLiteral("(재고조정)");
inline const QString kBroughtForwardLabel = QStringLiteral("(전일이월)");

// The condition of the movement reports: a period and four ranges (PKId 0: open).
struct StockCondition
{
    QDate DateFrom, DateTo;
    TBoundRange<TItemRecord> Items;
    TBoundRange<TEmployee> InCharge;
    TBoundRange<TBusiPartRecord> Partners;
};

// Stock movements ("입출고명세서"): transactid, transactdate, itemno, itemid, alias, itemname,
// subitemname, shortname, stockunit, quantityin, quantityout, unitprice, price, stockvaluestate,
// busipartid, busipartname, inchargeid, inchargealias, inchargename. Lines with no quantity are
// left out; opening and adjustment rows carry their label as partner.
std::vector<ReportColumn> InventoryTrackColumns();
TSQLStatement InventoryTrackStatement(const StockCondition& c);

// Receipts ("입고명세서", quantity in) or issues ("출고명세서", quantity out: the cost as a positive
// value, the sale amount and the profit of sale lines).
enum class StockSide : uint8_t { Receipts, Issues };
std::vector<ReportColumn> InventoryTrackInOutColumns(StockSide side);
TSQLStatement InventoryTrackInOutStatement(StockSide side, const StockCondition& c);
// Appends the rows of the statement; on the issue side the profit of a sale line loses its tax
// unless the stock value includes the tax (the option).
void FillInventoryTrackInOut(ReportRowStore& store, StockSide side, const StockCondition& c);

// The stock summary ("전체재고현황"), one row per item of the range: itemid, alias, itemname,
// subitemname, shortname, optimalstock, q0 (before the period), qin, qout (in it), q1, p1 (up to
// its end), p1state. One pass over the stock lines sums the three periods. Items that never had
// a stock line count as having none, so the filters list them as such.
std::vector<ReportColumn> InventorySummaryColumns();
TSQLStatement InventorySummaryStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TItemRecord>& items,
                                        StockSummaryType type, const QString& sortField, bool ascending);

// The per-item ledger ("품목별입출고명세서"): for every item with movements in the period a
// brought-forward row with its stock before the period, then its movements with the running
// quantity (quantitynet) and value (pricenet). An item is one group even when another item has
// the same code. A failing brought-forward query raises: no ledger starts from a 0 by mistake.
std::vector<ReportColumn> InventoryLedgerColumns();
TSQLStatement InventoryLedgerStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TItemRecord>& items);
void FillInventoryLedger(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo,
                         const TBoundRange<TItemRecord>& items);

// Other receipts and issues: the lines of sale and purchase vouchers whose kind is a return, a
// gift, a loan, a sample or support. Kind 1 is the return ("환입" for receipts, "환출" for
// issues), kinds 2 to 5 "기증", "대여", "샘플", "지원".
const QStringList& OtherKindTexts(StockSide side);
struct OtherKinds
{
    bool On[5] = {true, false, false, false, false};
    bool Any() const { return On[0] || On[1] || On[2] || On[3] || On[4]; }
};
// Details: transactdate, transactid, busipartid, busipartalias, busipartname, itemno, itemid,
// itemalias, itemname, subitemname, shortname, stockunit, quantity, unitprice, inouttype,
// supplyprice, tax, price, cost. Quantities of lines entered as positive are positive; the cost
// of goods issued is positive in the issue report.
std::vector<ReportColumn> OtherDetailColumns();
TSQLStatement OtherDetailStatement(StockSide side, const OtherKinds& kinds, const QDate& dateFrom, const QDate& dateTo,
                                   const TBoundRange<TBusiPartRecord>& partners, const TBoundRange<TItemRecord>& items);
// Summaries of one kind per item: itemid, itemalias, itemname, subitemname, shortname, stockunit,
// inouttype, quantity, supplyprice, tax, price, cost (the stored stock values).
std::vector<ReportColumn> OtherSummaryColumns();
TSQLStatement OtherSummaryStatement(StockSide side, const QString& kind, const QDate& dateFrom, const QDate& dateTo,
                                    const TBoundRange<TItemRecord>& items);
