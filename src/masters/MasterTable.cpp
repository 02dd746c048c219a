/*
 * Keeps every row of one master table in memory and shows it through a filtered, sorted view with
 * a current position. A full read fills a value store. m_rows pairs each key with its slot in that
 * store, m_view lists the row numbers that pass the filter in display order, and the current
 * position is an index into m_view. Writes run in a database transaction first; only then are the
 * held rows changed, the view rebuilt, the signals sent and the other open tables of the same
 * master told to reread the keys. The first read also fixes the field list, so a table must be
 * opened before it can post. The model at the end turns the table's signals into grid updates.
 */
#include "masters/MasterTable.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/LargeArray.h"
#include "data/ModelRoles.h"
#include "data/Schema.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <bit>
#include <mutex>

namespace {

// The tables open in this process, so that a row one of them writes reaches the others of the
// same master: a list shows what an editor saved, whichever way the editor was opened.
std::mutex g_tablesMutex;
// Plain pointers that own nothing: the constructor enters a table and the destructor takes it out,
// both under g_tablesMutex.
std::vector<TMasterTable*> g_tables;

} // namespace

TMasterTable::TMasterTable(TMasterTableSpec spec, QObject* parent) : QObject(parent), m_spec(std::move(spec))
{
    const std::lock_guard lock(g_tablesMutex);
    g_tables.push_back(this);
}

TMasterTable::~TMasterTable()
{
    const std::lock_guard lock(g_tablesMutex);
    std::erase(g_tables, this);
}

void TMasterTable::announceWritten(const std::vector<int64_t>& ids)
{
    // The tables are collected under the lock and called after it is released. takeWrittenRows
    // emits signals, and a slot that made or destroyed a table would need the same non-recursive
    // mutex and wait forever.
    std::vector<TMasterTable*> others;
    {
        // Tables of another thread are left out because their rows are changed and their signals
        // emitted directly here, with no lock on the rows themselves.
        const std::lock_guard lock(g_tablesMutex);
        for (TMasterTable* t : g_tables)
            if (t != this && t->thread() == thread() && t->m_open &&
                t->m_spec.Table.compare(m_spec.Table, Qt::CaseInsensitive) == 0)
                others.push_back(t);
    }
    for (TMasterTable* t : others)
        t->takeWrittenRows(ids);
}

// Appends the rows read to "into" and returns only those, each as its key and slot. An empty
// "where" reads the whole table in key order; otherwise "id" is bound, which may be a single key
// or a JSON list of keys.
TMasterTable::Rows TMasterTable::readRows(const QString& where, const SqlValue& id, TValueRows& into)
{
    TSQLStatement sql(m_spec.Select);
    if (!where.isEmpty()) {
        sql.Add(where);
        sql.Set(QStringLiteral("id"), id);
    } else {
        sql.Add(QStringLiteral("order by %1").arg(m_spec.KeyExpr));
    }
    DataSet ds = OpenDataSet(sql);
    // The field names and their kinds are worked out on the first read and kept, so the statement
    // must give the same columns in the same order every time.
    if (m_fields.empty()) {
        const TableDef* def = FindTable(m_spec.Table);
        for (int i = 0; i < ds.FieldCount(); ++i) {
            const QString name = ds.FieldName(i);
            m_fields.push_back(name);
            bool amount = false;
            bool own = false;
            if (def)
                for (const ColumnDef& c : def->columns)
                    if (c.name.compare(name, Qt::CaseInsensitive) == 0) {
                        own = true;
                        amount = c.type == ColumnType::Real;
                    }
            // A column that the table's own definition lacks, such as a joined name, counts as a
            // lookup, and so does one the spec lists. Post leaves lookup columns out of what it
            // writes.
            const bool lookup = !own || m_spec.LookupFields.contains(name, Qt::CaseInsensitive);
            m_amount.push_back(amount ? 1 : 0);
            m_lookup.push_back(lookup ? 1 : 0);
            if (name.compare(QStringLiteral("pkid"), Qt::CaseInsensitive) == 0 && m_keyField < 0)
                m_keyField = i;
        }
        if (m_keyField < 0)
            throw AppError(QStringLiteral("%1: pkid 열이 없습니다.").arg(m_spec.Table));
    }
    const int n = int(m_fields.size());
    // A store of another width, such as the fresh one Open passes, is replaced by an empty one
    // with the right number of columns.
    if (into.Columns() != n)
        into = TValueRows(n);
    // Slots before this one belong to rows read earlier. When a row is reread its new values take
    // a new slot and the old slot stays unused until a full read replaces the store.
    const int first = into.Slots();
    for (; !ds.Eof(); ds.Next())
        into.Append(ds);
    // Made once the rows are read, at its size: growing it row by row would take fresh memory
    // again and again.
    Rows out;
    out.reserve(size_t(into.Slots() - first));
    for (int slot = first; slot < into.Slots(); ++slot)
        out.push_back({into.Kind(slot, m_keyField) == DataSet::Stored::Integer
                           ? into.IntegerAt(slot, m_keyField)
                           : into.Value(slot, m_keyField).toLongLong(),
                       slot});
    return out;
}

