#pragma once

#include "reports/common/ReportWindow.h"

#include <QString>

// "견적현황": the quotations of a period and a customer-code range, from which quotations are
// added, changed, deleted, printed and turned into sale vouchers. A report window without
// totals; its condition dialog is the sale detail's.
class TfrmQuoteDetail : public TReportWindow
{
    Q_OBJECT
public:
    TfrmQuoteDetail();

    // The quotation number of the current row; "" on an empty list.
    QString CurrentQuoteNo() const;
    // Makes the row with the number current (the first row when it is gone).
    void SelectQuote(const QString& quoteNo);

    void NewQuoteExecute();
    void EditQuoteExecute();
    void DeleteQuoteExecute();
    void QuoteToSaleExecute();
    void PrintQuoteExecute();

    QAction* actNew;
    QAction* actEdit;
    QAction* actDelete;
    QAction* actQuoteToSale;
    QAction* actPrintQuote;

protected:
    bool RunConditionDialog() override;
    void TrackSource(int storeRow) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The description the window is made from.
TReportDescription QuoteDetailReport();
// Opens a list behind right 210102 over today.
TfrmQuoteDetail* ShowQuoteDetail();
