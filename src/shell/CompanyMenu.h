#pragma once

#include <functional>

// The main window's business-place entries: the data-folder picker used by the open and switch
// sequences, the new-place wizard of a start without a place, the shortcut manager, and the
// new-business-place (970101) and data-deletion (970103) wizards, each followed by opening a
// business place. Call once at start-up, after InstallShellDefaults.
void RegisterBusinessPlaceWindows();

// Runs a wizard that rewrites the open business place once every other window is closed (a
// window left open would go on working on the old database), then rebuilds the shortcut menu.
void RunPlaceWizard(const std::function<void()>& show);
