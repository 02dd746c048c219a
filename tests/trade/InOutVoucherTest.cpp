/*
 * Saves income/expense vouchers through TVoucherDocument and reads the database back to see what
 * each save left there. The tests insert an account with account(), fill the document's InOut
 * part, add settlement lines, save, then compare journal rows as flat strings through journalOf().
 * Some go on to reload, re-date or delete the voucher, because those paths must undo or move what
 * the first save wrote. An account has to be inserted before the voucher that names it, since the
 * voucher holds its key.
 */
#include "data/PostingFixture.h"

#include "data/Errors.h"

using InOutVoucherTest = PostingFixture;

namespace {

// The voucher's journal rows as "acctype|accname|reftype|refid|refalias|refname|dr|cr|description",
// in key order.
std::vector<QString> journalOf(int64_t transactId)
{
    std::vector<QString> rows;
    // The order by decides how expected vectors are laid out: a row with reftype 0 comes before a
    // card row (3) or a note row (4). transactdate is fetched but left out of the text, so these
    // comparisons say nothing about dates.
    DataSet ds = OpenDataSet(TSQLStatement("select acctype, accname, reftype, refid, refalias, refname, dr, cr, description, "
                                           "transactdate from receivepay2 where transactid=:t: order by reftype, refid, accname")
                                 .SetInt64("t", transactId));
    // The last five values go in through one arg call, which replaces its markers in a single
    // pass, so a percent sign inside a name or description is not taken for a marker.
    for (; !ds.Eof(); ds.Next())
        rows.push_back(QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                           .arg(ds.AsInteger(0))
                           .arg(ds.AsString(1))
                           .arg(ds.AsInteger(2))
                           .arg(ds.AsInt64(3))
                           .arg(ds.AsString(4), ds.AsString(5), ds.AsMoney(6).format(0, false), ds.AsMoney(7).format(0, false),
                                ds.AsString(8)));
    return rows;
}

// Inserts an account and returns its new key for InOut.AccountId. The tests pass inoutType 1 for
// expense and 0 for income; acct picks the journal side, and refType says what kind of item RefId
// points to. Name comes back as the description of the account's journal row.
int64_t account(const QString& group, const QString& name, int inoutType, int acct, int refType)
{
    return ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, amounttransfer, inouttype, acct, "
                                    "reftype, sysrec) values ('A', :g:, :n:, 0, :t:, :a:, :r:, 0)")
                          .SetString("g", group)
                          .SetString("n", name)
                          .SetInt64("t", inoutType)
                          .SetInt64("a", acct)
                          .SetInt64("r", refType));
}

} // namespace

// What each kind of account posts, with the related item it names.
TEST_F(InOutVoucherTest, AccountRowFollowsTheAccountsCodeAndRelatedItem)
{
    // Odd acct codes debit and even ones credit, except the payable pair, where 3 credits and 4
    // debits. All cases are inserted with inouttype 1, yet acct 6 still posts 5000 as a credit, so
    // the side follows acct and not the account's type.
    struct Case
    {
        const char* name;
        int acct, refType;
        // %1 stands for the supplier's key, which is known only at run time and filled in below.
        const char* journal; // empty: no account row
    } cases[] = {
        {"none", 0, 1, ""},
        {"receivable up", 1, 1, "1|그룹|1|%1|O'N|O'Neil 무역|5000|0|항목"},
        {"receivable down", 2, 1, "1|그룹|1|%1|O'N|O'Neil 무역|0|5000|항목"},
        {"payable up", 3, 1, "2|그룹|1|%1|O'N|O'Neil 무역|0|5000|항목"},
        {"payable down", 4, 1, "2|그룹|1|%1|O'N|O'Neil 무역|5000|0|항목"},
        {"expense", 5, 1, "0|그룹|1|%1|O'N|O'Neil 무역|5000|0|항목"},
        {"income", 6, 1, "0|그룹|1|%1|O'N|O'Neil 무역|0|5000|항목"},
    };
    for (const Case& c : cases) {
        TVoucherDocument doc(kInOutVoucher, day(3));
        doc.InOut.AccountId = account(QStringLiteral("그룹"), QStringLiteral("항목"), 1, c.acct, c.refType);
        doc.InOut.RefId = supplier;
        // The apostrophe in alias and name must come back unchanged from both the journal and the
        // inout row.
        doc.InOut.RefAlias = QStringLiteral("O'N");
        doc.InOut.RefName = QStringLiteral("O'Neil 무역");
        doc.InOut.Amount = won(5000);
        // A 202 line adds no journal row of its own, so a case yields one row at most.
        addSettlements(doc, {pay(202, 5000)});
        const PostedVoucher v = save(doc);
        const QString expected = QString::fromUtf8(c.journal);
        EXPECT_EQ(journalOf(v.TransactId),
                  expected.isEmpty() ? std::vector<QString>{} : std::vector<QString>{expected.arg(supplier)})
            << c.name;
        DataSet in = OpenDataSet(TSQLStatement("select inoutaccountid, reftype, refid, refalias, refname, amount, transactdate "
                                               "from inout where transactid=:t:")
                                     .SetInt64("t", v.TransactId));
        EXPECT_EQ(in.AsInt64(0), doc.InOut.AccountId) << c.name;
        // The document is never given a reftype here; the 1 comes from the account.
        EXPECT_EQ(in.AsInteger(1), 1) << c.name;
        EXPECT_EQ(in.AsString(4), QStringLiteral("O'Neil 무역")) << c.name;
        EXPECT_EQ(in.AsMoney(5), won(5000)) << c.name;
        EXPECT_EQ(in.AsString(6), QStringLiteral("2025-03-03")) << c.name;
    }
}

