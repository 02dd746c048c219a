/*
 * Shows a TPageDocument on the screen and sends it to a printer or a PDF file, through two preview
 * dialogs that share one page widget. Each dialog owns its document: the first show queues
 * BuildPages, which clears it, lets the OnRenderPages callback draw into it, ends it so the last
 * page is stored, and then refreshes the view. The view holds only a pointer to that document, so
 * Refresh must follow a rebuild before page number and pages agree again. Printing and saving are
 * free functions over the finished pages; their failures leave as AppError through the RunGuarded
 * calls of the button handlers.
 */
#include "shell/print/PreviewWindow.h"

#include "data/Errors.h"
#include "data/Notifier.h"
#include "shell/common/MessageNotifier.h"
#include "shell/print/PrintSetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Screen pixels left free on each side of the sheet. relayout adds it twice to the widget size and
// paintEvent takes it off again, so both must use the same value.
constexpr int kPageGap = 10;

// Override cursors form a stack in Qt, so each set needs exactly one restore. Doing it in the
// destructor keeps them paired when the work in between throws.
class CursorGuard
{
public:
    CursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { QApplication::restoreOverrideCursor(); }
};

// Returns the one chooser of the process by reference, so that SetPdfFileChooser can replace it.
// The default asks with a save dialog, which gives an empty string when the user cancels.
PdfFileChooser& pdfChooser()
{
    static PdfFileChooser chooser = [](QWidget* parent, const QString& title, const QString& suggested) {
        return QFileDialog::getSaveFileName(parent, title, suggested, QStringLiteral("PDF 문서 (*.pdf)"));
    };
    return chooser;
}

// Where the last PDF of this run went.
QString& lastPdfFolder()
{
    static QString folder;
    return folder;
}

// A PDF is proposed where the last one went, else in the user's documents folder (or home): a
// bare file name would land in whatever folder the program was started from.
QString pdfFolder()
{
    // Until a PDF has been saved the first entry is empty and is skipped; a folder removed in the
    // meantime fails isDir and is skipped as well.
    for (const QString& folder : {lastPdfFolder(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)})
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    return QDir::homePath();
}

} // namespace

// The button takes neither focus nor the dialog's default role, so pressing Enter in the window
// does not click it. Captions are Korean and need UTF-8, while object names are plain Latin-1.
QPushButton* PreviewToolButton(QWidget* parent, QHBoxLayout* bar, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(button);
    return button;
}

// The buttons stand in the bar in the order of the calls below. They are children of the band and
// the band is a child of the owner, so the returned struct merely points at them and deletes
// nothing.
TPreviewToolBar AddPreviewToolBar(QWidget* owner, QVBoxLayout* layout, const QString& bandName)
{
    auto* band = new QWidget(owner);
    if (!bandName.isEmpty())
        band->setObjectName(bandName);
    auto* bar = new QHBoxLayout(band);
    bar->setContentsMargins(4, 4, 4, 4);
    TPreviewToolBar b;
    b.SpeedButton5 = PreviewToolButton(band, bar, "SpeedButton5", "프린터설정");
    b.SpeedButton6 = PreviewToolButton(band, bar, "SpeedButton6", "페이지설정");
    b.SpeedButton1 = PreviewToolButton(band, bar, "SpeedButton1", "이전페이지");
    b.SpeedButton2 = PreviewToolButton(band, bar, "SpeedButton2", "다음페이지");
    b.SpeedButton3 = PreviewToolButton(band, bar, "SpeedButton3", "확대");
    b.SpeedButton4 = PreviewToolButton(band, bar, "SpeedButton4", "축소");
    b.btnPrint = PreviewToolButton(band, bar, "btnPrint", "인쇄");
    b.btnSavePdf = PreviewToolButton(band, bar, "btnSavePdf", "PDF 저장");
    b.SpeedButton7 = PreviewToolButton(band, bar, "SpeedButton7", "닫기");
    bar->addStretch();
    layout->addWidget(band);
    return b;
}

void SetPdfFileChooser(PdfFileChooser chooser)
{
    pdfChooser() = std::move(chooser);
}

