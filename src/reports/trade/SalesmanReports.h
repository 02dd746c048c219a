#pragma once

#include "reports/common/ReportDescription.h"

// "사원별영업현황": per salesman the receivable before the period, raised and lowered in it and
// at its end, over the sale and receipt vouchers he handled.
TReportDescription SalesmanSummaryReport();
// "사원별업체영업현황": the same per salesman and partner of his vouchers, a subtotal per salesman.
TReportDescription SalesmanDetailReport();
// "담당별업체매출수금현황": every sales partner under the employee assigned to it, all of the
// partner's movements counted, with the receivable net of the payable at the end.
TReportDescription InchargeDetailReport();

// The salesman range of the three reports (its strip label is "lblSm").
inline const QString kSalesmanField = QStringLiteral("Sm");

inline constexpr int kSalesmanDetailRight = 200101;
inline constexpr int kSalesmanSummaryRight = 200102;
inline constexpr int kInchargeDetailRight = 200103;
