/*
 * Connects the account and card pickers to report conditions, where the `to` flag selects which
 * end of the range is filled. Both bound functions show the picker even if the typed text would
 * settle the choice, and report false when nothing was chosen.
 */
#include "reports/books/BankbookPicker.h"

#include "reports/common/ReportDescription.h"

bool PickBankbook(const QString& prompt, const QString& findText, bool alwaysShow, TBankbookRecord& account)
{
    return SelectBankbook(prompt, PickerFilter::None(), findText, alwaysShow, account);
}

bool PickBankbookBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&)
{
    TBankbookRecord& bound = to ? value.Bankbooks.To : value.Bankbooks.From;
    // The picker works on a copy that starts at the present bound, so a cancelled choice leaves
    // the condition unchanged.
    TBankbookRecord chosen = bound;
    if (!PickBankbook(QStringLiteral("계좌를 선택하세요."), findText, true, chosen))
        return false;
    bound = chosen;
    return true;
}

bool PickCardBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&)
{
    TCreditCardRecord& bound = to ? value.Cards.To : value.Cards.From;
    TCreditCardRecord chosen = bound;
    if (!SelectCreditCard(QStringLiteral("신용카드를 선택하세요."), PickerFilter::None(), findText, true, chosen))
        return false;
    bound = chosen;
    return true;
}
