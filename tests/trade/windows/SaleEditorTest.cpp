/*
 * Drives the sale voucher window through its widgets, actions and document, then compares what the
 * window shows with what the database holds. Tests that need rows beforehand post a voucher first;
 * the others fill a new window with a customer, lines and settlements. Questions and notices end
 * up in a recording notifier, so a test sets the answer before the step that asks. Modal dialogs
 * block their caller, so the code that drives a dialog is registered or timed before the action
 * that opens it. A closed window is destroyed by a deferred delete, which has to be delivered
 * before a test checks that the window is gone.
 */
#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "trade/Register.h"
#include "trade/SaleEditor.h"
#include "trade/TaxTypePicker.h"

#include "masters/SaveQuestion.h"
#include "shell/common/Widgets.h"

#include "data/Settings.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Holds the open window and the scripted answers. The helpers work on the window that open()
// stored last, so open() has to run before setCustomer() or addLines().
class SaleEditorTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // These settings are globals that outlive a test, so each test starts from the same
        // values. With the cash offer at 0 a save raises no payment question; the test that wants
        // the offer turns it on itself.
        ConfirmPaymentCashOnSaving = 0;
        BarcodeSalePriceType = QStringLiteral("최종단가");
        BarcodeSalePriceTypeNoCustomer = QStringLiteral("소매가");
        BarcodeSaleDefaultBp = 0;
        BarcodeSaleShowItemEditor = 0;
        AlarmCreditLimit = 0;
        AlarmOptimalStock = 0;
        // The answer is read when the question comes up, not when this is installed, so a test can
        // change it between two closes of the same window.
        notifier.onChoice = [this](const QString& caption) {
            asked.push_back(caption);
            return answer;
        };
    }
    void TearDown() override
    {
        ConfirmPaymentCashOnSaving = 0;
        // The pointer is null when the window has already closed and been destroyed, so it is not
        // deleted twice. A window left open by a test goes here, before the base class tears down.
        if (window)
            delete window.data();
        PostingFixture::TearDown();
    }

    // An id of 0 opens a new voucher, while a stored voucher is opened by its id alone.
    TfrmSaleEditor* open(int64_t transactId = 0, const QDate& date = {})
    {
        window = ShowSaleEditor(transactId, date);
        EXPECT_NE(window, nullptr);
        return window;
    }

    // A failed ASSERT leaves just this helper, not the calling test, which would then go on
    // without a customer.
    void setCustomer(int64_t id)
    {
        TBusiPartRecord r;
        ASSERT_TRUE(ReadBusiPartById(id, r));
        window->SetPartner(r);
    }

    // Adding to the document directly bypasses the line dialog, so the helper does by hand what
    // must follow: it marks the window changed and has it refresh from the lines. Without
    // LinesChanged() the totals that the tests read could be stale.
    void addLines(const std::vector<TVoucherLine>& lines)
    {
        for (const TVoucherLine& l : lines)
            window->Document().AddLine(l);
        window->Changed = true;
        window->LinesChanged();
    }

    // Lets a closed window go.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RecordingNotifier notifier;
    // One caption for each close question, in order, so the size tells how often the window asked.
    std::vector<QString> asked;
    Notifier::Answer answer = Notifier::Answer::No;
    // Becomes null by itself when the window is destroyed, which is how the tests tell a closed
    // window from one that stayed.
    QPointer<TfrmSaleEditor> window;
};

} // namespace

// A new voucher closes unasked while it holds nothing; with a customer it asks, and No writes nothing.
TEST_F(SaleEditorTest, ANewVoucherAsksBeforeClosingOnceItHoldsSomethingAndNoWritesNothing)
{
    // The default matters just while the window opens, so it is put back at once. The checks below
    // read the tax type name and rate that the window took over at that moment.
    DefaultTaxType = 2;
    TfrmSaleEditor* w = open(0, day(9));
    DefaultTaxType = 1;
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(새 전표)"));
    EXPECT_EQ(w->windowTitle().left(4), QStringLiteral("매출전표"));
    EXPECT_EQ(w->eTaxType->text(), QStringLiteral("부가세포함"));
    EXPECT_EQ(w->eTaxRate->text(), QStringLiteral("10"));
    EXPECT_TRUE(w->eTaxRate->isEnabled());
    EXPECT_EQ(w->Document().Date(), day(9));
    // A new voucher counts as changed from the start, yet the close below asks nothing. The flag
    // alone therefore does not decide the question; the voucher must also hold something.
    EXPECT_TRUE(w->Changed);
    w->close();
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(asked.empty());

    w = open(0, day(9));
    setCustomer(customer);
    answer = Notifier::Answer::Cancel;
    w->close();
    EXPECT_TRUE(w->isVisible());
    answer = Notifier::Answer::No;
    w->close();
    settle();
    // Two captions for two closes: the one answered Cancel, which kept the window, and the one
    // answered No, which let it go. The empty window closed earlier added none.
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("매출전표"), QStringLiteral("매출전표")}));
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
}

