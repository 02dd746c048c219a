/*
 * Registers the trade reports by handing the function that builds each description to
 * RegisterReport, one call per report. The work is two loops over fixed lists, run in list order.
 * A further trade report needs its header included above and its function added to one of the
 * lists.
 */
#include "reports/trade/Register.h"

#include "reports/common/ReportWindow.h"
#include "reports/trade/BalanceSummary.h"
#include "reports/trade/LineLedgers.h"
#include "reports/trade/PartnerLedger.h"
#include "reports/trade/PaymentDetail.h"
#include "reports/trade/ReceivePayReports.h"
#include "reports/trade/SaleDetail.h"
#include "reports/trade/SalePurchaseBook.h"
#include "reports/trade/TradeSummary.h"
#include "reports/trade/SalesmanReports.h"
#include "reports/trade/TaxBillReports.h"

void RegisterTradeReports()
{
    // Each function is wrapped in ReportMaker so that the braced list has one element type the
    // loop can deduce.
    for (const ReportMaker& make :
         {ReportMaker(SaleDetailReport), ReportMaker(PurchaseDetailReport), ReportMaker(ReceiveDetailReport),
          ReportMaker(PayDetailReport), ReportMaker(CustomerLedgerReport), ReportMaker(SupplierLedgerReport),
          ReportMaker(ReceivableSummaryReport), ReportMaker(DebtSummaryReport), ReportMaker(SaleSummaryItemReport),
          ReportMaker(SaleSummaryItemCustomerReport), ReportMaker(SaleSummaryCustomerReport),
          ReportMaker(SaleSummaryCustomerItemReport), ReportMaker(TaxBillSummaryReport),
          ReportMaker(TaxBillDetailReport), ReportMaker(PurchaseSummaryItemReport),
          ReportMaker(PurchaseSummaryItemSupplierReport), ReportMaker(PurchaseSummarySupplierReport),
          ReportMaker(PurchaseSummarySupplierItemReport), ReportMaker(SalePurchaseByDayReport),
          ReportMaker(SalePurchaseByPartnerReport), ReportMaker(ReceivePaySummaryReport),
          ReportMaker(ReceivePayDetailReport)})
        RegisterReport(make);
    // The same step for the salesman, in-charge and remaining ledger reports; no report stands in
    // both lists.
    for (const ReportMaker& make : {ReportMaker(SalesmanSummaryReport), ReportMaker(SalesmanDetailReport),
                                    ReportMaker(InchargeDetailReport), ReportMaker(CustomerLedgerBReport),
                                    ReportMaker(BpLedgerReport)})
        RegisterReport(make);
}
