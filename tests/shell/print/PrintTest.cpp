/*
 * Lays out grids as report pages and checks the pages, the PDF files written from them, the page
 * set-up and the preview windows. Most tests fill a small model, hand its view to a TSimpleReport,
 * render into a TPageDocument, and then read the report's fields or the PDF through the poppler
 * tools. Document coordinates are hundredths of a millimetre, while margins are millimetres, so a
 * margin of 30 becomes 3000. Margins, font and orientation are globals shared by the tests, so the
 * fixture resets them before and after each one. Clicks for modal windows are queued before the
 * call that blocks.
 */
#include "shell/print/FittedText.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"
#include "shell/print/PrintSetup.h"
#include "shell/print/SimpleReport.h"

#include "PdfTextMap.h"
#include "PdfWords.h"
#include "TestSupport.h"
#include "data/Company.h"
#include "data/Preference.h"
#include "data/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QRadioButton>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include "shell/common/GridLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <set>

namespace {

// Gives only what the tool wrote to standard output, waiting up to 30 seconds. The exit code is
// not looked at: a tool that cannot start gives an empty string, which the callers' expectations
// then catch.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's output. With no "Pages:" line, as when the file is missing,
// the answer is -1, which no expected count equals.
int pdfPages(const QString& file)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {file});
    // For a line such as "Pages:   2" the six characters of the label are dropped and the rest is
    // trimmed to "2". "Page size:" does not match, because its fifth character is a blank.
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// A grid of `rows` rows: 날짜, 금액 (right-aligned), 내용 (the label column).
struct Grid
{
    // Declared before the view, so it is destroyed after it. The view does not own its model and
    // must not outlive it.
    QStandardItemModel model;
    QTableView view;

    explicit Grid(int rows)
    {
        model.setColumnCount(3);
        model.setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Amount"), QStringLiteral("Summary")});
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items;
            // The day runs from 01 to 28 and starts again: row 27 gives 2026-03-28 and row 28
            // gives 2026-03-01, so no row has an impossible date.
            items << new QStandardItem(QStringLiteral("2026-03-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
            // Labels and amounts count from one: of 70 rows the last reads "행 70" and "70,000".
            auto* amount = new QStandardItem(QStringLiteral("%1,000").arg(r + 1));
            amount->setTextAlignment(Qt::AlignRight);
            items << amount << new QStandardItem(QStringLiteral("행 %1").arg(r + 1));
            // The model takes over the items, so nothing here deletes them.
            model.appendRow(items);
        }
        view.setModel(&model);
        // Together 320 pixels, narrow enough that the report keeps its scale of 1.0 on portrait
        // paper.
        view.setColumnWidth(0, 80);
        view.setColumnWidth(1, 80);
        view.setColumnWidth(2, 160);
    }
};

class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fonts come first, since the page breaks and widths checked below depend on the faces
        // the layout measures with.
        InstallPrintFonts();
        ResetSettingsToDefaults();
        // Printed on the first page only: the two-page test looks for it on page 1 and expects it
        // to be missing on page 2.
        CompanyLegalName = QStringLiteral("테스트상사");
    }
    // Some tests set margins as large as 140 mm; left in place, they would change the layout of
    // whatever runs next in the same process.
    void TearDown() override { ResetSettingsToDefaults(); }
};

} // namespace

