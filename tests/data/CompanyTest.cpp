#include "TestSupport.h"
#include "TestTempFolder.h"
#include "WithoutPrivileges.h"
#include "support/KilledChild.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "data/PlaceChecks.h"
#include "data/Rights.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

QSettings& store()
{
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
    s.sync();
    return s;
}

// A business-place folder with its database, closed again.
void makePlace(const QString& folder, const QString& legalName, int fpDigit, int secureMode)
{
    Database db;
    db.Open(folder + "/default.mdb", OpenMode::Shared, true);
    CreateSchema(db);
    WriteTemplateRows(db);
    ExecSQL(db, TSQLStatement("insert into userinfo (legalname) values (:n:)").SetString("n", legalName));
    ExecSQL(db, TSQLStatement("insert into [option] (name, valuei) values ('AmountFPDigit', :d:), "
                              "('UseSecureMode', :s:)")
                    .SetInt64("d", fpDigit)
                    .SetInt64("s", secureMode));
}

// The process-wide state of one test: no place open, no shortcuts, default callbacks.
struct CleanState
{
    CleanState()
    {
        store().remove("Company");
        store().remove("Database");
        CompanyList.clear();
        ResetSettingsToDefaults();
    }
    ~CleanState()
    {
        ResetPlaceState();
        store().sync();
    }
};

// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> folderBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        files.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// A save into the folder's database, in WAL mode, by a program killed after it committed into the
// log: the log is left beside the database, with its index unless that is taken away.
void saveIntoALog(const QString& folder, const char* sql, bool withoutIndex)
{
    const QByteArray file = QFile::encodeName(folder + "/default.mdb");
    const QByteArray script = QByteArray("pragma journal_mode=wal; pragma wal_autocheckpoint=0; ") + sql;
    ASSERT_TRUE(KilledInAChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            ::raise(SIGKILL);
    }));
    ASSERT_TRUE(QFile::exists(folder + "/default.mdb-wal"));
    if (withoutIndex) {
        ASSERT_TRUE(QFile::remove(folder + "/default.mdb-shm"));
    }
}

const char* const kAnotherProgramsSave = "create table notes (body text); insert into notes values ('x')";

// Another program's database (rollback journal) with the journal its killed save left beside it.
void saveIntoAJournal(const QString& folder)
{
    const QByteArray file = QFile::encodeName(folder + "/default.mdb");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.constData(), &db), SQLITE_OK);
        sqlite3_exec(db, kAnotherProgramsSave, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ASSERT_TRUE(KilledInAChild([&] {
        sqlite3* db = nullptr;
        if (sqlite3_open(file.constData(), &db) == SQLITE_OK &&
            sqlite3_exec(db, "pragma cache_size=2; begin; with recursive n(k) as (select 1 union all select k + 1 "
                             "from n where k < 20000) insert into notes select printf('%0500d', k) from n;",
                         nullptr, nullptr, nullptr) == SQLITE_OK)
            ::raise(SIGKILL);
    }));
    ASSERT_TRUE(QFile::exists(folder + "/default.mdb-journal"));
}

