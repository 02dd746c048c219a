#include "TestSupport.h"

#include "data/ValueRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every kind of value a column may hold, whatever its declared type.
const char* const kValues[] = {
    "null",
    "0",
    "-9223372036854775808",
    "1.5e300",
    "-0.1",
    "''",
    "'ABC 123'",
    "'거래처 (주) 서울특별시'",
    "cast(x'efbbbf616263' as text)", // a byte-order mark before "abc"
    "cast(x'61ff62c3' as text)",     // broken sequences
    "x'00ff41'",                     // a blob
    "'𝔸 four-byte'",
    // Longer than a piece, on one row; a number on the others.
    "case when n = 1500 then replace(hex(zeroblob(20000)), '00', '가나') else n * 0.5 end",
};

void expectSame(const QVariant& stored, const QVariant& read, const QString& what)
{
    EXPECT_EQ(stored.typeId(), read.typeId()) << qPrintable(what);
    EXPECT_EQ(stored, read) << qPrintable(what);
    EXPECT_EQ(stored.toString().isNull(), read.toString().isNull()) << qPrintable(what);
}

} // namespace

// The rows hold every value as the data set reads it: same type, same value, same text, for
// thousands of rows across many pieces, and a text longer than a piece.
TEST(ValueRows, HoldValuesAsTheDataSetReadsThem)
{
    TestDatabase place;
    QStringList columns;
    for (const char* v : kValues)
        columns << QString::fromUtf8(v);
    const QString sql = QStringLiteral("with recursive c(n) as (select 1 union all select n + 1 from c where n < 3000) "
                                       "select %1, n, 'row ' || n from c")
                            .arg(columns.join(u", "));

    const int width = int(std::size(kValues)) + 2;
    TValueRows rows(width);
    std::vector<std::vector<QVariant>> read;
    for (DataSet ds = OpenDataSet(TSQLStatement(sql)); !ds.Eof(); ds.Next()) {
        ASSERT_EQ(rows.Append(ds), int(read.size()));
        std::vector<QVariant> row;
        for (int c = 0; c < width; ++c)
            row.push_back(ds.AsVariant(c));
        read.push_back(std::move(row));
    }
    ASSERT_EQ(rows.Slots(), 3000);
    QString scratch;
    for (int slot : {0, 1, 1498, 1499, 1500, 2999}) {
        for (int c = 0; c < width; ++c) {
            const QString what = QStringLiteral("row %1, column %2").arg(slot).arg(c);
            const QVariant& expected = read[size_t(slot)][size_t(c)];
            expectSame(rows.Value(slot, c), expected, what);
            EXPECT_EQ(rows.TextView(slot, c, scratch).toString(), expected.toString()) << qPrintable(what);
        }
    }
    EXPECT_EQ(rows.Value(2999, width - 1).toString(), QStringLiteral("row 3000"));
    EXPECT_EQ(rows.Value(1499, width - 3).toString().size(), 40000);
    EXPECT_EQ(rows.Kind(7, width - 2), DataSet::Stored::Integer);
    EXPECT_EQ(rows.Number(7, 3), 1.5e300);
}

// Pieces handed out at once never overlap, whether cut from fresh slabs or given back and taken
// again, past the spare amount kept (slabs whose pieces all came back go to the system then).
TEST(Pieces, EveryPieceTakenIsItsOwn)
{
    constexpr size_t kCount = 1500; // more than the 1,024 kept spare
    const auto takeAll = [] {
        std::vector<char*> taken;
        for (size_t i = 0; i < kCount; ++i) {
            auto* p = static_cast<char*>(Pieces::Take());
            p[0] = char(i);
            p[Pieces::kBytes - 1] = char(i);
            taken.push_back(p);
        }
        for (size_t i = 0; i < kCount; ++i)
            EXPECT_TRUE(taken[i][0] == char(i) && taken[i][Pieces::kBytes - 1] == char(i)) << i;
        std::vector<char*> sorted = taken;
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            EXPECT_GE(size_t(sorted[i] - sorted[i - 1]), Pieces::kBytes);
        return taken;
    };
    for (int round = 0; round < 2; ++round) {
        std::vector<char*> taken = takeAll();
        // Given back out of order: every other piece first.
        for (size_t i = 0; i < kCount; i += 2)
            Pieces::Give(taken[i]);
        for (size_t i = 1; i < kCount; i += 2)
            Pieces::Give(taken[i]);
    }
}

// After a reserve, a list's large arrays are cut from the spare slabs (nothing newly mapped),
// never overlap the pieces taken beside them, and go back to the spare when given back.
TEST(Pieces, RunsAreCutFromTheReservedSlabs)
{
    Pieces::Reserve();
    const size_t mapped = Pieces::MappedBytes();
    struct Range
    {
        char* at;
        size_t bytes;
    };
    std::vector<Range> runs, pieces;
    for (size_t bytes : {size_t(300) << 10, size_t(1536) << 10, size_t(3) << 20})
        runs.push_back({static_cast<char*>(Pieces::TakeRun(bytes)), bytes});
    for (int i = 0; i < 200; ++i)
        pieces.push_back({static_cast<char*>(Pieces::Take()), Pieces::kBytes});
    EXPECT_EQ(Pieces::MappedBytes(), mapped);

    std::vector<Range> all = runs;
    all.insert(all.end(), pieces.begin(), pieces.end());
    for (size_t i = 0; i < all.size(); ++i) {
        all[i].at[0] = char(i);
        all[i].at[all[i].bytes - 1] = char(i);
    }
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(all[i].at[0] == char(i) && all[i].at[all[i].bytes - 1] == char(i)) << i;
    std::sort(all.begin(), all.end(), [](const Range& a, const Range& b) { return a.at < b.at; });
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_GE(all[i].at, all[i - 1].at + all[i - 1].bytes);

    for (const Range& r : runs)
        Pieces::GiveRun(r.at, r.bytes);
    for (const Range& r : pieces)
        Pieces::Give(r.at);
    EXPECT_EQ(Pieces::MappedBytes(), mapped);
    // Given back, the same slabs serve again.
    void* again = Pieces::TakeRun(size_t(3) << 20);
    EXPECT_EQ(Pieces::MappedBytes(), mapped);
    Pieces::GiveRun(again, size_t(3) << 20);
}
