#pragma once

#include "money/SettlementList.h"
#include "trade/rules/VoucherDocument.h"
#include "trade/rules/VoucherPanels.h"

#include "masters/Pickers.h"

#include <QDate>
#include <QWidget>

#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What a receipt or payment window says; what it does is its kind's traits row.
struct TMoneyVoucherTexts
{
    QString Caption;      // "수금 전표": the window title before the business place's name
    QString CloseCaption; // "수금전표": the close question and the save's messages
    QString Header;       // "외상대 수금"
    QString DateCaption, PartnerCaption, EmployeeCaption, DiscountCaption, PanelCaption, PanelHint, BalanceCaption;
    QString PartnerPrompt;
    PickerFilter PartnerFilter;
    QString EmployeePrompt;
    int HelpContext;
    std::vector<std::pair<QString, int>> Related; // caption and report target, opened for the partner
};

// A receipt or payment: money against a partner's open balance, settlement lines only, over one
// voucher document. The settlement list is the one of every voucher window.
class TMoneyVoucherEditor : public QWidget
{
    Q_OBJECT
public:
    TMoneyVoucherEditor(int kind, TMoneyVoucherTexts texts);
    ~TMoneyVoucherEditor() override;

    // Loads the voucher (0: a new one dated `date`, today when invalid) and shows the window.
    void Open(int64_t transactId, const QDate& date);
    // The whole voucher in one transaction; on failure the user is told and every entry stays.
    bool SaveSlip();
    bool SaveAndNew();
    // The close question is asked when the header, the discount or a settlement line differs
    // from what is stored (a new voucher always).
    bool Pending() const;

    TVoucherDocument& Document() { return *m_doc; }

    bool CloseWithoutAsking = false;
    QDate DefaultDate;

    QDateEdit* eTransactDate;
    QLineEdit* eCustomer;
    QToolButton* btnFindCustomer;
    QLineEdit* eInCharge;
    QToolButton* btnFindInCharge;
    QLabel* lblTransactId;
    TSettlementList* ePayment;
    QLineEdit* eDiscount;
    QLabel* lblPayment;
    QLabel* lblCustomerInfoPhone;
    QLabel* lblCustomerInfoLastTransact;
    QLabel* lblCustomerInfoTotalCredit;
    QLabel* lblCustomerInfoCreditLimit;
    QLabel* lblCash;
    QLabel* lblBank;
    QLabel* lblNote;
    QLabel* lblCard;
    QLabel* Label35;
    QLabel* lblRelated;
    QPushButton* btnSaveNew;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    QAction* actSelectCustomer;
    QAction* actSelectInCharge;
    QAction* actAppendCash;
    QAction* actAppendBank;
    QAction* actAppendNote;
    QAction* actAppendCard;
    QAction* actModifyPayment;
    QAction* actDeletePayment;
    QAction* actSaveAndClose;
    QAction* actEditMemo;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    void showDocument();
    void showTotals();
    void showCustomerInfo();
    void selectCustomer();
    void selectInCharge();
    void applyDiscount();
    void appendSettlement(int kind);
    void modifySettlement();
    void deleteSettlement();
    void editMemo();

    int m_kind;
    TMoneyVoucherTexts m_texts;
    std::unique_ptr<TVoucherDocument> m_doc;
    TPartnerInfo m_partner;
    int64_t m_customerTag = 0;
    int64_t m_inChargeTag = 0;
    bool m_loading = false;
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
TfrmReceiveEditor* ShowReceiveEditor(int64_t transactId);
TfrmReceiveEditor* ShowReceiveEditorOnDate(int64_t transactId, const QDate& date);
TfrmPayEditor* ShowPayEditor(int64_t transactId);
TfrmPayEditor* ShowPayEditorOnDate(int64_t transactId, const QDate& date);
