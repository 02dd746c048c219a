/*
 * Shows the daily sheet of one day in a window, as a summary or in detail, and prints or previews
 * it together with three memo texts. The first show event builds the sheet; after that the refresh
 * action and the condition dialog build it again. The screen and the paper are made separately
 * from the same m_sheet: BuildSheet turns it into HTML for the viewer, LayoutPages draws it on a
 * page document. SheetDate is the day asked for, which can differ from the day of the sheet on
 * display.
 */
#include "reports/books/DailySheet.h"

#include "data/Common.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "reports/common/ReportWindow.h"
#include "shell/common/GridLayout.h"
#include "shell/common/Help.h"
#include "shell/common/MessageNotifier.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"
#include "shell/print/PrintSetup.h"
#include "shell/Targets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The sheet's viewer loads nothing from files or the network and opens no link.
class SheetViewer : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // An invalid variant for every request means that images and style sheets named in the HTML
    // are left out.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

TfrmDailySheet::TfrmDailySheet(bool detailed, QWidget* parent) : QMainWindow(parent), m_detailed(detailed)
{
    InstallPrintFonts();
    setObjectName(detailed ? QStringLiteral("frmDailySummary3") : QStringLiteral("frmDailySummary2"));
    // The window deletes itself on close, so it has to be created with new, and pointers returned
    // by the Show functions end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(title());
    SheetDate = QDate::currentDate();

    actChangeCondition = new QAction(QStringLiteral("검색조건입력"), this);
    actChangeCondition->setObjectName(QStringLiteral("actChangeCondition"));
    actPrint = new QAction(QStringLiteral("인쇄(&P)"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPreview = new QAction(QStringLiteral("미리보기"), this);
    actPreview->setObjectName(QStringLiteral("actPreview"));
    actRefresh = new QAction(QStringLiteral("새로고침"), this);
    actRefresh->setObjectName(QStringLiteral("actRefresh"));
    actWindowClose = new QAction(QStringLiteral("닫기(&C)"), this);
    actWindowClose->setObjectName(QStringLiteral("actWindowClose"));
    connect(actChangeCondition, &QAction::triggered, this, [this] { actChangeConditionExecute(); });
    connect(actPrint, &QAction::triggered, this, [this] { actPrintExecute(); });
    connect(actPreview, &QAction::triggered, this, [this] { actPreviewExecute(); });
    connect(actRefresh, &QAction::triggered, this, [this] { BuildSheet(); });
    connect(actWindowClose, &QAction::triggered, this, &QWidget::close);

    QMenu* file = menuBar()->addMenu(QStringLiteral("파일"));
    file->addAction(actPrint);
    file->addAction(actPreview);
    file->addSeparator();
    file->addAction(actWindowClose);
    QMenu* edit = menuBar()->addMenu(QStringLiteral("편집"));
    edit->addAction(actChangeCondition);
    edit->addSeparator();
    edit->addAction(actRefresh);
    SetHelpContext(this, detailed ? kDailyDetailHelp : kDailySummaryHelp);
    AddHelpMenu(menuBar(), this);
    AddReportToolBar(this, actChangeCondition, actPreview, actRefresh);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Builds a caption strip, with a date label as well when value is given. The cast relies on
    // MakeReportStrip giving its panel a QHBoxLayout; another layout type there would make it
    // undefined behaviour.
    auto strip = [&](const QString& caption, QLabel** value) {
        QWidget* panel = MakeReportStrip(central, caption);
        auto* row = static_cast<QHBoxLayout*>(panel->layout());
        if (value) {
            row->addSpacing(8);
            row->addWidget(new QLabel(QStringLiteral("조회일자:"), panel));
            *value = new QLabel(panel);
            (*value)->setObjectName(QStringLiteral("lblDate"));
            row->addWidget(*value);
        }
        row->addStretch();
        return panel;
    };
    QWidget* panel2 = strip(QStringLiteral("검색결과 -"), &lblDate);
    panel2->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(panel2);
    DataView = new SheetViewer(central);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setOpenLinks(false);
    DataView->setOpenExternalLinks(false);
    DataView->setFrameShape(QFrame::NoFrame);
    layout->addWidget(DataView, 1);
    QWidget* panel1 = strip(QStringLiteral("일계표에 함께 출력할 메모사항을 입력하세요"), nullptr);
    panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(panel1);
    auto* tabs = new QTabWidget(central);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    // Pointers to the members, so that the loop can set Memo1 to Memo3 themselves while it numbers
    // the object names and tabs.
    QPlainTextEdit** memos[] = {&Memo1, &Memo2, &Memo3};
    for (int i = 0; i < 3; ++i) {
        *memos[i] = new QPlainTextEdit(tabs);
        (*memos[i])->setObjectName(QStringLiteral("Memo%1").arg(i + 1));
        tabs->addTab(*memos[i], QStringLiteral("메모%1").arg(i + 1));
    }
    tabs->setMaximumHeight(110);
    layout->addWidget(tabs);
    setCentralWidget(central);

    // The title is the key of the stored layout, so the summary and the detailed window keep
    // separate ones. closeEvent must save under the same title.
    LoadGridLayout(title(), this, nullptr, {}, {}, {}, {});
    showSheetDate();
    updateActions();
}

QString TfrmDailySheet::title() const
{
    return m_detailed ? QStringLiteral("일계표(상세)") : QStringLiteral("일계표(요약)");
}

int TfrmDailySheet::rightId() const
{
    return m_detailed ? kDailyDetailRight : kDailySummaryRight;
}

void TfrmDailySheet::updateActions()
{
    // Print and preview show only a sheet that was read whole.
    actPrint->setEnabled(m_sheet.has_value());
    actPreview->setEnabled(m_sheet.has_value());
}

void TfrmDailySheet::showSheetDate()
{
    // The day of the sheet shown; a failed build leaves that sheet, and so its day.
    lblDate->setText((m_sheet ? m_sheet->Day : SheetDate).toString(QStringLiteral("yyyy-MM-dd")));
}

bool TfrmDailySheet::BuildSheet()
{
    TBusyCursor busy;
    // The order matters: reading and HTML conversion, the steps that can fail, work on a local
    // sheet, and m_sheet is replaced only after both. The HTML is made before the move because the
    // move empties the local sheet.
    const bool ok = RunGuarded([this] {
        TDailySheet sheet = ReadDailySheet(SheetDate, m_detailed);
        const QString html = m_detailed ? DetailSheetHtml(sheet) : SummarySheetHtml(sheet);
        m_sheet = std::move(sheet);
        DataView->setHtml(html);
    });
    // Runs after a failure too. If the sheet of 3 May is shown and reading 4 May fails, the label
    // stays on 3 May while SheetDate is already 4 May, so a refresh tries 4 May again.
    showSheetDate();
    updateActions();
    return ok;
}

void TfrmDailySheet::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_built) {
        // Set before the build, so a failed first build is not repeated each time the window is
        // shown again; the user refreshes instead.
        m_built = true;
        BuildSheet();
    }
}

