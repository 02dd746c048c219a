/*
 * Checks how a tax bill is laid out on its printed form: amounts split into digit boxes, item
 * lines placed in bands, cell texts formatted, and the resulting texts kept clear of the form's
 * ruled lines. The early tests call the single layout functions with fixed figures. The later ones
 * pass a whole bill and supplier through TaxBillDataTexts and search or measure the list it
 * returns. Coordinates are in 0.1 mm. AmountFPDigit is state shared with the layout code, so the
 * test that changes it sets it to 0 again.
 */
#include "taxdocs/rules/TaxBillLayout.h"

#include "FormPlaces.h"

#include "data/Common.h"
#include "data/Errors.h"

#include <gtest/gtest.h>

namespace {

Money amount(const char* text)
{
    return Money::parse(QString::fromLatin1(text)).value();
}

// The boxes run from the units digit leftwards, so they are read in reverse to give the amount as
// it stands on paper, a minus first.
QString digits(const std::vector<TDigitBox>& boxes)
{
    QString out;
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        out += it->Digit;
    return out;
}

// Matches the whole text, so a cell's trailing space must be part of `value`. The pointer leads
// into `texts`: a caller that passes a temporary list may only compare the result with nullptr
// within the same statement.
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
        // Boxes left empty out of the ten for the supply amount: 1234.5 rounds to 1235, takes four
        // and leaves 6.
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
        // The units digit sits at the fixed right edge whatever the length, so a longer amount
        // grows to the left only.
        EXPECT_EQ(boxes.front().Right, kSupplyDigitsRight) << c.amount;
    }
    // Edges 4.2211 mm apart from the right, rounded halves to even.
    const auto supply = TaxBillDigitBoxes(amount("1234567"), kSupplyDigitsRight);
    // Each edge is rounded from its exact distance to the right edge, not from its rounded
    // neighbour: 1004 - 3 × 42.211 = 877.367 gives 877, while stepping on from the rounded 920
    // would give 878. Adjoining boxes share an edge.
    const std::vector<TDigitBox> firstSupply{{u'7', 962, 1004}, {u'6', 920, 962}, {u'5', 877, 920}, {u'4', 835, 877}};
    EXPECT_EQ(std::vector<TDigitBox>(supply.begin(), supply.begin() + 4), firstSupply);
    const auto tax = TaxBillDigitBoxes(amount("123"), kTaxDigitsRight);
    EXPECT_EQ(tax, (std::vector<TDigitBox>{{u'3', 1341, 1383}, {u'2', 1299, 1341}, {u'1', 1256, 1299}}));
}

TEST(TaxBillLayoutTest, AmountsTheBoxesCannotHoldAreRefused)
{
    // An empty result means the amounts fit: ten characters for the supply amount, nine for the
    // tax, counted after rounding to whole won. Here 9999999999.4 rounds down and keeps its ten
    // digits.
    EXPECT_TRUE(CheckTaxBillAmounts(amount("9999999999.4"), amount("999999999"), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(amount("9999999999.5"), Money(), true).isEmpty()); // 11 digits once rounded
    EXPECT_FALSE(CheckTaxBillAmounts(Money(), amount("1000000000"), true).isEmpty());
    // A negative amount's sign counts as a character of the boxes.
    EXPECT_TRUE(CheckTaxBillAmounts(amount("-1"), amount("-1"), true).isEmpty());
    // Both amounts fill their boxes exactly: a minus and nine digits make ten, a minus and eight
    // digits make nine. One more digit in either is refused below.
    EXPECT_TRUE(CheckTaxBillAmounts(amount("-999999999"), amount("-99999999"), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(amount("-1000000000"), Money(), true).isEmpty());
    EXPECT_FALSE(CheckTaxBillAmounts(Money(), amount("-100000000"), true).isEmpty());
    EXPECT_TRUE(CheckTaxBillAmounts(Money(), amount("1000000000"), false).isEmpty()); // no tax boxes drawn
}

TEST(TaxBillLayoutTest, ItemBandsNamesAndCells)
{
    // Bands repeat every 85 units and are 81 high, which leaves 4 between one bottom and the next
    // top (943 to 947). The name starts 3 below its band's top.
    const int tops[] = {862, 947, 1032, 1117};
    const int bottoms[] = {943, 1028, 1113, 1198};
    const int nameTops[] = {865, 950, 1035, 1120};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(TaxBillItemBand(n).Top, tops[n]);
        EXPECT_EQ(TaxBillItemBand(n).Bottom, bottoms[n]);
        EXPECT_EQ(TaxBillItemBand(n).NameTop, nameTops[n]);
    }

    struct NameCase
    {
        const char* stored;
        const char* shown;
        // True only if a line break remains in the shown text: "볼펜||" has nothing after its
        // separator and stays a single line.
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

    // Two decimals show that the setting reaches quantities but not prices: 1,200 becomes
    // "1,200.00 " while 1234500 stays without decimals. Text that is no number counts as zero, but
    // an empty cell stays empty.
    AmountFPDigit = 2;
    EXPECT_EQ(TaxBillQuantityCell(QStringLiteral("1,200")), QStringLiteral("1,200.00 "));
    EXPECT_EQ(TaxBillQuantityCell(QStringLiteral("abc")), QStringLiteral("0.00 "));
    EXPECT_EQ(TaxBillQuantityCell(QString()), QString());
    EXPECT_EQ(TaxBillPriceCell(QStringLiteral("1234500")), QStringLiteral("1,234,500 "));
    EXPECT_EQ(TaxBillPriceCell(QStringLiteral("  ")), QString());
    // The setting is global and would otherwise carry over into tests run later in the same
    // process.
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
    // Must be an ASSERT, because the next line dereferences the result and a missing text would
    // crash the run instead of failing the test.
    ASSERT_NE(findText(vat, QStringLiteral("2025-05-0007")), nullptr);
    EXPECT_EQ(findText(vat, QStringLiteral("2025-05-0007"))->Rect, FormRect(1462, 190, 1890, 270));
    ASSERT_NE(findText(vat, QStringLiteral("500 ")), nullptr); // the line's tax cell
    // 5000 fills four of ten boxes and leaves 6. No amount here contains a 6, so a digit box
    // cannot be mistaken for the count.
    EXPECT_NE(findText(vat, QStringLiteral("6")), nullptr);    // 공란수 of 5000
    EXPECT_NE(findText(vat, QStringLiteral("이 금액을 영수함.")), nullptr);
    EXPECT_EQ(findText(vat, QStringLiteral("5,500 "))->Align, FormAlign::R1);

    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, false), QStringLiteral("2025-05-0007")), nullptr);
    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Exempt, true), QStringLiteral("500 ")), nullptr);
    // Exempt tax types drop the line's tax cell even on the Vat form, though the item still holds
    // "500".
    bill.TaxType1 = bill.TaxType2 = kVatExempt;
    EXPECT_EQ(findText(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true), QStringLiteral("500 ")), nullptr);

    bill.SupplyPrice = Money::fromInt(-5000);
    bill.Tax = Money::fromInt(-500);
    const auto negative = TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true);
    EXPECT_NE(findText(negative, QStringLiteral("5")), nullptr); // 공란수: four digits and the sign
    ASSERT_NE(findText(negative, QStringLiteral("-")), nullptr);
    // Ten digits and the sign need eleven boxes, so building the texts throws instead of drawing a
    // cut amount.
    bill.SupplyPrice = Money::fromInt(-5000000000);
    EXPECT_THROW(TaxBillDataTexts(bill, supplier, TaxBillForm::Vat, true), AppError);
}

