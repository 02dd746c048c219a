/*
 * Posts a sale, a purchase, a bank receipt and an employee loan on one day, removes the master
 * rows behind them, and then reads the reports back as text. The set-up has to save the vouchers
 * before it deletes, because each expected name can then come only from what a voucher stored. The
 * test runs a table of cases, each pairing a function that builds a report's rows with one row to
 * be found among them. Most cases go through one helper that starts from the report's default
 * conditions and sets the period; the daily sheet has its own reader and is flattened into the
 * same table form.
 */
#include "data/GoneMastersFixture.h"

#include "reports/books/BankbookTrack.h"
#include "reports/books/CashTrack.h"
#include "reports/books/DailySheetRules.h"
#include "reports/books/NoteReports.h"
#include "reports/books/ReceivePayEtc.h"
#include "reports/books/TrsDetail.h"
#include "reports/common/ReportDescription.h"

#include <gtest/gtest.h>

#include <functional>

// Vouchers whose partner and employee were deleted since through their lists: the money books,
// the voucher list, the note registers and the daily sheet name them as the vouchers stored them.

namespace {

class DeletedMastersBooksTest : public GoneMastersFixture
{
protected:
    void SetUp() override
    {
        // The vouchers below use partners, an employee and items inherited from the base fixture,
        // so its set-up runs first.
        GoneMastersFixture::SetUp();
        // The note's number and amount are set here so the note reports can find it: 2 x 1,000
        // plus 10% tax is 2,200, settled by 1,000 in cash and a note of 1,200.
        voucher(10, day(3), goneCustomer, {line(itemA, 2, 1000)},
                {pay(kCashIn, 1000), newNote(221, 1200, QStringLiteral("지운어음"))});
        voucher(20, day(3), goneSupplier, {line(itemB, 2, 500, kPurchasePriceType, QStringLiteral("매입"))},
                {pay(kCashOut, 500)});
        // No item lines: a receipt into the bank alone, which feeds both the daily sheet's
        // receipts and the bank account report.
        voucher(30, day(3), goneCustomer, {}, {pay(kBankIn, 300, bank)});
        // A loan to the employee, on the employee's own journal row.
        TVoucherDocument loan(kInOutVoucher, day(3));
        loan.InOut.AccountId = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, "
                                                        "acct, reftype) values ('L', :g:, :n:, 1, 1, 2)")
                                              .SetString("g", QStringLiteral("대여금"))
                                              .SetString("n", QStringLiteral("직원 대여")));
        // Id, code and name are all copied onto the voucher; once the employee is gone, the name
        // is what the reports have left to print.
        loan.InOut.RefId = goneEmployee;
        loan.InOut.RefAlias = QStringLiteral("E9");
        loan.InOut.RefName = employeeName;
        loan.InOut.Amount = won(700);
        addSettlements(loan, {pay(kCashOut, 700)});
        save(loan);
        // Has to stay last, since the postings above still refer to these rows.
        deleteThem();
    }

    // The optional callback runs after the dates are set, so a case can add a bound or replace the
    // period.
    static Table reportRows(const TReportDescription& d, const QStringList& fields, QDate from, QDate to,
                            const std::function<void(ReportConditions&)>& more = {})
    {
        ReportConditions c = DefaultConditions(d);
        c[QStringLiteral("Date")].From = from;
        c[QStringLiteral("Date")].To = to;
        if (more)
            more(c);
        return BuildTexts(BuildReportRows(d, c), fields);
    }

};

} // namespace

TEST_F(DeletedMastersBooksTest, BooksAndTheDailySheetPrintTheStoredNames)
{
    const QDate march(2025, 3, 1), marchEnd(2025, 3, 31);
    const auto dailySheet = [this] {
        const TDailySheet sheet = ReadDailySheet(day(3), false);
        Table t;
        // Each name is tagged with its list, because the same customer is expected under both
        // sales and receipts and a bare name could not tell which list held it.
        for (const auto& [kind, vouchers] : {std::pair{"매출", &sheet.Sales}, std::pair{"매입", &sheet.Purchases},
                                             std::pair{"수금", &sheet.Receipts}})
            for (const TDailyVoucher& v : *vouchers)
                t.push_back({QString::fromUtf8(kind), v.Name});
        return t;
    };
    struct Case
    {
        const char* Name;
        std::function<Table()> Rows;
        QStringList Row; // a row the report must hold
    };
    const Case cases[] = {
        {"daily sheet, sales", dailySheet, {"매출", customerName}},
        {"daily sheet, purchases", dailySheet, {"매입", supplierName}},
        {"daily sheet, receipts", dailySheet, {"수금", customerName}},
        {"cash book, sale",
         [&] { return reportRows(CashTrackReport(), {"TransactSummary"}, march, marchEnd); },
         {QStringLiteral("상품판매대금 받음(%1)").arg(customerName)}},
        {"cash book, purchase",
         [&] { return reportRows(CashTrackReport(), {"TransactSummary"}, march, marchEnd); },
         {QStringLiteral("상품구매대금 지급함(%1)").arg(supplierName)}},
        {"bank account movements",
         [&] {
             return reportRows(BankbookTrackReport(), {"RefText"}, march, marchEnd, [this](ReportConditions& c) {
                 c[QStringLiteral("Bankbook")].Bankbooks.From.PKId = bank;
             });
         },
         {customerName + QStringLiteral(", ") + employeeName}},
        {"voucher list", [&] { return reportRows(TrsDetailReport(), {"bpname", "inchargename"}, march, marchEnd); },
         {customerName, employeeName}},
        {"notes by maturity",
         [&] {
             // This register is searched by maturity, so the period is June although the note came
             // in on 3 March.
             return reportRows(NoteDueReport(), {"NoteNumber", "BusiPartName"}, QDate(2025, 6, 1), QDate(2025, 6, 30));
         },
         {"지운어음", customerName}},
        {"other receivables and payables",
         [&] { return reportRows(ReceivePayEtcReport(), {"accname", "RefName", "dr"}, march, marchEnd); },
         {"대여금", employeeName, "700"}},
        {"other receivables and payables, summary",
         [&] { return reportRows(ReceivePayEtcSummaryReport(), {"AccName", "RefName", "dr"}, march, marchEnd); },
         {"대여금", employeeName, "700"}},
        {"notes received per partner",
         [&] { return reportRows(NoteReceivableReport(), {"BusiPartName", "NoteNumber"}, march, marchEnd); },
         {customerName, "지운어음"}},
    };
    // EXPECT rather than ASSERT, so one failing report does not hide the others; the case name
    // says which one failed.
    for (const Case& c : cases)
        EXPECT_TRUE(holdsRow(c.Rows(), c.Row)) << c.Name;
}
