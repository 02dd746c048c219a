#pragma once

#include "reports/common/ReportDescription.h"
#include "reports/stock/StockRules.h"

class TReportWindow;

// The stock reports as descriptions on the report base. The movement reports take the stock
// condition dialog (period, items, employees, partners); the summary and the ledger its period
// and items; the other receipts and issues their own kinds.

inline constexpr int kInventoryTrackRight = 10301;   // "입출고명세서"
inline constexpr int kInventoryTrackInRight = 10101; // "입고명세서"
inline constexpr int kInventoryTrackOutRight = 10201; // "출고명세서"
inline constexpr int kInventorySummaryRight = 10401; // "전체재고현황"
inline constexpr int kInventoryLedgerRight = 10302;  // "품목별입출고명세서"
inline constexpr int kOtherInDetailRight = 130101;   // "기타입고명세서"
inline constexpr int kOtherOutDetailRight = 150101;  // "기타출고명세서"
inline constexpr int kOtherInSummaryRight = 140101;  // "기타입고집계표"
inline constexpr int kOtherOutSummaryRight = 160101; // "기타출고집계표"

inline const QString kNothingToPrintMessage = QStringLiteral("인쇄할 데이터가 없습니다.");

TReportDescription InventoryTrackReport();
TReportDescription InventoryTrackInOutReport(StockSide side);
TReportDescription InventorySummaryReport();
TReportDescription InventoryLedgerReport();
TReportDescription OtherDetailReport(StockSide side);
TReportDescription OtherSummaryReport(StockSide side);

// The movements of one item (all items when itemId is 0) over a period: what a summary row
// opens.
TReportWindow* ShowInventoryTrackForPeriod(int64_t itemId, const QDate& dateFrom, const QDate& dateTo);

// The condition of the movement reports from their condition values.
StockCondition StockConditionOf(const ReportConditions& conditions);

// Installs the routes to the stock reports: menu and tree targets, and the item record openers.
void RegisterStockReports();
