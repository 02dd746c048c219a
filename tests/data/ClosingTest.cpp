// Closing a period on real-schema business places in temporary folders: what the new file holds,
// that it carries every balance of the old file at the closing date, and that every refusal and
// failure leaves the place's file byte for byte as it was.

#include "support/KilledChild.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

#include "backup/BackupFile.h"
#include "backup/BackupJobs.h"
#include "backup/Prompter.h"
#include "data/Closing.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Schema.h"
#include "masters/BusiPartRules.h"
#include "trade/rules/VoucherDocument.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A folder that holds no hard links, as some shared folders where several workstations keep their
// place: while one is made, every hard link this process (or a child forked from it) asks for fails
// as on such a folder.
std::atomic<bool> hardLinksFail = false;

struct FolderWithoutHardLinks
{
    FolderWithoutHardLinks() { hardLinksFail = true; }
    ~FolderWithoutHardLinks() { hardLinksFail = false; }
};

int makeLink(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    // Naming a file that has no name yet (the library's anonymous temporary files) is no second
    // name: it passes, as such a folder would have the file made under a temporary name instead.
    const bool naming = (flags & AT_EMPTY_PATH) || QByteArray(from).startsWith("/proc/self/fd/");
    if (hardLinksFail && !naming) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

// A closing in a child process killed right after a file operation that no line of its log marks:
// the rename that gives a path whose end is named, the removal of such a file, or the making of a
// folder whose name begins as named. Named while one is made, in the test's own process, which
// renames, removes and makes none of those paths.
QByteArray killAfterRenameTo;
QByteArray killAfterRemovalOf;
QByteArray killAfterMakingFolder;

struct KillAfter
{
    KillAfter(const QString& renamedTo, const QString& removed = {}, const QString& madeFolder = {})
    {
        killAfterRenameTo = renamedTo.toUtf8();
        killAfterRemovalOf = removed.toUtf8();
        killAfterMakingFolder = madeFolder.toUtf8();
    }
    ~KillAfter()
    {
        killAfterRenameTo.clear();
        killAfterRemovalOf.clear();
        killAfterMakingFolder.clear();
    }
};

int afterFileOperation(int rc, const QByteArray& named, const char* path)
{
    if (rc == 0 && !named.isEmpty() && QByteArray(path).endsWith(named))
        ::raise(SIGKILL);
    return rc;
}

} // namespace

// The system's calls themselves stand in for the C library's, so whatever makes a link meets the
// folder above, and whatever renames or removes a file, or makes a folder, meets the kill named above.
extern "C" int link(const char* from, const char* to) noexcept
{
    return makeLink(AT_FDCWD, from, AT_FDCWD, to, 0);
}

extern "C" int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    return makeLink(fromDir, from, toDir, to, flags);
}

// As the C library renames: a kernel, or a sandbox, that refuses renameat2 still renames.
extern "C" int rename(const char* from, const char* to) noexcept
{
#ifdef SYS_renameat
    const int rc = int(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
#else
    const int rc = int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
#endif
    return afterFileOperation(rc, killAfterRenameTo, to);
}

extern "C" int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    return afterFileOperation(int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags)), killAfterRenameTo, to);
}

extern "C" int mkdir(const char* path, mode_t mode) noexcept
{
    const int rc = int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
    const QByteArray made(path);
    if (rc == 0 && !killAfterMakingFolder.isEmpty() &&
        made.mid(made.lastIndexOf('/') + 1).startsWith(killAfterMakingFolder))
        ::raise(SIGKILL);
    return rc;
}

extern "C" int unlink(const char* path) noexcept
{
    return afterFileOperation(int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0)), killAfterRemovalOf, path);
}

namespace {

const QString kC = QStringLiteral("2025-03-31");

QByteArray bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int64_t exec(const QString& sqlText)
{
    return ExecInsert(TSQLStatement(sqlText));
}

class ClosingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.path() + QStringLiteral("/place");
        QDir().mkpath(folder);
        CreatePlaceFile(mdb());
        OpenCompany(folder, false);
        ASSERT_TRUE(DBConnectionOrNull());
    }
    void TearDown() override { ResetPlaceState(); }

    // A place of its own under the test's folder, open.
    void newPlace(const QString& name)
    {
        CloseDatabase();
        folder = dir.path() + u'/' + name;
        QDir().mkpath(folder);
        CreatePlaceFile(mdb());
        reopen();
    }

    // A case's own place, with the months to close in it and nothing in the log yet.
    void casePlace(const QString& name)
    {
        newPlace(name);
        log.clear();
        fill();
    }

    QString mdb() const { return folder + QStringLiteral("/default.mdb"); }
    QString archive() const { return folder + QStringLiteral("/마감(2025-03)"); }

    ClosingResult close(bool keep = true, int year = 2025, int month = 3, const QString& templ = QString())
    {
        return closeStoppedWhen({}, keep, year, month, templ);
    }

    // The same closing, which asks `stopped` whether the user stopped it.
    ClosingResult closeStoppedWhen(std::function<bool()> stopped, bool keep = true, int year = 2025, int month = 3,
                                   const QString& templ = QString())
    {
        ClosingRequest r;
        r.Folder = folder;
        r.Year = year;
        r.Month = month;
        r.KeepLaterTransactions = keep;
        r.TemplateFile = templ;
        return ClosePeriod(r, {[this](const QString& l) { log << l; }, [this](const QString& l) { log.last() = l; },
                               {}, std::move(stopped)});
    }

    void reopen() { OpenCompany(folder, false); }

    // A copy a killed run left in its hidden folder, made of the place's file as it is now.
    void leaveKilledRunsCopy()
    {
        CloseDatabase();
        const QString copy = folder + QStringLiteral("/.closing-abc123");
        ASSERT_TRUE(QDir().mkpath(copy));
        ASSERT_TRUE(QFile::copy(mdb(), copy + QStringLiteral("/default.mdb")));
        reopen();
    }

    // A killed run's copy of a place with a large list of last prices, every one changed since, as
    // a new price list changes them: the rows the copy leaves unpaired are more than the count by
    // value sorts in memory. Returns their number.
    int64_t leaveCopyOfManyRowsChangedSince()
    {
        fill();
        ExecSQL(TSQLStatement("with recursive n(k) as (select 1 union all select k + 1 from n where k < 45000) "
                              "insert into prctable (itemid, busipartid, pricetype, price) select k, 1, '소매가', k "
                              "from n"));
        leaveKilledRunsCopy();
        return ExecSQL(TSQLStatement("update prctable set price = price + 1"));
    }

    // Closes March in a child process that is killed at the first look for a cancel at which
    // killNow says so, or as soon as its log line reads killAtLine; true when it died so. The
    // place's connection is closed first: none may cross the fork.
    bool killedClosing(const std::function<bool()>& killNow, const QString& killAtLine = {},
                       const std::function<void()>& beforeKillAtLine = {})
    {
        CloseDatabase();
        return KilledInAChild([&] {
            ClosingRequest request;
            request.Folder = folder;
            request.Year = 2025;
            request.Month = 3;
            ClosingObserver observer;
            observer.Cancelled = [&killNow] {
                if (killNow())
                    ::raise(SIGKILL);
                return false;
            };
            observer.RewriteLast = [&killAtLine, &beforeKillAtLine](const QString& line) {
                if (line != killAtLine)
                    return;
                if (beforeKillAtLine)
                    beforeKillAtLine();
                ::raise(SIGKILL);
            };
            ClosePeriod(request, observer);
        });
    }

    // Items A (12 units worth 15,000 at the end of March), B (nothing) and C (3 short); partners
    // P1 (paid up) and P2 (owed 30,000); cash, a bank account with a deposit, a second account
    // opened in April; notes open, settled on the closing day and endorsed; other receivables and
    // payables; and vouchers on both sides of the closing date.
    void fill()
    {
        itemA = exec("insert into item (alias, itemname) values ('A', '가')");
        itemB = exec("insert into item (alias, itemname) values ('B', '나')");
        itemC = exec("insert into item (alias, itemname) values ('C', '다')");
        p1 = exec("insert into busipart (alias, shortname) values ('P1', '일상사')");
        p2 = exec("insert into busipart (alias, shortname) values ('P2', '이상사')");
        bank = exec("insert into bankbook (alias, bankname) values ('K', '국민')");
        bank2 = exec("insert into bankbook (alias, bankname) values ('K2', '신한')");
        employee = exec("insert into employee (alias, fullname) values ('E1', '김사원')");

        const auto voucher = [](const char* date, int kind) {
            return ExecInsert(TSQLStatement("insert into transactlog (entered, transacttype, amount) values (:d:, :k:, 0)")
                                  .SetString("d", QString::fromLatin1(date))
                                  .SetInt64("k", kind));
        };
        const auto stock = [](int64_t t, const char* date, int64_t item, int in, int out, int value, int state = 0,
                              const char* kind = "매출") {
            ExecSQL(TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, "
                                  "quantityin, quantityout, stockvalue, skey, inouttype, stockvaluestate) values (:d:, "
                                  ":t:, 1, :i:, :k:, :qi:, :qo:, :v:, :s:, :io:, :st:)")
                        .SetString("d", QString::fromLatin1(date))
                        .SetInt64("t", t)
                        .SetInt64("i", item)
                        .SetString("k", QString::fromUtf8(kind))
                        .SetInt64("qi", in)
                        .SetInt64("qo", out)
                        .SetInt64("v", value)
                        .SetString("s", QStringLiteral("%1-%2").arg(QString::fromLatin1(date)).arg(t, 10, 10, QLatin1Char('0')))
                        .SetInt64("io", in > 0 ? 1 : 3)
                        .SetInt64("st", state));
        };
        const auto partner = [](int64_t t, const char* date, int64_t bp, int rc, int rd, int dc, int dd) {
            ExecSQL(TSQLStatement("insert into receivepay (transactid, transactdate, busipartid, receivablec, "
                                  "receivabled, debtc, debtd) values (:t:, :d:, :b:, :rc:, :rd:, :dc:, :dd:)")
                        .SetInt64("t", t)
                        .SetString("d", QString::fromLatin1(date))
                        .SetInt64("b", bp)
                        .SetInt64("rc", rc)
                        .SetInt64("rd", rd)
                        .SetInt64("dc", dc)
                        .SetInt64("dd", dd));
        };
        const auto pay = [](int64_t t, const char* date, int kind, int amount, int64_t ref = 0, int64_t bp = 0) {
            return ExecInsert(TSQLStatement("insert into payment (transactid, transactdate, transacttype, busipartid, "
                                            "amount, refid, refid2) values (:t:, :d:, :k:, :b:, :a:, :r:, 0)")
                                  .SetInt64("t", t)
                                  .SetString("d", QString::fromLatin1(date))
                                  .SetInt64("k", kind)
                                  .SetInt64("b", bp)
                                  .SetInt64("a", amount)
                                  .SetInt64("r", ref));
        };
        const auto journal = [](int64_t t, const char* date, const char* acc, int refType, int64_t ref, int dr, int cr,
                                int accType, const char* description = "") {
            ExecSQL(TSQLStatement("insert into receivepay2 (transactid, transactdate, accname, reftype, refid, "
                                  "refalias, refname, dr, cr, bal, description, acctype) values (:t:, :d:, :a:, :rt:, "
                                  ":r:, '', '', :dr:, :cr:, 0, :ds:, :at:)")
                        .SetInt64("t", t)
                        .SetString("d", QString::fromLatin1(date))
                        .SetString("a", QString::fromUtf8(acc))
                        .SetInt64("rt", refType)
                        .SetInt64("r", ref)
                        .SetInt64("dr", dr)
                        .SetInt64("cr", cr)
                        .SetString("ds", QString::fromUtf8(description))
                        .SetInt64("at", accType));
        };
        const auto note = [](const char* number, int amount, int64_t from) {
            return ExecInsert(TSQLStatement("insert into [note] (notenumber, amount, owned, selfpublished, "
                                            "receivefromid) values (:n:, :a:, 1, 0, :f:)")
                                  .SetString("n", QString::fromLatin1(number))
                                  .SetInt64("a", amount)
                                  .SetInt64("f", from));
        };

        // Opening rows of the books' first day.
        stock(-1, "2025-01-01", itemA, 10, 0, 10000, 0, "이월");
        partner(-1, "2025-01-01", p1, 50000, 0, 0, 0);
        pay(-1, "2025-01-01", 201, 100000);
        pay(-1, "2025-01-01", 211, 5000, bank);
        // F6: an account opened in April keeps its opening row as it is.
        pay(-1, "2025-04-15", 211, 7000, bank2);

        const int64_t sale = voucher("2025-03-10", 1);
        stock(sale, "2025-03-10", itemA, 0, 2, -2000);
        stock(sale, "2025-03-10", itemC, 0, 3, -300);
        partner(sale, "2025-03-10", p1, 20000, 0, 0, 0);
        const int64_t purchase = voucher("2025-03-31", 2); // on the closing day: included
        stock(purchase, "2025-03-31", itemA, 4, 0, 7000);
        partner(purchase, "2025-03-31", p2, 0, 0, 0, 30000);
        const int64_t receipt = voucher("2025-03-20", 3);
        partner(receipt, "2025-03-20", p1, 0, 70000, 0, 0);
        pay(receipt, "2025-03-20", 202, 20000);
        const int64_t deposit = voucher("2025-03-04", 50);
        pay(deposit, "2025-03-04", 211, 30000, bank);

        // Notes: N1 received twice by mistake up to C and settled in April (carried once); N2
        // settled on C; N3 endorsed in March.
        noteOpen = note("N1", 1000, p1);
        const int64_t noteSettled = note("N2", 2000, p1);
        const int64_t noteEndorsed = note("N3", 3000, p1);
        const int64_t notes = voucher("2025-02-01", 3);
        pay(notes, "2025-02-01", 221, 1000, noteOpen, p1);
        pay(notes, "2025-02-01", 221, 1000, noteOpen, p1);
        pay(notes, "2025-02-01", 221, 2000, noteSettled, p1);
        pay(notes, "2025-02-01", 221, 3000, noteEndorsed, p1);
        journal(notes, "2025-02-01", "받을어음", 4, noteOpen, 1000, 0, 1);
        journal(notes, "2025-02-01", "받을어음", 4, noteSettled, 2000, 0, 1);
        journal(notes, "2025-02-01", "받을어음", 4, noteEndorsed, 3000, 0, 1);
        journal(notes, "2025-02-01", "받을어음", 4, 0, 400, 0, 1); // belongs to no note
        const int64_t settle = voucher("2025-03-31", 50);
        journal(settle, "2025-03-31", "받을어음", 4, noteSettled, 0, 2000, 1, "받을어음 만기상환");
        const int64_t endorse = voucher("2025-03-15", 2);
        pay(endorse, "2025-03-15", 223, 3000, noteEndorsed, p2);
        journal(endorse, "2025-03-15", "받을어음", 4, noteEndorsed, 0, 3000, 1);

        // Other receivables and payables: a loan repaid (carried as 0) and an unpaid expense.
        const int64_t loan = voucher("2025-02-01", 50);
        journal(loan, "2025-02-01", "대여금", 2, employee, 1500, 0, 1);
        const int64_t repaid = voucher("2025-03-01", 50);
        journal(repaid, "2025-03-01", "대여금", 2, employee, 0, 1500, 1);
        const int64_t expense = voucher("2025-03-05", 50);
        journal(expense, "2025-03-05", "미지급비용", 0, 0, 0, 500, 2);

        // After the closing date: a sale with stock, balance and settlement of N1, a quotation
        // and a stock adjustment.
        later = voucher("2025-04-02", 1);
        stock(later, "2025-04-02", itemA, 0, 1, -1250);
        partner(later, "2025-04-02", p1, 10000, 0, 0, 0);
        journal(later, "2025-04-05", "받을어음", 4, noteOpen, 0, 1000, 1, "받을어음 만기상환");
        stock(2147483647, "2025-04-10", itemB, 5, 0, 500, 0, "조정");
        stock(2147483647, "2025-03-12", itemB, 1, 0, 100, 0, "조정"); // folded into B's opening stock
        ExecSQL(TSQLStatement("insert into quote (quoteno, entered) values ('Q1', '2025-04-03')"));
        ExecSQL(TSQLStatement("insert into quoteitem (quoteno, itemno, itemid) values ('Q1', 1, :i:)").SetInt64("i", itemA));
        ExecSQL(TSQLStatement("insert into quote (quoteno, entered) values ('Q0', '2025-03-03')"));
    }

    QTemporaryDir dir;
    QString folder;
    QStringList log;
    RecordingNotifier notices;
    int64_t itemA = 0, itemB = 0, itemC = 0, p1 = 0, p2 = 0, bank = 0, bank2 = 0, employee = 0, noteOpen = 0, later = 0;
};

