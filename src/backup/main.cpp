#include "backup/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vaultro"));
    QApplication::setOrganizationName(QStringLiteral("Tessaro"));
    TfrmMain form(QApplication::arguments());
    form.show();
    const int rc = QApplication::exec();
    return rc != 0 ? rc : form.ExitCode();
}
