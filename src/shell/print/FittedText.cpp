/*
 * Sets a text into a box by shrinking, breaking and, where allowed, cutting it, then paints the
 * result so that its blanks survive in a PDF. Fitting and drawing are separate steps: FitText only
 * measures and returns a font with finished lines, and DrawFitted places those lines without
 * measuring for fit again. DrawFittedText joins the two using the painter's current font. Each
 * line ends in DrawPrintedText, which hands it to QPainter or draws it run by run, depending on an
 * answer cached per face and shared by all callers under a mutex.
 */
#include "shell/print/FittedText.h"

#include "shell/print/PageDocument.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Measures are taken with a little room: a picture replayed on a printer may set a glyph a
// hair wider than the screen measured it.
constexpr double kRoom = 0.995;

// Works in whichever unit the font was set in, since pixelSize() is -1 for a font set in points.
// Pixel sizes round down, so a 13 px font at 0.95 (12.35) becomes 12 px, and never reach 0, which
// Qt refuses.
QFont scaled(const QFont& font, double share)
{
    QFont f(font);
    if (font.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(std::floor(font.pixelSize() * share))));
    else
        f.setPointSizeF(std::max(0.5, font.pointSizeF() * share));
    return f;
}

double widthOf(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

// Without `wrap`, an overlong paragraph stays one line, to be shrunk or elided by the caller. An
// empty paragraph stays as an empty line, so blank lines keep their height.
QStringList breakLines(const QFont& font, const QString& text, double width, bool wrap,
                       QTextOption::WrapMode mode = QTextOption::WrapAtWordBoundaryOrAnywhere)
{
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.isEmpty() || widthOf(font, paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(mode);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // A line's length includes the blanks it was broken at. Left on, they would count in
            // the width that fits() measures and make a line that fits look too wide.
            lines << trimmedRight(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
    }
    return lines;
}

// Height is checked only from two lines up: a single line is accepted however low the box, and
// only its width can force a smaller font.
bool fits(const QFont& font, const QStringList& lines, const QSizeF& box)
{
    const double lineHeight = QFontMetricsF(font).height();
    if (lines.size() > 1 && lines.size() * lineHeight > box.height() + 0.5)
        return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return widthOf(font, line) <= box.width(); });
}

// Asked once per face and weight: a printout draws many texts in few fonts.
bool keepsBlanks(const QFont& font)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    // Size is left out of the key, so every size of a face shares one answer. KeepsBlanksInPdf
    // runs with the lock held and must not come back here, as the mutex is not recursive.
    const QString key = QStringLiteral("%1/%2/%3").arg(font.family()).arg(font.weight()).arg(font.italic());
    QMutexLocker lock(&mutex);
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    return *known.insert(key, KeepsBlanksInPdf(font));
}

