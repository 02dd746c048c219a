#pragma once

#include "data/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

// The result of a query as a forward cursor over the prepared statement: it stands on the
// first row after opening (or at Eof), Next() moves on. Fields are read by position or by
// name (names compare without case, as the database's do). Reading does not copy rows, so
// a report can stream a million rows without holding them.
class DataSet
{
public:
    DataSet() = default;
    explicit DataSet(PreparedStatement statement);
    DataSet(DataSet&&) noexcept = default;
    DataSet& operator=(DataSet&&) noexcept = default;

    bool Eof() const { return m_eof; }
    void Next();

    int FieldCount() const { return m_fieldCount; }
    QString FieldName(int index) const;
    // Raises DbError when the result has no such column.
    int FieldIndex(const QString& name) const;
    bool HasField(const QString& name) const;

    // How the current row holds a field, as the database stored it (a blob reads as text).
    enum class Stored : uint8_t { Null, Integer, Real, Text };
    Stored StoredKind(int index) const;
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
    // texts. Valid until the next Next().
    QByteArrayView AsUtf8(int index) const;

    bool IsNull(const QString& name) const { return IsNull(FieldIndex(name)); }
    int64_t AsInt64(const QString& name) const { return AsInt64(FieldIndex(name)); }
    int AsInteger(const QString& name) const { return AsInteger(FieldIndex(name)); }
    Money AsMoney(const QString& name) const { return AsMoney(FieldIndex(name)); }
    QString AsString(const QString& name) const { return AsString(FieldIndex(name)); }
    bool AsBool(const QString& name) const { return AsBool(FieldIndex(name)); }
    QVariant AsVariant(const QString& name) const { return AsVariant(FieldIndex(name)); }

private:
    void checkRow(int index) const;

    PreparedStatement m_statement;
    bool m_eof = true;
    int m_fieldCount = 0;
    mutable QByteArray m_number; // AsUtf8 of a REAL value
};
