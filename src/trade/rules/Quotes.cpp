/*
 * Reads, prices, numbers and stores quotations, each a header row in quote with its lines in
 * quoteitem; it also keeps the reference texts of quoteref and turns a quotation into sale lines.
 * Figures flow upwards: PriceQuoteLine fills a line, SumQuoteTotals adds the lines into the
 * header, and RecalcQuoteTaxes does both. StoreQuote writes those figures as they are handed in,
 * so a caller has to bring them up to date first. Number and revision are worked out inside
 * StoreQuote's transaction and reach the caller's object after the commit.
 */
#include "trade/rules/Quotes.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/TaxPrices.h"

#include <QSet>

#include <algorithm>

namespace {

const Money kQuoteTaxRate = Money::fromInt(10);
// The highest serial that the four digits after the month prefix can hold.
constexpr int kLastSerial = 9999;

QString monthPrefix(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMM"));
}

TQuote readQuote(const DataSet& ds)
{
    TQuote q;
    q.QuoteNo = ds.AsString("quoteno");
    q.Entered = YmdStrToDate(ds.AsString("entered"));
    q.CustomerId = ds.AsInt64("customerid");
    q.CustomerName = ds.AsString("customername");
    q.CustomerAttn = ds.AsString("customerattn");
    q.TaxType = ds.AsInteger("taxtype");
    q.QuoteValidity = ds.AsString("quotevalidity");
    q.PayCondition = ds.AsString("paycondition");
    q.DeliveryDate = ds.AsString("deliverydate");
    q.DeliveryPlace = ds.AsString("deliveryplace");
    q.QuoteCondition = ds.AsString("quotecondition");
    q.SupplyPrice = ds.AsMoney("supplyprice");
    q.Tax = ds.AsMoney("tax");
    q.Amount = ds.AsMoney("amount");
    q.Portable = ds.AsString("portable");
    q.Remark = ds.AsString("remark");
    q.Revision = ds.AsInt64("revision");
    return q;
}

void readLines(TQuote& q)
{
    // Positions 0 to 9 below follow this column order, so a column added in the middle shifts
    // those after it. The amount column that insertLines writes is not read back.
    DataSet ds = OpenDataSet(TSQLStatement("select itemno, itemid, itemname, subitemname, stockunit, quantity, "
                                           "unitprice, supplyprice, tax, remark from quoteitem where quoteno=:no: "
                                           "order by itemno")
                                 .SetString("no", q.QuoteNo));
    for (; !ds.Eof(); ds.Next()) {
        TQuoteLine l;
        l.ItemNo = ds.AsInt64(0);
        l.ItemId = ds.AsInt64(1);
        l.ItemName = ds.AsString(2);
        l.SubItemName = ds.AsString(3);
        l.StockUnit = ds.AsString(4);
        l.Quantity = ds.AsMoney(5);
        l.UnitPrice = ds.AsMoney(6);
        l.SupplyPrice = ds.AsMoney(7);
        l.Tax = ds.AsMoney(8);
        l.Remark = ds.AsString(9);
        q.Lines.push_back(std::move(l));
    }
}

// Binds the same seventeen parameters for the insert and the update in StoreQuote, so a header
// column added here has to go into both statements. Portable is written as "Y" whatever q holds.
TSQLStatement& bindHeader(TSQLStatement& sql, const TQuote& q)
{
    return sql.SetString("no", q.QuoteNo)
        .SetString("entered", DateToYmdStr(q.Entered))
        .SetInt64("customerid", q.CustomerId)
        .SetString("customername", q.CustomerName)
        .SetString("customerattn", q.CustomerAttn)
        .SetInt64("taxtype", q.TaxType)
        .SetString("quotevalidity", q.QuoteValidity)
        .SetString("paycondition", q.PayCondition)
        .SetString("deliverydate", q.DeliveryDate)
        .SetString("deliveryplace", q.DeliveryPlace)
        .SetString("quotecondition", q.QuoteCondition)
        .SetMoney("supplyprice", q.SupplyPrice)
        .SetMoney("tax", q.Tax)
        .SetMoney("amount", q.Amount)
        .SetString("portable", QStringLiteral("Y"))
        .SetString("remark", q.Remark)
        .SetInt64("revision", q.Revision);
}

void insertLines(const TQuote& q)
{
    for (const TQuoteLine& l : q.Lines)
        ExecSQL(TSQLStatement("insert into quoteitem (quoteno, itemno, itemid, itemname, subitemname, stockunit, "
                              "quantity, unitprice, supplyprice, tax, amount, remark) values (:no:, :itemno:, "
                              ":itemid:, :itemname:, :subitemname:, :stockunit:, :quantity:, :unitprice:, "
                              ":supplyprice:, :tax:, :amount:, :remark:)")
                    .SetString("no", q.QuoteNo)
                    .SetInt64("itemno", l.ItemNo)
                    .SetInt64("itemid", l.ItemId)
                    .SetString("itemname", l.ItemName)
                    .SetString("subitemname", l.SubItemName)
                    .SetString("stockunit", l.StockUnit)
                    .SetMoney("quantity", l.Quantity)
                    .SetMoney("unitprice", l.UnitPrice)
                    .SetMoney("supplyprice", l.SupplyPrice)
                    .SetMoney("tax", l.Tax)
                    .SetMoney("amount", l.Amount())
                    .SetString("remark", l.Remark));
}

// What a store names anew must still be there: the customer of a new quotation or another
// customer than the stored one, and each item the stored quotation did not name yet. A partner or
// item deleted after a quotation was stored stays on it (the master lists only warn, and a sale
// made from it leaves such lines out), so saving it again is not refused for them.
void refuseDeletedMasters(const TQuote& q)
{
    // For a new quotation both stay empty, so its items are all checked, and its customer too
    // unless the id is 0.
    int64_t storedCustomer = 0;
    QSet<int64_t> storedItems;
    if (!q.QuoteNo.isEmpty()) {
        storedCustomer = QueryIntegerDef(
            TSQLStatement("select ifnull(customerid, 0) from quote where quoteno=:no:").SetString("no", q.QuoteNo), 0);
        for (DataSet ds = OpenDataSet(
                 TSQLStatement("select distinct itemid from quoteitem where quoteno=:no:").SetString("no", q.QuoteNo));
             !ds.Eof(); ds.Next())
            storedItems.insert(ds.AsInt64(0));
    }
    if (q.CustomerId != storedCustomer)
        RefuseDeletedRows(NamedMaster::Partner, {{q.CustomerId, q.CustomerName}});
    std::vector<TNamedRow> items;
    for (const TQuoteLine& l : q.Lines)
        if (!storedItems.contains(l.ItemId))
            items.push_back({l.ItemId, l.ItemName});
    RefuseDeletedRows(NamedMaster::Item, items);
}

} // namespace

