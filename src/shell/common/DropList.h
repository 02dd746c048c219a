#pragma once

#include <QListWidget>
#include <QPointer>

// A list that drops below its field over the fields under it, as a combo box's list does, but
// inside the window and without taking the keyboard: a child of the window raised above the
// others and outside every layout, so showing it moves nothing and the typing stays in the
// field. It keeps below the field when the window changes size, is no wider than the window,
// is cut at the window's bottom (or opens above the field when there is more room there), and
// hides when the focus leaves the field or the list for another field. It is drawn in the
// window's colour darkened to 95 %. Its height is what the caller sets (setFixedHeight); show,
// hide and setVisible place it.
class TDropList : public QListWidget
{
public:
    TDropList(QWidget* field, QWidget* window, const char* name);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_field;
};
