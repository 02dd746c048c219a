#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

class QIODevice;
class TPrompter;

enum TBackupMode { bmAll, bmIncremental };
// zlib levels 1, 0, -1 (zlib's default) and 9, in this order.
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

using TPercentage = quint8;

// A damaged archive that cannot be read on; it ends the job and reaches the caller, with the
// error code whose message it carries.
class EBackupFile : public std::runtime_error {
public:
    explicit EBackupFile(qint32 code);
    qint32 Code() const { return FCode; }

private:
    qint32 FCode;
};

// Packs files into a .bck archive (optionally split into volumes) and extracts them again.
// Runs on the calling thread and lets pending events run after every piece, which is how a
// Stop() from a button reaches it.
class TBackupFile {
public:
    using TProgressEvent = std::function<void(TBackupFile& sender, const QString& filename, TPercentage percent,
                                              bool& cont)>;
    using TNeedDiskEvent = std::function<void(TBackupFile& sender, quint16 diskId, bool& cont)>;
    using TRestoreFileEvent = std::function<void(TBackupFile& sender, QString& filename, qint32 fa,
                                                 bool& doRestore)>;
    // fd is the open output file.
    using TFileRestoredEvent = std::function<void(TBackupFile& sender, QString& filename, int fd)>;
    using TBackupErrorEvent = std::function<void(TBackupFile& sender, qint32 error, const QString& errString)>;

    enum ErrorCode : qint32 {
        errCannotReadFile = 1,
        errOverwriteFailed = 2,
        errCannotReadArchive = 3,
        errCannotWriteArchive = 4,
        errInvalidArchive = 5,
        errCompression = 6,
        errFileIdTemp = 7,
    };

    static constexpr qint32 PieceSize = 16384;
    // Room kept free at the end of a volume before a piece may start in it.
    static constexpr qint32 VolumeReserve = PieceSize + 100;

    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    QString Version() const { return QStringLiteral("5.10"); }
    void SetVersion(const QString&) { }
    TBackupMode BackupMode() const { return FBackupMode; }
    // Incremental backups take only files marked as changed, and so must unmark them.
    void SetBackupMode(TBackupMode mode);

    QString BackupTitle;
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    qint32 MaxSize = 0;
    bool SetArchiveFlag = false;
    TProgressEvent OnProgress;
    TNeedDiskEvent OnNeedDisk;
    TRestoreFileEvent OnRestoreFile;
    TFileRestoredEvent OnFileRestored;
    TBackupErrorEvent OnError;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    // Permissions of extracted files (before the umask).
    unsigned RestoredFileMode = 0666;
    // Where messages and the volume prompt go when no handler is set; null means the console.
    TPrompter* Prompter = nullptr;

    // Patterns are paths with wildcards in the file name; a trailing " /s" also searches
    // sub-folders. The archive is written beside its final name with ".part" appended and
    // takes its name only once complete. True only when the end marker was written.
    bool Backup(const QStringList& patterns, const QString& archiveName);
    // Writes the archive into an open device instead of a file; volumes are not split.
    bool Backup(const QStringList& patterns, QIODevice* outStream);

    // An empty restore folder extracts relative stored names below the current folder.
    // Throws EBackupFile when the archive's structure is damaged.
    bool Restore(const QString& archiveName, const QString& restoreFolder);
    bool Restore(QIODevice* inStream, const QString& restoreFolder);

    // Reads the header into TotalSize and FileCount; with a list, also the file-list entry.
    // False when the archive could not be opened or read (the error was reported).
    bool ReadArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title);
    bool ReadArchiveInfo(QIODevice* inStream, QStringList* fileList, QString& title);

    bool Busy() const { return FBusy; }
    void Stop() { FContinue = false; }
    void ReportError(qint32 error);
    static QString ErrorMessage(qint32 error);

    qint32 TotalSize() const { return FTotalSize; }
    qint32 FileCount() const { return FFileCount; }
    // The error code recorded by the last job (0 when none).
    qint32 LastError() const { return FError; }

    // Rounded half to even and kept within 0..100, whatever the counts.
    static TPercentage Percentage(qint64 processed, qint64 total);

private:
    struct Impl;
    class Out;
    class In;

    bool RunBackup(const QStringList& patterns, const QString& archiveName, QIODevice* outStream);
    bool RunRestore(const QString& archiveName, QIODevice* inStream, const QString& restoreFolder);
    bool RunReadArchiveInfo(const QString& archiveName, QIODevice* inStream, QStringList* fileList,
                            QString& title);
    void CollectFiles(const QString& pattern, const QString& archiveName, QStringList& list);
    bool WriteDataBlock(Out& out, int fd, qint64& remaining);
    void ReadDataBlock(In& in, int fd, bool firstOfEntry, qint64* bytesWritten);
    bool ReadFileListBlock(In& in, QIODevice& text);
    void SetError(qint32 error);
    void Progress(const QString& filename);
    void Progress(const QString& filename, TPercentage percent);
    void ProcessEvents();
    bool AskForVolume(quint16 disk);

    TBackupMode FBackupMode = bmAll;
    bool FContinue = false;
    bool FBusy = false;
    qint32 FError = 0;
    qint32 FTotalSize = 0;
    qint32 FFileCount = 0;
    qint64 FProcessed = 0;
    QString FCurrentFile;
    quint16 FVolume = 0;
    qint32 FMaxSize = 0;
    Impl* FImpl;
};
