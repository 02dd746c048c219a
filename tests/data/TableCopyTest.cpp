// Copies between business-place files on real-schema databases.

#include "support/TestSupport.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/TableCopy.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A real column comes across rounded to four places exactly as round() would, whole numbers and
// values beyond the integer range included, and a NULL takes the column's default.
TEST(TableCopyTest, RealsAreRoundedToFourPlacesAndNullsTakeTheDefault)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/from.mdb");
    const QString to = dir.path() + QStringLiteral("/to.mdb");
    CreatePlaceFile(from);
    CreatePlaceFile(to);
    Database source;
    source.Open(from, OpenMode::Exclusive);
    ExecSQL(source, TSQLStatement("insert into prctable (itemid, price) values (1, null), (2, 3), (3, -2.5), "
                                  "(4, 1.23456), (5, -1.23455), (6, 0.00005), (7, 1e20), (8, -9.3e18), (9, 12345.6789), "
                                  "(10, 7.00004)"));
    Database target;
    target.Open(to, OpenMode::Exclusive);
    EXPECT_EQ(CopyTable(source, target, QStringLiteral("prctable"), QStringLiteral("prctable")), 10);

    ExecSQL(target, TSQLStatement("attach database :f: as src").SetString("f", from));
    EXPECT_EQ(QueryInteger(target, TSQLStatement("select count(*) from main.prctable t join src.prctable s on "
                                                 "s.itemid = t.itemid where t.price is coalesce(round(s.price, 4), 0)")),
              10);
    EXPECT_EQ(QueryInteger(target, TSQLStatement("select count(*) from main.prctable where price = 0")), 1);
}
