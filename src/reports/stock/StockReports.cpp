/*
 * Describes the stock reports as data for the common report window. Each builder returns a
 * description holding the columns, the default grid, the condition fields, the sums and either a
 * statement or a fill function that supplies the rows. Conditions and queries meet through name
 * keys: a field is made under a key, and the lambdas read its value back under that key when the
 * report is built. The builders are handed to the common registry at the end, and a row of the
 * stock summary leads on to the movement report for the same period.
 */
#include "reports/stock/StockReports.h"

#include "data/Common.h"
#include "reports/common/InventoryCondition.h"
#include "reports/common/ReportWindow.h"

namespace {

// Keys of the condition values. The fields made by InventoryConditionFields are read back under
// these names too, so the names have to agree with the ones it uses.
const QString kDate = QStringLiteral("Date");
const QString kItem = QStringLiteral("Item");
const QString kInCharge = QStringLiteral("InCharge");
const QString kBp = QStringLiteral("Bp");
const QString kSummaryType = QStringLiteral("SummaryType");
// Used bare for the single choice of the other-movements summary, and with 1 to 5 appended for the
// check boxes of the detail report, as in "InoutType3".
const QString kInoutType = QStringLiteral("InoutType");

ReportColumn& columnOf(std::vector<ReportColumn>& columns, const char* field)
{
    // The field has to exist: unlike in toneQuantity, a negative index is not caught here and
    // would become a huge position.
    return columns[size_t(ColumnIndex(columns, field))];
}

// A quantity drawn in its colour when it is not 0 (when the report has it).
void toneQuantity(std::vector<ReportColumn>& columns, const char* field, CellTone tone)
{
    const int index = ColumnIndex(columns, field);
    if (index < 0)
        return;
    // The position is looked up once and captured, so the columns must keep their order after this
    // call.
    columns[size_t(index)].Tone = [index, tone](const ReportRowStore& store, int row) {
        return store.GetMoney(row, index).isZero() ? CellTone::Plain : tone;
    };
}

// The voucher number is empty on opening rows, and with `allCarried` on every row that names no
// voucher (adjustments, brought-forward rows).
void hideVoucherNumbers(std::vector<ReportColumn>& columns, bool allCarried)
{
    const int index = ColumnIndex(columns, "transactid");
    columnOf(columns, "transactid").Display = [index, allCarried](const ReportRowStore& store, int row, QString& text) {
        if (store.IsNull(row, index))
            return false;
        const int64_t id = store.Int(row, index);
        // Opening rows are blanked in both modes. Ids below 1 and the adjustment id are blanked
        // only with `allCarried`, so an id of 0 then shows no number.
        if (id != kOpeningTransactId && !(allCarried && (id < 1 || id == kAdjustmentTransactId)))
            return false;
        text.clear();
        return true;
    };
}

// One default grid column. Captions are Korean literals and must be read as UTF-8; the field names
// are plain ASCII, for which Latin-1 is enough.
GridPlace col(const char* field, const char* caption, int width = 64, bool visible = true)
{
    return {QString::fromLatin1(field), QString::fromUtf8(caption), width, visible};
}

// The item columns that the movement reports put between the date and their own columns. The item
// code is in the list but starts hidden.
std::vector<GridPlace> itemColumns()
{
    return {col("Alias", "상품코드", 64, false), col("ItemName", "품목명", 128), col("SubItemName", "규격", 128),
            col("ShortName", "상세규격", 128), col("StockUnit", "단위")};
}

// What the movement reports share: quantities in blue and out in red, "(계산중)" for a cost
// still to be computed, voucher numbers hidden on carried rows, and the default columns of the
// date, the item and the report's own.
void movementColumns(TReportDescription& d, std::vector<ReportColumn> columns, bool hideAllCarried,
                     const char* dateCaption, std::initializer_list<GridPlace> own)
{
    // The columns have to be in the description first, because the calls below look their fields
    // up in d.Columns. The parameter is moved from and must not be used again.
    d.Columns = std::move(columns);
    MarkPendingCost(d.Columns, "unitprice", "stockvaluestate", CellTone::Red);
    toneQuantity(d.Columns, "quantityin", CellTone::Blue);
    toneQuantity(d.Columns, "quantityout", CellTone::Red);
    hideVoucherNumbers(d.Columns, hideAllCarried);
    // The grid runs date, item columns, own columns. The movement report passes seven of its own,
    // so it gets 1 + 5 + 7 = 13.
    std::vector<GridPlace> grid = {col("TransactDate", dateCaption)};
    for (const GridPlace& c : itemColumns())
        grid.push_back(c);
    grid.insert(grid.end(), own);
    PlaceInGrid(d, grid);
}

// The opener for one item: today, both item bounds the item.
void itemRecord(TReportDescription& d)
{
    // A report with a record condition also gets a record opener when it is registered, which lets
    // menus and links open it for one item.
    d.RecordCondition = kItem;
}

// The total setup shared by reports whose rows are single movements. Day and month breaks follow
// transactdate, captions stand in the SubItemName column, and transactid is the key that leads
// from a row to its voucher. Only the summed fields differ between the callers.
void movementTotals(TReportDescription& d, QStringList sums)
{
    d.LabelField = QStringLiteral("SubItemName");
    d.DateField = QStringLiteral("transactdate");
    d.SumFields = std::move(sums);
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("transactid");
}

// The checked kinds as one line for the condition strip. Keys count from 1 and the texts from 0,
// so with "InoutType1" and "InoutType3" checked the result joins texts 0 and 2 with a comma.
QString kindTexts(StockSide side, const ReportConditions& c)
{
    QStringList on;
    for (int k = 0; k < 5; ++k)
        if (c.Get(kInoutType + QString::number(k + 1)).Checked)
            on << OtherKindTexts(side)[k];
    return on.join(QStringLiteral(", "));
}

// The same check boxes in the form the query takes: "InoutType3" sets On[2]. The refusal and the
// statement both go through here, so they judge the same selection.
OtherKinds otherKinds(const ReportConditions& c)
{
    OtherKinds kinds;
    for (int k = 0; k < 5; ++k)
        kinds.On[k] = c.Get(kInoutType + QString::number(k + 1)).Checked;
    return kinds;
}

} // namespace

