#include "data/PostingFixture.h"

#include "data/DeletedRows.h"
#include "data/Deletion.h"
#include "data/Errors.h"
#include "data/Settings.h"
#include "data/StockVouchers.h"
#include "masters/BusiPartRules.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillLines.h"

#include <algorithm>

class TaxBillFromSaleTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        TaxBillItemType = 0;
        TaxBillShowItemShortName = 1;
        ExecSQL(TSQLStatement("update busipart set legalname='(주)한빛상사', orn='123-45-67890', ownername='홍길동', "
                              "address1='서울', address2='중구', businesstype='도소매', businessitem='철물' "
                              "where pkid=:p:")
                    .SetInt64("p", customer));
        ExecSQL(TSQLStatement("update item set subitemname='M8', shortname='BT' where pkid=:i:").SetInt64("i", itemA));
    }

    void TearDown() override
    {
        TaxBillItemType = 0;
        TaxBillShowItemShortName = 1;
        PostingFixture::TearDown();
    }

    int64_t saleAtRate(int64_t rate, std::vector<TVoucherLine> lines)
    {
        TVoucherDocument doc(10, day(20));
        doc.SetPartner(customer);
        doc.SetEmployee(employee);
        doc.SetTax(1, won(rate));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        return save(doc).TransactId;
    }

    static int64_t linkOf(int64_t transactId)
    {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", transactId));
    }

    static QString storedBills()
    {
        return StoredText({"select * from taxbill order by pkid", "select transactid, taxbillno from sale order by 1"});
    }
};

TEST_F(TaxBillFromSaleTest, NewBillIsNumberedFilledAndLinked)
{
    const int64_t sale =
        postSale(day(4), customer, {line(itemA, 3, 1000), line(itemB, 2, 500), line(itemB, 1, 500)}).TransactId;
    const int64_t id = BuildTaxBillFromSale(sale);
    EXPECT_EQ(linkOf(sale), id);

    const TTaxBill b = LoadTaxBill(id);
    EXPECT_EQ(b.TaxBillNo, QStringLiteral("2025-03-0001"));
    EXPECT_EQ(b.Published, QStringLiteral("2025-03-04"));
    EXPECT_EQ(b.PubType, kPubTyped);
    EXPECT_EQ(b.ItemType, kItemsCombined);
    EXPECT_EQ(b.PaymentType, kPaymentClaim);
    EXPECT_EQ(b.CustomerId, customer);
    EXPECT_EQ(b.TaxType1, kVatAdded);
    EXPECT_EQ(b.TaxType2, kVatAdded);
    EXPECT_EQ(b.RName, QStringLiteral("(주)한빛상사"));
    EXPECT_EQ(b.ROrn, QStringLiteral("123-45-67890"));
    EXPECT_EQ(b.RBusinessItem, QStringLiteral("철물"));
    EXPECT_EQ(b.PubYear, QStringLiteral("2025"));
    EXPECT_EQ(b.PubMonth, QStringLiteral("03"));
    EXPECT_EQ(b.PubDate, QStringLiteral("04"));
    EXPECT_EQ(b.SupplyPrice, won(4500));
    EXPECT_EQ(b.Tax, won(450));
    EXPECT_EQ(b.TotalPrice, won(4950));
    EXPECT_EQ(b.NumberOfBlank, 6);
    EXPECT_EQ(b.Items[0], (TTaxBillItemLine{"03", "04", QStringLiteral("볼트||M8 BT"), "3", "1,000", "3,000", "300"}));
    EXPECT_EQ(b.Items[1], (TTaxBillItemLine{"", "", QStringLiteral("외 2 품목"), "", "", "1,500", "150"}));
    EXPECT_TRUE(b.Items[2].IsEmpty());

    // A second sale of the month takes the next number.
    const int64_t next = BuildTaxBillFromSale(postSale(day(5), customer, {line(itemA, 1, 1000)}).TransactId);
    EXPECT_EQ(LoadTaxBill(next).TaxBillNo, QStringLiteral("2025-03-0002"));
}

