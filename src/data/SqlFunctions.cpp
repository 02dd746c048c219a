// Functions our SQL uses that SQLite lacks, and exact replacements for sum() and total().

#include "data/Database.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>

namespace {

QString textArg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Code points that have no case: Hangul syllables and jamo, the CJK ideographs and their
// punctuation. Lower case leaves them as they are.
bool caseless(char32_t c)
{
    return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0x3130 && c <= 0x318F) || (c >= 0x4E00 && c <= 0x9FFF);
}

// True when the UTF-8 text holds only ASCII and caseless characters: its lower case is its
// ASCII letters lowered.
bool asciiOrCaseless(const unsigned char* p, int n)
{
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Three-byte sequences hold every caseless range above.
        if ((b & 0xF0) != 0xE0 || i + 2 >= n || (p[i + 1] & 0xC0) != 0x80 || (p[i + 2] & 0xC0) != 0x80 ||
            !caseless(char32_t(b & 0x0F) << 12 | char32_t(p[i + 1] & 0x3F) << 6 | char32_t(p[i + 2] & 0x3F)))
            return false;
        i += 3;
    }
    return true;
}

unsigned char asciiLower(unsigned char b)
{
    return b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
}

// Most texts are ASCII and Hangul, which lower without a trip through QString. Anything else
// takes the full Unicode mapping.
void fnLcase(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto* p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    if (!asciiOrCaseless(p, n))
        return resultText(ctx, textArg(argv[0]).toLower());
    thread_local std::string out;
    out.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        out[size_t(i)] = char(asciiLower(p[i]));
    sqlite3_result_text(ctx, out.data(), n, SQLITE_TRANSIENT);
}

// contains(text, needle): whether lcase(text) holds needle, a text already in lower case; the
// searches of the pickers, for every row without making a lower-case copy of it.
void fnContains(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const auto* h = sqlite3_value_text(argv[0]);
    const int hn = sqlite3_value_bytes(argv[0]);
    const auto* w = sqlite3_value_text(argv[1]);
    const int wn = sqlite3_value_bytes(argv[1]);
    if (!asciiOrCaseless(h, hn)) {
        const QString text = textArg(argv[0]).toLower();
        return sqlite3_result_int(ctx, text.contains(textArg(argv[1])) ? 1 : 0);
    }
    // Valid UTF-8 matches only on character boundaries, so bytes compare as characters.
    for (int i = 0; i + wn <= hn; ++i) {
        int j = 0;
        while (j < wn && asciiLower(h[i + j]) == w[j])
            ++j;
        if (j == wn)
            return sqlite3_result_int(ctx, 1);
    }
    sqlite3_result_int(ctx, 0);
}

// left, right and mid count characters (code points) on the UTF-8 text itself, so a cut never
// splits a character that takes two UTF-16 units, such as an emoji.
struct Utf8Arg
{
    const char* text;
    int bytes;
};

Utf8Arg utf8Arg(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return {p ? p : "", p ? sqlite3_value_bytes(v) : 0};
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte offset after `count` characters from `from` (the end when the text is shorter).
int skipChars(const Utf8Arg& s, int from, sqlite3_int64 count)
{
    int i = from;
    while (count > 0 && i < s.bytes) {
        ++i;
        while (i < s.bytes && isContinuation(s.text[i]))
            ++i;
        --count;
    }
    return i;
}

sqlite3_int64 charCount(const Utf8Arg& s)
{
    sqlite3_int64 n = 0;
    for (int i = 0; i < s.bytes; ++i)
        n += isContinuation(s.text[i]) ? 0 : 1;
    return n;
}

void resultSlice(sqlite3_context* ctx, const Utf8Arg& s, int from, int to)
{
    sqlite3_result_text(ctx, s.text + from, to - from, SQLITE_TRANSIENT);
}

void fnLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Utf8Arg s = utf8Arg(argv[0]);
    resultSlice(ctx, s, 0, skipChars(s, 0, std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]))));
}

void fnRight(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Utf8Arg s = utf8Arg(argv[0]);
    const sqlite3_int64 n = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
    const sqlite3_int64 total = charCount(s);
    resultSlice(ctx, s, skipChars(s, 0, std::max<sqlite3_int64>(0, total - n)), s.bytes);
}

