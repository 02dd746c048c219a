#pragma once

// Installs the openers of the sale and purchase windows.
void RegisterTradeWindows();