TEST_F(TaxBillFromSaleTest, PrintingAgainRebuildsATypedBillUnderItsNumber)
{
    const int64_t sale = postSale(day(4), customer, {line(itemA, 1, 1000)}, {pay(201, 1100)}).TransactId;
    const int64_t id = BuildTaxBillFromSale(sale);
    EXPECT_EQ(LoadTaxBill(id).PaymentType, kPaymentReceipt);
    ExecSQL(TSQLStatement("update taxbill set remark='손댐', supplyprice=1 where pkid=:p:").SetInt64("p", id));
    ExecSQL(TSQLStatement("update transactlog set entered='2025-04-02' where pkid=:p:").SetInt64("p", sale));

    EXPECT_EQ(BuildTaxBillFromSale(sale), id);
    const TTaxBill b = LoadTaxBill(id);
    EXPECT_EQ(b.TaxBillNo, QStringLiteral("2025-03-0001")); // the old month's number stays
    EXPECT_EQ(b.Published, QStringLiteral("2025-04-02"));
    EXPECT_EQ(b.Remark, QString());
    EXPECT_EQ(b.SupplyPrice, won(1000));
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 1);

    // A bill made from chosen sales is printed as it stands.
    ExecSQL(TSQLStatement("update taxbill set pubtype=1, remark='고정' where pkid=:p:").SetInt64("p", id));
    EXPECT_EQ(BuildTaxBillFromSale(sale), id);
    EXPECT_EQ(LoadTaxBill(id).Remark, QStringLiteral("고정"));

    // A link to a bill that is gone counts as none.
    ExecSQL(TSQLStatement("delete from taxbill"));
    const int64_t fresh = BuildTaxBillFromSale(sale);
    EXPECT_NE(fresh, id);
    EXPECT_EQ(linkOf(sale), fresh);
    EXPECT_EQ(LoadTaxBill(fresh).TaxBillNo, QStringLiteral("2025-04-0001"));
}

// A sale's bill printed again after its partner was deleted through the partner list keeps the
// recipient it stored, and its amounts follow the sale as on every reprint; a sale whose partner
// was deleted before it had a bill is still refused, naming the partner.
TEST_F(TaxBillFromSaleTest, PrintingAgainAfterThePartnerWasDeletedKeepsTheStoredRecipient)
{
    const int64_t sale = postSale(day(4), customer, {line(itemA, 2, 1000)}).TransactId;
    const int64_t unbilled = postSale(day(5), customer, {line(itemB, 1, 500)}).TransactId;
    const int64_t id = BuildTaxBillFromSale(sale);
    const auto recipient = [](const TTaxBill& b) {
        return QStringList{b.ROrn, b.RName, b.ROwner, b.RAddress1, b.RAddress2, b.RBusinessType, b.RBusinessItem};
    };
    const QStringList stored = recipient(LoadTaxBill(id));
    ASSERT_EQ(stored, (QStringList{QStringLiteral("123-45-67890"), QStringLiteral("(주)한빛상사"),
                                   QStringLiteral("홍길동"), QStringLiteral("서울"), QStringLiteral("중구"),
                                   QStringLiteral("도소매"), QStringLiteral("철물")}));

    TMasterTable partners(BusiPartTableSpec());
    partners.Open();
    DeleteBusiPartRow(partners, customer);
    ASSERT_EQ(QueryInteger(TSQLStatement("select count(*) from busipart where pkid=:p:").SetInt64("p", customer)), 0);
    ExecSQL(TSQLStatement("update sale set itemprice=3000, tax=300 where transactid=:t:").SetInt64("t", sale));

    ASSERT_EQ(BuildTaxBillFromSale(sale), id);
    const TTaxBill again = LoadTaxBill(id);
    EXPECT_EQ(recipient(again), stored);
    EXPECT_EQ(again.CustomerId, customer);
    EXPECT_EQ(again.SupplyPrice, won(3000));

    const QString before = storedBills();
    try {
        BuildTaxBillFromSale(unbilled);
        ADD_FAILURE() << "a new bill named a deleted partner";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), DeletedRowMessage(NamedMaster::Partner, QStringLiteral("한빛's 상사")));
    }
    EXPECT_EQ(storedBills(), before);
}

