/*
 * Describes two report windows on income and expense accounts, a list of single lines and a
 * summary by account, and opens them. Each description gives the report window its columns, its
 * condition fields and a function that turns the chosen conditions into rows or a statement. Both
 * take their fields from conditions() and read them back through the same keys and helpers, so
 * dialog and query agree on kind and group. A summary row leads on to the detail window for its
 * account and period.
 */
#include "reports/books/InoutReports.h"

#include "data/BLL.h"
#include "reports/books/LedgerRules.h"
#include "reports/books/ReceivePayEtc.h"
#include "money/MoneyPickers.h"
#include "reports/common/ReportWindow.h"

namespace {

// The keys tie a condition field to the code that reads it: conditions() creates the field under a
// key, and the pickers, the queries and the functions that preset a period look it up by the same
// key.
const QString kDate = QStringLiteral("Date");
const QString kAcct = QStringLiteral("Acct");
const QString kGroup = QStringLiteral("GroupName");
const QString kAccount = QStringLiteral("InoutAccount");
const QString kRef = QStringLiteral("Ref");

// Choice is the index into the kind field's Choices, where 0 is expense and 1 income. A value
// other than 1 counts as expense.
int accountKind(const ReportConditions& c)
{
    return c.Get(kAcct).Choice == 1 ? kIncomeKind : kExpenseKind;
}

// The group in force: the group picker sets it, and a name typed in the field does once the dialog
// is accepted; the field's text may differ until then.
QString accountGroup(const ReportConditions& c)
{
    // PKId is only a mark for "set" here, not a row number: pickGroup and matchGroup both store 1
    // together with the name. An empty result means no restriction by group.
    const TTaggedBound& group = c.Get(kGroup).Tagged.From;
    return group.PKId > 0 ? group.Name : QString();
}

// Runs when the kind or the group changes, since accounts chosen under the old one may not belong
// to the new one and would leave a range that contradicts the other conditions.
void dropAccounts(ReportConditions& c)
{
    c[kAccount].Accounts = {};
}

// The accounts of the kind, and of the group named in the group field when it holds one.
bool pickAccount(const QString& findText, TConditionValue& value, bool to, const ReportConditions& c)
{
    PickerFilter filter(QStringLiteral("Acct=%1").arg(accountKind(c)));
    // Uses the field's text and not accountGroup(), so a group name just typed already narrows the
    // list before the dialog is accepted.
    if (const QString group = c.Get(kGroup).Text; !group.isEmpty())
        filter = filter.AndEqual(QStringLiteral("groupname"), group);
    TInOutAccount& bound = to ? value.Accounts.To : value.Accounts.From;
    // The picker works on a copy, so cancelling leaves the bound as it was.
    TInOutAccount chosen = bound;
    if (!SelectInOutAccount(QString(), filter, findText, true, chosen))
        return false;
    bound = chosen;
    return true;
}

// The account a typed code or name names among those pickAccount offers: the kind's, of the group
// named in the group field when it holds one.
int matchAccount(const QString& text, TConditionValue& value, bool to, const ReportConditions& c)
{
    return MatchBoundRow(text, to ? value.Accounts.To : value.Accounts.From, accountKind(c), c.Get(kGroup).Text);
}

// Offers the groups of the current kind. The choice is stored twice: as the field's text, which
// the account picker reads, and as the tagged bound, which puts the group in force for the query.
bool pickGroup(const QString&, TConditionValue& value, bool, const ReportConditions& c)
{
    QString group;
    if (!SelectInOutGroup(QString(), PickerFilter(QStringLiteral("Acct=%1").arg(accountKind(c))), QString(), true,
                          group))
        return false;
    value.Text = group;
    value.Tagged.From = {1, 0, QString(), group};
    return true;
}

// The group a typed name names: the kind's group of that name, as it is stored.
int matchGroup(const QString& text, TConditionValue& value, bool, const ReportConditions& c)
{
    // Two rows are enough to tell none, one and several apart, hence the limit. The result is that
    // count, and value changes only when it is 1; the text then takes the stored spelling, so
    // "office" typed for a stored "Office" becomes "Office".
    TSQLStatement sql("select distinct groupname from inoutaccount where (acct = :acct:)");
    sql.Add("and (groupname = :text: collate nocase) limit 2")
        .SetInt64("acct", accountKind(c))
        .SetString("text", text.trimmed());
    QStringList groups;
    for (DataSet ds = OpenDataSet(sql); !ds.Eof(); ds.Next())
        groups << ds.AsString(0);
    if (groups.size() != 1)
        return int(groups.size());
    value.Text = groups[0];
    value.Tagged.From = {1, 0, QString(), groups[0]};
    return 1;
}

// The dialog both reports share: another kind or group opens the account range; the kind's strip
// text names the group. The related range is the detail's alone.
std::vector<ConditionField> conditions(bool detail)
{
    ConditionField kind = MakeCondition(ConditionKind::Choice, kAcct, QStringLiteral("항목구분"), QStringLiteral("항목구분:"));
    // The order is fixed by accountKind() and by ShowInoutDetailForPeriod, which both take index 1
    // as income.
    kind.Choices = {QStringLiteral("비용"), QStringLiteral("수익")};
    kind.WidgetName = QStringLiteral("eAcct");
    // Shows the group in force rather than the typed text, so the strip names what the rows were
    // selected by: expense with the group Office reads "비용 (Office)".
    kind.StripText = [](const ReportConditions& c) {
        QString text = accountKind(c) == kExpenseKind ? QStringLiteral("비용") : QStringLiteral("수익");
        if (const QString group = accountGroup(c); !group.isEmpty())
            text += QStringLiteral(" (") + group + u')';
        return text;
    };
    kind.Changed = dropAccounts;
    if (!detail)
        kind.Printed = PrintedLine::Never;
    ConditionField group = MakeCondition(ConditionKind::Text, kGroup, QStringLiteral("입출금그룹"));
    group.Pick = pickGroup;
    group.Match = matchGroup;
    group.PickWithText = false;
    // Emptying the field clears the group; typing another name leaves it to the picker.
    group.Changed = [](ReportConditions& c) {
        // While another name is being typed, Tagged keeps the earlier group, but the accounts are
        // dropped on each change.
        if (c[kGroup].Text.isEmpty())
            c[kGroup].Tagged = {};
        dropAccounts(c);
    };
    ConditionField accounts =
        MakeCondition(ConditionKind::Accounts, kAccount, QStringLiteral("입출금항목"), QStringLiteral("검색항목:"));
    accounts.AllText = QStringLiteral("(전체항목)");
    accounts.Pick = pickAccount;
    accounts.Match = matchAccount;
    accounts.PickWithText = false;
    accounts.OpenOnTyping = true;
    // The list holds copies, so each field has to be completely set up before this point; later
    // changes to kind, group or accounts would be lost.
    std::vector<ConditionField> fields{
        MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("검색기간:")), kind,
        group, accounts};
    if (detail) {
        ConditionField ref =
            MakeCondition(ConditionKind::Tagged, kRef, QStringLiteral("관련항목"), QStringLiteral("관련항목:"));
        ref.Pick = PickReceivePayEtcRefBound;
        ref.Match = MatchReceivePayEtcRefBound;
        ref.OpenOnTyping = true;
        ref.AllText = QStringLiteral("(전체항목)");
        ref.Printed = PrintedLine::Never;
        fields.push_back(ref);
    }
    return fields;
}

} // namespace

