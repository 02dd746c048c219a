#include "data/PostingFixture.h"

#include "app/Windows.h"

#include "masters/RegisterItems.h"
#include "masters/RegisterMasters.h"
#include "masters/RegisterPrices.h"
#include "money/MoneyLists.h"
#include "reports/books/DailySheet.h"
#include "reports/books/OverallStatus.h"
#include "reports/books/Register.h"
#include "reports/common/ReportWindow.h"
#include "reports/stock/StockReports.h"
#include "reports/trade/LastTrades.h"
#include "reports/trade/Register.h"
#include "shell/common/Help.h"
#include "stock/Register.h"
#include "taxdocs/Register.h"
#include "trade/QuoteList.h"
#include "trade/Register.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every report, voucher window and screen of the program opens a page of its own on F1 and
// through its "도움말" entry.
class HelpPagesTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        RegisterSubsystemWindows();
    }

    QSet<QWidget*> windows() const
    {
        QSet<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                shown << w;
        return shown;
    }
};

TEST_F(HelpPagesTest, EveryReportNamesAnInstalledPage)
{
    std::vector<TReportDescription> reports;
    for (const ReportMaker& make : RegisteredReports())
        reports.push_back(make());
    reports.push_back(QuoteDetailReport());
    reports.push_back(LastSaleOfItemsReport());
    reports.push_back(LastPurchaseOfItemsReport());
    ASSERT_GT(reports.size(), 40u);
    for (const TReportDescription& d : reports) {
        EXPECT_GT(d.HelpContext, 0) << d.Title.toStdString();
        EXPECT_TRUE(HelpPageExists(d.HelpContext)) << d.Title.toStdString() << " " << d.HelpContext;
    }
}

TEST_F(HelpPagesTest, EveryWindowContextHasAPage)
{
    // The windows found by name, and the contexts the other windows name themselves: the main
    // window and its tabs, options, the master lists and editors, the money masters, the voucher
    // windows, tax bills, price tables, the daily sheets and the overall status.
    std::vector<int> contexts = {1000,  2001,  4001,  4002,  4003,  4004,  5001,  5002,
                                 5003,  5004,  5005,  5006,  5007,  6001,  6002,  6003,
                                 6004,  10001, 11004, 20001, 20002, kOverallSummaryHelp,
                                 kDailySummaryHelp, kDailyDetailHelp, 190102};
    for (const WindowHelp& entry : WindowHelpTable())
        contexts.push_back(entry.Context);
    for (int context : contexts)
        EXPECT_TRUE(HelpPageExists(context)) << context;
}

TEST_F(HelpPagesTest, EveryVoucherWindowOpensItsPage)
{
    using Opener = void (*)(const QDate&);
    const std::pair<const char*, Opener> openers[] = {
        {"매출", &TdmBLL::OpenNewSale},    {"매입", &TdmBLL::OpenNewPurchase}, {"수금", &TdmBLL::OpenNewReceive},
        {"지급", &TdmBLL::OpenNewPay},     {"입출금", &TdmBLL::OpenNewInOut},
    };
    for (const auto& [kind, open] : openers) {
        const QSet<QWidget*> before = windows();
        open(day(10));
        const QSet<QWidget*> opened = windows() - before;
        ASSERT_EQ(opened.size(), 1) << kind;
        QWidget* window = *opened.begin();
        const int context = HelpContextOf(window->focusWidget() ? window->focusWidget() : window);
        EXPECT_TRUE(HelpPageExists(context)) << kind << " " << context;
        delete window;
    }
}

} // namespace
