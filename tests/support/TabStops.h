#pragma once

// Walks a window's Tab order by key presses, as the user does.

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

// A box that takes no typing.
inline bool IsReadOnlyBox(const QWidget* w)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return e->isReadOnly();
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly();
    if (const auto* t = qobject_cast<const QTextEdit*>(w))
        return t->isReadOnly();
    if (const auto* p = qobject_cast<const QPlainTextEdit*>(w))
        return p->isReadOnly();
    return false;
}

// Presses Tab from the window's focused widget until the focus comes back to it (at most `limit`
// presses: a date box takes one per section) and returns the read-only boxes the focus stopped on,
// by object name, the focused one first where it is one.
inline QStringList ReadOnlyBoxesTabStopsOn(QWidget* window, int limit = 40)
{
    QWidget* first = window->focusWidget();
    QStringList stops;
    for (int i = 0; first && i < limit; ++i) {
        QWidget* here = window->focusWidget();
        if (IsReadOnlyBox(here) && !stops.contains(here->objectName()))
            stops << here->objectName();
        QTest::keyClick(here, Qt::Key_Tab);
        if (window->focusWidget() == first)
            break;
    }
    return stops;
}
