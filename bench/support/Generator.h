#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>

class Database;
class ProgressSink;

// Sizes of a generated business place. The defaults are a busy small trading business over two
// years; tests pass small sizes.
struct GeneratorSizes
{
    int Partners = 2000;
    int Items = 20000;
    int Vouchers = 200000;
    int Employees = 40;
    int Bankbooks = 6;
    int Cards = 5;
    // Tests and benchmarks keep this fixed first day, so their data never moves; the demo starts
    // so that the last day is today.
    QDate Start = QDate(2025, 1, 1);
    int Days = 730;
    uint64_t Seed = 20250101;
    // Keep the last-price table line by line as the editors do (slower); otherwise it is built
    // once at the end from the same rule.
    bool PriceTableLineByLine = false;
};

struct GeneratorStats
{
    std::array<int64_t, 8> VouchersByKind{}; // index kind / 10
    int64_t StockLines = 0;
    int64_t Payments = 0;
    int64_t JournalRows = 0;
    int64_t Notes = 0;
    double Seconds = 0;
};

// Fills an empty business place (schema and template rows already made) with partners, items,
// employees, accounts, opening balances and vouchers of every kind, each voucher written through
// the table writers and posting rules. The same seed and sizes give the same database. It trades
// like a small business: sales at a margin, purchases that restock what was sold, and payments
// only from money the cash box or a bank account holds.
GeneratorStats GenerateBusinessPlace(Database& db, const GeneratorSizes& sizes, ProgressSink* progress = nullptr);

// Creates <folder>/default.mdb from the schema (replacing a file there) and fills it.
GeneratorStats CreateGeneratedBusinessPlace(const QString& folder, const GeneratorSizes& sizes,
                                            ProgressSink* progress = nullptr);