void TMasterTable::Open()
{
    // Read aside: a failed read leaves the rows held as they were.
    TValueRows store;
    // readRows can throw; nothing of the table's rows or view has been touched until it returns.
    Rows rows = readRows(QString(), SqlValue(), store);
    m_store = std::move(store);
    m_rows = std::move(rows);
    m_open = true;
    m_current = -1;
    rebuildView(0);
    if (!m_view.empty())
        m_current = 0;
    emit viewReset();
    emit currentChanged(m_current);
}

void TMasterTable::Close()
{
    // The field list, the filter and the sort order are kept, so the next Open shows the rows in
    // the same way.
    m_rows.clear();
    m_store = TValueRows();
    m_view.clear();
    m_current = -1;
    m_open = false;
    emit viewReset();
}

void TMasterTable::Refresh()
{
    // The key is taken before the rows are replaced, because it is found through the old view and
    // row numbers. If that row is gone or filtered out afterwards, rebuildView falls back to the
    // first one shown.
    const int64_t keep = CurrentId();
    TValueRows store;
    Rows rows = readRows(QString(), SqlValue(), store);
    m_store = std::move(store);
    m_rows = std::move(rows);
    m_open = true;
    rebuildView(keep);
    emit viewReset();
    emit currentChanged(m_current);
}

void TMasterTable::RefreshRows(const std::vector<int64_t>& ids)
{
    takeWrittenRows(ids);
    announceWritten(ids);
}

void TMasterTable::takeWrittenRows(const std::vector<int64_t>& ids)
{
    if (ids.empty() || !m_open)
        return;
    const int64_t keep = CurrentId();
    // The keys go in as one bound list, so the statement's text stays the same for any rows.
    const Rows fresh =
        readRows(QStringLiteral("where %1 in (select value from json_each(:id:))").arg(m_spec.KeyExpr),
                 SqlValue(JsonIdArray(ids)), m_store);
    // Starts with every key asked for and loses each one that is read back. What is left no longer
    // comes from the select and is dropped from the held rows: for keys 5 and 9 with only 5
    // returned, 5 is replaced and 9 is erased.
    QSet<int64_t> gone(ids.begin(), ids.end());
    for (const Row& row : fresh) {
        gone.remove(row.id);
        if (const int at = RowOfId(row.id); at >= 0) {
            m_rows[size_t(at)] = row;
        } else {
            // Held in key order, as a full read gives them.
            const auto place = std::lower_bound(m_rows.begin(), m_rows.end(), row.id,
                                                [](const Row& r, int64_t v) { return r.id < v; });
            m_rows.insert(place, row);
        }
    }
    for (int64_t id : gone)
        if (const int at = RowOfId(id); at >= 0)
            m_rows.erase(m_rows.begin() + at);
    // The inserts and erases above shift row numbers, which makes the old view's entries wrong;
    // one rebuild serves all the keys.
    rebuildView(keep);
    emit viewReset();
    emit currentChanged(m_current);
}