// A sale's bill printed again after an item of its lines was deleted through the item list keeps
// the text it stored for that line, by either line option; the first bill of a sale whose item is
// gone has no such text and reads "(삭제된 상품)".
TEST_F(TaxBillFromSaleTest, PrintingAgainAfterAnItemWasDeletedKeepsItsLinesText)
{
    const QString bolt = QStringLiteral("볼트||M8 BT"), nut = QStringLiteral("너트 '특'|| ");
    struct Case
    {
        const char* name;
        int itemType;
        bool boltFirst;
        QStringList reprinted, fresh; // the line names of the bill printed again, and of a first bill
    };
    const Case cases[] = {
        {"one line for the sale", 0, true, {bolt, QStringLiteral("외 1 품목"), "", ""},
         {kDeletedItemName, QStringLiteral("외 1 품목"), "", ""}},
        {"a line each", 1, false, {nut, bolt, "", ""}, {nut, kDeletedItemName, "", ""}},
    };
    const auto names = [](const TTaxBill& b) {
        QStringList out;
        for (const TTaxBillItemLine& l : b.Items)
            out << l.Name;
        return out;
    };
    TMasterTable items(ItemTableSpec());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaxBillItemType = c.itemType;
        const int64_t boltId = item(QStringLiteral("볼트"), 1000);
        ExecSQL(TSQLStatement("update item set subitemname='M8', shortname='BT' where pkid=:i:").SetInt64("i", boltId));
        std::vector<TVoucherLine> lines{line(boltId, 3, 1000), line(itemB, 2, 500)};
        if (!c.boltFirst)
            std::swap(lines[0], lines[1]);
        const int64_t sale = postSale(day(4), customer, lines).TransactId;
        const int64_t unbilled = postSale(day(5), customer, lines).TransactId;
        const int64_t id = BuildTaxBillFromSale(sale);
        const TTaxBill before = LoadTaxBill(id);

        items.Open();
        DeleteItemRow(items, boltId);
        ASSERT_EQ(QueryInteger(TSQLStatement("select count(*) from item where pkid=:i:").SetInt64("i", boltId)), 0);

        ASSERT_EQ(BuildTaxBillFromSale(sale), id);
        const TTaxBill again = LoadTaxBill(id);
        EXPECT_EQ(names(again), c.reprinted);
        EXPECT_EQ(again.Items, before.Items);
        EXPECT_EQ(names(LoadTaxBill(BuildTaxBillFromSale(unbilled))), c.fresh);
    }
}

// A line taken out of the sale after its bill was printed moves the lines below it up: a line whose
// item was deleted since then stands where the bill stored another line's text, with the same
// quantity but other amounts. It never takes that text, by either line option.
TEST_F(TaxBillFromSaleTest, PrintingAgainNeverGivesADeletedItemsLineAnotherLinesText)
{
    TMasterTable items(ItemTableSpec());
    for (const int itemType : {0, 1}) {
        SCOPED_TRACE(itemType);
        TaxBillItemType = itemType;
        const int64_t boltId = item(QStringLiteral("볼트"), 1000);
        const int64_t sale = postSale(day(4), customer, {line(itemB, 2, 500), line(boltId, 2, 1000)}).TransactId;
        const int64_t id = BuildTaxBillFromSale(sale);
        const QString nutText = LoadTaxBill(id).Items[0].Name;
        ASSERT_TRUE(nutText.startsWith(QStringLiteral("너트")));

        TVoucherDocument doc = TVoucherDocument::Load(sale);
        doc.DeleteLine(0);
        save(doc);
        items.Open();
        DeleteItemRow(items, boltId);

        ASSERT_EQ(BuildTaxBillFromSale(sale), id);
        const TTaxBill again = LoadTaxBill(id);
        EXPECT_EQ(again.Items[0].Name, kDeletedItemName);
        EXPECT_EQ(again.Items[0].Price, QStringLiteral("2,000"));
    }
}

