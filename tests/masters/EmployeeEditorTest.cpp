/*
 * Runs the employee editor against a test database and checks what a save or a delete leaves
 * behind in employee, in the voucher and journal rows that carry an employee's name, and in the
 * login table chmod. The fixture seeds the rows and opens one master table; editRow moves that
 * table to an employee and opens an editor on it, the test fills boxes and clicks buttons, and SQL
 * reads the outcome back. Notices and questions land in RecordingNotifier, so an answer has to be
 * set before the click that raises its question. Rights live in the global UserRights, which a
 * test must leave empty for the next one.
 */
#include "data/PasswordHash.h"
#include "data/Rights.h"
#include "masters/EmployeeEditor.h"
#include "masters/EmployeeRules.h"
#include "masters/SaveQuestion.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

// An administrator is logged in for the scope (or nobody, with secure mode off).
class AdminScope
{
public:
    // Clearing first drops rights left over from earlier code, so with admin false the map is
    // certainly empty while the scope lasts.
    explicit AdminScope(bool admin)
    {
        UserRights.clear();
        if (admin)
            UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("Y"));
    }
    // Empties the map instead of restoring what was there before, so scopes do not nest: the end
    // of an inner one would also take the outer one's ADMIN entry.
    ~AdminScope() { UserRights.clear(); }
};

// Google Test builds a new fixture object for each test, so the ids in kim and lee are set afresh
// by SetUp and may be overwritten by a test.
class EmployeeEditor : public ::testing::Test
{
protected:
    // Of the three voucher rows, the first and third carry kim's id and the second lee's. The
    // third has a null name, so an update that looked for the old name instead of the id would
    // miss it.
    void SetUp() override
    {
        kim = ExecInsert(TSQLStatement("insert into employee (alias, fullname, divisionname) values ('E01', '김철수', "
                                       "'영업부')"));
        lee = ExecInsert(TSQLStatement("insert into employee (alias, fullname, divisionname) values ('E02', '이영희', "
                                       "'관리부')"));
        ExecInsert(TSQLStatement("insert into employee (alias, fullname, divisionname) values ('E03', '박', '영업부')"));
        // Vouchers and journal rows naming the employees.
        ExecSQL(TSQLStatement("insert into transactlog (transacttype, inchargeid, inchargename) values (10, :k:, "
                              "'김철수'), (10, :l:, '이영희'), (10, :k:, null)")
                    .SetInt64("k", kim)
                    .SetInt64("l", lee));
        // Both rows hold kim's id in refid, but only the one with reftype 2 names the employee.
        // The reftype 1 row has to survive a rename, which catches an update that filters on refid
        // alone.
        ExecSQL(TSQLStatement("insert into receivepay2 (transactid, reftype, refid, refalias, refname) values "
                              "(1, 2, :k:, 'E01', '김철수'), (2, 1, :k:, 'P', '거래처')")
                    .SetInt64("k", kim));
        // Opened after the inserts so that it starts with all three employees. A test that changes
        // employee by SQL later calls Refresh() before it uses this table.
        table.Open();
    }

    // The editor is given the table and not an id, so the table has to stand on the wanted row
    // before PrepareEdit. The caller owns the result; closing the window only hides it, which is
    // why tests can still ask isVisible() after a save.
    std::unique_ptr<TfrmEmployeeEditor> editRow(int64_t id)
    {
        EXPECT_TRUE(table.Locate(id));
        auto editor = std::make_unique<TfrmEmployeeEditor>(table);
        editor->PrepareEdit();
        editor->show();
        return editor;
    }

    // Members are destroyed in reverse order, so the table goes before the database it was opened
    // on. Keep db first.
    TestDatabase db;
    RecordingNotifier notes;
    TMasterTable table{EmployeeTableSpec()};
    int64_t kim = 0;
    int64_t lee = 0;
};

