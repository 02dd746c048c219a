// The shell on the generated business place: today's journal of a day with 2,000 vouchers
// (load and fill the grid's model) against its bare SQL reading what the journal reads, and a
// quick search with 50 hits (the page with its balance and stock figures) against the bare SQL
// of its statements stepped to their end;
// and the time from process start to the main window shown, step by step.

#include "BenchPlace.h"
#include "BenchTiming.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Preference.h"
#include "shell/Journal.h"
#include "shell/MainForm.h"
#include "shell/QuickSearch.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Prepares one busy day and a set of marked names in a copy of the generated place, starts the
// whole application on it once, then times the journal and the quick search over a connection of
// its own. The order matters: the data is written and its connection closed before the start-up,
// and the shared connection is opened only after the application has returned. Start-up figures
// come from a single run, combining the kernel's process start time with a clock begun in main.
// Journal and search figures are medians of alternating runs, taken after a few untimed ones.
const QDate kDay(2031, 5, 20);
// prepare appends this text to names and the quick search then looks for it, so the hit count is
// only right while no other searched field contains it.
const QString kMark = QStringLiteral("벤치찾기");

// Milliseconds since this process started, from the kernel's start time.
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = stat.readAll();
    // The second field is the program name in parentheses and may itself hold spaces or brackets,
    // so splitting starts after the last ")". Index 0 is then the third field of the line, and
    // index 19 the 22nd, the start time in clock ticks since boot.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    // With 100 ticks a second, a start at tick 1234500 is 12345.00 s after boot; an uptime of
    // 12345.08 then gives 80 ms. The result is no finer than those ticks.
    const double started = fields.value(19).toDouble() / double(sysconf(_SC_CLK_TCK));
    const double now = uptime.readAll().split(' ').value(0).toDouble();
    return (now - started) * 1000.0;
}

// The statement's text with the placeholders as "?", bound in order, stepped to its end.
double bareSteps(Database& db, const QString& text, const std::vector<QVariant>& values)
{
    const QByteArray sql = text.toUtf8();
    return TimeMs([&] {
        sqlite3_stmt* st = nullptr;
        // Preparing lies inside the timed part, so this figure includes parsing and planning on
        // every call, unlike JournalBareReads, which prepares once.
        sqlite3_prepare_v2(db.Handle(), sql.constData(), int(sql.size()), &st, nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].typeId() == QMetaType::QString) {
                const QByteArray v = values[i].toString().toUtf8();
                // SQLite has to take its own copy, since v is gone at the end of this block,
                // before the first step. Parameters count from 1, the vector from 0.
                sqlite3_bind_text(st, int(i + 1), v.constData(), int(v.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, int(i + 1), values[i].toLongLong());
            }
        }
        // No column is read, so what is measured is the engine finding the rows, without any
        // decoding.
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
    });
}

// The journal's statement prepared once, as the product keeps its own, then bound and stepped
// with every value the journal keeps decoded: numbers as numbers, texts into UTF-16, the
// employee's and the voucher kind's names once per key they follow from, an account's name and
// the name stored for an employee deleted since once per distinct text, as the journal reuses them.
class JournalBareReads
{
public:
    JournalBareReads(Database& db, const QString& text)
    {
        const QByteArray sql = text.toUtf8();
        // The flag tells SQLite that the statement will be kept for long and reused. The
        // connection must outlive this object, whose destructor finalizes the statement.
        sqlite3_prepare_v3(db.Handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr);
    }
    ~JournalBareReads() { sqlite3_finalize(m_st); }
    // Two copies would finalize the same statement twice.
    JournalBareReads(const JournalBareReads&) = delete;
    JournalBareReads& operator=(const JournalBareReads&) = delete;

