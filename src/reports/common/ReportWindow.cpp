#include "reports/common/ReportWindow.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#ifdef TESSARO_WITH_SHELL
#include "shell/MainForm.h"
#endif
#include "shell/common/GridExport.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "shell/print/SimpleReport.h"
#include "shell/print/PrintSetup.h"

#include <QApplication>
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
#include <QMouseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QFontMetrics>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <numeric>

namespace {

class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

std::vector<TotalSwitch> DateTotalSwitches()
{
    return {{ReportRowKind::DayTotal, QStringLiteral("mnuShowDateTotal"), QStringLiteral("일계표시"),
             QStringLiteral("ShowDateTotal")},
            {ReportRowKind::MonthTotal, QStringLiteral("mnuShowMonthTotal"), QStringLiteral("월계표시"),
             QStringLiteral("ShowMonthTotal")},
            GrandTotalSwitch()};
}

TotalSwitch GrandTotalSwitch()
{
    return {ReportRowKind::GrandTotal, QStringLiteral("mnuShowTotal"), QStringLiteral("누계표시"),
            QStringLiteral("ShowTotal")};
}

QString PeriodText(const QString& from, const QString& to)
{
    return QStringLiteral("%1  부터  %2  까지").arg(from, to);
}

QString PeriodText(const QDate& from, const QDate& to)
{
    return PeriodText(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
}

bool ReportRightRefused(int rightId)
{
    return NoPermission(rightId);
}

void ShowReportWindow(TReportWindow* window)
{
    if (window->Description().LayoutBeforeBuild)
        window->LoadLayout();
    window->BuildReport();
    window->show();
}

TReportWindow::TReportWindow(TReportDescription description, QWidget* parent)
    : QMainWindow(parent), m_description(std::move(description))
{
    InstallPrintSupport();
    if (m_description.Section.isEmpty())
        m_description.Section = m_description.Title;
    if (m_description.SortRefusalCaption.isEmpty())
        m_description.SortRefusalCaption = m_description.Title;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("%1 - %2").arg(m_description.Title, CompanyLegalName));
    resize(480, 350);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette strip = Panel2->palette();
    strip.setColor(QPalette::Window, DarkenColor(palette().color(QPalette::Button), 90));
    Panel2->setPalette(strip);
    auto* stripLayout = new QHBoxLayout(Panel2);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    auto* square = new QLabel(Panel2);
    square->setFixedSize(6, 6);
    square->setStyleSheet(QStringLiteral("background: black;"));
    stripLayout->addWidget(square);
    stripLayout->addWidget(new QLabel(QStringLiteral("검색결과 -"), Panel2));
    for (const ConditionLabel& c : m_description.ConditionLabels) {
        stripLayout->addSpacing(8);
        stripLayout->addWidget(new QLabel(c.Caption, Panel2));
        auto* value = new QLabel(Panel2);
        value->setObjectName(c.ObjectName);
        stripLayout->addWidget(value);
    }
    stripLayout->addStretch();
    layout->addWidget(Panel2);

    Data = new ReportModel(this);
    Data->setObjectName(QStringLiteral("Data"));
    Data->SetColumns(m_description.Columns);
    if (m_description.PaintAsTotal)
        Data->PaintAsTotal = m_description.PaintAsTotal;
    Data->ShadeGroupTotals = m_description.ShadeGroupTotals;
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

    connect(DataView, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { actTrackSourceExecute(); }); });
    connect(DataView->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] {
        AppNotifier().Show(m_description.SortRefusalCaption, kNoSortMessage, Notifier::Icon::Information);
    });
}

