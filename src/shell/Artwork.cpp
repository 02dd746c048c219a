/*
 * Paints the program's pictures with QPainter into pixmaps of fixed size, so no image files are
 * needed. Each picture function starts a fresh pixmap, draws back to front and returns the result;
 * nothing is cached, so every call paints again. The palette of three colours is shared, and the
 * geometry is written as absolute pixels. TabStripPicture and TabAtX describe the same tab
 * positions and have to be changed together.
 */
#include "shell/Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kNavy(0x1d, 0x3a, 0x5f);
const QColor kTeal(0x2a, 0x7f, 0x8f);
const QColor kAmber(0xf2, 0xa5, 0x3a);

// The bars take the colour of the painter's current pen, so the caller sets the pen first. Widths
// are doubled and alternate between bar and gap: from x 196 come a bar of 4, a gap of 2, then a
// bar of 6 at 202. The table has an even number of entries, so bars and gaps keep their places
// when it repeats.
void drawBarcode(QPainter& p, const QRect& r)
{
    // A fixed, irregular run of bars; no real code.
    static const int widths[] = {2, 1, 3, 1, 1, 2, 1, 3, 2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2};
    int x = r.left();
    bool bar = true;
    // Only the start of a step is tested against the right edge, so the last one may reach beyond
    // it; at the width used on the splash picture that step is a gap.
    for (int i = 0; x < r.right(); ++i) {
        const int w = widths[i % (sizeof(widths) / sizeof(widths[0]))] * 2;
        if (bar)
            p.fillRect(QRect(x, r.top(), w, r.height()), p.pen().color());
        x += w;
        bar = !bar;
    }
}

// A new pixmap has undefined content, so it is cleared before anything is drawn with transparency
// around it.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

QPixmap SplashPicture()
{
    QPixmap pm(451, 325);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 451, 325);
    bg.setColorAt(0, kTeal);
    bg.setColorAt(1, kNavy);
    p.fillRect(pm.rect(), bg);

    // Soft circles for depth.
    p.setPen(Qt::NoPen);
    // An alpha of 18 out of 255 is about 7 percent white.
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPoint(390, 40), 140, 140);
    p.drawEllipse(QPoint(40, 300), 90, 90);

    // An open ledger.
    QPainterPath left, right;
    // The right page mirrors the left one about the spine at x 170: 60 answers to 280 and 100 to
    // 240. Move a point on one side and its partner has to follow.
    left.moveTo(60, 70);
    left.cubicTo(100, 58, 140, 62, 170, 78);
    left.lineTo(170, 168);
    left.cubicTo(140, 152, 100, 148, 60, 160);
    left.closeSubpath();
    right.moveTo(170, 78);
    right.cubicTo(200, 62, 240, 58, 280, 70);
    right.lineTo(280, 160);
    right.cubicTo(240, 148, 200, 152, 170, 168);
    right.closeSubpath();
    p.setBrush(QColor(250, 250, 245));
    p.setPen(QPen(QColor(220, 220, 210), 1.5));
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(QColor(160, 185, 200), 1));
    // Six ruled lines per page, from y 90 to 145, each dropping 3 pixels towards the spine to
    // follow the curve of the page.
    for (int i = 0; i < 6; ++i) {
        const int y = 90 + i * 11;
        p.drawLine(72, y, 160, y + 3);
        p.drawLine(180, y + 3, 268, y);
    }
    p.setPen(kAmber);
    drawBarcode(p, QRect(196, 128, 66, 18));

    QFont title(QStringLiteral("NanumGothic"));
    title.setPixelSize(30);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(300, 70, 140, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("테사로"));
    QFont sub = title;
    sub.setPixelSize(17);
    p.setFont(sub);
    p.drawText(QRect(300, 108, 140, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("장부 바코드"));
    p.setPen(QPen(kAmber, 3));
    p.drawLine(300, 140, 400, 140);

    // The lower band where the login fields and the status line sit.
    p.fillRect(QRect(0, 200, 451, 125), QColor(0, 0, 0, 60));
    return pm;
}

