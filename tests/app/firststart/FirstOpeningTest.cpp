// What a new user meets on a 1366 × 768 screen: the windows' first opening and the first
// printout after a real first start.

#include "data/PostingFixture.h"

#include "PdfWords.h"

#include "app/Windows.h"
#include "data/DeletedRows.h"
#include "data/IniFile.h"
#include "data/Preference.h"
#include "data/Settings.h"
#include "masters/ItemMain.h"
#include "reports/common/ReportWindow.h"
#include "reports/stock/StockReports.h"
#include "reports/trade/SaleDetail.h"
#include "shell/print/PrintSetup.h"
#include "shell/print/SimpleReport.h"
#include "stock/CarryOverWindows.h"
#include "trade/QuoteList.h"
#include "trade/SaleEditor.h"
#include "trade/rules/Quotes.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QScreen>
#include <QStyle>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The longest name the partner editor takes, and the longest item name the item editor takes.
constexpr int kPartnerNameLimit = 50;
constexpr int kItemNameLimit = 30;
constexpr int kStockUnitLimit = 6;
constexpr int kItemListRight = 1020;

QString atLimit(const QString& words, int limit)
{
    QString text;
    while (text.size() < limit)
        text += words;
    return text.left(limit);
}

class FirstOpeningTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        CustomIniFileName = layoutDir.filePath(QStringLiteral("custom.ini"));
        longPartner = partner(atLimit(QStringLiteral("대한종합건설자재유통 주식회사 "), kPartnerNameLimit),
                              QStringLiteral("매출처"), employee);
        longItem = item(atLimit(QStringLiteral("스테인리스 육각 볼트 세트 "), kItemNameLimit), 98765);
        postPurchase(day(2), supplier, {line(itemA, 5000, 1000), line(itemB, 5000, 500), line(longItem, 3000, 98765)});
        postSale(day(10), customer, {line(itemA, 1234, 98765), line(itemB, 20, 1500)});
        longSale = postSale(day(11), longPartner, {line(longItem, 1234, 98765)});
        postSale(day(12), customer, {line(itemB, 7, 1500)});
    }

    void TearDown() override
    {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        CustomIniFileName.clear();
        PostingFixture::TearDown();
    }

    // The fixture's month as every period of the report.
    static void wholeMonth(TReportWindow& window)
    {
        for (const ConditionField& f : window.Description().Conditions)
            if (f.Kind == ConditionKind::Period) {
                window.Conditions[f.Name].From = day(1);
                window.Conditions[f.Name].To = day(31);
            }
    }

    // Shows the report window over the fixture's month, as its opener would.
    template <class Window>
    static Window* show(Window* window)
    {
        wholeMonth(*window);
        ShowReportWindow(window);
        QCoreApplication::processEvents();
        return window;
    }

    // An item whose every name is at the item editor's limit.
    static int64_t longestItem()
    {
        const int64_t id = item(atLimit(QStringLiteral("스테인리스 육각 볼트 세트 "), kItemNameLimit), 98765);
        ExecSQL(TSQLStatement("update item set subitemname=:s:, shortname=:d:, stockunit=:u: where pkid=:i:")
                    .SetString("s", atLimit(QStringLiteral("M12 x 150 아연도금 고장력 "), kItemNameLimit))
                    .SetString("d", atLimit(QStringLiteral("KS B 1002 규격품 포장단위 "), kItemNameLimit))
                    .SetString("u", atLimit(QStringLiteral("박스단위묶음"), kStockUnitLimit))
                    .SetInt64("i", id));
        return id;
    }

    // The sale detail of one day, shown as its opener shows it.
    static TReportWindow* saleDetailOf(const QDate& date)
    {
        auto* w = new TReportWindow(SaleDetailReport());
        for (const ConditionField& f : w->Description().Conditions)
            if (f.Kind == ConditionKind::Period) {
                w->Conditions[f.Name].From = date;
                w->Conditions[f.Name].To = date;
            }
        ShowReportWindow(w);
        QCoreApplication::processEvents();
        return w;
    }

    QTemporaryDir layoutDir;
    int64_t longPartner = 0, longItem = 0;
    PostedVoucher longSale;
};

