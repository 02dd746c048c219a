/*
 * Writes a voucher's rows to transactlog, inventorytrack, sale and purchase with fixed SQL texts
 * whose :name: placeholders are bound on each call. It also keeps prctable, which is derived data:
 * its controller reads inventorytrack joined to transactlog to find the line that should supply a
 * price. The order of calls therefore matters. The header row and the stock line must be stored
 * before TPrcTableController::Save, and a deleted line must be gone from inventorytrack before
 * Remove, or Remove would pick it again. No transaction is opened here, so a caller that needs
 * several writes to stand or fall together has to open one.
 */
#include "data/TableWriters.h"

#include "data/Dbacc.h"

#include <vector>

namespace {

// The statements are kept as whole texts so the connection's statement cache finds them
// again without rebuilding them for every line.
QString lines(std::initializer_list<const char*> parts)
{
    // The parts are joined with CRLF and no break follows the last one, so {"a", "b"} gives
    // "a\r\nb". The same parts always give the same text, which a cache keyed by statement text
    // relies on.
    QStringList out;
    for (const char* p : parts)
        out << QString::fromUtf8(p);
    return out.join(QStringLiteral("\r\n"));
}

// Shared by the insert and the update of inventorytrack, so both statements must use exactly these
// placeholder names. A new column needs its setter here and its placeholder in both texts. The
// update binds pkid itself.
void bindLine(TSQLStatement& s, const TInventoryLine& l)
{
    // inouttype is not a field of the line: it is worked out from the two quantities on every
    // write, so it cannot drift from them. GetInOutType takes the outgoing quantity first.
    s.SetString("transactdate", l.TransactDate)
        .SetInt64("transactid", l.TransactId)
        .SetInt64("itemno", l.ItemNo)
        .SetInt64("itemid", l.ItemId)
        .SetString("invtype", l.InvType)
        .SetString("invtype2", l.InvType2)
        .SetString("pricetype", l.PriceType)
        .SetMoney("quantityin", l.QuantityIn)
        .SetMoney("quantityout", l.QuantityOut)
        .SetMoney("unitprice", l.UnitPrice)
        .SetMoney("supplyprice", l.SupplyPrice)
        .SetMoney("tax", l.Tax)
        .SetMoney("stockvalue", l.StockValue)
        .SetString("skey", l.SKey)
        .SetInt64("inouttype", TInventoryController::GetInOutType(l.QuantityOut, l.QuantityIn))
        .SetInt64("stockvaluestate", l.StockValueState);
}

// Tells whether a line can own a price row: both ids above zero and a price kind given. A line
// without a partner (id 0) or with an empty price kind fails and never gets a row inserted for it.
bool keyed(int64_t itemId, int64_t busiPartId, const QString& priceType)
{
    return itemId > 0 && busiPartId > 0 && !priceType.isEmpty();
}

// Inserts the row of the partner's latest line of the item in the price kind, among real
// vouchers only (the join drops opening and adjustment rows, which have no header). With
// onlyWhenMissing, nothing is inserted while a row for the key exists. Returns the rows inserted.
int insertLatest(int64_t itemId, int64_t busiPartId, const QString& priceType, bool onlyWhenMissing)
{
    // The price comes from the stored inventorytrack line, not from the caller, so that line must
    // already be written. Descending skey with limit 1 picks the latest line. With :always: at 1
    // the existence test is bypassed, so the caller must already have removed the key's row or a
    // second one would appear. With 0, test and insert are one statement.
    static const QString sql = lines({
        "insert into prctable (itemid, busipartid, pricetype, price, transactid, itemno, skey)",
        "select :itemid:, :busipartid:, :pricetype:, inv.unitprice, inv.transactid, inv.itemno, inv.skey",
        "from inventorytrack inv inner join transactlog trs on trs.pkid=inv.transactid",
        "where inv.itemid=:itemid: and trs.busipartid=:busipartid: and inv.pricetype=:pricetype:",
        "  and (:always: or not exists (select 1 from prctable p where p.itemid=:itemid: and",
        "       p.busipartid=:busipartid: and p.pricetype=:pricetype:))",
        "order by inv.skey desc",
        "limit 1",
    });
    // The result is 1 or 0 because of the limit. 0 means either that the key already has a row
    // (only when onlyWhenMissing is set) or that no voucher line matches.
    return ExecSQL(TSQLStatement(sql)
                       .SetInt64("itemid", itemId)
                       .SetInt64("busipartid", busiPartId)
                       .SetString("pricetype", priceType)
                       .SetInt64("always", onlyWhenMissing ? 0 : 1));
}

} // namespace

