#pragma once

#include "data/DataSet.h"
#include "data/Database.h"

#include <QStringList>

#include <utility>
#include <vector>

// SQL held as lines with named placeholders (a name between two colons, ":transactid:").
// The placeholders are bound as parameters when the statement runs, never spliced into the
// text: a value that holds a quote, a percent sign or another placeholder's text stays a value.
// A placeholder left without a value is an error that names it.
class TSQLStatement
{
public:
    TSQLStatement() = default;
    TSQLStatement(const QString& text) { Lines.append(text); }
    TSQLStatement(const char* text) { Lines.append(QString::fromUtf8(text)); }

    QStringList Lines;
    QString Separator = QStringLiteral(";");
    QChar QuoteChar = u'\'';
    QChar DateChar = u'#';

    TSQLStatement& Add(const QString& line)
    {
        Lines.append(line);
        return *this;
    }

    // name may be given with or without its colons (":remark:" or "remark").
    TSQLStatement& SetString(const QString& name, const QString& value) { return Set(name, value); }
    TSQLStatement& SetInt64(const QString& name, int64_t value) { return Set(name, value); }
    TSQLStatement& SetCardinal(const QString& name, uint32_t value) { return Set(name, int64_t(value)); }
    TSQLStatement& SetFloat(const QString& name, double value) { return Set(name, value); }
    TSQLStatement& SetMoney(const QString& name, Money value) { return Set(name, value); }
    TSQLStatement& SetNull(const QString& name) { return Set(name, std::monostate()); }
    TSQLStatement& Set(const QString& name, const SqlValue& value);

    // The statement as written, lines joined by CR LF; placeholders stay as they are, so the
    // text shown in an error never carries a value.
    QString GetText() const;
    // The value set for a placeholder name (without colons), or nullptr.
    const SqlValue* Value(QStringView name) const;

private:
    // Few placeholders per statement: a vector searched in order beats hashing.
    std::vector<std::pair<QString, SqlValue>> m_values;
};

// The shared connection of the open business place; raises DbError when none is open.
Database& DBConnection();
Database* DBConnectionOrNull();
void SetDBConnection(Database* db);

// Prepares (from the connection's cache) and binds a statement.
PreparedStatement PrepareStatement(Database& db, const TSQLStatement& sql);

// Opens a query; failures raise DbError.
DataSet OpenDataSet(const TSQLStatement& sql);
DataSet OpenDataSet(Database& db, const TSQLStatement& sql);

// Runs a statement. Outside a transaction a failure is shown as "Error(Dbacc.ExecQuery):"
// with the database's message and the statement, and the caller carries on; inside one it
// raises, so the whole save rolls back and the user sees one message.
void ExecQuery(const TSQLStatement& sql);
void ExecQuery(Database& db, const TSQLStatement& sql);

// Runs a statement and raises on failure; returns the number of rows changed.
int ExecSQL(const TSQLStatement& sql);
int ExecSQL(Database& db, const TSQLStatement& sql);
// Runs an insert and returns the new key; raises on failure.
int64_t ExecInsert(const TSQLStatement& sql);
int64_t ExecInsert(Database& db, const TSQLStatement& sql);
// The revision a save writes over a row it loaded whole: the next after `loaded`, read by the
// query (one value) inside the save's transaction. Refused with the voucher's message when
// another save raised it meanwhile, and with goneMessage when the row is gone.
int64_t NextRevision(Database& db, const TSQLStatement& storedRevision, int64_t loaded, const QString& goneMessage);
// Keys as one JSON array ("[3,7,12]"), bound as a single value and read back by json_each, so
// the statement's text stays the same however many keys it is given.
QString JsonIdArray(const std::vector<int64_t>& ids);

// Value readers: the first column of the first row. They raise with their Korean message
// when there is no row or the value cannot be read; the Def forms return the default instead.
// "select @@identity" answers the key of the last successful insert on the connection.
int64_t QueryInteger(const TSQLStatement& sql);
int64_t QueryInteger(Database& db, const TSQLStatement& sql);
int64_t QueryIntegerDef(const TSQLStatement& sql, int64_t defaultValue);
int64_t QueryIntegerDef(Database& db, const TSQLStatement& sql, int64_t defaultValue);
Money QueryCurrency(const TSQLStatement& sql);
Money QueryCurrency(Database& db, const TSQLStatement& sql);
Money QueryCurrencyDef(const TSQLStatement& sql, Money defaultValue);
Money QueryCurrencyDef(Database& db, const TSQLStatement& sql, Money defaultValue);
QString QueryString(const TSQLStatement& sql);
QString QueryString(Database& db, const TSQLStatement& sql);
QString QueryStringDef(const TSQLStatement& sql, const QString& defaultValue);
QString QueryStringDef(Database& db, const TSQLStatement& sql, const QString& defaultValue);

inline const QString kReadIntegerError = QStringLiteral("데이터베이스에서 정수값을 읽는 도중 오류가 발생하였습니다.");
inline const QString kReadNumberError = QStringLiteral("데이터베이스에서 숫자값을 읽는 도중 오류가 발생하였습니다.");
inline const QString kReadStringError = QStringLiteral("데이터베이스에서 문자열값을 읽는 도중 오류가 발생하였습니다.");
