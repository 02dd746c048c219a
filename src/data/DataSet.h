#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <vector>

struct sqlite3_value;

// The result of a query as a forward cursor over the prepared statement: it stands on the
// first row after opening (or at Eof), Next() moves on. Fields are read by position or by
// name (names compare without case, as the database's do). Reading does not copy rows, so
// a report can stream a million rows without holding them.
//
// When its connection begins a transaction or writes outside one while the cursor is still in the
// middle of its rows, it reads the rows still to come into memory, so that the save never waits for
// its turn with this read open (see Database). It then goes on with the rows as they were before
// that save; a failure while it read them ahead is raised by the Next() that reaches it.
class DataSet
{
    friend struct DataSetCell;

public:
    DataSet() = default;
    explicit DataSet(PreparedStatement statement);
    ~DataSet();
    DataSet(DataSet&& other) noexcept;
    DataSet& operator=(DataSet&& other) noexcept;

    bool Eof() const { return m_eof; }
    void Next();

    int FieldCount() const { return m_fieldCount; }
    QString FieldName(int index) const;
    // Raises DbError when the result has no such column.
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const;

    // How the current row holds a field, as the database stored it (a blob reads as text).
    enum class Stored : uint8_t { Null, Integer, Real, Text };
    // The field as stored, read once: its kind, and the one of its values that kind holds.
    struct StoredValue
    {
        Stored Kind = Stored::Null;
        int64_t Integer = 0;
        double Real = 0;
        QByteArrayView Utf8;
    };
    StoredValue StoredAt(int index) const;
    // The fields of the current row as StoredAt reads them, `into[i]` for `fields[i]`: the row
    // checked once, for a reader of every cell of many rows.
    void StoredRow(const int* fields, size_t count, StoredValue* into) const;
    bool IsNull(int index) const;
    int64_t AsInt64(int index) const;
    // A Real field's value as stored.
    double AsReal(int index) const;
    int AsInteger(int index) const { return int(AsInt64(index)); }
    Money AsMoney(int index) const;
    QString AsString(int index) const;
    // Booleans are stored 1/0; anything not zero is true.
    bool AsBool(int index) const { return AsInt64(index) != 0; }
    QVariant AsVariant(int index) const;
    // The text AsString gives, as UTF-8, without making a QString: for readers that keep many
    // texts. Valid until the next Next() or the connection's next write.
    QByteArrayView AsUtf8(int index) const;

    bool IsNull(const QString& name) const { return IsNull(FieldIndex(name)); }
    int64_t AsInt64(const QString& name) const { return AsInt64(FieldIndex(name)); }
    int AsInteger(const QString& name) const { return AsInteger(FieldIndex(name)); }
    Money AsMoney(const QString& name) const { return AsMoney(FieldIndex(name)); }
    QString AsString(const QString& name) const { return AsString(FieldIndex(name)); }
    bool AsBool(const QString& name) const { return AsBool(FieldIndex(name)); }
    QVariant AsVariant(const QString& name) const { return AsVariant(FieldIndex(name)); }

private:
    friend class Database;
    void checkRow(int index) const;
    // Called by the connection before it writes: the current row and the rest are copied and the
    // statement is reset, which lets its read lock go.
    void readRest() noexcept;
    void follow();
    void unfollow();
    void takeFrom(DataSet& other) noexcept;
    void freeRows() noexcept;
    // The field of the current row read ahead, or null while the cursor reads its statement.
    sqlite3_value* ahead(int index) const
    {
        return m_readAhead ? m_ahead[m_aheadAt * size_t(m_fieldCount) + size_t(index)] : nullptr;
    }
    int columnType(int index) const;
    int64_t columnInt64(int index) const;
    double columnDouble(int index) const;
    QByteArrayView columnUtf8(int index) const;

    // The connection reads ahead for a cursor held const as well: what that changes is mutable.
    mutable PreparedStatement m_statement;
    bool m_eof = true;
    int m_fieldCount = 0;
    mutable QByteArray m_number; // AsUtf8 of a REAL value
    mutable Database* m_db = nullptr; // the connection whose open cursors list this one
    mutable bool m_readAhead = false;
    mutable std::vector<sqlite3_value*> m_ahead; // rows read ahead, field by field, the current row first
    mutable size_t m_aheadRows = 0;
    size_t m_aheadAt = 0;
    mutable std::exception_ptr m_aheadError;
};

// A cell of the row a statement stands on, read as a data set reads its fields (the same values,
// the same refusals), for a caller that steps a statement of its own. CellUtf8 writes a REAL's
// text into `number`, which the view then points into.
int64_t CellInt64(sqlite3_stmt* stmt, int column);
Money CellMoney(sqlite3_stmt* stmt, int column);
QByteArrayView CellUtf8(sqlite3_stmt* stmt, int column, QByteArray& number);
