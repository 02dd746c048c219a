/*
 * Reads the tax bills of a period into plain rows, then sorts them and gives their cell text by
 * column name. LoadTaxBillList reads the whole result at once, after which the other functions
 * work on memory alone. Sorting and cell text share keyOf, so a column name means the same in
 * both.
 */
#include "taxdocs/rules/TaxBillList.h"

#include "data/Common.h"
#include "data/Dbacc.h"

#include <algorithm>

QString LeftCodePageBytes(const QString& text, int bytes)
{
    int used = 0;
    int i = 0;
    for (; i < text.size(); ++i) {
        // Stops at the first character that does not fit: with 3 bytes, two Korean syllables
        // become one, since the second would need bytes 3 and 4.
        const int width = text[i].unicode() < 0x80 ? 1 : 2;
        if (used + width > bytes)
            break;
        used += width;
    }
    return text.left(i);
}

std::vector<TTaxBillListRow> LoadTaxBillList(Database& db, const QDate& from, const QDate& to, int64_t partnerId)
{
    TSQLStatement sql;
    sql.Add("select pkid, taxbillno, published, customerid, rorn, rname, supplyprice, tax, totalprice ")
        .Add("from taxbill ")
        .Add("where (published >= :pubdatefrom: and published <= :pubdateto:) ");
    // The condition and its parameter are added together, so the statement never has one without
    // the other.
    if (partnerId > 0)
        sql.Add("and (customerid = :customerid:) ").SetInt64("customerid", partnerId);
    sql.Add("order by published, taxbillno ");
    sql.SetString("pubdatefrom", DateToYmdStr(from)).SetString("pubdateto", DateToYmdStr(to));

    std::vector<TTaxBillListRow> rows;
    // Columns are read by position, so the indexes must follow the order of the select list.
    for (DataSet ds = OpenDataSet(db, sql); !ds.Eof(); ds.Next()) {
        TTaxBillListRow r;
        r.PKId = ds.AsInt64(0);
        r.TaxBillNo = ds.AsString(1).left(12);
        r.Published = ds.AsString(2).left(10);
        r.CustomerId = ds.AsInt64(3);
        r.ROrn = ds.AsString(4).left(13);
        r.RName = LeftCodePageBytes(ds.AsString(5), 30);
        r.SupplyPrice = ds.AsMoney(6);
        r.Tax = ds.AsMoney(7);
        r.TotalPrice = ds.AsMoney(8);
        rows.push_back(std::move(r));
    }
    return rows;
}

namespace {

enum class SortKey { None, Number, Published, Name, Supply, Tax, Total };

SortKey keyOf(const QString& field)
{
    const QString f = field.toLower();
    if (f == u"taxbillno")
        return SortKey::Number;
    if (f == u"published")
        return SortKey::Published;
    if (f == u"rname")
        return SortKey::Name;
    if (f == u"supplyprice")
        return SortKey::Supply;
    if (f == u"tax")
        return SortKey::Tax;
    if (f == u"totalprice")
        return SortKey::Total;
    return SortKey::None;
}

int compareRows(const TTaxBillListRow& a, const TTaxBillListRow& b, SortKey key)
{
    const auto money = [](Money x, Money y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
    case SortKey::Number: return a.TaxBillNo.compare(b.TaxBillNo);
    case SortKey::Published: return a.Published.compare(b.Published);
    case SortKey::Name: return a.RName.compare(b.RName);
    case SortKey::Supply: return money(a.SupplyPrice, b.SupplyPrice);
    case SortKey::Tax: return money(a.Tax, b.Tax);
    case SortKey::Total: return money(a.TotalPrice, b.TotalPrice);
    case SortKey::None: break;
    }
    // An unknown field makes all rows equal here, which leaves the order to the date and number in
    // SortTaxBillList.
    return 0;
}

} // namespace

void SortTaxBillList(std::vector<TTaxBillListRow>& rows, const QString& field, bool ascending)
{
    const SortKey key = keyOf(field);
    // Date and number break ties in the same direction as the main column, so a descending sort
    // turns them round too.
    const auto before = [key, ascending](const TTaxBillListRow& a, const TTaxBillListRow& b) {
        int c = compareRows(a, b, key);
        if (c == 0)
            c = a.Published.compare(b.Published);
        if (c == 0)
            c = a.TaxBillNo.compare(b.TaxBillNo);
        return ascending ? c < 0 : c > 0;
    };
    // The list is read by date and number, so the number and the date columns find it in order
    // or in exactly the reverse order; a reverse with no two rows alike is what the stable sort
    // would give.
    bool inOrder = true, reversed = true;
    // One pass over neighbours tests both cases. The test for reversed is strict: numbers 3, 2, 1
    // can simply be turned round, but 2, 2, 1 with equal dates cannot, because reversing would
    // swap the two equal rows.
    for (size_t i = 1; i < rows.size() && (inOrder || reversed); ++i) {
        inOrder = inOrder && !before(rows[i], rows[i - 1]);
        reversed = reversed && before(rows[i], rows[i - 1]);
    }
    // An empty list or a single row also ends here, as the loop never ran.
    if (inOrder)
        return;
    if (reversed) {
        std::reverse(rows.begin(), rows.end());
        return;
    }
    std::stable_sort(rows.begin(), rows.end(), before);
}

QString TaxBillListText(const TTaxBillListRow& row, const QString& field)
{
    switch (keyOf(field)) {
    case SortKey::Number: return row.TaxBillNo;
    case SortKey::Published: return row.Published;
    case SortKey::Name: return row.RName;
    case SortKey::Supply: return row.SupplyPrice.format(0);
    case SortKey::Tax: return row.Tax.format(0);
    case SortKey::Total: return row.TotalPrice.format(0);
    case SortKey::None: break;
    }
    return QString();
}
