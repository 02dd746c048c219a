#include "shell/BusinessPlaces.h"

#include "data/Common.h"
#include "data/Company.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"
#include "data/Schema.h"
#include "data/TableCopy.h"
#include "data/Upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kDatabaseName = QStringLiteral("default.mdb");

QString databaseFile(const QString& folder)
{
    return QDir(folder).filePath(kDatabaseName);
}

void logAdd(const WizardLog& log, const QString& line)
{
    if (log.add)
        log.add(line);
}

void logRewrite(const WizardLog& log, const QString& line)
{
    if (log.rewriteLast)
        log.rewriteLast(line);
}

void makeFolder(const QString& path, const QString& step, const WizardLog& log)
{
    logAdd(log, step);
    // The whole path: the suggested place lies several levels below a home that may lack them all.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw AppError(QStringLiteral("폴더를 만들 수 없습니다.\r\n") + path);
    logRewrite(log, DoneLine(step));
}

} // namespace

QString DoneLine(const QString& line)
{
    return line + QStringLiteral(" 완료");
}

QString PaddedLogLine(const QString& step, const QString& state)
{
    return step.leftJustified(50) + state.leftJustified(26);
}

const std::vector<ImportTable>& ImportTables()
{
    static const std::vector<ImportTable> tables = {
        {QStringLiteral("거래처정보"), QStringLiteral("busipart"), {}},
        {QStringLiteral("상품정보"), QStringLiteral("item"), {}},
        {QStringLiteral("구성품목정보"), QStringLiteral("itemasm"), {}},
        {QStringLiteral("은행정보"), QStringLiteral("bankbook"), {}},
        {QStringLiteral("신용카드정보"), QStringLiteral("creditcard"), {}},
        {QStringLiteral("부서사원정보"), QStringLiteral("employee"), {}},
        {QStringLiteral("입출금항목정보"), QStringLiteral("inoutaccount"), {}},
        {QStringLiteral("권한설정정보"), QStringLiteral("chmod"), {}},
    };
    return tables;
}

QString NewPlaceFolderProblem(const QString& target)
{
    // A relative path would land wherever the program happened to start.
    if (!QDir::isAbsolutePath(target))
        return QStringLiteral("저장할 위치는 / 또는 ~/ 로 시작하는 전체 경로로 입력하십시오.\r\n") + target;
    // The folders still missing are made under the nearest one there.
    QFileInfo there(target);
    while (!there.exists() && !there.isRoot())
        there = QFileInfo(there.absolutePath());
    if (!there.isDir())
        return QStringLiteral("저장할 위치에 같은 이름의 파일이 있어 폴더를 만들 수 없습니다.\r\n") + there.filePath();
    if (!there.isWritable())
        return QStringLiteral("저장할 위치에 쓸 수 없습니다. 폴더의 쓰기 권한을 확인하십시오.\r\n") + there.filePath();
    return QString();
}

void MakeCompanyFolders(const QString& target, const WizardLog& log)
{
    if (const QString problem = NewPlaceFolderProblem(target); !problem.isEmpty())
        throw AppError(problem);
    makeFolder(target, QStringLiteral("대상폴더 생성 ..."), log);
    makeFolder(QDir(target).filePath(QStringLiteral("Backup")), QStringLiteral("백업폴더 생성 ..."), log);
}

QString CheckedPlaceTemplate(const QString& templateFile)
{
    const QString file = templateFile.isEmpty() ? ProgramFile(QStringLiteral("default.dat")) : templateFile;
    CheckTemplateFile(file);
    return file;
}

