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
#include "taxdocs/rules/TaxBillFromSales.h"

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

// Two lines of the same figures, a bolt and a nut at 1 × 2,000, printed on the sale's bill; then the
// nut's line is taken out of the sale and the bolt deleted through the item list. Printed again, the
// bolt's line takes the text the bill stored for the bolt, or reads "(삭제된 상품)" where the bill
// stored none for it (one line for the sale, the nut first), a bill stored before its lines kept
// their items included; never the nut's text, which stands at the bolt's place with its figures.
TEST_F(TaxBillFromSaleTest, PrintingAgainGivesADeletedItemsLineOnlyTheTextStoredForThatItem)
{
    const QString bolt = QStringLiteral("볼트||M6 BT");
    struct Case
    {
        const char* name;
        int itemType;
        bool boltFirst;
        bool storedBeforeItemsWereKept;
        QString expected;
    };
    const Case cases[] = {
        {"one line for the sale, nut first", 0, false, false, kDeletedItemName},
        {"one line for the sale, bolt first", 0, true, false, bolt},
        {"a line each, nut first", 1, false, false, bolt},
        {"a line each, bolt first", 1, true, false, bolt},
        {"a line each, nut first, stored before", 1, false, true, kDeletedItemName},
        {"a line each, bolt first, stored before", 1, true, true, kDeletedItemName},
    };
    TMasterTable items(ItemTableSpec());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaxBillItemType = c.itemType;
        const int64_t boltId = item(QStringLiteral("볼트"), 1000);
        const int64_t nutId = item(QStringLiteral("너트"), 1000);
        ExecSQL(TSQLStatement("update item set subitemname='M6', shortname='BT' where pkid in (:b:, :n:)")
                    .SetInt64("b", boltId)
                    .SetInt64("n", nutId));
        std::vector<TVoucherLine> lines{line(nutId, 1, 2000), line(boltId, 1, 2000)};
        if (c.boltFirst)
            std::swap(lines[0], lines[1]);
        const int64_t sale = postSale(day(4), customer, lines).TransactId;
        const int64_t id = BuildTaxBillFromSale(sale);
        if (c.storedBeforeItemsWereKept)
            ExecSQL(TSQLStatement("update taxbill set item0itemid=0, item1itemid=0, item2itemid=0, item3itemid=0 "
                                  "where pkid=:b:")
                        .SetInt64("b", id));

        TVoucherDocument doc = TVoucherDocument::Load(sale);
        doc.DeleteLine(c.boltFirst ? 1 : 0);
        save(doc);
        items.Open();
        DeleteItemRow(items, boltId);

        ASSERT_EQ(BuildTaxBillFromSale(sale), id);
        const TTaxBill again = LoadTaxBill(id);
        EXPECT_EQ(again.Items[0].Name, c.expected);
        EXPECT_EQ(again.Items[0].Price, QStringLiteral("2,000"));
        EXPECT_TRUE(again.Items[1].IsEmpty());
    }
}

namespace {

// A bill built from every sale of the customer on the day, as the editor saves one.
TTaxBill billFromSales(int64_t customer, const QDate& day, int itemType)
{
    std::vector<TTaxBillSale> sales = LoadTaxBillSales(DBConnection(), customer, day, day, kVatAdded, kVatIncluded, 0);
    TTaxBill b;
    b.Published = DateToYmdStr(day);
    b.PubType = kPubFromSales;
    b.ItemType = itemType;
    b.SaleDate1 = b.SaleDate2 = b.Published;
    b.TaxType1 = kVatAdded;
    b.TaxType2 = kVatIncluded;
    b.CustomerId = customer;
    TTaxBillSaveOptions options;
    options.AllocateNumber = true;
    options.LinkedSales.emplace();
    for (TTaxBillSale& s : sales) {
        s.Checked = true;
        options.LinkedSales->push_back(s.Link());
    }
    const TTaxBillLines lines = BuildTaxBillLines(sales, itemType, kVatAdded, kVatIncluded);
    b.Items = lines.Items;
    b.SupplyPrice = lines.SupplyTotal;
    b.Tax = lines.TaxTotal;
    b.TotalPrice = lines.GrandTotal;
    SaveTaxBill(b, options);
    return b;
}

// What a save of `bill` from the window, its period the day `on` and these sales listed, stores and tells.
TTaxBillFromSales savedFromWindow(const TTaxBill& bill, int64_t customer, const QDate& on,
                                  const std::vector<TTaxBillSale>& listed)
{
    TTaxBillFromSalesChoice c;
    c.Stored = &bill;
    c.Cover = LoadTaxBillCover(DBConnection(), bill.PKId);
    c.Listed = listed;
    c.ListRead = true;
    c.CustomerId = customer;
    c.From = c.To = on;
    c.VatFrom = kVatAdded;
    c.VatTo = kVatIncluded;
    c.ItemType = bill.ItemType;
    return SavedTaxBillFromSales(c);
}

} // namespace

