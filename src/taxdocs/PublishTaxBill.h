#pragma once

#include "data/BLL.h"
#include "taxdocs/rules/TaxBillList.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDialog>
#include <QMainWindow>

#include <vector>

class QAction;
class QBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// The bills of the list, shown in the order the window sorted them.
class TTaxBillListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TTaxBillListRow> rows);
    std::vector<TTaxBillListRow>& Rows() { return m_rows; }
    void Resorted();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    std::vector<TTaxBillListRow> m_rows;
    QStringList m_captions;
};

// "세금계산서 관리": the bills of a period, optionally of one partner, and every action on them.
class TfrmPublishTaxBill : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmPublishTaxBill(QWidget* parent = nullptr);
    ~TfrmPublishTaxBill() override;

    void LoadList();
    // The id of the focused bill, or 0.
    int64_t FocusedId() const;

    QDate DateFrom, DateTo;
    TBusiPartRecord Partner;
    QString SortField = QStringLiteral("taxbillno");
    bool SortAscending = false;

    QAction* actChangeCondition;
    QAction* actRefresh;
    QAction* actNew;
    QAction* actEdit;
    QAction* actDelete;
    QAction* actPrint;
    QAction* actClose;
    QAction* actHelp;
    QLabel* lblDate;
    QLabel* lblBp;
    QTableView* VT;
    TTaxBillListModel* Model;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's parts: actions, menus, tool bar, the condition strip over the grid.
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void buildCentral();
    void buildConditionStrip(QBoxLayout* layout, QWidget* central);
    void buildGrid(QBoxLayout* layout, QWidget* central);
    // The columns as the last window closed left them.
    void restoreColumns();
    void wire();
    void headerClicked(int section);
    void sortList();
    void editFocused();
    void deleteFocused();
    void printFocused();
    void changeCondition();
    void saveLayout();

    bool m_layoutSaved = false;
};

// The condition of the list: period and partner.
class TfrmPublishTaxbillCondition : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPublishTaxbillCondition(QWidget* parent = nullptr);

    QDate DateFrom, DateTo;
    TBusiPartRecord Partner;

    QDateEdit* eDateFrom;
    QDateEdit* eDateTo;
    QLineEdit* eBp;
    QToolButton* btnFindBp;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void findBp();
};

// Opens a new list window behind right 100103; nullptr when refused.
TfrmPublishTaxBill* ShowPublishTaxBill();

inline const QString kTaxBillListSection = QStringLiteral("세금계산서관리");
inline const QString kDeleteTaxBillQuestion = QStringLiteral("정말 삭제하시겠습니까?");
inline constexpr int kTaxBillListRight = 100103;
