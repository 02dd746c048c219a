/*
 * Runs a report window and the dialog for its conditions, both shaped by a TReportDescription. A
 * build takes Conditions through FillRows into a new ReportRowStore, AddBuildTotals adds the
 * totals, and the model shows the store in the order that comes back. Refreshing, sorting by
 * title, new conditions and view switches repeat that path, while a total switch redoes the totals
 * on the store already held. m_building turns away calls arriving while a build lets messages run,
 * and a close asked for then follows afterwards. The dialog edits its own copy of the conditions,
 * which the window takes over on acceptance.
 */
#include "reports/common/ReportWindow.h"

#include "reports/common/BoundRange.h"

#include "data/Pieces.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "shell/Targets.h"
#include "shell/common/GridExport.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "shell/print/SimpleReport.h"
#include "shell/print/PrintSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QFontMetrics>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QUrl>
#include <QVBoxLayout>

#include <numeric>

namespace {

// The report tool bar's pictures, drawn in the colours of the main tool bar.
QIcon drawReportToolIcon(ReportIcon which)
{
    const QColor navy(0x1d, 0x3a, 0x5f), teal(0x2a, 0x7f, 0x8f), amber(0xf2, 0xa5, 0x3a);
    // The canvas has the icon size that AddReportToolBar sets, so the coordinates below are pixels
    // of the picture as the bar shows it, counted from the top left.
    QPixmap pm(24, 24);
    // A new QPixmap holds undefined pixels until it is filled; transparent ones let the tool bar
    // show around the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(navy, 1.5));
    switch (which) {
    case ReportIcon::Condition: {
        // A funnel.
        p.setBrush(amber);
        // Six corners clockwise from the top left: a rim 18 pixels wide at y 4 narrows to a stem 4
        // pixels wide at y 12, whose end is cut at a slant between y 20 and y 22.
        const QPointF funnel[] = {{3, 4}, {21, 4}, {14, 12}, {14, 20}, {10, 22}, {10, 12}};
        p.drawPolygon(funnel, 6);
        break;
    }
    case ReportIcon::Preview:
        // A page under a lens.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 2, 13, 17));
        p.setPen(QPen(teal, 1));
        // Gives four lines of writing, at y 6, 9, 12 and 15. They end at x 13, inside the page's
        // right edge at 16.
        for (int y = 6; y < 16; y += 3)
            p.drawLine(5, y, 13, y);
        p.setPen(QPen(navy, 1.5));
        // An alpha of 200 out of 255 lets the page's edge and lines show faintly through the
        // glass, so the lens has to be drawn after the page.
        p.setBrush(QColor(220, 238, 245, 200));
        p.drawEllipse(QPointF(15, 14), 5, 5);
        p.setPen(QPen(navy, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18.5, 17.5), QPointF(22, 21));
        break;
    case ReportIcon::Refresh: {
        // A circular arrow.
        p.setPen(QPen(teal, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts sixteenths of a degree, anticlockwise from three o'clock. The arc starts
        // at 60 degrees and sweeps 280 to end at 340, which leaves a gap of 80 degrees on the
        // right, and the arrow head below sits at the 60 degree end.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 280 * 16);
        // The head is filled without an outline; the round pen of 2.5 pixels would swell so small
        // a triangle.
        p.setPen(Qt::NoPen);
        p.setBrush(teal);
        const QPointF head[] = {{13, 1}, {19, 5}, {12, 8}};
        p.drawPolygon(head, 3);
        break;
    }
    case ReportIcon::Trace: {
        // An arrow into a voucher.
        p.setBrush(amber);
        p.drawRect(QRectF(10, 3, 11, 15));
        p.setPen(QPen(navy, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(2, 21), QPointF(12, 11));
        p.drawLine(QPointF(12, 11), QPointF(12, 16));
        p.drawLine(QPointF(12, 11), QPointF(7, 11));
        break;
    }
    }
    return QIcon(pm);
}

// A condition's value on the strip. Where the window is narrower than the strip, a value longer
// than a period (a range between two names at the editor's limit) gives way, cut with "…" and
// shown whole in its tooltip, and the shorter ones stay whole: the strip does not make the window
// wider than its first opening allows (nine tenths of the screen). text() keeps it whole for the
// printout.
class StripValue : public QLabel
{
public:
    // A name is shown as typed, never read as markup.
    explicit StripValue(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

    // The least width the layout may give the label. A value no wider than a period asks for its
    // whole width, a longer one for the width of a period. With 40 pixels of margins and a period
    // of 150, a text of 260 gives min(300, 190) = 190 and may be cut, while a text of 80 gives
    // min(120, 190) = 120 and stays whole.
    QSize minimumSizeHint() const override
    {
        const QSize whole = QLabel::sizeHint();
        // The whole hint less the text's own width leaves the margins, to which the width of a
        // period is added in place of the text.
        const int least = whole.width() - fontMetrics().horizontalAdvance(text()) +
                          fontMetrics().horizontalAdvance(PeriodText(QStringLiteral("0000-00-00"), QStringLiteral("0000-00-00")));
        return {std::min(whole.width(), least), QLabel::minimumSizeHint().height()};
    }

protected:
    // Replaces QLabel's own painting, which would clip a text that is too long instead of ending
    // it with "…". The style still draws it, so alignment, palette and the disabled look stay
    // those of a label.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect room = contentsRect();
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shownText(room.width()),
                              foregroundRole());
    }

    // Takes over tooltip events and leaves the rest to QLabel. The text is measured with the same
    // width as in paintEvent, so the tip appears when the painted value is cut and goes away when
    // the value fits.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QLabel::event(e);
        if (shownText(contentsRect().width()) != text())
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }

private:
    // elidedText returns a fitting text unchanged; event() relies on this when it compares the
    // result with text().
    QString shownText(int width) const { return fontMetrics().elidedText(text(), Qt::ElideRight, width); }
};

} // namespace

// Drawn once for every window: Qt keeps the pictures an icon has painted in its pixmap cache under
// the picture's own key, so pictures drawn anew for each window would pile up there after the
// windows closed, a few kilobytes at each, up to the cache's 10 MB.
QIcon ReportToolIcon(ReportIcon which)
{
    // The enum value indexes this array, so the order here has to follow ReportIcon. As a static
    // inside the function it is drawn at the first call; at program start there would be no
    // QApplication yet, which a QPixmap needs.
    static const QIcon icons[] = {drawReportToolIcon(ReportIcon::Condition), drawReportToolIcon(ReportIcon::Preview),
                                  drawReportToolIcon(ReportIcon::Refresh), drawReportToolIcon(ReportIcon::Trace)};
    return icons[int(which)];
}

// Puts the window's own actions on a fixed tool bar. The pictures are set on the actions
// themselves, so the menu entries made from the same actions carry them too. A report without
// tracing may pass null for trace, and then gets neither the button nor its separator.
QToolBar* AddReportToolBar(QMainWindow* window, QAction* condition, QAction* preview, QAction* refresh,
                           QAction* trace)
{
    QToolBar* bar = window->addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setIconSize(QSize(24, 24));
    condition->setIcon(ReportToolIcon(ReportIcon::Condition));
    preview->setIcon(ReportToolIcon(ReportIcon::Preview));
    refresh->setIcon(ReportToolIcon(ReportIcon::Refresh));
    bar->addAction(condition);
    bar->addAction(preview);
    bar->addAction(refresh);
    if (trace) {
        trace->setIcon(ReportToolIcon(ReportIcon::Trace));
        bar->addSeparator();
        bar->addAction(trace);
    }
    return bar;
}

// Shows the wait cursor for as long as the object lives, exceptions included. Qt stacks override
// cursors, so nested objects work as long as each set is matched by one restore, which the
// destructor does.
TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}

// Makes the darker strip with its square mark and caption, owned by the parent. It ends without a
// stretch, so that a caller can add its own widgets to the row and then close it with one.
QWidget* MakeReportStrip(QWidget* parent, const QString& caption)
{
    auto* panel = new QWidget(parent);
    // Without this a plain child widget leaves its background to its parent, and the strip colour
    // set below would not be seen.
    panel->setAutoFillBackground(true);
    QPalette strip = panel->palette();
    strip.setColor(QPalette::Window, DarkenColor(panel->palette().color(QPalette::Button), 90));
    panel->setPalette(strip);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    auto* square = new QLabel(panel);
    square->setFixedSize(6, 6);
    square->setStyleSheet(QStringLiteral("background: black;"));
    row->addWidget(square);
    row->addWidget(new QLabel(caption, panel));
    return panel;
}

bool ReportRightRefused(int rightId)
{
    return NoPermission(rightId);
}

// With LayoutBeforeBuild the stored total and view switches are read first and take part in the
// first build. Otherwise show() leads to showEvent, which loads the layout after the build.
// LoadLayout works once per window, so the first case does not load it again there.
void ShowReportWindow(TReportWindow* window)
{
    if (window->Description().LayoutBeforeBuild)
        window->LoadLayout();
    // The result is not looked at: a window whose build failed or still waits for a condition is
    // shown as well, with its message, so that the user can choose other conditions there.
    window->BuildReport();
    window->show();
}

