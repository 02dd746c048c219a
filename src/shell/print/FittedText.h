#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Printed texts never run onto the next cell or off the paper: a text too large for its cell is
// drawn in a smaller font (down to 70 % of its size), and what still does not fit is cut with
// "…". Numbers are never cut: they shrink as far as they must.
enum class TextFit {
    ShrinkThenCut,
    ShrinkOnly,
};

inline constexpr double kSmallestTextShare = 0.70;

// A number (digits, separators, a sign) only shrinks: a cut amount reads as another amount.
TextFit FitFor(const QString& text);

// How a text is set in a box: the font and the lines, each no wider than the box. `wrap` breaks
// lines at blanks, and anywhere inside a word longer than the box; a text that would otherwise be
// cut is broken anywhere when that keeps it whole. The text's own line breaks are always kept. At least one line is kept, however low the box. A text that may be cut is never
// drawn smaller than `leastPixelSize` (0: only the share above bounds it): it is cut sooner.
struct TFittedText
{
    QFont Font;
    QStringList Lines;
    double LineHeight = 0;
    bool Shrunk = false;
    bool Cut = false;
};
TFittedText FitText(const QFont& font, const QString& text, const QSizeF& box, bool wrap,
                    TextFit fit = TextFit::ShrinkThenCut, int leastPixelSize = 0);

// Draws a text fitted into `rect` with the painter's font: `alignment` places the block of lines
// (Qt::Align… flags; Qt::TextWordWrap wraps). Returns the rectangle the drawn text takes (empty
// when nothing was drawn).
QRectF DrawFittedText(QPainter& painter, const QRectF& rect, int alignment, const QString& text,
                      TextFit fit = TextFit::ShrinkThenCut);
// Draws a text FitText has set for `rect`, placed by `alignment` as above.
QRectF DrawFitted(QPainter& painter, const QRectF& rect, int alignment, const TFittedText& fitted);

// QPainter::drawText(rect, flags, text) for printouts. In a face whose blank would read back from
// a saved PDF as a control character (a face the user chose, or the only Korean face installed), the
// words are drawn apart at the places the face gives them and each blank in the report face, whose
// blank reads back as a blank; a text in any other face is drawn as QPainter draws it.
void DrawPrintedText(QPainter& painter, const QRectF& rect, int flags, const QString& text);
