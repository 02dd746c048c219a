/*
 * Describes the ledger and the summary of other receivables and payables to the shared report
 * window. Both use the same condition fields, which condition() converts into the plain structure
 * the statements need each time a report is filled. Rows come from the fill functions of the
 * rules, and one totals function serves both reports. The related-item bound can be set from a
 * picker dialog or by typed text, and both ways write the same four values.
 */
#include "reports/books/ReceivePayEtc.h"

#include "money/MoneyPickers.h"
#include "money/RowPicker.h"
#include "reports/books/ReceivePayEtcRules.h"
#include "reports/common/ReportWindow.h"

#include "data/Dbacc.h"

namespace {

// These keys tie conditions(), condition() and the reset of the related items together; a field
// made under another key would not reach the statements.
const QString kDate = QStringLiteral("Date");
const QString kAcc = QStringLiteral("Acc");
const QString kRef = QStringLiteral("Ref");

TReceivePayEtcCondition condition(const ReportConditions& c)
{
    TReceivePayEtcCondition r;
    // A bound the user left unset is copied as it is; the statement builder tests its PKId and
    // leaves the limit out.
    r.DateFrom = c.Get(kDate).From;
    r.DateTo = c.Get(kDate).To;
    r.AccFrom = c.Get(kAcc).Tagged.From;
    r.AccTo = c.Get(kAcc).Tagged.To;
    r.RefFrom = c.Get(kRef).Tagged.From;
    r.RefTo = c.Get(kRef).Tagged.To;
    return r;
}

// The edit's text is the bound until a group is chosen: a name typed and left unpicked still
// bounds the range.
bool pickGroup(const QString& editText, TConditionValue& value, bool to, const ReportConditions&)
{
    // The bound is written before the dialog opens, so cancelling returns false but still leaves
    // the typed text, or an unset bound for an empty edit, in `value`. Groups are known by name
    // alone: the 1 merely marks the bound as set, and type and code stay empty.
    TTaggedBound& bound = to ? value.Tagged.To : value.Tagged.From;
    bound = editText.isEmpty() ? TTaggedBound() : TTaggedBound{1, 0, QString(), editText};
    QString group;
    if (!SelectReceivePayEtcAcc(QString(), PickerFilter(), QString(), true, group))
        return false;
    bound = {1, 0, QString(), group};
    return true;
}

// The condition both reports share; the strip texts are the ledger's.
std::vector<ConditionField> conditions()
{
    ConditionField acc = MakeCondition(ConditionKind::Tagged, kAcc, QStringLiteral("계정명"), QStringLiteral("입출금항목:"));
    acc.Pick = pickGroup;
    // A typed name is the bound as it is, as pickGroup takes it.
    acc.Match = [](const QString& text, TConditionValue& value, bool to, const ReportConditions&) {
        (to ? value.Tagged.To : value.Tagged.From) = {1, 0, QString(), text};
        // Reports one match without asking the database. A name that no account has is still a
        // usable limit, because the range compares names as text: from "B" takes in the names that
        // sort at or after "B".
        return 1;
    };
    acc.EmptyOpens = true;
    // Another account range asks for its related items anew.
    acc.Changed = [](ReportConditions& c) { c[kRef].Tagged = {}; };
    acc.StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kAcc);
        if (v.Tagged.Open())
            return QStringLiteral("(전체항목)");
        return QStringLiteral("%1 부터  %2 까지").arg(v.Tagged.From.Name, v.Tagged.To.Name);
    };
    ConditionField ref = MakeCondition(ConditionKind::Tagged, kRef, QStringLiteral("관련항목"), QStringLiteral("관련항목:"));
    ref.Pick = PickReceivePayEtcRefBound;
    ref.Match = MatchReceivePayEtcRefBound;
    ref.OpenOnTyping = true;
    ref.AllText = QStringLiteral("(전체항목)");
    return {MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("조회기간:")), acc, ref};
}

std::vector<TotalSwitch> switches(const QString& groupCaption)
{
    // Both reports pass the same menu and setting names and differ just in the caption.
    return {{ReportRowKind::GroupTotal, QStringLiteral("mnuShowAccTotal"), groupCaption, QStringLiteral("ShowAccTotal")},
            GrandTotalSwitch()};
}

// The related items found in the journal, on the shared row picker.
bool refDialog(const QString& prompt, const QString& findText, bool alwaysShow, TReceivePayEtcRef& ref)
{
    TRowPickerSpec spec;
    spec.ObjectName = QStringLiteral("frmSelectReceivePayEtcRef");
    spec.Caption = QStringLiteral("관련항목 찾기");
    spec.DefaultPrompt = QStringLiteral("관련항목을 선택하세요");
    spec.Columns = {{QStringLiteral("코드"), 84}, {QStringLiteral("관련항목명"), 165}};
    return PickStatementRow<TReceivePayEtcRef>(
        spec, prompt, findText, alwaysShow, ReceivePayEtcRefStatement,
        [](const DataSet& ds) {
            // Positions follow the select list of relatedItems(): type, id, type word, code, name.
            // Field 2, the type word, is skipped here.
            return std::pair{TReceivePayEtcRef{int(ds.AsInteger(0)), ds.AsInt64(1), ds.AsString(3), ds.AsString(4)},
                             QStringList{ds.AsString(3), ds.AsString(4)}};
        },
        ref);
}

} // namespace

