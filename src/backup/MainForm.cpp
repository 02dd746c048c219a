/*
 * Builds the three-page window and turns its buttons, menu entries and command-line argument into
 * backup and restore jobs. The constructor creates the widgets first and then fills them from the
 * data folder's settings. Each job goes through DoBackup or DoRestore, which lock the controls,
 * show one progress bar, run FJobs and keep the result in FExitCode. Progress comes back through
 * BackupFile's callback into whichever bar is visible. A command-line run starts its job after the
 * first show and then closes the window.
 */
#include "backup/MainForm.h"

#include "backup/AboutBox.h"
#include "backup/MessageBoxPrompter.h"

#include <QApplication>
#include <QCommandLinkButton>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("자료 백업/복원");
const QString kDone = QStringLiteral("완료");
const QString kStopQuestion = QStringLiteral("백업 작업을 중단하시겠습니까?");
const QString kNoFolder = QStringLiteral("백업 파일을 저장할 폴더를 지정하십시오.");
const QString kNoPlaceChosen = QStringLiteral("사업장이 선택되지 않았습니다");

// AppHelp makes the page's file name from these numbers: 9001 opens help/9001.html.
constexpr int kHelpBackup = 9001;
constexpr int kHelpRestore = 9002;

// Ties the override cursor to a block, so it is restored on every way out. Qt stacks override
// cursors, so scopes may nest.
struct CursorScope {
    explicit CursorScope(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorScope() { QApplication::restoreOverrideCursor(); }
};

// Callers append their own slash, so "/media/disk//" becomes "/media/disk". The size check keeps a
// lone "/" from turning into an empty path.
QString WithoutTrailingSlash(QString folder)
{
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

// One archive of the restore list; sizes sort as numbers, texts without regard to case.
class TArchiveItem : public QTreeWidgetItem {
public:
    explicit TArchiveItem(const TBackupFileInfo& info) : Info(info)
    {
        setText(0, info.FileName);
        setText(1, info.Title);
        // The shown size carries digit grouping, such as 1,234,567, so operator< compares
        // Info.TotalSize instead: as text "1,234" would sort before "999".
        setText(2, QLocale(QLocale::Korean).toString(info.TotalSize));
        setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The cast to TArchiveItem holds because RefreshBackupList puts nothing else into the list; an
    // item of another type there would break it. An item that is not in a tree yet compares by
    // file name.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return TBackupJobs::CompareArchiveNames(text(0), other.text(0)) < 0;
        if (column == 2)
            return Info.TotalSize < static_cast<const TArchiveItem&>(other).Info.TotalSize;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
    TBackupFileInfo Info;
};

// Returns the edit and hands the button and the row back through the references. The row has no
// parent until the caller adds it to a layout. The button's object name follows from the edit's:
// "FloppyFolder" gives "btnFloppyFolder".
QLineEdit* FolderEdit(QWidget* parent, const QString& name, QToolButton*& browse, QHBoxLayout*& row)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    browse = new QToolButton(parent);
    browse->setObjectName(QStringLiteral("btn") + name);
    browse->setText(QStringLiteral("..."));
    row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return edit;
}

}

// The jobs, the archive component and the lister all talk to the user through the same prompter.
// One passed in is held as a plain pointer and must outlive the window; without one the window
// makes and owns a message-box prompter. FormCreate comes last because it writes into widgets that
// BuildWindow creates.
TfrmMain::TfrmMain(const QStringList& arguments, TPrompter* prompter, QWidget* parent) : QMainWindow(parent)
{
    if (!prompter) {
        FOwnPrompter = std::make_unique<TMessageBoxPrompter>(this);
        prompter = FOwnPrompter.get();
    }
    FPrompter = prompter;
    BackupFile.Prompter = prompter;
    // The list reads archive headers with its own component, so filling it does not touch the
    // state of BackupFile, which the jobs use.
    FLister.Prompter = prompter;
    FJobs = std::make_unique<TBackupJobs>(BackupFile, *prompter);
    // The callback's bool is left untouched; a stop goes through BackupFile.Stop() in
    // btnBackupStopClick instead.
    BackupFile.OnProgress = [this](TBackupFile&, const QString& filename, TPercentage percent, bool&) {
        BackupFileProgress(filename, percent);
    };
    BuildWindow();
    FormCreate(arguments);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::BuildWindow()
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    // There is no maximize button, in keeping with the fixed size that showEvent sets.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // The order matters: the easy page connects its buttons to the actions, and every page adds
    // itself to the tab widget that BuildPages creates.
    BuildActions();
    BuildPages();
    BuildEasyPage();
    BuildBackupPage();
    BuildRestorePage();
    // Connected only once the tabs are in, because adding the first tab already changes the
    // current index and would call the handler during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmMain::PageControlChange);
    BuildStatusBar();
    BuildMenus();
}

// The easy page's buttons, two menu entries and the command-line run all trigger these two
// actions, so each job has a single entry point for all three.
void TfrmMain::BuildActions()
{
    actBackupWizard = new QAction(QStringLiteral("자료 백업 시작"), this);
    actBackupWizard->setObjectName(QStringLiteral("actBackupWizard"));
    connect(actBackupWizard, &QAction::triggered, this, &TfrmMain::actBackupWizardExecute);
    actRestoreWizard = new QAction(QStringLiteral("자료 복원 시작"), this);
    actRestoreWizard->setObjectName(QStringLiteral("actRestoreWizard"));
    connect(actRestoreWizard, &QAction::triggered, this, &TfrmMain::actRestoreWizardExecute);
}

void TfrmMain::BuildPages()
{
    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Room for a folder path and the three list columns.
    PageControl1->setMinimumSize(440, 340);
    centralLayout->addWidget(PageControl1);
    setCentralWidget(central);
}

// Page 0: the two one-click jobs.
void TfrmMain::BuildEasyPage()
{
    auto* page0 = new QWidget;
    page0->setObjectName(QStringLiteral("TabSheet1"));
    auto* l0 = new QVBoxLayout(page0);
    auto* heading = new QLabel(QStringLiteral("자료 백업 및 복원 도구 시작"), page0);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    l0->addWidget(heading);
    btnBackupWizard = new QCommandLinkButton(QStringLiteral("자료 백업 시작"),
        QStringLiteral("만일의 경우에 대비하여 현재 입력되어 있는 자료를 백업합니다. 백업한 파일은 기본 백업폴더에 저장됩니다."),
        page0);
    btnBackupWizard->setObjectName(QStringLiteral("btnBackupWizard"));
    connect(btnBackupWizard, &QAbstractButton::clicked, actBackupWizard, &QAction::trigger);
    l0->addWidget(btnBackupWizard);
    btnRestoreWizard = new QCommandLinkButton(QStringLiteral("자료 복원 시작"),
        QStringLiteral("데이터가 손상된 경우 이전에 백업한 파일로부터 자료를 복원합니다. 가장 최근에 작성된 백업 파일을 사용합니다."),
        page0);
    btnRestoreWizard->setObjectName(QStringLiteral("btnRestoreWizard"));
    connect(btnRestoreWizard, &QAbstractButton::clicked, actRestoreWizard, &QAction::trigger);
    l0->addWidget(btnRestoreWizard);
    l0->addStretch();
    ProgressBar1 = new QProgressBar(page0);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Hidden until a job shows it; BackupFileProgress relies on this to find the bar it has to
    // move.
    ProgressBar1->hide();
    l0->addWidget(ProgressBar1);
    PageControl1->addTab(page0, QStringLiteral("백업/복원 쉽게 하기"));
}

// Page 1: backup with a choice of place.
void TfrmMain::BuildBackupPage()
{
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet2"));
    auto* l1 = new QVBoxLayout(page1);
    l1->addWidget(BuildBackupPlace(page1));

    auto* nameBox = new QGroupBox(QStringLiteral("만들 백업파일 이름"), page1);
    auto* ln = new QHBoxLayout(nameBox);
    ln->addWidget(new QLabel(QStringLiteral("파일이름"), nameBox));
    BackupFileName = new QLineEdit(nameBox);
    BackupFileName->setObjectName(QStringLiteral("BackupFileName"));
    ln->addWidget(BackupFileName, 1);
    l1->addWidget(nameBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBackupStart = new QPushButton(QStringLiteral("백업 시작"), page1);
    btnBackupStart->setObjectName(QStringLiteral("btnBackupStart"));
    connect(btnBackupStart, &QPushButton::clicked, this, &TfrmMain::btnBackupStartClick);
    btnBackupStop = new QPushButton(QStringLiteral("백업 중지"), page1);
    btnBackupStop->setObjectName(QStringLiteral("btnBackupStop"));
    connect(btnBackupStop, &QPushButton::clicked, this, &TfrmMain::btnBackupStopClick);
    buttons->addWidget(btnBackupStart);
    buttons->addWidget(btnBackupStop);
    l1->addLayout(buttons);
    l1->addStretch();
    ProgressBar2 = new QProgressBar(page1);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    ProgressBar2->hide();
    l1->addWidget(ProgressBar2);
    PageControl1->addTab(page1, QStringLiteral("백업"));
}

QGroupBox* TfrmMain::BuildBackupPlace(QWidget* page)
{
    auto* where = new QGroupBox(QStringLiteral("백업한 파일을 저장할 위치"), page);
    auto* lw = new QVBoxLayout(where);
    // Has no text yet: FormCreate adds the folder's path once the settings have been read.
    rbBackupDefaultFolder = new QRadioButton(where);
    rbBackupDefaultFolder->setObjectName(QStringLiteral("rbBackupDefaultFolder"));
    rbBackupDefaultFolder->setChecked(true);
    lw->addWidget(rbBackupDefaultFolder);
    // Split volumes of floppy size, written into a chosen folder such as a mounted removable disk.
    rbBackupFloppy = new QRadioButton(QStringLiteral("플로피 디스크 (분할 저장)"), where);
    rbBackupFloppy->setObjectName(QStringLiteral("rbBackupFloppy"));
    lw->addWidget(rbBackupFloppy);
    QHBoxLayout* row = nullptr;
    FloppyFolder = FolderEdit(where, QStringLiteral("FloppyFolder"), btnFloppyFolder, row);
    lw->addLayout(row);
    rbBackupCustom = new QRadioButton(QStringLiteral("사용자 정의"), where);
    rbBackupCustom->setObjectName(QStringLiteral("rbBackupCustom"));
    lw->addWidget(rbBackupCustom);
    CustomBackupFolder = FolderEdit(where, QStringLiteral("CustomBackupFolder"), btnCustomBackupFolder, row);
    lw->addLayout(row);
    // clicked comes from the user and not from setChecked, so the initial state of the edits needs
    // FormCreate's own call to UpdateFolderEdits.
    for (QRadioButton* rb : {rbBackupDefaultFolder, rbBackupFloppy, rbBackupCustom})
        connect(rb, &QRadioButton::clicked, this, &TfrmMain::UpdateFolderEdits);
    connect(btnFloppyFolder, &QToolButton::clicked, this, [this] { PickFolder(FloppyFolder); });
    connect(btnCustomBackupFolder, &QToolButton::clicked, this, [this] { PickFolder(CustomBackupFolder); });
    return where;
}

void TfrmMain::PickFolder(QLineEdit* edit)
{
    const QString folder = QFileDialog::getExistingDirectory(this, kCaption, edit->text());
    // A cancelled dialog returns an empty string, and the earlier folder then stays.
    if (!folder.isEmpty())
        edit->setText(folder);
}

// Page 2: restore from a chosen archive.
void TfrmMain::BuildRestorePage()
{
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet3"));
    auto* l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(QStringLiteral("복원에 사용할 파일의 위치"), page2));
    QHBoxLayout* row = nullptr;
    RestoreFolder = FolderEdit(page2, QStringLiteral("RestoreFolder"), btnRestoreFolder, row);
    // The path changes only through the dialog or setText, so the archive headers are not read
    // again for every typed character.
    RestoreFolder->setReadOnly(true);
    l2->addLayout(row);
    connect(btnRestoreFolder, &QToolButton::clicked, this, [this] { PickFolder(RestoreFolder); });
    connect(RestoreFolder, &QLineEdit::textChanged, this, &TfrmMain::RefreshBackupList);
    ListView1 = new QTreeWidget(page2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({QStringLiteral("파일이름"), QStringLiteral("설명"), QStringLiteral("데이터 크기")});
    ListView1->setColumnWidth(0, 120);
    ListView1->setColumnWidth(1, 160);
    ListView1->setColumnWidth(2, 80);
    ListView1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    // The header emits sectionClicked only for clickable sections. The tree's own sorting is not
    // switched on; ListColumnClick keeps the column and direction and sorts.
    ListView1->header()->setSectionsClickable(true);
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, &TfrmMain::ListColumnClick);
    // A double click takes the same path as the button, with its check of the selection and its
    // confirmation.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnRestoreStartClick(); });
    l2->addWidget(ListView1, 1);
    auto* restoreButtons = new QHBoxLayout;
    restoreButtons->addStretch();
    btnRestoreStart = new QPushButton(QStringLiteral("복원 시작"), page2);
    btnRestoreStart->setObjectName(QStringLiteral("btnRestoreStart"));
    connect(btnRestoreStart, &QPushButton::clicked, this, &TfrmMain::btnRestoreStartClick);
    restoreButtons->addWidget(btnRestoreStart);
    l2->addLayout(restoreButtons);
    ProgressBar3 = new QProgressBar(page2);
    ProgressBar3->setObjectName(QStringLiteral("ProgressBar3"));
    ProgressBar3->hide();
    l2->addWidget(ProgressBar3);
    PageControl1->addTab(page2, QStringLiteral("복원"));
}

void TfrmMain::BuildStatusBar()
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(lblStatus, 1);
    statusBar()->setSizeGripEnabled(false);
}