TEST(TaxBillLayoutTest, NoRuleOfTheFormCrossesAnyPlaceOfADataText)
{
    // The longest texts the editors take (a partner's names and address lines 50 characters, its
    // business type and item 30), the largest amounts, four item lines.
    TTaxBill bill;
    bill.TaxBillNo = QStringLiteral("2025-05-0007");
    bill.Published = QStringLiteral("2025-12-31");
    bill.PubMonth = QStringLiteral("12");
    bill.PubDate = QStringLiteral("31");
    bill.ROrn = QStringLiteral("123-45-67890");
    bill.RName = QString(50, u'한');
    bill.ROwner = QString(50, u'홍');
    bill.RAddress1 = QString(50, u'주');
    bill.RAddress2 = QString(50, u'소');
    bill.RBusinessType = QString(30, u'업');
    bill.RBusinessItem = QString(30, u'종');
    bill.Remark = QString(90, u'가');
    bill.SupplyPrice = Money::fromInt(9999999999);
    bill.Tax = Money::fromInt(999999999);
    bill.TotalPrice = bill.SupplyPrice + bill.Tax;
    for (TTaxBillItemLine& item : bill.Items)
        item = {QStringLiteral("12"), QStringLiteral("31"), QStringLiteral("품목||규격"), QStringLiteral("99999999"),
                QStringLiteral("99999999"), QStringLiteral("9999999999"), QStringLiteral("999999999")};
    // Replaces the two-part name set in the loop, so that a long name without a separator is
    // measured as well.
    bill.Items[3].Name = QString(40, u'품');
    TTaxBillSupplier supplier;
    supplier.ORN = bill.ROrn;
    supplier.LegalName = bill.RName;
    supplier.OwnerName = bill.ROwner;
    supplier.Address1 = bill.RAddress1;
    supplier.Address2 = bill.RAddress2;
    supplier.BusinessType = bill.RBusinessType;
    supplier.BusinessItem = bill.RBusinessItem;

    for (TaxBillForm form : {TaxBillForm::Vat, TaxBillForm::Exempt}) {
        const TFormBackground& background = TaxBillBackground(form);
        int places = 0;
        for (const TFormDataText& t : TaxBillDataTexts(bill, supplier, form, true)) {
            std::vector<QRect> rects{t.Rect};
            // A text with a WideLimit brings a second rectangle, and both must be clear of the
            // rules.
            if (t.WideLimit > 0)
                rects.push_back(t.WideRect);
            for (const QRect& rect : rects) {
                const QRect place = TaxBillTextPlace(rect);
                ++places;
                EXPECT_TRUE(FormRect(240, 100, 1885, 1320).contains(place)) << t.Text.left(12).toStdString();
                // A rule counts with its thickness: one of Width 10 at y = 100 covers 99.5 to
                // 100.5, so a place ending at 100 is crossed and one ending at 99 is not.
                for (const TFormRule& rule : background.Rules)
                    EXPECT_FALSE(RuleCrossesPlace(rule, place))
                        << t.Text.left(12).toStdString() << " at " << place.left() << "," << place.top() << " "
                        << place.width() << "x" << place.height() << " crosses the rule " << rule.Line.x1() << ","
                        << rule.Line.y1() << "-" << rule.Line.x2() << "," << rule.Line.y2();
            }
        }
        // Counted for each form separately, so the checks above cannot pass merely because few or
        // no texts were returned.
        EXPECT_GT(places, 60);
    }
}
