#include "TestSupport.h"

#include "data/Company.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include <QDir>
#include "data/SalesAsBilled.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>

#include <functional>

#include <gtest/gtest.h>
#include <sqlite3.h>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

namespace {

class RecordingProgress : public ProgressSink
{
public:
    void Begin(const QString& caption, const QString& message, int maximum) override
    {
        begins.push_back({caption, message, maximum});
        ++open;
        if (onBegin)
            onBegin(int(begins.size()));
    }
    void SetMessage(const QString& message) override { messages << message; }
    void SetPosition(int position) override { lastPosition = position; }
    void End() override { --open; }

    struct BeginCall
    {
        QString caption;
        QString message;
        int maximum;
    };
    std::vector<BeginCall> begins;
    QStringList messages;
    int lastPosition = 0;
    int open = 0;
    std::function<void(int step)> onBegin; // the step's number in this run, from 1, before it starts
};

const char* const kRevisionTables[] = {"transactlog", "invadjust", "quote", "taxbill", "itemasm", "note", "receivepay"};
const char* const kOpeningRevisionTables[] = {"inventorytrack", "payment", "receivepay2"};

void dropColumns(Database& db, const QString& table, const QStringList& columns)
{
    for (const QString& c : columns)
        db.ExecScript(QStringLiteral("alter table [%1] drop column [%2]").arg(table, c));
}

// Turns a database made from today's schema back into what an older program left: every
// column, table and index the later steps add is taken away again.
void makeOlder(Database& db, const QString& version)
{
    db.ExecScript("delete from [ver]");
    if (version.isEmpty())
        return; // no version row at all
    dropColumns(db, "ver", {"dbkey"});
    if (IsVersionLess(version, "4.0.14.139"))
        db.ExecScript("drop table taxbillsale; drop index ix_sale_taxbill");
    else if (IsVersionLess(version, "4.0.14.140"))
        dropColumns(db, "taxbillsale", {"linesdigest", "closedentered", "closedbusipartid", "closedtaxtype",
                                        "closeditemprice", "closedtax", "closedsaletext", "closedlinesdigest"});
    if (IsVersionLess(version, "4.0.14.138")) {
        dropColumns(db, "assemblyitem", {"stockitemno"});
        dropColumns(db, "sale", {"taxbilltext", "taxbillitemid"});
        dropColumns(db, "taxbill", {"item0itemid", "item1itemid", "item2itemid", "item3itemid"});
    }
    if (IsVersionLess(version, "4.0.14.137"))
        for (const char* table : kOpeningRevisionTables)
            dropColumns(db, table, {"revision"});
    if (IsVersionLess(version, "4.0.14.136"))
        for (const char* table : kRevisionTables)
            dropColumns(db, table, {"revision"});
    if (IsVersionLess(version, "4.0.14.135"))
        dropColumns(db, "chmod", {"F20203"});
    if (IsVersionLess(version, "4.0.12.0"))
        dropColumns(db, "chmod", {"F4107", "F20202", "F970101", "F970102", "F970103"});
    if (IsVersionLess(version, "4.0.4.0")) {
        db.ExecScript("drop index ix_item_barcode; drop index ix_busipart_barcode");
        dropColumns(db, "busipart", {"barcode"});
        dropColumns(db, "item", {"barcode"});
    }
    if (IsVersionLess(version, "4.0.1.0")) {
        db.ExecScript("drop index inouttype; drop index ix_inventorytrack_item_kind_date; "
                      "drop index ix_inventorytrack_pending; drop table prctable");
        dropColumns(db, "inventorytrack", {"inouttype", "stockvaluestate"});
    }
    ExecSQL(db, TSQLStatement("insert into [ver] (dbversion) values (:v:)").SetString("v", version));
}

// A sale of item 7 to partner 3 on two days, a purchase, and an opening row whose sort key
// carries a wrong date.
void writeMovements(Database& db)
{
    db.ExecScript(
        "insert into transactlog (pkid, transacttype, busipartid) values (1, 10, 3), (2, 10, 3), (3, 20, 3);"
        "insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, pricetype, "
        "  quantityin, quantityout, unitprice, skey) values "
        "('2024-01-02', 1, 1, 7, '매출', '매출', '소매가', 0, 2, 1000, '2024-01-0221474836482147483648'),"
        "('2024-01-05', 2, 1, 7, '매출', '매출', '도매가', 0, 1, 900, '2024-01-0521474836492147483648'),"
        "('2024-01-03', 3, 1, 7, '매입', '매입', '입고가', 5, 0, 700, '2024-01-0321474836502147483648'),"
        "('2024-02-01', -1, 0, 7, '이월', '이월', '', 3, 0, 0, '2023-12-3121474836462147483647');"
        "insert into invadjust (transactdate, remark) values ('2024-01-04', '실사');"
        "insert into quote (quoteno, entered) values ('2024010001', '2024-01-04');"
        "insert into taxbill (taxbillno, published) values ('2024-01-0001', '2024-01-04');");
}

QString version(Database& db)
{
    return QueryString(db, "select dbversion from [ver]");
}

// The file of January 2024's month archive beside the place, made from today's schema.
QString januaryArchive(const QString& placeFolder)
{
    const QString folder = QDir(placeFolder).filePath(QStringLiteral("마감(2024-01)"));
    EXPECT_TRUE(QDir().mkpath(folder));
    CreatePlaceFile(folder + QStringLiteral("/default.mdb"));
    return folder + QStringLiteral("/default.mdb");
}

} // namespace

