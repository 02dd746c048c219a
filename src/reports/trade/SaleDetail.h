#pragma once

#include "reports/common/ReportDescription.h"
#include "reports/common/ReportWindow.h"

#include <QDate>

// "매출명세서": every stock line of the sale vouchers of a period, signed by its sale type, with
// its cost and profit, each voucher's discount, extra charge and card fee after its lines.
TReportDescription SaleDetailReport();
// "매입명세서": the purchase twin without cost and profit.
TReportDescription PurchaseDetailReport();

TReportWindow* ShowSaleDetail();
TReportWindow* ShowSaleDetailForPeriod(int64_t customerId, const QDate& dateFrom, const QDate& dateTo);
TReportWindow* ShowPurchaseDetail();
TReportWindow* ShowPurchaseDetailForPeriod(int64_t supplierId, const QDate& dateFrom, const QDate& dateTo);

// The values of the sale detail's condition fields for a period and a customer range.
ReportConditions SaleDetailConditionValues(const QDate& dateFrom, const QDate& dateTo,
                                           const TBoundRange<TBusiPartRecord>& customers);

// The condition dialog of the sale detail: a period, a customer, an item and an employee range.
// Other windows borrow it with their own caption, reading back only what they use.
class TfrmSaleDetailCondition : public TReportConditionDialog
{
    Q_OBJECT
public:
    // The controls show the values (those of the sale detail's fields).
    explicit TfrmSaleDetailCondition(const ReportConditions& values, QWidget* parent = nullptr);

    QDate DateFrom() const;
    QDate DateTo() const;
    const TBoundRange<TBusiPartRecord>& Customers() const;
};

inline constexpr int kSaleDetailRight = 20101;
inline constexpr int kPurchaseDetailRight = 30101;
