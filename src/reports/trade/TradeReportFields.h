#pragma once

#include "reports/common/ReportDescription.h"

#include <QString>

class TReportWindow;

// What the trade reports share: their column kinds and the condition fields with the pickers
// narrowed to customers or suppliers.

// Any: every partner, customer or supplier.
enum class PartnerRole { Customer, Supplier, SupplierNotConsumer, Any };

// "검색기간" with the strip caption.
ConditionField PeriodField(const QString& stripCaption);
// A partner range ("검색업체") whose picker lists the role's partners; "(전체업체)" when open.
ConditionField PartnerRangeField(const QString& name, PartnerRole role, const QString& stripCaption);
// One partner that must be chosen before the report is built.
ConditionField PartnerField(const QString& name, PartnerRole role, const QString& stripCaption,
                            const QString& requiredMessage);
ConditionField ItemRangeField(const QString& stripCaption);
ConditionField InchargeRangeField(const QString& stripCaption);

inline const QString kDateField = QStringLiteral("Date");
inline const QString kItemField = QStringLiteral("Item");
inline const QString kInchargeField = QStringLiteral("Incharge");

// The report's conditions for one partner (its record condition) over a period. A partner that
// is gone keeps its id with empty texts, so the report is empty; an id of 0 or less leaves the
// partner open.
ReportConditions PartnerPeriodConditions(const TReportDescription& description, int64_t partnerId,
                                         const QDate& dateFrom, const QDate& dateTo);

// Opens the report for one partner over a period (see PartnerPeriodConditions).
TReportWindow* OpenReportForPartnerPeriod(const TReportDescription& description, int64_t partnerId,
                                          const QDate& dateFrom, const QDate& dateTo);

// A report opened for one partner covers the month up to today.
void MonthUpToToday(ReportConditions& conditions);

// The code range of a partner or employee bound pair, bound ("and (col>=:name_from:)" ...).
void AddPartnerRange(TSQLStatement& sql, const QString& column, const QString& name,
                     const TBoundRange<TBusiPartRecord>& range);
void AddEmployeeRange(TSQLStatement& sql, const QString& column, const TBoundRange<TEmployee>& range);