// The words of the text at the places the painter's face lays them out, each run of blanks in
// `blank` (none drawn when no face keeps its blanks: the words still stand apart).
void drawWordsApart(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                    const std::optional<QFont>& blank)
{
    QString shown = text;
    // One character replaces one character, so positions reported by the layout index `shown`
    // directly.
    shown.replace(QLatin1Char('\n'), (flags & Qt::TextSingleLine) ? QChar(u' ') : QChar(QChar::LineSeparator));
    const QFont font = painter.font();
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode((flags & Qt::TextWordWrap)      ? QTextOption::WordWrap
                       : (flags & Qt::TextWrapAnywhere) ? QTextOption::WrapAnywhere
                                                        : QTextOption::ManualWrap);
    // Trailing blanks count in naturalTextWidth(), so they take up room when a line is aligned
    // right or centred.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    std::vector<QTextLine> lines;
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        // QTextLine's height leaves out the leading by default, so it is added between lines, not
        // above the first. The block can be aligned only once the total is known, hence the lines
        // are collected before any is drawn.
        if (!lines.empty())
            height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        lines.push_back(line);
    }
    layout.endLayout();

    double top = rect.top();
    if (flags & Qt::AlignBottom)
        top = rect.bottom() - height;
    else if (flags & Qt::AlignVCenter)
        top = rect.top() + (rect.height() - height) / 2;
    painter.save();
    if (!(flags & Qt::TextDontClip))
        painter.setClipRect(rect, Qt::IntersectClip);
    for (const QTextLine& line : lines) {
        const double width = line.naturalTextWidth();
        double left = rect.left();
        if (flags & Qt::AlignRight)
            left = rect.right() - width;
        else if (flags & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - width) / 2;
        const double baseline = top + line.y() + line.ascent();
        const int end = line.textStart() + line.textLength();
        for (int start = line.textStart(); start < end;) {
            const bool blanks = shown[start] == u' ';
            int stop = start;
            while (stop < end && (shown[stop] == u' ') == blanks && shown[stop] != QChar::LineSeparator)
                ++stop;
            // Only a line separator gives an empty run; stepping over it keeps the loop moving.
            if (stop == start) {
                ++start;
                continue;
            }
            if (!blanks || blank) {
                painter.setFont(blanks ? *blank : font);
                // Each run starts where the layout in the text's own face put it, so the width of
                // the blank's face never shifts the words after it.
                painter.drawText(QPointF(left + line.cursorToX(start), baseline), shown.mid(start, stop - start));
            }
            start = stop;
        }
    }
    painter.restore();
}

} // namespace

// "1,234.50", "-500" and a date such as "2024-01-15" all count as numbers; "12 EA" does not, and
// neither does an empty text.
TextFit FitFor(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[-+\u20A9]?[-0-9,.]+$"));
    return number.match(text.trimmed()).hasMatch() ? TextFit::ShrinkOnly : TextFit::ShrinkThenCut;
}

TFittedText FitText(const QFont& font, const QString& text, const QSizeF& box, bool wrap, TextFit fit,
                    int leastPixelSize)
{
    TFittedText out;
    out.Font = font;
    const QFontMetricsF metrics(font);
    out.LineHeight = metrics.height();
    // No lines are returned here, which DrawFitted takes as nothing to draw.
    if (text.isEmpty() || box.width() <= 0)
        return out;
    const QSizeF room(box.width() * kRoom, box.height());
    // Most texts fit their box on one line as they are: measured once.
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= room.width()) {
        out.Lines = QStringList{text};
        return out;
    }
    double smallest = fit == TextFit::ShrinkOnly ? 0.05 : kSmallestTextShare;
    // The floor never makes a text larger than its own font.
    const int least = fit == TextFit::ShrinkThenCut ? std::min(leastPixelSize, font.pixelSize()) : 0;
    // The pixel floor becomes a share: a 20 px font with a least size of 16 stops at 0.80 instead
    // of 0.70.
    if (least > 0)
        smallest = std::max(smallest, double(least) / font.pixelSize());
    // Tries 1.0, 0.95, 0.90 and so on, keeping the first size that fits. The 1e-9 absorbs the
    // error of repeated subtraction, so 0.70 itself is still tried. The last size is taken whether
    // it fits or not, so the loop always leaves lines in `out`.
    for (double share = 1.0; share >= smallest - 1e-9; share -= 0.05) {
        QFont f = share < 1.0 ? scaled(font, share) : font;
        // Rounding can undercut the floor: four steps of 0.05 may land a hair below 0.80, and 20
        // px would then round down to 15 rather than 16.
        if (f.pixelSize() < least)
            f.setPixelSize(least);
        QStringList lines = breakLines(f, text, room.width(), wrap);
        if (fits(f, lines, room) || share - 0.05 < smallest - 1e-9) {
            out.Font = f;
            out.Lines = std::move(lines);
            out.LineHeight = QFontMetricsF(f).height();
            out.Shrunk = share < 1.0;
            break;
        }
    }
    if (fit == TextFit::ShrinkOnly || fits(out.Font, out.Lines, room))
        return out;
    // Lines broken at blanks only leave room at their ends: broken anywhere, the text may still
    // be kept whole rather than cut.
    if (wrap) {
        QStringList anywhere = breakLines(out.Font, text, room.width(), wrap, QTextOption::WrapAnywhere);
        if (fits(out.Font, anywhere, room)) {
            out.Lines = std::move(anywhere);
            return out;
        }
    }

    // Still too large at the smallest size: keep the lines the box holds and cut the last one.
    const QFontMetricsF cutMetrics(out.Font);
    // Uses the same half unit of tolerance as fits(), so both agree on how many lines a box holds:
    // a height of 50 with lines of 16 keeps 3.
    const qsizetype kept = std::max<qsizetype>(1, qsizetype(std::floor((room.height() + 0.5) / out.LineHeight)));
    if (out.Lines.size() > kept) {
        // The overflow is joined to the last kept line so that the ellipsis falls where the text
        // really stops. With three of four lines kept, the third becomes the third and fourth
        // together and is then elided to the width.
        QString last = out.Lines[kept - 1];
        for (qsizetype i = kept; i < out.Lines.size(); ++i)
            last += QLatin1Char(' ') + out.Lines[i];
        out.Lines = out.Lines.mid(0, kept);
        out.Lines[kept - 1] = last;
    }
    for (QString& line : out.Lines)
        if (cutMetrics.horizontalAdvance(line) > room.width())
            line = cutMetrics.elidedText(line, Qt::ElideRight, room.width());
    out.Cut = true;
    return out;
}

