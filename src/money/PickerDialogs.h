/*
 * Declares the pickers of the money books as thin subclasses of TfrmSelectMaster. The base holds
 * the query and the dialog's widgets; the subclasses add menu actions and override what editing,
 * adding and the enabled state mean for their kind of row. The group and note pickers only select.
 */
#pragma once

#include "masters/PickerWindows.h"

// The picker dialogs of the money books, on the shared picker dialog.
class TfrmSelectBankbook : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectBankbook(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;

    // The actions are created in the constructor and owned by the dialog; these pointers are not
    // to be deleted or used after it closes for good.
    QAction* actNewBankbook;
    QAction* actEditBankbook;
    QAction* mnuBankbookTrack;
    QAction* mnuBankbookSummary;

protected:
    void EditCurrent() override;
    void NewRow() override;
};

class TfrmSelectCard : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectCard(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;

    QAction* actNewCard;
    QAction* actEditCard;

protected:
    void EditCurrent() override;
    void NewRow() override;
};

class TfrmSelectInOutAccount : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectInOutAccount(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;

    QAction* actNewAccount;
    QAction* actEditAccount;

protected:
    void EditCurrent() override;
    void NewRow() override;
};

class TfrmSelectInoutAccountGroup : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectInoutAccountGroup(PickerQuery* query, QWidget* parent = nullptr);

protected:
    // Empty on purpose of the class: a call through the base leaves the groups untouched.
    void EditCurrent() override {}
    void NewRow() override {}
};

class TfrmSelectNote : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectNote(PickerQuery* query, QWidget* parent = nullptr);

protected:
    void EditCurrent() override {}
    void NewRow() override {}
};
