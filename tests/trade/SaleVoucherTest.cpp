#include "data/PostingFixture.h"

#include "trade/rules/TaxTypes.h"
#include "trade/rules/VoucherPanels.h"

#include "data/Errors.h"

using SaleVoucherTest = PostingFixture;

namespace {

Money rowMoney(const char* sql, int64_t id)
{
    return QueryCurrency(TSQLStatement(QString::fromUtf8(sql)).SetInt64("t", id));
}

} // namespace

// How each kind of line and settlement line counts in a sale's totals.
TEST_F(SaleVoucherTest, TotalsAndSigns)
{
    struct Case
    {
        const char* name;
        std::vector<TVoucherLine> lines;
        std::vector<TestSettlement> settlements;
        const char* discount;
        Money supply, tax, discount_, cardFee, total, paid;
    } cases[] = {
        {"sale", {line(itemA, 10, 1000)}, {}, "0", won(10000), won(1000), won(0), won(0), won(11000), won(0)},
        {"return lowers both", {line(itemA, 10, 1000), line(itemB, 2, 1000, "소매가", "환입")}, {}, "0", won(8000),
         won(800), won(0), won(0), won(8800), won(0)},
        {"gift adds nothing", {line(itemA, 10, 1000), line(itemB, 5, 1000, "소매가", "기증")}, {}, "0", won(10000),
         won(1000), won(0), won(0), won(11000), won(0)},
        {"discount in percent", {line(itemA, 10, 1000)}, {}, "10%", won(10000), won(1000), won(1100), won(0),
         won(9900), won(0)},
        {"discount not a number", {line(itemA, 10, 1000)}, {}, "abc", won(10000), won(1000), won(0), won(0),
         won(11000), won(0)},
        // A card line of 100,000 at a 3 % line rate: the fee raises the total by what it adds to the paid total.
        {"card fee", {line(itemA, 100, 1000)}, {cardPay(231, 110000, card, "3", "2.5")}, "0", won(100000), won(10000),
         won(0), won(3300), won(113300), won(113300)},
        {"paying kinds count negative, moves none",
         {line(itemA, 10, 1000)},
         {pay(201, 5000), pay(202, 1000), pay(213, 2000, bank), pay(214, 500, bank), pay(211, 9000, bank),
          pay(212, 9000, bank), pay(215, 9000, bank), cardPay(232, 100, card, "0", "0")},
         "0", won(10000), won(1000), won(0), won(0), won(11000), won(5400)},
    };
    for (const Case& c : cases) {
        TVoucherDocument doc(10, day(1));
        doc.SetTax(1, won(10));
        for (const TVoucherLine& l : c.lines)
            doc.AddLine(l);
        addSettlements(doc, c.settlements);
        doc.SetDiscountText(QString::fromUtf8(c.discount));
        const TVoucherTotals& t = doc.Totals();
        EXPECT_EQ(t.SupplyTotal, c.supply) << c.name;
        EXPECT_EQ(t.Tax, c.tax) << c.name;
        EXPECT_EQ(t.Discount, c.discount_) << c.name;
        EXPECT_EQ(t.CardFee, c.cardFee) << c.name;
        EXPECT_EQ(t.Total, c.total) << c.name;
        EXPECT_EQ(t.PaidTotal, c.paid) << c.name;
        EXPECT_EQ(t.Unpaid, c.total - c.paid) << c.name;
    }
}

