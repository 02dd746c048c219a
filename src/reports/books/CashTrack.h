#pragma once

#include "reports/common/ReportWindow.h"

#include <QDate>

class QDateEdit;

// "현금출납장": every cash movement of a period with the running balance.
class TfrmCashTrack : public TReportWindow
{
    Q_OBJECT
public:
    TfrmCashTrack();

    QDate DateFrom;
    QDate DateTo;

protected:
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
};

// The period dialog of the cash book (also the overall status window's).
class TfrmCashTrackCondition : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmCashTrackCondition(QWidget* parent = nullptr);

    QDate DateFrom;
    QDate DateTo;
    QDateEdit* eDateFrom;
    QDateEdit* eDateTo;

protected:
    void showEvent(QShowEvent* event) override;
};

TfrmCashTrack* ShowCashTrack();
TfrmCashTrack* ShowCashTrackForPeriod(const QDate& dateFrom, const QDate& dateTo);

inline constexpr int kCashTrackRight = 60101;
