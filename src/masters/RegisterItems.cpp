/*
 * Connects the item and employee lists to the shell by numeric id. Id 1020 gets two openers, one
 * for the whole list and one for a single item by its key, while 1040 opens only the employee
 * list.
 */
#include "masters/RegisterItems.h"

#include "data/Rights.h"
#include "masters/EmployeeEditor.h"
#include "masters/EmployeeMain.h"
#include "masters/ItemEditor.h"
#include "masters/ItemMain.h"
#include "shell/Targets.h"

void RegisterItemAndEmployeeWindows()
{
    RegisterTargetOpener(1020, [] { ShowItemMain(); });
    RegisterTargetOpener(1040, [] { ShowEmployeeMain(); });
    RegisterRecordOpener(1020, [](int64_t id) { EditItemById(id); });
}
