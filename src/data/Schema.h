#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Database;

// The one definition of the business-place schema. The template default.dat, the test
// databases and the checks of the template are all made from it, so they cannot drift apart.

enum class ColumnType {
    Counter, // INTEGER PRIMARY KEY AUTOINCREMENT: a deleted key never comes back
    Integer,
    Real,    // amounts, prices, quantities: written already rounded to 0.0001
    Text,    // COLLATE NOCASE, as the original engine compared text
    Boolean, // 1/0, never NULL
    // Declared REAL, as the table always was, but holding a printed cell's text: a number, or "" or
    // any other text the cell shows. Copied as stored: a conversion would print 0 in an empty cell.
    Cell,
};

struct ColumnDef
{
    QString name;
    ColumnType type;
};

struct TableDef
{
    QString name; // as the program spells it; SQL names are case-insensitive
    std::vector<ColumnDef> columns;
};

struct IndexDef
{
    QString name;
    QString table;
    QString columns; // "itemid, skey"
    bool unique = false;
    QString where;   // a partial index's condition
};

inline const QString kCurrentDbVersion = QStringLiteral("4.0.14.140");

const std::vector<TableDef>& SchemaTables();
const std::vector<IndexDef>& SchemaIndexes();
const TableDef* FindTable(const QString& name);
// A table an upgrade step makes: an older place may lack it.
bool MadeByUpgradeStep(const QString& table);

// SQLite's type text of a column ("TEXT COLLATE NOCASE", ...).
QString ColumnTypeSql(ColumnType type);
QString CreateTableSql(const TableDef& table);
QString CreateIndexSql(const IndexDef& index);

// Creates every table and index of the current schema in an empty database.
void CreateSchema(Database& db);
// Refuses, with DbUnusableError, a file that holds no business database, lacks one of its
// tables, or shows damage where a quick look reaches (the first and last rows of every table).
void CheckBusinessDatabase(Database& db);
inline const QString kNotBusinessDatabaseMessage =
    QStringLiteral("%1 은(는) 사업장 데이터 파일이 아닙니다. 사업장 데이터가 있는 폴더를 지정하십시오.");

// The rows the template holds: the version row (without a key), the voucher kinds, the sale
// and purchase types and the system income/expense account.
void WriteTemplateRows(Database& db);
// Writes a new template file (replacing any file of that name).
void BuildTemplateFile(const QString& fileName);

// The separate zip-code database: its table and a small sample of addresses.
void BuildZipCodeFile(const QString& fileName);
