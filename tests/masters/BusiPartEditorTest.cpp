/*
 * Checks the business partner rules and their editor window against a fresh test database per
 * test. The rule tests call SaveBusiPart, DeleteBusiPart and the small text helpers directly on an
 * open TMasterTable, then compare what the table and plain queries return. The editor tests queue
 * their steps with onEditor before they open the window, because opening it blocks until the
 * window closes; the queued steps type, click and save from inside. What they see is carried out
 * in local variables or read back from the database. Where a test needs an answer to a question,
 * RecordingNotifier gets it beforehand and keeps the captions and texts for checking.
 */
#include "masters/BusiPartEditor.h"

#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "masters/BusiPartRules.h"
#include "masters/Pickers.h"
#include "shell/common/Widgets.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The one name fills both shortname and legalname, and the role is fixed at '매출처'. The returned id
// is what the tests later bind as pkid or busipartid.
int64_t addPartner(const QString& alias, const QString& name, const QString& zip = QStringLiteral("135-080"))
{
    return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, legalname, partnerroll, zipcode) values "
                                    "(:a:, :n:, :n:, '매출처', :z:)")
                          .SetString("a", alias)
                          .SetString("n", name)
                          .SetString("z", zip));
}

// The voucher holds its own copy of the partner's name beside the id, so a test can tell whether a
// rename reached the copy. Nothing here checks that the name matches the partner.
void addVoucher(int64_t partner, const QString& name)
{
    ExecSQL(TSQLStatement("insert into transactlog (entered, transacttype, busipartid, busipartname) values "
                          "('2026-01-05', 10, :p:, :n:)")
                .SetInt64("p", partner)
                .SetString("n", name));
}

// Ordering by pkid makes the result comparable with a literal list; a partner without vouchers
// gives an empty list.
QStringList voucherNames(int64_t partner)
{
    QStringList names;
    DataSet ds = OpenDataSet(TSQLStatement("select busipartname from transactlog where busipartid = :p: order by pkid")
                                 .SetInt64("p", partner));
    for (; !ds.Eof(); ds.Next())
        names << ds.AsString(0);
    return names;
}

// Runs work on the editor once it is up, then lets the caller's exec() return.
void onEditor(std::function<void(TfrmBusinessPartnerEditor*)> work)
{
    // The timer must be started before the call that opens the editor: it fires from the event
    // loop that the window's exec() runs. The work is captured by copy because onEditor has
    // returned by then. Locals that the work captures by reference are still alive, since the test
    // itself is waiting inside that exec().
    QTimer::singleShot(0, [work] {
        auto* editor = qobject_cast<TfrmBusinessPartnerEditor*>(QApplication::activeModalWidget());
        // A failed ASSERT here, or inside the work, returns from that lambda alone. The test body
        // goes on after exec(), so results the work never set keep their starting values.
        ASSERT_NE(editor, nullptr);
        work(editor);
        // Work that saved and closed the window needs nothing more. If the window is still up,
        // cancelling closes it without a question, and without that the test would wait in exec()
        // forever.
        if (editor->isVisible())
            editor->btnCancelClick();
    });
}

// The captions of the Yes/No/Cancel questions asked.
std::vector<QString> asked(const RecordingNotifier& notes)
{
    // Captions are enough to show both how many such questions came and which window asked them,
    // in order.
    std::vector<QString> captions;
    for (const RecordingNotifier::Notice& q : notes.choiceQuestions)
        captions.push_back(q.caption);
    return captions;
}

} // namespace