void PriceQuoteLine(TQuoteLine& line, int taxType)
{
    // The line takes the local supply as it stands after CalcTax. A product of zero skips the call
    // and leaves tax at its initial value. The total is not kept; SumQuoteTotals adds supply and
    // tax itself.
    Money supply = line.Quantity * line.UnitPrice;
    Money tax, total;
    if (!supply.isZero())
        TaxPriceRules::CalcTax(supply, tax, total, taxType, kQuoteTaxRate);
    line.SupplyPrice = supply;
    line.Tax = tax;
}

void SumQuoteTotals(TQuote& quote)
{
    Money supply, tax;
    for (const TQuoteLine& l : quote.Lines) {
        supply += l.SupplyPrice;
        tax += l.Tax;
    }
    quote.SupplyPrice = supply;
    quote.Tax = tax;
    quote.Amount = supply + tax;
}

void RecalcQuoteTaxes(TQuote& quote)
{
    // The tax type belongs to the header, so a change of it means pricing the lines again before
    // they are summed.
    for (TQuoteLine& l : quote.Lines)
        PriceQuoteLine(l, quote.TaxType);
    SumQuoteTotals(quote);
}

int64_t NextQuoteLineNo(const std::vector<TQuoteLine>& lines)
{
    int64_t top = 0;
    for (const TQuoteLine& l : lines)
        top = std::max(top, l.ItemNo);
    return top + 1;
}

