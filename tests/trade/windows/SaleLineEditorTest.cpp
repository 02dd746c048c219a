/*
 * Runs the dialogs that edit a voucher's lines, memos and prices, and checks the document they
 * write to. Each test registers a handler for the dialog it expects, then makes the blocking call
 * that opens it; the handler must close the dialog, or the call would not return. Most checks
 * follow that call, on its return value and on the lines' quantities, prices and states. The
 * changes stay in the document in memory, while earlier sales posted to the database supply the
 * price history and the stored lines.
 */
#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "trade/SaleLineEditor.h"
#include "trade/SaleMemo.h"
#include "trade/SalePriceAdjust.h"

#include "data/Settings.h"
#include "masters/PickerWindows.h"
#include "masters/SaveQuestion.h"
#include "masters/UnitPricePicker.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Gives each test an empty sale document for a customer who already has one purchase, so a last
// price exists for itemA and none for itemB.
class SaleLineEditorTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        // Defaults are restored before and after each test because the settings are globals; a
        // value changed by one test would otherwise reach the next.
        ResetSettingsToDefaults();
        // The customer bought itemA before at 1,200 as "도매가".
        postSale(day(1), customer, {line(itemA, 1, 1200, QStringLiteral("도매가"))});
        // The retail price of 1,500 differs from the last sale price of 1,200 on purpose of
        // telling them apart: the price shown reveals which source was used.
        ExecSQL(TSQLStatement("update item set barcode='880-1', retailprice=1500 where pkid=:i:").SetInt64("i", itemA));
        // The last price belongs to a customer, so the partner has to be set before a dialog looks
        // it up.
        doc.SetPartner(customer);
        doc.SetTax(1, won(10));
    }
    void TearDown() override
    {
        ResetSettingsToDefaults();
        PostingFixture::TearDown();
    }

    // Chooses the item through the picker that F12 in eItem opens.
    static void pickItem(TfrmSaleItemEditor* d, int64_t id)
    {
        // The handler for the picker is registered first, because F12 blocks in the picker until a
        // row is chosen. This works inside the handler of the line dialog too, as one modal dialog
        // opened from another.
        onModal<TfrmSelectItem>([id](TfrmSelectItem* p) { ChoosePickerRow(p, id); });
        QTest::keyClick(d->eItem, Qt::Key_F12);
    }
    // Replaces the whole field: with everything selected, the insertion overwrites the old text
    // instead of adding to it.
    static void type(QLineEdit* edit, const QString& text)
    {
        // Typed as the input method commits it: QTest types only Latin-1 keys.
        edit->selectAll();
        edit->insert(text);
    }

    // Dated one day after the sale posted in SetUp(), so that sale lies in the past for this
    // document.
    TVoucherDocument doc{kSaleVoucher, QDate(2025, 3, 2)};
    RecordingNotifier notes;
};

} // namespace