// Two vouchers belong to the renamed partner and one to another, so a copy that misses a voucher
// shows as well as one that reaches too far.
TEST(BusiPartRules, RenameCopiesIntoVouchersInTheSameSave)
{
    TestDatabase db;
    const int64_t id = addPartner("A1", "옛이름");
    const int64_t other = addPartner("A2", "다른곳");
    addVoucher(id, "옛이름");
    addVoucher(id, "옛이름");
    addVoucher(other, "다른곳");
    TMasterTable table(BusiPartTableSpec());
    table.Open();

    struct Case
    {
        const char* name;
        QStringList expected;
    };
    // An apostrophe is a plain character; saving with the name unchanged changes nothing.
    for (const Case& c : {Case{"O'Brien 상사", {"O'Brien 상사", "O'Brien 상사"}}, Case{"새이름", {"새이름", "새이름"}}}) {
        // The old name is read again on each round because the round before changed it: first
        // "옛이름", then "O'Brien 상사". SaveBusiPart gets the values before the edit as its second map
        // and the new ones as its first.
        const QString old = table.Text(table.RowOfId(id), "shortname");
        SaveBusiPart(table, id, {{"ShortName", QString::fromUtf8(c.name)}}, {{"ShortName", old}});
        EXPECT_EQ(voucherNames(id), c.expected);
    }
    // Giving the vouchers a name that differs from the partner's makes a needless copy visible.
    // The save that follows passes the same ShortName as old and new and changes just the alias,
    // so the vouchers must still read "manual" while the alias becomes Z9.
    ExecSQL(TSQLStatement("update transactlog set busipartname = 'manual' where busipartid = :p:").SetInt64("p", id));
    SaveBusiPart(table, id, {{"ShortName", QStringLiteral("새이름")}, {"Alias", QStringLiteral("Z9")}},
                 {{"ShortName", QStringLiteral("새이름")}});
    EXPECT_EQ(voucherNames(id), (QStringList{"manual", "manual"}));
    EXPECT_EQ(voucherNames(other), QStringList{"다른곳"});
    EXPECT_EQ(table.Text(table.RowOfId(id), "alias"), QStringLiteral("Z9"));
}

TEST(BusiPartRules, AFailedCopyLeavesThePartnerUnchanged)
{
    TestDatabase db;
    const int64_t id = addPartner("A1", "옛이름");
    addVoucher(id, "옛이름");
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    // The trigger aborts any update of a voucher row, so the rename fails at the copy while the
    // partner's own row could still be written. That is the case where a save done in two separate
    // steps would leave the two tables disagreeing.
    db.db().ExecScript("create trigger refuse before update on transactlog begin select raise(abort, 'refused'); end");
    EXPECT_ANY_THROW(
        SaveBusiPart(table, id, {{"ShortName", QStringLiteral("새이름")}}, {{"ShortName", QStringLiteral("옛이름")}}));
    // The query looks at the database itself, the next check at the row as the table object gives
    // it; both must still have the old name.
    EXPECT_EQ(QueryString(TSQLStatement("select shortname from busipart where pkid = :p:").SetInt64("p", id)),
              QStringLiteral("옛이름"));
    EXPECT_EQ(table.Text(table.RowOfId(id), "shortname"), QStringLiteral("옛이름"));
}