// Returns null when the right is refused, before a window exists. The window deletes itself on
// closing (WA_DeleteOnClose), so a caller must not delete it or use the pointer after that.
TReportWindow* OpenReport(const TReportDescription& description, const ReportConditions* conditions)
{
    if (ReportRightRefused(description.RightId))
        return nullptr;
    auto* window = new TReportWindow(description);
    // Given conditions replace the defaults of the constructor as a whole, the sort field and
    // direction included. This has to happen before ShowReportWindow, which builds at once.
    if (conditions)
        window->Conditions = *conditions;
    ShowReportWindow(window);
    return window;
}

// The id becomes a set of conditions first, so the report opens through the same check and build
// as any other and likewise returns null when the right is refused.
TReportWindow* OpenReportForRecord(const TReportDescription& description, int64_t id)
{
    const ReportConditions conditions = RecordConditions(description, id);
    return OpenReport(description, &conditions);
}

namespace {

// Made at the first call rather than as a global, so a report may be registered even while other
// units are still initialising their statics.
std::vector<ReportMaker>& registeredReports()
{
    static std::vector<ReportMaker> makers;
    return makers;
}

} // namespace

const std::vector<ReportMaker>& RegisteredReports()
{
    return registeredReports();
}

// Lists the report and ties its right id to an opener. The maker is kept rather than a
// description: it runs here once to learn the id and the record condition, and again at each
// opening, so every window gets a description of its own.
void RegisterReport(const ReportMaker& make)
{
    registeredReports().push_back(make);
    const TReportDescription description = make();
    RegisterTargetOpener(description.RightId, [make] { OpenReport(make()); });
    // A report without a record condition has nothing to narrow to one record, so it gets no
    // opener by record.
    if (!description.RecordCondition.isEmpty())
        RegisterRecordOpener(description.RightId, [make](int64_t id) { OpenReportForRecord(make(), id); });
}

// Makes the widgets and connects them but reads no rows and no stored layout; ShowReportWindow
// does both. The parameter has been moved from by the time the body runs, so everything below
// reads m_description.
TReportWindow::TReportWindow(TReportDescription description, QWidget* parent)
    : QMainWindow(parent), m_description(std::move(description))
{
    InstallPrintSupport();
    // Section is where the layout is kept in the layout file. When it falls back to the title,
    // changing the title also makes the window start with a fresh layout.
    if (m_description.Section.isEmpty())
        m_description.Section = m_description.Title;
    if (m_description.SortRefusalCaption.isEmpty())
        m_description.SortRefusalCaption = m_description.Title;
    if (!m_description.ObjectName.isEmpty())
        setObjectName(m_description.ObjectName);
    Conditions = DefaultConditions(m_description);
    m_stripLabels = StripLabels(m_description);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_description.Title, CompanyLegalName));
    resize(480, 350);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = MakeReportStrip(central, QStringLiteral("검색결과 -"));
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The cast relies on MakeReportStrip giving the strip a QHBoxLayout; another layout there
    // would break this line without a compile error.
    auto* stripLayout = static_cast<QHBoxLayout*>(Panel2->layout());
    for (const ConditionLabel& c : m_stripLabels) {
        stripLayout->addSpacing(8);
        stripLayout->addWidget(new QLabel(c.Caption, Panel2));
        auto* value = new StripValue(Panel2);
        // The object name is the only link to the value later on: ConditionValue searches by it,
        // for the strip's text as well as for the printed header lines.
        value->setObjectName(c.ObjectName);
        stripLayout->addWidget(value);
    }
    // Takes up the spare width, so the captions and values stay together on the left of a wide
    // window.
    stripLayout->addStretch();
    layout->addWidget(Panel2);

    Data = new ReportModel(this);
    Data->setObjectName(QStringLiteral("Data"));
    Data->SetColumns(m_description.Columns);
    // Set just when the description brings a rule, so that the model otherwise keeps its own.
    if (m_description.PaintAsTotal)
        Data->PaintAsTotal = m_description.PaintAsTotal;
    Data->ShadeGroupTotals = m_description.ShadeGroupTotals;
    Data->Tinted = m_description.Tinted;
    DataView = new QTableView(central);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(Data);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->hide();
    DataView->verticalHeader()->setDefaultSectionSize(16 + 4);
    DataView->horizontalHeader()->setSectionsClickable(true);
    DataView->setWordWrap(false);
    // The column widths of the reports are given for the 9-point window font.
    QFont gridFont(QStringLiteral("굴림"));
    gridFont.setPointSize(9);
    DataView->setFont(gridFont);
    layout->addWidget(DataView, 1);
    setCentralWidget(central);

    // A child of the grid that no layout manages, so that it can lie over the rows. It keeps the
    // place placeViewMessage gives it and has to be placed again when the window changes size.
    OnViewMsg = new QLabel(DataView);
    OnViewMsg->setObjectName(QStringLiteral("OnViewMsg"));
    OnViewMsg->setAlignment(Qt::AlignCenter);
    OnViewMsg->setAutoFillBackground(true);
    QPalette msg = OnViewMsg->palette();
    msg.setColor(QPalette::Window, palette().color(QPalette::Base));
    msg.setColor(QPalette::WindowText, Qt::gray);
    OnViewMsg->setPalette(msg);
    OnViewMsg->hide();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    setStatusBar(StatusBar);

    buildMenus();

    // An exception must not pass through Qt's signal delivery, so work that can throw runs inside
    // RunGuarded here and in the connections of buildMenus.
    connect(DataView, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { actTrackSourceExecute(); }); });
    // A click on a title either sorts through a new build or tells the user that this report does
    // not sort.
    connect(DataView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_description.SortsByTitle)
            sortByColumn(column);
        else
            AppNotifier().Show(m_description.SortRefusalCaption, kNoSortMessage, Notifier::Icon::Information);
    });
}

TReportWindow::~TReportWindow()
{
    // The rows go first, so that what a large report held can go back to the system at once
    // rather than stay with the process after its window has closed.
    const bool large = m_build.Store && m_build.Store->MemoryBytes() > Pieces::kKeptFreeBytes;
    // The model is emptied before m_build lets go of the store it shows. The memory is given back
    // after both, since until then the rows still occupy it.
    Data->ClearRows();
    m_build = ReportBuild();
    if (large)
        Pieces::GiveBackFreedMemory();
}

