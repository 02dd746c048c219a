#include "money/MoneyPickers.h"

#include "money/MoneyEditors.h"
#include "money/PickerDialogs.h"

#include "shell/Targets.h"

#include <memory>

namespace {

template <class Dialog>
int64_t pickId(PickerKind kind, const QString& prompt, const PickerFilter& filter, const QString& findText,
               bool alwaysShow)
{
    return RunPickerForId(kind, prompt, filter, findText, alwaysShow, [](PickerQuery* query, QWidget* parent) {
        return std::unique_ptr<TfrmSelectMaster>(new Dialog(query, parent));
    });
}

bool bankbookDialogPicker(const QString& prompt, const QString& filter, const QString& findText, bool alwaysShow,
                          TBankbookRecord& record)
{
    TBankbookRecord fresh;
    fresh.PKId = pickId<TfrmSelectBankbook>(PickerKind::Bankbook, prompt, PickerFilter(filter), findText, alwaysShow);
    if (fresh.PKId == 0 || !TdmBLL::GetBankbookRecord(fresh))
        return false;
    fresh.AccountBalance = Money();
    fresh.DisplayText = BankbookDisplayText(fresh);
    record = fresh;
    return true;
}

BankbookPicker& bankbookPicker()
{
    static BankbookPicker picker = bankbookDialogPicker;
    return picker;
}

// A caller's filter comes first; the restriction is joined to it.
PickerFilter joined(const PickerFilter& filter, const QString& restriction)
{
    return filter.IsEmpty() ? PickerFilter(restriction)
                            : PickerFilter(filter.Text() + QStringLiteral(" and ") + restriction);
}

} // namespace

QString BankbookDisplayText(const TBankbookRecord& record)
{
    return record.BankName + QStringLiteral(", ") + record.AccountNumber;
}

void SetBankbookPicker(BankbookPicker picker)
{
    bankbookPicker() = picker ? std::move(picker) : BankbookPicker(bankbookDialogPicker);
}

bool SelectBankbook(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TBankbookRecord& record)
{
    return bankbookPicker()(prompt, filter.Text(), findText, alwaysShow, record);
}

bool SelectCreditCard(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TCreditCardRecord& record)
{
    TCreditCardRecord fresh;
    fresh.PKId = pickId<TfrmSelectCard>(PickerKind::CreditCard, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0 || !TdmBLL::GetCreditCardRecord(fresh))
        return false;
    record = fresh;
    return true;
}

bool SelectInOutAccount(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                        TInOutAccount& record)
{
    TInOutAccount fresh;
    fresh.PKId = pickId<TfrmSelectInOutAccount>(PickerKind::InOutAccount, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0)
        return false;
    TdmBLL::GetInOutAccountRecord(fresh);
    record = fresh;
    return true;
}

bool SelectInOutGroup(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      QString& group)
{
    const int64_t id = pickId<TfrmSelectInoutAccountGroup>(PickerKind::InOutGroup, prompt, filter, findText, alwaysShow);
    if (id == 0)
        return false;
    TInOutAccount account;
    account.PKId = id;
    TdmBLL::GetInOutAccountRecord(account);
    group = account.GroupName;
    return true;
}

bool SelectNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                TNoteRecord& record)
{
    TNoteRecord fresh;
    fresh.PKId = pickId<TfrmSelectNote>(PickerKind::Note, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0 || !TdmBLL::GetNoteRecord(fresh))
        return false;
    fresh.LoadedPKId = fresh.PKId;
    record = fresh;
    return true;
}

bool SelectOwnedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                     TNoteRecord& record)
{
    return SelectNote(prompt,
                      joined(filter, QStringLiteral("(owned <> 0) and (cleared = 0) and (dishonored = 0) and (discounted = 0)")),
                      findText, alwaysShow, record);
}

bool SelectIssuedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TNoteRecord& record)
{
    return SelectNote(
        prompt, joined(filter, QStringLiteral("(selfpublished <> 0) and (cleared = 0) and (dishonored = 0) and (discounted = 0)")),
        findText, alwaysShow, record);
}
