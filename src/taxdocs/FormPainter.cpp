/*
 * Draws form texts and backgrounds in page units of 0.01 mm and carries the finished pages to a
 * preview window or a printer. DrawFormBackground builds its fonts with FormFont and sends
 * captions through DrawFormText. A preview subclass supplies render: Redraw runs it into the
 * window's own document, PrintPaper into a separate one that goes to FormPrinter(). The printer
 * picked in Choose is held until the following Print, so both calls have to reach the same object.
 */
#include "taxdocs/FormPainter.h"

#include "data/Errors.h"
#include "data/Settings.h"
#include "shell/common/MessageNotifier.h"
#include "shell/print/FittedText.h"
#include "shell/print/PreviewWindow.h"
#include "shell/print/PrintSetup.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

// Keeps 12 % of the colour's distance from white in each channel: for FormRed a channel of 0
// becomes 255 - 30.6, cut to 224, which gives (255, 224, 224).
QColor tint(const QColor& colour)
{
    constexpr double kShare = 0.12;
    return QColor(int(255 - (255 - colour.red()) * kShare), int(255 - (255 - colour.green()) * kShare),
                  int(255 - (255 - colour.blue()) * kShare));
}

class SystemFormPrinter : public IFormPrinter
{
public:
    std::optional<std::pair<int, int>> Choose(QWidget* parent, int pageCount, bool withRange) override
    {
        if (InstalledPrinters() == 0)
            throw AppError(kNoPrinterMessage);
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ConfigurePrinter(*m_printer);
        QPrintDialog dialog(m_printer.get(), parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, withRange);
        // An empty document still gets the range 1 to 1, so the maximum does not fall below the
        // minimum.
        dialog.setMinMax(1, std::max(1, pageCount));
        dialog.setFromTo(1, std::max(1, pageCount));
        if (dialog.exec() != QDialog::Accepted) {
            // Drops the configured printer, so a later Print without a dialog starts from a fresh
            // one.
            m_printer.reset();
            return std::nullopt;
        }
        if (withRange && m_printer->printRange() == QPrinter::PageRange)
            return std::make_pair(m_printer->fromPage(), m_printer->toPage());
        return std::make_pair(1, -1);
    }