TReportWindow::~TReportWindow() = default;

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
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, i] {
            // The check already flipped; ToggleTotal flips it again, so undo that first.
            SwitchActions[i]->setChecked(!SwitchActions[i]->isChecked());
            RunGuarded([this, i] { ToggleTotal(int(i)); });
        });
        totals->addAction(a);
        SwitchActions.push_back(a);
    }
    connect(view, &QMenu::aboutToShow, this, [this] { fillFieldsMenu(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("도움말"));
    QAction* helpAction = help->addAction(QStringLiteral("도움말"));
    SetHelpContext(this, m_description.HelpContext);
    connect(helpAction, &QAction::triggered, this, [this] {
        const QString page = ProgramFile(QStringLiteral("help/%1.html").arg(m_description.HelpContext));
        if (QFileInfo::exists(page))
            QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    });

    QToolBar* bar = addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->addAction(actChangeCondition);
    bar->addAction(actPreview);
    bar->addAction(actRefresh);
    bar->addSeparator();
    bar->addAction(actTrackSource);

    connect(actChangeCondition, &QAction::triggered, this, [this] { RunGuarded([this] { actChangeConditionExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { BuildReport(); });
    connect(actPrint, &QAction::triggered, this, [this] { RunGuarded([this] { actPrintExecute(); }); });
    connect(actPreview, &QAction::triggered, this, [this] { RunGuarded([this] { actPreviewExecute(); }); });
    connect(actPrinterSetup, &QAction::triggered, this, [this] { RunGuarded([this] { ExecutePrinterSetup(this); }); });
    connect(actWindowClose, &QAction::triggered, this, &QWidget::close);
    connect(actTrackSource, &QAction::triggered, this, [this] { RunGuarded([this] { actTrackSourceExecute(); }); });
    connect(actExportText, &QAction::triggered, this, [this] { RunGuarded([this] { ExportGridToText(DataView); }); });
    connect(actExportExcel, &QAction::triggered, this, [this] { RunGuarded([this] { ExportGridToExcel(DataView); }); });
}

void TReportWindow::setBusy(bool busy)
{
    m_building = busy;
    for (QAction* a : {actChangeCondition, actRefresh, actPrint, actPreview, actExportText, actExportExcel})
        a->setEnabled(!busy);
    actTrackSource->setEnabled(!busy && m_description.Traces);
    for (QAction* a : SwitchActions)
        a->setEnabled(!busy);
}

bool TReportWindow::SwitchOn(ReportRowKind kind) const
{
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Kind == kind)
            return SwitchActions[i]->isChecked();
    return false;
}

void TReportWindow::SetSwitch(ReportRowKind kind, bool on)
{
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        if (m_description.Switches[i].Kind == kind)
            SwitchActions[i]->setChecked(on);
}

TotalRules TReportWindow::MakeTotalRules() const
{
    const ReportRowStore probe(m_description.Columns);
    TotalRules rules;
    rules.DateColumn = m_description.DateField.isEmpty() ? -1 : probe.FieldIndex(m_description.DateField);
    for (const QString& f : m_description.SumFields)
        if (probe.FieldIndex(f) >= 0)
            rules.SumColumns.push_back(probe.FieldIndex(f));
    rules.LabelColumn = probe.FieldIndex(m_description.LabelField);
    rules.ShowDay = SwitchOn(ReportRowKind::DayTotal);
    rules.ShowMonth = SwitchOn(ReportRowKind::MonthTotal);
    rules.ShowGrand = SwitchOn(ReportRowKind::GrandTotal);
    rules.ShowGroup = SwitchOn(ReportRowKind::GroupTotal);
    return rules;
}

bool TReportWindow::BuildReport()
{
    return RunGuarded([this] { BuildReportOrThrow(); });
}

void TReportWindow::BuildReportOrThrow()
{
    if (m_building)
        return;
    if (!ReadyToBuild()) {
        ShowConditionText();
        return;
    }
    setBusy(true);
    BusyCursor cursor;
    StatusBar->showMessage(kBuildingStatus);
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
                self->m_store.reset();
                self->m_buildOrder.clear();
                self->Data->ClearRows();
                self->StatusBar->showMessage(kBuildFailedStatus);
            }
            if (self->m_closePending)
                QMetaObject::invokeMethod(self, &QWidget::close, Qt::QueuedConnection);
        }
    } done{this};
    ShowConditionText();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    auto store = std::make_shared<ReportRowStore>(m_description.Columns);
    FillRows(*store);
    m_buildMark = store->GetMark();
    m_buildOrder.resize(size_t(store->RowCount()));
    std::iota(m_buildOrder.begin(), m_buildOrder.end(), 0u);
    std::vector<uint32_t> order = AddTotalRows(*store, m_buildOrder, MakeTotalRules());
    m_store = store;
    Data->SetRows(store, std::move(order));
    if (Data->rowCount() > 0)
        DataView->setCurrentIndex(Data->index(0, 0));
    StatusBar->showMessage(kDoneStatus);
    done.ok = true;
}

