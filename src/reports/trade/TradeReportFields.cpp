/*
 * Builds the condition fields that the trade reports share and turns chosen ranges into SQL
 * conditions. A field made here carries its name into the report's conditions, where the statement
 * code looks the value up again under the same name. For a report opened on one partner,
 * PartnerPeriodConditions starts from the report's defaults and overwrites the period and the
 * partner before OpenReport gets them.
 */
#include "reports/trade/TradeReportFields.h"

#include "masters/Pickers.h"
#include "reports/common/ReportQuery.h"
#include "reports/common/ReportWindow.h"

namespace {

PickerFilter roleFilter(PartnerRole role)
{
    switch (role) {
    case PartnerRole::Customer: return PickerFilter::NotSupplier();
    case PartnerRole::Supplier: return PickerFilter::NotCustomer();
    case PartnerRole::SupplierNotConsumer: return PickerFilter::SupplierNotConsumer();
    case PartnerRole::Any: return PickerFilter::None();
    }
    // Reached only with a value outside the enum. The switch has no default, so compilers can warn
    // when a new role is not handled.
    return PickerFilter();
}

} // namespace

ConditionField PeriodField(const QString& stripCaption)
{
    return MakeCondition(ConditionKind::Period, kDateField, QStringLiteral("검색기간"), stripCaption);
}

ConditionField PartnerRangeField(const QString& name, PartnerRole role, const QString& stripCaption)
{
    ConditionField f = MakeCondition(ConditionKind::Partners, name, QStringLiteral("검색업체"), stripCaption);
    f.AllText = QStringLiteral("(전체업체)");
    f.Pick = [role](const QString&, TConditionValue& value, bool to, const ReportConditions&) {
        TBusiPartRecord& bound = to ? value.Partners.To : value.Partners.From;
        // The picker works on a copy, so a selection that is given up leaves the bound as it was.
        // The flag "to" tells which end of the range is being chosen.
        TBusiPartRecord chosen = bound;
        if (!SelectBusiPart(QString(), roleFilter(role), QString(), true, chosen))
            return false;
        bound = chosen;
        return true;
    };
    return f;
}

ConditionField PartnerField(const QString& name, PartnerRole role, const QString& stripCaption,
                            const QString& requiredMessage)
{
    // Starts from the range field to reuse its picker; only the kind and the texts are replaced.
    ConditionField f = PartnerRangeField(name, role, stripCaption);
    f.Kind = ConditionKind::Partner;
    f.AllText = QStringLiteral("(선택된 업체 없음)");
    f.RequiredMessage = requiredMessage;
    return f;
}

ConditionField ItemRangeField(const QString& stripCaption)
{
    ConditionField f = MakeCondition(ConditionKind::Items, kItemField, QStringLiteral("검색상품"), stripCaption);
    f.AllText = QStringLiteral("(전체상품)");
    return f;
}

ConditionField InchargeRangeField(const QString& stripCaption)
{
    ConditionField f = MakeCondition(ConditionKind::Employees, kInchargeField, QStringLiteral("담당사원"), stripCaption);
    f.AllText = QStringLiteral("(전체사원)");
    return f;
}

ReportConditions PartnerPeriodConditions(const TReportDescription& description, int64_t partnerId,
                                         const QDate& dateFrom, const QDate& dateTo)
{
    ReportConditions c = DefaultConditions(description);
    c[kDateField].From = dateFrom;
    c[kDateField].To = dateTo;
    // Without a partner the defaults stay in place and only the period has been changed.
    if (partnerId <= 0)
        return c;
    const ConditionField* field = FindCondition(description, description.RecordCondition);
    TConditionValue& value = c[description.RecordCondition];
    // The fallback covers a report without such a field as well as a partner that could not be
    // loaded. The bare id still marks the bound as chosen; leaving it at 0 would open the report
    // to all partners.
    if (!field || !SetConditionRow(*field, value, partnerId)) {
        TBusiPartRecord gone;
        gone.PKId = partnerId;
        value.Partners.From = gone;
        // A range needs the id at both ends, or it would stay open upwards. A single-partner field
        // has its partner in From only.
        if (!field || field->Kind == ConditionKind::Partners)
            value.Partners.To = gone;
    }
    return c;
}

TReportWindow* OpenReportForPartnerPeriod(const TReportDescription& description, int64_t partnerId,
                                          const QDate& dateFrom, const QDate& dateTo)
{
    const ReportConditions c = PartnerPeriodConditions(description, partnerId, dateFrom, dateTo);
    return OpenReport(description, &c);
}

void MonthUpToToday(ReportConditions& conditions)
{
    conditions[kDateField].To = QDate::currentDate();
    // addMonths falls back to the last day of a shorter month, so on 31 March the period starts on
    // 28 or 29 February.
    conditions[kDateField].From = QDate::currentDate().addMonths(-1);
}

void AddPartnerRange(TSQLStatement& sql, const QString& column, const QString& name,
                     const TBoundRange<TBusiPartRecord>& range)
{
    // The id of each end goes along with its code, so an end that was not chosen can be told from
    // one whose code is empty.
    AddCodeRange(sql, column, name, range.From.PKId, range.From.Alias, range.To.PKId, range.To.Alias);
}

void AddEmployeeRange(TSQLStatement& sql, const QString& column, const TBoundRange<TEmployee>& range)
{
    // The placeholder name is fixed, so one statement can hold only one employee range; a partner
    // range beside it needs a different name.
    AddCodeRange(sql, column, QStringLiteral("incharge"), range.From.PKId, range.From.Alias, range.To.PKId,
                 range.To.Alias);
}
