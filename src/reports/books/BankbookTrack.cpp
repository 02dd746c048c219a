/*
 * Describes the statement of one account's movements and opens it, with or without an account
 * given. Rows come from a Fill callback instead of a single statement, because the running balance
 * has to be carried from row to row. The callback reads the conditions by the names given to them
 * here.
 */
#include "reports/books/BankbookTrack.h"

#include "reports/books/BankbookPicker.h"
#include "reports/books/BookRules.h"
#include "reports/common/ReportWindow.h"

TReportDescription BankbookTrackReport()
{
    TReportDescription d;
    d.RightId = kBankbookTrackRight;
    d.Title = QStringLiteral("계좌입출금명세서");
    d.ObjectName = QStringLiteral("frmBankbookTrack");
    d.HelpContext = 23001;
    d.Columns = BankbookTrackColumns();
    // The grid shows the columns in this order, while the store keeps that of
    // BankbookTrackColumns, which FillBankbookTrack relies on.
    d.GridOrder = {"TransactDate",   "TransactId", "TransactTypeText", "AmountIn",
                   "AmountOut",      "AccountBalance", "TrsSummary", "RefText"};

    ConditionField account = MakeCondition(ConditionKind::Bankbook, QStringLiteral("Bankbook"),
                                           QStringLiteral("검색계좌"), QStringLiteral("검색계좌:"));
    account.AllText = QStringLiteral("(선택된 계좌 없음)");
    account.RequiredMessage = kChooseAccountMessage;
    account.Pick = PickBankbookBound;
    d.Conditions = {MakeCondition(ConditionKind::Period, QStringLiteral("Date"), QStringLiteral("검색기간"),
                                  QStringLiteral("입출금기간:")),
                    account};
    d.ConditionObjectName = QStringLiteral("frmBankbookTrackCondition");

    // A single account is kept in the From bound, the one PickBankbookBound fills when `to` is
    // false.
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        const TConditionValue& date = c.Get(QStringLiteral("Date"));
        FillBankbookTrack(store, c.Get(QStringLiteral("Bankbook")).Bankbooks.From.PKId, date.From, date.To);
    };
    d.LabelField = QStringLiteral("TransactTypeText");
    d.DateField = QStringLiteral("TransactDate");
    // The balance is left out, since adding up running balances would mean nothing.
    d.SumFields = {QStringLiteral("AmountIn"), QStringLiteral("AmountOut")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("TransactId");

    d.RecordCondition = QStringLiteral("Bankbook");
    // Supplies the period when an account is given. addMonths keeps to valid days, so from 31
    // March it goes back to the last day of February.
    d.RecordDefaults = [](ReportConditions& c) {
        TConditionValue& date = c[QStringLiteral("Date")];
        date.To = QDate::currentDate();
        date.From = date.To.addMonths(-1);
    };
    return d;
}

TReportWindow* ShowBankbookTrack()
{
    return OpenReport(BankbookTrackReport());
}

TReportWindow* ShowBankbookTrackForBankbook(int64_t bankbookId)
{
    return OpenReportForRecord(BankbookTrackReport(), bankbookId);
}
