/*
 * Saves sale (10), purchase (20), receipt (30) and payment (40) vouchers through TVoucherDocument
 * and reads the written rows back to check stock values, balances, journal entries and notes. A
 * test sets partner and tax, adds lines or settlements, calls Save, and then uses the ids that the
 * save handed out to find the rows. Both suites run on PostingFixture, whose helpers post
 * ready-made vouchers and build lines and settlements. The stock value tests also work through two
 * globals, the tax option and the queue pointer, so a change there reaches beyond the document
 * under test.
 */
#include "data/PostingFixture.h"

#include "trade/rules/VoucherPanels.h"

#include "data/Deletion.h"
#include "data/Errors.h"
#include "data/Settings.h"

using PurchaseVoucherTest = PostingFixture;
using MoneyVoucherTest = PostingFixture;

namespace {

// What one purchase line left in inventorytrack. State 0 goes with a value that is final at once,
// state 1 with one that still waits for the queue. The defaulted comparison lets a case check the
// three fields in one EXPECT_EQ.
struct StockRow
{
    Money quantityIn, stockValue;
    int state;
    bool operator==(const StockRow&) const = default;
};

StockRow stockRowOf(int64_t pkid)
{
    // The columns are read by position below, so their order in the select must stay the order of
    // the StockRow fields.
    DataSet ds = OpenDataSet(
        TSQLStatement("select quantityin, stockvalue, stockvaluestate from inventorytrack where pkid=:p:").SetInt64("p", pkid));
    return {ds.AsMoney(0), ds.AsMoney(1), ds.AsInteger(2)};
}

// Reads one column of the journal row that a voucher wrote for one account. The tests pass "dr" or
// "cr", so a posting can be checked on both sides.
Money journal(const QString& column, const QString& account, int64_t transactId)
{
    // A column name cannot be bound as a parameter, so it is put into the text; the account and
    // the voucher id are bound. Pass a literal column name here.
    return QueryCurrency(TSQLStatement(QStringLiteral("select %1 from receivepay2 where accname=:a: and transactid=:t:").arg(column))
                             .SetString("a", account)
                             .SetInt64("t", transactId));
}

// Remembers the global tax option on construction and restores it in the destructor. That also
// covers a failed ASSERT, which returns from the test early and would skip a plain assignment at
// the end.
struct StockValueOption
{
    int saved = StockValueIncludeTax;
    ~StockValueOption() { StockValueIncludeTax = saved; }
};

} // namespace

// Receipts carry their cost value at once (k = 1.1 only for VAT on top with the option, 10/11
// for VAT included without it); returns wait for the queue; gifts and empty lines are worth 0.
TEST_F(PurchaseVoucherTest, StockValueOfEachLineByTaxOptionAndType)
{
    StockValueOption keep;
    RecordingQueue queue;
    // Save reaches the queue through this global pointer, so the local recorder must stay alive
    // for as long as the vouchers below are saved.
    AppServices().StockValueQueue = &queue;
    // With price 1,000 and quantity 10, VAT on top gives 10,000 without the option and 10,000 ×
    // 1.1 = 11,000 with it. With VAT included, 11,000 × 10/11 = 10,000 without it and the full
    // 11,000 with it. Tax type 3 has no VAT, so the option changes nothing.
    const struct Case
    {
        int includeTax, taxType;
        const char* type;
        int64_t qty, price;
        StockRow row;
        bool job;
    } cases[] = {
        {0, 1, "매입", 10, 1000, {won(10), won(10000), 0}, false},
        {1, 1, "매입", 10, 1000, {won(10), won(11000), 0}, false},
        {0, 2, "매입", 1, 11000, {won(1), won(10000), 0}, false},
        {1, 2, "매입", 1, 11000, {won(1), won(11000), 0}, false},
        {1, 3, "매입", 10, 1000, {won(10), won(10000), 0}, false},
        {0, 1, "대여", 3, 1000, {won(3), won(3000), 0}, false},
        {0, 1, "환출", 2, 1000, {won(-2), Money(), 1}, true},
        {0, 1, "기증", 4, 500, {won(4), Money(), 0}, false},
        {0, 1, "매입", 0, 1000, {Money(), Money(), 0}, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.type) + " option " + std::to_string(c.includeTax) + " type " +
                                 std::to_string(c.taxType);
        StockValueIncludeTax = c.includeTax;
        // The recorder is shared by the cases; without clearing it, a job from one case would be
        // counted in the next.
        queue.jobs.clear();
        TVoucherDocument doc(20, day(3));
        doc.SetPartner(supplier);
        // Tax types 1 and 2 get a rate of 10 percent, the tax-free type 3 a rate of 0.
        doc.SetTax(c.taxType, won(c.taxType <= 2 ? 10 : 0));
        doc.AddLine(line(itemA, c.qty, c.price, kPurchasePriceType, QString::fromUtf8(c.type)));
        doc.Save();
        // The line gets its id during Save, so it cannot be read any earlier.
        const int64_t pkid = doc.Lines()[0].PKId;
        EXPECT_EQ(stockRowOf(pkid), c.row) << name;
        // An ASSERT, because the checks below index jobs[0] and would read past the end of an
        // empty list.
        ASSERT_EQ(queue.jobs.size(), c.job ? 1u : 0u) << name;
        if (c.job) {
            EXPECT_EQ(queue.jobs[0].Pkid, pkid);
            // The job carries the signed quantity: a return of 2 is a stock movement of −2, the
            // same sign as in the stored row.
            EXPECT_EQ(queue.jobs[0].QuantityIn, won(-2));
        }
    }
    AppServices().StockValueQueue = nullptr;
}