void TfrmMain::BuildMenus()
{
    QMenu* job = menuBar()->addMenu(QStringLiteral("작업(&J)"));
    job->setObjectName(QStringLiteral("mnuJob"));
    QAction* a = job->addAction(QStringLiteral("기본 백업 폴더로 백업"));
    a->setObjectName(QStringLiteral("mnuBackupDefault"));
    // Page 0 comes to the front first because the job shows its progress in ProgressBar1, which is
    // on that page.
    connect(a, &QAction::triggered, this, [this] {
        PageControl1->setCurrentIndex(0);
        actBackupWizard->trigger();
    });
    a = job->addAction(QStringLiteral("가장 최근 백업 데이터 복원"));
    a->setObjectName(QStringLiteral("mnuRestoreLatest"));
    connect(a, &QAction::triggered, this, [this] {
        PageControl1->setCurrentIndex(0);
        actRestoreWizard->trigger();
    });
    job->addSeparator();
    a = job->addAction(QStringLiteral("백업"));
    a->setObjectName(QStringLiteral("mnuBackup"));
    connect(a, &QAction::triggered, this, [this] { PageControl1->setCurrentIndex(1); });
    a = job->addAction(QStringLiteral("복원"));
    a->setObjectName(QStringLiteral("mnuRestore"));
    connect(a, &QAction::triggered, this, [this] { PageControl1->setCurrentIndex(2); });
    job->addSeparator();
    a = job->addAction(QStringLiteral("끝내기(&X)"));
    a->setObjectName(QStringLiteral("mnuExit"));
    connect(a, &QAction::triggered, this, &QWidget::close);
    QMenu* help = menuBar()->addMenu(QStringLiteral("도움말(&H)"));
    help->setObjectName(QStringLiteral("mnuHelpMenu"));
    a = help->addAction(QStringLiteral("도움말"));
    a->setObjectName(QStringLiteral("mnuHelp"));
    a->setShortcut(QKeySequence::HelpContents);
    // The context is read when the entry is chosen, so help follows the page that is open at that
    // moment.
    connect(a, &QAction::triggered, this, [this] { AppHelp(FHelpContext); });
    help->addSeparator();
    a = help->addAction(QStringLiteral("자료 백업/복원 정보..."));
    a->setObjectName(QStringLiteral("mnuAbout"));
    a->setVisible(false);
    connect(a, &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

// Reads the data folder first, since the default folder's label, both backup edits and the restore
// list take their path from it. The run mode must be known before the list is filled, because only
// an interactive start fills it.
void TfrmMain::FormCreate(const QStringList& arguments)
{
    PageControl1->setCurrentIndex(0);
    FJobs->LoadDataFolder();
    const QString backupFolder = FJobs->BackupFolder();
    // mkdir creates only the last folder of the path, so nothing is made when its parent is
    // missing.
    if (!backupFolder.isEmpty() && !QFileInfo::exists(backupFolder))
        QDir().mkdir(backupFolder);
    rbBackupDefaultFolder->setText(
        QStringLiteral("기본 백업 폴더 (%1)").arg(backupFolder.isEmpty() ? kNoPlaceChosen : backupFolder));
    CustomBackupFolder->setText(backupFolder);
    FloppyFolder->setText(backupFolder);
    // Remembered so that BackupTarget can tell an untouched proposal from a name the user typed.
    FProposedName = TBackupJobs::ArchiveName(Clock());
    BackupFileName->setText(FProposedName);
    // Argument 0 is the program itself. value() gives an empty string when there is no argument 1,
    // and any word other than these two, in whatever case, leaves the window interactive.
    const QString mode = arguments.value(1).toLower();
    if (mode == QLatin1String("backup") || mode == QLatin1String("restore"))
        FRunMode = mode;
    FJobs->RunMode = FRunMode;
    // Nobody is there to read the boxes of a command-line run: they close by themselves.
    if (FOwnPrompter && !FRunMode.isEmpty())
        FOwnPrompter->SetUnattended(true);
    {
        // The list is filled once, below; a command-line run closes the window after its job,
        // so it reads no archive headers (an unreadable one would only hold the job up).
        const QSignalBlocker blocker(RestoreFolder);
        RestoreFolder->setText(backupFolder);
    }
    if (FRunMode.isEmpty())
        RefreshBackupList();
    UpdateFolderEdits();
}

// Show events can come more than once in a window's life; FActivated limits the sizing, the
// centring and the command-line job to the first.
void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FActivated)
        return;
    FActivated = true;
    setFixedSize(sizeHint());
    // Centres by subtracting the window's own middle: with 1920x1040 available and a 460x420
    // window, (959,519) minus (229,209) puts the corner at (730,310).
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The zero timer lets this event finish and starts the job from the event loop, so it does not
    // run inside the show handling.
    if (!FRunMode.isEmpty())
        QTimer::singleShot(0, this, &TfrmMain::RunCommandLineJob);
}

