/*
 * Posts vouchers, notes, card payments and in/out accounts, and compares what the ledger reports
 * print with tables worked out by hand. Rows travel one path: a report's default conditions are
 * narrowed by period, partner, account or card, the report builds its rows from them, and chosen
 * fields are turned into text. Total rows come back in the same table as data rows, so many tests
 * switch some totals off to look at the data alone. The dialog tests drive the condition dialog
 * through its named controls and pickers and read the conditions it yields. The last test checks
 * that the registered reports can be opened from the report tree.
 */
#include "reports/books/CardDetail.h"
#include "reports/books/InoutReports.h"
#include "reports/books/LedgerRules.h"
#include "reports/books/NoteReports.h"
#include "reports/books/Register.h"
#include "reports/books/TrsDetail.h"
#include "reports/common/ReportWindow.h"
#include "shell/Targets.h"

#include "ModalDriver.h"
#include "data/MoneyJournal.h"
#include "data/PostingFixture.h"
#include "money/PickerDialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

using Table = std::vector<QStringList>;

// Shared helpers for reading a report as text and for posting in/out vouchers. Every helper works
// on the fixture's database, so the order in which a test posts and reads matters.
class LedgerReportsTest : public PostingFixture
{
protected:
    static Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields)
    {
        return BuildTexts(BuildReportRows(d, c), fields);
    }
    // Same as above with the totals chosen by four switches. The tests below show the third
    // controlling the cumulative row and the fourth the group or card totals; with the first two
    // off, the day and month totals are gone.
    static Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
                        const ShownTotals& shown)
    {
        return BuildTexts(BuildReportRows(d, c, shown), fields);
    }

    // Only the period is changed, so the other conditions keep the report's defaults, such as
    // received notes or the expense kind. The dates are passed on unchecked, which lets a test
    // hand over a period that ends before it starts.
    static ReportConditions period(const TReportDescription& d, QDate from, QDate to)
    {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].From = from;
        c[QStringLiteral("Date")].To = to;
        return c;
    }

    // Partner ranges need the full row, since they compare codes and not ids. A function that
    // returns a value cannot use ASSERT, so a failed read marks the test as failed and still
    // returns the record.
    static TBusiPartRecord partnerRow(int64_t id)
    {
        TBusiPartRecord p;
        p.PKId = id;
        EXPECT_TRUE(TdmBLL::GetBusiPartRecord(p));
        return p;
    }

    // An in/out voucher without settlement lines or partner. The amount may be negative, which one
    // test uses to bring an account's sum back to 0.
    PostedVoucher inout(const QDate& date, int64_t account, int64_t amount, const QString& remark = QString())
    {
        TVoucherDocument doc(50, date);
        doc.InOut.AccountId = account;
        doc.InOut.Amount = won(amount);
        doc.SlipRemark = remark;
        return save(doc);
    }

    // The kind decides which list an account appears in: in these tests 5 shows up among the
    // expenses, 6 among the income, and 0 in neither. The related type is left unset, so a test
    // that needs one updates the row afterwards.
    static int64_t account(const char* alias, const QString& group, const QString& name, int acct, int inouttype)
    {
        return ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, acct, inouttype) values "
                                        "(:a:, :g:, :n:, :k:, :t:)")
                              .SetString("a", QString::fromUtf8(alias))
                              .SetString("g", group)
                              .SetString("n", name)
                              .SetInt64("k", acct)
                              .SetInt64("t", inouttype));
    }
};

// Notes: A received from the customer on the 1st and endorsed to the supplier on the 4th; B
// received on the 2nd and settled at maturity; C issued to the supplier on the 5th; D held, with
// a number that reads like a total row's caption; E a note that no line brought in.
class NoteReportsTest : public LedgerReportsTest
{
protected:
    void SetUp() override
    {
        LedgerReportsTest::SetUp();
        // Its code sorts between the supplier's and the customer's, which the range checks on
        // endorsed notes depend on.
        middle = partner(QStringLiteral("P'B 중간"), QStringLiteral("매출처"));
        // The note covers the whole sale: 10 x 1,000 plus 10% tax is 11,000. The id of the new
        // note is kept because the purchase below pays with this very note.
        a = postSale(day(1), customer, {line(itemA, 10, 1000)}, {newNote(221, 11000, QStringLiteral("자'A"))}).NoteIds.at(0);
        b = postSale(day(2), customer, {line(itemA, 2, 1000)}, {newNote(221, 2200, QStringLiteral("자B"))}).NoteIds.at(0);
        // 20 x 500 plus tax is again 11,000, so handing over the customer's note settles the
        // purchase exactly and gives the note both a giver and a receiver.
        postPurchase(day(4), supplier, {line(itemB, 20, 500)}, {pay(223, 11000, a)});
        // The settlement is a voucher of its own and names the existing note by id, so the note
        // ends up settled without a receiver.
        TVoucherDocument settle(60, day(6));
        addSettlements(settle, {pay(225, 2200, b)});
        save(settle);
        postPurchase(day(5), supplier, {line(itemB, 2, 500)}, {newNote(222, 1100, QStringLiteral("지C"))});
        postSale(day(7), customer, {line(itemA, 1, 1000)}, {newNote(221, 1100, QStringLiteral("(누계)"))});
        // Written straight into the table, so the note has no voucher date and no partner. Reports
        // that start from voucher lines miss it, while the maturity register finds it through its
        // pay date.
        ExecSQL(TSQLStatement("insert into [note] (notenumber, amount, paydate, owned, selfpublished, expired) "
                              "values ('E', 500, '2025-06-30', 1, 0, 0)"));
    }