QIcon ToolBarIcon(ToolIcon icon)
{
    // The shapes below use coordinates for a 32-pixel square, so another size here would change
    // the canvas but not the drawing.
    const int s = 32;
    QPixmap pm = canvas(s);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(kNavy, 2);
    p.setPen(outline);
    switch (icon) {
    case ToolIcon::Partner:
        p.setBrush(kTeal);
        p.drawEllipse(QPoint(12, 10), 5, 5);
        p.drawRoundedRect(QRect(4, 17, 16, 11), 5, 5);
        p.setBrush(kAmber);
        p.drawEllipse(QPoint(22, 12), 4, 4);
        p.drawRoundedRect(QRect(16, 18, 13, 10), 4, 4);
        break;
    case ToolIcon::Item:
        p.setBrush(kAmber);
        p.drawRect(QRect(6, 11, 20, 16));
        p.drawLine(6, 11, 11, 5);
        p.drawLine(26, 11, 21, 5);
        p.drawLine(11, 5, 21, 5);
        p.drawLine(16, 11, 16, 27);
        break;
    case ToolIcon::Sale:
    // Both share the sheet and the arrow's shaft; the head sits at x 29, pointing away from the
    // sheet, for a sale and at x 19, pointing into it, for a purchase.
    case ToolIcon::Purchase: {
        p.setBrush(icon == ToolIcon::Sale ? kTeal : kAmber);
        p.drawRect(QRect(5, 6, 16, 21));
        p.setPen(QPen(Qt::white, 1.5));
        for (int y = 11; y < 25; y += 4)
            p.drawLine(8, y, 18, y);
        p.setPen(QPen(kNavy, 2.5));
        if (icon == ToolIcon::Sale) {
            p.drawLine(19, 17, 29, 17);
            p.drawLine(25, 13, 29, 17);
            p.drawLine(25, 21, 29, 17);
        } else {
            p.drawLine(19, 17, 29, 17);
            p.drawLine(23, 13, 19, 17);
            p.drawLine(23, 21, 19, 17);
        }
        break;
    }
    case ToolIcon::Receive:
    case ToolIcon::Pay:
        p.setBrush(QColor(0xf5, 0xc8, 0x42));
        p.drawEllipse(QPoint(13, 17), 9, 9);
        p.setFont(QFont(QStringLiteral("NanumGothic"), 9, QFont::Bold));
        p.drawText(QRect(4, 8, 18, 18), Qt::AlignCenter, QStringLiteral("₩"));
        p.setPen(QPen(icon == ToolIcon::Receive ? kTeal : QColor(0xc0, 0x39, 0x2b), 2.5));
        // y grows downwards, so the first arrow points down and the other up.
        if (icon == ToolIcon::Receive) {
            p.drawLine(27, 4, 27, 16);
            p.drawLine(23, 12, 27, 16);
            p.drawLine(31, 12, 27, 16);
        } else {
            p.drawLine(27, 16, 27, 4);
            p.drawLine(23, 8, 27, 4);
            p.drawLine(31, 8, 27, 4);
        }
        break;
    case ToolIcon::InOut:
        p.setBrush(kTeal);
        p.drawRoundedRect(QRect(4, 9, 24, 17), 3, 3);
        p.setBrush(kAmber);
        p.drawRoundedRect(QRect(18, 14, 10, 7), 2, 2);
        break;
    case ToolIcon::Options: {
        p.setBrush(QColor(0x9a, 0xa5, 0xb1));
        // The origin moves to the centre so that eight turns of 45 degrees spread the teeth around
        // it. It has to be restored before the ring is drawn, whose centre is given in canvas
        // coordinates; the ring then covers the inner ends of the teeth.
        p.save();
        p.translate(16, 16);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRect(-2, -13, 4, 6));
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QPoint(16, 16), 9, 9);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(16, 16), 3, 3);
        break;
    }
    case ToolIcon::Search:
        p.setBrush(QColor(220, 238, 245));
        p.drawEllipse(QPoint(13, 13), 8, 8);
        p.setPen(QPen(kNavy, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(19, 19, 27, 27);
        break;
    case ToolIcon::Quote:
        p.setBrush(Qt::white);
        p.drawRect(QRect(7, 4, 18, 24));
        p.setPen(QPen(kTeal, 1.5));
        for (int y = 10; y < 22; y += 4)
            p.drawLine(10, y, 22, y);
        p.setPen(QPen(kAmber, 2));
        p.drawLine(10, 24, 17, 24);
        break;
    }
    return QIcon(pm);
}

QPixmap HitBulletPicture()
{
    QPixmap pm(11, 11);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(kAmber);
    // The half-pixel offset lets the 1-pixel outline fill whole pixels, 1 and 9, and leaves a
    // clear pixel on every side.
    p.drawRoundedRect(QRectF(1.5, 1.5, 8, 8), 2, 2);
    return pm;
}

// A front outside 0 to 2 is accepted and draws all three tabs as inactive.
QPixmap TabStripPicture(int front)
{
    QPixmap pm(kTabStripWidth, kTabStripHeight);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QString captions[] = {QStringLiteral("종합전표"), QStringLiteral("인터넷"), QStringLiteral("빠른찾기")};
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(12);
    for (int i = 0; i < 3; ++i) {
        const bool active = i == front;
        // The tabs start at x 2, 101 and 200 and are 97 wide. The front one begins 3 pixels
        // higher, but all end at y 24.
        const QRectF r(2 + i * 99, active ? 1 : 4, 97, active ? 23 : 20);
        QPainterPath tab;
        // The path is left open at the bottom: the fill closes it by itself, while the outline
        // leaves that edge undrawn.
        tab.moveTo(r.left(), r.bottom());
        tab.lineTo(r.left(), r.top() + 5);
        tab.quadTo(r.left(), r.top(), r.left() + 5, r.top());
        tab.lineTo(r.right() - 5, r.top());
        tab.quadTo(r.right(), r.top(), r.right(), r.top() + 5);
        tab.lineTo(r.right(), r.bottom());
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, active ? QColor(255, 255, 255) : QColor(0xdf, 0xe6, 0xee));
        g.setColorAt(1, active ? QColor(0xe8, 0xf3, 0xf5) : QColor(0xc5, 0xd0, 0xdc));
        p.setBrush(g);
        p.setPen(QPen(active ? kTeal : QColor(0x9a, 0xa8, 0xb8), 1));
        p.drawPath(tab);
        if (active)
            p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, 2), kAmber);
        font.setBold(active);
        p.setFont(font);
        p.setPen(active ? kNavy : QColor(0x4a, 0x55, 0x66));
        p.drawText(r, Qt::AlignCenter, captions[i]);
    }
    return pm;
}

int TabAtX(int x)
{
    // The bounds are the left and right edges of the first two tabs; the gap at x 100 and anything
    // left of 2 fall through to tab 2.
    if (x >= 2 && x <= 99)
        return 0;
    if (x >= 101 && x <= 198)
        return 1;
    return 2;
}
