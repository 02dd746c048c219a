#pragma once

#include "reports/books/DailySheetRules.h"

#include <QDateTime>
#include <QStringList>

class TPageDocument;

// What a daily sheet prints besides its figures.
struct TDailySheetPrint
{
    QStringList Memos;     // the three memo texts
    QStringList Approvals; // the five approval captions
    QDateTime Created;     // the creation line's time
};

// The sheets on A4 portrait in 0.01 mm: the summary on one fixed page, the detailed sheet on as
// many pages as its lists need, each numbered "- n -" at its foot.
void LayoutSummarySheet(TPageDocument& document, const TDailySheet& sheet, const TDailySheetPrint& print);
void LayoutDetailSheet(TPageDocument& document, const TDailySheet& sheet, const TDailySheetPrint& print);