// Creates the actions and hangs them in the menus and the tool bar. SwitchActions and
// ViewSwitchActions are filled in the order of the description's lists, and the rest of the window
// pairs action and switch by index, so the two orders must stay the same.
void TReportWindow::buildMenus()
{
    auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    actChangeCondition = action("actChangeCondition", QStringLiteral("검색조건입력"));
    actChangeCondition->setToolTip(QStringLiteral("검색조건을 입력합니다."));
    actPrint = action("actPrint", QStringLiteral("인쇄(&P)"));
    actRefresh = action("actRefresh", QStringLiteral("새로고침"));
    actRefresh->setToolTip(QStringLiteral("최신자료로 갱신합니다."));
    actWindowClose = action("actWindowClose", QStringLiteral("닫기(&C)"));
    actTrackSource = action("actTrackSource", QStringLiteral("보고서추적"));
    actTrackSource->setToolTip(QStringLiteral("현재 선택된 자료를 추적합니다."));
    actTrackSource->setEnabled(m_description.Traces);
    actPreview = action("actPreview", QStringLiteral("미리보기"));
    actPreview->setToolTip(QStringLiteral("인쇄물을 미리보실 수 있습니다."));
    actPrinterSetup = action("actPrinterSetup", m_description.PrinterSetupCaption);
    actExportText = action("txt1", QStringLiteral("텍스트 문서(*.txt)"));
    actExportExcel = action("N5", QStringLiteral("마이크로소프트 엑셀문서(*.xlsx)"));

    QMenu* file = menuBar()->addMenu(QStringLiteral("파일"));
    QMenu* save = file->addMenu(QStringLiteral("파일로 저장..."));
    save->addAction(actExportText);
    save->addAction(actExportExcel);
    file->addSeparator();
    file->addAction(actPrint);
    file->addAction(actPreview);
    file->addAction(actPrinterSetup);
    file->addSeparator();
    file->addAction(actWindowClose);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("편집"));
    edit->addAction(actChangeCondition);
    edit->addSeparator();
    edit->addAction(actRefresh);

    QMenu* view = menuBar()->addMenu(QStringLiteral("보기"));
    view->setObjectName(QStringLiteral("N2"));
    mnuFields = view->addMenu(QStringLiteral("표시할 내용"));
    mnuFields->setObjectName(QStringLiteral("mnuFields"));
    QMenu* totals = view->addMenu(QStringLiteral("집계표시"));
    for (size_t i = 0; i < m_description.Switches.size(); ++i) {
        const TotalSwitch& s = m_description.Switches[i];
        auto* a = new QAction(s.Caption, this);
        a->setObjectName(s.ObjectName);
        a->setCheckable(true);
        // Totals start visible either way: an ordinary switch starts checked, and one that hides
        // when checked starts unchecked.
        a->setChecked(!s.HidesWhenChecked);
        // triggered comes from the user's click and not from setChecked, so neither the undoing
        // below nor the flip in ToggleTotal calls this again. Should ToggleTotal turn the click
        // away because a build runs, the undoing has already put the check back.
        connect(a, &QAction::triggered, this, [this, i] {
            // The check already flipped; ToggleTotal flips it again, so undo that first.
            SwitchActions[i]->setChecked(!SwitchActions[i]->isChecked());
            RunGuarded([this, i] { ToggleTotal(int(i)); });
        });
        totals->addAction(a);
        SwitchActions.push_back(a);
    }
    for (const ViewSwitch& s : m_description.ViewSwitches) {
        auto* a = view->addAction(s.Caption);
        a->setObjectName(s.Name);
        a->setCheckable(true);
        // The state is kept in Conditions, where the build reads it; showViewSwitches then sets
        // the check mark and the columns from the same place.
        connect(a, &QAction::triggered, this, [this, name = s.Name](bool checked) {
            Conditions[name].Checked = checked;
            BuildReport();
        });
        ViewSwitchActions.push_back(a);
    }
    // The fields menu is filled as its parent menu opens, so its marks show which columns are
    // hidden at that moment, whatever hid them.
    connect(view, &QMenu::aboutToShow, this, [this] { fillFieldsMenu(); });

    SetHelpContext(this, m_description.HelpContext);
    AddHelpMenu(menuBar(), this);

    QToolBar* bar = AddReportToolBar(this, actChangeCondition, actPreview, actRefresh, actTrackSource);

    connect(actChangeCondition, &QAction::triggered, this, [this] { RunGuarded([this] { actChangeConditionExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { BuildReport(); });
    connect(actPrint, &QAction::triggered, this, [this] { RunGuarded([this] { actPrintExecute(); }); });
    connect(actPreview, &QAction::triggered, this, [this] { RunGuarded([this] { actPreviewExecute(); }); });
    connect(actPrinterSetup, &QAction::triggered, this, [this] { RunGuarded([this] { ExecutePrinterSetup(this); }); });
    connect(actWindowClose, &QAction::triggered, this, &QWidget::close);
    connect(actTrackSource, &QAction::triggered, this, [this] { RunGuarded([this] { actTrackSourceExecute(); }); });
    // A report still waiting for its required row has nothing to save.
    connect(actExportText, &QAction::triggered, this, [this] {
        if (MissingCondition(m_description, Conditions).isEmpty())
            RunGuarded([this] { ExportGridToText(DataView); });
    });
    connect(actExportExcel, &QAction::triggered, this, [this] {
        if (MissingCondition(m_description, Conditions).isEmpty())
            RunGuarded([this] { ExportGridToExcel(DataView); });
    });

    // A plain list is a bare grid. Hiding the bars does not switch their actions off, so these are
    // disabled as well, and setBusy tests PlainList again to keep the build from turning them back
    // on.
    if (m_description.PlainList) {
        menuBar()->hide();
        bar->hide();
        for (QAction* a : {actChangeCondition, actRefresh, actTrackSource, actPrint, actPreview, actPrinterSetup,
                           actExportText, actExportExcel})
            a->setEnabled(false);
    }
}

// Sets the flag that makes the window's methods turn calls away, and greys the actions so that the
// user sees it. Both ends of a build come through here, the second one from Done.
void TReportWindow::setBusy(bool busy)
{
    m_building = busy;
    // Without the test for PlainList the end of the first build would enable what buildMenus
    // switched off.
    for (QAction* a : {actChangeCondition, actRefresh, actPrint, actPreview, actExportText, actExportExcel})
        a->setEnabled(!busy && !m_description.PlainList);
    actTrackSource->setEnabled(!busy && m_description.Traces);
    for (QAction* a : SwitchActions)
        a->setEnabled(!busy);
}

// A total is on when its check differs from HidesWhenChecked: checked and not hiding, or unchecked
// and hiding. The first switch of the kind decides, and a report without such a switch answers
// false.
bool TReportWindow::SwitchOn(ReportRowKind kind) const
{
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Kind == kind)
            return SwitchActions[i]->isChecked() != m_description.Switches[i].HidesWhenChecked;
    return false;
}

// The inverse of SwitchOn: turning on a total whose switch hides when checked unchecks it (true !=
// true is false), which SwitchOn reads back as on. The rows on view do not change by this, because
// setChecked does not emit triggered; the next build or rebuild of the totals uses the new state.
void TReportWindow::SetSwitch(ReportRowKind kind, bool on)
{
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Kind == kind)
            SwitchActions[i]->setChecked(on != m_description.Switches[i].HidesWhenChecked);
}

ShownTotals TReportWindow::Shown() const
{
    return ShownBySwitches(m_description, [this](size_t i) {
        return SwitchActions[i]->isChecked() != m_description.Switches[i].HidesWhenChecked;
    });
}

// The guarded form for callers that cannot take an exception. True means that nothing was thrown,
// not that rows were read: a refusal, a condition still to be chosen or a build already running
// also end normally.
bool TReportWindow::BuildReport()
{
    return RunGuarded([this] { BuildReportOrThrow(); });
}

// Reads the rows into a new store and hands them to the grid. The steps up to setBusy can leave
// with the old rows untouched; from there on an exception goes to the caller after Done has
// emptied the grid.
void TReportWindow::BuildReportOrThrow()
{
    // A build handles waiting messages while it runs, and one of them may ask for a build again.
    // That call is dropped, not kept for later.
    if (m_building)
        return;
    if (m_description.Refusal) {
        // The rows and labels of the last build stay.
        const QString refusal = m_description.Refusal(Conditions);
        if (!refusal.isEmpty()) {
            AppNotifier().Show(m_description.Title, refusal, Notifier::Icon::Information);
            return;
        }
    }
    // ReadyToBuild has by now put its message over the grid. The strip and the view switches are
    // still brought in line with Conditions, though nothing is read.
    if (!ReadyToBuild()) {
        ShowConditionText();
        showViewSwitches();
        return;
    }
    setBusy(true);
    TBusyCursor cursor;
    StatusBar->showMessage(kBuildingStatus);
    // Its destructor runs on every way out from here, exceptions included. ok is set as the very
    // last step, so whatever is thrown before that counts as a failed build.
    struct Done
    {
        TReportWindow* self;
        bool ok = false;
        ~Done()
        {
            self->setBusy(false);
            if (!ok) {
                // The rows of the failed build are not shown: an empty grid never passes for a
                // figure, and the error says why.
                self->m_build = ReportBuild();
                self->Data->ClearRows();
                self->StatusBar->showMessage(kBuildFailedStatus);
            }
            // Queued, because closing deletes the window: the close then runs from the event loop,
            // after this method and its callers are done with the object.
            if (self->m_closePending)
                QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
        }
    } done{this};
    // The strip and the status text are set before the messages are handled below, so that they
    // are painted before the long reading starts.
    ShowConditionText();
    // Lets the window repaint, while clicks and keys wait until later, so the user cannot change
    // anything in the middle of the build.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto store = std::make_shared<ReportRowStore>(m_description.Columns);
    FillRows(*store);
    // The store is moved into the call, so store is empty afterwards and m_build.Store is the one
    // to use. Shown() gives the totals that the switches ask for now.
    m_build = AddBuildTotals(std::move(store), m_description, Shown());
    Data->SetRows(m_build.Store, m_build.Order);
    showViewSwitches();
    // Makes the first row current, so tracing works at once without a click; with no rows there is
    // no index to set.
    if (Data->rowCount() > 0)
        DataView->setCurrentIndex(Data->index(0, 0));
    showSortMarker();
    StatusBar->showMessage(kDoneStatus);
    done.ok = true;
}

// Brings check marks and columns in line with the states in Conditions. Setting a check here
// starts no new build, as the handler listens to triggered. A field that the model does not have
// is passed over.
void TReportWindow::showViewSwitches()
{
    for (size_t i = 0; i < m_description.ViewSwitches.size(); ++i) {
        const ViewSwitch& s = m_description.ViewSwitches[i];
        const bool on = Conditions.Get(s.Name).Checked;
        ViewSwitchActions[i]->setChecked(on);
        for (const QString& field : s.Columns)
            if (const int column = FindFieldColumn(Data, field); column >= 0)
                DataView->setColumnHidden(column, !on);
    }
}

// A click on the column already sorted by turns the direction round; a click on another one starts
// ascending. The order belongs to Conditions and is applied by the build, so the rows are read
// again instead of being moved in the view.
void TReportWindow::sortByColumn(int column)
{
    if (m_building || column < 0 || size_t(column) >= m_description.Columns.size())
        return;
    const QString& field = m_description.Columns[size_t(column)].Field;
    if (field.compare(Conditions.SortField, Qt::CaseInsensitive) == 0) {
        Conditions.SortAscending = !Conditions.SortAscending;
    } else {
        Conditions.SortField = field;
        Conditions.SortAscending = true;
    }
    BuildReport();
}

// Shows in the header the order that the build used. Conditions may name a field that is not among
// the columns, and then the arrow is hidden rather than left on an old column.
void TReportWindow::showSortMarker()
{
    if (!m_description.SortsByTitle)
        return;
    QHeaderView* header = DataView->horizontalHeader();
    int column = -1;
    for (size_t i = 0; i < m_description.Columns.size(); ++i)
        if (m_description.Columns[i].Field.compare(Conditions.SortField, Qt::CaseInsensitive) == 0)
            column = int(i);
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, Conditions.SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Flips the check itself, so a caller must not have flipped it before. An index outside the
// switches and a call during a build are ignored.
void TReportWindow::ToggleTotal(int switchIndex)
{
    if (m_building || switchIndex < 0 || size_t(switchIndex) >= SwitchActions.size())
        return;
    QAction* a = SwitchActions[size_t(switchIndex)];
    a->setChecked(!a->isChecked());
    rebuildTotals();
}

// Redoes the totals without reading the report again: the store's rows stay, its totals are made
// anew for the switches now on, and the grid gets the new order. Before the first build there is
// no store, and the changed check simply waits for it.
void TReportWindow::rebuildTotals()
{
    TBusyCursor cursor;
    StatusBar->showMessage(kTotalsStatus);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_build.Store) {
        RebuildTotals(m_build, m_description, Shown());
        // The store is still the one the model has, so the new order is enough and SetRows is not
        // needed. The order has a different length now, so the first row is made current again
        // below.
        Data->SetOrder(m_build.Order);
        if (Data->rowCount() > 0)
            DataView->setCurrentIndex(Data->index(0, 0));
    }
    StatusBar->showMessage(kDoneStatus);
}

