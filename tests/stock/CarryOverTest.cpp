/*
 * Checks the opening balances of a place: stock, partners, bank accounts, cash, notes and other
 * receivables are written through the rule classes, then read back with plain SQL from the tables
 * they land in. Stock, partner and bank rows are first made in bulk for whatever lacks one, then
 * edited by pkid with a revision number passed along. Cash, notes and other receivables are saved
 * as whole structs instead. Opening rows carry transactid -1, which tells them from the rows of
 * ordinary transactions.
 */
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/BLL.h"
#include "data/CarryOver.h"
#include "data/Errors.h"
#include "data/MoneyJournal.h"

#include <gtest/gtest.h>

using namespace stockfixture;

namespace {

// The :a: parameter stands twice in the statement, so alias and shortname get the same text. The
// tests use the returned id as busipart.pkid.
int64_t addPartner(const QString& alias)
{
    return ExecInsert(TSQLStatement("insert into busipart (alias, shortname) values (:a:, :a:)").SetString("a", alias));
}

// A received opening note of 2024-01-31, saved.
TNoteCarryOver savedNote(const QString& number, double amount, const QString& payDate, int64_t partner = 0,
                         const QString& partnerName = QString())
{
    // Kind keeps its default, which Save books as a received note. A test that wants an issued one
    // sets Kind to 222 and saves again.
    TNoteCarryOver n;
    n.Date = D("2024-01-31");
    n.NoteNumber = number;
    n.Amount = M(amount);
    n.PayDate = payDate;
    n.PartnerId = partner;
    n.PartnerName = partnerName;
    // Save fills in the ids of the rows it writes, so it must run before n is returned: callers go
    // on to use NoteId and PaymentId.
    NoteCarryOverRules::Save(n);
    return n;
}

// gtest builds this struct anew for each test. Several tests count rows or read the first one
// without a filter, so they depend on a database that starts with no opening rows.
struct CarryOver : ::testing::Test
{
    TestDatabase place;
    Options options{1, 0, 0, 0};
};

} // namespace

TEST_F(CarryOver, StockRowsAddedOnceAndEditedWithValueKindAndKey)
{
    const int64_t a = AddItem(QStringLiteral("A"));
    AddItem(QStringLiteral("B"));
    // Two items give two rows. The second call adds none although its date differs, so an item's
    // existing opening row counts whatever its date. After C is added, just that one is missing.
    EXPECT_EQ(CarryOverRules::AddMissingStockRows(D("2024-02-01")), 2);
    EXPECT_EQ(CarryOverRules::AddMissingStockRows(D("2024-02-02")), 0);
    AddItem(QStringLiteral("C"));
    EXPECT_EQ(CarryOverRules::AddMissingStockRows(D("2024-02-03")), 1);

    const int64_t pkid = QueryInteger(
        TSQLStatement("select pkid from inventorytrack where transactid=-1 and itemid=:i:").SetInt64("i", a));
    DataSet fresh = OpenDataSet(TSQLStatement("select transactdate, invtype, invtype2, inouttype, skey, quantityin "
                                              "from inventorytrack where pkid=:p:")
                                    .SetInt64("p", pkid));
    EXPECT_EQ(fresh.AsString(0), QStringLiteral("2024-02-01"));
    EXPECT_EQ(fresh.AsString(1), QStringLiteral("이월"));
    EXPECT_EQ(fresh.AsString(2), QStringLiteral("이월"));
    // A fresh row has kind 0. The first save turns it into 1 or 2, depending on the quantity.
    EXPECT_EQ(fresh.AsInt64(3), 0);
    // The key is the row's date followed by 2147483646 twice. With the date in front, keys
    // compared as text sort by day first.
    EXPECT_EQ(fresh.AsString(4), QStringLiteral("2024-02-0121474836462147483646"));

    // The value is quantity times price in whole units: 10 x 1234.5 = 12345, 0 x 500 = 0, and -3 x
    // 2.5 = -7.5, which is stored as -8. Kind is 1 for the quantity above zero and 2 for zero and
    // the negative one.
    const struct
    {
        double quantity, price;
        Money value;
        int kind;
    } cases[] = {{10, 1234.5, M(12345), 1}, {0, 500, Money(), 2}, {-3, 2.5, M(-8), 2}};
    // One variable serves all the saves of this row. Each successful save has to leave the row's
    // new revision in it, or the next pass of the loop would be refused as out of date.
    int64_t revision = 0;
    for (const auto& c : cases) {
        CarryOverRules::SaveStockRow(pkid, QStringLiteral("2024-01-01"), M(c.quantity), M(c.price), revision);
        DataSet ds = OpenDataSet(
            TSQLStatement("select stockvalue, inouttype, skey from inventorytrack where pkid=:p:").SetInt64("p", pkid));
        EXPECT_EQ(ds.AsMoney(0), c.value) << c.quantity;
        EXPECT_EQ(ds.AsInt64(1), c.kind) << c.quantity;
        // The row was made for 2024-02-01, so this shows that a save rebuilds the key from the new
        // date and does not just change transactdate.
        EXPECT_TRUE(ds.AsString(2).startsWith(QStringLiteral("2024-01-01")));
    }
    // There is no month 13, so the save must throw. The query after it shows that the row still
    // has the date of the last good save.
    EXPECT_THROW(CarryOverRules::SaveStockRow(pkid, QStringLiteral("2024-13-45"), M(1), M(1), revision), AppError);
    EXPECT_EQ(QueryString(TSQLStatement("select transactdate from inventorytrack where pkid=:p:").SetInt64("p", pkid)),
              QStringLiteral("2024-01-01"));
}

