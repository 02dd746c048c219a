#include "data/Closing.h"

#include "data/CarryOver.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Costing.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/MoneyJournal.h"
#include "data/PlaceChecks.h"
#include "data/SalesAsBilled.h"
#include "data/Schema.h"
#include "data/Services.h"
#include "data/SettlementKinds.h"
#include "data/TableCopy.h"
#include "data/TableWriters.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <vector>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDatabaseName = QStringLiteral("default.mdb");
const QString kNewDatabaseName = QStringLiteral("defaultnew.mdb");
// The archive folder is made under a hidden name of this form, ".closing-" and six letters or
// digits, and takes the month's name only once its copy is whole and checked: a run that is
// killed leaves nothing that looks like an archive or a business place.
const QString kArchiveTempPrefix = QStringLiteral(".closing-");
constexpr int kArchiveTempSuffixLength = 6;
// Lies in the archive folder from before it takes the month's name until the new file has taken
// the place's. It holds the token that the run also wrote into its new file, before the swap.
// Where the place's file carries the token, the swap happened and the folder is the month's
// archive. Where the new file still lies beside the place with the token as its own, the swap
// never happened (a run was killed between its two renames) and the folder is a copy of the place's
// file as it was then: the place may have been restored from an older backup since, so that copy
// goes only where the place's file holds every row it holds as it is (a partner's totals aside).
// Anything else is uncertain: the place
// may have been restored from a backup made before that closing, and the folder be the only copy
// of what was entered since.
// Only file contents decide, so it works on every file system the place may live on, shared
// folders that hold no hard links included.
const QString kUnfinishedMarker = QStringLiteral(".closing-unfinished");
// Beside a run's copy: the identity of the place's file the run read, written before the run derives
// anything from it.
const QString kSourceIdentity = QStringLiteral(".closing-source");

// The option row of a place's file that holds the tokens of the closings that made it: those of
// every closing before it, copied with the option rows, then its own. So a marker that a run
// killed just after its swap left behind still finds its token once the place is closed again,
// and a later closing's marker never takes an earlier one's token for its own. The settings read
// their rows by name and pass this one by.
const QString kClosingTokensOption = QStringLiteral("ClosingTokens");
constexpr qsizetype kClosingTokenLength = 32;

struct MasterTable
{
    const char* caption;
    const char* table;
};

const MasterTable kMasterTables[] = {
    {"사용자정보", "userinfo"},     {"거래처정보", "busipart"},     {"상품정보", "item"},
    {"구성품목정보", "itemasm"},    {"은행정보", "bankbook"},       {"신용카드정보", "creditcard"},
    {"부서사원정보", "employee"},   {"입출금항목정보", "inoutaccount"}, {"권한설정정보", "chmod"},
    {"단가테이블", "prctable"},     {"견적조건정보", "quoteref"},   {"환경설정", "option"},
};

// The new file's page cache, outside the rebuild of its indexes.
const QString kNewFileCache = QStringLiteral("pragma main.cache_size=-8192;");

// The rows of a voucher dated after the closing date, found by its TransactLog row. The keys of
// those vouchers are gathered once into "temp.latervouchers", keyed by them, so each table's copy
// looks them up there instead of gathering them again.
const char* const kOfLaterVoucher = "s.transactid in (select pkid from temp.latervouchers)";

struct LaterTable
{
    const char* caption;
    const char* table;
    const char* where; // over the source rows "s"; :c: is the closing date
    bool newKeys;      // nothing refers to these rows' keys: they are numbered anew
};

const LaterTable kLaterTables[] = {
    {"종합전표리스트", "transactlog", "s.entered > :c:", false},
    {"매출리스트", "sale", kOfLaterVoucher, false},
    {"매입리스트", "purchase", kOfLaterVoucher, false},
    {"입출금리스트", "inout", kOfLaterVoucher, false},
    {"결제정보", "payment", kOfLaterVoucher, false},
    {"매출매입채권 리스트", "receivepay", kOfLaterVoucher, true},
    {"기타채권채무 리스트", "receivepay2", kOfLaterVoucher, false},
    // Stock adjustments have no TransactLog row; their lines are known by their kind.
    {"상품입출고 리스트", "inventorytrack",
     "s.transactid in (select pkid from temp.latervouchers) or (s.invtype = '조정' and "
     "s.transactdate > :c:)",
     true},
    {"조립품목 리스트", "assemblyitem", "s.asmno in (select pkid from temp.latervouchers)", false},
    {"세금계산서발행내용", "taxbill", "s.published > :c:", false},
    {"세금계산서매출내역", "taxbillsale", "s.taxbillid in (select pkid from old.taxbill where published > :c:)", true},
    {"재고조정리스트", "invadjust", "s.transactdate > :c:", false},
    {"견적서내용", "quote", "s.entered > :c:", false},
    {"견적상품정보", "quoteitem", "s.quoteno in (select quoteno from old.quote where entered > :c:)", false},
};

// Opening rows dated after the closing date belong to no closed month: they come along as they are.
const LaterTable kLaterOpeningRows[] = {
    {"상품재고이월", "inventorytrack", "s.transactid = -1 and s.transactdate > :c:", true},
    {"미수미지급이월", "receivepay", "s.transactid = -1 and s.transactdate > :c:", true},
    {"현금은행어음이월", "payment", "s.transactid = -1 and s.transactdate > :c:", false},
    {"기타채권채무이월", "receivepay2", "s.transactid = -1 and s.transactdate > :c:", false},
};

// The notes whose events settle them; a note with one of these up to the closing date is closed.
const QString kNoteClosingEvents = QStringLiteral(
    "'받을어음 만기상환','받을어음 할인','받을어음 부도','지급어음 만기상환','지급어음 할인','지급어음 부도'");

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

// Data and name on disk before the next step relies on them.
void syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool isArchiveTempName(const QString& name)
{
    if (!name.startsWith(kArchiveTempPrefix) || name.size() != kArchiveTempPrefix.size() + kArchiveTempSuffixLength)
        return false;
    return std::all_of(name.begin() + kArchiveTempPrefix.size(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

// A new folder under a temporary name; "" when none could be made.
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

bool isClosingToken(QStringView text)
{
    return text.size() == kClosingTokenLength && std::all_of(text.begin(), text.end(), [](QChar c) {
               return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
           });
}

// A token no other closing has: 128 random bits.
QString newClosingToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
}

// The closing tokens a file carries (its schema "main" or an attached one).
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

// A file that takes the place of another (or is its copy) gets its mode and group, so whoever
// could open the one can open the other. Giving the group takes a member of it; otherwise the
// file keeps the group it was made with.
void takeModeAndGroup(const QString& from, const QString& to)
{
    struct stat st {};
    const QByteArray target = QFile::encodeName(to);
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return;
    [[maybe_unused]] const bool grouped = ::chown(target.constData(), uid_t(-1), st.st_gid) == 0;
    ::chmod(target.constData(), st.st_mode & 07777);
}

// The system's word for a failed file operation, as the detail below our message.
QString detailLine(const QString& error)
{
    return error.isEmpty() ? QString() : QStringLiteral("\n\n") + error;
}

// The digest that compares the archive copy with the old file.
constexpr QCryptographicHash::Algorithm kCopyDigest = QCryptographicHash::Blake2b_256;

// Copies the file into a new one and returns the digest of the bytes copied, computed on the way;
// empty when the copy failed (with the system's word in *error) or was stopped (a stopped run
// reads no verdict).
QByteArray copyFileHashing(const QString& from, const QString& to, const std::atomic<bool>& stop, QString* error)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return QByteArray();
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = out.errorString();
        return QByteArray();
    }
    takeModeAndGroup(from, to);
    QCryptographicHash hash(kCopyDigest);
    QByteArray buffer(4 << 20, Qt::Uninitialized);
    for (;;) {
        if (stop)
            return QByteArray();
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *error = in.errorString();
            return QByteArray();
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), n));
        if (out.write(buffer.constData(), n) != n) {
            *error = out.errorString();
            return QByteArray();
        }
    }
    out.close();
    if (out.error() != QFileDevice::NoError) {
        *error = out.errorString();
        return QByteArray();
    }
    return hash.result();
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(kCopyDigest);
    if (!hash.addData(&f))
        return QByteArray();
    return hash.result();
}

