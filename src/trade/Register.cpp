#include "trade/Register.h"

#include "trade/QuoteEditor.h"
#include "trade/QuoteList.h"
#include "trade/SaleEditor.h"

#include "shell/Targets.h"

#include "data/BLL.h"

void RegisterTradeWindows()
{
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale,
                                  [](int64_t transactId, const QDate& date) { ShowSaleEditorOnDate(transactId, date); });
    RegisterTargetOpener(kQuoteEntryRight, [] { NewQuote(); });
    RegisterTargetOpener(kQuoteListRight, [] { ShowQuoteDetail(); });
}
