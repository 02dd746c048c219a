#pragma once

#include "trade/VoucherEditor.h"

#include <QDate>

#include <cstdint>

// The sale voucher window: the voucher editor with the sale's texts and its line editor,
// barcode entry, memo and price adjustment.
class TfrmSaleEditor : public TVoucherEditor
{
    Q_OBJECT
public:
    TfrmSaleEditor();

protected:
    void editMemo() override;
    void adjustPrices() override;

private:
    bool saveBeforePrinting(const QString& question);
    void printTaxBill();
    void printInvoice();
};

// The openers: the voucher with that id, or a new one (id 0) dated today or on `date`. Nothing
// opens without right 10. The window, or nullptr when nothing opened.
TfrmSaleEditor* ShowSaleEditor(int64_t transactId, const QDate& date = QDate());
// A new sale voucher filled from the stored quotation (customer, its salesman, tax type, one
// "매출" line per quotation line with an item), not saved until the user saves it. Lines
// without an item row are left out and named in a notice.
TfrmSaleEditor* ShowSaleEditorFromQuote(const QString& quoteNo);

inline constexpr int kSaleVoucherRight = 10;
