/*
 * Describes four note reports and opens their windows: a register by date of occurrence, a
 * register by maturity, and the notes per partner for received and for issued notes. Each
 * description bundles columns, grid captions, conditions and a callback that turns the chosen
 * conditions into a statement or filled rows from LedgerRules. The two registers share
 * noteRegister, the two partner reports share notesPerPartner. The Show functions build a fresh
 * description and hand it to OpenReport or OpenReportForRecord, some with preset conditions.
 */
#include "reports/books/NoteReports.h"

#include "data/SettlementKinds.h"
#include "masters/Pickers.h"
#include "reports/books/LedgerRules.h"
#include "reports/common/ReportWindow.h"

namespace {

// Condition names are the keys under which the callbacks fetch their values, so a condition has to
// be created and read with the same constant. The registers use "Bp" for the partner range, the
// reports per partner "BusiPart".
const QString kDate = QStringLiteral("Date");
const QString kNote = QStringLiteral("Note");
const QString kBp = QStringLiteral("Bp");
const QString kBusiPart = QStringLiteral("BusiPart");

// The order of the choices carries meaning: index 0 is received and 1 is issued. selfPublished and
// ShowNoteDetailForPeriod rely on it.
ConditionField noteKind()
{
    ConditionField f = MakeCondition(ConditionKind::Choice, kNote, QStringLiteral("어음종류"), QStringLiteral("어음종류:"));
    f.Choices = {QStringLiteral("받을어음"), QStringLiteral("지급어음")};
    f.RadioNames = {QStringLiteral("eNotSelfPublished"), QStringLiteral("eSelfPublished")};
    return f;
}

ConditionField partners(const QString& name, const QString& strip)
{
    ConditionField f = MakeCondition(ConditionKind::Partners, name, QStringLiteral("검색업체"), strip);
    f.AllText = QStringLiteral("(전체업체)");
    return f;
}

// The common part of both registers.
TReportDescription noteRegister(const QString& title, const QString& periodCaption)
{
    TReportDescription d;
    d.Title = title;
    d.Columns = NoteRegisterColumns();
    ConditionField bp = partners(kBp, QStringLiteral("거래처:"));
    bp.Printed = PrintedLine::Never;
    d.Conditions = {MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), periodCaption), bp, noteKind()};
    d.ConditionObjectName = QStringLiteral("frmNoteDetailCondition");
    d.LabelField = QStringLiteral("NoteNumber");
    d.SumFields = {QStringLiteral("Amount")};
    d.Switches = {GrandTotalSwitch()};
    return d;
}

bool selfPublished(const ReportConditions& c)
{
    return c.Get(kNote).Choice == 1;
}

// The twins of the notes per partner.
TReportDescription notesPerPartner(int kind)
{
    const bool received = kind == kNoteReceived;
    TReportDescription d;
    d.RightId = received ? kNoteReceivableRight : kNotePayableRight;
    d.Title = received ? QStringLiteral("업체별받을어음명세") : QStringLiteral("업체별지급어음명세");
    d.ObjectName = received ? QStringLiteral("frmNoteReceivable") : QStringLiteral("frmNotePayable");
    d.HelpContext = received ? 24003 : 24004;
    d.Columns = NotesPerPartnerColumns();
    // Both grids draw on the same columns. The date of the payment line is shown as ReceiveDate
    // for received notes and as transactdate for issued ones, which is why the statement selects
    // it under both names.
    if (received)
        PlaceInGrid(d, {{"BusiPartName", "업체명", 128},   {"PayDate", "만기일"},
                        {"NoteNumber", "어음번호", 96},     {"Amount", "액면가"},
                        {"ReceiveDate", "수취일"},          {"Publisher", "발행인(지)", 128},
                        {"TransferDate", "배서양도일"},     {"TransferTo", "배서양도처", 128}});
    else
        PlaceInGrid(d, {{"BusiPartName", "업체명", 128}, {"PayDate", "만기일"},
                        {"NoteNumber", "어음번호", 96},   {"Amount", "액면가"},
                        {"transactdate", "발생일"},       {"Payer", "지급인(지)", 128}});
    ConditionField bp = partners(kBusiPart, QStringLiteral("검색업체:"));
    // Received notes come from customers, issued ones go to suppliers.
    bp.Pick = [received](const QString&, TConditionValue& value, bool to, const ReportConditions&) {
        TBusiPartRecord& bound = to ? value.Partners.To : value.Partners.From;
        TBusiPartRecord chosen = bound;
        if (!SelectBusiPart(QString(), received ? PickerFilter::NotSupplier() : PickerFilter::NotCustomer(), QString(),
                            true, chosen))
            return false;
        bound = chosen;
        return true;
    };
    d.Conditions = {MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("발생기간:")),
                    bp};
    d.ConditionObjectName = received ? QStringLiteral("frmNoteReceivableCondition")
                                     : QStringLiteral("frmNotePayableCondition");
    d.Statement = [kind](const ReportConditions& c) {
        return NotesPerPartnerStatement(kind, c.Get(kDate).From, c.Get(kDate).To, c.Get(kBusiPart).Partners);
    };
    d.LabelField = QStringLiteral("NoteNumber");
    d.SumFields = {QStringLiteral("Amount")};
    d.Switches = {GrandTotalSwitch()};
    d.Traces = false;
    d.RecordCondition = kBusiPart;
    // To must be set first, as From is counted back from it. Opened on 31 August, the period
    // starts on the last day of February, since addMonths falls back to the last valid day of a
    // shorter month.
    d.RecordDefaults = [](ReportConditions& c) {
        TConditionValue& date = c[kDate];
        date.To = QDate::currentDate();
        date.From = date.To.addMonths(-6);
    };
    return d;
}

} // namespace