int TMasterTable::FieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QString TMasterTable::FieldLabel(int field) const
{
    const QString name = m_fields[size_t(field)];
    // Labels are looked up by the lower-case field name; a field without a label shows its own
    // name.
    return m_spec.Labels.value(name.toLower(), name);
}

bool TMasterTable::IsAmountField(int field) const
{
    return m_amount[size_t(field)] != 0;
}

bool TMasterTable::IsLookupField(int field) const
{
    return m_lookup[size_t(field)] != 0;
}

// The row is a number in the held rows, not a position in the view; ViewRow turns the latter into
// the former. An unknown field gives an invalid QVariant.
QVariant TMasterTable::Value(int row, const QString& field) const
{
    const int f = FieldIndex(field);
    return f < 0 ? QVariant() : Value(row, f);
}

int64_t TMasterTable::RowId(int row) const
{
    return m_rows[size_t(row)].id;
}

int TMasterTable::RowOfId(int64_t id) const
{
    // Rows are held in key order: new keys are larger than every earlier one.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), id, [](const Row& r, int64_t v) { return r.id < v; });
    if (it != m_rows.end() && it->id == id)
        return int(it - m_rows.begin());
    // Reached when the binary search misses. It still finds a row that stands out of key order, at
    // the price of a full scan for each key that is not held.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (RowId(int(i)) == id)
            return int(i);
    return -1;
}

void TMasterTable::SetFilter(TRowPredicate predicate)
{
    // The current row is remembered by key, since its position changes with the filter. An empty
    // predicate shows all rows.
    const int64_t keep = CurrentId();
    m_filter = std::move(predicate);
    rebuildView(keep);
    emit viewReset();
    emit currentChanged(m_current);
}

void TMasterTable::SetSort(const QString& field, bool descending)
{
    // The view is kept in its order through every change: the same order again changes nothing.
    if (m_open && field.compare(m_sortField, Qt::CaseInsensitive) == 0 && descending == m_sortDescending)
        return;
    const int64_t keep = CurrentId();
    // While the table is closed this only records the order, and Open applies it. An empty or
    // unknown field leaves the rows in the order they are held.
    m_sortField = field.toLower();
    m_sortDescending = descending;
    rebuildView(keep);
    emit viewReset();
    emit currentChanged(m_current);
}

// Gives the position in the view of a held row, or -1 when the filter hides it. The search is
// linear because a sorted view's row numbers are in no useful order.
int TMasterTable::IndexOfRow(int row) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i] == row)
            return int(i);
    return -1;
}

namespace {

bool isAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char16_t asciiFold(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u;
}

// ASCII texts without case, in the order QString::compare(.., Qt::CaseInsensitive) gives them.
int compareAsciiFolded(QStringView a, QStringView b)
{
    // The first differing folded character decides; when one text is the beginning of the other,
    // the shorter comes first, so "AB" is before "abc".
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const int d = int(asciiFold(pa[i])) - int(asciiFold(pb[i]));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

// Filters, sorts and then sets the current position, without any signal: each caller emits
// viewReset and currentChanged once its own state is complete. A keepId of 0 means there is no row
// to hold on to, and the first one shown becomes current.
void TMasterTable::rebuildView(int64_t keepId)
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_filter || m_filter(*this, i))
            m_view.push_back(i);
    const int f = m_sortField.isEmpty() ? -1 : FieldIndex(m_sortField);
    if (f >= 0)
        sortView(f);
    m_current = m_view.empty() ? -1 : 0;
    if (keepId != 0) {
        const int row = RowOfId(keepId);
        const int index = row < 0 ? -1 : IndexOfRow(row);
        if (index >= 0)
            m_current = index;
    }
}

