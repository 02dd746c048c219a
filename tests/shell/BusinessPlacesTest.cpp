/*
 * Tests how business places are made, emptied, listed as shortcuts and chosen by folder, mostly by
 * pressing the real dialogs' buttons. A fixture copies the template into a temporary folder, opens
 * it as the current place and afterwards clears the process-wide state: settings, shortcut list,
 * data folder, hooks and shared connection. A test queues its work on a modal window first and
 * then makes the call that opens it, or it calls the wizard's steps directly. Results are read
 * back through separate database connections, the settings, the file system and the recorded
 * notices. The folder picker tests need no current place; several take permissions away from
 * folders and give them back before the temporary folder is removed.
 */
#include "ShellFixture.h"
#include "TestTempFolder.h"
#include "support/LogLineGaps.h"
#include "support/ModalDriver.h"
#include "support/WithoutPrivileges.h"

#include "data/Company.h"
#include "data/Errors.h"
#include "data/PlaceChecks.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "shell/BrowseForFolder.h"
#include "shell/BusinessPlaces.h"
#include "shell/CompanyMenu.h"
#include "shell/CompanyShortcuts.h"
#include "shell/MainForm.h"
#include "shell/NewCompanyWizard.h"
#include "shell/ResetWizard.h"
#include "shell/Targets.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One settings object serves the whole run. The sync on each call writes its pending changes and
// rereads what other settings objects stored, so a test sees what the code under test saved and
// not an older cached value.
QSettings& store()
{
    static QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
    s.sync();
    return s;
}

// The folder is joined as it stands, so it must come without a trailing slash: "/a/b" gives
// "/a/b/default.mdb". The comparisons with an open connection's file name depend on this exact
// spelling.
QString mdb(const QString& folder)
{
    return folder + QStringLiteral("/default.mdb");
}

// A business place made from the template, with its legal name.
void makePlace(const QString& folder, const QString& legalName)
{
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so this fails for a folder that already has a database. A
    // failed ASSERT leaves only this helper, not the test that called it; the caller notices
    // through its own later checks.
    ASSERT_TRUE(QFile::copy(ProgramFile(QStringLiteral("default.dat")), mdb(folder)));
    // The copy takes over the template's permissions, which may not include writing. The owner
    // needs both rights before the insert below can work.
    QFile::setPermissions(mdb(folder), QFile::ReadOwner | QFile::WriteOwner);
    Database db;
    db.Open(mdb(folder));
    // The template has no userinfo row of its own, so a place made here has exactly one. The test
    // of replaced databases relies on that: 1 row means the old place is still there, 0 means a
    // fresh template took its place.
    ExecSQL(db, TSQLStatement("insert into userinfo (legalname) values (:n:)").SetString("n", legalName));
}

// The file system model behind a folder picker's tree, and the tree's row of a path.
QFileSystemModel* treeFiles(const QTreeView* tree)
{
    // The tree must show a sort and filter proxy laid directly over a file system model, as the
    // pickers' trees do. The result of the first cast is used at once, so another kind of model
    // cannot be passed.
    return qobject_cast<QFileSystemModel*>(qobject_cast<QSortFilterProxyModel*>(tree->model())->sourceModel());
}

// Whether the tree lists the entry `name` of `folder` (shown, not hidden), waiting for the model to
// read the folder unless it has.
bool treeLists(QTreeView* tree, const QString& folder, const QString& name, bool read = false)
{
    auto* rows = qobject_cast<QSortFilterProxyModel*>(tree->model());
    QFileSystemModel* files = treeFiles(tree);
    // The question is put to the proxy's rows, so an entry that was filtered out counts as not
    // listed. A row can also exist in the model and be hidden by the tree itself, which is why
    // isRowHidden is asked as well.
    const auto listed = [&] {
        const QModelIndex parent = rows->mapFromSource(files->index(folder));
        for (int row = 0; row < rows->rowCount(parent); ++row)
            if (rows->index(row, 0, parent).data(QFileSystemModel::FileNameRole).toString() == name)
                return !tree->isRowHidden(row, parent);
        return false;
    };
    // The spy is set up before fetchMore starts the reading, which goes on in the background, so a
    // folder that loads quickly is not missed.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    files->fetchMore(files->index(folder));
    // Waits at most 100 times 50 ms, about 5 seconds, and stops as soon as the name shows up. For
    // a name expected to be absent that would mean the full wait, so a caller that knows the
    // folder has been read passes read = true and gets the answer at once.
    for (int i = 0; i < 100 && !read && !listed(); ++i)
        loaded.wait(50);
    return listed();
}

// The table name goes into the text in brackets because names cannot be bound as values, and
// option is among the tables used here. The condition is given with its own "where"; left empty,
// the whole table is counted.
int64_t count(Database& db, const QString& table, const QString& where = QString())
{
    return QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from [%1] %2").arg(table, where)));
}

// Runs work on the modal window of type T once it is up.
template <typename T>
void whenModal(std::function<void(T&)> work)
{
    // Call this before the call that opens the window: the zero timer fires only once an event
    // loop runs, which is the modal window's own. The work is copied into the timer because this
    // function has returned by then, but what it captures by reference must live until the window
    // closes.
    QTimer::singleShot(0, [work] {
        auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        work(*w);
    });
}

// Every entry under the folder, hidden ones too, relative to it.
QStringList entriesUnder(const QString& root)
{
    // Hidden and System are asked for so that dot files, pipes and broken links count too. The
    // iterator promises no order, so the list is sorted; two snapshots of the same folder can then
    // be compared with ==.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // WriteOnly empties a file that is already there, and empty bytes leave a file of length 0.
    // The path is handed back so that a call can stand inside a table of cases. The file is closed
    // by the time the caller goes on.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so compiles only in
    // functions returning void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void click(QWidget* parent, const char* name)
{
    auto* b = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    // QPushButton::click does nothing on a disabled button, so a test that moves on through here
    // also shows that the button was enabled. Calling btnNextClick directly, as other tests do,
    // leaves that out.
    b->click();
}

} // namespace

// A current business place opened the way the program opens it, no shortcuts, default hooks.
class PlaceFixture : public ::testing::Test
{
protected:
    // Shortcuts left in the settings or in memory are cleared before the place is opened. A
    // failure inside makePlace does not end SetUp by itself; the last assertion does, and a fatal
    // failure in SetUp keeps the test body from running.
    void SetUp() override
    {
        store().remove("Company");
        CompanyList.clear();
        current = dir.path() + QStringLiteral("/current");
        makePlace(current, QStringLiteral("현재상사"));
        OpenCompany(current, false);
        ASSERT_EQ(DataFolder, current);
    }
    // Runs after a failed test too, so nothing global reaches the next one. The database is closed
    // first, while its folder still exists: the temporary folder goes only when the fixture object
    // is destroyed, after this.
    void TearDown() override
    {
        CloseDatabase();
        CompanyHooks() = CompanyCallbacks();
        // Tests that call RegisterBusinessPlaceWindows can open the new place wizard through
        // 970101 and the deletion wizard through 970103. Setting both openers to null takes that
        // back for the next test.
        RegisterTargetOpener(970101, nullptr);
        RegisterTargetOpener(970103, nullptr);
        store().remove("Company");
        store().remove("Database");
        CompanyList.clear();
        DataFolder.clear();
        CompanyLegalName.clear();
        UseSecureMode = 0;
    }
    bool currentIsOpen() const
    {
        // The null check comes first because a wizard's run leaves no shared connection. The
        // connection's file and the global folder are compared separately, so a return that
        // restored only one of them does not pass.
        return DBConnectionOrNull() && DBConnectionOrNull()->FileName() == mdb(current) && DataFolder == current;
    }

    QTemporaryDir dir;
    QString current;
    // Stands in for message boxes while it lives. Tests put the replies into answers or pressed
    // beforehand and read questions and notices afterwards, so no test waits for a person.
    RecordingNotifier notes;
};

// ---- new business place

