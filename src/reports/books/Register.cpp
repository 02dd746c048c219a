#include "reports/books/Register.h"

#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/CashTrack.h"
#include "reports/common/ReportWindow.h"

void RegisterBookReports()
{
    RegisterReport(CashTrackReport);
    RegisterReport(BankbookTrackReport);
    RegisterReport(BankbookSummaryReport);
}