TEST_F(PrintTest, TwoPageReportAsPdfHasItsHeadingOnEveryPage)
{
    // Enough rows to need a second page but not a third.
    Grid grid(70);
    TSimpleReport report;
    report.Title = QStringLiteral("현금출납장");
    report.Grid = &grid.view;
    // Names a column by its header caption, so it must match one of the labels the Grid sets.
    report.TotalFieldName = QStringLiteral("Summary");
    report.Conditions << QStringLiteral("입출금기간: 2026-03-01  부터  2026-03-31  까지");
    TPageDocument doc;
    RenderReport(report, doc);
    ASSERT_EQ(doc.PageCount(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    doc.WritePdf(file);
    EXPECT_EQ(pdfPages(file), 2);
    // Compared without blanks: pdftotext sets the cells of a row apart by its own measure.
    QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // A form feed counts as a space for QChar, so it is spared by name. Without that the pages
    // would run into one string and pages[1] would not exist.
    text.removeIf([](QChar c) { return c != QLatin1Char('\f') && c.isSpace(); });
    // pdftotext ends each page with a form feed, so two pages give three strings, the last of them
    // empty.
    const QStringList pages = text.split(QLatin1Char('\f'));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("현금출납장")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("입출금기간")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("테스트상사")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("1페이지")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("행1")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("2페이지")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Amount")));
    // Only the last of the 70 rows has this label, so finding it on page 2 shows that the layout
    // reached the end of the grid.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("행70")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("테스트상사")));

    // The whole page is drawn, not only its corner: rows reach the lower half of page 1.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                                         dir.filePath(QStringLiteral("page"))});
    // With -singlefile the tool adds no page number to the name, so the picture is page.png. At 30
    // dots per inch an A4 page is about 248 by 351 pixels, small enough to scan pixel by pixel.
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // Count dark pixels in the lowest quarter and in the rightmost quarter of the page. At a
    // height of 351 the first takes y from 264 on. A page drawn at too small a scale would crowd
    // into the top left corner and leave both near zero.
    int inkBelow = 0, inkRight = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                inkBelow += y > page.height() * 3 / 4;
                inkRight += x > page.width() * 3 / 4;
            }
    EXPECT_GT(inkBelow, 50);
    EXPECT_GT(inkRight, 50);

    // Only the chosen range is written.
    const QString second = dir.filePath(QStringLiteral("page2.pdf"));
    // The range counts from 1 and takes in both ends, so 2 to 2 is a single page.
    doc.WritePdf(second, 2, 2);
    EXPECT_EQ(pdfPages(second), 1);
}

TEST_F(PrintTest, ASavedPdfReadsBackItsBlanksAsBlanksInEveryPrintFont)
{
    const QString line = QStringLiteral("업체합계: 서울 12,345 원 (누계) 1 / 2");
    // Seven faces in two weights make fourteen lines, which is the count expected from both
    // readers below.
    const char* const families[] = {"굴림", "돋움", "굴림체", "돋움체", "바탕", "Arial", "Times New Roman"};
    TPageDocument doc;
    QPainter& p = doc.NewPage();
    // The lines stand 10 mm apart, from 2000 down to 15000 for the fourteenth, so none overlaps
    // another and blurs the reading.
    int y = 2000;
    for (const char* family : families)
        for (bool bold : {false, true}) {
            p.setFont(TPageDocument::Font(QString::fromUtf8(family), 12, bold));
            p.drawText(QPointF(2000, y), line);
            y += 1000;
        }
    // Pages drawn by hand are closed with EndDocument before they are written; the tests that go
    // through RenderReport do not call it themselves.
    doc.EndDocument();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blanks.pdf"));
    doc.WritePdf(file);

    // The PDF's own text map, as a viewer that keeps every character copies and searches it.
    const QStringList pages = PdfTextMap(file).Pages();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(ControlCharacters(pages[0]), "");
    // The whole line must come back letter for letter. A blank turned into another character, or
    // dropped, in just one face lowers the count below fourteen.
    EXPECT_EQ(pages[0].count(line), int(std::size(families)) * 2) << pages[0].toStdString();
    // A second reader checks the same file, so the result does not rest on the text map alone.
    const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_EQ(text.count(line), int(std::size(families)) * 2) << text.toStdString();
}

// A face the user chose whose blank a PDF would give as a control character (a tab in the coding
// face, U+0001 in NanumGothic) still saves its blanks as blanks, each word where the face sets it.
TEST_F(PrintTest, AReportInAFaceThatLosesItsBlanksSavesThemAsBlanks)
{
    // Only a face that is installed and loses its blanks tests anything here.
    QStringList families;
    // Keeps the reason each face was passed over, so that a run that tested fewer faces says so.
    QStringList leftOut;
    for (const char* name : {"D2Coding", "NanumGothic"}) {
        const QString family = QString::fromUtf8(name);
        if (!QFontDatabase::hasFamily(family))
            leftOut << family + QStringLiteral(" is not installed");
        else if (KeepsBlanksInPdf(TPageDocument::Font(family, FontSize)))
            leftOut << family + QStringLiteral(" keeps its blanks in a PDF");
        else
            families << family;
    }
    // Skipped rather than passed: with no fitting face the loop below would run zero times and
    // look like a success.
    if (families.isEmpty())
        GTEST_SKIP() << "no face that loses its blanks: " << leftOut.join(QStringLiteral("; ")).toStdString();
    if (!leftOut.isEmpty())
        std::printf("not tested: %s\n", leftOut.join(QStringLiteral("; ")).toUtf8().constData());
    for (const QString& family : families) {
        SCOPED_TRACE(family.toStdString());
        // The report takes its face from this global. The fixture puts the default back at the
        // end.
        FontName = family;
        Grid grid(3);
        TSimpleReport report;
        report.Title = QStringLiteral("현금 출납장");
        report.Grid = &grid.view;
        report.Conditions << QStringLiteral("입출금기간: 2026-03-01  부터  2026-03-31  까지");
        TPageDocument doc;
        RenderReport(report, doc);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        doc.WritePdf(file);

        const QStringList pages = PdfTextMap(file).Pages();
        // Three rows fit on one page, so every text looked for must be in pages[0].
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(ControlCharacters(pages[0]), "");
        for (const QString& s : {QStringLiteral("현금 출납장"), QStringLiteral("입출금기간: 2026-03-01  부터  2026-03-31  까지"),
                                 QStringLiteral("1 페이지"), QStringLiteral("행 3")})
            EXPECT_TRUE(pages[0].contains(s)) << s.toStdString() << "\n" << pages[0].toStdString();
        // Drawn apart, the words keep the places the face gives them.
        const QFont font = TPageDocument::Font(FontName, FontSize);
        // The advance of the label and its blank is how far the number must start to the right of
        // the label. Dividing by 100 turns document units into the millimetres the words are given
        // in.
        const double gap = QFontMetricsF(font).horizontalAdvance(QStringLiteral("행 ")) / 100;
        const std::vector<PdfWord> words = PdfWords(file);
        const auto row = std::find_if(words.begin(), words.end(), [](const PdfWord& w) { return w.Text == u"행"; });
        ASSERT_NE(row, words.end());
        // The search goes on from the label, so a lone 1 earlier in the word list is not taken for
        // the row's number. The amount "1,000" does not match, since the whole word is compared.
        const auto number = std::find_if(row, words.end(), [](const PdfWord& w) { return w.Text == u"1"; });
        ASSERT_NE(number, words.end());
        // The distance between left edges is compared, so the words' own widths do not matter. The
        // 0.2 mm leaves room for rounding in the PDF.
        EXPECT_NEAR(number->Left - row->Left, gap, 0.2);
    }
}

// "PDF 저장" proposes the user's documents folder, then the folder the last PDF went to: never a
// bare name, which would land in whatever folder the program was started from.
TEST_F(PrintTest, APdfIsProposedInTheDocumentsFolderThenWhereTheLastOneWent)
{
    QTemporaryDir dir;
    const QString documents = dir.filePath(QStringLiteral("문서"));
    const QString chosen = dir.filePath(QStringLiteral("보고서"));
    ASSERT_TRUE(QDir().mkpath(documents) && QDir().mkpath(chosen));
    // The desktop names its documents folder in the user-dirs file of the settings folder.
    QFile userDirs(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // Qt reads this file on Linux to find the documents folder.
    userDirs.write(QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(documents).toUtf8());
    userDirs.close();
    // Makes sure that Qt has taken up the folder just written; otherwise a wrong proposal below
    // could come from the set-up and not from the code under test.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents);

    TPageDocument doc;
    // The title gives the proposed file name, here 매출명세서.pdf.
    doc.SetTitle(QStringLiteral("매출명세서"));
    doc.NewPage();
    doc.EndDocument();
    QStringList proposed;
    // Stands in for the file dialog: it notes what was proposed and answers with a name that has
    // no extension. It holds references to this test's locals, so it must be taken out again
    // before they go.
    SetPdfFileChooser([&](QWidget*, const QString&, const QString& suggested) {
        proposed << suggested;
        return chosen + QStringLiteral("/매출");
    });
    // The first call proposes the documents folder. The second proposes the folder the first one
    // was saved to, but with the file name still from the title and not from the name chosen
    // before.
    SaveDocumentAsPdf(doc, nullptr);
    SaveDocumentAsPdf(doc, nullptr);
    SetPdfFileChooser(nullptr);
    // Later tests in this process should not find a documents folder that is about to be deleted.
    userDirs.remove();
    EXPECT_EQ(proposed, (QStringList{documents + QStringLiteral("/매출명세서.pdf"), chosen + QStringLiteral("/매출명세서.pdf")}));
    // The chooser gave no extension, so a file found under this name shows that ".pdf" was added.
    EXPECT_EQ(pdfPages(chosen + QStringLiteral("/매출.pdf")), 1);
}

TEST_F(PrintTest, OneRowGivesOnePageAndTheProgressTexts)
{
    Grid grid(1);
    // A cell is made current beforehand, so that a layout that walks the grid and forgets to go
    // back is noticed.
    grid.view.setCurrentIndex(grid.model.index(0, 1));
    TSimpleReport report;
    report.Title = QStringLiteral("제목");
    report.Grid = &grid.view;
    QStringList texts;
    TPageDocument doc;
    // The callback's second argument, a number, is not used here; only the order of the texts
    // counts, the first and the last.
    RenderReport(report, doc, [&](const QString& text, int) { texts << text; });
    EXPECT_EQ(doc.PageCount(), 1);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("미리보기 작성중"));
    EXPECT_EQ(texts.last(), QStringLiteral("완료 (1 페이지)"));
    // The grid's current cell is where it was.
    EXPECT_EQ(grid.view.currentIndex(), grid.model.index(0, 1));
}

TEST_F(PrintTest, PageTooSmallForARowStillTakesOneRowPerPage)
{
    Grid grid(3);
    // 140 + 140 leaves 17 mm of the 297 mm of an A4 page, too little for the heading and a row. A
    // layout that kept moving such a row to the next page would never finish, so each page takes
    // one row regardless: three rows, three pages.
    TopMargin = 140;
    BottomMargin = 140;
    TSimpleReport report;
    report.Title = QStringLiteral("제목");
    report.Grid = &grid.view;
    TPageDocument doc;
    RenderReport(report, doc);
    EXPECT_EQ(doc.PageCount(), 3);
}

TEST_F(PrintTest, PageSetupChecksEveryValueBeforeApplying)
{
    const QSizeF a4(21000, 29700);
    struct Case
    {
        // When ok is false, font and size stay empty and are not compared.
        TPageSetupInput input;
        bool ok;
        QString font;
        int size;
    };
    // Right and bottom margins are fixed at 15 and 20 mm, so a case varies only the size, the left
    // and top margins and the orientation. The values are texts, as typed, because parsing them is
    // part of what is checked.
    auto input = [](QString size, QString left, QString top, int orientation = 0) {
        TPageSetupInput in;
        in.FontName = QStringLiteral("굴림체");
        in.FontSize = size;
        in.Orientation = orientation;
        in.LeftMargin = left;
        in.RightMargin = QStringLiteral("15");
        in.TopMargin = top;
        in.BottomMargin = QStringLiteral("20");
        return in;
    };
    // In the second case a size of 9.5 comes out as 9, and 굴림체 comes back as 굴림, while at size 10
    // it is kept. A top margin of 270 leaves 297 - 270 - 20 = 7 mm and is refused. So is a left
    // margin of 150, though it still leaves 45 mm: being positive is not enough. Turned on its
    // side, the page takes a size of 36 but not of 72.
    const Case cases[] = {
        {input(QStringLiteral("10"), QStringLiteral("30"), QStringLiteral("30")), true, QStringLiteral("굴림체"), 10},
        {input(QStringLiteral("9.5"), QStringLiteral("15"), QStringLiteral("20")), true, QStringLiteral("굴림"), 9},
        {input(QStringLiteral("10"), QStringLiteral("abc"), QStringLiteral("20")), false, {}, 0},
        {input(QStringLiteral("10"), QStringLiteral("-1"), QStringLiteral("20")), false, {}, 0},
        {input(QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("270")), false, {}, 0},
        {input(QStringLiteral("10"), QStringLiteral("150"), QStringLiteral("20")), false, {}, 0},
        {input(QStringLiteral("36"), QStringLiteral("15"), QStringLiteral("20"), 1), true, QStringLiteral("굴림체"), 36},
        {input(QStringLiteral("72"), QStringLiteral("15"), QStringLiteral("20"), 1), false, {}, 0},
    };
    for (const Case& c : cases) {
        TPageSetup out;
        // An empty answer means the input was accepted; otherwise it is the error text. The result
        // is read only for accepted input.
        const QString error = CheckPageSetup(c.input, a4, out);
        EXPECT_EQ(error.isEmpty(), c.ok) << c.input.FontSize.toStdString() << " " << c.input.LeftMargin.toStdString()
                                         << " " << c.input.TopMargin.toStdString();
        if (c.ok) {
            EXPECT_EQ(out.FontName, c.font);
            EXPECT_EQ(out.FontSize, c.size);
        }
    }
}

TEST_F(PrintTest, PageSetupDialogRefusesBadMarginsAndStoresGoodOnes)
{
    RecordingNotifier notes;
    TfrmCustomPrinterSetup dialog;
    // Fills the boxes from the current settings; the margins appear with two decimals, so 15 reads
    // "15.00".
    dialog.SetInput(CurrentPageSetupInput());
    EXPECT_EQ(dialog.eLeftMargin->text(), QStringLiteral("15.00"));
    dialog.cbFontSize->setCurrentText(QStringLiteral("12"));
    dialog.rbpoLandscape->setChecked(true);
    // One bad value among good ones: the new size and orientation must be held back along with it,
    // or a refused dialog would leave the settings half changed.
    dialog.eTopMargin->setText(QStringLiteral("열"));
    // Shown rather than run modally, so the click below returns here and the open dialog can be
    // inspected.
    dialog.show();
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(FontSize, 9); // nothing applied
    EXPECT_EQ(PaperOrientation, 0);

    dialog.eTopMargin->setText(QStringLiteral("25.5"));
    // Size and orientation still hold what was entered before the refusal, so correcting the one
    // margin is enough for everything to go through.
    dialog.findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(FontSize, 12);
    EXPECT_EQ(PaperOrientation, 1);
    EXPECT_DOUBLE_EQ(TopMargin, 25.5);
    // A separate object reads the stored values back, which shows that they were saved and not
    // just put into the globals.
    TPreference stored(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option\\Printer"));
    EXPECT_EQ(stored.ReadInteger(QStringLiteral("FontSize")), 12);
    EXPECT_DOUBLE_EQ(stored.ReadFloat(QStringLiteral("TopMargin")), 25.5);
    // The next layout uses the new orientation: A4 turned.
    EXPECT_GT(ReportPaperSize().width(), ReportPaperSize().height());
}

TEST_F(PrintTest, PreviewBuildsPagesPagesAndZoomsWithinLimits)
{
    Grid grid(70);
    TSimpleReport report;
    report.Title = QStringLiteral("미리보기 시험");
    report.Grid = &grid.view;
    auto* preview = new TfrmCustomPreview2;
    preview->ReportTitle = report.Title;
    // The callback uses the report and its grid by reference, so both must live as long as the
    // preview can rebuild. They do: the preview is deleted at the end of the test.
    preview->OnRenderPages = [&](TPageDocument& surface, const PageProgress& progress) {
        report.RenderPages(surface, progress);
    };
    // Builds the pages directly, without showing the window, so no event loop is needed for the
    // checks that follow.
    preview->BuildPages();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("미리보기 시험 - 미리보기"));
    EXPECT_EQ(preview->StatusPanel->text(), QStringLiteral("1 / 2 페이지"));
    preview->SpeedButton2->click();
    EXPECT_EQ(preview->StatusPanel->text(), QStringLiteral("2 / 2 페이지"));
    // Already on the last page, so a further click must leave it at 2 and not run past the end.
    preview->SpeedButton2->click();
    EXPECT_EQ(preview->PrintPreview->CurrentPage(), 2);
    preview->SpeedButton1->click();
    EXPECT_EQ(preview->PrintPreview->CurrentPage(), 1);

    // Starts two below the upper limit, so that one zoom step would overshoot it: the result must
    // be held at 200 and stay there on the next click. The same is done from 12 down to the lower
    // limit of 10.
    preview->PrintPreview->SetZoom(198);
    preview->SpeedButton3->click();
    EXPECT_EQ(preview->PrintPreview->Zoom(), 200);
    preview->SpeedButton3->click();
    EXPECT_EQ(preview->PrintPreview->Zoom(), 200);
    preview->PrintPreview->SetZoom(12);
    preview->SpeedButton4->click();
    EXPECT_EQ(preview->PrintPreview->Zoom(), 10);
    preview->SpeedButton4->click();
    EXPECT_EQ(preview->PrintPreview->Zoom(), 10);

    // New margins from the page set-up rebuild the pages at once.
    QTimer::singleShot(0, [] {
        // The cast gives null for any other window, so the check also shows that the button opened
        // the page set-up.
        auto* setup = qobject_cast<TfrmCustomPrinterSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr);
        setup->eLeftMargin->setText(QStringLiteral("40"));
        setup->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
    });
    // This click does not return until the queued answer has closed the dialog, so the lines after
    // it see the rebuilt pages.
    preview->SpeedButton6->click();
    // 40 mm in document units. The report's field changes only when the pages are laid out again,
    // so it shows that the rebuild has happened.
    EXPECT_EQ(report.PageLeft, 4000);
    EXPECT_EQ(preview->StatusPanel->text(), QStringLiteral("1 / 2 페이지"));

    // Printing needs a printer; saving as PDF does not.
    EXPECT_EQ(preview->btnPrint->isEnabled(), InstalledPrinters() > 0);
    QTemporaryDir dir;
    // The answer lacks the extension, and the file is then looked for as out.pdf.
    SetPdfFileChooser([&](QWidget*, const QString&, const QString&) { return dir.filePath(QStringLiteral("out")); });
    preview->btnSavePdf->click();
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("out.pdf"))), 2);
    // The chooser refers to the temporary folder of this test and must not be called once that is
    // gone.
    SetPdfFileChooser(nullptr);
    delete preview;
}