// Turns each result row into one string with its columns joined by '|', for example "E01|김철수". A
// null becomes "<null>", which keeps it apart from an empty text in the comparisons.
QStringList texts(const TSQLStatement& sql)
{
    QStringList out;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (int i = 0; i < ds.FieldCount(); ++i)
            row.append(ds.IsNull(i) ? QStringLiteral("<null>") : ds.AsString(i));
        out.append(row.join(u'|'));
    }
    return out;
}

} // namespace

// The copying hangs on the name, not on the code. With a new name, the id-matched rows take the
// name and the current code; with only a new code they stay as they were, down to the old code in
// the journal and the null name in the third voucher.
TEST_F(EmployeeEditor, ARenameIsCopiedIntoVouchersAndJournalRowsOfTheEmployee)
{
    struct Case
    {
        // Shown by SCOPED_TRACE when a check fails, to tell which case it was.
        const char* name;
        QString code, fullName;
        QStringList vouchers, journal;
    };
    // The vouchers are listed by pkid, so kim's are the first and third. The journal is listed by
    // falling reftype, so the employee's row comes before the partner's. The last case puts a
    // quote in both texts, which would break a statement built by pasting them in.
    const Case cases[] = {
        {"rename", QStringLiteral("E01"), QStringLiteral("김철호"),
         {QStringLiteral("김철호"), QStringLiteral("이영희"), QStringLiteral("김철호")},
         {QStringLiteral("E01|김철호"), QStringLiteral("P|거래처")}},
        {"code only", QStringLiteral("S01"), QStringLiteral("김철수"),
         {QStringLiteral("김철수"), QStringLiteral("이영희"), QStringLiteral("<null>")},
         {QStringLiteral("E01|김철수"), QStringLiteral("P|거래처")}},
        {"quote in the name, new code", QStringLiteral("S'1"), QStringLiteral("O'Neil"),
         {QStringLiteral("O'Neil"), QStringLiteral("이영희"), QStringLiteral("O'Neil")},
         {QStringLiteral("S'1|O'Neil"), QStringLiteral("P|거래처")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so these three updates first undo the previous case. They
        // count on the seeded vouchers having pkid 1 to 3.
        ExecSQL(TSQLStatement("update transactlog set inchargename=case pkid when 1 then '김철수' when 2 then '이영희' "
                              "else null end"));
        ExecSQL(TSQLStatement("update receivepay2 set refalias=case reftype when 2 then 'E01' else 'P' end, refname=case reftype when 2 then '김철수' else '거래처' end"));
        ExecSQL(TSQLStatement("update employee set alias='E01', fullname='김철수' where pkid=:k:").SetInt64("k", kim));
        // The employee row was just reset by SQL; without this the editor would be prepared from
        // the table's rows of the previous case.
        table.Refresh();
        auto editor = editRow(kim);
        editor->eAlias->setText(c.code);
        editor->eFullName->setText(c.fullName);
        editor->btnSaveAndClose->click();
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(texts("select inchargename from transactlog order by pkid"), c.vouchers);
        EXPECT_EQ(texts("select refalias, refname from receivepay2 order by reftype desc"), c.journal);
        // Read without a Refresh() in between, so the save itself has to bring the table's current
        // row up to date.
        EXPECT_EQ(table.CurrentValue(QStringLiteral("FullName")).toString(), c.fullName);
    }
    // Checked once after the loop: a notice from any of the three saves would still be in the
    // list.
    EXPECT_TRUE(notes.notices.empty());
}

// The login row exists beforehand with admin and f1010 set, so a save that wrote the hidden rights
// page would overwrite something the test can see.
TEST_F(EmployeeEditor, ANonAdministratorSeesNoRightsPageAndLeavesTheLoginAlone)
{
    AdminScope scope(false);
    ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin, f1010) values (:k:, 'kim', 'h', 'Y', 'Y')")
                .SetInt64("k", kim));
    auto editor = editRow(kim);
    EXPECT_FALSE(editor->RightsShown());
    EXPECT_FALSE(editor->PageControl1->isTabVisible(editor->PageControl1->indexOf(editor->TabRights)));
    // A real change makes the save write, so the unchanged login below is not just the result of a
    // save with nothing to do. The unset f1020 must also still read "<null>" and not "N".
    editor->eSSN->setText(QStringLiteral("800101-1234567"));
    editor->btnSaveAndClose->click();
    EXPECT_EQ(texts(TSQLStatement("select userid, passwd, admin, f1010, f1020 from chmod where empid=:k:")
                        .SetInt64("k", kim)),
              QStringList{QStringLiteral("kim|h|Y|Y|<null>")});
    EXPECT_EQ(QueryString(TSQLStatement("select ssn from employee where pkid=:k:").SetInt64("k", kim)),
              QStringLiteral("800101-1234567"));
}

