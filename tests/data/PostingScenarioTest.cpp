/*
 * Posts sales, purchases, receipts, payments and note events, then checks what they leave in
 * partner balances, the journal, the note flags and the stock-value queue. Results are read both
 * through TdmBLL and by direct SQL, so a computed figure and a stored one are compared with the
 * same expected amount. The note scenarios carry one note id through several vouchers and delete
 * these in a chosen order, because a note's state follows from the lines that still name it. Some
 * tests call the journal, balance and note writers directly to repeat a save or to pass ids that
 * no voucher would.
 */
#include "PostingFixture.h"

#include "data/Errors.h"
#include "data/Services.h"
#include "data/TableWriters.h"

namespace {

// journalOf fills this by position, so the fields must stay in the order of its select list.
struct JournalRow
{
    QString accName;
    int refType;
    int64_t refId;
    QString refName;
    Money dr, cr;
    QString description;
    int accType;
};

std::vector<JournalRow> journalOf(int64_t transactId)
{
    std::vector<JournalRow> rows;
    // The fixed order lets tests address rows by index: a card entry, reftype 3, comes before a
    // note entry, reftype 4, whatever order they were written in.
    DataSet ds = OpenDataSet(TSQLStatement("select accname, reftype, refid, refname, dr, cr, description, acctype "
                                           "from receivepay2 where transactid=:t: order by reftype, refid")
                                 .SetInt64("t", transactId));
    for (; !ds.Eof(); ds.Next())
        rows.push_back({ds.AsString(0), ds.AsInteger(1), ds.AsInt64(2), ds.AsString(3), ds.AsMoney(4), ds.AsMoney(5),
                        ds.AsString(6), ds.AsInteger(7)});
    return rows;
}

} // namespace

using BalanceScenarios = PostingFixture;
using NoteScenarios = PostingFixture;

TEST_F(BalanceScenarios, SaleWithCashCardAndNoteSettlement)
{
    // 100,000 + VAT = 110,000, settled 30,000 cash, 40,000 card and a 20,000 note: 20,000 stays owed.
    const TestSettlement cardLine = cardPay(231, 40000, card, "0", "3");
    // The card line has a line rate of 0, so it stays at 40000 and counts in full against the
    // debt, although the card's own rate is 3.
    const PostedVoucher sale = postSale(day(3), customer, {line(itemA, 100, 1000)},
                                        {pay(201, 30000), cardLine, newNote(221, 20000, QStringLiteral("가0001"))});
    EXPECT_EQ(sale.Total, won(110000));
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), won(20000));
    // The stored column must agree with the total that the lookup above returns.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", customer)),
              won(20000));
    // Three settlement lines still give a single receivepay row for the voucher.
    EXPECT_EQ(countOf("receivepay", sale.TransactId), 1);

    const std::vector<JournalRow> journal = journalOf(sale.TransactId);
    // Of the three settlement lines only the card and the note have a row here; the cash line has
    // none. An ASSERT, because the rows are indexed next.
    ASSERT_EQ(journal.size(), 2u);
    // Card: the card's stored 3 % fee is credited; the partner's name describes the entry.
    EXPECT_EQ(journal[0].accName, QStringLiteral("카드채권"));
    EXPECT_EQ(journal[0].refType, 3);
    EXPECT_EQ(journal[0].refName, QStringLiteral("신한카드"));
    EXPECT_EQ(journal[0].dr, won(40000));
    // 40000 at 3 percent is 1200. Debit less credit is 38800, the card receivable checked at the
    // end of this test.
    EXPECT_EQ(journal[0].cr, won(1200));
    EXPECT_EQ(journal[0].description, QStringLiteral("한빛's 상사"));
    EXPECT_EQ(journal[0].accType, 1);
    EXPECT_EQ(journal[1].accName, QStringLiteral("받을어음"));
    EXPECT_EQ(journal[1].refType, 4);
    EXPECT_EQ(journal[1].refName, QStringLiteral("가0001"));
    EXPECT_EQ(journal[1].dr, won(20000));

    // The sale's own id for the note is used to load the stored row, which shows that the flags
    // and the giver's name were written along with the voucher.
    const TNoteRecord n = note(sale.NoteIds.at(0));
    EXPECT_TRUE(n.Owned);
    EXPECT_FALSE(n.Expired);
    EXPECT_EQ(n.ReceiveFromId, customer);
    EXPECT_EQ(n.ReceiveFrom, QStringLiteral("한빛's 상사"));
    EXPECT_EQ(TdmBLL::GetCardReceivableBefore(card, day(4)), won(38800));
    // The date given is left out of the sum: asked for the day of the sale itself, the card has no
    // receivable yet.
    EXPECT_EQ(TdmBLL::GetCardReceivableBefore(card, day(3)), Money());
}