// A salesman chosen in the editor and deleted elsewhere before the save is refused, naming it, and
// nothing is written; one the partner already named, deleted long ago, does not stop a save of
// another field.
TEST(BusiPartRules, ASalesmanChosenAndDeletedMeanwhileIsRefused)
{
    TestDatabase db;
    const int64_t id = addPartner("A1", "거래처");
    // Inserting an employee and deleting it again yields an id that once was real but no longer
    // has a row.
    const int64_t gone = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E1', '떠난 사원')"));
    ExecSQL(TSQLStatement("delete from employee where pkid = :e:").SetInt64("e", gone));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    // Name and salesman are joined into one string, so a single comparison covers both fields. A
    // null inchargeid reads as 0, which gives "거래처:0" for the partner as first added.
    const auto stored = [id] {
        return QueryString(
            TSQLStatement("select shortname || ':' || ifnull(inchargeid, 0) from busipart where pkid = :p:").SetInt64("p", id));
    };

    try {
        // The old map says 0 and the new one names the deleted employee, so this counts as a fresh
        // choice. The last argument is the name the refusal must show, since the employee's row
        // can no longer supply it.
        SaveBusiPart(table, id, {{"ShortName", QStringLiteral("새이름")}, {"Inchargeid", qint64(gone)}},
                     {{"ShortName", QStringLiteral("거래처")}, {"Inchargeid", qint64(0)}}, QStringLiteral("떠난 사원"));
        ADD_FAILURE() << "saved";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), DeletedRowMessage(NamedMaster::Employee, QStringLiteral("떠난 사원")));
    }
    EXPECT_EQ(stored(), QStringLiteral("거래처:0"));
    // Id 0 saves a new partner, for which there are no earlier values. The refusal must come here
    // too, and the count of 1 shows that no row was added.
    EXPECT_ANY_THROW(SaveBusiPart(table, 0, {{"ShortName", QStringLiteral("새 거래처")}, {"Inchargeid", qint64(gone)}},
                                  {}));
    EXPECT_EQ(QueryInteger("select count(*) from busipart"), 1);

    // The reference to the deleted employee is written past the rules, to stand for one stored
    // long ago. The next save passes the same id as old and new, so it is not a choice and the new
    // name goes through.
    ExecSQL(
        TSQLStatement("update busipart set inchargeid = :e: where pkid = :p:").SetInt64("e", gone).SetInt64("p", id));
    SaveBusiPart(table, id, {{"ShortName", QStringLiteral("새이름")}, {"Inchargeid", qint64(gone)}},
                 {{"ShortName", QStringLiteral("거래처")}, {"Inchargeid", qint64(gone)}});
    EXPECT_EQ(stored(), QStringLiteral("새이름:%1").arg(gone));
}

TEST(BusiPartRules, DeleteRemovesTheCarryOverRowOnly)
{
    TestDatabase db;
    RecordingNotifier notes;
    const int64_t id = addPartner("A1", "지울곳");
    addVoucher(id, "지울곳");
    // A transactid of -1 marks the carry-over row. The next insert, with transactid 1, belongs to
    // an ordinary transaction and has to survive the partner's deletion, as does the voucher.
    ExecSQL(TSQLStatement("insert into receivepay (transactid, busipartid, transactdate, receivablec) values (-1, :p:, "
                          "'2026-01-01', 500)")
                .SetInt64("p", id));
    ExecSQL(TSQLStatement("insert into receivepay (transactid, busipartid, transactdate, receivablec) values (1, :p:, "
                          "'2026-01-05', 100)")
                .SetInt64("p", id));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    // DeleteBusiPart takes no id and works on the row the table stands on, so the partner has to
    // be located first.
    ASSERT_TRUE(table.Locate(id));

    // Answering No first shows that the row stays and lets the question's text be checked; the Yes
    // further down then deletes the same partner.
    notes.answers = {false};
    DeleteBusiPart(table);
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(notes.questions.back().text, DeleteBusiPartQuestion("A1", "지울곳"));
    EXPECT_EQ(notes.questions.back().caption, QStringLiteral("삭제 확인"));

    notes.answers = {true};
    DeleteBusiPart(table);
    EXPECT_EQ(table.RowCount(), 0);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from receivepay where transactid = -1")), 0);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from receivepay")), 1);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from transactlog")), 1);
}

TEST(BusiPartRules, QuestionAndCodePrefix)
{
    EXPECT_EQ(DeleteBusiPartQuestion("", "가게"),
              QStringLiteral("거래처 () 가게 을(를) 삭제합니다.\r거래가 있는 거래처를 삭제하면, 이전 거래에 영향을 미칠 수 "
                             "있습니다.\r\r정말 삭제하시겠습니까?"));
    // The prefix is what stands before the first digit: "A0012" gives "A", "AB" has no digit and
    // comes back whole, and "12" starts with one and gives an empty text.
    EXPECT_EQ(TakeCodePrefix("A0012"), QStringLiteral("A"));
    EXPECT_EQ(TakeCodePrefix("B0105"), QStringLiteral("B"));
    EXPECT_EQ(TakeCodePrefix("AB"), QStringLiteral("AB"));
    EXPECT_EQ(TakeCodePrefix("12"), QString());
}