// Goes through three saves of one employee: created without a user id, given a user id and
// password, then changed elsewhere with the password box left empty.
TEST_F(EmployeeEditor, AnAdministratorWritesTheLoginWithAHashedPasswordThatIsNeverShown)
{
    AdminScope scope(true);
    TfrmEmployeeEditor editor(table);
    editor.PrepareNew();
    editor.show();
    ASSERT_TRUE(editor.RightsShown());
    // The number of rights is fixed here, so adding or removing one means changing it. It is an
    // ASSERT because items 0 and 1 are used below without a null check.
    ASSERT_EQ(editor.CheckListBox1->count(), 86);
    editor.eFullName->setText(QStringLiteral("최신입"));
    // No user id: the row is written all the same, every right "N" but the ticked one.
    editor.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    // Each list item carries its right's number as user data, and the chmod column is "F" plus
    // that number: 1010 would give F1010. The test therefore does not depend on which right comes
    // first.
    const int firstRight = editor.CheckListBox1->item(0)->data(Qt::UserRole).toInt();
    editor.btnSaveAndClose->click();
    // The editor was opened for a new employee, so the id is known only after the save has
    // inserted the row.
    const int64_t id = editor.EmployeeId();
    ASSERT_GT(id, 0);
    DataSet row = OpenDataSet(TSQLStatement("select * from chmod where empid=:e:").SetInt64("e", id));
    ASSERT_FALSE(row.Eof());
    // In Qt a null QString equals an empty one, so these checks ask for no text and do not tell an
    // SQL null from ''.
    EXPECT_EQ(row.AsString("UserId"), QString());
    EXPECT_EQ(row.AsString("Passwd"), QString());
    EXPECT_EQ(row.AsString("Admin"), QStringLiteral("N"));
    EXPECT_EQ(row.AsString(QStringLiteral("F%1").arg(firstRight)), QStringLiteral("Y"));
    EXPECT_EQ(row.AsString(QStringLiteral("F%1").arg(editor.CheckListBox1->item(1)->data(Qt::UserRole).toInt())),
              QStringLiteral("N"));

    // A password typed is stored as a hash; the box comes back empty and an empty box keeps it.
    ASSERT_TRUE(table.Locate(id));
    auto again = std::make_unique<TfrmEmployeeEditor>(table);
    again->PrepareEdit();
    again->Edit1->setText(QStringLiteral("choi"));
    again->Edit2->setText(QStringLiteral("pass'1"));
    again->CheckBox1->setChecked(true);
    again->btnSaveAndClose->click();
    // The stored text is checked through VerifyPassword, which keeps the test independent of how
    // the hash is written.
    const QString stored = QueryString(TSQLStatement("select passwd from chmod where empid=:e:").SetInt64("e", id));
    EXPECT_NE(stored, QStringLiteral("pass'1"));
    EXPECT_TRUE(VerifyPassword(stored, QStringLiteral("pass'1")));

    // The new editor is built before the old one is destroyed, both on the same table. There is no
    // Locate here: the table still stands on the employee just saved.
    again = std::make_unique<TfrmEmployeeEditor>(table);
    again->PrepareEdit();
    EXPECT_EQ(again->Edit1->text(), QStringLiteral("choi"));
    EXPECT_TRUE(again->Edit2->text().isEmpty());
    EXPECT_TRUE(again->CheckBox1->isChecked());
    again->eCellPhone->setText(QStringLiteral("010-1234-5678"));
    again->btnSaveAndClose->click();
    // The exact stored text must be unchanged. Hashing the empty box, or writing it as it is,
    // would fail here.
    EXPECT_EQ(QueryString(TSQLStatement("select passwd from chmod where empid=:e:").SetInt64("e", id)), stored);
    EXPECT_EQ(QueryString(TSQLStatement("select admin from chmod where empid=:e:").SetInt64("e", id)),
              QStringLiteral("Y"));
}

