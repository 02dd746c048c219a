/*
 * Packs files into an archive of one or more volumes, restores them, and reads an archive's title
 * and file list. The Backup overloads meet in RunBackup, which writes a header and lets
 * WriteDataBlock pack each file in pieces; RunRestore reads the same layout back through
 * ReadDataBlock, and RunReadArchiveInfo goes no further than the first entry. Out and In buffer a
 * descriptor or a caller's device. Backup and restore share the zlib streams in Impl and the
 * members FError, FContinue, FProcessed and FVolume; SetError clears FContinue, which ends their
 * loops.
 */
#include "backup/BackupFile.h"

#include "backup/AnsiText.h"
#include "backup/DosDateTime.h"
#include "backup/Prompter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Opens each data block, its zero byte included; a file that goes on in another volume starts
// there with this mark again.
constexpr char kMagic[4] = {'E', 'C', '2', '\0'};
// The name under which the list of files is stored as the first entry, in place of its temporary
// path.
constexpr char kFileList[] = "FILE:LIST";
// Stands where an entry's name would be and is followed by three digits: "NEXT:DISK002" sends the
// reader to the second volume.
constexpr char kNextDisk[] = "NEXT:DISK";
// Names and titles are paths and short texts; anything longer is a damaged archive.
constexpr qint32 kMaxTextLength = 32768;
// The file list is read into memory for the listing; refuse absurd ones.
constexpr qint64 kMaxFileListSize = 64 * 1024 * 1024;
constexpr size_t kIoBufferSize = 256 * 1024;
// Volumes are written under this suffix and renamed once the whole job has succeeded, so an
// unfinished one does not carry an archive's name.
constexpr char kPartSuffix[] = ".part";

