#pragma once

#include "shell/NewCompanyWizard.h"

class QLabel;
class QProgressBar;
class QRadioButton;

// "사업장 자료삭제 마법사": empties the open business place's vouchers, or all its data, on an
// exclusive connection of its own; counters restart at 1.
class TfrmResetWizard : public NotebookWizard
{
    Q_OBJECT
public:
    explicit TfrmResetWizard(QWidget* parent = nullptr);

    // The run of the deletion page.
    void RunReset();

    QRadioButton* eDeleteTrsOnly;
    QRadioButton* eDeleteAll;
    QLabel* StaticText1;
    QProgressBar* ProgressBar;

protected:
    void pageShown(int page) override;
};

// The menu entry "사업장 자료삭제..." after its right: shows the wizard and opens the current
// business place again once its run has closed the connection, however it ends.
void ShowResetWizard();
