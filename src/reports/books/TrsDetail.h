#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "종합전표현황": every voucher of a period, of all kinds or one, with day, month and cumulative
// totals of the amounts.
TReportDescription TrsDetailReport();
TReportWindow* ShowTrsDetail();

inline constexpr int kTrsDetailRight = 990103;
