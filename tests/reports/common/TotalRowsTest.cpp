/*
 * Checks how day, month, group, voucher and grand totals are woven into a report's rows. The
 * TotalRows tests fill a store, hand its row numbers and a set of rules to AddTotalRows, and
 * compare the order it returns. Total rows are appended to the same store behind the data, and the
 * returned list alone says where they are shown. A mark taken before the first pass lets a test
 * drop them with Rewind and total the same data again under other switches. One further test
 * covers the typed cells of the store itself.
 */
#include "reports/common/TotalRows.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Column numbers of the store made below; the two lists must stay in the same order.
enum { cDate, cKey, cAmount, cLabel };

ReportRowStore makeStore()
{
    return ReportRowStore({{QStringLiteral("TransactDate"), ColumnType::Text},
                           {QStringLiteral("TransactId"), ColumnType::Integer},
                           {QStringLiteral("Amount"), ColumnType::Money},
                           {QStringLiteral("Label"), ColumnType::Text}});
}

// Rows "date amount"; a row "BF amount" is a brought-forward row, "- amount" a row without a date.
std::vector<uint32_t> fill(ReportRowStore& store, const QStringList& rows)
{
    // Holds store row numbers in display order, which is the form AddTotalRows takes and returns.
    std::vector<uint32_t> order;
    // Data rows get ids 1, 2, 3 and so on; a brought-forward row uses none up.
    int id = 1;
    for (const QString& r : rows) {
        const QStringList parts = r.split(QLatin1Char(' '));
        const bool bf = parts[0] == QStringLiteral("BF");
        const int row = store.AppendRow(bf ? ReportRowKind::BroughtForward : ReportRowKind::Data);
        if (bf) {
            store.SetText(row, cLabel, QStringLiteral("(전일잔액)"));
        } else {
            // For "-" the date stays null, and render then prints an empty date: "- 5" comes back
            // as " 5".
            if (parts[0] != QStringLiteral("-"))
                store.SetText(row, cDate, parts[0]);
            store.SetInt(row, cKey, id++);
        }
        store.SetMoney(row, cAmount, Money::fromInt(parts[1].toLongLong()));
        order.push_back(uint32_t(row));
    }
    return order;
}

QStringList render(const ReportRowStore& store, const std::vector<uint32_t>& order)
{
    QStringList out;
    // Walks the given order, not the store, because the total rows lie behind all data rows there.
    for (uint32_t r : order) {
        const int row = int(r);
        const QString amount = store.GetMoney(row, cAmount).toSqlText();
        // Data rows are identified by their date, all other kinds by their label.
        if (store.Kind(row) == ReportRowKind::Data)
            out << store.Text(row, cDate) + QLatin1Char(' ') + amount;
        else
            out << store.Text(row, cLabel) + QLatin1Char(' ') + amount;
    }
    return out;
}

struct Case
{
    const char* name;
    QStringList rows;
    // Which totals are switched on for the case.
    bool day, month, grand;
    QStringList expected;
};

} // namespace