TEST_F(SaleEditorTest, AStoredVoucherShowsItsLinesSettlementsAndTotals)
{
    const PostedVoucher sale = postSale(day(2), customer, {line(itemA, 2, 1000), line(itemB, 3, 500), line(itemA, 1, 900)},
                                        {pay(201, 1000), cardPay(231, 2000, card, "3", "3")});
    // Removing the middle row leaves item numbers 1 and 3, a gap that loading has to close. The
    // remaining lines are 2 x 1,000 and 1 x 900, so the supply total is 2,900 instead of 4,400.
    ExecSQL(TSQLStatement("delete from inventorytrack where transactid=:t: and itemno=2").SetInt64("t", sale.TransactId));
    TfrmSaleEditor* w = open(sale.TransactId);
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(전표번호: %1)").arg(sale.TransactId));
    EXPECT_EQ(w->eCustomer->text(), QStringLiteral("한빛's 상사"));
    EXPECT_EQ(w->eInCharge->text(), QStringLiteral("김영업"));
    EXPECT_EQ(w->SaleItemView->model()->rowCount(), 2);
    EXPECT_EQ(w->lblItemCount->text(), QStringLiteral("(2 품목)"));
    // The line stored as number 3 now sits in the second row.
    EXPECT_EQ(w->SaleItemView->model()->index(1, 2).data().toString(), QStringLiteral("볼트"));
    EXPECT_TRUE(w->Changed); // the gap closed: the lines are rewritten by the next save
    ASSERT_EQ(w->ePayment->count(), 2);
    EXPECT_EQ(w->ePayment->item(0)->text(), QStringLiteral("현금입금: \t1,000"));
    // The card entry is shown with its fee: 2,000 plus 60, which is 3 percent of it. Together with
    // 1,000 in cash the payments make 3,060, and 3,250 less 3,060 leaves the 190 shown as unpaid.
    EXPECT_EQ(w->ePayment->item(1)->text(), QStringLiteral("카드입금: 신한카드\t2,060"));
    EXPECT_EQ(w->eCardFee->text(), QStringLiteral("60"));
    EXPECT_EQ(w->lblTotalPrice->text(), QStringLiteral("3,250")); // 2,900 + 290 VAT + 60 card fee
    EXPECT_EQ(w->lblPayment->text(), QStringLiteral("3,060"));
    EXPECT_EQ(w->lblCredit->text(), QStringLiteral("190"));
    EXPECT_EQ(w->lblCustomerInfoLastTransact->text(), QStringLiteral("2025-03-02"));
    // A picture of the filled window for the record, when asked for.
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/sale-voucher.png"));

    // Closing at once still asks; No leaves the database alone.
    const int64_t lines = countOf("inventorytrack", sale.TransactId);
    // The row count is taken before this close, so the comparison afterwards shows that answering
    // No did not write the renumbered lines.
    w->close();
    settle();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(countOf("inventorytrack", sale.TransactId), lines);
}

