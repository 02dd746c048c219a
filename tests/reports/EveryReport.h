#pragma once

#include "data/Errors.h"
#include "reports/common/ReportDescription.h"
#include "reports/common/ReportWindow.h"

#include <gtest/gtest.h>

// Builds every registered report as its window would: with its starting conditions, with each
// view switch on, and opened for a record. A condition name a description reads but never
// declared raises on the way, so a typo anywhere fails here.
inline void BuildEveryRegisteredReport(int64_t recordId)
{
    const auto build = [](const TReportDescription& d, const ReportConditions& c) {
        ConditionHeaderLines(d, c);
        if (d.Refusal && !d.Refusal(c).isEmpty())
            return;
        if (MissingCondition(d, c).isEmpty())
            BuildReportRows(d, c);
    };
    ASSERT_FALSE(RegisteredReports().empty());
    for (const ReportMaker& make : RegisteredReports()) {
        const TReportDescription d = make();
        SCOPED_TRACE(d.Title.toStdString());
        try {
            // The grid's columns come from the declared ones; a mistyped grid field raises.
            EXPECT_FALSE(GridColumns(d).empty());
            ReportConditions c = DefaultConditions(d);
            build(d, c);
            for (const ViewSwitch& s : d.ViewSwitches) {
                c[s.Name].Checked = true;
                build(d, c);
            }
            if (!d.RecordCondition.isEmpty())
                build(d, RecordConditions(d, recordId));
        } catch (const AppError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}
