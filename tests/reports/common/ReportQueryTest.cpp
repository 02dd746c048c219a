/*
 * Runs the range conditions that reports add to their SQL against a test database and checks which
 * items come back. selectItems appends an item range to a fixed query and returns the names in
 * pkid order, with item building the bounds. The table is filled first, then open, one-sided and
 * single-item ranges are tried, and last the code ranges through a row count.
 */
#include "reports/common/ReportQuery.h"

#include "TestSupport.h"
#include "data/BLL.h"

#include <gtest/gtest.h>

namespace {

QStringList selectItems(const TItemRecord& from, const TItemRecord& to)
{
    // The condition (1=1) keeps the statement valid whether or not a range is appended; the order
    // by clause has to come after the range.
    TSQLStatement sql("select c.pkid as id, c.itemname as name from item c where (1=1)");
    AddItemRange(sql, QStringLiteral("c"), from, to);
    sql.Add("order by c.pkid");
    DataSet ds = OpenDataSet(sql);
    QStringList names;
    for (; !ds.Eof(); ds.Next())
        names << ds.AsString(1);
    return names;
}

TItemRecord item(int64_t id, const char* alias, const char* name, const char* spec, const char* detail)
{
    TItemRecord r;
    r.PKId = id;
    r.Alias = QString::fromUtf8(alias);
    r.ItemName = QString::fromUtf8(name);
    r.SubItemName = QString::fromUtf8(spec);
    r.ShortName = QString::fromUtf8(detail);
    return r;
}

} // namespace

TEST(ReportQuery, RangesBindCodesWithApostrophesAndOrderItemsByTheirTuple)
{
    TestDatabase db;
    for (const char* s : {"insert into item (pkid, alias, itemname, subitemname, shortname) values (1, 'A''1', '볼트', 'M3', null)",
                          "insert into item (pkid, alias, itemname, subitemname, shortname) values (2, 'A''1', '볼트', 'M4', '긴것')",
                          "insert into item (pkid, alias, itemname, subitemname, shortname) values (3, 'A''1', '너트', null, null)",
                          "insert into item (pkid, alias, itemname, subitemname, shortname) values (4, 'B', '와셔', null, null)"})
        ExecSQL(TSQLStatement(s));
    // A default record leaves its side of the range open, so two of them return all 4 rows.
    const TItemRecord open;
    EXPECT_EQ(selectItems(open, open).size(), 4);
    // From (A'1, 볼트, M4) on: the M4 bolt and the washer.
    EXPECT_EQ(selectItems(item(2, "A'1", "볼트", "M4", "긴것"), open), (QStringList{"볼트", "와셔"}));
    // Up to (A'1, 볼트, M3, ''): the nut and the M3 bolt.
    EXPECT_EQ(selectItems(open, item(1, "A'1", "볼트", "M3", "")), (QStringList{"볼트", "너트"}));
    // One item when both bounds are that item.
    const TItemRecord nut = item(3, "A'1", "너트", "", "");
    // The nut's spec and detail are null in the table but empty in the bound, so the match needs
    // null to count as empty text.
    EXPECT_EQ(selectItems(nut, nut), QStringList{"너트"});

    // Code ranges: a lower code above the upper one selects nothing.
    TSQLStatement sql("select count(*) from item c where (1=1)");
    AddCodeRange(sql, QStringLiteral("c.alias"), QStringLiteral("item"), 1, QStringLiteral("B"), 1, QStringLiteral("A'1"));
    EXPECT_EQ(QueryInteger(sql), 0);
    TSQLStatement quoted("select count(*) from item c where (1=1)");
    // The apostrophe reaches the comparison intact: rows 1, 2 and 3 carry this code.
    AddCodeRange(quoted, QStringLiteral("c.alias"), QStringLiteral("item"), 1, QStringLiteral("A'1"), 1, QStringLiteral("A'1"));
    EXPECT_EQ(QueryInteger(quoted), 3);
}
