#include "trade/Register.h"

#include "trade/SaleEditor.h"

#include "data/BLL.h"

void RegisterTradeWindows()
{
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Sale,
                                  [](int64_t transactId, const QDate& date) { ShowSaleEditorOnDate(transactId, date); });
}
