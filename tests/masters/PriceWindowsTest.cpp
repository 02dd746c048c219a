/*
 * Drives the price windows and dialogs through their widgets and checks what they show, return and
 * write. The database is filled before a test and visible windows are closed after it. A handler
 * for a modal dialog is set with onModal before the action that opens the dialog, because that
 * action returns only once the dialog has ended. Report windows are read through their data model
 * and condition labels, while the adjustment tests read the stored prices back. RecordingNotifier
 * keeps notices and questions and supplies the prepared answers.
 */
#include "ModalDriver.h"
#include "PriceFixture.h"
#include "TestSupport.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "masters/PickerWindows.h"
#include "masters/Pickers.h"
#include "masters/PrcAdjust.h"
#include "masters/PriceListForBusiPart.h"
#include "masters/PriceListForItem.h"
#include "masters/PriceTable.h"
#include "masters/RegisterPrices.h"
#include "masters/UnitPricePicker.h"
#include "shell/Targets.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Widgets.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace price_fixture;

namespace {

// Takes the common base of the pickers, so item and partner pickers can both be passed.
void choose(TfrmSelectMaster* picker, int64_t id) { ChoosePickerRow(picker, id); }

// Reads the texts as displayed, so amounts carry digit grouping such as "1,150". Without a store
// or a matching field each row gives an empty text, and a comparison then fails on its content
// while still showing the number of rows.
QStringList column(const TReportWindow* w, const QString& field)
{
    QStringList out;
    const int c = w->Data->Store() ? w->Data->Store()->FieldIndex(field) : -1;
    for (int r = 0; r < w->Data->rowCount(); ++r)
        out << (c >= 0 ? w->Data->DisplayText(r, c) : QString());
    return out;
}

QString label(const TReportWindow* w, const char* name)
{
    return w->ConditionValue(QString::fromLatin1(name))->text();
}

class PriceWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Make();
        // Rights are out of play by default; a test that needs them calls refuse().
        UseSecureMode = 0;
        AmountFPDigit = 0;
        // A layout file left by an earlier run could alter the columns, so the test starts without
        // one.
        QFile::remove(LayoutFileName());
    }
    void TearDown() override
    {
        // Windows opened by a test are not owned by it; closing them here, while the db member
        // still exists, keeps them from reaching into the next test.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        // Deferred deletions wait for an event loop, and none runs between tests, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UseSecureMode = 0;
        UserRights.clear();
        // Removed again only after the windows have closed, so that nothing saved up to then
        // carries over.
        QFile::remove(LayoutFileName());
    }
    // Turns rights checking on and denies both ADMIN and the given right. The assignment replaces
    // the whole map, so a right denied by an earlier call does not linger.
    void refuse(int right)
    {
        UseSecureMode = 1;
        UserRights = {{QStringLiteral("ADMIN"), QStringLiteral("N")}, {QString::number(right), QStringLiteral("N")}};
    }
    // Item 10's last price for customers 1, 2 and 4: 1,000, 2,000 and 3,000.
    static void threeCustomersPrices()
    {
        ExecSQL(TSQLStatement("insert into pricesearcheach (customerid, itemid, pricetype, price, transactdate, itemno) "
                              "values (1, 10, '최종단가', 1000, '2020-01-01', 1), (2, 10, '최종단가', 2000, "
                              "'2020-01-01', 1), (4, 10, '최종단가', 3000, '2020-01-01', 1)"));
    }
    // The stored prices, by customer.
    static QStringList prices()
    {
        // One entry per customer, as the tests that use this store only item 10; the sort by
        // customer makes the positions predictable.
        QStringList out;
        for (DataSet ds = OpenDataSet("select price from pricesearcheach order by customerid"); !ds.Eof(); ds.Next())
            out << ds.AsMoney(0).toSqlText();
        return out;
    }
    // The adjustment's first customer chosen with F12, its picker choosing the partner `id`.
    static void chooseFirstCustomer(TfrmPrcAdjust& d, int64_t id)
    {
        // The replacement returns the id without opening a window. It is needed only during the
        // key click, which is handled before the call returns, and is removed so that later
        // lookups open the real picker.
        SetPickerStandIn([id](PickerKind, const QString&, const PickerQuery&) { return id; });
        QTest::keyClick(d.eCustFrom, Qt::Key_F12);
        SetPickerStandIn(nullptr);
    }

    TestDatabase db;
    RecordingNotifier notes;
};

} // namespace

