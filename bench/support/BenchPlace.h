#pragma once

#include "Generator.h"

#include <QString>

#include <functional>

class Database;
class TSQLStatement;

// The generated business place that benchmarks measure on. Made once with the default sizes
// (scaled by the environment variable TESSARO_BENCH_SCALE, e.g. 0.1) and kept beside the
// benchmark programs, or in TESSARO_BENCH_PLACE when set; later runs reuse it.
GeneratorSizes BenchSizes();
// Raised whenever the generator writes different rows or the schema changes, so a kept place is
// made again.
inline constexpr int kBenchGeneratorVersion = 4;
// The folder, made by `make` (given an empty folder to fill) unless it already holds a finished
// place with this stamp. The place is made under a name of this run's own and moved into place
// whole, so two runs at once neither share a half-made file nor write into the same one.
QString GeneratedPlace(const QString& folder, const QString& stamp,
                       const std::function<void(const QString& folder)>& make);
// The folder holding default.mdb; generates it first when it is missing or was made with
// other sizes. Prints a line while it generates.
QString BenchBusinessPlace();
// A private copy of the place for benchmarks that write, on disk before it returns.
QString CopyBenchBusinessPlace(const QString& targetFolder);
// Opens the place's default.mdb, shared, as the connection the data rules use.
void OpenBenchPlace(Database& db, const QString& folder);
// A private copy of the place opened, with amounts in whole won as the save benchmarks post them.
void OpenWholeWonCopy(Database& db, const QString& targetFolder);

// Bare references: a statement's rows stepped to the end; stepped with every value read as the
// stored UTF-8 bytes; stepped with every value read as text, as a grid shows it.
int StepRows(const TSQLStatement& sql);
int ReadRows(const TSQLStatement& sql);
int ReadRowsAsText(const TSQLStatement& sql);
// Stepped with every value decoded by its stored type (numbers as numbers, texts into UTF-16),
// as a table that keeps each cell's value holds them.
int ReadRowsAsValues(const TSQLStatement& sql);
