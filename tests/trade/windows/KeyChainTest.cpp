/*
 * Works the voucher windows from the keyboard and checks both the document behind the window and
 * the rows its save stores. A dialog blocks the call that opens it, so a test registers what to do
 * in it with onModal first and then triggers the action or key that opens it. One test follows a
 * cash line through adding, editing, deleting and saving in five windows. The other writes an item
 * line through the line editor in the sale and purchase windows. The cases of a test share one
 * database, so their queries must tell the vouchers apart.
 */
#include "ModalDriver.h"
#include "trade/windows/VoucherWindowsTest.h"

#include "money/CashBankEditors.h"
#include "money/InOutEditor.h"
#include "trade/MoneyVoucherEditor.h"
#include "trade/PurchaseEditor.h"
#include "trade/SaleEditor.h"
#include "trade/SaleLineEditor.h"

#include "data/Settings.h"
#include "masters/Pickers.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

class KeyChainTest : public VoucherWindowsTest
{
protected:
    // The answer is set after the base set-up, so nothing done there to the notifier can replace
    // it.
    void SetUp() override
    {
        VoucherWindowsTest::SetUp();
        notifier.choice = Notifier::Answer::No;
    }

    // With everything selected, insert replaces the old text instead of adding to it, and unlike
    // setText it respects the field's validator.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        edit->insert(text);
    }
    // The amount typed into the cash dialog, then Enter to "확인" and Enter on it.
    static void confirmCashByKeys(const QString& amount)
    {
        // The amount is captured by value because the handler runs later, when the dialog opens,
        // and this function has returned by then.
        onModal<TfrmCashEditor>([amount](TfrmCashEditor* d) {
            d->eTransactType->setFocus();
            QTest::keyClick(d->eTransactType, Qt::Key_Return);
            ASSERT_EQ(d->focusWidget(), d->eAmount);
            type(d->eAmount, amount);
            QTest::keyClick(d->eAmount, Qt::Key_Return);
            ASSERT_EQ(d->focusWidget(), d->btnOK);
            QTest::keyClick(d->btnOK, Qt::Key_Return);
            // A dialog that is still open after this check is rejected, so that it cannot hold up
            // the rest of the test.
            EXPECT_FALSE(d->isVisible()) << "Enter on a focused 확인 closes the dialog";
            if (d->isVisible())
                d->reject();
        });
    }
    // Checks the question before answering it, so a different message box is not mistaken for the
    // delete confirmation.
    static void answerDelete(QMessageBox::StandardButton answer)
    {
        onModal<QMessageBox>([answer](QMessageBox* box) {
            EXPECT_EQ(box->text(), QStringLiteral("정말 삭제하시겠습니까?"));
            box->button(answer)->click();
        });
    }
};

// The opener returns the common window type, so one loop can drive the different windows. cashKind
// is the transaction type that the window's cash line must be stored with.
struct VoucherWindowCase
{
    const char* name;
    std::function<TVoucherWindow*(const QDate&)> open;
    int cashKind;
};

} // namespace

// In every voucher window, the first settlement line of a new voucher (temporary key 0) opens its
// dialog on Enter and is deleted on Delete once the question is answered Yes; the dialog's Enter
// chain ends on "확인", which Enter presses; the line saved by Enter on "저장" lands in payment.
TEST_F(KeyChainTest, TheFirstSettlementLineOfANewVoucherAnswersEnterAndDelete)
{
    const VoucherWindowCase windows[] = {
        {"sale", [](const QDate& d) { return ShowSaleEditor(0, d); }, kCashIn},
        {"purchase", [](const QDate& d) { return ShowPurchaseEditor(0, d); }, kCashOut},
        {"receipt", [](const QDate& d) { return ShowReceiveEditor(0, d); }, kCashIn},
        {"payment", [](const QDate& d) { return ShowPayEditor(0, d); }, kCashOut},
        {"income/expense", [](const QDate& d) { return ShowInOutEditor(0, d); }, kCashIn},
    };
    for (const VoucherWindowCase& c : windows) {
        SCOPED_TRACE(c.name);
        // The pointer turns null when the window is destroyed, which is how the end of the loop
        // sees that the save closed it.
        QPointer<TVoucherWindow> w = c.open(day(5));
        ASSERT_FALSE(w.isNull());
        confirmCashByKeys(QStringLiteral("1000"));
        w->actAppendCash->trigger();
        ASSERT_EQ(w->Document().Settlements().size(), 1u);
        EXPECT_EQ(w->Document().Settlements()[0].PKId, 0);
        EXPECT_EQ(w->Document().Settlements()[0].Amount, won(1000));

        // The dialog must open on the existing line, showing 1000. After 2500 is typed over it
        // there is still one line, so the line was edited and no second one added. Code that took
        // key 0 to mean "no line" would fail here.
        onModal<TfrmCashEditor>([](TfrmCashEditor* d) {
            EXPECT_EQ(d->eAmount->text(), QStringLiteral("1000"));
            type(d->eAmount, QStringLiteral("2500"));
            d->btnOK->setFocus();
            QTest::keyClick(d->btnOK, Qt::Key_Return);
        });
        w->ePayment->setFocus();
        QTest::keyClick(w->ePayment, Qt::Key_Return);
        ASSERT_EQ(w->Document().Settlements().size(), 1u);
        EXPECT_EQ(w->Document().Settlements()[0].Amount, won(2500));

        // No comes first and must leave the line in place; after Yes it must be gone from both the
        // document and the list on screen.
        answerDelete(QMessageBox::No);
        QTest::keyClick(w->ePayment, Qt::Key_Delete);
        EXPECT_EQ(w->Document().Settlements().size(), 1u);
        answerDelete(QMessageBox::Yes);
        QTest::keyClick(w->ePayment, Qt::Key_Delete);
        EXPECT_TRUE(w->Document().Settlements().empty());
        EXPECT_EQ(w->ePayment->count(), 0);

        // 700 differs from the amounts used above, so the count below cannot be met by the deleted
        // line.
        confirmCashByKeys(QStringLiteral("700"));
        w->actAppendCash->trigger();
        w->btnSave->setFocus();
        QTest::keyClick(w->btnSave, Qt::Key_Return);
        settle();
        EXPECT_TRUE(w.isNull()) << "Enter on a focused 저장 saves and closes";
        EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from payment p join transactlog t on t.pkid=p.transactid "
                                             "where t.entered=:d: and p.transacttype=:k: and p.amount=700")
                                   .SetString("d", DateToYmdStr(day(5)))
                                   .SetInt64("k", c.cashKind)),
                  1);
        // The windows share one date, and three of them store the same cash kind with the same
        // 700. Without this the receipt's count would include the sale's row and come to 2.
        ExecSQL(TSQLStatement("delete from payment"));
    }
}

