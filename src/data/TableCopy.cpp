#include "data/TableCopy.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Schema.h"

#include <algorithm>
#include <cmath>

#include <sqlite3.h>

QString CopyColumns::ValueOf(const QString& column) const
{
    for (int i = 0; i < Targets.size(); ++i)
        if (Targets[i].compare(QStringLiteral("[%1]").arg(column), Qt::CaseInsensitive) == 0)
            return Values[i];
    return QString();
}

CopyColumns MatchCopyColumns(Database& target, const QString& schema, const QString& sourceTable,
                             const TableDef& def, bool withCounter, const QString& sourceAlias)
{
    // Table names come from our fixed lists, column names from our schema and the source's own
    // catalogue.
    QStringList sourceColumns;
    for (DataSet info = OpenDataSet(
             target, TSQLStatement(QStringLiteral("pragma %1.table_info([%2])").arg(schema, sourceTable)));
         !info.Eof(); info.Next())
        sourceColumns << info.AsString(QStringLiteral("name"));
    if (sourceColumns.isEmpty())
        throw AppError(QStringLiteral("가져올 사업장에 ") + sourceTable + QStringLiteral(" 테이블이 없습니다."));

    const QString prefix = sourceAlias.isEmpty() ? QString() : sourceAlias + u'.';
    CopyColumns result;
    for (const ColumnDef& c : def.columns) {
        if (c.type == ColumnType::Counter && !withCounter)
            continue;
        const auto found = std::find_if(sourceColumns.begin(), sourceColumns.end(),
                                        [&](const QString& n) { return n.compare(c.name, Qt::CaseInsensitive) == 0; });
        if (found == sourceColumns.end())
            continue;
        const QString from = QStringLiteral("%1[%2]").arg(prefix, *found);
        result.Targets << QStringLiteral("[%1]").arg(c.name);
        switch (c.type) {
        case ColumnType::Counter: result.Values << QStringLiteral("cast(%1 as integer)").arg(from); break;
        case ColumnType::Integer:
        case ColumnType::Boolean: result.Values << QStringLiteral("coalesce(cast(%1 as integer), 0)").arg(from); break;
        // round() goes through text and costs more than the rest of the copy; a whole number,
        // most amounts and quantities, needs none.
        case ColumnType::Real:
            result.Values << QStringLiteral("coalesce(case when %1 = cast(%1 as integer) then %1 else round(%1, 4) end, 0)")
                                 .arg(from);
            break;
        case ColumnType::Text: result.Values << QStringLiteral("cast(%1 as text)").arg(from); break;
        }
    }
    return result;
}