// The id differs from the stored one only in case, "LEE" against "lee", so the comparison has to
// ignore case. The name is changed as well, to show that the refusal also holds back the employee
// row and the copies in the vouchers.
TEST_F(EmployeeEditor, AUserIdOfAnotherEmployeeIsRefusedAndNothingIsWritten)
{
    AdminScope scope(true);
    ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (:l:, 'lee', 'h', 'N')")
                .SetInt64("l", lee));
    auto editor = editRow(kim);
    editor->eFullName->setText(QStringLiteral("김철호"));
    editor->Edit1->setText(QStringLiteral("LEE"));
    editor->btnSaveAndClose->click();
    // After a refusal the editor stays open and still counts as modified, so the typed values can
    // be corrected and saved again.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModified());
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kUserIdTaken);
    EXPECT_EQ(QueryString(TSQLStatement("select fullname from employee where pkid=:k:").SetInt64("k", kim)),
              QStringLiteral("김철수"));
    EXPECT_EQ(QueryString("select inchargename from transactlog where pkid=1"), QStringLiteral("김철수"));
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from chmod where empid=:k:").SetInt64("k", kim)), 0);
    // The table in memory must not show the refused name either.
    EXPECT_EQ(table.CurrentValue(QStringLiteral("FullName")).toString(), QStringLiteral("김철수"));
}

TEST_F(EmployeeEditor, DeletingRemovesTheLoginAndNothingElse)
{
    ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (:k:, 'kim', 'h', 'N')")
                .SetInt64("k", kim));
    // Declined: nothing goes.
    notes.answers = {false};
    ASSERT_TRUE(table.Locate(kim));
    // Works on the table's current row, which is why Locate comes first.
    DeleteEmployee(table);
    EXPECT_EQ(QueryInteger("select count(*) from employee"), 3);

    // One yes for each of the two deletions that follow.
    notes.answers = {true, true};
    // No new Locate is needed: the declined deletion left the table on kim.
    DeleteEmployee(table);
    ASSERT_TRUE(table.Locate(lee));
    DeleteEmployee(table);
    EXPECT_EQ(texts("select fullname from employee"), QStringList{QStringLiteral("박")});
    // A login row with empid 0 belongs to no employee, so it is left out of the count.
    EXPECT_EQ(QueryInteger("select count(*) from chmod where empid>0"), 0);
    EXPECT_EQ(table.RowCount(), 1);
    // Vouchers keep the id and name of the deleted employee.
    EXPECT_EQ(texts("select inchargeid, inchargename from transactlog where pkid=1"),
              QStringList{QStringLiteral("%1|김철수").arg(kim)});
}

