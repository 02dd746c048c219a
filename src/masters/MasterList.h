#pragma once

#include "masters/MasterTable.h"
#include "shell/FilterBuilder.h"

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

// One default grid column of a list: field, caption, width; all visible. A column that names its
// typical content (an amount: "000,000,000") is at least that wide and stays in view at first
// opening: the text columns before it give way, as in the reports.
struct TMasterListColumn
{
    QString Field;
    QString Caption;
    int Width;
    QString Typical = {};
};

// One entry of the sort menu: caption, object name and field (lower case; "" = table order).
struct TMasterListSortEntry
{
    QString Caption;
    QString ObjectName;
    QString Field;
};

// What differs between the master lists. The window machinery does the rest.
struct TMasterListDescription
{
    int RightId = 0;
    QString Title;           // "거래처정보": the caption before " - " and the legal name
    QString Section;         // of the layout store
    int LayoutSerial = 0;    // 0: the section is not versioned
    int HelpContext = 0;
    QString FindHint;        // shown in the find box until it takes the focus
    QString FindFields;      // "Alias\rShortName\rPhoneNumber"
    QString LoadingText;     // "거래처 데이터를 읽는 중..."
    QString LoadFailText;    // followed by the error's text when AppendErrorText
    bool AppendErrorText = true;
    QString LoadFailCaption;
    QString FirstSort;       // "alias", or "" for table order
    // Only these titles sort (lower case); empty: every title.
    QStringList SortableFields;
    bool TitleSortAlwaysAscending = false;
    std::vector<TMasterListSortEntry> SortMenu;
    QString FilterAllCaption; // "모든거래처"
    // A condition with no rows: false shows kNoFilterResult and restores the previous filter;
    // true leaves the empty result shown.
    bool KeepEmptyFilterResult = false;
    QString DeleteAllCaption;       // "모든 등록업체 삭제"
    // What goes with the rows that "delete all shown" removes (an account's opening balance), in
    // the same transaction, given all their keys at once, and the rows it leaves (system rows).
    // Thousands of rows go at once: a statement per row that reads a table would hold every
    // other workstation's save for as long as the table takes to read, times the rows.
    std::function<void(const std::vector<int64_t>& ids)> DeleteAllAlso;
    TRowPredicate DeleteAllKeeps;
    QString DeleteAllQuestionCaption; // caption of its second question
    // Its second question given the keys that would go; empty: kDeleteAllQuestion.
    std::function<QString(const std::vector<int64_t>& ids)> DeleteAllQuestion;
    bool DeleteAllNeedsRows = false;
    bool F6ToFind = true;
    bool F3Anywhere = true;
    bool PrintShortcut = false;     // Ctrl+P
    bool ColumnsByFieldLabel = true; // "표시할 항목" named by the field's label, else the column title
    bool PrintNeedsRows = false;
    QString PrintTitle;
    QString NewCaption, EditCaption, DeleteCaption; // menu and pop-up entries
    std::vector<TMasterListColumn> DefaultColumns;
    TMasterTableSpec Table;
};

