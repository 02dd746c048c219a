/*
 * Checks the classes that write vouchers, sales, inventory lines and last prices, by calling them
 * and then reading the stored rows back with SQL. The first two tests call pure functions and need
 * no database; the others run on the posting fixture, which supplies the database, the customer,
 * the employee and the items. A voucher is inserted first because the key it returns links its
 * sale and inventory rows and goes into their sort key. The price row is derived from inventory
 * lines, so the last test changes those lines before it asks for the price to be worked out again.
 */
#include "PostingFixture.h"

#include "data/Errors.h"
#include "data/TableWriters.h"

namespace {

struct PriceRow
{
    int64_t transactId;
    int64_t itemNo;
    Money price;
};

// Reads the first matching row, or gives zeros when there is none, so a transactId of 0 tells a
// caller that the price row is absent.
PriceRow priceRow(int64_t itemId, int64_t partnerId, const QString& priceType)
{
    DataSet ds = OpenDataSet(TSQLStatement("select transactid, itemno, price from prctable where itemid=:i: and "
                                           "busipartid=:b: and pricetype=:p:")
                                 .SetInt64("i", itemId)
                                 .SetInt64("b", partnerId)
                                 .SetString("p", priceType));
    if (ds.Eof())
        return {0, 0, Money()};
    return {ds.AsInt64(0), ds.AsInt64(1), ds.AsMoney(2)};
}

} // namespace

using TableWriterScenarios = PostingFixture;

