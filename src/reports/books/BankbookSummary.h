#pragma once

#include "data/BLL.h"
#include "reports/common/ReportWindow.h"

#include <QDate>

class QDateEdit;
class QLineEdit;
class QToolButton;

// "계좌별잔고현황": the balance of every bank account on a day.
class TfrmBankbookSummary : public TReportWindow
{
    Q_OBJECT
public:
    TfrmBankbookSummary();

    QDate DateTo;
    TBankbookRecord BankbookFrom;
    TBankbookRecord BankbookTo;

protected:
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
    void TrackSource(int storeRow) override;
};

class TfrmBankbookSummaryCondition : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmBankbookSummaryCondition(QWidget* parent = nullptr);

    QDate DateTo;
    TBankbookRecord BankbookFrom;
    TBankbookRecord BankbookTo;
    QDateEdit* eDateTo;
    QLineEdit* eBankbookFrom;
    QLineEdit* eBankbookTo;
    QToolButton* btnFindBankbookFrom;
    QToolButton* btnFindBankbookTo;

    void btnFindBankbookFromClick();
    void btnFindBankbookToClick();

protected:
    void showEvent(QShowEvent* event) override;
};

TfrmBankbookSummary* ShowBankbookSummary();
TfrmBankbookSummary* ShowBankbookSummaryForBankbook(int64_t bankbookId);

inline constexpr int kBankbookSummaryRight = 80201;
