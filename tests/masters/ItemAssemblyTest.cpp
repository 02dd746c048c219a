/*
 * Checks the editor for an item's bill of parts, from the line dialog through the list in the
 * editor to the itemasm table. Lines are added, changed and deleted in memory only; the OK button
 * writes the whole bill and sets the item's autoasm to 'Y', while Cancel leaves the database
 * alone. The line dialog is modal, so a test queues its work with onLineDialog before calling the
 * action that opens it. The item picker is replaced through SetPickerStandIn, which has to be
 * reset to nullptr before the variables it captures go away.
 */
#include "masters/ItemAssembly.h"
#include "masters/Pickers.h"
#include "shell/common/Widgets.h"
#include "support/TabStops.h"
#include "support/TestSupport.h"

#include "data/DeletedRows.h"
#include "data/Errors.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// One item, "선물세트", with a stored bill of four parts. Each test changes a copy in an editor or in
// memory and compares the stored rows through bill().
class ItemAssembly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        set = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) values ('S1', "
                                       "'선물세트', '대', 'set')"));
        for (int i = 1; i <= 4; ++i)
            parts.push_back(ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) "
                                                     "values ('C', :n:, '', 'ea')")
                                           .SetString("n", QStringLiteral("부품%1").arg(i))));
        for (int i = 0; i < 4; ++i)
            ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:s:, :no:, :c:, "
                                  ":q:)")
                        .SetInt64("s", set)
                        .SetInt64("no", i + 1)
                        .SetInt64("c", parts[size_t(i)])
                        .SetInt64("q", i + 1));
    }

    // Reads the stored bill, not the editor's list, as "number|part id|quantity" in line order,
    // for example "3|<id>|3".
    QStringList bill() const
    {
        QStringList out;
        for (DataSet ds = OpenDataSet(TSQLStatement("select asmitemno, asmitemid, asmqty from itemasm where itemid=:s: "
                                                    "order by asmitemno")
                                          .SetInt64("s", set));
             !ds.Eof(); ds.Next())
            out.append(QStringLiteral("%1|%2|%3").arg(ds.AsString(0), ds.AsString(1), ds.AsMoney(2).toSqlText()));
        return out;
    }

    // Runs work while the line dialog the next action opens is up.
    static void onLineDialog(std::function<void(TfrmItemAssemblyItemEditor*)> work)
    {
        // A zero timer fires once an event loop runs, here the dialog's own, so this must be
        // called before the action that opens the dialog. The function is copied into the timer,
        // but whatever it captures by reference has to live until the action returns.
        QTimer::singleShot(0, [work] {
            auto* d = qobject_cast<TfrmItemAssemblyItemEditor*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            work(d);
            // Closes a dialog that the work left open, else the action would never return. An
            // ASSERT that fails inside work only leaves work, so this still runs.
            if (d->isVisible())
                d->reject();
        });
    }

    TestDatabase db;
    RecordingNotifier notes;
    int64_t set = 0;
    // Index 0 is "부품1", so the part of line n is parts[n - 1] in the seeded bill.
    std::vector<int64_t> parts;
};

} // namespace