TEST_F(BalanceScenarios, ReceivePayIsOneRowPerVoucherAndTotalsAreRecomputedInFull)
{
    // An opening balance alone is the partner's total.
    ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                          "debtc, debtd) values (-1, '2025-01-01', :p:, 5000.1234, 0, 0, 0)")
                .SetInt64("p", customer));
    // The row was inserted by plain SQL, so the stored total does not know of it until this call.
    TdmBLL::UpdateBusiPartBalance(customer);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", customer)),
              Money::fromRaw(50001234)); // four decimals survive

    // The total is 110000 and 50000 is paid in cash, so 60000 is added to the opening 5000.1234.
    const PostedVoucher sale = postSale(day(1), customer, {line(itemA, 100, 1000)}, {pay(201, 50000)});
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), won(60000) + Money::fromRaw(50001234));
    // Saving the same voucher again leaves one row with the second figures.
    TdmBLL::SaveReceivePay(sale.TransactId, day(2), customer, {won(110000), won(110000), Money(), Money()});
    // The second save puts 110000 on both receivable sides, so the voucher nets to 0 and the total
    // falls back to the opening amount. If a row were added instead of replaced, the 60000 of the
    // first save would still be in the sum.
    EXPECT_EQ(countOf("receivepay", sale.TransactId), 1);
    TdmBLL::UpdateBusiPartBalance(customer);
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), Money::fromRaw(50001234));

    // A partner id of 0 writes nothing.
    ExecSQL(TSQLStatement("update busipart set totalcredit=7"));
    // Each partner now holds a 7 that its own rows would not add up to, so any row that this call
    // recomputed would show in the count below.
    TdmBLL::UpdateBusiPartBalance(0);
    EXPECT_EQ(count("select count(*) from busipart where totalcredit<>7"), 0);
}

TEST_F(BalanceScenarios, ReceiptWithCardFeeAndDiscount)
{
    postSale(day(1), customer, {line(itemA, 200, 1000)}); // 220,000 owed
    // 100,000 by card at a 3 % line rate is booked as 103,000; the fee is not the customer's payment.
    const PostedVoucher receipt = postMoney(30, day(2), customer, {cardPay(231, 100000, card, "3", "3")}, 1000);
    // The payment counts as 100000 and the discount as 1000, which leaves 119000 owed.
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), won(220000 - 101000));
    // The voucher's total, unlike the balance, takes the line as booked: the fee is in it and the
    // discount is not.
    EXPECT_EQ(receipt.Total, won(103000));

    // A payment to a supplier mirrors it on the payable side.
    postPurchase(day(1), supplier, {line(itemA, 100, 1000)}); // 110,000
    postMoney(40, day(2), supplier, {pay(214, 50000, bank)}, 500);
    // Payment and discount both lower the debt: 110000 - 50000 - 500 = 59500.
    EXPECT_EQ(TdmBLL::GetPayableTotal(supplier), won(110000 - 50500));
    // The purchase is from day 1 and the payment from day 2, so the later one wins. A partner
    // without vouchers gives an empty string rather than an error.
    EXPECT_EQ(TdmBLL::GetLastTransactDate(supplier), QStringLiteral("2025-03-02"));
    EXPECT_EQ(TdmBLL::GetLastTransactDate(9999), QString());
}

