/*
 * Draws the statement of a sale on one-copy or two-copy pages and ties it to the preview window
 * and its settings dialog. PrintSaleInvoice opens the window or prints straight away; both ways
 * lead to render, which loads the data and calls DrawStatement. There the rows are split into
 * pages first, then each page gets its header, table and foot, with StatementCanvas repeating the
 * data on the copies. The dialog writes the layout file and has the preview read it back.
 */
#include "taxdocs/InvoicePreview.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/IniFile.h"
#include "data/Notifier.h"
#include "data/Rights.h"
#include "data/Settings.h"
#include "shell/common/MessageNotifier.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

const QString kPreviewCaption = QStringLiteral("미리보기 - 거래명세표");
const QString kSettingsCaption = QStringLiteral("거래명세표 인쇄설정");
// The index matches eItemLeft and ItemLeftCm, with the detailed specification last at 8; the
// dialog's order array changes just the display order.
const char* const kColumnCaptions[9] = {"코드 (cm):",   "품목명 (cm):", "규격 (cm):",     "단위 (cm):", "수량 (cm):",
                                        "단가 (cm):",   "공급가액 (cm):", "세액 (cm):", "상세규격 (cm):"};

// The blank at the end keeps the amount off the column's right edge, since DrawFormText reserves
// its width.
QString won(Money value)
{
    return value.format(0, true) + u' ';
}

// Places data items of the statement: positions in 0.1 mm, moved by the margins, on each copy.
class StatementCanvas
{
public:
    // Copy offsets are held in page units, hence the factor 10. The painter is kept by reference,
    // so DrawStatement builds a new canvas after each NewPage.
    StatementCanvas(QPainter& painter, const TStatementLayout& layout, bool twoCopies)
        : m_painter(painter), m_left(layout.MarginLeft()), m_top(layout.MarginTop())
    {
        m_copies.push_back(0);
        if (twoCopies)
            m_copies.push_back(kStatementCopyOffset * 10);
    }

    const std::vector<int>& Copies() const { return m_copies; }

    // Margins and offset are added as page units, while the four edges are 0.1 mm: with zero
    // margins 870, 360, 1030, 520 becomes a square of 1600 units at (8700, 3600).
    QRectF Rect(int l, int t, int r, int b, int copyOffset) const
    {
        return QRectF(m_left + l * 10.0, m_top + t * 10.0 + copyOffset, (r - l) * 10.0, (b - t) * 10.0);
    }

    void Text(int l, int t, int r, int b, const QString& text, FormAlign align) const
    {
        for (int offset : m_copies)
            DrawFormText(m_painter, Rect(l, t, r, b, offset), text, align);
    }

    // A data text in its place, or in its wide place when wider than its limit.
    void Text(const TFormDataText& text) const
    {
        // The limit is compared in page units with the painter's current font, so the font has to
        // be set first; a limit of 0 or less keeps the normal place.
        const bool wide = text.WideLimit > 0 && FormTextWidth(m_painter.font(), text.Text) > text.WideLimit;
        const QRect& r = wide ? text.WideRect : text.Rect;
        // QRect::right() is left + width - 1, so the edges are rebuilt from the size: left 100 and
        // width 50 give 150, not 149.
        Text(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), text.Text, wide ? text.WideAlign : text.Align);
    }

    void Cell(const TStatementColumn& column, int t, int b, const QString& text, FormAlign align) const
    {
        if (column.Shown())
            Text(column.Left, t, column.Right, b, text, align);
    }

private:
    QPainter& m_painter;
    int m_left;
    int m_top;
    std::vector<int> m_copies;
};

void drawHeader(QPainter& painter, const StatementCanvas& canvas, const TStatementData& data, bool full,
                bool withForm, const std::optional<QImage>& seal)
{
    // The seal goes down first, so the header texts drawn later lie over it.
    if (seal)
        for (int offset : canvas.Copies())
            painter.drawImage(canvas.Rect(870, 360, 1030, 520, offset), *seal);
    const bool receiverSign = full && InvoicePrintRcvSign != 0;
    if (withForm) {
        painter.save();
        std::vector<int> xs = StatementApprovalEdges(receiverSign);
        // Keeps the inner edges: from a, b, c, d the lines at b and c remain. The list must have
        // at least two entries, or the range would run backwards.
        xs = std::vector<int>(xs.begin() + 1, xs.end() - 1);
        for (size_t copy = 0; copy < canvas.Copies().size(); ++copy) {
            const QColor colour = full ? FormOrange() : (copy == 0 ? FormRed() : FormBlue());
            QPen pen(colour);
            pen.setWidthF(15);
            painter.setPen(pen);
            for (int x : xs) {
                const QRectF line = canvas.Rect(x, 101, x, 278, canvas.Copies()[copy]);
                painter.drawLine(line.topLeft(), line.bottomLeft());
            }
        }
        painter.restore();
    }
    for (const TFormDataText& text : StatementHeadTexts(data, receiverSign, InvoicePrintInvoiceNo != 0))
        canvas.Text(text);
}

} // namespace

