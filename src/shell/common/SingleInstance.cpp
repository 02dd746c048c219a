#include "shell/common/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

namespace {

QString socketName(const QString& name)
{
    // Per user: the socket lives in the user's runtime folder under this name.
    return name + QStringLiteral("-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent), m_name(socketName(name)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::CheckAppAlreadyRunning(bool activate)
{
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(500)) {
        if (activate) {
            probe.write("activate\n");
            probe.waitForBytesWritten(500);
        }
        probe.disconnectFromServer();
        return true;
    }
    QLocalServer::removeServer(m_name); // a socket left by a crashed instance
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->listen(m_name);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return false;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}