// Ctrl+S with a discount still being typed: the discount counts before the unpaid amount is
// offered as cash, so the customer ends with nothing owed.
TEST_F(SaleEditorTest, SaveTakesTheTypedDiscountThenOffersCashAndCloses)
{
    ConfirmPaymentCashOnSaving = 1;
    TfrmSaleEditor* w = open(0, day(5));
    setCustomer(customer);
    EXPECT_EQ(w->eInCharge->text(), QStringLiteral("김영업")); // the partner's salesperson
    // 50 x 1,000 is 50,000, and 10 percent tax brings it to 55,000. The discount of 1,000 typed
    // below leaves 54,000 to pay.
    addLines({line(itemA, 50, 1000)});
    EXPECT_EQ(w->lblTotalPrice->text(), QStringLiteral("55,000"));
    w->eDiscount->setFocus();
    w->eDiscount->clear();
    QTest::keyClicks(w->eDiscount, QStringLiteral("1000x"));
    EXPECT_EQ(w->eDiscount->text(), QStringLiteral("1000")); // letters are dropped
    // Yes-or-no questions take their answers from this list and are recorded in questions, apart
    // from the three-way close question that goes through onChoice.
    notifier.answers = {true};
    // Triggering the action moves no focus, so no focus change can commit the discount; the save
    // has to take the typed text itself. Otherwise the cash offered would be 55,000.
    w->actSaveAndClose->trigger(); // F11: the focus stays in the discount
    settle();

    ASSERT_EQ(notifier.questions.size(), 1u);
    EXPECT_EQ(notifier.questions[0].text, QStringLiteral("매출대금을 현금결제 처리하시겠습니까?"));
    EXPECT_TRUE(window.isNull()); // saved and closed without the close question
    EXPECT_TRUE(asked.empty());
    const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from transactlog where pkid=:t:").SetInt64("t", t)), won(54000));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from payment where transactid=:t: and transacttype=201").SetInt64("t", t)),
              won(54000));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select totalcredit from busipart where pkid=:p:").SetInt64("p", customer)), Money());
}

TEST_F(SaleEditorTest, AFailedSaveKeepsTheWindowAndEveryEntry)
{
    TfrmSaleEditor* w = open(0, day(6));
    setCustomer(customer);
    addLines({line(itemA, 3, 1000), line(itemB, 1, 500)});
    // The settlement goes straight into the document, so the window must be told through
    // SettlementsChanged() before its payment list can be read.
    TSettlementLine cash;
    cash.Kind = kCashIn;
    cash.Amount = won(2000);
    w->Document().AddSettlement(cash);
    w->SettlementsChanged();
    const QString paymentText = w->ePayment->item(0)->text();

    // The trigger makes any insert into payment fail, which breaks the save at that table. The
    // zero counts checked below show that nothing written to the other tables survives. Being
    // temporary, it belongs to this database connection.
    place.db().ExecScript("create temp trigger refuse before insert on payment begin select raise(abort, 'no'); end");
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    // Delivers a pending delete if the window had closed, so that the check below really proves it
    // stayed.
    settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(w->isVisible());
    ASSERT_FALSE(notifier.notices.empty());
    EXPECT_TRUE(notifier.notices.back().text.startsWith(kSaveFailed));
    EXPECT_TRUE(w->Changed);
    EXPECT_FALSE(w->CloseWithoutAsking);
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(새 전표)"));
    EXPECT_TRUE(w->Document().IsNew());
    ASSERT_EQ(w->Document().Lines().size(), 2u);
    // A line that kept a stored state or key from the failed attempt would not be inserted by the
    // next save, so both must be as before.
    EXPECT_EQ(w->Document().Lines()[0].State, TVoucherLine::New);
    EXPECT_EQ(w->Document().Lines()[0].PKId, 0);
    EXPECT_EQ(w->SaleItemView->model()->rowCount(), 2);
    ASSERT_EQ(w->ePayment->count(), 1);
    EXPECT_EQ(w->ePayment->item(0)->text(), paymentText);
    for (const char* table : {"transactlog", "sale", "receivepay", "inventorytrack", "prctable", "payment"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(table))), 0) << table;

    // The same entries save once the fault is gone.
    place.db().ExecScript("drop trigger refuse");
    ASSERT_TRUE(w->SaveAndNew());
    // Two lines and one payment, as entered: the failed attempt left nothing that the second save
    // doubles.
    EXPECT_EQ(count("select count(*) from inventorytrack"), 2);
    EXPECT_EQ(count("select count(*) from payment"), 1);
    // "저장후추가": a new empty voucher on the saved date that asks again before closing.
    EXPECT_EQ(w->lblTransactId->text(), QStringLiteral("(새 전표)"));
    EXPECT_EQ(w->Document().Date(), day(6));
    EXPECT_EQ(w->SaleItemView->model()->rowCount(), 0);
    EXPECT_EQ(w->ePayment->count(), 0);
    EXPECT_TRUE(w->eCustomer->text().isEmpty());
    EXPECT_FALSE(w->Changed);
    EXPECT_FALSE(w->CloseWithoutAsking);
}

