#include "taxdocs/rules/FormLayout.h"

#include "data/IniFile.h"

#include <cmath>

double ReadIniCentimetres(const IniFile& ini, const QString& section, const QString& key, double defaultValue)
{
    if (!ini.ValueExists(section, key))
        return defaultValue;
    bool ok = false;
    const double v = ini.ReadString(section, key, QString()).trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString CentimetreText(double value)
{
    return QString::number(value, 'g', 10);
}

int CentimetresToPageUnits(double cm)
{
    return int(std::lround(cm * 1000));
}

int RoundHalfEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode rounds halves to even
}