QRectF DrawFittedText(QPainter& painter, const QRectF& rect, int alignment, const QString& text, TextFit fit)
{
    return DrawFitted(painter, rect, alignment,
                      FitText(painter.font(), text, rect.size(), (alignment & Qt::TextWordWrap) != 0, fit));
}

// `fitted` must have been made for this rect's size, as nothing is shrunk or broken here. Each
// line is aligned sideways by its own width, the block as a whole vertically: two lines of 16
// centred in a height of 40 start 4 below the top.
QRectF DrawFitted(QPainter& painter, const QRectF& rect, int alignment, const TFittedText& fitted)
{
    if (fitted.Lines.isEmpty())
        return {};
    painter.save();
    painter.setFont(fitted.Font);
    const QFontMetricsF metrics(fitted.Font);
    const double block = fitted.Lines.size() * fitted.LineHeight;
    double y = rect.top();
    if (alignment & Qt::AlignBottom)
        y = rect.bottom() - block;
    else if (alignment & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - block) / 2;
    QRectF drawn;
    for (const QString& line : fitted.Lines) {
        const double w = metrics.horizontalAdvance(line);
        double x = rect.left();
        if (alignment & Qt::AlignRight)
            x = rect.right() - w;
        else if (alignment & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - w) / 2;
        const QRectF place(x, y, w, fitted.LineHeight);
        if (!line.isEmpty()) {
            // The place is exactly as wide as the measured text, so clipping is off: a glyph set
            // slightly wider on the printer would otherwise lose its edge.
            DrawPrintedText(painter, place, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, line);
            drawn = drawn.isNull() ? place : drawn.united(place);
        }
        y += fitted.LineHeight;
    }
    painter.restore();
    return drawn;
}

// The painter's font decides the path, so it must be set before the call. A text without a blank
// goes straight to QPainter and its face is not looked up.
void DrawPrintedText(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    if (!text.contains(u' ') || keepsBlanks(painter.font())) {
        painter.drawText(rect, flags, text);
        return;
    }
    // "굴림" stands for the report face.
    QFont blank(painter.font());
    blank.setFamily(QStringLiteral("굴림"));
    drawWordsApart(painter, rect, flags, text, keepsBlanks(blank) ? std::optional<QFont>(blank) : std::nullopt);
}
