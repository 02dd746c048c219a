/*
 * Lists the purchase, wholesale and retail price of the items in a chosen range, with the dialog
 * that sets the range. ItemFrom and ItemTo live in the window, go to the dialog as copies, come
 * back on acceptance and are read by FillRows for the statement. Both bounds may stay open. The
 * item picker at the end also serves the dialogs of the two last-price lists.
 */
#include "masters/PriceTable.h"

#include "masters/Pickers.h"
#include "masters/PriceRules.h"
#include "reports/common/ReportQuery.h"

#include <QLabel>
#include <QLineEdit>

namespace {

TReportDescription priceTableDescription()
{
    TReportDescription d;
    d.RightId = kPriceTableRight;
    d.Title = kPriceTableTitle;
    d.HelpContext = 20001;
    d.Columns = PriceItemColumns();
    // These names and their order match the price columns that PriceTableStatement selects last.
    for (const char* field : {"PurchasePrice", "WholesalePrice", "RetailPrice"})
        d.Columns.push_back({QString::fromLatin1(field), ColumnType::Money});
    PlaceInGrid(d, {{"Alias", "상품코드", 64, false},  {"ItemName", "품목명", 128},
                    {"SubItemName", "규격", 128},    {"ShortName", "상세규격", 128},
                    {"PurchasePrice", "입고가"},      {"WholesalePrice", "도매가"},
                    {"RetailPrice", "소매가"}});
    d.LabelField = QStringLiteral("ItemName");
    d.Traces = false;
    d.ConditionLabels = {{QStringLiteral("lblItem"), QStringLiteral("검색상품:")}};
    return d;
}

} // namespace

TfrmPriceTable::TfrmPriceTable() : TPriceReportWindow(priceTableDescription())
{
    setObjectName(QStringLiteral("frmPriceTable"));
}

void TfrmPriceTable::FillRows(ReportRowStore& store)
{
    DataSet rows = OpenDataSet(PriceTableStatement(ItemFrom, ItemTo));
    AppendQueryRows(store, rows);
}

void TfrmPriceTable::ShowConditionText()
{
    // No check comes first, as an open range is a valid choice here and has its own text.
    ConditionValue(QStringLiteral("lblItem"))->setText(RangeText(ItemFrom, ItemTo, kAllItemsText));
}

bool TfrmPriceTable::RunConditionDialog()
{
    TfrmPriceCondition1 dialog(this);
    dialog.setWindowTitle(kPriceTableTitle);
    dialog.Items.From = ItemFrom;
    dialog.Items.To = ItemTo;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both bounds are taken over together, and not at all when the dialog is cancelled.
    ItemFrom = dialog.Items.From;
    ItemTo = dialog.Items.To;
    return true;
}

TfrmPriceCondition1::TfrmPriceCondition1(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmPriceCondition1"));
    setWindowTitle(kPriceTableTitle);
    Items.WatchTyping = true;
    Items.Pick = [](const QString&, TItemRecord& chosen) { return PickPriceItem(chosen); };
    AddBoundPair(Items, QStringLiteral("Item"), QStringLiteral("검색상품"), 4);
}

void TfrmPriceCondition1::showEvent(QShowEvent* event)
{
    Items.Show();
    Items.eFrom->setFocus();
    TReportConditionDialog::showEvent(event);
}

TfrmPriceTable* ShowPriceTable()
{
    return OpenReportWindow<TfrmPriceTable>(kPriceTableRight, [](TfrmPriceTable&) {});
}

// Opens without a find text or filter. The result tells whether an item was chosen, and callers
// take the item over only then.
bool PickPriceItem(TItemRecord& item)
{
    return SelectItem(QString(), PickerFilter::None(), QString(), true, item);
}