// Gathers the four inventory conditions into the one structure that the movement and the receipt
// or issue queries take. The summary and the ledger ask only for period and items and pass those
// values on directly.
StockCondition StockConditionOf(const ReportConditions& c)
{
    StockCondition s;
    s.DateFrom = c.Get(kDate).From;
    s.DateTo = c.Get(kDate).To;
    s.Items = c.Get(kItem).Items;
    s.InCharge = c.Get(kInCharge).Employees;
    s.Partners = c.Get(kBp).Partners;
    return s;
}

// Lists receipts and issues together, with a quantity column for each. It hides the number on
// every row that names no voucher, and it is the report a row of the stock summary opens.
TReportDescription InventoryTrackReport()
{
    TReportDescription d;
    d.RightId = kInventoryTrackRight;
    d.Title = QStringLiteral("입출고명세서");
    d.ObjectName = QStringLiteral("frmInventoryTrack");
    d.LayoutSerial = 2;
    d.HelpContext = 15003;
    movementColumns(d, InventoryTrackColumns(), true, "입출고일자",
                    {col("QuantityIn", "입고수량"), col("QuantityOut", "출고수량"), col("UnitPrice", "단가(원가)"),
                     col("Price", "재고증감액"), col("BusiPartName", "입출고처", 128),
                     col("InChargeName", "담당자명", 128), col("TransactId", "전표번호", 64, false)});

    // The fields follow the order of the captions: period, items, person in charge, partner. The
    // indexes 2 and 3 below depend on that order.
    d.Conditions = InventoryConditionFields(
        {QStringLiteral("입출고기간:"), QStringLiteral("입출고상품:"), QStringLiteral("입출고담당:"), QStringLiteral("입출고거래처:")});
    // The printout names the period and the items; the preview every condition.
    d.Conditions[2].Printed = PrintedLine::PreviewOnly;
    d.Conditions[3].Printed = PrintedLine::PreviewOnly;
    d.ConditionObjectName = kInventoryConditionObjectName;
    d.EmptyPreviewMessage = kNothingToPrintMessage;

    // The statement is only composed here, from the conditions of the moment. The receipt, issue
    // and ledger reports set Fill instead and write their rows into the store themselves.
    d.Statement = [](const ReportConditions& c) { return InventoryTrackStatement(StockConditionOf(c)); };
    movementTotals(d, {QStringLiteral("price"), QStringLiteral("quantityin"), QStringLiteral("quantityout")});
    itemRecord(d);
    return d;
}

