#pragma once

#include "data/Dbacc.h"
#include "reports/common/BoundRange.h"
#include "reports/common/ReportRowStore.h"
#include "reports/common/TotalRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A report as a description: what it asks, reads, sums and traces. Everything here runs
// without a window, so a test builds a report's rows from a database and compares them with a
// table; the report window and its condition dialog are made from the same description.

// A checked menu item that shows or hides one kind of total row, stored under Key.
struct TotalSwitch
{
    ReportRowKind Kind = ReportRowKind::GrandTotal;
    QString ObjectName;
    QString Caption;
    QString Key;
    // A switch whose check hides its rows ("... 표시안함"); it starts unchecked.
    bool HidesWhenChecked = false;
    // Kept in the layout store under Key.
    bool Stored = true;
};

// "일계표시", "월계표시", "누계표시".
std::vector<TotalSwitch> DateTotalSwitches();
TotalSwitch GrandTotalSwitch();
// "그룹합계표시" under the key "ShowGroupTotal".
TotalSwitch GroupTotalSwitch(const QString& caption);

// A checked item of the view menu that changes what the report reads (the lines under each
// voucher): its state is the Checked of the condition value Name, kept in the layout under Key
// (default off), and a click builds the report again. The columns named show only while it is
// on, whatever the layout says.
struct ViewSwitch
{
    QString Name; // the condition value; the item's objectName
    QString Caption;
    QString Key;
    QStringList Columns;
};

// Which printouts carry a condition's header line.
enum class PrintedLine : uint8_t { Always, PreviewOnly, Never };

// A caption and value label of the condition strip, and the header line it prints. Reports
// described by condition fields get theirs from the fields.
struct ConditionLabel
{
    QString ObjectName;   // the value label, "lblDate"
    QString Caption;      // "입출금기간:"
    QString PrintCaption; // the header line's caption when it differs ("매출기간: ")
    PrintedLine Printed = PrintedLine::Always;
    // The header line's caption on the printed page when it differs from the preview's.
    QString PageCaption;
};

// What a condition field asks for.
enum class ConditionKind : uint8_t {
    Period,    // two dates: e<Name>From, e<Name>To
    Day,       // one date: e<Name>To
    Partners,  // a partner range: e<Name>From / btnFind<Name>From, e<Name>To / btnFind<Name>To
    Items,     // an item range
    Employees, // an employee range
    Bankbooks, // a bank account range
    Bankbook,  // one bank account: e<Name>, btnFind<Name>
    Cards,     // a credit card range
    Accounts,  // an income/expense account range
    Tagged,    // a range of bounds that are no master rows (account groups, related items); needs Pick
    Text,      // a free text: e<Name>; with a Pick, its find button btnFind<Name> beside it
    Partner,   // one partner: e<Name>, btnFind<Name>
    Check,     // a check box: chk<Name>
    Choice,    // one of a few kinds: cmb<Name>, or the radio buttons named in RadioNames
};

// The value of one condition field; only the members of its kind are used.
struct TConditionValue
{
    QDate From; // Period
    QDate To;   // Period, Day
    TBoundRange<TBusiPartRecord> Partners; // Partner: From
    TBoundRange<TItemRecord> Items;
    TBoundRange<TEmployee> Employees;
    TBoundRange<TBankbookRecord> Bankbooks; // Bankbook: From
    TBoundRange<TCreditCardRecord> Cards;
    TBoundRange<TInOutAccount> Accounts;
    TBoundRange<TTaggedBound> Tagged;
    QString Text;
    bool Checked = false;
    int Choice = 0;
};

class ReportConditions;