namespace {

// A row in the sort: NULL first, numbers as numbers, texts without case; ties in key order.
struct SortEntry
{
    // A number's value in bits that order as the numbers do; a text's first characters folded as
    // the comparison without case folds them, the first in the highest bits: eight bytes of an
    // all-ASCII sort, else four UTF-16 units. Texts whose prefixes differ compare as those do.
    uint64_t prefix;
    // The row's number in m_rows, from which its slot, its key and its place in numberTexts are
    // found.
    uint32_t row;
    uint8_t kind; // 0 NULL, 1 number, 2 text
    // No prefix: a surrogate among the first four units, which folds with its neighbour.
    bool whole;
};

uint64_t orderedBits(double number)
{
    const auto bits = std::bit_cast<uint64_t>(number == 0 ? 0.0 : number);
    return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

} // namespace

void TMasterTable::sortView(int field)
{
    // A row's entry is made once (its field found once, not per comparison) and small: the
    // entries of a list of tens of thousands of rows stay in memory already written, and most
    // comparisons end at the prefixes. A text is read from the table only where they tie.
    LargeArray<SortEntry> entries;
    entries.reserve(m_view.size());
    bool numbers = false, texts = false, ascii = true;
    QString none;
    // The first pass notes each row's kind and finishes the prefixes of numbers. Text prefixes
    // must wait until it is known whether the column is all ASCII and whether it is mixed.
    for (int row : m_view) {
        const int slot = m_rows[size_t(row)].slot;
        SortEntry e{0, uint32_t(row), 0, false};
        switch (m_store.Kind(slot, field)) {
        case DataSet::Stored::Null: break;
        case DataSet::Stored::Integer:
        case DataSet::Stored::Real:
            e.kind = 1;
            e.prefix = orderedBits(m_store.Number(slot, field));
            numbers = true;
            break;
        case DataSet::Stored::Text:
            e.kind = 2;
            ascii = ascii && isAscii(m_store.TextView(slot, field, none));
            texts = true;
            break;
        }
        entries.push_back(e);
    }
    // One text in the column makes all its numbers compare as text, since a single ordering must
    // cover both kinds. In such a column 10 comes before 9.
    const bool mixed = numbers && texts;
    // Numbers among texts sort by their text, made for them alone, by row.
    std::vector<QString> numberTexts;
    if (mixed) {
        // Sized by the held rows and not by the view, because it is indexed by row number.
        numberTexts.resize(m_rows.size());
        for (const SortEntry& e : entries)
            if (e.kind == 1)
                numberTexts[e.row] = Value(int(e.row), field).toString();
    }
    const auto textOf = [&](const SortEntry& e) {
        return e.kind == 1 ? QStringView(numberTexts[e.row]) : m_store.TextView(m_rows[e.row].slot, field, none);
    };
    // Codes are mostly ASCII: their comparison needs no case tables, and eight characters fit.
    const bool asciiOnly = ascii && !mixed;
    // Codes often begin alike ("ITEM-000…"): an all-ASCII sort takes the eight characters after
    // the beginning every text shares, where they differ.
    qsizetype shared = 0;
    if (asciiOnly) {
        QStringView first;
        bool seen = false;
        for (const SortEntry& e : entries) {
            if (e.kind != 2)
                continue;
            const QStringView text = textOf(e);
            if (!seen) {
                first = text;
                shared = text.size();
                seen = true;
                continue;
            }
            // The shared length can only shrink. "ITEM-0001", "item-0002" and "ITEM-0013" share
            // seven characters after folding, so their prefixes start from "01", "02" and "13".
            qsizetype same = 0;
            const qsizetype n = std::min(shared, text.size());
            while (same < n && asciiFold(first[same]) == asciiFold(text[same]))
                ++same;
            shared = same;
        }
    }
    for (SortEntry& e : entries) {
        // NULLs are decided by kind alone, and the numbers of a purely numeric column already have
        // their final prefix.
        if (e.kind == 0 || (e.kind == 1 && !mixed))
            continue;
        // A number in a mixed column still carries its numeric bits here; they must be cleared
        // before text is OR-ed in.
        e.prefix = 0;
        const QStringView text = textOf(e);
        if (asciiOnly) {
            // No text is shorter than the shared part, so this is not negative. Characters that
            // are missing leave zero bits, which puts "ab" before "abc", as the full comparison
            // does.
            const qsizetype n = std::min<qsizetype>(text.size() - shared, 8);
            for (qsizetype i = 0; i < n; ++i)
                e.prefix |= uint64_t(asciiFold(text[shared + i])) << (56 - 8 * i);
            continue;
        }
        const qsizetype n = std::min<qsizetype>(text.size(), 4);
        // Stops at a surrogate, which marks the entry so that its unfinished prefix is ignored and
        // the full texts are compared.
        for (qsizetype i = 0; i < n && !e.whole; ++i) {
            const QChar ch = text[i];
            e.whole = ch.isSurrogate();
            e.prefix |= uint64_t(ch.toCaseFolded().unicode()) << (48 - 16 * i);
        }
    }
    const bool descending = m_sortDescending;
    // Equal prefixes prove nothing for texts, which may differ further on, so those are compared
    // in full. For a purely numeric column equal prefixes mean equal values, and the key decides.
    const auto less = [&](const SortEntry& x, const SortEntry& y) {
        int c = 0;
        if ((x.kind == 0) != (y.kind == 0))
            c = x.kind == 0 ? -1 : 1;
        else if (x.kind != 0 && ((x.kind == 1 && !mixed) || (x.prefix != y.prefix && !x.whole && !y.whole)))
            c = x.prefix < y.prefix ? -1 : (x.prefix > y.prefix ? 1 : 0);
        else if (x.kind != 0)
            c = asciiOnly ? compareAsciiFolded(textOf(x), textOf(y))
                          : textOf(x).compare(textOf(y), Qt::CaseInsensitive);
        // The direction is applied to the finished result, so NULLs come first when ascending and
        // last when descending.
        if (c != 0)
            return descending ? c > 0 : c < 0;
        // Keys follow the direction too: equal values with keys 3 and 7 show as 3, 7 ascending and
        // 7, 3 descending. Distinct keys leave no two rows equal, so the result does not depend on
        // std::sort, which is not stable.
        const int64_t a = m_rows[x.row].id, b = m_rows[y.row].id;
        return descending ? a > b : a < b;
    };
    // Codes are often given in the order the rows were made: nothing to sort then.
    if (!std::is_sorted(entries.begin(), entries.end(), less))
        std::sort(entries.begin(), entries.end(), less);
    for (size_t i = 0; i < entries.size(); ++i)
        m_view[i] = int(entries[i].row);
}

void TMasterTable::SetCurrentIndex(int index)
{
    // An index beyond either end is clamped, which lets Prior and Next pass one without checking.
    // A call that ends at the same position emits nothing.
    if (m_view.empty())
        index = -1;
    else
        index = std::clamp(index, 0, Count() - 1);
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(m_current);
}

// A key that is not held or is hidden by the filter gives false and leaves the current row as it
// was.
bool TMasterTable::Locate(int64_t id)
{
    const int row = RowOfId(id);
    const int index = row < 0 ? -1 : IndexOfRow(row);
    if (index < 0)
        return false;
    SetCurrentIndex(index);
    return true;
}

// Moves relative to a record that may have left the view since. In that case its successor now
// stands at the old index: with fromIndex 4, next goes to 4 and prior to 3.
void TMasterTable::MoveFrom(int64_t fromId, int fromIndex, int where)
{
    const bool inView = Locate(fromId);
    switch (where) {
    case 0: First(); break;
    case 1: inView ? Prior() : SetCurrentIndex(fromIndex - 1); break;
    case 2: inView ? Next() : SetCurrentIndex(fromIndex); break;
    default: Last(); break;
    }
}

int64_t TMasterTable::CurrentId() const
{
    // With no current row this gives 0, the value that rebuildView takes as nothing to keep.
    return m_current < 0 ? 0 : RowId(CurrentRow());
}

QVariant TMasterTable::CurrentValue(const QString& field) const
{
    return m_current < 0 ? QVariant() : Value(CurrentRow(), field);
}

void TMasterTable::First()
{
    SetCurrentIndex(0);
}

void TMasterTable::Prior()
{
    SetCurrentIndex(m_current - 1);
}

void TMasterTable::Next()
{
    SetCurrentIndex(m_current + 1);
}

void TMasterTable::Last()
{
    SetCurrentIndex(Count() - 1);
}

bool TMasterTable::sameValue(int field, const QVariant& a, const QVariant& b) const
{
    // Amounts are compared as money, so the type of variant that carries them does not matter.
    if (IsAmountField(field))
        return VariantToMoney(a) == VariantToMoney(b);
    const auto text = [](const QVariant& v) {
        // QVariant would turn a bool into "true" or "false", which would not match a column read
        // back as 1 or 0. A null and an empty text both give "" here and count as unchanged.
        return v.typeId() == QMetaType::Bool ? QString::number(v.toBool() ? 1 : 0) : v.toString();
    };
    // A change of letter case is a change.
    return text(a) == text(b);
}

// Leaves out only the fields that are known, were shown and still have the same value. An update
// then names just the changed columns and does not overwrite what someone else saved in the others
// meanwhile.
TFieldValues TMasterTable::changedFields(const TFieldValues& values, const TFieldValues& shown) const
{
    TFieldValues changed;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int f = FieldIndex(it.key());
        // The table takes a field under any spelling of its name.
        auto was = shown.constBegin();
        while (was != shown.constEnd() && was.key().compare(it.key(), Qt::CaseInsensitive) != 0)
            ++was;
        if (f >= 0 && was != shown.constEnd() && sameValue(f, *was, it.value()))
            continue;
        changed.insert(it.key(), it.value());
    }
    return changed;
}

