/*
 * Pins down how amounts are rounded, parsed and printed, how dates are written and checked, how
 * settlement and tax codes map to text, and how preferences are stored. The rounding settings and
 * the default locale are process-wide, so tests that change them put a value back before they end.
 * Errors are observed in two ways: notices collected by a local RecordingNotifier, which has to
 * exist before the call under test, and MoneyError exceptions.
 */
#include "TestSupport.h"

#include "data/Errors.h"

#include "data/Common.h"
#include "data/SettlementKinds.h"
#include "data/Preference.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Sets the two global rounding settings for one scope. The old values are copied in the
// initialiser list, which runs before the constructor body overwrites the globals, and the
// destructor restores them even when a failed ASSERT returns early.
struct RoundingOptions
{
    RoundingOptions(int fraction, int digits) : m_fraction(AmountFraction), m_digits(AmountFPDigit)
    {
        AmountFraction = fraction;
        AmountFPDigit = digits;
    }
    ~RoundingOptions()
    {
        AmountFraction = m_fraction;
        AmountFPDigit = m_digits;
    }
    int m_fraction, m_digits;
};

} // namespace

TEST(Rounding, RoundAmountFollowsTheOptions)
{
    struct Case
    {
        int fraction, digits;
        const char *in, *out;
    };
    // With fraction 0 the nudge is a hundredth of the target place, then halves go away from zero:
    // at one digit 4.249 + 0.001 = 4.25 gives 4.3, while 4.248 stays below the half. With fraction
    // 1 the remainder is dropped unless it exceeds nine tenths of the place, so 2.9 gives 2 but
    // 2.91 gives 3. Fraction 2 leaves the amount untouched whatever the digits.
    const Case cases[] = {
        {0, 2, "2.345", "2.35"}, {0, 2, "-2.345", "-2.35"}, {0, 2, "2.344", "2.34"},
        {1, 0, "2.8", "2"},      {1, 0, "2.95", "3"},       {1, 0, "-2.8", "-2"},
        {0, 0, "2.49", "3"},     // ordinary rounding adds 0.01 first, so 0.49 of a unit rounds up
        {0, 0, "2.48", "2"},     {1, 0, "2.9", "2"},        {1, 0, "2.91", "3"},
        {2, 0, "2.3456", "2.3456"}, {2, 3, "-7.7777", "-7.7777"},
        {0, 3, "1234567.8905", "1234567.891"},
        // The steps are exact at every place, not only at none: the same remainders give the
        // same results one or two places further down.
        {1, 1, "0.091", "0.1"},  {1, 0, "0.91", "1"},       {1, 1, "-0.091", "-0.1"},
        {1, 2, "0.0091", "0.01"}, {1, 1, "0.09", "0"},
        {0, 1, "4.249", "4.3"},  {0, 2, "4.2449", "4.25"},  {0, 1, "4.248", "4.2"},
        {0, 2, "123456789012.345", "123456789012.35"},
        {0, 0, "0", "0"},        {1, 3, "0.0004", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fraction << "/" << c.digits << " " << c.in);
        RoundingOptions options(c.fraction, c.digits);
        // Both parse results are dereferenced unchecked, so a new row must hold text that parses
        // as an amount.
        EXPECT_EQ(RoundAmount(*Money::parse(QString::fromLatin1(c.in))), *Money::parse(QString::fromLatin1(c.out)));
    }
}

TEST(Rounding, HalfAwayAndSafeTrunc)
{
    EXPECT_EQ(RoundToDigits(0, 1, Money::fromInt(2) + Money::fromRaw(900)), Money::fromInt(3)); // up from 0.09
    // A double a hair below a whole number counts as that number, where a plain truncation would
    // give 2; 2.5 is still cut down.
    EXPECT_EQ(SafeTrunc(2.9999999999), 3);
    EXPECT_EQ(SafeTrunc(2.5), 2);
    EXPECT_EQ(SafeTrunc(-2.9999999999), -3);
}

TEST(Formats, NumbersAndDatesIgnoreTheLocale)
{
    RoundingOptions options(0, 2);
    // German swaps the two separators, so output that followed the locale would read 1.234.567,50
    // and fail below.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(AmountDisplayFormat(), QStringLiteral(",0.00"));
    EXPECT_EQ(FormatAmount(Money::fromDouble(1234567.5)), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(FormatAmount(Money::fromDouble(-1234.5), 0), QStringLiteral("-1,235"));
    // The checks above are EXPECTs, which carry on after a failure, so this reset is still reached
    // and later tests don't inherit German.
    QLocale::setDefault(QLocale::c());

    // A null date is written as today, not as empty text.
    EXPECT_EQ(DateToYmdStr(QDate()), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(DateToYmdStr(QDate(2024, 5, 1)), QStringLiteral("2024-05-01"));
    // Written digit by digit: the same text as the formatter's for every year, padded or not.
    for (const QDate& d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1000, 10, 9), QDate(9999, 12, 31),
                           QDate(10000, 1, 1), QDate(-5, 3, 4)})
        EXPECT_EQ(DateToYmdStr(d), d.toString(QStringLiteral("yyyy-MM-dd"))) << d.year();
    EXPECT_EQ(YmdStrToDate(QStringLiteral("2024-5-1")), QDate(2024, 5, 1));

    RecordingNotifier notifier;
    EXPECT_TRUE(CheckDateText(QStringLiteral("2024-02-29")));
    EXPECT_FALSE(CheckDateText(QStringLiteral("2023-02-29")));
    // One notice after two calls shows that the valid leap day raised none. It is an ASSERT
    // because the next lines index the first notice.
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kBadDateMessage);
    EXPECT_EQ(notifier.notices[0].caption, QStringLiteral("테사로장부 바코드"));

    for (QChar c : QStringLiteral("0123456789+-."))
        EXPECT_TRUE(IsNumericKey(c));
    // Character 8 is backspace, which must pass or typed digits could not be erased.
    EXPECT_TRUE(IsNumericKey(QChar(8)));
    EXPECT_FALSE(IsNumericKey(u'a'));
    EXPECT_FALSE(IsNumericKey(u','));
}

