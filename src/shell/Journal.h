#pragma once

#include "data/Dbacc.h"
#include "data/Money.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Today's journal: the vouchers entered on one date, optionally of one kind, without the kinds
// the user has no right to.

struct JournalRow
{
    int64_t PKId = 0;
    int64_t BusiPartId = 0;
    QString BusiPartName;
    int64_t InChargeId = 0;
    QString InChargeName;
    int TransactType = 0;
    QString TrsTypeName;
    Money Amount;
    QString Remark;
};

// The kind filter's entries; index 0 is every kind, 1..6 the kinds 10, 20, 30, 40, 50, 70.
const QStringList& JournalKindNames();
// The voucher kind of a filter index; 0 for "모든 거래" or an index outside the list.
int JournalKindOfIndex(int index);

// The journal's statement for a date and filter index; kinds whose right the test reports
// missing are left out.
TSQLStatement JournalStatement(const QDate& date, int kindIndex, const std::function<bool(int kind)>& lacksRight);
// Runs it on the shared connection, testing the rights silently.
std::vector<JournalRow> LoadJournalRows(const QDate& date, int kindIndex);

// The grid's columns: title, field (lower case), width.
struct JournalColumn
{
    QString title;
    QString field;
    int width;
};
const std::vector<JournalColumn>& JournalColumns();

// Sorts by a field name (lower case) of the columns, or "pkid"/"transacttype"; equal keys keep
// their order.
void SortJournalRows(std::vector<JournalRow>& rows, const QString& field, bool descending);

// The journal grid's rows, kept in the current sort.
class JournalModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetRows(std::vector<JournalRow> rows);
    void Clear();
    const std::vector<JournalRow>& Rows() const { return m_rows; }
    // The row of a voucher id, or -1.
    int RowOfId(int64_t id) const;

    // Title click: another column sorts ascending, the same column flips the direction.
    void ClickTitle(int column);
    void ApplySort();
    const QString& SortField() const { return m_sortField; }
    bool SortDescending() const { return m_descending; }

private:
    std::vector<JournalRow> m_rows;
    QString m_sortField = QStringLiteral("pkid");
    bool m_descending = false;
};