// "저장후추가" three times: three lines numbered in order, each priced by the customer's last
// price or typed, and the dialog left open on a fourth, empty line.
TEST_F(SaleLineEditorTest, SaveAndNewAddsLinesInARow)
{
    onModal<TfrmSaleItemEditor>([this](TfrmSaleItemEditor* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("매출전표"));
        EXPECT_EQ(d->lblHeader->text(), QStringLiteral("새 매출상품"));
        EXPECT_FALSE(d->lblNavNext->isEnabled());

        pickItem(d, itemA);
        // The price comes from the sale of March 1, with its price kind and date, and not from the
        // retail price of 1,500.
        EXPECT_EQ(d->eUnitPrice->text(), QStringLiteral("1200"));
        EXPECT_EQ(d->ItemInfoLastPriceType->text(), QStringLiteral("도매가"));
        EXPECT_EQ(d->ItemInfoLastSale->text(), QStringLiteral("2025-03-01"));
        EXPECT_EQ(d->focusWidget(), d->eQuantity);
        type(d->eQuantity, QStringLiteral("3"));
        d->btnSaveAndNew->click();

        // Never sold to this customer: the price starts at 0 and is typed; the kind comes from
        // the list.
        pickItem(d, itemB);
        EXPECT_EQ(d->eUnitPrice->text(), QStringLiteral("0"));
        EXPECT_EQ(d->ItemInfoLastSale->text(), QStringLiteral("(거래없음)"));
        type(d->eQuantity, QStringLiteral("2"));
        type(d->eUnitPrice, QStringLiteral("500"));
        d->eSaleType->setFocus();
        QTest::keyClick(d->eSaleType, Qt::Key_F12);
        EXPECT_TRUE(d->ListBox1->isVisible());
        // The first Down goes to the field and the second to the open list, ending on the return
        // kind. Return in the list closes it and writes the kind into the field; Return in the
        // field then moves on to the save button.
        QTest::keyClick(d->eSaleType, Qt::Key_Down);
        QTest::keyClick(d->ListBox1, Qt::Key_Down);
        QTest::keyClick(d->ListBox1, Qt::Key_Return);
        EXPECT_FALSE(d->ListBox1->isVisible());
        EXPECT_EQ(d->eSaleType->text(), QStringLiteral("환입"));
        QTest::keyClick(d->eSaleType, Qt::Key_Return);
        EXPECT_EQ(d->focusWidget(), d->btnSaveAndNew);
        d->btnSaveAndNew->click();

        pickItem(d, itemA);
        type(d->eSaleType, QStringLiteral("기증"));
        d->btnSaveAndNew->click();

        EXPECT_EQ(d->lblHeader->text(), QStringLiteral("새 매출상품"));
        // An index of -1 means the dialog holds a new line that is not in the document yet.
        EXPECT_EQ(d->LineIndex(), -1);
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("1"));
        // Cancel drops just the empty fourth line. The three already saved stay, which is why the
        // call below still returns true.
        d->btnCancel->click();
    });
    EXPECT_TRUE(EditSaleLine(nullptr, doc, -1));

    ASSERT_EQ(doc.Lines().size(), 3u);
    // The sign of QuantityOut follows the stock factor: a sale of 3 with factor -1 gives 3 out, a
    // return of 2 with factor 1 gives -2. The price factor decides how the amount counts: 1 adds
    // it, -1 takes it off and 0 leaves it out.
    struct Expected
    {
        int64_t item, quantity, price, quantityOut;
        QString kind, priceType;
        int stockFactor, priceFactor;
    } expected[] = {
        {itemA, 3, 1200, 3, "매출", "도매가", -1, 1},
        {itemB, 2, 500, -2, "환입", "최종단가", 1, -1},
        {itemA, 1, 1200, 1, "기증", "도매가", -1, 0},
    };
    for (int i = 0; i < 3; ++i) {
        const TVoucherLine& l = doc.Lines()[size_t(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(l.ItemNo, i + 1);
        EXPECT_EQ(l.ItemId, e.item) << i;
        EXPECT_EQ(l.Quantity, won(e.quantity)) << i;
        EXPECT_EQ(l.UnitPrice, won(e.price)) << i;
        EXPECT_EQ(l.QuantityOut, won(e.quantityOut)) << i;
        EXPECT_EQ(l.LineType, e.kind) << i;
        EXPECT_EQ(l.PriceType, e.priceType) << i;
        EXPECT_EQ(l.StockFactor, e.stockFactor) << i;
        EXPECT_EQ(l.PriceFactor, e.priceFactor) << i;
        EXPECT_EQ(l.State, TVoucherLine::New) << i;
    }
    // The donation counts nothing; the return takes its amount off.
    EXPECT_EQ(doc.Totals().SupplyTotal, won(3600 - 1000));
    // 10 percent of the net 2,600; the donated item adds no tax although its line keeps the unit
    // price of 1,200.
    EXPECT_EQ(doc.Totals().Tax, won(260));
}

// Moving on from a changed line asks first: No moves without writing, Yes writes then moves,
// Cancel stays. A stored line keeps its price although the customer's latest price differs.
TEST_F(SaleLineEditorTest, MovingBetweenLinesAsksToSaveAChange)
{
    const PostedVoucher v = postSale(day(2), customer, {line(itemA, 1, 900), line(itemB, 2, 500), line(itemA, 3, 800)});
    TVoucherDocument stored = TVoucherDocument::Load(v.TransactId);
    // Used up from the front, one for each question, so their order must match the moves made in
    // the handler below.
    std::vector<Notifier::Answer> answers = {Notifier::Answer::No, Notifier::Answer::Cancel, Notifier::Answer::Yes};
    notes.onChoice = [&answers](const QString& caption) {
        EXPECT_EQ(caption, QStringLiteral("매출전표"));
        const Notifier::Answer a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    onModal<TfrmSaleItemEditor>([](TfrmSaleItemEditor* d) {
        EXPECT_EQ(d->eUnitPrice->text(), QStringLiteral("900"));
        EXPECT_FALSE(d->lblNavFirst->isEnabled());
        EXPECT_FALSE(d->lblNavPrior->isEnabled());
        EXPECT_TRUE(d->lblNavNext->isEnabled());
        type(d->eQuantity, QStringLiteral("9"));
        // The navigation labels are links, so emitting their signal stands for a click. The answer
        // is No: the dialog moves to the second line and the typed 9 is dropped.
        emit d->lblNavNext->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(d->LineIndex(), 1);
        EXPECT_EQ(d->eQuantity->text(), QStringLiteral("2"));

        type(d->eQuantity, QStringLiteral("7"));
        // The first attempt is answered Cancel, so the dialog stays on index 1 with the 7 still
        // typed. The second is answered Yes, which writes the 7 and moves to the last line.
        emit d->lblNavLast->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(d->LineIndex(), 1);
        emit d->lblNavLast->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(d->LineIndex(), 2);
        EXPECT_FALSE(d->lblNavNext->isEnabled());
        EXPECT_TRUE(d->lblNavFirst->isEnabled());
        // Nothing was typed on the last line, so leaving it asks nothing; the three answers are
        // spent by now.
        d->btnCancel->click();
    });
    // Returns true even though the dialog ended with Cancel, because the move answered Yes had
    // already written a line.
    EXPECT_TRUE(EditSaleLine(nullptr, stored, 0));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(stored.Lines()[0].Quantity, won(1));
    EXPECT_EQ(stored.Lines()[0].State, TVoucherLine::Unchanged);
    EXPECT_EQ(stored.Lines()[1].Quantity, won(7));
    // 7 x 500. The new quantity recalculates the amount and turns the loaded line from unchanged
    // to changed.
    EXPECT_EQ(stored.Lines()[1].SupplyPrice, won(3500));
    EXPECT_EQ(stored.Lines()[1].State, TVoucherLine::Changed);
}

// A line without an item is refused and the dialog stays; quantity 0 writes no amounts.
TEST_F(SaleLineEditorTest, LineWithoutItemIsRefused)
{
    onModal<TfrmSaleItemEditor>([this](TfrmSaleItemEditor* d) {
        // Nothing has been chosen yet, so the save must give one notice, keep the dialog open and
        // put the focus on the item field.
        d->btnSaveAndClose->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].caption, QStringLiteral("매출전표"));
        EXPECT_EQ(notes.notices[0].text, QStringLiteral("매출할 상품이 입력되지 않았습니다."));
        EXPECT_EQ(d->focusWidget(), d->eItem);
        pickItem(d, itemA);
        type(d->eQuantity, QStringLiteral("0"));
        // The line is saved this time: a quantity of 0 is accepted, and the line is added with
        // zero supply price and tax.
        d->actSaveAndClose->trigger();
    });
    EXPECT_TRUE(EditSaleLine(nullptr, doc, -1));
    ASSERT_EQ(doc.Lines().size(), 1u);
    EXPECT_TRUE(doc.Lines()[0].SupplyPrice.isZero());
    EXPECT_TRUE(doc.Lines()[0].Tax.isZero());
}