    int64_t middle = 0, a = 0, b = 0;
};

TEST_F(NoteReportsTest, OccurrenceRegister)
{
    const TReportDescription d = NoteDetailReport();
    const QStringList fields = {"TransactDate", "NoteNumber", "Amount", "PayDate", "ReceiveFrom", "TransferTo"};
    ReportConditions c = period(d, day(1), day(31));
    // The default kind is received notes, so the issued one is absent. The total is 11,000 + 2,200
    // + 1,100 = 14,300; of the two rows with the same caption the dated one is the note and the
    // last one the total.
    EXPECT_EQ(rowsOf(d, c, fields),
              (Table{{"2025-03-01", "자'A", "11,000", "2025-06-30", "한빛's 상사", "O'Neil 무역"},
                     {"2025-03-02", "자B", "2,200", "2025-06-30", "한빛's 상사", ""},
                     {"2025-03-07", "(누계)", "1,100", "2025-06-30", "한빛's 상사", ""},
                     {"", "(누계)", "14,300", "", "", ""}}));

    // Issued notes; a period that starts after it ends lists nothing, not even a total.
    c[QStringLiteral("Note")].Choice = 1;
    EXPECT_EQ(rowsOf(d, c, fields), (Table{{"2025-03-05", "지C", "1,100", "2025-06-30", "", "O'Neil 무역"}, {"", "(누계)", "1,100", "", "", ""}}));
    EXPECT_TRUE(rowsOf(d, period(d, day(31), day(1)), fields).empty());

    // One chosen partner lists the notes that came from or went to that partner, nothing else:
    // the note from the customer endorsed to the supplier is no note of a partner whose code
    // lies between theirs.
    ReportConditions one = period(d, day(1), day(31));
    // The endorsed note has its giver above this partner and its receiver below. Testing the lower
    // bound against one side and the upper bound against the other would let it through, so both
    // bounds have to hold for the same side.
    one[QStringLiteral("Bp")].Partners.SetBoth(partnerRow(middle));
    EXPECT_TRUE(rowsOf(d, one, fields).empty());
    one[QStringLiteral("Bp")].Partners.SetBoth(partnerRow(supplier));
    // The supplier gave none of these notes but received the endorsed one, so a match on the
    // receiving side is enough.
    EXPECT_EQ(rowsOf(d, one, {"NoteNumber"}), (Table{{"자'A"}, {"(누계)"}}));
    // A lower bound alone holds for either side: the customer's code ("한빛'") lies above "P'B".
    ReportConditions lower = period(d, day(1), day(31));
    lower[QStringLiteral("Bp")].Partners.From = partnerRow(middle);
    // All three received notes pass because their giver lies above the bound. The caption appears
    // twice, once as the note's number and once as the total.
    EXPECT_EQ(rowsOf(d, lower, {"NoteNumber"}), (Table{{"자'A"}, {"자B"}, {"(누계)"}, {"(누계)"}}));
}

TEST_F(NoteReportsTest, MaturityRegisterStates)
{
    const TReportDescription d = NoteDueReport();
    const QStringList fields = {"PayDate", "NoteNumber", "Amount", "BusiPartName", "TransactDate", "status"};
    const ReportConditions c = period(d, QDate(2025, 6, 1), QDate(2025, 6, 30));
    // The period runs over pay dates, so March notes appear under June. The states follow from the
    // postings: endorsed, settled, still held, and a bare note marked as owned that counts as
    // open. The total of 14,800 is the 14,300 of the other register plus that note's 500.
    EXPECT_EQ(rowsOf(d, c, fields), (Table{{"2025-06-30", "자'A", "11,000", "한빛's 상사", "2025-03-01", "양도"},
                                           {"2025-06-30", "자B", "2,200", "한빛's 상사", "2025-03-02", "상환"},
                                           {"2025-06-30", "(누계)", "1,100", "한빛's 상사", "2025-03-07", "미결"},
                                           {"2025-06-30", "E", "500", "", "", "미결"},
                                           {"", "(누계)", "14,800", "", "", ""}}));
    // A partner bound leaves out the note without a line.
    ReportConditions bound = c;
    bound[QStringLiteral("Bp")].Partners.SetBoth(partnerRow(customer));
    EXPECT_EQ(rowsOf(d, bound, {"NoteNumber"}), (Table{{"자'A"}, {"자B"}, {"(누계)"}, {"(누계)"}}));

    // Several rows raise more than one flag to fix which one wins. A note not yet expired is open
    // whatever else is set; after that cleared beats dishonored, and dishonored beats discounted.
    // With none of those, a note that is self-published or owned is open, and one that is neither
    // counts as passed on.
    const struct
    {
        bool expired, cleared, dishonored, discounted, self, owned;
        const char* word;
    } words[] = {{false, true, true, true, false, false, "미결"}, {true, true, true, false, false, false, "상환"},
                 {true, false, true, true, false, false, "부도"}, {true, false, false, true, false, false, "할인"},
                 {true, false, false, false, true, false, "미결"}, {true, false, false, false, false, true, "미결"},
                 {true, false, false, false, false, false, "양도"}};
    for (const auto& w : words)
        EXPECT_EQ(NoteStateWord(w.expired, w.cleared, w.dishonored, w.discounted, w.self, w.owned),
                  QString::fromUtf8(w.word));
}