// Form type 1 is a full page with one copy; other values draw two copies, the second lower by
// kStatementCopyOffset. The seal is loaded and the rows are split before the first NewPage, so a
// failure there raises before a page is started.
void DrawStatement(TPageDocument& surface, const TStatementData& data, const TStatementLayout& layout, bool forScreen)
{
    const bool full = layout.FormType == 1;
    // The screen shows the form whatever the setting; paper gets it when InvoiceUseForm is 0,
    // otherwise the data alone.
    const bool withForm = forScreen || InvoiceUseForm == 0;
    const bool monochrome = !forScreen && UseColor != 1;
    const std::optional<QImage> seal = LoadSealPicture();
    // Paging is done up front because the page number line prints the total.
    const std::vector<TStatementPage> pages = LayoutStatementPages(data, layout.LinesPerPage(), SummaryType);
    const QFont font35 = FormFont(layout.FontName, 350);
    const QFont font32 = FormFont(layout.FontName, 320);
    TCaptionFonts captionFonts;
    captionFonts.Normal = 318;
    captionFonts.Title = 650;
    captionFonts.TitleWidth = 403;
    captionFonts.NarrowHeight = 318;
    captionFonts.NarrowWidth = 120;
    TBackgroundPlacement placement;
    placement.Monochrome = monochrome;
    placement.Origin = QPointF(0, 0);
    if (full) {
        placement.CopyColours = {FormOrange()};
    } else {
        placement.CopyOffsets = {0, kStatementCopyOffset * 10};
        placement.CopyColours = {FormRed(), FormBlue()};
    }
    surface.SetTitle(QStringLiteral("거래명세표 "));
    const TStatementColumns columns = StatementColumns(layout);
    for (size_t p = 0; p < pages.size(); ++p) {
        const TStatementPage& page = pages[p];
        QPainter& painter = surface.NewPage();
        if (withForm && (layout.FormType == 0 || layout.FormType == 1))
            DrawFormBackground(painter, StatementBackground(layout.FormType), captionFonts, placement);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(Qt::black);
        painter.setFont(font35);
        const StatementCanvas canvas(painter, layout, !full);
        drawHeader(painter, canvas, data, full, withForm, seal);
        if (ShowPageNumber == 1)
            canvas.Text(845, 240, 1285, 290, QStringLiteral("페이지 %1 / %2").arg(p + 1).arg(pages.size()), FormAlign::C1N);

        painter.setFont(font32);
        canvas.Cell(columns.Code, 630, 671, QStringLiteral("상품코드"), FormAlign::L1);
        canvas.Cell(columns.Name, 630, 671, QStringLiteral("품목명"), FormAlign::L1);
        canvas.Cell(columns.Spec, 630, 671, QStringLiteral("규격"), FormAlign::L1);
        canvas.Cell(columns.Detail, 630, 671, QStringLiteral("상세규격"), FormAlign::L1);
        canvas.Cell(columns.Unit, 630, 671, QStringLiteral("단위"), FormAlign::L1);
        // Quantity shares the unit column: the unit stands at its left, the quantity at its right.
        canvas.Cell(columns.Unit, 630, 671, QStringLiteral("수량"), FormAlign::R1);
        canvas.Cell(columns.Price, 630, 671, QStringLiteral("단가"), FormAlign::R1);
        canvas.Cell(columns.Supply, 630, 671, QStringLiteral("공급가액"), FormAlign::R1);
        if (ShowItemTax == 1)
            canvas.Cell(columns.Tax, 630, 671, QStringLiteral("세액"), FormAlign::R1);

        for (size_t r = 0; r < page.Rows.size(); ++r) {
            const TStatementRow& row = page.Rows[r];
            const int top = StatementRowTop(int(r));
            const int bottom = StatementRowTop(int(r) + 1);
            switch (row.Kind) {
            case StatementRowKind::Item: {
                const TStatementLine& line = data.Lines[size_t(row.Line)];
                canvas.Cell(columns.Code, top, bottom, line.Alias, FormAlign::L1);
                canvas.Cell(columns.Name, top, bottom, line.ItemName, FormAlign::L1);
                canvas.Cell(columns.Spec, top, bottom, line.SubItemName, FormAlign::L1);
                canvas.Cell(columns.Detail, top, bottom, line.ShortName, FormAlign::L1);
                // The unit leaves the quantity its room.
                const QString quantity = FormatAmount(line.Quantity);
                TStatementColumn unit = columns.Unit;
                // The text width in page units is divided by 10 for form units and rounded up, so
                // a width of 1234 takes 124 off the right edge. The two blanks make the gap. The
                // local unit is a copy, which leaves the column unchanged for the next row.
                unit.Right -= int(std::ceil(FormTextWidth(painter.font(), quantity + QStringLiteral("  ")) / 10));
                canvas.Cell(unit, top, bottom, line.StockUnit, FormAlign::L1);
                canvas.Cell(columns.Unit, top, bottom, quantity, FormAlign::R1);
                canvas.Cell(columns.Price, top, bottom, FormatAmount(line.UnitPrice), FormAlign::R1);
                canvas.Cell(columns.Supply, top, bottom, won(line.SupplyPrice), FormAlign::R1);
                if (ShowItemTax == 1)
                    canvas.Cell(columns.Tax, top, bottom, won(line.Tax), FormAlign::R1);
                break;
            }
            case StatementRowKind::Discount:
            case StatementRowKind::SaleCost:
            case StatementRowKind::CardFee: {
                const QString label = row.Kind == StatementRowKind::Discount  ? QStringLiteral("할인액")
                                      : row.Kind == StatementRowKind::SaleCost ? QStringLiteral("제비용")
                                                                               : QStringLiteral("카드수수료");
                canvas.Cell(columns.Name, top, bottom, label, FormAlign::L1);
                canvas.Cell(columns.Supply, top, bottom, won(row.Amount), FormAlign::R1);
                break;
            }
            case StatementRowKind::Memo: canvas.Text(kStatementTableLeft + 10, top, kStatementTableRight - 10, bottom, data.Memo, FormAlign::C1); break;
            }
        }

        // The foot's wide-text test measures with the current font, so the larger font is set back
        // before it.
        painter.setFont(font35);
        for (const TFormDataText& text :
             StatementFootTexts(data, page, layout.FormType, ShowPreviousCredit == 1, ShowCredit == 1))
            canvas.Text(text);
    }
    // Redraw and PrintPaper also call EndDocument after render, so there the document is ended
    // twice.
    surface.EndDocument();
}

