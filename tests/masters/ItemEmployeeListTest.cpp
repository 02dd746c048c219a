/*
 * Drives the item and employee list windows through the entry points of the shell: they are opened
 * by target number or link, filtered, sorted and told to delete, and then both the database and
 * the list are checked. The fixture registers the windows before a test and destroys the open
 * lists after it. Modal dialogs hold up the call that opens them, so a test queues a zero timer
 * first, which finds the active dialog and acts in it once its event loop runs. Yes or no
 * questions that go to the notifier take their queued answers instead.
 */
#include "masters/EmployeeMain.h"
#include "masters/ItemAssembly.h"
#include "masters/ItemEditor.h"
#include "masters/ItemMain.h"
#include "masters/RegisterItems.h"
#include "shell/Targets.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class MasterLists : public ::testing::Test
{
protected:
    void SetUp() override { RegisterItemAndEmployeeWindows(); }
    // Lists outlive the test that opened them and would be found again by the next one, still
    // showing the old data. They are deleted here because TearDown() runs before the database
    // member is destroyed.
    void TearDown() override
    {
        // Collected first and deleted afterwards. A guarded pointer turns null if deleting one
        // window takes another with it, and deleting null does nothing.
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

int count(const char* sql)
{
    return int(QueryInteger(TSQLStatement(sql)));
}

} // namespace

TEST_F(MasterLists, TheDispatcherOpensEachListOnce)
{
    ASSERT_TRUE(DispatchTarget(1040));
    auto* employees = qobject_cast<TfrmEmployeeMain*>(FindMasterList("TfrmEmployeeMain"));
    ASSERT_NE(employees, nullptr);
    ASSERT_TRUE(DispatchTarget(1040));
    // The same pointer as before: the second dispatch found the open window and did not create
    // another.
    EXPECT_EQ(FindMasterList("TfrmEmployeeMain"), employees);
    ASSERT_TRUE(DispatchTarget(1020));
    auto* items = qobject_cast<TfrmItemMain*>(FindMasterList("TfrmItemMain"));
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->windowTitle().startsWith(QStringLiteral("상품 정보 - ")));
    EXPECT_TRUE(employees->windowTitle().startsWith(QStringLiteral("사원정보 - ")));
}

TEST_F(MasterLists, DeletingAllShownEmployeesTakesOnlyTheFilteredRowsAndTheirLogins)
{
    // The order matters: the last statement makes one login for each employee inserted before it.
    for (const char* sql : {"insert into employee (alias, fullname, divisionname) values ('E1', '가', '영업부')",
                            "insert into employee (alias, fullname, divisionname) values ('E2', '나', '관리부')",
                            "insert into employee (alias, fullname, divisionname) values ('E3', '다', '영업부')",
                            "insert into chmod (empid, userid, passwd, admin) select pkid, alias, '', 'N' from employee"})
        ExecSQL(TSQLStatement(sql));
    TfrmEmployeeMain* list = ShowMasterList<TfrmEmployeeMain>(1040);
    ASSERT_NE(list, nullptr);
    TListFilter sales;
    // Matches E1 and E3. E2 belongs to another division and must survive with its login.
    sales.conditions.push_back({QStringLiteral("DivisionName"), TFilterFieldType::Text, QStringLiteral("="),
                                QStringLiteral("영업부"), QString()});
    ASSERT_TRUE(list->ApplyCondition(sales));
    EXPECT_EQ(list->Data->Count(), 2);

    // Deleting all asks twice. A yes followed by a no still deletes nothing, and two yeses are
    // needed below.
    notes.answers = {true, false};
    list->actDeleteAll->trigger();
    EXPECT_EQ(count("select count(*) from employee"), 3);
    notes.answers = {true, true};
    list->actDeleteAll->trigger();
    EXPECT_EQ(notes.questions.back().caption, QStringLiteral("사원정보"));
    EXPECT_EQ(count("select count(*) from employee"), 1);
    // The condition leaves out login rows that are not tied to an employee.
    EXPECT_EQ(count("select count(*) from chmod where empid>0"), 1);
    EXPECT_EQ(QueryString("select userid from chmod where empid>0"), QStringLiteral("E2"));
    // The panel counts the whole table, where E2 is left, while the filter is still on and shows
    // no row. That is why the commands for deleting and printing are off.
    EXPECT_EQ(list->StatusPanels[1]->text(), QStringLiteral("전체 1 항목"));
    EXPECT_FALSE(list->actDeleteAll->isEnabled());
    EXPECT_FALSE(list->actPrint->isEnabled());
}

