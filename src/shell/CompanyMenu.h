#pragma once

// The main window's business-place entries: the data-folder picker used by the open and switch
// sequences, the shortcut manager, and the new-business-place (970101) and data-deletion
// (970103) wizards, each followed by opening a business place. Call once at start-up, after
// InstallShellDefaults.
void RegisterBusinessPlaceWindows();
