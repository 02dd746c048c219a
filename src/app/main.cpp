// Tessaro: opens the business place named on the command line ("database=<folder>") or the
// last one used, and reports what it opened.

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Preference.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString folder;
    for (const QString& arg : app.arguments().mid(1)) {
        if (arg.startsWith(QStringLiteral("database="), Qt::CaseInsensitive)) {
            folder = arg.mid(9);
            break;
        }
    }
    TPreference pref(TPreference::CurrentUser, QStringLiteral("Software\\Tessaro\\Database"));
    if (folder.isEmpty())
        folder = pref.ReadString(QStringLiteral("DefaultDatabase"));

    Database db;
    try {
        db.Open(folder + QStringLiteral("/default.mdb"));
        SetDBConnection(&db);
        pref.WriteString(QStringLiteral("DefaultDatabase"), folder);
        const QString legalName = QueryStringDef("select legalname from userinfo", QString());
        const QString version = QueryStringDef("select dbversion from [ver]", QStringLiteral("0.0.0.0"));
        QMessageBox::information(nullptr, kProductName + QStringLiteral(" - ") + legalName,
                                 QStringLiteral("사업장: %1\n데이터 폴더: %2\n데이터베이스 버전: %3")
                                     .arg(legalName, folder, version));
    } catch (const AppError& e) {
        QMessageBox::critical(nullptr, kProductName,
                              QStringLiteral("데이터를 읽는 중 오류가 발생하였습니다.\n\n") + e.message());
        return 1;
    }
    SetDBConnection(nullptr);
    return 0;
}
