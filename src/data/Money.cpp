#include "data/Money.h"

#include "data/Errors.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using i128 = __int128;

[[noreturn]] void overflow()
{
    throw MoneyError(QStringLiteral("금액이 허용 범위를 벗어났습니다."));
}

int64_t checked(i128 v)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        overflow();
    return int64_t(v);
}

// n / d rounded half away from zero.
i128 divideRounded(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r != 0) {
        i128 ar = r < 0 ? -r : r;
        i128 ad = d < 0 ? -d : d;
        if (2 * ar >= ad)
            q += ((n < 0) != (d < 0)) ? -1 : 1;
    }
    return q;
}

} // namespace

Money Money::fromInt(int64_t units)
{
    return fromRaw(checked(i128(units) * Scale));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        overflow();
    const double scaled = value * double(Scale);
    if (std::fabs(scaled) >= 9.2e18)
        overflow();
    // Half away from zero, as llround rounds, without its call on every value read: the whole
    // part fits, and the part left over is exact (the two lie within one unit of each other).
    const auto whole = static_cast<int64_t>(scaled);
    const double rest = scaled - static_cast<double>(whole);
    return fromRaw(whole + (rest >= 0.5) - (rest <= -0.5));
}

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    i128 whole = 0;
    i128 frac = 0;
    int fracDigits = 0;
    bool anyDigit = false;
    bool roundUp = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u',' && !inFraction)
            continue;
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const int digit = c.unicode() - u'0';
        if (!inFraction) {
            whole = whole * 10 + digit;
            if (whole > i128(std::numeric_limits<int64_t>::max()))
                return std::nullopt;
        } else if (fracDigits < 4) {
            frac = frac * 10 + digit;
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = digit >= 5;
            ++fracDigits;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    i128 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    if (negative)
        raw = -raw;
    if (raw > std::numeric_limits<int64_t>::max() || raw < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return fromRaw(int64_t(raw));
}

Money Money::operator+(Money other) const { return fromRaw(checked(i128(m_raw) + other.m_raw)); }
Money Money::operator-(Money other) const { return fromRaw(checked(i128(m_raw) - other.m_raw)); }
Money Money::operator-() const { return fromRaw(checked(-i128(m_raw))); }
Money Money::operator*(int64_t factor) const { return fromRaw(checked(i128(m_raw) * factor)); }

Money Money::operator*(Money other) const
{
    return fromRaw(checked(divideRounded(i128(m_raw) * other.m_raw, Scale)));
}

Money Money::operator/(Money other) const
{
    if (other.m_raw == 0)
        throw MoneyError(QStringLiteral("0으로 나눌 수 없습니다."));
    return fromRaw(checked(divideRounded(i128(m_raw) * Scale, other.m_raw)));
}

namespace {

// The amount with its decimals, written backwards into the end of a buffer and made a string
// once: grids and reports format every amount they show, and building the text a character at
// a time cost more than reading the row. Trimmed, trailing zeros of the decimals (and a bare
// point) are left out, as the stored text has them. Gives where the text starts.
template <class Char, size_t N>
Char* formatRaw(int64_t raw, int decimals, bool thousands, bool trimmed, Char (&buffer)[N])
{
    static_assert(N >= 31, "sign, 19 digits, 6 separators, point, 4 decimals");
    static constexpr int64_t pow10[] = {1, 10, 100, 1000, 10000};
    const int64_t divisor = pow10[4 - decimals];
    int64_t scaled = raw / divisor;
    const int64_t rest = raw % divisor;
    if (rest != 0 && 2 * (rest < 0 ? -rest : rest) >= divisor)
        scaled += raw < 0 ? -1 : 1;
    const bool negative = scaled < 0;
    // Unsigned, so that the most negative amount has its magnitude too.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
    const uint64_t unit = uint64_t(pow10[decimals]);
    uint64_t whole = magnitude / unit;
    uint64_t fraction = magnitude % unit;

    Char* p = buffer + N;
    int shown = decimals;
    if (trimmed)
        for (; shown > 0 && fraction % 10 == 0; --shown)
            fraction /= 10;
    for (int i = 0; i < shown; ++i, fraction /= 10)
        *--p = Char('0' + fraction % 10);
    if (shown > 0)
        *--p = Char('.');
    for (int n = 0; n == 0 || whole != 0; ++n, whole /= 10) {
        if (thousands && n > 0 && n % 3 == 0)
            *--p = Char(',');
        *--p = Char('0' + whole % 10);
    }
    if (negative)
        *--p = Char('-');
    return p;
}

QString formatRaw(int64_t raw, int decimals, bool thousands, bool trimmed)
{
    char16_t buffer[32];
    const char16_t* p = formatRaw(raw, decimals, thousands, trimmed, buffer);
    return QString(reinterpret_cast<const QChar*>(p), std::end(buffer) - p);
}

} // namespace

QString Money::toSqlText() const
{
    return formatRaw(m_raw, 4, false, true);
}

QByteArrayView Money::toSqlText(TextBuffer& buffer) const
{
    const char* p = formatRaw(m_raw, 4, false, true, buffer.Chars);
    return QByteArrayView(p, std::end(buffer.Chars) - p);
}

QString Money::format(int decimals, bool thousands) const
{
    return formatRaw(m_raw, std::clamp(decimals, 0, 4), thousands, false);
}

Money DivideOrZero(Money a, Money b)
{
    return b.isZero() ? Money() : a / b;
}

Money PercentTrunc(Money amount, Money percent)
{
    const __int128 units = __int128(amount.raw()) * percent.raw() / (__int128(Money::Scale) * Money::Scale * 100);
    if (units > INT64_MAX || units < INT64_MIN)
        overflow();
    return Money::fromInt(int64_t(units));
}
