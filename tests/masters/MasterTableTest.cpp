#include "masters/BusiPartRules.h"
#include "masters/MasterTable.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// Every `new` of this test program is counted, so a test can see how many objects a step makes.
using namespace Qt::StringLiterals;

namespace {
std::atomic<long> g_news{0};
}

void* operator new(std::size_t size)
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}
// The library's own forms would pair its allocation with our free (std::stable_sort's buffer).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    g_news.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

template <class F>
long newsDuring(F&& work)
{
    const long before = g_news.load();
    work();
    return g_news.load() - before;
}

} // namespace

// A list of thousands of partners is held in a few large blocks, not an object per row: opened,
// closed and opened again, as the list window is, it makes a handful of allocations per
// hundred rows, and reads the same values as before.
TEST(MasterTable, RowsAreHeldInBlocksNotAnObjectPerRow)
{
    TestDatabase place;
    constexpr int kPartners = 3000;
    ExecSQL(TSQLStatement("with recursive c(n) as (select 1 union all select n + 1 from c where n < 3000) "
                          "insert into busipart (alias, shortname, legalname, address1, partnerroll, creditlimit) "
                          "select printf('P%05d', n), '거래처 ' || n, '(주) 거래처 ' || n, '서울특별시 강남구 ' || n, "
                          "'매출처', n * 1000 from c"));
    TMasterTable table(BusiPartTableSpec());
    for (int open = 0; open < 2; ++open) {
        const long made = newsDuring([&] {
            table.Open();
            table.SetSort(QStringLiteral("shortname"), false);
        });
        ASSERT_EQ(table.RowCount(), kPartners);
        EXPECT_LT(made, kPartners / 20) << "open " << open;
        table.Close();
    }
    table.Open();
    const int row = table.RowOfId(QueryInteger("select pkid from busipart where alias='P02999'"));
    EXPECT_EQ(table.Value(row, QStringLiteral("shortname")), QVariant(QStringLiteral("거래처 2999")));
    EXPECT_EQ(table.Value(row, QStringLiteral("creditlimit")), QVariant(2999000.0));
    EXPECT_FALSE(table.Value(row, QStringLiteral("barcode")).isValid());
}

// A column may hold any kind of value: NULL first, numbers by their value among themselves (below
// zero too) and by their text beside a text, texts without regard to case, ties in key order;
// descending is the exact reverse.
TEST(MasterTable, ValuesOfEveryKindSortTogether)
{
    struct Case
    {
        std::vector<const char*> values;
        QStringList ascending;
    };
    // inchargeid keeps a text that is no number as text and a fraction as a real.
    const Case cases[] = {
        {{"null", "7", "3.5", "'b'", "'A'", "'가'", "''", "2"}, {"NULL", "", "2", "3.5", "7", "A", "b", "가"}},
        {{"10", "-3", "2", "-0.5", "0", "null", "2", "1e15"},
         {"NULL", "-3", "-0.5", "0", "2", "2", "10", "1000000000000000"}},
    };
    for (const Case& c : cases) {
        TestDatabase place;
        for (const char* v : c.values)
            ExecSQL(TSQLStatement(QStringLiteral("insert into busipart (shortname, inchargeid) values ('x', %1)")
                                      .arg(QString::fromUtf8(v))));
        TMasterTable table(BusiPartTableSpec());
        table.Open();
        const int field = table.FieldIndex(QStringLiteral("inchargeid"));
        for (const bool descending : {false, true}) {
            table.SetSort(QStringLiteral("inchargeid"), descending);
            QStringList shown;
            std::vector<int64_t> ids;
            for (int i = 0; i < table.Count(); ++i) {
                const QVariant v = table.Value(table.ViewRow(i), field);
                shown << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
                ids.push_back(table.RowId(table.ViewRow(i)));
            }
            QStringList expected = c.ascending;
            if (descending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(shown, expected);
            for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
                if (shown[i] == shown[i + 1]) {
                    EXPECT_EQ(ids[size_t(i)] < ids[size_t(i) + 1], !descending) << "ties in key order";
                }
            }
        }
    }
}

// Texts of any script sort as QString's comparison without case orders them, ties in key order:
// names that share their first characters, differ only past them or only in case, or begin
// with characters outside the basic plane.
TEST(MasterTable, TextsSortAsTheComparisonWithoutCaseOrdersThem)
{
    TestDatabase place;
    const QStringList names{u"가나다라바"_s, u"가나다라마"_s, u"가나"_s,     u"éb"_s,   u"Éa"_s,  u"σb"_s,
                            u"ΣA"_s,         u"ß"_s,         u"b"_s,        u"B"_s,    u"a"_s,   u"\U0001F600b"_s,
                            u"\U0001F600A"_s, u"가나다라"_s,  u"ÀBCDEFGHIJ"_s, u"àbcdefghiZ"_s, u""_s, u"中文"_s};
    for (const QString& name : names)
        ExecSQL(TSQLStatement("insert into busipart (shortname) values (:n:)").SetString("n", name));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    const int field = table.FieldIndex(QStringLiteral("shortname"));
    // Inserted in this order, so a tie keeps it.
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    table.SetSort(QStringLiteral("shortname"), false);
    QStringList shown;
    for (int i = 0; i < table.Count(); ++i)
        shown << table.Value(table.ViewRow(i), field).toString();
    EXPECT_EQ(shown, expected);
}

// Codes that share a long beginning, differ there only in case, or end where another goes on,
// sort as the comparison without case orders them, ties in key order; descending is the exact
// reverse.
TEST(MasterTable, CodesThatBeginAlikeSortAsTheComparisonWithoutCaseOrdersThem)
{
    TestDatabase place;
    const QStringList codes{u"ITEM-0010"_s, u"item-0002"_s, u"ITEM-0002"_s, u"Item-00021"_s, u"ITEM-000"_s,
                            u"ITEM-0001-1"_s, u"ITEM-0001"_s, u"ITEM-0100"_s, u"iTEM-0001"_s};
    for (const QString& code : codes)
        ExecSQL(TSQLStatement("insert into busipart (alias) values (:a:)").SetString("a", code));
    TMasterTable table(BusiPartTableSpec());
    table.Open();
    const int field = table.FieldIndex(QStringLiteral("alias"));
    const auto shown = [&] {
        QStringList out;
        for (int i = 0; i < table.Count(); ++i)
            out << table.Value(table.ViewRow(i), field).toString();
        return out;
    };
    QStringList expected = codes;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    table.SetSort(QStringLiteral("alias"), false);
    EXPECT_EQ(shown(), expected);
    table.SetSort(QStringLiteral("alias"), true);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(shown(), expected);
}
