/*
 * Checks the stock reports from the built rows up to the windows, dialogs and printout, against
 * one fixed set of stock movements. The fixture posts the vouchers, adds hand-made stock lines and
 * values the issues, leaving one sale line pending, so every test starts from the same figures.
 * Row tests set conditions, build the report and compare its display texts; window tests open it
 * and trigger its actions, with timers answering the condition dialogs. The layout file and the
 * tax setting outlive a test, so the fixture resets them.
 */
#include "reports/EveryReport.h"
#include "reports/common/InventoryCondition.h"
#include "reports/common/ReportWindow.h"
#include "reports/common/TotalRows.h"
#include "shell/print/PreviewWindow.h"
#include "ModalDriver.h"
#include "PdfWords.h"
#include "reports/stock/StockReports.h"
#include "reports/stock/StockRules.h"
#include "shell/Targets.h"

#include "data/PostingFixture.h"
#include "data/StockFixture.h"
#include "data/Costing.h"
#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "data/TableWriters.h"
#include "shell/common/GridLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <optional>

// Failures show the texts.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Table = std::vector<QStringList>;

QDate ymd(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Builds and formats in one step, so a test compares the text a user would read, such as "12,000",
// and not a number.
Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields)
{
    return BuildTexts(BuildReportRows(d, c), fields);
}
// Takes the totals to show as well: the first flag switches the day totals and the second the
// month totals, so {true, false, true, true} keeps the day rows and drops the month rows.
Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields,
             const ShownTotals& shown)
{
    return BuildTexts(BuildReportRows(d, c, shown), fields);
}

// Goes by object name among the visible top-level windows and returns the first match, or null. A
// test that opens the same report twice must close the first window before looking for the second.
TReportWindow* openedReport(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TReportWindow*>(top); w && w->isVisible() && w->objectName() == objectName)
            return w;
    return nullptr;
}

// Looks up a dialog's child by type and object name at any depth. Null means that the dialog is
// missing or has no such child, which lets tests check that a report does not offer a condition.
template <class T>
T* in(QWidget* dialog, const char* name)
{
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// Items: 볼트 (A1, optimal 5), 너트 (B1), two 와셔 sharing code C1 and specification S, 핀 (D1,
// optimal 3) that never moves. Vouchers posted through the voucher document, issues costed as the
// queue costs them, except the 너트 sale of 03-02, still waiting:
//   02-10 purchase 와셔 갑 1 @100        02-20 opening 볼트 10 (value 10,000)
//   03-01 purchase 와셔 갑 2 @100        03-02 purchase 볼트 5 @1,000, 너트 4 @500
//   03-02 sale 볼트 3 @2,000, 너트 1 @900 (pending)   03-02 a line without quantities
//   03-03 purchase 와셔 을 1 @100        03-05 a line of 너트 with 2 in and 2 out
//   03-10 sale return 볼트 2 @2,000 ("환입")   03-10 purchase on loan 너트 3 @500 ("대여")
//   03-11 purchase return 너트 1 @500 ("환출") 03-11 sale as a gift 볼트 1 @2,000 ("기증")
//   03-31 adjustment 볼트 −1 (value −1,000)     04-01 sale 와셔 갑 1 @300
class StockReportsTest : public PostingFixture
{
protected:
    // The steps depend on each other: items come first because the lines need their ids, and the
    // costing runs last because it values the issues already posted. The lines added by hand go
    // between the vouchers in date order.
    void SetUp() override
    {
        PostingFixture::SetUp();
        StockValuation = 0;
        StockValueIncludeTax = 0;
        QFile::remove(LayoutFileName());
        // The summary also lists items that never moved, so items already present would add rows
        // to the expected tables.
        ExecSQL(TSQLStatement("delete from item"));
        a = addItem("A1", "볼트", "M8", 5);
        b = addItem("B1", "너트", "M8", 0);
        c1 = addItem("C1", "와셔 갑", "S", 0);
        c2 = addItem("C1", "와셔 을", "S", 0);
        d = addItem("D1", "핀", "", 3);

        p0 = purchase("2026-02-10", {line(c1, 1, 100)}).TransactId;
        // Opening stock is entered with its value: 10 pieces for 10,000, thus 1,000 each, the same
        // price as the purchase of 03-02. The issues of 볼트 can therefore cost 1,000 a piece
        // throughout.
        addLine(a, "2026-02-20", kOpeningTransactId, 10, 0, 10000);
        p2 = purchase("2026-03-01", {line(c1, 2, 100)}).TransactId;
        p1 = purchase("2026-03-02", {line(a, 5, 1000), line(b, 4, 500)}).TransactId;
        // The whole result is kept because the key of the second line is needed too: LinePkids
        // follows the order of the lines, so index 1 is the 너트 line.
        const PostedVoucher s1v = postSale(ymd("2026-03-02"), customer, {line(a, 3, 2000), line(b, 1, 900)});
        s1 = s1v.TransactId;
        pendingLine = s1v.LinePkids[1];
        addLine(b, "2026-03-02", 999, 0, 0, 0);
        p3 = purchase("2026-03-03", {line(c2, 1, 100)}).TransactId;
        addLine(b, "2026-03-05", 998, 2, 2, 0);
        // Typed 환입, the sale is stored as an issue of −2 and not as a receipt, which lowers the
        // issues of the period: 3 − 2 + 1 + 1 gives the 3 shown for 볼트 in March.
        s2 = postSale(ymd("2026-03-10"), customer, {typed(line(a, 2, 2000), "환입")}).TransactId;
        p4 = purchase("2026-03-10", {typed(line(b, 3, 500), "대여")}).TransactId;
        p5 = purchase("2026-03-11", {typed(line(b, 1, 500), "환출")}).TransactId;
        s3 = postSale(ymd("2026-03-11"), customer, {typed(line(a, 1, 2000), "기증")}).TransactId;
        addLine(a, "2026-03-31", kAdjustmentTransactId, 0, 1, -1000);
        s4 = postSale(ymd("2026-04-01"), customer, {line(c1, 1, 300)}).TransactId;
        costPendingLines();
    }
    // The issue rows test leaves the tax setting at 1, so it is put back here for the next test.
    void TearDown() override
    {
        StockValueIncludeTax = 0;
        QFile::remove(LayoutFileName());
        PostingFixture::TearDown();
    }

    static int64_t addItem(const char* alias, const char* name, const char* spec, int optimal)
    {
        return ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, stockunit, "
                                        "optimalstock, purchaseprice) values (:a:, :n:, :s:, '', 'EA', :o:, 100)")
                              .SetString("a", QString::fromUtf8(alias))
                              .SetString("n", QString::fromUtf8(name))
                              .SetString("s", QString::fromUtf8(spec))
                              .SetInt64("o", optimal));
    }

    // An opening, adjustment or hand-made line, already valued.
    static void addLine(int64_t item, const char* date, int64_t transactId, int64_t in, int64_t out, int64_t value)
    {
        // Writes to the stock table directly, without a voucher, and takes the value with its
        // sign. The sort key is built from the same transaction, item number 1 and date that the
        // row stores; the two must agree, since the costing reads the lines in key order.
        TInventoryLine row;
        row.TransactDate = QString::fromLatin1(date);
        row.TransactId = transactId;
        row.ItemNo = 1;
        row.ItemId = item;
        row.QuantityIn = won(in);
        row.QuantityOut = won(out);
        row.StockValue = won(value);
        row.SKey = StockCostingRules::MakeSortKeyForDate(transactId, 1, ymd(date));
        TInventoryController::Insert(row);
    }

    static TVoucherLine typed(TVoucherLine l, const char* type)
    {
        l.LineType = QString::fromUtf8(type);
        return l;
    }

    // Posts a purchase from the supplier with 10% tax, so 1,500 becomes 1,650. The lines come by
    // value and are changed here without touching the caller's.
    PostedVoucher purchase(const char* date, std::vector<TVoucherLine> lines)
    {
        TVoucherDocument doc(20, ymd(date));
        doc.SetPartner(supplier);
        doc.SetTax(1, won(10));
        for (TVoucherLine& l : lines) {
            // Lines that still carry the sale type 매출 become ordinary purchases; a type set by
            // typed(), such as 대여 or 환출, must survive because the reports on other receipts and
            // issues select by it.
            if (l.LineType == QStringLiteral("매출"))
                l.LineType = QStringLiteral("매입");
            l.PriceType = kPurchasePriceType;
            doc.AddLine(l);
        }
        return save(doc);
    }

    // What the stock-value queue does for the lines still to be valued, but one.
    void costPendingLines()
    {
        // State 1 marks the lines waiting for a cost. The columns are fetched by position below,
        // so the select list and the indices must change together.
        DataSet ds = OpenDataSet(TSQLStatement(
            "select pkid, itemid, transactid, transactdate, itemno, quantityin, quantityout from inventorytrack "
            "where stockvaluestate=1 order by skey"));
        std::vector<std::pair<int64_t, Money>> values;
        // The pending 너트 line is passed over and keeps state 1, which the reports show as (계산중).
        // Values are collected first and written afterwards, so no row changes while the query is
        // still being read.
        for (; !ds.Eof(); ds.Next())
            if (ds.AsInt64(0) != pendingLine)
                values.emplace_back(ds.AsInt64(0),
                                    StockCostingRules::CalcIssueValue(ds.AsInt64(1), ds.AsInt64(2), QDate::fromString(ds.AsString(3), Qt::ISODate),
                                                                      ds.AsInt64(4), ds.AsMoney(5), ds.AsMoney(6)));
        for (const auto& [pkid, value] : values)
            ExecSQL(TSQLStatement("update inventorytrack set stockvalue=:v:, stockvaluestate=0 where pkid=:p:")
                        .SetMoney("v", value)
                        .SetInt64("p", pkid));
    }

    static TItemRecord itemRow(int64_t id)
    {
        TItemRecord r;
        r.PKId = id;
        TdmBLL::GetItemRecord(r);
        return r;
    }

    // Starts from the report's defaults, so conditions a test does not mention keep their usual
    // meaning. Both dates belong to the period: from and to 2026-03-02 gives that whole day.
    static ReportConditions period(const TReportDescription& d, const char* from, const char* to)
    {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].From = ymd(from);
        c[QStringLiteral("Date")].To = ymd(to);
        return c;
    }

    QString id(int64_t transactId) const { return QString::number(transactId); }

    int64_t a = 0, b = 0, c1 = 0, c2 = 0, d = 0;
    int64_t p0 = 0, p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    int64_t pendingLine = 0;
    RecordingNotifier notes;
};

} // namespace

