/*
 * Fills a read-only grid with the result of one customer's last-sale query and remembers the
 * window's layout between openings. ShowLastSaleOfItems creates the window, lets Open read the
 * customer's name and rows, and shows it only if that went well. The first show event then loads
 * the layout, and closing saves it. The flag m_layoutLoaded ties the two together: a window that
 * was never shown saves nothing.
 */
#include "masters/LastSaleOfItems.h"

#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "masters/PriceRules.h"
#include "reports/common/ReportModel.h"
#include "reports/common/ReportQuery.h"
#include "shell/common/GridLayout.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used for the model in the constructor and again for the row store in Open; one definition keeps
// the two in agreement.
std::vector<ReportColumn> lastSaleColumns()
{
    return {{QStringLiteral("ItemId"), ColumnType::Integer, NumberFormat::Whole},
            {QStringLiteral("Alias"), ColumnType::Text},
            {QStringLiteral("ItemName"), ColumnType::Text},
            {QStringLiteral("SubItemName"), ColumnType::Text},
            {QStringLiteral("ShortName"), ColumnType::Text},
            {QStringLiteral("TransactDate"), ColumnType::Date},
            {QStringLiteral("Price"), ColumnType::Money},
            {QStringLiteral("Quantity"), ColumnType::Money}};
}

} // namespace

TfrmLastSaleOfItems::TfrmLastSaleOfItems(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLastSaleOfItems"));
    // Closing also deletes the window, so a pointer returned by ShowLastSaleOfItems must not be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps it a separate window even when a parent is given.
    setWindowFlag(Qt::Window);
    setWindowTitle(kLastSaleOfItemsCaption);
    resize(480, 350);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // A plain child widget does not paint its own background unless told to, and the strip colour
    // set below would not show.
    Panel1->setAutoFillBackground(true);
    QPalette strip = Panel1->palette();
    strip.setColor(QPalette::Window, DarkenColor(palette().color(QPalette::Button), 90));
    Panel1->setPalette(strip);
    auto* stripLayout = new QHBoxLayout(Panel1);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    stripLayout->addWidget(new QLabel(QStringLiteral("매출처:"), Panel1));
    lblCustomer = new QLabel(Panel1);
    lblCustomer->setObjectName(QStringLiteral("lblCustomer"));
    stripLayout->addWidget(lblCustomer);
    stripLayout->addStretch();
    layout->addWidget(Panel1);

    Data = new ReportModel(this);
    Data->SetColumns(lastSaleColumns());
    DataView = new QTableView(this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(Data);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->hide();
    DataView->setWordWrap(false);
    layout->addWidget(DataView, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    layout->addWidget(StatusBar);
}

// An unknown customer leaves the name empty. Errors pass through to the caller, which decides what
// becomes of the window.
void TfrmLastSaleOfItems::Open(int64_t customerId)
{
    CustomerId = customerId;
    lblCustomer->setText(
        QueryStringDef(TSQLStatement("select shortname from busipart where pkid=:pkid:").SetInt64("pkid", customerId),
                       QString()));
    auto store = std::make_shared<ReportRowStore>(lastSaleColumns());
    DataSet rows = OpenDataSet(LastSaleOfItemsStatement(customerId));
    AppendQueryRows(*store, rows);
    // Maps each shown position to a row of the store. Three rows give 0, 1, 2, so the query's own
    // order is kept.
    std::vector<uint32_t> order(size_t(store->RowCount()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = uint32_t(i);
    Data->SetRows(store, std::move(order));
    if (Data->rowCount() > 0)
        DataView->setCurrentIndex(Data->index(0, 0));
}

void TfrmLastSaleOfItems::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events can come again during a window's life; the flag lets the layout load once and
    // not undo what the user has since changed.
    if (!m_layoutLoaded) {
        m_layoutLoaded = true;
        RunGuarded([this] { loadLayout(); });
    }
}

void TfrmLastSaleOfItems::loadLayout()
{
    const bool stored = IniFile(LayoutFileName()).ValueExists(kLastSaleOfItemsSection, QStringLiteral("Width"));
    // The lists run in parallel: the third entries make TransactDate a visible column titled
    // "최종일자" with width 64.
    LoadGridLayout(kLastSaleOfItemsSection, this, DataView,
                   {QStringLiteral("ItemName"), QStringLiteral("SubItemName"), QStringLiteral("TransactDate"),
                    QStringLiteral("Price"), QStringLiteral("Quantity")},
                   {QStringLiteral("품목명"), QStringLiteral("규격"), QStringLiteral("최종일자"),
                    QStringLiteral("최종단가"), QStringLiteral("최종수량")},
                   {128, 128, 64, 64, 64}, {true, true, true, true, true});
    if (!stored) {
        // First opening: the window's own size, centred on the screen.
        resize(480, 350);
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            // On an area 1920 by 1040 at the origin, a window of 480 by 350 goes to 720, 345.
            // Adding the area's own corner keeps it on its screen when that does not begin at 0.
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
}

void TfrmLastSaleOfItems::closeEvent(QCloseEvent* event)
{
    // The result of RunGuarded is not used, so a layout that cannot be saved does not keep the
    // window open.
    if (m_layoutLoaded)
        RunGuarded([this] { SaveGridLayout(kLastSaleOfItemsSection, this, DataView); });
    event->accept();
}

TfrmLastSaleOfItems* ShowLastSaleOfItems(int64_t customerId)
{
    auto* window = new TfrmLastSaleOfItems();
    if (!RunGuarded([&] { window->Open(customerId); })) {
        // A window never shown gets no close event that would delete it, so it is deleted here.
        delete window;
        return nullptr;
    }
    window->show();
    return window;
}