// The scroll area takes this widget over through setWidget. Its automatic resizing stays off
// because relayout sets the size from paper and zoom, and the filter on the viewport lets the fit
// modes follow a resized window.
TPageView::TPageView(QScrollArea* area) : QWidget(area), m_area(area)
{
    setObjectName(QStringLiteral("PrintPreview"));
    setAutoFillBackground(false);
    area->setWidget(this);
    area->setWidgetResizable(false);
    area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area->setBackgroundRole(QPalette::Dark);
    area->viewport()->installEventFilter(this);
}

// Only the pointer is kept, so the document must stay alive as long as the view may paint it.
void TPageView::SetDocument(const TPageDocument* document)
{
    m_document = document;
    Refresh();
}

// Brings the page number back into range after the document changed: 0 without pages, 1 when pages
// appear after none, and the last page when the old one is gone (page 5 of a document now 3 pages
// long becomes 3).
void TPageView::Refresh()
{
    const int count = PageCount();
    if (count == 0)
        m_page = 0;
    else if (m_page < 1)
        m_page = 1;
    else if (m_page > count)
        m_page = count;
    relayout();
    update();
}

// Numbers outside 1..PageCount are ignored, so a "last page" request on an empty document changes
// nothing.
void TPageView::SetCurrentPage(int page)
{
    if (page < 1 || page > PageCount())
        return;
    m_page = page;
    update();
}

void TPageView::SetZoom(int percent)
{
    // The fit mode must go first, or relayout would compute the zoom afresh and overwrite the
    // value set here.
    m_fit = Fit::None;
    m_zoom = std::clamp(percent, 1, 400);
    relayout();
}

void TPageView::SetFit(Fit fit)
{
    m_fit = fit;
    relayout();
}

// Sizes the widget to the paper at the current zoom plus the gaps, and in a fit mode first derives
// the zoom from the viewport. A4 is about 793.7 pixels wide at 100 %: a viewport of 780 leaves 760
// for the sheet, a factor of 0.957, so the zoom is 95 and the widget is 754 + 20 = 774 pixels
// wide.
void TPageView::relayout()
{
    const QSizeF paper = m_document ? m_document->PaperSize() : QSizeF(21000, 29700);
    const double pxW = paper.width() / kUnitsPerScreenPixel;
    const double pxH = paper.height() / kUnitsPerScreenPixel;
    if (m_fit != Fit::None) {
        const QSize view = m_area->viewport()->size();
        const double byWidth = (view.width() - 2 * kPageGap) / pxW;
        const double byHeight = (view.height() - 2 * kPageGap) / pxH;
        // A whole page must fit both ways, so the tighter factor wins; page width ignores the
        // height and leaves that to scrolling.
        const double factor = m_fit == Fit::Page ? std::min(byWidth, byHeight) : byWidth;
        // Rounding down keeps the sheet with its gaps inside the viewport. A viewport narrower
        // than the two gaps gives a negative factor, hence the minimum of 1.
        m_zoom = std::max(1, int(std::floor(factor * 100)));
    }
    resize(int(pxW * m_zoom / 100) + 2 * kPageGap, int(pxH * m_zoom / 100) + 2 * kPageGap);
    update();
}

// A fitted zoom depends on the viewport, so it is computed again on each resize; a fixed zoom does
// not. The event is passed on, not consumed, because the scroll area needs it too.
bool TPageView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_fit != Fit::None)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void TPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Taken from the widget's size, which relayout derived from the paper, so the sheet keeps the
    // paper's aspect as PaintPage expects of its caller.
    const QRectF page(kPageGap, kPageGap, width() - 2 * kPageGap, height() - 2 * kPageGap);
    // The shadow goes first: the white sheet then covers all of it but a 3 pixel strip at the
    // right and the bottom.
    painter.fillRect(page.translated(3, 3), QColor(80, 80, 80));
    painter.fillRect(page, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // m_page counts from 1 and PaintPage from 0. With m_page at 0 there is no page, and the blank
    // sheet stays.
    if (m_document && m_page >= 1)
        m_document->PaintPage(painter, m_page - 1, page);
}

// ---------------------------------------------------------------------------------------------

