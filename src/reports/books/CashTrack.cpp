#include "reports/books/CashTrack.h"

#include "reports/books/BookRules.h"

#include <QDateEdit>
#include <QLabel>

namespace {

const QString kTitle = QStringLiteral("현금출납장");
const QString kConditionCaption = QStringLiteral("현금입출금 내역");

TReportDescription cashTrackDescription()
{
    TReportDescription d;
    d.RightId = kCashTrackRight;
    d.Title = kTitle;
    d.HelpContext = 22001;
    d.Columns = CashBookColumns();
    d.DefaultColumns = {{QStringLiteral("TransactDate"), QStringLiteral("날짜"), 64, true},
                        {QStringLiteral("AmountIn"), QStringLiteral("입금액"), 64, true},
                        {QStringLiteral("AmountOut"), QStringLiteral("출금액"), 64, true},
                        {QStringLiteral("AmountNet"), QStringLiteral("잔액"), 64, true},
                        {QStringLiteral("TransactSummary"), QStringLiteral("거래내용"), 160, true},
                        {QStringLiteral("Remark"), QStringLiteral("메모"), 160, true},
                        {QStringLiteral("TransactId"), QStringLiteral("전표번호"), 64, false}};
    d.KeyField = QStringLiteral("TransactId");
    d.LabelField = QStringLiteral("TransactSummary");
    d.DateField = QStringLiteral("TransactDate");
    d.SumFields = {QStringLiteral("AmountIn"), QStringLiteral("AmountOut")};
    d.Switches = DateTotalSwitches();
    d.ConditionLabels = {{QStringLiteral("lblDate"), QStringLiteral("입출금기간:")}};
    // The brought-forward row is painted like a total row.
    d.PaintAsTotal = [](ReportRowKind kind) {
        return kind == ReportRowKind::BroughtForward || IsTotalRowKind(int(kind));
    };
    return d;
}

} // namespace

TfrmCashTrack::TfrmCashTrack() : TReportWindow(cashTrackDescription())
{
    setObjectName(QStringLiteral("frmCashTrack"));
    DateFrom = DateTo = QDate::currentDate();
}

void TfrmCashTrack::FillRows(ReportRowStore& store)
{
    FillCashBook(store, DateFrom, DateTo);
}

void TfrmCashTrack::ShowConditionText()
{
    ConditionValue(QStringLiteral("lblDate"))->setText(PeriodText(DateFrom, DateTo));
}

bool TfrmCashTrack::RunConditionDialog()
{
    TfrmCashTrackCondition dialog(this);
    dialog.setWindowTitle(kConditionCaption);
    dialog.DateFrom = DateFrom;
    dialog.DateTo = DateTo;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    DateFrom = dialog.DateFrom;
    DateTo = dialog.DateTo;
    return true;
}

TfrmCashTrackCondition::TfrmCashTrackCondition(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmCashTrackCondition"));
    setWindowTitle(kConditionCaption);
    AddLabel(QStringLiteral("lblDateFrom"), QStringLiteral("검색기간"), 8, 4, 240);
    eDateFrom = AddDateEdit(QStringLiteral("eDateFrom"), 8, 20, 240);
    eDateTo = AddDateEdit(QStringLiteral("eDateTo"), 8, 44, 240);
    DateFrom = DateTo = QDate::currentDate();
    connect(eDateFrom, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateFrom = d; });
    connect(eDateTo, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateTo = d; });
}

void TfrmCashTrackCondition::showEvent(QShowEvent* event)
{
    const QDate from = DateFrom, to = DateTo;
    eDateFrom->setDate(from);
    eDateTo->setDate(to);
    eDateFrom->setFocus();
    TReportConditionDialog::showEvent(event);
}

TfrmCashTrack* ShowCashTrack()
{
    return OpenReportWindow<TfrmCashTrack>(kCashTrackRight, [](TfrmCashTrack&) {});
}

TfrmCashTrack* ShowCashTrackForPeriod(const QDate& dateFrom, const QDate& dateTo)
{
    return OpenReportWindow<TfrmCashTrack>(kCashTrackRight, [&](TfrmCashTrack& w) {
        w.DateFrom = dateFrom;
        w.DateTo = dateTo;
    });
}
