/*
 * Tests printing a sale's statement from the sale window: a stored sale goes to the preview
 * without a question, while a changed one asks to save first. One window runs through both cases
 * in turn, with the notifier recording questions and supplying answers.
 */
#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "data/Settings.h"
#include "taxdocs/InvoicePreview.h"
#include "trade/SaleEditor.h"

#include <QAction>
#include <QPointer>

namespace {

class SaleStatementTest : public PostingFixture
{
protected:
    void TearDown() override
    {
        // The QPointer is null once the window is destroyed, which prevents a second delete.
        if (window)
            delete window.data();
        InvoiceShowPreview = 1;
        PostingFixture::TearDown();
    }

    QAction* printAction() { return window->findChild<QAction*>(QStringLiteral("actPrintInvoice")); }

    RecordingNotifier notices;
    QPointer<TfrmSaleEditor> window;
};

} // namespace

TEST_F(SaleStatementTest, TheSaleWindowPrintsItsStatementOnlyOnceItIsStored)
{
    const int64_t sale = postSale(day(2), customer, {line(itemA, 2, 1000)}).TransactId;
    window = ShowSaleEditor(sale);
    ASSERT_TRUE(window);
    ASSERT_TRUE(printAction()->isEnabled());
    int pages = 0;
    // Set up before the trigger; pages stays 0 unless the preview opens, so expecting 1 also
    // proves it did.
    onModal<TfrmInvoicePreview>([&pages](TfrmInvoicePreview* p) {
        pages = p->Document().PageCount();
        p->reject();
    });
    printAction()->trigger();
    EXPECT_TRUE(notices.questions.empty());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(QueryInteger(TSQLStatement("select invoiceno from sale where transactid=:t:").SetInt64("t", sale)), 1);

    // Declining to save the changed voucher prints nothing.
    window->Changed = true;
    notices.answers = {false};
    printAction()->trigger();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_EQ(notices.questions[0].text,
              QStringLiteral("거래명세표를 인쇄하기 전에 변경된 내용을 저장해야 합니다. 지금 저장하시겠습니까?"));
    // Still set, so declining saved nothing.
    EXPECT_TRUE(window->Changed);
}
