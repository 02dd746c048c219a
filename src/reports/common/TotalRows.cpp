/*
 * Walks a report's rows once, in the given order, and returns a new order with total rows where a
 * day, month or group ends. Running sums for each level are fed from the same row values; closing
 * a level writes its sums to a row appended to the store, notes that row's number in the order and
 * zeroes the sums. The closing lambdas share the previous row and day, so the old levels have to
 * be closed before the loop moves those on. Rows already in the store keep their numbers; only the
 * returned list says where a total stands.
 */
#include "reports/common/TotalRows.h"

#include <unordered_map>

namespace {

// The running sums of one level, one integer per summed column in the order of SumColumns. Money
// is kept as its raw integer, so one loop adds both column types and only reading and writing look
// at the type.
class Sums
{
public:
    explicit Sums(size_t n) : m_values(n, 0) {}
    void Add(const std::vector<int64_t>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            m_values[i] += values[i];
    }
    // A row's values of the columns, as they are summed.
    static void Read(const ReportRowStore& store, int row, const std::vector<int>& columns, std::vector<int64_t>& values)
    {
        // `values` must already have one place per column: it is overwritten, not resized, so one
        // buffer serves the whole pass.
        for (size_t i = 0; i < columns.size(); ++i)
            values[i] = rawOf(store, row, columns[i]);
    }
    void Reset() { std::fill(m_values.begin(), m_values.end(), 0); }
    void Write(ReportRowStore& store, int row, const std::vector<int>& columns) const
    {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (store.Columns()[size_t(columns[i])].Type == ColumnType::Money)
                store.SetMoney(row, columns[i], Money::fromRaw(m_values[i]));
            else
                store.SetInt(row, columns[i], m_values[i]);
        }
    }

private:
    static int64_t rawOf(const ReportRowStore& store, int row, int column)
    {
        return store.Columns()[size_t(column)].Type == ColumnType::Money ? store.GetMoney(row, column).raw()
                                                                          : store.Int(row, column);
    }
    std::vector<int64_t> m_values;
};