TEST_F(PlaceFixture, NewPlaceWizardCreatesNamedKeyedPlaceAndReopensTheCurrentOne)
{
    // The wizard's pages by index are 0 name, 1 folder, 2 import, 3 summary and 4 run log,
    // followed by the finish page. Leaving page 3 does all the work before the click returns, so
    // the log can be read right after it.
    const QString target = dir.path() + QStringLiteral("/새 사업장");
    TfrmCompanyWizard wizard;
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    EXPECT_FALSE(wizard.btnPrev->isEnabled());
    wizard.eCompanyName->setText(QStringLiteral("   "));
    EXPECT_FALSE(wizard.btnNext->isEnabled()); // blanks are no name
    // The apostrophe is there on purpose: it must come through the summary, the insert into
    // userinfo and the stored shortcut unchanged.
    wizard.eCompanyName->setText(QStringLiteral("Kim's 상사"));
    click(&wizard, "btnNext");
    EXPECT_EQ(wizard.PageIndex(), 1);
    EXPECT_FALSE(wizard.btnNext->isEnabled());
    wizard.eTargetDir->setText(target);
    click(&wizard, "btnNext");
    click(&wizard, "btnNext");
    EXPECT_EQ(wizard.PageIndex(), 3);
    EXPECT_EQ(wizard.StaticText1->text(), QStringLiteral("사업장이름: Kim's 상사\n사업장 저장 위치: ") + target +
                                              QStringLiteral("\n기초자료 가져오기: 안함"));
    click(&wizard, "btnNext");

    EXPECT_EQ(wizard.PageIndex(), 4);
    EXPECT_EQ(wizard.LogLines(),
              QStringList({"대상폴더 생성 ... 완료", "백업폴더 생성 ... 완료", "데이터 파일 생성 ... 완료",
                           "새 데이터베이스 연결 ... 완료", "사업장 이름 설정 ... 완료", "", "작업을 완료 하였습니다."}));
    EXPECT_TRUE(notes.questions.empty()); // a new folder asks nothing
    EXPECT_TRUE(wizard.btnNext->isEnabled());
    // After a successful run the only way is forward: Cancel stays disabled here and on the finish
    // page. After a failed or cancelled run it is the other way round, as a later test shows.
    EXPECT_FALSE(wizard.btnCancel->isEnabled());
    EXPECT_EQ(DBConnectionOrNull(), nullptr); // the run closed the shared connection
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Backup")).isDir());
    click(&wizard, "btnNext");
    EXPECT_EQ(wizard.btnNext->text(), QStringLiteral("마침 >"));
    EXPECT_FALSE(wizard.btnCancel->isEnabled());
    click(&wizard, "btnNext");
    // The wizard is driven without exec(), so accepting it only sets the result. The shared
    // connection stays closed until FinishCompanyWizard is called by hand below, which is the step
    // that adds the shortcut and opens a place.
    EXPECT_EQ(wizard.result(), QDialog::Accepted);

    {
        Database db;
        db.Open(mdb(target), OpenMode::Exclusive); // the wizard's own connection is closed
        EXPECT_EQ(QueryString(db, TSQLStatement("select legalname from userinfo")), QStringLiteral("Kim's 상사"));
        EXPECT_EQ(count(db, "userinfo"), 1);
        EXPECT_EQ(QueryString(db, TSQLStatement("select dbkey from [ver]")), wizard.DatabaseKey);
        EXPECT_EQ(wizard.DatabaseKey.size(), 32);
        // Counts cannot be negative, so a sum of 0 shows that each of the four tables is empty.
        EXPECT_EQ(count(db, "busipart") + count(db, "item") + count(db, "chmod") + count(db, "transactlog"), 0);
    }

    // The add box on, the connect box off: the shortcut is stored, the current place reopened.
    FinishCompanyWizard({true, true, true, false, wizard.eCompanyName->text(), target, wizard.DatabaseKey});
    EXPECT_TRUE(currentIsOpen());
    // The list is loaded from the settings again, so the checks below cover what was stored and
    // not just what the finishing step kept in memory.
    LoadCompanyList();
    ASSERT_EQ(CompanyList.size(), 1);
    EXPECT_EQ(CompanyList[0].Name, QStringLiteral("Kim's 상사"));
    EXPECT_EQ(CompanyList[0].Path, target);
    EXPECT_EQ(CompanyList[0].Key, wizard.DatabaseKey);

    // Connect now: the new place becomes the current one.
    FinishCompanyWizard({true, true, false, true, wizard.eCompanyName->text(), target, wizard.DatabaseKey});
    EXPECT_EQ(DataFolder, target);
    EXPECT_EQ(CompanyLegalName, QStringLiteral("Kim's 상사"));
}

