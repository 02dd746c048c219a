/*
 * Loads, saves and deletes employees together with what hangs on them: the login row in chmod and
 * the copies of their name in other tables. SaveEmployee hands the master table a callback, and
 * that callback updates the copied names and then calls writeLogin with the row's id. Saves
 * compare the edited values with those the window showed, so callers must keep both sets. Both
 * delete paths share one helper that removes the login and clears the partners' reference.
 */
#include "masters/EmployeeRules.h"

#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/PasswordHash.h"
#include "data/Permissions.h"

namespace {

// Works in three steps: refuse a user ID held by another employee, make sure a chmod row exists,
// then update only the columns that need it. The ID check comes first, so a refused login leaves
// chmod as it was.
void writeLogin(int64_t employeeId, const TUserLoginEdit& edit)
{
    const TUserLogin& login = edit.Login;
    // A blank user ID skips the check, so more than one employee may be without one. The query
    // leaves out the employee's own row, or saving an unchanged ID would be refused.
    if (!login.UserId.trimmed().isEmpty()) {
        const int64_t taken = QueryIntegerDef(
            TSQLStatement("select count(*) from chmod where userid=:u: and empid<>:e:")
                .SetString("u", login.UserId)
                .SetInt64("e", employeeId),
            0);
        if (taken > 0)
            throw AppError(kUserIdTaken);
    }

    // Taken before the insert and not refreshed after it: for a row just created it stays false,
    // which makes the tests below write the user ID, admin flag and every right over the
    // placeholder values.
    const bool exists = QueryIntegerDef(
                            TSQLStatement("select count(*) from chmod where empid=:e:").SetInt64("e", employeeId), 0) > 0;
    if (!exists)
        ExecSQL(TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (:e:, '', '', 'N')")
                    .SetInt64("e", employeeId));

    // One statement for the row: the column names come from the catalogue, the values are bound.
    // Over a stored row only what the page changed is written: a right another workstation
    // granted or revoked meanwhile, and this page did not touch, stays.
    const auto yn = [](bool on) { return on ? QStringLiteral("Y") : QStringLiteral("N"); };
    // The assignments and their bound values grow side by side, and the statement text is added at
    // the end. With only the admin flag changed and a new password typed, the text becomes "update
    // chmod set admin=:admin:, passwd=:passwd: where empid=:empid:".
    QStringList sets;
    TSQLStatement sql;
    if (!exists || login.UserId != edit.Shown.UserId) {
        sets << QStringLiteral("userid=:userid:");
        sql.SetString("userid", login.UserId);
    }
    if (!exists || login.Admin != edit.Shown.Admin) {
        sets << QStringLiteral("admin=:admin:");
        sql.SetString("admin", yn(login.Admin));
    }
    for (const TPermissionRecord& right : PermissionTable()) {
        const bool on = login.Rights.value(right.Id, false);
        // A right is skipped only when the page had shown it with this same value. One shown as
        // granted and still granted is left out, one now revoked is written as 'N', and one absent
        // from Shown is written whatever its value.
        if (exists && edit.Shown.Rights.contains(right.Id) && edit.Shown.Rights.value(right.Id) == on)
            continue;
        const QString column = PermissionColumn(right.Id);
        // The column name doubles as the parameter name, which gives each right a placeholder of
        // its own.
        sets << QStringLiteral("%1=:%1:").arg(column);
        sql.SetString(column, yn(on));
    }
    if (!edit.NewPassword.isEmpty()) {
        sets << QStringLiteral("passwd=:passwd:");
        sql.SetString("passwd", HashPassword(edit.NewPassword));
    }
    // Without an assignment the update would read "set where", which is not valid SQL.
    if (sets.isEmpty())
        return;
    sql.Add(QStringLiteral("update chmod set %1 where empid=:empid:").arg(sets.join(QStringLiteral(", "))));
    sql.SetInt64("empid", employeeId);
    ExecSQL(sql);
}

// SaveEmployee builds this map for both the edited and the shown employee, so the two sets have
// the same keys. PKId is left out because Post takes it separately.
TFieldValues employeeValues(const TEmployee& e)
{
    // Empty boxes are written as empty text, never NULL, so the picker's search finds the row.
    return {
        {QStringLiteral("Alias"), e.Alias},         {QStringLiteral("FullName"), e.FullName},
        {QStringLiteral("SSN"), e.SSN},             {QStringLiteral("ZipCode"), e.ZipCode},
        {QStringLiteral("Address1"), e.Address1},   {QStringLiteral("Address2"), e.Address2},
        {QStringLiteral("HomePhone"), e.HomePhone}, {QStringLiteral("CellPhone"), e.CellPhone},
        {QStringLiteral("HireDate"), e.HireDate},   {QStringLiteral("DivisionName"), e.DivisionName},
    };
}

} // namespace

QStringList EmployeeCodes(const TMasterTable& table)
{
    QStringList codes = ColumnTexts(table, QStringLiteral("Alias"));
    codes.sort(Qt::CaseInsensitive);
    return codes;
}

QStringList DivisionNames(const TMasterTable& table)
{
    return SortedUnique(ColumnTexts(table, QStringLiteral("DivisionName")));
}

bool LoginLacksPassword(int64_t employeeId)
{
    const TUserLogin login = LoadUserLogin(employeeId);
    // An employee without a chmod row, or with a blank user ID, gives false: there is no login
    // that could lack a password.
    return login.Exists && !login.UserId.trimmed().isEmpty() && !login.HasPassword;
}

