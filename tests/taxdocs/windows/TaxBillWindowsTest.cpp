#include "ModalDriver.h"
#include "data/PostingFixture.h"

#include "data/Closing.h"
#include "data/Deletion.h"
#include "data/IniFile.h"
#include "data/Upgrade.h"
#include "data/StockVouchers.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "masters/PickerWindows.h"
#include "shell/common/GridLayout.h"
#include "taxdocs/PublishTaxBill.h"
#include "taxdocs/TaxBillEditor.h"
#include "taxdocs/TaxbillPreview.h"
#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillLayout.h"
#include "taxdocs/rules/TaxBillFromSales.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

// A bill's line as its cells, so a failed comparison says which cell differs.
inline void PrintTo(const TTaxBillItemLine& l, std::ostream* os)
{
    *os << QStringList{l.Month, l.Date, l.Name, l.Quantity, l.UnitPrice, l.Price, l.Tax}.join(u'|').toStdString();
}

namespace {

class TaxBillWindowsTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ExecSQL(TSQLStatement("update busipart set legalname='(주)한빛상사', orn='123-45-67890' where pkid=:p:")
                    .SetInt64("p", customer));
    }

    static void choosePartner(int64_t id)
    {
        onModal<TfrmSelectMaster>([id](TfrmSelectMaster* p) { ChoosePickerRow(p, id); });
    }

    static void setCell(QTableWidget* grid, int row, int column, const QString& text)
    {
        grid->item(row, column)->setText(text);
    }

    static void enterIn(TfrmTaxBillEditor& e, int row, int column)
    {
        e.eItem->setCurrentCell(row, column);
        QTest::keyClick(e.eItem, Qt::Key_Return);
    }

    static QString cell(TfrmTaxBillEditor& e, int row, int column) { return e.eItem->item(row, column)->text(); }

    // A text typed into a cell of the grid, and how the cell is left.
    enum class Leave { Tab, Mouse, Enter };
    struct Typed
    {
        int row, column;
        const char* text;
        Leave leave;
    };

    // Types each text into its cell's editor as a user does and leaves the cell as told (a mouse
    // click on the last row's month).
    static void typeCells(TfrmTaxBillEditor& e, const std::vector<Typed>& cells)
    {
        for (const Typed& t : cells) {
            // A Tab opens the next cell's editor; moving elsewhere closes it.
            const bool openByTab = e.eItem->currentRow() == t.row && e.eItem->currentColumn() == t.column
                && e.eItem->viewport()->isAncestorOf(QApplication::focusWidget());
            if (!openByTab) {
                e.eItem->setCurrentCell(t.row, t.column);
                e.eItem->editItem(e.eItem->item(t.row, t.column));
            }
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QString::fromLatin1(t.text));
            if (t.leave == Leave::Mouse) {
                const QRect elsewhere = e.eItem->visualItemRect(e.eItem->item(3, kColMonth));
                QTest::mouseClick(e.eItem->viewport(), Qt::LeftButton, {}, elsewhere.center());
            } else {
                QTest::keyClick(editor, t.leave == Leave::Tab ? Qt::Key_Tab : Qt::Key_Return);
            }
        }
    }

    // A new typed bill, shown on its lines' page.
    static void openTypedLines(TfrmTaxBillEditor& e)
    {
        e.InitNewTaxBill();
        e.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        e.ePubType->button(kPubTyped)->click();
        e.PageControl1->setCurrentIndex(3);
    }

    // A new bill from sales, published on `published`: the customer's sales of the period listed.
    void listSales(TfrmTaxBillEditor& e, const QDate& published, const QDate& from, const QDate& to)
    {
        e.InitNewTaxBill();
        e.show();
        e.ePublished->setDate(published);
        e.PageControl1->setCurrentIndex(1);
        choosePartner(customer);
        e.btnFindCustomer->click();
        e.eSaleDate1->setDate(from);
        e.eSaleDate2->setDate(to);
        e.PageControl1->setCurrentIndex(2);
    }

    static int64_t count(const QString& sql) { return QueryInteger(TSQLStatement(sql)); }

    // The sale's first line given another quantity, its amounts following, as the sale window stores it.
    static void setFirstQuantity(TVoucherDocument& doc, int64_t quantity)
    {
        TVoucherLine l = doc.Lines()[0];
        l.Quantity = won(quantity);
        doc.ChangeLine(0, l);
    }

    static void saveFirstQuantity(int64_t sale, int64_t quantity)
    {
        TVoucherDocument doc = TVoucherDocument::Load(sale);
        setFirstQuantity(doc, quantity);
        save(doc);
    }

    // The first two sales listed ticked, their lines made as itemType makes them, and the bill saved
    // from the content page.
    static void saveFirstTwoTicked(TfrmTaxBillEditor& e, int itemType)
    {
        e.eSaleList->item(0)->setCheckState(Qt::Checked);
        e.eSaleList->item(1)->setCheckState(Qt::Checked);
        e.eItemType->setCurrentIndex(itemType);
        emit e.eItemType->activated(itemType);
        e.PageControl1->setCurrentIndex(3);
        e.btnSave->click();
    }

    // A bill from the customer's two sales of the day, both ticked, saved from the content page.
    int64_t billOfBoth(const QDate& d, int itemType = kItemsCombined)
    {
        TfrmTaxBillEditor e;
        listSales(e, d, d, d);
        EXPECT_EQ(e.eSaleList->count(), 2);
        saveFirstTwoTicked(e, itemType);
        EXPECT_EQ(e.result(), QDialog::Accepted);
        return e.TaxBillId;
    }

    // A bill of the customer's sales of the 3rd and 4th (2,000 each), reopened in `again` with its
    // period narrowed to the 3rd on the sales page: the list read again, no lines built. Returns
    // the sale of the 4th, which the narrowed period leaves out.
    int64_t reopenNarrowed(TfrmTaxBillEditor& again, int64_t& id)
    {
        const int64_t later = postSale(day(4), customer, {line(itemA, 1, 2000)}).TransactId;
        postSale(day(3), customer, {line(itemB, 1, 2000)});
        TfrmTaxBillEditor e;
        listSales(e, day(4), day(3), day(4));
        EXPECT_EQ(e.eSaleList->count(), 2);
        saveFirstTwoTicked(e, kItemsCombined);
        EXPECT_EQ(e.result(), QDialog::Accepted);
        id = e.TaxBillId;
        again.LoadTaxBill(id);
        again.show();
        again.PageControl1->setCurrentIndex(2);
        again.eSaleDate2->setDate(day(3));
        return later;
    }

    // March closed with the later vouchers kept, the place reopened after it.
    void closeMarch()
    {
        // Costed, as the closing asks, and the place left to it.
        ExecSQL(TSQLStatement("update inventorytrack set stockvaluestate = 0"));
        place.db().Close();
        ClosingRequest request;
        request.Folder = place.folder();
        request.Year = 2025;
        request.Month = 3;
        const ClosingResult closed = ClosePeriod(request);
        place.db().Open(place.file());
        ASSERT_TRUE(closed.Ok) << closed.Message.toStdString();
    }

    static int64_t linkOf(int64_t t)
    {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", t));
    }


    static QString thisMonth() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM")); }

    static int64_t storeBill(const QString& number, const QString& published, int64_t total, const QString& name)
    {
        TTaxBill b;
        b.TaxBillNo = number;
        b.Published = published;
        b.Items[0].Name = QStringLiteral("용역");
        b.Items[0].Price = QString::number(total);
        b.RName = name;
        SaveTaxBill(b);
        return b.PKId;
    }

    RecordingNotifier notices;
};

TEST_F(TaxBillWindowsTest, TypedBillIsComputedOnEnterAndSaved)
{
    TfrmTaxBillEditor e;
    e.InitNewTaxBill();
    e.show();
    // A new bill starts as one built from sales, claiming, VAT 부가세별도 ~ 부가세포함, next number.
    EXPECT_EQ(e.PubType(), kPubFromSales);
    EXPECT_EQ(e.ePaymentType->checkedId(), kPaymentClaim);
    EXPECT_EQ(e.eTaxType1->currentIndex(), kVatAdded);
    EXPECT_EQ(e.eTaxType2->currentIndex(), kVatIncluded);
    EXPECT_EQ(e.eTaxBillNo0->text() + e.eTaxBillNo1->text(), thisMonth() + QStringLiteral("-0001"));

    e.ePubType->button(kPubTyped)->click();
    EXPECT_FALSE(e.PageControl1->isTabVisible(2));
    e.PageControl1->setCurrentIndex(1);
    choosePartner(customer);
    e.btnFindCustomer->click();
    EXPECT_EQ(e.eRName->text(), QStringLiteral("(주)한빛상사"));

    e.PageControl1->setCurrentIndex(3);
    setCell(e.eItem, 0, kColName, QStringLiteral("볼트||M8"));
    setCell(e.eItem, 0, kColQuantity, QStringLiteral("3"));
    setCell(e.eItem, 0, kColUnitPrice, QStringLiteral("1,000"));
    setCell(e.eItem, 1, kColName, QStringLiteral("운반비"));
    setCell(e.eItem, 1, kColPrice, QStringLiteral("500"));
    enterIn(e, 0, kColUnitPrice);
    EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("3,000"));
    EXPECT_EQ(cell(e, 0, kColTax), QStringLiteral("300"));
    EXPECT_EQ(e.eItem->currentColumn(), kColPrice);
    // The row without a quantity keeps the supply typed in it, with the tax its cell gave it.
    EXPECT_EQ(cell(e, 1, kColPrice), QStringLiteral("500"));
    EXPECT_EQ(cell(e, 1, kColTax), QStringLiteral("50"));
    EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("3,850"));

    e.eTaxType->setCurrentIndex(kVatIncluded);
    emit e.eTaxType->activated(kVatIncluded);
    EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("2,727"));
    EXPECT_EQ(cell(e, 0, kColTax), QStringLiteral("273"));
    EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("3,227"));

    e.eRemark->setPlainText(QString(95, u'가'));
    EXPECT_EQ(e.eRemark->toPlainText().size(), kTaxBillRemarkLimit);
    e.btnSave->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    ASSERT_GT(e.TaxBillId, 0);

    const TTaxBill b = LoadTaxBill(e.TaxBillId);
    EXPECT_EQ(b.TaxBillNo, thisMonth() + QStringLiteral("-0001"));
    EXPECT_EQ(b.PubType, kPubTyped);
    EXPECT_EQ(b.ItemType, kItemsTyped);
    EXPECT_EQ(b.TaxType1, kVatIncluded);
    EXPECT_EQ(b.CustomerId, customer);
    EXPECT_EQ(b.SupplyPrice, won(3227));
    EXPECT_EQ(b.Tax, won(323));
    EXPECT_EQ(b.TotalPrice, won(3550));
    EXPECT_EQ(b.NumberOfBlank, 6);
    EXPECT_EQ(b.PubYear.size(), 2);
    EXPECT_EQ(b.Items[0].Quantity, QStringLiteral("3"));
    EXPECT_EQ(b.Items[1].Name, QStringLiteral("운반비"));
}

