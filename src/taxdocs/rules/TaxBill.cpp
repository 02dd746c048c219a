/*
 * Loads, numbers, checks, stores and deletes tax bills, and builds a bill straight from one sale.
 * A bill is one wide row whose item lines are numbered columns, while the sales it covers point
 * back to it through their own taxbillno. Saving works inside one transaction: it settles the
 * number, compares revisions and linked sales with what the caller read, writes the row and only
 * then moves the links. Building from a sale fills a bill and passes it through that same save.
 * Money is rounded to whole won, halves away from zero, wherever the form's boxes are counted.
 */
#include "taxdocs/rules/TaxBill.h"

#include "data/SalesAsBilled.h"

#include "taxdocs/rules/TaxBillLines.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/Settings.h"
#include "data/StockVouchers.h"

#include <QDate>

#include <algorithm>

namespace {

const char* const kItemFields[] = {"month", "date", "name", "quantity", "unitprice", "price", "tax"};

QString itemIdColumn(int line)
{
    return QStringLiteral("item%1itemid").arg(line);
}

TTaxBill readBill(const DataSet& ds)
{
    TTaxBill b;
    b.PKId = ds.AsInt64("pkid");
    b.TaxBillNo = ds.AsString("taxbillno");
    b.Published = ds.AsString("published");
    b.PubType = ds.AsInteger("pubtype");
    b.PaymentType = ds.AsInteger("paymenttype");
    b.ItemType = ds.AsInteger("itemtype");
    b.CustomerId = ds.AsInt64("customerid");
    b.SaleDate1 = ds.AsString("saledate1");
    b.SaleDate2 = ds.AsString("saledate2");
    b.TaxType1 = ds.AsInteger("taxtype1");
    b.TaxType2 = ds.AsInteger("taxtype2");
    b.ROrn = ds.AsString("rorn");
    b.RName = ds.AsString("rname");
    b.ROwner = ds.AsString("rowner");
    b.RAddress1 = ds.AsString("raddress1");
    b.RAddress2 = ds.AsString("raddress2");
    b.RBusinessType = ds.AsString("rbusinesstype");
    b.RBusinessItem = ds.AsString("rbusinessitem");
    b.PubYear = ds.AsString("pubyear");
    b.PubMonth = ds.AsString("pubmonth");
    b.PubDate = ds.AsString("pubdate");
    b.NumberOfBlank = ds.AsInteger("numberofblank");
    b.SupplyPrice = ds.AsMoney("supplyprice");
    b.Tax = ds.AsMoney("tax");
    b.TotalPrice = ds.AsMoney("totalprice");
    b.Remark = ds.AsString("remark");
    b.Revision = ds.AsInt64("revision");
    // The texts of a line are read by position, so a field added to the table must also be added
    // to ItemCell and the column count.
    for (int line = 0; line < kTaxBillItemLines; ++line)
        for (int field = 0; field < kTaxBillItemColumns; ++field)
            ItemCell(b.Items[line], field) =
                ds.AsString(QStringLiteral("item%1%2").arg(line).arg(QLatin1StringView(kItemFields[field])));
    for (int line = 0; line < kTaxBillItemLines; ++line)
        b.ItemIds[size_t(line)] = ds.AsInt64(itemIdColumn(line));
    return b;
}

} // namespace

// The column must be 0 to 6, in the order of kItemFields; it is not checked here. The reference
// points into the line, so writing through it changes the bill.
QString& ItemCell(TTaxBillItemLine& line, int column)
{
    QString* cells[] = {&line.Month, &line.Date, &line.Name, &line.Quantity, &line.UnitPrice, &line.Price, &line.Tax};
    return *cells[column];
}

const QString& ItemCell(const TTaxBillItemLine& line, int column)
{
    // Casting const away lets both overloads share one table of cells. Nothing is written, and the
    // result goes out as const again.
    return ItemCell(const_cast<TTaxBillItemLine&>(line), column);
}

bool TTaxBillItemLine::IsEmpty() const
{
    return Month.isEmpty() && Date.isEmpty() && Name.isEmpty() && Quantity.isEmpty() && UnitPrice.isEmpty()
        && Price.isEmpty() && Tax.isEmpty();
}

const QStringList& TaxBillPubTypeNames()
{
    static const QStringList names{QStringLiteral("직접 입력하여 작성"), QStringLiteral("거래를 선택하여 작성")};
    return names;
}

const QStringList& TaxBillPaymentTypeNames()
{
    static const QStringList names{QStringLiteral("해당 금액을 영수"), QStringLiteral("해당 금액을 청구")};
    return names;
}

const QStringList& TaxBillPaymentTexts()
{
    static const QStringList names{QStringLiteral("이 금액을 영수함."), QStringLiteral("이 금액을 청구함.")};
    return names;
}

