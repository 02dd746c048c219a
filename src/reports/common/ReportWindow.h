#pragma once

#include "reports/common/ReportModel.h"
#include "reports/common/TotalRows.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;

// One default report column: field, caption, width in pixels, visible.
struct TDataViewColumnSetting
{
    QString FieldName;
    QString Caption;
    int Width = 64;
    bool Visible = true;
};

// A checked menu item that shows or hides one kind of total row, stored under Key.
struct TotalSwitch
{
    ReportRowKind Kind = ReportRowKind::GrandTotal;
    QString ObjectName;
    QString Caption;
    QString Key;
};

// "일계표시", "월계표시", "누계표시".
std::vector<TotalSwitch> DateTotalSwitches();
TotalSwitch GrandTotalSwitch();

// A caption and value label of the condition strip, and the header line it prints.
struct ConditionLabel
{
    QString ObjectName;   // the value label, "lblDate"
    QString Caption;      // "입출금기간:"
    QString PrintCaption; // the header line's caption when it differs ("매출기간: ")
};

// What a report is: its right, title, columns, totals and conditions. The window machinery does
// the rest.
struct TReportDescription
{
    int RightId = 0;
    QString Title;
    QString Section;          // of the layout store; the title when empty
    QString SortRefusalCaption; // the title when empty
    QString PrinterSetupCaption = QStringLiteral("인쇄설정");
    int LayoutSerial = 0;     // 0: none
    int HelpContext = 0;
    std::vector<ReportColumn> Columns;
    std::vector<TDataViewColumnSetting> DefaultColumns;
    QString KeyField;   // the voucher id a row traces to
    QString LabelField; // carries the total captions
    QString DateField;  // day and month totals; empty: none
    QStringList SumFields;
    std::vector<TotalSwitch> Switches;
    std::vector<ConditionLabel> ConditionLabels;
    bool Traces = true;
    // Read the stored layout (switches included) before the first build instead of when the
    // window first shows, so the first build follows the stored switches.
    bool LayoutBeforeBuild = false;
    // Rows painted in the total colours; the total kinds when empty.
    std::function<bool(ReportRowKind)> PaintAsTotal;
    // Group totals painted in the shade colour (GroupTotalRowColor).
    bool ShadeGroupTotals = false;
};

inline const QString kBuildingStatus = QStringLiteral("보고서 작성 중...");
inline const QString kTotalsStatus = QStringLiteral("집계데이터 작성 중...");
inline const QString kDoneStatus = QStringLiteral("완료");
inline const QString kBuildFailedStatus = QStringLiteral("보고서를 작성하지 못했습니다.");
inline const QString kNoSortMessage = QStringLiteral("이 보고서에서는 정렬기능을 사용할 수 없습니다.");

// The window of every listing report: condition strip, grid, menus, tool bar and status line;
// builds through the report's FillRows into a fresh row store, inserts the total rows in one
// pass, rebuilds them alone on a switch, keeps its layout in the layout store, prints,
// previews, exports and traces rows to their vouchers.
//
// A report is its description (columns, default column table, key, label, date and summed
// fields, switches, condition labels) plus FillRows (its statement and post-passes, usually
// OpenDataSet and AppendQueryRows or a loop for running balances), ShowConditionText and
// RunConditionDialog (a TReportConditionDialog with TBoundPair members); see books/CashTrack.
class TReportWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TReportWindow(TReportDescription description, QWidget* parent = nullptr);
    ~TReportWindow() override;

    const TReportDescription& Description() const { return m_description; }

    // Builds the report; a failure is shown and leaves an empty, usable grid. True on success.
    bool BuildReport();
    // The same, letting the failure reach the caller.
    void BuildReportOrThrow();
    // Flips a total switch and rebuilds the total rows without touching the database.
    void ToggleTotal(int switchIndex);
    bool SwitchOn(ReportRowKind kind) const;
    void SetSwitch(ReportRowKind kind, bool on);

    void ShowViewMessage(const QString& text);
    void HideViewMessage();

    QLabel* ConditionValue(const QString& objectName) const;
    // One line per condition: caption, a blank and the label's text.
    QStringList HeaderLines() const;

    // The store row behind the grid's current row, or -1.
    int CurrentStoreRow() const;
    // Reads the stored layout now (once per window).
    void LoadLayout();

    QTableView* DataView;
    ReportModel* Data;
    QStatusBar* StatusBar;
    QWidget* Panel2;
    QLabel* OnViewMsg;
    QMenu* mnuFields;
    QAction* actChangeCondition;
    QAction* actPrint;
    QAction* actRefresh;
    QAction* actWindowClose;
    QAction* actTrackSource;
    QAction* actPreview;
    QAction* actPrinterSetup;
    QAction* actExportText;
    QAction* actExportExcel;
    std::vector<QAction*> SwitchActions;

    void actChangeConditionExecute();
    void actTrackSourceExecute();
    void actPrintExecute() { print(false); }
    void actPreviewExecute() { print(true); }