// One field of a report's condition dialog and condition strip.
struct ConditionField
{
    ConditionKind Kind = ConditionKind::Period;
    QString Name;         // names the widgets and the strip label "lbl" + Name
    QString Caption;      // the dialog's caption ("검색기간")
    QString StripCaption; // the strip's caption ("입출금기간:"); empty: not on the strip
    QString PrintCaption; // the header line's caption when it differs from the strip's
    QString PageCaption;  // the printed page's caption when it differs from the preview's
    QString AllText;      // the strip text when no bound is set ("(모든 계좌)")
    QString OpenText;     // an open bound of a half-open range on the strip
    QString PickPrompt;   // the picker's prompt
    QStringList Choices;  // Choice: its entries; Check: the box's text is the Caption
    QStringList RadioNames; // Choice shown as radio buttons side by side, one name per entry
    int DefaultChoice = 0;
    bool DefaultChecked = false;
    // A one-row field that must be chosen: until it is, the window shows the message instead of
    // building and the dialog's OK stays off.
    QString RequiredMessage;
    PrintedLine Printed = PrintedLine::Always;
    // The name of the field's widget when it is not made from Name (a check box, a choice).
    QString WidgetName;
    // Typing in a bound's edit opens that bound (PKId 0) once the text is not the bound's own;
    // the typed text stays and selects nothing. Only a pick sets a bound again.
    bool OpenOnTyping = false;
    // With OpenOnTyping: the edit is rewritten with the open bound's (empty) text at once.
    bool RewritesTypedText = false;
    // Emptying a bound's edit opens that bound; other typing leaves it until a pick.
    bool EmptyOpens = false;
    // A check box: its place in a row of check boxes (0 starts a row) and the caption above a row.
    int CheckColumn = 0;
    QString RowCaption;
    // The picker gets the edit's text to search with; otherwise it opens on every row.
    bool PickWithText = true;
    // A lower bound chosen bounds the upper one too (one pick chooses one row).
    bool LowerSetsUpper = true;
    // The strip text when it is not the kind's usual one (it may read other fields).
    std::function<QString(const ReportConditions& conditions)> StripText;
    // Chooses the row of a bound with the edit's text into `value` (the From of the lower bound
    // or of a one-row field, the To of the upper; the Text of a text field); true when one was
    // chosen. `conditions` are the dialog's values as they stand (a picker narrowed by another
    // field); `value` is this field's among them. The dialog then applies the range rule (a lower
    // bound chosen sets the upper too). When empty the pickers of ConditionPickers() serve.
    std::function<bool(const QString& findText, TConditionValue& value, bool to, const ReportConditions& conditions)>
        Pick;
    // Chooses, when the dialog is accepted, the row a bound's edit names by text the user typed
    // and never chose: into `value` as Pick does (`to` as there), only where one row has it.
    // Returns how many rows have it, 2 standing for two or more. When empty, a bound of master
    // rows looks its kind's rows up by code or name (MatchBoundRow); the edit of a Tagged bound, or
    // of a Text field with a Pick, is checked only with one.
    std::function<int(const QString& text, TConditionValue& value, bool to, const ReportConditions& conditions)>
        Match;
    // Runs in the dialog after the field's value changed (a pick, typing, another entry chosen);
    // it may rewrite any field's value, and the dialog then shows every value again. Not run where
    // 확인 looks typed text up (Match): the other boxes are accepted as they show.
    std::function<void(ReportConditions& conditions)> Changed;
};

ConditionField MakeCondition(ConditionKind kind, const QString& name, const QString& caption,
                             const QString& stripCaption = QString());

// The condition values of one report, by field name. A name nobody declared raises AppError,
// so a mistyped name fails loudly instead of reading as "no condition". Conditions made from a
// description (DefaultConditions) hold its fields and view switches and take no other name;
// conditions made by hand declare theirs by writing them first.
class ReportConditions
{
public:
    // The value of the field; a hand-made set adds it empty when missing.
    TConditionValue& operator[](const QString& name);
    const TConditionValue& Get(const QString& name) const;
    bool Has(const QString& name) const;
    // Adds the name with an empty value (if missing) and takes no further undeclared names.
    TConditionValue& Declare(const QString& name);
    void Close() { m_closed = true; }

    // The order of a report that sorts on a click on a column title: the field and direction.
    QString SortField;
    bool SortAscending = true;

private:
    const TConditionValue* find(const QString& name) const;
    TConditionValue* find(const QString& name);

    std::vector<std::pair<QString, TConditionValue>> m_values;
    bool m_closed = false;
};

inline const QString kUndeclaredCondition = QStringLiteral("보고서에 없는 조건입니다: %1");

// Which total rows are shown.
struct ShownTotals
{
    bool Day = true;
    bool Month = true;
    bool Grand = true;
    bool Group = true;
    bool SubGroup = true;
    bool VoucherEnd = true; // the rows made after each voucher
};

// What a report is: its right, title, columns, conditions, statement, totals and tracing. The
// window machinery does the rest.
struct TReportDescription
{
    int RightId = 0;
    QString Title;
    QString ObjectName;          // of the window ("frmCashTrack")
    QString Section;             // of the layout store; the title when empty
    QString SortRefusalCaption;  // the title when empty
    QString PrinterSetupCaption = QStringLiteral("인쇄설정");
    int LayoutSerial = 0;        // 0: none
    // The serial is compared when the window closes (a differing section is erased before the
    // layout is written) instead of when it is shown.
    bool LayoutSerialOnClose = false;
    // Captions an older layout stored that the column now shows otherwise (stored → shown).
    std::vector<std::pair<QString, QString>> RenamedCaptions;
    int HelpContext = 0;
    // Every column once: what the rows are built into and, for a column with a caption, its
    // place in the grid (caption, default width, shown at first).
    std::vector<ReportColumn> Columns;
    // The grid's order when it is not the order of Columns (rules that write their cells by
    // position keep theirs): the field of every column with a caption, once.
    QStringList GridOrder;

