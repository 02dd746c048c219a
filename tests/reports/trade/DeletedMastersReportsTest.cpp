/*
 * Checks that trade reports still print partner, employee and item texts after the masters behind
 * the vouchers have been deleted. The fixture saves one voucher each of kinds 20, 10, 30 and 40
 * and two tax bills, then deletes the masters as its last step. The single test walks a table of
 * cases, each pairing a report with a function that makes its conditions, the fields to read and
 * one row that must appear. The conditions and rows come from the ReportRowsTesting helpers, and
 * since a case looks for one row, the totals and other rows of a report do not matter to it.
 */
#include "ReportRowsTesting.h"
#include "data/GoneMastersFixture.h"

#include "reports/trade/LastTrades.h"
#include "reports/trade/LineLedgers.h"
#include "reports/trade/PartnerLedger.h"
#include "reports/trade/PaymentDetail.h"
#include "reports/trade/SaleDetail.h"
#include "reports/trade/TaxBillReports.h"
#include "reports/trade/TradeSummary.h"
#include "reports/trade/TradeReportFields.h"

#include "data/DeletedRows.h"

#include <functional>
#include <tuple>

// Vouchers whose partner, employee and item were deleted since through their lists: the trade
// reports name the partner and employee as the vouchers stored them, and the item line reads
// "(삭제된 상품)".

namespace {

class DeletedMastersReportsTest : public GoneMastersFixture, protected ReportRowsTesting
{
protected:
    void SetUp() override
    {
        GoneMastersFixture::SetUp();
        // The purchase has 5 pieces at 500 and the sale 2 at 1,000, so a quantity of "5" or "2" in
        // an expected row shows which side the report read.
        voucher(20, day(2), goneSupplier, {purchaseLine(goneItem, 5, 500)});
        voucher(10, day(3), goneCustomer, {line(goneItem, 2, 1000)});
        // The two money vouchers have no item lines, just a settlement, and feed the receipt and
        // payment details.
        voucher(30, day(4), goneCustomer, {}, {pay(kCashIn, 1000)});
        voucher(40, day(5), goneSupplier, {}, {pay(kCashOut, 1000)});
        // A bill stores its recipient as it was; one typed without a partner names nobody's.
        for (auto [no, partnerId, name] : {std::tuple{"2025-03-0001", goneCustomer, "지운상사 주식회사"},
                                           {"2025-03-0002", int64_t(0), "직접 입력 상호"}})
            ExecSQL(TSQLStatement("insert into taxbill (taxbillno, published, customerid, taxtype1, taxtype2, rname, "
                                  "rowner, rorn, supplyprice, tax, totalprice) values (:n:, :d:, :c:, 1, 1, :r:, "
                                  "'홍길동', '123-45-67890', 2000, 200, 2200)")
                        .SetString("n", QString::fromLatin1(no))
                        .SetString("d", DateToYmdStr(day(3)))
                        .SetInt64("c", partnerId)
                        .SetString("r", QString::fromUtf8(name)));

        // The deletion has to come last: the vouchers and bills above must be saved while the
        // partners, the employee and the item still exist.
        deleteThem();
    }

    static TVoucherLine purchaseLine(int64_t itemId, int64_t qty, int64_t price)
    {
        return line(itemId, qty, price, kPurchasePriceType, QStringLiteral("매입"));
    }
};

} // namespace