// One builder for two reports. The side picks the right, the titles, the window name and the grid;
// issues also show and sum the sale amount and the profit, which receipts do not have.
TReportDescription InventoryTrackInOutReport(StockSide side)
{
    const bool in = side == StockSide::Receipts;
    TReportDescription d;
    d.RightId = in ? kInventoryTrackInRight : kInventoryTrackOutRight;
    d.Title = in ? QStringLiteral("입고명세서") : QStringLiteral("출고명세서");
    d.ObjectName = in ? QStringLiteral("frmInventoryTrackIn") : QStringLiteral("frmInventoryTrackOut");
    d.HelpContext = in ? 15001 : 15002;
    if (in)
        movementColumns(d, InventoryTrackInOutColumns(side), false, "입고일자",
                        {col("QuantityIn", "입고수량"), col("UnitPrice", "단가(원가)"), col("Price", "재고금액"),
                         col("BusiPartName", "입고처", 128), col("InChargeName", "입고담당", 128),
                         col("TransactId", "전표번호", 64, false)});
    else
        movementColumns(d, InventoryTrackInOutColumns(side), false, "출고일자",
                        {col("QuantityOut", "출고수량"), col("UnitPrice", "단가(원가)"), col("Price", "재고금액"),
                         col("SalePrice", "매출액"), col("Profit", "매출이익"), col("BusiPartName", "출고처", 128),
                         col("InChargeName", "출고담당", 128), col("saletype", "출고형태"),
                         col("TransactId", "전표번호", 64, false)});

    // The word for receipt or issue starts every condition caption, so "입고" gives "입고기간:" for the
    // period.
    const QString word = in ? QStringLiteral("입고") : QStringLiteral("출고");
    d.Conditions = InventoryConditionFields({word + QStringLiteral("기간:"), word + QStringLiteral("상품:"),
                                             word + QStringLiteral("담당:"), word + QStringLiteral("거래처:")});
    d.ConditionObjectName = kInventoryConditionObjectName;

    // The side is captured by value, because the lambda runs at each build, after this function
    // has returned.
    d.Fill = [side](ReportRowStore& store, const ReportConditions& c) {
        FillInventoryTrackInOut(store, side, StockConditionOf(c));
    };
    // Receipts sum price and quantityin; issues sum price, quantityout, saleprice and profit.
    QStringList sums = {QStringLiteral("price"), in ? QStringLiteral("quantityin") : QStringLiteral("quantityout")};
    if (!in)
        sums << QStringLiteral("saleprice") << QStringLiteral("profit");
    movementTotals(d, sums);
    itemRecord(d);
    return d;
}

