#include "taxdocs/rules/TaxBillLines.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"

#include <algorithm>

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

QString saleItemText(const QString& name, const QString& specification, const QString& detail)
{
    return QStringLiteral("%1 %2 %3").arg(name, specification, detail);
}

// The sales a statement finds, each with its first line's item: the select list every reader of
// sales for a bill shares, then the statement's own conditions (over "a" the sale and "trs" its
// journal row).
const QString kSaleColumns = QStringLiteral(
    "select trs.entered, a.transactid, a.itemprice, a.tax, a.taxbillno, "
    "(select count(*) from inventorytrack c where c.transactid=a.transactid) as linecount, "
    "b.itemname, b.subitemname, b.shortname, ifnull(trs.revision, 0), b.pkid, f.itemid, a.taxbilltext, "
    "a.taxbillitemid, trs.busipartid, a.taxtype "
    "from sale a inner join transactlog trs on trs.pkid=a.transactid "
    "left join inventorytrack f on f.pkid=(select g.pkid from inventorytrack g "
    "where g.transactid=a.transactid order by g.itemno, g.pkid limit 1) "
    "left join item b on b.pkid=f.itemid\n");

struct ReadSale
{
    TTaxBillSale Sale;
    int64_t PartnerId = 0;
    int VatType = 0; // the bill's code, from 0
};

std::vector<ReadSale> readSales(Database& db, const TSQLStatement& sql, int64_t billId)
{
    std::vector<ReadSale> out;
    for (DataSet ds = OpenDataSet(db, sql); !ds.Eof(); ds.Next()) {
        ReadSale r;
        TTaxBillSale& s = r.Sale;
        s.TransactDate = YmdStrToDate(ds.AsString(0));
        s.TransactId = ds.AsInt64(1);
        s.ItemPrice = ds.AsMoney(2);
        s.Tax = ds.AsMoney(3);
        s.Revision = ds.AsInt64(9);
        s.Checked = billId > 0 && !ds.IsNull(4) && ds.AsInt64(4) == billId;
        const int64_t lines = ds.AsInt64(5);
        if (lines > 0) {
            const QString more = lines > 1 ? QStringLiteral(" 외") : QString();
            const int64_t first = ds.AsInt64(11);
            // The first line's item deleted since: the sale reads as a bill stored it, where the
            // text it keeps names that very item.
            const QString item = !ds.IsNull(10) ? saleItemText(ds.AsString(6), ds.AsString(7), ds.AsString(8))
                                 : first > 0 && ds.AsInt64(13) == first && !ds.IsNull(12) ? ds.AsString(12)
                                                                                          : kDeletedItemName;
            s.Text = item + more;
        }
        r.PartnerId = ds.AsInt64(14);
        r.VatType = ds.AsInteger(15) - 1;
        out.push_back(std::move(r));
    }
    return out;
}

} // namespace

std::vector<TTaxBillSale> LoadTaxBillSales(Database& db, int64_t partnerId, const QDate& from, const QDate& to,
                                           int vatFrom, int vatTo, int64_t billId)
{
    // The first line of every sale comes with the sale itself: one statement for the whole
    // list instead of two more per sale.
    TSQLStatement sql(kSaleColumns +
                      QStringLiteral("where trs.busipartid = :busipartid: and (trs.entered >= :from: and trs.entered <= "
                                     ":to:) and (a.taxtype >= :taxtype1: and a.taxtype <= :taxtype2:) "
                                     "and (coalesce(a.taxbillno, 0) = 0 or a.taxbillno = :taxbillid:) "
                                     "order by trs.entered, a.transactid"));
    sql.SetInt64("busipartid", partnerId)
        .SetString("from", DateToYmdStr(from))
        .SetString("to", DateToYmdStr(to))
        .SetInt64("taxtype1", vatFrom + 1)
        .SetInt64("taxtype2", vatTo + 1)
        .SetInt64("taxbillid", billId);
    std::vector<TTaxBillSale> out;
    for (ReadSale& r : readSales(db, sql, billId))
        out.push_back(std::move(r.Sale));
    return out;
}