bool CopyTemplateDatabase(const QString& target, const QString& caption, const WizardLog& log,
                          const QString& templateFile)
{
    const QString step = QStringLiteral("데이터 파일 생성 ...");
    logAdd(log, step);
    // Before the question: a database agreed away would be gone, and no new one made in its place.
    const QString source = CheckedPlaceTemplate(templateFile);
    const QString file = databaseFile(target);
    if (QFileInfo::exists(file) && AppNotifier().Ask(caption, kReplaceDatabaseQuestion, true)) {
        // On this platform a file another program has open can be deleted: its work would go on
        // into a file nobody sees again.
        if (Database::IsInUse(file)) {
            AppNotifier().Show(caption, kDatabaseHeldMessage, Notifier::Icon::Warning);
        } else {
            QFile::remove(file);
            // A journal left beside the old file would be rolled into the new one.
            QFile::remove(file + QStringLiteral("-journal"));
        }
    }
    if (QFileInfo::exists(file)) {
        logAdd(log, kWorkCancelled);
        return false;
    }

    if (!QFile::copy(source, file))
        throw AppError(QStringLiteral("데이터 파일을 만들 수 없습니다.\r\n") + file);
    // The template may be installed read-only; the copy is the business place's working file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    logRewrite(log, DoneLine(step));
    return true;
}

QString FillNewCompany(const QString& target, const QString& name, const QString& importDir, const WizardLog& log)
{
    logAdd(log, QStringLiteral("새 데이터베이스 연결 중 ..."));
    Database db;
    db.Open(databaseFile(target), OpenMode::Exclusive);
    logRewrite(log, QStringLiteral("새 데이터베이스 연결 ... 완료"));

    const QString nameStep = QStringLiteral("사업장 이름 설정 ...");
    logAdd(log, nameStep);
    const QString key = NewDatabaseKey();
    const auto writeName = [&] {
        ExecSQL(db, TSQLStatement("insert into userinfo (legalname) values (:name:)").SetString("name", name));
        if (ExecSQL(db, TSQLStatement("update [ver] set dbkey = :key:").SetString("key", key)) == 0)
            ExecSQL(db, TSQLStatement("insert into [ver] (dbversion, dbkey) values (:v:, :key:)")
                            .SetString("v", kCurrentDbVersion)
                            .SetString("key", key));
    };
    const auto writeNameAlone = [&] {
        Transaction tx(db);
        writeName();
        tx.Commit();
    };

    if (importDir.trimmed().isEmpty()) {
        writeNameAlone();
        logRewrite(log, DoneLine(nameStep));
    } else {
        // The name and the imported rows share one commit. A failure part way leaves the new
        // place without any imported rows, but still with its name and key.
        bool named = false;
        try {
            Database source;
            // Looked at as a place is before its rows are read: whatever is wrong with it is told
            // naming it, where a damaged "data file" would read as the new place's.
            try {
                source.Open(databaseFile(importDir.trimmed()), OpenMode::Shared);
                CheckBusinessDatabase(source);
            } catch (const AppError& e) {
                throw AppError(kImportSourceUnreadable.arg(importDir.trimmed()) + e.message());
            }
            const std::vector<ImportTable>& tables = ImportTables();
            std::vector<TableCopyPair> pairs;
            for (const ImportTable& t : tables)
                pairs.push_back({t.source, t.target.isEmpty() ? t.source : t.target});
            const auto copying = [&](size_t i) { logAdd(log, tables[i].caption + QStringLiteral(" 가져오는 중 (0)")); };
            CopyTables(
                source, db, pairs,
                [&](size_t i, int count) {
                    logRewrite(log, tables[i].caption + QStringLiteral(" 가져오기 ... 완료(%1)").arg(count));
                    if (i + 1 < tables.size())
                        copying(i + 1);
                },
                [&] {
                    writeName();
                    logRewrite(log, DoneLine(nameStep));
                    named = true;
                    copying(0);
                });
        } catch (...) {
            try {
                writeNameAlone();
                if (!named)
                    logRewrite(log, DoneLine(nameStep));
            } catch (const std::exception&) {
                // The import's own error is the one to tell.
            }
            throw;
        }
    }
    db.Close();
    logAdd(log, QString());
    logAdd(log, kWorkFinished);
    return key;
}

const QStringList& VoucherTables()
{
    static const QStringList tables = {
        QStringLiteral("assemblyitem"), QStringLiteral("inout"),      QStringLiteral("invadjust"),
        QStringLiteral("inventorytrack"), QStringLiteral("note"),     QStringLiteral("payment"),
        QStringLiteral("prctable"),     QStringLiteral("purchase"),   QStringLiteral("quote"),
        QStringLiteral("quoteitem"),    QStringLiteral("quoteref"),   QStringLiteral("receivepay"),
        QStringLiteral("receivepay2"),  QStringLiteral("sale"),       QStringLiteral("taxbill"),
        QStringLiteral("taxbillsale"),  QStringLiteral("transactlog"),
    };
    return tables;
}