// A bill built from two ticked sales of one day and the same amount; both items deleted through the
// item list, and the first sale kept, deleted, or moved a day later (out of the bill's period). The
// second sale reads as the text kept for its own item, never the first's; reopened, the bill tells
// which sale leaves it and why, and how its totals change, before a save changes either.
TEST_F(TaxBillFromSaleTest, ASaleOfABillFromSalesTakesOnlyItsOwnTextAndALeavingSaleIsTold)
{
    enum class First { Kept, Deleted, MovedOut };
    struct Case
    {
        const char* name;
        First first;
        int itemType;
    };
    const Case cases[] = {
        {"kept, one line", First::Kept, kItemsCombined},          {"kept, a line each", First::Kept, kItemsPerSale},
        {"deleted, one line", First::Deleted, kItemsCombined},    {"deleted, a line each", First::Deleted, kItemsPerSale},
        {"moved out, one line", First::MovedOut, kItemsCombined}, {"moved out, a line each", First::MovedOut, kItemsPerSale},
    };
    TMasterTable items(ItemTableSpec());
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate on = day(4 + 2 * made++);
        const int64_t boltId = item(QStringLiteral("볼트"), 1000);
        const int64_t nutId = item(QStringLiteral("너트"), 1000);
        const int64_t first = postSale(on, customer, {line(nutId, 1, 2000)}).TransactId;
        const int64_t second = postSale(on, customer, {line(boltId, 1, 2000)}).TransactId;
        const TTaxBill bill = billFromSales(customer, on, c.itemType);
        ASSERT_EQ(bill.SupplyPrice, won(4000));
        const std::vector<TTaxBillSale> before =
            LoadTaxBillSales(DBConnection(), customer, on, on, kVatAdded, kVatIncluded, bill.PKId);
        ASSERT_EQ(before.size(), 2u);

        items.Open();
        DeleteItemRow(items, nutId);
        items.Open();
        DeleteItemRow(items, boltId);
        QString firstCaption = QStringLiteral("(%1)너트   2,000, 200").arg(DateToYmdStr(on));
        if (c.first == First::Deleted) {
            ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10));
        } else if (c.first == First::MovedOut) {
            TVoucherDocument doc = TVoucherDocument::Load(first);
            doc.SetDate(on.addDays(1));
            save(doc);
            firstCaption = QStringLiteral("(%1)너트   2,000, 200").arg(DateToYmdStr(on.addDays(1)));
        }

        const std::vector<TTaxBillSale> sales =
            LoadTaxBillSales(DBConnection(), customer, on, on, kVatAdded, kVatIncluded, bill.PKId);
        const auto own = std::find_if(sales.begin(), sales.end(),
                                      [&](const TTaxBillSale& s) { return s.TransactId == second; });
        ASSERT_NE(own, sales.end());
        EXPECT_EQ(own->Text, QStringLiteral("볼트  "));
        EXPECT_TRUE(own->Checked);
        if (c.first == First::Kept) {
            ASSERT_EQ(sales.size(), 2u);
            EXPECT_EQ(sales[0].Text, QStringLiteral("너트  "));
        } else {
            EXPECT_EQ(sales.size(), 1u);
        }

        const TTaxBillFromSales cover = savedFromWindow(bill, customer, on, sales);
        EXPECT_EQ(cover.KeepsStored, c.first == First::Kept);
        QStringList told;
        if (c.first == First::MovedOut)
            told << kTaxBillSaleLeaves.arg(firstCaption, kTaxBillSaleOutOfPeriod.arg(DateToYmdStr(on.addDays(1))));
        // A deleted sale is named by what the bill billed.
        if (c.first == First::Deleted)
            told << kTaxBillSaleLeaves.arg(firstCaption, kTaxBillSaleDeleted);
        if (c.first != First::Kept)
            told << kTaxBillTotalsChange.arg(QStringLiteral("4,000"), QStringLiteral("2,000"), QStringLiteral("400"),
                                             QStringLiteral("200"));
        EXPECT_EQ(cover.Changes, told);
        std::vector<int64_t> covered{second};
        if (c.first != First::Deleted)
            covered.insert(covered.begin(), first);
        std::sort(covered.begin(), covered.end());
        std::vector<int64_t> read = cover.Covered;
        std::sort(read.begin(), read.end());
        EXPECT_EQ(read, covered);
    }
}

