#include "TestSupport.h"

#include "data/ValueRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory_resource>
#include <new>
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

namespace {

// The heap, until told to fail.
class FailingMemory : public std::pmr::memory_resource
{
public:
    bool failing = false;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        if (failing)
            throw std::bad_alloc();
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

// Stores made while it lives take their pieces from `memory`.
struct DefaultMemory
{
    explicit DefaultMemory(std::pmr::memory_resource* memory) : previous(std::pmr::set_default_resource(memory)) {}
    ~DefaultMemory() { std::pmr::set_default_resource(previous); }
    std::pmr::memory_resource* previous;
};

QString pieceText(int i)
{
    return QStringLiteral("텍스트 %1 ").arg(i).repeated(1 + i % 9);
}

uint64_t addText(TPieceTexts& texts, const QString& text)
{
    uint64_t place = 0;
    std::copy_n(text.utf16(), text.size(), texts.Add(size_t(text.size()), place));
    return place;
}

} // namespace

// A store moved away from holds nothing and takes values again from its start; the one moved
// to holds them all.
TEST(Pieces, MovedFromStoresAreEmpty)
{
    TPieceBlocks<uint64_t> blocks;
    TPieceTexts texts;
    std::vector<uint64_t> places;
    for (int i = 0; i < 10000; ++i) {
        blocks.push_back(uint64_t(i) * 3);
        places.push_back(addText(texts, pieceText(i)));
    }
    TPieceBlocks<uint64_t> movedBlocks(std::move(blocks));
    TPieceTexts movedTexts(std::move(texts));
    EXPECT_EQ(blocks.size(), 0u);
    EXPECT_EQ(blocks.capacity(), 0u);
    EXPECT_EQ(texts.End(), 0u);
    EXPECT_EQ(texts.Bytes(), 0u);
    blocks.push_back(7);
    EXPECT_EQ(addText(texts, QStringLiteral("처음")), 0u);
    EXPECT_EQ(blocks[0], 7u);
    EXPECT_EQ(QStringView(texts.At(0), 2), u"처음");

    blocks = std::move(movedBlocks);
    texts = std::move(movedTexts);
    EXPECT_EQ(movedBlocks.size(), 0u);
    EXPECT_EQ(movedTexts.End(), 0u);
    ASSERT_EQ(blocks.size(), 10000u);
    for (int i : {0, 4095, 4096, 9999}) {
        EXPECT_EQ(blocks[size_t(i)], uint64_t(i) * 3) << i;
        const QString expected = pieceText(i);
        EXPECT_EQ(QStringView(texts.At(places[size_t(i)]), expected.size()), expected) << i;
    }
}

// An allocation refused leaves the pieces as they were: nothing added, every value and text
// held before reads back, and the next addition goes where the refused one would have.
TEST(Pieces, ARefusedAllocationLeavesTheStoreAsItWas)
{
    FailingMemory memory;
    TPieceBlocks<uint64_t> blocks(&memory);
    TPieceTexts texts(&memory);
    std::vector<uint64_t> places;
    for (size_t i = 0; i < TPieceBlocks<uint64_t>::kBlock; ++i)
        blocks.push_back(i);
    for (int i = 0; i < 100; ++i)
        places.push_back(addText(texts, pieceText(i)));
    const uint64_t end = texts.End();

    memory.failing = true;
    EXPECT_THROW(blocks.push_back(1), std::bad_alloc);
    EXPECT_THROW(blocks.resize(blocks.size() + 1), std::bad_alloc);
    uint64_t place = 0;
    EXPECT_THROW(texts.Add(TPieceTexts::kPieceChars, place), std::bad_alloc);
    EXPECT_THROW(texts.Add(TPieceTexts::kPieceChars + 1, place), std::bad_alloc);
    EXPECT_EQ(blocks.size(), TPieceBlocks<uint64_t>::kBlock);
    EXPECT_EQ(texts.End(), end);

    memory.failing = false;
    blocks.push_back(42);
    const QString whole = QStringLiteral("가").repeated(TPieceTexts::kPieceChars);
    EXPECT_EQ(addText(texts, whole), uint64_t(1) << TPieceTexts::kPlaceBits);
    EXPECT_EQ(blocks[TPieceBlocks<uint64_t>::kBlock], 42u);
    EXPECT_EQ(QStringView(texts.At(uint64_t(1) << TPieceTexts::kPlaceBits), whole.size()), whole);
    for (size_t i = 0; i < places.size(); ++i) {
        EXPECT_EQ(blocks[i], i);
        const QString expected = pieceText(int(i));
        EXPECT_EQ(QStringView(texts.At(places[i]), expected.size()), expected) << i;
    }
}

// A row whose text finds no memory is not held in part: the rows before it and the row appended
// after it read as read, in their slots.
TEST(ValueRows, ARowRefusedMemoryIsNotHeldInPart)
{
    TestDatabase place;
    FailingMemory memory;
    const DefaultMemory use(&memory);
    TValueRows rows(3);
    const QString longText = QStringLiteral("긴 메모 ").repeated(5000); // longer than a piece
    DataSet ds = OpenDataSet(TSQLStatement("with recursive c(n) as (select 1 union all select n + 1 from c where n < 3) "
                                           "select n, case when n = 2 then replace(hex(zeroblob(5000)), '00', '긴 메모 ') "
                                           "else 'row ' || n end, n * 10 from c"));
    ASSERT_EQ(rows.Append(ds), 0);
    ds.Next();
    memory.failing = true;
    EXPECT_THROW(rows.Append(ds), std::bad_alloc);
    EXPECT_EQ(rows.Slots(), 1);
    memory.failing = false;
    ASSERT_EQ(rows.Append(ds), 1);
    ds.Next();
    ASSERT_EQ(rows.Append(ds), 2);
    const std::vector<std::vector<QVariant>> expected = {{qint64(1), QStringLiteral("row 1"), qint64(10)},
                                                        {qint64(2), longText, qint64(20)},
                                                        {qint64(3), QStringLiteral("row 3"), qint64(30)}};
    for (int slot = 0; slot < 3; ++slot)
        for (int c = 0; c < 3; ++c)
            expectSame(rows.Value(slot, c), expected[size_t(slot)][size_t(c)],
                       QStringLiteral("row %1, column %2").arg(slot).arg(c));
}
