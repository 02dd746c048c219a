/*
 * These tests check how one partner, employee or item is picked from the database, by find text,
 * filter or barcode, either silently or through a dialog. The search tests compare row ids from a
 * PickerQuery with the ids PartnerFixture kept when it inserted its rows. The others call the
 * Select functions, which fill a record and return true, or return false and leave the record as
 * it was. A dialog blocks its caller, so those tests queue their key presses first with
 * withDialog, note what they see in locals, and mostly check it after the call returns.
 */
#include "data/Errors.h"
#include "data/Rights.h"
#include "masters/PickerWindows.h"
#include "masters/Pickers.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Returns the new row's id, which the tests later use as the expected result. Values go in as
// named parameters, so a name such as 마바 O'Neil needs no escaping.
int64_t addPartner(const QString& alias, const QString& name, const QString& role, const QString& phone = {},
                   const QString& barcode = {})
{
    return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, partnerroll, phonenumber, barcode) "
                                    "values (:a:, :n:, :r:, :p:, :b:)")
                          .SetString("a", alias)
                          .SetString("n", name)
                          .SetString("r", role)
                          .SetString("p", phone)
                          .SetString("b", barcode));
}

// Ten partners: roles, NULL columns, case, an apostrophe, wildcard characters.
struct PartnerFixture
{
    // Must stay the first member: the ids below are initialized in declaration order, and each one
    // inserts into this database.
    TestDatabase db;
    int64_t a1 = addPartner("a1", "가나상사", "매출처", "02-111");
    int64_t b2 = addPartner("B2", "다라유통", "매입처", "031-222", "BC-1");
    int64_t c3 = addPartner("C3", "마바 O'Neil", "매입매출처");
    int64_t d4 = addPartner("D4", "사아마트", "고객");
    // E5 and F6 both begin with 100, so a find for "100%" would return both if the percent sign
    // acted as a wildcard.
    int64_t e5 = addPartner("E5", "100%할인", "매출처");
    int64_t f6 = addPartner("F6", "100원상회", "매출처");
    // G7 and H8 differ in one character of the name, so an underscore taken as a wildcard would
    // match both. Their barcodes differ only in case, which makes them one shared barcode for a
    // lookup that ignores case.
    int64_t g7 = addPartner("G7", "a_b상점", "매입처", {}, "bc-2");
    int64_t h8 = addPartner("H8", "axb상점", "매입처", {}, "BC-2");
    // Only the name is given, so this row stands for a partner without code, role, phone or
    // barcode.
    int64_t n9 = ExecInsert(TSQLStatement("insert into busipart (shortname) values ('이름만')"));
    int64_t x10 = addPartner("X10", "가나다", "매출처");
};

