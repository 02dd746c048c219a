#pragma once

#include "money/SettlementEditor.h"
#include "money/SettlementRules.h"

class QDateEdit;

// The card line: the card, the receipt's details kept in the 60-character card text, and the
// amount plus the fee at the line's rate.
class TfrmCardEditor : public TfrmSettlementEditor
{
    Q_OBJECT
public:
    TfrmCardEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed);

    QLineEdit* eCreditCard;
    QToolButton* btnFindCreditCard;
    QLineEdit* eInstallmentMonth;
    QLineEdit* eApprovalNumber;
    QLineEdit* eMemberName;
    QDateEdit* eDate;
    QLineEdit* eFeeRate;

    int64_t CardId() const { return m_cardId; }
    Money CardRate() const { return m_cardRate; }
    void btnFindCreditCardClick();

protected:
    bool saveLine() override;
    void f12In(QWidget* field) override;

private:
    TVoucherDocument& m_doc;
    int64_t m_key;
    int64_t m_cardId = 0;
    Money m_cardRate;
};