    void Print(const TPageDocument& paper, int from, int to) override
    {
        if (InstalledPrinters() == 0)
            throw AppError(kNoPrinterMessage);
        // Taking the printer out of the member makes the dialog's choices serve one print. Without
        // a preceding Choose, as in PrintPaper(false), the pointer is null and a newly configured
        // printer is used.
        std::unique_ptr<QPrinter> printer = std::move(m_printer);
        if (!printer) {
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            ConfigurePrinter(*printer);
        }
        if (!paper.Print(*printer, from, to))
            throw AppError(QStringLiteral("인쇄하는 중 오류가 발생하였습니다."));
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

IFormPrinter*& installedPrinter()
{
    static IFormPrinter* printer = nullptr;
    return printer;
}

} // namespace

QFont FormFont(const QString& family, int height, bool bold, int averageWidth)
{
    QFont font(family);
    font.setPixelSize(std::max(1, height));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // The natural width is measured after size and weight are set, because both affect it. Stretch
    // is a percentage: a wanted width of 80 against a natural 200 gives 40. The clamp keeps the
    // result in the range QFont accepts.
    if (averageWidth > 0) {
        const double natural = QFontMetricsF(font).averageCharWidth();
        if (natural > 0)
            font.setStretch(std::clamp(int(std::lround(100.0 * averageWidth / natural)), 1, 4000));
    }
    return font;
}

double FormTextWidth(const QFont& font, const QString& text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// The painter's font has to be set before the call, since the width of trailing blanks is measured
// with it. An empty text draws nothing and returns a null rectangle.
QRectF DrawFormText(QPainter& painter, const QRectF& rect, const QString& text, FormAlign align)
{
    if (text.isEmpty())
        return {};
    int flags = 0;
    switch (align) {
    case FormAlign::C1:
    case FormAlign::C1N: flags = Qt::AlignCenter; break;
    case FormAlign::L1:
    case FormAlign::L1N: flags = Qt::AlignLeft | Qt::AlignVCenter; break;
    case FormAlign::R1:
    case FormAlign::R1N: flags = Qt::AlignRight | Qt::AlignVCenter; break;
    case FormAlign::W:
    case FormAlign::WN: flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap; break;
    case FormAlign::MN: flags = Qt::AlignLeft | Qt::AlignTop; break;
    }
    // A trailing blank of right-aligned text keeps its room: the place is narrowed by it.
    QRectF place = rect;
    QString shown = text;
    if (flags & Qt::AlignRight) {
        // Counts back over the blanks at the end, then moves the right edge left by their width
        // and cuts them off: "1,000 " is drawn as "1,000", ending one blank before the edge.
        qsizetype end = shown.size();
        while (end > 0 && shown[end - 1] == u' ')
            --end;
        if (end < shown.size()) {
            place.setRight(place.right() - FormTextWidth(painter.font(), shown.mid(end)));
            shown.truncate(end);
        }
    }
    return DrawFittedText(painter, place, flags, shown, FitFor(shown));
}

void DrawFormBackground(QPainter& painter, const TFormBackground& background, const TCaptionFonts& fonts,
                        const TBackgroundPlacement& placement)
{
    painter.save();
    const auto colourOf = [&](size_t copy) {
        if (placement.Monochrome)
            return QColor(Qt::black);
        // With fewer colours than copies the last colour serves the rest: copy 1 with a single
        // colour takes entry 0. An empty list makes at() raise.
        return placement.CopyColours.at(std::min(copy, placement.CopyColours.size() - 1));
    };
    // Form units of 0.1 mm become page units: a left edge of 100 lies at 1000 plus the origin. The
    // copy offset is in page units already and is not multiplied.
    const auto toPage = [&](const QRect& form, int offset) {
        return QRectF(placement.Origin.x() + form.left() * 10.0, placement.Origin.y() + form.top() * 10.0 + offset,
                      form.width() * 10.0, form.height() * 10.0);
    };
    // Which copies an item of a kind is drawn on, and at which offset.
    const auto copies = [&](FormCopy copy) {
        std::vector<std::pair<size_t, int>> out;
        if (copy == FormCopy::Both) {
            for (size_t i = 0; i < placement.CopyOffsets.size(); ++i)
                out.push_back({i, placement.CopyOffsets[i]});
        } else {
            // An item bound to one copy gets offset 0, so its coordinates have to be its final
            // place on the page; the index just selects the colour.
            out.push_back({copy == FormCopy::First ? 0u : 1u, 0});
        }
        return out;
    };
    painter.setPen(Qt::NoPen);
    // Shades come first, then rules, then captions, so the fills do not cover lines or text.
    for (const TFormShade& shade : background.Shades)
        for (const auto& [copy, offset] : copies(shade.Copy))
            painter.fillRect(toPage(shade.Rect, offset), placement.Monochrome ? QColor(235, 235, 235) : tint(colourOf(copy)));
    for (const TFormRule& rule : background.Rules)
        for (const auto& [copy, offset] : copies(rule.Copy)) {
            QPen pen(colourOf(copy));
            pen.setWidthF(rule.Width);
            pen.setCapStyle(Qt::SquareCap);
            painter.setPen(pen);
            const QPointF shift(placement.Origin.x(), placement.Origin.y() + offset);
            painter.drawLine(QPointF(rule.Line.p1()) * 10.0 + shift, QPointF(rule.Line.p2()) * 10.0 + shift);
        }
    const QFont normal = FormFont(fonts.Face, fonts.Normal);
    // The title is bold and fitted to TitleWidth, where 0 leaves it natural; the parenthesis font
    // shares its height but keeps normal weight and width.
    const QFont title = FormFont(fonts.Face, fonts.Title, true, fonts.TitleWidth);
    const QFont paren = FormFont(fonts.Face, fonts.Title);
    const QFont narrow = FormFont(fonts.Face, fonts.NarrowHeight, false, fonts.NarrowWidth);
    const QFont code = FormFont(fonts.Face, fonts.Code);
    painter.setBrush(Qt::NoBrush);
    for (const TFormCaption& caption : background.Captions) {
        switch (caption.Font) {
        case CaptionFont::Normal: painter.setFont(normal); break;
        case CaptionFont::Title: painter.setFont(title); break;
        case CaptionFont::TitleParen: painter.setFont(paren); break;
        case CaptionFont::Narrow: painter.setFont(narrow); break;
        case CaptionFont::Code: painter.setFont(code); break;
        }
        for (const auto& [copy, offset] : copies(caption.Copy)) {
            painter.setPen(colourOf(copy));
            DrawFormText(painter, toPage(caption.Rect, offset), caption.Text, caption.Align);
        }
    }
    painter.restore();
}

std::optional<QImage> LoadSealPicture()
{
    if (SealImage.isEmpty() || !QFile::exists(SealImage))
        return std::nullopt;
    QImageReader reader(SealImage);
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("인감 이미지 파일을 읽을 수 없습니다.\n%1\n%2").arg(SealImage, reader.errorString()));
    return image;
}

// The system printer is a static object, so what Choose stored is still there when Print comes
// through a second lookup. An installed printer must stay alive until it is replaced, as just its
// pointer is kept.
IFormPrinter& FormPrinter()
{
    static SystemFormPrinter system;
    IFormPrinter* installed = installedPrinter();
    return installed ? *installed : system;
}

void SetFormPrinter(IFormPrinter* printer)
{
    installedPrinter() = printer;
}

TFormPreview::TFormPreview(const QString& caption, bool withPageRange, QWidget* parent)
    : QDialog(parent), m_withPageRange(withPageRange)
{
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Assigns the TPreviewToolBar part of this object, which fills the button pointers; the code
    // that enables and connects them has to come after it.
    static_cast<TPreviewToolBar&>(*this) = AddPreviewToolBar(this, layout, QStringLiteral("Panel1"));
    m_area = new QScrollArea(this);
    PrintPreview1 = new TPageView(m_area);
    PrintPreview1->setObjectName(QStringLiteral("PrintPreview1"));
    PrintPreview1->SetDocument(&m_document);
    PrintPreview1->SetZoom(100);
    m_area->viewport()->installEventFilter(this);
    layout->addWidget(m_area, 1);

    SpeedButton5->setEnabled(false);
    SpeedButton1->setEnabled(withPageRange);
    SpeedButton2->setEnabled(withPageRange);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (PrintPreview1->CurrentPage() > 1)
            PrintPreview1->SetCurrentPage(PrintPreview1->CurrentPage() - 1);
    });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        if (PrintPreview1->CurrentPage() < PrintPreview1->PageCount())
            PrintPreview1->SetCurrentPage(PrintPreview1->CurrentPage() + 1);
    });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] {
        // The bound is tested before the step: from the initial 100 it takes 20 clicks to reach
        // 200, and 18 in the other direction to reach 10.
        if (PrintPreview1->Zoom() < 200)
            PrintPreview1->SetZoom(PrintPreview1->Zoom() + 5);
    });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] {
        if (PrintPreview1->Zoom() > 10)
            PrintPreview1->SetZoom(PrintPreview1->Zoom() - 5);
    });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { RunGuarded([this] { pageSettings(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintPaper(true); }); });
    // The PDF holds what the preview shows: the form in colour with its data.
    connect(btnSavePdf, &QPushButton::clicked, this, [this] { RunGuarded([this] { SaveDocumentAsPdf(m_document, this); }); });
    connect(SpeedButton7, &QPushButton::clicked, this, &QDialog::close);
}