// The old file copied into the archive folder, on disk, read back and compared with what was
// read from the old file. Returns the failure's message, "" when the copy is good.
QString copyIntoArchive(const QString& oldFile, const QString& archiveFolder, const QString& copy,
                        const std::atomic<bool>& stop)
{
    QString error;
    const QByteArray original = copyFileHashing(oldFile, copy, stop, &error);
    if (original.isEmpty())
        return QStringLiteral("보관용 데이터 파일을 만들 수 없습니다. 디스크 공간을 확인하십시오.\n") + copy +
               detailLine(error);
    syncPath(copy);
    syncPath(archiveFolder);
    if (original != fileHash(copy))
        return QStringLiteral("보관용 데이터 파일이 원본과 같지 않습니다. 디스크 공간을 확인하십시오.\n") + copy;
    return QString();
}

// Each item's quantity and value up to the closing date, in item order.
struct StockTotal
{
    int64_t ItemId = 0;
    Money Quantity;
    Money Value;
};

// Read on a connection of its own while the new file is being filled: it only reads the old
// file, which nobody writes while its lock is held. One pass over the stock lines: reading them
// in item order through an index costs a lookup per line. The pass reads each page once, so a
// small page cache serves it; the sums are exact, whatever order the lines come in.
std::vector<StockTotal> readStockTotals(const QString& file, const QString& closeDate)
{
    Database db;
    db.Open(file, OpenMode::ReadOnly);
    db.ExecScript(QStringLiteral("pragma cache_size=-8192;"));
    PreparedStatement query = db.Prepare(QStringLiteral(
        "select it.pkid, coalesce(a.qty, 0), coalesce(a.stockvalue, 0)\n"
        "from item it left join (\n"
        "  select itemid, sum(quantityin - quantityout) as qty, sum(stockvalue) as stockvalue\n"
        "  from inventorytrack not indexed where transactdate <= ?1 group by itemid\n"
        ") a on a.itemid = it.pkid\n"
        "order by it.pkid"));
    query.Bind(1, SqlValue(closeDate));
    std::vector<StockTotal> totals;
    for (DataSet ds(std::move(query)); !ds.Eof(); ds.Next())
        totals.push_back({ds.AsInt64(0), ds.AsMoney(1), ds.AsMoney(2)});
    return totals;
}

const QString kArchiveFolderFailed =
    QStringLiteral("보관용 데이터 폴더를 만들 수 없습니다. 폴더의 쓰기 권한과 디스크 공간을 확인하십시오.\n");

// The marker written and on disk before the folder takes the month's name.
void writeMarker(const QString& marker, const QString& token)
{
    QFile f(marker);
    const QByteArray text = token.toLatin1();
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(text) != text.size() || !f.flush()) {
        const QString error = f.errorString();
        f.close();
        QFile::remove(marker);
        throw AppError(kArchiveFolderFailed + QFileInfo(marker).path() + detailLine(error));
    }
    f.close();
    syncPath(marker);
    syncPath(QFileInfo(marker).path());
}

// The token a marker names; "" for anything that is not a plain file holding one (such as the
// second name of a database that an earlier version of the program made): that folder is kept.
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

// "base" + suffix when nothing is there yet, else the first free one of "base(1)" + suffix,
// "base(2)" + suffix, ... (a folder has no suffix).
QString freeName(const QString& base, const QString& suffix = {})
{
    QString candidate = base + suffix;
    for (int k = 1; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++k)
        candidate = base + QStringLiteral("(%1)").arg(k) + suffix;
    return candidate;
}

// The names a run keeps a folder under: "마감(보존)" and "마감(yyyy-mm)(보존)", each perhaps with "(k)".
bool isKeptName(const QString& name)
{
    static const QRegularExpression kept(QStringLiteral("^마감(\\(\\d{4}-\\d{2}\\))?\\(보존\\)(\\(\\d+\\))?$"));
    return kept.match(name).hasMatch();
}

// A run's marks taken out of a folder that is no run's to settle any more: a real archive, or a
// folder kept under a name of its own.
void removeMarks(const QString& folder)
{
    bool removed = false;
    for (const QString& mark : {kSourceIdentity, kUnfinishedMarker})
        removed = QFile::remove(fileIn(folder, mark)) || removed;
    if (removed)
        syncPath(folder);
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

// What tells the place's file as a run read it from any other: its inode, length, time of last
// change to the nanosecond and header (which counts every change committed). A restore puts another
// file in its place, and any save changes the time and the count.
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

const QString kStoppedMessage = QStringLiteral("사용자가 작업을 중지하였습니다.");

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
// tables the place's file lacks, is not known to be held; nor is one the compare could not finish
// for want of temporary disk, which is told as such. Neither file is written. stopped is asked, with
// every line of the log and between the engine's own steps, whether the user stopped the compare.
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
            return QStringLiteral("임시 파일을 쓸 디스크 공간이 부족하여 대조하지 못함(디스크 공간을 확인하십시오)");
        return QStringLiteral("사본을 읽을 수 없음");
    }
}

class Run
{
public:
    Run(const ClosingRequest& request, const ClosingObserver& observer, ClosingResult& result)
        : m_request(request), m_observer(observer), m_result(result), m_c(result.CloseDate),
          m_oldFile(fileIn(request.Folder, kDatabaseName)), m_newFile(fileIn(request.Folder, kNewDatabaseName))
    {
    }
    ~Run() { cleanUp(); }

    void Execute();

private:
    void add(const QString& line)
    {
        if (m_observer.Add)
            m_observer.Add(line);
    }
    void rewrite(const QString& line)
    {
        if (m_observer.RewriteLast)
            m_observer.RewriteLast(line);
    }
    void step()
    {
        ++m_stepsDone;
        if (m_observer.Progress)
            m_observer.Progress(std::min(100, m_stepsDone * 100 / std::max(1, m_steps)));
        if (m_observer.Cancelled && m_observer.Cancelled())
            throw AppError(kStoppedMessage);
    }
    // Hands each row of the query to write (with its number from 1); the step's log line follows
    // every 50th row. Returns the number of rows.
    int eachRow(const TSQLStatement& query, const QString& line, const std::function<void(const DataSet&, int)>& write)
    {
        int n = 0;
        for (DataSet ds = OpenDataSet(m_new, query); !ds.Eof(); ds.Next()) {
            write(ds, ++n);
            if (n % 50 == 0)
                rewrite(line.arg(n));
        }
        return n;
    }

