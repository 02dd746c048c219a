#pragma once

#include "trade/rules/VoucherKinds.h"

#include <QString>
#include <QStringList>

// The price and stock factors of a line's sale or purchase type, as the saletype and
// purchasetype tables of the open database define them. A type not in the table has price
// factor 0 and the kind's usual stock direction, as a line with an unknown type is loaded.
struct TLineTypeFactors
{
    int PriceFactor = 0;
    int StockFactor = 0;
};

// Read once per open database and kept.
TLineTypeFactors LineTypeFactors(LineTypeTable table, const QString& type);
// The types in the table's order, as the line editors offer them.
QStringList LineTypeNames(LineTypeTable table);