void TfrmMain::RunCommandLineJob()
{
    // Gives the window a chance to paint before the job takes over the thread.
    QApplication::processEvents();
    if (FRunMode == QLatin1String("backup"))
        actBackupWizard->trigger();
    else
        actRestoreWizard->trigger();
    // trigger() returns only after the job has ended or been refused, so the window closes
    // afterwards and FExitCode already holds the outcome.
    close();
}

// Looks beside the program first, then in the shared folder of an installed tree, and opens the
// first page found. When neither has it, nothing happens.
void TfrmMain::AppHelp(int context)
{
    const QString page = QStringLiteral("help/%1.html").arg(context);
    const QString appDir = QApplication::applicationDirPath();
    for (const QString& dir : {appDir, appDir + QLatin1String("/../share/tessaro")}) {
        const QString file = dir + QLatin1Char('/') + page;
        if (QFileInfo::exists(file)) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
            return;
        }
    }
}

// Switches whatever can start a job. The stop button is left out on purpose of use: it has to stay
// clickable while a backup runs.
void TfrmMain::SetJobsEnabled(bool enabled)
{
    for (QAction* a : {actBackupWizard, actRestoreWizard})
        a->setEnabled(enabled);
    for (QWidget* w : std::initializer_list<QWidget*> {btnBackupWizard, btnRestoreWizard, btnBackupStart, btnRestoreStart})
        w->setEnabled(enabled);
    // These two menu entries are actions of their own that forward to the wizard actions, so they
    // need switching too; otherwise they would still change the page during a job.
    for (QAction* a : menuBar()->findChildren<QAction*>())
        if (a->objectName() == QLatin1String("mnuBackupDefault") || a->objectName() == QLatin1String("mnuRestoreLatest"))
            a->setEnabled(enabled);
}