// On this day the register holds one note whose number and amount read exactly like the total
// beneath it, so the text cannot tell the two rows apart.
TEST_F(NoteReportsTest, ANoteNumberLikeATotalCaptionStaysADataRow)
{
    const TReportDescription d = NoteDetailReport();
    ReportBuild build = BuildReportRows(d, period(d, day(7), day(7)));
    ASSERT_EQ(BuildTexts(build, {"NoteNumber", "Amount"}), (Table{{"(누계)", "1,100"}, {"(누계)", "1,100"}}));
    // Switching the cumulative row off drops the total and keeps the note.
    RebuildTotals(build, d, {true, true, false, true});
    EXPECT_EQ(BuildTexts(build, {"NoteNumber", "Amount"}), (Table{{"(누계)", "1,100"}}));
    // Order gives the store row shown at each position, and the row's kind is what separates data
    // from totals.
    EXPECT_EQ(build.Store->Kind(int(build.Order[0])), ReportRowKind::Data);
}

TEST_F(NoteReportsTest, NotesPerPartner)
{
    const TReportDescription received = NoteReceivableReport();
    // Transfer date and receiver are filled only for the endorsed note. The settled one leaves
    // them blank, because settling a note passes it to nobody.
    EXPECT_EQ(rowsOf(received, period(received, day(1), day(31)),
                     {"BusiPartName", "NoteNumber", "Amount", "ReceiveDate", "TransferDate", "TransferTo"}),
              (Table{{"한빛's 상사", "자'A", "11,000", "2025-03-01", "2025-03-04", "O'Neil 무역"},
                     {"한빛's 상사", "자B", "2,200", "2025-03-02", "", ""},
                     {"한빛's 상사", "(누계)", "1,100", "2025-03-07", "", ""},
                     {"", "(누계)", "14,300", "", "", ""}}));
    const TReportDescription issued = NotePayableReport();
    EXPECT_EQ(rowsOf(issued, period(issued, day(1), day(31)), {"BusiPartName", "NoteNumber", "transactdate"}),
              (Table{{"O'Neil 무역", "지C", "2025-03-05"}, {"", "(누계)", ""}}));
    // The only issued note dates from the 5th, one day before this period, and with no data row
    // there is no total row either.
    EXPECT_TRUE(rowsOf(issued, period(issued, day(6), day(31)), {"NoteNumber"}).empty());

    // Opened for one partner: the last six months, that partner as both bounds.
    const ReportConditions one = RecordConditions(received, supplier);
    EXPECT_EQ(one.Get(QStringLiteral("Date")).From, QDate::currentDate().addMonths(-6));
    EXPECT_EQ(ConditionHeaderLines(received, one).value(1), QStringLiteral("검색업체: O'Neil 무역  부터  O'Neil 무역  까지"));
    // The six-month window moves with the day the test runs, so the posted March days are set
    // explicitly before the rows are checked.
    ReportConditions march = one;
    march[QStringLiteral("Date")].From = day(1);
    march[QStringLiteral("Date")].To = day(31);
    // The result is empty although the supplier holds the endorsed note: this report goes by the
    // partner a note was received from, unlike the occurrence register, which looks at both sides.
    EXPECT_TRUE(rowsOf(received, march, {"NoteNumber"}).empty());
}