TUserLogin LoadUserLogin(int64_t employeeId)
{
    TUserLogin login;
    // The defaults go in before the row is read, so an employee without a login returns with
    // Exists false and a complete set of rights.
    for (const TPermissionRecord& right : PermissionTable())
        login.Rights.insert(right.Id, right.Value == u"Y");
    DataSet ds = OpenDataSet(TSQLStatement("select * from chmod where empid=:e:").SetInt64("e", employeeId));
    if (ds.Eof())
        return login;
    login.Exists = true;
    login.UserId = ds.AsString("UserId");
    login.HasPassword = !ds.AsString("Passwd").isEmpty();
    login.Admin = ds.AsString("Admin") == u"Y";
    for (const TPermissionRecord& right : PermissionTable()) {
        const QString column = PermissionColumn(right.Id);
        // A right whose column the row lacks keeps the default set above.
        if (ds.HasField(column))
            login.Rights[right.Id] = ds.AsString(column) == u"Y";
    }
    return login;
}

TMasterTableSpec EmployeeTableSpec()
{
    TMasterTableSpec spec;
    spec.Table = QStringLiteral("Employee");
    spec.Select = QStringLiteral("select * from employee");
    spec.Labels = {{QStringLiteral("pkid"), QStringLiteral("PKId")},
                   {QStringLiteral("alias"), QStringLiteral("코드")},
                   {QStringLiteral("fullname"), QStringLiteral("성명")},
                   {QStringLiteral("ssn"), QStringLiteral("주민등록번호")},
                   {QStringLiteral("zipcode"), QStringLiteral("우편번호")},
                   {QStringLiteral("address1"), QStringLiteral("주소1")},
                   {QStringLiteral("address2"), QStringLiteral("주소2")},
                   {QStringLiteral("homephone"), QStringLiteral("전화번호")},
                   {QStringLiteral("cellphone"), QStringLiteral("휴대전화번호")},
                   {QStringLiteral("hiredate"), QStringLiteral("입사일")},
                   {QStringLiteral("divisionname"), QStringLiteral("소속부서")}};
    return spec;
}

// The reverse of employeeValues: a field added to one needs adding to the other, or it is shown
// without being saved or saved from an empty value.
TEmployee EmployeeOfRow(const TMasterTable& t, int row)
{
    TEmployee e;
    e.PKId = t.RowId(row);
    e.Alias = t.Text(row, QStringLiteral("Alias"));
    e.FullName = t.Text(row, QStringLiteral("FullName"));
    e.SSN = t.Text(row, QStringLiteral("SSN"));
    e.ZipCode = t.Text(row, QStringLiteral("ZipCode"));
    e.Address1 = t.Text(row, QStringLiteral("Address1"));
    e.Address2 = t.Text(row, QStringLiteral("Address2"));
    e.HomePhone = t.Text(row, QStringLiteral("HomePhone"));
    e.CellPhone = t.Text(row, QStringLiteral("CellPhone"));
    e.HireDate = t.Text(row, QStringLiteral("HireDate"));
    e.DivisionName = t.Text(row, QStringLiteral("DivisionName"));
    return e;
}

void SaveEmployee(TMasterTable& table, TEmployee& e, const TEmployee& shown, const TUserLoginEdit* login)
{
    const bool isNew = e.PKId <= 0;
    const QString& oldName = shown.FullName;
    // PKId is assigned only once Post has returned. If Post or the callback throws, a new employee
    // keeps its old PKId and the next attempt is again an insert; the callback therefore takes the
    // id as its argument.
    e.PKId = table.Post(isNew ? 0 : e.PKId, employeeValues(e), employeeValues(shown), [&](int64_t id) {
        // A name differing only in case is a change too: the copies compare without the
        // columns' case folding.
        if (e.FullName != oldName && !(isNew && e.FullName.isEmpty())) {
            // The null test is needed because comparing NULL with <> does not yield true, so rows
            // without a name would be passed over. Rows that already hold the exact name are not
            // rewritten.
            ExecSQL(TSQLStatement("update transactlog set inchargename=:n: where inchargeid=:id: and "
                                  "(inchargename is null or inchargename<>:n: collate binary)")
                        .SetString("n", e.FullName)
                        .SetInt64("id", id));
            ExecSQL(TSQLStatement("update receivepay2 set refname=:n:, refalias=:a: where reftype=2 and refid=:id: "
                                  "and (refname is null or refname<>:n: collate binary or refalias is null or "
                                  "refalias<>:a: collate binary)")
                        .SetString("n", e.FullName)
                        .SetString("a", e.Alias)
                        .SetInt64("id", id));
        }
        // A null login leaves chmod untouched. A taken user ID throws here, after the name copies
        // were updated, so those updates depend on the shared transaction to be undone.
        if (login)
            writeLogin(id, *login);
    });
}

namespace {

// What goes with a deleted employee, in the delete's transaction: its login, which would still let
// its holder in, and its place as partners' salesman, which every new voucher to those partners
// would otherwise copy and the save refuse. Vouchers keep the id and name they were stored with.
void deleteWhatNamesEmployee(int64_t employeeId)
{
    ExecSQL(TSQLStatement("delete from chmod where empid=:id:").SetInt64("id", employeeId));
    ExecSQL(TSQLStatement("update busipart set inchargeid=0 where inchargeid=:id:").SetInt64("id", employeeId));
}

} // namespace

void DeleteEmployeeRow(TMasterTable& table, int64_t employeeId)
{
    table.Delete(employeeId, [employeeId] { deleteWhatNamesEmployee(employeeId); });
}

int DeleteShownEmployees(TMasterTable& table)
{
    // The ids arrive as one list and each gets the same clean-up as a single delete.
    return table.DeleteAllShown([](const std::vector<int64_t>& ids) {
        for (const int64_t id : ids)
            deleteWhatNamesEmployee(id);
    });
}
