#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

// Text into the box as an input method commits it: how Korean is typed, which key clicks cannot give.
inline void CommitText(QWidget* box, const QString& text)
{
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QCoreApplication::sendEvent(box, &typed);
}

// Runs `act` on the modal dialog of type D once it is up (it may open after another closes).
// A dialog of another type, or none at all, fails the test and is closed so nothing hangs. The
// wait's bound only ends a run that went wrong: a loaded machine may be slow to show the dialog.
template <class D>
void onModal(std::function<void(D*)> act, QDeadlineTimer deadline = QDeadlineTimer(30000), bool first = true)
{
    QTimer::singleShot(first ? 0 : 20, [act, deadline] {
        QWidget* top = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<D*>(top)) {
            act(d);
            return;
        }
        if (!deadline.hasExpired()) {
            onModal<D>(act, deadline, false);
            return;
        }
        ADD_FAILURE() << "expected dialog " << D::staticMetaObject.className();
        if (top)
            top->close();
    });
}

// Chooses the row with that id in a master picker (any picker class with DataView, CurrentId
// and ConfirmSelection); a missing row fails the test and cancels the picker.
template <class Picker>
void ChoosePickerRow(Picker* picker, int64_t id)
{
    QAbstractItemModel* m = picker->DataView->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        picker->DataView->setCurrentIndex(m->index(r, 0));
        if (picker->CurrentId() == id) {
            picker->ConfirmSelection();
            return;
        }
    }
    ADD_FAILURE() << "no picker row " << id;
    picker->reject();
}
