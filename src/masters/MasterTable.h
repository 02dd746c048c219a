#pragma once

#include "data/Database.h"
#include "data/LargeArray.h"
#include "data/ValueRows.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// What a master table reads and where it writes.
struct TMasterTableSpec
{
    QString Table;  // the table rows are written to ("BusiPart")
    // Reads every row; its first table is the master table, its columns include "pkid".
    // Looked-up columns come from joins ("left join employee e on e.pkid = b.inchargeid").
    QString Select;
    QString KeyExpr = QStringLiteral("pkid"); // the key as a where clause of Select names it ("b.pkid")
    QStringList LookupFields;                 // columns of Select that are not the table's own
    QHash<QString, QString> Labels;           // field (lower case) -> display label
    // Amount fields written through the amount rounding. A save compares such a field with what
    // the window showed before rounding it, so a field its user did not touch is never written,
    // whatever fraction the stored value has and whatever the rounding option says now.
    QStringList RoundedFields;
};

class TMasterTable;

// A row test for the list filter; rows are indexes into the whole table.
using TRowPredicate = std::function<bool(const TMasterTable& table, int row)>;
// Column values of a posted row, by field name.
using TFieldValues = QVariantHash;

// The whole of one master table held in memory, as the list shows it and the master editors
// work on it: every row read once, a filter and a sort order over them (the view), a current
// row in the view, and writes with bound statements that update the rows in place, so the list
// shows an editor's change at once. Rows are written one transaction per post or delete, with
// whatever else belongs to the change (name copies into vouchers, carry-over rows).
class TMasterTable : public QObject
{
    Q_OBJECT
public:
    explicit TMasterTable(TMasterTableSpec spec, QObject* parent = nullptr);
    ~TMasterTable() override;

    const TMasterTableSpec& Spec() const { return m_spec; }

    // Reads every row (raises DbError); the current row becomes the first of the view.
    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    // Reads every row again, keeping the current row's id where it still exists.
    void Refresh();
    // Reads these rows again after a save changed them besides its own row (a rename carried to
    // the namesakes), as a save reads its own; rows gone meanwhile leave the list, and every
    // other open table of the same master reads them too.
    void RefreshRows(const std::vector<int64_t>& ids);

    int FieldCount() const { return int(m_fields.size()); }
    QString FieldName(int field) const { return m_fields[size_t(field)]; }
    int FieldIndex(const QString& name) const; // -1 when unknown (case ignored)
    QString FieldLabel(int field) const;
    // True for the table's REAL columns (amounts, prices, quantities).
    bool IsAmountField(int field) const;
    bool IsLookupField(int field) const;

    // Every row of the table, filter or not, in table (key) order.
    int RowCount() const { return int(m_rows.size()); }
    QVariant Value(int row, int field) const { return m_store.Value(m_rows[size_t(row)].slot, field); }
    QVariant Value(int row, const QString& field) const;
    // The field's text as Value().toString() gives it, without making a string when it is held
    // as text (only a number is written into `scratch`).
    QStringView TextView(int row, int field, QString& scratch) const
    {
        return m_store.TextView(m_rows[size_t(row)].slot, field, scratch);
    }
    QString Text(int row, const QString& field) const { return Value(row, field).toString(); }
    int64_t RowId(int row) const;
    int RowOfId(int64_t id) const; // -1 when not held

