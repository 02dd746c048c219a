#pragma once

#include <QFont>
#include <QPicture>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QPrinter;

// Page units: 0.01 mm. 1 point = 2540 / 72 units.
inline constexpr double kUnitsPerPoint = 2540.0 / 72.0;
inline constexpr double kUnitsPerMm = 100.0;
// Screen pixels of a grid column are taken at 96 dpi, so printouts do not depend on the display.
inline constexpr double kUnitsPerScreenPixel = 2540.0 / 96.0;

// Reports progress while pages are built: a status text and a percentage.
using PageProgress = std::function<void(const QString& text, int percent)>;

// A printout drawn once and kept as pages: each page is recorded as a QPicture in 0.01 mm,
// shown at any zoom by the preview, printed by page range and written to PDF.
class TPageDocument
{
public:
    TPageDocument();
    ~TPageDocument();
    TPageDocument(const TPageDocument&) = delete;
    TPageDocument& operator=(const TPageDocument&) = delete;

    // Paper width and height in 0.01 mm; A4 portrait until set.
    void SetPaperSize(const QSizeF& size);
    QSizeF PaperSize() const { return m_paper; }
    int PaperWidth() const { return int(m_paper.width()); }
    int PaperHeight() const { return int(m_paper.height()); }

    void SetTitle(const QString& title) { m_title = title; }
    const QString& Title() const { return m_title; }

    // Drops every page.
    void Clear();
    // Ends the page being drawn (if any) and starts a new one; the painter draws in 0.01 mm
    // and stays valid until the next NewPage or EndDocument.
    QPainter& NewPage();
    QPainter& Painter();
    bool Drawing() const { return m_painter != nullptr; }
    // Ends the page being drawn.
    void EndDocument();

    int PageCount() const { return int(m_pages.size()); }
    const QPicture& Page(int index) const { return m_pages.at(size_t(index)); }

    // Draws page `index` (from 0) scaled into the target rectangle of the painter's device
    // coordinates (the paper's aspect is kept by the caller).
    void PaintPage(QPainter& painter, int index, const QRectF& target) const;

    // Prints pages from..to (1-based, inclusive; to < 1 means the last). The printer's page
    // size and orientation are set from the paper. Returns false when the printer failed.
    bool Print(QPrinter& printer, int from = 1, int to = -1, const PageProgress& progress = {}) const;
    // Writes the pages as a PDF file; raises AppError with a Korean message when the file
    // cannot be written.
    void WritePdf(const QString& fileName, int from = 1, int to = -1) const;

    // A font of the report whose pixel size is the point size in page units, so text keeps its
    // size at any zoom and on any device.
    static QFont Font(const QString& family, double points, bool bold = false);

private:
    void finishPage();
    bool render(QPaintDevice& device, QPrinter* printer, int from, int to, const PageProgress& progress) const;

    QSizeF m_paper;
    QString m_title;
    std::vector<QPicture> m_pages;
    std::unique_ptr<QPicture> m_current;
    std::unique_ptr<QPainter> m_painter;
};

// Whether a blank drawn in `font` reads back as a blank (U+0020) from a saved PDF. Qt writes the
// text of a PDF glyph as the lowest character drawn with it, and draws a tab with the blank's glyph
// in a face that has none of its own: the blank of such a face, and of a face that maps control
// characters onto its blank (NanumGothic), reads back as a control character.
bool KeepsBlanksInPdf(const QFont& font);

// Installs the substitutions of the report and window font names ("굴림", "굴림체", "돋움체",
// "돋움", "바탕", "Times New Roman", "Arial") with installed Korean faces whose blanks read back as
// blanks from a saved PDF, whatever the desktop's language: the report face stands in for a kind
// (fixed width, serif) none of whose faces keeps its blanks. Once per process.
void InstallPrintFonts();
