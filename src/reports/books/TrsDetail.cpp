/*
 * Describes the voucher list report as data and opens it in a report window. The description
 * carries three conditions, each with a function that words it for display, and a function that
 * turns their values into the SQL statement. Conditions are created and looked up by the names
 * below, so both places must use the same constant.
 */
#include "reports/books/TrsDetail.h"

#include "data/Common.h"
#include "reports/books/LedgerRules.h"
#include "reports/common/ReportWindow.h"

namespace {

const QString kDate = QStringLiteral("Date");
const QString kBp = QStringLiteral("Bp");
const QString kKind = QStringLiteral("TrsType");

} // namespace

TReportDescription TrsDetailReport()
{
    TReportDescription d;
    d.RightId = kTrsDetailRight;
    d.Title = QStringLiteral("종합전표현황");
    d.ObjectName = QStringLiteral("frmTrsDetail");
    d.HelpContext = 15003;
    d.Columns = VoucherListColumns();
    ConditionField period = MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("조회기간:"));
    period.StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kDate);
        return QStringLiteral("%1 부터 %2 까지").arg(DateToYmdStr(v.From), DateToYmdStr(v.To));
    };
    ConditionField partners =
        MakeCondition(ConditionKind::Partners, kBp, QStringLiteral("검색업체"), QStringLiteral("조회업체:"));
    partners.StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kBp);
        if (v.Partners.Open())
            return QStringLiteral("(전체업체)");
        // An open end is left blank, so a range with only an upper partner B reads " 부터  B 까지".
        // Both names go in through one arg call, so a "%2" inside the first name is not taken for
        // a placeholder.
        auto name = [](const TBusiPartRecord& p) { return p.PKId > 0 ? p.ShortName : QString(); };
        return QStringLiteral("%1 부터  %2 까지").arg(name(v.Partners.From), name(v.Partners.To));
    };
    ConditionField kind = MakeCondition(ConditionKind::Choice, kKind, QStringLiteral("거래구분"), QStringLiteral("거래구분:"));
    kind.Choices = VoucherKindChoices();
    kind.StripText = [](const ReportConditions& c) {
        // Choice is a position in the list of kinds, with 0 or less meaning all of them.
        const TConditionValue& v = c.Get(kKind);
        return v.Choice <= 0 ? QStringLiteral("(모든 거래)") : VoucherKindChoices().value(v.Choice);
    };
    d.Conditions = {period, partners, kind};
    d.ConditionObjectName = QStringLiteral("frmTrsDetailCondition");
    // The list position is not passed on as it stands: VoucherKindOfChoice turns it into the value
    // the statement takes, so it has to agree with the order of VoucherKindChoices.
    d.Statement = [](const ReportConditions& c) {
        return VoucherListStatement(c.Get(kDate).From, c.Get(kDate).To, c.Get(kBp).Partners,
                                    VoucherKindOfChoice(c.Get(kKind).Choice));
    };
    d.LabelField = QStringLiteral("trstypename");
    d.DateField = QStringLiteral("entered");
    d.SumFields = {QStringLiteral("amount")};
    d.Switches = DateTotalSwitches();
    d.KeyField = QStringLiteral("pkid");
    return d;
}

TReportWindow* ShowTrsDetail()
{
    return OpenReport(TrsDetailReport());
}
