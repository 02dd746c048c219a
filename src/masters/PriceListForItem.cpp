/*
 * Lists, for one item, the last traded price with each partner whose code lies in a chosen range,
 * and supplies the dialog that sets both. The window keeps Item, BusiPartFrom and BusiPartTo; the
 * dialog edits copies, and acceptance writes them back for FillRows to put into the statement.
 * Item needs a positive PKId before a build goes ahead, whereas the partner bounds may stay open.
 * In the dialog the item's text and its record have to agree, so typing over the text drops the
 * record.
 */
#include "masters/PriceListForItem.h"

#include "masters/PriceListForBusiPart.h"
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
    d.RightId = kPriceListForItemRight;
    d.Title = kPriceListForItemName;
    d.HelpContext = 20002;
    // The columns keep the order of the select list in PriceListForItemStatement. The two ids are
    // given no title for the grid; they are there to travel with the rows.
    d.Columns = {{QStringLiteral("ItemId"), ColumnType::Integer, NumberFormat::Whole},
                 {QStringLiteral("BusiPartId"), ColumnType::Integer, NumberFormat::Whole},
                 ReportColumn{QStringLiteral("Alias"), ColumnType::Text}.Hidden("업체코드"),
                 ReportColumn{QStringLiteral("ShortName"), ColumnType::Text}.Shown("업체명", 128),
                 ReportColumn{QStringLiteral("PriceType"), ColumnType::Text}.Shown("단가종류"),
                 ReportColumn{QStringLiteral("Price"), ColumnType::Money}.Shown("단가"),
                 ReportColumn{QStringLiteral("TransactDate"), ColumnType::Date}.Shown("최종일자")};
    d.LabelField = QStringLiteral("ShortName");
    d.Traces = false;
    d.ConditionLabels = {{QStringLiteral("lblBusiPart"), QStringLiteral("검색업체:")},
                         {QStringLiteral("lblItem"), QStringLiteral("검색상품:")}};
    return d;
}

} // namespace

TfrmPriceListForItem::TfrmPriceListForItem() : TPriceReportWindow(priceListDescription())
{
    setObjectName(QStringLiteral("frmPriceListForItem"));
    ConditionValue(QStringLiteral("lblBusiPart"))->setText(kNoPartnerText);
    ConditionValue(QStringLiteral("lblItem"))->setText(kAllItemsText);
}

bool TfrmPriceListForItem::ReadyToBuild()
{
    if (Item.PKId <= 0) {
        ShowViewMessage(kChooseItemMessage);
        return false;
    }
    // Takes down the message that an earlier refusal may have left.
    HideViewMessage();
    return true;
}

void TfrmPriceListForItem::FillRows(ReportRowStore& store)
{
    DataSet rows = OpenDataSet(PriceListForItemStatement(Item.PKId, BusiPartFrom, BusiPartTo));
    AppendQueryRows(store, rows);
}

void TfrmPriceListForItem::ShowConditionText()
{
    // ReadyToBuild refuses without an item, so the labels are left alone; the text of an empty
    // record would be a bare ", ".
    if (Item.PKId <= 0)
        return;
    ConditionValue(QStringLiteral("lblBusiPart"))->setText(RangeText(BusiPartFrom, BusiPartTo, kAllPartnersText));
    ConditionValue(QStringLiteral("lblItem"))->setText(ItemNameSpecText(Item));
}

bool TfrmPriceListForItem::RunConditionDialog()
{
    TfrmPriceListForItemCondition dialog(this);
    dialog.Item = Item;
    dialog.BusiParts.From = BusiPartFrom;
    dialog.BusiParts.To = BusiPartTo;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached on acceptance alone: a cancelled dialog changes nothing in the window.
    Item = dialog.Item;
    BusiPartFrom = dialog.BusiParts.From;
    BusiPartTo = dialog.BusiParts.To;
    return true;
}

TfrmPriceListForItemCondition::TfrmPriceListForItemCondition(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmPriceListForItemCondition"));
    setWindowTitle(kPriceListForItemName);
    AddLabel(QStringLiteral("lblItem"), QStringLiteral("검색상품"), 8, 4, 240);
    eItem = AddEdit(QStringLiteral("eItem"), 8, 20, 220);
    btnFindItem = AddFindButton(QStringLiteral("btnFindItem"), eItem);
    connect(btnFindItem, &QToolButton::clicked, this, [this] { btnFindItemClick(); });
    connect(eItem, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The comparison needs the same text form that fills the edit. For the name "Bolt" and the
        // specification "M8" that is "Bolt, M8"; shortening it to "Bolt, M" empties the record, so
        // the old item cannot be searched under a changed text.
        if (text != ItemNameSpecText(Item))
            Item = TItemRecord();
    });
    AddOneRowEdit(eItem, QStringLiteral("검색상품"), Item, ItemNameSpecText);
    BusiParts.WatchTyping = true;
    BusiParts.Pick = [](const QString&, TBusiPartRecord& chosen) { return PickPricePartner(chosen); };
    AddBoundPair(BusiParts, QStringLiteral("BusiPart"), QStringLiteral("검색업체"), 52);
    // The upper bound's controls keep the names they have always had.
    BusiParts.eTo->setObjectName(QStringLiteral("eBusipartTo"));
    BusiParts.btnTo->setObjectName(QStringLiteral("btnFindBusipartTo"));
}

void TfrmPriceListForItemCondition::btnFindItemClick()
{
    eItem->setFocus();
    // A cancelled picker must leave Item and the edit in step, hence the copy.
    TItemRecord chosen = Item;
    if (!PickPriceItem(chosen))
        return;
    Item = chosen;
    eItem->setText(ItemNameSpecText(Item));
}

void TfrmPriceListForItemCondition::showEvent(QShowEvent* event)
{
    // An empty record is skipped because it would put ", " into the edit instead of leaving it
    // blank.
    if (Item.PKId > 0)
        eItem->setText(ItemNameSpecText(Item));
    BusiParts.Show();
    eItem->setFocus();
    TReportConditionDialog::showEvent(event);
}

TfrmPriceListForItem* ShowPriceListForItem()
{
    return OpenReportWindow<TfrmPriceListForItem>(kPriceListForItemRight, [](TfrmPriceListForItem&) {});
}

TfrmPriceListForItem* ShowPriceListForItemOf(int64_t itemId)
{
    return OpenReportWindow<TfrmPriceListForItem>(kPriceListForItemRight, [&](TfrmPriceListForItem& w) {
        TItemRecord item;
        item.PKId = itemId;
        // Item is replaced only after its row was found; otherwise the window opens with PKId 0,
        // as ShowPriceListForItem leaves it.
        if (itemId > 0 && TdmBLL::ReloadItemRecord(item))
            w.Item = item;
    });
}
