/*
 * Builds the report that lists the last traded price of each item for one partner, and the dialog
 * that chooses that partner and an item range. The window holds the selection in BusiPart,
 * ItemFrom and ItemTo; RunConditionDialog hands copies to the dialog and takes them back on
 * acceptance, and FillRows passes them to the statement that yields the rows. A partner is
 * required, so ReadyToBuild refuses until BusiPart has a positive PKId, while the item range may
 * stay open. The functions at the end open the window, with or without a partner, and pick
 * partners for the price dialogs.
 */
#include "masters/PriceListForBusiPart.h"

#include "data/Company.h"
#include "masters/Pickers.h"
#include "masters/PriceRules.h"
#include "masters/PriceTable.h"
#include "reports/common/ReportQuery.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

TReportDescription priceListDescription()
{
    TReportDescription d;
    d.RightId = kPriceListForBusiPartRight;
    d.Title = kPriceListForBusiPartName;
    d.HelpContext = 20002;
    d.Columns = PriceItemColumns();
    // The four columns added here keep the order in which the statement selects them after the
    // item columns. BusiPartId travels with the rows but gets no place in the grid.
    d.Columns.push_back({QStringLiteral("BusiPartId"), ColumnType::Integer, NumberFormat::Whole});
    d.Columns.push_back({QStringLiteral("PriceType"), ColumnType::Text});
    d.Columns.push_back({QStringLiteral("Price"), ColumnType::Money});
    d.Columns.push_back({QStringLiteral("TransactDate"), ColumnType::Date});
    PlaceInGrid(d, {{"Alias", "상품코드", 64, false},  {"ItemName", "품목명", 128},
                    {"SubItemName", "규격", 128},    {"ShortName", "상세규격", 128},
                    {"PriceType", "단가종류"},         {"Price", "단가"},
                    {"TransactDate", "최종일자"}});
    d.LabelField = QStringLiteral("ItemName");
    d.Traces = false;
    d.ConditionLabels = {{QStringLiteral("lblBusiPart"), QStringLiteral("검색업체:")},
                         {QStringLiteral("lblItem"), QStringLiteral("검색상품:")}};
    return d;
}

} // namespace

TfrmPriceListForBusiPart::TfrmPriceListForBusiPart() : TPriceReportWindow(priceListDescription())
{
    setObjectName(QStringLiteral("frmPriceListForBusiPart"));
    setWindowTitle(QStringLiteral("%1 - %2").arg(kPriceListForBusiPartCaption, CompanyLegalName));
    ConditionValue(QStringLiteral("lblBusiPart"))->setText(kNoPartnerText);
    ConditionValue(QStringLiteral("lblItem"))->setText(kAllItemsText);
}

bool TfrmPriceListForBusiPart::ReadyToBuild()
{
    if (BusiPart.PKId <= 0) {
        ShowViewMessage(kChoosePartnerMessage);
        return false;
    }
    // An earlier refusal may have left its message showing, so a build that goes ahead takes it
    // down.
    HideViewMessage();
    return true;
}

void TfrmPriceListForBusiPart::FillRows(ReportRowStore& store)
{
    DataSet rows = OpenDataSet(PriceListForBusiPartStatement(BusiPart.PKId, ItemFrom, ItemTo));
    AppendQueryRows(store, rows);
}

void TfrmPriceListForBusiPart::ShowConditionText()
{
    // The labels tell what the rows shown were built for: a refused build leaves them.
    if (BusiPart.PKId <= 0)
        return;
    ConditionValue(QStringLiteral("lblBusiPart"))->setText(BusiPart.ShortName);
    ConditionValue(QStringLiteral("lblItem"))->setText(RangeText(ItemFrom, ItemTo, kAllItemsText));
}

// The dialog works on copies, so cancelling leaves the window's partner and range as they were.
bool TfrmPriceListForBusiPart::RunConditionDialog()
{
    TfrmPriceCondition2 dialog(this);
    dialog.BusiPart = BusiPart;
    dialog.Items.From = ItemFrom;
    dialog.Items.To = ItemTo;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    BusiPart = dialog.BusiPart;
    ItemFrom = dialog.Items.From;
    ItemTo = dialog.Items.To;
    return true;
}

TfrmPriceCondition2::TfrmPriceCondition2(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmPriceCondition2"));
    setWindowTitle(QStringLiteral("업체단가표"));
    AddLabel(QStringLiteral("lblBusiPart"), QStringLiteral("검색업체"), 8, 4, 240);
    eBusiPart = AddEdit(QStringLiteral("eBusiPart"), 8, 20, 220);
    btnFindBusiPart = AddFindButton(QStringLiteral("btnFindBusiPart"), eBusiPart);
    connect(btnFindBusiPart, &QToolButton::clicked, this, [this] { btnFindBusiPartClick(); });
    // textEdited fires for typing but not for setText, so filling the edit from a picked partner
    // does not come through here. When "ABC" is typed on to "ABCD" the record is emptied, and
    // going back to "ABC" does not restore it: no id may stay behind a text that has stopped
    // naming it.
    connect(eBusiPart, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != BusiPart.ShortName)
            BusiPart = TBusiPartRecord();
    });
    AddOneRowEdit(eBusiPart, QStringLiteral("검색업체"), BusiPart, BoundText);
    Items.WatchTyping = true;
    Items.Pick = [](const QString&, TItemRecord& chosen) { return PickPriceItem(chosen); };
    AddBoundPair(Items, QStringLiteral("Item"), QStringLiteral("검색상품"), 52);
}

void TfrmPriceCondition2::btnFindBusiPartClick()
{
    eBusiPart->setFocus();
    // The picker gets a copy, so that giving up the choice keeps the present partner.
    TBusiPartRecord chosen = BusiPart;
    if (!PickPricePartner(chosen))
        return;
    BusiPart = chosen;
    eBusiPart->setText(BusiPart.ShortName);
}

void TfrmPriceCondition2::showEvent(QShowEvent* event)
{
    // RunConditionDialog sets the records after the constructor has run, so the edits cannot be
    // filled before the dialog is shown.
    if (BusiPart.PKId > 0)
        eBusiPart->setText(BusiPart.ShortName);
    Items.Show();
    eBusiPart->setFocus();
    TReportConditionDialog::showEvent(event);
}

TfrmPriceListForBusiPart* ShowPriceListForBusiPart()
{
    return OpenReportWindow<TfrmPriceListForBusiPart>(kPriceListForBusiPartRight, [](TfrmPriceListForBusiPart&) {});
}

TfrmPriceListForBusiPart* ShowPriceListForBusiPartOf(int64_t partnerId)
{
    return OpenReportWindow<TfrmPriceListForBusiPart>(kPriceListForBusiPartRight, [&](TfrmPriceListForBusiPart& w) {
        // An id without a row opens the list without a partner.
        TBusiPartRecord partner;
        partner.PKId = partnerId;
        // For an id of 0 or below no lookup is made; BusiPart then keeps PKId 0 and ReadyToBuild
        // asks for a partner.
        if (partnerId > 0 && TdmBLL::ReloadBusiPartRecord(partner))
            w.BusiPart = partner;
    });
}

bool PickPricePartner(TBusiPartRecord& partner)
{
    return SelectBusiPart(QString(), PickerFilter::None(), QString(), true, partner);
}
