/*
 * Runs one parameterized test over a table of stored rows. For each case the test stores a
 * document, deletes the master it names, confirms the row unchanged through its own window, and
 * compares a text dump of the tables from before and after the confirmation. The case table holds
 * plain lambdas and queries; the fixture supplies the posting and deleting helpers they call.
 * Control passes through modal dialogs, so the answer to a dialog is set up before the call that
 * opens it.
 */
#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "data/CarryOver.h"
#include "data/MoneyJournal.h"
#include "data/SettlementKinds.h"
#include "masters/BusiPartRules.h"
#include "masters/BusinessPartnerMain.h"
#include "masters/EmployeeRules.h"
#include "masters/ItemMain.h"
#include "masters/ItemRules.h"
#include "money/MoneyMasters.h"
#include "money/SettlementDialogs.h"
#include "stock/CarryOverWindows.h"

#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

// A stored settlement line or opening row whose master (partner, bank account, card, employee,
// item) was deleted through its list since: opened in its dialog or screen and confirmed
// unchanged, it stores what it stored before, the master's id and name included.

class StoredMasters;

namespace {

// One row of the case table. The test runs make, deleteMaster and confirm in that order: the
// result of make is handed to confirm, and the result of deleteMaster is compared with what the
// named query returns at the end.
struct StoredCase
{
    // Shown through PrintTo when a case fails. It is free text with spaces and commas, so it
    // cannot serve as the test's name.
    const char* name;
    // Stores the document; returns what to open (a voucher id; 0 for an opening screen's row).
    std::function<int64_t(StoredMasters&)> make;
    // Deletes the master as its list does; returns the id the stored row must still name.
    std::function<int64_t(StoredMasters&)> deleteMaster;
    // Opens the stored row in its window and confirms it unchanged.
    std::function<void(int64_t stored)> confirm;
    // The id the stored row names.
    const char* named;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StoredCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os)
{
    *os << c.name;
}

// Every stored row a dialog or screen of this side writes, without the revisions its saves raise;
// a row a line.
std::string stored()
{
    // Each query is ordered, so two dumps can be compared as text. Notes and log rows include
    // their pkid, so one deleted and inserted again under a new id shows as a difference. Payment
    // lines are only sorted by pkid, so a line rewritten under another pkid still compares equal.
    // Of inventorytrack only the opening rows, transactid -1, are read.
    static const char* const queries[] = {
        "select transactid, transacttype, transactdate, busipartid, amount, refid, refid2, opposite from payment "
        "order by transactid, transacttype, pkid",
        "select transactid, transactdate, accname, reftype, refid, refalias, refname, dr, cr, description, acctype "
        "from receivepay2 order by transactid, accname, reftype, refid",
        "select pkid, notenumber, amount, paydate, receivefromid, receivefrom, receivedate, transfertoid, transferto, "
        "transferdate, owned, selfpublished, expired, cleared, dishonored, discounted from [note] order by pkid",
        "select transactid, busipartid, transactdate, receivablec, receivabled, debtc, debtd from receivepay "
        "order by transactid, busipartid",
        "select itemid, transactdate, quantityin, unitprice, stockvalue from inventorytrack where transactid=-1 "
        "order by itemid",
        "select pkid, busipartid, busipartname, inchargeid, inchargename from transactlog order by pkid",
    };
    QStringList rows;
    // The rows of all the queries go into one list in the order of the array. A query that finds
    // nothing adds nothing, so a row that vanishes makes the later text shorter and the comparison
    // fails.
    for (const char* sql : queries)
        for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next()) {
            QStringList values;
            for (int i = 0; i < ds.FieldCount(); ++i)
                values.append(ds.AsString(i));
            rows.append(values.join(u'|'));
        }
    // A std::string lets GoogleTest print both dumps readably, line by line, when they differ.
    return rows.join(u'\n').toStdString();
}

