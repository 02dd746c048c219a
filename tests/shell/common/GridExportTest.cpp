/*
 * Exports small grids to text files and Excel workbooks and compares what was written. The Write
 * functions take a model, a list of columns and a path, while the ExportGridTo functions start
 * from the view and ask a replaceable chooser for the file name. Workbooks are ZIP archives, so
 * their XML parts are read back with the unzip program, and those tests are skipped where it is
 * not installed. The chooser is shared by the whole process, so a test that sets one clears it
 * again.
 */
#include "shell/common/GridExport.h"

#include "TestSupport.h"
#include "data/Errors.h"

#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest finds this through the namespace of its argument type. QString is in the global
// namespace, so the function must stay outside the unnamed one below for failures to show readable
// text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// Typed cells: a code with leading zeros, a whole number, an amount, a memo with a tab and a
// line break, and a hidden last column.
struct ExportGrid
{
    explicit ExportGrid(int rows = 2)
    {
        model.setColumnCount(5);
        const QStringList captions = {"코드", "수량", "금액", "비고", "숨김"};
        for (int c = 0; c < 5; ++c)
            model.setHeaderData(c, Qt::Horizontal, captions[c]);
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items;
            // Row 0 holds "007", 3 and 1234.5, row 1 holds "008", 4 and 2469. The expected files
            // below rest on these values.
            for (const QVariant& v : {QVariant(QString("00%1").arg(r + 7)), QVariant(3 + r), QVariant(1234.5 * (r + 1)),
                                      QVariant(QString("첫\t줄\r\n둘째")), QVariant(QString("x"))}) {
                auto* item = new QStandardItem;
                item->setData(v, Qt::EditRole);
                items << item;
            }
            // The model takes ownership of the items, so nothing here deletes them.
            model.appendRow(items);
        }
        view.setModel(&model);
        view.setColumnHidden(4, true);
    }
    QStandardItemModel model;
    // Declared after the model so that it is destroyed first; the view does not own the model it
    // shows.
    QTableView view;
};

// Gives an empty result for a missing file as well as for an empty one, so a test that expects no
// content must check separately that the file exists.
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(GridExport, TextHoldsVisibleCellsOneLinePerRow)
{
    QTemporaryDir dir;
    ExportGrid g;
    // Moves the amount to the front on screen only; the model keeps its order. The text must
    // follow the screen: amount, code, quantity, memo.
    g.view.horizontalHeader()->moveSection(2, 0);
    WriteGridText(&g.model, VisibleColumns(&g.view), dir.path() + "/a.txt");
    // A tab or line break inside a cell would break up the row, so each such character becomes a
    // space: the tab gives one, the "\r\n" two. Every cell is followed by a tab, the last one too,
    // and no header line is written.
    EXPECT_EQ(QString::fromUtf8(readAll(dir.path() + "/a.txt")),
              "1234.5\t007\t3\t첫 줄  둘째\t\r\n2469\t008\t4\t첫 줄  둘째\t\r\n");

    ExportGrid empty(0);
    WriteGridText(&empty.model, VisibleColumns(&empty.view), dir.path() + "/empty.txt");
    // A grid without rows still produces its file.
    EXPECT_TRUE(QFile::exists(dir.path() + "/empty.txt"));
    EXPECT_TRUE(readAll(dir.path() + "/empty.txt").isEmpty());
}

TEST(GridExport, TextWritesRoundAmountsInFull)
{
    // A money column hands its value over as a double; a round amount is no reason for an
    // exponent.
    QTemporaryDir dir;
    QStandardItemModel model(1, 5);
    // The fractions are here to show that writing amounts in full adds no stray digits: 0.1 stays
    // 0.1.
    const QList<QVariant> values = {3000000.0, 1e15, -2500000.0, 0.1, 1234567.25};
    for (int c = 0; c < values.size(); ++c)
        model.setData(model.index(0, c), values[c], Qt::EditRole);
    WriteGridText(&model, {0, 1, 2, 3, 4}, dir.path() + "/n.txt");
    EXPECT_EQ(QString::fromUtf8(readAll(dir.path() + "/n.txt")),
              "3000000\t1000000000000000\t-2500000\t0.1\t1234567.25\t\r\n");
}

