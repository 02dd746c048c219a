/*
 * Tests the journal from the function that loads a day's vouchers to the grid of the main window.
 * LoadJournalRows turns a date and a kind index into rows, the model holds and sorts them, and the
 * window reloads them when the date, kind or data changes. One fixture inserts a voucher of every
 * kind directly; the other saves payments through TVoucherDocument, so that deletion meets what a
 * real save has stored. Voucher openers are global and refer to locals of a test, so each test
 * that registers them removes them again.
 */
#include "ListDeletes.h"
#include "ShellFixture.h"

#include "trade/rules/VoucherDocument.h"
#include "data/BLL.h"
#include "data/IniFile.h"
#include "shell/Journal.h"
#include "shell/MainForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed day for the seeded vouchers. A window starts on today's date, so tests using this day
// set it in the window first.
const QDate kDay(2026, 3, 2);

// Keeps the order of the rows, so a comparison tests the sequence as well as the content.
std::vector<int> kinds(const std::vector<JournalRow>& rows)
{
    std::vector<int> out;
    for (const JournalRow& r : rows)
        out.push_back(r.TransactType);
    return out;
}

// Gives the ids in the order the model currently shows them, which is how the tests see the effect
// of sorting.
std::vector<int64_t> ids(const JournalModel& model)
{
    std::vector<int64_t> out;
    for (const JournalRow& r : model.Rows())
        out.push_back(r.PKId);
    return out;
}

} // namespace

class JournalFixture : public ::testing::Test
{
protected:
    // The ini path comes first, so no window of a test reads or writes other settings. Then come
    // the names the vouchers refer to, one voucher of each kind on kDay, and one on the day after.
    void SetUp() override
    {
        CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
        kim = insertPartner(QStringLiteral("김상회"));
        lee = insertPartner(QStringLiteral("이유통"));
        park = insertEmployee(QStringLiteral("박영업"));
        account = ExecInsert(TSQLStatement("insert into inoutaccount (alias, name, acct) values ('X1', '소모품비', 5)"));
        // Kinds 10, 30, 50 and 70 go to kim, as kind % 20 is not 0 for them; 20, 40 and 60 go to
        // lee. The amounts are 1000 to 7000 and rise with the kind, so the order by amount is
        // known.
        for (int kind : {10, 20, 30, 40, 50, 60, 70})
            byKind[kind] = insertVoucher(kDay, kind, kind % 20 ? kim : lee, park, kind * 100, QStringLiteral("메모%1").arg(kind));
        // Links the voucher of kind 50 to the account, whose name the journal shows in place of
        // the kind.
        ExecSQL(TSQLStatement("insert into inout (transactid, transactdate, inoutaccountid) values (:t:, :d:, :a:)")
                    .SetInt64("t", byKind[50])
                    .SetString("d", DateToYmdStr(kDay))
                    .SetInt64("a", account));
        // Must stay out of every list of kDay. It is also the single row expected when a test
        // moves one day on.
        insertVoucher(kDay.addDays(1), 10, kim, park, 999);
    }
    void TearDown() override { CustomIniFileName.clear(); }

    QTemporaryDir dir;
    TestDatabase db;
    RecordingNotifier notes;
    int64_t kim = 0, lee = 0, park = 0, account = 0;
    // From kind to the id of its voucher on kDay.
    std::map<int, int64_t> byKind;
};

