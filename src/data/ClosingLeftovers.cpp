#include "data/ClosingLeftovers.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <limits>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace closing {

namespace {

bool isArchiveTempName(const QString& name)
{
    if (!name.startsWith(kArchiveTempPrefix) || name.size() != kArchiveTempPrefix.size() + kArchiveTempSuffixLength)
        return false;
    return std::all_of(name.begin() + kArchiveTempPrefix.size(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

bool isClosingToken(QStringView text)
{
    return text.size() == kClosingTokenLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

} // namespace

QString fileIn(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

void removeDatabaseFiles(const QString& file)
{
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
    QFile::remove(Database::LockFileName(file));
}

void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

QString makeArchiveTempFolder(const QString& folder)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = kArchiveTempPrefix;
        for (int i = 0; i < kArchiveTempSuffixLength; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
        const QString path = fileIn(folder, name);
        if (QDir().mkdir(path))
            return path;
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            continue; // taken: another name
        break;
    }
    return QString();
}

QStringList closingTokens(Database& db, const QString& schema)
{
    QStringList tokens;
    for (DataSet ds = OpenDataSet(db, TSQLStatement(QStringLiteral("select [ValueS] from %1.[option] where name = :n:")
                                                        .arg(schema))
                                          .SetString("n", kClosingTokensOption));
         !ds.Eof(); ds.Next())
        for (const QString& token : ds.AsString(0).split(u' ', Qt::SkipEmptyParts))
            if (isClosingToken(token) && !tokens.contains(token))
                tokens << token;
    return tokens;
}

QString markerToken(const QString& marker)
{
    const QFileInfo info(marker);
    if (info.isSymLink() || !info.isFile() || info.size() != kClosingTokenLength)
        return QString();
    QFile f(marker);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString token = QString::fromLatin1(f.read(kClosingTokenLength));
    return isClosingToken(token) ? token : QString();
}

QString freeName(const QString& base, const QString& suffix)
{
    QString candidate = base + suffix;
    for (int k = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++k)
        candidate = base + QStringLiteral("(%1)").arg(k) + suffix;
    return candidate;
}

void removeMarks(const QString& folder)
{
    bool removed = false;
    for (const QString& mark : {kSourceIdentity, kUnfinishedMarker})
        removed = QFile::remove(fileIn(folder, mark)) || removed;
    if (removed)
        syncPath(folder);
}

QByteArray placeIdentity(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QByteArray();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray header = f.read(100);
    if (header.size() < 100)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ' ' + QByteArray::number(qlonglong(st.st_size)) + ' ' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec)) +
           ' ' + header.toHex();
}

namespace {

// The token of the closing that built a new file a killed run left beside the place: the last of
// those the file carries. "" when there is none, or the file cannot be read (a run killed while it
// filled the file wrote no marker).
QString leftoverToken(const QString& file)
{
    const QFileInfo info(file);
    if (info.isSymLink() || !info.isFile())
        return QString();
    try {
        Database db;
        db.Open(file, OpenMode::ReadOnly);
        const QStringList tokens = closingTokens(db, QStringLiteral("main"));
        return tokens.isEmpty() ? QString() : tokens.last();
    } catch (const std::exception&) {
        return QString();
    }
}

// The names a run keeps a folder under: "마감(보존)" and "마감(yyyy-mm)(보존)", each perhaps with "(k)".
bool isKeptName(const QString& name)
{
    static const QRegularExpression kept(QStringLiteral("^마감(\\(\\d{4}-\\d{2}\\))?\\(보존\\)(\\(\\d+\\))?$"));
    return kept.match(name).hasMatch();
}

// A killed run's copy kept where it lies.
const QString kCopyKeptLine = QStringLiteral(
    "%1 폴더는 중단된 마감 작업이 남긴 데이터 사본으로, 현재 데이터에 없는 자료가 있을 수 있어 지우지 않았습니다.");

// Whether the file's bytes are the beginning of the other's, or all of it: a copy of a file that has
// not changed since, or such a copy stopped half-way. A file that is not there holds nothing.
bool isBeginningOf(const QString& file, const QString& whole)
{
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile a(file);
    QFile b(whole);
    if (info.isSymLink() || !a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() > b.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        const QByteArray x = a.read(kChunk);
        if (x.isEmpty())
            return a.atEnd();
        if (b.read(x.size()) != x)
            return false;
    }
}

// Whether the file is a whole database as the engine wrote it: its header's page count (valid where
// the header says so) times its page size is its length. A byte copy stopped half-way is shorter.
bool isWholeDatabaseFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray h = f.read(100);
    if (h.size() < 100 || !h.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return false;
    const char* header = h.constData();
    const quint32 rawPageSize = qFromBigEndian<quint16>(header + 16);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : qint64(rawPageSize);
    const quint32 pages = qFromBigEndian<quint32>(header + 28);
    if (pageSize < 512 || pages == 0 || qFromBigEndian<quint32>(header + 92) != qFromBigEndian<quint32>(header + 24))
        return false;
    return f.size() == pageSize * qint64(pages);
}

QString quotedName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The columns a row of the place may hold other figures in and still be the copy's row: a
// partner's running totals, which every voucher of the partner sets from its rows (those rows are
// compared in their own tables).
bool isRunningTotal(const QString& table, const QString& column)
{
    return table.compare(u"busipart", Qt::CaseInsensitive) == 0 &&
           (column.compare(u"totalcredit", Qt::CaseInsensitive) == 0 ||
            column.compare(u"totaldebt", Qt::CaseInsensitive) == 0);
}

// What a copy's compare has reached, for the log: the table, how many of its rows were paired with
// the place's, and once they all were, how many were left unpaired and how many rows have been
// counted by value since. It may stop the compare by raising CompareStopped, which passes every
// reading failure's handler.
struct CompareReach
{
    QString table;
    int64_t rows = 0;
    int64_t unpaired = -1; // -1 while the rows are paired
    int64_t read = 0;
};
using CompareProgress = std::function<void(const CompareReach& reach)>;
struct CompareStopped
{
};
// The compare's sort needs more temporary disk than there is: nothing is known of the copy yet.
struct CompareWantsRoom
{
};

// The rows of a table compared at a time, between two lines of the log.
constexpr int kComparedRowsPerStep = 20000;
// The engine's own steps between two looks whether the user stopped the compare, while one of its
// statements runs: the count by value reads and sorts every row it counts before the first group.
constexpr int kEngineStepsPerLook = 100000;

// How many rows of the copy's table the place's file lacks with every given column equal, a row
// counted as often as the copy holds it: the place holds the second of two rows alike only where it
// holds two. The place mostly keeps the copy's rows under their rowids, so a row of the copy and the
// place's row of the same rowid, alike, are paired first, a step at a time while the log follows; a
// pair takes one row alike from each side, so what the rest lack is what the whole lacks. Then the
// rowids of the steps that left rows unpaired are read again, both sides, in one statement that
// counts the unpaired rows by value, together with the place's rows under rowids the copy holds
// none under: past the copy's last rowid, and within the rowids of a step where the place holds more
// rows than it holds under the step's own (a restore from a backup that rebuilt the file gives the
// rows of a table without a key other rowids, a row saved again takes a new one). Those steps are
// found by counting the place's rows, its whole table and then each step's, only where the whole
// holds more rows than it holds under the copy's rowids and past the copy's last: a row changed
// where it lies leaves no such row. The count by value stores nothing first: its sort takes about
// as much temporary disk as the rows it reads, where a table gathering them would take as much
// again. Each of those counts is one statement: the log's line stays as it is while one runs, and
// the stop is looked for by the engine itself (see whatThePlaceLacks). rowid "": every name of the
// rowid is a column's, and the whole tables are counted by value in one statement.
int64_t rowsLacking(Database& db, const QString& table, const QStringList& columns, const QString& rowid,
                    const CompareProgress& progress)
{
    const QString name = quotedName(table);
    QStringList alike; // no affinity, and text byte for byte: a change of case is a change
    QStringList ofCopy;
    QStringList ofPlace;
    QStringList groups;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QString column = quotedName(columns[i]);
        alike << QStringLiteral("+p.%1 is +m.%1 collate binary").arg(column);
        ofCopy << QStringLiteral("m.%1 as c%2").arg(column, QString::number(i));
        ofPlace << QStringLiteral("p.%1").arg(column);
        groups << QStringLiteral("c%1 collate binary").arg(i);
    }
    const QString same = alike.join(QStringLiteral(" and "));
    // Rows alike make one group, in which each of the copy's counts 1 and each of the place's -1:
    // what the group lacks, and how many rows it counted.
    const auto byValue = [&](const QString& copyRows, const QString& placeRows) {
        return QStringLiteral("select max(0, sum(side)) as lacking, count(*) as counted from (\n"
                              "  select 1 as side, %1 %2\n"
                              "  union all\n"
                              "  select -1, %3 %4)\n"
                              "group by %5")
            .arg(ofCopy.join(QStringLiteral(", ")), copyRows, ofPlace.join(QStringLiteral(", ")), placeRows,
                 groups.join(QStringLiteral(", ")));
    };
    CompareReach reach{table};
    progress(reach);
    if (rowid.isEmpty())
        return QueryInteger(db, TSQLStatement(QStringLiteral("select coalesce(sum(lacking), 0) from (%1)")
                                                  .arg(byValue(QStringLiteral("from main.%1 m").arg(name),
                                                               QStringLiteral("from place.%1 p").arg(name)))));

    constexpr int64_t kFirst = std::numeric_limits<int64_t>::min();
    constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
    const QString paired = QStringLiteral("p.%1 is not null and %2").arg(rowid, same);
    const QString step =
        QStringLiteral("select count(*), coalesce(sum(not held), 0), coalesce(sum(present), 0), max(r) from (\n"
                       "  select m.%2 as r, p.%2 is not null as present, %3 as held\n"
                       "  from main.%1 m left join place.%1 p on p.%2 = m.%2\n"
                       "  where m.%2 >= :from: order by m.%2 limit %4)")
            .arg(name, rowid, paired, QString::number(kComparedRowsPerStep));
    // Each step's rowids, how many of its rows the place holds a row under the same rowid, and how
    // many of them are left unpaired.
    struct Step
    {
        int64_t from, last, present, unpaired;
    };
    std::vector<Step> steps;
    int64_t unpaired = 0;
    int64_t present = 0;
    for (int64_t from = kFirst;;) {
        Step s{from};
        int64_t rows = 0;
        {
            DataSet ds = OpenDataSet(db, TSQLStatement(step).SetInt64("from", from));
            rows = ds.AsInt64(0);
            s.unpaired = ds.AsInt64(1);
            s.present = ds.AsInt64(2);
            s.last = ds.AsInt64(3);
        }
        if (rows == 0)
            break;
        steps.push_back(s);
        unpaired += s.unpaired;
        present += s.present;
        reach.rows += rows;
        progress(reach);
        if (s.last == kLast)
            break;
        from = s.last + 1;
    }
    if (unpaired == 0)
        return 0;
    reach.unpaired = unpaired;
    progress(reach);

    // The rowids read again: the copy's under "ofcopy", the place's under all of them.
    ExecSQL(db, TSQLStatement("drop table if exists temp.readagain"));
    ExecSQL(db, TSQLStatement("create temp table readagain (first integer primary key, last integer not null, "
                              "ofcopy integer not null)"));
    const auto readAgain = [&db](int64_t first, int64_t last, bool ofCopy) {
        ExecSQL(db, TSQLStatement("insert into temp.readagain values (:f:, :l:, :c:)")
                        .SetInt64("f", first)
                        .SetInt64("l", last)
                        .SetInt64("c", ofCopy ? 1 : 0));
    };
    const auto placeRowsIn = [&](int64_t from, int64_t to) {
        return QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from place.%1 where %2 between :from: and :to:")
                                                  .arg(name, rowid))
                                    .SetInt64("from", from)
                                    .SetInt64("to", to));
    };
    int64_t pastCopy = 0;
    if (const int64_t copyLast = steps.back().last; copyLast != kLast) {
        readAgain(copyLast + 1, kLast, false);
        pastCopy = placeRowsIn(copyLast + 1, kLast);
    }
    const bool placeOnlyWithin =
        QueryInteger(db, TSQLStatement(QStringLiteral("select count(*) from place.%1").arg(name))) > present + pastCopy;
    for (const Step& s : steps) {
        if (s.unpaired > 0) {
            readAgain(s.from, s.last, true);
        } else if (placeOnlyWithin) {
            if (placeRowsIn(s.from, s.last) > s.present)
                readAgain(s.from, s.last, false);
            progress(reach);
        }
    }