// Presses OK in the dialog D that opens next; one that stays open (its save refused) is a failure
// and is cancelled so the call returns.
template <class D>
void confirmNext()
{
    // The handler has to be set before the call that opens the dialog, because a modal dialog does
    // not give control back to the caller until it closes.
    onModal<QDialog>([](QDialog* d) {
        // With D = QDialog this accepts any dialog, which suits settlement lines of different
        // kinds; the opening screens name their editor class, so there a wrong dialog fails the
        // test.
        EXPECT_NE(dynamic_cast<D*>(d), nullptr) << d->metaObject()->className();
        d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        // The click runs the OK handler before it returns, and an accepted dialog is hidden by
        // then. One still visible has refused the save.
        if (d->isVisible()) {
            ADD_FAILURE() << "the dialog refused to store the row unchanged";
            d->reject();
        }
    });
}

// Every settlement line of the stored voucher through its dialog, confirmed, then the voucher saved.
void confirmSettlements(int64_t transactId)
{
    // The keys are copied out first, so no loop is running over Settlements() while
    // EditSettlementLine works on the same document.
    TVoucherDocument doc = TVoucherDocument::Load(transactId);
    std::vector<int64_t> keys;
    for (const TSettlementLine& s : doc.Settlements())
        keys.push_back(s.PKId);
    // A voucher without lines would otherwise pass with nothing confirmed. ASSERT leaves only this
    // helper; the test goes on with its comparisons and is still reported as failed.
    ASSERT_FALSE(keys.empty());
    for (int64_t key : keys) {
        // One handler answers one dialog, so it is set again for each line.
        confirmNext<QDialog>();
        EXPECT_TRUE(EditSettlementLine(nullptr, doc, key));
    }
    doc.Save();
}

// The id goes unused: an opening row belongs to no voucher and is found by being the only row on
// the screen. EditNoteCarryOver takes no row argument, so the current cell is set before the call.
void confirmOpeningNote(int64_t)
{
    TfrmNoteTransfer screen;
    screen.Reload();
    ASSERT_EQ(screen.DataView->rowCount(), 1);
    screen.DataView->setCurrentCell(0, 0);
    confirmNext<TfrmNoteTransferEditor>();
    screen.EditNoteCarryOver();
}

// Works as confirmOpeningNote does, on the screen for the other opening receivables. It too relies
// on the case having stored exactly one row.
void confirmOpeningEtc(int64_t)
{
    TfrmReceivePayEtcTransfer screen;
    screen.Reload();
    ASSERT_EQ(screen.grid1->rowCount(), 1);
    screen.grid1->setCurrentCell(0, 0);
    confirmNext<TfrmReceivePayEtcTransferEditor>();
    screen.Edit();
}

// The grid's first row whose amount column is typed again as it stands.
std::function<void(int64_t)> confirmGridRow(TCarryOverGridConfig (*config)(), int amountColumn)
{
    // The config is kept as a function pointer and called only when the case runs. kCases is
    // filled during static initialization, before main, so building a screen's configuration there
    // would be too early.
    return [config, amountColumn](int64_t) {
        TfrmCarryOverGrid screen(config());
        screen.Open();
        ASSERT_EQ(screen.RowCount(), 1);
        // The text goes back in exactly as the grid shows it, so the value passes through display
        // formatting and parsing and must come out the same.
        EXPECT_TRUE(screen.Edit(0, amountColumn, screen.Text(0, amountColumn)));
    };
}

} // namespace

// Declared in the global namespace to match the forward declaration that StoredCase uses. The
// public using-declarations open these fixture members to the lambdas in kCases and to bankLine,
// which are not members themselves.
class StoredMasters : public PostingFixture, public ::testing::WithParamInterface<StoredCase>
{
public:
    using PostingFixture::cardPay;
    using PostingFixture::newNote;
    using PostingFixture::pay;
    using PostingFixture::won;
    using PostingFixture::bank;
    using PostingFixture::bank2;
    using PostingFixture::card;
    using PostingFixture::customer;
    using PostingFixture::employee;
    using PostingFixture::itemA;
    using PostingFixture::supplier;

