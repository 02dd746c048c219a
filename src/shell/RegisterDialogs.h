#pragma once

// Installs the shell's own setting dialogs: the own-business editor (1070, also the first
// run's), the options dialog (2010) and its mail page for the main window's mail menu. Part
// of InstallShellDefaults.
void RegisterShellDialogs();
