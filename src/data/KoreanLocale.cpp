#include "data/KoreanLocale.h"

#include <QByteArray>
#include <QLocale>

void PreferKoreanSystemLocale()
{
    const char* const name = "LC_ALL";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray was = qgetenv(name);
    qputenv(name, "ko_KR.UTF-8");
    (void)QLocale::system();
    if (wasSet)
        qputenv(name, was);
    else
        qunsetenv(name);
}
