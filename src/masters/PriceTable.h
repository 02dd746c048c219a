#pragma once

#include "data/BLL.h"
#include "masters/PriceWindow.h"
#include "reports/common/BoundPair.h"

// "상품단가표": the three list prices of every item, or of a range of items.
class TfrmPriceTable : public TPriceReportWindow
{
    Q_OBJECT
public:
    TfrmPriceTable();

    // The range; a PKId of 0 is an open end.
    TItemRecord ItemFrom;
    TItemRecord ItemTo;

protected:
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
};

// The item range of the item price table.
class TfrmPriceCondition1 : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmPriceCondition1(QWidget* parent = nullptr);

    TBoundPair<TItemRecord> Items;

protected:
    void showEvent(QShowEvent* event) override;
};

// Behind right 70101: another window, built for every item.
TfrmPriceTable* ShowPriceTable();

// The item picker of the price windows' range edits: no prompt, no filter, no find text, the
// dialog always shown.
bool PickPriceItem(TItemRecord& item);

inline constexpr int kPriceTableRight = 70101;
inline const QString kPriceTableTitle = QStringLiteral("상품단가표");