// F12 in the unit price opens the price picker on the sale side only; the button beside the
// price opens it on both.
TEST_F(SaleLineEditorTest, OnlyTheSaleOpensThePricePickerOnF12)
{
    // Whether the press opened the picker (which is then cancelled).
    const auto opensPicker = [](const std::function<void()>& press) {
        // Set by the timer below through a reference, so the timer has to fire before this
        // function returns.
        bool opened = false;
        // Queued before the press. If the picker opens, its event loop runs this and the rejection
        // lets the press return. If not, the active modal widget is the line dialog itself, the
        // cast gives null and the flag stays false.
        QTimer::singleShot(0, [&opened] {
            if (auto* picker = qobject_cast<TfrmSelectUnitPrice*>(QApplication::activeModalWidget())) {
                opened = true;
                picker->reject();
            }
        });
        press();
        // Runs the timer when no picker opened. Without it the timer would fire later, after the
        // flag it refers to has gone.
        QCoreApplication::processEvents();
        return opened;
    };
    const struct
    {
        const char* side;
        int kind;
        bool f12Opens;
    } sides[] = {{"sale", kSaleVoucher, true}, {"purchase", kPurchaseVoucher, false}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.side);
        onModal<TfrmSaleItemEditor>([&s, &opensPicker](TfrmSaleItemEditor* d) {
            d->eUnitPrice->setFocus();
            EXPECT_EQ(opensPicker([d] { QTest::keyClick(d->eUnitPrice, Qt::Key_F12); }), s.f12Opens);
            EXPECT_TRUE(opensPicker([d] { d->btnFindUnitPrice->click(); }));
            d->btnCancel->click();
        });
        // The partner must fit the side: a customer for the sale, a supplier for the purchase. The
        // same dialog class serves both.
        TVoucherDocument side(s.kind, day(2));
        side.SetPartner(s.kind == kSaleVoucher ? customer : supplier);
        // False because the dialog was cancelled and wrote no line; opening and rejecting the
        // picker does not count as a change.
        EXPECT_FALSE(EditSaleLine(nullptr, side, -1));
        EXPECT_TRUE(side.Lines().empty());
    }
}