TReportDescription NoteDetailReport()
{
    TReportDescription d = noteRegister(QStringLiteral("제어음발생기입장"), QStringLiteral("발생기간:"));
    d.RightId = kNoteDetailRight;
    d.ObjectName = QStringLiteral("frmNoteDetail");
    d.HelpContext = 24001;
    PlaceInGrid(d, {{"TransactDate", "발생일자"},
                    {"NoteNumber", "어음번호", 96},
                    {"Amount", "액면가"},
                    {"PayDate", "만기일"},
                    {"ReceiveFrom", "수취한 곳", 128},
                    {"TransferTo", "지급한 곳", 128},
                    {"TransactId", "전표번호", 64, false}});
    // Captures nothing and reads the conditions at call time, so the same description serves any
    // later choice of period, note kind or partners.
    d.Statement = [](const ReportConditions& c) {
        return NoteDetailStatement(c.Get(kDate).From, c.Get(kDate).To, selfPublished(c), c.Get(kBp).Partners);
    };
    // Names the voucher number column, which NoteDetailStatement supplies in each row; the due
    // register sets no key because its fill leaves that column empty.
    d.KeyField = QStringLiteral("TransactId");
    return d;
}

TReportDescription NoteDueReport()
{
    TReportDescription d = noteRegister(QStringLiteral("제어음기일도래장"), QStringLiteral("만기일자:"));
    d.RightId = kNoteDueRight;
    d.ObjectName = QStringLiteral("frmNoteDue");
    d.HelpContext = 24002;
    d.LayoutSerial = 2;
    PlaceInGrid(d, {{"PayDate", "만기일"},
                    {"NoteNumber", "어음번호", 96},
                    {"Amount", "액면가"},
                    {"BusiPartName", "수취/지급처", 128},
                    {"TransactDate", "발생일자"},
                    {"Publisher", "발행인(지)", 128},
                    {"Payer", "지급인(지)", 128},
                    {"status", "상태", 48}});
    // Uses Fill where the other reports set a Statement, because the state column is computed from
    // the note's flags and does not exist in the query result.
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) {
        FillNoteDue(store, c.Get(kDate).From, c.Get(kDate).To, selfPublished(c), c.Get(kBp).Partners);
    };
    d.Traces = false;
    return d;
}

TReportDescription NoteReceivableReport()
{
    return notesPerPartner(kNoteReceived);
}

TReportDescription NotePayableReport()
{
    return notesPerPartner(kNoteIssued);
}

TReportWindow* ShowNoteDetail()
{
    return OpenReport(NoteDetailReport());
}

// Starts from the default conditions and overwrites only the period and the note kind, so the
// partner range keeps its default. The description is held in a local because the conditions must
// be derived from the same one that is opened.
TReportWindow* ShowNoteDetailForPeriod(bool selfPublished, const QDate& dateFrom, const QDate& dateTo)
{
    const TReportDescription d = NoteDetailReport();
    ReportConditions c = DefaultConditions(d);
    c[kDate].From = dateFrom;
    c[kDate].To = dateTo;
    c[kNote].Choice = selfPublished ? 1 : 0;
    return OpenReport(d, &c);
}

TReportWindow* ShowNoteDue()
{
    return OpenReport(NoteDueReport());
}

TReportWindow* ShowNoteReceivable()
{
    return OpenReport(NoteReceivableReport());
}

// The partner id is passed along with a description whose RecordCondition names the partner
// condition and whose RecordDefaults sets the last six months.
TReportWindow* ShowNoteReceivableForPartner(int64_t partnerId)
{
    return OpenReportForRecord(NoteReceivableReport(), partnerId);
}

TReportWindow* ShowNotePayable()
{
    return OpenReport(NotePayableReport());
}

TReportWindow* ShowNotePayableForPartner(int64_t partnerId)
{
    return OpenReportForRecord(NotePayableReport(), partnerId);
}
