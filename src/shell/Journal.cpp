/*
 * Builds the SQL for one day's vouchers, loads the rows through SQLite and offers them as a
 * sortable table model. An index into the kind names becomes a transaction type in the statement,
 * and kinds the user has no right to are excluded there. LoadJournalRows reads the result by
 * column position. JournalModel keeps the rows themselves in sorted order, so a model row number
 * is an index into m_rows. The field names in JournalColumns link a clicked title to its
 * comparison in SortJournalRows.
 */
#include "shell/Journal.h"

#include "data/Common.h"
#include "data/DeletedRows.h"
#include "data/ModelRoles.h"
#include "data/Rights.h"

#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// Runs parallel to JournalKindNames from its second entry on; a kind added or moved in one list
// needs the same change in the other and in the range check of JournalKindOfIndex.
const int kKinds[] = {10, 20, 30, 40, 50, 70};

int compareText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

template <typename T> int compareValue(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

const QStringList& JournalKindNames()
{
    static const QStringList names = {QStringLiteral("모든 거래"),   QStringLiteral("상품판매(매출)"),
                                      QStringLiteral("상품구매(매입)"), QStringLiteral("외상대 수금"),
                                      QStringLiteral("외상대 지급"),   QStringLiteral("기타 입출금"),
                                      QStringLiteral("조립/생산")};
    return names;
}

// Index 0, the entry for all kinds, and any index out of range give 0, which JournalStatement
// takes as no restriction. Index 4 gives kKinds[3], which is 40, and index 6 gives 70.
int JournalKindOfIndex(int index)
{
    return index >= 1 && index <= 6 ? kKinds[index - 1] : 0;
}

// The left joins keep a voucher in the list even when its partner, employee or account row is
// missing. For type 50 the name shown is that of the account reached through inout, not the
// general type name. LoadJournalRows reads the select list by position, 0 for pkid to 9 for
// inchargegone, so a change of order here must be made there too.
TSQLStatement JournalStatement(const QDate& date, int kindIndex, const std::function<bool(int)>& lacksRight)
{
    TSQLStatement sql;
    sql.Add(QStringLiteral("select"))
        .Add(QStringLiteral("  t.pkid, t.busipartid, %1 as busipartname, t.inchargeid, %2 as inchargename,")
                 .arg(StoredNameWhereGone("b", "shortname", "t.busipartname"),
                      StoredNameWhereGone("e", "fullname", "t.inchargename")))
        .Add(QStringLiteral("  t.transacttype, case when t.transacttype=50 then g.name else tt.trstypename end as trstypename,"
                            " t.amount, t.remark, e.pkid is null as inchargegone"))
        .Add(QStringLiteral("from"))
        .Add(QStringLiteral("  ((((transactlog t"))
        .Add(QStringLiteral("left join trstype tt on tt.trstype=t.transacttype)"))
        .Add(QStringLiteral("left join busipart b on b.pkid=t.busipartid)"))
        .Add(QStringLiteral("left join employee e on e.pkid=t.inchargeid)"))
        .Add(QStringLiteral("left join inout f on f.transactid=t.pkid)"))
        .Add(QStringLiteral("left join inoutaccount g on g.pkid=f.inoutaccountid"))
        .Add(QStringLiteral("where"))
        .Add(QStringLiteral("    t.entered = :trsdate:"));
    sql.SetString(QStringLiteral("trsdate"), DateToYmdStr(date));
    const int kind = JournalKindOfIndex(kindIndex);
    if (kind > 0) {
        sql.Add(QStringLiteral("  and")).Add(QStringLiteral("    t.transacttype = :trstype:"));
        sql.SetInt64(QStringLiteral("trstype"), kind);
    }
    // Each excluded kind gets a placeholder of its own, such as trstypeex20. Choosing kind 20
    // without the right to it yields both "= 20" and "<> 20", hence no rows. An empty lacksRight
    // excludes nothing.
    for (int k : kKinds) {
        if (lacksRight && lacksRight(k)) {
            const QString name = QStringLiteral("trstypeex%1").arg(k);
            sql.Add(QStringLiteral("  and")).Add(QStringLiteral("    t.transacttype <> :%1:").arg(name));
            sql.SetInt64(name, k);
        }
    }
    return sql;
}

namespace {

// The text is fetched before its byte count, so that the count refers to the UTF-8 form. SQL NULL
// becomes a null QString.
QString columnText(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(st, column)) : QString();
}

// Names that repeat on every other row are decoded once per key they follow from through the
// statement's joins: an employee's by its id, a voucher kind's by its number.
class NameCache
{
public:
    // The first text seen for a key is returned for every later row with that key, so use it only
    // where the key alone determines the text.
    QString get(int64_t key, sqlite3_stmt* st, int column)
    {
        const auto it = m_names.constFind(key);
        if (it != m_names.constEnd())
            return *it;
        return *m_names.insert(key, columnText(st, column));
    }

private:
    QHash<int64_t, QString> m_names;
};

// Names with no key of their own in the row (an income or expense account's, or the name a
// voucher stored for an employee deleted since) by their bytes.
class TextCache
{
public:
    QString get(sqlite3_stmt* st, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
        if (!text)
            return QString();
        const int bytes = sqlite3_column_bytes(st, column);
        for (const auto& [raw, decoded] : m_entries)
            if (raw.size() == bytes && std::memcmp(raw.constData(), text, size_t(bytes)) == 0)
                return decoded;
        QString decoded = QString::fromUtf8(text, bytes);
        // The scan above is linear, so the list stops growing at 64 entries; texts beyond that are
        // still decoded correctly, just anew for each row.
        if (m_entries.size() < 64)
            m_entries.emplace_back(QByteArray(text, bytes), decoded);
        return decoded;
    }

private:
    std::vector<std::pair<QByteArray, QString>> m_entries;
};

// Integers are converted directly, which avoids the rounding a detour through double could bring.
// NULL counts as a default Money, and other storage types are read as double.
Money columnMoney(sqlite3_stmt* st, int column)
{
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER: return Money::fromInt(sqlite3_column_int64(st, column));
    case SQLITE_NULL: return Money();
    default: return Money::fromDouble(sqlite3_column_double(st, column));
    }
}

} // namespace