int ZlibLevel(TCompressionLevel level)
{
    switch (level) {
    case clFastest:
        return 1;
    case clNone:
        return 0;
    case clDefault:
        return Z_DEFAULT_COMPRESSION;
    case clMax:
        return 9;
    }
    // Reached only by a value outside the enumeration, which then packs like clFastest.
    return 1;
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The name with its extension (of the file part) replaced; volumes are "name.002", "name.003"...
QString ChangeFileExt(const QString& name, const QString& ext)
{
    // A dot counts only behind the last separator: "/a.b/data" has its dot in the folder, so the
    // extension is appended and not exchanged. A missing separator or dot gives -1, which the
    // comparison handles too.
    qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return name.left(dot) + ext;
    return name + ext;
}

// Volume 2 gives "002". Three digits are what RunRestore demands, and WriteDataBlock stops at
// volume 999.
QString VolumeDigits(quint16 volume) { return QStringLiteral("%1").arg(volume % 1000, 3, 10, QLatin1Char('0')); }

// Stored names may come from Windows ("c:\data\default.mdb") or from here ("/data/default.mdb").
QStringList NameParts(const QString& name)
{
    // Both separators are accepted and empty parts dropped: "c:\data\default.mdb" gives "c:",
    // "data" and "default.mdb".
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// ".." would climb out of the folder, "." names the folder itself, and a zero character would cut
// the name short in the system call.
bool SafePart(const QString& part)
{
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..")
        && !part.contains(QChar(u'\0'));
}

// True for a letter followed by a colon, as in "c:"; what comes after does not matter.
bool HasDrive(const QString& name)
{
    return name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
}

bool StartsAtRoot(const QString& name)
{
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || HasDrive(name);
}

// Where an entry lands. Empty when the stored name would lead outside the restore folder.
QString TargetPath(const QString& stored, const QString& folder, bool fullPath)
{
    QStringList parts = NameParts(stored);
    // Only the last part is kept here: "c:\data\default.mdb" restored to "/r/" lands at
    // "/r/default.mdb". The folder must already end in a separator, which RunRestore sees to.
    if (!folder.isEmpty() && !fullPath) {
        if (parts.isEmpty() || !SafePart(parts.last()))
            return {};
        return folder + parts.last();
    }
    QString rest = stored;
    // With full paths the stored folders are rebuilt below the restore folder:
    // "c:\data\default.mdb" and "/r/" give "/r/data/default.mdb". Without a restore folder, a name
    // that starts at a root or drive is refused and a relative one stays relative to the current
    // folder.
    if (!folder.isEmpty()) {
        // Strip the drive part: "X:\" or a leading "/".
        if (HasDrive(rest))
            rest = rest.mid(2);
    } else if (StartsAtRoot(rest)) {
        return {};
    }
    parts = NameParts(rest);
    if (parts.isEmpty())
        return {};
    // One bad part refuses the whole name instead of being dropped, as dropping it would place the
    // file somewhere else. Colons are refused here because a leading drive has already been
    // removed.
    for (const QString& part : parts)
        if (!SafePart(part) || part.contains(QLatin1Char(':')))
            return {};
    return folder + parts.join(QLatin1Char('/'));
}

// Goes on after short reads and interrupted calls, so a result below n means the end of the file;
// -1 is an error.
ssize_t ReadFull(int fd, char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, buf + done, n - done);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

// write may take only part of the data; the loop goes on with the rest until all is written or a
// real error comes up.
bool WriteFull(int fd, const char* buf, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, buf, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        buf += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A rename is durable only when its folder has been synced as well. Failures are ignored, because
// the archive is complete by then.
void SyncFolderOf(const QString& path)
{
    int dfd = ::open(Native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// Creates a file afresh: never follows a planted link and never writes into an existing file.
int CreateFresh(const QString& path, mode_t mode)
{
    QByteArray native = Native(path);
    struct stat st {};
    // lstat looks at the link itself, so a link of this name is removed and the file it points to
    // stays untouched.
    if (::lstat(native.constData(), &st) == 0) {
        // A folder of this name is left alone and the call fails.
        if (S_ISDIR(st.st_mode))
            return -1;
        if (::unlink(native.constData()) != 0)
            return -1;
    }
    // O_EXCL makes the open fail if something has taken the name since the unlink. The caller owns
    // the descriptor and must test it for -1.
    return ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

// Owns one descriptor and closes it on the way out. Copying is forbidden because two owners would
// close the same number twice.
struct FdCloser {
    int fd = -1;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FdCloser() = default;
    explicit FdCloser(int f) : fd(f) { }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    // Closes the descriptor held before taking the new one, so one object can serve entry after
    // entry.
    void reset(int f = -1)
    {
        if (fd >= 0)
            ::close(fd);
        fd = f;
    }
};

}

// The zlib streams and piece buffers live as long as the component: a job allocates nothing per piece.
struct TBackupFile::Impl {
    z_stream deflater {};
    z_stream inflater {};
    // INT_MIN means that no deflater is running. Neither 0 nor -1 could say so, as they are real
    // levels: clNone and Z_DEFAULT_COMPRESSION.
    int deflateLevel = INT_MIN;
    bool inflaterReady = false;
    // Holds the plain bytes in both directions: read from the file in a backup, unpacked from the
    // archive in a restore.
    std::vector<char> source = std::vector<char>(PieceSize);
    std::vector<char> packed = std::vector<char>(PieceSize);

    ~Impl()
    {
        if (deflateLevel != INT_MIN)
            deflateEnd(&deflater);
        if (inflaterReady)
            inflateEnd(&inflater);
    }

    // Keeps the running stream when the level is unchanged; another level ends it and starts anew.
    // WriteDataBlock relies on RunBackup having called this.
    bool StartDeflater(int level)
    {
        if (deflateLevel == level)
            return true;
        if (deflateLevel != INT_MIN)
            deflateEnd(&deflater);
        // Marked as not running before the new start, so a failed deflateInit leaves nothing for
        // the destructor to end a second time.
        deflateLevel = INT_MIN;
        deflater = z_stream {};
        if (deflateInit(&deflater, level) != Z_OK)
            return false;
        deflateLevel = level;
        return true;
    }

    // Starts the inflater on first use and keeps it; callers reset it for each piece.
    bool StartInflater()
    {
        if (inflaterReady)
            return true;
        inflater = z_stream {};
        inflaterReady = inflateInit(&inflater) == Z_OK;
        return inflaterReady;
    }
};

// Buffered archive output: a file descriptor of our own, or a caller's device.
class TBackupFile::Out {
public:
    explicit Out(QIODevice* device) : FDevice(device) { FBuffer.resize(kIoBufferSize); }
    explicit Out(int fd) : FFd(fd) { FBuffer.resize(kIoBufferSize); }
    ~Out() { Close(false); }

    bool Write(const void* data, size_t n)
    {
        // Counts bytes as they are handed in, buffered ones included, so WriteDataBlock can
        // measure the volume without flushing.
        FPosition += static_cast<qint64>(n);
        if (FUsed + n > FBuffer.size()) {
            if (!Flush())
                return false;
            // Data larger than the whole buffer goes straight out. The flush before it keeps the
            // bytes in order.
            if (n > FBuffer.size())
                return Emit(static_cast<const char*>(data), n);
        }
        std::memcpy(FBuffer.data() + FUsed, data, n);
        FUsed += n;
        return FOk;
    }
    // Writes the lowest byte first on any machine: 300 becomes 2C 01 00 00. In::ReadInt is the
    // counterpart.
    bool WriteInt(qint32 value)
    {
        const quint32 v = static_cast<quint32>(value);
        const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        return Write(b, 4);
    }
    qint64 Position() const { return FPosition; }
    bool Flush()
    {
        // The buffer is emptied even if writing failed; FOk keeps the failure, so the bytes are
        // not tried again.
        if (FUsed > 0) {
            Emit(FBuffer.data(), FUsed);
            FUsed = 0;
        }
        return FOk;
    }
    // Makes the data durable before the archive takes its name.
    bool Close(bool sync)
    {
        // A failed flush or sync does not stop the close, so the descriptor is released in any
        // case. Setting FFd to -1 keeps the destructor from closing it again.
        bool ok = Flush();
        if (FFd >= 0) {
            if (sync && ::fsync(FFd) != 0)
                ok = false;
            if (::close(FFd) != 0)
                ok = false;
            FFd = -1;
        }
        return ok && FOk;
    }

private:
    // The first failure stays in FOk, and later calls write nothing. A device that takes fewer
    // bytes than given counts as failed.
    bool Emit(const char* data, size_t n)
    {
        if (!FOk)
            return false;
        if (FDevice)
            FOk = FDevice->write(data, static_cast<qint64>(n)) == static_cast<qint64>(n);
        else
            FOk = FFd >= 0 && WriteFull(FFd, data, n);
        return FOk;
    }

    QIODevice* FDevice = nullptr;
    int FFd = -1;
    std::vector<char> FBuffer;
    size_t FUsed = 0;
    qint64 FPosition = 0;
    bool FOk = true;
};

// Buffered archive input with the count of bytes left, so no length read from the archive
// can make the reader allocate or skip beyond the file's end.
class TBackupFile::In {
public:
    explicit In(QIODevice* device) : FDevice(device)
    {
        FBuffer.resize(kIoBufferSize);
        // Counted from the device's present position, as the archive may start in the middle of
        // it. A sequential device has no known size and gets -1.
        FLeft = device->isSequential() ? -1 : device->size() - device->pos();
    }
    explicit In(int fd) : FFd(fd)
    {
        FBuffer.resize(kIoBufferSize);
        struct stat st {};
        // Only a regular file has a size to trust as a limit; for others the length stays unknown.
        FLeft = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? st.st_size - ::lseek(fd, 0, SEEK_CUR) : -1;
    }
    ~In() { Close(); }
    void Close()
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }

    // Bytes still unread, or -1 when the source cannot tell.
    qint64 Left() const { return FLeft < 0 ? -1 : FLeft + static_cast<qint64>(FEnd - FPos); }
    // Tested before memory is allocated for a length from the archive. An unknown size lets every
    // length pass, and a Read past the end then fails.
    bool Fits(qint64 n) const { return Left() < 0 || n <= Left(); }

    // Delivers all n bytes or returns false, refilling the buffer as often as needed, so n may
    // exceed the buffer's size.
    bool Read(void* data, size_t n)
    {
        char* dst = static_cast<char*>(data);
        while (n > 0) {
            if (FPos == FEnd && !Fill())
                return false;
            size_t take = std::min(n, FEnd - FPos);
            std::memcpy(dst, FBuffer.data() + FPos, take);
            FPos += take;
            dst += take;
            n -= take;
        }
        return true;
    }
    bool ReadInt(qint32& value)
    {
        unsigned char b[4];
        if (!Read(b, 4))
            return false;
        // Each byte is widened to unsigned before the shift, since a high fourth byte would not
        // fit a signed int.
        value = static_cast<qint32>(static_cast<quint32>(b[0]) | (static_cast<quint32>(b[1]) << 8)
                                    | (static_cast<quint32>(b[2]) << 16) | (static_cast<quint32>(b[3]) << 24));
        return true;
    }
    // Reads through the data instead of seeking, which also works for sequential devices. When too
    // few bytes are left it refuses before moving.
    bool Skip(qint64 n)
    {
        if (!Fits(n))
            return false;
        while (n > 0) {
            if (FPos == FEnd && !Fill())
                return false;
            size_t take = static_cast<size_t>(std::min<qint64>(n, static_cast<qint64>(FEnd - FPos)));
            FPos += take;
            n -= static_cast<qint64>(take);
        }
        return true;
    }

private:
    // Call it only with an empty buffer, as it overwrites the contents. The end of the data and a
    // read error both give false.
    bool Fill()
    {
        qint64 got = -1;
        if (FDevice)
            got = FDevice->read(FBuffer.data(), static_cast<qint64>(FBuffer.size()));
        else if (FFd >= 0) {
            do
                got = ::read(FFd, FBuffer.data(), FBuffer.size());
            while (got < 0 && errno == EINTR);
        }
        if (got <= 0)
            return false;
        FPos = 0;
        FEnd = static_cast<size_t>(got);
        // Held at zero because a file that grew would push the count below it, and negative means
        // unknown.
        if (FLeft >= 0)
            FLeft = std::max<qint64>(0, FLeft - got);
        return true;
    }

    QIODevice* FDevice = nullptr;
    int FFd = -1;
    std::vector<char> FBuffer;
    size_t FPos = 0;
    size_t FEnd = 0;
    // Bytes not yet fetched into the buffer; Left adds the buffered rest. After the first Fill of
    // a 1000-byte file this is 0, while Left still says 1000.
    qint64 FLeft = -1;
};

TBackupFile::TBackupFile() : FImpl(new Impl) { }

TBackupFile::~TBackupFile() { delete FImpl; }

// Incremental mode switches SetArchiveFlag on; the other modes leave it as it is.
void TBackupFile::SetBackupMode(TBackupMode mode)
{
    FBackupMode = mode;
    if (mode == bmIncremental)
        SetArchiveFlag = true;
}

EBackupFile::EBackupFile(qint32 code)
    : std::runtime_error(TBackupFile::ErrorMessage(code).toStdString()), FCode(code) { }

QString TBackupFile::ErrorMessage(qint32 error)
{
    switch (error) {
    case errCannotReadFile:
        return QStringLiteral("Cannot read file");
    case errOverwriteFailed:
        return QStringLiteral("Overwriting file failed");
    case errCannotReadArchive:
        return QStringLiteral("Cannot read archive");
    case errCannotWriteArchive:
        return QStringLiteral("Cannot write to archive");
    case errInvalidArchive:
        return QStringLiteral("Invalid archive type");
    case errCompression:
        return QStringLiteral("Compression error");
    case errFileIdTemp:
        return QStringLiteral("Cannot create temporary file to save the file IDs");
    }
    // An unknown code gives an empty text, which is then also the text of an EBackupFile with that
    // code.
    return QString();
}

// OnError replaces the message altogether. Without it the message goes to the Prompter, or to the
// console when none is set.
void TBackupFile::ReportError(qint32 error)
{
    const QString message = ErrorMessage(error);
    if (OnError)
        OnError(*this, error, message);
    else
        (Prompter ? *Prompter : TConsolePrompter::Instance()).Error(message);
}

TPercentage TBackupFile::Percentage(qint64 processed, qint64 total)
{
    // Testing the total first gives 100 for a job without data and avoids a division by zero.
    if (total <= 0 || processed >= total)
        return 100;
    if (processed <= 0)
        return 0;
    const qint64 scaled = processed * 100;
    qint64 q = scaled / total;
    // Rounds to the nearest whole number, halves to the even one. 1 of 200 is 0.5: q = 0, r2 =
    // 200, even, stays 0. 3 of 200 is 1.5: q = 1, r2 = 200, odd, becomes 2.
    const qint64 r2 = (scaled % total) * 2;
    if (r2 > total || (r2 == total && (q & 1)))
        ++q;
    return static_cast<TPercentage>(std::min<qint64>(q, 100));
}

// Records the failure and stops the loops; the message is shown once, at the end of RunBackup or
// RunRestore.
void TBackupFile::SetError(qint32 error)
{
    FError = error;
    FContinue = false;
}

void TBackupFile::ProcessEvents()
{
    // Handlers may run here in the middle of a job, which is why a second backup or restore is
    // turned away while FBusy is set.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TBackupFile::Progress(const QString& filename)
{
    Progress(filename, Percentage(FProcessed, FTotalSize));
}

void TBackupFile::Progress(const QString& filename, TPercentage percent)
{
    if (!OnProgress)
        return;
    // The handler works on a copy, so it can stop the job but cannot revive one that has already
    // been stopped.
    bool cont = FContinue;
    OnProgress(*this, filename, percent, cont);
    if (!cont)
        FContinue = false;
}

bool TBackupFile::AskForVolume(quint16 disk)
{
    // As in Progress, the answer can only stop the job. The result is FContinue, so an earlier
    // stop also reads as a refusal.
    bool cont = FContinue;
    if (OnNeedDisk)
        OnNeedDisk(*this, disk, cont);
    else
        cont = (Prompter ? *Prompter : TConsolePrompter::Instance())
                   .OkCancel(QStringLiteral("Please insert disk %1 and click OK to continue.").arg(disk));
    if (!cont)
        FContinue = false;
    return FContinue;
}

// ---- collecting ---------------------------------------------------------------------------

void TBackupFile::CollectFiles(const QString& pattern, const QString& archiveName, QStringList& list)
{
    QString p = pattern;
    // Only a trailing " /s" marks a recursive pattern: "/s" alone is part of many paths here.
    const bool recursive = p.endsWith(QLatin1String(" /s"));
    if (recursive)
        p = p.left(p.size() - 3).trimmed();
    const QFileInfo info(p);
    const QString folder = info.absolutePath();
    const QString mask = info.fileName();
    const QDir dir(folder);
    if (recursive) {
        // Linked folders are not followed: a link to a parent would never end.
        const QFileInfoList subs =
            dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                              QDir::Name);
        // The mask and the " /s" are put back for each subfolder, so the call repeats itself
        // downwards; files of subfolders come before the folder's own.
        for (const QFileInfo& sub : subs)
            CollectFiles(sub.absoluteFilePath() + QLatin1Char('/') + mask + QLatin1String(" /s"), archiveName, list);
    }
    const QString archive = archiveName.isEmpty() ? QString() : QFileInfo(archiveName).absoluteFilePath();
    const QFileInfoList files = dir.entryInfoList(QStringList {mask},
                                                  QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive,
                                                  QDir::Name);
    for (const QFileInfo& file : files) {
        // Devices, pipes and sockets are not data files; a pipe would block the job.
        if (!file.isFile())
            continue;
        const QString path = QDir::cleanPath(file.absoluteFilePath());
        // Overlapping patterns would otherwise store a file twice, and the archive must not take
        // in itself or its unfinished first volume.
        if (list.contains(path) || (!archive.isEmpty() && (path == archive || path == archive + kPartSuffix)))
            continue;
        // There is no archive attribute here: every file counts as changed, so an incremental
        // backup takes them all.
        list.append(path);
    }
}

// ---- backup -------------------------------------------------------------------------------

bool TBackupFile::Backup(const QStringList& patterns, const QString& archiveName)
{
    return RunBackup(patterns, archiveName, nullptr);
}

bool TBackupFile::Backup(const QStringList& patterns, QIODevice* outStream)
{
    return RunBackup(patterns, QString(), outStream);
}

namespace {
// Clears the flag on every way out, including the exceptions thrown during a restore; a flag left
// set would block all later jobs.
struct BusyScope {
    bool& flag;
    explicit BusyScope(bool& f) : flag(f) { flag = true; }
    ~BusyScope() { flag = false; }
};
}

// Both kinds of backup run here: collect the paths, add up the sizes, write the header, the
// entries and a closing zero, then give the volumes their names. With outStream there is a single
// volume and no renaming. True means the archive is complete.
bool TBackupFile::RunBackup(const QStringList& patterns, const QString& archiveName, QIODevice* outStream)
{
    // Returns without touching FError or showing a message, since the running job owns that state.
    if (FBusy)
        return false;
    FError = 0;
    BusyScope busy(FBusy);
    QStringList files;
    for (const QString& pattern : patterns)
        CollectFiles(pattern, archiveName, files);
    FContinue = true;
    FProcessed = 0;
    FCurrentFile.clear();
    FTotalSize = 0;
    FFileCount = 0;
    Progress(QString(), 0);

    qint64 total = 0;
    QByteArray fileList;
    for (const QString& file : files) {
        // The first pass takes sizes and the list. A file that cannot be opened is merely left out
        // of them; the writing loop decides whether it ends the job.
        FdCloser fd(::open(Native(file).constData(), O_RDONLY | O_CLOEXEC));
        struct stat st {};
        if (fd.fd < 0 || fstat(fd.fd, &st) != 0)
            continue;
        total += st.st_size;
        if (SaveFileID) {
            // A name that the archive's code page cannot express stops the backup before an
            // archive file is created.
            auto name = vaultro::ToAnsi(file);
            if (!name) {
                SetError(errFileIdTemp);
                break;
            }
            // One line per file: path, tab, DOS date, an equals sign, size and a line end.
            fileList += *name + '\t' + QByteArray::number(vaultro::DosDateTimeFromTime(st.st_mtim.tv_sec)) + '='
                + QByteArray::number(static_cast<qint64>(st.st_size)) + "\r\n";
        }
    }

    std::unique_ptr<QTemporaryFile> listFile;
    if (FContinue && SaveFileID) {
        listFile = std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1String("/FIDXXXXXX"));
        if (listFile->open() && listFile->write(fileList) == fileList.size() && listFile->flush()) {
            // The list goes through the same loop as a normal file, as entry 0, and its size joins
            // the total so that progress covers it.
            files.prepend(listFile->fileName());
            total += fileList.size();
        } else {
            SetError(errFileIdTemp);
        }
    }
    // The header holds the total in 32 bits; larger data cannot be described.
    if (FContinue && total > INT32_MAX)
        SetError(errCannotWriteArchive);
    // Capped so that the conversion to 32 bits holds even when the job has just been stopped for
    // its size.
    FTotalSize = static_cast<qint32>(std::min<qint64>(total, INT32_MAX));

    FVolume = 1;
    // 0 means no limit. A device cannot be split into volumes, and a negative MaxSize counts as
    // none.
    FMaxSize = outStream ? 0 : std::max<qint32>(MaxSize, 0);
    std::vector<QString> volumes; // final names of the volumes written, first volume first
    std::unique_ptr<Out> out;
    bool complete = false;
    if (FContinue) {
        if (outStream) {
            out = std::make_unique<Out>(outStream);
        } else {
            // The archive holds the whole database: owner-only, like every file we create.
            int fd = CreateFresh(archiveName + kPartSuffix, 0600);
            if (fd >= 0) {
                out = std::make_unique<Out>(fd);
                volumes.push_back(archiveName);
            }
        }
        // The list is not counted: three files and the list make four entries to write and a count
        // of 3.
        FFileCount = static_cast<qint32>(files.size() - (SaveFileID ? 1 : 0));
        auto title = vaultro::ToAnsi(BackupTitle);
        // Title length, title, total and count, in the order RunRestore reads them. They are
        // written before any data and not corrected afterwards, so a file that vanishes later is
        // still counted. A missing out from a failed CreateFresh also ends here.
        if (!out || !title || !out->WriteInt(static_cast<qint32>(title->size())) || !out->Write(title->constData(), title->size())
            || !out->WriteInt(FTotalSize) || !out->WriteInt(FFileCount))
            SetError(errCannotWriteArchive);
    }

    const bool pieceOk = FContinue && FImpl->StartDeflater(ZlibLevel(CompressionLevel));
    if (FContinue && !pieceOk)
        SetError(errCompression);

    for (qsizetype i = 0; i < files.size() && FContinue; ++i) {
        const QString& file = files.at(i);
        FdCloser fd(::open(Native(file).constData(), O_RDONLY | O_CLOEXEC));
        // A file that vanished after collecting is skipped before a byte of its entry is written.
        // Other failures to open stop the job below.
        if (fd.fd < 0 && errno == ENOENT)
            continue;
        const bool isList = SaveFileID && i == 0;
        auto name = isList ? std::optional<QByteArray>(QByteArray(kFileList)) : vaultro::ToAnsi(file.trimmed());
        if (!name || name->isEmpty() || name->size() > kMaxTextLength) {
            SetError(errCannotWriteArchive);
            break;
        }
        if (!out->WriteInt(static_cast<qint32>(name->size())) || !out->Write(name->constData(), name->size())) {
            SetError(errCannotWriteArchive);
            break;
        }
        struct stat st {};
        if (fd.fd < 0 || fstat(fd.fd, &st) != 0) {
            SetError(errCannotReadFile);
            break;
        }
        if (!out->WriteInt(static_cast<qint32>(vaultro::DosDateTimeFromTime(st.st_mtim.tv_sec)))) {
            SetError(errCannotReadFile);
            break;
        }
        FCurrentFile = file;
        // The size at this moment is the limit: bytes appended to the file during the backup are
        // not taken.
        qint64 remaining = st.st_size;
        // Runs at least once, so an empty file still gets its block, the mark followed by a zero.
        do {
            if (!WriteDataBlock(*out, fd.fd, remaining))
                break;
            // Data left over after a successful call means that WriteDataBlock has filled and
            // closed the volume and raised FVolume.
            if (FContinue && remaining > 0 && !outStream) {
                // The volume just closed; go on in the next one.
                const QString next = ChangeFileExt(archiveName, QLatin1Char('.') + VolumeDigits(FVolume));
                int vfd = CreateFresh(next + kPartSuffix, 0600);
                if (vfd < 0) {
                    SetError(errCannotWriteArchive);
                    break;
                }
                out = std::make_unique<Out>(vfd);
                volumes.push_back(next);
            }
        } while (remaining > 0 && FContinue);
    }

    if (FContinue) {
        // A name length of zero ends the archive; without it the reader would run into the end of
        // the file.
        if (out->WriteInt(0))
            complete = true;
        else
            SetError(errCannotWriteArchive);
    }
    // Only a complete archive in files is synced. An error that shows up as late as the close
    // still turns success into failure.
    if (out && !out->Close(complete && !outStream) && complete) {
        complete = false;
        SetError(errCannotWriteArchive);
    }
    out.reset();
    if (!outStream) {
        // Continuation volumes take their names first: until the first volume has its name,
        // nothing looks like a whole archive.
        for (size_t v = volumes.size(); complete && v-- > 0;) {
            // v counts down: three volumes are renamed as 2, 1, 0. A failure clears complete,
            // which ends the loop.
            if (::rename(Native(volumes[v] + kPartSuffix).constData(), Native(volumes[v]).constData()) != 0) {
                complete = false;
                SetError(errCannotWriteArchive);
            }
        }
        if (complete && !volumes.empty())
            SyncFolderOf(volumes.front());
        if (!complete)
            for (const QString& v : volumes)
                ::unlink(Native(v + kPartSuffix).constData());
    }
    listFile.reset();
    FCurrentFile.clear();
    Progress(QString(), 100);
    // Reported after the files are closed and the unfinished ones removed, so a handler finds the
    // folder in its final state.
    if (FError != 0)
        ReportError(FError);
    return complete;
}

// Writes one block for the open file and lowers remaining. False stops the file; true with bytes
// remaining means the caller must open the next volume, unless FContinue was cleared. The
// descriptor keeps its position, so the next call goes on where this one ended.
bool TBackupFile::WriteDataBlock(Out& out, int fd, qint64& remaining)
{
    if (!out.Write(kMagic, 4)) {
        SetError(errCannotWriteArchive);
        return false;
    }
    z_stream& z = FImpl->deflater;
    char* source = FImpl->source.data();
    char* packed = FImpl->packed.data();
    // VolumeReserve is held back because a piece, the closing zero and the record for the next
    // volume are still written after this test has passed.
    while (remaining > 0 && FContinue && (FMaxSize == 0 || out.Position() < qint64(FMaxSize) - VolumeReserve)) {
        const ssize_t n = ReadFull(fd, source, static_cast<size_t>(std::min<qint64>(remaining, PieceSize)));
        if (n < 0) {
            SetError(errCannotReadFile);
            return false;
        }
        if (n == 0) {
            // The file became shorter while we read it: its data ends here.
            remaining = 0;
            break;
        }
        remaining -= n;
        FProcessed += n;
        // Each piece is a zlib stream of its own, so it can be unpacked without its predecessors
        // and a file can be cut between any two pieces.
        if (deflateReset(&z) != Z_OK) {
            SetError(errCompression);
            return false;
        }
        z.next_in = reinterpret_cast<Bytef*>(source);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = reinterpret_cast<Bytef*>(packed);
        z.avail_out = PieceSize;
        const int rc = deflate(&z, Z_FINISH);
        bool ok;
        if (rc == Z_STREAM_END) {
            // Z_STREAM_END says the packed piece fitted the buffer; its length is what the buffer
            // has lost, so 100 bytes left over give PieceSize - 100.
            const qint32 len = PieceSize - static_cast<qint32>(z.avail_out);
            ok = out.WriteInt(len) && out.Write(packed, static_cast<size_t>(len));
        } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
            // The packed form did not fit, so the plain bytes are stored instead, marked by a
            // negative length: 500 plain bytes follow a -500.
            ok = out.WriteInt(-static_cast<qint32>(n)) && out.Write(source, static_cast<size_t>(n));
        } else {
            SetError(errCompression);
            return false;
        }
        if (!ok) {
            SetError(errCannotWriteArchive);
            return false;
        }
        // Gives handlers their turn after each piece; a stop asked for in Progress is seen by the
        // loop condition.
        ProcessEvents();
        Progress(FCurrentFile);
    }
    // Ends the block also when the job was stopped, or when the volume is full in the middle of a
    // file.
    if (!out.WriteInt(0)) {
        SetError(errCannotWriteArchive);
        return false;
    }
    if (remaining > 0 && FContinue) {
        if (FVolume >= 999) {
            // No more than 999 volumes can be numbered.
            SetError(errCannotWriteArchive);
            return false;
        }
        // Raised before the record is built, so the record names the volume to come and RunBackup
        // finds its number in FVolume.
        ++FVolume;
        const QByteArray record = QByteArray(kNextDisk) + VolumeDigits(FVolume).toLatin1();
        // The volume is synced and closed before the next one is asked for, as its disk may be
        // taken out at that point.
        if (!out.WriteInt(static_cast<qint32>(record.size())) || !out.Write(record.constData(), record.size())
            || !out.Close(true)) {
            SetError(errCannotWriteArchive);
            return false;
        }
        return AskForVolume(FVolume);
    }
    return true;
}

// ---- restore ------------------------------------------------------------------------------

namespace {
[[noreturn]] void CannotReadArchive() { throw EBackupFile(TBackupFile::errCannotReadArchive); }
[[noreturn]] void InvalidArchive() { throw EBackupFile(TBackupFile::errInvalidArchive); }

bool ExtractWanted(TRestoreMode mode, bool exists, quint32 existingDate, quint32 storedDate)
{
    // Dates compare unsigned: signed DOS date-times turn negative from 2044 on.
    switch (mode) {
    case rmAll:
        return true;
    case rmNoOverwrite:
        return !exists;
    case rmNewer:
        // Strictly older: a file with the stored date is left as it is.
        return !exists || existingDate < storedDate;
    case rmExisting:
        return exists;
    case rmExistingNewer:
        return exists && existingDate < storedDate;
    }
    // A mode outside the enumeration restores nothing.
    return false;
}
}

bool TBackupFile::Restore(const QString& archiveName, const QString& restoreFolder)
{
    return RunRestore(archiveName, nullptr, restoreFolder);
}

bool TBackupFile::Restore(QIODevice* inStream, const QString& restoreFolder)
{
    return RunRestore(QString(), inStream, restoreFolder);
}

// Reads one block up to its zero. With fd -1 the data is passed over and nothing is written. A
// broken structure is thrown as EBackupFile, while failures to unpack or write go through
// SetError, so callers must look at FContinue afterwards.
void TBackupFile::ReadDataBlock(In& in, int fd, bool firstOfEntry, qint64* bytesWritten)
{
    char magic[4];
    if (!in.Read(magic, 4))
        CannotReadArchive();
    if (std::memcmp(magic, kMagic, 4) != 0) {
        // A wrong mark at the first block of a file being restored is recorded as an error;
        // anywhere else it ends the restore by exception.
        if (firstOfEntry) {
            SetError(errCannotReadFile);
            return;
        }
        InvalidArchive();
    }
    z_stream& z = FImpl->inflater;
    char* packed = FImpl->packed.data();
    char* plain = FImpl->source.data();
    while (FContinue) {
        qint32 len;
        if (!in.ReadInt(len))
            CannotReadArchive();
        if (len == 0) {
            ProcessEvents();
            if (fd >= 0)
                Progress(FCurrentFile);
            break;
        }
        // The buffers hold PieceSize bytes, so this test keeps the Read below inside them. It also
        // rules out the smallest integer, which could not be negated.
        if (len < -PieceSize || len > PieceSize)
            InvalidArchive();
        const qint32 size = len < 0 ? -len : len;
        // Skipped pieces are not unpacked, so damage inside them goes unnoticed.
        if (fd < 0) {
            if (!in.Skip(size))
                CannotReadArchive();
            ProcessEvents();
            continue;
        }
        if (!in.Read(packed, static_cast<size_t>(size)))
            CannotReadArchive();
        const char* data = packed;
        size_t produced = static_cast<size_t>(size);
        // A negative length means plain bytes, which go to the file straight from the packed
        // buffer.
        if (len > 0) {
            if (!FImpl->StartInflater() || inflateReset(&z) != Z_OK) {
                SetError(errCompression);
                break;
            }
            z.next_in = reinterpret_cast<Bytef*>(packed);
            z.avail_in = static_cast<uInt>(size);
            z.next_out = reinterpret_cast<Bytef*>(plain);
            z.avail_out = PieceSize;
            // A piece is whole only when its stream ends, checksum included, with no bytes left over.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0) {
                SetError(errCompression);
                break;
            }
            data = plain;
            produced = static_cast<size_t>(PieceSize - static_cast<qint32>(z.avail_out));
        }
        if (!WriteFull(fd, data, produced)) {
            SetError(errCannotReadFile);
            break;
        }
        // Counts unpacked bytes, the same measure as the total in the header.
        FProcessed += static_cast<qint64>(produced);
        if (bytesWritten)
            *bytesWritten += static_cast<qint64>(produced);
        ProcessEvents();
        Progress(FCurrentFile);
    }
}

// Returns false without a message when a job is running or the archive cannot be opened. A damaged
// archive leaves as EBackupFile, so callers must catch it; other errors are reported at the end.
bool TBackupFile::RunRestore(const QString& archiveName, QIODevice* inStream, const QString& restoreFolder)
{
    if (FBusy)
        return false;
    QString folder = restoreFolder;
    // TargetPath simply joins the folder and the name, so the separator has to be there.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    FError = 0;
    FContinue = true;
    std::unique_ptr<In> in;
    if (inStream) {
        in = std::make_unique<In>(inStream);
    } else {
        int fd = ::open(Native(archiveName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        in = std::make_unique<In>(fd);
    }
    BusyScope busy(FBusy);
    FProcessed = 0;
    FVolume = 1;
    FCurrentFile.clear();

    qint32 titleLength, total, count;
    // The title is passed over unread; the restore needs only the total and the count after it.
    if (!in->ReadInt(titleLength) || titleLength < 0 || titleLength > kMaxTextLength || !in->Skip(titleLength)
        || !in->ReadInt(total) || !in->ReadInt(count))
        CannotReadArchive();
    FTotalSize = total;
    FFileCount = count;

    // The entry whose data a volume record interrupted.
    bool extracting = false;
    // Path and date outlive the loop's round, because a file cut at a volume's end is opened again
    // from them.
    QString target;
    quint32 targetDate = 0;
    FdCloser out;

    // Ends the part written so far; a file spread over two volumes passes here twice. The handler
    // gets the descriptor while it is still open.
    auto finishPart = [&]() {
        if (out.fd < 0)
            return;
        if (OnFileRestored)
            OnFileRestored(*this, target, out.fd);
        // Set after the last write, which would otherwise replace the stored date with the present
        // time.
        vaultro::SetFileDosDateTime(out.fd, targetDate);
        out.reset();
    };

    while (FContinue) {
        qint32 nameLength;
        if (!in->ReadInt(nameLength))
            CannotReadArchive();
        if (nameLength == 0)
            break;
        if (nameLength < 0 || nameLength > kMaxTextLength || !in->Fits(nameLength))
            InvalidArchive();
        QByteArray rawName(nameLength, Qt::Uninitialized);
        if (!in->Read(rawName.data(), static_cast<size_t>(nameLength)))
            CannotReadArchive();

        if (rawName.startsWith(kNextDisk)) {
            // 9 is the length of "NEXT:DISK", so "NEXT:DISK002" leaves "002".
            const QByteArray digits = rawName.mid(9);
            bool numeric = digits.size() == 3;
            for (char c : digits)
                numeric = numeric && c >= '0' && c <= '9';
            // Volumes must follow each other; a record out of order means a wrong or damaged file.
            if (!numeric || digits.toInt() != FVolume + 1 || inStream)
                InvalidArchive();
            // The volume is closed before the next is asked for, so that its disk can be changed.
            in.reset();
            const quint16 next = static_cast<quint16>(digits.toInt());
            const QString nextName = ChangeFileExt(archiveName, QLatin1Char('.') + QString::fromLatin1(digits));
            bool found = false;
            // Asks again until the file is there or the user gives up.
            do {
                if (!AskForVolume(next))
                    break;
                found = QFileInfo::exists(nextName);
            } while (!found && FContinue);
            if (!FContinue)
                break;
            int fd = ::open(Native(nextName).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                CannotReadArchive();
            in = std::make_unique<In>(fd);
            FVolume = next;
            if (extracting) {
                // Appends to what the earlier volume delivered; O_NOFOLLOW refuses a link that has
                // taken the file's place.
                out.reset(::open(Native(target).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
                if (out.fd < 0) {
                    SetError(errCannotReadFile);
                    break;
                }
                // A further volume has no header and no name; it starts at once with the rest of
                // the block's data.
                ReadDataBlock(*in, out.fd, false, nullptr);
                finishPart();
            } else {
                // An entry that was skipped before the change of volume is skipped to its end
                // here.
                ReadDataBlock(*in, -1, false, nullptr);
            }
            continue;
        }

        qint32 date;
        if (!in->ReadInt(date))
            CannotReadArchive();
        auto name = vaultro::FromAnsi(rawName);
        if (!name)
            InvalidArchive();
        extracting = false;
        // The list is recognised by its raw name and not restored: doRestore stays false and its
        // data is passed over.
        const bool isList = rawName == kFileList;
        bool doRestore = false;
        QString path = TargetPath(*name, folder, RestoreFullPath);
        if (!isList) {
            struct stat st {};
            const bool exists = !path.isEmpty() && ::stat(Native(path).constData(), &st) == 0;
            const quint32 existing = exists ? vaultro::DosDateTimeFromTime(st.st_mtim.tv_sec) : 0;
            doRestore = ExtractWanted(RestoreMode, exists, existing, static_cast<quint32>(date));
            // The handler runs before doRestore is acted on, and the empty path is tested after
            // it, so a refused name cannot be restored through the handler's choice.
            if (OnRestoreFile)
                OnRestoreFile(*this, path, date, doRestore);
        }
        if (!doRestore) {
            // Unwanted data still has to be read past, as the next name begins right behind it.
            ReadDataBlock(*in, -1, false, nullptr);
            continue;
        }
        // Refused: a name that would write outside the restore folder.
        if (path.isEmpty()) {
            SetError(errCannotReadFile);
            break;
        }
        const QString dir = QFileInfo(path).absolutePath();
        QDir().mkpath(dir);
        // When the folder cannot be made, this entry is skipped and the restore goes on with the
        // next.
        if (!QFileInfo(dir).isDir()) {
            ReadDataBlock(*in, -1, false, nullptr);
            continue;
        }
        // The mask leaves only the permission bits of RestoredFileMode.
        out.reset(CreateFresh(path, static_cast<mode_t>(RestoredFileMode & 07777)));
        if (out.fd < 0) {
            SetError(errCannotReadFile);
            break;
        }
        // Set before the data is read, so that a volume record coming next finds this file as the
        // interrupted one.
        extracting = true;
        target = path;
        targetDate = static_cast<quint32>(date);
        FCurrentFile = path;
        ReadDataBlock(*in, out.fd, true, nullptr);
        finishPart();
    }
    in.reset();
    // A stop by the user gives false as well, but with FError at 0 no message follows.
    const bool ok = FError == 0 && FContinue;
    FCurrentFile.clear();
    Progress(QString(), 100);
    if (FError != 0)
        ReportError(FError);
    return ok;
}

// ---- listing ------------------------------------------------------------------------------

bool TBackupFile::ReadArchiveInfo(const QString& archiveName, QStringList* fileList, QString& title)
{
    return RunReadArchiveInfo(archiveName, nullptr, fileList, title);
}

bool TBackupFile::ReadArchiveInfo(QIODevice* inStream, QStringList* fileList, QString& title)
{
    return RunReadArchiveInfo(QString(), inStream, fileList, title);
}

// Fills the title and, when fileList is given, appends the stored lines to it. An archive without
// a list succeeds and adds nothing.
bool TBackupFile::RunReadArchiveInfo(const QString& archiveName, QIODevice* inStream, QStringList* fileList,
                                     QString& title)
{
    title.clear();
    FTotalSize = 0;
    FFileCount = 0;
    std::unique_ptr<In> in;
    if (inStream) {
        in = std::make_unique<In>(inStream);
    } else {
        int fd = ::open(Native(archiveName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // A missing file gives a quiet false; any other failure to open is reported.
            if (errno != ENOENT)
                ReportError(errCannotReadArchive);
            return false;
        }
        in = std::make_unique<In>(fd);
    }
    try {
        qint32 titleLength;
        // The length is tested against the bytes left before memory is allocated for it.
        if (!in->ReadInt(titleLength) || titleLength < 0 || titleLength > kMaxTextLength || !in->Fits(titleLength))
            InvalidArchive();
        QByteArray rawTitle(titleLength, Qt::Uninitialized);
        if (!in->Read(rawTitle.data(), static_cast<size_t>(titleLength)))
            InvalidArchive();
        // A title that cannot be decoded is shown as empty and does not fail the call.
        title = vaultro::FromAnsi(rawTitle).value_or(QString());
        qint32 total, count;
        if (!in->ReadInt(total))
            InvalidArchive();
        FTotalSize = total;
        if (!in->ReadInt(count))
            InvalidArchive();
        FFileCount = count;
        qint32 nameLength;
        if (!in->ReadInt(nameLength))
            InvalidArchive();
        if (nameLength > 0 && fileList) {
            if (nameLength > kMaxTextLength || !in->Fits(nameLength))
                InvalidArchive();
            QByteArray name(nameLength, Qt::Uninitialized);
            qint32 date;
            if (!in->Read(name.data(), static_cast<size_t>(nameLength)) || !in->ReadInt(date))
                InvalidArchive();
            // Looking at the first entry is enough, because RunBackup puts the list there.
            if (name == kFileList) {
                QBuffer text;
                text.open(QIODevice::WriteOnly);
                if (!ReadFileListBlock(*in, text))
                    InvalidArchive();
                // Lines end in CR LF: the split at LF leaves a CR to chop and an empty piece after
                // the last line, which is skipped.
                const QList<QByteArray> lines = text.data().split('\n');
                for (QByteArray line : lines) {
                    if (line.endsWith('\r'))
                        line.chop(1);
                    if (line.isEmpty())
                        continue;
                    auto decoded = vaultro::FromAnsi(line);
                    if (!decoded)
                        InvalidArchive();
                    // The whole line is handed over, with date and size behind the tab.
                    fileList->append(*decoded);
                }
            }
        }
    } catch (const EBackupFile&) {
        // Whatever was wrong, the message is that of an invalid archive. Lines decoded before the
        // failure stay in fileList.
        ReportError(errInvalidArchive);
        return false;
    }
    return true;
}

// Does for the list what ReadDataBlock does for files, but into memory, without progress or a way
// to stop, and with false in place of exceptions.
bool TBackupFile::ReadFileListBlock(In& in, QIODevice& text)
{
    char magic[4];
    if (!in.Read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return false;
    if (!FImpl->StartInflater())
        return false;
    z_stream& z = FImpl->inflater;
    char* packed = FImpl->packed.data();
    char* plain = FImpl->source.data();
    for (;;) {
        qint32 len;
        // Keeps the Read below within the packed buffer and makes the negation of len possible.
        if (!in.ReadInt(len) || len < -PieceSize || len > PieceSize)
            return false;
        if (len == 0)
            return true;
        const qint32 size = len < 0 ? -len : len;
        if (!in.Read(packed, static_cast<size_t>(size)))
            return false;
        if (len < 0) {
            text.write(packed, size);
        } else {
            if (inflateReset(&z) != Z_OK)
                return false;
            z.next_in = reinterpret_cast<Bytef*>(packed);
            z.avail_in = static_cast<uInt>(size);
            z.next_out = reinterpret_cast<Bytef*>(plain);
            z.avail_out = PieceSize;
            // Accepts a piece only when its stream has ended and used up all its bytes, the rule
            // ReadDataBlock follows as well.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0)
                return false;
            text.write(plain, PieceSize - static_cast<qint32>(z.avail_out));
        }
        // Tested after each piece, so the text can exceed the limit by one piece at most before it
        // is refused.
        if (text.size() > kMaxFileListSize)
            return false;
    }
}
