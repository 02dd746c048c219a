#pragma once

#include "backup/BackupFile.h"
#include "backup/BackupJobs.h"

#include <QMainWindow>
#include <QDateTime>
#include <functional>
#include <memory>

class QAction;
class QCommandLinkButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class TMessageBoxPrompter;
class TPrompter;

// The backup program's one window. The jobs themselves live in TBackupJobs; the window starts
// them, shows their progress and keeps a second job from starting while one runs.
class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Without a prompter the window shows message boxes.
    explicit TfrmMain(const QStringList& arguments, TPrompter* prompter = nullptr, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TBackupFile BackupFile;
    // The time that names a backup; tests set their own.
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    QString RunMode() const { return FRunMode; }
    TBackupJobs& Jobs() { return *FJobs; }
    int HelpContext() const { return FHelpContext; }
    // 0 when the command-line job succeeded (or none ran), else 1.
    int ExitCode() const { return FExitCode; }

    void DoBackup(const QString& target, qint32 volumeSize, QProgressBar* progressBar);
    void DoRestore(const QString& archive, QProgressBar* progressBar);
    void RefreshBackupList();
    void AppHelp(int context);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate(const QStringList& arguments);
    void BuildWindow();
    // The window's parts: the actions the pages share, the three pages, the status bar, the menus.
    void BuildActions();
    void BuildPages();
    void BuildEasyPage();
    void BuildBackupPage();
    QGroupBox* BuildBackupPlace(QWidget* page);
    void BuildRestorePage();
    void BuildStatusBar();
    void BuildMenus();
    void PickFolder(QLineEdit* edit);
    void BackupFileProgress(const QString& filename, TPercentage percent);
    void SetJobsEnabled(bool enabled);
    void UpdateFolderEdits();
    void actBackupWizardExecute();
    void actRestoreWizardExecute();
    void btnBackupStartClick();
    void btnBackupStopClick();
    void btnRestoreStartClick();
    void PageControlChange(int index);
    void ListColumnClick(int column);
    void SortList();
    void RunCommandLineJob();
    // Where the next backup goes in the folder: the name in the edit, or, while the edit holds
    // the name proposed by the program, a fresh one by the time of this backup; never over an
    // earlier archive.
    QString BackupTarget(const QString& folder);

    std::unique_ptr<TMessageBoxPrompter> FOwnPrompter;
    TPrompter* FPrompter;
    std::unique_ptr<TBackupJobs> FJobs;
    TBackupFile FLister;
    QString FRunMode;
    QString FProposedName;
    int FSortColumn = 0;
    bool FSortAscending = false;
    int FHelpContext = 9001;
    int FExitCode = 0;
    bool FActivated = false;
    bool FJobRunning = false;

    QTabWidget* PageControl1;
    QAction* actBackupWizard;
    QAction* actRestoreWizard;
    QCommandLinkButton* btnBackupWizard;
    QCommandLinkButton* btnRestoreWizard;
    QProgressBar* ProgressBar1;
    QProgressBar* ProgressBar2;
    QProgressBar* ProgressBar3;
    QRadioButton* rbBackupDefaultFolder;
    QRadioButton* rbBackupFloppy;
    QRadioButton* rbBackupCustom;
    QLineEdit* FloppyFolder;
    QToolButton* btnFloppyFolder;
    QLineEdit* CustomBackupFolder;
    QToolButton* btnCustomBackupFolder;
    QLineEdit* BackupFileName;
    QPushButton* btnBackupStart;
    QPushButton* btnBackupStop;
    QLineEdit* RestoreFolder;
    QToolButton* btnRestoreFolder;
    QTreeWidget* ListView1;
    QPushButton* btnRestoreStart;
    QLabel* lblStatus;
};