QString SortKey(const QString& ymd, int64_t transactId, int64_t itemNo)
{
    // 64-bit sums: a stock adjustment's id plus the offset exceeds 32 bits.
    return ymd + QStringLiteral("%1").arg(transactId + 2147483647LL, 10, 10, QChar(u'0')) +
           QStringLiteral("%1").arg(itemNo + 2147483647LL, 10, 10, QChar(u'0'));
}

// ---- inventorytrack

int TInventoryController::GetInOutType(Money quantityOut, Money quantityIn)
{
    // The first nonzero quantity decides, so the order of the tests is part of the result: in 2
    // with out 5 gives 1, while in 0 with out -3 gives 4.
    if (quantityIn.sign() > 0)
        return 1;
    if (quantityIn.sign() < 0)
        return 2;
    if (quantityOut.sign() > 0)
        return 3;
    if (quantityOut.sign() < 0)
        return 4;
    return 0;
}

int64_t TInventoryController::Insert(const TInventoryLine& line)
{
    static const QString sql = lines({
        "insert into inventorytrack",
        "(",
        "  transactdate, transactid, itemno, itemid, invtype,",
        "  invtype2, pricetype, quantityin, quantityout, unitprice,",
        "  supplyprice, tax, stockvalue, skey, inouttype, stockvaluestate",
        ")",
        "values",
        "(",
        "  :transactdate:, :transactid:, :itemno:, :itemid:, :invtype:,",
        "  :invtype2:, :pricetype:, :quantityin:, :quantityout:, :unitprice:,",
        "  :supplyprice:, :tax:, :stockvalue:, :skey:, :inouttype:, :stockvaluestate:",
        ")",
    });
    TSQLStatement s(sql);
    bindLine(s, line);
    return ExecInsert(s);
}

void TInventoryController::Update(int64_t pkid, const TInventoryLine& line)
{
    // Every column but the key is overwritten, stockvalue and stockvaluestate included, so the
    // caller must fill the whole line: a field left at its default is stored as that default.
    static const QString sql = lines({
        "update inventorytrack",
        "set",
        "  transactdate=:transactdate:, transactid=:transactid:,",
        "  itemno=:itemno:, itemid=:itemid:, invtype=:invtype:,",
        "  invtype2=:invtype2:, pricetype=:pricetype:, quantityin=:quantityin:,",
        "  quantityout=:quantityout:, unitprice=:unitprice:,",
        "  supplyprice=:supplyprice:, tax=:tax:, stockvalue=:stockvalue:,",
        "  skey=:skey:, inouttype=:inouttype:, stockvaluestate=:stockvaluestate:",
        "where",
        "  pkid=:pkid:",
    });
    TSQLStatement s(sql);
    bindLine(s, line);
    s.SetInt64("pkid", pkid);
    ExecSQL(s);
}

void TInventoryController::UpdateStockValue(int64_t pkid, Money stockValue)
{
    // The value and its state change in one statement, so a row never holds the new value with the
    // old state. The other columns stay as they are.
    static const QString sql = lines({
        "update inventorytrack",
        "set",
        "  stockvalue=:stockvalue:, stockvaluestate=0",
        "where",
        "  pkid=:pkid:",
    });
    ExecSQL(TSQLStatement(sql).SetMoney("stockvalue", stockValue).SetInt64("pkid", pkid));
}

void TInventoryController::Delete(int64_t pkid)
{
    static const QString sql = lines({"delete from inventorytrack", "where", "  pkid=:pkid:"});
    ExecSQL(TSQLStatement(sql).SetInt64("pkid", pkid));
}

// ---- TransactLog

int64_t TTransactLogController::Insert(const TTransactLogRow& row)
{
    // The remark is bound whole and cut by left() inside the statement, so callers need not
    // shorten it first.
    static const QString sql = lines({
        "insert into transactlog",
        "(",
        "  entered, transacttype, amount, busipartid,",
        "  inchargeid, remark",
        ")",
        "values",
        "(",
        "  :entered:, :transacttype:, :amount:, :busipartid:,",
        "  :inchargeid:, left(:remark:,50)",
        ")",
    });
    // ExecInsert hands back the new pkid. Stock lines must carry it as their TransactId, since the
    // price lookup joins the two tables on it.
    return ExecInsert(TSQLStatement(sql)
                          .SetString("entered", row.Entered)
                          .SetInt64("transacttype", row.TransactType)
                          .SetMoney("amount", row.Amount)
                          .SetInt64("busipartid", row.BusiPartId)
                          .SetInt64("inchargeid", row.InChargeId)
                          .SetString("remark", row.Remark));
}