// Sets FJobRunning before anything else and clears it last, so a start request handled while the
// job runs is turned away by the entry points. A volumeSize of 0 writes a single file.
void TfrmMain::DoBackup(const QString& target, qint32 volumeSize, QProgressBar* progressBar)
{
    FJobRunning = true;
    SetJobsEnabled(false);
    bool ok;
    {
        // The inner block ends the cursor's scope before the controls are enabled again.
        CursorScope cursor(Qt::BusyCursor);
        progressBar->setValue(0);
        progressBar->show();
        ok = FJobs->DoBackup(target, volumeSize);
        progressBar->hide();
        lblStatus->setText(kDone);
    }
    // Every job overwrites the exit code, so the last one decides it.
    FExitCode = ok ? 0 : 1;
    SetJobsEnabled(true);
    FJobRunning = false;
}

// Works like DoBackup with the same guard and exit code. It does not ask anything itself, so
// callers must have the user's agreement from ConfirmRestore first.
void TfrmMain::DoRestore(const QString& archive, QProgressBar* progressBar)
{
    FJobRunning = true;
    SetJobsEnabled(false);
    bool ok;
    {
        CursorScope cursor(Qt::WaitCursor);
        progressBar->setValue(0);
        progressBar->show();
        ok = FJobs->DoRestore(archive);
        progressBar->hide();
        lblStatus->setText(kDone);
    }
    FExitCode = ok ? 0 : 1;
    SetJobsEnabled(true);
    FJobRunning = false;
}