// A sale settled in cash, by card and by a new note: every table the save writes.
TEST_F(SaleVoucherTest, SaleWithCashCardAndNoteWritesItsRows)
{
    RecordingQueue queue;
    AppServices().StockValueQueue = &queue;
    TVoucherDocument doc(10, day(7));
    doc.SetPartner(customer);
    doc.SetEmployee(employee);
    doc.SetTax(1, won(10));
    doc.SlipRemark = QStringLiteral("O'Neil's 메모");
    doc.AddLine(line(itemA, 20, 1000));
    doc.AddLine(line(itemB, 4, 500, "도매가"));
    // 22,000 + 2,200 = 24,200: 4,200 cash, a card charge of 10,000 at 2 % (10,200), a note of 10,000.
    addSettlements(doc, {pay(201, 4200), cardPay(231, 10000, card, "2", "3"), newNote(221, 10000, "자가123")});
    ASSERT_EQ(doc.Totals().Total, won(24400));
    ASSERT_EQ(doc.Totals().Unpaid, Money());
    doc.Save();
    const int64_t t = doc.TransactId();

    DataSet log = OpenDataSet(
        TSQLStatement("select transacttype, amount, busipartid, inchargeid, remark, entered from transactlog where pkid=:t:")
            .SetInt64("t", t));
    EXPECT_EQ(log.AsInteger(0), 10);
    EXPECT_EQ(log.AsMoney(1), won(24400));
    EXPECT_EQ(log.AsInt64(2), customer);
    EXPECT_EQ(log.AsInt64(3), employee);
    EXPECT_EQ(log.AsString(4), QStringLiteral("O'Neil's 메모"));
    EXPECT_EQ(log.AsString(5), QStringLiteral("2025-03-07"));
    EXPECT_EQ(rowMoney("select itemprice from sale where transactid=:t:", t), won(22000));
    EXPECT_EQ(rowMoney("select cardfee from sale where transactid=:t:", t), won(200));
    EXPECT_EQ(rowMoney("select totalprice from sale where transactid=:t:", t), won(24400));
    EXPECT_EQ(rowMoney("select receivablec from receivepay where transactid=:t:", t), won(24400));
    EXPECT_EQ(rowMoney("select receivabled from receivepay where transactid=:t:", t), won(24400));
    EXPECT_EQ(countOf("inventorytrack", t), 2);
    EXPECT_EQ(rowMoney("select total(quantityout) from inventorytrack where transactid=:t:", t), won(24));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inventorytrack where transactid=%1 and invtype='매출' and "
                                   "stockvaluestate=1")
                        .arg(t)),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from prctable where transactid=%1 and busipartid=%2").arg(t).arg(customer)), 2);
    EXPECT_EQ(countOf("payment", t), 3);
    EXPECT_EQ(rowMoney("select dr from receivepay2 where transactid=:t: and accname='카드채권'", t), won(10200));
    EXPECT_EQ(rowMoney("select cr from receivepay2 where transactid=:t: and accname='카드채권'", t), won(306));
    EXPECT_EQ(rowMoney("select dr from receivepay2 where transactid=:t: and accname='받을어음'", t), won(10000));
    EXPECT_EQ(count("select count(*) from [note]"), 1);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", customer)), Money());
    EXPECT_EQ(queue.jobs.size(), 2u);
    AppServices().StockValueQueue = nullptr;
}

// Two lines on the same card each reach the card's journal row instead of the second replacing
// the first.
TEST_F(SaleVoucherTest, TwoLinesOnOneCardAddUpInTheJournal)
{
    TVoucherDocument doc(10, day(2));
    doc.SetPartner(customer);
    doc.AddLine(line(itemA, 30, 1000));
    addSettlements(doc, {cardPay(231, 10000, card, "0", "3"), cardPay(231, 20000, card, "0", "3")});
    doc.Save();
    EXPECT_EQ(countOf("receivepay2", doc.TransactId()), 1);
    EXPECT_EQ(rowMoney("select dr from receivepay2 where transactid=:t:", doc.TransactId()), won(30000));
    EXPECT_EQ(rowMoney("select cr from receivepay2 where transactid=:t:", doc.TransactId()), won(900));
}

// A voucher changed or deleted on another workstation since it was loaded is not written over.
TEST_F(SaleVoucherTest, AVoucherChangedOrDeletedElsewhereIsNotWrittenOver)
{
    const PostedVoucher sale = postSale(day(3), customer, {line(itemA, 1, 1000)});
    TVoucherDocument mine = TVoucherDocument::Load(sale.TransactId);
    TVoucherDocument theirs = TVoucherDocument::Load(sale.TransactId);
    theirs.AddLine(line(itemB, 5, 500));
    theirs.Save();

    mine.AddLine(line(itemA, 2, 1000));
    try {
        mine.Save();
        FAIL() << "saved over another workstation's change";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kVoucherChangedMessage);
    }
    EXPECT_EQ(countOf("inventorytrack", sale.TransactId), 2);
    EXPECT_EQ(mine.Lines().back().State, TVoucherLine::New); // the user's line is still there

    // The stock queue's cost values are no change of the voucher.
    TVoucherDocument again = TVoucherDocument::Load(sale.TransactId);
    ExecSQL(TSQLStatement("update inventorytrack set stockvalue=123, stockvaluestate=0 where transactid=:t:")
                .SetInt64("t", sale.TransactId));
    again.SetDiscount(won(100));
    EXPECT_NO_THROW(again.Save());

    ASSERT_TRUE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
    try {
        again.Save();
        FAIL() << "a deleted voucher came back";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kVoucherGoneMessage);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from transactlog where pkid=%1").arg(sale.TransactId)), 0);
    EXPECT_EQ(countOf("receivepay", sale.TransactId), 0);
}