// Inserts when id is 0 and otherwise updates, then returns the key. The changes held in memory
// start after the commit, so a failure in the statement or in alsoInTransaction leaves rows and
// view as they were.
int64_t TMasterTable::Post(int64_t id, const TFieldValues& values, const TFieldValues& shown,
                           const std::function<void(int64_t id)>& alsoInTransaction)
{
    if (m_fields.empty())
        throw AppError(QStringLiteral("%1: 테이블이 열려 있지 않습니다.").arg(m_spec.Table));
    const TFieldValues written = id == 0 ? values : changedFields(values, shown);
    QStringList names;
    TSQLStatement sql;
    int n = 0;
    std::vector<std::pair<QString, SqlValue>> bound;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const int f = FieldIndex(it.key());
        if (f < 0 || f == m_keyField || IsLookupField(f))
            continue;
        // The number goes up only for a column that is really written, so names and bound stay in
        // step and can be paired by position below.
        const QString param = QStringLiteral("v%1").arg(++n);
        names.append(m_fields[size_t(f)]);
        const QVariant& v = it.value();
        SqlValue value;
        // Must come first: the conversions further down would turn a null into a value, for
        // example an empty text.
        if (v.isNull())
            value = std::monostate();
        else if (m_spec.RoundedFields.contains(m_fields[size_t(f)], Qt::CaseInsensitive))
            value = RoundAmount(VariantToMoney(v));
        else if (IsAmountField(f))
            value = VariantToMoney(v);
        else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Bool)
            value = int64_t(v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            value = v.toDouble();
        else
            value = v.toString();
        bound.emplace_back(param, value);
    }
    if (id == 0) {
        if (names.isEmpty()) {
            sql.Add(QStringLiteral("insert into %1 default values").arg(m_spec.Table));
        } else {
            QStringList params;
            for (const auto& b : bound)
                params.append(QStringLiteral(":%1:").arg(b.first));
            sql.Add(QStringLiteral("insert into %1 (%2)").arg(m_spec.Table, names.join(QStringLiteral(", "))));
            sql.Add(QStringLiteral("values (%1)").arg(params.join(QStringLiteral(", "))));
        }
    } else {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets.append(QStringLiteral("%1 = :%2:").arg(names[i], bound[size_t(i)].first));
        // With nothing changed, an assignment without effect keeps the statement valid. Its row
        // count still shows whether the record exists, and alsoInTransaction still runs.
        if (sets.isEmpty())
            sets.append(QStringLiteral("pkid = pkid"));
        sql.Add(QStringLiteral("update %1 set %2").arg(m_spec.Table, sets.join(QStringLiteral(", "))));
        sql.Add(QStringLiteral("where pkid = :id:"));
        sql.SetInt64(QStringLiteral("id"), id);
    }
    for (const auto& b : bound)
        sql.Set(b.first, b.second);

    Database& db = DBConnection();
    int64_t key = id;
    {
        Transaction tr(db);
        if (id == 0) {
            key = ExecInsert(db, sql);
        } else if (ExecSQL(db, sql) == 0) {
            // No row matched the key. The throw comes before the commit and before
            // alsoInTransaction is called.
            throw AppError(QStringLiteral("저장할 자료를 찾을 수 없습니다. 다른 사용자가 삭제하였을 수 있습니다."));
        }
        // Runs after the insert, so that it can be given the key of the new record.
        if (alsoInTransaction)
            alsoInTransaction(key);
        tr.Commit();
    }

    // The row is read back rather than patched from "values": lookup columns, defaults and rounded
    // amounts come as the database now gives them.
    const Rows fresh = readRows(QStringLiteral("where %1 = :id:").arg(m_spec.KeyExpr), SqlValue(key), m_store);
    const int row = RowOfId(key);
    if (fresh.empty()) {
        if (row >= 0)
            m_rows.erase(m_rows.begin() + row);
    } else if (row >= 0) {
        m_rows[size_t(row)] = fresh.front();
    } else {
        m_rows.push_back(fresh.front());
    }
    announceWritten({key});
    if (id == 0) {
        // A new row changes the number of rows, so the view is always rebuilt. It becomes the
        // current row unless the filter hides it.
        rebuildView(key);
        emit rowInserted(key);
        emit viewReset();
        emit currentChanged(m_current);
    } else {
        const int64_t keep = key;
        // A changed value can move the row or hide it, so a filter or sort calls for a rebuild.
        // Without either, one rowChanged is enough and the grid keeps its selection and scroll
        // position.
        const bool sortedOrFiltered = m_filter || !m_sortField.isEmpty();
        if (sortedOrFiltered) {
            rebuildView(keep);
            emit viewReset();
            emit currentChanged(m_current);
        } else if (row >= 0) {
            const int index = IndexOfRow(row);
            if (index >= 0)
                emit rowChanged(index);
        }
    }
    return key;
}