TEST(GridExport, TextEntryNamesTheFileAndKeepsTheCurrentRow)
{
    QTemporaryDir dir;
    ExportGrid g;
    g.view.setCurrentIndex(g.model.index(1, 2));
    // The suffix is added unless the name already ends in .txt, in either case, so a.csv becomes
    // a.csv.txt. The first entry is spelled out as a std::pair because the braced ones after it
    // take their type from it.
    for (const auto& [typed, written] : {std::pair{"목록", "목록.txt"}, {"목록.TXT", "목록.TXT"}, {"a.csv", "a.csv.txt"}}) {
        SetSaveFileNameChooser([&](QWidget*, const QString& title, const QString& filter) {
            EXPECT_EQ(title, "파일로 저장");
            EXPECT_EQ(filter, "텍스트 문서 (*.txt)");
            return dir.path() + "/" + typed;
        });
        ExportGridToText(&g.view);
        EXPECT_TRUE(QFile::exists(dir.path() + "/" + written)) << written;
        // The export may move through the rows, but the user must find the same cell current
        // afterwards.
        EXPECT_EQ(g.view.currentIndex(), g.model.index(1, 2));
    }
    SetSaveFileNameChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    ExportGridToText(&g.view); // cancelled: nothing happens
    SetSaveFileNameChooser({});
}

TEST(GridExport, UnwritablePathRaisesAndLeavesNoFile)
{
    QTemporaryDir dir;
    ExportGrid g;
    // The folder does not exist, so opening the output has to fail.
    const QString missing = dir.path() + "/no/such/folder/out";
    EXPECT_THROW(WriteGridText(&g.model, VisibleColumns(&g.view), missing + ".txt"), AppError);
    NullProgress progress;
    EXPECT_THROW(WriteGridXlsx(&g.model, VisibleColumns(&g.view), missing + ".xlsx", progress), AppError);
    // Neither the finished name nor the one with .part added may remain after a failure.
    EXPECT_FALSE(QFile::exists(missing + ".xlsx.part"));
    EXPECT_FALSE(QFile::exists(missing + ".xlsx"));
}

