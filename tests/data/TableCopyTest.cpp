// Copies between business-place files on real-schema databases.

#include "support/TestSupport.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/TableCopy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two fresh business-place files in a folder of their own, each opened exclusively: rows are
// put into the source, then copied into the target.
struct PlacePair
{
    PlacePair()
    {
        CreatePlaceFile(from);
        CreatePlaceFile(to);
        source.Open(from, OpenMode::Exclusive);
        target.Open(to, OpenMode::Exclusive);
    }
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from.mdb");
    const QString to = dir.path() + QStringLiteral("/to.mdb");
    Database source;
    Database target;
};

} // namespace

// A real column comes across rounded to four places exactly as round() would, whole numbers and
// values beyond the integer range included, and a NULL takes the column's default.
TEST(TableCopyTest, RealsAreRoundedToFourPlacesAndNullsTakeTheDefault)
{
    PlacePair places;
    Database& source = places.source;
    Database& target = places.target;
    const QString& from = places.from;
    ExecSQL(source, TSQLStatement("insert into prctable (itemid, price) values (1, null), (2, 3), (3, -2.5), "
                                  "(4, 1.23456), (5, -1.23455), (6, 0.00005), (7, 1e20), (8, -9.3e18), (9, 12345.6789), "
                                  "(10, 7.00004)"));
    EXPECT_EQ(CopyTable(source, target, QStringLiteral("prctable"), QStringLiteral("prctable")), 10);

    ExecSQL(target, TSQLStatement("attach database :f: as src").SetString("f", from));
    EXPECT_EQ(QueryInteger(target, TSQLStatement("select count(*) from main.prctable t join src.prctable s on "
                                                 "s.itemid = t.itemid where t.price is coalesce(round(s.price, 4), 0)")),
              10);
    EXPECT_EQ(QueryInteger(target, TSQLStatement("select count(*) from main.prctable where price = 0")), 1);
}

// A source with our own columns whose rows need no conversion goes across as stored; one value
// that does (in any row) still comes across converted, whatever its column's kind.
TEST(TableCopyTest, ASourceOfOurOwnShapeIsConvertedWhereAnyValueNeedsIt)
{
    struct Case
    {
        const char* name;
        const char* setSql; // applied to the source's second row
        const char* expectSql; // true for the target's second row
    };
    const Case cases[] = {
        {"clean", "update item set itemname='상품 2', purchaseprice=12.5, includetax=1 where pkid=2",
         "itemname='상품 2' and purchaseprice=12.5 and typeof(purchaseprice)='real' and includetax=1"},
        {"null whole number", "update item set includetax=null where pkid=2", "includetax=0"},
        {"fraction in a whole number", "update item set includetax=5.5 where pkid=2", "includetax=5 and typeof(includetax)='integer'"},
        {"null amount", "update item set purchaseprice=null where pkid=2", "purchaseprice=0"},
        {"unrounded amount", "update item set purchaseprice=1.23456 where pkid=2", "purchaseprice=round(1.23456, 4)"},
        {"text amount", "update item set retailprice='abc' where pkid=2", "retailprice=0 and typeof(retailprice)='real'"},
        {"blob text", "update item set alias=x'4132' where pkid=2", "alias='A2' and typeof(alias)='text'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlacePair places;
        Database& source = places.source;
        Database& target = places.target;
        const QString& from = places.from;
        ExecSQL(source, TSQLStatement("insert into item (pkid, alias, itemname, purchaseprice, retailprice, includetax) "
                                      "values (1, 'A1', '상품 1', 1000, 1100.25, 0), (2, 'A2', '상품 2', 2000, 2200, 1), "
                                      "(5, 'A5', null, 0.0001, -3, 0)"));
        ExecSQL(source, TSQLStatement(QString::fromUtf8(c.setSql)));
        EXPECT_EQ(CopyTable(source, target, QStringLiteral("item"), QStringLiteral("item")), 3);

        EXPECT_EQ(QueryInteger(target, TSQLStatement(QStringLiteral("select count(*) from item where pkid=2 and ") +
                                                     QString::fromUtf8(c.expectSql))),
                  1);
        // The other rows come across value for value, keys and NULL texts included.
        ExecSQL(target, TSQLStatement("attach database :f: as src").SetString("f", from));
        EXPECT_EQ(QueryInteger(target, TSQLStatement("select count(*) from main.item t join src.item s on s.pkid=t.pkid "
                                                     "where t.pkid<>2 and t.alias is s.alias and t.itemname is s.itemname "
                                                     "and t.purchaseprice is s.purchaseprice and t.retailprice is "
                                                     "s.retailprice and t.includetax is s.includetax")),
                  2);
        EXPECT_EQ(QueryInteger(target, TSQLStatement("select seq from sqlite_sequence where name='Item'")), 5);
    }
}
