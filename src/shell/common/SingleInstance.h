#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class QWidget;

// One running program per user: the first start listens on a local socket named after the
// program in the user's private runtime folder; a later start finds it, asks it to bring its
// window forward, and reports that it runs. Only a peer of the same user is obeyed, on either
// side: a socket of anyone else, or one left by a crashed instance, is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance of this user already runs (it has been asked to come forward
    // when activate is true); otherwise this instance starts listening.
    bool CheckAppAlreadyRunning(bool activate = true);
    // The window brought forward when a later start asks.
    void SetWindow(QWidget* window) { m_window = window; }

    // The socket's full path: $XDG_RUNTIME_DIR when it is the user's own private folder,
    // otherwise a private folder of the user's own (created with mode 0700). Empty when no
    // private folder can be had.
    static QString SocketPath(const QString& name);
    // The user whose peers are obeyed: the current user unless set.
    void TrustOnlyUser(uint uid) { m_owner = uid; }

signals:
    void activationRequested();

private:
    void onConnection();
    bool peerIsTrusted(const QLocalSocket& socket) const;

    QString m_path;
    uint m_owner;
    QLocalServer* m_server = nullptr;
    QWidget* m_window = nullptr;
};
