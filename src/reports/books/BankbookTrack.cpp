#include "reports/books/BankbookTrack.h"

#include "reports/books/BankbookPicker.h"
#include "reports/books/BookRules.h"
#include "shell/common/MessageNotifier.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString kTitle = QStringLiteral("계좌입출금명세서");

TReportDescription bankbookTrackDescription()
{
    TReportDescription d;
    d.RightId = kBankbookTrackRight;
    d.Title = kTitle;
    d.HelpContext = 23001;
    d.Columns = BankbookTrackColumns();
    d.DefaultColumns = {{QStringLiteral("TransactDate"), QStringLiteral("날짜"), 64, true},
                        {QStringLiteral("TransactId"), QStringLiteral("전표번호"), 64, false},
                        {QStringLiteral("TransactTypeText"), QStringLiteral("거래종류"), 48, true},
                        {QStringLiteral("AmountIn"), QStringLiteral("예입금액"), 64, true},
                        {QStringLiteral("AmountOut"), QStringLiteral("인출금액"), 64, true},
                        {QStringLiteral("AccountBalance"), QStringLiteral("잔액"), 64, true},
                        {QStringLiteral("TrsSummary"), QStringLiteral("거래내용"), 200, true},
                        {QStringLiteral("RefText"), QStringLiteral("비고"), 120, true}};
    d.KeyField = QStringLiteral("TransactId");
    d.LabelField = QStringLiteral("TransactTypeText");
    d.DateField = QStringLiteral("TransactDate");
    d.SumFields = {QStringLiteral("AmountIn"), QStringLiteral("AmountOut")};
    d.Switches = DateTotalSwitches();
    d.ConditionLabels = {{QStringLiteral("lblDate"), QStringLiteral("입출금기간:")},
                         {QStringLiteral("lblBankbook"), QStringLiteral("검색계좌:")}};
    return d;
}

} // namespace

TfrmBankbookTrack::TfrmBankbookTrack() : TReportWindow(bankbookTrackDescription())
{
    setObjectName(QStringLiteral("frmBankbookTrack"));
    DateFrom = DateTo = QDate::currentDate();
}

bool TfrmBankbookTrack::ReadyToBuild()
{
    if (Account.PKId <= 0) {
        ShowViewMessage(kChooseAccountMessage);
        return false;
    }
    HideViewMessage();
    return true;
}

void TfrmBankbookTrack::FillRows(ReportRowStore& store)
{
    FillBankbookTrack(store, Account.PKId, DateFrom, DateTo);
}

void TfrmBankbookTrack::ShowConditionText()
{
    ConditionValue(QStringLiteral("lblDate"))->setText(PeriodText(DateFrom, DateTo));
    ConditionValue(QStringLiteral("lblBankbook"))
        ->setText(Account.PKId > 0 ? BankbookText(Account) : QStringLiteral("(선택된 계좌 없음)"));
}

bool TfrmBankbookTrack::RunConditionDialog()
{
    TfrmBankbookTrackCondition dialog(this);
    dialog.setWindowTitle(kTitle);
    dialog.DateFrom = DateFrom;
    dialog.DateTo = DateTo;
    dialog.Account = Account;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    DateFrom = dialog.DateFrom;
    DateTo = dialog.DateTo;
    Account = dialog.Account;
    return true;
}

TfrmBankbookTrackCondition::TfrmBankbookTrackCondition(QWidget* parent) : TReportConditionDialog(parent)
{
    setObjectName(QStringLiteral("frmBankbookTrackCondition"));
    setWindowTitle(kTitle);
    AddLabel(QStringLiteral("lblDateFrom"), QStringLiteral("검색기간"), 8, 4, 240);
    eDateFrom = AddDateEdit(QStringLiteral("eDateFrom"), 8, 20, 240);
    eDateTo = AddDateEdit(QStringLiteral("eDateTo"), 8, 44, 240);
    AddLabel(QStringLiteral("lblBankbook"), QStringLiteral("검색계좌"), 8, 68, 240);
    eBankbook = AddEdit(QStringLiteral("eBankbook"), 8, 84, 220);
    btnFindBankbook = AddFindButton(QStringLiteral("btnFindBankbook"), eBankbook);
    DateFrom = DateTo = QDate::currentDate();
    connect(eDateFrom, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateFrom = d; });
    connect(eDateTo, &QDateEdit::dateChanged, this, [this](const QDate& d) { DateTo = d; });
    connect(btnFindBankbook, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnFindBankbookClick(); }); });
}

void TfrmBankbookTrackCondition::btnFindBankbookClick()
{
    eBankbook->setFocus();
    TBankbookRecord chosen = Account;
    if (PickBankbook(QStringLiteral("계좌를 선택하세요."), eBankbook->text(), true, chosen)) {
        Account = chosen;
        eBankbook->setText(BankbookText(Account));
    }
    btnOk->setEnabled(Account.PKId > 0);
}

void TfrmBankbookTrackCondition::showEvent(QShowEvent* event)
{
    const QDate from = DateFrom, to = DateTo;
    eDateFrom->setDate(from);
    eDateTo->setDate(to);
    if (Account.PKId > 0)
        eBankbook->setText(BankbookText(Account));
    btnOk->setEnabled(Account.PKId > 0);
    TReportConditionDialog::showEvent(event);
}

TfrmBankbookTrack* ShowBankbookTrack()
{
    return OpenReportWindow<TfrmBankbookTrack>(kBankbookTrackRight, [](TfrmBankbookTrack&) {});
}

TfrmBankbookTrack* ShowBankbookTrackForBankbook(int64_t bankbookId)
{
    return OpenReportWindow<TfrmBankbookTrack>(kBankbookTrackRight, [bankbookId](TfrmBankbookTrack& w) {
        w.DateTo = QDate::currentDate();
        w.DateFrom = w.DateTo.addMonths(-1);
        w.Account.PKId = bankbookId;
        if (bankbookId > 0)
            TdmBLL::GetBankbookRecord(w.Account);
    });
}
