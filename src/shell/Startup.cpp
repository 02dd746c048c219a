/*
 * Starts the program, runs its message loop and ends it, and ties the shell to the data layer
 * through callbacks. InstallShellDefaults fills the hooks and openers first; RunTessaro then takes
 * its steps in order and returns early when one of them refuses. Once the database is open, a
 * refused login and an AppError both close the splash and the database before the return. The
 * hooks set by InstallCompanyHooks let the opening and switching of a business place reach the
 * shell's windows.
 */
#include "shell/Startup.h"

#include "data/BLL.h"
#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Preference.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/Intro.h"
#include "shell/MainForm.h"
#include "shell/ProgressDlg.h"
#include "shell/RegisterDialogs.h"
#include "shell/Targets.h"
#include "shell/UpdateCheck.h"
#include "shell/common/Help.h"
#include "shell/common/Looks.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/SingleInstance.h"
#include "shell/print/PageDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

namespace {

// Empty selects the default path in BackupProgramPath.
QString g_backupPath;
// The check the start-up runs when its options name none.
std::function<bool()> g_updateCheck;

// Lives until the program ends, because SetAppNotifier is given only its address; the progress
// sink below is held the same way.
MessageNotifier& messageNotifier()
{
    static MessageNotifier notifier;
    return notifier;
}

ProgressWindowSink& upgradeProgress()
{
    static ProgressWindowSink sink;
    return sink;
}

void notAvailable(const QString& what)
{
    AppNotifier().Show(kProductName, kNotAvailableMessage.arg(what), Notifier::Icon::Information);
}

// Voucher editors register themselves over these.
void installPlaceholderVoucherOpeners()
{
    // The right of each editor has the same number as its menu target, so DispatchTarget and the
    // placeholder ask for the same one.
    const struct
    {
        VoucherEditor editor;
        int right;
        const char* caption;
    } editors[] = {
        {VoucherEditor::Sale, 10, "상품판매(매출)"},  {VoucherEditor::Purchase, 20, "상품구매(매입)"},
        {VoucherEditor::Receive, 30, "외상대 수금"}, {VoucherEditor::Pay, 40, "외상대 지급"},
        {VoucherEditor::InOut, 50, "기타 입출금"},   {VoucherEditor::Assembly, 70, "상품조립(생산)"},
    };
    for (const auto& e : editors) {
        // Copied into the lambda, because the array is gone when the opener runs.
        const int right = e.right;
        const QString caption = QString::fromUtf8(e.caption);
        // The id and the date are ignored. NoPermission returns true when the right is missing,
        // and the message is then left out.
        TdmBLL::RegisterVoucherOpener(e.editor, [right, caption](int64_t, const QDate&) {
            if (!NoPermission(right))
                notAvailable(caption);
        });
    }
}

// The rules keep no state between calls: the module of the data layer serves every place.
void recreateModules()
{
    SetIntroStatus(QStringLiteral("설치된 프로그램 확인 중..."));
    ExcelInstalled = true;
}

} // namespace

TessaroApplication::TessaroApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TessaroApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        AppNotifier().Show(kProductName, UserMessage(e), Notifier::Icon::Error);
    }
    // After an error the event counts as not handled.
    return false;
}

QString BackupProgramPath()
{
    // applicationDirPath needs an existing application object, so with no path set this must not
    // be called before one is built.
    return g_backupPath.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/vaultro") : g_backupPath;
}

void SetBackupProgramPath(const QString& path)
{
    g_backupPath = path;
}

// True says only that the process was started, not that a backup was made.
bool StartBackupProgram()
{
    // By its absolute path, never through the search path or a shell; the result is not awaited.
    return QProcess::startDetached(BackupProgramPath(), {QStringLiteral("backup")});
}

void InstallKoreanLocale()
{
    QLocale::setDefault(QLocale(QLocale::Korean, QLocale::SouthKorea));
    InstallQtKoreanTexts();
}

void InstallShellDefaults()
{
    InstallKoreanLocale();
    SetAppNotifier(&messageNotifier());
    InstallPrintFonts();
    InstallShellLooks();
    InstallHelpKey();
    installPlaceholderVoucherOpeners();
    MainHooks().startBackup = [] { StartBackupProgram(); };
    RegisterShellDialogs();
    g_updateCheck = [] { return CheckForUpdate(); };

    InstallCompanyHooks();
}

