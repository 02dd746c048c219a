/*
 * Drives the item editor window against a test database: a test opens the editor on a row of the
 * shared master table, fills its boxes, presses its buttons, and then reads the item table back
 * with SQL. The editor works on the fixture's table object, so a save shows both in the database
 * and in that table's rows and current position. Questions and notices go to a recording notifier
 * instead of the screen, so the answers have to be queued before the click that raises the
 * question. Rows changed directly by SQL reach the table after a refresh.
 */
#include "data/BLL.h"
#include "data/Common.h"
#include "masters/ItemEditor.h"
#include "masters/ItemRules.h"
#include "masters/SaveQuestion.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ItemEditor : public ::testing::Test
{
protected:
    // Three specifications share code P01 and one name, and the notebook stands alone, so the
    // tests have both namesakes and an unrelated item. The inserts come before Open() so that the
    // table starts with these four rows. Ordered by pkid they are black, blue, red, notebook.
    void SetUp() override
    {
        pen = item("P01", "볼펜", "흑", "0.7", "자루", "111");
        item("P01", "볼펜", "청", "0.7", "자루", "222");
        red = item("P01", "볼펜", "적", "0.7", "자루", "333");
        item("N01", "노트", "A4", "", "권", "444");
        table.Open();
    }

    // Returns the pkid of the new row. The tax handling is set to 1 here, while an item saved new
    // through the editor gets 2, so a test can tell a kept value from a fresh one. Prices are not
    // given and read back as 0.
    int64_t item(const char* code, const char* name, const char* spec, const char* detail, const char* unit,
                 const char* barcode)
    {
        return ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, stockunit, "
                                        "barcode, includetax, onhand) values (:a:, :n:, :s:, :d:, :u:, :b:, 1, 0)")
                              .SetString("a", QString::fromUtf8(code))
                              .SetString("n", QString::fromUtf8(name))
                              .SetString("s", QString::fromUtf8(spec))
                              .SetString("d", QString::fromUtf8(detail))
                              .SetString("u", QString::fromUtf8(unit))
                              .SetString("b", QString::fromUtf8(barcode)));
    }

    // Pass 0 for a new item: the table then stays on its current row. A positive id must be in the
    // table, since the editor starts from the row located here. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TfrmItemEditor> open(TfrmItemEditor::Mode mode, int64_t at)
    {
        if (at > 0) {
            EXPECT_TRUE(table.Locate(at));
        }
        auto editor = std::make_unique<TfrmItemEditor>(table);
        editor->Start(mode);
        editor->show();
        return editor;
    }

    // Sends the focus-out event straight to the box, so its handling on leaving runs at once and
    // does not depend on the window really holding the keyboard focus.
    static void leave(QWidget* w)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }

    // The order of these members matters: the database is built before the table that reads from
    // it and destroyed after it.
    TestDatabase db;
    RecordingNotifier notes;
    TMasterTable table{ItemTableSpec()};
    int64_t pen = 0;
    int64_t red = 0;
};

// Turns a query result into one string per row with the fields joined by a bar, so a whole result
// is compared at once. An empty field leaves two bars side by side. Rows come in query order, so a
// query for several rows needs an order by.
QStringList rows(const char* sql)
{
    QStringList out;
    for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (int i = 0; i < ds.FieldCount(); ++i)
            row.append(ds.AsString(i));
        out.append(row.join(u'|'));
    }
    return out;
}

} // namespace

