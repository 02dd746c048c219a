#pragma once

#include <QWidget>

#include <cstdint>

class QLabel;
class QStatusBar;
class QTableView;
class ReportModel;

// "상품별 최종매출 내역": for one customer, the last sale line of every item it bought.
class TfrmLastSaleOfItems : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLastSaleOfItems(QWidget* parent = nullptr);

    // Reads the customer's name and rows.
    void Open(int64_t customerId);

    int64_t CustomerId = 0;
    QWidget* Panel1;
    QLabel* lblCustomer;
    QTableView* DataView;
    ReportModel* Data;
    QStatusBar* StatusBar;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void loadLayout();
    bool m_layoutLoaded = false;
};

// Opens another window for the customer, modeless. Checks no right.
TfrmLastSaleOfItems* ShowLastSaleOfItems(int64_t customerId);

inline const QString kLastSaleOfItemsCaption = QStringLiteral("상품별 최종매출 내역");
inline const QString kLastSaleOfItemsSection = QStringLiteral("상품별최종매출내역");