// Another process holding a place's lock file as a restore, a backup or a closing does
// (exclusively), or as another workstation's connection does (shared), until released.
class LockHolder
{
public:
    LockHolder(const QString& folder, int how)
    {
        const QByteArray lock = QFile::encodeName(folder + "/default.ldb");
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(up[0]);
            ::close(down[1]);
            const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
            const char held = fd >= 0 && ::flock(fd, how | LOCK_NB) == 0 ? '1' : '0';
            [[maybe_unused]] auto w = ::write(up[1], &held, 1);
            char c;
            [[maybe_unused]] auto r = ::read(down[0], &c, 1);
            ::_exit(0);
        }
        ::close(up[1]);
        ::close(down[0]);
        m_release = down[1];
        char held = '0';
        m_holds = ::read(up[0], &held, 1) == 1 && held == '1';
        ::close(up[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool Holds() const { return m_holds; }
    void Release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holds = false;
};

// Runs `asked` after each question with named buttons, with the number asked so far.
struct HookedNotifier : RecordingNotifier
{
    std::function<void(size_t)> asked;
    int Choose(const QString& caption, const QString& text, const QStringList& buttons) override
    {
        const int answer = RecordingNotifier::Choose(caption, text, buttons);
        if (asked)
            asked(buttonQuestions.size());
        return answer;
    }
};

} // namespace

TEST(Company, DatabaseSwitchOnTheCommandLine)
{
    struct Case
    {
        QStringList args;
        QString folder;
    } cases[] = {
        {{"database=/srv/a"}, "/srv/a"},
        {{"DATABASE=/srv/B c"}, "/srv/B c"},
        {{"-x", "DataBase=/srv/c", "database=/srv/d"}, "/srv/c"},
        {{"backup", "xdatabase=/srv/e"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDatabaseParam(c.args), c.folder) << c.args.join(' ').toStdString();
}

TEST(Company, AcceptedFoldersAreAbsoluteExistingAndHoldTheDatabase)
{
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString place = dir.path() + "/place";
    QDir().mkpath(place);
    EXPECT_EQ(CheckDataFolder(""), DataFolderState::NotSet);
    EXPECT_EQ(CheckDataFolder(place), DataFolderState::NotFound); // no default.mdb
    makePlace(place, "A", 0, 0);
    EXPECT_EQ(CheckDataFolder(place), DataFolderState::Acceptable);
    EXPECT_EQ(CheckDataFolder(QDir::current().relativeFilePath(place)), DataFolderState::NotAbsolute);
    EXPECT_EQ(CheckDataFolder(place + "/missing"), DataFolderState::NotFound);
    EXPECT_EQ(CheckDataFolder(place + "/default.mdb"), DataFolderState::NotAFolder);
    EXPECT_EQ(DataFolderMessage(DataFolderState::NotAbsolute, "data"),
              "지정한 위치 data 은(는) 전체 경로가 아닙니다. / 또는 ~/ 로 시작하는 전체 경로로 지정하십시오.");
    EXPECT_EQ(DataFolderMessage(DataFolderState::NotAFolder, "/x/default.mdb"),
              "지정한 위치 /x/default.mdb 은(는) 폴더가 아닙니다. 데이터 파일(default.mdb)이 있는 폴더를 지정하십시오.");
    EXPECT_EQ(DataFolderMessage(DataFolderState::NotFound, "/x"), "지정한 위치 /x 에서 데이터를 찾을 수 없습니다.");
    EXPECT_EQ(DataFolderMessage(DataFolderState::NotSet, ""), "데이터원본의 위치가 설정되지 않았습니다.");
    // A file that cannot be read is told so, not only that it cannot be written.
    EXPECT_EQ(DataFolderMessage(DataFolderState::Unreadable, "/x"),
              "지정한 위치 /x 의 데이터 파일은 읽을 수도 쓸 수도 없습니다. 데이터 파일의 권한을 확인하십시오.");
    QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_EQ(CheckDataFolder(place), DataFolderState::ReadOnly);
    QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString file = place + "/default.mdb";
    const QFile::Permissions before = QFile::permissions(file);
    for (const QFile::Permissions mode : {QFile::Permissions(), QFile::Permissions(QFile::WriteOwner)}) {
        QFile::setPermissions(file, mode);
        EXPECT_EQ(CheckDataFolder(place), DataFolderState::Unreadable) << int(mode);
    }
    QFile::setPermissions(file, QFile::ReadOwner);
    EXPECT_EQ(CheckDataFolder(place), DataFolderState::ReadOnly);
    QFile::setPermissions(file, before);
    // A data file that is a link is written where the link leads: the journal goes beside the
    // file there, so a folder there that cannot be written leaves the place read-only, and the
    // notice names that folder.
    const QString linked = dir.path() + "/linked";
    QDir().mkpath(linked);
    ASSERT_TRUE(QFile::link(file, linked + "/default.mdb"));
    EXPECT_EQ(CheckDataFolder(linked), DataFolderState::Acceptable);
    ASSERT_TRUE(QFile::setPermissions(place, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_EQ(CheckDataFolder(linked), DataFolderState::ReadOnly);
    const QFileInfo real(QFileInfo(place).canonicalFilePath());
    EXPECT_EQ(DataFolderMessage(DataFolderState::ReadOnly, linked),
              "지정한 위치 " + linked + " 의 데이터 파일(default.mdb)은 링크를 따라 폴더 " + real.filePath() +
                  " 에 있지만 이 폴더에 쓸 수 없습니다. 이 폴더의 권한(dr-x------, 소유자 " + real.owner() + ", 그룹 " +
                  real.group() + ")을 확인하십시오.");
    ASSERT_TRUE(QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A folder the user cannot read or enter, or one inside a folder they cannot enter, still holds
// the books: the start tells it unreadable, naming the folder that keeps the user out and its
// permissions, never that the data cannot be found. So does a place reached through a symbolic
// link, or whose data file is a link, into a folder the user cannot enter: the link is no missing
// folder, and the folder named is the one on the link's way.
TEST(Company, AFolderTheUserCannotEnterIsToldUnreadableNotMissing)
{
    if (!RunsWithoutPrivileges())
        return;
    CleanState clean;
    RecordingNotifier notices;
    QTemporaryDir dir;
    const QString place = dir.path() + "/place";
    const QString outer = dir.path() + "/outer";
    const QString inner = outer + "/place";
    QDir().mkpath(place);
    QDir().mkpath(inner);
    makePlace(place, "A", 0, 0);
    makePlace(inner, "B", 0, 0);
    // The same place as inner, by a link; and a place whose data file is inner's, by a link.
    const QString linked = dir.path() + "/linked";
    ASSERT_TRUE(QFile::link(inner, linked));
    const QString fileLinked = dir.path() + "/file-linked";
    QDir().mkpath(fileLinked);
    ASSERT_TRUE(QFile::link(inner + "/default.mdb", fileLinked + "/default.mdb"));
    const QFileInfo info(dir.path());
    const QString owner = QString(", 소유자 %1, 그룹 %2").arg(info.owner(), info.group());
    const QFile::Permissions open = QFile::permissions(place);
    const auto itself = [&](const QString& mode, const QString& as = {}) {
        return "지정한 위치 " + (as.isEmpty() ? place : as) + " 의 폴더를 읽거나 열 수 없습니다. 폴더의 권한(" + mode +
               owner + ")을 확인하십시오.";
    };
    const struct
    {
        const char* what;
        QString folder;
        QString closed; // the folder whose mode keeps the user out
        QFile::Permissions mode;
        QString said;
    } cases[] = {
        {"mode 000", place, place, {}, itself("d---------")},
        {"read, not entered", place, place, QFile::ReadOwner | QFile::WriteOwner, itself("drw-------")},
        {"entered, not read", place, place, QFile::WriteOwner | QFile::ExeOwner, itself("d-wx------")},
        // Named as a setting or the command line may give it: still the folder itself, no parent.
        {"mode 000, given with a slash at its end", place + "/", place, {}, itself("d---------", place + "/")},
        {"inside a folder that cannot be entered", inner, outer, QFile::ReadOwner,
         "지정한 위치 " + inner + " 의 상위 폴더 " + outer + " 에 들어갈 수 없습니다. 이 폴더의 권한(dr--------" +
             owner + ")을 확인하십시오."},
        {"through a link into a folder that cannot be entered", linked, outer, QFile::ReadOwner,
         "지정한 위치 " + linked + " 은(는) 링크를 따라 폴더 " + outer +
             " 을(를) 지나야 하지만 이 폴더에 들어갈 수 없습니다. 이 폴더의 권한(dr--------" + owner + ")을 확인하십시오."},
        {"through a link to a folder that cannot be read", linked, inner, QFile::WriteOwner | QFile::ExeOwner,
         itself("d-wx------", linked)},
        {"its data file a link into a folder that cannot be entered", fileLinked, outer, QFile::ReadOwner,
         "지정한 위치 " + fileLinked + " 의 데이터 파일(default.mdb)은 링크를 따라 폴더 " + outer +
             " 을(를) 지나야 하지만 이 폴더에 들어갈 수 없습니다. 이 폴더의 권한(dr--------" + owner + ")을 확인하십시오."},
        // No link: the system takes ".." only from inside the folder the path names before it.
        {"named through a folder that cannot be entered and out of it by ..", outer + "/../place", outer,
         QFile::ReadOwner,
         "지정한 위치 " + outer + "/../place 의 경로에 있는 폴더 " + outer +
             " 에 들어갈 수 없습니다. 이 폴더의 권한(dr--------" + owner + ")을 확인하십시오."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::setPermissions(c.closed, c.mode));
        EXPECT_EQ(DataFolderMessage(CheckDataFolder(c.folder), c.folder), c.said);
        StoreDefaultDatabase(c.folder);
        notices.buttonQuestions.clear();
        notices.pressed = {"종료"};
        EXPECT_FALSE(OpenDatabase());
        ASSERT_EQ(notices.buttonQuestions.size(), 1u);
        EXPECT_EQ(notices.buttonQuestions[0].text, c.said + "\n\n새 사업장을 만들거나 기존 사업장을 선택하십시오.");
        ASSERT_TRUE(QFile::setPermissions(c.closed, open));
        // The books were there all along.
        EXPECT_EQ(CheckDataFolder(c.folder), DataFolderState::Acceptable);
    }
}

TEST(Company, ShortcutNamesAndSlotCompaction)
{
    CleanState clean;
    AddCompany("k1", "Shop", "/srv/1");
    AddCompany("k2", "Shop", "/srv/2");
    AddCompany("k3", "Shop", "/srv/3");
    AddCompany("k9", "Other name", "/srv/2"); // already listed under another name
    AddCompany("k4", "Shop(2)", "/srv/4");
    LoadCompanyList();
    QStringList names;
    for (const TCompanyListItem& i : CompanyList)
        names << i.Name + "=" + i.Path + "#" + i.Key;
    EXPECT_EQ(names, QStringList({"Shop=/srv/1#k1", "Shop(2)=/srv/2#k2", "Shop(3)=/srv/3#k3",
                                  "Shop(2)(2)=/srv/4#k4"}));

    // Slots in use with gaps, one without a path: loading skips it, saving closes the gaps.
    store().remove("Company");
    for (const auto& [slot, name] : {std::pair{0, "A"}, {5, "B"}, {7, "C"}, {9, "D"}}) {
        store().setValue(QString("Company/%1").arg(CompanySlotValueName(slot, "Name")), name);
        if (slot != 9)
            store().setValue(QString("Company/%1").arg(CompanySlotValueName(slot, "Path")), QString("/p/%1").arg(slot));
    }
    store().sync();
    LoadCompanyList();
    ASSERT_EQ(CompanyList.size(), 3);
    SaveCompanyList();
    store().sync();
    for (int slot = 0; slot < kCompanySlotCount; ++slot) {
        const bool filled = slot < 3;
        EXPECT_EQ(store().contains("Company/" + CompanySlotValueName(slot, "Name")), filled) << slot;
        EXPECT_EQ(store().contains("Company/" + CompanySlotValueName(slot, "Path")), filled) << slot;
    }
    EXPECT_EQ(store().value("Company/Company02Path").toString(), "/p/7");
}

TEST(Company, OpenUsesTheStoredFolderExactly)
{
    CleanState clean;
    QTemporaryDir dir;
    makePlace(dir.path(), "가나상사", 2, 0);
    StoreDefaultDatabase(dir.path());
    int opened = 0;
    const int hook = AddAfterOpenHook([&opened] { ++opened; });
    ASSERT_TRUE(OpenDatabase());
    RemoveConnectionHook(hook);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(DataFolder, dir.path());
    EXPECT_EQ(CompanyLegalName, "가나상사");
    EXPECT_EQ(DBConnection().FileName(), dir.path() + "/default.mdb");
    EXPECT_EQ(StoredDefaultDatabase(), dir.path());
}

TEST(Company, OpenWithoutAnAcceptableFolderAsksThePickerThenGivesUp)
{
    CleanState clean;
    RecordingNotifier notices;
    QTemporaryDir dir;
    // No place is where the picker starts: the home folder, not the program's.
    const ScopedHome home(dir.path() + "/home");
    makePlace(dir.path(), "피커상사", 0, 0);
    StoreDefaultDatabase(dir.path() + "/gone");

    QStringList asked;
    CompanyHooks().pickDataFolder = [&](const QString& title, const QString& folder) {
        asked << title + "|" + folder;
        return DataFolderChoice{asked.size() == 1, dir.path(), true};
    };
    notices.pressed = {"기존 사업장 선택"};
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(asked, QStringList{"데이터원본의 위치를 지정하세요.|" + dir.path() + "/home"});
    ASSERT_EQ(notices.buttonQuestions.size(), 1u);
    EXPECT_TRUE(notices.buttonQuestions[0].text.startsWith("지정한 위치 " + dir.path() +
                                                           "/gone 에서 데이터를 찾을 수 없습니다."));
    EXPECT_TRUE(notices.notices.empty());
    // The picked place joined the shortcuts with its new key.
    ASSERT_EQ(CompanyList.size(), 1);
    EXPECT_EQ(CompanyList[0].Name, "피커상사");
    EXPECT_EQ(CompanyList[0].Key, QueryString("select dbkey from [ver]"));
    CloseDatabase();

    // Nothing configured, the picker cancelled (asked again), then the user chose to end: an
    // answer, not a failure, so nothing more is shown.
    store().remove("Database");
    asked.clear();
    notices.buttonQuestions.clear();
    CompanyHooks().pickDataFolder = [&](const QString& title, const QString& folder) {
        asked << title + "|" + folder;
        return DataFolderChoice{};
    };
    notices.pressed = {"기존 사업장 선택", "종료"};
    EXPECT_FALSE(OpenDatabase());
    EXPECT_EQ(asked, QStringList{"데이터원본의 위치를 지정하세요.|" + dir.path() + "/home"});
    ASSERT_EQ(notices.buttonQuestions.size(), 2u);
    EXPECT_EQ(notices.buttonQuestions[1].text,
              "데이터원본의 위치가 설정되지 않았습니다.\n\n새 사업장을 만들거나 기존 사업장을 선택하십시오.");
    EXPECT_TRUE(notices.notices.empty());
}

// A place that cannot be opened is no dead end: the start says, in Korean only, which folder and
// why, and asks what to do. The file is looked at, never written: a file that is no place is
// not given a version row, a journal mode or tables, and a damaged one is not touched.
TEST(Company, APlaceThatCannotBeOpenedIsAskedAboutAndLeftAsItIs)
{
    CleanState clean;
    RecordingNotifier notices;
    const QString notBusiness = QStringLiteral("사업장 데이터 파일이 아닙니다");
    // Overwrites the file from `from` (a share of its size) to its end, keeping its size.
    const auto spoilFrom = [](const QString& f, double from) {
        QFile file(f + "/default.mdb");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        const qint64 start = qint64(double(size) * from) / 4096 * 4096;
        file.seek(start);
        file.write(QByteArray(int(size - start), '\x5a'));
    };
    const auto placeWithRows = [](const QString& f) {
        makePlace(f, "A", 0, 0);
        Database db;
        db.Open(f + "/default.mdb");
        db.ExecScript("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                      "insert into inventorytrack (transactdate, itemid, skey, invtype) "
                      "select '2025-01-01', i, printf('2025-01-01%020d', i), '비고 ' || i from n");
    };
    const auto setVersion = [](const QString& f, const char* version) {
        makePlace(f, "A", 0, 0);
        Database db;
        db.Open(f + "/default.mdb");
        ExecSQL(db, TSQLStatement("update [ver] set dbversion=:v:").SetString("v", version));
    };
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> spoil;
        QString why; // what the question holds
    } cases[] = {
        {"not a database", [](const QString& f) {
             QFile file(f + "/default.mdb");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         }, notBusiness},
        {"empty", [](const QString& f) {
             QFile file(f + "/default.mdb");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         }, notBusiness},
        // In the journal mode its program chose: setting ours would rewrite its header.
        {"another program's database", [](const QString& f) {
             Database db;
             db.Open(f + "/default.mdb", OpenMode::Shared, true);
             db.ExecScript("pragma journal_mode=wal; create table notes (body text); insert into notes values ('x')");
         }, notBusiness},
        // Its log left beside it by a program that was killed, with the log's index and without.
        {"another program's database with its log", [](const QString& f) { saveIntoALog(f, kAnotherProgramsSave, true); }, notBusiness},
        {"another program's database with its log and index", [](const QString& f) { saveIntoALog(f, kAnotherProgramsSave, false); },
         notBusiness},
        // Its journal is not ours to roll back.
        {"another program's database with the journal of a killed save", [](const QString& f) { saveIntoAJournal(f); },
         notBusiness},
        {"another program's database with a table named ver", [](const QString& f) {
             Database db;
             db.Open(f + "/default.mdb", OpenMode::Shared, true);
             db.ExecScript("create table ver (dbversion text)");
         }, kDbDamagedMessage},
        {"newer", [&](const QString& f) { setVersion(f, "4.0.15.0"); },
         kNewerDatabaseMessage.arg("4.0.15.0", kCurrentDbVersion)},
        {"unknown version", [&](const QString& f) { setVersion(f, "4.0.9"); }, QStringLiteral("버전")},
        {"a table missing", [](const QString& f) {
             makePlace(f, "A", 0, 0);
             Database db;
             db.Open(f + "/default.mdb");
             db.ExecScript("drop table [ver]");
         }, kDbDamagedMessage},
        {"damaged past the first pages", [&](const QString& f) {
             placeWithRows(f);
             spoilFrom(f, 0.6);
         }, kDbDamagedMessage},
        {"cut in half", [&](const QString& f) {
             placeWithRows(f);
             QFile file(f + "/default.mdb");
             ASSERT_TRUE(file.resize(file.size() / 2));
         }, kDbDamagedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        c.spoil(dir.path());
        const QMap<QString, QByteArray> before = folderBytes(dir.path());
        StoreDefaultDatabase(dir.path());
        notices.notices.clear();
        notices.buttonQuestions.clear();
        notices.pressed = {"종료"};
        EXPECT_FALSE(OpenDatabase());
        EXPECT_EQ(DBConnectionOrNull(), nullptr);
        EXPECT_TRUE(notices.notices.empty()) << notices.notices.front().text.toStdString();
        ASSERT_EQ(notices.buttonQuestions.size(), 1u);
        const QString asked = notices.buttonQuestions[0].text;
        EXPECT_TRUE(asked.startsWith(QStringLiteral("지정한 위치 %1 의 사업장을 열 수 없습니다.").arg(dir.path())))
            << asked.toStdString();
        EXPECT_TRUE(asked.contains(c.why)) << asked.toStdString();
        EXPECT_TRUE(asked.endsWith("새 사업장을 만들거나 기존 사업장을 선택하십시오.")) << asked.toStdString();
        // A failure is no busy place: nothing to try again.
        EXPECT_EQ(notices.buttonQuestions[0].buttons, QStringList({"새 사업장 만들기", "기존 사업장 선택", "종료"}));
        // Korean only: past the folder's name no Latin letter (the engine's words go to the log).
        QString rest = asked;
        rest.remove(dir.path() + "/default.mdb").remove(dir.path());
        EXPECT_FALSE(rest.contains(QRegularExpression("[A-Za-z]"))) << asked.toStdString();
        // Nothing changed, and nothing made beside a file that is not ours.
        const QMap<QString, QByteArray> after = folderBytes(dir.path());
        EXPECT_EQ(after.keys().join(u' '), before.keys().join(u' '));
        EXPECT_TRUE(after == before);
    }
}

// A place another tool set to keep a write-ahead log is still a place: the start opens it with
// what its log holds.
TEST(Company, APlaceSetToKeepALogOpensWithItsLog)
{
    CleanState clean;
    RecordingNotifier notices;
    QTemporaryDir dir;
    makePlace(dir.path(), "가나상사", 0, 0);
    saveIntoALog(dir.path(), "update userinfo set legalname = '로그상사'", true);
    StoreDefaultDatabase(dir.path());
    ASSERT_TRUE(OpenDatabase());
    EXPECT_TRUE(notices.buttonQuestions.empty());
    EXPECT_EQ(CompanyLegalName, "로그상사");
}

TEST(Company, SwitchCancelledAtTheLoginReturnsToThePreviousPlace)
{
    CleanState clean;
    QTemporaryDir a, b;
    makePlace(a.path(), "첫째상사", 0, 0);
    makePlace(b.path(), "둘째상사", 3, 1);
    StoreDefaultDatabase(a.path());
    ASSERT_TRUE(OpenDatabase());
    LoadSecureMode();
    LoadOptions();
    UserRights.insert("ADMIN", "Y");
    CurrentUserId = "kim";

    QStringList events;
    const int close = AddBeforeCloseHook([&] { events << "close:" + DBConnection().FileName(); });
    const int open = AddAfterOpenHook([&] { events << "open:" + DBConnection().FileName(); });
    QStringList captions;
    CompanyHooks().applyLegalName = [&] { captions << CompanyLegalName; };
    CompanyHooks().closeOtherWindows = [&] { events << "windows"; return true; };
    CompanyHooks().reloadJournal = [&] { events << "journal"; };
    int secureModeAtLogin = -1;
    CompanyHooks().login = [&] {
        secureModeAtLogin = UseSecureMode;
        events << "login";
        return false;
    };

    EXPECT_FALSE(OpenCompany(b.path(), false));
    RemoveConnectionHook(close);
    RemoveConnectionHook(open);

    EXPECT_EQ(secureModeAtLogin, 1);
    EXPECT_EQ(events, QStringList({"windows", "close:" + a.path() + "/default.mdb", "open:" + b.path() + "/default.mdb",
                                   "login", "close:" + b.path() + "/default.mdb",
                                   "open:" + a.path() + "/default.mdb", "journal"}));
    EXPECT_EQ(captions, QStringList({"둘째상사", "첫째상사"}));
    EXPECT_EQ(DataFolder, a.path());
    EXPECT_EQ(StoredDefaultDatabase(), a.path());
    EXPECT_EQ(CompanyLegalName, "첫째상사");
    EXPECT_EQ(DBConnection().FileName(), a.path() + "/default.mdb");
    EXPECT_EQ(UseSecureMode, 0);
    EXPECT_EQ(UserRights.value("ADMIN"), "Y");
    EXPECT_EQ(CurrentUserId, "kim");
    EXPECT_EQ(AmountFPDigit, 0);

    // Logged in this time: the new place with its own settings.
    CompanyHooks().login = [] { return true; };
    int rebuilt = 0;
    CompanyHooks().recreateModules = [&] { ++rebuilt; };
    OpenCompany(b.path(), true);
    EXPECT_EQ(DataFolder, b.path());
    EXPECT_EQ(CompanyLegalName, "둘째상사");
    EXPECT_EQ(AmountFPDigit, 3);
    EXPECT_EQ(UseSecureMode, 1);
    EXPECT_EQ(rebuilt, 1);
    ASSERT_EQ(CompanyList.size(), 1);
    EXPECT_EQ(CompanyList[0].Path, b.path());
}

TEST(Company, FailedSwitchReopensThePreviousPlace)
{
    CleanState clean;
    RecordingNotifier notices;
    QTemporaryDir a, b;
    makePlace(a.path(), "첫째상사", 0, 0);
    makePlace(b.path(), "둘째상사", 0, 0);
    {
        Database db;
        db.Open(b.path() + "/default.mdb");
        db.ExecScript("update [ver] set dbversion='4.0.x'");
    }
    StoreDefaultDatabase(a.path());
    ASSERT_TRUE(OpenDatabase());
    EXPECT_THROW(OpenCompany(b.path(), false), AppError);
    EXPECT_EQ(DataFolder, a.path());
    EXPECT_EQ(DBConnection().FileName(), a.path() + "/default.mdb");
    EXPECT_TRUE(notices.notices.back().text.startsWith("데이터를 읽는 중 오류가 발생하였습니다."));

    // A place a newer program upgraded is neither opened nor changed, and the message says why.
    const auto setVersion = [&](const char* version) {
        Database db;
        db.Open(b.path() + "/default.mdb");
        ExecSQL(db, TSQLStatement("update [ver] set dbversion=:v:").SetString("v", version));
    };
    setVersion("4.0.15.0");
    EXPECT_THROW(OpenCompany(b.path(), false), AppError);
    EXPECT_EQ(DataFolder, a.path());
    EXPECT_EQ(notices.notices.back().text, kNewerDatabaseMessage.arg("4.0.15.0", kCurrentDbVersion));
    {
        Database db;
        db.Open(b.path() + "/default.mdb");
        EXPECT_EQ(QueryString(db, "select dbversion from [ver]"), "4.0.15.0");
    }

    // A window that refuses to close stops the switch before anything changes.
    CompanyHooks().closeOtherWindows = [] { return false; };
    setVersion(qPrintable(kCurrentDbVersion));
    notices.notices.clear();
    OpenCompany(b.path(), false);
    EXPECT_EQ(DataFolder, a.path());
    ASSERT_EQ(notices.notices.size(), 1u);
    EXPECT_EQ(notices.notices[0].text, "열려 있는 창을 모두 닫은 후 다시 시도하십시오.");
}

// A place a restore, a backup or a closing holds is busy, not broken: the start says so and offers
// to try again first, its other answers kept, and trying again once the place is let go opens it.
// Busy is only a place another holds exclusively: one that other workstations have open opens.
TEST(Company, ABusyPlaceIsToldBusyAndTriedAgain)
{
    CleanState clean;
    HookedNotifier notices;
    QTemporaryDir dir;
    makePlace(dir.path(), "바쁜상사", 0, 0);
    StoreDefaultDatabase(dir.path());
    const auto busy = [](const QString& folder) {
        return "지정한 위치 " + folder + " 의 사업장은 지금 다른 작업(복원, 백업, 마감 등)이 사용하고 있습니다.\n\n"
               "작업이 끝난 후 다시 시도하십시오. 새 사업장을 만들거나 기존 사업장을 선택할 수도 있습니다.";
    };
    const QStringList answers{"다시 시도", "새 사업장 만들기", "기존 사업장 선택", "종료"};

    LockHolder restore(dir.path(), LOCK_EX);
    ASSERT_TRUE(restore.Holds());
    notices.pressed = {"다시 시도", "다시 시도"};
    notices.asked = [&](size_t asked) {
        if (asked == 2)
            restore.Release();
    };
    ASSERT_TRUE(OpenDatabase());
    ASSERT_EQ(notices.buttonQuestions.size(), 2u);
    for (const auto& question : notices.buttonQuestions) {
        EXPECT_EQ(question.text, busy(dir.path()));
        EXPECT_EQ(question.buttons, answers);
    }
    EXPECT_TRUE(notices.notices.empty());
    EXPECT_EQ(DataFolder, dir.path());
    EXPECT_EQ(CompanyLegalName, "바쁜상사");
    notices.asked = nullptr;

    // The switch to a place held so says it is busy, and stays where it was.
    QTemporaryDir other;
    makePlace(other.path(), "다른상사", 0, 0);
    {
        LockHolder closing(other.path(), LOCK_EX);
        ASSERT_TRUE(closing.Holds());
        EXPECT_THROW(OpenCompany(other.path(), false), AppError);
        ASSERT_EQ(notices.notices.size(), 1u);
        EXPECT_EQ(notices.notices[0].text,
                  "지정한 위치 " + other.path() + " 의 사업장은 지금 다른 작업(복원, 백업, 마감 등)이 사용하고 있습니다.");
        EXPECT_EQ(DataFolder, dir.path());
    }
    CloseDatabase();

    // A restore into a folder whose file it has not put there yet: busy too, not missing.
    QTemporaryDir empty;
    {
        LockHolder restoring(empty.path(), LOCK_EX);
        ASSERT_TRUE(restoring.Holds());
        StoreDefaultDatabase(empty.path());
        notices.buttonQuestions.clear();
        notices.pressed = {"종료"};
        EXPECT_FALSE(OpenDatabase());
        ASSERT_EQ(notices.buttonQuestions.size(), 1u);
        EXPECT_EQ(notices.buttonQuestions[0].text, busy(empty.path()));
    }

    // Other workstations working in the place hold it shared: the start opens it, asking nothing.
    StoreDefaultDatabase(dir.path());
    LockHolder workstation(dir.path(), LOCK_SH);
    ASSERT_TRUE(workstation.Holds());
    notices.buttonQuestions.clear();
    ASSERT_TRUE(OpenDatabase());
    EXPECT_TRUE(notices.buttonQuestions.empty());
    EXPECT_EQ(DataFolder, dir.path());
}
