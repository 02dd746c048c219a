#pragma once

#include "reports/common/ReportDescription.h"

#include <QDate>

class TReportWindow;

// "수금명세서": the movements that lower a receivable, one row per settlement line of their
// voucher with its kind and reference.
TReportDescription ReceiveDetailReport();
// "지급명세서": the payable twin.
TReportDescription PayDetailReport();

TReportWindow* ShowReceiveDetailForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo);
// A partner id of 0 or less leaves the supplier range open.
TReportWindow* ShowPayDetailForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo);

inline constexpr int kReceiveDetailRight = 40101;
inline constexpr int kPayDetailRight = 50101;
