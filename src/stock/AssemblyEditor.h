#pragma once

#include "data/StockVouchers.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The line dialog: one assembled item and its quantity.
class TfrmAssemblyItemEditor : public QDialog
{
public:
    // editing: the line to change (its item id included), else nullptr for a new line.
    TfrmAssemblyItemEditor(std::vector<TAssemblyVoucherLine>& lines, int editing, QWidget* parent = nullptr);

    QLineEdit* eItem;
    QToolButton* btnItem;
    QLineEdit* eSubItem;
    QLineEdit* eShortName;
    QLabel* lblStockUnit;
    QLineEdit* eQty;
    QPushButton* btnSaveAdd;
    QPushButton* btnSaveClose;
    QPushButton* btnCancel;

    void ChooseItem();
    // Takes the line into the list; false (and nothing changed) for a bad quantity or no item.
    bool Store();
    int Editing() const { return m_editing; }

private:
    void clear();

    std::vector<TAssemblyVoucherLine>& m_lines;
    int m_editing;
    TAssemblyVoucherLine m_line;
};

class TfrmAssemblyEditor : public QDialog
{
public:
    explicit TfrmAssemblyEditor(const TAssemblyVoucher& voucher, QWidget* parent = nullptr);

    QDateEdit* eAsmDate;
    QLineEdit* eRemark;
    QLabel* lblAsmNo;
    QTreeWidget* ItemView;
    QLabel* lblAppendItem;
    QLabel* lblModifyItem;
    QLabel* lblDeleteItem;
    QPushButton* btnSave;
    QPushButton* btnCancel;

    TAssemblyVoucher Voucher;

    void AddAssemblyLine();
    void EditAssemblyLine();
    void DeleteAssemblyLine();
    // Writes the voucher and closes with OK; an error keeps the editor open.
    void Save();
    void ShowLines(int current = -1);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The openers: right 70 first. A new voucher takes the given date (today when invalid).
void NewAssembly(const QDate& date = QDate());
void EditAssembly(int64_t transactId);

inline const QString kAssemblyCaption = QStringLiteral("조립/생산");
