#include "shell/common/GridLayout.h"
#include "shell/common/ReportColours.h"

#include "TestSupport.h"
#include "data/Errors.h"
#include "data/IniFile.h"

#include <QApplication>
#include <QHelpEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

const QStringList kFields = {"code", "name", "size", "qty", "price", "memo"};

// A window with a grid over a model whose columns are named by field.
struct GridWindow
{
    GridWindow(const QList<QStringList>& rows = {})
    {
        model.setColumnCount(int(kFields.size()));
        for (int c = 0; c < kFields.size(); ++c)
            model.setHeaderData(c, Qt::Horizontal, kFields[c], kFieldNameRole);
        for (const QStringList& r : rows) {
            QList<QStandardItem*> items;
            for (const QString& v : r)
                items << new QStandardItem(v);
            model.appendRow(items);
        }
        grid = new QTableView(&window);
        grid->setModel(&model);
    }
    QString order() const
    {
        QStringList shown;
        const QHeaderView* h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!grid->isColumnHidden(h->logicalIndex(v)))
                shown << FieldNameOf(&model, h->logicalIndex(v));
        return shown.join(',');
    }
    QWidget window;
    QStandardItemModel model;
    QTableView* grid;
};

struct LayoutFile
{
    LayoutFile() { CustomIniFileName = dir.path() + "/custom.ini"; }
    ~LayoutFile() { CustomIniFileName.clear(); }
    QTemporaryDir dir;
};

const QString kSection = "기타채권/채무집계표";
const QStringList kCaptions = {"코드", "품명", "규격", "수량", "단가", "비고"};
const QList<int> kWidths = {60, 120, 80, 50, 70, 150};
const QList<bool> kVisible = {true, true, true, true, true, false};

} // namespace

TEST(GridLayout, SavedColumnsComeBackAndNewDefaultsFillTheRest)
{
    LayoutFile file;
    {
        GridWindow w;
        LoadGridLayout(kSection, &w.window, w.grid, kFields.mid(0, 5), kCaptions, kWidths, kVisible);
        // Nothing stored: the window opens on the screen, wide enough for its columns.
        const QRect area = w.window.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(w.window.geometry()));
        EXPECT_GE(w.window.width(), std::min(GridNeededWidth(w.grid), area.width() * 9 / 10));
        EXPECT_EQ(w.order(), "code,name,size,qty,price");
        // The user moves price to the front, widens name and hides size.
        w.grid->horizontalHeader()->moveSection(4, 0);
        w.grid->setColumnWidth(1, 222);
        w.grid->setColumnHidden(2, true);
        w.window.setGeometry(30, 40, 700, 500);
        SaveGridLayout(kSection, &w.window, w.grid);
    }
    GridWindow w;
    LoadGridLayout(kSection, &w.window, w.grid, kFields, kCaptions, kWidths, kVisible);
    EXPECT_EQ(w.window.size(), QSize(700, 500));
    EXPECT_EQ(w.window.pos(), QPoint(30, 40));
    EXPECT_EQ(w.order(), "price,code,name,qty"); // size hidden; memo's default is hidden
    EXPECT_EQ(w.grid->columnWidth(1), 222);
    EXPECT_EQ(w.model.headerData(4, Qt::Horizontal).toString(), "단가");
    EXPECT_TRUE(w.grid->isColumnHidden(2));
    EXPECT_TRUE(w.grid->isColumnHidden(5));

    // Saved again, a hidden column keeps its width, and the sixth column its default.
    SaveGridLayout(kSection, &w.window, w.grid);
    const IniFile ini(LayoutFileName());
    EXPECT_EQ(ini.ReadString(kSection, "Item3", ""), "size");
    EXPECT_EQ(ini.ReadInteger(kSection, "Item3Width", 0), 80);
    EXPECT_FALSE(ini.ReadBool(kSection, "Item3Visible", true));
    EXPECT_EQ(ini.ReadString(kSection, "Item5", ""), "memo");
    EXPECT_EQ(ini.ReadInteger(kSection, "Item5Width", 0), 150);
}

