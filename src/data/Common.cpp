#include "data/Common.h"

#include "data/Notifier.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

int AmountFraction = 0;
int AmountFPDigit = 0;

double RoundHalfAway(double x)
{
    const double whole = std::trunc(x);
    return whole + std::trunc((x - whole) * 2.0);
}

double RoundToDigits(int digits, int mode, double x)
{
    double a = std::fabs(x);
    for (int i = 0; i < digits; ++i)
        a = a * 10.0;
    switch (mode) {
    case 0: a = a - 0.41; break;
    case 1: a = a + 0.41; break;
    default: a = a + 0.01; break;
    }
    a = RoundHalfAway(a);
    for (int i = 0; i < digits; ++i)
        a = a / 10.0;
    return x < 0 ? -a : a;
}

double RoundAmount(double x)
{
    switch (AmountFraction) {
    case 0: return RoundToDigits(AmountFPDigit, 2, x);
    case 1: return RoundToDigits(AmountFPDigit, 0, x);
    default: return x;
    }
}

Money RoundAmount(Money x)
{
    if (AmountFraction != 0 && AmountFraction != 1)
        return x;
    return Money::fromDouble(RoundAmount(x.toDouble()));
}

int64_t SafeTrunc(double x)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    const double sixDecimals = std::nearbyint(x * 1e6) / 1e6;
    return int64_t(std::trunc(sixDecimals));
}

QString AmountDisplayFormat()
{
    return QStringLiteral(",0.") + QString(std::clamp(AmountFPDigit, 0, 4), u'0');
}

QString FormatAmount(Money value, int decimals)
{
    return value.format(decimals, true);
}

QString FormatAmount(Money value)
{
    return FormatAmount(value, std::clamp(AmountFPDigit, 0, 4));
}

double StrToAmount(const QString& text)
{
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    const double v = plain.trimmed().toDouble(&ok); // QString::toDouble is locale-independent
    return ok && std::isfinite(v) ? v : 0.0;
}

Money StrToMoney(const QString& text)
{
    return Money::parse(text).value_or(Money());
}

bool IsNumericKey(QChar key)
{
    const char16_t c = key.unicode();
    return c == 8 || c == 13 || c == 27 || c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

QString DateToYmdStr(const QDate& date)
{
    return (date.isValid() ? date : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
}

QDate YmdStrToDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    return d;
}

bool CheckDateText(const QString& text)
{
    if (YmdStrToDate(text).isValid())
        return true;
    AppNotifier().Show(kProductName, kBadDateMessage, Notifier::Icon::Warning);
    return false;
}

const QStringList& TaxTypeNames()
{
    static const QStringList names = {QStringLiteral("부가세별도"), QStringLiteral("부가세포함"),
                                      QStringLiteral("영세율적용"), QStringLiteral("면세율적용"),
                                      QStringLiteral("부가세없음")};
    return names;
}

QString TaxTypeName(int code)
{
    return code >= 1 && code <= TaxTypeNames().size() ? TaxTypeNames()[code - 1] : QString();
}

QString TransactTypeName(int code)
{
    switch (code) {
    case 10: return QStringLiteral("상품판매(매출)");
    case 20: return QStringLiteral("상품구매(매입)");
    case 30: return QStringLiteral("외상대 수금");
    case 40: return QStringLiteral("외상대 지급");
    case 50: return QStringLiteral("기타입출금");
    case 60: return QStringLiteral("어음관리");
    case 70: return QStringLiteral("조립/생산");
    default: return QString();
    }
}

QString GetVersionText()
{
    return QStringLiteral(TESSARO_VERSION);
}

QString ProgramFile(const QString& name)
{
    QStringList folders;
    const QString env = qEnvironmentVariable("TESSARO_SHARE_DIR");
    if (!env.isEmpty())
        folders << env;
    const QString appDir = QCoreApplication::applicationDirPath();
    folders << appDir << appDir + QStringLiteral("/../share/tessaro");
    for (const QString& folder : folders) {
        const QString path = folder + u'/' + name;
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return appDir + u'/' + name;
}