    // The conditions: the dialog, the strip, the header lines and the values all come from the
    // fields. ConditionLabels serves windows that write their strip themselves.
    std::vector<ConditionField> Conditions;
    QString ConditionTitle;      // the dialog's title; the report's title when empty
    QString ConditionObjectName; // of the dialog
    std::vector<ConditionLabel> ConditionLabels;

    // The rows: one statement with bound values whose columns fill the store columns of the
    // same names, or Fill for a report that makes its rows itself (running balances). Either
    // raises on a failing query.
    std::function<TSQLStatement(const ReportConditions&)> Statement;
    std::function<void(ReportRowStore&, const ReportConditions&)> Fill;

    // The totals.
    QString LabelField; // carries the total captions
    QString DateField;  // day and month totals; empty: none
    bool MonthLabelFullDate = false; // see TotalRules
    QStringList SumFields;
    std::vector<TotalSwitch> Switches;
    std::vector<ViewSwitch> ViewSwitches;
    QString GroupKeyField;  // group totals where it changes; empty: none
    QString GroupNameField; // the group's name in its total's caption
    QString GroupLabel;     // "%1" is the group's name
    // A second group level inside the first (a specification within an item).
    QString SubGroupKeyField;
    QString SubGroupNameField;
    QString SubGroupLabel;
    // Rows inserted after the last row of each voucher (see TotalRules::VoucherEndRows).
    QString VoucherKeyField;
    std::function<std::vector<int>(ReportRowStore& store, int lastRowOfVoucher)> VoucherEndRows;

    // A total pass of the report's own instead of the common one: the rows in order in, the
    // order with the total rows (appended to the store) out.
    std::function<std::vector<uint32_t>(ReportRowStore& store, const std::vector<uint32_t>& rows,
                                        const ShownTotals& shown)>
        Totals;

    // Tracing: a data row opens the voucher of KeyField; with TraceTarget set, every row opens
    // that report (its record opener) for the id in TraceField instead; with Trace set, Trace
    // decides for any row, total rows included (it also gets the window's conditions).
    QString KeyField;
    bool Traces = true;
    // A plain list window: no menus, tool bar, condition dialog or output.
    bool PlainList = false;
    int TraceTarget = 0;
    QString TraceField;
    std::function<void(const ReportRowStore& store, int row, const ReportConditions& conditions)> Trace;

    // Opened for one row of a master (the related-reports menus and links): the field that takes
    // the row, and what else changes then (a period).
    QString RecordCondition;
    std::function<void(ReportConditions&)> RecordDefaults;

    // Read the stored layout (switches included) before the first build instead of when the
    // window first shows, so the first build follows the stored switches.
    bool LayoutBeforeBuild = false;
    // Rows painted in the total colours; the total kinds when empty.
    std::function<bool(ReportRowKind)> PaintAsTotal;
    // Group totals painted in the shade colour (GroupTotalRowColor).
    bool ShadeGroupTotals = false;
    // Data rows with the total colour's background (bands of rows within a group).
    std::function<bool(const ReportRowStore& store, int row)> Tinted;

    // Ledgers of one group after another: see TotalRules::TotalsPerGroup and
    // BroughtForwardDated.
    bool TotalsPerGroup = false;
    bool BroughtForwardDated = false;
    // A click on a column title orders the report by that field (the statement reads
    // ReportConditions::SortField) and builds it again; a second click turns the order round.
    bool SortsByTitle = false;
    QString DefaultSortField;
    // A condition the report cannot be built with: the message shown instead of building (the
    // rows shown stay); empty when the report can be built.
    std::function<QString(const ReportConditions& conditions)> Refusal;
    // Said when a preview finds no rows; empty: the preview does nothing.
    QString EmptyPreviewMessage;
};

// A column's place in the grid given apart from its declaration, for columns declared once for
// several reports (a rules function's, both sides'): field, caption, width, shown at first, and
// the text it typically shows (`ReportColumn::Typical`).
struct GridPlace
{
    QString Field;
    QString Caption;
    int Width = 64;
    bool Visible = true;
    QString Typical = {};
};
// Gives the columns named their places, the grid in this order. The field's spelling here is
// the one the stored layouts keep. A field the columns lack raises AppError.
void PlaceInGrid(TReportDescription& description, const std::vector<GridPlace>& places);

