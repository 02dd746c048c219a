#pragma once

#include "reports/common/ReportDescription.h"

// The sale summaries: the stock lines of the sale vouchers of a period summed per item
// ("상품별 매출집계표"), per item and customer ("상품별 매출집계표(상세)"), per customer
// ("업체별 매출집계표") and per customer and item ("업체별 매출집계표(상세)"), with quantity,
// supply value, tax, total, cost of sales and profit, and group totals. Items (customers)
// without a code are never summed under another one's group.
TReportDescription SaleSummaryItemReport();
TReportDescription SaleSummaryItemCustomerReport();
TReportDescription SaleSummaryCustomerReport();
TReportDescription SaleSummaryCustomerItemReport();
