/*
 * Reads sales in the form a bill shows them and judges whether a sale still matches what a bill
 * was built from. SalesAsBilledStatement builds the query and ReadSalesAsBilled turns its rows
 * into records, which SameAsBilled compares. CoverStateSql and BindCoverState store such a record
 * in a cover row, and need the same prefix to fit together.
 */
#include "data/SalesAsBilled.h"

#include "data/DeletedRows.h"

// Not symmetric: `built` is the older text. Built "A 외" matches a deleted item's name followed by
// " 외", but built "A" does not, since the sale had no further lines then.
bool SameBilledText(const QString& built, const QString& now)
{
    static const QString more = QStringLiteral(" 외");
    return built == now || now == kDeletedItemName ||
           (now == kDeletedItemName + more && built.endsWith(more));
}

// Call it on the record the bill was built from and pass the sale as it reads now, because the
// text comparison depends on that order. Revision and TaxBillNo are left out, so a difference in
// those alone does not count as a change.
bool TSaleAsBilled::SameAsBilled(const TSaleAsBilled& o) const
{
    return Entered == o.Entered && PartnerId == o.PartnerId && VatType == o.VatType && ItemPrice == o.ItemPrice &&
           Tax == o.Tax && SameBilledText(Text, o.Text) && LinesDigest == o.LinesDigest;
}

namespace {

// Each name here needs a matching bind in BindCoverState.
const char* const kCoverStateColumns[] = {"entered", "busipartid", "taxtype", "itemprice", "tax", "saletext", "linesdigest"};

} // namespace

QString CoverStateSql(const QString& prefix)
{
    QStringList sets;
    // With prefix "closed", "entered" gives "closedentered = :closedentered:".
    for (const char* column : kCoverStateColumns)
        sets << QStringLiteral("%1%2 = :%1%2:").arg(prefix, QLatin1String(column));
    return sets.join(QStringLiteral(", "));
}

TSQLStatement& BindCoverState(TSQLStatement& sql, const QString& prefix, const TSaleAsBilled& sale)
{
    return sql.SetString(prefix + QStringLiteral("entered"), sale.Entered)
        .SetInt64(prefix + QStringLiteral("busipartid"), sale.PartnerId)
        .SetInt64(prefix + QStringLiteral("taxtype"), sale.VatType)
        .SetMoney(prefix + QStringLiteral("itemprice"), sale.ItemPrice)
        .SetMoney(prefix + QStringLiteral("tax"), sale.Tax)
        .SetString(prefix + QStringLiteral("saletext"), sale.Text)
        .SetInt64(prefix + QStringLiteral("linesdigest"), sale.LinesDigest);
}

QString SaleLinesDigestSql(const QString& transactId, const QString& schema)
{
    // salelinesdigest is not built into SQLite, so the connection must have it registered.
    // `transactId` goes in as SQL text, which lets it name a column of an outer query.
    return QStringLiteral("(select salelinesdigest(l.itemno, l.itemid, l.invtype2, l.quantityout, l.unitprice, "
                          "l.supplyprice, l.tax) from %1.inventorytrack l where l.transactid = %2)")
        .arg(schema, transactId);
}

TSQLStatement SalesAsBilledStatement(const QString& conditions, const QString& schema, bool earlierFile)
{
    // The first line of every sale comes with the sale itself: one statement for a whole list.
    const QString keptText = earlierFile ? QStringLiteral("null") : QStringLiteral("a.taxbilltext");
    // Item 0 can never equal f.itemid, which must be above 0, so an earlier file's deleted items
    // get the placeholder name.
    const QString keptItem = earlierFile ? QStringLiteral("0") : QStringLiteral("a.taxbillitemid");
    const QString revision = earlierFile ? QStringLiteral("0") : QStringLiteral("ifnull(trs.revision, 0)");
    // The subquery's limit 1 keeps one row per sale however many lines it has. A stored taxtype of
    // 1 reads as vattype 0. The conditions are appended after arg(), so a percent sign in them is
    // left alone.
    TSQLStatement sql(
        QStringLiteral(
            "select trs.entered as entered, a.transactid as transactid, a.itemprice as itemprice, a.tax as tax, "
            "ifnull(a.taxbillno, 0) as taxbillno, trs.busipartid as busipartid, a.taxtype - 1 as vattype, "
            "%2 as revision, "
            "case when f.pkid is null then '' else (case when b.pkid is not null then ifnull(b.itemname, '') || ' ' "
            "|| ifnull(b.subitemname, '') || ' ' || ifnull(b.shortname, '') when f.itemid > 0 and %4 = f.itemid "
            "and %3 is not null then %3 else :deleteditem: end) || case when (select count(*) from "
            "%1.inventorytrack c where c.transactid = a.transactid) > 1 then ' 외' else '' end end as saletext, "
            "%5 as linesdigest "
            "from %1.sale a inner join %1.transactlog trs on trs.pkid = a.transactid "
            "left join %1.inventorytrack f on f.pkid = (select g.pkid from %1.inventorytrack g "
            "where g.transactid = a.transactid order by g.itemno, g.pkid limit 1) "
            "left join %1.item b on b.pkid = f.itemid\n")
            .arg(schema, revision, keptText, keptItem, SaleLinesDigestSql(QStringLiteral("a.transactid"), schema)) +
        conditions);
    sql.SetString("deleteditem", kDeletedItemName);
    return sql;
}

std::vector<TSaleAsBilled> ReadSalesAsBilled(Database& db, const TSQLStatement& statement)
{
    std::vector<TSaleAsBilled> out;
    // Columns are read by position, so a change to the select list's order must be made here too.
    for (DataSet ds = OpenDataSet(db, statement); !ds.Eof(); ds.Next()) {
        TSaleAsBilled s;
        s.Entered = ds.AsString(0);
        s.TransactId = ds.AsInt64(1);
        s.ItemPrice = ds.AsMoney(2);
        s.Tax = ds.AsMoney(3);
        s.TaxBillNo = ds.AsInt64(4);
        s.PartnerId = ds.AsInt64(5);
        s.VatType = ds.AsInteger(6);
        s.Revision = ds.AsInt64(7);
        s.Text = ds.AsString(8);
        s.LinesDigest = ds.AsInt64(9);
        out.push_back(std::move(s));
    }
    return out;
}
