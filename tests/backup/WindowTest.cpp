/*
 * Drives the backup window, its message boxes and the built program through Qt widgets, and checks
 * the results on disk. Most tests build a Desk, which makes a data folder with a database and
 * points the settings at it, so it has to exist before the window that reads those settings. A
 * recording prompter then stands in for the boxes, and the tests compare the texts it collected
 * with the archives and database bytes left behind. Button clicks run a job to its end before they
 * return, so anything that must happen during a job or an open box is queued on a timer
 * beforehand. Command-line runs are shown and then waited for until their window closes.
 */
#include "TestSupport.h"
#include "support/FileDialogColumns.h"
#include "support/ThisTestAgain.h"
#include "backup/BackupFile.h"
#include "backup/KoreanTexts.h"
#include "backup/MainForm.h"
#include "backup/MessageBoxPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <functional>

namespace {

// A business place whose folder the settings name, as the main program leaves it.
struct Desk {
    // Holds the place and the settings file, and is removed with the Desk. A window declared after
    // its Desk is destroyed first, while the folder is still there.
    QTemporaryDir Dir;
    QString Data;
    TRecordingPrompter Prompter;

    // The folder is made before the database, which needs somewhere to be written, and the
    // settings are written last, when the place they name is complete.
    Desk()
    {
        Data = Dir.filePath(QStringLiteral("place"));
        QDir().mkpath(Data);
        MakeDatabase(Database(), 20);
        UseDataFolderSetting(Dir.filePath(QStringLiteral("config")), Data);
    }
    QString Database() const { return Data + QStringLiteral("/default.mdb"); }
    // The Desk does not create this folder. Tests that put archives there before any window exists
    // make it themselves.
    QString Backup() const { return Data + QStringLiteral("/Backup"); }
    // Reads the disk at each call, so the result follows what a job has just written. A folder
    // that does not exist gives an empty list, which counts as no archives.
    QStringList Archives() const { return QDir(Backup()).entryList({QStringLiteral("*.bck")}, QDir::Files, QDir::Name); }
};

// Looks through the whole widget tree by object name, so a widget is found on a page that is not
// showing too. A wrong name or type is recorded as a failure but does not end the test; the null
// pointer goes back to the caller.
template <typename T> T* Find(QWidget& w, const char* name)
{
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Answers every box that opens with its escape button, noting where the last one opened.
class TBoxAnswerer {
public:
    TBoxAnswerer()
    {
        // A box runs its own event loop inside the call that opened it, and this timer keeps
        // firing there. The lambda holds this object's address; the connection ends with FTimer, a
        // member, so it cannot outlive the object.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    // Read before the click, which closes the box. The frame is included, so the
                    // place can be compared with a window's frame.
                    Opened = box->frameGeometry();
                    // For a yes/no question the escape button is the one for no, so a restore is
                    // declined and the data stays.
                    box->escapeButton()->click();
                }
        });
        FTimer.start(10);
    }
    // Stays a null rectangle until a box has been seen; a later box overwrites it.
    QRect Opened;

private:
    QTimer FTimer;
};

// Lets a command-line run do its work: the job and the closing of the window happen inside
// processEvents. Gives up after 20 seconds and returns false, so a run that hangs fails its test
// instead of blocking the rest. A window that is already hidden returns true at once.
bool WaitClosed(QWidget& w)
{
    QElapsedTimer timer;
    timer.start();
    while (w.isVisible() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return !w.isVisible();
}

}

TEST(TfrmMain, ShowsItsPagesAndBindsTheFolderChoice)
{
    Desk desk;
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("자료 백업/복원"));
    // Desk made no such folder, so the window must have made it by now.
    EXPECT_TRUE(QFileInfo(desk.Backup()).isDir());
    auto* pages = Find<QTabWidget>(form, "PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(0), QStringLiteral("백업/복원 쉽게 하기"));
    EXPECT_EQ(pages->tabText(1), QStringLiteral("백업"));
    EXPECT_EQ(pages->tabText(2), QStringLiteral("복원"));
    EXPECT_EQ(Find<QRadioButton>(form, "rbBackupDefaultFolder")->text(),
              QStringLiteral("기본 백업 폴더 (%1)").arg(desk.Backup()));
    EXPECT_TRUE(Find<QRadioButton>(form, "rbBackupDefaultFolder")->isChecked());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{12}\\.bck$"))
                    .match(Find<QLineEdit>(form, "BackupFileName")->text())
                    .hasMatch());
    auto* custom = Find<QLineEdit>(form, "CustomBackupFolder");
    EXPECT_FALSE(custom->isEnabled());
    // click() goes through the same signals as a user's click, which setting the checked state of
    // the edit's neighbour by hand would not show. The way back is tested below, since the binding
    // has to work in both directions.
    Find<QRadioButton>(form, "rbBackupCustom")->click();
    EXPECT_TRUE(custom->isEnabled());
    Find<QRadioButton>(form, "rbBackupDefaultFolder")->click();
    EXPECT_FALSE(custom->isEnabled());

    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList {QStringLiteral("작업(&J)"), QStringLiteral("도움말(&H)")}));
    EXPECT_FALSE(Find<QAction>(form, "mnuAbout")->isVisible());

    auto* list = Find<QTreeWidget>(form, "ListView1");
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("파일이름"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("설명"));
    EXPECT_EQ(list->headerItem()->text(2), QStringLiteral("데이터 크기"));
    // The help number follows the page: 9001 on the first, 9002 on the third.
    EXPECT_EQ(form.HelpContext(), 9001);
    pages->setCurrentIndex(2);
    EXPECT_EQ(form.HelpContext(), 9002);

    // Stopping while nothing runs asks nothing.
    Find<QPushButton>(form, "btnBackupStop")->click();
    // The list was not cleared since the window was built, so this also shows that opening it
    // brought up no box.
    EXPECT_TRUE(desk.Prompter.Boxes.empty());
}