    // The first group comes once every row is read and sorted; the groups then come in order.
    const QString copyRows = QStringLiteral("from temp.readagain r cross join main.%1 m on m.%2 between r.first and "
                                            "r.last left join place.%1 p on p.%2 = m.%2 where r.ofcopy and not (%3)")
                                 .arg(name, rowid, paired);
    const QString placeRows = QStringLiteral("from temp.readagain r cross join place.%1 p on p.%2 between r.first and "
                                             "r.last where not exists (select 1 from main.%1 m where m.%2 = p.%2 and %3)")
                                  .arg(name, rowid, same);
    int64_t lacking = 0;
    int64_t sinceLine = 0;
    for (DataSet ds = OpenDataSet(db, TSQLStatement(byValue(copyRows, placeRows))); !ds.Eof(); ds.Next()) {
        lacking += ds.AsInt64(0);
        reach.read += ds.AsInt64(1);
        sinceLine += ds.AsInt64(1);
        if (sinceLine >= kComparedRowsPerStep) {
            sinceLine = 0;
            progress(reach);
        }
    }
    progress(reach);
    ExecSQL(db, TSQLStatement("drop table temp.readagain"));
    return lacking;
}

// What of the copy the place's file lacks, for the log; empty where the place holds everything the
// copy holds. It does where the copy is the place's file or the beginning of it, or where every row
// of every table of the copy is a row of the place's file with every column equal but a partner's
// running totals (the place went on meanwhile: a sale updates its partner's totals), as often as
// the copy holds it. A row of the same key that differs is no proof: a restore rolls the key
// counters back, so a new row takes a lost row's key; nor is a higher revision, since a new row's
// starts at one or at random and a restore rolls a row's back, so a row saved again on the restored
// file passes the copy's without holding what the copy holds. A copy that cannot be read, or whose
// tables the place's file lacks, is not known to be held. A compare the temporary disk cannot hold
// raises CompareWantsRoom. Neither file is written. stopped is asked, with every line of the log and
// between the engine's own steps, whether the user stopped the compare.
QString whatThePlaceLacks(const QString& placeFile, const QString& copy, const CompareProgress& progress,
                          const std::function<bool()>& stopped)
{
    if (isBeginningOf(copy, placeFile))
        return {};
    // Outlives the connection that asks it.
    struct Look
    {
        const std::function<bool()>& stopped;
        bool stop = false;
    } look{stopped};
    try {
        Database db;
        db.Open(copy, OpenMode::ReadOnly);
        // A statement the engine is made to stop fails, and the failure passes below as the stop.
        sqlite3_progress_handler(db.Handle(), kEngineStepsPerLook, [](void* asked) {
            Look& l = *static_cast<Look*>(asked);
            try {
                l.stop = l.stop || l.stopped();
            } catch (...) {
                l.stop = true;
            }
            return l.stop ? 1 : 0;
        }, &look);
        ExecSQL(db, TSQLStatement("attach database :f: as place").SetString("f", placeFile));
        // The place's rows are looked up in the order of the copy's: its pages come round again
        // only within a step.
        db.ExecScript(QStringLiteral("pragma place.cache_size=-16384;"));
        QStringList tables;
        for (DataSet ds = OpenDataSet(db, TSQLStatement("select name from main.sqlite_master where type = 'table' "
                                                         "and substr(name, 1, 7) <> 'sqlite_' order by name"));
             !ds.Eof(); ds.Next())
            tables << ds.AsString(0);
        QStringList lacks;
        for (const QString& table : tables) {
            const auto columnsOf = [&db, &table](const char* schema) {
                QStringList names;
                for (DataSet ds = OpenDataSet(db, TSQLStatement("select name from pragma_table_info(:t:, :s:)")
                                                      .SetString("t", table)
                                                      .SetString("s", QString::fromLatin1(schema)));
                     !ds.Eof(); ds.Next())
                    names << ds.AsString(0);
                return names;
            };
            const QStringList columns = columnsOf("main");
            const QStringList placeColumns = columnsOf("place");
            if (columns.isEmpty() || placeColumns.isEmpty()) {
                lacks << QStringLiteral("%1 표").arg(table);
                continue;
            }
            QStringList compared;
            bool allThere = true;
            for (const QString& column : columns) {
                if (!placeColumns.contains(column, Qt::CaseInsensitive)) {
                    lacks << QStringLiteral("%1 표의 %2 열").arg(table, column);
                    allThere = false;
                    break;
                }
                if (!isRunningTotal(table, column))
                    compared << column;
            }
            if (!allThere)
                continue;
            // A column of a rowid's name hides it under that name.
            QString rowid;
            for (const QString& alias : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")})
                if (rowid.isEmpty() && !(columns + placeColumns).contains(alias, Qt::CaseInsensitive))
                    rowid = alias;
            const int64_t n = rowsLacking(db, table, compared, rowid, progress);
            if (n > 0)
                lacks << QStringLiteral("%1 표의 행 %2개").arg(table).arg(n);
        }
        return lacks.join(QStringLiteral(", "));
    } catch (const std::exception& e) {
        if (look.stop)
            throw CompareStopped();
        const auto* failure = dynamic_cast<const DbError*>(&e);
        if (failure && (failure->code() & 0xff) == SQLITE_FULL)
            throw CompareWantsRoom();
        return QStringLiteral("사본을 읽을 수 없음");
    }
}

// Each kind of leftover a killed run may have left beside the place, as the next run finds it, in
// the order of the table below.
enum class Leftover {
    KeptFolder,     // "마감(보존)" or "마감(yyyy-mm)(보존)", perhaps with "(k)": kept by an earlier run
    Archive,        // under a month's name, marked with a token the place's file carries: its swap happened
    OtherMarked,    // under a month's name, marked with another token, not the new file's: it may be the
                    // month's only archive (the place restored from a backup made before that closing)
    CopyUnderMonth, // under a month's name, marked with the token of the new file beside the place: a copy
                    // of the place's file by a run killed between its two renames, whose swap never happened
    NewFile,        // "defaultnew.mdb": built from the place's file as the killed run read it
    HiddenFolder,   // ".closing-" and six letters or digits: a run's copy, whole or cut short, or nothing
    Settled,        // nothing more to do
};

struct Found
{
    Leftover kind;
    QString path;
    bool held = false;  // the place's file holds everything it holds
    bool whole = true;  // a copy: the whole of the file it copied, not cut short
    QString lacks;      // a copy: what the place's file lacks of it, for the log
};

QString cannotMoveMessage(const QString& path)
{
    return QStringLiteral("중단된 마감 작업이 남긴 %1 폴더를 옮길 수 없습니다. 폴더의 쓰기 권한을 확인하십시오.")
        .arg(QFileInfo(path).fileName());
}

class Settling : ClosingLog
{
public:
    Settling(const QString& folder, const QStringList& placeTokens, const ClosingObserver& observer)
        : ClosingLog(observer), m_folder(folder), m_oldFile(fileIn(folder, kDatabaseName)), m_newFile(fileIn(folder, kNewDatabaseName)),
          m_placeTokens(placeTokens)
    {
    }

    void settle();

private:
    using Deed = void (Settling::*)(Found&);
    struct Row
    {
        Leftover kind;
        Deed asFound;   // at once, as the run finds it, before any compare
        Deed ifHeld;    // once every copy is compared, where the place's file holds all it holds
        Deed ifNotHeld; // and where it may not
    };
    static const Row kRows[];

    Leftover kindOf(const QFileInfo& entry) const;
    void compare();
    QString whatThePlaceLacksOf(const QString& copyFolder);
    bool keepFolder(const QString& path, const QString& base);
    // What a kept copy holds that the place's file lacks, the line after the one that keeps it.
    void tellLacks(const QString& lacks) { add(QStringLiteral("  현재 데이터에 없는 자료: %1").arg(lacks)); }

    void removeIfEmpty(Found& f);
    void takeOutMarks(Found& f);
    void tellWhatItIs(Found& f);
    void stopWhileOpen(Found& f);
    void moveAside(Found& f);
    void keepUnderMonth(Found& f);
    void removeNewFile(Found& f);
    void keepNewFile(Found& f);
    void removeCopy(Found& f);
    void keepCopy(Found& f);

    const QString m_folder;
    const QString m_oldFile; // the place's, held exclusively by the run
    const QString m_newFile;
    const QStringList& m_placeTokens;
    QString m_newFileToken; // the last killed run's: the last the new file beside the place carries
    std::vector<Found> m_found;
};

// What a run does with each leftover: first, as it finds each in the place's folder, what needs no
// compare; then, once every copy is compared, what the place's file holding it all (or not) decides,
// row by row in this order. A compare that does not finish (the user stops it, or the temporary disk
// cannot hold its sort) stops the run there: what the first column left stays as it lies for the
// next run, which weighs it again. The run cannot go on without it: its closing would take out of
// the place's file the very rows a later compare would look for there.
//
// A copy under the month's name leaves that name before the new file is settled: once the new file
// is gone nothing tells it from a real archive whose closing a restore undid, and it would keep the
// month's name for good. One that goes is moved under a hidden name, where a run finds it as any
// other copy should this one be killed, and goes with them. The new file is settled before any copy
// goes, so a run killed while it removes them leaves the new file's fate decided.
const Settling::Row Settling::kRows[] = {
    // leftover               as found                   held by the place          not held
    {Leftover::KeptFolder,     &Settling::takeOutMarks,   nullptr,                   nullptr},
    {Leftover::Archive,        &Settling::takeOutMarks,   nullptr,                   nullptr},
    {Leftover::OtherMarked,    &Settling::tellWhatItIs,   nullptr,                   nullptr},
    {Leftover::CopyUnderMonth, &Settling::stopWhileOpen,  &Settling::moveAside,      &Settling::keepUnderMonth},
    {Leftover::NewFile,        nullptr,                   &Settling::removeNewFile,  &Settling::keepNewFile},
    {Leftover::HiddenFolder,   &Settling::removeIfEmpty,  &Settling::removeCopy,     &Settling::keepCopy},
};

// What killed runs left, settled before this run makes its own (see the table above).
void Settling::settle()
{
    m_newFileToken = leftoverToken(m_newFile);
    const auto rowOf = [](Leftover kind) {
        return std::find_if(std::begin(kRows), std::end(kRows), [kind](const Row& r) { return r.kind == kind; });
    };
    const QDir folder(m_folder);
    const QFileInfoList entries =
        folder.entryInfoList({kArchiveTempPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot) +
        folder.entryInfoList({QStringLiteral("마감(*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const Leftover kind = kindOf(entry);
        if (kind == Leftover::Settled)
            continue;
        m_found.push_back({kind, entry.filePath()});
        if (const Deed deed = rowOf(kind)->asFound)
            (this->*deed)(m_found.back());
    }
    const QFileInfo newFile(m_newFile);
    if (newFile.isFile() && !newFile.isSymLink())
        m_found.push_back({Leftover::NewFile, m_newFile});

    compare();

    for (const Row& row : kRows)
        for (Found& f : m_found)
            if (f.kind == row.kind)
                if (const Deed deed = f.held ? row.ifHeld : row.ifNotHeld)
                    (this->*deed)(f);
}

Leftover Settling::kindOf(const QFileInfo& entry) const
{
    const QString name = entry.fileName();
    if (entry.isSymLink())
        return Leftover::Settled;
    if (name.startsWith(kArchiveTempPrefix))
        return isArchiveTempName(name) ? Leftover::HiddenFolder : Leftover::Settled;
    if (isKeptName(name))
        return Leftover::KeptFolder;
    const QString token = markerToken(fileIn(entry.filePath(), kUnfinishedMarker));
    if (token.isEmpty())
        return Leftover::Settled; // an archive, or no closing's
    if (m_placeTokens.contains(token))
        return Leftover::Archive;
    return token == m_newFileToken ? Leftover::CopyUnderMonth : Leftover::OtherMarked;
}

// Each copy compared with the place's file, and from them whether the new file holds anything the
// place's file lacks. It was built from the place's file as the killed run read it: where the place
// is still that file, nothing it derived is missing. Otherwise its copies stand for that file only
// where they are whole (the place holding the beginning of a file proves nothing of the rest) and
// only where there is one: a new file that carries its run's token was killed after its copy was
// begun; one that carries none was killed while it filled, or holds the template alone.
void Settling::compare()
{
    const QByteArray identity = placeIdentity(m_oldFile);
    bool placeAsRead = false;
    bool copiesHeld = true;
    bool copiesWhole = true;
    int copies = 0;
    for (Found& f : m_found) {
        if (f.kind != Leftover::HiddenFolder && f.kind != Leftover::CopyUnderMonth)
            continue;
        ++copies;
        if (f.kind == Leftover::HiddenFolder)
            f.whole = isWholeDatabaseFile(fileIn(f.path, kDatabaseName));
        QFile source(fileIn(f.path, kSourceIdentity));
        if (!identity.isEmpty() && source.open(QIODevice::ReadOnly) && source.readAll() == identity)
            placeAsRead = true;
        f.lacks = whatThePlaceLacksOf(f.path);
        f.held = f.lacks.isEmpty();
        copiesHeld = copiesHeld && f.held;
        copiesWhole = copiesWhole && f.whole;
    }
    const bool newFileHeld =
        placeAsRead || (copiesHeld && copiesWhole && (m_newFileToken.isEmpty() || copies > 0));
    for (Found& f : m_found)
        if (f.kind == Leftover::NewFile)
            f.held = newFileHeld;
}

// What the place's file lacks of the database in a killed run's folder. The compare reads every row
// of the copy, the place held all the while: the log names the table it has reached and counts its
// rows, then those of its rows the place holds no row alike under the same rowid, and the rows
// counted by value since to find them elsewhere.
QString Settling::whatThePlaceLacksOf(const QString& copyFolder)
{
    const QString name = QFileInfo(copyFolder).fileName();
    add(QStringLiteral("%1 폴더의 데이터 사본 대조 중 ...").arg(name));
    // Nothing is settled while copies are compared: stopping here leaves every one of them as it
    // lies for the next run, not as a copy that could not be read.
    const std::function<bool()> userStopped = [this] { return stopped(); };
    QString lacks;
    try {
        lacks = whatThePlaceLacks(
            m_oldFile, fileIn(copyFolder, kDatabaseName),
            [&](const CompareReach& reach) {
                if (reach.unpaired < 0)
                    rewrite(QStringLiteral("%1 폴더의 데이터 사본 대조 중: %2 표 (%3)")
                                .arg(name, reach.table, QString::number(reach.rows)));
                else
                    rewrite(QStringLiteral("%1 폴더의 데이터 사본 대조 중: %2 표의 짝이 맞지 않는 행 %3개 (%4)")
                                .arg(name, reach.table, QString::number(reach.unpaired), QString::number(reach.read)));
                if (userStopped())
                    throw CompareStopped();
            },
            userStopped);
    } catch (const CompareStopped&) {
        throw AppError(kStoppedMessage);
    } catch (const CompareWantsRoom&) {
        rewrite(QStringLiteral("%1 폴더의 데이터 사본은 임시 파일을 쓸 디스크 공간이 부족하여 대조하지 못했습니다.")
                    .arg(name));
        throw AppError(QStringLiteral("임시 파일을 쓸 디스크 공간이 부족하여 중단된 마감 작업이 남긴 %1 폴더의 데이터 "
                                      "사본을 현재 데이터와 대조하지 못했습니다. 중단된 마감 작업이 남긴 것은 다음 마감 "
                                      "작업이 대조하여 정리하도록 그대로 두었습니다. 디스크 공간을 확인한 후 다시 "
                                      "마감하십시오.")
                           .arg(name));
    }
    rewrite(QStringLiteral("%1 폴더의 데이터 사본 대조 ... 완료").arg(name));
    return lacks;
}

// A killed run's copy that may hold what the place's file lacks, kept under the first free name
// of the base and told in the log; false where it cannot be moved, which the log tells all the same.
bool Settling::keepFolder(const QString& path, const QString& base)
{
    const QString name = QFileInfo(path).fileName();
    const QString kept = freeName(base);
    // No longer an unfinished closing's: a copy kept, which no run settles again, carries none of a
    // run's marks. They go before it moves, but the marker of a folder under the month's name, which
    // until then tells it from a real archive; a run killed before that marker went finds it under
    // the kept name and takes it out.
    const bool underMonth = !isArchiveTempName(name);
    QFile::remove(fileIn(path, kSourceIdentity));
    if (!underMonth)
        QFile::remove(fileIn(path, kUnfinishedMarker));
    syncPath(path);
    if (!QDir().rename(path, kept)) {
        add(kCopyKeptLine.arg(name));
        return false;
    }
    syncPath(m_folder);
    add(QStringLiteral("%1 폴더는 중단된 마감 작업이 남긴 데이터 사본으로, 현재 데이터에 없는 자료가 있을 수 있어 "
                       "지우지 않고 다음 폴더로 옮겨 두었습니다: %2")
            .arg(name, kept));
    if (underMonth)
        removeMarks(kept);
    return true;
}

// A folder that holds nothing, neither a copy nor a mark, had nothing derived into it: a run writes
// the note of the place's file it read there before it derives anything from that file, so one
// killed as it made the folder (to copy into, or to move a copy over) derived nothing. It goes, and
// weighs nothing.
void Settling::removeIfEmpty(Found& f)
{
    if (QDir().rmdir(f.path))
        f.kind = Leftover::Settled;
}

// A run killed while it kept a folder, or after its swap, left its marks there.
void Settling::takeOutMarks(Found& f)
{
    removeMarks(f.path);
}

void Settling::tellWhatItIs(Found& f)
{
    add(QStringLiteral("%1 폴더는 현재 데이터에 반영되지 않은 마감 작업(중단되었거나, 그 전에 만든 백업으로 "
                       "복원됨)의 보관용 데이터로, 이 달의 유일한 보관용 데이터일 수 있어 지우지 않았습니다.")
            .arg(QFileInfo(f.path).fileName()));
}

// Took the month's name only once it was whole and checked. It must leave that name, which it
// cannot while somebody has it open.
void Settling::stopWhileOpen(Found& f)
{
    if (Database::IsInUse(fileIn(f.path, kDatabaseName)))
        throw AppError(QStringLiteral("중단된 마감 작업이 남긴 %1 폴더의 데이터를 다른 프로그램이나 사용자가 사용하고 "
                                      "있어 정리할 수 없습니다. 그 데이터를 닫은 후 다시 마감하십시오.")
                           .arg(QFileInfo(f.path).fileName()));
}

// Off the month's name to a hidden one, where it is a copy as any other: the rename replaces the
// empty folder just made, in one step.
void Settling::moveAside(Found& f)
{
    const QString aside = makeArchiveTempFolder(m_folder);
    if (aside.isEmpty())
        throw AppError(cannotMoveMessage(f.path));
    if (std::rename(QFile::encodeName(f.path).constData(), QFile::encodeName(aside).constData()) != 0) {
        QDir().rmdir(aside);
        throw AppError(cannotMoveMessage(f.path));
    }
    syncPath(m_folder);
    f.kind = Leftover::HiddenFolder;
    f.path = aside;
}

void Settling::keepUnderMonth(Found& f)
{
    static const QRegularExpression month(QStringLiteral("^마감\\(\\d{4}-\\d{2}\\)"));
    const QString name = QFileInfo(f.path).fileName();
    const QRegularExpressionMatch m = month.match(name);
    if (!keepFolder(f.path, fileIn(m_folder, (m.hasMatch() ? m.captured(0) : name) + QStringLiteral("(보존)"))))
        throw AppError(cannotMoveMessage(f.path));
    tellLacks(f.lacks);
}

// Gone before any copy goes: a run killed after this finds no new file to weigh again.
void Settling::removeNewFile(Found&)
{
    removeDatabaseFiles(m_newFile);
    syncPath(m_folder);
}

// The killed run's new file, which may hold what the place's file lacks, kept under a name of its
// own and told in the log.
void Settling::keepNewFile(Found&)
{
    const QString kept = freeName(fileIn(m_folder, QStringLiteral("defaultnew(보존)")), QStringLiteral(".mdb"));
    if (std::rename(QFile::encodeName(m_newFile).constData(), QFile::encodeName(kept).constData()) != 0)
        throw AppError(QStringLiteral("중단된 마감 작업이 만든 새 데이터 파일을 옮길 수 없습니다. 폴더의 쓰기 권한을 "
                                      "확인하십시오.\n") +
                       m_newFile);
    QFile::remove(Database::LockFileName(m_newFile));
    syncPath(m_folder);
    add(QStringLiteral("%1 파일은 중단된 마감 작업이 만든 새 데이터 파일로, 현재 데이터에 없는 자료가 있을 수 있어 "
                       "지우지 않고 다음 이름으로 바꾸어 두었습니다: %2")
            .arg(kNewDatabaseName, kept));
}

void Settling::removeCopy(Found& f)
{
    QDir(f.path).removeRecursively();
}

void Settling::keepCopy(Found& f)
{
    keepFolder(f.path, fileIn(m_folder, QStringLiteral("마감(보존)")));
    tellLacks(f.lacks);
}

} // namespace

void SettleKilledRuns(const QString& folder, const QStringList& placeTokens, const ClosingObserver& observer)
{
    Settling(folder, placeTokens, observer).settle();
}

} // namespace closing
