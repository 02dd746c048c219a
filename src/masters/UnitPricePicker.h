#pragma once

#include "masters/PriceRules.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "단가선택": the unit prices a line may take (see UnitPriceRows).
class TfrmSelectUnitPrice : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectUnitPrice(QWidget* parent = nullptr);

    // Fills the list and puts the cursor on the first row.
    void SetRows(std::vector<TUnitPriceRow> rows);
    const std::vector<TUnitPriceRow>& Rows() const { return m_rows; }
    // The row under the cursor, or -1.
    int CurrentRow() const;

    QLabel* lblPrompt;
    QTableView* PriceView;
    QStandardItemModel* PriceTable;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<TUnitPriceRow> m_rows;
};

// "사용자정의 단가": the name of a price type of the user's own.
class TfrmNewPriceType : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewPriceType(QWidget* parent = nullptr);

    QLineEdit* ePriceType;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// True when the user chose a row: priceType and price hold the choice ("(사용자정의)" asks for
// the name and gives price 0). False on Cancel or an empty name, with both left as they were.
bool SelectUnitPrice(int64_t busiPartId, int64_t itemId, QString& priceType, Money& price);
// The name typed after OK (whole, however long); empty after Cancel.
void AskNewPriceType(QString& name);

inline const QString kSelectUnitPriceCaption = QStringLiteral("단가선택");
inline const QString kSelectUnitPricePrompt = QStringLiteral("적용할 단가를 선택하세요.");
inline const QString kNewPriceTypeCaption = QStringLiteral("사용자정의 단가");
inline const QString kNewPriceTypePrompt = QStringLiteral("새로운 단가 이름을 입력하세요.");