TEST_F(LedgerReportsTest, IncomeAndExpense)
{
    // The codes are chosen so that X2, of another group, falls between X1 and X3 of the same
    // group. The account of kind 0 shares that group and must stay out of both the expense and the
    // income list.
    const int64_t rent = account("X1", QStringLiteral("경비"), QStringLiteral("임차료"), 5, 1);
    const int64_t other = account("X2", QStringLiteral("판'관"), QStringLiteral("광고비"), 5, 1);
    const int64_t power = account("X3", QStringLiteral("경비"), QStringLiteral("전력비"), 5, 1);
    const int64_t interest = account("Y1", QStringLiteral("금융"), QStringLiteral("이자수익"), 6, 0);
    const int64_t transfer = account("Z1", QStringLiteral("경비"), QStringLiteral("대체"), 0, 1);
    // The dates straddle a month end, so day, month and cumulative totals each come out with a
    // value of their own to check.
    inout(day(30), rent, 300, QStringLiteral("3월분"));
    inout(day(31), other, 50);
    inout(QDate(2025, 4, 1), power, 70);
    inout(QDate(2025, 4, 1), interest, 9);
    inout(QDate(2025, 4, 1), transfer, 1000);

    const TReportDescription detail = InoutDetailReport();
    ReportConditions c = period(detail, day(30), QDate(2025, 4, 30));
    // March adds up to 300 + 50 = 350, April to 70, and the whole to 420. The income of 9 and the
    // transfer of 1,000 are on the same day as the April expense but are not part of it. A month
    // total follows the last day total of its month.
    EXPECT_EQ(rowsOf(detail, c, {"TransactDate", "GroupName", "Name", "Expense", "Income", "Remark"}),
              (Table{{"2025-03-30", "경비", "임차료", "300", "0", "3월분"},
                     {"", "", "(일계: 2025-03-30)", "300", "0", ""},
                     {"2025-03-31", "판'관", "광고비", "50", "0", ""},
                     {"", "", "(일계: 2025-03-31)", "50", "0", ""},
                     {"", "", "(월계: 2025-03)", "350", "0", ""},
                     {"2025-04-01", "경비", "전력비", "70", "0", ""},
                     {"", "", "(일계: 2025-04-01)", "70", "0", ""},
                     {"", "", "(월계: 2025-04)", "70", "0", ""},
                     {"", "", "(누계)", "420", "0", ""}}));
    // Choice 1 turns the same report to income, where the amount moves to the other column.
    c[QStringLiteral("Acct")].Choice = 1;
    EXPECT_EQ(rowsOf(detail, c, {"Name", "Expense", "Income"}, ShownTotals{false, false, true, true}),
              (Table{{"이자수익", "0", "9"}, {"(누계)", "0", "9"}}));
    // A group with an apostrophe is a value like any other.
    c[QStringLiteral("Acct")].Choice = 0;
    // A chosen group travels in the lower bound alone, with its name in the last field.
    c[QStringLiteral("GroupName")].Tagged.From = {1, 0, QString(), QStringLiteral("판'관")};
    EXPECT_EQ(rowsOf(detail, c, {"Name"}, ShownTotals{false, false, false, true}), (Table{{"광고비"}}));
    // The group field's text alone is no group: only the picker sets one.
    c[QStringLiteral("GroupName")] = {};
    c[QStringLiteral("GroupName")].Text = QStringLiteral("판'관");
    // All three expense lines come back, so the loose text did not filter.
    EXPECT_EQ(rowsOf(detail, c, {"Name"}, ShownTotals{false, false, false, false}).size(), 3u);

    // The summary in code order: "판'관" (X2) cuts "경비" into two runs, each with its total.
    const TReportDescription summary = InoutSummaryReport();
    const ReportConditions spring = period(summary, day(30), QDate(2025, 4, 30));
    // A total closes each run of equal group names and not each group, so the same group is
    // totalled twice, 300 and 70, around the other group's 50. The cumulative row still adds up to
    // 420.
    EXPECT_EQ(rowsOf(summary, spring, {"Alias", "GroupName", "Name", "Amount"}),
              (Table{{"X1", "경비", "임차료", "300"},
                     {"", "", "(그룹합계: 경비)", "300"},
                     {"X2", "판'관", "광고비", "50"},
                     {"", "", "(그룹합계: 판'관)", "50"},
                     {"X3", "경비", "전력비", "70"},
                     {"", "", "(그룹합계: 경비)", "70"},
                     {"", "", "(누계)", "420"}}));
    // An account whose lines add up to 0 has no row in the summary; the detail still lists them.
    inout(QDate(2025, 4, 2), other, -50);
    // 50 and -50 cancel out, which removes X2 from the summary; the detail goes from three lines
    // to four.
    EXPECT_EQ(rowsOf(summary, spring, {"Alias"}, ShownTotals{false, false, false, false}), (Table{{"X1"}, {"X3"}}));
    EXPECT_EQ(rowsOf(detail, period(detail, day(30), QDate(2025, 4, 30)), {"Name"}, {false, false, false, false}).size(), 4u);
    // An account range of one account.
    ReportConditions one = period(summary, day(30), QDate(2025, 4, 30));
    TInOutAccount x3;
    x3.PKId = power;
    // Only the id is set by hand; the read fills in the rest of the row, which the range compares
    // and prints.
    ASSERT_TRUE(ReadBoundRow(x3));
    one[QStringLiteral("InoutAccount")].Accounts.SetBoth(x3);
    EXPECT_EQ(rowsOf(summary, one, {"Name", "Amount"}, ShownTotals{false, false, false, false}), (Table{{"전력비", "70"}}));
}

// The related range compares the voucher's journal row (type|code|name), names with
// apostrophes included.
TEST_F(LedgerReportsTest, IncomeAndExpenseRelatedRange)
{
    const int64_t fee = account("X1", QStringLiteral("경비"), QStringLiteral("접대비"), 5, 1);
    // The account has to be tied to partners before posting; 1 is also the type that the bounds
    // below carry.
    ExecSQL(TSQLStatement("update inoutaccount set reftype=1 where pkid=:id:").SetInt64("id", fee));
    // Id, code and name are copied onto the voucher because the range is matched against the
    // voucher's own journal row. A posting that left out code or name could not be placed in the
    // order.
    const auto post = [&](const QDate& date, int64_t partnerId, int64_t amount) {
        const TBusiPartRecord p = partnerRow(partnerId);
        TVoucherDocument doc(50, date);
        doc.InOut.AccountId = fee;
        doc.InOut.RefId = partnerId;
        doc.InOut.RefAlias = p.Alias;
        doc.InOut.RefName = p.ShortName;
        doc.InOut.Amount = won(amount);
        save(doc);
    };
    post(day(2), customer, 100);
    post(day(3), supplier, 200);
    post(day(4), customer, 300);
    // Builds a bound as the picker would give it: id, type, code and name, the last three matching
    // the parts of the compared key.
    const auto bound = [&](int64_t partnerId) {
        const TBusiPartRecord p = partnerRow(partnerId);
        return TTaggedBound{partnerId, 1, p.Alias, p.ShortName};
    };
    const TReportDescription detail = InoutDetailReport();
    const auto rows = [&](const TTaggedBound& from, const TTaggedBound& to) {
        ReportConditions c = period(detail, day(1), day(31));
        c[QStringLiteral("Ref")].Tagged = {from, to};
        // Totals are off, so the tables hold the posted lines alone, in date order.
        return rowsOf(detail, c, {"TransactDate", "refname", "Expense"}, ShownTotals{false, false, false, false});
    };
    const Table all{{"2025-03-02", "한빛's 상사", "100"}, {"2025-03-03", "O'Neil 무역", "200"},
                    {"2025-03-04", "한빛's 상사", "300"}};
    EXPECT_EQ(rows({}, {}), all);
    // Equal bounds on both ends pick out a single partner, here the first and third postings.
    EXPECT_EQ(rows(bound(customer), bound(customer)), (Table{all[0], all[2]}));
    EXPECT_EQ(rows(bound(supplier), bound(supplier)), Table{all[1]});
    // "1|O'N|…" sorts before "1|한빛'|…": from the supplier on, both partners.
    EXPECT_EQ(rows(bound(supplier), {}), all);
    // With only an upper bound the customer drops out, since its key sorts after the supplier's.
    EXPECT_EQ(rows({}, bound(supplier)), Table{all[1]});
}

