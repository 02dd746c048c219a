#pragma once

// Registers the stock windows with the main window's dispatcher: the cost recalculation
// wizard (980101). The whole-database recalculation of the hidden data-management entry is
// ShowRecalcAllStockValues (ConfirmRecalcStockValueAll.h).
void RegisterStockWindows();
