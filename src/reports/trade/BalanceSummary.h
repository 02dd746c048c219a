#pragma once

#include "reports/common/ReportDescription.h"

// "수금집계표" and "지급집계표": per partner the balance before the period, the period's sales
// (purchases) and tax, the increase and decrease of the balance, and the balance after.
TReportDescription ReceivableSummaryReport();
TReportDescription DebtSummaryReport();

inline constexpr int kReceivableSummaryRight = 40201;
inline constexpr int kDebtSummaryRight = 50201;