// Sets the text, places the label and then raises it, since it shares its parent with the grid's
// own child widgets and could lie under them.
void TReportWindow::ShowViewMessage(const QString& text)
{
    OnViewMsg->setText(text);
    placeViewMessage();
    OnViewMsg->show();
    OnViewMsg->raise();
}

void TReportWindow::HideViewMessage()
{
    OnViewMsg->hide();
}

void TReportWindow::placeViewMessage()
{
    const QRect grid = DataView->rect();
    // A band 24 pixels high that starts at half the height and leaves one pixel on each side: a
    // grid of 400 by 300 gives (1, 150, 398, 24). max keeps the width from going negative while
    // the grid is narrower than two pixels.
    OnViewMsg->setGeometry(1, grid.height() / 2, std::max(0, grid.width() - 2), 24);
}

void TReportWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeViewMessage();
}

// Null when the strip has no value of that name; callers must check, as conditions need not appear
// on the strip.
QLabel* TReportWindow::ConditionValue(const QString& objectName) const
{
    return Panel2->findChild<QLabel*>(objectName);
}

// The strip as lines of caption and value for the page header. On paper PageCaption comes first,
// then PrintCaption, then the strip's caption; a preview leaves PageCaption out.
QStringList TReportWindow::HeaderLines(bool preview) const
{
    QStringList lines;
    for (const ConditionLabel& c : m_stripLabels) {
        if (!HeaderLinePrinted(c.Printed, preview))
            continue;
        QString caption = c.PrintCaption.isEmpty() ? c.Caption : c.PrintCaption;
        if (!preview && !c.PageCaption.isEmpty())
            caption = c.PageCaption;
        // A colon at the end gets a space, so "Period:" and "2024" print as "Period: 2024". Other
        // captions are expected to bring their own spacing.
        if (caption.endsWith(QLatin1Char(':')))
            caption += QLatin1Char(' ');
        const QLabel* value = ConditionValue(c.ObjectName);
        // text() is the whole value, even where StripValue paints it cut.
        lines << caption + (value ? value->text() : QString());
    }
    return lines;
}

// The grid's rows follow the build's order, so a row number of the view is not one of the store
// and has to be mapped. -1 means that no row is current.
int TReportWindow::CurrentStoreRow() const
{
    const QModelIndex current = DataView->currentIndex();
    return current.isValid() ? Data->StoreRow(current.row()) : -1;
}

void TReportWindow::actChangeConditionExecute()
{
    if (m_building)
        return;
    // A cancelled dialog starts no build. The throwing form is used because the action already
    // runs this inside RunGuarded.
    if (RunConditionDialog())
        BuildReportOrThrow();
}

void TReportWindow::actTrackSourceExecute()
{
    if (!m_description.Traces || m_building || Data->rowCount() == 0)
        return;
    const int row = CurrentStoreRow();
    if (row >= 0)
        TrackSource(row);
}

// Takes a row of the store, not of the grid. The report's own Trace comes first and gets rows of
// every kind, next a TraceTarget opened by the key in TraceField, and last the transaction whose
// id stands in KeyField.
void TReportWindow::TrackSource(int storeRow)
{
    const ReportRowStore* store = Data->Store();
    if (!store)
        return;
    if (m_description.Trace) {
        m_description.Trace(*store, storeRow, Conditions);
        return;
    }
    if (m_description.TraceTarget > 0) {
        const int key = store->FieldIndex(m_description.TraceField);
        // A report without the trace field passes 0, and so does a row whose cell is NULL, since
        // Int reads NULL as 0.
        OpenRecordTarget(m_description.TraceTarget, key >= 0 ? store->Int(storeRow, key) : 0);
        return;
    }
    // Rows of other kinds, totals among them, do not stand for a transaction and open nothing.
    if (store->Kind(storeRow) != ReportRowKind::Data)
        return;
    const int key = store->FieldIndex(m_description.KeyField);
    // A missing field and a NULL cell both give 0, which the test below turns away.
    const int64_t id = key >= 0 ? store->Int(storeRow, key) : 0;
    if (id > 0)
        TdmBLL::OpenTransaction(id);
}

void TReportWindow::FillRows(ReportRowStore& store)
{
    FillReportRows(m_description, store, Conditions);
}

// Writes each condition's value into its label on the strip. A condition without a strip caption
// has no label and is skipped; the others are found under "lbl" and their name, so the names made
// by StripLabels must follow that form.
void TReportWindow::ShowConditionText()
{
    // Until a required condition has been chosen once, the strip says that nothing narrows the report.
    const bool unchosen = !m_build.Store && !MissingCondition(m_description, Conditions).isEmpty();
    for (const ConditionField& f : m_description.Conditions)
        if (QLabel* label = f.StripCaption.isEmpty() ? nullptr : ConditionValue(QStringLiteral("lbl") + f.Name))
            label->setText(!unchosen                          ? ConditionText(f, Conditions)
                           : f.Kind == ConditionKind::Period ? QStringLiteral("(전체기간)")
                                                             : f.AllText);
}

// Asks whether the required conditions are there and, besides answering, shows or removes the
// message over the grid, so the message matches the last answer.
bool TReportWindow::ReadyToBuild()
{
    const QString missing = MissingCondition(m_description, Conditions);
    if (!missing.isEmpty()) {
        ShowViewMessage(missing);
        return false;
    }
    HideViewMessage();
    return true;
}

namespace {

// A bound whose master row has gone since it was chosen opens.
template <class Record>
void reloadBound(Record& bound)
{
    // A PKId of 0 or less already means an open bound, so nothing is looked up for it.
    if (bound.PKId > 0 && !ReadBoundRow(bound))
        bound = Record();
}

// Goes through the bounds of the kinds listed and opens those whose row is gone. The other kinds
// keep their bounds as chosen.
void reloadBounds(const std::vector<ConditionField>& fields, ReportConditions& conditions)
{
    for (const ConditionField& f : fields) {
        TConditionValue& v = conditions[f.Name];
        switch (f.Kind) {
        case ConditionKind::Partners: reloadBound(v.Partners.From), reloadBound(v.Partners.To); break;
        case ConditionKind::Items: reloadBound(v.Items.From), reloadBound(v.Items.To); break;
        case ConditionKind::Employees: reloadBound(v.Employees.From), reloadBound(v.Employees.To); break;
        case ConditionKind::Bankbooks:
        case ConditionKind::Bankbook: reloadBound(v.Bankbooks.From), reloadBound(v.Bankbooks.To); break;
        default: break;
        }
    }
}

} // namespace

// Lets the user edit the conditions and returns true when they were accepted. Vanished rows are
// taken out of Conditions first, so that the dialog does not offer them; this stays so even when
// the dialog is cancelled.
bool TReportWindow::RunConditionDialog()
{
    reloadBounds(m_description.Conditions, Conditions);
    TReportConditionDialog dialog(this);
    if (!m_description.ConditionObjectName.isEmpty())
        dialog.setObjectName(m_description.ConditionObjectName);
    dialog.setWindowTitle(m_description.ConditionTitle.isEmpty() ? m_description.Title : m_description.ConditionTitle);
    dialog.BuildFields(m_description.Conditions, Conditions);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Conditions = dialog.Values();
    return true;
}

// Printing and preview share the checks. A condition still to be chosen is always reported, while
// an empty grid gives a message just for a preview whose report has a text for it, and otherwise
// ends quietly.
void TReportWindow::print(bool preview)
{
    if (m_building)
        return;
    if (const QString missing = MissingCondition(m_description, Conditions); !missing.isEmpty()) {
        AppNotifier().Show(m_description.Title, missing, Notifier::Icon::Information);
        return;
    }
    if (Data->rowCount() == 0) {
        if (preview && !m_description.EmptyPreviewMessage.isEmpty())
            AppNotifier().Show(m_description.Title, m_description.EmptyPreviewMessage, Notifier::Icon::Information);
        return;
    }
    PrintGrid(m_description.Title, DataView, m_description.LabelField, preview, HeaderLines(preview));
}

// Builds the list anew each time the view menu opens. clear() deletes the old actions along with
// their connections. The entries hold the model's column number, in the order that loadLayout
// worked out.
void TReportWindow::fillFieldsMenu()
{
    mnuFields->clear();
    for (int column : m_layoutColumns) {
        QAction* a = mnuFields->addAction(Data->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
        a->setCheckable(true);
        a->setChecked(!DataView->isColumnHidden(column));
        connect(a, &QAction::triggered, this, [this, column](bool checked) { DataView->setColumnHidden(column, !checked); });
    }
}

// Qt sends this each time the window is shown again, not just the first time; the flag in
// LoadLayout keeps later ones from undoing the user's changes.
void TReportWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    LoadLayout();
}

