/*
 * Shows a row store through Qt's table model interface. A view asks by grid row; StoreRow turns
 * that into a store row through m_order, and the cell, its kind and its colours are then read from
 * the shared store by that number. SetColumns comes first, since it drops the store and the order;
 * SetRows then brings both, and SetOrder replaces the order alone. These changes run inside a
 * model reset, so that views drop what they held of the old rows.
 */
#include "reports/common/ReportModel.h"

#include "reports/common/ReportDescription.h"
#include "shell/common/GridLayout.h"
#include "shell/common/ReportColours.h"

#include <QBrush>

ReportModel::ReportModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The colours come with the settings; a report opened before them still paints its totals.
    if (!TotalRowColor.isValid())
        LoadReportColours();
    // Only a default: the member is public and a report may put its own test here or empty it,
    // which is why data() checks it before each call.
    PaintAsTotal = [](ReportRowKind kind) { return IsTotalRowKind(int(kind)); };
}

void ReportModel::SetColumns(const std::vector<ReportColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_captions.clear();
    for (const ReportColumn& c : m_columns)
        m_captions << c.Field;
    // The old rows were laid out for the old columns, so they go in the same reset; data() would
    // otherwise read them by the wrong column numbers.
    m_store.reset();
    m_order.clear();
    endResetModel();
}

void ReportModel::SetRows(std::shared_ptr<ReportRowStore> store, std::vector<uint32_t> order)
{
    beginResetModel();
    m_store = std::move(store);
    m_order = std::move(order);
    endResetModel();
}

void ReportModel::SetOrder(std::vector<uint32_t> order)
{
    beginResetModel();
    m_order = std::move(order);
    endResetModel();
}

void ReportModel::ClearRows()
{
    beginResetModel();
    m_store.reset();
    m_order.clear();
    endResetModel();
}

// Entries of m_order are passed on as they are, so they must be rows of the current store. With
// m_order {4, 0, 2}, grid row 1 gives 0 and grid row 3 gives -1.
int ReportModel::StoreRow(int gridRow) const
{
    if (gridRow < 0 || size_t(gridRow) >= m_order.size())
        return -1;
    return int(m_order[size_t(gridRow)]);
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ReportModel::DisplayText(int gridRow, int column) const
{
    const int row = StoreRow(gridRow);
    return row < 0 || !m_store ? QString() : CellText(*m_store, row, column);
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = StoreRow(index.row());
    if (row < 0 || !m_store)
        return {};
    const int column = index.column();
    const ReportColumn& c = m_columns[size_t(column)];
    switch (role) {
    case Qt::DisplayRole: return DisplayText(index.row(), column);
    case Qt::EditRole:
        // Int() and GetMoney() read a null as zero, so it is told apart here and handed out as an
        // empty value.
        if (m_store->IsNull(row, column))
            return QVariant();
        if (c.Type == ColumnType::Integer)
            return QVariant::fromValue<qlonglong>(m_store->Int(row, column));
        if (c.Type == ColumnType::Money)
            return m_store->GetMoney(row, column).toDouble();
        return m_store->Text(row, column);
    case Qt::TextAlignmentRole:
        if (c.Align)
            return int(c.Align | Qt::AlignVCenter);
        return int((c.IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Asked before PaintAsTotal, so the shade wins for a group total that PaintAsTotal also
        // accepts.
        if (ShadeGroupTotals && m_store->Kind(row) == ReportRowKind::GroupTotal)
            return QBrush(GroupTotalRowColor);
        if (PaintAsTotal && PaintAsTotal(m_store->Kind(row)))
            return QBrush(TotalRowColor);
        if (Tinted && m_store->Kind(row) == ReportRowKind::Data && Tinted(*m_store, row))
            return QBrush(TotalRowColor);
        return {};
    case Qt::ForegroundRole:
        // The column's own tone goes before the total colour and is asked for rows of any kind;
        // Plain leaves the switch and falls to the total test below.
        if (c.Tone) {
            switch (c.Tone(*m_store, row)) {
            case CellTone::Blue: return QBrush(Qt::blue);
            case CellTone::Red: return QBrush(Qt::red);
            case CellTone::Plain: break;
            }
        }
        if (PaintAsTotal && PaintAsTotal(m_store->Kind(row)))
            return QBrush(TotalRowFontColor);
        return {};
    case kRowKindRole: return int(m_store->Kind(row));
    default: return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole: return m_captions.value(section);
    case kFieldNameRole: return m_columns[size_t(section)].Field;
    case Qt::TextAlignmentRole:
        return int((m_columns[size_t(section)].IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    default: return {};
    }
}

bool ReportModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Qt's own default role for this call is EditRole, so both roles set the caption. The field
    // name stays as it was, and kFieldNameRole still identifies a renamed column.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    m_captions[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