TEST_F(ItemAssembly, DeletingALineRenumbersTheRestAndTheSaveWritesThemInOrder)
{
    TfrmItemAssemblyEditor editor(set);
    editor.show();
    // The header joins the item's name and its subitemname with a comma.
    EXPECT_EQ(editor.lblHeader->text(), QStringLiteral("선물세트, 대"));
    ASSERT_EQ(editor.ItemView->topLevelItemCount(), 4);
    // In the list, column 0 is the line number, column 1 the part's name and column 4 the
    // quantity.
    EXPECT_EQ(editor.ItemView->topLevelItem(1)->text(1), QStringLiteral("부품2"));
    EXPECT_EQ(editor.ItemView->topLevelItem(1)->text(4), QStringLiteral("2"));

    editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(1));
    notes.answers = {true};
    editor.DeleteItemAssemblyLine();
    ASSERT_EQ(editor.ItemView->topLevelItemCount(), 3);
    EXPECT_EQ(editor.ItemView->topLevelItem(1)->text(0), QStringLiteral("2"));
    EXPECT_EQ(editor.ItemView->topLevelItem(1)->text(1), QStringLiteral("부품3"));
    // The selection stays at the same position, which now holds the line that moved up.
    EXPECT_EQ(editor.ItemView->indexOfTopLevelItem(editor.ItemView->currentItem()), 1);
    // The last line deleted: the new last line takes the focus.
    editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(2));
    notes.answers = {true};
    editor.DeleteItemAssemblyLine();
    // Three lines with index 2 deleted leave two, so the selection moves to index 1.
    EXPECT_EQ(editor.ItemView->indexOfTopLevelItem(editor.ItemView->currentItem()), 1);

    editor.btnOk->click();
    EXPECT_EQ(bill(), (QStringList{QStringLiteral("1|%1|1").arg(parts[0]), QStringLiteral("2|%1|3").arg(parts[2])}));
    EXPECT_EQ(QueryString(TSQLStatement("select autoasm from item where pkid=:s:").SetInt64("s", set)),
              QStringLiteral("Y"));
}