TEST_F(PrintTest, RebuildAfterPageSetupUsesTheNewMargins)
{
    Grid grid(70);
    TSimpleReport report;
    report.Title = QStringLiteral("제목");
    report.Grid = &grid.view;
    TPageDocument first;
    RenderReport(report, first);
    // Kept before the second layout, which writes the report's edges anew.
    const int left = report.PageLeft;
    LeftMargin = 30;
    RightMargin = 30;
    TPageDocument second;
    RenderReport(report, second);
    // The left edge is the margin itself, and the right edge is measured from the far side of the
    // paper: 21000 - 3000 = 18000 on a page 21000 wide.
    EXPECT_EQ(report.PageLeft, 3000);
    EXPECT_NE(left, report.PageLeft);
    EXPECT_EQ(report.PageRight, second.PaperWidth() - 3000);
    // Only the side margins grew. The height left for rows is the same, so the number of pages is
    // too.
    EXPECT_EQ(first.PageCount(), second.PageCount());
}

TEST_F(PrintTest, EmptyGridIsNotPreviewed)
{
    RecordingNotifier notes;
    Grid grid(0);
    TSimpleReport report;
    report.Grid = &grid.view;
    // Returns at once with a notice. If it opened a window instead, nothing here would close it.
    report.Preview();
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("인쇄할 데이터가 없습니다."));
    // Looks through all top-level windows, hidden ones included, so a preview that was made but
    // not shown would be found too.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmCustomPreview2*>(w), nullptr);
}

