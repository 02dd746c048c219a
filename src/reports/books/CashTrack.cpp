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
    d.DefaultColumns = {{QStringLiteral("TransactDate"), QStringLiteral("날짜"), 64, true},
                        {QStringLiteral("AmountIn"), QStringLiteral("입금액"), 64, true},
                        {QStringLiteral("AmountOut"), QStringLiteral("출금액"), 64, true},
                        {QStringLiteral("AmountNet"), QStringLiteral("잔액"), 64, true},
                        {QStringLiteral("TransactSummary"), QStringLiteral("거래내용"), 160, true},
                        {QStringLiteral("Remark"), QStringLiteral("메모"), 160, true},
                        {QStringLiteral("TransactId"), QStringLiteral("전표번호"), 64, false}};

    d.Conditions = {MakeCondition(ConditionKind::Period, QStringLiteral("Date"), QStringLiteral("검색기간"),
                                  QStringLiteral("입출금기간:"))};
    d.ConditionTitle = QStringLiteral("현금입출금 내역");
    d.ConditionObjectName = QStringLiteral("frmCashTrackCondition");

    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        FillCashBook(store, c.Get(QStringLiteral("Date")).From, c.Get(QStringLiteral("Date")).To);
    };
    d.LabelField = QStringLiteral("TransactSummary");
    d.DateField = QStringLiteral("TransactDate");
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
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = dateFrom;
    c[QStringLiteral("Date")].To = dateTo;
    return OpenReport(d, &c);
}
