#pragma once

#include <QHash>
#include <QString>

// The logged-in user's rights. Rights are tested only while UseSecureMode is not 0.
extern int UseSecureMode;
// "ADMIN" -> the user's Admin value; for a user who is not an administrator, each right id in
// decimal -> "Y" or "N". Filled by the login.
extern QHash<QString, QString> UserRights;

// The logged-in user and the built-in administrator (the chmod row with EmpId 0). The two
// password variables hold the stored hashes, never a password.
extern QString CurrentUserId;
extern QString CurrentUserPassword;
extern QString DefaultAdminUserId;
extern QString DefaultAdminPassword;

// Checks the user ID and password against chmod and loads the user's rights. An empty user ID
// or password, a row whose employee is gone (EmpId below 0, or no such employee; the
// administrator's row, EmpId 0, names none) and a wrong password all give false with no right held.
// Makes the built-in administrator row when the database has none; it cannot log in until it
// is given a user ID and password.
bool Login(const QString& userId, const QString& password);

// True when the current user lacks the right; tells the user so unless silent.
bool NoPermission(int rightId, bool silent = false);
// The same test with the opposite result and the short refusal text.
bool HasPermission(int rightId, bool silent = false);
