// tessaro-generate <folder> [partners items vouchers [seed]]
// Writes a generated business place into <folder>/default.mdb for demos and measurements. Its
// vouchers cover the two years up to today.

#include "Generator.h"

#include "data/Errors.h"
#include "data/Notifier.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints every tenth of the way, so a long run shows it is alive.
class ConsoleProgress : public ProgressSink
{
public:
    void Begin(const QString&, const QString& message, int maximum) override
    {
        m_maximum = std::max(1, maximum);
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    void SetMessage(const QString&) override {}
    void SetPosition(int position) override
    {
        const int tenth = int(int64_t(position) * 10 / m_maximum);
        if (tenth > m_shown) {
            m_shown = tenth;
            std::fprintf(stderr, "%d%%\n", tenth * 10);
        }
    }
    void End() override {}

private:
    int m_maximum = 1;
    int m_shown = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const QString usage = QStringLiteral("사용법: tessaro-generate <폴더> [거래처수 품목수 전표수 [시드]]\n"
                                         "  <폴더>/default.mdb 에 오늘까지 두 해 동안의 자료를 만듭니다.\n");
    // No option is known but help: anything else starting with "-" is a mistake, never a folder.
    for (const QString& arg : args.mid(1)) {
        if (arg == u"-h" || arg == u"--help") {
            QTextStream(stdout) << usage;
            return 0;
        }
        if (arg.startsWith(u'-')) {
            err << "알 수 없는 옵션입니다: " << arg << "\n" << usage;
            return 2;
        }
    }
    if (args.size() < 2 || args.size() > 6) {
        err << usage;
        return 2;
    }
    GeneratorSizes sizes;
    // The last day is today: a demo shows nothing dated in the future.
    sizes.Start = QDate::currentDate().addDays(1 - sizes.Days);
    const auto number = [&](int index, auto& target) {
        if (args.size() <= index)
            return true;
        bool ok = false;
        const qlonglong v = args[index].toLongLong(&ok);
        if (!ok || v < 0)
            return false;
        target = decltype(target + 0)(v);
        return true;
    };
    if (!number(2, sizes.Partners) || !number(3, sizes.Items) || !number(4, sizes.Vouchers) || !number(5, sizes.Seed)) {
        err << "숫자가 올바르지 않습니다.\n";
        return 2;
    }
    if (sizes.Partners < 1 || sizes.Items < 1) {
        err << "거래처와 품목은 하나 이상이어야 합니다.\n";
        return 2;
    }
    // Never over a real business place: the folder must not hold a database yet.
    if (QFile::exists(args[1] + QStringLiteral("/default.mdb"))) {
        err << "폴더에 이미 default.mdb 가 있습니다. 빈 폴더를 지정하십시오.\n";
        return 1;
    }
    try {
        ConsoleProgress progress;
        const GeneratorStats s = CreateGeneratedBusinessPlace(args[1], sizes, &progress);
        QTextStream out(stdout);
        out << "vouchers: " << (s.VouchersByKind[1] + s.VouchersByKind[2] + s.VouchersByKind[3] + s.VouchersByKind[4] +
                                s.VouchersByKind[5] + s.VouchersByKind[6] + s.VouchersByKind[7])
            << "\nstock lines: " << s.StockLines << "\npayments: " << s.Payments << "\njournal rows: " << s.JournalRows
            << "\nnotes: " << s.Notes << "\nseconds: " << s.Seconds << "\n";
    } catch (const AppError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