QStringList rows(Database& db, const QString& sqlText)
{
    QStringList out;
    for (DataSet ds = OpenDataSet(db, TSQLStatement(sqlText).SetString("c", kC)); !ds.Eof(); ds.Next()) {
        QStringList cells;
        for (int i = 0; i < ds.FieldCount(); ++i)
            cells << ds.AsString(i);
        out << cells.join(u'|');
    }
    return out;
}

// Every balance kind at the closing date, by its key; balances of nothing are left out, since the
// new file carries a row of 0 where the old one had no row.
QStringList balancesAt(Database& db)
{
    QStringList b;
    b << rows(db, "select 'stock', itemid, sum(quantityin-quantityout), sum(stockvalue) from inventorytrack where "
                  "transactdate <= :c: group by itemid having sum(quantityin-quantityout) <> 0 or sum(stockvalue) <> 0 "
                  "order by itemid");
    b << rows(db, "select 'partner', busipartid, sum(receivablec-receivabled), sum(debtd-debtc) from receivepay where "
                  "transactdate <= :c: group by busipartid having sum(receivablec-receivabled) <> 0 or "
                  "sum(debtd-debtc) <> 0 order by busipartid");
    b << rows(db, "select 'cash', sum(case transacttype when 201 then amount when 202 then -amount when 211 then "
                  "-amount when 212 then amount else 0 end) from payment where (transacttype in (201,202) or "
                  "(transacttype in (211,212) and transactid > 0)) and transactdate <= :c:");
    b << rows(db, "select 'bank', a.pkid, sum(case when b.transacttype in (211,213) or (b.transacttype=215 and "
                  "b.refid2=a.pkid) then b.amount else 0 end) - sum(case when b.transacttype in (212,214) or "
                  "(b.transacttype=215 and b.refid=a.pkid) then b.amount else 0 end) from bankbook a join payment b "
                  "on b.refid=a.pkid or b.refid2=a.pkid where b.transactdate <= :c: and b.transacttype between 211 "
                  "and 215 group by a.pkid order by a.pkid");
    b << rows(db, "select 'open note', n.pkid, n.amount from [note] n where n.pkid in (select refid from payment where "
                  "transactdate <= :c: and transacttype in (221,222)) and n.pkid not in (select refid from payment "
                  "where transactdate <= :c: and transacttype=223) and n.pkid not in (select refid from receivepay2 "
                  "where transactdate <= :c: and reftype=4 and description like '%만기상환') order by n.pkid");
    b << rows(db, "select 'journal', acctype, accname, reftype, refid, sum(dr-cr) from receivepay2 where transactdate "
                  "<= :c: group by acctype, accname, reftype, refid having sum(dr-cr) <> 0 and (reftype <> 4 or "
                  "refid = 0) order by 2, 3, 4, 5");
    b << rows(db, "select 'note journal', accname, sum(dr-cr) from receivepay2 where transactdate <= :c: and reftype=4 "
                  "group by accname having sum(dr-cr) <> 0 order by accname");
    return b;
}

// Every entry of the folder, hidden ones included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// A file system on which every write to the file being built (or to the engine's temporary files)
// fails with the given code, as a full or failing disk makes it fail; every other file is written as
// usual.
class FailingWrites
{
public:
    explicit FailingWrites(int code, bool temporaryFiles = false)
    {
        s_code = code;
        s_temporaryFiles = temporaryFiles;
        s_base = sqlite3_vfs_find(nullptr);
        s_vfs = *s_base;
        s_vfs.zName = "failing-writes";
        s_vfs.xOpen = &open;
        sqlite3_vfs_register(&s_vfs, 1);
    }
    ~FailingWrites()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_base, 1);
    }