TEST_F(PriceWindowsTest, UnitPricePickerReturnsTheChosenRow)
{
    // The values passed in differ from the row chosen below, so unchanged variables cannot pass
    // for a result.
    QString type = QStringLiteral("소매가");
    Money price = Money::fromInt(7);
    onModal<TfrmSelectUnitPrice>([](TfrmSelectUnitPrice* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("단가선택"));
        EXPECT_EQ(d->lblPrompt->text(), QStringLiteral("적용할 단가를 선택하세요."));
        // Three list prices of item 10, the last price and the user's own, which puts the last
        // price at row 3.
        ASSERT_EQ(d->PriceTable->rowCount(), 5);
        // The first row is current on opening, although the type passed in is "소매가", the third.
        EXPECT_EQ(d->PriceView->currentIndex().row(), 0);
        EXPECT_EQ(d->PriceTable->item(3, 0)->text(), QStringLiteral("최종단가(2024-01-10)"));
        EXPECT_EQ(d->PriceTable->item(3, 1)->text(), QStringLiteral("1,150"));
        EXPECT_EQ(d->PriceTable->item(4, 0)->text(), QStringLiteral("(사용자정의)"));
        d->PriceView->setCurrentIndex(d->PriceTable->index(3, 0));
        QTest::keyClick(d->PriceView, Qt::Key_Return);
    });
    EXPECT_TRUE(SelectUnitPrice(1, 10, type, price));
    // The type comes back without the date that its description carries in the list.
    EXPECT_EQ(type, QStringLiteral("최종단가"));
    EXPECT_EQ(price, Money::fromInt(1150));

    // "최종단가" without a line of the partner gives 0.
    onModal<TfrmSelectUnitPrice>([](TfrmSelectUnitPrice* d) {
        // Item 11 also has three list prices, so row 3 is again "최종단가". `price` still holds 1150
        // from the first call, hence the zero really comes from this choice.
        d->PriceView->setCurrentIndex(d->PriceTable->index(3, 0));
        d->btnOk->click();
    });
    EXPECT_TRUE(SelectUnitPrice(1, 11, type, price));
    EXPECT_EQ(type, QStringLiteral("최종단가"));
    EXPECT_TRUE(price.isZero());
}

TEST_F(PriceWindowsTest, UserDefinedPriceTypeAsksForItsName)
{
    // Only arms the handler for the list dialog. The user's own type is the last row whatever the
    // number of prices before it, hence the index taken from the row count.
    auto pickOwn = [] {
        onModal<TfrmSelectUnitPrice>([](TfrmSelectUnitPrice* d) {
            d->PriceView->setCurrentIndex(d->PriceTable->index(d->PriceTable->rowCount() - 1, 0));
            d->btnOk->click();
        });
    };
    // A name longer than a stored price type is handed back whole, at price 0.
    QString type = QStringLiteral("도매가");
    Money price = Money::fromInt(150);
    pickOwn();
    // Armed before SelectUnitPrice as well, since the name dialog opens during that same call.
    onModal<TfrmNewPriceType>([](TfrmNewPriceType* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("사용자정의 단가"));
        d->ePriceType->insert(QStringLiteral("특별할인가격적용단가입니다"));
        QTest::keyClick(d->ePriceType, Qt::Key_Return);
    });
    EXPECT_TRUE(SelectUnitPrice(1, 10, type, price));
    // Thirteen characters come back uncut, whereas the unit price list cuts a type to ten.
    EXPECT_EQ(type, QStringLiteral("특별할인가격적용단가입니다"));
    EXPECT_TRUE(price.isZero());

    // Cancelling the name, or the list, leaves the caller's values as they were.
    type = QStringLiteral("도매가");
    price = Money::fromInt(150);
    pickOwn();
    onModal<TfrmNewPriceType>([](TfrmNewPriceType* d) {
        d->ePriceType->insert(QStringLiteral("무시"));
        d->btnCancel->click();
    });
    EXPECT_FALSE(SelectUnitPrice(1, 10, type, price));
    // Escape on the list ends the selection before any name is asked for, so no handler for the
    // name dialog is needed.
    onModal<TfrmSelectUnitPrice>([](TfrmSelectUnitPrice* d) { QTest::keyClick(d->PriceView, Qt::Key_Escape); });
    EXPECT_FALSE(SelectUnitPrice(1, 10, type, price));
    EXPECT_EQ(type, QStringLiteral("도매가"));
    EXPECT_EQ(price, Money::fromInt(150));
}

