/*
 * Exercises the list windows, the editor and the pickers for bank accounts, credit cards and
 * in/out accounts against a test database. The editor and the pickers run modally, so a test first
 * queues its work with a zero timer and then makes the call that blocks; the work runs inside that
 * call's event loop and has to close the window before the call can return. Results are read back
 * by SQL as well as from the windows' own counts, and refusals are read from the recording
 * notifier. Other tests call the save or a picker directly, where no window is wanted.
 */
#include "money/MoneyEditors.h"
#include "money/MoneyLists.h"
#include "money/MoneyPickers.h"

#include "masters/PickerWindows.h"
#include "masters/SaveQuestion.h"
#include "shell/Targets.h"
#include "support/TestSupport.h"

#include "data/Errors.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// googletest builds a new fixture for each test, so a test starts with its own database and an
// empty record of notices. The members are destroyed after TearDown, which means the lists are
// deleted while the database still exists.
class MoneyLists : public ::testing::Test
{
protected:
    void SetUp() override { RegisterMoneyWindows(); }
    void TearDown() override
    {
        // A QPointer turns null when its widget is destroyed. If deleting one list also destroys
        // another, the second delete then gets null and does nothing.
        std::vector<QPointer<QWidget>> lists;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmMasterList*>(w))
                lists.emplace_back(w);
        for (const QPointer<QWidget>& w : lists)
            delete w.data();
    }

    TestDatabase db;
    RecordingNotifier notes;
};

// The table name goes into the SQL text because a name cannot be a bound value, so pass fixed
// names only.
int64_t count(const QString& table)
{
    return QueryInteger(TSQLStatement(QStringLiteral("select count(*) from %1").arg(table)));
}

// Runs work on the editor once it is up; a window left open is cancelled.
void onEditor(std::function<void(TfrmMoneyMasterEditor*)> work)
{
    // The timer fires once an event loop runs, so onEditor has to come before the statement that
    // opens the editor. The lambda holds its own copy of work, but whatever work captured by
    // reference must still be alive when the editor opens.
    QTimer::singleShot(0, [work] {
        auto* editor = qobject_cast<TfrmMoneyMasterEditor*>(QApplication::activeModalWidget());
        // A failed ASSERT returns from this lambda only; the test body carries on after the call
        // that opened the window.
        ASSERT_NE(editor, nullptr);
        work(editor);
        if (editor->isVisible())
            editor->btnCancelClick();
    });
}

// Fills one box of the editor, found by its column name. For a combo box the text is an index: "2"
// picks the third entry, and a text that is no number gives index 0. Any other box is cast to a
// line edit unchecked, so use this only for columns shown in one of the two.
void type(TfrmMoneyMasterEditor* editor, const QString& column, const QString& text)
{
    QWidget* box = editor->Field(column);
    ASSERT_NE(box, nullptr) << column.toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->setCurrentIndex(text.toInt());
    else
        static_cast<QLineEdit*>(box)->setText(text);
}

} // namespace

