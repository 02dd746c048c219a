#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

// One running program per user: the first start listens on a local socket named after the
// program; a later start finds it, asks it to bring its window forward, and reports that it
// runs. A crashed first instance leaves a socket file that nobody answers: it is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString& name, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another instance already runs (it has been asked to come forward when
    // activate is true); otherwise this instance starts listening.
    bool CheckAppAlreadyRunning(bool activate = true);
    // The window brought forward when a later start asks.
    void SetWindow(QWidget* window) { m_window = window; }

signals:
    void activationRequested();

private:
    void onConnection();

    QString m_name;
    QLocalServer* m_server = nullptr;
    QWidget* m_window = nullptr;
};