// Without the right this returns before a window is made. The window is created even when no
// preview is wanted, because it holds the layout and renders the paper copy. Errors are not caught
// here and reach the caller.
void PrintSaleInvoice(int64_t transactId)
{
    if (NoPermission(kStatementPrintRight))
        return;
    auto window = std::make_unique<TfrmInvoicePreview>(transactId);
    if (InvoiceShowPreview == 1) {
        window->Redraw();
        window->exec();
    } else {
        window->PrintPaper(false);
    }
}

TfrmInvoicePreview::TfrmInvoicePreview(int64_t transactId, QWidget* parent)
    : TFormPreview(kPreviewCaption, true, parent), TransactId(transactId)
{
    setObjectName(QStringLiteral("frmInvoicePreview"));
    Layout = ReadStatementLayout(IniFile(LayoutFileName()), StatementDefaults::Window);
}

// Reads the sale from the database at each drawing, so paper can differ from the preview if the
// sale was changed in between.
void TfrmInvoicePreview::RenderInvoice(TPageDocument& surface)
{
    const TStatementData data = LoadStatement(DBConnection(), TransactId);
    DrawStatement(surface, data, Layout, ForScreen);
}

void TfrmInvoicePreview::render(TPageDocument& surface, bool forScreen)
{
    ForScreen = forScreen;
    // Sets the flag back to true, its value for the screen, also when drawing raises.
    // RenderInvoice reads the member because it takes no such argument.
    struct Restore
    {
        bool& flag;
        ~Restore() { flag = true; }
    } restore{ForScreen};
    RenderInvoice(surface);
}