// The line editor's Enter chain, item to kind, ends on "저장후추가", which Enter presses: the line
// is in the voucher, the dialog is on a new line, and the voucher saved by keys stores it.
TEST_F(KeyChainTest, TheLineEditorsEnterChainEndsOnSaveAndNew)
{
    // The two quantities say which way the goods go: the 4 typed below is stored as quantity out
    // for a sale and quantity in for a purchase, with 0 on the other side.
    const struct
    {
        const char* name;
        std::function<TVoucherEditor*()> open;
        int64_t partner;
        const char* kind;
        int64_t quantityIn, quantityOut;
    } windows[] = {
        {"sale", [this] { return ShowSaleEditor(0, day(6)); }, customer, "매출", 0, 4},
        {"purchase", [this] { return ShowPurchaseEditor(0, day(6)); }, supplier, "매입", 4, 0},
    };
    // Answers the item picker without showing it, and checks that items were asked for. It stays
    // in place for both windows.
    SetPickerStandIn([this](PickerKind kind, const QString&, const PickerQuery&) {
        EXPECT_EQ(kind, PickerKind::Item);
        return itemB;
    });
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        QPointer<TVoucherEditor> w = c.open();
        ASSERT_FALSE(w.isNull());
        TBusiPartRecord partner;
        ASSERT_TRUE(ReadBusiPartById(c.partner, partner));
        w->SetPartner(partner);

        const QString kind = QString::fromUtf8(c.kind);
        onModal<TfrmSaleItemEditor>([kind](TfrmSaleItemEditor* d) {
            QTest::keyClick(d->eItem, Qt::Key_F12);
            ASSERT_EQ(d->focusWidget(), d->eQuantity);
            type(d->eQuantity, QStringLiteral("4"));
            QTest::keyClick(d->eQuantity, Qt::Key_Return);
            type(d->eUnitPrice, QStringLiteral("250"));
            QTest::keyClick(d->eUnitPrice, Qt::Key_Return);
            EXPECT_EQ(d->eSaleType->text(), kind);
            QTest::keyClick(d->eSaleType, Qt::Key_Return);
            ASSERT_EQ(d->focusWidget(), d->btnSaveAndNew);
            QTest::keyClick(d->btnSaveAndNew, Qt::Key_Return);
            EXPECT_EQ(d->LineIndex(), -1) << "a new line follows the one written";
            EXPECT_EQ(d->focusWidget(), d->eItem);
            QTest::keyClick(d->eItem, Qt::Key_Escape);
        });
        w->SaleItemView->setFocus();
        QTest::keyClick(w->SaleItemView, Qt::Key_Insert);
        // One line: the one written by Enter, without the blank one that was open when the editor
        // was left.
        ASSERT_EQ(w->Document().LiveLineCount(), 1);

        w->btnSave->setFocus();
        QTest::keyClick(w->btnSave, Qt::Key_Return);
        settle();
        EXPECT_TRUE(w.isNull());
        // Both vouchers have the same date but different partners, so the partner picks out the
        // right one and nothing needs deleting between the cases.
        DataSet row = OpenDataSet(TSQLStatement("select i.itemid, i.quantityin, i.quantityout, i.unitprice, i.invtype2 "
                                                "from inventorytrack i join transactlog t on t.pkid=i.transactid "
                                                "where t.entered=:d: and t.busipartid=:p:")
                                      .SetString("d", DateToYmdStr(day(6)))
                                      .SetInt64("p", c.partner));
        ASSERT_FALSE(row.Eof());
        EXPECT_EQ(row.AsInt64(0), itemB);
        EXPECT_EQ(row.AsMoney(1), won(c.quantityIn));
        EXPECT_EQ(row.AsMoney(2), won(c.quantityOut));
        EXPECT_EQ(row.AsMoney(3), won(250));
        EXPECT_EQ(row.AsString(4), kind);
        // A second row would mean that the line was stored twice or that the blank one was saved
        // too.
        row.Next();
        EXPECT_TRUE(row.Eof());
    }
}
