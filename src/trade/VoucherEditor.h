#pragma once

#include "vouchers/VoucherWindow.h"
#include "trade/rules/VoucherDocument.h"
#include "trade/rules/SaleLines.h"
#include "trade/rules/VoucherPanels.h"

#include "masters/Pickers.h"

#include <QAbstractTableModel>
#include <QKeySequence>
#include <QDate>
#include <QWidget>

#include <memory>

class QAction;
class QBoxLayout;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QEvent;
class QHBoxLayout;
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
    // The field name of the kind column ("SaleType", "PurchaseType"), as the layout finds it.
    void SetTypeField(const QString& field) { m_typeField = field; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const TVoucherDocument* m_doc = nullptr;
    std::vector<int> m_rows;
    QString m_typeField = QStringLiteral("SaleType");
};

// What a kind's editor says; what it does is the kind's traits row.
struct TVoucherEditorTexts : TVoucherWindowTexts
{
    QString LinesCaption;
    QString LineNoun;       // "매출품목": the line actions' captions
    QString LineMenuNoun;   // "매출상품": the grid menu's entries
    QString CostCaption;    // "제비용(+):"
    QString TotalCaption;   // "매출액:"
    QString TaxPrompt;
    QString CashQuestion;   // asked by the save when something is unpaid
    QString LineTypeField;  // "SaleType": the kind column's field in the layout
    QString LastCaption;    // "최종매출: ": the item panel's last trade
    QString NoPartnerMessage;
    // The sale's own parts: price adjustment, statement and tax-invoice links, the credit and
    // stock alarms, several selected lines, the option that hides the cost.
    bool SaleFeatures = false;
    // The related menu; target 0 is the partner's last items.
    struct RelatedEntry
    {
        QString Caption;
        int Target;
        bool Partner, Item;
    };
    std::vector<RelatedEntry> Related;
};

// A voucher window with item lines: the tax fields, barcodes, lines, totals, partner and item
// panels around the shared voucher window parts. The kinds' editors are this window with their
// texts and their line editors; the rules live in the document.
class TVoucherEditor : public TVoucherWindow
{
    Q_OBJECT
public:
    explicit TVoucherEditor(int kind);
    ~TVoucherEditor() override;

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

    // The partner came from the default partner of barcode sales, not from the user: scans keep
    // the no-partner price kind until a partner barcode is read.
    bool DefaultPartnerUsed = false;

    QLineEdit* eTaxType;
    QToolButton* btnFindTaxType;
    QLineEdit* eTaxRate;
    QLineEdit* eBpBarcode;
    QLineEdit* eItemBarcode;
    QTableView* SaleItemView;
    TVoucherLineModel* Lines;
    QLabel* lblItemCount;
    QLineEdit* eSaleCost;
    QLineEdit* eCardFee;
    QLabel* lblItemPrice;
    QLabel* lblTax;
    QLabel* lblSum;
    QLabel* lblTotalPrice;
    QLabel* lblCredit;
    QLabel* lblCustomerInfoFax;
    QLabel* lblCustomerInfoTotalDebt;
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
    QLabel* lblPrintInvoice;
    QLabel* lblPrintTaxbill;
    QMenu* PopupMenu3;

    QAction* actSelectTaxType;
    QAction* actNewSaleItem;
    QAction* actEditSaleItem;
    QAction* actDeleteSaleItem;
    QAction* actPrintInvoice;
    QAction* actPrintTaxbill;
    QAction* actAdjustPrice;

protected:
    // The kind's line editor on a line (-1: a new one); true when it wrote the line.
    virtual bool editLine(int lineIndex);
    // A scanned item barcode; true when a line was added.
    virtual bool scanItem(const QString& barcode);
    // The price adjustment of the sale.
    virtual void adjustPrices() {}
    // The partner's last items ("상품별 최종매출 내역" and its purchase twin).
    virtual void showLastOfItems(int64_t partnerId);
    // Where the focus goes after opening: 0 the partner barcode, 1 the item barcode.
    virtual int autoFocusOption() const;

    const TVoucherEditorTexts& texts() const { return m_texts; }
    // The alarms a line or settlement change runs.
    void checkCreditLimit();
    void checkStock();

    void showLoaded() override;
    void shown() override;
    void showKindHeader() override;
    void showNewDocument() override;
    void showTotals() override;
    void showCustomerInfo() override;
    void choosePartner(const TBusiPartRecord& partner) override;
    Money offeredSettlement() const override;
    void settlementsEdited() override;
    bool readyToSave() override;
    void showSaved() override;
    void closeEvent(QCloseEvent* event) override;

private:
    TVoucherEditor(int kind, TVoucherEditorTexts texts);
    void buildWindow();
    // The window's sections, top to bottom.
    void buildBarcodeBand(QBoxLayout* top);
    void buildHeaderFields(QBoxLayout* top);
    void buildLines(QBoxLayout* middle);
    void buildTotals(QBoxLayout* payBox);
    void buildPanels(QBoxLayout* top);
    // A panel of caption and value pairs, two pairs a row.
    QGroupBox* infoPanel(const QString& title, const std::vector<std::pair<QString, QLabel*>>& rows, const char* name);
    void buildBottom(QBoxLayout* top);
    // A kind without the sale's own parts shows none of their links and actions.
    void hideSaleFeatures();
    void wireFields();
    void buildKeys();
    void buildActions();
    void buildRelatedMenu();
    void showDocument();
    void showSettlements();
    void showItemInfo();
    void updateLineLinks();
    void selectTaxType();
    // A tax rate that is no number is refused with a message, the focus back in the field.
    bool checkTaxRate();
    // The typed rate, discount or cost taken into the document.
    void takeTaxRate();
    void takeDiscount();
    void takeSaleCost();
    // The discount and cost fields show the amounts the document holds.
    void showAmounts();
    void partnerBarcode();
    void itemBarcode();
    void deleteLine();
    void openRelated(int targetId, bool withPartner, bool withItem);

    TVoucherEditorTexts m_texts;
    TItemInfoCache m_itemInfos;
};

inline const QString kBadTaxRateMessage = QStringLiteral("부가세율이 정확하게 입력되지 않았습니다.");
