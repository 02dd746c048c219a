#include "reports/books/Register.h"

#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/CashTrack.h"
#include "shell/Targets.h"

void RegisterBookReports()
{
    RegisterTargetOpener(kCashTrackRight, [] { ShowCashTrack(); });
    RegisterTargetOpener(kBankbookTrackRight, [] { ShowBankbookTrack(); });
    RegisterTargetOpener(kBankbookSummaryRight, [] { ShowBankbookSummary(); });
}