TEST_F(BalanceScenarios, JournalWritersUpsertByKeyAndLeaveCardAndNoteEntriesAlone)
{
    // A bare log row supplies a transaction id for the entries, so nothing but the writers under
    // test puts rows into its journal.
    const int64_t t = TTransactLogController::Insert({.Entered = "2025-03-01", .TransactType = 50, .Amount = won(100)});
    // Account, reference type and card are fixed, so two entries made with the same transaction
    // differ only in their amounts and description.
    const auto cardEntry = [&](int64_t transactId, Money dr, Money cr, const QString& description) {
        return TJournalEntry{transactId, 1, day(1), "카드채권", 3, card, "C1", "신한카드", dr, cr, description};
    };
    TdmBLL::SaveJournalEntryForRef(cardEntry(t, won(100), won(3), "O'Neil"));
    // This call and the next share a transaction but differ in account, reference type and
    // reference, and yet only the second remains. So this writer keeps one entry for the voucher,
    // while the card entry written before it survives.
    TdmBLL::SaveJournalEntry({t, 1, day(1), "미수금", 1, customer, "P1", "한빛's 상사", won(500), Money(), "x"});
    TdmBLL::SaveJournalEntry({t, 2, day(2), "미지급금", 2, employee, "E01", "김영업", Money(), won(700), "y"});
    // Same transaction, account and card as the first card entry, so 100 and 3 are overwritten by
    // 200 and 6 instead of a row being added.
    TdmBLL::SaveJournalEntryForRef(cardEntry(t, won(200), won(6), "O'Neil"));
    const std::vector<JournalRow> rows = journalOf(t);
    // Sorted by reftype, the surviving entry of type 2 comes first and the card entry of type 3
    // second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].accName, QStringLiteral("미지급금"));
    EXPECT_EQ(rows[0].cr, won(700));
    EXPECT_EQ(rows[1].dr, won(200));
    EXPECT_EQ(rows[1].description, QStringLiteral("O'Neil"));

    // Saving twice gives the same journal as saving once.
    const PostedVoucher sale = postSale(day(1), customer, {line(itemA, 1, 1000)}, {cardPay(231, 1100, card, "0", "3")});
    const std::vector<JournalRow> once = journalOf(sale.TransactId);
    // The posted journal is removed and its card entry written again by hand. 1100 at 3 percent is
    // 33, so the new row must match the one the sale made.
    TdmBLL::DeleteJournalOfTransaction(sale.TransactId);
    TdmBLL::SaveJournalEntryForRef(cardEntry(sale.TransactId, won(1100), won(33), "한빛's 상사"));
    const std::vector<JournalRow> twice = journalOf(sale.TransactId);
    ASSERT_EQ(twice.size(), once.size());
    EXPECT_EQ(twice[0].dr, once[0].dr);
    EXPECT_EQ(twice[0].cr, once[0].cr);
}

TEST_F(NoteScenarios, ReceivedEndorsedAndTheEndorsingVoucherDeleted)
{
    // Ten pieces at 1000 plus VAT come to 11000, so the note settles the whole sale. The purchase
    // below comes to 11000 too, 20 at 500 plus VAT, so the same note can pay for it in full.
    const PostedVoucher sale =
        postSale(day(1), customer, {line(itemA, 10, 1000)}, {newNote(221, 11000, QStringLiteral("자'가123"))});
    const int64_t n = sale.NoteIds.at(0);
    const TestSettlement endorse = pay(223, 11000, n);
    const PostedVoucher purchase = postPurchase(day(4), supplier, {line(itemB, 20, 500)}, {endorse});

    TNoteRecord held = note(n);
    // Endorsing ends the holding: the note is marked expired, is no longer owned, and takes the
    // supplier and the date from the purchase that passed it on.
    EXPECT_TRUE(held.Expired);
    EXPECT_FALSE(held.Owned);
    EXPECT_EQ(held.TransferToId, supplier);
    EXPECT_EQ(held.TransferTo, QStringLiteral("O'Neil 무역"));
    EXPECT_EQ(held.TransferDate, QStringLiteral("2025-03-04"));

    // After this only the 221 line of the sale names the note, so it returns to the held state and
    // its transfer fields are emptied.
    ASSERT_TRUE(TdmBLL::DeleteTransaction(purchase.TransactId, 20));
    // The record is a copy read before the deletion, so it has to be loaded again.
    held = note(n);
    EXPECT_TRUE(held.Owned);
    EXPECT_FALSE(held.Expired);
    EXPECT_EQ(held.TransferToId, 0);
    EXPECT_EQ(held.TransferTo, QString());
    EXPECT_EQ(held.TransferDate, QString());

    // Deleting the only voucher that refers to it deletes the note.
    ASSERT_TRUE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
    EXPECT_EQ(count("select count(*) from [note]"), 0);
}

