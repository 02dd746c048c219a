#pragma once

#include "reports/common/ReportRowStore.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What the total pass of a report sums and inserts.
struct TotalRules
{
    // The movement date: a date column or a text column holding "yyyy-mm-dd". -1: no day or
    // month totals.
    int DateColumn = -1;
    std::vector<int> SumColumns;
    // The column that carries the total rows' captions.
    int LabelColumn = -1;
    bool ShowDay = true;
    bool ShowMonth = true;
    bool ShowGrand = true;
    // The month total's caption carries the full date of the month's last row, not the month.
    bool MonthLabelFullDate = false;

    // Group totals of summary reports: a row is inserted when the key column changes.
    int GroupKeyColumn = -1;
    int GroupNameColumn = -1;
    QString GroupLabel; // "%1" is the group's name, when it has one
    bool ShowGroup = false;
    // Ledgers of one group after another (an item's movements): a change of the group key closes
    // the group's day, month and cumulative totals instead of inserting a group total, and every
    // group has its own cumulative row.
    bool TotalsPerGroup = false;
    // Brought-forward rows carry the first day of the period and take part in the day, month
    // and group checks (without figures of their own).
    bool BroughtForwardDated = false;
    // A second level inside the group: closed where its key or the group's key changes, and
    // before the group's own total.
    int SubGroupKeyColumn = -1;
    int SubGroupNameColumn = -1;
    QString SubGroupLabel;
    bool ShowSubGroup = false;

    // Rows a report inserts after the last row of each voucher (the per-voucher adjustment rows
    // of the sale and purchase details): called with that row, it appends its rows to the store
    // and returns them. They are summed like data rows and made again at every pass.
    int VoucherKeyColumn = -1;
    std::function<std::vector<int>(ReportRowStore& store, int lastRowOfVoucher)> VoucherEndRows;
};

inline const QString kDayTotalLabel = QStringLiteral("(일계: %1)");
inline const QString kMonthTotalLabel = QStringLiteral("(월계: %1)");
inline const QString kGrandTotalLabel = QStringLiteral("(누계)");

// One pass over the rows in their order: a day total after the last row of each day, a month
// total after the day total of the last day of each month, group totals where the group key
// changes, and the cumulative row last. Only data rows are summed and only their dates count;
// brought-forward and explanatory rows keep their place. The total rows are appended to the
// store; the result is the rows' new order. No rows, no totals.
std::vector<uint32_t> AddTotalRows(ReportRowStore& store, const std::vector<uint32_t>& rows, const TotalRules& rules);
