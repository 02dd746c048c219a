/*
 * Keeps rows as one flat run of cells: every cell adds one entry to m_kinds and one 64-bit entry
 * to m_values, so slot * columns + column addresses both. Append reads the data set's current row
 * through appendCells and takes back a row that fails halfway. Numbers sit in m_values directly,
 * while a text leaves there its place and length in m_texts, or its index in m_long. The readers
 * look at the kind first, since the 64 bits mean nothing without it.
 */
#include "data/ValueRows.h"

#include <QStringDecoder>

#include <bit>

// The slot is the row count before the append. The sizes are noted first, because an exception can
// leave a kind without its value or a text without its cell.
int TValueRows::Append(const DataSet& ds)
{
    const int slot = Slots();
    const size_t cells = m_kinds.size();
    const uint64_t textEnd = m_texts.End();
    const size_t longTexts = m_long.size();
    try {
        appendCells(ds);
    } catch (...) {
        // A row is held whole or not at all: the cells of a row cut short would shift every
        // row after it.
        m_kinds.resize(cells);
        m_values.resize(cells);
        m_texts.Cut(textEnd);
        m_long.resize(longTexts);
        throw;
    }
    return slot;
}

// The kind and the value of a cell are pushed together in every case, or the two lists would no
// longer share an index.
void TValueRows::appendCells(const DataSet& ds)
{
    // Decoded as QString::fromUtf8 decodes (a leading byte-order mark dropped, a broken sequence
    // replaced), straight into the pieces.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    for (int c = 0; c < m_columns; ++c) {
        const DataSet::StoredValue cell = ds.StoredAt(c);
        switch (cell.Kind) {
        case DataSet::Stored::Null:
            m_kinds.push_back(Null);
            m_values.push_back(0);
            break;
        case DataSet::Stored::Integer:
            m_kinds.push_back(Integer);
            m_values.push_back(uint64_t(cell.Integer));
            break;
        case DataSet::Stored::Real:
            m_kinds.push_back(Real);
            m_values.push_back(std::bit_cast<uint64_t>(cell.Real));
            break;
        case DataSet::Stored::Text: {
            const QByteArrayView bytes = cell.Utf8;
            // requiredSpace is an upper bound, so a text near the limit can go to m_long although
            // its decoded length would have fitted a span.
            const auto room = size_t(decoder.requiredSpace(bytes.size()));
            if (room > kMaxSpan) {
                m_kinds.push_back(LongText);
                m_values.push_back(m_long.size());
                m_long.push_back(QString::fromUtf8(bytes));
                break;
            }
            uint64_t place = 0;
            auto* to = reinterpret_cast<QChar*>(m_texts.Add(room, place));
            const auto length = size_t(decoder.appendToBuffer(to, bytes) - to);
            // Gives back the room the decoded text did not use, before the next Add places another
            // text behind it.
            m_texts.ShortenLast(place, length);
            m_kinds.push_back(Text);
            // The shift binds before the "|": place 5 and length 3 give 5 * 16777216 + 3 =
            // 83886083, which text() splits again.
            m_values.push_back(place << kLengthBits | length);
            break;
        }
        }
    }
}

QStringView TValueRows::text(size_t cell) const
{
    const uint64_t v = m_values[cell];
    if (m_kinds[cell] == LongText)
        return m_long[size_t(v)];
    return QStringView(m_texts.At(v >> kLengthBits), qsizetype(v & kMaxSpan));
}

DataSet::Stored TValueRows::Kind(int slot, int column) const
{
    switch (m_kinds[at(slot, column)]) {
    case Null: return DataSet::Stored::Null;
    case Integer: return DataSet::Stored::Integer;
    case Real: return DataSet::Stored::Real;
    // Text and LongText differ only in where they are kept, so both are reported as Text.
    default: return DataSet::Stored::Text;
    }
}

QVariant TValueRows::Value(int slot, int column) const
{
    const size_t cell = at(slot, column);
    switch (m_kinds[cell]) {
    case Null: return QVariant();
    case Integer: return QVariant(qint64(m_values[cell]));
    case Real: return QVariant(std::bit_cast<double>(m_values[cell]));
    default: {
        // An empty text is an empty string, not a null one, as read from the data set.
        const QStringView t = text(cell);
        return QVariant(t.isEmpty() ? QStringLiteral("") : t.toString());
    }
    }
}

// For a number the view points into scratch, so it holds only while the caller keeps scratch alive
// and unchanged.
QStringView TValueRows::TextView(int slot, int column, QString& scratch) const
{
    const size_t cell = at(slot, column);
    switch (m_kinds[cell]) {
    case Null: return {};
    case Text:
    case LongText: return text(cell);
    default: scratch = Value(slot, column).toString(); return scratch;
    }
}

double TValueRows::Number(int slot, int column) const
{
    const size_t cell = at(slot, column);
    // Integers beyond 2^53 in size may be rounded here; IntegerAt gives them exactly.
    return m_kinds[cell] == Real ? std::bit_cast<double>(m_values[cell]) : double(int64_t(m_values[cell]));
}