// mid(text, start [, length]) with a 1-based start, as the Basic function.
void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const Utf8Arg s = utf8Arg(argv[0]);
    const int from = skipChars(s, 0, std::max<sqlite3_int64>(1, sqlite3_value_int64(argv[1])) - 1);
    const int to = argc > 2 ? skipChars(s, from, std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[2]))) : s.bytes;
    resultSlice(ctx, s, from, to);
}

QString numberText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

void fnCstr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_INTEGER: return resultText(ctx, QString::number(sqlite3_value_int64(argv[0])));
    case SQLITE_FLOAT: return resultText(ctx, numberText(sqlite3_value_double(argv[0])));
    default: return resultText(ctx, textArg(argv[0]));
    }
}

// A numeric value of the argument; false when it is text that is no number.
bool numericArg(sqlite3_value* v, double& out)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER: out = double(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: out = sqlite3_value_double(v); return true;
    default: return false;
    }
}

void fnCcur(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numericArg(argv[0], d))
        return sqlite3_result_error(ctx, "ccur: not a number", -1);
    sqlite3_result_double(ctx, double(std::llround(d * 10000.0)) / 10000.0);
}

// Basic's CInt rounds halves to even.
void fnCint(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    double d = 0;
    if (!numericArg(argv[0], d))
        return sqlite3_result_error(ctx, "cint: not a number", -1);
    sqlite3_result_int64(ctx, sqlite3_int64(std::nearbyint(d)));
}

// Exact sum: every value is taken to 0.0001 and added as an integer count of ten-thousandths.
// SQLite's aggregate context is only 8-byte aligned, so the 128-bit count must not ask for 16.
typedef __int128 Ticks __attribute__((aligned(8)));

struct ExactSum
{
    Ticks ticks;
    sqlite3_int64 count;
    bool allIntegers;
    bool initialised;
};

static_assert(alignof(ExactSum) <= 8);

ExactSum* sumState(sqlite3_context* ctx)
{
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, sizeof(ExactSum)));
    if (s && !s->initialised) {
        s->ticks = 0;
        s->count = 0;
        s->allIntegers = true;
        s->initialised = true;
    }
    return s;
}

__int128 ticksOf(sqlite3_value* v, bool& isInteger)
{
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        isInteger = true;
        return __int128(sqlite3_value_int64(v)) * 10000;
    case SQLITE_FLOAT: {
        isInteger = false;
        const double d = sqlite3_value_double(v);
        return std::isfinite(d) ? __int128(std::llround(d * 10000.0)) : 0;
    }
    default: // text that is no number counts as 0, as in the built-in sum
        isInteger = false;
        return 0;
    }
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    ExactSum* s = sumState(ctx);
    if (!s)
        return sqlite3_result_error_nomem(ctx);
    bool isInteger = false;
    s->ticks += ticksOf(argv[0], isInteger);
    s->allIntegers = s->allIntegers && isInteger;
    ++s->count;
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    ExactSum* s = sumState(ctx);
    if (!s)
        return;
    bool isInteger = false;
    s->ticks -= ticksOf(argv[0], isInteger);
    --s->count;
}

void resultSum(sqlite3_context* ctx, bool totalForm)
{
    auto* s = static_cast<ExactSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->initialised || s->count == 0) {
        if (totalForm)
            sqlite3_result_double(ctx, 0.0);
        else
            sqlite3_result_null(ctx);
        return;
    }
    if (s->allIntegers && !totalForm) {
        const __int128 units = s->ticks / 10000;
        if (units > std::numeric_limits<sqlite3_int64>::max() || units < std::numeric_limits<sqlite3_int64>::min())
            return sqlite3_result_error(ctx, "integer overflow", -1);
        return sqlite3_result_int64(ctx, sqlite3_int64(units));
    }
    // ticks / 10000 correctly rounded: the nearest double to the exact decimal sum.
    sqlite3_result_double(ctx, double(s->ticks) / 10000.0);
}

void fnRowValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* values = static_cast<RowValues*>(sqlite3_value_pointer(argv[0], kRowValuesType));
    if (!values)
        return sqlite3_result_null(ctx);
    const auto rows = values->rows;
    const auto before = [](const auto& row, int64_t id) { return row.first < id; };
    const int64_t rowid = sqlite3_value_int64(argv[1]);
    size_t& next = values->next;
    // In a walk in row order the row is the one at next, the one after it, or not wanted.
    if (next < rows.size() && rows[next].first < rowid && ++next < rows.size() && rows[next].first < rowid)
        next = size_t(std::lower_bound(rows.begin() + ptrdiff_t(next), rows.end(), rowid, before) - rows.begin());
    else if (next > 0 && rows[next - 1].first >= rowid)
        next = size_t(std::lower_bound(rows.begin(), rows.begin() + ptrdiff_t(next), rowid, before) - rows.begin());
    if (next >= rows.size() || rows[next].first != rowid)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, rows[next].second.toDouble());
}

