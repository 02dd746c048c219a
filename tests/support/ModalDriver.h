#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Runs `act` on the modal dialog of type D once it is up (it may open after another closes).
// A dialog of another type, or none at all, fails the test and is closed so nothing hangs.
template <class D>
void onModal(std::function<void(D*)> act, int tries = 50)
{
    QTimer::singleShot(tries == 50 ? 0 : 20, [act, tries] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<D*>(top)) {
            act(d);
            return;
        }
        if (tries > 0) {
            onModal<D>(act, tries - 1);
            return;
        }
        ADD_FAILURE() << "expected dialog " << D::staticMetaObject.className();
        if (top)
            top->close();
    });
}
