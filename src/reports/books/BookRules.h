#pragma once

#include "reports/common/ReportRowStore.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

struct TBankbookRecord;
class TSQLStatement;

// The rows of the cash book and the bank reports, built without a window.

// Column declarations of the book reports.
ReportColumn TextColumn(const char* field, int maxLength = 0, Qt::Alignment align = {});
ReportColumn IntegerColumn(const char* field);
// ",0." by default.
ReportColumn MoneyColumn(const char* field, NumberFormat format = NumberFormat::Whole);

// Cash book: transactdate, transactid, AmountIn, AmountOut, AmountNet, TransactSummary, Remark.
std::vector<ReportColumn> CashBookColumns();
// The "(전일잔액)" row with the cash on hand before the period, then one row per cash movement
// with the running balance. A failing balance or movement query raises: the book is never
// shown on a balance of 0 by mistake.
void FillCashBook(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo);
// The cash movements of the period that FillCashBook reads: transactdate, transactid, pkid,
// subtransacttype, amount, transacttype, busipartname, inoutaccountname, remark.
TSQLStatement CashBookMovementStatement(const QDate& dateFrom, const QDate& dateTo);

// Bank account movements: TransactId, TransactDate, TransactType, TransactTypeText, AmountIn,
// AmountOut, AccountBalance, RefText, TrsSummary.
std::vector<ReportColumn> BankbookTrackColumns();
void FillBankbookTrack(ReportRowStore& store, int64_t bankbookId, const QDate& dateFrom, const QDate& dateTo);

// Balance per account on a day: bankbookid, bankbookalias, bankname, accountnumber,
// accountbalance. A bound with PKId 0 is open.
std::vector<ReportColumn> BankbookSummaryColumns();
TSQLStatement BankbookSummaryStatement(const QDate& day, const TBankbookRecord& from, const TBankbookRecord& to);

inline const QString kBroughtForwardCash = QStringLiteral("(전일잔액)");
inline const QString kBroughtForwardBank = QStringLiteral("전일잔액");
