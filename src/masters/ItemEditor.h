#pragma once

#include "masters/EditorChrome.h"
#include "masters/ItemRules.h"
#include "masters/MasterTable.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The item editor "상품 등록정보": one dialog for a new item, a further specification of an
// item, or an existing row. The openers work on the list's table when given one (its filter
// and order included); without one they open a table of their own positioned on the item.
void NewItem(TMasterTable* table = nullptr);
// A new specification of the table's current item (its code, name and unit).
void NewSubItem(TMasterTable& table);
void NewSubItemById(int64_t id);
void EditItem(TMasterTable& table);
bool EditItemById(int64_t id); // an unknown id shows a message and opens nothing
// The current row, read-only; the dialog's result.
int ShowItemInfo(TMasterTable& table);
// The same for the item with that id (the voucher editors); QDialog::Rejected when it is gone.
int ShowItemInfoById(int64_t id);
// Asks, then deletes the table's current item with its carry-over stock rows.
void DeleteItem(TMasterTable& table);
bool DeleteItemById(int64_t id);

class TfrmItemEditor : public QDialog, public TEditorChrome
{
    Q_OBJECT
public:
    enum class Mode { Edit, NewItem, NewSpec };
    enum class SaveResult { Nothing, Saved, Declined, Failed };

    TfrmItemEditor(TMasterTable& table, QWidget* parent = nullptr);
    ~TfrmItemEditor() override;

    // Sets the mode, builds the lists and loads the current row or prepares a new one.
    void Start(Mode mode);
    void SetReadOnly(bool readOnly);
    SaveResult SaveRecord();
    Mode CurrentMode() const { return m_mode; }
    bool IsModified() const { return m_modified; }
    int IncludeTax() const { return m_includeTax; }
    const QStringList& Codes() const { return m_codes; }
    const QStringList& ItemNames() const { return m_names; }
    const QStringList& Specifications() const { return m_specs; }

    void btnSaveAndNewClick();  // 규격추가
    void btnSaveAndNew2Click(); // 품목추가
    void btnSaveAndCloseClick();
    void btnCancelClick();
    void MoveTo(int where); // 처음, 이전, 다음, 마지막: 0..3
    // The tests run when the focus leaves a field or Enter is pressed in the barcode.
    bool CheckItemName();
    bool CheckSubItemName();
    void CheckBarcode();

    QLineEdit* eBarcode;
    QLineEdit* eAlias;
    QListWidget* ListBox2;
    QLineEdit* eItemName;
    QLineEdit* eSubItemName;
    QLineEdit* eShortName;
    QLineEdit* eStockUnit;
    QLineEdit* ePurchasePrice;
    QLineEdit* eWholesalePrice;
    QLineEdit* eRetailPrice;
    QLineEdit* eOptimalStock;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndNew2;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;

public slots:
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    // The keys of every field, as one table.
    void buildKeys();
    void buildLists();
    void loadRow();
    void prepareNew();
    void setModified(bool modified);
    void updateButtons();
    void showHeader();
    void refreshSuggestions();
    QPushButton* defaultButton() const;
    TItemFields fieldsFromBoxes() const;
    // The row as the boxes showed it when loaded or last saved: a save writes only what differs.
    TItemFields m_shown;
    // The row a new specification continues from: the one just saved or shown, wherever the
    // list's view stands after the save (0: the list's current row).
    int64_t m_specOf = 0;
    int specBaseRow() const;

    TMasterTable& m_table;
    Mode m_mode = Mode::Edit;
    bool m_modified = false;
    bool m_saved = false;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_asking = false;
    int m_includeTax = 2;
    int64_t m_id = 0;
    QString m_loadedCode;
    QString m_loadedName;
    QString m_codePrefix;
    QStringList m_codes;
    QStringList m_names;
    QStringList m_specs;
};

inline const QString kItemEditorTitle = QStringLiteral("상품 등록정보");
inline const QString kItemCaption = QStringLiteral("상품정보");
inline const QString kNewItemHeader = QStringLiteral("새 상품");
inline const QString kSameItemName = QStringLiteral("같은 이름의 품목이 이미 존재합니다. 계속 하시겠습니까?");
inline const QString kSameSpecName = QStringLiteral("같은 이름의 규격이 이미 존재합니다. 계속 하시겠습니까?");
inline const QString kSameBarcode = QStringLiteral("중복된 바코드입니다.");
inline const QString kSameItemSave = QStringLiteral("이미 같은 이름의 상품이 등록되어 있습니다. 저장하시겠습니까?");
inline const QString kItemRenamed =
    QStringLiteral("품목명이 변경되었습니다.\r해당 품목에 포함되는 모든 상품의 품목명을 함께 변경하시겠습니까?");
inline const QString kItemNotFound = QStringLiteral("상품을 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다.");
// The products whose bills of materials lose the items deleted (the deletion takes them out),
// the first ten named under the heading; empty without products.
inline QString ProductsLosingPartsText(const QString& heading, const QStringList& products)
{
    constexpr qsizetype kNamed = 10;
    if (products.isEmpty())
        return {};
    QString bills = heading + u'\r';
    for (const QString& p : products.mid(0, kNamed))
        bills += QStringLiteral("  ") + p + u'\r';
    if (products.size() > kNamed)
        bills += QStringLiteral("  외 %1개\r").arg(products.size() - kNamed);
    return bills + u'\r';
}
inline QString ItemDeleteQuestion(const QString& text, const QStringList& products = {})
{
    return QStringLiteral("상품 ") + text + QStringLiteral(" 을(를) 삭제합니다.\r") +
           QStringLiteral("거래가 있는 상품을 삭제하면, 이전 거래에 영향을 미칠 수 있습니다.\r\r") +
           ProductsLosingPartsText(QStringLiteral("이 상품은 다음 상품의 구성품목에서도 빠집니다."), products) +
           QStringLiteral("정말 삭제하시겠습니까?");
}
