#include "masters/RegisterMasters.h"

#include "masters/BusiPartEditor.h"
#include "masters/BusinessPartnerMain.h"
#include "masters/Pickers.h"
#include "reports/common/ReportDescription.h"
#include "shell/Targets.h"

void RegisterMasterWindows()
{
    // The dispatcher has tested right 1010 already; the opener tests it again, harmlessly.
    RegisterTargetOpener(1010, [] { ShowBusinessPartnerMain(); });
    RegisterRecordOpener(1010, [](int64_t id) { EditBusiPartById(id); });
    // The partner, item and employee bounds of the report conditions.
    TConditionPickers& pickers = ConditionPickers();
    pickers.Partner = [](const QString& prompt, const QString& findText, TBusiPartRecord& row) {
        return SelectBusiPart(prompt, PickerFilter(), findText, true, row);
    };
    pickers.Item = [](const QString& prompt, const QString& findText, TItemRecord& row) {
        return SelectItem(prompt, PickerFilter(), findText, true, row);
    };
    pickers.Employee = [](const QString& prompt, const QString& findText, TEmployee& row) {
        return SelectEmployee(prompt, PickerFilter(), findText, true, row);
    };
}