protected:
    // The report's statement and post-passes: append the rows in their order.
    virtual void FillRows(ReportRowStore& store) = 0;
    // Writes the condition labels; runs at every build.
    virtual void ShowConditionText() = 0;
    // The condition dialog round trip; true when accepted and the conditions copied back.
    virtual bool RunConditionDialog() = 0;
    // False when the report cannot be built yet (it has shown why).
    virtual bool ReadyToBuild() { return true; }
    // Opens what a row traces to; by default the voucher of the key column.
    virtual void TrackSource(int storeRow);
    virtual TotalRules MakeTotalRules() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildMenus();
    void loadLayout();
    void saveLayout();
    void rebuildTotals();
    void fillFieldsMenu();
    void print(bool preview);
    void placeViewMessage();
    void setBusy(bool busy);

    TReportDescription m_description;
    std::shared_ptr<ReportRowStore> m_store;
    ReportRowStore::Mark m_buildMark;
    std::vector<uint32_t> m_buildOrder;
    std::vector<int> m_layoutColumns;
    bool m_layoutLoaded = false;
    bool m_building = false;
    bool m_closePending = false;
};

// Opens a report window behind its right: nothing when the right is missing (the refusal has
// been shown); otherwise the window is made, prepared, built and shown modeless.
template <class Window, class Prepare>
Window* OpenReportWindow(int rightId, Prepare prepare);

bool ReportRightRefused(int rightId);
void ShowReportWindow(TReportWindow* window);

template <class Window, class Prepare>
Window* OpenReportWindow(int rightId, Prepare prepare)
{
    if (ReportRightRefused(rightId))
        return nullptr;
    auto* window = new Window();
    prepare(*window);
    ShowReportWindow(window);
    return window;
}

// The base of the condition dialogs: one page "검색조건" with controls placed as the reports
// lay them out, "확인" and "취소"; Enter moves to the next control, Esc cancels, F12 in an
// edit presses its find button.
class TReportConditionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReportConditionDialog(QWidget* parent = nullptr);

    QWidget* Page;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    QLabel* AddLabel(const QString& objectName, const QString& text, int x, int y, int width);
    QDateEdit* AddDateEdit(const QString& objectName, int x, int y, int width);
    QLineEdit* AddEdit(const QString& objectName, int x, int y, int width);
    QToolButton* AddFindButton(const QString& objectName, QLineEdit* edit);
    // A caption and the From and To edits with their find buttons at (8, y), as the report
    // dialogs lay out a bound pair; names are "e" + name + "From" and "btnFind" + name + "From".
    template <class Pair>
    void AddBoundPair(Pair& pair, const QString& name, const QString& caption, int y)
    {
        AddLabel(QStringLiteral("lbl") + name, caption, 8, y, 240);
        pair.eFrom = AddEdit(QStringLiteral("e%1From").arg(name), 8, y + 16, 220);
        pair.btnFrom = AddFindButton(QStringLiteral("btnFind%1From").arg(name), pair.eFrom);
        pair.eTo = AddEdit(QStringLiteral("e%1To").arg(name), 8, y + 40, 220);
        pair.btnTo = AddFindButton(QStringLiteral("btnFind%1To").arg(name), pair.eTo);
        pair.Attach(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "%s  부터  %s  까지".
QString PeriodText(const QString& from, const QString& to);
QString PeriodText(const QDate& from, const QDate& to);

// Installs the print support and the main window's print set-up entry. Once at start-up.
void RegisterReportMachinery();
