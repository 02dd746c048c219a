#pragma once

#include "ReportTable.h"
#include "reports/common/ReportDescription.h"

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// A table as one text, a row per line, so a failure shows the rows side by side.
inline std::string text(const Table& t)
{
    return TableText(t);
}

// The report's conditions and rows over a period, for the fixtures to take in.
struct ReportRowsTesting
{
    static ReportConditions period(const TReportDescription& d, QDate from, QDate to)
    {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].From = from;
        c[QStringLiteral("Date")].To = to;
        return c;
    }

    static Table rows(const TReportDescription& d, const ReportConditions& c, const QStringList& fields)
    {
        return BuildTexts(BuildReportRows(d, c), fields);
    }
    static Table rows(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
                      ShownTotals shown)
    {
        return BuildTexts(BuildReportRows(d, c, shown), fields);
    }
};
