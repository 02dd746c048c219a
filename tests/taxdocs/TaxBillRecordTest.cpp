/*
 * Takes a tax bill through its stored life: choosing the month's next serial, checking and
 * completing the bill in SaveTaxBill, linking sales to it, reading it back and deleting it.
 * Several tests build a bill with typedBill, save it and compare what LoadTaxBill returns, so the
 * rules of the save are seen through the stored row. Calls that name no database work on the
 * TestDatabase created earlier in the test, which therefore has to exist first.
 */
#include "support/TestSupport.h"

#include "data/Errors.h"
#include "taxdocs/rules/TaxBill.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace {

// A typed bill of one line: its totals are the line's.
TTaxBill typedBill(const QString& number, int64_t supply = 1000)
{
    // The totals are left unset because the save works them out from the line. The issue date is
    // the 15th of the month in the number, and the tax is an integer tenth of the supply cut
    // towards zero: 1234567 gives 123456, -123456 gives -12345.
    TTaxBill b;
    b.TaxBillNo = number;
    b.Published = number.left(7) + QStringLiteral("-15");
    b.Items[0] = {"", "", QStringLiteral("볼트"), "", "", QString::number(supply), QString::number(supply / 10)};
    return b;
}

// Writes a serial as older data may hold it, past the checks of a save.
void storeRawNumber(const QString& number)
{
    // The issue date stays 2024-05-01 whatever month the serial names, so a serial for April or
    // June is told apart by its text and not by its date.
    ExecSQL(TSQLStatement("insert into taxbill (taxbillno, published) values (:n:, '2024-05-01')").SetString("n", number));
}

int64_t count(const QString& sql)
{
    return QueryInteger(TSQLStatement(sql));
}

} // namespace

TEST(TaxBillRecord, UnknownIdIsAnError)
{
    TestDatabase db;
    EXPECT_THROW(LoadTaxBill(12345), AppError);
    EXPECT_FALSE(FindTaxBill(db.db(), 12345).has_value());
}

