#include "ListDeletes.h"
#include "data/PostingFixture.h"

#include "reports/stock/StockReports.h"

#include "data/DeletedRows.h"

#include <gtest/gtest.h>

// Stock lines whose item, partner and employee were deleted since through their lists: the
// movement reports read "(삭제된 상품)" for the item and name the partner and employee as the
// vouchers stored them.

namespace {

using Table = std::vector<QStringList>;

class DeletedMastersStockTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        goneEmployee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E9', :n:)")
                                      .SetString("n", QStringLiteral("지운 사원")));
        goneCustomer = partner(QStringLiteral("지운 매출처"), QStringLiteral("매출처"));
        goneSupplier = partner(QStringLiteral("지운 매입처"), QStringLiteral("매입처"));
        goneItem = item(QStringLiteral("지운 품목"), 500);

        voucher(20, day(2), goneSupplier, line(goneItem, 5, 500, kPurchasePriceType, QStringLiteral("매입")));
        voucher(10, day(3), goneCustomer, line(goneItem, 2, 1000));
        voucher(10, day(4), goneCustomer, line(goneItem, 1, 1000, QStringLiteral("소매가"), QStringLiteral("환입")));

        DeletePartnerAsListDoes(goneCustomer);
        DeletePartnerAsListDoes(goneSupplier);
        DeleteEmployeeAsListDoes(goneEmployee);
        DeleteItemAsListDoes(goneItem);
    }

    void voucher(int kind, const QDate& date, int64_t partnerId, const TVoucherLine& l)
    {
        TVoucherDocument doc(kind, date);
        doc.SetPartner(partnerId);
        doc.SetEmployee(goneEmployee);
        doc.SetTax(1, won(10));
        doc.AddLine(l);
        save(doc);
    }

    int64_t goneEmployee = 0, goneCustomer = 0, goneSupplier = 0, goneItem = 0;
};

} // namespace

TEST_F(DeletedMastersStockTest, MovementReportsPrintTheDeletedItemAndTheStoredNames)
{
    const QString gone = kDeletedItemName;
    const QString customerName = QStringLiteral("지운 매출처"), supplierName = QStringLiteral("지운 매입처");
    const QString employeeName = QStringLiteral("지운 사원");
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
        if (conditions.Has(QStringLiteral("InoutType1")))
            conditions[QStringLiteral("InoutType1")].Checked = true;
        const Table t = BuildTexts(BuildReportRows(c.Report, conditions), c.Fields);
        QStringList shown;
        for (const QStringList& r : t)
            shown << r.join(QStringLiteral(" | "));
        EXPECT_NE(std::find(t.begin(), t.end(), c.Row), t.end())
            << c.Name << ": no row " << c.Row.join(QStringLiteral(" | ")).toStdString() << " in\n"
            << shown.join(u'\n').toStdString();
    }
}
