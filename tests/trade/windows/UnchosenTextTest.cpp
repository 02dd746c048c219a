#include "ModalDriver.h"
#include "trade/windows/VoucherWindowsTest.h"

#include "trade/MoneyVoucherEditor.h"
#include "trade/PurchaseEditor.h"
#include "trade/QuoteEditor.h"
#include "trade/SaleEditor.h"
#include "trade/SaleLineEditor.h"
#include "trade/TaxTypePicker.h"
#include "trade/rules/Quotes.h"

#include "masters/Pickers.h"
#include "shell/common/Widgets.h"

#include "data/Settings.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

// A code or name typed into a box where a record is chosen, and never chosen: no save of the
// window stores the document without it, whichever way the save is asked for. The user is told
// which box, the focus goes there, and choosing the record (or emptying the box) lets the save go.

namespace {

class UnchosenTextTest : public VoucherWindowsTest
{
protected:
    void SetUp() override
    {
        VoucherWindowsTest::SetUp();
        notifier.onChoice = [this](const QString&) { return answer; };
    }

    static int64_t count(const char* sql) { return QueryInteger(TSQLStatement(QString::fromUtf8(sql))); }
    // Typed as the user types, over what the box held (Hangul too, which keyClicks cannot send).
    static void typeOver(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Every picker chooses this row of its kind, and cancels any other.
    static void pickerChooses(PickerKind kind, int64_t id)
    {
        SetPickerStandIn([kind, id](PickerKind asked, const QString&, const PickerQuery&) { return asked == kind ? id : 0; });
    }
    // The last message named the box and what was typed in it.
    void expectToldAbout(const QString& caption, const QString& typed) const
    {
        ASSERT_FALSE(notifier.notices.empty());
        EXPECT_TRUE(notifier.notices.back().text.startsWith(
            QStringLiteral("%1 칸에 입력한 \"%2\"").arg(caption, typed)))
            << notifier.notices.back().text.toStdString();
    }

    Notifier::Answer answer = Notifier::Answer::Yes;
};

enum class SaveWay { F11, CtrlS, SaveButton, SaveNewButton, EscapeYes };

// Asks the window to save the way the user would; true when the way closes the window once stored.
bool askToSave(TVoucherWindow* w, SaveWay way)
{
    QWidget* focus = w->focusWidget() ? w->focusWidget() : w;
    switch (way) {
    case SaveWay::F11:
    case SaveWay::CtrlS:
        // The save keys are the window's shortcuts, which answer in the active window only.
        QApplication::setActiveWindow(w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        if (way == SaveWay::F11)
            QTest::keyClick(focus, Qt::Key_F11);
        else
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        return true;
    case SaveWay::SaveButton: w->btnSave->click(); return true;
    case SaveWay::SaveNewButton: w->btnSaveNew->click(); return false;
    case SaveWay::EscapeYes: QTest::keyClick(focus, Qt::Key_Escape); return true;
    }
    return false;
}

const char* nameOf(SaveWay way)
{
    switch (way) {
    case SaveWay::F11: return "F11";
    case SaveWay::CtrlS: return "Ctrl+S";
    case SaveWay::SaveButton: return "저장후닫기";
    case SaveWay::SaveNewButton: return "저장후추가";
    case SaveWay::EscapeYes: return "Esc, 예";
    }
    return "";
}

constexpr SaveWay kSaveWays[] = {SaveWay::F11, SaveWay::CtrlS, SaveWay::SaveButton, SaveWay::SaveNewButton,
                                 SaveWay::EscapeYes};

} // namespace

// The sale, purchase, receipt and payment windows, each save way, the partner box and the employee
// box: a voucher with a line (or a settlement) is not stored while the box holds a typed name; once
// the record is chosen the same way stores it with that partner or employee.
TEST_F(UnchosenTextTest, EveryVoucherWindowKeepsItsPartyBoxesFromBeingDropped)
{
    const struct
    {
        const char* name;
        std::function<TVoucherWindow*()> open;
        int64_t partner;
        QString partnerCaption, employeeCaption;
    } windows[] = {
        {"sale", [] { return ShowSaleEditor(0, QDate(2025, 3, 5)); }, customer, QStringLiteral("매출하는 업체"),
         QStringLiteral("판매를 담당한 사원")},
        {"purchase", [] { return ShowPurchaseEditor(0, QDate(2025, 3, 5)); }, supplier, QStringLiteral("매입하는 업체"),
         QStringLiteral("매입을 담당한 사원")},
        {"receipt", [] { return ShowReceiveEditor(0, QDate(2025, 3, 5)); }, customer, QStringLiteral("수금한 거래처"),
         QStringLiteral("수금담당")},
        {"payment", [] { return ShowPayEditor(0, QDate(2025, 3, 5)); }, supplier, QStringLiteral("지급한 거래처"),
         QStringLiteral("지급담당")},
    };
    const int64_t clerk = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E02', '이사무')"));
    for (const auto& c : windows)
        for (const bool partnerBox : {true, false})
            for (const SaveWay way : kSaveWays) {
                SCOPED_TRACE(std::string(c.name) + (partnerBox ? " partner " : " employee ") + nameOf(way));
                QPointer<TVoucherWindow> w = c.open();
                ASSERT_FALSE(w.isNull());
                if (auto* items = qobject_cast<TVoucherEditor*>(w.data())) {
                    items->Document().AddLine(line(itemA, 1, 1000));
                    items->Changed = true;
                    items->LinesChanged();
                } else {
                    TSettlementLine cash;
                    cash.Kind = c.partner == customer ? kCashIn : kCashOut;
                    cash.Amount = won(1000);
                    w->Document().AddSettlement(cash);
                    w->ePayment->Show(w->Document());
                }
                if (!partnerBox) {
                    pickerChooses(PickerKind::BusiPart, c.partner);
                    QTest::keyClick(w->eCustomer, Qt::Key_F12);
                    ASSERT_EQ(w->Document().PartnerId(), c.partner);
                }
                QLineEdit* box = partnerBox ? w->eCustomer : w->eInCharge;
                const QString typed = partnerBox ? QStringLiteral("한빛") : QStringLiteral("이사");
                typeOver(box, typed);
                const int64_t stored = count("select count(*) from transactlog");
                const size_t told = notifier.notices.size();

                askToSave(w, way);
                settle();
                ASSERT_FALSE(w.isNull());
                EXPECT_TRUE(w->isVisible());
                EXPECT_EQ(count("select count(*) from transactlog"), stored);
                EXPECT_EQ(notifier.notices.size(), told + 1);
                expectToldAbout(partnerBox ? c.partnerCaption : c.employeeCaption, typed);
                EXPECT_EQ(w->focusWidget(), box);

                pickerChooses(partnerBox ? PickerKind::BusiPart : PickerKind::Employee, partnerBox ? c.partner : clerk);
                QTest::keyClick(box, Qt::Key_F12);
                const bool closes = askToSave(w, way);
                settle();
                EXPECT_EQ(w.isNull(), closes);
                ASSERT_EQ(count("select count(*) from transactlog"), stored + 1);
                DataSet row = OpenDataSet(
                    TSQLStatement("select busipartid, inchargeid from transactlog order by pkid desc limit 1"));
                EXPECT_EQ(row.AsInt64(0), c.partner);
                if (!partnerBox) {
                    EXPECT_EQ(row.AsInt64(1), clerk);
                }
                if (!w.isNull()) {
                    w->CloseWithoutAsking = true;
                    w->close();
                    settle();
                }
            }
}

// A barcode typed into the sale's or the purchase's barcode row is taken by Enter, which empties
// the box; a save before Enter is refused naming the row, and after Enter the voucher holds what
// the code named. Emptying the box lets the save go as the window shows it.
TEST_F(UnchosenTextTest, ABarcodeNeverEnteredIsNotDroppedAtASave)
{
    const int64_t other = partner(QStringLiteral("다른 상회"), QStringLiteral("매출매입처"));
    ExecSQL(TSQLStatement("update busipart set barcode='P-77' where pkid=:p:").SetInt64("p", other));
    ExecSQL(TSQLStatement("update item set barcode='I-88' where pkid=:i:").SetInt64("i", itemB));
    // Priced from the item, a scanned line needs no dialog.
    BarcodeSalePriceType = BarcodePurchasePriceType = QStringLiteral("소매가");
    const struct
    {
        const char* name;
        std::function<TVoucherEditor*()> open;
        int64_t partner;
    } windows[] = {
        {"sale", [] { return ShowSaleEditor(0, QDate(2025, 3, 5)); }, customer},
        {"purchase", [] { return ShowPurchaseEditor(0, QDate(2025, 3, 5)); }, supplier},
    };
    for (const auto& c : windows)
        for (const bool partnerCode : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (partnerCode ? " partner code" : " item code"));
            QPointer<TVoucherEditor> w = c.open();
            ASSERT_FALSE(w.isNull());
            TBusiPartRecord r;
            ASSERT_TRUE(ReadBusiPartById(c.partner, r));
            w->SetPartner(r);
            w->Document().AddLine(line(itemA, 1, 1000));
            w->LinesChanged();
            QLineEdit* box = partnerCode ? w->eBpBarcode : w->eItemBarcode;
            const QString code = partnerCode ? QStringLiteral("P-77") : QStringLiteral("I-88");
            typeOver(box, code);
            const int64_t stored = count("select count(*) from transactlog");

            w->btnSave->click();
            settle();
            ASSERT_FALSE(w.isNull());
            EXPECT_EQ(count("select count(*) from transactlog"), stored);
            expectToldAbout(partnerCode ? QStringLiteral("거래처 (바코드)") : QStringLiteral("상품 (바코드)"), code);
            EXPECT_EQ(w->focusWidget(), box);

            QTest::keyClick(box, Qt::Key_Return);
            EXPECT_TRUE(box->text().isEmpty());
            w->btnSave->click();
            settle();
            ASSERT_TRUE(w.isNull());
            const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
            EXPECT_EQ(QueryInteger(TSQLStatement("select busipartid from transactlog where pkid=:t:").SetInt64("t", t)),
                      partnerCode ? other : c.partner);
            EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from inventorytrack where transactid=:t:").SetInt64("t", t)),
                      partnerCode ? 1 : 2);
        }

