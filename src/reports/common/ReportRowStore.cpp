/*
 * Keeps report rows by column: integers, money and dates as 64-bit numbers, texts as spans that
 * pack a start and a length into one number and point into the column's character buffer.
 * AppendRow makes a row of null cells, which the setters then fill; they do not check row and
 * column numbers. In columns marked Repeats, SetText and SetTextUtf8 let equal texts share one
 * span, found through tables of characters and of UTF-8 bytes. Truncate and Rewind cut the buffer,
 * so they also empty or rebuild those tables, which must not name characters past the cut.
 */
#include "reports/common/ReportRowStore.h"

#include "data/Common.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>

ReportRowStore::ReportRowStore(std::vector<ReportColumn> columns)
    : m_columns(std::move(columns)), m_data(m_columns.size())
{
}

// Where a span's text ends in the buffer: start 100 and length 5 give 105. A length beyond
// kPieceChars counts as one piece.
uint64_t ReportRowStore::spanEnd(uint64_t span)
{
    const size_t length = size_t(span & ((1u << kLengthBits) - 1));
    return (span >> kLengthBits) + std::min(length, TPieceTexts::kPieceChars);
}

int ReportRowStore::FieldIndex(const QString& field) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void ReportRowStore::Reserve(int rows)
{
    m_kinds.reserve(size_t(rows));
}

int ReportRowStore::AppendRow(ReportRowKind kind)
{
    const size_t rows = m_kinds.size() + 1;
    if (rows > m_roomRows) {
        // Room in every column first: a row cut short by a failed allocation would shift the
        // column's cells of every row after it.
        size_t room = std::numeric_limits<size_t>::max();
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (m_columns[c].Type == ColumnType::Text) {
                m_data[c].spans.reserve(rows);
                room = std::min(room, m_data[c].spans.capacity());
            } else {
                m_data[c].numbers.reserve(rows);
                room = std::min(room, m_data[c].numbers.capacity());
            }
        }
        // The smallest capacity of the columns: up to that many rows the pushes below allocate
        // nothing in them, and the check above is skipped.
        m_roomRows = room;
    }
    // This push can still fail to allocate, and stands before the columns so that nothing has been
    // added to them by then.
    m_kinds.push_back(uint8_t(kind));
    for (size_t c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].Type == ColumnType::Text)
            m_data[c].spans.push_back(kNullText);
        else
            m_data[c].numbers.push_back(kNull);
    }
    return int(m_kinds.size()) - 1;
}

void ReportRowStore::Truncate(int rows)
{
    if (rows >= RowCount())
        return;
    const size_t n = size_t(std::max(rows, 0));
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Storage& s = m_data[c];
        if (m_columns[c].Type == ColumnType::Text) {
            // Texts of the dropped rows lie at the end of the buffer unless a kept row was
            // rewritten later; keep the buffer up to the last text a kept row uses.
            uint64_t end = 0;
            // A kept row may point anywhere in the buffer, so the furthest end is looked for, not
            // the last row's: ends of 4, 9 and 7 cut the buffer at 9.
            for (size_t r = 0; r < n; ++r)
                if (s.spans[r] != kNullText)
                    end = std::max(end, spanEnd(s.spans[r]));
            s.spans.resize(n);
            s.chars.Cut(end);
            // The tables may hold spans past the cut. Emptying them costs only some sharing: the
            // kept rows have their own spans, and later texts are stored and entered anew.
            s.shared.clear();
            s.sharedCount = 0;
            s.lastShared = kNullText;
            forgetBytes(s);
        } else {
            s.numbers.resize(n);
        }
    }
    m_kinds.resize(n);
    m_roomRows = 0;
}

ReportRowStore::Mark ReportRowStore::GetMark() const
{
    Mark mark;
    mark.rows = RowCount();
    for (const Storage& s : m_data)
        mark.chars.push_back(s.chars.End());
    return mark;
}