TEST(TfrmMain, BeforeAnyPlaceWasUsedTheDefaultFolderSaysNoneIsChosen)
{
    // A Desk would name a place in the settings, so the folder and prompter are made by hand.
    QTemporaryDir dir;
    UseDataFolderSetting(dir.filePath(QStringLiteral("config")), QString());
    TRecordingPrompter prompter;
    TfrmMain form({QStringLiteral("vaultro")}, &prompter);
    form.show();
    EXPECT_EQ(Find<QRadioButton>(form, "rbBackupDefaultFolder")->text(),
              QStringLiteral("기본 백업 폴더 (사업장이 선택되지 않았습니다)"));
}

TEST(TfrmMain, BackupThenRestoreFromTheList)
{
    Desk desk;
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    // While a job runs, no other job can be started.
    QList<bool> enabledDuringJob;
    // Queued before the click, because the click returns only after the job is over. The lambda
    // runs when the job lets events through; if it did not, the list would stay empty and the
    // comparison with four false values would fail.
    QTimer::singleShot(0, &form, [&] {
        for (const char* name : {"btnBackupWizard", "btnRestoreWizard", "btnBackupStart", "btnRestoreStart"})
            enabledDuringJob << Find<QWidget>(form, name)->isEnabled();
    });
    Find<QCommandLinkButton>(form, "btnBackupWizard")->click();
    EXPECT_EQ(enabledDuringJob, (QList<bool> {false, false, false, false}));
    ASSERT_EQ(desk.Archives().size(), 1);
    // The name field shows the name the archive was really written under.
    EXPECT_EQ(desk.Archives()[0], Find<QLineEdit>(form, "BackupFileName")->text());
    EXPECT_EQ(desk.Prompter.Texts(), QStringList {QStringLiteral("백업을 완료하였습니다.")});
    EXPECT_EQ(Find<QLabel>(form, "StatusBar1")->text(), QStringLiteral("완료"));
    EXPECT_FALSE(Find<QProgressBar>(form, "ProgressBar1")->isVisible());
    EXPECT_TRUE(Find<QCommandLinkButton>(form, "btnBackupWizard")->isEnabled());

    // Taken from the 20-row database before it is replaced by one with 2 rows. Only a restore from
    // the archive can bring these names back.
    const QStringList names = DatabaseNames(desk.Database());
    QFile::remove(desk.Database());
    MakeDatabase(desk.Database(), 2);

    auto* pages = Find<QTabWidget>(form, "PageControl1");
    pages->setCurrentIndex(2);
    auto* list = Find<QTreeWidget>(form, "ListView1");
    // The window was opened before any archive existed, so a row here means that the list was read
    // again since.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(list->topLevelItem(0)->text(1).endsWith(QStringLiteral("에 만든 백업파일")));
    // The chosen archive replaces the data only once the user agreed.
    const QString archive = desk.Backup() + QLatin1Char('/') + desk.Archives()[0];
    // The archive's name carries the present minute, yet the question has to say 2024-03-05 17:45:
    // the time it shows is the file's modification time, not the one in the name.
    SetModified(archive, LocalTime(2024, 3, 5, 17, 45, 0));
    const QString question = QStringLiteral("2024-03-05 17:45에 만든 백업 파일(%1)로 현재 자료를 바꿉니다.\n"
                                            "지금의 자료는 백업 폴더에 따로 보관됩니다.\n\n복원하시겠습니까?")
                                 .arg(desk.Archives()[0]);
    // The bytes of the 2-row database, which have to survive the refusal below.
    const QByteArray replaced = ReadAll(desk.Database());
    desk.Prompter.Boxes.clear();
    desk.Prompter.YesAnswer = false;
    // Emits the signal by hand in place of a mouse double click. It has to ask the same question
    // as the restore button does.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(desk.Prompter.Texts(), QStringList {question});
    EXPECT_EQ(ReadAll(desk.Database()), replaced);

    desk.Prompter.Boxes.clear();
    desk.Prompter.YesAnswer = true;
    Find<QPushButton>(form, "btnRestoreStart")->click();
    // An agreed restore shows two boxes in this order, the question and then the result. The
    // refused one above showed just the question.
    EXPECT_EQ(desk.Prompter.Texts(), (QStringList {question, QStringLiteral("복원을 완료하였습니다.")}));
    EXPECT_EQ(DatabaseNames(desk.Database()), names);
}