// Lines typed into a typed bill make its totals whatever key or click committed their cells, and the
// save stores those sums; every number shows grouped and right-aligned, and is stored without separators.
TEST_F(TaxBillWindowsTest, TypedLinesMakeTheTotalsWhateverCommitsTheirCells)
{
    struct Case
    {
        const char* name;
        std::vector<Typed> cells;
    };
    const std::vector<Case> cases = {
        {"Tab", {{0, kColPrice, "15000", Leave::Tab}, {0, kColTax, "1500", Leave::Tab},
                 {1, kColPrice, "20000", Leave::Tab}, {1, kColTax, "2000", Leave::Tab}}},
        {"mouse", {{0, kColPrice, "15000", Leave::Mouse}, {0, kColTax, "1500", Leave::Mouse},
                   {1, kColPrice, "20000", Leave::Mouse}, {1, kColTax, "2000", Leave::Mouse}}},
        {"a line added after an Enter", {{0, kColQuantity, "3", Leave::Tab}, {0, kColUnitPrice, "5000", Leave::Enter},
                                         {1, kColPrice, "20000", Leave::Tab}, {1, kColTax, "2000", Leave::Mouse}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTaxBillEditor e;
        ASSERT_NO_FATAL_FAILURE(openTypedLines(e));
        typeCells(e, c.cells);
        EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("15,000"));
        EXPECT_EQ(cell(e, 1, kColPrice), QStringLiteral("20,000"));
        EXPECT_EQ(cell(e, 1, kColTax), QStringLiteral("2,000"));
        for (int column = kColQuantity; column <= kColTax; ++column)
            EXPECT_EQ(e.eItem->item(1, column)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter)) << column;
        EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("35,000"));
        EXPECT_EQ(e.lblTax->text(), QStringLiteral("3,500"));
        EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("38,500"));

        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill b = LoadTaxBill(e.TaxBillId);
        EXPECT_EQ(b.SupplyPrice, won(35000));
        EXPECT_EQ(b.Tax, won(3500));
        EXPECT_EQ(b.TotalPrice, won(38500));
        EXPECT_EQ(b.NumberOfBlank, 5);
        EXPECT_EQ(b.Items[0].Price, QStringLiteral("15000"));
        EXPECT_EQ(b.Items[1].Tax, QStringLiteral("2000"));
    }
}

// A typed line comes out of its cell the same whichever key or click leaves it: its supply and tax
// whole won, its amounts from quantity × unit price; the stored totals are the sums of the lines the
// bill prints.
TEST_F(TaxBillWindowsTest, TypedLinesAreWholeWonAndFollowQuantityTimesPriceHoweverLeft)
{
    struct Line
    {
        const char* price;
        const char* tax;
    };
    struct Case
    {
        const char* name;
        std::vector<Typed> cells;
        std::vector<Line> stored; // rows 0, 1, …
        int64_t supply, tax;
    };
    const std::vector<Case> cases = {
        {"fractions left by Tab",
         {{0, kColPrice, "100.4", Leave::Tab}, {0, kColTax, "10.4", Leave::Tab},
          {1, kColPrice, "100.4", Leave::Tab}, {1, kColTax, "10.4", Leave::Tab}},
         {{"100", "10"}, {"100", "10"}}, 200, 20},
        {"fractions left by the mouse",
         {{0, kColPrice, "100.5", Leave::Mouse}, {0, kColTax, "10.5", Leave::Mouse},
          {1, kColPrice, "100.5", Leave::Mouse}, {1, kColTax, "10.5", Leave::Mouse}},
         {{"100", "10"}, {"100", "10"}}, 200, 20},
        {"quantity and unit price left by Tab",
         {{0, kColQuantity, "3", Leave::Tab}, {0, kColUnitPrice, "1,000", Leave::Tab},
          {1, kColQuantity, "2.5", Leave::Tab}, {1, kColUnitPrice, "333", Leave::Tab}},
         {{"3000", "300"}, {"832", "83"}}, 3832, 383},
        {"quantity and unit price left by the mouse",
         {{0, kColUnitPrice, "1000.5", Leave::Mouse}, {0, kColQuantity, "3", Leave::Mouse}},
         {{"3001", "300"}}, 3001, 300},
        {"Tab and the mouse between Enters",
         {{0, kColQuantity, "3", Leave::Tab}, {0, kColUnitPrice, "1000", Leave::Enter},
          {1, kColQuantity, "2", Leave::Tab}, {1, kColUnitPrice, "100.5", Leave::Tab},
          {2, kColTax, "9.9", Leave::Mouse}, {2, kColPrice, "100.4", Leave::Enter}},
         {{"3000", "300"}, {"201", "20"}, {"100", "10"}}, 3301, 330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTaxBillEditor e;
        ASSERT_NO_FATAL_FAILURE(openTypedLines(e));
        typeCells(e, c.cells);
        EXPECT_EQ(e.lblSupplyPrice->text(), FormatAmount(won(c.supply), 0));
        EXPECT_EQ(e.lblTotalPrice->text(), FormatAmount(won(c.supply + c.tax), 0));

        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill b = LoadTaxBill(e.TaxBillId);
        Money printedSupply, printedTax;
        for (size_t r = 0; r < b.Items.size(); ++r) {
            SCOPED_TRACE(r);
            const Line expected = r < c.stored.size() ? c.stored[r] : Line{"", ""};
            EXPECT_EQ(b.Items[r].Price, QString::fromLatin1(expected.price));
            EXPECT_EQ(b.Items[r].Tax, QString::fromLatin1(expected.tax));
            // What the bill prints in the line's cells.
            const auto printed = [](const QString& stored) {
                return CellAmount(TaxBillPriceCell(stored)).value_or(Money());
            };
            printedSupply += printed(b.Items[r].Price);
            printedTax += printed(b.Items[r].Tax);
        }
        EXPECT_EQ(b.SupplyPrice, won(c.supply));
        EXPECT_EQ(b.Tax, won(c.tax));
        EXPECT_EQ(b.TotalPrice, won(c.supply + c.tax));
        EXPECT_EQ(b.SupplyPrice, printedSupply);
        EXPECT_EQ(b.Tax, printedTax);
    }
}

// A supply typed into a typed bill takes its row's tax whichever key or click leaves its cell, as
// Enter gives it (none on an untaxed bill); a tax typed over it afterwards stays as typed.
TEST_F(TaxBillWindowsTest, ASupplyTakesItsTaxHoweverItsCellIsLeft)
{
    struct Case
    {
        const char* name;
        int vat;
        std::vector<Typed> cells;
        int64_t supply, tax;
    };
    const std::vector<Case> cases = {
        {"Tab", kVatAdded, {{0, kColPrice, "15000", Leave::Tab}}, 15000, 1500},
        {"a click on another cell", kVatAdded, {{0, kColPrice, "15000", Leave::Mouse}}, 15000, 1500},
        {"Enter", kVatAdded, {{0, kColPrice, "15000", Leave::Enter}}, 15000, 1500},
        {"a fraction left by Tab", kVatIncluded, {{0, kColPrice, "104.9", Leave::Tab}}, 104, 10},
        {"zero-rated, left by a click", kVatZeroRate, {{0, kColPrice, "15000", Leave::Mouse}}, 15000, 0},
        {"a tax typed after it", kVatAdded,
         {{0, kColPrice, "15000", Leave::Tab}, {0, kColTax, "1400", Leave::Mouse}}, 15000, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTaxBillEditor e;
        ASSERT_NO_FATAL_FAILURE(openTypedLines(e));
        e.eTaxType->setCurrentIndex(c.vat);
        emit e.eTaxType->activated(c.vat);
        typeCells(e, c.cells);
        EXPECT_EQ(cell(e, 0, kColPrice), FormatAmount(won(c.supply), 0));
        EXPECT_EQ(cell(e, 0, kColTax), FormatAmount(won(c.tax), 0));
        EXPECT_EQ(e.lblTotalPrice->text(), FormatAmount(won(c.supply + c.tax), 0));

        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill b = LoadTaxBill(e.TaxBillId);
        EXPECT_EQ(b.Items[0].Price, QString::number(c.supply));
        EXPECT_EQ(b.Items[0].Tax, QString::number(c.tax));
        EXPECT_EQ(b.Tax, won(c.tax));
        EXPECT_EQ(b.TotalPrice, won(c.supply + c.tax));
    }
}

// Opened again, a bill stored with totals apart from its lines shows, and stores, its lines' sums.
TEST_F(TaxBillWindowsTest, ATypedBillStoredWithWrongTotalsShowsItsLinesSums)
{
    const int64_t id = storeBill(QStringLiteral("2025-03-0001"), QStringLiteral("2025-03-02"), 15000,
                                 QStringLiteral("가게"));
    ExecSQL(TSQLStatement("update taxbill set supplyprice=0, tax=0, totalprice=0 where pkid=:p:").SetInt64("p", id));
    TfrmTaxBillEditor e;
    e.LoadTaxBill(id);
    e.show();
    EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("15,000"));
    EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("15,000"));
    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(LoadTaxBill(id).TotalPrice, won(15000));
}

TEST_F(TaxBillWindowsTest, BillFromSalesTicksLinksAndSurvivesAStrayEnter)
{
    const int64_t first = postSale(day(3), customer, {line(itemA, 10, 1000)}).TransactId;
    const int64_t second = postSale(day(5), customer, {line(itemA, 20, 1000), line(itemB, 1, 500)}).TransactId;
    const int64_t elsewhere = postSale(day(6), customer, {line(itemA, 1, 1000)}).TransactId;
    const int64_t other = BuildTaxBillFromSale(elsewhere);

    TfrmTaxBillEditor e;
    e.InitNewTaxBill();
    e.show();
    e.ePublished->setDate(day(31));
    EXPECT_EQ(e.eTaxBillNo0->text() + e.eTaxBillNo1->text(), QStringLiteral("2025-03-0002"));
    e.PageControl1->setCurrentIndex(1);
    choosePartner(customer);
    e.btnFindCustomer->click();
    e.eSaleDate1->setDate(day(1));
    e.eSaleDate2->setDate(day(31));
    e.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(e.eSaleList->count(), 2); // the sale billed elsewhere is not offered
    EXPECT_EQ(e.eSaleList->item(1)->text(), QStringLiteral("(2025-03-05)볼트   외 20,500, 2,050"));
    e.eSaleList->item(0)->setCheckState(Qt::Checked);
    e.eSaleList->item(1)->setCheckState(Qt::Checked);
    e.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("33,550"));
    EXPECT_EQ(cell(e, 0, kColName), QStringLiteral("볼트   외"));

    // Enter computes nothing in a bill built from sales.
    enterIn(e, 0, kColQuantity);
    EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("30,500"));
    EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("33,550"));

    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    const int64_t id = e.TaxBillId;
    const auto linkOf = [](int64_t t) {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", t));
    };
    EXPECT_EQ(linkOf(first), id);
    EXPECT_EQ(linkOf(second), id);
    EXPECT_EQ(linkOf(elsewhere), other);
    const TTaxBill b = LoadTaxBill(id);
    EXPECT_EQ(b.TaxBillNo, QStringLiteral("2025-03-0002"));
    EXPECT_EQ(b.TotalPrice, won(33550));
    EXPECT_EQ(b.SaleDate2, QStringLiteral("2025-03-31"));
    EXPECT_EQ(b.Items[0].Price, QStringLiteral("30500")); // stored as bills always were: no separators

    // Opened again: its own sales ticked, saved from the first tab it keeps them.
    const int64_t third = postSale(day(7), customer, {line(itemB, 2, 500)}).TransactId;
    TfrmTaxBillEditor again;
    again.LoadTaxBill(id);
    again.show();
    again.eRemark->setPlainText(QStringLiteral("재발행"));
    again.btnSave->click();
    EXPECT_EQ(linkOf(first), id);
    EXPECT_EQ(linkOf(second), id);
    EXPECT_EQ(linkOf(third), 0);
    ASSERT_EQ(again.Sales().size(), 3u);
    EXPECT_TRUE(again.Sales()[0].Checked);
    EXPECT_TRUE(again.Sales()[1].Checked);
    EXPECT_FALSE(again.Sales()[2].Checked);

    // Saved as a typed bill it lets go of every sale, once the user was told which.
    for (const bool yes : {false, true}) {
        TfrmTaxBillEditor typed;
        typed.LoadTaxBill(id);
        typed.show();
        typed.ePubType->button(kPubTyped)->click();
        notices.questions.clear();
        notices.answers = {yes};
        typed.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_EQ(notices.questions[0].text.count(kTaxBillSaleToTyped), 2);
        EXPECT_EQ(count(QStringLiteral("select count(*) from sale where taxbillno=%1").arg(id)), yes ? 0 : 2);
    }
}