int columnOf(const QTableView* grid, const QString& caption)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
            return c;
    return -1;
}

// Each named column lies inside the grid's viewport; then `column` checks it further.
template <class Column>
void expectColumnsInView(const QTableView* grid, const QStringList& captions, Column&& column)
{
    ASSERT_EQ(grid->horizontalScrollBar()->value(), 0);
    ASSERT_GT(grid->model()->rowCount(), 0);
    for (const QString& caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        const int c = columnOf(grid, caption);
        ASSERT_GE(c, 0);
        ASSERT_FALSE(grid->isColumnHidden(c));
        const int left = grid->columnViewportPosition(c);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + grid->columnWidth(c), grid->viewport()->width());
        column(c);
    }
}

// The texts of a column's rows.
QStringList columnTexts(const QTableView* grid, int column)
{
    QStringList texts;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        texts << grid->model()->data(grid->model()->index(r, column)).toString();
    return texts;
}

// Each column lies inside the grid's viewport and is wide enough for every amount (or date) it shows.
void expectAmountsInView(const QTableView* grid, const QStringList& amounts)
{
    const QFontMetrics metrics(grid->font());
    expectColumnsInView(grid, amounts, [&](int c) {
        for (const QString& text : columnTexts(grid, c))
            EXPECT_GT(grid->columnWidth(c), metrics.horizontalAdvance(text)) << text.toStdString();
    });
}

// Each column lies inside the grid's viewport with its caption whole and every text of its rows
// whole (a text is cut when it and the cell's margins do not fit).
void expectWholeInView(const QTableView* grid, const QStringList& captions)
{
    const QFontMetrics metrics(grid->font());
    expectColumnsInView(grid, captions, [&](int c) {
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c));
        for (const QString& text : columnTexts(grid, c))
            EXPECT_LE(metrics.horizontalAdvance(text) + 14, grid->columnWidth(c)) << text.toStdString();
    });
}

// Every width stored for the window is the default it gave: the user sized nothing.
void expectDefaultWidthsStored(const QString& section, const QStringList& fields, const QList<int>& widths)
{
    const IniFile ini(LayoutFileName());
    for (int i = 0; i < fields.size(); ++i) {
        ASSERT_EQ(ini.ReadString(section, QStringLiteral("Item%1").arg(i), QString()), fields[i]);
        EXPECT_EQ(ini.ReadInteger(section, QStringLiteral("Item%1Width").arg(i), -1), widths[i])
            << fields[i].toStdString();
    }
}

void expectDefaultWidthsStored(const TReportDescription& description)
{
    QStringList fields;
    QList<int> widths;
    for (const ReportColumn* c : GridColumns(description)) {
        fields << c->Field;
        widths << c->Width;
    }
    expectDefaultWidthsStored(description.Section.isEmpty() ? description.Title : description.Section, fields, widths);
}

TEST_F(FirstOpeningTest, TheScreenIsTheSmallOne)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 768));
}

