#include "TestSupport.h"
#include "data/StockFixture.h"

#include "stock/CarryOverWindows.h"
#include "stock/InvAdjust.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace stockfixture;

namespace {

struct StockWindows : ::testing::Test
{
    StockWindows()
    {
        a = AddItem(QStringLiteral("A"), M(50), QStringLiteral("볼트"));
        b = AddItem(QStringLiteral("B"), M(70), QStringLiteral("너트"));
        Receipt(a, "2024-03-01", 1, 1, 10, 100);
    }

    TestDatabase place;
    RecordingNotifier notifier;
    Options options{1, 0, 0, 0};
    int64_t a = 0, b = 0;
};

void type(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->item(row, column)->setText(text);
}

} // namespace

TEST_F(StockWindows, AdjustmentEditorTypesAndSaves)
{
    TfrmInvAdjustEditor editor{QDate()};
    editor.Entered->setDate(D("2024-03-05")); // loads the items
    QTableWidget* grid = editor.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("10"));

    type(grid, 0, 6, QStringLiteral("abc")); // no number: 0
    EXPECT_EQ(grid->item(0, 6)->text(), QStringLiteral("0"));
    EXPECT_EQ(grid->item(0, 8)->text(), QStringLiteral("10"));
    type(grid, 0, 6, QStringLiteral("-2"));
    type(grid, 0, 7, QStringLiteral("1,500"));
    EXPECT_EQ(grid->item(0, 8)->text(), QStringLiteral("8"));
    editor.findChild<QLineEdit*>(QStringLiteral("Remark"))->setText(QStringLiteral("실사"));
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);

    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(QueryCurrency("select stockvalue from inventorytrack where transactid=2147483647"), M(-3000));
    EXPECT_EQ(QueryString("select remark from invadjust"), QStringLiteral("실사"));
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_TRUE(notifier.notices[0].text.startsWith(QStringLiteral("1개 상품 재고조정되었습니다.")));

    // Another new adjustment on that date: "No" to the overwrite question leaves it alone.
    TfrmInvAdjustEditor second{QDate()};
    second.Entered->setDate(D("2024-03-05"));
    QTableWidget* grid2 = second.findChild<QTableWidget*>(QStringLiteral("ItemView"));
    type(grid2, 1, 6, QStringLiteral("5"));
    notifier.answers = {false};
    QTest::mouseClick(second.findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
    EXPECT_EQ(notifier.questions.size(), 1u);
    EXPECT_EQ(second.result(), QDialog::Rejected);
    EXPECT_EQ(QueryInteger("select count(*) from inventorytrack where transactid=2147483647"), 1);
    EXPECT_EQ(QueryInteger("select itemid from inventorytrack where transactid=2147483647"), a);
}

TEST_F(StockWindows, OpeningStockGridStoresEditsAndRefusesBadText)
{
    TfrmCarryOverGrid screen(StockCarryOverConfig());
    screen.Reload();
    screen.Reload(); // a second opening adds nothing
    QTableWidget* grid = screen.findChild<QTableWidget*>(QStringLiteral("DataView"));
    ASSERT_EQ(grid->rowCount(), 2);
    type(grid, 0, 5, QStringLiteral("10"));
    type(grid, 0, 6, QStringLiteral("1234.5"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select stockvalue from inventorytrack where transactid=-1 and itemid=:i:")
                                .SetInt64("i", a)),
              M(12345));

    type(grid, 0, 5, QStringLiteral("열개"));
    EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("10"));
    type(grid, 0, 4, QStringLiteral("2024-02-30"));
    EXPECT_EQ(notifier.notices.size(), 2u);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select quantityin from inventorytrack where transactid=-1 and itemid=:i:")
                                .SetInt64("i", a)),
              M(10));

    QLineEdit* find = screen.findChild<QLineEdit*>(QStringLiteral("eFind"));
    find->setText(QStringLiteral("B 너트"));
    grid->setCurrentCell(0, 0);
    EXPECT_TRUE(screen.FindNext());
    EXPECT_EQ(grid->currentRow(), 1);
    find->setText(QStringLiteral("A 너트"));
    notifier.answers = {false};
    EXPECT_FALSE(screen.FindNext());
}

TEST_F(StockWindows, OtherReceivablesRefuseADuplicateOnTheSameTab)
{
    TfrmReceivePayEtcTransfer screen;
    screen.Reload();
    TEtcCarryOver typed;
    typed.AccName = QStringLiteral("가지급금");
    typed.Date = QStringLiteral("2024-01-31");
    typed.Amount = M(100);
    screen.RunDialog = [&](TEtcCarryOver& row) {
        row = typed;
        return true;
    };
    screen.New();
    screen.New();
    EXPECT_EQ(notifier.notices.back().text, QStringLiteral("중복"));
    EXPECT_EQ(screen.grid1->rowCount(), 1);
    screen.Tabs->setCurrentIndex(1);
    screen.New();
    EXPECT_EQ(screen.grid2->rowCount(), 1);
    EXPECT_EQ(QueryInteger("select count(*) from receivepay2"), 2);

    screen.grid2->setCurrentCell(0, 0);
    screen.Delete();
    EXPECT_EQ(QueryInteger("select acctype from receivepay2"), 1);
}