TEST_F(MasterLists, OnlyTheCodeAndNameTitlesSortTheEmployeesAlwaysAscending)
{
    // The code order and the name order are opposite here, and no sort is set when the list opens.
    ExecSQL(TSQLStatement("insert into employee (alias, fullname, ssn) values ('E2', '가', '2'), ('E1', '나', '1')"));
    TfrmEmployeeMain* list = ShowMasterList<TfrmEmployeeMain>(1040);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Data->SortField().isEmpty());
    const int name = list->Data->FieldIndex(QStringLiteral("FullName"));
    list->TitleClick(name);
    // A second click on the same title does not reverse the order.
    list->TitleClick(name);
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("fullname"));
    EXPECT_FALSE(list->Data->SortDescending());
    // A click on a title that does not sort leaves the previous sort in place.
    list->TitleClick(list->Data->FieldIndex(QStringLiteral("SSN")));
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("fullname"));
}

TEST_F(MasterLists, TheItemListAddsASpecificationAndOpensTheBill)
{
    const int64_t pen = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) values "
                                                 "('P01', '볼펜', '흑', '자루')"));
    ExecSQL(TSQLStatement("insert into item (alias, itemname, subitemname) values ('N01', '노트', 'A4')"));
    // Gives each of the two items one carry-over row, counted again after the deletion.
    ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, quantityin) select -1, pkid, 3 from item"));
    TfrmItemMain* list = ShowMasterList<TfrmItemMain>(1020);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("alias"));
    ASSERT_TRUE(list->Data->Locate(pen));

    // Must be queued before the trigger below, which does not return until the editor closes.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TfrmItemEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->eAlias->text(), QStringLiteral("P01"));
        EXPECT_TRUE(editor->eSubItemName->text().isEmpty());
        editor->eSubItemName->setText(QStringLiteral("청"));
        editor->btnSaveAndClose->click();
    });
    list->AddSubItem->trigger();
    EXPECT_EQ(count("select count(*) from item where alias='P01' and itemname='볼펜'"), 2);
    EXPECT_EQ(list->Data->Count(), 3);
    EXPECT_EQ(list->StatusPanels[1]->text(), QStringLiteral("전체 3 항목"));

    QString seen;
    QTimer::singleShot(0, [&seen] {
        if (auto* bill = qobject_cast<TfrmItemAssemblyEditor*>(QApplication::activeModalWidget())) {
            seen = bill->lblHeader->text();
            // Closes the bill without saving. The header is kept in a variable and checked after
            // the dialog is gone.
            bill->reject();
        }
    });
    // Adding the specification moved the current row to the new item, so the pen has to be located
    // again.
    ASSERT_TRUE(list->Data->Locate(pen));
    list->actEditAssembly->trigger();
    EXPECT_EQ(seen, QStringLiteral("볼펜, 흑"));

    // Delete all under a filter: the filtered items only, their carry-over rows stay.
    TListFilter pens;
    pens.conditions.push_back(
        {QStringLiteral("Alias"), TFilterFieldType::Text, QStringLiteral("="), QStringLiteral("P01"), QString()});
    ASSERT_TRUE(list->ApplyCondition(pens));
    // Two confirmations are prepared: a message box that this timer answers with Yes, and a
    // question that takes the queued answer.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    notes.answers = {true};
    list->actDeleteAll->trigger();
    EXPECT_EQ(count("select count(*) from item"), 1);
    // Both carry-over rows are still there, the one of the deleted pen included. Deleting a single
    // item through DeleteItem() removes them.
    EXPECT_EQ(count("select count(*) from inventorytrack"), 2);
    EXPECT_TRUE(list->Data->IsEmpty());

    // An empty list ignores the bill command.
    list->actEditAssembly->trigger();
    // No timer is queued here, so a dialog opened by the command would have kept the trigger from
    // returning.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every item the list shows, deleted at once, leaves the bills of the products that stay: the
