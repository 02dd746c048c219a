#pragma once

#include "masters/PriceRules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// "단가조정": scales the stored per-customer sale prices of a range of customers and items by
// a percentage.
class TfrmPrcAdjust : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrcAdjust(QWidget* parent = nullptr);

    TPrcAdjustRange Range;

    // "확인": checks the rate, asks, adjusts in one transaction and closes; a refused rate, a
    // No or a failure leaves the dialog open.
    void btnOkClick();
    void SelectCustFrom();
    void SelectCustTo();
    void SelectItemFrom();
    void SelectItemTo();

    QLineEdit* eAdjustRate;
    QLineEdit* eCustFrom;
    QLineEdit* eCustTo;
    QLineEdit* eItemFrom;
    QLineEdit* eItemTo;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QLabel* lblProgress;
    QProgressBar* ProgressBar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setWorking(bool working);
    bool m_working = false;
};

// Behind right 980102: the dialog, modal.
void ShowPrcAdjust();

inline constexpr int kPrcAdjustRight = 980102;
inline const QString kPrcAdjustCaption = QStringLiteral("단가조정");
inline const QString kPrcAdjustBadRate = QStringLiteral("조정율이 올바르지 않습니다. 다시 입력하세요.");
inline const QString kPrcAdjustConfirm = QStringLiteral("선택한 업체에 대해 단가조정을 실행하시겠습니까?");
inline const QString kPrcAdjustListing = QStringLiteral("거래처 목록을 작성하고 있습니다.");
inline const QString kPrcAdjustDone = QStringLiteral("작업을 완료하였습니다.");
inline const QString kPrcAdjustFailed =
    QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.\r\n단가는 하나도 바뀌지 않았습니다.\r\n\r\n%1");