// Unlike Truncate it takes the noted buffer ends as they are, so rows before the mark must not
// have been given new text since: it would lie past the cut. A mark with another number of columns
// is ignored.
void ReportRowStore::Rewind(const Mark& mark)
{
    if (mark.rows >= RowCount() || mark.chars.size() != m_data.size())
        return;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Storage& s = m_data[c];
        s.spans.resize(m_columns[c].Type == ColumnType::Text ? size_t(mark.rows) : 0);
        s.numbers.resize(m_columns[c].Type == ColumnType::Text ? 0 : size_t(mark.rows));
        s.chars.Cut(mark.chars[c]);
        s.lastShared = kNullText;
        forgetBytes(s);
        if (!s.shared.empty()) {
            // Keep the texts that lie before the mark.
            std::vector<uint64_t> old;
            old.swap(s.shared);
            s.sharedCount = 0;
            // Taking single slots out of an open-addressing table would break the probes that pass
            // over them, so the kept ones are entered into an empty table. The end is tested
            // before hashing, because the characters past the cut are gone.
            for (uint64_t slot : old)
                if (slot != 0 && spanEnd(slot - 1) <= s.chars.End())
                    addShared(s, slot - 1, qHash(spanText(s, slot - 1)));
        }
    }
    m_kinds.resize(size_t(mark.rows));
    m_roomRows = 0;
}

bool ReportRowStore::IsNull(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    if (m_columns[size_t(column)].Type == ColumnType::Text)
        return s.spans[size_t(row)] == kNullText;
    return s.numbers[size_t(row)] == kNull;
}

void ReportRowStore::SetNull(int row, int column)
{
    Storage& s = m_data[size_t(column)];
    if (m_columns[size_t(column)].Type == ColumnType::Text)
        s.spans[size_t(row)] = kNullText;
    else
        s.numbers[size_t(row)] = kNull;
}

// Not for text columns, whose numbers stay empty. A money column takes the value in Money's raw
// form, as GetMoney reads it back with fromRaw().
void ReportRowStore::SetInt(int row, int column, int64_t value)
{
    if (m_columns[size_t(column)].Type == ColumnType::Money)
        value = Money::fromInt(value).raw();
    m_data[size_t(column)].numbers[size_t(row)] = value;
}

void ReportRowStore::SetMoney(int row, int column, Money value)
{
    m_data[size_t(column)].numbers[size_t(row)] =
        m_columns[size_t(column)].Type == ColumnType::Money ? value.raw() : value.units();
}

QStringView ReportRowStore::spanText(const Storage& s, uint64_t span) const
{
    return QStringView(s.chars.At(span >> kLengthBits), qsizetype(span & ((1u << kLengthBits) - 1)));
}

// The mask needs a table size that is a power of two, and a search for an absent text ends only at
// a free slot. addShared provides both: it starts at 64 slots, doubles, and keeps at least half of
// them free. Different texts can meet on one probe path, so the characters are compared.
uint64_t ReportRowStore::findShared(const Storage& s, QStringView text, size_t hash) const
{
    if (s.shared.empty())
        return kNullText;
    const size_t mask = s.shared.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint64_t slot = s.shared[i];
        if (slot == 0)
            return kNullText;
        if (spanText(s, slot - 1) == text)
            return slot - 1;
    }
}

namespace {

// Puts a slot into an open-addressing table of slots (0: free), at its hash's place or the first
// free one after.
void placeSlot(std::vector<uint64_t>& table, uint64_t slot, size_t hash)
{
    const size_t mask = table.size() - 1;
    size_t i = hash & mask;
    while (table[i] != 0)
        i = (i + 1) & mask;
    table[i] = slot;
}

} // namespace

// Slots hold the span plus 1, because span 0 is a real one, the empty text at the start of the
// buffer, while 0 marks a free slot. 64 slots take 32 texts; the next gives 33 * 2 = 66 > 64, so
// 128 are made and the old texts are hashed into them again.
void ReportRowStore::addShared(Storage& s, uint64_t span, size_t hash)
{
    if ((s.sharedCount + 1) * 2 > s.shared.size()) {
        std::vector<uint64_t> old;
        old.swap(s.shared);
        s.shared.assign(std::max<size_t>(64, old.size() * 2), 0);
        s.sharedCount = 0;
        for (uint64_t slot : old)
            if (slot != 0)
                addShared(s, slot - 1, qHash(spanText(s, slot - 1)));
    }
    placeSlot(s.shared, span + 1, hash);
    ++s.sharedCount;
}

