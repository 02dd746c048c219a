/*
 * Runs the program's start and shutdown inside the test process and checks the order of the steps,
 * what the user is told and which place ends up open. A test prepares files or settings, scripts
 * the answers in the notifier and the hooks, calls RunTessaro and then compares the recorded
 * steps, events and notices. The shown hook is where a test reaches the live main window, and
 * closing the window there lets RunTessaro return. Hooks, target openers, stored settings and the
 * open connection are process-wide, so what a test installs must be undone before its locals go.
 * Two tests build the main window directly, and the last one checks the start of the backup
 * program alone.
 */
#include "TestTempFolder.h"
#include "WithoutPrivileges.h"
#include "ModalDriver.h"
#include "ShellFixture.h"

#include "data/Company.h"
#include "data/IniFile.h"
#include "data/PlaceChecks.h"
#include "data/Preference.h"
#include "data/Schema.h"
#include "data/Services.h"
#include "data/Settings.h"
#include "shell/CompanyMenu.h"
#include "shell/Intro.h"
#include "shell/MainForm.h"
#include "shell/NewCompanyWizard.h"
#include "shell/Startup.h"
#include "shell/Targets.h"
#include "shell/common/SingleInstance.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Records what the shutdown does and whether the connection was open at that moment.
struct Recorder : IStockValueQueue
{
    // Jobs and pauses leave no event, so the expected event lists need not account for them.
    void AddJob(const TCalcStockValueJob&) override {}
    void Pause() override {}
    void Resume() override { events << QStringLiteral("queue-start"); }
    // The connection is looked at during the call and put into the event's name, so one comparison
    // of the list checks both the order and the state.
    void Drain() override { events << (DBConnectionOrNull() ? QStringLiteral("drain-open") : QStringLiteral("drain-closed")); }
    // Not part of the queue interface: it is reached through the startBackup hook and shares the
    // event list, which places the backup relative to the drain.
    void StartBackup() { events << (DBConnectionOrNull() ? QStringLiteral("backup-open") : QStringLiteral("backup-closed")); }
    QStringList events;
};

// Writes to the stored preferences and not to the running program's variables, so it has to be
// called before RunTessaro to count for that run.
void setUserOption(const QString& name, int value)
{
    TPreference(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option")).WriteInteger(name, value);
}

} // namespace

// Gives a test its own place, layout file and instance name, and puts recorders where the queue,
// the backup and the login would be. Globals point into this object while the test runs, so
// whatever SetUp connects, TearDown has to disconnect before the members are destroyed.
class StartupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.path() + QStringLiteral("/place");
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("default.dat")), folder + QStringLiteral("/default.mdb")));
        // QFile::copy carries the source's permissions over, so a read-only template would give a
        // database that the insert below could not write to.
        QFile::setPermissions(folder + QStringLiteral("/default.mdb"), QFile::ReadOwner | QFile::WriteOwner);
        {
            // The block ends this Database object before the start under test opens the same file.
            Database db;
            db.Open(folder + QStringLiteral("/default.mdb"));
            ExecSQL(db, TSQLStatement("insert into userinfo (legalname) values ('테스트상사')"));
        }
        StoreDefaultDatabase(folder);
        // The file does not exist yet, so a main window begins with its default layout unless the
        // test writes one.
        CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
        // With no quit question, a single window.close() in the shown hook ends the run; with the
        // backup on, that close also leaves a backup event.
        setUserOption(QStringLiteral("ConfirmToQuit"), 0);
        setUserOption(QStringLiteral("BackupOnExit"), 1);
        AppServices().StockValueQueue = &recorder;
        MainHooks().startBackup = [this] { recorder.StartBackup(); };
        // The process id keeps test programs that run at the same time from taking each other for
        // the first instance.
        options.instanceName = QStringLiteral("TessaroTest-%1").arg(QCoreApplication::applicationPid());
        options.trace = [this](const QString& step) { steps << step; };
        options.login = [] { return true; };
    }
    void TearDown() override
    {
        // The recorder dies with the fixture, so neither the service pointer nor the hook that
        // captured this may outlive the test.
        AppServices().StockValueQueue = nullptr;
        MainHooks().startBackup = nullptr;
        CustomIniFileName.clear();
        StoreDefaultDatabase(QString());
        CloseDatabase();
    }

    // The folder is deleted when the fixture is destroyed, which comes after TearDown has closed
    // the database inside it.
    QTemporaryDir dir;
    QString folder;
    Recorder recorder;
    // Collects the notices and questions of a run, and replies with what a test puts into answers
    // (yes or no) and pressed (button texts).
    RecordingNotifier notes;
    StartupOptions options;
    // The step names that the start passes to trace, in the order they were reached; a run that
    // ends early leaves a shorter list.
    QStringList steps;
};