TEST_F(JournalFixture, ListsTheDaysVouchersWithNamesAndTheAccountOfKind50)
{
    // Kind index 0 means all kinds.
    const std::vector<JournalRow> rows = LoadJournalRows(kDay, 0);
    ASSERT_EQ(kinds(rows), (std::vector<int>{10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(rows[0].BusiPartName, QStringLiteral("김상회"));
    EXPECT_EQ(rows[0].InChargeName, QStringLiteral("박영업"));
    EXPECT_EQ(rows[0].TrsTypeName, TransactTypeName(10));
    // Kind 50 shows the name of its account, where row 0 above shows the name of its kind.
    EXPECT_EQ(rows[4].TrsTypeName, QStringLiteral("소모품비"));
    EXPECT_EQ(rows[4].Amount, Money::fromInt(5000));
    EXPECT_EQ(rows[6].Remark, QStringLiteral("메모70"));
}

TEST_F(JournalFixture, KindsTheUserMayNotOpenAreLeftOutButNoteHandlingStays)
{
    struct Case
    {
        std::initializer_list<int> granted;
        int kindIndex;
        std::vector<int> expected;
    };
    // The index counts the kinds without 60: 1 is kind 10, 5 is kind 50 and 6 is kind 70. Kind 60
    // is listed with no rights at all, and choosing a kind without its right gives an empty list
    // instead of an error.
    const Case cases[] = {
        {{20, 30, 40, 50, 70}, 0, {20, 30, 40, 50, 60, 70}},
        {{}, 0, {60}},
        {{10}, 1, {10}},
        {{20}, 1, {}},
        {{10, 20, 30, 40, 50, 70}, 6, {70}},
        {{10, 20, 30, 40, 50}, 6, {}},
    };
    for (const Case& c : cases) {
        const RightsScope rights(c.granted);
        EXPECT_EQ(kinds(LoadJournalRows(kDay, c.kindIndex)), c.expected) << c.kindIndex;
    }
    EXPECT_TRUE(notes.notices.empty()); // the rights are tested silently
}

TEST_F(JournalFixture, TitleClicksSortAndTheOrderSurvivesAReload)
{
    TfrmMain window;
    window.show();
    // Setting the date is enough to load that day; no explicit reload is needed.
    window.ListDate->setDate(kDay);
    ASSERT_EQ(window.journalModel()->rowCount(), 7);

    QHeaderView* header = window.TransactView->horizontalHeader();
    const auto click = [&](int column) {
        // The section's position is taken relative to the viewport that gets the click, so the
        // point lies 5 pixels inside the column's title even if the header is scrolled.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    click(4); // 금액 ascending
    // 1000 is the smallest amount and belongs to kind 10; after the second click the 7000 of kind
    // 70 leads.
    EXPECT_EQ(ids(*window.journalModel()).front(), byKind[10]);
    click(4); // the same title again: descending
    EXPECT_EQ(ids(*window.journalModel()).front(), byKind[70]);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(header->sortIndicatorSection(), 4);

    // Far above the 7000 that led so far, so it has to come first if the descending order is kept
    // through the reload.
    const int64_t added = insertVoucher(kDay, 20, lee, park, 100000);
    // Reloads the day and makes the row with this id current.
    window.LoadJournal(added);
    EXPECT_EQ(ids(*window.journalModel()).front(), added); // still by amount, descending
    EXPECT_EQ(window.TransactView->currentIndex().row(), 0);

    click(1); // another column: ascending by partner name
    EXPECT_EQ(window.journalModel()->SortField(), QStringLiteral("busipartname"));
    EXPECT_FALSE(window.journalModel()->SortDescending());
    EXPECT_EQ(window.journalModel()->Rows().front().BusiPartName, QStringLiteral("김상회"));

    // A voucher saved for another day: the journal keeps its date, the first row current.
    window.LoadJournal(insertVoucher(kDay.addDays(5), 10, kim, park, 1));
    // Seven seeded vouchers and the one added above. The voucher saved five days later is not
    // among the rows, so its id cannot be selected.
    EXPECT_EQ(window.journalModel()->rowCount(), 8);
    EXPECT_EQ(window.TransactView->currentIndex().row(), 0);
}

TEST_F(JournalFixture, KindFilterAndDateReload)
{
    TfrmMain window;
    window.show();
    window.ListDate->setDate(kDay);
    // Position 5 of the kind list is kind 50, the same index LoadJournalRows uses.
    window.ListTransactType->setCurrentIndex(5);
    ASSERT_EQ(window.journalModel()->rowCount(), 1);
    EXPECT_EQ(window.journalModel()->Rows()[0].PKId, byKind[50]);
    // Back to all kinds before the date moves: the voucher of the next day is of kind 10 and would
    // be hidden by the filter.
    window.ListTransactType->setCurrentIndex(0);
    window.ListDate->setDate(kDay.addDays(1));
    EXPECT_EQ(window.journalModel()->rowCount(), 1);
}

TEST_F(JournalFixture, AFailedDateReloadKeepsTheRowsAndSaysWhy)
{
    TfrmMain window;
    window.show();
    window.ListDate->setDate(kDay);
    const int shown = window.journalModel()->rowCount();
    ASSERT_GT(shown, 0);
    ASSERT_TRUE(notes.notices.empty());
    // Makes the next load fail. It is done after the first load, so there are rows on show that
    // could be lost.
    db.db().ExecScript("alter table transactlog rename to transactlog_gone");
    window.ListDate->setDate(kDay.addDays(1));
    // The rows of the earlier day stay in the grid even though the date box has moved on.
    EXPECT_EQ(window.journalModel()->rowCount(), shown);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].icon, Notifier::Icon::Error);
}

TEST_F(JournalFixture, EveryKindOpensThroughTheVoucherOpenerOfItsEditor)
{
    std::vector<std::pair<VoucherEditor, int64_t>> opened;
    const VoucherEditor editors[] = {VoucherEditor::Sale, VoucherEditor::Purchase, VoucherEditor::Receive,
                                     VoucherEditor::Pay, VoucherEditor::InOut, VoucherEditor::Assembly};
    // The editor is captured by value, as the loop variable changes, and the result list by
    // reference, so all openers write to one list in calling order.
    for (VoucherEditor e : editors)
        TdmBLL::RegisterVoucherOpener(e, [&opened, e](int64_t id, const QDate&) { opened.emplace_back(e, id); });
    {
        TfrmMain window;
        window.show();
        window.ListDate->setDate(kDay);
        ASSERT_EQ(window.journalModel()->rowCount(), 7);
        // Steps through all seven rows, but only six openings follow: the row of kind 60 does
        // nothing and shows no notice either.
        for (int row = 0; row < 7; ++row) {
            window.TransactView->setCurrentIndex(window.journalModel()->index(row, 0));
            window.OpenSelectedVoucher();
        }
    }
    // The closures refer to the local list, so they must be gone before the test returns.
    for (VoucherEditor e : editors)
        TdmBLL::RegisterVoucherOpener(e, nullptr);
    // The note-handling voucher (60) has no editor.
    EXPECT_EQ(opened, (std::vector<std::pair<VoucherEditor, int64_t>>{
                          {VoucherEditor::Sale, byKind[10]}, {VoucherEditor::Purchase, byKind[20]},
                          {VoucherEditor::Receive, byKind[30]}, {VoucherEditor::Pay, byKind[40]},
                          {VoucherEditor::InOut, byKind[50]}, {VoucherEditor::Assembly, byKind[70]}}));
    EXPECT_TRUE(notes.notices.empty());
}

// The date is chosen in the calendar only: digits and Enter typed into it neither move the
// journal to another day nor open the voucher selected in the grid.
TEST_F(JournalFixture, TheDateTakesNoTypingAndEnterThereOpensNothing)
{
    std::vector<int64_t> opened;
    for (VoucherEditor e : {VoucherEditor::Sale, VoucherEditor::Purchase, VoucherEditor::Receive, VoucherEditor::Pay,
                            VoucherEditor::InOut, VoucherEditor::Assembly})
        TdmBLL::RegisterVoucherOpener(e, [&opened](int64_t id, const QDate&) { opened.push_back(id); });
    {
        TfrmMain window;
        window.show();
        window.ListDate->setDate(kDay);
        // Selects a voucher first, so that Enter would have something to open; without it an empty
        // result would prove nothing.
        window.TransactView->setCurrentIndex(window.journalModel()->index(0, 0));
        window.ListDate->setFocus();
        // Read as a date, the digits would mean the day after kDay, which has one voucher. The row
        // count of 7 below would show that move, as would the step that the Up key makes in an
        // ordinary date box.
        QTest::keyClicks(window.ListDate, QStringLiteral("20260303"));
        QTest::keyClick(window.ListDate, Qt::Key_Up);
        QTest::keyClick(window.ListDate, Qt::Key_Return);
        EXPECT_EQ(window.ListDate->date(), kDay);
        EXPECT_EQ(window.journalModel()->rowCount(), 7);
    }
    for (VoucherEditor e : {VoucherEditor::Sale, VoucherEditor::Purchase, VoucherEditor::Receive, VoucherEditor::Pay,
                            VoucherEditor::InOut, VoucherEditor::Assembly})
        TdmBLL::RegisterVoucherOpener(e, nullptr);
    EXPECT_TRUE(opened.empty());
}

class JournalDeletion : public ::testing::Test
{
protected:
    void SetUp() override { CustomIniFileName = dir.path() + QStringLiteral("/custom.ini"); }
    void TearDown() override { CustomIniFileName.clear(); }

    // Saves a payment, kind 40, with one cash line for the full amount, and returns its id, which
    // is read after Save. An employee of 0 leaves the voucher without one.
    int64_t postPayment(const QDate& date, int64_t partner, int64_t amount, int64_t employee = 0)
    {
        TVoucherDocument doc(40, date);
        doc.SetPartner(partner);
        if (employee > 0)
            doc.SetEmployee(employee);
        TSettlementLine cash;
        cash.Kind = kCashOut;
        cash.Amount = Money::fromInt(amount);
        doc.AddSettlement(cash);
        doc.Save();
        return doc.TransactId();
    }

    QTemporaryDir dir;
    TestDatabase db;
    RecordingNotifier notes;
};

TEST_F(JournalDeletion, DeleteKeyAsksThenDeletesThroughTheRules)
{
    const int64_t supplier = insertPartner(QStringLiteral("대한유통"));
    // The window opens on the current day, so payments of today are listed without setting a date.
    const QDate today = QDate::currentDate();
    const int64_t first = postPayment(today, supplier, 700);
    const int64_t second = postPayment(today, supplier, 300);

    TfrmMain window;
    window.show();
    ASSERT_EQ(window.journalModel()->rowCount(), 2);
    // Looks the row up by id, so the test does not depend on the order of two payments of the same
    // day.
    window.TransactView->setCurrentIndex(window.journalModel()->index(window.journalModel()->RowOfId(first), 0));

    // The first press is answered with no: the question must come, and both rows must remain.
    notes.answers = {false};
    QTest::keyClick(window.TransactView, Qt::Key_Delete);
    ASSERT_EQ(notes.questions.size(), 1u);
    EXPECT_EQ(notes.questions[0].caption, QStringLiteral("삭제 확인"));
    EXPECT_EQ(notes.questions[0].text, QStringLiteral("정말 삭제하시겠습니까?"));
    EXPECT_EQ(window.journalModel()->rowCount(), 2);

    // Taken while both payments count. After the deletion the total must differ by the 700 of the
    // first; the comparison uses the absolute value, so it does not depend on the sign of the
    // balance.
    const Money payableBefore = TdmBLL::GetPayableTotal(supplier);
    notes.answers = {true};
    QTest::keyClick(window.TransactView, Qt::Key_Delete);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from transactlog where pkid=:t:").SetInt64("t", first)), 0);
    // The payment row saved with the voucher has to go as well as the voucher itself.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from payment where transactid=:t:").SetInt64("t", first)), 0);
    // The partner's balance no longer counts the deleted payment.
    EXPECT_EQ((payableBefore - TdmBLL::GetPayableTotal(supplier)).abs(), Money::fromInt(700));
    ASSERT_EQ(window.journalModel()->rowCount(), 1);
    EXPECT_EQ(window.journalModel()->Rows()[0].PKId, second);
}

TEST_F(JournalDeletion, DeletingFromAnEmptyJournalAsksNothing)
{
    TfrmMain window;
    window.show();
    ASSERT_EQ(window.journalModel()->rowCount(), 0);
    // With no current row, neither Delete nor Enter may ask, refuse or report anything.
    QTest::keyClick(window.TransactView, Qt::Key_Delete);
    QTest::keyClick(window.TransactView, Qt::Key_Return);
    EXPECT_TRUE(notes.questions.empty());
    EXPECT_TRUE(notes.notices.empty());
}

TEST_F(JournalDeletion, DeletionIsRefusedWithoutTheRightOfTheKind)
{
    const int64_t supplier = insertPartner(QStringLiteral("대한유통"));
    const int64_t id = postPayment(QDate::currentDate(), supplier, 500);
    TfrmMain window;
    window.show();
    ASSERT_EQ(window.journalModel()->rowCount(), 1);
    {
        // The list was loaded with the right; it is taken away before the deletion.
        const RightsScope none({10});
        // Yes is the prepared answer, so if the user is asked, the voucher is not spared by a no;
        // it must be the missing right of kind 40 that keeps it.
        notes.answers = {true};
        QTest::keyClick(window.TransactView, Qt::Key_Delete);
    }
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from transactlog where pkid=:t:").SetInt64("t", id)), 1);
    ASSERT_FALSE(notes.notices.empty());
    // Looks at the last notice only; its number is the right that was missing, the payment's kind.
    EXPECT_EQ(notes.notices.back().text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (40)"));
}

// Partners and employees deleted through their lists after their vouchers were saved: the grid
// names them as each voucher stored them; the others by their own rows.
TEST_F(JournalDeletion, VouchersOfDeletedPartnersAndEmployeesShowTheNamesTheyStored)
{
    const int64_t kim = insertPartner(QStringLiteral("김상회")), lee = insertPartner(QStringLiteral("이유통"));
    const int64_t park = insertEmployee(QStringLiteral("박영업")), choi = insertEmployee(QStringLiteral("최담당"));
    struct Case
    {
        int64_t partner, employee;
        QString shownPartner, shownEmployee;
        int64_t id = 0;
    };
    // Covers the combinations of a deleted and a kept partner and employee, so a name taken from
    // the wrong source shows in at least one row.
    Case cases[] = {
        {kim, park, QStringLiteral("김상회"), QStringLiteral("박영업")}, // both deleted
        {lee, park, QStringLiteral("이유통"), QStringLiteral("박영업")}, // the employee deleted
        {kim, choi, QStringLiteral("김상회"), QStringLiteral("최담당")}, // the partner deleted
        {lee, choi, QStringLiteral("이유통"), QStringLiteral("최담당")},
        {kim, 0, QStringLiteral("김상회"), QString()},                  // no employee named
    };
    // Runs by reference to store each new id in its case. It has to come before the deletions,
    // because the names are stored in a voucher when it is saved.
    for (Case& c : cases)
        c.id = postPayment(kDay, c.partner, 100, c.employee);
    DeletePartnerAsListDoes(kim);
    DeleteEmployeeAsListDoes(park);

    TfrmMain window;
    window.show();
    window.ListDate->setDate(kDay);
    // Reads through the model the grid displays, so the names are checked as the user sees them:
    // column 1 is the partner and column 2 the employee.
    const QAbstractItemModel* grid = window.TransactView->model();
    ASSERT_EQ(grid->rowCount(), int(std::size(cases)));
    for (const Case& c : cases) {
        // Rows are found by id, since the five vouchers share one day and amount and their order
        // is not what is tested.
        const int row = window.journalModel()->RowOfId(c.id);
        EXPECT_EQ(grid->index(row, 1).data().toString(), c.shownPartner) << c.id;
        EXPECT_EQ(grid->index(row, 2).data().toString(), c.shownEmployee) << c.id;
    }
}