private:
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        const int rc = s_base->xOpen(s_base, name, file, flags, outFlags);
        const bool failing = s_temporaryFiles ? (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL)) != 0
                                              : name && QByteArray(name).endsWith("/defaultnew.mdb");
        if (rc == SQLITE_OK && failing && file->pMethods) {
            s_methods = *file->pMethods;
            s_methods.xWrite = [](sqlite3_file*, const void*, int, sqlite3_int64) { return s_code; };
            file->pMethods = &s_methods;
        }
        return rc;
    }

    static inline int s_code = SQLITE_OK;
    static inline bool s_temporaryFiles = false;
    static inline sqlite3_vfs* s_base = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline sqlite3_io_methods s_methods{};
};

} // namespace

TEST_F(ClosingTest, KeepingLaterVouchersCarriesEveryBalanceAndArchivesTheOldFile)
{
    fill();
    const QByteArray original = bytes(mdb());
    QStringList before;
    QStringList laterVouchers;
    {
        Database old;
        old.Open(mdb(), OpenMode::ReadOnly);
        before = balancesAt(old);
        laterVouchers = rows(old, "select pkid, entered from transactlog where entered > :c: order by pkid");
    }

    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_TRUE(r.ConnectionClosed);
    EXPECT_EQ(r.ArchiveFolder, archive());
    EXPECT_TRUE(r.Message.endsWith(QStringLiteral("보관용 데이터 폴더 : ") + archive()));
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
    EXPECT_EQ(log.last(), kClosingDoneLine);
    EXPECT_TRUE(log.contains(QStringLiteral("상품재고이월 작성 완료 (3)")));

    Database db;
    db.Open(mdb(), OpenMode::ReadOnly);
    // The invariant: the new file's balances at the closing date are the old file's.
    EXPECT_EQ(balancesAt(db), before);

    // Hand-computed opening rows, dated the closing day.
    EXPECT_EQ(rows(db, "select itemid, itemno, transactdate, quantityin, unitprice, stockvalue, inouttype, invtype, "
                       "invtype2, stockvaluestate from inventorytrack where transactid=-1 order by itemid"),
              (QStringList{QStringLiteral("%1|1|2025-03-31|12|1250|15000|1|이월||0").arg(itemA),
                           QStringLiteral("%1|2|2025-03-31|1|100|100|1|이월||0").arg(itemB),
                           QStringLiteral("%1|3|2025-03-31|-3|100|-300|2|이월||0").arg(itemC)}));
    EXPECT_EQ(rows(db, "select busipartid, transactdate, receivablec, receivabled, debtc, debtd from receivepay where "
                       "transactid=-1 order by busipartid"),
              (QStringList{QStringLiteral("%1|2025-03-31|0|0|0|0").arg(p1), QStringLiteral("%1|2025-03-31|0|0|0|30000").arg(p2)}));
    EXPECT_EQ(rows(db, "select transacttype, transactdate, amount, refid, busipartid from payment where transactid=-1 "
                       "order by transacttype, transactdate, refid"),
              (QStringList{QStringLiteral("201|2025-03-31|50000|0|0"), QStringLiteral("211|2025-03-31|35000|%1|0").arg(bank),
                           QStringLiteral("211|2025-04-15|7000|%1|0").arg(bank2),
                           QStringLiteral("221|2025-03-31|1000|%1|%2").arg(noteOpen).arg(p1)}));
    EXPECT_EQ(rows(db, "select acctype, accname, reftype, refid, refalias, refname, dr, cr, description from "
                       "receivepay2 where transactid=-1 order by acctype, accname, refid"),
              (QStringList{QStringLiteral("1|대여금|2|%1|E1|김사원|0|0|초기이월").arg(employee),
                           QStringLiteral("1|받을어음|4|0|||400|0|초기이월"),
                           QStringLiteral("1|받을어음|4|%1||N1|1000|0|초기이월").arg(noteOpen),
                           QStringLiteral("2|미지급비용|0|0|0||0|500|초기이월"), QStringLiteral("2|지급어음|4|0|||0|0|초기이월")}));
    // The open note once, and N1's later settlement with it.
    EXPECT_EQ(rows(db, "select pkid, notenumber from [note] order by pkid"),
              QStringList{QStringLiteral("%1|N1").arg(noteOpen)});
    // Partner totals follow the rows the new file holds.
    EXPECT_EQ(rows(db, "select totalcredit, totaldebt from busipart order by pkid"),
              (QStringList{QStringLiteral("10000|0"), QStringLiteral("0|30000")}));

    // Later vouchers keep their numbers with their lines; the April adjustment comes along, the
    // March one is folded into the opening stock; only the later quotation.
    EXPECT_EQ(rows(db, "select pkid, entered from transactlog order by pkid"), laterVouchers);
    EXPECT_EQ(rows(db, "select transactid, itemid, quantityout, stockvalue from inventorytrack where transactid <> -1 "
                       "order by transactid"),
              (QStringList{QStringLiteral("%1|%2|1|-1250").arg(later).arg(itemA),
                           QStringLiteral("2147483647|%1|0|500").arg(itemB)}));
    EXPECT_EQ(rows(db, "select quoteno from quote union all select quoteno || itemno from quoteitem"),
              (QStringList{QStringLiteral("Q1"), QStringLiteral("Q11")}));
    // Masters, as they were.
    EXPECT_EQ(rows(db, "select count(*) from item union all select count(*) from busipart union all select count(*) "
                       "from bankbook"),
              (QStringList{"3", "2", "2"}));
}

TEST_F(ClosingTest, DroppingLaterVouchersLeavesMastersAndOpeningRows)
{
    fill();
    const ClosingResult r = close(false);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    Database db;
    db.Open(mdb(), OpenMode::ReadOnly);
    EXPECT_EQ(rows(db, "select count(*) from transactlog union all select count(*) from quote union all select count(*) "
                       "from inventorytrack where transactid <> -1 union all select count(*) from receivepay where "
                       "transactid <> -1 union all select count(*) from payment where transactid <> -1"),
              (QStringList{"0", "0", "0", "0", "0"}));
    // The April bank opening row still comes along; so does the open note, now without a settlement.
    EXPECT_EQ(rows(db, "select count(*) from payment where transactid = -1 and transactdate > :c:"), QStringList{"1"});
    EXPECT_EQ(rows(db, "select totalcredit, totaldebt from busipart order by pkid"),
              (QStringList{QStringLiteral("0|0"), QStringLiteral("0|30000")}));
}

TEST_F(ClosingTest, ArchiveFoldersAreNumberedWhenTheMonthWasClosedBefore)
{
    for (const QString& expected : {archive(), archive() + QStringLiteral("(1)"), archive() + QStringLiteral("(2)")}) {
        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(r.ArchiveFolder, expected);
        EXPECT_TRUE(QFileInfo(expected + QStringLiteral("/default.mdb")).isFile());
        reopen();
    }
}

TEST_F(ClosingTest, UncostedLinesAreCostedBeforeTheCarryOrTheCloseIsRefused)
{
    const int64_t item = exec("insert into item (alias, itemname) values ('A', '가')");
    ExecSQL(TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, quantityin, "
                          "quantityout, stockvalue, skey, inouttype, stockvaluestate) values ('2025-03-01', 1, 1, :i:, "
                          "10, 0, 1000, '2025-03-01-1-1', 1, 0), ('2025-03-02', 2, 1, :i:, 0, 4, 0, '2025-03-02-2-1', 3, 1)")
                .SetInt64("i", item));
    ExecSQL(TSQLStatement("insert into transactlog (pkid, entered) values (1, '2025-03-01'), (2, '2025-03-02')"));

    // Without the shared connection nobody can cost the line: refused, nothing touched.
    CloseDatabase();
    const QByteArray original = bytes(mdb());
    ClosingResult r = close(true);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.ConnectionClosed);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("원가 계산이 끝나지 않은")));
    EXPECT_EQ(bytes(mdb()), original);

    // With it, the line is costed first and the carried value is after the issue.
    reopen();
    r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    Database db;
    db.Open(mdb(), OpenMode::ReadOnly);
    EXPECT_EQ(rows(db, "select quantityin, stockvalue from inventorytrack where transactid=-1"), QStringList{"6|600"});
}

// Every refusal and failure: the place's file byte for byte as it was, nothing left beside it,
// and the shared connection closed only when the run got that far (the caller then reopens).
TEST_F(ClosingTest, FailuresLeaveThePlaceAsItWas)
{
    fill();
    QTemporaryDir other;
    const QString badTemplate = other.path() + QStringLiteral("/bad.dat");
    {
        QFile f(badTemplate);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    // A template whose journal refuses the carried rows: the run fails half-way through the build.
    const QString failingTemplate = other.path() + QStringLiteral("/failing.dat");
    BuildTemplateFile(failingTemplate);
    {
        Database t;
        t.Open(failingTemplate, OpenMode::Exclusive);
        ExecSQL(t, TSQLStatement("create trigger refuse before insert on receivepay2 when new.transactid = -1 begin "
                                 "select raise(abort, 'disk I/O error'); end"));
    }

    struct Case
    {
        const char* name;
        int year, month;
        QString templ;
        std::function<void()> arrange;
        const char* message;
        bool connectionClosed;
    };
    Database holder;
    const std::vector<Case> cases = {
        {"no month", 2025, 0, {}, {}, "마감할 년도와 월을 선택하십시오.", false},
        {"no year", 0, 3, {}, {}, "마감할 년도와 월을 선택하십시오.", false},
        {"missing template", 2025, 3, other.path() + QStringLiteral("/none.dat"), {}, "default.dat)을 찾을 수 없습니다",
         false},
        {"wrong template", 2025, 3, badTemplate, {}, "올바른 사업장 데이터 파일이 아닙니다", false},
        {"held by another program", 2025, 3, {}, [&] { holder.Open(mdb(), OpenMode::Shared); },
         "다른 프로그램이나 사용자가", true},
        {"before the opening rows", 2024, 12, {}, {}, "초기 이월자료의 일자(2025-01-01)보다 앞섭니다", true},
        {"failing insert", 2025, 3, failingTemplate, {}, "제약 조건에 맞지 않아 기록하지 못했습니다", true},
        // A dangling link under the archive's name: the folder cannot be made once the
        // connection is closed.
        {"archive folder not creatable", 2025, 3, {},
         [&] { QFile::link(folder + QStringLiteral("/nowhere"), archive()); }, "보관용 데이터 폴더를 만들 수 없습니다",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!DBConnectionOrNull())
            reopen();
        const QByteArray original = bytes(mdb());
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        if (c.arrange)
            c.arrange();
        const QStringList arranged = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        const ClosingResult r = close(true, c.year, c.month, c.templ);
        holder.Close();
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Message.contains(QString::fromUtf8(c.message))) << r.Message.toStdString();
        EXPECT_EQ(r.ConnectionClosed, c.connectionClosed);
        EXPECT_EQ(DBConnectionOrNull() != nullptr, !c.connectionClosed);
        EXPECT_EQ(bytes(mdb()), original);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), arranged);
        QFile::remove(archive());
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
    }
}

