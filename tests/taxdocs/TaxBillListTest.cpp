#include "support/TestSupport.h"

#include "taxdocs/rules/TaxBill.h"
#include "taxdocs/rules/TaxBillList.h"

#include <gtest/gtest.h>

TEST(TaxBillList, PeriodBoundsPartnerAndCutNames)
{
    TestDatabase db;
    struct Stored
    {
        const char* number;
        const char* published;
        int64_t customer;
    };
    for (const Stored& s : {Stored{"2024-04-0001", "2024-04-30", 1}, Stored{"2024-05-0001", "2024-05-01", 1},
                            Stored{"2024-05-0002", "2024-05-31", 2}, Stored{"2024-06-0001", "2024-06-01", 1}}) {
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
    EXPECT_EQ(numbers(0), (QStringList{"2024-05-0001", "2024-05-0002"}));
    EXPECT_EQ(numbers(2), (QStringList{"2024-05-0002"}));
    EXPECT_EQ(LoadTaxBillList(db.db(), QDate(2024, 5, 1), QDate(2024, 5, 31), 0)[0].RName,
              QStringLiteral("가나다라마바사아자차카타파하거"));

    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("ab가나"), 4), QStringLiteral("ab가"));
    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("ab가나"), 5), QStringLiteral("ab가"));
    EXPECT_EQ(LeftCodePageBytes(QStringLiteral("abc"), 30), QStringLiteral("abc"));
}
