/*
 * Builds vouchers as in-memory documents, saves them, and checks the rows they leave in a
 * temporary database. A test fills a TVoucherDocument through its setters, compares the computed
 * totals, then calls Save and reads the tables back with SQL, or loads the voucher again to see
 * what survives the round trip. Lines and settlement lines carry temporary state until a save
 * gives them stored keys, so several checks compare the same object before and after. Two tests
 * also put a recording queue into the shared services to see which stock jobs a save hands over,
 * and take it out at the end.
 */
#include "data/PostingFixture.h"

#include "data/Errors.h"

#include <functional>
#include <iterator>
#include <tuple>

using VoucherDocumentTest = PostingFixture;

namespace {

// One receivepay row: receivable c and d, then debt c and d. The defaulted comparison covers the
// four amounts together, so a sum posted to the wrong side fails even when the total is right.
struct ReceivePayRow
{
    Money rc, rd, dc, dd;
    bool operator==(const ReceivePayRow&) const = default;
};

// Fills the row by column position, so the select list and the struct's field order have to change
// together.
ReceivePayRow receivePayOf(int64_t transactId)
{
    DataSet ds = OpenDataSet(
        TSQLStatement("select receivablec, receivabled, debtc, debtd from receivepay where transactid=:t:")
            .SetInt64("t", transactId));
    return {ds.AsMoney(0), ds.AsMoney(1), ds.AsMoney(2), ds.AsMoney(3)};
}

// Reads the balance stored on the partner's own row rather than summing receivepay, so it shows
// whether a save kept that stored figure up to date.
Money totalCredit(int64_t partner)
{
    return QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", partner));
}

} // namespace

// Kind by kind: what the voucher's total is and what it posts to its partner's balance.
TEST_F(VoucherDocumentTest, EveryKindPostsItsTotalAndBalanceRow)
{
    // One row per voucher kind. The balance is written in the order rc, rd, dc, dd. The purchase,
    // for example, is 10 × 1,000 + 5 × 2,000 = 20,000, plus 10 % tax = 22,000 in dd, with the
    // 2,000 paid in dc. In the receipt the 202 line comes off: 10,300 - 100 = 10,200 is the total,
    // and rd is that less the 300 fee, 9,900. The discounts of the last two rows show as negative
    // amounts, -500 in rc and -50 in dd.
    struct Case
    {
        const char* name;
        int kind;
        std::vector<TVoucherLine> lines;
        std::vector<TestSettlement> settlements;
        int64_t discount;
        Money total;
        ReceivePayRow balance;
    } cases[] = {
        // 100,000 + VAT; a return of 10 × 1,000 takes 11,000 off; 30,000 cash.
        {"sale", 10, {line(itemA, 100, 1000), line(itemB, 10, 1000, "소매가", "환입")}, {pay(201, 30000)}, 0,
         won(99000), {won(99000), won(30000), Money(), Money()}},
        {"purchase", 20, {line(itemA, 10, 1000, "매입단가", "매입"), line(itemB, 5, 2000, "매입단가", "매입")},
         {pay(214, 2000, bank)}, 0, won(22000), {Money(), Money(), won(2000), won(22000)}},
        // A card line of 10,000 at a 3 % line rate is 10,300; the 300 fee is not the customer's.
        {"receipt", 30, {}, {cardPay(231, 10000, card, "3", "2.5"), pay(202, 100)}, 500, won(10200),
         {won(-500), won(9900), Money(), Money()}},
        {"payment", 40, {}, {pay(202, 7000), newNote(221, 1000, "라1")}, 50, won(8000),
         {Money(), Money(), won(8000), won(-50)}},
    };
    for (Case& c : cases) {
        TVoucherDocument doc(c.kind, day(5));
        // Kinds 10 and 30 post to the receivable columns and take the customer; 20 and 40 post to
        // the debt columns and take the supplier.
        doc.SetPartner(c.kind == 10 || c.kind == 30 ? customer : supplier);
        doc.SetTax(1, won(10));
        for (const TVoucherLine& l : c.lines)
            doc.AddLine(l);
        addSettlements(doc, c.settlements);
        doc.SetDiscount(won(c.discount));
        const PostedVoucher v = save(doc);
        EXPECT_EQ(v.Total, c.total) << c.name;
        // The total is checked twice, as returned by the save and as stored in the log row,
        // because either could be wrong alone.
        EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from transactlog where pkid=:t:").SetInt64("t", v.TransactId)),
                  c.total)
            << c.name;
        EXPECT_EQ(receivePayOf(v.TransactId), c.balance) << c.name;
    }
    // The receipt's card row: the whole charged amount, and the commission at the card's own rate.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select dr from receivepay2 where accname='카드채권'")), won(10300));
    // 2.5 % of the charged 10,300 is 257.5, and the fraction is dropped. The query names no
    // voucher; it relies on the receipt being the one case with a card line.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select cr from receivepay2 where accname='카드채권'")), won(257));
}

