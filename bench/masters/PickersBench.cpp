// The pickers and the partner list on the generated business place, each against the bare
// statement that reads the same rows and columns, stepped to its end with every value read
// (ours ÷ bare, above 1 is slower):
// - a silent reload by id (the report conditions and editors do it for every bound);
// - the partner picker's search over every partner, with and without a find text;
// - the barcode lookup of the voucher editors;
// - opening the partner list's table and sorting it by name;
// - a zip-code search over the shipped file;
// - the partner list at 4,000 and 8,000 partners and the item list at 40,000 items, each in a
//   process of its own (this program run again with BENCH_PICKERS_LIST set): opened once in the
//   fresh process and again after that list was closed, each against the bare read of the same
//   statement with every value decoded, as the list holds them (and, not a bar, the first open
//   against the statement's first read in the process).

#include "masters/BusiPartRules.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "masters/Pickers.h"
#include "masters/ZipCode.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <cstdio>

namespace {

// The columns the partner picker shows, and its search as plain SQL.
const char* const kPickerColumns = "pkid, alias, shortname, phonenumber, orn, ownername, partnerroll";
const char* const kBareSearch = "ifnull(alias,'') || '|' || ifnull(shortname,'') || '|' || ifnull(phonenumber,'') || "
                                "'|' || ifnull(ownername,'') like :pattern: escape '\\'";

// The master lists measured at sizes past the generated place's, as "table:rows".
const char* const kListPoints[] = {"busipart:4000", "busipart:8000", "item:40000"};

// Copies of the table's own rows, under codes of their own, until it holds `rows`.
void growTable(const QString& table, int rows)
{
    QStringList columns, values;
    for (const ColumnDef& c : FindTable(table)->columns) {
        if (c.name.compare(QStringLiteral("pkid"), Qt::CaseInsensitive) == 0)
            continue;
        columns << c.name;
        values << (c.name.compare(QStringLiteral("alias"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("alias || '-' || :round:")
                       : c.name);
    }
    Transaction tx(DBConnection());
    for (int round = 1;; ++round) {
        const int64_t held = QueryInteger(TSQLStatement(QStringLiteral("select count(*) from %1").arg(table)));
        if (held >= rows)
            break;
        ExecSQL(TSQLStatement(QStringLiteral("insert into %1 (%2) select %3 from %1 order by pkid limit :n:")
                                  .arg(table, columns.join(u", "), values.join(u", ")))
                    .SetInt64("round", round)
                    .SetInt64("n", rows - held));
    }
    tx.Commit();
}

// One list point in this process: the list opened in the fresh process, closed, and opened
// again, against its bare read taken beside it. The list is opened as the window opens it: read,
// then sorted by code.
int measureListPoint(const QString& point)
{
    const QString table = point.section(u':', 0, 0);
    const int rows = point.section(u':', 1, 1).toInt();
    QTemporaryDir dir;
    Database db;
    // As the program does at its start.
    Pieces::ReserveInBackground();
    OpenBenchPlace(db, CopyBenchBusinessPlace(dir.path()));
    growTable(table, rows);
    SettleDisk();
    const TMasterTableSpec spec = table == u"item" ? ItemTableSpec() : BusiPartTableSpec();
    const TSQLStatement bare(spec.Select + QStringLiteral(" order by ") + spec.KeyExpr);
    const char* name = table == u"item" ? "item" : "partner";
    // The statement's first read in this process, which also brings the file's pages in for both.
    int bareRows = 0;
    const double bareFirst = TimeMs([&] { bareRows = ReadRowsAsValues(bare); });

    const auto open = [&spec](std::unique_ptr<TMasterTable>& list) {
        list = std::make_unique<TMasterTable>(spec);
        list->Open();
        list->SetSort(QStringLiteral("alias"), false);
    };
    std::unique_ptr<TMasterTable> list;
    double bareMs = TimeMs([&] { ReadRowsAsValues(bare); });
    const double first = TimeMs([&] { open(list); });
    const int listRows = list->RowCount();
    list.reset();
    double again = 1e300;
    for (int i = 0; i < 5; ++i) {
        bareMs = std::min(bareMs, TimeMs([&] { ReadRowsAsValues(bare); }));
        again = std::min(again, TimeMs([&] { open(list); }));
        list.reset();
    }
    std::printf("%s_list_%d rows: %d (bare %d)\n", name, rows, listRows, bareRows);
    PrintMs(BenchName("%s_list_%d_open_bare_reading_values", name, rows), bareMs, 3);
    PrintMs(BenchName("%s_list_%d_open_bare_first_reading", name, rows), bareFirst, 3);
    PrintMs(BenchName("%s_list_%d_open_first", name, rows), first, 3);
    PrintRatio(BenchName("%s_list_%d_open_first_vs_bare_reading_values", name, rows), first / bareMs);
    PrintNotBar(BenchName("%s_list_%d_open_first_vs_bare_first_reading", name, rows), first / bareFirst);
    PrintMs(BenchName("%s_list_%d_open_again", name, rows), again, 3);
    PrintRatio(BenchName("%s_list_%d_open_again_vs_bare_reading_values", name, rows), again / bareMs);
    SetDBConnection(nullptr);
    return listRows == bareRows && listRows == rows ? 0 : 1;
}

// Each list point in a process of its own, so a first open finds no memory a list before it left.
bool measureListPoints()
{
    for (const char* point : kListPoints) {
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BENCH_PICKERS_LIST"), QString::fromLatin1(point));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            std::fprintf(stderr, "the list point %s failed\n", point);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_PICKERS_LIST"))
        return measureListPoint(qEnvironmentVariable("BENCH_PICKERS_LIST"));
    // A private copy: a partner's barcode is written below.
    QTemporaryDir dir;
    Database db;
    OpenBenchPlace(db, CopyBenchBusinessPlace(dir.path()));

    const int64_t id = QueryInteger(TSQLStatement("select max(pkid) from busipart"));
    const int partners = int(QueryInteger(TSQLStatement("select count(*) from busipart")));
    std::printf("partners: %d rows\n", partners);
    ExecSQL(TSQLStatement("update busipart set barcode = 'BENCH-1' where pkid = :id:").SetInt64("id", id));

    // Reload by id.
    const auto [reloadRef, reload] = BestMsTakingTurns(
        200,
        [&] {
            DataSet ds = OpenDataSet(TSQLStatement("select * from busipart where pkid = :id:").SetInt64("id", id));
            (void)ReadBusiPartRecord(ds);
        },
        [&] {
            TBusiPartRecord r;
            SelectBusiPart(QString(), PickerFilter::ById(id), QString(), false, r);
        });
    PrintMs("picker_reload_by_id_bare", reloadRef, 3);
    PrintMs("picker_reload_by_id", reload, 3);
    PrintRatio("picker_reload_by_id_vs_bare", reload / reloadRef);

    // The search over every partner, as the dialog opens with no find text, and with one.
    int allRows = 0, allRefRows = 0;
    const auto [allRef, all] = BestMsTakingTurns(
        5,
        [&] {
            allRefRows = ReadRows(
                TSQLStatement(QStringLiteral("select %1 from busipart where (partnerroll <> :role:) order by alias")
                                  .arg(QLatin1String(kPickerColumns)))
                    .SetString("role", QStringLiteral("매입처")));
        },
        [&] {
            PickerQuery q(PickerKind::BusiPart, PickerFilter::NotSupplier(), QString());
            q.Open();
            allRows = q.RowCount();
        });
    std::printf("picker_open_all_rows: %d rows (bare %d)\n", allRows, allRefRows);
    PrintMs("picker_open_all_bare", allRef, 3);
    PrintMs("picker_open_all", all, 3);
    PrintRatio("picker_open_all_vs_bare", all / allRef);
    int wordRows = 0, wordRefRows = 0;
    const auto [wordRef, word] = BestMsTakingTurns(
        5,
        [&] {
            wordRefRows = ReadRows(TSQLStatement(QStringLiteral("select %1 from busipart where %2 order by alias")
                                                      .arg(QLatin1String(kPickerColumns), QLatin1String(kBareSearch)))
                                        .SetString("pattern", QStringLiteral("%1%")));
        },
        [&] {
            PickerQuery q(PickerKind::BusiPart, {}, QStringLiteral("1"));
            q.Open();
            wordRows = q.RowCount();
        });
    std::printf("picker_search_rows: %d rows (bare %d)\n", wordRows, wordRefRows);
    PrintMs("picker_search_bare", wordRef, 3);
    PrintMs("picker_search", word, 3);
    PrintRatio("picker_search_vs_bare", word / wordRef);

    // Barcode lookup: the partner's id, short name and employee in charge, as a voucher takes them.
    const auto [barcodeRef, barcode] = BestMsTakingTurns(
        200,
        [] {
            DataSet ds = OpenDataSet(TSQLStatement("select b.pkid, b.shortname, b.inchargeid, e.fullname from busipart b "
                                                   "left join employee e on e.pkid = b.inchargeid where b.barcode = :b:")
                                         .SetString("b", QStringLiteral("BENCH-1")));
            for (; !ds.Eof(); ds.Next()) {
                (void)ds.AsInt64(0);
                (void)ds.AsString(1);
                (void)ds.AsInt64(2);
                (void)ds.AsString(3);
            }
        },
        [] {
            TBusiPartRecord r;
            SelectBusiPartByBarcode(PickerFilter::NotSupplier(), QStringLiteral("bench-1"), r);
        });
    PrintMs("barcode_lookup_bare", barcodeRef, 3);
    PrintMs("barcode_lookup", barcode, 3);
    PrintRatio("barcode_lookup_vs_bare", barcode / barcodeRef);

    // The partner list's table, opened as the list opens it: read, then sorted by code.
    const double listRef = BestMs(5, [] {
        StepRows(TSQLStatement("select b.*, e.fullname as inchargename from busipart b left join employee e on "
                                "e.pkid = b.inchargeid order by b.pkid"));
    });
    // The list holds its table while it is open: the table is let go after the clock stops, as
    // closing the list lets it go, and the close is timed on its own. Taking turns with the same
    // statement with every value of every row decoded, as the list must hold them.
    double list = 1e300, close = 1e300, listValuesRef = 1e300;
    for (int i = 0; i < 5; ++i) {
        std::unique_ptr<TMasterTable> opened;
        list = std::min(list, TimeMs([&] {
            opened = std::make_unique<TMasterTable>(BusiPartTableSpec());
            opened->Open();
            opened->SetSort(QStringLiteral("alias"), false);
        }));
        close = std::min(close, TimeMs([&] { opened.reset(); }));
        listValuesRef = std::min(listValuesRef, TimeMs([] {
            ReadRowsAsValues(TSQLStatement("select b.*, e.fullname as inchargename from busipart b left join employee "
                                           "e on e.pkid = b.inchargeid order by b.pkid"));
        }));
    }
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    const double sort = BestMs(5, [&] {
        table.SetSort(QStringLiteral("shortname"), true);
        table.SetSort(QStringLiteral("alias"), false);
    });
    PrintMs("partner_list_open_bare", listRef, 3);
    PrintMs("partner_list_open", list, 3);
    PrintNotBar("partner_list_open_vs_bare_stepping_only", list / listRef);
    PrintMs("partner_list_open_bare_reading_values", listValuesRef, 3);
    PrintRatio("partner_list_open_vs_bare_reading_values", list / listValuesRef);
    PrintMs("partner_list_close", close, 3);
    PrintMs("partner_list_sort_by_name_and_back", sort, 3);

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
    return measureListPoints() ? 0 : 1;
}
