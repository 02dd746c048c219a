// Opening a business place with 1,000,000 stock lines (open, version check, key, settings load)
// against opening the same file with raw sqlite3 and running PRAGMA quick_check. The open must
// not scan tables, so ours stays a small fraction of the check.

#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int kRows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 1000000;

void buildPlace(const QString& folder)
{
    Database db;
    db.Open(folder + "/default.mdb", OpenMode::Exclusive, true);
    CreateSchema(db);
    WriteTemplateRows(db);
    db.ExecScript("insert into userinfo (legalname) values ('벤치상사')");
    sqlite3* h = db.Handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                       "pricetype, quantityin, quantityout, unitprice, stockvalue, skey, inouttype, stockvaluestate) "
                       "values (?1, ?2, ?3, ?4, '매출', '매출', '소매가', 0, ?5, ?6, 0, ?7, 3, 0)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
        const int transactId = i / 5 + 1;
        const QByteArray date = QStringLiteral("2025-%1-%2")
                                    .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                    .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                    .toUtf8();
        const QByteArray skey = date + QByteArray::number(qint64(transactId) + 2147483647) +
                                QByteArray::number(qint64(i % 5 + 1) + 2147483647);
        sqlite3_bind_text(st, 1, date.constData(), int(date.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, transactId);
        sqlite3_bind_int(st, 3, i % 5 + 1);
        sqlite3_bind_int(st, 4, 1 + i % 20000);
        sqlite3_bind_int(st, 5, 1 + i % 7);
        sqlite3_bind_double(st, 6, 1500 + i % 997);
        sqlite3_bind_text(st, 7, skey.constData(), int(skey.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark's settings go to a folder of its own, never to the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    buildPlace(dir.path());
    StoreDefaultDatabase(dir.path());

    const auto openPlace = [] {
        const double ms = TimeMs([] {
            if (!OpenDatabase())
                std::fprintf(stderr, "open failed\n");
            LoadSecureMode();
            LoadOptions();
        });
        CloseDatabase();
        return ms;
    };
    openPlace(); // the first open makes the key and the option rows

    std::vector<double> ours;
    for (int i = 0; i < 15; ++i)
        ours.push_back(openPlace());

    const QByteArray file = (dir.path() + "/default.mdb").toUtf8();
    std::vector<double> reference;
    for (int i = 0; i < 3; ++i)
        reference.push_back(TimeMs([&] {
            sqlite3* h = nullptr;
            sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(h, "pragma quick_check", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        }));

    // The check of the file at open, by itself, on a fresh connection as at every open.
    std::vector<double> check;
    for (int i = 0; i < 15; ++i) {
        Database db;
        db.Open(dir.path() + "/default.mdb");
        check.push_back(TimeMs([&] { CheckBusinessDatabase(db); }));
    }

    const double a = Median(ours);
    const double b = Median(reference);
    PrintMs(BenchName("open_company_%d_lines", kRows), a);
    PrintMs(BenchName("raw_open_quick_check_%d_lines", kRows), b);
    PrintNotBar("open_company_vs_quick_check", a / b, 3);
    PrintMs(BenchName("check_business_database_%d_lines", kRows), Median(check), 3);
    return 0;
}