// The bill a print from the sale made, saved in the editor as the typed bill it is: it lets go of its
// sale, which the next print would bill anew, so the save says so first and goes on only on yes.
TEST_F(TaxBillWindowsTest, ASalesBillSavedInTheEditorTellsThatItLetsGoOfItsSale)
{
    const int64_t sale = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    const int64_t id = BuildTaxBillFromSale(sale);
    const auto linkOf = [sale] {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", sale));
    };
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        TfrmTaxBillEditor e;
        e.LoadTaxBill(id);
        e.show();
        e.eRemark->setPlainText(QStringLiteral("고침"));
        notices.questions.clear();
        notices.answers = {yes};
        e.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_EQ(notices.questions[0].text.toStdString(),
                  kTaxBillCoverQuestion
                      .arg(kTaxBillSaleLeaves.arg(QStringLiteral("(2025-03-03)볼트   2,000, 200"), kTaxBillSaleToTyped))
                      .toStdString());
        EXPECT_EQ(linkOf(), yes ? 0 : id);
        EXPECT_EQ(LoadTaxBill(id).Remark, yes ? QStringLiteral("고침") : QString());
    }
}

// A bill built from ticked sales, opened again after the item of its sales' first lines was deleted
// through the item list: its content page and its save keep the text it stored for each sale, by
// either line option; a sale of that item on no bill reads "(삭제된 상품)" in the list.
TEST_F(TaxBillWindowsTest, ABillFromSalesKeepsItsLinesTextWhenTheirItemIsGone)
{
    TMasterTable items(ItemTableSpec());
    int firstDay = 1;
    for (const int itemType : {int(kItemsCombined), int(kItemsPerSale)}) {
        SCOPED_TRACE(itemType);
        const int64_t bolt = ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, retailprice) "
                                                      "values ('B', '볼트', 'M8', 1000)"));
        const QDate from = day(firstDay), to = day(firstDay + 9);
        firstDay += 10;
        postSale(from.addDays(1), customer, {line(bolt, 10, 1000)});
        postSale(from.addDays(2), customer, {line(bolt, 2, 1000), line(itemB, 1, 500)});
        const int64_t unbilled = postSale(from.addDays(3), customer, {line(bolt, 1, 1000)}).TransactId;

        TfrmTaxBillEditor e;
        listSales(e, to, from, to);
        ASSERT_EQ(e.eSaleList->count(), 3);
        saveFirstTwoTicked(e, itemType);
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill stored = LoadTaxBill(e.TaxBillId);
        ASSERT_TRUE(stored.Items[0].Name.startsWith(QStringLiteral("볼트 M8")));

        items.Open();
        DeleteItemRow(items, bolt);
        ASSERT_EQ(count(QStringLiteral("select count(*) from item where pkid=%1").arg(bolt)), 0);

        TfrmTaxBillEditor again;
        again.LoadTaxBill(stored.PKId);
        again.show();
        again.PageControl1->setCurrentIndex(3);
        for (int r = 0; r < kTaxBillItemLines; ++r)
            EXPECT_EQ(cell(again, r, kColName), stored.Items[size_t(r)].Name) << r;
        ASSERT_EQ(again.Sales().size(), 3u);
        EXPECT_EQ(again.Sales()[2].TransactId, unbilled);
        EXPECT_EQ(again.Sales()[2].Text, kDeletedItemName);
        again.btnSave->click();
        ASSERT_EQ(again.result(), QDialog::Accepted);
        EXPECT_EQ(LoadTaxBill(stored.PKId).Items, stored.Items);
    }
}

// A bill built from two sales, one of them moved out of the bill's period since: reopened and saved
// with a new remark, it first says which sale leaves it and why, and how its totals change. No keeps
// the window and stores nothing; yes saves the bill without that sale.
TEST_F(TaxBillWindowsTest, AReopenedBillTellsWhichSaleLeavesItBeforeItIsSaved)
{
    const int64_t moved = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    const int64_t kept = postSale(day(3), customer, {line(itemB, 1, 2000)}).TransactId;
    const int64_t id = billOfBoth(day(3));
    const TTaxBill stored = LoadTaxBill(id);
    ASSERT_EQ(stored.TotalPrice, won(4400));

    TVoucherDocument doc = TVoucherDocument::Load(moved);
    doc.SetDate(day(4));
    save(doc);
    const QString caption = QStringLiteral("(2025-03-04)볼트   2,000, 200");
    const QString question = kTaxBillCoverQuestion.arg(
        QStringList{kTaxBillSaleLeaves.arg(caption, kTaxBillSaleOutOfPeriod.arg(QStringLiteral("2025-03-04"))),
                    kTaxBillTotalsChange.arg(QStringLiteral("4,000"), QStringLiteral("2,000"), QStringLiteral("400"),
                                             QStringLiteral("200"))}
            .join(u'\n'));
    const auto linkOf = [](int64_t t) {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", t));
    };
    // Told on the content page, or saved from the receiver's page without the lines ever shown:
    // what the question says is what the save stores.
    const struct
    {
        const char* name;
        bool yes;
        bool linesShown;
    } cases[] = {{"no", false, true}, {"yes, lines not shown", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.yes) {
            // Put back as it was stored, both sales on it.
            TTaxBill back = LoadTaxBill(id);
            back.Items = stored.Items;
            back.SupplyPrice = stored.SupplyPrice;
            back.Tax = stored.Tax;
            back.TotalPrice = stored.TotalPrice;
            SaveTaxBill(back);
        }
        TfrmTaxBillEditor again;
        again.LoadTaxBill(id);
        again.show();
        if (c.linesShown) {
            again.PageControl1->setCurrentIndex(3);
            again.eRemark->setPlainText(QStringLiteral("재발행"));
        } else {
            again.PageControl1->setCurrentIndex(1);
            again.eRAddress1->setText(QStringLiteral("부산"));
        }
        notices.questions.clear();
        notices.answers = {c.yes};
        again.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_EQ(notices.questions[0].text.toStdString(), question.toStdString());
        if (!c.yes) {
            EXPECT_TRUE(again.isVisible());
            EXPECT_EQ(LoadTaxBill(id).Remark, stored.Remark);
            EXPECT_EQ(linkOf(moved), id);
            continue;
        }
        ASSERT_EQ(again.result(), QDialog::Accepted);
        const TTaxBill saved = LoadTaxBill(id);
        EXPECT_EQ(saved.TotalPrice, won(2200));
        EXPECT_EQ(saved.Items[0].Price, QStringLiteral("2000"));
        EXPECT_TRUE(saved.Items[1].IsEmpty());
        EXPECT_EQ(linkOf(moved), 0);
        EXPECT_EQ(linkOf(kept), id);
    }
}

// A reopened bill's sales unticked by the user, by hand or with 모두해제, are told before the save like
// any sale that leaves it: no stores nothing and keeps the window as it was; yes stores what the window
// shows (with every sale unticked, a bill of no lines, as the user chose).
TEST_F(TaxBillWindowsTest, TheUsersOwnUnticksAreToldBeforeTheSave)
{
    const int64_t first = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    const int64_t second = postSale(day(3), customer, {line(itemB, 1, 1000)}).TransactId;
    const QString captions[] = {QStringLiteral("(2025-03-03)볼트   2,000, 200"),
                                QStringLiteral("(2025-03-03)너트 '특'   1,000, 100")};
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "모두해제" : "by hand");
        const int64_t id = billOfBoth(day(3));
        const QString before = StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                                           "select transactid, taxbillno from sale order by 1"});
        for (const bool yes : {false, true}) {
            TfrmTaxBillEditor e;
            e.LoadTaxBill(id);
            e.show();
            e.PageControl1->setCurrentIndex(2);
            ASSERT_EQ(e.eSaleList->count(), 2);
            if (all) {
                e.lblSelectNone->linkActivated(QStringLiteral("#"));
            } else {
                const QRect box = e.eSaleList->visualItemRect(e.eSaleList->item(0));
                QTest::mouseClick(e.eSaleList->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 8, box.center().y()));
                ASSERT_EQ(e.eSaleList->item(0)->checkState(), Qt::Unchecked);
            }
            const QString shown = e.lblSupplyPrice->text();
            EXPECT_EQ(shown, all ? QStringLiteral("0") : QStringLiteral("1,000"));
            notices.questions.clear();
            notices.answers = {yes};
            e.btnSave->click();
            ASSERT_EQ(notices.questions.size(), 1u);
            QStringList told = {kTaxBillSaleLeaves.arg(captions[0], kTaxBillSaleUnticked)};
            if (all)
                told << kTaxBillSaleLeaves.arg(captions[1], kTaxBillSaleUnticked);
            told << kTaxBillTotalsChange.arg(QStringLiteral("3,000"), shown, QStringLiteral("300"),
                                             all ? QStringLiteral("0") : QStringLiteral("100"));
            EXPECT_EQ(notices.questions[0].text.toStdString(), kTaxBillCoverQuestion.arg(told.join(u'\n')).toStdString());
            if (!yes) {
                EXPECT_TRUE(e.isVisible());
                EXPECT_EQ(e.lblSupplyPrice->text(), shown);
                EXPECT_EQ(StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                                      "select transactid, taxbillno from sale order by 1"}),
                          before);
                continue;
            }
            ASSERT_EQ(e.result(), QDialog::Accepted);
            const TTaxBill saved = LoadTaxBill(id);
            EXPECT_EQ(FormatAmount(saved.SupplyPrice, 0), shown);
            EXPECT_EQ(saved.Items[0].IsEmpty(), all);
            EXPECT_EQ(linkOf(first), 0);
            EXPECT_EQ(linkOf(second), all ? 0 : id);
        }
        DeleteTaxBill(id);
    }
}

// The partner box typed over, not emptied, after a partner was chosen: the partner is let go at once,
// so the sales page lists none of its sales while the box shows other text.
TEST_F(TaxBillWindowsTest, APartnerTypedOverIsLetGoAtTheFirstEdit)
{
    postSale(day(3), customer, {line(itemA, 1, 2000)});
    TfrmTaxBillEditor e;
    listSales(e, day(5), day(1), day(5));
    ASSERT_EQ(e.eSaleList->count(), 1);
    e.PageControl1->setCurrentIndex(1);
    e.eCustomer->setFocus();
    e.eCustomer->end(false);
    QTest::keyClicks(e.eCustomer, QStringLiteral("x"));
    e.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(e.eSaleList->count(), 0);
    e.PageControl1->setCurrentIndex(3);
    EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("0"));
}

