/*
 * Looks up the price and stock factors of line types through a cache filled from the saletype and
 * purchasetype tables. Both public functions go through cache(), which rereads the two tables when
 * the database's open serial differs from the one it was filled under. Lookup keys are lower case,
 * while the name lists keep the tables' spelling and rowid order.
 */
#include "trade/rules/LineTypes.h"

#include "data/Database.h"
#include "data/Dbacc.h"

#include <QHash>

namespace {

struct FactorCache
{
    uint64_t serial = 0;
    QHash<QString, TLineTypeFactors> sale, purchase;
    QStringList saleNames, purchaseNames;
};

QHash<QString, TLineTypeFactors> readTable(const char* sql, QStringList& names)
{
    QHash<QString, TLineTypeFactors> out;
    names.clear();
    for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next())
        // The first row of a name wins, as the editors' joins find it; names compare without case.
        if (!out.contains(ds.AsString(0).toLower())) {
            out.insert(ds.AsString(0).toLower(), {int(ds.AsInt64(1)), int(ds.AsInt64(2))});
            names << ds.AsString(0);
        }
    return out;
}

const FactorCache& cache()
{
    static FactorCache c;
    Database& db = DBConnection();
    // Only the serial is compared, so a type table edited while the database stays open is not
    // reread.
    if (c.serial != db.OpenSerial()) {
        c.sale = readTable("select saletype, pricefactor, stockfactor from saletype order by rowid", c.saleNames);
        c.purchase = readTable("select purchasetype, pricefactor, stockfactor from purchasetype order by rowid",
                               c.purchaseNames);
        // Set after both reads, so a read that throws leaves the old serial and the next call
        // fills the cache again.
        c.serial = db.OpenSerial();
    }
    return c;
}

} // namespace

TLineTypeFactors LineTypeFactors(LineTypeTable table, const QString& type)
{
    if (table == LineTypeTable::None)
        return {};
    const FactorCache& c = cache();
    const QHash<QString, TLineTypeFactors>& types = table == LineTypeTable::Sale ? c.sale : c.purchase;
    const auto it = types.constFind(type.toLower());
    if (it != types.constEnd())
        return *it;
    return {0, table == LineTypeTable::Sale ? -1 : 1};
}

QStringList LineTypeNames(LineTypeTable table)
{
    if (table == LineTypeTable::None)
        return {};
    const FactorCache& c = cache();
    return table == LineTypeTable::Sale ? c.saleNames : c.purchaseNames;
}