TEST_F(PrintTest, GridWithTitlesOnlyGivesOnePage)
{
    Grid grid(0);
    TSimpleReport report;
    report.Title = QStringLiteral("재고조정");
    report.Grid = &grid.view;
    TPageDocument doc;
    // The refusal of an empty grid belongs to Preview. The layout itself accepts one and still
    // gives a page, so that a grid with nothing but its column titles can be printed.
    RenderReport(report, doc);
    EXPECT_EQ(doc.PageCount(), 1);
}

namespace {

// A grid as wide as the sale detail: five text columns, then numbers in wide columns.
struct WideGrid
{
    // Declared before the view so that it outlives it, as in Grid.
    QStandardItemModel model;
    QTableView view;

    explicit WideGrid(int rows)
    {
        const QStringList captions = {QStringLiteral("일자"),   QStringLiteral("거래처"), QStringLiteral("담당자"),
                                      QStringLiteral("품목명"), QStringLiteral("규격"),   QStringLiteral("수량"),
                                      QStringLiteral("단가"),   QStringLiteral("금액"),   QStringLiteral("원가"),
                                      QStringLiteral("이익")};
        model.setHorizontalHeaderLabels(captions);
        // The titles of columns 5 to 9 are set to the right, over their right-aligned numbers.
        for (int c = 5; c < captions.size(); ++c)
            model.setHeaderData(c, Qt::Horizontal, int(Qt::AlignRight), Qt::TextAlignmentRole);
        for (int r = 0; r < rows; ++r) {
            QList<QStandardItem*> items;
            items << new QStandardItem(QStringLiteral("2025-03-01")) << new QStandardItem(QStringLiteral("한빛상사"))
                  << new QStandardItem(QStringLiteral("김영업"))
                  << new QStandardItem(QStringLiteral("아주 긴 품목명이 칸을 넘는 볼트와 너트 세트"))
                  << new QStandardItem(QStringLiteral("M8x40"));
            // Each row holds the same five numbers, in different lengths and one of them negative.
            // The test can therefore look each one up by its text, whichever row it comes from.
            for (const QString& n : {QStringLiteral("1,234"), QStringLiteral("98,765"), QStringLiteral("121,876,010"),
                                     QStringLiteral("100,000,000"), QStringLiteral("-21,876,010")}) {
                auto* cell = new QStandardItem(n);
                cell->setTextAlignment(Qt::AlignRight);
                items << cell;
            }
            model.appendRow(items);
        }
        view.setModel(&model);
        // 1230 pixels in all against the 320 of Grid, so even landscape paper needs the columns
        // scaled down.
        const int widths[] = {80, 160, 80, 100, 120, 90, 120, 160, 160, 160};
        for (int c = 0; c < 10; ++c)
            view.setColumnWidth(c, widths[c]);
    }
};

} // namespace