// Closes gaps in list order, so 1, 3, 4 become 1, 2, 3.
void RenumberQuoteLines(std::vector<TQuoteLine>& lines)
{
    int64_t n = 0;
    for (TQuoteLine& l : lines)
        l.ItemNo = ++n;
}

// The number is read, not reserved, so it has to be used within the same transaction, as
// StoreQuote does. Since the highest stored number decides, deleting the month's last quotation
// frees its number.
QString NextQuoteNo(const QDate& date)
{
    const QString prefix = monthPrefix(date);
    // The highest number of the month through the unique index: one probe, however many
    // quotations the table holds.
    const QString top = QueryStringDef(TSQLStatement("select quoteno from quote where quoteno >= :lo: and "
                                                     "quoteno <= :hi: order by quoteno desc limit 1")
                                           .SetString("lo", prefix + QStringLiteral("0000"))
                                           .SetString("hi", prefix + QStringLiteral("9999")),
                                       QString());
    bool ok = false;
    // A number is six digits of year and month and four of serial, so mid(6) is the serial: one
    // ending in 0041 leads to 0042. When the month has no row, top is empty, ok stays false and
    // the serial starts at 0001.
    const int serial = top.size() == 10 ? top.mid(6).toInt(&ok) : 0;
    const int next = ok ? serial + 1 : 1;
    // Serial 9999 leads to 10000, which would make the number eleven characters long and break the
    // text order the query relies on.
    if (next > kLastSerial)
        throw AppError(kQuoteNumbersUsedMessage.arg(date.year()).arg(date.month()));
    return prefix + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

std::optional<TQuote> FindQuote(const QString& quoteNo)
{
    DataSet ds = OpenDataSet(TSQLStatement("select * from quote where quoteno=:no:").SetString("no", quoteNo));
    if (ds.Eof())
        return std::nullopt;
    TQuote q = readQuote(ds);
    readLines(q);
    return q;
}

TQuote LoadQuote(const QString& quoteNo)
{
    std::optional<TQuote> q = FindQuote(quoteNo);
    if (!q)
        throw AppError(kQuoteNotFoundMessage.arg(quoteNo));
    return std::move(*q);
}

void StoreQuote(TQuote& quote)
{
    // Only a new quotation needs lines; one already stored may be saved with none, which removes
    // its old ones.
    if (quote.QuoteNo.isEmpty() && quote.Lines.empty())
        throw AppError(kNothingToSaveMessage);
    // Works on a copy, so that a throw on the way leaves the caller's number and revision as they
    // were, and a new quotation still counts as new on the next try.
    TQuote q = quote;
    Transaction tx(DBConnection());
    if (q.QuoteNo.isEmpty()) {
        refuseDeletedMasters(q);
        q.QuoteNo = NextQuoteNo(q.Entered);
        q.Revision = FirstRevision();
        TSQLStatement sql("insert into quote (quoteno, entered, customerid, customername, customerattn, taxtype, "
                          "quotevalidity, paycondition, deliverydate, deliveryplace, quotecondition, supplyprice, tax, "
                          "amount, portable, remark, revision) values (:no:, :entered:, :customerid:, :customername:, "
                          ":customerattn:, :taxtype:, :quotevalidity:, :paycondition:, :deliverydate:, "
                          ":deliveryplace:, :quotecondition:, :supplyprice:, :tax:, :amount:, :portable:, :remark:, "
                          ":revision:)");
        ExecSQL(bindHeader(sql, q));
    } else {
        // Runs before refuseDeletedMasters, which for a number without a row would take the
        // customer and the items as newly named.
        q.Revision = NextRevision(
            DBConnection(),
            TSQLStatement("select ifnull(revision, 0) from quote where quoteno=:no:").SetString("no", q.QuoteNo),
            q.Revision, kQuoteGoneMessage);
        // Has to come before the update and the delete, since it compares q with the customer and
        // items still stored.
        refuseDeletedMasters(q);
        TSQLStatement sql("update quote set entered=:entered:, customerid=:customerid:, customername=:customername:, "
                          "customerattn=:customerattn:, taxtype=:taxtype:, quotevalidity=:quotevalidity:, "
                          "paycondition=:paycondition:, deliverydate=:deliverydate:, deliveryplace=:deliveryplace:, "
                          "quotecondition=:quotecondition:, supplyprice=:supplyprice:, tax=:tax:, amount=:amount:, "
                          "portable=:portable:, remark=:remark:, revision=:revision: where quoteno=:no:");
        ExecSQL(bindHeader(sql, q));
        // The lines are replaced as a whole, so removed, added and renumbered ones need no
        // matching against the stored rows.
        ExecSQL(TSQLStatement("delete from quoteitem where quoteno=:no:").SetString("no", q.QuoteNo));
    }
    insertLines(q);
    tx.Commit();
    quote.QuoteNo = q.QuoteNo;
    quote.Revision = q.Revision;
}

void DeleteQuoteRows(const QString& quoteNo)
{
    // One transaction covers both tables, so that lines and header go together. The row counts are
    // not looked at, so a number that is not stored raises no error here.
    Transaction tx(DBConnection());
    ExecSQL(TSQLStatement("delete from quoteitem where quoteno=:no:").SetString("no", quoteNo));
    ExecSQL(TSQLStatement("delete from quote where quoteno=:no:").SetString("no", quoteNo));
    tx.Commit();
}

std::vector<TQuoteRef> FindQuoteRefs(const QString& code, const QString& searchText)
{
    // instr on the bound text: quotes, "%", "_" and "[" in a search are plain characters.
    DataSet ds = OpenDataSet(TSQLStatement("select refID, reftext from quoteref where refcode=:code: and "
                                           "instr(lcase(coalesce(reftext, '')), lcase(:text:)) > 0 order by reftext")
                                 .SetString("code", code)
                                 .SetString("text", searchText));
    std::vector<TQuoteRef> refs;
    for (; !ds.Eof(); ds.Next())
        refs.push_back({ds.AsInt64(0), ds.AsString(1)});
    return refs;
}

int64_t InsertQuoteRef(const QString& code, const QString& text)
{
    return ExecInsert(TSQLStatement("insert into quoteref (refcode, reftext) values (:code:, :text:)")
                          .SetString("code", code)
                          .SetString("text", text));
}

void UpdateQuoteRef(const TQuoteRef& shown, const QString& text)
{
    // No row changed means the entry is gone. The message takes its text from shown, because the
    // row can no longer supply it. DeleteQuoteRefRow, in contrast, passes over a missing id.
    if (ExecSQL(TSQLStatement("update quoteref set reftext=:text: where refID=:id:")
                    .SetString("text", text)
                    .SetInt64("id", shown.RefId)) == 0)
        throw AppError(kQuoteRefGoneMessage.arg(shown.RefText));
}

void DeleteQuoteRefRow(int64_t refId)
{
    ExecSQL(TSQLStatement("delete from quoteref where refID=:id:").SetInt64("id", refId));
}

std::vector<TVoucherLine> QuoteSaleLines(const TQuote& quote, QStringList* skipped)
{
    std::vector<TVoucherLine> lines;
    for (const TQuoteLine& q : quote.Lines) {
        DataSet ds = OpenDataSet(TSQLStatement("select itemname, subitemname, shortname, stockunit from item "
                                               "where pkid=:id:")
                                     .SetInt64("id", q.ItemId));
        // A line without a positive item id, or whose item is no longer in the table, makes no
        // sale line. The name reported is the quotation's own, as there is no item row to take it
        // from; passing null for skipped leaves the report out.
        if (q.ItemId <= 0 || ds.Eof()) {
            if (skipped)
                skipped->append(q.ItemName);
            continue;
        }
        TVoucherLine l;
        // Names and unit come from the item as it is now, quantity and unit price from the
        // quotation. Supply price and tax are not carried over.
        l.ItemId = q.ItemId;
        l.ItemName = ds.AsString(0);
        l.SubItemName = ds.AsString(1);
        l.ShortName = ds.AsString(2);
        l.StockUnit = ds.AsString(3);
        l.LineType = QStringLiteral("매출");
        l.PriceType = kPriceTypeLast;
        l.Quantity = q.Quantity;
        l.UnitPrice = q.UnitPrice;
        lines.push_back(std::move(l));
    }
    return lines;
}
