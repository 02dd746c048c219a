#pragma once

#include <cstdint>

// What a row of a report is. Total rows are told apart by this flag, never by the text of a
// column; the label column only carries their caption.
enum class ReportRowKind : uint8_t {
    Data = 0,           // a row of the report's query
    BroughtForward = 1, // a balance carried into the period
    Info = 2,           // an explanatory row a report adds (no figures of its own)
    Adjustment = 3,     // a per-voucher adjustment row
    DayTotal = 10,
    MonthTotal = 11,
    GrandTotal = 12,
    GroupTotal = 13,
    SubGroupTotal = 14,
};
inline bool IsTotalRowKind(int kind)
{
    return kind >= int(ReportRowKind::DayTotal);
}

// The role under which a report model tells a row's kind (an int, ReportRowKind). A model that
// answers it is never asked about the text of its rows to find total rows.
inline constexpr int kRowKindRole = 0x0100 + 78; // Qt::UserRole + 78
