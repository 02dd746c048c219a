/*
 * These tests drive the voucher windows for purchases, sales, receipts and payments through their
 * real fields, keys and buttons, then check the window, its document and the database rows. A
 * shared fixture records each close question and answers it from a field that the tests change as
 * they go. Modal dialogs block the code that opens them, so a handler is always set up before the
 * action that opens the dialog. A closed window is destroyed only once deferred deletes are
 * delivered, so tests settle first and then look at a QPointer to see whether it is gone.
 */
#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "trade/MoneyVoucherEditor.h"
#include "trade/PurchaseEditor.h"
#include "trade/SaleEditor.h"
#include "trade/Register.h"
#include "trade/SaleLineEditor.h"

#include "masters/PickerWindows.h"
#include "masters/SaveQuestion.h"
#include "shell/Targets.h"

#include "data/Settings.h"
#include "data/SettlementKinds.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Every test here starts from default settings and an answer of No, and any voucher window still
// open at the end is deleted before the base fixture is torn down. That matters when a failed
// ASSERT leaves a test body early with its window still up.
class PurchaseWindowTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ResetSettingsToDefaults();
        // Set after the reset, so that the reset cannot overwrite it.
        ConfirmPaymentCashOnSaving = 0;
        // The lambda reads `answer` at the moment a question is put, so a test can change the
        // reply between two closes of the same window. The captions collect in `asked`; an empty
        // list means that nothing was asked.
        notifier.onChoice = [this](const QString& caption) {
            asked.push_back(caption);
            return answer;
        };
    }
    void TearDown() override
    {
        ResetSettingsToDefaults();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVoucherEditor*>(w) || qobject_cast<TMoneyVoucherEditor*>(w))
                delete w;
        PostingFixture::TearDown();
    }

    // Looks a child up by object name and type. A name that matches nothing fails the test with
    // that name in the message.
    template <class W>
    static W* find(QWidget* window, const char* name)
    {
        W* w = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Delivers only the pending deleteLater() calls, for all objects. Without it a window that has
    // closed itself would still exist, and the isNull() checks on its QPointer would come too
    // early.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Replaces the text as a user's edit would: insert() overwrites the selection and emits
    // textEdited, which setText() does not. Use it where the window must notice that something was
    // typed.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        edit->insert(text);
    }

    RecordingNotifier notifier;
    std::vector<QString> asked;
    Notifier::Answer answer = Notifier::Answer::No;
};

} // namespace

// The tool bar's F6 opens a new purchase; a line entered through the line editor is proposed at
// the supplier's last purchase price and lands in the database with its cost value.
TEST_F(PurchaseWindowTest, PurchaseWindowAddsALineAndSaves)
{
    // This earlier purchase is the source of the price 1200 and the date 2025-03-01 that the line
    // editor proposes further down.
    postPurchase(day(1), supplier, {line(itemA, 1, 1200)});
    RegisterTradeWindows();
    ASSERT_TRUE(DispatchTarget(20));
    // DispatchTarget reports only success, so the new window is looked up among the top-level
    // widgets. The QPointer turns null when the window is destroyed, which is checked after the
    // save.
    QPointer<TfrmPurchaseEditor> w;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TfrmPurchaseEditor*>(top))
            w = p;
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->windowTitle().left(4), QStringLiteral("매입전표"));
    EXPECT_EQ(find<QLabel>(w, "lblTransactId")->text(), QStringLiteral("(새 전표)"));
    // isVisibleTo(w) tells whether the label would show if w were shown, so the check does not
    // depend on w being on screen.
    EXPECT_FALSE(find<QLabel>(w, "lblAdjustPrice")->isVisibleTo(w));
    EXPECT_FALSE(find<QTableView>(w, "PurchaseItemView")->isColumnHidden(1)); // "구분"

    TBusiPartRecord r;
    ASSERT_TRUE(ReadBusiPartById(supplier, r));
    w->SetPartner(r);
    // Runs inside the dialog that the actNewPurchaseItem trigger opens further down. The item
    // picker's handler is nested in the same way: it is set up just before F12 opens the picker.
    onModal<TfrmSaleItemEditor>([this](TfrmSaleItemEditor* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("매입전표"));
        EXPECT_EQ(d->lblHeader->text(), QStringLiteral("새 매입상품"));
        EXPECT_EQ(d->btnFindItem->text(), QStringLiteral("매입되는 상품은?"));
        onModal<TfrmSelectItem>([this](TfrmSelectItem* p) { ChoosePickerRow(p, itemA); });
        QTest::keyClick(d->eItem, Qt::Key_F12);
        EXPECT_EQ(d->eUnitPrice->text(), QStringLiteral("1200"));
        EXPECT_EQ(d->ItemInfoLastSale->text(), QStringLiteral("2025-03-01"));
        // Ten pieces entered as "환출" are booked as minus ten: 10 x 1200 gives a supply of -12000.
        type(d->eQuantity, QStringLiteral("10"));
        d->eSaleType->setText(QStringLiteral("환출"));
        d->btnSaveAndNew->click();
        // The first line is in the document by now and the dialog is blank again. The refused
        // close and the cancel must add nothing, so exactly one line is expected afterwards.
        EXPECT_EQ(d->lblHeader->text(), QStringLiteral("새 매입상품"));
        d->btnSaveAndClose->click(); // nothing chosen: refused with the purchase's message
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_EQ(notifier.notices.back().text, QStringLiteral("매입할 상품이 입력되지 않았습니다."));
        d->btnCancel->click();
    });
    find<QAction>(w, "actNewPurchaseItem")->trigger();
    ASSERT_EQ(w->Document().Lines().size(), 1u);
    const TVoucherLine& l = w->Document().Lines()[0];
    EXPECT_EQ(l.PriceType, kPurchasePriceType);
    EXPECT_EQ(l.QuantityIn, won(-10));
    EXPECT_EQ(w->Document().Totals().SupplyTotal, won(-12000));
    EXPECT_EQ(find<QTableView>(w, "PurchaseItemView")->model()->rowCount(), 1);

    find<QPushButton>(w, "btnSave")->click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(asked.empty());
    // The purchase posted at the start has a row here too; the highest pkid is the voucher just
    // saved.
    const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
    EXPECT_EQ(QueryInteger(TSQLStatement("select transacttype from transactlog where pkid=:t:").SetInt64("t", t)), 20);
    // The supply of -12000 with ten percent on top: -12000 - 1200 = -13200.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select debtd from receivepay where transactid=:t:").SetInt64("t", t)),
              won(-13200));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select quantityin from inventorytrack where transactid=:t:").SetInt64("t", t)),
              won(-10));
}

