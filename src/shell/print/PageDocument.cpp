#include "shell/print/PageDocument.h"

#include "data/Errors.h"
#include "shell/common/Looks.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QSaveFile>

#include <cmath>

// A page laid out before the program's start-up installed the print faces (a page built on its
// own, as the tests do) must still name them, or the desktop's language picks its face.
TPageDocument::TPageDocument() : m_paper(21000, 29700) { InstallPrintFonts(); }

TPageDocument::~TPageDocument()
{
    EndDocument();
}

void TPageDocument::SetPaperSize(const QSizeF& size)
{
    if (size.width() > 0 && size.height() > 0)
        m_paper = size;
}

void TPageDocument::Clear()
{
    m_painter.reset();
    m_current.reset();
    m_pages.clear();
}

void TPageDocument::finishPage()
{
    if (!m_painter)
        return;
    m_painter->end();
    m_painter.reset();
    m_pages.push_back(*m_current);
    m_current.reset();
}

QPainter& TPageDocument::NewPage()
{
    finishPage();
    m_current = std::make_unique<QPicture>();
    // The bounding rectangle is the whole paper, so an empty margin stays part of the page.
    m_current->setBoundingRect(QRect(0, 0, PaperWidth(), PaperHeight()));
    m_painter = std::make_unique<QPainter>(m_current.get());
    m_painter->setRenderHint(QPainter::TextAntialiasing);
    return *m_painter;
}

QPainter& TPageDocument::Painter()
{
    if (!m_painter)
        return NewPage();
    return *m_painter;
}

void TPageDocument::EndDocument()
{
    finishPage();
}