// salelinesdigest(itemno, itemid, kind, quantity, unit price, supply, tax) over a sale's lines: what a
// bill built from the sale was built from, so a change of any line is known later. Each line is hashed
// on its own and the hashes added, so the order the engine hands the lines over in does not matter, while
// the line number inside each hash keeps two lines that swap places apart. Amounts count to 0.0001 as
// stored. The value is kept in files, so its form never changes: FNV-1a over each value's kind, length
// or amount and bytes, then the SplitMix64 finaliser, so that lines differing in one value spread apart.
struct LinesDigest
{
    sqlite3_uint64 sum;
};

struct LineHash
{
    sqlite3_uint64 h = 14695981039346656037ull;

    void bytes(const unsigned char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    }
    void value(sqlite3_int64 v)
    {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(sqlite3_uint64(v) >> (8 * i));
        bytes(b, sizeof b);
    }
    sqlite3_uint64 final() const
    {
        sqlite3_uint64 z = h + 0x9e3779b97f4a7c15ull;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
};

void linesDigestStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* d = static_cast<LinesDigest*>(sqlite3_aggregate_context(ctx, sizeof(LinesDigest)));
    if (!d)
        return sqlite3_result_error_nomem(ctx);
    LineHash line;
    for (int i = 0; i < argc; ++i) {
        // Nothing (null, a zero, an empty text) reads alike, as a voucher saved again may write one
        // for another.
        const int type = sqlite3_value_type(argv[i]);
        const unsigned char* text = type == SQLITE_TEXT ? sqlite3_value_text(argv[i]) : nullptr;
        const int n = text ? sqlite3_value_bytes(argv[i]) : 0;
        bool isInteger = false;
        const sqlite3_int64 ticks = type == SQLITE_NULL || text ? 0 : sqlite3_int64(ticksOf(argv[i], isInteger));
        const unsigned char kind = n > 0 ? 2 : ticks != 0 ? 1 : 0;
        line.bytes(&kind, 1);
        if (kind == 2) {
            // A text is its bytes after its length, so no two texts run into one another.
            line.value(n);
            line.bytes(text, size_t(n));
        } else if (kind == 1) {
            line.value(ticks);
        }
    }
    d->sum += line.final();
}

void linesDigestValue(sqlite3_context* ctx)
{
    const auto* d = static_cast<LinesDigest*>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_int64(ctx, d ? sqlite3_int64(d->sum) : 0);
}

void sumValue(sqlite3_context* ctx) { resultSum(ctx, false); }
void totalValue(sqlite3_context* ctx) { resultSum(ctx, true); }

} // namespace

void RegisterSqlFunctions(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "lcase", 1, flags, nullptr, fnLcase, nullptr, nullptr);
    sqlite3_create_function(db, "contains", 2, flags, nullptr, fnContains, nullptr, nullptr);
    sqlite3_create_function(db, "left", 2, flags, nullptr, fnLeft, nullptr, nullptr);
    sqlite3_create_function(db, "right", 2, flags, nullptr, fnRight, nullptr, nullptr);
    sqlite3_create_function(db, "mid", 2, flags, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "mid", 3, flags, nullptr, fnMid, nullptr, nullptr);
    sqlite3_create_function(db, "cstr", 1, flags, nullptr, fnCstr, nullptr, nullptr);
    sqlite3_create_function(db, "ccur", 1, flags, nullptr, fnCcur, nullptr, nullptr);
    sqlite3_create_function(db, "cint", 1, flags, nullptr, fnCint, nullptr, nullptr);
    // Holds a position between calls, so it is not deterministic; never callable from the schema.
    sqlite3_create_function(db, "row_value", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, fnRowValue, nullptr, nullptr);
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "total", 1, flags, nullptr, sumStep, totalValue, totalValue, sumInverse,
                                   nullptr);
    sqlite3_create_function(db, "salelinesdigest", 7, flags, nullptr, nullptr, linesDigestStep, linesDigestValue);
}