// Two card lines of one card, and a card account naming that card, make one journal row.
TEST_F(InOutVoucherTest, LinesOfOneKeyAddUpToOneJournalRow)
{
    TVoucherDocument doc(kInOutVoucher, day(4));
    doc.InOut.AccountId = account(QStringLiteral("판매관리비"), QStringLiteral("소모품비"), 1, 5, 0);
    doc.InOut.Amount = won(30000);
    // Both lines share the card's key, so 10000 + 20000 must arrive as one credit of 30000.
    addSettlements(doc, {pay(232, 10000, card), pay(232, 20000, card)});
    const PostedVoucher v = save(doc);
    EXPECT_EQ(journalOf(v.TransactId),
              (std::vector<QString>{QStringLiteral("0|판매관리비|0|0|||30000|0|소모품비"),
                                    QStringLiteral("2|카드채무|3|%1|C1|신한카드|0|30000|").arg(card)}));

    // An account whose related item is the card itself posts on the card's key too.
    TVoucherDocument back(kInOutVoucher, day(5));
    // Group name, acct 4 and reftype 3 give the account row the same key as a 232 line on this
    // card.
    back.InOut.AccountId = account(QStringLiteral("카드채무"), QStringLiteral("카드대금 결제"), 1, 4, 3);
    back.InOut.RefId = card;
    back.InOut.RefName = QStringLiteral("신한카드");
    back.InOut.Amount = won(1000);
    // Paying 400 against an amount of 1000 keeps the two sides apart in the merged row: 1000 debit
    // from the account, 400 credit from the card line.
    addSettlements(back, {pay(232, 400, card)});
    const PostedVoucher w = save(back);
    // The merged row carries the account's texts: its description is set, and the alias is empty
    // because RefAlias was not filled, where a card line alone gives C1.
    EXPECT_EQ(journalOf(w.TransactId),
              std::vector<QString>{QStringLiteral("2|카드채무|3|%1||신한카드|1000|400|카드대금 결제").arg(card)});
}