bool PrintDocumentWithDialog(const TPageDocument& document, QWidget* parent, const PageProgress& progress)
{
    // False means that nothing was printed: no printer, no pages, or a cancelled dialog. A failure
    // while printing is thrown instead, so callers can tell the two apart.
    if (InstalledPrinters() == 0) {
        AppNotifier().Show(kProductName, kNoPrinterMessage, Notifier::Icon::Information);
        return false;
    }
    if (document.PageCount() == 0)
        return false;
    QPrinter printer;
    // The printer is set up before the dialog is built on it. Its page size and orientation are
    // set later, by Print, from the document's paper.
    ConfigurePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, document.PageCount());
    dialog.setFromTo(1, document.PageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    int from = 1;
    int to = document.PageCount();
    // The printer's page numbers count only when the user chose a range; otherwise the whole
    // document is printed. Print clamps the numbers, so a 0 on either side turns into the first or
    // the last page.
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    if (!document.Print(printer, from, to, progress))
        throw AppError(QStringLiteral("인쇄하는 중 오류가 발생하였습니다."));
    return true;
}

// Asks for a name and writes all pages to it. An empty document or a cancelled dialog ends it
// without a message; a failed write leaves as AppError.
void SaveDocumentAsPdf(const TPageDocument& document, QWidget* parent)
{
    if (document.PageCount() == 0)
        return;
    QString suggested = document.Title().trimmed().isEmpty() ? QStringLiteral("report") : document.Title().trimmed();
    // A slash in the title would otherwise read as a folder in the proposed path: "A/B" is
    // proposed as "A_B.pdf".
    suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString name = pdfChooser()(parent, QStringLiteral("PDF 파일로 저장"),
                                QDir(pdfFolder()).filePath(suggested + QStringLiteral(".pdf")));
    if (name.isEmpty())
        return;
    // The test ignores case, so "X.PDF" stays as typed while "X" becomes "X.pdf".
    if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    // Set only after the chooser has returned, so the wait cursor does not lie over the dialog.
    CursorGuard cursor;
    document.WritePdf(name);
    // Reached only when WritePdf did not throw, so a folder that could not be written to is not
    // proposed next time.
    lastPdfFolder() = QFileInfo(name).absolutePath();
}

// ---------------------------------------------------------------------------------------------

TfrmCustomPreview2::TfrmCustomPreview2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomPreview2"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(800, 572);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The dialog is itself a TPreviewToolBar; filling that base part makes the buttons its own
    // members, which the connections below and the enabling code use by name.
    static_cast<TPreviewToolBar&>(*this) = AddPreviewToolBar(this, layout);

    auto* area = new QScrollArea(this);
    PrintPreview = new TPageView(area);
    // The view reads the dialog's own document, which is rebuilt in place; after a rebuild a
    // Refresh is enough and the pointer need not be set again.
    PrintPreview->SetDocument(&m_document);
    layout->addWidget(area, 1);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel = new QLabel(status);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusPanel->setFixedWidth(160);
    StatusPanel->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(status);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    status->addWidget(StatusPanel);
    status->addWidget(ProgressBar, 1);
    layout->addWidget(status);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (PrintPreview->CurrentPage() > 1)
            PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() - 1);
        showPageNumber();
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        if (PrintPreview->CurrentPage() < PrintPreview->PageCount())
            PrintPreview->SetCurrentPage(PrintPreview->CurrentPage() + 1);
        showPageNumber();
    });
    // Steps of 5 within 10..200. A zoom left by a fit mode need not be a multiple of 5, so the
    // step is cut at the limit: 198 goes to 200, and on the way down 13 goes to 10.
    connect(SpeedButton3, &QPushButton::clicked, this, [this] {
        if (PrintPreview->Zoom() < 200)
            PrintPreview->SetZoom(std::min(200, PrintPreview->Zoom() + 5));
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] {
        if (PrintPreview->Zoom() > 10)
            PrintPreview->SetZoom(std::max(10, PrintPreview->Zoom() - 5));
    });
    // After an accepted setup the pages are drawn again from the start, because BuildPages reads
    // the paper size anew and recorded pages keep the layout they were drawn with.
    connect(SpeedButton5, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (ExecutePrinterSetup(this))
                BuildPages();
        });
    });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (ExecutePageSetup(this))
                BuildPages();
        });
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { print(); });
    connect(btnSavePdf, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(SpeedButton7, &QPushButton::clicked, this, &QDialog::close);
}

