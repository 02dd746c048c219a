#pragma once

#include "data/BLL.h"
#include "masters/PriceWindow.h"
#include "reports/common/BoundPair.h"

class QToolButton;

// "업체별 상품단가표": for one partner, the last price of every item traded with it.
class TfrmPriceListForBusiPart : public TPriceReportWindow
{
    Q_OBJECT
public:
    TfrmPriceListForBusiPart();

    TBusiPartRecord BusiPart; // PKId 0: none chosen yet
    TItemRecord ItemFrom;
    TItemRecord ItemTo;

protected:
    bool ReadyToBuild() override;
    void FillRows(ReportRowStore& store) override;
    void ShowConditionText() override;
    bool RunConditionDialog() override;
};

// The partner and item range of the per-partner list.
class TfrmPriceCondition2 : public TReportConditionDialog
{
    Q_OBJECT
public:
    explicit TfrmPriceCondition2(QWidget* parent = nullptr);

    TBusiPartRecord BusiPart;
    TBoundPair<TItemRecord> Items;
    QLineEdit* eBusiPart;
    QToolButton* btnFindBusiPart;

    void btnFindBusiPartClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// Behind right 70201: another window, without a partner or for the partner with that id.
TfrmPriceListForBusiPart* ShowPriceListForBusiPart();
TfrmPriceListForBusiPart* ShowPriceListForBusiPartOf(int64_t partnerId);

// The partner picker of the price windows: no prompt, no filter, no find text, always shown.
bool PickPricePartner(TBusiPartRecord& partner);

inline constexpr int kPriceListForBusiPartRight = 70201;
inline const QString kPriceListForBusiPartCaption = QStringLiteral("업체별 상품단가표");
inline const QString kPriceListForBusiPartName = QStringLiteral("업체별상품단가표");
inline const QString kChoosePartnerMessage = QStringLiteral("'검색조건입력'에서 업체를 선택하세요.");