TEST(TableWriters, InOutTypeFollowsTheQuantitiesQuantityInFirst)
{
    struct Case
    {
        int64_t in, out;
        // Expected kind: 1 for a positive quantity in, 2 for a negative one, 3 and 4 likewise for
        // quantity out, 0 when both are zero. Quantity out counts only if quantity in is zero, so
        // in 2 with out 3 gives 1.
        int kind;
    } cases[] = {{0, 3, 3}, {2, 3, 1}, {-5, 0, 2}, {0, -2, 4}, {0, 0, 0}, {-1, 4, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(TInventoryController::GetInOutType(Money::fromInt(c.out), Money::fromInt(c.in)), c.kind)
            << c.in << " / " << c.out;
}

TEST(TableWriters, SortKeyOrdersOpeningRowsFirstAndAdjustmentsLast)
{
    // Both numbers are shifted up by 2147483647: voucher -1 becomes 2147483646 and item 1 becomes
    // 2147483648.
    EXPECT_EQ(SortKey("2025-03-01", -1, 1), QStringLiteral("2025-03-0121474836462147483648"));
    // The largest 32-bit voucher number becomes 4294967294, still ten digits, so comparing keys as
    // text agrees with comparing the numbers.
    EXPECT_EQ(SortKey("2025-03-01", 2147483647, 1), QStringLiteral("2025-03-0142949672942147483648"));
    EXPECT_LT(SortKey("2025-03-01", -1, 1), SortKey("2025-03-01", 5, 3));
    // Unshifted, "10" would sort before "3" as text; shifted, they compare as 2147483657 and
    // 2147483650.
    EXPECT_LT(SortKey("2025-03-01", 5, 3), SortKey("2025-03-01", 5, 10));
}

TEST_F(TableWriterScenarios, WritersStoreEveryValueAndCutRemarks)
{
    // Longer than both limits, 50 characters in transactlog and 100 in sale. Each of these
    // characters takes three bytes in UTF-8, so the expected lengths also show that the cut counts
    // characters, not bytes.
    const QString remark120 = QString(120, QChar(u'가'));
    const int64_t id = TTransactLogController::Insert({.Entered = "2025-03-01",
                                                     .TransactType = 10,
                                                     .Amount = won(11000),
                                                     .BusiPartId = customer,
                                                     .InChargeId = employee,
                                                     .Remark = remark120});
    TTradeAmounts amounts;
    amounts.TaxRate = won(10);
    amounts.ItemPrice = won(10000);
    amounts.Tax = won(1000);
    amounts.TotalPrice = won(11000);
    amounts.TaxBillNo = 7;
    amounts.InvoiceNo = 3;
    amounts.Remark = remark120 + QStringLiteral("'");
    TSaleController::Insert(id, amounts);
    EXPECT_EQ(QueryString(TSQLStatement("select remark from transactlog where pkid=:i:").SetInt64("i", id)),
              QString(50, QChar(u'가')));
    EXPECT_EQ(QueryString(TSQLStatement("select remark from sale where transactid=:i:").SetInt64("i", id)),
              QString(100, QChar(u'가')));

    // An update changes neither the tax-invoice id nor the statement number.
    TTradeAmounts update;
    // TaxBillNo and InvoiceNo are left unset here, yet the stored 7 and 3 must survive the update.
    update.TaxType = 2;
    update.TaxRate = won(10);
    update.ItemPrice = won(9000);
    update.Tax = won(900);
    update.Discount = won(100);
    update.TotalPrice = won(9800);
    update.Remark = QStringLiteral("it's");
    TSaleController::Update(id, update);
    DataSet ds = OpenDataSet(TSQLStatement("select taxtype, totalprice, taxbillno, invoiceno, remark from sale"));
    EXPECT_EQ(ds.AsInt64(0), 2);
    EXPECT_EQ(ds.AsMoney(1), won(9800));
    EXPECT_EQ(ds.AsInt64(2), 7);
    EXPECT_EQ(ds.AsInt64(3), 3);
    EXPECT_EQ(ds.AsString(4), QStringLiteral("it's"));
    TSaleController::SetInvoiceNo(id, 12);
    EXPECT_EQ(QueryInteger(TSQLStatement("select invoiceno from sale")), 12);

    // Money keeps four decimals: 1.2345 times a price of 1000 is 1234.5, which is the raw 12345000
    // used as the supply price below.
    const Money qty = Money::fromRaw(12345); // 1.2345
    const int64_t line = TInventoryController::Insert({"2025-03-01", id, 1, itemA, "매출", "매출", "소매가", Money(), qty,
                                                       won(1000), Money::fromRaw(12345000), won(123), Money(),
                                                       SortKey("2025-03-01", id, 1), 1});
    DataSet inv = OpenDataSet(
        TSQLStatement("select quantityout, supplyprice, inouttype, stockvaluestate from inventorytrack where pkid=:p:")
            .SetInt64("p", line));
    EXPECT_EQ(inv.AsMoney(0), qty);
    EXPECT_EQ(inv.AsMoney(1), Money::fromRaw(12345000));
    EXPECT_EQ(inv.AsInt64(2), 3);
    EXPECT_EQ(inv.AsInt64(3), 1);
    inv = DataSet();
    // Rewriting the line as a return recomputes its movement kind.
    TInventoryLine changed{"2025-03-01", id, 1, itemA, "매출", "환입", "소매가", Money(), -qty, won(1000),
                           Money(), Money(), Money(), SortKey("2025-03-01", id, 1), 1};
    // Quantity in is zero and quantity out is now negative, so the kind goes from 3 to 4.
    TInventoryController::Update(line, changed);
    EXPECT_EQ(QueryInteger(TSQLStatement("select inouttype from inventorytrack")), 4);
    TInventoryController::UpdateStockValue(line, Money::fromRaw(-98765));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select stockvalue from inventorytrack")), Money::fromRaw(-98765));
    // Storing a stock value also resets the state, which was 1 when the line was written.
    EXPECT_EQ(QueryInteger(TSQLStatement("select stockvaluestate from inventorytrack")), 0);
    TInventoryController::Delete(line);
    EXPECT_EQ(count("select count(*) from inventorytrack"), 0);
}

TEST_F(TableWriterScenarios, AFailedInsertRaisesAndNeverReturnsAnOlderKey)
{
    const auto sale = [&](const char* ymd, int64_t amount) {
        return TTransactLogController::Insert(
            {.Entered = ymd, .TransactType = 10, .Amount = won(amount), .BusiPartId = customer});
    };
    const int64_t first = sale("2025-03-01", 1);
    // Makes just the negative amounts fail inside SQLite. Returning the last inserted row id
    // without checking for the failure would hand back the key of the first voucher.
    place.db().ExecScript("create temp trigger refuse before insert on transactlog when new.amount < 0 "
                          "begin select raise(abort, 'refused'); end");
    EXPECT_THROW(sale("2025-03-01", -1), DbError);
    const int64_t next = sale("2025-03-02", 2);
    EXPECT_GT(next, first);
    // A deleted voucher number never comes back.
    DeletionRules::DeleteRowByPKId("TransactLog", next);
    // The deleted row held the highest key, so numbering by the largest remaining key plus one
    // would give out the same number again.
    EXPECT_GT(sale("2025-03-02", 3), next);
}

TEST_F(TableWriterScenarios, LastPriceFollowsThePartnersLatestLine)
{
    const PostedVoucher older = postSale(day(1), customer, {line(itemA, 1, 1000)});
    const PostedVoucher newer = postSale(day(5), customer, {line(itemA, 1, 1200), line(itemB, 2, 300)});
    EXPECT_EQ(priceRow(itemA, customer, "소매가").price, won(1200));

    // Re-saving the older line at another price leaves the row on the newer line.
    TPrcTableController::Save({.ItemId = itemA,
                               .BusiPartId = customer,
                               .PriceType = "소매가",
                               .Price = won(999),
                               .TransactId = older.TransactId,
                               .ItemNo = 1,
                               .SKey = SortKey("2025-03-01", older.TransactId, 1)});
    EXPECT_EQ(priceRow(itemA, customer, "소매가").transactId, newer.TransactId);
    // One row for each item: the save above neither added a second row for itemA nor touched the
    // one for itemB.
    EXPECT_EQ(count("select count(*) from prctable"), 2);

    // Deleting the line the row points at falls back to the partner's previous line ...
    TInventoryController::Delete(newer.LinePkids[0]);
    // The price row is found by voucher and item number. The inventory line is deleted beforehand
    // so that it can't be picked again as the latest one.
    TPrcTableController::Remove(newer.TransactId, 1);
    const PriceRow fallback = priceRow(itemA, customer, "소매가");
    EXPECT_EQ(fallback.transactId, older.TransactId);
    // The price is 1000, not the 999 saved above, because the fallback reads the inventory line
    // itself.
    EXPECT_EQ(fallback.price, won(1000));
    // ... and removes the row when no line remains.
    TInventoryController::Delete(newer.LinePkids[1]);
    TPrcTableController::Remove(newer.TransactId, 2);
    EXPECT_EQ(priceRow(itemB, customer, "소매가").transactId, 0);

    // No partner or no price kind: no row.
    postSale(day(6), 0, {line(itemB, 1, 10)});
    postSale(day(6), customer, {line(itemB, 1, 10, QString())});
    // The row for itemB was removed above, so a count of zero shows that neither posting created
    // one.
    EXPECT_EQ(count("select count(*) from prctable where itemid=" + QString::number(itemB)), 0);
}
