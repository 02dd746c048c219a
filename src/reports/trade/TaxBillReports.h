#pragma once

#include "reports/common/ReportDescription.h"

// "세금계산서 합계표": per partner the number of documents, the supply amount and the tax of a
// period, from purchase vouchers, sale vouchers or issued tax bills, for one VAT class.
TReportDescription TaxBillSummaryReport();
// "세금계산서발행대장": the tax bills issued in a period, by date and serial, with month totals.
TReportDescription TaxBillDetailReport();

inline constexpr int kTaxBillSummaryRight = 100101;
inline constexpr int kTaxBillDetailRight = 100102;