    QString templateFile() const;
    void archiveBilledSales();
    void prepareSharedConnection();
    void settleKilledRuns();
    bool keepFolder(const QString& path, const QString& base);
    void keepNewFile();
    QString whatThePlaceLacksOf(const QString& copyFolder);
    // What a kept copy holds that the place's file lacks, the line after the one that keeps it.
    void tellLacks(const QString& lacks) { add(QStringLiteral("  현재 데이터에 없는 자료: %1").arg(lacks)); }
    void checkOldFile();
    void keepCounters();
    void copyMasters();
    void markNewFile();
    int copyRows(const LaterTable& t);
    void copyNotesAfter();
    void carryStock();
    void carryPartners();
    void carryCash();
    void carryBanks();
    void carryNotes();
    void carryEtc(int accType);
    void checkNewFile();
    void startArchive();
    QString archiveName();
    void archive();
    void cleanUp();

    TSQLStatement sql(const QString& text) const { return TSQLStatement(text).SetString("c", m_c); }

    const ClosingRequest& m_request;
    const ClosingObserver& m_observer;
    ClosingResult& m_result;
    const QString m_c;
    const QString m_oldFile;
    const QString m_newFile;
    Database m_old; // held exclusively from the first read to the rename: its lock keeps others out
    Database m_new; // the new file, with the old one attached as "old"
    std::optional<Transaction> m_tx;
    QString m_archiveFolder;
    // The archive copy runs beside the build: it only reads the old file, which nobody writes
    // while its lock is held. Its result is the failure's message, "" when the copy is good.
    std::future<QString> m_archiveCopy;
    std::atomic<bool> m_stopArchive = false;
    std::future<std::vector<StockTotal>> m_stockTotals;
    bool m_madeArchiveFolder = false;
    bool m_archiveCopied = false;
    // The new file's name holds this run's file: before, it may hold a killed run's, which only
    // settleKilledRuns decides about.
    bool m_madeNewFile = false;
    bool m_renamed = false;
    bool m_monthOpen = false; // the old file still holds vouchers up to the closing date
    QString m_kept;          // a folder moved off the archive's name, since it may be an archive
    QString m_token;            // this run's, in the new file and the marker
    QStringList m_placeTokens;  // those the place's file carries
    int m_steps = 1;
    int m_stepsDone = 0;
};

// A bill kept here whose sales the closed month takes into its archive still covers them. Each keeps,
// beside what the bill was built from, the sale as the closing moves it: a change made before the
// closing is then still told at the bill's next save, and billed as the sale stood, as it would have
// been had the month stayed open.
void Run::archiveBilledSales()
{
    const std::vector<TSaleAsBilled> moved = ReadSalesAsBilled(
        m_new, SalesAsBilledStatement(QStringLiteral("where a.transactid in (select transactid from main.taxbillsale "
                                                     "where archived = 0) and a.transactid not in (select pkid from "
                                                     "temp.latervouchers)"),
                                      QStringLiteral("old")));
    for (const TSaleAsBilled& s : moved) {
        TSQLStatement sql(QStringLiteral("update main.taxbillsale set archived = 1, %1 where archived = 0 and "
                                         "transactid = :t: and taxbillid = :b:")
                              .arg(CoverStateSql(QStringLiteral("closed"))));
        ExecSQL(m_new, BindCoverState(sql, QStringLiteral("closed"), s).SetInt64("t", s.TransactId).SetInt64("b", s.TaxBillNo));
    }
}

QString Run::templateFile() const
{
    return m_request.TemplateFile.isEmpty() ? ProgramFile(QStringLiteral("default.dat")) : m_request.TemplateFile;
}

// Costs recorded on the shared connection while it is still open: the queue's jobs first, then
// every line still waiting up to the closing date, since the carried stock value is their sum.
void Run::prepareSharedConnection()
{
    Database* shared = DBConnectionOrNull();
    if (!shared || !shared->IsOpen() ||
        QFileInfo(shared->FileName()).canonicalFilePath() != QFileInfo(m_oldFile).canonicalFilePath())
        return;

    add(QStringLiteral("원가 계산 확인 중 ..."));
    if (IStockValueQueue* queue = AppServices().StockValueQueue)
        queue->Drain();
    static const QString pending = QStringLiteral(
        "select pkid, itemid, transactdate, transactid, itemno, quantityin, quantityout, skey\n"
        "from inventorytrack\n"
        "where stockvaluestate=1 and +inouttype in (2,3,4) and transactdate <= :c:\n"
        "order by skey");
    std::vector<TCalcStockValueJob> jobs;
    for (DataSet ds = OpenDataSet(*shared, sql(pending)); !ds.Eof(); ds.Next())
        jobs.push_back(TCalcStockValueJob{ds.AsInt64(0), ds.AsInt64(1), YmdStrToDate(ds.AsString(2)), ds.AsInt64(3),
                                          ds.AsInt64(4), ds.AsMoney(5), ds.AsMoney(6), ds.AsString(7)});
    if (!jobs.empty()) {
        StockCostingRules::CheckStockValuation();
        Transaction tx(*shared);
        for (const TCalcStockValueJob& j : jobs)
            TInventoryController::UpdateStockValue(j.Pkid, StockCostingRules::CalcIssueValue(j.ItemId, j.TransactId, j.Date,
                                                                                          j.ItemNo, j.QuantityIn,
                                                                                          j.QuantityOut, j.SKey));
        tx.Commit();
    }
    rewrite(QStringLiteral("원가 계산 확인 ... 완료(%1)").arg(jobs.size()));

    // The rest of the program has no database from here until the place is opened again.
    m_result.ConnectionClosed = true;
    CloseDatabase();
}

