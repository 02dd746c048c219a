#pragma once

#include <QString>

#include <functional>

struct TBankbookRecord;
struct TConditionValue;

// Chooses a bank account for a condition dialog (prompt, filter, find text, always show,
// account) -> true when one was chosen. The money books install their picker; until then a
// plain list of the accounts serves.
using BankbookPicker =
    std::function<bool(const QString& prompt, const QString& filter, const QString& findText, bool alwaysShow,
                       TBankbookRecord& account)>;
void SetBankbookPicker(BankbookPicker picker);
bool PickBankbook(const QString& prompt, const QString& findText, bool alwaysShow, TBankbookRecord& account);
// A bank account bound of a report condition (the From of the lower bound or of one account,
// the To of the upper), chosen with the picker in the list.
bool PickBankbookBound(const QString& findText, TConditionValue& value, bool to);
