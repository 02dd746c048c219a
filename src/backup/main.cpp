#include "backup/KoreanTexts.h"
#include "backup/MainForm.h"

#include <QApplication>

int main(int argc, char** argv)
{
    MakeSystemLocaleKorean();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vaultro"));
    QApplication::setOrganizationName(QStringLiteral("Tessaro"));
    InstallKoreanQtTexts();
    TfrmMain form(QApplication::arguments());
    form.show();
    const int rc = QApplication::exec();
    // Only a command-line run reports its outcome to the program that started it.
    return rc != 0 || form.RunMode().isEmpty() ? rc : form.ExitCode();
}