// What killed runs left, settled before this run makes its own. A marker whose token the place's
// file carries lies in a real archive: the marker goes, the folder stays. The copies the last killed
// run made of the place's file (its folders under the temporary name, and the folder whose marker
// names the token of the new file still lying beside the place, whose swap never happened) go only
// where the place's file holds everything they hold. The place may have been restored from an older
// backup since, and then they are the only copy of what was entered after it: they are kept under
// names of their own, which the log tells. Any other marked folder stays as it is, and the log says
// what it is.
//
// The new file was built from the place's file as it was when that run was killed, which its copies
// stand for only where they are whole: a copy cut short holds only the beginning of that file, so
// the place holding it proves nothing of the new file. A folder under the temporary name that holds
// nothing at all is no copy: a run writes the note of the place's file it read there before it
// derives anything from that file, so one killed as it made the folder (or as it made one to move a
// copy over) derived nothing into it. A copy under the month's name leaves that
// name before the new file is settled: once the new file is gone nothing tells it from a real
// archive whose closing a restore undid, and it would keep the month's name for good. One that goes
// is moved under a temporary name, where the next run finds it as any other copy should this one be
// killed. The new file is settled before any copy goes, so a run killed while it removes them leaves
// the new file's fate decided.
void Run::settleKilledRuns()
{
    m_placeTokens = closingTokens(m_old, QStringLiteral("main"));
    const QString leftover = leftoverToken(m_newFile);
    struct Copy
    {
        QString folder;
        bool marked = false; // under the month's name, with the leftover's marker
        QString lacks;
    };
    std::vector<Copy> copies;
    bool copiesWhole = true;

    // Each run settles these before it makes its own: all of them are the last killed run's.
    const QFileInfoList unfinished = QDir(m_request.Folder)
                                         .entryInfoList({kArchiveTempPrefix + u'*'},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : unfinished) {
        if (entry.isSymLink() || !isArchiveTempName(entry.fileName()))
            continue;
        // A folder that holds nothing, neither a copy nor a mark, had nothing derived into it: a run
        // was killed as it made it, to copy into or to move a copy over. It goes, and weighs nothing.
        if (QDir().rmdir(entry.filePath()))
            continue;
        copiesWhole = copiesWhole && isWholeDatabaseFile(fileIn(entry.filePath(), kDatabaseName));
        copies.push_back({entry.filePath()});
    }

    const QFileInfoList entries =
        QDir(m_request.Folder).entryInfoList({QStringLiteral("마감(*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        // A run killed while it kept a folder left its marks there.
        if (isKeptName(entry.fileName())) {
            removeMarks(entry.filePath());
            continue;
        }
        const QString token = markerToken(fileIn(entry.filePath(), kUnfinishedMarker));
        if (token.isEmpty())
            continue;
        if (m_placeTokens.contains(token)) {
            removeMarks(entry.filePath());
            continue;
        }
        if (token != leftover) {
            add(QStringLiteral("%1 폴더는 현재 데이터에 반영되지 않은 마감 작업(중단되었거나, 그 전에 만든 백업으로 "
                               "복원됨)의 보관용 데이터로, 이 달의 유일한 보관용 데이터일 수 있어 지우지 않았습니다.")
                    .arg(entry.fileName()));
            continue;
        }
        // Took the month's name only once it was whole and checked. It must leave that name, which
        // it cannot while somebody has it open.
        if (Database::IsInUse(fileIn(entry.filePath(), kDatabaseName)))
            throw AppError(QStringLiteral("중단된 마감 작업이 남긴 %1 폴더의 데이터를 다른 프로그램이나 사용자가 사용하고 "
                                          "있어 정리할 수 없습니다. 그 데이터를 닫은 후 다시 마감하십시오.")
                               .arg(entry.fileName()));
        copies.push_back({entry.filePath(), true});
    }

    // The place's file still the one the killed run read: nothing the run derived from it is
    // missing from it.
    const QByteArray identity = placeIdentity(m_oldFile);
    bool placeAsRead = false;
    for (Copy& c : copies) {
        QFile f(fileIn(c.folder, kSourceIdentity));
        if (!identity.isEmpty() && f.open(QIODevice::ReadOnly) && f.readAll() == identity)
            placeAsRead = true;
        c.lacks = whatThePlaceLacksOf(c.folder);
    }

    const bool copiesHeld =
        std::all_of(copies.begin(), copies.end(), [](const Copy& c) { return c.lacks.isEmpty(); });
    // A new file that holds no closing's token was killed while it filled; one killed before its
    // copy was begun holds the template alone.
    const bool newFileGoes = placeAsRead || (leftover.isEmpty() ? copiesHeld && copiesWhole
                                                                : !copies.empty() && copiesHeld && copiesWhole);

    for (Copy& c : copies) {
        if (!c.marked)
            continue;
        const QString name = QFileInfo(c.folder).fileName();
        const QString cannotMove = QStringLiteral("중단된 마감 작업이 남긴 %1 폴더를 옮길 수 없습니다. 폴더의 쓰기 권한을 "
                                                  "확인하십시오.")
                                       .arg(name);
        if (!c.lacks.isEmpty()) {
            static const QRegularExpression month(QStringLiteral("^마감\\(\\d{4}-\\d{2}\\)"));
            const QRegularExpressionMatch m = month.match(name);
            if (!keepFolder(c.folder, fileIn(m_request.Folder, (m.hasMatch() ? m.captured(0) : name) +
                                                                    QStringLiteral("(보존)"))))
                throw AppError(cannotMove);
            tellLacks(c.lacks);
            c.folder.clear();
            continue;
        }
        const QString aside = makeArchiveTempFolder(m_request.Folder);
        if (aside.isEmpty())
            throw AppError(cannotMove);
        // The rename replaces the empty folder just made, in one step.
        if (std::rename(QFile::encodeName(c.folder).constData(), QFile::encodeName(aside).constData()) != 0) {
            QDir().rmdir(aside);
            throw AppError(cannotMove);
        }
        syncPath(m_request.Folder);
        c.folder = aside;
    }

    const QFileInfo newFile(m_newFile);
    if (newFile.isFile() && !newFile.isSymLink()) {
        if (!newFileGoes) {
            keepNewFile();
        } else {
            // Gone before any copy goes: a run killed after this finds no new file to weigh again.
            removeDatabaseFiles(m_newFile);
            syncPath(m_request.Folder);
        }
    }

    for (const Copy& c : copies) {
        if (c.folder.isEmpty())
            continue;
        if (c.lacks.isEmpty()) {
            QDir(c.folder).removeRecursively();
        } else {
            keepFolder(c.folder, fileIn(m_request.Folder, QStringLiteral("마감(보존)")));
            tellLacks(c.lacks);
        }
    }
}

// The killed run's new file, which may hold what the place's file lacks, kept under a name of its
// own and told in the log.
void Run::keepNewFile()
{
    const QString kept = freeName(fileIn(m_request.Folder, QStringLiteral("defaultnew(보존)")), QStringLiteral(".mdb"));
    if (std::rename(QFile::encodeName(m_newFile).constData(), QFile::encodeName(kept).constData()) != 0)
        throw AppError(QStringLiteral("중단된 마감 작업이 만든 새 데이터 파일을 옮길 수 없습니다. 폴더의 쓰기 권한을 "
                                      "확인하십시오.\n") +
                       m_newFile);
    QFile::remove(Database::LockFileName(m_newFile));
    syncPath(m_request.Folder);
    add(QStringLiteral("%1 파일은 중단된 마감 작업이 만든 새 데이터 파일로, 현재 데이터에 없는 자료가 있을 수 있어 "
                       "지우지 않고 다음 이름으로 바꾸어 두었습니다: %2")
            .arg(kNewDatabaseName, kept));
}

// What the place's file lacks of the database in a killed run's folder. The compare reads every row
// of the copy, the place held all the while: the log names the table it has reached and counts its
// rows, then those of its rows the place holds no row alike under the same rowid, and the rows
// counted by value since to find them elsewhere.
QString Run::whatThePlaceLacksOf(const QString& copyFolder)
{
    const QString name = QFileInfo(copyFolder).fileName();
    add(QStringLiteral("%1 폴더의 데이터 사본 대조 중 ...").arg(name));
    // Nothing is settled while copies are compared: stopping here leaves every one of them as it
    // lies for the next run, not as a copy that could not be read.
    const std::function<bool()> stopped = [this] { return m_observer.Cancelled && m_observer.Cancelled(); };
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
                if (stopped())
                    throw CompareStopped();
            },
            stopped);
    } catch (const CompareStopped&) {
        throw AppError(kStoppedMessage);
    }
    rewrite(QStringLiteral("%1 폴더의 데이터 사본 대조 ... 완료").arg(name));
    return lacks;
}

// A killed run's copy that may hold what the place's file lacks, kept under the first free name
// of the base and told in the log; false where it cannot be moved, which the log tells all the same.
bool Run::keepFolder(const QString& path, const QString& base)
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
    syncPath(m_request.Folder);
    add(QStringLiteral("%1 폴더는 중단된 마감 작업이 남긴 데이터 사본으로, 현재 데이터에 없는 자료가 있을 수 있어 "
                       "지우지 않고 다음 폴더로 옮겨 두었습니다: %2")
            .arg(name, kept));
    if (underMonth)
        removeMarks(kept);
    return true;
}