TEST(GridLayout, MaximisedWindowKeepsItsNormalSizeAndVersionChangeDiscards)
{
    LayoutFile file;
    GridWindow w;
    LoadGridLayout(kSection, &w.window, w.grid, kFields, kCaptions, kWidths, kVisible);
    w.window.setGeometry(10, 20, 640, 480);
    SaveGridLayout(kSection, &w.window, w.grid);
    w.window.setWindowState(Qt::WindowMaximized);
    w.grid->setColumnWidth(0, 99);
    SaveGridLayout(kSection, &w.window, w.grid);
    {
        const IniFile ini(LayoutFileName());
        EXPECT_EQ(ini.ReadInteger(kSection, "Width", 0), 640);
        EXPECT_TRUE(ini.ReadBool(kSection, "Maximized", false));
        EXPECT_EQ(ini.ReadInteger(kSection, "Item0Width", 0), 99);
    }
    GridWindow again;
    LoadGridLayoutVersioned(kSection, &again.window, 0, again.grid, kFields, kCaptions, kWidths, kVisible);
    EXPECT_TRUE(again.window.isMaximized());
    EXPECT_EQ(again.grid->columnWidth(0), 99);

    GridWindow changed;
    LoadGridLayoutVersioned(kSection, &changed.window, 2, changed.grid, kFields, kCaptions, kWidths, kVisible);
    EXPECT_FALSE(changed.window.isMaximized());
    EXPECT_EQ(changed.grid->columnWidth(0), 60);
    const IniFile ini(LayoutFileName());
    EXPECT_EQ(ini.ReadInteger(kSection, "FormSerial", 0), 2);
    EXPECT_FALSE(ini.ValueExists(kSection, "Item0Width"));
}

TEST(GridLayout, ColumnsAtTheirDefaultShowTheirCaptionAndContentAndUserWidthsStay)
{
    LayoutFile file;
    // Default widths far too narrow for the screen font, as the narrow "구분" column was.
    const QStringList fields = {"code", "name", "size"};
    const QStringList captions = {"구분", "품목명", "규격"};
    const QList<int> narrow = {12, 12, 12};
    const QList<bool> shown = {true, true, true};
    {
        GridWindow w({{"환입", "아주 긴 품목의 이름입니다", "X"}});
        LoadGridLayout(kSection, &w.window, w.grid, fields, captions, narrow, shown, {0, 0, 90});
        const QFontMetrics header = w.grid->horizontalHeader()->fontMetrics();
        const QFontMetrics cells(w.grid->font());
        EXPECT_GT(w.grid->columnWidth(0), header.horizontalAdvance("구분"));
        EXPECT_GT(w.grid->columnWidth(1), cells.horizontalAdvance("아주 긴 품목의 이름입니다"));
        EXPECT_GE(w.grid->columnWidth(2), 90); // the typical content the caller gave
        // The user narrows the name column again; the width stored is theirs.
        w.grid->setColumnWidth(1, 40);
        SaveGridLayout(kSection, &w.window, w.grid);
    }
    {
        GridWindow w;
        LoadGridLayout(kSection, &w.window, w.grid, fields, captions, narrow, shown);
        EXPECT_EQ(w.grid->columnWidth(1), 40);
    }
    {
        // Rows that arrive after the layout widen the columns still at their default only.
        GridWindow w;
        LoadGridLayout("새 창", &w.window, w.grid, fields, captions, narrow, shown);
        const int codeWidth = w.grid->columnWidth(0);
        w.grid->setColumnWidth(1, 40);
        QList<QStandardItem*> row;
        for (const char* text : {"2026-12-14 환입 반품", "이름이 아주 긴 두번째 품목입니다", "Y"})
            row << new QStandardItem(QString::fromUtf8(text));
        w.model.appendRow(row);
        EXPECT_GT(w.grid->columnWidth(0), codeWidth);
        EXPECT_EQ(w.grid->columnWidth(1), 40);
    }
    // A stored width equal to the default counts as the default.
    IniFile ini(LayoutFileName());
    ini.WriteInteger(kSection, "Item1Width", 12);
    ini.UpdateFile();
    GridWindow w({{"환입", "아주 긴 품목의 이름입니다", "X"}});
    LoadGridLayout(kSection, &w.window, w.grid, fields, captions, narrow, shown);
    EXPECT_GT(w.grid->columnWidth(1), 40);
}