TEST_F(SaleEditorTest, TaxTypeAndRate)
{
    TfrmSaleEditor* w = open(0, day(8));
    addLines({line(itemA, 10, 1000)});
    ASSERT_EQ(w->lblTax->text(), QStringLiteral("1,000"));

    // Registered before the action is triggered, because the trigger does not return until the
    // dialog closes.
    onModal<TfrmSelectTaxType>([](TfrmSelectTaxType* d) {
        EXPECT_EQ(d->lblTitle->text(), QStringLiteral("매출에 적용할 부가세 계산방법을 선택하세요."));
        EXPECT_EQ(d->CurrentCode(), 1); // the current type's own name keeps its row
        d->DataView->setCurrentCell(3, 1);
        QTest::keyClick(d->DataView, Qt::Key_Return);
    });
    w->actSelectTaxType->trigger();
    EXPECT_EQ(w->eTaxType->text(), QStringLiteral("면세율적용"));
    EXPECT_EQ(w->eTaxRate->text(), QStringLiteral("0"));
    EXPECT_FALSE(w->eTaxRate->isEnabled());
    EXPECT_EQ(w->lblTax->text(), QStringLiteral("0"));

    // A rate that is not a number splits no line and stops the save.
    w->Document().SetTax(1, won(10));
    w->eTaxRate->setEnabled(true);
    w->eTaxRate->setText(QStringLiteral("-"));
    EXPECT_FALSE(w->SaveSlip());
    EXPECT_EQ(notifier.notices.back().text, kBadTaxRateMessage);
    // Still the 1,000 from 10 percent of 10,000: the unreadable rate changed no line. At 5 percent
    // the save then stores 500.
    EXPECT_EQ(w->Document().Lines()[0].Tax, won(1000));
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
    w->eTaxRate->setText(QStringLiteral("5"));
    EXPECT_TRUE(w->SaveSlip());
    EXPECT_EQ(QueryCurrency(TSQLStatement("select tax from inventorytrack")), won(500));
}

TEST_F(SaleEditorTest, TaxTypePickerPreselectsAndSearches)
{
    // The code goes in as the current choice and comes back as the selected one. Code 2 preselects
    // row 1, and taking it unchanged returns 2 again.
    int code = 2;
    onModal<TfrmSelectTaxType>([](TfrmSelectTaxType* d) {
        EXPECT_EQ(d->DataView->currentRow(), 1);
        d->btnSelect->click();
    });
    EXPECT_TRUE(ChooseTaxType(QString(), QStringLiteral("부가세포함"), code));
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(notifier.notices.empty());

    code = 0;
    onModal<TfrmSelectTaxType>([](TfrmSelectTaxType* d) {
        EXPECT_EQ(d->DataView->currentRow(), 0);
        EXPECT_EQ(d->lblTitle->text(), QStringLiteral("부가세계산방법을 선택하세요."));
        // The search starts from the current row, 2, and finds its text in row 4. The second text
        // matches nothing, so the row stays at 4 and the single notice appears.
        d->eFind->setText(QStringLiteral("없음"));
        d->DataView->setCurrentCell(2, 0);
        d->actFindNext->trigger();
        EXPECT_EQ(d->DataView->currentRow(), 4);
        d->eFind->setText(QStringLiteral("찾을 수 없는 말"));
        d->actFindNext->trigger();
        EXPECT_EQ(d->DataView->currentRow(), 4);
        d->btnCancel->click();
    });
    EXPECT_FALSE(ChooseTaxType(QString(), QString(), code));
    EXPECT_EQ(code, 0);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kNoMatchMessage);
}

