/*
 * Checks the price queries, the rate parser and the customer price adjustment against the small
 * history that Make writes into a test database. Make fills the database before a test runs; tests
 * add rows of their own where they need them, run a statement or rule, and compare the outcome as
 * text or ids. Helpers turn price rows, datasets and the pricesearcheach table into lists that
 * keep their order, so a changed sort order fails just as a changed value does. The adjustment
 * tests also look at the stamp left on adjusted rows and at the state after a failed run.
 */
#include "PriceFixture.h"
#include "TestSupport.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Services.h"
#include "masters/PriceRules.h"

#include <gtest/gtest.h>

using namespace price_fixture;

namespace {

class PriceRulesTest : public ::testing::Test
{
protected:
    // The db member is constructed together with the fixture, before SetUp, so Make can insert at
    // once.
    void SetUp() override { Make(); }
    void TearDown() override
    {
        // Both are globals that outlive the fixture; without the reset, a test that sets them
        // would change the rounding seen by later tests.
        AmountFraction = 0;
        AmountFPDigit = 0;
    }

    TestDatabase db;
    RecordingNotifier notes;
};

// One offered unit price in comparable form. The price is held as SQL text, so 1150 is compared
// without digit grouping.
struct Shown
{
    QString type, description;
    QString price;
    bool operator==(const Shown&) const = default;
};

// GoogleTest picks this operator up by argument-dependent lookup and prints readable rows when an
// expectation fails.
std::ostream& operator<<(std::ostream& os, const Shown& s)
{
    return os << s.type.toStdString() << " | " << s.description.toStdString() << " | " << s.price.toStdString();
}

// Keeps the order of UnitPriceRows, because the position of a row in the offered list is part of
// what is tested.
std::vector<Shown> unitPrices(int64_t partner, int64_t item)
{
    std::vector<Shown> out;
    for (const TUnitPriceRow& r : UnitPriceRows(partner, item))
        out.push_back({r.PriceType, r.Description, r.Price.toSqlText()});
    return out;
}

// Rows of a statement as "field=value" texts of the named fields.
std::vector<QStringList> rows(const TSQLStatement& sql, const QStringList& fields)
{
    // Rows stay in the order the statement delivers, so a caller that expects several rows needs a
    // statement that sorts, or must add its own "order by".
    std::vector<QStringList> out;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (const QString& f : fields)
            row << ds.AsString(f);
        out.push_back(row);
    }
    return out;
}

// Only the id is set beforehand; GetItemRecord fills in the rest. The ranges compare code and
// specification, so a record with just an id would not do as a bound. A failed read is reported
// but does not end the test.
TItemRecord item(int64_t id)
{
    TItemRecord r;
    r.PKId = id;
    EXPECT_TRUE(TdmBLL::GetItemRecord(r));
    return r;
}

// The partner counterpart of item(), giving a record whose code can bound a partner range.
TBusiPartRecord partner(int64_t id)
{
    TBusiPartRecord r;
    r.PKId = id;
    EXPECT_TRUE(TdmBLL::GetBusiPartRecord(r));
    return r;
}

} // namespace