void TMasterTable::Delete(int64_t id, const std::function<void()>& alsoInTransaction)
{
    Database& db = DBConnection();
    {
        Transaction tr(db);
        // Runs while the row still exists, before the delete itself.
        if (alsoInTransaction)
            alsoInTransaction();
        ExecSQL(db, TSQLStatement(QStringLiteral("delete from %1 where pkid = :id:").arg(m_spec.Table))
                        .SetInt64(QStringLiteral("id"), id));
        tr.Commit();
    }
    announceWritten({id});
    const int row = RowOfId(id);
    if (row < 0)
        return;
    // The position must be found before the erase, while the view's row numbers still match the
    // held rows.
    const int index = IndexOfRow(row);
    m_rows.erase(m_rows.begin() + row);
    rebuildView(0);
    // The row that followed the deleted one becomes current. Deleting position 4 leaves position 4
    // current; deleting the last row moves to the new last one.
    if (index >= 0 && !m_view.empty())
        m_current = std::min(index, Count() - 1);
    emit rowDeleted(id);
    emit viewReset();
    emit currentChanged(m_current);
}

// "keep" marks the rows to leave out. The test and the order are those of DeleteAllShown, so with
// the same predicate both cover the same keys.
std::vector<int64_t> TMasterTable::ShownIds(const TRowPredicate& keep) const
{
    std::vector<int64_t> ids;
    ids.reserve(m_view.size());
    for (int row : m_view)
        if (!keep || !keep(*this, row))
            ids.push_back(RowId(row));
    return ids;
}