TEST(TfrmMain, EachBackupGetsItsOwnArchive)
{
    Desk desk;
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    auto* name = Find<QLineEdit>(form, "BackupFileName");
    QDateTime now(QDate(2024, 1, 2), QTime(3, 4, 5));
    // Holds now by reference, so changing the variable moves the window's clock without setting it
    // again. It is set after the window was built, which means that the name filled in at the
    // start must be replaced when the backup begins.
    form.Clock = [&now] { return now; };
    // Named by the time of each backup, not of the window's start; within one minute a
    // number is added and the earlier archive stays as it was.
    Find<QCommandLinkButton>(form, "btnBackupWizard")->click();
    EXPECT_EQ(name->text(), QStringLiteral("202401020304.bck"));
    const QByteArray first = ReadAll(desk.Backup() + QStringLiteral("/202401020304.bck"));
    ASSERT_FALSE(first.isEmpty());
    // 03:04:05 becomes 03:04:35, still the minute 0304, so the plain name is taken and the next
    // one ends in -2.
    now = now.addSecs(30);
    Find<QCommandLinkButton>(form, "btnBackupWizard")->click();
    EXPECT_EQ(name->text(), QStringLiteral("202401020304-2.bck"));
    // 03:05:05 is a new minute, so the name needs no number. The backup page's own button is used
    // this time and must name the archive by the same rule.
    now = now.addSecs(30);
    Find<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    Find<QPushButton>(form, "btnBackupStart")->click();
    EXPECT_EQ(name->text(), QStringLiteral("202401020305.bck"));
    // Two more backups have run since these bytes were read, one of them in the same minute.
    EXPECT_EQ(ReadAll(desk.Backup() + QStringLiteral("/202401020304.bck")), first);

    // A name of the user's own is kept, and a second backup under it does not replace the first.
    name->setText(QStringLiteral("월말.bck"));
    Find<QPushButton>(form, "btnBackupStart")->click();
    const QByteArray monthEnd = ReadAll(desk.Backup() + QStringLiteral("/월말.bck"));
    ASSERT_FALSE(monthEnd.isEmpty());
    Find<QPushButton>(form, "btnBackupStart")->click();
    // The field keeps the user's name although the second file is written as 월말-2.bck. With a name
    // made from the time, the field changed to the numbered one.
    EXPECT_EQ(name->text(), QStringLiteral("월말.bck"));
    EXPECT_EQ(ReadAll(desk.Backup() + QStringLiteral("/월말.bck")), monthEnd);
    EXPECT_TRUE(QFileInfo::exists(desk.Backup() + QStringLiteral("/월말-2.bck")));

    // The restore list shows the newest of the minute first.
    Find<QTabWidget>(form, "PageControl1")->setCurrentIndex(2);
    auto* list = Find<QTreeWidget>(form, "ListView1");
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0);
    // File names descending: Hangul sorts after digits, so the user's own names come above the
    // dated ones, and a numbered name stands above the plain name it was made from.
    EXPECT_EQ(shown, (QStringList {QStringLiteral("월말-2.bck"), QStringLiteral("월말.bck"), QStringLiteral("202401020305.bck"),
                                   QStringLiteral("202401020304-2.bck"), QStringLiteral("202401020304.bck")}));
}

TEST(TfrmMain, TheNewestArchiveReplacesTheDataOnlyWhenConfirmed)
{
    Desk desk;
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    Find<QCommandLinkButton>(form, "btnBackupWizard")->click();
    ASSERT_EQ(desk.Archives().size(), 1);
    // A fixed time makes the start of the question predictable.
    SetModified(desk.Backup() + QLatin1Char('/') + desk.Archives()[0], LocalTime(2024, 12, 31, 23, 59, 0));
    QFile::remove(desk.Database());
    MakeDatabase(desk.Database(), 3);
    const QByteArray current = ReadAll(desk.Database());

    // The refusal has to come first: it leaves the database as it was, so the second pass starts
    // from the same bytes. After an agreed restore there would be nothing left to compare with.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        desk.Prompter.Boxes.clear();
        desk.Prompter.YesAnswer = yes;
        Find<QCommandLinkButton>(form, "btnRestoreWizard")->click();
        ASSERT_FALSE(desk.Prompter.Boxes.empty());
        // Replacing data is the risky answer, so pressing Enter without reading must not choose
        // it.
        EXPECT_EQ(desk.Prompter.Boxes[0].Kind, QStringLiteral("question, No by default"));
        EXPECT_TRUE(desk.Prompter.Boxes[0].Text.startsWith(QStringLiteral("2024-12-31 23:59에 만든 백업 파일(%1)")
                                                               .arg(desk.Archives()[0])));
        // A refusal ends with the question; agreement adds the result box.
        EXPECT_EQ(desk.Prompter.Boxes.size(), yes ? 2u : 1u);
        // Compares two truth values: the bytes are unchanged exactly when the answer was no.
        EXPECT_EQ(ReadAll(desk.Database()) == current, !yes);
    }
    // 20 is the row count of the Desk's database, 3 that of the one put in its place, so the count
    // tells which of them is there now.
    EXPECT_EQ(DatabaseNames(desk.Database()).size(), 20);
}

