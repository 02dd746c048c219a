#pragma once

#include "masters/BusiPartRules.h"
#include "masters/EmployeeRules.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"

#include <cstdint>

// A partner, employee or item deleted as its master list deletes it (with what the delete also
// takes in its transaction), not by a bare delete of the row. Needs tessaro_masters_rules.
inline void DeletePartnerAsListDoes(int64_t id)
{
    TMasterTable t(BusiPartTableSpec());
    t.Open();
    DeleteBusiPartRow(t, id);
}

inline void DeleteEmployeeAsListDoes(int64_t id)
{
    TMasterTable t(EmployeeTableSpec());
    t.Open();
    DeleteEmployeeRow(t, id);
}

inline void DeleteItemAsListDoes(int64_t id)
{
    TMasterTable t(ItemTableSpec());
    t.Open();
    DeleteItemRow(t, id);
}
