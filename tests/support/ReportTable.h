#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// A report's rows as texts, one list of cells per row: what report tests compare.
using Table = std::vector<QStringList>;

// A table as one text, a row per line, so a failure shows the rows side by side.
inline std::string TableText(const Table& t)
{
    QStringList lines;
    for (const QStringList& row : t)
        lines << row.join(QStringLiteral(" | "));
    return lines.join(QLatin1Char('\n')).toStdString();
}