void TfrmCustomPreview2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag limits the automatic build to the first show; hiding and showing the window again
    // keeps the pages.
    if (!m_built) {
        m_built = true;
        // Built once the window is on the screen, so the user sees the progress.
        QTimer::singleShot(0, this, [this] {
            BuildPages();
            QCoreApplication::processEvents();
        });
    }
}

// Opens the busy state, which endDocument must close: it pushes an override cursor and locks the
// buttons that read or rebuild the unfinished document. The close button is left out and stays
// enabled.
void TfrmCustomPreview2::beginDocument()
{
    m_busy = true;
    setWindowTitle(ReportTitle + QStringLiteral(" - 미리보기 작성 중..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, btnPrint,
                           btnSavePdf})
        b->setEnabled(false);
}

void TfrmCustomPreview2::endDocument()
{
    // Cleared first because updatePrintButton, called at the end, keeps the print button disabled
    // while it is set.
    m_busy = false;
    setWindowTitle(ReportTitle + QStringLiteral(" - 미리보기"));
    // Refresh before the label: it moves the current page from 0 to 1 once there are pages, and
    // the label shows that number.
    PrintPreview->Refresh();
    showPageNumber();
    QApplication::restoreOverrideCursor();
    const bool pages = m_document.PageCount() > 0;
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, btnSavePdf})
        b->setEnabled(pages);
    // The setup buttons do not depend on the page count, so an empty report can still be given
    // another paper and built again.
    SpeedButton5->setEnabled(SetupButtons);
    SpeedButton6->setEnabled(SetupButtons);
    updatePrintButton();
}

void TfrmCustomPreview2::updatePrintButton()
{
    btnPrint->setEnabled(!m_busy && InstalledPrinters() > 0 && m_document.PageCount() > 0);
}

void TfrmCustomPreview2::showPageNumber()
{
    StatusPanel->setText(QStringLiteral("%1 / %2 페이지").arg(PrintPreview->CurrentPage()).arg(m_document.PageCount()));
}

// Redraws the whole report. The view is refreshed right after Clear, so while drawing goes on it
// shows a blank sheet of the new paper size and page number 0.
void TfrmCustomPreview2::BuildPages()
{
    m_document.Clear();
    m_document.SetPaperSize(ReportPaperSize());
    m_document.SetTitle(ReportTitle);
    PrintPreview->Refresh();
    beginDocument();
    // Closes the build on every way out, also when the callback throws; pages drawn until then
    // remain. The order matters: EndDocument stores the page still being drawn, and endDocument
    // then reads the page count for the label and the buttons.
    struct End
    {
        TfrmCustomPreview2* self;
        ~End()
        {
            self->m_document.EndDocument();
            self->endDocument();
        }
    } end{this};
    if (OnRenderPages)
        OnRenderPages(m_document, [this](const QString& text, int percent) { ReportProgress(text, percent); });
}

// Progress keeps the percentage as reported, while the bar gets it cut to 0..100, since
// QProgressBar ignores values outside its range.
void TfrmCustomPreview2::ReportProgress(const QString& text, int percent)
{
    StatusText = text;
    Progress = percent;
    StatusPanel->setText(text);
    ProgressBar->setValue(std::clamp(percent, 0, 100));
    // repaint draws at once; update would wait for the event loop, which does not run while the
    // callback is drawing pages.
    StatusPanel->repaint();
    ProgressBar->repaint();
}

