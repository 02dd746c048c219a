#pragma once

// Registers the openers of the price windows (70101, 70201, 70301, 980102) and the quick-search
// links to the price lists of one partner or item with the main window's dispatcher.
void RegisterPriceWindows();