// Stock per item over a period: earlier stock, received, issued and closing quantity, with the
// closing value at cost. It differs from the movement reports in taking its order from the
// statement and in tracing to another report instead of a voucher.
TReportDescription InventorySummaryReport()
{
    TReportDescription d;
    d.RightId = kInventorySummaryRight;
    d.Title = QStringLiteral("전체재고현황");
    d.ObjectName = QStringLiteral("frmInventorySummary");
    d.HelpContext = 15004;
    d.Columns = InventorySummaryColumns();
    // The closing value gets the same mark for a pending cost as the unit price of the movement
    // reports, steered by its own state column.
    MarkPendingCost(d.Columns, "p1", "p1state", CellTone::Red);
    {
        // The closing stock is red below the optimal stock (an empty optimal stock counts 0).
        const int optimal = ColumnIndex(d.Columns, "optimalstock"), q1 = ColumnIndex(d.Columns, "q1");
        // The comparison is strict: with an optimal stock of 10, a closing stock of 8 is red and
        // one of 10 stays plain. With an empty optimal stock, only a negative closing stock turns
        // red.
        columnOf(d.Columns, "q1").Tone = [optimal, q1](const ReportRowStore& store, int row) {
            return store.GetMoney(row, optimal) > store.GetMoney(row, q1) ? CellTone::Red : CellTone::Plain;
        };
    }
    PlaceInGrid(d, {col("Alias", "상품코드"),        col("ItemName", "품목명", 128), col("SubItemName", "규격", 128),
                    col("shortname", "상세규격", 128), col("q0", "이전재고"),        col("qin", "기간내입고"),
                    col("qout", "기간내출고"),        col("q1", "재고수량"),          col("p1", "재고금액(원가)"),
                    col("optimalstock", "적정재고")});

    // The period is field 0 and the items field 1, which the lines below adjust by index. The
    // display choice is appended after them, so it does not shift these positions.
    d.Conditions = InventoryConditionFields({QStringLiteral("입출고기간:"), QStringLiteral("입출고상품:")});
    d.Conditions[0].PrintCaption = QStringLiteral("날짜:");
    d.Conditions[0].StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kDate);
        return QStringLiteral("%1 부터 %2 까지").arg(DateToYmdStr(v.From), DateToYmdStr(v.To));
    };
    d.Conditions[1].PrintCaption = QStringLiteral("조회상품:");
    d.Conditions.push_back(SummaryTypeField(QStringLiteral("상품표시:")));
    d.ConditionTitle = QStringLiteral("재고현황");
    d.ConditionObjectName = kInventoryConditionObjectName;

    d.SortsByTitle = true;
    d.DefaultSortField = QStringLiteral("alias");
    // Sort field and direction are arguments of the statement, so the order arrives with the rows.
    // The display choice is an index cast straight to StockSummaryType, so the choices have to
    // stand in the order of that type's values.
    d.Statement = [](const ReportConditions& c) {
        const TConditionValue& date = c.Get(kDate);
        return InventorySummaryStatement(date.From, date.To, c.Get(kItem).Items, StockSummaryType(c.Get(kSummaryType).Choice),
                                         c.SortField, c.SortAscending);
    };
    d.LabelField = QStringLiteral("SubItemName");
    // The optimal stock is shown in the grid but is not among the summed fields.
    d.SumFields = {QStringLiteral("q0"), QStringLiteral("qin"), QStringLiteral("qout"), QStringLiteral("q1"),
                   QStringLiteral("p1")};
    // No date field is set, so there is nothing for day or month totals to break on and only the
    // cumulative row can be switched.
    d.Switches = {GrandTotalSwitch()};
    d.KeyField = QStringLiteral("itemid");
    // A row opens the movements of its item for the same period; the total row those of all items.
    d.Trace = [](const ReportRowStore& store, int row, const ReportConditions& c) {
        // The period comes from the conditions passed in, not from the row, which holds no dates.
        const TConditionValue& date = c.Get(kDate);
        // The total pass writes only sums and a caption to its rows, so on the total row the item
        // id read here is whatever an appended row starts with.
        ShowInventoryTrackForPeriod(store.Int(row, store.FieldIndex(QStringLiteral("itemid"))), date.From, date.To);
    };
    itemRecord(d);
    return d;
}

