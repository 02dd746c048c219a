#pragma once

#include "reports/common/ReportDescription.h"

// The sale and purchase summaries: the stock lines of the sale (purchase) vouchers of a period
// summed per item, per item and partner, per partner and per partner and item, with quantity,
// supply value, tax and total (and, for sales, cost of sales and profit), and group totals.
// Items (partners) without a code are never summed under another one's group.

// "상품별 매출집계표", "상품별 매출집계표(상세)", "업체별 매출집계표", "업체별 매출집계표(상세)".
TReportDescription SaleSummaryItemReport();
TReportDescription SaleSummaryItemCustomerReport();
TReportDescription SaleSummaryCustomerReport();
TReportDescription SaleSummaryCustomerItemReport();

// "상품별 매입집계표", "상품별 매입집계표(상세)", "업체별 매입집계표", "업체별 매입집계표(상세)".
TReportDescription PurchaseSummaryItemReport();
TReportDescription PurchaseSummaryItemSupplierReport();
TReportDescription PurchaseSummarySupplierReport();
TReportDescription PurchaseSummarySupplierItemReport();
