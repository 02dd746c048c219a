#pragma once

#include "reports/common/ReportDescription.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// The rows of the other receivables and payables reports (the money journal's sides 1 and 2),
// built without a window. Bounds: account groups as texts (PKId 0: open) and related items as
// (type, id, code, name) with the current master's code and name (PKId 0: open). Every value is
// bound.
struct TReceivePayEtcCondition
{
    QDate DateFrom, DateTo;
    TTaggedBound AccFrom, AccTo; // Name: the group
    TTaggedBound RefFrom, RefTo; // Type, PKId (the related id), Alias, Name
};

// The related range over journal columns (`prefix` + reftype, refalias, refname): the bound's
// "type|code|name" compared as text, or "type|code" without the name. Open bounds add nothing.
void AddRelatedRange(TSQLStatement& sql, const QString& prefix, const TTaggedBound& from, const TTaggedBound& to,
                     bool withName);

// Ledger: transactdate, RefType, RefId, RefAlias, RefName, dr, cr, bal, transactid, accname,
// name, remark.
std::vector<ReportColumn> ReceivePayEtcColumns();
TSQLStatement ReceivePayEtcStatement(const TReceivePayEtcCondition& c);
// The balance of a group before the period (every side, the stored related code), card groups
// included. A failing query raises.
Money ReceivePayEtcOpening(const QString& group, const TReceivePayEtcCondition& c);
// Per group (account group and related type) a "(전일이월)" row with its opening, then its rows
// with the running balance.
void FillReceivePayEtc(ReportRowStore& store, const TReceivePayEtcCondition& c);

// Summary: accname, RefType, RefId, RefName, dr, cr, bal; the balance runs within the group.
std::vector<ReportColumn> ReceivePayEtcSummaryColumns();
TSQLStatement ReceivePayEtcSummaryStatement(const TReceivePayEtcCondition& c);
void FillReceivePayEtcSummary(ReportRowStore& store, const TReceivePayEtcCondition& c);

// "(합계)" after each group (movement only: Σdr − Σcr) when `groupTotals`, "(누계)" last when
// `grandTotals`. A group starts at a brought-forward row, or where the group field changes for a
// report without them.
std::vector<uint32_t> ReceivePayEtcTotals(ReportRowStore& store, const std::vector<uint32_t>& rows, bool groupTotals,
                                          bool grandTotals);

// The related items found in the journal for the picker: reftype, refid, reftypetext, refalias,
// refname, once each; the find text (any case) within "code|name".
TSQLStatement ReceivePayEtcRefStatement(const QString& findText);
// The same rows whose code or name is the text (case ignored as codes are), at most two.
TSQLStatement ReceivePayEtcRefNamed(const QString& text);

inline const QString kReceivePayEtcBroughtForward = QStringLiteral("(전일이월)");
inline const QString kReceivePayEtcOpeningRemark = QStringLiteral("(초기이월)");