TEST(GridExport, WorkbookHasTypedCellsHeaderAndWidths)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    ExportGrid g;
    RecordingNotifier notices;
    // Records captions and messages in the order they come and ignores positions, so the list
    // below fixes the sequence and not the step counts.
    struct Progress : ProgressSink
    {
        void Begin(const QString& c, const QString& m, int) override { lines << c << m; }
        void SetMessage(const QString& m) override { lines << m; }
        void SetPosition(int) override {}
        void End() override { lines << "end"; }
        QStringList lines;
    } progress;
    SetSaveFileNameChooser([&](QWidget*, const QString&, const QString& filter) {
        EXPECT_EQ(filter, "마이크로스프트엑셀 문서 (*.xlsx)");
        // The name is given without a suffix; the export has to add .xlsx.
        return dir.path() + "/목록";
    });
    ExportGridToExcel(&g.view, &progress);
    // The chooser refers to the local dir, so it must be gone before the test ends.
    SetSaveFileNameChooser({});
    const QString file = dir.path() + "/목록.xlsx";
    ASSERT_TRUE(QFile::exists(file));
    // Begin adds the first two lines, each of the two rows adds one, then come the conversion and
    // the end.
    EXPECT_EQ(progress.lines, QStringList({"파일로 저장", "마이크로스프트엑셀 문서로 저장합니다.", "자료 준비 중 (1/2)",
                                           "자료 준비 중 (2/2)", "파일로 변환 중...", "end"}));
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].caption, "엑셀 문서로 저장");
    EXPECT_EQ(notices.notices[0].text, "작업을 완료하였습니다.");

    QProcess unzip;
    unzip.start("unzip", {"-p", file, "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // Header captions, text as text (leading zeros), numbers as numbers, the memo in one cell.
    EXPECT_TRUE(sheet.contains("<t>코드</t>"));
    EXPECT_TRUE(sheet.contains("<t>007</t>"));
    // The header takes sheet row 1, so B2 is the quantity of the first data row and C3 the amount
    // of the second, 1234.5 * 2 = 2469.
    EXPECT_TRUE(sheet.contains("<c r=\"B2\"><v>3</v></c>")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("<c r=\"C3\"><v>2469</v></c>"));
    // A carriage return would be lost when XML is read back, so the workbook holds it as _x000D_;
    // the tab and the line feed stay as they are.
    EXPECT_TRUE(sheet.contains("<t>첫\t줄_x000D_\n둘째</t>")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("숨김"));
    // The hidden fifth column would be E; neither its caption nor its cells may appear.
    EXPECT_FALSE(sheet.contains("r=\"E1\""));
    // The memo column (Hangul counts two) is wider than the quantity column.
    EXPECT_TRUE(sheet.contains("<cols>"));
    // Workbook columns count from 1, so 4 is the memo column alone.
    EXPECT_TRUE(sheet.contains("<col min=\"4\" max=\"4\" width=\"13.7109375\" customWidth=\"1\"/>")) << sheet.toStdString();
}

TEST(GridExport, WorkbookWritesDaysAsDates)
{
    if (QStandardPaths::findExecutable("unzip").isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    QTemporaryDir dir;
    // One column of everything a date column of a report may hold: a date value, days as the
    // reports write them, a total row's label, and texts that only look like days.
    const QList<QVariant> cells = {QVariant(QDate(2024, 2, 29)), QVariant(QString("2024-03-05")),
                                   QVariant(QString("1900-03-01")), QVariant(QString("월계")),
                                   QVariant(QString("2024-02-30")), QVariant(QString("2024-3-5")),
                                   QVariant(QString("1899-12-31")), QVariant(QString("2024-03-05 10:00"))};
    QStandardItemModel model(int(cells.size()), 1);
    model.setHeaderData(0, Qt::Horizontal, QString("날짜"));
    for (int r = 0; r < cells.size(); ++r)
        model.setData(model.index(r, 0), cells[r], Qt::EditRole);
    NullProgress progress;
    const QString file = dir.path() + "/dates.xlsx";
    WriteGridXlsx(&model, {0}, file, progress);

    // Returns one part of the archive as text; unzip -p prints it without creating files.
    const auto part = [&](const char* name) {
        QProcess unzip;
        unzip.start("unzip", {"-p", file, name});
        EXPECT_TRUE(unzip.waitForFinished());
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString sheet = part("xl/worksheets/sheet1.xml");
    const QString styles = part("xl/styles.xml");
    // The date style: the cell format that names the custom "yyyy-mm-dd" number format.
    const QRegularExpression numFmt(R"re(<numFmt numFmtId="(\d+)" formatCode="yyyy\\?-mm\\?-dd"/>)re");
    // The pattern allows a backslash before each hyphen, as number formats may escape them. The
    // captured number is the id by which a cell format refers to this one.
    const QRegularExpressionMatch fmt = numFmt.match(styles);
    ASSERT_TRUE(fmt.hasMatch()) << styles.toStdString();
    // Cut down to this element first, because other lists in the style sheet hold xf entries too
    // and a cell's style number counts only within cellXfs.
    const QString xfs = styles.section("<cellXfs", 1).section("</cellXfs>", 0, 0);
    // The piece before the first entry is the rest of the opening tag. Dropping it makes the list
    // index equal the style number.
    const QStringList xf = xfs.split("<xf ", Qt::SkipEmptyParts).mid(1);
    int dateStyle = -1;
    for (int i = 0; i < xf.size(); ++i)
        if (xf[i].contains(QString("numFmtId=\"%1\"").arg(fmt.captured(1))))
            dateStyle = i;
    ASSERT_GE(dateStyle, 0) << styles.toStdString();

    // Days are serial numbers in that style (no string type); the rest stays text.
    struct Expected
    {
        // Sheet row, counted from 1 with the header first, so cells[0] is in row 2.
        int row;
        const char* serial; // nullptr: a text cell
    };
    // 2024-02-29 is day 45351, and 2024-03-05 comes five days later. 1900-03-01 is 61 because
    // Excel counts a 29 February 1900. The others stay text: a label, a day that does not exist,
    // one without leading zeros, one before the first serial day, and one with a time.
    for (const Expected& e : {Expected{2, "45351"}, Expected{3, "45356"}, Expected{4, "61"}, Expected{5, nullptr},
                              Expected{6, nullptr}, Expected{7, nullptr}, Expected{8, nullptr}, Expected{9, nullptr}}) {
        SCOPED_TRACE(e.row);
        // The quote after the row number keeps A2 from matching A20, and the lazy group stops at
        // the end of the same cell.
        const QRegularExpression cell(QString(R"re(<c r="A%1"([^>]*)>(.*?)</c>)re").arg(e.row));
        const QRegularExpressionMatch m = cell.match(sheet);
        ASSERT_TRUE(m.hasMatch()) << sheet.toStdString();
        if (e.serial) {
            // The style must be the only attribute left, which rules out a type attribute that
            // would turn the number into text.
            EXPECT_EQ(m.captured(1), QString(" s=\"%1\"").arg(dateStyle));
            EXPECT_EQ(m.captured(2), QString("<v>%1</v>").arg(e.serial));
        } else {
            EXPECT_TRUE(m.captured(1).contains("t=")) << m.captured(0).toStdString();
        }
    }
}
