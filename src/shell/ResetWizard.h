#pragma once

#include "shell/NewCompanyWizard.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "사업장 자료삭제 마법사": empties the open business place's vouchers, or all its data, on an
// exclusive connection of its own; counters restart at 1.
class TfrmResetWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmResetWizard(QWidget* parent = nullptr);

    void btnNextClick();
    void btnPrevClick();
    void btnCancelClick();
    // The run of the deletion page.
    void RunReset();
    int PageIndex() const;
    bool ConnectionClosed() const { return m_connectionClosed; }
    const QStringList& LogLines() const { return m_log.Lines(); }

    QStackedWidget* Notebook;
    QRadioButton* eDeleteTrsOnly;
    QRadioButton* eDeleteAll;
    QLabel* StaticText1;
    QPlainTextEdit* Memo1;
    QProgressBar* ProgressBar;
    QPushButton* btnPrev;
    QPushButton* btnNext;
    QPushButton* btnCancel;

public slots:
    void reject() override;

private:
    void setPage(int page);
    void setButtons(bool enabled);

    WizardMemo m_log;
    bool m_running = false;
    bool m_connectionClosed = false;
};

// The menu entry "사업장 자료삭제..." after its right: shows the wizard and opens the current
// business place again once its run has closed the connection, however it ends.
void ShowResetWizard();
