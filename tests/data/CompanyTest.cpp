#include "TestSupport.h"
#include "TestTempFolder.h"
#include "WithoutPrivileges.h"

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
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    EXPECT_EQ(CheckDataFolder(QDir::current().relativeFilePath(place)), DataFolderState::NotFound);
    EXPECT_EQ(CheckDataFolder(place + "/missing"), DataFolderState::NotFound);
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
    const auto bytes = [](const QString& f) {
        QFile file(f + "/default.mdb");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        c.spoil(dir.path());
        const QByteArray before = bytes(dir.path());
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
        // Korean only: past the folder's name no Latin letter (the engine's words go to the log).
        QString rest = asked;
        rest.remove(dir.path() + "/default.mdb").remove(dir.path());
        EXPECT_FALSE(rest.contains(QRegularExpression("[A-Za-z]"))) << asked.toStdString();
        EXPECT_TRUE(bytes(dir.path()) == before);
    }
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
