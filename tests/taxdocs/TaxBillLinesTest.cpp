#include "taxdocs/rules/TaxBillLines.h"

#include <gtest/gtest.h>

namespace {

Money won(int64_t v)
{
    return Money::fromInt(v);
}

TTaxBillSale sale(int day, const QString& text, int64_t supply, int64_t tax, bool checked = true)
{
    TTaxBillSale s;
    s.TransactId = day;
    s.TransactDate = QDate(2024, 5, day);
    s.Text = text;
    s.ItemPrice = won(supply);
    s.Tax = won(tax);
    s.Checked = checked;
    return s;
}

TTaxBillLines typedRow(const QString& q, const QString& u, const QString& price = {}, const QString& tax = {})
{
    TTaxBillLines lines;
    lines.Items[0] = {"05", "01", "볼트", q, u, price, tax};
    return lines;
}

} // namespace

TEST(TaxBillLines, TypedLinesFollowTheVatKind)
{
    struct Case
    {
        const char* what;
        TTaxBillLines lines;
        int column;
        int vat;
        QString price, tax;
    };
    const std::vector<Case> cases = {
        {"added on top", typedRow("3", "1,000"), kColQuantity, kVatAdded, "3000", "300"},
        {"included", typedRow("3", "1000"), kColUnitPrice, kVatIncluded, "2727", "273"},
        {"zero rate", typedRow("3", "1000"), kColQuantity, kVatZeroRate, "3000", "0"},
        {"fraction dropped", typedRow("2.5", "333"), kColQuantity, kVatAdded, "832", "83"},
        {"typed supply", typedRow("", "", "1234.9"), kColPrice, kVatIncluded, "1234", "123"},
        {"typed supply, exempt", typedRow("", "", "1234", "55"), kColPrice, kVatExempt, "1234", "0"},
        {"typed tax", typedRow("", "", "1000", "77.7"), kColTax, kVatAdded, "1000", "77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTaxBillLines lines = c.lines;
        ASSERT_TRUE(RecalcTypedLines(lines, c.column, c.vat));
        EXPECT_EQ(lines.Items[0].Price, c.price);
        EXPECT_EQ(lines.Items[0].Tax, c.tax);
        EXPECT_EQ(lines.GrandTotal, lines.SupplyTotal + lines.TaxTotal);
    }

    // A row without a quantity is left as it is, and the totals are still every line's sums.
    TTaxBillLines two = typedRow("3", "1000");
    two.Items[1] = {"", "", "운반비", "", "", "500", "50"};
    ASSERT_TRUE(RecalcTypedLines(two, kColQuantity, kVatAdded));
    EXPECT_EQ(two.Items[1].Price, QStringLiteral("500"));
    EXPECT_EQ(two.SupplyTotal, won(3500));
    EXPECT_EQ(two.TaxTotal, won(350));
    // Enter on the tax column takes the typed tax as it stands, whole won.
    two.Items[0].Tax = QStringLiteral("200.7");
    ASSERT_TRUE(RecalcTypedLines(two, kColTax, kVatAdded));
    EXPECT_EQ(two.Items[0].Tax, QStringLiteral("200"));
    EXPECT_EQ(two.SupplyTotal, won(3500));
    EXPECT_EQ(two.TaxTotal, won(250));
    EXPECT_EQ(two.GrandTotal, won(3750));
    // A new VAT kind computes the rows it can; the others still count.
    ASSERT_TRUE(RecalcTypedLinesForVat(two, kVatIncluded));
    EXPECT_EQ(two.SupplyTotal, won(2727 + 500));
    EXPECT_EQ(two.TaxTotal, won(273 + 50));

    // Lines with no quantity at all: Enter there must not zero the bill.
    TTaxBillLines fromSales;
    fromSales.Items[0] = {"", "", "볼트 외", "", "", "30500", "3050"};
    fromSales.SupplyTotal = won(30500);
    fromSales.TaxTotal = won(3050);
    fromSales.GrandTotal = won(33550);
    EXPECT_FALSE(RecalcTypedLines(fromSales, kColQuantity, kVatAdded));
    EXPECT_FALSE(RecalcTypedLinesForVat(fromSales, kVatIncluded));
    EXPECT_EQ(fromSales.GrandTotal, won(33550));
    EXPECT_EQ(fromSales.Items[0].Price, QStringLiteral("30500"));
    EXPECT_FALSE(RecalcTypedLines(fromSales, kColName, kVatAdded));
}

TEST(TaxBillLines, LinesFromTickedSales)
{
    // Per sale in the taxed range: each split from its own total at 10 %, dated from its sale.
    const std::vector<TTaxBillSale> three = {sale(2, "볼트 외", 10000, 1000), sale(3, "너트", 20000, 2000),
                                             sale(4, "와셔", 5000, 500), sale(9, "빠짐", 700, 70, false)};
    TTaxBillLines per = BuildTaxBillLines(three, kItemsPerSale, kVatAdded, kVatIncluded);
    EXPECT_EQ(per.Items[0], (TTaxBillItemLine{"05", "02", "볼트 외", "", "", "10000", "1000"}));
    EXPECT_EQ(per.Items[2], (TTaxBillItemLine{"05", "04", "와셔", "", "", "5000", "500"}));
    EXPECT_TRUE(per.Items[3].IsEmpty());
    EXPECT_EQ(per.GrandTotal, won(38500));

    // Five ticked: the first three, then the other two gathered.
    std::vector<TTaxBillSale> five = three;
    five[3].Checked = true;
    five.push_back(sale(10, "핀", 1000, 100));
    per = BuildTaxBillLines(five, kItemsPerSale, kVatAdded, kVatIncluded);
    EXPECT_EQ(per.Items[3], (TTaxBillItemLine{"", "", "외 2 건", "", "", "1700", "170"}));
    // Outside the taxed range the supply is the sale's own and the tax 0.
    per = BuildTaxBillLines(five, kItemsPerSale, kVatZeroRate, kVatExempt);
    EXPECT_EQ(per.Items[3].Price, QStringLiteral("1870"));
    EXPECT_EQ(per.Items[3].Tax, QStringLiteral("0"));

    // One combined line; a single sale still reads "외".
    TTaxBillLines one = BuildTaxBillLines({sale(2, "볼트", 10000, 1000)}, kItemsCombined, kVatAdded, kVatIncluded);
    EXPECT_EQ(one.Items[0], (TTaxBillItemLine{"", "", "볼트 외", "", "", "10000", "1000"}));
    EXPECT_EQ(BuildTaxBillLines(three, kItemsCombined, kVatAdded, kVatIncluded).Items[0].Name, QStringLiteral("볼트 외"));
    EXPECT_TRUE(BuildTaxBillLines({}, kItemsCombined, 0, 1).Items[0].IsEmpty());
}

TEST(TaxBillLines, VatRanges)
{
    EXPECT_TRUE(IsAcceptedVatRange(kVatAdded, kVatIncluded));
    EXPECT_FALSE(IsAcceptedVatRange(kVatIncluded, kVatZeroRate));
    EXPECT_TRUE(IsAcceptedVatRange(kVatZeroRate, kVatExempt));
    EXPECT_FALSE(IsAcceptedVatRange(kVatExempt, kVatNone));
    EXPECT_TRUE(IsAcceptedVatRange(kVatNone, kVatNone));
}

// The editor shows its number cells grouped, and stores them as bills have always been stored:
// plain digits.
TEST(TaxBillLines, NumberCellsAreShownWithSeparatorsAndStoredWithout)
{
    const struct
    {
        const char* Text;
        const char* Shown;
        const char* Stored;
    } cases[] = {
        {"69000", "69,000", "69000"},         {"1,000", "1,000", "1000"}, {"-1234567", "-1,234,567", "-1234567"},
        {"1234.5", "1,234.5", "1234.5"},      {"0.0001", "0.0001", "0.0001"}, {"0", "0", "0"},
        {"", "", ""},                         {"약간", "약간", "약간"},
    };
    for (const auto& c : cases) {
        const QString shown = GroupedCellText(QString::fromUtf8(c.Text));
        EXPECT_EQ(shown, QString::fromUtf8(c.Shown)) << c.Text;
        EXPECT_EQ(UngroupedCellText(shown), QString::fromUtf8(c.Stored)) << c.Text;
        EXPECT_EQ(CellAmount(shown), CellAmount(QString::fromUtf8(c.Text))) << c.Text;
    }
}
