#include "masters/Pickers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Pickers, ReloadById)
{
    TestDatabase db;
    const int64_t id = ExecInsert(TSQLStatement("insert into busipart (alias, shortname) values ('A1', 'x')"));
    TBusiPartRecord r;
    EXPECT_TRUE(SelectBusiPart(QString(), PickerFilter::ById(id), QString(), false, r));
    EXPECT_EQ(r.ShortName, QStringLiteral("x"));
}