TEST(Upgrade, VersionsCompareNumerically)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    } cases[] = {
        {"4.0.4.0", "4.0.10.0", true},  {"4.0.10.0", "4.0.4.0", false},   {"4.0.13.99", "4.0.13.121", true},
        {"4.0.14.135", "4.0.14.135", false}, {"0.0.0.0", "4.0.1.0", true}, {"5.0.0.0", "4.9.99.999", false},
        {"4.0.14.135.7", "4.0.14.135", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVersionLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    for (const char* bad : {"4.0.x", "4.0.14", "", "a.b.c.d"})
        EXPECT_THROW(IsVersionLess(bad, "4.0.1.0"), AppError) << bad;
}

TEST(Upgrade, EachStartingPointRunsTheStepsAboveIt)
{
    const QStringList all = UpgradeStepVersions();
    struct Case
    {
        QString start; // "" : no version row
        QStringList ran;
    } cases[] = {
        {"", all},
        {"0.0.0.0", all},
        {"4.0.4.0",
         {"4.0.10.0", "4.0.11.0", "4.0.12.0", "4.0.13.121", "4.0.14.135", "4.0.14.136", "4.0.14.137", "4.0.14.138",
          "4.0.14.139", "4.0.14.140"}},
        {"4.0.12.0",
         {"4.0.13.121", "4.0.14.135", "4.0.14.136", "4.0.14.137", "4.0.14.138", "4.0.14.139", "4.0.14.140"}},
        {"4.0.14.135", {"4.0.14.136", "4.0.14.137", "4.0.14.138", "4.0.14.139", "4.0.14.140"}},
        {"4.0.14.136", {"4.0.14.137", "4.0.14.138", "4.0.14.139", "4.0.14.140"}},
        {"4.0.14.137", {"4.0.14.138", "4.0.14.139", "4.0.14.140"}},
        {"4.0.14.138", {"4.0.14.139", "4.0.14.140"}},
        {"4.0.14.139", {"4.0.14.140"}},
        {"4.0.14.140", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        TestDatabase place;
        makeOlder(place.db(), c.start);
        writeMovements(place.db());
        RecordingProgress progress;
        EXPECT_EQ(UpgradeDatabase(place.folder(), progress), c.ran);
        EXPECT_EQ(version(place.db()), kCurrentDbVersion);
        EXPECT_EQ(progress.open, 0);
        ASSERT_EQ(progress.begins.size(), size_t(c.ran.size()));

        // Whatever ran, the database now has today's columns and a key.
        for (const char* column : {"F4107", "F20202", "F970101", "F970102", "F970103", "F20203"})
            EXPECT_TRUE(FieldExists("chmod", column)) << column;
        EXPECT_TRUE(FieldExists("ITEM", "Barcode"));
        EXPECT_TRUE(FieldExists("inventorytrack", "stockvaluestate"));
        EXPECT_EQ(QueryInteger("select sum(revision = 0) from transactlog"), 3); // the column, 0 on every voucher
        for (const char* table : {"invadjust", "quote", "taxbill"})
            EXPECT_EQ(QueryInteger(QStringLiteral("select count(*) from %1 where revision = 0").arg(table)), 1) << table;
        for (const char* table : kRevisionTables)
            EXPECT_TRUE(FieldExists(table, "revision")) << table;
        for (const char* table : kOpeningRevisionTables)
            EXPECT_TRUE(FieldExists(table, "revision")) << table;
        EXPECT_EQ(QueryInteger("select revision from inventorytrack where transactid=-1"), 0);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(QueryString("select dbkey from [ver]")).hasMatch());
        EXPECT_EQ(QueryInteger("select count(*) from [ver]"), 1);

        // Opening rows get their date back into the sort key where that step ran.
        const QString openingKey = QueryString("select skey from inventorytrack where transactid=-1");
        if (c.ran.contains("4.0.13.121"))
            EXPECT_EQ(openingKey, "2024-02-0121474836462147483647");
        else
            EXPECT_EQ(openingKey, "2023-12-3121474836462147483647");
    }
}

TEST(Upgrade, OldestDatabaseGetsStockKindsAndLastPrices)
{
    TestDatabase place;
    makeOlder(place.db(), "0.0.0.0");
    writeMovements(place.db());
    RecordingProgress progress;
    UpgradeDatabase(place.folder(), progress);

    EXPECT_EQ(QueryString("select group_concat(inouttype, ',') from (select inouttype from inventorytrack "
                          "order by pkid)"),
              "3,3,1,1");
    // One row per item and partner: the latest sale and the latest purchase, each with its price.
    EXPECT_EQ(QueryString("select group_concat(pricetype || ':' || cast(price as int), ',') from (select * from prctable "
                          "order by transactid)"),
              "도매가:900,입고가:700");
    EXPECT_EQ(QueryString("select typeof(price) from prctable limit 1"), "real");

    const RecordingProgress::BeginCall& first = progress.begins.front();
    EXPECT_EQ(first.caption, "데이터베이스 업데이트");
    EXPECT_EQ(first.message, "    데이터베이스를 업데이트하고 있습니다.    ");
    EXPECT_EQ(first.maximum, 11);
    EXPECT_EQ(progress.messages.front(), "1/11 항목 남음");
    EXPECT_TRUE(progress.messages.contains("11/11 항목 남음"));
}

TEST(Upgrade, FailedStepRollsBackAndKeepsItsVersion)
{
    TestDatabase place;
    makeOlder(place.db(), "4.0.10.0");
    place.db().ExecScript("drop table transactlog"); // step 4.0.11.0 reads it
    RecordingProgress progress;
    EXPECT_THROW(UpgradeDatabase(place.folder(), progress), DbError);
    EXPECT_EQ(version(place.db()), "4.0.10.0");
    EXPECT_EQ(progress.open, 0);
    EXPECT_FALSE(place.db().InTransaction());
}

// Texts stored before lines named their items are tied only where the item is still there and its
// own text is the one stored: a sale on a bill to its first line's item, a line of the bill printed
// from one sale to the item of that sale whose text it is (with or without its detail). A text of an
// item gone, or one the bill's line changed since, is tied to nothing.
TEST(Upgrade, StoredTextsAreTiedOnlyToTheItemsWhoseTextsTheyAre)
{
    TestDatabase place;
    place.db().ExecScript(
        "insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'B', '볼트', 'M8', 'BT'), "
        "(2, 'N', '너트', 'M6', ''), (3, 'W', '와셔', '', '');"
        "insert into transactlog (pkid, transacttype, entered) values (10, 10, '2024-01-02'), (11, 10, '2024-01-02'), "
        "(12, 10, '2024-01-03');"
        "insert into sale (transactid, taxbillno) values (10, 1), (11, 2), (12, 2);"
        "insert into inventorytrack (transactid, itemno, itemid) values (10, 1, 2), (10, 2, 1), (10, 3, 9), "
        "(11, 1, 9), (11, 2, 3), (12, 1, 3);"
        "insert into taxbill (pkid, taxbillno, pubtype, item0month, item0name, item1month, item1name, item2month, "
        "item2name, item3name) values (1, '2024-01-0001', 0, '01', '볼트||M8 BT', '01', '너트||M6', '01', '고친 이름', "
        "'외 1 품목'), (2, '2024-01-0002', 1, '01', '와셔   외', '', '', '', '', '');");
    makeOlder(place.db(), "4.0.14.137");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.138", "4.0.14.139", "4.0.14.140"}));
    EXPECT_EQ(StoredText({"select transactid, taxbillitemid, ifnull(taxbilltext, '-') from sale order by 1"}),
              QStringLiteral("10|2|너트 M6 |11|0|-|12|3|와셔  |"));
    EXPECT_EQ(StoredText({"select pkid, item0itemid, item1itemid, item2itemid, item3itemid from taxbill order by 1"}),
              QStringLiteral("1|1|2|0|0|2|0|0|0|0|"));
    // Each bill covers the sales linked to it, named as its sale list names them.
    EXPECT_EQ(StoredText({"select taxbillid, transactid, entered, saletext, archived from taxbillsale order by 2"}),
              QStringLiteral("1|10|2024-01-02|너트 M6  외|0|2|11|2024-01-02|(삭제된 상품) 외|0|"
                             "2|12|2024-01-03|와셔  |0|"));
}

// Two items of the bill's sale that make the same text: the line could be either's, so it is tied
// to neither, while a line only one item makes is tied to it.
TEST(Upgrade, ABillLineTwoItemsOfItsSaleCouldHaveMadeIsTiedToNeither)
{
    TestDatabase place;
    place.db().ExecScript(
        "insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'B', '볼트', 'M8', ''), "
        "(2, 'B2', '볼트', 'M8', ''), (3, 'N', '너트', 'M6', '');"
        "insert into transactlog (pkid, transacttype, entered) values (10, 10, '2024-01-02');"
        "insert into sale (transactid, taxbillno) values (10, 1);"
        "insert into inventorytrack (transactid, itemno, itemid) values (10, 1, 1), (10, 2, 2), (10, 3, 3);"
        "insert into taxbill (pkid, taxbillno, pubtype, item0month, item0name, item1month, item1name, item2month, "
        "item2name) values (1, '2024-01-0001', 0, '01', '볼트||M8', '01', '볼트||M8', '01', '너트||M6');");
    makeOlder(place.db(), "4.0.14.137");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.138", "4.0.14.139", "4.0.14.140"}));
    EXPECT_EQ(StoredText({"select item0itemid, item1itemid, item2itemid from taxbill"}), QStringLiteral("0|0|3|"));
}

// A bill from sales whose stored totals its linked sales no longer make keeps the difference as a row of
// sale 0, whether or not a closing may explain it; a bill its sales make keeps none.
TEST(Upgrade, WhatABillBilledBeyondItsLinkedSalesIsKept)
{
    TestDatabase place;
    place.db().ExecScript(
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (10, 10, '2024-02-03', 3), "
        "(11, 10, '2024-01-20', 3), (12, 10, '2024-02-05', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (10, 1, 2000, 200, 1), "
        "(11, 1, 2000, 200, 2), (12, 1, 4000, 400, 3);"
        "insert into inventorytrack (transactdate, transactid, itemid, quantityin) values ('2024-01-31', -1, 7, 3);"
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, supplyprice, tax) "
        "values (1, '2024-02-0001', 1, 3, '2024-02-01', '2024-02-29', 0, 4000, 400), "
        "(2, '2024-01-0001', 1, 3, '2024-01-15', '2024-02-29', 0, 4000, 400), "
        "(3, '2024-02-0002', 1, 3, '2024-02-01', '2024-02-29', 0, 4000, 400);");
    makeOlder(place.db(), "4.0.14.138");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), (QStringList{"4.0.14.139", "4.0.14.140"}));
    EXPECT_EQ(StoredText({"select taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax from taxbillsale "
                          "order by 1, 2"}),
              QStringLiteral("1|0|3|0|2024-02-01|2000|200|1|10|3|0|2024-02-03|2000|200|"
                             "2|0|3|0|2024-01-15|2000|200|2|11|3|0|2024-01-20|2000|200|3|12|3|0|2024-02-05|4000|400|"));
}