// A note received on an income voucher comes from the related item; one endorsed on an expense
// voucher goes to it; the journal rows name the note's new key.
TEST_F(InOutVoucherTest, NoteLinesTakeTheRelatedTextAndTheirNewKeys)
{
    const int64_t income = account(QStringLiteral("잡이익"), QStringLiteral("임대료"), 0, 6, 2);
    TVoucherDocument in(kInOutVoucher, day(6));
    in.InOut.AccountId = income;
    in.InOut.RefId = employee;
    in.InOut.RefName = QStringLiteral("김영업");
    in.InOut.Amount = won(7000);
    addSettlements(in, {newNote(221, 7000, QStringLiteral("가'001"))});
    const PostedVoucher v = save(in);
    // Asserted, not just expected, because the next line indexes the vector.
    ASSERT_EQ(v.NoteIds.size(), 1u);
    const int64_t note = v.NoteIds[0];
    ASSERT_GT(note, 0);
    DataSet n = OpenDataSet(
        TSQLStatement("select notenumber, receivefromid, receivefrom, receivedate, owned from [note] where pkid=:n:")
            .SetInt64("n", note));
    EXPECT_EQ(n.AsString(0), QStringLiteral("가'001"));
    // RefId is the employee, yet receivefromid stays 0 and the note keeps the name alone.
    EXPECT_EQ(n.AsInt64(1), 0);
    EXPECT_EQ(n.AsString(2), QStringLiteral("김영업"));
    EXPECT_EQ(n.AsString(3), QStringLiteral("2025-03-06"));
    EXPECT_TRUE(n.AsBool(4));
    // The account row is described by the account's name, the note row by the related name, with
    // the note's number as its refname.
    EXPECT_EQ(journalOf(v.TransactId),
              (std::vector<QString>{QStringLiteral("0|잡이익|2|%1||김영업|0|7000|임대료").arg(employee),
                                    QStringLiteral("1|받을어음|4|%1||가'001|7000|0|김영업").arg(note)}));

    TVoucherDocument out(kInOutVoucher, day(8));
    out.InOut.AccountId = account(QStringLiteral("판매관리비"), QStringLiteral("임차료"), 1, 5, 0);
    out.InOut.RefName = QStringLiteral("건물주 '갑'"); // typed, nothing chosen
    out.InOut.Amount = won(7000);
    // The third argument is the note received above, so this line hands on an existing note
    // instead of creating one.
    addSettlements(out, {pay(223, 7000, note)});
    const PostedVoucher w = save(out);
    DataSet t = OpenDataSet(
        TSQLStatement("select transfertoid, transferto, transferdate, owned, expired from [note] where pkid=:n:")
            .SetInt64("n", note));
    EXPECT_EQ(t.AsString(1), QStringLiteral("건물주 '갑'"));
    EXPECT_EQ(t.AsString(2), QStringLiteral("2025-03-08"));
    EXPECT_FALSE(t.AsBool(3));
    EXPECT_TRUE(t.AsBool(4));
    // Index 1 is the note row, since the account row has reftype 0 and sorts first. Its 7000
    // credit offsets the debit posted on the same key at receipt.
    EXPECT_EQ(journalOf(w.TransactId)[1], QStringLiteral("1|받을어음|4|%1||가'001|0|7000|건물주 '갑'").arg(note));

    // Deleting the endorsement line gives the note back.
    TVoucherDocument again = TVoucherDocument::Load(w.TransactId);
    again.DeleteSettlement(again.Settlements().at(0).PKId);
    again.Save();
    EXPECT_TRUE(QueryInteger(TSQLStatement("select owned from [note] where pkid=:n:").SetInt64("n", note)) != 0);
}

// An account named like a note event posts the chosen note's face value and marks the note;
// without a note chosen it posts the voucher's amount on no note.
TEST_F(InOutVoucherTest, NoteEventAccountPostsTheFaceValue)
{
    // The lambda is called at once, so its local doc does not clash with the one declared below.
    const PostedVoucher sale =
        [&] {
            TVoucherDocument doc(kSaleVoucher, day(1));
            doc.SetPartner(customer);
            doc.AddLine(line(itemA, 1, 1000000));
            addSettlements(doc, {newNote(221, 1000000, QStringLiteral("마0001"))});
            return save(doc);
        }();
    const int64_t note = sale.NoteIds.at(0);
    const int64_t cleared = account(QStringLiteral("받을어음"), QStringLiteral("받을어음 만기상환"), 0, 2, 4);

    TVoucherDocument doc(kInOutVoucher, day(20));
    doc.InOut.AccountId = cleared;
    doc.InOut.RefId = note;
    // Set 10000 below the note's face value, so the 1000000 credit expected below can only come
    // from the note.
    doc.InOut.Amount = won(990000);
    addSettlements(doc, {pay(213, 990000, bank)});
    const PostedVoucher v = save(doc);
    EXPECT_EQ(journalOf(v.TransactId),
              std::vector<QString>{QStringLiteral("1|받을어음|4|%1||마0001|0|1000000|받을어음 만기상환").arg(note)});
    EXPECT_TRUE(QueryInteger(TSQLStatement("select cleared from [note] where pkid=:n:").SetInt64("n", note)) != 0);
    // Only RefId was set, so the refname must have been looked up from the note.
    EXPECT_EQ(QueryString(TSQLStatement("select refname from inout where transactid=:t:").SetInt64("t", v.TransactId)),
              QStringLiteral("마0001"));

    // Deleted from the journal: its rows go and the note is held again.
    ASSERT_TRUE(TdmBLL::DeleteInOut(v.TransactId));
    EXPECT_TRUE(journalOf(v.TransactId).empty());
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inout where transactid=:t:").SetInt64("t", v.TransactId)), 0);
    EXPECT_EQ(QueryInteger(TSQLStatement("select cleared from [note] where pkid=:n:").SetInt64("n", note)), 0);

    // Same account without a RefId: the row keeps reftype 4 but has refid 0, and the amount is the
    // voucher's 5000.
    TVoucherDocument none(kInOutVoucher, day(21));
    none.InOut.AccountId = cleared;
    none.InOut.Amount = won(5000);
    addSettlements(none, {pay(201, 5000)});
    const PostedVoucher w = save(none);
    EXPECT_EQ(journalOf(w.TransactId), std::vector<QString>{QStringLiteral("1|받을어음|4|0|||0|5000|받을어음 만기상환")});
}

