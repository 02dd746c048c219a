/*
 * Links tax bills to the sales they bill and keeps a record, in taxbillsale, of each sale as it
 * was when the bill was saved. LoadTaxBillSales offers sales for a bill, WriteTaxBillCover records
 * the linked ones, and LoadTaxBillCover later sets that record beside the present state so
 * SameAsBilled can tell whether they differ. Live sales and recorded rows both pass through
 * TTaxBillCoveredSale::State, filled by fromSale and coverState. WriteTaxBillCover expects the
 * sales to be linked already, since it finds them by their bill number.
 */
#include "taxdocs/rules/TaxBillSales.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/SalesAsBilled.h"

#include <algorithm>

QString TTaxBillSale::Caption() const
{
    // The four texts go into one arg call, so a "%1" inside the sale's text is not taken for a
    // placeholder.
    return QStringLiteral("(%1)%2 %3, %4")
        .arg(DateToYmdStr(TransactDate), Text, FormatAmount(ItemPrice), FormatAmount(Tax));
}

bool TTaxBillCoveredSale::State::SameAsBilled(const State& o) const
{
    // Revision and the link are left out, since a sale may be saved again without changing what
    // the bill shows. The digest catches changed lines that leave text and amounts equal.
    return Sale.TransactDate == o.Sale.TransactDate && PartnerId == o.PartnerId && VatType == o.VatType &&
           Sale.ItemPrice == o.Sale.ItemPrice && Sale.Tax == o.Sale.Tax && SameBilledText(Sale.Text, o.Sale.Text) &&
           Sale.LinesDigest == o.Sale.LinesDigest;
}

namespace {

using ReadSale = TTaxBillCoveredSale::State;

ReadSale fromSale(const TSaleAsBilled& s, int64_t billId)
{
    ReadSale r;
    r.Sale.TransactId = s.TransactId;
    r.Sale.TransactDate = YmdStrToDate(s.Entered);
    r.Sale.ItemPrice = s.ItemPrice;
    r.Sale.Tax = s.Tax;
    r.Sale.Text = s.Text;
    r.Sale.LinesDigest = s.LinesDigest;
    r.Sale.Revision = s.Revision;
    // Without the billId > 0 test, a new bill with id 0 would count each sale whose bill number is
    // 0 as its own.
    r.Linked = billId > 0 && s.TaxBillNo == billId;
    r.Sale.Checked = r.Sale.OnThisBill = r.Linked;
    r.PartnerId = s.PartnerId;
    r.VatType = s.VatType;
    return r;
}

std::vector<ReadSale> readSales(Database& db, const TSQLStatement& sql, int64_t billId)
{
    std::vector<ReadSale> out;
    for (const TSaleAsBilled& s : ReadSalesAsBilled(db, sql))
        out.push_back(fromSale(s, billId));
    return out;
}

// A cover row's sale: entered, partner, VAT kind, supply, tax, text and lines digest from column `first`.
ReadSale coverState(const DataSet& ds, int first, int64_t transactId)
{
    ReadSale r;
    r.Sale.TransactId = transactId;
    r.Sale.TransactDate = YmdStrToDate(ds.AsString(first));
    r.PartnerId = ds.AsInt64(first + 1);
    r.VatType = ds.AsInteger(first + 2);
    r.Sale.ItemPrice = ds.AsMoney(first + 3);
    r.Sale.Tax = ds.AsMoney(first + 4);
    r.Sale.Text = ds.AsString(first + 5);
    r.Sale.LinesDigest = ds.AsInt64(first + 6);
    // A recorded row belongs to the bill by definition, so it is ticked and linked without a test.
    // Revision stays 0, as the record has none.
    r.Sale.OnThisBill = r.Sale.Checked = true;
    r.Linked = true;
    return r;
}

} // namespace

