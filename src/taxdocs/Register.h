#pragma once

// Installs the openers of the tax-bill windows.
void RegisterTaxDocWindows();
