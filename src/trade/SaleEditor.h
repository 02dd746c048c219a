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
    bool editLine(int lineIndex) override;
    bool scanItem(const QString& barcode) override;
    void editMemo() override;
    void adjustPrices() override;

private:
    bool saveBeforePrinting(const QString& question);
    void printTaxBill();
    void printInvoice();
};

// The openers: the voucher with that id, or a new one (id 0) dated today or on `date`. Nothing
// opens without right 10. The window, or nullptr when nothing opened.
TfrmSaleEditor* ShowSaleEditor(int64_t transactId);
TfrmSaleEditor* ShowSaleEditorOnDate(int64_t transactId, const QDate& date);

inline constexpr int kSaleVoucherRight = 10;
