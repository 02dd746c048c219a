#pragma once

#include "reports/common/ReportRowStore.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The grid model of every report: the rows of a row store in the order the total pass made.
// Texts are formatted when the grid asks for them; total rows carry the report colours and
// their kind under kRowKindRole; headers carry the field names under kFieldNameRole.
class ReportModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ReportModel(QObject* parent = nullptr);

    // Takes a built store and its rows in order, in one model reset.
    void SetRows(std::shared_ptr<ReportRowStore> store, std::vector<uint32_t> order);
    // Only the order changed (total rows rebuilt); one model reset.
    void SetOrder(std::vector<uint32_t> order);
    // No rows; the columns stay.
    void ClearRows();
    void SetColumns(const std::vector<ReportColumn>& columns);

    ReportRowStore* Store() const { return m_store.get(); }
    const std::vector<uint32_t>& Order() const { return m_order; }
    // The store row behind a grid row, or -1.
    int StoreRow(int gridRow) const;

    // Rows painted in the total colours (by default the total kinds).
    std::function<bool(ReportRowKind)> PaintAsTotal;
    // Group totals take the shade colour (GroupTotalRowColor) instead.
    bool ShadeGroupTotals = false;
    // Data rows painted in the total colour's background (bands of rows), read from the row.
    std::function<bool(const ReportRowStore& store, int row)> Tinted;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A cell as the grid shows it.
    QString DisplayText(int gridRow, int column) const;

private:
    std::vector<ReportColumn> m_columns;
    QStringList m_captions;
    std::shared_ptr<ReportRowStore> m_store;
    std::vector<uint32_t> m_order;
};
