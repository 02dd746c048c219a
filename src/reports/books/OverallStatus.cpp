/*
 * Shows one window of summary figures for a chosen period, with cash, receivables, payables, stock
 * and profit, and lays the same figures out as one printed page. The constructor creates the
 * labels under string names, BuildReport reads a TOverallStatus, and showStatus writes it into
 * those labels and six lists by name, so the names on both sides must match. The last successful
 * status is kept in m_status, and both preview and printing draw from it without reading again.
 * List lines are texts with tab-separated parts, which the delegate splits again to draw and
 * StatusList to measure. After the first successful build the window grows once to fit the names
 * it has just received.
 */
#include "reports/books/OverallStatus.h"

#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "reports/common/ReportWindow.h"
#include "shell/common/GridLayout.h"
#include "shell/print/FittedText.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"
#include "shell/print/PrintSetup.h"
#include "shell/ProgressDlg.h"
#include "shell/Targets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLocale>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The delegate's row height and the lists' height limits both come from here, so a list sized for
// four lines really shows four whole ones.
int StatusListLineHeight(const QFontMetrics& metrics)
{
    return metrics.height() + 6;
}

namespace {

// The pixels a list line takes around its texts, and the least gap between name and amounts.
constexpr int kLineMarginLeft = 3;
// The two margins and the name gap enter both the drawing and StatusList::neededWidth. They must
// stay shared, or a list given the width it asked for would still shorten its longest name.
constexpr int kLineMarginRight = 4;
constexpr int kNameGap = 8;

} // namespace

// Drops one character at a time from the end until the name, the gap and the amounts fit. With 10
// pixels for each character and the ellipsis, amounts of 40 and a space of 90, "ABCDE" needs 98,
// "ABCD…" also 98, and "ABC…" 88, which is returned. A name that fits comes back unchanged.
QString FitListName(const QString& name, const std::function<int(const QString&)>& width, int amountWidth, int space)
{
    QString shown = name;
    QString cut = name;
    // Ends at the latest when cut is empty; shown is then the ellipsis alone, which has not yet
    // been measured.
    while (!cut.isEmpty() && width(shown) + amountWidth + kNameGap > space) {
        cut.chop(1);
        shown = cut + QStringLiteral("…");
    }
    // Measures that lone ellipsis: if even it has no room beside the amounts, the name is left out
    // altogether.
    return cut.isEmpty() && width(shown) + amountWidth + kNameGap > space ? QString() : shown;
}

namespace {

// A list line "name TAB amount [TAB change]": the width its amounts take at the right; in the
// middle lists the amount stands before a column wide enough for the change (99 pixels as
// drawn, or what the change needs).
int amountsWidth(const QStringList& parts, const QFontMetrics& fm, bool middle)
{
    constexpr int gap = 10;
    // A line with a name and nothing else has no amounts, so it takes no width at the right.
    const QString last = parts.size() > 1 ? parts.last() : QString();
    // With an amount of 80 pixels, a change of 60 needs 70 and gets the 99-pixel column, giving
    // 179 in all; a change of 120 needs 130, giving 210. Short changes thus leave the amounts of
    // different lines aligned.
    if (middle && parts.size() > 2)
        return std::max(99, fm.horizontalAdvance(last) + gap) + fm.horizontalAdvance(parts[1]);
    return fm.horizontalAdvance(last);
}

// Draws a list line in one text line: the name at the left, shortened with "…" to what the
// amounts leave, the amounts whole at the right.
class StatusListDelegate : public QStyledItemDelegate
{
public:
    StatusListDelegate(bool middle, QObject* parent) : QStyledItemDelegate(parent), m_middle(middle) {}

    // Asks for height but no width; the wish for width is made once for the whole list, in
    // StatusList::sizeHint.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {0, StatusListLineHeight(option.fontMetrics)};
    }

    // Draws everything itself without calling the base class. Background and text use the plain
    // palette colours, so a selected line looks like the others.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList parts = index.data().toString().split(QLatin1Char('\t'));
        p->save();
        p->fillRect(option.rect, option.palette.base());
        p->setPen(option.palette.color(QPalette::Text));
        const QRect r = option.rect.adjusted(kLineMarginLeft, 0, -kLineMarginRight, 0);
        const QFontMetrics& fm = option.fontMetrics;
        auto width = [&fm](const QString& t) { return fm.horizontalAdvance(t); };
        const int align = Qt::AlignVCenter | Qt::TextSingleLine;
        const int amounts = amountsWidth(parts, fm, m_middle);
        // Taking the amount's own width off the total gives back the change column. In an inner
        // width of 300 with an amount of 80 and a total of 179, that column is 99, so the amount
        // ends at 201 and the change at 300.
        if (m_middle && parts.size() > 2) {
            const int changeColumn = amounts - width(parts[1]);
            p->drawText(QRect(r.left(), r.top(), r.width() - changeColumn, r.height()), align | Qt::AlignRight, parts[1]);
        }
        if (parts.size() > 1)
            p->drawText(r, align | Qt::AlignRight, parts.last());
        // value(0) gives an empty string for a missing part. The fitting gets the same total width
        // that placed the amounts, so the name cannot run into them.
        p->drawText(r, align | Qt::AlignLeft, FitListName(parts.value(0), width, amounts, r.width()));
        p->restore();
    }

private:
    bool m_middle;
};