// The folder the wizard suggests, "~/.local/share/Tessaro/<name>", is taken as typed: "~" is the
// home folder, and the whole path is made below a home that may hold none of it yet. A folder
// that cannot be used is refused on the page where it was typed, saying why.
TEST_F(PlaceFixture, NewPlaceWizardTakesTheHomeFolderAndRefusesAnUnusableFolderOnItsPage)
{
    const QString home = dir.path() + QStringLiteral("/home");
    const ScopedHome homeFolder(home);
    {
        // A plain file in the middle of a path: "/afile/우리상사" can never become a folder. The inner
        // block closes the file before the wizard looks at it.
        QFile blocker(dir.path() + QStringLiteral("/afile"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }

    TfrmCompanyWizard wizard;
    wizard.eCompanyName->setText(QStringLiteral("우리상사"));
    click(&wizard, "btnNext");
    const struct
    {
        QString typed;
        QString why;
    } refused[] = {
        {QStringLiteral("Tessaro/우리상사"), QStringLiteral("/ 또는 ~/ 로 시작하는 전체 경로")},
        {QStringLiteral("~other/우리상사"), QStringLiteral("/ 또는 ~/ 로 시작하는 전체 경로")},
        {dir.path() + QStringLiteral("/afile/우리상사"), QStringLiteral("같은 이름의 파일")},
    };
    // One wizard is used for all rows, which works because a refusal leaves it on page 1. The
    // notices are cleared in each round so that the size of 1 counts this refusal alone. "~other/"
    // is refused like a relative path: only "~/" stands for the home folder.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed.toStdString());
        notes.notices.clear();
        wizard.eTargetDir->setText(r.typed);
        click(&wizard, "btnNext");
        EXPECT_EQ(wizard.PageIndex(), 1);
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_TRUE(notes.notices[0].text.contains(r.why)) << notes.notices[0].text.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Tessaro")));

    notes.notices.clear();
    const QString target = home + QStringLiteral("/.local/share/Tessaro/우리상사");
    // The blank in front is dropped and "~" is replaced, so " ~/.local/share/..." turns into the
    // home path followed by "/.local/share/...". The summary, the folders made and TargetFolder()
    // all give that full path.
    wizard.eTargetDir->setText(QStringLiteral(" ~/.local/share/Tessaro/우리상사"));
    click(&wizard, "btnNext");
    ASSERT_EQ(wizard.PageIndex(), 2);
    click(&wizard, "btnNext");
    // The line break after the path is part of the match, so a longer path that merely begins with
    // the target does not pass.
    EXPECT_TRUE(wizard.StaticText1->text().contains(QStringLiteral("사업장 저장 위치: ") + target + u'\n'))
        << wizard.StaticText1->text().toStdString();
    click(&wizard, "btnNext");
    ASSERT_EQ(wizard.PageIndex(), 4);
    EXPECT_EQ(wizard.LogLines().value(0), QStringLiteral("대상폴더 생성 ... 완료"));
    EXPECT_EQ(wizard.LogLines().last(), QStringLiteral("작업을 완료 하였습니다.")) << wizard.LogLines().join(u'\n').toStdString();
    EXPECT_TRUE(notes.notices.empty());
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/Backup")).isDir());
    EXPECT_EQ(wizard.TargetFolder(), target);
    Database db;
    db.Open(mdb(target), OpenMode::Exclusive);
    EXPECT_EQ(QueryString(db, TSQLStatement("select legalname from userinfo")), QStringLiteral("우리상사"));
}

// A template that is no whole place is named in Korean before the run makes anything: the folder
// chosen is left as it was (whether it was there or not), and the place in use stays open.
TEST_F(PlaceFixture, ABadTemplateIsToldInKoreanAndTheNewFolderIsLeftAsItWas)
{
    const QString templates = dir.path() + QStringLiteral("/templates");
    ASSERT_TRUE(QDir().mkpath(templates));
    const QByteArray good = readFile(ProgramFile(QStringLiteral("default.dat")));
    QByteArray noise(8192, '\0');
    // A fixed seed gives the same 8192 bytes in every run, so a failure can be repeated.
    QRandomGenerator bytes(81);
    for (char& b : noise)
        b = char(bytes.bounded(256));
    // A readable database, but with one table of its own and none of a place's. It is made in an
    // inner block so that its exclusive connection is closed before a wizard reads the file.
    const QString foreign = templates + QStringLiteral("/foreign.dat");
    {
        Database db;
        db.Open(foreign, OpenMode::Exclusive, true);
        ExecSQL(db, TSQLStatement("create table notes (id integer primary key, body text)"));
    }
    // The hardest case to notice: a complete copy of the template that opens normally and lacks a
    // single table. Only a check of the tables themselves can tell it from a good one.
    const QString lacking = writeFile(templates + QStringLiteral("/lacking.dat"), good);
    {
        Database db;
        db.Open(lacking, OpenMode::Exclusive);
        ExecSQL(db, TSQLStatement("drop table taxbill"));
    }

    const struct
    {
        const char* what;
        QString file;
        bool targetThere;
        // Both messages have a place for the template's path, which is filled in with arg when the
        // notice is compared. The case holds a reference to the constant and no copy.
        const QString& message;
    } cases[] = {
        {"missing", templates + QStringLiteral("/none.dat"), false, kTemplateMissingMessage},
        {"empty", writeFile(templates + QStringLiteral("/empty.dat"), {}), true, kTemplateBadMessage},
        {"another program's database", foreign, false, kTemplateBadMessage},
        {"random bytes", writeFile(templates + QStringLiteral("/noise.dat"), noise), true, kTemplateBadMessage},
        {"cut in half", writeFile(templates + QStringLiteral("/cut.dat"), good.left(good.size() / 2)), false,
         kTemplateBadMessage},
        {"a table missing", lacking, true, kTemplateBadMessage},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = dir.path() + QStringLiteral("/new-%1").arg(++n);
        // A target that is not there also lacks its parent, so a folder made halfway would show up
        // in the comparison. The first case uses "new-1/하위/우리상사" with nothing under new-1; the
        // second uses "new-2/우리상사" with a memo file in it.
        const QString target = root + (c.targetThere ? QStringLiteral("/우리상사") : QStringLiteral("/하위/우리상사"));
        ASSERT_TRUE(QDir().mkpath(root));
        if (c.targetThere) {
            ASSERT_TRUE(QDir().mkpath(target));
            writeFile(target + QStringLiteral("/메모.txt"), "memo");
        }
        const QStringList before = entriesUnder(root);
        notes.notices.clear();

        TfrmCompanyWizard wizard;
        wizard.TemplateFile = c.file;
        wizard.eCompanyName->setText(QStringLiteral("우리상사"));
        click(&wizard, "btnNext");
        wizard.eTargetDir->setText(target);
        // Three clicks, for the folder, import and summary pages; the third starts the run and
        // leads to page 4 even when the run is called off.
        for (int page = 1; page < 4; ++page)
            click(&wizard, "btnNext");
        ASSERT_EQ(wizard.PageIndex(), 4);

        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, c.message.arg(c.file));
        EXPECT_EQ(wizard.LogLines().last(), kWorkCancelled);
        EXPECT_EQ(entriesUnder(root), before);
        // The template is judged before the run closes the shared connection. The place in use was
        // therefore never closed, which differs from being reopened afterwards.
        EXPECT_FALSE(wizard.ConnectionClosed());
        EXPECT_TRUE(currentIsOpen());
    }
}

// The run's log keeps room between its Korean lines (the blank between two lines is at least half
// a line's height), in this wizard as in the others on the same base (data deletion, closing).
TEST_F(PlaceFixture, TheWizardLogKeepsItsKoreanLinesApart)
{
    TfrmCompanyWizard wizard;
    wizard.show();
    // Page 4 holds the run log. It is brought to the front by hand because no run takes place
    // here; the lines are written through the same kind of memo object that a log needs.
    wizard.Notebook->setCurrentIndex(4);
    WizardMemo log(wizard.Memo1);
    for (int i = 0; i < 4; ++i)
        log.Add(QStringLiteral("데이터 파일 생성 ... 완료"));
    QCoreApplication::processEvents();
    const QList<QPair<int, int>> bands = InkBands(wizard.Memo1);
    // Four lines were added, so four separate bands are expected. This is asserted first, since
    // the gap between lines means something only when the lines could be told apart.
    ASSERT_EQ(bands.size(), 4);
    EXPECT_GE(NarrowestLineGapPercent(bands), 50);
}

// Runs the creation steps without the wizard, in the order they need: make the folders, close the
// shared connection, copy the template, then fill the new database. The source rows are chosen for
// their edge cases: ids with gaps, an apostrophe, nulls, a four-decimal amount and a user with a
// negative id.
TEST_F(PlaceFixture, ImportCopiesTheMasterRowsWithTheirIdsButNoHiddenUser)
{
    const QString source = dir.path() + QStringLiteral("/source");
    makePlace(source, QStringLiteral("원본상사"));
    {
        Database db;
        db.Open(mdb(source));
        ExecSQL(db, TSQLStatement("insert into busipart (pkid, alias, shortname, partnerroll, creditlimit) values "
                                  "(7, 'P7', '가나상사', '매출처', 1234.5678), (12, 'P12', 'O''Neil', '매입처', null)"));
        ExecSQL(db, TSQLStatement("insert into item (pkid, alias, itemname, onhand) values (40, 'A', '볼트', null), "
                                  "(41, 'B', '너트', 3)"));
        ExecSQL(db, TSQLStatement("insert into itemasm (itemid, asmitemno, asmitemid, asmqty) values (40, 1, 41, 2)"));
        ExecSQL(db, TSQLStatement("insert into employee (pkid, alias, fullname) values (3, 'E3', '김철수')"));
        // Of these three users, 0 and 3 are to be copied and -1 is to stay behind. That is why the
        // log line for the rights is expected to end in 완료(2).
        ExecSQL(db, TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, '', '', 'Y'), "
                                  "(3, 'kim', 'hash', 'N'), (-1, 'qwv', 'qwv', 'Y')"));
        ExecSQL(db, TSQLStatement("insert into bankbook (pkid, alias, bankname) values (2, 'B2', '국민은행')"));
        ExecSQL(db, TSQLStatement("insert into transactlog (entered, transacttype) values ('2024-01-02', 10)"));
    }
    const QString target = dir.path() + QStringLiteral("/imported");
    QStringList lines;
    // The first callback adds a line and the second rewrites the last one, so a step appears when
    // it starts and later gets its result in the same line. The second needs at least one added
    // line before it.
    const WizardLog log{[&](const QString& l) { lines << l; }, [&](const QString& l) { lines.last() = l; }};
    MakeCompanyFolders(target, log);
    CloseDatabase();
    ASSERT_TRUE(CopyTemplateDatabase(target, QStringLiteral("새 사업장 마법사"), log));
    const QString key = FillNewCompany(target, QStringLiteral("새상사"), source, log);

    EXPECT_TRUE(lines.contains(QStringLiteral("거래처정보 가져오기 ... 완료(2)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("권한설정정보 가져오기 ... 완료(2)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("신용카드정보 가져오기 ... 완료(0)")));
    Database db;
    db.Open(mdb(target), OpenMode::Exclusive);
    // The inner select sorts by id so that the joined text has a fixed order: ids 7 and 12 give
    // "7:가나상사,12:O'Neil".
    EXPECT_EQ(QueryString(db, TSQLStatement("select group_concat(pkid || ':' || shortname, ',') from "
                                            "(select * from busipart order by pkid)")),
              QStringLiteral("7:가나상사,12:O'Neil"));
    // Money is held as a whole number of ten-thousandths, so 1234.5678 comes back as raw 12345678
    // with no digit lost.
    EXPECT_EQ(QueryCurrency(db, TSQLStatement("select creditlimit from busipart where pkid = 7")),
              Money::fromRaw(12345678));
    // A NULL takes the new database's default.
    EXPECT_EQ(count(db, "item", "where pkid = 40 and onhand = 0"), 1);
    EXPECT_EQ(count(db, "itemasm", "where itemid = 40 and asmitemid = 41"), 1);
    EXPECT_EQ(QueryString(db, TSQLStatement("select group_concat(empid, ',') from (select empid from chmod order by "
                                            "empid)")),
              QStringLiteral("0,3"));
    EXPECT_EQ(count(db, "employee", "where pkid = 3"), 1);
    EXPECT_EQ(count(db, "bankbook", "where pkid = 2"), 1);
    EXPECT_EQ(count(db, "transactlog"), 0); // vouchers never come along
    EXPECT_EQ(QueryString(db, TSQLStatement("select dbkey from [ver]")), key);
    // New rows continue after the copied ids.
    EXPECT_EQ(ExecInsert(db, TSQLStatement("insert into busipart (shortname) values ('다음')")), 13);
}

// The import is one transaction: a source without a later table leaves the new place without any
// of the rows that came before it.
TEST_F(PlaceFixture, AFailedImportLeavesNoImportedRows)
{
    const QString source = dir.path() + QStringLiteral("/source");
    makePlace(source, QStringLiteral("원본상사"));
    {
        Database db;
        db.Open(mdb(source));
        ExecSQL(db, TSQLStatement("insert into busipart (pkid, alias, shortname) values (7, 'P7', '가나상사')"));
        // Partners are copied before the rights, so when the missing table stops the import, the
        // partner row 7 has already been written. It can only vanish again if the whole import is
        // rolled back.
        ExecSQL(db, TSQLStatement("drop table chmod"));
    }
    const QString target = dir.path() + QStringLiteral("/imported");
    const WizardLog log{[](const QString&) {}, [](const QString&) {}};
    MakeCompanyFolders(target, log);
    CloseDatabase();
    ASSERT_TRUE(CopyTemplateDatabase(target, QStringLiteral("새 사업장 마법사"), log));
    EXPECT_THROW(FillNewCompany(target, QStringLiteral("새상사"), source, log), AppError);
    Database db;
    // The exclusive open would fail if the import had left its own connection open when it threw,
    // so this also shows that the connection is closed on the way out.
    db.Open(mdb(target), OpenMode::Exclusive);
    EXPECT_EQ(count(db, "busipart"), 0);
    // The name shares the import's commit, yet a failed import still leaves the place its name and key.
    EXPECT_EQ(QueryString(db, TSQLStatement("select group_concat(legalname) from userinfo")), QStringLiteral("새상사"));
    EXPECT_FALSE(QueryString(db, TSQLStatement("select dbkey from [ver]")).isEmpty());
}