namespace {

// A window whose grid fills it: code and name are text, qty and price right-aligned numbers.
struct SizedGridWindow : GridWindow
{
    explicit SizedGridWindow(const QList<QStringList>& rows) : GridWindow(rows)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c : {3, 4})
                model.item(r, c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Left and right of the column in the grid's viewport.
    std::pair<int, int> span(int column) const
    {
        const int left = grid->columnViewportPosition(column);
        return {left, left + grid->columnWidth(column)};
    }
    QString toolTipAt(int row, int column)
    {
        QToolTip::hideText();
        for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait)
            QTest::qWait(10);
        const QRect cell = grid->visualRect(model.index(row, column));
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

const QString kLongName = QString("대한종합건설자재유통 주식회사 ").repeated(3).left(50);

} // namespace

TEST(GridLayout, TextColumnsFollowTheirTypicalTextsAndGiveWayToTheAmounts)
{
    LayoutFile file;
    const QStringList fields = kFields.mid(0, 5);
    const QList<int> widths = {40, 80, 60, 50, 70};
    const QList<bool> shown = {true, true, true, true, true};
    const QList<int> typical = {0, 0, 0, 40, 60}; // the window names its numbers
    const QFontMetrics cells(QTableView().font());
    {
        // One name at the editor's limit among ordinary ones: the column follows the ordinary.
        QList<QStringList> rows;
        for (int r = 0; r < 30; ++r)
            rows << QStringList{QString("A%1").arg(r), r == 7 ? kLongName : "한빛상사", "M8", "1,234", "98,765"};
        SizedGridWindow w(rows);
        LoadGridLayout(kSection, &w.window, w.grid, fields, kCaptions, widths, shown, typical);
        w.window.show();
        EXPECT_GT(w.grid->columnWidth(1), cells.horizontalAdvance("한빛상사"));
        EXPECT_LT(w.grid->columnWidth(1), cells.horizontalAdvance(kLongName));
        // The name cut in its column is whole in its tooltip; a name that shows whole has none.
        EXPECT_FALSE(w.grid->wordWrap());
        EXPECT_EQ(w.grid->textElideMode(), Qt::ElideRight);
        EXPECT_EQ(w.toolTipAt(7, 1), kLongName);
        EXPECT_EQ(w.toolTipAt(6, 1), "");
    }
    struct Case
    {
        const char* what;
        int userWidth; // of the name column, 0: none
    };
    for (const Case& c : {Case{"every width chosen", 0}, Case{"the name sized by the user", 200}}) {
        SCOPED_TRACE(c.what);
        IniFile ini(LayoutFileName());
        ini.EraseSection(kSection);
        // A window narrower than the columns at their texts' width.
        ini.WriteInteger(kSection, "Width", 420);
        ini.WriteInteger(kSection, "Height", 300);
        if (c.userWidth)
            ini.WriteInteger(kSection, "Item1Width", c.userWidth);
        ini.UpdateFile();
        SizedGridWindow w({{"A1", kLongName, QString("스테인리스 육각 볼트 세트").repeated(2), "1,234", "121,876,010"},
                           {"A2", "한빛상사", "M8", "20", "30,000"}});
        LoadGridLayout(kSection, &w.window, w.grid, fields, kCaptions, widths, shown, typical);
        w.window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.window.width(), 420);
        if (c.userWidth) {
            EXPECT_EQ(w.grid->columnWidth(1), c.userWidth);
        } else {
            for (int column : {3, 4}) {
                EXPECT_GE(w.span(column).first, 0) << column;
                EXPECT_LE(w.span(column).second, w.grid->viewport()->width()) << column;
            }
            EXPECT_GT(w.grid->columnWidth(4), cells.horizontalAdvance("121,876,010"));
            EXPECT_EQ(w.toolTipAt(0, 1), kLongName);
        }
        // The user drags the code column; the widths the program chose are stored as the defaults.
        w.grid->setColumnWidth(0, 77);
        SaveGridLayout(kSection, &w.window, w.grid);
        const IniFile saved(LayoutFileName());
        EXPECT_EQ(saved.ReadInteger(kSection, "Item0Width", 0), 77);
        EXPECT_EQ(saved.ReadInteger(kSection, "Item1Width", 0), c.userWidth ? c.userWidth : 80);
        EXPECT_EQ(saved.ReadInteger(kSection, "Item2Width", 0), 60);
        EXPECT_EQ(saved.ReadInteger(kSection, "Item4Width", 0), 70);
    }
}