void RememberSaleItemText(Database& db, int64_t transactId)
{
    const DataSet ds = OpenDataSet(
        db, TSQLStatement("select b.pkid, b.itemname, b.subitemname, b.shortname from inventorytrack f left join item "
                          "b on b.pkid=f.itemid where f.transactid=:t: order by f.itemno, f.pkid limit 1")
                .SetInt64("t", transactId));
    if (ds.Eof() || ds.IsNull(0))
        return; // no line, or its item already gone: what the sale keeps stays
    ExecSQL(db, TSQLStatement("update sale set taxbilltext=:text:, taxbillitemid=:item: where transactid=:t:")
                    .SetString("text", saleItemText(ds.AsString(1), ds.AsString(2), ds.AsString(3)))
                    .SetInt64("item", ds.AsInt64(0))
                    .SetInt64("t", transactId));
}

TTaxBillCoverCheck CheckTaxBillCover(Database& db, int64_t billId, bool fromSales, int64_t partnerId,
                                     const QDate& from, const QDate& to, int vatFrom, int vatTo,
                                     const std::vector<TTaxBillSale>& listed)
{
    TTaxBillCoverCheck check;
    const std::optional<TTaxBill> bill = billId > 0 ? FindTaxBill(db, billId) : std::nullopt;
    if (!bill)
        return check;
    TSQLStatement sql(kSaleColumns + QStringLiteral("where a.taxbillno = :taxbillid: order by trs.entered, a.transactid"));
    sql.SetInt64("taxbillid", billId);
    const std::vector<ReadSale> covered = readSales(db, sql, billId);
    if (!fromSales) {
        for (const ReadSale& r : covered) {
            check.Covered.push_back(r.Sale.TransactId);
            check.Changes << kTaxBillSaleLeaves.arg(r.Sale.Caption(), kTaxBillSaleToTyped);
        }
        return check;
    }
    Money supply, tax, expectedSupply = bill->SupplyPrice, expectedTax = bill->Tax;
    const auto listedSale = [&](int64_t id) {
        return std::find_if(listed.begin(), listed.end(), [id](const TTaxBillSale& s) { return s.TransactId == id; });
    };
    for (const TTaxBillSale& s : listed)
        if (s.Checked) {
            supply += s.ItemPrice;
            tax += s.Tax;
        }
    for (const ReadSale& r : covered) {
        check.Covered.push_back(r.Sale.TransactId);
        const auto shown = listedSale(r.Sale.TransactId);
        if (shown != listed.end() && shown->Checked)
            continue;
        // Left out: by the user's untick, or, not listed, by what changed in the sale since.
        expectedSupply -= r.Sale.ItemPrice;
        expectedTax -= r.Sale.Tax;
        if (shown != listed.end())
            continue;
        // The list shows the partner's sales of the period and VAT range: one of these changed.
        QStringList why;
        if (r.PartnerId != partnerId)
            why << kTaxBillSaleOtherPartner;
        if (r.Sale.TransactDate < from || r.Sale.TransactDate > to)
            why << kTaxBillSaleOutOfPeriod.arg(DateToYmdStr(r.Sale.TransactDate));
        if (r.VatType < vatFrom || r.VatType > vatTo)
            why << kTaxBillSaleOtherVat;
        // Listed apart from all of these when the list was read: changed since, so the list is stale.
        if (why.isEmpty())
            throw TaxBillSaleChangedError(kTaxBillCoverChangedMessage);
        check.Changes << kTaxBillSaleLeaves.arg(r.Sale.Caption(), why.join(QStringLiteral(", ")));
    }
    for (const TTaxBillSale& s : listed)
        if (s.Checked && std::none_of(covered.begin(), covered.end(),
                                      [&](const ReadSale& r) { return r.Sale.TransactId == s.TransactId; })) {
            expectedSupply += s.ItemPrice;
            expectedTax += s.Tax;
        }
    // A bill built from sales stored their sums in whole won: a difference of a won or more that the
    // ticks do not explain is a sale of it deleted, or changed, since it was saved.
    const auto apart = [](Money a, Money b) { return (a - b).abs() >= Money::fromInt(1); };
    if (bill->PubType == kPubFromSales && (apart(supply, expectedSupply) || apart(tax, expectedTax)))
        check.Changes << kTaxBillSalesChangedSince;
    if (!check.Changes.isEmpty() &&
        (RoundWholeWon(supply) != RoundWholeWon(bill->SupplyPrice) || RoundWholeWon(tax) != RoundWholeWon(bill->Tax)))
        check.Changes << kTaxBillTotalsChange.arg(FormatAmount(bill->SupplyPrice, 0), FormatAmount(supply, 0),
                                                  FormatAmount(bill->Tax, 0), FormatAmount(tax, 0));
    return check;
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