// A status list that asks for the width its longest line needs whole, so the window's first
// size gives the names their room; a window narrower than that shortens them.
class StatusList : public QListWidget
{
public:
    StatusList(bool middle, QWidget* parent) : QListWidget(parent), m_middle(middle) {}

    // Never asks for less than an ordinary list would. The answer depends on the current items, so
    // the layouts must be told after a refill, as showStatus does with updateGeometry.
    QSize sizeHint() const override
    {
        const QSize base = QListWidget::sizeHint();
        return {std::max(base.width(), neededWidth()), base.height()};
    }

private:
    // Measures each line the way the delegate draws it, but with the full name, and takes the
    // widest.
    int neededWidth() const
    {
        const QFontMetrics fm = fontMetrics();
        int widest = 0;
        for (int i = 0; i < count(); ++i) {
            const QStringList parts = item(i)->text().split(QLatin1Char('\t'));
            widest = std::max(widest, fm.horizontalAdvance(parts.value(0)) + kNameGap + amountsWidth(parts, fm, m_middle));
        }
        // Each item adds at least the name gap, so zero means the list is empty and the base width
        // is enough.
        if (widest == 0)
            return 0;
        // The text width is what the delegate gets inside its margins; the frame stands on both
        // sides outside them.
        int width = widest + kLineMarginLeft + kLineMarginRight + 2 * frameWidth();
        // More lines than the least height shows bring the vertical scroll bar.
        if (count() > 4)
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return width;
    }

    bool m_middle;
};

// Creates a right-aligned label showing 0 until the first build and enters it in the table that
// Figure reads. Names must be unique, since a second insert under one name would replace the first
// label, which would then never be filled.
QLabel* value(QWidget* parent, const QString& name, QHash<QString, QLabel*>& figures)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures.insert(name, label);
    return label;
}

// Makes a list whose drawing and measuring share the same middle flag. Passing different flags to
// the list and its delegate would make the wanted width disagree with what is drawn.
QListWidget* list(QWidget* parent, const QString& name, bool middle)
{
    auto* l = new StatusList(middle, parent);
    l->setObjectName(name);
    // A view does not take ownership of its delegate, so the list is made its parent and deletes
    // it.
    l->setItemDelegate(new StatusListDelegate(middle, l));
    l->setUniformItemSizes(true);
    // A line never runs past the border: the name gives way, the amounts stay whole.
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Between four and five lines stay visible. With a font height of 14, a line is 20 pixels, so
    // the list is 80 to 100 high plus its frame. The scroll bar allowance in neededWidth, for more
    // than four items, follows from the lower limit.
    l->setMinimumHeight(StatusListLineHeight(l->fontMetrics()) * 4 + 2 * l->frameWidth());
    l->setMaximumHeight(StatusListLineHeight(l->fontMetrics()) * 5 + 2 * l->frameWidth());
    return l;
}

// Besides being the caption, this is the section name in the layout file, so changing it makes the
// stored window place unfindable.
const QString kTitle = QStringLiteral("종합업무현황");

} // namespace

