/*
 * Paints a quotation onto pages and shows them in a modal preview. LayoutQuote splits the document
 * into pages of draw operations, RenderQuote opens a surface page for each, and paintPage carries
 * the operations out in order. ShowQuotePreview loads the document once and gives the window a
 * callback that renders it.
 */
#include "trade/QuotePreview.h"

#include "shell/print/FittedText.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"

#include "data/Rights.h"

#include <QPainter>
#include <QPen>

#include <memory>

namespace {

// The form's heights are character cells; the glyphs take about 85 % of one.
QFont formFont(int cellHeight)
{
    // Integer arithmetic: a cell of 40 gives 34 pixels. A cell of 1 would give 0, which Qt does
    // not accept as a pixel size, hence the lower bound of 1.
    QFont f(QStringLiteral("돋움체"));
    f.setPixelSize(std::max(1, cellHeight * 85 / 100));
    f.setBold(true);
    return f;
}

void paintPage(QPainter& p, const TQuotePage& page)
{
    const QPen solid(Qt::black, 10);
    p.setBrush(Qt::NoBrush);
    for (const TQuoteDrawOp& op : page.Ops) {
        switch (op.Type) {
        case TQuoteDrawOp::Kind::Line:
            p.setPen(op.Dotted ? QPen(Qt::gray, op.Pen, Qt::DotLine) : QPen(Qt::black, op.Pen));
            p.drawLine(op.Rect.topLeft(), op.Rect.bottomRight());
            break;
        case TQuoteDrawOp::Kind::Box:
            p.setPen(QPen(Qt::black, op.Pen));
            p.drawRect(QRectF(op.Rect.topLeft(), op.Rect.bottomRight()));
            break;
        case TQuoteDrawOp::Kind::Text: {
            p.setPen(solid);
            p.setFont(formFont(op.FontHeight));
            const QRectF r(op.Rect.topLeft(), op.Rect.bottomRight());
            DrawFittedText(p, r, op.Align, op.Text, FitFor(op.Text));
            break;
        }
        }
    }
}

} // namespace

void RenderQuote(TPageDocument& surface, const TQuoteDocument& doc)
{
    const TQuotePaper paper;
    // Starts from an empty surface, so rendering again does not add to earlier pages.
    surface.Clear();
    surface.SetPaperSize(QSizeF(paper.Width, paper.Height));
    surface.SetTitle(QStringLiteral("견적서 %1").arg(doc.Quote.QuoteNo));
    // The destructor ends the document on every way out, including an exception from the layout or
    // the painting.
    struct End
    {
        TPageDocument& s;
        ~End() { s.EndDocument(); }
    } end{surface};
    for (const TQuotePage& page : LayoutQuote(doc, paper))
        paintPage(surface.NewPage(), page);
}

void ShowQuotePreview(const QString& quoteNo, QWidget* parent)
{
    if (NoPermission(210101))
        return;
    InstallPrintFonts();
    // The callback shares ownership of the document, so its copies stay cheap and each rendering
    // uses the same loaded data.
    auto doc = std::make_shared<const TQuoteDocument>(LoadQuoteDocument(quoteNo));
    TfrmCustomPreview2 preview(parent);
    preview.setObjectName(QStringLiteral("frmQuotePreview"));
    preview.ReportTitle = QStringLiteral("견적서 %1").arg(quoteNo);
    preview.SetupButtons = false; // the form keeps its own paper and fonts
    preview.OnRenderPages = [doc](TPageDocument& surface, const PageProgress&) { RenderQuote(surface, *doc); };
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
}
