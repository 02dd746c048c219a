/*
 * Binds numeric target codes, and the assembly voucher kind, to callables that open the stock
 * windows. The active window is looked up inside the lambda, so the wizard's parent is whichever
 * window is active when the opener runs, not at registration.
 */
#include "stock/Register.h"

#include "data/BLL.h"
#include "shell/CompanyMenu.h"
#include "shell/Targets.h"
#include "stock/CloseWizard.h"
#include "stock/AssemblyEditor.h"
#include "stock/CarryOverWindows.h"
#include "stock/InvAdjust.h"
#include "stock/StockValueCalcWizard.h"

#include <QApplication>

void RegisterStockWindows()
{
    RegisterTargetOpener(980101, [] { ShowStockValueCalcWizard(QApplication::activeWindow()); });
    RegisterTargetOpener(970102, [] { RunPlaceWizard(ShowCloseWizard); });
    RegisterTargetOpener(4106, [] { ShowInvAdjust(); });
    RegisterTargetOpener(4101, [] { ShowItemTransfer(); });
    RegisterTargetOpener(4102, [] { ShowCreditDebtTransfer(); });
    RegisterTargetOpener(4103, [] { ShowBankbookTransfer(); });
    RegisterTargetOpener(4104, [] { ShowCashTransfer(); });
    RegisterTargetOpener(4105, [] { ShowNoteTransfer(); });
    RegisterTargetOpener(4107, [] { ShowReceivePayEtcTransfer(); });
    TdmBLL::RegisterVoucherOpener(VoucherEditor::Assembly, [](int64_t transactId, const QDate& date) {
        // A positive id edits that existing voucher and ignores the date; zero or less starts a
        // new one on the date.
        if (transactId > 0)
            EditAssembly(transactId);
        else
            NewAssembly(date);
    });
}