TEST_F(PriceWindowsTest, PriceTableListsEveryItemAndNarrowsToTheChosenRange)
{
    TfrmPriceTable* w = ShowPriceTable();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("상품단가표 - ") + CompanyLegalName);
    // Two items share the name "볼펜"; their retail prices of 190 and 200 in the next check show
    // that item 11 comes before item 10.
    EXPECT_EQ(column(w, "ItemName"),
              (QStringList{"지우개", "볼펜", "볼펜", "공책", "연필"}));
    EXPECT_EQ(column(w, "RetailPrice"), (QStringList{"50", "190", "200", "1,000", "120"}));
    EXPECT_EQ(label(w, "lblItem"), QStringLiteral("(전체상품)"));
    EXPECT_EQ(w->HeaderLines(), QStringList{QStringLiteral("검색상품: (전체상품)")});
    EXPECT_TRUE(w->DataView->isColumnHidden(FindFieldColumn(w->Data, QStringLiteral("Alias"))));

    // A title click never sorts.
    w->DataView->horizontalHeader()->sectionClicked(1);
    ASSERT_FALSE(notes.notices.empty());
    EXPECT_EQ(notes.notices.back().text, QStringLiteral("이 보고서에서는 정렬기능을 사용할 수 없습니다."));
    EXPECT_EQ(notes.notices.back().caption, QStringLiteral("상품단가표"));
    EXPECT_EQ(column(w, "ItemName").first(), QStringLiteral("지우개"));

    // From item 11 (no specification): choosing the from item sets the to item as well; typing
    // over the to item drops it, and emptying that box opens that end.
    onModal<TfrmPriceCondition1>([](TfrmPriceCondition1* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("상품단가표"));
        // Nested on purpose: the picker opens from within the condition dialog, so its handler is
        // set just before the click that opens it.
        onModal<TfrmSelectItem>([](TfrmSelectItem* p) { choose(p, 11); });
        d->findChild<QToolButton*>(QStringLiteral("btnFindItemFrom"))->click();
        // The missing specification and detail leave their separators standing.
        EXPECT_EQ(d->Items.eFrom->text(), QStringLiteral("볼펜, , "));
        EXPECT_EQ(d->Items.To.PKId, 11);
        QLineEdit* to = d->findChild<QLineEdit*>(QStringLiteral("eItemTo"));
        // The typed character drops the chosen record but leaves text in the box, so the box must
        // still be emptied before the end counts as open.
        QTest::keyClicks(to, QStringLiteral("x"));
        EXPECT_EQ(d->Items.To.PKId, 0);
        to->selectAll();
        QTest::keyClick(to, Qt::Key_Delete);
        d->btnOk->click();
    });
    w->actChangeCondition->trigger();
    EXPECT_EQ(w->ItemFrom.PKId, 11);
    // Item 14 drops out because its missing code sorts below "A1"; item 10 stays, as its
    // specification sorts after the empty one of item 11.
    EXPECT_EQ(column(w, "ItemName"), (QStringList{"볼펜", "볼펜", "공책", "연필"}));
    EXPECT_EQ(label(w, "lblItem"), QStringLiteral("볼펜, ,   부터    까지"));

    // Only a to item: the label shows the separators before "부터".
    w->ItemFrom = TItemRecord();
    // Setting the bounds directly skips the dialog. The record must be read in full, since the
    // range compares its code and specifications and the label shows its name.
    w->ItemTo.PKId = 12;
    TdmBLL::GetItemRecord(w->ItemTo);
    w->actRefresh->trigger();
    EXPECT_EQ(column(w, "ItemName"), (QStringList{"지우개", "볼펜", "볼펜", "공책"}));
    EXPECT_EQ(label(w, "lblItem"), QStringLiteral("  부터  공책, A4,   까지"));
}

