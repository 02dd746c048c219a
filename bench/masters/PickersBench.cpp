// The pickers and the partner list on the generated business place, each against the bare
// statement that reads the same rows and columns, stepped to its end with every value read
// (ours ÷ bare, above 1 is slower):
// - a silent reload by id (the report conditions and editors do it for every bound);
// - the partner picker's search over every partner, with and without a find text;
// - the barcode lookup of the voucher editors;
// - opening the partner list's table and sorting it by name;
// - a zip-code search over the shipped file;
// - the partner list at 2,000, 4,000 and 8,000 partners and the item list at 10,000 and 40,000
//   items (this program run again with BENCH_PICKERS_LIST set): its opens in a fresh process, the
//   first the process makes and more after it, against reading the same statement with the
//   engine's own calls into the plainest arrays that hold its values. An open of 2,000 partners
//   lasts a few milliseconds, over which a busy neighbour can slow either side, and a process runs
//   fast or slow as a whole: each of five turns is a fresh process that sums kListOpensATurn opens
//   and as many reads, the two taking turns, every list and read kept until the turn ends (so each
//   grows the heap as a first open does); the bar holds the median of the turns' ratios, best
//   against best beside it. In another process, the list opened again after it was closed against
//   the bare read of the statement with every value decoded, and what the process holds at the
//   20th reopening against the first.

#include "masters/BusiPartRules.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"
#include "masters/Pickers.h"
#include "masters/ZipCode.h"

#include "BenchPlace.h"
#include "BenchTiming.h"
#include "FreshTurns.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The columns the partner picker shows, and its search as plain SQL.
const char* const kPickerColumns = "pkid, alias, shortname, phonenumber, orn, ownername, partnerroll";
const char* const kBareSearch = "ifnull(alias,'') || '|' || ifnull(shortname,'') || '|' || ifnull(phonenumber,'') || "
                                "'|' || ifnull(ownername,'') like :pattern: escape '\\'";

// The master lists measured at sizes around the generated place's, as "table:rows".
const char* const kListPoints[] = {"busipart:2000", "busipart:4000", "busipart:8000", "item:10000", "item:40000"};
// The opens of a list, and the holding reads of its statement, that a turn sums: a few tens of
// milliseconds of each side at 2,000 partners.
constexpr int kListOpensATurn = 8;
constexpr int kReopenings = 20;

// The table brought to `rows`: copies of its own rows under codes of their own, or its rows past
// the first `rows` deleted.
void sizeTable(const QString& table, int rows)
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
    ExecSQL(TSQLStatement(QStringLiteral("delete from %1 where pkid not in (select pkid from %1 order by pkid limit :n:)")
                              .arg(table))
                .SetInt64("n", rows));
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

// The statement's rows kept as the list's store keeps them, in pieces filled one after the other
// (data/Pieces.h): every text decoded into UTF-16 after the one before, and one value per cell
// (the number, or where its text is). Nothing is ever copied to grow, as in the store. Read with
// the engine's own calls, so nothing of the project's data-set layer is in the reference.
struct HeldRows
{
    TPieceTexts texts;
    TPieceBlocks<uint64_t> cells;
};

HeldRows readRowsHolding(const TSQLStatement& sql)
{
    HeldRows held;
    const QByteArray text = sql.Lines.join(u'\n').toUtf8();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(DBConnection().Handle(), text.constData(), int(text.size()), &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(DBConnection().Handle()), text.constData());
        std::exit(1);
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const int columns = sqlite3_column_count(s);
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_NULL: held.cells.push_back(0); break;
            case SQLITE_INTEGER: held.cells.push_back(uint64_t(sqlite3_column_int64(s, c))); break;
            case SQLITE_FLOAT: held.cells.push_back(std::bit_cast<uint64_t>(sqlite3_column_double(s, c))); break;
            default: {
                const auto* at = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                const QByteArrayView bytes(at, sqlite3_column_bytes(s, c));
                uint64_t place = 0;
                auto* to = reinterpret_cast<QChar*>(held.texts.Add(size_t(decoder.requiredSpace(bytes.size())), place));
                const auto length = size_t(decoder.appendToBuffer(to, bytes) - to);
                held.texts.ShortenLast(place, length);
                held.cells.push_back(place << 24 | length);
                break;
            }
            }
        }
    }
    sqlite3_finalize(s);
    return held;
}

struct ListPoint
{
    TMasterTableSpec spec;
    TSQLStatement bare;
    const char* name;
    int rows;
};

ListPoint listPoint(const QString& point)
{
    const QString table = point.section(u':', 0, 0);
    const TMasterTableSpec spec = table == u"item" ? ItemTableSpec() : BusiPartTableSpec();
    return {spec, TSQLStatement(spec.Select + QStringLiteral(" order by ") + spec.KeyExpr),
            table == u"item" ? "item" : "partner", point.section(u':', 1, 1).toInt()};
}

// The list as the window opens it: read, then sorted by code.
std::unique_ptr<TMasterTable> openList(const TMasterTableSpec& spec)
{
    auto list = std::make_unique<TMasterTable>(spec);
    list->Open();
    list->SetSort(QStringLiteral("alias"), false);
    return list;
}