TEST_F(PrintTest, GridWiderThanThePaperPrintsEveryColumnWithWholeNumbers)
{
    struct Case
    {
        const char* what;
        bool orientationChosen;
        int orientation;
        bool landscape;
        bool firstStart = false; // the settings a first start leaves, not a missing key
    };
    const Case cases[] = {
        {"no orientation chosen: landscape first", false, 0, true},
        {"a first start's stored -1 is no choice: landscape first", false, 0, true, true},
        {"portrait chosen: scaled on portrait", true, 0, false},
        {"landscape chosen", true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPreference printer(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option\\Printer"));
        // The choice is judged by what is stored, so each case first brings the stored value into
        // its own state: written by StorePrinterChoice, or removed.
        if (c.orientationChosen)
            StorePrinterChoice(-1, c.orientation);
        else
            printer.DeleteValue(QStringLiteral("PaperOrientation"));
        if (c.firstStart) {
            // The options' first read of the missing number, which stores it as -1.
            EXPECT_EQ(printer.ReadInteger(QStringLiteral("PaperOrientation")), -1);
            ASSERT_TRUE(printer.ValueExists(QStringLiteral("PaperOrientation")));
        }
        // The global is 0 in the first three cases alike. Only the stored choice tells them apart:
        // without one the wide report turns to landscape, with portrait chosen it stays upright
        // and is scaled further.
        PaperOrientation = c.orientation;
        EXPECT_EQ(PaperOrientationChosen(), c.orientationChosen);
        WideGrid grid(12);
        TSimpleReport report;
        report.Title = QStringLiteral("매출명세서");
        report.Grid = &grid.view;
        TPageDocument doc;
        RenderReport(report, doc);
        EXPECT_EQ(doc.PaperWidth() > doc.PaperHeight(), c.landscape);
        // Holds in all four cases, so landscape paper alone is not enough for this grid.
        EXPECT_LT(report.ColumnScale, 1.0);
        EXPECT_EQ(doc.PageCount(), 1);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.pdf"));
        doc.WritePdf(file);
        // With the variable set, a copy of the PDF is left in that folder for looking at.
        // QFile::copy does not replace an existing file, so the first case's copy is the one that
        // stays.
        if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
            QFile::copy(file, shots + QStringLiteral("/wide-report.pdf"));
        const std::vector<PdfWord> words = PdfWords(file);
        // From hundredths of a millimetre to millimetres, the measure of the words: 297 for A4 on
        // its side, which sets the limit below at 282.5.
        const double paperRight = doc.PaperWidth() / 100.0;
        for (const PdfWord& w : words)
            EXPECT_LE(w.Right, paperRight - 14.5) << w.Text.toStdString(); // inside the right margin
        // Every column title and every number, whole, each number right of the one before.
        const auto find = [&](const QString& text) {
            for (const PdfWord& w : words)
                if (w.Text == text)
                    return w;
            // A word with an empty text stands for not found, and the callers test for that.
            return PdfWord{};
        };
        for (const char* title : {"일자", "거래처", "담당자", "품목명", "규격", "수량", "단가", "금액", "원가", "이익"})
            EXPECT_FALSE(find(QString::fromUtf8(title)).Text.isEmpty()) << title;
        // Carries the right edge of the last number. Requiring the next one to start beyond it
        // checks the order of the columns and that no two numbers touch.
        double right = 0;
        for (const char* number : {"1,234", "98,765", "121,876,010", "100,000,000", "-21,876,010"}) {
            const PdfWord w = find(QString::fromLatin1(number));
            ASSERT_FALSE(w.Text.isEmpty()) << number;
            EXPECT_GT(w.Left, right) << number;
            right = w.Right;
        }
        // A text too long for its column is cut there, never over the next.
        const PdfWord spec = find(QStringLiteral("M8x40"));
        for (const PdfWord& w : words)
            if (w.Text.startsWith(QStringLiteral("아주")) || w.Text.contains(QStringLiteral("\u2026"))) {
                EXPECT_LT(w.Right, spec.Left) << w.Text.toStdString();
            }
    }
}

TEST_F(PrintTest, NarrowGridKeepsItsWidthsAndThePortraitPaper)
{
    Grid grid(3);
    TSimpleReport report;
    report.Title = QStringLiteral("제목");
    report.Grid = &grid.view;
    TPageDocument doc;
    // The counterpart of the wide grid: with no need for more room, neither the paper is turned
    // nor the columns are scaled.
    RenderReport(report, doc);
    EXPECT_LT(doc.PaperWidth(), doc.PaperHeight());
    EXPECT_DOUBLE_EQ(report.ColumnScale, 1.0);
}

TEST_F(PrintTest, FittedTextStaysInItsBox)
{
    const QFont font = TPageDocument::Font(QStringLiteral("굴림"), 10);
    // The width of one Hangul syllable. Boxes are given in it, so a case can be read as a count of
    // syllables: eleven in a box of ten are a little too long.
    const double em = QFontMetricsF(font).horizontalAdvance(QStringLiteral("가"));
    struct Case
    {
        const char* what;
        QString text;
        QSizeF box;
        int flags;
        TextFit fit;
        bool shrunk, cut;
        int least = 0; // the smallest pixel size the text may take
    };
    // Eleven syllables in ten need a shrink to about 91 percent and fit; nineteen would need about
    // 53 percent, so they are shrunk and still cut. Thirty in a width of twenty take two lines,
    // ninety would take five. In the last case the second word has ten syllables and the line room
    // for nine and a half: breaks at the blank first would need three lines, a break inside the
    // word needs two.
    const Case cases[] = {
        {"fits as it is", QStringLiteral("홍길동"), QSizeF(10 * em, 2 * em), Qt::AlignLeft, TextFit::ShrinkThenCut, false, false},
        {"a little long: shrunk", QString(11, u'홍'), QSizeF(10 * em, 2 * em), Qt::AlignLeft, TextFit::ShrinkThenCut, true, false},
        {"far too long: cut", QString(19, u'홍'), QSizeF(10 * em, 2 * em), Qt::AlignRight, TextFit::ShrinkThenCut, true, true},
        {"no blanks wrapped in a low box", QString(90, u'가'), QSizeF(20 * em, 3.2 * em),
         Qt::AlignLeft | Qt::TextWordWrap, TextFit::ShrinkThenCut, true, true},
        {"wrapped in a tall box", QString(30, u'가'), QSizeF(20 * em, 4 * em), Qt::AlignLeft | Qt::TextWordWrap,
         TextFit::ShrinkThenCut, false, false},
        {"a number only shrinks", QStringLiteral("99,999,999,999"), QSizeF(3 * em, 2 * em), Qt::AlignRight,
         TextFit::ShrinkOnly, true, false},
        {"a little long at its least size: cut", QString(11, u'홍'), QSizeF(10 * em, 2 * em), Qt::AlignLeft,
         TextFit::ShrinkThenCut, false, true, font.pixelSize()},
        {"broken inside a word rather than cut", QStringLiteral("가나다라마바 사아자차카타파하가나"),
         QSizeF(9.5 * em, 2.4 * QFontMetricsF(font).height()), Qt::AlignLeft | Qt::TextWordWrap, TextFit::ShrinkThenCut,
         false, false, font.pixelSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the wrapping matters for fitting; the alignment flags are used later, when the text
        // is drawn.
        const TFittedText fitted = FitText(font, c.text, c.box, c.flags & Qt::TextWordWrap, c.fit, c.least);
        EXPECT_EQ(fitted.Shrunk, c.shrunk);
        EXPECT_EQ(fitted.Cut, c.cut);
        if (c.fit == TextFit::ShrinkThenCut) {
            // One pixel is allowed for rounding the size to a whole number. Texts that may only
            // shrink have no such lower limit.
            EXPECT_GE(fitted.Font.pixelSize(), int(font.pixelSize() * kSmallestTextShare) - 1);
        }
        const QString joined = fitted.Lines.join(QString());
        // The ellipsis and the Cut flag must agree in both directions: no cut without a mark, no
        // mark without a cut.
        EXPECT_EQ(joined.contains(QChar(0x2026)), c.cut);
        if (!c.cut) {
            // A blank where a line breaks may be dropped, so both texts are compared without
            // blanks. Anything else lost on the way makes them differ.
            EXPECT_EQ(QString(joined).remove(QLatin1Char(' ')), QString(c.text).remove(QLatin1Char(' ')));
        }
        EXPECT_GE(fitted.Font.pixelSize(), c.least);

        // What is drawn lies inside the box.
        QPicture picture;
        QPainter painter(&picture);
        painter.setFont(font);
        // Placed away from the origin, so that text drawn at the corner of the page and not in its
        // box is caught.
        const QRectF box(QPointF(1000, 1000), c.box);
        const QRectF drawn = DrawFitted(painter, box, c.flags | Qt::AlignVCenter, fitted);
        painter.end();
        EXPECT_FALSE(drawn.isEmpty());
        EXPECT_GE(drawn.left(), box.left() - 0.01);
        EXPECT_LE(drawn.right(), box.right() + 0.01);
        // Height is checked only where the text takes several lines; a single line is held to the
        // sides of the box alone.
        if (fitted.Lines.size() > 1) {
            EXPECT_GE(drawn.top(), box.top() - 0.01);
            EXPECT_LE(drawn.bottom(), box.bottom() + 0.01);
        }
    }
    // A number with some digits cut off would read as another number, so it may only shrink.
    // Digits next to words are ordinary text and may be cut.
    EXPECT_EQ(FitFor(QStringLiteral("-1,234,567")), TextFit::ShrinkOnly);
    EXPECT_EQ(FitFor(QStringLiteral("볼트 1,200")), TextFit::ShrinkThenCut);
}

TEST_F(PrintTest, PreviewsMadeOnTheStackCloseOnce)
{
    // Closing a modal preview must not free it: its owner does when the call returns.
    {
        TfrmCustomPreview2 preview;
        preview.OnRenderPages = [](TPageDocument& surface, const PageProgress&) { surface.NewPage(); };
        // Queued before exec, so it runs once the window's own loop is turning. Nothing here calls
        // BuildPages: processEvents lets waiting events run before the close, and the page counted
        // afterwards was built by opening the window.
        QTimer::singleShot(0, [&preview] {
            QCoreApplication::processEvents();
            preview.SpeedButton7->click();
        });
        preview.exec();
        // Reads the preview after it has closed, so it must still be alive. Had closing deleted
        // it, the end of the block would destroy it a second time.
        EXPECT_EQ(preview.Document().PageCount(), 1);
    }
    {
        // The same check for the other preview window, which is closed through a button found by
        // its object name.
        TfrmCustomPreview preview;
        preview.OnRenderPages = [](TPageDocument& surface, const PageProgress&) { surface.NewPage(); };
        QTimer::singleShot(0, [&preview] {
            QCoreApplication::processEvents();
            preview.findChild<QPushButton*>(QStringLiteral("actClose"))->click();
        });
        preview.exec();
        EXPECT_EQ(preview.Document().PageCount(), 1);
    }
}

TEST_F(PrintTest, PageLayoutPreviewNamesAnUntitledReport)
{
    auto* preview = new TfrmCustomPreview;
    // ReportTitle is left unset, so the window title must fall back to 이름없음. The second, empty
    // page is there to make the count 2.
    preview->OnRenderPages = [](TPageDocument& surface, const PageProgress&) {
        surface.NewPage().drawText(1000, 1000, QStringLiteral("종합업무현황"));
        surface.NewPage();
    };
    preview->BuildPages();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("이름없음 - 1 페이지"));
    EXPECT_EQ(preview->StatusPanel1->text(), QStringLiteral("페이지 1 / 2"));
    EXPECT_EQ(preview->ComboBox1->currentText(), QStringLiteral("페이지너비"));
    delete preview;
}

TEST_F(PrintTest, PrintGridPrintsOrTellsThatNoPrinterIsInstalled)
{
    InstallPrintSupport();
    RecordingNotifier notes;
    Grid grid(3);
    // The fourth argument chooses between printing at once (false) and the preview (true).
    PrintGrid(QStringLiteral("제목"), &grid.view, QStringLiteral("Summary"), false, {});
    if (InstalledPrinters() == 0) {
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, kNoPrinterMessage);
    }
    // The preview opens modally over the grid's pages.
    QTimer::singleShot(0, [] {
        auto* preview = qobject_cast<TfrmCustomPreview2*>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        // Builds the pages here, so that the count does not depend on whether the opened window
        // has already done so.
        preview->BuildPages();
        EXPECT_EQ(preview->Document().PageCount(), 1);
        // Closing the window lets the PrintGrid call below return; without it the test would hang.
        preview->SpeedButton7->click();
    });
    PrintGrid(QStringLiteral("제목"), &grid.view, QStringLiteral("Summary"), true, {QStringLiteral("기간: 오늘")});
}

namespace {

// Records the dotted rules: the row counter at each, as (y, row-kind of the row above).
class RuleRecorder : public TSimpleReport
{
public:
    // The heights of the dotted rules in document units, in the order they are drawn. They add up
    // over layouts, so each layout to be measured needs a recorder of its own.
    std::vector<int> dotted;
    std::vector<int> rowTops;
    void DrawLine(QPainter& p, int x1, int y1, int x2, int y2) override
    {
        if (p.pen().style() == Qt::DotLine)
            dotted.push_back(y1);
        // The line is still drawn, so recording does not change the page.
        TSimpleReport::DrawLine(p, x1, y1, x2, y2);
    }
};

// Twelve rows "Summary, Amount" of which rows 6 and 8 (from 0) are total rows by kind; their text
// looks ordinary, and row 7's looks like a total.
class KindModel : public QStandardItemModel
{
public:
    KindModel()
    {
        setColumnCount(2);
        setHorizontalHeaderLabels({QStringLiteral("Summary"), QStringLiteral("Amount")});
        // Row 7 carries the text of a day total but not its kind, which shows that the kind
        // decides and not the wording.
        for (int r = 0; r < 12; ++r)
            appendRow({new QStandardItem(r == 7 ? QStringLiteral("(일계: 아님)") : QStringLiteral("행 %1").arg(r)),
                       new QStandardItem(QString::number(r))});
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The kind is worked out from the row number and not stored in the items; 0 marks an
        // ordinary row. All other roles go to the base class.
        if (role == kRowKindRole)
            return (index.row() == 6 || index.row() == 8) ? int(ReportRowKind::DayTotal) : 0;
        return QStandardItemModel::data(index, role);
    }
};

// Rows "행 000" … with total rows "(소계)" / "(누계)" where asked.
class TotalsModel : public QStandardItemModel
{
public:
    TotalsModel(int rows, std::set<int> totals) : m_totals(std::move(totals))
    {
        setColumnCount(2);
        setHorizontalHeaderLabels({QStringLiteral("Summary"), QStringLiteral("Amount")});
        // A total in the last row reads "(누계)", any other "(소계)". Ordinary labels count from zero
        // and are padded to three digits, so that a search for "행 001" cannot also hit a longer
        // number.
        for (int r = 0; r < rows; ++r)
            appendRow({new QStandardItem(m_totals.count(r) ? (r + 1 == rows ? QStringLiteral("(누계)") : QStringLiteral("(소계)"))
                                                           : QStringLiteral("행 %1").arg(r, 3, 10, QLatin1Char('0'))),
                       new QStandardItem(QString::number(r))});
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Subtotals get the kind of a grand total too; in this model only their text differs.
        if (role == kRowKindRole)
            return m_totals.count(index.row()) ? int(ReportRowKind::GrandTotal) : 0;
        return QStandardItemModel::data(index, role);
    }

private:
    std::set<int> m_totals;
};

// TotalsModel's rows, totals too, with three names of a partner's longest length after the label
// and the amount right-aligned: too wide for the paper at a readable size, so each row takes two
// lines.
class LongNamesModel : public TotalsModel
{
public:
    LongNamesModel(int rows, std::set<int> totals) : TotalsModel(rows, std::move(totals))
    {
        const QString name = QStringLiteral("대한종합건설자재유통 주식회사 대한종합건설자재유통 주식회사 대한종합건설자재유통 주식회사 대한");
        // Each column is put in at position 1 and pushes the earlier ones to the right, so the
        // captions are listed backwards: the result is Summary, 거래처, 품목명, 규격, Amount.
        for (const char* caption : {"규격", "품목명", "거래처"}) {
            QList<QStandardItem*> cells;
            for (int r = 0; r < rows; ++r)
                cells << new QStandardItem(name);
            insertColumn(1, cells);
            setHeaderData(1, Qt::Horizontal, QString::fromUtf8(caption));
        }
        // The amount has moved to the last column by now, so it is found by the column count.
        for (int r = 0; r < rows; ++r)
            item(r, columnCount() - 1)->setTextAlignment(Qt::AlignRight);
    }
};

// The text of each page of the report of a model, as written to PDF.
QStringList reportPages(QAbstractItemModel& model, const QTemporaryDir& dir)
{
    QTableView view;
    view.setModel(&model);
    TSimpleReport report;
    report.Title = QStringLiteral("재고현황");
    report.Grid = &view;
    report.TotalFieldName = QStringLiteral("Summary");
    TPageDocument doc;
    RenderReport(report, doc);
    // The same name on each call, so a later report replaces the file. Whoever wants to read the
    // PDF itself must do so before the next call with that folder.
    const QString file = dir.filePath(QStringLiteral("totals.pdf"));
    doc.WritePdf(file);
    return runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).split(QLatin1Char('\f'));
}

} // namespace