    // A receipt is posted for the customer and a payment for the supplier, so a case that deletes
    // the voucher's partner has to delete the matching one. Both are dated day 3, after the day 1
    // of heldNote, so a note is received before it is used.
    int64_t receipt(const TestSettlement& line) { return postMoney(30, day(3), customer, {line}).TransactId; }
    int64_t payment(const TestSettlement& line) { return postMoney(40, day(3), supplier, {line}).TransactId; }
    // A note received from the customer and still held.
    int64_t heldNote()
    {
        // The note arrives on a voucher of its own. Cases that use it therefore store two
        // vouchers, and only the later one is opened and confirmed; at(0) throws if the posting
        // made no note.
        return postMoney(30, day(1), customer, {newNote(kNoteReceived, 300000, QStringLiteral("가0001"))}).NoteIds.at(0);
    }
    // Both kinds name the customer, so the issued note's case deletes the customer too, not the
    // supplier. The partner name contains an apostrophe, the SQL quote character, which has to
    // survive being stored and stored again. The 0 returned stands for "no voucher to open".
    int64_t openingNote(int kind)
    {
        TNoteCarryOver n;
        n.Kind = kind;
        n.Date = QDate(2025, 1, 1);
        n.NoteNumber = QStringLiteral("이0001");
        n.Amount = won(800000);
        n.PayDate = QStringLiteral("2025-06-30");
        n.PartnerId = customer;
        n.PartnerName = QStringLiteral("한빛's 상사");
        NoteCarryOverRules::Save(n);
        return 0;
    }
    // refType says which kind of master refId belongs to. The alias and name are stored in the row
    // beside the id, and the dump reads all three, so a confirmation that blanked or replaced any
    // of them would show.
    int64_t openingEtc(int refType, int64_t refId, const QString& alias, const QString& name)
    {
        TEtcCarryOver r;
        r.AccName = QStringLiteral("가지급금");
        r.RefType = refType;
        r.RefId = refId;
        r.RefAlias = alias;
        r.RefName = name;
        r.Date = QStringLiteral("2025-01-01");
        r.Amount = won(40000);
        EtcCarryOverRules::Insert(r);
        return 0;
    }

    // Hands the id back so that a case can return it directly as the id the stored row must still
    // name.
    int64_t deletePartner(int64_t id)
    {
        TMasterTable partners(BusiPartTableSpec());
        partners.Open();
        DeleteBusiPartRow(partners, id);
        return id;
    }
    // The same master value picks both the table and the delete rule, so the two cannot disagree.
    int64_t deleteMoneyMaster(MoneyMaster master, int64_t id)
    {
        TMasterTable table(MoneyMasterTableSpec(master));
        table.Open();
        DeleteMoneyMaster(master, table, id);
        return id;
    }
    int64_t deleteEmployee(int64_t id)
    {
        TMasterTable employees(EmployeeTableSpec());
        employees.Open();
        DeleteEmployeeRow(employees, id);
        return id;
    }
    // "모든 … 삭제" of the list: every row it shows.
    static void deleteAllShown(const TMasterListDescription& list)
    {
        // The list's own description supplies the table and both delete arguments, so the rows are
        // removed under that list's rules. Nothing is returned; the calling case returns the id to
        // look for.
        TMasterTable table(list.Table);
        table.Open();
        table.DeleteAllShown(list.DeleteAllAlso, list.DeleteAllKeeps);
    }

    // Collects the notices raised during the test, which reads them at the end.
    RecordingNotifier notifier;
};

// For "cash in", make posts 10000 from the customer and returns the voucher's id, deleteMaster
// removes the customer and returns its id, confirm opens and saves the voucher, and busipartid of
// the 201 line must still be that customer's id.
TEST_P(StoredMasters, ConfirmedUnchangedStoresWhatItStored)
{
    const StoredCase& c = GetParam();
    const int64_t opened = c.make(*this);
    const int64_t master = c.deleteMaster(*this);
    // Taken after the deletion, so that whatever the deletion itself changes is not blamed on the
    // confirmation.
    const std::string before = stored();
    c.confirm(opened);
    EXPECT_EQ(stored(), before);
    // The dumps alone would agree if the deletion had already cleared the id, since both come
    // after it. This check catches that; a missing row gives the default 0, which matches no
    // master's id.
    EXPECT_EQ(QueryIntegerDef(TSQLStatement(c.named), 0), master);
    // An unchanged confirmation should have nothing to tell the user, so each notice counts as a
    // failure and its text is reported.
    for (const auto& n : notifier.notices)
        ADD_FAILURE() << n.text.toStdString();
}

