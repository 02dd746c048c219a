#pragma once

#include <QColor>

// Colours of report grids, computed from the window colour whenever the settings load:
// total rows' background (96 %) and text (40 %), and the shade of highlighted columns and
// group totals (90 %, one colour under both names).
extern QColor TotalRowColor;
extern QColor TotalRowFontColor;
extern QColor ShadeColor;
extern QColor& GroupTotalRowColor;

void LoadReportColours();
