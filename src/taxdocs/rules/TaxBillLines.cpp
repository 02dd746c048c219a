/*
 * Computes the item rows and totals of a tax bill, either from ticked sales or from cells typed by
 * hand. BuildTaxBillLines turns sales into finished rows, while CommitTypedCell and the two Recalc
 * functions rework typed text row by row and then call SumTypedLines, so totals follow the cells.
 * Cells are text throughout: CellAmount reads them into Money and toSqlText writes them back
 * without separators. Rounding sits in a few helpers at the top, shared by both paths, which work
 * on the raw integer of Money instead of floating point.
 */
#include "taxdocs/rules/TaxBillLines.h"

#include "data/Common.h"

#include <algorithm>

namespace {

constexpr int64_t kScale = Money::Scale;

// trunc(x + 0.5) of x = ticks / (divisor × scale), exactly.
Money halfUp(int64_t ticks, int64_t divisor)
{
    // Ticks carry four decimals, so 1000 won over 11 is (10,000,000 + 55,000) / 110,000, which
    // truncates to 91. The 128-bit type keeps the sum from overflowing.
    const __int128 den = __int128(divisor) * kScale;
    return Money::fromInt(int64_t((__int128(ticks) + den / 2) / den));
}

Money whole(Money m)
{
    return Money::fromInt(m.units());
}

// The whole part of q × u, optionally after rounding the product to six decimals.
Money wholeProduct(Money q, Money u, bool roundToSix)
{
    // Truncation alone turns 0.9999995 into 0; rounded to six decimals first it becomes 1.000000
    // and gives 1. The flag thus matters only for a product less than a millionth below a whole
    // won.
    __int128 p = __int128(q.raw()) * u.raw(); // scale 10^8
    if (roundToSix) {
        const __int128 mag = (p < 0 ? -p : p) + 50;
        p = (p < 0 ? -(mag / 100) : mag / 100) * 100;
    }
    return Money::fromInt(int64_t(p / (__int128(kScale) * kScale)));
}

QString plain(Money m)
{
    return m.toSqlText();
}

bool isTaxedRange(int vatFrom, int vatTo)
{
    return vatFrom < 2 && vatTo < 2;
}

void perSaleRow(TTaxBillItemLine& row, const TTaxBillSale& s, bool taxed)
{
    row.Month = s.TransactDate.toString(QStringLiteral("MM"));
    row.Date = s.TransactDate.toString(QStringLiteral("dd"));
    row.Name = s.Text;
    const Money g = s.ItemPrice + s.Tax;
    if (taxed) {
        // The tax is taken out of the gross again rather than copied from the sale, and the price
        // is what remains, so the two cells add up to the gross: 1000 gives 91 and 909.
        const Money tax = halfUp(g.raw(), 11);
        row.Price = plain(g - tax);
        row.Tax = plain(tax);
    } else {
        row.Price = plain(s.ItemPrice);
        row.Tax = QStringLiteral("0");
    }
}

} // namespace

bool IsAcceptedVatRange(int vatFrom, int vatTo)
{
    // Codes up to 1, codes 2 to 3 and codes above 3 form three groups; 0 to 1 passes, 1 to 2 does
    // not.
    const auto group = [](int v) { return v <= 1 ? 0 : (v <= 3 ? 1 : 2); };
    return group(vatFrom) == group(vatTo);
}

TTaxBillLines BuildTaxBillLines(const std::vector<TTaxBillSale>& sales, int itemType, int vatFrom, int vatTo)
{
    TTaxBillLines out;
    // Pointers into the caller's vector, used only during this call.
    std::vector<const TTaxBillSale*> ticked;
    for (const TTaxBillSale& s : sales) {
        if (!s.Checked)
            continue;
        ticked.push_back(&s);
        out.SupplyTotal += s.ItemPrice;
        out.TaxTotal += s.Tax;
        out.GrandTotal += s.ItemPrice + s.Tax;
    }
    const int n = int(ticked.size());
    if (n == 0)
        return out;
    const bool taxed = isTaxedRange(vatFrom, vatTo);
    if (itemType == kItemsCombined) {
        TTaxBillItemLine& row = out.Items[0];
        row.Name = ticked[0]->Text;
        // A sale of several lines already carries the suffix in its text, so it is not added
        // twice.
        if (!row.Name.endsWith(QStringLiteral(" 외")))
            row.Name += QStringLiteral(" 외");
        row.Price = plain(out.SupplyTotal);
        row.Tax = plain(out.TaxTotal);
        return out;
    }
    // With more sales than rows the last row is kept for the remainder: six sales give three own
    // rows and a fourth that stands for the other three. The literal 3s below depend on
    // kTaxBillItemLines being 4.
    const int own = n <= kTaxBillItemLines ? n : kTaxBillItemLines - 1;
    Money shown;
    for (int i = 0; i < own; ++i) {
        perSaleRow(out.Items[i], *ticked[i], taxed);
        shown += ticked[i]->ItemPrice + ticked[i]->Tax;
    }
    if (n > kTaxBillItemLines) {
        TTaxBillItemLine& row = out.Items[3];
        row.Name = QStringLiteral("외 %1 건").arg(n - 3);
        // Taking the remainder from the grand total lets the four rows add up to it exactly, with
        // the tax rounded once for the whole remainder.
        const Money rest = out.GrandTotal - shown;
        if (taxed) {
            const Money tax = halfUp(rest.raw(), 11);
            row.Price = plain(rest - tax);
            row.Tax = plain(tax);
        } else {
            row.Price = plain(rest);
            row.Tax = QStringLiteral("0");
        }
    }
    return out;
}

