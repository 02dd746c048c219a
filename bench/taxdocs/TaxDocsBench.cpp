// Tax bills on a business place holding 100,000 of them (a year of 2024, a few hundred a day,
// numbered month by month):
// - the next serial of a month, read through the number index (µs per call), and the same
//   answer taken the long way, as a scan of the month's numbers (ours ÷ scan);
// - a save that allocates its serial and stores the bill in one transaction (µs per bill);
// - the tax-bill list of a period holding 10,000 bills, read and sorted, against its bare query
//   read as the list reads it: the keys and the amounts as numbers, the texts into UTF-16
//   (ours ÷ bare);
// - a header click on that list in its window: its 10,000 rows, as opened (by date and number),
//   sorted by the partner's name as the window does it (the rows sorted, the grid told, the
//   focused bill found again), against a plain stable sort of the same rows by name, date and
//   number (ours ÷ bare);
// - a remark saved on a bill built from 500 sales that none of them changed, as the window saves it
//   (the bill reopened with its sale list and what it covers, the one rule, the save that checks its
//   sales and writes the bill's row), against the bare statements of the same reopen and save: the
//   bill's row and its sale list with their first lines read, the row updated (ours ÷ bare).

#include "taxdocs/PublishTaxBill.h"
#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillFromSales.h"
#include "taxdocs/rules/TaxBillList.h"

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Schema.h"
#include "shell/common/GridLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBills = 100000;

void fillBills(Database& db)
{
    Transaction t(db);
    const QDate first(2024, 1, 1);
    const int days = first.daysTo(QDate(2024, 12, 31)) + 1;
    int sequence = 0;
    int month = 0;
    for (int i = 0; i < kBills; ++i) {
        const QDate day = first.addDays(qint64(i) * days / kBills);
        if (day.month() != month) {
            month = day.month();
            sequence = 0;
        }
        ++sequence;
        ExecSQL(db, TSQLStatement("insert into taxbill (taxbillno, published, pubtype, customerid, rname, "
                                  "supplyprice, tax, totalprice) values (:n:, :p:, 0, :c:, :r:, :s:, :t:, :g:)")
                        .SetString("n", day.toString(QStringLiteral("yyyy-MM-")) + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0')))
                        .SetString("p", day.toString(QStringLiteral("yyyy-MM-dd")))
                        .SetInt64("c", 1 + i % 2000)
                        .SetString("r", QStringLiteral("거래처%1 주식회사").arg(i % 2000))
                        .SetMoney("s", Money::fromInt(10000 + (i * 37) % 900000))
                        .SetMoney("t", Money::fromInt(1000 + (i * 37) % 90000))
                        .SetMoney("g", Money::fromInt(11000 + (i * 37) % 990000)));
    }
    t.Commit();
}

constexpr int kBilledSales = 500;
constexpr int64_t kBilledCustomer = 900001;

// 500 sales of one customer in June 2025, two lines each, ticked on one bill from sales.
int64_t billOfSales(Database& db)
{
    {
        Transaction t(db);
        db.ExecScript("insert into item (pkid, alias, itemname, subitemname, shortname) values "
                      "(900001, 'B1', '볼트', 'M8', ''), (900002, 'N1', '너트', 'M6', '')");
        ExecSQL(db, TSQLStatement("insert into busipart (pkid, alias, shortname, legalname, partnerroll) values "
                                  "(:c:, 'C1', '한빛', '(주)한빛', '매출처')")
                        .SetInt64("c", kBilledCustomer));
        for (int i = 0; i < kBilledSales; ++i) {
            const QString day = QDate(2025, 6, 1 + i % 30).toString(QStringLiteral("yyyy-MM-dd"));
            const int64_t id = ExecInsert(
                db, TSQLStatement("insert into transactlog (entered, transacttype, busipartid, revision) values (:d:, "
                                  "10, :c:, 1)")
                        .SetString("d", day)
                        .SetInt64("c", kBilledCustomer));
            ExecSQL(db, TSQLStatement("insert into sale (transactid, taxtype, taxrate, itemprice, tax) values (:t:, 1, "
                                      "10, :s:, :x:)")
                            .SetInt64("t", id)
                            .SetMoney("s", Money::fromInt(3000 + i))
                            .SetMoney("x", Money::fromInt(300)));
            for (int line = 1; line <= 2; ++line)
                ExecSQL(db, TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, "
                                          "invtype, invtype2, quantityout, unitprice, supplyprice, tax) values (:d:, :t:, "
                                          ":n:, :i:, '매출', '매출', 1, :p:, :p:, 150)")
                                .SetString("d", day)
                                .SetInt64("t", id)
                                .SetInt64("n", line)
                                .SetInt64("i", 900000 + line)
                                .SetMoney("p", Money::fromInt(line == 1 ? 1500 + i : 1500)));
        }
        t.Commit();
    }
    TTaxBill bill;
    bill.Published = QStringLiteral("2025-06-30");
    bill.PubType = kPubFromSales;
    bill.ItemType = kItemsPerSale;
    bill.CustomerId = kBilledCustomer;
    bill.SaleDate1 = QStringLiteral("2025-06-01");
    bill.SaleDate2 = QStringLiteral("2025-06-30");
    bill.TaxType1 = kVatAdded;
    bill.TaxType2 = kVatIncluded;
    TTaxBillFromSalesChoice c;
    c.Listed = LoadTaxBillSales(db, kBilledCustomer, QDate(2025, 6, 1), QDate(2025, 6, 30), kVatAdded, kVatIncluded, 0);
    for (TTaxBillSale& sale : c.Listed)
        sale.Checked = true;
    c.ListRead = true;
    c.CustomerId = kBilledCustomer;
    c.From = QDate(2025, 6, 1);
    c.To = QDate(2025, 6, 30);
    c.VatTo = kVatIncluded;
    c.ItemType = kItemsPerSale;
    const TTaxBillFromSales built = SavedTaxBillFromSales(c);
    bill.Items = built.Lines.Items;
    bill.SupplyPrice = RoundWholeWon(built.Lines.SupplyTotal);
    bill.Tax = RoundWholeWon(built.Lines.TaxTotal);
    bill.TotalPrice = bill.SupplyPrice + bill.Tax;
    TTaxBillSaveOptions options;
    options.AllocateNumber = true;
    options.LinkedSales = built.Links;
    SaveTaxBill(db, bill, options);
    return bill.PKId;
}

