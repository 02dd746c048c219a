#pragma once

#include "trade/rules/SaleLines.h"

#include "data/BLL.h"

#include <QDialog>

#include <array>

class QAction;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// What the line editor says on the document's side (sale or purchase).
struct TLineEditorTexts
{
    QString Caption, NewTitle, ItemQuestion, ItemBox, QuantityQuestion, PriceQuestion, KindQuestion, LastCaption,
        PickerPrompt, NoItem, NoPartner, LastOfItems;
    int HelpContext;
    bool Purchase;
};
const TLineEditorTexts& LineEditorTexts(const TVoucherDocument& doc);

// How the line editor starts beyond the line it opens on.
struct TSaleLineStart
{
    bool FocusUnitPrice = false; // a scanned line without a last price
    // Opened from a scanned code: the code is searched as the item (one match taken silently,
    // several shown in the picker), and the line is priced by this kind.
    QString Barcode;
    QString BarcodePriceType;
};

// "매출전표": one item line of the voucher entered or changed. The dialog writes into the
// document at once (each "저장후추가" and each move that saves), so a later cancel does not undo
// what was written. The line's factors, quantities and VAT are the document's; the dialog
// supplies the item, the quantity, the unit price with its kind and the sale kind.
class TfrmSaleItemEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmSaleItemEditor(TVoucherDocument& doc, QWidget* parent = nullptr);

    void InitNewLine();
    void LoadLine(int index);
    // The picker on eItem's text (always shown, or only for several matches).
    void SelectItemByText(bool alwaysShow);
    // Writes the line into the document; false (with a message) when no item is chosen.
    bool SaveLine();
    // 0 first, 1 prior, 2 next, 3 last live line, asking to save a changed line first.
    void MoveTo(int where);
    void StartFromBarcode(const QString& barcode, const QString& priceType);

    bool Written() const { return m_written; }
    bool Modified() const { return m_modified; }
    int LineIndex() const { return m_index; }

    QLabel* lblHeader;
    QLineEdit* eItem;
    QToolButton* btnFindItem;
    QLineEdit* eSubItem;
    QLineEdit* eShortName;
    QLineEdit* eQuantity;
    QLabel* lblStockUnit;
    QLineEdit* eUnitPrice;
    QToolButton* btnFindUnitPrice;
    QLineEdit* eSaleType;
    QToolButton* btnFindSaleType;
    QListWidget* ListBox1;
    QFrame* ItemInfoPanel;
    QLabel* ItemInfoLastSale;
    QLabel* ItemInfoLastPriceType;
    QLabel* ItemInfoLastPrice;
    QLabel* ItemInfoOnHand;
    QLabel* ItemInfoOptimalStock;
    QLabel* ItemInfoUnitStockValue;
    QLabel* lblUnitStockValue;
    QLabel* lblNavFirst;
    QLabel* lblNavPrior;
    QLabel* lblNavNext;
    QLabel* lblNavLast;
    QLabel* lblRelated;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;
    QAction* actSaveAndClose;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The dialog's sections, top to bottom, then the wiring of its buttons and edits.
    void buildHeader(QBoxLayout* top);
    void buildFields(QBoxLayout* body);
    void buildItemInfo(QBoxLayout* body);
    void buildButtons(QBoxLayout* top);
    void wireButtons();
    void wireEdits();
    void startLine(int index, const TVoucherLine& line);
    void showLineTitle();
    void showTitle();
    void forgetItem();
    void showEdits();
    void showItemInfo();
    void takeItem(const TItemRecord& item);
    void findUnitPrice();
    void toggleKindList();
    void takeKindFromList();
    void hideKindList();
    void relatedMenu();
    bool keyInEdit(QLineEdit* edit, QKeyEvent* key);
    void setEditText(QLineEdit* edit, const QString& text);

    TVoucherDocument& m_doc;
    const TLineEditorTexts& m_texts;
    std::array<QAction*, 4> m_moves{};
    int m_index = -1;    // the line in the document; -1 for a line not written yet
    TVoucherLine m_line; // what the edits hold
    QString m_itemName, m_subItemName, m_shortName; // of the chosen item, for the Enter rule
    bool m_itemChosen = false;
    bool m_priceStale = false; // the item was just chosen: its last price is the unit price
    bool m_modified = false;
    bool m_saved = false;
    bool m_written = false;
    bool m_loading = false;
    QString m_barcodePriceType;
    TItemRecord m_item; // the chosen item's list prices
    TItemFigures m_figures;
};

// Opens the editor on the line at index, or on a new line for −1; true when the document
// changed. The sale's and the purchase's line editor: the side of the document gives the
// factors, the texts, the last price proposed and the kinds offered.
bool EditSaleLine(QWidget* parent, TVoucherDocument& doc, int index, const TSaleLineStart& start = {});
// After the shared delete question: a new line goes, a stored one is marked deleted. True when
// the line was deleted.
bool DeleteSaleLine(QWidget* parent, TVoucherDocument& doc, int index);

inline const QString kSaleLineCaption = QStringLiteral("매출전표");
inline const QString kSaleLineNoItem = QStringLiteral("매출할 상품이 입력되지 않았습니다.");
inline const QString kSaleLineNewTitle = QStringLiteral("새 매출상품");
inline const QString kNoTradeYet = QStringLiteral("(거래없음)");
inline const QString kNoCustomerChosen = QStringLiteral("매출처가 지정되지 않았습니다");
