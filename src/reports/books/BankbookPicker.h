#pragma once

#include "money/MoneyPickers.h"

#include <QString>

struct TConditionValue;
class ReportConditions;

// Chooses a bank account for a condition dialog with the money books' picker.
bool PickBankbook(const QString& prompt, const QString& findText, bool alwaysShow, TBankbookRecord& account);
// A bank account bound of a report condition (the From of the lower bound or of one account,
// the To of the upper), chosen with the picker in the list.
bool PickBankbookBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&);
// A card bound of a report condition, chosen with the money books' picker.
bool PickCardBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&);
