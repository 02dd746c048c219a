#include "taxdocs/rules/TaxBillLines.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/StockVouchers.h"

#include <map>

namespace {

constexpr int64_t kScale = Money::Scale;

// trunc(x + 0.5) of x = ticks / (divisor × scale), exactly.
Money halfUp(int64_t ticks, int64_t divisor)
{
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
        const Money tax = halfUp(g.raw(), 11);
        row.Price = plain(g - tax);
        row.Tax = plain(tax);
    } else {
        row.Price = plain(s.ItemPrice);
        row.Tax = QStringLiteral("0");
    }
}

} // namespace

QString TTaxBillSale::Caption() const
{
    return QStringLiteral("(%1)%2 %3, %4")
        .arg(DateToYmdStr(TransactDate), Text, FormatAmount(ItemPrice), FormatAmount(Tax));
}

namespace {

// The text a bill built from sales stored for each of its sales, as its lines were built from them
// (the first sale's in one combined line; each sale's own line otherwise). A line gives its text only
// where its date and amounts are still those of the sale at its place: a sale deleted or changed
// since moves the others, and no sale takes another's text.
std::map<int64_t, QString> storedSaleTexts(Database& db, int64_t billId)
{
    std::map<int64_t, QString> texts;
    const std::optional<TTaxBill> bill = billId > 0 ? FindTaxBill(db, billId) : std::nullopt;
    if (!bill || bill->PubType != kPubFromSales)
        return texts;
    struct Linked
    {
        int64_t TransactId;
        QDate Date;
        Money Gross;
    };
    std::vector<Linked> linked;
    Money gross;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select a.transactid, trs.entered, a.itemprice + a.tax from sale a "
                                                    "inner join transactlog trs on trs.pkid=a.transactid where "
                                                    "a.taxbillno = :taxbillid: order by trs.entered, a.transactid")
                                          .SetInt64("taxbillid", billId));
         !ds.Eof(); ds.Next()) {
        linked.push_back({ds.AsInt64(0), YmdStrToDate(ds.AsString(1)), ds.AsMoney(2)});
        gross += linked.back().Gross;
    }
    if (linked.empty())
        return texts;
    const auto rowGross = [](const TTaxBillItemLine& row) {
        return CellAmount(row.Price).value_or(Money()) + CellAmount(row.Tax).value_or(Money());
    };
    if (bill->ItemType != kItemsPerSale) {
        if (rowGross(bill->Items[0]) != gross)
            return texts;
        // The combined line adds " 외" even to a sale of one line, whose own text has none.
        QString text = bill->Items[0].Name;
        const QString more = QStringLiteral(" 외");
        if (text.endsWith(more)
            && QueryInteger(db, TSQLStatement("select count(*) from inventorytrack where transactid=:t:")
                                    .SetInt64("t", linked[0].TransactId))
                   == 1)
            text.chop(more.size());
        texts[linked[0].TransactId] = text;
        return texts;
    }
    const size_t own = linked.size() <= size_t(kTaxBillItemLines) ? linked.size() : size_t(kTaxBillItemLines - 1);
    for (size_t i = 0; i < own; ++i) {
        const TTaxBillItemLine& row = bill->Items[i];
        const QDate& date = linked[i].Date;
        if (row.Month == date.toString(QStringLiteral("MM")) && row.Date == date.toString(QStringLiteral("dd")) &&
            rowGross(row) == linked[i].Gross)
            texts[linked[i].TransactId] = row.Name;
    }
    return texts;
}

} // namespace

