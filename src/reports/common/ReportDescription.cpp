/*
 * Turns a TReportDescription into the things a report window needs: starting condition values,
 * strip and header texts, grid columns, and rows with their totals. Conditions come first, from
 * DefaultConditions or RecordConditions, and are handed to Fill or Statement, which put the data
 * rows into a ReportRowStore. The total pass then appends its rows behind a mark and returns the
 * display order as row indexes. RebuildTotals depends on that layout, because it rewinds to the
 * mark and keeps the data rows. Names that don't match a declared condition or grid column raise
 * AppError.
 */
#include "reports/common/ReportDescription.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "reports/common/ReportQuery.h"

#include <algorithm>
#include <numeric>

// The position in this list matters to callers: ShownBySwitches passes the index of a switch, not
// its kind, to its callback.
std::vector<TotalSwitch> DateTotalSwitches()
{
    return {{ReportRowKind::DayTotal, QStringLiteral("mnuShowDateTotal"), QStringLiteral("일계표시"),
             QStringLiteral("ShowDateTotal")},
            {ReportRowKind::MonthTotal, QStringLiteral("mnuShowMonthTotal"), QStringLiteral("월계표시"),
             QStringLiteral("ShowMonthTotal")},
            GrandTotalSwitch()};
}

TotalSwitch GrandTotalSwitch()
{
    return {ReportRowKind::GrandTotal, QStringLiteral("mnuShowTotal"), QStringLiteral("누계표시"),
            QStringLiteral("ShowTotal")};
}

TotalSwitch GroupTotalSwitch(const QString& caption)
{
    return {ReportRowKind::GroupTotal, QStringLiteral("mnuShowGroupTotal"), caption, QStringLiteral("ShowGroupTotal")};
}

// Fields not set here keep the struct's defaults, so the result is not required, starts unchecked
// at choice 0, and lets a lower bound set the upper one.
ConditionField MakeCondition(ConditionKind kind, const QString& name, const QString& caption,
                             const QString& stripCaption)
{
    ConditionField f;
    f.Kind = kind;
    f.Name = name;
    f.Caption = caption;
    f.StripCaption = stripCaption;
    return f;
}

// Compares names exactly, case included, unlike the grid column lookups below. The pointer goes
// into m_values, so it is good only until another name is added, which may move the vector's
// elements.
const TConditionValue* ReportConditions::find(const QString& name) const
{
    for (const auto& [key, value] : m_values)
        if (key == name)
            return &value;
    return nullptr;
}

TConditionValue* ReportConditions::find(const QString& name)
{
    for (auto& [key, value] : m_values)
        if (key == name)
            return &value;
    return nullptr;
}

bool ReportConditions::Has(const QString& name) const
{
    return find(name) != nullptr;
}

// Calling it again for a name returns the existing value untouched. It doesn't look at m_closed;
// only operator[] does. The reference has the same lifetime as the pointer from find.
TConditionValue& ReportConditions::Declare(const QString& name)
{
    if (TConditionValue* v = find(name))
        return *v;
    m_values.emplace_back(name, TConditionValue());
    return m_values.back().second;
}

TConditionValue& ReportConditions::operator[](const QString& name)
{
    if (TConditionValue* v = find(name))
        return *v;
    // A closed set still hands out its declared values for writing; it refuses only to grow.
    if (m_closed)
        throw AppError(kUndeclaredCondition.arg(name));
    return Declare(name);
}

// Never adds a name, so a missing one raises whether or not the set is closed.
const TConditionValue& ReportConditions::Get(const QString& name) const
{
    if (const TConditionValue* v = find(name))
        return *v;
    throw AppError(kUndeclaredCondition.arg(name));
}

