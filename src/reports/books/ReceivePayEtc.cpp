#include "reports/books/ReceivePayEtc.h"

#include "money/MoneyPickers.h"
#include "reports/books/ReceivePayEtcRules.h"
#include "reports/common/ReportWindow.h"

#include "data/Dbacc.h"
#include "data/Errors.h"

#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

const QString kDate = QStringLiteral("Date");
const QString kAcc = QStringLiteral("Acc");
const QString kRef = QStringLiteral("Ref");

TReceivePayEtcCondition condition(const ReportConditions& c)
{
    TReceivePayEtcCondition r;
    r.DateFrom = c.Get(kDate).From;
    r.DateTo = c.Get(kDate).To;
    r.AccFrom = c.Get(kAcc).Tagged.From;
    r.AccTo = c.Get(kAcc).Tagged.To;
    r.RefFrom = c.Get(kRef).Tagged.From;
    r.RefTo = c.Get(kRef).Tagged.To;
    return r;
}

bool pickGroup(const QString&, TConditionValue& value, bool to, const ReportConditions&)
{
    QString group;
    if (!SelectReceivePayEtcAcc(QString(), QString(), true, group))
        return false;
    TTaggedBound& bound = to ? value.Tagged.To : value.Tagged.From;
    bound = {1, 0, QString(), group};
    return true;
}

bool pickRef(const QString& findText, TConditionValue& value, bool to, const ReportConditions&)
{
    TReceivePayEtcRef ref;
    if (!SelectReceivePayEtcRef(QStringLiteral("관련된 항목을 선택하세요."), findText, true, ref))
        return false;
    TTaggedBound& bound = to ? value.Tagged.To : value.Tagged.From;
    bound = {ref.RefId, ref.RefType, ref.RefAlias, ref.RefName};
    return true;
}

// The condition both reports share; the strip texts are the ledger's.
std::vector<ConditionField> conditions()
{
    ConditionField acc = MakeCondition(ConditionKind::Tagged, kAcc, QStringLiteral("계정명"), QStringLiteral("입출금항목:"));
    acc.Pick = pickGroup;
    acc.PickWithText = false;
    acc.StripText = [](const ReportConditions& c) {
        const TConditionValue& v = c.Get(kAcc);
        if (v.Tagged.Open())
            return QStringLiteral("(전체항목)");
        return QStringLiteral("%1 부터  %2 까지").arg(v.Tagged.From.Name, v.Tagged.To.Name);
    };
    ConditionField ref = MakeCondition(ConditionKind::Tagged, kRef, QStringLiteral("관련항목"), QStringLiteral("관련항목:"));
    ref.Pick = pickRef;
    ref.OpenOnTyping = true;
    ref.AllText = QStringLiteral("(전체항목)");
    return {MakeCondition(ConditionKind::Period, kDate, QStringLiteral("검색기간"), QStringLiteral("조회기간:")), acc, ref};
}

std::vector<TotalSwitch> switches(const QString& groupCaption)
{
    return {{ReportRowKind::GroupTotal, QStringLiteral("mnuShowAccTotal"), groupCaption, QStringLiteral("ShowAccTotal")},
            GrandTotalSwitch()};
}

// The related-item picker: the prompt, a search box, the items found in the journal.
class TfrmSelectReceivePayEtcRef : public QDialog
{
public:
    TfrmSelectReceivePayEtcRef(const QString& prompt, const QString& findText, QWidget* parent = nullptr)
        : QDialog(parent)
    {
        setObjectName(QStringLiteral("frmSelectReceivePayEtcRef"));
        setWindowTitle(QStringLiteral("관련항목 찾기"));
        resize(300, 360);
        auto* title = new QLabel(prompt.isEmpty() ? QStringLiteral("관련항목을 선택하세요") : prompt, this);
        title->setObjectName(QStringLiteral("lblTitle"));
        title->setGeometry(8, 8, 284, 16);
        auto* find = new QLabel(QStringLiteral("검색:"), this);
        find->setGeometry(8, 32, 36, 20);
        eFind = new QLineEdit(findText, this);
        eFind->setObjectName(QStringLiteral("eFind"));
        eFind->setGeometry(44, 32, 160, 20);
        auto* btnFind = new QToolButton(this);
        btnFind->setObjectName(QStringLiteral("btnFind"));
        btnFind->setText(QStringLiteral("찾기"));
        btnFind->setShortcut(Qt::Key_F3);
        btnFind->setGeometry(206, 32, 36, 20);
        auto* all = new QPushButton(QStringLiteral("전체보기"), this);
        all->setObjectName(QStringLiteral("Label35"));
        all->setFlat(true);
        all->setGeometry(244, 32, 52, 20);
        DataView = new QTableWidget(this);
        DataView->setObjectName(QStringLiteral("DataView"));
        DataView->setGeometry(8, 58, 284, 260);
        DataView->setColumnCount(2);
        DataView->setHorizontalHeaderLabels({QStringLiteral("코드"), QStringLiteral("관련항목명")});
        DataView->setColumnWidth(0, 84);
        DataView->setColumnWidth(1, 165);
        DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
        DataView->setSelectionMode(QAbstractItemView::SingleSelection);
        DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        DataView->verticalHeader()->hide();
        btnSelect = new QPushButton(QStringLiteral("선택"), this);
        btnSelect->setObjectName(QStringLiteral("btnSelect"));
        btnSelect->setGeometry(136, 326, 76, 26);
        auto* btnCancel = new QPushButton(QStringLiteral("취소"), this);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        btnCancel->setGeometry(216, 326, 76, 26);
        auto* related = new QLabel(QStringLiteral("관련항목"), this);
        related->setEnabled(false);
        related->setGeometry(8, 330, 60, 16);
        connect(btnFind, &QToolButton::clicked, this, [this] { Search(); });
        connect(eFind, &QLineEdit::returnPressed, this, [this] { Search(); });
        connect(all, &QPushButton::clicked, this, [this] {
            eFind->clear();
            Search();
        });
        connect(btnSelect, &QPushButton::clicked, this, [this] { Choose(); });
        connect(DataView, &QTableWidget::cellDoubleClicked, this, [this] { Choose(); });
        connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
        Search();
        eFind->setFocus();
    }

