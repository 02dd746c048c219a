#pragma once

// Qt's own texts (the folder dialog, standard buttons) in Korean, from the Qt translations
// installed on the machine. False when they are not installed; the program then still runs,
// and its message boxes name their buttons themselves.
bool InstallKoreanQtTexts();
