#pragma once

#include "reports/common/ReportDescription.h"

#include <QStringList>

#include <string>
#include <vector>

// What the trade report tests compare: a report's rows as the grid shows them.
using Table = std::vector<QStringList>;

// A table as one text, a row per line, so a failure shows the rows side by side.
inline std::string text(const Table& t)
{
    QStringList lines;
    for (const QStringList& row : t)
        lines << row.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n')).toStdString();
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

    static Table rows(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
                      ShownTotals shown = {})
    {
        return BuildTexts(BuildReportRows(d, c, shown), fields);
    }
};
