#include "shell/print/SimpleReport.h"

#include "data/Company.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Settings.h"
#include "shell/common/GridLayout.h"
#include "shell/print/FittedText.h"
#include "shell/print/PreviewWindow.h"
#include "shell/print/PrintSetup.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSet>
#include <QTableView>

#include <cmath>
#include <deque>
#include <optional>

namespace {

// The dotted rules between rows. A hairline's dots are laid out in page units (0.01 mm) by the
// PDF writer and run together into a solid line; a pen of a real width keeps its dots on every
// device.
QPen dottedRulePen()
{
    return QPen(Qt::black, 15, Qt::DotLine, Qt::FlatCap);
}

const QString kNoData = QStringLiteral("인쇄할 데이터가 없습니다.");
constexpr int kColumnGap = 300;
// A text measured in the print font takes a hair more on another device or at another size.
constexpr double kTextRoom = 1.02;
constexpr int kLineFlags = Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;

// No printed row is set smaller than this: what is printed is for reading.
constexpr double kLeastRowPoints = 6.0;
// A row's texts take at most two lines; what does not fit in them is cut with "…".
constexpr int kMostLinesPerRow = 2;

struct PrintColumn
{
    int logical;
    bool visible;
    int width; // page units
    Qt::Alignment align;
    QString caption;
    bool text() const { return align != Qt::AlignRight; }
};

// Narrows the widest text columns to one common width until all columns together take no more
// than `room`, none below its `floor` (nor widened to it). False, with nothing changed, when even
// every floor is too wide.
template <class Floor>
bool giveWay(std::vector<PrintColumn>& columns, double room, Floor floor)
{
    double fixed = 0;
    int widest = 0;
    for (const PrintColumn& c : columns)
        if (c.text())
            widest = std::max(widest, c.width);
        else
            fixed += c.width;
    const auto widthAt = [&](const PrintColumn& c, int level) {
        return std::min(c.width, std::max(level, floor(c)));
    };
    const auto total = [&](int level) {
        double sum = fixed;
        for (const PrintColumn& c : columns)
            if (c.text())
                sum += widthAt(c, level);
        return sum;
    };
    if (total(0) > room)
        return false;
    int low = 0, high = widest;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (total(mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    for (PrintColumn& c : columns)
        if (c.text())
            c.width = widthAt(c, low);
    return true;
}

// Keeps the grid from repainting while its rows are read, and its current row, whatever happens.
class GridFreeze
{
public:
    explicit GridFreeze(QTableView* grid) : m_grid(grid)
    {
        if (m_grid) {
            m_current = m_grid->currentIndex();
            m_grid->setUpdatesEnabled(false);
        }
    }
    ~GridFreeze()
    {
        if (m_grid) {
            if (m_current.isValid())
                m_grid->setCurrentIndex(m_current);
            m_grid->setUpdatesEnabled(true);
        }
    }

private:
    QTableView* m_grid;
    QPersistentModelIndex m_current;
};

Qt::Alignment horizontalOf(const QVariant& v)
{
    if (!v.isValid())
        return Qt::AlignLeft;
    const Qt::Alignment a = Qt::Alignment(v.toInt()) & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// The width a column needs on paper: its title's and its longest text's in the print font, with a
// blank's room, but no more than `widest`, where a longer text (a memo) is cut rather than every
// column of the page printed smaller for it.
int textColumnWidth(const QAbstractItemModel* model, const PrintColumn& column, const QFont& font, int widest)
{
    const QFontMetricsF metrics(font);
    QSet<QString> measured;
    double need = metrics.horizontalAdvance(column.caption.trimmed());
    for (int r = 0; r < model->rowCount() && need < widest; ++r) {
        const QString text = model->data(model->index(r, column.logical), Qt::DisplayRole).toString().trimmed();
        if (!text.isEmpty() && !measured.contains(text)) {
            measured.insert(text);
            need = std::max(need, metrics.horizontalAdvance(text));
        }
    }
    return std::min(widest, int(std::ceil(need * kTextRoom + metrics.horizontalAdvance(QLatin1Char(' ')))));
}

std::vector<PrintColumn> gridColumns(QTableView* grid, int fontSize)
{
    std::vector<PrintColumn> columns;
    const QAbstractItemModel* model = grid->model();
    const QHeaderView* header = grid->horizontalHeader();
    double gridFont = grid->font().pointSizeF();
    if (gridFont <= 0)
        gridFont = 9;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        PrintColumn c;
        c.logical = logical;
        c.visible = !grid->isColumnHidden(logical);
        c.width = int(std::lround(grid->columnWidth(logical) * kUnitsPerScreenPixel * fontSize / gridFont));
        QVariant align = model->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole);
        if (!align.isValid() && model->rowCount() > 0)
            align = model->data(model->index(0, logical), Qt::TextAlignmentRole);
        c.align = horizontalOf(align);
        c.caption = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        columns.push_back(c);
    }
    return columns;
}

QString legalName()
{
    if (DBConnectionOrNull())
        return GetCompanyLegalName();
    return CompanyLegalName;
}

} // namespace

void TSimpleReport::DrawLine(QPainter& p, int x1, int y1, int x2, int y2)
{
    p.drawLine(x1, y1, x2, y2);
}

void TSimpleReport::DrawTextLeft(QPainter& p, const QRect& rect, const QString& text)
{
    DrawPrintedText(p, rect, kLineFlags | Qt::AlignLeft, text.trimmed());
}

void TSimpleReport::DrawTextCenter(QPainter& p, const QRect& rect, const QString& text)
{
    DrawPrintedText(p, rect, kLineFlags | Qt::AlignHCenter, text.trimmed());
}

void TSimpleReport::DrawTextRight(QPainter& p, const QRect& rect, const QString& text)
{
    DrawPrintedText(p, rect, kLineFlags | Qt::AlignRight, text.trimmed() + QLatin1Char(' '));
}

void TSimpleReport::DrawTextAt(QPainter& p, int x, int y, const QString& text)
{
    const QString t = text.trimmed();
    const QFontMetricsF m(p.font());
    DrawPrintedText(p, QRectF(x, y, m.horizontalAdvance(t), m.height()), kLineFlags | Qt::AlignLeft, t);
}

void TSimpleReport::DrawTextRightAt(QPainter& p, int x, int y, const QString& text)
{
    const QString t = text.trimmed() + QLatin1Char(' ');
    const QFontMetricsF m(p.font());
    const double w = m.horizontalAdvance(t);
    DrawPrintedText(p, QRectF(x - w, y, w, m.height()), kLineFlags | Qt::AlignRight, t);
}

bool TSimpleReport::hasRows() const
{
    return Grid && Grid->model() && Grid->model()->rowCount() > 0;
}

void TSimpleReport::setMargins(const TPageDocument& surface)
{
    PageLeft = int(std::lround(LeftMargin * kUnitsPerMm));
    PageTop = int(std::lround(TopMargin * kUnitsPerMm));
    PageRightMargin = int(std::lround(RightMargin * kUnitsPerMm));
    PageBottomMargin = int(std::lround(BottomMargin * kUnitsPerMm));
    PageRight = surface.PaperWidth() - PageRightMargin;
}

int TSimpleReport::textHeight(QPainter& p) const
{
    return int(std::lround(QFontMetricsF(p.font()).height()));
}

void TSimpleReport::RenderPages(TPageDocument& surface, const PageProgress& progress)
{
    auto report = [&](const QString& text, int percent) {
        if (progress)
            progress(text, percent);
    };
    report(QStringLiteral("미리보기 작성중"), 0);
    setMargins(surface);

    const QFont textFont = TPageDocument::Font(FontName, FontSize);
    std::vector<PrintColumn> columns;
    if (Grid && Grid->model()) {
        // Numbers keep the share of the screen they were given; a text column takes what its
        // texts need on paper, whatever a narrow screen left it.
        const int widestText = (std::max(surface.PaperWidth(), surface.PaperHeight()) - PageLeft - PageRightMargin) / 2;
        for (PrintColumn& c : gridColumns(Grid, FontSize))
            if (c.visible) {
                if (c.align != Qt::AlignRight)
                    c.width = textColumnWidth(Grid->model(), c, textFont, widestText);
                columns.push_back(c);
            }
    }
    // Every shown column is printed: a grid wider than the paper turns the paper when the user
    // chose no orientation, and what is still too wide is scaled down to the page width.
    const double gaps = columns.empty() ? 0 : double(kColumnGap) * double(columns.size() - 1);
    double natural = gaps;
    for (const PrintColumn& c : columns)
        natural += c.width;
    if (natural > PageRight - PageLeft && !PaperOrientationChosen() && surface.PaperWidth() < surface.PaperHeight()) {
        surface.SetPaperSize(surface.PaperSize().transposed());
        setMargins(surface);
    }
    const double printable = PageRight - PageLeft;
    ColumnScale = natural > printable ? printable / natural : 1.0;
    // Scaled below a readable size, the number columns first take just what their texts need
    // (the screen may have given them more, or less). Still too small, the rows stay at that size and the text columns give
    // way, widest first: down to where their texts take two lines, else down to their titles (the
    // longest texts are then cut); only when even the titles do not fit is everything set
    // smaller, so that every column is printed.
    const double least = std::min(1.0, kLeastRowPoints / std::max(1, FontSize));
    if (ColumnScale < least) {
        double tight = gaps;
        for (PrintColumn& c : columns) {
            if (!c.text())
                c.width = textColumnWidth(Grid->model(), c, textFont, int(printable / least));
            tight += c.width;
        }
        ColumnScale = std::min(1.0, printable / tight);
    }
    if (ColumnScale < least) {
        const QFontMetricsF metrics(textFont);
        const double letter = metrics.horizontalAdvance(QStringLiteral("가"));
        const auto title = [&](const PrintColumn& c) {
            return int(std::ceil(metrics.horizontalAdvance(c.caption.trimmed()) * kTextRoom + letter / 2));
        };
        const auto twoLines = [&](const PrintColumn& c) {
            return std::max(title(c), int(std::ceil(c.width / double(kMostLinesPerRow) + letter)));
        };
        const double room = printable / least - gaps;
        if (giveWay(columns, room, twoLines) || giveWay(columns, room, title)) {
            ColumnScale = least;
        } else {
            double narrowed = gaps;
            for (PrintColumn& c : columns) {
                if (c.text())
                    c.width = std::min(c.width, title(c));
                narrowed += c.width;
            }
            ColumnScale = printable / narrowed;
        }
    }
    const int gap = int(std::floor(kColumnGap * ColumnScale));
    for (PrintColumn& c : columns)
        c.width = int(std::floor(c.width * ColumnScale));

    CurrentY = PageTop;
    const int paperHeight = surface.PaperHeight();
    const QFont titleFont = TPageDocument::Font(FontName, FontSize + 8, true);
    const QFont rowFont = ColumnScale < 1.0 ? TPageDocument::Font(FontName, FontSize * ColumnScale) : textFont;

    QPainter* p = &surface.NewPage();
    int page = 1;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));

    // The mark.
    p->setPen(QPen(Qt::white, 0));
    p->setBrush(QColor(0, 128, 192));
    p->drawRect(PageLeft, PageTop, 400, 400);
    p->setBrush(Qt::blue);
    p->drawRect(PageLeft + 200, PageTop + 200, 400, 400);
    p->setPen(QPen(Qt::black, 0));
    p->setBrush(Qt::white);

    p->setFont(titleFont);
    DrawTextLeft(*p, QRect(PageLeft + 700, PageTop, 10000 - 700, 600), Title);
    p->setBrush(Qt::NoBrush);
    p->setFont(textFont);

    // The approval box.
    const int boxLeft = PageRight - 6250;
    for (int y : {PageTop - 500, PageTop, PageTop + 800})
        DrawLine(*p, boxLeft, y, PageRight, y);
    const QString approvals[5] = {Approval1, Approval2, Approval3, Approval4, Approval5};
    for (int i = 0; i <= 5; ++i)
        DrawLine(*p, boxLeft + i * 1250, PageTop - 500, boxLeft + i * 1250, PageTop + 800);
    for (int i = 0; i < 5; ++i)
        DrawTextCenter(*p, QRect(boxLeft + i * 1250, PageTop - 500, 1250, 500), approvals[i]);

    p->setPen(QPen(Qt::black, 50));
    DrawLine(*p, PageLeft, PageTop + 920, PageRight, PageTop + 920);

    // The heading block.
    CurrentY = PageTop + 1100;
    LineStep = int(std::lround(1.2 * textHeight(*p)));
    const int headingStep = LineStep;
    for (int i = 0; i < Conditions.size(); ++i)
        DrawTextAt(*p, PageLeft, CurrentY + i * LineStep, Conditions[i]);
    DrawTextRightAt(*p, PageRight, CurrentY, legalName());
    DrawTextRightAt(*p, PageRight, CurrentY + LineStep, now);
    DrawTextRightAt(*p, PageRight, CurrentY + 2 * LineStep, QStringLiteral("%1 페이지").arg(page));
    CurrentY += int(std::max<qsizetype>(Conditions.size(), 3)) * LineStep;

    RowCounter = 0;
    if (!Grid || !Grid->model())
        return;
    GridFreeze freeze(Grid);
    const QAbstractItemModel* model = Grid->model();
    const int rowCount = model->rowCount();
    const int labelColumn = TotalFieldName.isEmpty() ? -1 : FindFieldColumn(model, TotalFieldName);
    const bool modelKnowsKinds = rowCount > 0 && model->data(model->index(0, 0), kRowKindRole).isValid();
    const QPen dotted = dottedRulePen();

    // The titles: each on one line in its column. A title is cut sooner than set below the
    // rows' least size; numbers (right-aligned) are never cut.
    const int leastPixels = TPageDocument::Font(FontName, kLeastRowPoints).pixelSize();
    const QFontMetricsF rowMetrics(rowFont);
    const double blank = rowMetrics.horizontalAdvance(QLatin1Char(' '));
    const double lineHeight = rowMetrics.height();
    // A number keeps a blank's room at its right.
    const auto cellOf = [&](const PrintColumn& c, int x, int height) {
        return QRectF(x, CurrentY, c.text() ? c.width : c.width - blank, height);
    };
    auto drawTitles = [&] {
        int x = PageLeft;
        for (const PrintColumn& c : columns) {
            ColumnWidth = c.width;
            const QString text = c.caption.trimmed();
            if (!text.isEmpty()) {
                const QRectF cell = cellOf(c, x, LineStep);
                DrawFitted(*p, cell, (c.align | Qt::AlignVCenter).toInt(),
                           FitText(rowFont, text, cell.size(), false, TextFit::ShrinkThenCut, leastPixels));
            }
            x += ColumnWidth + gap;
        }
    };

    // A row as it is printed: a text too long for its column goes on to a second line of the
    // row, and only what does not fit in two is cut with "…"; a number (right-aligned) stays on
    // one line and only shrinks. Rows are set before they are drawn, for the page breaks, and
    // only as far ahead as the page break looks.
    struct SetRow
    {
        std::vector<std::optional<TFittedText>> cells;
        int height = 0;
    };
    std::deque<SetRow> setRows;
    int firstSetRow = 0;
    const auto rowAt = [&](int r) -> const SetRow& {
        while (firstSetRow + int(setRows.size()) <= r) {
            const int next = firstSetRow + int(setRows.size());
            SetRow& set = setRows.emplace_back();
            int lines = 1;
            set.cells.reserve(columns.size());
            for (const PrintColumn& c : columns) {
                const QString text = model->data(model->index(next, c.logical), Qt::DisplayRole).toString().trimmed();
                if (text.isEmpty()) {
                    set.cells.emplace_back();
                } else if (c.text()) {
                    const QSizeF box(c.width, LineStep + (kMostLinesPerRow - 1) * lineHeight);
                    set.cells.emplace_back(FitText(rowFont, text, box, true, TextFit::ShrinkThenCut, leastPixels));
                    lines = std::max(lines, int(set.cells.back()->Lines.size()));
                } else {
                    set.cells.emplace_back(FitText(rowFont, text, cellOf(c, 0, LineStep).size(), false, TextFit::ShrinkOnly));
                }
            }
            set.height = LineStep + int(std::lround((lines - 1) * lineHeight));
        }
        return setRows[size_t(r - firstSetRow)];
    };
    auto drawRow = [&](const SetRow& set) {
        int x = PageLeft;
        for (size_t i = 0; i < columns.size(); ++i) {
            const PrintColumn& c = columns[i];
            ColumnWidth = c.width;
            if (set.cells[i])
                DrawFitted(*p, cellOf(c, x, set.height), (c.align | Qt::AlignVCenter).toInt(), *set.cells[i]);
            x += ColumnWidth + gap;
        }
    };

    const auto isTotalRow = [&](int r) {
        return modelKnowsKinds && IsTotalRowKind(model->data(model->index(r, 0), kRowKindRole).toInt());
    };
    const int pageEnd = paperHeight - PageBottomMargin;

    int row = 0;
    while (row < rowCount) {
        p->setPen(QPen(Qt::black, 30));
        if (page > 1) {
            p->setFont(textFont);
            DrawTextRightAt(*p, PageRight, CurrentY - headingStep, QStringLiteral("%1 페이지").arg(page));
        }
        p->setFont(rowFont);
        DrawLine(*p, PageLeft, CurrentY, PageRight, CurrentY);
        CurrentY += 100;
        LineStep = int(std::lround(1.4 * textHeight(*p)));

        drawTitles();
        p->setPen(QPen(Qt::black, 20, Qt::SolidLine));
        DrawLine(*p, PageLeft, CurrentY + LineStep, PageRight, CurrentY + LineStep);
        CurrentY += LineStep + 100;

        // A page always takes at least one row, so a page too small never loops forever.
        int rowsOnPage = 0;
        while (row < rowCount && (rowsOnPage == 0 || CurrentY + rowAt(row).height < pageEnd)) {
            // The total rows after a row go on its page: a total never stands alone at the top of
            // the next one, so the row goes over with them when they do not fit here.
            if (rowsOnPage > 0 && !isTotalRow(row)) {
                int totals = 0, height = rowAt(row).height;
                while (row + 1 + totals < rowCount && isTotalRow(row + 1 + totals)) {
                    height += rowAt(row + 1 + totals).height;
                    ++totals;
                }
                if (totals > 0 && CurrentY + height >= pageEnd)
                    break;
            }
            const int height = rowAt(row).height;
            drawRow(rowAt(row));
            setRows.pop_front();
            ++firstSetRow;
            ++RowCounter;
            CurrentY += height;
            ++rowsOnPage;
            if (RowCounter == 5) {
                RowCounter = 0;
                p->setPen(dotted);
                DrawLine(*p, PageLeft, CurrentY, PageRight, CurrentY);
                report(QStringLiteral("%1 페이지 작성").arg(page),
                       int(std::lround(100.0 * (row + 1) / rowCount)));
            }
            bool total = false;
            if (modelKnowsKinds) {
                total = !TotalFieldName.isEmpty() && IsTotalRowKind(model->data(model->index(row, 0), kRowKindRole).toInt());
                if (total && labelColumn >= 0)
                    TotalText = model->data(model->index(row, labelColumn), Qt::DisplayRole).toString();
            }
            // A grid whose model has no row kinds has no total rows: a row's text never makes one.
            if (total) {
                RowCounter = 0;
                p->setPen(dotted);
                DrawLine(*p, PageLeft, CurrentY - height, PageRight, CurrentY - height);
                DrawLine(*p, PageLeft, CurrentY, PageRight, CurrentY);
            }
            ++row;
        }
        if (row < rowCount) {
            p = &surface.NewPage();
            ++page;
            p->setBrush(Qt::NoBrush);
            p->setFont(textFont);
            CurrentY = PageTop;
        }
    }
    report(QStringLiteral("완료 (%1 페이지)").arg(page), 0);
}

