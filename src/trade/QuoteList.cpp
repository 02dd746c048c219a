/*
 * Lists the quotations of a period and customer-code range and runs the commands that work on
 * them. QuoteDetailReport describes the columns, conditions and statement to the base window, and
 * TfrmQuoteDetail adds its actions to that window's menus and toolbar. Apart from adding a new
 * quotation, each command starts from CurrentQuoteNo and does nothing when it comes back empty.
 * Adding, editing and a successful delete run the report again, and editing then looks its
 * quotation up by number in the rebuilt rows.
 */
#include "trade/QuoteList.h"

#include "trade/QuoteEditor.h"
#include "trade/QuotePreview.h"
#include "trade/SaleEditor.h"

#include "reports/trade/SaleDetail.h"
#include "reports/trade/TradeReportFields.h"
#include "shell/common/MessageNotifier.h"

#include "data/Common.h"
#include "data/DeletedRows.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

namespace {

// The key of the customer range. The condition field, the statement and RunConditionDialog have to
// use the same one, or the chosen range would not reach the query.
const QString kCustomerField = QStringLiteral("Customer");

// Builds the list query from the conditions. The left join keeps a quotation in the result even
// when no busipart row matches its customerid.
TSQLStatement quoteStatement(const ReportConditions& c)
{
    const TConditionValue& period = c.Get(kDateField);
    TSQLStatement sql;
    // The aliases are the column names that QuoteDetailReport lists and that CurrentQuoteNo looks
    // up, so renaming one means changing it there too.
    sql.Add("select a.quoteno as quoteno, a.entered as entered, a.customerid as customerid,")
        .Add(QStringLiteral("  b.alias as customeralias, %1 as customername, a.quotevalidity as quotevalidity,")
                 .arg(StoredNameWhereGone("b", "shortname", "a.customername")))
        .Add("  a.paycondition as paycondition, a.deliverydate as deliverydate, a.deliveryplace as deliveryplace,")
        .Add("  a.quotecondition as quotecondition, a.supplyprice as supplyprice, a.tax as tax, a.amount as amount")
        .Add("from quote a left join busipart b on a.customerid=b.pkid")
        .Add("where (a.entered >= :datefrom: and a.entered <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(period.From))
        .SetString("dateto", DateToYmdStr(period.To));
    // The range goes on after the where clause and before the ordering; moving this call would put
    // its condition in the wrong place in the statement.
    AddPartnerRange(sql, QStringLiteral("b.alias"), QStringLiteral("customer"), c.Get(kCustomerField).Partners);
    sql.Add("order by a.quoteno");
    return sql;
}

// Finds a top-level menu by its exact title, so the actions join a menu that is already there. A
// title differing in a single character, a mnemonic mark included, makes a second menu at the end
// of the bar.
QMenu* topMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return bar->addMenu(title);
}

} // namespace

// The list opens with kQuoteListRight (210102), which is separate from the right for entering
// quotations (210101).
TReportDescription QuoteDetailReport()
{
    TReportDescription d;
    d.RightId = kQuoteListRight;
    d.Title = QStringLiteral("견적현황");
    d.ObjectName = QStringLiteral("frmQuoteDetail");
    d.HelpContext = 190102;
    d.Columns = {TextColumn("quoteno").Shown("견적번호"),
                 TextColumn("entered", 10).Shown("견적일자"),
                 IntegerColumn("customerid"),
                 TextColumn("customeralias").Shown("거래처코드"),
                 TextColumn("customername").Shown("거래처명", 96),
                 TextColumn("quotevalidity").Shown("유효일", 128),
                 TextColumn("paycondition").Shown("결제조건", 128),
                 TextColumn("deliverydate").Shown("납기일", 128),
                 TextColumn("deliveryplace").Shown("납기장소", 128),
                 TextColumn("quotecondition").Shown("견적조건", 128),
                 MoneyColumn("supplyprice").Shown("공급가액", 96),
                 MoneyColumn("tax").Shown("세액", 96),
                 MoneyColumn("amount", NumberFormat::Amount).Shown("합계금액", 96)};
    d.Conditions = {PeriodField(QStringLiteral("조회기간:")),
                    PartnerRangeField(kCustomerField, PartnerRole::Customer, QStringLiteral("거래처:"))};
    d.Statement = quoteStatement;
    d.KeyField = QStringLiteral("quoteno");
    return d;
}

