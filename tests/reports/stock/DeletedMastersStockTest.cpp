/*
 * Posts a purchase, a sale and a customer return, deletes the item, partners and employee behind
 * them, and checks what the stock reports print afterwards. The fixture owns that order; the test
 * itself only reads. One table drives the test: each case builds a report for the first to the
 * 31st of the month and asks whether one expected row is among its rows, not whether the whole
 * report matches.
 */
#include "data/GoneMastersFixture.h"

#include "reports/stock/StockReports.h"

#include "data/DeletedRows.h"

#include <gtest/gtest.h>

// Stock lines whose item, partner and employee were deleted since through their lists: the
// movement reports read "(삭제된 상품)" for the item and name the partner and employee as the
// vouchers stored them.

namespace {

class DeletedMastersStockTest : public GoneMastersFixture
{
protected:
    void SetUp() override
    {
        GoneMastersFixture::SetUp();
        // The vouchers must be saved before deleteThem(), while the item, partners and employee
        // still exist to be stored in them; those stored names are what the reports are expected
        // to print.
        voucher(20, day(2), goneSupplier, {line(goneItem, 5, 500, kPurchasePriceType, QStringLiteral("매입"))});
        voucher(10, day(3), goneCustomer, {line(goneItem, 2, 1000)});
        voucher(10, day(4), goneCustomer, {line(goneItem, 1, 1000, QStringLiteral("소매가"), QStringLiteral("환입"))});
        deleteThem();
    }
};

} // namespace

TEST_F(DeletedMastersStockTest, MovementReportsPrintTheDeletedItemAndTheStoredNames)
{
    const QString gone = kDeletedItemName;
    const QStringList names = {"ItemName", "BusiPartName", "InChargeName"};
    struct Case
    {
        const char* Name;
        TReportDescription Report;
        QStringList Fields;
        QStringList Row; // a row the report must hold
    };
    const Case cases[] = {
        {"movements, receipt", InventoryTrackReport(), names, {gone, supplierName, employeeName}},
        {"movements, issue", InventoryTrackReport(), names, {gone, customerName, employeeName}},
        {"receipts", InventoryTrackInOutReport(StockSide::Receipts), names, {gone, supplierName, employeeName}},
        {"issues", InventoryTrackInOutReport(StockSide::Issues), names, {gone, customerName, employeeName}},
        {"ledger per item, its head", InventoryLedgerReport(), {"ItemName", "BusiPartName"}, {gone, "(전일이월)"}},
        {"ledger per item, a line", InventoryLedgerReport(), {"ItemName", "BusiPartName"}, {"", supplierName}},
        {"other receipts", OtherDetailReport(StockSide::Receipts), {"ItemName", "BusiPartName", "inouttype"},
         {gone, customerName, "환입"}},
        {"other receipts summary", OtherSummaryReport(StockSide::Receipts), {"ItemName", "inouttype"}, {gone, "환입"}},
    };
    for (const Case& c : cases) {
        ReportConditions conditions = DefaultConditions(c.Report);
        conditions[QStringLiteral("Date")].From = day(1);
        conditions[QStringLiteral("Date")].To = day(31);
        // Only reports with one box per kind have this condition, so the others are left alone.
        // Ticking the first box lets 환입 in, the kind of the third voucher.
        if (conditions.Has(QStringLiteral("InoutType1")))
            conditions[QStringLiteral("InoutType1")].Checked = true;
        EXPECT_TRUE(holdsRow(BuildTexts(BuildReportRows(c.Report, conditions), c.Fields), c.Row)) << c.Name;
    }
}