TEST_F(CarryOver, PartnerRowStoredWithTotalsFollowing)
{
    const int64_t p = addPartner(QStringLiteral("P1"));
    EXPECT_EQ(CarryOverRules::AddMissingPartnerRows(D("2024-02-01")), 1);
    EXPECT_EQ(CarryOverRules::AddMissingPartnerRows(D("2024-02-01")), 0);
    const int64_t row = QueryInteger("select pkid from receivepay where transactid=-1");
    // Nulls are planted in two of the amount columns so that the count below proves something:
    // after the save no null may be left in them or in debtd.
    ExecSQL("update receivepay set receivabled=null, debtc=null");

    int64_t revision = 0;
    CarryOverRules::SavePartnerRow(row, QStringLiteral("2024-01-01"), M(50000), Money(), revision);
    // The partner's own total must follow the opening row within the same save, with no separate
    // recalculation by the caller.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", p)), M(50000));
    EXPECT_EQ(QueryInteger("select count(*) from receivepay where receivabled is null or debtc is null or debtd is null"),
              0);

    // The text is a word, not a date. The amount of 1 passed with it must not reach the partner
    // either, so the total is read again and is still 50000.
    EXPECT_THROW(CarryOverRules::SavePartnerRow(row, QStringLiteral("어제"), M(1), Money(), revision), AppError);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", p)), M(50000));
}

TEST_F(CarryOver, BankAndCashRows)
{
    ExecSQL("insert into bankbook (alias, bankname, accountnumber) values ('B1', '은행', '1-2')");
    EXPECT_EQ(CarryOverRules::AddMissingBankRows(D("2024-02-01")), 1);
    EXPECT_EQ(CarryOverRules::AddMissingBankRows(D("2024-02-01")), 0);
    TCarryOverRows rows;
    CarryOverRules::BankRows(rows);
    ASSERT_EQ(rows.size(), 1);
    // The revision comes from the row as it was read, as a screen would do it, and goes back with
    // the edit.
    int64_t revision = rows.Row(0).Revision;
    CarryOverRules::SaveBankRow(rows.PKId(0), QStringLiteral("2024-01-31"), M(700000), revision);
    EXPECT_EQ(QueryCurrency("select amount from payment where transacttype=211 and transactid=-1"), M(700000));

    // With no opening cash stored, LoadCash returns an invalid date and PKId 0 instead of failing.
    // The caller has to set a date before saving.
    TCashCarryOver cash = CarryOverRules::LoadCash();
    EXPECT_FALSE(cash.Date.isValid());
    EXPECT_EQ(cash.PKId, 0);
    cash.Date = D("2024-01-31");
    cash.Amount = M(1000.4);
    CarryOverRules::SaveCash(cash);
    // SaveCash rounds to whole units and puts the rounded amount back into the struct, so 1000.4
    // reads 1000 without a reload.
    EXPECT_EQ(cash.Amount, M(1000));
    cash.Date = D("2024-01-30");
    cash.Amount = M(2000);
    CarryOverRules::SaveCash(cash);
    // The second save, with another date and amount, has to update the first row. A place has one
    // opening cash row, so a count of 2 would mean the balance was booked twice.
    EXPECT_EQ(QueryInteger("select count(*) from payment where transacttype=201 and transactid=-1"), 1);
    cash = CarryOverRules::LoadCash();
    EXPECT_EQ(cash.Date, D("2024-01-30"));
    EXPECT_EQ(cash.Amount, M(2000));
}

