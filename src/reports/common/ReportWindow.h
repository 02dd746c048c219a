#pragma once

#include "reports/common/ReportDescription.h"
#include "reports/common/ReportModel.h"

#include <QDialog>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolButton;
class QToolBar;
class QIcon;
class TKeyTable;

inline const QString kBuildingStatus = QStringLiteral("보고서 작성 중...");
inline const QString kTotalsStatus = QStringLiteral("집계데이터 작성 중...");
inline const QString kDoneStatus = QStringLiteral("완료");
inline const QString kBuildFailedStatus = QStringLiteral("보고서를 작성하지 못했습니다.");
inline const QString kNoSortMessage = QStringLiteral("이 보고서에서는 정렬기능을 사용할 수 없습니다.");

// The window of every listing report: condition strip, grid, menus, tool bar and status line;
// builds the description's rows into a fresh row store, inserts the total rows in one pass,
// rebuilds them alone on a switch, keeps its layout in the layout store, prints, previews,
// exports and traces rows to their vouchers or to another report.
//
// A report is its description (see ReportDescription.h and books/CashTrack): the window asks
// its conditions with a dialog made from the condition fields. Windows that are more than a
// report (the price tables) override the hooks below.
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
    // One line per condition: caption, a blank and the label's text (those of a printout or of
    // a preview).
    QStringList HeaderLines(bool preview = true) const;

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
    std::vector<QAction*> ViewSwitchActions;

    void actChangeConditionExecute();
    void actTrackSourceExecute();
    void actPrintExecute() { print(false); }
    void actPreviewExecute() { print(true); }

    // The values of the description's condition fields.
    ReportConditions Conditions;

protected:
    // The report's rows in their order; by default the description's statement or Fill.
    virtual void FillRows(ReportRowStore& store);
    // Writes the condition labels; runs at every build. By default the fields' texts.
    virtual void ShowConditionText();
    // The condition dialog round trip; true when accepted and the conditions copied back. By
    // default the dialog made from the condition fields.
    virtual bool RunConditionDialog();
    // False when the report cannot be built yet (it has shown why). By default a required
    // field not chosen shows its message.
    virtual bool ReadyToBuild();
    // Opens what a row traces to: the description's trace target, else the voucher of the key
    // column.
    virtual void TrackSource(int storeRow);
    ShownTotals Shown() const;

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
    void sortByColumn(int column);
    void showSortMarker();
    void showViewSwitches();

    TReportDescription m_description;
    std::vector<ConditionLabel> m_stripLabels;
    ReportBuild m_build;
    std::vector<int> m_layoutColumns;
    bool m_layoutLoaded = false;
    bool m_building = false;
    bool m_closePending = false;
};

// The hourglass for the life of a build.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

// The report tool bar's pictures, and the bar itself under a window's menus: condition, preview
// and refresh, and after a separator the trace when there is one.
enum class ReportIcon { Condition, Preview, Refresh, Trace };
QIcon ReportToolIcon(ReportIcon which);
QToolBar* AddReportToolBar(QMainWindow* window, QAction* condition, QAction* preview, QAction* refresh,
                           QAction* trace = nullptr);

// The dark strip under a report's tool bar: a small black square and the caption, in a row
// (the panel's QHBoxLayout) that takes the condition labels after them.
QWidget* MakeReportStrip(QWidget* parent, const QString& caption);

// Opens a report window behind its right: nothing when the right is missing (the refusal has
// been shown); otherwise the window is made, prepared, built and shown modeless.
template <class Window, class Prepare>
Window* OpenReportWindow(int rightId, Prepare prepare);

bool ReportRightRefused(int rightId);
void ShowReportWindow(TReportWindow* window);

// Opens the described report behind its right with the conditions (its defaults when none).
TReportWindow* OpenReport(const TReportDescription& description, const ReportConditions* conditions = nullptr);
// Opens the described report for one master row (its record condition set to the row).
TReportWindow* OpenReportForRecord(const TReportDescription& description, int64_t id);

// Installs every route to a described report: the target opener of its right (menu, tool bar,
// report tree) and, when it has a record condition, the record opener that the related-reports
// menus, links and traces use to open it for one partner, item or account.
using ReportMaker = std::function<TReportDescription()>;
void RegisterReport(const ReportMaker& make);
// Every report registered so far, in order.
const std::vector<ReportMaker>& RegisteredReports();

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

// A bound's edit naming no row the user typed in: none or several rows have its code or name.
inline const QString kNoTypedRowMessage = QStringLiteral(
    "%1 칸에 입력한 \"%2\"과(와) 코드나 이름이 같은 항목이 없습니다.\n%3 선택하거나, 입력한 내용을 지우십시오.");
