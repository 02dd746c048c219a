#pragma once

#include "data/StockVouchers.h"

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The stock adjustments: a modeless list of the adjustment dates and a modal editor that lists
// every item with its quantity on hand on the date and lets the user type the adjustment.

class TfrmInvAdjustEditor : public QDialog
{
public:
    TfrmInvAdjustEditor(const QDate& date, QWidget* parent = nullptr);

    QDateEdit* Entered;
    QLineEdit* Remark;
    QTableWidget* ItemView;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnFind;

    QDate OpenedDate;
    bool PrintMode = false;

    void LoadItems();
    void FindItem(const QString& text);
    // The grid's rows as the save takes them, in grid order.
    std::vector<TAdjustmentRow> Rows() const;
    void Save();

private:
    void cellChanged(int row, int column);
    void sortBy(int column);

    // The revision of each date's adjustment as the grid last loaded it: the save checks those
    // of the opened date and of the date it writes.
    QMap<QDate, int64_t> m_revisions;
    QString m_lastFind;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    bool m_filling = false;
};

class TfrmInvAdjust : public QWidget
{
public:
    explicit TfrmInvAdjust(QWidget* parent = nullptr);

    QTableWidget* DataView;
    void Reload();
    QDate CurrentDate() const;
    void New();
    void Modify();
    void Delete();
    void Print();
};

void ShowInvAdjust();
// The modal result of the editor.
int ShowInvAdjustEditor(const QDate& date);

inline const QString kInvAdjustCaption = QStringLiteral("재고조정");