TEST_F(ItemEditor, ANewSpecificationCopiesTheItemAndSavesASecondRowWithItsCodeAndName)
{
    auto editor = open(TfrmItemEditor::Mode::NewSpec, pen);
    EXPECT_EQ(editor->eAlias->text(), QStringLiteral("P01"));
    EXPECT_EQ(editor->eItemName->text(), QStringLiteral("볼펜"));
    EXPECT_EQ(editor->eStockUnit->text(), QStringLiteral("자루"));
    EXPECT_TRUE(editor->eAlias->isReadOnly());
    EXPECT_TRUE(editor->eItemName->isReadOnly());
    EXPECT_TRUE(editor->eSubItemName->text().isEmpty());
    EXPECT_EQ(editor->lblHeader->text(), kNewItemHeader);
    EXPECT_EQ(editor->ePurchasePrice->text(), QStringLiteral("0"));
    // The specifications of the code drive the duplicate question.
    editor->eSubItemName->setText(QStringLiteral("청"));
    // The blue specification already exists under P01, so the check asks. Declining makes it
    // return false.
    notes.answers = {false};
    EXPECT_FALSE(editor->CheckSubItemName());
    ASSERT_EQ(notes.questions.size(), 1u);
    EXPECT_EQ(notes.questions[0].text, kSameSpecName);

    editor->eSubItemName->setText(QStringLiteral("녹"));
    // The comma is dropped and the amount rounded to a whole number on saving: 1,234.56789 is
    // stored as 1235.
    editor->ePurchasePrice->setText(QStringLiteral("1,234.56789"));
    editor->btnSaveAndClose->click();
    EXPECT_FALSE(editor->isVisible());
    // The short name is empty, as the double bar shows, although the black pen has 0.7: it is not
    // copied. The tax handling is 2 and not the 1 of the copied row.
    EXPECT_EQ(rows("select alias, itemname, subitemname, shortname, stockunit, purchaseprice, includetax, onhand from "
                   "item where subitemname='녹'"),
              QStringList{QStringLiteral("P01|볼펜|녹||자루|1235|2|0")});
    // Four seeded rows and the new one. The table also stands on the new row after the save.
    EXPECT_EQ(table.RowCount(), 5);
    EXPECT_EQ(table.CurrentValue(QStringLiteral("SubItemName")).toString(), QStringLiteral("녹"));
}

TEST_F(ItemEditor, RoundAndLargePricesComeBackExactlyAndSurviveAnEdit)
{
    // These values break easily on the way through text: a general number format may show 3000000
    // as 3e+06, and the retail price needs all of its fifteen digits.
    ExecSQL(TSQLStatement("update item set purchaseprice=3000000, wholesaleprice=100000, retailprice=:r:, "
                          "optimalstock=0.0001 where pkid=:id:")
                .SetMoney("r", *Money::parse(u"92233720368.5477"))
                .SetInt64("id", pen));
    // The table read its rows in SetUp, before this update, so it has to be reloaded for the
    // editor to see the prices.
    table.Refresh();
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    EXPECT_EQ(editor->ePurchasePrice->text(), QStringLiteral("3000000"));
    EXPECT_EQ(editor->eWholesalePrice->text(), QStringLiteral("100000"));
    EXPECT_EQ(editor->eRetailPrice->text(), QStringLiteral("92233720368.5477"));
    EXPECT_EQ(editor->eOptimalStock->text(), QStringLiteral("0.0001"));

    // Rounding to two places would turn 92233720368.5477 into 92233720368.55 and 0.0001 into 0, so
    // unchanged results show that the save did not round them. The setting is global and must go
    // back to 0, or later tests would round differently.
    AmountFraction = 2; // kept as typed
    editor->eShortName->setText(QStringLiteral("1.0"));
    editor->btnSaveAndClose->click();
    AmountFraction = 0;
    EXPECT_EQ(rows("select purchaseprice, wholesaleprice, retailprice, optimalstock from item where itemname='볼펜' "
                   "and subitemname='흑'"),
              QStringList{QStringLiteral("3000000|100000|92233720368.5477|0.0001")});
}

TEST_F(ItemEditor, ADuplicateCodeIsOnlyReportedAndTheSaveGoesThrough)
{
    auto editor = open(TfrmItemEditor::Mode::NewItem, 0);
    EXPECT_FALSE(editor->eAlias->isReadOnly());
    // Typed key by key because setText() does not emit textEdited, the signal that stands for
    // input by the user.
    QTest::keyClicks(editor->eAlias, QStringLiteral("N01"));
    ASSERT_GT(editor->ListBox2->count(), 0);
    EXPECT_EQ(editor->ListBox2->item(0)->text(), kCodeDuplicate);
    editor->eItemName->setText(QStringLiteral("연필"));
    editor->btnSaveAndClose->click();
    // Both rows now carry N01. The older one comes first by pkid and keeps its tax handling 1, the
    // new one has 2.
    EXPECT_EQ(rows("select itemname, includetax from item where alias='N01' order by pkid"),
              (QStringList{QStringLiteral("노트|1"), QStringLiteral("연필|2")}));
}

