#include "data/PostingFixture.h"

#include "data/Pieces.h"
#include "reports/common/ReportWindow.h"
#include "reports/trade/SaleDetail.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

class SaleDetailRounds : public PostingFixture
{
};

// One open and close of the sale detail over March, painted as the screen paints it (its tool
// bar's pictures among it).
void openAndClose(int64_t customer)
{
    QPointer<TReportWindow> w = ShowSaleDetailForPeriod(customer, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(w);
    ASSERT_GT(w->Data->rowCount(), 0);
    w->grab();
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w.isNull()) << "the closed window is still there";
}

// What the process holds, the memory freed given back first: only what is still kept counts.
size_t heldBytes()
{
    Pieces::GiveBackFreedMemory(0);
    Pieces::WaitUntilGivenBack();
    return Pieces::OwnResidentBytes();
}

} // namespace

// A day's use of the sale detail: opened and closed 300 times, it leaves the process holding no
// more than when it began (what a window keeps at each round, a few kilobytes, would be megabytes
// by then). The first rounds fill what the program keeps once for every window.
TEST_F(SaleDetailRounds, OpenedAndClosedAllDayItLeavesMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    for (int day = 1; day <= 20; ++day)
        postSale(QDate(2025, 3, day), customer, {line(itemA, day, 1000), line(itemB, 2, 500)});
    for (int round = 0; round < 20; ++round)
        openAndClose(customer);
    const size_t before = heldBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    for (int round = 0; round < 300; ++round) {
        openAndClose(customer);
        if (HasFatalFailure())
            return;
    }
    const size_t after = heldBytes();
    EXPECT_LT(after, before + (size_t(1) << 20)) << "300 rounds grew the process by " << (after - before) / 1024
                                                 << " KB";
}
