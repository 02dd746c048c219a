#pragma once

#include "data/DataSet.h"
#include "data/Pieces.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <vector>

// Rows read from a statement with every value as the database stored it: numbers as numbers,
// texts in UTF-16 packed one after another in pieces (data/Pieces.h), no object per cell. A
// master table of tens of thousands of rows is held this way: it costs a few blocks instead of a
// string and a vector of values per row. A cell becomes a QVariant only when it is read.
//
// Rows are only appended; a row is found by the slot Append returned.
class TValueRows
{
public:
    explicit TValueRows(int columns = 0) : m_columns(columns) {}

    int Columns() const { return m_columns; }
    int Slots() const { return m_columns == 0 ? 0 : int(m_kinds.size() / size_t(m_columns)); }
    // Appends the data set's current row (its first Columns() fields); returns its slot. When no
    // memory is had, the rows stay as they were.
    int Append(const DataSet& ds);

    DataSet::Stored Kind(int slot, int column) const;
    // The cell as DataSet::AsVariant gives it: qint64, double, QString or nothing for NULL.
    QVariant Value(int slot, int column) const;
    // The cell's text as Value().toString() gives it, viewed where it is stored; only a number
    // makes a string, in `scratch`.
    QStringView TextView(int slot, int column, QString& scratch) const;
    // A number cell's value (Integer or Real) as a double.
    double Number(int slot, int column) const;
    // An Integer cell's value.
    int64_t IntegerAt(int slot, int column) const { return int64_t(m_values[at(slot, column)]); }

private:
    // Texts longer than a span can say are kept as strings of their own.
    static constexpr int kLengthBits = 24;
    static constexpr size_t kMaxSpan = (size_t(1) << kLengthBits) - 1;
    enum Cell : uint8_t { Null, Integer, Real, Text, LongText };

    void appendCells(const DataSet& ds);
    size_t at(int slot, int column) const { return size_t(slot) * size_t(m_columns) + size_t(column); }
    QStringView text(size_t cell) const;

    int m_columns = 0;
    TPieceBlocks<uint8_t> m_kinds;
    TPieceBlocks<uint64_t> m_values; // the number, a double's bits, or place << 24 | length
    TPieceTexts m_texts;
    std::vector<QString> m_long;
};
