#pragma once

#include "money/SettlementList.h"
#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;

class QMenu;
class QPushButton;
class QToolButton;

// The income/expense voucher window (kind 50, "기타입출금"): date, account, related item, the
// settlement lines, the account's figures and the memo over one voucher document. Modeless, one
// window per voucher; deleted from the journal, never here.
class TfrmInOutEditor : public QWidget
{
public:
    TfrmInOutEditor();

    // Loads the voucher (0: a new one dated `date`, today when invalid).
    void Open(int64_t transactId, const QDate& date);
    // Writes the voucher; a failure is shown and leaves the window as it was. True when saved.
    bool SaveSlip();
    // Saves and starts a blank voucher dated like the one just saved.
    void SaveAndNew();
    // Applies a chosen account or related item (the pickers end here).
    void ChooseAccount(const TInOutAccount& account);
    void ChooseRelated(int64_t id, const QString& alias, const QString& name, Money noteFaceValue = Money());

    TVoucherDocument& Document() { return m_doc; }
    const TInOutAccount& Account() const { return m_account; }
    int SlipKind() const { return m_slipKind; }

    QDateEdit* eTransactDate;
    QLineEdit* eInOutAccount;
    QToolButton* btnFindInOutAccount;
    QLineEdit* eRef;
    QToolButton* btnFindRef;
    TSettlementList* ePayment;
    QPushButton* lblCash;
    QPushButton* lblBank;
    QPushButton* lblNote;
    QPushButton* lblCard;
    QLabel* lblPayment;
    QLabel* lblLastTransact;
    QLabel* lblMonthlyTotal;
    QLabel* lblYearlyTotal;
    QLabel* lblCashOnHand;
    QLabel* lblTransactId;
    QPushButton* Label35;
    QPushButton* lblRelated;
    QPushButton* btnSave;
    QPushButton* btnSaveNew;
    QPushButton* btnCancel;
    QMenu* PopupMenu1;
    QAction* actAppendCash;
    QAction* actAppendBank;
    QAction* actAppendNote;
    QAction* actAppendCard;
    QAction* actModifyPayment;
    QAction* actDeletePayment;
    QAction* actSaveAndClose;
    QAction* actEditMemo;
    QAction* actSelectInOutAccount;
    QAction* actSelectRef;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load(int64_t transactId, const QDate& date);
    void showAll();
    void showPayments();
    void calcPaymentTotal();
    void showAccountInfo();
    void appendPayment(int action);
    void modifyPayment();
    void deletePayment();
    void selectAccount();
    void selectRelated();
    void showRelatedReport(int which);

    TVoucherDocument m_doc;
    TInOutAccount m_account;
    int m_slipKind = 0;
    bool m_cancelled = false;
    bool m_showing = false;
};

TfrmInOutEditor* ShowInOutEditor(int64_t transactId);
TfrmInOutEditor* ShowInOutEditorOnDate(int64_t transactId, const QDate& date);
// The voucher opener of kind 50.
void RegisterInOutEditor();

inline constexpr int kInOutVoucherRight = 50;
inline const QString kInOutEditorCaption = QStringLiteral("입출금전표");
