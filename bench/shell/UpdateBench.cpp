// How long the update check holds the start-up: a server address that is not set, a local port
// that refuses the connection, and a local server that accepts it but never answers (the worst
// case, bounded by the check's time limit). Each figure is the median of a few runs of the
// real network client; the last line compares the silent server with the 3 s limit.

#include "shell/UpdateCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()>& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaro"));

    SetUpdateServerAddress(QString());
    const double unset = medianMs(5, [] { CheckForUpdate(); });

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    SetUpdateServerAddress(QStringLiteral("https://127.0.0.1:%1").arg(refusedPort));
    const double refused = medianMs(3, [] { CheckForUpdate(); });

    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost);
    SetUpdateServerAddress(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()));
    const double hung = medianMs(3, [] { CheckForUpdate(); });

    std::printf("update_check_unset: %.3f ms\n", unset);
    std::printf("update_check_refused: %.1f ms\n", refused);
    std::printf("update_check_silent_server: %.1f ms\n", hung);
    std::printf("update_check_silent_vs_3s_limit: %.2fx\n", hung / 3000.0);
    return 0;
}