TEST_F(PriceWindowsTest, PriceWindowsOpenOnlyWithTheirRight)
{
    const std::pair<int, std::function<bool()>> openers[] = {
        {70101, [] { return ShowPriceTable() != nullptr; }},
        {70201, [] { return ShowPriceListForBusiPart() != nullptr; }},
        {70201, [] { return ShowPriceListForBusiPartOf(1) != nullptr; }},
        {70301, [] { return ShowPriceListForItem() != nullptr; }},
        {70301, [] { return ShowPriceListForItemOf(10) != nullptr; }},
        {980102, [] {
             // The lambda returns false whatever happens, so for this entry only the notice below
             // proves the refusal.
             ShowPrcAdjust();
             return false;
         }},
    };
    for (const auto& [right, open] : openers) {
        refuse(right);
        // Cleared for each opener, so that the count of one covers this attempt alone.
        notes.notices.clear();
        EXPECT_FALSE(open()) << right;
        ASSERT_EQ(notes.notices.size(), 1u) << right;
        EXPECT_EQ(notes.notices[0].text, QStringLiteral("해당 항목에 대한 권한이 없습니다. (%1)").arg(right));
    }
}

TEST_F(PriceWindowsTest, PerPartnerListAsksForAPartnerThenBuilds)
{
    TfrmPriceListForBusiPart* w = ShowPriceListForBusiPart();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("업체별 상품단가표 - ") + CompanyLegalName);
    EXPECT_EQ(w->Data->rowCount(), 0);
    // isHidden tells whether the label itself was hidden, regardless of whether its window is on
    // screen.
    EXPECT_FALSE(w->OnViewMsg->isHidden());
    EXPECT_EQ(w->OnViewMsg->text(), QStringLiteral("'검색조건입력'에서 업체를 선택하세요."));
    EXPECT_EQ(label(w, "lblBusiPart"), QStringLiteral("(선택된 업체 없음)"));
    EXPECT_EQ(label(w, "lblItem"), QStringLiteral("(전체상품)"));

    onModal<TfrmPriceCondition2>([](TfrmPriceCondition2* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("업체단가표"));
        onModal<TfrmSelectBusiPart>([](TfrmSelectBusiPart* p) { choose(p, 1); });
        // F12 in the box opens the partner picker, whose handler was set on the line before.
        QTest::keyClick(d->eBusiPart, Qt::Key_F12);
        EXPECT_EQ(d->eBusiPart->text(), QStringLiteral("가나상사"));
        d->btnOk->click();
    });
    w->actChangeCondition->trigger();
    EXPECT_TRUE(w->OnViewMsg->isHidden());
    EXPECT_EQ(column(w, "ItemName"), (QStringList{"볼펜", "공책"}));
    // Item 12 shows the purchase type because its later purchase at 800 replaces the sale at 1000.
    EXPECT_EQ(column(w, "PriceType"), (QStringList{"최종단가", "매입단가"}));
    EXPECT_EQ(column(w, "Price"), (QStringList{"1,150", "800"}));
    EXPECT_EQ(column(w, "TransactDate"), (QStringList{"2024-01-10", "2024-02-01"}));
    EXPECT_EQ(label(w, "lblBusiPart"), QStringLiteral("가나상사"));

    // Emptying the partner's box clears it: the message shows over the earlier rows.
    onModal<TfrmPriceCondition2>([](TfrmPriceCondition2* d) {
        EXPECT_EQ(d->eBusiPart->text(), QStringLiteral("가나상사"));
        d->eBusiPart->selectAll();
        QTest::keyClick(d->eBusiPart, Qt::Key_Delete);
        d->btnOk->click();
    });
    w->actChangeCondition->trigger();
    EXPECT_EQ(w->BusiPart.PKId, 0);
    EXPECT_FALSE(w->OnViewMsg->isHidden());
    // Clearing the partner does not rebuild the report: the two rows and the label of the earlier
    // partner stay beneath the message.
    EXPECT_EQ(w->Data->rowCount(), 2);
    EXPECT_EQ(label(w, "lblBusiPart"), QStringLiteral("가나상사"));

    // Opened for a partner, and for an id without a row.
    TfrmPriceListForBusiPart* of = ShowPriceListForBusiPartOf(2);
    // Opened with an id, the window has its rows at once and no condition dialog is run.
    ASSERT_NE(of, nullptr);
    EXPECT_EQ(column(of, "ItemName"), (QStringList{"볼펜", "연필"}));
    // An id without a partner still yields a window, but one that asks for a partner.
    TfrmPriceListForBusiPart* gone = ShowPriceListForBusiPartOf(99);
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->OnViewMsg->isHidden());
}