void TfrmCustomPreview2::print()
{
    if (m_busy)
        return;
    RunGuarded([this] {
        // Puts title, flag and button back whether the dialog was cancelled, the printing finished
        // or an exception passed through. The flag falls before updatePrintButton, which tests it.
        struct Restore
        {
            TfrmCustomPreview2* self;
            ~Restore()
            {
                self->m_busy = false;
                self->setWindowTitle(self->ReportTitle + QStringLiteral(" - 미리보기"));
                self->updatePrintButton();
            }
        } restore{this};
        m_busy = true;
        btnPrint->setEnabled(false);
        setWindowTitle(ReportTitle + QStringLiteral(" - 인쇄중..."));
        const int count = m_document.PageCount();
        PrintDocumentWithDialog(m_document, this, [this, count](const QString&, int percent) {
            // Turns the percentage back into a page number: for a whole document of 3 pages, 33,
            // 67 and 100 give 1, 2 and 3. In a long document the first pages round to 0, hence the
            // minimum of 1.
            const int page = std::max(1, int(std::lround(percent * count / 100.0)));
            // The four values go in with one arg call, so a percent sign within the application
            // name is not taken for a placeholder.
            setWindowTitle(QStringLiteral("%1 - %3쪽 중 %2쪽 인쇄 중 (%4% 완료)...")
                               .arg(QApplication::applicationName(), QString::number(page), QString::number(count),
                                    QString::number(percent)));
            repaint();
        });
    });
}

void TfrmCustomPreview2::savePdf()
{
    if (m_busy)
        return;
    RunGuarded([this] { SaveDocumentAsPdf(m_document, this); });
}

// ---------------------------------------------------------------------------------------------

TfrmCustomPreview::TfrmCustomPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCustomPreview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(800, 572);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QWidget(this);
    auto* bar = new QHBoxLayout(band);
    bar->setContentsMargins(4, 4, 4, 4);
    btnPrint = PreviewToolButton(band, bar, "actPrint", "인쇄");
    QPushButton* first = PreviewToolButton(band, bar, "actFirst", "◀◀");
    first->setToolTip(QStringLiteral("첫 페이지로"));
    QPushButton* prior = PreviewToolButton(band, bar, "actPrior", "◀");
    prior->setToolTip(QStringLiteral("이전 페이지로"));
    QPushButton* next = PreviewToolButton(band, bar, "actNext", "▶");
    next->setToolTip(QStringLiteral("다음 페이지로"));
    QPushButton* last = PreviewToolButton(band, bar, "actLast", "▶▶");
    last->setToolTip(QStringLiteral("마지막 페이지로"));
    ComboBox1 = new QComboBox(band);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The order is fixed: zoomChanged, the zoom buttons and BuildPages use the positions 0 (page
    // width), 1 (whole page) and 2 (custom).
    ComboBox1->addItems({QStringLiteral("페이지너비"), QStringLiteral("전체페이지"), QStringLiteral("사용자정의")});
    bar->addWidget(ComboBox1);
    QPushButton* zoomIn = PreviewToolButton(band, bar, "actZoomIn", "확대");
    QPushButton* zoomOut = PreviewToolButton(band, bar, "actZoomOut", "축소");
    QPushButton* pdf = PreviewToolButton(band, bar, "btnSavePdf", "PDF 저장");
    QPushButton* close = PreviewToolButton(band, bar, "actClose", "닫기");
    bar->addStretch();
    layout->addWidget(band);
    auto* area = new QScrollArea(this);
    QRPreview = new TPageView(area);
    // Replaces the object name that the TPageView constructor has set.
    QRPreview->setObjectName(QStringLiteral("QRPreview"));
    QRPreview->SetDocument(&m_document);
    layout->addWidget(area, 1);
    auto* status = new QStatusBar(this);
    StatusPanel0 = new QLabel(QStringLiteral("완료"), status);
    StatusPanel0->setFixedWidth(120);
    StatusPanel1 = new QLabel(status);
    StatusPanel1->setFixedWidth(100);
    ProgressBar = new QProgressBar(status);
    ProgressBar->setTextVisible(false);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1);
    status->addWidget(ProgressBar, 1);
    layout->addWidget(status);

    // The handlers below take a copy of this lambda, since the local one ends with the
    // constructor.
    auto go = [this](int page) {
        QRPreview->SetCurrentPage(page);
        showPageNumber();
    };
    connect(first, &QPushButton::clicked, this, [go] { go(1); });
    connect(prior, &QPushButton::clicked, this, [this, go] {
        if (QRPreview->CurrentPage() > 1)
            go(QRPreview->CurrentPage() - 1);
    });
    connect(next, &QPushButton::clicked, this, [this, go] {
        if (QRPreview->CurrentPage() < QRPreview->PageCount())
            go(QRPreview->CurrentPage() + 1);
    });
    connect(last, &QPushButton::clicked, this, [this, go] { go(QRPreview->PageCount()); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so the code can
    // move the box without setting off zoomChanged.
    connect(ComboBox1, &QComboBox::activated, this, [this] { zoomChanged(); });
    connect(zoomIn, &QPushButton::clicked, this, [this] {
        // From a fit mode the first press only switches to custom at 100 %; the next ones step, to
        // 105 and so on.
        if (ComboBox1->currentIndex() == 2) {
            QRPreview->SetZoom(std::min(200, QRPreview->Zoom() + 5));
        } else {
            ComboBox1->setCurrentIndex(2);
            QRPreview->SetZoom(100);
        }
    });
    connect(zoomOut, &QPushButton::clicked, this, [this] {
        if (ComboBox1->currentIndex() != 2) {
            ComboBox1->setCurrentIndex(2);
            // Custom zoom starts at 100 and moves in fives, so going down it meets 10 exactly and
            // needs no further limit.
            QRPreview->SetZoom(100);
        } else if (QRPreview->Zoom() > 10) {
            QRPreview->SetZoom(QRPreview->Zoom() - 5);
        }
    });
    connect(btnPrint, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { PrintDocumentWithDialog(m_document, this); }); });
    connect(pdf, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveDocumentAsPdf(m_document, this); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

// Choosing custom goes back to 100 %, also when a stepped zoom was already in use.
void TfrmCustomPreview::zoomChanged()
{
    switch (ComboBox1->currentIndex()) {
    case 0: QRPreview->SetFit(TPageView::Fit::Width); break;
    case 1: QRPreview->SetFit(TPageView::Fit::Page); break;
    default: QRPreview->SetZoom(100); break;
    }
}

void TfrmCustomPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_built) {
        m_built = true;
        // Queued so that the window can appear before the drawing blocks the event loop. The timer
        // is bound to the dialog and lapses if the dialog is destroyed first.
        QTimer::singleShot(0, this, [this] { RunGuarded([this] { BuildPages(); }); });
    }
}