TEST(TfrmMain, StoppingABackupLeavesNoArchive)
{
    Desk desk;
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    Find<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    Find<QRadioButton>(form, "rbBackupCustom")->click();
    const QString folder = desk.Dir.filePath(QStringLiteral("elsewhere"));
    // The folder does not exist yet and the path ends in a slash; the backup has to cope with
    // both.
    Find<QLineEdit>(form, "CustomBackupFolder")->setText(folder + QStringLiteral("/"));
    // The stop is clicked from inside the running job, as the start button's click does not return
    // before the job ends. YesAnswer is true by default, so the question about stopping is
    // answered with yes.
    QTimer::singleShot(0, &form, [&] { Find<QPushButton>(form, "btnBackupStop")->click(); });
    Find<QPushButton>(form, "btnBackupStart")->click();
    // The size is asserted because both boxes are indexed below. A stopped backup is reported as
    // failed.
    ASSERT_EQ(desk.Prompter.Boxes.size(), 2u);
    EXPECT_EQ(desk.Prompter.Boxes[0].Text, QStringLiteral("백업 작업을 중단하시겠습니까?"));
    EXPECT_EQ(desk.Prompter.Boxes[0].Caption, QStringLiteral("자료 백업/복원"));
    EXPECT_EQ(desk.Prompter.Boxes[1].Text, QStringLiteral("백업에 실패하였습니다."));
    // Neither a finished nor a half-written archive may stay behind.
    EXPECT_EQ(FilesUnder(folder), QStringList());

    // The same choice without a stop writes into the chosen folder.
    desk.Prompter.Boxes.clear();
    // Runs in the same window, so it also shows that the earlier stop does not carry over to the
    // next job.
    Find<QPushButton>(form, "btnBackupStart")->click();
    EXPECT_EQ(FilesUnder(folder), QStringList {Find<QLineEdit>(form, "BackupFileName")->text()});
}

TEST(TfrmMain, ArchiveListSortsByColumnWithSizesAsNumbers)
{
    Desk desk;
    QDir().mkpath(desk.Backup());
    // Hand-made headers: title, total size, no entries.
    auto header = [](const QByteArray& title, qint32 total) {
        QByteArray b;
        // Appends a number as four bytes, lowest first: 10000 is 0x2710 and becomes 10 27 00 00.
        // The cast to unsigned keeps the shift free of sign bits.
        auto put = [&b](qint32 v) {
            for (int i = 0; i < 4; ++i)
                b += static_cast<char>((static_cast<quint32>(v) >> (8 * i)) & 0xff);
        };
        // The length counts bytes, not characters, and stands before the title, so a reader knows
        // where the title ends.
        put(static_cast<qint32>(title.size()));
        b += title;
        put(total);
        put(0);
        put(0);
        return b;
    };
    // The sizes 9, 10000 and 500 tell the two kinds of order apart: as text they would ascend as
    // 10,000, 500, 9, as numbers as 9, 500, 10,000. The titles and names are in yet other orders,
    // so a sort by the wrong column shows.
    WriteAll(desk.Backup() + QStringLiteral("/202401010000.bck"), header("b", 9));
    WriteAll(desk.Backup() + QStringLiteral("/202402010000.bck"), header("A", 10000));
    WriteAll(desk.Backup() + QStringLiteral("/202403010000.bck"), header("c", 500));
    // Later backups of one minute.
    WriteAll(desk.Backup() + QStringLiteral("/202403010000-2.bck"), header("d", 1));
    // Beside -2 this tells number order from text order. Compared as text, -10 comes before -2,
    // but it is the later backup and must stand above it when the newest is first.
    WriteAll(desk.Backup() + QStringLiteral("/202403010000-10.bck"), header("e", 2));
    TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
    form.show();
    auto* list = Find<QTreeWidget>(form, "ListView1");
    auto column = [list](int c) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(c);
        return texts;
    };
    // Whole names at the first size: the archives of one minute differ only at their end.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // The margins are the space an item view leaves beside its text, the style's focus margin plus
    // one pixel on both sides. With a style margin of 2 that is 2 * (2 + 1) = 6 pixels on top of
    // the text's own width.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(list->topLevelItem(i)->text(0)) + margins);
    // At start: file names descending, the newest first.
    EXPECT_EQ(column(0), (QStringList {QStringLiteral("202403010000-10.bck"), QStringLiteral("202403010000-2.bck"),
                                       QStringLiteral("202403010000.bck"), QStringLiteral("202402010000.bck"),
                                       QStringLiteral("202401010000.bck")}));
    // The sizes follow their archives in name order. They are shown with a thousands separator, so
    // a sort cannot simply take the shown text as a number.
    EXPECT_EQ(column(2), (QStringList {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("500"),
                                       QStringLiteral("10,000"), QStringLiteral("9")}));
    QHeaderView* header2 = list->header();
    // Emits the header's signal in place of a mouse click. The first click on another column sorts
    // it ascending, the second turns the order round.
    emit header2->sectionClicked(2);
    EXPECT_EQ(column(2), (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9"),
                                       QStringLiteral("500"), QStringLiteral("10,000")}));
    emit header2->sectionClicked(2);
    EXPECT_EQ(column(2), (QStringList {QStringLiteral("10,000"), QStringLiteral("500"), QStringLiteral("9"),
                                       QStringLiteral("2"), QStringLiteral("1")}));
    // The size column was left descending; a newly chosen column starts ascending again all the
    // same.
    emit header2->sectionClicked(1);
    EXPECT_EQ(column(1), (QStringList {QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"),
                                       QStringLiteral("d"), QStringLiteral("e")}));
    // File names were descending at the start, but a click after another column sorts them
    // ascending, so the oldest is now first and -10 last.
    emit header2->sectionClicked(0);
    EXPECT_EQ(column(0).first(), QStringLiteral("202401010000.bck"));
    EXPECT_EQ(column(0).last(), QStringLiteral("202403010000-10.bck"));
}

