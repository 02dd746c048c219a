#pragma once

#include "data/StockRecalc.h"

#include <QDialog>

class ProgressSink;
class QCheckBox;

// The confirmation of the whole-database stock-value recalculation, with its two options.
class TfrmConfirmRecalcStockValueAll : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmConfirmRecalcStockValueAll(QWidget* parent = nullptr);

    QCheckBox* chkRecalcAll = nullptr;
    QCheckBox* chkFixSalePurchasePrice = nullptr;
};

// The hidden data-management entry "재고금액 계산": asks, then recalculates every item under the
// progress window with the hourglass. Errors reach the caller's guard.
void ShowRecalcAllStockValues(QWidget* parent = nullptr, ProgressSink* progress = nullptr);
