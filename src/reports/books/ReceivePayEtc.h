#pragma once

#include "reports/common/ReportDescription.h"

#include <QString>

#include <functional>

class TReportWindow;

// "기타채권채무명세서": the journal rows of the receivable and payable sides per account group,
// each group opening with its balance before the period and carrying a running balance;
// "기타채권/채무집계표": their sums per group and related item.
TReportDescription ReceivePayEtcReport();
TReportDescription ReceivePayEtcSummaryReport();
TReportWindow* ShowReceivePayEtc();
TReportWindow* ShowReceivePayEtcSummary();

inline constexpr int kReceivePayEtcRight = 180101;
inline constexpr int kReceivePayEtcSummaryRight = 180102;

// A related item of the money journal.
struct TReceivePayEtcRef
{
    int RefType = 0; // 1 partner, 2 employee, 3 credit card, 4 note
    int64_t RefId = 0;
    QString RefAlias;
    QString RefName;
};

// The related-item picker of the other receivables and payables (prompt, find text, always show,
// result; false leaves the result untouched): a related item found in the journal. The account
// group pickers are the money books' (SelectReceivePayEtcAcc).
bool SelectReceivePayEtcRef(const QString& prompt, const QString& findText, bool alwaysShow, TReceivePayEtcRef& ref);

// A related-item bound of a condition field (Tagged: PKId the related id, Type, Alias, Name)
// chosen with SelectReceivePayEtcRef and the edit's text.
bool PickReceivePayEtcRefBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&);
// The same bound named by text typed in its edit: the one related item whose code or name it is
// (ConditionField::Match).
int MatchReceivePayEtcRefBound(const QString& text, TConditionValue& value, bool to, const ReportConditions&);

