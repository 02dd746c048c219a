#include "reports/common/BoundPair.h"

QString BoundText(const TBusiPartRecord& partner)
{
    return partner.ShortName;
}

QString BoundText(const TItemRecord& item)
{
    return item.ItemName + QStringLiteral(", ") + item.SubItemName + QStringLiteral(", ") + item.ShortName;
}

QString BoundText(const TEmployee& employee)
{
    return employee.FullName;
}

QString BoundText(const TBankbookRecord& account)
{
    return account.BankName + QStringLiteral(", ") + account.AccountNumber;
}

QString BoundText(const TInOutAccount& account)
{
    return account.Name;
}