// The sales an earlier closing moved out of a bill are looked for in the month archives beside the
// place: found as the same bill's (same key, serial and customer) and dated in the archive's month, they
// join the bill as archived sales and leave nothing of its row of sale 0 (bill 1); what none explains
// stays a part of closed months the bill keeps where its period reaches a closed month (bill 2), and a
// difference its next save tells otherwise (bill 3), or where the linked sales hold more (bill 4). A sale
// the last release's closing archived without its state takes the state the archive holds (bill 5); an
// archive's bill of another serial is another bill (bill 6).
TEST(Upgrade, SalesAnEarlierClosingMovedAreFoundInTheirMonthsArchive)
{
    TestDatabase place;
    const char* const bills =
        "insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'B', '볼트', 'M8', ''), "
        "(2, 'N', '너트', 'M6', '');"
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, taxtype2, "
        "supplyprice, tax) values (1, '2024-02-0001', 1, 3, '2024-01-10', '2024-02-29', 0, 1, 5000, 500), "
        "(2, '2024-02-0002', 1, 3, '2024-01-05', '2024-02-29', 0, 1, 4000, 400), "
        "(3, '2024-02-0003', 1, 3, '2024-02-10', '2024-02-29', 0, 1, 3000, 300), "
        "(4, '2024-02-0004', 1, 3, '2024-02-01', '2024-02-29', 0, 1, 1000, 100), "
        "(5, '2024-02-0005', 1, 3, '2024-01-01', '2024-02-29', 0, 1, 1000, 100), "
        "(6, '2024-02-0006', 1, 3, '2024-01-01', '2024-02-29', 0, 1, 1000, 100);";
    // The place before the January closing: the closed sales, and a later one of bill 1.
    {
        Database old;
        old.Open(januaryArchive(place.folder()));
        old.ExecScript(bills);
        old.ExecScript(
            "update taxbill set taxbillno = '2024-02-0099' where pkid = 6;"
            "insert into transactlog (pkid, transacttype, entered, busipartid) values (5, 10, '2024-01-12', 3), "
            "(6, 10, '2024-01-20', 3), (7, 10, '2024-02-02', 3), (8, 10, '2024-01-15', 3), (9, 10, '2024-01-25', 3), "
            "(13, 10, '2024-01-26', 3);"
            "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (5, 1, 1000, 100, 1), "
            "(6, 1, 2000, 200, 1), (7, 1, 2000, 200, 1), (8, 1, 1000, 100, 2), (9, 1, 1500, 150, 5), "
            "(13, 1, 1000, 100, 6);"
            "insert into inventorytrack (transactid, itemno, itemid, quantityout, supplyprice, tax) values "
            "(5, 1, 1, 1, 1000, 100), (6, 1, 2, 2, 2000, 200), (6, 2, 1, 1, 0, 0), (7, 1, 1, 2, 2000, 200), "
            "(8, 1, 2, 1, 1000, 100), (9, 1, 1, 1, 1500, 150), (13, 1, 1, 1, 1000, 100);");
        makeOlder(old, "4.0.14.138");
    }
    place.db().ExecScript(bills);
    place.db().ExecScript(
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (7, 10, '2024-02-02', 3), "
        "(11, 10, '2024-02-12', 3), (12, 10, '2024-02-03', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (7, 1, 2000, 200, 1), "
        "(11, 1, 1000, 100, 3), (12, 1, 3000, 300, 4);"
        "insert into inventorytrack (transactid, itemno, itemid, quantityout, supplyprice, tax) values "
        "(7, 1, 1, 2, 2000, 200), (11, 1, 1, 1, 1000, 100), (12, 1, 1, 3, 3000, 300);");
    // As the last release left the place: each bill's linked sales and its row of sale 0, and bill 5's
    // sale, archived by that release's closing with what the bill was built from only.
    makeOlder(place.db(), "4.0.14.139");
    place.db().ExecScript(
        "insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax, saletext, "
        "archived) values (1, 7, 3, 0, '2024-02-02', 2000, 200, '볼트 M8 ', 0), (1, 0, 3, 0, '2024-01-10', 3000, 300, "
        "'', 0), (2, 0, 3, 0, '2024-01-05', 4000, 400, '', 0), (3, 11, 3, 0, '2024-02-12', 1000, 100, '볼트 M8 ', 0), "
        "(3, 0, 3, 0, '2024-02-10', 2000, 200, '', 0), (4, 12, 3, 0, '2024-02-03', 3000, 300, '볼트 M8 ', 0), "
        "(4, 0, 3, 0, '2024-02-01', -2000, -200, '', 0), (5, 9, 3, 0, '2024-01-25', 1000, 100, '볼트 M8 ', 1), "
        "(6, 0, 3, 0, '2024-01-01', 1000, 100, '', 0);");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), QStringList{"4.0.14.140"});
    EXPECT_EQ(StoredText({"select taxbillid, transactid, entered, itemprice, tax, saletext, archived, "
                          "case when closedentered is null then '-' else closeditemprice end, linesdigest <> 0 from taxbillsale "
                          "order by 1, 2"})
                  .toStdString(),
              QStringLiteral("1|5|2024-01-12|1000|100|볼트 M8 |1|1000|1|1|6|2024-01-20|2000|200|너트 M6  외|1|2000|1|"
                             "1|7|2024-02-02|2000|200|볼트 M8 |0|-|1|"
                             "2|0|2024-01-05|3000|300|%1|1|-|0|2|8|2024-01-15|1000|100|너트 M6 |1|1000|1|"
                             "3|0|2024-02-10|2000|200||0|-|0|3|11|2024-02-12|1000|100|볼트 M8 |0|-|1|"
                             "4|0|2024-02-01|-2000|-200||0|-|0|4|12|2024-02-03|3000|300|볼트 M8 |0|-|1|"
                             "5|9|2024-01-25|1000|100|볼트 M8 |1|1500|1|"
                             "6|0|2024-01-01|1000|100|%1|1|-|0|")
                  .arg(kEarlierClosedSalesText)
                  .toStdString());
}

