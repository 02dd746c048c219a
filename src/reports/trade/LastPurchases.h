#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "상품별 최종매입 내역": every item bought from one supplier with the date, unit price and
// quantity of its last purchase line.
TReportDescription LastPurchaseOfItemsReport();
// Opens the list for the supplier; the purchase editors call it with their supplier.
TReportWindow* ShowLastPurchaseOfItems(int64_t supplierId);

// The statement of the list: itemid, alias, itemname, subitemname, shortname, transactdate,
// price, quantity.
TSQLStatement LastPurchaseStatement(int64_t supplierId);
