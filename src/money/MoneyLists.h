#pragma once

#include "money/MoneyMasters.h"

#include "masters/MasterList.h"

// The lists of the money masters: bank accounts (1030), credit cards (1060) and income/expense
// accounts (1050), each a description on the master list. Delete-all-shown keeps system rows
// and takes each account's opening balance with it.
TMasterListDescription MoneyListDescription(MoneyMaster master);

class TfrmMoneyMasterList : public TfrmMasterList
{
    Q_OBJECT
public:
    TfrmMoneyMasterList(MoneyMaster master, QWidget* parent);

protected:
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;

private:
    MoneyMaster m_master;
};

// One class per list: a list opens once.
class TfrmBankbookMain : public TfrmMoneyMasterList
{
    Q_OBJECT
public:
    explicit TfrmBankbookMain(QWidget* parent = nullptr) : TfrmMoneyMasterList(MoneyMaster::Bankbook, parent) {}
};

class TfrmCreditCardMain : public TfrmMoneyMasterList
{
    Q_OBJECT
public:
    explicit TfrmCreditCardMain(QWidget* parent = nullptr) : TfrmMoneyMasterList(MoneyMaster::CreditCard, parent) {}
};

class TfrmInOutAccountMain : public TfrmMoneyMasterList
{
    Q_OBJECT
public:
    explicit TfrmInOutAccountMain(QWidget* parent = nullptr) : TfrmMoneyMasterList(MoneyMaster::InOutAccount, parent) {}
};

void ShowBankbookMain();
void ShowCreditCardMain();
void ShowInOutAccountMain();

// Installs the list openers (1030, 1050, 1060) and the record openers of the editors.
void RegisterMoneyWindows();