// A month archive beside a place that still holds that month's vouchers is no closing of this place
// (a closing a restore from an older backup undid): January is open here. A sale of the bill that
// archive holds and the place does not was deleted here, not closed: it does not join the bill as a
// closed sale (bill 1), and what a bill billed beyond its linked sales is a difference its next save
// tells, not a part of closed months the bill keeps for good (bill 2).
TEST(Upgrade, AnArchiveOfAMonthThePlaceHoldsOpenExplainsNothing)
{
    TestDatabase place;
    const char* const bills =
        "insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'B', '볼트', 'M8', '');"
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, taxtype2, "
        "supplyprice, tax) values (1, '2024-02-0001', 1, 3, '2024-01-05', '2024-01-31', 0, 1, 3000, 300), "
        "(2, '2024-02-0002', 1, 3, '2024-01-03', '2024-01-31', 0, 1, 1500, 150);"
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (5, 10, '2024-01-10', 3), "
        "(7, 10, '2024-01-11', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (5, 1, 1000, 100, 1), "
        "(7, 1, 1000, 100, 2);"
        "insert into inventorytrack (transactid, transactdate, itemno, itemid, quantityout, supplyprice, tax) values "
        "(5, '2024-01-10', 1, 1, 1, 1000, 100), (7, '2024-01-11', 1, 1, 1, 1000, 100);";
    {
        Database old;
        old.Open(januaryArchive(place.folder()));
        old.ExecScript(bills);
        old.ExecScript("insert into transactlog (pkid, transacttype, entered, busipartid) values (6, 10, '2024-01-20', 3);"
                       "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (6, 1, 2000, 200, 1);"
                       "insert into inventorytrack (transactid, transactdate, itemno, itemid, quantityout, supplyprice, "
                       "tax) values (6, '2024-01-20', 1, 1, 2, 2000, 200);");
        makeOlder(old, "4.0.14.139");
    }
    // The place, January open (its sales of January here): sale 6 deleted, and bill 2's 500 won changed
    // away, before the upgrade; the last release kept each difference as a row of sale 0.
    place.db().ExecScript(bills);
    makeOlder(place.db(), "4.0.14.139");
    place.db().ExecScript(
        "insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax, saletext, "
        "archived) values (1, 5, 3, 0, '2024-01-10', 1000, 100, '볼트 M8 ', 0), (1, 0, 3, 0, '2024-01-05', 2000, 200, "
        "'', 0), (2, 7, 3, 0, '2024-01-11', 1000, 100, '볼트 M8 ', 0), (2, 0, 3, 0, '2024-01-03', 500, 50, '', 0);");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), QStringList{"4.0.14.140"});
    EXPECT_EQ(StoredText({"select taxbillid, transactid, itemprice, tax, archived from taxbillsale order by 1, 2"})
                  .toStdString(),
              "1|0|2000|200|0|1|5|1000|100|0|2|0|500|50|0|2|7|1000|100|0|");
}