int TMasterTable::DeleteAllShown(const std::function<void(const std::vector<int64_t>& ids)>& also,
                                 const TRowPredicate& keep)
{
    std::vector<int64_t> ids;
    // One flag for each held row, so that the rows can be removed below in one pass, without
    // looking up every key.
    std::vector<char> gone(m_rows.size(), 0);
    ids.reserve(m_view.size());
    for (int row : m_view)
        if (!keep || !keep(*this, row)) {
            ids.push_back(RowId(row));
            gone[size_t(row)] = 1;
        }
    if (ids.empty())
        return 0;
    Database& db = DBConnection();
    {
        // "also" and all the deletes share one transaction, so an exception in any of them comes
        // before the commit and before the held rows change.
        Transaction tr(db);
        if (also)
            also(ids);
        const TSQLStatement del(QStringLiteral("delete from %1 where pkid = :id:").arg(m_spec.Table));
        for (int64_t id : ids) {
            TSQLStatement one = del;
            one.SetInt64(QStringLiteral("id"), id);
            ExecSQL(db, one);
        }
        tr.Commit();
    }
    // Copying the remaining rows in their order keeps them sorted by key, which RowOfId relies on.
    Rows kept;
    kept.reserve(m_rows.size() - ids.size());
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!gone[i])
            kept.push_back(m_rows[i]);
    m_rows = std::move(kept);
    announceWritten(ids);
    // Comes before this table's own signals, because the view still holds row numbers from before
    // the removal.
    rebuildView(0);
    for (int64_t id : ids)
        emit rowDeleted(id);
    emit viewReset();
    emit currentChanged(m_current);
    return int(ids.size());
}