    QPointer<TVoucherEditor> w = ShowSaleEditor(0, QDate(2025, 3, 5));
    w->Document().AddLine(line(itemA, 1, 1000));
    w->LinesChanged();
    typeOver(w->eItemBarcode, QStringLiteral("I-8"));
    w->eItemBarcode->selectAll();
    QTest::keyClick(w->eItemBarcode, Qt::Key_Delete);
    const int64_t stored = count("select count(*) from transactlog");
    w->btnSave->click();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(count("select count(*) from transactlog"), stored + 1);
}

// The sale's and the purchase's line dialog: an item chosen and then typed over, or its
// specification typed over, is no longer the line's item. Neither "저장후추가" nor "저장후닫기"
// writes the line while the box holds the typed text; the item chosen again is the one stored.
TEST_F(UnchosenTextTest, TheLineDialogNeverWritesTheItemItsBoxNoLongerShows)
{
    const struct
    {
        const char* name;
        std::function<TVoucherEditor*()> open;
        const char* newLine;
        QString itemCaption;
    } windows[] = {
        {"sale", [] { return ShowSaleEditor(0, QDate(2025, 3, 5)); }, "actNewSaleItem", QStringLiteral("매출되는 상품")},
        {"purchase", [] { return ShowPurchaseEditor(0, QDate(2025, 3, 5)); }, "actNewPurchaseItem",
         QStringLiteral("매입되는 상품")},
    };
    ExecSQL(TSQLStatement("update item set subitemname='M10' where pkid=:i:").SetInt64("i", itemA));
    for (const auto& c : windows)
        for (const bool specBox : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (specBox ? " specification" : " item"));
            QPointer<TVoucherEditor> w = c.open();
            ASSERT_FALSE(w.isNull());
            TBusiPartRecord r;
            ASSERT_TRUE(ReadBusiPartById(customer, r));
            w->SetPartner(r);
            bool ran = false;
            onModal<TfrmSaleItemEditor>([&](TfrmSaleItemEditor* d) {
                ran = true;
                pickerChooses(PickerKind::Item, itemA);
                QTest::keyClick(d->eItem, Qt::Key_F12);
                ASSERT_EQ(d->eSubItem->text(), QStringLiteral("M10"));
                QLineEdit* box = specBox ? d->eSubItem : d->eItem;
                const QString typed = specBox ? QStringLiteral("M12") : QStringLiteral("너트");
                typeOver(box, typed);
                for (QPushButton* save : {d->btnSaveAndNew, d->btnSaveAndClose}) {
                    save->click();
                    EXPECT_TRUE(d->isVisible());
                    expectToldAbout(specBox ? QStringLiteral("규격") : c.itemCaption, typed);
                    EXPECT_EQ(d->focusWidget(), box);
                }
                EXPECT_TRUE(w->Document().Lines().empty());
                // Emptied, the box holds no item at all.
                box->selectAll();
                QTest::keyClick(box, Qt::Key_Delete);
                d->btnSaveAndClose->click();
                EXPECT_TRUE(d->isVisible());
                EXPECT_TRUE(w->Document().Lines().empty());
                pickerChooses(PickerKind::Item, itemB);
                QTest::keyClick(d->eItem, Qt::Key_F12);
                d->btnSaveAndClose->click();
                EXPECT_FALSE(d->isVisible());
                if (d->isVisible())
                    d->reject();
            });
            w->findChild<QAction*>(QString::fromLatin1(c.newLine))->trigger();
            ASSERT_TRUE(ran);
            w->btnSave->click();
            settle();
            ASSERT_TRUE(w.isNull());
            const int64_t t = QueryInteger(TSQLStatement("select max(pkid) from transactlog"));
            EXPECT_EQ(QueryInteger(TSQLStatement("select itemid from inventorytrack where transactid=:t:").SetInt64("t", t)),
                      itemB);
        }
}