TEST_F(VoucherDocumentTest, NewSaleTakesTheUnpaidAmountAsCash)
{
    TVoucherDocument doc(10, day(1));
    doc.SetPartner(customer);
    doc.SetTax(1, won(10));
    // 50 × 1,000 = 50,000, plus 10 % tax = 55,000; less the 5,500 discount leaves 49,500, which is
    // also the cash line to expect.
    doc.AddLine(line(itemA, 50, 1000, "소매가", "매출"));
    doc.SetDiscountText("10%"); // of supply + tax: 5,500
    ASSERT_EQ(doc.Totals().Total, won(49500));
    ASSERT_TRUE(doc.AddCashForUnpaid());
    EXPECT_FALSE(doc.AddCashForUnpaid()); // nothing left unpaid
    ASSERT_EQ(doc.Settlements().size(), 1u);
    EXPECT_EQ(doc.Settlements()[0].PKId, 0); // the first temporary key
    EXPECT_EQ(doc.Settlements()[0].Kind, kCashIn);
    doc.Save();
    // The discounted total and the cash cancel out within one row, so the customer's stored
    // balance stays at zero.
    EXPECT_EQ(receivePayOf(doc.TransactId()), (ReceivePayRow{won(49500), won(49500), Money(), Money()}));
    EXPECT_EQ(totalCredit(customer), Money());
    // The save replaces the temporary key 0 in the document itself, so the caller can go on using
    // the same object without loading it again.
    EXPECT_GT(doc.Settlements()[0].PKId, 0);
}

// The log row keeps the names as they were at the save, and every save raises its revision.
TEST_F(VoucherDocumentTest, TheLogRowCarriesTheNamesAndARevisionPerSave)
{
    TVoucherDocument doc(10, day(1));
    doc.SetPartner(customer);
    doc.SetEmployee(employee);
    doc.AddLine(line(itemA, 1, 1000));
    // Captures the document by reference and asks for its id at the call, because the voucher has
    // no stored id until the first save.
    const auto logRow = [&] {
        return QueryString(TSQLStatement("select busipartname || '|' || inchargename || '|' || revision from transactlog "
                                         "where pkid=:t:")
                               .SetInt64("t", doc.TransactId()));
    };
    doc.Save();
    // The apostrophe in the partner's name also shows that names reach the log row intact as text.
    EXPECT_EQ(logRow(), QStringLiteral("한빛's 상사|김영업|1"));
    ExecSQL(TSQLStatement("update employee set fullname='박영업' where pkid=:e:").SetInt64("e", employee));
    // Nothing in the document changed since the first save. The new employee name shows that the
    // save looks it up afresh, and the revision still goes from 1 to 2.
    doc.Save();
    EXPECT_EQ(logRow(), QStringLiteral("한빛's 상사|박영업|2"));
}