    double run(const QString& value)
    {
        return TimeMs([&] {
            const QByteArray v = value.toUtf8();
            sqlite3_bind_text(m_st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            // The caches start empty on every run, so each run pays for the first decoding of
            // every name and only repeats are saved.
            QHash<int64_t, QString> employees, kinds;
            std::vector<std::pair<QByteArray, QString>> accounts, storedEmployees;
            // Everything decoded is added up here and tested after the loop, so the compiler
            // cannot drop the reads as unused.
            qsizetype sink = 0;
            while (sqlite3_step(m_st) == SQLITE_ROW) {
                sink += qsizetype(sqlite3_column_int64(m_st, 0) + sqlite3_column_int64(m_st, 1));
                sink += text(2).size();
                // Where column 9 is set, the name in column 4 is not looked up by the key in
                // column 3; it is matched by its own bytes instead.
                if (sqlite3_column_int(m_st, 9)) {
                    sink += byBytes(storedEmployees, 4).size();
                } else {
                    const int64_t employee = sqlite3_column_int64(m_st, 3);
                    auto e = employees.constFind(employee);
                    if (e == employees.constEnd())
                        e = employees.insert(employee, text(4));
                    sink += e->size();
                }
                const int kind = sqlite3_column_int(m_st, 5);
                // For kind 50 column 6 varies from row to row, so the kind cannot serve as its
                // key; for the other kinds one decoded text per kind is enough.
                if (kind == 50) {
                    sink += byBytes(accounts, 6).size();
                } else {
                    auto k = kinds.constFind(kind);
                    if (k == kinds.constEnd())
                        k = kinds.insert(kind, text(6));
                    sink += k->size();
                }
                // SQLite types each value, not the column, so the number is read in the form it is
                // stored in, without a conversion.
                sink += sqlite3_column_type(m_st, 7) == SQLITE_INTEGER ? qsizetype(sqlite3_column_int64(m_st, 7))
                                                                       : qsizetype(sqlite3_column_double(m_st, 7));
                sink += text(8).size();
            }
            // Without the reset, SQLite would reject the bind at the start of the next run.
            sqlite3_reset(m_st);
            if (sink == -42)
                std::printf("#\n");
        });
    }

private:
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                 sqlite3_column_bytes(m_st, column));
    }
    QString byBytes(std::vector<std::pair<QByteArray, QString>>& seen, int column) const
    {
        const QByteArrayView raw(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                 sqlite3_column_bytes(m_st, column));
        // A repeated name costs a byte comparison and a shared QString instead of a new UTF-16
        // conversion. The search is linear, which suits a handful of distinct names. The view
        // points into SQLite's memory and holds only until the next step, so a new entry stores
        // its own copy of the bytes.
        for (const auto& [bytes, name] : seen)
            if (bytes == raw)
                return name;
        seen.emplace_back(raw.toByteArray(), text(column));
        return seen.back().second;
    }

    sqlite3_stmt* m_st = nullptr;
};

