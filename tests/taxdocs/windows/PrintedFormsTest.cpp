/*
 * Draws tax bills and transaction statements into page documents, then checks the results as a PDF
 * reader, a pixel count or a printer would find them. Most checks go through WritePdf and
 * pdftotext, whose words come back in millimetres and are compared with the cells of the form;
 * colour and blanking are checked on a raster page. The drawing code reads global settings such as
 * TaxBillUseForm and UseColor, so a test sets them before it draws and the fixture restores them
 * afterwards. The statement tests add a database with one long voucher and work through the
 * preview windows. Printing goes to a recorder that has to exist before the print is started.
 */
#include "taxdocs/InvoicePreview.h"
#include "taxdocs/TaxbillPreview.h"

#include "ModalDriver.h"
#include "PdfTextMap.h"
#include "TestSupport.h"
#include "shell/print/PreviewWindow.h"
#include "data/Common.h"
#include "data/Errors.h"
#include "data/Rights.h"
#include "data/IniFile.h"
#include "data/Settings.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Blocks for up to 30 seconds and returns standard output alone. The exit code and the error
// stream are not looked at, so a tool that cannot start shows up as an empty string.
QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word of `pdftotext -bbox`, in millimetres from the page's top-left corner.
struct PdfWord
{
    QString text;
    double left, top, right, bottom;
    // Where a text is centred in its cell the centre is compared, because it does not depend on
    // how wide the font draws the text.
    double centreX() const { return (left + right) / 2; }
    double centreY() const { return (top + bottom) / 2; }
};

