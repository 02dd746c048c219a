// Tessaro: the main program.

#include "reports/books/Register.h"
#include "reports/common/ReportWindow.h"
#include "shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TessaroApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tessaro"));
    QApplication::setApplicationName(QStringLiteral("Tessaro"));
    QApplication::setQuitOnLastWindowClosed(false);

    InstallShellDefaults();
    // The subsystems register their windows' openers here, after the shell's defaults.
    RegisterReportMachinery();
    RegisterBookReports();

    return RunTessaro();
}
