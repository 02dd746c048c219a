#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "현금출납장": every cash movement of a period with the running balance.
TReportDescription CashTrackReport();
TReportWindow* ShowCashTrack();
TReportWindow* ShowCashTrackForPeriod(const QDate& dateFrom, const QDate& dateTo);

inline constexpr int kCashTrackRight = 60101;