const QStringList& MasterTables()
{
    static const QStringList tables = {
        QStringLiteral("bankbook"), QStringLiteral("busipart"), QStringLiteral("chmod"), QStringLiteral("creditcard"),
        QStringLiteral("employee"), QStringLiteral("item"),     QStringLiteral("itemasm"), QStringLiteral("userinfo"),
    };
    return tables;
}

void EmptyTable(Database& db, const QString& table)
{
    ExecSQL(db, TSQLStatement(QStringLiteral("delete from [%1]").arg(table)));
    ResetIdentityColumns(db, table);
}

void ResetIdentityColumns(Database& db, const QString& table)
{
    // Counters are AUTOINCREMENT: their high-water mark lives in sqlite_sequence, which an emptied
    // table would otherwise keep.
    ExecSQL(db, TSQLStatement("delete from sqlite_sequence where lower(name) = lower(:t:)").SetString("t", table));
}

void ResetCompanyData(const QString& folder, bool deleteAll, const WizardLog& log,
                      const std::function<void(int position, int maximum)>& position)
{
    const auto moveTo = [&](int value, int maximum) {
        if (position)
            position(std::min(value, maximum), maximum);
    };

    logAdd(log, QStringLiteral("데이터베이스 연결 중 ..."));
    Database db;
    db.Open(databaseFile(folder), OpenMode::Exclusive);
    logRewrite(log, PaddedLogLine(QStringLiteral("새 데이터베이스 연결 ..."), QStringLiteral("완료")));

    // One transaction: a failure part-way must not leave voucher headers without their lines.
    Transaction tx(db);
    const QString vouchers = QStringLiteral("거래자료 삭제...");
    logAdd(log, vouchers);
    const QStringList& voucherTables = VoucherTables();
    const int maximum = int(voucherTables.size());
    moveTo(0, maximum);
    for (int i = 0; i < voucherTables.size(); ++i) {
        EmptyTable(db, voucherTables[i]);
        moveTo(i + 1, maximum);
    }
    moveTo(maximum, maximum);
    logRewrite(log, PaddedLogLine(vouchers, QStringLiteral("완료")));

    if (deleteAll) {
        const QString masters = QStringLiteral("기초자료 삭제...");
        logAdd(log, masters);
        moveTo(9, maximum);
        const QStringList& masterTables = MasterTables();
        for (int i = 0; i < masterTables.size(); ++i) {
            EmptyTable(db, masterTables[i]);
            moveTo(9 + i + 1, maximum);
        }
        // The built-in administrator only; no hidden user with fixed credentials.
        ExecSQL(db, TSQLStatement("insert into chmod (empid, userid, passwd, admin) values (0, '', '', 'Y')"));
        if (ExecSQL(db, TSQLStatement("update [option] set [valuei] = 0 where name = 'usesecuremode'")) == 0)
            ExecSQL(db, TSQLStatement("insert into [option] (name, [valuei]) values ('UseSecureMode', 0)"));
        moveTo(maximum, maximum);
        logRewrite(log, PaddedLogLine(masters, QStringLiteral("완료")));
    }
    tx.Commit();
    db.Close();
    logAdd(log, QString());
    logAdd(log, kWorkFinished);
}

QString ShortcutRenameRefusal(int index, const QString& name)
{
    if (name.trimmed().isEmpty())
        return kShortcutBlank;
    for (int i = 0; i < int(CompanyList.size()); ++i)
        if (i != index && CompanyList[i].Name == name)
            return name + kShortcutDuplicate;
    return {};
}

bool RenameShortcut(int index, const QString& name)
{
    if (index < 0 || index >= int(CompanyList.size()) || !ShortcutRenameRefusal(index, name).isEmpty())
        return false;
    CompanyList[index].Name = name;
    SaveCompanyList();
    return true;
}

void DeleteShortcut(int index)
{
    if (index < 0 || index >= int(CompanyList.size()))
        return;
    CompanyList.removeAt(index);
    SaveCompanyList();
}