// A sale of the bill changed since its save; the bill reopened, its sale list looked at (not its
// lines), and saved: the save stores the totals the question named.
TEST_F(TaxBillWindowsTest, SavedFromTheSalesPageStoresTheTotalsTheQuestionNamed)
{
    const int64_t changed = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    const int64_t id = billOfBoth(day(3));
    ASSERT_EQ(LoadTaxBill(id).SupplyPrice, won(4000));

    saveFirstQuantity(changed, 2);

    TfrmTaxBillEditor again;
    again.LoadTaxBill(id);
    again.show();
    again.PageControl1->setCurrentIndex(2); // the sale list is read, the lines are not built
    again.eRemark->setPlainText(QStringLiteral("재발행"));
    notices.answers = {true};
    again.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(notices.questions[0].text.contains(QStringLiteral("4,000 → 6,000"))) << notices.questions[0].text.toStdString();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    const TTaxBill saved = LoadTaxBill(id);
    EXPECT_EQ(saved.SupplyPrice, won(6000)); // what the question said
    EXPECT_EQ(saved.Tax, won(600));
}

// The same with the period narrowed on the sale page so that one sale leaves the list: the window
// shows at once the lines of the sale it keeps, the question says the other leaves and the totals
// fall, and the save stores what the window shows.
TEST_F(TaxBillWindowsTest, APeriodNarrowedOnTheSalesPageStoresTheTotalsTheQuestionNamed)
{
    TfrmTaxBillEditor again;
    int64_t id = 0;
    const int64_t later = reopenNarrowed(again, id);
    // Declined first: the window keeps the lines it showed.
    const QString shownSupply = again.lblSupplyPrice->text();
    const QString shownPrice = cell(again, 0, kColPrice);
    ASSERT_EQ(shownSupply, QStringLiteral("2,000"));
    notices.answers = {false};
    again.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(again.lblSupplyPrice->text(), shownSupply);
    EXPECT_EQ(cell(again, 0, kColPrice), shownPrice);
    notices.questions.clear();
    notices.answers = {true};
    again.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(notices.questions[0].text.contains(QStringLiteral("4,000 → 2,000"))) << notices.questions[0].text.toStdString();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(linkOf(later), 0);
    const TTaxBill saved = LoadTaxBill(id);
    EXPECT_EQ(saved.SupplyPrice, won(2000));
    EXPECT_EQ(saved.Items[0].Price, QStringLiteral("2000"));
}

// The same narrowed bill, its save agreed to but refused (its number taken meanwhile): the window keeps
// the lines and totals the save built, those the question and the refusal speak of, and a corrected
// number stores exactly them.
TEST_F(TaxBillWindowsTest, ARefusedSaveOfANarrowedBillKeepsTheLinesItBuilt)
{
    TfrmTaxBillEditor again;
    int64_t id = 0;
    reopenNarrowed(again, id);
    storeBill(QStringLiteral("2025-03-0007"), QStringLiteral("2025-03-02"), 100, QStringLiteral("다른곳"));
    again.eTaxBillNo1->setText(QStringLiteral("0007"));
    notices.answers = {true, true};
    again.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(again.isVisible());
    EXPECT_EQ(LoadTaxBill(id).SupplyPrice, won(4000));
    EXPECT_EQ(again.lblSupplyPrice->text(), QStringLiteral("2,000"));
    EXPECT_EQ(cell(again, 0, kColPrice), QStringLiteral("2,000"));

    again.eTaxBillNo1->setText(QStringLiteral("0008"));
    again.btnSave->click();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    const TTaxBill saved = LoadTaxBill(id);
    EXPECT_EQ(saved.SupplyPrice, won(2000));
    EXPECT_EQ(saved.Items[0].Price, QStringLiteral("2000"));
}

// A bill from sales whose first item was deleted before the upgrade (the sale keeps no text tied
// to it): saved with a new remark only, its sales and lines as they were, it keeps the name it printed.
TEST_F(TaxBillWindowsTest, ARemarkSavedFromTheFirstPageKeepsTheStoredLineText)
{
    postSale(day(3), customer, {line(itemA, 1, 2000)});
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    const int64_t id = billOfBoth(day(3), kItemsPerSale);
    const TTaxBill stored = LoadTaxBill(id);
    ASSERT_TRUE(stored.Items[0].Name.startsWith(QStringLiteral("볼트"))) << stored.Items[0].Name.toStdString();
    // As an upgraded place holds it: no text tied; the item deleted.
    ExecSQL(TSQLStatement("update sale set taxbilltext=null, taxbillitemid=0"));
    ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", itemA));

    TfrmTaxBillEditor again;
    again.LoadTaxBill(id);
    again.show();
    again.eRemark->setPlainText(QStringLiteral("비고만"));
    again.btnSave->click();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(notices.questions.empty());
    EXPECT_EQ(LoadTaxBill(id).Items[0].Name, stored.Items[0].Name);
}

// A sale of the bill out of its period when the list was read, moved back into it elsewhere before
// the save: nothing explains its leaving any more, so the save is refused as changed meanwhile and
// the list read again, never told as leaving for no reason.
TEST_F(TaxBillWindowsTest, ASaleMovedBackMeanwhileRefusesTheSaveInsteadOfLeavingForNoReason)
{
    const int64_t moved = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    const int64_t id = billOfBoth(day(3));
    const auto moveTo = [&](int d) {
        TVoucherDocument doc = TVoucherDocument::Load(moved);
        doc.SetDate(day(d));
        save(doc);
    };
    moveTo(4);
    TfrmTaxBillEditor again;
    again.LoadTaxBill(id);
    again.show();
    again.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(again.eSaleList->count(), 1);
    moveTo(3);
    notices.answers = {false};
    again.btnSave->click();
    EXPECT_TRUE(notices.questions.empty());
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().text, kTaxBillCoverChangedMessage);
    EXPECT_EQ(again.eSaleList->count(), 2);
    EXPECT_EQ(linkOf(moved), id);
}

// Sales ticked with "모두선택" and saved from the sale page: the bill stores the lines and totals of
// the sales it links.
TEST_F(TaxBillWindowsTest, SalesTickedAllAndSavedFromTheSalesPageAreBilled)
{
    postSale(day(3), customer, {line(itemA, 1, 2000)});
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    TfrmTaxBillEditor e;
    listSales(e, day(3), day(3), day(3));
    ASSERT_EQ(e.eSaleList->count(), 2);
    emit e.lblSelectAll->linkActivated(QStringLiteral("#"));
    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(QueryInteger(TSQLStatement("select count(*) from sale where taxbillno=:b:").SetInt64("b", e.TaxBillId)), 2);
    const TTaxBill saved = LoadTaxBill(e.TaxBillId);
    EXPECT_EQ(saved.SupplyPrice, won(4000));
    EXPECT_FALSE(saved.Items[0].Name.isEmpty());
}

TEST_F(TaxBillWindowsTest, FailedSaveKeepsTheWindowAndLinksNothing)
{
    const int64_t sale = postSale(day(3), customer, {line(itemA, 1, 1000)}).TransactId;
    storeBill(QStringLiteral("2025-03-0007"), QStringLiteral("2025-03-02"), 100, QStringLiteral("다른곳"));

    TfrmTaxBillEditor e;
    listSales(e, day(20), day(1), day(31));
    ASSERT_EQ(e.eSaleList->count(), 1);
    e.eSaleList->item(0)->setCheckState(Qt::Checked);
    e.eTaxBillNo1->setText(QStringLiteral("0007"));
    e.btnSave->click();

    EXPECT_NE(e.result(), QDialog::Accepted);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.TaxBillId, 0);
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_TRUE(notices.notices.back().text.contains(QStringLiteral("2025-03-0007")));
    EXPECT_EQ(count(QStringLiteral("select taxbillno from sale where transactid=%1").arg(sale)), 0);
    EXPECT_EQ(count("select count(*) from taxbill"), 1);
    // Everything typed is still there: a corrected number saves.
    EXPECT_EQ(e.eSaleList->item(0)->checkState(), Qt::Checked);
    e.eTaxBillNo1->setText(QStringLiteral("0008"));
    e.btnSave->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select taxbillno from sale where transactid=%1").arg(sale)), e.TaxBillId);
}

// A bill saved on another workstation while it is open here is not saved over: the window stays
// with what was typed and the other's bill stands.
TEST_F(TaxBillWindowsTest, ABillSavedElsewhereMeanwhileIsNotSavedOver)
{
    const int64_t id = storeBill(QStringLiteral("2025-03-0001"), QStringLiteral("2025-03-02"), 100, QStringLiteral("가게"));
    TfrmTaxBillEditor e;
    e.LoadTaxBill(id);
    e.show();
    e.eRemark->setPlainText(QStringLiteral("이 컴퓨터"));
    OnAnotherWorkstation(place.file(), [&] {
        TTaxBill theirs = LoadTaxBill(id);
        theirs.Remark = QStringLiteral("다른 컴퓨터");
        SaveTaxBill(theirs);
    });
    e.btnSave->click();
    EXPECT_NE(e.result(), QDialog::Accepted);
    EXPECT_TRUE(e.isVisible());
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().text, kVoucherChangedMessage);
    EXPECT_EQ(e.eRemark->toPlainText(), QStringLiteral("이 컴퓨터"));
    EXPECT_EQ(LoadTaxBill(id).Remark, QStringLiteral("다른 컴퓨터"));
}

// A ticked sale billed on another workstation meanwhile: nothing is stored, the sale is named, and
// the list is read again with the other sale still ticked, which then saves.
TEST_F(TaxBillWindowsTest, ASaleBilledElsewhereMeanwhileRefusesTheSaveAndReloadsTheList)
{
    const int64_t first = postSale(day(3), customer, {line(itemA, 10, 1000)}).TransactId;
    const int64_t second = postSale(day(5), customer, {line(itemB, 1, 500)}).TransactId;
    TfrmTaxBillEditor e;
    listSales(e, day(31), day(1), day(31));
    ASSERT_EQ(e.eSaleList->count(), 2);
    const QString shown = e.eSaleList->item(0)->text();
    e.eSaleList->item(0)->setCheckState(Qt::Checked);
    e.eSaleList->item(1)->setCheckState(Qt::Checked);
    const int64_t theirs = [&] {
        int64_t id = 0;
        OnAnotherWorkstation(place.file(), [&] { id = BuildTaxBillFromSale(first); });
        return id;
    }();

    e.btnSave->click();
    EXPECT_NE(e.result(), QDialog::Accepted);
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().text, kTaxBillSaleBilledMessage.arg(shown));
    EXPECT_EQ(count("select count(*) from taxbill"), 1);
    ASSERT_EQ(e.eSaleList->count(), 1);
    EXPECT_EQ(e.eSaleList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(e.lblTotalPrice->text(), QStringLiteral("550"));

    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    const auto linkOf = [](int64_t t) {
        return QueryInteger(TSQLStatement("select taxbillno from sale where transactid=:t:").SetInt64("t", t));
    };
    EXPECT_EQ(linkOf(first), theirs);
    EXPECT_EQ(linkOf(second), e.TaxBillId);
}