TEST_F(FirstOpeningTest, ReportsShowEveryAmountAndStoreNoChosenWidth)
{
    struct Case
    {
        TReportDescription description;
        QStringList whole; // the columns shown whole and in view
    };
    const Case cases[] = {
        {SaleDetailReport(), {"매출일자", "수량", "단가", "공급가액", "세액", "매출합계", "매출원가", "매출이익"}},
        {InventorySummaryReport(), {"이전재고", "기간내입고", "기간내출고", "재고수량", "재고금액(원가)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.Title.toStdString());
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            QPointer<TReportWindow> w = show(new TReportWindow(c.description));
            ASSERT_TRUE(w);
            expectAmountsInView(w->DataView, c.whole);
            w->close();
            delete w.data();
            expectDefaultWidthsStored(c.description);
        }
    }
}

// A day whose only rows carry names at the editors' limits: the names give way to the amounts
// too when no short name is among them.
TEST_F(FirstOpeningTest, ReportShowsEveryAmountWhenEveryNameIsLong)
{
    const int64_t longest = longestItem();
    postSale(day(20), longPartner, {line(longest, 1234, 98765), line(longest, 5, 98000)});

    QPointer<TReportWindow> w = saleDetailOf(day(20));
    ASSERT_TRUE(w);
    expectAmountsInView(w->DataView, {"수량", "단가", "공급가액", "세액", "매출합계", "매출원가", "매출이익"});
}

// An ordinary day's sale: the partner and the employee, their captions too, and the memo stay whole
// and in view beside every amount.
TEST_F(FirstOpeningTest, SaleDetailShowsItsNamesAndMemoBesideTheAmounts)
{
    const int64_t shop = partner(QStringLiteral("한빛상사"), QStringLiteral("매출처"), employee);
    const PostedVoucher sale = postSale(day(21), shop, {line(itemA, 1, 2000)});
    ExecSQL(TSQLStatement("update transactlog set remark=:r: where pkid=:p:")
                .SetString("r", QStringLiteral("월말 일괄 결제"))
                .SetInt64("p", sale.TransactId));

    QPointer<TReportWindow> w = saleDetailOf(day(21));
    ASSERT_TRUE(w);
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/sale-detail.png"));
    expectWholeInView(w->DataView, {"매출처(고객)명", "담당사원", "메모"});
    expectAmountsInView(w->DataView, {"매출일자", "수량", "단가", "공급가액", "세액", "매출합계", "매출원가", "매출이익"});
}

// The columns' room on the screen: a text column cuts a text only where its columns fill the grid
// (what a grid without a vertical scroll bar keeps for one may stay free).
void expectCutOnlyWithoutRoom(const QTableView* grid)
{
    const QFontMetrics metrics(grid->font());
    int right = 0;
    QString cut;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        right = std::max(right, grid->columnViewportPosition(c) + grid->columnWidth(c));
        for (const QString& text : columnTexts(grid, c))
            if (cut.isEmpty() && metrics.horizontalAdvance(text) + 14 > grid->columnWidth(c))
                cut = grid->model()->headerData(c, Qt::Horizontal).toString() + u' ' + text;
    }
    if (!cut.isEmpty()) {
        const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        EXPECT_LE(grid->viewport()->width() - right, scrollBar) << "cut: " << cut.toStdString();
    }
}

// A day's sale of a dozen items, one deleted since and one of a long name, with no memo: the
// memo's room goes to the item names, and the amounts stay in view.
TEST_F(FirstOpeningTest, SaleDetailGivesTheRoomOfAnEmptyMemoToItsItemNames)
{
    std::vector<TVoucherLine> lines;
    for (const char* name : {"볼트", "너트", "와셔", "스패너", "드라이버", "망치", "LED 평판 조명 600x600 40W",
                             "전선 2.5SQ", "케이블 타이", "절연 테이프", "소켓", "플러그"})
        lines.push_back(line(item(QString::fromUtf8(name), 1000), 1, 2000));
    const int64_t gone = item(QStringLiteral("단종 품목"), 1000);
    lines.push_back(line(gone, 1, 2000));
    const int64_t shop = partner(QStringLiteral("한빛상사"), QStringLiteral("매출처"), employee);
    postSale(day(21), shop, lines);
    ExecSQL(TSQLStatement("delete from item where pkid=:i:").SetInt64("i", gone));

    QPointer<TReportWindow> w = saleDetailOf(day(21));
    ASSERT_TRUE(w);
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/sale-detail-empty-memo.png"));
    const QTableView* grid = w->DataView;
    const int names = columnOf(grid, QStringLiteral("품목명")), memo = columnOf(grid, QStringLiteral("메모"));
    ASSERT_GE(names, 0);
    ASSERT_GE(memo, 0);
    const QFontMetrics metrics(grid->font());
    EXPECT_GE(grid->columnWidth(names), metrics.horizontalAdvance(kDeletedItemName) + 14);
    // The long name may stay cut, then with no room left anywhere: not in the memo, which keeps
    // its caption whole and no more.
    expectCutOnlyWithoutRoom(grid);
    const QFontMetrics header = grid->horizontalHeader()->fontMetrics();
    EXPECT_LT(grid->columnWidth(memo), metrics.horizontalAdvance(QStringLiteral("오전 중 택배 발송")));
    EXPECT_GT(grid->columnWidth(memo), header.horizontalAdvance(QStringLiteral("메모")));
    expectAmountsInView(grid, {"매출일자", "수량", "단가", "공급가액", "세액", "매출합계", "매출원가", "매출이익"});
}