void TPageDocument::PaintPage(QPainter& painter, int index, const QRectF& target) const
{
    if (index < 0 || index >= PageCount())
        return;
    const QPicture& page = m_pages[size_t(index)];
    painter.save();
    // Clipped in the target's own coordinates: the picture's replay scales again by resolution.
    painter.setClipRect(target, Qt::IntersectClip);
    painter.translate(target.topLeft());
    // A picture replays scaled by the target device's resolution over its own; undo that so one
    // unit stays 0.01 mm of the target rectangle.
    const QPaintDevice* device = painter.device();
    const double dpiX = device ? double(page.logicalDpiX()) / device->logicalDpiX() : 1.0;
    const double dpiY = device ? double(page.logicalDpiY()) / device->logicalDpiY() : 1.0;
    painter.scale(target.width() / m_paper.width() * dpiX, target.height() / m_paper.height() * dpiY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

bool TPageDocument::render(QPaintDevice& device, QPrinter* printer, int from, int to,
                           const PageProgress& progress) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRectF target(0, 0, device.width(), device.height());
    for (int page = from; page <= to; ++page) {
        if (page > from) {
            const bool ok = printer ? printer->newPage() : static_cast<QPagedPaintDevice&>(device).newPage();
            if (!ok) {
                painter.end();
                return false;
            }
        }
        if (progress)
            progress(QString(), int(std::lround(100.0 * (page - from + 1) / (to - from + 1))));
        PaintPage(painter, page - 1, target);
    }
    return painter.end();
}

namespace {

QPageLayout paperLayout(const QSizeF& paper)
{
    const bool landscape = paper.width() > paper.height();
    const QSizeF portraitMm(std::min(paper.width(), paper.height()) / kUnitsPerMm,
                            std::max(paper.width(), paper.height()) / kUnitsPerMm);
    const QPageSize size(portraitMm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void clampRange(int count, int& from, int& to)
{
    if (from < 1)
        from = 1;
    if (to < 1 || to > count)
        to = count;
}

} // namespace

bool TPageDocument::Print(QPrinter& printer, int from, int to, const PageProgress& progress) const
{
    clampRange(PageCount(), from, to);
    if (from > to)
        return true;
    printer.setFullPage(true);
    printer.setPageLayout(paperLayout(m_paper));
    if (!m_title.isEmpty())
        printer.setDocName(m_title);
    return render(printer, &printer, from, to, progress);
}

void TPageDocument::WritePdf(const QString& fileName, int from, int to) const
{
    clampRange(PageCount(), from, to);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("파일을 저장할 수 없습니다.\n%1\n%2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setPageLayout(paperLayout(m_paper));
        writer.setTitle(m_title);
        writer.setCreator(QStringLiteral("Tessaro"));
        if (from <= to && !render(writer, nullptr, from, to, {})) {
            file.cancelWriting();
            throw AppError(QStringLiteral("파일을 저장할 수 없습니다.\n%1").arg(fileName));
        }
    }
    if (!file.commit())
        throw AppError(QStringLiteral("파일을 저장할 수 없습니다.\n%1\n%2").arg(fileName, file.errorString()));
}

QFont TPageDocument::Font(const QString& family, double points, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(points * kUnitsPerPoint))));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

bool KeepsBlanksInPdf(const QFont& font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> blank = raw.glyphIndexesForString(QStringLiteral(" "));
    if (blank.isEmpty() || blank.first() == 0)
        return false;
    // U+0000 never stands for a glyph in the text map; every other control character does.
    for (char16_t c = 1; c < 0x20; ++c)
        if (raw.glyphIndexesForString(QString(QChar(c))).value(0) == blank.first())
            return false;
    return true;
}

namespace {

bool keepsBlanks(const QString& family)
{
    return KeepsBlanksInPdf(QFont(family));
}

// The first installed face of the list whose blanks survive a PDF, else empty. A face is looked up
// by its Latin name, which the font database knows on a desktop of any language, also where it
// lists the face by its Korean name ("나눔바른고딕").
QString printFamily(std::initializer_list<const char*> candidates)
{
    for (const char* name : candidates) {
        const QString family = QString::fromUtf8(name);
        if (QFontDatabase::hasFamily(family) && keepsBlanks(family))
            return family;
    }
    return QString();
}

} // namespace

void InstallPrintFonts()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The report face: the first gothic whose blanks survive, else any Korean face whose blanks
    // do. Only a machine without any such face prints in a gothic that loses them, whose blanks
    // the text helper then draws apart, so a printout never goes without a Korean face.
    QString gothic = printFamily({"NanumBarunGothic", "Noto Sans CJK KR", "UnDotum", "NanumGothic"});
    for (const QString& family : QFontDatabase::families(QFontDatabase::Korean))
        if (gothic.isEmpty() && keepsBlanks(family))
            gothic = family;
    if (gothic.isEmpty())
        gothic = KoreanFamily(KoreanFace::Gothic);
    // The fixed-width form faces ("굴림체", "돋움체") and the serif keep their look only in a face
    // of their kind whose blanks survive; otherwise the forms print in the report face.
    QString gothicCoding = printFamily({"D2Coding", "Noto Sans Mono CJK KR", "NanumGothicCoding"});
    if (gothicCoding.isEmpty())
        gothicCoding = gothic;
    QString myeongjo = printFamily({"NanumMyeongjo", "Noto Serif CJK KR", "UnBatang"});
    if (myeongjo.isEmpty())
        myeongjo = gothic;
    auto substitute = [](const char* name, const QString& with) {
        if (!with.isEmpty())
            QFont::insertSubstitution(QString::fromUtf8(name), with);
    };
    substitute("굴림", gothic);
    substitute("돋움", gothic);
    substitute("Gulim", gothic);
    substitute("Dotum", gothic);
    substitute("굴림체", gothicCoding);
    substitute("돋움체", gothicCoding);
    substitute("GulimChe", gothicCoding);
    substitute("DotumChe", gothicCoding);
    substitute("바탕", myeongjo);
    substitute("바탕체", myeongjo);
    substitute("Times New Roman", myeongjo);
    substitute("Arial", gothic);
}
