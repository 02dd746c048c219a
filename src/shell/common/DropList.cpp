#include "shell/common/DropList.h"

#include "shell/common/Widgets.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

TDropList::TDropList(QWidget* field, QWidget* window, const char* name, Where where)
    : QListWidget(window), m_field(field), m_where(where)
{
    setObjectName(QString::fromLatin1(name));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, DarkenColor(window->palette().color(QPalette::Window), 95));
    setPalette(colours);
    QWidget::setVisible(false);
    field->installEventFilter(this);
    window->installEventFilter(this);
    // Leaving the field or the list closes it; a focus that comes from elsewhere (the window
    // putting it on another field while proposals are up) leaves it shown.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto ours = [this](const QWidget* w) { return w && (w == m_field || w == this || isAncestorOf(w)); };
        if (isVisible() && now && ours(old) && !ours(now))
            hide();
    });
}

void TDropList::setVisible(bool visible)
{
    if (visible) {
        place();
        raise();
    }
    QListWidget::setVisible(visible);
}

bool TDropList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (isVisibleTo(parentWidget()))
            place();
        break;
    case QEvent::Hide:
        // The field's page was turned away.
        if (watched == m_field && isVisible())
            hide();
        break;
    default: break;
    }
    return false;
}

void TDropList::place()
{
    QWidget* window = parentWidget();
    if (!m_field || !window || !window->isAncestorOf(m_field))
        return;
    const QPoint top = m_field->mapTo(window, QPoint(0, 0));
    const int wanted = maximumHeight() < QWIDGETSIZE_MAX ? maximumHeight() : sizeHint().height();
    int y = top.y();
    int height = std::min(wanted, std::max(0, window->height() - y));
    if (m_where == Below) {
        const int below = top.y() + m_field->height();
        const int roomBelow = std::max(0, window->height() - below);
        const int roomAbove = std::max(0, top.y());
        height = std::min(wanted, roomBelow);
        y = below;
        if (wanted > roomBelow && roomAbove > roomBelow) {
            height = std::min(wanted, roomAbove);
            y = top.y() - height;
        }
    }
    // As wide as its longest line needs, within the window: below the field at least as wide as
    // the field, beside it cut at the window's edge rather than moved over the field.
    const bool scrolls = count() > 0 && count() * std::max(1, sizeHintForRow(0)) > height - 2 * frameWidth();
    const int lines = std::max(0, sizeHintForColumn(0)) + 2 * frameWidth() +
                      (scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0);
    int x = top.x() + m_field->width() + GapBeside;
    int width = std::clamp(window->width() - x, 0, lines);
    if (m_where == Below) {
        width = std::min(std::max(m_field->width(), lines), window->width());
        x = std::clamp(top.x(), 0, window->width() - width);
    }
    setMinimumHeight(std::min(minimumHeight(), height));
    setGeometry(x, y, width, height);
}
