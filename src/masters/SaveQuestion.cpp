/*
 * Asks whether unsaved changes should be kept, and reports a save that failed. An editor calls
 * SaveBeforeLeaving with its own save function; that function can end with ShowSaveFailure, whose
 * false travels back as "do not leave".
 */
#include "masters/SaveQuestion.h"

#include "data/Errors.h"
#include "data/Notifier.h"


TSaveAnswer AskSaveChanges(QWidget* /*parent: the notifier's box sits on the active window*/, const QString& caption)
{
    switch (AppNotifier().AskYesNoCancel(caption, kSaveChangesQuestion)) {
    case Notifier::Answer::Yes: return TSaveAnswer::Yes;
    case Notifier::Answer::No: return TSaveAnswer::No;
    // Cancel shares the final return, so an answer other than Yes or No keeps the editor open.
    case Notifier::Answer::Cancel: break;
    }
    return TSaveAnswer::Cancel;
}

bool SaveBeforeLeaving(QWidget* parent, const QString& caption, bool pending, const std::function<bool()>& save)
{
    if (!pending)
        return true;
    switch (AskSaveChanges(parent, caption)) {
    case TSaveAnswer::Cancel: return false;
    // The result of save decides: a failed save counts like Cancel, and the changes are not lost.
    case TSaveAnswer::Yes: return save();
    case TSaveAnswer::No: return true;
    }
    return true;
}

bool ShowSaveFailure(const QString& caption, const std::exception& error)
{
    // DbError is tested before AppError, because an error that is both would otherwise be shown
    // without the general save message in front.
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        AppNotifier().Show(caption, kSaveFailed + QStringLiteral("\n") + db->message(), Notifier::Icon::Error);
    else if (const auto* app = dynamic_cast<const AppError*>(&error))
        AppNotifier().Show(caption, app->message(), Notifier::Icon::Error);
    else
        AppNotifier().Show(caption, kSaveFailed + QStringLiteral("\n") + UserMessage(error), Notifier::Icon::Error);
    return false;
}