TEST_F(StartupFixture, StartsInOrderAndShutsDownWithTheConnectionClosedBeforeTheBackup)
{
    QString caption;
    // No model has -1 rows, so finding 0 afterwards also proves that the shown hook ran.
    int journalRows = -1;
    options.checkForUpdate = [this] {
        EXPECT_EQ(DBConnectionOrNull(), nullptr); // before any database work
        return false;
    };
    options.shown = [&](TfrmMain& window) {
        caption = window.windowTitle();
        journalRows = window.journalModel()->rowCount();
        recorder.events << QStringLiteral("shown");
        window.close();
    };
    EXPECT_EQ(RunTessaro(options), 0);
    // This is the list for a complete run. The tests of early endings are read against it: a
    // second instance stops after "instance", an offered update after "update", and a cancelled
    // login skips "modules".
    EXPECT_EQ(steps, (QStringList{"instance", "window", "update", "open", "securemode", "login", "modules", "options",
                                  "show", "loop", "end"}));
    EXPECT_EQ(caption, QStringLiteral("테사로장부 바코드 - 테스트상사"));
    EXPECT_EQ(journalRows, 0);
    // The queue starts before the window is shown. The drain still finds the connection and the
    // backup does not, so the connection must have been closed between those two.
    EXPECT_EQ(recorder.events, (QStringList{"queue-start", "shown", "drain-open", "backup-closed"}));
    EXPECT_EQ(DBConnectionOrNull(), nullptr);

    // The layout was written with its version key, so the next start keeps it.
    const IniFile ini(CustomIniFileName);
    EXPECT_TRUE(ini.ValueExists(kMainSection, QStringLiteral("Version")));
    EXPECT_TRUE(ini.ValueExists(kMainSection, QStringLiteral("ViewReportPane")));
    EXPECT_TRUE(notes.notices.empty());
}

TEST_F(StartupFixture, NoBackupWhenTheOptionIsOffAndTheQuitQuestionCanKeepTheWindow)
{
    setUserOption(QStringLiteral("BackupOnExit"), 0);
    setUserOption(QStringLiteral("ConfirmToQuit"), 1);
    // One answer is used for each close: the first keeps the window, the second lets it go. That
    // is why exactly two questions are expected below.
    notes.answers = {false, true};
    options.shown = [&](TfrmMain& window) {
        window.close(); // answered No: nothing of the closing runs
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.Closed());
        EXPECT_NE(DBConnectionOrNull(), nullptr);
        window.close();
    };
    EXPECT_EQ(RunTessaro(options), 0);
    ASSERT_EQ(notes.questions.size(), 2u);
    EXPECT_EQ(notes.questions[0].text, QStringLiteral("프로그램을 종료하시겠습니까?"));
    EXPECT_EQ(notes.questions[0].caption, QStringLiteral("테사로장부 바코드"));
    // A single drain shows that the refused close did not touch the queue. No backup event
    // follows, as BackupOnExit is 0, and "shown" is absent because this test's hook does not
    // record it.
    EXPECT_EQ(recorder.events, (QStringList{"queue-start", "drain-open"}));
}

TEST_F(StartupFixture, CancelledLoginEndsQuietlyWithoutTheMainWindow)
{
    options.login = [] { return false; };
    bool shown = false;
    options.shown = [&](TfrmMain&) { shown = true; };
    EXPECT_EQ(RunTessaro(options), 0);
    EXPECT_FALSE(shown);
    // The run skips the later steps but still reaches "end", where the connection opened before
    // the login is closed again.
    EXPECT_EQ(steps.last(), QStringLiteral("end"));
    EXPECT_FALSE(steps.contains(QStringLiteral("modules")));
    EXPECT_EQ(DBConnectionOrNull(), nullptr);
    EXPECT_TRUE(notes.notices.empty());
    // The queue had not been started at the login, so there is nothing to drain, and no backup
    // runs although SetUp switched BackupOnExit on.
    EXPECT_TRUE(recorder.events.isEmpty());
}

TEST_F(StartupFixture, AnOfferedUpdateEndsBeforeTheDatabaseOpens)
{
    options.checkForUpdate = [] { return true; };
    EXPECT_EQ(RunTessaro(options), 0);
    // The list stops before "open" and has no "end": this early return comes before there is a
    // connection to close.
    EXPECT_EQ(steps, (QStringList{"instance", "window", "update"}));
}

TEST_F(StartupFixture, ASecondStartBringsTheFirstForwardAndEnds)
{
    // Holds the instance name in this same process. The check below must come first, since its
    // false answer is what makes this object the first instance.
    SingleInstance first(options.instanceName);
    ASSERT_FALSE(first.CheckAppAlreadyRunning());
    bool activated = false;
    // The request arrives through the event loop, which may not have delivered it when RunTessaro
    // returns. So the flag is waited for with qWaitFor, which keeps the loop turning.
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { activated = true; });
    EXPECT_EQ(RunTessaro(options), 0);
    EXPECT_EQ(steps, QStringList{"instance"});
    // The bound only ends a run that went wrong; a loaded machine may be slow to deliver.
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated; }, 30000));
}

