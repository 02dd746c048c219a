#pragma once

#include "shell/NewCompanyWizard.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QRadioButton;

// "사업장 마감": asks for the month to close and what becomes of the later vouchers, then runs
// the closing (data/Closing.h) and shows its log and where the old file was kept.
class TfrmCloseWizard : public NotebookWizard
{
    Q_OBJECT
public:
    explicit TfrmCloseWizard(QWidget* parent = nullptr);

    // The run of the fourth page.
    void RunClose();
    // "yyyy-mm-dd" of the chosen month's last day; "" when the year or month is not chosen.
    QString CloseDate() const;

    QComboBox* eCloseYear;
    QComboBox* eCloseMonth;
    QRadioButton* chkCopyTrsAfterCloseDate;
    QRadioButton* chkDeleteTrsAfterCloseDate;
    QLabel* StaticText1;
    QProgressBar* ProgressBar;
    QLabel* Label20;

protected:
    void pageShown(int page) override;
};

// The menu entry "사업장 마감..." after its right: shows the wizard and opens the business place
// again once the run has closed the connection, however the wizard ends.
void ShowCloseWizard();