void TReportWindow::LoadLayout()
{
    if (m_layoutLoaded)
        return;
    // Set before loading, so that a load that fails is not tried again at the next showing.
    m_layoutLoaded = true;
    RunGuarded([this] { loadLayout(); });
}

// Restores widths, visibility, captions and switches from the layout file. The steps depend on
// their order: the grid's layout first, then the renamed captions, then the switches, and last the
// view switches, which decide over columns the layout has just shown.
void TReportWindow::loadLayout()
{
    QStringList fields, captions;
    QList<int> widths, content;
    QList<bool> visible;
    // Typical content: an amount in the millions (a column widens to the widest amount of its
    // rows, its totals among them), a date (also the report's date kept as text), in the column
    // carrying the total captions a day total's caption, and the text a column names.
    const QFontMetrics metrics(DataView->font());
    const int amountWidth = metrics.horizontalAdvance(QStringLiteral("-0,000,000")) + 14;
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 14;
    const int labelWidth = metrics.horizontalAdvance(kDayTotalLabel.arg(QStringLiteral("0000-00-00"))) + 16;
    for (const ReportColumn* c : GridColumns(m_description)) {
        fields << c->Field;
        captions << c->Caption;
        widths << c->Width;
        const bool label = c->Field.compare(m_description.LabelField, Qt::CaseInsensitive) == 0;
        // The widest need wins. A label column starts from the width of a total's caption, and a
        // column's own Typical text takes the place of the rule by type: a label needing 120
        // pixels that holds dates of 80 gets 120. 0 means that the column has no typical width.
        int typical = label ? labelWidth : 0;
        if (!c->Typical.isEmpty())
            typical = std::max(typical, metrics.horizontalAdvance(c->Typical) + 14);
        else if (c->Type == ColumnType::Money)
            typical = std::max(typical, amountWidth);
        else if (c->Type == ColumnType::Date || c->Field.compare(m_description.DateField, Qt::CaseInsensitive) == 0)
            typical = std::max(typical, dateWidth);
        content << typical;
        visible << c->Visible;
    }
    // With a serial number the versioned loader is used. A report with LayoutSerialOnClose loads
    // its stored layout as usual instead, and saveLayout clears an outdated one when the window
    // closes.
    if (m_description.LayoutSerial > 0 && !m_description.LayoutSerialOnClose)
        LoadGridLayoutVersioned(m_description.Section, this, m_description.LayoutSerial, DataView, fields, captions,
                                widths, visible, content);
    else
        LoadGridLayout(m_description.Section, this, DataView, fields, captions, widths, visible, content);
    QAbstractItemModel* model = DataView->model();
    // Run after the layout is loaded, so that a caption that comes out of it under its stored name
    // is replaced by the one to show. The stored text must match exactly.
    for (int c = 0; c < model->columnCount(); ++c)
        for (const auto& [stored, shown] : m_description.RenamedCaptions)
            if (model->headerData(c, Qt::Horizontal).toString() == stored)
                model->setHeaderData(c, Qt::Horizontal, shown);

    const IniFile ini(LayoutFileName());
    const QString& section = m_description.Section;
    // What is stored is the check mark itself, not whether the totals show; the two are opposites
    // for a switch that hides when checked. A missing entry reads as checked.
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Stored)
            SwitchActions[i]->setChecked(ini.ReadBool(section, m_description.Switches[i].Key, true));
    for (const ViewSwitch& s : m_description.ViewSwitches)
        Conditions[s.Name].Checked = ini.ReadBool(section, s.Key, false);

    // The stored order of the fields, used for the fields menu. A stored name that is unknown or
    // already taken gives way to the declared field of that place: with A, B, C declared and A, an
    // unknown name and C stored, the result is A, B, C. A column is never listed twice.
    m_layoutColumns.clear();
    for (int i = 0; i < fields.size(); ++i) {
        QString field = ini.ReadString(section, QStringLiteral("Item%1").arg(i), fields[i]);
        int column = FindFieldColumn(Data, field);
        auto taken = [&](int c) { return std::find(m_layoutColumns.begin(), m_layoutColumns.end(), c) != m_layoutColumns.end(); };
        if (column < 0 || taken(column))
            column = FindFieldColumn(Data, fields[i]);
        if (column >= 0 && !taken(column))
            m_layoutColumns.push_back(column);
    }
    // Comes last, so a column tied to a view switch follows the switch and not the visibility it
    // had in the layout.
    showViewSwitches();
}

// Writes the grid's layout, the switches and the serial number into the report's section of the
// layout file, under the keys that loadLayout reads.
void TReportWindow::saveLayout()
{
    // When the stored serial is another one, a missing entry counting as 0, the whole section is
    // erased so that nothing of the outdated layout remains. This is written out before
    // SaveGridLayout stores the present one.
    if (m_description.LayoutSerialOnClose) {
        IniFile ini(LayoutFileName());
        if (ini.ReadInteger(m_description.Section, QStringLiteral("FormSerial"), 0) != m_description.LayoutSerial) {
            ini.EraseSection(m_description.Section);
            ini.UpdateFile();
        }
    }
    SaveGridLayout(m_description.Section, this, DataView);
    // Opened anew here rather than kept from above, so it does not start from contents read before
    // SaveGridLayout wrote to the file.
    IniFile ini(LayoutFileName());
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Stored)
            ini.WriteBool(m_description.Section, m_description.Switches[i].Key, SwitchActions[i]->isChecked());
    for (const ViewSwitch& s : m_description.ViewSwitches)
        ini.WriteBool(m_description.Section, s.Key, Conditions.Get(s.Name).Checked);
    if (m_description.LayoutSerial > 0)
        ini.WriteInteger(m_description.Section, QStringLiteral("FormSerial"), m_description.LayoutSerial);
    ini.UpdateFile();
}

void TReportWindow::closeEvent(QCloseEvent* event)
{
    // The destructor of Done in BuildReportOrThrow looks at m_closePending and asks for the close
    // again.
    if (m_building) {
        // A build lets window messages run; the window goes once the build has ended.
        m_closePending = true;
        event->ignore();
        return;
    }
    // A window whose layout was never loaded has just its starting widths, and saving those would
    // overwrite the user's stored ones. A failing save does not keep the window open, as the event
    // is accepted either way.
    if (m_layoutLoaded)
        RunGuarded([this] { saveLayout(); });
    event->accept();
}

// ---------------------------------------------------------------------------------------------

TReportConditionDialog::TReportConditionDialog(QWidget* parent) : QDialog(parent)
{
    // Makes the frame: one page for the fields, the two buttons and the key table. The fields come
    // with BuildFields, whose helpers need Page and m_keys to exist.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(284, 320);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    Page = new QWidget(tabs);
    Page->setMinimumSize(260, 230);
    tabs->addTab(Page, QStringLiteral("검색조건"));
    layout->addWidget(tabs, 1);
    AddOkCancelButtons(this, layout, btnOk, btnCancel);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    m_keys = new TKeyTable(this);
    // Enter leads to the next field throughout the dialog instead of accepting it, which is what
    // QDialog would do with it.
    m_keys->Everywhere(TKey::Enter, TKeyTable::NextField(this));
}

// Like the other Add helpers, places its widget by coordinates on Page, which owns it; no layout
// moves it afterwards, so the caller keeps count of the height used.
QLabel* TReportConditionDialog::AddLabel(const QString& objectName, const QString& text, int x, int y, int width)
{
    auto* label = new QLabel(text, Page);
    label->setObjectName(objectName);
    label->setGeometry(x, y, width, 14);
    return label;
}

QDateEdit* TReportConditionDialog::AddDateEdit(const QString& objectName, int x, int y, int width)
{
    auto* edit = new QDateEdit(Page);
    edit->setObjectName(objectName);
    UseCalendarPopup(edit);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setGeometry(x, y, width, 22);
    // F12 opens the calendar here, as it presses the find button for an edit in AddFindButton.
    m_keys->On(edit, Qt::Key_F12, TKeyTable::Calendar(edit));
    return edit;
}

QLineEdit* TReportConditionDialog::AddEdit(const QString& objectName, int x, int y, int width)
{
    auto* edit = new QLineEdit(Page);
    edit->setObjectName(objectName);
    edit->setGeometry(x, y, width, 22);
    m_keys->Watch({edit});
    return edit;
}

// The edit must already have its place, since the button is set against it. QRect::right() is the
// last pixel inside, so an edit at x 8 with width 220 ends at 227 and the button starts at 228,
// without a gap.
QToolButton* TReportConditionDialog::AddFindButton(const QString& objectName, QLineEdit* edit)
{
    auto* button = new QToolButton(Page);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("…"));
    button->setGeometry(edit->geometry().right() + 1, edit->y(), 22, edit->height());
    m_keys->On(edit, Qt::Key_F12, [button] { button->click(); });
    return button;
}