// F12 in the kind opens the list with every kind in view, on both sides.
TEST_F(SaleLineEditorTest, TheKindListOpensWithRoomForItsRows)
{
    for (const int kind : {kSaleVoucher, kPurchaseVoucher}) {
        SCOPED_TRACE(kind);
        onModal<TfrmSaleItemEditor>([](TfrmSaleItemEditor* d) {
            d->eSaleType->setFocus();
            QCoreApplication::processEvents();
            QTest::keyClick(d->eSaleType, Qt::Key_F12);
            // Lets pending layout and show events finish, so that the row rectangles measured
            // below are final.
            QCoreApplication::processEvents();
            QListWidget* list = d->ListBox1;
            EXPECT_TRUE(list->isVisible());
            // Guards the loop below, which would pass without checking anything if the list were
            // empty.
            EXPECT_GE(list->count(), 3);
            // Each row's full rectangle must lie inside the viewport, so a row cut off at the edge
            // fails as well as one out of view.
            for (int r = 0; r < list->count(); ++r)
                EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(r))))
                    << list->item(r)->text().toStdString();
            d->btnCancel->click();
        });
        TVoucherDocument side(kind, day(2));
        side.SetPartner(kind == kSaleVoucher ? customer : supplier);
        EditSaleLine(nullptr, side, -1);
    }
}