// Each summary row satisfies before + in − out = closing, for 볼트 10 + 5 − 3 = 12, and the
// cumulative row adds up just the items the filter lets through.
TEST_F(StockReportsTest, SummaryRowsAndFilters)
{
    const TReportDescription rep = InventorySummaryReport();
    const QStringList fields = {"alias", "itemname", "q0", "qin", "qout", "q1", "p1", "SubItemName"};
    auto summary = [&](const char* from, const char* to, StockSummaryType type) {
        ReportConditions c = period(rep, from, to);
        c[QStringLiteral("SummaryType")].Choice = int(type);
        return rowsOf(rep, c, fields);
    };
    const QStringList rowA = {"A1", "볼트", "10", "5", "3", "12", "12,000", "M8"};
    // One of the issues has no cost yet, so the value reads (계산중), but the total still counts what
    // is known: 12,000 + 3,000 + 300 + 100 = 15,400, with the waiting line as 0.
    const QStringList rowB = {"B1", "너트", "0", "8", "3", "5", "(계산중)", "M8"};
    const QStringList rowC1 = {"C1", "와셔 갑", "1", "2", "0", "3", "300", "S"};
    const QStringList rowC2 = {"C1", "와셔 을", "0", "1", "0", "1", "100", "S"};
    // Never moved: all zeros, and an item without stock for the filters.
    const QStringList rowD = {"D1", "핀", "0", "0", "0", "0", "0", ""};
    struct Case
    {
        const char* name;
        StockSummaryType type;
        Table expected;
    };
    // In stock and moved give the same rows for March because every item with stock also moved;
    // April below lists only the one item that moved then. Below optimal leaves only 핀, 0 against
    // 3, since 볼트 holds 12 against 5.
    const Case cases[] = {
        {"all", StockSummaryType::All,
         {rowA, rowB, rowC1, rowC2, rowD, {"", "", "11", "16", "6", "21", "15,400", "(누계)"}}},
        {"no stock", StockSummaryType::NoStock, {rowD, {"", "", "0", "0", "0", "0", "0", "(누계)"}}},
        {"in stock", StockSummaryType::InStock, {rowA, rowB, rowC1, rowC2, {"", "", "11", "16", "6", "21", "15,400", "(누계)"}}},
        {"moved", StockSummaryType::Moved, {rowA, rowB, rowC1, rowC2, {"", "", "11", "16", "6", "21", "15,400", "(누계)"}}},
        {"below optimal", StockSummaryType::BelowOptimal, {rowD, {"", "", "0", "0", "0", "0", "0", "(누계)"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary("2026-03-01", "2026-03-31", c.type), c.expected) << c.name;

    // Stock before the period, an issue within it: 3 before, 1 out, 2 left.
    EXPECT_EQ(summary("2026-04-01", "2026-04-30", StockSummaryType::Moved),
              (Table{{"C1", "와셔 갑", "3", "0", "1", "2", "200", "S"}, {"", "", "3", "0", "1", "2", "200", "(누계)"}}));
    // A reversed period lists the stock before its first day and up to its last, without error.
    EXPECT_EQ(summary("2026-04-30", "2026-02-28", StockSummaryType::Moved), Table{});
}

// A summary that fetched opening stock, receipts and issues by separate subqueries would read the
// stock lines several times. Counting the plan steps that name inventorytrack guards against that:
// exactly one is accepted.
TEST_F(StockReportsTest, SummaryReadsTheStockLinesInOnePass)
{
    QString sql = InventorySummaryStatement(ymd("2026-03-01"), ymd("2026-03-31"), {}, StockSummaryType::Moved,
                                            QStringLiteral("q1"), false)
                      .GetText();
    // Parameters are written :name: with a closing colon, which SQLite does not accept; question
    // marks let it prepare the text for the plan without values.
    sql.replace(QRegularExpression(QStringLiteral(":[a-z0-9_]+:")), QStringLiteral("?"));
    int scans = 0;
    for (const QString& step : stockfixture::QueryPlan(place.db(), sql)) {
        EXPECT_FALSE(step.contains(QStringLiteral("(plan failed)"))) << step.toStdString();
        scans += step.contains(QStringLiteral("inventorytrack"), Qt::CaseInsensitive);
    }
    EXPECT_EQ(scans, 1);
}

// Follows one window through sorting, colours and drill-down. The row numbers used after the sort
// rely on its last order, closing stock descending.
TEST_F(StockReportsTest, SummarySortsByTitleAndOpensTheMovementsOfARow)
{
    RegisterStockReports();
    ReportConditions c = period(InventorySummaryReport(), "2026-03-01", "2026-03-31");
    TReportWindow* w = OpenReport(InventorySummaryReport(), &c);
    ASSERT_NE(w, nullptr);
    auto codes = [w] {
        QStringList names;
        // Column 2 holds the item name; the total row has none, so the empty text at the end shows
        // that sorting leaves the total last.
        for (int r = 0; r < w->Data->rowCount(); ++r)
            names << w->Data->DisplayText(r, 2);
        return names;
    };
    EXPECT_EQ(codes(), (QStringList{"볼트", "너트", "와셔 갑", "와셔 을", "핀", ""}));
    // Closing stock ascending, then descending; the marker follows.
    QHeaderView* header = w->DataView->horizontalHeader();
    const int q1 = w->Data->Store()->FieldIndex(QStringLiteral("q1"));
    emit header->sectionClicked(q1);
    EXPECT_EQ(codes(), (QStringList{"핀", "와셔 을", "와셔 갑", "너트", "볼트", ""}));
    EXPECT_EQ(header->sortIndicatorSection(), q1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same title turns the order round. The names then match the opening
    // order, with stocks 12, 5, 3, 1, 0, because the codes happen to fall in the same sequence.
    emit header->sectionClicked(q1);
    EXPECT_EQ(codes(), (QStringList{"볼트", "너트", "와셔 갑", "와셔 을", "핀", ""}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(notes.notices.empty());
    // Red below the optimal stock and while a cost is pending.
    const int p1 = w->Data->Store()->FieldIndex(QStringLiteral("p1"));
    // Row 1 is 너트 with its waiting cost, row 4 is 핀 with 0 against an optimal 3, and row 0 is 볼트,
    // which has enough stock and so no colour of its own.
    EXPECT_EQ(w->Data->data(w->Data->index(1, p1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(w->Data->data(w->Data->index(4, q1), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_FALSE(w->Data->data(w->Data->index(0, q1), Qt::ForegroundRole).isValid());

    // The 너트 row opens its movements of March; the total row those of every item.
    w->DataView->setCurrentIndex(w->Data->index(1, 0));
    w->actTrackSource->trigger();
    TReportWindow* track = openedReport(QStringLiteral("frmInventoryTrack"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ConditionValue(QStringLiteral("lblItem"))->text(), QStringLiteral("너트, M8  부터  너트, M8  까지"));
    EXPECT_EQ(track->ConditionValue(QStringLiteral("lblDate"))->text(), QStringLiteral("2026-03-01  부터  2026-03-31  까지"));
    // Five lines of 너트 (the one without quantities left out), four day totals, the month and
    // the cumulative row.
    EXPECT_EQ(track->Data->rowCount(), 11);
    // Closed before the next one opens, because openedReport() returns the first visible window of
    // that name.
    track->close();
    w->DataView->setCurrentIndex(w->Data->index(5, 0));
    w->actTrackSource->trigger();
    track = openedReport(QStringLiteral("frmInventoryTrack"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ConditionValue(QStringLiteral("lblItem"))->text(), QStringLiteral("(전체상품)"));
    track->close();
    w->close();
}

// Compares complete tables, so the order of rows and the place of each total count as much as the
// figures. Receipts carry a positive value and issues a negative one, and the unit price agrees
// with value over in minus out: −3,000 / (0 − 3) = 1,000.
TEST_F(StockReportsTest, MovementRows)
{
    const TReportDescription rep = InventoryTrackReport();
    const QStringList fields = {"TransactDate", "ItemName", "SubItemName", "QuantityIn", "QuantityOut", "UnitPrice",
                                "Price",        "BusiPartName", "InChargeName", "TransactId"};
    // Takes the conditions by value, so each case gets its own copy and march2 stays as it was for
    // the next.
    auto bound = [&](ReportConditions c, const char* field, auto setter) {
        setter(c[QString::fromLatin1(field)]);
        return c;
    };
    const ReportConditions march2 = period(rep, "2026-03-02", "2026-03-02");
    TEmployee salesman;
    salesman.PKId = employee;
    TdmBLL::GetEmployeeRecord(salesman);
    TBusiPartRecord seller;
    seller.PKId = supplier;
    TdmBLL::GetBusiPartRecord(seller);
    const QString sup = QStringLiteral("O'Neil 무역"), cus = QStringLiteral("한빛's 상사");
    const QStringList boltIn = {"2026-03-02", "볼트", "M8", "5", "0", "1,000", "5,000", sup, "", id(p1)};
    const QStringList nutIn = {"2026-03-02", "너트", "M8", "4", "0", "500", "2,000", sup, "", id(p1)};
    const QStringList boltOut = {"2026-03-02", "볼트", "M8", "0", "3", "1,000", "-3,000", cus, "김영업", id(s1)};
    // Still waiting for its cost.
    const QStringList nutOut = {"2026-03-02", "너트", "M8", "0", "1", "(계산중)", "0", cus, "김영업", id(s1)};
    struct Case
    {
        const char* name;
        ReportConditions conditions;
        Table expected;
    };
    // Day, month and cumulative rows cover the listed lines alone. With the salesman chosen the
    // purchases drop out, as they have no employee, and the day's value falls from 4,000 to
    // −3,000; with the supplier chosen only the receipts remain, 5,000 + 2,000 = 7,000.
    const Case cases[] = {
        // The line without quantities is not listed.
        {"one day",
         march2,
         {boltIn, nutIn, boltOut, nutOut,
          {"", "", "(일계: 2026-03-02)", "9", "4", "", "4,000", "", "", ""},
          {"", "", "(월계: 2026-03)", "9", "4", "", "4,000", "", "", ""},
          {"", "", "(누계)", "9", "4", "", "4,000", "", "", ""}}},
        {"employee range", bound(march2, "InCharge", [&](TConditionValue& v) { v.Employees.SetBoth(salesman); }),
         {boltOut, nutOut,
          {"", "", "(일계: 2026-03-02)", "0", "4", "", "-3,000", "", "", ""},
          {"", "", "(월계: 2026-03)", "0", "4", "", "-3,000", "", "", ""},
          {"", "", "(누계)", "0", "4", "", "-3,000", "", "", ""}}},
        // A partner code with an apostrophe bounds like any other.
        {"partner range", bound(march2, "Bp", [&](TConditionValue& v) { v.Partners.SetBoth(seller); }),
         {boltIn, nutIn,
          {"", "", "(일계: 2026-03-02)", "9", "0", "", "7,000", "", "", ""},
          {"", "", "(월계: 2026-03)", "9", "0", "", "7,000", "", "", ""},
          {"", "", "(누계)", "9", "0", "", "7,000", "", "", ""}}},
        // Equal quantities in and out: no unit price, no error.
        {"equal quantities", period(rep, "2026-03-05", "2026-03-05"),
         {{"2026-03-05", "너트", "M8", "2", "2", "", "0", "", "", "998"},
          {"", "", "(일계: 2026-03-05)", "2", "2", "", "0", "", "", ""},
          {"", "", "(월계: 2026-03)", "2", "2", "", "0", "", "", ""},
          {"", "", "(누계)", "2", "2", "", "0", "", "", ""}}},
        // One item over two months: the opening and the adjustment name themselves and show no
        // voucher number; the month total of February stands before March's first row.
        {"one item",
         bound(period(rep, "2026-02-01", "2026-03-31"), "Item", [&](TConditionValue& v) { v.Items.SetBoth(itemRow(a)); }),
         {{"2026-02-20", "볼트", "M8", "10", "0", "1,000", "10,000", "(이월처리)", "", ""},
          {"", "", "(일계: 2026-02-20)", "10", "0", "", "10,000", "", "", ""},
          {"", "", "(월계: 2026-02)", "10", "0", "", "10,000", "", "", ""},
          boltIn,
          boltOut,
          {"", "", "(일계: 2026-03-02)", "5", "3", "", "2,000", "", "", ""},
          {"2026-03-10", "볼트", "M8", "0", "-2", "1,000", "2,000", cus, "김영업", id(s2)},
          {"", "", "(일계: 2026-03-10)", "0", "-2", "", "2,000", "", "", ""},
          {"2026-03-11", "볼트", "M8", "0", "1", "1,000", "-1,000", cus, "김영업", id(s3)},
          {"", "", "(일계: 2026-03-11)", "0", "1", "", "-1,000", "", "", ""},
          {"2026-03-31", "볼트", "M8", "0", "1", "1,000", "-1,000", "(재고조정)", "", ""},
          {"", "", "(일계: 2026-03-31)", "0", "1", "", "-1,000", "", "", ""},
          {"", "", "(월계: 2026-03)", "5", "3", "", "2,000", "", "", ""},
          {"", "", "(누계)", "15", "3", "", "12,000", "", "", ""}}},
        {"reversed period", period(rep, "2026-03-31", "2026-03-01"), {}},
    };
    // In the one-item case February's 10,000 and March's 5,000 − 3,000 + 2,000 − 1,000 − 1,000 =
    // 2,000 make the cumulative 12,000, the closing value the summary shows for 볼트.
    for (const Case& c : cases)
        EXPECT_EQ(rowsOf(rep, c.conditions, fields), c.expected) << c.name;

    // Only the cumulative row when the day and month totals are off.
    EXPECT_EQ(rowsOf(rep, march2, {"SubItemName"}, ShownTotals{false, false, true, true}),
              (Table{{"M8"}, {"M8"}, {"M8"}, {"M8"}, {"(누계)"}}));
    // Printed: period and items; previewed: every condition.
    const ReportConditions c = cases[1].conditions;
    EXPECT_EQ(ConditionHeaderLines(rep, c, false),
              (QStringList{"입출고기간: 2026-03-02  부터  2026-03-02  까지", "입출고상품: (전체상품)"}));
    EXPECT_EQ(ConditionHeaderLines(rep, c, true),
              (QStringList{"입출고기간: 2026-03-02  부터  2026-03-02  까지", "입출고상품: (전체상품)",
                           "입출고담당: 김영업  부터  김영업  까지", "입출고거래처: (전체거래처)"}));
}

// Checks the one-sided movement reports, where the value is positive on either side and the minus
// sign marks a return: the receipts give 3 − 1 = 2 pieces and 1,500 − 500 = 1,000.
TEST_F(StockReportsTest, ReceiptAndIssueRows)
{
    const TReportDescription receipts = InventoryTrackInOutReport(StockSide::Receipts);
    // A return to the supplier is a negative receipt.
    EXPECT_EQ(rowsOf(receipts, period(receipts, "2026-03-10", "2026-03-11"),
                     {"TransactDate", "ItemName", "QuantityIn", "UnitPrice", "Price", "SubItemName"}, ShownTotals{false, false, true, true}),
              (Table{{"2026-03-10", "너트", "3", "500", "1,500", "M8"},
                     {"2026-03-11", "너트", "-1", "500", "-500", "M8"},
                     {"", "", "2", "", "1,000", "(누계)"}}));

    const TReportDescription issues = InventoryTrackInOutReport(StockSide::Issues);
    const QStringList fields = {"ItemName", "QuantityOut", "UnitPrice", "Price", "SalePrice", "Profit", "saletype", "SubItemName"};
    // Sale amounts carry the sale type's sign and the tax; the profit loses the tax unless the
    // stock value includes it. A gift sells for nothing.
    struct Case
    {
        int includeTax;
        Table expected;
    };
    // For the first sale 3 × 2,000 with 10% tax gives 6,600 against a cost of 3,000: the profit is
    // 6,000 − 3,000 = 3,000 without tax and 6,600 − 3,000 = 3,600 with it. The waiting line counts
    // its whole sale amount as profit, and the hand-made line of 2 has no sale, so its type is
    // blank and its amounts are 0.
    const Case cases[] = {
        {0,
         {{"볼트", "3", "1,000", "3,000", "6,600", "3,000", "매출", "M8"},
          {"너트", "1", "(계산중)", "0", "990", "900", "매출", "M8"},
          {"너트", "2", "", "0", "0", "0", "", "M8"},
          {"볼트", "-2", "1,000", "-2,000", "-4,400", "-2,000", "환입", "M8"},
          {"볼트", "1", "1,000", "1,000", "0", "-1,000", "기증", "M8"},
          {"", "5", "", "2,000", "3,190", "900", "", "(누계)"}}},
        {1,
         {{"볼트", "3", "1,000", "3,000", "6,600", "3,600", "매출", "M8"},
          {"너트", "1", "(계산중)", "0", "990", "990", "매출", "M8"},
          {"너트", "2", "", "0", "0", "0", "", "M8"},
          {"볼트", "-2", "1,000", "-2,000", "-4,400", "-2,400", "환입", "M8"},
          {"볼트", "1", "1,000", "1,000", "0", "-1,000", "기증", "M8"},
          {"", "5", "", "2,000", "3,190", "1,190", "", "(누계)"}}},
    };
    for (const Case& c : cases) {
        // The setting is global, so it must be set before rowsOf() builds the rows in each pass.
        StockValueIncludeTax = c.includeTax;
        EXPECT_EQ(rowsOf(issues, period(issues, "2026-03-02", "2026-03-11"), fields, ShownTotals{false, false, true, true}), c.expected)
            << c.includeTax;
    }
}

// A ledger row carries the running quantity and value next to its own figures, and a group begins
// with the stock brought forward to the first day. 와셔 갑 goes 1, then 1 + 2 = 3, then 3 − 1 = 2,
// its value 100, 300, 200.
TEST_F(StockReportsTest, LedgerKeepsOneGroupPerItemWithRunningFigures)
{
    const TReportDescription rep = InventoryLedgerReport();
    const QStringList fields = {"TransactDate", "ItemName", "SubItemName", "QuantityIn", "QuantityOut", "quantitynet",
                                "Price",        "PriceNet", "BusiPartName"};
    // The two 와셔 share code and specification: each is one group with its own
    // brought-forward row, running figures and totals, although their dates interleave.
    ReportConditions c = period(rep, "2026-03-01", "2026-04-30");
    c[QStringLiteral("Item")].Items.From = itemRow(c1);
    c[QStringLiteral("Item")].Items.To = itemRow(c2);
    const QString sup = QStringLiteral("O'Neil 무역");
    // Item name and specification stand on the brought-forward row only. The totals leave that row
    // out: the cumulative row of 와셔 갑 shows 2 in and 1 out, worth 200 − 100 = 100, while its last
    // running value is 200.
    EXPECT_EQ(rowsOf(rep, c, fields),
              (Table{{"2026-03-01", "와셔 갑", "S", "", "", "1", "", "100", "(전일이월)"},
                     {"2026-03-01", "", "", "2", "0", "3", "200", "300", sup},
                     {"", "", "(일계: 2026-03-01)", "2", "0", "", "200", "", ""},
                     {"", "", "(월계: 2026-03)", "2", "0", "", "200", "", ""},
                     {"2026-04-01", "", "", "0", "1", "2", "-100", "200", QStringLiteral("한빛's 상사")},
                     {"", "", "(일계: 2026-04-01)", "0", "1", "", "-100", "", ""},
                     {"", "", "(월계: 2026-04)", "0", "1", "", "-100", "", ""},
                     {"", "", "(누계)", "2", "1", "", "100", "", ""},
                     {"2026-03-01", "와셔 을", "S", "", "", "0", "", "0", "(전일이월)"},
                     // The brought-forward row is dated the first day: its day closes empty.
                     {"", "", "(일계: 2026-03-01)", "0", "0", "", "0", "", ""},
                     {"2026-03-03", "", "", "1", "0", "1", "100", "100", sup},
                     {"", "", "(일계: 2026-03-03)", "1", "0", "", "100", "", ""},
                     {"", "", "(월계: 2026-03)", "1", "0", "", "100", "", ""},
                     {"", "", "(누계)", "1", "0", "", "100", "", ""}}));

    // The opening and the adjustment in an item's group; totals off keep the running figures.
    c = period(rep, "2026-02-20", "2026-03-31");
    // The period starts on the day of the opening itself, so nothing is brought forward and the
    // opening line lifts the stock from 0 to 10. The ledger names it (초기이월), where the movement
    // report says (이월처리).
    c[QStringLiteral("Item")].Items.SetBoth(itemRow(a));
    EXPECT_EQ(rowsOf(rep, c, {"TransactDate", "quantitynet", "PriceNet", "BusiPartName", "TransactId"},
                     ShownTotals{false, false, false, false}),
              (Table{{"2026-02-20", "0", "0", "(전일이월)", "-9"},
                     {"2026-02-20", "10", "10,000", "(초기이월)", ""},
                     {"2026-03-02", "15", "15,000", QStringLiteral("O'Neil 무역"), id(p1)},
                     {"2026-03-02", "12", "12,000", QStringLiteral("한빛's 상사"), id(s1)},
                     {"2026-03-10", "14", "14,000", QStringLiteral("한빛's 상사"), id(s2)},
                     {"2026-03-11", "13", "13,000", QStringLiteral("한빛's 상사"), id(s3)},
                     {"2026-03-31", "12", "12,000", "(재고조정)", "2,147,483,647"}}));
    // No movement in the period, or a reversed one: nothing, not even a brought-forward row.
    EXPECT_EQ(rowsOf(rep, period(rep, "2026-05-01", "2026-05-31"), fields), Table{});
    EXPECT_EQ(rowsOf(rep, period(rep, "2026-03-31", "2026-03-01"), fields), Table{});
}

// An authorizer that refuses the exact sum the brought-forward figures read.
int refuseSums(void*, int action, const char*, const char* name, const char*, const char*)
{
    // SQLite asks the authorizer while it prepares a statement; for a function call the action is
    // SQLITE_FUNCTION and the second name is the function's. Denying it makes the statement fail,
    // while statements without sum still go through.
    return action == SQLITE_FUNCTION && name && QByteArray(name) == "sum" ? SQLITE_DENY : SQLITE_OK;
}

// A failed read of the brought-forward stock must not pass for a stock of zero, since the running
// figures would then look plausible and be wrong from the first row on.
TEST_F(StockReportsTest, LedgerWhoseBroughtForwardFailsIsAnErrorNotAZero)
{
    const TReportDescription rep = InventoryLedgerReport();
    sqlite3_set_authorizer(place.db().Handle(), refuseSums, nullptr);
    EXPECT_THROW(BuildReportRows(rep, period(rep, "2026-03-01", "2026-03-31")), DbError);

    ReportConditions c = period(rep, "2026-03-01", "2026-03-31");
    // Through the window the same failure does not throw: the window still opens, with no rows and
    // a single notice.
    TReportWindow* w = OpenReport(rep, &c);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Data->rowCount(), 0);
    EXPECT_EQ(notes.notices.size(), 1u);
    // The authorizer belongs to the connection and stays until replaced. Lifting it lets the
    // refresh succeed, which shows that the window recovers without being reopened.
    sqlite3_set_authorizer(place.db().Handle(), nullptr, nullptr);
    w->actRefresh->trigger();
    EXPECT_GT(w->Data->rowCount(), 0);
    w->close();
}

// Checks the reports on movements other than plain purchases and sales. The detail reports put
// sale and purchase vouchers in one list, and quantities and amounts are positive there: the
// customer's return is 2 for 2 × 2,000 = 4,000, or 4,400 with tax.
TEST_F(StockReportsTest, OtherReceiptAndIssueRows)
{
    const QStringList fields = {"TransactDate", "BusiPartName", "ItemName", "Quantity", "unitprice", "supplyprice",
                                "price",        "Cost",         "inouttype", "SubItemName"};
    const QString cus = QStringLiteral("한빛's 상사"), sup = QStringLiteral("O'Neil 무역");
    // Sets all five kinds explicitly, so a kind that is on by default does not slip into a case
    // that did not ask for it.
    auto kinds = [&](const TReportDescription& d, std::initializer_list<int> on) {
        ReportConditions c = period(d, "2026-03-01", "2026-03-31");
        for (int k = 1; k <= 5; ++k)
            c[QStringLiteral("InoutType%1").arg(k)].Checked = std::find(on.begin(), on.end(), k) != on.end();
        return c;
    };
    // Returns from customers and goods on loan, in one list by date and voucher.
    const TReportDescription receipts = OtherDetailReport(StockSide::Receipts);
    // Kind 1 is 환입 and kind 3 is 대여 on the receipt side; on the issue side 1 is 환출 and 2 is 기증, so
    // the same number means different things in the two reports.
    const ReportConditions returnsAndLoans = kinds(receipts, {1, 3});
    EXPECT_EQ(rowsOf(receipts, returnsAndLoans, fields, ShownTotals{true, false, true, true}),
              (Table{{"2026-03-10", cus, "볼트", "2", "2,000", "4,000", "4,400", "2,000", "환입", "M8"},
                     {"2026-03-10", sup, "너트", "3", "500", "1,500", "1,650", "1,500", "대여", "M8"},
                     {"", "", "", "5", "", "5,500", "6,050", "3,500", "", "(일계: 2026-03-10)"},
                     {"", "", "", "5", "", "5,500", "6,050", "3,500", "", "(누계)"}}));
    EXPECT_EQ(ConditionHeaderLines(receipts, returnsAndLoans, false),
              (QStringList{"입고기간: 2026-03-01  부터  2026-03-31  까지", "입고구분: 환입, 대여"}));
    // Issued goods cost a positive amount in both parts of the issue report.
    const TReportDescription issues = OtherDetailReport(StockSide::Issues);
    EXPECT_EQ(rowsOf(issues, kinds(issues, {1, 2}), fields, ShownTotals{false, false, true, true}),
              (Table{{"2026-03-11", sup, "너트", "1", "500", "500", "550", "500", "환출", "M8"},
                     {"2026-03-11", cus, "볼트", "1", "2,000", "2,000", "2,200", "1,000", "기증", "M8"},
                     {"", "", "", "2", "", "2,500", "2,750", "1,500", "", "(누계)"}}));
    // No kind chosen: the report says so instead of building.
    EXPECT_EQ(issues.Refusal(kinds(issues, {})), QStringLiteral("출고구분이 체크되지 않았습니다."));
    EXPECT_TRUE(issues.Refusal(kinds(issues, {4})).isEmpty());

    // The summaries total one kind per item; the issue summary keeps the stored (negative) costs.
    const QStringList sums = {"ItemName", "Quantity", "supplyprice", "tax", "price", "Cost", "SubItemName"};
    const TReportDescription inSummary = OtherSummaryReport(StockSide::Receipts);
    // The default choice of the receipt summary is 환입, so the loan of 너트 is absent and the total
    // equals the single row.
    EXPECT_EQ(rowsOf(inSummary, period(inSummary, "2026-03-01", "2026-03-31"), sums),
              (Table{{"볼트", "2", "4,000", "400", "4,400", "2,000", "M8"}, {"", "2", "4,000", "400", "4,400", "2,000", "(누계)"}}));
    const TReportDescription outSummary = OtherSummaryReport(StockSide::Issues);
    ReportConditions gifts = period(outSummary, "2026-03-01", "2026-03-31");
    // The summary holds one choice counted from 0, where the detail report has boxes counted from
    // 1: choice 1 is 기증, which is box 2 there.
    gifts[QStringLiteral("InoutType")].Choice = 1;
    EXPECT_EQ(rowsOf(outSummary, gifts, sums),
              (Table{{"볼트", "1", "2,000", "200", "2,200", "-1,000", "M8"}, {"", "1", "2,000", "200", "2,200", "-1,000", "(누계)"}}));
    // "대여" in the receipt summary: purchase lines only, never sale lines of that kind.
    ReportConditions loans = period(inSummary, "2026-03-01", "2026-03-31");
    loans[QStringLiteral("InoutType")].Choice = 2;
    EXPECT_EQ(rowsOf(inSummary, loans, {"ItemName", "Quantity"}), (Table{{"너트", "3"}, {"", "3"}}));
}

// Runs the condition dialog three times on the movement report and once on the summary. The dialog
// is modal and blocks the call that opens it, so a zero timer set beforehand does the typing and
// clicking from within the dialog's event loop.
TEST_F(StockReportsTest, ConditionDialogPicksTypesAndCancels)
{
    int64_t pickedItem = b;
    // The pickers are global hooks that answer the dialog's find buttons. A picker fills the row
    // and returns true for a choice.
    ConditionPickers().Item = [&](const QString&, const QString& findText, TItemRecord& row) {
        EXPECT_TRUE(findText.isEmpty()); // the list opens on every item
        row = itemRow(pickedItem);
        return true;
    };
    ConditionPickers().Employee = [&](const QString&, const QString&, TEmployee& row) {
        row.PKId = employee;
        return TdmBLL::GetEmployeeRecord(row);
    };
    const TReportDescription rep = InventoryTrackReport();
    ReportConditions start = period(rep, "2026-03-02", "2026-03-02");
    TReportWindow* w = OpenReport(rep, &start);
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), kInventoryConditionObjectName);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("입출고명세서"));
        for (const char* edit : {"eItemFrom", "eItemTo", "eInChargeFrom", "eInChargeTo", "eBpFrom", "eBpTo"})
            EXPECT_TRUE(in<QLineEdit>(dialog, edit)->text().isEmpty()) << edit;
        EXPECT_EQ(in<QComboBox>(dialog, "eSummaryType"), nullptr);
        // A lower item bounds the upper one too; a lower employee leaves the upper open.
        in<QToolButton>(dialog, "btnFindItemFrom")->click();
        EXPECT_EQ(in<QLineEdit>(dialog, "eItemTo")->text(), QStringLiteral("너트, M8, "));
        in<QToolButton>(dialog, "btnFindInChargeFrom")->click();
        EXPECT_EQ(in<QLineEdit>(dialog, "eInChargeFrom")->text(), QStringLiteral("김영업"));
        EXPECT_TRUE(in<QLineEdit>(dialog, "eInChargeTo")->text().isEmpty());
        // Typing one character and taking it back: the box shows the item again, and 확인 takes it.
        QLineEdit* to = in<QLineEdit>(dialog, "eItemTo");
        // The edit shows a chosen record, not free text: after the two keys the item must still be
        // behind it, or the range would lose its upper end without the user seeing it.
        to->setFocus();
        QTest::keyClick(to, Qt::Key_X);
        QTest::keyClick(to, Qt::Key_Backspace);
        EXPECT_EQ(to->text(), QStringLiteral("너트, M8, "));
        in<QPushButton>(dialog, "btnOk")->click();
    });
    w->actChangeConditionExecute();
    const TConditionValue& items = w->Conditions.Get(QStringLiteral("Item"));
    EXPECT_EQ(items.Items.From.PKId, b);
    EXPECT_EQ(items.Items.To.PKId, b);
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblItem"))->text(), QStringLiteral("너트, M8  부터  너트, M8  까지"));
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblInCharge"))->text(), QStringLiteral("김영업  부터    까지"));
    // The 너트 sale from the salesman, and its totals.
    EXPECT_EQ(w->Data->rowCount(), 4);

    // Esc in any edit cancels: the condition stays as it was.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The date is changed before Esc to show that the edit is dropped: without that change a
        // cancel and an accept would look alike.
        in<QDateEdit>(dialog, "eDateFrom")->setDate(QDate(2020, 1, 1));
        QTest::keyClick(in<QLineEdit>(dialog, "eBpFrom"), Qt::Key_Escape);
    });
    w->actChangeConditionExecute();
    EXPECT_EQ(w->Conditions.Get(QStringLiteral("Date")).From, ymd("2026-03-02"));

    // An item deleted since it was chosen opens its bound.
    ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", b));
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // With the record gone the dialog has nothing to show for the bound; accepting it makes
        // the range open, and the report says (전체상품).
        EXPECT_TRUE(in<QLineEdit>(dialog, "eItemFrom")->text().isEmpty());
        in<QPushButton>(dialog, "btnOk")->click();
    });
    w->actChangeConditionExecute();
    EXPECT_EQ(w->ConditionValue(QStringLiteral("lblItem"))->text(), QStringLiteral("(전체상품)"));
    w->close();

    // The summary asks for items and which to list, not for employees or partners.
    TReportWindow* summary = OpenReport(InventorySummaryReport());
    ASSERT_NE(summary, nullptr);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("재고현황"));
        EXPECT_EQ(in<QLineEdit>(dialog, "eInChargeFrom"), nullptr);
        EXPECT_EQ(in<QLineEdit>(dialog, "eBpFrom"), nullptr);
        in<QComboBox>(dialog, "eSummaryType")->setCurrentIndex(1);
        in<QPushButton>(dialog, "btnOk")->click();
    });
    summary->actChangeConditionExecute();
    EXPECT_EQ(summary->ConditionValue(QStringLiteral("lblSummaryType"))->text(), QStringLiteral("재고가 없는 상품만 표시"));
    summary->close();
    // The pickers hold references to locals of this test, so they must not outlive it.
    ConditionPickers() = {};
}