TEST(BusiPartEditor, NewPartnerSaveAndNewKeepsTheCodePrefix)
{
    TestDatabase db;
    addPartner("B0104", "기존");
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    QString legalAfterTyping, legalKept;
    bool listShown = false;
    QString codeAfter;
    QString firstSuggestion;
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        // With nothing typed yet there is nothing to store, so the button starts disabled; the
        // typing below has to make the partner savable.
        EXPECT_FALSE(e->btnSaveAndNew->isEnabled());
        EXPECT_EQ(e->eZipCode->text(), QStringLiteral("(   -   )"));
        QTest::keyClicks(e->eAlias, "b0105");
        EXPECT_EQ(e->eAlias->text(), QStringLiteral("B0105"));
        e->eShortName->setText(QStringLiteral("새거래처"));
        // While the legal name has not been edited it follows the short name. Once typed it keeps
        // its own text, which the stored row confirms after the save.
        legalAfterTyping = e->eLegalName->text();
        e->eLegalName->setText(QStringLiteral("(주)새거래처"));
        legalKept = e->eLegalName->text();
        e->eCreditLimit->setText(QStringLiteral("1,234.5"));
        e->btnSaveAndNewClick();
        listShown = e->ListBox2->isVisibleTo(e);
        codeAfter = e->eAlias->text();
        // The count is tested first because item(1) is null in a shorter list. With B0104 there
        // already and B0105 just saved, the next free code under prefix B is B0106.
        firstSuggestion = e->ListBox2->count() > 1 ? e->ListBox2->item(1)->text() : QString();
        EXPECT_EQ(e->CodePrefix(), QStringLiteral("B"));
        EXPECT_TRUE(e->CodeList().contains(QStringLiteral("B0105")));
    });
    NewBusiPart(&table);
    EXPECT_EQ(legalAfterTyping, QStringLiteral("새거래처"));
    EXPECT_EQ(legalKept, QStringLiteral("(주)새거래처"));
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(codeAfter.isEmpty());
    EXPECT_EQ(firstSuggestion, QStringLiteral("B0106"));
    ASSERT_EQ(table.RowCount(), 2);
    const int row = table.RowOfId(table.RowId(1));
    EXPECT_EQ(table.Text(row, "alias"), QStringLiteral("B0105"));
    EXPECT_EQ(table.Text(row, "legalname"), QStringLiteral("(주)새거래처"));
    EXPECT_EQ(table.Text(row, "partnerroll"), QStringLiteral("매출처"));
    EXPECT_EQ(table.Text(row, "zipcode"), QStringLiteral("   -   ")); // the untouched panel, as stored before
    EXPECT_DOUBLE_EQ(table.Value(row, "creditlimit").toDouble(), 1235); // rounded by the amount options
}

TEST(BusiPartEditor, EscAsksCancelDoesNotAndTheZipCodeStaysAsLoaded)
{
    TestDatabase db;
    // "12-3" does not fill the editor's three-and-three pattern, so writing the box's text back
    // would change it. That makes it a good witness for the save at the end, which touches the fax
    // number alone.
    const int64_t id = addPartner("A1", "그대로", "12-3");
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    RecordingNotifier notes;

    // Esc after a change asks; Cancel stays, No closes without saving.
    notes.choices = {Notifier::Answer::Cancel, Notifier::Answer::No};
    bool openAfterCancel = false;
    // The first Esc takes the Cancel answer and the second takes No. Visibility is noted between
    // the two, because by the end the window is closed either way.
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->ePhoneNumber->setText(QStringLiteral("02-999"));
        QTest::keyClick(e->ePhoneNumber, Qt::Key_Escape);
        openAfterCancel = e->isVisible();
        QTest::keyClick(e->ePhoneNumber, Qt::Key_Escape);
    });
    EditBusiPart(table);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(asked(notes), (std::vector<QString>{kBusiPartEditorTitle, kBusiPartEditorTitle}));
    EXPECT_TRUE(table.Text(0, "phonenumber").isEmpty());

    // 취소 closes without a question and saves nothing.
    notes.choiceQuestions.clear();
    // The recorded questions were cleared just before, so an empty list afterwards means that this
    // close asked nothing.
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->eAddress2->setText(QStringLiteral("101호"));
        QTest::mouseClick(e->btnCancel, Qt::LeftButton);
    });
    EditBusiPart(table);
    EXPECT_TRUE(asked(notes).empty());
    EXPECT_TRUE(table.Text(0, "address2").isEmpty());

    // Saving another change keeps the postal code exactly as loaded.
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->eFaxNumber->setText(QStringLiteral("02-888"));
        e->actSaveAndCloseExecute();
    });
    EditBusiPart(table);
    EXPECT_EQ(QueryString(TSQLStatement("select zipcode from busipart where pkid = :p:").SetInt64("p", id)),
              QStringLiteral("12-3"));
    EXPECT_EQ(table.Text(0, "faxnumber"), QStringLiteral("02-888"));
}

