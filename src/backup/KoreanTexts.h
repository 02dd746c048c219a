#pragma once

// Qt's own texts (the folder dialog, standard buttons) in Korean, from the Qt translations
// installed on the machine, the folder dialog wide enough for its Korean columns, and the Korean locale
// as the program's default, so the dates and numbers Qt writes are Korean whatever the desktop's
// language. False when the translations are not installed; the program then still runs (with the
// Korean locale), and its message boxes name their buttons themselves.
bool InstallKoreanQtTexts();

// The locale Qt takes for the system's in Korean, for the dates of Qt's own file dialogs: Qt
// reads it from the environment once, so this comes first in main, before the application
// object (which sets the C library's locale from the unchanged environment).
void MakeSystemLocaleKorean();