// A report can refuse its conditions: the refusal comes as a notice under the report's title, and
// the rows already shown stay. The first dialog therefore has to build a filled report before the
// second one clears the kinds.
TEST_F(StockReportsTest, OtherDetailsRefuseToBuildWithoutAKind)
{
    TReportWindow* w = OpenReport(OtherDetailReport(StockSide::Receipts));
    ASSERT_NE(w, nullptr);
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmInvEtcInDetailCondition"));
        in<QDateEdit>(dialog, "eDateFrom")->setDate(ymd("2026-03-01"));
        in<QDateEdit>(dialog, "eDateTo")->setDate(ymd("2026-03-31"));
        // Only kind 3 needs ticking, since kind 1 is on from the start: both the return and the
        // loan appear, and the second dialog has to clear the two.
        in<QCheckBox>(dialog, "eInoutType3")->setChecked(true);
        in<QPushButton>(dialog, "btnOk")->click();
    });
    w->actChangeConditionExecute();
    ASSERT_EQ(w->Data->rowCount(), 5); // a return and a loan of one day, its day, month and cumulative rows
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        in<QCheckBox>(dialog, "eInoutType1")->setChecked(false);
        in<QCheckBox>(dialog, "eInoutType3")->setChecked(false);
        // Typed text opens the partner bound and is rewritten at once.
        QLineEdit* bp = in<QLineEdit>(dialog, "eBpFrom");
        bp->setFocus();
        QTest::keyClick(bp, Qt::Key_X);
        EXPECT_TRUE(bp->text().isEmpty());
        in<QPushButton>(dialog, "btnOk")->click();
    });
    w->actChangeConditionExecute();
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("입고구분이 체크되지 않았습니다."));
    EXPECT_EQ(notes.notices[0].caption, QStringLiteral("기타입고명세서"));
    // The rows of the last build stay; a refresh says the same.
    EXPECT_EQ(w->Data->rowCount(), 5);
    w->actRefresh->trigger();
    EXPECT_EQ(notes.notices.size(), 2u);
    w->close();
}