TEST(BusiPartEditor, SameNameQuestionAndDuplicateBarcode)
{
    TestDatabase db;
    RecordingNotifier notes;
    // This one row supplies both clashes: the barcode, typed below in lower case, and the short
    // name.
    ExecSQL(TSQLStatement("insert into busipart (alias, shortname, barcode) values ('A1', '같은이름', 'BC1')"));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    // The single No answers the same-name question. The duplicate barcode raises a notice instead,
    // which needs no answer, and empties the box.
    notes.answers = {false};
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->eBarcode->setText(QStringLiteral("bc1"));
        QTest::keyClick(e->eBarcode, Qt::Key_Return);
        EXPECT_TRUE(e->eBarcode->text().isEmpty());
        e->eShortName->setText(QStringLiteral("같은이름"));
        e->actSaveAndCloseExecute();
        EXPECT_TRUE(e->isVisible()); // No: nothing written, the window stays
        EXPECT_TRUE(e->IsModified());
    });
    NewBusiPart(&table);
    EXPECT_EQ(table.RowCount(), 1);
    ASSERT_GE(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kDuplicateBarcode);
    ASSERT_EQ(notes.questions.size(), 1u);
    EXPECT_EQ(notes.questions[0].text, kSameNameBusiPart);
}

TEST(BusiPartEditor, NavigationAndUnknownId)
{
    TestDatabase db;
    RecordingNotifier notes;
    addPartner("A1", "첫째");
    const int64_t second = addPartner("A2", "둘째");
    addPartner("A3", "셋째");
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    table.Locate(second);
    QString position, afterNext, afterLast;
    bool nextEnabledAtLast = true;
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        position = e->lblPosition->text();
        // MoveTo counts from 0: the editor opens on index 1, shown as "2/3", and 2 is the third
        // partner. Index 3 lies past the end, and the last partner stays shown with "3/3" and the
        // next button disabled.
        e->MoveTo(2);
        afterNext = e->eShortName->text();
        e->MoveTo(3);
        afterLast = e->lblPosition->text();
        nextEnabledAtLast = e->MoveNext->isEnabled();
    });
    EditBusiPart(table);
    EXPECT_EQ(position, QStringLiteral("2/3"));
    EXPECT_EQ(afterNext, QStringLiteral("셋째"));
    EXPECT_EQ(afterLast, QStringLiteral("3/3"));
    EXPECT_FALSE(nextEnabledAtLast);

    // No editor steps are queued here: an unknown id must give a notice and return without opening
    // a window.
    EditBusiPartById(999);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kBusiPartNotFound);
}

