/*
 * Reads and converts the centimetre values of the forms' settings, and reads the business details
 * that the forms print from a database row.
 */
#include "taxdocs/rules/FormLayout.h"

#include "data/DataSet.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"

#include <cmath>

double ReadIniCentimetres(const IniFile& ini, const QString& section, const QString& key, double defaultValue)
{
    if (!ini.ValueExists(section, key))
        return defaultValue;
    bool ok = false;
    const double v = ini.ReadString(section, key, QString()).trimmed().toDouble(&ok);
    // Text such as "1,5" does not parse and gives 0. The finite test is needed because "inf" and
    // "nan" do parse.
    return ok && std::isfinite(v) ? v : 0.0;
}

QString CentimetreText(double value)
{
    // Ten significant digits without trailing zeros, so 1.50 is stored as "1.5".
    return QString::number(value, 'g', 10);
}

int CentimetresToPageUnits(double cm)
{
    // One centimetre is 1000 units, so 0.25 becomes 250.
    return int(std::lround(cm * 1000));
}

int RoundHalfEven(double value)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

TFormParty ReadFormParty(const DataSet& row)
{
    // A column the row lacks gives empty text, which lets rows of different tables share this
    // reader.
    const auto text = [&row](const QString& name) { return row.HasField(name) ? row.AsString(name) : QString(); };
    TFormParty p;
    p.ORN = text(QStringLiteral("ORN"));
    p.PhoneNumber = text(QStringLiteral("PhoneNumber"));
    p.LegalName = text(QStringLiteral("LegalName"));
    p.OwnerName = text(QStringLiteral("OwnerName"));
    p.Address1 = text(QStringLiteral("Address1"));
    p.Address2 = text(QStringLiteral("Address2"));
    p.BusinessType = text(QStringLiteral("BusinessType"));
    p.BusinessItem = text(QStringLiteral("BusinessItem"));
    return p;
}

TFormParty LoadOwnBusiness(Database& db)
{
    DataSet ds = OpenDataSet(db, TSQLStatement("select * from userinfo"));
    return ds.Eof() ? TFormParty() : ReadFormParty(ds);
}