// A folder without a place, or with one that cannot be opened, asks what to do, saying why;
// choosing 종료 there (or Esc) ends the program quietly, as an answer and not a failure.
TEST_F(StartupFixture, BadDataFoldersAskWhatToDoSayingWhy)
{
    const QString file = folder + QStringLiteral("/default.mdb");
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
        // In the last two cases the reason is left out of this beginning and looked for separately
        // through why.
        QString message; // what the question begins with
        QString why;     // and holds
    };
    // The cases run in this order and build on each other: the first two point the stored place
    // elsewhere, "corrupt" points it back to folder, and "a table missing" relies on that and
    // replaces the corrupt file.
    const Case cases[] = {
        {"missing", [&] { StoreDefaultDatabase(dir.path() + QStringLiteral("/nowhere")); },
         QStringLiteral("지정한 위치 %1 에서 데이터를 찾을 수 없습니다.").arg(dir.path() + QStringLiteral("/nowhere")),
         QString()},
        {"no database",
         [&] {
             // Here the folder exists but holds no default.mdb, while in the case before the
             // folder itself is missing; both must give the same question.
             QDir().mkpath(dir.path() + QStringLiteral("/empty"));
             StoreDefaultDatabase(dir.path() + QStringLiteral("/empty"));
         },
         QStringLiteral("지정한 위치 %1 에서 데이터를 찾을 수 없습니다.").arg(dir.path() + QStringLiteral("/empty")),
         QString()},
        {"corrupt",
         [&] {
             StoreDefaultDatabase(folder);
             QFile f(file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // The file is present and has a plausible size, but its content is no database, so
             // the reason must name the file as not being a business database.
             f.write(QByteArray(4096, 'x'));
         },
         kPlaceNotOpenedMessage.arg(folder, QString()), kNotBusinessDatabaseMessage.arg(file)},
        {"a table missing",
         [&] {
             // QFile::copy does not overwrite, so the corrupt file of the case before has to go
             // first.
             QFile::remove(file);
             ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("default.dat")), file));
             QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
             Database db;
             db.Open(file);
             // The file stays a valid database that opens; just one expected table is gone, which
             // must be reported as damage and not as a foreign file.
             db.ExecScript("drop table [ver]");
         },
         kPlaceNotOpenedMessage.arg(folder, QString()), kDbDamagedMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four runs share the fixture's recorders. Without clearing them, the count of one
        // question would fail from the second case on, and old steps would mix with new ones.
        notes.notices.clear();
        notes.buttonQuestions.clear();
        steps.clear();
        // An ASSERT inside spoil leaves just that lambda, so after such a failure the run below
        // still takes place and may report further failures.
        c.spoil();
        notes.pressed = {QStringLiteral("종료")};
        EXPECT_EQ(RunTessaro(options), 0);
        ASSERT_EQ(notes.buttonQuestions.size(), 1u);
        const QString asked = notes.buttonQuestions[0].text;
        EXPECT_TRUE(asked.startsWith(c.message)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(c.why)) << asked.toStdString();
        // The streamed text is evaluated only when the check fails, so front() is not reached on
        // an empty list.
        EXPECT_TRUE(notes.notices.empty()) << notes.notices.front().text.toStdString();
        EXPECT_FALSE(steps.contains(QStringLiteral("login")));
        EXPECT_EQ(DBConnectionOrNull(), nullptr);
    }
}

// A place cut in half (a disk that filled, a copy broken off) does not end every start: the user
// reads, in Korean only, which folder and why, chooses another place and works there; the damaged
// file stays as it was, and the place chosen is the one the next start opens.
TEST_F(StartupFixture, APlaceCutInHalfLeadsToAnotherPlaceTheUserChooses)
{
    const QString file = folder + QStringLiteral("/default.mdb");
    {
        Database db;
        db.Open(file);
        // The recursive query counts i from 1 to 5000 and writes one row for each, which makes the
        // file large enough for the cut to lose real content. The key is the date and i padded to
        // 20 digits: 7 gives 2025-01-01 followed by nineteen zeros and a 7.
        db.ExecScript("with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000) "
                      "insert into inventorytrack (transactdate, itemid, skey, invtype) "
                      "select '2025-01-01', i, printf('2025-01-01%020d', i), '비고 ' || i from n");
    }
    {
        QFile f(file);
        // The beginning of the file survives, so it still looks like a database and the damage
        // lies in what is missing behind it. That is why the expected reason is damage, unlike the
        // file full of x above.
        ASSERT_TRUE(f.resize(f.size() / 2));
    }
    QByteArray damaged;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Taken after the cut, so the comparison at the end shows whether the start wrote to the
        // damaged file.
        damaged = f.readAll();
    }
    const QString other = dir.path() + QStringLiteral("/other");
    QDir().mkpath(other);
    ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("default.dat")), other + QStringLiteral("/default.mdb")));
    QFile::setPermissions(other + QStringLiteral("/default.mdb"), QFile::ReadOwner | QFile::WriteOwner);

    notes.pressed = {QStringLiteral("기존 사업장 선택")};
    QString pickedFrom;
    // Takes the place of the folder dialog. It keeps the folder the dialog would begin in and
    // returns the other place; as it captures locals by reference, it must be removed before the
    // test returns.
    CompanyHooks().pickDataFolder = [&](const QString&, const QString& start) {
        pickedFrom = start;
        return DataFolderChoice{true, other, false};
    };
    bool shown = false;
    options.shown = [&](TfrmMain& window) {
        // Both parts are read while the window is live, since the close right after ends the run.
        shown = DataFolder == other && window.isVisible();
        window.close();
    };
    EXPECT_EQ(RunTessaro(options), 0);
    CompanyHooks().pickDataFolder = nullptr;

    ASSERT_EQ(notes.buttonQuestions.size(), 1u);
    const QString asked = notes.buttonQuestions[0].text;
    EXPECT_TRUE(asked.startsWith(kPlaceNotOpenedMessage.arg(folder, kDbDamagedMessage))) << asked.toStdString();
    // The folder's path has Latin letters of its own, so it is taken out first. Any letter left
    // would mean that an untranslated error text had reached the user.
    EXPECT_FALSE(QString(asked).remove(folder).contains(QRegularExpression("[A-Za-z]"))) << asked.toStdString();
    // The dialog begins at the damaged place, so the user starts looking from where the data was.
    EXPECT_EQ(pickedFrom, folder);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(notes.notices.empty()) << notes.notices.front().text.toStdString();
    EXPECT_EQ(StoredDefaultDatabase(), other);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so a difference does not print the bytes of both files.
    EXPECT_TRUE(f.readAll() == damaged);
}

