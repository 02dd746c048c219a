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
    void TearDown() override
    {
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
    EXPECT_EQ(FindMasterList("TfrmEmployeeMain"), employees);
    ASSERT_TRUE(DispatchTarget(1020));
    auto* items = qobject_cast<TfrmItemMain*>(FindMasterList("TfrmItemMain"));
    ASSERT_NE(items, nullptr);
    EXPECT_TRUE(items->windowTitle().startsWith(QStringLiteral("상품 정보 - ")));
    EXPECT_TRUE(employees->windowTitle().startsWith(QStringLiteral("사원정보 - ")));
}

TEST_F(MasterLists, DeletingAllShownEmployeesTakesOnlyTheFilteredRowsAndTheirLogins)
{
    for (const char* sql : {"insert into employee (alias, fullname, divisionname) values ('E1', '가', '영업부')",
                            "insert into employee (alias, fullname, divisionname) values ('E2', '나', '관리부')",
                            "insert into employee (alias, fullname, divisionname) values ('E3', '다', '영업부')",
                            "insert into chmod (empid, userid, passwd, admin) select pkid, alias, '', 'N' from employee"})
        ExecSQL(TSQLStatement(sql));
    TfrmEmployeeMain* list = ShowMasterList<TfrmEmployeeMain>(1040);
    ASSERT_NE(list, nullptr);
    TListFilter sales;
    sales.conditions.push_back({QStringLiteral("DivisionName"), TFilterFieldType::Text, QStringLiteral("="),
                                QStringLiteral("영업부"), QString()});
    ASSERT_TRUE(list->ApplyCondition(sales));
    EXPECT_EQ(list->Data->Count(), 2);

    notes.answers = {true, false};
    list->actDeleteAll->trigger();
    EXPECT_EQ(count("select count(*) from employee"), 3);
    notes.answers = {true, true};
    list->actDeleteAll->trigger();
    EXPECT_EQ(notes.questions.back().caption, QStringLiteral("사원정보"));
    EXPECT_EQ(count("select count(*) from employee"), 1);
    EXPECT_EQ(count("select count(*) from chmod where empid>0"), 1);
    EXPECT_EQ(QueryString("select userid from chmod where empid>0"), QStringLiteral("E2"));
    EXPECT_EQ(list->StatusPanels[1]->text(), QStringLiteral("전체 1 항목"));
    EXPECT_FALSE(list->actDeleteAll->isEnabled());
    EXPECT_FALSE(list->actPrint->isEnabled());
}

TEST_F(MasterLists, OnlyTheCodeAndNameTitlesSortTheEmployeesAlwaysAscending)
{
    ExecSQL(TSQLStatement("insert into employee (alias, fullname, ssn) values ('E2', '가', '2'), ('E1', '나', '1')"));
    TfrmEmployeeMain* list = ShowMasterList<TfrmEmployeeMain>(1040);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Data->SortField().isEmpty());
    const int name = list->Data->FieldIndex(QStringLiteral("FullName"));
    list->TitleClick(name);
    list->TitleClick(name);
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("fullname"));
    EXPECT_FALSE(list->Data->SortDescending());
    list->TitleClick(list->Data->FieldIndex(QStringLiteral("SSN")));
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("fullname"));
}

TEST_F(MasterLists, TheItemListAddsASpecificationAndOpensTheBill)
{
    const int64_t pen = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) values "
                                                 "('P01', '볼펜', '흑', '자루')"));
    ExecSQL(TSQLStatement("insert into item (alias, itemname, subitemname) values ('N01', '노트', 'A4')"));
    ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, quantityin) select -1, pkid, 3 from item"));
    TfrmItemMain* list = ShowMasterList<TfrmItemMain>(1020);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Data->SortField(), QStringLiteral("alias"));
    ASSERT_TRUE(list->Data->Locate(pen));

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
            bill->reject();
        }
    });
    ASSERT_TRUE(list->Data->Locate(pen));
    list->actEditAssembly->trigger();
    EXPECT_EQ(seen, QStringLiteral("볼펜, 흑"));

    // Delete all under a filter: the filtered items only, their carry-over rows stay.
    TListFilter pens;
    pens.conditions.push_back(
        {QStringLiteral("Alias"), TFilterFieldType::Text, QStringLiteral("="), QStringLiteral("P01"), QString()});
    ASSERT_TRUE(list->ApplyCondition(pens));
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    notes.answers = {true};
    list->actDeleteAll->trigger();
    EXPECT_EQ(count("select count(*) from item"), 1);
    EXPECT_EQ(count("select count(*) from inventorytrack"), 2);
    EXPECT_TRUE(list->Data->IsEmpty());

    // An empty list ignores the bill command.
    list->actEditAssembly->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
    EXPECT_TRUE(OpenTargetLink(QStringLiteral("1020?%1").arg(id)));
    EXPECT_EQ(shown, QStringLiteral("찾은상품"));

    EXPECT_FALSE(EditItemById(id + 100));
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kItemNotFound);
}