// A deleted employee is no partner's salesman any more, cleared in the delete's own transaction
// (a delete that fails clears nothing), whether one employee goes or every one the list shows.
TEST_F(EmployeeEditor, DeletingAnEmployeeLeavesItsPartnersWithoutASalesman)
{
    // The fixture keeps no id for the third employee, so it is looked up by name.
    const int64_t park = QueryInteger("select pkid from employee where fullname='박'");
    const auto partnerOf = [](const char* name, int64_t salesman) {
        ExecSQL(TSQLStatement("insert into busipart (alias, shortname, inchargeid) values (:n:, :n:, :e:)")
                    .SetString("n", QString::fromUtf8(name))
                    .SetInt64("e", salesman));
    };
    // Gives "가:0" for a partner without a salesman, so the cleared value has to be 0. A null would
    // make the whole || expression null and show up as "<null>".
    const auto salesmen = [] { return texts("select shortname || ':' || inchargeid from busipart order by pkid"); };
    for (const bool everyShown : {false, true}) {
        SCOPED_TRACE(everyShown ? "every shown" : "one");
        ExecSQL(TSQLStatement("delete from busipart"));
        partnerOf("가", kim);
        partnerOf("나", kim);
        partnerOf("다", lee);
        partnerOf("라", park);
        // The loop deletes employees and inserts them again, so each case opens its own table on
        // the present rows instead of using the fixture's.
        TMasterTable employees{EmployeeTableSpec()};
        employees.Open();
        // One: kim. Every shown: kim and lee, which the list shows.
        const auto remove = [&] {
            if (!everyShown) {
                DeleteEmployeeRow(employees, kim);
                return;
            }
            // Narrows the list to kim and lee. Park is filtered out and has to keep both his row
            // and his partner "라". The filter reads the ids from the fixture, so it follows when
            // they change.
            employees.SetFilter([this](const TMasterTable& table, int row) {
                return table.RowId(row) == kim || table.RowId(row) == lee;
            });
            DeleteShownEmployees(employees);
        };
        const QStringList before{QStringLiteral("가:%1").arg(kim), QStringLiteral("나:%1").arg(kim),
                                 QStringLiteral("다:%1").arg(lee), QStringLiteral("라:%1").arg(park)};

        // The trigger makes the delete on employee fail. If the partners were cleared in a
        // transaction of their own, the zeros would remain and the comparison with the earlier
        // list would fail.
        db.db().ExecScript("create temp trigger refuse before delete on employee begin select raise(abort, 'no'); end");
        EXPECT_ANY_THROW(remove());
        EXPECT_EQ(salesmen(), before);
        db.db().ExecScript("drop trigger refuse");

        remove();
        // With one employee deleted, "다" keeps lee; with every shown one deleted it goes to 0 too.
        EXPECT_EQ(salesmen(), (QStringList{QStringLiteral("가:0"), QStringLiteral("나:0"),
                                           QStringLiteral("다:%1").arg(everyShown ? 0 : lee),
                                           QStringLiteral("라:%1").arg(park)}));
        // The next case starts from the fixture's employees again.
        kim = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E01', '김철수')"));
        // Lee is gone only in this case; inserting him after the other one would leave two.
        if (everyShown)
            lee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E02', '이영희')"));
    }
}