TEST(TaxBillRecord, NextNumberOfTheMonth)
{
    struct Case
    {
        const char* what;
        QStringList stored;
        QString expected; // empty: refused
    };
    // The next serial is the highest well-formed one plus one, neither the row count plus one nor
    // the first gap: 0001, 0002, 0004 and 0005 give 0006, where the count would give 0005, which
    // is in use.
    const std::vector<Case> cases = {
        {"empty month", {}, "2024-05-0001"},
        {"other months do not count", {"2024-04-0007", "2024-06-0003", "2024-5-0009"}, "2024-05-0001"},
        {"a gap is not filled", {"2024-05-0001", "2024-05-0002", "2024-05-0004", "2024-05-0005"}, "2024-05-0006"},
        {"the highest deleted is taken again", {"2024-05-0001", "2024-05-0002", "2024-05-0003"}, "2024-05-0004"},
        {"a typed high number leads", {"2024-05-0001", "2024-05-0100", "2024-05-0007"}, "2024-05-0101"},
        // Taken as text "99" would be the largest and every later bill would get 0100 again.
        {"malformed serials are stepped over",
         {"2024-05-0100", "2024-05-99", "2024-05-0a12", "2024-05-10000", "2024-05-9999x", "2024-05-"},
         "2024-05-0101"},
        {"9999 is the last of a month", {"2024-05-9998"}, "2024-05-9999"},
        {"the 10,000th is refused", {"2024-05-0001", "2024-05-9999"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        for (const QString& n : c.stored)
            storeRawNumber(n);
        if (c.expected.isEmpty())
            EXPECT_THROW(NextTaxBillNo(QStringLiteral("2024-05")), AppError);
        else
            EXPECT_EQ(NextTaxBillNo(QStringLiteral("2024-05")), c.expected);
    }
    TestDatabase db;
    EXPECT_THROW(NextTaxBillNo(QStringLiteral("2024-5")), AppError);
}

TEST(TaxBillRecord, BlankCountUsesWholeWon)
{
    // The count is ten boxes less the characters of the amount in whole won: 1234567 leaves 3, and
    // -1 takes two and leaves 8. An eleven-digit amount gives -1, so a negative count means the
    // supply does not fit.
    const std::vector<std::pair<const char*, int>> cases = {
        {"1234567", 3}, {"0", 9}, {"1234.5", 6}, {"1234.4", 6}, {"9999999999", 0}, {"10000000000", -1},
        {"0.4", 9},     {"0.5", 9}, {"-1", 8},
    };
    for (const auto& [text, blanks] : cases)
        EXPECT_EQ(TaxBillBlankCount(*Money::parse(QString::fromLatin1(text))), blanks) << text;
}

TEST(TaxBillRecord, SaveStoresTheRowAndRefusesBadBills)
{
    TestDatabase db;
    TTaxBill b = typedBill(QStringLiteral("2024-05-0001"), 1234567);
    b.Remark = QString(90, u'가');
    // A quote and a word shaped like a :name: parameter must come back as they went in; either
    // could spoil a statement that had the text pasted into it.
    b.RName = QStringLiteral("한빛's :rname: 상사");
    b.Items[1] = {"05", "15", QStringLiteral("볼트||M8"), "3", "1,000", "3000", "300"};
    SaveTaxBill(b);
    ASSERT_GT(b.PKId, 0);
    const TTaxBill read = LoadTaxBill(b.PKId);
    EXPECT_EQ(read.NumberOfBlank, 3);
    EXPECT_EQ(read.RName, b.RName);
    EXPECT_EQ(read.Remark, b.Remark);
    EXPECT_EQ(read.Items[1], b.Items[1]);
    EXPECT_EQ(read.TotalPrice, Money::fromInt(1234567 + 3000 + 123456 + 300));

    struct Bad
    {
        const char* what;
        std::function<void(TTaxBill&)> change;
    };
    // Each change makes one thing wrong in a bill that would otherwise be accepted. A minus sign
    // takes a box: -1000000000 needs eleven places where a supply has ten, and for the tax even
    // the ten places of -100000000 are too many. The letters case holds a capital O among its
    // zeros.
    const std::vector<Bad> bad = {
        {"remark over 90", [](TTaxBill& x) { x.Remark = QString(91, u'가'); }},
        {"negative supply wider than the boxes with its sign",
         [](TTaxBill& x) { x.Items[0].Price = QStringLiteral("-1000000000"); }},
        {"negative tax wider than the boxes with its sign",
         [](TTaxBill& x) { x.Items[0].Tax = QStringLiteral("-100000000"); }},
        {"supply over ten digits", [](TTaxBill& x) { x.Items[0].Price = QStringLiteral("10,000,000,000"); }},
        {"supply over ten digits, built from sales",
         [](TTaxBill& x) {
             // A bill made from sales keeps the supply it is given, so the oversized amount goes
             // into SupplyPrice itself; on a typed bill the sum of the lines would replace it.
             x.PubType = kPubFromSales;
             x.ItemType = kItemsCombined;
             x.SupplyPrice = Money::fromInt(10000000000);
         }},
        {"three digits", [](TTaxBill& x) { x.TaxBillNo = QStringLiteral("2024-05-012"); }},
        {"letters", [](TTaxBill& x) { x.TaxBillNo = QStringLiteral("2024-05-00O2"); }},
        {"number used by another bill", [](TTaxBill& x) { x.TaxBillNo = QStringLiteral("2024-05-0001"); }},
        {"a day the calendar lacks", [](TTaxBill& x) { x.Published = QStringLiteral("2024-02-30"); }},
        {"no issue date", [](TTaxBill& x) { x.Published.clear(); }},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.what);
        TTaxBill x = typedBill(QStringLiteral("2024-05-0002"));
        c.change(x);
        EXPECT_THROW(SaveTaxBill(x), AppError);
        // A refused save must leave no trace: the id stays 0, so the bill still counts as new, and
        // the table still holds just the first bill.
        EXPECT_EQ(x.PKId, 0);
        EXPECT_EQ(count("select count(*) from taxbill"), 1);
    }
    // Saving a bill again under its own number is no duplicate.
    TTaxBill again = read;
    again.Remark = QStringLiteral("고침");
    SaveTaxBill(again);
    EXPECT_EQ(LoadTaxBill(b.PKId).Remark, QStringLiteral("고침"));
}

// A typed bill stores its lines' sums and the blank count of that supply, whatever totals its window
// or caller left on it: the printed bill never claims an amount its lines do not add up to. Bills made
// from sales keep the sales' own totals, which their lines' rounding may miss by a won.
TEST(TaxBillRecord, ATypedBillStoresItsLinesSums)
{
    struct Case
    {
        const char* what;
        int pubType, itemType;
        std::vector<std::pair<QString, QString>> lines; // supply and tax cells
        int64_t givenSupply, givenTax;
        int64_t supply, tax, blanks;
    };
    // The given totals are replaced when both PubType and ItemType say typed, and kept otherwise:
    // the last case is kPubTyped with kItemsCombined and keeps 95454, though its line says 95,455.
    // Sums come to the nearest won: 100.5 + 0.1 = 100.6 stores 101. The blanks follow the stored
    // supply, so -15000 has six characters and leaves 4.
    const std::vector<Case> cases = {
        {"totals never computed", kPubTyped, kItemsTyped, {{"15,000", "1,500"}, {"20000", "2000"}}, 0, 0, 35000, 3500, 5},
        {"a line added after the totals", kPubTyped, kItemsTyped, {{"15000", "1500"}, {"20000", "2000"}}, 15000, 1500,
         35000, 3500, 5},
        {"a return", kPubTyped, kItemsTyped, {{"-15,000", "-1,500"}}, 0, 0, -15000, -1500, 4},
        {"cells holding no number add nothing", kPubTyped, kItemsTyped, {{"15000", ""}, {"별도", "없음"}}, 99, 9, 15000,
         0, 5},
        {"fractions of a won come to whole won", kPubTyped, kItemsTyped, {{"1000.4", "100.5"}, {"", "0.1"}}, 0, 0, 1000,
         101, 6},
        {"no lines", kPubTyped, kItemsTyped, {}, 5000, 500, 0, 0, 9},
        {"built from chosen sales", kPubFromSales, kItemsPerSale, {{"10000", "1000"}, {"5001", "500"}}, 15000, 1501,
         15000, 1501, 5},
        {"built from one sale", kPubTyped, kItemsCombined, {{"95,455", "9,545"}}, 95454, 9546, 95454, 9546, 5},
    };
    TestDatabase db;
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTaxBill b;
        // All cases share one database, so each bill needs a serial of its own or the duplicate
        // check would refuse it; the first is 2024-05-0001.
        b.TaxBillNo = QStringLiteral("2024-05-%1").arg(++serial, 4, 10, QLatin1Char('0'));
        b.Published = QStringLiteral("2024-05-15");
        b.PubType = c.pubType;
        b.ItemType = c.itemType;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            b.Items[i].Name = QStringLiteral("품목%1").arg(i);
            b.Items[i].Price = c.lines[i].first;
            b.Items[i].Tax = c.lines[i].second;
        }
        b.SupplyPrice = Money::fromInt(c.givenSupply);
        b.Tax = Money::fromInt(c.givenTax);
        b.TotalPrice = b.SupplyPrice + b.Tax;
        SaveTaxBill(b);
        const TTaxBill stored = LoadTaxBill(b.PKId);
        EXPECT_EQ(stored.SupplyPrice, Money::fromInt(c.supply));
        EXPECT_EQ(stored.Tax, Money::fromInt(c.tax));
        EXPECT_EQ(stored.TotalPrice, Money::fromInt(c.supply + c.tax));
        EXPECT_EQ(stored.NumberOfBlank, c.blanks);
        // The cells are kept as typed, separators and words included; the totals alone are derived
        // from them.
        EXPECT_EQ(stored.Items, b.Items);
        // The caller's copy is what was stored.
        EXPECT_EQ(b.SupplyPrice, stored.SupplyPrice);
        EXPECT_EQ(b.TotalPrice, stored.TotalPrice);
    }
}

