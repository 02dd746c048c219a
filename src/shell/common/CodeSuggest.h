#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Fills the suggestion list under a master editor's code field while the user types: the
// status line ("(사용가능한 코드입니다)" or "(중복되는 코드입니다)") and the next free codes. A
// read-only field changes nothing; the list shows only while it has lines.
// The list's height in pixels: five rows of the item height at most, else 13 a line, plus 7.
int SuggestionListHeight(int lines, int itemHeight);

void SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored, QListWidget* list,
                  QLineEdit* field);
