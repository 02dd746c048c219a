#pragma once

#include "data/Money.h"

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class TVoucherDocument;

// "매출단가조정": the percentage by which the unit prices of the chosen lines are lowered.
class TfrmAdjustSalePrice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAdjustSalePrice(QWidget* parent = nullptr);

    QLabel* lblPrompt;
    QLineEdit* Edit1;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // The typed rate; a text that is no number is refused with a message and the dialog stays.
    void Confirm();
    Money Rate() const { return m_rate; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Money m_rate;
};

// True when the user gave a rate other than 0 (a negative rate raises the prices).
bool AskPriceDiscountRate(QWidget* parent, Money& rate);

// "할인율 적용" on the voucher: asks the rate and adjusts the current line and the selected
// lines (indexes into doc.Lines(), each once). True when a line changed.
bool AdjustSalePrices(QWidget* parent, TVoucherDocument& doc, int current, const std::vector<int>& selected);

inline const QString kAdjustSalePriceCaption = QStringLiteral("매출단가조정");
inline const QString kBadDiscountRate = QStringLiteral("할인율이 올바르지 않습니다. 다시 입력하세요.");