TEST(TotalRows, InsertsDayMonthAndCumulativeRowsInOnePass)
{
    // The cases pin down the edges. No rows give no totals, not even a grand total. A day or month
    // closes when the date changes, and December 2025 to December 2026 counts as a change of
    // month. A brought-forward row is shown but not summed, so alone it yields a grand total of 0
    // and no day or month row. Undated rows belong to the day that is open, 10 + 5 + 20 + 1 = 36,
    // and those ahead of the first date join that first day, 5 + 10 = 15.
    const Case cases[] = {
        {"empty", {}, true, true, true, {}},
        {"one day",
         {"2026-03-05 100", "2026-03-05 50"},
         true,
         true,
         true,
         {"2026-03-05 100", "2026-03-05 50", "(일계: 2026-03-05) 150", "(월계: 2026-03) 150", "(누계) 150"}},
        {"month end",
         {"2026-01-30 10", "2026-01-31 20", "2026-02-01 40"},
         true,
         true,
         true,
         {"2026-01-30 10", "(일계: 2026-01-30) 10", "2026-01-31 20", "(일계: 2026-01-31) 20", "(월계: 2026-01) 30",
          "2026-02-01 40", "(일계: 2026-02-01) 40", "(월계: 2026-02) 40", "(누계) 70"}},
        {"year end, same month number",
         {"2025-12-31 5", "2026-12-31 7"},
         true,
         true,
         true,
         {"2025-12-31 5", "(일계: 2025-12-31) 5", "(월계: 2025-12) 5", "2026-12-31 7", "(일계: 2026-12-31) 7",
          "(월계: 2026-12) 7", "(누계) 12"}},
        {"days off",
         {"2026-01-31 20", "2026-02-01 40", "2026-02-02 1"},
         false,
         true,
         true,
         {"2026-01-31 20", "(월계: 2026-01) 20", "2026-02-01 40", "2026-02-02 1", "(월계: 2026-02) 41", "(누계) 61"}},
        {"all off", {"2026-01-31 20", "2026-02-01 40"}, false, false, false, {"2026-01-31 20", "2026-02-01 40"}},
        {"brought forward only", {"BF 900"}, true, true, true, {"(전일잔액) 900", "(누계) 0"}},
        {"brought forward is not summed",
         {"BF 900", "2026-03-01 10"},
         true,
         true,
         true,
         {"(전일잔액) 900", "2026-03-01 10", "(일계: 2026-03-01) 10", "(월계: 2026-03) 10", "(누계) 10"}},
        {"a row without a date keeps the day",
         {"2026-03-01 10", "- 5", "2026-03-01 20", "- 1", "2026-03-02 2"},
         true,
         true,
         true,
         {"2026-03-01 10", " 5", "2026-03-01 20", " 1", "(일계: 2026-03-01) 36", "2026-03-02 2", "(일계: 2026-03-02) 2",
          "(월계: 2026-03) 38", "(누계) 38"}},
        {"undated rows first",
         {"- 5", "2026-03-01 10"},
         true,
         true,
         true,
         {" 5", "2026-03-01 10", "(일계: 2026-03-01) 15", "(월계: 2026-03) 15", "(누계) 15"}},
    };
    for (const Case& c : cases) {
        // A fresh store per case, since AddTotalRows leaves its total rows behind in it.
        ReportRowStore store = makeStore();
        const std::vector<uint32_t> rows = fill(store, c.rows);
        TotalRules rules;
        rules.DateColumn = cDate;
        rules.SumColumns = {cAmount};
        rules.LabelColumn = cLabel;
        rules.ShowDay = c.day;
        rules.ShowMonth = c.month;
        rules.ShowGrand = c.grand;
        EXPECT_EQ(render(store, AddTotalRows(store, rows, rules)), c.expected) << c.name;
    }
}

TEST(TotalRows, SwitchingRebuildsTheSameRowsFromTheMark)
{
    ReportRowStore store = makeStore();
    const std::vector<uint32_t> rows = fill(store, {"2026-01-31 20", "2026-02-01 40"});
    // Taken after the data and before any total, so rewinding to it removes totals and keeps data.
    // The same mark serves for several rewinds.
    const ReportRowStore::Mark mark = store.GetMark();
    TotalRules rules;
    rules.DateColumn = cDate;
    rules.SumColumns = {cAmount};
    rules.LabelColumn = cLabel;
    const QStringList first = render(store, AddTotalRows(store, rows, rules));
    store.Rewind(mark);
    rules.ShowDay = false;
    // Without day totals: 2 data rows, 2 month totals and the grand total. The row numbers in rows
    // stay valid because the rewind doesn't touch the data.
    EXPECT_EQ(render(store, AddTotalRows(store, rows, rules)).size(), 5);
    store.Rewind(mark);
    rules.ShowDay = true;
    EXPECT_EQ(render(store, AddTotalRows(store, rows, rules)), first);
    // Two data rows plus 2 day, 2 month and 1 grand total. Leftovers of the earlier passes would
    // make the count larger.
    EXPECT_EQ(store.RowCount(), 2 + 5);
}