// Every report over the fixture's month (a record report for the long-named partner or item, or
// the employee): the window opens inside the screen, its conditions whole for the printout however
// long, and a text is cut only where no room is left.
TEST_F(FirstOpeningTest, EveryReportGivesTheRoomLeftToTheTextsItCuts)
{
    RegisterSubsystemWindows();
    const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR");
    const QString longName = atLimit(QStringLiteral("대한종합건설자재유통 주식회사 "), kPartnerNameLimit);
    int shown = 0;
    for (const ReportMaker& make : RegisteredReports()) {
        const TReportDescription d = make();
        SCOPED_TRACE(d.Title.toStdString());
        auto* w = new TReportWindow(d);
        bool forLongPartner = false;
        if (const ConditionField* f = FindCondition(d, d.RecordCondition)) {
            forLongPartner = f->Kind == ConditionKind::Partners || f->Kind == ConditionKind::Partner;
            const int64_t record = f->Kind == ConditionKind::Items       ? longItem
                                   : f->Kind == ConditionKind::Employees ? employee
                                   : forLongPartner                      ? longPartner
                                                                         : 0;
            if (record > 0)
                w->Conditions = RecordConditions(d, record);
        }
        QPointer<TReportWindow> window = show(w);
        ASSERT_TRUE(window);
        if (!shots.isEmpty())
            window->grab().save(QStringLiteral("%1/report-%2.png").arg(shots).arg(++shown, 2, 10, QLatin1Char('0')));
        const QRect area = window->screen()->availableGeometry();
        EXPECT_LE(window->width(), area.width() * 9 / 10);
        if (forLongPartner) {
            EXPECT_TRUE(window->HeaderLines().join(u'\n').contains(longName.trimmed()));
            // On the strip, a value cut for the room shows whole in its tooltip.
            for (QLabel* value : window->Panel2->findChildren<QLabel*>())
                if (value->text().contains(longName.trimmed()) && value->width() < value->sizeHint().width()) {
                    QToolTip::hideText();
                    QHelpEvent help(QEvent::ToolTip, value->rect().center(), value->mapToGlobal(value->rect().center()));
                    QApplication::sendEvent(value, &help);
                    EXPECT_EQ(QToolTip::text(), value->text());
                }
        }
        expectCutOnlyWithoutRoom(window->DataView);
        window->close();
        delete window.data();
    }
}

// The same day printed: every row readable (6 pt or more on the paper), every amount whole, and
// the names kept as far as two lines of their row hold them.
TEST_F(FirstOpeningTest, PrintedReportIsReadableWhenEveryNameIsLong)
{
    const int64_t longest = longestItem();
    postSale(day(20), longPartner, {line(longest, 1234, 98765), line(longest, 5, 98000)});
    QPointer<TReportWindow> w = saleDetailOf(day(20));
    ASSERT_TRUE(w);

    TSimpleReport report;
    report.Title = w->Description().Title;
    report.Grid = w->DataView;
    report.TotalFieldName = w->Description().LabelField;
    report.Conditions = w->HeaderLines();
    TPageDocument doc;
    RenderReport(report, doc);
    ASSERT_EQ(doc.PaperSize(), QSizeF(29700, 21000)); // A4 on its side, as wide reports print
    const QString file = layoutDir.filePath(QStringLiteral("long-names.pdf"));
    doc.WritePdf(file);
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(file, shots + QStringLiteral("/long-names.pdf"));
    const std::vector<PdfWord> words = PdfWords(file);
    ASSERT_FALSE(words.empty());

    // The page number of the heading is set in the report font's own size: a word's height on the
    // paper against it gives the word's size.
    double heading = 0;
    for (const PdfWord& word : words)
        if (word.Text == QStringLiteral("페이지"))
            heading = word.Bottom - word.Top;
    ASSERT_GT(heading, 0);
    for (const PdfWord& word : words) {
        EXPECT_GE((word.Bottom - word.Top) / heading * FontSize, 6 * 0.995) << word.Text.toStdString();
        // Two lines of a row hold every name here: nothing is cut.
        EXPECT_FALSE(word.Text.contains(u'\u2026')) << word.Text.toStdString();
    }

    // Every amount of every row, whole.
    const QAbstractItemModel* model = w->DataView->model();
    const auto printed = [&words](const QString& text) {
        return std::any_of(words.begin(), words.end(), [&](const PdfWord& word) { return word.Text == text; });
    };
    for (const char* caption : {"수량", "단가", "공급가액", "세액", "매출합계", "매출원가", "매출이익"}) {
        const int c = columnOf(w->DataView, QString::fromUtf8(caption));
        ASSERT_GE(c, 0) << caption;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString amount = model->data(model->index(r, c)).toString();
            if (!amount.isEmpty()) {
                EXPECT_TRUE(printed(amount)) << caption << " " << amount.toStdString();
            }
        }
    }
}