TEST_F(StartupFixture, AFirstStartWithoutAPlaceMakesOneInTheWizardAndOpensIt)
{
    // A user who never started the program: no settings at all.
    {
        // Removes the place and options that SetUp stored. sync comes before the remove, because
        // changes still pending would be written when the object is destroyed and bring the file
        // back.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        settings.clear();
        settings.sync();
        QFile::remove(settings.fileName());
    }
    // Also fails when an earlier test left something in the settings folder, such as a set-aside
    // copy, since this would then be no first start.
    ASSERT_TRUE(QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tessaro"))
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    RegisterBusinessPlaceWindows();

    const QString target = dir.path() + QStringLiteral("/우리상사");
    // Finds the field by its object name and gives it the focus before the text is committed. A
    // missing field ends just this helper, not the test.
    const auto type = [](QWidget* w, const char* name, const QString& text) {
        auto* edit = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        CommitText(edit, text);
    };
    // click() does nothing on a disabled button, and the modal wizard would then stay open; the
    // check on isEnabled names the button that was not ready.
    const auto press = [](QWidget* w, const char* name) {
        auto* button = w->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    };
    // The first wizard is cancelled: the start asks again.
    notes.pressed = {QStringLiteral("새 사업장 만들기"), QStringLiteral("새 사업장 만들기")};
    // Begins as true, so the false expected at the end can come only from the handler having run.
    bool connectBoxShown = true;
    // The handler for the second wizard is set up inside the first one's, before Cancel is
    // pressed, because the second wizard opens only once the first is closed and the start
    // question has been answered again.
    onModal<TfrmCompanyWizard>([&](TfrmCompanyWizard* first) {
        onModal<TfrmCompanyWizard>([&](TfrmCompanyWizard* w) {
            type(w, "eCompanyName", QStringLiteral("우리상사"));
            press(w, "btnNext");
            type(w, "eTargetDir", target);
            press(w, "btnNext");
            press(w, "btnNext"); // no master data taken over
            press(w, "btnNext"); // the summary: the place is made
            // The fifth press of the same button leads from the finished work to the last page,
            // where the two check boxes are; the sixth one closes the wizard.
            press(w, "btnNext");
            // Read while the wizard is open: a child of a closed window is not visible in any
            // case, and the check would then prove nothing.
            connectBoxShown = w->findChild<QCheckBox*>(QStringLiteral("eConnectNow"))->isVisible();
            EXPECT_TRUE(w->findChild<QCheckBox*>(QStringLiteral("eAddToFavorite"))->isChecked());
            press(w, "btnNext"); // 마침
        });
        press(first, "btnCancel");
    });
    QString caption;
    bool usable = false;
    options.shown = [&](TfrmMain& window) {
        caption = window.windowTitle();
        // Taken inside the hook because the close that follows ends the run; the new place must be
        // the open one and its journal empty.
        usable = window.isVisible() && window.journalModel()->rowCount() == 0 && DataFolder == target;
        window.close();
    };

    EXPECT_EQ(RunTessaro(options), 0);
    // Hooks and openers are process-wide, so they are emptied here for the tests that follow.
    CompanyHooks() = CompanyCallbacks{};
    RegisterTargetOpener(970101, nullptr);
    RegisterTargetOpener(970103, nullptr);

    ASSERT_EQ(notes.buttonQuestions.size(), 2u);
    EXPECT_TRUE(notes.buttonQuestions[0].text.startsWith(QStringLiteral("데이터원본의 위치가 설정되지 않았습니다.")));
    EXPECT_FALSE(connectBoxShown); // the place made is the one the start opens
    EXPECT_TRUE(usable);
    EXPECT_EQ(caption, QStringLiteral("테사로장부 바코드 - 우리상사"));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/default.mdb")).isFile());
    EXPECT_EQ(StoredDefaultDatabase(), target);
    // Reads the list again from storage, so the single entry expected below comes from what was
    // saved and not from memory. It follows from the favourite box that was found checked on the
    // last page.
    LoadCompanyList();
    ASSERT_EQ(CompanyList.size(), 1);
    EXPECT_EQ(CompanyList[0].Name, QStringLiteral("우리상사"));
    EXPECT_EQ(CompanyList[0].Path, target);
    EXPECT_TRUE(notes.notices.empty());
    EXPECT_EQ(DBConnectionOrNull(), nullptr);
    ResetPlaceState();
}

TEST_F(StartupFixture, ALayoutThatParsesIsKeptAfterACrashAndOnlyADamagedOneIsSetAside)
{
    // Replaces the whole file, so none of the three layouts below contains remains of the one
    // before.
    const auto writeLayout = [&](const QByteArray& content) {
        QFile f(CustomIniFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    };
    // What a crash leaves: the lists' layouts, but not the main window's version key.
    writeLayout(QStringLiteral("[테사로장부 바코드]\nWidth=1000\nHeight=700\nMaximized=0\n"
                               "[거래처정보]\nWidth=640\n").toUtf8());
    {
        // The window is built directly, with no start and no open database: constructing it is
        // enough to read the layout. The block destroys it before the files are checked.
        TfrmMain window;
        EXPECT_EQ(window.width(), 1000);
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
    EXPECT_FALSE(QFile::exists(CustomIniFileName + QStringLiteral(".old")));
    // The width of another list is still there, which would be lost if the file had been set aside
    // for want of the version key.
    EXPECT_EQ(IniFile(CustomIniFileName).ReadInteger(QStringLiteral("거래처정보"), QStringLiteral("Width"), 0), 640);

    // The length is given because the first byte is zero; without it the array would end there and
    // the file would be empty instead of damaged.
    writeLayout(QByteArray("\x00\x01garbage[x]\nWidth=5", 21));
    {
        TfrmMain window;
        EXPECT_EQ(window.width(), 800); // defaults
        EXPECT_EQ(window.height(), 572);
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    }
    EXPECT_FALSE(QFile::exists(CustomIniFileName));
    // This copy stays on disk and is what the third layout runs into.
    EXPECT_TRUE(QFile::exists(CustomIniFileName + QStringLiteral(".old")));

    // The section's closing bracket is missing, so this counts as damaged too: the width must be
    // the default 800 and not the 1000 written here.
    writeLayout("[테사로장부 바코드\nWidth=1000\n");
    {
        TfrmMain window; // the old copy is in the way: the file stays
        EXPECT_EQ(window.width(), 800);
    }
    EXPECT_TRUE(QFile::exists(CustomIniFileName));
}

TEST_F(StartupFixture, AStaleInstanceSocketIsTakenOver)
{
    // A crashed first instance leaves its socket file behind with nobody listening.
    const QString path = SingleInstance::SocketPath(options.instanceName);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The braces zero the structure, which supplies the end mark that the copy of size() bytes
    // leaves out. The path has to be shorter than sun_path for this to hold.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // bind creates the socket file, and without listen nobody can connect to it. Closing the
    // descriptor does not delete the file, so it stays behind as after a crash.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    options.shown = [](TfrmMain& window) { window.close(); };
    EXPECT_EQ(RunTessaro(options), 0);
    EXPECT_EQ(steps.last(), QStringLiteral("end"));
    // Reaching "show" means the start took itself for the first instance; had it trusted the
    // leftover file, it would have stopped after "instance".
    EXPECT_TRUE(steps.contains(QStringLiteral("show")));
}

TEST_F(StartupFixture, AServerAnyoneCouldMakeInTheSharedTemporaryFolderDoesNotStopTheStart)
{
    // Under the name that used to be shared, as another local account could make it first; the
    // temporary folder is this test's own.
    const ScopedTempPath temp;
    // Unlike the stale socket above, this server really listens, so an attempt to connect under
    // this name would succeed.
    QLocalServer squatter;
    // For a user named kim this gives the temporary folder, then the instance name, then -kim. As
    // an absolute path it is used by QLocalServer as it stands.
    const QString shared = temp.path() + u'/' + options.instanceName + u'-' +
                           qEnvironmentVariable("USER", QStringLiteral("user"));
    // Clears a socket file that may be left under this name, since listen fails when the file
    // already exists.
    QLocalServer::removeServer(shared);
    // Has to come before listen, because the option takes effect when the socket is created.
    squatter.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(squatter.listen(shared));

    options.shown = [](TfrmMain& window) { window.close(); };
    EXPECT_EQ(RunTessaro(options), 0);
    // A start that had taken this server for a running first instance would have ended without a
    // window.
    EXPECT_TRUE(steps.contains(QStringLiteral("show")));
    EXPECT_EQ(steps.last(), QStringLiteral("end"));
}

TEST_F(StartupFixture, AnUnwritableLayoutIsReportedAndTheCloseStillCompletes)
{
    // No folder can be created under /proc, not even by root, so saving the layout fails whatever
    // rights the tests run with.
    CustomIniFileName = QStringLiteral("/proc/tessaro-none/custom.ini");
    options.shown = [](TfrmMain& window) {
        EXPECT_EQ(window.width(), 800); // unreadable: the defaults
        window.close();
    };
    EXPECT_EQ(RunTessaro(options), 0);
    // The one notice comes from the failed save; the missing file was no reason for a message when
    // the window was built.
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].icon, Notifier::Icon::Error);
    // The same sequence as in a normal close, so the failed save cut off neither the drain, nor
    // the closing of the connection, nor the backup.
    EXPECT_EQ(recorder.events, (QStringList{"queue-start", "drain-open", "backup-closed"}));
    EXPECT_EQ(DBConnectionOrNull(), nullptr);
}

// A number in the settings file that cannot be read does not end the program at every start: the
// start goes on to the main window with that value's default, told once with the file and the key.
TEST_F(StartupFixture, AnUnreadableSettingIsTakenAsItsDefaultAndTheStartGoesOn)
{
    QString file;
    {
        // Writes through QSettings itself, so that text can stand where the program expects a
        // number. It replaces the BackupOnExit of 1 that SetUp stored.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        settings.setValue(QStringLiteral("Option/BackupOnExit"), QStringLiteral("zz"));
        settings.setValue(QStringLiteral("Option/Printer/FontSize"), QStringLiteral("big"));
        settings.sync();
        file = settings.fileName();
    }
    bool shown = false;
    options.shown = [&](TfrmMain& window) {
        shown = true;
        window.close();
    };
    EXPECT_EQ(RunTessaro(options), 0);
    EXPECT_TRUE(shown);
    // "zz" becomes the default 1 and "big" the default 9; neither is taken as 0.
    EXPECT_EQ(BackupOnExit, 1);
    EXPECT_EQ(FontSize, 9);
    // Two values are unreadable but the user sees one message, which has to name the file and both
    // keys.
    ASSERT_EQ(notes.notices.size(), 1u);
    const QString told = notes.notices[0].text;
    EXPECT_TRUE(told.contains(file)) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Option/BackupOnExit"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Option/Printer/FontSize"))) << told.toStdString();
}

