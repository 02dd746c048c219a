#include "data/Rights.h"

#include "data/Dbacc.h"
#include "data/Notifier.h"
#include "data/PasswordHash.h"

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

QString CurrentUserId;
QString CurrentUserPassword;
QString DefaultAdminUserId;
QString DefaultAdminPassword;

bool Login(const QString& userId, const QString& password)
{
    UserRights.clear();
    if (userId.trimmed().isEmpty() || password.isEmpty())
        return false;

    bool found = false;
    {
        // Left at the matching row, the read of the users ends here: the write below must not wait
        // for its turn with it open. (The administrator row's read has ended when it finds none.)
        // A login counts only while its employee exists (one deleted before its login went with it,
        // or on another workstation); the administrator's row names no employee.
        DataSet ds = OpenDataSet(TSQLStatement("select * from chmod where UserId=:u: and (EmpId=0 or EmpId in "
                                               "(select pkid from employee)) order by EmpId")
                                     .SetString("u", userId));
        // Columns by position: EmpId, UserId, Passwd, Admin, then one column per right.
        for (; !ds.Eof(); ds.Next()) {
            if (!VerifyPassword(ds.AsString(2), password))
                continue;
            found = true;
            CurrentUserId = ds.AsString(1);
            CurrentUserPassword = ds.AsString(2);
            const QString admin = ds.AsString(3);
            UserRights.insert(QStringLiteral("ADMIN"), admin);
            if (admin != u"Y") {
                for (int i = 4; i < ds.FieldCount(); ++i)
                    UserRights.insert(ds.FieldName(i).toUpper().mid(1), ds.AsString(i));
            }
            break;
        }
    }
    if (!found)
        return false;

    DataSet adminRow = OpenDataSet(TSQLStatement("select UserId, Passwd from chmod where EmpId=0"));
    if (adminRow.Eof()) {
        ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, '', '', 'Y')"));
        DefaultAdminUserId.clear();
        DefaultAdminPassword.clear();
    } else {
        DefaultAdminUserId = adminRow.AsString(0);
        DefaultAdminPassword = adminRow.AsString(1);
    }
    return true;
}
