#pragma once

#include "data/BLL.h"
#include "masters/PriceWindow.h"
#include "reports/common/BoundPair.h"

class QToolButton;

// "상품별업체단가표": for one item, the last price with every partner that traded it.
class TfrmPriceListForItem : public TPriceReportWindow
{
    Q_OBJECT
public:
    TfrmPriceListForItem();

    TItemRecord Item; // PKId 0: none chosen yet
    TBusiPartRecord BusiPartFrom;
    TBusiPartRecord BusiPartTo;

protected:
    bool ReadyToBuild() override;
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
};

// The item and partner range of the per-item list.
class TfrmPriceListForItemCondition : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmPriceListForItemCondition(QWidget* parent = nullptr);

    TItemRecord Item;
    TBoundPair<TBusiPartRecord> BusiParts;
    QLineEdit* eItem;
    QToolButton* btnFindItem;

    void btnFindItemClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// Behind right 70301: another window, without an item or for the item with that id.
TfrmPriceListForItem* ShowPriceListForItem();
TfrmPriceListForItem* ShowPriceListForItemOf(int64_t itemId);

inline constexpr int kPriceListForItemRight = 70301;
inline const QString kPriceListForItemName = QStringLiteral("상품별업체단가표");
inline const QString kChooseItemMessage = QStringLiteral("'검색조건입력'에서 상품을 선택하세요.");