TEST_F(NoteScenarios, ANoteStillUsedByAnotherVoucherIsKept)
{
    const PostedVoucher sale =
        postSale(day(1), customer, {line(itemA, 10, 1000)}, {newNote(221, 11000, QStringLiteral("가0002"))});
    const int64_t n = sale.NoteIds.at(0);
    postPurchase(day(4), supplier, {line(itemB, 20, 500)}, {pay(223, 11000, n)});

    // The sale that brought the note in goes, but the purchase's 223 line still names it. The note
    // therefore stays, and stays in the endorsed state that line gives it.
    ASSERT_TRUE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
    const TNoteRecord kept = note(n);
    EXPECT_TRUE(kept.Expired);
    EXPECT_FALSE(kept.Owned);
    // Deleting the sale must not take the purchase's own payment line with it.
    EXPECT_EQ(count("select count(*) from payment where transacttype=223"), 1);
}

// A note received on a receipt and endorsed on a payment: whichever voucher goes first, the note
// stays while the other still names it (in the state that voucher gives it) and goes with the last.
TEST_F(NoteScenarios, EveryDeletionOrderOfAReceivedAndEndorsedNoteLeavesNoOrphanAndLosesNoNote)
{
    // Both rounds run in one database, and the checks at the end of a round count whole tables.
    // The second round therefore relies on the first having removed all its rows.
    for (const bool receiptFirst : {true, false}) {
        SCOPED_TRACE(receiptFirst ? "receipt first" : "payment first");
        const PostedVoucher receipt = postMoney(30, day(1), customer, {newNote(221, 5000, QStringLiteral("배1"))});
        const int64_t n = receipt.NoteIds.at(0);
        const PostedVoucher payment = postMoney(40, day(2), supplier, {pay(223, 5000, n)});
        // Makes sure there are note entries in the journal to begin with, so that the zero count
        // at the end proves they were deleted.
        ASSERT_GT(count(QStringLiteral("select count(*) from receivepay2 where reftype=4 and refid=%1").arg(n)), 0);

        // Each id travels with its transaction type, because DeleteTransaction needs both and they
        // must not be mixed up when the order is swapped.
        const std::pair<int64_t, int> first = receiptFirst ? std::pair(receipt.TransactId, 30)
                                                           : std::pair(payment.TransactId, 40);
        const std::pair<int64_t, int> second = receiptFirst ? std::pair(payment.TransactId, 40)
                                                            : std::pair(receipt.TransactId, 30);
        ASSERT_TRUE(TdmBLL::DeleteTransaction(first.first, first.second));
        ASSERT_EQ(count(QStringLiteral("select count(*) from [note] where pkid=%1").arg(n)), 1);
        const TNoteRecord kept = note(n);
        // With the receipt gone, the payment's 223 line decides: given away, so expired and not
        // owned. With the payment gone, the receipt's 221 line decides: owned and not expired.
        EXPECT_EQ(kept.Owned, !receiptFirst);
        EXPECT_EQ(kept.Expired, receiptFirst);

        ASSERT_TRUE(TdmBLL::DeleteTransaction(second.first, second.second));
        EXPECT_EQ(count("select count(*) from [note]"), 0);
        EXPECT_EQ(count("select count(*) from payment"), 0);
        EXPECT_EQ(count("select count(*) from receivepay2"), 0);
    }
}

