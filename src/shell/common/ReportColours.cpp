/*
 * Derives the report grid colours from the palette's base colour; they stay invalid QColor values
 * until LoadReportColours has run.
 */
#include "shell/common/ReportColours.h"

#include "shell/common/Widgets.h"

#include <QApplication>
#include <QPalette>

QColor TotalRowColor;
QColor TotalRowFontColor;
QColor ShadeColor;
QColor& GroupTotalRowColor = ShadeColor;

void LoadReportColours()
{
    const QColor window = QApplication::palette().color(QPalette::Base);
    TotalRowColor = DarkenColor(window, 96);
    TotalRowFontColor = DarkenColor(window, 40);
    ShadeColor = DarkenColor(window, 90);
}
