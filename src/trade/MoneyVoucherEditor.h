#pragma once

#include "vouchers/VoucherWindow.h"

#include <QDate>

#include <utility>
#include <vector>

// What a receipt or payment window says; what it does is its kind's traits row. Caption is the
// window title ("수금 전표"), Title the close question's and the save's ("수금전표").
struct TMoneyVoucherTexts : TVoucherWindowTexts
{
    QString DiscountCaption, PanelCaption, PanelHint, BalanceCaption;
    int HelpContext;
    std::vector<std::pair<QString, int>> Related; // caption and report target, opened for the partner
};

// A receipt or payment: money against a partner's open balance, settlement lines only, over one
// voucher document.
class TMoneyVoucherEditor : public TVoucherWindow
{
    Q_OBJECT
public:
    TMoneyVoucherEditor(int kind, TMoneyVoucherTexts texts);
    ~TMoneyVoucherEditor() override;

    // The close question is asked when the header, the discount or a settlement line differs
    // from what is stored (a new voucher always).
    bool Pending() const;

protected:
    void showLoaded() override { showDocument(); }
    void showNewDocument() override;
    void showTotals() override;
    void showCustomerInfo() override;
    void choosePartner(const TBusiPartRecord& partner) override;
    bool unsavedOnClose() override;
    void showSaved() override;
    bool readyToSave() override;

private:
    void buildWindow();
    void showDocument();

    TMoneyVoucherTexts m_texts;
};

// "외상대 수금" (kind 30) and "외상대 지급" (kind 40).
class TfrmReceiveEditor : public TMoneyVoucherEditor
{
    Q_OBJECT
public:
    TfrmReceiveEditor();
};

class TfrmPayEditor : public TMoneyVoucherEditor
{
    Q_OBJECT
public:
    TfrmPayEditor();
};

// The openers, behind rights 30 and 40: the voucher with that id, or a new one (id 0) dated today
// or on `date`. The window, or nullptr when nothing opened.
TfrmReceiveEditor* ShowReceiveEditor(int64_t transactId, const QDate& date = QDate());
TfrmPayEditor* ShowPayEditor(int64_t transactId, const QDate& date = QDate());
