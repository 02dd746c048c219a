#pragma once

#include "data/Money.h"
#include "data/Pieces.h"
#include "data/ReportRowKind.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

// The kinds of a report column. Numbers and dates are kept as 64-bit values, texts in one
// buffer per column: no object per cell, so a million rows cost a few dozen bytes each.
enum class ColumnType : uint8_t { Integer, Money, Text, Date };

// How a report shows a number: with the amount decimals of the options, or whole.
enum class NumberFormat : uint8_t { Amount, Whole };

// The text colour of a cell that a report marks (received quantities, figures still being
// computed); the grid maps it to its colours.
enum class CellTone : uint8_t { Plain, Blue, Red };

class ReportRowStore;
inline const QString kPendingText = QStringLiteral("(계산중)");

struct ReportColumn
{
    QString Field;
    ColumnType Type = ColumnType::Text;
    NumberFormat Format = NumberFormat::Amount;
    // 0 chooses by type: numbers right, texts left.
    Qt::Alignment Align = {};
    // Texts longer than this are cut when stored; 0 keeps them whole.
    int MaxLength = 0;
    // The column's texts repeat (codes, names, dates of many rows): each distinct text is kept
    // once and the rows share it.
    bool Repeats = false;
    // What the cell shows when it is not its value ("(계산중)" for a cost not yet computed, a
    // voucher number hidden on carry-over rows): true with the text in `text`, false for the
    // value as usual.
    std::function<bool(const ReportRowStore& store, int row, QString& text)> Display;
    // The cell's text colour, read from its row.
    std::function<CellTone(const ReportRowStore& store, int row)> Tone;

    // The column's place in the report grid: its caption (none: built for the rules and totals,
    // never in the grid), its width in pixels and whether it shows until the user says otherwise.
    QString Caption;
    int Width = 64;
    bool Visible = true;
    // What a text column typically shows (a partner's name, a memo): at first opening the column is
    // that wide and its caption whole, gives way no further to the numbers, and stays in view.
    // Empty: a text column may give way to a few letters.
    QString Typical;

    bool InGrid() const { return !Caption.isEmpty(); }
    // The declaration with its grid column, shown or hidden at first.
    ReportColumn Shown(const QString& caption, int width = 64) const;
    ReportColumn Hidden(const QString& caption, int width = 64) const;

    bool IsNumeric() const { return Type == ColumnType::Integer || Type == ColumnType::Money; }
};

// The rows of one report build, column by column. Rows are only appended; total rows are
// appended after the rows of the build and dropped again by Truncate, so a total switch never
// moves a row of the build.
// The index of the field among the columns (case ignored), or -1.
int ColumnIndex(const std::vector<ReportColumn>& columns, const char* field);
// The value field's cells show kPendingText, in the tone given, while the row's state field is
// above 0 (a cost not computed yet). Both fields must be among the columns.
void MarkPendingCost(std::vector<ReportColumn>& columns, const char* valueField, const char* stateField,
                     CellTone tone = CellTone::Plain);

// Column declarations of the reports.
ReportColumn TextColumn(const char* field, int maxLength = 0, Qt::Alignment align = {});
ReportColumn IntegerColumn(const char* field);
// ",0." unless told otherwise.
ReportColumn MoneyColumn(const char* field, NumberFormat format = NumberFormat::Whole);

class ReportRowStore
{
public:
    explicit ReportRowStore(std::vector<ReportColumn> columns = {});

    const std::vector<ReportColumn>& Columns() const { return m_columns; }
    int ColumnCount() const { return int(m_columns.size()); }
    // -1 when the report has no such field (names compare without case).
    int FieldIndex(const QString& field) const;

    int RowCount() const { return int(m_kinds.size()); }
    void Reserve(int rows);
    // A new row of the kind with every cell empty (NULL); returns its index.
    int AppendRow(ReportRowKind kind = ReportRowKind::Data);
    ReportRowKind Kind(int row) const { return ReportRowKind(m_kinds[size_t(row)]); }
    // Drops every row from `rows` on.
    void Truncate(int rows);
    void Clear() { Truncate(0); }

    // The store's end, to go back to after rows were appended (total rows). Cells of rows
    // before the mark must not be rewritten in between.
    struct Mark
    {
        int rows = 0;
        std::vector<uint64_t> chars;
    };
    Mark GetMark() const;
    void Rewind(const Mark& mark);

    bool IsNull(int row, int column) const;
    void SetNull(int row, int column);
    void SetInt(int row, int column, int64_t value);
    void SetMoney(int row, int column, Money value);
    void SetText(int row, int column, QStringView text);
    // A text as UTF-8 (a query's cell): a repeating column finds a text it keeps by its bytes,
    // without decoding them again.
    void SetTextUtf8(int row, int column, QByteArrayView utf8);
    // The pieces joined, without building the joined text first.
    void SetTextParts(int row, int column, std::initializer_list<QStringView> parts);
    void SetDate(int row, int column, const QDate& date);

    // Integer and money cells as stored; NULL reads 0.
    int64_t Int(int row, int column) const;
    Money GetMoney(int row, int column) const;
    // Any cell as text: numbers as plain decimals, dates "yyyy-mm-dd"; NULL reads "".
    QString Text(int row, int column) const;
    QStringView TextView(int row, int column) const;
    QDate Date(int row, int column) const;
    // The day of a date cell or of a text cell holding "yyyy-mm-dd", as yyyymmdd; 0 when empty
    // or no date.
    int DayNumber(int row, int column) const;

    // Bytes held by the store (capacity included).
    size_t MemoryBytes() const;

private:
    static constexpr int64_t kNull = std::numeric_limits<int64_t>::min();
    static constexpr uint64_t kNullText = ~uint64_t(0);
    static constexpr int kLengthBits = 24;

    struct Storage
    {
        TPieceBlocks<int64_t> numbers; // Integer, Money (raw ticks), Date (Julian day)
        TPieceBlocks<uint64_t> spans;  // Text: place << 24 | length
        TPieceTexts chars;
        // Repeating texts: an open-addressing table of the spans kept (0: free).
        std::vector<uint64_t> shared;
        size_t sharedCount = 0;
        // The text the column's last row kept: rows in order mostly repeat the one before
        // (the same day, voucher or item), found without hashing.
        uint64_t lastShared = ~uint64_t(0);
        // The same texts by the UTF-8 bytes they were given as (SetTextUtf8): records of a
        // span and its bytes one after the other, an open-addressing table of them, their
        // count, and the place + 1 of the record last used.
        std::vector<uint64_t> byBytes;
        std::vector<char> bytes;
        size_t bytesCount = 0;
        uint32_t lastBytes = 0;
    };
    // Where the text of a span ends among the column's texts.
    static uint64_t spanEnd(uint64_t span);
    // The span of a text already kept in a repeating column, or kNullText.
    uint64_t findShared(const Storage& s, QStringView text, size_t hash) const;
    void addShared(Storage& s, uint64_t span, size_t hash);
    static void addBytes(Storage& s, QByteArrayView utf8, size_t hash, uint64_t span);
    // Forgets the texts found by their bytes (their spans may go).
    static void forgetBytes(Storage& s);
    QStringView spanText(const Storage& s, uint64_t span) const;

    std::vector<ReportColumn> m_columns;
    std::vector<Storage> m_data;
    std::vector<uint8_t> m_kinds;
    // Rows every column has room for (their pieces given back, Truncate and Rewind set it to 0).
    size_t m_roomRows = 0;
};