// A name typed in the line dialog is never stored as a line: saving while the item box holds it
// is refused naming the box (whichever save button), Enter there opens the picker with it (as
// every code field does), and typing over a chosen item drops it. Quantities keep their decimals;
// letters keep the dialog open.
TEST_F(ItemAssembly, LinesTakeDecimalQuantitiesAndATypedNameIsPickedNeverStoredWithoutItsItem)
{
    // A part outside the seeded bill, with a subitemname, so that filling and clearing the
    // specification box can be seen.
    const int64_t wrap = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, stockunit) values "
                                                  "('W', '포장지', '소', 'ea')"));
    QStringList searched;
    // Stands in for the picker window: it notes the text the search was opened with and always
    // chooses the wrapping paper.
    SetPickerStandIn([&](PickerKind, const QString&, const PickerQuery& rows) {
        searched << rows.FindText();
        return wrap;
    });
    const auto unchosen = [](const QString& typed) {
        return kUnchosenTextMessage.arg(QStringLiteral("추가할 상품"), typed,
                                        QStringLiteral("F12나 찾기 단추로 추가할 상품을(를)"));
    };
    TfrmItemAssemblyEditor editor(set);
    editor.show();
    onLineDialog([&](TfrmItemAssemblyItemEditor* d) {
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("0"));
        // Neither box is valid at this point, but only the quantity is reported, so it is checked
        // before the empty item box.
        d->eQuantity->setText(QStringLiteral("abc"));
        d->btnSaveAndClose->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, AssemblyQuantityError(QStringLiteral("abc")));
        d->eQuantity->setText(QStringLiteral("1.5"));
        d->btnSaveAndAdd->click();
        ASSERT_EQ(notes.notices.size(), 2u);
        // An empty item box gets this general message; a box with text that was never chosen gets
        // the one built by unchosen().
        EXPECT_EQ(notes.notices[1].text, kNoComponentChosen);
        for (QPushButton* save : {d->btnSaveAndAdd, d->btnSaveAndClose}) {
            d->eItem->clear();
            QTest::keyClicks(d->eItem, QStringLiteral("W1"));
            // Moves the focus away first, so that finding it on the item box after the click shows
            // that the refusal put it there.
            d->eQuantity->setFocus();
            save->click();
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(notes.notices.back().text, unchosen(QStringLiteral("W1")));
            EXPECT_EQ(notes.notices.back().caption, kAssemblyLineHeader);
            EXPECT_EQ(d->focusWidget(), d->eItem);
            EXPECT_EQ(d->eItem->text(), QStringLiteral("W1"));
        }

        QTest::keyClick(d->eItem, Qt::Key_Return);
        // Just one search so far: neither leaving the box nor the two refused saves opened the
        // picker.
        EXPECT_EQ(searched, QStringList{QStringLiteral("W1")});
        EXPECT_EQ(d->eItem->text(), QStringLiteral("포장지"));
        EXPECT_EQ(d->eSubItem->text(), QStringLiteral("소"));
        // Enter with the item chosen moves on instead of picking again.
        QTest::keyClick(d->eItem, Qt::Key_Return);
        EXPECT_EQ(searched.size(), 1);
        // The quantity box still holds the 1.5 entered before, so this adds the wrapping paper
        // with 1.5.
        d->btnSaveAndAdd->click();
        // Adding goes on with empty boxes.
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->eItem->text().isEmpty());
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("0"));

        // Chosen, then typed over: no longer that item, and refused as typed.
        QTest::keyClick(d->eItem, Qt::Key_F12);
        EXPECT_EQ(d->eItem->text(), QStringLiteral("포장지"));
        // Typing one more character is enough to undo the choice: the specification empties and
        // the component id falls back to 0.
        QTest::keyClicks(d->eItem, QStringLiteral("X"));
        EXPECT_TRUE(d->eSubItem->text().isEmpty());
        EXPECT_EQ(d->ComponentId(), 0);
        d->eQuantity->setText(QStringLiteral("2"));
        d->btnSaveAndClose->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(notes.notices.back().text, unchosen(QStringLiteral("포장지X")));
    });
    // Blocks until the dialog is closed, so all the checks queued above have run when it returns.
    editor.AddItemAssemblyLine();
    SetPickerStandIn(nullptr);
    // Four seeded lines plus the one with 1.5. The refused "포장지X" added nothing, and closing the
    // dialog afterwards did not take back the line already added.
    ASSERT_EQ(editor.ItemView->topLevelItemCount(), 5);
    EXPECT_EQ(editor.ItemView->topLevelItem(4)->text(0), QStringLiteral("5"));
    EXPECT_EQ(editor.ItemView->topLevelItem(4)->text(1), QStringLiteral("포장지"));
    EXPECT_EQ(editor.ItemView->topLevelItem(4)->text(4), QStringLiteral("1.5"));

    // Editing a line rewrites it in place.
    editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(0));
    onLineDialog([](TfrmItemAssemblyItemEditor* d) {
        EXPECT_EQ(d->eItem->text(), QStringLiteral("부품1"));
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("1"));
        d->eQuantity->setText(QStringLiteral("0.25"));
        d->btnSaveAndClose->click();
    });
    editor.EditItemAssemblyLine();
    editor.btnOk->click();
    // The edited first line keeps its number and part and has only its quantity changed from 1 to
    // 0.25.
    EXPECT_EQ(bill(), (QStringList{QStringLiteral("1|%1|0.25").arg(parts[0]), QStringLiteral("2|%1|2").arg(parts[1]),
                                   QStringLiteral("3|%1|3").arg(parts[2]), QStringLiteral("4|%1|4").arg(parts[3]),
                                   QStringLiteral("5|%1|1.5").arg(wrap)}));
}

// The specification beside the chosen part only shows it: Tab from the part goes on to the quantity,
// so a quantity typed after one Tab is the line's, and no read-only box is a Tab stop.
TEST_F(ItemAssembly, TabFromThePartGoesToTheQuantityPastTheSpecification)
{
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return parts[1]; });
    TfrmItemAssemblyEditor editor(set);
    editor.show();
    onLineDialog([](TfrmItemAssemblyItemEditor* d) {
        // Tab moves the focus only in an active window, so the test waits for that before sending
        // keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        QTest::keyClick(d->eItem, Qt::Key_F12);
        ASSERT_EQ(d->eItem->text(), QStringLiteral("부품2"));
        QTest::keyClick(d->eItem, Qt::Key_Tab);
        // The 7 goes to whichever widget has the focus, so a stop in between would receive it
        // instead. QLineEdit selects its text when Tab brings the focus, so the 7 replaces the
        // default 0.
        QTest::keyClicks(d->focusWidget(), QStringLiteral("7"));
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("7"));
        d->eItem->setFocus();
        EXPECT_EQ(ReadOnlyBoxesTabStopsOn(d), QStringList());
        d->btnSaveAndClose->click();
    });
    editor.AddItemAssemblyLine();
    SetPickerStandIn(nullptr);
    editor.btnOk->click();
    // value(4) gives an empty string when there is no fifth line, so a missing line fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(bill().value(4), QStringLiteral("5|%1|7").arg(parts[1]));
}