TEST_F(PurchaseVoucherTest, TotalsCardPayableAndDeletedLineLastPrice)
{
    // A return and a gift count by their price factors: 10 × 1,000 − 2 × 1,000, the gift nothing.
    TVoucherDocument doc(20, day(4));
    doc.SetPartner(supplier);
    doc.SetTax(1, won(10));
    doc.AddLine(line(itemA, 10, 1000, kPurchasePriceType, QStringLiteral("매입")));
    doc.AddLine(line(itemA, 2, 1000, kPurchasePriceType, QStringLiteral("환출")));
    doc.AddLine(line(itemB, 4, 500, kPurchasePriceType, QStringLiteral("샘플")));
    // The additional cost stays out of the supply total and the tax but is part of the stored
    // price: 8,000 + 800 + 700 = 9,500, as the purchase row shows below.
    doc.SetAdditionalCost(won(700));
    EXPECT_EQ(doc.Totals().SupplyTotal, won(8000));
    EXPECT_EQ(doc.Totals().Tax, won(800));
    addSettlements(doc, {cardPay(232, 101500, card, "0", "3")});
    EXPECT_EQ(doc.Totals().PaidTotal, won(101500));
    doc.Save();
    const int64_t id = doc.TransactId();
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalprice from purchase where transactid=:t:").SetInt64("t", id)),
              won(9500));
    // Paying by card creates a debt to the card company, so the whole 101,500 stands on the credit
    // side and the debit side stays zero.
    EXPECT_EQ(journal("cr", kAccCardPayable, id), won(101500));
    EXPECT_EQ(journal("dr", kAccCardPayable, id), Money());
    EXPECT_EQ(QueryInteger(TSQLStatement("select acctype from receivepay2 where transactid=:t:").SetInt64("t", id)), 2);

    // The supplier's last purchase price of a deleted line falls back to the latest one left.
    const int64_t washer = item(QStringLiteral("와셔"), 300);
    postPurchase(day(1), supplier, {line(washer, 1, 450)});
    TVoucherDocument later(20, day(9));
    later.SetPartner(supplier);
    later.AddLine(line(washer, 1, 520, kPurchasePriceType, QStringLiteral("매입")));
    later.Save();
    EXPECT_EQ(TdmBLL::GetLastPurchasePrice(supplier, washer).Price, won(520));
    // Removes the one line of a voucher that is already stored. After the second save its stock
    // row must be gone, and the last price drops from the 520 of day 9 to the 450 of day 1.
    later.DeleteLine(0);
    later.Save();
    EXPECT_EQ(countOf("inventorytrack", later.TransactId()), 0);
    EXPECT_EQ(TdmBLL::GetLastPurchasePrice(supplier, washer).Price, won(450));
}

