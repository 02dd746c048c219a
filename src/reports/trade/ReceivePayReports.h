#pragma once

#include "reports/common/ReportDescription.h"

// The receivable and payable balances of every partner: on one day with their net
// ("미수미지급집계"), and brought forward, moved within a period and at its end
// ("기간내미수미지급현황"). Both filter on the net, sort by a click on a column title, and read
// the database only: one grouped statement each, no work tables.
TReportDescription ReceivePaySummaryReport();
TReportDescription ReceivePayDetailReport();

// "업체표시": which partners are listed, by their net balance.
enum class NetBalanceFilter : int { All = 0, Zero = 1, NotZero = 2, Receivable = 3, Payable = 4 };
