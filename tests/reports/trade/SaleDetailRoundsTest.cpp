#include "data/PostingFixture.h"

#include "data/Pieces.h"
#include "masters/BusinessPartnerMain.h"
#include "masters/ItemMain.h"
#include "masters/Pickers.h"
#include "reports/common/ReportWindow.h"
#include "reports/trade/SaleDetail.h"

#include <QApplication>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class SaleDetailRounds : public PostingFixture
{
};

// Closes a window as its user does and lets Qt delete it.
void closeAndDelete(QPointer<QWidget> w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(w.isNull()) << "the closed window is still there";
}

// Opens a list as its menu does, paints it as the screen paints it and closes it.
template <class List>
void openAndCloseList(int rightId)
{
    QPointer<List> list = ShowMasterList<List>(rightId);
    ASSERT_TRUE(list);
    ASSERT_GT(list->DataView->model()->rowCount(), 0);
    list->grab();
    closeAndDelete(list.data());
}

// One round of a day's use: the sale detail over March, the item list and the partner list, each
// opened, painted as the screen paints it (the tool bars' pictures among it) and closed.
void oneRound(int64_t customer)
{
    QPointer<TReportWindow> detail = ShowSaleDetailForPeriod(customer, QDate(2025, 3, 1), QDate(2025, 3, 31));
    ASSERT_TRUE(detail);
    ASSERT_GT(detail->Data->rowCount(), 0);
    detail->grab();
    closeAndDelete(detail.data());
    if (::testing::Test::HasFatalFailure())
        return;
    openAndCloseList<TfrmItemMain>(kItemListRight);
    if (::testing::Test::HasFatalFailure())
        return;
    openAndCloseList<TfrmBusinessPartnerMain>(kBusiPartListRight);
}

// What the process holds, the memory freed given back first: only what is still kept counts.
size_t heldBytes()
{
    Pieces::GiveBackFreedMemory(0);
    Pieces::WaitUntilGivenBack();
    return Pieces::OwnResidentBytes();
}

} // namespace

// A day's use of the sale detail beside the item and partner lists: 300 rounds of opening and
// closing the three leave the process holding no more than when it began (what a window keeps at
// each round, a few kilobytes, would be megabytes by then). The first rounds fill what the program
// keeps once for every window.
TEST_F(SaleDetailRounds, OpenedAndClosedAllDayItLeavesMemoryFlat)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap is the sanitizer's";
#endif
    for (int day = 1; day <= 20; ++day)
        postSale(QDate(2025, 3, day), customer, {line(itemA, day, 1000), line(itemB, 2, 500)});
    for (int round = 0; round < 20; ++round) {
        oneRound(customer);
        if (HasFatalFailure())
            return;
    }
    const size_t before = heldBytes();
    ASSERT_GT(before, 0u) << "no RssAnon in /proc/self/status";
    for (int round = 0; round < 300; ++round) {
        oneRound(customer);
        if (HasFatalFailure())
            return;
    }
    const size_t after = heldBytes();
    EXPECT_LT(after, before + (size_t(1) << 20)) << "300 rounds grew the process by " << (after - before) / 1024
                                                 << " KB";
}