std::vector<JournalRow> LoadJournalRows(const QDate& date, int kindIndex)
{
    // Read straight from the statement: the day's list is what the user waits for after
    // every save.
    PreparedStatement statement = PrepareStatement(
        DBConnection(), JournalStatement(date, kindIndex, [](int kind) { return NoPermission(kind, true); }));
    sqlite3_stmt* st = statement.handle();
    // Employees and kinds need separate caches because an employee id may equal a kind number. All
    // four caches last for one load, so a renamed employee shows correctly at the next one.
    NameCache employees, kinds;
    TextCache accounts, storedEmployees;
    std::vector<JournalRow> rows;
    rows.reserve(1024);
    while (statement.Step()) {
        JournalRow& r = rows.emplace_back();
        r.PKId = sqlite3_column_int64(st, 0);
        r.BusiPartId = sqlite3_column_int64(st, 1);
        r.BusiPartName = columnText(st, 2);
        r.InChargeId = sqlite3_column_int64(st, 3);
        // The id of an employee deleted since names no row: each voucher shows what it stored.
        r.InChargeName = sqlite3_column_int(st, 9) ? storedEmployees.get(st, 4) : employees.get(r.InChargeId, st, 4);
        r.TransactType = sqlite3_column_int(st, 5);
        // Type 50 covers many accounts, so caching its name by type number would give every such
        // row the name of the first account. TransactType has to be filled before this line.
        r.TrsTypeName = r.TransactType == 50 ? accounts.get(st, 6) : kinds.get(r.TransactType, st, 6);
        r.Amount = columnMoney(st, 7);
        r.Remark = columnText(st, 8);
    }
    return rows;
}

// The order must match the column numbers in JournalModel::data, and each field name must be one
// SortJournalRows knows, or a click on that title sorts by voucher number.
const std::vector<JournalColumn>& JournalColumns()
{
    static const std::vector<JournalColumn> columns = {
        {QStringLiteral("전표번호"), QStringLiteral("pkid"), 71},
        {QStringLiteral("거래처명"), QStringLiteral("busipartname"), 157},
        {QStringLiteral("담당자명"), QStringLiteral("inchargename"), 92},
        {QStringLiteral("거래구분"), QStringLiteral("trstypename"), 107},
        {QStringLiteral("금액"), QStringLiteral("amount"), 104},
        {QStringLiteral("메모사항"), QStringLiteral("remark"), 262},
    };
    return columns;
}

