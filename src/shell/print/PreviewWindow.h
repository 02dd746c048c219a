#pragma once

#include "shell/print/PageDocument.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;

// Shows one page of a page document at a zoom in percent, or fitted to the view.
class TPageView : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { None, Page, Width };

    explicit TPageView(QScrollArea* area);

    void SetDocument(const TPageDocument* document);
    int CurrentPage() const { return m_page; } // from 1; 0 without pages
    void SetCurrentPage(int page);
    int PageCount() const { return m_document ? m_document->PageCount() : 0; }
    int Zoom() const { return m_zoom; }
    void SetZoom(int percent); // leaves any fit mode
    void SetFit(Fit fit);
    Fit FitMode() const { return m_fit; }
    // Re-reads the document after it was rebuilt.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();

    QScrollArea* m_area;
    const TPageDocument* m_document = nullptr;
    int m_page = 0;
    int m_zoom = 100;
    Fit m_fit = Fit::Page;
};

// A button of a preview's tool bar: named, never the default, never taking the focus.
QPushButton* PreviewToolButton(QWidget* parent, QHBoxLayout* bar, const char* name, const char* caption);

// The tool bar of the report and form previews, left to right.
struct TPreviewToolBar
{
    QPushButton* SpeedButton5 = nullptr; // 프린터설정
    QPushButton* SpeedButton6 = nullptr; // 페이지설정
    QPushButton* SpeedButton1 = nullptr; // 이전페이지
    QPushButton* SpeedButton2 = nullptr; // 다음페이지
    QPushButton* SpeedButton3 = nullptr; // 확대
    QPushButton* SpeedButton4 = nullptr; // 축소
    QPushButton* btnPrint = nullptr;     // 인쇄
    QPushButton* btnSavePdf = nullptr;   // PDF 저장
    QPushButton* SpeedButton7 = nullptr; // 닫기
};
// Puts the tool bar into a band at the top of the layout; the band gets `bandName`. A preview
// window is a TPreviewToolBar too, so its buttons keep their names as members.
TPreviewToolBar AddPreviewToolBar(QWidget* owner, QVBoxLayout* layout, const QString& bandName = {});

using RenderPagesHandler = std::function<void(TPageDocument& surface, const PageProgress& progress)>;

// Every preview is modal and owned by whoever opens it (on the stack around exec()): none
// deletes itself when it closes.

// The report preview: builds the pages of a report through its page builder when it first
// shows and after every printer or page set-up change, and prints them or saves them as PDF.
class TfrmCustomPreview2 : public QDialog, public TPreviewToolBar
{
    Q_OBJECT
public:
    explicit TfrmCustomPreview2(QWidget* parent = nullptr);

    RenderPagesHandler OnRenderPages;
    QString ReportTitle;
    // False for pages that keep their own paper and fonts: the set-up buttons stay off.
    bool SetupButtons = true;
    int Progress = 0;
    QString StatusText;

    // Clears the surface and builds all pages again.
    void BuildPages();
    void ReportProgress(const QString& text, int percent);
    TPageDocument& Document() { return m_document; }
    TPageView* PrintPreview;

    QLabel* StatusPanel;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void beginDocument();
    void endDocument();
    void showPageNumber();
    void updatePrintButton();
    void print();
    void savePdf();

    TPageDocument m_document;
    bool m_built = false;
    bool m_busy = false;
};

// The preview of a laid-out page (first/prior/next/last page, zoom list, print). The page
// builder runs once when the window opens.
class TfrmCustomPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCustomPreview(QWidget* parent = nullptr);

    RenderPagesHandler OnRenderPages;
    QString TitleText;

    void BuildPages();
    TPageDocument& Document() { return m_document; }
    TPageView* QRPreview;
    QComboBox* ComboBox1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QProgressBar* ProgressBar;
    QPushButton* btnPrint;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPageNumber();
    void zoomChanged();

    TPageDocument m_document;
    bool m_built = false;
};

// The print dialog over a document's pages and the printing of the chosen range; true when
// something was printed. Without a printer it shows the set-up message.
bool PrintDocumentWithDialog(const TPageDocument& document, QWidget* parent, const PageProgress& progress = {});
// Asks for a PDF file name, proposed in the folder of the last PDF saved (else the user's
// documents folder), and writes the pages; errors raise.
void SaveDocumentAsPdf(const TPageDocument& document, QWidget* parent);

// The file chooser of the PDF save (parent, title, suggested name) -> name, "" when cancelled.
// Tests install their own.
using PdfFileChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
void SetPdfFileChooser(PdfFileChooser chooser);
