/*
 * Makes the money and daily reports reachable from the rest of the program. Each report is
 * registered through the function that builds its description, and three of them are also tied to
 * a period opener under their right, so that another window can open them for a date range it
 * supplies. The daily sheets and the overall summary have registration functions of their own,
 * called last.
 */
#include "reports/books/Register.h"

#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/CardDetail.h"
#include "reports/books/CashTrack.h"
#include "reports/books/DailySheet.h"
#include "reports/books/InoutReports.h"
#include "reports/books/NoteReports.h"
#include "reports/books/OverallStatus.h"
#include "reports/books/ReceivePayEtc.h"
#include "reports/books/TrsDetail.h"
#include "reports/common/ReportWindow.h"
#include "shell/Targets.h"

void RegisterBookReports()
{
    RegisterReport(CashTrackReport);
    RegisterReport(BankbookTrackReport);
    RegisterReport(BankbookSummaryReport);
    RegisterReport(NoteDetailReport);
    RegisterReport(NoteDueReport);
    RegisterReport(NoteReceivableReport);
    RegisterReport(NotePayableReport);
    RegisterReport(InoutDetailReport);
    RegisterReport(InoutSummaryReport);
    RegisterReport(CardDetailReport);
    RegisterReport(TrsDetailReport);
    RegisterReport(ReceivePayEtcReport);
    RegisterReport(ReceivePayEtcSummaryReport);
    // The income/expense window's related reports, for the month before its voucher.
    RegisterPeriodOpener(kInoutDetailRight, [](int64_t accountId, const QDate& from, const QDate& to) {
        ShowInoutDetailForPeriod(accountId, from, to);
    });
    // The account id is ignored here and for the cash track below; of the three openers only the
    // detail report above is opened for an account.
    RegisterPeriodOpener(kInoutSummaryRight,
                         [](int64_t, const QDate& from, const QDate& to) { ShowInoutSummaryForPeriod(from, to); });
    RegisterPeriodOpener(kCashTrackRight,
                         [](int64_t, const QDate& from, const QDate& to) { ShowCashTrackForPeriod(from, to); });
    RegisterDailySheets();
    RegisterOverallSummary();
}
