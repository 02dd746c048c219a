#include "reports/books/BankbookSummary.h"

#include "reports/books/BankbookPicker.h"
#include "reports/books/BankbookTrack.h"
#include "reports/books/BookRules.h"
#include "shell/common/MessageNotifier.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString kTitle = QStringLiteral("계좌별잔고현황");

TReportDescription bankbookSummaryDescription()
{
    TReportDescription d;
    d.RightId = kBankbookSummaryRight;
    d.Title = kTitle;
    d.HelpContext = 23002;
    d.PrinterSetupCaption = QStringLiteral("인쇄 설정...");
    d.Columns = BankbookSummaryColumns();
    d.DefaultColumns = {{QStringLiteral("BankbookAlias"), QStringLiteral("계좌코드"), 64, true},
                        {QStringLiteral("BankName"), QStringLiteral("은행명"), 128, true},
                        {QStringLiteral("AccountNumber"), QStringLiteral("계좌번호"), 128, true},
                        {QStringLiteral("AccountBalance"), QStringLiteral("잔고"), 64, true}};
    d.KeyField = QStringLiteral("BankbookId");
    d.LabelField = QStringLiteral("AccountNumber");
    d.SumFields = {QStringLiteral("AccountBalance")};
    d.Switches = {GrandTotalSwitch()};
    d.ConditionLabels = {{QStringLiteral("lblDate"), QStringLiteral("검색일자:")},
                         {QStringLiteral("lblBankbook"), QStringLiteral("검색계좌:")}};
    return d;
}

} // namespace

TfrmBankbookSummary::TfrmBankbookSummary() : TReportWindow(bankbookSummaryDescription())
{
    setObjectName(QStringLiteral("frmBankbookSummary"));
    DateTo = QDate::currentDate();
}

void TfrmBankbookSummary::FillRows(ReportRowStore& store)
{
    FillBankbookSummary(store, DateTo, BankbookFrom, BankbookTo);
}

void TfrmBankbookSummary::ShowConditionText()
{
    ConditionValue(QStringLiteral("lblDate"))->setText(DateTo.toString(QStringLiteral("yyyy-MM-dd")));
    ConditionValue(QStringLiteral("lblBankbook"))
        ->setText(BankbookFrom.PKId <= 0 && BankbookTo.PKId <= 0
                      ? QStringLiteral("(모든 계좌)")
                      : PeriodText(BankbookFrom.PKId > 0 ? BankbookText(BankbookFrom) : QStringLiteral(", "),
                                   BankbookTo.PKId > 0 ? BankbookText(BankbookTo) : QStringLiteral(", ")));
}

bool TfrmBankbookSummary::RunConditionDialog()
{
    TfrmBankbookSummaryCondition dialog(this);
    dialog.setWindowTitle(QStringLiteral("계좌잔고"));
    dialog.DateTo = DateTo;
    dialog.BankbookFrom = BankbookFrom;
    dialog.BankbookTo = BankbookTo;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    DateTo = dialog.DateTo;
    BankbookFrom = dialog.BankbookFrom;
    BankbookTo = dialog.BankbookTo;
    return true;
}

void TfrmBankbookSummary::TrackSource(int storeRow)
{
    // Every row, the cumulative row too, opens the movement report of its account (none: the
    // report asks for one).
    const ReportRowStore* store = Data->Store();
    const int key = store->FieldIndex(QStringLiteral("BankbookId"));
    ShowBankbookTrackForBankbook(store->Int(storeRow, key));
}

TfrmBankbookSummaryCondition::TfrmBankbookSummaryCondition(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmBankbookSummaryCondition"));
    setWindowTitle(QStringLiteral("계좌잔고"));
    AddLabel(QStringLiteral("lblDateFrom"), QStringLiteral("검색기간"), 8, 4, 240);
    eDateTo = AddDateEdit(QStringLiteral("eDateTo"), 8, 20, 240);
    AddLabel(QStringLiteral("lblBankbook"), QStringLiteral("검색계좌"), 8, 44, 240);
    eBankbookFrom = AddEdit(QStringLiteral("eBankbookFrom"), 8, 60, 220);
    btnFindBankbookFrom = AddFindButton(QStringLiteral("btnFindBankbookFrom"), eBankbookFrom);
    eBankbookTo = AddEdit(QStringLiteral("eBankbookTo"), 8, 84, 220);
    btnFindBankbookTo = AddFindButton(QStringLiteral("btnFindBankbookTo"), eBankbookTo);
    DateTo = QDate::currentDate();
    connect(eDateTo, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateTo = d; });
    connect(btnFindBankbookFrom, &QToolButton::clicked, this,
            [this] { RunGuarded([this] { btnFindBankbookFromClick(); }); });
    connect(btnFindBankbookTo, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindBankbookToClick(); }); });
}

void TfrmBankbookSummaryCondition::btnFindBankbookFromClick()
{
    eBankbookFrom->setFocus();
    TBankbookRecord chosen = BankbookFrom;
    if (!PickBankbook(QStringLiteral("계좌를 선택하세요."), eBankbookFrom->text(), true, chosen))
        return;
    BankbookFrom = chosen;
    BankbookTo = chosen;
    eBankbookFrom->setText(BankbookText(chosen));
    eBankbookTo->setText(BankbookText(chosen));
}

void TfrmBankbookSummaryCondition::btnFindBankbookToClick()
{
    eBankbookTo->setFocus();
    TBankbookRecord chosen = BankbookTo;
    if (!PickBankbook(QStringLiteral("계좌를 선택하세요."), eBankbookTo->text(), true, chosen))
        return;
    BankbookTo = chosen;
    eBankbookTo->setText(BankbookText(chosen));
}

void TfrmBankbookSummaryCondition::showEvent(QShowEvent* event)
{
    const QDate day = DateTo;
    eDateTo->setDate(day);
    if (BankbookFrom.PKId > 0)
        eBankbookFrom->setText(BankbookText(BankbookFrom));
    if (BankbookTo.PKId > 0)
        eBankbookTo->setText(BankbookText(BankbookTo));
    eDateTo->setFocus();
    TReportConditionDialog::showEvent(event);
}

TfrmBankbookSummary* ShowBankbookSummary()
{
    return OpenReportWindow<TfrmBankbookSummary>(kBankbookSummaryRight, [](TfrmBankbookSummary&) {});
}

TfrmBankbookSummary* ShowBankbookSummaryForBankbook(int64_t bankbookId)
{
    return OpenReportWindow<TfrmBankbookSummary>(kBankbookSummaryRight, [bankbookId](TfrmBankbookSummary& w) {
        w.BankbookFrom.PKId = bankbookId;
        TdmBLL::GetBankbookRecord(w.BankbookFrom);
        w.BankbookTo = w.BankbookFrom;
    });
}