TEST_F(ItemEditor, ARenameIsCarriedToTheRowsTheListShowsOnlyWhenAnswered)
{
    // The list hides the red pen.
    table.SetFilter([](const TMasterTable& t, int row) { return t.Text(row, QStringLiteral("SubItemName")) != u"적"; });
    // Both answers run on the same data: each pass first gives the three P01 rows their old name
    // back and reloads the table.
    for (bool carry : {true, false}) {
        SCOPED_TRACE(carry);
        ExecSQL(TSQLStatement("update item set itemname='볼펜' where alias='P01'"));
        table.Refresh();
        auto editor = open(TfrmItemEditor::Mode::Edit, pen);
        editor->eItemName->setText(QStringLiteral("펜"));
        notes.answers = {carry};
        // The notifier keeps collecting, so without this the second pass would find two questions.
        notes.questions.clear();
        editor->btnSaveAndClose->click();
        ASSERT_EQ(notes.questions.size(), 1u);
        EXPECT_EQ(notes.questions[0].text, kItemRenamed);
        // The red pen keeps the old name in both passes because the filter hides it. The edited
        // black pen is renamed in both, and the blue one follows the answer.
        const QStringList expected =
            carry ? QStringList{QStringLiteral("흑|펜"), QStringLiteral("청|펜"), QStringLiteral("적|볼펜")}
                  : QStringList{QStringLiteral("흑|펜"), QStringLiteral("청|볼펜"), QStringLiteral("적|볼펜")};
        EXPECT_EQ(rows("select subitemname, itemname from item where alias='P01' order by pkid"), expected);
        // The list shows what was written, standing on the edited row.
        EXPECT_EQ(table.CurrentId(), pen);
        // The row of a hidden item can still be looked up by its id, so the red pen can be checked
        // without removing the filter.
        EXPECT_EQ(table.Text(table.RowOfId(red), QStringLiteral("ItemName")), QStringLiteral("볼펜"));
        const int64_t blue = QueryInteger(TSQLStatement("select pkid from item where subitemname='청'"));
        EXPECT_EQ(table.Text(table.RowOfId(blue), QStringLiteral("ItemName")), carry ? u"펜" : u"볼펜");
    }
}

// A namesake that another workstation renamed meanwhile keeps its new name; the list shows it.
TEST_F(ItemEditor, ARenameReachesOnlyNamesakesThatStillHoldTheOldName)
{
    const int64_t blue = QueryInteger(TSQLStatement("select pkid from item where subitemname='청'"));
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    // The change comes after the editor was opened, so the table still holds the old name for the
    // blue pen. The rename therefore has to compare the name stored in the database, not the one
    // in the list.
    OnAnotherWorkstation(db.file(), [] { ExecSQL(TSQLStatement("update item set itemname='만년필' where subitemname='청'")); });
    editor->eItemName->setText(QStringLiteral("펜"));
    notes.answers = {true};
    editor->btnSaveAndClose->click();
    EXPECT_EQ(rows("select subitemname, itemname from item where alias='P01' order by pkid"),
              (QStringList{QStringLiteral("흑|펜"), QStringLiteral("청|만년필"), QStringLiteral("적|펜")}));
    // The test does not refresh the table itself: the save brought in the name written by the
    // other workstation.
    EXPECT_EQ(table.Text(table.RowOfId(blue), QStringLiteral("ItemName")), QStringLiteral("만년필"));
}

// In a filtered list, the row just saved may leave the view: adding a specification goes on
// from that row, and the next row is the one after where it stood.
TEST_F(ItemEditor, AddingAndMovingGoOnFromTheRowJustSaved)
{
    // The eraser added below does not pass this filter, so the row just saved is not in the view
    // when the editor goes on from it.
    table.SetFilter([](const TMasterTable& t, int row) { return t.Text(row, QStringLiteral("ItemName")) == u"볼펜"; });
    auto editor = open(TfrmItemEditor::Mode::NewItem, 0);
    editor->eAlias->setText(QStringLiteral("K07"));
    editor->eItemName->setText(QStringLiteral("지우개"));
    editor->eStockUnit->setText(QStringLiteral("개"));
    editor->btnSaveAndNew->click();
    EXPECT_EQ(editor->eAlias->text(), QStringLiteral("K07"));
    EXPECT_EQ(editor->eItemName->text(), QStringLiteral("지우개"));
    EXPECT_EQ(editor->eStockUnit->text(), QStringLiteral("개"));
    editor->close();

    // The black pen renamed out of the view: next is the blue one that followed it.
    editor = open(TfrmItemEditor::Mode::Edit, pen);
    editor->eItemName->setText(QStringLiteral("펜"));
    // One trigger uses both queues: the choice whether to save the changes, and then the yes or no
    // about renaming the namesakes.
    notes.choices = {Notifier::Answer::Yes}; // save before moving
    notes.answers = {false};                  // the namesakes keep their name
    editor->MoveNext->trigger();
    EXPECT_EQ(table.Text(table.RowOfId(pen), QStringLiteral("ItemName")), QStringLiteral("펜"));
    // The black pen has left the view, yet the move lands on the blue pen and does not skip to the
    // red one, which would happen if the step were counted from the shortened list.
    EXPECT_EQ(editor->eSubItemName->text(), QStringLiteral("청"));
}

