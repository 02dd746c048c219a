#include "data/TableCopy.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Schema.h"

#include <algorithm>
#include <cmath>
#include <future>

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
        case ColumnType::Cell: result.Values << from; break;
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

// Whether the one-column statement's first row holds a true value. The statement is prepared on
// the connection itself, not through the shared statement texts, so it may run on another thread.
bool firstRowIsTrue(Database& db, const QString& sql)
{
    PreparedStatement stmt = db.Prepare(sql);
    return stmt.Step() && sqlite3_column_int(stmt.handle(), 0) != 0;
}

// True when some row of the table holds a value the conversion of MatchCopyColumns would change:
// a NULL or non-integer in a whole-number column, a NULL, non-number or unrounded amount, a blob
// in a text column. Each test is the conversion's own expression compared with the stored value.
// The quick test above goes first: one call a row costs about half the expressions, and when it
// finds nothing, nothing needs converting. Runs on the source's own connection (schema "main").
bool anyValueToConvert(Database& source, const QString& sourceTable, const TableDef& def)
{
    // Far below the engine's limit on a function's arguments.
    constexpr qsizetype kMostQuickColumns = 100;
    QStringList tests, quick;
    QString kinds;
    for (const ColumnDef& c : def.columns) {
        const QString col = QStringLiteral("[%1]").arg(c.name);
        switch (c.type) {
        case ColumnType::Counter: // the row key: always a whole number
        case ColumnType::Cell: break;  // goes across as stored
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
        sqlite3_create_function(source.Handle(), "tessaro_may_need_conversion", -1,
                                SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr, &mayNeedConversion,
                                nullptr, nullptr) == SQLITE_OK &&
        !firstRowIsTrue(source, QStringLiteral("select exists (select 1 from main.[%1] where "
                                               "tessaro_may_need_conversion('%2', %3))")
                                    .arg(sourceTable, kinds, quick.join(QStringLiteral(", ")))))
        return false;
    return firstRowIsTrue(source, QStringLiteral("select exists (select 1 from main.[%1] where %2)")
                                      .arg(sourceTable, tests.join(QStringLiteral(" or "))));
}

// How one table goes across. A source made by this program has our columns and, nearly always,
// nothing to convert: its rows then go across as stored, record by record and index by index,
// instead of each being built again, which costs several times the check of every value.
struct TablePlan
{
    const TableDef* def = nullptr;
    QString sourceTable;
    QString convertingSql; // empty when the source shares no column with ours
    bool asStored = false;
};

TablePlan planTable(Database& target, const QString& sourceTable, const TableDef& def)
{
    TablePlan plan{&def, sourceTable};
    const CopyColumns columns = MatchCopyColumns(target, QStringLiteral("importsrc"), sourceTable, def);
    if (columns.Targets.isEmpty())
        return plan;
    const bool users = def.name.compare(QStringLiteral("chmod"), Qt::CaseInsensitive) == 0;
    const QString userColumn = users ? columns.ValueOf(QStringLiteral("EmpId")) : QString();
    plan.convertingSql = QStringLiteral("insert into main.[%1] (%2) select %3 from importsrc.[%4]")
                             .arg(def.name, columns.Targets.join(QStringLiteral(", ")),
                                  columns.Values.join(QStringLiteral(", ")), sourceTable);
    // A user row below 0 is a hidden administrator of an old database: it never comes along.
    if (!userColumn.isEmpty())
        plan.convertingSql += QStringLiteral(" where %1 >= 0").arg(userColumn);
    plan.asStored = userColumn.isEmpty() && declaredColumns(target, QStringLiteral("importsrc"), sourceTable) ==
                                                declaredColumns(target, QStringLiteral("main"), def.name);
    return plan;
}

// Empties the target table and copies the attached source's rows into it; returns the rows copied.
// needsConverting is asked only after a copy as stored, which it may undo.
int copyTable(Database& target, const TablePlan& plan, const std::function<bool()>& needsConverting)
{
    const QString emptying = QStringLiteral("delete from main.[%1]").arg(plan.def->name);
    ExecSQL(target, TSQLStatement(emptying));
    if (plan.convertingSql.isEmpty())
        return 0;
    if (plan.asStored) {
        const int count = ExecSQL(target, TSQLStatement(QStringLiteral("insert into main.[%1] select * from importsrc.[%2]")
                                                            .arg(plan.def->name, plan.sourceTable)));
        if (!needsConverting())
            return count;
        ExecSQL(target, TSQLStatement(emptying));
    }
    return ExecSQL(target, TSQLStatement(plan.convertingSql));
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

    // Each table is one statement inside the engine, all of them one transaction.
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

    std::vector<TablePlan> plans;
    for (size_t i = 0; i < tables.size(); ++i)
        plans.push_back(planTable(target, tables[i].Source, *defs[i]));

    Transaction tx(target);
    // The transaction's read of the attached source, held until it ends, keeps any other
    // workstation from committing to the source in between: whatever reads it meanwhile sees the
    // rows the copy sees.
    QueryInteger(target, TSQLStatement("select count(*) from importsrc.sqlite_master"));
    if (first)
        first();

    // Checking every value reads the whole table: the source's own connection does it on another
    // thread while this one copies. It is done before the transaction ends, either way.
    std::vector<std::promise<bool>> verdicts(plans.size());
    std::vector<std::future<bool>> answers;
    for (std::promise<bool>& v : verdicts)
        answers.push_back(v.get_future());
    std::future<void> checker = std::async(std::launch::async, [&] {
        for (size_t i = 0; i < plans.size(); ++i) {
            try {
                verdicts[i].set_value(plans[i].asStored &&
                                      anyValueToConvert(source, plans[i].sourceTable, *plans[i].def));
            } catch (...) {
                verdicts[i].set_exception(std::current_exception());
            }
        }
    });

    for (size_t i = 0; i < plans.size(); ++i) {
        const int count = copyTable(target, plans[i], [&] { return answers[i].get(); });
        if (copied)
            copied(i, count);
    }
    checker.wait();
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