// A bill built from two ticked sales of one day, the first deleted since and the second's item
// deleted through the item list: the second now stands where the bill stored the first's text and
// never reads as the first, by either line option.
TEST_F(TaxBillFromSaleTest, ASaleOfABillFromSalesNeverTakesTheTextOfASaleDeletedSince)
{
    TMasterTable items(ItemTableSpec());
    for (const int itemType : {int(kItemsCombined), int(kItemsPerSale)}) {
        SCOPED_TRACE(itemType);
        const int64_t boltId = item(QStringLiteral("볼트"), 1000);
        const int64_t first = postSale(day(4), customer, {line(itemA, 1, 1000)}).TransactId;
        const int64_t second = postSale(day(4), customer, {line(boltId, 2, 1000)}).TransactId;
        std::vector<TTaxBillSale> sales =
            LoadTaxBillSales(DBConnection(), customer, day(4), day(4), kVatAdded, kVatIncluded, 0);
        ASSERT_EQ(sales.size(), 2u);
        TTaxBill b;
        b.Published = DateToYmdStr(day(4));
        b.PubType = kPubFromSales;
        b.ItemType = itemType;
        TTaxBillSaveOptions options;
        options.AllocateNumber = true;
        options.LinkedSales.emplace();
        for (TTaxBillSale& s : sales) {
            s.Checked = true;
            options.LinkedSales->push_back(s.Link());
        }
        b.Items = BuildTaxBillLines(sales, itemType, kVatAdded, kVatIncluded).Items;
        SaveTaxBill(b, options);
        const QString firstText = sales[0].Text;

        ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10));
        items.Open();
        DeleteItemRow(items, boltId);

        sales = LoadTaxBillSales(DBConnection(), customer, day(4), day(4), kVatAdded, kVatIncluded, b.PKId);
        ASSERT_EQ(sales.size(), 1u);
        EXPECT_EQ(sales[0].TransactId, second);
        EXPECT_NE(sales[0].Text, firstText);
        EXPECT_EQ(sales[0].Text, kDeletedItemName);
    }
}

// A bill read before another workstation saved it, or printed it from its sale, is not saved over
// it: the print itself is never refused, and a later save of an older copy does not undo it.
TEST_F(TaxBillFromSaleTest, ACopyOlderThanAnotherWorkstationsSaveOrPrintIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(int64_t bill, int64_t sale)> meanwhile;
        QString refusal = kVoucherChangedMessage;
    };
    const Case cases[] = {
        {"saved in the editor",
         [](int64_t bill, int64_t) {
             TTaxBill theirs = LoadTaxBill(bill);
             theirs.Remark = QStringLiteral("다른 컴퓨터");
             SaveTaxBill(theirs);
         }},
        {"printed from its sale", [](int64_t, int64_t sale) { ASSERT_NO_THROW(BuildTaxBillFromSale(sale)); }},
        {"deleted", [](int64_t bill, int64_t) { DeleteTaxBill(bill); }, kTaxBillNotFoundMessage},
    };
    for (const Case& c : cases) {
        const int64_t sale = postSale(day(4), customer, {line(itemA, 1, 1000)}).TransactId;
        const int64_t bill = BuildTaxBillFromSale(sale);
        // The sale changed after its bill was made: a print writes the new figures.
        ExecSQL(TSQLStatement("update sale set itemprice=2000, tax=200 where transactid=:t:").SetInt64("t", sale));
        TTaxBill mine = LoadTaxBill(bill);
        OnAnotherWorkstation(place.file(), [&] { c.meanwhile(bill, sale); });
        const QString before = storedBills();
        mine.Remark = QStringLiteral("이 컴퓨터");
        try {
            SaveTaxBill(mine);
            ADD_FAILURE() << c.name << ": saved over another workstation's bill";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.refusal) << c.name;
        }
        EXPECT_EQ(storedBills(), before) << c.name;
    }
}

