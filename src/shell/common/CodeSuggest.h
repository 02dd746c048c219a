#pragma once

#include <QString>
#include <QStringList>

class QLineEdit;
class QListWidget;

// Fills the suggestion list under a master editor's code field while the user types: the
// status line ("(사용가능한 코드입니다)" or "(중복되는 코드입니다)") and the next free codes. A
// read-only field changes nothing; the list shows only while it has lines.
void SuggestCodes(const QString& typed, const QStringList& existing, const QString& stored, QListWidget* list,
                  QLineEdit* field);