// A name longer than nine in ten of its column's is cut only while no room is left: the grid's
// free room right of its last column goes to it, then the room a column holds beyond its texts
// and caption (a memo column, named a typical content, with no memo among the rows), but not the
// room of its typical content while rows after the sampled ones may hold memos; on a wider window
// it takes the new room. A width the user set stays, and the chosen widths are stored as the
// defaults.
TEST(GridLayout, CutTextsTakeTheRoomLeftFree)
{
    LayoutFile file;
    const QList<int> widths = {40, 80, 60, 50, 70, 120};
    const QList<bool> shown = {true, true, true, true, true, true};
    const QList<int> typical = {0, 0, 0, 40, 60, 120}; // the numbers, and what a memo usually holds
    const QString longName = QStringLiteral("대한종합건설자재유통 주식회사");
    const QFontMetrics cells(QTableView().font());
    const int wholeName = cells.horizontalAdvance(longName) + 14;
    struct Case
    {
        const char* what;
        int windowWidth;
        int userNameWidth; // 0: none
        int rows = 10;     // memos only after the first 200
    };
    const QString memo = QStringLiteral("오전 택배");
    ASSERT_LE(cells.horizontalAdvance(memo) + 14, 120);
    for (const Case& c : {Case{"room right of the columns", 700, 0}, Case{"room only in the empty memo", 420, 0},
                          Case{"the name sized by the user", 700, 90},
                          Case{"memos after the sampled rows", 420, 0, 260}}) {
        SCOPED_TRACE(c.what);
        IniFile ini(LayoutFileName());
        ini.EraseSection(kSection);
        ini.WriteInteger(kSection, "Width", c.windowWidth);
        ini.WriteInteger(kSection, "Height", 400);
        if (c.userNameWidth)
            ini.WriteInteger(kSection, "Item1Width", c.userNameWidth);
        ini.UpdateFile();
        QList<QStringList> rows;
        for (int r = 0; r < c.rows; ++r)
            rows << QStringList{QString("A%1").arg(r), r == 3 ? longName : "한빛상사", "M8", "1,234", "98,765",
                                r >= 200 ? memo : QString()};
        SizedGridWindow w(rows);
        w.grid->verticalHeader()->hide();
        LoadGridLayout(kSection, &w.window, w.grid, kFields, kCaptions, widths, shown, typical);
        w.window.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.window.width(), c.windowWidth);
        const auto inView = [&] {
            for (int column = 0; column < kFields.size(); ++column)
                EXPECT_LE(w.span(column).second, w.grid->viewport()->width()) << column;
        };
        inView();
        if (c.userNameWidth) {
            EXPECT_EQ(w.grid->columnWidth(1), c.userNameWidth);
            continue;
        }
        if (c.windowWidth == 700) {
            EXPECT_GE(w.grid->columnWidth(1), wholeName);
            EXPECT_GE(w.grid->columnWidth(5), 120); // it gave nothing: the free room was enough
        } else if (c.rows > 200) {
            // The memos it never sampled keep their room; the name stays cut.
            EXPECT_GE(w.grid->columnWidth(5), 120);
            EXPECT_LT(w.grid->columnWidth(1), wholeName);
            w.grid->scrollTo(w.model.index(250, 5));
            EXPECT_EQ(w.toolTipAt(250, 5), "");
        } else {
            // Still cut, with every column in view and nothing left free: the memo keeps only its
            // caption's room.
            EXPECT_LT(w.grid->columnWidth(1), wholeName);
            EXPECT_GT(w.grid->columnWidth(1), 80);
            EXPECT_LT(w.grid->columnWidth(5), 120);
            EXPECT_GE(w.grid->columnWidth(5), w.grid->horizontalHeader()->fontMetrics().horizontalAdvance("비고"));
            const int scrollBar = w.grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w.grid);
            EXPECT_LE(w.grid->viewport()->width() - w.span(5).second, scrollBar);
            // A wider window: the name takes the new room.
            w.window.resize(700, 400);
            QCoreApplication::processEvents();
            EXPECT_GE(w.grid->columnWidth(1), wholeName);
            inView();
        }
        SaveGridLayout(kSection, &w.window, w.grid);
        const IniFile saved(LayoutFileName());
        EXPECT_EQ(saved.ReadInteger(kSection, "Item1Width", 0), 80);
        EXPECT_EQ(saved.ReadInteger(kSection, "Item5Width", 0), 120);
    }
}