void TSimpleReport::Preview()
{
    if (!hasRows()) {
        AppNotifier().Show(kProductName, kNoData, Notifier::Icon::Information);
        return;
    }
    TfrmCustomPreview2 window(QApplication::activeWindow());
    window.ReportTitle = Title;
    window.setWindowTitle(Title);
    window.OnRenderPages = [this](TPageDocument& surface, const PageProgress& progress) {
        RenderPages(surface, progress);
    };
    window.exec();
}

void RenderReport(TSimpleReport& report, TPageDocument& document, const PageProgress& progress)
{
    document.Clear();
    document.SetPaperSize(ReportPaperSize());
    document.SetTitle(report.Title);
    struct End
    {
        TPageDocument& doc;
        ~End() { doc.EndDocument(); }
    } end{document};
    report.RenderPages(document, progress);
}

namespace {

void printDirect(TSimpleReport& report)
{
    if (InstalledPrinters() == 0) {
        AppNotifier().Show(kProductName, kNoPrinterMessage, Notifier::Icon::Information);
        return;
    }
    TPageDocument document;
    RenderReport(report, document);
    QPrinter printer;
    ConfigurePrinter(printer);
    if (!document.Print(printer))
        throw AppError(QStringLiteral("인쇄하는 중 오류가 발생하였습니다."));
}

} // namespace

void TSimpleReport::Print()
{
    if (!hasRows())
        return;
    printDirect(*this);
}

// ---------------------------------------------------------------------------------------------

void InstallPrintSupport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    InstallPrintFonts();
    InstalledPrinterCount = [] { return InstalledPrinters(); };
    SetPrintGridHandler([](const QString& title, QTableView* grid, const QString& labelField, bool preview,
                           const QStringList& headerLines) {
        TSimpleReport report;
        report.Title = title;
        report.Grid = grid;
        report.TotalFieldName = labelField;
        report.Conditions = headerLines;
        if (preview)
            report.Preview();
        else
            report.Print();
    });
}