void prepare(Database& db)
{
    // One transaction for all rows; otherwise each insert would be a commit of its own.
    Transaction tx(db);
    // The highest key stands in for the number of partners, which assumes keys running from 1
    // without gaps. It must not be 0, as it is the divisor below; the employee count is held to at
    // least 1 for the same reason.
    const int64_t partners = QueryInteger(db, TSQLStatement("select max(pkid) from busipart"));
    const int64_t employees = std::max<int64_t>(1, QueryIntegerDef(db, TSQLStatement("select max(pkid) from employee"), 1));
    const int64_t account = QueryIntegerDef(db, TSQLStatement("select min(pkid) from inoutaccount where sysrec=0"), 1);
    for (int i = 0; i < 2000; ++i) {
        // Ten vouchers make one round: three of kind 10, two of 20 and one of each other kind.
        // Kind 50 falls on i = 7, 17, 27 and so on, giving 200 of the 2,000 vouchers an inout row,
        // tied to the voucher by the id the insert returned.
        const int kinds[] = {10, 10, 10, 20, 20, 30, 40, 50, 60, 70};
        const int kind = kinds[i % 10];
        const int64_t id = ExecInsert(db, TSQLStatement("insert into transactlog (entered, transacttype, amount, busipartid, "
                                                        "inchargeid, remark) values (:d:, :k:, :a:, :p:, :e:, :r:)")
                                              .SetString("d", DateToYmdStr(kDay))
                                              .SetInt64("k", kind)
                                              .SetInt64("a", 1000 + (i * 7919) % 500000)
                                              .SetInt64("p", 1 + (i * 31) % partners)
                                              .SetInt64("e", 1 + i % employees)
                                              .SetString("r", QStringLiteral("메모 %1").arg(i)));
        if (kind == 50)
            ExecSQL(db, TSQLStatement("insert into inout (transactid, transactdate, inoutaccountid) values (:t:, :d:, :a:)")
                            .SetInt64("t", id)
                            .SetString("d", DateToYmdStr(kDay))
                            .SetInt64("a", account));
    }
    // 25 partners and 25 items carry the search mark.
    ExecSQL(db, TSQLStatement("update busipart set shortname = shortname || :m: where pkid % 80 = 7").SetString("m", kMark));
    // Hits keys 7, 807, 1607 and so on. A NULL name stays NULL under ||, so such an item would go
    // unmarked.
    ExecSQL(db, TSQLStatement("update item set itemname = itemname || :m: where pkid % 800 = 7").SetString("m", kMark));
    tx.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    // Read before the clock starts, so that atMain plus a clock reading gives the time since the
    // process began.
    const double atMain = sinceProcessStart();
    QElapsedTimer clock;
    clock.start();
    QTemporaryDir home;
    // Set before the application object exists, so settings kept under this path land in the
    // temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double appReady = double(clock.nsecsElapsed()) / 1e6;

    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path() + QStringLiteral("/place"));
    {
        Database db;
        db.Open(folder + QStringLiteral("/default.mdb"));
        prepare(db);
    }

    // Start-up on the place, measured in this process: the steps of the start as they begin.
    StoreDefaultDatabase(folder);
    TPreference option(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Option"));
    option.WriteInteger(QStringLiteral("BackupOnExit"), 0);
    option.WriteInteger(QStringLiteral("ConfirmToQuit"), 0);
    CustomIniFileName = dir.path() + QStringLiteral("/custom.ini");
    std::vector<std::pair<QString, double>> steps;
    double shownAt = 0;
    StartupOptions options;
    // The process id keeps two benchmarks running side by side from sharing an instance name.
    options.instanceName = QStringLiteral("TessaroBench-%1").arg(QCoreApplication::applicationPid());
    // The splash window shows and, with the login off, lets the start go on at once.
    options.trace = [&](const QString& step) { steps.emplace_back(step, double(clock.nsecsElapsed()) / 1e6); };
    // The time is taken before the close, so shutting down is not counted. The callbacks hold
    // references to locals of main, which all outlive the RunTessaro call.
    options.shown = [&](TfrmMain& window) {
        shownAt = double(clock.nsecsElapsed()) / 1e6;
        window.close();
    };
    const double startBefore = double(clock.nsecsElapsed()) / 1e6;
    RunTessaro(options);
    PrintMs("startup_process_to_main", atMain, 1);
    PrintMs("startup_qapplication", appReady, 1);
    double previous = startBefore;
    QString previousName = QStringLiteral("begin");
    // A step lasts until the next one is reported, so its time is printed under the previous name,
    // and the stretch before the first report is not printed. With a at 100 ms, b at 130 and the
    // window shown at 180, a gets 30, and b's 50 is printed after the loop as show_to_shown.
    for (const auto& [name, at] : steps) {
        if (name == QLatin1String("loop") || name == QLatin1String("end"))
            break;
        if (previousName != QLatin1String("begin"))
            PrintMs(BenchName("startup_step_%s", qPrintable(previousName)), at - previous, 1);
        previous = at;
        previousName = name;
    }
    PrintMs("startup_step_show_to_shown", shownAt - previous, 1);
    // Takes out the benchmark's own preparation between the ready QApplication and the start. With
    // atMain 40, appReady 60, startBefore 900 and shownAt 1200, the result is 40 + 1200 - 840 =
    // 400 ms.
    PrintMs("startup_process_start_to_main_window_shown", atMain + shownAt - (startBefore - appReady), 1);

    // Journal and quick search on the shared connection.
    Database db;
    OpenBenchPlace(db, folder);

    const TSQLStatement journal = JournalStatement(kDay, 0, nullptr);
    QString journalText = journal.GetText();
    // Both bare readers bind a single value, so the placeholder must occur just once in the
    // statement.
    journalText.replace(QStringLiteral(":trsdate:"), QStringLiteral("?"));
    JournalModel model;
    JournalBareReads journalReads(db, journalText);
    std::vector<double> ours, bare, stepped;
    size_t rows = 0;
    // All three ways of reading run here, so none of them pays alone for pages not yet in memory.
    for (int i = 0; i < 3; ++i) { // warm the cache
        model.SetRows(LoadJournalRows(kDay, 0));
        journalReads.run(DateToYmdStr(kDay));
        bareSteps(db, journalText, {DateToYmdStr(kDay)});
    }
    for (int i = 0; i < 25; ++i) {
        ours.push_back(TimeMs([&] {
            model.SetRows(LoadJournalRows(kDay, 0));
            rows = model.Rows().size();
        }));
        bare.push_back(journalReads.run(DateToYmdStr(kDay)));
        stepped.push_back(bareSteps(db, journalText, {DateToYmdStr(kDay)}));
    }
    std::printf("journal_day_rows: %zu rows\n", rows);
    PrintMs("journal_day_load_and_fill", Median(ours));
    PrintMs("journal_day_bare_sql_names_once", Median(bare));
    PrintMs("journal_day_bare_sql_prepared_and_stepped_only", Median(stepped));
    PrintRatio("journal_day_vs_bare_sql_names_once", Median(ours) / Median(bare));
    PrintNotBar("journal_day_vs_bare_sql_prepared_and_stepped_only", Median(ours) / Median(stepped));

    const QString pattern = ContainsPattern(kMark);
    // One NULL field would turn the whole joined text into NULL and hide the row, hence the
    // coalesce around each. The "|" between fields keeps a match from running across the end of
    // one into the next.
    const QString partnerSql =
        QStringLiteral("select pkid, shortname, alias, barcode, phonenumber, cellphone, faxnumber, address1, address2 "
                       "from busipart where coalesce(alias, '')||'|'||coalesce(shortname, '')||'|'||coalesce(orn, '')||'|'||"
                       "coalesce(phonenumber, '')||'|'||coalesce(barcode, '')||'|'||coalesce(ownername, '') like ? escape '\\'");
    const QString itemSql =
        QStringLiteral("select pkid, itemname, subitemname, shortname, barcode, alias, purchaseprice, wholesaleprice, "
                       "retailprice from item where coalesce(alias, '')||'|'||coalesce(itemname, '')||'|'||"
                       "coalesce(subitemname, '')||'|'||coalesce(shortname, '')||'|'||coalesce(barcode, '') like ? escape '\\'");
    // The vectors still hold the journal's times, which would otherwise mix into the medians of
    // the search.
    ours.clear();
    bare.clear();
    QString page;
    for (int i = 0; i < 3; ++i) {
        page = QuickSearch(kMark);
        bareSteps(db, partnerSql, {pattern});
    }
    for (int i = 0; i < 15; ++i) {
        ours.push_back(TimeMs([&] { page = QuickSearch(kMark); }));
        bare.push_back(bareSteps(db, partnerSql, {pattern}) + bareSteps(db, itemSql, {pattern}));
    }
    // Counts title links in the last page built; the 25 marked partners and 25 marked items should
    // give 50. The number is printed, not checked.
    const int hits = int(page.count(QStringLiteral("<a class='Title'")));
    std::printf("quick_search_hits: %d hits\n", hits);
    PrintMs("quick_search_page", Median(ours));
    PrintMs("quick_search_bare_sql", Median(bare));
    PrintRatio("quick_search_vs_bare_sql", Median(ours) / Median(bare));
    // Clears the shared connection while db still exists; db itself is destroyed when main
    // returns.
    SetDBConnection(nullptr);
    return 0;
}
