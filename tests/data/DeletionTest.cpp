/*
 * Deletes posted vouchers through TdmBLL::DeleteTransaction and checks what remains in the
 * database. Helpers of PostingFixture post the vouchers and footprint() counts their rows table by
 * table; comparing the counts from before and after shows whether a deletion was complete, refused
 * or rolled back. Failures are forced with a temporary SQLite trigger on transactlog, which has to
 * be dropped before a deletion can succeed. Balances, notes and last prices lie outside those
 * counts and are checked by separate queries.
 */
#include "LogCapture.h"
#include "PostingFixture.h"

#include "data/PlaceChecks.h"
#include "data/TableWriters.h"

#include <sqlite3.h>

namespace {

// Rows of every table a voucher spreads over, by voucher id.
struct Footprint
{
    // footprint() fills these by position and they share one type, so a changed order here would
    // compile and silently mix up the tables. A new table needs a field here and a query at the
    // same place there.
    int64_t header, sale, purchase, lines, payments, receivepay, journal, inout, parts;
    bool operator==(const Footprint&) const = default;
};

Footprint footprint(int64_t t)
{
    // Runs one count with the voucher id bound to :t:, so the queries below differ only in table
    // and key column. assemblyitem refers to its voucher by asmno, not by transactid.
    const auto n = [t](const char* sql) { return QueryInteger(TSQLStatement(QString::fromUtf8(sql)).SetInt64("t", t)); };
    return {n("select count(*) from transactlog where pkid=:t:"),
            n("select count(*) from sale where transactid=:t:"),
            n("select count(*) from purchase where transactid=:t:"),
            n("select count(*) from inventorytrack where transactid=:t:"),
            n("select count(*) from payment where transactid=:t:"),
            n("select count(*) from receivepay where transactid=:t:"),
            n("select count(*) from receivepay2 where transactid=:t:"),
            n("select count(*) from inout where transactid=:t:"),
            n("select count(*) from assemblyitem where asmno=:t:")};
}

const Footprint kGone{0, 0, 0, 0, 0, 0, 0, 0, 0};

} // namespace

// Adds a full set of vouchers to the posting fixture, so that a deletion can be checked against
// neighbours of other kinds that share the same partners, items and banks.
class DeletionScenarios : public PostingFixture
{
protected:
    // One voucher of every kind, each with the rows its kind has.
    std::vector<std::pair<int, int64_t>> everyKind()
    {
        // Holds pairs of kind and voucher id in posting order. DeleteTransaction needs both,
        // because it compares the kind it is given with the stored one.
        std::vector<std::pair<int, int64_t>> out;
        // The sale is settled in three ways, including a new note, so its deletion has to clear
        // rows in the note table as well as in payment.
        out.emplace_back(10, postSale(day(2), customer, {line(itemA, 2, 1000)},
                                      {pay(201, 1000), pay(231, 1200, card), newNote(221, 5000, "가1")})
                                 .TransactId);
        out.emplace_back(20, postPurchase(day(2), supplier, {line(itemB, 4, 500)},
                                          {pay(214, 2200, bank), newNote(222, 1000, "나1")})
                                 .TransactId);
        out.emplace_back(30, postMoney(30, day(3), customer, {pay(213, 500, bank)}, 10).TransactId);
        out.emplace_back(40, postMoney(40, day(3), supplier, {pay(202, 700)}).TransactId);
        // The account is created first because the voucher below refers to it by the key that
        // ExecInsert returns.
        const int64_t account = ExecInsert(TSQLStatement("insert into inoutaccount (alias, name, acct) values "
                                                         "('X1', '소모품비', 5)"));
        TVoucherDocument inout(50, day(3));
        inout.InOut.AccountId = account;
        inout.InOut.Amount = won(300);
        addSettlements(inout, {pay(202, 300)});
        out.emplace_back(50, save(inout).TransactId);
        TVoucherDocument transfer(60, day(3));
        // A transfer names two banks in a single settlement line: the one given to pay() and the
        // second one in RefId2.
        TestSettlement s = pay(215, 1000, bank);
        s.Line.RefId2 = bank2;
        addSettlements(transfer, {s});
        out.emplace_back(60, save(transfer).TransactId);
        // A is made of two B.
        ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:a:, 1, :b:, 2)")
                    .SetInt64("a", itemA)
                    .SetInt64("b", itemB));
        TVoucherDocument assembly(70, day(3));
        assembly.AddLine(line(itemA, 1, 0, QString(), QString()));
        out.emplace_back(70, save(assembly).TransactId);
        return out;
    }
};