// Builds the whole window with zero figures and restores its place, but reads no data; BuildReport
// has to be called afterwards.
TfrmOverallSummary::TfrmOverallSummary(QWidget* parent) : QMainWindow(parent)
{
    InstallPrintFonts();
    setObjectName(QStringLiteral("frmOverallSummary"));
    // Closing deletes the window, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("%1 - %2").arg(kTitle, CompanyLegalName));
    // Until the user picks a period, both ends are today.
    DateFrom = DateTo = QDate::currentDate();

    auto action = [this](const char* name, const char* text) {
        auto* a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actChangeCondition = action("actChangeCondition", "검색조건입력");
    actPrint = action("actPrint", "인쇄(&P)");
    actPreview = action("actPreview", "미리보기");
    actRefresh = action("actRefresh", "새로고침");
    actPrinterSetup = action("actPrinterSetup", "인쇄설정");
    actWindowClose = action("actWindowClose", "닫기(&C)");
    connect(actChangeCondition, &QAction::triggered, this, [this] { actChangeConditionExecute(); });
    connect(actPrint, &QAction::triggered, this, [this] { PrintSummaryPage(false); });
    connect(actPreview, &QAction::triggered, this, [this] { PrintSummaryPage(true); });
    connect(actRefresh, &QAction::triggered, this, [this] { BuildReport(); });
    connect(actPrinterSetup, &QAction::triggered, this, [this] { ExecutePrinterSetup(this); });
    connect(actWindowClose, &QAction::triggered, this, &QWidget::close);
    QMenu* file = menuBar()->addMenu(QStringLiteral("파일"));
    file->addAction(actPrint);
    file->addAction(actPreview);
    file->addAction(actPrinterSetup);
    file->addSeparator();
    file->addAction(actWindowClose);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("편집"));
    edit->addAction(actChangeCondition);
    edit->addSeparator();
    edit->addAction(actRefresh);
    // The report windows' view menu; a page of figures has no columns or total rows to switch.
    QMenu* view = menuBar()->addMenu(QStringLiteral("보기"));
    view->setObjectName(QStringLiteral("N2"));
    view->addMenu(QStringLiteral("표시할 내용"))->setEnabled(false);
    QMenu* totals = view->addMenu(QStringLiteral("집계표시"));
    for (const char* caption : {"일계표시", "월계표시", "누계표시"})
        totals->addAction(QString::fromUtf8(caption))->setEnabled(false);
    SetHelpContext(this, kOverallSummaryHelp);
    AddHelpMenu(menuBar(), this);
    AddReportToolBar(this, actChangeCondition, actPreview, actRefresh);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* strip = MakeReportStrip(central, QStringLiteral("검색결과 -"));
    strip->setObjectName(QStringLiteral("Panel2"));
    // The cast is unchecked: the strip's layout must be a QHBoxLayout, because the labels and the
    // stretch are appended to that row.
    auto* stripRow = static_cast<QHBoxLayout*>(strip->layout());
    auto* caption = new QLabel(QStringLiteral("검색기간:"), strip);
    caption->setStyleSheet(QStringLiteral("color: maroon;"));
    stripRow->addWidget(caption);
    lblDate = new QLabel(strip);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    stripRow->addWidget(lblDate);
    stripRow->addStretch();
    outer->addWidget(strip);

    auto* body = new QWidget(central);
    // The positions at the left and the period summary at the right, each in a grid of its own:
    // the positions' lists are taller than a row, and the summary's rows would stand apart by
    // their height in a shared grid.
    auto* columns = new QHBoxLayout(body);
    // Six columns: the earlier position starts at column 0 and the later one at column 3, where
    // the third column holds the change.
    auto* positions = new QGridLayout;
    columns->addLayout(positions, 6);
    columns->addSpacing(12);
    auto* summary = new QGridLayout;
    columns->addLayout(summary, 4);
    outer->addWidget(body, 1);
    QHash<QString, QLabel*>& figures = m_figures;
    // Both caption helpers take the grid as an argument, since the positions and the summary are
    // filled through the same code.
    auto header = [&](QGridLayout* grid, const QString& text, int row, int column) {
        auto* l = new QLabel(text, body);
        l->setStyleSheet(QStringLiteral("background:#404040;color:white;font-weight:bold;padding:2px;"));
        grid->addWidget(l, row, column);
    };
    auto caption2 = [&](QGridLayout* grid, const QString& text, int row, int column) {
        grid->addWidget(new QLabel(text, body), row, column);
    };
    // The two position columns: before (suffix "0") and at the end, with the change beside it.
    for (int side = 0; side < 2; ++side) {
        // The suffix keeps the two sides apart in the figure table: "Cash0" is the earlier value
        // and "Cash" the later one.
        const QString s = side == 0 ? QStringLiteral("0") : QString();
        const int c = side == 0 ? 0 : 3;
        caption2(positions, side == 0 ? QStringLiteral("전일현황") : QStringLiteral("금일현황"), 0, c);
        // Adds a caption and its figure, and on the later side a change figure with "d" in front.
        // For "Cash" the two passes together register Cash0, Cash and dCash, the names showStatus
        // writes to.
        auto figureRow = [&](const QString& text, const QString& name, int row, bool head) {
            if (head)
                header(positions, text, row, c);
            else
                caption2(positions, text, row, c);
            positions->addWidget(value(body, name + s, figures), row, c + 1);
            if (side == 1)
                positions->addWidget(value(body, QStringLiteral("d") + name, figures), row, c + 2);
        };
        figureRow(QStringLiteral("현금/예금"), QStringLiteral("CashAll"), 1, true);
        // The member pointer is set while the list is being placed. The list spans the columns its
        // side uses: two at the left, three at the right.
        positions->addWidget(side == 0 ? (CashEqvDetail0 = list(body, QStringLiteral("CashEqvDetail0"), false))
                                       : (CashEqvDetail = list(body, QStringLiteral("CashEqvDetail"), true)),
                             2, c, 1, side == 0 ? 2 : 3);
        figureRow(QStringLiteral("- 현금"), QStringLiteral("Cash"), 3, false);
        figureRow(QStringLiteral("- 예금"), QStringLiteral("CashEqv"), 4, false);
        figureRow(QStringLiteral("채권/채무"), QStringLiteral("ReceivePayBalance"), 5, true);
        positions->addWidget(side == 0 ? (ReceivableDetail0 = list(body, QStringLiteral("ReceivableDetail0"), false))
                                       : (ReceivableDetail = list(body, QStringLiteral("ReceivableDetail"), true)),
                             6, c, 1, side == 0 ? 2 : 3);
        figureRow(QStringLiteral("- 채권"), QStringLiteral("ReceivableTotal"), 7, false);
        figureRow(QStringLiteral("- 채무"), QStringLiteral("PayableTotal"), 8, false);
        positions->addWidget(side == 0 ? (PayableDetail0 = list(body, QStringLiteral("PayableDetail0"), false))
                                       : (PayableDetail = list(body, QStringLiteral("PayableDetail"), true)),
                             9, c, 1, side == 0 ? 2 : 3);
        figureRow(QStringLiteral("재고"), QStringLiteral("Inventory"), 10, true);
        figureRow(QStringLiteral("- 상품재고"), QStringLiteral("MInventory"), 11, false);
        // This caption contains a date, so it is left empty here; BuildReport finds it by object
        // name, SubTitle0 or SubTitle.
        auto* sub = new QLabel(body);
        sub->setObjectName(QStringLiteral("SubTitle") + s);
        positions->addWidget(sub, 12, c);
        positions->addWidget(value(body, QStringLiteral("EffectiveValue") + s, figures), 12, c + 1);
        if (side == 1)
            positions->addWidget(value(body, QStringLiteral("dEffectiveValue"), figures), 12, c + 2);
    }
    // The period summary: before, within, to date.
    caption2(summary, QStringLiteral("기간내 업무 요약"), 0, 0);
    caption2(summary, QStringLiteral("[전일누계]"), 0, 1);
    caption2(summary, QStringLiteral("[기간내 합계]"), 0, 2);
    caption2(summary, QStringLiteral("[금일누계]"), 0, 3);
    // One block of three rows: names[0] belongs to the title row, and names[1] and names[2] to the
    // two captions below it.
    struct Box
    {
        const char* title;
        const char* names[3];
        const char* captions[2];
    };
    // A star marks a figure that already has a row of its own in another block and is repeated
    // here as a component.
    const Box boxes[] = {
        {"매출이익", {"GrossProfit", "SalesRevenue", "CostOfSales"}, {"- 매출액", "- 매출원가"}},
        {"수금/지급", {"ReceivePay", "Receive", "Pay"}, {"- 수금액", "- 지급액"}},
        {"비용/수익", {"IncomeExpenseBalance", "Expense", "Income"}, {"- 비용", "- 수익"}},
        {"재고입출고", {"Inv", "InvPurchase", "InvSale"}, {"- 입고", "- 출고"}},
        {"순이익", {"NetIncome", "GrossProfit*", "IncomeExpenseBalance*"}, {"- 매출이익", "- 비용/수익"}},
        {"기타채권채무", {"ReceivePay2", "Receive2", "Pay2"}, {"- 기타채권", "- 기타채무"}},
    };
    int row = 1;
    for (const Box& b : boxes) {
        for (int i = 0; i < 3; ++i) {
            QString base = QString::fromLatin1(b.names[i]);
            // The repeated row needs its own labels, so the star becomes the suffix "_1".
            // "GrossProfit*" gives GrossProfitTotal0_1, GrossProfit_1 and GrossProfitTotal_1, and
            // showStatus fills both sets from the same span.
            const bool repeat = base.endsWith(QLatin1Char('*'));
            base.remove(QLatin1Char('*'));
            if (i == 0)
                header(summary, QString::fromUtf8(b.title), row, 0);
            else
                caption2(summary, QString::fromUtf8(b.captions[i - 1]), row, 0);
            const QString suffix = repeat ? QStringLiteral("_1") : QString();
            summary->addWidget(value(body, base + QStringLiteral("Total0") + suffix, figures), row, 1);
            summary->addWidget(value(body, base + suffix, figures), row, 2);
            summary->addWidget(value(body, base + QStringLiteral("Total") + suffix, figures), row, 3);
            ++row;
        }
    }
    // After six blocks of three rows, row is 19, an empty row that takes the spare height and
    // keeps the figures together at the top.
    summary->setRowStretch(row, 1);
    setCentralWidget(central);
    statusBar();
    // Only the place is stored: the window opens at what its figures need, within the screen.
    resize(sizeHint().expandedTo(QSize(792, 531)));
    // First centres the window within nine tenths of the usable screen, for example at most 1728
    // by 936 on 1920 by 1040. A stored place replaces the centring below.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        resize(size().boundedTo(area.size() * 9 / 10));
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Only the place is kept, not the size.
    const IniFile ini(LayoutFileName());
    // The presence of Top stands for the whole stored place. The flag is kept because
    // growToFigures must later respect that place instead of centring again.
    m_placeStored = ini.ValueExists(kTitle, QStringLiteral("Top"));
    if (m_placeStored)
        move(ini.ReadInteger(kTitle, QStringLiteral("Left"), x()), ini.ReadInteger(kTitle, QStringLiteral("Top"), y()));
    // Applied after size and place, so these remain the geometry the window returns to when it is
    // no longer maximized.
    if (ini.ReadBool(kTitle, QStringLiteral("Maximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Returns null for a name that was never registered. showStatus uses the result unchecked, so
// every name it writes must have been created in the constructor.
QLabel* TfrmOverallSummary::Figure(const QString& name) const
{
    return m_figures.value(name);
}

// Returns whether reading and showing succeeded. When the read fails, the figures on screen and
// m_status stay those of the last successful build.
bool TfrmOverallSummary::BuildReport()
{
    lblDate->setText(PeriodText(DateFrom, DateTo));
    findChild<QLabel*>(QStringLiteral("SubTitle0"))
        ->setText(QStringLiteral("%1 이전 종합지수").arg(DateFrom.toString(QStringLiteral("yyyy-MM-dd"))));
    findChild<QLabel*>(QStringLiteral("SubTitle"))
        ->setText(QStringLiteral("%1 현재 종합지수").arg(DateTo.toString(QStringLiteral("yyyy-MM-dd"))));
    statusBar()->showMessage(kBuildingStatus);
    // Lets the new captions and status text be painted before the long read, while leaving out
    // user input so that a click cannot start a second build inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TModallessDlg wait;
    wait.Show(QStringLiteral("종합업무현황"), QStringLiteral("보고서를 작성하는 중입니다.\n잠시만 기다려 주십시오."));
    TBusyCursor busy;
    const bool ok = RunGuarded([this, &wait] {
        // The wait window goes before any message about a failed read.
        TOverallStatus s = [&] {
            // The exception is passed on after the wait window is closed, so RunGuarded still
            // learns of the failure and ok becomes false.
            try {
                return ReadOverallStatus(DateFrom, DateTo, StockValueIncludeTax == 1);
            } catch (...) {
                wait.Close();
                throw;
            }
        }();
        wait.Close();
        // Must come before the move, which leaves s without its contents. It also means m_status
        // changes only once the figures have been shown.
        showStatus(s);
        m_status = std::move(s);
    });
    statusBar()->showMessage(ok ? kDoneStatus : kBuildFailedStatus);
    // A failed build leaves the flag unset, so the growing waits for the first build that has
    // names to measure.
    if (ok && !m_grownToFigures) {
        m_grownToFigures = true;
        growToFigures();
    }
    return ok;
}

// Enlarges the window to its new size hint, then puts it where it was, or back in the centre if no
// place was stored. A maximized window is left alone.
void TfrmOverallSummary::growToFigures()
{
    // The lists' names are known only now: the first figures may widen the window to show them
    // whole, as far as the screen allows. Later builds keep the size the user has.
    if (isMaximized())
        return;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The lists asked for their new width, which their parents pass on only with the next
    // events: pass it on now, through the layouts inside layouts too.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    for (QWidget* w : findChildren<QWidget*>())
        if (w->layout())
            w->updateGeometry();
    layout()->invalidate();
    const QRect area = screen->availableGeometry();
    // Takes the larger of the present and wanted size, then applies the screen limit. A window of
    // 792 by 531 with a hint of 1100 by 500 becomes 1100 by 531.
    const QSize grown = size().expandedTo(sizeHint()).boundedTo(area.size() * 9 / 10);
    if (grown == size())
        return;
    resize(grown);
    // Keeps the stored place but pulls the window back on screen. With an area from 0 to 1919 and
    // a width of 1100, a left edge of 1000 moves to 819. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp requires.
    if (m_placeStored)
        move(std::clamp(x(), area.left(), std::max(area.left(), area.right() - width())),
             std::clamp(y(), area.top(), std::max(area.top(), area.bottom() - height())));
    else
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

// Copies a status into the window, calculating the differences and sums that the status does not
// hold. It runs on every build, so the lists are emptied before they are refilled.
void TfrmOverallSummary::showStatus(const TOverallStatus& s)
{
    auto set = [this](const char* name, Money v) { Figure(QString::fromLatin1(name))->setText(OverallAmount(v)); };
    // The change is the later value minus the earlier one, so a rise in debts is shown as a rise
    // too.
    auto change = [this](const char* name, Money before, Money end) {
        Figure(QString::fromLatin1(name))->setText(FormatChange(end - before));
    };
    // Fills one summary row: for base "Pay" the labels are PayTotal0, Pay and PayTotal. The suffix
    // goes last, matching the names made for repeated rows.
    auto triple = [&](const char* base, const TOverallSpan& v, const char* suffix = "") {
        const QString b = QString::fromLatin1(base), x = QString::fromLatin1(suffix);
        Figure(b + QStringLiteral("Total0") + x)->setText(OverallAmount(v.Before));
        Figure(b + x)->setText(OverallAmount(v.Within()));
        Figure(b + QStringLiteral("Total") + x)->setText(OverallAmount(v.ToDate));
    };
    set("Cash0", s.CashBefore);
    set("CashEqv0", s.DepositsBefore);
    set("CashAll0", s.CashAllBefore());
    set("Cash", s.CashEnd);
    set("CashEqv", s.DepositsEnd);
    set("CashAll", s.CashAllEnd());
    change("dCash", s.CashBefore, s.CashEnd);
    change("dCashEqv", s.DepositsBefore, s.DepositsEnd);
    change("dCashAll", s.CashAllBefore(), s.CashAllEnd());
    CashEqvDetail0->clear();
    CashEqvDetail->clear();
    // Each side leaves out its own zero balances, so the two lists need not have the same lines. A
    // bank going from 500 to 0 appears at the left only, and its change is not listed.
    for (const TOverallLine& b : s.Banks) {
        if (!b.Before.isZero())
            CashEqvDetail0->addItem(b.Name + QLatin1Char('\t') + OverallAmount(b.Before));
        if (!b.End.isZero())
            CashEqvDetail->addItem(b.Name + QLatin1Char('\t') + OverallAmount(b.End) + QLatin1Char('\t') +
                                   FormatChange(b.Change()));
    }
    // The trade line comes first, even when it is zero. Other lines are added to both lists or to
    // neither, so line n on one side matches line n on the other.
    auto lists = [](QListWidget* before, QListWidget* end, const QString& trade, Money tradeBefore, Money tradeEnd,
                    const std::vector<TOverallLine>& others) {
        before->clear();
        end->clear();
        before->addItem(trade + QLatin1Char('\t') + OverallAmount(tradeBefore));
        end->addItem(trade + QLatin1Char('\t') + OverallAmount(tradeEnd) + QLatin1Char('\t') +
                     FormatChange(tradeEnd - tradeBefore));
        for (const TOverallLine& o : others) {
            if (!o.Shown())
                continue;
            before->addItem(o.Name + QLatin1Char('\t') + OverallAmount(o.Before));
            end->addItem(o.Name + QLatin1Char('\t') + OverallAmount(o.End) + QLatin1Char('\t') + FormatChange(o.Change()));
        }
    };
    lists(ReceivableDetail0, ReceivableDetail, QStringLiteral("외상매출금"), s.TradeReceivableBefore,
          s.TradeReceivableEnd, s.OtherReceivables);
    lists(PayableDetail0, PayableDetail, QStringLiteral("외상매입금"), s.TradePayableBefore, s.TradePayableEnd,
          s.OtherPayables);
    set("ReceivableTotal0", s.ReceivableBefore());
    set("PayableTotal0", s.PayableBefore());
    set("ReceivePayBalance0", s.ReceivableBefore() - s.PayableBefore());
    set("ReceivableTotal", s.ReceivableEnd());
    set("PayableTotal", s.PayableEnd());
    set("ReceivePayBalance", s.ReceivableEnd() - s.PayableEnd());
    change("dReceivableTotal", s.ReceivableBefore(), s.ReceivableEnd());
    change("dPayableTotal", s.PayableBefore(), s.PayableEnd());
    change("dReceivePayBalance", s.ReceivableBefore() - s.PayableBefore(), s.ReceivableEnd() - s.PayableEnd());
    set("Inventory0", s.StockBefore);
    set("MInventory0", s.StockBefore);
    set("Inventory", s.StockEnd);
    set("MInventory", s.StockEnd);
    // Both stock rows show the same amounts, as goods are the sole component listed under the
    // stock heading.
    change("dInventory", s.StockBefore, s.StockEnd);
    change("dMInventory", s.StockBefore, s.StockEnd);

    // Differences are taken at both ends of the span, and the middle column then comes from
    // Within() on the result. Revenue of 1000 and 1500 against costs of 600 and 850 gives a gross
    // span of 400 and 650.
    const TOverallSpan gross{s.Revenue.Before - s.CostOfSales.Before, s.Revenue.ToDate - s.CostOfSales.ToDate};
    // Income minus expense, so it is negative when expenses are higher. That is why net income
    // adds it: a gross of 400 with income 50 and expense 120 gives 400 - 70 = 330.
    const TOverallSpan balance{s.Income.Before - s.Expense.Before, s.Income.ToDate - s.Expense.ToDate};
    triple("SalesRevenue", s.Revenue);
    triple("CostOfSales", s.CostOfSales);
    triple("GrossProfit", gross);
    triple("GrossProfit", gross, "_1");
    triple("Receive", s.Received);
    triple("Pay", s.Paid);
    triple("ReceivePay", {s.Received.Before - s.Paid.Before, s.Received.ToDate - s.Paid.ToDate});
    triple("Income", s.Income);
    triple("Expense", s.Expense);
    triple("IncomeExpenseBalance", balance);
    triple("IncomeExpenseBalance", balance, "_1");
    triple("InvPurchase", s.StockIn);
    triple("InvSale", s.StockOut);
    triple("Inv", {s.StockIn.Before - s.StockOut.Before, s.StockIn.ToDate - s.StockOut.ToDate});
    triple("NetIncome", {gross.Before + balance.Before, gross.ToDate + balance.ToDate});
    // These are balances, not turnovers: the opening balance goes in the first column and the
    // closing balance in the last.
    triple("Receive2", {s.OtherReceivableBefore, s.OtherReceivableEnd});
    triple("Pay2", {s.OtherPayableBefore, s.OtherPayableEnd});
    triple("ReceivePay2", {s.OtherReceivableBefore - s.OtherPayableBefore, s.OtherReceivableEnd - s.OtherPayableEnd});
    // The new texts change the width each list asks for; this reports it to the layouts, and
    // growToFigures relies on it after the first build.
    for (QListWidget* l : {CashEqvDetail0, CashEqvDetail, ReceivableDetail0, ReceivableDetail, PayableDetail0, PayableDetail})
        l->updateGeometry();
    set("EffectiveValue0", s.IndexBefore());
    set("EffectiveValue", s.IndexEnd());
    change("dEffectiveValue", s.IndexBefore(), s.IndexEnd());
}

// Offers the present period for editing. Cancelling changes nothing; accepting stores both dates
// and builds the report again.
void TfrmOverallSummary::actChangeConditionExecute()
{
    TReportConditionDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmCashTrackCondition"));
    dialog.setWindowTitle(kTitle);
    ReportConditions values;
    // The key "Date" links the starting values, the field and the values read back, so it must be
    // the same in all three.
    values[QStringLiteral("Date")].From = DateFrom;
    values[QStringLiteral("Date")].To = DateTo;
    dialog.BuildFields({MakeCondition(ConditionKind::Period, QStringLiteral("Date"), QStringLiteral("검색기간"))}, values);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DateFrom = dialog.Values().Get(QStringLiteral("Date")).From;
    DateTo = dialog.Values().Get(QStringLiteral("Date")).To;
    BuildReport();
}

// Does nothing until a build has succeeded. The page therefore carries the period stored in the
// status, not the present DateFrom and DateTo.
void TfrmOverallSummary::PrintSummaryPage(bool preview)
{
    if (!m_status)
        return;
    // Works on a copy, so the page does not depend on m_status staying unchanged while a dialog is
    // open.
    const TOverallStatus status = *m_status;
    const QString company = GetCompanyLegalName();
    if (preview) {
        TfrmCustomPreview window(this);
        window.TitleText = kTitle;
        // Captures by value, so each call of the renderer draws from the same status and company
        // name.
        window.OnRenderPages = [status, company](TPageDocument& document, const PageProgress&) {
            LayoutOverallStatusPage(document, status, company);
        };
        window.exec();
        return;
    }
    RunGuarded([&] {
        TPageDocument document;
        LayoutOverallStatusPage(document, status, company);
        PrintDocumentWithDialog(document, this);
    });
}

// Saves the place and the maximized state. The base handler is called after the guarded block, so
// a failed write does not keep the window from closing.
void TfrmOverallSummary::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] {
        IniFile ini(LayoutFileName());
        // When maximized, the position is that of the full screen; skipping it keeps the last
        // ordinary place in the file.
        if (!isMaximized()) {
            ini.WriteInteger(kTitle, QStringLiteral("Top"), y());
            ini.WriteInteger(kTitle, QStringLiteral("Left"), x());
        }
        ini.WriteBool(kTitle, QStringLiteral("Maximized"), isMaximized());
        ini.UpdateFile();
    });
    QMainWindow::closeEvent(event);
}

// Draws the page from the status alone, replacing whatever the document held. The painter works in
// hundredths of a millimetre, so the paper of 29700 by 21000 is A4 landscape.
void LayoutOverallStatusPage(TPageDocument& document, const TOverallStatus& s, const QString& company)
{
    // The page's positions are in units of 0.19 mm from a 5 mm margin; the title band is 1000
    // units high, which keeps the index boxes on A4 landscape.
    constexpr double u = 19;
    constexpr double left = 500, top = 500;
    constexpr int H = 1000;
    document.Clear();
    document.SetPaperSize(QSizeF(29700, 21000));
    document.SetTitle(kTitle);
    QPainter& p = document.NewPage();
    auto font = [](double mm, bool bold = false, const char* family = "굴림") {
        QFont f(QString::fromUtf8(family));
        f.setPixelSize(int(mm * 100));
        f.setBold(bold);
        return f;
    };
    // Turns page units into painter coordinates: at(24, 244) is 500 + 456 = 956 and 500 + 4636 =
    // 5136, or 9.56 mm and 51.36 mm from the corner.
    auto at = [&](double x, double y) { return QPointF(left + x * u, top + y * u); };
    auto text = [&](double x, double y, const QString& t, bool bold = false) {
        p.setFont(font(2.8, bold));
        DrawPrintedText(p, QRectF(at(x, y), QSizeF(9000, 22 * u)), Qt::AlignLeft | Qt::AlignVCenter, t);
    };
    // Amounts end where their column's next one starts, right-aligned; one too wide for its
    // column is set smaller, never cut.
    auto amount = [&](double x, double y, const QString& t) {
        // Columns start 140 units apart and an amount's box is 135 wide, which leaves 5 units
        // clear before the next column.
        p.setFont(font(2.8));
        DrawFittedText(p, QRectF(at(x, y), QSizeF(135 * u, 22 * u)), Qt::AlignRight | Qt::AlignVCenter, t,
                       TextFit::ShrinkOnly);
    };
    auto band = [&](double x, double y, double w) {
        p.fillRect(QRectF(at(x, y), QSizeF(w * u, 21 * u)), QColor(239, 239, 239));
    };
    const QColor ink = UseColor == 1 ? QColor(Qt::darkBlue) : QColor(Qt::black);
    // The title band.
    p.setFont(font(6, true));
    DrawPrintedText(p, QRectF(at(0, 0), QSizeF(20000, 50 * u)), Qt::AlignLeft | Qt::AlignVCenter, kTitle);
    p.setFont(font(3));
    const double bandWidth = 29700 - 2 * left;
    DrawPrintedText(p, QRectF(left, top, bandWidth - 2 * u, 50 * u), Qt::AlignRight | Qt::AlignVCenter, company);
    p.drawLine(QPointF(left, top + 54 * u), QPointF(left + bandWidth, top + 54 * u));
    DrawPrintedText(p, QRectF(left, top + 58 * u, bandWidth, 20 * u), Qt::AlignRight | Qt::AlignVCenter,
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    DrawPrintedText(p, QRectF(left, top + 80 * u, bandWidth, 20 * u), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("쪽번호: 1"));
    p.setPen(ink);
    text(0, 64, QStringLiteral("기간: ") + PeriodText(s.From, s.To));
    p.setPen(Qt::black);

    // The period summary.
    text(24, 200, QStringLiteral("기간내 업무 요약"), true);
    text(304, 222, QStringLiteral("[전일누계]"));
    text(444, 222, QStringLiteral("[기간내 합계]"));
    text(584, 222, QStringLiteral("[금일누계]"));
    const TOverallSpan gross{s.Revenue.Before - s.CostOfSales.Before, s.Revenue.ToDate - s.CostOfSales.ToDate};
    const TOverallSpan balance{s.Income.Before - s.Expense.Before, s.Income.ToDate - s.Expense.ToDate};
    struct Line
    {
        const char* caption;
        TOverallSpan value;
    };
    // Five groups of three, each a result followed by its two components. The drawing loop relies
    // on this grouping and on the count of 15.
    const Line lines[] = {
        {"순이익", {gross.Before + balance.Before, gross.ToDate + balance.ToDate}},
        {"- 매출이익", gross},
        {"- 경비", balance},
        {"매출이익", gross},
        {"- 매출액", s.Revenue},
        {"- 매출원가", s.CostOfSales},
        {"수금/지급", {s.Received.Before - s.Paid.Before, s.Received.ToDate - s.Paid.ToDate}},
        {"- 수금액", s.Received},
        {"- 지급액", s.Paid},
        {"경비", balance},
        {"- 지출", s.Expense},
        {"- 수입", s.Income},
        {"재고입출고", {s.StockIn.Before - s.StockOut.Before, s.StockIn.ToDate - s.StockOut.ToDate}},
        {"- 입고", s.StockIn},
        {"- 출고", s.StockOut},
    };
    // Rows are 22 units apart: row 0 stands at 244, row 3 at 310 and the last at 552. Every third
    // row begins a group and gets the band and bold type.
    for (int i = 0; i < 15; ++i) {
        const double y = 244 + 22 * i;
        // The band is filled before the row's texts, as it would otherwise cover them.
        if (i % 3 == 0)
            band(24, y - 2, 577);
        text(42, y, QString::fromUtf8(lines[i].caption), i % 3 == 0);
        amount(304, y, OverallAmount(lines[i].value.Before));
        amount(444, y, OverallAmount(lines[i].value.Within()));
        amount(584, y, OverallAmount(lines[i].value.ToDate));
    }

    // The position before and at the end.
    text(723, 200, QStringLiteral("전일대비현황"), true);
    text(1101, 222, QStringLiteral("[전일현황]"));
    text(1241, 222, QStringLiteral("[금일현황]"));
    text(1381, 222, QStringLiteral("[등락]"));
    band(723, 242, 676);
    // Prints one row with the earlier value, the later value and their difference, in the same
    // three columns whatever the caption's indent.
    auto position = [&](double x, double y, const QString& caption, Money before, Money end, bool bold = false) {
        text(x, y, caption, bold);
        amount(1101, y, OverallAmount(before));
        amount(1241, y, OverallAmount(end));
        amount(1381, y, FormatChange(end - before));
    };
    position(741, 244, QStringLiteral("현금/예금"), s.CashAllBefore(), s.CashAllEnd(), true);
    position(741, 266, QStringLiteral("- 현금"), s.CashBefore, s.CashEnd);
    position(741, 288, QStringLiteral("- 예금"), s.DepositsBefore, s.DepositsEnd);
    // Every bank gets a row here, including those with zero balances, and the stock block below
    // moves down by as many rows. With three banks they stand at 310, 332 and 354, the stock band
    // at 528 and its first row at 530.
    const int n = int(s.Banks.size());
    for (int i = 0; i < n; ++i)
        position(759, 310 + 22 * i, QStringLiteral("- ") + s.Banks[size_t(i)].Name, s.Banks[size_t(i)].Before,
                 s.Banks[size_t(i)].End);
    band(723, 462 + 22 * n, 676);
    position(741, 464 + 22 * n, QStringLiteral("- 재고자산"), s.StockBefore, s.StockEnd, true);
    position(741, 486 + 22 * n, QStringLiteral("- 상품재고"), s.StockBefore, s.StockEnd);

    // The composite index at the band's foot.
    text(112, H - 152, QStringLiteral("- 종합지수 ---------------------------"), true);
    // The black bar is as high as both index boxes together: 72, a gap of 2 and 72 make 146.
    p.fillRect(QRectF(at(112, H - 132), QSizeF(8 * u, 146 * u)), Qt::black);
    for (int box = 0; box < 2; ++box) {
        const double y = box == 0 ? H - 132 : H - 58;
        p.setPen(QPen(Qt::black, 10));
        p.drawRect(QRectF(at(112, y), QSizeF(400 * u, 72 * u)));
    }
    text(128, H - 124, QStringLiteral("%1 이전 종합지수").arg(s.From.toString(QStringLiteral("yyyy-MM-dd"))));
    text(128, H - 50, QStringLiteral("%1 현재 종합지수").arg(s.To.toString(QStringLiteral("yyyy-MM-dd"))));
    // Each index is right-aligned in the box beside its caption and the change stands clear of
    // the box, so even an index of many digits never runs into its change mark.
    text(524, H - 50, QStringLiteral("등락"));
    // Set after the last call of text, which changes the painter's font; the two indexes and the
    // change below all use this one.
    p.setFont(font(5, true, "Arial"));
    // The field runs from 300 to 504, ending 8 units inside the box's right edge at 512; the
    // change starts at 524, outside it.
    const auto index = [&](double y, const QString& t) {
        DrawFittedText(p, QRectF(at(300, y), QSizeF(204 * u, 24 * u)), Qt::AlignRight | Qt::AlignVCenter, t,
                       TextFit::ShrinkOnly);
    };
    index(H - 96, OverallAmount(s.IndexBefore()));
    index(H - 22, OverallAmount(s.IndexEnd()));
    DrawFittedText(p, QRectF(at(524, H - 22), QSizeF(300 * u, 24 * u)), Qt::AlignLeft | Qt::AlignVCenter,
                   FormatChange(s.IndexEnd() - s.IndexBefore()), TextFit::ShrinkOnly);
    document.EndDocument();
}

// Returns null when the right is missing. Otherwise the window is returned even if the build
// failed, and it deletes itself on closing.
TfrmOverallSummary* ShowOverallSummary()
{
    if (NoPermission(kOverallSummaryRight))
        return nullptr;
    auto* window = new TfrmOverallSummary();
    window->show();
    // Lets the empty window appear before BuildReport starts its read and occupies the thread.
    QCoreApplication::processEvents();
    window->BuildReport();
    return window;
}

// Registers the opener under the same right number that ShowOverallSummary checks, so opening
// through a target passes the same permission test.
void RegisterOverallSummary()
{
    RegisterTargetOpener(kOverallSummaryRight, [] { ShowOverallSummary(); });
}
