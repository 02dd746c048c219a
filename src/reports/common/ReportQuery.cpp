/*
 * Moves query results into a row store and builds range conditions for report queries.
 * AppendQueryRows matches columns by name once, then copies row by row until the data set is at
 * its end. AddCodeRange and AddItemRange append a condition and its bound values together, each
 * side of a range only when its id is positive, so an open side adds nothing.
 */
#include "reports/common/ReportQuery.h"

#include "data/BLL.h"
#include "data/Dbacc.h"

#include <vector>

int AppendQueryRows(ReportRowStore& store, DataSet& rows)
{
    struct Field
    {
        int query, column;
        ColumnType type;
    };
    std::vector<Field> map;
    std::vector<int> fields;
    for (int f = 0; f < rows.FieldCount(); ++f) {
        const int c = store.FieldIndex(rows.FieldName(f));
        if (c >= 0) {
            map.push_back({f, c, store.Columns()[size_t(c)].Type});
            fields.push_back(f);
        }
    }
    // Each cell read once as stored; a value stored as another kind than the column's is
    // converted as the data set converts it.
    std::vector<DataSet::StoredValue> cells(fields.size());
    int count = 0;
    // Reading starts at the data set's current row, so rows already passed are not appended.
    for (; !rows.Eof(); rows.Next(), ++count) {
        const int row = store.AppendRow();
        rows.StoredRow(fields.data(), fields.size(), cells.data());
        for (size_t i = 0; i < map.size(); ++i) {
            const Field& f = map[i];
            const DataSet::StoredValue& cell = cells[i];
            // AppendRow made the cell null, so a null needs no write.
            if (cell.Kind == DataSet::Stored::Null)
                continue;
            switch (f.type) {
            case ColumnType::Integer:
                store.SetInt(row, f.column, cell.Kind == DataSet::Stored::Integer ? cell.Integer : rows.AsInt64(f.query));
                break;
            case ColumnType::Money:
                store.SetMoney(row, f.column,
                               cell.Kind == DataSet::Stored::Integer ? Money::fromInt(cell.Integer)
                               : cell.Kind == DataSet::Stored::Real  ? Money::fromDouble(cell.Real)
                                                                     : rows.AsMoney(f.query));
                break;
            case ColumnType::Text:
                store.SetTextUtf8(row, f.column, cell.Kind == DataSet::Stored::Text ? cell.Utf8 : rows.AsUtf8(f.query));
                break;
            case ColumnType::Date:
                // Ten characters hold the ISO date, so a time after it is dropped: 2024-03-05
                // 10:20:00 is read as 2024-03-05. Text that is no date gives an invalid QDate,
                // which SetDate stores as null.
                store.SetDate(row, f.column, QDate::fromString(rows.AsString(f.query).left(10), Qt::ISODate));
                break;
            }
        }
    }
    return count;
}

void AddCodeRange(TSQLStatement& sql, const QString& column, const QString& name, int64_t fromId,
                  const QString& fromCode, int64_t toId, const QString& toCode)
{
    // The id decides, not the text: with a positive id an empty code is still bound. Column c.code
    // and name cust give "and (c.code>=:cust_from:)", with the value set under cust_from, without
    // the colons.
    if (fromId > 0)
        sql.Add(QStringLiteral("and (%1>=:%2_from:)").arg(column, name)).SetString(name + QStringLiteral("_from"), fromCode);
    if (toId > 0)
        sql.Add(QStringLiteral("and (%1<=:%2_to:)").arg(column, name)).SetString(name + QStringLiteral("_to"), toCode);
}

namespace {

// Compares four columns as one key: a later column counts only where the earlier ones are equal.
// The first three use the strict operator and the last the inclusive one, so the item itself is in
// the range. From (A, Bolt, M6, x), the row (A, Bolt, M8, empty) passes by the third branch, since
// M8 > M6, whatever its last column holds.
void itemBound(TSQLStatement& sql, const QString& t, const TItemRecord& item, const char* less, const char* lessEq,
               const QString& name)
{
    // coalesce() drops the columns' NOCASE collation; the bounds compare as the columns sort.
    const QString a = QStringLiteral("coalesce(%1.alias,'') collate nocase").arg(t);
    const QString n = QStringLiteral("coalesce(%1.itemname,'') collate nocase").arg(t);
    const QString s = QStringLiteral("coalesce(%1.subitemname,'') collate nocase").arg(t);
    const QString d = QStringLiteral("coalesce(%1.shortname,'') collate nocase").arg(t);
    const QString pa = QStringLiteral(":%1_a:").arg(name), pn = QStringLiteral(":%1_n:").arg(name),
                  ps = QStringLiteral(":%1_s:").arg(name), pd = QStringLiteral(":%1_d:").arg(name);
    const QString lt = QString::fromLatin1(less), le = QString::fromLatin1(lessEq);
    sql.Add(QStringLiteral("and ((%1 %9 %2) or (%1 = %2 and %3 %9 %4) or (%1 = %2 and %3 = %4 and %5 %9 %6)"
                           " or (%1 = %2 and %3 = %4 and %5 = %6 and %7 %10 %8))")
                .arg(a, pa, n, pn, s, ps, d, pd, lt, le));
    sql.SetString(name + QStringLiteral("_a"), item.Alias)
        .SetString(name + QStringLiteral("_n"), item.ItemName)
        .SetString(name + QStringLiteral("_s"), item.SubItemName)
        .SetString(name + QStringLiteral("_d"), item.ShortName);
}

} // namespace

void AddItemRange(TSQLStatement& sql, const QString& table, const TItemRecord& from, const TItemRecord& to)
{
    // The two prefixes differ so that both bounds can stand in one statement without sharing value
    // names.
    if (from.PKId > 0)
        itemBound(sql, table, from, ">", ">=", QStringLiteral("item_from"));
    if (to.PKId > 0)
        itemBound(sql, table, to, "<", "<=", QStringLiteral("item_to"));
}
