#include "data/ClosedBillSales.h"

#include "data/Closing.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Errors.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct MonthArchive
{
    QString File;
    QString LastDay; // of its month: the closing moved the sales dated up to it
};

// The real archives' names only: a folder a closing kept aside ("(보존)") may be a killed run's copy.
std::vector<MonthArchive> monthArchives(const QString& placeFolder)
{
    static const QRegularExpression name(QStringLiteral("^마감\\((\\d{4})-(\\d{2})\\)(\\(\\d+\\))?$"));
    std::vector<MonthArchive> out;
    const QFileInfoList entries =
        QDir(placeFolder).entryInfoList({QStringLiteral("마감(*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry.fileName());
        if (!m.hasMatch())
            continue;
        const QString lastDay = ClosingDate(m.captured(1).toInt(), m.captured(2).toInt());
        if (!lastDay.isEmpty())
            out.push_back({QDir(entry.filePath()).filePath(QStringLiteral("default.mdb")), lastDay});
    }
    return out;
}

bool hasColumn(Database& db, const char* table, const char* column)
{
    return QueryIntegerDef(db,
                           TSQLStatement("select count(*) from pragma_table_info(:t:) where name = :c: collate nocase")
                               .SetString("t", QString::fromLatin1(table))
                               .SetString("c", QString::fromLatin1(column)),
                           0) > 0;
}

// The archive's month is closed in the place: the place holds none of the vouchers the archive holds up
// to its month's last day, under their keys and of those days. A later voucher may carry one of their
// keys (an earlier release's closing let the counters start again), but not of a closed day.
bool closedInPlace(Database& archive, Database& place, const QString& lastDay)
{
    QStringList ids;
    for (DataSet ds = OpenDataSet(archive, TSQLStatement("select pkid from transactlog where entered <= :last:")
                                               .SetString("last", lastDay));
         !ds.Eof(); ds.Next())
        ids << QString::number(ds.AsInt64(0));
    return ids.isEmpty() ||
           QueryInteger(place, TSQLStatement("select count(*) from transactlog where entered <= :last: and pkid in "
                                             "(select value from json_each(:ids:))")
                                   .SetString("last", lastDay)
                                   .SetString("ids", u'[' + ids.join(u',') + u']')) == 0;
}

// One archive's sales of each bill it holds as the same bill (same key, serial and customer); false
// where its month is not closed in the place.
bool readArchive(Database& place, const MonthArchive& archive, const std::vector<TBillToFind>& bills,
                 std::map<int64_t, std::vector<TSaleAsBilled>>& found)
{
    Database db;
    db.Open(archive.File, OpenMode::ReadOnly);
    if (!closedInPlace(db, place, archive.LastDay)) {
        qWarning("%s: the place still holds that month; its archive explains no bill", qUtf8Printable(archive.File));
        return false;
    }
    const bool earlier = !hasColumn(db, "sale", "taxbilltext") || !hasColumn(db, "transactlog", "revision");
    for (const TBillToFind& bill : bills) {
        const DataSet same = OpenDataSet(db, TSQLStatement("select count(*) from taxbill where pkid = :b: and "
                                                           "taxbillno = :no: and ifnull(customerid, 0) = :c:")
                                                 .SetInt64("b", bill.Id)
                                                 .SetString("no", bill.Number)
                                                 .SetInt64("c", bill.CustomerId));
        if (same.Eof() || same.AsInt64(0) == 0)
            continue;
        TSQLStatement sql = SalesAsBilledStatement(
            QStringLiteral("where a.taxbillno = :b: and trs.entered <= :last: order by trs.entered, a.transactid"),
            QStringLiteral("main"), earlier);
        sql.SetInt64("b", bill.Id).SetString("last", archive.LastDay);
        std::vector<TSaleAsBilled>& sales = found[bill.Id];
        for (TSaleAsBilled& s : ReadSalesAsBilled(db, sql))
            sales.push_back(std::move(s));
    }
    return true;
}

// Each sale once, by date: left out where two archives hold it apart.
std::vector<TSaleAsBilled> onceEach(std::vector<TSaleAsBilled> sales)
{
    std::stable_sort(sales.begin(), sales.end(),
                     [](const TSaleAsBilled& a, const TSaleAsBilled& b) { return a.TransactId < b.TransactId; });
    std::vector<TSaleAsBilled> once;
    for (size_t i = 0; i < sales.size();) {
        size_t j = i + 1;
        bool alike = true;
        for (; j < sales.size() && sales[j].TransactId == sales[i].TransactId; ++j)
            alike = alike && sales[j].SameAsBilled(sales[i]);
        if (alike)
            once.push_back(sales[i]);
        i = j;
    }
    std::stable_sort(once.begin(), once.end(), [](const TSaleAsBilled& a, const TSaleAsBilled& b) {
        return std::pair(a.Entered, a.TransactId) < std::pair(b.Entered, b.TransactId);
    });
    return once;
}

} // namespace

TClosedBillSales FindClosedBillSales(Database& place, const QString& placeFolder, const std::vector<TBillToFind>& bills)
{
    TClosedBillSales out;
    for (const MonthArchive& archive : monthArchives(placeFolder)) {
        try {
            if (readArchive(place, archive, bills, out.Sales))
                out.LatestClosedDay = std::max(out.LatestClosedDay, archive.LastDay);
        } catch (const std::exception& e) {
            // Moved, unreadable or no place's file: what it held cannot be known here.
            qWarning("closed sales not read from %s: %s", qUtf8Printable(archive.File), e.what());
        }
    }
    for (auto& [bill, sales] : out.Sales)
        sales = onceEach(std::move(sales));
    return out;
}