// The archive copy runs while the new file is built: stopping the run half-way must stop the copy
// and take it away with the half-built file.
TEST_F(ClosingTest, StoppingTheRunLeavesNoArchiveBehind)
{
    fill();
    const QByteArray original = bytes(mdb());
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    ClosingRequest request;
    request.Folder = folder;
    request.Year = 2025;
    request.Month = 3;
    int asked = 0;
    ClosingObserver observer;
    observer.Cancelled = [&] { return ++asked == 3; };
    const ClosingResult r = ClosePeriod(request, observer);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("사용자가 작업을 중지하였습니다."))) << r.Message.toStdString();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(bytes(mdb()), original);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), entries);
}

// A master table defined alike in both files is copied as it is; one the old file defines
// otherwise goes column by column into the template's definition.
TEST_F(ClosingTest, MasterTablesComeAcrossWhetherOrNotTheirDefinitionsMatch)
{
    fill();
    ExecSQL(TSQLStatement("alter table busipart add column extra text"));
    ExecSQL(TSQLStatement("update busipart set extra = 'x'"));
    QStringList items, partners;
    {
        Database old;
        old.Open(mdb(), OpenMode::ReadOnly);
        items = rows(old, "select * from item order by pkid");
        partners = rows(old, "select pkid, alias, shortname from busipart order by pkid");
    }
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();

    Database db;
    db.Open(mdb(), OpenMode::ReadOnly);
    EXPECT_EQ(rows(db, "select * from item order by pkid"), items);
    EXPECT_EQ(rows(db, "select pkid, alias, shortname from busipart order by pkid"), partners);
    EXPECT_EQ(rows(db, "select count(*) from pragma_table_info('busipart') where name = 'extra'"), QStringList{"0"});
}

// A row deleted before the closing keeps its key out of use: the new file's counters go on from
// the old file's, not from the largest key copied, so an item made after the closing never takes
// the key of one deleted before it, which stock rows, bills and the parts of a stored assembly may
// still name (its re-posting keeps a part whose key names no item; one naming a new item it would
// drop). Each table's newest row is the one deleted.
TEST_F(ClosingTest, AKeyADeletedRowHeldIsNotGivenAgainAfterTheClosing)
{
    fill();
    struct Case
    {
        const char* table;
        const char* insert;
    };
    const Case cases[] = {
        {"item", "insert into item (alias, itemname) values ('D', '라')"},
        {"busipart", "insert into busipart (alias, shortname) values ('P3', '삼상사')"},
        {"employee", "insert into employee (alias, fullname) values ('E2', '이사원')"},
        {"transactlog", "insert into transactlog (entered, transacttype, amount) values ('2025-04-20', 1, 0)"},
    };
    std::vector<int64_t> deleted;
    for (const Case& c : cases) {
        deleted.push_back(exec(QString::fromUtf8(c.insert)));
        ExecSQL(TSQLStatement(QStringLiteral("delete from %1 where pkid = :id:").arg(QString::fromLatin1(c.table)))
                    .SetInt64("id", deleted.back()));
    }
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].table);
        EXPECT_GT(exec(QString::fromUtf8(cases[i].insert)), deleted[i]);
    }
}

// A run killed half-way (here at its first step, its archive copy under way) leaves no folder
// under an archive's name, which would pass for the month's archive and push the real one to
// "(1)"; the next run removes what it left and nothing that only looks alike.
TEST_F(ClosingTest, AKilledRunLeavesNoArchiveAndTheNextRunClearsWhatItLeft)
{
    fill();
    const QByteArray original = bytes(mdb());
    QDir().mkpath(folder + QStringLiteral("/.closing-keep"));
    QDir().mkpath(folder + QStringLiteral("/.closing-abc123/inner"));
    QFile::link(folder + QStringLiteral("/.closing-keep"), folder + QStringLiteral("/.closing-Link01"));
    QDir().mkpath(folder + QStringLiteral("/마감(2025-02)"));
    {
        QFile f(folder + QStringLiteral("/.closing-file01"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList others = entriesOf(folder);
    others.removeOne(QStringLiteral(".closing-abc123")); // of our form: a killed run's
    ASSERT_TRUE(killedClosing([] { return true; }));
    EXPECT_EQ(bytes(mdb()), original);
    for (const QString& entry : entriesOf(folder)) {
        EXPECT_FALSE(entry.startsWith(QStringLiteral("마감(2025-03)"))) << entry.toStdString();
        // Its copy as if the kill came half-way through it: the place's file is still the one the
        // run read, so the new file it built holds nothing the place lacks, and goes too.
        QFile copy(folder + u'/' + entry + QStringLiteral("/default.mdb"));
        if (entry.startsWith(QStringLiteral(".closing-")) && copy.exists()) {
            ASSERT_TRUE(copy.resize(copy.size() / 2));
        }
    }

    reopen();
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive());
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    EXPECT_EQ(sorted(entriesOf(folder)), sorted(others + QStringList{QStringLiteral("마감(2025-03)")}));
}

// A run killed between its two renames leaves the month's archive name on a copy of a month that
// is still open. The next run takes that name back instead of archiving into "(1)"; the place
// went on meanwhile, and the archive holds it as it was when that run began.
TEST_F(ClosingTest, ARunKilledBetweenItsRenamesLeavesANameTheNextRunTakesBack)
{
    fill();
    const QByteArray original = bytes(mdb());
    const QStringList before = entriesOf(folder);
    const QString named = archive();
    // The first rename done, the second not.
    ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
    EXPECT_EQ(bytes(mdb()), original); // the month is still open
    ASSERT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);

    reopen();
    exec("insert into item (alias, itemname) values ('D', '라')");
    const QByteArray now = bytes(mdb());
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive());
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), now);
    EXPECT_EQ(entriesOf(archive()), QStringList{QStringLiteral("default.mdb")});
    EXPECT_EQ(sorted(entriesOf(folder)), sorted(before + QStringList{QStringLiteral("마감(2025-03)")}));
}

// A run killed between its renames, and then what happened to the place before the next closing.
// Ordinary work, a sale, updates its partner's totals row and changes nothing else the copy holds:
// no copy is kept and the log says nothing of one. A partner saved after a backup, the place
// brought back from that backup and another partner saved (it takes the lost one's key): the lost
// partner is only in the copies, which are kept and told. A partner saved again since: nothing
// tells that save from a new partner under a key a restore gave back, so the copies are kept too.
// Of two rows alike (a table without a key), one gone since: the place holds the other only once.
TEST_F(ClosingTest, AfterARunKilledBetweenItsRenamesItsCopiesGoOnlyWhereThePlaceHoldsEveryRowAsItIs)
{
    const auto savePartner = [](int64_t id, const QString& alias, const QString& name) {
        TMasterTable table(BusiPartTableSpec());
        table.Open();
        const TFieldValues shown = id == 0 ? TFieldValues{}
                                           : TFieldValues{{"ShortName", table.Text(table.RowOfId(id), "shortname")}};
        return SaveBusiPart(table, id, {{"Alias", alias}, {"ShortName", name}}, shown);
    };
    QByteArray backup;
    int64_t lost = 0;
    const struct
    {
        const char* name;
        std::function<void()> beforeKill; // on the open place
        std::function<void()> afterKill;  // the place closed
        bool kept;
        QString lacks;     // what the log says the place lacks
        QString keptHolds; // a query of the kept copies that finds one row
    } cases[] = {
        {"a sale, which updates its partner's totals",
         [] {},
         [this] {
             reopen();
             const QString totals = QStringLiteral("select totalcredit from busipart where pkid = %1").arg(p1);
             const QString before = QueryString(TSQLStatement(totals));
             TVoucherDocument sale(10, QDate(2025, 4, 20));
             sale.SetPartner(p1);
             TVoucherLine line;
             line.ItemId = itemA;
             line.Quantity = Money::fromInt(1);
             line.UnitPrice = Money::fromInt(3000);
             line.PriceType = QStringLiteral("소매가");
             line.LineType = QStringLiteral("매출");
             sale.AddLine(line);
             sale.Save();
             ASSERT_NE(QueryString(TSQLStatement(totals)), before);
         },
         false,
         {},
         {}},
        {"a partner lost to a restore, its key taken by another",
         [&] {
             CloseDatabase();
             backup = bytes(mdb());
             reopen();
             lost = savePartner(0, QStringLiteral("P3"), QStringLiteral("삼상사"));
         },
         [&] {
             QFile f(mdb());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(f.write(backup), backup.size());
             f.close();
             reopen();
             ASSERT_EQ(savePartner(0, QStringLiteral("P4"), QStringLiteral("사상사")), lost);
         },
         true,
         QStringLiteral("BusiPart 표의 행 1개"),
         QStringLiteral("select pkid from busipart where alias = 'P3' and shortname = '삼상사'")},
        {"a partner saved again since",
         [] {},
         [&] {
             reopen();
             savePartner(p2, QStringLiteral("P2"), QStringLiteral("이상사 본점"));
         },
         true,
         QStringLiteral("BusiPart 표의 행 1개"),
         QStringLiteral("select pkid from busipart where alias = 'P2' and shortname = '이상사'")},
        {"one of two rows alike gone since",
         [] {
             for (int k = 0; k < 2; ++k)
                 ExecSQL(TSQLStatement("insert into quoteitem (quoteno, itemno, itemid, itemname, quantity) values "
                                       "('Q1', 2, 0, '같은 줄', 1)"));
         },
         [this] {
             reopen();
             ExecSQL(TSQLStatement(
                 "delete from quoteitem where rowid = (select max(rowid) from quoteitem where itemname = '같은 줄')"));
         },
         true,
         QStringLiteral("quoteitem 표의 행 1개"),
         QStringLiteral("select count(*) from quoteitem where itemname = '같은 줄' having count(*) = 2")},
    };
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("went-on%1").arg(++place));
        c.beforeKill();
        const QString named = archive();
        ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
        c.afterKill();
        if (::testing::Test::HasFatalFailure())
            return;

        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(r.ArchiveFolder, archive());
        for (const QString& entry : entriesOf(folder))
            EXPECT_FALSE(entry.startsWith(QStringLiteral(".closing-"))) << entry.toStdString();
        const QString keptFolder = archive() + QStringLiteral("(보존)");
        const QString keptNew = folder + QStringLiteral("/defaultnew(보존).mdb");
        if (!c.kept) {
            for (const QString& entry : entriesOf(folder))
                EXPECT_FALSE(entry.contains(QStringLiteral("(보존)"))) << entry.toStdString();
            EXPECT_TRUE(log.filter(QStringLiteral("현재 데이터에 없는")).isEmpty()) << log.join(u'\n').toStdString();
            continue;
        }
        for (const QString& told : {keptFolder, keptNew})
            EXPECT_EQ(log.filter(told).size(), 1) << log.join(u'\n').toStdString();
        EXPECT_FALSE(log.filter(QStringLiteral("현재 데이터에 없는 자료: ")).filter(c.lacks).isEmpty())
            << log.join(u'\n').toStdString();
        for (const QString& file : {keptFolder + QStringLiteral("/default.mdb"), keptNew}) {
            if (!QFileInfo(file).isFile()) {
                ADD_FAILURE() << "not kept: " << file.toStdString();
                continue;
            }
            Database db;
            db.Open(file, OpenMode::ReadOnly);
            EXPECT_EQ(rows(db, c.keptHolds).size(), 1) << file.toStdString();
        }
    }
}

