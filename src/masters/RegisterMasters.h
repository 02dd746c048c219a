#pragma once

// Installs the partner list, the partner editor and the pickers in the dispatcher, the quick
// search and the windows of other subsystems that choose master rows. Once at start-up.
void RegisterMasterWindows();
