#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

// Amounts, prices and quantities: a signed 64-bit count of ten-thousandths.
// Arithmetic is exact; only multiplication and division round, half away from zero,
// to the fourth decimal. Every overflow raises MoneyError instead of wrapping.
class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(int64_t ticks) { Money m; m.m_raw = ticks; return m; }
    static Money fromInt(int64_t units);
    // Rounds to 0.0001 (half away from zero); NaN, infinity and out-of-range values raise.
    static Money fromDouble(double value);
    // Exact decimal text such as "-1234.5" or "1,234,567.8901"; more than four decimals are
    // rounded half away. Anything else gives nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Whole units, truncated toward zero.
    constexpr int64_t units() const { return m_raw / Scale; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr int sign() const { return m_raw > 0 ? 1 : (m_raw < 0 ? -1 : 0); }

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money operator*(Money other) const;
    Money operator*(int64_t factor) const;
    // Raises MoneyError on a zero divisor; see DivideOrZero for the lenient form.
    Money operator/(Money other) const;
    Money abs() const { return m_raw < 0 ? -*this : *this; }

    constexpr auto operator<=>(const Money&) const = default;

    // The shortest exact decimal form, "." as the point, no separators: 1234.5, -0.0001, 100.
    QString toSqlText() const;
    // The same text in the caller's buffer, for code that reads thousands of amounts as text and
    // needs no string of each.
    struct TextBuffer
    {
        char Chars[32];
    };
    QByteArrayView toSqlText(TextBuffer& buffer) const;
    // Fixed decimals (0 to 4), rounded half away, optional thousands separators; never locale-bound.
    QString format(int decimals, bool thousands = true) const;

private:
    int64_t m_raw = 0;
};

// amount × percent / 100 in whole units cut toward zero, computed exactly on the ticks: a card
// fee at its rate, a discount typed as a percentage.
Money PercentTrunc(Money amount, Money percent);

// a / b, or 0 when b is zero (quantities that have run out are not an error).
Money DivideOrZero(Money a, Money b);
