#include "support/TestSupport.h"

#include "data/Errors.h"
#include "taxdocs/rules/TaxBill.h"

#include <gtest/gtest.h>

TEST(TaxBillRecord, UnknownIdIsAnError)
{
    TestDatabase db;
    EXPECT_THROW(LoadTaxBill(12345), AppError);
    EXPECT_FALSE(FindTaxBill(db.db(), 12345).has_value());
}