TEST_F(DeletionScenarios, EveryKindRemovesItsWholeVoucherAndNothingElse)
{
    const auto vouchers = everyKind();
    for (const auto& [kind, id] : vouchers) {
        // The voucher's own footprint is not empty to begin with.
        ASSERT_NE(footprint(id), kGone) << kind;
        // Taken anew in each round, because vouchers deleted in earlier rounds are already down to
        // zero rows.
        std::vector<Footprint> others;
        for (const auto& [k, other] : vouchers)
            if (other != id)
                others.push_back(footprint(other));

        // A failure at the last step (the header) undoes every step before it.
        const Footprint before = footprint(id);
        // The trigger raises an error when the header row is about to be deleted. It is created
        // and dropped within each round, since the real deletion that follows must not meet it.
        place.db().ExecScript("create temp trigger stop before delete on transactlog "
                              "begin select raise(abort, 'disk full'); end");
        {
            // Scoped to this block, so that the notice of the forced failure is not counted with
            // those of the second attempt further down.
            RecordingNotifier notices;
            EXPECT_FALSE(TdmBLL::DeleteTransaction(id, kind)) << kind;
            ASSERT_EQ(notices.notices.size(), 1u) << kind;
            EXPECT_TRUE(notices.notices[0].text.startsWith(kDeleteFailedMessage)) << kind;
        }
        place.db().ExecScript("drop trigger stop");
        EXPECT_EQ(footprint(id), before) << kind;

        ASSERT_TRUE(TdmBLL::DeleteTransaction(id, kind)) << kind;
        EXPECT_EQ(footprint(id), kGone) << kind;
        // The index i moves only past vouchers other than the deleted one, the same rule by which
        // others was filled. When kind 30 is deleted, for example, others[2] belongs to kind 40.
        size_t i = 0;
        for (const auto& [k, other] : vouchers)
            if (other != id) {
                const Footprint now = footprint(other);
                EXPECT_TRUE(now == others[i] || now == kGone) << "kind " << kind << " touched voucher " << other;
                ++i;
            }
        // Deleted already: a second attempt deletes nothing and says so.
        RecordingNotifier notices;
        // With the header gone there is nothing to match the id, so the call returns false with
        // the not-found notice and not with the general failure message.
        EXPECT_FALSE(TdmBLL::DeleteTransaction(id, kind));
        ASSERT_EQ(notices.notices.size(), 1u);
        EXPECT_EQ(notices.notices[0].text, kVoucherNotFoundMessage);
    }
    // Partner totals and notes are back to nothing.
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), Money());
    EXPECT_EQ(TdmBLL::GetPayableTotal(supplier), Money());
    EXPECT_EQ(count("select count(*) from busipart where totalcredit<>0 or totaldebt<>0"), 0);
    // Notes and prctable rows are not part of Footprint, so rows left behind there would go
    // unnoticed without these two counts.
    EXPECT_EQ(count("select count(*) from [note]"), 0);
    EXPECT_EQ(count("select count(*) from prctable"), 0);
}

TEST_F(DeletionScenarios, RefusedRightUnknownKindAndWrongKindDeleteNothing)
{
    const int64_t sale = postSale(day(2), customer, {line(itemA, 2, 1000)}).TransactId;
    const Footprint before = footprint(sale);

    // Secure mode makes the deletion look at the user's rights. ADMIN is set to N so that the
    // right stored under the kind's own number decides: 10 with N refuses a sale, 10 with Y allows
    // it.
    UseSecureMode = 1;
    UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("N"));
    UserRights.insert(QStringLiteral("10"), QStringLiteral("N"));
    {
        RecordingNotifier notices;
        EXPECT_FALSE(TdmBLL::DeleteTransaction(sale, 10));
        ASSERT_EQ(notices.notices.size(), 1u);
        EXPECT_EQ(notices.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (10)"));
    }
    UserRights.insert(QStringLiteral("10"), QStringLiteral("Y"));
    {
        RecordingNotifier notices;
        // Right 10 is granted by now, so this false result comes from the number 15 itself.
        EXPECT_FALSE(TdmBLL::DeleteTransaction(sale, 15)); // not a kind: nothing, silently
        EXPECT_TRUE(notices.notices.empty());
        EXPECT_FALSE(TdmBLL::DeleteTransaction(sale, 30)); // refused right 30 first
        UserRights.insert(QStringLiteral("30"), QStringLiteral("Y"));
        // With right 30 granted the call gets as far as comparing kinds, and the stored kind 10
        // does not match 30. The test reads the last notice because the refusal just before may
        // have left one of its own.
        EXPECT_FALSE(TdmBLL::DeleteTransaction(sale, 30)); // a sale is not a receipt
        EXPECT_EQ(notices.notices.back().text, kVoucherKindMismatchMessage);
        // Opening rows have no header: id -1 deletes none of them.
        ExecSQL(TSQLStatement("insert into payment (transactid, transacttype, amount) values (-1, 201, 100)"));
        // Payment rows may carry -1 without belonging to a voucher. Deleting by transactid alone
        // would sweep them all away, so a missing header has to stop the deletion first.
        EXPECT_FALSE(TdmBLL::DeleteTransaction(-1, 10));
        EXPECT_EQ(count("select count(*) from payment where transactid=-1"), 1);
    }
    EXPECT_EQ(footprint(sale), before);
    // The same voucher goes once right and kind agree, which shows that the refusals above left it
    // in a deletable state.
    EXPECT_TRUE(TdmBLL::DeleteTransaction(sale, 10));
}