// Refusals that need the old file: lines still uncosted, a closing date before the books begin.
void Run::checkOldFile()
{
    const int64_t uncosted = QueryInteger(
        m_new, sql("select count(*) from old.inventorytrack where stockvaluestate=1 and +inouttype in (2,3,4) and "
                   "transactdate <= :c:"));
    if (uncosted > 0)
        throw AppError(QStringLiteral("원가 계산이 끝나지 않은 입출고 자료가 %1건 있습니다. 재고금액 계산을 마친 후 다시 "
                                      "마감하십시오.")
                           .arg(uncosted));
    const QString firstOpening = QueryStringDef(
        m_new,
        TSQLStatement("select min(d) from (select min(transactdate) as d from old.inventorytrack where transactid=-1 "
                      "union all select min(transactdate) from old.receivepay where transactid=-1 union all select "
                      "min(transactdate) from old.payment where transactid=-1 union all select min(transactdate) "
                      "from old.receivepay2 where transactid=-1)"),
        QString());
    if (!firstOpening.isEmpty() && m_c < firstOpening)
        throw AppError(QStringLiteral("마감일(%1)이 초기 이월자료의 일자(%2)보다 앞섭니다. 이월자료 이후의 월을 "
                                      "선택하십시오.")
                           .arg(m_c, firstOpening.left(10)));
    // A file closed at this date holds no voucher up to it: the closing turned them into opening rows.
    m_monthOpen =
        QueryInteger(m_new, sql("select count(*) from (select 1 from old.transactlog where entered <= :c: limit 1)")) > 0;
}

// The table's definition with its indexes and triggers as the file stores them.
QString tableShape(Database& db, const QString& schema, const QString& table)
{
    return QueryStringDef(db,
                          TSQLStatement(QStringLiteral("select group_concat(sql, ';') from (select sql from "
                                                       "%1.sqlite_master where tbl_name = :t: collate nocase order by "
                                                       "type, name)")
                                            .arg(schema))
                              .SetString("t", table),
                          QString());
}

// This run's token goes into the new file beside those of the closings before it, in one row
// that replaces the copied one.
void Run::markNewFile()
{
    m_token = newClosingToken();
    ExecSQL(m_new, TSQLStatement("delete from main.[option] where name = :n:").SetString("n", kClosingTokensOption));
    ExecSQL(m_new, TSQLStatement("insert into main.[option] (name, [ValueS]) values (:n:, :v:)")
                       .SetString("n", kClosingTokensOption)
                       .SetString("v", (m_placeTokens + QStringList{m_token}).join(u' ')));
}

// The new file's counters go on from the old file's, not from the largest key copied: a row made
// after the closing never takes the key of one deleted before it, which stock rows, bills, last
// prices and stored documents may still name.
void Run::keepCounters()
{
    const auto counted = [this](const char* schema) {
        return QueryInteger(m_new, TSQLStatement(QStringLiteral("select count(*) from %1.sqlite_master where type = "
                                                                "'table' and name = 'sqlite_sequence'")
                                                     .arg(QLatin1String(schema)))) > 0;
    };
    if (!counted("old") || !counted("main"))
        return; // no table of either file counts its keys
    ExecSQL(m_new, TSQLStatement("update main.sqlite_sequence set seq = o.seq from (select lower(name) as name, "
                                 "max(seq) as seq from old.sqlite_sequence group by lower(name)) o where "
                                 "lower(main.sqlite_sequence.name) = o.name and main.sqlite_sequence.seq < o.seq"));
    ExecSQL(m_new, TSQLStatement("insert into main.sqlite_sequence (name, seq) select t.name, max(o.seq) from "
                                 "old.sqlite_sequence o join main.sqlite_master t on t.type = 'table' and "
                                 "lower(t.name) = lower(o.name) where not exists (select 1 from main.sqlite_sequence "
                                 "m where lower(m.name) = lower(o.name)) group by t.name"));
}

void Run::copyMasters()
{
    for (const MasterTable& m : kMasterTables) {
        const QString caption = QString::fromUtf8(m.caption);
        const TableDef* def = FindTable(QString::fromLatin1(m.table));
        add(caption + QStringLiteral(" 가져오는 중 (0)"));
        // The template's own rows of these tables go.
        ExecSQL(m_new, TSQLStatement(QStringLiteral("delete from main.[%1]").arg(def->name)));
        if (tableShape(m_new, QStringLiteral("main"), def->name) == tableShape(m_new, QStringLiteral("old"), def->name)) {
            // A table defined alike on both sides is copied by the engine page by page, its
            // indexes along with it in their order, with no sort.
            ExecSQL(m_new, TSQLStatement(QStringLiteral("insert into main.[%1] select * from old.[%1]").arg(def->name)));
        } else {
            const CopyColumns columns = MatchCopyColumns(m_new, QStringLiteral("old"), def->name, *def, true);
            ExecSQL(m_new, TSQLStatement(QStringLiteral("insert into main.[%1] (%2) select %3 from old.[%1]")
                                             .arg(def->name, columns.Targets.join(QStringLiteral(", ")),
                                                  columns.Values.join(QStringLiteral(", ")))));
        }
        const int64_t count =
            QueryInteger(m_new, TSQLStatement(QStringLiteral("select count(*) from main.[%1]").arg(def->name)));
        rewrite(caption + QStringLiteral(" 가져오기 ... 완료(%1)").arg(count));
        step();
    }
}

int Run::copyRows(const LaterTable& t)
{
    const QString caption = QString::fromUtf8(t.caption);
    const TableDef* def = FindTable(QString::fromLatin1(t.table));
    add(caption + QStringLiteral(" 가져오는 중 (0)"));
    const CopyColumns columns = MatchCopyColumns(m_new, QStringLiteral("old"), def->name, *def, !t.newKeys,
                                                 QStringLiteral("s"));
    const int copied =
        ExecSQL(m_new, sql(QStringLiteral("insert into main.[%1] (%2) select %3 from old.[%1] s where %4")
                               .arg(def->name, columns.Targets.join(QStringLiteral(", ")),
                                    columns.Values.join(QStringLiteral(", ")), QString::fromUtf8(t.where))));
    rewrite(caption + QStringLiteral(" 가져오기 ... 완료(%1)").arg(copied));
    step();
    return copied;
}

// The notes that the copied rows after the closing date refer to, each once.
void Run::copyNotesAfter()
{
    add(QStringLiteral("어음정보 가져오는 중 (0)"));
    const TableDef* def = FindTable(QStringLiteral("note"));
    const CopyColumns columns = MatchCopyColumns(m_new, QStringLiteral("old"), def->name, *def, true,
                                                 QStringLiteral("s"));
    ExecSQL(m_new,
            sql(QStringLiteral(
                    "insert into main.[note] (%1) select %2 from old.[note] s\n"
                    "where s.pkid in (\n"
                    "  select refid from main.payment where transacttype in (221,222,223,224,225,226) and "
                    "transactdate > :c: and refid is not null\n"
                    "  union\n"
                    "  select refid from main.receivepay2 where reftype=4 and accname like '%어음' and transactdate > "
                    ":c: and refid is not null)\n"
                    "and s.pkid not in (select pkid from main.[note])")
                    .arg(columns.Targets.join(QStringLiteral(", ")), columns.Values.join(QStringLiteral(", ")))));
    rewrite(QStringLiteral("어음이월 작성 완료(%1)")
                .arg(QueryInteger(m_new, TSQLStatement("select count(*) from main.[note]"))));
    step();
}

