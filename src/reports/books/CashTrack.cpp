/*
 * Describes the cash book for the generic report window and opens it either plainly or for a
 * period given by the caller. The window takes the rows from FillCashBook through the Fill
 * function, which reads the period under the key "Date".
 */
#include "reports/books/CashTrack.h"

#include "reports/books/BookRules.h"
#include "reports/common/ReportWindow.h"

TReportDescription CashTrackReport()
{
    TReportDescription d;
    d.RightId = kCashTrackRight;
    d.Title = QStringLiteral("현금출납장");
    d.ObjectName = QStringLiteral("frmCashTrack");
    d.HelpContext = 22001;
    d.Columns = CashBookColumns();
    // The voucher number, second in the rows, comes last in the grid.
    d.GridOrder = {"TransactDate", "AmountIn", "AmountOut", "AmountNet", "TransactSummary", "Remark", "TransactId"};

    d.Conditions = {MakeCondition(ConditionKind::Period, QStringLiteral("Date"), QStringLiteral("검색기간"),
                                  QStringLiteral("입출금기간:"))};
    d.ConditionTitle = QStringLiteral("현금입출금 내역");
    d.ConditionObjectName = QStringLiteral("frmCashTrackCondition");

    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        FillCashBook(store, c.Get(QStringLiteral("Date")).From, c.Get(QStringLiteral("Date")).To);
    };
    d.LabelField = QStringLiteral("TransactSummary");
    d.DateField = QStringLiteral("TransactDate");
    // AmountNet is left out because it is a running balance. Receipts of 100 and 50 on an opening
    // balance of 0 leave balances of 100 and 150; adding those would give 250 instead of 150.
    d.SumFields = {QStringLiteral("AmountIn"), QStringLiteral("AmountOut")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("TransactId");
    // The brought-forward row is painted like a total row.
    d.PaintAsTotal = [](ReportRowKind kind) {
        return kind == ReportRowKind::BroughtForward || IsTotalRowKind(int(kind));
    };
    return d;
}

TReportWindow* ShowCashTrack()
{
    return OpenReport(CashTrackReport());
}

TReportWindow* ShowCashTrackForPeriod(const QDate& dateFrom, const QDate& dateTo)
{
    const TReportDescription d = CashTrackReport();
    // Starts from the defaults of the same description, so only the two dates differ from a plain
    // opening.
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = dateFrom;
    c[QStringLiteral("Date")].To = dateTo;
    return OpenReport(d, &c);
}