// A partner renamed on another workstation after this one loaded the voucher: the save writes the
// name the partner has now, on the voucher and on its journal rows, never the one it loaded.
TEST_F(SaleVoucherTest, ASaveAfterThePartnerWasRenamedElsewhereWritesTheNewName)
{
    const PostedVoucher sale =
        postSale(day(3), customer, {line(itemA, 1, 1000)}, {cardPay(231, 1100, card, QStringLiteral("0"), QStringLiteral("3"))});
    TVoucherDocument mine = TVoucherDocument::Load(sale.TransactId);
    const QString renamed = QStringLiteral("새이름상사");
    {
        // As the partner editor renames: the partner and the name its vouchers keep.
        Database other;
        other.Open(place.file());
        ExecSQL(other, TSQLStatement("update busipart set shortname=:n: where pkid=:p:").SetString("n", renamed).SetInt64("p", customer));
        ExecSQL(other, TSQLStatement("update transactlog set busipartname=:n: where busipartid=:p:")
                           .SetString("n", renamed)
                           .SetInt64("p", customer));
    }
    mine.SlipRemark = QStringLiteral("이름이 바뀐 뒤의 저장");
    mine.Save();
    EXPECT_EQ(QueryString(TSQLStatement("select busipartname from transactlog where pkid=:t:").SetInt64("t", sale.TransactId)),
              renamed);
    EXPECT_EQ(countOf("receivepay2", sale.TransactId), 1);
    EXPECT_EQ(QueryString(TSQLStatement("select description from receivepay2 where transactid=:t:").SetInt64("t", sale.TransactId)),
              renamed);
    EXPECT_EQ(mine.PartnerName(), renamed);
}

// The balance line: a stored voucher's old unpaid share is replaced by its current one, but only
// while it still belongs to the partner it was stored under.
TEST_F(SaleVoucherTest, PartnerCreditCountsTheVoucherOnce)
{
    const int64_t other = partner(QStringLiteral("다른 상사"), QStringLiteral("매출처"));
    const PostedVoucher sale = postSale(day(4), customer, {line(itemA, 10, 1000)}, {pay(201, 1000)});
    TVoucherDocument doc = TVoucherDocument::Load(sale.TransactId);
    TPartnerInfo info = LoadPartnerInfo(customer);
    ASSERT_EQ(info.TotalCredit, won(10000));
    EXPECT_EQ(PartnerCredit(info, doc), won(10000));
    doc.AddLine(line(itemB, 2, 500)); // + 1,100
    EXPECT_EQ(PartnerCredit(info, doc), won(11100));
    EXPECT_FALSE(OverCreditLimit(LoadPartnerInfo(0), doc));

    doc.SetPartner(other);
    const TPartnerInfo otherInfo = LoadPartnerInfo(other);
    EXPECT_EQ(PartnerCredit(otherInfo, doc), won(11100));
    EXPECT_TRUE(OverCreditLimit(otherInfo, doc)); // a limit of 0
    EXPECT_EQ(LoadPartnerInfo(other).LastTransact, QString());
    EXPECT_EQ(info.LastTransact, QStringLiteral("2025-03-04"));
}

TEST(TaxTypeSearch, WrapsAndTestsTheStartingRowLast)
{
    struct Case
    {
        const char* text;
        int start;
        bool forward;
        int row;
    } cases[] = {
        {"부가세포함", 1, true, 1}, // the current type's own name keeps its row
        {"부가세", 1, true, 4},     // the next row holding it, wrapping past the last
        {"부가세", 0, false, 4},    // backwards from the first row
        {"10.00%", 1, true, 0},
        {"3", 4, true, 2},          // the code column counts
        {"없는말", 2, true, -1},
        {"부가세별도", 3, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindTaxTypeRow(QString::fromUtf8(c.text), c.start, c.forward), c.row) << c.text << " from " << c.start;
}