// The text a sale keeps is its first line's item's: a save after that item was deleted never puts the
// second line's item in its place, however often the bill is saved again.
TEST_F(TaxBillFromSaleTest, ASaleKeepsItsFirstItemsTextThroughLaterSaves)
{
    TMasterTable items(ItemTableSpec());
    const int64_t nutId = item(QStringLiteral("너트"), 1000);
    postSale(day(4), customer, {line(nutId, 1, 2000), line(itemB, 1, 500)});
    const TTaxBill first = billFromSales(customer, day(4), kItemsPerSale);
    items.Open();
    DeleteItemRow(items, nutId);
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        std::vector<TTaxBillSale> sales =
            LoadTaxBillSales(DBConnection(), customer, day(4), day(4), kVatAdded, kVatIncluded, first.PKId);
        ASSERT_EQ(sales.size(), 1u);
        EXPECT_EQ(sales[0].Text, QStringLiteral("너트   외"));
        TTaxBill bill = LoadTaxBill(first.PKId);
        bill.Remark = QStringLiteral("재발행 %1").arg(save);
        TTaxBillSaveOptions options;
        options.LinkedSales.emplace();
        options.LinkedSales->push_back(sales[0].Link());
        SaveTaxBill(bill, options);
    }
}

// The sales a bill covered when the user was told what its save changes are checked again inside the
// save: one that left or joined the bill on another workstation since refuses it.
TEST_F(TaxBillFromSaleTest, ASaveRefusesWhenTheBillsSalesChangedSinceTheUserWasTold)
{
    const int64_t first = postSale(day(4), customer, {line(itemA, 1, 1000)}).TransactId;
    postSale(day(4), customer, {line(itemB, 1, 1000)});
    TTaxBill bill = billFromSales(customer, day(4), kItemsPerSale);
    std::vector<TTaxBillSale> sales =
        LoadTaxBillSales(DBConnection(), customer, day(4), day(4), kVatAdded, kVatIncluded, bill.PKId);
    const TTaxBillFromSales cover = savedFromWindow(bill, customer, day(4), sales);
    EXPECT_TRUE(cover.Changes.isEmpty());
    OnAnotherWorkstation(place.file(), [&] { ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10)); });
    const QString before = storedBills();
    TTaxBillSaveOptions options;
    options.CoveredSales = cover.Covered;
    bill.Remark = QStringLiteral("비고");
    try {
        SaveTaxBill(bill, options);
        ADD_FAILURE() << "saved over a change the user was not told";
    } catch (const TaxBillSaleChangedError& e) {
        EXPECT_EQ(e.message(), kTaxBillCoverChangedMessage);
    }
    EXPECT_EQ(storedBills(), before);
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