// One turn, in a fresh process: kListOpensATurn opens of the list and as many holding reads of the
// same statement, by turns (open, read, read, open, ..., the read first in odd turns), every one
// kept until the end, so none finds the heap another let go; prints, in milliseconds, the opens'
// sum and the reads' sum. The statement is read once before, which brings the file's pages in for
// both.
int measureFirstOpens(const QString& point, int turn)
{
    const ListPoint p = listPoint(point);
    ReadRowsAsValues(p.bare);
    const bool readFirst = turn % 2 == 1;
    std::vector<std::unique_ptr<TMasterTable>> lists;
    std::vector<HeldRows> held;
    lists.reserve(kListOpensATurn);
    held.reserve(kListOpensATurn);
    double listMs = 0, heldMs = 0;
    for (int run = 0; run < 2 * kListOpensATurn; ++run) {
        const bool firstSide = (run % 2 == 0) == (run / 2 % 2 == 0);
        if (firstSide != readFirst)
            listMs += TimeMs([&] { lists.push_back(openList(p.spec)); });
        else
            heldMs += TimeMs([&] { held.push_back(readRowsHolding(p.bare)); });
    }
    std::printf("%.6f %.6f\n", listMs, heldMs);
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]->RowCount() != p.rows || held[i].cells.size() != size_t(p.rows) * size_t(lists[i]->FieldCount()))
            return 1;
    return 0;
}

// In a fresh process: the list opened, closed and opened again, against the bare read of the same
// statement taking turns with it; then what the process holds over the reopenings.
int measureReopening(const QString& point)
{
    const ListPoint p = listPoint(point);
    int bareRows = ReadRowsAsValues(p.bare);
    int listRows = openList(p.spec)->RowCount();
    double bareMs = 1e300, again = 1e300;
    size_t heldFirst = 0, heldLast = 0;
    for (int i = 1; i <= kReopenings; ++i) {
        if (i <= 5)
            bareMs = std::min(bareMs, TimeMs([&] { bareRows = ReadRowsAsValues(p.bare); }));
        std::unique_ptr<TMasterTable> list;
        const double ms = TimeMs([&] { list = openList(p.spec); });
        if (i <= 5)
            again = std::min(again, ms);
        listRows = list->RowCount();
        (i == 1 ? heldFirst : heldLast) = ResidentBytes();
    }
    std::printf("%s_list_%d rows: %d (bare %d)\n", p.name, p.rows, listRows, bareRows);
    PrintMs(BenchName("%s_list_%d_open_bare_reading_values", p.name, p.rows), bareMs, 3);
    PrintMs(BenchName("%s_list_%d_open_again", p.name, p.rows), again, 3);
    PrintRatio(BenchName("%s_list_%d_open_again_vs_bare_reading_values", p.name, p.rows), again / bareMs);
    PrintValue(BenchName("%s_list_%d_held_at_reopening_1", p.name, p.rows), double(heldFirst) / 1e6, "MB", 1);
    PrintValue(BenchName("%s_list_%d_held_at_reopening_%d", p.name, p.rows, kReopenings), double(heldLast) / 1e6,
               "MB", 1);
    PrintRatio(BenchName("%s_list_%d_held_at_reopening_%d_vs_1", p.name, p.rows, kReopenings),
               double(heldLast) / double(heldFirst));
    return listRows == bareRows && listRows == p.rows ? 0 : 1;
}

// This program again in a process of its own, on the place in `folder`, with `env` set; its
// output forwarded.
bool runChild(const QString& folder, const QStringList& env)
{
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("BENCH_PICKERS_PLACE"), folder);
    for (const QString& v : env)
        e.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(), {});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// Each list point on the place in `folder`, whose table is brought to the point's size first: its
// opens in fresh processes by turns, the median of the turns' ratios, and its reopenings in another.
bool measureListPoints(const QString& folder)
{
    for (const char* point : kListPoints) {
        const ListPoint p = listPoint(QString::fromLatin1(point));
        sizeTable(QString::fromLatin1(point).section(u':', 0, 0), p.rows);
        SettleDisk();
        FreshTimes t;
        for (int turn = 0; turn < kFreshTurns; ++turn) {
            const std::optional<std::vector<double>> sums =
                FreshFigures({QStringLiteral("BENCH_PICKERS_PLACE=") + folder,
                              QStringLiteral("BENCH_PICKERS_LIST=") + QString::fromLatin1(point),
                              QStringLiteral("BENCH_PICKERS_FIRST=%1").arg(turn)});
            if (!sums || sums->size() != 2) {
                std::fprintf(stderr, "the first opens of %s failed\n", point);
                return false;
            }
            t.ours.push_back((*sums)[0]);
            t.reference.push_back((*sums)[1]);
        }
        std::printf("%s_list_%d: %d opens a turn\n", p.name, p.rows, kListOpensATurn);
        const auto perOpen = [](double sum) { return sum / kListOpensATurn; };
        PrintMs(BenchName("%s_list_%d_open_first", p.name, p.rows), perOpen(Median(t.ours)), 3);
        PrintMs(BenchName("%s_list_%d_open_first_holding_read", p.name, p.rows), perOpen(Median(t.reference)), 3);
        PrintFreshBar(BenchName("%s_list_%d_open_first_vs_holding_read", p.name, p.rows), t, 1.5);
        if (!runChild(folder, {QStringLiteral("BENCH_PICKERS_LIST=") + QString::fromLatin1(point)})) {
            std::fprintf(stderr, "the reopenings of %s failed\n", point);
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    Database db;
    if (qEnvironmentVariableIsSet("BENCH_PICKERS_LIST")) {
        OpenBenchPlace(db, qEnvironmentVariable("BENCH_PICKERS_PLACE"));
        const QString point = qEnvironmentVariable("BENCH_PICKERS_LIST");
        const int status = qEnvironmentVariableIsSet("BENCH_PICKERS_FIRST")
                               ? measureFirstOpens(point, qEnvironmentVariableIntValue("BENCH_PICKERS_FIRST"))
                               : measureReopening(point);
        SetDBConnection(nullptr);
        return status;
    }
    // A private copy: a partner's barcode is written below, and the list points size its tables.
    QTemporaryDir dir;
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

    const bool listPoints = measureListPoints(dir.path());
    SetDBConnection(nullptr);
    return listPoints ? 0 : 1;
}
