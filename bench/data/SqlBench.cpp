// The SQL builder and executors against raw sqlite3 on the same rows: 1,000,000 stock lines
// inserted in one transaction, then read back.

#include "data/Dbacc.h"
#include "data/Schema.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// An unset, non-numeric, zero or negative BENCH_ROWS falls back to 1,000,000; the printed names
// keep saying 1m whatever count is used.
const int kRows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 1000000;

struct Line
{
    QString date;
    int transactId;
    int itemNo;
    int itemId;
    Money quantity;
    Money price;
};

Line lineOf(int i)
{
    const int transactId = i / 5 + 1;
    // The day stays within 1 to 28, so each month yields a real date.
    return Line{QStringLiteral("2025-%1-%2").arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
                transactId, i % 5 + 1, 1 + i % 20000, Money::fromInt(1 + i % 7), Money::fromRaw(15000 + i % 997)};
}

QString skeyOf(const Line& l)
{
    // Widened to 64 bits before the addition, since any positive int plus 2147483647 would
    // overflow an int.
    return l.date + QStringLiteral("%1%2")
                        .arg(qint64(l.transactId) + 2147483647, 10, 10, QChar(u'0'))
                        .arg(qint64(l.itemNo) + 2147483647, 10, 10, QChar(u'0'));
}

void freshDatabase(Database& db, const QString& file)
{
    db.Open(file, OpenMode::Exclusive, true);
    CreateSchema(db);
}

// The parameter numbers must keep step with the positions bound in insertRaw, and the columns with
// the list in insertOurs, or the two files stop holding the same rows.
const char* kInsert = "insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                      "pricetype, quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, skey, inouttype, "
                      "stockvaluestate) values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)";

// Inserts rows [from, to) inside the caller's transaction.
double insertOurs(Database& db, int from, int to)
{
    QElapsedTimer t;
    t.start();
    for (int i = from; i < to; ++i) {
        // Making the row is inside the clock here and in insertRaw alike, so it weighs on both
        // sides of the ratio.
        const Line l = lineOf(i);
        const Money supply = l.quantity * l.price;
        // Built anew for each row, so the time covers assembling the text and setting values by
        // name, while insertRaw steps one statement prepared beforehand.
        TSQLStatement s;
        s.Add("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, pricetype,");
        s.Add("  quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, skey, inouttype, stockvaluestate)");
        s.Add("values (:transactdate:, :transactid:, :itemno:, :itemid:, :invtype:, :invtype2:, :pricetype:,");
        s.Add("  :quantityin:, :quantityout:, :unitprice:, :supplyprice:, :tax:, :stockvalue:, :skey:, :inouttype:,");
        s.Add("  :stockvaluestate:)");
        s.SetString(":transactdate:", l.date);
        s.SetInt64(":transactid:", l.transactId);
        s.SetInt64(":itemno:", l.itemNo);
        s.SetInt64(":itemid:", l.itemId);
        s.SetString(":invtype:", QStringLiteral("매입"));
        s.SetString(":invtype2:", QStringLiteral("매입"));
        s.SetString(":pricetype:", QStringLiteral("입고가"));
        s.SetMoney(":quantityin:", l.quantity);
        s.SetMoney(":quantityout:", Money());
        s.SetMoney(":unitprice:", l.price);
        s.SetMoney(":supplyprice:", supply);
        s.SetMoney(":tax:", Money());
        s.SetMoney(":stockvalue:", supply);
        s.SetString(":skey:", skeyOf(l));
        s.SetInt64(":inouttype:", 1);
        s.SetInt64(":stockvaluestate:", 0);
        ExecSQL(db, s);
    }
    return t.nsecsElapsed() / 1e9;
}