void TfrmCustomPreview::BuildPages()
{
    m_document.Clear();
    m_document.SetPaperSize(ReportPaperSize());
    StatusPanel0->setText(QStringLiteral("미리보기 준비 중..."));
    ProgressBar->setValue(0);
    {
        // The inner block ends the document before anything below counts pages; without it the
        // last page would be missing from the view and the label.
        struct End
        {
            TPageDocument& doc;
            ~End() { doc.EndDocument(); }
        } end{m_document};
        if (OnRenderPages)
            OnRenderPages(m_document, [this](const QString&, int percent) { ProgressBar->setValue(percent); });
    }
    ProgressBar->setValue(0);
    StatusPanel0->setText(QStringLiteral("완료"));
    // Read after the drawing, so a title set by the callback still counts. As the document's title
    // it also becomes the proposed PDF name.
    const QString title = TitleText.isEmpty() ? QStringLiteral("이름없음") : TitleText;
    m_document.SetTitle(title);
    // Each build returns to page width. Moving the box alone does not change the view, so SetFit
    // follows.
    ComboBox1->setCurrentIndex(0);
    QRPreview->SetFit(TPageView::Fit::Width);
    QRPreview->Refresh();
    showPageNumber();
}

void TfrmCustomPreview::showPageNumber()
{
    const QString title = TitleText.isEmpty() ? QStringLiteral("이름없음") : TitleText;
    const int page = QRPreview->CurrentPage();
    // Without pages the window title still says page 1, while the status panel shows 0 / 0.
    setWindowTitle(title + QStringLiteral(" - %1 페이지").arg(std::max(page, 1)));
    StatusPanel1->setText(QStringLiteral("페이지 %1 / %2").arg(page).arg(QRPreview->PageCount()));
}
