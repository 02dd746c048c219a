#pragma once

// Figures timed in fresh processes, as a user meets the work after start-up: this program run
// again with a variable that names the side to time, printing its time as one number. A fresh
// process runs at one speed throughout, and that speed differs from process to process by up to a
// half as the machine's host lends it, so each side runs once a turn beside the other, which
// goes first alternating from turn to turn; the figure is the median of the turns' ratios, with
// the best of each side against the other's beside it.

#include "BenchTiming.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kFreshTurns = 5;

// This program again in a process of its own with `env` added ("NAME=value" each), its standard
// error forwarded: the numbers it printed, or nothing when it failed.
inline std::optional<std::vector<double>> FreshFigures(const QStringList& env)
{
    std::fflush(stdout);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString& v : env)
        e.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    child.setProcessEnvironment(e);
    child.start(QCoreApplication::applicationFilePath(), {});
    std::vector<double> figures;
    bool ok = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (ok) {
        for (const QByteArray& word : child.readAllStandardOutput().simplified().split(' ')) {
            figures.push_back(word.toDouble(&ok));
            if (!ok)
                break;
        }
    }
    if (!ok || figures.empty()) {
        std::fprintf(stderr, "a fresh process (%s) failed\n", qPrintable(env.join(u' ')));
        return std::nullopt;
    }
    return figures;
}

// The first number such a process printed.
inline std::optional<double> FreshFigure(const QStringList& env)
{
    const std::optional<std::vector<double>> figures = FreshFigures(env);
    return figures ? std::optional<double>(figures->front()) : std::nullopt;
}

// One side's times in fresh processes, one a turn, and another's taken in the same turns.
struct FreshTimes
{
    std::vector<double> ours, reference;

    double Best(const std::vector<double>& times) const { return *std::min_element(times.begin(), times.end()); }
    double BestAgainstBest() const { return Best(ours) / Best(reference); }
    double MedianOfRatios() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size() && i < reference.size(); ++i)
            ratios.push_back(ours[i] / reference[i]);
        return Median(std::move(ratios));
    }
};

// The median of the turns' ratios held to its bar, and best against best beside it:
// "name: 1.23x (bar 1.5x)", "name_best_vs_best: 1.20x (not a bar)"; each turn's times in a
// comment line before them.
inline void PrintFreshBar(std::string_view name, const FreshTimes& t, double bar)
{
    std::printf("# %.*s turns (ours/reference ms):", int(name.size()), name.data());
    for (size_t i = 0; i < t.ours.size() && i < t.reference.size(); ++i)
        std::printf(" %.0f/%.0f", t.ours[i], t.reference[i]);
    std::printf("\n");
    PrintBar(name, t.MedianOfRatios(), bar);
    PrintNotBar(std::string(name) + "_best_vs_best", t.BestAgainstBest());
}

// Two sides in fresh processes by turns, the first going first in even turns: `ours` and
// `reference` return a side's time, or nothing when its process failed.
template <class Ours, class Reference>
std::optional<FreshTimes> TimeFreshByTurns(Ours&& ours, Reference&& reference, int turns = kFreshTurns)
{
    FreshTimes t;
    for (int turn = 0; turn < turns; ++turn) {
        std::optional<double> a, b;
        if (turn % 2 == 0) {
            a = ours();
            b = a ? reference() : std::nullopt;
        } else {
            b = reference();
            a = b ? ours() : std::nullopt;
        }
        if (!a || !b)
            return std::nullopt;
        t.ours.push_back(*a);
        t.reference.push_back(*b);
    }
    return t;
}