void ReportRowStore::SetText(int row, int column, QStringView text)
{
    const ReportColumn& col = m_columns[size_t(column)];
    // Cut before the lookup, so that the text is compared in the form it is stored in. The second
    // limit is the largest length the span's low bits can hold.
    if (col.MaxLength > 0 && text.size() > col.MaxLength)
        text = text.left(col.MaxLength);
    const size_t length = std::min<size_t>(size_t(text.size()), (1u << kLengthBits) - 1);
    text = text.left(qsizetype(length));
    Storage& s = m_data[size_t(column)];
    size_t hash = 0;
    if (col.Repeats) {
        if (s.lastShared != kNullText && spanText(s, s.lastShared) == text) {
            s.spans[size_t(row)] = s.lastShared;
            return;
        }
        hash = qHash(text);
        const uint64_t kept = findShared(s, text, hash);
        if (kept != kNullText) {
            s.spans[size_t(row)] = s.lastShared = kept;
            return;
        }
    }
    uint64_t place = 0;
    char16_t* to = s.chars.Add(length, place);
    // An empty view may have a null pointer, which memcpy must not be given even for no bytes.
    if (length)
        std::memcpy(to, text.data(), length * sizeof(char16_t));
    s.spans[size_t(row)] = (place << kLengthBits) | length;
    if (col.Repeats) {
        addShared(s, s.spans[size_t(row)], hash);
        s.lastShared = s.spans[size_t(row)];
    }
}

// Records carry spans into the character buffer, so they go whenever that is cut. A lastBytes of 0
// means none, since it otherwise holds a record's place plus 1.
void ReportRowStore::forgetBytes(Storage& s)
{
    s.byBytes.clear();
    s.bytes.clear();
    s.bytesCount = 0;
    s.lastBytes = 0;
}

