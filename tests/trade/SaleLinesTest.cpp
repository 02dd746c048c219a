#include "data/PostingFixture.h"

#include "trade/rules/LineTypes.h"
#include "trade/rules/SaleLines.h"

using SaleLinesTest = PostingFixture;

// Each sale kind's factors, the stock it moves and what it counts in the totals; the kind
// list is the table's, in its order.
TEST_F(SaleLinesTest, SaleKindsGiveTheirFactors)
{
    struct Case
    {
        QString kind;
        int stockFactor, priceFactor;
        int64_t quantityOut; // of 2
        int64_t counted;     // supply in the totals, of 2 × 1,000
    } cases[] = {
        {"매출", -1, 1, 2, 2000}, {"환입", 1, -1, -2, -2000}, {"기증", -1, 0, 2, 0},
        {"대여", -1, 1, 2, 2000}, {"샘플", -1, 0, 2, 0},       {"지원", -1, 0, 2, 0},
        {"아무거나", -1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        TVoucherDocument doc(kSaleVoucher, day(2));
        doc.SetTax(1, won(10));
        doc.AddLine(line(itemA, 2, 1000, QStringLiteral("소매가"), c.kind));
        const TVoucherLine& l = doc.Lines()[0];
        EXPECT_EQ(l.StockFactor, c.stockFactor) << c.kind.toStdString();
        EXPECT_EQ(l.PriceFactor, c.priceFactor) << c.kind.toStdString();
        EXPECT_EQ(l.QuantityOut, won(c.quantityOut)) << c.kind.toStdString();
        EXPECT_TRUE(l.QuantityIn.isZero()) << c.kind.toStdString();
        EXPECT_EQ(doc.Totals().SupplyTotal, won(c.counted)) << c.kind.toStdString();
    }
    EXPECT_EQ(LineTypeNames(LineTypeTable::Sale),
              QStringList({"매출", "환입", "기증", "대여", "샘플", "지원"}));
}

// Supply and VAT of a line by VAT type, rate and quantity.
TEST_F(SaleLinesTest, LineSupplyAndTaxFollowTheVatType)
{
    struct Case
    {
        int taxType;
        int64_t rate, quantity, price, supply, tax;
    } cases[] = {
        {1, 10, 3, 1000, 3000, 300}, {2, 10, 1, 11000, 10000, 1000}, {3, 0, 2, 500, 1000, 0},
        {4, 10, 2, 500, 1000, 0},    {5, 10, 2, 500, 1000, 0},        {1, 10, 0, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        TVoucherDocument doc(kSaleVoucher, day(2));
        doc.SetTax(c.taxType, won(c.rate));
        doc.AddLine(line(itemA, c.quantity, c.price));
        EXPECT_EQ(doc.Lines()[0].SupplyPrice, won(c.supply)) << c.taxType << " × " << c.quantity;
        EXPECT_EQ(doc.Lines()[0].Tax, won(c.tax)) << c.taxType << " × " << c.quantity;
    }
}

TEST_F(SaleLinesTest, PriceAdjustmentRepricesTheLine)
{
    struct Case
    {
        int64_t quantity, price;
        QString rate;
        int64_t newPrice, supply, tax;
    } cases[] = {
        {3, 1000, "10", 900, 2700, 270},
        {3, 1000, "-5", 1050, 3150, 315}, // a negative rate raises the price
        {0, 1000, "10", 900, 0, 0},
        {1, 999, "12.5", 874, 874, 87}, // 874.125 rounds by the amount options
    };
    for (const Case& c : cases) {
        TVoucherDocument doc(kSaleVoucher, day(2));
        doc.SetTax(1, won(10));
        doc.AddLine(line(itemA, c.quantity, c.price));
        AdjustLinePrice(doc, 0, *Money::parse(c.rate));
        const TVoucherLine& l = doc.Lines()[0];
        EXPECT_EQ(l.UnitPrice, won(c.newPrice)) << c.rate.toStdString();
        EXPECT_EQ(l.SupplyPrice, won(c.supply)) << c.rate.toStdString();
        EXPECT_EQ(l.Tax, won(c.tax)) << c.rate.toStdString();
        EXPECT_EQ(l.State, TVoucherLine::New);
    }
    // A stored line becomes changed.
    const PostedVoucher v = postSale(day(2), customer, {line(itemA, 1, 1000)});
    TVoucherDocument doc = TVoucherDocument::Load(v.TransactId);
    AdjustLinePrice(doc, 0, won(10));
    EXPECT_EQ(doc.Lines()[0].State, TVoucherLine::Changed);
}

// The memo limits count a Hangul syllable as two bytes and never split one.
TEST(AnsiBytesTest, HangulCountsTwo)
{
    struct Case
    {
        QString text;
        int bytes;
        int cutTo;
        QString cut;
    } cases[] = {
        {"abc", 3, 2, "ab"}, {"가나다", 6, 5, "가나"}, {"a가b", 4, 2, "a"}, {"", 0, 0, ""}, {"가", 2, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiByteLength(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(CutToAnsiBytes(c.text, c.cutTo), c.cut) << c.text.toStdString();
    }
}
