#include "taxdocs/rules/TaxBillSales.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"

#include <algorithm>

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

using ReadSale = TTaxBillCoveredSale::State;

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
        r.Linked = billId > 0 && !ds.IsNull(4) && ds.AsInt64(4) == billId;
        s.Checked = s.OnThisBill = r.Linked;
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

std::vector<TTaxBillCoveredSale> LoadTaxBillCover(Database& db, int64_t billId)
{
    std::vector<TTaxBillCoveredSale> out;
    if (billId <= 0)
        return out;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select transactid, entered, itemprice, tax, saletext, archived, "
                                                    "busipartid, taxtype from taxbillsale where taxbillid = :b: "
                                                    "order by entered, transactid, pkid")
                                          .SetInt64("b", billId));
         !ds.Eof(); ds.Next()) {
        TTaxBillCoveredSale c;
        TTaxBillSale& built = c.Built.Sale;
        built.TransactId = ds.AsInt64(0);
        built.TransactDate = YmdStrToDate(ds.AsString(1));
        built.ItemPrice = ds.AsMoney(2);
        built.Tax = ds.AsMoney(3);
        built.Text = ds.AsString(4);
        built.OnThisBill = built.Checked = true;
        c.Built.PartnerId = ds.AsInt64(6);
        c.Built.VatType = ds.AsInteger(7);
        c.Built.Linked = true;
        c.Archived = ds.AsInt64(5) != 0;
        out.push_back(std::move(c));
    }
    TSQLStatement sql(kSaleColumns + QStringLiteral("where a.transactid in (select transactid from taxbillsale where "
                                                    "taxbillid = :taxbillid: union select transactid from sale where "
                                                    "taxbillno = :taxbillid:)"));
    sql.SetInt64("taxbillid", billId);
    for (ReadSale& r : readSales(db, sql, billId)) {
        const auto covered = std::find_if(out.begin(), out.end(), [&](const TTaxBillCoveredSale& c) {
            return c.Built.Sale.TransactId == r.Sale.TransactId;
        });
        if (covered != out.end()) {
            // A sale the bill archived is no longer in this place: one here under its key is another's.
            if (!covered->Archived)
                covered->Current = std::move(r);
            continue;
        }
        TTaxBillCoveredSale c;
        c.Built = r;
        c.Current = std::move(r);
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const TTaxBillCoveredSale& a, const TTaxBillCoveredSale& b) {
        return std::pair(a.Built.Sale.TransactDate, a.Built.Sale.TransactId) <
               std::pair(b.Built.Sale.TransactDate, b.Built.Sale.TransactId);
    });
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

void WriteTaxBillCover(Database& db, int64_t billId, const std::vector<int64_t>& kept)
{
    std::vector<int64_t> rows;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select pkid, transactid from taxbillsale where taxbillid = :b:")
                                          .SetInt64("b", billId));
         !ds.Eof(); ds.Next())
        if (std::find(kept.begin(), kept.end(), ds.AsInt64(1)) == kept.end())
            rows.push_back(ds.AsInt64(0));
    for (const int64_t row : rows)
        ExecSQL(db, TSQLStatement("delete from taxbillsale where pkid = :r:").SetInt64("r", row));
    TSQLStatement sql(kSaleColumns + QStringLiteral("where a.taxbillno = :taxbillid:"));
    sql.SetInt64("taxbillid", billId);
    for (const ReadSale& r : readSales(db, sql, billId))
        ExecSQL(db, TSQLStatement("insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, "
                                  "itemprice, tax, saletext, archived) values (:b:, :t:, :p:, :v:, :d:, :s:, :x:, "
                                  ":text:, 0)")
                        .SetInt64("b", billId)
                        .SetInt64("t", r.Sale.TransactId)
                        .SetInt64("p", r.PartnerId)
                        .SetInt64("v", r.VatType)
                        .SetString("d", DateToYmdStr(r.Sale.TransactDate))
                        .SetMoney("s", r.Sale.ItemPrice)
                        .SetMoney("x", r.Sale.Tax)
                        .SetString("text", r.Sale.Text));
}

void DeleteTaxBillCover(Database& db, int64_t billId)
{
    ExecSQL(db, TSQLStatement("delete from taxbillsale where taxbillid = :b:").SetInt64("b", billId));
}
