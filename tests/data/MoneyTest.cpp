/*
 * Checks Money, which holds an amount as a 64-bit count of ten-thousandths, so 1 is raw 10000.
 * Parsing, formatting, arithmetic and conversion from double are compared with exact raw values or
 * texts, above all at halves and at the ends of the range. Results round half away from zero,
 * except in PercentTrunc, which cuts, and overflow raises MoneyError.
 */
#include "data/Errors.h"
#include "data/Money.h"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

TEST(Money, ParsesAndFormatsExactly)
{
    struct Case
    {
        const char* text;
        int64_t raw;
        const char* sql;
        const char* shown2;
    };
    // The raw value is the amount times 10000: 12.34565 gives 123456.5, stored as 123457. An
    // amount that rounds to zero loses its minus sign, so -0.0001 shows as 0.00.
    const Case cases[] = {
        {"0", 0, "0", "0.00"},
        {"100", 1000000, "100", "100.00"},
        {"1,234,567.8901", 12345678901, "1234567.8901", "1,234,567.89"},
        {"-0.0001", -1, "-0.0001", "0.00"},
        {"2.345", 23450, "2.345", "2.35"},
        {"-2.345", -23450, "-2.345", "-2.35"},
        {"12.34565", 123457, "12.3457", "12.35"}, // a fifth decimal rounds half away
        {".5", 5000, "0.5", "0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto m = Money::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->raw(), c.raw);
        EXPECT_EQ(m->toSqlText(), QString::fromUtf8(c.sql));
        EXPECT_EQ(m->format(2), QString::fromUtf8(c.shown2));
    }
    // A lone point has no digit and is refused, although ".5" is accepted.
    for (const char* bad : {"", "abc", "1.2.3", "--1", "12a", "."})
        EXPECT_FALSE(Money::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

// The widest amounts either way, every number of decimals, with and without separators.
TEST(Money, FormatsTheWholeRange)
{
    const Money most = Money::fromRaw(std::numeric_limits<int64_t>::max());
    const Money least = Money::fromRaw(std::numeric_limits<int64_t>::min());
    struct Case
    {
        Money amount;
        int decimals;
        bool thousands;
        const char* shown;
    };
    // The least amount has no positive counterpart in 64 bits, so its sign cannot simply be
    // flipped before formatting. Rounding may carry into the units: 0.9995 at 3 decimals becomes
    // 1.000.
    const Case cases[] = {
        {most, 0, true, "922,337,203,685,478"},
        {most, 4, false, "922337203685477.5807"},
        {least, 2, true, "-922,337,203,685,477.58"},
        {least, 4, true, "-922,337,203,685,477.5808"},
        {least, 0, false, "-922337203685478"},
        {Money::fromRaw(-5000), 0, true, "-1"},
        {Money::fromRaw(-4999), 0, true, "0"},
        {Money::fromRaw(9995), 3, true, "1.000"},
        {Money::fromInt(999), 1, true, "999.0"},
        {Money::fromInt(1000), 0, true, "1,000"},
        {Money::fromInt(-123456), 0, true, "-123,456"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(c.amount.format(c.decimals, c.thousands), QString::fromUtf8(c.shown));
    }
    // The stored form, as a string and as the bytes written into a caller's buffer.
    const std::pair<Money, const char*> stored[] = {
        {most, "922337203685477.5807"},   {least, "-922337203685477.5808"}, {Money::fromRaw(-12000), "-1.2"},
        {Money::fromInt(-1000), "-1000"}, {Money(), "0"},                    {Money::fromRaw(-1), "-0.0001"},
    };
    // Both forms must give the same text, with trailing zeros dropped: raw -12000 is -1.2.
    for (const auto& [amount, text] : stored) {
        SCOPED_TRACE(text);
        EXPECT_EQ(amount.toSqlText(), QString::fromUtf8(text));
        Money::TextBuffer buffer;
        EXPECT_EQ(amount.toSqlText(buffer), QByteArrayView(text));
    }
}

TEST(Money, ProductsAndQuotientsRoundHalfAwayFromZero)
{
    const Money price = *Money::parse(u"0.0003");
    const Money half = *Money::parse(u"0.5");
    // In raw terms 3 * 5000 / 10000 is 1.5, which rounds to 2.
    EXPECT_EQ((price * half).raw(), 2);    // 0.00015 -> 0.0002
    EXPECT_EQ((-price * half).raw(), -2);  // -0.00015 -> -0.0002
    EXPECT_EQ((Money::fromInt(1000) / Money::fromInt(3)).raw(), 3333333);
    EXPECT_EQ((Money::fromInt(2) / Money::fromInt(3)).raw(), 6667);
    EXPECT_EQ((Money::fromInt(12) * Money::fromInt(1500)).units(), 18000);
    // Dividing by zero gives zero through DivideOrZero but raises through the operator.
    EXPECT_EQ(DivideOrZero(Money::fromInt(5), Money()).raw(), 0);
    EXPECT_THROW(Money::fromInt(5) / Money(), MoneyError);
}

TEST(Money, OverflowRaisesInsteadOfWrapping)
{
    // Five raw steps are left below the maximum, and adding 1 needs 10000.
    const Money big = Money::fromRaw(std::numeric_limits<int64_t>::max() - 5);
    EXPECT_THROW(big + Money::fromInt(1), MoneyError);
    EXPECT_THROW(-Money::fromRaw(std::numeric_limits<int64_t>::min()), MoneyError);
    // The product 10^18 would need a raw value of 10^22, while 64 bits end near 9.2 * 10^18.
    EXPECT_THROW(Money::fromInt(1'000'000'000'000) * Money::fromInt(1'000'000), MoneyError);
    EXPECT_THROW(Money::fromDouble(1e300), MoneyError);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), MoneyError);
    EXPECT_EQ(Money::fromDouble(2.345).raw(), 23450); // 23449.999... in binary
}

TEST(Money, AStoredDoubleRoundsHalfAwayFromZeroAsLlroundDoes)
{
    // The values just under 0.00005 catch rounding done by adding 0.5 and cutting, since that
    // addition can itself round up to 1. 4503599627370495.5 lies just below 2^52, from where
    // doubles hold no halves, and 9e14 gives raw 9 * 10^18, close to the limit.
    const double cases[] = {0.0,     -0.0,     0.00005, -0.00005, 0.000049999999999999996, 1.23455, -1.23455,
                            2.345,   -2.345,   0.5e-4,  1.5e-4,   -2.5e-4,                 123456789.12345,
                            4.5e14,  -4.5e14,  9e14,    -9e14,    4503599627370495.5e-4,   0.49999999999999994e-4};
    for (double value : cases)
        EXPECT_EQ(Money::fromDouble(value).raw(), std::llround(value * 10000.0)) << value;
    // And a sweep of amounts with four and more decimals, both signs.
    uint64_t state = 88172645463325252ULL;
    // The generator starts from a fixed state, so a failing value comes back on the next run.
    for (int i = 0; i < 100000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // A whole count of raw units from -10^12 to 10^12 plus 0 to 6 eighths; four eighths puts
        // the value at a half.
        const double value = (double(int64_t(state % 2000000000001ULL) - 1000000000000LL) + double(state % 7) / 8.0) / 10000.0;
        ASSERT_EQ(Money::fromDouble(value).raw(), std::llround(value * 10000.0)) << value;
    }
}

TEST(Money, PercentTruncIsExactWhereADoubleIsNot)
{
    // A card company's commission: 8.45 % of 54,147,622,000 is exactly 4,575,474,059; through a
    // double the product lands just below it and is cut to ...058.
    EXPECT_EQ(PercentTrunc(Money::fromInt(54147622000), *Money::parse(u"8.45")), Money::fromInt(4575474059));
    EXPECT_EQ(PercentTrunc(Money::fromInt(10300), *Money::parse(u"2.5")), Money::fromInt(257));
    // The cut goes toward zero: -257.5 becomes -257, where rounding down would give -258.
    EXPECT_EQ(PercentTrunc(Money::fromInt(-10300), *Money::parse(u"2.5")), Money::fromInt(-257));
    EXPECT_EQ(PercentTrunc(Money::fromRaw(99999), Money::fromInt(100)), Money::fromInt(9)); // 9.9999 is cut
}