TEST(TotalRows, GroupTotalsCloseEachGroup)
{
    ReportRowStore store = makeStore();
    std::vector<uint32_t> rows;
    for (auto [name, amount] : {std::pair{"가", 1}, {"가", 2}, {"나", 4}}) {
        const int row = store.AppendRow();
        store.SetText(row, cLabel, QString::fromUtf8(name));
        store.SetMoney(row, cAmount, Money::fromInt(amount));
        rows.push_back(uint32_t(row));
    }
    // No date column is set, so no day or month rows appear, though their switches are on by
    // default; the grand total still does.
    TotalRules rules;
    rules.SumColumns = {cAmount};
    rules.LabelColumn = cLabel;
    // One column serves as key, name and label here. A group ends where the key differs from the
    // row before, so equal keys must stand together.
    rules.GroupKeyColumn = cLabel;
    rules.GroupNameColumn = cLabel;
    // The name of the group that has just closed replaces %1.
    rules.GroupLabel = QStringLiteral("(품목합계: %1)");
    rules.ShowGroup = true;
    const std::vector<uint32_t> order = AddTotalRows(store, rows, rules);
    QStringList labels;
    for (uint32_t r : order)
        labels << store.Text(int(r), cLabel) + QLatin1Char(' ') + store.GetMoney(int(r), cAmount).toSqlText();
    // The grand total adds the data rows, 1 + 2 + 4 = 7, and not the group totals as well.
    EXPECT_EQ(labels, (QStringList{"가 1", "가 2", "(품목합계: 가) 3", "나 4", "(품목합계: 나) 4", "(누계) 7"}));
}

// Specifications within items: a spec total where the spec or the item changes, before the
// item's own total; switched off, its rows' values still reach the item total.
TEST(TotalRows, SubGroupTotalsCloseInsideTheirGroup)
{
    ReportRowStore store = makeStore();
    std::vector<uint32_t> rows;
    for (auto [item, spec, amount] : {std::tuple{"가", "A", 1}, {"가", "A", 2}, {"가", "B", 4}, {"나", "A", 8}}) {
        const int row = store.AppendRow();
        store.SetText(row, cLabel, QString::fromUtf8(item));
        // The spec is kept in the date column, which is free because these rules name no date
        // column.
        store.SetText(row, cDate, QString::fromUtf8(spec));
        store.SetMoney(row, cAmount, Money::fromInt(amount));
        rows.push_back(uint32_t(row));
    }
    TotalRules rules;
    rules.SumColumns = {cAmount};
    rules.LabelColumn = cLabel;
    rules.GroupKeyColumn = cLabel;
    rules.GroupNameColumn = cLabel;
    rules.GroupLabel = QStringLiteral("(품목합계: %1)");
    rules.ShowGroup = true;
    rules.SubGroupKeyColumn = cDate;
    rules.SubGroupNameColumn = cDate;
    rules.SubGroupLabel = QStringLiteral("(규격합계: %1)");
    rules.ShowSubGroup = true;
    // Every call runs AddTotalRows and appends a new set of totals, so the store has to be rewound
    // between calls. The rules are captured by reference, so a switch changed in between takes
    // effect.
    auto labels = [&] {
        QStringList out;
        for (uint32_t r : AddTotalRows(store, rows, rules))
            out << store.Text(int(r), cLabel) + QLatin1Char(' ') + store.GetMoney(int(r), cAmount).toSqlText();
        return out;
    };
    const ReportRowStore::Mark mark = store.GetMark();
    // The spec total starts again with each item: A gives 1 + 2 = 3 under the first item and 8
    // under the second. Where both end on the same row, the spec total comes before the item
    // total.
    EXPECT_EQ(labels(), (QStringList{"가 1", "가 2", "(규격합계: A) 3", "가 4", "(규격합계: B) 4", "(품목합계: 가) 7",
                                     "나 8", "(규격합계: A) 8", "(품목합계: 나) 8", "(누계) 15"}));
    store.Rewind(mark);
    rules.ShowSubGroup = false;
    EXPECT_EQ(labels(), (QStringList{"가 1", "가 2", "가 4", "(품목합계: 가) 7", "나 8", "(품목합계: 나) 8", "(누계) 15"}));
}

