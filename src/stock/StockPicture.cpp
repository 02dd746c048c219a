#include "stock/StockPicture.h"

#include <QString>

// A resource file inside a static library has to be registered by hand, from the global
// namespace.
static void registerStockResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(stock);
        return true;
    }();
    (void)done;
}

QPixmap StockWizardPicture()
{
    registerStockResources();
    return QPixmap(QStringLiteral(":/stock/StockWizard.png"));
}
