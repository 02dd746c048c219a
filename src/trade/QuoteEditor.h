#pragma once

#include "trade/rules/Quotes.h"

#include <QDialog>
#include <QString>

class QAction;
class QBoxLayout;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// "견적서": a quotation's header, conditions, memo and lines. It stores the quotation itself (on
// "저장" and before printing), so a failed store leaves the window open with every entry.
class TfrmQuoteEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQuoteEditor(const TQuote& quote, QWidget* parent = nullptr);

    // The quotation as the window holds it (controls read back).
    TQuote Quote();
    // Stores the quotation; on failure the user is told and false comes back.
    bool Store();
    // "저장": stores and closes.
    void Save();
    // "견적서 인쇄": asks, stores and shows the printed form.
    void PrintQuote();
    // The lines: the line dialog on a new or the selected line, deleting, renumbering, moving
    // and the remark. Each shows the lines and totals again.
    void AppendItem();
    void ModifyItem();
    void DeleteItem();
    void Renumber();
    void MoveItem(int delta);
    void EditRemark();
    // The VAT handling picker (then every line split again), the customer and phrase pickers.
    void SelectTaxType();
    void SelectCustomer();
    void SelectPhrase(QLineEdit* edit, const QString& caption, const QString& code);
    int CurrentLine() const;

    QLabel* lTransactId;
    QDateEdit* eEntered;
    QLineEdit* eCustomer;
    QToolButton* btnCustomer;
    QLineEdit* eCustomerAtte;
    QLineEdit* eTaxType;
    QToolButton* btnTaxType;
    QLineEdit* eQuoteValidity;
    QLineEdit* ePayCondition;
    QLineEdit* eDeliveryDate;
    QLineEdit* eDeliveryPlace;
    QLineEdit* eQuoteCondition;
    QToolButton* btnQuoteValidity;
    QToolButton* btnPayCondition;
    QToolButton* btnDeliveryDate;
    QToolButton* btnDeliveryPlace;
    QToolButton* btnQuoteCondition;
    QPlainTextEdit* eRemark;
    QTableWidget* ItemView;
    QLabel* eSupplyPrice;
    QLabel* eTax;
    QLabel* eAmount;
    QLabel* lblAppendItem;
    QLabel* lblModifyItem;
    QLabel* lblDeleteItem;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label16;
    QMenu* PopupMenu1;
    QAction* N1;
    QPushButton* btnSave;
    QPushButton* btnCancel;

private:
    // The window's sections, top to bottom.
    void buildHeader(QBoxLayout* top);
    void buildFields(QBoxLayout* top);
    void buildPartyFields(QGridLayout* grid);
    void buildTermFields(QGridLayout* grid);
    void buildLines(QBoxLayout* top);
    void buildTotals(QBoxLayout* top);
    void buildLineMenu();
    // The quotation into the fields, lines and totals.
    void showQuote();
    void wire();
    void wirePhraseButtons();
    // The keys of the header fields and the grid, as one table.
    void buildKeys();
    void showLines(int current = -1);
    void showTotals();

    TQuote m_quote;
    int64_t m_customerId = 0;
    int m_taxType = 1;
};

// "견적": one line of the editor's list: the item with the customer's last price, quantity and
// unit price; "저장후추가" writes and starts a new line.
class TfrmQuoteItemEditor : public QDialog
{
    Q_OBJECT
public:
    // index -1: new lines; otherwise the line to change.
    TfrmQuoteItemEditor(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, int index,
                        QWidget* parent = nullptr);

    void SelectItem();
    void SelectUnitPrice();
    // Writes the line into the list; false (and nothing written) when a figure is no number.
    bool WriteLine();
    int Index() const { return m_index; }

    QLabel* lblHeader;
    QLineEdit* eItem;
    QToolButton* btnItem;
    QLineEdit* eSubItem;
    QLabel* lblStockUnit;
    QLineEdit* eQuantity;
    QLineEdit* eUnitPrice;
    QToolButton* btnUnitPrice;
    QPushButton* btnSaveAndNew;
    QPushButton* btnSaveAndClose;
    QPushButton* btnCancel;

private:
    void startNew();

    int64_t m_customerId;
    int m_taxType;
    std::vector<TQuoteLine>& m_lines;
    int m_index;
    int64_t m_itemId = 0;
};

// The entry points, each behind right 210101. NewQuote/EditQuote: true when stored.
bool NewQuote(QWidget* parent = nullptr);
bool EditQuote(const QString& quoteNo, QWidget* parent = nullptr);
bool DeleteQuote(const QString& quoteNo, QWidget* parent = nullptr);
// The line dialog on the lines: a new line, or the line at index; true when something was written.
bool NewQuoteItem(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, QWidget* parent = nullptr);
bool EditQuoteItem(int64_t customerId, int taxType, std::vector<TQuoteLine>& lines, int index,
                   QWidget* parent = nullptr);

inline constexpr int kQuoteEntryRight = 210101;
inline constexpr int kQuoteListRight = 210102;
inline const QString kQuotePrintQuestion =
    QStringLiteral("견적서를 발행하기 전에 변경된 내용을 저장해야 합니다. 지금 저장하시겠습니까?");
inline const QString kQuoteNumberError = QStringLiteral("숫자가 정확하게 입력되지 않았습니다.");
