/*
 * Adapts the shared voucher editor to purchases: the constructor hands over the purchase kind and
 * renames the inherited widgets, the overrides supply the purchase's last-trades list and focus
 * option, and the opener passes right 20 on.
 */
#include "trade/PurchaseEditor.h"

#include "reports/trade/LastTrades.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"

#include "data/Rights.h"
#include "data/Settings.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

TfrmPurchaseEditor::TfrmPurchaseEditor() : TVoucherEditor(kPurchaseVoucher)
{
    // These widgets exist already, made by the base class under its sale names. Members keep those
    // names in code; only a lookup by object name sees the purchase ones.
    setObjectName(QStringLiteral("frmPurchaseEditor"));
    SetHelpContext(this, 6002);
    SaleItemView->setObjectName(QStringLiteral("PurchaseItemView"));
    actNewSaleItem->setObjectName(QStringLiteral("actNewPurchaseItem"));
    actEditSaleItem->setObjectName(QStringLiteral("actEditPurchaseItem"));
    actDeleteSaleItem->setObjectName(QStringLiteral("actDeletePurchaseItem"));
    actSelectCustomer->setObjectName(QStringLiteral("actSelectSupplier"));
    eCustomer->setObjectName(QStringLiteral("eSupplier"));
    btnFindCustomer->setObjectName(QStringLiteral("btnFindSupplier"));
    eSaleCost->setObjectName(QStringLiteral("ePurchaseCost"));
}

void TfrmPurchaseEditor::showLastOfItems(int64_t partnerId)
{
    ShowLastPurchaseOfItems(partnerId);
}

int TfrmPurchaseEditor::autoFocusOption() const
{
    return BarcodePurchaseAutoFocus;
}

TfrmPurchaseEditor* ShowPurchaseEditor(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmPurchaseEditor>(kPurchaseVoucherRight, transactId, date);
}
