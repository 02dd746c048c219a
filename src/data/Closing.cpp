#include "data/Closing.h"

#include "data/CarryOver.h"
#include "data/ClosingLeftovers.h"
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
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace closing;

namespace {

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

// A token no other closing has: 128 random bits.
QString newClosingToken()
{
    return QUuid::createUuid().toString(QUuid::Id128);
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

class Run : ClosingLog
{
public:
    Run(const ClosingRequest& request, const ClosingObserver& observer, ClosingResult& result)
        : ClosingLog(observer), m_request(request), m_result(result), m_c(result.CloseDate),
          m_oldFile(fileIn(request.Folder, kDatabaseName)), m_newFile(fileIn(request.Folder, kNewDatabaseName))
    {
    }
    ~Run() { cleanUp(); }

    void Execute();

private:
    void step()
    {
        ++m_stepsDone;
        if (m_observer.Progress)
            m_observer.Progress(std::min(100, m_stepsDone * 100 / std::max(1, m_steps)));
        if (stopped())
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
    // SettleKilledRuns decides about.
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
// killed run left there, on a month still open, is moved off it (see SettleKilledRuns). That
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
    if (stopped())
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
    m_placeTokens = closingTokens(m_old, QStringLiteral("main"));
    SettleKilledRuns(m_request.Folder, m_placeTokens, m_observer);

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