TEST_F(CarryOver, OpeningNoteWritesThreeRowsAndSwitchesKind)
{
    const int64_t p = addPartner(QStringLiteral("거래처A"));
    // The apostrophe in the note number would end a quoted SQL literal early. Reading it back
    // unchanged shows that the text went in as a value.
    TNoteCarryOver n =
        savedNote(QStringLiteral("가'1234"), 1000000, QStringLiteral("2024-04-30"), p, QStringLiteral("거래처A"));

    DataSet note = OpenDataSet(TSQLStatement("select owned, selfpublished, receivefrom, notenumber from [note] where "
                                             "pkid=:n:")
                                   .SetInt64("n", n.NoteId));
    EXPECT_TRUE(note.AsBool(0));
    EXPECT_FALSE(note.AsBool(1));
    EXPECT_EQ(note.AsString(2), QStringLiteral("거래처A"));
    EXPECT_EQ(note.AsString(3), QStringLiteral("가'1234"));
    DataSet journal = OpenDataSet("select accname, dr, cr, acctype, refname, description from receivepay2");
    EXPECT_EQ(journal.AsString(0), QStringLiteral("받을어음"));
    EXPECT_EQ(journal.AsMoney(1), M(1000000));
    EXPECT_EQ(journal.AsInt64(3), 1);
    EXPECT_EQ(journal.AsString(5), QStringLiteral("거래처A"));

    // The same struct is saved again with its ids, so the existing rows are rewritten. As an
    // issued note the amount moves from dr to cr, acctype goes from 1 to 2 and the account name
    // changes; the journal still holds one row.
    n.Kind = 222;
    NoteCarryOverRules::Save(n);
    EXPECT_EQ(QueryInteger("select transacttype from payment"), 222);
    DataSet issued = OpenDataSet("select accname, dr, cr, acctype from receivepay2");
    EXPECT_EQ(issued.AsString(0), QStringLiteral("지급어음"));
    EXPECT_EQ(issued.AsMoney(1), Money());
    EXPECT_EQ(issued.AsMoney(2), M(1000000));
    EXPECT_EQ(issued.AsInt64(3), 2);
    EXPECT_EQ(QueryInteger("select count(*) from receivepay2"), 1);

    // Delete takes the payment's id, not the note's. No other payment refers to this note, so all
    // three rows go.
    NoteCarryOverRules::Delete(n.PaymentId);
    for (const char* table : {"payment", "receivepay2", "[note]"})
        EXPECT_EQ(QueryInteger(TSQLStatement(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table)))),
                  0)
            << table;
}

TEST_F(CarryOver, AnOpeningNoteUsedLaterKeepsItsNoteWhenDeleted)
{
    const TNoteCarryOver n = savedNote(QStringLiteral("N1"), 300000, QStringLiteral("2024-03-31"));
    // A later purchase passed it on.
    ExecSQL(TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid) "
                          "values (50, '2024-02-10', 223, 0, 300000, :n:)")
                .SetInt64("n", n.NoteId));
    // The payment was inserted with plain SQL, so the note's state has to be worked out again by
    // hand before Delete looks at it.
    TdmBLL::RebuildNoteState(n.NoteId);

    NoteCarryOverRules::Delete(n.PaymentId);
    EXPECT_EQ(QueryInteger("select count(*) from payment where transactid=-1"), 0);
    EXPECT_EQ(QueryInteger("select count(*) from receivepay2 where transactid=-1"), 0);
    // The note row must outlive its opening payment because payment 50 still points to it through
    // refid. It is no longer marked as owned.
    DataSet note = OpenDataSet(TSQLStatement("select notenumber, owned from [note] where pkid=:n:").SetInt64("n", n.NoteId));
    ASSERT_FALSE(note.Eof());
    EXPECT_EQ(note.AsString(0), QStringLiteral("N1"));
    EXPECT_FALSE(note.AsBool(1));
}