namespace {

// Runs a registered picker on the bound's row.
template <class Record, class Picker>
bool pickInto(const Picker& picker, const QString& prompt, const QString& findText, TBoundRange<Record>& range, bool to)
{
    if (!picker)
        return false;
    // The picker works on a copy that starts from the present bound, so a cancelled choice leaves
    // the range as it was.
    Record chosen = to ? range.To : range.From;
    if (!picker(prompt, findText, chosen))
        return false;
    (to ? range.To : range.From) = chosen;
    return true;
}

// A lower bound chosen bounds the upper one too.
void lowerSetsUpper(TConditionValue& v)
{
    // Copies the ranges of every kind, so the caller need not know which one its field uses.
    v.Partners.To = v.Partners.From;
    v.Items.To = v.Items.From;
    v.Employees.To = v.Employees.From;
    v.Bankbooks.To = v.Bankbooks.From;
    v.Cards.To = v.Cards.From;
    v.Accounts.To = v.Accounts.From;
    v.Tagged.To = v.Tagged.From;
}

// Opens a bound: its row's texts kept (the strip of a half-open range may still name them), or
// cleared with them.
void openBound(TConditionValue& v, bool upper, bool clear)
{
    // PKId alone decides whether a bound is open, so setting it to 0 is enough and leaves the code
    // and name in the record. The record's type is taken from the range, which lets one lambda
    // serve all the kinds.
    auto open = [upper, clear](auto& range) {
        auto& bound = upper ? range.To : range.From;
        if (clear)
            bound = std::decay_t<decltype(bound)>();
        else
            bound.PKId = 0;
    };
    open(v.Partners);
    open(v.Items);
    open(v.Employees);
    open(v.Bankbooks);
    open(v.Cards);
    open(v.Accounts);
    open(v.Tagged);
}

// Whether a bound is open in every kind of range.
bool boundOpen(const TConditionValue& v, bool upper)
{
    const auto open = [upper](const auto& range) { return (upper ? range.To : range.From).PKId <= 0; };
    return open(v.Partners) && open(v.Items) && open(v.Employees) && open(v.Bankbooks) && open(v.Cards) &&
           open(v.Accounts) && open(v.Tagged);
}

// The bound of the field's kind the typed text names, looked up by code or name.
template <class Record>
int matchInto(const QString& text, TBoundRange<Record>& range, bool to)
{
    // Returns how many rows the text names: 0 for none, 1 for exactly one, anything else for
    // several, as accept() tells them apart. The range changes just for 1, so an ambiguous text
    // leaves the earlier choice standing.
    Record row;
    const int found = MatchBoundRow(text, row);
    if (found == 1)
        (to ? range.To : range.From) = row;
    return found;
}

// Whether the field's edits are looked up by a kind of their own (without a Match).
bool kindMatches(ConditionKind kind)
{
    // Must name the same kinds as matchKind. A kind listed here alone would have its edit looked
    // up and find nothing, whatever was typed.
    switch (kind) {
    case ConditionKind::Partners:
    case ConditionKind::Partner:
    case ConditionKind::Items:
    case ConditionKind::Employees:
    case ConditionKind::Bankbooks:
    case ConditionKind::Bankbook:
    case ConditionKind::Cards:
    case ConditionKind::Accounts: return true;
    default: return false;
    }
}

// Looks the text up in the range of the field's kind. A Partner field keeps its single row in the
// range of Partners, and a Bankbook field in that of Bankbooks. Other kinds answer 0, as if
// nothing had been found.
int matchKind(ConditionKind kind, const QString& text, TConditionValue& v, bool to)
{
    switch (kind) {
    case ConditionKind::Partners:
    case ConditionKind::Partner: return matchInto(text, v.Partners, to);
    case ConditionKind::Items: return matchInto(text, v.Items, to);
    case ConditionKind::Employees: return matchInto(text, v.Employees, to);
    case ConditionKind::Bankbooks:
    case ConditionKind::Bankbook: return matchInto(text, v.Bankbooks, to);
    case ConditionKind::Cards: return matchInto(text, v.Cards, to);
    case ConditionKind::Accounts: return matchInto(text, v.Accounts, to);
    default: return 0;
    }
}

// The text of a bound in its edit.
QString boundEditText(const ConditionField& field, const TConditionValue& v, bool to)
{
    // An open bound shows as empty even when openBound has kept its code and name in the record.
    auto text = [](const auto& row) { return row.PKId > 0 ? BoundText(row) : QString(); };
    switch (field.Kind) {
    case ConditionKind::Partners: return text(to ? v.Partners.To : v.Partners.From);
    case ConditionKind::Items: return text(to ? v.Items.To : v.Items.From);
    case ConditionKind::Employees: return text(to ? v.Employees.To : v.Employees.From);
    case ConditionKind::Bankbooks:
    case ConditionKind::Bankbook: return text(to ? v.Bankbooks.To : v.Bankbooks.From);
    case ConditionKind::Cards: return text(to ? v.Cards.To : v.Cards.From);
    case ConditionKind::Accounts: return text(to ? v.Accounts.To : v.Accounts.From);
    case ConditionKind::Tagged: return text(to ? v.Tagged.To : v.Tagged.From);
    case ConditionKind::Partner: return text(v.Partners.From);
    default: return QString();
    }
}

} // namespace

// Lays the fields out from top to bottom, with y as the next free height. m_fields and m_widgets
// run in parallel, and the handlers keep the index to reach both. Meant for one call per dialog,
// since widgets of an earlier call would stay on the page.
void TReportConditionDialog::BuildFields(const std::vector<ConditionField>& fields, const ReportConditions& values)
{
    m_fields = fields;
    // The dialog's own copy: the handlers write here, and the caller's conditions stay as they are
    // until it takes Values().
    m_values = values;
    m_widgets.assign(m_fields.size(), FieldWidgets());
    int y = 4;
    for (size_t index = 0; index < m_fields.size(); ++index) {
        const ConditionField& f = m_fields[index];
        FieldWidgets& w = m_widgets[index];
        const QString name = f.Name;
        switch (f.Kind) {
        case ConditionKind::Period:
        case ConditionKind::Day: {
            AddLabel(QStringLiteral("lbl%1From").arg(name), f.Caption, 8, y, 240);
            y += 16;
            if (f.Kind == ConditionKind::Period) {
                w.DateFrom = AddDateEdit(QStringLiteral("e%1From").arg(name), 8, y, 240);
                // The value is set before the signal is connected, here and in the other kinds, so
                // filling the dialog does not count as a change and runs no Changed hook.
                w.DateFrom->setDate(m_values[name].From);
                connect(w.DateFrom, &QDateEdit::dateChanged, this, [this, index](const QDate& d) {
                    m_values[m_fields[index].Name].From = d;
                    fieldChanged(index);
                });
                // The first date or text edit gets the focus in showEvent. Check boxes and choices
                // do not set this, so it can stay null.
                if (!m_firstControl)
                    m_firstControl = w.DateFrom;
                y += 24;
            }
            // A Day field has this edit alone, and its day is kept in the value's To.
            w.DateTo = AddDateEdit(QStringLiteral("e%1To").arg(name), 8, y, 240);
            w.DateTo->setDate(m_values[name].To);
            connect(w.DateTo, &QDateEdit::dateChanged, this, [this, index](const QDate& d) {
                m_values[m_fields[index].Name].To = d;
                fieldChanged(index);
            });
            if (!m_firstControl)
                m_firstControl = w.DateTo;
            y += 28;
            break;
        }
        case ConditionKind::Partners:
        case ConditionKind::Items:
        case ConditionKind::Employees:
        case ConditionKind::Bankbooks:
        case ConditionKind::Cards:
        case ConditionKind::Accounts:
        case ConditionKind::Tagged: addRangeField(index, y); break;
        case ConditionKind::Bankbook:
        case ConditionKind::Partner: addOneRowField(index, y); break;
        case ConditionKind::Text: {
            AddLabel(QStringLiteral("lbl") + name, f.Caption, 8, y, 240);
            // With a picker the edit is 20 pixels narrower, which makes room for the find button
            // beside it.
            w.From = AddEdit(QStringLiteral("e") + name, 8, y + 16, f.Pick ? 220 : 240);
            w.From->setText(m_values[name].Text);
            connect(w.From, &QLineEdit::textChanged, this, [this, index](const QString& t) {
                m_values[m_fields[index].Name].Text = t;
                // Marked as typed, so that fieldChanged does not write into this edit while the
                // user is typing in it.
                fieldChanged(index, true);
            });
            if (f.Pick) {
                addFieldEdit(index, w.From, false);
                QToolButton* find = AddFindButton(QStringLiteral("btnFind") + name, w.From);
                connect(find, &QToolButton::clicked, this, [this, index] {
                    RunGuarded([&] {
                        const ConditionField& f = m_fields[index];
                        QLineEdit* edit = m_widgets[index].From;
                        edit->setFocus();
                        if (!pick(f, edit->text(), false))
                            return;
                        {
                            // Without the blocker, setText would run the textChanged handler above
                            // and report the picked text as typed; the change is reported once
                            // below, as a choice.
                            const QSignalBlocker blocker(edit);
                            edit->setText(m_values[f.Name].Text);
                        }
                        fieldChanged(index);
                    });
                });
            }
            if (!m_firstControl)
                m_firstControl = w.From;
            y += 44;
            break;
        }
        case ConditionKind::Check: {
            constexpr int kCheckWidth = 80;
            if (!f.RowCaption.isEmpty()) {
                AddLabel(QStringLiteral("lbl") + name, f.RowCaption, 8, y, 240);
                y += 16;
            }
            // Takes back the step of 24 that the box before it made. A box at y 100 leaves y at
            // 124; the next one in column 1 returns to 100 and stands at x 88. This needs a check
            // field directly before it.
            if (f.CheckColumn > 0)
                y -= 24; // beside the previous box
            w.Box = new QCheckBox(f.Caption, Page);
            w.Box->setObjectName(f.WidgetName.isEmpty() ? QStringLiteral("chk") + name : f.WidgetName);
            w.Box->setGeometry(8 + f.CheckColumn * kCheckWidth, y, w.Box->sizeHint().width(), 20);
            w.Box->setChecked(m_values[name].Checked);
            connect(w.Box, &QCheckBox::toggled, this, [this, index](bool on) {
                m_values[m_fields[index].Name].Checked = on;
                fieldChanged(index);
            });
            y += 24;
            break;
        }
        case ConditionKind::Choice: {
            AddLabel(QStringLiteral("lbl") + name, f.Caption, 8, y, 240);
            if (!f.RadioNames.isEmpty()) {
                // The radios share the width evenly: three choices get 80 pixels each, at x 8, 88
                // and 168. max avoids a division by zero when there are no choices.
                const int width = 240 / std::max<int>(1, int(f.Choices.size()));
                for (int i = 0; i < f.Choices.size(); ++i) {
                    auto* radio = new QRadioButton(f.Choices[i], Page);
                    radio->setObjectName(f.RadioNames.value(i));
                    radio->setGeometry(8 + i * width, y + 16, width, 20);
                    radio->setChecked(m_values[name].Choice == i);
                    m_keys->Watch({radio});
                    connect(radio, &QRadioButton::toggled, this, [this, index, i](bool on) {
                        // The radio that goes off sends this signal too; the one that comes on
                        // carries the new choice.
                        if (!on)
                            return;
                        m_values[m_fields[index].Name].Choice = i;
                        fieldChanged(index);
                    });
                    w.Radios.push_back(radio);
                }
                y += 44;
                break;
            }
            w.Combo = new QComboBox(Page);
            w.Combo->setObjectName(f.WidgetName.isEmpty() ? QStringLiteral("cmb") + name : f.WidgetName);
            w.Combo->addItems(f.Choices);
            w.Combo->setGeometry(8, y + 16, 240, 22);
            w.Combo->setCurrentIndex(m_values[name].Choice);
            m_keys->Watch({w.Combo});
            connect(w.Combo, &QComboBox::currentIndexChanged, this, [this, index](int i) {
                m_values[m_fields[index].Name].Choice = i;
                fieldChanged(index);
            });
            y += 44;
            break;
        }
        }
    }
    // The page and the dialog grow with the fields but keep a least height: a y of 300 gives a
    // page of 308 and a dialog of 400, a y of 100 gives 230 and 320.
    Page->setMinimumHeight(std::max(230, y + 8));
    resize(284, std::max(320, y + 100));
    updateOk();
}

