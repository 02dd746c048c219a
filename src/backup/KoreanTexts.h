#pragma once

// Qt's own texts (the folder dialog, standard buttons) in Korean, from the Qt translations
// installed on the machine, and the Korean locale as the program's default, so the dates and
// numbers Qt writes are Korean whatever the desktop's language. False when the translations are
// not installed; the program then still runs (with the Korean locale), and its message boxes
// name their buttons themselves.
bool InstallKoreanQtTexts();
