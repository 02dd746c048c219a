#pragma once

#include "reports/common/ReportWindow.h"

// What the three price windows (item price table, price lists per partner and per item) share
// beyond the report window: no total rows, no tracing to vouchers, and the condition strip's
// labels.
class TPriceReportWindow : public TReportWindow
{
    Q_OBJECT
public:
    explicit TPriceReportWindow(TReportDescription description, QWidget* parent = nullptr);
};

// The item columns the price windows read from a query.
std::vector<ReportColumn> PriceItemColumns();

inline const QString kAllItemsText = QStringLiteral("(전체상품)");
inline const QString kAllPartnersText = QStringLiteral("(전체업체)");
inline const QString kNoPartnerText = QStringLiteral("(선택된 업체 없음)");
