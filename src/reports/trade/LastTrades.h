#pragma once

#include "reports/common/ReportDescription.h"

class TReportWindow;

// "상품별 최종매출 내역" and "상품별 최종매입 내역": every item sold to one customer (bought from one
// supplier) with the date, unit price and quantity of its last line. One description for both
// sides; no right of their own, the voucher windows open them behind theirs.
TReportDescription LastSaleOfItemsReport();
TReportDescription LastPurchaseOfItemsReport();
// Open the list for the partner, modeless, in another window each time.
TReportWindow* ShowLastSaleOfItems(int64_t customerId);
TReportWindow* ShowLastPurchaseOfItems(int64_t supplierId);

// The statement of the purchase list: itemid, alias, itemname, subitemname, shortname,
// transactdate, price, quantity (the sale list's is LastSaleOfItemsStatement).
TSQLStatement LastPurchaseStatement(int64_t supplierId);
