#pragma once

#include "data/ModelRoles.h"
#include "data/Money.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QList>

#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

// A model whose rows keep their texts as bytes (a grid of thousands of rows read straight from
// the file) lets the sizing of its columns read the cells as they are: the widths measured are
// kept by those bytes, and a grid read again is sized without a string made of each cell it
// looks at.
class TGridUtf8Cells
{
public:
    virtual ~TGridUtf8Cells() = default;
    // The bytes from which QString::fromUtf8 makes the text data() shows in the cell; an amount
    // may be written into `buffer`. The view holds until the next call.
    virtual QByteArrayView DisplayUtf8(int row, int column, Money::TextBuffer& buffer) const = 0;
};

// The model column whose field name is `field` (case ignored), or -1.
int FindFieldColumn(const QAbstractItemModel* model, const QString& field);
QString FieldNameOf(const QAbstractItemModel* model, int column);

// Window size, position and state and the grid's columns under `section` of the layout store.
// A column whose width the layout chose is stored at its default, so the next opening chooses
// again. Windows call it when they close. A write that fails raises AppError.
void SaveGridLayout(const QString& section, QWidget* window, QTableView* grid);

// Restores the window from the section and lays the grid out as the default columns say: one
// column per default field, in that order, each with its stored field, caption, width and
// visibility (or the defaults of the same index); every other model column is hidden. A missing
// or damaged store gives the defaults.
// A column whose width is its default (none stored, or the default stored) grows to show its
// caption, its typical content (`contentWidths`, by index, in pixels) and what nine in ten of the
// texts of its first rows need, also when the rows arrive later; a width the user set stays. Once
// the grid is on the screen, and when the window names typical contents, such a column not of
// numbers is narrowed as far as needed (widest first) to bring the numbers and dates after it
// into view, down to the typical content named for it or, without one, to a few letters, when
// that makes room enough; where every column is in view, such a column that cuts a text takes
// the room left free right of the last column and the room such columns hold beyond their texts
// and caption (but not the typical content named for them while rows past the first were not
// looked at), as far as its widest text. Both again whenever the grid's size changes. A text
// cut in its column shows whole in its tooltip. A window without a stored size opens at the
// size SizeFirstOpening gives it.
void LoadGridLayout(const QString& section, QWidget* window, QTableView* grid, const QStringList& fields,
                    const QStringList& captions, const QList<int>& widths, const QList<bool>& visible,
                    const QList<int>& contentWidths = {});

// As LoadGridLayout, after discarding the section once when its FormSerial differs from the
// window's layout version.
void LoadGridLayoutVersioned(const QString& section, QWidget* window, int version, QTableView* grid,
                             const QStringList& fields, const QStringList& captions, const QList<int>& widths,
                             const QList<bool>& visible, const QList<int>& contentWidths = {});

// The width a grid needs to show its shown columns whole: columns, row header, frame and the
// vertical scroll bar.
int GridNeededWidth(const QTableView* grid);
// Sizes and centres a window that opens for the first time (no size stored): wide enough for its
// contents and for the grid's columns (as far as nine tenths of the screen's available width
// allow), three quarters of the available height tall, centred.
void SizeFirstOpening(QWidget* window, const QTableView* grid = nullptr);

// True when a row's texts (the listed fields joined, each after ";;") hold every word of the
// search text, case ignored; no words match every row.
bool RowMatchesWords(const QStringList& words, const QStringList& fieldTexts);

// Moves the grid's current row to the next (or previous) row whose listed fields (one name
// per line) hold every word of the text. Without a match it asks whether to start again from
// the first (or last) row; Cancel keeps the current row and gives false. An empty grid gives
// false at once. An unknown field raises AppError.
bool FindInDataSet(QTableView* grid, const QString& searchText, const QString& fieldNames, bool forward);

// Prints the grid through the report printer: title, grid, the field that marks total rows,
// preview (false prints without showing) and the condition lines under the title. Does nothing
// for a grid without rows. The printer installs the handler.
using PrintGridHandler = std::function<void(const QString& title, QTableView* grid, const QString& labelField,
                                            bool preview, const QStringList& headerLines)>;
void SetPrintGridHandler(PrintGridHandler handler);
void PrintGrid(const QString& title, QTableView* grid, const QString& labelField, bool preview,
               const QStringList& headerLines);