// Movements listed item after item, with the remaining quantity and value beside each one. The
// total pass compares neighbouring rows only, so the fill has to deliver the rows of an item
// together.
TReportDescription InventoryLedgerReport()
{
    TReportDescription d;
    d.RightId = kInventoryLedgerRight;
    d.Title = QStringLiteral("품목별입출고명세서");
    d.ObjectName = QStringLiteral("frmInventoryTrack2");
    d.HelpContext = 15003;
    movementColumns(d, InventoryLedgerColumns(), false, "입출고일자",
                    {col("QuantityIn", "입고수량"), col("QuantityOut", "출고수량"), col("quantitynet", "남은재고수량"),
                     col("UnitPrice", "단가(원가)"), col("Price", "재고증감액"), col("PriceNet", "남은재고금액"),
                     col("BusiPartName", "입출고처", 128), col("TransactId", "전표번호", 64, false)});

    d.Conditions = InventoryConditionFields({QStringLiteral("입출고기간:"), QStringLiteral("입출고상품:")});
    d.ConditionObjectName = kInventoryConditionObjectName;
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        const TConditionValue& date = c.Get(kDate);
        FillInventoryLedger(store, date.From, date.To, c.Get(kItem).Items);
    };
    // The remaining quantity and value are running balances, so they are left out of the sums;
    // adding balances up would give a meaningless figure.
    movementTotals(d, {QStringLiteral("price"), QStringLiteral("quantityin"), QStringLiteral("quantityout")});
    // Every item has its own day, month and cumulative rows.
    d.GroupKeyField = QStringLiteral("itemid");
    // When item 7 ends on 2 March and item 9 follows, the totals of 2 March, of March and the
    // cumulative row of item 7 are inserted first, and item 9 starts again from zero.
    d.TotalsPerGroup = true;
    // A brought-forward row that opens an item has to count as the change of item. Otherwise the
    // total pass would put it straight into the order, ahead of the totals of the item before it.
    d.BroughtForwardDated = true;
    // The first build follows the stored total switches.
    d.LayoutBeforeBuild = true;
    return d;
}