// A sale ticked by hand, then every sale ticked or none with "모두선택" or "모두해제", and the bill
// saved from the sale page: the window shows at once what the ticks give, and the bill stores it.
TEST_F(TaxBillWindowsTest, BulkTicksAfterAHandTickShowAndStoreWhatTheyTick)
{
    postSale(day(3), customer, {line(itemA, 1, 1000)});
    postSale(day(3), customer, {line(itemA, 1, 2000)});
    postSale(day(3), customer, {line(itemB, 1, 4000)});
    const struct
    {
        const char* link;
        int64_t supply;
        int linked;
    } cases[] = {{"lblSelectNone", 0, 0}, {"lblSelectAll", 7000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        TfrmTaxBillEditor e;
        listSales(e, day(3), day(3), day(3));
        ASSERT_EQ(e.eSaleList->count(), 3);
        e.eSaleList->item(0)->setCheckState(Qt::Checked);
        ASSERT_EQ(e.lblSupplyPrice->text(), QStringLiteral("1,000"));
        emit e.findChild<QLabel*>(QString::fromLatin1(c.link))->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(e.lblSupplyPrice->text(), FormatAmount(won(c.supply), 0));
        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill saved = LoadTaxBill(e.TaxBillId);
        EXPECT_EQ(saved.SupplyPrice, won(c.supply));
        EXPECT_EQ(saved.Tax, won(c.supply / 10));
        EXPECT_EQ(saved.Items[0].Price, c.supply ? QString::number(c.supply) : QString());
        EXPECT_TRUE(saved.Items[1].IsEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from sale where taxbillno=%1").arg(e.TaxBillId)), c.linked);
    }
}

// Bills issued in April for March's sales, then March closed: the sales go to the month's archive
// and the bills stay. Saved with a new remark after any page was opened, by either line option, a
// bill keeps its lines and totals as stored, texts included, and asks nothing. A bill of a March and
// an April sale keeps both; the April sale unticked, the March sale it still bills is all it bills.
TEST_F(TaxBillWindowsTest, AClosedMonthsSalesStayOnTheBillIssuedAfterIt)
{
    const QDate april(2025, 4, 5);
    const auto billOf = [&](int from, int to, const QDate& last, int itemType) {
        TfrmTaxBillEditor e;
        listSales(e, april, day(from), last.isValid() ? last : day(to));
        EXPECT_EQ(e.eSaleList->count(), 2);
        saveFirstTwoTicked(e, itemType);
        EXPECT_EQ(e.result(), QDialog::Accepted);
        return LoadTaxBill(e.TaxBillId);
    };
    postSale(day(3), customer, {line(itemA, 1, 1000)});
    postSale(day(5), customer, {line(itemB, 2, 1000)});
    postSale(day(10), customer, {line(itemA, 1, 3000)});
    postSale(day(12), customer, {line(itemB, 1, 5000), line(itemA, 1, 1000)});
    postSale(day(20), customer, {line(itemA, 1, 2000)});
    const int64_t inApril = postSale(QDate(2025, 4, 2), customer, {line(itemB, 1, 4000)}).TransactId;
    const std::vector<TTaxBill> bills = {billOf(1, 7, {}, kItemsCombined), billOf(8, 14, {}, kItemsPerSale),
                                         billOf(15, 0, QDate(2025, 4, 4), kItemsPerSale)};
    ASSERT_EQ(bills[2].SupplyPrice, won(6000));

    closeMarch();
    ASSERT_EQ(count("select count(*) from sale"), 1);

    for (const TTaxBill& stored : bills)
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(QStringLiteral("bill %1, page %2").arg(stored.PKId).arg(page).toStdString());
            TfrmTaxBillEditor e;
            e.LoadTaxBill(stored.PKId);
            e.show();
            e.PageControl1->setCurrentIndex(page);
            EXPECT_EQ(e.lblSupplyPrice->text(), FormatAmount(stored.SupplyPrice, 0));
            e.eRemark->setPlainText(QStringLiteral("비고 %1").arg(page));
            notices.questions.clear();
            e.btnSave->click();
            ASSERT_EQ(e.result(), QDialog::Accepted);
            EXPECT_TRUE(notices.questions.empty());
            const TTaxBill saved = LoadTaxBill(stored.PKId);
            EXPECT_EQ(saved.Remark, QStringLiteral("비고 %1").arg(page));
            EXPECT_EQ(saved.Items, stored.Items);
            EXPECT_EQ(saved.SupplyPrice, stored.SupplyPrice);
            EXPECT_EQ(saved.Tax, stored.Tax);
        }

    TfrmTaxBillEditor e;
    e.LoadTaxBill(bills[2].PKId);
    e.show();
    e.PageControl1->setCurrentIndex(2);
    // March's sale, in the archive, stands before the April sale: shown ticked, and no tick of the user's.
    ASSERT_EQ(e.eSaleList->count(), 2);
    QListWidgetItem* march = e.eSaleList->item(0);
    EXPECT_EQ(march->text(), kTaxBillClosedSaleCaption.arg(QStringLiteral("(2025-03-20)볼트   2,000, 200")));
    EXPECT_EQ(march->checkState(), Qt::Checked);
    EXPECT_FALSE(march->flags() & (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    QTest::mouseClick(e.eSaleList->viewport(), Qt::LeftButton, {}, e.eSaleList->visualItemRect(march).center());
    EXPECT_EQ(march->checkState(), Qt::Checked);
    e.eSaleList->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("2,000"));
    EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("2,000"));
    EXPECT_EQ(cell(e, 0, kColName), bills[2].Items[0].Name);
    EXPECT_TRUE(cell(e, 1, kColName).isEmpty());
    notices.questions.clear();
    notices.answers = {true};
    e.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(notices.questions[0].text.contains(
        kTaxBillSaleLeaves.arg(e.Sales()[0].Caption(), kTaxBillSaleUnticked)))
        << notices.questions[0].text.toStdString();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    const TTaxBill saved = LoadTaxBill(bills[2].PKId);
    EXPECT_EQ(saved.SupplyPrice, won(2000));
    EXPECT_EQ(saved.Items[0], bills[2].Items[0]);
    EXPECT_TRUE(saved.Items[1].IsEmpty());
    EXPECT_EQ(linkOf(inApril), 0);
}

// A bill from sales stored by the previous release, whose sales' items were deleted before the
// upgrade (no text tied to them): whatever page is opened, a remark saved keeps the names the bill
// printed, by either line option.
TEST_F(TaxBillWindowsTest, ABillStoredBeforeTheUpgradeKeepsItsNamesWhateverPageIsOpened)
{
    const int64_t gone = item(QStringLiteral("와셔"), 700);
    std::vector<TTaxBill> bills;
    for (const int itemType : {int(kItemsCombined), int(kItemsPerSale)}) {
        const QDate d = day(itemType == kItemsCombined ? 3 : 4);
        postSale(d, customer, {line(gone, 1, 2000)});
        postSale(d, customer, {line(gone, 2, 1000), line(itemB, 1, 500)});
        bills.push_back(LoadTaxBill(billOfBoth(d, itemType)));
        ASSERT_TRUE(bills.back().Items[0].Name.startsWith(QStringLiteral("와셔"))) << itemType;
    }
    // As the previous release left it: no text tied, nothing kept of what the bills covered, the
    // item deleted; then this release's upgrade.
    ExecSQL(TSQLStatement("delete from taxbillsale"));
    ExecSQL(TSQLStatement("update sale set taxbilltext=null, taxbillitemid=0"));
    ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", gone));
    ExecSQL(TSQLStatement("update [ver] set dbversion='4.0.14.138'"));
    NullProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.139", "4.0.14.140"}));

    for (const TTaxBill& stored : bills)
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(QStringLiteral("item type %1, page %2").arg(stored.ItemType).arg(page).toStdString());
            TfrmTaxBillEditor e;
            e.LoadTaxBill(stored.PKId);
            e.show();
            e.PageControl1->setCurrentIndex(page);
            EXPECT_EQ(cell(e, 0, kColName), stored.Items[0].Name);
            e.eRemark->setPlainText(QStringLiteral("비고 %1").arg(page));
            e.btnSave->click();
            ASSERT_EQ(e.result(), QDialog::Accepted);
            EXPECT_TRUE(notices.questions.empty());
            EXPECT_EQ(LoadTaxBill(stored.PKId).Items, stored.Items);
        }
}

// A sale of a reopened bill deleted, moved out of its period or changed elsewhere: the window shows
// the bill as stored, on every page, until the save; the question then names the sale and why (a
// deleted one by what the bill billed) and how the totals change. No leaves the file as it was and
// the window as it showed; yes stores the bill of the sales as they are now.
TEST_F(TaxBillWindowsTest, ACoveredSaleDeletedRedatedOrChangedIsToldBeforeTheSave)
{
    enum class Change { Deleted, Redated, Changed };
    const struct
    {
        const char* name;
        Change change;
        bool yes;
    } cases[] = {{"deleted, no", Change::Deleted, false},  {"deleted, yes", Change::Deleted, true},
                 {"re-dated, no", Change::Redated, false}, {"re-dated, yes", Change::Redated, true},
                 {"changed, no", Change::Changed, false},  {"changed, yes", Change::Changed, true}};
    int d = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDate on = day(d);
        d += 2;
        const int64_t first = postSale(on, customer, {line(itemA, 1, 2000)}).TransactId;
        const int64_t second = postSale(on, customer, {line(itemB, 1, 2000)}).TransactId;
        const int64_t id = billOfBoth(on, kItemsPerSale);
        const TTaxBill stored = LoadTaxBill(id);
        const QString builtCaption = QStringLiteral("(%1)볼트   2,000, 200").arg(DateToYmdStr(on));
        QString told;
        QString newSupply;
        if (c.change == Change::Deleted) {
            ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10));
            told = kTaxBillSaleLeaves.arg(builtCaption, kTaxBillSaleDeleted);
            newSupply = QStringLiteral("2,000");
        } else {
            TVoucherDocument doc = TVoucherDocument::Load(first);
            if (c.change == Change::Redated) {
                doc.SetDate(on.addDays(1));
                told = kTaxBillSaleLeaves.arg(QStringLiteral("(%1)볼트   2,000, 200").arg(DateToYmdStr(on.addDays(1))),
                                              kTaxBillSaleOutOfPeriod.arg(DateToYmdStr(on.addDays(1))));
                newSupply = QStringLiteral("2,000");
            } else {
                setFirstQuantity(doc, 2);
                told = kTaxBillSaleChanged.arg(builtCaption, kTaxBillSaleNewAmounts.arg(QStringLiteral("2,000"),
                                                                                        QStringLiteral("4,000"),
                                                                                        QStringLiteral("200"),
                                                                                        QStringLiteral("400")));
                newSupply = QStringLiteral("6,000");
            }
            save(doc);
        }
        const QString before = StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                                           "select transactid, taxbillno from sale order by 1"});
        TfrmTaxBillEditor e;
        e.LoadTaxBill(id);
        e.show();
        for (int page = 0; page < 4; ++page) {
            e.PageControl1->setCurrentIndex(page);
            EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("4,000")) << page;
            EXPECT_EQ(cell(e, 0, kColPrice), QStringLiteral("2,000")) << page;
        }
        e.eRemark->setPlainText(QStringLiteral("재발행"));
        notices.questions.clear();
        notices.answers = {c.yes};
        e.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_EQ(notices.questions[0].text.toStdString(),
                  kTaxBillCoverQuestion
                      .arg(QStringList{told, kTaxBillTotalsChange.arg(QStringLiteral("4,000"), newSupply,
                                                                      QStringLiteral("400"),
                                                                      c.change == Change::Changed ? QStringLiteral("600")
                                                                                                  : QStringLiteral("200"))}
                               .join(u'\n'))
                      .toStdString());
        if (!c.yes) {
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                                  "select transactid, taxbillno from sale order by 1"}),
                      before);
            EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("4,000"));
            continue;
        }
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill saved = LoadTaxBill(id);
        EXPECT_EQ(FormatAmount(saved.SupplyPrice, 0), newSupply);
        EXPECT_EQ(saved.Remark, QStringLiteral("재발행"));
        EXPECT_EQ(linkOf(second), id);
        if (c.change != Change::Deleted) {
            EXPECT_EQ(linkOf(first), c.change == Change::Changed ? id : 0);
        }
        EXPECT_NE(saved.Items, stored.Items);
    }
}

