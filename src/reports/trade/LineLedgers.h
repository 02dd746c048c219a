#pragma once

#include "reports/common/ReportDescription.h"
#include "reports/trade/PartnerLedger.h"

// "매출처원장(B)": one customer's receivable over a period with the item lines and the
// discount, extra-cost and card-fee rows under every sale voucher.
TReportDescription CustomerLedgerBReport();
// "거래처원장": one partner of any role, receivable and payable side by side with their running
// balances; the lines of its sales and purchases on request (the view switch "mnuShowDetail").
TReportDescription BpLedgerReport();
// What either ledger reads: the balances before the period, the item lines of the period's
// vouchers, every movement of the period.
LedgerStatements LineLedgerStatements(bool customer, const ReportConditions& conditions);

inline const QString kLedgerPartnerField = QStringLiteral("Bp");
inline const QString kShowDetailSwitch = QStringLiteral("mnuShowDetail");

inline constexpr int kCustomerLedgerBRight = 20202;
inline constexpr int kBpLedgerRight = 20203;