TEST_F(PrintTest, TotalRowsByKindGetRulesAboveAndBelowAndRestartTheRhythm)
{
    KindModel model;
    QTableView view;
    view.setModel(&model);
    RuleRecorder report;
    report.Grid = &view;
    report.TotalFieldName = QStringLiteral("Summary");
    TPageDocument doc;
    RenderReport(report, doc);
    // Rows 0-4: rule under row 4. Row 6 (total): rules above and under, counter restarts.
    // Row 7 is ordinary whatever its text says. Row 8 (total): above and under. Rows 9-11: three
    // rows, no fifth.
    ASSERT_EQ(report.dotted.size(), 5u);
    const int step = report.LineStep;
    // The first rule lies under row 4, five steps below the top of row 0, so the top is found by
    // going back. under(4) then gives dotted[0] again, and under(5) lies one step lower, above the
    // total in row 6.
    const int firstRowTop = report.dotted[0] - 5 * step;
    auto under = [&](int row) { return firstRowTop + (row + 1) * step; };
    EXPECT_EQ(report.dotted[1], under(5));
    EXPECT_EQ(report.dotted[2], under(6));
    EXPECT_EQ(report.dotted[3], under(7));
    EXPECT_EQ(report.dotted[4], under(8));

    // The same rules after a rebuild with other margins, moved with the top margin.
    TopMargin += 10;
    // A new recorder, since the first one would add the new heights to its old ones.
    RuleRecorder again;
    again.Grid = &view;
    again.TotalFieldName = QStringLiteral("Summary");
    RenderReport(again, doc);
    ASSERT_EQ(again.dotted.size(), report.dotted.size());
    // The top margin grew by 10 mm, so every rule must have moved by exactly 1000 units.
    for (size_t i = 0; i < again.dotted.size(); ++i)
        EXPECT_EQ(again.dotted[i] - report.dotted[i], 1000);
}

