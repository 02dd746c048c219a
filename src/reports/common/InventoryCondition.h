#pragma once

#include "reports/common/ReportDescription.h"

#include <QString>
#include <QStringList>

#include <vector>

// The condition dialog of the stock reports and of the item summaries of the trade reports: a
// period ("검색기간"), an item range ("검색상품"), and either an employee ("담당사원") and a
// partner ("검색업체") range or, for the stock summary, which items to list ("상품표시").
// Typing in a bound's edit opens that bound; a chosen lower item or partner bounds the upper one
// too; the pickers open on every row. The fields are named Date, Item, InCharge, Bp and
// SummaryType (widgets eDateFrom, eItemFrom/btnFindItemFrom, …, eSummaryType).

inline const QString kInventoryConditionObjectName = QStringLiteral("frmInventoryCondition");

// The strip captions of a report; an empty employee caption leaves the employee and partner
// ranges out of the dialog and the strip.
struct InventoryStrip
{
    QString Date;
    QString Item;
    QString InCharge;
    QString Bp;
};
std::vector<ConditionField> InventoryConditionFields(const InventoryStrip& strip);

// "상품표시": which items the stock summary lists.
enum class StockSummaryType : int { All = 0, NoStock = 1, InStock = 2, Moved = 3, BelowOptimal = 4 };
const QStringList& SummaryTypeTexts();
ConditionField SummaryTypeField(const QString& stripCaption);

// An item bound on the strip of the stock reports: "item name, specification".
QString ItemNameAndSpecification(const TItemRecord& item);
