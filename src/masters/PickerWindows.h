#pragma once

#include "masters/Pickers.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// The grid model over a picker's rows.
class PickerModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    PickerModel(PickerQuery* query, QObject* parent = nullptr);
    void Reload(); // after the query was opened again
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PickerQuery* m_query;
    int m_columns;
};

// The dialog the three pickers share: prompt, find box, grid, "선택", "취소", "관련항목" and
// "전체보기". The picker's query stays with the caller's call; the dialog works on it.
class TfrmSelectMaster : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectMaster(PickerQuery* query, QWidget* parent = nullptr);

    void SetPrompt(const QString& prompt);
    // Closes with OK unless the list is empty (then the message, and the window stays).
    void ConfirmSelection();
    virtual void UpdateDataStatus();
    // Runs the search with the find box's text.
    void actFindExecute();
    void Label35Click(); // 전체보기
    void lblRelatedClick();
    // The row current in the grid (-1 when none) and its id (0).
    int CurrentRow() const;
    int64_t CurrentId() const;
    // Reopens the query with its current text, keeping the row with that id current.
    void Requery(int64_t keepId = 0);

    QLabel* lblTitle;
    QLabel* lblFind;
    QLineEdit* eFind;
    QToolButton* btnFind;
    QTableView* DataView;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    QLabel* lblRelated;
    QLabel* Label35;
    QAction* actFind;
    QMenu* mnuRelated;
    QAction* mnuNew = nullptr;
    QAction* mnuEdit = nullptr;
    QAction* mnuDelete = nullptr;

protected:
    // Alt+Enter and Insert in the grid.
    virtual void EditCurrent() = 0;
    virtual void NewRow() = 0;
    void finishSetup(bool f3Searches);
    // Enter, Esc, Insert and Alt+Enter in the grid; Enter, Esc and Down in the find box.
    void buildKeys();
    // The related menu's new, edit and delete: run behind the list's right, then reload the list.
    // keepRow keeps the row that was current before the editor ran; otherwise the one current after.
    void runNew(const std::function<void()>& editor, int right);
    void runOnRow(const std::function<void(int64_t id)>& editor, int right, bool keepRow);

    PickerQuery* m_query;
    PickerModel* m_model;
};

class TfrmSelectBusiPart : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectBusiPart(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;
    void actNewBusiPartExecute();
    void actEditBusiPartExecute();
    void actDeleteBusiPartExecute();
    void mnuViewCustomerLedgerClick();
    void mnuViewSupplierLedgerClick();

    QAction* actNewBusiPart;
    QAction* actEditBusiPart;
    QAction* actDeleteBusiPart;
    QAction* mnuViewCustomerLedger;
    QAction* mnuViewSupplierLedger;

protected:
    void EditCurrent() override { actEditBusiPartExecute(); }
    void NewRow() override { actNewBusiPartExecute(); }
};

class TfrmSelectEmployee : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectEmployee(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;
    void actNewEmpExecute();
    void actEditEmpExecute();
    void actDeleteEmpExecute();

    QAction* actNewEmp;
    QAction* actEditEmp;
    QAction* actDeleteEmp;

protected:
    void EditCurrent() override { actEditEmpExecute(); }
    void NewRow() override { actNewEmpExecute(); }
};

class TfrmSelectItem : public TfrmSelectMaster
{
    Q_OBJECT
public:
    TfrmSelectItem(PickerQuery* query, QWidget* parent = nullptr);
    void UpdateDataStatus() override;
    void actNewItemExecute();
    void actNewSubItemExecute();
    void actEditExecute();
    void actDeleteExecute();
    void actHistoryExecute();

    QAction* actNewItem;
    QAction* actNewSubItem;
    QAction* actEdit;
    QAction* actDelete;
    QAction* mnuHistory;

protected:
    void EditCurrent() override { actEditExecute(); }
    void NewRow() override { actNewItemExecute(); }
};

inline const QString kSelectBusiPartTitle = QStringLiteral("거래처 선택");
inline const QString kSelectEmployeeTitle = QStringLiteral("사원 찾기");
inline const QString kSelectItemTitle = QStringLiteral("상품 찾기");
