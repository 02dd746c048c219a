/*
 * Checks that a stale copy is refused and a current one is not, for three kinds of data that are
 * saved whole. Each copy is read and edited first and saved later through a closure, which lets a
 * test slip another workstation's save in between. The refusal must leave the stored rows as they
 * were, and a copy read afterwards must save twice in a row.
 */
#include "TestSupport.h"
#include "data/StockFixture.h"

#include "data/CarryOver.h"
#include "data/Errors.h"
#include "masters/ItemAssemblyRules.h"

#include <gtest/gtest.h>

#include <memory>

using namespace stockfixture;

// What a window saves back whole (a bill of materials, an opening note, an opening partner
// balance) is never written over another workstation's save since the window read it; the
// window's own saves, one after another, are never refused.

namespace {

// A copy as a window reads and edits it; calling it saves the copy.
using SaveCopy = std::function<void()>;

// Every test starts with one product whose bill holds part1, one partner with an opening balance
// row, and one opening note.
struct WholeSetsSeveralWorkstations : ::testing::Test
{
    TestDatabase place;
    Options options{1, 0, 0, 0};
    int64_t product = 0, part1 = 0, part2 = 0, partner = 0, partnerRow = 0, notePayment = 0;

    void SetUp() override
    {
        product = ExecInsert("insert into item (alias, itemname) values ('S1', '선물세트')");
        part1 = ExecInsert("insert into item (alias, itemname) values ('C1', '부품1')");
        part2 = ExecInsert("insert into item (alias, itemname) values ('C2', '부품2')");
        partner = ExecInsert("insert into busipart (alias, shortname) values ('P1', '한빛')");
        // The partner has to be inserted before this call, which adds rows only for partners that
        // exist. With a single partner there is a single opening row.
        CarryOverRules::AddMissingPartnerRows(D("2024-01-31"));
        partnerRow = QueryInteger("select pkid from receivepay where transactid=-1");
        TNoteCarryOver n;
        n.Date = D("2024-01-31");
        n.NoteNumber = QStringLiteral("가12345");
        n.Amount = M(100000);
        n.PayDate = QStringLiteral("2024-04-30");
        n.PartnerId = partner;
        n.PartnerName = QStringLiteral("한빛");
        NoteCarryOverRules::Save(n);
        // Save fills in PaymentId, the key by which editedNote loads the note again.
        notePayment = n.PaymentId;
        saveBill({part1});
    }

    void saveBill(const std::vector<int64_t>& parts)
    {
        TItemAssembly bill = LoadItemAssembly(product);
        bill.Lines.clear();
        for (int64_t p : parts) {
            TAssemblyLine l;
            l.No = int(bill.Lines.size()) + 1;
            l.ComponentId = p;
            l.Quantity = M(2);
            bill.Lines.push_back(l);
        }
        SaveItemAssembly(product, bill.Lines, bill.Revision);
    }

    // Reads the bill and changes the first line's quantity.
    SaveCopy editedBill()
    {
        // The closure shares one copy between calls, so what a save writes back into it, such as
        // the new revision, is there for the next save. The bill needs at least one line, or at(0)
        // throws.
        auto bill = std::make_shared<TItemAssembly>(LoadItemAssembly(product));
        bill->Lines.at(0).Quantity = bill->Lines.at(0).Quantity + M(1);
        return [this, bill] { SaveItemAssembly(product, bill->Lines, bill->Revision); };
    }

    SaveCopy editedNote(const QString& payDate, double amount)
    {
        auto n = std::make_shared<TNoteCarryOver>(NoteCarryOverRules::Load(notePayment));
        n->PayDate = payDate;
        n->Amount = M(amount);
        return [n] { NoteCarryOverRules::Save(*n); };
    }

    // Only the chosen amount changes, but both are saved, so a stale copy would put the other
    // amount back to its old value.
    SaveCopy editedBalance(int amount, double value)
    {
        TCarryOverRows rows;
        CarryOverRules::PartnerRows(rows);
        auto row = std::make_shared<TCarryOverGridRow>(rows.Row(0));
        row->Amounts[size_t(amount)] = M(value);
        return [row] {
            CarryOverRules::SavePartnerRow(row->PKId, row->Texts[2], row->Amounts[0], row->Amounts[1], row->Revision);
        };
    }

    // Runs the work against the same database file as another workstation would.
    void elsewhere(const std::function<void()>& work) { OnAnotherWorkstation(place.file(), work); }
};

} // namespace

TEST_F(WholeSetsSeveralWorkstations, ACopyOlderThanAnotherWorkstationsSaveIsRefused)
{
    // mine makes a fresh copy each time it is called: once to go stale, and once more to show that
    // reading again is enough.
    struct Case
    {
        const char* name;
        std::function<SaveCopy()> mine;
        std::function<void()> meanwhile;
        const char* stored;
    };
    const Case cases[] = {
        {"a part added to the bill", [&] { return editedBill(); }, [&] { saveBill({part1, part2}); },
         "select asmitemno, asmitemid, asmqty from itemasm order by asmitemno"},
        {"the bill emptied and made again", [&] { return editedBill(); },
         [&] {
             // The cases share one database and run in order. The one before leaves part1 at 3 and
             // part2 at 2; here the bill ends as part1 at 2. The older copy must still be refused,
             // although the bill had no lines for a moment, so emptying it must not make an old
             // revision valid again.
             saveBill({});
             saveBill({part1});
         },
         "select asmitemno, asmitemid, asmqty from itemasm order by asmitemno"},
        {"the note's due date", [&] { return editedNote(QStringLiteral("2024-04-30"), 120000); },
         [&] { editedNote(QStringLiteral("2024-05-31"), 100000)(); },
         "select notenumber, amount, paydate from [note]"},
        {"the partner's payable", [&] { return editedBalance(0, 5000); }, [&] { editedBalance(1, 7000)(); },
         "select receivablec, debtd, totalcredit, totaldebt from receivepay, busipart where transactid=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy has to be read before the other workstation saves, or it would not be stale.
        const SaveCopy mine = c.mine();
        elsewhere(c.meanwhile);
        const QString before = StoredText({c.stored});
        try {
            mine();
            ADD_FAILURE() << "saved over";
        } catch (const AppError& e) {
            // The exact message shows that the save was refused for the change, not for some other
            // application error.
            EXPECT_EQ(e.message(), kVoucherChangedMessage);
        }
        EXPECT_EQ(StoredText({c.stored}), before);

        // Read again, the copy saves, and saves again after its own save.
        const SaveCopy again = c.mine();
        // The second call works only if the first left the copy with the current revision. The
        // comparison after it proves that the saves really wrote something.
        EXPECT_NO_THROW(again());
        EXPECT_NO_THROW(again());
        EXPECT_NE(StoredText({c.stored}), before);
    }
}

TEST_F(WholeSetsSeveralWorkstations, ABillOfAnItemDeletedMeanwhileIsRefused)
{
    const SaveCopy mine = editedBill();
    // Deletes only the item row, directly in SQL, so the bill's line remains. The count of 1 at
    // the end shows that the refused save neither removed that line nor added another.
    elsewhere([&] { ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", product)); });
    EXPECT_THROW(mine(), AppError);
    EXPECT_EQ(QueryInteger("select count(*) from itemasm"), 1);
}
