#pragma once

#include "vouchers/VoucherWindow.h"

#include "data/BLL.h"

class QMenu;
class QVBoxLayout;

// The income/expense voucher window (kind 50, "기타입출금"): date, account, related item, the
// settlement lines, the account's figures and the memo over one voucher document. Modeless, one
// window per voucher; deleted from the journal, never here.
class TfrmInOutEditor : public TVoucherWindow
{
    Q_OBJECT
public:
    TfrmInOutEditor();

    // Applies a chosen account or related item (the pickers end here).
    void ChooseAccount(const TInOutAccount& account);
    void ChooseRelated(int64_t id, const QString& alias, const QString& name, Money noteFaceValue = Money());

    const TInOutAccount& Account() const { return m_account; }
    int SlipKind() const { return m_slipKind; }

    QLineEdit* eInOutAccount;
    QToolButton* btnFindInOutAccount;
    QLineEdit* eRef;
    QToolButton* btnFindRef;
    QLabel* lblLastTransact;
    QLabel* lblMonthlyTotal;
    QLabel* lblYearlyTotal;
    QLabel* lblCashOnHand;
    QMenu* PopupMenu1;
    QAction* actSelectInOutAccount;
    QAction* actSelectRef;

protected:
    void showLoaded() override;
    void showNewDocument() override;
    // The voucher's amount is the sum of its settlement lines, kept in the document as they change.
    void showTotals() override;
    std::array<int, 4> settlementKinds() const override;
    bool unsavedOnClose() override;
    void showSaved() override;

private:
    void buildHeader(QVBoxLayout* top);
    void buildBody(QVBoxLayout* top);
    void buildKeys();
    void showAll();
    void showAccountInfo();
    // The account's state without touching the account box (typing there keeps its text).
    void takeAccount(const TInOutAccount& account);
    void markRelatedBox();
    void selectAccount();
    void selectRelated();
    void showRelatedReport(int which);

    TInOutAccount m_account;
    int m_slipKind = 0;
};

TfrmInOutEditor* ShowInOutEditor(int64_t transactId, const QDate& date = QDate());
// The voucher opener of kind 50.
void RegisterInOutEditor();

inline constexpr int kInOutVoucherRight = 50;
inline const QString kInOutEditorCaption = QStringLiteral("입출금전표");
