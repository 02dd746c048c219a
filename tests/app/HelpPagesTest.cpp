#include "ModalDriver.h"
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
#include "trade/SaleLineEditor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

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

    // Runs `act` on the modal dialog named `name` once it is up, through the dialogs opened
    // before it; a dialog that never comes is closed so nothing hangs.
    static void whenShown(const QString& name, const std::function<void(QWidget*)>& act, int tries = 100)
    {
        QTimer::singleShot(tries == 100 ? 0 : 20, [name, act, tries] {
            QWidget* top = QApplication::activeModalWidget();
            if (top && top->objectName() == name)
                act(top);
            else if (tries > 0)
                whenShown(name, act, tries - 1);
            else if (top)
                top->close();
        });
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

// A dialog opened from a window opens its own page, whatever page its opener names; one that has
// none of its own (the memo) opens its opener's.
TEST_F(HelpPagesTest, ADialogOpensItsOwnPageBeforeItsOpeners)
{
    using Open = std::function<void()>;
    using Act = std::function<void(QWidget*)>;
    const auto trigger = [](const char* action) {
        return [action](QWidget* w) {
            auto* a = w->findChild<QAction*>(QString::fromLatin1(action));
            ASSERT_NE(a, nullptr) << action;
            a->trigger();
        };
    };
    const Open receipt = [this] { TdmBLL::OpenNewReceive(day(10)); };
    const Open pay = [this] { TdmBLL::OpenNewPay(day(10)); };
    const Open purchase = [this] { TdmBLL::OpenNewPurchase(day(10)); };
    const Open sale = [this] { TdmBLL::OpenNewSale(day(10)); };
    const Open inOut = [this] { TdmBLL::OpenNewInOut(day(10)); };
    const Open quotes = [] { ShowQuoteDetail(); };
    // The item picker from the sale's line editor, which names a page of its own.
    const Act itemPicker = [](QWidget* w) {
        onModal<TfrmSaleItemEditor>([](TfrmSaleItemEditor* d) {
            QTest::keyClick(d->eItem, Qt::Key_F12);
            d->reject();
        });
        w->findChild<QAction*>(QStringLiteral("actNewSaleItem"))->trigger();
    };
    struct Case
    {
        const char* Opener;
        Open OpenWindow;
        Act OpenDialog;
        const char* Dialog;
        int Context;
    };
    const Case cases[] = {
        {"견적현황", quotes, trigger("actNew"), "frmQuoteEditor", 190101},
        {"수금", receipt, trigger("actAppendCash"), "frmCashEditor", 7001},
        {"수금", receipt, trigger("actAppendBank"), "frmBankEditor", 7002},
        {"수금", receipt, trigger("actAppendNote"), "frmNoteEditor", 7003},
        {"수금", receipt, trigger("actAppendCard"), "frmCardEditor", 7004},
        {"수금", receipt, trigger("actEditMemo"), "frmRemark", 6003},
        {"지급", pay, trigger("actAppendCash"), "frmCashEditor", 7001},
        {"매입", purchase, trigger("actAppendBank"), "frmBankEditor", 7002},
        {"입출금", inOut, trigger("actAppendCard"), "frmCardEditor", 7004},
        {"매출", sale, itemPicker, "frmSelectItem", 5003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Opener) + " " + c.Dialog);
        const QSet<QWidget*> before = windows();
        c.OpenWindow();
        const QSet<QWidget*> opened = windows() - before;
        ASSERT_EQ(opened.size(), 1);
        QPointer<QWidget> window = *opened.begin();
        const int openers = HelpContextOf(window);
        int context = 0;
        QString seen;
        whenShown(QString::fromLatin1(c.Dialog), [&](QWidget* d) {
            seen = d->objectName();
            context = HelpContextOf(d->focusWidget() ? d->focusWidget() : d);
            d->close();
        });
        c.OpenDialog(window);
        EXPECT_EQ(seen, QString::fromLatin1(c.Dialog));
        EXPECT_EQ(context, c.Context) << "opener's page " << openers;
        EXPECT_TRUE(HelpPageExists(context)) << context;
        delete window.data();
    }
}

} // namespace