std::vector<int64_t> search(const QString& find, const PickerFilter& filter)
{
    PickerQuery q(PickerKind::BusiPart, filter, find);
    q.Open();
    std::vector<int64_t> ids;
    for (int i = 0; i < q.RowCount(); ++i)
        ids.push_back(q.Id(i));
    // The cases list their ids in insertion order; sorting makes the comparison independent of the
    // order in which the query returns rows.
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

TEST(PickerSearch, FindTextAndFilterTable)
{
    PartnerFixture f;
    struct Case
    {
        const char* find;
        const char* filter;
        std::vector<int64_t> expected;
    };
    // n9 is missing from the cases that filter on the role: its role is NULL, and in SQL a
    // comparison with NULL is not true. So of ten partners, PartnerRoll <> '매입처' drops B2, G7, H8
    // and n9 and leaves six.
    const std::vector<Case> cases{
        {"", "", {f.a1, f.b2, f.c3, f.d4, f.e5, f.f6, f.g7, f.h8, f.n9, f.x10}},
        {"가나", "", {f.a1, f.x10}},
        {"A1", "", {f.a1}},                     // upper case finds a code stored in lower case
        {"b2", "", {f.b2}},                     // and the reverse
        {"o'neil", "", {f.c3}},                 // an apostrophe is a plain character
        {"100%", "", {f.e5}},                   // wildcards match themselves
        {"a_b", "", {f.g7}},
        {"031", "", {f.b2}},                    // the phone number is searched
        {"이름만", "", {f.n9}},                 // a row with NULL code and phone is still found
        {"", "PartnerRoll <> '매입처'", {f.a1, f.c3, f.d4, f.e5, f.f6, f.x10}},
        {"", "PartnerRoll <> '매출처'", {f.b2, f.c3, f.d4, f.g7, f.h8}},
        {"", "(PartnerRoll <> '매출처') and (PartnerRoll <> '고객')", {f.b2, f.c3, f.g7, f.h8}},
        {"", "partnerroll<>\"매입처\"", {f.a1, f.c3, f.d4, f.e5, f.f6, f.x10}}, // the options dialog's form
        {"가나", "PartnerRoll <> '매입처'", {f.a1, f.x10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.find), PickerFilter(QString::fromUtf8(c.filter))), c.expected)
            << c.find << " / " << c.filter;
    EXPECT_EQ(search({}, PickerFilter::ById(f.d4)), std::vector<int64_t>{f.d4});
}

TEST(PickerSearch, FilterTextsOutsideTheKnownFormsAreRefused)
{
    PartnerFixture f;
    // Each text leaves the accepted forms in its own way: an unbalanced parenthesis, a second
    // statement, an unknown column, a subquery, and an operator that isn't supported.
    for (const char* text : {"1=1) or (1=1", "pkid=1; drop table busipart", "nosuchcolumn = 1",
                             "pkid in (select pkid from busipart)", "shortname like '%'"}) {
        TBusiPartRecord r;
        EXPECT_THROW(SelectBusiPart({}, PickerFilter(QString::fromUtf8(text)), {}, false, r), AppError) << text;
    }
    // All ten partners are still there, so the drop statement in the second text never ran.
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from busipart")), 10);
}

TEST(PickerSearch, SilentCallsTakeOneRowAndLeaveTheRecordWhenNoneMatches)
{
    PartnerFixture f;
    // The first employee of a new database gets id 1, which the update below relies on for
    // inchargeid.
    ExecSQL(TSQLStatement("insert into employee (fullname) values ('홍길동')"));
    ExecSQL(TSQLStatement("update busipart set inchargeid = 1, creditlimit = 1500.5 where pkid = :id:")
                .SetInt64("id", f.c3));

    TBusiPartRecord r;
    // With false as the fourth argument a single match is taken without a dialog; with true the
    // dialog opens in any case. Several matches open it either way.
    ASSERT_TRUE(SelectBusiPart({}, PickerFilter(QStringLiteral("pkid=%1").arg(f.c3)), {}, false, r));
    EXPECT_EQ(r.PKId, f.c3);
    EXPECT_EQ(r.ShortName, QStringLiteral("마바 O'Neil"));
    EXPECT_EQ(r.InChargeName, QStringLiteral("홍길동"));
    EXPECT_EQ(r.CreditLimit, Money::fromDouble(1500.5));
    EXPECT_TRUE(r.Address1.isEmpty()); // NULL reads as ""

    // Filled beforehand, so a record left alone can be told from one that was cleared.
    TBusiPartRecord kept;
    kept.PKId = 77;
    kept.ShortName = QStringLiteral("그대로");
    EXPECT_FALSE(SelectBusiPart({}, PickerFilter::ById(0), {}, false, kept));
    EXPECT_EQ(kept.PKId, 77);
    EXPECT_EQ(kept.ShortName, QStringLiteral("그대로"));

    // A typed entry that matches one row is taken at once.
    TBusiPartRecord typed;
    ASSERT_TRUE(SelectBusiPart({}, {}, QStringLiteral("사아"), false, typed));
    EXPECT_EQ(typed.PKId, f.d4);
}

TEST(PickerSearch, BarcodeLookupNeedsExactlyOneMatch)
{
    PartnerFixture f;
    TBusiPartRecord r;
    EXPECT_TRUE(SelectBusiPartByBarcode({}, QStringLiteral("bc-1"), r)); // case ignored
    EXPECT_EQ(r.PKId, f.b2);
    EXPECT_EQ(r.ShortName, QStringLiteral("다라유통"));
    // B2 has no employee in charge yet, which reads as id 0 and an empty name.
    EXPECT_EQ(r.InChargeId, 0);
    EXPECT_TRUE(r.InChargeName.isEmpty());
    // The employee in charge comes with the partner, as the voucher takes both.
    const int64_t employee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E1', '홍길동')"));
    ExecSQL(TSQLStatement("update busipart set inchargeid=:e: where pkid=:p:").SetInt64("e", employee).SetInt64("p", f.b2));
    TBusiPartRecord withEmployee;
    ASSERT_TRUE(SelectBusiPartByBarcode(PickerFilter::ById(f.b2), QStringLiteral("BC-1"), withEmployee));
    EXPECT_EQ(withEmployee.InChargeId, employee);
    EXPECT_EQ(withEmployee.InChargeName, QStringLiteral("홍길동"));
    TBusiPartRecord none;
    EXPECT_FALSE(SelectBusiPartByBarcode({}, QStringLiteral("BC-2"), none)); // two partners share it
    EXPECT_FALSE(SelectBusiPartByBarcode({}, QStringLiteral("nothing"), none));
    EXPECT_FALSE(SelectBusiPartByBarcode({}, QStringLiteral("alias"), none)); // a column's name is a value
    // BC-1 belongs to B2, a 매입처. The filter leaves suppliers out, so the barcode that was found
    // above now finds nothing.
    EXPECT_FALSE(SelectBusiPartByBarcode(PickerFilter::NotSupplier(), QStringLiteral("BC-1"), none));
    // The same record went through all four failed lookups and still has its initial id.
    EXPECT_EQ(none.PKId, 0);
}

TEST(PickerSearch, EmployeesAndItems)
{
    TestDatabase db;
    ExecSQL(TSQLStatement("insert into employee (alias, fullname, divisionname) values ('E1', '김철수', '영업')"));
    ExecSQL(TSQLStatement("insert into employee (fullname) values ('코드없음')"));
    const int64_t item = ExecInsert(TSQLStatement(
        "insert into item (alias, itemname, subitemname, barcode, retailprice, onhand) values ('P1', '볼펜', '흑색', "
        "'880123', 1200, 7)"));
    ExecSQL(TSQLStatement("insert into item (alias, itemname) values ('P2', '연필')"));
    // Gives P1 a bill of materials with one part, item 2, which is P2 as the second item inserted.
    // P2 has no bill of its own.
    ExecSQL(TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (:i:, 1, 2, 1)")
                .SetInt64("i", item));

    TEmployee e;
    ASSERT_TRUE(SelectEmployee({}, {}, QStringLiteral("코드없음"), false, e));
    EXPECT_EQ(e.FullName, QStringLiteral("코드없음"));
    // The code is stored as E1, so this also shows that case is ignored. The record is reused, and
    // a successful call overwrites it.
    ASSERT_TRUE(SelectEmployee({}, {}, QStringLiteral("e1"), false, e));
    EXPECT_EQ(e.DivisionName, QStringLiteral("영업"));

    TItemRecord i;
    ASSERT_TRUE(SelectItem({}, {}, QStringLiteral("880123"), false, i)); // the barcode is searched
    EXPECT_EQ(i.PKId, item);
    EXPECT_EQ(i.RetailPrice, Money::fromInt(1200));
    EXPECT_EQ(i.OnHand, Money::fromInt(7));
    TItemRecord withBill;
    // Only P1 has a bill, so the filter alone narrows the items to one and no dialog opens.
    ASSERT_TRUE(SelectItem({}, PickerFilter::HasAssembly(), {}, false, withBill));
    EXPECT_EQ(withBill.PKId, item);
    // The bill-of-materials filter belongs to the item table only.
    TBusiPartRecord p;
    EXPECT_THROW(SelectBusiPart({}, PickerFilter::HasAssembly(), {}, false, p), AppError);
}

// The dialog.

namespace {

// Call this before the Select call that opens the dialog. That call blocks in the dialog's event
// loop, where the zero timer fires and hands the active dialog to the work. The work is copied
// into the timer's lambda because the parameter is gone by then. It has to close the dialog, by
// choosing or rejecting, or the Select call would not return.
template <class Dialog>
void withDialog(std::function<void(Dialog*)> work)
{
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        work(dialog);
    });
}

} // namespace