void TReportWindow::ToggleTotal(int switchIndex)
{
    if (m_building || switchIndex < 0 || size_t(switchIndex) >= SwitchActions.size())
        return;
    QAction* a = SwitchActions[size_t(switchIndex)];
    a->setChecked(!a->isChecked());
    rebuildTotals();
}

void TReportWindow::rebuildTotals()
{
    BusyCursor cursor;
    StatusBar->showMessage(kTotalsStatus);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (m_store) {
        m_store->Rewind(m_buildMark);
        Data->SetOrder(AddTotalRows(*m_store, m_buildOrder, MakeTotalRules()));
        if (Data->rowCount() > 0)
            DataView->setCurrentIndex(Data->index(0, 0));
    }
    StatusBar->showMessage(kDoneStatus);
}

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
    OnViewMsg->setGeometry(1, grid.height() / 2, std::max(0, grid.width() - 2), 24);
}

void TReportWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    placeViewMessage();
}

QLabel* TReportWindow::ConditionValue(const QString& objectName) const
{
    return Panel2->findChild<QLabel*>(objectName);
}

QStringList TReportWindow::HeaderLines() const
{
    QStringList lines;
    for (const ConditionLabel& c : m_description.ConditionLabels) {
        QString caption = c.PrintCaption.isEmpty() ? c.Caption : c.PrintCaption;
        if (caption.endsWith(QLatin1Char(':')))
            caption += QLatin1Char(' ');
        const QLabel* value = ConditionValue(c.ObjectName);
        lines << caption + (value ? value->text() : QString());
    }
    return lines;
}

int TReportWindow::CurrentStoreRow() const
{
    const QModelIndex current = DataView->currentIndex();
    return current.isValid() ? Data->StoreRow(current.row()) : -1;
}

void TReportWindow::actChangeConditionExecute()
{
    if (m_building)
        return;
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

void TReportWindow::TrackSource(int storeRow)
{
    const ReportRowStore* store = Data->Store();
    if (!store || store->Kind(storeRow) != ReportRowKind::Data)
        return;
    const int key = store->FieldIndex(m_description.KeyField);
    const int64_t id = key >= 0 ? store->Int(storeRow, key) : 0;
    if (id > 0)
        TdmBLL::OpenTransaction(id);
}

void TReportWindow::print(bool preview)
{
    if (m_building || Data->rowCount() == 0)
        return;
    PrintGrid(m_description.Title, DataView, m_description.LabelField, preview, HeaderLines());
}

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

void TReportWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    LoadLayout();
}

void TReportWindow::LoadLayout()
{
    if (m_layoutLoaded)
        return;
    m_layoutLoaded = true;
    RunGuarded([this] { loadLayout(); });
}

