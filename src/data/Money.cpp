#include "data/Money.h"

#include "data/Errors.h"

#include <cmath>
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
    return fromRaw(std::llround(scaled));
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

QString Money::toSqlText() const
{
    QString text = format(4, false);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

QString Money::format(int decimals, bool thousands) const
{
    decimals = std::clamp(decimals, 0, 4);
    static constexpr int64_t pow10[] = {1, 10, 100, 1000, 10000};
    const i128 scaled = divideRounded(m_raw, pow10[4 - decimals]);
    const bool negative = scaled < 0;
    unsigned __int128 mag = negative ? (unsigned __int128)(-scaled) : (unsigned __int128)scaled;
    const unsigned __int128 unit = (unsigned __int128)pow10[decimals];
    unsigned __int128 whole = mag / unit;
    unsigned __int128 frac = mag % unit;

    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    if (thousands) {
        for (qsizetype pos = digits.size() - 3; pos > 0; pos -= 3)
            digits.insert(pos, u',');
    }
    QString text = negative ? QStringLiteral("-") + digits : digits;
    if (decimals > 0) {
        QString f = QString::number(qulonglong(frac));
        text += u'.' + QString(decimals - f.size(), u'0') + f;
    }
    return text;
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
