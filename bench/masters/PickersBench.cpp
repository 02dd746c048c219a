// The pickers and the partner list on the generated business place, each against the bare
// statement that reads the same rows:
// - a silent reload by id (the report conditions and editors do it for every bound);
// - the partner picker's search over every partner, with and without a find text;
// - the barcode lookup of the voucher editors;
// - opening the partner list's table and sorting it by name;
// - a zip-code search over the shipped file.

#include "masters/BusiPartEditor.h"
#include "masters/MasterTable.h"
#include "masters/Pickers.h"
#include "masters/ZipCode.h"

#include "BenchPlace.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

template <class F>
double bestMs(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

void print(const char* name, double ms)
{
    std::printf("%s: %.3f ms\n", name, ms);
}

void ratio(const char* name, double reference, double ours)
{
    std::printf("%s: %.2fx\n", name, ours > 0 ? reference / ours : 0.0);
}

int countRows(const TSQLStatement& sql)
{
    int n = 0;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString folder = BenchBusinessPlace();
    Database db;
    db.Open(folder + QStringLiteral("/default.mdb"), OpenMode::Shared);
    SetDBConnection(&db);

    const int64_t id = QueryInteger(TSQLStatement("select max(pkid) from busipart"));
    const int partners = int(QueryInteger(TSQLStatement("select count(*) from busipart")));
    std::printf("partners: %d rows\n", partners);
    ExecSQL(TSQLStatement("update busipart set barcode = 'BENCH-1' where pkid = :id:").SetInt64("id", id));

    // Reload by id.
    const double reloadRef = bestMs(200, [&] {
        DataSet ds = OpenDataSet(TSQLStatement("select * from busipart where pkid = :id:").SetInt64("id", id));
        (void)ReadBusiPartRecord(ds);
    });
    const double reload = bestMs(200, [&] {
        TBusiPartRecord r;
        SelectBusiPart(QString(), PickerFilter::ById(id), QString(), false, r);
    });
    print("picker_reload_by_id_reference", reloadRef);
    print("picker_reload_by_id", reload);
    ratio("picker_reload_by_id_vs_reference", reloadRef, reload);

    // The search over every partner, as the dialog opens with no find text, and with one.
    const double allRef = bestMs(5, [] { countRows(TSQLStatement("select * from busipart order by alias")); });
    const double all = bestMs(5, [] {
        PickerQuery q(PickerKind::BusiPart, PickerFilter::NotSupplier(), QString());
        q.Open();
    });
    print("picker_open_all_reference", allRef);
    print("picker_open_all", all);
    ratio("picker_open_all_vs_reference", allRef, all);
    const double wordRef = bestMs(5, [] {
        countRows(TSQLStatement("select * from busipart where shortname like '%1%' order by alias"));
    });
    const double word = bestMs(5, [] {
        PickerQuery q(PickerKind::BusiPart, {}, QStringLiteral("1"));
        q.Open();
    });
    print("picker_search_reference", wordRef);
    print("picker_search", word);
    ratio("picker_search_vs_reference", wordRef, word);

    // Barcode lookup.
    const double barcodeRef = bestMs(200, [] {
        countRows(TSQLStatement("select * from busipart where barcode = :b:").SetString("b", QStringLiteral("BENCH-1")));
    });
    const double barcode = bestMs(200, [] {
        TBusiPartRecord r;
        SelectBusiPartByBarcode(PickerFilter::NotSupplier(), QStringLiteral("bench-1"), r);
    });
    print("barcode_lookup_reference", barcodeRef);
    print("barcode_lookup", barcode);
    ratio("barcode_lookup_vs_reference", barcodeRef, barcode);

    // The partner list's table.
    const double listRef = bestMs(5, [] {
        countRows(TSQLStatement("select b.*, e.fullname as inchargename from busipart b left join employee e on "
                                "e.pkid = b.inchargeid order by b.pkid"));
    });
    TMasterTable table(BusiPartTableSpec());
    const double list = bestMs(5, [&] {
        table.Close();
        table.Open();
        table.SetSort(QStringLiteral("alias"), false);
    });
    const double sort = bestMs(5, [&] { table.SetSort(QStringLiteral("shortname"), true); });
    print("partner_list_open_reference", listRef);
    print("partner_list_open", list);
    ratio("partner_list_open_vs_reference", listRef, list);
    print("partner_list_sort_by_name", sort);

    // Zip codes: the file read once, then each search filters in memory.
    std::vector<TZipCodeRow> rows;
    const double zipRead = bestMs(5, [&] { rows = ReadZipCodes(ZipCodeFile()); });
    const double zipSearch = bestMs(50, [&] {
        const QStringList words = SplitSearchWords(QStringLiteral("서울특별시 강남구 역삼"));
        int n = 0;
        for (const TZipCodeRow& r : rows)
            n += MatchesSearchWords(r, words) ? 1 : 0;
        (void)n;
    });
    print("zipcode_read", zipRead);
    print("zipcode_search", zipSearch);

    SetDBConnection(nullptr);
    return 0;
}
