#pragma once

#include "taxdocs/rules/TaxBillFromSales.h"

#include <QDialog>

#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

// The modal window in which a tax bill is typed, or built from chosen sales of one partner.
class TfrmTaxBillEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTaxBillEditor(QWidget* parent = nullptr);

    void InitNewTaxBill();
    // Raises AppError for an unknown id.
    void LoadTaxBill(int64_t id);
    // True when the bill was stored; a failure is shown and the window keeps every entry.
    bool SaveTaxBill();
    void LoadSaleList();
    // A bill from sales shows the lines and totals its sales give by the one rule of
    // ShownTaxBillFromSales; the sale list is read first where the rule needs it.
    void BuildItemLines();

    int64_t TaxBillId = 0;
    const TTaxBillLines& Lines() const { return m_lines; }
    const std::vector<TTaxBillSale>& Sales() const { return m_sales; }
    int PubType() const;

    QTabWidget* PageControl1;
    QDateEdit* ePublished;
    QLineEdit* eTaxBillNo0;
    QLineEdit* eTaxBillNo1;
    QButtonGroup* ePubType;
    QButtonGroup* ePaymentType;
    QLineEdit* eCustomer;
    QToolButton* btnFindCustomer;
    QLineEdit* eRORN;
    QLineEdit* eRName;
    QLineEdit* eROwner;
    QLineEdit* eRAddress1;
    QLineEdit* eRAddress2;
    QLineEdit* eRBusinessType;
    QLineEdit* eRBusinessItem;
    QDateEdit* eSaleDate1;
    QDateEdit* eSaleDate2;
    QComboBox* eTaxType1;
    QComboBox* eTaxType2;
    QLabel* lblSelectAll;
    QLabel* lblSelectNone;
    QLabel* lblGetSaleList;
    QListWidget* eSaleList;
    QLabel* lblTaxType;
    QComboBox* eTaxType;
    QLabel* lblItemType;
    QComboBox* eItemType;
    QLabel* Label26;
    QTableWidget* eItem;
    QLabel* lblSupplyPrice;
    QLabel* lblTax;
    QLabel* lblTotalPrice;
    QPlainTextEdit* eRemark;
    QPushButton* btnSaveNew;
    QPushButton* btnSave;
    QPushButton* btnCancel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildSettingsTab();
    QWidget* buildReceiverTab();
    QWidget* buildSalesTab();
    QWidget* buildContentTab();

    void showNextTaxBillNo();
    void setNumber(const QString& number);
    void applyPubType();
    void findCustomer();
    void pageChanged(int index);
    void taxType1Changed();
    void taxType2Changed();
    std::vector<TTaxBillSale> readSales() const;
    void showSales(std::vector<TTaxBillSale> sales);
    // After a save refused for a sale changed elsewhere: the list as stored now.
    void reloadSaleListAfterRefusal();
    void saleChecked(QListWidgetItem* item);
    void cellCommitted(QTableWidgetItem* item);
    // A typed bill's totals are its lines' sums, shown after every change of its lines.
    void sumTypedLines();
    void itemKeyEnter();
    void taxTypeChanged();
    void showTotals(const TTaxBillLines& lines);
    void showLines(const TTaxBillLines& lines);
    void readGrid();
    void writeGrid(const TTaxBillLines& lines);
    void clearItems();
    // The partner box typed over lets the chosen partner go at the first edit: its sales are no longer
    // what the box shows. The receiver's data stay as they are, and the same partner chosen again
    // leaves them so.
    void customerTyped();
    TTaxBillFromSalesChoice choice() const;
    void save(bool andNew);
    TTaxBill billFromWindow() const;

    TTaxBillLines m_lines;
    // What the one rule last put in the lines of a bill from sales (the user may type over a cell).
    TTaxBillLines m_ruleLines;
    std::vector<TTaxBillSale> m_sales;
    int64_t m_customerId = 0;
    int64_t m_receiverOf = 0; // the partner whose data the receiver's boxes were filled with
    QString m_customerShortName;
    bool m_saleListStale = true;
    // The bill as read or last saved (none for a new one), and what it covers, read with the list.
    std::optional<TTaxBill> m_stored;
    std::vector<TTaxBillCoveredSale> m_cover;
    // The digits proposed for a new bill: left as they are, the save takes the next free number.
    QString m_proposedNo;
    // The stored bill's revision this window's copy was read (or last saved) with.
    int64_t m_revision = 0;
    bool m_loading = false;
};

// The editor for a new bill; the id of the bill last saved by "저장후닫기", else 0.
int64_t NewTaxBill(QWidget* parent = nullptr);
// The editor for an existing bill; its id.
int64_t EditTaxBill(int64_t id, QWidget* parent = nullptr);