const QStringList& TaxBillItemTypeNames()
{
    static const QStringList names{QStringLiteral("모든 거래를 종합하여 한 항목으로 표시"),
                                   QStringLiteral("각 거래를 별도의 항목으로 표시")};
    return names;
}

const QStringList& TaxBillVatTypeNames()
{
    static const QStringList names{QStringLiteral("부가세별도"), QStringLiteral("부가세포함"), QStringLiteral("영세율"),
                                   QStringLiteral("면세율"), QStringLiteral("부가세없음")};
    return names;
}

// A missing id is a normal answer here, which BuildTaxBillFromSale relies on for a link to a
// deleted bill. LoadTaxBill turns the same case into an error.
std::optional<TTaxBill> FindTaxBill(Database& db, int64_t id)
{
    DataSet ds = OpenDataSet(db, TSQLStatement("select * from taxbill where pkid = :pkid:").SetInt64("pkid", id));
    if (ds.Eof())
        return std::nullopt;
    return readBill(ds);
}

TTaxBill LoadTaxBill(Database& db, int64_t id)
{
    std::optional<TTaxBill> bill = FindTaxBill(db, id);
    if (!bill)
        throw AppError(kTaxBillNotFoundMessage);
    return *bill;
}

TTaxBill LoadTaxBill(int64_t id)
{
    return LoadTaxBill(DBConnection(), id);
}

