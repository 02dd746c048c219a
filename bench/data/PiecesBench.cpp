// Memory given back when a large window closes (Pieces::GiveBackFreedMemory) on a scattered heap:
// stores of 96 MB and of 1 GB in pieces, every 16th piece still held by another store when the
// rest is let go, so the freed memory lies in thousands of ranges between pieces in use. Each
// size in a fresh process of its own (this program again with BENCH_PIECES_MB set), the median of
// three:
//   - what the window's close pays for it (the call on the GUI thread), per 100 MB the system got
//     back: bar 20 ms;
//   - what stays in the process once the pieces are back with the system, beyond the pieces still
//     in use: the kept bound, 32 MB (bar within 8 MB of it);
//   - for the record, how long the pieces take to be back with the system after the call.

#include "data/Pieces.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kAliveEvery = 16;
constexpr size_t kSlackBytes = size_t(8) << 20;

// In a fresh process: prints "close ms, handed back ms, freed MB, kept MB".
int measure(size_t megabytes)
{
    const size_t before = Pieces::OwnResidentBytes();
    TPieceList alive;
    {
        TPieceList freed;
        for (size_t n = 0, i = 0; n < (megabytes << 20); n += Pieces::kBytes, ++i)
            std::memset(i % kAliveEvery == 0 ? alive.Add(Pieces::kBytes) : freed.Add(Pieces::kBytes), 1,
                        Pieces::kBytes);
    }
    const size_t closed = Pieces::OwnResidentBytes();
    const double closeMs = TimeMs([] { Pieces::GiveBackFreedMemory(); });
    const double backMs = closeMs + TimeMs([] { Pieces::WaitUntilGivenBack(); });
    const size_t after = Pieces::OwnResidentBytes();
    const double freedMb = (double(closed) - double(after)) / 1e6;
    const double keptMb = (double(after) - double(before) - double(alive.Bytes())) / double(1 << 20);
    std::printf("%.6f %.6f %.3f %.3f\n", closeMs, backMs, freedMb, keptMb);
    return 0;
}

bool measureInChildren(int megabytes)
{
    std::vector<double> close, back, freed, kept, perHundred;
    for (int run = 0; run < 3; ++run) {
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("BENCH_PIECES_MB"), QString::number(megabytes));
        child.setProcessEnvironment(e);
        child.start(QCoreApplication::applicationFilePath(), {});
        const QList<QByteArray> figures =
            child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                ? child.readAllStandardOutput().trimmed().split(' ')
                : QList<QByteArray>();
        if (figures.size() != 4) {
            std::fprintf(stderr, "the give-back of %d MB failed\n", megabytes);
            return false;
        }
        close.push_back(figures[0].toDouble());
        back.push_back(figures[1].toDouble());
        freed.push_back(figures[2].toDouble());
        kept.push_back(figures[3].toDouble());
        perHundred.push_back(close.back() * 100.0 / std::max(freed.back(), 1.0));
    }
    const std::string name = BenchName("give_back_scattered_%d_mb", megabytes);
    PrintValue(name + "_freed", Median(freed), "MB", 1);
    PrintMs(name + "_close", Median(close), 3);
    std::printf("%s_close_per_100_mb_freed: %.3f ms (bar 20 ms)\n", name.c_str(), Median(perHundred));
    PrintMs(name + "_back_with_the_system", Median(back), 1);
    std::printf("%s_kept: %.1f MB (bar %zu MB within %zu MB)\n", name.c_str(), Median(kept),
                Pieces::kKeptFreeBytes >> 20, kSlackBytes >> 20);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("BENCH_PIECES_MB"))
        return measure(size_t(qEnvironmentVariableIntValue("BENCH_PIECES_MB")));
    for (int megabytes : {96, 1024})
        if (!measureInChildren(megabytes))
            return 1;
    return 0;
}
