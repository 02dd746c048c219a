#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "data/Rights.h"
#include "data/Settings.h"
#include "taxdocs/SaleTaxBill.h"
#include "taxdocs/TaxbillPreview.h"
#include "taxdocs/rules/TaxBill.h"
#include "trade/SaleEditor.h"

#include <QAction>
#include <QPointer>

namespace {

class SaleTaxBillTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        TaxBillShowPreview = 1;
    }

    void TearDown() override
    {
        if (window)
            delete window.data();
        PostingFixture::TearDown();
    }

    int64_t linkOf(int64_t transactId)
    {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", transactId));
    }

    QAction* printAction()
    {
        return window->findChild<QAction*>(QStringLiteral("actPrintTaxbill"));
    }

    RecordingNotifier notices;
    QPointer<TfrmSaleEditor> window;
};

TEST_F(SaleTaxBillTest, TheSaleWindowMakesItsBill)
{
    const int64_t sale = postSale(day(2), customer, {line(itemA, 2, 1000)}).TransactId;
    window = ShowSaleEditor(sale);
    ASSERT_TRUE(window);
    ASSERT_TRUE(printAction()->isEnabled());
    int64_t previewed = 0;
    onModal<TfrmTaxbillPreview>([&previewed](TfrmTaxbillPreview* p) {
        previewed = p->Bill.PKId;
        p->reject();
    });
    printAction()->trigger();
    EXPECT_TRUE(notices.questions.empty());
    const int64_t id = linkOf(sale);
    ASSERT_GT(id, 0);
    EXPECT_EQ(previewed, id);
    EXPECT_EQ(LoadTaxBill(id).TaxBillNo, QStringLiteral("2025-03-0001"));
    EXPECT_EQ(LoadTaxBill(id).SupplyPrice, won(2000));

    // A changed voucher is saved first; declining leaves the bill as it was.
    window->Changed = true;
    notices.answers = {false};
    printAction()->trigger();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_EQ(notices.questions[0].text, kSaveBeforeTaxBillQuestion);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 1);
}

// A closing moves a bill published on or before its date to the month's archive and keeps a later
// sale the bill covers, still linked: printing that sale's bill again asks before billing it twice.
TEST_F(SaleTaxBillTest, ASaleWhoseBillAClosingMovedIsBilledAgainOnlyWhenTheUserSaysSo)
{
    const int64_t sale = postSale(day(2), customer, {line(itemA, 2, 1000)}).TransactId;
    const int64_t moved = BuildTaxBillFromSale(sale);
    // As the closing leaves the place: the bill and what it covers gone, the later sale still linked.
    ExecSQL(TSQLStatement("delete from taxbillsale where taxbillid=:p:").SetInt64("p", moved));
    ExecSQL(TSQLStatement("delete from taxbill where pkid=:p:").SetInt64("p", moved));

    notices.answers = {false};
    EXPECT_EQ(PrintTaxBillOfSale(sale), 0);
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_EQ(notices.questions[0].text, kSaleBillGoneQuestion);
    EXPECT_EQ(linkOf(sale), moved);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 0);

    notices.answers = {true};
    onModal<TfrmTaxbillPreview>([](TfrmTaxbillPreview* p) { p->reject(); });
    const int64_t fresh = PrintTaxBillOfSale(sale);
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, moved);
    EXPECT_EQ(linkOf(sale), fresh);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 1);

    // A bill the user deleted lets its sale go, so billing it again asks nothing.
    DeleteTaxBill(fresh);
    notices.questions.clear();
    onModal<TfrmTaxbillPreview>([](TfrmTaxbillPreview* p) { p->reject(); });
    EXPECT_GT(PrintTaxBillOfSale(sale), 0);
    EXPECT_TRUE(notices.questions.empty());
}

TEST_F(SaleTaxBillTest, WithoutRight5101NothingIsMade)
{
    const int64_t sale = postSale(day(2), customer, {line(itemA, 2, 1000)}).TransactId;
    UseSecureMode = 1;
    UserRights.insert(QStringLiteral("5101"), QStringLiteral("N"));
    EXPECT_EQ(PrintTaxBillOfSale(sale), 0);
    EXPECT_EQ(linkOf(sale), 0);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from taxbill")), 0);
    EXPECT_FALSE(notices.notices.empty());
}

} // namespace
