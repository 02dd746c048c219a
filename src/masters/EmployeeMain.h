#pragma once

#include "masters/MasterList.h"

// The employee list "사원정보" (target 1040): staff and departments.
class TfrmEmployeeMain : public TfrmMasterList
{
    Q_OBJECT
public:
    explicit TfrmEmployeeMain(QWidget* parent = nullptr);

    // "모든 부서/사원 삭제": every employee shown, with their logins.
    void DeleteAllEmployees();

protected:
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
};

void ShowEmployeeMain();
TMasterListDescription EmployeeListDescription();