TEST_F(VoucherDocumentTest, LoadedVoucherRoundTripsAndRenumbersItsLines)
{
    const PostedVoucher sale = postSale(day(2), customer, {line(itemA, 2, 1000), line(itemB, 3, 500), line(itemA, 1, 900)},
                                        {pay(201, 1000), newNote(221, 2000, "가7")});
    // Removes the middle row behind the document's back, leaving item numbers 1 and 3 for the load
    // to deal with.
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:t: and itemno=2").SetInt64("t", sale.TransactId));

    TVoucherDocument doc = TVoucherDocument::Load(sale.TransactId);
    EXPECT_EQ(doc.Kind(), 10);
    EXPECT_EQ(doc.PartnerId(), customer);
    EXPECT_EQ(doc.PartnerName(), QStringLiteral("한빛's 상사"));
    ASSERT_EQ(doc.Lines().size(), 2u);
    EXPECT_EQ(doc.Lines()[0].State, TVoucherLine::Unchanged);
    EXPECT_EQ(doc.Lines()[1].ItemNo, 2); // the gap closes
    // The renumbered line has to be marked as changed, or the save would have no reason to write
    // its new number and the gap would stay in the table.
    EXPECT_EQ(doc.Lines()[1].State, TVoucherLine::Changed);
    EXPECT_EQ(doc.Lines()[1].Quantity, won(1));
    ASSERT_EQ(doc.Settlements().size(), 2u);
    ASSERT_EQ(doc.NoteCache().size(), 1u);
    EXPECT_EQ(doc.NoteCache()[0].NoteNumber, QStringLiteral("가7"));
    // 1,000 in cash and the 2,000 note.
    EXPECT_EQ(doc.Totals().PaidTotal, won(3000));
    EXPECT_EQ(doc.Totals().LoadedUnpaid, doc.Totals().Total - won(3000));

    doc.Save();
    EXPECT_EQ(count(QStringLiteral("select count(*) from inventorytrack where transactid=%1 and itemno=2")
                        .arg(sale.TransactId)),
              1);
    const TVoucherDocument again = TVoucherDocument::Load(sale.TransactId);
    // With the number 2 now stored there is no gap left to close, so a second load finds nothing
    // to change.
    EXPECT_EQ(again.Lines()[1].State, TVoucherLine::Unchanged);
    EXPECT_EQ(again.Totals().Total, doc.Totals().Total);
}

