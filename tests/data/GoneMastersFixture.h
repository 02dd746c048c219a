#pragma once

#include "ListDeletes.h"
#include "ReportTable.h"
#include "data/PostingFixture.h"

#include <algorithm>

// A partner on each side, an employee and an item that the test's vouchers use and that are then
// deleted through their lists (deleteThem): what a report prints for a document whose masters are
// gone. Needs tessaro_masters_rules.
class GoneMastersFixture : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        goneEmployee = ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E9', :n:)")
                                      .SetString("n", employeeName));
        goneCustomer = partner(customerName, QStringLiteral("매출처"));
        goneSupplier = partner(supplierName, QStringLiteral("매입처"));
        goneItem = item(QStringLiteral("지운 품목"), 500);
    }

    void deleteThem()
    {
        DeletePartnerAsListDoes(goneCustomer);
        DeletePartnerAsListDoes(goneSupplier);
        DeleteEmployeeAsListDoes(goneEmployee);
        DeleteItemAsListDoes(goneItem);
    }

    // A voucher of the gone partner, by the gone employee.
    void voucher(int kind, const QDate& date, int64_t partnerId, const std::vector<TVoucherLine>& lines,
                 const std::vector<TestSettlement>& settlements = {})
    {
        TVoucherDocument doc(kind, date);
        doc.SetPartner(partnerId);
        doc.SetEmployee(goneEmployee);
        if (!lines.empty())
            doc.SetTax(1, won(10));
        for (const TVoucherLine& l : lines)
            doc.AddLine(l);
        addSettlements(doc, settlements);
        save(doc);
    }

    static ::testing::AssertionResult holdsRow(const Table& t, const QStringList& row)
    {
        if (std::find(t.begin(), t.end(), row) != t.end())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no row " << row.join(QStringLiteral(" | ")).toStdString() << " in\n"
                                             << TableText(t);
    }

    const QString customerName = QStringLiteral("지운 매출처"), supplierName = QStringLiteral("지운 매입처");
    const QString employeeName = QStringLiteral("지운 사원");
    int64_t goneEmployee = 0, goneCustomer = 0, goneSupplier = 0, goneItem = 0;
};
