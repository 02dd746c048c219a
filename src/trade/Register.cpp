/*
 * Hands the rest of the program callbacks for the trade windows: the data layer gets one opener
 * per voucher kind, the shell one per quotation right, so code there can open a window by kind or
 * right.
 */
#include "trade/Register.h"

#include "trade/MoneyVoucherEditor.h"
#include "trade/PurchaseEditor.h"
#include "trade/QuoteEditor.h"
#include "trade/QuoteList.h"
#include "trade/SaleEditor.h"

#include "shell/Targets.h"

#include "data/BLL.h"

void RegisterTradeWindows()
{
    // The wrapping lambda drops the window pointer that ShowSaleEditor returns.
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale,
                                  [](int64_t transactId, const QDate& date) { ShowSaleEditor(transactId, date); });
    RegisterTargetOpener(kQuoteEntryRight, [] { NewQuote(); });
    RegisterTargetOpener(kQuoteListRight, [] { ShowQuoteDetail(); });
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Purchase, [](int64_t transactId, const QDate& date) {
        ShowPurchaseEditor(transactId, date);
    });
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Receive, [](int64_t transactId, const QDate& date) {
        ShowReceiveEditor(transactId, date);
    });
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Pay,
                                  [](int64_t transactId, const QDate& date) { ShowPayEditor(transactId, date); });
}
