#pragma once

#include "backup/BackupFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TDataLock;

class TPrompter;

// One archive of the restore list.
struct TBackupFileInfo {
    QString Title;
    qint32 TotalSize = 0;
    QString FileName;
};

// The backup, restore and compaction flows of the backup program, without a window: the
// window binds its buttons to these and shows their progress.
class TBackupJobs {
public:
    static constexpr qint32 VolumeSize = 1400000;

    TBackupJobs(TBackupFile& backupFile, TPrompter& prompter);

    // The folder the main program last used, from its settings.
    void LoadDataFolder();
    void SetDataFolder(const QString& folder);
    QString DataFolder() const { return FDataFolder; }
    QString BackupFolder() const { return FBackupFolder; }
    QString DatabaseFile() const;

    // "backup", "restore" or empty (interactive); the command-line runs show no success box.
    QString RunMode;

    bool Busy() const { return FBusy; }

    // The steps of a restore that change the place's folder, in their order.
    enum class RestoreStep {
        SafetyCopyKept, // the place's file, made whole, is also in the backup folder
        SideFilesMoved, // what was left beside it is beside the copy
        Replaced,       // the archive's file is the place's
    };
    // Told as each step is done.
    std::function<void(RestoreStep)> OnRestoreStep;

    // Compacts default.mdb into a checked copy that then replaces it. Always true: a failed
    // compaction is reported and the backup goes on with the untouched database.
    bool CompactData();
    // volumeSize 0 writes one file; otherwise the archive is split into volumes of that size.
    bool DoBackup(const QString& target, qint32 volumeSize = 0);
    bool DoRestore(const QString& archive);
    // Restores the newest archive of the backup folder after the user agreed to it; warns when
    // there is none.
    bool RestoreNewest();
    // Asks whether the data is to be replaced by the archive, naming when the archive was made;
    // No is the default answer.
    bool ConfirmRestore(const QString& archive);
    // The newest archive of the backup folder, or empty.
    QString NewestArchive() const;
    // Every archive of a folder, read by its header; an unreadable one is reported and skipped.
    QList<TBackupFileInfo> ListArchives(const QString& folder, TBackupFile& lister) const;

    // The archive component's error, as the program tells it.
    static QString ErrorText(qint32 error);

    static QString ArchiveName(const QDateTime& time);
    static QString BackupTitle(const QDateTime& time);
    // The path itself when nothing is there yet, else the first free one of "name-2.bck",
    // "name-3.bck", ...: a backup never replaces an earlier archive (nor its volumes).
    static QString FreeArchivePath(const QString& path);
    // The order of archive names in the restore list: numbers by their value, other text
    // without regard to case, the name before its extension; so "202401010000-10.bck" comes
    // after "202401010000-9.bck", which comes after "202401010000.bck". <0, 0 or >0.
    static int CompareArchiveNames(const QString& a, const QString& b);

private:
    // The common start of both jobs: the data folder exists and this process holds it
    // exclusively. On false the user has been told why (inUse when another program holds it,
    // else the failure text).
    bool LockDataFolder(TDataLock& lock, const QString& inUse, const QString& failed);
    bool RestoreLocked(const QString& archive);
    void Step(RestoreStep step);
    // What a killed job leaves behind: the compaction target and the staged restore in the
    // data folder, unfinished archives in the backup folder. Called with the lock held, so no
    // other job is writing them.
    void RemoveLeftovers();

    TBackupFile& FFile;
    TPrompter& FPrompter;
    QString FDataFolder;
    QString FBackupFolder;
    bool FBusy = false;
};