// Splits a yyyymmdd number by division: 20240305 gives 2024, 3 and 5, padded to "2024-03-05". The
// month caption cuts the first seven characters, so the padding has to stay.
QString dayText(int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(day / 10000, 4, 10, QLatin1Char('0'))
        .arg(day / 100 % 100, 2, 10, QLatin1Char('0'))
        .arg(day % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

std::vector<uint32_t> AddTotalRows(ReportRowStore& store, const std::vector<uint32_t>& rows, const TotalRules& rules)
{
    std::vector<uint32_t> order;
    if (rows.empty())
        return order;
    // Room for a quarter more rows and four: 100 rows reserve 129. More totals than that only cost
    // a reallocation.
    order.reserve(rows.size() + rows.size() / 4 + 4);
    Sums day(rules.SumColumns.size()), month(rules.SumColumns.size()), grand(rules.SumColumns.size()),
        group(rules.SumColumns.size()), subGroup(rules.SumColumns.size());

    // Closes one level. The reset belongs to it, because the next row's values go into the same
    // sums.
    auto insert = [&](ReportRowKind kind, Sums& sums, const QString& label) {
        const int row = store.AppendRow(kind);
        sums.Write(store, row, rules.SumColumns);
        if (rules.LabelColumn >= 0)
            store.SetText(row, rules.LabelColumn, label);
        order.push_back(uint32_t(row));
        sums.Reset();
    };
    const bool grouped = rules.GroupKeyColumn >= 0;
    const bool numericKey = grouped && store.Columns()[size_t(rules.GroupKeyColumn)].IsNumeric();
    const bool subGrouped = grouped && rules.SubGroupKeyColumn >= 0;
    const bool dated = rules.DateColumn >= 0;
    int previousDay = 0;
    int previousRow = -1; // the last data row, for the group's name
    QString previousKey, previousSubKey;
    int64_t previousNumber = 0;

    auto closeGroup = [&] {
        if (rules.ShowGroup && previousRow >= 0) {
            // Named from the group's last row: the keys already hold the next group's.
            const QString name =
                rules.GroupNameColumn >= 0 ? store.Text(previousRow, rules.GroupNameColumn)
                : numericKey              ? QString::number(store.Int(previousRow, rules.GroupKeyColumn))
                                          : store.Text(previousRow, rules.GroupKeyColumn);
            // A label without "%1" names no group ("(소계)").
            insert(ReportRowKind::GroupTotal, group,
                   rules.GroupLabel.contains(QLatin1String("%1")) ? rules.GroupLabel.arg(name) : rules.GroupLabel);
        } else {
            group.Reset();
        }
    };
    // The loop stores the new subgroup key only after this call, so previousSubKey still names the
    // subgroup being closed.
    auto closeSubGroup = [&] {
        if (rules.ShowSubGroup && previousRow >= 0) {
            const QString name =
                rules.SubGroupNameColumn >= 0 ? store.Text(previousRow, rules.SubGroupNameColumn) : previousSubKey;
            insert(ReportRowKind::SubGroupTotal, subGroup, rules.SubGroupLabel.arg(name));
        } else {
            subGroup.Reset();
        }
    };
    // Ledgers close the same days and months in every group: each caption is made once.
    std::unordered_map<int, QString> dayLabels, monthLabels;
    auto closeDay = [&] {
        if (rules.ShowDay) {
            QString& label = dayLabels[previousDay];
            if (label.isEmpty())
                label = kDayTotalLabel.arg(dayText(previousDay));
            insert(ReportRowKind::DayTotal, day, label);
        } else {
            day.Reset();
        }
    };
    auto closeMonth = [&] {
        if (rules.ShowMonth) {
            // The cache key has to tell apart whatever the caption tells apart: 202403 for
            // "2024-03", but 20240331 with the full date, since two groups may end the same month
            // on different days.
            const int key = rules.MonthLabelFullDate ? previousDay : previousDay / 100;
            QString& label = monthLabels[key];
            if (label.isEmpty())
                label = kMonthTotalLabel.arg(rules.MonthLabelFullDate ? dayText(previousDay)
                                                                      : dayText(previousDay).left(7));
            insert(ReportRowKind::MonthTotal, month, label);
        } else {
            month.Reset();
        }
    };
    auto closeGrand = [&] {
        if (rules.ShowGrand)
            insert(ReportRowKind::GrandTotal, grand, kGrandTotalLabel);
        else
            grand.Reset();
    };
    // A group key changed at this row (numbers compared as numbers, texts as texts).
    auto groupChanged = [&](int row) {
        // Stores the new key while comparing, so it must run once per row. The first row has
        // nothing before it and reports no change.
        bool changed = false;
        if (numericKey) {
            const int64_t key = store.Int(row, rules.GroupKeyColumn);
            changed = previousRow >= 0 && key != previousNumber;
            previousNumber = key;
        } else {
            QString key = store.Text(row, rules.GroupKeyColumn);
            changed = previousRow >= 0 && key != previousKey;
            previousKey = std::move(key);
        }
        return changed;
    };

    // A row's values, read once and added to every level.
    std::vector<int64_t> values(rules.SumColumns.size());
    auto addRow = [&](int row) {
        Sums::Read(store, row, rules.SumColumns, values);
        for (Sums* sums : {&day, &month, &group, &subGroup, &grand})
            sums->Add(values);
    };
    const bool vouchers = rules.VoucherKeyColumn >= 0 && rules.VoucherEndRows;
    auto closeVoucher = [&] {
        for (int extra : rules.VoucherEndRows(store, previousRow)) {
            addRow(extra);
            order.push_back(uint32_t(extra));
        }
    };

    for (uint32_t row : rows) {
        const ReportRowKind kind = store.Kind(int(row));
        // Rows that take no part leave the previous row, day and keys alone. An explanatory row
        // between two days therefore lands ahead of the first day's total.
        if (kind != ReportRowKind::Data && !(rules.BroughtForwardDated && kind == ReportRowKind::BroughtForward)) {
            order.push_back(row);
            continue;
        }
        // Vouchers close before anything else, because their extra rows still count in the old
        // subgroup, group, day and month.
        if (vouchers && previousRow >= 0 &&
            store.Int(previousRow, rules.VoucherKeyColumn) != store.Int(int(row), rules.VoucherKeyColumn))
            closeVoucher();
        bool newGroup = false;
        // Worked out before the subgroup test, as a new group also ends the subgroup when the
        // subgroup key itself stays the same.
        const bool groupEnds = grouped && groupChanged(int(row));
        if (subGrouped) {
            QString subKey = store.Text(int(row), rules.SubGroupKeyColumn);
            if (previousRow >= 0 && (groupEnds || subKey != previousSubKey))
                closeSubGroup();
            previousSubKey = std::move(subKey);
        }
        if (groupEnds) {
            newGroup = true;
            if (rules.TotalsPerGroup) {
                if (dated && previousDay != 0) {
                    closeDay();
                    closeMonth();
                }
                closeGrand();
            } else {
                closeGroup();
            }
        }
        if (dated) {
            // A row without a date belongs to the day before it.
            const int thisDay = store.DayNumber(int(row), rules.DateColumn);
            if (thisDay != 0) {
                // With totals per group the day and month were closed just above; testing the
                // dates again could insert empty totals.
                if (!(newGroup && rules.TotalsPerGroup)) {
                    if (previousDay != 0 && thisDay != previousDay)
                        closeDay();
                    // From 20240331 to 20240401 the day closes first and then the month, 202403
                    // against 202404.
                    if (previousDay != 0 && thisDay / 100 != previousDay / 100)
                        closeMonth();
                }
                previousDay = thisDay;
            }
        }
        // A dated brought-forward row moves the day and the keys on but adds no figures.
        if (kind == ReportRowKind::Data)
            addRow(int(row));
        previousRow = int(row);
        order.push_back(row);
    }
    // No later row closes the last voucher, subgroup, group, day and month, so the same sequence
    // runs once more here.
    if (vouchers && previousRow >= 0)
        closeVoucher();
    if (subGrouped && previousRow >= 0)
        closeSubGroup();
    if (grouped && previousRow >= 0 && !rules.TotalsPerGroup)
        closeGroup();
    if (dated && previousDay != 0) {
        closeDay();
        closeMonth();
    }
    // With totals per group this is the last group's cumulative row; the earlier groups got theirs
    // where the key changed.
    if (rules.ShowGrand)
        insert(ReportRowKind::GrandTotal, grand, kGrandTotalLabel);
    return order;
}