TReportDescription InoutDetailReport()
{
    TReportDescription d;
    d.RightId = kInoutDetailRight;
    d.Title = QStringLiteral("비용수익명세서");
    d.ObjectName = QStringLiteral("frmInoutDetail");
    d.HelpContext = 19001;
    d.Columns = InoutDetailColumns();
    d.GridOrder = {"TransactDate", "GroupName", "Name", "RefName", "Expense", "Income", "Remark", "TransactId"};
    d.Conditions = conditions(true);
    d.ConditionObjectName = QStringLiteral("frmInoutDetailCondition");
    // Fill captures nothing and takes each value from the conditions it is given, so one
    // description serves any later change of the conditions.
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        FillInoutDetail(store, c.Get(kDate).From, c.Get(kDate).To, accountKind(c), accountGroup(c),
                        c.Get(kAccount).Accounts, c.Get(kRef).Tagged);
    };
    d.LabelField = QStringLiteral("Name");
    d.DateField = QStringLiteral("TransactDate");
    d.SumFields = {QStringLiteral("Expense"), QStringLiteral("Income")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("TransactId");
    return d;
}

TReportDescription InoutSummaryReport()
{
    TReportDescription d;
    d.RightId = kInoutSummaryRight;
    d.Title = QStringLiteral("비용수익집계표");
    d.ObjectName = QStringLiteral("frmInoutSummary");
    d.HelpContext = 19002;
    d.Columns = InoutSummaryColumns();
    d.Conditions = conditions(false);
    d.ConditionObjectName = QStringLiteral("frmInoutDetailCondition");
    // The summary supplies a statement where the detail fills the row store itself. Both pass the
    // same period, kind, group and account range, so a summary amount can be compared with its
    // detail lines.
    d.Statement = [](const ReportConditions& c) {
        return InoutSummaryStatement(c.Get(kDate).From, c.Get(kDate).To, accountKind(c), accountGroup(c),
                                     c.Get(kAccount).Accounts);
    };
    d.LabelField = QStringLiteral("Name");
    d.SumFields = {QStringLiteral("Amount")};
    d.Switches = {GroupTotalSwitch(QStringLiteral("그룹합계표시")), GrandTotalSwitch()};
    d.GroupKeyField = QStringLiteral("GroupName");
    d.GroupLabel = QStringLiteral("(그룹합계: %1)");
    d.ShadeGroupTotals = true;
    // An account row opens the lines of that account over the summary's period.
    d.Trace = [](const ReportRowStore& store, int row, const ReportConditions& c) {
        // Total rows stand for no single account, so they open nothing.
        if (store.Kind(row) != ReportRowKind::Data)
            return;
        // The id is looked up by field name, so InoutSummaryStatement has to keep returning a PKID
        // column.
        const int64_t id = store.Int(row, store.FieldIndex(QStringLiteral("PKID")));
        if (id > 0)
            ShowInoutDetailForPeriod(id, c.Get(kDate).From, c.Get(kDate).To);
    };
    return d;
}

