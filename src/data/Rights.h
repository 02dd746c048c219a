#pragma once

#include <QHash>
#include <QString>

// The logged-in user's rights. Rights are tested only while UseSecureMode is not 0.
extern int UseSecureMode;
// "ADMIN" -> the user's Admin value; for a user who is not an administrator, each right id in
// decimal -> "Y" or "N". Filled by the login.
extern QHash<QString, QString> UserRights;

// True when the current user lacks the right; tells the user so unless silent.
bool NoPermission(int rightId, bool silent = false);
// The same test with the opposite result and the short refusal text.
bool HasPermission(int rightId, bool silent = false);
