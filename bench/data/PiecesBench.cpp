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
// A day's use, in a fresh process for each size: 300 rounds of a report (8 MB of single pieces)
// and a list like a master list of about 80,000 or 240,000 rows (its values in pieces, its rows,
// view and sort in arrays; each round's list between half and the whole of that size), opened
// and closed by turns. What the process holds beyond its start after the first round and after
// the 300th, beside the most the stores held at once: the growth between the two, bar 8 MB.

#include "data/LargeArray.h"
#include "data/Pieces.h"
#include "support/BenchTiming.h"
#include "support/FreshTurns.h"

#include <QCoreApplication>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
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

// In a fresh process: prints "most held MB, held after round 1 MB, held after the last MB".
int measureRounds(size_t listRows)
{
    constexpr int kRounds = 300;
    constexpr size_t kValuesPerRow = 6;
    struct Row
    {
        int64_t id;
        int slot;
    };
    struct SortEntry
    {
        uint64_t prefix;
        uint32_t row, kind;
    };
    const size_t before = Pieces::OwnResidentBytes();
    const auto mb = [before](size_t bytes) { return (double(bytes) - double(before)) / double(1 << 20); };
    size_t mostHeld = 0, afterFirst = 0;
    uint32_t random = 12345;
    for (int round = 0; round < kRounds; ++round) {
        random = random * 1103515245 + 12345;
        const size_t rows = listRows / 2 + (random >> 8) % (listRows / 2 + 1);
        TPieceBlocks<uint64_t> values;
        for (size_t i = 0; i < rows * kValuesPerRow; ++i)
            values.push_back(i);
        LargeArray<Row> byKey(rows);
        LargeArray<int> view(rows);
        size_t held = 0;
        {
            LargeArray<SortEntry> sort(rows);
            for (size_t i = 0; i < rows; ++i)
                view[i] = int(sort[i].row = uint32_t(i));
            held = sort.capacity() * sizeof(SortEntry);
        }
        auto report = std::make_unique<TPieceBlocks<uint64_t>>();
        for (size_t i = 0; i < (size_t(8) << 20) / sizeof(uint64_t); ++i)
            report->push_back(i);
        held += (values.capacity() + report->capacity()) * sizeof(uint64_t) + byKey.capacity() * sizeof(Row) +
                view.capacity() * sizeof(int);
        mostHeld = std::max(mostHeld, held);
        if (round % 2 == 0)
            report.reset(); // the report closes first, or the list does
        else
            values = TPieceBlocks<uint64_t>();
        report.reset();
        byKey = {};
        view = {};
        if (round == 0)
            afterFirst = Pieces::OwnResidentBytes();
    }
    std::printf("%.3f %.3f %.3f\n", double(mostHeld) / double(1 << 20), mb(afterFirst), mb(Pieces::OwnResidentBytes()));
    return 0;
}

bool measureRoundsInChild(int rows)
{
    const std::optional<std::vector<double>> figures =
        FreshFigures({QStringLiteral("BENCH_PIECES_ROUNDS_ROWS=%1").arg(rows)});
    if (!figures || figures->size() != 3) {
        std::fprintf(stderr, "the rounds of %d rows failed\n", rows);
        return false;
    }
    const std::string name = BenchName("day_of_reports_and_%d_row_lists", rows);
    PrintValue(name + "_most_held_at_once", (*figures)[0], "MB", 1);
    PrintValue(name + "_held_after_round_1", (*figures)[1], "MB", 1);
    PrintValue(name + "_held_after_round_300", (*figures)[2], "MB", 1);
    std::printf("%s_growth_over_300_rounds: %.1f MB (bar 8 MB)\n", name.c_str(), (*figures)[2] - (*figures)[1]);
    return true;
}

bool measureInChildren(int megabytes)
{
    std::vector<double> close, back, freed, kept, perHundred;
    for (int run = 0; run < 3; ++run) {
        const std::optional<std::vector<double>> figures =
            FreshFigures({QStringLiteral("BENCH_PIECES_MB=%1").arg(megabytes)});
        if (!figures || figures->size() != 4) {
            std::fprintf(stderr, "the give-back of %d MB failed\n", megabytes);
            return false;
        }
        close.push_back((*figures)[0]);
        back.push_back((*figures)[1]);
        freed.push_back((*figures)[2]);
        kept.push_back((*figures)[3]);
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
    if (qEnvironmentVariableIsSet("BENCH_PIECES_ROUNDS_ROWS"))
        return measureRounds(size_t(qEnvironmentVariableIntValue("BENCH_PIECES_ROUNDS_ROWS")));
    for (int megabytes : {96, 1024})
        if (!measureInChildren(megabytes))
            return 1;
    for (int rows : {80000, 240000})
        if (!measureRoundsInChild(rows))
            return 1;
    return 0;
}