// The quotation's customer may be a name alone: typed over the chosen customer it is stored and
// priced as that name, never with the former customer's id or last prices. So is a line's item.
TEST_F(UnchosenTextTest, AQuotationTypedOverItsChoicesKeepsNoFormerId)
{
    postSale(QDate(2025, 3, 1), customer, {line(itemA, 1, 1200)});
    const struct
    {
        const char* name;
        bool typedOver;
        int64_t customerId;
        QString customerName, price, itemName;
        int64_t itemId;
    } cases[] = {
        {"chosen", false, customer, QStringLiteral("한빛's 상사"), QStringLiteral("1200"), QStringLiteral("볼트"), itemA},
        {"typed over", true, 0, QStringLiteral("새 고객"), QStringLiteral("0"), QStringLiteral("볼트 특주"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQuote q;
        q.Entered = QDate(2025, 3, 14);
        TfrmQuoteEditor e(q);
        e.show();
        pickerChooses(PickerKind::BusiPart, customer);
        e.btnCustomer->click();
        if (c.typedOver)
            typeOver(e.eCustomer, c.customerName);
        onModal<TfrmQuoteItemEditor>([&](TfrmQuoteItemEditor* d) {
            pickerChooses(PickerKind::Item, itemA);
            QTest::keyClick(d->eItem, Qt::Key_F12);
            EXPECT_EQ(d->eUnitPrice->text(), c.price);
            if (c.typedOver)
                typeOver(d->eItem, c.itemName);
            d->btnSaveAndClose->click();
        });
        e.AppendItem();
        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TQuote stored = LoadQuote(e.Quote().QuoteNo);
        EXPECT_EQ(stored.CustomerId, c.customerId);
        EXPECT_EQ(stored.CustomerName, c.customerName);
        ASSERT_EQ(stored.Lines.size(), 1u);
        EXPECT_EQ(stored.Lines[0].ItemId, c.itemId);
        EXPECT_EQ(stored.Lines[0].ItemName, c.itemName);
    }
}

// The quotation's 부가세 box only searches its picker: a typed text never chosen stops both ways
// of storing (저장, and 견적서 인쇄 answered 예); the handling chosen is the one stored.
TEST_F(UnchosenTextTest, AQuotationIsNotStoredWhileItsVatBoxHoldsATypedText)
{
    TQuote q;
    q.Entered = QDate(2025, 3, 14);
    TQuoteLine l;
    l.ItemId = itemA;
    l.ItemName = QStringLiteral("볼트");
    l.Quantity = won(10);
    l.UnitPrice = won(1100);
    PriceQuoteLine(l, q.TaxType);
    q.Lines.push_back(l);
    RenumberQuoteLines(q.Lines);
    SumQuoteTotals(q);
    TfrmQuoteEditor e(q);
    e.show();
    typeOver(e.eTaxType, QStringLiteral("포함"));

    e.btnSave->click();
    EXPECT_TRUE(e.isVisible());
    expectToldAbout(QStringLiteral("부가세"), QStringLiteral("포함"));
    EXPECT_EQ(e.focusWidget(), e.eTaxType);
    notifier.answers = {true};
    // A preview would mean it was stored: it is closed, and the test fails.
    QTimer::singleShot(0, [] {
        if (QWidget* top = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "printed " << top->metaObject()->className();
            top->close();
        }
    });
    e.PrintQuote();
    QCoreApplication::processEvents();
    expectToldAbout(QStringLiteral("부가세"), QStringLiteral("포함"));
    EXPECT_EQ(count("select count(*) from quote"), 0);

    onModal<TfrmSelectTaxType>([](TfrmSelectTaxType* d) {
        EXPECT_EQ(d->CurrentCode(), 2); // the typed text found "부가세포함"
        d->btnSelect->click();
    });
    QTest::keyClick(e.eTaxType, Qt::Key_F12);
    EXPECT_EQ(e.eTaxType->text(), QStringLiteral("부가세포함"));
    e.btnSave->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(QueryInteger(TSQLStatement("select taxtype from quote")), 2);
    EXPECT_EQ(QueryCurrency(TSQLStatement("select amount from quote")), won(11000));
}

// An edit undone with Ctrl+Z puts the chosen name back into the box and, as Qt
// counts it, leaves the box unmodified; the edit itself dropped the choice. The window then shows
// the partner (or employee) chosen and must store that one, or refuse: never none.
TEST_F(UnchosenTextTest, AnEditUndoneInAPartyBoxStoresWhatTheBoxShows)
{
    const int64_t clerk = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E02', '이사무')"));
    for (const bool partnerBox : {true, false}) {
        SCOPED_TRACE(partnerBox ? "partner box" : "employee box");
        QPointer<TVoucherEditor> w = ShowSaleEditor(0, QDate(2025, 3, 5));
        ASSERT_FALSE(w.isNull());
        pickerChooses(PickerKind::BusiPart, customer);
        QTest::keyClick(w->eCustomer, Qt::Key_F12);
        pickerChooses(PickerKind::Employee, clerk);
        QTest::keyClick(w->eInCharge, Qt::Key_F12);
        w->Document().AddLine(line(itemA, 1, 1000));
        w->Changed = true;
        w->LinesChanged();
        QLineEdit* box = partnerBox ? w->eCustomer : w->eInCharge;
        const QString shown = box->text();
        ASSERT_FALSE(shown.isEmpty());
        box->setFocus();
        box->end(false);
        QTest::keyClicks(box, QStringLiteral("x"));
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(box->text(), shown);
        const int64_t stored = count("select count(*) from transactlog");

        w->btnSave->click();
        settle();
        if (w.isNull()) {
            ASSERT_EQ(count("select count(*) from transactlog"), stored + 1);
            DataSet row = OpenDataSet(
                TSQLStatement("select busipartid, inchargeid from transactlog order by pkid desc limit 1"));
            EXPECT_EQ(row.AsInt64(0), customer) << "the window showed " << shown.toStdString();
            EXPECT_EQ(row.AsInt64(1), clerk) << "the window showed " << shown.toStdString();
        } else {
            EXPECT_EQ(count("select count(*) from transactlog"), stored);
            w->CloseWithoutAsking = true;
            w->close();
            settle();
        }
    }
}

// A quotation line's item chosen and its specification typed over: the quotation
// prints the typed specification, and the sale made from the quotation must not sell the chosen
// item's other specification in its place.
TEST_F(UnchosenTextTest, AQuotationLineWhoseSpecificationIsTypedOverSellsNoOtherSpecification)
{
    ExecSQL(TSQLStatement("update item set subitemname='M10' where pkid=:i:").SetInt64("i", itemA));
    TQuote q;
    q.Entered = QDate(2025, 3, 14);
    TfrmQuoteEditor e(q);
    e.show();
    onModal<TfrmQuoteItemEditor>([&](TfrmQuoteItemEditor* d) {
        pickerChooses(PickerKind::Item, itemA);
        QTest::keyClick(d->eItem, Qt::Key_F12);
        ASSERT_EQ(d->eSubItem->text(), QStringLiteral("M10"));
        typeOver(d->eSubItem, QStringLiteral("M12"));
        d->btnSaveAndClose->click();
    });
    e.AppendItem();
    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    const TQuote stored = LoadQuote(e.Quote().QuoteNo);
    ASSERT_EQ(stored.Lines.size(), 1u);
    EXPECT_EQ(stored.Lines[0].SubItemName, QStringLiteral("M12"));
    EXPECT_EQ(stored.Lines[0].ItemId, 0) << "a typed-over line keeps the former item's id";
    for (const TVoucherLine& l : QuoteSaleLines(stored))
        EXPECT_EQ(l.SubItemName, QStringLiteral("M12")) << "the sale from the quotation sells another specification";
}

// the line dialog's item typed over and undone writes no line.
TEST_F(UnchosenTextTest, AnEditUndoneInTheLineDialogWritesNoLine)
{
    QPointer<TVoucherEditor> w = ShowSaleEditor(0, QDate(2025, 3, 5));
    bool ran = false;
    onModal<TfrmSaleItemEditor>([&](TfrmSaleItemEditor* d) {
        ran = true;
        pickerChooses(PickerKind::Item, itemA);
        QTest::keyClick(d->eItem, Qt::Key_F12);
        const QString shown = d->eItem->text();
        d->eItem->setFocus();
        d->eItem->end(false);
        QTest::keyClicks(d->eItem, QStringLiteral("x"));
        QTest::keyClick(d->eItem, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d->eItem->text(), shown);
        d->btnSaveAndClose->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(w->Document().Lines().empty());
        d->reject();
    });
    w->findChild<QAction*>(QStringLiteral("actNewSaleItem"))->trigger();
    EXPECT_TRUE(ran);
    w->CloseWithoutAsking = true;
    w->close();
    settle();
}
