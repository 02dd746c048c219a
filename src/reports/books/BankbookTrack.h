#pragma once

#include "data/BLL.h"
#include "reports/common/ReportWindow.h"

#include <QDate>

class QDateEdit;
class QLineEdit;
class QToolButton;

// "계좌입출금명세서": the movements of one bank account with the running balance.
class TfrmBankbookTrack : public TReportWindow
{
    Q_OBJECT
public:
    TfrmBankbookTrack();

    QDate DateFrom;
    QDate DateTo;
    TBankbookRecord Account;

protected:
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
    bool ReadyToBuild() override;
};

class TfrmBankbookTrackCondition : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmBankbookTrackCondition(QWidget* parent = nullptr);

    QDate DateFrom;
    QDate DateTo;
    TBankbookRecord Account;
    QDateEdit* eDateFrom;
    QDateEdit* eDateTo;
    QLineEdit* eBankbook;
    QToolButton* btnFindBankbook;

    void btnFindBankbookClick();

protected:
    void showEvent(QShowEvent* event) override;
};

TfrmBankbookTrack* ShowBankbookTrack();
TfrmBankbookTrack* ShowBankbookTrackForBankbook(int64_t bankbookId);

inline constexpr int kBankbookTrackRight = 80101;
inline const QString kChooseAccountMessage = QStringLiteral("은행계좌를 선택하세요.");