TEST_F(DeletionScenarios, AFailureMidCascadeRollsEverythingBackAndIsShown)
{
    const PostedVoucher sale = postSale(day(2), customer, {line(itemA, 2, 1000)},
                                        {pay(201, 1000), newNote(221, 1200, "가9")});
    const Footprint before = footprint(sale.TransactId);
    // The partner's balance is kept in busipart, outside the footprint, so it is remembered here
    // and compared with the stored totalcredit after the rollback.
    const Money owed = TdmBLL::GetReceivableTotal(customer);
    // The header goes last: failing there means every earlier step must be undone.
    place.db().ExecScript("create temp trigger stop before delete on transactlog "
                          "begin select raise(abort, 'disk full'); end");
    RecordingNotifier notices;
    // Has to exist before the deletion, since it can only hold what is logged during its lifetime.
    const LogCapture log;
    EXPECT_FALSE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
    // A trigger's raise(abort) makes SQLite fail with SQLITE_CONSTRAINT, so the notice carries the
    // reason for that code. The trigger's own text, "disk full", is looked for in the log only.
    ASSERT_EQ(notices.notices.size(), 1u);
    // Why in Korean; the engine's own words in the log.
    EXPECT_EQ(notices.notices[0].text,
              kDeleteFailedMessage + QStringLiteral("\n\n") + DbFailureReason(SQLITE_CONSTRAINT));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("disk full"))) << log.Text().toStdString();
    EXPECT_EQ(footprint(sale.TransactId), before);
    EXPECT_EQ(count("select count(*) from [note]"), 1);
    EXPECT_EQ(count("select count(*) from prctable"), 1);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", customer)),
              owed);
    place.db().ExecScript("drop trigger stop");
    // Succeeding right after the failure shows that the rollback left no open transaction or
    // half-deleted rows in the way.
    EXPECT_TRUE(TdmBLL::DeleteTransaction(sale.TransactId, 10));
}

TEST_F(DeletionScenarios, LastSaleDateAndLastPriceFallBack)
{
    // Three sales of one item at rising prices: 900 on day 1, 950 on day 7 and 1000 on day 9.
    // Price and date together tell which sale an answer came from.
    const PostedVoucher first = postSale(day(1), customer, {line(itemA, 1, 900)});
    const PostedVoucher second = postSale(day(7), customer, {line(itemA, 1, 950)});
    const PostedVoucher third = postSale(day(9), customer, {line(itemA, 1, 1000)});
    TLastPrice last = TdmBLL::GetLastPrice(customer, itemA);
    ASSERT_TRUE(last.Found);
    EXPECT_EQ(last.Price, won(1000));
    EXPECT_EQ(last.PriceType, QStringLiteral("소매가"));
    EXPECT_EQ(last.Date, day(9));

    // Queries the column on every call, so the value is the stored one after each deletion and not
    // a copy from before.
    const auto lastTransact = [&] {
        return QueryString(TSQLStatement("select lasttransact from busipart where pkid=:p:").SetInt64("p", customer));
    };
    // Removing the newest sale has to recompute both values from what is left: the date goes back
    // from day 9 to day 7 and the price from 1000 to 950.
    ASSERT_TRUE(TdmBLL::DeleteTransaction(third.TransactId, 10));
    EXPECT_EQ(lastTransact(), QStringLiteral("2025-03-07"));
    last = TdmBLL::GetLastPrice(customer, itemA);
    EXPECT_EQ(last.Price, won(950));
    EXPECT_EQ(last.Date, day(7));

    // Deleting an older sale leaves the last price where it is.
    ASSERT_TRUE(TdmBLL::DeleteTransaction(first.TransactId, 10));
    EXPECT_EQ(TdmBLL::GetLastPrice(customer, itemA).Price, won(950));
    ASSERT_TRUE(TdmBLL::DeleteTransaction(second.TransactId, 10));
    // No sale is left, so lasttransact reads as an empty string and the price lookup reports Found
    // as false instead of a price of zero.
    EXPECT_EQ(lastTransact(), QString());
    EXPECT_FALSE(TdmBLL::GetLastPrice(customer, itemA).Found);

    // The purchase side reads only the purchase price kind.
    postPurchase(day(3), supplier, {line(itemA, 5, 700)});
    // The sale is a day later than the purchase and uses the same partner and item. A lookup that
    // ignored the price kind would return 1500 here instead of 700.
    postSale(day(4), supplier, {line(itemA, 1, 1500)});
    const TLastPrice bought = TdmBLL::GetLastPurchasePrice(supplier, itemA);
    ASSERT_TRUE(bought.Found);
    EXPECT_EQ(bought.Price, won(700));
    EXPECT_EQ(bought.PriceType, QString());
    // An id of 0 for the partner or the item finds no price and raises no error.
    EXPECT_FALSE(TdmBLL::GetLastPrice(0, itemA).Found);
    EXPECT_FALSE(TdmBLL::GetLastPurchasePrice(supplier, 0).Found);
}
