#pragma once

#include "trade/rules/VoucherDocument.h"
#include "trade/rules/SaleLines.h"
#include "trade/rules/VoucherPanels.h"

#include "masters/Pickers.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QWidget>

#include <memory>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

// The grid model over a voucher's live lines (deleted ones are hidden until the save).
class TVoucherLineModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TVoucherLineModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void SetDocument(const TVoucherDocument* doc);
    // After any change of the lines.
    void Refresh();
    // The index in the document's lines of a grid row; -1 for none.
    int LineIndex(int row) const;
    int RowOfLine(int lineIndex) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TVoucherDocument* m_doc = nullptr;
    std::vector<int> m_rows;
};

// What a kind's editor says; what it does is the kind's traits row.
struct TVoucherEditorTexts
{
    QString Title;          // window title and the caption of its questions ("매출전표")
    QString Header;         // the text on the title band ("상품판매")
    QString DateCaption;
    QString PartnerCaption;
    QString EmployeeCaption;
    QString LinesCaption;
    QString LineNoun;       // "매출품목": the line actions' captions
    QString LineMenuNoun;   // "매출상품": the grid menu's entries
    QString CostCaption;    // "제비용(+):"
    QString TotalCaption;   // "매출액:"
    QString PartnerPrompt;
    PickerFilter PartnerFilter;
    QString EmployeePrompt;
    QString TaxPrompt;
    QString CashQuestion;   // asked by the save when something is unpaid
};

// A voucher window: header, item lines, settlement lines, totals, partner and item panels, over
// one voucher document. The kinds' editors are this window with their texts and their line
// editors; the rules live in the document.
class TVoucherEditor : public QWidget
{
    Q_OBJECT
public:
    TVoucherEditor(int kind, TVoucherEditorTexts texts);
    ~TVoucherEditor() override;

    // Loads the voucher (0: a new one dated `date`, today when invalid) and shows the window.
    // Raises when a stored voucher cannot be read.
    void Open(int64_t transactId, const QDate& date);
    // The save of the whole voucher. On failure the user is told and the window keeps every
    // entry; true when the voucher was stored.
    bool SaveSlip();
    // Saves and starts a new voucher on the saved date.
    bool SaveAndNew();

    TVoucherDocument& Document() { return *m_doc; }
    const TPartnerInfo& PartnerInfo() const { return m_partner; }
    TItemInfoCache& ItemInfos() { return m_itemInfos; }
    // After the lines or settlements were changed from outside the window's own actions (a line
    // editor, a scan): the views, the totals and the alarms.
    void LinesChanged(int currentLine = -1);
    void SettlementsChanged();
    // Chooses the partner as the picker does; marks = false leaves the stored lines unchanged
    // in the window's view of why the partner changed (a partner barcode).
    void SetPartner(const TBusiPartRecord& partner);
    // The line current in the grid, as an index into the document's lines; -1 for none.
    int CurrentLine() const;

    bool Changed = false;
    bool CloseWithoutAsking = false;
    QDate DefaultDate;
    // The partner came from the default partner of barcode sales, not from the user: scans keep
    // the no-partner price kind until a partner barcode is read.
    bool DefaultPartnerUsed = false;

    QDateEdit* eTransactDate;
    QLineEdit* eCustomer;
    QToolButton* btnFindCustomer;
    QLineEdit* eInCharge;
    QToolButton* btnFindInCharge;
    QLineEdit* eTaxType;
    QToolButton* btnFindTaxType;
    QLineEdit* eTaxRate;
    QLineEdit* eBpBarcode;
    QLineEdit* eItemBarcode;
    QLabel* lblTransactId;
    QTableView* SaleItemView;
    TVoucherLineModel* Lines;
    QLabel* lblItemCount;
    QListWidget* ePayment;
    QLineEdit* eDiscount;
    QLineEdit* eSaleCost;
    QLineEdit* eCardFee;
    QLabel* lblItemPrice;
    QLabel* lblTax;
    QLabel* lblSum;
    QLabel* lblTotalPrice;
    QLabel* lblPayment;
    QLabel* lblCredit;
    QLabel* lblCustomerInfoPhone;
    QLabel* lblCustomerInfoFax;
    QLabel* lblCustomerInfoLastTransact;
    QLabel* lblCustomerInfoTotalCredit;
    QLabel* lblCustomerInfoTotalDebt;
    QLabel* lblCustomerInfoCreditLimit;
    QLabel* ItemInfoLastSale;
    QLabel* ItemInfoLastPrice;
    QLabel* ItemInfoOnHand;
    QLabel* ItemInfoOptimalStock;
    QLabel* ItemInfoUnitStockValue;
    QLabel* lblItemCostCaption;
    QLabel* lblAppendItem;
    QLabel* lblModifyItem;
    QLabel* lblDeleteItem;
    QLabel* lblAdjustPrice;
    QLabel* lblCash;
    QLabel* lblBank;
    QLabel* lblNote;
    QLabel* lblCard;
    QLabel* Label35;
    QLabel* lblPrintInvoice;
    QLabel* lblPrintTaxbill;
    QLabel* lblRelated;
    QPushButton* btnSaveNew;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QMenu* PopupMenu3;

    QAction* actSelectCustomer;
    QAction* actSelectInCharge;
    QAction* actSelectTaxType;
    QAction* actNewSaleItem;
    QAction* actEditSaleItem;
    QAction* actDeleteSaleItem;
    QAction* actAppendCash;
    QAction* actAppendBank;
    QAction* actAppendNote;
    QAction* actAppendCard;
    QAction* actModifyPayment;
    QAction* actDeletePayment;
    QAction* actSaveAndClose;
    QAction* actEditMemo;
    QAction* actPrintInvoice;
    QAction* actPrintTaxbill;
    QAction* actAdjustPrice;

protected:
    // The kind's line editor on a line (-1: a new one); true when it wrote the line.
    virtual bool editLine(int lineIndex);
    // A scanned item barcode; true when a line was added.
    virtual bool scanItem(const QString& barcode);
    // The settlement dialogs; true when the user confirmed.
    virtual bool newSettlement(int kind, Money proposed);
    virtual bool editSettlement(int64_t key);
    virtual void editMemo() {}
    virtual void adjustPrices() {}

    const TVoucherEditorTexts& texts() const { return m_texts; }
    // The alarms a line or settlement change runs.
    void checkCreditLimit();
    void checkStock();

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildWindow();
    void buildActions();
    void buildRelatedMenu();
    void showDocument();
    void showHeader();
    void showSettlements();
    void showTotals();
    void showCustomerInfo();
    void showItemInfo();
    void updateLineLinks();
    void selectCustomer();
    void selectInCharge();
    void selectTaxType();
    bool applyTaxRate();
    void applyDiscount();
    void applySaleCost();
    void partnerBarcode();
    void itemBarcode();
    void deleteLine();
    void appendSettlement(int kind);
    void modifySettlement();
    void deleteSettlement();
    int64_t selectedSettlement() const;
    void openRelated(int targetId, bool withPartner, bool withItem);

    int m_kind;
    TVoucherEditorTexts m_texts;
    std::unique_ptr<TVoucherDocument> m_doc;
    TPartnerInfo m_partner;
    TItemInfoCache m_itemInfos;
    int64_t m_customerTag = 0;
    int64_t m_inChargeTag = 0;
    bool m_loading = false;
};

inline const QString kBadTaxRateMessage = QStringLiteral("부가세율이 정확하게 입력되지 않았습니다.");
