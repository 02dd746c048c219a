#include "masters/RegisterPrices.h"

#include "masters/PrcAdjust.h"
#include "masters/PriceListForBusiPart.h"
#include "masters/PriceListForItem.h"
#include "masters/PriceTable.h"
#include "shell/Targets.h"

void RegisterPriceWindows()
{
    RegisterTargetOpener(kPriceTableRight, [] { ShowPriceTable(); });
    RegisterTargetOpener(kPriceListForBusiPartRight, [] { ShowPriceListForBusiPart(); });
    RegisterTargetOpener(kPriceListForItemRight, [] { ShowPriceListForItem(); });
    // The main window offers no entry for the adjustment; the opener is there for the id.
    RegisterTargetOpener(kPrcAdjustRight, [] { ShowPrcAdjust(); });
    RegisterRecordOpener(kPriceListForBusiPartRight, [](int64_t pkid) { ShowPriceListForBusiPartOf(pkid); });
    RegisterRecordOpener(kPriceListForItemRight, [](int64_t pkid) { ShowPriceListForItemOf(pkid); });
}