// A bill of an earlier release whose sales that release's closing of January all moved away, its month
// archive no longer beside the place (moved off to free the disk): the place holds no voucher of January,
// the month it closed, so what the bill billed then is a part of closed months it keeps, never a
// difference its next save takes away to offer the bill at 0 won.
TEST(Upgrade, ABillsClosedMonthsStayWhenTheirArchiveIsNoLongerBesideThePlace)
{
    TestDatabase place;
    place.db().ExecScript(
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, taxtype2, "
        "supplyprice, tax) values (1, '2024-02-0001', 1, 3, '2024-01-01', '2024-01-31', 0, 1, 3000, 300);"
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (20, 10, '2024-02-05', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax) values (20, 1, 500, 50);"
        "insert into inventorytrack (transactid, transactdate, itemno, itemid, quantityout, supplyprice, tax) values "
        "(20, '2024-02-05', 1, 1, 1, 500, 50), (-1, '2024-01-31', 0, 1, 0, 0, 0);");
    makeOlder(place.db(), "4.0.14.139");
    place.db().ExecScript("insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, "
                          "tax, saletext, archived) values (1, 0, 3, 0, '2024-01-01', 3000, 300, '', 0);");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), QStringList{"4.0.14.140"});
    EXPECT_EQ(StoredText({"select transactid, itemprice, tax, archived from taxbillsale"}).toStdString(),
              "0|3000|300|1|");
}