// A received opening note that a later payment passed on to a supplier: saving the opening row
// again (a new amount) keeps the endorsement the payment wrote.
TEST_F(CarryOver, SavingAnOpeningNoteAgainKeepsALaterEndorsement)
{
    const int64_t customer = addPartner(QStringLiteral("거래처A"));
    const int64_t supplier = addPartner(QStringLiteral("매입처B"));
    const TNoteCarryOver n =
        savedNote(QStringLiteral("N1"), 300000, QStringLiteral("2024-03-31"), customer, QStringLiteral("거래처A"));
    ExecSQL(TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid) "
                          "values (50, '2024-02-10', 223, :s:, 300000, :n:)")
                .SetInt64("s", supplier)
                .SetInt64("n", n.NoteId));
    ExecSQL(TSQLStatement("update [note] set transfertoid=:s:, transferto='매입처B', transferdate='2024-02-10' "
                          "where pkid=:n:")
                .SetInt64("s", supplier)
                .SetInt64("n", n.NoteId));
    TdmBLL::RebuildNoteState(n.NoteId);

    // Loaded afresh because the note row has changed since n was saved; n knows nothing of the
    // endorsement.
    TNoteCarryOver again = NoteCarryOverRules::Load(n.PaymentId);
    again.Amount = M(350000);
    again.PayDate = QStringLiteral("2024-04-30");
    NoteCarryOverRules::Save(again);
    TNoteRecord note;
    // GetNoteRecord looks the note up by the PKId already in the record and fills in the rest.
    note.PKId = n.NoteId;
    ASSERT_TRUE(TdmBLL::GetNoteRecord(note));
    EXPECT_EQ(note.Amount, M(350000));
    EXPECT_EQ(note.PayDate, QStringLiteral("2024-04-30"));
    EXPECT_EQ(note.ReceiveFromId, customer);
    EXPECT_EQ(note.TransferToId, supplier);
    EXPECT_EQ(note.TransferTo, QStringLiteral("매입처B"));
    EXPECT_EQ(note.TransferDate, QStringLiteral("2024-02-10"));
    EXPECT_TRUE(note.Expired);
}

TEST_F(CarryOver, OtherReceivablesAreKeyedByTheirSide)
{
    // Fixed ids let the test write RefId 7 and 8 directly.
    ExecSQL("insert into busipart (pkid, alias, shortname) values (7, 'P7', '칠번'), (8, 'P8', '팔번')");
    TEtcCarryOver loan;
    loan.AccName = QStringLiteral("대여금");
    loan.RefType = 1;
    loan.RefId = 7;
    loan.RefAlias = QStringLiteral("P7");
    loan.RefName = QStringLiteral("칠번");
    loan.Date = QStringLiteral("2024-01-31");
    loan.Amount = M(1000);
    EtcCarryOverRules::Insert(loan);
    // Account, reference and side are the same as in the row just stored, so a second insert is
    // refused instead of doubling the amount.
    EXPECT_THROW(EtcCarryOverRules::Insert(loan), AppError);

    TEtcCarryOver payable = loan;
    // Only the side and the amount differ from the loan. The insert passes, so AccType is part of
    // the key.
    payable.AccType = 2;
    payable.Amount = M(500);
    EtcCarryOverRules::Insert(payable); // the same group and partner on the other tab

    TEtcCarryOver changed = payable;
    changed.Amount = M(600);
    // The first argument says which stored row is meant, the second what it becomes. The loan on
    // side 1 shares account and partner and must keep its 1000.
    EtcCarryOverRules::Update(payable, changed);
    EXPECT_EQ(EtcCarryOverRules::List(1)[0].Amount, M(1000));
    EXPECT_EQ(EtcCarryOverRules::List(2)[0].Amount, M(600));
    DataSet side2 = OpenDataSet("select dr, cr, description, bal from receivepay2 where acctype=2");
    EXPECT_EQ(side2.AsMoney(0), Money());
    EXPECT_EQ(side2.AsMoney(1), M(600));
    EXPECT_EQ(side2.AsString(2), QStringLiteral("초기이월"));

    // Moving the row to another partner rewrites it under the new key.
    TEtcCarryOver moved = changed;
    moved.RefId = 8;
    EtcCarryOverRules::Update(changed, moved);
    EXPECT_EQ(QueryInteger("select refid from receivepay2 where acctype=2"), 8);

    EtcCarryOverRules::Delete(moved);
    EXPECT_TRUE(EtcCarryOverRules::List(2).empty());
    ASSERT_EQ(EtcCarryOverRules::List(1).size(), 1u);
    EXPECT_EQ(EtcCarryOverRules::List(1)[0].RefId, 7);

    // Opening notes belong to the note screen.
    ExecSQL("insert into receivepay2 (transactid, accname, acctype, reftype, refid, dr, cr) values (-1, '받을어음', 1, 4, "
            "3, 10, 0)");
    // The added row has the same transactid and acctype as the loan, yet the list must still hold
    // one entry.
    EXPECT_EQ(EtcCarryOverRules::List(1).size(), 1u);
}
