// Creates a demo business place: a copy of the template with a legal name and a few masters.

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// Prints the absolute folder and returns 0 on success, 1 when a step throws AppError and 2 for a
// wrong number of arguments.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tessaro-demo <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString file = folder + QStringLiteral("/default.mdb");
    try {
        // Creates the folder and its Backup subfolder in one call; folders that already exist are
        // no error.
        if (!QDir().mkpath(folder + QStringLiteral("/Backup")))
            throw AppError(QStringLiteral("폴더를 만들 수 없습니다: %1").arg(folder));
        // QFile::copy does not overwrite, so a second run on the same folder ends here and leaves
        // the existing database as it was.
        if (!QFile::copy(ProgramFile(QStringLiteral("default.dat")), file))
            throw AppError(QStringLiteral("템플릿을 복사할 수 없습니다: %1").arg(file));
        // The copy takes over the template's permissions, which may be read-only, and the inserts
        // below need to write.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        Database db;
        db.Open(file);
        // The three inserts are committed together, after the last one has succeeded.
        Transaction tx(db);
        ExecSQL(db, TSQLStatement("insert into userinfo (legalname, ownername) values (:n:, :o:)")
                        .SetString("n", QStringLiteral("테사로상사"))
                        .SetString("o", QStringLiteral("홍길동")));
        // :a: and :b: each stand twice, so one value fills both the short and the legal name.
        ExecSQL(db, TSQLStatement("insert into busipart (alias, shortname, legalname, partnerroll) values "
                                  "('B001', :a:, :a:, '매출처'), ('B002', :b:, :b:, '매입처')")
                        .SetString("a", QStringLiteral("한빛상회"))
                        .SetString("b", QStringLiteral("대한유통")));
        ExecSQL(db, TSQLStatement("insert into item (alias, itemname, subitemname, stockunit, purchaseprice, "
                                  "wholesaleprice, retailprice) values ('A001', :i:, 'A4', :u:, 3500, 4200, 5000)")
                        .SetString("i", QStringLiteral("복사용지"))
                        .SetString("u", QStringLiteral("박스")));
        tx.Commit();
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(folder));
    return 0;
}
