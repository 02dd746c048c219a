#pragma once

#include "data/Money.h"

#include <QString>
#include <QStringList>

// The five ways a voucher handles VAT (1 added on top, 2 included, 3 zero rate, 4 exempt,
// 5 none) as the tax-type picker lists them: code, name, rate.
inline constexpr int kTaxTypeCount = 5;
QStringList TaxTypeRow(int row);

// The rate a voucher takes when the type is chosen: 10 for types 1 and 2, else 0. Only types
// 1 and 2 let the user type another rate.
Money DefaultTaxRate(int taxType);
bool TaxRateEditable(int taxType);

// The picker's search: from the row after `start` (before it, backwards), wrapping round, the
// first row whose three cells taken together hold the text (case counts); `start` itself is
// tested last. -1 when no row matches.
int FindTaxTypeRow(const QString& text, int start, bool forward);
