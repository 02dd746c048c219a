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
        {"-1234", "-1234", 5},  // a return: the minus takes the box before the first digit
        {"-999999999", "-999999999", 0},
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
    EXPECT_FALSE(CheckTaxBillAmounts(Money(), amount("1000000000"), true).isEmpty());
    // A negative amount's sign counts as a character of the boxes.
    EXPECT_TRUE(CheckTaxBillAmounts(amount("-1"), amount("-1"), true).isEmpty());
    EXPECT_TRUE(CheckTaxBillAmounts(amount("-999999999"), amount("-99999999"), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(amount("-1000000000"), Money(), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(Money(), amount("-100000000"), true).isEmpty());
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

    bill.SupplyPrice = Money::fromInt(-5000);
    bill.Tax = Money::fromInt(-500);
    const auto negative = TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true);
    EXPECT_NE(findText(negative, QStringLiteral("5")), nullptr); // 공란수: four digits and the sign
    ASSERT_NE(findText(negative, QStringLiteral("-")), nullptr);
    bill.SupplyPrice = Money::fromInt(-5000000000);
    EXPECT_THROW(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true), AppError);
}

TEST(TaxBillLayoutTest, EveryDataTextIsDrawnInsideItsCell)
{
    // The longest texts the editor takes, without blanks, so nothing wraps them at a word.
    TTaxBill bill;
    bill.TaxBillNo = QStringLiteral("2025-05-0007");
    bill.ROwner = QString(19, u'홍');
    bill.RName = QString(40, u'한');
    bill.Remark = QString(90, u'가');
    bill.SupplyPrice = Money::fromInt(9999999999);
    bill.Tax = Money::fromInt(999999999);
    bill.TotalPrice = bill.SupplyPrice + bill.Tax;
    for (TTaxBillItemLine& item : bill.Items)
        item = {QStringLiteral("12"), QStringLiteral("31"), QString(40, u'품'), QStringLiteral("99999999"),
                QStringLiteral("99999999"), QStringLiteral("9999999999"), QStringLiteral("999999999")};
    TTaxBillSupplier supplier;
    supplier.OwnerName = QString(19, u'김');
    supplier.LegalName = QString(40, u'우');

    // The ruled cells (0.1 mm) of the texts that run longest.
    struct Cell
    {
        const char* what;
        QString text;
        QRect cell;
    };
    const Cell cells[] = {
        {"supplier's representative", supplier.OwnerName, FormRect(880, 337, 1068, 440)},
        {"receiver's representative", bill.ROwner, FormRect(1703, 337, 1885, 440)},
        {"supplier's name", supplier.LegalName, FormRect(370, 337, 805, 440)},
        {"remark", bill.Remark, FormRect(1380, 680, 1885, 810)},
        {"total", QStringLiteral("10,999,999,998 "), FormRect(240, 1230, 539, 1320)},
    };
    const auto texts = TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true);
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.what);
        const TFormDataText* t = findText(texts, c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(c.cell.contains(TaxBillTextPlace(t->Rect)));
        if (t->WideLimit > 0) {
            EXPECT_TRUE(c.cell.contains(TaxBillTextPlace(t->WideRect)));
        }
    }
    // Item names end at the quantity column's rule.
    for (const TFormDataText& t : texts)
        if (t.Text == QString(40, u'품')) {
            EXPECT_LE(TaxBillTextPlace(t.Rect).right(), 852);
        }
    // Nothing lies off the form's frame.
    const QRect frame = FormRect(240, 100, 1885, 1320);
    for (const TFormDataText& t : texts)
        EXPECT_TRUE(frame.contains(TaxBillTextPlace(t.Rect))) << t.Text.toStdString();
}