TEST_F(ItemEditor, ADuplicateBarcodeIsEmptiedOnEnterButSavedWhenLeftOtherwise)
{
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    // This barcode belongs to the notebook.
    editor->eBarcode->setText(QStringLiteral("444"));
    QTest::keyClick(editor->eBarcode, Qt::Key_Return);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].caption, kItemCaption);
    EXPECT_EQ(notes.notices[0].text, kSameBarcode);
    EXPECT_TRUE(editor->eBarcode->text().isEmpty());

    // Its own barcode and a quoted one are no duplicates.
    for (const QString& code : {QStringLiteral("111"), QStringLiteral("' or '1'='1")}) {
        // Put unescaped into the query text, the quoted code would change the condition and match
        // rows. Staying in the box shows that it is compared as a plain value.
        editor->eBarcode->setText(code);
        QTest::keyClick(editor->eBarcode, Qt::Key_Return);
        EXPECT_EQ(editor->eBarcode->text(), code);
    }
    // Still the single notice from the first Enter, so neither code of the loop raised one.
    EXPECT_EQ(notes.notices.size(), 1u);

    // No Enter this time: the button saves the duplicate as it stands.
    editor->eBarcode->setText(QStringLiteral("444"));
    editor->btnSaveAndClose->click();
    EXPECT_EQ(QueryString(TSQLStatement("select barcode from item where pkid=:id:").SetInt64("id", pen)),
              QStringLiteral("444"));
}

TEST_F(ItemEditor, NumberFieldsTurnLettersIntoZeroAndAnEditKeepsTheTaxHandling)
{
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    EXPECT_EQ(editor->IncludeTax(), 1);
    editor->eRetailPrice->setText(QStringLiteral("abc"));
    leave(editor->eRetailPrice);
    EXPECT_EQ(editor->eRetailPrice->text(), QStringLiteral("0"));
    // A valid number stays as typed, comma included, when the box is left. It becomes 1500 in the
    // save.
    editor->eWholesalePrice->setText(QStringLiteral("1,500"));
    leave(editor->eWholesalePrice);
    EXPECT_EQ(editor->eWholesalePrice->text(), QStringLiteral("1,500"));
    // This box gets no focus-out event, so the save itself has to deal with the letter. The whole
    // entry counts as 0, the digit after the letter is not used.
    editor->eOptimalStock->setText(QStringLiteral("x1"));
    editor->btnSaveAndClose->click();
    EXPECT_EQ(rows("select wholesaleprice, retailprice, optimalstock, includetax from item where subitemname='흑'"),
              QStringList{QStringLiteral("1500|0|0|1")});
}

// A price too large for the money type is not turned into 0 on leaving the box: the save tells
// it, the window stays and nothing is written.
TEST_F(ItemEditor, APriceOutOfRangeIsToldAndNothingIsWritten)
{
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    editor->eRetailPrice->setText(QStringLiteral("99999999999999999"));
    leave(editor->eRetailPrice);
    EXPECT_EQ(editor->eRetailPrice->text(), QStringLiteral("99999999999999999"));
    editor->btnSaveAndClose->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModified());
    ASSERT_EQ(notes.notices.size(), 1u);
    // Looks for the sentence within the notice, which may hold more text, and prints the notice if
    // it is missing.
    EXPECT_TRUE(notes.notices[0].text.contains(QStringLiteral("금액이 허용 범위를 벗어났습니다."))) << notes.notices[0].text.toStdString();
    // The seeded row had no price, so 0 means that it is unchanged.
    EXPECT_EQ(rows("select retailprice from item where subitemname='흑'"), QStringList{QStringLiteral("0")});
}

