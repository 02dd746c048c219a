#include "reports/common/BoundRange.h"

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

QString BoundText(const TCreditCardRecord& card)
{
    return card.Name;
}

QString BoundText(const TTaggedBound& bound)
{
    return bound.Name;
}

bool ReadBoundRow(TBusiPartRecord& row)
{
    return TdmBLL::GetBusiPartRecord(row);
}

bool ReadBoundRow(TItemRecord& row)
{
    return TdmBLL::GetItemRecord(row);
}

bool ReadBoundRow(TEmployee& row)
{
    return TdmBLL::GetEmployeeRecord(row);
}

bool ReadBoundRow(TBankbookRecord& row)
{
    return TdmBLL::GetBankbookRecord(row);
}

bool ReadBoundRow(TInOutAccount& row)
{
    return TdmBLL::GetInOutAccountRecord(row);
}

bool ReadBoundRow(TCreditCardRecord& row)
{
    return TdmBLL::GetCreditCardRecord(row);
}

QString PeriodText(const QString& from, const QString& to)
{
    return QStringLiteral("%1  부터  %2  까지").arg(from, to);
}

QString PeriodText(const QDate& from, const QDate& to)
{
    return PeriodText(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
}