// A login counts only while its employee exists: one deleted through the list, or deleted with its
// login left behind (as an older program's "모든 부서/사원 삭제" did), no longer logs in; the
// administrator's row names no employee and does.
TEST_F(EmployeeEditor, ALoginCountsOnlyWhileItsEmployeeExists)
{
    // Stores the hash of "pw", since Login is given the plain password and has to match it against
    // a stored hash.
    const auto loginOf = [](int64_t empId, const QString& user) {
        ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (:e:, :u:, :h:, 'N')")
                    .SetInt64("e", empId)
                    .SetString("u", user)
                    .SetString("h", HashPassword(QStringLiteral("pw"))));
    };
    struct Case
    {
        QString user;
        std::function<void(int64_t employee)> afterwards; // given the login's employee
        bool loggedIn;
    };
    // The second case deletes through the program's own function. The third removes the employee
    // by SQL alone, so the chmod row is still there and only a look at employee can refuse it.
    const Case cases[] = {
        {QStringLiteral("present"), [](int64_t) {}, true},
        {QStringLiteral("deleted"),
         [this](int64_t id) {
             // The employee was inserted by SQL after the table was opened, so the table does not
             // hold the row yet.
             table.Refresh();
             DeleteEmployeeRow(table, id);
         },
         false},
        {QStringLiteral("left"),
         [](int64_t id) { ExecSQL(TSQLStatement("delete from employee where pkid=:e:").SetInt64("e", id)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        const int64_t id = ExecInsert(TSQLStatement("insert into employee (fullname) values (:n:)").SetString("n", c.user));
        loginOf(id, c.user);
        c.afterwards(id);
        EXPECT_EQ(Login(c.user, QStringLiteral("pw")), c.loggedIn);
        // The first case leaves UserRights filled, so after the refused logins that follow,
        // nothing of the earlier user's rights may remain.
        EXPECT_EQ(UserRights.isEmpty(), !c.loggedIn);
    }
    loginOf(0, QStringLiteral("admin"));
    EXPECT_TRUE(Login(QStringLiteral("admin"), QStringLiteral("pw")));
    // No AdminScope is used here, so the rights of the last login are cleared by hand.
    UserRights.clear();
}

TEST_F(EmployeeEditor, ClosingWithChangesAsksButCancelDoesNot)
{
    // Returns the captions of all choice questions so far. The list grows with each question,
    // which is why it is emptied before the part that expects none.
    const auto asked = [this] {
        QStringList captions;
        for (const RecordingNotifier::Notice& q : notes.choiceQuestions)
            captions << q.caption;
        return captions;
    };
    notes.choice = Notifier::Answer::Cancel;
    auto editor = editRow(kim);
    editor->eFullName->setText(QStringLiteral("김바뀜"));
    QTest::keyClick(editor->eFullName, Qt::Key_Escape);
    EXPECT_EQ(asked(), QStringList{kEmployeeSaveCaption});
    EXPECT_TRUE(editor->isVisible());

    notes.choice = Notifier::Answer::No;
    // The same editor, still open with its change after Cancel, is closed again; No drops the
    // change and leaves the stored name.
    QTest::keyClick(editor->eFullName, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(QueryString(TSQLStatement("select fullname from employee where pkid=:k:").SetInt64("k", kim)),
              QStringLiteral("김철수"));

    notes.choiceQuestions.clear();
    editor = editRow(kim);
    editor->eFullName->setText(QStringLiteral("김바뀜"));
    editor->btnCancel->click();
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_FALSE(editor->isVisible());

    // Moving on with Yes saves first.
    notes.choice = Notifier::Answer::Yes;
    // The window closed before had its change discarded, so this editor starts from the stored
    // name again.
    editor = editRow(kim);
    editor->eFullName->setText(QStringLiteral("김저장"));
    editor->MoveNext->trigger();
    EXPECT_EQ(QueryString(TSQLStatement("select fullname from employee where pkid=:k:").SetInt64("k", kim)),
              QStringLiteral("김저장"));
    // The editor now shows lee, the next row, while the name typed for kim is already stored.
    EXPECT_EQ(editor->eFullName->text(), QStringLiteral("이영희"));
}

// With this insert both divisions occur twice among the four employees, so a list without
// duplicates has exactly two entries.
TEST_F(EmployeeEditor, TheDivisionListOffersEachNameOnceSortedAndSaveAndNewKeepsTheCodePrefix)
{
    ExecInsert(TSQLStatement("insert into employee (alias, fullname, divisionname) values ('E04', '정', '관리부')"));
    table.Refresh();
    TfrmEmployeeEditor editor(table);
    editor.PrepareNew();
    editor.show();
    editor.btnFindDivisionName->click();
    ASSERT_TRUE(editor.ListBox1->isVisible());
    QStringList shown;
    for (int i = 0; i < editor.ListBox1->count(); ++i)
        shown.append(editor.ListBox1->item(i)->text());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("관리부"), QStringLiteral("영업부")}));
    // Row 1 is "영업부" in the sorted list; Enter in the list copies it to the division box.
    editor.ListBox1->setCurrentRow(1);
    editor.ListBox1->setFocus();
    QTest::keyClick(editor.ListBox1, Qt::Key_Return);
    EXPECT_EQ(editor.eDivisionName->text(), QStringLiteral("영업부"));

    editor.eAlias->setText(QStringLiteral("E05"));
    editor.eFullName->setText(QStringLiteral("한새"));
    // The caption follows the state: "저장후 추가" while there is something to save, "추가" on the fresh
    // form after the save, when save-and-close is disabled too.
    EXPECT_EQ(editor.btnSaveAndNew->text(), QStringLiteral("저장후 추가"));
    editor.btnSaveAndNew->click();
    EXPECT_TRUE(editor.IsNew());
    EXPECT_TRUE(editor.eAlias->text().isEmpty());
    EXPECT_EQ(editor.btnSaveAndNew->text(), QStringLiteral("추가"));
    EXPECT_FALSE(editor.btnSaveAndClose->isEnabled());
    // The proposals follow the prefix of the code just saved.
    ASSERT_GT(editor.ListBox2->count(), 1);
    EXPECT_EQ(editor.ListBox2->item(1)->text(), QStringLiteral("E06"));
    EXPECT_EQ(QueryString("select divisionname from employee where fullname='한새'"), QStringLiteral("영업부"));
    // The zip code was never touched, yet it is stored as the blank mask, three spaces on each
    // side of the dash, and not as an empty text.
    EXPECT_EQ(QueryString("select zipcode from employee where fullname='한새'"), QStringLiteral("   -   "));
}

