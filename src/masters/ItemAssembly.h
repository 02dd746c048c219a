#pragma once

#include "masters/ItemAssemblyRules.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The bill of materials of an item "구성품목 등록정보": shown modally, written as a whole when
// the user saves. True when it was saved.
bool EditItemAssembly(int64_t itemId);

class TfrmItemAssemblyEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmItemAssemblyEditor(int64_t itemId, QWidget* parent = nullptr);

    void AddItemAssemblyLine();
    void EditItemAssemblyLine();
    void DeleteItemAssemblyLine();
    // Writes the bill; false (shown, the dialog stays) when the save failed.
    bool SaveBill();
    const std::vector<TAssemblyLine>& Lines() const { return m_lines; }

    QLabel* lblHeader;
    QLabel* lblAdd;
    QLabel* lblEdit;
    QLabel* lblDelete;
    QTreeWidget* ItemView;
    QCheckBox* eAutoAsm;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showLines(int focus);
    void runLineDialog(int editIndex);

    int64_t m_itemId;
    std::vector<TAssemblyLine> m_lines;
    int64_t m_revision = 0; // the bill's, as loaded or last saved
};

// One component line: "조립에 추가할 상품". Adds to or rewrites a line of the bill.
class TfrmItemAssemblyItemEditor : public QDialog
{
    Q_OBJECT
public:
    // editIndex -1 adds lines; otherwise that line is edited first.
    TfrmItemAssemblyItemEditor(std::vector<TAssemblyLine>& lines, int editIndex, QWidget* parent = nullptr);

    void btnItemClick();
    // Stores the line from the boxes; false, told, while the item box holds a name typed and never
    // chosen, when the quantity is no number, or no item is chosen.
    bool StoreLine();
    void btnSaveAndAddClick();
    void btnSaveAndCloseClick();
    int64_t ComponentId() const { return m_componentId; }

    QLabel* lblHeader;
    QLineEdit* eItem;
    QLineEdit* eSubItem;
    QLabel* lblUnit;
    QToolButton* btnItem;
    QLineEdit* eQuantity;
    QPushButton* btnSaveAndAdd;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startAdding();

    std::vector<TAssemblyLine>& m_lines;
    int m_editIndex;
    int64_t m_componentId = 0;
    QString m_componentName; // as chosen: a text typed over it drops the choice
};

inline const QString kAssemblyTitle = QStringLiteral("구성품목 등록정보");
inline const QString kAssemblyLineHeader = QStringLiteral("조립에 추가할 상품");
inline const QString kNoComponentChosen = QStringLiteral("추가할 상품을 선택하십시오.");