TEST_F(StartupFixture, TheOwnBusinessEditorOpensOnlyAtTheFirstRun)
{
    // Without this mark the next start counts as the first run, whatever earlier tests have left
    // in the settings.
    TPreference(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro")).DeleteValue(QStringLiteral("UserInfoAsked"));
    int opened = 0;
    // Counts the openings instead of showing an editor. It captures a local by reference, so it is
    // unregistered once both runs are over.
    RegisterTargetOpener(1070, [&] { ++opened; });
    options.shown = [](TfrmMain& window) { window.close(); };
    EXPECT_EQ(RunTessaro(options), 0);
    // The second run differs from the first only in what the first one stored, so a count of one
    // shows that the question was remembered.
    EXPECT_EQ(RunTessaro(options), 0);
    RegisterTargetOpener(1070, nullptr);
    EXPECT_EQ(opened, 1);
}

TEST_F(StartupFixture, SwitchingThePlaceFromTheMenuClosesOtherWindowsAndRenamesTheCaptions)
{
    const QString second = dir.path() + QStringLiteral("/second");
    QDir().mkpath(second);
    ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("default.dat")), second + QStringLiteral("/default.mdb")));
    QFile::setPermissions(second + QStringLiteral("/default.mdb"), QFile::ReadOwner | QFile::WriteOwner);
    {
        Database db;
        db.Open(second + QStringLiteral("/default.mdb"));
        ExecSQL(db, TSQLStatement("insert into userinfo (legalname) values ('둘째상사')"));
        // One voucher dated today makes the two places differ in the journal: no row in the first,
        // one in the second.
        ExecSQL(db, TSQLStatement("insert into transactlog (entered, transacttype, amount) values (:d:, 30, 500)")
                        .SetString("d", DateToYmdStr(QDate::currentDate())));
    }
    // RunTessaro is not used here, so the test opens the stored place, loads secure mode and
    // installs the hooks itself before it builds the window.
    ASSERT_TRUE(OpenDatabase());
    LoadSecureMode();
    InstallCompanyHooks();
    // Set after InstallCompanyHooks, so that the installation cannot replace it. Both switches
    // below pick the second place through such a hook.
    CompanyHooks().pickDataFolder = [&](const QString&, const QString&) {
        return DataFolderChoice{true, second, false};
    };

    {
        TfrmMain window;
        window.show();
        // A plain top-level window plays an open report. Living on the stack, it is merely hidden
        // when closed, so its caption can still be checked and it can be shown again.
        QWidget report;
        report.setWindowTitle(QStringLiteral("매출명세서 - 테스트상사"));
        report.show();
        ASSERT_EQ(window.windowTitle(), QStringLiteral("테사로장부 바코드 - 테스트상사"));
        ASSERT_EQ(window.journalModel()->rowCount(), 0);

        // A cancelled login goes back to the place that was open.
        CompanyHooks().login = [] { return false; };
        window.findChild<QAction*>(QStringLiteral("N19"))->trigger();
        // The picker had already returned the second place, so finding the first one here shows
        // that the switch was undone and not just left out.
        EXPECT_EQ(DataFolder, folder);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("테사로장부 바코드 - 테스트상사"));
        EXPECT_FALSE(report.isVisible()); // closed before the connection changed

        // Puts the regular login back in place of the one that refuses; the picker is then set
        // again on top of it.
        InstallCompanyHooks();
        CompanyHooks().pickDataFolder = [&](const QString&, const QString&) {
            return DataFolderChoice{true, second, false};
        };
        // The cancelled attempt closed the report, so it is shown again for the second one to have
        // something to close.
        report.show();
        window.findChild<QAction*>(QStringLiteral("N19"))->trigger();
        EXPECT_EQ(DataFolder, second);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("테사로장부 바코드 - 둘째상사"));
        // The caption changes although the window is closed: the part before the dash stays and
        // the business name behind it is replaced.
        EXPECT_EQ(report.windowTitle(), QStringLiteral("매출명세서 - 둘째상사"));
        EXPECT_FALSE(report.isVisible());
        EXPECT_EQ(window.journalModel()->rowCount(), 1);
        EXPECT_EQ(CurrentIntro(), nullptr);
    }
    EXPECT_TRUE(notes.notices.empty());
    // The picker refers to the local path of the second place and must not remain after the test.
    CompanyHooks() = CompanyCallbacks{};
}