    // The view: rows that pass the filter, in the sort order.
    void SetFilter(TRowPredicate predicate); // an empty predicate switches it off
    bool IsFiltered() const { return bool(m_filter); }
    // A field name (lower case) and direction; an empty field gives table order.
    void SetSort(const QString& field, bool descending);
    const QString& SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }
    int Count() const { return int(m_view.size()); }
    int ViewRow(int index) const { return m_view[size_t(index)]; }
    int IndexOfRow(int row) const; // -1 when the row is filtered out
    bool IsEmpty() const { return m_view.empty(); }

    // The current row of the view (-1 while the view is empty).
    int CurrentIndex() const { return m_current; }
    void SetCurrentIndex(int index);
    // Makes the row with that id current; false when it is not in the view.
    bool Locate(int64_t id);
    int CurrentRow() const { return m_current < 0 ? -1 : m_view[size_t(m_current)]; }
    int64_t CurrentId() const;
    QVariant CurrentValue(const QString& field) const;
    void First();
    void Prior();
    void Next();
    void Last();
    // An editor's move (0 first, 1 prior, 2 next, 3 last) from the row it showed, which stood at
    // fromIndex of the view before a save: a save that took the row out of the view (renamed out
    // of the filter) leaves prior and next where it stood, not at the top.
    void MoveFrom(int64_t fromId, int fromIndex, int where);
    bool IsFirst() const { return m_current <= 0; }
    bool IsLast() const { return m_current < 0 || m_current == Count() - 1; }

    // Writes a row: id 0 inserts the given fields; any other id updates only the fields whose
    // value differs from `shown` (what the window showed of the row when it loaded or last saved
    // it), over the row as stored, so a field another workstation changed meanwhile and this
    // window did not keeps its stored value; values and shown are in the form the window holds
    // them, and the spec's rounded fields are rounded only as they are written. A row gone
    // meanwhile is told, never made again.
    // Looked-up fields are never written. alsoInTransaction runs inside the same transaction
    // with the row's id. The row is read back after the commit and becomes current, and every
    // other open table of the same master reads it too; on any failure nothing is written, the
    // rows stay as they were and the error is raised.
    int64_t Post(int64_t id, const TFieldValues& values, const TFieldValues& shown,
                 const std::function<void(int64_t id)>& alsoInTransaction = {});
    // Deletes the row with that id the same way; the next row becomes current.
    void Delete(int64_t id, const std::function<void()>& alsoInTransaction = {});
    // The keys of the view's rows but those keep names (system rows), in view order.
    std::vector<int64_t> ShownIds(const TRowPredicate& keep = {}) const;
    // Deletes every row of the view in one transaction, but those keep names; also runs once in
    // that transaction with all their keys. Returns how many.
    int DeleteAllShown(const std::function<void(const std::vector<int64_t>& ids)>& also = {},
                       const TRowPredicate& keep = {});

signals:
    // The view changed as a whole (open, refresh, filter, sort, insert, delete).
    void viewReset();
    void rowChanged(int index);
    void currentChanged(int index);
    void rowInserted(int64_t id);
    void rowDeleted(int64_t id);

private:
    // A row of the table: its key and where its values are held.
    struct Row
    {
        int64_t id;
        int slot;
    };
    // Reads the rows of the statement (all of them in key order, or those `where` names) into
    // `into`, which is made for the statement's columns when it has none yet.
    using Rows = LargeArray<Row>;
    Rows readRows(const QString& where, const SqlValue& id, TValueRows& into);
    // Rows of this master written through another table: read again, or taken in when new.
    void takeWrittenRows(const std::vector<int64_t>& ids);
    // Hands the rows this table wrote to the other open tables of the same master.
    void announceWritten(const std::vector<int64_t>& ids);
    bool sameValue(int field, const QVariant& a, const QVariant& b) const;
    // The fields of values that differ from what the window showed.
    TFieldValues changedFields(const TFieldValues& values, const TFieldValues& shown) const;
    void rebuildView(int64_t keepId);
    void sortView(int field);

    TMasterTableSpec m_spec;
    std::vector<QString> m_fields;
    std::vector<char> m_amount;
    std::vector<char> m_lookup;
    int m_keyField = -1;
    // Every value read, rows written since included; m_rows names the rows the table holds now.
    TValueRows m_store;
    Rows m_rows;
    LargeArray<int> m_view;
    TRowPredicate m_filter;
    QString m_sortField;
    bool m_sortDescending = false;
    int m_current = -1;
    bool m_open = false;
};

// The code and name lists of the editors: a column's non-empty texts, and a list sorted
// without regard to case with the entries that differ only in case dropped.
QStringList ColumnTexts(const TMasterTable& t, const QString& field);
QStringList SortedUnique(QStringList values);
// A table of an opener's own, opened and on the row with that id (0: where it opens);
// nothing when the id is gone.
std::unique_ptr<TMasterTable> OpenMasterTableAt(const TMasterTableSpec& spec, int64_t id);
// The code prefix for the next suggestions: the code's leading characters up to its first digit.
QString TakeCodePrefix(const QString& code);

// The grid's model over a master table's view: one column per field, captions from the
// labels, field names under kFieldNameRole, amounts in the display format.
class TMasterTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TMasterTableModel(TMasterTable* table, QObject* parent = nullptr);

    TMasterTable* Table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The layout store sets the column titles.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    TMasterTable* m_table;
    QHash<int, QString> m_captions;
};