void TReportWindow::loadLayout()
{
    QStringList fields, captions;
    QList<int> widths;
    QList<bool> visible;
    // The default widths were chosen for a narrower screen font: a default column is at least
    // wide enough for its caption and for an amount in the billions. A stored width still wins.
    const QFontMetrics metrics(DataView->font());
    const int amountWidth = metrics.horizontalAdvance(QStringLiteral("-0,000,000,000")) + 12;
    for (const TDataViewColumnSetting& c : m_description.DefaultColumns) {
        fields << c.FieldName;
        captions << c.Caption;
        widths << std::max({c.Width, amountWidth, metrics.horizontalAdvance(c.Caption) + 16});
        visible << c.Visible;
    }
    if (m_description.LayoutSerial > 0)
        LoadGridLayoutVersioned(m_description.Section, this, m_description.LayoutSerial, DataView, fields, captions,
                                widths, visible);
    else
        LoadGridLayout(m_description.Section, this, DataView, fields, captions, widths, visible);

    const IniFile ini(LayoutFileName());
    const QString& section = m_description.Section;
    if (!ini.ValueExists(section, QStringLiteral("Width")) && !isMaximized()) {
        // Reports open smaller than lists.
        resize(ini.ReadInteger(section, QStringLiteral("Width"), 480),
               ini.ReadInteger(section, QStringLiteral("Height"), 350));
        if (const QScreen* s = screen()) {
            const QRect area = s->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        SwitchActions[i]->setChecked(ini.ReadBool(section, m_description.Switches[i].Key, true));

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
}

void TReportWindow::saveLayout()
{
    SaveGridLayout(m_description.Section, this, DataView);
    IniFile ini(LayoutFileName());
    for (size_t i = 0; i < m_description.Switches.size(); ++i)
        ini.WriteBool(m_description.Section, m_description.Switches[i].Key, SwitchActions[i]->isChecked());
    if (m_description.LayoutSerial > 0)
        ini.WriteInteger(m_description.Section, QStringLiteral("FormSerial"), m_description.LayoutSerial);
    ini.UpdateFile();
}

void TReportWindow::closeEvent(QCloseEvent* event)
{
    if (m_building) {
        // A build lets window messages run; the window goes once the build has ended.
        m_closePending = true;
        event->ignore();
        return;
    }
    if (m_layoutLoaded)
        RunGuarded([this] { saveLayout(); });
    event->accept();
}

// ---------------------------------------------------------------------------------------------

TReportConditionDialog::TReportConditionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(284, 320);
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    Page = new QWidget(tabs);
    Page->setMinimumSize(260, 230);
    tabs->addTab(Page, QStringLiteral("검색조건"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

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
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setGeometry(x, y, width, 22);
    edit->installEventFilter(this);
    return edit;
}

QLineEdit* TReportConditionDialog::AddEdit(const QString& objectName, int x, int y, int width)
{
    auto* edit = new QLineEdit(Page);
    edit->setObjectName(objectName);
    edit->setGeometry(x, y, width, 22);
    edit->installEventFilter(this);
    return edit;
}

QToolButton* TReportConditionDialog::AddFindButton(const QString& objectName, QLineEdit* edit)
{
    auto* button = new QToolButton(Page);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("…"));
    button->setGeometry(edit->geometry().right() + 1, edit->y(), 22, edit->height());
    edit->setProperty("tessaroFindButton", QVariant::fromValue<QObject*>(button));
    return button;
}

bool TReportConditionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        if (key->key() == Qt::Key_F12) {
            if (auto* date = qobject_cast<QDateEdit*>(watched)) {
                // The calendar opens as from a click on the edit's arrow.
                const QPointF arrow(date->width() - 6, date->height() / 2.0);
                QMouseEvent press(QEvent::MouseButtonPress, arrow, date->mapToGlobal(arrow), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(date, &press);
                return true;
            }
            if (auto* button = qobject_cast<QToolButton*>(watched->property("tessaroFindButton").value<QObject*>())) {
                button->click();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void RegisterReportMachinery()
{
    InstallPrintSupport();
#ifdef TESSARO_WITH_SHELL
    MainHooks().executePrinterSetup = [] { ExecutePrinterSetup(QApplication::activeWindow()); };
#endif
}
