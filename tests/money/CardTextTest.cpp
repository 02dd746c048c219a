/*
 * Checks how a card entry is packed into the fixed-width text a settlement line keeps in Opposite,
 * and how it is unpacked. MakeCardLine builds text and amount from the entry, and CardEntryOf
 * reads them back, falling back to defaults where there is no text. For a value that does not fit,
 * MakeCardLine returns false with a message, while CardDetailText, given the same values, throws.
 */
#include "money/SettlementRules.h"

#include "data/Errors.h"
#include "data/SettlementKinds.h"

#include <gtest/gtest.h>

// Every field of the card text comes back as it went in, and a line's boxes are read back from it.
TEST(CardText, RoundTripsEveryField)
{
    TCardEntry entry;
    entry.Kind = kCardIn;
    entry.CardId = 7;
    entry.Months = QStringLiteral("12");
    // Exactly 20 characters, the widest approval number that fits, with a quote among them.
    entry.ApprovalNo = QStringLiteral("A'123456789012345678");
    entry.MemberName = QStringLiteral("홍길동'");
    entry.CardDate = QDate(2025, 3, 9);
    entry.AmountText = QStringLiteral("1,234,567");
    entry.RateText = QStringLiteral("2.75");
    entry.CardRate = Money::parse(u"3.5").value();
    TSettlementLine line;
    QString error;
    ASSERT_TRUE(MakeCardLine(entry, line, error)) << error.toStdString();
    ASSERT_EQ(line.Opposite.size(), 60);
    // The commas are dropped and the number is right-aligned: seven digits after three blanks.
    EXPECT_EQ(line.Opposite.mid(40, 10), QStringLiteral("   1234567"));
    EXPECT_EQ(line.Opposite.mid(50, 5), QStringLiteral(" 2.75"));
    EXPECT_EQ(line.Opposite.mid(55, 5), QStringLiteral("  3.5"));
    // The line's amount includes the fee with its fraction cut off, not rounded: 1,268,517 in all.
    EXPECT_EQ(line.Amount, Money::fromInt(1234567 + 33950)); // 2.75 % of 1,234,567 is 33,950.59

    // The date passed in differs from the entry's, so the check on CardDate shows it came from the
    // text.
    const TCardEntry back = CardEntryOf(line, QDate(2000, 1, 1));
    EXPECT_EQ(back.Kind, kCardIn);
    EXPECT_EQ(back.CardId, 7);
    EXPECT_EQ(back.Months, QStringLiteral("12"));
    EXPECT_EQ(back.ApprovalNo, entry.ApprovalNo);
    EXPECT_EQ(back.MemberName, entry.MemberName);
    EXPECT_EQ(back.CardDate, entry.CardDate);
    // The amount before the fee comes back, not the line's 1,268,517.
    EXPECT_EQ(back.AmountText, QStringLiteral("1234567"));
    EXPECT_EQ(back.RateText, QStringLiteral("2.75"));
    EXPECT_EQ(back.CardRate, entry.CardRate);

    // A line without a card text shows its whole amount and the defaults.
    TSettlementLine plain;
    plain.Kind = kCardOut;
    plain.Amount = Money::fromInt(5000);
    const TCardEntry defaults = CardEntryOf(plain, QDate(2025, 1, 2));
    EXPECT_EQ(defaults.Months, QStringLiteral("1"));
    EXPECT_EQ(defaults.CardDate, QDate(2025, 1, 2));
    EXPECT_EQ(defaults.RateText, QStringLiteral("0"));
    EXPECT_EQ(defaults.AmountText, QStringLiteral("5000"));
}

// A value wider than its field is refused by name; the text is never made longer than 60.
TEST(CardText, OverflowIsRefused)
{
    struct Case
    {
        const char* months;
        const char* approval;
        const char* member;
        const char* amount;
        const char* rate;
        const char* cardRate;
        QString message;
    };
    const std::vector<Case> cases = {
        {"100", "", "", "1", "0", "0", QStringLiteral("할부횟수는 2자리까지 입력할 수 있습니다.")},
        {"1", "123456789012345678901", "", "1", "0", "0", QStringLiteral("승인번호는 20자리까지 입력할 수 있습니다.")},
        {"1", "", "가나다라마바사아자차카", "1", "0", "0", QStringLiteral("회원명은 10자리까지 입력할 수 있습니다.")},
        {"1", "", "", "10000000000", "0", "0", QStringLiteral("카드 금액은 10자리까지 입력할 수 있습니다.")},
        {"1", "", "", "1", "12.125", "0", QStringLiteral("수수료율은 5자리까지 입력할 수 있습니다.")},
        {"1", "", "", "1", "0", "12.125", QStringLiteral("카드의 수수료율은 5자리까지 기록할 수 있습니다.")},
    };
    // Each case is one character too long in a single field, such as 11 syllables for a name of
    // 10; the width counts characters, not UTF-8 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TCardEntry entry;
        entry.Kind = kCardIn;
        entry.Months = QString::fromUtf8(c.months);
        entry.ApprovalNo = QString::fromUtf8(c.approval);
        entry.MemberName = QString::fromUtf8(c.member);
        entry.CardDate = QDate(2025, 3, 9);
        entry.AmountText = QString::fromUtf8(c.amount);
        entry.RateText = QString::fromUtf8(c.rate);
        entry.CardRate = Money::parse(QString::fromUtf8(c.cardRate)).value();
        TSettlementLine line;
        // A marker to show that a refused entry leaves the line's earlier text untouched.
        line.Opposite = QStringLiteral("before");
        QString error;
        EXPECT_FALSE(MakeCardLine(entry, line, error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(line.Opposite, QStringLiteral("before"));
        // The card's rate is measured as text, so 12.125 takes six characters and overflows its
        // five.
        EXPECT_THROW(CardDetailText(entry.Months, entry.ApprovalNo, entry.MemberName, entry.CardDate,
                                    entry.AmountText.toLongLong(), entry.RateText, GeneralNumberText(entry.CardRate)),
                     AppError);
    }
}