// Three targets that already hold a place of their own. Replacing one takes both a yes to the
// question and a file that nobody else has open; if either is missing, the old database must still
// be whole.
TEST_F(PlaceFixture, ADatabaseInTheTargetIsReplacedOnlyWhenAgreedAndNotHeld)
{
    struct Case
    {
        const char* what;
        bool answer;
        bool held;
        bool replaced;
    } cases[] = {
        {"refused", false, false, false},
        {"agreed but held by another program", true, true, false},
        {"agreed", true, false, true},
    };
    CloseDatabase();
    int n = 0;
    for (const Case& c : cases) {
        const QString target = dir.path() + QStringLiteral("/existing-%1").arg(++n);
        makePlace(target, QStringLiteral("옛상사"));
        // An ordinary, not exclusive, connection is enough to hold the file. It lives for one
        // round and is closed by hand before the result is read.
        Database holder;
        if (c.held)
            holder.Open(mdb(target));
        notes.answers = {c.answer};
        notes.notices.clear();
        QStringList lines;
        const WizardLog log{[&](const QString& l) { lines << l; }, [&](const QString& l) { lines.last() = l; }};
        MakeCompanyFolders(target, log);
        EXPECT_EQ(CopyTemplateDatabase(target, QStringLiteral("새 사업장 마법사"), log), c.replaced) << c.what;
        EXPECT_EQ(lines.last(), c.replaced ? QStringLiteral("데이터 파일 생성 ... 완료") : kWorkCancelled) << c.what;
        EXPECT_EQ(notes.questions.back().text, kReplaceDatabaseQuestion);
        // Compares two truth values, so it works in both directions: the held message has to be
        // the last notice in the held case and must not be in the other two.
        EXPECT_EQ(!notes.notices.empty() && notes.notices.back().text == kDatabaseHeldMessage, c.held) << c.what;
        holder.Close();
        Database db;
        db.Open(mdb(target));
        EXPECT_EQ(count(db, "userinfo"), c.replaced ? 0 : 1) << c.what;
    }
}

// The wizard is opened through its registered target and not built by hand, so the step that
// follows its closing runs too. That step has to bring back the place in use after a failed run
// and after a refused one, and leave the connection alone if nothing ran.
TEST_F(PlaceFixture, WizardLeftAfterAFailedOrCancelledRunReopensTheCurrentPlace)
{
    RegisterBusinessPlaceWindows();
    // The import folder holds no database: the run fails after the connection was closed.
    const QString target = dir.path() + QStringLiteral("/failed");
    QString log;
    whenModal<TfrmCompanyWizard>([&](TfrmCompanyWizard& w) {
        w.eCompanyName->setText(QStringLiteral("실패상사"));
        w.btnNextClick();
        w.eTargetDir->setText(target);
        w.btnNextClick();
        // The import page accepts this folder; that it holds no database comes out only during the
        // run. By then the shared connection is closed and the new database exists.
        w.eImportDir->setText(dir.path() + QStringLiteral("/nowhere"));
        w.btnNextClick();
        w.btnNextClick();
        log = w.LogLines().join(u'\n');
        EXPECT_FALSE(w.btnNext->isEnabled());
        EXPECT_TRUE(w.btnCancel->isEnabled());
        // The wizard's own connection is closed: the new file can be opened exclusively.
        Database probe;
        EXPECT_NO_THROW(probe.Open(mdb(target), OpenMode::Exclusive));
        w.close(); // the window's close button
    });
    EXPECT_TRUE(DispatchTarget(970101));
    EXPECT_TRUE(log.endsWith(kWorkCancelled)) << log.toStdString();
    EXPECT_TRUE(currentIsOpen());

    // "작업 취소" on an existing database, then Cancel.
    whenModal<TfrmCompanyWizard>([&](TfrmCompanyWizard& w) {
        w.eCompanyName->setText(QStringLiteral("취소상사"));
        w.btnNextClick();
        // The target is the place in use itself, so the run asks whether to replace the very
        // database that it has just closed. With the answer no, that database must be unchanged
        // and open again afterwards.
        w.eTargetDir->setText(current);
        w.btnNextClick();
        w.btnNextClick();
        w.btnNextClick();
        EXPECT_EQ(w.LogLines().last(), kWorkCancelled);
        EXPECT_TRUE(w.btnPrev->isEnabled());
        w.btnCancelClick();
    });
    // Setting the answer after whenModal is early enough: the queued work starts only inside the
    // dispatch on the next line.
    notes.answers = {false};
    EXPECT_TRUE(DispatchTarget(970101));
    EXPECT_TRUE(currentIsOpen());
    {
        Database db;
        db.Open(mdb(current));
        EXPECT_EQ(QueryString(db, TSQLStatement("select legalname from userinfo")), QStringLiteral("현재상사"));
    }

    // Cancelled before any run: the connection was never closed.
    Database* before = DBConnectionOrNull();
    whenModal<TfrmCompanyWizard>([](TfrmCompanyWizard& w) { w.btnCancelClick(); });
    EXPECT_TRUE(DispatchTarget(970101));
    // Compares the connection objects and not the file names: leaving before a run must keep the
    // same shared connection.
    EXPECT_EQ(DBConnectionOrNull(), before);
}

// ---- data deletion

namespace {

// The deletion tests count on these numbers: one row in each of five master tables, two users, and
// three vouchers that each have a sale, a stock and a payment row. The opening balance belongs to
// voucher -1, which does not exist in transactlog.
void fillPlace(Database& db)
{
    ExecSQL(db, TSQLStatement("insert into busipart (shortname, partnerroll) values ('가나', '매출처')"));
    ExecSQL(db, TSQLStatement("insert into item (itemname) values ('볼트')"));
    ExecSQL(db, TSQLStatement("insert into employee (fullname) values ('김')"));
    ExecSQL(db, TSQLStatement("insert into bankbook (bankname) values ('국민')"));
    ExecSQL(db, TSQLStatement("insert into creditcard (name) values ('카드')"));
    ExecSQL(db, TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, 'admin', 'h', 'Y'), "
                              "(1, 'kim', 'h', 'N')"));
    // The update covers a place that already has this option and the insert one that does not.
    // Together they leave the value at 1 without ever adding a second row.
    ExecSQL(db, TSQLStatement("update [option] set valuei = 1 where name = 'UseSecureMode'"));
    ExecSQL(db, TSQLStatement("insert into [option] (name, valuei) select 'UseSecureMode', 1 where not exists "
                              "(select 1 from [option] where name = 'UseSecureMode')"));
    for (int i = 0; i < 3; ++i) {
        const int64_t id = ExecInsert(db, TSQLStatement("insert into transactlog (entered, transacttype) values "
                                                        "('2024-03-01', 10)"));
        ExecSQL(db, TSQLStatement("insert into sale (transactid) values (:t:)").SetInt64("t", id));
        ExecSQL(db, TSQLStatement("insert into inventorytrack (transactid, itemid) values (:t:, 1)").SetInt64("t", id));
        ExecSQL(db, TSQLStatement("insert into payment (transactid, transacttype) values (:t:, 201)").SetInt64("t", id));
    }
    // An opening balance row.
    ExecSQL(db, TSQLStatement("insert into receivepay (transactid, busipartid, receivablec) values (-1, 1, 100)"));
}

} // namespace

// The first round deletes only the vouchers, the second everything. The second fill adds to the
// master rows that the first round kept, so those tables hold more than one row each when they are
// emptied.
TEST_F(PlaceFixture, DataDeletionEmptiesVouchersOrEverythingAndRestartsCounters)
{
    for (const bool all : {false, true}) {
        {
            Database db;
            db.Open(mdb(current));
            fillPlace(db);
        }
        // The deletion needs the database to itself, and even this program's own shared connection
        // would stop it, as the next test shows. In the second round it is already closed.
        CloseDatabase();
        QStringList lines;
        std::vector<std::pair<int, int>> positions;
        ResetCompanyData(
            current, all, {[&](const QString& l) { lines << l; }, [&](const QString& l) { lines.last() = l; }},
            [&](int p, int m) { positions.emplace_back(p, m); });
        EXPECT_EQ(lines.first(), PaddedLogLine("새 데이터베이스 연결 ...", "완료"));
        EXPECT_EQ(lines[1], PaddedLogLine("거래자료 삭제...", "완료"));
        EXPECT_EQ(lines.last(), kWorkFinished);
        // Progress comes as position and maximum. The last report must have reached its maximum,
        // 17 of 17, whichever kind of deletion ran.
        EXPECT_EQ(positions.back(), std::make_pair(17, 17));

        Database db;
        db.Open(mdb(current));
        for (const QString& table : VoucherTables())
            EXPECT_EQ(count(db, table), 0) << table.toStdString();
        // The next voucher is number 1.
        EXPECT_EQ(ExecInsert(db, TSQLStatement("insert into transactlog (entered) values ('2024-04-01')")), 1);
        EXPECT_EQ(ExecInsert(db, TSQLStatement("insert into payment (transactid) values (1)")), 1);
        EXPECT_EQ(count(db, "inoutaccount") > 0, true); // the template's accounts stay
        if (!all) {
            // Five is one row from each of the five master tables that fillPlace filled, so it
            // also fails if a single one was emptied.
            EXPECT_EQ(count(db, "busipart") + count(db, "item") + count(db, "employee") + count(db, "bankbook") +
                          count(db, "creditcard"),
                      5);
            EXPECT_EQ(count(db, "chmod"), 2);
            EXPECT_EQ(QueryString(db, TSQLStatement("select legalname from userinfo")), QStringLiteral("현재상사"));
            ExecSQL(db, TSQLStatement("delete from transactlog"));
        } else {
            EXPECT_EQ(lines[2], PaddedLogLine("기초자료 삭제...", "완료"));
            // chmod is left out because it must not end up empty: one administrator row stays, and
            // it is checked on its own below. That row, "0||Y", is employee 0 with an empty user
            // name, not the filled-in "admin".
            for (const QString& table : MasterTables())
                if (table != u"chmod") {
                    EXPECT_EQ(count(db, table), 0) << table.toStdString();
                }
            // Only the built-in administrator; no hidden user.
            EXPECT_EQ(QueryString(db, TSQLStatement("select group_concat(empid || '|' || userid || '|' || admin) "
                                                    "from chmod")),
                      QStringLiteral("0||Y"));
            EXPECT_EQ(QueryInteger(db, TSQLStatement("select valuei from [option] where name = 'UseSecureMode'")), 0);
            EXPECT_EQ(ExecInsert(db, TSQLStatement("insert into busipart (shortname) values ('새')")), 1);
        }
    }
}