namespace {

using F = StoredMasters;

// Builds a 50000 line on f.bank and adds what its kind needs: a transfer gets bank2 as its second
// account, and bank in and bank out get the other side's account text. Only bank out is posted as
// a payment; the remaining kinds go on a receipt.
int64_t bankLine(F& f, int kind)
{
    TestSettlement s = F::pay(kind, 50000, f.bank);
    if (kind == kBankTransfer)
        s.Line.RefId2 = f.bank2;
    if (kind == kBankIn || kind == kBankOut)
        s.Line.Opposite = QStringLiteral("우리 987-654");
    return kind == kBankOut ? f.payment(s) : f.receipt(s);
}

// The cash and note lines name the voucher's partner, the note the partner it came from or went to.
const StoredCase kCases[] = {
    {"cash in, partner deleted", [](F& f) { return f.receipt(F::pay(kCashIn, 10000)); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmSettlements,
     "select busipartid from payment where transacttype=201"},
    {"cash out, partner deleted", [](F& f) { return f.payment(F::pay(kCashOut, 10000)); },
     [](F& f) { return f.deletePartner(f.supplier); }, confirmSettlements,
     "select busipartid from payment where transacttype=202"},
    {"bank 211, account deleted", [](F& f) { return bankLine(f, kCashToBank); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank); }, confirmSettlements,
     "select refid from payment where transacttype=211"},
    {"bank 212, account deleted", [](F& f) { return bankLine(f, kBankToCash); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank); }, confirmSettlements,
     "select refid from payment where transacttype=212"},
    {"bank 213, account deleted", [](F& f) { return bankLine(f, kBankIn); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank); }, confirmSettlements,
     "select refid from payment where transacttype=213"},
    {"bank 214, account deleted", [](F& f) { return bankLine(f, kBankOut); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank); }, confirmSettlements,
     "select refid from payment where transacttype=214"},
    {"bank 215, both accounts deleted", [](F& f) { return bankLine(f, kBankTransfer); },
     [](F& f) {
         // Only the second account's id is returned and checked against refid2. The first is
         // covered by the dump, which includes refid, as far as the confirmation goes.
         f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank);
         return f.deleteMoneyMaster(MoneyMaster::Bankbook, f.bank2);
     },
     confirmSettlements, "select refid2 from payment where transacttype=215"},
    {"note 221, partner deleted",
     [](F& f) { return f.receipt(F::newNote(kNoteReceived, 70000, QStringLiteral("가1234"))); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmSettlements, "select receivefromid from [note]"},
    {"note 222, partner deleted",
     [](F& f) { return f.payment(F::newNote(kNoteIssued, 70000, QStringLiteral("자1234"))); },
     [](F& f) { return f.deletePartner(f.supplier); }, confirmSettlements, "select transfertoid from [note]"},
    {"note 223, partner deleted", [](F& f) { return f.payment(F::pay(kNoteEndorsed, 300000, f.heldNote())); },
     [](F& f) { return f.deletePartner(f.supplier); }, confirmSettlements, "select transfertoid from [note]"},
    {"note 224, partner deleted", [](F& f) { return f.receipt(F::pay(kNoteDiscounted, 290000, f.heldNote())); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmSettlements,
     "select busipartid from payment where transacttype=224"},
    {"note 225, partner deleted", [](F& f) { return f.receipt(F::pay(kNoteSettled, 300000, f.heldNote())); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmSettlements,
     "select busipartid from payment where transacttype=225"},
    {"note 226, partner deleted", [](F& f) { return f.receipt(F::pay(kNoteDishonored, 300000, f.heldNote())); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmSettlements,
     "select busipartid from payment where transacttype=226"},
    {"card 231, card deleted", [](F& f) { return f.receipt(F::cardPay(kCardIn, 100000, f.card, "3", "3")); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::CreditCard, f.card); }, confirmSettlements,
     "select refid from receivepay2 where reftype=3"},
    {"card 232, card deleted", [](F& f) { return f.payment(F::cardPay(kCardOut, 100000, f.card, "0", "3")); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::CreditCard, f.card); }, confirmSettlements,
     "select refid from receivepay2 where reftype=3"},
    {"opening note received, partner deleted", [](F& f) { return f.openingNote(kNoteReceived); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmOpeningNote, "select receivefromid from [note]"},
    {"opening note issued, partner deleted", [](F& f) { return f.openingNote(kNoteIssued); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmOpeningNote, "select busipartid from payment"},
    {"opening receivable of a partner, partner deleted",
     [](F& f) { return f.openingEtc(kJournalRefPartner, f.customer, QStringLiteral("한빛'"), QStringLiteral("한빛's 상사")); },
     [](F& f) { return f.deletePartner(f.customer); }, confirmOpeningEtc, "select refid from receivepay2"},
    {"opening receivable of an employee, employee deleted",
     [](F& f) { return f.openingEtc(kJournalRefEmployee, f.employee, QStringLiteral("E01"), QStringLiteral("김영업")); },
     [](F& f) { return f.deleteEmployee(f.employee); }, confirmOpeningEtc, "select refid from receivepay2"},
    {"opening receivable of a card, card deleted",
     [](F& f) { return f.openingEtc(kJournalRefCard, f.card, QStringLiteral("C1"), QStringLiteral("신한카드")); },
     [](F& f) { return f.deleteMoneyMaster(MoneyMaster::CreditCard, f.card); }, confirmOpeningEtc,
     "select refid from receivepay2"},
    // A partner's or item's own delete takes its opening row with it; deleting every row the list
    // shows leaves the opening rows.
    {"opening partner balance, every partner deleted",
     [](F& f) {
         // This adds a row for every partner lacking one, while confirmGridRow demands exactly one
         // row, so the others are deleted below. The customer's row is given 50000 in its first
         // amount and zero in its second.
         CarryOverRules::AddMissingPartnerRows(QDate(2025, 1, 1));
         int64_t revision = 0;
         const int64_t row = QueryInteger(
             TSQLStatement("select pkid from receivepay where busipartid=:p:").SetInt64("p", f.customer));
         CarryOverRules::SavePartnerRow(row, QStringLiteral("2025-01-01"), F::won(50000), Money(), revision);
         ExecSQL(TSQLStatement("delete from receivepay where busipartid<>:p:").SetInt64("p", f.customer));
         return int64_t(0);
     },
     [](F& f) {
         F::deleteAllShown(BusinessPartnerListDescription());
         return f.customer;
     },
     confirmGridRow(PartnerCarryOverConfig, 3), "select busipartid from receivepay where transactid=-1"},
    {"opening stock, every item deleted",
     [](F& f) {
         // The other items' rows are deleted before the save, so the query for the opening row's
         // pkid needs no item filter and finds that of itemA.
         CarryOverRules::AddMissingStockRows(QDate(2025, 1, 1));
         ExecSQL(TSQLStatement("delete from inventorytrack where itemid<>:i:").SetInt64("i", f.itemA));
         int64_t revision = 0;
         CarryOverRules::SaveStockRow(QueryInteger("select pkid from inventorytrack where transactid=-1"),
                                      QStringLiteral("2025-01-01"), F::won(10), F::won(1000), revision);
         return int64_t(0);
     },
     [](F& f) {
         F::deleteAllShown(ItemListDescription());
         return f.itemA;
     },
     confirmGridRow(StockCarryOverConfig, 5), "select itemid from inventorytrack where transactid=-1"},
};

} // namespace

// Test names may hold only letters, digits and underscores, so the case's index is used. A case
// inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EveryKind, StoredMasters, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::to_string(info.index); });