TEST_F(PrintTest, DottedRulesStayDottedInThePdf)
{
    KindModel model;
    QTableView view;
    view.setModel(&model);
    TSimpleReport report;
    report.Grid = &view;
    report.TotalFieldName = QStringLiteral("Summary");
    TPageDocument doc;
    RenderReport(report, doc);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rules.pdf"));
    doc.WritePdf(file);
    // At 300 dots per inch the single dots of a rule stay apart; at a low resolution they would
    // melt into a grey line.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                                         dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // A dotted rule is a pixel row across most of the page broken into many short marks; a
    // solid rule is one mark and a row of text a few dozen.
    int dottedRows = 0, solidRows = 0;
    for (int y = 0; y < page.height(); ++y) {
        // An empty pixel row leaves both ends at -1, so its extent is 0 and it is passed over
        // below.
        int marks = 0, first = -1, last = -1;
        bool inMark = false;
        for (int x = 0; x < page.width(); ++x) {
            const bool ink = qGray(page.pixel(x, y)) < 160;
            if (ink) {
                if (first < 0)
                    first = x;
                last = x;
            }
            // Counts the changes from paper to ink, so a run of dark pixels is one mark however
            // long it is.
            marks += ink && !inMark;
            inMark = ink;
        }
        // Only ink that reaches across half the page can be a rule; short pieces of text drop out
        // here.
        if (last - first < page.width() / 2)
            continue;
        // Rows with 3 to 99 marks count as neither, which is where lines of text fall.
        dottedRows += marks >= 100;
        solidRows += marks <= 2;
    }
    // The model gives five dotted rules. A rule may cover more than one pixel row, so this is a
    // lower limit and not an exact count.
    EXPECT_GE(dottedRows, 5);
    EXPECT_GE(solidRows, 2); // the rules under the heading and the column titles
}

