#pragma once

#include "reports/books/OverallStatusRules.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

#include <optional>

class QAction;
class QFontMetrics;
class QLabel;
class QListWidget;
class TPageDocument;

// "종합업무현황": the position before a period and at its end with the changes, the composite
// index, and the period's profit, money, income/expense and stock in three columns; one
// landscape page of the same figures.
class TfrmOverallSummary : public QMainWindow
{
public:
    explicit TfrmOverallSummary(QWidget* parent = nullptr);

    QDate DateFrom, DateTo;
    // Reads every figure again; a failure is shown and leaves the labels as they were.
    bool BuildReport();
    const std::optional<TOverallStatus>& Status() const { return m_status; }
    // The value label of a figure by its name ("CashAll0", "dCash", "GrossProfit").
    QLabel* Figure(const QString& name) const;

    void actChangeConditionExecute();
    void PrintSummaryPage(bool preview);

    QLabel* lblDate;
    QListWidget* CashEqvDetail0;
    QListWidget* CashEqvDetail;
    QListWidget* ReceivableDetail0;
    QListWidget* ReceivableDetail;
    QListWidget* PayableDetail0;
    QListWidget* PayableDetail;
    QAction* actChangeCondition;
    QAction* actPrint;
    QAction* actPreview;
    QAction* actRefresh;
    QAction* actPrinterSetup;
    QAction* actWindowClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showStatus(const TOverallStatus& s);
    void growToFigures();

    std::optional<TOverallStatus> m_status;
    QHash<QString, QLabel*> m_figures;
    bool m_placeStored = false;
    bool m_grownToFigures = false;
};

// The landscape page of a status: A4 landscape in 0.01 mm.
void LayoutOverallStatusPage(TPageDocument& document, const TOverallStatus& status, const QString& company);

// A line of a status list fitted to a width: the name shortened with "…" until the name, the
// amount and a margin fit.
QString FitListName(const QString& name, const std::function<int(const QString&)>& width, int amountWidth, int space);

// The height of a status list's line: one text line and a margin.
int StatusListLineHeight(const QFontMetrics& metrics);

TfrmOverallSummary* ShowOverallSummary();
inline constexpr int kOverallSummaryRight = 990101;
inline constexpr int kOverallSummaryHelp = 25001;
void RegisterOverallSummary();