// Only what a run killed between its renames left on a month still open is taken back. A real
// archive stays: one that a run killed just after its second rename left marked, and one of a
// month opened again by restoring the file from before the closing.
TEST_F(ClosingTest, ARealArchiveIsNeverTakenBack)
{
    fill();
    const QByteArray original = bytes(mdb());
    ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const QString marker = archive() + QStringLiteral("/.closing-unfinished");
    {
        QFile f(marker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    reopen();
    r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive() + QStringLiteral("(1)"));
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    const QByteArray closedOnce = bytes(archive() + QStringLiteral("(1)/default.mdb"));

    // The file from before the first closing restored over the place.
    QFile::remove(marker);
    CloseDatabase();
    {
        QFile f(mdb());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(original), original.size());
    }
    reopen();
    r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive() + QStringLiteral("(2)"));
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    EXPECT_EQ(bytes(archive() + QStringLiteral("(1)/default.mdb")), closedOnce);
}

// A run killed once the new file had taken the place's name, before it took its marker out of the
// archive, left a real archive: a voucher entered into the closed month afterwards and a second
// closing of that month keep it and archive into "(1)".
TEST_F(ClosingTest, ARunKilledAfterItsSecondRenameLeavesARealArchive)
{
    fill();
    const QByteArray original = bytes(mdb());
    ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일로 바꾸는 중 ... 완료")));
    ASSERT_TRUE(QFileInfo::exists(archive() + QStringLiteral("/.closing-unfinished")));
    ASSERT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);

    reopen();
    exec("insert into transactlog (entered, transacttype, amount) values ('2025-03-20', 1, 0)");
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive() + QStringLiteral("(1)"));
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    // The place's file carries that run's token: its archive is a real one and loses its marker.
    EXPECT_FALSE(QFileInfo::exists(archive() + QStringLiteral("/.closing-unfinished")));
}

// The same kill, and then the place brought back by the backup program from a backup made before
// that closing: its file lacks the closing's token, and the archive is the only copy of what was
// entered after the backup. A voucher entered since and a second closing of the month keep that
// archive beside under a name of its own, which the log tells.
TEST_F(ClosingTest, AnArchiveAKilledRunLeftSurvivesARestoreAndASecondClosing)
{
    fill();
    CloseDatabase();
    TBackupFile backupFile;
    TBackupJobs jobs(backupFile, TConsolePrompter::Instance());
    jobs.RunMode = QStringLiteral("backup");
    jobs.SetDataFolder(folder);
    const QString backup = dir.path() + QStringLiteral("/before.bck");
    ASSERT_TRUE(jobs.DoBackup(backup));
    reopen();
    const int64_t afterBackup =
        exec("insert into transactlog (entered, transacttype, amount) values ('2025-03-25', 1, 777)");
    ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일로 바꾸는 중 ... 완료")));
    const QByteArray archived = bytes(archive() + QStringLiteral("/default.mdb"));

    jobs.RunMode = QStringLiteral("restore");
    ASSERT_TRUE(jobs.DoRestore(backup));
    reopen();
    const QString ofAfterBackup = QStringLiteral("select count(*) from transactlog where pkid = %1").arg(afterBackup);
    ASSERT_EQ(QueryInteger(TSQLStatement(ofAfterBackup)), 0);
    exec("insert into transactlog (entered, transacttype, amount) values ('2025-03-28', 1, 0)");
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();

    const QString kept = archive() + QStringLiteral("(보존)");
    EXPECT_EQ(bytes(kept + QStringLiteral("/default.mdb")), archived);
    {
        Database db;
        db.Open(kept + QStringLiteral("/default.mdb"), OpenMode::ReadOnly);
        EXPECT_EQ(rows(db, ofAfterBackup), QStringList{QStringLiteral("1")});
    }
    EXPECT_EQ(log.filter(kept).size(), 1) << log.join(u'\n').toStdString();
    EXPECT_EQ(entriesOf(kept), QStringList{QStringLiteral("default.mdb")}); // kept, no run's to settle
    EXPECT_EQ(r.ArchiveFolder, archive());
}

// A run killed before its swap, and the place then brought back from a backup made before a voucher
// that only the killed run's copy (and, for a voucher after the month, its new file) holds: the next
// closing keeps every such leftover under a name of its own, says so in its log, and the voucher
// is still in a file. Killed between its renames (its copy under the month's name) and killed
// before its copy took that name (the copy under its temporary name).
TEST_F(ClosingTest, WhatAKilledRunLeftIsKeptWhereThePlaceNoLongerHoldsIt)
{
    // Killed between its renames, or once its new file was checked, with its copy whole or, as if
    // killed while it was written, cut short or empty. A copy cut short proves nothing of the new
    // file, which was built from the whole of the place's file: the new file stays all the same.
    enum class Kill { BetweenRenames, CopyWhole, CopyCutShort, CopyEmpty };
    const struct
    {
        const char* name;
        Kill kill;
        const char* voucherDate;
        QString keptFolder;      // empty: the copy goes, the place holding all of what it holds
        bool folderReadable;     // the kept copy holds the voucher, and the log names its row
    } cases[] = {
        {"killed between its renames", Kill::BetweenRenames, "2025-03-25", QStringLiteral("마감(2025-03)(보존)"), true},
        {"killed with its copy whole, still unnamed", Kill::CopyWhole, "2025-04-20", QStringLiteral("마감(보존)"), true},
        {"killed with its copy cut short", Kill::CopyCutShort, "2025-04-20", QStringLiteral("마감(보존)"), false},
        {"killed before its copy had a byte", Kill::CopyEmpty, "2025-04-20", QString(), false}};
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("restored%1").arg(++place));
        CloseDatabase();
        TBackupFile backupFile;
        TBackupJobs jobs(backupFile, TConsolePrompter::Instance());
        jobs.RunMode = QStringLiteral("backup");
        jobs.SetDataFolder(folder);
        const QString backup = folder + QStringLiteral(".bck");
        ASSERT_TRUE(jobs.DoBackup(backup));
        reopen();
        const int64_t late = ExecInsert(
            TSQLStatement("insert into transactlog (entered, transacttype, amount) values (:d:, 1, 777)")
                .SetString("d", QString::fromLatin1(c.voucherDate)));
        const QString named = archive();
        const QString place = mdb();
        const QString where = folder;
        // The copy under its temporary name; the run is killed once its new file was checked and the
        // copy is as long as the place's file, whole and still unnamed.
        const auto hiddenCopy = [where] {
            for (const QString& entry : entriesOf(where))
                if (entry.startsWith(QStringLiteral(".closing-")))
                    return where + u'/' + entry + QStringLiteral("/default.mdb");
            return QString();
        };
        const auto untilCopyWhole = [hiddenCopy, place] {
            while (QFileInfo(hiddenCopy()).size() < QFileInfo(place).size())
                QThread::msleep(1);
        };
        ASSERT_TRUE(c.kill == Kill::BetweenRenames
                        ? killedClosing([named] { return QFileInfo::exists(named); })
                        : killedClosing([] { return false; }, QStringLiteral("새 데이터 파일 검사 ... 완료"), untilCopyWhole));
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
        if (c.kill == Kill::CopyCutShort || c.kill == Kill::CopyEmpty) {
            QFile copy(hiddenCopy());
            ASSERT_TRUE(copy.resize(c.kill == Kill::CopyEmpty ? 0 : copy.size() / 2));
        }

        jobs.RunMode = QStringLiteral("restore");
        ASSERT_TRUE(jobs.DoRestore(backup));
        reopen();
        const QString ofLate = QStringLiteral("select count(*) from transactlog where pkid = %1 and amount = 777").arg(late);
        ASSERT_EQ(QueryInteger(TSQLStatement(ofLate)), 0);
        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(r.ArchiveFolder, archive());

        // Each kept leftover, the path the log names, and whether the voucher is one of its rows: a
        // whole copy holds the place as the run found it; the new file carries a voucher of the
        // closed month only in its balances.
        const QString keptNew = folder + QStringLiteral("/defaultnew(보존).mdb");
        const bool later = QByteArray(c.voucherDate) > QByteArray("2025-03-31");
        struct Kept
        {
            QString file;
            QString told;
            bool holdsVoucher;
        };
        std::vector<Kept> kept{{keptNew, keptNew, later}};
        if (!c.keptFolder.isEmpty()) {
            const QString keptFolder = folder + u'/' + c.keptFolder;
            kept.push_back({keptFolder + QStringLiteral("/default.mdb"), keptFolder, c.folderReadable});
        }
        for (const Kept& k : kept) {
            SCOPED_TRACE(k.file.toStdString());
            EXPECT_TRUE(QFileInfo(k.file).isFile());
            EXPECT_EQ(log.filter(k.told).size(), 1) << log.join(u'\n').toStdString();
            if (k.holdsVoucher) {
                Database db;
                ASSERT_NO_THROW(db.Open(k.file, OpenMode::ReadOnly));
                EXPECT_EQ(rows(db, ofLate), QStringList{QStringLiteral("1")});
            }
        }
        // The log says what the place lacks of a kept copy: the voucher entered after the backup.
        EXPECT_EQ(log.filter(QStringLiteral("현재 데이터에 없는 자료: ")).filter(QStringLiteral("TransactLog 표의 행")).isEmpty(),
                  !c.folderReadable)
            << log.join(u'\n').toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("현재 데이터에 없는 자료: ")).isEmpty(), c.keptFolder.isEmpty());
        if (c.keptFolder.isEmpty()) {
            for (const QString& entry : entriesOf(folder))
                EXPECT_FALSE(entry.startsWith(QStringLiteral("마감(보존)"))) << entry.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(folder + u'/' + c.keptFolder + QStringLiteral("/.closing-unfinished")));
        }
        for (const QString& entry : entriesOf(folder))
            EXPECT_FALSE(entry.startsWith(QStringLiteral(".closing-"))) << entry.toStdString();
    }
}

