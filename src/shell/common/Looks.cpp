/*
 * Chooses installed Korean font families and applies the shell's font and style to the
 * application. KoreanFamily turns a face into the first installed candidate, and the font
 * functions keep the system's choice when it returns an empty name. InstallShellLooks has an
 * effect only once the application object exists; until then it returns and may be called again.
 */
#include "shell/common/Looks.h"
#include "common/QtKoreanTexts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QStyleOptionHeader>

namespace {

// The order of the candidates is the order of preference. Case is ignored in the comparison, and
// the name comes back as spelled in the list.
QString firstInstalled(std::initializer_list<const char*> candidates)
{
    const QStringList families = QFontDatabase::families();
    for (const char* name : candidates) {
        const QString family = QString::fromUtf8(name);
        if (families.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QString();
}

// QHeaderView marks an ascending column SortDown and styles disagree on which way that
// points: the marker is drawn here from the order itself.
class ShellStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_IndicatorHeaderArrow) {
            // An option of another type falls through to the base style's own drawing.
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
                if (header->sortIndicator == QStyleOptionHeader::None)
                    return;
                const bool ascending = header->sortIndicator == QStyleOptionHeader::SortDown;
                QStyleOption arrow(*option);
                QProxyStyle::drawPrimitive(ascending ? PE_IndicatorArrowUp : PE_IndicatorArrowDown, &arrow, painter,
                                           widget);
                return;
            }
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

} // namespace

QString KoreanFamily(KoreanFace face)
{
    switch (face) {
    case KoreanFace::Gothic: return firstInstalled({"NanumGothic", "나눔고딕", "Noto Sans CJK KR", "NanumBarunGothic"});
    case KoreanFace::GothicCoding:
        return firstInstalled({"NanumGothicCoding", "나눔고딕코딩", "D2Coding", "Noto Sans Mono CJK KR"});
    // The last candidate is a gothic face, so a name returned here does not guarantee a serif.
    case KoreanFace::Myeongjo:
        return firstInstalled({"NanumMyeongjo", "나눔명조", "Noto Serif CJK KR", "NanumGothic"});
    }
    return QString();
}

QFont KoreanFixedFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString family = KoreanFamily(KoreanFace::GothicCoding);
    if (!family.isEmpty()) {
        // The point size is -1 when the application font is sized in pixels; the new font then
        // keeps its default size.
        const int points = QApplication::font().pointSize();
        font = QFont(family);
        if (points > 0)
            font.setPointSize(points);
        font.setStyleHint(QFont::TypeWriter);
    }
    return font;
}

void InstallShellLooks()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    const QString gothic = KoreanFamily(KoreanFace::Gothic);
    if (!gothic.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamilies({gothic});
        QApplication::setFont(font);
    }
    // The base style is created anew by name, because setStyle may delete the style in use. The
    // application takes ownership of the ShellStyle.
    QApplication::setStyle(new ShellStyle(QApplication::style()->name()));
}

void InstallQtKoreanTexts()
{
    QtKorean::Install();
}