void TTransactLogController::Update(int64_t pkid, const TTransactLogRow& row)
{
    // The same 50-character cut as in the insert, so an edited remark follows the same limit as a
    // new one.
    static const QString sql = lines({
        "update transactlog",
        "set",
        "  entered = :entered:, transacttype = :transacttype:,",
        "  amount = :amount:, busipartid = :busipartid:,",
        "  inchargeid = :inchargeid:, remark = left(:remark:,50)",
        "where",
        "  pkid = :pkid:",
    });
    ExecSQL(TSQLStatement(sql)
                .SetString("entered", row.Entered)
                .SetInt64("transacttype", row.TransactType)
                .SetMoney("amount", row.Amount)
                .SetInt64("busipartid", row.BusiPartId)
                .SetInt64("inchargeid", row.InChargeId)
                .SetString("remark", row.Remark)
                .SetInt64("pkid", pkid));
}

// ---- sale

namespace {

// Binds the amounts that sale and purchase share. Only the additional cost has a different column
// in each table, so its placeholder name is passed in, without colons. The result is the statement
// passed in, not a copy, which lets callers chain further setters but means the statement must
// outlive the chain.
TSQLStatement& bindAmounts(TSQLStatement& s, int64_t transactId, const TTradeAmounts& a, const char* costColumn)
{
    return s.SetInt64("transactid", transactId)
        .SetInt64("taxtype", a.TaxType)
        .SetMoney("taxrate", a.TaxRate)
        .SetMoney("itemprice", a.ItemPrice)
        .SetMoney("tax", a.Tax)
        .SetMoney(QString::fromLatin1(costColumn), a.AdditionalCost)
        .SetMoney("discount", a.Discount)
        .SetMoney("cardfee", a.CardFee)
        .SetMoney("totalprice", a.TotalPrice);
}

} // namespace

void TSaleController::Insert(int64_t transactId, const TTradeAmounts& amounts)
{
    static const QString sql = lines({
        "insert into sale",
        "(",
        "  transactid, taxtype, taxrate, itemprice, tax,",
        "  salecost, discount, cardfee, totalprice,",
        "  taxbillno, invoiceno, remark",
        ")",
        "values",
        "(",
        "  :transactid:, :taxtype:, :taxrate:, :itemprice:, :tax:,",
        "  :salecost:, :discount:, :cardfee:, :totalprice:,",
        "  :taxbillno:, :invoiceno:, left(:remark:,100)",
        ")",
    });
    // A named statement is needed because bindAmounts takes a non-const reference, which a
    // temporary cannot bind to.
    TSQLStatement s(sql);
    ExecSQL(bindAmounts(s, transactId, amounts, "salecost")
                .SetInt64("taxbillno", amounts.TaxBillNo)
                .SetInt64("invoiceno", amounts.InvoiceNo)
                .SetString("remark", amounts.Remark));
}

void TSaleController::Update(int64_t transactId, const TTradeAmounts& amounts)
{
    // TaxBillNo and InvoiceNo in the amounts are ignored here, so a caller may leave them at 0
    // without wiping the stored numbers.
    static const QString sql = lines({
        "update sale",
        "set",
        "  taxtype = :taxtype:, taxrate = :taxrate:,",
        "  itemprice = :itemprice:, tax = :tax:, salecost = :salecost:,",
        "  discount = :discount:, cardfee = :cardfee:,",
        "  totalprice = :totalprice:, remark = left(:remark:,100)",
        "where",
        "  transactid = :transactid:",
    });
    TSQLStatement s(sql);
    ExecSQL(bindAmounts(s, transactId, amounts, "salecost").SetString("remark", amounts.Remark));
}

void TSaleController::SetInvoiceNo(int64_t transactId, int64_t invoiceNo)
{
    // Touches one column only, so a number can be given to a stored sale without loading and
    // rewriting its amounts.
    static const QString sql =
        lines({"update sale", "set", "  invoiceno = :invoiceno:", "where", "  transactid = :transactid:"});
    ExecSQL(TSQLStatement(sql).SetInt64("invoiceno", invoiceNo).SetInt64("transactid", transactId));
}

// ---- purchase