// Single receipts or issues of the other kinds, filtered by period, checked kinds, partners and
// items. Both sides share columns and conditions; the side changes the captions, the identifiers
// and the kinds offered.
TReportDescription OtherDetailReport(StockSide side)
{
    const bool in = side == StockSide::Receipts;
    const QString word = in ? QStringLiteral("입고") : QStringLiteral("출고");
    TReportDescription d;
    d.RightId = in ? kOtherInDetailRight : kOtherOutDetailRight;
    d.Title = in ? QStringLiteral("기타입고명세서") : QStringLiteral("기타출고명세서");
    d.ObjectName = in ? QStringLiteral("frmInvEtcInDetail") : QStringLiteral("frmInvEtcOutDetail");
    // Derived from ObjectName, which therefore has to be set before this line.
    d.ConditionObjectName = d.ObjectName + QStringLiteral("Condition");
    d.LayoutSerial = in ? 3 : 1;
    d.LayoutSerialOnClose = !in;
    d.HelpContext = in ? 16001 : 16003;
    d.Columns = OtherDetailColumns();
    PlaceInGrid(d, {col("TransactDate", in ? "입고일자" : "출고일자"),
                    col("BusiPartName", "업체명", 128),
                    col("ItemAlias", "상품코드", 64, false),
                    col("ItemName", "품목명", 128),
                    col("SubItemName", "규격", 128),
                    col("ShortName", "상세규격", 128),
                    col("StockUnit", "단위"),
                    col("Quantity", "수량"),
                    col("unitprice", "단가"),
                    col("supplyprice", "공급가액"),
                    col("tax", "세액"),
                    col("price", "합계금액"),
                    col("Cost", "원가"),
                    col("inouttype", in ? "입고구분" : "출고구분", 54),
                    col("TransactId", "전표번호", 64, false)});

    d.Conditions.push_back(MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), word + QStringLiteral("기간:")));
    for (int k = 0; k < 5; ++k) {
        // The appended number has to match the one kindTexts and otherKinds read back, so all
        // three loops run over the same five kinds.
        ConditionField kind = MakeCondition(ConditionKind::Check, kInoutType + QString::number(k + 1), OtherKindTexts(side)[k]);
        kind.WidgetName = QStringLiteral("eInoutType%1").arg(k + 1);
        // Only the first kind starts checked, so a report opened with its defaults already has a
        // kind and is not refused.
        kind.DefaultChecked = k == 0;
        // Two rows: kinds 1 to 3, then 4 and 5.
        kind.CheckColumn = k < 3 ? k : k - 3;
        // The first check box speaks for the whole row: it alone carries the row's caption and the
        // strip's text.
        if (k == 0) {
            kind.RowCaption = word + QStringLiteral("구분");
            // The strip names every kind chosen.
            kind.StripCaption = word + QStringLiteral("구분:");
            kind.StripText = [side](const ReportConditions& c) { return kindTexts(side, c); };
        }
        d.Conditions.push_back(kind);
    }
    ConditionField partners = MakeCondition(ConditionKind::Partners, kBp, QStringLiteral("거래처"), QStringLiteral("거래처:"));
    partners.AllText = QStringLiteral("(전체업체)");
    partners.OpenOnTyping = true;
    partners.RewritesTypedText = true;
    // Partners and items narrow the query, but unlike the period they are kept out of the printed
    // lines.
    partners.Printed = PrintedLine::Never;
    ConditionField items = MakeCondition(ConditionKind::Items, kItem, QStringLiteral("상품"), QStringLiteral("상품:"));
    items.AllText = QStringLiteral("(전체상품)");
    items.OpenOnTyping = true;
    items.RewritesTypedText = true;
    items.PickWithText = false;
    items.Printed = PrintedLine::Never;
    d.Conditions.push_back(partners);
    d.Conditions.push_back(items);
    // An empty result lets the report go ahead. With none of the five kinds checked, the message
    // is returned instead.
    d.Refusal = [word](const ReportConditions& c) {
        return otherKinds(c).Any() ? QString() : word + QStringLiteral("구분이 체크되지 않았습니다.");
    };

    d.Statement = [side](const ReportConditions& c) {
        const TConditionValue& date = c.Get(kDate);
        return OtherDetailStatement(side, otherKinds(c), date.From, date.To, c.Get(kBp).Partners, c.Get(kItem).Items);
    };
    d.LabelField = QStringLiteral("SubItemName");
    d.DateField = QStringLiteral("transactdate");
    // The unit price is not summed, since adding prices per unit over different rows would mean
    // nothing.
    d.SumFields = {QStringLiteral("quantity"), QStringLiteral("supplyprice"), QStringLiteral("tax"),
                   QStringLiteral("price"), QStringLiteral("cost")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("transactid");
    return d;
}