// A voucher without an account still keeps its income/expense row (type −1) and posts no account
// row; a note line without a note is refused and the whole save rolled back.
TEST_F(InOutVoucherTest, WithoutAccountAndRefusedNoteLine)
{
    TVoucherDocument doc(kInOutVoucher, day(9));
    doc.InOut.Amount = won(100);
    addSettlements(doc, {pay(201, 100)});
    const PostedVoucher v = save(doc);
    EXPECT_EQ(QueryInteger(TSQLStatement("select reftype from inout where transactid=:t:").SetInt64("t", v.TransactId)), -1);
    EXPECT_TRUE(journalOf(v.TransactId).empty());

    // Joins the row counts of five tables into one string such as 3/3/4/2/0, so a single
    // comparison shows whether a refused save left a row in any of them.
    const auto counts = [] {
        return QueryString(TSQLStatement("select (select count(*) from transactlog) || '/' || (select count(*) from inout) "
                                         "|| '/' || (select count(*) from payment) || '/' || (select count(*) from receivepay2) "
                                         "|| '/' || (select count(*) from [note])"));
    };
    const QString before = counts();
    TVoucherDocument bad(kInOutVoucher, day(9));
    bad.InOut.AccountId = account(QStringLiteral("판매관리비"), QStringLiteral("소모품비"), 1, 5, 0);
    bad.InOut.Amount = won(300);
    // The first line is valid and the two add up to the 300 amount, which leaves the note key 0 on
    // the second as the cause of the refusal.
    addSettlements(bad, {pay(202, 100), pay(223, 200, 0)});
    EXPECT_THROW(bad.Save(), AppError);
    EXPECT_EQ(counts(), before);
    // A default QDate is invalid, and that too must stop the save before any row remains.
    TVoucherDocument undated(kInOutVoucher, QDate());
    addSettlements(undated, {pay(201, 100)});
    EXPECT_THROW(undated.Save(), AppError);
    EXPECT_EQ(counts(), before);
    // The failed save must leave the document as it was: still new, with both lines.
    EXPECT_TRUE(bad.IsNew());
    EXPECT_EQ(bad.Settlements().size(), 2u);
}

// Changing the date alone re-dates the header, the income/expense row, the lines and the journal.
TEST_F(InOutVoucherTest, DateChangeRedatesEverything)
{
    TVoucherDocument doc(kInOutVoucher, day(10));
    doc.InOut.AccountId = account(QStringLiteral("판매관리비"), QStringLiteral("소모품비"), 1, 5, 0);
    doc.InOut.Amount = won(3000);
    // The 202 line posts nothing and the card line does, so with the account row the journal has
    // two rows to re-date.
    addSettlements(doc, {pay(202, 1000), pay(232, 2000, card)});
    const PostedVoucher v = save(doc);
    TVoucherDocument loaded = TVoucherDocument::Load(v.TransactId);
    EXPECT_EQ(loaded.InOut.AccountId, doc.InOut.AccountId);
    loaded.SetDate(day(12));
    loaded.Save();
    // Collects the distinct dates from the four tables into one string. If one table kept the old
    // date, the result would hold both 2025-03-10 and 2025-03-12 and the comparison would fail.
    EXPECT_EQ(QueryString(TSQLStatement("select group_concat(distinct d) from (select entered d from transactlog where pkid=:t: "
                                        "union all select transactdate from inout where transactid=:t: union all select "
                                        "transactdate from payment where transactid=:t: union all select transactdate from "
                                        "receivepay2 where transactid=:t:)")
                              .SetInt64("t", v.TransactId)),
              QStringLiteral("2025-03-12"));
    // An empty journal would pass the date check unnoticed, so the count confirms that both rows
    // are still there and were not doubled.
    EXPECT_EQ(journalOf(v.TransactId).size(), 2u);
}