void TfrmMain::actBackupWizardExecute()
{
    // Checked before BackupTarget, which may already change the proposed name in the edit.
    if (FJobRunning)
        return;
    DoBackup(BackupTarget(FJobs->BackupFolder()), 0, ProgressBar1);
}

// An empty or untouched name is replaced by one for the current time, since the window may have
// been open for long. A typed name is kept, apart from a number added when it is taken. If
// 202401010000.bck exists, the proposal becomes 202401010000-2.bck; it is stored in both the edit
// and FProposedName, so the next backup still sees it as untouched.
QString TfrmMain::BackupTarget(const QString& folder)
{
    QString name = BackupFileName->text();
    const bool proposed = name.trimmed().isEmpty() || name == FProposedName;
    if (proposed)
        name = TBackupJobs::ArchiveName(Clock());
    // An empty folder adds no slash, because "/name" would point into the root folder.
    const QString target = TBackupJobs::FreeArchivePath((folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + name);
    if (proposed) {
        FProposedName = QFileInfo(target).fileName();
        BackupFileName->setText(FProposedName);
    }
    return target;
}

void TfrmMain::actRestoreWizardExecute()
{
    if (FJobRunning)
        return;
    // Looked up once, so the archive named in the question is the one restored even if a newer one
    // appears meanwhile.
    const QString newest = FJobs->NewestArchive();
    if (newest.isEmpty()) {
        FJobs->RestoreNewest(); // warns that there is nothing to restore
        FExitCode = 1;
        return;
    }
    // A command-line run asks too: its box closes itself with No when nobody answers.
    if (!FJobs->ConfirmRestore(newest)) {
        FExitCode = 1;
        return;
    }
    DoRestore(newest, ProgressBar1);
}

// The chosen radio button decides the folder, and only the floppy choice splits the archive into
// volumes.
void TfrmMain::btnBackupStartClick()
{
    if (FJobRunning)
        return;
    QString folder;
    qint32 volumeSize = 0;
    if (rbBackupFloppy->isChecked()) {
        folder = FloppyFolder->text().trimmed();
        volumeSize = TBackupJobs::VolumeSize;
    } else if (rbBackupCustom->isChecked()) {
        folder = CustomBackupFolder->text().trimmed();
    } else {
        folder = FJobs->BackupFolder();
    }
    folder = WithoutTrailingSlash(folder);
    // The folder warning is for a missing choice. Without a data folder the call goes on, and that
    // case is left to the job's own check.
    if (folder.isEmpty() && !FJobs->DataFolder().isEmpty()) {
        FPrompter->Warning(kCaption, kNoFolder);
        return;
    }
    DoBackup(BackupTarget(folder), volumeSize, ProgressBar2);
}

void TfrmMain::btnBackupStopClick()
{
    // Asks the archive component and not FJobRunning, because Stop() acts on that component; in
    // the parts of a job where it is idle the click does nothing.
    if (!BackupFile.Busy())
        return;
    if (FPrompter->Question(kCaption, kStopQuestion))
        BackupFile.Stop();
}

void TfrmMain::btnRestoreStartClick()
{
    if (FJobRunning)
        return;
    QTreeWidgetItem* item = ListView1->currentItem();
    // In Qt an item can be current without being selected, for instance after its selection was
    // cleared, so both are required before data is replaced.
    if (!item || !item->isSelected())
        return;
    // Column 0 holds the bare file name, and the list always shows the folder in RestoreFolder, so
    // the two together give the archive's path.
    const QString archive = WithoutTrailingSlash(RestoreFolder->text()) + QLatin1Char('/') + item->text(0);
    // A double click is as quick as a slip of the hand: the data is replaced only when confirmed.
    if (FJobs->ConfirmRestore(archive))
        DoRestore(archive, ProgressBar3);
}

// Only the edit and button of the chosen place can be used. The default folder has neither, so
// choosing it disables both pairs.
void TfrmMain::UpdateFolderEdits()
{
    CustomBackupFolder->setEnabled(rbBackupCustom->isChecked());
    btnCustomBackupFolder->setEnabled(rbBackupCustom->isChecked());
    FloppyFolder->setEnabled(rbBackupFloppy->isChecked());
    btnFloppyFolder->setEnabled(rbBackupFloppy->isChecked());
}

void TfrmMain::PageControlChange(int index)
{
    if (index != 2) {
        FHelpContext = kHelpBackup;
        return;
    }
    FHelpContext = kHelpRestore;
    // Read again on each visit to the page, so an archive made since the last visit appears.
    RefreshBackupList();
    // Refilling has dropped the old selection, so the first row in the current sort order is
    // chosen and the restore button has something to work on.
    if (ListView1->topLevelItemCount() > 0 && ListView1->selectedItems().isEmpty()) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1->topLevelItem(0)->setSelected(true);
    }
}