TEST_F(DeletedMastersReportsTest, ReportsPrintTheStoredNamesAndTheDeletedItem)
{
    const QString gone = kDeletedItemName;
    // The vouchers lie on days 2 to 5, so the whole of March takes them in.
    const auto inMarch = [this](const TReportDescription& d) { return period(d, day(1), day(31)); };
    // The partner's ledger (with its lines shown) or its last trades.
    const auto forPartner = [this](const QString& field, int64_t id) {
        // The field and id are captured by value because the inner function is kept in a case and
        // called after forPartner has returned.
        return [this, field, id](const TReportDescription& d) {
            ReportConditions c = DefaultConditions(d);
            // A condition is touched if the report has it, so one function serves ledgers with a
            // period and last-trade lists without one.
            if (c.Has(QStringLiteral("Date")))
                c = period(d, day(1), day(31));
            if (c.Has(kShowDetailSwitch))
                c[kShowDetailSwitch].Checked = true;
            c[field].Partners.From.PKId = id;
            return c;
        };
    };
    // The choice picks where the summary counts from: 0 purchases, 1 sales, 2 the tax bills
    // themselves.
    const auto taxBills = [this](int source) {
        return [this, source](const TReportDescription& d) {
            ReportConditions c = period(d, day(1), day(31));
            c[QStringLiteral("TaxBillType")].Choice = source;
            return c;
        };
    };
    // Owner and registration number are expected blank when purchases or sales are counted, and
    // filled from the bill's own columns when bills are.
    const QStringList billFields = {"BusiPartName", "BusiPartOwner", "BusiPartORN", "TaxBillCount"};
    struct Case
    {
        const char* Name;
        TReportDescription Report;
        // The condition makers are lambdas of different types, so std::function is what lets them
        // share one column of the table.
        std::function<ReportConditions(const TReportDescription&)> Conditions;
        QStringList Fields;
        QStringList Row; // a row the report must hold
    };
    const Case cases[] = {
        {"sale detail", SaleDetailReport(), inMarch, {"CustomerName", "inchargename", "ItemName"},
         {customerName, employeeName, gone}},
        {"purchase detail", PurchaseDetailReport(), inMarch, {"SupplierName", "inchargename", "ItemName"},
         {supplierName, employeeName, gone}},
        {"sale summary by item", SaleSummaryItemReport(), inMarch, {"ItemName", "Quantity"}, {gone, "2"}},
        {"sale summary by item and customer", SaleSummaryItemCustomerReport(), inMarch,
         {"ItemName", "CustomerName", "Quantity"}, {gone, customerName, "2"}},
        {"sale summary by customer", SaleSummaryCustomerReport(), inMarch, {"CustomerName", "Quantity"},
         {customerName, "2"}},
        {"sale summary by customer and item", SaleSummaryCustomerItemReport(), inMarch,
         {"CustomerName", "ItemName", "Quantity"}, {customerName, gone, "2"}},
        {"purchase summary by item", PurchaseSummaryItemReport(), inMarch, {"ItemName", "Quantity"}, {gone, "5"}},
        {"purchase summary by item and supplier", PurchaseSummaryItemSupplierReport(), inMarch,
         {"ItemName", "SupplierName", "Quantity"}, {gone, supplierName, "5"}},
        {"purchase summary by supplier", PurchaseSummarySupplierReport(), inMarch, {"SupplierName", "Quantity"},
         {supplierName, "5"}},
        {"purchase summary by supplier and item", PurchaseSummarySupplierItemReport(), inMarch,
         {"SupplierName", "ItemName", "Quantity"}, {supplierName, gone, "5"}},
        {"receipt detail", ReceiveDetailReport(), inMarch, {"BusiPartName", "inchargename"},
         {customerName, employeeName}},
        {"payment detail", PayDetailReport(), inMarch, {"BusiPartName"}, {supplierName}},
        {"customer ledger", CustomerLedgerReport(), forPartner("Customer", goneCustomer), {"TransactSummary"},
         {QStringLiteral(">> %1, ,  2 @1,000").arg(gone)}},
        {"supplier ledger", SupplierLedgerReport(), forPartner("Supplier", goneSupplier), {"TransactSummary"},
         {QStringLiteral(">> %1, ,  5 @500").arg(gone)}},
        {"customer ledger with lines", CustomerLedgerBReport(), forPartner("Customer", goneCustomer),
         {"itemname", "quantity"}, {gone, "2"}},
        {"partner ledger with lines", BpLedgerReport(), forPartner(kLedgerPartnerField, goneSupplier),
         {"itemname", "quantity"}, {gone, "5"}},
        {"last sales of items", LastSaleOfItemsReport(), forPartner("Customer", goneCustomer), {"ItemName", "Quantity"},
         {gone, "2"}},
        {"last purchases of items", LastPurchaseOfItemsReport(), forPartner("Supplier", goneSupplier),
         {"ItemName", "Quantity"}, {gone, "5"}},
        {"tax bill summary of purchases", TaxBillSummaryReport(), taxBills(0), billFields, {supplierName, "", "", "1"}},
        {"tax bill summary of sales", TaxBillSummaryReport(), taxBills(1), billFields, {customerName, "", "", "1"}},
        {"tax bill summary of bills", TaxBillSummaryReport(), taxBills(2), billFields,
         {QStringLiteral("지운상사 주식회사"), QStringLiteral("홍길동"), "123-45-67890", "1"}},
        {"tax bill summary of bills without a partner", TaxBillSummaryReport(), taxBills(2), billFields,
         {"", "", "", "1"}},
    };
    // EXPECT lets the loop go on after a failing case, and the case name in the message tells
    // which report lacked its row.
    for (const Case& c : cases) {
        EXPECT_TRUE(holdsRow(rows(c.Report, c.Conditions(c.Report), c.Fields), c.Row)) << c.Name;
    }
}