TEST(GridLayout, FindWalksOnAndAsksBeforeWrapping)
{
    RecordingNotifier notices;
    GridWindow w({{"A001", "사과", "빨강"}, {"B002", "배", "노랑 사과맛"}, {"C003", "귤", "주황"}});
    w.grid->setCurrentIndex(w.model.index(0, 0));
    const QString fields = "name\nsize";

    // Both words, in other fields and order.
    EXPECT_TRUE(FindInDataSet(w.grid, "  노랑   사과 ", fields, true));
    EXPECT_EQ(w.grid->currentIndex().row(), 1);
    EXPECT_TRUE(notices.questions.empty());

    // Only the current row matches: the search starts at the next row, so it asks.
    notices.answers = {false};
    EXPECT_FALSE(FindInDataSet(w.grid, "노랑", fields, true));
    EXPECT_EQ(w.grid->currentIndex().row(), 1);
    ASSERT_EQ(notices.questions.size(), 1u);
    EXPECT_EQ(notices.questions[0].caption, "찾기");
    EXPECT_EQ(notices.questions[0].text, "더 이상 일치하는 값을 찾을 수 없습니다.\r처음부터 다시 찾기를 시작합니다.");
    notices.answers = {true};
    EXPECT_TRUE(FindInDataSet(w.grid, "노랑", fields, true));
    EXPECT_EQ(w.grid->currentIndex().row(), 1);

    // Backward from the first row wraps to the last; no words match the next row.
    w.grid->setCurrentIndex(w.model.index(0, 0));
    notices.answers = {true};
    EXPECT_TRUE(FindInDataSet(w.grid, "귤", "code\nname", false));
    EXPECT_EQ(w.grid->currentIndex().row(), 2);
    EXPECT_TRUE(FindInDataSet(w.grid, "", fields, false));
    EXPECT_EQ(w.grid->currentIndex().row(), 1);

    EXPECT_THROW(FindInDataSet(w.grid, "x", "name\nnosuchfield", true), AppError);

    GridWindow empty;
    EXPECT_FALSE(FindInDataSet(empty.grid, "x", fields, true));
}