// A save that fails part way leaves the document and the database as they were, on both sides.
TEST_F(PurchaseVoucherTest, AFailedSaveChangesNothing)
{
    RecordingQueue queue;
    AppServices().StockValueQueue = &queue;
    // Posted before the loop so that kind 40 runs on a loaded voucher while kind 20 runs on a new
    // one. The two differ in what a failed save has to put back.
    const PostedVoucher storedPayment = postMoney(40, day(1), supplier, {pay(202, 3000)});
    for (const int kind : {20, 40}) {
        queue.jobs.clear();
        TVoucherDocument doc = kind == 20 ? TVoucherDocument(20, day(2)) : TVoucherDocument::Load(storedPayment.TransactId);
        doc.SetPartner(supplier);
        if (kind == 20) {
            doc.AddLine(line(itemA, 5, 1000, kPurchasePriceType, QStringLiteral("매입")));
            // The return is here for the queue: it is the line that needs a job, so a job sent too
            // early would show up after the failed save.
            doc.AddLine(line(itemA, 1, 1000, kPurchasePriceType, QStringLiteral("환출")));
        }
        addSettlements(doc, {pay(202, 1000), cardPay(232, 2000, card, "0", "3")});
        // Counted after the stored payment was posted and before the failing save, so that any row
        // left over from the failure changes a count.
        const int64_t headers = count("select count(*) from transactlog");
        const int64_t payments = count("select count(*) from payment");
        const int64_t balance = count("select count(*) from receivepay");
        const int64_t stock = count("select count(*) from inventorytrack");
        // The save fails at its first insert into receivepay2. In SQLite, raise(abort) undoes just
        // the failing statement and leaves the transaction open, so rows written before it
        // disappear only if Save rolls back.
        place.db().ExecScript("create temp trigger refuse before insert on receivepay2 begin select raise(abort, 'x'); end");
        EXPECT_THROW(doc.Save(), DbError) << kind;
        // The trigger has to go before the retry further down, which would otherwise fail in the
        // same way.
        place.db().ExecScript("drop trigger refuse");
        // A new document must go back to id 0, or the retry would take it for a stored voucher;
        // the loaded one keeps its id.
        EXPECT_EQ(doc.TransactId(), kind == 20 ? 0 : storedPayment.TransactId);
        for (const TVoucherLine& l : doc.Lines())
            EXPECT_EQ(l.PKId, 0);
        // A settlement that is not stored has an id of 0 or below. A positive id left by the
        // failed save would point to a row that was rolled back.
        EXPECT_LE(doc.Settlements().back().PKId, 0);
        EXPECT_EQ(count("select count(*) from transactlog"), headers);
        EXPECT_EQ(count("select count(*) from payment"), payments);
        EXPECT_EQ(count("select count(*) from receivepay"), balance);
        EXPECT_EQ(count("select count(*) from inventorytrack"), stock);
        EXPECT_TRUE(queue.jobs.empty());
        // Uses the same object without rebuilding it, which works only if its ids and pending
        // changes survived the failure.
        doc.Save(); // and it saves once the fault is gone
        EXPECT_GT(doc.Settlements().back().PKId, 0);
        EXPECT_EQ(queue.jobs.size(), kind == 20 ? 1u : 0u); // the return, queued after the commit
    }
    // The recorder is a local, so the global pointer must not keep its address once the test has
    // ended.
    AppServices().StockValueQueue = nullptr;
}

TEST_F(MoneyVoucherTest, ReceiptPostsItsDiscountAndReloadsIt)
{
    TVoucherDocument sale(10, day(1));
    sale.SetPartner(customer);
    // Without tax the receivable is exactly 300 × 1,000 = 300,000, which keeps the sums below easy
    // to follow.
    sale.SetTax(3, Money());
    sale.AddLine(line(itemA, 300, 1000));
    sale.Save();
    ASSERT_EQ(TdmBLL::GetReceivableTotal(customer), won(300000));

    // The last argument is the discount. The header amount holds only the 100,000 received, while
    // the discount is posted as −500 in receivablec. The balance falls by both: 300,000 − 100,000
    // − 500 = 199,500.
    const PostedVoucher receipt = postMoney(30, day(2), customer, {pay(201, 100000)}, 500);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from transactlog where pkid=:t:").SetInt64("t", receipt.TransactId)),
              won(100000));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select receivablec from receivepay where transactid=:t:").SetInt64("t", receipt.TransactId)),
              won(-500));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select receivabled from receivepay where transactid=:t:").SetInt64("t", receipt.TransactId)),
              won(100000));
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), won(199500));
    const TVoucherDocument again = TVoucherDocument::Load(receipt.TransactId);
    // The discount is stored as a negative posting but must come back as the positive figure that
    // was entered.
    EXPECT_EQ(again.Totals().Discount, won(500));

    // Without a partner the voucher still saves, posting to partner 0.
    const PostedVoucher anonymous = postMoney(30, day(3), 0, {pay(201, 1000)});
    EXPECT_EQ(QueryInteger(TSQLStatement("select busipartid from receivepay where transactid=:t:").SetInt64("t", anonymous.TransactId)),
              0);
}