TEST(TfrmMain, CommandLineRunsEndTheProgram)
{
    struct Case {
        // Written in different letter cases on purpose: RunMode() has to give the lower-case word
        // for each.
        const char* Argument;
        bool LockHeld;
        bool WithArchive;
        // The exact texts expected, in order. An empty list means that the run must end without
        // showing a box.
        QStringList Boxes;
        // Counts the .bck files at the end. The accepted restore still leaves one, so the data it
        // set aside is not stored as another .bck beside the archive.
        int Archives;
        int ExitCode;
        // Has a default so that only the row for a refused restore needs to give it.
        bool Yes = true;
    };
    const QString question = QStringLiteral("2024-01-01 00:00에 만든 백업 파일(202401010000.bck)로 현재 자료를 바꿉니다.\n"
                                            "지금의 자료는 백업 폴더에 따로 보관됩니다.\n\n복원하시겠습니까?");
    // A successful run shows no closing message, unlike the same job started from the window's
    // buttons. A held lock, a missing archive and a refusal all end with exit code 1.
    const Case cases[] = {
        {"BACKUP", false, false, {}, 1, 0},
        {"Backup", true, false, {QStringLiteral("데이터를 사용중이므로 백업을 할 수 없습니다.")}, 0, 1},
        {"restore", false, false, {QStringLiteral("복원할 자료가 없습니다.")}, 0, 1},
        {"RESTORE", false, true, {question}, 1, 0},
        {"restore", false, true, {question}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Argument);
        // A fresh place for each row, so that no row sees the archives or the data of the one
        // before.
        Desk desk;
        if (c.WithArchive) {
            // This window is not shown; its job object is called directly, which lets the test
            // choose the archive's name.
            TfrmMain maker({QStringLiteral("vaultro"), QStringLiteral("backup")}, &desk.Prompter);
            maker.Jobs().DoBackup(desk.Backup() + QStringLiteral("/202401010000.bck"));
            // The question takes its date from the file's time, so that must agree with the
            // 2024-01-01 00:00 in the expected text.
            SetModified(desk.Backup() + QStringLiteral("/202401010000.bck"), LocalTime(2024, 1, 1, 0, 0, 0));
            MakeDatabase(desk.Data + QStringLiteral("/scratch.mdb"), 1);
        }
        desk.Prompter.YesAnswer = c.Yes;
        // Read after the preparation above, so that a later difference can come only from the run
        // itself.
        const QByteArray before = ReadAll(desk.Database());
        std::unique_ptr<TLockHolder> holder;
        // The lock has to be held before the window under test exists. The holder is declared
        // before the window and is therefore released after it.
        if (c.LockHeld)
            holder = std::make_unique<TLockHolder>(desk.Data);
        TfrmMain form({QStringLiteral("vaultro"), QString::fromLatin1(c.Argument)}, &desk.Prompter);
        EXPECT_EQ(form.RunMode(), QString::fromLatin1(c.Argument).toLower());
        form.show();
        ASSERT_TRUE(WaitClosed(form));
        EXPECT_EQ(desk.Prompter.Texts(), c.Boxes);
        EXPECT_EQ(desk.Archives().size(), c.Archives);
        EXPECT_EQ(form.ExitCode(), c.ExitCode);
        // A restore that found no archive or was refused must leave the bytes alone. The accepted
        // restore is left out, as its purpose is to replace the file.
        if (QString::fromLatin1(c.Argument).toLower() == QLatin1String("restore") && (!c.WithArchive || !c.Yes)) {
            EXPECT_EQ(ReadAll(desk.Database()), before);
        }
    }
}