// The shared dialog: the group picker lists the kind's groups, the account picker the kind's
// accounts of the group; another kind or group opens the account range. The summary has no
// related row.
TEST_F(LedgerReportsTest, IncomeAndExpenseConditionDialog)
{
    const int64_t rent = account("X1", QStringLiteral("경비"), QStringLiteral("임차료"), 5, 1);
    const int64_t ads = account("X2", QStringLiteral("판'관"), QStringLiteral("광고비"), 5, 1);
    account("X3", QStringLiteral("판'관"), QStringLiteral("판촉비"), 5, 1);
    const int64_t interest = account("Y1", QStringLiteral("금융"), QStringLiteral("이자수익"), 6, 0);
    (void)rent;

    const TReportDescription d = InoutDetailReport();
    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, DefaultConditions(d));
    // Controls are found by object name: "e" or "btnFind", the condition's key, and From or To
    // where it is a range. Renaming a condition key or a control therefore breaks these lookups.
    const auto edit = [&](const char* name) { return dialog.findChild<QLineEdit*>(QString::fromUtf8(name)); };
    const auto button = [&](const char* name) { return dialog.findChild<QToolButton*>(QString::fromUtf8(name)); };
    const auto values = [&](const char* name) { return dialog.Values().Get(QString::fromUtf8(name)); };
    auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("eAcct"));
    // Checked before use, because the steps below dereference these controls without looking
    // again.
    ASSERT_TRUE(kind && edit("eGroupName") && button("btnFindGroupName") && edit("eRefFrom") && button("btnFindRefTo"));

    // Starts at -1 so that a picker that never opened fails the count below.
    int groupRows = -1;
    // Armed before the click, because the click opens a modal picker and does not return until it
    // closes. The row count has to be read inside the handler, while the picker still exists.
    onModal<TfrmSelectInoutAccountGroup>([&](TfrmSelectInoutAccountGroup* picker) {
        groupRows = picker->DataView->model()->rowCount();
        // The group row is found through the id of an account that belongs to it.
        ChoosePickerRow(picker, ads);
    });
    button("btnFindGroupName")->click();
    EXPECT_EQ(groupRows, 2); // 경비, 판'관; not 금융
    EXPECT_EQ(edit("eGroupName")->text(), QStringLiteral("판'관"));
    // Kind and group share one condition line, with the group in brackets after the kind.
    EXPECT_EQ(ConditionText(d.Conditions[1], dialog.Values()), QStringLiteral("비용 (판'관)"));

    int accountRows = -1;
    onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* picker) {
        accountRows = picker->DataView->model()->rowCount();
        ChoosePickerRow(picker, ads);
    });
    button("btnFindInoutAccountFrom")->click();
    EXPECT_EQ(accountRows, 2); // the two accounts of 판'관
    // Only the "from" button was clicked: choosing an account there fills the "to" end as well, so
    // one choice gives a range of one account.
    EXPECT_EQ(edit("eInoutAccountTo")->text(), QStringLiteral("광고비"));
    EXPECT_EQ(values("InoutAccount").Accounts.To.PKId, ads);

    // Another kind opens the account range and empties its fields.
    kind->setCurrentIndex(1);
    EXPECT_TRUE(values("InoutAccount").Accounts.Open());
    EXPECT_TRUE(edit("eInoutAccountFrom")->text().isEmpty());
    EXPECT_TRUE(edit("eInoutAccountTo")->text().isEmpty());

    // Emptying the group field clears the group; the income accounts of every group are offered.
    edit("eGroupName")->clear();
    EXPECT_TRUE(values("GroupName").Tagged.From.Name.isEmpty());
    onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* picker) {
        accountRows = picker->DataView->model()->rowCount();
        ChoosePickerRow(picker, interest);
    });
    button("btnFindInoutAccountFrom")->click();
    EXPECT_EQ(accountRows, 1);
    EXPECT_EQ(values("InoutAccount").Accounts.From.PKId, interest);
    // Typing a group name opens the range too.
    edit("eGroupName")->setText(QStringLiteral("금"));
    EXPECT_TRUE(values("InoutAccount").Accounts.Open());
    EXPECT_TRUE(edit("eInoutAccountFrom")->text().isEmpty());
    // The typed text is in the box, but the line names only the kind, because no group has been
    // chosen yet.
    EXPECT_EQ(ConditionText(d.Conditions[1], dialog.Values()), QStringLiteral("수익"));

    // A group name typed and never chosen: 확인 refuses one the kind has not, naming the box, and
    // takes the kind's group of that name.
    RecordingNotifier notes;
    // The old text is selected first so that the new name replaces it; committing the text stands
    // for the user leaving the field.
    const auto typeGroup = [&](const QString& name) {
        edit("eGroupName")->selectAll();
        CommitText(edit("eGroupName"), name);
    };
    // This group exists, but for expenses, and the dialog is set to income by now. The refusal
    // therefore shows that the lookup goes by kind and not over all groups.
    typeGroup(QStringLiteral("경비"));
    dialog.btnOk->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text,
              kNoTypedRowMessage.arg(QStringLiteral("입출금그룹"), QStringLiteral("경비"),
                                     QStringLiteral("F12나 찾기 단추로 입출금그룹을(를)")));
    // The refused dialog stays usable: the same instance accepts the corrected name, and only now
    // is the group present in the values.
    typeGroup(QStringLiteral("금융"));
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(values("GroupName").Tagged.From.Name, QStringLiteral("금융"));
    EXPECT_EQ(ConditionText(d.Conditions[1], dialog.Values()), QStringLiteral("수익 (금융)"));

    const TReportDescription summary = InoutSummaryReport();
    TReportConditionDialog summaryDialog;
    summaryDialog.BuildFields(summary.Conditions, DefaultConditions(summary));
    EXPECT_TRUE(summaryDialog.findChild<QLineEdit*>(QStringLiteral("eGroupName")));
    EXPECT_FALSE(summaryDialog.findChild<QLineEdit*>(QStringLiteral("eRefFrom")));
    // Two lines and no third: the summary has no related range, so the header strip prints none.
    // The default period is today on both ends.
    EXPECT_EQ(ConditionHeaderLines(summary, DefaultConditions(summary)),
              (QStringList{QStringLiteral("검색기간: %1").arg(PeriodText(QDate::currentDate(), QDate::currentDate())),
                           QStringLiteral("검색항목: (전체항목)")}));
}

