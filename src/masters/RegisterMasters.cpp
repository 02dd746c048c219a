#include "masters/RegisterMasters.h"

#include "masters/BusiPartEditor.h"
#include "masters/BusinessPartnerMain.h"
#include "masters/Pickers.h"
#include "shell/Targets.h"
#include "stock/StockValueCalcWizard.h"

void RegisterMasterWindows()
{
    // The dispatcher has tested right 1010 already; the opener tests it again, harmlessly.
    RegisterTargetOpener(1010, [] { ShowBusinessPartnerMain(); });
    RegisterRecordOpener(1010, [](int64_t id) { EditBusiPartById(id); });
    SetItemPicker([](const QString& prompt, const QString& filter, const QString& findText, TItemRecord& record,
                     bool alwaysShow) { return SelectItem(prompt, filter, findText, alwaysShow, record); });
}