// The receipt settles what was paid without the card fee; a card text that cannot be read has no fee.
TEST_F(MoneyVoucherTest, CardFeesComeOutOfTheSettledAmount)
{
    // In the readable case the fee is 3 percent of 10,000, so 10,300 is charged and 10,000 is
    // settled. The commission is 2.5 percent of the charged amount: 257.5, cut to 257. The
    // malformed text does contain a number, but no fee may be taken from it.
    const struct
    {
        const char* name;
        QString opposite;
        int64_t amount;
        Money fee, settled, commission;
    } cases[] = {
        {"readable", cardPay(231, 10000, card, "3", "2.5").Line.Opposite, 10300, won(300), won(10000), won(257)},
        {"malformed", QStringLiteral("카드 12개월 어쩌구"), 5000, Money(), won(5000), Money()},
        {"short", QStringLiteral("1"), 5000, Money(), won(5000), Money()},
    };
    for (const auto& c : cases) {
        TVoucherDocument doc(30, day(4));
        doc.SetPartner(customer);
        // Built by hand, so that a card text in a form cardPay would not produce can be put into
        // Opposite.
        TSettlementLine s;
        s.Kind = kCardIn;
        s.RefId = card;
        s.Amount = won(c.amount);
        s.Opposite = c.opposite;
        doc.AddSettlement(s);
        EXPECT_EQ(doc.Totals().CardFee, c.fee) << c.name;
        doc.Save();
        EXPECT_EQ(QueryCurrency(TSQLStatement("select receivabled from receivepay where transactid=:t:").SetInt64("t", doc.TransactId())),
                  c.settled)
            << c.name;
        // The charged amount, fee included, is debited to the card receivable, and the card
        // company's commission is credited to the same account. An unreadable text leaves the
        // commission at zero too.
        EXPECT_EQ(journal("dr", kAccCardReceivable, doc.TransactId()), won(c.amount)) << c.name;
        EXPECT_EQ(journal("cr", kAccCardReceivable, doc.TransactId()), c.commission) << c.name;
    }
}

// A note received on a receipt is passed on by a payment once; deleting the payment puts it back on hand.
TEST_F(MoneyVoucherTest, NoteEndorsedOnAPaymentOnceAndBackOnDeletion)
{
    const PostedVoucher receipt = postMoney(30, day(1), customer, {newNote(221, 40000, "자123")});
    const int64_t noteId = receipt.NoteIds.at(0);
    EXPECT_TRUE(note(noteId).Owned);

    // The third argument names the note being passed on. Saving the payment takes the note off
    // hand and records on it who received it and when.
    const PostedVoucher payment = postMoney(40, day(5), supplier, {pay(223, 40000, noteId)});
    EXPECT_EQ(payment.Total, won(40000)); // an endorsement pays
    const TNoteRecord endorsed = note(noteId);
    EXPECT_FALSE(endorsed.Owned);
    EXPECT_EQ(endorsed.TransferToId, supplier);
    EXPECT_EQ(endorsed.TransferTo, QStringLiteral("O'Neil 무역"));
    EXPECT_EQ(endorsed.TransferDate, QStringLiteral("2025-03-05"));
    // The note pays like cash: it leaves the note receivable account on the credit side, and the
    // debt to the supplier falls by the same 40,000.
    EXPECT_EQ(journal("cr", kAccNoteReceivable, payment.TransactId), won(40000));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select debtc from receivepay where transactid=:t:").SetInt64("t", payment.TransactId)),
              won(40000));

    // A second endorsement of the same note is refused and writes nothing; so is one voucher naming it twice.
    const int64_t payments = count("select count(*) from payment");
    TVoucherDocument twice(40, day(6));
    twice.SetPartner(supplier);
    addSettlements(twice, {pay(223, 40000, noteId)});
    // Caught by hand because the message is checked as well: it must name the number of the note
    // that was refused.
    try {
        twice.Save();
        ADD_FAILURE() << "a second endorsement was saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), kNoteEndorsedTwiceMessage.arg(QStringLiteral("자123")));
    }
    // The refused voucher must still count as new, since the same object is saved again further
    // down once the note is free.
    EXPECT_TRUE(twice.IsNew());
    EXPECT_EQ(count("select count(*) from payment"), payments);

    ASSERT_TRUE(DeletionRules::DeleteTransaction(payment.TransactId, 40));
    const TNoteRecord back = note(noteId);
    EXPECT_TRUE(back.Owned);
    EXPECT_EQ(back.TransferToId, 0);
    twice.Save(); // free again
    TVoucherDocument doubled(40, day(7));
    addSettlements(doubled, {pay(223, 20000, noteId), pay(223, 20000, noteId)});
    // Frees the note first, so that the refusal below does not come from the earlier endorsement
    // but from the two lines that share one note.
    DeletionRules::DeleteTransaction(twice.TransactId(), 40);
    EXPECT_THROW(doubled.Save(), AppError);
}