// A covered sale's amount, date, item, VAT kind or partner changed, its month then closed or left open:
// the bill's next save, a remark's too, tells the change alike either way, no leaves the file as it was,
// and yes bills the sale as it stood when it was last changed (a sale given another partner leaves, and
// a closed one cannot be chosen again). Saved so, the bill is as its sales are: a remark then asks
// nothing and writes nothing but the bill's own row.
TEST_F(TaxBillWindowsTest, ACoveredSaleChangedBeforeItsMonthIsClosedIsToldAsWhileItWasOpen)
{
    const int64_t other = partner(QStringLiteral("다른상사"), QStringLiteral("매출처"));
    enum class Change { Amount, Date, Item, Vat, Partner };
    struct Bill
    {
        Change change;
        bool closed;
        int64_t id = 0;
        QString told;
        Money supply; // what its sales of the customer hold after the change
    };
    std::vector<Bill> bills;
    for (const bool closed : {false, true})
        for (const Change change : {Change::Amount, Change::Date, Change::Item, Change::Vat, Change::Partner})
            bills.push_back({change, closed});
    int n = 0;
    for (Bill& b : bills) {
        const QDate on = b.closed ? day(2 + 2 * (n % 5)) : QDate(2025, 4, 2 + 2 * (n % 5));
        ++n;
        const int64_t first = postSale(on, customer, {line(itemA, 1, 1000)}).TransactId;
        postSale(on, customer, {line(itemB, 1, 1000)});
        {
            TfrmTaxBillEditor e;
            listSales(e, QDate(2025, 4, 25), on, on.addDays(1));
            ASSERT_EQ(e.eSaleList->count(), 2);
            saveFirstTwoTicked(e, kItemsPerSale);
            ASSERT_EQ(e.result(), QDialog::Accepted);
            b.id = e.TaxBillId;
        }
        const QString built = QStringLiteral("(%1)볼트   1,000, 100").arg(DateToYmdStr(on));
        TVoucherDocument doc = TVoucherDocument::Load(first);
        switch (b.change) {
        case Change::Amount: {
            setFirstQuantity(doc, 3);
            b.told = kTaxBillSaleChanged.arg(built, kTaxBillSaleNewAmounts.arg(QStringLiteral("1,000"), QStringLiteral("3,000"),
                                                                              QStringLiteral("100"), QStringLiteral("300")));
            break;
        }
        case Change::Date:
            doc.SetDate(on.addDays(1));
            b.told = kTaxBillSaleChanged.arg(built, kTaxBillSaleNewDate.arg(DateToYmdStr(on), DateToYmdStr(on.addDays(1))));
            break;
        case Change::Item:
            doc.ChangeLine(0, line(itemB, 1, 1000));
            b.told = kTaxBillSaleChanged.arg(built, kTaxBillSaleNewText.arg(QStringLiteral("볼트  "),
                                                                           QStringLiteral("너트 '특'  ")));
            break;
        case Change::Vat:
            doc.SetTax(2, won(10));
            b.told = kTaxBillSaleNewVat.arg(TaxBillVatTypeNames()[kVatAdded], TaxBillVatTypeNames()[kVatIncluded]);
            break;
        case Change::Partner:
            doc.SetPartner(other);
            b.told = kTaxBillSaleLeaves.arg(
                built, kTaxBillSaleOtherPartner + (b.closed ? QStringLiteral(", ") + kTaxBillClosedSaleGone : QString()));
            break;
        }
        save(doc);
        b.supply = Money::fromDouble(
            QueryInteger(TSQLStatement("select round(sum(s.itemprice) * 10000) from sale s join transactlog t on "
                                       "t.pkid = s.transactid where s.taxbillno = :b: and t.busipartid = :c:")
                             .SetInt64("b", b.id)
                             .SetInt64("c", customer)) /
            10000.0);
    }
    closeMarch();
    const auto remarkSaved = [&](const Bill& b, const QString& remark, std::optional<bool> answer) {
        TfrmTaxBillEditor e;
        e.LoadTaxBill(b.id);
        e.show();
        e.eRemark->setPlainText(remark);
        notices.questions.clear();
        notices.answers = {answer.value_or(false)};
        e.btnSave->click();
        EXPECT_EQ(notices.questions.size(), answer ? 1u : 0u);
        return notices.questions.empty() ? QString() : notices.questions[0].text;
    };
    const char* const names[] = {"amount", "date", "item", "VAT kind", "partner"};
    n = 0;
    for (const Bill& b : bills) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(QLatin1String(names[n++ % 5]), b.closed ? "closed" : "open").toStdString());
        const QString before = StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                                           "select transactid, taxbillno from sale order by 1"});
        const QString question = remarkSaved(b, QStringLiteral("아니요"), false);
        EXPECT_TRUE(question.contains(b.told)) << question.toStdString();
        EXPECT_EQ(StoredText({"select * from taxbill order by pkid", "select * from taxbillsale order by pkid",
                              "select transactid, taxbillno from sale order by 1"}),
                  before);
        remarkSaved(b, QStringLiteral("예"), true);
        const TTaxBill saved = LoadTaxBill(b.id);
        EXPECT_EQ(saved.SupplyPrice, RoundWholeWon(b.supply));
        EXPECT_EQ(saved.Remark, QStringLiteral("예"));
        if (b.change == Change::Item) {
            EXPECT_EQ(saved.Items[0].Name, QStringLiteral("너트 '특'  "));
        }
        // As its sales are now: a remark changes the bill's row alone.
        const QString sales = StoredText({"select * from taxbillsale order by pkid", "select * from sale order by 1"});
        remarkSaved(b, QStringLiteral("비고"), std::nullopt);
        EXPECT_EQ(LoadTaxBill(b.id).Remark, QStringLiteral("비고"));
        EXPECT_EQ(StoredText({"select * from taxbillsale order by pkid", "select * from sale order by 1"}), sales);
    }
}

// A bill of a March and an April sale, March closed, then given another partner (and that partner's
// sale) or a zero-rated VAT range (and such a sale): the March sale, which neither lists, leaves the
// bill and the question says so and why; the bill then bills only what the window shows.
TEST_F(TaxBillWindowsTest, AClosedMonthsSaleLeavesABillGivenAnotherPartnerOrVatRange)
{
    const int64_t other = partner(QStringLiteral("다른상사"), QStringLiteral("매출처"));
    const int64_t othersSale = postSale(QDate(2025, 4, 3), other, {line(itemA, 1, 1000)}).TransactId;
    TVoucherDocument zero(10, QDate(2025, 4, 3));
    zero.SetPartner(customer);
    zero.SetEmployee(employee);
    zero.SetTax(3, won(0));
    zero.AddLine(line(itemA, 1, 1000));
    const int64_t zeroRated = save(zero).TransactId;
    // Each bill of its own March and April sale; the list leaves out a sale already on a bill.
    std::vector<int64_t> bills;
    for (const int march : {20, 16}) {
        postSale(day(march), customer, {line(itemA, 1, 2000)});
        postSale(QDate(2025, 4, march == 20 ? 2 : 1), customer, {line(itemB, 1, 4000)});
        TfrmTaxBillEditor e;
        listSales(e, QDate(2025, 4, 5), day(15), QDate(2025, 4, 2));
        ASSERT_EQ(e.eSaleList->count(), 2);
        saveFirstTwoTicked(e, kItemsPerSale);
        ASSERT_EQ(e.result(), QDialog::Accepted);
        bills.push_back(e.TaxBillId);
    }
    closeMarch();
    const struct
    {
        const char* name;
        bool otherPartner;
        const char* march;
    } cases[] = {{"another partner", true, "(2025-03-20)볼트   2,000, 200"},
                 {"zero-rated", false, "(2025-03-16)볼트   2,000, 200"}};
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const int64_t id = bills[i];
        TfrmTaxBillEditor e;
        e.LoadTaxBill(id);
        e.show();
        QString why;
        if (c.otherPartner) {
            e.PageControl1->setCurrentIndex(1);
            e.eCustomer->setFocus();
            e.eCustomer->selectAll();
            QTest::keyClick(e.eCustomer, Qt::Key_Backspace);
            choosePartner(other);
            e.btnFindCustomer->click();
            ASSERT_EQ(e.eCustomer->text(), QStringLiteral("다른상사"));
            why = kTaxBillSaleOtherPartner;
        } else {
            e.PageControl1->setCurrentIndex(2);
            e.eTaxType1->setCurrentIndex(kVatZeroRate);
            emit e.eTaxType1->activated(kVatZeroRate);
            why = kTaxBillSaleOtherVat;
        }
        e.PageControl1->setCurrentIndex(2);
        e.eSaleDate2->setDate(QDate(2025, 4, 4));
        // The March sale is still shown, no longer ticked, and cannot be ticked again.
        ASSERT_EQ(e.eSaleList->count(), 2);
        EXPECT_EQ(e.eSaleList->item(0)->text(), kTaxBillClosedSaleCaption.arg(QString::fromUtf8(c.march)));
        EXPECT_EQ(e.eSaleList->item(0)->checkState(), Qt::Unchecked);
        e.eSaleList->item(1)->setCheckState(Qt::Checked);
        EXPECT_EQ(e.lblSupplyPrice->text(), QStringLiteral("1,000"));
        notices.questions.clear();
        notices.answers = {true};
        e.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_TRUE(notices.questions[0].text.contains(
            kTaxBillSaleLeaves.arg(QString::fromUtf8(c.march), why + QStringLiteral(", ") + kTaxBillClosedSaleGone)))
            << notices.questions[0].text.toStdString();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        const TTaxBill saved = LoadTaxBill(id);
        EXPECT_EQ(saved.SupplyPrice, won(1000));
        EXPECT_EQ(saved.Items[0].Date, QStringLiteral("03"));
        EXPECT_TRUE(saved.Items[1].IsEmpty());
        EXPECT_EQ(linkOf(c.otherPartner ? othersSale : zeroRated), id);
        EXPECT_EQ(count(QStringLiteral("select count(*) from taxbillsale where taxbillid=%1 and archived<>0").arg(id)), 0);
    }
}

// The sale list read, then a sale of the bill deleted or changed on another workstation: the save
// asks nothing and is refused, the list read again (the changed sale still ticked, as it is linked);
// saved again, the question names the sale and how the totals change, and yes stores it.
TEST_F(TaxBillWindowsTest, ASaleOfTheBillDeletedOrChangedAfterTheListWasReadIsToldAtTheNextSave)
{
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        const QDate on = day(deleted ? 3 : 5);
        const int64_t first = postSale(on, customer, {line(itemA, 1, 2000)}).TransactId;
        postSale(on, customer, {line(itemB, 1, 2000)});
        const int64_t id = billOfBoth(on, kItemsPerSale);
        TfrmTaxBillEditor e;
        e.LoadTaxBill(id);
        e.show();
        e.PageControl1->setCurrentIndex(2);
        ASSERT_EQ(e.eSaleList->count(), 2);
        OnAnotherWorkstation(place.file(), [&] {
            if (deleted) {
                ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10));
                return;
            }
            saveFirstQuantity(first, 2);
        });
        e.eRemark->setPlainText(QStringLiteral("비고"));
        notices.questions.clear();
        notices.notices.clear();
        notices.answers = {true};
        e.btnSave->click();
        EXPECT_TRUE(notices.questions.empty());
        ASSERT_FALSE(notices.notices.empty());
        EXPECT_EQ(notices.notices.back().text, kTaxBillCoverChangedMessage);
        ASSERT_NE(e.result(), QDialog::Accepted);
        ASSERT_EQ(e.eSaleList->count(), deleted ? 1 : 2);
        EXPECT_EQ(e.eSaleList->item(0)->checkState(), Qt::Checked);

        const QString built = QStringLiteral("(%1)볼트   2,000, 200").arg(DateToYmdStr(on));
        const QString told =
            deleted ? kTaxBillSaleLeaves.arg(built, kTaxBillSaleDeleted)
                    : kTaxBillSaleChanged.arg(built, kTaxBillSaleNewAmounts.arg(QStringLiteral("2,000"), QStringLiteral("4,000"),
                                                                                QStringLiteral("200"), QStringLiteral("400")));
        e.btnSave->click();
        ASSERT_EQ(notices.questions.size(), 1u);
        EXPECT_TRUE(notices.questions[0].text.startsWith(kTaxBillCoverQuestion.section(u'\n', 0, 0) + u'\n' + told))
            << notices.questions[0].text.toStdString();
        EXPECT_TRUE(notices.questions[0].text.contains(deleted ? QStringLiteral("공급가액 4,000 → 2,000")
                                                               : QStringLiteral("공급가액 4,000 → 6,000")));
        ASSERT_EQ(e.result(), QDialog::Accepted);
        EXPECT_EQ(LoadTaxBill(id).SupplyPrice, won(deleted ? 2000 : 6000));
        if (!deleted) {
            EXPECT_EQ(linkOf(first), id);
        }
    }
}