// A group name typed and never chosen, then an account of that group picked (the picker offers the
// typed group's): 확인 takes the group and keeps the account its box shows, so the report runs over
// that account, not over the whole group.
TEST_F(LedgerReportsTest, AGroupTypedBeforeAnAccountPickedKeepsTheAccountShown)
{
    const int64_t ads = account("X2", QStringLiteral("판'관"), QStringLiteral("광고비"), 5, 1);
    account("X3", QStringLiteral("판'관"), QStringLiteral("판촉비"), 5, 1);
    RecordingNotifier notes;
    const TReportDescription d = InoutDetailReport();
    TReportConditionDialog dialog;
    dialog.BuildFields(d.Conditions, DefaultConditions(d));
    auto* group = dialog.findChild<QLineEdit*>(QStringLiteral("eGroupName"));
    group->setFocus();
    // The name is only text at this point. The picker below still narrows to it, so its two rows
    // are this group's accounts.
    CommitText(group, QStringLiteral("판'관"));
    int accountRows = -1;
    onModal<TfrmSelectInOutAccount>([&](TfrmSelectInOutAccount* picker) {
        accountRows = picker->DataView->model()->rowCount();
        ChoosePickerRow(picker, ads);
    });
    dialog.findChild<QToolButton*>(QStringLiteral("btnFindInoutAccountFrom"))->click();
    EXPECT_EQ(accountRows, 2);
    ASSERT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("eInoutAccountFrom"))->text(), QStringLiteral("광고비"));

    // Accepting turns the typed text into a chosen group. Elsewhere a new group opens the account
    // range, so this step must not treat the group as changed, or the picked account would be
    // lost.
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(notes.notices.empty());
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("GroupName")).Tagged.From.Name, QStringLiteral("판'관"));
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("InoutAccount")).Accounts.From.PKId, ads);
}

// The account box names the accounts its picker offers, the kind's: a code of the other kind is
// none of them, refused naming the box instead of running the expense report over an income
// account; a name both kinds use is the one account of the kind, not "several".
TEST_F(LedgerReportsTest, ATypedAccountIsOneOfTheKindsAccounts)
{
    account("Y1", QStringLiteral("금융"), QStringLiteral("이자수익"), kIncomeKind, 0);
    const int64_t otherExpense = account("X9", QStringLiteral("잡비"), QStringLiteral("기타"), kExpenseKind, 1);
    account("Y9", QStringLiteral("잡수익"), QStringLiteral("기타"), kIncomeKind, 0);
    const struct
    {
        const char* typed;
        int64_t chosen; // 0 where refused
    } cases[] = {{"Y1", 0}, {"기타", otherExpense}};
    // The recorder and the dialog are made anew for each case, so the notice count starts at zero
    // and no earlier result carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        RecordingNotifier notes;
        const TReportDescription d = InoutDetailReport();
        TReportConditionDialog dialog;
        dialog.BuildFields(d.Conditions, DefaultConditions(d));
        // The cases assume the expense kind, so a different default would turn both expectations
        // around.
        ASSERT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("eAcct"))->currentIndex(), 0); // 비용
        auto* from = dialog.findChild<QLineEdit*>(QStringLiteral("eInoutAccountFrom"));
        from->setFocus();
        CommitText(from, QString::fromUtf8(c.typed));
        dialog.btnOk->click();
        // A refusal leaves the dialog open with one notice quoting the typed text. An accepted
        // name is resolved to the id of the expense account, although an income account bears the
        // same name.
        if (c.chosen == 0) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_EQ(notes.notices[0].text,
                      kNoTypedRowMessage.arg(QStringLiteral("입출금항목(부터)"), QString::fromUtf8(c.typed),
                                             QStringLiteral("F12나 찾기 단추로 입출금항목(부터)을(를)")));
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(notes.notices.empty());
            EXPECT_EQ(dialog.Values().Get(QStringLiteral("InoutAccount")).Accounts.From.PKId, c.chosen);
        }
    }
}