// An earlier release's closing left the new file's key counter at the largest key it copied (sale 2 of
// February), so the next voucher made in the place took key 3, which a January sale moved into the
// archive held. The place holds none of January's vouchers: the month stands closed, and the closed
// sale of the bill joins it from the archive as for any other closing.
TEST(Upgrade, AnEarlierClosingsArchiveSpeaksThoughALaterVoucherTookAKeyItHolds)
{
    TestDatabase place;
    const char* const bill =
        "insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'B', '볼트', 'M8', '');"
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, taxtype2, "
        "supplyprice, tax) values (1, '2024-02-0001', 1, 3, '2024-01-10', '2024-02-29', 0, 1, 3000, 300);";
    {
        Database old;
        old.Open(januaryArchive(place.folder()));
        old.ExecScript(bill);
        old.ExecScript(
            "insert into transactlog (pkid, transacttype, entered, busipartid) values (1, 10, '2024-01-12', 3), "
            "(2, 10, '2024-02-02', 3), (3, 10, '2024-01-31', 3);"
            "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (1, 1, 1000, 100, 1), "
            "(2, 1, 2000, 200, 1), (3, 1, 700, 70, 0);"
            "insert into inventorytrack (transactid, itemno, itemid, quantityout, supplyprice, tax) values "
            "(1, 1, 1, 1, 1000, 100), (2, 1, 1, 2, 2000, 200), (3, 1, 1, 1, 700, 70);");
        makeOlder(old, "4.0.14.138");
    }
    place.db().ExecScript(bill);
    place.db().ExecScript(
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (2, 10, '2024-02-02', 3), "
        "(3, 10, '2024-02-10', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax, taxbillno) values (2, 1, 2000, 200, 1), "
        "(3, 1, 500, 50, 0);"
        "insert into inventorytrack (transactid, itemno, itemid, quantityout, supplyprice, tax) values "
        "(2, 1, 1, 2, 2000, 200), (3, 1, 1, 1, 500, 50);");
    makeOlder(place.db(), "4.0.14.139");
    place.db().ExecScript(
        "insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax, saletext, "
        "archived) values (1, 2, 3, 0, '2024-02-02', 2000, 200, '볼트 M8 ', 0), (1, 0, 3, 0, '2024-01-10', 1000, 100, "
        "'', 0);");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), QStringList{"4.0.14.140"});
    EXPECT_EQ(StoredText({"select transactid, entered, itemprice, tax, archived from taxbillsale order by 2"})
                  .toStdString(),
              "1|2024-01-12|1000|100|1|2|2024-02-02|2000|200|0|");
}

