/*
 * Gives the price windows their common shape: the constructor takes the finished report window and
 * hides what a price list has no use for, and a free function supplies the item columns their
 * queries share. The base constructor has to run first, because the menus examined here are the
 * ones it built.
 */
#include "masters/PriceWindow.h"

#include <QMenu>
#include <QMenuBar>

TPriceReportWindow::TPriceReportWindow(TReportDescription description, QWidget* parent)
    : TReportWindow(std::move(description), parent)
{
    // A price list has neither total rows nor vouchers behind its rows.
    actTrackSource->setVisible(false);
    // Only the menu named N2 loses entries, and only submenus that are empty at this moment.
    // mnuFields is spared even when empty. The test runs once, so a submenu filled after
    // construction stays hidden.
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            for (QAction* entry : menu->actions())
                if (entry->menu() && entry->menu() != mnuFields && entry->menu()->actions().isEmpty() &&
                    menu->objectName() == QStringLiteral("N2"))
                    entry->setVisible(false);
        }
    }
}

std::vector<ReportColumn> PriceItemColumns()
{
    return {{QStringLiteral("ItemId"), ColumnType::Integer, NumberFormat::Whole},
            {QStringLiteral("Alias"), ColumnType::Text},
            {QStringLiteral("ItemName"), ColumnType::Text},
            {QStringLiteral("SubItemName"), ColumnType::Text},
            {QStringLiteral("ShortName"), ColumnType::Text}};
}