    void Search()
    {
        Rows.clear();
        DataSet ds = OpenDataSet(ReceivePayEtcRefStatement(eFind->text()));
        for (; !ds.Eof(); ds.Next())
            Rows.push_back({int(ds.AsInteger(0)), ds.AsInt64(1), ds.AsString(3), ds.AsString(4)});
        DataView->setRowCount(int(Rows.size()));
        for (int i = 0; i < int(Rows.size()); ++i) {
            DataView->setItem(i, 0, new QTableWidgetItem(Rows[size_t(i)].RefAlias));
            DataView->setItem(i, 1, new QTableWidgetItem(Rows[size_t(i)].RefName));
        }
        btnSelect->setEnabled(!Rows.empty());
        if (!Rows.empty()) {
            DataView->selectRow(0);
            DataView->setFocus();
        }
    }

    void Choose()
    {
        const int row = DataView->currentRow();
        if (Rows.empty() || row < 0) {
            QMessageBox::information(this, QString(),
                                     QStringLiteral("선택된 항목이 없습니다.\n\n찾는 항목이 목록에 없다면, '관련항목'에서 "
                                                    "신규 항목을\n등록할 수 있습니다."));
            return;
        }
        Chosen = Rows[size_t(row)];
        accept();
    }

    QLineEdit* eFind;
    QTableWidget* DataView;
    QPushButton* btnSelect;
    std::vector<TReceivePayEtcRef> Rows;
    TReceivePayEtcRef Chosen;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && DataView->hasFocus()) {
            Choose();
            return;
        }
        QDialog::keyPressEvent(event);
    }
};

bool refDialog(const QString& prompt, const QString& findText, bool alwaysShow, TReceivePayEtcRef& ref)
{
    if (!alwaysShow) {
        DataSet ds = OpenDataSet(ReceivePayEtcRefStatement(findText));
        std::vector<TReceivePayEtcRef> rows;
        for (; !ds.Eof() && rows.size() < 2; ds.Next())
            rows.push_back({int(ds.AsInteger(0)), ds.AsInt64(1), ds.AsString(3), ds.AsString(4)});
        if (rows.size() == 1) {
            ref = rows.front();
            return true;
        }
    }
    TfrmSelectReceivePayEtcRef dialog(prompt, findText);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ref = dialog.Chosen;
    return true;
}

ReceivePayEtcRefPicker& refPicker()
{
    static ReceivePayEtcRefPicker picker = refDialog;
    return picker;
}

} // namespace

void SetReceivePayEtcRefPicker(ReceivePayEtcRefPicker picker)
{
    refPicker() = picker ? std::move(picker) : ReceivePayEtcRefPicker(refDialog);
}

bool SelectReceivePayEtcRef(const QString& prompt, const QString& findText, bool alwaysShow, TReceivePayEtcRef& ref)
{
    return refPicker()(prompt, findText, alwaysShow, ref);
}

bool SelectReceivePayEtcAcc(const QString& prompt, const QString& findText, bool alwaysShow, QString& group)
{
    // The groups of the receivable and payable accounts (codes 1 to 4).
    return SelectInOutGroup(prompt.isEmpty() ? QStringLiteral("계정을 선택하세요.") : prompt,
                            PickerFilter(QStringLiteral("(acct > 0) and (acct < 5)")), findText, alwaysShow, group);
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
    d.DefaultColumns = {{QStringLiteral("TransactDate"), QStringLiteral("일자"), 64, true},
                        {QStringLiteral("accname"), QStringLiteral("계정명"), 128, true},
                        {QStringLiteral("name"), QStringLiteral("입출금항목명"), 128, true},
                        {QStringLiteral("RefName"), QStringLiteral("관련항목명"), 128, true},
                        {QStringLiteral("dr"), QStringLiteral("채권증가/채무감소"), 128, true},
                        {QStringLiteral("cr"), QStringLiteral("채권감소/채무증가"), 128, true},
                        {QStringLiteral("bal"), QStringLiteral("잔액"), 128, true},
                        {QStringLiteral("remark"), QStringLiteral("메모"), 128, true},
                        {QStringLiteral("TransactId"), QStringLiteral("전표번호"), 64, false}};
    d.Conditions = conditions();
    d.ConditionObjectName = QStringLiteral("frmReceivePayEtcCondition");
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) { FillReceivePayEtc(store, condition(c)); };
    d.Totals = [](ReportRowStore& store, const std::vector<uint32_t>& rows, const ShownTotals& shown) {
        return ReceivePayEtcTotals(store, rows, shown.Group, shown.Grand);
    };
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
    d.DefaultColumns = {{QStringLiteral("AccName"), QStringLiteral("계정명"), 72, true},
                        {QStringLiteral("RefName"), QStringLiteral("관련항목명"), 72, true},
                        {QStringLiteral("dr"), QStringLiteral("채권증가/채무감소"), 96, true},
                        {QStringLiteral("cr"), QStringLiteral("채권감소/채무증가"), 96, true},
                        {QStringLiteral("bal"), QStringLiteral("잔액"), 96, true}};
    d.Conditions = conditions();
    d.ConditionObjectName = QStringLiteral("frmReceivePayEtcCondition");
    d.Fill = [](ReportRowStore& store, const ReportConditions& c) { FillReceivePayEtcSummary(store, condition(c)); };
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
