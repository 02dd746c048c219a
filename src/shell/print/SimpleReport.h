#pragma once

#include "data/ReportRowKind.h"
#include "shell/print/PageDocument.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QPainter;
class QTableView;

// Prints a report grid page by page: the mark, the title, the approval box, the condition lines
// with the legal name, date and page number, the column titles and the rows with a dotted rule
// every fifth row and around every total row. Every shown column is printed: a text column as
// wide as its texts need in the print font (at most half the page), a number column as wide as
// on the screen. A grid wider than portrait paper goes on landscape when the user chose no
// orientation, and one still too wide is scaled to the page width, every column and the font
// alike; a text longer than half the page is cut at its column, numbers never.
class TSimpleReport
{
public:
    TSimpleReport() = default;
    virtual ~TSimpleReport() = default;

    int PageLeft = 0;
    int PageTop = 0;
    int PageRightMargin = 0;
    int PageBottomMargin = 0;
    int PageRight = 0;
    int ColumnWidth = 0;
    int CurrentY = 0;
    // The share of their natural width the columns and their font are printed at (1 when every
    // shown column fits the page).
    double ColumnScale = 1.0;
    int LineStep = 0;
    int RowCounter = 0;
    QString TotalText;
    QString Title;
    QTableView* Grid = nullptr;
    QString TotalFieldName;
    QStringList Conditions;

    virtual void RenderPages(TPageDocument& surface, const PageProgress& progress);
    // "인쇄할 데이터가 없습니다." for a grid without rows; otherwise the modal preview.
    virtual void Preview();
    // Renders and prints on the stored printer without showing the preview.
    virtual void Print();

    // Drawing helpers: the text trimmed, on one line, vertically centred.
    virtual void DrawLine(QPainter& p, int x1, int y1, int x2, int y2);
    void DrawTextLeft(QPainter& p, const QRect& rect, const QString& text);
    void DrawTextCenter(QPainter& p, const QRect& rect, const QString& text);
    void DrawTextRight(QPainter& p, const QRect& rect, const QString& text);
    void DrawTextAt(QPainter& p, int x, int y, const QString& text);
    void DrawTextRightAt(QPainter& p, int x, int y, const QString& text);

protected:
    bool hasRows() const;
    void setMargins(const TPageDocument& surface);
    int textHeight(QPainter& p) const;
};

// Renders a report into a fresh document on the stored paper (what the preview shows).
void RenderReport(TSimpleReport& report, TPageDocument& document, const PageProgress& progress = {});

// Font substitutions, the printer count the settings use, and the PrintGrid entry. Once at
// start-up; the report windows call it too, so it may run again.
void InstallPrintSupport();
