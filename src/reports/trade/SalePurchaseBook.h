#pragma once

#include "reports/common/ReportDescription.h"

// The purchase and sales books: what was sold to, collected from, bought from and paid to each
// partner, per day and partner ("매입매출장(일별)", day and month totals) or per partner and day
// ("매입매출장(거래처별)", a total per partner), from the partner balance movements of vouchers.
TReportDescription SalePurchaseByDayReport();
TReportDescription SalePurchaseByPartnerReport();