// A settings file spoiled by the test: the start is told once, naming the file, and goes on.
class SettingsFileFixture : public StartupFixture
{
protected:
    // The base goes first because it stores the place and the options; those are the settings
    // whose file is located here and then spoiled by the tests.
    void SetUp() override
    {
        StartupFixture::SetUp();
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        settings.sync();
        file = settings.fileName();
        // The own-business editor of a first run is no part of these starts.
        RegisterTargetOpener(1070, [] {});
    }
    // Undoes this class's own part before the base, whose TearDown still writes to the settings
    // when it clears the stored place.
    void TearDown() override
    {
        RegisterTargetOpener(1070, nullptr);
        CompanyHooks().pickDataFolder = nullptr;
        removeSetAside();
        StartupFixture::TearDown();
    }
    void removeSetAside()
    {
        const QDir config = QFileInfo(file).dir();
        // The pattern ends in a star, so further copies with something after .old are found as
        // well as the plain one.
        for (const QString& name : config.entryList({QStringLiteral("Tessaro.conf.old*")}, QDir::AllEntries | QDir::Hidden)) {
            // What was set aside can be a folder, as in the test that puts one in the file's
            // place, and QFile::remove does not delete folders.
            if (QFileInfo(config.filePath(name)).isDir())
                QDir(config.filePath(name)).removeRecursively();
            else
                QFile::remove(config.filePath(name));
        }
    }
    // Goes around QSettings, which would escape or reorder the content, so that the start meets
    // exactly these bytes.
    void writeFile(const QByteArray& content)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The place is lost with the settings: the user picks it, the main window opens on it, and
    // the next start finds it in a settings file written anew.
    void startChoosingThePlace()
    {
        notes.pressed = {QStringLiteral("기존 사업장 선택")};
        // Gives back the fixture's own place, which is undamaged: only the settings that pointed
        // to it are lost. TearDown removes the hook.
        CompanyHooks().pickDataFolder = [&](const QString&, const QString&) {
            return DataFolderChoice{true, folder, false};
        };
        bool shown = false;
        options.shown = [&](TfrmMain& window) {
            shown = DataFolder == folder;
            window.close();
        };
        EXPECT_EQ(RunTessaro(options), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(notes.buttonQuestions.size(), 1u);
        // Exactly one notice may name the file, however often the settings were read during the
        // start.
        ASSERT_EQ(told().size(), 1) << told().join(u'\n').toStdString();
        EXPECT_TRUE(QFileInfo(file).isFile());
        EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral(".old"))); // what could not be read, kept
        EXPECT_EQ(StoredDefaultDatabase(), folder);
    }
    // The notices that name the settings file.
    QStringList told() const
    {
        QStringList out;
        for (const auto& n : notes.notices)
            if (n.text.contains(file))
                out << n.text;
        return out;
    }

    QString file;
};

