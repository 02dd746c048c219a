#pragma once

#include "vouchers/VoucherWindow.h"

#include <QDialog>

class QTreeWidget;
class QVBoxLayout;

// The line dialog: one assembled item and its quantity, written into the voucher document.
class TfrmAssemblyItemEditor : public QDialog
{
    Q_OBJECT
public:
    // editing: the document's index of the line to change, else -1 for a new line.
    TfrmAssemblyItemEditor(TVoucherDocument& doc, int editing, QWidget* parent = nullptr);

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
    // Takes the line into the document; false (and nothing changed) for a name typed and never
    // chosen, a bad quantity or no item.
    bool Store();
    int Editing() const { return m_editing; }

private:
    void buildKeys();
    void clear();
    void dropItem();

    TVoucherDocument& m_doc;
    int m_editing;
    TVoucherLine m_line;
};

// The assembly voucher window (kind 70, "조립/생산"): date, memo and the assembled items over one
// voucher document, whose save posts each item (parts out at cost, the product in).
class TfrmAssemblyEditor : public TVoucherWindow
{
    Q_OBJECT
public:
    TfrmAssemblyEditor();

    QLineEdit* eRemark;
    QLabel* lblAsmNo;
    QTreeWidget* ItemView;
    QLabel* lblAppendItem;
    QLabel* lblModifyItem;
    QLabel* lblDeleteItem;
    QAction* actAppendItem;
    QAction* actModifyItem;
    QAction* actDeleteItem;

    void AddAssemblyLine();
    void EditAssemblyLine();
    void DeleteAssemblyLine();
    // Lists the document's lines, the given document line current.
    void ShowLines(int currentLine = -1);
    // The document's index of the current row's line; -1 for none.
    int CurrentLine() const;

protected:
    void showLoaded() override;
    void showNewDocument() override { showLoaded(); }
    void showTotals() override {}
    // Closing never asks: the voucher is stored by "저장" alone.
    bool unsavedOnClose() override { return false; }

private:
    void buildHead(QVBoxLayout* top);
    void buildLines(QVBoxLayout* top);
    void buildKeys();
};

// The openers: right 70 first. A new voucher takes the given date (today when invalid).
TfrmAssemblyEditor* NewAssembly(const QDate& date = QDate());
TfrmAssemblyEditor* EditAssembly(int64_t transactId);

inline const QString kAssemblyCaption = QStringLiteral("조립/생산");