inline const QString kSeveralTypedRowsMessage = QStringLiteral(
    "%1 칸에 입력한 \"%2\"과(와) 코드나 이름이 같은 항목이 여럿입니다.\n%3 선택하거나, 입력한 내용을 지우십시오.");

// The base of the condition dialogs: one page "검색조건" with controls placed as the reports
// lay them out, "확인" and "취소"; Enter moves to the next control, Esc cancels, F12 in an
// edit presses its find button.
//
// The edit of a bound acts on what it shows: accepted (확인, or any other way), text the user typed
// there and never chose chooses the one row whose code or name it is, and where none or several
// have it nothing is accepted: the edit is named and takes the focus. An edit the user emptied
// opens its bound.
class TReportConditionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TReportConditionDialog(QWidget* parent = nullptr);

    void accept() override;

    QWidget* Page;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    // Makes the dialog's controls from the condition fields, top to bottom, over a copy of the
    // values; Values() holds them as edited. Enter moves on, F12 opens a date's calendar or
    // presses an edit's find button; a required row keeps OK off until it is chosen.
    void BuildFields(const std::vector<ConditionField>& fields, const ReportConditions& values);
    const ReportConditions& Values() const { return m_values; }

protected:
    QLabel* AddLabel(const QString& objectName, const QString& text, int x, int y, int width);
    QDateEdit* AddDateEdit(const QString& objectName, int x, int y, int width);
    QLineEdit* AddEdit(const QString& objectName, int x, int y, int width);
    QToolButton* AddFindButton(const QString& objectName, QLineEdit* edit);
    // Makes `edit` a bound's edit (see the class): `caption` names it to the user; `choose` looks
    // the typed text up and returns how many rows have it (2: two or more), where one has chosen
    // that row and shown it with setText; `open` opens the bound. Edits are checked in the order
    // added.
    void AddBoundEdit(QLineEdit* edit, const QString& caption, std::function<int(const QString& text)> choose,
                      std::function<void()> open);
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
        for (const bool to : {false, true})
            AddBoundEdit(
                to ? pair.eTo : pair.eFrom, BoundEditCaption(caption, to),
                [&pair, to](const QString& text) { return pair.ChooseTyped(text, to); }, [&pair, to] { pair.Open(to); });
    }
    // "검색업체(부터)", "검색업체(까지)".
    static QString BoundEditCaption(const QString& caption, bool to);
    // A one-row bound's edit made by hand: `row` is what it chose, `shown` its text in the edit. A
    // text typed back to the chosen row's keeps it.
    void AddOneRowEdit(QLineEdit* edit, const QString& caption, TBusiPartRecord& row,
                       QString (*shown)(const TBusiPartRecord&));
    void AddOneRowEdit(QLineEdit* edit, const QString& caption, TItemRecord& row, QString (*shown)(const TItemRecord&));

    void showEvent(QShowEvent* event) override;

private:
    // The widgets of one field (those its kind has).
    struct FieldWidgets
    {
        QDateEdit* DateFrom = nullptr;
        QDateEdit* DateTo = nullptr;
        QLineEdit* From = nullptr; // a range's lower edit; a one-row or text field's edit
        QLineEdit* To = nullptr;
        QComboBox* Combo = nullptr;
        std::vector<QRadioButton*> Radios;
        QCheckBox* Box = nullptr;
    };

    void addRangeField(size_t index, int& y);
    void addOneRowField(size_t index, int& y);
    // Marks the field's edit as a bound's when it has a way to look typed text up.
    void addFieldEdit(size_t index, QLineEdit* edit, bool to);
    int chooseTyped(size_t index, const QString& text, bool to);
    void openTyped(size_t index, bool to);
    void updateOk();
    bool pick(const ConditionField& field, const QString& findText, bool to);
    // Runs the field's Changed hook and shows every value again.
    void fieldChanged(size_t index, bool typed = false);

    struct BoundEdit
    {
        QLineEdit* Edit;
        std::function<int(const QString&)> Choose;
        std::function<void()> Open;
    };
    std::vector<BoundEdit> m_boundEdits;
    std::vector<ConditionField> m_fields;
    std::vector<FieldWidgets> m_widgets;
    ReportConditions m_values;
    QWidget* m_firstControl = nullptr;
    bool m_accepting = false;
    TKeyTable* m_keys = nullptr; // Enter moves on, F12 opens a calendar or presses a find button
};
