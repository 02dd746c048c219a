/*
 * Builds a tax bill from a sale voucher, prints it and returns its id, or 0 when the right is
 * missing or the user declines.
 */
#include "taxdocs/SaleTaxBill.h"

#include "data/Notifier.h"
#include "data/Rights.h"
#include "taxdocs/TaxbillPreview.h"
#include "taxdocs/rules/TaxBill.h"

int64_t PrintTaxBillOfSale(int64_t transactId)
{
    if (NoPermission(kTaxBillPrintRight))
        return 0;
    if (SaleBillIsGone(transactId) && !AppNotifier().Ask(QStringLiteral("세금계산서"), kSaleBillGoneQuestion, false))
        return 0;
    const int64_t id = BuildTaxBillFromSale(transactId);
    PrintTaxBillById(id);
    return id;
}