std::optional<Money> CellAmount(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u',');
    if (t.isEmpty())
        return std::nullopt;
    return Money::parse(t);
}

QString GroupedCellText(const QString& text)
{
    const std::optional<Money> value = CellAmount(text);
    if (!value)
        return text;
    const QString exact = value->toSqlText();
    const qsizetype point = exact.indexOf(u'.');
    // The decimals are counted from the exact text: "1234.5" has its point at 4 and length 6, so
    // one decimal is kept.
    return value->format(point < 0 ? 0 : int(exact.size() - point - 1), true);
}

QString UngroupedCellText(const QString& text)
{
    const std::optional<Money> value = CellAmount(text);
    return value ? value->toSqlText() : text;
}

namespace {

// One row from quantity × unit price; false when either cell is no number.
bool rowFromQuantity(TTaxBillItemLine& row, int vatType, bool onVatChange)
{
    // Both cells are read before anything is written, so a row that fails keeps its text.
    const std::optional<Money> q = CellAmount(row.Quantity), u = CellAmount(row.UnitPrice);
    if (!q || !u)
        return false;
    Money supply, tax;
    switch (vatType) {
    case kVatAdded:
        supply = wholeProduct(*q, *u, false);
        tax = halfUp(supply.raw(), 10);
        break;
    case kVatIncluded:
        // The product already contains the tax: 2 × 550 is 1100, giving tax 100 and supply 1000. A
        // changed VAT kind and a typed cell differ in which product is rounded to six decimals
        // first.
        tax = halfUp(wholeProduct(*q, *u, !onVatChange).raw(), 11);
        supply = wholeProduct(*q, *u, false) - tax;
        break;
    default:
        supply = wholeProduct(*q, *u, onVatChange);
        tax = Money();
        break;
    }
    row.Price = plain(supply);
    row.Tax = plain(tax);
    return true;
}

// One row as Enter in `column` leaves it: quantity or unit price make supply and tax, a supply
// becomes whole won and takes its tax, a tax becomes whole won (none on an untaxed bill). False
// when the row lacks the cells the column needs.
bool rowFromColumn(TTaxBillItemLine& row, int column, int vatType)
{
    if (column == kColQuantity || column == kColUnitPrice)
        return rowFromQuantity(row, vatType, false);
    if (column == kColPrice) {
        const std::optional<Money> typed = CellAmount(row.Price);
        if (!typed)
            return false;
        // Decimals are cut, not rounded, and the tax follows the cut amount: 1234.56 becomes 1234
        // with tax 123.
        const Money supply = whole(*typed);
        row.Price = plain(supply);
        row.Tax = plain(vatType <= kVatIncluded ? halfUp(supply.raw(), 10) : Money());
        return true;
    }
    // What is left is the tax column, as the callers let no column outside kColQuantity to kColTax
    // through.
    const std::optional<Money> typed = CellAmount(row.Tax);
    if (!typed)
        return false;
    row.Tax = plain(vatType <= kVatIncluded ? whole(*typed) : Money());
    return true;
}

} // namespace

void SumTypedLines(TTaxBillLines& lines)
{
    Money supply, tax;
    for (const TTaxBillItemLine& row : lines.Items) {
        supply += RoundWholeWon(CellAmount(row.Price).value_or(Money()));
        tax += RoundWholeWon(CellAmount(row.Tax).value_or(Money()));
    }
    lines.SupplyTotal = supply;
    lines.TaxTotal = tax;
    lines.GrandTotal = supply + tax;
}

void CommitTypedCell(TTaxBillLines& lines, int row, int column, int vatType)
{
    if (row >= 0 && row < kTaxBillItemLines && column >= kColQuantity && column <= kColTax) {
        TTaxBillItemLine& line = lines.Items[size_t(row)];
        // A negative VAT kind means no tax can be derived, so a supply or tax is only cut to whole
        // won and the other cells stay.
        if (vatType >= 0) {
            rowFromColumn(line, column, vatType);
        } else if (column == kColPrice || column == kColTax) {
            QString& cell = ItemCell(line, column);
            if (const std::optional<Money> typed = CellAmount(cell))
                cell = plain(whole(*typed));
        }
    }
    // Runs even when the cell was out of range or held no number, so the totals match the rows
    // after each call.
    SumTypedLines(lines);
}

bool RecalcTypedLines(TTaxBillLines& lines, int column, int vatType)
{
    if (column < kColQuantity || column > kColTax || vatType < 0)
        return false;
    // Work goes on in a copy, so returning false leaves the caller's lines untouched.
    TTaxBillLines out = lines;
    bool anyRow = false;
    for (TTaxBillItemLine& row : out.Items)
        anyRow = rowFromColumn(row, column, vatType) || anyRow;
    if (!anyRow)
        return false;
    SumTypedLines(out);
    lines = out;
    return true;
}

bool RecalcTypedLinesForVat(TTaxBillLines& lines, int vatType)
{
    TTaxBillLines out = lines;
    bool anyRow = false;
    // Rows lacking a number in either cell keep their supply and tax, which still count in the
    // totals.
    for (TTaxBillItemLine& row : out.Items)
        anyRow = rowFromQuantity(row, vatType, true) || anyRow;
    if (!anyRow)
        return false;
    SumTypedLines(out);
    lines = out;
    return true;
}