// Adds a lower and an upper edit with their find buttons and moves y on by 68: the caption stands
// at y, the edits 16 and 40 below it, and the second one ends at 62, which leaves 6 pixels to the
// next field.
void TReportConditionDialog::addRangeField(size_t index, int& y)
{
    const ConditionField& field = m_fields[index];
    FieldWidgets& w = m_widgets[index];
    const QString name = field.Name;
    AddLabel(QStringLiteral("lbl") + name, field.Caption, 8, y, 240);
    QLineEdit* from = w.From = AddEdit(QStringLiteral("e%1From").arg(name), 8, y + 16, 220);
    QToolButton* findFrom = AddFindButton(QStringLiteral("btnFind%1From").arg(name), from);
    QLineEdit* to = w.To = AddEdit(QStringLiteral("e%1To").arg(name), 8, y + 40, 220);
    QToolButton* findTo = AddFindButton(QStringLiteral("btnFind%1To").arg(name), to);
    from->setText(boundEditText(field, m_values[name], false));
    to->setText(boundEditText(field, m_values[name], true));
    // The lower edit is registered first. accept() goes through the edits in this order, so a
    // typed lower bound is already chosen when the upper one has its turn, and may have filled it.
    addFieldEdit(index, from, false);
    addFieldEdit(index, to, true);
    if (!m_firstControl)
        m_firstControl = from;
    if (field.OpenOnTyping || field.EmptyOpens) {
        for (const bool upper : {false, true}) {
            QLineEdit* edit = upper ? to : from;
            // textEdited comes from the user's typing and not from setText, so the rewriting below
            // does not lead back here.
            connect(edit, &QLineEdit::textEdited, this, [this, index, upper, edit](const QString& text) {
                const ConditionField& f = m_fields[index];
                TConditionValue& v = m_values[f.Name];
                // Nothing opens while the text is still that of the chosen row. A field with
                // EmptyOpens alone also keeps its bound while something is left in the edit, and
                // opens it when the edit becomes empty.
                if (text == boundEditText(f, v, upper) || (!f.OpenOnTyping && !text.isEmpty()))
                    return;
                openBound(v, upper, f.RewritesTypedText);
                // The bound is open now, so its text is empty and the edit is emptied with it: in
                // such a field a row is chosen and not typed.
                if (f.RewritesTypedText)
                    edit->setText(boundEditText(f, v, upper));
                fieldChanged(index, true);
            });
        }
    }
    connect(findFrom, &QToolButton::clicked, this, [this, index, from, to] {
        RunGuarded([&] {
            const ConditionField& f = m_fields[index];
            from->setFocus();
            if (!pick(f, from->text(), false))
                return;
            TConditionValue& v = m_values[f.Name];
            // A pick replaces the upper bound even if one was chosen; chooseTyped, by contrast,
            // fills an upper edit just when it is empty.
            if (f.LowerSetsUpper)
                lowerSetsUpper(v);
            from->setText(boundEditText(f, v, false));
            to->setText(boundEditText(f, v, true));
            fieldChanged(index);
        });
    });
    connect(findTo, &QToolButton::clicked, this, [this, index, to] {
        RunGuarded([&] {
            const ConditionField& f = m_fields[index];
            to->setFocus();
            if (!pick(f, to->text(), true))
                return;
            to->setText(boundEditText(f, m_values[f.Name], true));
            fieldChanged(index);
        });
    });
    y += 68;
}

// Adds a field that holds a single row, kept in the lower bound of its range; every call for it
// therefore passes false for the upper side. y moves on by 44.
void TReportConditionDialog::addOneRowField(size_t index, int& y)
{
    const ConditionField& field = m_fields[index];
    const QString name = field.Name;
    AddLabel(QStringLiteral("lbl") + name, field.Caption, 8, y, 240);
    QLineEdit* edit = m_widgets[index].From = AddEdit(QStringLiteral("e") + name, 8, y + 16, 220);
    QToolButton* find = AddFindButton(QStringLiteral("btnFind") + name, edit);
    edit->setText(boundEditText(field, m_values[name], false));
    addFieldEdit(index, edit, false);
    if (!m_firstControl)
        m_firstControl = edit;
    connect(find, &QToolButton::clicked, this, [this, index, edit] {
        RunGuarded([&] {
            const ConditionField& f = m_fields[index];
            edit->setFocus();
            if (pick(f, edit->text(), false)) {
                edit->setText(boundEditText(f, m_values[f.Name], false));
                fieldChanged(index);
            }
            // Needed besides fieldChanged, which returns at once for a field without a Changed
            // hook and would leave the OK button as it was.
            updateOk();
        });
    });
    y += 44;
}

// Runs the picker for one bound and returns true when a row was chosen. The field's own Pick goes
// first and also gets the other conditions, so that it can narrow its list by them; otherwise the
// picker registered for the kind is used.
bool TReportConditionDialog::pick(const ConditionField& field, const QString& editText, bool to)
{
    TConditionValue& v = m_values[field.Name];
    // The typed text becomes the search text just for fields that ask for it; the others open
    // their picker without one.
    const QString findText = field.PickWithText ? editText : QString();
    if (field.Pick)
        return field.Pick(findText, v, to, m_values);
    const TConditionPickers& p = ConditionPickers();
    switch (field.Kind) {
    case ConditionKind::Partners:
    case ConditionKind::Partner: return pickInto(p.Partner, field.PickPrompt, findText, v.Partners, to);
    case ConditionKind::Items: return pickInto(p.Item, field.PickPrompt, findText, v.Items, to);
    case ConditionKind::Employees: return pickInto(p.Employee, field.PickPrompt, findText, v.Employees, to);
    // A bank-account field brings its own picker (the money library's, above this one).
    default: return false;
    }
}

namespace {

// Writes a text without sending signals, so that showing a value does not count as a change. An
// equal text is left alone, which keeps the cursor where it is. A field without this edit passes
// null.
void showText(QLineEdit* edit, const QString& text)
{
    if (edit && edit->text() != text) {
        const QSignalBlocker blocker(edit);
        edit->setText(text);
    }
}

} // namespace