// A bill that already holds a line without its item (stored by an older program) is not saved again
// with it: the save names the line, and the stored bill stays until the line is chosen or deleted.
TEST_F(ItemAssembly, ABillLineWithoutItsItemIsNeverSaved)
{
    // Written by SQL because the line dialog refuses a line without a part; 0 in asmitemid means
    // none is chosen.
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:s:, 5, 0, 1)")
                .SetInt64("s", set));
    TfrmItemAssemblyEditor editor(set);
    editor.show();
    ASSERT_EQ(editor.ItemView->topLevelItemCount(), 5);
    editor.btnOk->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    // The message carries the line's number, 5, so the user can find it in the list.
    EXPECT_EQ(notes.notices[0].text, kAssemblyLineWithoutItem.arg(5));
    EXPECT_EQ(bill().size(), 5);
    editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(4));
    notes.answers = {true};
    editor.DeleteItemAssemblyLine();
    editor.btnOk->click();
    EXPECT_FALSE(editor.isVisible());
    // With the incomplete line deleted, the same editor can save, and the four complete lines are
    // stored.
    EXPECT_EQ(bill().size(), 4);
}

// Both halves use the same item. The inner block ends the cancelled editor before the second one
// loads the bill again.
TEST_F(ItemAssembly, CancelWritesNothingAndAnEmptyBillStillMarksTheItem)
{
    {
        SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return parts[0]; });
        TfrmItemAssemblyEditor editor(set);
        editor.show();
        onLineDialog([](TfrmItemAssemblyItemEditor* d) {
            QTest::keyClick(d->eItem, Qt::Key_F12);
            d->eQuantity->setText(QStringLiteral("9"));
            d->btnSaveAndClose->click();
        });
        editor.AddItemAssemblyLine();
        SetPickerStandIn(nullptr);
        // The editor's list already has the fifth line while the table still holds four, which is
        // what Cancel then leaves in place.
        EXPECT_EQ(editor.ItemView->topLevelItemCount(), 5);
        editor.btnCancel->click();
    }
    EXPECT_EQ(bill().size(), 4);
    // Turns a null into '', so the check holds whether autoasm was never set or is empty.
    EXPECT_EQ(QueryString(TSQLStatement("select ifnull(autoasm,'') from item where pkid=:s:").SetInt64("s", set)),
              QString());

    TfrmItemAssemblyEditor editor(set);
    editor.show();
    // Deletes index 0 each time, since the lines below move up. Every deletion asks, so the answer
    // is set again in each round.
    for (int i = 0; i < 4; ++i) {
        editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(0));
        notes.answers = {true};
        editor.DeleteItemAssemblyLine();
    }
    editor.btnOk->click();
    EXPECT_TRUE(bill().isEmpty());
    // The mark is set by the save itself and does not depend on there being lines.
    EXPECT_EQ(QueryString(TSQLStatement("select autoasm from item where pkid=:s:").SetInt64("s", set)),
              QStringLiteral("Y"));
}