// The modeless list over a whole master table: menu, tool bar, find box, grid, status bar.
// The employee, item and partner lists derive from it and give their editors.
class TfrmMasterList : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMasterList(TMasterListDescription description, QWidget* parent = nullptr);
    ~TfrmMasterList() override;

    const TMasterListDescription& Description() const { return m_description; }
    TMasterTable* Table() const { return Data; }

    // Opens the table when it is closed; a failure is shown and closes the window. True when
    // the rows are there.
    bool LoadData();
    void UpdateStatus();
    void ToggleColumn(int column);

    // Find next/previous with the find box's text over the description's fields.
    bool FindNext();
    bool FindPrior();
    void FocusFind(); // 찾아보기
    // "조건입력...": the filter built in the condition dialog; false when it was empty.
    bool ApplyCondition(const TListFilter& filter);
    void ShowAll(); // the filter menu's first entry
    void SortBy(const QString& field, bool descending);
    void TitleClick(int column);
    void DeleteAllShown();
    void Refresh();
    void PrintList(bool preview);
    // The row under the grid's current index becomes the table's current row.
    void SyncCurrent();

    TMasterTable* Data;
    TMasterTableModel* Model;
    QTableView* DataView;
    QLineEdit* eFind;
    QToolButton* btnFindNext;
    QToolButton* btnFindPrior;
    QStatusBar* StatusBar1;
    QLabel* StatusPanels[4];
    QToolBar* ToolBar;
    QAction* actNew;
    QAction* actEdit;
    QAction* actDelete;
    QAction* actPrint;
    QAction* actPreview;
    QAction* actPrinterSetup;
    QAction* actRefresh;
    QAction* actFindNext;
    QAction* actFindPrior;
    QAction* actDeleteAll;
    QAction* actFilterAll;
    QAction* actFilterCondition;
    QAction* actExportText;
    QAction* actExportExcel;
    QMenu* mnuFile;
    QMenu* mnuEdit;
    QMenu* mnuView;
    QMenu* mnuFields;
    QMenu* mnuSort;
    QMenu* mnuHelp;
    QMenu* PopupMenu;

    // The total row count: rows when opened, up on each insert, down on each delete.
    int TotalRows() const { return m_totalRows; }

protected:
    // The editors, given the list's table; they run behind the guard.
    virtual void NewRecord() = 0;
    virtual void EditRecord() = 0;
    virtual void DeleteRecord() = 0;
    // Adds an entry to the edit menu, the pop-up menu and (with a tool caption) the tool bar.
    QAction* AddEditAction(const QString& objectName, const QString& caption, std::function<void()> run);
    // The condition dialog over the default columns; false when cancelled.
    virtual bool AskCondition(TListFilter& filter);
    // The fields the condition dialog offers (the key first, never offered).
    TFilterTable FilterTable() const;

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The sort marker on the sorted column's title (up ascending, down descending).
    virtual void UpdateSortMarker();

private:
    void buildWindow();
    void buildMenus();
    // The keys of the find box and the grid, as one table.
    void buildKeys();
    void fillFieldsMenu();
    void applySort();
    void showCurrent();
    void resizeFindPanel();
    void loadLayout();
    QString findText() const;

    TMasterListDescription m_description;
    int m_totalRows = 0;
    QPoint m_lastRelease{-1, -1};
    bool m_layoutLoaded = false;
    bool m_hintShown = false;
    bool m_syncing = false;
    TListFilter m_condition;
};

// Opens a list once: behind its right; an open one is restored and brought forward; otherwise
// made, shown and loaded. The window (new or found), or nullptr when refused.
template <class Window>
Window* ShowMasterList(int rightId);

bool MasterListRefused(int rightId);
QWidget* FindMasterList(const char* className);
// Shows and loads a new list; false when loading failed (the window has closed).
bool ShowNewMasterList(TfrmMasterList* window);

template <class Window>
Window* ShowMasterList(int rightId)
{
    if (MasterListRefused(rightId))
        return nullptr;
    if (QWidget* open = FindMasterList(Window::staticMetaObject.className()))
        return static_cast<Window*>(open);
    auto* window = new Window();
    return ShowNewMasterList(window) ? window : nullptr;
}

inline const QString kListDone = QStringLiteral("완료");
inline const QString kNoFilterResult = QStringLiteral("조건에 맞는 결과가 없습니다");
inline const QString kNoFilterResultCaption = QStringLiteral("조건검색");
inline const QString kDeleteAllQuestion = QStringLiteral("현재 보여진 모든 데이터를 삭제합니다. 정말 삭제하시겠습니까?");
inline const QString kListTotalRows = QStringLiteral("전체 %1 항목");
inline const QString kListShownRows = QStringLiteral("%1 항목 표시");
inline const QString kListFinding = QStringLiteral("'%1' 찾는 중...");
