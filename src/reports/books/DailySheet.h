#pragma once

#include "reports/books/DailySheetPages.h"
#include "reports/books/DailySheetRules.h"

#include <QMainWindow>

#include <optional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTextBrowser;
class TPageDocument;

// "일계표(요약)" and "일계표(상세)": one day's sheet as a page in a viewer, three memo tabs printed
// with it, print and preview on A4. A build reads a fresh sheet and shows it only when every
// query succeeded; until then the window keeps (and prints) the sheet it had.
class TfrmDailySheet : public QMainWindow
{
public:
    explicit TfrmDailySheet(bool detailed, QWidget* parent = nullptr);

    bool Detailed() const { return m_detailed; }
    QDate SheetDate;
    // Reads the sheet of SheetDate; true when it is shown.
    bool BuildSheet();
    // The sheet shown, if any build succeeded.
    const std::optional<TDailySheet>& Sheet() const { return m_sheet; }
    // The pages of the sheet shown with the memo texts of now.
    void LayoutPages(TPageDocument& document) const;

    void actChangeConditionExecute();
    void actPrintExecute();
    void actPreviewExecute();

    QLabel* lblDate;
    QTextBrowser* DataView;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QPlainTextEdit* Memo3;
    QAction* actChangeCondition;
    QAction* actPrint;
    QAction* actPreview;
    QAction* actRefresh;
    QAction* actWindowClose;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    int rightId() const;
    QString title() const;
    void updateActions();
    void showSheetDate();

    bool m_detailed;
    bool m_built = false;
    std::optional<TDailySheet> m_sheet;
};

TfrmDailySheet* ShowDailySummary2();
TfrmDailySheet* ShowDailySummary3();

inline constexpr int kDailySummaryRight = 990102;
inline constexpr int kDailyDetailRight = 990104;
inline constexpr int kDailySummaryHelp = 25002;
inline constexpr int kDailyDetailHelp = 25003;

// Installs the daily sheets' target openers.
void RegisterDailySheets();