void TfrmDailySheet::closeEvent(QCloseEvent* event)
{
    RunGuarded([this] {
        SaveGridLayout(title(), this, nullptr);
    });
    QMainWindow::closeEvent(event);
}

void TfrmDailySheet::actChangeConditionExecute()
{
    TReportConditionDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmDailySummaryCondition"));
    dialog.setWindowTitle(title());
    ReportConditions values;
    // A condition of kind Day uses only the To end of the value, which is also the end read back
    // after the dialog is accepted.
    values[QStringLiteral("Date")].To = SheetDate;
    dialog.BuildFields({MakeCondition(ConditionKind::Day, QStringLiteral("Date"), QStringLiteral("검색기간"))}, values);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SheetDate = dialog.Values().Get(QStringLiteral("Date")).To;
    BuildSheet();
}

void TfrmDailySheet::LayoutPages(TPageDocument& document) const
{
    if (!m_sheet)
        return;
    // Memos, approval captions and the creation time are taken at each layout, so edits to the
    // memos reach the paper without a new build.
    const TDailySheetPrint print{{Memo1->toPlainText(), Memo2->toPlainText(), Memo3->toPlainText()},
                                 {Approval1, Approval2, Approval3, Approval4, Approval5},
                                 QDateTime::currentDateTime()};
    if (m_detailed)
        LayoutDetailSheet(document, *m_sheet, print);
    else
        LayoutSummarySheet(document, *m_sheet, print);
}

void TfrmDailySheet::actPrintExecute()
{
    if (InstalledPrinters() == 0) {
        AppNotifier().Show(title(), QStringLiteral("설치된 프린터가 없습니다"), Notifier::Icon::Information);
        return;
    }
    // The right is checked again here although showSheet did so on opening, because the
    // constructor itself checks nothing. The sheet is tested too, since this public method can be
    // called without the action.
    if (NoPermission(rightId()) || !m_sheet)
        return;
    RunGuarded([this] {
        TPageDocument document;
        LayoutPages(document);
        PrintDocumentWithDialog(document, this);
    });
}

void TfrmDailySheet::actPreviewExecute()
{
    if (NoPermission(rightId()) || !m_sheet)
        return;
    TfrmCustomPreview2 preview(this);
    preview.setWindowTitle(QStringLiteral("미리보기 - 일계표"));
    preview.ReportTitle = QStringLiteral("일계표");
    // Capturing this is fine because the preview is modal and local: it is gone before this method
    // returns.
    preview.OnRenderPages = [this](TPageDocument& document, const PageProgress&) { LayoutPages(document); };
    preview.SetupButtons = false;
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

namespace {

// Returns null when the right is missing. The window has no parent and is owned by nobody but
// itself.
TfrmDailySheet* showSheet(bool detailed)
{
    if (NoPermission(detailed ? kDailyDetailRight : kDailySummaryRight))
        return nullptr;
    auto* window = new TfrmDailySheet(detailed);
    window->show();
    return window;
}

} // namespace

TfrmDailySheet* ShowDailySummary2()
{
    return showSheet(false);
}

TfrmDailySheet* ShowDailySummary3()
{
    return showSheet(true);
}

void RegisterDailySheets()
{
    // The openers drop the returned window; the permission check still happens inside showSheet.
    RegisterTargetOpener(kDailySummaryRight, [] { ShowDailySummary2(); });
    RegisterTargetOpener(kDailyDetailRight, [] { ShowDailySummary3(); });
}
