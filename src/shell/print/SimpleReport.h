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
// every fifth row and around every total row.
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

// One printed column of a string grid.
struct TGridColumnFormat
{
    QString Caption;
    double WidthFraction = 0;
    int Alignment = 0; // 0 left, 1 right, 2 centre
    int FieldType = 1; // 1 text, 7 money
    QString DisplayFormat;
    QString Extra;
    bool Visible = true;
};

void SetGridColumnFormat(TGridColumnFormat& format, const QString& caption, int alignment, bool visible,
                         const QString& extra, const QString& displayFormat, int fieldType, double widthFraction);

// The same printout for a string grid: row 0 holds the column titles.
class TSimpleReport2 : public TSimpleReport
{
public:
    QList<QStringList> StringGrid;
    std::vector<TGridColumnFormat> ColumnFormats;

    void SetColumnFormats(const std::vector<TGridColumnFormat>& formats) { ColumnFormats = formats; }
    void RenderPages(TPageDocument& surface, const PageProgress& progress) override;
    void Preview() override;
    void Print() override;
};

// Renders a report into a fresh document on the stored paper (what the preview shows).
void RenderReport(TSimpleReport& report, TPageDocument& document, const PageProgress& progress = {});

// Font substitutions, the printer count the settings use, and the PrintGrid entry. Once at
// start-up; the report windows call it too, so it may run again.
void InstallPrintSupport();