// "vaultro restore" of a newest archive that holds an empty database (as a backup of an empty
// default.mdb once made) ends with 1 and leaves the place as it was.
TEST(TfrmMain, ACommandLineRestoreOfNoPlaceEndsWithOne)
{
    Desk desk;
    // A second folder lets the empty file bear the name default.mdb without touching the place's
    // own database.
    QTemporaryDir other;
    const QString empty = other.filePath(QStringLiteral("default.mdb"));
    WriteAll(empty, QByteArray());
    QDir().mkpath(desk.Backup());
    TBackupFile maker;
    // The archive is made by the backup class itself, without a window. It is well formed, so the
    // restore fails over what it holds and not over its format.
    ASSERT_TRUE(maker.Backup({empty}, desk.Backup() + QStringLiteral("/202401010000.bck")));
    const QByteArray before = ReadAll(desk.Database());
    TfrmMain form({QStringLiteral("vaultro"), QStringLiteral("restore")}, &desk.Prompter);
    form.show();
    ASSERT_TRUE(WaitClosed(form));
    EXPECT_EQ(form.ExitCode(), 1);
    // The first box is the question, whose date is the archive's real file time and so changes
    // from run to run. It is counted here and skipped by mid(1) below.
    ASSERT_EQ(desk.Prompter.Texts().size(), 3);
    EXPECT_EQ(desk.Prompter.Texts().mid(1),
              (QStringList {QStringLiteral("백업 파일의 자료는 사업장 데이터 파일이 아닙니다.\n현재 자료는 바꾸지 않았습니다."),
                            QStringLiteral("복원에 실패하였습니다.")}));
    EXPECT_EQ(ReadAll(desk.Database()), before);
}

TEST(TfrmMain, TheProgramBacksUpFromTheCommandLine)
{
    Desk desk;
    QProcess vaultro;
    // The child is a process of its own and gets its surroundings through the environment: a
    // platform plugin that needs no display, and the configuration folder into which the Desk
    // wrote its settings. Without the second it would look at the settings of whoever runs the
    // tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), desk.Dir.filePath(QStringLiteral("config")));
    vaultro.setProcessEnvironment(env);
    vaultro.start(QStringLiteral(VAULTRO_EXE), {QStringLiteral("backup")});
    // A box waiting for an answer in the child would keep it from ending; after 30 seconds the
    // test fails instead.
    ASSERT_TRUE(vaultro.waitForFinished(30000));
    EXPECT_EQ(vaultro.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vaultro.exitCode(), 0) << vaultro.readAllStandardError().toStdString();
    ASSERT_EQ(desk.Archives().size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{12}\\.bck$")).match(desk.Archives()[0]).hasMatch());
}

TEST(TfrmMain, EachArchiveIsListedOnceAndCommandLineRunsListNone)
{
    Desk desk;
    QDir().mkpath(desk.Backup());
    // Two bytes are too few even for the four-byte title length that an archive starts with.
    WriteAll(desk.Backup() + QStringLiteral("/202401010000.bck"), "xy");
    {
        TfrmMain form({QStringLiteral("vaultro")}, &desk.Prompter);
        // One text, not two: building the window must read the folder a single time, or the
        // complaint would be repeated.
        EXPECT_EQ(desk.Prompter.Texts(), QStringList {QStringLiteral("올바른 백업 파일이 아닙니다.")});
        // The unreadable file is complained about but still gets its row.
        EXPECT_EQ(Find<QTreeWidget>(form, "ListView1")->topLevelItemCount(), 1);
    }
    desk.Prompter.Boxes.clear();
    TfrmMain form({QStringLiteral("vaultro"), QStringLiteral("backup")}, &desk.Prompter);
    form.show();
    ASSERT_TRUE(WaitClosed(form));
    // The damaged file is still there, so a run that read the list would have complained again.
    EXPECT_EQ(desk.Prompter.Texts(), QStringList());
    EXPECT_EQ(form.ExitCode(), 0);
    // The damaged file and the new archive.
    EXPECT_EQ(desk.Archives().size(), 2);
}

TEST(TfrmMain, CommandLineFailuresDoNotWaitOnABox)
{
    // The value is static and shared by the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const int timeout = TMessageBoxPrompter::UnattendedTimeoutMs;
    // Far below the watchdog's ten seconds, so a box that closes itself is gone long before it
    // could be counted as stuck.
    TMessageBoxPrompter::UnattendedTimeoutMs = 200;
    // A box still open ten seconds after it was first seen is closed here, and counted: the run
    // waited on it. Each box is timed from its own showing, so a slow run counts none.
    int stuck = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // The time is kept on the box itself and goes away with it, so a new box starts
                // with an invalid value and is timed afresh, even if it happens to get the address
                // of an old one.
                const QVariant seen = box->property("watchdogSeenMs");
                if (!seen.isValid()) {
                    box->setProperty("watchdogSeenMs", clock.elapsed());
                } else if (clock.elapsed() - seen.toLongLong() >= 10000) {
                    ++stuck;
                    // Ends the box's own event loop, so the test can go on and report the count
                    // instead of hanging.
                    box->done(0);
                }
            }
    });
    watchdog.start(100);

    {
        TMessageBoxPrompter prompter;
        prompter.SetUnattended(true);
        // Yes is the default button here, and still an unanswered question must count as no: a
        // timeout is not consent.
        EXPECT_FALSE(prompter.Question(QStringLiteral("자료 백업/복원"), QStringLiteral("계속하시겠습니까?")));
        EXPECT_FALSE(prompter.OkCancel(QStringLiteral("Please insert disk 2 and click OK to continue.")));
        // Gives no answer to check; that the call returns without the watchdog's help is what
        // counts.
        prompter.Information(QStringLiteral("자료백업/복원"), QStringLiteral("복원에 실패하였습니다."));
    }
    EXPECT_EQ(stuck, 0);

    // "vaultro restore" with a damaged newest archive, showing its own boxes.
    Desk desk;
    QDir().mkpath(desk.Backup());
    WriteAll(desk.Backup() + QStringLiteral("/202401010000.bck"), "damaged");
    const QByteArray before = ReadAll(desk.Database());
    // No prompter is passed, so real boxes open, and nothing here calls SetUnattended. The window
    // has to arrange for itself that a command-line run does not wait on them.
    TfrmMain form({QStringLiteral("vaultro"), QStringLiteral("restore")});
    form.show();
    ASSERT_TRUE(WaitClosed(form));
    EXPECT_EQ(stuck, 0);
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_EQ(ReadAll(desk.Database()), before);
    TMessageBoxPrompter::UnattendedTimeoutMs = timeout;
}

