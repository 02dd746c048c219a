#pragma once

#include "money/MoneyMasters.h"

#include "masters/Pickers.h"

#include "data/BLL.h"
#include "data/MoneyJournal.h"

#include <QString>

#include <functional>

// The pickers of the money books: bank accounts, credit cards, income/expense accounts and their
// groups, notes. Arguments and result as the master pickers (prompt, filter, find text, always
// show, record): without always show one matching row is taken at once and none gives false;
// otherwise the dialog decides. On false the record is untouched; on true it is replaced whole.
// Their "new" and "edit" entries test the right of the list (1030, 1060, 1050).
bool SelectBankbook(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TBankbookRecord& record);
bool SelectCreditCard(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TCreditCardRecord& record);
bool SelectInOutAccount(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                        TInOutAccount& record);
// The group name of the accounts; each name once, in name order.
bool SelectInOutGroup(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      QString& group);
// The account groups of the receivable and payable kinds (1 to 4), each once in name order
// ("계정 찾기"). The second leaves out the two note groups and lists a group once per related type
// of its accounts, handing back that type too (1 partner, 2 employee, 3 card, 4 note, 0 none).
// The filter is one of the picker filters over inoutaccount's columns.
bool SelectReceivePayEtcAcc(const QString& prompt, const PickerFilter& filter, const QString& findText,
                            bool alwaysShow, QString& group);
bool SelectReceivePayEtcAcc2(const QString& prompt, const PickerFilter& filter, const QString& findText,
                             bool alwaysShow, QString& group, int& refType);
// Their statements: groupname, reftype, reftypetext (the second's alone has the type columns).
TSQLStatement ReceivePayEtcGroupStatement(const PickerFilter& filter, const QString& findText, bool perRefType);
bool SelectNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                TNoteRecord& record);
// Open notes the business holds, or open notes it issued itself.
bool SelectOwnedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                     TNoteRecord& record);
bool SelectIssuedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TNoteRecord& record);

// The bank account as the settlement dialogs show it: "bank, account number".
QString BankbookDisplayText(const TBankbookRecord& record);