// Bills of the previous release, upgraded: March's sales of one closed by that release (its month's
// archive beside the place), and bills whose stored totals their linked sales no longer make (a sale
// deleted or grown, or the totals recomputed by Enter before the upgrade). The closed sales are found
// in the archive: the bill keeps them, texts included, through a remark and through a rebuild, never
// offered at 0 won. The others are told at the next save, a remark's too, by the sign of what differs:
// what the bill billed beyond its sales leaves, what they hold beyond it is added; no keeps the bill.
TEST_F(TaxBillWindowsTest, ABillOfTheLastReleaseKeepsItsClosedMonthsAndTellsWhatElseDiffers)
{
    enum class Before { Closed, Deleted, Changed, Recomputed };
    struct Bill
    {
        const char* name;
        Before before;
        int64_t id = 0;
        int64_t supplyNow = 4000; // of all it covers after the upgrade
        QString told;
    };
    std::vector<Bill> bills = {{"closed", Before::Closed},
                               {"deleted", Before::Deleted},
                               {"changed", Before::Changed},
                               {"recomputed by Enter", Before::Recomputed}};
    for (Bill& b : bills) {
        const QDate on = b.before == Before::Closed ? day(20) : QDate(2025, 4, 3 + 2 * int(b.before));
        const int64_t first = postSale(on, customer, {line(itemA, 1, 2000)}).TransactId;
        postSale(on, customer, {line(itemB, 1, 2000)});
        TfrmTaxBillEditor e;
        listSales(e, QDate(2025, 4, 20), on, on);
        saveFirstTwoTicked(e, kItemsCombined);
        ASSERT_EQ(e.result(), QDialog::Accepted);
        b.id = e.TaxBillId;
        if (b.before == Before::Deleted) {
            ASSERT_TRUE(DeletionRules::DeleteTransaction(first, 10));
            b.supplyNow = 2000;
            b.told = kTaxBillEarlierAmountLeaves.arg(QStringLiteral("2,000"), QStringLiteral("200"));
        } else if (b.before == Before::Changed) {
            saveFirstQuantity(first, 2);
            b.supplyNow = 6000;
            b.told = kTaxBillEarlierAmountAdded.arg(QStringLiteral("2,000"), QStringLiteral("200"));
        } else if (b.before == Before::Recomputed) {
            ExecSQL(TSQLStatement("update taxbill set item0quantity='1', item0unitprice='2500', item0price='2500', "
                                  "item0tax='250', supplyprice=2500, tax=250, totalprice=2750 where pkid=:p:")
                        .SetInt64("p", b.id));
            b.told = kTaxBillEarlierAmountAdded.arg(QStringLiteral("1,500"), QStringLiteral("150"));
        }
    }
    closeMarch();
    // As the previous release left the place and its archive, then this release's upgrade.
    {
        Database archive;
        archive.Open(QDir(place.folder()).filePath(QStringLiteral("마감(2025-03)/default.mdb")));
        archive.ExecScript("delete from taxbillsale; update [ver] set dbversion='4.0.14.138'");
    }
    ExecSQL(TSQLStatement("delete from taxbillsale"));
    ExecSQL(TSQLStatement("update [ver] set dbversion='4.0.14.138'"));
    NullProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.139", "4.0.14.140"}));

    const auto remarkSaved = [&](const Bill& b, std::optional<bool> answer) {
        TfrmTaxBillEditor e;
        e.LoadTaxBill(b.id);
        e.show();
        e.PageControl1->setCurrentIndex(3);
        e.eRemark->setPlainText(QStringLiteral("비고"));
        notices.questions.clear();
        notices.answers = {answer.value_or(false)};
        e.btnSave->click();
        EXPECT_EQ(notices.questions.size(), answer ? 1u : 0u);
        return notices.questions.empty() ? QString() : notices.questions[0].text;
    };
    for (const Bill& b : bills) {
        SCOPED_TRACE(b.name);
        const TTaxBill stored = LoadTaxBill(b.id);
        if (b.before == Before::Closed) {
            remarkSaved(b, std::nullopt);
            EXPECT_EQ(LoadTaxBill(b.id).Items, stored.Items);
            // Built again with a line a sale: both March sales, by their dates and names, at the stored totals.
            TfrmTaxBillEditor e;
            e.LoadTaxBill(b.id);
            e.show();
            e.PageControl1->setCurrentIndex(2);
            ASSERT_EQ(e.eSaleList->count(), 2);
            EXPECT_EQ(e.eSaleList->item(0)->text(),
                      kTaxBillClosedSaleCaption.arg(QStringLiteral("(2025-03-20)볼트   2,000, 200")));
            e.PageControl1->setCurrentIndex(3);
            e.eItemType->setCurrentIndex(kItemsPerSale);
            emit e.eItemType->activated(kItemsPerSale);
            notices.questions.clear();
            e.btnSave->click();
            EXPECT_TRUE(notices.questions.empty()) << notices.questions[0].text.toStdString();
            ASSERT_EQ(e.result(), QDialog::Accepted);
            const TTaxBill saved = LoadTaxBill(b.id);
            EXPECT_EQ(saved.SupplyPrice, won(4000));
            EXPECT_EQ(saved.Items[0].Name, stored.Items[0].Name.chopped(2)); // without its " 외"
            EXPECT_EQ(saved.Items[1].Date, QStringLiteral("20"));
            EXPECT_FALSE(saved.Items[1].Name.isEmpty());
            continue;
        }
        const QString question = remarkSaved(b, false);
        EXPECT_TRUE(question.contains(b.told)) << question.toStdString();
        EXPECT_TRUE(question.contains(QStringLiteral("공급가액 %1 → %2")
                                          .arg(FormatAmount(stored.SupplyPrice, 0), FormatAmount(won(b.supplyNow), 0))))
            << question.toStdString();
        EXPECT_EQ(LoadTaxBill(b.id).SupplyPrice, stored.SupplyPrice);
        remarkSaved(b, true);
        EXPECT_EQ(LoadTaxBill(b.id).SupplyPrice, won(b.supplyNow));
        EXPECT_EQ(LoadTaxBill(b.id).Remark, QStringLiteral("비고"));
    }
}

// A bill from sales, one of whose sales the previous release re-dated out of the bill's period, then
// the upgrade and the month closed: a remark saved keeps the bill and all it covers, so a later
// change that builds it again tells what leaves instead of dropping it without a word.
TEST_F(TaxBillWindowsTest, ARemarkSavedKeepsAllTheBillCoveredFromAClosedMonth)
{
    const int64_t first = postSale(day(10), customer, {line(itemA, 1, 1000)}).TransactId;
    postSale(day(12), customer, {line(itemB, 1, 2000)});
    int64_t id = 0;
    {
        TfrmTaxBillEditor e;
        listSales(e, QDate(2025, 4, 5), day(10), day(15));
        saveFirstTwoTicked(e, kItemsCombined);
        ASSERT_EQ(e.result(), QDialog::Accepted);
        id = e.TaxBillId;
    }
    TVoucherDocument doc = TVoucherDocument::Load(first);
    doc.SetDate(day(5));
    save(doc);
    ExecSQL(TSQLStatement("delete from taxbillsale"));
    ExecSQL(TSQLStatement("update [ver] set dbversion='4.0.14.138'"));
    NullProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.139", "4.0.14.140"}));
    closeMarch();
    {
        TfrmTaxBillEditor e;
        e.LoadTaxBill(id);
        e.show();
        e.eRemark->setPlainText(QStringLiteral("비고"));
        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        EXPECT_EQ(LoadTaxBill(id).SupplyPrice, won(3000));
        EXPECT_EQ(count(QStringLiteral("select count(*) from taxbillsale where taxbillid=%1").arg(id)), 2);
    }
    TfrmTaxBillEditor e;
    e.LoadTaxBill(id);
    e.show();
    e.PageControl1->setCurrentIndex(3);
    e.eItemType->setCurrentIndex(kItemsPerSale);
    emit e.eItemType->activated(kItemsPerSale);
    notices.questions.clear();
    notices.answers = {false};
    e.btnSave->click();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_TRUE(notices.questions[0].text.contains(
        kTaxBillSaleLeaves.arg(QStringLiteral("(2025-03-05)볼트   1,000, 100"),
                               kTaxBillSaleOutOfPeriod.arg(QStringLiteral("2025-03-05")) + QStringLiteral(", ") +
                                   kTaxBillClosedSaleGone)))
        << notices.questions[0].text.toStdString();
    EXPECT_EQ(LoadTaxBill(id).SupplyPrice, won(3000));
}

TEST_F(TaxBillWindowsTest, VatRangeMayNotMixTaxedAndExempt)
{
    TfrmTaxBillEditor e;
    e.InitNewTaxBill();
    const auto choose = [&e](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    choose(e.eTaxType1, kVatIncluded);
    EXPECT_EQ(e.eTaxType2->currentIndex(), kVatIncluded);
    choose(e.eTaxType2, kVatZeroRate);
    EXPECT_EQ(e.eTaxType2->currentIndex(), kVatIncluded);
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].text, kMixedVatRangeMessage);
    choose(e.eTaxType1, kVatZeroRate);
    choose(e.eTaxType2, kVatExempt);
    EXPECT_EQ(e.eTaxType2->currentIndex(), kVatExempt);
    choose(e.eTaxType1, kVatNone);
    choose(e.eTaxType2, kVatNone);
    EXPECT_EQ(notices.notices.size(), 1u);
}

