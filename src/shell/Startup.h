#pragma once

#include <QString>

#include <functional>

#include <QApplication>

class TfrmMain;

// The application object: an error that escapes an event handler is shown, and the program
// goes on, instead of ending it.
class TessaroApplication : public QApplication
{
public:
    TessaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The program's start-up and shutdown, in a fixed order: single instance, main window, update
// check, business place, secure mode, splash and login, data modules and settings, the message
// loop; the main window's close runs the shutdown.
struct StartupOptions
{
    // The single-instance name; one program per user and name.
    QString instanceName = QStringLiteral("Tessaro");
    // True when an update was offered (its dialog has been shown): the program then ends.
    // None: the update check when InstallShellDefaults has run, else no check.
    std::function<bool()> checkForUpdate;
    // The splash window's login; none shows the splash and login window.
    std::function<bool()> login;
    // Each step's name as it starts: "instance", "window", "update", "open", "securemode",
    // "login", "modules", "options", "show", "loop", "end".
    std::function<void(const QString& step)> trace;
    // Runs once the main window has shown (tests close it from here).
    std::function<void(TfrmMain& window)> shown;
};

// Qt's own texts (buttons, dialogs) and every calendar, date and number Qt formats in Korean,
// whatever the desktop's language: the Korean locale becomes the program's default. Part of
// InstallShellDefaults, before the first window; the program's own amounts and stored dates
// keep their fixed formats.
void InstallKoreanLocale();

// Things the shell provides before the other subsystems register their windows: the message
// boxes, the progress window for schema upgrades, the folder picker, the switch callbacks, the
// backup start, the font substitutions and the placeholder voucher openers. Call once, before
// the subsystems' registrations.
void InstallShellDefaults();

// The shell's side of opening and switching a business place: the folder picker (unless one is
// installed), the login in the splash window, closing the other windows, the captions, the
// journal reload and the upgrade's progress window. Part of InstallShellDefaults.
void InstallCompanyHooks();

// Runs the program; the exit code.
int RunTessaro(const StartupOptions& options = {});

// The backup program beside this one, started with "backup" without a shell. The path may be
// set (tests point it at a stand-in); empty means "vaultro" in the program's folder.
QString BackupProgramPath();
void SetBackupProgramPath(const QString& path);
bool StartBackupProgram();