void Run::carryStock()
{
    add(QStringLiteral("상품재고자료 가져오는 중 (0)"));
    OpeningRowWriter writer(m_new);
    const std::vector<StockTotal> totals = m_stockTotals.get();
    const QString line = QStringLiteral("상품재고이월 작성중 (%1)");
    int itemNo = 0;
    for (const StockTotal& t : totals) {
        ++itemNo;
        const Money quantity = RoundAmount(t.Quantity);
        const Money value = RoundAmount(t.Value);
        const Money unitPrice = quantity.isZero() ? Money() : RoundAmount(value / quantity);
        writer.Stock({.ItemId = t.ItemId,
                      .ItemNo = itemNo,
                      .Ymd = m_c,
                      .Quantity = quantity,
                      .UnitPrice = unitPrice,
                      .Value = value});
        if (itemNo % 50 == 0)
            rewrite(line.arg(itemNo));
    }
    rewrite(QStringLiteral("상품재고이월 작성 완료 (%1)").arg(itemNo));
    step();
}

void Run::carryPartners()
{
    add(QStringLiteral("미수미지급자료 가져오는 중 (0)"));
    OpeningRowWriter writer(m_new);
    const int n = eachRow(
        sql("select b.pkid, coalesce(a.r, 0), coalesce(a.p, 0)\n"
            "from old.busipart b left join (\n"
            "  select busipartid, sum(receivablec - receivabled) as r, sum(debtd - debtc) as p\n"
            "  from old.receivepay where transactdate <= :c: group by busipartid\n"
            ") a on a.busipartid = b.pkid\n"
            "order by b.pkid"),
        QStringLiteral("미수미지급이월 작성중 (%1)"), [&](const DataSet& ds, int) {
            writer.Partner(ds.AsInt64(0), m_c, RoundAmount(ds.AsMoney(1)), RoundAmount(ds.AsMoney(2)));
        });
    // The partners' totals are a cache of all their rows; the new file holds other rows, at least
    // the opening row of every partner.
    ExecSQL(m_new, TSQLStatement("update main.busipart set totalcredit = coalesce(a.r, 0), totaldebt = coalesce(a.p, 0)\n"
                                 "from (select busipartid, sum(receivablec - receivabled) as r, sum(debtd - debtc) as p "
                                 "from main.receivepay group by busipartid) a\n"
                                 "where a.busipartid = busipart.pkid"));
    rewrite(QStringLiteral("미수미지급이월 작성 완료 (%1)").arg(n));
    step();
}

void Run::carryCash()
{
    add(QStringLiteral("현금결제자료 가져오는 중 (0)"));
    rewrite(QStringLiteral("현금이월 작성중"));
    // A deposit into a bank account (211 of a voucher) lowers cash; the bank's opening rows do not.
    const Money cash = QueryCurrencyDef(
        m_new,
        sql("select sum(case transacttype when 201 then amount when 202 then -amount when 211 then -amount "
            "when 212 then amount else 0 end)\n"
            "from old.payment\n"
            "where (transacttype in (201,202) or (transacttype in (211,212) and transactid > 0)) and transactdate <= "
            ":c:"),
        Money());
    OpeningRowWriter(m_new).Payment(kCashIn, m_c, 0, cash, 0);
    rewrite(QStringLiteral("현금이월 작성 완료"));
    step();
}

void Run::carryBanks()
{
    add(QStringLiteral("은행결제자료 가져오는 중 (0)"));
    OpeningRowWriter writer(m_new);
    const int n = eachRow(
        sql("select a.pkid,\n"
            "  coalesce(sum(case when b.transacttype in (211,213) then b.amount else 0 end) + sum(case when "
            "b.transacttype=215 and b.refid2=a.pkid then b.amount else 0 end), 0) -\n"
            "  coalesce(sum(case when b.transacttype in (212,214) then b.amount else 0 end) + sum(case when "
            "b.transacttype=215 and b.refid=a.pkid then b.amount else 0 end), 0)\n"
            "from old.bankbook a join old.payment b on b.refid=a.pkid or b.refid2=a.pkid\n"
            "where b.transactdate <= :c: and b.transacttype in (211,212,213,214,215)\n"
            "group by a.pkid\n"
            "order by a.pkid"),
        QStringLiteral("은행계좌이월 작성중 (%1)"),
        [&](const DataSet& ds, int) { writer.Payment(kCashToBank, m_c, 0, ds.AsMoney(1), ds.AsInt64(0)); });
    rewrite(QStringLiteral("은행계좌이월 작성 완료 (%1)").arg(n));
    step();
}

// The notes open at the closing date: received or issued by then, and neither endorsed nor
// settled, discounted or dishonoured by then. A note with several receipt rows is one note.
void Run::carryNotes()
{
    add(QStringLiteral("어음정보 가져오는 중 (0)"));
    const TableDef* def = FindTable(QStringLiteral("note"));
    const CopyColumns columns = MatchCopyColumns(m_new, QStringLiteral("old"), def->name, *def, true,
                                                 QStringLiteral("s"));
    const QString copyNote =
        QStringLiteral("insert into main.[note] (%1) select %2 from old.[note] s where s.pkid = :id: and not exists "
                       "(select 1 from main.[note] where pkid = :id:)")
            .arg(columns.Targets.join(QStringLiteral(", ")), columns.Values.join(QStringLiteral(", ")));
    OpeningRowWriter writer(m_new);
    eachRow(sql(QStringLiteral("select n.pkid, n.selfpublished, n.transfertoid, n.receivefromid, n.amount, n.notenumber\n"
                               "from old.[note] n\n"
                               "where n.pkid in (select refid from old.payment where transactdate <= :c: and "
                               "transacttype in (221,222) and refid is not null)\n"
                               "  and n.pkid not in (select refid from old.payment where transactdate <= :c: and "
                               "transacttype = 223 and refid is not null)\n"
                               "  and n.pkid not in (select refid from old.receivepay2 where transactdate <= :c: and "
                               "reftype=4 and accname like '%어음' and description in (%1) and refid is not null)\n"
                               "order by n.pkid")
                    .arg(kNoteClosingEvents)),
            QStringLiteral("어음이월 작성중 (%1)"), [&](const DataSet& ds, int) {
                const int64_t noteId = ds.AsInt64(0);
                const bool issued = ds.AsInteger(1) != 0;
                const Money amount = ds.AsMoney(4);
                ExecSQL(m_new, TSQLStatement(copyNote).SetInt64("id", noteId));
                writer.Payment(issued ? kNoteIssued : kNoteReceived, m_c, issued ? ds.AsInt64(2) : ds.AsInt64(3),
                               amount, noteId);
                TEtcCarryOver j;
                j.AccType = issued ? 2 : 1;
                j.AccName = issued ? kAccNotePayable : kAccNoteReceivable;
                j.RefType = kJournalRefNote;
                j.RefId = noteId;
                j.RefName = ds.AsString(5);
                j.Date = m_c;
                j.Amount = amount;
                writer.Journal(j);
            });
    // The note journal's amounts that belong to no note.
    for (const bool received : {true, false}) {
        TEtcCarryOver j;
        j.AccType = received ? 1 : 2;
        j.AccName = received ? kAccNoteReceivable : kAccNotePayable;
        j.RefType = kJournalRefNote;
        j.Date = m_c;
        j.Amount = QueryCurrencyDef(
            m_new,
            sql(QStringLiteral("select sum(%1) from old.receivepay2 where reftype=4 and accname = :acc: and "
                               "transactdate <= :c: and refid=0")
                    .arg(received ? QStringLiteral("dr-cr") : QStringLiteral("cr-dr")))
                .SetString("acc", j.AccName),
            Money());
        writer.Journal(j);
    }
    rewrite(QStringLiteral("어음이월 작성 완료(%1)")
                .arg(QueryInteger(m_new, TSQLStatement("select count(*) from main.[note]"))));
    step();
}