TEST_F(ItemEditor, ADeclinedSameNameQuestionWritesNothingButTheAddButtonsGoOn)
{
    auto editor = open(TfrmItemEditor::Mode::NewItem, 0);
    // Name and specification together equal the seeded notebook, while the code is left empty: the
    // question does not depend on a matching code.
    editor->eItemName->setText(QStringLiteral("노트"));
    editor->eSubItemName->setText(QStringLiteral("A4"));
    notes.answers = {false};
    editor->btnSaveAndClose->click();
    // Declining keeps the window and the input, so the user can correct it. The item count stays
    // at the four seeded rows.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->IsModified());
    EXPECT_EQ(notes.questions.back().text, kSameItemSave);
    EXPECT_EQ(QueryInteger("select count(*) from item"), 4);

    // The first answer was used up by the click above, and this button asks again. A refusal here
    // drops the input and starts a blank item instead of keeping it.
    notes.answers = {false};
    editor->btnSaveAndNew2->click();
    EXPECT_EQ(QueryInteger("select count(*) from item"), 4);
    EXPECT_EQ(editor->CurrentMode(), TfrmItemEditor::Mode::NewItem);
    EXPECT_TRUE(editor->eItemName->text().isEmpty());
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(ItemEditor, AddButtonsSaveAndStartTheNextRow)
{
    auto editor = open(TfrmItemEditor::Mode::NewItem, 0);
    editor->eAlias->setText(QStringLiteral("K07"));
    editor->eItemName->setText(QStringLiteral("지우개"));
    editor->eSubItemName->setText(QStringLiteral("소"));
    editor->eStockUnit->setText(QStringLiteral("개"));
    // The two add buttons differ in what comes next: this one continues with a specification of
    // the saved item, the second one with an empty new item.
    editor->btnSaveAndNew->click();
    // A further specification of the row just saved.
    EXPECT_EQ(editor->CurrentMode(), TfrmItemEditor::Mode::NewSpec);
    EXPECT_EQ(editor->eItemName->text(), QStringLiteral("지우개"));
    EXPECT_EQ(editor->eStockUnit->text(), QStringLiteral("개"));
    editor->eSubItemName->setText(QStringLiteral("대"));
    editor->btnSaveAndNew2->click();
    EXPECT_EQ(editor->CurrentMode(), TfrmItemEditor::Mode::NewItem);
    EXPECT_TRUE(editor->eAlias->text().isEmpty());
    // An ASSERT, because item(1) returns null on a shorter list and the next line would crash.
    ASSERT_GT(editor->ListBox2->count(), 1);
    // The list offers the code that follows the one just saved: K07 gives K08.
    EXPECT_EQ(editor->ListBox2->item(1)->text(), QStringLiteral("K08"));
    EXPECT_EQ(rows("select alias, itemname, subitemname from item where alias='K07' order by pkid"),
              (QStringList{QStringLiteral("K07|지우개|소"), QStringLiteral("K07|지우개|대")}));
}

// The bill that used the item as a part no longer names it (see the stock windows' test of a part
// deleted through the item list).
TEST_F(ItemEditor, DeletingRemovesTheCarryOverRowsTheItemAndItsPlaceInBills)
{
    // Three rows to tell apart: the carry-over of the pen (transaction -1), a movement of the pen
    // (7), and the carry-over of the red pen. Deleting the pen takes the first one and leaves the
    // others.
    ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemid, quantityin) values (-1, :i:, 5), "
                          "(7, :i:, 2), (-1, :o:, 1)")
                .SetInt64("i", pen)
                .SetInt64("o", red));
    // The red pen is the product and the deleted pen its single part, so its bill ends up without
    // lines.
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:o:, 1, :i:, 1)")
                .SetInt64("i", pen)
                .SetInt64("o", red));
    // DeleteItem() works on the current row of the table, so the row must be located first.
    ASSERT_TRUE(table.Locate(pen));
    notes.answers = {true};
    DeleteItem(table);
    EXPECT_EQ(notes.questions.back().caption, QStringLiteral("삭제 확인"));
    EXPECT_EQ(notes.questions.back().text,
              ItemDeleteQuestion(QStringLiteral("(P01) 볼펜 흑 0.7"), {QStringLiteral("볼펜 적")}));
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from item where pkid=:i:").SetInt64("i", pen)), 0);
    EXPECT_EQ(rows("select transactid, quantityin from inventorytrack order by pkid"),
              (QStringList{QStringLiteral("7|2"), QStringLiteral("-1|1")}));
    EXPECT_EQ(QueryInteger("select count(*) from itemasm"), 0);
    EXPECT_EQ(table.RowCount(), 3);
}