TReportWindow* ShowInoutDetail()
{
    return OpenReport(InoutDetailReport());
}

// Opens the detail with the period preset and, for a positive id, with the range narrowed to that
// one account. An id of 0, or one whose row cannot be read, leaves the default accounts and kind
// in place.
TReportWindow* ShowInoutDetailForPeriod(int64_t accountId, const QDate& dateFrom, const QDate& dateTo)
{
    const TReportDescription d = InoutDetailReport();
    ReportConditions c = DefaultConditions(d);
    c[kDate].From = dateFrom;
    c[kDate].To = dateTo;
    if (accountId > 0) {
        TInOutAccount account;
        account.PKId = accountId;
        if (ReadBoundRow(account)) {
            c[kAccount].Accounts.SetBoth(account);
            // The kind has to follow the account: with the choice left on expense, an income
            // account would be combined with the expense kind in the query.
            c[kAcct].Choice = account.Acct == kIncomeKind ? 1 : 0;
        }
    }
    return OpenReport(d, &c);
}

TReportWindow* ShowInoutSummary()
{
    return OpenReport(InoutSummaryReport());
}

// Only the period is preset; kind, group and accounts keep the defaults of the description.
TReportWindow* ShowInoutSummaryForPeriod(const QDate& dateFrom, const QDate& dateTo)
{
    const TReportDescription d = InoutSummaryReport();
    ReportConditions c = DefaultConditions(d);
    c[kDate].From = dateFrom;
    c[kDate].To = dateTo;
    return OpenReport(d, &c);
}
