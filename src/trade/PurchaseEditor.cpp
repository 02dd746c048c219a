#include "trade/PurchaseEditor.h"

#include "reports/trade/LastTrades.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"

#include "data/Rights.h"
#include "data/Settings.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace {

TVoucherEditorTexts purchaseTexts()
{
    TVoucherEditorTexts t;
    t.Title = QStringLiteral("매입전표");
    t.Header = QStringLiteral("상품구매");
    t.DateCaption = QStringLiteral("매입일자");
    t.PartnerCaption = QStringLiteral("매입하는 업체");
    t.EmployeeCaption = QStringLiteral("매입을 담당한 사원");
    t.LinesCaption = QStringLiteral("매입하는 상품");
    t.LineNoun = QStringLiteral("매입품목");
    t.LineMenuNoun = QStringLiteral("매입상품");
    t.CostCaption = QStringLiteral("제비용(+):");
    t.TotalCaption = QStringLiteral("매입액:");
    t.PartnerPrompt = QStringLiteral("상품을 매입할 업체를 선택하세요.");
    t.PartnerFilter = PickerFilter::SupplierNotConsumer();
    t.EmployeePrompt = QStringLiteral("매입을 담당하는 사원을 선택하세요.");
    t.TaxPrompt = QStringLiteral("매입에 적용할 부가세 계산방법을 선택하세요.");
    t.CashQuestion = QStringLiteral("매입대금을 현금결제 처리하시겠습니까?");
    t.LineTypeField = QStringLiteral("PurchaseType");
    t.LastCaption = QStringLiteral("최종매입: ");
    t.NoPartnerMessage = QStringLiteral("매입처가 지정되지 않았습니다");
    t.SaleFeatures = false;
    t.Related = {
        {QStringLiteral("최근 매입 현황"), 30101, true, false},  {QStringLiteral("매입처원장"), 30201, true, false},
        {QStringLiteral("최근 지급 현황"), 50101, true, false},  {QStringLiteral("지급집계표"), 50201, true, false},
        {QStringLiteral("상품별 최종매입 내역"), 0, true, false}, {QStringLiteral("업체별상품단가표"), 70201, true, false},
        {QStringLiteral("상품별업체단가표"), 70301, false, true}, {QStringLiteral("상품단가표"), 70101, false, false},
    };
    return t;
}

} // namespace

TfrmPurchaseEditor::TfrmPurchaseEditor() : TVoucherEditor(kPurchaseVoucher, purchaseTexts())
{
    setObjectName(QStringLiteral("frmPurchaseEditor"));
    SetHelpContext(this, 6002);
    SaleItemView->setObjectName(QStringLiteral("PurchaseItemView"));
    actNewSaleItem->setObjectName(QStringLiteral("actNewPurchaseItem"));
    actEditSaleItem->setObjectName(QStringLiteral("actEditPurchaseItem"));
    actDeleteSaleItem->setObjectName(QStringLiteral("actDeletePurchaseItem"));
    actSelectCustomer->setObjectName(QStringLiteral("actSelectSupplier"));
    eCustomer->setObjectName(QStringLiteral("eSupplier"));
    btnFindCustomer->setObjectName(QStringLiteral("btnFindSupplier"));
    eSaleCost->setObjectName(QStringLiteral("ePurchaseCost"));
}

void TfrmPurchaseEditor::showLastOfItems(int64_t partnerId)
{
    ShowLastPurchaseOfItems(partnerId);
}

int TfrmPurchaseEditor::autoFocusOption() const
{
    return BarcodePurchaseAutoFocus;
}

TfrmPurchaseEditor* ShowPurchaseEditorOnDate(int64_t transactId, const QDate& date)
{
    return OpenVoucherWindow<TfrmPurchaseEditor>(kPurchaseVoucherRight, transactId, date);
}

TfrmPurchaseEditor* ShowPurchaseEditor(int64_t transactId)
{
    return ShowPurchaseEditorOnDate(transactId, QDate());
}