// A receipt window: a cash line through its dialog and a discount, saved; reopened it shows both and
// closes without a question; a discount typed alone is asked about; a new receipt is once it
// holds something.
TEST_F(PurchaseWindowTest, ReceiptWindowSavesAndAsksBeforeClosing)
{
    // Id 0 opens a new voucher; further down the stored id reopens the saved one.
    QPointer<TfrmReceiveEditor> w = ShowReceiveEditor(0, day(8));
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->windowTitle().left(5), QStringLiteral("수금 전표"));
    w->eCustomer->setText(QStringLiteral("한빛"));
    onModal<TfrmSelectBusiPart>([this](TfrmSelectBusiPart* p) { ChoosePickerRow(p, customer); });
    w->actSelectCustomer->trigger();
    EXPECT_EQ(w->Document().PartnerId(), customer);
    // The chosen partner alone is enough for the close question, and Cancel keeps the window for
    // the steps that follow.
    answer = Notifier::Answer::Cancel;
    w->close();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("수금전표")});
    ASSERT_FALSE(w.isNull());
    // The timer fires inside the event loop of the dialog that actAppendCash opens, since
    // trigger() does not return until that dialog is closed. It has to be started first.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("eAmount"))->setText(QStringLiteral("100,000"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    w->actAppendCash->trigger();
    ASSERT_EQ(w->ePayment->count(), 1);
    EXPECT_EQ(w->Document().Settlements()[0].Kind, kCashIn);
    EXPECT_EQ(w->lblPayment->text(), QStringLiteral("100,000"));
    type(w->eDiscount, QStringLiteral("500"));
    w->btnSave->click();
    settle();
    ASSERT_TRUE(w.isNull());
    const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
    // The amount holds the cash alone. The discount is booked apart as -500, and together they
    // lower the receivable by 100,500.
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from transactlog where pkid=:t:").SetInt64("t", t)), won(100000));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select receivablec from receivepay where transactid=:t:").SetInt64("t", t)),
              won(-500));
    EXPECT_EQ(TdmBLL::GetReceivableTotal(customer), won(-100500));

    // Drops the caption from the cancelled close. `answer` is still Cancel, so a question put by
    // mistake would also keep the reopened window from closing.
    asked.clear();
    w = ShowReceiveEditor(t);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(w->eDiscount->text(), QStringLiteral("500"));
    EXPECT_EQ(w->eCustomer->text(), QStringLiteral("한빛's 상사"));
    EXPECT_EQ(w->lblCustomerInfoTotalCredit->text(), QStringLiteral("-100,500"));
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(asked.empty());

    w = ShowReceiveEditor(t);
    // Answering Yes saves before closing: the row of the same voucher t goes from -500 to -700.
    type(w->eDiscount, QStringLiteral("700"));
    answer = Notifier::Answer::Yes;
    w->close();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("수금전표")});
    EXPECT_EQ(QueryCurrency(TSQLStatement("select receivablec from receivepay where transactid=:t:").SetInt64("t", t)),
              won(-700));
}