// The missing password is only a warning: the window closes and the login row is written, unlike a
// user id already taken, which stops the save.
TEST_F(EmployeeEditor, ALoginWithoutAPasswordIsSavedWithAWarning)
{
    AdminScope scope(true);
    auto editor = editRow(lee);
    editor->Edit1->setText(QStringLiteral("lee"));
    editor->btnSaveAndClose->click();
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kLoginWithoutPassword);
    EXPECT_EQ(QueryString(TSQLStatement("select userid from chmod where empid=:e:").SetInt64("e", lee)),
              QStringLiteral("lee"));

    // With a password (or one already stored, the box left empty) there is nothing to say.
    notes.notices.clear();
    editor = editRow(lee);
    editor->Edit2->setText(QStringLiteral("secret"));
    editor->btnSaveAndClose->click();
    // Leaves the password box empty on a login that has one, so the check below covers both saves.
    editor = editRow(lee);
    editor->eCellPhone->setText(QStringLiteral("010-2222-3333"));
    editor->btnSaveAndClose->click();
    EXPECT_TRUE(notes.notices.empty());
}

// The Enter chain of a new employee, code to division, ends on "저장후 추가", which Enter
// presses: the employee is stored and the editor starts the next one.
TEST_F(EmployeeEditor, TheEnterChainEndsOnSaveAndNewWhichEnterPresses)
{
    TfrmEmployeeEditor editor(table);
    editor.PrepareNew();
    editor.show();
    editor.eAlias->setFocus();
    QTest::keyClicks(editor.eAlias, "E07");
    QTest::keyClick(editor.eAlias, Qt::Key_Return);
    // keyClick sends the key to the widget it is given, focused or not. Without these focus checks
    // the keys would arrive even if the Enter chain were broken.
    ASSERT_EQ(editor.focusWidget(), editor.eFullName);
    editor.eFullName->insert(QStringLiteral("오민"));
    QTest::keyClick(editor.eFullName, Qt::Key_Return);
    ASSERT_EQ(editor.focusWidget(), editor.eDivisionName);
    editor.eDivisionName->insert(QStringLiteral("구매부"));
    QTest::keyClick(editor.eDivisionName, Qt::Key_Return);
    ASSERT_EQ(editor.focusWidget(), editor.btnSaveAndNew);
    // Enter on the focused button has to work like a click, which a push button does not do by
    // itself in every window.
    QTest::keyClick(editor.btnSaveAndNew, Qt::Key_Return);
    EXPECT_EQ(texts(TSQLStatement("select alias, fullname, divisionname from employee where fullname='오민'")),
              QStringList{QStringLiteral("E07|오민|구매부")});
    EXPECT_TRUE(editor.IsNew());
    EXPECT_TRUE(editor.eFullName->text().isEmpty());
}