// The body works on the menu bar, actPrinterSetup, actTrackSource and DataView, so the base
// constructor must have made them first.
TfrmQuoteDetail::TfrmQuoteDetail() : TReportWindow(QuoteDetailReport())
{
    // The window is the parent of the actions and deletes them; the object name lets them be found
    // by name.
    auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actNew = action("actNew", QStringLiteral("새 견적 추가"));
    actEdit = action("actEdit", QStringLiteral("수정"));
    actDelete = action("actDelete", QStringLiteral("삭제"));
    actQuoteToSale = action("actQuoteToSale", QStringLiteral("매출처리"));
    actPrintQuote = action("actPrintQuote", QStringLiteral("견적인쇄"));
    // A row opens its quotation in the editor, not a voucher.
    actTrackSource->setVisible(false);

    QMenu* file = topMenu(menuBar(), QStringLiteral("파일"));
    // Places printing just ahead of the printer setup. If actPrinterSetup were not in this menu,
    // Qt would append the action instead.
    file->insertAction(actPrinterSetup, actPrintQuote);
    QMenu* edit = topMenu(menuBar(), QStringLiteral("편집"));
    edit->addSeparator();
    for (QAction* a : {actNew, actEdit, actDelete, actQuoteToSale})
        edit->addAction(a);
    // The toolbar is looked up by object name; without one, the commands remain reachable through
    // the menus. Menu and toolbar share the same QAction objects, so a change of state or text
    // shows in both.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        bar->addSeparator();
        for (QAction* a : {actNew, actEdit, actDelete, actQuoteToSale, actPrintQuote})
            bar->addAction(a);
    }
    // Each slot runs guarded, because an exception from the database must not escape into Qt's
    // event loop.
    connect(actNew, &QAction::triggered, this, [this] { RunGuarded([this] { NewQuoteExecute(); }); });
    connect(actEdit, &QAction::triggered, this, [this] { RunGuarded([this] { EditQuoteExecute(); }); });
    connect(actDelete, &QAction::triggered, this, [this] { RunGuarded([this] { DeleteQuoteExecute(); }); });
    connect(actQuoteToSale, &QAction::triggered, this, [this] { RunGuarded([this] { QuoteToSaleExecute(); }); });
    connect(actPrintQuote, &QAction::triggered, this, [this] { RunGuarded([this] { PrintQuoteExecute(); }); });
    DataView->installEventFilter(this);
}

// Reads the number through CurrentStoreRow, since a row of the view is not assumed to be the same
// row in the store. No current row or no store gives an empty string.
QString TfrmQuoteDetail::CurrentQuoteNo() const
{
    const int row = CurrentStoreRow();
    const ReportRowStore* store = Data->Store();
    if (row < 0 || !store)
        return QString();
    return store->Text(row, store->FieldIndex(QStringLiteral("quoteno")));
}

// Makes each view row current in turn, because CurrentStoreRow answers only for the current row.
// With A, B and C listed and B wanted, r=0 fails, r=1 matches and found becomes 1.
void TfrmQuoteDetail::SelectQuote(const QString& quoteNo)
{
    if (Data->rowCount() == 0)
        return;
    const int column = Data->Store()->FieldIndex(QStringLiteral("quoteno"));
    int found = 0;
    for (int r = 0; r < Data->rowCount(); ++r) {
        DataView->setCurrentIndex(Data->index(r, 0));
        if (Data->Store()->Text(CurrentStoreRow(), column) == quoteNo) {
            found = r;
            break;
        }
    }
    // After a miss the loop has left the last row current; found is still 0, so this goes back to
    // the first row.
    DataView->setCurrentIndex(Data->index(found, 0));
}

// Both references point into Conditions, and they are written only after the dialog is accepted,
// so cancelling keeps the previous period and range.
bool TfrmQuoteDetail::RunConditionDialog()
{
    TConditionValue& period = Conditions[kDateField];
    TConditionValue& customers = Conditions[kCustomerField];
    TfrmSaleDetailCondition dialog(SaleDetailConditionValues(period.From, period.To, customers.Partners), this);
    dialog.setWindowTitle(Description().Title);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    period.From = dialog.DateFrom();
    period.To = dialog.DateTo();
    customers.Partners = dialog.Customers();
    return true;
}

// The row passed in is not used; the edit works on the current row.
void TfrmQuoteDetail::TrackSource(int)
{
    EditQuoteExecute();
}

// Runs the report again even when nothing was stored, and does not look for the new quotation in
// it.
void TfrmQuoteDetail::NewQuoteExecute()
{
    NewQuote(this);
    BuildReport();
}

// The number is taken before the rebuild, which replaces the rows. The inner guard stops a failure
// of EditQuote here; left to the slot's outer guard, it would skip the rebuild and the
// reselection.
void TfrmQuoteDetail::EditQuoteExecute()
{
    const QString no = CurrentQuoteNo();
    if (no.isEmpty())
        return;
    // A quotation deleted meanwhile is said so, and the list drops it.
    RunGuarded([&] { EditQuote(no, this); });
    BuildReport();
    SelectQuote(no);
}

// Rebuilds only when DeleteQuote reports a deletion, so a refusal keeps the list and its current
// row.
void TfrmQuoteDetail::DeleteQuoteExecute()
{
    const QString no = CurrentQuoteNo();
    if (no.isEmpty())
        return;
    if (DeleteQuote(no, this))
        BuildReport();
}

void TfrmQuoteDetail::QuoteToSaleExecute()
{
    const QString no = CurrentQuoteNo();
    if (!no.isEmpty())
        ShowSaleEditorFromQuote(no);
}

// Only the number is passed on; the preview loads the quotation itself instead of using the list's
// values.
void TfrmQuoteDetail::PrintQuoteExecute()
{
    const QString no = CurrentQuoteNo();
    if (!no.isEmpty())
        ShowQuotePreview(no, this);
}

// Sees the table's keys before the table does, and returning true keeps them from it. Triggering
// the actions takes the same guarded path as the menu. Modifiers are not checked, so Ctrl+Enter
// edits as well.
bool TfrmQuoteDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            actNew->trigger();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actEdit->trigger();
            return true;
        }
        if (key == Qt::Key_Delete) {
            actDelete->trigger();
            return true;
        }
    }
    return TReportWindow::eventFilter(watched, event);
}

TfrmQuoteDetail* ShowQuoteDetail()
{
    return OpenReportWindow<TfrmQuoteDetail>(kQuoteListRight, [](TfrmQuoteDetail&) {});
}