void InstallCompanyHooks()
{
    CompanyCallbacks& cb = CompanyHooks();
    cb.progress = &upgradeProgress();
    // A picker installed earlier stays; the other hooks are overwritten on each call.
    if (!cb.pickDataFolder) {
        cb.pickDataFolder = [](const QString& title, const QString& folder) {
            DataFolderChoice choice;
            const QString picked = QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, folder);
            // A cancelled dialog gives an empty string, and the choice goes back as it was
            // constructed.
            if (!picked.isEmpty()) {
                choice.chosen = true;
                choice.folder = picked;
                choice.addToShortcuts = true;
            }
            return choice;
        };
    }
    cb.login = [] {
        const bool ok = ShowIntroAndLogin();
        return ok;
    };
    cb.closeOtherWindows = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainForm() && w != CurrentIntro() && w->isVisible())
                w->close();
        // The list is taken anew, since closing may have destroyed some windows and others may
        // have refused. One that is still visible makes the result false; an open menu does not
        // count.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != MainForm() && w != CurrentIntro() && w->isVisible() && w->isWindow() &&
                !w->inherits("QMenu"))
                return false;
        return true;
    };
    cb.applyLegalName = [] { TfrmMain::ApplyLegalNameToCaptions(); };
    cb.recreateModules = [] { recreateModules(); };
    cb.reloadJournal = [] {
        // The splash goes before the journal is loaded, and without a main window the refresh is
        // skipped.
        CloseIntro();
        if (TfrmMain* main = MainForm())
            RunGuarded([main] { main->RefreshJournal(); });
    };
}

int RunTessaro(const StartupOptions& options)
{
    const auto trace = [&](const char* step) {
        if (options.trace)
            options.trace(QString::fromLatin1(step));
    };

    trace("instance");
    // Lives to the end of this function, so it outlasts the main window.
    SingleInstance instance(options.instanceName);
    if (instance.CheckAppAlreadyRunning(true))
        return 0;

    CheckPreferenceFile();

    trace("window");
    auto main = std::make_unique<TfrmMain>();
    instance.SetWindow(main.get());

    trace("update");
    const std::function<bool()>& checkForUpdate = options.checkForUpdate ? options.checkForUpdate : g_updateCheck;
    // An offered update ends the run with 0 before a database is opened.
    if (checkForUpdate && checkForUpdate())
        return 0;

    trace("open");
    try {
        // False is the user's choice and gives exit code 0; an AppError gives 1.
        if (!OpenDatabase())
            return 0; // the user chose to end
    } catch (const AppError&) {
        // The open box has already shown the database's message.
        return 1;
    }

    int result = 0;
    try {
        trace("securemode");
        LoadSecureMode();

        trace("login");
        const bool loggedIn = options.login ? options.login() : ShowIntroAndLogin();
        if (!loggedIn) {
            CloseIntro();
            CloseDatabase();
            trace("end");
            return 0;
        }

        trace("modules");
        ComputerName = GetComputerNameStr();
        CompanyLegalName = GetCompanyLegalName();
        recreateModules();

        trace("options");
        SetIntroStatus(QStringLiteral("사용자 설정을 읽는 중..."));
        LoadOptions();
    } catch (const AppError& e) {
        AppNotifier().Show(kProductName, e.message(), Notifier::Icon::Error);
        CloseIntro();
        CloseDatabase();
        return 1;
    }

    trace("show");
    if (options.shown) {
        // The zero timer defers the callback until the event loop runs, so it may close the window
        // without doing so inside the signal. The lambdas hold options by reference, which lasts
        // because this function returns only after the loop.
        QObject::connect(main.get(), &TfrmMain::firstShown, main.get(), [&options, &main] {
            TfrmMain* window = main.get();
            QTimer::singleShot(0, window, [&options, window] { options.shown(*window); });
        });
    }
    main->show();

    trace("loop");
    // A window closed during show has already sent its signal, and a loop started then would wait
    // for it in vain.
    if (!main->Closed()) {
        QEventLoop loop;
        QObject::connect(main.get(), &TfrmMain::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // The loop can also end through the application's quit; closing here still runs the main
    // window's shutdown.
    if (!main->Closed())
        main->close();
    CloseIntro();
    main.reset();
    trace("end");
    return result;
}