// The model.

TMasterTableModel::TMasterTableModel(TMasterTable* table, QObject* parent) : QAbstractTableModel(parent), m_table(table)
{
    // A reset makes an attached view drop its selection and its indexes; rowChanged below repaints
    // a single row and keeps them.
    connect(table, &TMasterTable::viewReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(table, &TMasterTable::rowChanged, this, [this](int index) {
        emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
    });
}

int TMasterTableModel::rowCount(const QModelIndex& parent) const
{
    // The model is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : m_table->Count();
}

int TMasterTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table->FieldCount();
}

QVariant TMasterTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table->Count())
        return {};
    const int row = m_table->ViewRow(index.row());
    const int field = index.column();
    const bool amount = m_table->IsAmountField(field);
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant v = m_table->Value(row, field);
        // An amount that is NULL shows as blank, which sets it apart from a stored zero.
        if (amount)
            return v.isNull() ? QString() : FormatAmount(VariantToMoney(v));
        return v.toString();
    }
    case Qt::EditRole: return m_table->Value(row, field);
    case Qt::TextAlignmentRole:
        return amount ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant TMasterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    // A title set through setHeaderData wins over the field's label.
    case Qt::DisplayRole: return m_captions.value(section, m_table->FieldLabel(section));
    case kFieldNameRole: return m_table->FieldName(section);
    default: return {};
    }
}

bool TMasterTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // The layout store sets titles under the default (edit) role.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0)
        return false;
    // Kept in the model by column number, so the titles survive a model reset, and the table's own
    // labels stay unchanged.
    m_captions.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

// Goes through all held rows in their held order, whatever the filter shows. Empty texts are
// skipped and duplicates stay.
QStringList ColumnTexts(const TMasterTable& t, const QString& field)
{
    QStringList out;
    const int f = t.FieldIndex(field);
    for (int row = 0; row < t.RowCount(); ++row) {
        const QString v = t.Value(row, f).toString();
        if (!v.isEmpty())
            out.append(v);
    }
    return out;
}

QStringList SortedUnique(QStringList values)
{
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // std::unique drops only neighbours, so it relies on the sort above using the same comparison
    // without case. Of "abc" and "ABC" one remains, and which one is not defined.
    values.erase(std::unique(values.begin(), values.end(),
                             [](const QString& a, const QString& b) {
                                 return a.compare(b, Qt::CaseInsensitive) == 0;
                             }),
                 values.end());
    return values;
}

// Gives everything before the first digit: "ITEM-" for "ITEM-001", an empty text for "12", and the
// whole code when it has no digit.
QString TakeCodePrefix(const QString& code)
{
    int i = 0;
    while (i < code.size() && !code[i].isDigit())
        ++i;
    return code.left(i);
}

std::unique_ptr<TMasterTable> OpenMasterTableAt(const TMasterTableSpec& spec, int64_t id)
{
    auto table = std::make_unique<TMasterTable>(spec);
    table->Open();
    // An id of 0 or less asks for no particular row, and the table stays at its first one. A
    // positive id that is not found gives nullptr, and the table just opened is destroyed.
    if (id > 0 && !table->Locate(id))
        return nullptr;
    return table;
}