TEST_F(PriceWindowsTest, PerItemListNarrowsToAPartnerRange)
{
    TfrmPriceListForItem* w = ShowPriceListForItemOf(10);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("상품별업체단가표 - ") + CompanyLegalName);
    // Partner 4 is missing, as its only line for item 10 is an assembly line.
    EXPECT_EQ(column(w, "ShortName"), (QStringList{"가나상사", "다라상회", "마바유통"}));
    EXPECT_EQ(label(w, "lblItem"), QStringLiteral("볼펜, 흑색"));
    EXPECT_EQ(label(w, "lblBusiPart"), QStringLiteral("(전체업체)"));

    onModal<TfrmPriceListForItemCondition>([](TfrmPriceListForItemCondition* d) {
        EXPECT_EQ(d->eItem->text(), QStringLiteral("볼펜, 흑색"));
        ASSERT_NE(d->findChild<QLineEdit*>(QStringLiteral("eBusipartTo")), nullptr);
        onModal<TfrmSelectBusiPart>([](TfrmSelectBusiPart* p) { choose(p, 2); });
        d->findChild<QToolButton*>(QStringLiteral("btnFindBusiPartFrom"))->click();
        // The upper bound is picked after the lower one, so partner 3 counts whatever the first
        // choice may have put in this box.
        onModal<TfrmSelectBusiPart>([](TfrmSelectBusiPart* p) { choose(p, 3); });
        d->findChild<QToolButton*>(QStringLiteral("btnFindBusipartTo"))->click();
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("eBusipartTo"))->text(), QStringLiteral("마바유통"));
        d->btnOk->click();
    });
    w->actChangeCondition->trigger();
    EXPECT_EQ(column(w, "ShortName"), (QStringList{"다라상회", "마바유통"}));
    EXPECT_EQ(label(w, "lblBusiPart"), QStringLiteral("다라상회  부터  마바유통  까지"));

    TfrmPriceListForItem* none = ShowPriceListForItem();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->OnViewMsg->text(), QStringLiteral("'검색조건입력'에서 상품을 선택하세요."));
}