// The compare of a killed run's copy reads every row of it while the place is held: the log names
// each table it reaches and counts the rows compared as it goes, one line rewritten in place, which
// ends done.
TEST_F(ClosingTest, TheCompareOfAKilledRunsCopyIsFollowedInTheLog)
{
    fill();
    // More last prices than the compare takes between two lines of the log.
    ExecSQL(TSQLStatement("with recursive n(k) as (select 1 union all select k + 1 from n where k < 45000) insert "
                          "into prctable (itemid, busipartid, pricetype, price) select k, 1, '소매가', k from n"));
    const int64_t prices = QueryInteger(TSQLStatement("select count(*) from prctable"));
    const int64_t items = QueryInteger(TSQLStatement("select count(*) from item"));
    leaveKilledRunsCopy();
    exec("insert into item (alias, itemname) values ('D', '라')"); // the place went on
    // A price saved again since: the same row under a new rowid, which the rows left unpaired find.
    exec("insert into prctable (itemid, busipartid, pricetype, price) select itemid, busipartid, pricetype, price "
         "from prctable where rowid = 30000");
    ExecSQL(TSQLStatement("delete from prctable where rowid = 30000"));

    QStringList lines; // every line the log showed, each rewrite too
    ClosingRequest request;
    request.Folder = folder;
    request.Year = 2025;
    request.Month = 3;
    const ClosingResult r = ClosePeriod(request, {[&](const QString& l) { lines << l; log << l; },
                                                  [&](const QString& l) { lines << l; log.last() = l; }, {}, {}});
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    const QString compare = QStringLiteral(".closing-abc123 폴더의 데이터 사본 대조 중");
    QStringList expected{compare + QStringLiteral(" ...")};
    for (const int64_t n : {int64_t(0), int64_t(20000), int64_t(40000), prices})
        expected << compare + QStringLiteral(": prctable 표 (%1)").arg(n);
    expected << compare + QStringLiteral(": Item 표 (%1)").arg(items);
    for (const QString& line : expected)
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    // Tables in the order compared, each counted up from nothing.
    const auto at = [&lines](const QString& line) { return lines.indexOf(line); };
    EXPECT_LT(at(compare + QStringLiteral(": Item 표 (0)")), at(compare + QStringLiteral(": Item 표 (%1)").arg(items)));
    EXPECT_LT(at(compare + QStringLiteral(": Item 표 (%1)").arg(items)), at(compare + QStringLiteral(": prctable 표 (0)")));
    // Then the one price row left unpaired, read once more by value, also followed.
    const QStringList byValue = lines.filter(compare + QStringLiteral(": prctable 표의 짝이 맞지 않는 행 1개 ("));
    EXPECT_GE(byValue.size(), 2) << lines.join(u'\n').toStdString();
    if (!byValue.isEmpty()) {
        EXPECT_LT(at(compare + QStringLiteral(": prctable 표 (%1)").arg(prices)), at(byValue.first()));
    }
    EXPECT_TRUE(log.contains(QStringLiteral(".closing-abc123 폴더의 데이터 사본 대조 ... 완료")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("대조 중")).isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.closing-abc123"))); // the place holds it all
}

// The user stops the run while a killed run's copy is compared: what the killed run left stays as it
// left it, its copies and its new file, for the next run to weigh again; no copy is kept as one that
// could not be read nor told as one the place lacks, and the new file is not taken for this run's.
TEST_F(ClosingTest, StoppedWhileACopyIsComparedLeavesWhatTheKilledRunLeftForTheNextRun)
{
    const struct
    {
        const char* name;
        bool newFile;       // the killed run got as far as its new file
        const char* stopAt; // what the log shows when the user stops
    } cases[] = {{"a copy alone", false, "대조 중"},
                 {"a copy and the killed run's new file", true, "대조 중"},
                 {"a copy, while the rows left unpaired are counted by value", false, "짝이 맞지 않는 행"}};
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("stopped%1").arg(++place));
        if (c.newFile) {
            ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일 검사 ... 완료")));
            reopen();
        } else {
            leaveKilledRunsCopy();
        }
        const QStringList left = entriesOf(folder).filter(QStringLiteral(".closing-"));
        ASSERT_EQ(left.size(), 1);
        ASSERT_EQ(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")), c.newFile);
        exec("insert into item (alias, itemname) values ('D', '라')"); // the place went on
        ExecSQL(TSQLStatement("update item set itemname = '가나' where alias = 'A'"));

        const ClosingResult r =
            closeStoppedWhen([&] { return !log.filter(QString::fromUtf8(c.stopAt)).isEmpty(); });
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Message.contains(QStringLiteral("사용자가 작업을 중지하였습니다."))) << r.Message.toStdString();
        EXPECT_EQ(entriesOf(folder).filter(QStringLiteral(".closing-")), left);
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")), c.newFile);
        EXPECT_TRUE(entriesOf(folder).filter(QStringLiteral("(보존)")).isEmpty()) << entriesOf(folder).join(' ').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("현재 데이터에 없는 자료")).isEmpty()) << log.join(u'\n').toStdString();

        // The next run weighs them again and settles them: nothing is left under the run's names.
        reopen();
        const ClosingResult again = close(true);
        ASSERT_TRUE(again.Ok) << again.Message.toStdString();
        EXPECT_TRUE(entriesOf(folder).filter(QStringLiteral(".closing-")).isEmpty()) << entriesOf(folder).join(' ').toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
    }
}

// A closing tried while another job holds the place fails before it weighs anything: the new file a
// killed run left is there for the run that can.
TEST_F(ClosingTest, AClosingRefusedAsBusyLeavesAKilledRunsNewFile)
{
    fill();
    ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일 검사 ... 완료")));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
    {
        Database holder;
        holder.Open(mdb(), OpenMode::Exclusive);
        ClosingRequest request;
        request.Folder = folder;
        request.Year = 2025;
        request.Month = 3;
        EXPECT_FALSE(ClosePeriod(request, {}).Ok);
    }
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
}

// A table without a key whose rows took other rowids since the copy was made (the place restored from
// a backup that rebuilt its file): each row of the copy is found wherever it now lies, two rows alike
// count twice, and a text whose case changed is another text, wherever its row lies.
TEST_F(ClosingTest, AKilledRunsCopyIsHeldWhereverThePlaceKeepsItsRows)
{
    const QStringList renumber{
        QStringLiteral("create temp table turned as select * from quoteitem order by rowid desc"),
        QStringLiteral("delete from quoteitem"), QStringLiteral("insert into quoteitem select * from temp.turned"),
        QStringLiteral("drop table temp.turned")};
    const QString oneAlikeGone =
        QStringLiteral("delete from quoteitem where rowid = (select max(rowid) from quoteitem where itemname = '같은 줄')");
    const QString caseChanged = QStringLiteral("update quoteitem set itemname = 'ABC' where itemname = 'abc'");
    // The row of "abc" ("ABC" once its case changed) saved again under the rowid given, the old one deleted.
    const auto savedAgainAt = [](const char* rowid) {
        return QStringList{QStringLiteral("insert into quoteitem (rowid, quoteno, itemno, itemid, itemname, quantity) "
                                          "select %1, quoteno, itemno, itemid, itemname, quantity from quoteitem where "
                                          "lower(itemname) = 'abc'")
                               .arg(QLatin1String(rowid)),
                           QStringLiteral("delete from quoteitem where rowid = (select min(rowid) from quoteitem where "
                                          "lower(itemname) = 'abc' and rowid > 0)")};
    };
    const struct
    {
        const char* name;
        QStringList since; // on the place, after the copy
        QString lacks;     // "": the copy goes
    } cases[] = {
        {"every row under another rowid", renumber, {}},
        {"every row under another rowid, one of two alike gone", QStringList{oneAlikeGone} + renumber,
         QStringLiteral("quoteitem 표의 행 1개")},
        {"a text's case changed where its row lies", {caseChanged}, QStringLiteral("quoteitem 표의 행 1개")},
        {"a text's case changed, every row under another rowid", QStringList{caseChanged} + renumber,
         QStringLiteral("quoteitem 표의 행 1개")},
        // The place's rows under rowids the copy holds none under: past its last, and before its first.
        {"a row saved again past the copy's last rowid", savedAgainAt("null"), {}},
        {"a row saved again before the copy's first rowid", savedAgainAt("-5"), {}},
        {"a row saved again before the copy's first rowid, its case changed", QStringList{caseChanged} + savedAgainAt("-5"),
         QStringLiteral("quoteitem 표의 행 1개")},
        // A table whose columns hide every name of the rowid is counted by value as a whole.
        {"a row gone from a table that hides its rowid", {QStringLiteral("delete from hidden where x = 2")},
         QStringLiteral("hidden 표의 행 1개")},
    };
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("rows-moved%1").arg(++place));
        ExecSQL(TSQLStatement("create table hidden (rowid, _rowid_, oid, x)"));
        ExecSQL(TSQLStatement("insert into hidden values (1, 1, 1, 1), (2, 2, 2, 2), (1, 1, 1, 1)"));
        for (const char* item : {"같은 줄", "같은 줄", "abc", "다른 줄"})
            ExecSQL(TSQLStatement("insert into quoteitem (quoteno, itemno, itemid, itemname, quantity) values ('Q1', "
                                  "2, 0, :n:, 1)")
                        .SetString("n", QString::fromUtf8(item)));
        leaveKilledRunsCopy();
        for (const QString& statement : c.since)
            ExecSQL(TSQLStatement(statement));

        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/.closing-abc123")));
        const QString kept = folder + QStringLiteral("/마감(보존)/default.mdb");
        EXPECT_EQ(QFileInfo::exists(kept), !c.lacks.isEmpty());
        const QStringList told = log.filter(QStringLiteral("현재 데이터에 없는 자료: "));
        if (c.lacks.isEmpty())
            EXPECT_TRUE(told.isEmpty()) << log.join(u'\n').toStdString();
        else
            EXPECT_EQ(told, QStringList{QStringLiteral("  현재 데이터에 없는 자료: ") + c.lacks})
                << log.join(u'\n').toStdString();
    }
}