TEST(TaxBillRecord, AReturnIsBilledNegativeAndTheSaveFillsTheDerivedFields)
{
    TestDatabase db;
    TTaxBill b = typedBill(QStringLiteral("2024-05-0001"), -123456);
    b.Published = QStringLiteral("2024-05-09");
    b.PubYear = QStringLiteral("24"); // as the editor writes it
    SaveTaxBill(b);
    const TTaxBill read = LoadTaxBill(b.PKId);
    EXPECT_EQ(read.SupplyPrice, Money::fromInt(-123456));
    EXPECT_EQ(read.Tax, Money::fromInt(-12345));
    EXPECT_EQ(read.NumberOfBlank, 3); // "-123456": the sign counts
    EXPECT_EQ(read.PubYear, QStringLiteral("24"));
    EXPECT_EQ(read.PubMonth, QStringLiteral("05"));
    EXPECT_EQ(read.PubDate, QStringLiteral("09"));

    // A later issue date moves the derived fields with it; a four-digit year stays four digits.
    TTaxBill moved = read;
    moved.Published = QStringLiteral("2024-05-31");
    moved.PubYear = QStringLiteral("2024");
    moved.PubMonth = moved.PubDate = QString();
    SaveTaxBill(moved);
    const TTaxBill again = LoadTaxBill(b.PKId);
    EXPECT_EQ(again.PubYear, QStringLiteral("2024"));
    EXPECT_EQ(again.PubMonth, QStringLiteral("05"));
    EXPECT_EQ(again.PubDate, QStringLiteral("31"));
}

