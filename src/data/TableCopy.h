#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Database;
struct TableDef;

// Copies between business-place files: the source is attached to the target's connection under a
// schema name and every row goes across inside the engine (INSERT ... SELECT).

// The columns of our table that the attached source table also has, and for each the source's
// value converted to our column's kind (a NULL takes our column's default, as a row appended
// without that field would). withCounter false leaves the counter out, so the rows get new keys.
// sourceAlias prefixes the source columns ("s" gives "s.[col]"). Raises AppError when the source
// lacks the table.
struct CopyColumns
{
    QStringList Targets;
    QStringList Values;
    // The source expression of one of our columns ("" when the source lacks it).
    QString ValueOf(const QString& column) const;
};
CopyColumns MatchCopyColumns(Database& target, const QString& schema, const QString& sourceTable,
                             const TableDef& def, bool withCounter = true, const QString& sourceAlias = QString());

// Copies every row of the source table into the emptied target table, ids included: each target
// column takes the source's column of the same name, a NULL leaving the target's default.
// progress(count) hears the rows copied. Returns the target's row count.
int CopyTable(Database& source, Database& target, const QString& sourceTable, const QString& targetTable,
              const std::function<void(int count)>& progress = {});
// Copies each pair as CopyTable does, all in one transaction: a failure leaves every target table
// as it was. first() runs inside that transaction before the copies (other writes that should
// share its commit); copied(index, count) hears each table's rows once it is copied.
struct TableCopyPair
{
    QString Source, Target;
};
void CopyTables(Database& source, Database& target, const std::vector<TableCopyPair>& tables,
                const std::function<void(size_t index, int count)>& copied = {},
                const std::function<void()>& first = {});