std::vector<TTaxBillSale> LoadTaxBillSales(Database& db, int64_t partnerId, const QDate& from, const QDate& to,
                                           int vatFrom, int vatTo, int64_t billId)
{
    // The first line of every sale comes with the sale itself: one statement for the whole
    // list instead of two more per sale.
    DataSet ds = OpenDataSet(
        db, TSQLStatement("select trs.entered, a.transactid, a.itemprice, a.tax, a.taxbillno, "
                          "(select count(*) from inventorytrack c where c.transactid=a.transactid) as linecount, "
                          "b.itemname, b.subitemname, b.shortname, ifnull(trs.revision, 0), b.pkid "
                          "from sale a inner join transactlog trs on trs.pkid=a.transactid "
                          "left join inventorytrack f on f.pkid=(select g.pkid from inventorytrack g "
                          "where g.transactid=a.transactid order by g.itemno, g.pkid limit 1) "
                          "left join item b on b.pkid=f.itemid "
                          "where trs.busipartid = :busipartid: and (trs.entered >= :from: and trs.entered <= :to:) "
                          "and (a.taxtype >= :taxtype1: and a.taxtype <= :taxtype2:) "
                          "and (coalesce(a.taxbillno, 0) = 0 or a.taxbillno = :taxbillid:) "
                          "order by trs.entered, a.transactid")
                .SetInt64("busipartid", partnerId)
                .SetString("from", DateToYmdStr(from))
                .SetString("to", DateToYmdStr(to))
                .SetInt64("taxtype1", vatFrom + 1)
                .SetInt64("taxtype2", vatTo + 1)
                .SetInt64("taxbillid", billId));
    std::vector<TTaxBillSale> out;
    std::optional<std::map<int64_t, QString>> stored;
    for (; !ds.Eof(); ds.Next()) {
        TTaxBillSale s;
        s.TransactDate = YmdStrToDate(ds.AsString(0));
        s.TransactId = ds.AsInt64(1);
        s.ItemPrice = ds.AsMoney(2);
        s.Tax = ds.AsMoney(3);
        s.Revision = ds.AsInt64(9);
        s.Checked = billId > 0 && !ds.IsNull(4) && ds.AsInt64(4) == billId;
        const int64_t lines = ds.AsInt64(5);
        if (lines > 0) {
            const QString more = lines > 1 ? QStringLiteral(" 외") : QString();
            if (!ds.IsNull(10)) {
                s.Text = QStringLiteral("%1 %2 %3").arg(ds.AsString(6), ds.AsString(7), ds.AsString(8)) + more;
            } else {
                // The first line's item was deleted since: the sale reads as its bill stored it.
                if (!stored)
                    stored = storedSaleTexts(db, billId);
                const auto text = stored->find(s.TransactId);
                s.Text = text != stored->end() ? text->second : kDeletedItemName + more;
            }
        }
        out.push_back(s);
    }
    return out;
}

bool IsAcceptedVatRange(int vatFrom, int vatTo)
{
    const auto group = [](int v) { return v <= 1 ? 0 : (v <= 3 ? 1 : 2); };
    return group(vatFrom) == group(vatTo);
}

TTaxBillLines BuildTaxBillLines(const std::vector<TTaxBillSale>& sales, int itemType, int vatFrom, int vatTo)
{
    TTaxBillLines out;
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
        if (!row.Name.endsWith(QStringLiteral(" 외")))
            row.Name += QStringLiteral(" 외");
        row.Price = plain(out.SupplyTotal);
        row.Tax = plain(out.TaxTotal);
        return out;
    }
    const int own = n <= kTaxBillItemLines ? n : kTaxBillItemLines - 1;
    Money shown;
    for (int i = 0; i < own; ++i) {
        perSaleRow(out.Items[i], *ticked[i], taxed);
        shown += ticked[i]->ItemPrice + ticked[i]->Tax;
    }
    if (n > kTaxBillItemLines) {
        TTaxBillItemLine& row = out.Items[3];
        row.Name = QStringLiteral("외 %1 건").arg(n - 3);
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
        const Money supply = whole(*typed);
        row.Price = plain(supply);
        row.Tax = plain(vatType <= kVatIncluded ? halfUp(supply.raw(), 10) : Money());
        return true;
    }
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
        if (vatType >= 0) {
            rowFromColumn(line, column, vatType);
        } else if (column == kColPrice || column == kColTax) {
            QString& cell = ItemCell(line, column);
            if (const std::optional<Money> typed = CellAmount(cell))
                cell = plain(whole(*typed));
        }
    }
    SumTypedLines(lines);
}

bool RecalcTypedLines(TTaxBillLines& lines, int column, int vatType)
{
    if (column < kColQuantity || column > kColTax || vatType < 0)
        return false;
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
    for (TTaxBillItemLine& row : out.Items)
        anyRow = rowFromQuantity(row, vatType, true) || anyRow;
    if (!anyRow)
        return false;
    SumTypedLines(out);
    lines = out;
    return true;
}
