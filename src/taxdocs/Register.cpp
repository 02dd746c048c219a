#include "taxdocs/Register.h"

#include "shell/Targets.h"
#include "taxdocs/PublishTaxBill.h"

void RegisterTaxDocWindows()
{
    // The dispatch has tested the right already; each call opens another window.
    RegisterTargetOpener(kTaxBillListRight, [] { (new TfrmPublishTaxBill)->show(); });
}