TEST_F(TaxBillWindowsTest, ListSortsDeletesOnYesAndKeepsItsColumns)
{
    const QString month = thisMonth();
    const int64_t a = storeBill(month + "-0001", month + "-01", 5000, QStringLiteral("가나상사"));
    const int64_t b = storeBill(month + "-0002", month + "-02", 7000, QStringLiteral("다라상사"));
    const int64_t c = storeBill(month + "-0003", month + "-02", 5000, QStringLiteral("마바상사"));
    storeBill("2001-01-0001", "2001-01-01", 1, QStringLiteral("옛날"));
    ExecSQL(TSQLStatement("update taxbill set rname=:n: where pkid=:p:")
                .SetString("n", QString(20, u'한'))
                .SetInt64("p", c));

    QPointer<TfrmPublishTaxBill> w = new TfrmPublishTaxBill;
    w->show();
    QCoreApplication::processEvents();
    const auto ids = [&w] {
        std::vector<int64_t> out;
        for (const TTaxBillListRow& r : w->Model->Rows())
            out.push_back(r.PKId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<int64_t>{c, b, a})); // this month, newest number first
    EXPECT_EQ(w->lblBp->text(), QStringLiteral("(전체업체)"));
    EXPECT_EQ(w->Model->Rows()[0].RName, QString(15, u'한'));
    EXPECT_EQ(w->Model->data(w->Model->index(1, 5), Qt::DisplayRole).toString(), QStringLiteral("7,000"));

    QHeaderView* header = w->VT->horizontalHeader();
    const int totalColumn = FindFieldColumn(w->Model, QStringLiteral("totalprice"));
    emit header->sectionClicked(totalColumn);
    EXPECT_EQ(ids(), (std::vector<int64_t>{a, c, b})); // equal totals by date, then number
    emit header->sectionClicked(totalColumn);
    EXPECT_EQ(ids(), (std::vector<int64_t>{b, c, a}));

    // Printing previews the focused bill and leaves the list as it is.
    w->VT->setCurrentIndex(w->Model->index(1, 0));
    int64_t previewed = 0;
    onModal<TfrmTaxbillPreview>([&previewed](TfrmTaxbillPreview* p) {
        previewed = p->Bill.PKId;
        p->reject();
    });
    w->actPrint->trigger();
    EXPECT_EQ(previewed, c);

    // No keeps the bill; the question carries the window's title.
    w->VT->setCurrentIndex(w->Model->index(0, 0));
    notices.answers = {false, true};
    w->actDelete->trigger();
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_EQ(notices.questions[0].caption, QStringLiteral("세금계산서 관리"));
    EXPECT_EQ(notices.questions[0].text, kDeleteTaxBillQuestion);
    EXPECT_EQ(count("select count(*) from taxbill"), 4);
    w->VT->setCurrentIndex(w->Model->index(0, 0));
    w->actDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from taxbill where pkid=%1").arg(b)), 0);
    EXPECT_EQ(w->Model->rowCount(), 2);

    // The receiver dragged to the front stays there in the next window, and sorts on a click.
    const int nameColumn = FindFieldColumn(w->Model, QStringLiteral("rname"));
    header->moveSection(header->visualIndex(nameColumn), 0);
    w->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(IniFile(LayoutFileName()).ReadInteger(kTaxBillListSection, QStringLiteral("FormSerial"), 0), 2);

    QPointer<TfrmPublishTaxBill> next = new TfrmPublishTaxBill;
    next->show();
    QCoreApplication::processEvents();
    QHeaderView* nextHeader = next->VT->horizontalHeader();
    EXPECT_EQ(FieldNameOf(next->Model, nextHeader->logicalIndex(0)), QStringLiteral("rname"));
    emit nextHeader->sectionClicked(nextHeader->logicalIndex(0));
    EXPECT_EQ(next->Model->Rows()[0].PKId, a);
    next->close();
}

} // namespace

// The bill's customer box: a name typed over the chosen customer is refused with the
// box named and its page in front; an edit undone with Ctrl+Z shows the customer chosen, so the bill
// is stored with that customer (or refused), never with none beside the customer's printed data.
TEST_F(TaxBillWindowsTest, TheCustomerBoxTypedOverOrUndoneStoresWhatItShows)
{
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undone" : "typed over");
        const int64_t before = count(QStringLiteral("select count(*) from taxbill"));
        TfrmTaxBillEditor e;
        openTypedLines(e);
        setCell(e.eItem, 0, kColName, QStringLiteral("운반비"));
        setCell(e.eItem, 0, kColPrice, QStringLiteral("500"));
        enterIn(e, 0, kColPrice);
        e.PageControl1->setCurrentIndex(1);
        choosePartner(customer);
        e.btnFindCustomer->click();
        const QString shown = e.eCustomer->text();
        ASSERT_FALSE(shown.isEmpty());
        e.eCustomer->setFocus();
        e.eCustomer->end(false);
        QTest::keyClicks(e.eCustomer, QStringLiteral("x"));
        if (undo)
            QTest::keyClick(e.eCustomer, Qt::Key_Z, Qt::ControlModifier);
        e.PageControl1->setCurrentIndex(0);
        notices.notices.clear();
        e.btnSave->click();
        if (!undo) {
            EXPECT_TRUE(e.isVisible());
            EXPECT_EQ(count(QStringLiteral("select count(*) from taxbill")), before);
            ASSERT_FALSE(notices.notices.empty());
            EXPECT_TRUE(notices.notices.back().text.startsWith(QStringLiteral("매출처 칸에 입력한 \"%1x\"").arg(shown)))
                << notices.notices.back().text.toStdString();
            EXPECT_EQ(e.PageControl1->currentIndex(), 1);
            EXPECT_EQ(e.focusWidget(), e.eCustomer);
            // The same customer chosen again: the receiver's data the bill holds stays as typed there.
            e.eRAddress1->setText(QStringLiteral("부산 지점"));
            QTest::keyClick(e.eCustomer, Qt::Key_Backspace); // the picker searches by what the box holds
            choosePartner(customer);
            e.btnFindCustomer->click();
            EXPECT_EQ(e.eCustomer->text(), shown);
            EXPECT_EQ(e.eRAddress1->text(), QStringLiteral("부산 지점"));
            e.btnSave->click();
            ASSERT_EQ(e.result(), QDialog::Accepted);
            EXPECT_EQ(LoadTaxBill(e.TaxBillId).CustomerId, customer);
            EXPECT_EQ(LoadTaxBill(e.TaxBillId).RAddress1, QStringLiteral("부산 지점"));
            continue;
        }
        ASSERT_EQ(e.eCustomer->text(), shown);
        if (e.TaxBillId > 0) {
            EXPECT_EQ(LoadTaxBill(e.TaxBillId).CustomerId, customer) << "the window showed " << shown.toStdString();
        }
    }
}

// A line of a bill from sales typed over on its content page (its item's text), new or reopened, saved
// with no sale changed: the save stores the line the window shows, as typed, never another without a
// word.
TEST_F(TaxBillWindowsTest, ALineTypedOverInABillFromSalesIsStoredAsShown)
{
    postSale(day(3), customer, {line(itemA, 1, 2000)});
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "reopened" : "new");
        TfrmTaxBillEditor e;
        if (reopened) {
            e.LoadTaxBill(QueryInteger(TSQLStatement("select max(pkid) from taxbill")));
            e.show();
        } else {
            listSales(e, day(3), day(3), day(3));
            ASSERT_EQ(e.eSaleList->count(), 2);
            e.eSaleList->item(0)->setCheckState(Qt::Checked);
            e.eSaleList->item(1)->setCheckState(Qt::Checked);
        }
        e.PageControl1->setCurrentIndex(3);
        ASSERT_FALSE(cell(e, 0, kColName).isEmpty());
        const QString typed = reopened ? QStringLiteral("PARTS MARCH 2") : QStringLiteral("PARTS MARCH");
        setCell(e.eItem, 0, kColName, typed); // committed as a cell the user leaves
        ASSERT_EQ(cell(e, 0, kColName), typed); // what the window shows when the user saves
        e.btnSave->click();
        ASSERT_EQ(e.result(), QDialog::Accepted);
        EXPECT_EQ(LoadTaxBill(e.TaxBillId).Items[0].Name.toStdString(), typed.toStdString());
    }
}

// A reopened bill whose sale changed elsewhere: the first save shows the lines built again, the user
// says yes, and the save fails (the number is another bill's). The window keeps showing those lines;
// the user mends the number and types over a line of them: the next save stores that line as shown.
TEST_F(TaxBillWindowsTest, ALineTypedOverAfterAFailedRebuildSaveIsStoredAsShown)
{
    const int64_t first = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    postSale(day(3), customer, {line(itemB, 1, 2000)});
    const int64_t id = billOfBoth(day(3), kItemsPerSale);
    postSale(day(5), customer, {line(itemA, 1, 1000)});
    postSale(day(5), customer, {line(itemB, 1, 1000)});
    const QString otherNo = LoadTaxBill(billOfBoth(day(5))).TaxBillNo;
    saveFirstQuantity(first, 2);

    TfrmTaxBillEditor e;
    e.LoadTaxBill(id);
    e.show();
    e.PageControl1->setCurrentIndex(3);
    const QString ownDigits = e.eTaxBillNo1->text();
    e.eTaxBillNo1->setText(otherNo.mid(8));
    notices.answers = {true};
    e.btnSave->click();
    ASSERT_NE(e.result(), QDialog::Accepted);
    ASSERT_EQ(cell(e, 0, kColPrice), QStringLiteral("4,000")); // the lines built again stay shown

    e.eTaxBillNo1->setText(ownDigits);
    const QString typed = QStringLiteral("PARTS MARCH");
    setCell(e.eItem, 0, kColName, typed);
    ASSERT_EQ(cell(e, 0, kColName), typed);
    notices.questions.clear();
    notices.answers = {true};
    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(LoadTaxBill(id).Items[0].Name.toStdString(), typed.toStdString());

    // Kept as stored, a line typed before a failed save is still the one stored by the next.
    TfrmTaxBillEditor again;
    again.LoadTaxBill(id);
    again.show();
    again.PageControl1->setCurrentIndex(3);
    const QString retyped = QStringLiteral("PARTS APRIL");
    setCell(again.eItem, 0, kColName, retyped);
    again.eTaxBillNo1->setText(otherNo.mid(8));
    again.btnSave->click();
    ASSERT_NE(again.result(), QDialog::Accepted);
    again.eTaxBillNo1->setText(ownDigits);
    notices.questions.clear();
    again.btnSave->click();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_TRUE(notices.questions.empty());
    EXPECT_EQ(LoadTaxBill(id).Items[0].Name.toStdString(), retyped.toStdString());
}

// The item of a sale renamed on another workstation after the sale list was read (a rename raises no
// sale's revision): the save of the bill built from that list is refused naming the sale, and the list
// read again shows the new name; saved again, the bill prints it and what it covers records it.
TEST_F(TaxBillWindowsTest, AnItemRenamedAfterTheListWasReadIsNeverPrintedApartFromItsCover)
{
    const int64_t sale = postSale(day(3), customer, {line(itemA, 1, 2000)}).TransactId;
    TfrmTaxBillEditor e;
    listSales(e, day(3), day(3), day(3));
    ASSERT_EQ(e.eSaleList->count(), 1);
    e.eSaleList->item(0)->setCheckState(Qt::Checked);
    e.eItemType->setCurrentIndex(kItemsPerSale);
    emit e.eItemType->activated(kItemsPerSale);
    const QString listed = e.Sales()[0].Caption();
    ExecSQL(TSQLStatement("update item set itemname = '육각볼트' where pkid = :i:").SetInt64("i", itemA));
    notices.notices.clear();
    e.btnSave->click();
    ASSERT_NE(e.result(), QDialog::Accepted);
    ASSERT_FALSE(notices.notices.empty());
    EXPECT_EQ(notices.notices.back().text, kTaxBillSaleRenamedMessage.arg(listed));
    EXPECT_EQ(count("select count(*) from taxbill"), 0);
    EXPECT_TRUE(cell(e, 0, kColName).startsWith(QStringLiteral("육각볼트"))) << cell(e, 0, kColName).toStdString();
    e.btnSave->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    const QString printed = LoadTaxBill(e.TaxBillId).Items[0].Name;
    EXPECT_TRUE(printed.startsWith(QStringLiteral("육각볼트"))) << printed.toStdString();
    EXPECT_EQ(QueryString(TSQLStatement("select saletext from taxbillsale where taxbillid = :b: and transactid = :t:")
                              .SetInt64("b", e.TaxBillId)
                              .SetInt64("t", sale))
                  .toStdString(),
              printed.toStdString());
}