bool PickReceivePayEtcRefBound(const QString& findText, TConditionValue& value, bool to, const ReportConditions&)
{
    TReceivePayEtcRef ref;
    if (!SelectReceivePayEtcRef(QStringLiteral("관련된 항목을 선택하세요."), findText, true, ref))
        return false;
    TTaggedBound& bound = to ? value.Tagged.To : value.Tagged.From;
    // The bound starts with the id and then the type, the reverse of TReceivePayEtcRef: partner 12
    // becomes {12, 1, code, name}. A cancelled dialog has returned above and leaves the old bound
    // in place.
    bound = {ref.RefId, ref.RefType, ref.RefAlias, ref.RefName};
    return true;
}

int MatchReceivePayEtcRefBound(const QString& text, TConditionValue& value, bool to, const ReportConditions&)
{
    TTaggedBound found;
    int count = 0;
    // The statement stops at two rows, so the result is 0, 1 or 2, where 2 means more than one.
    // The first row is remembered but stored just when it is alone; otherwise the bound keeps its
    // former value.
    for (DataSet ds = OpenDataSet(ReceivePayEtcRefNamed(text)); !ds.Eof(); ds.Next())
        if (++count == 1)
            found = {ds.AsInt64(1), int(ds.AsInteger(0)), ds.AsString(3), ds.AsString(4)};
    if (count == 1)
        (to ? value.Tagged.To : value.Tagged.From) = found;
    return count;
}

bool SelectReceivePayEtcRef(const QString& prompt, const QString& findText, bool alwaysShow, TReceivePayEtcRef& ref)
{
    return refDialog(prompt, findText, alwaysShow, ref);
}

TReportDescription ReceivePayEtcReport()
{
    TReportDescription d;
    d.RightId = kReceivePayEtcRight;
    d.Title = QStringLiteral("기타채권채무명세서");
    d.ObjectName = QStringLiteral("frmReceivePayEtc");
    d.HelpContext = 13001;
    d.LayoutSerial = 1;
    d.LayoutBeforeBuild = true;
    d.Columns = ReceivePayEtcColumns();
    // The order on screen differs from the order in the store, which FillReceivePayEtc writes by
    // position. Rearranging the grid therefore belongs here, not in ReceivePayEtcColumns.
    d.GridOrder = {"TransactDate", "accname", "name", "RefName", "dr", "cr", "bal", "remark", "TransactId"};
    d.Conditions = conditions();
    d.ConditionObjectName = QStringLiteral("frmReceivePayEtcCondition");
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) { FillReceivePayEtc(store, condition(c)); };
    d.Totals = [](ReportRowStore& store, const std::vector<uint32_t>& rows, const ShownTotals& shown) {
        return ReceivePayEtcTotals(store, rows, shown.Group, shown.Grand);
    };
    // The same column in which ReceivePayEtcTotals writes its "(합계)" and "(누계)" labels.
    d.LabelField = QStringLiteral("RefName");
    d.Switches = switches(QStringLiteral("계정별 집계표시"));
    d.KeyField = QStringLiteral("TransactId");
    return d;
}

TReportDescription ReceivePayEtcSummaryReport()
{
    TReportDescription d;
    d.RightId = kReceivePayEtcSummaryRight;
    d.Title = QStringLiteral("기타채권/채무집계표");
    d.ObjectName = QStringLiteral("frmReceivePayEtcSummary");
    d.HelpContext = 13001;
    d.Columns = ReceivePayEtcSummaryColumns();
    d.Conditions = conditions();
    d.ConditionObjectName = QStringLiteral("frmReceivePayEtcCondition");
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) { FillReceivePayEtcSummary(store, condition(c)); };
    // The ledger's totals function works here too because it finds its columns by name; dr, for
    // example, is column 5 in the ledger and column 4 here.
    d.Totals = [](ReportRowStore& store, const std::vector<uint32_t>& rows, const ShownTotals& shown) {
        return ReceivePayEtcTotals(store, rows, shown.Group, shown.Grand);
    };
    d.Switches = switches(QStringLiteral("계정별집계표시"));
    // A summary row stands for many vouchers: it traces to nothing.
    d.Traces = false;
    return d;
}

TReportWindow* ShowReceivePayEtc()
{
    return OpenReport(ReceivePayEtcReport());
}

TReportWindow* ShowReceivePayEtcSummary()
{
    return OpenReport(ReceivePayEtcSummaryReport());
}
