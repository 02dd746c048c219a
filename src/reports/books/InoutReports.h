#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "비용수익명세서": the income or expense lines of a period; "비용수익집계표": their sums per
// account with group totals, a row opening the lines of its account.
TReportDescription InoutDetailReport();
TReportDescription InoutSummaryReport();

TReportWindow* ShowInoutDetail();
// Opened for one account (its kind) or, with an id of 0 or less, for every expense account.
TReportWindow* ShowInoutDetailForPeriod(int64_t accountId, const QDate& dateFrom, const QDate& dateTo);
TReportWindow* ShowInoutSummary();
TReportWindow* ShowInoutSummaryForPeriod(const QDate& dateFrom, const QDate& dateTo);

inline constexpr int kInoutDetailRight = 110101;
inline constexpr int kInoutSummaryRight = 120101;
