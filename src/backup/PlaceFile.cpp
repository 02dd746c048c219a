/*
 * Decides whether a file can serve as a business place, using nothing but read-only SQLite
 * queries. CheckPlaceFile goes through fixed stages: open the file, list its tables, compare them
 * with PlaceTables, then read and judge the version mark. The result is set ahead of each stage to
 * what a failure there would mean, so an early return already carries its answer. Version marks
 * are compared as four numbers, and a mark that cannot be split that way is lower than nothing and
 * higher than nothing.
 */
#include "backup/PlaceFile.h"

#include <QFile>

#include <sqlite3.h>

#include <array>
#include <optional>

namespace {

// The four numbers of a version mark "a.b.c.d", or nothing.
std::optional<std::array<qint64, 4>> versionParts(const QString& version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    // Parts after the fourth are ignored: "1.2.3.4.5" reads as 1, 2, 3, 4, while "1.2.3" is no
    // version.
    if (parts.size() < 4)
        return std::nullopt;
    std::array<qint64, 4> out{};
    for (size_t i = 0; i < out.size(); ++i) {
        bool ok = false;
        out[i] = parts[qsizetype(i)].trimmed().toLongLong(&ok);
        // An empty part fails the conversion, so "1..2.3" is refused, as is a negative number.
        if (!ok || out[i] < 0)
            return std::nullopt;
    }
    return out;
}

// Owns the handle. SQLite can hand one back even when opening fails, so it is closed on every
// path; closing null does nothing.
struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
};

struct Statement
{
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
    QString Text(int column) const
    {
        // SQLite's buffer lasts only until the next step or finalize, so the text is copied; a
        // NULL column becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        return text ? QString::fromUtf8(text) : QString();
    }
};

} // namespace

const QStringList& PlaceTables()
{
    // Each name added here turns files without that table into NotAPlace.
    static const QStringList tables{
        QStringLiteral("userinfo"),     QStringLiteral("BusiPart"),       QStringLiteral("Item"),
        QStringLiteral("itemasm"),      QStringLiteral("Employee"),       QStringLiteral("chmod"),
        QStringLiteral("Bankbook"),     QStringLiteral("CreditCard"),     QStringLiteral("inoutaccount"),
        QStringLiteral("quoteref"),     QStringLiteral("option"),         QStringLiteral("ver"),
        QStringLiteral("trstype"),      QStringLiteral("saletype"),       QStringLiteral("purchasetype"),
        QStringLiteral("saleitem"),     QStringLiteral("purchaseitem"),   QStringLiteral("stockvalue"),
        QStringLiteral("pricesearcheach"), QStringLiteral("TransactLog"), QStringLiteral("sale"),
        QStringLiteral("purchase"),     QStringLiteral("inventorytrack"), QStringLiteral("Payment"),
        QStringLiteral("receivepay"),   QStringLiteral("receivepay2"),    QStringLiteral("InOut"),
        QStringLiteral("note"),         QStringLiteral("taxbill"),        QStringLiteral("assemblyitem"),
        QStringLiteral("invadjust"),    QStringLiteral("quote"),          QStringLiteral("quoteitem"),
    };
    return tables;
}

QString CurrentPlaceVersion() { return QStringLiteral(VAULTRO_PLACE_VERSION); }

bool IsPlaceVersionLess(const QString& a, const QString& b)
{
    const auto pa = versionParts(a);
    const auto pb = versionParts(b);
    return pa && pb && *pa < *pb;
}

TPlaceFileCheck CheckPlaceFile(const QString& fileName)
{
    TPlaceFileCheck check;
    Connection c;
    // Read-only also keeps SQLite from creating a missing file. A file that is no database can
    // still pass here, since SQLite reads its content only at the first query.
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return check;
    QStringList tables;
    {
        Statement s;
        if (sqlite3_prepare_v2(c.db, "select name from sqlite_master where type='table'", -1, &s.st, nullptr) !=
            SQLITE_OK)
            return check;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW)
            tables << s.Text(0);
        // A list cut short by a read error must not be judged, or a damaged place would pass for
        // NotAPlace.
        if (rc != SQLITE_DONE)
            return check;
    }
    check.Result = TPlaceFileCheck::NotAPlace;
    for (const QString& table : PlaceTables())
        if (!tables.contains(table, Qt::CaseInsensitive))
            return check;

    // The main program takes a missing or blank mark for the oldest version and upgrades it.
    check.Version = QStringLiteral("0.0.0.0");
    // Provisional: the version checks below can still change it.
    check.Result = TPlaceFileCheck::Place;
    Statement s;
    // This fails when, for example, the ver table has no dbversion column.
    if (sqlite3_prepare_v2(c.db, "select dbversion from [ver]", -1, &s.st, nullptr) != SQLITE_OK) {
        check.Version.clear();
        check.Result = TPlaceFileCheck::UnknownVersion;
        return check;
    }
    if (sqlite3_step(s.st) == SQLITE_ROW && !s.Text(0).trimmed().isEmpty())
        check.Version = s.Text(0);
    if (!versionParts(check.Version))
        check.Result = TPlaceFileCheck::UnknownVersion;
    else if (IsPlaceVersionLess(CurrentPlaceVersion(), check.Version))
        check.Result = TPlaceFileCheck::NewerVersion;
    return check;
}
