#pragma once

#include "trade/VoucherEditor.h"

#include <QDate>

#include <cstdint>

// The purchase voucher window: the voucher editor with the purchase's texts, its memo and the
// purchase line editor; no price adjustment, printing or alarms.
class TfrmPurchaseEditor : public TVoucherEditor
{
    Q_OBJECT
public:
    TfrmPurchaseEditor();

protected:
    void showLastOfItems(int64_t partnerId) override;
    int autoFocusOption() const override;
};

// The openers: the voucher with that id, or a new one (id 0) dated today or on `date`. Nothing
// opens without right 20. The window, or nullptr when nothing opened.
TfrmPurchaseEditor* ShowPurchaseEditor(int64_t transactId, const QDate& date = QDate());

inline constexpr int kPurchaseVoucherRight = 20;