TEST_F(LedgerReportsTest, CardLedger)
{
    // The doubled quote is SQL for a single one, so the stored code is C'2.
    const int64_t card2 = ExecInsert(TSQLStatement("insert into creditcard (alias, name, feerate) values ('C''2', :n:, 2)")
                                         .SetString("n", QStringLiteral("국민카드")));
    // Before the period a sale of 1,100 with a fee of 33 on card 1; in it a sale of 2,200 with a
    // fee of 66, and the card company's settlement of 1,067.
    postSale(QDate(2025, 2, 20), customer, {line(itemA, 1, 1000)}, {cardPay(231, 1100, card, "0", "3")});
    postSale(day(3), customer, {line(itemA, 2, 1000)}, {cardPay(231, 2200, card, "0", "3")});
    // The settlement is written as a journal entry on the card's receivable account. Its credit
    // lowers the balance as a fee does, yet the report has to total the two separately.
    TJournalEntry settled;
    settled.TransactId = 999;
    settled.Date = day(10);
    settled.AccType = 1;
    settled.AccName = kAccCardReceivable;
    settled.RefId = card;
    settled.Cr = won(1067);
    settled.Description = QStringLiteral("카드대금 입금");
    TdmBLL::SaveJournalEntryForRef(settled);
    postSale(day(4), customer, {line(itemA, 1, 1000)}, {cardPay(231, 1100, card2, "0", "2")});
    // A card with a balance before the period and no movement in it is not listed.

    const TReportDescription d = CardDetailReport();
    const QStringList fields = {"CardName", "TransactDate", "dr", "cr", "bal", "Description"};
    const ReportConditions c = period(d, day(1), day(31));
    // Read first because two descriptions below are taken from the result: posting generates them,
    // so those two cells are not pinned. The at() calls throw if the report comes back too short.
    const Table all = rowsOf(d, c, fields);
    // "C'2" sorts before "C1".
    const Table expected = {{"국민카드", "2025-03-01", "", "", "0", "(전일이월)"},
                            {"국민카드", "2025-03-04", "1,100", "22", "1,078", all.at(1).at(5)},
                            {"", "", "1,100", "", "", "(매출/수금 합계)"},
                            {"", "", "", "0", "", "(결제액 합계)"},
                            {"", "", "", "22", "", "(수수료 합계)"},
                            {"신한카드", "2025-03-01", "", "", "1,067", "(전일이월)"},
                            {"신한카드", "2025-03-03", "2,200", "66", "3,201", all.at(6).at(5)},
                            {"신한카드", "2025-03-10", "0", "1,067", "2,134", "카드대금 입금"},
                            {"", "", "2,200", "", "", "(매출/수금 합계)"},
                            {"", "", "", "1,067", "", "(결제액 합계)"},
                            {"", "", "", "66", "", "(수수료 합계)"},
                            {"", "", "3,300", "", "", "(매출/수금 누계)"},
                            {"", "", "", "1,067", "", "(결제액 누계)"},
                            {"", "", "", "88", "", "(수수료 누계)"}};
    EXPECT_EQ(all, expected);

    // Card totals off: the brought-forward rows and balances stay.
    Table noCardTotals = expected;
    // The later block goes first; erasing rows 2 to 4 before it would shift the positions of rows
    // 8 to 10.
    noCardTotals.erase(noCardTotals.begin() + 8, noCardTotals.begin() + 11);
    noCardTotals.erase(noCardTotals.begin() + 2, noCardTotals.begin() + 5);
    EXPECT_EQ(rowsOf(d, c, fields, ShownTotals{true, true, true, false}), noCardTotals);

    // One card (code with an apostrophe); the strip names it with its code.
    ReportConditions one = c;
    TCreditCardRecord second;
    second.PKId = card2;
    ASSERT_TRUE(ReadBoundRow(second));
    one[QStringLiteral("Card")].Cards.SetBoth(second);
    // The two rows are the balance brought forward and the one sale.
    EXPECT_EQ(rowsOf(d, one, {"CardName"}, ShownTotals{false, false, false, false}), (Table{{"국민카드"}, {"국민카드"}}));
    EXPECT_EQ(ConditionHeaderLines(d, one).value(1), QStringLiteral("신용카드: (C'2)국민카드  부터  (C'2)국민카드  까지"));
    // Both cards still carry a balance on the 11th, but neither moves after it, so nothing is
    // listed, not even a total.
    EXPECT_TRUE(rowsOf(d, period(d, day(11), day(31)), fields).empty());
}

