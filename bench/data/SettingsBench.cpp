// A first start's settings load (no settings file yet: every missing value gets its default)
// against a bare QSettings writing the same values to a new file once.

#include "data/Dbacc.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <vector>

namespace {

QSettings userStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                     QStringLiteral("Tessaro"));
}

} // namespace

int main(int argc, char** argv)
{
    // The benchmark's settings go to a folder of its own, never to the user's.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db;
    db.Open(dir.path() + "/default.mdb", OpenMode::Shared, true);
    CreateSchema(db);
    WriteTemplateRows(db);
    SetDBConnection(&db);
    LoadOptions(); // the option rows of the database exist from here on

    const QString file = userStore().fileName();
    std::vector<std::pair<QString, QVariant>> written;
    {
        const QSettings store = userStore();
        for (const QString& key : store.allKeys())
            written.emplace_back(key, store.value(key));
    }

    std::vector<double> ours, bare;
    for (int i = 0; i < 15; ++i) {
        QFile::remove(file);
        ours.push_back(TimeMs([] { LoadOptions(); }));
        QFile::remove(file);
        bare.push_back(TimeMs([&] {
            QSettings store = userStore();
            for (const auto& [key, value] : written)
                store.setValue(key, value);
            store.sync();
        }));
    }
    SetDBConnection(nullptr);

    const double a = Median(ours);
    const double b = Median(bare);
    PrintValue("first_start_settings_values", double(written.size()), "values", 0);
    PrintMs("first_start_settings_load", a);
    PrintMs("bare_qsettings_write_once", b);
    PrintRatio("first_start_settings_vs_bare", a / b);
    return 0;
}
