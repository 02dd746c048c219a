#include "shell/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void InstallFontSubstitutions()
{
    const QStringList families = QFontDatabase::families();
    // The first listed family that is installed wins: with only NanumGothic present, gothic,
    // coding and serif all become NanumGothic. With none installed the result is empty.
    const auto pick = [&](std::initializer_list<const char*> wanted) {
        for (const char* name : wanted)
            if (families.contains(QString::fromLatin1(name), Qt::CaseInsensitive))
                return QString::fromLatin1(name);
        return QString();
    };
    const QString gothic = pick({"NanumGothic", "NanumBarunGothic", "Noto Sans CJK KR"});
    const QString coding = pick({"NanumGothicCoding", "NanumGothic"});
    const QString serif = pick({"NanumMyeongjo", "NanumGothic"});
    const struct
    {
        const char* name;
        const QString* to;
    } map[] = {
        {"굴림", &gothic}, {"돋움", &gothic},        {"바탕", &serif},          {"궁서", &serif},
        {"굴림체", &coding}, {"돋움체", &coding},    {"바탕체", &serif},        {"Gulim", &gothic},
        {"Dotum", &gothic}, {"GulimChe", &coding},   {"Times New Roman", &serif}, {"Arial", &gothic},
        {"MS Sans Serif", &gothic}, {"Tahoma", &gothic},
    };
    // An empty pick registers nothing, which leaves that name to Qt's own font matching.
    for (const auto& m : map)
        if (!m.to->isEmpty())
            QFont::insertSubstitution(QString::fromUtf8(m.name), *m.to);
}