// Judges the shape alone, as in 2025-03-0042: twelve characters, dashes at positions 4 and 7,
// plain digits elsewhere. The month is not checked against the calendar, so 2025-13-0001 passes.
bool IsWellFormedTaxBillNo(const QString& number)
{
    if (number.size() != 12 || number[4] != u'-' || number[7] != u'-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 10, 11})
        if (number[i] < u'0' || number[i] > u'9')
            return false;
    return true;
}

namespace {

bool isMonthText(const QString& month)
{
    // Completing the month with a sequence lets the number check do the work: "2025-03" is tested
    // as 2025-03-0000.
    return month.size() == 7 && IsWellFormedTaxBillNo(month + QStringLiteral("-0000"));
}

// Rounds a / b to whole won, half away from zero, on the exact ticks.
Money wholeWon(__int128 ticks, int64_t divisor = 1)
{
    // Adding half the divisor to the magnitude and then cutting off rounds both signs alike:
    // 1250.5 gives 1251 and -1250.5 gives -1251. The 128-bit type keeps an amount multiplied by 10
    // from overflowing before the division.
    const __int128 den = __int128(divisor) * Money::Scale;
    const __int128 mag = (ticks < 0 ? -ticks : ticks) + den / 2;
    const __int128 units = mag / den;
    return Money::fromInt(int64_t(ticks < 0 ? -units : units));
}

// The stored columns after PKId, in table order.
const QStringList& billColumns()
{
    // Built once and shared by the insert and the update. Each name here needs a value of the same
    // name in bindBill, and readBill must read it back, so a new column has to be added in all
    // three places.
    static const QStringList columns = [] {
        QStringList c{"taxbillno", "published", "pubtype", "paymenttype", "itemtype", "customerid", "saledate1",
                      "saledate2", "taxtype1", "taxtype2", "rorn", "rname", "rowner", "raddress1", "raddress2",
                      "rbusinesstype", "rbusinessitem", "pubyear", "pubmonth", "pubdate", "numberofblank",
                      "supplyprice", "tax", "totalprice", "remark", "revision"};
        for (int line = 0; line < kTaxBillItemLines; ++line)
            for (const char* field : kItemFields)
                c << QStringLiteral("item%1%2").arg(line).arg(QLatin1StringView(field));
        for (int line = 0; line < kTaxBillItemLines; ++line)
            c << itemIdColumn(line);
        return c;
    }();
    return columns;
}

// Binds every column of billColumns but not pkid: the insert has none yet, and the update adds it
// for its where clause.
TSQLStatement& bindBill(TSQLStatement& s, const TTaxBill& b)
{
    s.SetString("taxbillno", b.TaxBillNo)
        .SetString("published", b.Published)
        .SetInt64("pubtype", b.PubType)
        .SetInt64("paymenttype", b.PaymentType)
        .SetInt64("itemtype", b.ItemType)
        .SetInt64("customerid", b.CustomerId)
        .SetString("saledate1", b.SaleDate1)
        .SetString("saledate2", b.SaleDate2)
        .SetInt64("taxtype1", b.TaxType1)
        .SetInt64("taxtype2", b.TaxType2)
        .SetString("rorn", b.ROrn)
        .SetString("rname", b.RName)
        .SetString("rowner", b.ROwner)
        .SetString("raddress1", b.RAddress1)
        .SetString("raddress2", b.RAddress2)
        .SetString("rbusinesstype", b.RBusinessType)
        .SetString("rbusinessitem", b.RBusinessItem)
        .SetString("pubyear", b.PubYear)
        .SetString("pubmonth", b.PubMonth)
        .SetString("pubdate", b.PubDate)
        .SetInt64("numberofblank", b.NumberOfBlank)
        .SetMoney("supplyprice", b.SupplyPrice)
        .SetMoney("tax", b.Tax)
        .SetMoney("totalprice", b.TotalPrice)
        .SetString("remark", b.Remark)
        .SetInt64("revision", b.Revision);
    for (int line = 0; line < kTaxBillItemLines; ++line) {
        for (int field = 0; field < kTaxBillItemColumns; ++field)
            s.SetString(QStringLiteral("item%1%2").arg(line).arg(QLatin1StringView(kItemFields[field])),
                        ItemCell(b.Items[line], field));
        s.SetInt64(itemIdColumn(line), b.ItemIds[size_t(line)]);
    }
    return s;
}

TSQLStatement insertStatement()
{
    // Each column gets a placeholder of its own name between colons, such as :tax:, which is how
    // bindBill finds it.
    QStringList values;
    for (const QString& c : billColumns())
        values << u':' + c + u':';
    return TSQLStatement(QStringLiteral("insert into taxbill (%1) values (%2)")
                             .arg(billColumns().join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
}

TSQLStatement updateStatement()
{
    QStringList sets;
    for (const QString& c : billColumns())
        sets << c + QStringLiteral(" = :") + c + u':';
    return TSQLStatement(
        QStringLiteral("update taxbill set %1 where pkid = :pkid:").arg(sets.join(QStringLiteral(", "))));
}

// Each sale still on no other bill and as the list read it, asked in one statement (and, with `texts`,
// named as the list named it). A link to a bill
// that is gone counts as none: the print from the sale has asked the user first (SaleBillIsGone), and
// the bill editor offers no sale so linked.
void checkLinkedSales(Database& db, int64_t billId, const std::vector<TTaxBillSaleLink>& sales, bool texts)
{
    if (sales.empty())
        return;
    // The sales travel as one JSON text of id and revision pairs, for example [[41,3],[57,1]], so
    // a single statement checks them all whatever their number.
    QStringList pairs;
    for (const TTaxBillSaleLink& sale : sales)
        pairs << QStringLiteral("[%1,%2]").arg(sale.TransactId).arg(sale.Revision);
    // Returns the first sale in list order that fails a test, or no row when all pass. The left
    // joins keep a sale whose rows are gone, which an inner join would silently drop. The key is
    // the position in the JSON array: if sale 57 above now has revision 2, the key is 1 and
    // sales[1] supplies the caption. A link to the bill being saved does not count against a sale.
    const DataSet ds = OpenDataSet(
        db, TSQLStatement("select j.key, s.transactid is null or t.pkid is null, exists(select 1 from taxbill b where "
                          "b.pkid = s.taxbillno and b.pkid <> :bill:) from json_each(:sales:) j left join sale s on "
                          "s.transactid = json_extract(j.value, '$[0]') left join transactlog t on t.pkid = "
                          "s.transactid where s.transactid is null or t.pkid is null or ifnull(t.revision, 0) <> "
                          "json_extract(j.value, '$[1]') or exists(select 1 from taxbill b where b.pkid = s.taxbillno "
                          "and b.pkid <> :bill:) order by j.key limit 1")
                .SetInt64("bill", billId)
                .SetString("sales", u'[' + pairs.join(u',') + u']'));
    if (!ds.Eof()) {
        const QString& caption = sales[size_t(ds.AsInt64(0))].Caption;
        // The order of the tests matters. A missing sale also tends to fail the revision
        // comparison, so it is told first; once it is neither gone nor on another bill, only a
        // changed revision is left.
        if (ds.AsInt64(1) != 0)
            throw TaxBillSaleChangedError(kTaxBillSaleGoneMessage.arg(caption));
        if (ds.AsInt64(2) != 0)
            throw TaxBillSaleChangedError(kTaxBillSaleBilledMessage.arg(caption));
        throw TaxBillSaleChangedError(kTaxBillSaleChangedMessage.arg(caption));
    }
    // At the revision the list read, a sale can still name its item otherwise: the item renamed since.
    // The bill would print the list's name while what it covers recorded the new one.
    QStringList ids;
    // Only links that carry the text the list showed can be compared, and only when the caller
    // asked for it.
    for (const TTaxBillSaleLink& sale : sales)
        if (texts && sale.Text)
            ids << QString::number(sale.TransactId);
    if (ids.isEmpty())
        return;
    TSQLStatement sql = SalesAsBilledStatement(QStringLiteral("where a.transactid in (select value from json_each(:ids:))"));
    sql.SetString("ids", u'[' + ids.join(u',') + u']');
    for (const TSaleAsBilled& now : ReadSalesAsBilled(db, sql)) {
        const auto sale = std::find_if(sales.begin(), sales.end(),
                                       [&](const TTaxBillSaleLink& s) { return s.TransactId == now.TransactId; });
        // The sale is matched by its id and not by position, so the order in which the rows come
        // back does not matter.
        if (sale != sales.end() && sale->Text && !SameBilledText(*sale->Text, now.Text))
            throw TaxBillSaleChangedError(kTaxBillSaleRenamedMessage.arg(sale->Caption));
    }
}

} // namespace

QString NextTaxBillNo(Database& db, const QString& month)
{
    // The month becomes the bounds of a text range below, so a malformed one would search the
    // wrong numbers.
    if (!isMonthText(month))
        throw AppError(QStringLiteral("세금계산서 일련번호의 발행월(%1)이 올바르지 않습니다.").arg(month));
    // Well-formed numbers of one month sort as text in the order of their sequence, so the
    // largest is the last index entry of the month's range that has four digits; a malformed
    // number left from older data is stepped over rather than stopping the numbering.
    const DataSet ds = OpenDataSet(
        db, TSQLStatement("select taxbillno from taxbill where taxbillno >= :lo: and taxbillno <= :hi: "
                          "and taxbillno glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][0-9][0-9]' "
                          "order by taxbillno desc limit 1")
                .SetString("lo", month + QStringLiteral("-0000"))
                .SetString("hi", month + QStringLiteral("-9999")));
    // The four digits start at position 8: 2025-03-0042 gives 42, so 43 is next, and a month
    // without bills starts at 1. Gaps left below the largest number are not filled.
    const int next = ds.Eof() ? 1 : ds.AsString(0).mid(8, 4).toInt() + 1;
    if (next > 9999)
        throw AppError(QStringLiteral("%1월의 세금계산서 일련번호 9999번을 모두 사용하여 더 발행할 수 없습니다.")
                           .arg(month));
    // Padding to four digits is what keeps text order equal to number order: 43 becomes 0043.
    return month + u'-' + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

QString NextTaxBillNo(const QString& month)
{
    return NextTaxBillNo(DBConnection(), month);
}

Money RoundWholeWon(Money amount)
{
    return wholeWon(amount.raw());
}

// Ten boxes less the characters of the amount, the minus sign included: 1,250,000 leaves 3,
// -1,250,000 leaves 2 and zero leaves 9. A result below zero means the amount does not fit, which
// CheckTaxBill tests for.
int TaxBillBlankCount(Money supply)
{
    // The boxes take whole won: a decimal point or fraction would push every digit one box left.
    return 10 - int(QString::number(wholeWon(supply.raw()).units()).size());
}

// The blank count is set even when the date is invalid; the printed year, month and day then keep
// their old values. SaveTaxBill refuses such a date right afterwards in CheckTaxBill.
void FillTaxBillDerivedFields(TTaxBill& bill)
{
    bill.NumberOfBlank = TaxBillBlankCount(bill.SupplyPrice);
    const QDate issued = QDate::fromString(bill.Published, QStringLiteral("yyyy-MM-dd"));
    if (!issued.isValid())
        return;
    // The editor writes a two-digit year, a bill built from a sale four; both are kept as they come.
    bill.PubYear = issued.toString(bill.PubYear.size() == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
    bill.PubMonth = issued.toString(QStringLiteral("MM"));
    bill.PubDate = issued.toString(QStringLiteral("dd"));
}

// Changes nothing and raises AppError at the first rule broken. It expects the totals and number
// to be final in form, so SaveTaxBill calls it after summing the lines and putting in a
// placeholder number.
void CheckTaxBill(const TTaxBill& bill)
{
    // A day the calendar lacks (2025-02-30) would be stored and printed as the bill's date.
    if (!QDate::fromString(bill.Published, QStringLiteral("yyyy-MM-dd")).isValid())
        throw AppError(QStringLiteral("발행일자가 올바른 날짜가 아닙니다: %1").arg(bill.Published));
    if (!IsWellFormedTaxBillNo(bill.TaxBillNo))
        throw AppError(QStringLiteral("세금계산서 일련번호는 '년-월-' 다음에 숫자 네 자리로 입력하십시오."));
    if (bill.Remark.size() > kTaxBillRemarkLimit)
        throw AppError(QStringLiteral("비고는 %1자까지 입력할 수 있습니다.").arg(kTaxBillRemarkLimit));
    // A return is billed with negative amounts; its minus sign takes a box of the form.
    if (TaxBillBlankCount(bill.SupplyPrice) < 0)
        throw AppError(QStringLiteral("공급가액이 10자리(음수는 부호 포함)를 넘어 세금계산서 양식에 적을 수 없습니다."));
    // Counted after rounding and with the sign: 999,999,999 and -99,999,999 both take nine
    // characters and pass, while -999,999,999 takes ten and is refused.
    if (QString::number(RoundWholeWon(bill.Tax).units()).size() > 9)
        throw AppError(QStringLiteral("세액이 9자리(음수는 부호 포함)를 넘어 세금계산서 양식에 적을 수 없습니다."));
}

void SaveTaxBill(Database& db, TTaxBill& bill, const TTaxBillSaveOptions& options)
{
    // All work is done on a copy, so a save that throws leaves the caller's bill with its old id,
    // number and revision.
    TTaxBill b = bill;
    // Whatever key or click last touched the lines, what is stored and printed adds up.
    if (b.HasTypedLines()) {
        TTaxBillLines sums{b.Items, {}, {}, {}};
        SumTypedLines(sums);
        b.SupplyPrice = sums.SupplyTotal;
        b.Tax = sums.TaxTotal;
        b.TotalPrice = sums.GrandTotal;
    }
    // Must follow the summing above, because the blank count depends on the supply total.
    FillTaxBillDerivedFields(b);
    if (options.AllocateNumber)
        b.TaxBillNo = b.Published.left(7) + QStringLiteral("-0000"); // checked as a form; replaced below
    CheckTaxBill(b);

    // The next number, the checks on sales and the writes share one transaction, so that what was
    // checked is still true when it is written.
    Transaction t(db);
    if (options.AllocateNumber) {
        // Taken inside the transaction, so the number is chosen together with the insert that uses
        // it. For a typed number, the query below leaves out the bill's own row, which lets a bill
        // be saved again under its number.
        b.TaxBillNo = NextTaxBillNo(db, b.Published.left(7));
    } else if (QueryInteger(db, TSQLStatement("select count(*) from taxbill where taxbillno = :no: and pkid <> :pkid:")
                                    .SetString("no", b.TaxBillNo)
                                    .SetInt64("pkid", b.PKId))
               > 0) {
        throw AppError(QStringLiteral("일련번호 %1은(는) 이미 다른 세금계산서에 사용되었습니다.").arg(b.TaxBillNo));
    }

    const bool isNew = b.PKId <= 0;
    // A new bill starts at 1. For a stored one NextRevision is given both the revision in the
    // table and the one this copy was read with, and its result is written with the row.
    b.Revision = isNew ? 1
                       : NextRevision(db,
                                      TSQLStatement("select ifnull(revision, 0) from taxbill where pkid = :pkid:")
                                          .SetInt64("pkid", b.PKId),
                                      b.Revision, kTaxBillNotFoundMessage);
    // A customer deleted after the bill was stored stays on it, as on vouchers; one this save
    // names anew must still be there.
    const int64_t storedCustomer =
        isNew ? 0
              : QueryIntegerDef(db,
                                TSQLStatement("select ifnull(customerid, 0) from taxbill where pkid = :pkid:")
                                    .SetInt64("pkid", b.PKId),
                                0);
    // A new bill compares against 0, so any partner it names is checked and a bill without one is
    // not.
    if (b.CustomerId != storedCustomer)
        RefuseDeletedRows(db, NamedMaster::Partner, {{b.CustomerId, b.RName}});
    // Kept as stored, the bill was judged on its sales as read just before: only their links and
    // revisions are checked again.
    if (options.LinkedSales)
        checkLinkedSales(db, b.PKId, *options.LinkedSales, true);
    else
        checkLinkedSales(db, b.PKId, options.KeptSales, false);
    // Compares the sales linked to the bill now with those the caller was told of. Both lists are
    // sorted because only their content counts: 12, 9 equals 9, 12. It has to run before the links
    // are rewritten below, and a new bill has none to compare.
    if (options.CoveredSales && !isNew) {
        std::vector<int64_t> told = *options.CoveredSales, now;
        for (DataSet ds = OpenDataSet(db, TSQLStatement("select transactid from sale where taxbillno = :b:")
                                              .SetInt64("b", b.PKId));
             !ds.Eof(); ds.Next())
            now.push_back(ds.AsInt64(0));
        std::sort(told.begin(), told.end());
        std::sort(now.begin(), now.end());
        if (told != now)
            throw TaxBillSaleChangedError(kTaxBillCoverChangedMessage);
    }
    if (isNew) {
        TSQLStatement s = insertStatement();
        // The new id is needed at once, because the sales are linked to it below.
        b.PKId = ExecInsert(db, bindBill(s, b));
    } else {
        TSQLStatement s = updateStatement();
        ExecSQL(db, bindBill(s, b).SetInt64("pkid", b.PKId));
    }

    // No list leaves the links as they are, whereas an empty list releases every sale of the bill.
    if (options.LinkedSales) {
        // All links are released first and the chosen ones set again, so a sale taken off the bill
        // ends with 0 and can be billed anew.
        ExecSQL(db, TSQLStatement("update sale set taxbillno = 0 where taxbillno = :taxbillno:")
                        .SetInt64("taxbillno", b.PKId));
        for (const TTaxBillSaleLink& sale : *options.LinkedSales) {
            ExecSQL(db, TSQLStatement("update sale set taxbillno = :taxbillno: where transactid = :transactid:")
                            .SetInt64("taxbillno", b.PKId)
                            .SetInt64("transactid", sale.TransactId));
            RememberSaleItemText(db, sale.TransactId);
        }
        WriteTaxBillCover(db, b.PKId, options.KeptCoverRows);
    }
    t.Commit();
    // Only now does the caller see the new id, number, revision and derived fields, which it needs
    // for its next save.
    bill = b;
}

void SaveTaxBill(TTaxBill& bill, const TTaxBillSaveOptions& options)
{
    SaveTaxBill(DBConnection(), bill, options);
}

void DeleteTaxBill(Database& db, int64_t id)
{
    // Unlink and delete together: a half-done delete must not leave sales pointing nowhere.
    Transaction t(db);
    // A link of 0 means the sale is on no bill, so it can be billed again.
    ExecSQL(db, TSQLStatement("update sale set taxbillno=0 where taxbillno = :pkid:").SetInt64("pkid", id));
    ExecSQL(db, TSQLStatement("delete from taxbill where pkid = :pkid:").SetInt64("pkid", id));
    DeleteTaxBillCover(db, id);
    t.Commit();
}

void DeleteTaxBill(int64_t id)
{
    DeleteTaxBill(DBConnection(), id);
}

namespace {

// One line of the sale as the bill needs it. Supply and Tax already carry the sign and weight of
// the line's kind, while Quantity stays as stored. ItemId is kept even when the item's own row is
// gone.
struct SaleLine
{
    Money Quantity, UnitPrice, Supply, Tax;
    QString Name;
    int64_t ItemId = 0;
    bool ItemGone = false;
};

QString wonText(Money m)
{
    return m.format(0, true);
}

} // namespace

// Returns the id of the bill to print for a sale. A bill built from chosen sales is returned
// untouched. A typed bill already linked to the sale is filled again in place, keeping its id and
// number. With no bill, or a link to a deleted one, a new bill is created, numbered and linked. An
// unknown sale, or a deleted partner that the bill does not already name, raises AppError.
int64_t BuildTaxBillFromSale(Database& db, int64_t transactId)
{
    // Covers the reads as well as the save, so the bill is built from one state of the sale.
    // SaveTaxBill opens its own Transaction inside this one.
    Transaction t(db);
    const DataSet sale = OpenDataSet(
        db, TSQLStatement("select trs.entered, trs.busipartid, s.taxbillno, s.taxtype, s.taxrate, s.itemprice, s.tax, "
                          "ifnull(trs.revision, 0) as revision, trs.busipartname "
                          "from transactlog trs inner join sale s on s.transactid=trs.pkid where trs.pkid = :id:")
                .SetInt64("id", transactId));
    if (sale.Eof())
        throw AppError(kTaxBillSaleNotFoundMessage);
    const QString entered = sale.AsString("entered");
    const int64_t partnerId = sale.AsInt64("busipartid");
    const int64_t link = sale.IsNull("taxbillno") ? 0 : sale.AsInt64("taxbillno");
    const int taxType = sale.AsInteger("taxtype");
    const Money rate = sale.AsMoney("taxrate");
    const int64_t revision = sale.AsInt64("revision");
    const QString partnerName = sale.AsString("busipartname");
    Money supply = sale.AsMoney("itemprice");
    Money tax = sale.AsMoney("tax");

    // FindTaxBill gives nothing for a link whose bill is gone, and the sale is then treated as not
    // billed.
    std::optional<TTaxBill> linked = link > 0 ? FindTaxBill(db, link) : std::nullopt;
    if (linked && linked->PubType != kPubTyped)
        return linked->PKId; // a bill built from chosen sales is printed as it stands

    // Starting from the linked bill keeps its id, number and revision, which the save needs to
    // update that row; the contents are replaced below.
    TTaxBill b = linked.value_or(TTaxBill{});
    const DataSet pay = OpenDataSet(
        db, TSQLStatement("select receivablec, receivabled from receivepay where transactid = :id:")
                .SetInt64("id", transactId));
    // Equal receivable amounts on both sides make it a receipt. A sale without such a row counts
    // as a claim.
    b.PaymentType = !pay.Eof() && pay.AsMoney("receivablec") == pay.AsMoney("receivabled") ? kPaymentReceipt
                                                                                            : kPaymentClaim;
    const DataSet bp = OpenDataSet(
        db, TSQLStatement("select orn, legalname, ownername, address1, address2, businesstype, businessitem "
                          "from busipart where pkid = :id:")
                .SetInt64("id", partnerId));
    if (!bp.Eof()) {
        b.ROrn = bp.AsString(0);
        b.RName = bp.AsString(1);
        b.ROwner = bp.AsString(2);
        b.RAddress1 = bp.AsString(3);
        b.RAddress2 = bp.AsString(4);
        b.RBusinessType = bp.AsString(5);
        b.RBusinessItem = bp.AsString(6);
    } else if (partnerId <= 0) {
        b.RName = b.ROrn = b.ROwner = b.RAddress1 = b.RAddress2 = b.RBusinessType = b.RBusinessItem = QString();
    } else if (!linked || linked->CustomerId != partnerId) {
        // A sale keeps a partner deleted since; a bill that would name it anew is refused as the
        // editor's is, naming the partner as the sale shows it (the bill has no name for it).
        throw AppError(DeletedRowMessage(NamedMaster::Partner, partnerName));
    }
    // Otherwise the partner was deleted after the bill named it: the bill keeps the recipient it stored.
    const QString year = entered.mid(0, 4), month = entered.mid(5, 2), day = entered.mid(8, 2);

    // At 10 percent or zero the sale's own supply and tax are used as they are. Any other rate is
    // split again from the total as ten parts supply to one part tax.
    const bool usualRate = rate == Money::fromInt(10) || rate.isZero();
    const Money total = supply + tax;
    if (!usualRate) {
        // A total of 10,500 gives 9,545.45 and 954.55, rounded to 9,545 and 955. For a whole-won
        // total the two parts always add up to it again, since exactly one of the two fractions
        // rounds up unless both are zero.
        supply = wholeWon(__int128(total.raw()) * 10, 11);
        tax = wholeWon(total.raw(), 11);
    }

    std::vector<SaleLine> lines;
    // The left joins keep lines whose item was deleted or whose kind is unknown; dropping them
    // would leave their amounts unexplained. The row id after itemno fixes the order of lines with
    // equal numbers.
    DataSet ds = OpenDataSet(
        db, TSQLStatement("select a.quantityout, a.unitprice, st.pricefactor, a.supplyprice, a.tax, "
                          "b.itemname, b.subitemname, b.shortname, b.pkid, a.itemid from (inventorytrack a left join item b "
                          "on a.itemid=b.pkid) left join saletype st on st.saletype=a.invtype2 "
                          "where a.transactid = :id: order by a.itemno, a.pkid")
                .SetInt64("id", transactId));
    for (; !ds.Eof(); ds.Next()) {
        SaleLine l;
        l.Quantity = ds.AsMoney(0);
        // Returns carry a negative factor and free kinds a zero one; a line whose kind is
        // unknown has no factor and no amounts, as in the voucher's own sums.
        const bool hasFactor = !ds.IsNull(2);
        const Money factor = ds.AsMoney(2);
        l.UnitPrice = hasFactor && factor.isZero() ? Money() : ds.AsMoney(1);
        // A line of 3,000 with a factor of -1 enters the bill as -3,000.
        l.Supply = hasFactor ? factor * ds.AsMoney(3) : Money();
        l.Tax = hasFactor ? factor * ds.AsMoney(4) : Money();
        l.Name = ds.AsString(5) + QStringLiteral("||") + ds.AsString(6);
        if (TaxBillShowItemShortName == 1)
            l.Name += u' ' + ds.AsString(7);
        // Tested on the id from the item table, which is null once the item is deleted, while the
        // line's own itemid still holds the number.
        l.ItemGone = ds.IsNull(8);
        l.ItemId = ds.AsInt64(9);
        lines.push_back(l);
    }
    // An item deleted since leaves its name only on the bill: its line takes the text the bill stored
    // for that item, and no other line's (a line taken out of the sale since moves the others up).
    const auto storedName = [&](const SaleLine& l) {
        // Searches the linked bill and not b, whose lines are cleared before this is called.
        // Without a stored name the line gets the general text for a deleted item.
        if (linked && l.ItemId > 0)
            for (size_t k = 0; k < linked->Items.size(); ++k)
                if (linked->ItemIds[k] == l.ItemId && !linked->Items[k].Name.isEmpty())
                    return linked->Items[k].Name;
        return kDeletedItemName;
    };

    // Starts at the bill's totals and shrinks with each line shown, so that the summary line can
    // take exactly what is left.
    Money restSupply = supply, restTax = tax;
    // Fills one row and also takes its amounts off the rest, so it must be called once for each
    // line shown and before summaryLine.
    const auto itemLine = [&](size_t i) {
        const SaleLine& l = lines[i];
        TTaxBillItemLine out;
        out.Month = month;
        out.Date = day;
        out.Quantity = FormatAmount(l.Quantity);
        Money lineSupply = l.Supply, lineTax = l.Tax;
        if (usualRate) {
            out.UnitPrice = FormatAmount(l.UnitPrice);
        } else {
            // The line is split the same way as the total: 2,200 with tax for a quantity of 2
            // gives 2,000 supply, 200 tax and a unit price of 1,000. A quantity of zero would
            // divide by zero, so the price is written as 0.
            const Money g = l.Supply + l.Tax;
            lineSupply = g * 10 / Money::fromInt(11);
            lineTax = g / Money::fromInt(11);
            out.UnitPrice = l.Quantity.isZero() ? QStringLiteral("0") : FormatAmount(lineSupply / l.Quantity);
        }
        out.Price = wonText(lineSupply);
        out.Tax = wonText(lineTax);
        out.Name = l.ItemGone ? storedName(l) : l.Name;
        restSupply -= lineSupply;
        restTax -= lineTax;
        return out;
    };
    // Stands for all the lines not shown, with the count of them in its name. It has no date,
    // quantity or unit price, and must come after the last itemLine call.
    const auto summaryLine = [&](int others) {
        TTaxBillItemLine out;
        out.Name = QStringLiteral("외 %1 품목").arg(others);
        out.Price = wonText(restSupply);
        out.Tax = wonText(restTax);
        return out;
    };
    // Clears the old rows, so that a sale with fewer lines than before leaves none of them behind.
    b.Items = {};
    b.ItemIds = {};
    const int n = int(lines.size());
    // An item type of 0 shows the first line only. Otherwise all lines are shown when they fit,
    // and when they do not, the last row is kept for the summary: on a form of four rows, seven
    // lines would give three rows and a summary of four.
    const int shown = n == 0 ? 0 : TaxBillItemType == 0 ? 1 : n <= kTaxBillItemLines ? n : kTaxBillItemLines - 1;
    for (int i = 0; i < shown; ++i) {
        b.Items[size_t(i)] = itemLine(size_t(i));
        b.ItemIds[size_t(i)] = lines[size_t(i)].ItemId;
    }
    // The summary row keeps an item id of 0, so storedName cannot later take its text for an
    // item's name.
    if (shown < n)
        b.Items[size_t(shown)] = summaryLine(n - shown);

    b.Published = entered;
    // Marking the bill as typed is what lets the next call fill it again and not return it early.
    b.PubType = kPubTyped;
    b.ItemType = kItemsCombined;
    b.CustomerId = partnerId;
    b.SaleDate1 = b.SaleDate2 = entered;
    // The sale counts its tax types from 1 and the bill from 0, so type 1 is stored as 0.
    b.TaxType1 = b.TaxType2 = taxType - 1;
    // Four digits here make FillTaxBillDerivedFields write the year with four digits as well.
    b.PubYear = year;
    b.PubMonth = month;
    b.PubDate = day;
    b.SupplyPrice = supply;
    b.Tax = tax;
    b.TotalPrice = total;
    b.Remark.clear();

    RememberSaleItemText(db, transactId);
    TTaxBillSaveOptions options;
    // Only a new bill needs a number and a link. For a linked one LinkedSales stays unset, so
    // SaveTaxBill leaves the links alone and the cover is written separately below.
    if (!linked) {
        // An id of 0 makes SaveTaxBill insert a row.
        b.PKId = 0;
        options.AllocateNumber = true;
        options.LinkedSales = std::vector<TTaxBillSaleLink>{{transactId, revision, entered}};
    }
    SaveTaxBill(db, b, options);
    // Built again from the sale as it stands: what the bill covers follows, its links as they are.
    if (linked)
        WriteTaxBillCover(db, b.PKId, {});
    t.Commit();
    return b.PKId;
}

int64_t BuildTaxBillFromSale(int64_t transactId)
{
    return BuildTaxBillFromSale(DBConnection(), transactId);
}

bool SaleBillIsGone(int64_t transactId)
{
    // True only for a link above 0 whose bill no longer exists. A sale with a link of 0 or null
    // was not billed and gives false, as does an unknown id.
    return QueryInteger(TSQLStatement("select count(*) from sale s where s.transactid = :id: and s.taxbillno > 0 "
                                      "and not exists (select 1 from taxbill b where b.pkid = s.taxbillno)")
                            .SetInt64("id", transactId)) > 0;
}