// Opened from a scanned code: a single match is taken without the picker and priced by the
// scan's kind; the item's own price for a list kind.
TEST_F(SaleLineEditorTest, OpenedFromABarcodeTakesTheItemAndItsPrice)
{
    // The first field is the price kind the scan asks for, the last the kind the line ends up
    // with. Asking for the last price gives 1,200 and records the kind of that earlier sale;
    // asking for retail gives 1,500 and keeps its own kind.
    struct Case
    {
        QString priceType;
        QString price, kind;
    } cases[] = {{"소매가", "1500", "소매가"}, {"최종단가", "1200", "도매가"}};
    for (const Case& c : cases) {
        onModal<TfrmSaleItemEditor>([&c](TfrmSaleItemEditor* d) {
            EXPECT_EQ(d->eItem->text(), QStringLiteral("볼트"));
            EXPECT_EQ(d->eUnitPrice->text(), c.price);
            d->actSaveAndClose->trigger();
        });
        TVoucherDocument scanned(kSaleVoucher, day(2));
        scanned.SetPartner(customer);
        EXPECT_TRUE(EditSaleLine(nullptr, scanned, -1, {false, QStringLiteral("880-1"), c.priceType}));
        ASSERT_EQ(scanned.Lines().size(), 1u);
        EXPECT_EQ(scanned.Lines()[0].PriceType, c.kind);
    }
}

TEST_F(SaleLineEditorTest, DeleteAsksThenRemovesOrMarks)
{
    const PostedVoucher v = postSale(day(2), customer, {line(itemA, 1, 900)});
    TVoucherDocument stored = TVoucherDocument::Load(v.TransactId);
    // Gives the document one line loaded from the database at index 0 and one that was never saved
    // at index 1, since deleting treats them differently.
    stored.AddLine(line(itemB, 1, 500));
    // Prepares the reply for the next message box, so it is called again ahead of each deletion.
    const auto answer = [](QMessageBox::StandardButton b) {
        onModal<QMessageBox>([b](QMessageBox* m) { m->button(b)->click(); });
    };
    answer(QMessageBox::No);
    EXPECT_FALSE(DeleteSaleLine(nullptr, stored, 1));
    answer(QMessageBox::Yes);
    // The unsaved line disappears from the document. The stored line deleted next stays in the
    // list, marked as deleted, which is why one line remains at the end.
    EXPECT_TRUE(DeleteSaleLine(nullptr, stored, 1));
    answer(QMessageBox::Yes);
    EXPECT_TRUE(DeleteSaleLine(nullptr, stored, 0));
    ASSERT_EQ(stored.Lines().size(), 1u);
    EXPECT_EQ(stored.Lines()[0].State, TVoucherLine::Deleted);
}

// Both memos are held to their byte limits; Cancel leaves both as they were.
TEST_F(SaleLineEditorTest, MemosKeepTheirByteLimits)
{
    QString slip = QStringLiteral("원래 메모");
    QString sale = QStringLiteral("명세서");
    onModal<TfrmRemarkSale>([](TfrmRemarkSale* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("메모사항"));
        EXPECT_EQ(d->eRemark->toPlainText(), QStringLiteral("원래 메모"));
        d->eRemark->clear();
        // The limit works out at 100 bytes with two for each Hangul syllable: 50 of the 60 fit.
        // With an "a" in front, 50 syllables would need 101 bytes, so one is dropped whole and 49
        // remain. Inserting and setting the text are both held to it.
        d->eRemark->insertPlainText(QString(60, QChar(0xAC00)));
        EXPECT_EQ(d->eRemark->toPlainText(), QString(50, QChar(0xAC00)));
        d->eRemark->setPlainText(QStringLiteral("a") + QString(50, QChar(0xAC00)));
        EXPECT_EQ(d->eRemark->toPlainText(), QStringLiteral("a") + QString(49, QChar(0xAC00)));
        d->PageControl1->setCurrentIndex(1);
        d->eRemarkSale->clear();
        // Typed key by key, so the limit of 200 applies while typing; the last five keys have no
        // effect.
        QTest::keyClicks(d->eRemarkSale, QString(205, u'x'));
        EXPECT_EQ(d->eRemarkSale->text(), QString(200, u'x'));
        // Return in the single-line memo must not close the dialog; the OK button does that.
        QTest::keyClick(d->eRemarkSale, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        d->btnOk->click();
    });
    EXPECT_TRUE(EditSaleRemarks(nullptr, slip, sale));
    EXPECT_EQ(slip, QStringLiteral("a") + QString(49, QChar(0xAC00)));
    EXPECT_EQ(sale, QString(200, u'x'));

    onModal<TfrmRemarkSale>([](TfrmRemarkSale* d) {
        // Both memos are changed before Escape, yet the call returns false and the caller's text
        // is not overwritten.
        d->eRemark->setPlainText(QStringLiteral("바뀜"));
        d->eRemarkSale->setText(QStringLiteral("바뀜"));
        QTest::keyClick(d->eRemarkSale, Qt::Key_Escape);
    });
    EXPECT_FALSE(EditSaleRemarks(nullptr, slip, sale));
    EXPECT_EQ(sale, QString(200, u'x'));
}

