#pragma once

// Makes the locale Qt takes for the system's Korean, whatever the desktop's language. Qt's own
// file dialogs date their files in that locale (not in the program's default), and Qt reads it
// from the environment once, at its first use: so this is called first thing in main, before
// the application object exists. The C library's locale, which the application object sets from
// the environment, stays the desktop's.
void PreferKoreanSystemLocale();