// Tries the deletion twice against a held database, first by calling the function and then through
// the window. Both times all rows must survive, since the refusal has to come before the first
// delete.
TEST_F(PlaceFixture, DataDeletionOfAPlaceHeldElsewhereDeletesNothing)
{
    {
        Database db;
        db.Open(mdb(current));
        fillPlace(db);
    }
    // The shared connection stands for another program holding the database.
    QStringList lines;
    EXPECT_THROW(ResetCompanyData(current, true, {[&](const QString& l) { lines << l; }, {}}), AppError);
    EXPECT_EQ(count(DBConnection(), "transactlog"), 3);
    EXPECT_EQ(count(DBConnection(), "busipart"), 1);

    // Through the window: the failure is logged, Cancel is open again, and leaving reopens the place.
    RegisterBusinessPlaceWindows();
    // The window's run closes the shared connection, which would otherwise free the file. This
    // second connection keeps it held. It is still open when the place is reopened after the
    // window closes, which works because that is not an exclusive open.
    Database other;
    other.Open(mdb(current));
    whenModal<TfrmResetWizard>([&](TfrmResetWizard& w) {
        w.btnNextClick();
        w.eDeleteAll->click();
        w.btnNextClick();
        w.btnNextClick();
        EXPECT_EQ(w.LogLines().last(), kWorkCancelled);
        EXPECT_TRUE(w.LogLines().join(u'\n').contains(kDbInUseMessage));
        EXPECT_FALSE(w.btnNext->isEnabled());
        EXPECT_TRUE(w.btnCancel->isEnabled());
        w.btnCancelClick();
    });
    EXPECT_TRUE(DispatchTarget(970103));
    EXPECT_TRUE(currentIsOpen());
    EXPECT_EQ(count(DBConnection(), "transactlog"), 3);
}

// The pages by index are 0 start, 1 choice, 2 summary and 3 run. The target is dispatched for
// real, so the test covers the reopening after the window as well as the pages.
TEST_F(PlaceFixture, DataDeletionWizardPagesRunAndReopenThePlace)
{
    RegisterBusinessPlaceWindows();
    {
        Database db;
        db.Open(mdb(current));
        fillPlace(db);
    }
    whenModal<TfrmResetWizard>([&](TfrmResetWizard& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("사업장 자료삭제 마법사"));
        w.btnNextClick();
        EXPECT_EQ(w.PageIndex(), 1);
        EXPECT_FALSE(w.btnNext->isEnabled()); // nothing chosen yet
        w.eDeleteAll->click();
        EXPECT_TRUE(w.btnNext->isEnabled());
        w.btnNextClick();
        EXPECT_EQ(w.StaticText1->text(), QStringLiteral("삭제할 자료: 모든 삭제\n"));
        // Going back and choosing the other kind has to rebuild the summary. The run must follow
        // the last choice, which the final counts confirm: no vouchers left, but the partner still
        // there.
        w.btnPrevClick();
        w.eDeleteTrsOnly->click();
        w.btnNextClick();
        EXPECT_EQ(w.StaticText1->text(), QStringLiteral("삭제할 자료: 거래 자료만 삭제\n"));
        w.btnNextClick();
        EXPECT_EQ(w.PageIndex(), 3);
        EXPECT_EQ(w.LogLines().last(), kWorkFinished);
        EXPECT_EQ(w.ProgressBar->value(), 17);
        EXPECT_FALSE(w.btnCancel->isEnabled());
        EXPECT_EQ(DBConnectionOrNull(), nullptr);
        w.btnNextClick();
        EXPECT_EQ(w.btnNext->text(), QStringLiteral("마침 >"));
        w.btnNextClick();
    });
    EXPECT_TRUE(DispatchTarget(970103));
    ASSERT_TRUE(currentIsOpen());
    EXPECT_EQ(count(DBConnection(), "transactlog"), 0);
    EXPECT_EQ(count(DBConnection(), "busipart"), 1);

    // Without the right nothing opens.
    RightsScope rights({});
    // No work is queued for a window here. With an empty set of rights the dispatch has to return
    // false by itself; a window that opened would wait for input and hold up the test.
    EXPECT_FALSE(DispatchTarget(970103));
}

// ---- shortcuts