TEST(TMessageBoxPrompter, BoxesAndTheFolderDialogSpeakKorean)
{
    const QLocale desktop;
    // Set before the Korean texts are installed, so that the Korean names checked below cannot
    // come from the desktop's own language.
    QLocale::setDefault(QLocale::c()); // LANG=C
    ASSERT_TRUE(InstallKoreanQtTexts());
    // The dates and numbers Qt writes, too.
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("12월"));
    // Qt counts the days of the week from Monday as 1, so 7 is Sunday.
    EXPECT_EQ(QLocale().dayName(7, QLocale::ShortFormat), QStringLiteral("일"));
    // And the folder dialog's dates, which Qt writes in the system's locale.
    EXPECT_EQ(QLocale::system().monthName(12), QStringLiteral("12월"));
    struct Case {
        const char* What;
        std::function<void(TMessageBoxPrompter&)> Show;
        QStringList Buttons; // sorted
        QString Default;
        QString Title; // the plain boxes are titled as the result boxes, never "Vaultro"
    };
    const QString plain = QStringLiteral("자료백업/복원");
    const Case cases[] = {
        {"notice", [](TMessageBoxPrompter& p) { p.Message(QStringLiteral("알림")); }, {QStringLiteral("확인")},
         QStringLiteral("확인"), plain},
        {"error", [](TMessageBoxPrompter& p) { p.Error(QStringLiteral("오류")); }, {QStringLiteral("확인")},
         QStringLiteral("확인"), plain},
        {"volume", [](TMessageBoxPrompter& p) { p.OkCancel(QStringLiteral("다음 디스크")); },
         {QStringLiteral("취소"), QStringLiteral("확인")}, QStringLiteral("확인"), plain},
        {"question", [](TMessageBoxPrompter& p) { p.Question(QStringLiteral("자료 백업/복원"), QStringLiteral("?")); },
         {QStringLiteral("아니요"), QStringLiteral("예")}, QStringLiteral("예"), QStringLiteral("자료 백업/복원")},
        {"risky question",
         [](TMessageBoxPrompter& p) { p.Question(QStringLiteral("자료 백업/복원"), QStringLiteral("?"), false); },
         {QStringLiteral("아니요"), QStringLiteral("예")}, QStringLiteral("아니요"), QStringLiteral("자료 백업/복원")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        QStringList buttons;
        QString defaultText;
        QString title;
        // Show does not return while its box is open, so the look at the box is queued first and
        // runs in the box's event loop. The escape click at the end closes the box and lets Show
        // return; the captured locals are still alive then.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                for (QAbstractButton* b : box->buttons())
                    buttons << b->text();
                if (box->defaultButton())
                    defaultText = box->defaultButton()->text();
                title = box->windowTitle();
                box->escapeButton()->click();
            }
        });
        TMessageBoxPrompter prompter;
        c.Show(prompter);
        // The order of the buttons in a box depends on the platform's style, so both sides are
        // compared sorted.
        buttons.sort();
        EXPECT_EQ(buttons, c.Buttons);
        EXPECT_EQ(defaultText, c.Default);
        EXPECT_EQ(title, c.Title);
    }

    // The folder picker is Qt's own dialog here, in Korean too.
    QFileDialog dialog(nullptr, QStringLiteral("자료 백업/복원"));
    // A native dialog has no Qt widgets inside, so there would be no button box to look into.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // In this mode Qt labels the accept button "&Choose" unless a translation replaces it, which
    // is the text ruled out below.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    QStringList texts;
    for (QAbstractButton* b : box->buttons())
        texts << b->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("취소"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("&Choose"))) << texts.join(QLatin1Char('|')).toStdString();
    // Its list names a folder a folder, and its Korean dates fit their column.
    const FileDialogColumns columns = ShowFileDialogColumns();
    EXPECT_EQ(columns.FolderType, QStringLiteral("폴더"));
    // The width the date column has against the width its texts need.
    EXPECT_GE(columns.DateWidth, columns.DateNeeds);
    // The dialog opens wide enough for its columns: none is cut, none lies beyond the list's right edge.
    EXPECT_EQ(columns.CutColumns, QStringList());
    EXPECT_LE(columns.ColumnsWidth, columns.ListWidth);
    // Puts back the default locale that was in force before, as it is shared with the other tests.
    QLocale::setDefault(desktop);
}