namespace {

// key compares two rows and returns a negative, zero or positive number. Descending order tests c
// > 0 instead of reversing the result, so equal rows still count as equal and keep their present
// order in both directions.
template <typename Key> void sortBy(std::vector<JournalRow>& rows, bool descending, Key key)
{
    const auto less = [&](const JournalRow& a, const JournalRow& b) {
        const int c = key(a, b);
        return descending ? c > 0 : c < 0;
    };
    // A reload mostly finds the rows already in order (the statement reads them by id).
    if (std::is_sorted(rows.begin(), rows.end(), less))
        return;
    std::stable_sort(rows.begin(), rows.end(), less);
}

} // namespace

// Amounts and ids compare as numbers, texts without case. A field that matches no name falls
// through to the voucher number. Rows with equal values keep the order they had: sorting by amount
// after voucher number leaves equal amounts in voucher order.
void SortJournalRows(std::vector<JournalRow>& rows, const QString& field, bool descending)
{
    using R = const JournalRow&;
    if (field == QLatin1String("busipartname"))
        sortBy(rows, descending, [](R a, R b) { return compareText(a.BusiPartName, b.BusiPartName); });
    else if (field == QLatin1String("inchargename"))
        sortBy(rows, descending, [](R a, R b) { return compareText(a.InChargeName, b.InChargeName); });
    else if (field == QLatin1String("trstypename"))
        sortBy(rows, descending, [](R a, R b) { return compareText(a.TrsTypeName, b.TrsTypeName); });
    else if (field == QLatin1String("amount"))
        sortBy(rows, descending, [](R a, R b) { return compareValue(a.Amount, b.Amount); });
    else if (field == QLatin1String("remark"))
        sortBy(rows, descending, [](R a, R b) { return compareText(a.Remark, b.Remark); });
    else if (field == QLatin1String("transacttype"))
        sortBy(rows, descending, [](R a, R b) { return compareValue(a.TransactType, b.TransactType); });
    else
        sortBy(rows, descending, [](R a, R b) { return compareValue(a.PKId, b.PKId); });
}

// A valid parent means a cell, and cells have no children in a flat table, so the count is 0
// there.
int JournalModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JournalModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(JournalColumns().size());
}

QVariant JournalModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const JournalRow& r = m_rows[size_t(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 0 || index.column() == 4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                          : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return QString::number(r.PKId);
    case 1: return r.BusiPartName;
    case 2: return r.InChargeName;
    case 3: return r.TrsTypeName;
    case 4: return FormatAmount(r.Amount, 0);
    case 5: return r.Remark;
    default: return {};
    }
}

// Besides the title, kFieldNameRole gives out the field name, so a caller can identify a column
// without relying on its translated text or position.
QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(JournalColumns().size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return JournalColumns()[size_t(section)].title;
    if (role == kFieldNameRole)
        return JournalColumns()[size_t(section)].field;
    return {};
}

// The sort chosen earlier is applied to the new rows, so a reload keeps the user's order; the
// first load falls back to ascending pkid. Sorting happens inside the reset, so views never see
// the unsorted rows.
void JournalModel::SetRows(std::vector<JournalRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    if (m_sortField.isEmpty()) {
        m_sortField = QStringLiteral("pkid");
        m_descending = false;
    }
    SortJournalRows(m_rows, m_sortField, m_descending);
    endResetModel();
}

// The sort field and direction survive, so the next SetRows uses them again.
void JournalModel::Clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

// Searches linearly and gives the row in the current sort order, or -1 when the id is not listed.
// The result goes stale with the next sort or load.
int JournalModel::RowOfId(int64_t id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].PKId == id)
            return int(i);
    return -1;
}

// A new column starts ascending, and another click on the same one flips the direction: clicking
// the amount title twice after a load by pkid gives ascending, then descending amounts.
void JournalModel::ClickTitle(int column)
{
    if (column < 0 || column >= int(JournalColumns().size()))
        return;
    const QString field = JournalColumns()[size_t(column)].field;
    if (field != m_sortField) {
        m_sortField = field;
        m_descending = false;
    } else {
        m_descending = !m_descending;
    }
    ApplySort();
}

// A model reset makes views drop their selection and current index, so a caller that wants to stay
// on a voucher must remember its id and look it up again with RowOfId.
void JournalModel::ApplySort()
{
    beginResetModel();
    SortJournalRows(m_rows, m_sortField, m_descending);
    endResetModel();
}