// The three lists are one design: each opens once behind its target, registers a row through
// its editor (the totals follow), and deletes what its filter shows but system rows, an
// account taking its opening balance with it.
TEST_F(MoneyLists, EachListOpensOnceRegistersAndDeletesWhatItShows)
{
    struct ListCase
    {
        int target;
        const char* className;
        QString table;
        std::vector<std::pair<QString, QString>> entries; // of a new row
        QString stored, expected; // a value of the new row as saved
        QString filterField, filterValue; // shows the new row and one of the others
        int kept;                         // system rows the filter shows
    };
    ExecSQL(TSQLStatement("insert into bankbook (alias, bankname, accountnumber) values ('B1', '국민', '1'), "
                          "('B2', '신한', '2')"));
    // Makes one opening balance row per bank account, two in all. Deleting B1 takes its row along,
    // which leaves the one row counted at the end of the test.
    ExecSQL(TSQLStatement("insert into payment (transactid, transacttype, refid, amount) "
                          "select -1, 211, pkid, 1000 from bankbook"));
    ExecSQL(TSQLStatement("insert into creditcard (alias, name, feerate) values ('C1', '국민카드', 2), "
                          "('C2', '신한카드', 3)"));
    ExecSQL(TSQLStatement("insert into inoutaccount (alias, groupname, name) values ('A1', '카드채권', '잡수입'), "
                          "('A2', '경비', '소모품')"));
    // In the last case the stored text ends in "/1200": inouttype 1, acct 2 from the combo index
    // typed, reftype 0 and sysrec 0. The apostrophe in that name checks that the save copes with a
    // quote in a value.
    const std::vector<ListCase> cases = {
        {1030, "TfrmBankbookMain", QStringLiteral("bankbook"),
         {{"Alias", "B3"}, {"BankName", "국민"}, {"AccountNumber", "3"}, {"Url", "https://bank.example/"}},
         QStringLiteral("select url from bankbook where alias = 'B3'"), QStringLiteral("https://bank.example/"),
         QStringLiteral("BankName"), QStringLiteral("국민"), 0},
        {1060, "TfrmCreditCardMain", QStringLiteral("creditcard"),
         {{"Alias", "C3"}, {"Name", "국민카드2"}, {"FeeRate", "3.5"}},
         QStringLiteral("select cast(feerate as text) from creditcard where alias = 'C3'"), QStringLiteral("3.5"),
         QStringLiteral("Alias"), QStringLiteral("C1"), 0},
        {1050, "TfrmInOutAccountMain", QStringLiteral("inoutaccount"),
         {{"Alias", "A3"}, {"GroupName", "카드채권"}, {"Name", "O'Neil 수수료"}, {"acct", "2"}},
         QStringLiteral("select name || '/' || inouttype || acct || reftype || sysrec from inoutaccount where alias = 'A3'"),
         QStringLiteral("O'Neil 수수료/1200"), QStringLiteral("GroupName"), QStringLiteral("카드채권"), 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.className);
        ASSERT_TRUE(DispatchTarget(c.target));
        auto* list = qobject_cast<TfrmMasterList*>(FindMasterList(c.className));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(DispatchTarget(c.target));
        EXPECT_EQ(FindMasterList(c.className), list) << "a second window";
        // Taken from the window and compared with the table, so later checks can count from it
        // without knowing about rows the database came with, such as SYS1001.
        const int before = list->TotalRows();
        EXPECT_EQ(before, int(count(c.table)));

        onEditor([&](TfrmMoneyMasterEditor* editor) {
            for (const auto& [column, text] : c.entries)
                type(editor, column, text);
            editor->btnSaveAndClose->click();
        });
        // Blocks until the queued work has closed the editor, so the saved row can be read on the
        // next line.
        list->actNew->trigger();
        EXPECT_EQ(QueryString(TSQLStatement(c.stored)), c.expected);
        EXPECT_EQ(list->TotalRows(), before + 1);
        EXPECT_EQ(list->Data->Count(), before + 1);
        EXPECT_EQ(count(c.table), before + 1);

        TListFilter filter;
        filter.conditions.push_back({c.filterField, TFilterFieldType::Text, QStringLiteral("="), c.filterValue, QString()});
        ASSERT_TRUE(list->ApplyCondition(filter));
        // Has to be computed before the delete, which changes Count(). For the in/out accounts the
        // filter shows A1, A3 and SYS1001; 3 shown less 1 kept is 2 deleted, so the 4 rows become
        // 2.
        const int deleted = list->Data->Count() - c.kept;
        // Both ways of asking are provided for before the delete starts: this timer clicks Yes if
        // a message box is the active modal window, and notes.answers holds one true for a
        // question put through the notifier.
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        notes.answers = {true};
        list->actDeleteAll->trigger();
        // With the filter still on, the two counts part: Data->Count() covers the rows shown and
        // TotalRows() the whole table. For the in/out accounts that is 1 against 2.
        EXPECT_EQ(list->Data->Count(), c.kept);
        EXPECT_EQ(list->TotalRows(), before + 1 - deleted);
        EXPECT_EQ(count(c.table), before + 1 - deleted);
    }
    EXPECT_EQ(QueryString(TSQLStatement("select group_concat(alias) from (select alias from inoutaccount order by alias)")),
              QStringLiteral("A2,SYS1001"));
    // The remaining account keeps its opening balance; the deleted one's went with it.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from payment where transactid = -1")), 1);
}