TEST_F(PriceWindowsTest, PriceAdjustmentDialogChecksTheRateAsksAndAdjusts)
{
    ExecSQL(TSQLStatement("insert into pricesearcheach (customerid, itemid, pricetype, price, transactdate, itemno) "
                          "values (1, 10, '최종단가', 1000, '2020-01-01', 1), (2, 10, '최종단가', 2000, '2020-01-01', 1)"));
    // Shown without exec, so the test goes on and works the dialog's widgets directly; only the
    // partner picker needs a modal handler.
    TfrmPrcAdjust d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("단가조정"));
    EXPECT_EQ(d.eAdjustRate->text(), QStringLiteral("100"));
    EXPECT_TRUE(d.lblProgress->isHidden());
    EXPECT_TRUE(d.ProgressBar->isHidden());

    // Only the keys of a number reach the rate; a rate that is no number is refused and reset.
    d.eAdjustRate->clear();
    // The letters are dropped while typing, but a second point gets through, so the text still has
    // to be checked when the run is requested.
    QTest::keyClicks(d.eAdjustRate, QStringLiteral("1a.2b.3"));
    EXPECT_EQ(d.eAdjustRate->text(), QStringLiteral("1.2.3"));
    d.btnOk->click();
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].caption, QStringLiteral("단가조정"));
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("조정율이 올바르지 않습니다. 다시 입력하세요."));
    EXPECT_EQ(d.eAdjustRate->text(), QStringLiteral("100"));
    // The rate is checked before the confirmation, so a bad one never reaches the question.
    EXPECT_TRUE(notes.questions.empty());

    // The customer lookup sets both bounds; "No" writes nothing.
    onModal<TfrmSelectBusiPart>([](TfrmSelectBusiPart* p) { choose(p, 2); });
    QTest::keyClick(d.eCustFrom, Qt::Key_F12);
    EXPECT_EQ(d.eCustFrom->text(), QStringLiteral("다라상회"));
    EXPECT_EQ(d.eCustTo->text(), QStringLiteral("다라상회"));
    // The box text alone does not prove the choice; the range record is what the run uses.
    EXPECT_EQ(d.Range.CustTo.PKId, 2);
    d.eAdjustRate->setText(QStringLiteral("110"));
    // The answer is set before the key press because the question is asked and answered within it.
    notes.answers = {false};
    QTest::keyClick(d.eAdjustRate, Qt::Key_Return);
    ASSERT_EQ(notes.questions.size(), 1u);
    EXPECT_EQ(notes.questions[0].text, QStringLiteral("선택한 업체에 대해 단가조정을 실행하시겠습니까?"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select price from pricesearcheach where customerid=2")), Money::fromInt(2000));

    // "Yes" adjusts the chosen customer only, says so and closes.
    notes.answers = {true};
    // The dialog stayed open after "No" with its range and rate intact, so the same key starts the
    // run.
    QTest::keyClick(d.eAdjustRate, Qt::Key_Return);
    EXPECT_EQ(notes.notices.back().text, QStringLiteral("작업을 완료하였습니다."));
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // 2000 at 110 percent is 2200, while customer 1 lies outside the range and keeps 1000.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select price from pricesearcheach where customerid=2")), Money::fromInt(2200));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select price from pricesearcheach where customerid=1")), Money::fromInt(1000));
    EXPECT_EQ(QueryString(TSQLStatement("select transactdate from pricesearcheach where customerid=2")),
              DateToYmdStr(QDate::currentDate()));
    // The dialog is back in its idle state after the run: the button is shown and the bar hidden.
    EXPECT_FALSE(d.btnOk->isHidden());
    EXPECT_TRUE(d.ProgressBar->isHidden());
}

// A bound typed into a range box and never chosen moves no price: left as typed, the run would
// take every customer or item (an open end), or the one chosen before. Whichever box, and whether
// 확인 or Enter in the rate asks for the run, nothing is asked or adjusted, the box is named and
// takes the focus. Emptied, the bound is open; chosen, it bounds.
TEST_F(PriceWindowsTest, APriceAdjustmentBoundTypedAndNeverChosenMovesNoPrice)
{
    threeCustomersPrices();
    const struct
    {
        const char* box;
        const char* caption;
        bool enter; // else 확인
    } cases[] = {
        {"eCustFrom", "적용업체(부터)", false},
        {"eCustTo", "적용업체(까지)", true},
        {"eItemFrom", "적용상품(부터)", true},
        {"eItemTo", "적용상품(까지)", false},
    };
    // A new dialog for each box leaves the other three empty, so the refusal can only come from
    // the box under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        TfrmPrcAdjust d;
        d.show();
        auto* box = d.findChild<QLineEdit*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        // "P-B" is a real partner code, yet typing it does not choose the partner; only a lookup
        // sets the bound.
        QTest::keyClicks(box, QStringLiteral("P-B"));
        d.eAdjustRate->setText(QStringLiteral("110"));
        // A "yes" lies ready, so if the question were asked after all the run would go through and
        // the price check would catch it.
        notes.answers = {true};
        if (c.enter)
            QTest::keyClick(d.eAdjustRate, Qt::Key_Return);
        else
            d.btnOk->click();
        const QString caption = QString::fromUtf8(c.caption);
        ASSERT_FALSE(notes.notices.empty());
        EXPECT_EQ(notes.notices.back().caption, kPrcAdjustCaption);
        EXPECT_EQ(notes.notices.back().text,
                  kUnchosenTextRunMessage.arg(caption, QStringLiteral("P-B"),
                                              QStringLiteral("F12나 찾기 단추로 %1을(를)").arg(caption)));
        // focusWidget gives the dialog's own focus child, which holds even when the window is not
        // the active one.
        EXPECT_EQ(d.focusWidget(), box);
        EXPECT_TRUE(notes.questions.empty());
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(prices(), (QStringList{"1000", "2000", "3000"}));
        // The unused answer is removed so that it cannot serve the next case.
        notes.answers.clear();
    }

    // Chosen, then typed over: the choice is dropped. Emptied, that end is open: up to 다라상회.
    TfrmPrcAdjust d;
    d.show();
    // Sets both bounds to partner 2, so the upper one remains after the lower is dropped.
    chooseFirstCustomer(d, 2);
    EXPECT_EQ(d.eCustTo->text(), QStringLiteral("다라상회"));
    QTest::keyClicks(d.eCustFrom, QStringLiteral("x"));
    EXPECT_EQ(d.Range.CustFrom.PKId, 0);
    d.eAdjustRate->setText(QStringLiteral("110"));
    notes.answers = {true};
    // Refused because of the typed text. No question is asked, so the "yes" set above is still
    // there for the second click.
    d.btnOk->click();
    EXPECT_EQ(prices(), (QStringList{"1000", "2000", "3000"}));
    d.eCustFrom->selectAll();
    QTest::keyClick(d.eCustFrom, Qt::Key_Backspace);
    d.btnOk->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // With the lower end open and "P-B" as the upper bound, customers 1 and 2 rise by ten percent;
    // customer 4 with code "P-D" keeps 3000.
    EXPECT_EQ(prices(), (QStringList{"1100", "2200", "3000"}));
}