TEST_F(ItemAssembly, AFailedSaveKeepsTheOldBillAndTheEditorOpen)
{
    // The trigger stops only a line with quantity 7. The seeded quantities are 1 to 4, so just the
    // line added below fails, possibly after others were already written.
    db.db().ExecScript(QStringLiteral("create temp trigger no_wrap before insert on itemasm when new.asmqty=7 "
                                      "begin select raise(abort, 'disk trouble'); end"));
    SetPickerStandIn([this](PickerKind, const QString&, const PickerQuery&) { return parts[0]; });
    TfrmItemAssemblyEditor editor(set);
    editor.show();
    editor.ItemView->setCurrentItem(editor.ItemView->topLevelItem(0));
    notes.answers = {true};
    // Deleting one stored line and adding a new one makes the editor's bill differ from the stored
    // one, so the save has something to undo when it fails.
    editor.DeleteItemAssemblyLine();
    onLineDialog([](TfrmItemAssemblyItemEditor* d) {
        QTest::keyClick(d->eItem, Qt::Key_F12);
        d->eQuantity->setText(QStringLiteral("7"));
        d->btnSaveAndClose->click();
    });
    editor.AddItemAssemblyLine();
    SetPickerStandIn(nullptr);
    editor.btnOk->click();
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    // Only the beginning is compared, leaving the rest of the message open.
    EXPECT_TRUE(notes.notices[0].text.startsWith(QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.")));
    EXPECT_EQ(bill().size(), 4);
    // The editor keeps its own four lines, three old and one new, so the user can try again
    // without entering them a second time.
    EXPECT_EQ(editor.ItemView->topLevelItemCount(), 4);
}

// A part chosen for the bill and deleted on another workstation before the save would leave a bill
// that no assembly of the item can post: refused, naming the part, and the stored bill stays. A
// part the stored bill named before it was deleted stays as it was stored.
TEST_F(ItemAssembly, APartDeletedMeanwhileIsRefusedNamingItAndAStoredOneStays)
{
    // Deletes the item through a separate access to the same database file, so the code under test
    // learns of it only from the stored data.
    const auto deleteElsewhere = [this](int64_t item) {
        OnAnotherWorkstation(db.file(), [item] {
            ExecSQL(TSQLStatement("delete from item where pkid=:id:").SetInt64("id", item));
        });
    };
    const int64_t spring = ExecInsert(TSQLStatement("insert into item (alias, itemname) values ('C5', :n:)")
                                          .SetString("n", QStringLiteral("스프링")));
    // Loaded before the deletion, as an open editor would have done. The revision that came with
    // the lines is handed back on each save.
    TItemAssembly copy = LoadItemAssembly(set);
    TAssemblyLine added;
    added.No = 5;
    added.ItemName = QStringLiteral("스프링");
    added.ComponentId = spring;
    added.Quantity = Money::fromInt(1);
    copy.Lines.push_back(added);
    deleteElsewhere(spring);
    // Taken after the deletion, so the comparison below covers only what the refused save does.
    const QStringList stored = bill();
    QString refusal;
    try {
        SaveItemAssembly(set, copy.Lines, copy.Revision);
    } catch (const AppError& e) {
        refusal = e.message();
    }
    // If nothing is thrown, refusal stays empty and this fails. The conversion to std::string lets
    // Google Test print readable text on a mismatch.
    EXPECT_EQ(refusal.toStdString(), DeletedRowMessage(NamedMaster::Item, QStringLiteral("스프링")).toStdString());
    EXPECT_EQ(bill(), stored);

    // Takes out the refused line, so the copy is the loaded bill again; now a part that the stored
    // bill already names is deleted instead.
    copy.Lines.pop_back();
    deleteElsewhere(parts[1]);
    copy.Lines[0].Quantity = Money::fromInt(7);
    EXPECT_NO_THROW(SaveItemAssembly(set, copy.Lines, copy.Revision));
    ASSERT_EQ(bill().size(), 4);
    EXPECT_EQ(bill()[0], QStringLiteral("1|%1|7").arg(parts[0]));
    EXPECT_EQ(bill()[1], QStringLiteral("2|%1|2").arg(parts[1]));
}