TEST_F(PriceRulesTest, UnitPriceListOffersListPricesLastPricesAndTheUsersOwn)
{
    // These two rows are expected even for an item that does not exist. last0 gives way to a dated
    // row once the partner has a "최종단가" line for the item; own stays at the end of the list.
    const Shown last0{"최종단가", "최종단가", "0"}, own{"사용자정의", "(사용자정의)", "0"};
    // Item 10's own list prices. Partner 1 also has a "도매가" line for it at 1100, yet the expected
    // row keeps 150: the price comes from the item, not from the line.
    const Shown in10{"입고가", "입고가", "100"}, whole10{"도매가", "도매가", "150"}, retail10{"소매가", "소매가", "200"};
    struct Case
    {
        const char* name;
        int64_t partner, item;
        std::vector<Shown> expected;
    } cases[] = {
        {"no item row", 1, 999, {last0, own}},
        {"partner never traded the item", 1, 11, {{"입고가", "입고가", "90"}, {"도매가", "도매가", "140"},
                                                  {"소매가", "소매가", "190"}, last0, own}},
        // The list prices of the lines are left out; the last "최종단가" line is the later voucher.
        {"last price of the partner", 1, 10, {in10, whole10, retail10, {"최종단가", "최종단가(2024-01-10)", "1150"}, own}},
        {"a type of the user's own", 2, 13, {{"입고가", "입고가", "50"}, {"도매가", "도매가", "80"},
                                             {"소매가", "소매가", "120"}, {"사용자가격", "사용자가격(2024-03-05)", "70"},
                                             last0, own}},
        // Any voucher kind counts; carry-over lines never do.
        {"assembly voucher", 4, 10, {in10, whole10, retail10, {"최종단가", "최종단가(2024-03-07)", "999"}, own}},
        {"purchase price", 3, 10, {in10, whole10, retail10, {"매입단가", "매입단가(2024-03-06)", "700"}, last0, own}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitPrices(c.partner, c.item), c.expected) << c.name;
}

// The type with a trailing blank still counts as the last price, so no extra zero "최종단가" row
// appears. The twelve-character type is cut to ten in the type field, while its description keeps
// the full name.
TEST_F(PriceRulesTest, UnitPriceListTrimsTheLastPriceTypeRoundsAndCutsLongTypes)
{
    Voucher(20, "2024-04-01", 10, 2);
    Line(20, 1, "2024-04-01", 12, "매출", "최종단가 ", 1200.6);
    Line(20, 2, "2024-04-01", 12, "매출", "아주긴사용자정의단가이름", 10);
    // Set explicitly because the expected 1201 for a stored 1200.6 depends on rounding to whole
    // amounts.
    AmountFraction = 0;
    AmountFPDigit = 0;
    const std::vector<Shown> got = unitPrices(2, 12);
    const std::vector<Shown> expected = {{"입고가", "입고가", "500"},
                                         {"도매가", "도매가", "700"},
                                         {"소매가", "소매가", "1000"},
                                         {"아주긴사용자정의단가", "아주긴사용자정의단가이름(2024-04-01)", "10"},
                                         {"최종단가 ", "최종단가 (2024-04-01)", "1201"},
                                         {"사용자정의", "(사용자정의)", "0"}};
    EXPECT_EQ(got, expected);
}

TEST_F(PriceRulesTest, LastSaleAndPartnerListTakeTheLineWithTheGreatestSortKey)
{
    const QStringList sale = {"itemid", "itemname", "transactdate", "price", "quantity"};
    // Voucher 2 beats voucher 1 on the same day, its line 2 beats its line 1; the purchase
    // line of item 12 is no sale.
    EXPECT_EQ(rows(LastSaleOfItemsStatement(1).Add("order by a.itemid"), sale),
              (std::vector<QStringList>{{"10", "볼펜", "2024-01-10", "1150", "5"},
                                        {"12", "공책", "2024-01-10", "1000", "1"}}));
    // Partner 3 has only a purchase line, and partner 4 only an assembly line, so neither has a
    // sale to report.
    EXPECT_TRUE(rows(LastSaleOfItemsStatement(3), sale).empty());
    EXPECT_TRUE(rows(LastSaleOfItemsStatement(4), sale).empty());

    // The per-partner list counts purchases too: item 12 was bought back later at 800.
    const QStringList list = {"itemid", "alias", "pricetype", "price", "transactdate"};
    // A default record sets no bound; passed for both ends it lets every item through.
    const TItemRecord none;
    EXPECT_EQ(rows(PriceListForBusiPartStatement(1, none, none), list),
              (std::vector<QStringList>{{"10", "A1", "최종단가", "1150", "2024-01-10"},
                                        {"12", "B1", "매입단가", "800", "2024-02-01"}}));
    // Stock adjustment and carry-over lines give no row.
    EXPECT_TRUE(rows(PriceListForBusiPartStatement(4, none, none), list).empty());

    // The per-item list: every partner that traded item 10, by code.
    const QStringList perItem = {"busipartid", "alias", "shortname", "pricetype", "price"};
    const TBusiPartRecord open;
    // Partner 3 is listed through its purchase at 700. Partner 4 is absent, since its only line
    // for item 10 is the assembly one, although the unit price list does offer that line's 999.
    EXPECT_EQ(rows(PriceListForItemStatement(10, open, open), perItem),
              (std::vector<QStringList>{{"1", "P-A", "가나상사", "최종단가", "1150"},
                                        {"2", "P-B", "다라상회", "최종단가", "1200"},
                                        {"3", "P-C", "마바유통", "매입단가", "700"}}));
}

TEST_F(PriceRulesTest, PartnerCodeRangeOfThePerItemListIsInclusive)
{
    const QStringList ids = {"busipartid"};
    // An id of 0 leaves the default record in place and so opens that end of the range.
    auto list = [&](int64_t from, int64_t to) {
        TBusiPartRecord f, t;
        if (from)
            f = partner(from);
        if (to)
            t = partner(to);
        std::vector<int64_t> out;
        for (const QStringList& r : rows(PriceListForItemStatement(10, f, t), ids))
            out.push_back(r[0].toLongLong());
        return out;
    };
    EXPECT_EQ(list(1, 3), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(list(2, 2), (std::vector<int64_t>{2}));
    // Open above: partner 4 has a higher code but still gives no row, having only an assembly line
    // for item 10.
    EXPECT_EQ(list(2, 0), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(list(0, 1), (std::vector<int64_t>{1}));
}

TEST_F(PriceRulesTest, ItemRangeComparesTheTupleWithMissingValuesAsEmptyText)
{
    // Returns the ids joined in statement order, so one text checks both membership and sorting; 0
    // again means an open end.
    auto ids = [&](int64_t from, int64_t to) {
        TItemRecord f, t;
        if (from)
            f = item(from);
        if (to)
            t = item(to);
        QStringList out;
        for (const QStringList& r : rows(PriceTableStatement(f, t), {"pkid"}))
            out << r[0];
        return out.join(u',');
    };
    // Ordered by code, specification and detailed specification; no code sorts first, and the
    // null specification of 11 sorts as empty, before "흑색".
    EXPECT_EQ(ids(0, 0), QStringLiteral("14,11,10,12,13"));
    // Items 10 and 11 share the code "A1". Only the specification separates them, so a range on
    // the code alone would return both here and in the next check.
    EXPECT_EQ(ids(10, 10), QStringLiteral("10"));
    EXPECT_EQ(ids(11, 11), QStringLiteral("11"));
    // Item 14 has a null code. In plain SQL a comparison with null is never true, so it matches
    // its own range only because null is compared as empty text.
    EXPECT_EQ(ids(14, 14), QStringLiteral("14"));
    EXPECT_EQ(ids(0, 12), QStringLiteral("14,11,10,12"));
    EXPECT_EQ(ids(11, 12), QStringLiteral("11,10,12"));

    // The per-partner list applies the same range to its items.
    TItemRecord from = item(12), to;
    // Partner 1 traded items 10 and 12; "A1" lies below the lower bound "B1", which leaves item
    // 12. The untouched `to` keeps the upper end open.
    EXPECT_EQ(rows(PriceListForBusiPartStatement(1, from, to), {"itemid"}), (std::vector<QStringList>{{"12"}}));
}

// A tie at the third decimal goes up: 12.345 becomes 12.35. Surrounding blanks are accepted, but
// digit grouping and exponents are refused.
TEST_F(PriceRulesTest, AdjustRateIsANumberRoundedToTwoDecimals)
{
    struct Case
    {
        const char* text;
        bool ok;
        const char* rate;
    } cases[] = {
        {"110", true, "110"},   {"33.333", true, "33.33"}, {"12.345", true, "12.35"}, {"-5", true, "-5"},
        {"+7.5", true, "7.5"},  {".5", true, "0.5"},       {"5.", true, "5"},         {" 90 ", true, "90"},
        {"1.2.3", false, ""},   {"", false, ""},           {"abc", false, ""},        {"1,000", false, ""},
        {"--1", false, ""},     {"1e3", false, ""},
    };
    for (const Case& c : cases) {
        // Starts from a value that no accepted case expects, so a parser that returned true
        // without writing the rate would be noticed.
        Money rate = Money::fromInt(-1);
        EXPECT_EQ(ParseAdjustRate(QString::fromLatin1(c.text), rate), c.ok) << c.text;
        // For a refused text only the return value is checked; what the rate then holds is left
        // open.
        if (c.ok) {
            EXPECT_EQ(rate.toSqlText(), QString::fromLatin1(c.rate)) << c.text;
        }
    }
}

namespace {

// The old date and the line number 1 are chosen to differ from the stamp of an adjustment, so that
// touched and untouched rows can be told apart. A null `price` stores SQL null.
void storedPrice(int64_t customer, int64_t itemId, const char* price)
{
    TSQLStatement sql("insert into pricesearcheach (customerid, itemid, pricetype, price, transactdate, itemno) "
                      "values (:c:, :i:, '최종단가', :p:, '2020-01-01', 1)");
    sql.SetInt64("c", customer).SetInt64("i", itemId);
    price ? sql.SetString("p", QString::fromLatin1(price)) : sql.SetNull("p");
    ExecSQL(sql);
}

// "customer/item=price@itemno" of every stored price, in key order.
QStringList storedPrices()
{
    QStringList out;
    // The date follows after a blank: a fresh row reads "1/10=1000@1 2020-01-01", and after a rate
    // of 110 "1/10=1100@-3 2026-12-13".
    for (DataSet ds = OpenDataSet(TSQLStatement("select * from pricesearcheach order by customerid, itemid"));
         !ds.Eof(); ds.Next())
        out << QStringLiteral("%1/%2=%3@%4 %5")
                   .arg(ds.AsString("customerid"), ds.AsString("itemid"),
                        ds.IsNull("price") ? QStringLiteral("null") : ds.AsMoney("price").toSqlText(),
                        ds.AsString("itemno"), ds.AsString("transactdate"));
    return out;
}

} // namespace

TEST_F(PriceRulesTest, AdjustmentScalesTheStoredPricesOfTheRangeAndStampsThem)
{
    for (int64_t c : {1, 2, 5})
        for (int64_t i : {10, 11, 12, 14})
            storedPrice(c, i, "1000");
    // A row without a price, which the run must stamp and count but leave null.
    storedPrice(3, 13, nullptr);
    const QDate day(2026, 12, 13);
    const QString d = QStringLiteral("2026-12-13");

    // Rate 110 over everything: every row of every partner, whatever its role. The stock-value
    // queue is held while the run lets window messages through.
    struct Queue : IStockValueQueue
    {
        bool paused = false;
        void AddJob(const TCalcStockValueJob&) override {}
        void Pause() override { paused = true; }
        void Resume() override { paused = false; }
        void Drain() override {}
    } queue;
    // The service holds a bare pointer to this local object, so it has to be taken out again
    // before the test returns.
    AppServices().StockValueQueue = &queue;
    TPrcAdjustRange all;
    int started = -1;
    std::vector<int64_t> seen;
    const TPrcAdjustResult r = AdjustCustomerPrices(all, Money::fromInt(110), day, [&](int n) { started = n; },
                                                    [&](int, int, const TBusiPartRecord& c) {
                                                        // Checked inside the callback because the state
                                                        // after the run would not show whether the queue was
                                                        // held during it.
                                                        EXPECT_TRUE(queue.paused);
                                                        seen.push_back(c.PKId);
                                                    });
    AppServices().StockValueQueue = nullptr;
    EXPECT_FALSE(queue.paused);
    // Counts the partners in the range, not those with stored prices: partner 4 has no row and is
    // still included.
    EXPECT_EQ(r.Customers, 5);
    // Three customers with four items each, plus the null row of partner 3.
    EXPECT_EQ(r.Rows, 13);
    EXPECT_EQ(started, 5);
    EXPECT_EQ(seen.size(), 5u);
    const QStringList after = storedPrices();
    EXPECT_EQ(after.filter(QStringLiteral("=1100@-3 ") + d).size(), 12);
    EXPECT_TRUE(after.contains(QStringLiteral("3/13=null@-3 ") + d));

    // A customer range set by the from lookup alone (to = from) and an item range from the
    // item without a specification up to itself: only that customer's row of item 11 (and
    // not item 10 of the same code).
    TPrcAdjustRange one;
    one.CustFrom = one.CustTo = partner(2);
    one.ItemFrom = one.ItemTo = item(11);
    EXPECT_EQ(AdjustCustomerPrices(one, Money::fromInt(50), day).Rows, 1);
    EXPECT_TRUE(storedPrices().contains(QStringLiteral("2/11=550@-3 ") + d));
    // Item 10's row already carries this date and -3 from the first run, so here only the
    // unchanged 1100 shows that it was left alone.
    EXPECT_TRUE(storedPrices().contains(QStringLiteral("2/10=1100@-3 ") + d));

    // Items restrict by code first, then by specification within the bounding codes; a partner
    // without a code can be chosen as a bound.
    TPrcAdjustRange codes;
    codes.CustFrom = codes.CustTo = partner(5);
    codes.ItemFrom = item(10);
    codes.ItemTo = item(12);
    // 1100 at 33.33 percent is 366.63; the unrounded rate would give 366.68. Item 11 falls below
    // the lower bound by its empty specification, item 14 by its missing code.
    EXPECT_EQ(AdjustCustomerPrices(codes, Money::fromRaw(333349), day).Rows, 2); // 33.3349 counts as 33.33
    const QStringList last = storedPrices();
    EXPECT_TRUE(last.contains(QStringLiteral("5/10=366.63@-3 ") + d));
    EXPECT_TRUE(last.contains(QStringLiteral("5/12=366.63@-3 ") + d));
    EXPECT_TRUE(last.contains(QStringLiteral("5/11=1100@-3 ") + d));
    EXPECT_TRUE(last.contains(QStringLiteral("5/14=1100@-3 ") + d));
}

TEST_F(PriceRulesTest, AFailedAdjustmentChangesNoPrice)
{
    for (int64_t c : {1, 2, 4})
        storedPrice(c, 10, "1000");
    const QStringList before = storedPrices();
    // The third customer's row cannot be written.
    ExecSQL(TSQLStatement("create trigger refuse before update on pricesearcheach when old.customerid = 4 "
                          "begin select raise(abort, 'refused'); end"));
    TPrcAdjustRange all;
    // Customers 1 and 2 can be updated, so unless the whole run is one transaction their prices
    // would stay at 1100.
    EXPECT_THROW(AdjustCustomerPrices(all, Money::fromInt(110), QDate(2026, 12, 13)), AppError);
    EXPECT_EQ(storedPrices(), before);
    // The failed run must also have ended its transaction, not merely undone its changes.
    EXPECT_FALSE(db.db().InTransaction());
}

// By character code "b2" comes after "C1", so a case-sensitive comparison would make the range
// from "b2" to "C1" empty. The partner code "p-b2" lies between "P-B" and "P-C" in the same way.
TEST_F(PriceRulesTest, CodeRangesCompareWithoutCaseAsTheCodesSort)
{
    // Lower-case codes among the upper-case ones: "b2" sorts between "B1" and "C1".
    Item(15, "b2", "자", "30cm", "");
    Partner(6, "p-b2", "바다상사");
    for (int64_t c : {2, 3, 6})
        for (int64_t i : {12, 13, 15})
            storedPrice(c, i, "1000");
    auto ids = [](const TSQLStatement& sql, const char* field) {
        QStringList out;
        for (const QStringList& r : rows(sql, {QString::fromLatin1(field)}))
            out << r[0];
        return out.join(u',');
    };

    // The price table and the per-partner list bound their items; the per-item list its partners.
    const TItemRecord none;
    EXPECT_EQ(ids(PriceTableStatement(item(15), item(13)), "pkid"), QStringLiteral("15,13"));
    EXPECT_EQ(ids(PriceTableStatement(item(12), item(15)), "pkid"), QStringLiteral("12,15"));
    // Partner 2 traded items 10 and 13; "A1" is below "b2" and "C1" above it, so only 13 remains.
    EXPECT_EQ(ids(PriceListForBusiPartStatement(2, item(15), none), "itemid"), QStringLiteral("13"));
    // Partner 6 is the lower bound but never traded item 10, so partner 3 alone is listed.
    EXPECT_EQ(ids(PriceListForItemStatement(10, partner(6), partner(3)), "busipartid"), QStringLiteral("3"));

    // The adjustment: customers p-b2 to P-C, items b2 to C1.
    TPrcAdjustRange range;
    range.CustFrom = partner(6);
    range.CustTo = partner(3);
    range.ItemFrom = item(15);
    range.ItemTo = item(13);
    const TPrcAdjustResult r = AdjustCustomerPrices(range, Money::fromInt(50), QDate(2026, 12, 13));
    EXPECT_EQ(r.Customers, 2);
    EXPECT_EQ(r.Rows, 4);
    const QStringList after = storedPrices();
    for (const char* changed : {"3/13=500", "3/15=500", "6/13=500", "6/15=500"})
        EXPECT_TRUE(after.filter(QString::fromLatin1(changed)).size() == 1) << changed;
    // Nine rows were stored and four adjusted; the other five must keep both the price and the old
    // line number.
    EXPECT_EQ(after.filter(QStringLiteral("=1000@1 ")).size(), 5);
}