// Other receipts or issues added up per item. It asks for exactly one kind, where the detail
// report takes any mix of them, and it has no partner condition.
TReportDescription OtherSummaryReport(StockSide side)
{
    const bool in = side == StockSide::Receipts;
    const QString word = in ? QStringLiteral("입고") : QStringLiteral("출고");
    TReportDescription d;
    d.RightId = in ? kOtherInSummaryRight : kOtherOutSummaryRight;
    d.Title = in ? QStringLiteral("기타입고집계표") : QStringLiteral("기타출고집계표");
    d.ObjectName = in ? QStringLiteral("frmInvEtcInSummary") : QStringLiteral("frmInvEtcOutSummary");
    d.ConditionObjectName = d.ObjectName + QStringLiteral("Condition");
    d.LayoutSerial = 1;
    d.HelpContext = in ? 16002 : 16004;
    d.Columns = OtherSummaryColumns();
    PlaceInGrid(d, {col("ItemAlias", "상품코드", 64, false), col("ItemName", "품목명", 128),
                    col("SubItemName", "규격", 128),         col("ShortName", "상세규격", 128),
                    col("StockUnit", "단위"),               col("Quantity", "수량"),
                    col("supplyprice", "공급가액"),          col("tax", "세액"),
                    col("price", "합계금액"),                col("Cost", "원가")});

    d.Conditions.push_back(MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), word + QStringLiteral("기간:")));
    ConditionField items = MakeCondition(ConditionKind::Items, kItem, QStringLiteral("검색상품"), word + QStringLiteral("상품:"));
    items.AllText = QStringLiteral("(전체상품)");
    items.OpenOnTyping = true;
    items.PickWithText = false;
    d.Conditions.push_back(items);
    ConditionField kind = MakeCondition(ConditionKind::Choice, kInoutType, word + QStringLiteral("구분"), word + QStringLiteral("구분:"));
    // The position chosen in this list is later used as an index into OtherKindTexts for the same
    // side, so both have to come from the same call.
    kind.Choices = OtherKindTexts(side);
    kind.WidgetName = QStringLiteral("eInoutType");
    d.Conditions.push_back(kind);

    d.Statement = [side](const ReportConditions& c) {
        const TConditionValue& date = c.Get(kDate);
        // The statement takes the kind as its text, not its number. QStringList::value gives an
        // empty text for a position outside the list, where the index operator would not be
        // allowed.
        return OtherSummaryStatement(side, OtherKindTexts(side).value(c.Get(kInoutType).Choice), date.From, date.To,
                                     c.Get(kItem).Items);
    };
    d.LabelField = QStringLiteral("SubItemName");
    d.SumFields = {QStringLiteral("quantity"), QStringLiteral("supplyprice"), QStringLiteral("tax"),
                   QStringLiteral("price"), QStringLiteral("cost")};
    // The rows are sums per item without a date, so the cumulative row is the only total.
    d.Switches = {GrandTotalSwitch()};
    d.KeyField = QStringLiteral("itemid");
    // The rows trace nowhere.
    d.Traces = false;
    return d;
}

// Opens the movement report for one item over a given period, as the summary's trace does. It goes
// through OpenReport, so the movement report's own right decides whether a window appears.
TReportWindow* ShowInventoryTrackForPeriod(int64_t itemId, const QDate& dateFrom, const QDate& dateTo)
{
    const TReportDescription d = InventoryTrackReport();
    // RecordConditions fills in a complete set, dates included, so the period has to be put in
    // afterwards or it would be overwritten.
    ReportConditions c = RecordConditions(d, itemId);
    c[kDate].From = dateFrom;
    c[kDate].To = dateTo;
    return OpenReport(d, &c);
}

// Six builders make nine reports. What is registered is the maker, not a finished description, so
// a description can be made afresh when it is needed.
void RegisterStockReports()
{
    RegisterReport(InventoryTrackReport);
    // A maker takes no arguments, so the builders that need a side are wrapped in a lambda for
    // each side.
    RegisterReport([] { return InventoryTrackInOutReport(StockSide::Receipts); });
    RegisterReport([] { return InventoryTrackInOutReport(StockSide::Issues); });
    RegisterReport(InventorySummaryReport);
    RegisterReport(InventoryLedgerReport);
    RegisterReport([] { return OtherDetailReport(StockSide::Receipts); });
    RegisterReport([] { return OtherDetailReport(StockSide::Issues); });
    RegisterReport([] { return OtherSummaryReport(StockSide::Receipts); });
    RegisterReport([] { return OtherSummaryReport(StockSide::Issues); });
}