// January is open in the place (its vouchers of the 5th and 20th are here); a bill of an earlier
// release of the 25th to the month's end lost its only sale, of the 28th, deleted then. No voucher of
// the place falls from the bill's first day to the month's end, but the month is not closed: what the
// bill billed of the deleted sale is a difference its next save tells, never a part of closed months.
TEST(Upgrade, ADeletedSaleOfAMonthThePlaceHoldsOpenIsNoClosedPart)
{
    TestDatabase place;
    place.db().ExecScript(
        "insert into taxbill (pkid, taxbillno, pubtype, customerid, saledate1, saledate2, taxtype1, taxtype2, "
        "supplyprice, tax) values (1, '2024-01-0001', 1, 3, '2024-01-25', '2024-01-31', 0, 1, 1000, 100);"
        "insert into transactlog (pkid, transacttype, entered, busipartid) values (20, 10, '2024-01-05', 3), "
        "(21, 10, '2024-01-20', 3);"
        "insert into sale (transactid, taxtype, itemprice, tax) values (20, 1, 500, 50), (21, 1, 700, 70);"
        "insert into inventorytrack (transactid, transactdate, itemno, itemid, quantityout, supplyprice, tax) values "
        "(20, '2024-01-05', 1, 1, 1, 500, 50), (21, '2024-01-20', 1, 1, 1, 700, 70);");
    makeOlder(place.db(), "4.0.14.139");
    place.db().ExecScript("insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, "
                          "tax, saletext, archived) values (1, 0, 3, 0, '2024-01-25', 1000, 100, '', 0);");
    RecordingProgress progress;
    ASSERT_EQ(UpgradeDatabase(place.folder(), progress), QStringList{"4.0.14.140"});
    EXPECT_EQ(StoredText({"select transactid, itemprice, tax, archived, saletext from taxbillsale"}).toStdString(),
              "0|1000|100|0||");
}

TEST(Upgrade, UnknownOrNewerVersionStopsBeforeAnyStep)
{
    for (const char* stored : {"4.0.x", "4.0.14.141", "4.1.0.0"}) {
        SCOPED_TRACE(stored);
        TestDatabase place;
        makeOlder(place.db(), "4.0.4.0");
        ExecSQL(place.db(), TSQLStatement("update [ver] set dbversion=:v:").SetString("v", stored));
        RecordingProgress progress;
        EXPECT_THROW(UpgradeDatabase(place.folder(), progress), AppError);
        EXPECT_TRUE(progress.begins.empty());
        EXPECT_FALSE(FieldExists("chmod", "F4107"));
        EXPECT_EQ(version(place.db()), stored);
    }
}

