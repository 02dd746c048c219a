#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "계좌별잔고현황": the balance of every bank account on a day. A row traces to the movements of
// its account.
TReportDescription BankbookSummaryReport();
TReportWindow* ShowBankbookSummary();
TReportWindow* ShowBankbookSummaryForBankbook(int64_t bankbookId);

inline constexpr int kBankbookSummaryRight = 80201;