void TfrmInvoicePreview::ReloadSettings()
{
    Layout = ReadStatementLayout(IniFile(LayoutFileName()), StatementDefaults::Dialog);
    Redraw();
}

void TfrmInvoicePreview::pageSettings()
{
    TfrmInvoicePrinterSetting dialog(this);
    dialog.exec();
}

TfrmInvoicePrinterSetting::TfrmInvoicePrinterSetting(TfrmInvoicePreview* owner) : QDialog(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("frmInvoicePrinterSetting"));
    setWindowTitle(kSettingsCaption);
    auto* layout = new QVBoxLayout(this);
    Tabs = BuildFormSettingsTabs(this, layout, {QStringLiteral("반장 양식"), QStringLiteral("전장 양식")});
    auto* columns = new QWidget(Tabs.PageControl1);
    auto* form = new QFormLayout(columns);
    // The edits in the order of the tab: code, name, specification, detailed specification,
    // then unit, quantity, unit price, supply and tax.
    const int order[9] = {0, 1, 2, 8, 3, 4, 5, 6, 7};
    for (int i = 0; i < 9; ++i)
        eItemLeft[size_t(i)] = CentimetreEdit(columns, QStringLiteral("eItem%1Left").arg(i + 1).toLatin1().constData());
    for (int i : order)
        form->addRow(QString::fromUtf8(kColumnCaptions[i]), eItemLeft[size_t(i)]);
    Tabs.PageControl1->addTab(columns, QStringLiteral("출력항목"));

    auto* buttons = new QDialogButtonBox(this);
    Button1 = buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = buttons->addButton(QStringLiteral("적용"), QDialogButtonBox::ApplyRole);
    Button3->setObjectName(QStringLiteral("Button3"));
    layout->addWidget(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { RunGuarded([this] { Apply(); }); });

    const TStatementLayout stored = ReadStatementLayout(IniFile(LayoutFileName()), StatementDefaults::Dialog);
    // The list has two entries, so a stored 5 shows as 1 and -1 as 0; the next apply writes the
    // shown value.
    Tabs.eFormType->setCurrentIndex(std::clamp(stored.FormType, 0, 1));
    ChooseFont(Tabs.eFont, stored.FontName);
    Tabs.eMarginTop->setValue(stored.MarginTopCm);
    Tabs.eMarginLeft->setValue(stored.MarginLeftCm);
    for (size_t i = 0; i < 9; ++i) {
        eItemLeft[i]->setValue(stored.ItemLeftCm[i]);
        connect(eItemLeft[i], &QDoubleSpinBox::valueChanged, this, [this] { Tabs.RepaintPapers(); });
    }
    // The edits emit nothing when a stored value equals the current one, so the first picture is
    // set explicitly.
    Tabs.RepaintPapers();
}

TStatementLayout TfrmInvoicePrinterSetting::typed() const
{
    TStatementLayout layout;
    layout.FormType = Tabs.eFormType->currentIndex();
    layout.FontName = Tabs.eFont->currentText();
    layout.MarginTopCm = Tabs.eMarginTop->value();
    layout.MarginLeftCm = Tabs.eMarginLeft->value();
    for (size_t i = 0; i < 9; ++i)
        layout.ItemLeftCm[i] = eItemLeft[i]->value();
    return layout;
}

// Checks before writing: a refusal leaves file and preview as they were. The write has to reach
// the file before ReloadSettings, which reads the layout from there. Without an owner the settings
// are just stored.
bool TfrmInvoicePrinterSetting::Apply()
{
    const TStatementLayout layout = typed();
    const QString refusal = CheckStatementColumns(layout);
    if (!refusal.isEmpty()) {
        AppNotifier().Show(kSettingsCaption, refusal, Notifier::Icon::Warning);
        return false;
    }
    IniFile ini(LayoutFileName());
    WriteStatementLayout(ini, layout);
    if (m_owner)
        m_owner->ReloadSettings();
    return true;
}

// accept() and reject() both end here. If the check refuses or Apply raises, applied stays false
// and the dialog stays open with the typed values. Cancel does not take back what was applied
// before.
void TfrmInvoicePrinterSetting::done(int result)
{
    if (result == QDialog::Accepted) {
        bool applied = false;
        RunGuarded([&] { applied = Apply(); });
        if (!applied)
            return;
    }
    QDialog::done(result);
}
