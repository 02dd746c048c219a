#include "reports/common/InventoryCondition.h"
#include "reports/common/ReportWindow.h"
#include "reports/stock/StockReports.h"
#include "reports/stock/StockRules.h"
#ifdef TESSARO_WITH_SHELL
#include "shell/Targets.h"
#endif

#include "data/PostingFixture.h"
#include "data/Costing.h"
#include "data/IniFile.h"
#include "data/Settings.h"
#include "data/TableWriters.h"
#include "shell/common/GridLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

using Table = std::vector<QStringList>;

QDate ymd(const char* text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

Table rowsOf(const TReportDescription& d, const ReportConditions& c, const QStringList& fields, ShownTotals shown = {})
{
    return BuildTexts(BuildReportRows(d, c, shown), fields);
}

TReportWindow* openedReport(const QString& objectName)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TReportWindow*>(top); w && w->isVisible() && w->objectName() == objectName)
            return w;
    return nullptr;
}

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
    void SetUp() override
    {
        PostingFixture::SetUp();
        StockValuation = 0;
        StockValueIncludeTax = 0;
        QFile::remove(LayoutFileName());
        ExecSQL(TSQLStatement("delete from item"));
        a = addItem("A1", "볼트", "M8", 5);
        b = addItem("B1", "너트", "M8", 0);
        c1 = addItem("C1", "와셔 갑", "S", 0);
        c2 = addItem("C1", "와셔 을", "S", 0);
        d = addItem("D1", "핀", "", 3);

        p0 = purchase("2026-02-10", {line(c1, 1, 100)}).TransactId;
        addLine(a, "2026-02-20", kOpeningTransactId, 10, 0, 10000);
        p2 = purchase("2026-03-01", {line(c1, 2, 100)}).TransactId;
        p1 = purchase("2026-03-02", {line(a, 5, 1000), line(b, 4, 500)}).TransactId;
        const PostedVoucher s1v = postSale(ymd("2026-03-02"), customer, {line(a, 3, 2000), line(b, 1, 900)});
        s1 = s1v.TransactId;
        pendingLine = s1v.LinePkids[1];
        addLine(b, "2026-03-02", 999, 0, 0, 0);
        p3 = purchase("2026-03-03", {line(c2, 1, 100)}).TransactId;
        addLine(b, "2026-03-05", 998, 2, 2, 0);
        s2 = postSale(ymd("2026-03-10"), customer, {typed(line(a, 2, 2000), "환입")}).TransactId;
        p4 = purchase("2026-03-10", {typed(line(b, 3, 500), "대여")}).TransactId;
        p5 = purchase("2026-03-11", {typed(line(b, 1, 500), "환출")}).TransactId;
        s3 = postSale(ymd("2026-03-11"), customer, {typed(line(a, 1, 2000), "기증")}).TransactId;
        addLine(a, "2026-03-31", kAdjustmentTransactId, 0, 1, -1000);
        s4 = postSale(ymd("2026-04-01"), customer, {line(c1, 1, 300)}).TransactId;
        costPendingLines();
    }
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

    PostedVoucher purchase(const char* date, std::vector<TVoucherLine> lines)
    {
        TVoucherDocument doc(20, ymd(date));
        doc.SetPartner(supplier);
        doc.SetTax(1, won(10));
        for (TVoucherLine& l : lines) {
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
        DataSet ds = OpenDataSet(TSQLStatement(
            "select pkid, itemid, transactid, transactdate, itemno, quantityin, quantityout from inventorytrack "
            "where stockvaluestate=1 order by skey"));
        std::vector<std::pair<int64_t, Money>> values;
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

TEST_F(StockReportsTest, SummarySortsByTitleAndOpensTheMovementsOfARow)
{
    RegisterStockReports();
    ReportConditions c = period(InventorySummaryReport(), "2026-03-01", "2026-03-31");
    TReportWindow* w = OpenReport(InventorySummaryReport(), &c);
    ASSERT_NE(w, nullptr);
    auto codes = [w] {
        QStringList names;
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
    emit header->sectionClicked(q1);
    EXPECT_EQ(codes(), (QStringList{"볼트", "너트", "와셔 갑", "와셔 을", "핀", ""}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(notes.notices.empty());
    // Red below the optimal stock and while a cost is pending.
    const int p1 = w->Data->Store()->FieldIndex(QStringLiteral("p1"));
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
    track->close();
    w->DataView->setCurrentIndex(w->Data->index(5, 0));
    w->actTrackSource->trigger();
    track = openedReport(QStringLiteral("frmInventoryTrack"));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->ConditionValue(QStringLiteral("lblItem"))->text(), QStringLiteral("(전체상품)"));
    track->close();
    w->close();
}
