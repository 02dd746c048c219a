#pragma once

// Timing and printing shared by the benchmark programs. Every figure is printed as one line,
// "name: value unit" or "name: 1.23x", which scripts/bench reads. A ratio is ours ÷ the
// reference measured beside it: above 1 is slower.

#include <QElapsedTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class F>
qint64 TimeNs(F&& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed();
}

template <class F>
double TimeMs(F&& f)
{
    return double(TimeNs(f)) / 1e6;
}

template <class F>
double TimeSeconds(F&& f)
{
    return TimeNs(f) / 1e9;
}

// The fastest of runs calls, in milliseconds: the least disturbed by the rest of the machine.
template <class F>
double BestMs(int runs, F&& f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, TimeMs(f));
    return best;
}

// The fastest of runs calls of each of two ways, in milliseconds, the two taking turns: a busy
// moment of the machine falls on both alike. Figures of a fraction of a millisecond need it.
template <class F, class G>
std::pair<double, double> BestMsTakingTurns(int runs, F&& first, G&& second)
{
    double a = 1e300, b = 1e300;
    for (int i = 0; i < runs; ++i) {
        a = std::min(a, TimeMs(first));
        b = std::min(b, TimeMs(second));
    }
    return {a, b};
}

// Writes the machine still holds from an earlier step (a copied place, the other side's output)
// go to disk now, not during whichever side is timed next. Call it before timing work that
// writes files.
inline void SettleDisk()
{
    ::sync();
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double MedianMs(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(TimeMs(f));
    return Median(std::move(times));
}

// A figure's name with printf-style parts, e.g. BenchName("open_company_%d_lines", rows).
template <class... Args>
std::string BenchName(const char* format, Args... args)
{
    const int size = std::snprintf(nullptr, 0, format, args...);
    std::string name(size_t(std::max(size, 0)), '\0');
    std::snprintf(name.data(), name.size() + 1, format, args...);
    return name;
}

inline void PrintValue(std::string_view name, double value, const char* unit, int decimals = 2)
{
    std::printf("%.*s: %.*f %s\n", int(name.size()), name.data(), decimals, value, unit);
}

inline void PrintMs(std::string_view name, double ms, int decimals = 2)
{
    PrintValue(name, ms, "ms", decimals);
}

inline void PrintRatio(std::string_view name, double ratio, int decimals = 2)
{
    std::printf("%.*s: %.*fx\n", int(name.size()), name.data(), decimals, ratio);
}

// A ratio held to a bar, printed beside it: "name: 1.23x (bar 1.5x)".
inline void PrintBar(std::string_view name, double ratio, double bar)
{
    std::printf("%.*s: %.2fx (bar %gx)\n", int(name.size()), name.data(), ratio, bar);
}

// A comparison with a way the product deliberately does not take (autocommit per row, a
// whole-file check, an older form of a query), or of ours with ours under other conditions (a
// report while another workstation saves): shown for the record, not held to a bar.
inline void PrintNotBar(std::string_view name, double ratio, int decimals = 2)
{
    std::printf("%.*s: %.*fx (not a bar)\n", int(name.size()), name.data(), decimals, ratio);
}

// What the process holds in memory now (its resident pages), in bytes; 0 where that cannot be read.
inline size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident))
        return 0;
    return resident * size_t(sysconf(_SC_PAGESIZE));
}

