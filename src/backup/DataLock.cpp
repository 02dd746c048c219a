/*
 * The lock belongs to the open descriptor in FFd, so taking, testing and dropping it all turn on
 * that one field; a failed attempt leaves it at -1.
 */
#include "backup/DataLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString TDataLock::LockFileName(const QString& dataFolder) { return dataFolder + QLatin1String("/default.ldb"); }

TDataLock::Result TDataLock::TryExclusive(const QString& dataFolder)
{
    Release();
    const QByteArray path = QFile::encodeName(LockFileName(dataFolder));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // flock needs no write access, so a lock file that is only readable still serves.
    if (fd < 0)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Failed;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read errno before close can overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? InUse : Failed;
    }
    FFd = fd;
    return Locked;
}

void TDataLock::Release()
{
    if (FFd < 0)
        return;
    ::flock(FFd, LOCK_UN);
    ::close(FFd);
    FFd = -1;
}