TEST(ReportRowStore, KeepsTypedCellsWithoutObjectsPerCell)
{
    // The 5 at the end of the third column is its text length limit, in characters.
    ReportRowStore store({{QStringLiteral("n"), ColumnType::Integer},
                          {QStringLiteral("m"), ColumnType::Money},
                          {QStringLiteral("t"), ColumnType::Text, NumberFormat::Amount, {}, 5},
                          {QStringLiteral("d"), ColumnType::Date}});
    const int r = store.AppendRow();
    // A new row starts with all its cells null, whatever their type.
    EXPECT_TRUE(store.IsNull(r, 0) && store.IsNull(r, 1) && store.IsNull(r, 2) && store.IsNull(r, 3));
    store.SetInt(r, 0, -7);
    store.SetMoney(r, 1, Money::fromRaw(12345));
    store.SetText(r, 2, QStringLiteral("가나다라마바사"));
    store.SetDate(r, 3, QDate(2026, 2, 28));
    EXPECT_EQ(store.Int(r, 0), -7);
    EXPECT_EQ(store.GetMoney(r, 1).raw(), 12345);
    EXPECT_EQ(store.Text(r, 2), QStringLiteral("가나다라마")); // cut at its length
    // The parts are joined first and the limit applies to the result: 8 characters are cut to 5,
    // in the middle of the third part.
    store.SetTextParts(r, 2, {u"상품", u"(", u"가나상사", u")"});
    EXPECT_EQ(store.Text(r, 2), QStringLiteral("상품(가나"));
    // A date is held as the number yyyymmdd and can be read as that number or as text.
    EXPECT_EQ(store.DayNumber(r, 3), 20260228);
    EXPECT_EQ(store.Text(r, 3), QStringLiteral("2026-02-28"));
    // Field names are found without regard to case.
    EXPECT_EQ(store.FieldIndex(QStringLiteral("T")), 2);

    // Memory grows by a fixed amount per row (no per-cell heap objects).
    ReportRowStore a({{QStringLiteral("n"), ColumnType::Integer}, {QStringLiteral("t"), ColumnType::Text}});
    ReportRowStore b({{QStringLiteral("n"), ColumnType::Integer}, {QStringLiteral("t"), ColumnType::Text}});
    a.Reserve(10000);
    b.Reserve(20000);
    for (int i = 0; i < 10000; ++i)
        a.SetText(a.AppendRow(), 1, QStringLiteral("abcd"));
    for (int i = 0; i < 20000; ++i)
        b.SetText(b.AppendRow(), 1, QStringLiteral("abcd"));
    // Twice the rows may take at most 2.2 times the memory, which leaves a little room for fixed
    // costs and unfilled space.
    EXPECT_LT(double(b.MemoryBytes()) / double(a.MemoryBytes()), 2.2);
    EXPECT_LT(a.MemoryBytes() / 10000, 40u);
}

TEST(TotalRows, VoucherEndRowsAreMadeAgainAtEveryPassAndSummed)
{
    ReportRowStore store = makeStore();
    // Voucher 1 has two lines on 03-01, voucher 2 one line on 03-02.
    std::vector<uint32_t> rows;
    for (auto [date, id, amount] : {std::tuple{"2026-03-01", 1, 100}, {"2026-03-01", 1, 50}, {"2026-03-02", 2, 10}}) {
        const int row = store.AppendRow();
        store.SetText(row, cDate, QString::fromLatin1(date));
        store.SetInt(row, cKey, id);
        store.SetMoney(row, cAmount, Money::fromInt(amount));
        rows.push_back(uint32_t(row));
    }
    const ReportRowStore::Mark mark = store.GetMark();
    TotalRules rules;
    rules.DateColumn = cDate;
    rules.SumColumns = {cAmount};
    rules.LabelColumn = cLabel;
    rules.VoucherKeyColumn = cKey;
    // Called with the last row of each voucher. It appends its own rows to the store and returns
    // their numbers, which are then placed right after that voucher, ahead of a day total due at
    // the same point.
    rules.VoucherEndRows = [](ReportRowStore& s, int last) {
        const int row = s.AppendRow(ReportRowKind::Adjustment);
        s.SetText(row, cLabel, QStringLiteral("할인 %1").arg(s.Int(last, cKey)));
        // The amount counts in all the totals: 100 + 50 - 1 = 149 for the first day, 10 - 1 = 9
        // for the second, 158 in all.
        s.SetMoney(row, cAmount, Money::fromInt(-1));
        return std::vector<int>{row};
    };
    const QStringList expected = {"2026-03-01 100", "2026-03-01 50", "할인 1 -1", "(일계: 2026-03-01) 149",
                                  "2026-03-02 10", "할인 2 -1", "(일계: 2026-03-02) 9", "(월계: 2026-03) 158",
                                  "(누계) 158"};
    EXPECT_EQ(render(store, AddTotalRows(store, rows, rules)), expected);
    // The rewind drops the adjustment rows along with the totals, so the second pass makes them
    // anew and doesn't count them twice.
    store.Rewind(mark);
    EXPECT_EQ(render(store, AddTotalRows(store, rows, rules)), expected);
}
