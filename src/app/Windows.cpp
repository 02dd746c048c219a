/*
 * Passes one call on to the register functions of the reports, stock, masters, trade, money and
 * tax document areas, so a new area's openers are added here, next to its include.
 */
#include "app/Windows.h"

#include "masters/RegisterItems.h"
#include "masters/RegisterMasters.h"
#include "masters/RegisterPrices.h"
#include "money/MoneyLists.h"
#include "reports/books/Register.h"
#include "reports/stock/StockReports.h"
#include "reports/trade/Register.h"
#include "stock/Register.h"
#include "taxdocs/Register.h"
#include "trade/Register.h"

void RegisterSubsystemWindows()
{
    RegisterBookReports();
    RegisterStockReports();
    RegisterTradeReports();
    RegisterStockWindows();
    RegisterMasterWindows();
    RegisterItemAndEmployeeWindows();
    RegisterPriceWindows();
    RegisterTradeWindows();
    RegisterMoneyWindows();
    RegisterTaxDocWindows();
}
