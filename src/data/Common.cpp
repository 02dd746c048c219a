#include "data/Common.h"

#include "data/Errors.h"
#include "data/Notifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kOutOfRangeMessage = QStringLiteral("금액이 허용 범위를 벗어났습니다.");

// The form Money::parse reads: a sign, digits with "," between them, one decimal point.
bool isDecimalText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = !t.isEmpty() && (t[0] == u'-' || t[0] == u'+') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else if (c != u',' || point)
            return false;
    }
    return digit;
}

} // namespace

int AmountFraction = 0;
int AmountFPDigit = 0;

Money RoundToDigits(int digits, int mode, Money x)
{
    // The steps run on the ticks of the scaled value, so 0.091 scaled by ten is exactly 0.91
    // and not the 0.90999... a binary double would carry.
    digits = std::clamp(digits, 0, 4);
    __int128 power = 1;
    for (int i = 0; i < digits; ++i)
        power *= 10;
    const __int128 raw = x.raw();
    __int128 a = (raw < 0 ? -raw : raw) * power;
    switch (mode) {
    case 0: a -= 4100; break;
    case 1: a += 4100; break;
    default: a += 100; break;
    }
    // Half away from zero on ticks: the whole part plus the whole part of twice the fraction.
    const __int128 whole = a / Money::Scale;
    const __int128 units = whole + (a - whole * Money::Scale) * 2 / Money::Scale;
    const __int128 result = units * Money::Scale / power;
    if (result > std::numeric_limits<int64_t>::max())
        throw MoneyError(QStringLiteral("금액이 허용 범위를 벗어났습니다."));
    return Money::fromRaw(int64_t(raw < 0 ? -result : result));
}

Money RoundAmount(Money x)
{
    switch (AmountFraction) {
    case 0: return RoundToDigits(AmountFPDigit, 2, x);
    case 1: return RoundToDigits(AmountFPDigit, 0, x);
    default: return x;
    }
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

Money StrToMoney(const QString& text)
{
    if (const std::optional<Money> value = Money::parse(text))
        return *value;
    // A number the parse refused is one too large for the money type: that is refused, not 0.
    if (isDecimalText(text))
        throw MoneyError(kOutOfRangeMessage);
    return Money();
}

QVariant MoneyVariant(Money value)
{
    return QVariant::fromValue(value);
}

Money VariantToMoney(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong: return Money::fromInt(value.toLongLong());
    case QMetaType::ULongLong:
        if (value.toULongLong() > uint64_t(std::numeric_limits<int64_t>::max()))
            throw MoneyError(kOutOfRangeMessage);
        return Money::fromInt(value.toLongLong());
    // NaN and infinity are no amount either: they raise like any value out of range.
    case QMetaType::Double:
    case QMetaType::Float: return Money::fromDouble(value.toDouble());
    case QMetaType::QString: return StrToMoney(value.toString());
    default: return Money();
    }
}

bool IsNumericKey(QChar key)
{
    const char16_t c = key.unicode();
    return c == 8 || c == 13 || c == 27 || c == u'+' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
}

QString DateToYmdStr(const QDate& date)
{
    // Every row a save writes carries its date: the digits are put down directly instead of
    // through the formatter, which spells years outside 1..9999 its own way.
    const QDate d = date.isValid() ? date : QDate::currentDate();
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + year / 1000),      char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),   char16_t(u'0' + year % 10),
                               u'-',
                               char16_t(u'0' + month / 10),       char16_t(u'0' + month % 10),
                               u'-',
                               char16_t(u'0' + day / 10),         char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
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

int64_t FirstRevision()
{
    // Far below the largest integer: raising it by one on every save never overflows.
    return QRandomGenerator::global()->bounded(qint64(1), qint64(1) << 62);
}