// Words of all pages go into one list without a page number, and each position is relative to its
// own page. A test that counts or places words of a longer document therefore writes a single page
// first, as with WritePdf(file, 1, 1).
std::vector<PdfWord> pdfWords(const QString& file)
{
    // The last "-" sends the result to standard output, where runTool collects it.
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Static, so the pattern is built once. The word is taken up to the next tag as it stands in
    // the markup, without decoding entities.
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    // The tool reports points, 72 to the inch: an xMin of 72 becomes 25.4 mm.
    constexpr double mm = 25.4 / 72;
    std::vector<PdfWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Group 5, the text, comes first in PdfWord; groups 1 to 4 already follow its order of
        // left, top, right and bottom.
        out.push_back({m.captured(5), m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                       m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return out;
}

// Needs an exact match and keeps the order of the input. Tests rely on that order when they take
// result 0 for the upper copy and result 1 for the lower one.
std::vector<PdfWord> wordsNamed(const std::vector<PdfWord>& words, const QString& text)
{
    std::vector<PdfWord> out;
    for (const PdfWord& w : words)
        if (w.text == text)
            out.push_back(w);
    return out;
}

// The page index counts from 0 here, while pdfText and WritePdf count from 1: page 2 of a document
// is index 1 for this function.
QImage pageImage(const TPageDocument& doc, int page = 0)
{
    QImage image(420, 594, QImage::Format_RGB32); // 0.5 mm a pixel
    // A new QImage has undefined contents, so without the fill the pixel counts would include
    // leftover memory.
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.PaintPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// The test's bool adds 0 or 1, so the result is the number of matching pixels out of 420 × 594.
int pixelsLike(const QImage& image, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

// White passes the red limit but fails on green and blue, and black fails on red. A line blended
// half with white, about (255, 128, 128), is not counted either.
bool reddish(QColor c)
{
    return c.red() > 200 && c.green() < 120 && c.blue() < 120;
}

// Each call overwrites the same text.pdf, so the returned string is the result to keep, not the
// file.
QString pdfText(const TPageDocument& doc, const QTemporaryDir& dir, int from = 1, int to = -1)
{
    const QString file = dir.filePath(QStringLiteral("text.pdf"));
    doc.WritePdf(file, from, to);
    QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // Captions may be letter-spaced or broken over lines, so blanks go and a search for the plain
    // word still matches. The form feed counts as a space too, but it is kept because it marks the
    // end of a page and stops texts of two pages from joining.
    text.removeIf([](QChar c) { return c != QLatin1Char('\f') && c.isSpace(); });
    return text;
}

// Keeps what a print would have sent to the printer.
class RecordingPrinter : public IFormPrinter
{
public:
    // Registers itself for as long as it lives, and the destructor clears the pointer so that no
    // later print reaches a dead object. It must be created before the print and live until the
    // print has ended.
    RecordingPrinter() { SetFormPrinter(this); }
    ~RecordingPrinter() override { SetFormPrinter(nullptr); }

    // Stands in for the printer dialog: notes what was offered and returns the prepared answer at
    // once. An empty answer acts as Cancel.
    std::optional<std::pair<int, int>> Choose(QWidget*, int pageCount, bool withRange) override
    {
        asked = true;
        offeredPages = pageCount;
        offeredRange = withRange;
        return answer;
    }
    // The range is only noted and not applied: all pages are kept, so a print of pages 2 to 3 of 5
    // still leaves a copy with 5 pages.
    void Print(const TPageDocument& paper, int from, int to) override
    {
        printed = true;
        printedFrom = from;
        printedTo = to;
        pages.clear();
        for (int i = 0; i < paper.PageCount(); ++i)
            pages.push_back(paper.Page(i));
        title = paper.Title();
        // The pages are replayed into a document of the recorder's own, which can be written to
        // PDF after the caller has destroyed or redrawn the original.
        copy = std::make_unique<TPageDocument>();
        for (int i = 0; i < paper.PageCount(); ++i) {
            QPainter& p = copy->NewPage();
            p.drawPicture(0, 0, paper.Page(i));
        }
        copy->EndDocument();
    }

    // Accepts the print by default. A test that wants a range or a cancelled dialog assigns
    // another value before it triggers the print.
    std::optional<std::pair<int, int>> answer = std::make_pair(1, -1);
    // Nothing here sets these flags back to false, so a test that prints more than once clears
    // them itself between the calls.
    bool asked = false, printed = false, offeredRange = false;
    int offeredPages = 0, printedFrom = 0, printedTo = 0;
    std::vector<QPicture> pages;
    QString title;
    std::unique_ptr<TPageDocument> copy;
};

// The amounts agree with each other: 1,234,567 + 123,457 = 1,358,024. The supply digits are all
// different, so each can be looked for in its own box.
TTaxBill sampleBill()
{
    TTaxBill b;
    b.PKId = 1;
    b.TaxBillNo = QStringLiteral("2025-05-0007");
    b.Published = QStringLiteral("2025-05-20");
    b.PubMonth = QStringLiteral("05");
    b.PubDate = QStringLiteral("20");
    b.PaymentType = kPaymentClaim;
    b.ROrn = QStringLiteral("222-22-22222");
    b.RName = QStringLiteral("한빛상사");
    b.ROwner = QStringLiteral("이사장");
    b.RAddress1 = QStringLiteral("수원시 팔달구");
    b.RAddress2 = QStringLiteral("1번지");
    b.SupplyPrice = Money::fromInt(1234567);
    b.Tax = Money::fromInt(123457);
    b.TotalPrice = Money::fromInt(1358024);
    // The two bars in the name split it: the part after them is expected on a second line below
    // the first.
    b.Items[0] = {QStringLiteral("05"), QStringLiteral("20"), QStringLiteral("볼펜||0.5mm 흑색"), QStringLiteral("1,200"),
                  QStringLiteral("1028.8"), QStringLiteral("1234567"), QStringLiteral("123457")};
    return b;
}

// Passed straight to DrawTaxBill, so the tax bill tests need no user record in a database.
TTaxBillSupplier sampleSupplier()
{
    TTaxBillSupplier s;
    s.ORN = QStringLiteral("123-45-67890");
    s.LegalName = QStringLiteral("우리상사");
    s.OwnerName = QStringLiteral("김대표");
    s.Address1 = QStringLiteral("서울시 중구");
    s.Address2 = QStringLiteral("2층");
    s.BusinessType = QStringLiteral("도소매");
    s.BusinessItem = QStringLiteral("문구");
    return s;
}

class PrintedFormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings are reset before each test as well as after it, so a test starts from the
        // defaults whatever ran before. The ini path lies in this test's own temporary folder.
        InstallPrintFonts();
        ResetSettingsToDefaults();
        CustomIniFileName = dir.filePath(QStringLiteral("custom.ini"));
    }
    void TearDown() override
    {
        // The path is cleared because the folder it points into is removed together with the
        // fixture.
        CustomIniFileName.clear();
        ResetSettingsToDefaults();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(PrintedFormsTest, TaxBillTextsLandInTheirPlacesOnBothCopiesMovedByTheMargins)
{
    TTaxBillPrintSettings settings;
    // Centimetres: 0.5 moves everything down by 5 mm and -0.3 moves it left by 3 mm, which are the
    // dy and dx below.
    settings.MarginTopCm = 0.5;
    settings.MarginLeftCm = -0.3;
    TPageDocument doc;
    DrawTaxBill(doc, sampleBill(), sampleSupplier(), TaxBillForm::Vat, settings, true);
    // Both copies of the bill share one sheet, so one page is expected and the texts below are
    // counted twice.
    ASSERT_EQ(doc.PageCount(), 1);
    const QString file = dir.filePath(QStringLiteral("bill.pdf"));
    doc.WritePdf(file);
    const std::vector<PdfWord> words = pdfWords(file);
    // In millimetres; copy is the distance from the upper copy of the bill to the lower one.
    constexpr double dx = -3.0, dy = 5.0, copy = 148.3, tolerance = 0.3;

    // The serial: centred in 146.2–189.0 × 19.0–27.0 mm, less 1 mm at each side and 1 mm higher.
    const auto serials = wordsNamed(words, QStringLiteral("2025-05-0007"));
    ASSERT_EQ(serials.size(), 2u);
    for (size_t c = 0; c < 2; ++c) {
        // Worked out: x is 167.6 - 3 = 164.6 on both copies, y is 22 + 5 = 27 on the upper one and
        // 175.3 on the lower one.
        EXPECT_NEAR(serials[c].centreX(), (147.2 + 188.0) / 2 + dx, tolerance);
        EXPECT_NEAR(serials[c].centreY(), (18.0 + 26.0) / 2 + dy + c * copy, tolerance);
    }
    // The total: right-aligned at 54.1 mm less the inset, one blank before the edge.
    const auto totals = wordsNamed(words, QStringLiteral("1,358,024"));
    ASSERT_EQ(totals.size(), 2u);
    // The width comes back in hundredths of a millimetre. It is measured in the font of the
    // settings, so the expected edge follows the font instead of assuming a fixed blank.
    const double blank = FormTextWidth(FormFont(settings.FontName, 350), QStringLiteral(" ")) / 100;
    for (size_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(totals[c].right, 53.1 - blank + dx, tolerance);
        EXPECT_NEAR(totals[c].centreY(), (122.8 + 131.2) / 2 + dy + c * copy, tolerance);
    }
    // The supply digits 1 … 7 fill the seven rightmost boxes; the blank box shows 3.
    for (int digit = 1; digit <= 7; ++digit) {
        // Boxes are numbered from the right: digit 7 is in box 0 and digit 1 in box 6.
        const TDigitBox box = TaxBillDigitBoxes(Money::fromInt(1234567), kSupplyDigitsRight)[size_t(7 - digit)];
        // Box edges are in tenths of a millimetre, so dividing their sum by 20 gives the centre in
        // millimetres.
        const double centre = (box.Left + box.Right) / 20.0 + dx;
        bool found = false;
        // The same digit also occurs elsewhere on the bill, so the position decides and not the
        // count. Only the row of the upper copy is checked, at 76.75 + 5 = 81.75 mm.
        for (const PdfWord& w : wordsNamed(words, QString::number(digit)))
            found = found || (std::abs(w.centreX() - centre) < tolerance && std::abs(w.centreY() - (76.75 + dy)) < 1.0);
        EXPECT_TRUE(found) << "digit " << digit;
    }
    // Ten boxes less seven digits leaves 3. Other 3s are on the page, so this one is recognised by
    // its horizontal position.
    bool blankCount = false;
    for (const PdfWord& w : wordsNamed(words, QStringLiteral("3")))
        blankCount = blankCount || std::abs(w.centreX() - (54.05 + dx)) < tolerance;
    EXPECT_TRUE(blankCount);
    // The quantity as the display format shows it, and the name on two lines.
    EXPECT_EQ(wordsNamed(words, QStringLiteral("1,200")).size(), 2u);
    const auto pens = wordsNamed(words, QStringLiteral("볼펜"));
    const auto specs = wordsNamed(words, QStringLiteral("0.5mm"));
    EXPECT_EQ(wordsNamed(words, QStringLiteral("흑색")).size(), 2u);
    ASSERT_EQ(pens.size(), 2u);
    ASSERT_EQ(specs.size(), 2u);
    // A word's box can reach beyond its visible glyphs, so the two lines may overlap by half a
    // millimetre and still count as one below the other.
    EXPECT_GT(specs[0].top, pens[0].bottom - 0.5);
    EXPECT_NEAR(specs[0].left, pens[0].left, tolerance);
    int claims = 0;
    // The tool may join this word with the text before it, so only the ending is compared. One on
    // each copy makes 2.
    for (const PdfWord& w : words)
        claims += w.text.endsWith(QStringLiteral("청구함."));
    EXPECT_EQ(claims, 2);
}

TEST_F(PrintedFormsTest, PaperFollowsTheFormAndColourOptionsWhileThePreviewKeepsBoth)
{
    // The form and colour options are globals and not arguments, so each call draws with whatever
    // they hold at that moment.
    const auto draw = [](bool forScreen) {
        auto doc = std::make_unique<TPageDocument>();
        DrawTaxBill(*doc, sampleBill(), sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), forScreen);
        return doc;
    };
    // The preview is expected to show captions and red lines in spite of both settings. On paper,
    // TaxBillUseForm 1 leaves out the captions and keeps the data.
    TaxBillUseForm = 1;
    UseColor = 0;
    const auto preview = draw(true);
    EXPECT_TRUE(pdfText(*preview, dir).contains(QStringLiteral("공급받는자")));
    // The limit is well above a few stray pixels: at 0.5 mm a pixel, a thin line of 100 mm gives
    // about 200.
    EXPECT_GT(pixelsLike(pageImage(*preview), reddish), 500);
    const auto paper = draw(false);
    const QString paperText = pdfText(*paper, dir);
    EXPECT_FALSE(paperText.contains(QStringLiteral("공급받는자")));
    EXPECT_TRUE(paperText.contains(QStringLiteral("2025-05-0007")));

    // Now the paper gets the form as well, and UseColor alone decides whether it has any red.
    TaxBillUseForm = 0;
    const auto black = draw(false);
    EXPECT_TRUE(pdfText(*black, dir).contains(QStringLiteral("공급받는자")));
    EXPECT_EQ(pixelsLike(pageImage(*black), reddish), 0);
    UseColor = 1;
    EXPECT_GT(pixelsLike(pageImage(*draw(false)), reddish), 500);
}

TEST_F(PrintedFormsTest, AnExemptBillOnTheVatFormHasNoTaxAndItsTitleBlankedOut)
{
    TTaxBill bill = sampleBill();
    bill.TaxType1 = bill.TaxType2 = kVatExempt;
    // Both tax values are deliberately not zero. If either were still printed, its repeated digits
    // would be found below; digits in neighbouring boxes can be found too, since pdfText removes
    // the blanks between them.
    bill.Tax = Money::fromInt(777777);
    bill.Items[0].Tax = QStringLiteral("999");
    TPageDocument vat;
    DrawTaxBill(vat, bill, sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true);
    const QString text = pdfText(vat, dir);
    EXPECT_FALSE(text.contains(QStringLiteral("999")));
    EXPECT_FALSE(text.contains(QStringLiteral("777")));
    // The discs over the title's first two characters (45–51 mm across, 14–20 mm down).
    const QImage image = pageImage(vat);
    // Pixel (96, 34) is 48 mm across and 17 mm down, the middle of the disc. Adding 296 pixels, or
    // 148 mm, reaches the same spot on the lower copy.
    EXPECT_EQ(image.pixelColor(96, 34), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(96, 34 + 296), QColor(Qt::black));

    TPageDocument exempt;
    DrawTaxBill(exempt, bill, sampleSupplier(), TaxBillForm::Exempt, TTaxBillPrintSettings(), true);
    const QString exemptText = pdfText(exempt, dir);
    // The title's spaced characters, read left to right (its line also holds the book number's captions).
    const QString exemptFile = dir.filePath(QStringLiteral("exempt.pdf"));
    exempt.WritePdf(exemptFile);
    std::vector<PdfWord> title;
    // The limits cut out the title area of the upper copy; the lower copy starts beyond 148 mm and
    // fails the first condition.
    for (const PdfWord& w : pdfWords(exemptFile))
        if (w.top < 20 && w.left > 40 && w.right < 95)
            title.push_back(w);
    // The tool's reading order need not be left to right for widely spaced characters, so they are
    // sorted before they are joined.
    std::sort(title.begin(), title.end(), [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
    QString titleText;
    for (const PdfWord& w : title)
        titleText += w.text;
    EXPECT_EQ(titleText, QStringLiteral("계산서"));
    EXPECT_FALSE(exemptText.contains(QStringLiteral("세금계산서")));
    EXPECT_FALSE(exemptText.contains(QStringLiteral("999")));
    // The exempt form has the right title already, so the spot that is black on the other form
    // must not be black here.
    EXPECT_NE(pageImage(exempt).pixelColor(96, 34), QColor(Qt::black));
}

TEST_F(PrintedFormsTest, AmountsTheFormCannotHoldAndUnreadableSealsAreRefused)
{
    TTaxBill bill = sampleBill();
    bill.SupplyPrice = Money::fromInt(-1000000000); // ten digits and the sign: eleven boxes
    TPageDocument doc;
    EXPECT_THROW(DrawTaxBill(doc, bill, sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true), AppError);
    // Eleven digits are too many even without a sign. The largest amount the ten boxes take is
    // 9,999,999,999, which the long-text test prints.
    bill.SupplyPrice = Money::fromInt(12345678901);
    EXPECT_THROW(DrawTaxBill(doc, bill, sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true), AppError);
    // Still 0 after two refusals: the amounts are checked before a page is added, so a refused
    // bill leaves no half-drawn page behind.
    EXPECT_EQ(doc.PageCount(), 0);

    // The file exists and can be read but holds no picture, which is an error, unlike the missing
    // file further down.
    QFile junk(dir.filePath(QStringLiteral("seal.jpg")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture");
    // Closing writes the buffered bytes out, so the drawing code finds the full contents.
    junk.close();
    SealImage = junk.fileName();
    EXPECT_THROW(DrawTaxBill(doc, sampleBill(), sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true),
                 AppError);
    SealImage = dir.filePath(QStringLiteral("missing.png")); // a missing file is skipped
    // A new document, so the count of 1 belongs to this bill alone.
    TPageDocument drawn;
    DrawTaxBill(drawn, sampleBill(), sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true);
    EXPECT_EQ(drawn.PageCount(), 1);
}

TEST_F(PrintedFormsTest, TaxBillSettingsOfTheExemptFormWriteOnlyTheirSection)
{
    TfrmTaxbillPrinterSetting dialog(kTaxBillExemptSection);
    EXPECT_EQ(dialog.Tabs.eFont->currentText(), QStringLiteral("굴림체"));
    // The values go in as centimetres, and click() runs the OK handler at once without the dialog
    // being shown.
    dialog.Tabs.eMarginTop->setValue(0.5);
    dialog.Tabs.eMarginLeft->setValue(-0.3);
    dialog.btnOK->click();
    // Opened after OK, so it reads what has been written to the file.
    IniFile ini(LayoutFileName());
    EXPECT_EQ(ini.ReadString(kTaxBillExemptSection, QStringLiteral("MarginTop"), QString()), QStringLiteral("0.5"));
    EXPECT_EQ(ini.ReadString(kTaxBillExemptSection, QStringLiteral("MarginLeft"), QString()), QStringLiteral("-0.3"));
    EXPECT_EQ(ini.ReadInteger(kTaxBillExemptSection, QStringLiteral("FormType"), -1), 0);
    // The two forms keep separate sections, and saving one must not create the other. The cancel
    // check at the end relies on this section not existing yet.
    EXPECT_FALSE(ini.SectionExists(kTaxBillVatSection));
    const TTaxBillPrintSettings read = ReadTaxBillPrintSettings(ini, TaxBillForm::Exempt);
    // The accessors give hundredths of a millimetre: 0.5 cm is 5 mm, or 500, and -0.3 cm is -300.
    EXPECT_EQ(read.MarginTop(), 500);
    EXPECT_EQ(read.MarginLeft(), -300);

    TfrmTaxbillPrinterSetting cancelled(kTaxBillVatSection);
    // The value is changed first, so a Cancel that saved anyway would leave a section in the file.
    cancelled.Tabs.eMarginTop->setValue(2);
    cancelled.btnCancel->click();
    EXPECT_FALSE(IniFile(LayoutFileName()).SectionExists(kTaxBillVatSection));
}

namespace {

TEST_F(PrintedFormsTest, AReturnsBillPrintsItsMinusInTheBoxBeforeTheFirstDigit)
{
    TTaxBill bill = sampleBill();
    bill.SupplyPrice = Money::fromInt(-123456);
    bill.Tax = Money::fromInt(-12346);
    bill.TotalPrice = Money::fromInt(-135802);
    TPageDocument doc;
    DrawTaxBill(doc, bill, sampleSupplier(), TaxBillForm::Vat, TTaxBillPrintSettings(), true);
    const QString file = dir.filePath(QStringLiteral("return.pdf"));
    doc.WritePdf(file);
    const std::vector<PdfWord> words = pdfWords(file);
    const auto boxCentre = [](Money amount, int right, size_t box) {
        // at() throws when the box does not exist, so an amount with too few boxes fails the test
        // instead of reading past the end.
        const TDigitBox b = TaxBillDigitBoxes(amount, right).at(box);
        return (b.Left + b.Right) / 20.0;
    };
    const auto signAt = [&](double centre) {
        int found = 0;
        // Only a minus standing alone counts, which excludes the one inside "-135,802". The limit
        // of 100 mm keeps to the upper copy.
        for (const PdfWord& w : wordsNamed(words, QStringLiteral("-")))
            found += std::abs(w.centreX() - centre) < 0.5 && w.centreY() < 100;
        return found;
    };
    // Six digits take boxes 0 to 5, so the sign is in box 6; the tax has five digits and its sign
    // is in box 5.
    EXPECT_EQ(signAt(boxCentre(bill.SupplyPrice, kSupplyDigitsRight, 6)), 1); // left of 1 2 3 4 5 6
    EXPECT_EQ(signAt(boxCentre(bill.Tax, kTaxDigitsRight, 5)), 1);
    bool blanks = false; // 공란수 3: six digits and the sign
    for (const PdfWord& w : wordsNamed(words, QStringLiteral("3")))
        blanks = blanks || std::abs(w.centreX() - 54.05) < 0.3;
    EXPECT_TRUE(blanks);
    // The total is one text and not a row of boxes, so its sign stays attached to the number.
    EXPECT_EQ(wordsNamed(words, QStringLiteral("-135,802")).size(), 2u);
}

TEST_F(PrintedFormsTest, LongTextsStayInsideTheirCellsOnPaper)
{
    TTaxBill bill = sampleBill();
    bill.ROwner = QString(19, u'홍');
    bill.Remark = QString(90, u'가');
    // The largest amounts that fit the boxes; their sum, 10,999,999,998, is the widest total the
    // bill can get from them.
    bill.SupplyPrice = Money::fromInt(9999999999);
    bill.Tax = Money::fromInt(999999999);
    bill.TotalPrice = bill.SupplyPrice + bill.Tax;
    TTaxBillSupplier supplier = sampleSupplier();
    supplier.OwnerName = QString(19, u'김');
    TPageDocument doc;
    DrawTaxBill(doc, bill, supplier, TaxBillForm::Vat, TTaxBillPrintSettings(), false);
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    doc.WritePdf(file);
    // Cells in mm on the first copy: left, right, and for wrapped texts top and bottom.
    struct Cell
    {
        const char* what;
        // Each long text repeats a single character, so a piece of it can be matched to its cell
        // however the text was wrapped or cut.
        QChar mark;
        double left, right, top, bottom;
    };
    const Cell cells[] = {
        {"supplier's representative", u'김', 88.0, 106.8, 33.7, 44.0},
        {"receiver's representative", u'홍', 170.3, 188.5, 33.7, 44.0},
        {"remark", u'가', 138.0, 188.5, 68.0, 81.0},
    };
    const std::vector<PdfWord> words = pdfWords(file);
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.what);
        int found = 0;
        for (const PdfWord& w : words) {
            // Keeps to the upper copy, as the lower one starts at about 148 mm.
            if (!w.text.contains(c.mark) || w.top > 140)
                continue;
            ++found;
            EXPECT_GE(w.left, c.left - 0.2);
            EXPECT_LE(w.right, c.right + 0.2);
            EXPECT_GE(w.centreY(), c.top);
            EXPECT_LE(w.centreY(), c.bottom);
        }
        // Without this the loop would also pass when the text was not printed at all.
        EXPECT_GE(found, 1);
    }
    // The largest total keeps clear of its cell's left rule.
    const auto totals = wordsNamed(words, QStringLiteral("10,999,999,998"));
    ASSERT_EQ(totals.size(), 2u);
    // The copies differ only in height, so the horizontal check of the first total covers both.
    EXPECT_GE(totals[0].left, 24.0 + 0.5);
    EXPECT_LE(totals[0].right, 53.9);
}

// A ruled cell of the first copy in mm, and the character its text is made of.
struct RuledCell
{
    const char* what;
    QChar mark;
    double left, right, top, bottom;
};

// Every word made of a cell's character lies between the cell's rules, on both copies.
void expectWordsInsideTheirCells(const std::vector<PdfWord>& words, const std::vector<RuledCell>& cells, double copy)
{
    // Each cell needs a character that occurs in no other text on the page, because every word
    // containing it is held to that cell's rules.
    for (const RuledCell& c : cells) {
        SCOPED_TRACE(c.what);
        int found = 0;
        for (const PdfWord& w : words) {
            if (!w.text.contains(c.mark))
                continue;
            ++found;
            // A word of the lower copy is moved up by the distance between the copies and then
            // measured against the same cell: a top of 182.5 mm becomes 34.2 mm.
            const double shift = w.top > copy ? copy : 0;
            EXPECT_GE(w.left, c.left) << w.text.toStdString();
            EXPECT_LE(w.right, c.right) << w.text.toStdString();
            EXPECT_GE(w.top - shift, c.top) << w.text.toStdString();
            EXPECT_LE(w.bottom - shift, c.bottom) << w.text.toStdString();
        }
        // At least one word for each copy; wrapped texts give more.
        EXPECT_GE(found, 2);
    }
}

TEST_F(PrintedFormsTest, TaxBillTextsAtTheEditorsLimitsStayBetweenTheirRules)
{
    // The partner editor takes names and address lines of 50 characters, type and item of 30.
    TTaxBill bill = sampleBill();
    TTaxBillSupplier supplier = sampleSupplier();
    // Twelve texts with twelve different characters, so no word can be taken for the text of
    // another cell.
    bill.RName = QString(50, u'한');
    bill.ROwner = QString(50, u'홍');
    bill.RAddress1 = QString(50, u'주');
    bill.RAddress2 = QString(50, u'소');
    bill.RBusinessType = QString(30, u'업');
    bill.RBusinessItem = QString(30, u'종');
    supplier.LegalName = QString(50, u'우');
    supplier.OwnerName = QString(50, u'김');
    supplier.Address1 = QString(50, u'서');
    supplier.Address2 = QString(50, u'울');
    supplier.BusinessType = QString(30, u'도');
    supplier.BusinessItem = QString(30, u'문');
    TPageDocument doc;
    DrawTaxBill(doc, bill, supplier, TaxBillForm::Vat, TTaxBillPrintSettings(), false);
    const QString file = dir.filePath(QStringLiteral("limits.pdf"));
    doc.WritePdf(file);
    // Optional: with the variable set, the PDF is also left in that folder for viewing.
    // QFile::copy does not overwrite, so an older file of that name stays as it is.
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(file, shots + QStringLiteral("/taxbill-limits.pdf"));
    expectWordsInsideTheirCells(pdfWords(file),
                                {
                                    {"supplier's name", u'우', 37.0, 80.5, 33.7, 44.0},
                                    {"supplier's representative", u'김', 88.0, 106.8, 33.7, 44.0},
                                    {"supplier's address", u'서', 37.0, 106.8, 44.0, 54.5},
                                    {"supplier's address, second line", u'울', 37.0, 106.8, 44.0, 54.5},
                                    {"supplier's business type", u'도', 37.0, 70.0, 54.5, 64.0},
                                    {"supplier's business item", u'문', 77.5, 106.8, 54.5, 64.0},
                                    {"receiver's name", u'한', 119.3, 162.8, 33.7, 44.0},
                                    {"receiver's representative", u'홍', 170.3, 188.5, 33.7, 44.0},
                                    {"receiver's address", u'주', 119.3, 188.5, 44.0, 54.5},
                                    {"receiver's address, second line", u'소', 119.3, 188.5, 44.0, 54.5},
                                    {"receiver's business type", u'업', 119.3, 152.3, 54.5, 64.0},
                                    {"receiver's business item", u'종', 159.8, 188.5, 54.5, 64.0},
                                },
                                148.3);
}

class StatementWindowTest : public PrintedFormsTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, as it installs the fonts and resets the settings before
        // anything is drawn.
        PrintedFormsTest::SetUp();
        ExecSQL(TSQLStatement("insert into userinfo (LegalName, ORN) values (:n:, '123-45-67890')")
                    .SetString("n", QStringLiteral("우리상사")));
        // ExecInsert returns the new key. The rows depend on each other in this order: buyer, then
        // the voucher that names it, then the sale and its lines.
        const int64_t buyer = ExecInsert(TSQLStatement("insert into busipart (alias, legalname) values ('C1', :n:)")
                                             .SetString("n", QStringLiteral("한빛상사")));
        const int64_t item = ExecInsert(TSQLStatement("insert into item (alias, itemname) values ('B-1', :n:)")
                                            .SetString("n", QStringLiteral("볼트")));
        voucher = ExecInsert(TSQLStatement("insert into transactlog (entered, transacttype, busipartid) values "
                                           "('2025-05-10', 10, :bp:)")
                                 .SetInt64("bp", buyer));
        ExecSQL(TSQLStatement("insert into sale (transactid, discount) values (:t:, 100)").SetInt64("t", voucher));
        // Sixty lines, and the discount of the sale takes one more when the statement is drawn.
        for (int i = 1; i <= 60; ++i)
            ExecSQL(TSQLStatement("insert into inventorytrack (transactid, itemno, itemid, invtype2, quantityout, "
                                  "unitprice, supplyprice, tax) values (:t:, :n:, :i:, :ty:, 1, 1000, 1000, 100)")
                        .SetInt64("t", voucher)
                        .SetInt64("n", i)
                        .SetInt64("i", item)
                        .SetString("ty", QStringLiteral("매출")));
    }

    // As a member it is built before SetUp runs, so the inserts there find an open database, and
    // it lasts until after TearDown.
    TestDatabase db;
    int64_t voucher = 0;
};

} // namespace

TEST_F(StatementWindowTest, PrintingARangeDrawsThePaperCopyAgainWithoutTheForm)
{
    // Created before the window prints, so the click below reaches the recorder and no real
    // printer.
    RecordingPrinter printer;
    printer.answer = std::make_pair(2, 3);
    TfrmInvoicePreview window(voucher);
    window.Redraw();
    // 61 lines at 13 a page fill four pages and leave 9 for the fifth.
    ASSERT_EQ(window.Document().PageCount(), 5); // 60 lines and the discount, 13 a page
    const QString preview = pdfText(window.Document(), dir, 1, 1);
    EXPECT_TRUE(preview.contains(QStringLiteral("거래일자")));
    EXPECT_TRUE(preview.contains(QStringLiteral("2025-05-000001")));
    window.btnPrint->click();
    ASSERT_TRUE(printer.printed);
    EXPECT_TRUE(printer.offeredRange);
    EXPECT_EQ(printer.offeredPages, 5);
    EXPECT_EQ(printer.printedFrom, 2);
    EXPECT_EQ(printer.printedTo, 3);
    // The window hands over the whole document and leaves the range to the printer, hence 5 pages
    // here although 2 to 3 were chosen.
    ASSERT_EQ(printer.copy->PageCount(), 5);
    const QString paper = pdfText(*printer.copy, dir, 2, 2);
    EXPECT_FALSE(paper.contains(QStringLiteral("거래일자"))); // InvoiceUseForm 1: data only
    EXPECT_TRUE(paper.contains(QStringLiteral("상품코드")));    // the column captions are data
    EXPECT_TRUE(paper.contains(QStringLiteral("2025-05-000001")));
    // Index 1 is page 2, the same page whose text was checked above.
    EXPECT_EQ(pixelsLike(pageImage(*printer.copy, 1), reddish), 0);

    // More clicks than the range needs, so the checks show that zoom stops at 200 and then at 10
    // instead of running on.
    for (int i = 0; i < 30; ++i)
        window.SpeedButton3->click();
    EXPECT_EQ(window.Zoom(), 200);
    for (int i = 0; i < 50; ++i)
        window.SpeedButton4->click();
    EXPECT_EQ(window.Zoom(), 10);
}

TEST_F(StatementWindowTest, DefaultColumnsPrintInsideTheFrameAndNamesStopAtTheirColumn)
{
    // There is only one item, so the update without a condition changes all 60 lines. It has to
    // come before the window is drawn.
    ExecSQL(TSQLStatement("update item set itemname = :n:, subitemname = 'M8', shortname = '아연도금'")
                .SetString("n", QString(30, u'볼')));
    TfrmInvoicePreview window(voucher);
    window.Redraw();
    const QString file = dir.filePath(QStringLiteral("statement.pdf"));
    // Page 1 only, since the word counts at the end are for a single page.
    window.Document().WritePdf(file, 1, 1);
    const std::vector<PdfWord> words = pdfWords(file);
    // Taken from the window's own layout, so the limits below follow the columns it really used.
    // They are in tenths of a millimetre.
    const TStatementColumns columns = StatementColumns(window.Layout);
    EXPECT_FALSE(columns.Detail.Shown()); // 20 cm leaves it no room inside the frame
    for (const PdfWord& w : words) {
        EXPECT_LE(w.right, kStatementTableRight / 10.0 + 0.2) << w.text.toStdString();
        EXPECT_GE(w.left, kStatementTableLeft / 10.0) << w.text.toStdString();
    }
    // A column without room disappears whole: neither its caption nor its contents may be left on
    // the page.
    EXPECT_TRUE(wordsNamed(words, QStringLiteral("상세규격")).empty());
    EXPECT_TRUE(wordsNamed(words, QStringLiteral("아연도금")).empty());
    int codes = 0, names = 0;
    for (const PdfWord& w : words) {
        if (w.text == QStringLiteral("B-1")) {
            ++codes;
            EXPECT_GE(w.left, kStatementTableLeft / 10.0 + 0.8); // not on the table's rule
        }
        // The name may be cut at the column's edge, so only its first two characters are compared
        // and not all thirty.
        if (w.text.startsWith(QStringLiteral("볼볼"))) {
            ++names;
            EXPECT_LE(w.right, columns.Name.Right / 10.0 + 0.2);
        }
    }
    EXPECT_EQ(codes, 26); // 13 lines on each copy
    EXPECT_EQ(names, 26);
}

TEST_F(StatementWindowTest, PartiesAtTheEditorsLimitsStayBetweenTheirRules)
{
    // The buyer and the user are single rows, so no condition is needed. Both are changed before
    // the window is drawn.
    ExecSQL(TSQLStatement("update busipart set legalname = :n:, ownername = :o:, address1 = :a:, address2 = :b:")
                .SetString("n", QString(50, u'한'))
                .SetString("o", QString(50, u'홍'))
                .SetString("a", QString(50, u'길'))
                .SetString("b", QString(50, u'로')));
    ExecSQL(TSQLStatement("update userinfo set legalname = :n:, ownername = :o:, address1 = :a:, address2 = :b:")
                .SetString("n", QString(50, u'우'))
                .SetString("o", QString(50, u'김'))
                .SetString("a", QString(50, u'서'))
                .SetString("b", QString(50, u'울')));
    TfrmInvoicePreview window(voucher);
    window.Redraw();
    const QString file = dir.filePath(QStringLiteral("parties.pdf"));
    window.Document().WritePdf(file, 1, 1);
    if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
        QFile::copy(file, shots + QStringLiteral("/statement-limits.pdf"));
    expectWordsInsideTheirCells(pdfWords(file),
                                {
                                    {"supplier's name", u'우', 25.0, 69.5, 39.8, 48.1},
                                    {"supplier's representative", u'김', 77.5, 104.6, 39.8, 48.1},
                                    {"supplier's address", u'서', 25.0, 104.6, 48.1, 60.4},
                                    {"supplier's address, second line", u'울', 25.0, 104.6, 48.1, 60.4},
                                    {"buyer's name", u'한', 118.6, 164.1, 39.8, 48.1},
                                    {"buyer's representative", u'홍', 172.1, 199.8, 39.8, 48.1},
                                    {"buyer's address", u'길', 118.6, 199.8, 48.1, 60.4},
                                    {"buyer's address, second line", u'로', 118.6, 199.8, 48.1, 60.4},
                                },
                                148.3);
}

TEST_F(StatementWindowTest, FormPreviewsSaveWhatTheyShowAsPdf)
{
    QString chosen;
    // Replaces the file dialog. The name is returned without an extension, and saved.pdf below
    // shows that the window adds it. The function holds references to this test's variables, so it
    // is removed again at the end.
    SetPdfFileChooser([&](QWidget*, const QString&, const QString& suggested) {
        chosen = suggested;
        return dir.filePath(QStringLiteral("saved"));
    });
    // Set before Redraw, because the page numbers checked below are part of the drawn page.
    ShowPageNumber = 1;
    TfrmInvoicePreview statement(voucher);
    statement.Redraw();
    statement.btnSavePdf->click();
    EXPECT_EQ(QFileInfo(chosen).fileName(), QStringLiteral("거래명세표.pdf"));
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("saved.pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("2025-05-000001")));
    // The saved file's own text map gives every blank as a blank: a viewer finds "1 / 2".
    const QStringList statementPages = PdfTextMap(dir.filePath(QStringLiteral("saved.pdf"))).Pages();
    const int statementPageCount = int(statementPages.size());
    // With one page the loop could not show that the number changes from page to page.
    ASSERT_GT(statementPageCount, 1);
    for (int page = 0; page < statementPageCount; ++page) {
        EXPECT_EQ(ControlCharacters(statementPages[page]), "");
        // The pages are indexed from 0 but printed from 1: with five pages the first must say "페이지
        // 1 / 5".
        EXPECT_TRUE(statementPages[page].contains(QStringLiteral("페이지 %1 / %2").arg(page + 1).arg(statementPageCount)))
            << statementPages[page].toStdString();
    }

    TfrmTaxbillPreview bill;
    // The bill is set directly, so this preview needs no stored tax bill; Redraw then draws it.
    bill.Bill = sampleBill();
    bill.Redraw();
    bill.btnSavePdf->click();
    EXPECT_EQ(chosen, dir.filePath(QStringLiteral("세금계산서 2025-05-0007.pdf"))); // where the last one went
    // The second save goes to the same saved.pdf, so finding the bill's number also shows that the
    // file was replaced.
    EXPECT_TRUE(runTool(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("saved.pdf")), QStringLiteral("-")})
                    .contains(QStringLiteral("2025-05-0007")));
    const QStringList billPages = PdfTextMap(dir.filePath(QStringLiteral("saved.pdf"))).Pages();
    ASSERT_EQ(billPages.size(), 1);
    EXPECT_EQ(ControlCharacters(billPages[0]), "");
    // Searched with their blanks, which pdfText would have removed. Each must occur once on each
    // copy, so twice on the page.
    for (const QString& s : {QStringLiteral("세 금 계 산 서"), QStringLiteral("수원시 팔달구"), QStringLiteral("0.5mm 흑색")})
        EXPECT_EQ(billPages[0].count(s), 2) << s.toStdString() << "\n" << billPages[0].toStdString();
    SetPdfFileChooser(nullptr);
}

TEST_F(StatementWindowTest, SettingsApplyAtOnceAndOkStoresTheDialogsColumnDefaults)
{
    TfrmInvoicePreview window(voucher);
    window.Redraw();
    // In tenths of a millimetre, so 11 mm. The dialog has its own default of 1 cm, and that is the
    // value found in the file below.
    EXPECT_EQ(window.Layout.ItemLeft(1), 110);
    {
        TfrmInvoicePrinterSetting dialog(&window);
        // Index 1 is also the number stored as FormType.
        dialog.Tabs.eFormType->setCurrentIndex(1);
        dialog.Button3->click(); // 적용
        // Apply redraws the window at once: 61 lines at 48 a page make 2 pages.
        EXPECT_EQ(window.Document().PageCount(), 2); // the full sheet: 48 lines a page
        dialog.Button2->click(); // 취소 keeps what was applied
    }
    IniFile ini(LayoutFileName());
    EXPECT_EQ(ini.ReadInteger(kStatementSection, QStringLiteral("FormType"), -1), 1);
    EXPECT_EQ(ini.ReadString(kStatementSection, QStringLiteral("Item1Left"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(kStatementSection, QStringLiteral("Item9Left"), QString()), QStringLiteral("30"));
    // The file holds centimetres and the layout tenths of a millimetre: 30 becomes 3000.
    EXPECT_EQ(window.Layout.ItemLeft(9), 3000);

    // Created before the click, so the refusal is recorded here as a notice.
    RecordingNotifier notices;
    TfrmInvoicePrinterSetting refused(&window);
    // The array starts at 0, so entry 7 is the column stored as Item8Left. At 25 cm it lies beyond
    // a page 21 cm wide.
    refused.eItemLeft[7]->setValue(25.0); // the tax column's right edge off the page
    refused.Button1->click();
    EXPECT_TRUE(refused.isVisible() || refused.result() != QDialog::Accepted);
    ASSERT_EQ(notices.notices.size(), 1u);
    // The refused value must not reach the file: the value from the earlier Apply is still there.
    EXPECT_EQ(IniFile(LayoutFileName()).ReadString(kStatementSection, QStringLiteral("Item8Left"), QString()),
              QStringLiteral("19.9"));
}

TEST_F(StatementWindowTest, DirectPrintingAndRights)
{
    RecordingPrinter printer;
    InvoiceShowPreview = 0;
    PrintSaleInvoice(voucher);
    EXPECT_FALSE(printer.asked); // the statement goes to the printer without a dialog
    ASSERT_TRUE(printer.printed);
    EXPECT_EQ(printer.copy->PageCount(), 5);
    // The test has a single voucher, so this number cannot exist, and an unknown voucher is an
    // error rather than an empty statement.
    EXPECT_THROW(PrintSaleInvoice(voucher + 1000), AppError);

    // A tax bill printed directly still asks for the printer; Cancel prints nothing.
    ExecSQL(TSQLStatement("insert into taxbill (taxbillno, published, pubmonth, pubdate, supplyprice, tax, totalprice, "
                          "taxtype1, taxtype2) values ('2025-05-0001', '2025-05-10', '05', '10', 1000, 100, 1100, 0, 0)"));
    // The row just inserted has the highest key.
    const int64_t bill = QueryInteger(TSQLStatement("select max(pkid) from taxbill"));
    TaxBillShowPreview = 0;
    // Still true from the statement above, so it is cleared before checking that Cancel prints
    // nothing.
    printer.printed = false;
    printer.answer = std::nullopt;
    PrintTaxBillById(bill);
    EXPECT_TRUE(printer.asked);
    // A bill is a single page, so no choice of pages is offered.
    EXPECT_FALSE(printer.offeredRange);
    EXPECT_FALSE(printer.printed);
    printer.answer = std::make_pair(1, -1);
    PrintTaxBillById(bill);
    ASSERT_TRUE(printer.printed);
    EXPECT_EQ(printer.title, QStringLiteral("세금계산서 2025-05-0001"));

    UseSecureMode = 1;
    // All rights used here are set to N explicitly, and the old entries are cleared first so that
    // none of them can allow the print.
    UserRights.clear();
    UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("N"));
    UserRights.insert(QStringLiteral("5101"), QStringLiteral("N"));
    UserRights.insert(QStringLiteral("5102"), QStringLiteral("N"));
    RecordingNotifier notices;
    printer.printed = false;
    PrintTaxBillById(bill);
    PrintSaleInvoice(voucher);
    EXPECT_FALSE(printer.printed);
    // Each of the two calls is refused with one notice and returns without throwing.
    EXPECT_EQ(notices.notices.size(), 2u);
    // Both are global, so they are put back for the tests that follow.
    UseSecureMode = 0;
    UserRights.clear();
}