namespace {

// A text found by its bytes is kept as a record: its span, its length in bytes, the bytes. The
// table's slot of a record holds the high half of the bytes' hash above the record's place + 1
// (0: free), so a probe reads a record only where the hashes agree.
constexpr size_t kRecordHead = sizeof(uint64_t) + sizeof(uint32_t);
constexpr uint64_t kHashHalf = 0xffffffff00000000u;

uint64_t recordSpan(const char* record)
{
    uint64_t span;
    std::memcpy(&span, record, sizeof span);
    return span;
}

QByteArrayView recordBytes(const char* record)
{
    uint32_t size;
    std::memcpy(&size, record + sizeof(uint64_t), sizeof size);
    return QByteArrayView(record + kRecordHead, size);
}

bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

// The hash of a text's bytes in a column's table: the table is the store's own and its texts are
// short (codes, names), so eight bytes at a time are folded in and the whole mixed once at the
// end, in both halves (the low one places the slot, the high one is kept in it).
size_t bytesHash(QByteArrayView bytes)
{
    constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15u;
    const char* at = bytes.data();
    size_t left = size_t(bytes.size());
    uint64_t h = uint64_t(left) * kMultiplier;
    for (; left >= 8; left -= 8, at += 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    // The last 1 to 7 bytes, padded with zeros: 11 bytes make one word of 8 and one of 3. The
    // length went in at the start, so texts that differ only in trailing zero bytes begin from
    // different values.
    if (left > 0) {
        uint64_t word = 0;
        std::memcpy(&word, at, left);
        h = (h ^ word) * kMultiplier;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdu;
    h ^= h >> 33;
    return size_t(h);
}

} // namespace

// The caller has already looked for the bytes and checked that the record's place fits 32 bits.
// When the table doubles, slots move unchanged, but the low half of the hash that places them is
// not kept in them, so the record's bytes are hashed again.
void ReportRowStore::addBytes(Storage& s, QByteArrayView utf8, size_t hash, uint64_t span)
{
    if ((s.bytesCount + 1) * 2 > s.byBytes.size()) {
        std::vector<uint64_t> old(std::max<size_t>(32, s.byBytes.size()) * 2, 0);
        old.swap(s.byBytes);
        for (uint64_t slot : old)
            if (slot != 0)
                placeSlot(s.byBytes, slot, bytesHash(recordBytes(s.bytes.data() + uint32_t(slot) - 1)));
    }
    // A place and not a pointer is kept, since the resize below may move the records.
    const uint32_t at = uint32_t(s.bytes.size());
    const uint32_t size = uint32_t(utf8.size());
    s.bytes.resize(s.bytes.size() + kRecordHead + size);
    char* record = s.bytes.data() + at;
    std::memcpy(record, &span, sizeof span);
    std::memcpy(record + sizeof span, &size, sizeof size);
    std::memcpy(record + kRecordHead, utf8.data(), size);
    placeSlot(s.byBytes, (uint64_t(hash) & kHashHalf) | (at + 1), hash);
    ++s.bytesCount;
    s.lastBytes = at + 1;
}

// Tries the last record, then the table of bytes, and decodes only when both fail. SetText may
// then still find the text by its characters, and the span it settles on is recorded under these
// bytes.
void ReportRowStore::SetTextUtf8(int row, int column, QByteArrayView utf8)
{
    Storage& s = m_data[size_t(column)];
    // Texts past 4 GB of a column's records are not worth finding again.
    const bool findable = m_columns[size_t(column)].Repeats &&
                          s.bytes.size() + kRecordHead + size_t(utf8.size()) < std::numeric_limits<uint32_t>::max();
    // The span of the record at `place` + 1 when it holds these bytes, or kNullText.
    const auto kept = [&](uint32_t place) {
        const char* record = s.bytes.data() + place - 1;
        return sameBytes(recordBytes(record), utf8) ? recordSpan(record) : kNullText;
    };
    size_t hash = 0;
    if (findable) {
        if (const uint64_t span = s.lastBytes != 0 ? kept(s.lastBytes) : kNullText; span != kNullText) {
            s.spans[size_t(row)] = span;
            return;
        }
        hash = bytesHash(utf8);
        if (!s.byBytes.empty()) {
            const size_t mask = s.byBytes.size() - 1;
            for (size_t i = hash & mask; s.byBytes[i] != 0; i = (i + 1) & mask) {
                const uint64_t slot = s.byBytes[i];
                if ((slot & kHashHalf) != (uint64_t(hash) & kHashHalf))
                    continue;
                if (const uint64_t span = kept(uint32_t(slot)); span != kNullText) {
                    s.lastBytes = uint32_t(slot);
                    s.spans[size_t(row)] = span;
                    return;
                }
            }
        }
    }
    // One decoder and buffer per thread: decoding never allocates once they have grown.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    thread_local std::vector<QChar> text;
    // UTF-8 gives at most one UTF-16 unit per byte (a character of 4 bytes becomes 2 units), so
    // the byte count bounds the decoded length.
    if (text.size() < size_t(utf8.size()))
        text.resize(size_t(utf8.size()));
    const QChar* end = decoder.appendToBuffer(text.data(), utf8);
    SetText(row, column, QStringView(text.data(), end - text.data()));
    // Has to follow SetText, which sets the span. The bytes are recorded in full while the span is
    // the text already cut to MaxLength, so the same overlong bytes find the cut text without
    // decoding.
    if (findable)
        addBytes(s, utf8, hash, s.spans[size_t(row)]);
}

// Joins the parts straight into the buffer without an intermediate string, and neither looks for
// nor enters a shared text, even in a Repeats column. Parts of 6 and 5 characters under a
// MaxLength of 8 are written as 6 and 2; parts past the limit add nothing.
void ReportRowStore::SetTextParts(int row, int column, std::initializer_list<QStringView> parts)
{
    const ReportColumn& col = m_columns[size_t(column)];
    size_t limit = col.MaxLength > 0 ? size_t(col.MaxLength) : (1u << kLengthBits) - 1;
    limit = std::min<size_t>(limit, (1u << kLengthBits) - 1);
    size_t length = 0;
    for (QStringView part : parts)
        length += size_t(part.size());
    length = std::min(length, limit);
    Storage& s = m_data[size_t(column)];
    uint64_t place = 0;
    char16_t* to = s.chars.Add(length, place);
    size_t written = 0;
    for (QStringView part : parts) {
        const size_t take = std::min<size_t>(size_t(part.size()), length - written);
        if (take)
            std::memcpy(to + written, part.data(), take * sizeof(char16_t));
        written += take;
    }
    s.spans[size_t(row)] = (place << kLengthBits) | length;
}

void ReportRowStore::SetDate(int row, int column, const QDate& date)
{
    m_data[size_t(column)].numbers[size_t(row)] = date.isValid() ? date.toJulianDay() : kNull;
}

// A null reads as 0, so a caller that must tell them apart asks IsNull. The number comes as
// stored: raw money in a money column, a Julian day in a date column.
int64_t ReportRowStore::Int(int row, int column) const
{
    const int64_t v = m_data[size_t(column)].numbers[size_t(row)];
    return v == kNull ? 0 : v;
}

Money ReportRowStore::GetMoney(int row, int column) const
{
    const int64_t v = m_data[size_t(column)].numbers[size_t(row)];
    if (v == kNull)
        return Money();
    return m_columns[size_t(column)].Type == ColumnType::Money ? Money::fromRaw(v) : Money::fromInt(v);
}

// The view points into the store's buffer, so it must not outlive the text there. Null and empty
// text both have size 0; IsNull tells them apart.
QStringView ReportRowStore::TextView(int row, int column) const
{
    const Storage& s = m_data[size_t(column)];
    const uint64_t span = s.spans[size_t(row)];
    if (span == kNullText)
        return {};
    return spanText(s, span);
}

QString ReportRowStore::Text(int row, int column) const
{
    if (IsNull(row, column))
        return QString();
    switch (m_columns[size_t(column)].Type) {
    case ColumnType::Text: return TextView(row, column).toString();
    case ColumnType::Integer: return QString::number(Int(row, column));
    case ColumnType::Money: return GetMoney(row, column).toSqlText();
    case ColumnType::Date: return Date(row, column).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QString();
}

// A text column is read through DayNumber, where 0 stands for no date: 20240305 gives 20240305 /
// 10000 = 2024, 20240305 / 100 % 100 = 3 and 20240305 % 100 = 5.
QDate ReportRowStore::Date(int row, int column) const
{
    if (m_columns[size_t(column)].Type == ColumnType::Date) {
        const int64_t v = m_data[size_t(column)].numbers[size_t(row)];
        return v == kNull ? QDate() : QDate::fromJulianDay(v);
    }
    const int day = DayNumber(row, column);
    return day ? QDate(day / 10000, day / 100 % 100, day % 100) : QDate();
}

// Year, month and day as one number that sorts as the dates do: 5 March 2024 is 20240000 + 300 + 5
// = 20240305. Date and this method call each other, but for a date column Date returns before its
// call, so they do not loop.
int ReportRowStore::DayNumber(int row, int column) const
{
    if (m_columns[size_t(column)].Type == ColumnType::Date) {
        const QDate d = Date(row, column);
        return d.isValid() ? d.year() * 10000 + d.month() * 100 + d.day() : 0;
    }
    if (m_columns[size_t(column)].Type != ColumnType::Text)
        return 0;
    return YmdDayNumber(TextView(row, column));
}

// Counts capacity, not use, so room held in reserve is included; the strings in the column
// descriptions are not.
size_t ReportRowStore::MemoryBytes() const
{
    size_t bytes = sizeof(*this) + m_kinds.capacity();
    for (const Storage& s : m_data)
        bytes += sizeof(Storage) + s.numbers.capacity() * sizeof(int64_t) + s.spans.capacity() * sizeof(uint64_t) +
                 s.chars.Bytes() + s.shared.capacity() * sizeof(uint64_t) + s.byBytes.capacity() * sizeof(uint64_t) +
                 s.bytes.capacity();
    return bytes;
}

ReportColumn TextColumn(const char* field, int maxLength, Qt::Alignment align)
{
    ReportColumn c;
    c.Field = QString::fromLatin1(field);
    c.Type = ColumnType::Text;
    c.MaxLength = maxLength;
    c.Align = align;
    return c;
}

ReportColumn IntegerColumn(const char* field)
{
    ReportColumn c;
    c.Field = QString::fromLatin1(field);
    c.Type = ColumnType::Integer;
    return c;
}

ReportColumn MoneyColumn(const char* field, NumberFormat format)
{
    ReportColumn c;
    c.Field = QString::fromLatin1(field);
    c.Type = ColumnType::Money;
    c.Format = format;
    return c;
}

ReportColumn ReportColumn::Shown(const QString& caption, int width) const
{
    ReportColumn c = *this;
    c.Caption = caption;
    c.Width = width;
    c.Visible = true;
    return c;
}

// Caption and width are kept, so the column can be made visible later without setting them again.
ReportColumn ReportColumn::Hidden(const QString& caption, int width) const
{
    ReportColumn c = Shown(caption, width);
    c.Visible = false;
    return c;
}

int ColumnIndex(const std::vector<ReportColumn>& columns, const char* field)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Field.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Both fields must be in the columns, as their indexes are used unchecked. The callbacks keep the
// index of the state column, so the columns must stay in this order afterwards.
void MarkPendingCost(std::vector<ReportColumn>& columns, const char* valueField, const char* stateField, CellTone tone)
{
    const int state = ColumnIndex(columns, stateField);
    ReportColumn& c = columns[size_t(ColumnIndex(columns, valueField))];
    c.Display = [state](const ReportRowStore& store, int row, QString& text) {
        // A null state reads as 0 and so counts as not pending; the text is then left untouched.
        if (store.Int(row, state) <= 0)
            return false;
        text = kPendingText;
        return true;
    };
    // With Plain, a Tone set earlier on the column stays in force.
    if (tone != CellTone::Plain)
        c.Tone = [state, tone](const ReportRowStore& store, int row) {
            return store.Int(row, state) > 0 ? tone : CellTone::Plain;
        };
}