TEST_F(FirstOpeningTest, ItemListShowsItsPricesWhenEveryNameIsLong)
{
    // Every item's code and names at the item editor's limits, its prices in the millions.
    const QList<int64_t> items = {itemA, itemB, longItem, longestItem()};
    for (int64_t id : items)
        ExecSQL(TSQLStatement("update item set alias=:a:, itemname=:n:, subitemname=:s:, shortname=:d:, "
                              "stockunit=:u:, purchaseprice=12000000, wholesaleprice=13500000, "
                              "retailprice=15000000 where pkid=:i:")
                    .SetString("a", QStringLiteral("STB-M12-150-ZN-%1").arg(id, 5, 10, QLatin1Char('0')))
                    .SetString("n", atLimit(QStringLiteral("스테인리스 육각 볼트 세트 "), kItemNameLimit))
                    .SetString("s", atLimit(QStringLiteral("M12 x 150 아연도금 고장력 "), kItemNameLimit))
                    .SetString("d", atLimit(QStringLiteral("KS B 1002 규격품 포장단위 "), kItemNameLimit))
                    .SetString("u", atLimit(QStringLiteral("박스단위묶음"), kStockUnitLimit))
                    .SetInt64("i", id));

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QPointer<TfrmItemMain> w = ShowMasterList<TfrmItemMain>(kItemListRight);
        ASSERT_TRUE(w);
        QCoreApplication::processEvents();
        expectAmountsInView(w->DataView, {"입고가", "도매가", "소매가"});
        if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty() && opening == 0)
            w->grab().save(shots + QStringLiteral("/item-list.png"));
        w->close();
        delete w.data();
        expectDefaultWidthsStored(QStringLiteral("상품정보"),
                                  {"Alias", "ItemName", "SubItemName", "ShortName", "StockUnit", "OptimalStock",
                                   "PurchasePrice", "WholesalePrice", "RetailPrice", "barcode"},
                                  {64, 120, 120, 120, 64, 64, 64, 64, 64, 100});
    }
}

// The opening stock: the dates and amounts the user types stay in view beside names at the item
// editor's limits.
TEST_F(FirstOpeningTest, OpeningStockScreenShowsItsDatesAndAmounts)
{
    longestItem();
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        TfrmCarryOverGrid screen(StockCarryOverConfig());
        screen.Open();
        screen.show();
        QCoreApplication::processEvents();
        expectAmountsInView(screen.DataView, {"이월일자", "이월수량", "이월단가"});
        if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty() && opening == 0)
            screen.grab().save(shots + QStringLiteral("/opening-stock.png"));
        screen.accept(); // as "닫기" does: the layout is stored
    }
}

