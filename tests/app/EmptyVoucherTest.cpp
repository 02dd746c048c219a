#include "VoucherWindowFixture.h"

#include "app/Windows.h"

#include "vouchers/VoucherWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every voucher window, opened as the program opens it.
struct WindowKind
{
    const char* Name;
    void (*OpenNew)(const QDate&);
};

const WindowKind kWindows[] = {
    {"매출", &TdmBLL::OpenNewSale},        {"매입", &TdmBLL::OpenNewPurchase}, {"수금", &TdmBLL::OpenNewReceive},
    {"지급", &TdmBLL::OpenNewPay},         {"입출금", &TdmBLL::OpenNewInOut},  {"조립", &TdmBLL::OpenNewAssembly},
};

class EmptyVoucherTest : public VoucherWindowFixture
{
protected:
    void SetUp() override
    {
        VoucherWindowFixture::SetUp();
        // Were the question asked, Yes would store what the window holds.
        notifier.choice = Notifier::Answer::Yes;
    }

    RecordingNotifier notifier;
};

} // namespace

// A new voucher nobody touched closes on Esc without the question, and nothing is stored.
TEST_F(EmptyVoucherTest, AnUntouchedNewVoucherClosesOnEscWithoutAQuestion)
{
    for (const WindowKind& k : kWindows) {
        SCOPED_TRACE(k.Name);
        QPointer<TVoucherWindow> w = opened([&] { k.OpenNew(day(10)); });
        ASSERT_FALSE(w.isNull());
        QTest::keyClick(w->eTransactDate, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(notifier.choiceQuestions.empty());
    }
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
}

// A new voucher with only its date is not saved: the window says so and stays as it was; it then
// closes without a question, since there is nothing it could store.
TEST_F(EmptyVoucherTest, ANewVoucherWithOnlyADateIsNotSaved)
{
    for (const WindowKind& k : kWindows) {
        SCOPED_TRACE(k.Name);
        notifier.notices.clear();
        QPointer<TVoucherWindow> w = opened([&] { k.OpenNew(day(10)); });
        ASSERT_FALSE(w.isNull());
        w->eTransactDate->setDate(day(12));
        w->btnSave->click();
        settle();
        ASSERT_FALSE(w.isNull());
        ASSERT_EQ(notifier.notices.size(), 1u);
        EXPECT_EQ(notifier.notices[0].text, QStringLiteral("저장할 내용이 없습니다."));
        EXPECT_TRUE(w->Document().IsNew());
        EXPECT_EQ(w->eTransactDate->date(), day(12));
        QTest::keyClick(w->eTransactDate, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(w.isNull());
        EXPECT_TRUE(notifier.choiceQuestions.empty());
    }
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
}

// A stored voucher still asks: the sale and the purchase on every close, the receipt, payment
// and income/expense once something changed.
TEST_F(EmptyVoucherTest, AStoredVoucherStillAsksOnClose)
{
    const int64_t sale = postSale(day(3), customer, {line(itemA, 1, 1000)}).TransactId;
    const int64_t purchase = postPurchase(day(3), supplier, {line(itemA, 1, 800)}).TransactId;
    const int64_t receipt = postMoney(30, day(3), customer, {pay(201, 500)}).TransactId;
    const int64_t payment = postMoney(40, day(3), supplier, {pay(202, 300)}).TransactId;
    TVoucherDocument inOut(50, day(3));
    addSettlements(inOut, {pay(201, 700)});
    inOut.InOut.Amount = won(700);
    const int64_t income = save(inOut).TransactId;
    const struct
    {
        const char* Name;
        void (*Open)(int64_t);
        int64_t TransactId;
        bool Touch;
    } cases[] = {
        {"매출", &TdmBLL::OpenSale, sale, false},    {"매입", &TdmBLL::OpenPurchase, purchase, false},
        {"수금", &TdmBLL::OpenReceive, receipt, true}, {"지급", &TdmBLL::OpenPay, payment, true},
        {"입출금", &TdmBLL::OpenInOut, income, true},
    };
    notifier.choice = Notifier::Answer::Cancel;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        notifier.choiceQuestions.clear();
        QPointer<TVoucherWindow> w = opened([&] { c.Open(c.TransactId); });
        ASSERT_FALSE(w.isNull());
        if (c.Touch)
            w->eTransactDate->setDate(day(4));
        QTest::keyClick(w->eTransactDate, Qt::Key_Escape);
        settle();
        ASSERT_FALSE(w.isNull());
        ASSERT_EQ(notifier.choiceQuestions.size(), 1u);
        EXPECT_EQ(notifier.choiceQuestions[0].text, QStringLiteral("변경된 내용을 저장하시겠습니까?"));
        delete w.data();
    }
}