void Run::carryEtc(int accType)
{
    const bool receivable = accType == 1;
    const QString name = receivable ? QStringLiteral("기타채권") : QStringLiteral("기타채무");
    add(name + QStringLiteral(" 데이터 가져오는 중 (0)"));
    OpeningRowWriter writer(m_new);
    eachRow(sql(QStringLiteral("select accname, reftype, refid, refalias, refname, :c:, sum(amt) from (\n"
                               "  select a.accname, a.reftype, a.refid,\n"
                               "    case a.reftype when 1 then b.alias when 2 then c.alias when 3 then d.alias else "
                               "'0' end as refalias,\n"
                               "    case a.reftype when 1 then b.shortname when 2 then c.fullname when 3 then d.name "
                               "end as refname,\n"
                               "    %1 as amt\n"
                               "  from old.receivepay2 a\n"
                               "    left join old.busipart b on b.pkid = a.refid\n"
                               "    left join old.employee c on c.pkid = a.refid\n"
                               "    left join old.creditcard d on d.pkid = a.refid\n"
                               "  where a.transactdate <= :c: and a.acctype = :t: and a.accname <> :note:\n"
                               ")\n"
                               "group by accname, reftype, refid, refalias, refname\n"
                               "order by accname, reftype, refid")
                    .arg(receivable ? QStringLiteral("a.dr - a.cr") : QStringLiteral("a.cr - a.dr")))
                .SetInt64("t", accType)
                .SetString("note", receivable ? kAccNoteReceivable : kAccNotePayable),
            name + QStringLiteral("이월 작성중 (%1)"),
            [&](const DataSet& ds, int) { writer.Journal(EtcCarryOverRules::FromRow(ds, accType)); });
    rewrite(name + QStringLiteral("이월 작성 완료(%1)")
                       .arg(QueryInteger(m_new, TSQLStatement("select count(*) from main.receivepay2"))));
    step();
}

void Run::checkNewFile()
{
    add(QStringLiteral("새 데이터 파일 검사 중 ..."));
    // The file's pages go to disk while the check reads them; what the close adds is flushed after.
    std::future<void> flushed = std::async(std::launch::async, syncPath, m_newFile);
    const QString check = QueryStringDef(m_new, TSQLStatement("pragma quick_check"), QString());
    if (check != u"ok") {
        // The engine's findings are for whoever helps, not for the user.
        qWarning("%s: quick_check: %s", qUtf8Printable(m_newFile), qUtf8Printable(check));
        throw AppError(QStringLiteral("새 데이터 파일을 검사하는 중 오류가 발견되었습니다."));
    }
    CheckBusinessDatabase(m_new);
    m_new.Close();
    flushed.get();
    syncPath(m_newFile);
    rewrite(QStringLiteral("새 데이터 파일 검사 ... 완료"));
    step();
}

// The archive folder under its temporary name, and the old file's copy into it started.
void Run::startArchive()
{
    m_archiveFolder = makeArchiveTempFolder(m_request.Folder);
    if (m_archiveFolder.isEmpty())
        throw AppError(kArchiveFolderFailed + m_request.Folder);
    m_madeArchiveFolder = true;
    {
        QFile source(fileIn(m_archiveFolder, kSourceIdentity));
        const QByteArray identity = placeIdentity(m_oldFile);
        if (identity.isEmpty() || !source.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            source.write(identity) != identity.size() || !source.flush())
            throw AppError(kArchiveFolderFailed + m_archiveFolder);
        source.close();
        syncPath(source.fileName());
        syncPath(m_archiveFolder);
    }
    m_archiveCopied = true;
    m_archiveCopy = std::async(std::launch::async, copyIntoArchive, m_oldFile, m_archiveFolder,
                               fileIn(m_archiveFolder, kDatabaseName), std::cref(m_stopArchive));
}

// The month's archive name: the first that is free, or the month's own once a folder that a
// killed run left there, on a month still open, is moved off it (see settleKilledRuns). That
// folder may be the month's only archive, so it is kept beside under a name of its own, which the
// log tells. A real archive, one that somebody has open, and anything else keep their names.
QString Run::archiveName()
{
    const QString base = fileIn(m_request.Folder, QStringLiteral("마감(%1)").arg(m_c.left(7)));
    for (int k = 0;; ++k) {
        const QString candidate = k == 0 ? base : base + QStringLiteral("(%1)").arg(k);
        const QFileInfo info(candidate);
        if (!info.exists())
            return candidate;
        if (!m_monthOpen || !info.isDir() || info.isSymLink())
            continue;
        const QString token = markerToken(fileIn(candidate, kUnfinishedMarker));
        if (token.isEmpty() || m_placeTokens.contains(token) || Database::IsInUse(fileIn(candidate, kDatabaseName)))
            continue;
        const QString kept = freeName(base + QStringLiteral("(보존)"));
        QFile::remove(fileIn(candidate, kSourceIdentity));
        if (!QDir().rename(candidate, kept))
            continue;
        syncPath(m_request.Folder);
        // Kept, no run's to settle: its marker goes too (a run killed before that takes it out).
        removeMarks(kept);
        m_kept = kept;
        return candidate;
    }
}

// The archive copy waited for and its verdict taken; then the new file takes the old one's name
// in one rename.
void Run::archive()
{
    add(QStringLiteral("보관용 데이터 파일 복사 중 ..."));
    const QString failure = m_archiveCopy.get();
    if (!failure.isEmpty())
        throw AppError(failure);
    writeMarker(fileIn(m_archiveFolder, kUnfinishedMarker), m_token);
    // Whole, on disk and checked: now, and only now, it is the month's archive.
    const QString named = archiveName();
    if (!QDir().rename(m_archiveFolder, named))
        throw AppError(kArchiveFolderFailed + named);
    m_archiveFolder = named;
    syncPath(m_request.Folder);
    rewrite(QStringLiteral("보관용 데이터 파일 복사 ... 완료"));
    if (!m_kept.isEmpty())
        add(QStringLiteral("%1 폴더는 이전 마감 작업의 보관용 데이터일 수 있어 지우지 않고 다음 폴더로 옮겨 두었습니다: %2")
                .arg(QFileInfo(named).fileName(), m_kept));
    step();

    add(QStringLiteral("새 데이터 파일로 바꾸는 중 ..."));
    if (m_observer.Cancelled && m_observer.Cancelled())
        throw AppError(kStoppedMessage);
    takeModeAndGroup(m_oldFile, m_newFile);
    if (std::rename(QFile::encodeName(m_newFile).constData(), QFile::encodeName(m_oldFile).constData()) != 0)
        throw AppError(QStringLiteral("새 데이터 파일로 바꿀 수 없습니다.\n") + m_oldFile);
    m_renamed = true;
    syncPath(m_request.Folder);
    rewrite(QStringLiteral("새 데이터 파일로 바꾸는 중 ... 완료"));
    QFile::remove(fileIn(m_archiveFolder, kSourceIdentity));
    QFile::remove(fileIn(m_archiveFolder, kUnfinishedMarker));
    syncPath(m_archiveFolder);
}

