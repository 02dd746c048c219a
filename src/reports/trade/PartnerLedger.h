#pragma once

#include "reports/common/ReportDescription.h"

#include "data/Dbacc.h"

#include <QDate>

class TReportWindow;

// "매출처원장" and "매입처원장": one partner's account over a period: the balance brought
// forward, each sale and receipt (purchase and payment) voucher with the running balance, the
// item lines, tax and adjustments of a sale or purchase as explanatory rows.
TReportDescription CustomerLedgerReport();
TReportDescription SupplierLedgerReport();

// What a ledger reads: the balance before the period, the item lines of the period's vouchers
// and every movement of the period.
struct LedgerStatements
{
    TSQLStatement BroughtForward, ItemLines, Movements;
};
LedgerStatements PartnerLedgerStatements(bool customer, const ReportConditions& conditions);
// The partner's receivable and payable balances (raised minus lowered) before the day, in
// that order, in one row; an empty sum is NULL.
TSQLStatement BalancesBeforeStatement(int64_t partnerId, const QDate& day);

TReportWindow* ShowCustomerLedgerForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo);
TReportWindow* ShowSupplierLedgerForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo);

inline constexpr int kCustomerLedgerRight = 20201;
inline constexpr int kSupplierLedgerRight = 30201;