// Saving the same copy again is no conflict, and neither is another workstation's save or print
// of another bill; a print after this workstation's save is not refused either.
TEST_F(TaxBillFromSaleTest, OwnSavesAndOtherBillsAreNoConflict)
{
    const int64_t sale = postSale(day(4), customer, {line(itemA, 1, 1000)}).TransactId;
    const int64_t other = postSale(day(5), customer, {line(itemB, 1, 500)}).TransactId;
    TTaxBill mine = LoadTaxBill(BuildTaxBillFromSale(sale));
    OnAnotherWorkstation(place.file(), [&] {
        TTaxBill theirs = LoadTaxBill(BuildTaxBillFromSale(other));
        theirs.Remark = QStringLiteral("다른 계산서");
        SaveTaxBill(theirs);
    });
    mine.Remark = QStringLiteral("첫 저장");
    ASSERT_NO_THROW(SaveTaxBill(mine));
    mine.Remark = QStringLiteral("둘째 저장");
    ASSERT_NO_THROW(SaveTaxBill(mine));
    EXPECT_EQ(LoadTaxBill(mine.PKId).Remark, QStringLiteral("둘째 저장"));
    EXPECT_EQ(LoadTaxBill(mine.PKId).Revision, mine.Revision);
    OnAnotherWorkstation(place.file(), [&] { ASSERT_NO_THROW(BuildTaxBillFromSale(sale)); });
}

// Sales ticked in the list are billed only while each is on no other bill and as the list read it:
// one billed, changed or deleted on another workstation meanwhile stores nothing, and the message
// names it as the list showed it.
TEST_F(TaxBillFromSaleTest, ATickedSaleBilledOrChangedElsewhereMeanwhileIsRefused)
{
    const auto ticked = [this](std::vector<int64_t> sales) {
        std::vector<TTaxBillSaleLink> links;
        for (const TTaxBillSale& s : LoadTaxBillSales(DBConnection(), customer, day(1), day(31), kVatAdded,
                                                      kVatIncluded, 0))
            if (std::find(sales.begin(), sales.end(), s.TransactId) != sales.end())
                links.push_back(s.Link());
        return links;
    };
    const auto billFrom = [](const std::vector<TTaxBillSaleLink>& links) {
        TTaxBill b;
        b.Published = QStringLiteral("2025-03-31");
        b.PubType = kPubFromSales;
        TTaxBillSaveOptions options;
        options.AllocateNumber = true;
        options.LinkedSales = links;
        SaveTaxBill(b, options);
    };
    struct Case
    {
        const char* name;
        std::function<void(int64_t sale)> meanwhile;
        QString refusal;
    };
    const Case cases[] = {
        {"ticked and billed there", [&](int64_t sale) { billFrom(ticked({sale})); }, kTaxBillSaleBilledMessage},
        {"a line added there",
         [this](int64_t sale) {
             TVoucherDocument theirs = TVoucherDocument::Load(sale);
             theirs.AddLine(line(itemB, 1, 500));
             theirs.Save();
         },
         kTaxBillSaleChangedMessage},
        {"deleted there", [](int64_t sale) { ASSERT_TRUE(TdmBLL::DeleteTransaction(sale, 10)); },
         kTaxBillSaleGoneMessage},
    };
    for (const Case& c : cases) {
        const int64_t sale = postSale(day(4), customer, {line(itemA, 1, 1000)}).TransactId;
        const int64_t untouched = postSale(day(5), customer, {line(itemA, 2, 1000)}).TransactId;
        const std::vector<TTaxBillSaleLink> mine = ticked({sale, untouched});
        ASSERT_EQ(mine.size(), 2u) << c.name;
        OnAnotherWorkstation(place.file(), [&] { c.meanwhile(sale); });
        const QString before = storedBills();
        try {
            billFrom(mine);
            ADD_FAILURE() << c.name << ": billed a sale as another workstation left it";
        } catch (const TaxBillSaleChangedError& e) {
            EXPECT_EQ(e.message(), c.refusal.arg(mine[0].Caption)) << c.name;
        }
        EXPECT_EQ(storedBills(), before) << c.name;
    }
}