// Runs the field's Changed hook, which may alter the values of other fields, and then shows the
// outcome in all of them. typed says that the change came from the keyboard, and the field's own
// edits are then left alone.
void TReportConditionDialog::fieldChanged(size_t index, bool typed)
{
    const ConditionField& changed = m_fields[index];
    // Without a hook no other field's value has moved, so there is nothing to show again.
    if (!changed.Changed)
        return;
    changed.Changed(m_values);
    // Every value is shown again as it now stands (a typed text that chose nothing goes with
    // it), except the text being typed, and while the dialog is accepted the texts typed that it
    // is still to look up.
    const auto show = [this](QLineEdit* edit, const QString& text) {
        if (!(m_accepting && edit && HoldsUnchosenText(edit)))
            showText(edit, text);
    };
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const ConditionField& f = m_fields[i];
        const TConditionValue& v = m_values[f.Name];
        FieldWidgets& w = m_widgets[i];
        if (i != index || !typed) {
            show(w.From, f.Kind == ConditionKind::Text ? v.Text : boundEditText(f, v, false));
            show(w.To, boundEditText(f, v, true));
        }
        const auto showDate = [](QDateEdit* edit, const QDate& date) {
            // Set just when it differs and with signals blocked, as for the widgets below;
            // otherwise the widget's handler would store the value and call fieldChanged again
            // from inside itself.
            if (edit && edit->date() != date) {
                const QSignalBlocker blocker(edit);
                edit->setDate(date);
            }
        };
        showDate(w.DateFrom, v.From);
        showDate(w.DateTo, v.To);
        if (w.Combo && w.Combo->currentIndex() != v.Choice) {
            const QSignalBlocker blocker(w.Combo);
            w.Combo->setCurrentIndex(v.Choice);
        }
        for (size_t r = 0; r < w.Radios.size(); ++r)
            if (w.Radios[r]->isChecked() != (int(r) == v.Choice)) {
                const QSignalBlocker blocker(w.Radios[r]);
                w.Radios[r]->setChecked(int(r) == v.Choice);
            }
        if (w.Box && w.Box->isChecked() != v.Checked) {
            const QSignalBlocker blocker(w.Box);
            w.Box->setChecked(v.Checked);
        }
    }
    updateOk();
}

void TReportConditionDialog::updateOk()
{
    // A one-row field that must be chosen may be named by text typed in its edit, which 확인
    // then looks up.
    bool ready = true;
    // Each field is checked in a list of its own, so that text waiting to be looked up excuses
    // that field and not another one that is still empty.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (!MissingCondition({m_fields[i]}, m_values).isEmpty() &&
            !(m_widgets[i].From && HoldsUnchosenText(m_widgets[i].From)))
            ready = false;
    btnOk->setEnabled(ready);
}

QString TReportConditionDialog::BoundEditCaption(const QString& caption, bool to)
{
    return caption + (to ? QStringLiteral("(까지)") : QStringLiteral("(부터)"));
}

// Registers an edit that accept() settles, in the order of registration. choose gets the trimmed
// text, returns the number of rows found and must have stored the row when that is 1; open runs
// when the user has emptied the edit. Whatever the two refer to has to live as long as the dialog.
void TReportConditionDialog::AddBoundEdit(QLineEdit* edit, const QString& caption,
                                          std::function<int(const QString& text)> choose, std::function<void()> open)
{
    MarkChoiceBox(edit, caption);
    m_boundEdits.push_back({edit, std::move(choose), std::move(open)});
    // Typed text can stand for a required choice, so the OK button has to be judged again at each
    // keystroke.
    connect(edit, &QLineEdit::textEdited, this, [this] { updateOk(); });
}

namespace {

// The choice of a one-row edit made by hand (see AddOneRowEdit).
template <class Record>
std::function<int(const QString&)> chooseOneRow(QLineEdit* edit, Record& row, QString (*shown)(const Record&))
{
    return [edit, &row, shown](const QString& text) {
        int found = 1;
        // Text that still reads as the chosen row keeps that row without a lookup, which could
        // find several rows of the same name. The shown text is trimmed because accept() passes
        // the typed text trimmed.
        if (row.PKId <= 0 || text != shown(row).trimmed()) {
            Record named;
            found = MatchBoundRow(text, named);
            if (found == 1)
                row = named;
        }
        if (found == 1)
            edit->setText(shown(row));
        return found;
    };
}

} // namespace

// For dialogs that place their own edit. The row is held by reference and written while the dialog
// is being accepted, so it must outlive the dialog.
void TReportConditionDialog::AddOneRowEdit(QLineEdit* edit, const QString& caption, TBusiPartRecord& row,
                                           QString (*shown)(const TBusiPartRecord&))
{
    AddBoundEdit(edit, caption, chooseOneRow(edit, row, shown), [&row] { row = TBusiPartRecord(); });
}

void TReportConditionDialog::AddOneRowEdit(QLineEdit* edit, const QString& caption, TItemRecord& row,
                                           QString (*shown)(const TItemRecord&))
{
    AddBoundEdit(edit, caption, chooseOneRow(edit, row, shown), [&row] { row = TItemRecord(); });
}

// Registers a field's edit for lookup when the field has its own Match or its kind has a lookup;
// for other fields typed text is not looked up on accepting. Edits of a range get a caption that
// tells lower from upper, the single ones keep the field's.
void TReportConditionDialog::addFieldEdit(size_t index, QLineEdit* edit, bool to)
{
    const ConditionField& f = m_fields[index];
    if (!f.Match && !kindMatches(f.Kind))
        return;
    const bool range = f.Kind != ConditionKind::Partner && f.Kind != ConditionKind::Bankbook &&
                       f.Kind != ConditionKind::Text;
    AddBoundEdit(
        edit, range ? BoundEditCaption(f.Caption, to) : f.Caption,
        [this, index, to](const QString& text) { return chooseTyped(index, text, to); },
        [this, index, to] { openTyped(index, to); });
}

// Looks up what was typed and stores the row when exactly one fits. Work is done on a copy of the
// value, so with any other outcome m_values stays as it was and the count goes back to accept()
// for its message.
int TReportConditionDialog::chooseTyped(size_t index, const QString& text, bool to)
{
    const ConditionField& f = m_fields[index];
    FieldWidgets& w = m_widgets[index];
    TConditionValue chosen = m_values[f.Name];
    const int found = f.Match ? f.Match(text, chosen, to, m_values) : matchKind(f.Kind, text, chosen, to);
    if (found != 1)
        return found;
    // A lower bound fills an upper edit that shows nothing, as a pick of it would.
    const bool fillsUpper = !to && w.To && f.LowerSetsUpper && w.To->text().trimmed().isEmpty();
    // A lower bound typed as 100 beside an empty upper edit thus gives the range 100 to 100. An
    // upper edit with text in it keeps its own, which is looked up in its turn.
    if (fillsUpper)
        lowerSetsUpper(chosen);
    m_values[f.Name] = chosen;
    // Shown even where the text is the same: the edit then holds a chosen row.
    QLineEdit* edit = to ? w.To : w.From;
    const QSignalBlocker blocker(edit);
    edit->setText(f.Kind == ConditionKind::Text ? chosen.Text : boundEditText(f, chosen, to));
    if (fillsUpper)
        w.To->setText(boundEditText(f, chosen, true));
    // The field's Changed hook is not run: the text was in the edit while the user chose in the
    // other boxes, and a row they show (an account picked under a typed group) is what they accept.
    updateOk();
    return 1;
}

void TReportConditionDialog::openTyped(size_t index, bool to)
{
    const ConditionField& f = m_fields[index];
    // A Text field's value is its text, already empty; a bound opened as it was emptied tells the
    // other fields no more.
    if (f.Kind == ConditionKind::Text || boundOpen(m_values[f.Name], to))
        return;
    // Cleared together with its code and name, since the user removed the text; the hook then lets
    // the fields that depend on this one follow.
    openBound(m_values[f.Name], to, true);
    fieldChanged(index);
}

// Settles the typed texts before the dialog closes: unchosen text is looked up, an emptied edit
// opens its bound. The first text that does not name exactly one row stops the run and keeps the
// dialog open, while rows found before it stay chosen.
void TReportConditionDialog::accept()
{
    bool refused = false;
    // Tells fieldChanged, which an opened bound can call in the middle of the run, to leave typed
    // texts alone that are still waiting for their lookup.
    m_accepting = true;
    const bool looked = RunGuarded([&] {
        for (const BoundEdit& b : m_boundEdits) {
            QLineEdit* edit = b.Edit;
            // isEnabledTo also takes the widgets around the edit into account, up to the dialog.
            // An edit that the user cannot change is not held against them.
            if (!edit->isEnabledTo(this) || edit->isReadOnly())
                continue;
            if (HoldsUnchosenText(edit)) {
                const int found = b.Choose(edit->text().trimmed());
                if (found != 1) {
                    RefuseUnchosenBox(this, edit, windowTitle(),
                                      found == 0 ? kNoTypedRowMessage : kSeveralTypedRowsMessage);
                    refused = true;
                    // Leaves the lambda and not accept(), which is why refused is kept outside and
                    // tested below.
                    return;
                }
            } else if (edit->isModified() && edit->text().trimmed().isEmpty()) {
                b.Open();
            }
        }
    });
    // Reset after the guarded part, so it is cleared even when a lookup has failed with an error.
    m_accepting = false;
    updateOk();
    // The button is asked last, after updateOk: emptying an edit may just have opened a required
    // condition, and the dialog must not close without it.
    if (!looked || refused || !btnOk->isEnabled())
        return;
    QDialog::accept();
}

void TReportConditionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Null when the dialog has neither dates nor edits; the focus then stays where Qt puts it.
    if (m_firstControl)
        m_firstControl->setFocus();
}