void bindText(sqlite3_stmt* st, int pos, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy; u is gone when this function returns,
    // before the statement is stepped.
    sqlite3_bind_text(st, pos, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Expects st to be prepared from kInsert on this same database, and the caller to have begun the
// transaction. Returns seconds, as insertOurs does.
double insertRaw(Database& db, sqlite3_stmt* st, int from, int to)
{
    QElapsedTimer t;
    t.start();
    sqlite3* h = db.Handle();
    for (int i = from; i < to; ++i) {
        const Line l = lineOf(i);
        const Money supply = l.quantity * l.price;
        bindText(st, 1, l.date);
        sqlite3_bind_int64(st, 2, l.transactId);
        sqlite3_bind_int64(st, 3, l.itemNo);
        sqlite3_bind_int64(st, 4, l.itemId);
        bindText(st, 5, QStringLiteral("매입"));
        bindText(st, 6, QStringLiteral("매입"));
        bindText(st, 7, QStringLiteral("입고가"));
        sqlite3_bind_double(st, 8, l.quantity.toDouble());
        sqlite3_bind_double(st, 9, 0.0);
        sqlite3_bind_double(st, 10, l.price.toDouble());
        sqlite3_bind_double(st, 11, supply.toDouble());
        sqlite3_bind_double(st, 12, 0.0);
        sqlite3_bind_double(st, 13, supply.toDouble());
        bindText(st, 14, skeyOf(l));
        sqlite3_bind_int64(st, 15, 1);
        sqlite3_bind_int64(st, 16, 0);
        // A failed row is reported and the loop goes on; the row is then absent from the checksum
        // that main compares.
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(h));
        // The statement must be reset before it can be bound again. Old bindings survive a reset,
        // which does no harm because all sixteen are set for each row.
        sqlite3_reset(st);
    }
    return t.nsecsElapsed() / 1e9;
}

// Both readers fetch by position, so a change of column order must be carried into each. No order
// is asked for, as the sums don't depend on it.
const char* kSelect = "select transactdate, transactid, itemno, itemid, quantityin, unitprice, stockvalue, skey "
                      "from inventorytrack";

// Adds to checksum without clearing it, so the caller passes in a zero value.
double readOurs(Database& db, Money& checksum)
{
    QElapsedTimer t;
    t.start();
    int64_t ids = 0;
    qsizetype textBytes = 0;
    for (DataSet ds = OpenDataSet(db, kSelect); !ds.Eof(); ds.Next()) {
        textBytes += ds.AsString(0).size() + ds.AsString(7).size();
        ids += ds.AsInt64(1) + ds.AsInt64(2) + ds.AsInt64(3);
        checksum += ds.AsMoney(4) + ds.AsMoney(5) + ds.AsMoney(6);
    }
    // Besides catching an empty table, this test gives the id and text totals a use, so fetching
    // those columns isn't work without a result.
    if (ids == 0 || textBytes == 0)
        std::fprintf(stderr, "nothing read\n");
    return t.nsecsElapsed() / 1e9;
}

// Preparing and finalizing the statement count towards the time, as opening the data set does in
// readOurs.
double readRaw(Database& db, Money& checksum)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.Handle(), kSelect, -1, &st, nullptr);
    int64_t ids = 0;
    qsizetype textBytes = 0;
    const auto text = [st](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        textBytes += text(0).size() + text(7).size();
        ids += sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2) + sqlite3_column_int64(st, 3);
        // The columns come back as doubles and are turned into Money one by one before adding, so
        // the sum can be compared exactly with the one from readOurs.
        checksum += Money::fromDouble(sqlite3_column_double(st, 4)) + Money::fromDouble(sqlite3_column_double(st, 5)) +
                    Money::fromDouble(sqlite3_column_double(st, 6));
    }
    sqlite3_finalize(st);
    if (ids == 0 || textBytes == 0)
        std::fprintf(stderr, "nothing read\n");
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the databases, so it is destroyed after them and the folder outlives both.
    QTemporaryDir dir;
    Database ours;
    Database raw;
    freshDatabase(ours, dir.filePath(QStringLiteral("ours.mdb")));
    freshDatabase(raw, dir.filePath(QStringLiteral("raw.mdb")));

    // Both transactions run side by side in slices, so neither side pays alone for the page
    // cache and write-back the other one caused.
    double ourInsert = TimeSeconds([&] { ours.Begin(); });
    double rawInsert = TimeSeconds([&] { raw.Begin(); });
    sqlite3_stmt* rawStmt = nullptr;
    sqlite3_prepare_v2(raw.Handle(), kInsert, -1, &rawStmt, nullptr);
    // With 1,000,000 rows a slice is 50,000. The lower limit of 1 matters below 20 rows, where the
    // division gives 0 and the loop would never advance.
    const int slice = std::max(1, kRows / 20);
    for (int from = 0; from < kRows; from += slice) {
        // Cuts the last slice short when the count doesn't divide evenly: 1,010 rows make slices
        // of 50, the last running from 1,000 to 1,010.
        const int to = std::min(kRows, from + slice);
        ourInsert += insertOurs(ours, from, to);
        rawInsert += insertRaw(raw, rawStmt, from, to);
    }
    sqlite3_finalize(rawStmt);
    // The commit belongs to the cost of inserting, so it is added to the slices' time on both
    // sides.
    ourInsert += TimeSeconds([&] { ours.Commit(); });
    rawInsert += TimeSeconds([&] { raw.Commit(); });
    PrintValue("insert_1m_raw", rawInsert, "s", 3);
    PrintValue("insert_1m_statement", ourInsert, "s", 3);
    PrintRatio("insert_1m_ratio", ourInsert / rawInsert);

    // Both read our file, so the machine's cache holds the same pages for each; the best of
    // three, the two taking turns. The other file holds the same rows (the checksums below).
    Money rawSum, ourSum, otherSum;
    // Larger than any real time, so the first turn always replaces it.
    double rawRead = 1e300, ourRead = 1e300;
    for (int i = 0; i < 3; ++i) {
        // Cleared each turn because the readers add on; otherwise three turns would be set against
        // the single read of the other file.
        rawSum = ourSum = Money();
        rawRead = std::min(rawRead, readRaw(ours, rawSum));
        ourRead = std::min(ourRead, readOurs(ours, ourSum));
    }
    // Not timed: this read only supplies the checksum of the rows insertRaw wrote.
    readRaw(raw, otherSum);
    PrintValue("read_1m_raw", rawRead, "s", 3);
    PrintValue("read_1m_dataset", ourRead, "s", 3);
    PrintRatio("read_1m_ratio", ourRead / rawRead);
    if (rawSum != ourSum || otherSum != ourSum)
        std::fprintf(stderr, "checksums differ: %s %s %s\n", qPrintable(rawSum.toSqlText()),
                     qPrintable(ourSum.toSqlText()), qPrintable(otherSum.toSqlText()));
    // Differing checksums make the exit code 1, so a script notices them even though the figures
    // were printed.
    return rawSum == ourSum && otherSum == ourSum ? 0 : 1;
}