// question names those products (not one deleted with the parts), the parts' lines go, the lines
// left are numbered from 1 in their order under a raised revision, and a bill using none of them
// keeps its lines and revision.
TEST_F(MasterLists, DeletingAllShownItemsTakesThemOutOfTheBillsNamingTheProductsThatStay)
{
    // Codes need not be unique, so the three items to be deleted share code X and one filter
    // selects them.
    const auto item = [](const char* code, const char* name) {
        return ExecInsert(TSQLStatement("insert into item (alias, itemname) values (:a:, :n:)")
                              .SetString("a", QString::fromUtf8(code))
                              .SetString("n", QString::fromUtf8(name)));
    };
    const int64_t washer = item("X", "와셔"), screw = item("X", "나사"), handle = item("X", "핸들");
    const int64_t nut = item("N", "너트"), pin = item("P", "핀");
    const int64_t bolt = item("A", "볼트"), frame = item("F", "프레임"), gear = item("G", "기어");
    // The bolt mixes parts that stay with parts that go, the frame has just parts that go, the
    // gear has none of them, and the handle is itself deleted. The different revisions show which
    // bills were touched.
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty, revision) values "
                          "(:bolt:, 1, :nut:, 2, 7), (:bolt:, 2, :washer:, 1, 7), (:bolt:, 3, :pin:, 1, 7), "
                          "(:bolt:, 4, :screw:, 1, 7), (:frame:, 1, :washer:, 4, 3), (:frame:, 2, :screw:, 4, 3), "
                          "(:gear:, 1, :nut:, 1, 5), (:handle:, 1, :washer:, 1, 9)")
                .SetInt64("bolt", bolt)
                .SetInt64("frame", frame)
                .SetInt64("gear", gear)
                .SetInt64("handle", handle)
                .SetInt64("nut", nut)
                .SetInt64("washer", washer)
                .SetInt64("pin", pin)
                .SetInt64("screw", screw));
    TfrmItemMain* list = ShowMasterList<TfrmItemMain>(1020);
    ASSERT_NE(list, nullptr);
    TListFilter parts;
    parts.conditions.push_back(
        {QStringLiteral("Alias"), TFilterFieldType::Text, QStringLiteral("="), QStringLiteral("X"), QString()});
    ASSERT_TRUE(list->ApplyCondition(parts));
    ASSERT_EQ(list->Data->Count(), 3);

    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    notes.answers = {true};
    list->actDeleteAll->trigger();
    ASSERT_EQ(notes.questions.size(), 1u);
    EXPECT_EQ(notes.questions[0].caption, QStringLiteral("상품 정보"));
    // The handle also uses the washer but is not named, because it is deleted too. The gear is
    // missing because its nut stays.
    EXPECT_EQ(notes.questions[0].text, QStringLiteral("현재 보여진 모든 데이터를 삭제합니다.\r\r삭제할 상품은 다음 상품의 "
                                                      "구성품목에서도 빠집니다.\r  볼트\r  프레임\r\r정말 "
                                                      "삭제하시겠습니까?"));
    EXPECT_EQ(count("select count(*) from item where alias='X'"), 0);

    QStringList bills;
    // The joins leave out lines whose product or part no longer exists, so the plain count further
    // down is needed to show that no such lines remain.
    for (DataSet ds = OpenDataSet(TSQLStatement("select p.itemname, a.asmitemno, c.itemname from itemasm a join item p "
                                                "on p.pkid=a.itemid join item c on c.pkid=a.asmitemid order by "
                                                "p.itemname, a.asmitemno"));
         !ds.Eof(); ds.Next())
        bills << QStringLiteral("%1 %2 %3").arg(ds.AsString(0)).arg(ds.AsInt64(1)).arg(ds.AsString(2));
    // The bolt had nut 1, washer 2, pin 3 and screw 4. Without washer and screw, the pin moves
    // from 3 to 2. The frame has no lines left.
    EXPECT_EQ(bills, (QStringList{"기어 1 너트", "볼트 1 너트", "볼트 2 핀"}));
    EXPECT_EQ(count("select count(*) from itemasm"), 3); // the deleted handle's own line went with its part
    const auto revisions = [](int64_t product) {
        return QueryString(
            TSQLStatement("select group_concat(revision) from itemasm where itemid=:p:").SetInt64("p", product));
    };
    EXPECT_EQ(revisions(gear), QStringLiteral("5"));
    // The revision is stored on every line, so a bill with two lines gives two values. They must
    // be equal to each other and above the old 7.
    const QStringList bolts = revisions(bolt).split(u',');
    ASSERT_EQ(bolts.size(), 2);
    EXPECT_EQ(bolts[0], bolts[1]);
    EXPECT_GT(bolts[0].toLongLong(), 7);
}

TEST_F(MasterLists, TheQuickSearchLinkEditsTheItemAndAMissingItemIsReported)
{
    const int64_t id = ExecInsert(TSQLStatement("insert into item (alias, itemname) values ('Q1', '찾은상품')"));
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* editor = qobject_cast<TfrmItemEditor*>(QApplication::activeModalWidget())) {
            shown = editor->eItemName->text();
            editor->btnCancel->click();
        }
    });
    // The part after the question mark is the pkid of the item. The link counts as opened even
    // though the timer cancels the editor.
    EXPECT_TRUE(OpenTargetLink(QStringLiteral("1020?%1").arg(id)));
    EXPECT_EQ(shown, QStringLiteral("찾은상품"));

    // No item has this id, so the call returns false after one notice and no timer is needed.
    EXPECT_FALSE(EditItemById(id + 100));
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kItemNotFound);
}