TEST(GridLayout, ReportColoursFollowTheWindowColour)
{
    const QPalette saved = QApplication::palette();
    QPalette white = saved;
    white.setColor(QPalette::Base, QColor(255, 255, 255));
    QApplication::setPalette(white);
    LoadReportColours();
    QApplication::setPalette(saved);
    EXPECT_EQ(TotalRowColor, QColor(245, 245, 245));
    EXPECT_EQ(TotalRowFontColor, QColor(102, 102, 102));
    EXPECT_EQ(ShadeColor, QColor(230, 230, 230));
    EXPECT_EQ(&GroupTotalRowColor, &ShadeColor);
}

// The grid's rows as a reload gives them, counting the texts read from the name column.
struct CountedReload : QIdentityProxyModel
{
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == 1)
            ++reads;
        return QIdentityProxyModel::data(index, role);
    }
    void reload()
    {
        beginResetModel();
        endResetModel();
    }
    mutable int reads = 0;
};

// A reload of a grid on the screen measures its rows' texts once: what widening the columns read
// serves the fit that follows it. A row that changes is measured again, so a name made longer
// takes the room a wider window gives.
TEST(GridLayout, AReloadMeasuresItsTextsOnceUntilTheRowsChange)
{
    LayoutFile file;
    const QList<int> widths = {40, 80, 60, 50, 70, 120};
    const QList<bool> shown = {true, true, true, true, true, true};
    const QList<int> typical = {0, 0, 0, 40, 60, 120};
    const QString longName = QStringLiteral("대한종합건설자재유통 주식회사");
    const int wholeName = QFontMetrics(QTableView().font()).horizontalAdvance(longName) + 14;
    IniFile ini(LayoutFileName());
    ini.EraseSection(kSection);
    ini.WriteInteger(kSection, "Width", 700);
    ini.WriteInteger(kSection, "Height", 400);
    ini.UpdateFile();
    const int rowCount = 260; // more than a column samples
    QList<QStringList> rows;
    for (int r = 0; r < rowCount; ++r)
        rows << QStringList{QString("A%1").arg(r), "한빛상사", "M8", "1,234", "98,765", ""};
    SizedGridWindow w(rows);
    CountedReload counted;
    counted.setSourceModel(&w.model);
    w.grid->setModel(&counted);
    w.grid->verticalHeader()->hide();
    LoadGridLayout(kSection, &w.window, w.grid, kFields, kCaptions, widths, shown, typical);
    w.window.show();
    QCoreApplication::processEvents();
    ASSERT_LT(w.grid->columnWidth(1), wholeName);
    counted.reads = 0;
    counted.reload();
    EXPECT_GT(counted.reads, 0);
    EXPECT_LE(counted.reads, rowCount);
    w.model.setData(w.model.index(3, 1), longName);
    w.window.resize(720, 400);
    QCoreApplication::processEvents();
    EXPECT_GE(w.grid->columnWidth(1), wholeName);
}

// The rows' texts kept as bytes and handed over as such, as a model that keeps its rows as read
// from the file does; data() shows what the bytes decode to.
struct Utf8Rows : CountedReload, TGridUtf8Cells
{
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(bytesOf(index.row(), index.column()));
        return QIdentityProxyModel::data(index, role);
    }
    QByteArrayView DisplayUtf8(int row, int column, Money::TextBuffer&) const override
    {
        ++reads;
        held = bytesOf(row, column);
        return held;
    }
    QByteArray bytesOf(int row, int column) const
    {
        const QByteArray stored =
            QIdentityProxyModel::data(index(row, column), Qt::DisplayRole).toString().toUtf8();
        return stored == "BOM" ? QByteArray("\xEF\xBB\xBF") : stored;
    }
    mutable QByteArray held;
};