namespace {

// An item is written as key, name, path. The list is set in memory and saved at once, so code that
// reads the global and code that loads from the settings start from the same entries.
void setShortcuts(std::initializer_list<TCompanyListItem> items)
{
    CompanyList = QList<TCompanyListItem>(items);
    SaveCompanyList();
}

// Renames the selected item in place, as the user does: the button, typing, Enter.
void renameInPlace(TfrmCompanyFavoriteManager& dlg, int row, const QString& name)
{
    dlg.EditListBox1->setCurrentRow(row);
    dlg.Button1->click();
    QLineEdit* editor = nullptr;
    // The list puts its editor into the viewport, and one from an earlier rename may still be
    // there, hidden. Only the visible one takes input, so the dialog has to be shown before this
    // helper is used.
    for (QLineEdit* e : dlg.EditListBox1->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits through a queued call
    // processEvents leaves deferred deletions waiting, so they are sent here explicitly. Otherwise
    // the closed editor would still be among the children at the next rename.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(PlaceFixture, ShortcutRenameRefusesDuplicatesAndBlanksAndKeepsTheOldName)
{
    setShortcuts({{"k1", "본점", "/srv/1"}, {"k2", "지점", "/srv/2"}, {"k3", "Shop", "/srv/3"}});
    TfrmCompanyFavoriteManager dlg;
    dlg.LoadList();
    dlg.show();
    EXPECT_EQ(dlg.EditListBox1->currentRow(), 0);
    EXPECT_EQ(dlg.Memo1->toPlainText(), QStringLiteral("사업장이름:\n본점\n\n데이터원본 위치:\n/srv/1"));

    struct Case
    {
        int row;
        QString name;
        QString shown; // the list's text afterwards
        QString refusal;
    } cases[] = {
        {1, "지점", "지점", ""},                               // its own name
        {1, "본점", "지점", "본점" + kShortcutDuplicate},      // another's name
        {1, "  ", "지점", kShortcutBlank},
        {2, "shop", "shop", ""}, // differs only in case
        {0, "본점 (서울)", "본점 (서울)", ""},
    };
    // The cases share one dialog and build on each other, so their order matters. Row 2 goes from
    // "Shop" to "shop", which equals its own old name apart from case and must not count as a
    // duplicate. An empty refusal means that no notice may appear.
    for (const Case& c : cases) {
        notes.notices.clear();
        renameInPlace(dlg, c.row, c.name);
        EXPECT_EQ(dlg.EditListBox1->item(c.row)->text(), c.shown) << c.name.toStdString();
        EXPECT_EQ(notes.notices.empty() ? QString() : notes.notices.back().text, c.refusal) << c.name.toStdString();
    }
    LoadCompanyList();
    ASSERT_EQ(CompanyList.size(), 3);
    EXPECT_EQ(CompanyList[0].Name, QStringLiteral("본점 (서울)"));
    EXPECT_EQ(CompanyList[1].Name, QStringLiteral("지점"));
    EXPECT_EQ(CompanyList[2].Name, QStringLiteral("shop"));
    // The key must stay with its shortcut when the name changes, and the list was loaded from the
    // settings just before, so this holds for the stored entry too.
    EXPECT_EQ(CompanyList[2].Key, QStringLiteral("k3"));
}

// The shortcut to be deleted is the middle one and points to the place in use. This tests at once
// that later entries close the gap and that neither the database file nor the open connection is
// touched.
TEST_F(PlaceFixture, ShortcutDeleteMovesTheRestUpAndLeavesTheDataAlone)
{
    setShortcuts({{"k1", "첫째", "/srv/1"}, {"k2", "현재", current}, {"k3", "셋째", "/srv/3"}});
    TfrmCompanyFavoriteManager dlg;
    dlg.LoadList();
    dlg.EditListBox1->setCurrentRow(1);
    notes.answers = {false};
    dlg.Button2->click();
    EXPECT_EQ(dlg.EditListBox1->count(), 3);
    EXPECT_EQ(notes.questions.back().caption, QStringLiteral("삭제 확인"));
    EXPECT_EQ(notes.questions.back().text,
              QStringLiteral("현재 바로가기를 삭제합니다.\n바로가기를 삭제하여도 사업장 데이터는 삭제되지 않습니다.\n\n"
                             "정말 삭제하시겠습니까?"));
    notes.answers = {true};
    dlg.Button2->click();
    EXPECT_EQ(dlg.EditListBox1->count(), 2);

    // Entries are stored under two-digit numbers. With index 1 gone, k3 moves from 02 to 01, and
    // 02 has to be emptied; left as it was, it would bring the third shortcut back a second time.
    store().sync();
    EXPECT_EQ(store().value("Company/Company00Key").toString(), QStringLiteral("k1"));
    EXPECT_EQ(store().value("Company/Company01Key").toString(), QStringLiteral("k3"));
    EXPECT_EQ(store().value("Company/Company01Name").toString(), QStringLiteral("셋째"));
    EXPECT_EQ(store().value("Company/Company01Path").toString(), QStringLiteral("/srv/3"));
    EXPECT_TRUE(store().value("Company/Company02Name").toString().isEmpty());
    EXPECT_TRUE(QFile::exists(mdb(current)));
    EXPECT_TRUE(currentIsOpen());
}

// ---- the main window's business-place menu

TEST_F(PlaceFixture, ShortcutMenuFollowsTheListAndTheWizardsAddToIt)
{
    RegisterBusinessPlaceWindows();
    TfrmMain window;
    // Turns the menu into text that can be compared. A separator becomes "<sep>", so a shortcut
    // actually named "-" can be told from one. The first two entries are fixed, and the shortcuts
    // begin at index 2.
    const auto entries = [&] {
        QStringList out;
        for (QAction* a : window.mnuCompanyShortcut->actions())
            out << (a->isSeparator() ? QStringLiteral("<sep>") : a->text());
        return out;
    };
    EXPECT_EQ(entries(), QStringList({"사업장 바로가기 구성...", "<sep>"}));

    // Two names that a menu could take the wrong way: "-" must stay an ordinary entry, and the "&"
    // in "A&B" has to be doubled, because a single one marks the shortcut letter and is not shown.
    setShortcuts({{"k1", "-", "/srv/none"}, {"k2", "현재", current}, {"k3", "A&B", "/srv/ab"}});
    window.RebuildShortcutMenu();
    EXPECT_EQ(entries(), QStringList({"사업장 바로가기 구성...", "<sep>", "-", "현재", "A&&B"}));
    // Deletes the third shortcut, counted from 0. The menu changes only when it is rebuilt, and
    // then has the two fixed entries and two shortcuts.
    DeleteShortcut(2);
    window.RebuildShortcutMenu();
    EXPECT_EQ(entries().size(), 4);

    // A shortcut whose folder is gone: the notice, then the data-folder picker; cancelled, the
    // place in use stays.
    whenModal<TBrowseForDataFolderDialog>([](TBrowseForDataFolderDialog& picker) { picker.btnCancel->click(); });
    window.mnuCompanyShortcut->actions()[2]->trigger();
    EXPECT_EQ(notes.notices.back().text, DataFolderMessage(DataFolderState::NotFound, QStringLiteral("/srv/none")));
    EXPECT_TRUE(currentIsOpen());

    // The manager's deletions show in the menu when it closes.
    whenModal<TfrmCompanyFavoriteManager>([&](TfrmCompanyFavoriteManager& dlg) {
        EXPECT_EQ(dlg.EditListBox1->count(), 2);
        notes.answers = {true};
        // A freshly opened manager has its first row selected, so the deletion hits "-" without a
        // row being chosen.
        dlg.Button2->click(); // the first, "-"
        dlg.Button3->click();
    });
    window.findChild<QAction*>(QStringLiteral("mnuCompanyFavoriteManager"))->trigger();
    EXPECT_EQ(entries(), QStringList({"사업장 바로가기 구성...", "<sep>", "현재"}));

    // A new place with the add box on and the connect box off.
    const QString target = dir.path() + QStringLiteral("/branch");
    whenModal<TfrmCompanyWizard>([&](TfrmCompanyWizard& w) {
        w.eCompanyName->setText(QStringLiteral("지점상사"));
        w.btnNextClick();
        w.eTargetDir->setText(target);
        // Four clicks from the folder page: to the import page, to the summary, through the run,
        // and on to the finish page. The boxes there are set before the last click, which closes
        // the wizard.
        for (int page = 1; page < 5; ++page)
            w.btnNextClick();
        w.eConnectNow->setChecked(false);
        w.btnNextClick();
    });
    window.findChild<QAction*>(QStringLiteral("N142"))->trigger();
    EXPECT_EQ(entries(), QStringList({"사업장 바로가기 구성...", "<sep>", "현재", "지점상사"}));
    EXPECT_TRUE(currentIsOpen());

    // A cancelled login after choosing a shortcut returns to the place in use.
    CompanyHooks().login = [] { return false; };
    // The login hook returns false, as for a login that was cancelled. By then another place had
    // been chosen, so the former one has to be in use again, and the menu keeps its four entries.
    window.mnuCompanyShortcut->actions().last()->trigger();
    EXPECT_TRUE(currentIsOpen());
    EXPECT_EQ(entries().size(), 4);
    // Without a hook no login stands in the way, so the same menu entry now does change the place.
    CompanyHooks().login = nullptr;
    window.mnuCompanyShortcut->actions().last()->trigger();
    EXPECT_EQ(DataFolder, target);
    EXPECT_EQ(CompanyLegalName, QStringLiteral("지점상사"));
}

// ---- folder pickers

// The place made where the wizard suggests, under the home's hidden ~/.local, is reached again at a
// start that lost its settings: the picker opens where the places are, shows the hidden folders,
// and takes the place's path typed with "~".
TEST_F(PlaceFixture, TheStartsPickerReachesAPlaceUnderAHiddenFolderByItsTypedPath)
{
    const QString home = dir.path() + QStringLiteral("/home");
    const ScopedHome homeFolder(home);
    const QString places = home + QStringLiteral("/.local/share/Tessaro");
    const QString place = places + QStringLiteral("/우리상사");
    makePlace(place, QStringLiteral("우리상사"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
    // Puts the program into the state of a first start: no connection, no stored default and no
    // data folder. The place itself is on disk, so only the picker can lead to it.
    CloseDatabase();
    store().remove("Database");
    DataFolder.clear();
    RegisterBusinessPlaceWindows();

    notes.pressed = {QStringLiteral("기존 사업장 선택")};
    whenModal<TBrowseForDataFolderDialog>([&](TBrowseForDataFolderDialog& picker) {
        EXPECT_EQ(picker.SelectedPath(), places);
        // The folder that contains the places is not a place itself, so it can be shown as
        // selected but not accepted.
        EXPECT_FALSE(picker.btnOk->isEnabled());
        // The home's hidden folders are listed once the tree has read it.
        EXPECT_TRUE(treeLists(picker.VET1, home, QStringLiteral(".config")));
        EXPECT_TRUE(treeLists(picker.VET1, home, QStringLiteral(".local")));

        picker.eFolder->setFocus();
        QTest::keyClicks(picker.eFolder, QStringLiteral("~/.local/share/Tessaro/"));
        EXPECT_EQ(picker.SelectedPath(), places); // the tree follows the typing
        // The trailing slash typed before kept the selection on the parent folder. With the name
        // added the path is a real place, so the tree moves to it and the button is enabled.
        CommitText(picker.eFolder, QStringLiteral("우리상사"));
        EXPECT_EQ(picker.SelectedPath(), place);
        EXPECT_TRUE(picker.btnOk->isEnabled());
        QTest::keyClick(picker.eFolder, Qt::Key_Return);
        if (picker.isVisible())
            picker.reject(); // not taken: the start ends, and fails below
    });
    ASSERT_TRUE(OpenDatabase());
    EXPECT_EQ(DataFolder, place);
    EXPECT_EQ(CompanyLegalName, QStringLiteral("우리상사"));
    // The chosen place is stored as the default, so the next start can open it without asking.
    EXPECT_EQ(StoredDefaultDatabase(), place);
}

// The picker opens where the places are: the place used last, else the folder the places are
// suggested in, else the home folder; never the program's folder.
TEST_F(PlaceFixture, TheStartsPickerOpensWhereThePlacesAre)
{
    CloseDatabase();
    DataFolder.clear();
    RegisterBusinessPlaceWindows();
    const QString damaged = dir.path() + QStringLiteral("/damaged");
    QDir().mkpath(damaged);
    // The file is there but its 4096 bytes are no database. Opening it fails while its folder
    // still exists, so the picker should start at this folder and not fall back to the next
    // choice.
    writeFile(mdb(damaged), QByteArray(4096, 'x'));

    enum Start { Last, Places, Home };
    const struct
    {
        const char* what;
        QString stored;
        bool placesFolder;
        Start expected;
    } cases[] = {
        {"the last place, which cannot be opened", damaged, true, Last},
        {"the last place gone", dir.path() + QStringLiteral("/gone"), true, Places},
        {"nothing stored", QString(), true, Places},
        {"nothing stored, no places yet", QString(), false, Home},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round gets a new home folder, so a places folder made in one round cannot decide
        // the next.
        const QString home = dir.path() + QStringLiteral("/home-%1").arg(++n);
        const ScopedHome homeFolder(home);
        const QString places = home + QStringLiteral("/.local/share/Tessaro");
        if (c.placesFolder) {
            ASSERT_TRUE(QDir().mkpath(places));
        }
        StoreDefaultDatabase(c.stored);
        const QString expected = c.expected == Last ? c.stored : c.expected == Places ? places : home;
        QString opened;
        whenModal<TBrowseForDataFolderDialog>([&](TBrowseForDataFolderDialog& picker) {
            opened = picker.SelectedPath();
            picker.btnCancel->click();
        });
        // Two replies are needed: the first opens the picker, and when that is cancelled the
        // question comes back and the second ends the start. OpenDatabase then returns false.
        notes.pressed = {QStringLiteral("기존 사업장 선택"), QStringLiteral("종료")};
        EXPECT_FALSE(OpenDatabase());
        // Stays empty if no picker came up, so this comparison also fails when the question was
        // answered without one opening.
        EXPECT_EQ(opened, expected);
        EXPECT_FALSE(opened.startsWith(QCoreApplication::applicationDirPath()));
    }
}

TEST(FolderPickers, DataFolderPickerAcceptsOnlyAWritableDatabaseFolder)
{
    // The superuser is not bound by permission bits, so the read-only case would not be refused.
    // The rest of the test therefore runs only where the helper reports an ordinary user.
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString place = dir.path() + QStringLiteral("/place");
    makePlace(place, QStringLiteral("상사"));
    const QString empty = dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);

    TBrowseForDataFolderDialog dlg;
    dlg.Setup(QStringLiteral("사업장을 선택하세요."), place, false);
    EXPECT_EQ(dlg.lblTitle->text(), QStringLiteral("사업장을 선택하세요."));
    EXPECT_EQ(dlg.SelectedPath(), place);
    EXPECT_TRUE(dlg.btnOk->isEnabled());
    EXPECT_TRUE(dlg.chkAddToFavorite->isChecked());
    dlg.SelectPath(empty);
    EXPECT_FALSE(dlg.btnOk->isEnabled());
    dlg.SelectPath(place);
    EXPECT_TRUE(dlg.btnOk->isEnabled());
    QFile::setPermissions(mdb(place), QFile::ReadOwner);
    // Selecting another folder and coming back makes the picker judge the place anew with its
    // changed permissions.
    dlg.SelectPath(empty);
    dlg.SelectPath(place);
    EXPECT_FALSE(dlg.btnOk->isEnabled());
    QFile::setPermissions(mdb(place), QFile::ReadOwner | QFile::WriteOwner);

    TBrowseForDataFolderDialog hidden;
    hidden.Setup(QString(), place, true);
    // isHidden and not isVisible: this dialog is never shown, so all its widgets count as not
    // visible, whether or not they were hidden on purpose.
    EXPECT_TRUE(hidden.chkAddToFavorite->isHidden());
}

// A folder the data-folder picker cannot take is told why beside the path, typed or chosen in the
// tree, in Korean: a file, a relative path, a folder that is no place, a place the user cannot read
// or write, a link into a folder the user cannot enter (unreadable, naming that folder, never
// missing). 확인 stays grey and Enter takes nothing; a place the user may work in clears the reason.
TEST(FolderPickers, ThePickerSaysWhyItCannotTakeAFolder)
{
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString place = dir.path() + QStringLiteral("/place");
    makePlace(place, QStringLiteral("상사"));
    const QString empty = dir.path() + QStringLiteral("/empty");
    QDir().mkpath(empty);
    const QString closed = dir.path() + QStringLiteral("/closed");
    makePlace(closed, QStringLiteral("닫힌상사"));
    const QString unreadable = dir.path() + QStringLiteral("/unreadable");
    makePlace(unreadable, QStringLiteral("못읽는상사"));
    const QString readOnly = dir.path() + QStringLiteral("/readonly");
    makePlace(readOnly, QStringLiteral("읽기상사"));
    const QString outer = dir.path() + QStringLiteral("/outer");
    makePlace(outer + QStringLiteral("/place"), QStringLiteral("안쪽상사"));
    const QString linked = dir.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(outer + QStringLiteral("/place"), linked));
    const QFile::Permissions outerMode = QFile::permissions(outer);
    // Rights are taken away only now because makePlace had to write into these folders. Read
    // without enter on the outer folder lets its names be listed but nothing inside be reached,
    // which is the situation the link runs into.
    QFile::setPermissions(closed, {});
    QFile::setPermissions(mdb(unreadable), {});
    QFile::setPermissions(mdb(readOnly), QFile::ReadOwner);
    QFile::setPermissions(outer, QFile::ReadOwner);

    TBrowseForDataFolderDialog dlg;
    dlg.Setup(QStringLiteral("사업장을 선택하세요."), place, false);
    dlg.show();
    auto* reason = dlg.findChild<QLabel*>(QStringLiteral("lblFolderState"));
    ASSERT_NE(reason, nullptr);
    EXPECT_TRUE(dlg.btnOk->isEnabled());
    EXPECT_EQ(reason->text(), QString());

    // Builds the expected text with the same functions that supply the messages. The fixed part in
    // each case is compared as well, so the test does more than hold those functions up against
    // themselves.
    const auto told = [](const QString& folder) { return DataFolderMessage(CheckDataFolder(folder), folder); };
    const struct
    {
        const char* what;
        QString typed;
        QString folder; // as the picker reads it
        QString says;   // a part of what it says
    } cases[] = {
        {"a file", mdb(place), mdb(place), QStringLiteral("폴더가 아닙니다")},
        {"a relative path", QStringLiteral("place"), QStringLiteral("place"), QStringLiteral("전체 경로가 아닙니다")},
        {"a folder that is no place", empty, empty, QStringLiteral("데이터를 찾을 수 없습니다")},
        {"a folder the user cannot enter", closed, closed, QStringLiteral("폴더를 읽거나 열 수 없습니다. 폴더의 권한(d---------")},
        {"a place the user cannot read", unreadable, unreadable, QStringLiteral("읽을 수도 쓸 수도 없습니다")},
        {"a place the user cannot write", readOnly, readOnly, QStringLiteral("쓸 수 없습니다")},
        {"a link into a folder the user cannot enter", linked, linked,
         QStringLiteral("링크를 따라 폴더 %1 을(를) 지나야 하지만 이 폴더에 들어갈 수 없습니다. 이 폴더의 권한(dr--------")
             .arg(outer)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dlg.eFolder->clear();
        dlg.eFolder->setFocus();
        QTest::keyClicks(dlg.eFolder, c.typed);
        EXPECT_FALSE(dlg.btnOk->isEnabled());
        EXPECT_EQ(reason->text(), told(c.folder));
        EXPECT_TRUE(reason->text().contains(c.says)) << reason->text().toStdString();
        QTest::keyClick(dlg.eFolder, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
    }

    // Chosen in the tree, the same.
    ASSERT_TRUE(treeLists(dlg.VET1, dir.path(), QStringLiteral("linked")));
    // The rows have to be in the tree before they can be selected, which the wait above ensures.
    // The texts must match those for typed paths, including the link, which is named by its own
    // path and not by its target's.
    for (const QString& folder : {empty, closed, linked}) {
        dlg.SelectPath(folder);
        EXPECT_FALSE(dlg.btnOk->isEnabled());
        EXPECT_EQ(reason->text(), told(folder));
    }
    dlg.SelectPath(place);
    EXPECT_TRUE(dlg.btnOk->isEnabled());
    EXPECT_EQ(reason->text(), QString());

    dlg.eFolder->clear();
    QTest::keyClicks(dlg.eFolder, place);
    EXPECT_EQ(reason->text(), QString());
    QTest::keyClick(dlg.eFolder, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedPath(), place);
    // The rights are given back so that the temporary folder can be emptied and removed when the
    // test ends.
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(outer, outerMode);
}

// A link into a folder the user cannot enter (that folder itself, or a folder inside it) is listed
// by both pickers' trees, which open on it when asked to, and chosen there it is told as its typed
// path is. A link to nothing and a pipe stay out of the trees.
TEST(FolderPickers, TheTreesListALinkIntoAFolderTheUserCannotEnterAndTellWhy)
{
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString closed = dir.path() + QStringLiteral("/closed");
    const QString outer = dir.path() + QStringLiteral("/outer");
    makePlace(closed, QStringLiteral("닫힌상사"));
    makePlace(outer + QStringLiteral("/place"), QStringLiteral("안쪽상사"));
    const QString toClosed = dir.path() + QStringLiteral("/닫힌링크");
    const QString intoOuter = dir.path() + QStringLiteral("/가게링크");
    ASSERT_TRUE(QFile::link(closed, toClosed));
    ASSERT_TRUE(QFile::link(outer + QStringLiteral("/place"), intoOuter));
    // A symbolic link can be made to a target that does not exist, which gives a link to nothing.
    // Together with the pipe below it is one of the two entries that must not appear in the trees.
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/gone"), dir.path() + QStringLiteral("/끊긴링크")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path() + QStringLiteral("/pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::setPermissions(closed, {}));
    ASSERT_TRUE(QFile::setPermissions(outer, QFile::ReadOwner));

    for (const QString& link : {toClosed, intoOuter}) {
        SCOPED_TRACE(link.toStdString());
        // The picker has to open on the link itself and not move up to a parent it can enter.
        EXPECT_EQ(PickerStartFolder(link), link);
        const QString name = QFileInfo(link).fileName();
        {
            // The data-folder picker, opened elsewhere and on the link itself.
            TBrowseForDataFolderDialog typed;
            typed.Setup(QString(), dir.path(), false);
            CommitText(typed.eFolder, link);
            // The message for the typed path is the yardstick: choosing the link in the tree and
            // opening a picker on it must both give the same text.
            const QString told = typed.lblFolderState->text();
            EXPECT_FALSE(told.isEmpty());

            TBrowseForDataFolderDialog chosen;
            chosen.Setup(QString(), dir.path(), false);
            ASSERT_TRUE(treeLists(chosen.VET1, dir.path(), name));
            chosen.SelectPath(link);
            EXPECT_EQ(chosen.SelectedPath(), link);
            EXPECT_FALSE(chosen.btnOk->isEnabled());
            EXPECT_EQ(chosen.lblFolderState->text(), told);

            TBrowseForDataFolderDialog opened;
            // The spy is made before Setup, which may already start the reading. The link can be
            // selected only when its row has arrived, so the loop gives it up to about 5 seconds.
            QSignalSpy loaded(treeFiles(opened.VET1), &QFileSystemModel::directoryLoaded);
            opened.Setup(QString(), link, false);
            for (int i = 0; i < 100 && opened.SelectedPath() != link; ++i)
                loaded.wait(50);
            EXPECT_EQ(opened.SelectedPath(), link);
            EXPECT_EQ(opened.lblFolderState->text(), told);
        }
        {
            // The new place's folder picker: 확인 on the link names the folder that keeps the user out.
            RecordingNotifier notes;
            TBrowseForFolderDialog picker;
            picker.Setup(QString(), dir.path(), true, QString());
            picker.show();
            ASSERT_TRUE(treeLists(picker.VET1, dir.path(), name));
            picker.SelectPath(link);
            EXPECT_EQ(picker.eSelectedFolder->text(), link);
            picker.btnOk->click();
            EXPECT_TRUE(picker.isVisible());
            ASSERT_EQ(notes.notices.size(), 1u);
            EXPECT_EQ(notes.notices[0].text, ClosedFolderMessage(link));
        }
    }
    TBrowseForDataFolderDialog picker;
    picker.Setup(QString(), dir.path(), false);
    ASSERT_TRUE(treeLists(picker.VET1, dir.path(), QStringLiteral("가게링크")));
    // Finding the valid link just before shows that the folder has been read, so both absent names
    // can be checked with read = true and without waiting.
    EXPECT_FALSE(treeLists(picker.VET1, dir.path(), QStringLiteral("끊긴링크"), true));
    EXPECT_FALSE(treeLists(picker.VET1, dir.path(), QStringLiteral("pipe"), true));
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(outer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// The folder a picker opens on is in view once the tree has read the folders on the way, whose rows
// arrive and are sorted in the background, each time moving it.
TEST(FolderPickers, APickerShowsTheFolderItOpensOnInView)
{
    QTemporaryDir dir;
    QString place = dir.path();
    // Each of the four levels gets twelve more folders whose names sort before the one on the
    // path. That puts 48 rows above the place, so it does not come into view by chance.
    for (int level = 1; level <= 4; ++level) {
        for (int sibling = 1; sibling <= 12; ++sibling)
            QDir().mkpath(place + QStringLiteral("/다른폴더%1").arg(sibling));
        place += QStringLiteral("/단계%1").arg(level);
    }
    makePlace(place, QStringLiteral("상사"));

    const auto shownInView = [&](QDialog& picker, QTreeView* tree) {
        QSignalSpy loaded(treeFiles(tree), &QFileSystemModel::directoryLoaded);
        picker.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // Every folder from the root down to the place, which the tree opens too, read and listed.
        QStringList waiting{place};
        // Collects the place and all folders above it up to the root: "/t/x" gives "/t/x", "/t"
        // and "/". The spy keeps all its signals and each round goes through them again, so the
        // order in which folders load does not matter.
        for (QString folder = place; folder != u'/'; folder = QFileInfo(folder).absolutePath())
            waiting << QFileInfo(folder).absolutePath();
        for (int i = 0; i < 100 && !waiting.isEmpty(); ++i) {
            loaded.wait(100);
            for (const QList<QVariant>& signal : std::as_const(loaded))
                waiting.removeAll(signal.at(0).toString());
        }
        EXPECT_EQ(waiting, QStringList());
        QTest::qWait(300); // the rows read are sorted a moment after
        // The whole row has to lie inside the visible area. A row that is not laid out has an
        // empty rectangle, which is not contained and so counts as out of view.
        const bool inView = tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex()));
        picker.hide();
        return inView;
    };
    {
        TBrowseForDataFolderDialog picker;
        picker.Setup(QString(), place, false);
        ASSERT_EQ(picker.SelectedPath(), place);
        EXPECT_TRUE(shownInView(picker, picker.VET1));
    }
    {
        TBrowseForFolderDialog picker;
        picker.Setup(QString(), place, true, QStringLiteral("새상사"));
        ASSERT_EQ(picker.SelectedPath(), place);
        EXPECT_TRUE(shownInView(picker, picker.VET1));
    }
}

// The new place's folder picker names the folder that keeps the user out of the folder typed, also
// where a link on the way leads through it, instead of asking for a folder that is there.
TEST(FolderPickers, TheFolderPickerNamesTheFolderTheUserCannotEnter)
{
    if (!RunsWithoutPrivileges())
        return;
    QTemporaryDir dir;
    const QString outer = dir.path() + QStringLiteral("/outer");
    QDir().mkpath(outer + QStringLiteral("/inner"));
    const QString linked = dir.path() + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(outer + QStringLiteral("/inner"), linked));
    const QFile::Permissions open = QFile::permissions(outer);
    ASSERT_TRUE(QFile::setPermissions(outer, QFile::ReadOwner));
    // The owner and group are read from the temporary folder, which the same user made, so the
    // expected text fits whatever account runs the test.
    const QString mode = QStringLiteral("(dr--------, 소유자 %1, 그룹 %2)")
                             .arg(QFileInfo(dir.path()).owner(), QFileInfo(dir.path()).group());
    const struct
    {
        const char* what;
        QString typed;
        QString said;
    } cases[] = {
        {"inside it", outer + QStringLiteral("/inner/새상사"),
         QStringLiteral("지정한 위치 %1/inner/새상사 의 상위 폴더 %1 에 들어갈 수 없습니다. 이 폴더의 권한%2을 확인하십시오.")
             .arg(outer, mode)},
        {"through a link", linked + QStringLiteral("/새상사"),
         QStringLiteral("지정한 위치 %1/새상사 은(는) 링크를 따라 폴더 %2 을(를) 지나야 하지만 이 폴더에 들어갈 수 "
                        "없습니다. 이 폴더의 권한%3을 확인하십시오.")
             .arg(linked, outer, mode)},
    };
    RecordingNotifier notes;
    TBrowseForFolderDialog dlg;
    dlg.Setup(QString(), dir.path(), true, QStringLiteral("새상사"));
    dlg.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notes.notices.clear();
        dlg.eSelectedFolder->setText(c.typed);
        dlg.btnOk->click();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(notes.notices.size(), 1u);
        EXPECT_EQ(notes.notices[0].text, c.said);
    }
    // The field still holds the path from the last case. With the rights restored the same click
    // is accepted, although the last folder does not exist yet: only its parent has to be there.
    ASSERT_TRUE(QFile::setPermissions(outer, open));
    dlg.btnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(FolderPickers, FolderPickerAppendsTheNameAndMakesNewFolders)
{
    QTemporaryDir dir;
    TBrowseForFolderDialog dlg;
    dlg.Setup(QString(), dir.path(), true, QStringLiteral("새상사"));
    EXPECT_EQ(dlg.eSelectedFolder->text(), dir.path() + QStringLiteral("/새상사"));
    EXPECT_TRUE(dlg.btnOk->isEnabled());
    dlg.btnNewFolderClick();
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/새 폴더")).isDir());
    // The new folder becomes the selected one and the place's name is added again behind it, so
    // the field goes from ".../새상사" to ".../새 폴더/새상사".
    EXPECT_EQ(dlg.eSelectedFolder->text(), dir.path() + QStringLiteral("/새 폴더/새상사"));

    // A relative path is refused; the dialog stays.
    RecordingNotifier notes;
    // The dialog must be shown first, otherwise the check that it stays visible after the refusal
    // would mean nothing.
    dlg.show();
    dlg.eSelectedFolder->setText(QStringLiteral("data/새상사"));
    dlg.btnOk->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(notes.notices.size(), 1u);
    EXPECT_EQ(notes.notices[0].text, QStringLiteral("있는 폴더를 / 또는 ~/ 로 시작하는 전체 경로로 지정하십시오."));
    dlg.eSelectedFolder->setText(dir.path() + QStringLiteral("/새상사"));
    dlg.btnOk->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // "~" is the home folder, in the path taken back as well.
    const ScopedHome home(dir.path());
    whenModal<TBrowseForFolderDialog>([](TBrowseForFolderDialog& picker) {
        picker.eSelectedFolder->setText(QStringLiteral("~/새 폴더/새상사"));
        picker.btnOk->click();
        // An accepted dialog is already hidden here. A refused one would keep its event loop
        // running, so it is rejected to let BrowseForFolder return and the assertion below report
        // it.
        if (picker.isVisible())
            picker.reject(); // refused
    });
    QString chosen;
    ASSERT_TRUE(BrowseForFolder(QString(), chosen, true, QStringLiteral("새상사")));
    EXPECT_EQ(chosen, dir.path() + QStringLiteral("/새 폴더/새상사"));

    const QFontMetrics fm(dlg.font());
    const QString path = QStringLiteral("/home/user/테사로/사업장/2024년/본점 데이터");
    // With half the needed width the path must be cut, marked by an ellipsis (U+2026), and still
    // begin with "/home". A width that is large enough, and a width of 0, both give the path back
    // unchanged.
    const QString shortened = ShortenPath(path, fm, fm.horizontalAdvance(path) / 2);
    EXPECT_TRUE(shortened.contains(QChar(0x2026)));
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("/home")));
    EXPECT_EQ(ShortenPath(path, fm, fm.horizontalAdvance(path) + 10), path);
    EXPECT_EQ(ShortenPath(path, fm, 0), path);
}