void TPurchaseController::Insert(int64_t transactId, const TTradeAmounts& amounts)
{
    // The tax-bill number, invoice number and remark of the amounts have no column in this
    // statement and are dropped.
    static const QString sql = lines({
        "insert into purchase",
        "(",
        "  transactid, taxtype, taxrate, itemprice, tax,",
        "  purchasecost, discount, cardfee, totalprice",
        ")",
        "values",
        "(",
        "  :transactid:, :taxtype:, :taxrate:, :itemprice:, :tax:,",
        "  :purchasecost:, :discount:, :cardfee:, :totalprice:",
        ")",
    });
    TSQLStatement s(sql);
    ExecSQL(bindAmounts(s, transactId, amounts, "purchasecost"));
}

void TPurchaseController::Update(int64_t transactId, const TTradeAmounts& amounts)
{
    static const QString sql = lines({
        "update Purchase",
        "set",
        "  taxtype = :taxtype:, taxrate = :taxrate:,",
        "  itemprice = :itemprice:, tax = :tax:, purchasecost = :purchasecost:,",
        "  discount = :discount:, cardfee = :cardfee:,",
        "  totalprice = :totalprice:",
        "where",
        "  transactid = :transactid:",
    });
    TSQLStatement s(sql);
    ExecSQL(bindAmounts(s, transactId, amounts, "purchasecost"));
}

// ---- prctable

void TPrcTableController::Remove(int64_t transactId, int64_t itemNo, const QString& /*sKey*/)
{
    // The returning clause reports the keys of the deleted rows. They have to come from prctable
    // itself, because the line may since have been given another item, partner or price kind.
    static const QString sql = lines({
        "delete from prctable",
        "where transactid=:transactid: and itemno=:itemno:",
        "returning itemid, busipartid, pricetype",
    });
    struct Key
    {
        int64_t itemId;
        int64_t busiPartId;
        QString priceType;
    };
    // The keys are collected first and the data set goes out of scope before insertLatest writes
    // to the same table.
    std::vector<Key> keys;
    {
        DataSet ds = OpenDataSet(TSQLStatement(sql).SetInt64("transactid", transactId).SetInt64("itemno", itemNo));
        for (; !ds.Eof(); ds.Next())
            keys.push_back({ds.AsInt64(0), ds.AsInt64(1), ds.AsString(2)});
    }
    // Each removed row falls back to the partner's latest remaining line, if any.
    for (const Key& k : keys)
        if (keyed(k.itemId, k.busiPartId, k.priceType))
            insertLatest(k.itemId, k.busiPartId, k.priceType, false);
}

void TPrcTableController::Save(const TPriceLine& line)
{
    // Used only for lines without a full key.
    static const QString countSql = lines({
        "select count(*) from prctable",
        "where",
        "  itemid=:itemid: and busipartid=:busipartid: and pricetype=:pricetype:",
    });
    // The skey< condition moves the row forward only. If it holds a line of 2024-03-05, saving one
    // of 2024-02-20 matches nothing and the newer price stays.
    static const QString updateSql = lines({
        "update prctable",
        "set",
        "  price=:price:, transactid=:transactid:, itemno=:itemno:, skey=:skey:",
        "where",
        "  itemid=:itemid: and busipartid=:busipartid: and ",
        "  pricetype=:pricetype: and skey<:skey:",
    });
    const auto update = [&] {
        // The row takes the saved line's price only when that line sorts after the one it holds.
        ExecSQL(TSQLStatement(updateSql)
                    .SetMoney("price", line.Price)
                    .SetInt64("transactid", line.TransactId)
                    .SetInt64("itemno", line.ItemNo)
                    .SetString("skey", line.SKey)
                    .SetInt64("itemid", line.ItemId)
                    .SetInt64("busipartid", line.BusiPartId)
                    .SetString("pricetype", line.PriceType));
    };

    // Clears whatever row this line supplied before, possibly under an old key. If the line moved
    // from item A to item B, A falls back to its latest remaining line before B is handled below.
    // If the key is unchanged and the line is still the latest, Remove already puts it back with
    // its new price.
    Remove(line.TransactId, line.ItemNo, line.SKey);
    if (keyed(line.ItemId, line.BusiPartId, line.PriceType)) {
        // No row for the key yet: the latest line (usually the saved one) gets it; otherwise the
        // existing row is moved forward. An insert of nothing with no row leaves nothing to update.
        if (insertLatest(line.ItemId, line.BusiPartId, line.PriceType, true) == 0)
            update();
        return;
    }
    // A line without a full key never creates a price row; it can only move forward one that
    // already exists under the same values.
    const int64_t n = QueryInteger(TSQLStatement(countSql)
                                       .SetInt64("itemid", line.ItemId)
                                       .SetInt64("busipartid", line.BusiPartId)
                                       .SetString("pricetype", line.PriceType));
    if (n != 0)
        update();
}