TEST(PickerDialog, SeveralMatchesOpenTheDialogWithTheFindText)
{
    PartnerFixture f;
    // A row count can't be -1, so this value would show that the work never ran.
    int rows = -1;
    QString shown;
    withDialog<TfrmSelectBusiPart>([&](TfrmSelectBusiPart* d) {
        rows = d->DataView->model()->rowCount();
        shown = d->eFind->text();
        // Rows count from zero, so index 1 is the second match, and Enter takes it.
        d->DataView->setCurrentIndex(d->DataView->model()->index(1, 0));
        QTest::keyClick(d->DataView, Qt::Key_Return);
    });
    TBusiPartRecord r;
    ASSERT_TRUE(SelectBusiPart(QStringLiteral("고르세요"), {}, QStringLiteral("상점"), false, r));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(shown, QStringLiteral("상점"));
    EXPECT_EQ(r.PKId, f.h8); // second by code: G7, H8
}

// Down from the find box lands on the list's first row, whichever row was current, so Enter
// then takes the partner shown on top.
TEST(PickerDialog, DownFromTheFindBoxLandsOnTheFirstRow)
{
    PartnerFixture f;
    bool gridFocused = false;
    withDialog<TfrmSelectBusiPart>([&](TfrmSelectBusiPart* d) {
        // Makes the second row current, so landing on the first one must come from the Down key.
        d->DataView->setCurrentIndex(d->DataView->model()->index(1, 0));
        d->eFind->setFocus();
        QTest::keyClick(d->eFind, Qt::Key_Down);
        gridFocused = d->focusWidget() == d->DataView;
        QTest::keyClick(d->DataView, Qt::Key_Return);
        // If Enter didn't close the dialog, this does, so the test fails on its checks instead of
        // hanging.
        if (d->isVisible())
            d->reject();
    });
    TBusiPartRecord r;
    ASSERT_TRUE(SelectBusiPart({}, {}, QStringLiteral("상점"), true, r));
    EXPECT_TRUE(gridFocused);
    EXPECT_EQ(r.PKId, f.g7); // first by code: G7, H8
}