TEST_F(TaxBillFromSaleTest, ItemLinesByTheOption)
{
    TaxBillShowItemShortName = 0;
    TaxBillItemType = 1;
    std::vector<TVoucherLine> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back(line(itemA, i, 1000));
    const TTaxBill b = LoadTaxBill(BuildTaxBillFromSale(postSale(day(4), customer, six).TransactId));
    EXPECT_EQ(b.Items[0].Name, QStringLiteral("볼트||M8"));
    EXPECT_EQ(b.Items[2].Price, QStringLiteral("3,000"));
    EXPECT_EQ(b.Items[3], (TTaxBillItemLine{"", "", QStringLiteral("외 3 품목"), "", "", "15,000", "1,500"}));

    const TTaxBill four = LoadTaxBill(BuildTaxBillFromSale(
        postSale(day(4), customer, {line(itemA, 1, 10), line(itemA, 1, 20), line(itemA, 1, 30), line(itemA, 1, 40)})
            .TransactId));
    EXPECT_EQ(four.Items[3].Price, QStringLiteral("40"));

    // A returned line counts against the bill, a free one shows no price.
    const TTaxBill mixed = LoadTaxBill(BuildTaxBillFromSale(
        postSale(day(4), customer,
                 {line(itemA, 5, 1000), line(itemA, 1, 1000, "소매가", "환입"), line(itemB, 2, 500, "소매가", "기증")})
            .TransactId));
    EXPECT_EQ(mixed.Items[1].Price, QStringLiteral("-1,000"));
    EXPECT_EQ(mixed.Items[1].Tax, QStringLiteral("-100"));
    EXPECT_EQ(mixed.Items[2].UnitPrice, QStringLiteral("0"));
    EXPECT_EQ(mixed.Items[2].Price, QStringLiteral("0"));
    EXPECT_EQ(mixed.SupplyPrice, won(4000));
}

TEST_F(TaxBillFromSaleTest, AnotherRateIsSplitAtTenPercent)
{
    const TTaxBill b = LoadTaxBill(BuildTaxBillFromSale(saleAtRate(5, {line(itemA, 100, 1000)})));
    EXPECT_EQ(b.SupplyPrice, won(95455));
    EXPECT_EQ(b.Tax, won(9545));
    EXPECT_EQ(b.TotalPrice, won(105000));
    EXPECT_EQ(b.Items[0].Price, QStringLiteral("95,455"));
    EXPECT_EQ(b.Items[0].Tax, QStringLiteral("9,545"));
    EXPECT_EQ(b.Items[0].UnitPrice, QStringLiteral("955"));
}

TEST_F(TaxBillFromSaleTest, AnUnknownSaleIsRefusedAndLeavesNothing)
{
    EXPECT_THROW(BuildTaxBillFromSale(987654), AppError);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 0);
}

// A return is billed with negative amounts; the sign counts as a box of the form.
TEST_F(TaxBillFromSaleTest, AReturnGetsItsNegativeBill)
{
    const int64_t refund = postSale(day(4), customer, {line(itemA, 2, 1000, "소매가", "환입")}).TransactId;
    const int64_t id = BuildTaxBillFromSale(refund);
    EXPECT_EQ(linkOf(refund), id);
    const TTaxBill b = LoadTaxBill(id);
    EXPECT_EQ(b.SupplyPrice, won(-2000));
    EXPECT_EQ(b.Tax, won(-200));
    EXPECT_EQ(b.TotalPrice, won(-2200));
    EXPECT_EQ(b.NumberOfBlank, 5); // "-2000"
    EXPECT_EQ(b.Items[0].Price, QStringLiteral("-2,000"));
    EXPECT_EQ(b.Items[0].Tax, QStringLiteral("-200"));
}