// The closed place's file, and the archive's copy, keep the mode and the group of the file they
// stand for, so every workstation that could open the place still can. The group is checked when
// this process may give the file one other than its own.
TEST_F(ClosingTest, TheNewFileKeepsTheOldFilesModeAndGroup)
{
    const QByteArray file = QFile::encodeName(mdb());
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    std::optional<gid_t> group;
    std::vector<gid_t> candidates(size_t(std::max(0, ::getgroups(0, nullptr))));
    candidates.resize(size_t(std::max(0, ::getgroups(int(candidates.size()), candidates.data()))));
    if (::geteuid() == 0)
        candidates.push_back(st.st_gid + 1);
    for (gid_t g : candidates)
        if (g != st.st_gid && ::chown(file.constData(), uid_t(-1), g) == 0) {
            group = g;
            break;
        }

    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    for (const QString& closed : {mdb(), archive() + QStringLiteral("/default.mdb")}) {
        SCOPED_TRACE(closed.toStdString());
        ASSERT_EQ(::stat(QFile::encodeName(closed).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (group) {
            EXPECT_EQ(st.st_gid, *group);
        }
    }
}

// A full or failing disk under the new file: told in Korean, the engine's text going to the log, and
// the place as it was.
TEST_F(ClosingTest, AFullOrFailingDiskIsToldInKoreanAndChangesNothing)
{
    fill();
    const QByteArray original = bytes(mdb());
    const QStringList entries = entriesOf(folder);
    const struct
    {
        int code;
        QString told;
        const char* engine;
    } cases[] = {{SQLITE_FULL, QStringLiteral("디스크 공간이 부족하여 자료를 기록하지 못했습니다."), "database or disk is full"},
                 {SQLITE_IOERR_WRITE, QStringLiteral("디스크에서 자료를 읽거나 쓰는 중 오류가 발생하였습니다."),
                  "disk I/O error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.engine);
        if (!DBConnectionOrNull())
            reopen();
        ClosingResult r;
        const LogCapture log;
        {
            const FailingWrites disk(c.code);
            r = close(true);
        }
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Message.contains(c.told)) << r.Message.toStdString();
        EXPECT_FALSE(r.Message.contains(QString::fromUtf8(c.engine))) << r.Message.toStdString();
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.engine))) << log.Text().toStdString();
        EXPECT_EQ(bytes(mdb()), original);
        EXPECT_EQ(entriesOf(folder), entries);
    }
}

// Where the place's folder holds no hard links, the marker still tells a run killed between its
// renames (its new file never took the place's name: the name is taken back) from one killed after
// its swap (a real archive: kept, also once the month has been closed again since, whose new file
// carries the tokens of the closings before it besides its own).
TEST_F(ClosingTest, WithoutHardLinksAKilledRunsNameIsTakenBackOnlyWhileItsSwapHadNotHappened)
{
    const FolderWithoutHardLinks noHardLinks;
    const struct
    {
        const char* name;
        bool swapped;     // killed after the new file took the place's name
        int closedBefore; // closings of the month again before the one checked
    } cases[] = {{"killed between its renames", false, 0},
                 {"killed after its swap", true, 0},
                 {"killed after its swap, the month closed again since", true, 1}};
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newPlace(QStringLiteral("place%1").arg(++place));
        fill();
        const QByteArray original = bytes(mdb());
        const QString named = archive();
        ASSERT_TRUE(c.swapped ? killedClosing([] { return false; }, QStringLiteral("새 데이터 파일로 바꾸는 중 ... 완료"))
                              : killedClosing([named] { return QFileInfo::exists(named); }));
        EXPECT_TRUE(QFileInfo(archive() + QStringLiteral("/.closing-unfinished")).isFile());
        ASSERT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
        EXPECT_EQ(bytes(mdb()) == original, !c.swapped);

        reopen();
        for (int k = 1; k <= c.closedBefore; ++k) {
            exec("insert into transactlog (entered, transacttype, amount) values ('2025-03-20', 1, 0)");
            const ClosingResult again = close(true);
            ASSERT_TRUE(again.Ok) << again.Message.toStdString();
            EXPECT_EQ(again.ArchiveFolder, archive() + QStringLiteral("(%1)").arg(k));
            reopen();
        }
        exec("insert into transactlog (entered, transacttype, amount) values ('2025-03-20', 1, 0)");
        const QByteArray now = bytes(mdb());
        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        if (c.swapped) {
            EXPECT_EQ(r.ArchiveFolder, archive() + QStringLiteral("(%1)").arg(c.closedBefore + 1));
            EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
        } else {
            EXPECT_EQ(r.ArchiveFolder, archive());
            EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), now);
            EXPECT_EQ(entriesOf(archive()), QStringList{QStringLiteral("default.mdb")});
        }
        EXPECT_FALSE(QFileInfo::exists(r.ArchiveFolder + QStringLiteral("/.closing-unfinished")));
    }
}

// A folder a closing keeps under a name of its own is no run's to settle and carries none of a run's
// marks, also where the run keeping it was killed right after the folder took that name: the copy a
// killed run left under its temporary name, the one it left under the month's name, and an archive
// whose closing a restore undid, moved off the month's name by the next closing of that month.
TEST_F(ClosingTest, NoKeptFolderCarriesARunsMarks)
{
    const struct
    {
        const char* name;
        std::function<void()> leave; // what the run killed while keeping finds
        QString kept;                // the name it keeps it under
    } cases[] = {
        {"a copy under the temporary name",
         [this] {
             // Killed once its new file was checked and its copy is whole, still unnamed.
             const QString where = folder;
             const QString place = mdb();
             const auto untilCopyWhole = [where, place] {
                 for (;;) {
                     const QStringList hidden = entriesOf(where).filter(QStringLiteral(".closing-"));
                     if (!hidden.isEmpty() &&
                         QFileInfo(where + u'/' + hidden.first() + QStringLiteral("/default.mdb")).size() >=
                             QFileInfo(place).size())
                         return;
                     QThread::msleep(1);
                 }
             };
             ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일 검사 ... 완료"), untilCopyWhole));
             reopen();
             ExecSQL(TSQLStatement("delete from transactlog where entered = '2025-04-02'")); // lost since
         },
         QStringLiteral("마감(보존)")},
        {"a copy under the month's name",
         [this] {
             const QString named = archive();
             ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
             reopen();
             ExecSQL(TSQLStatement("delete from transactlog where entered = '2025-04-02'")); // lost since
         },
         QStringLiteral("마감(2025-03)(보존)")},
        {"an archive whose closing a restore undid",
         [this] {
             const QByteArray original = bytes(mdb());
             ASSERT_TRUE(killedClosing([] { return false; }, QStringLiteral("새 데이터 파일로 바꾸는 중 ... 완료")));
             QFile f(mdb());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(f.write(original), original.size());
         },
         QStringLiteral("마감(2025-03)(보존)")},
    };
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("kept%1").arg(++place));
        c.leave();
        if (::testing::Test::HasFatalFailure())
            return;
        {
            const KillAfter renamed(u'/' + c.kept);
            ASSERT_TRUE(killedClosing([] { return false; }));
        }
        ASSERT_TRUE(QFileInfo(folder + u'/' + c.kept + QStringLiteral("/default.mdb")).isFile());

        reopen();
        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(entriesOf(folder + u'/' + c.kept), QStringList{QStringLiteral("default.mdb")});
        for (const QString& entry : entriesOf(folder)) {
            SCOPED_TRACE(entry.toStdString());
            for (const char* mark : {"/.closing-unfinished", "/.closing-source"})
                EXPECT_FALSE(QFileInfo::exists(folder + u'/' + entry + QLatin1String(mark)));
        }
    }
}

// A run killed between its renames, and the next one killed once it had settled the new file the
// first left, before it went on: the first run's copy under the month's name, which is no archive,
// keeps that name no longer, whichever month a later run closes. Where the place holds all of it the
// copy goes; where the place lost a voucher since, it is kept under a name of its own with the voucher.
TEST_F(ClosingTest, ACopyUnderTheMonthsNameOutlivesNoRunKilledAfterItSettledTheNewFile)
{
    const struct
    {
        const char* name;
        bool placeLost;    // a voucher only the killed run's files hold
        QString renamedTo; // the kill of the second run: after the new file was kept, or removed
        QString removed;
    } cases[] = {
        {"the place holding all of the copy, its new file removed", false, {}, QStringLiteral("/defaultnew.mdb")},
        {"the place lacking a voucher of the copy, its new file kept", true, QStringLiteral("/defaultnew(보존).mdb"), {}},
    };
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("twice%1").arg(++place));
        const QString named = archive();
        ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
        const QString ofLost = QStringLiteral("select count(*) from transactlog where entered = '2025-03-20'");
        if (c.placeLost) {
            reopen();
            ExecSQL(TSQLStatement("delete from transactlog where entered = '2025-03-20'"));
        }
        {
            const KillAfter settled(c.renamedTo, c.removed);
            ASSERT_TRUE(killedClosing([] { return false; }));
        }
        ASSERT_FALSE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));

        reopen();
        const ClosingResult r = close(true, 2025, 4);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(r.ArchiveFolder, folder + QStringLiteral("/마감(2025-04)"));
        const QStringList entries = entriesOf(folder);
        EXPECT_FALSE(entries.contains(QStringLiteral("마감(2025-03)"))) << entries.join(u' ').toStdString();
        EXPECT_TRUE(entries.filter(QStringLiteral(".closing-")).isEmpty()) << entries.join(u' ').toStdString();
        const QString kept = folder + QStringLiteral("/마감(2025-03)(보존)");
        EXPECT_EQ(QFileInfo::exists(kept), c.placeLost) << entries.join(u' ').toStdString();
        if (c.placeLost) {
            Database db;
            db.Open(kept + QStringLiteral("/default.mdb"), OpenMode::ReadOnly);
            EXPECT_EQ(rows(db, ofLost), QStringList{QStringLiteral("1")});
            EXPECT_EQ(entriesOf(kept), QStringList{QStringLiteral("default.mdb")});
        }
    }
}