// The restore's question opens over the middle of its window, or of the screen when there is no
// window, and all of it on the screen: on a display that draws window frames, and on one that
// draws none (a display without a window manager), where the second run goes, in a child process
// on a screen of 1366×768.
TEST(TMessageBoxPrompter, TheRestoreQuestionOpensOverTheMiddleOfItsWindow)
{
    // The variable is set just for the child, so the child skips this block and does not start
    // another one. The first run goes on with its own checks afterwards, which makes two passes
    // over the code below.
    if (!qEnvironmentVariableIsSet("VAULTRO_TEST_NO_FRAMES")) {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("noframes.json"));
        WriteAll(config, R"({"windowFrameMargins": false, "synchronousWindowSystemEvents": false,
            "screens": [{"name": "", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96,
                         "logicalBaseDpi": 96, "dpr": 1.0}]})");
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("VAULTRO_TEST_NO_FRAMES"), QStringLiteral("1"));
        RunThisTestAgain(env);
    }
    // One pixel of play is left because centres are whole numbers: a span from 0 to 3 has its
    // centre at 1, one from 0 to 4 at 2.
    const auto expectOver = [](const QRect& box, const QRect& over, const QRect& screen) {
        EXPECT_TRUE(screen.contains(box)) << box.x() << ',' << box.y() << ' ' << box.width() << 'x' << box.height();
        EXPECT_LE(std::abs(box.center().x() - over.center().x()), 1)
            << box.center().x() << " over " << over.center().x();
        EXPECT_LE(std::abs(box.center().y() - over.center().y()), 1)
            << box.center().y() << " over " << over.center().y();
    };
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    Desk desk;
    {
        TfrmMain maker({QStringLiteral("vaultro"), QStringLiteral("backup")}, &desk.Prompter);
        ASSERT_TRUE(maker.Jobs().DoBackup(desk.Backup() + QStringLiteral("/202401010000.bck")));
    }
    {
        SCOPED_TRACE("vaultro restore");
        // Made before the window, because the question opens while WaitClosed is handling events
        // and somebody has to answer it then.
        TBoxAnswerer answerer;
        TfrmMain form({QStringLiteral("vaultro"), QStringLiteral("restore")});
        form.show();
        // Read while the window is up; the run closes it after the question is declined.
        const QRect window = form.frameGeometry();
        ASSERT_TRUE(WaitClosed(form));
        expectOver(answerer.Opened, window, screen);
    }
    {
        SCOPED_TRACE("a window half beyond the screen's right edge");
        TfrmMain form({QStringLiteral("vaultro")});
        form.show();
        // With the screen's right edge at 1365 and a frame 800 wide, the left side goes to 965, so
        // about half of the window lies beyond the edge.
        form.move(screen.right() - form.frameGeometry().width() / 2, screen.top() + 100);
        TBoxAnswerer answerer;
        // Returns after the answerer has declined the question, so Opened is filled in by the next
        // line.
        Find<QCommandLinkButton>(form, "btnRestoreWizard")->click();
        const QRect box = answerer.Opened;
        EXPECT_TRUE(screen.contains(box)) << box.x() << ',' << box.y() << ' ' << box.width() << 'x' << box.height();
        // The middle of the window is too close to the edge for a centred box. It must be moved
        // just far enough to fit, touching the edge, while its height stays centred on the window.
        EXPECT_EQ(box.right(), screen.right());
        EXPECT_LE(std::abs(box.center().y() - form.frameGeometry().center().y()), 1);
    }
    {
        SCOPED_TRACE("no window");
        TBoxAnswerer answerer;
        TMessageBoxPrompter prompter;
        // With no window to stand over, the box has to take the middle of the screen's available
        // area.
        prompter.Question(QStringLiteral("자료 백업/복원"), QStringLiteral("복원하시겠습니까?"), false);
        expectOver(answerer.Opened, screen, screen);
    }
}