TEST_F(ItemEditor, NavigationAsksBeforeLeavingChangesAndReadOnlyInfoSavesNothing)
{
    notes.choice = Notifier::Answer::Cancel;
    // Sorting by pkid fixes the positions: the black pen is 1 of 4 and the notebook 4 of 4.
    table.SetSort(QStringLiteral("pkid"), false);
    auto editor = open(TfrmItemEditor::Mode::Edit, pen);
    EXPECT_FALSE(editor->MoveFirst->isEnabled());
    EXPECT_TRUE(editor->MoveNext->isEnabled());
    EXPECT_EQ(editor->lblPosition->text(), QStringLiteral("1/4"));
    editor->eShortName->setText(QStringLiteral("1.0"));
    // The choice is Cancel, so the editor stays on the black pen with its changes. They are still
    // unsaved when the next move asks again, and No then drops them and moves on.
    editor->MoveNext->trigger();
    EXPECT_EQ(notes.choiceQuestions.size(), 1u);
    EXPECT_EQ(editor->eSubItemName->text(), QStringLiteral("흑"));
    notes.choice = Notifier::Answer::No;
    editor->MoveLast->trigger();
    EXPECT_EQ(editor->eItemName->text(), QStringLiteral("노트"));
    EXPECT_EQ(editor->lblPosition->text(), QStringLiteral("4/4"));
    EXPECT_EQ(QueryString(TSQLStatement("select shortname from item where pkid=:i:").SetInt64("i", pen)),
              QStringLiteral("0.7"));

    editor = open(TfrmItemEditor::Mode::Edit, pen);
    editor->SetReadOnly(true);
    // setText() also works on a read-only box, so the text does change here. What counts is that
    // closing neither asks nor writes.
    editor->eShortName->setText(QStringLiteral("바뀜"));
    EXPECT_FALSE(editor->btnSaveAndClose->isEnabled());
    EXPECT_FALSE(editor->btnSaveAndNew->isEnabled());
    EXPECT_FALSE(editor->MoveNext->isEnabled());
    // Removes the questions of the first half, so the check below covers this reject() alone.
    notes.choiceQuestions.clear();
    editor->reject();
    EXPECT_TRUE(notes.choiceQuestions.empty());
    EXPECT_EQ(QueryString(TSQLStatement("select shortname from item where pkid=:i:").SetInt64("i", pen)),
              QStringLiteral("0.7"));
}

// The Enter chain of a new item, barcode to unit, ends on "규격추가", which Enter presses: the
// item is stored and the editor goes on to a further specification of it.
TEST_F(ItemEditor, TheEnterChainEndsOnAddSpecificationWhichEnterPresses)
{
    auto editor = open(TfrmItemEditor::Mode::NewItem, 0);
    // Presses Enter in one box and checks where the focus went. focusWidget() names the child the
    // window would give the focus to, so this also works while the window is not the active one.
    const auto enter = [&editor](QWidget* from, QWidget* to) {
        QTest::keyClick(from, Qt::Key_Return);
        EXPECT_EQ(editor->focusWidget(), to) << to->objectName().toStdString();
    };
    editor->eBarcode->setFocus();
    // No seeded item has this barcode, so Enter keeps it and moves on. A duplicate would be
    // emptied here.
    QTest::keyClicks(editor->eBarcode, "555");
    enter(editor->eBarcode, editor->eAlias);
    QTest::keyClicks(editor->eAlias, "Q01");
    enter(editor->eAlias, editor->eItemName);
    editor->eItemName->insert(QStringLiteral("연필"));
    enter(editor->eItemName, editor->eSubItemName);
    editor->eSubItemName->insert(QStringLiteral("HB"));
    enter(editor->eSubItemName, editor->eShortName);
    // The short name is left empty, and Enter passes over it all the same.
    enter(editor->eShortName, editor->eStockUnit);
    // A Korean unit is typed through the input method, which the code box keeps off.
    EXPECT_TRUE(editor->eStockUnit->testAttribute(Qt::WA_InputMethodEnabled));
    editor->eStockUnit->insert(QStringLiteral("자루"));
    enter(editor->eStockUnit, editor->btnSaveAndNew);
    QTest::keyClick(editor->btnSaveAndNew, Qt::Key_Return);
    EXPECT_EQ(rows("select barcode, alias, itemname, subitemname, stockunit from item where itemname='연필'"),
              QStringList{QStringLiteral("555|Q01|연필|HB|자루")});
    EXPECT_EQ(editor->CurrentMode(), TfrmItemEditor::Mode::NewSpec);
    EXPECT_EQ(editor->eAlias->text(), QStringLiteral("Q01"));
    EXPECT_TRUE(editor->eSubItemName->text().isEmpty());
}