// The rate takes only the keys of a number; a lone "-" is refused with a message, 0 changes
// nothing, and a rate adjusts the current line and the selected ones once each.
TEST_F(SaleLineEditorTest, PriceAdjustmentAsksTheRate)
{
    doc.AddLine(line(itemA, 3, 1000));
    doc.AddLine(line(itemB, 1, 500));
    doc.AddLine(line(itemB, 1, 700));
    onModal<TfrmAdjustSalePrice>([](TfrmAdjustSalePrice* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("매출단가조정"));
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("0"));
        d->btnOk->click();
    });
    EXPECT_FALSE(AdjustSalePrices(nullptr, doc, 0, {}));

    onModal<TfrmAdjustSalePrice>([this](TfrmAdjustSalePrice* d) {
        d->Edit1->clear();
        // The minus sign is accepted as a key because it can begin a number, so the check for a
        // complete number has to happen on Return.
        QTest::keyClicks(d->Edit1, QStringLiteral("-"));
        QTest::keyClick(d->Edit1, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        // One notice in all, so the rate of 0 confirmed earlier raised none.
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].caption, QStringLiteral("매출단가조정"));
        d->Edit1->clear();
        QTest::keyClicks(d->Edit1, QStringLiteral("1x0"));
        EXPECT_EQ(d->Edit1->text(), QStringLiteral("10"));
        QTest::keyClick(d->Edit1, Qt::Key_Return);
    });
    // Index 2 is both the current line and a selected one. Its price goes from 700 to 630; a
    // second pass would have made it 567.
    EXPECT_TRUE(AdjustSalePrices(nullptr, doc, 2, {0, 2}));
    // A rate of 10 lowers the price by 10 percent: 1,000 becomes 900, three of them 2,700, and the
    // tax 270. The line at index 1 is neither current nor selected and keeps its 500.
    EXPECT_EQ(doc.Lines()[0].UnitPrice, won(900));
    EXPECT_EQ(doc.Lines()[0].SupplyPrice, won(2700));
    EXPECT_EQ(doc.Lines()[0].Tax, won(270));
    EXPECT_EQ(doc.Lines()[1].UnitPrice, won(500));
    EXPECT_EQ(doc.Lines()[2].UnitPrice, won(630));

    onModal<TfrmAdjustSalePrice>([](TfrmAdjustSalePrice* d) {
        // A rate of 50 would change the price of 500, so the unchanged value after Cancel shows
        // that the rate was discarded.
        d->Edit1->setText(QStringLiteral("50"));
        d->btnCancel->click();
    });
    EXPECT_FALSE(AdjustSalePrices(nullptr, doc, 1, {}));
    EXPECT_EQ(doc.Lines()[1].UnitPrice, won(500));
}