TEST_F(PrintTest, ATotalRowGoesOverWithTheRowBeforeItAndNeverStandsAloneAtAPageTop)
{
    QTemporaryDir dir;
    TotalsModel plain(200, {});
    // How many rows fit on the first page is measured, not assumed, so the cases hold whatever the
    // row height. Each row has the label once, so counting labels counts rows.
    const int firstPage = int(reportPages(plain, dir)[0].count(QStringLiteral("행 ")));
    ASSERT_GT(firstPage, 10);
    struct Case
    {
        const char* what;
        std::set<int> totals;
        int rows;
        int goesOver; // the last ordinary row, which the totals take to the second page
    };
    // Say 40 rows fit, numbers 0 to 39. In the first case the total is row 40 and would stand
    // alone on page 2, so row 39 goes with it. In the second, rows 39 and 40 are both totals: they
    // stay together and take the last ordinary row, 38, with them.
    const Case cases[] = {
        {"the grand total would be the second page's only row", {firstPage}, firstPage + 1, firstPage - 1},
        {"a subtotal on the first page, the grand total after it", {firstPage - 1, firstPage}, firstPage + 1,
         firstPage - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TotalsModel model(c.rows, c.totals);
        const QStringList pages = reportPages(model, dir);
        ASSERT_GE(pages.size(), 2);
        // Built with the same padding as the labels of the model, or it would not be found.
        const QString over = QStringLiteral("행 %1").arg(c.goesOver, 3, 10, QLatin1Char('0'));
        EXPECT_FALSE(pages[0].contains(over));
        EXPECT_TRUE(pages[1].contains(over));
        EXPECT_TRUE(pages[1].contains(QStringLiteral("(누계)")));
        EXPECT_FALSE(pages[0].contains(QStringLiteral("(누계)")));
        // The row before it stays behind, so no more rows move than are needed.
        EXPECT_TRUE(pages[0].contains(QStringLiteral("행 %1").arg(c.goesOver - 1, 3, 10, QLatin1Char('0'))));
    }
    // A total that fits after its row stays on the first page.
    TotalsModel fits(firstPage, {firstPage - 1});
    EXPECT_TRUE(reportPages(fits, dir)[0].contains(QStringLiteral("(누계)")));
}

// Rows that take two lines: the pages break by the rows' real height, a total still goes over
// with the row before it, and the names are kept whole.
TEST_F(PrintTest, RowsOfTwoLinesBreakPagesByTheirHeightAndKeepTheirTotals)
{
    QTemporaryDir dir;
    LongNamesModel plain(120, {});
    const QStringList plainPages = reportPages(plain, dir);
    ASSERT_GE(plainPages.size(), 2);
    const int firstPage = int(plainPages[0].count(QStringLiteral("행 ")));
    ASSERT_GT(firstPage, 5);

    // Read now, because the next call of reportPages in this folder writes over totals.pdf.
    const std::vector<PdfWord> words = PdfWords(dir.filePath(QStringLiteral("totals.pdf")));
    const QString size = runTool(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("totals.pdf"))});
    // Takes width and height from a line such as "Page size: 595.28 x 841.89 pts".
    const QRegularExpressionMatch paper = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(size);
    ASSERT_TRUE(paper.hasMatch());
    // From points to millimetres, 72 points to the inch: 841.89 * 25.4 / 72 is about 297.
    const double paperHeight = paper.captured(2).toDouble() * 25.4 / 72;
    for (const PdfWord& w : words) {
        EXPECT_LE(w.Bottom, paperHeight - BottomMargin) << w.Text.toStdString(); // above the bottom margin
        EXPECT_FALSE(w.Text.contains(QChar(0x2026))) << w.Text.toStdString();
    }
    // Every row printed once; five rows take more than five lines.
    const QString all = plainPages.join(QString());
    // Exactly once: a row lost at a page break gives 0, a row repeated on the next page gives 2.
    for (int r = 0; r < 120; ++r)
        EXPECT_EQ(all.count(QStringLiteral("행 %1").arg(r, 3, 10, QLatin1Char('0'))), 1) << r;
    QTableView view;
    view.setModel(&plain);
    // Lays the same rows out again with a recorder, since reportPages does not hand out its
    // report.
    RuleRecorder rules;
    rules.Grid = &view;
    TPageDocument doc;
    RenderReport(rules, doc);
    ASSERT_GE(rules.dotted.size(), 2u);
    // The first two rules are five rows apart. Rows of one line would make that 5 steps; more than
    // 7.5 is asked for, so the rows must take over one and a half lines on average.
    EXPECT_GT(rules.dotted[1] - rules.dotted[0], 5 * rules.LineStep * 3 / 2);

    // The grand total that would stand alone at the top of the second page takes the row before it.
    LongNamesModel model(firstPage + 1, {firstPage});
    const QStringList pages = reportPages(model, dir);
    ASSERT_GE(pages.size(), 2);
    const QString before = QStringLiteral("행 %1").arg(firstPage - 1, 3, 10, QLatin1Char('0'));
    EXPECT_FALSE(pages[0].contains(before));
    EXPECT_TRUE(pages[1].contains(before));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("(누계)")));
}
