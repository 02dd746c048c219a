#pragma once

#include <QString>
#include <QStringList>

class QLayout;
class QLineEdit;
class QListWidget;
class QWidget;
class TDropList;

// Fills the suggestion list beside a master editor's code field while the user types: the
// status line ("(사용가능한 코드입니다)" or "(중복되는 코드입니다)") and the next free codes. A
// read-only field changes nothing; the list shows only while it has lines.
// The list's height in pixels: five rows of the item height at most, else 13 a line, plus 7.
int SuggestionListHeight(int lines, int itemHeight);

void SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored, QListWidget* list,
                  QLineEdit* field);

// A code field's proposal list, beside the field: its form keeps the room for it on its right,
// so the list covers none of the fields filled after the code. The window adds CodeListRoom to
// its width, so those fields keep theirs.
TDropList* AddCodeList(QLineEdit* field, QWidget* window, QLayout* form, const char* name);
int CodeListRoom(const QListWidget* list);