// A typed amount is 0 only when it is no number; one the money type cannot hold is refused with
// the Korean message instead of passing for 0.
TEST(Formats, AmountsOutOfRangeRaiseWhereTextThatIsNoNumberIsZero)
{
    const struct
    {
        const char* text;
        // Counted in ten-thousandths, so 1,234.5 is 12345000 and the largest int64 is
        // 922337203685477.5807. As -1 marks refusal, a row cannot expect a negative amount.
        int64_t raw; // -1: refused
    } texts[] = {
        {"1,234.5", 12345000},
        {"", 0},
        {"만원", 0},
        {"12a", 0},
        {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
        {"922337203685477.5808", -1},
        {"99999999999999999", -1},
        {"-99999999999999999", -1},
        {"123456789012345678901234567890", -1},
    };
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        if (c.raw < 0) {
            try {
                StrToMoney(QString::fromUtf8(c.text));
                ADD_FAILURE() << "no error";
            } catch (const MoneyError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("금액이 허용 범위를 벗어났습니다."));
            }
            EXPECT_THROW(VariantToMoney(QVariant(QString::fromUtf8(c.text))), MoneyError);
        } else {
            EXPECT_EQ(StrToMoney(QString::fromUtf8(c.text)).raw(), c.raw);
        }
    }
    // The integers count whole units, so the qlonglong maximum overflows once scaled by 10000
    // although it fits in 64 bits itself.
    for (const QVariant& v : {QVariant(std::numeric_limits<double>::quiet_NaN()),
                              QVariant(std::numeric_limits<double>::infinity()), QVariant(1e17),
                              QVariant(std::numeric_limits<qulonglong>::max()),
                              QVariant(std::numeric_limits<qlonglong>::max())})
        EXPECT_THROW(VariantToMoney(v), MoneyError) << v.toString().toStdString();
    EXPECT_EQ(VariantToMoney(QVariant(2.5)).raw(), 25000);
    EXPECT_EQ(VariantToMoney(QVariant()).raw(), 0);
}

TEST(Codes, SettlementKindsAndTaxTypes)
{
    EXPECT_EQ(PaymentKindCode(QStringLiteral("자사통장간 이체")), 215);
    EXPECT_EQ(PaymentKindCode(QStringLiteral("없는 종류")), 0);
    EXPECT_EQ(PaymentKindText(232), QStringLiteral("카드출금"));
    // The second argument comes back for an unknown code.
    EXPECT_EQ(PaymentKindText(999, QStringLiteral("그대로")), QStringLiteral("그대로"));
    EXPECT_EQ(TaxTypeName(3), QStringLiteral("영세율적용"));
    EXPECT_EQ(TaxTypeName(6), QString());
}

TEST(Preference, MissingNumberReadsMinusOneAndIsStored)
{
    TPreference pref(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option\\Printer"));
    // Must come before the read, which itself creates the key; the store therefore has to start
    // without LeftMargin.
    EXPECT_FALSE(pref.ValueExists(QStringLiteral("LeftMargin")));
    EXPECT_EQ(pref.ReadInteger(QStringLiteral("LeftMargin")), -1);
    EXPECT_TRUE(pref.ValueExists(QStringLiteral("LeftMargin")));
    EXPECT_EQ(pref.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(pref.ValueExists(QStringLiteral("Missing")));

    pref.WriteString(QStringLiteral("Font"), QStringLiteral("굴림체"));
    // A second object with the short, slash-separated path sees the value just written, so both
    // spellings reach the same group.
    EXPECT_EQ(TPreference(TPreference::CurrentUser, QStringLiteral("Option/Printer")).ReadString(QStringLiteral("Font")),
              QStringLiteral("굴림체"));
    // A text read as a number is not set: -1, told with the file and the key, and left as it is.
    {
        RecordingNotifier notes;
        EXPECT_EQ(pref.ReadInteger(QStringLiteral("Font")), -1);
        // Stops here if nothing was reported, since the text of the first notice is read next.
        ASSERT_EQ(notes.notices.size(), 1u);
        const QString told = notes.notices[0].text;
        EXPECT_TRUE(told.contains(QStringLiteral("Option/Printer/Font"))) << told.toStdString();
        EXPECT_TRUE(told.contains(OpenPreferenceStore()->fileName())) << told.toStdString();
        EXPECT_EQ(pref.ReadString(QStringLiteral("Font")), QStringLiteral("굴림체"));
    }
    pref.DeleteValue(QStringLiteral("Font"));
    EXPECT_FALSE(pref.ValueExists(QStringLiteral("Font")));
}
