#pragma once

// The bare reference of a report build: its statement stepped to its end with the engine's own
// calls (sqlite3_step, sqlite3_column_*), every value the report keeps read as a careful reader
// reads it: numbers as numbers (amounts into Money), a text as the bytes the engine holds (the
// build decodes only the texts it has not seen), a date from its digits. So the ratio weighs what
// the build adds around the query: holding the rows, their texts decoded, and the totals. A field
// that is not among the columns (a ledger's own statements) is read by its stored type.

#include "reports/common/ReportRowStore.h"

#include "data/Dbacc.h"

#include <QDate>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// "yyyy-mm-dd…" read from its bytes; invalid where they are not such a date.
inline QDate BareIsoDate(const unsigned char* text, int bytes)
{
    if (!text || bytes < 10 || text[4] != '-' || text[7] != '-')
        return {};
    const auto digits = [text](int at, int count) {
        int value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

inline int ReadReportRows(const TSQLStatement& sql, const std::vector<ReportColumn>& columns)
{
    const ReportRowStore probe(columns);
    PreparedStatement statement = PrepareStatement(DBConnection(), sql);
    sqlite3_stmt* s = statement.handle();
    std::vector<std::pair<int, int>> read; // query column, its kind in the report (-1: none)
    for (int f = 0; f < sqlite3_column_count(s); ++f) {
        const int c = probe.FieldIndex(QString::fromUtf8(sqlite3_column_name(s, f)));
        read.emplace_back(f, c >= 0 ? int(columns[size_t(c)].Type) : -1);
    }
    int rows = 0;
    int64_t sink = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(s)) == SQLITE_ROW) {
        ++rows;
        for (const auto& [f, type] : read) {
            const int stored = sqlite3_column_type(s, f);
            if (stored == SQLITE_NULL)
                continue;
            if (type < 0) {
                sink += stored == SQLITE_INTEGER ? sqlite3_column_int64(s, f)
                        : stored == SQLITE_FLOAT ? int64_t(sqlite3_column_double(s, f))
                                                 : int64_t(sqlite3_column_bytes(s, f));
                continue;
            }
            switch (ColumnType(type)) {
            case ColumnType::Integer: sink += sqlite3_column_int64(s, f); break;
            case ColumnType::Money: sink += Money::fromDouble(sqlite3_column_double(s, f)).raw(); break;
            case ColumnType::Text: {
                const unsigned char* text = sqlite3_column_text(s, f);
                sink += sqlite3_column_bytes(s, f) + (text ? text[0] : 0);
                break;
            }
            case ColumnType::Date: {
                const unsigned char* text = sqlite3_column_text(s, f);
                sink += BareIsoDate(text, sqlite3_column_bytes(s, f)).toJulianDay();
                break;
            }
            }
        }
    }
    if (step != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
        std::exit(1);
    }
    return sink == -1 ? -1 : rows;
}