TEST_F(FirstOpeningTest, QuotationListShowsItsAmounts)
{
    TQuote q;
    q.Entered = day(11);
    q.CustomerId = longPartner;
    q.CustomerName = atLimit(QStringLiteral("대한종합건설자재유통 주식회사 "), kPartnerNameLimit);
    q.QuoteValidity = QStringLiteral("견적일로부터 30일");
    q.PayCondition = QStringLiteral("납품 후 30일 이내 현금");
    q.DeliveryPlace = QStringLiteral("본사 창고");
    TQuoteLine l;
    l.ItemId = longItem;
    l.ItemName = atLimit(QStringLiteral("스테인리스 육각 볼트 세트 "), kItemNameLimit);
    l.Quantity = won(1234);
    l.UnitPrice = won(98765);
    PriceQuoteLine(l, q.TaxType);
    q.Lines.push_back(l);
    RenumberQuoteLines(q.Lines);
    SumQuoteTotals(q);
    StoreQuote(q);

    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QPointer<TfrmQuoteDetail> w = show(new TfrmQuoteDetail());
        ASSERT_TRUE(w);
        expectAmountsInView(w->DataView, {"공급가액", "세액", "합계금액"});
        w->close();
        delete w.data();
        expectDefaultWidthsStored(QuoteDetailReport());
    }
}

TEST_F(FirstOpeningTest, SaleWindowShowsItsAmountsAndStoresNoChosenWidth)
{
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        QPointer<TfrmSaleEditor> w = ShowSaleEditor(longSale.TransactId);
        ASSERT_TRUE(w);
        QCoreApplication::processEvents();
        expectAmountsInView(w->SaleItemView, {"수량", "단가", "금액", "부가세"});
        w->close();
        delete w.data();
        expectDefaultWidthsStored(QStringLiteral("매출전표"),
                                  {"seqno", "SaleType", "ItemName", "SubItemName", "shortname", "StockUnit", "Quantity",
                                   "UnitPrice", "SupplyPrice", "Tax"},
                                  {24, 29, 100, 100, 100, 39, 52, 63, 64, 64});
    }
}

TEST_F(FirstOpeningTest, AfterTheFirstStartAWideReportPrintsLandscape)
{
    // The settings as the first start leaves them: every number it did not find stored as -1.
    QSettings(QStringLiteral("Tessaro"), QStringLiteral("Tessaro")).remove(QStringLiteral("Option"));
    ResetSettingsToDefaults();
    LoadSecureMode();
    LoadOptions();
    TPreference printer(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option\\Printer"));
    ASSERT_EQ(printer.ReadString(QStringLiteral("PaperOrientation")), QStringLiteral("-1"));
    EXPECT_FALSE(PaperOrientationChosen());

    QPointer<TReportWindow> w = show(new TReportWindow(SaleDetailReport()));
    ASSERT_TRUE(w);
    TSimpleReport report;
    report.Title = w->Description().Title;
    report.Grid = w->DataView;
    TPageDocument doc;
    RenderReport(report, doc);
    EXPECT_GT(doc.PaperWidth(), doc.PaperHeight());

    // The names print whole in the rows' font, however narrow the screen made their column.
    const QString file = layoutDir.filePath(QStringLiteral("sale-detail.pdf"));
    doc.WritePdf(file);
    const std::vector<PdfWord> words = PdfWords(file);
    const auto wordsOf = [&words](const QString& text) {
        std::vector<PdfWord> found;
        for (const PdfWord& word : words)
            if (word.Text == text)
                found.push_back(word);
        return found;
    };
    const std::vector<PdfWord> dates = wordsOf(QStringLiteral("2025-03-11"));
    ASSERT_FALSE(dates.empty());
    const double rowText = dates.front().Bottom - dates.front().Top;
    const QString names = atLimit(QStringLiteral("대한종합건설자재유통 주식회사 "), kPartnerNameLimit) + u' ' +
                          atLimit(QStringLiteral("스테인리스 육각 볼트 세트 "), kItemNameLimit);
    for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<PdfWord> found = wordsOf(name);
        ASSERT_FALSE(found.empty());
        EXPECT_NEAR(found.front().Bottom - found.front().Top, rowText, rowText * 0.02);
    }
    for (const PdfWord& word : words)
        EXPECT_FALSE(word.Text.contains(u'\u2026')) << word.Text.toStdString();

    // Portrait chosen in the page set-up is kept.
    StorePrinterChoice(-1, 0);
    EXPECT_TRUE(PaperOrientationChosen());
    TPageDocument portrait;
    RenderReport(report, portrait);
    EXPECT_LT(portrait.PaperWidth(), portrait.PaperHeight());
    ResetSettingsToDefaults();
}

} // namespace