std::vector<TTaxBillSale> LoadTaxBillSales(Database& db, int64_t partnerId, const QDate& from, const QDate& to,
                                           int vatFrom, int vatTo, int64_t billId)
{
    TSQLStatement sql = SalesAsBilledStatement(
        QStringLiteral("where trs.busipartid = :busipartid: and (trs.entered >= :from: and trs.entered <= :to:) and "
                       "(a.taxtype >= :taxtype1: and a.taxtype <= :taxtype2:) and (coalesce(a.taxbillno, 0) = 0 or "
                       "a.taxbillno = :taxbillid:) order by trs.entered, a.transactid"));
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

std::vector<TTaxBillCoveredSale> LoadTaxBillCover(Database& db, int64_t billId)
{
    std::vector<TTaxBillCoveredSale> out;
    if (billId <= 0)
        return out;
    for (DataSet ds = OpenDataSet(
             db, TSQLStatement("select transactid, archived, closedentered is not null, entered, busipartid, taxtype, "
                               "itemprice, tax, saletext, ifnull(linesdigest, 0), closedentered, closedbusipartid, "
                               "closedtaxtype, closeditemprice, closedtax, closedsaletext, closedlinesdigest from "
                               "taxbillsale where taxbillid = :b: order by entered, transactid, pkid")
                     .SetInt64("b", billId));
         !ds.Eof(); ds.Next()) {
        TTaxBillCoveredSale c;
        const int64_t sale = ds.AsInt64(0);
        // The select lists the same seven values twice, from column 3 as built and from column 10
        // as the closing left them, so one reader serves both.
        c.Built = coverState(ds, 3, sale);
        c.Archived = ds.AsInt64(1) != 0;
        // A row that is not archived gets no Current yet; the second query fills it, and it stays
        // empty when the sale is gone.
        if (c.Archived)
            c.Current = ds.AsInt64(2) != 0 ? coverState(ds, 10, sale) : c.Built;
        out.push_back(std::move(c));
    }
    // Fetches the recorded sales that can still change, plus those linked to the bill now. Union
    // drops the duplicates, so a sale in both sets arrives once.
    TSQLStatement sql = SalesAsBilledStatement(QStringLiteral(
        "where a.transactid in (select transactid from taxbillsale where taxbillid = :taxbillid: and archived = 0 and "
        "transactid > 0 union select transactid from sale where taxbillno = :taxbillid:)"));
    sql.SetInt64("taxbillid", billId);
    for (ReadSale& r : readSales(db, sql, billId)) {
        const auto covered = std::find_if(out.begin(), out.end(), [&](const TTaxBillCoveredSale& c) {
            return !c.Archived && c.Built.Sale.TransactId == r.Sale.TransactId;
        });
        if (covered != out.end()) {
            covered->Current = std::move(r);
            continue;
        }
        // Linked without a record of what the bill was built from: built as it stands. A sale of an
        // archived row's key is another sale here (a restore rolled the counters back).
        TTaxBillCoveredSale c;
        // The copy has to come before the move, which empties r.
        c.Built = r;
        c.Current = std::move(r);
        out.push_back(std::move(c));
    }
    // Sales found only by their link were appended at the end, so the list is put in date order
    // again. Rows with the same date and key, such as several with sale 0, keep the order of the
    // query.
    std::stable_sort(out.begin(), out.end(), [](const TTaxBillCoveredSale& a, const TTaxBillCoveredSale& b) {
        return std::pair(a.Built.Sale.TransactDate, a.Built.Sale.TransactId) <
               std::pair(b.Built.Sale.TransactDate, b.Built.Sale.TransactId);
    });
    return out;
}

void RememberSaleItemText(Database& db, int64_t transactId)
{
    // The left join still returns the first line when its item is deleted, with a null key that
    // the next test recognises. The call is therefore of use only before the item is removed.
    const DataSet ds = OpenDataSet(
        db, TSQLStatement("select b.pkid, b.itemname, b.subitemname, b.shortname from inventorytrack f left join item "
                          "b on b.pkid=f.itemid where f.transactid=:t: order by f.itemno, f.pkid limit 1")
                .SetInt64("t", transactId));
    if (ds.Eof() || ds.IsNull(0))
        return; // no line, or its item already gone: what the sale keeps stays
    ExecSQL(db, TSQLStatement("update sale set taxbilltext=:text:, taxbillitemid=:item: where transactid=:t:")
                    .SetString("text", QStringLiteral("%1 %2 %3").arg(ds.AsString(1), ds.AsString(2), ds.AsString(3)))
                    .SetInt64("item", ds.AsInt64(0))
                    .SetInt64("t", transactId));
}

namespace {

// Gives "[3,17]", so a list of any length is bound as one parameter. An empty list gives "[]",
// which matches no row.
QString jsonIds(const std::vector<int64_t>& ids)
{
    QStringList out;
    for (const int64_t id : ids)
        out << QString::number(id);
    return u'[' + out.join(u',') + u']';
}

} // namespace

void WriteTaxBillCover(Database& db, int64_t billId, const std::vector<int64_t>& kept)
{
    // The order of the three steps matters. Old rows go first, except the archived ones in kept;
    // those take their closed state next; the live sales are inserted last. Deleting after the
    // insert would remove the new rows too, as they are not archived.
    ExecSQL(db, TSQLStatement("delete from taxbillsale where taxbillid = :b: and not (archived <> 0 and transactid in "
                              "(select value from json_each(:kept:)))")
                    .SetInt64("b", billId)
                    .SetString("kept", jsonIds(kept)));
    // The bill now bills a kept archived sale as the closing moved it.
    ExecSQL(db, TSQLStatement("update taxbillsale set entered = closedentered, busipartid = closedbusipartid, taxtype "
                              "= closedtaxtype, itemprice = closeditemprice, tax = closedtax, saletext = closedsaletext, "
                              "linesdigest = closedlinesdigest where taxbillid = :b: and closedentered is not null")
                    .SetInt64("b", billId));
    // The shared sales query becomes the subquery s of an insert: one line goes before it, the
    // closing bracket after it, and the single bound bill id serves both places.
    TSQLStatement sql = SalesAsBilledStatement(QStringLiteral("where a.taxbillno = :taxbillid:"));
    sql.SetInt64("taxbillid", billId);
    sql.Lines.prepend(QStringLiteral("insert into taxbillsale (entered, transactid, itemprice, tax, taxbillid, busipartid, "
                                     "taxtype, archived, saletext, linesdigest) select s.entered, s.transactid, "
                                     "s.itemprice, s.tax, :taxbillid:, s.busipartid, s.vattype, 0, s.saletext, "
                                     "s.linesdigest from ("));
    sql.Add(QStringLiteral(") s"));
    ExecSQL(db, sql);
}

void DeleteTaxBillCover(Database& db, int64_t billId)
{
    // Archived rows go as well, unlike in WriteTaxBillCover.
    ExecSQL(db, TSQLStatement("delete from taxbillsale where taxbillid = :b:").SetInt64("b", billId));
}
