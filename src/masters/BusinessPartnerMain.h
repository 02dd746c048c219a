/*
 * Declares the partner list window, which adapts the shared master list through a description and
 * its own new, edit and delete steps.
 */
#pragma once

#include "masters/MasterList.h"

// The partner list "거래처정보" (target 1010).
class TfrmBusinessPartnerMain : public TfrmMasterList
{
    Q_OBJECT
public:
    explicit TfrmBusinessPartnerMain(QWidget* parent = nullptr);

protected:
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
};

void ShowBusinessPartnerMain();
TMasterListDescription BusinessPartnerListDescription();