TEST_F(LedgerReportsTest, VoucherList)
{
    const int64_t rent = account("X1", QStringLiteral("경비"), QStringLiteral("임차료"), 5, 1);
    const PostedVoucher sale = postSale(day(1), customer, {line(itemA, 1, 1000)});
    // The remark is set directly in the table to get a line break into it; the list prints a
    // remark on one line, with a space in place of the break.
    ExecSQL(TSQLStatement("update transactlog set remark=:r: where pkid=:id:")
                .SetString("r", QStringLiteral("첫줄\r\n둘째줄"))
                .SetInt64("id", sale.TransactId));
    postPurchase(day(1), supplier, {line(itemB, 2, 500)});
    inout(day(2), rent, 300);
    postMoney(30, QDate(2025, 4, 1), customer, {pay(201, 500)});

    const TReportDescription d = TrsDetailReport();
    const QStringList fields = {"entered", "bpname", "inchargename", "trstypename", "amount", "remark"};
    ReportConditions c = period(d, day(1), QDate(2025, 4, 30));
    const Table rows = rowsOf(d, c, fields);
    // Four vouchers, three day totals, two month totals and the cumulative row make ten.
    ASSERT_EQ(rows.size(), 10u);
    // The type caption is taken from the result itself, so this row does not pin its wording.
    EXPECT_EQ(rows[0], (QStringList{"2025-03-01", "한빛's 상사", "김영업", rows[0][3], "1,100", "첫줄 둘째줄"}));
    EXPECT_EQ(rows[1].mid(0, 2), (QStringList{"2025-03-01", "O'Neil 무역"}));
    EXPECT_EQ(rows[2], (QStringList{"", "", "", "(일계: 2025-03-01)", "2,200", ""}));
    // For an in/out voucher the type column shows the account's name, and the partner columns stay
    // blank.
    EXPECT_EQ(rows[3], (QStringList{"2025-03-02", "", "", "임차료", "300", ""}));
    // 1,100 for the sale, 1,100 for the purchase and 300 for rent give 2,500 for March; the 500
    // received in April brings the last row to 3,000.
    EXPECT_EQ(rows[5], (QStringList{"", "", "", "(월계: 2025-03)", "2,500", ""}));
    EXPECT_EQ(rows[9], (QStringList{"", "", "", "(누계)", "3,000", ""}));

    // One kind; a partner range from the supplier's code on ("O'N" < "한빛'").
    c[QStringLiteral("TrsType")].Choice = 5;
    EXPECT_EQ(rowsOf(d, c, {"trstypename"}, ShownTotals{false, false, false, false}), (Table{{"임차료"}}));
    EXPECT_EQ(ConditionHeaderLines(d, c).value(2), QStringLiteral("거래구분: 기타 입출금"));
    c[QStringLiteral("TrsType")].Choice = 0;
    c[QStringLiteral("Bp")].Partners.From = partnerRow(supplier);
    // The rent voucher has no partner and so falls outside any partner bound. The other three
    // pass, since the customer's code lies above the supplier's.
    EXPECT_EQ(rowsOf(d, c, {"bpname"}, ShownTotals{false, false, false, false}),
              (Table{{"한빛's 상사"}, {"O'Neil 무역"}, {"한빛's 상사"}}));
    // An open upper end is printed as a blank in front of its caption.
    EXPECT_EQ(ConditionHeaderLines(d, c).value(1), QStringLiteral("조회업체: O'Neil 무역 부터   까지"));
}

TEST_F(LedgerReportsTest, ConditionDialogKindsAndGroup)
{
    // The note kind as two radio buttons, the group as a plain text: both land in the values.
    const TReportDescription notes = NoteDetailReport();
    TReportConditionDialog dialog;
    dialog.BuildFields(notes.Conditions, DefaultConditions(notes));
    auto* issued = dialog.findChild<QRadioButton*>(QStringLiteral("eSelfPublished"));
    auto* received = dialog.findChild<QRadioButton*>(QStringLiteral("eNotSelfPublished"));
    ASSERT_TRUE(issued && received);
    EXPECT_TRUE(received->isChecked());
    // One click has to do two things: store the kind in the values and release the other button,
    // as the two stand for a single choice.
    issued->click();
    EXPECT_EQ(dialog.Values().Get(QStringLiteral("Note")).Choice, 1);
    EXPECT_FALSE(received->isChecked());

    const TReportDescription summary = InoutSummaryReport();
    TReportConditionDialog inout;
    inout.BuildFields(summary.Conditions, DefaultConditions(summary));
    auto* group = inout.findChild<QLineEdit*>(QStringLiteral("eGroupName"));
    ASSERT_TRUE(group);
    group->setText(QStringLiteral("판'관"));
    // The text lands in its own field, apart from the chosen group, which is what lets accepting
    // the dialog look it up later.
    EXPECT_EQ(inout.Values().Get(QStringLiteral("GroupName")).Text, QStringLiteral("판'관"));
    EXPECT_TRUE(inout.findChild<QLineEdit*>(QStringLiteral("eInoutAccountFrom")));
}

TEST_F(LedgerReportsTest, EveryReportIsReachable)
{
    // The openers exist only after registration, so this call comes before the lookups.
    RegisterBookReports();
    // Collects the target ids of every leaf caption, since the tree knows its reports by caption
    // and the openers by id.
    std::set<int> inTree;
    for (const ReportGroup& group : ReportTreeGroups())
        for (const QString& caption : group.leaves)
            inTree.insert(CaptionToTargetId(caption));
    // A report needs both halves: without an opener its leaf would lead nowhere, and without a
    // leaf the tree would never offer it. The id is printed on failure to show which one is
    // affected.
    for (int id : {90101, 90201, 90301, 90401, 110101, 120101, 170101, 990101, 990102, 990103, 990104}) {
        EXPECT_TRUE(HasTargetOpener(id)) << id;
        EXPECT_TRUE(inTree.count(id)) << id;
    }
    // These two can also be opened from a record, the way the per-partner note test builds its
    // conditions from a partner.
    EXPECT_TRUE(HasRecordOpener(90301));
    EXPECT_TRUE(HasRecordOpener(90401));
}

} // namespace
