#include "reports/books/Register.h"

#include "reports/books/BankbookSummary.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/CashTrack.h"
#ifdef TESSARO_WITH_SHELL
#include "shell/Targets.h"
#endif

void RegisterBookReports()
{
#ifdef TESSARO_WITH_SHELL
    RegisterTargetOpener(kCashTrackRight, [] { ShowCashTrack(); });
    RegisterTargetOpener(kBankbookTrackRight, [] { ShowBankbookTrack(); });
    RegisterTargetOpener(kBankbookSummaryRight, [] { ShowBankbookSummary(); });
#endif
}