// A grid over a model that hands its texts over as bytes takes the widths it takes over the same
// texts as strings (a byte-order mark alone shows nothing): at the layout, and after a reload
// with a longer name among more rows than a column samples.
TEST(GridLayout, TextsHandedOverAsBytesSizeTheColumnsAsTheirStrings)
{
    LayoutFile file;
    const QList<int> widths = {40, 80, 60, 50, 70, 120};
    const QList<bool> shown = {true, true, true, true, true, true};
    const QList<int> typical = {0, 0, 0, 40, 60, 120};
    IniFile ini(LayoutFileName());
    ini.EraseSection(kSection);
    ini.WriteInteger(kSection, "Width", 700);
    ini.WriteInteger(kSection, "Height", 400);
    ini.UpdateFile();
    QList<QStringList> rows;
    for (int r = 0; r < 230; ++r)
        rows << QStringList{QString("A%1").arg(r), r % 7 ? "한빛상사" : "대한종합건설자재 주식회사", "M8",
                            QString::number(r * 1234), r == 229 ? "-1,234,567,890" : "98,765", ""};
    // Nine names and a byte-order mark alone in the name column, in a list that names no typical
    // contents (its columns take their texts' typical width, and nothing fits them after): one
    // sample more would take that width from the second widest name.
    QList<QStringList> few;
    for (int r = 0; r < 10; ++r)
        few << QStringList{QString("A%1").arg(r), r == 9 ? "BOM" : QString("한빛").repeated(1 + r), "M8", "1", "2", ""};
    for (const auto& [of, typicalOf] : {std::pair{rows, typical}, std::pair{few, QList<int>{}}}) {
        SizedGridWindow plain(of), viaBytes(of);
        Utf8Rows utf8;
        utf8.setSourceModel(&viaBytes.model);
        viaBytes.grid->setModel(&utf8);
        for (int r = 0; r < plain.model.rowCount(); ++r)
            if (plain.model.item(r, 1)->text() == "BOM")
                plain.model.item(r, 1)->setText("");
        CountedReload strings;
        strings.setSourceModel(&plain.model);
        plain.grid->setModel(&strings);
        const auto widthsOf = [](const SizedGridWindow& w) {
            QList<int> of;
            for (int c = 0; c < int(kFields.size()); ++c)
                of << w.grid->columnWidth(c);
            return of;
        };
        for (SizedGridWindow* w : {&plain, &viaBytes}) {
            LoadGridLayout(kSection, &w->window, w->grid, kFields, kCaptions, widths, shown, typicalOf);
            w->window.show();
        }
        QCoreApplication::processEvents();
        EXPECT_GT(utf8.reads, 0);
        EXPECT_EQ(widthsOf(viaBytes), widthsOf(plain));
        for (SizedGridWindow* w : {&plain, &viaBytes}) {
            w->model.setData(w->model.index(4, 1), QString("대한종합건설자재유통 주식회사 본점 영업부"));
            w->model.setData(w->model.index(w->model.rowCount() - 2, 4), "-98,765,432,100");
        }
        strings.reload();
        utf8.reload();
        QCoreApplication::processEvents();
        EXPECT_EQ(widthsOf(viaBytes), widthsOf(plain));
    }
}

TEST(GridLayout, PrintGridHandsOnlyGridsWithRowsToThePrinter)
{
    QStringList calls;
    SetPrintGridHandler([&](const QString& title, QTableView*, const QString& label, bool preview,
                            const QStringList& lines) {
        calls << QString("%1|%2|%3|%4").arg(title, label).arg(preview).arg(lines.join(';'));
    });
    GridWindow empty;
    PrintGrid("매출명세서", empty.grid, "code", true, {"기간: 2024-01-01 ~ 2024-01-31"});
    EXPECT_TRUE(calls.isEmpty());
    GridWindow full({{"A", "B", "C"}});
    PrintGrid("매출명세서", full.grid, "code", false, {"기간", "거래처"});
    EXPECT_EQ(calls, QStringList{"매출명세서|code|0|기간;거래처"});
    SetPrintGridHandler({});
}
