#pragma once

// Installs the openers of every subsystem's reports and windows, after the shell's defaults:
// what the program does at start and what a test does that opens windows the way the program does.
void RegisterSubsystemWindows();