TEST_F(MoneyLists, SystemRowsAndValuesThatAreNoWebAddressOrRateAreRefused)
{
    // This half works on the one row a new database already holds in this table, the system row;
    // the second half enters bad values through the editor.
    TfrmInOutAccountMain* accounts = ShowMasterList<TfrmInOutAccountMain>(kInOutAccountListRight);
    ASSERT_NE(accounts, nullptr);
    // Makes the system row the current one, which is the row the two actions below work on.
    ASSERT_TRUE(accounts->Data->Locate(QueryInteger(TSQLStatement("select pkid from inoutaccount where alias='SYS1001'"))));
    // No onEditor is queued here because a refusal must open no window; an editor that did open
    // would block this call.
    accounts->actEdit->trigger();
    accounts->actDelete->trigger();
    ASSERT_EQ(notes.notices.size(), 2u);
    EXPECT_EQ(notes.notices[0].text, kSystemRowEdit);
    EXPECT_EQ(notes.notices[1].text, kSystemRowDelete);
    EXPECT_EQ(count(QStringLiteral("inoutaccount")), 1);

    struct Refusal
    {
        MoneyMaster master;
        QString column, text, message;
    };
    // The first two addresses have a scheme that is not a web one, and the rate is a number
    // written as a word.
    for (const Refusal& r : {Refusal{MoneyMaster::Bankbook, "Url", "file:///etc/passwd", kNotWebAddress},
                             Refusal{MoneyMaster::Bankbook, "Url", "javascript:alert(1)", kNotWebAddress},
                             Refusal{MoneyMaster::CreditCard, "FeeRate", "삼", kBadFeeRate}}) {
        SCOPED_TRACE(r.text.toStdString());
        notes.notices.clear();
        // Recorded inside the work, because onEditor cancels an editor that is still visible as
        // soon as the work returns. IsModified() shows that the entries were kept for correction.
        bool stayedOpen = false;
        onEditor([&](TfrmMoneyMasterEditor* editor) {
            type(editor, QStringLiteral("Alias"), QStringLiteral("X1"));
            type(editor, r.column, r.text);
            editor->btnSaveAndClose->click();
            stayedOpen = editor->isVisible() && editor->IsModified();
        });
        // Either call blocks until the editor is closed, so stayedOpen is set by the time it is
        // checked.
        r.master == MoneyMaster::Bankbook ? NewBankbook() : NewCreditCard();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, r.message);
    }
    EXPECT_EQ(count(QStringLiteral("bankbook")) + count(QStringLiteral("creditcard")), 0);
}

