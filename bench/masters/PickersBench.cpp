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
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

namespace {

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
    OpenBenchPlace(db, folder);

    const int64_t id = QueryInteger(TSQLStatement("select max(pkid) from busipart"));
    const int partners = int(QueryInteger(TSQLStatement("select count(*) from busipart")));
    std::printf("partners: %d rows\n", partners);
    ExecSQL(TSQLStatement("update busipart set barcode = 'BENCH-1' where pkid = :id:").SetInt64("id", id));

    // Reload by id.
    const double reloadRef = BestMs(200, [&] {
        DataSet ds = OpenDataSet(TSQLStatement("select * from busipart where pkid = :id:").SetInt64("id", id));
        (void)ReadBusiPartRecord(ds);
    });
    const double reload = BestMs(200, [&] {
        TBusiPartRecord r;
        SelectBusiPart(QString(), PickerFilter::ById(id), QString(), false, r);
    });
    PrintMs("picker_reload_by_id_reference", reloadRef, 3);
    PrintMs("picker_reload_by_id", reload, 3);
    PrintRatio("picker_reload_by_id_vs_reference", Speedup(reloadRef, reload));

    // The search over every partner, as the dialog opens with no find text, and with one.
    const double allRef = BestMs(5, [] { countRows(TSQLStatement("select * from busipart order by alias")); });
    const double all = BestMs(5, [] {
        PickerQuery q(PickerKind::BusiPart, PickerFilter::NotSupplier(), QString());
        q.Open();
    });
    PrintMs("picker_open_all_reference", allRef, 3);
    PrintMs("picker_open_all", all, 3);
    PrintRatio("picker_open_all_vs_reference", Speedup(allRef, all));
    const double wordRef = BestMs(5, [] {
        countRows(TSQLStatement("select * from busipart where shortname like '%1%' order by alias"));
    });
    const double word = BestMs(5, [] {
        PickerQuery q(PickerKind::BusiPart, {}, QStringLiteral("1"));
        q.Open();
    });
    PrintMs("picker_search_reference", wordRef, 3);
    PrintMs("picker_search", word, 3);
    PrintRatio("picker_search_vs_reference", Speedup(wordRef, word));

    // Barcode lookup.
    const double barcodeRef = BestMs(200, [] {
        countRows(TSQLStatement("select * from busipart where barcode = :b:").SetString("b", QStringLiteral("BENCH-1")));
    });
    const double barcode = BestMs(200, [] {
        TBusiPartRecord r;
        SelectBusiPartByBarcode(PickerFilter::NotSupplier(), QStringLiteral("bench-1"), r);
    });
    PrintMs("barcode_lookup_reference", barcodeRef, 3);
    PrintMs("barcode_lookup", barcode, 3);
    PrintRatio("barcode_lookup_vs_reference", Speedup(barcodeRef, barcode));

    // The partner list's table.
    const double listRef = BestMs(5, [] {
        countRows(TSQLStatement("select b.*, e.fullname as inchargename from busipart b left join employee e on "
                                "e.pkid = b.inchargeid order by b.pkid"));
    });
    TMasterTable table(BusiPartTableSpec());
    const double list = BestMs(5, [&] {
        table.Close();
        table.Open();
        table.SetSort(QStringLiteral("alias"), false);
    });
    const double sort = BestMs(5, [&] { table.SetSort(QStringLiteral("shortname"), true); });
    PrintMs("partner_list_open_reference", listRef, 3);
    PrintMs("partner_list_open", list, 3);
    PrintRatio("partner_list_open_vs_reference", Speedup(listRef, list));
    PrintMs("partner_list_sort_by_name", sort, 3);

    // Zip codes: the file read once, then each search filters in memory.
    std::vector<TZipCodeRow> rows;
    const double zipRead = BestMs(5, [&] { rows = ReadZipCodes(ZipCodeFile()); });
    const double zipSearch = BestMs(50, [&] {
        const QStringList words = SplitSearchWords(QStringLiteral("서울특별시 강남구 역삼"));
        int n = 0;
        for (const TZipCodeRow& r : rows)
            n += MatchesSearchWords(r, words) ? 1 : 0;
        (void)n;
    });
    PrintMs("zipcode_read", zipRead, 3);
    PrintMs("zipcode_search", zipSearch, 3);

    SetDBConnection(nullptr);
    return 0;
}