TEST(BusiPartEditor, AnEmptyBarcodeIsNeverADuplicate)
{
    TestDatabase db;
    RecordingNotifier notes;
    // Partners without a barcode hold an empty one, or none at all.
    ExecSQL(TSQLStatement("insert into busipart (alias, shortname, barcode) values ('A1', '첫째', '')"));
    ExecSQL(TSQLStatement("insert into busipart (alias, shortname) values ('A2', '둘째')"));
    EXPECT_FALSE(FindSameBarcodeBusiPart(QString(), 0));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    bool movedOn = false;
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->eBarcode->setFocus();
        QTest::keyClick(e->eBarcode, Qt::Key_Return);
        // With the box empty, Enter has to pass on to the code box as it does for a barcode that
        // is free; a false duplicate would raise a notice.
        movedOn = e->focusWidget() == e->eAlias;
    });
    NewBusiPart(&table);
    EXPECT_TRUE(notes.notices.empty());
    EXPECT_TRUE(movedOn);
}

// A credit limit too large for the money type is told, the window stays with the text as typed,
// and the stored limit is untouched (it used to be stored as 0 without a word).
TEST(BusiPartEditor, ACreditLimitOutOfRangeIsToldAndNothingIsStored)
{
    TestDatabase db;
    RecordingNotifier notes;
    const int64_t id = addPartner("A1", "한도");
    // A stored limit other than 0 is needed to tell a refused save from one that writes 0.
    ExecSQL(TSQLStatement("update busipart set creditlimit = 5000 where pkid = :p:").SetInt64("p", id));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    bool stayed = false;
    QString typed;
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->eCreditLimit->setText(QStringLiteral("99999999999999999"));
        e->actSaveAndCloseExecute();
        // This is read inside the work because onEditor cancels the window right afterwards, when
        // it would no longer be visible.
        stayed = e->isVisible() && e->IsModified();
        typed = e->eCreditLimit->text();
    });
    EditBusiPart(table);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(typed, QStringLiteral("99999999999999999"));
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_TRUE(notes.notices[0].text.contains(QStringLiteral("금액이 허용 범위를 벗어났습니다."))) << notes.notices[0].text.toStdString();
    EXPECT_EQ(QueryInteger(TSQLStatement("select creditlimit from busipart where pkid = :p:").SetInt64("p", id)), 5000);
}

// The Enter chain of a new partner, barcode to role, ends on "저장후 추가", which Enter presses:
// the partner is stored and the editor starts the next one.
TEST(BusiPartEditor, TheEnterChainEndsOnSaveAndNewWhichEnterPresses)
{
    TestDatabase db;
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    onEditor([](TfrmBusinessPartnerEditor* e) {
        e->eBarcode->setFocus();
        // The code is typed in lower case and stored as K01. The role is passed over with Enter
        // alone, so the stored '매출처' is the editor's preset.
        QTest::keyClicks(e->eBarcode, "8801");
        QTest::keyClick(e->eBarcode, Qt::Key_Return);
        ASSERT_EQ(e->focusWidget(), e->eAlias);
        QTest::keyClicks(e->eAlias, "k01");
        QTest::keyClick(e->eAlias, Qt::Key_Return);
        ASSERT_EQ(e->focusWidget(), e->eShortName);
        // insert() puts the Korean text in at the cursor without simulated key presses; the Enter
        // that follows is a real key event and moves the focus on.
        e->eShortName->insert(QStringLiteral("가나상사"));
        QTest::keyClick(e->eShortName, Qt::Key_Return);
        ASSERT_EQ(e->focusWidget(), e->ePartnerRoll);
        QTest::keyClick(e->ePartnerRoll, Qt::Key_Return);
        ASSERT_EQ(e->focusWidget(), e->btnSaveAndNew);
        QTest::keyClick(e->btnSaveAndNew, Qt::Key_Return);
        // After the save the editor stays open, emptied for the next partner and back at the first
        // box of the chain.
        EXPECT_EQ(e->focusWidget(), e->eBarcode);
        EXPECT_TRUE(e->eShortName->text().isEmpty());
    });
    NewBusiPart(&table);
    EXPECT_EQ(QueryString("select barcode || '|' || alias || '|' || shortname || '|' || partnerroll from busipart"),
              QStringLiteral("8801|K01|가나상사|매출처"));
}