// A disk that fills while a step writes: the step is undone and the message says that writing,
// not reading, failed.
TEST(Upgrade, AFullDiskIsToldAsAFailedWrite)
{
    TestDatabase place;
    makeOlder(place.db(), "0.0.0.0");
    writeMovements(place.db());
    place.db().ExecScript("vacuum"); // no free page left for a step to take
    const int64_t pages = QueryInteger(place.db(), "pragma page_count");
    place.db().ExecScript(QStringLiteral("pragma max_page_count = %1").arg(pages));
    RecordingProgress progress;
    try {
        UpgradeDatabase(place.folder(), progress);
        ADD_FAILURE() << "upgraded";
    } catch (const DbUnusableError& e) {
        EXPECT_TRUE(e.message().startsWith(kUpgradeWriteFailedMessage.arg("0.0.0.0"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("디스크 공간이 부족하여 자료를 기록하지 못했습니다")) << e.message().toStdString();
    }
    EXPECT_EQ(version(place.db()), "0.0.0.0");
    EXPECT_FALSE(place.db().InTransaction());
}

// The steps before the one that failed stay committed: the message names the version they left.
TEST(Upgrade, AFailedLaterStepNamesTheVersionTheEarlierOnesLeft)
{
    TestDatabase place;
    makeOlder(place.db(), "4.0.4.0");
    writeMovements(place.db());
    // Enough purchases that the price table of step 4.0.11.0 needs pages of its own.
    place.db().ExecScript(
        "with recursive n(i) as (select 100 union all select i + 1 from n where i < 399)\n"
        "insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, pricetype, quantityin, "
        "unitprice, skey) select '2024-01-03', 3, i, i, '매입', '매입', '입고가', 1, 700, "
        "'2024-01-032147483650' || printf('%010d', i) from n");
    RecordingProgress progress;
    progress.onBegin = [&](int step) {
        if (step != 2)
            return; // 4.0.10.0 runs on a disk with room
        place.db().ExecScript("vacuum");
        place.db().ExecScript(
            QStringLiteral("pragma max_page_count = %1").arg(QueryInteger(place.db(), "pragma page_count")));
    };
    try {
        UpgradeDatabase(place.folder(), progress);
        ADD_FAILURE() << "upgraded";
    } catch (const DbUnusableError& e) {
        EXPECT_TRUE(e.message().startsWith(kUpgradeWriteFailedMessage.arg("4.0.10.0"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("4.0.10.0")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("디스크 공간이 부족하여 자료를 기록하지 못했습니다")) << e.message().toStdString();
    }
    EXPECT_EQ(version(place.db()), "4.0.10.0");
    EXPECT_EQ(progress.begins.size(), 2u);
    EXPECT_EQ(QueryInteger(place.db(), "select count(*) from prctable"), 0);
}

TEST(Upgrade, KeyIsNotReplacedWhenReadingItTimesOut)
{
    TestDatabase place;
    place.db().ExecScript("update [ver] set dbkey='0123456789abcdef0123456789abcdef'");
    // Another workstation holds the file while the key is read and lets go just after.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(place.db().FileName()).constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    struct Wait
    {
        sqlite3* other;
        int calls = 0;
    } wait{other};
    sqlite3_busy_handler(
        place.db().Handle(),
        [](void* p, int) -> int {
            auto* w = static_cast<Wait*>(p);
            if (++w->calls == 1)
                return 0; // the first wait times out
            sqlite3_exec(w->other, "commit", nullptr, nullptr, nullptr);
            return 1;
        },
        &wait);
    EXPECT_THROW(SyncDatabaseKey(place.folder()), DbError);
    sqlite3_busy_timeout(place.db().Handle(), 10000);
    sqlite3_exec(other, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(QueryString("select dbkey from [ver]"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(SyncDatabaseKey(place.folder()), "0123456789abcdef0123456789abcdef");
}

TEST(Upgrade, ExistingKeyIsKeptAndShortcutSlotsFollowIt)
{
    TestDatabase place;
    place.db().ExecScript("update [ver] set dbkey='0123456789abcdef0123456789abcdef'");
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
        s.remove("Company");
        s.setValue("Company/Company00Path", place.folder());
        s.setValue("Company/Company00Key", "stale");
        s.setValue("Company/Company01Path", place.folder() + "/other");
        s.setValue("Company/Company01Key", "other");
    }
    EXPECT_EQ(SyncDatabaseKey(place.folder()), "0123456789abcdef0123456789abcdef");
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, "Tessaro", "Tessaro");
    EXPECT_EQ(s.value("Company/Company00Key").toString(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(s.value("Company/Company01Key").toString(), "other");
    s.remove("Company");

    const QString a = NewDatabaseKey();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch());
    EXPECT_NE(a, NewDatabaseKey());
}