// A remark saved as the window saves a bill it reopened and saves from its first page: the bill read,
// then, at the save, what it covers and its sale list, the rule, and the save. False when the rule
// would build the bill again (the figure would not be the one it names).
bool remarkSaved(Database& db, int64_t id, const QString& remark)
{
    TTaxBill bill = LoadTaxBill(db, id);
    TTaxBillFromSalesChoice c;
    c.Cover = LoadTaxBillCover(db, id);
    c.Listed = LoadTaxBillSales(db, bill.CustomerId, QDate(2025, 6, 1), QDate(2025, 6, 30), bill.TaxType1,
                                bill.TaxType2, id);
    c.Stored = &bill;
    c.ListRead = true;
    c.CustomerId = bill.CustomerId;
    c.From = QDate(2025, 6, 1);
    c.To = QDate(2025, 6, 30);
    c.VatFrom = bill.TaxType1;
    c.VatTo = bill.TaxType2;
    c.ItemType = bill.ItemType;
    const TTaxBillFromSales saved = SavedTaxBillFromSales(c);
    if (!saved.KeepsStored)
        return false;
    bill.Remark = remark;
    TTaxBillSaveOptions options;
    options.KeptSales = saved.Links;
    options.CoveredSales = LinkedNow(c.Cover);
    SaveTaxBill(db, bill, options);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
    Database db;
    db.Open(dir.path() + QStringLiteral("/default.mdb"), OpenMode::Shared, true);
    CreateSchema(db);
    WriteTemplateRows(db);
    SetDBConnection(&db);
    fillBills(db);
    ExecSQL(db, TSQLStatement("analyze"));

    // Serial of a month with about 8,300 bills.
    const QString month = QStringLiteral("2024-07");
    QString next;
    constexpr int kCalls = 2000;
    const double probeUs = BestMs(5, [&] {
        for (int i = 0; i < kCalls; ++i)
            next = NextTaxBillNo(db, month);
    }) * 1000.0 / kCalls;
    const TSQLStatement scan("select max(cast(substr(taxbillno,9,4) as integer))+1 from taxbill "
                             "where substr(taxbillno,1,7) = :m:");
    int64_t scanned = 0;
    const double scanUs = BestMs(3, [&] {
        for (int i = 0; i < 50; ++i)
            scanned = QueryInteger(db, TSQLStatement(scan).SetString("m", month));
    }) * 1000.0 / 50;
    std::printf("next serial of %s: %s (scan gives %04lld)\n", qPrintable(month), qPrintable(next),
                static_cast<long long>(scanned));
    PrintValue("taxbill_next_serial", probeUs, "us");
    PrintNotBar("taxbill_next_serial_vs_month_scan", probeUs / scanUs, 3);

    // Saves that allocate: each one its own immediate transaction, as two workstations would.
    constexpr int kSaves = 200;
    const double saveMs = TimeMs([&] {
        for (int i = 0; i < kSaves; ++i) {
            TTaxBill b;
            b.Published = QStringLiteral("2025-01-15");
            b.SupplyPrice = Money::fromInt(1000);
            SaveTaxBill(db, b, {true, std::nullopt});
        }
    });
    PrintValue("taxbill_save_with_serial", saveMs * 1000.0 / kSaves, "us");

    // The list of the first 10,000 bills of the year.
    const QDate from(2024, 1, 1);
    const QDate to = QDate::fromString(
        QueryString(db, TSQLStatement("select published from taxbill order by published, taxbillno limit 1 offset 9999")),
        QStringLiteral("yyyy-MM-dd"));
    const TSQLStatement bare = TSQLStatement(
        "select pkid, taxbillno, published, customerid, rorn, rname, supplyprice, tax, totalprice from taxbill "
        "where (published >= :f: and published <= :t:) order by published, taxbillno")
                                   .SetString("f", from.toString(QStringLiteral("yyyy-MM-dd")))
                                   .SetString("t", to.toString(QStringLiteral("yyyy-MM-dd")));
    size_t rows = 0;
    int bareRows = 0;
    const auto [oursMs, bareMs] = BestMsTakingTurns(
        15,
        [&] {
            std::vector<TTaxBillListRow> list = LoadTaxBillList(db, from, to, 0);
            SortTaxBillList(list, QStringLiteral("taxbillno"), false);
            rows = list.size();
        },
        [&] {
            int n = 0;
            qsizetype sink = 0;
            for (DataSet ds = OpenDataSet(db, bare); !ds.Eof(); ds.Next(), ++n) {
                sink += qsizetype(ds.AsInt64(0) + ds.AsInt64(3));
                for (int c : {1, 2, 4, 5})
                    sink += ds.AsString(c).size();
                for (int c : {6, 7, 8})
                    sink += qsizetype(ds.AsMoney(c).raw());
            }
            bareRows = sink == -1 ? -1 : n;
        });
    std::printf("list rows: %zu (bare %d), ours %.2f ms, bare %.2f ms\n", rows, bareRows, oursMs, bareMs);
    PrintRatio("taxbill_list_10000_vs_typed_read", oursMs / bareMs);

    // The click in the window, on the list as opened with a bill in the middle focused; the list
    // is read again, untimed, before each click. The bare sort starts from the rows as opened,
    // copied untimed. The two take turns.
    auto* window = new TfrmPublishTaxBill;
    window->show();
    QCoreApplication::processEvents(); // the window's own first reading, of this month
    window->DateFrom = from;
    window->DateTo = to;
    QHeaderView* header = window->VT->horizontalHeader();
    const int nameColumn = FindFieldColumn(window->Model, QStringLiteral("rname"));
    const std::vector<TTaxBillListRow> opened = LoadTaxBillList(db, from, to, 0);
    const int64_t focused = opened[opened.size() / 2].PKId;
    std::vector<TTaxBillListRow> bareSorted;
    double clickMs = 1e300, bareSortMs = 1e300;
    for (int i = 0; i < 15; ++i) {
        window->SortField = QStringLiteral("taxbillno");
        window->SortAscending = false;
        window->LoadList();
        const std::vector<TTaxBillListRow>& shown = window->Model->Rows();
        const auto at = std::find_if(shown.begin(), shown.end(),
                                     [focused](const TTaxBillListRow& r) { return r.PKId == focused; });
        window->VT->setCurrentIndex(window->Model->index(int(at - shown.begin()), 0));
        QCoreApplication::processEvents();
        clickMs = std::min(clickMs, TimeMs([&] { emit header->sectionClicked(nameColumn); }));
        if (window->FocusedId() != focused) {
            std::fprintf(stderr, "the click lost the focused bill\n");
            return 1;
        }
        bareSorted = opened;
        bareSortMs = std::min(bareSortMs, TimeMs([&] {
            std::stable_sort(bareSorted.begin(), bareSorted.end(), [](const TTaxBillListRow& a, const TTaxBillListRow& b) {
                int c = a.RName.compare(b.RName);
                if (c == 0)
                    c = a.Published.compare(b.Published);
                if (c == 0)
                    c = a.TaxBillNo.compare(b.TaxBillNo);
                return c < 0;
            });
        }));
    }
    const std::vector<TTaxBillListRow>& sorted = window->Model->Rows();
    if (!std::equal(sorted.begin(), sorted.end(), bareSorted.begin(), bareSorted.end(),
                    [](const TTaxBillListRow& a, const TTaxBillListRow& b) { return a.PKId == b.PKId; })) {
        std::fprintf(stderr, "the sorts disagree\n");
        return 1;
    }
    std::printf("list sorted by name: %zu rows, the click %.2f ms, bare sort %.2f ms\n", sorted.size(), clickMs,
                bareSortMs);
    PrintRatio("taxbill_list_10000_click_by_name_vs_bare_sort", clickMs / bareSortMs);
    window->close();
    QCoreApplication::processEvents();

    // A remark on a bill of 500 sales, none changed: ours, and the bare reopen and save.
    const int64_t billed = billOfSales(db);
    BareStatements bareSave(db.Handle());
    sqlite3_stmt* readBill = bareSave.Prepare("select * from taxbill where pkid = ?1");
    sqlite3_stmt* readList = bareSave.Prepare(
        "select trs.entered, a.transactid, a.itemprice, a.tax, a.taxbillno, b.itemname, b.subitemname, b.shortname, "
        "(select count(*) from inventorytrack c where c.transactid = a.transactid) from sale a inner join transactlog "
        "trs on trs.pkid = a.transactid left join inventorytrack f on f.pkid = (select g.pkid from inventorytrack g "
        "where g.transactid = a.transactid order by g.itemno, g.pkid limit 1) left join item b on b.pkid = f.itemid "
        "where trs.busipartid = ?2 and trs.entered >= '2025-06-01' and trs.entered <= '2025-06-30' and a.taxtype >= 1 "
        "and a.taxtype <= 2 and (coalesce(a.taxbillno, 0) = 0 or a.taxbillno = ?1) order by trs.entered, a.transactid");
    sqlite3_stmt* begin = bareSave.Prepare("begin immediate");
    sqlite3_stmt* update =
        bareSave.Prepare("update taxbill set remark = ?2, revision = revision + 1 where pkid = ?1 and revision = ?3");
    sqlite3_stmt* commit = bareSave.Prepare("commit");
    const auto readAll = [](sqlite3_stmt* st) {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    (void)QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                            sqlite3_column_bytes(st, c));
                else
                    (void)sqlite3_column_double(st, c);
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(st)));
            std::exit(2);
        }
        sqlite3_reset(st);
    };
    int turn = 0;
    bool kept = true;
    const auto [remarkMs, bareRemarkMs] = BestMsTakingTurns(
        15,
        [&] { kept = remarkSaved(db, billed, QStringLiteral("비고 %1").arg(++turn)) && kept; },
        [&] {
            sqlite3_bind_int64(readBill, 1, billed);
            readAll(readBill);
            sqlite3_bind_int64(readList, 1, billed);
            sqlite3_bind_int64(readList, 2, kBilledCustomer);
            readAll(readList);
            BareRun(begin);
            const int64_t revision = QueryInteger(db, TSQLStatement("select revision from taxbill where pkid = :p:")
                                                          .SetInt64("p", billed));
            sqlite3_bind_int64(update, 1, billed);
            BindText(update, 2, QStringLiteral("비고 %1").arg(++turn));
            sqlite3_bind_int64(update, 3, revision);
            BareRun(update);
            BareRun(commit);
        });
    if (!kept) {
        std::fprintf(stderr, "the remark built the bill again\n");
        return 1;
    }
    std::printf("remark on a bill of %d sales: ours %.2f ms, bare %.2f ms\n", kBilledSales, remarkMs, bareRemarkMs);
    PrintRatio("taxbill_from_500_sales_remark_save_vs_bare", remarkMs / bareRemarkMs);
    SetDBConnection(nullptr);
    return 0;
}