void PlaceInGrid(TReportDescription& description, const std::vector<GridPlace>& places)
{
    // The order is rebuilt from nothing, so a second call replaces the first call's order instead
    // of extending it.
    description.GridOrder.clear();
    for (const GridPlace& place : places) {
        const auto it = std::find_if(description.Columns.begin(), description.Columns.end(), [&place](const ReportColumn& c) {
            return c.Field.compare(place.Field, Qt::CaseInsensitive) == 0;
        });
        if (it == description.Columns.end())
            throw AppError(kUnknownGridColumn.arg(place.Field, description.Title));
        // The column takes the spelling given in the place, so Columns and GridOrder agree letter
        // for letter even though the match ignored case.
        it->Field = place.Field;
        *it = it->Shown(place.Caption, place.Width);
        // These two must follow the assignment from Shown, which replaces the whole column.
        it->Visible = place.Visible;
        it->Typical = place.Typical;
        description.GridOrder << place.Field;
    }
}

// The pointers returned refer to the elements of description.Columns, so they hold only while the
// description lives and that vector isn't changed.
std::vector<const ReportColumn*> GridColumns(const TReportDescription& description)
{
    std::vector<const ReportColumn*> grid;
    for (const ReportColumn& c : description.Columns)
        if (c.InGrid())
            grid.push_back(&c);
    // Without a GridOrder the declaration order stands and nothing is checked.
    if (description.GridOrder.isEmpty())
        return grid;
    std::vector<const ReportColumn*> ordered;
    for (const QString& field : description.GridOrder) {
        // Entries already placed are null, hence the test of c before its Field is read.
        const auto it = std::find_if(grid.begin(), grid.end(), [&field](const ReportColumn* c) {
            return c && c->Field.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (it == grid.end())
            throw AppError(kUnknownGridColumn.arg(field, description.Title));
        // Clearing the slot marks the column as taken. A field listed twice in GridOrder therefore
        // isn't found the second time and raises, and whatever is still set after the loop was
        // left out of the order.
        ordered.push_back(*it);
        *it = nullptr;
    }
    for (const ReportColumn* c : grid)
        if (c)
            throw AppError(kUnknownGridColumn.arg(c->Field, description.Title));
    return ordered;
}

ReportConditions DefaultConditions(const TReportDescription& description)
{
    ReportConditions conditions;
    const QDate today = QDate::currentDate();
    for (const ConditionField& f : description.Conditions) {
        // Fields of the same name share one value, and the defaults of the later one win.
        TConditionValue& v = conditions.Declare(f.Name);
        v.From = v.To = today;
        v.Checked = f.DefaultChecked;
        v.Choice = f.DefaultChoice;
    }
    // View switches live among the conditions too, so Fill and Statement can read their Checked,
    // which starts false for a name no field has declared.
    for (const ViewSwitch& s : description.ViewSwitches)
        conditions.Declare(s.Name);
    conditions.SortField = description.DefaultSortField;
    // Closing comes last, since operator[] then raises for any name the description doesn't have.
    conditions.Close();
    return conditions;
}

const ConditionField* FindCondition(const TReportDescription& description, const QString& name)
{
    for (const ConditionField& f : description.Conditions)
        if (f.Name == name)
            return &f;
    return nullptr;
}

namespace {

// Reads the master row by its key and puts it into the range. An id of 0 or less is turned down
// before anything is read, and on failure the range keeps its bounds. With both false only From
// changes, which is the bound the one-row kinds use.
template <class Record>
bool setRange(TBoundRange<Record>& range, int64_t id, bool both)
{
    Record row;
    row.PKId = id;
    if (id <= 0 || !ReadBoundRow(row))
        return false;
    if (both)
        range.SetBoth(row);
    else
        range.From = row;
    return true;
}

} // namespace

bool SetConditionRow(const ConditionField& field, TConditionValue& value, int64_t id)
{
    switch (field.Kind) {
    case ConditionKind::Partners: return setRange(value.Partners, id, true);
    case ConditionKind::Items: return setRange(value.Items, id, true);
    case ConditionKind::Employees: return setRange(value.Employees, id, true);
    case ConditionKind::Bankbooks: return setRange(value.Bankbooks, id, true);
    case ConditionKind::Bankbook: return setRange(value.Bankbooks, id, false);
    case ConditionKind::Cards: return setRange(value.Cards, id, true);
    case ConditionKind::Accounts: return setRange(value.Accounts, id, true);
    case ConditionKind::Partner: return setRange(value.Partners, id, false);
    default: return false;
    }
}

ReportConditions RecordConditions(const TReportDescription& description, int64_t id)
{
    ReportConditions conditions = DefaultConditions(description);
    // The report's own defaults run before the row is set, so the row wins if they touch the same
    // field. An id without a row leaves the field as these defaults had it.
    if (description.RecordDefaults)
        description.RecordDefaults(conditions);
    if (const ConditionField* f = FindCondition(description, description.RecordCondition))
        SetConditionRow(*f, conditions[f->Name], id);
    return conditions;
}

QString ConditionText(const ConditionField& field, const ReportConditions& conditions)
{
    return field.StripText ? field.StripText(conditions) : ConditionText(field, conditions.Get(field.Name));
}

QString ConditionText(const ConditionField& field, const TConditionValue& value)
{
    switch (field.Kind) {
    case ConditionKind::Period: return PeriodText(value.From, value.To);
    // A single day is kept in To; From plays no part in it.
    case ConditionKind::Day: return value.To.toString(QStringLiteral("yyyy-MM-dd"));
    case ConditionKind::Partners: return RangeText(value.Partners, field.AllText, field.OpenText);
    case ConditionKind::Items: return RangeText(value.Items, field.AllText, field.OpenText);
    case ConditionKind::Employees: return RangeText(value.Employees, field.AllText, field.OpenText);
    case ConditionKind::Bankbooks: return RangeText(value.Bankbooks, field.AllText, field.OpenText);
    case ConditionKind::Bankbook:
        return value.Bankbooks.From.PKId > 0 ? BoundText(value.Bankbooks.From) : field.AllText;
    case ConditionKind::Cards: return RangeText(value.Cards, field.AllText, field.OpenText);
    case ConditionKind::Accounts: return RangeText(value.Accounts, field.AllText, field.OpenText);
    case ConditionKind::Tagged: return RangeText(value.Tagged, field.AllText, field.OpenText);
    case ConditionKind::Text: return value.Text.isEmpty() ? field.AllText : value.Text;
    case ConditionKind::Partner:
        return value.Partners.From.PKId > 0 ? BoundText(value.Partners.From) : field.AllText;
    case ConditionKind::Check: return value.Checked ? field.Caption : QString();
    // QStringList::value gives an empty string for an index outside the list, so a Choice without
    // an entry shows nothing.
    case ConditionKind::Choice: return field.Choices.value(value.Choice);
    }
    return QString();
}

std::vector<ConditionLabel> StripLabels(const TReportDescription& description)
{
    std::vector<ConditionLabel> labels = description.ConditionLabels;
    // The braces fill ConditionLabel by position, so a change to the order of its members must be
    // followed here.
    for (const ConditionField& f : description.Conditions)
        if (!f.StripCaption.isEmpty())
            labels.push_back({QStringLiteral("lbl") + f.Name, f.StripCaption, f.PrintCaption, f.Printed, f.PageCaption});
    return labels;
}

QStringList ConditionHeaderLines(const TReportDescription& description, const ReportConditions& conditions,
                                 bool preview)
{
    QStringList lines;
    for (const ConditionField& f : description.Conditions) {
        if (f.StripCaption.isEmpty() || !HeaderLinePrinted(f.Printed, preview))
            continue;
        // The print caption goes before the strip's, and on the printed page, but not in the
        // preview, the page caption goes before both.
        QString caption = f.PrintCaption.isEmpty() ? f.StripCaption : f.PrintCaption;
        if (!preview && !f.PageCaption.isEmpty())
            caption = f.PageCaption;
        // Strip captions end in a bare colon, while print captions may bring their own space.
        // "입출금기간:" gets a space before the value; "매출기간: " already ends in one and stays as it is.
        if (caption.endsWith(QLatin1Char(':')))
            caption += QLatin1Char(' ');
        lines << caption + ConditionText(f, conditions);
    }
    return lines;
}

QString MissingCondition(const TReportDescription& description, const ReportConditions& conditions)
{
    return MissingCondition(description.Conditions, conditions);
}

// Walks the fields in their order and stops at the first unmet one. A RequiredMessage has effect
// only on the one-row kinds Bankbook and Partner, where a From with PKId 0 or less counts as not
// chosen.
QString MissingCondition(const std::vector<ConditionField>& fields, const ReportConditions& conditions)
{
    for (const ConditionField& f : fields) {
        if (f.RequiredMessage.isEmpty())
            continue;
        const TConditionValue& v = conditions.Get(f.Name);
        if ((f.Kind == ConditionKind::Bankbook && v.Bankbooks.From.PKId <= 0) ||
            (f.Kind == ConditionKind::Partner && v.Partners.From.PKId <= 0))
            return f.RequiredMessage;
    }
    return QString();
}

TotalRules MakeTotalRules(const TReportDescription& description, const ShownTotals& shown)
{
    // An empty store made only to turn field names into column indexes. It is built from the same
    // Columns as the real store, so the indexes fit that one as well. A field left empty in the
    // description becomes -1.
    const ReportRowStore probe(description.Columns);
    auto column = [&](const QString& field) { return field.isEmpty() ? -1 : probe.FieldIndex(field); };
    TotalRules rules;
    rules.DateColumn = column(description.DateField);
    for (const QString& f : description.SumFields)
        if (probe.FieldIndex(f) >= 0)
            rules.SumColumns.push_back(probe.FieldIndex(f));
    rules.LabelColumn = column(description.LabelField);
    rules.ShowDay = shown.Day;
    rules.ShowMonth = shown.Month;
    rules.ShowGrand = shown.Grand;
    rules.MonthLabelFullDate = description.MonthLabelFullDate;
    rules.GroupKeyColumn = column(description.GroupKeyField);
    rules.GroupNameColumn = column(description.GroupNameField);
    rules.GroupLabel = description.GroupLabel;
    // A group switch alone isn't enough: without a key column there is nothing to tell where a
    // group ends.
    rules.ShowGroup = shown.Group && rules.GroupKeyColumn >= 0;
    rules.TotalsPerGroup = description.TotalsPerGroup;
    rules.BroughtForwardDated = description.BroughtForwardDated;
    rules.SubGroupKeyColumn = column(description.SubGroupKeyField);
    rules.SubGroupNameColumn = column(description.SubGroupNameField);
    rules.SubGroupLabel = description.SubGroupLabel;
    rules.ShowSubGroup = shown.SubGroup && rules.SubGroupKeyColumn >= 0;
    // With these rows hidden, the voucher key and callback keep the defaults of TotalRules.
    if (shown.VoucherEnd) {
        rules.VoucherKeyColumn = column(description.VoucherKeyField);
        rules.VoucherEndRows = description.VoucherEndRows;
    }
    return rules;
}

void FillReportRows(const TReportDescription& description, ReportRowStore& store, const ReportConditions& conditions)
{
    // Fill goes before Statement when both are given; with neither, the store stays as it was.
    if (description.Fill) {
        description.Fill(store, conditions);
    } else if (description.Statement) {
        DataSet rows = OpenDataSet(description.Statement(conditions));
        AppendQueryRows(store, rows);
    }
}

ReportBuild AddBuildTotals(std::shared_ptr<ReportRowStore> store, const TReportDescription& description,
                           const ShownTotals& shown)
{
    ReportBuild build;
    build.Store = std::move(store);
    // The mark has to be taken after the data rows are in and before the total pass appends its
    // own, since RebuildTotals cuts the store back to this point.
    build.Mark = build.Store->GetMark();
    build.Rows.resize(size_t(build.Store->RowCount()));
    // Rows lists the data rows as store indexes: three rows give 0, 1, 2, and total rows appended
    // later get indexes from 3 on, which appear only in Order.
    std::iota(build.Rows.begin(), build.Rows.end(), 0u);
    build.Order = description.Totals ? description.Totals(*build.Store, build.Rows, shown)
                                     : AddTotalRows(*build.Store, build.Rows, MakeTotalRules(description, shown));
    return build;
}

ShownTotals ShownBySwitches(const TReportDescription& description, const std::function<bool(size_t)>& shows)
{
    ShownTotals shown;
    // ShownTotals starts with everything true, so the kinds are cleared first and a kind without a
    // switch stays hidden. If two switches have the same kind, the later one decides.
    shown.Day = shown.Month = shown.Grand = shown.Group = shown.SubGroup = false;
    shown.VoucherEnd = true;
    for (size_t i = 0; i < description.Switches.size(); ++i) {
        const bool on = shows(i);
        switch (description.Switches[i].Kind) {
        case ReportRowKind::DayTotal: shown.Day = on; break;
        case ReportRowKind::MonthTotal: shown.Month = on; break;
        case ReportRowKind::GrandTotal: shown.Grand = on; break;
        case ReportRowKind::GroupTotal: shown.Group = on; break;
        case ReportRowKind::SubGroupTotal: shown.SubGroup = on; break;
        case ReportRowKind::Adjustment: shown.VoucherEnd = on; break;
        default: break;
        }
    }
    return shown;
}

ShownTotals DefaultShownTotals(const TReportDescription& description)
{
    // The callback answers whether rows are shown, not whether the item is checked, so true also
    // fits a switch with HidesWhenChecked, which starts unchecked.
    return ShownBySwitches(description, [](size_t) { return true; });
}

ReportBuild BuildReportRows(const TReportDescription& description, const ReportConditions& conditions)
{
    return BuildReportRows(description, conditions, DefaultShownTotals(description));
}

ReportBuild BuildReportRows(const TReportDescription& description, const ReportConditions& conditions,
                            const ShownTotals& shown)
{
    auto store = std::make_shared<ReportRowStore>(description.Columns);
    FillReportRows(description, *store, conditions);
    return AddBuildTotals(std::move(store), description, shown);
}

void RebuildTotals(ReportBuild& build, const TReportDescription& description, const ShownTotals& shown)
{
    if (!build.Store)
        return;
    // Drops the previous total rows; without this each toggle would add another set to the store.
    // Rows and the data stay, so no query runs again.
    build.Store->Rewind(build.Mark);
    build.Order = description.Totals ? description.Totals(*build.Store, build.Rows, shown)
                                     : AddTotalRows(*build.Store, build.Rows, MakeTotalRules(description, shown));
}

// The row is a store index, as found in Order, not a position on the screen. The column must be a
// valid index; BuildTexts filters out negative ones before calling.
QString CellText(const ReportRowStore& store, int row, int column)
{
    const ReportColumn& c = store.Columns()[size_t(column)];
    // Display is asked before the NULL test, so a column can show text for a NULL cell. When it
    // returns false, the usual formatting follows and its text is dropped.
    if (c.Display) {
        QString text;
        if (c.Display(store, row, text))
            return text;
    }
    if (store.IsNull(row, column))
        return QString();
    switch (c.Type) {
    case ColumnType::Text: return store.TextView(row, column).toString();
    case ColumnType::Date: return store.Text(row, column);
    case ColumnType::Integer:
    case ColumnType::Money: {
        const Money value = store.GetMoney(row, column);
        return c.Format == NumberFormat::Whole ? FormatAmount(value, 0) : FormatAmount(value);
    }
    }
    return QString();
}

std::vector<QStringList> BuildTexts(const ReportBuild& build, const QStringList& fields)
{
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(build.Store->FieldIndex(f));
    std::vector<QStringList> rows;
    rows.reserve(build.Order.size());
    for (uint32_t r : build.Order) {
        QStringList texts;
        // A field the store lacks gives an empty text, which keeps the remaining texts in line
        // with the fields asked for.
        for (int c : columns)
            texts << (c >= 0 ? CellText(*build.Store, int(r), c) : QString());
        rows.push_back(texts);
    }
    return rows;
}

TConditionPickers& ConditionPickers()
{
    // One set for the whole program, created on the first call and returned by reference so that
    // it can be filled in. Until then its members are empty std::function objects, and calling an
    // empty one throws std::bad_function_call.
    static TConditionPickers pickers;
    return pickers;
}
