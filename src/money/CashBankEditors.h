#pragma once

#include "money/SettlementEditor.h"
#include "money/SettlementRules.h"

// The cash line: kind and amount.
class TfrmCashEditor : public TfrmSettlementEditor
{
    Q_OBJECT
public:
    TfrmCashEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed);

    QAction* mnuCashOnHand;
    QAction* mnuCashTrack;

protected:
    bool saveLine() override;

private:
    TVoucherDocument& m_doc;
    int64_t m_key;
};

// The bank line: the account drawn on and the account paid into, laid out by the kind (a free
// text for the partner's account of 213 and 214).
class TfrmBankEditor : public TfrmSettlementEditor
{
    Q_OBJECT
public:
    TfrmBankEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed);

    QLabel* lblBankbookOut;
    QLineEdit* eBankbookOut;
    QToolButton* btnFindBankbookOut;
    QLabel* lblBankbookIn;
    QLineEdit* eBankbookIn;
    QToolButton* btnFindBankbookIn;
    QAction* mnuBankbookTrack;
    QAction* mnuBankbookSummary;
    QAction* mnuInternetBanking;

    int64_t OutId() const { return m_outId; }
    int64_t InId() const { return m_inId; }
    void btnFindBankbookOutClick();
    void btnFindBankbookInClick();
    // The account the related commands use: paid into for 211 and 213, drawn on otherwise.
    int64_t RelevantAccount() const;

protected:
    bool saveLine() override;
    void kindChanged(int kind) override;
    bool enterIn(QWidget* field) override;
    void f12In(QWidget* field) override;

private:
    // Fills a box: the text first, then the id.
    void fill(QLineEdit* box, int64_t& id, const QString& text, int64_t newId);
    bool pick(const QString& prompt, const QString& findText, bool alwaysShow, QLineEdit* box, int64_t& id);
    QString outSearchText() const;
    // Marks the boxes that must hold a chosen account under the kind; the others are free.
    void markAccountBoxes(int kind);

    TVoucherDocument& m_doc;
    int64_t m_key;
    int64_t m_outId = 0;
    int64_t m_inId = 0;
};
