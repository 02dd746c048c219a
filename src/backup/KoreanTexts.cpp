/*
 * Makes Korean Qt's default locale, and has Qt read its system locale while the environment
 * briefly says Korean.
 */
#include "backup/KoreanTexts.h"
#include "common/QtKoreanTexts.h"

#include <QByteArray>
#include <QLocale>

bool InstallKoreanQtTexts()
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    return QtKorean::Install();
}

void MakeSystemLocaleKorean()
{
    const char* const name = "LC_ALL";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    // LC_ALL outranks the other locale variables, so setting this one is enough.
    qputenv(name, "ko_KR.UTF-8");
    (void)QLocale::system();
    if (wasSet)
        qputenv(name, was);
    else
        qunsetenv(name);
}
