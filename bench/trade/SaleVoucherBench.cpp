// The sale voucher on a copy of the generated business place: opening a stored 200-line voucher
// through the voucher document against the bare statements that read the same rows; the window
// opened on it (absolute); a scan from key press to the line shown (median and p95).

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "trade/SaleEditor.h"
#include "trade/rules/VoucherDocument.h"

#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Notifier.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const int kLines = 200;
// BENCH_ROUNDS counts only when it is a positive number; unset, unreadable, zero or negative
// values give 30.
const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 30;

// Reads every column of every row, as a loader that keeps them would.
int stepAll(sqlite3_stmt* s)
{
    int rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        // Text becomes a QString and every other value a double, so the bare figure includes
        // decoding and not just stepping.
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            if (sqlite3_column_type(s, c) == SQLITE_TEXT)
                (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
            else
                (void)sqlite3_column_double(s, c);
        ++rows;
    }
    // Without the reset the next sqlite3_bind_int64 on this statement would be refused.
    sqlite3_reset(s);
    return rows;
}

// The yardstick for TVoucherDocument::Load: the voucher's head, its goods lines and its payments,
// each read by a plain statement. The statements are prepared once and run many times, so
// preparing is not part of the timed rounds.
struct BareLoad
{
    sqlite3* db;
    std::vector<sqlite3_stmt*> statements;

    explicit BareLoad(sqlite3* handle) : db(handle)
    {
        // All three take the voucher's id as ?1, which lets run bind them in one loop.
        for (const char* sql : {
                 "select t.pkid, t.entered, t.transacttype, t.busipartid, t.inchargeid, t.remark, s.itemprice, s.tax, "
                 "s.salecost, s.discount, s.cardfee, s.taxtype, s.taxrate, s.taxbillno, s.invoiceno, s.remark, "
                 "b.shortname, e.fullname from ((transactlog t inner join sale s on s.transactid = t.pkid) left join "
                 "busipart b on b.pkid = t.busipartid) left join employee e on e.pkid = t.inchargeid where t.pkid=?1",
                 "select a.*, -st.stockfactor*a.quantityout as quantity, b.itemname, b.subitemname, b.shortname, "
                 "b.stockunit, st.stockfactor, st.pricefactor from (inventorytrack a left join item b on "
                 "b.pkid=a.itemid) left join saletype st on a.invtype2=st.saletype where a.transactid=?1 order by "
                 "a.itemno",
                 "select pkid, transactid, transactdate, transacttype, busipartid, amount, refid, refid2, opposite from "
                 "payment where transactid=?1",
             }) {
            sqlite3_stmt* s = nullptr;
            // The persistent flag tells SQLite that the statement will be kept and reused for
            // long.
            if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
                std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            statements.push_back(s);
        }
    }
    ~BareLoad()
    {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
    }
    // Returns the rows of all three statements together, head and payments included, so a full
    // voucher gives more than kLines and the caller tests for a minimum.
    int run(int64_t id)
    {
        int rows = 0;
        for (sqlite3_stmt* s : statements) {
            sqlite3_bind_int64(s, 1, id);
            rows += stepAll(s);
        }
        return rows;
    }
};

// Stores the voucher that is opened in the timed rounds and returns its id. The fixed seed repeats
// the same sequence on each run, so the same items give the same voucher. items must not be empty,
// as its size is the divisor that picks an item.
int64_t storeVoucher(const std::vector<int64_t>& items, int64_t partner, int64_t bankbook)
{
    std::mt19937_64 rng(11);
    TVoucherDocument doc(kSaleVoucher, QDate(2027, 2, 1));
    doc.SetPartner(partner);
    doc.SetTax(1, Money::fromInt(10));
    for (int l = 0; l < kLines; ++l) {
        TVoucherLine line;
        line.ItemId = items[size_t(rng() % items.size())];
        // Quantities run from 1 to 9 and unit prices from (100 + 0) * 10 = 1000 to (100 + 4999) *
        // 10 = 50990.
        line.Quantity = Money::fromInt(int64_t(1 + rng() % 9));
        line.UnitPrice = Money::fromInt(int64_t(100 + rng() % 5000) * 10);
        line.PriceType = QStringLiteral("소매가");
        line.LineType = QStringLiteral("매출");
        doc.AddLine(line);
    }
    // Two settlements, one in cash and one to a bankbook, go with the goods, so that a loader has
    // more to read than the lines.
    TSettlementLine cash;
    cash.Kind = kCashIn;
    cash.Amount = Money::fromInt(10000);
    doc.AddSettlement(cash);
    TSettlementLine bank;
    bank.Kind = kBankIn;
    bank.Amount = Money::fromInt(5000);
    bank.RefId = bankbook;
    doc.AddSettlement(bank);
    doc.Save();
    // Asked for after Save, since the document starts as a new voucher.
    return doc.TransactId();
}

} // namespace