TEST_F(NoteScenarios, ANoteNamedByADiscountSettlementOrDishonourLineIsKept)
{
    // Each kind ends the holding and sets one flag of its own: 224 Discounted, 225 Cleared and 226
    // Dishonored. The other two flags must stay false, so a line that sets too many fails as well.
    struct Case
    {
        int kind;
        bool discounted, cleared, dishonored;
    } cases[] = {{224, true, false, false}, {225, false, true, false}, {226, false, false, true}};
    for (const Case& c : cases) {
        const PostedVoucher sale =
            postSale(day(1), customer, {line(itemA, 10, 1000)}, {newNote(221, 11000, QStringLiteral("바1"))});
        const int64_t n = sale.NoteIds.at(0);
        // The handling voucher has just a type, a date and one settlement line; it needs neither a
        // partner nor item lines.
        TVoucherDocument handling(60, day(10));
        addSettlements(handling, {pay(c.kind, 11000, n)});
        // From here to the end of the loop body this name hides the fixture's line() helper.
        const PostedVoucher line = save(handling);

        // Removes the 221 line, so the flags checked below can come only from the handling line.
        ASSERT_TRUE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
        ASSERT_EQ(count(QStringLiteral("select count(*) from [note] where pkid=%1").arg(n)), 1) << c.kind;
        const TNoteRecord kept = note(n);
        EXPECT_TRUE(kept.Expired) << c.kind;
        EXPECT_FALSE(kept.Owned) << c.kind;
        EXPECT_EQ(kept.Discounted, c.discounted) << c.kind;
        EXPECT_EQ(kept.Cleared, c.cleared) << c.kind;
        EXPECT_EQ(kept.Dishonored, c.dishonored) << c.kind;

        // Once the last line that names it goes, so does the note.
        ASSERT_TRUE(TdmBLL::DeleteTransaction(line.TransactId, 60));
        EXPECT_EQ(count(QStringLiteral("select count(*) from [note] where pkid=%1").arg(n)), 0) << c.kind;
    }
}

TEST_F(NoteScenarios, SettledOrDishonouredThroughAnIncomeExpenseVoucher)
{
    const PostedVoucher sale =
        postSale(day(1), customer, {line(itemA, 10, 1000)}, {newNote(221, 11000, QStringLiteral("가0003"))});
    const int64_t n = sale.NoteIds.at(0);
    // The account has reftype 4, the same type that the voucher below gives for its reference to
    // the note.
    const int64_t account = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, reftype) "
                                                     "values ('N1', '받을어음', '받을어음 만기', 4)"));
    // Account, amount and note are the same in each round, so only the event text tells the cases
    // apart and decides which flag is set.
    struct Case
    {
        QString event;
        bool cleared, dishonored, discounted;
    } cases[] = {{"받을어음 부도", false, true, false},
                 {"받을어음 만기상환", true, false, false},
                 {"받을어음 할인", false, false, true}};
    for (const Case& c : cases) {
        TVoucherDocument doc(50, day(20));
        doc.InOut = {account, won(11000), 4, n, c.event};
        const PostedVoucher inout = save(doc);
        // The event must reach the note row through the save itself; no settlement line is
        // involved here.
        TNoteRecord after = note(n);
        EXPECT_TRUE(after.Expired) << qPrintable(c.event);
        EXPECT_FALSE(after.Owned) << qPrintable(c.event); // even though the 221 line remains
        EXPECT_EQ(after.Cleared, c.cleared);
        EXPECT_EQ(after.Dishonored, c.dishonored);
        EXPECT_EQ(after.Discounted, c.discounted);
        // The lookup gives the name of the account, not the text of the event.
        EXPECT_EQ(TdmBLL::GetInOutAccountNameOfTransaction(inout.TransactId), QStringLiteral("받을어음 만기"));

        // Deleting the voucher returns the note to its state before the event.
        ASSERT_TRUE(TdmBLL::DeleteInOut(inout.TransactId));
        // The next round posts its event on this same note, so a flag left over here would spoil
        // that round's checks.
        after = note(n);
        EXPECT_TRUE(after.Owned);
        EXPECT_FALSE(after.Expired || after.Cleared || after.Dishonored || after.Discounted);
    }
}