// A receipt through a bank account, typed as the user types: the payer's account is theirs, kept as
// given. Enter there moves on and takes none of our accounts in its place, neither for a text that
// names none of ours nor for one that names the bank where we hold a single account.
TEST_F(PurchaseWindowTest, ReceiptByBankKeepsThePayersAccountAsTyped)
{
    for (const QString& typed : {QStringLiteral("hong 111-22"), QStringLiteral("국민은행")}) {
        SCOPED_TRACE(typed.toStdString());
        QPointer<TfrmReceiveEditor> w = ShowReceiveEditor(0, day(8));
        ASSERT_FALSE(w.isNull());
        // Filled inside the modal handler and checked after the dialog has closed.
        QString kind, shown, focusAfterEnter;
        onModal<QDialog>([&](QDialog* d) {
            kind = d->findChild<QLineEdit*>(QStringLiteral("eTransactType"))->text();
            auto* payer = d->findChild<QLineEdit*>(QStringLiteral("eBankbookOut"));
            payer->setFocus();
            // Key by key (Hangul too, which keyClicks cannot send).
            for (const QChar ch : typed)
                QTest::sendKeyEvent(QTest::Click, payer, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::keyClick(payer, Qt::Key_Return);
            shown = payer->text();
            focusAfterEnter = d->focusWidget() ? d->focusWidget()->objectName() : QString();
            d->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            // If OK was refused the dialog is still open. Rejecting it lets trigger() return, so
            // the test fails on its checks instead of hanging.
            if (d->isVisible())
                d->reject();
        });
        w->actAppendBank->trigger();
        EXPECT_EQ(kind, PaymentKindText(kBankIn));
        EXPECT_EQ(shown, typed);
        EXPECT_EQ(focusAfterEnter, QStringLiteral("eBankbookIn"));
        ASSERT_EQ(w->Document().Settlements().size(), 1u);
        const TSettlementLine& s = w->Document().Settlements()[0];
        EXPECT_EQ(s.Kind, kBankIn);
        EXPECT_EQ(s.Opposite, typed);
        EXPECT_EQ(s.RefId, 0);
        // Deleting the window directly skips close() and its question about the unsaved receipt.
        delete w;
    }
}

// A failed save keeps the window open with its entries, and the voucher new.
TEST_F(PurchaseWindowTest, PaymentWindowKeepsItsEntriesWhenTheSaveFails)
{
    QPointer<TfrmPayEditor> w = ShowPayEditor(0, day(8));
    ASSERT_FALSE(w.isNull());
    EXPECT_NE(w->findChild<QLineEdit*>(QStringLiteral("eSupplier")), nullptr);
    // The settlement goes straight into the document, without the cash dialog, because only the
    // save matters here.
    TSettlementLine s;
    s.Kind = kCashOut;
    s.Amount = won(3000);
    w->Document().AddSettlement(s);
    // The trigger aborts every insert into payment, so the save fails in the database itself. The
    // later count of zero in transactlog shows that no part of the voucher was left behind.
    place.db().ExecScript("create temp trigger refuse before insert on payment begin select raise(abort, 'x'); end");
    w->btnSave->click();
    // Removed before the second click, which must save the same entries from the same window.
    place.db().ExecScript("drop trigger refuse");
    settle();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->Document().IsNew());
    // Still false, so a close after the failed save would not skip the question.
    EXPECT_FALSE(w->CloseWithoutAsking);
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
    ASSERT_FALSE(notifier.notices.empty());
    w->btnSave->click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(count("select count(*) from payment where transacttype=202"), 1);
}