TEST_F(SettingsFileFixture, ASettingsFileThatCannotBeReadIsToldOnceAndAPlaceChosenAfterIsKept)
{
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    } cases[] = {
        {"a folder in its place",
         [&] {
             // Making a folder below the file's path turns the path itself into a folder, and one
             // that is not empty, so it cannot be read or written as a file.
             QFile::remove(file);
             ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
         }},
        {"random bytes",
         [&] {
             QByteArray bytes(8192, '\0');
             // A small xorshift generator with a fixed start gives the same bytes in every run, so
             // a failure can be repeated. The start must not be zero, because shifts and
             // exclusive-ors would keep it zero.
             quint32 x = 2463534242u;
             for (char& c : bytes) {
                 x ^= x << 13;
                 x ^= x >> 17;
                 x ^= x << 5;
                 c = char(x);
             }
             writeFile(bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.notices.clear();
        notes.buttonQuestions.clear();
        c.spoil();
        startChoosingThePlace();
        // Without this the .old copy of the first case would satisfy the check for one in the
        // second.
        removeSetAside();
    }
}

TEST_F(SettingsFileFixture, ASettingsFileNobodyMayReadIsToldOnceAndAPlaceChosenAfterIsKept)
{
    // Permission bits do not keep root from reading a file, so the case means something only in a
    // process without privileges.
    if (!RunsWithoutPrivileges())
        return;
    // An empty set of permissions takes reading and writing from the owner too, while the content
    // stays intact.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
    startChoosingThePlace();
}

// A line that is no setting (here the head of a program that was saved over the file) is not kept
// as a key when the file is written again: it is dropped and told, and the settings around it stay.
TEST_F(SettingsFileFixture, ALineThatIsNoSettingIsDroppedAndToldAndTheRestKept)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray settings = f.readAll();
    f.close();
    // Makes sure the place really is in this file; otherwise its survival below would prove
    // nothing.
    ASSERT_TRUE(settings.contains("DefaultDatabase="));
    // The literal is split after \x7f because the E would otherwise be read as part of the hex
    // number. The length of 25 is needed for the zero bytes inside, and the closing line break
    // keeps the first real setting on a line of its own.
    writeFile(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\n", 25) + settings);

    options.shown = [](TfrmMain& window) { window.close(); };
    EXPECT_EQ(RunTessaro(options), 0);
    EXPECT_TRUE(notes.buttonQuestions.empty()); // the place was read from the settings kept
    ASSERT_EQ(told().size(), 1) << told().join(u'\n').toStdString();
    // The message gives the line's number, and a question mark for the byte that cannot be shown.
    EXPECT_TRUE(told()[0].contains(QStringLiteral("1: ?ELF"))) << told()[0].toStdString();

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_FALSE(written.contains("ELF")) << written.toStdString();
    // QSettings writes such a byte in a key as a percent escape, so this form would appear if the
    // line had been kept as a key.
    EXPECT_FALSE(written.contains("%7F")) << written.toStdString();
    EXPECT_EQ(StoredDefaultDatabase(), folder);
    EXPECT_EQ(BackupOnExit, 1);
}

// A byte-order mark before the first group (an editor that writes one) is no part of that group's
// line: nothing is dropped or told for it, every key stays in its group, and the place the file
// names opens. A file holding the mark alone is an empty one.
TEST_F(SettingsFileFixture, AByteOrderMarkKeepsTheFirstGroupAndIsToldNothing)
{
    const QByteArray settings = "[Database]\nDefaultDatabase=" + folder.toUtf8() +
                                "\n\n[Option]\nBackupOnExit=1\nConfirmToQuit=0\n";
    const QByteArray mark("\xEF\xBB\xBF");
    const QByteArray noSetting("\x01junk\n");
    // The settings hold six line breaks, so the added line is the seventh and is told as "7:
    // ?junk". The mark contains no line break and does not shift the number.
    const int noSettingLine = int(settings.count('\n')) + 1;

    struct Case
    {
        const char* name;
        QByteArray content;
        bool placeKnown;  // else the place is chosen at the start question
        QString toldLine; // the one line told as dropped, if any
    } cases[] = {
        {"a mark before the first group", mark + settings, true, {}},
        {"a mark alone", mark, false, {}},
        {"no mark", settings, true, {}},
        {"a mark, and a line that is no setting", mark + settings + noSetting, true,
         QStringLiteral("%1: ?junk").arg(noSettingLine)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes.notices.clear();
        notes.buttonQuestions.clear();
        writeFile(c.content);
        // With the mark alone the file names no place, so the start has to ask; the other three
        // cases must open the place without a question.
        if (!c.placeKnown) {
            notes.pressed = {QStringLiteral("기존 사업장 선택")};
            CompanyHooks().pickDataFolder = [&](const QString&, const QString&) {
                return DataFolderChoice{true, folder, false};
            };
        }
        bool shown = false;
        options.shown = [&](TfrmMain& window) {
            shown = DataFolder == folder;
            window.close();
        };
        EXPECT_EQ(RunTessaro(options), 0);
        EXPECT_TRUE(shown);
        EXPECT_EQ(notes.buttonQuestions.size(), c.placeKnown ? 0u : 1u);
        if (c.toldLine.isEmpty()) {
            EXPECT_TRUE(told().isEmpty()) << told().join(u'\n').toStdString();
            // No copy was set aside, so the file was accepted as it was.
            EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".old")));
        } else {
            ASSERT_EQ(told().size(), 1) << told().join(u'\n').toStdString();
            // The dropped line has to end the message, so no further line can be listed after it.
            EXPECT_TRUE(told()[0].endsWith(QStringLiteral("지운 줄:\n") + c.toldLine)) << told()[0].toStdString();
        }
        EXPECT_EQ(StoredDefaultDatabase(), folder);
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        // If the mark were taken as part of the first line, [Database] would be no group header
        // and its key would land at the top level, where this looks.
        EXPECT_FALSE(stored.contains(QStringLiteral("DefaultDatabase"))); // no key left its group
        // The file with the mark alone brought no options, so there is no written value to
        // compare.
        if (c.placeKnown) {
            EXPECT_EQ(stored.value(QStringLiteral("Option/BackupOnExit")).toString(), QStringLiteral("1"));
            EXPECT_EQ(BackupOnExit, 1);
        }
        // The next case may name its place itself, and a picker left here could answer for it.
        CompanyHooks().pickDataFolder = nullptr;
        removeSetAside();
    }
}

TEST(BackupProgram, StartsByItsAbsolutePathWithTheBackupArgument)
{
    QTemporaryDir dir;
    const QString marker = dir.path() + QStringLiteral("/args.txt");
    const QString stub = dir.path() + QStringLiteral("/vaultro");
    {
        // The block closes the script before it is started, since Linux refuses to execute a file
        // that is still open for writing.
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its arguments to a second file and then renames it, so the marker
        // appears complete and the wait below cannot catch it half written. The single arg call
        // fills all three %1.
        f.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(marker).toUtf8());
    }
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Checked before the path is replaced: by default the program is looked for next to the
    // running one and not through PATH.
    EXPECT_EQ(BackupProgramPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/vaultro"));
    SetBackupProgramPath(stub);
    ASSERT_TRUE(StartBackupProgram());
    SetBackupProgramPath(QString());
    // The bound only ends a run that went wrong; a loaded machine may be slow to start the stub.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 30000));
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // echo adds a line break, which trimmed takes off. An exact match shows that "backup" is the
    // sole argument.
    EXPECT_EQ(f.readAll().trimmed(), QByteArray("backup"));
}