// The edge cases of a sale's save, each on a voucher of its own.
TEST_F(VoucherDocumentTest, SaleSaveEdgeCases)
{
    RecordingQueue queue;
    // The services keep a pointer to this local queue, so it has to be cleared before the queue
    // goes out of scope.
    AppServices().StockValueQueue = &queue;

    // A move to another month clears the statement number; a move within the month keeps it.
    {
        TVoucherDocument doc(10, QDate(2024, 3, 31));
        doc.SetPartner(customer);
        // Gives the voucher a number to lose. From 31 March the date first goes back to 15 March
        // and the 17 stays, then to 1 April, where both the sale row and the document go to 0.
        doc.InvoiceNo = 17;
        doc.AddLine(line(itemA, 1, 1000));
        doc.Save();
        const auto invoiceNo = [&] {
            return QueryInteger(TSQLStatement("select invoiceno from sale where transactid=:t:").SetInt64("t", doc.TransactId()));
        };
        doc.SetDate(QDate(2024, 3, 15));
        doc.Save();
        EXPECT_EQ(invoiceNo(), 17);
        EXPECT_EQ(doc.Lines()[0].SKey.left(10), QStringLiteral("2024-03-15")); // the date change rewrote the line
        doc.SetDate(QDate(2024, 4, 1));
        doc.Save();
        EXPECT_EQ(invoiceNo(), 0);
        EXPECT_EQ(doc.InvoiceNo, 0);
    }
    // A quantity-0 line queues nothing; an issue and a return each queue a job.
    queue.jobs.clear();
    {
        TVoucherDocument doc(10, day(3));
        doc.AddLine(line(itemA, 0, 1000));
        doc.AddLine(line(itemA, 2, 1000));
        doc.AddLine(line(itemB, 1, 500, "소매가", "환입"));
        doc.Save();
        ASSERT_EQ(queue.jobs.size(), 2u);
        // Three lines give two jobs, in line order, so the first job belongs to the second line.
        // The return is carried as a negative quantity out, -1, and not as a quantity in.
        EXPECT_EQ(queue.jobs[0].Pkid, doc.Lines()[1].PKId);
        EXPECT_EQ(queue.jobs[1].QuantityOut, won(-1));
        EXPECT_EQ(QueryInteger(TSQLStatement("select stockvaluestate from inventorytrack where pkid=:p:")
                                   .SetInt64("p", doc.Lines()[0].PKId)),
                  0);
    }
    // A new note gets its key before the settlement row that names it is written.
    {
        TVoucherDocument doc(10, day(4));
        doc.SetPartner(customer);
        TNoteRecord fresh;
        fresh.NoteNumber = QStringLiteral("가100");
        const int64_t temporary = doc.AddNewNote(fresh);
        // New notes count down from -1, so a settlement line can name a note that has no stored
        // key yet.
        EXPECT_EQ(temporary, -1);
        TSettlementLine s;
        s.Kind = kNoteReceived;
        s.Amount = won(5000);
        s.RefId = temporary;
        doc.AddSettlement(s);
        doc.Save();
        // The save has swapped the -1 for the stored key in the document, and the payment row must
        // hold that same key.
        const int64_t stored = doc.Settlements()[0].RefId;
        EXPECT_GT(stored, 0);
        EXPECT_EQ(QueryInteger(TSQLStatement("select refid from payment where transactid=:t:").SetInt64("t", doc.TransactId())),
                  stored);
        // The new note was given nothing but a number, so its sender, and the owned mark below,
        // come from the save.
        EXPECT_EQ(note(stored).ReceiveFromId, customer);
        EXPECT_TRUE(note(stored).Owned);

        // Deleting the note line and saving deletes the note nothing else names.
        doc.DeleteSettlement(doc.Settlements()[0].PKId);
        // The removal is remembered in the document first; the note row itself goes with the next
        // save. That save is accepted because the partner alone keeps the voucher from being
        // empty.
        ASSERT_EQ(doc.RemovedNoteIds(), std::vector<int64_t>{stored});
        doc.Save();
        EXPECT_EQ(count(QStringLiteral("select count(*) from [note] where pkid=%1").arg(stored)), 0);
        EXPECT_EQ(countOf("payment", doc.TransactId()), 0);
    }
    // A card payment line on a sale is not the sale's card: no journal row.
    {
        TVoucherDocument doc(10, day(5));
        doc.SetPartner(customer);
        doc.AddLine(line(itemA, 1, 1000));
        addSettlements(doc, {cardPay(232, 1100, card, "0", "3")});
        doc.Save();
        EXPECT_EQ(countOf("receivepay2", doc.TransactId()), 0);
        // The card line is still stored as a payment of the voucher; it is the journal that leaves
        // it out.
        EXPECT_EQ(countOf("payment", doc.TransactId()), 1);
    }
    AppServices().StockValueQueue = nullptr;
}

