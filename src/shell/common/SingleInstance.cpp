#include "shell/common/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can enter: a real directory (no link), owned by the user, with no
// access for the group or others.
bool isPrivateFolder(const QString& path)
{
    struct stat st{};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

// Creates the folder with mode 0700 when missing; true when it is then private. A folder of
// that name made first by someone else is refused, never used.
bool makePrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

QString privateRuntimeFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(xdg))
        return xdg;
    const QString shared = QDir::tempPath() + QStringLiteral("/tessaro-%1").arg(::getuid());
    if (makePrivateFolder(shared))
        return shared;
    // The shared name is taken: a folder under the user's own home.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (home.isEmpty() || !QDir().mkpath(home))
        return QString();
    const QString own = home + QStringLiteral("/tessaro-run");
    return makePrivateFolder(own) ? own : QString();
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_path(SocketPath(name)), m_owner(::getuid())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::SocketPath(const QString& name)
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + name;
}

bool SingleInstance::peerIsTrusted(const QLocalSocket& socket) const
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    const int fd = int(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof(peer) &&
           uint(peer.uid) == m_owner;
}

bool SingleInstance::CheckAppAlreadyRunning(bool activate)
{
    // Without a private folder there is nowhere safe to meet: this start runs on its own.
    if (m_path.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(500)) {
        const bool trusted = peerIsTrusted(probe);
        if (trusted && activate) {
            probe.write("activate\n");
            probe.waitForBytesWritten(500);
        }
        probe.disconnectFromServer();
        if (trusted)
            return true;
    }
    // A socket left by a crashed instance, or one held by another user: the folder is ours.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_path);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return false;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (!peerIsTrusted(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().startsWith("activate")) {
                if (m_window) {
                    if (m_window->isMinimized())
                        m_window->showNormal();
                    m_window->raise();
                    m_window->activateWindow();
                }
                emit activationRequested();
            }
        });
    }
}