// The party fields behave alike in every voucher window: F12 opens the picker, Enter moves on,
// typing drops the chosen partner and then holds the focus, Esc asks the close question.
// A long partner name shows its start, as picked and as a stored voucher opens; so does the employee.
TEST_F(PurchaseWindowTest, EveryVoucherWindowShowsTheStartOfALongPartnerName)
{
    // Without a where clause this lengthens every partner's name by twenty characters, whichever
    // partner a window shows.
    ExecSQL(TSQLStatement("update busipart set shortname=:n: || shortname").SetString("n", QString(20, u'가')));
    const struct
    {
        const char* name;
        std::function<TVoucherWindow*()> open;
        // Zero marks the stored voucher, which opens with its partner already filled in, so no
        // picker is driven for it.
        int64_t partner;
    } windows[] = {
        {"sale", [] { return ShowSaleEditor(0); }, customer},
        {"purchase", [] { return ShowPurchaseEditor(0); }, supplier},
        {"receipt", [] { return ShowReceiveEditor(0); }, customer},
        {"payment", [] { return ShowPayEditor(0); }, supplier},
        {"stored sale", [this] { return ShowSaleEditor(postSale(day(3), customer, {line(itemA, 1, 1000)}).TransactId); },
         0},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        QPointer<TVoucherWindow> w = c.open();
        ASSERT_FALSE(w.isNull());
        if (c.partner > 0) {
            const int64_t partner = c.partner;
            onModal<TfrmSelectBusiPart>([partner](TfrmSelectBusiPart* p) { ChoosePickerRow(p, partner); });
            QTest::keyClick(w->eCustomer, Qt::Key_F12);
        }
        EXPECT_TRUE(w->eCustomer->text().startsWith(QString(20, u'가')));
        // A line edit scrolls to keep its cursor in view. With the cursor left at the end, a long
        // name would show its tail.
        EXPECT_EQ(w->eCustomer->cursorPosition(), 0);
        if (!w->eInCharge->text().isEmpty()) {
            EXPECT_EQ(w->eInCharge->cursorPosition(), 0) << w->eInCharge->text().toStdString();
        }
        // The new vouchers hold a partner by now and would ask before closing.
        w->CloseWithoutAsking = true;
        w->close();
        settle();
    }
}

// Runs one key sequence on all four windows through their common base TVoucherWindow. The order
// matters: the partner is picked, lost by typing, and picked again, because the Esc step needs a
// voucher that holds something.
TEST_F(PurchaseWindowTest, EveryVoucherWindowSharesItsPartyKeys)
{
    const struct
    {
        const char* name;
        std::function<TVoucherWindow*()> open;
        int64_t partner;
        // The caption expected in the close question.
        QString title;
    } windows[] = {
        {"sale", [] { return ShowSaleEditor(0); }, customer, QStringLiteral("매출전표")},
        {"purchase", [] { return ShowPurchaseEditor(0); }, supplier, QStringLiteral("매입전표")},
        {"receipt", [] { return ShowReceiveEditor(0); }, customer, QStringLiteral("수금전표")},
        {"payment", [] { return ShowPayEditor(0); }, supplier, QStringLiteral("지급전표")},
    };
    for (const auto& c : windows) {
        SCOPED_TRACE(c.name);
        QPointer<TVoucherWindow> w = c.open();
        ASSERT_FALSE(w.isNull());
        const int64_t partner = c.partner;
        onModal<TfrmSelectBusiPart>([partner](TfrmSelectBusiPart* p) { ChoosePickerRow(p, partner); });
        QTest::keyClick(w->eCustomer, Qt::Key_F12);
        EXPECT_EQ(w->Document().PartnerId(), partner);
        EXPECT_EQ(w->focusWidget(), w->eCustomer);
        QTest::keyClick(w->eCustomer, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), w->eInCharge);

        // Sent straight to the field although the focus has moved on. One added character is
        // enough to reset the partner id to 0.
        QTest::keyClicks(w->eCustomer, QStringLiteral("x"));
        EXPECT_EQ(w->Document().PartnerId(), 0);
        // Focus-outs reach an active window only.
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        w->eCustomer->setFocus();
        QTest::keyClick(w->eCustomer, Qt::Key_Return);
        // Lets queued events run before the focus is judged.
        QCoreApplication::processEvents();
        EXPECT_EQ(w->focusWidget(), w->eCustomer);

        // Only a voucher that holds something is asked about: the partner is chosen again.
        w->eCustomer->clear();
        onModal<TfrmSelectBusiPart>([partner](TfrmSelectBusiPart* p) { ChoosePickerRow(p, partner); });
        QTest::keyClick(w->eCustomer, Qt::Key_F12);
        ASSERT_EQ(w->Document().PartnerId(), partner);

        asked.clear();
        // Cancel keeps the window open, so the test can see that Esc asked exactly once and closed
        // nothing.
        answer = Notifier::Answer::Cancel;
        QTest::keyClick(w->eInCharge, Qt::Key_Escape);
        EXPECT_EQ(asked, std::vector<QString>{c.title});
        ASSERT_FALSE(w.isNull());
        w->CloseWithoutAsking = true;
        w->close();
        settle();
        EXPECT_TRUE(w.isNull());
    }
}
