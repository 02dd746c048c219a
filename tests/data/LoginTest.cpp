/*
 * Exercises Login and the permission checks on a TestDatabase whose users addUser creates. Login
 * fills the global UserRights, which NoPermission and HasPermission then consult while
 * UseSecureMode is on. Because these globals outlive a test, SecureMode switches the mode on for a
 * scope and clears up at its end.
 */
#include "FakeWaitClock.h"
#include "TestSupport.h"

#include "data/Errors.h"
#include "data/PasswordHash.h"
#include "data/Permissions.h"
#include "data/Rights.h"
#include "data/Settings.h"

#include <gtest/gtest.h>

// It is inline so that other test sources can hold the same definition without a clash at link
// time.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

// A login of an employee (made here when empId names none yet; 0 is the administrator's row).
void addUser(int empId, const QString& userId, const QString& password, const QString& admin,
             const QHash<QString, QString>& rights = {})
{
    if (empId > 0)
        ExecSQL(TSQLStatement("insert or ignore into employee (pkid, fullname) values (:e:, :u:)")
                    .SetInt64("e", empId)
                    .SetString("u", userId));
    ExecSQL(TSQLStatement("insert into chmod (EmpId, UserId, Passwd, Admin) values (:e:, :u:, :p:, :a:)")
                .SetInt64("e", empId)
                .SetString("u", userId)
                .SetString("p", HashPassword(password))
                .SetString("a", admin));
    // A column name cannot be a bound parameter, so the key goes into the SQL text and has to name
    // an existing column such as F1010; the value is bound. The row must already be inserted for
    // the update to find it.
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        ExecSQL(TSQLStatement(QStringLiteral("update chmod set [%1]=:v: where EmpId=:e:").arg(it.key()))
                    .SetString("v", it.value())
                    .SetInt64("e", empId));
}

// Its destructor also empties UserRights, so a login does not carry over into the next test.
struct SecureMode
{
    SecureMode() { UseSecureMode = 1; }
    ~SecureMode()
    {
        UseSecureMode = 0;
        UserRights.clear();
    }
};

} // namespace

TEST(Login, ChecksHashedPasswordsAndRefusesEmptyOrHiddenUsers)
{
    TestDatabase place;
    SecureMode secure;
    addUser(1, "kim", "pw-1", "N", {{"F1010", "Y"}});
    addUser(2, "o'neil", "it's me", "N");
    addUser(-1, "hidden", "secret", "Y");

    struct Case
    {
        QString user;
        QString password;
        bool ok;
    } cases[] = {
        {"kim", "pw-1", true},       {"KIM", "pw-1", true},       {"kim", "PW-1", false},
        {"kim", "", false},          {"", "pw-1", false},         {"   ", "pw-1", false},
        {"o'neil", "it's me", true}, {"kim' or '1'='1", "x", false}, {"hidden", "secret", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Login(c.user, c.password), c.ok) << c.user.toStdString() << " / " << c.password.toStdString();
        // Checked after each attempt, because a refused login must also drop the rights of the
        // successful one before it, as when "kim" with "PW-1" follows "KIM" with "pw-1".
        EXPECT_EQ(UserRights.isEmpty(), !c.ok);
    }
    // The stored password is a hash, never the text.
    const QString stored = QueryString("select Passwd from chmod where EmpId=1");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_FALSE(stored.contains("pw-1"));
}

TEST(Login, FirstLoginMakesAnAdministratorRowThatCannotLogIn)
{
    TestDatabase place;
    SecureMode secure;
    addUser(1, "kim", "pw-1", "N");
    ASSERT_TRUE(Login("kim", "pw-1"));
    EXPECT_EQ(CurrentUserId, "kim");
    // Joining the columns also shows that the empty ones are not null: in SQL a null operand would
    // make the whole text null.
    EXPECT_EQ(QueryString("select UserId || '|' || Passwd || '|' || Admin from chmod where EmpId=0"), "||Y");
    EXPECT_TRUE(DefaultAdminUserId.isEmpty());
    // These are the very values stored in the new row, so a plain comparison would let them in.
    EXPECT_FALSE(Login("", ""));
    EXPECT_FALSE(Login("", "x"));
    // A second login finds the row and takes its values.
    ExecSQL("update chmod set UserId='boss' where EmpId=0");
    ASSERT_TRUE(Login("kim", "pw-1"));
    EXPECT_EQ(DefaultAdminUserId, "boss");
    EXPECT_EQ(QueryInteger("select count(*) from chmod where EmpId=0"), 1);
}

// The first login writes the administrator row after reading the users: another workstation
// that holds the turn for a moment makes it wait, and the row is written.
TEST(Login, TheFirstLoginWaitsForAnotherWorkstationsSave)
{
    TestDatabase place;
    SecureMode secure;
    addUser(1, "kim", "pw-1", "N");
    FakeWaitClock clock;
    // The wait is measured on the fake clock, whose time must have reached 100 by the end for the
    // login to have waited.
    SaveUnderWayElsewhere other(place.file(), clock, 100);
    try {
        EXPECT_TRUE(Login("kim", "pw-1"));
    } catch (const AppError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    EXPECT_GE(clock.NowMs(), 100);
    EXPECT_EQ(QueryInteger("select count(*) from chmod where EmpId=0"), 1);
}

TEST(Rights, RefusalsFollowTheLoggedInUser)
{
    TestDatabase place;
    RecordingNotifier notices;
    // The clerk's rights come from the columns, while the boss has an N that the administrator
    // flag must override.
    addUser(1, "clerk", "pw", "N", {{"F1010", "Y"}, {"F1020", "N"}});
    addUser(2, "boss", "pw2", "Y", {{"F1010", "N"}});

    // Secure mode off: everything passes, even ids not in the catalogue, and nothing is shown.
    for (int id : {1010, 1020, 123456})
        EXPECT_FALSE(NoPermission(id));
    EXPECT_TRUE(notices.notices.empty());

    SecureMode secure;
    ASSERT_TRUE(Login("clerk", "pw"));
    EXPECT_FALSE(NoPermission(1010));
    // With true as second argument the refusal is silent, as the still empty list of notices
    // shows.
    EXPECT_TRUE(NoPermission(1020, true));
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_TRUE(NoPermission(123456)); // no column for it: refused
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].caption, "");
    EXPECT_EQ(notices.notices[0].text, "해당 항목에 대한 권한이 없습니다. (123456)");
    EXPECT_EQ(notices.notices[0].icon, Notifier::Icon::Warning);
    EXPECT_FALSE(HasPermission(1020));
    EXPECT_EQ(notices.notices.back().text, "해당 항목에 대한 권한이 없습니다.");
    // A normal user gets an entry for each row of the permission table and one more; an
    // administrator, below, gets just one entry.
    EXPECT_EQ(UserRights.size(), 1 + int(PermissionTable().size()));

    ASSERT_TRUE(Login("boss", "pw2"));
    for (int id : {1010, 1020, 970103, 123456})
        EXPECT_FALSE(NoPermission(id, true));
    EXPECT_EQ(UserRights.size(), 1);

    EXPECT_FALSE(Login("boss", "wrong"));
    // Refused although the boss could open it a moment ago: the failed login took those rights
    // away.
    EXPECT_TRUE(NoPermission(1010, true));
}