// A folder under a month's name marked by a closing the place's file does not carry, whose new file
// is gone: an archive whose closing a restore undid, or a copy an earlier version left. It may be the
// month's only archive and stays as it is, and every run's log says what it is.
TEST_F(ClosingTest, AMarkedFolderNoRunCanPlaceStaysAndIsTold)
{
    fill();
    CloseDatabase();
    const QString other = folder + QStringLiteral("/마감(2025-02)");
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_TRUE(QFile::copy(mdb(), other + QStringLiteral("/default.mdb")));
    {
        QFile marker(other + QStringLiteral("/.closing-unfinished"));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        marker.write("0123456789abcdef0123456789abcdef");
    }
    const QStringList left = entriesOf(other);
    reopen();
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(entriesOf(other), left);
    EXPECT_EQ(log.filter(QStringLiteral("마감(2025-02) 폴더는 현재 데이터에 반영되지 않은 마감 작업")).size(), 1)
        << log.join(u'\n').toStdString();
}

// A run killed between its renames left its copy under the month's name, and somebody has that copy
// open: the copy cannot leave the name, so the closing stops before it settles anything and says
// why. Once it is closed, the next run settles it.
TEST_F(ClosingTest, AKilledRunsCopyUnderTheMonthsNameIsSettledOnlyOnceNobodyHasItOpen)
{
    fill();
    const QString named = archive();
    ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
    const QByteArray original = bytes(mdb());
    {
        Database viewer;
        viewer.Open(archive() + QStringLiteral("/default.mdb"), OpenMode::Shared);
        const ClosingResult r = close(true);
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Message.contains(QStringLiteral("마감(2025-03) 폴더의 데이터를 다른 프로그램이나 사용자가 사용하고 있어")))
            << r.Message.toStdString();
        EXPECT_EQ(bytes(mdb()), original);
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
        EXPECT_TRUE(QFileInfo::exists(archive() + QStringLiteral("/.closing-unfinished")));
    }
    reopen();
    const ClosingResult r = close(true);
    ASSERT_TRUE(r.Ok) << r.Message.toStdString();
    EXPECT_EQ(r.ArchiveFolder, archive());
    EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
    const QStringList entries = entriesOf(folder);
    EXPECT_TRUE(entries.filter(QStringLiteral(".closing-")).isEmpty()) << entries.join(u' ').toStdString();
    EXPECT_TRUE(entries.filter(QStringLiteral("(보존)")).isEmpty()) << entries.join(u' ').toStdString();
}

// A run killed right after it made an empty folder under the temporary name: its own, to copy the
// place's file into, before it noted that file there; or one that a run settling a killed run's copy
// under the month's name made to move the copy over, the place having gone on since. Nothing was
// derived into such a folder: the next run removes it, and the killed run's new file as it would
// without the kill, and keeps nothing.
TEST_F(ClosingTest, AnEmptyFolderAKilledRunMadeWeighsNothing)
{
    const struct
    {
        const char* name;
        bool copyUnderTheMonthsName; // left by an earlier killed run
    } cases[] = {
        {"the run's own folder, before it noted the place's file there", false},
        {"a folder made to move a killed run's copy over", true},
    };
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("empty%1").arg(++place));
        if (c.copyUnderTheMonthsName) {
            const QString named = archive();
            ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
            reopen();
            exec("insert into item (alias, itemname) values ('D', '라')"); // the place went on
        }
        {
            const KillAfter made({}, {}, QStringLiteral(".closing-"));
            ASSERT_TRUE(killedClosing([] { return false; }));
        }
        const QStringList hidden = entriesOf(folder).filter(QStringLiteral(".closing-"));
        ASSERT_EQ(hidden.size(), 1) << entriesOf(folder).join(u' ').toStdString();
        ASSERT_TRUE(entriesOf(folder + u'/' + hidden.first()).isEmpty());
        ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")));
        ASSERT_EQ(QFileInfo::exists(archive()), c.copyUnderTheMonthsName);

        reopen();
        const ClosingResult r = close(true);
        ASSERT_TRUE(r.Ok) << r.Message.toStdString();
        EXPECT_EQ(r.ArchiveFolder, archive());
        const QStringList entries = entriesOf(folder);
        EXPECT_TRUE(entries.filter(QStringLiteral("defaultnew")).isEmpty()) << entries.join(u' ').toStdString();
        EXPECT_TRUE(entries.filter(QStringLiteral(".closing-")).isEmpty()) << entries.join(u' ').toStdString();
        EXPECT_TRUE(entries.filter(QStringLiteral("(보존)")).isEmpty()) << entries.join(u' ').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("지우지 않")).isEmpty()) << log.join(u'\n').toStdString();
    }
}

// The temporary disk cannot hold the sort of the count by value, over a copy the place holds every
// row of, each under another rowid (the place restored from a backup that rebuilt its file): the
// run stops before it settles anything and says the copy was not compared, not that the place lacks
// anything; it leaves the copy under its name, and the new file beside it, for the next run. That
// run, with room, compares the copy, finds it held and removes it with the new file, keeping
// nothing. A copy under its hidden name, and one under the month's name beside the new file of the
// run killed between its renames.
TEST_F(ClosingTest, ACopyTheTemporaryDiskCannotCompareIsSettledByARunWithRoom)
{
    const struct
    {
        const char* name;
        bool underTheMonthsName;
    } cases[] = {{"a copy under its hidden name", false}, {"a copy under the month's name", true}};
    int place = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        casePlace(QStringLiteral("no-room%1").arg(++place));
        ExecSQL(TSQLStatement("with recursive n(k) as (select 1 union all select k + 1 from n where k < 45000) "
                              "insert into prctable (itemid, busipartid, pricetype, price) select k, 1, '소매가', k "
                              "from n"));
        if (c.underTheMonthsName) {
            const QString named = archive();
            ASSERT_TRUE(killedClosing([named] { return QFileInfo::exists(named); }));
            reopen();
        } else {
            leaveKilledRunsCopy();
        }
        for (const char* statement : {"create temp table turned as select * from prctable order by rowid desc",
                                      "delete from prctable", "insert into prctable select * from temp.turned",
                                      "drop table temp.turned"})
            ExecSQL(TSQLStatement(statement));
        const QString copy = c.underTheMonthsName ? QStringLiteral("마감(2025-03)") : QStringLiteral(".closing-abc123");
        CloseDatabase();
        const QStringList left = entriesOf(folder);
        const QByteArray original = bytes(mdb());
        reopen();

        ClosingResult r;
        {
            const FailingWrites disk(SQLITE_FULL, true);
            r = close(true);
        }
        EXPECT_FALSE(r.Ok);
        EXPECT_TRUE(r.Message.contains(QStringLiteral("임시 파일을 쓸 디스크 공간이 부족하여 중단된 마감 작업이 남긴 %1 "
                                                      "폴더의 데이터 사본을 현재 데이터와 대조하지 못했습니다.")
                                           .arg(copy)))
            << r.Message.toStdString();
        EXPECT_EQ(log.filter(QStringLiteral("%1 폴더의 데이터 사본은 임시 파일을 쓸 디스크 공간이 부족하여 대조하지 "
                                            "못했습니다.")
                                 .arg(copy))
                      .size(),
                  1)
            << log.join(u'\n').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("현재 데이터에 없는 자료")).isEmpty()) << log.join(u'\n').toStdString();
        EXPECT_EQ(bytes(mdb()), original);
        EXPECT_EQ(entriesOf(folder), left);
        EXPECT_EQ(QFileInfo::exists(folder + QStringLiteral("/defaultnew.mdb")), c.underTheMonthsName);

        reopen();
        log.clear();
        const ClosingResult again = close(true);
        ASSERT_TRUE(again.Ok) << again.Message.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("%1 폴더의 데이터 사본 대조 ... 완료").arg(copy)))
            << log.join(u'\n').toStdString();
        EXPECT_EQ(again.ArchiveFolder, archive());
        EXPECT_EQ(bytes(archive() + QStringLiteral("/default.mdb")), original);
        const QStringList entries = entriesOf(folder);
        EXPECT_TRUE(entries.filter(QStringLiteral(".closing-")).isEmpty()) << entries.join(u' ').toStdString();
        EXPECT_TRUE(entries.filter(QStringLiteral("(보존)")).isEmpty()) << entries.join(u' ').toStdString();
        EXPECT_FALSE(entries.contains(QStringLiteral("defaultnew.mdb"))) << entries.join(u' ').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("지우지 않")).isEmpty()) << log.join(u'\n').toStdString();
    }
}

// The user stops the run while the count by value reads and sorts the rows the copy left unpaired:
// it stops there, before its first group, and leaves the copy as it lies for the next run.
TEST_F(ClosingTest, AStopEndsTheCountByValueBeforeItsFirstGroup)
{
    const int64_t changed = leaveCopyOfManyRowsChangedSince();
    const QString counting = QStringLiteral(".closing-abc123 폴더의 데이터 사본 대조 중: prctable 표의 짝이 맞지 않는 행 %1개 (0)")
                                 .arg(changed);
    int looks = 0; // at that line: the first comes with it, before the count begins
    const ClosingResult r = closeStoppedWhen([&] { return log.last() == counting && ++looks > 1; });
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("사용자가 작업을 중지하였습니다."))) << r.Message.toStdString();
    EXPECT_EQ(log.last(), counting) << log.join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/.closing-abc123/default.mdb")));
    EXPECT_TRUE(entriesOf(folder).filter(QStringLiteral("(보존)")).isEmpty()) << entriesOf(folder).join(u' ').toStdString();
}