TEST_F(NoteScenarios, SaveNoteRecordAppendsNewNotesAndKeepsFlags)
{
    TNoteRecord n;
    n.PKId = -1; // a temporary id of the editor's note cache
    n.NoteNumber = QStringLiteral("다'001");
    // Raw values count ten-thousandths, so this is 12345.6789 and shows whether all four decimals
    // are stored.
    n.Amount = Money::fromRaw(123456789);
    n.Owned = true; // flags are not written by the record writer
    TdmBLL::SaveNoteRecord(n);
    // The writer puts the new row's id into the record it was given, in place of the temporary
    // one.
    ASSERT_GT(n.PKId, 0);
    TNoteRecord loaded = note(n.PKId);
    EXPECT_EQ(loaded.NoteNumber, QStringLiteral("다'001"));
    EXPECT_EQ(loaded.Amount, Money::fromRaw(123456789));
    EXPECT_FALSE(loaded.Owned);
    EXPECT_EQ(loaded.LoadedPKId, n.PKId);

    loaded.Payer = QStringLiteral("국민은행");
    // The record now has a stored id, so this changes the existing row; the count below shows that
    // no second one was added.
    TdmBLL::SaveNoteRecord(loaded);
    EXPECT_EQ(note(n.PKId).Payer, QStringLiteral("국민은행"));
    EXPECT_EQ(count("select count(*) from [note]"), 1);

    // Nothing refers to it: rebuilding its state deletes it; a missing or zero id is ignored.
    TdmBLL::RebuildNoteState(0);
    TdmBLL::RebuildNoteState(n.PKId + 100);
    TdmBLL::RebuildNoteState(n.PKId);
    EXPECT_EQ(count("select count(*) from [note]"), 0);
}

TEST(CardDetailText, SixtyCharactersWithTheAmountAndRatesAtFixedPlaces)
{
    const QString text = CardDetailText("3", "12345678", "홍길동", QDate(2025, 3, 9), 150000, "1.5", "2.5");
    // size() counts UTF-16 units, so the three Hangul letters of the name count as three, though
    // they take nine bytes in UTF-8.
    EXPECT_EQ(text.size(), 60);
    // A value of one digit is padded on the left to two places. The parser finds fields by
    // position, so a field that changed its width would shift those after it.
    EXPECT_EQ(text.left(2), QStringLiteral(" 3"));
    EXPECT_EQ(text.mid(32, 8), QStringLiteral("20250309"));
    TCardDetail detail;
    ASSERT_TRUE(ParseCardDetailText(text, detail));
    EXPECT_EQ(detail.Amount, 150000);
    EXPECT_EQ(detail.LineRate, QStringLiteral("1.5"));
    EXPECT_EQ(detail.CardRate, QStringLiteral("2.5"));
    // Text without the full length is refused with false instead of being read in part.
    EXPECT_FALSE(ParseCardDetailText(QStringLiteral("short"), detail));
}

TEST_F(BalanceScenarios, StockValueJobsAreQueuedOnlyAfterTheSaveCommits)
{
    RecordingQueue queue;
    // The save finds the queue through this global, so it has to be in place before the sale is
    // posted.
    AppServices().StockValueQueue = &queue;
    const PostedVoucher sale =
        postSale(day(3), customer, {line(itemA, 2, 1000), line(itemB, 1, 500, "소매가", "환입")});
    // Both wait for their cost: the issue and the return (stock back in at the cost of its day).
    ASSERT_EQ(queue.jobs.size(), 2u);
    // The 환입 line turns its quantity of 1 into -1 out, while the ordinary line keeps its 2.
    EXPECT_EQ(queue.jobs[1].QuantityOut, won(-1));
    EXPECT_EQ(queue.jobs[0].Pkid, sale.LinePkids[0]);
    EXPECT_EQ(queue.jobs[0].QuantityOut, won(2));
    EXPECT_EQ(queue.jobs[0].SKey, SortKey("2025-03-03", sale.TransactId, 1));

    // Makes the save fail partway through, at its first payment row. The next sale has a cash line
    // for this reason: only an insert into payment fires the trigger.
    place.db().ExecScript("create temp trigger refuse before insert on payment begin select raise(abort, 'x'); end");
    EXPECT_THROW(postSale(day(4), customer, {line(itemA, 1, 1000)}, {pay(201, 1100)}), DbError);
    // Still the two jobs of the first sale: a save that rolls back queues nothing.
    EXPECT_EQ(queue.jobs.size(), 2u);
    EXPECT_EQ(count("select count(*) from transactlog"), 1); // the failed save left nothing
    AppServices().StockValueQueue = nullptr;
}