namespace {

// A table's columns as the engine declares them: name, declared type and key position, in order.
QStringList declaredColumns(Database& db, const QString& schema, const QString& table)
{
    QStringList columns;
    for (DataSet info =
             OpenDataSet(db, TSQLStatement(QStringLiteral("pragma %1.table_info([%2])").arg(schema, table)));
         !info.Eof(); info.Next())
        columns << QStringLiteral("%1 %2 %3")
                       .arg(info.AsString(QStringLiteral("name")).toLower(),
                            info.AsString(QStringLiteral("type")).toUpper(), info.AsString(QStringLiteral("pk")));
    return columns;
}

// A quick test that is true wherever the conversion could change a value, and sometimes where it
// would not: every value not of its column's own kind, and every amount with a fraction (whether
// it is rounded is left to the exact test). The kinds come first, one letter a column: I a whole
// number, R an amount, T a text.
void mayNeedConversion(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    const unsigned char* kinds = sqlite3_value_text(argv[0]);
    const int count = sqlite3_value_bytes(argv[0]);
    for (int i = 1; i < argc && i <= count; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        bool maybe = false;
        switch (kinds[i - 1]) {
        case 'I': maybe = type != SQLITE_INTEGER; break;
        case 'R':
            if (type == SQLITE_FLOAT) {
                const double value = sqlite3_value_double(argv[i]);
                maybe = !std::isfinite(value) || std::trunc(value) != value;
            } else {
                maybe = type != SQLITE_INTEGER;
            }
            break;
        case 'T': maybe = type == SQLITE_BLOB; break;
        }
        if (maybe) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// True when some source row holds a value the conversion of MatchCopyColumns would change: a
// NULL or non-integer in a whole-number column, a NULL, non-number or unrounded amount, a blob
// in a text column. Each test is the conversion's own expression compared with the stored value.
// The quick test above goes first: one call a row costs about half the expressions, and when it
// finds nothing, nothing needs converting.
bool anyValueToConvert(Database& target, const QString& sourceTable, const TableDef& def)
{
    // Far below the engine's limit on a function's arguments.
    constexpr qsizetype kMostQuickColumns = 100;
    QStringList tests, quick;
    QString kinds;
    for (const ColumnDef& c : def.columns) {
        const QString col = QStringLiteral("[%1]").arg(c.name);
        switch (c.type) {
        case ColumnType::Counter: break; // the row key: always a whole number
        case ColumnType::Integer:
        case ColumnType::Boolean:
            tests << QStringLiteral("%1 is null or %1 is not cast(%1 as integer)").arg(col);
            kinds += u'I';
            quick << col;
            break;
        case ColumnType::Real:
            tests << QStringLiteral("%1 is null or (cast(%1 as integer) <> %1 and %1 is not round(%1, 4))").arg(col);
            kinds += u'R';
            quick << col;
            break;
        // Text sorts below every blob, so only a blob reaches the empty one.
        case ColumnType::Text:
            tests << QStringLiteral("%1 >= x''").arg(col);
            kinds += u'T';
            quick << col;
            break;
        }
    }
    if (tests.isEmpty())
        return false;
    if (quick.size() <= kMostQuickColumns &&
        sqlite3_create_function(target.Handle(), "tessaro_may_need_conversion", -1,
                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, &mayNeedConversion,
                                nullptr, nullptr) == SQLITE_OK &&
        QueryInteger(target, TSQLStatement(QStringLiteral("select exists (select 1 from importsrc.[%1] where "
                                                          "tessaro_may_need_conversion('%2', %3))")
                                               .arg(sourceTable, kinds, quick.join(QStringLiteral(", "))))) == 0)
        return false;
    return QueryInteger(target, TSQLStatement(QStringLiteral("select exists (select 1 from importsrc.[%1] where %2)")
                                                  .arg(sourceTable, tests.join(QStringLiteral(" or "))))) != 0;
}

// Empties the target table and copies the attached source's rows into it; returns the rows copied.
int copyAttached(Database& target, const QString& sourceTable, const TableDef& def)
{
    const bool users = def.name.compare(QStringLiteral("chmod"), Qt::CaseInsensitive) == 0;
    const CopyColumns columns = MatchCopyColumns(target, QStringLiteral("importsrc"), sourceTable, def);
    const QString userColumn = users ? columns.ValueOf(QStringLiteral("EmpId")) : QString();
    ExecSQL(target, TSQLStatement(QStringLiteral("delete from main.[%1]").arg(def.name)));
    if (columns.Targets.isEmpty())
        return 0;
    // A source made by this program has our columns and nothing to convert: its rows then go
    // across as stored, record by record and index by index, instead of each being built again,
    // which costs several times the check.
    if (userColumn.isEmpty() &&
        declaredColumns(target, QStringLiteral("importsrc"), sourceTable) ==
            declaredColumns(target, QStringLiteral("main"), def.name) &&
        !anyValueToConvert(target, sourceTable, def))
        return ExecSQL(target, TSQLStatement(QStringLiteral("insert into main.[%1] select * from importsrc.[%2]")
                                                 .arg(def.name, sourceTable)));
    QString sql = QStringLiteral("insert into main.[%1] (%2) select %3 from importsrc.[%4]")
                      .arg(def.name, columns.Targets.join(QStringLiteral(", ")), columns.Values.join(QStringLiteral(", ")),
                           sourceTable);
    // A user row below 0 is a hidden administrator of an old database: it never comes along.
    if (!userColumn.isEmpty())
        sql += QStringLiteral(" where %1 >= 0").arg(userColumn);
    return ExecSQL(target, TSQLStatement(sql));
}

} // namespace

void CopyTables(Database& source, Database& target, const std::vector<TableCopyPair>& tables,
                const std::function<void(size_t index, int count)>& copied, const std::function<void()>& first)
{
    std::vector<const TableDef*> defs;
    for (const TableCopyPair& t : tables) {
        const TableDef* def = FindTable(t.Target);
        if (!def)
            throw AppError(QStringLiteral("알 수 없는 테이블입니다: ") + t.Target);
        defs.push_back(def);
    }

    // The source stays open on its own connection, which holds its lock for the copy; each table
    // is one statement inside the engine, and all of them one transaction.
    ExecSQL(target, TSQLStatement("attach database :file: as importsrc").SetString("file", source.FileName()));
    struct Detach
    {
        Database& db;
        ~Detach()
        {
            try {
                ExecSQL(db, TSQLStatement("detach database importsrc"));
            } catch (const AppError&) {
            }
        }
    } detach{target};

    Transaction tx(target);
    if (first)
        first();
    for (size_t i = 0; i < tables.size(); ++i) {
        const int count = copyAttached(target, tables[i].Source, *defs[i]);
        if (copied)
            copied(i, count);
    }
    tx.Commit();
}

int CopyTable(Database& source, Database& target, const QString& sourceTable, const QString& targetTable,
              const std::function<void(int count)>& progress)
{
    CopyTables(source, target, {{sourceTable, targetTable}}, [&progress](size_t, int count) {
        if (progress)
            progress(count);
    });
    return int(QueryInteger(target, TSQLStatement(QStringLiteral("select count(*) from main.[%1]").arg(targetTable))));
}
