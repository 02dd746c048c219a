/*
 * Checks which saved bills a date range and a partner select, how a long name is shortened for a
 * row, and how loaded rows are sorted. The first test saves bills through SaveTaxBill and reads
 * them back with LoadTaxBillList; the second sorts rows built in memory and needs no database.
 * Sort results are compared by PKId, because that is what tells two otherwise equal rows apart.
 */
#include "support/TestSupport.h"

#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillList.h"

#include <gtest/gtest.h>

TEST(TaxBillList, PeriodBoundsPartnerAndCutNames)
{
    TestDatabase db;
    const int64_t first = ExecInsert("insert into busipart (alias, shortname) values ('P1', '갑')");
    const int64_t second = ExecInsert("insert into busipart (alias, shortname) values ('P2', '을')");
    struct Stored
    {
        const char* number;
        const char* published;
        int64_t customer;
    };
    // The four dates are the day before the period, its first day, its last day and the day after,
    // so an off-by-one at either end changes the result.
    for (const Stored& s : {Stored{"2024-04-0001", "2024-04-30", first}, Stored{"2024-05-0001", "2024-05-01", first},
                            Stored{"2024-05-0002", "2024-05-31", second}, Stored{"2024-06-0001", "2024-06-01", first}}) {
        TTaxBill b;
        b.TaxBillNo = QString::fromLatin1(s.number);
        b.Published = QString::fromLatin1(s.published);
        b.CustomerId = s.customer;
        b.RName = QStringLiteral("가나다라마바사아자차카타파하거너더러 상사");
        SaveTaxBill(b);
    }
    const auto numbers = [&](int64_t partner) {
        QStringList out;
        for (const TTaxBillListRow& r : LoadTaxBillList(db.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), partner))
            out << r.TaxBillNo;
        return out;
    };
    // Partner 0 leaves the partner out of the selection: both partners' May bills come back.
    EXPECT_EQ(numbers(0), (QStringList{"2024-05-0001", "2024-05-0002"}));
    EXPECT_EQ(numbers(second), (QStringList{"2024-05-0002"}));
    EXPECT_EQ(LoadTaxBillList(db.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), 0)[0].RName,
              QStringLiteral("가나다라마바사아자차카타파하거"));

    // In the code page a Latin letter takes one byte and a Hangul syllable two. Four bytes hold ab
    // and one syllable; the fifth byte cannot hold half of the next, so that syllable is dropped
    // whole.
    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("ab가나"), 4), QStringLiteral("ab가"));
    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("ab가나"), 5), QStringLiteral("ab가"));
    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("abc"), 30), QStringLiteral("abc"));
}

TEST(TaxBillList, SortKeepsReadOrderOfEqualRows)
{
    const auto row = [](int64_t id, const char* number, const char* published, const char* name, int supply) {
        TTaxBillListRow r;
        r.PKId = id;
        r.TaxBillNo = QString::fromLatin1(number);
        r.Published = QString::fromLatin1(published);
        r.RName = QString::fromUtf8(name);
        r.SupplyPrice = Money::fromInt(supply);
        return r;
    };
    // As read, by date and number; 2 and 3 carry the same number and date.
    const std::vector<TTaxBillListRow> read = {row(1, "2024-05-0001", "2024-05-01", "나", 300),
                                               row(2, "2024-05-0002", "2024-05-01", "가", 100),
                                               row(3, "2024-05-0002", "2024-05-01", "가", 100),
                                               row(4, "2024-05-0003", "2024-05-02", "나", 200)};
    const auto sorted = [](std::vector<TTaxBillListRow> rows, const char* field, bool ascending) {
        SortTaxBillList(rows, QString::fromLatin1(field), ascending);
        std::vector<int64_t> ids;
        for (const TTaxBillListRow& r : rows)
            ids.push_back(r.PKId);
        return ids;
    };
    EXPECT_EQ(sorted(read, "taxbillno", true), (std::vector<int64_t>{1, 2, 3, 4}));
    // Rows 2 and 3 tie and keep their read order, so a descending sort is not the ascending one
    // reversed, which would give 4, 3, 2, 1.
    EXPECT_EQ(sorted(read, "taxbillno", false), (std::vector<int64_t>{4, 2, 3, 1}));
    EXPECT_EQ(sorted(read, "published", false), (std::vector<int64_t>{4, 2, 3, 1}));
    EXPECT_EQ(sorted(read, "rname", true), (std::vector<int64_t>{2, 3, 1, 4}));
    EXPECT_EQ(sorted(read, "supplyprice", false), (std::vector<int64_t>{1, 4, 2, 3}));
    EXPECT_EQ(sorted({read[0], read[1], read[3]}, "taxbillno", false), (std::vector<int64_t>{4, 2, 1}));
    // Here the input is out of order, so an ascending sort that did nothing would fail.
    EXPECT_EQ(sorted({read[3], read[0], read[1]}, "taxbillno", true), (std::vector<int64_t>{1, 2, 4}));
}
