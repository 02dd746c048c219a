#pragma once

#include <QList>
#include <QString>

#include <functional>

class ProgressSink;
class QAbstractItemModel;
class QTableView;
class QWidget;

// Saving what a grid shows: its visible columns in the order shown and every row of its model.

// The model columns the grid shows, in the order shown.
QList<int> VisibleColumns(const QTableView* grid);

// Tab-separated text in UTF-8: each cell followed by a TAB (also the last), each row ended by
// CR LF, no header. TAB, CR and LF inside a cell become blanks so a row stays one line. The
// file appears only when complete: a failure (no permission, full disk) leaves no partial file
// and raises AppError.
void WriteGridText(const QAbstractItemModel* model, const QList<int>& columns, const QString& fileName);

// An .xlsx workbook: a header row of the column captions, then the rows; numbers are written
// as numbers, days (date values and texts like "2024-03-05") as dates shown "yyyy-mm-dd", and
// other text as text (leading zeros stay); column widths follow the longest text.
// Progress lines go to the sink; failures raise AppError and leave no partial file.
void WriteGridXlsx(const QAbstractItemModel* model, const QList<int>& columns, const QString& fileName,
                   ProgressSink& progress);

// The name the text export writes: ".txt" appended unless the name ends with it (any case).
QString TextExportFileName(const QString& chosen);
QString XlsxExportFileName(const QString& chosen);

// The "파일로 저장" menu entries of lists and reports. They ask for the file name, keep the
// grid's current row and let errors reach the caller's guard.
void ExportGridToText(QTableView* grid);
void ExportGridToExcel(QTableView* grid, ProgressSink* progress = nullptr);

// The save dialog (parent, title, filter) → the chosen name, "" when cancelled. Tests install
// their own.
using SaveFileNameChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
void SetSaveFileNameChooser(SaveFileNameChooser chooser);
