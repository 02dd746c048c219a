#pragma once

#include <QString>

class QFont;

// The installed Korean faces: the gothic of windows and print, its fixed-width cut, the serif.
enum class KoreanFace { Gothic, GothicCoding, Myeongjo };
// Empty when no face of that kind is installed.
QString KoreanFamily(KoreanFace face);

// A fixed-width font with Korean glyphs of the same width for logs (the system's fixed font
// when none is installed).
QFont KoreanFixedFont();

// The application's font and style: one Korean face for Hangul and Latin alike (the fallback
// for Hangul would otherwise sit beside a larger Latin face), and sort markers that point up
// for an ascending column whatever the platform style draws. Once per process.
void InstallShellLooks();

// Qt's own texts ("확인", "취소", the file dialog's) in Korean from the Qt translations installed on
// the machine, and Qt's own file dialogs wide enough for their Korean columns. Once per process.
void InstallQtKoreanTexts();