// What a run leaves behind when it stops before the rename: the half-built file and an archive
// copy that never became one. The place's own file is never touched here.
void Run::cleanUp()
{
    if (m_stockTotals.valid())
        m_stockTotals.wait();
    if (m_archiveCopy.valid()) {
        m_stopArchive = true;
        m_archiveCopy.wait();
    }
    m_tx.reset();
    m_new.Close();
    if (!m_renamed) {
        if (m_madeNewFile)
            removeDatabaseFiles(m_newFile);
        if (m_archiveCopied) {
            QFile::remove(fileIn(m_archiveFolder, kDatabaseName));
            QFile::remove(fileIn(m_archiveFolder, kUnfinishedMarker));
        }
        if (m_madeArchiveFolder) {
            QFile::remove(fileIn(m_archiveFolder, kSourceIdentity));
            QDir().rmdir(m_archiveFolder);
        }
    } else {
        QFile::remove(Database::LockFileName(m_newFile));
    }
    m_old.Close();
}

void Run::Execute()
{
    if (m_c.isEmpty())
        throw AppError(kClosingNoMonthMessage);
    if (!QFileInfo(m_oldFile).isFile())
        throw AppError(QStringLiteral("지정한 위치 %1 에서 데이터를 찾을 수 없습니다.").arg(m_request.Folder));
    const QString templ = templateFile();
    CheckTemplateFile(templ);

    prepareSharedConnection();

    m_steps = int(std::size(kMasterTables)) + int(std::size(kLaterOpeningRows)) + 1 + 7 + 2 +
              (m_request.KeepLaterTransactions ? int(std::size(kLaterTables)) : 0);

    add(QStringLiteral("현재 데이터베이스 연결 중 ..."));
    m_old.Open(m_oldFile, OpenMode::Exclusive);
    rewrite(QStringLiteral("현재 데이터베이스 연결 ... 완료"));
    settleKilledRuns();

    add(QStringLiteral("데이터 파일 생성 ..."));
    m_madeNewFile = true;
    removeDatabaseFiles(m_newFile);
    QFile source(templ);
    if (!source.copy(m_newFile))
        throw AppError(QStringLiteral("데이터 파일을 만들 수 없습니다. 디스크 공간을 확인하십시오.\n") + m_newFile +
                       detailLine(source.errorString()));
    QFile::setPermissions(m_newFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    rewrite(QStringLiteral("데이터 파일 생성 ... 완료"));

    add(QStringLiteral("새 데이터베이스 연결 중 ..."));
    m_new.Open(m_newFile, OpenMode::Exclusive);
    // The new file is nobody's until the rename and a failed run deletes it: it needs no journal,
    // and one flush of our own before the rename stands for the engine's flushes.
    // The page cache stays small: the engine sorts an index's keys in memory up to the cache's size,
    // and many small sorted runs merged are about twice as fast as one large sort.
    m_new.ExecScript(QStringLiteral("pragma main.journal_mode=off; pragma main.synchronous=off; ") + kNewFileCache);
    ExecSQL(m_new, TSQLStatement("attach database :f: as old").SetString("f", m_oldFile));
    rewrite(QStringLiteral("새 데이터베이스 연결 ... 완료"));

    checkOldFile();
    startArchive();

    // The whole new file is one transaction: no disk flush per row, nothing half written.
    m_tx.emplace(m_new);
    // The rows copied by a condition and the opening rows go in without their tables' indexes,
    // which are then built once from sorted keys. The master tables, copied whole, keep theirs.
    std::vector<IndexDef> dropped;
    for (const IndexDef& index : SchemaIndexes()) {
        if (std::any_of(std::begin(kMasterTables), std::end(kMasterTables), [&](const MasterTable& m) {
                return index.table.compare(QLatin1String(m.table), Qt::CaseInsensitive) == 0;
            }))
            continue;
        ExecSQL(m_new, TSQLStatement(QStringLiteral("drop index if exists main.\"%1\"").arg(index.name)));
        dropped.push_back(index);
    }
    // The stock totals are read beside the copies: beside the later vouchers' when they are
    // kept, since beside the large master tables the two slow each other about as much as they gain.
    const auto readTotals = [this] {
        m_stockTotals = std::async(std::launch::async, readStockTotals, m_oldFile, m_c);
    };
    if (!m_request.KeepLaterTransactions)
        readTotals();
    keepCounters();
    copyMasters();
    markNewFile();
    // Kept vouchers keep their numbers, so they go in before the opening rows take new ones.
    if (m_request.KeepLaterTransactions) {
        readTotals();
        ExecSQL(m_new, TSQLStatement("create temp table latervouchers (pkid integer primary key)"));
        ExecSQL(m_new, sql("insert into temp.latervouchers select pkid from old.transactlog where entered > :c:"));
        for (const LaterTable& t : kLaterTables)
            copyRows(t);
        archiveBilledSales();
        ExecSQL(m_new, TSQLStatement("drop table temp.latervouchers"));
    }
    for (const LaterTable& t : kLaterOpeningRows)
        copyRows(t);
    copyNotesAfter();
    carryStock();
    carryPartners();
    carryCash();
    carryBanks();
    carryNotes();
    carryEtc(1);
    carryEtc(2);
    // The keys go into the smallest sorted runs, which worker threads sort while the table is
    // read and then merge: on a large file about a third faster than runs of the cache's size.
    m_new.ExecScript(QStringLiteral("pragma threads=4; pragma main.cache_size=-1024;"));
    for (const IndexDef& index : dropped)
        ExecSQL(m_new, TSQLStatement(CreateIndexSql(index)));
    m_new.ExecScript(QStringLiteral("pragma threads=0; ") + kNewFileCache);
    m_tx->Commit();
    m_tx.reset();
    ExecSQL(m_new, TSQLStatement("detach database old"));

    checkNewFile();
    archive();
    m_result.ArchiveFolder = m_archiveFolder;
    add(QString());
    add(kClosingDoneLine);
    if (m_observer.Progress)
        m_observer.Progress(100);
}

} // namespace

QString ClosingDate(int year, int month)
{
    const QDate first(year, month, 1);
    if (year < 1 || month < 1 || month > 12 || !first.isValid())
        return QString();
    return DateToYmdStr(first.addMonths(1).addDays(-1));
}

QString ClosingArchiveFolder(const QString& folder, const QString& closeDate)
{
    return freeName(fileIn(folder, QStringLiteral("마감(%1)").arg(closeDate.left(7))));
}

ClosingResult ClosePeriod(const ClosingRequest& request, const ClosingObserver& observer)
{
    ClosingResult result;
    result.CloseDate = ClosingDate(request.Year, request.Month);
    // The queue must not write while the run closes the connection or into the file being
    // replaced; its drain runs all the same.
    IStockValueQueue* queue = AppServices().StockValueQueue;
    if (queue)
        queue->Pause();
    struct Resume
    {
        IStockValueQueue* q;
        ~Resume()
        {
            if (q)
                q->Resume();
        }
    } resume{queue};
    try {
        Run run(request, observer, result);
        run.Execute();
        result.Ok = true;
        result.Message = QStringLiteral("마감 작업을 하기 전의 보관용 데이터 파일을 하위 폴더에 만들었습니다. \n이전 "
                                        "자료가  필요한 경우, [사업장 선택]에서 다음 폴더를 지정하여 \n언제든지 확인할 "
                                        "수 있습니다.\n\n보관용 데이터 폴더 : ") +
                         result.ArchiveFolder;
    } catch (const std::exception& e) {
        result.Ok = false;
        result.Message = QStringLiteral("마감 작업을 하지 못했습니다. 현재 데이터는 바뀌지 않았습니다.\n\n") +
                         UserMessage(e);
    }
    return result;
}