TEST_F(PriceWindowsTest, DispatcherAndQuickSearchLinksOpenThePriceWindows)
{
    RegisterPriceWindows();
    // Looks a window up by class name, since DispatchTarget reports only success and returns no
    // window.
    auto opened = [](const char* className) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(className))
                return w;
        return nullptr;
    };
    EXPECT_TRUE(DispatchTarget(70101));
    EXPECT_NE(opened("TfrmPriceTable"), nullptr);
    EXPECT_TRUE(DispatchTarget(70201));
    EXPECT_NE(opened("TfrmPriceListForBusiPart"), nullptr);
    // The link carries the target number and, after the question mark, the id of the item to open.
    EXPECT_TRUE(OpenTargetLink(QStringLiteral("70301?10")));
    auto* perItem = qobject_cast<TfrmPriceListForItem*>(opened("TfrmPriceListForItem"));
    ASSERT_NE(perItem, nullptr);
    EXPECT_EQ(perItem->Item.PKId, 10);
    EXPECT_EQ(perItem->Data->rowCount(), 3);
    // The openers are registered outside the fixture, so they are taken out again for the tests
    // that follow.
    for (int id : {70101, 70201, 70301, 980102})
        RegisterTargetOpener(id, nullptr);
}

// A bound chosen, an edit of it undone with Ctrl+Z: the box shows the partner chosen
// again, so the run must move the prices of that range alone (or refuse), never from the first
// partner on.
TEST_F(PriceWindowsTest, ABoundWhoseEditWasUndoneMovesOnlyTheRangeShown)
{
    threeCustomersPrices();
    TfrmPrcAdjust d;
    d.show();
    chooseFirstCustomer(d, 2);
    ASSERT_EQ(d.eCustFrom->text(), QStringLiteral("다라상회"));
    ASSERT_EQ(d.eCustTo->text(), QStringLiteral("다라상회"));
    d.eCustFrom->setFocus();
    // Puts the cursor at the end without a selection, so the typed character is appended instead
    // of replacing the name and one undo restores the text.
    d.eCustFrom->end(false);
    QTest::keyClicks(d.eCustFrom, QStringLiteral("x"));
    QTest::keyClick(d.eCustFrom, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(d.eCustFrom->text(), QStringLiteral("다라상회"));
    d.eAdjustRate->setText(QStringLiteral("110"));
    // Prepared so that a run which does ask goes ahead and its effect shows in the prices.
    notes.answers = {true};
    d.btnOk->click();
    // Shown: 다라상회 to 다라상회; refused, nothing moves.
    if (d.result() == QDialog::Accepted) {
        // If the lower bound were lost while the upper one stayed, customer 1 would also move, to
        // 1100.
        EXPECT_EQ(prices(), (QStringList{"1000", "2200", "3000"}));
    } else {
        EXPECT_EQ(prices(), (QStringList{"1000", "2000", "3000"}));
    }
}