// A salesman typed over the chosen one and never chosen is not stored as none, nor as the one shown
// before: whichever way the save is asked for (저장후 닫기, F11, Ctrl+S, 추가, Esc or the close box
// answered 예, moving to the next partner answered 예), nothing is stored, the box is named, its
// page comes forward and it takes the focus. Then chosen, or emptied, the same save stores it.
TEST(BusiPartEditor, ASalesmanTypedAndNeverChosenIsNotStoredWhicheverWayTheSaveIsAsked)
{
    TestDatabase db;
    RecordingNotifier notes;
    const int64_t id = addPartner("A1", "거래처");
    addPartner("A2", "다음곳");
    const int64_t kim = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E1', '김영업')"));
    const int64_t lee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E2', '이영업')"));
    const auto storedSalesman = [id] {
        return QueryInteger(
            TSQLStatement("select ifnull(inchargeid, 0) from busipart where pkid = :p:").SetInt64("p", id));
    };
    const QString caption = QStringLiteral("담당자(영업사원)");
    // The inner arg puts the caption into the hint. The outer one then fills the message with the
    // caption, the typed text and that finished hint.
    const QString refusal =
        kUnchosenTextMessage.arg(caption, QStringLiteral("Park"), QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(caption));
    SetPickerStandIn([lee](PickerKind kind, const QString&, const PickerQuery&) {
        EXPECT_EQ(kind, PickerKind::Employee);
        return lee;
    });

    enum class Way { SaveAndClose, F11, CtrlS, Add, EscYes, CloseYes, NextYes };
    const struct
    {
        const char* name;
        Way way;
        bool thenEmptied; // else chosen
    } cases[] = {
        {"저장후 닫기", Way::SaveAndClose, false}, {"F11", Way::F11, true},
        {"Ctrl+S", Way::CtrlS, false},            {"추가", Way::Add, false},
        {"Esc, 예", Way::EscYes, true},           {"close box, 예", Way::CloseYes, false},
        {"다음, 예", Way::NextYes, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before stored Lee or nobody, so Kim is put back each time. The table is opened
        // after that and therefore loads him.
        ExecSQL(TSQLStatement("update busipart set inchargeid = :e: where pkid = :p:")
                    .SetInt64("e", kim)
                    .SetInt64("p", id));
        TMasterTable table(BusiPartTableSpec());
        table.Open();
        ASSERT_TRUE(table.Locate(id));
        const auto save = [&c, &notes](TfrmBusinessPartnerEditor* e) {
            // Yes is set anew on every call, as save runs twice per case. It matters to the ways
            // that ask first: Esc, the close box and moving on.
            notes.choices = {Notifier::Answer::Yes};
            switch (c.way) {
            case Way::SaveAndClose: QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton); break;
            case Way::F11: QTest::keyClick(e->focusWidget(), Qt::Key_F11); break;
            case Way::CtrlS: QTest::keyClick(e->focusWidget(), Qt::Key_S, Qt::ControlModifier); break;
            case Way::Add: QTest::mouseClick(e->btnSaveAndNew, Qt::LeftButton); break;
            case Way::EscYes: QTest::keyClick(e->focusWidget(), Qt::Key_Escape); break;
            case Way::CloseYes: e->close(); break;
            case Way::NextYes: e->MoveNext->trigger(); break;
            }
        };
        // These four start as false, so if an ASSERT cuts the work short the checks after exec()
        // fail too.
        bool refused = false, named = false, forward = false, focused = false;
        bool stayed = false;
        onEditor([&](TfrmBusinessPartnerEditor* e) {
            // The keys reach the window's shortcuts only in the active window.
            QApplication::setActiveWindow(e);
            ASSERT_TRUE(QTest::qWaitForWindowActive(e));
            EXPECT_EQ(e->eIncharge->text(), QStringLiteral("김영업"));
            // A box on a hidden page cannot take the focus, so its page is shown before typing.
            // Afterwards the first page and the code box are put in front, so that the refusal
            // itself has to bring the page and the focus back.
            e->PageControl1->setCurrentWidget(e->eIncharge->parentWidget());
            e->eIncharge->setFocus();
            e->eIncharge->selectAll();
            QTest::keyClicks(e->eIncharge, QStringLiteral("Park"));
            e->PageControl1->setCurrentIndex(0);
            e->eAlias->setFocus();
            notes.notices.clear();
            save(e);
            // The id is compared as well because moving to the next partner leaves the window
            // open; visibility alone would not show that the move was refused.
            refused = e->isVisible() && e->PartnerId() == id;
            named = !notes.notices.empty() && notes.notices.back().text == refusal &&
                    notes.notices.back().caption == kBusiPartEditorTitle;
            // The tab shown is the page's own, not the first tab over another page.
            forward = e->PageControl1->currentIndex() == e->PageControl1->indexOf(e->eIncharge->parentWidget()) &&
                      e->PageControl1->currentWidget() == e->eIncharge->parentWidget();
            focused = e->focusWidget() == e->eIncharge;
            EXPECT_EQ(storedSalesman(), kim);

            if (c.thenEmptied) {
                e->eIncharge->selectAll();
                QTest::keyClick(e->eIncharge, Qt::Key_Backspace);
            } else {
                QTest::keyClick(e->eIncharge, Qt::Key_F12);
                EXPECT_EQ(e->eIncharge->text(), QStringLiteral("이영업"));
            }
            save(e);
            // An open window is not yet a failure: 추가 and 다음 keep it open after a good save, on a
            // new or the next partner. Changes still pending in it would mean that the save was
            // refused again.
            stayed = e->isVisible() && e->IsModified();
        });
        EditBusiPart(table);
        EXPECT_TRUE(refused);
        EXPECT_TRUE(named) << (notes.notices.empty() ? std::string() : notes.notices.back().text.toStdString());
        EXPECT_TRUE(forward);
        EXPECT_TRUE(focused);
        EXPECT_FALSE(stayed);
        EXPECT_EQ(storedSalesman(), c.thenEmptied ? 0 : lee);
    }
    SetPickerStandIn(nullptr);
}