TEST(PickerDialog, EnterOnAnEmptyListKeepsTheWindowAndEscCancels)
{
    PartnerFixture f;
    // Collects the notice that Enter on an empty list gives, so the test can read its text.
    RecordingNotifier notes;
    bool stillOpen = false;
    withDialog<TfrmSelectBusiPart>([&](TfrmSelectBusiPart* d) {
        EXPECT_FALSE(d->btnSelect->isEnabled());
        // The select button is disabled without rows, but Enter in the grid still arrives; it must
        // give a notice and leave the dialog open for Escape.
        QTest::keyClick(d->DataView, Qt::Key_Return);
        stillOpen = d->isVisible();
        QTest::keyClick(d->DataView, Qt::Key_Escape);
    });
    TBusiPartRecord r;
    // A marker value: cancelling must leave the caller's record as it was.
    r.PKId = 5;
    EXPECT_FALSE(SelectBusiPart({}, {}, QStringLiteral("없는이름"), true, r));
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, kPickerNothingChosen);
    EXPECT_EQ(r.PKId, 5);
}

TEST(PickerDialog, ShowAllKeepsTheFilterAndLedgerEntriesFollowTheRole)
{
    PartnerFixture f;
    int afterShowAll = -1;
    // Each flag starts as the opposite of what is expected, so a check can't pass if the work
    // never ran.
    bool customerOnSupplier = true, supplierOnSupplier = false, customerOnBoth = false, supplierOnBoth = false;
    withDialog<TfrmSelectBusiPart>([&](TfrmSelectBusiPart* d) {
        // Drops the find text 다라 but keeps the filter. Leaving out the 매출처 partners and n9 with
        // its NULL role gives B2, C3, D4, G7 and H8, the five expected below.
        d->Label35Click();
        afterShowAll = d->DataView->model()->rowCount();
        // B2 (매입처) first, then C3 (매입매출처)
        d->UpdateDataStatus();
        customerOnSupplier = d->mnuViewCustomerLedger->isEnabled();
        supplierOnSupplier = d->mnuViewSupplierLedger->isEnabled();
        d->DataView->setCurrentIndex(d->DataView->model()->index(1, 0));
        // The menu entries depend on the current row's role, so they are brought up to date before
        // being read.
        d->UpdateDataStatus();
        customerOnBoth = d->mnuViewCustomerLedger->isEnabled();
        supplierOnBoth = d->mnuViewSupplierLedger->isEnabled();
        d->reject();
    });
    TBusiPartRecord r;
    EXPECT_FALSE(SelectBusiPart({}, PickerFilter::NotCustomer(), QStringLiteral("다라"), true, r));
    EXPECT_EQ(afterShowAll, 5);
    EXPECT_FALSE(customerOnSupplier);
    EXPECT_TRUE(supplierOnSupplier);
    EXPECT_TRUE(customerOnBoth);
    EXPECT_TRUE(supplierOnBoth);
}

TEST(PickerDialog, EditorEntriesNeedTheListsRight)
{
    PartnerFixture f;
    // The mode and the rights are global and outlive this test, so the mode is saved here and put
    // back, and the rights are emptied, once the dialog has closed.
    const int secure = UseSecureMode;
    UseSecureMode = 1;
    UserRights.clear();
    UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("N"));
    // 1010 is the number the partner list is opened with, so this takes away the right to that
    // list.
    UserRights.insert(QStringLiteral("1010"), QStringLiteral("N"));
    bool newEnabled = true, editEnabled = true, selectEnabled = false;
    withDialog<TfrmSelectBusiPart>([&](TfrmSelectBusiPart* d) {
        newEnabled = d->actNewBusiPart->isEnabled();
        editEnabled = d->actEditBusiPart->isEnabled();
        selectEnabled = d->btnSelect->isEnabled();
        d->reject();
    });
    TBusiPartRecord r;
    // The result is ignored, since the work always rejects the dialog; only the button states
    // matter.
    SelectBusiPart({}, {}, {}, true, r);
    UseSecureMode = secure;
    UserRights.clear();
    EXPECT_FALSE(newEnabled);
    EXPECT_FALSE(editEnabled);
    EXPECT_TRUE(selectEnabled); // choosing stays allowed
}
