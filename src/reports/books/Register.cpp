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
    RegisterDailySheets();
    RegisterOverallSummary();
}