TEST_F(VoucherDocumentTest, AFailedSaveLeavesDocumentAndDatabaseAsTheyWere)
{
    RecordingQueue queue;
    AppServices().StockValueQueue = &queue;
    const PostedVoucher stored = postSale(day(1), customer, {line(itemA, 1, 1000), line(itemB, 2, 500)});
    TVoucherDocument doc = TVoucherDocument::Load(stored.TransactId);
    // A deleted line keeps its place in the list until the save, so the second line is still index
    // 1 in the next call. The document then holds a deleted, a changed and an added line at once.
    doc.DeleteLine(0);
    doc.ChangeLine(1, line(itemB, 4, 500));
    doc.AddLine(line(itemA, 3, 1000));
    TNoteRecord n;
    n.NoteNumber = QStringLiteral("마1");
    const int64_t temporary = doc.AddNewNote(n);
    TSettlementLine noteLine;
    noteLine.Kind = kNoteReceived;
    noteLine.Amount = won(1000);
    noteLine.RefId = temporary;
    doc.AddSettlement(noteLine);
    queue.jobs.clear();

    // Takes key, number and state of the lines, deleted ones included, so one comparison shows
    // whether a failed save touched any of them.
    const auto states = [](const TVoucherDocument& d) {
        std::vector<std::tuple<int64_t, int64_t, int>> out;
        for (const TVoucherLine& l : d.Lines())
            out.emplace_back(l.PKId, l.ItemNo, l.State);
        return out;
    };
    const auto before = states(doc);
    const Money total = doc.Totals().Total;
    const int64_t journalRows = count("select count(*) from receivepay2");
    // Makes the first insert into payment fail. The new note must be stored before the payment row
    // that names it, so by then the save has work to undo. SQLite's abort takes back just the
    // failing statement, which leaves undoing the earlier ones to the save.
    place.db().ExecScript("create temp trigger refuse before insert on payment begin select raise(abort, 'x'); end");
    EXPECT_THROW(doc.Save(), DbError);
    place.db().ExecScript("drop trigger refuse");

    EXPECT_EQ(states(doc), before);
    EXPECT_EQ(doc.Totals().Total, total);
    ASSERT_EQ(doc.Settlements().size(), 1u);
    EXPECT_EQ(doc.Settlements()[0].PKId, 0);
    // The line and the note cache must both be back on the temporary key; a stored key left in
    // either would name a note that was rolled back.
    EXPECT_EQ(doc.Settlements()[0].RefId, temporary);
    EXPECT_EQ(doc.NoteCache()[0].PKId, temporary);
    // Jobs for rows that were rolled back must not reach the queue.
    EXPECT_TRUE(queue.jobs.empty());
    EXPECT_EQ(count("select count(*) from [note]"), 0);
    EXPECT_EQ(count("select count(*) from receivepay2"), journalRows);
    EXPECT_EQ(countOf("inventorytrack", stored.TransactId), 2);

    // The same document saves once the fault is gone.
    doc.Save();
    // Still two rows: one of the two was deleted and one was added.
    EXPECT_EQ(countOf("inventorytrack", stored.TransactId), 2);
    EXPECT_EQ(count("select count(*) from [note]"), 1);
    EXPECT_EQ(queue.jobs.size(), 2u);
    AppServices().StockValueQueue = nullptr;
}