TEST(TaxBillRecord, SaveLinksAndUnlinksSales)
{
    TestDatabase db;
    for (int t : {101, 102, 103}) {
        // A sale consists of two rows with the same id, and taxbillno 0 means that no bill holds
        // it. The revision 1 is the same number the links below carry.
        ExecSQL(TSQLStatement("insert into transactlog (pkid, entered, revision) values (:t:, '2024-05-02', 1)")
                    .SetInt64("t", t));
        ExecSQL(TSQLStatement("insert into sale (transactid, taxbillno) values (:t:, 0)").SetInt64("t", t));
    }
    const auto sales = [](std::initializer_list<int64_t> ids) {
        std::vector<TTaxBillSaleLink> links;
        for (int64_t id : ids)
            links.push_back({id, 1, QString()});
        return links;
    };
    TTaxBill b = typedBill(QStringLiteral("2024-05-0001"));
    SaveTaxBill(b, {false, sales({101, 102, 103})});
    EXPECT_EQ(count(QStringLiteral("select count(*) from sale where taxbillno=%1").arg(b.PKId)), 3);

    // The list is the whole set of sales the bill holds after the save, not an addition: 101 and
    // 103 are released and 102 stays.
    SaveTaxBill(b, {false, sales({102})});
    EXPECT_EQ(count(QStringLiteral("select group_concat(transactid) from sale where taxbillno=%1").arg(b.PKId)), 102);

    // A failed save changes no link.
    TTaxBill broken = b;
    broken.Remark = QString(91, u'x');
    // The empty list would release 102, so the count of 1 shows that the links were left alone
    // when the remark was refused.
    EXPECT_THROW(SaveTaxBill(broken, {false, sales({})}), AppError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from sale where taxbillno=%1").arg(b.PKId)), 1);

    SaveTaxBill(b, {false, sales({101, 102, 103})});
    DeleteTaxBill(b.PKId);
    EXPECT_EQ(count("select count(*) from taxbill"), 0);
    EXPECT_EQ(count("select count(*) from sale where taxbillno<>0"), 0);
}

TEST(TaxBillRecord, AllocationInsideTheSaveTakesTheNextFreeNumber)
{
    TestDatabase db;
    storeRawNumber(QStringLiteral("2024-05-0004"));
    TTaxBill b = typedBill(QStringLiteral("2024-05-0001"));
    // With true the save chooses the serial itself and overwrites the one on the bill. The highest
    // stored is 0004, so 0005 is taken although 0001 is free.
    SaveTaxBill(b, {true, std::nullopt});
    EXPECT_EQ(b.TaxBillNo, QStringLiteral("2024-05-0005"));
    EXPECT_EQ(LoadTaxBill(b.PKId).TaxBillNo, QStringLiteral("2024-05-0005"));
}

TEST(TaxBillRecord, TwoConnectionsNeverShareANumber)
{
    TestDatabase place;
    const QString file = place.file();
    constexpr int kPerConnection = 500;
    std::vector<QString> failures;
    std::mutex failuresLock;
    const auto worker = [&](int id) {
        Database db;
        db.Open(file);
        for (int i = 0; i < kPerConnection; ++i) {
            TTaxBill b = typedBill(QStringLiteral("2024-05-0000"));
            b.RName = QStringLiteral("작업%1").arg(id);
            // Writers take turns: not even a busy refusal is expected.
            try {
                // All bills come in with serial 0000, so distinct numbers can come from the
                // allocation alone. An exception that left the thread function would end the
                // program, so refusals are collected under the lock and reported after the joins.
                SaveTaxBill(db, b, {true, std::nullopt});
            } catch (const AppError& e) {
                std::lock_guard lock(failuresLock);
                failures.push_back(e.message());
            }
        }
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(failures.size(), 0u) << (failures.empty() ? std::string() : failures.front().toStdString());
    EXPECT_EQ(count("select count(*) from taxbill"), 2 * kPerConnection);
    EXPECT_EQ(count("select count(distinct taxbillno) from taxbill"), 2 * kPerConnection);
    // Serials of equal length sort as text in number order. A thousand distinct ones with
    // 2024-05-1000 as the highest means that 0001 to 1000 were used without a gap.
    EXPECT_EQ(count("select max(taxbillno) = '2024-05-1000' from taxbill"), 1);
}