// The exit code tells which check failed: 1 a bare statement that cannot be prepared, 2 a loaded
// document without exactly 200 lines, 3 too few bare rows, 4 a scan that did not add exactly one
// line.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the copy is opened and a window is shown, so that whatever reads this name finds
    // the temporary folder.
    CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
    Database db;
    OpenWholeWonCopy(db, dir.path());
    NullProgress quiet;

    std::vector<int64_t> items;
    // The order matters: storeVoucher picks items by position, so a fixed order keeps its voucher
    // the same between runs.
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from item order by pkid")); !ds.Eof(); ds.Next())
        items.push_back(ds.AsInt64(0));
    // The lowest id whose role is not purely that of a supplier, since the voucher is a sale.
    const int64_t partner =
        QueryInteger(TSQLStatement("select min(pkid) from busipart where partnerroll<>:r:").SetString("r", QStringLiteral("매입처")));
    // min over an empty table is NULL; the 0 stands in when there is no bankbook.
    const int64_t bankbook = QueryIntegerDef(TSQLStatement("select min(pkid) from bankbook"), 0);
    const int64_t id = storeVoucher(items, partner, bankbook);

    BareLoad bare(db.Handle());
    std::vector<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(TimeMs([&] {
            const TVoucherDocument doc = TVoucherDocument::Load(id);
            if (doc.Lines().size() != size_t(kLines))
                std::exit(2);
        }));
        reference.push_back(TimeMs([&] {
            if (bare.run(id) < kLines)
                std::exit(3);
        }));
    }
    const double o = Median(ours), b = Median(reference);
    PrintMs("sale_open_200_lines_document", o);
    PrintMs("sale_open_200_lines_bare_sql", b);
    PrintRatio("sale_open_200_lines_vs_bare", o / b);

    std::vector<double> window;
    // A third of the rounds but at least five: 30 gives 10, while BENCH_ROUNDS=6 would give 2 and
    // is raised to 5.
    for (int round = 0; round < std::max(5, kRounds / 3); ++round)
        window.push_back(TimeMs([&] {
            TfrmSaleEditor* w = ShowSaleEditor(id);
            QCoreApplication::processEvents();
            // Set before close, so that no question about the voucher can hold up the run.
            w->CloseWithoutAsking = true;
            w->close();
            // Deferred deletes are sent by hand because no event loop runs here; a closed window
            // that deletes itself is gone before the next round, and this time counts too.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
    PrintMs("sale_window_open_200_lines", Median(window));

    // One scan from the key press to the line in the grid, on a new voucher without a partner.
    {
        std::vector<QString> codes;
        // The condition drops NULL barcodes as well as empty ones, as a comparison with NULL is
        // not true in SQL.
        for (DataSet ds = OpenDataSet(TSQLStatement("select barcode from item where barcode<>'' order by pkid limit 500"));
             !ds.Eof(); ds.Next())
            codes.push_back(ds.AsString(0));
        // Without a single barcode the two scan figures are left out and the bench still succeeds.
        if (!codes.empty()) {
            TfrmSaleEditor* w = ShowSaleEditor(0);
            w->eItemBarcode->setFocus();
            std::vector<double> scans;
            const int count = 200;
            for (int i = 0; i < count; ++i) {
                // With fewer than 200 codes the list starts over, so a code can come twice; the
                // check below still expects a new line for each scan.
                const QString& code = codes[size_t(i) % codes.size()];
                const size_t before = w->Document().Lines().size();
                scans.push_back(TimeMs([&] {
                    QTest::keyClicks(w->eItemBarcode, code);
                    QTest::keyClick(w->eItemBarcode, Qt::Key_Return);
                    // Handles the pending events inside the timing, so the work they bring is
                    // counted with the scan.
                    QCoreApplication::processEvents();
                }));
                if (w->Document().Lines().size() != before + 1)
                    std::exit(4);
            }
            // After sorting 200 times, index 100 is taken as the median and index 200 * 95 / 100 =
            // 190 as the 95th percentile.
            std::sort(scans.begin(), scans.end());
            PrintMs("sale_scan_key_to_line_median", scans[scans.size() / 2]);
            PrintMs("sale_scan_key_to_line_p95", scans[scans.size() * 95 / 100]);
            w->CloseWithoutAsking = true;
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The shared connection is cleared before the database behind it is closed.
    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