// The close question: a new voucher always counts as changed; a stored one by its header and lines.
TEST_F(MoneyVoucherTest, HeaderChangedAndTheBalancePreview)
{
    TVoucherDocument doc(40, day(2));
    EXPECT_TRUE(doc.HeaderChanged());
    doc.SetPartner(supplier);
    addSettlements(doc, {pay(202, 50000)});
    doc.Save();
    // Saving makes the present state the one to compare with, so the document that was just stored
    // reports no change.
    EXPECT_FALSE(doc.HeaderChanged());
    EXPECT_FALSE(doc.SettlementsChanged());
    EXPECT_FALSE(doc.DiscountChanged());

    TVoucherDocument loaded = TVoucherDocument::Load(doc.TransactId());
    EXPECT_FALSE(loaded.HeaderChanged());
    loaded.SetDiscount(won(100));
    // A discount is tracked apart from the header, so code that asks HeaderChanged alone will miss
    // a changed discount.
    EXPECT_FALSE(loaded.HeaderChanged());
    EXPECT_TRUE(loaded.DiscountChanged());
    loaded.SlipRemark = QStringLiteral("메모");
    EXPECT_TRUE(loaded.HeaderChanged());
    // Each kind of change gets its own freshly loaded copy; on the copy above, HeaderChanged is
    // already true because of the remark.
    TVoucherDocument other = TVoucherDocument::Load(doc.TransactId());
    other.SetEmployee(employee);
    EXPECT_TRUE(other.HeaderChanged());
    TVoucherDocument lines = TVoucherDocument::Load(doc.TransactId());
    lines.DeleteSettlement(lines.Settlements()[0].PKId);
    EXPECT_TRUE(lines.SettlementsChanged());
    EXPECT_TRUE(lines.HeaderChanged()); // the amount went with it

    // The payable shown: a stored purchase's unpaid share is replaced by the current one, and a
    // payment's paid amount comes off.
    const PostedVoucher purchase = postPurchase(day(3), supplier, {line(itemA, 200, 1000)}, {pay(202, 20000)});
    TVoucherDocument stored = TVoucherDocument::Load(purchase.TransactId);
    // Read after the purchase was posted, so TotalDebt already contains its unpaid share. That is
    // why the unchanged document gives the same figure.
    TPartnerInfo info = LoadPartnerInfo(supplier);
    const Money before = info.TotalDebt;
    EXPECT_EQ(PartnerDebt(info, stored), before);
    addSettlements(stored, {pay(202, 50000)});
    EXPECT_EQ(PartnerDebt(info, stored), before - won(50000));
    // The settlement added to the purchase above was never saved, so the stored debt is unchanged
    // and this preview starts from the same amount again.
    TVoucherDocument payment(40, day(4));
    payment.SetPartner(supplier);
    addSettlements(payment, {pay(202, 7000)});
    EXPECT_EQ(PartnerDebt(info, payment), before - won(7000));
}