// Rebuilds the list from the folder's archive headers. Clearing deletes the old items, so no
// pointer to one may be kept across this call.
void TfrmMain::RefreshBackupList()
{
    CursorScope cursor(Qt::WaitCursor);
    // Lets the page and the wait cursor appear before the headers are read.
    QApplication::processEvents();
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    const QList<TBackupFileInfo> archives =
        FJobs->ListArchives(WithoutTrailingSlash(RestoreFolder->text()), FLister);
    for (const TBackupFileInfo& info : archives)
        ListView1->addTopLevelItem(new TArchiveItem(info));
    // Items were added in the order ListArchives returned them; this applies the column and
    // direction the user last chose.
    SortList();
    // Names are shown whole: the later archives of one minute differ only at their end ("-2.bck").
    const int named = ListView1->columnWidth(0);
    ListView1->resizeColumnToContents(0);
    ListView1->setColumnWidth(0, std::max(named, ListView1->columnWidth(0)));
    ListView1->setUpdatesEnabled(true);
}

// A second click on the same column turns the order round; another column starts ascending.
void TfrmMain::ListColumnClick(int column)
{
    if (column == FSortColumn) {
        FSortAscending = !FSortAscending;
    } else {
        FSortColumn = column;
        FSortAscending = true;
    }
    SortList();
}

void TfrmMain::SortList()
{
    ListView1->sortItems(FSortColumn, FSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TfrmMain::BackupFileProgress(const QString& filename, TPercentage percent)
{
    // DoBackup and DoRestore show only the bar they were given, so visibility picks the right one
    // without knowing which job is running.
    for (QProgressBar* bar : {ProgressBar1, ProgressBar2, ProgressBar3})
        if (bar->isVisible())
            bar->setValue(percent);
    // At 100 the file name is not written again; the finished job puts kDone in its place.
    if (percent < 100)
        lblStatus->setText(QFileInfo(filename).fileName());
}
