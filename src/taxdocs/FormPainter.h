#pragma once

#include "taxdocs/rules/FormLayout.h"

#include "shell/print/FittedText.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QRectF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QPainter;
class QPushButton;
class QScrollArea;
class TPageView;

// Caption colours: the supplier's copy red, the buyer's copy blue, the one-copy statement
// orange.
inline QColor FormRed() { return QColor(255, 0, 0); }
inline QColor FormBlue() { return QColor(1, 144, 191); }
inline QColor FormOrange() { return QColor(255, 128, 0); }

// A font whose character height (without leading) is `height` page units (0.01 mm); with an
// average character width, the font is narrowed or widened to it.
QFont FormFont(const QString& family, int height, bool bold = false, int averageWidth = 0);
// The width of a text in page units.
double FormTextWidth(const QFont& font, const QString& text);

// Draws a text into a rectangle of page units by an alignment code of the forms, always inside
// it (shrunk, then cut; a number only shrunk). An ampersand is printed as it is; a trailing
// blank of right-aligned text keeps its place. Returns where the text was drawn.
QRectF DrawFormText(QPainter& painter, const QRectF& rect, const QString& text, FormAlign align);

// The caption fonts of one form, in page units.
struct TCaptionFonts
{
    QString Face = QStringLiteral("돋움체");
    int Normal = 282;
    int Title = 706;
    int TitleWidth = 0;
    int NarrowHeight = 280;
    int NarrowWidth = 80;
    int Code = 212;
};

// How a form background is placed: the origin (page units), where the copies lie (page units
// below the first; one entry for a one-copy form) and their caption colours.
struct TBackgroundPlacement
{
    QPointF Origin;
    std::vector<int> CopyOffsets{0};
    std::vector<QColor> CopyColours{FormRed()};
    bool Monochrome = false;
};
// Draws the ruled lines, shaded areas and captions of a form background (form units 0.1 mm).
void DrawFormBackground(QPainter& painter, const TFormBackground& background, const TCaptionFonts& fonts,
                        const TBackgroundPlacement& placement);

// The seal picture of the open business place: nothing when no file is set or the file is
// missing; raises AppError when the file is there but is no picture.
std::optional<QImage> LoadSealPicture();

// Where a form's paper copy goes. The system printer asks for the printer (and a range of
// pages when `withRange`) and prints; tests install their own.
class IFormPrinter
{
public:
    virtual ~IFormPrinter() = default;
    // The pages from … to (1-based) to print, or nothing when the user cancelled.
    virtual std::optional<std::pair<int, int>> Choose(QWidget* parent, int pageCount, bool withRange) = 0;
    // Prints the paper copy; `from` and `to` as chosen (to < 1: the last page). Raises on failure.
    virtual void Print(const TPageDocument& paper, int from, int to) = 0;
};
IFormPrinter& FormPrinter();
// Installs a printer (not owned); nullptr restores the system printer.
void SetFormPrinter(IFormPrinter* printer);

// The preview window of a printed form: tool bar, page view, zoom in steps of 5 between 10 and
// 200 %, printing, which draws the form again for paper (the paper copy follows the options for
// paper, never the colour preview), and saving what it shows as PDF.
class TFormPreview : public QDialog, public TPreviewToolBar
{
    Q_OBJECT
public:
    TFormPreview(const QString& caption, bool withPageRange, QWidget* parent = nullptr);

    // Draws the form for the screen again.
    void Redraw();
    // The print action: draws the paper copy and prints the chosen pages; `askFirst` false
    // prints every page without a dialog.
    void PrintPaper(bool askFirst = true);
    TPageDocument& Document() { return m_document; }
    int Zoom() const;

    TPageView* PrintPreview1;

protected:
    // Draws the whole form into the surface (a fresh, empty one).
    virtual void render(TPageDocument& surface, bool forScreen) = 0;
    virtual void pageSettings() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPageDocument m_document;
    QScrollArea* m_area;
    bool m_withPageRange;
    bool m_busy = false;
};

// The paper picture of the print settings dialogs: a page of 88 × 120 pixels with a red frame
// and "가A" in the chosen font, moved by the margins (10 pixels per centimetre).
class TPaperPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TPaperPreview(QWidget* parent = nullptr);
    QString FontName;
    double MarginLeftCm = 0;
    double MarginTopCm = 0;
    QSize sizeHint() const override { return QSize(88, 120); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
