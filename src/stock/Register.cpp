#include "stock/Register.h"

#include "shell/Targets.h"
#include "stock/StockValueCalcWizard.h"

#include <QApplication>

void RegisterStockWindows()
{
    RegisterTargetOpener(980101, [] { ShowStockValueCalcWizard(QApplication::activeWindow()); });
}
