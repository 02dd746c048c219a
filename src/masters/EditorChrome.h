#pragma once

#include <QStringList>

#include <array>
#include <functional>

class QAction;
class QBoxLayout;
class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;

class QTabWidget;
class QVBoxLayout;
class QWidget;
class TKeyTable;

// The top of the employee and item editors: the moves to the first, prior, next and last row,
// a bold header with the moves as links beside it, and the tab pages with the row position in
// their corner. The editors inherit it so the parts stay their public members.
class TEditorChrome
{
public:
    QLabel* lblHeader = nullptr;
    QLabel* lblFirst = nullptr;
    QLabel* lblPrior = nullptr;
    QLabel* lblNext = nullptr;
    QLabel* lblLast = nullptr;
    QLabel* lblPosition = nullptr;
    QAction* MoveFirst = nullptr;
    QAction* MovePrior = nullptr;
    QAction* MoveNext = nullptr;
    QAction* MoveLast = nullptr;
    QTabWidget* PageControl1 = nullptr;

protected:
    // Adds the chrome to top; a move calls moveTo with 0..3 (first, prior, next, last), guarded
    // so a failure is shown rather than thrown into the event loop.
    void buildChrome(QDialog* owner, QVBoxLayout* top, std::function<void(int where)> moveTo);
    // The links follow their moves.
    void enableMoves(bool back, bool forward);
    // "3/10" for the row at index 2 of 10; blank when not shown.
    void showPosition(bool shown, int index, int count);
};

// The links beside an editor's header that make the four moves (lblFirst, lblPrior, lblNext,
// lblLast), added to head: a link while its move is enabled, grey text while it is not.
std::array<QLabel*, 4> AddMoveLinks(QBoxLayout* head, const std::array<QAction*, 4>& moves, QWidget* owner);
// A line edit of the master editors under its object name; 0 leaves the length open.
QLineEdit* EditorField(QWidget* parent, const char* name, int maxLength = 0);
// Down from a field into its suggestion list: the list takes the focus with a row current.
void FocusList(QListWidget* list);
// Shows a field's list of known texts (at most six rows tall), or hides it.
void ShowTextList(QListWidget* list, const QStringList& texts, bool shown);
// The current text of the list into the field; the list closes and the field takes the focus.
void TakeListText(QListWidget* list, QLineEdit* field);
// The keys of a code field's suggestion list: Down in the field goes into the shown list, else
// runs down; Enter or a double click on a proposal puts it into the field and hides the list (a
// status line is never taken); Enter and Esc in the list return to the field, Esc hiding it; Esc
// in the field hides a shown list. Add it before the field's other Esc rows, which run while the
// list is hidden.
void AddCodeListKeys(TKeyTable& keys, QLineEdit* field, QListWidget* list, std::function<void()> down);