// Each right doubles as the target that opens its report. The windows present before the call are
// remembered, so just the newly opened ones are counted, even if closed windows of earlier passes
// still exist.
TEST_F(StockReportsTest, EveryStockReportOpensFromItsTarget)
{
    RegisterStockReports();
    for (int right : {kInventoryTrackRight, kInventoryTrackInRight, kInventoryTrackOutRight, kInventorySummaryRight,
                      kInventoryLedgerRight, kOtherInDetailRight, kOtherOutDetailRight, kOtherInSummaryRight,
                      kOtherOutSummaryRight}) {
        const QWidgetList before = QApplication::topLevelWidgets();
        EXPECT_TRUE(DispatchTarget(right)) << right;
        int opened = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* report = qobject_cast<TReportWindow*>(top); report && !before.contains(top)) {
                EXPECT_EQ(report->Description().RightId, right);
                report->close();
                ++opened;
            }
        EXPECT_EQ(opened, 1) << right;
    }
    EXPECT_TRUE(notes.notices.empty());
    // The item links open the movement reports and the summary for one item.
    for (int right : {kInventoryTrackRight, kInventoryTrackInRight, kInventoryTrackOutRight, kInventorySummaryRight})
        EXPECT_TRUE(HasRecordOpener(right)) << right;
    ASSERT_TRUE(OpenRecordTarget(kInventorySummaryRight, a));
    TReportWindow* one = openedReport(QStringLiteral("frmInventorySummary"));
    ASSERT_NE(one, nullptr);
    // One row for the item and one for the total: the opener did narrow the item range.
    EXPECT_EQ(one->Data->rowCount(), 2);
    one->close();
}

