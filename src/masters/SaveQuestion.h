#pragma once

#include <QString>

#include <functional>

class QWidget;

// "변경된 내용을 저장하시겠습니까?" with Yes, No and Cancel, asked through the notifier by the
// editors before they close or move to another row with unsaved changes.
enum class TSaveAnswer { Yes, No, Cancel };
TSaveAnswer AskSaveChanges(QWidget* parent, const QString& caption);
// Before an editor closes or moves to another row: with changes pending, asks and on Yes runs save.
// False when the user cancelled or the save did not go through; the editor then stays as it is.
bool SaveBeforeLeaving(QWidget* parent, const QString& caption, bool pending, const std::function<bool()>& save);

inline const QString kSaveChangesQuestion = QStringLiteral("변경된 내용을 저장하시겠습니까?");
inline const QString kSaveFailed = QStringLiteral("자료를 저장하는 중 오류가 발생하였습니다.");

// Shows a failed save: the rule's own message, or for a database failure the save message
// followed by the database's. Returns false so callers can end with it.
bool ShowSaveFailure(const QString& caption, const std::exception& error);
