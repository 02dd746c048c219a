/*
 * Derives the picker's rows, default rates and wrapping search from the tax code, which is the row
 * index plus 1.
 */
#include "trade/rules/TaxTypes.h"

#include "data/Common.h"

QStringList TaxTypeRow(int row)
{
    const int code = row + 1;
    return {QString::number(code), TaxTypeName(code), code <= 2 ? QStringLiteral("10.00%") : QStringLiteral("0.00%")};
}

Money DefaultTaxRate(int taxType)
{
    return Money::fromInt(TaxRateEditable(taxType) ? 10 : 0);
}

bool TaxRateEditable(int taxType)
{
    return taxType == 1 || taxType == 2;
}

int FindTaxTypeRow(const QString& text, int start, bool forward)
{
    int row = start;
    for (int step = 0; step < kTaxTypeCount; ++step) {
        // Going back adds 4 modulo 5, so row 0 leads to row 4 without a negative remainder.
        row = (row + (forward ? 1 : kTaxTypeCount - 1)) % kTaxTypeCount;
        if (TaxTypeRow(row).join(QString()).contains(text, Qt::CaseSensitive))
            return row;
    }
    return -1;
}