TEST_F(SaleEditorTest, TheVoucherOpenerOpensTheWindowBehindItsRight)
{
    RegisterTradeWindows();
    const PostedVoucher sale = postSale(day(2), customer, {line(itemA, 1, 1000)});
    TdmBLL::OpenSale(sale.TransactId);
    auto* w = qobject_cast<TfrmSaleEditor*>(FindAppComponent(QStringLiteral("TfrmSaleEditor")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Document().TransactId(), sale.TransactId);
    // Handing the window to the fixture lets TearDown() delete it, since open() was not used here.
    window = w;

    // Turned on after the first window has opened, so the refusal is checked on the second call
    // alone: it returns null and leaves a notice.
    UseSecureMode = 1;
    UserRights.insert(QStringLiteral("10"), QStringLiteral("N"));
    EXPECT_EQ(ShowSaleEditor(0), nullptr);
    EXPECT_FALSE(notifier.notices.empty());
}

// A scanner types each code and Enter; 30 scans at ten a second land as 30 lines in scan order.
TEST_F(SaleEditorTest, ABurstOfScansLandsAsLinesInOrder)
{
    const int64_t itemC = item(QStringLiteral("와셔"), 300);
    // The codes hold a quote, a percent sign, an underscore and lower case letters, so they must
    // be matched literally and not as SQL text or a pattern.
    const std::vector<std::pair<int64_t, QString>> codes = {
        {itemA, QStringLiteral("O'N%_1")}, {itemB, QStringLiteral("8801234567890")}, {itemC, QStringLiteral("c-3")}};
    for (const auto& [id, code] : codes)
        ExecSQL(TSQLStatement("update item set barcode=:b: where pkid=:i:").SetString("b", code).SetInt64("i", id));
    TfrmSaleEditor* w = open(0, day(10));
    w->eItemBarcode->setFocus();
    const int scans = 30;
    // Each scan comes 100 ms after the one before, as a scanner sends them.
    std::function<void(int)> scan = [&](int i) {
        QTest::keyClicks(w->eItemBarcode, codes[size_t(i) % codes.size()].second);
        QTest::keyClick(w->eItemBarcode, Qt::Key_Return);
        if (i + 1 < scans)
            QTimer::singleShot(100, Qt::PreciseTimer, w, [&scan, i] { scan(i + 1); });
    };
    QTimer::singleShot(100, Qt::PreciseTimer, w, [&scan] { scan(0); });
    // Typed before the event loop runs again, so the unknown code comes ahead of the first timed
    // scan. It must not use up a line number.
    QTest::keyClicks(w->eItemBarcode, QStringLiteral("NO'SUCH%_"));
    QTest::keyClick(w->eItemBarcode, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([w] { return w->Document().Lines().size() >= size_t(scans); }, 60000));
    // Waits longer than one scan interval, so a surplus line would have time to appear before the
    // exact count is checked.
    QTest::qWait(150);
    ASSERT_EQ(w->Document().Lines().size(), size_t(scans));
    for (int i = 0; i < scans; ++i) {
        const TVoucherLine& l = w->Document().Lines()[size_t(i)];
        EXPECT_EQ(l.ItemId, codes[size_t(i) % codes.size()].first) << i;
        EXPECT_EQ(l.ItemNo, i + 1);
        EXPECT_EQ(l.PriceType, QStringLiteral("소매가")); // no customer: the item's retail price
    }
    EXPECT_EQ(w->SaleItemView->model()->rowCount(), scans);
    EXPECT_EQ(w->lblItemCount->text(), QStringLiteral("(30 품목)"));
    EXPECT_TRUE(w->eItemBarcode->text().isEmpty());
    EXPECT_TRUE(w->Changed);
    EXPECT_TRUE(notifier.notices.empty()); // an unknown code adds nothing and says nothing
}

// The settlement links open the money dialogs on the window's document: a cash line typed with
// thousands separators lands in the list and in the payment rows of the save.
TEST_F(SaleEditorTest, TheCashLinkEntersALineThroughItsDialog)
{
    TfrmSaleEditor* w = open(0, day(5));
    setCustomer(customer);
    addLines({line(itemA, 50, 1000)});
    // Fires once the dialog runs its own event loop inside the trigger below. The fields are found
    // by object name, and the click on OK lets the trigger return.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>(QStringLiteral("eAmount"))->setText(QStringLiteral("30,000"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    w->actAppendCash->trigger();
    ASSERT_EQ(w->Document().Settlements().size(), 1u);
    EXPECT_EQ(w->Document().Settlements()[0].Kind, 201);
    EXPECT_EQ(w->Document().Settlements()[0].Amount, won(30000));
    EXPECT_EQ(w->ePayment->count(), 1);
    EXPECT_TRUE(w->Changed);

    // 25,000 of the 55,000 is still unpaid here. With the cash offer off it is not added, so the
    // stored cash stays at 30,000.
    w->actSaveAndClose->trigger();
    settle();
    EXPECT_TRUE(window.isNull());
    const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from payment where transactid=:t: and transacttype=201").SetInt64("t", t)),
              won(30000));
}
