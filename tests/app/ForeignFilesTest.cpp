// The doors where a user meets a file nobody here made (the zip-code file, the place to import
// from, the template of a closing) tell what went wrong in Korean; the database engine's English
// goes to the log, where whoever helps can read it.

#include "TestSupport.h"
#include "support/LogCapture.h"

#include "data/Closing.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/Errors.h"
#include "masters/ZipCode.h"
#include "shell/BusinessPlaces.h"
#include "shell/common/MessageNotifier.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(bytes);
}

QByteArray randomBytes()
{
    QByteArray bytes(8192, '\0');
    quint32 x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// A database of some other program: a SQLite file without any of our tables.
void writeOtherProgramsDatabase(const QString& file)
{
    Database db;
    db.Open(file, OpenMode::Exclusive, true);
    db.ExecScript(QStringLiteral("create table notes (id integer primary key, body text); "
                                 "insert into notes (body) values ('hello');"));
}

// The words of the Latin alphabet a text holds once the paths and the names of files and tables it
// may name are taken out: the engine's English, where there is any.
QStringList latinWords(QString text, const QStringList& names)
{
    text.remove(QRegularExpression(QStringLiteral("/\\S+")));
    for (const QString& name : names)
        text.remove(name);
    QStringList words;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(text);
    while (it.hasNext())
        words << it.next().captured();
    return words;
}

// Shows the zip-code window as an editor's button does, its failure through the windows' guard.
QString zipCodeDoor(const QString& shareFolder)
{
    const QByteArray before = qgetenv("TESSARO_SHARE_DIR");
    qputenv("TESSARO_SHARE_DIR", QFile::encodeName(shareFolder));
    RecordingNotifier notes;
    QString address = QStringLiteral("역삼"), zip;
    const bool shown = RunGuarded([&] { SelectZipCode(address, zip); });
    qputenv("TESSARO_SHARE_DIR", before);
    EXPECT_FALSE(shown);
    QStringList told;
    for (const RecordingNotifier::Notice& n : notes.notices)
        told << n.text;
    return told.join(u'\n');
}

// A new place made by the wizard's steps, its masters imported from the folder given; what the
// wizard's log list and its message show.
QString importDoor(const QString& target, const QString& importFolder)
{
    QDir().mkpath(target);
    CreatePlaceFile(target + QStringLiteral("/default.mdb"));
    QStringList lines;
    const WizardLog log{[&](const QString& line) { lines << line; }, [&](const QString& line) { lines.last() = line; }};
    try {
        FillNewCompany(target, QStringLiteral("새상사"), importFolder, log);
        ADD_FAILURE() << "imported from " << importFolder.toStdString();
    } catch (const std::exception& e) {
        lines << UserMessage(e);
    }
    return lines.join(u'\n');
}

// A month's closing whose new file is made from the template given.
QString closingDoor(const QString& folder, const QString& templateFile)
{
    QDir().mkpath(folder);
    CreatePlaceFile(folder + QStringLiteral("/default.mdb"));
    OpenCompany(folder, false);
    QStringList lines;
    ClosingRequest request;
    request.Folder = folder;
    request.Year = 2025;
    request.Month = 3;
    request.KeepLaterTransactions = true;
    request.TemplateFile = templateFile;
    const ClosingResult r = ClosePeriod(
        request, {[&](const QString& l) { lines << l; }, [&](const QString& l) { lines.last() = l; }, {}, {}});
    EXPECT_FALSE(r.Ok);
    ResetPlaceState();
    return (lines << r.Message).join(u'\n');
}

} // namespace

TEST(ForeignFiles, EveryDoorTellsInKoreanAndLogsTheEnginesText)
{
    QTemporaryDir dir;
    const QString shipped = ProgramFile(QStringLiteral("zipcode.mdb"));
    const QString templ = ProgramFile(QStringLiteral("default.dat"));
    const QString zip = dir.path() + QStringLiteral("/share/zipcode.mdb");
    const QString source = dir.path() + QStringLiteral("/source/default.mdb");
    const QString cutTemplate = dir.path() + QStringLiteral("/cut.dat");
    QDir().mkpath(dir.path() + QStringLiteral("/share"));
    QDir().mkpath(dir.path() + QStringLiteral("/source"));
    const auto place = [&](const QString& name) { return dir.path() + u'/' + name; };

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        std::function<QString()> door;
        const char* told;   // Korean the user reads
        const char* logged; // the engine's words, in the log; "" where the engine said nothing
    };
    // The zip-code file comes with the program: installed again, not restored from a place's backup.
    const char* const kReinstall = "우편번호 자료(zipcode.mdb)를 읽을 수 없습니다.\r우편번호 파일이 없거나 손상되었습니다. "
                                   "프로그램을 다시 설치하십시오.";
    // A place's file read for its masters is named, whatever went wrong with it: a damaged "data
    // file" would read as the new place's.
    const QByteArray importSource =
        QStringLiteral("기초자료를 가져올 사업장(%1)의 데이터를 읽을 수 없습니다.").arg(place("source")).toUtf8();
    const char* const kImportSource = importSource.constData();
    const std::vector<Case> cases = {
        {"zip codes: an empty file", [&] { writeAll(zip, {}); }, [&] { return zipCodeDoor(place("share")); },
         kReinstall, "no such table: zipcode"},
        {"zip codes: another program's database", [&] { writeOtherProgramsDatabase(zip); },
         [&] { return zipCodeDoor(place("share")); }, kReinstall, "no such table: zipcode"},
        {"zip codes: a table of other columns",
         [&] {
             writeAll(zip, {});
             Database db;
             db.Open(zip, OpenMode::Exclusive);
             db.ExecScript(QStringLiteral("create table zipcode (code text, address text)"));
         },
         [&] { return zipCodeDoor(place("share")); }, kReinstall, "no such column"},
        {"zip codes: random bytes", [&] { writeAll(zip, randomBytes()); }, [&] { return zipCodeDoor(place("share")); },
         kReinstall, "file is not a database"},
        {"zip codes: the shipped file cut", [&] { writeAll(zip, readAll(shipped).left(4096)); },
         [&] { return zipCodeDoor(place("share")); }, kReinstall, "malformed"},
        {"import: random bytes", [&] { writeAll(source, randomBytes()); },
         [&] { return importDoor(place("new1"), place("source")); }, kImportSource, "file is not a database"},
        {"import: another program's database", [&] { writeOtherProgramsDatabase(source); },
         [&] { return importDoor(place("new2"), place("source")); }, kImportSource, ""},
        {"import: a place cut short",
         [&] {
             QFile::remove(source);
             CreatePlaceFile(source);
             writeAll(source, readAll(source).left(16384));
         },
         [&] { return importDoor(place("new3"), place("source")); }, kImportSource, "malformed"},
        {"closing: a template cut short", [&] { writeAll(cutTemplate, readAll(templ).left(65536)); },
         [&] { return closingDoor(place("closed"), cutTemplate); }, "올바른 사업장 데이터 파일이 아닙니다", "malformed"},
    };
    const QStringList names{QStringLiteral("zipcode.mdb"), QStringLiteral("default.mdb"), QStringLiteral("default.dat"),
                            QStringLiteral("busipart")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(zip);
        QFile::remove(source);
        c.arrange();
        const LogCapture log;
        const QString told = c.door();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.told))) << told.toStdString();
        EXPECT_EQ(latinWords(told, names), QStringList()) << told.toStdString();
        EXPECT_TRUE(log.Text().contains(QString::fromUtf8(c.logged))) << log.Text().toStdString();
    }
}