TEST_F(VoucherDocumentTest, APartnerChangeRebalancesTheOldPartner)
{
    const int64_t other = partner(QStringLiteral("두번째 상사"), QStringLiteral("매출처"));
    const PostedVoucher sale = postSale(day(1), customer, {line(itemA, 10, 1000)});
    ASSERT_EQ(totalCredit(customer), won(11000));
    TVoucherDocument doc = TVoucherDocument::Load(sale.TransactId);
    doc.SetPartner(other);
    // The line's own values are the same; it is marked as changed so that the save handles it
    // again.
    EXPECT_EQ(doc.Lines()[0].State, TVoucherLine::Changed); // its last price moves to the new partner
    doc.Save();
    EXPECT_EQ(totalCredit(customer), Money());
    EXPECT_EQ(totalCredit(other), won(11000));
    EXPECT_EQ(count(QStringLiteral("select count(*) from prctable where busipartid=%1").arg(customer)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from prctable where busipartid=%1").arg(other)), 1);
}

TEST_F(VoucherDocumentTest, LineTypeFactorsComeFromTheTypeTables)
{
    // A business that counts a gift at full price.
    ExecSQL(TSQLStatement("update saletype set pricefactor=1 where saletype=:t:").SetString("t", QStringLiteral("기증")));
    // The file is closed and opened again after the update, so the factors checked below come from
    // what is stored in it.
    place.db().Close();
    place.db().Open(place.file());
    TVoucherDocument doc(10, day(1));
    doc.SetTax(3, Money());
    doc.AddLine(line(itemA, 2, 1000, "소매가", "기증"));
    // A type that the table does not hold: the line counts for nothing in the total, but its
    // quantity still goes out.
    doc.AddLine(line(itemA, 1, 1000, "소매가", "없는종류"));
    EXPECT_EQ(doc.Lines()[0].PriceFactor, 1);
    EXPECT_EQ(doc.Lines()[0].QuantityOut, won(2));
    EXPECT_EQ(doc.Lines()[1].PriceFactor, 0);
    EXPECT_EQ(doc.Lines()[1].QuantityOut, won(1));
    // 2 × 1,000 at factor 1, plus 1 × 1,000 at factor 0, with a tax rate of zero.
    EXPECT_EQ(doc.Totals().Total, won(2000));
}

// A new voucher with nothing in it is never stored, whatever its kind: a date, memo or employee
// alone is nothing to store. Any one of partner, line, settlement line or amount is, and a stored
// voucher that was emptied is still saved.
TEST_F(VoucherDocumentTest, ANewVoucherWithNothingInItIsNeverStored)
{
    for (int kind : {10, 20, 30, 40, 50, 70}) {
        TVoucherDocument doc(kind, day(5));
        doc.SetDate(day(6));
        doc.SlipRemark = QStringLiteral("메모");
        doc.SetEmployee(employee);
        EXPECT_TRUE(doc.IsEmpty()) << kind;
        // Written out instead of using EXPECT_THROW because the message is checked too. A save
        // that goes through is recorded as a failure, and the loop moves on to the next kind.
        try {
            doc.Save();
            ADD_FAILURE() << "stored " << kind;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("저장할 내용이 없습니다.")) << kind;
        }
        EXPECT_TRUE(doc.IsNew()) << kind;
    }
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
    EXPECT_EQ(count("select count(*) from receivepay"), 0);

    const std::pair<const char*, std::function<void(TVoucherDocument&)>> something[] = {
        {"receipt with a partner", [this](TVoucherDocument& d) { d.SetPartner(customer); }},
        {"sale with a line", [this](TVoucherDocument& d) { d.AddLine(line(itemA, 1, 1000)); }},
        {"income with a settlement line", [](TVoucherDocument& d) { addSettlements(d, {pay(201, 1000)}); }},
        {"purchase with a cost", [](TVoucherDocument& d) { d.SetAdditionalCost(won(500)); }},
    };
    // Runs parallel to the table above: the kind at an index belongs to the action at the same
    // index, so a new entry has to go into both.
    const int kinds[] = {30, 10, 50, 20};
    for (size_t i = 0; i < std::size(something); ++i) {
        TVoucherDocument doc(kinds[i], day(5));
        something[i].second(doc);
        EXPECT_FALSE(doc.IsEmpty()) << something[i].first;
        EXPECT_NO_THROW(doc.Save()) << something[i].first;
        EXPECT_FALSE(doc.IsNew()) << something[i].first;
    }
    // One voucher from each of the four actions; the six refused ones added none.
    EXPECT_EQ(count("select count(*) from transactlog"), 4);

    // The lowest key is the first voucher saved, the receipt whose sole content is its partner, so
    // taking the partner away empties it.
    const int64_t receipt = count("select min(pkid) from transactlog");
    TVoucherDocument stored = TVoucherDocument::Load(receipt);
    stored.SetPartner(0);
    ASSERT_TRUE(stored.IsEmpty());
    EXPECT_NO_THROW(stored.Save());
    EXPECT_EQ(QueryInteger(TSQLStatement("select busipartid from transactlog where pkid=:t:").SetInt64("t", receipt)), 0);
}
