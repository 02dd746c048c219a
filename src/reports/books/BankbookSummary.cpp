/*
 * Describes the account balance report and opens it, either through its condition dialog or for
 * one account. The description is plain data plus a callback: the report window collects the
 * conditions, and the callback turns them into the SQL of BankbookSummaryStatement. Conditions and
 * fields are tied together by name, so a renamed one must be changed wherever it is mentioned.
 */
#include "reports/books/BankbookSummary.h"

#include "reports/books/BankbookPicker.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/BookRules.h"
#include "reports/common/ReportWindow.h"

TReportDescription BankbookSummaryReport()
{
    TReportDescription d;
    d.RightId = kBankbookSummaryRight;
    d.Title = QStringLiteral("계좌별잔고현황");
    d.ObjectName = QStringLiteral("frmBankbookSummary");
    d.HelpContext = 23002;
    d.PrinterSetupCaption = QStringLiteral("인쇄 설정...");
    d.Columns = BankbookSummaryColumns();

    ConditionField accounts = MakeCondition(ConditionKind::Bankbooks, QStringLiteral("Bankbook"),
                                            QStringLiteral("검색계좌"), QStringLiteral("검색계좌:"));
    accounts.AllText = QStringLiteral("(모든 계좌)");
    accounts.OpenText = QStringLiteral(", ");
    // The dialog calls this once per end of the range, with the flag telling which.
    accounts.Pick = PickBankbookBound;
    d.Conditions = {MakeCondition(ConditionKind::Day, QStringLiteral("Date"), QStringLiteral("검색기간"),
                                  QStringLiteral("검색일자:")),
                    accounts};
    d.ConditionTitle = QStringLiteral("계좌잔고");
    d.ConditionObjectName = QStringLiteral("frmBankbookSummaryCondition");

    // A balance belongs to one day, so just the To of the date is read; the account range passes
    // both ends on.
    d.Statement = [](const ReportConditions& c) {
        const TBoundRange<TBankbookRecord>& range = c.Get(QStringLiteral("Bankbook")).Bankbooks;
        return BankbookSummaryStatement(c.Get(QStringLiteral("Date")).To, range.From, range.To);
    };
    d.LabelField = QStringLiteral("AccountNumber");
    d.SumFields = {QStringLiteral("AccountBalance")};
    d.Switches = {GrandTotalSwitch()};
    // Every row, the cumulative row too, opens the movements of its account (none: that report
    // asks for one).
    d.TraceTarget = kBankbookTrackRight;
    // The id comes from the first column of BankbookSummaryColumns, which has no caption, and it
    // is what the traced report receives as its account.
    d.TraceField = QStringLiteral("BankbookId");
    d.RecordCondition = QStringLiteral("Bankbook");
    return d;
}

TReportWindow* ShowBankbookSummary()
{
    return OpenReport(BankbookSummaryReport());
}

TReportWindow* ShowBankbookSummaryForBankbook(int64_t bankbookId)
{
    return OpenReportForRecord(BankbookSummaryReport(), bankbookId);
}
