#pragma once

#include <QListWidget>
#include <QPointer>

// A list that opens over the window's other widgets, as a combo box's list does, but inside the
// window and without taking the keyboard: a child of the window raised above the others and
// outside every layout, so showing it moves nothing and the typing stays in the field. Below its
// field it drops over the fields under it (a list the user opens to choose from); beside it, to
// its right and top to top, in room its form keeps there, it covers no field, so a click on a
// field reaches that field (a list that opens by itself while the user types). It follows the
// field when the window changes size, is no wider than the window, is cut at the window's bottom
// (below the field it opens above it when there is more room there), and hides when the focus
// leaves the field or the list for another field. It is drawn in the window's colour darkened to
// 95 %. Its height is what the caller sets (setFixedHeight); show, hide and setVisible place it.
class TDropList : public QListWidget
{
public:
    enum Where { Below, Beside };
    // Between a field and the list beside it.
    static constexpr int GapBeside = 4;

    TDropList(QWidget* field, QWidget* window, const char* name, Where where = Below);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_field;
    Where m_where;
};
