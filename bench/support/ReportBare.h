#pragma once

// The bare reference of a report build: its statement stepped to its end with every value the
// report keeps decoded as the report's row store decodes it (texts into UTF-16, amounts into
// Money, dates parsed), so the ratio weighs only what the build adds around the query. A field
// that is not among the columns (a ledger's own statements) is decoded by its stored type.

#include "reports/common/ReportRowStore.h"

#include "data/Dbacc.h"

#include <QDate>

#include <vector>

inline int ReadReportRows(const TSQLStatement& sql, const std::vector<ReportColumn>& columns)
{
    const ReportRowStore probe(columns);
    DataSet ds = OpenDataSet(sql);
    std::vector<std::pair<int, int>> read; // query column, its kind in the report (-1: none)
    for (int f = 0; f < ds.FieldCount(); ++f) {
        const int c = probe.FieldIndex(ds.FieldName(f));
        read.emplace_back(f, c >= 0 ? int(columns[size_t(c)].Type) : -1);
    }
    int rows = 0;
    qsizetype sink = 0;
    for (; !ds.Eof(); ds.Next(), ++rows)
        for (const auto& [f, type] : read) {
            if (ds.IsNull(f))
                continue;
            if (type < 0) {
                sink += ds.AsVariant(f).isValid() ? 1 : 0;
                continue;
            }
            switch (ColumnType(type)) {
            case ColumnType::Integer: sink += qsizetype(ds.AsInt64(f)); break;
            case ColumnType::Money: sink += qsizetype(ds.AsMoney(f).raw()); break;
            case ColumnType::Text: sink += ds.AsString(f).size(); break;
            case ColumnType::Date: sink += QDate::fromString(ds.AsString(f).left(10), Qt::ISODate).day(); break;
            }
        }
    return sink == -1 ? -1 : rows;
}