// The columns of the grid in their order: those with a caption, as GridOrder places them. A
// GridOrder naming a field without a caption, or leaving one out, raises AppError.
std::vector<const ReportColumn*> GridColumns(const TReportDescription& description);
inline const QString kUnknownGridColumn = QStringLiteral("보고서 격자의 항목이 맞지 않습니다: %1 (%2)");

// The values a report starts with: dates today, no bounds, the fields' defaults.
ReportConditions DefaultConditions(const TReportDescription& description);
// Sets a one-row or range field to the master row with the id (both bounds of a range); false
// when there is no such row or the field takes no row.
bool SetConditionRow(const ConditionField& field, TConditionValue& value, int64_t id);
const ConditionField* FindCondition(const TReportDescription& description, const QString& name);
// The conditions of the report opened for one master row.
ReportConditions RecordConditions(const TReportDescription& description, int64_t id);

// The strip text of a field's value.
QString ConditionText(const ConditionField& field, const TConditionValue& value);
// The same, through the field's own StripText when it has one.
QString ConditionText(const ConditionField& field, const ReportConditions& conditions);
// The strip labels of the fields on the strip, after the description's own.
std::vector<ConditionLabel> StripLabels(const TReportDescription& description);
// The printed header: one line per strip label, "caption value", for a printout or a preview.
QStringList ConditionHeaderLines(const TReportDescription& description, const ReportConditions& conditions,
                                 bool preview = true);
// Whether a header line goes on the printout or the preview.
inline bool HeaderLinePrinted(PrintedLine printed, bool preview)
{
    return printed == PrintedLine::Always || (preview && printed == PrintedLine::PreviewOnly);
}
// The message of the first required field not chosen; empty when the report can be built.
QString MissingCondition(const std::vector<ConditionField>& fields, const ReportConditions& conditions);
QString MissingCondition(const TReportDescription& description, const ReportConditions& conditions);

TotalRules MakeTotalRules(const TReportDescription& description, const ShownTotals& shown);

// One build of a report: its store, the rows of the statement in order, and the order with the
// total rows. A total switch rewinds to the mark and makes the totals again.
struct ReportBuild
{
    std::shared_ptr<ReportRowStore> Store;
    ReportRowStore::Mark Mark;
    std::vector<uint32_t> Rows;
    std::vector<uint32_t> Order;
};
// Which total rows show with each switch shown or not as `shows(index of the switch)` tells: a
// kind without a switch shows none, except the rows after each voucher, which show unless a
// switch of theirs says otherwise.
ShownTotals ShownBySwitches(const TReportDescription& description, const std::function<bool(size_t)>& shows);
// As the window first shows the report: every switch as it starts.
ShownTotals DefaultShownTotals(const TReportDescription& description);
// Without `shown`, the total rows the window shows when it opens.
ReportBuild BuildReportRows(const TReportDescription& description, const ReportConditions& conditions);
ReportBuild BuildReportRows(const TReportDescription& description, const ReportConditions& conditions,
                            const ShownTotals& shown);
// The two halves of a build: the statement's rows (or Fill's) appended to the store, then the
// mark and the total rows over all of the store's rows.
void FillReportRows(const TReportDescription& description, ReportRowStore& store, const ReportConditions& conditions);
ReportBuild AddBuildTotals(std::shared_ptr<ReportRowStore> store, const TReportDescription& description,
                           const ShownTotals& shown);
void RebuildTotals(ReportBuild& build, const TReportDescription& description, const ShownTotals& shown);

// A cell as the grid shows it: amounts with the options' decimals or whole, dates
// "yyyy-mm-dd", NULL as "".
QString CellText(const ReportRowStore& store, int row, int column);
// The rows of a build in order, each the texts of the fields (as shown): what a test compares
// with its table of expected rows.
std::vector<QStringList> BuildTexts(const ReportBuild& build, const QStringList& fields);

// The pickers the condition dialogs use for range and one-row fields without a Pick of their
// own: find text, the row chosen into; true when one was chosen. The master subsystem installs
// them.
struct TConditionPickers
{
    std::function<bool(const QString& prompt, const QString& findText, TBusiPartRecord& row)> Partner;
    std::function<bool(const QString& prompt, const QString& findText, TItemRecord& row)> Item;
    std::function<bool(const QString& prompt, const QString& findText, TEmployee& row)> Employee;
};
TConditionPickers& ConditionPickers();