// Widened amount columns make the summary wider than the paper: its printout still holds every
// shown column, and the grand total with all its figures.
TEST_F(StockReportsTest, PrintedSummaryHoldsEveryColumnAndTheGrandTotal)
{
    ReportConditions c = period(InventorySummaryReport(), "2026-03-01", "2026-03-31");
    TReportWindow* w = OpenReport(InventorySummaryReport(), &c);
    ASSERT_NE(w, nullptr);
    // Forces the table wider than the page on purpose: each visible column gets a width of at
    // least 140, and wider ones keep theirs.
    for (int col = 0; col < w->Data->columnCount(); ++col)
        if (!w->DataView->isColumnHidden(col))
            w->DataView->setColumnWidth(col, std::max(w->DataView->columnWidth(col), 140));
    const int totalRow = w->Data->rowCount() - 1;
    ASSERT_EQ(w->Data->data(w->Data->index(totalRow, 0), kRowKindRole).toInt(), int(ReportRowKind::GrandTotal));
    QStringList figures;
    QStringList captions;
    // Columns are walked in visual order because the printed figures are compared in that order;
    // hidden ones are skipped, as they are not expected on paper.
    for (int visual = 0; visual < w->DataView->horizontalHeader()->count(); ++visual) {
        const int col = w->DataView->horizontalHeader()->logicalIndex(visual);
        if (w->DataView->isColumnHidden(col))
            continue;
        captions << w->Data->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString t = w->Data->data(w->Data->index(totalRow, col), Qt::DisplayRole).toString().trimmed();
        // Blank cells and the label leave no figure in the printed line, so they are left out here
        // as well; otherwise the two lists could not match.
        if (!t.isEmpty() && t != kGrandTotalLabel)
            figures << t;
    }
    for (const char* title : {"기간내출고", "재고수량", "재고금액", "적정재고"})
        EXPECT_TRUE(captions.join(u'|').contains(QString::fromUtf8(title))) << title;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stock.pdf"));
    // Set up before the preview opens, since the preview is modal. The pages are built before they
    // are written to the file, and the click ends the preview.
    onModal<TfrmCustomPreview2>([&file](TfrmCustomPreview2* p) {
        p->BuildPages();
        p->Document().WritePdf(file);
        p->SpeedButton7->click();
    });
    w->actPreviewExecute();
    w->close();

    const QString text = PdfLayoutText(file);
    QString printedCaptions = text;
    // A caption may be broken up by spaces in the extracted text, so spaces are taken out on both
    // sides before the search.
    printedCaptions.remove(QLatin1Char(' '));
    for (const QString& caption : captions)
        EXPECT_TRUE(printedCaptions.contains(QString(caption).remove(QLatin1Char(' ')))) << caption.toStdString();
    QString line;
    // The last line with the label is kept. It has to hold all the figures in column order: one
    // cut off or moved to another line would make the lists differ.
    for (const QString& l : text.split(u'\n'))
        if (l.contains(kGrandTotalLabel))
            line = l;
    ASSERT_FALSE(line.isEmpty());
    QStringList printed = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    printed.removeAll(kGrandTotalLabel);
    EXPECT_EQ(printed, figures) << line.toStdString();
}

TEST_F(StockReportsTest, EveryRegisteredReportBuilds)
{
    RegisterStockReports();
    // 볼트 is handed over because it has an opening, receipts, issues and an adjustment to report
    // on.
    BuildEveryRegisteredReport(a);
}
