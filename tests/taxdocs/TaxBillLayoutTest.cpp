#include "taxdocs/rules/TaxBillLayout.h"

#include "data/Common.h"
#include "data/Errors.h"

#include <gtest/gtest.h>

namespace {

Money amount(const char* text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

QString digits(const std::vector<TDigitBox>& boxes)
{
    QString out;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        out += it->Digit;
    return out;
}

const TFormDataText* findText(const std::vector<TFormDataText>& texts, const QString& value)
{
    for (const TFormDataText& t : texts)
        if (t.Text == value)
            return &t;
    return nullptr;
}

} // namespace

TEST(TaxBillLayoutTest, DigitBoxesAndTheBlankCountUseTheWholeWonAmount)
{
    struct Case
    {
        const char* amount;
        const char* shown;
        int blanks;
    };
    const Case cases[] = {
        {"1234567", "1234567", 3},
        {"0", "0", 9},
        {"1234.5", "1235", 6},   // a fraction neither takes a box nor moves the digits
        {"1234.4999", "1234", 6},
        {"999.5", "1000", 6},
        {"9999999999", "9999999999", 0},
    };
    for (const Case& c : cases) {
        const auto boxes = TaxBillDigitBoxes(amount(c.amount), kSupplyDigitsRight);
        EXPECT_EQ(digits(boxes), QString::fromLatin1(c.shown)) << c.amount;
        EXPECT_EQ(10 - int(boxes.size()), c.blanks) << c.amount;
        EXPECT_EQ(boxes.front().Right, kSupplyDigitsRight) << c.amount;
    }
    // Edges 4.2211 mm apart from the right, rounded halves to even.
    const auto supply = TaxBillDigitBoxes(amount("1234567"), kSupplyDigitsRight);
    const std::vector<TDigitBox> firstSupply{{u'7', 962, 1004}, {u'6', 920, 962}, {u'5', 877, 920}, {u'4', 835, 877}};
    EXPECT_EQ(std::vector<TDigitBox>(supply.begin(), supply.begin() + 4), firstSupply);
    const auto tax = TaxBillDigitBoxes(amount("123"), kTaxDigitsRight);
    EXPECT_EQ(tax, (std::vector<TDigitBox>{{u'3', 1341, 1383}, {u'2', 1299, 1341}, {u'1', 1256, 1299}}));
}

TEST(TaxBillLayoutTest, AmountsTheBoxesCannotHoldAreRefused)
{
    EXPECT_TRUE(CheckTaxBillAmounts(amount("9999999999.4"), amount("999999999"), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(amount("9999999999.5"), Money(), true).isEmpty()); // 11 digits once rounded
    EXPECT_FALSE(CheckTaxBillAmounts(amount("-1"), Money(), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(Money(), amount("1000000000"), true).isEmpty());
    EXPECT_TRUE(CheckTaxBillAmounts(Money(), amount("1000000000"), false).isEmpty()); // no tax boxes drawn
}

TEST(TaxBillLayoutTest, ItemBandsNamesAndCells)
{
    const int tops[] = {858, 942, 1027, 1112};
    const int bottoms[] = {942, 1027, 1112, 1196};
    const int nameTops[] = {868, 952, 1037, 1122};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(TaxBillItemBand(n).Top, tops[n]);
        EXPECT_EQ(TaxBillItemBand(n).Bottom, bottoms[n]);
        EXPECT_EQ(TaxBillItemBand(n).NameTop, nameTops[n]);
    }

    struct NameCase
    {
        const char* stored;
        const char* shown;
        bool multi;
    };
    const NameCase names[] = {
        {"  볼펜  ", "볼펜", false},
        {"볼펜||0.5mm 흑색", "볼펜\n0.5mm 흑색", true},
        {"볼펜||", "볼펜", false},
        {"a||b||c", "a\nb\nc", true},
    };
    for (const NameCase& c : names) {
        const TItemNameText name = TaxBillItemName(QString::fromUtf8(c.stored));
        EXPECT_EQ(name.Text, QString::fromUtf8(c.shown)) << c.stored;
        EXPECT_EQ(name.MultiLine, c.multi) << c.stored;
    }

    AmountFPDigit = 2;
    EXPECT_EQ(TaxBillQuantityCell(QStringLiteral("1,200")), QStringLiteral("1,200.00 "));
    EXPECT_EQ(TaxBillQuantityCell(QStringLiteral("abc")), QStringLiteral("0.00 "));
    EXPECT_EQ(TaxBillQuantityCell(QString()), QString());
    EXPECT_EQ(TaxBillPriceCell(QStringLiteral("1234500")), QStringLiteral("1,234,500 "));
    EXPECT_EQ(TaxBillPriceCell(QStringLiteral("  ")), QString());
    AmountFPDigit = 0;
}

TEST(TaxBillLayoutTest, DataTextsFollowTheFormAndTheBill)
{
    TTaxBill bill;
    bill.TaxBillNo = QStringLiteral("2025-05-0007");
    bill.SupplyPrice = Money::fromInt(5000);
    bill.Tax = Money::fromInt(500);
    bill.TotalPrice = Money::fromInt(5500);
    bill.PaymentType = kPaymentReceipt;
    bill.Items[0].Tax = QStringLiteral("500");
    const TTaxBillSupplier supplier;

    const auto vat = TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true);
    ASSERT_NE(findText(vat, QStringLiteral("2025-05-0007")), nullptr);
    EXPECT_EQ(findText(vat, QStringLiteral("2025-05-0007"))->Rect, FormRect(1462, 179, 1890, 262));
    ASSERT_NE(findText(vat, QStringLiteral("500 ")), nullptr); // the line's tax cell
    EXPECT_NE(findText(vat, QStringLiteral("6")), nullptr);    // 공란수 of 5000
    EXPECT_NE(findText(vat, QStringLiteral("이 금액을 영수함.")), nullptr);
    EXPECT_EQ(findText(vat, QStringLiteral("5,500 "))->Align, FormAlign::R1);

    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, false), QStringLiteral("2025-05-0007")), nullptr);
    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Exempt, true), QStringLiteral("500 ")), nullptr);
    bill.TaxType1 = bill.TaxType2 = kVatExempt;
    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true), QStringLiteral("500 ")), nullptr);

    bill.SupplyPrice = Money::fromInt(-5);
    EXPECT_THROW(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true), AppError);
}