// The table takes a field under any spelling of its name; so do the checks of the save.
TEST_F(MoneyLists, RefusedValuesAreRefusedUnderAnySpellingOfTheirField)
{
    struct Case
    {
        MoneyMaster master;
        QString key, text, message;
    };
    for (const Case& c : {Case{MoneyMaster::Bankbook, "url", "javascript:alert(1)", kNotWebAddress},
                          Case{MoneyMaster::Bankbook, "URL", "file:///etc/passwd", kNotWebAddress},
                          Case{MoneyMaster::CreditCard, "feerate", "삼", kBadFeeRate}}) {
        SCOPED_TRACE(c.key.toStdString());
        // Goes to the save directly, past the editor, so that the test can choose the spelling of
        // the key.
        TMasterTable table(MoneyMasterTableSpec(c.master));
        table.Open();
        TFieldValues values{{QStringLiteral("Alias"), QStringLiteral("X1")}, {c.key, c.text}};
        try {
            // A refusal arrives here as an AppError with the same message the editor shows;
            // returning normally is the failure.
            SaveMoneyMaster(c.master, table, 0, values, {});
            ADD_FAILURE() << "saved";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    EXPECT_EQ(count(QStringLiteral("bankbook")) + count(QStringLiteral("creditcard")), 0);

    TMasterTable banks(MoneyMasterTableSpec(MoneyMaster::Bankbook));
    banks.Open();
    // An id of 0 makes a new row, and the returned pkid finds it below. The same spelling "URL"
    // with a proper address is saved, so it is the value that was refused above and not the key.
    const int64_t id = SaveMoneyMaster(MoneyMaster::Bankbook, banks, 0,
                                       {{QStringLiteral("Alias"), QStringLiteral("B1")},
                                        {QStringLiteral("URL"), QStringLiteral("https://bank.example.com")}},
                                       {});
    EXPECT_EQ(QueryString(TSQLStatement("select url from bankbook where pkid = :id:").SetInt64("id", id)),
              QStringLiteral("https://bank.example.com"));
}

// The fourth argument is false in the calls that must settle without a window, so no timer is
// queued for them; the group call at the end passes true.
TEST_F(MoneyLists, PickersTakeASingleMatchWithoutADialog)
{
    // Joining a text with NULL gives NULL in SQL, so B2 checks that a missing account number costs
    // the row neither its match nor its display text.
    ExecSQL(TSQLStatement("insert into bankbook (alias, bankname, accountnumber) values ('B1', 'O''Neil 은행', '1-1'), "
                          "('B2', '신한', NULL)"));
    ExecSQL(TSQLStatement("insert into creditcard (alias, name, feerate) values ('C1', '국민카드', 2.5)"));
    ExecSQL(TSQLStatement("insert into inoutaccount (alias, groupname, name, acct) values ('A1', '경비', '소모품', 5), "
                          "('A2', '경비', '교통비', 5), ('A3', '수입', '이자', 6)"));
    TBankbookRecord account;
    // A leftover balance that must be gone after the pick: the record is filled anew, not merged
    // with what it held.
    account.AccountBalance = Money::fromInt(9);
    ASSERT_TRUE(SelectBankbook(QString(), PickerFilter::None(), QStringLiteral("o'neil"), false, account));
    EXPECT_EQ(account.Alias, QStringLiteral("B1"));
    EXPECT_EQ(account.DisplayText, QStringLiteral("O'Neil 은행, 1-1"));
    EXPECT_EQ(account.AccountBalance, Money());
    ASSERT_TRUE(SelectBankbook(QString(), PickerFilter::None(), QStringLiteral("b2"), false, account))
        << "an empty account number still finds the row by its code";
    EXPECT_EQ(account.DisplayText, QStringLiteral("신한, "));
    // A search without a match returns false and must leave the caller's record as it was.
    TBankbookRecord untouched;
    untouched.Alias = QStringLiteral("그대로");
    EXPECT_FALSE(SelectBankbook(QString(), PickerFilter::None(), QStringLiteral("없음"), false, untouched));
    EXPECT_EQ(untouched.Alias, QStringLiteral("그대로"));

    TCreditCardRecord card;
    ASSERT_TRUE(SelectCreditCard(QString(), PickerFilter::None(), QStringLiteral("국민"), false, card));
    EXPECT_EQ(card.FeeRate, Money::parse(u"2.5").value());

    TInOutAccount inout;
    const int64_t a3 = QueryInteger(TSQLStatement("select pkid from inoutaccount where alias = 'A3'"));
    // The filter is an SQL condition. It fits A3 alone, so even an empty search text leaves a
    // single match.
    ASSERT_TRUE(SelectInOutAccount(QString(), PickerFilter(QStringLiteral("Acct=6 and groupname = '수입' and pkid=%1").arg(a3)),
                                   QString(), false, inout));
    EXPECT_EQ(inout.Name, QStringLiteral("이자"));

    // Each group once, in name order, however many accounts carry it.
    std::vector<QString> groups;
    // A1 and A2 share a group and acct 5, so one row is expected, not two. The rows are read
    // before the click, while the picker is still open.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<TfrmSelectMaster*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        for (int row = 0; row < picker->DataView->model()->rowCount(); ++row)
            groups.push_back(picker->DataView->model()->index(row, 0).data().toString());
        picker->DataView->setCurrentIndex(picker->DataView->model()->index(0, 0));
        picker->btnSelect->click();
    });
    QString group;
    ASSERT_TRUE(SelectInOutGroup(QString(), PickerFilter(QStringLiteral("Acct=5")), QString(), true, group));
    EXPECT_EQ(groups, (std::vector<QString>{QStringLiteral("경비")}));
    EXPECT_EQ(group, QStringLiteral("경비"));
}
