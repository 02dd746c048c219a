#include "data/Rights.h"

#include "data/Notifier.h"

int UseSecureMode = 0;
QHash<QString, QString> UserRights;

namespace {

bool granted(int rightId)
{
    if (UseSecureMode == 0)
        return true;
    if (UserRights.value(QStringLiteral("ADMIN")) == u"Y")
        return true;
    return UserRights.value(QString::number(rightId)) == u"Y"; // a missing line is refused
}

} // namespace

bool NoPermission(int rightId, bool silent)
{
    if (granted(rightId))
        return false;
    if (!silent)
        AppNotifier().Show(QString(), QStringLiteral("해당 항목에 대한 권한이 없습니다. (%1)").arg(rightId),
                           Notifier::Icon::Warning);
    return true;
}

bool HasPermission(int rightId, bool silent)
{
    if (granted(rightId))
        return true;
    if (!silent)
        AppNotifier().Show(QString(), QStringLiteral("해당 항목에 대한 권한이 없습니다."), Notifier::Icon::Warning);
    return false;
}