int TFormPreview::Zoom() const
{
    return PrintPreview1->Zoom();
}

void TFormPreview::Redraw()
{
    m_document.Clear();
    // The destructor runs on normal return and when render raises, so a failed drawing still ends
    // the document and refreshes the view.
    struct End
    {
        TFormPreview* self;
        ~End()
        {
            self->m_document.EndDocument();
            self->PrintPreview1->Refresh();
        }
    } end{this};
    render(m_document, true);
}

void TFormPreview::PrintPaper(bool askFirst)
{
    // The print dialog runs an event loop, so a second request can arrive while the first is in
    // progress; it is dropped. Free clears the flag on cancel and on an exception too, or printing
    // would stay blocked for this window.
    if (m_busy)
        return;
    m_busy = true;
    struct Free
    {
        bool& busy;
        ~Free() { busy = false; }
    } free{m_busy};
    // The form is drawn before the dialog opens because Choose needs the page count. A local
    // document leaves the preview's pages untouched.
    TPageDocument paper;
    render(paper, false);
    paper.EndDocument();
    std::pair<int, int> range{1, -1};
    if (askFirst) {
        const auto chosen = FormPrinter().Choose(this, paper.PageCount(), m_withPageRange);
        if (!chosen)
            return;
        range = *chosen;
    }
    FormPrinter().Print(paper, range.first, range.second);
}

bool TFormPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_area->verticalScrollBar();
        // Moves one single step per wheel event, whatever the size of the turn; the scroll bar
        // limits the value to its range. Returning true keeps the scroll area from handling the
        // same event again.
        bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? bar->singleStep() : -bar->singleStep()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

TPaperPreview::TPaperPreview(QWidget* parent) : QWidget(parent)
{
    setFixedSize(88, 120);
}

void TPaperPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect page = rect();
    painter.fillRect(page, Qt::white);
    painter.setPen(QPen(FormRed(), 1));
    painter.drawRect(QRect(QPoint(10, 10), QPoint(page.right() - 10, page.bottom() - 10)));
    QFont font(FontName);
    font.setPointSize(24);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The text rectangle moves while the frame stays as reference. A left margin of 1.5 cm shifts
    // the sample 15 pixels to the right, a negative one to the left, and the widget's edge clips a
    // large shift.
    const QRect moved = page.translated(int(std::lround(10 * MarginLeftCm)), int(std::lround(10 * MarginTopCm)));
    painter.drawText(moved, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("가A"));
}
