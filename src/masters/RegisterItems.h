#pragma once

// Installs the item and employee lists and editors in the dispatcher, the quick search and the
// pickers' related menus. Once at start-up.
void RegisterItemAndEmployeeWindows();
