// How long the update check holds the start-up: a server address that is not set, a local port
// that refuses the connection, and a local server that accepts it but never answers (the worst
// case, bounded by the check's time limit). Each figure is the median of a few runs of the
// real network client; the last line compares the silent server with the 3 s limit.

#include "shell/UpdateCheck.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));

    SetUpdateServerAddress(QString());
    const double unset = MedianMs(5, [] { CheckForUpdate(); });

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    SetUpdateServerAddress(QStringLiteral("https://127.0.0.1:%1").arg(refusedPort));
    const double refused = MedianMs(3, [] { CheckForUpdate(); });

    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    SetUpdateServerAddress(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    const double hung = MedianMs(3, [] { CheckForUpdate(); });

    PrintMs("update_check_unset", unset, 3);
    PrintMs("update_check_refused", refused, 1);
    PrintMs("update_check_silent_server", hung, 1);
    PrintRatio("update_check_silent_vs_3s_limit", hung / 3000.0);
    return 0;
}
