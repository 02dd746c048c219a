#include "masters/SaveQuestion.h"

#include "data/Errors.h"
#include "data/Notifier.h"

#include <QMessageBox>

namespace {
std::function<TSaveAnswer(const QString&)>& answerer()
{
    static std::function<TSaveAnswer(const QString&)> f;
    return f;
}
} // namespace

TSaveAnswer AskSaveChanges(QWidget* parent, const QString& caption)
{
    if (answerer())
        return answerer()(caption);
    switch (QMessageBox::question(parent, caption, kSaveChangesQuestion,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes: return TSaveAnswer::Yes;
    case QMessageBox::No: return TSaveAnswer::No;
    default: return TSaveAnswer::Cancel;
    }
}

bool SaveBeforeLeaving(QWidget* parent, const QString& caption, bool pending, const std::function<bool()>& save)
{
    if (!pending)
        return true;
    switch (AskSaveChanges(parent, caption)) {
    case TSaveAnswer::Cancel: return false;
    case TSaveAnswer::Yes: return save();
    case TSaveAnswer::No: return true;
    }
    return true;
}

void SetSaveChangesAnswerer(std::function<TSaveAnswer(const QString&)> f)
{
    answerer() = std::move(f);
}

bool ShowSaveFailure(const QString& caption, const std::exception& error)
{
    if (const auto* db = dynamic_cast<const DbError*>(&error))
        AppNotifier().Show(caption, kSaveFailed + QStringLiteral("\n") + db->message(), Notifier::Icon::Error);
    else if (const auto* app = dynamic_cast<const AppError*>(&error))
        AppNotifier().Show(caption, app->message(), Notifier::Icon::Error);
    else
        AppNotifier().Show(caption, kSaveFailed + QStringLiteral("\n") + QString::fromLocal8Bit(error.what()),
                           Notifier::Icon::Error);
    return false;
}
