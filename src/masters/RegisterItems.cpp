#include "masters/RegisterItems.h"

#include "data/Rights.h"
#include "masters/EmployeeEditor.h"
#include "masters/EmployeeMain.h"
#include "masters/ItemEditor.h"
#include "masters/ItemMain.h"
#include "masters/Pickers.h"
#include "shell/Targets.h"

void RegisterItemAndEmployeeWindows()
{
    RegisterTargetOpener(1020, [] { ShowItemMain(); });
    RegisterTargetOpener(1040, [] { ShowEmployeeMain(); });
    RegisterRecordOpener(1020, [](int64_t id) { EditItemById(id); });

    TPickerEditors& employees = EmployeePickerEditors();
    employees.New = [] { NewEmployee(); };
    employees.Edit = [](int64_t id) { EditEmployeeById(id); };
    employees.Delete = [](int64_t id) { DeleteEmployeeById(id); };

    TPickerEditors& items = ItemPickerEditors();
    items.New = [] { NewItem(); };
    items.NewSub = [](int64_t id) { NewSubItemById(id); };
    items.Edit = [](int64_t id) { EditItemById(id); };
    items.Delete = [](int64_t id) { DeleteItemById(id); };
    // The item's stock movements, behind the report's right.
    items.History = [](int64_t id) { OpenRecordTarget(10301, id); };
}
