#pragma once

#include "data/BLL.h"
#include "masters/MasterTable.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

// An employee's login and rights: the chmod row with its EmpId. The stored password is never
// read back; only whether there is one.
struct TUserLogin
{
    bool Exists = false;
    QString UserId;
    bool HasPassword = false;
    bool Admin = false;
    QHash<int, bool> Rights; // right id -> granted
};

// What the rights page hands the save: the login as edited, as the page showed it when loaded
// or last saved, and the password typed (empty keeps the stored one).
struct TUserLoginEdit
{
    TUserLogin Login;
    TUserLogin Shown;
    QString NewPassword;
};

// Every non-empty code of the table's rows (whatever its filter), sorted, for the proposals.
QStringList EmployeeCodes(const TMasterTable& table);
// The distinct non-empty division names, sorted, each once whatever its case.
QStringList DivisionNames(const TMasterTable& table);

// The chmod row of the employee; rights not in the row take the catalogue's defaults.
TUserLogin LoadUserLogin(int64_t employeeId);

// True when the employee's login has a user ID but no stored password: a login that cannot be
// used (an empty password is never accepted).
bool LoginLacksPassword(int64_t employeeId);

// The employee table as the list and the editor hold it.
TMasterTableSpec EmployeeTableSpec();
TEmployee EmployeeOfRow(const TMasterTable& table, int row);

// Writes the employee through the table (a new row when PKId is 0; it then receives its id)
// in one transaction with what goes with it: a change of the name from the one shown is copied
// into the vouchers and money-journal rows that name the employee, and, when login is given, the
// chmod row is written. Of a stored row and login only what differs from what the window showed
// is written, so another workstation's change of another field or right stays. Raises AppError
// (nothing written) on a user ID another employee uses.
void SaveEmployee(TMasterTable& table, TEmployee& employee, const TEmployee& shown, const TUserLoginEdit* login);

// Deletes the employee and its chmod row in one transaction, in which the partners whose salesman
// it was are left without one; vouchers keep the employee's id and name.
void DeleteEmployeeRow(TMasterTable& table, int64_t employeeId);
// Deletes every employee the list shows the same way, in one transaction; returns how many.
int DeleteShownEmployees(TMasterTable& table);

inline const QString kLoginWithoutPassword =
    QStringLiteral("아이디에 암호가 없어 이 사원은 로그인할 수 없습니다. 로그인하려면 암호를 입력하세요.");
inline const QString kUserIdTaken = QStringLiteral("다른 사원이 이미 사용하는 아이디입니다. 다른 아이디를 입력하세요.");
