#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "매출카드현황": card by card, the receivable the card companies owe, with the balance brought
// forward, the running balance and the totals of sales, settlements and fees.
TReportDescription CardDetailReport();
TReportWindow* ShowCardDetail();

inline constexpr int kCardDetailRight = 170101;