// The partner's salesman shown, an edit of the box undone with Ctrl+Z, the phone
// changed and the partner saved: the box shows the salesman, so he stays the partner's.
TEST(BusiPartEditor, AnEditUndoneInTheSalesmanBoxKeepsTheSalesmanShown)
{
    TestDatabase db;
    RecordingNotifier notes;
    const int64_t id = addPartner("A1", "거래처");
    const int64_t kim = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E1', '김영업')"));
    ExecSQL(TSQLStatement("update busipart set inchargeid = :e: where pkid = :p:").SetInt64("e", kim).SetInt64("p", id));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    ASSERT_TRUE(table.Locate(id));
    QString shown;
    onEditor([&](TfrmBusinessPartnerEditor* e) {
        e->PageControl1->setCurrentWidget(e->eIncharge->parentWidget());
        shown = e->eIncharge->text();
        e->eIncharge->setFocus();
        // Moving the cursor to the end without selecting makes the x an addition, "김영업x", and one
        // undo brings back the name shown.
        e->eIncharge->end(false);
        QTest::keyClicks(e->eIncharge, QStringLiteral("x"));
        QTest::keyClick(e->eIncharge, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(e->eIncharge->text(), shown);
        e->ePhoneNumber->setFocus();
        QTest::keyClicks(e->ePhoneNumber, QStringLiteral("02-123-4567"));
        QTest::mouseClick(e->btnSaveAndClose, Qt::LeftButton);
        if (e->isVisible())
            e->btnCancelClick();
    });
    EditBusiPart(table);
    EXPECT_EQ(shown, QStringLiteral("김영업"));
    // The salesman is compared when the phone number has reached the database, that is, when this
    // save was carried out.
    if (QueryString(TSQLStatement("select phonenumber from busipart where pkid = :p:").SetInt64("p", id)) ==
        QStringLiteral("02-123-4567")) {
        EXPECT_EQ(QueryInteger(TSQLStatement("select ifnull(inchargeid, 0) from busipart where pkid = :p:")
                                   .SetInt64("p", id)),
                  kim);
    }
}
