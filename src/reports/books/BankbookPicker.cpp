#include "reports/books/BankbookPicker.h"

#include "data/BLL.h"
#include "data/Dbacc.h"
#include "reports/common/ReportDescription.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

std::vector<TBankbookRecord> findAccounts(const QString& findText)
{
    QString pattern = findText.toLower();
    pattern.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    pattern.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    pattern.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    DataSet ds = OpenDataSet(
        TSQLStatement("select pkid, alias, bankname, accountnumber from bankbook")
            .Add("where lower(coalesce(alias,'') || '|' || coalesce(bankname,'') || '|' || coalesce(accountnumber,''))")
            .Add("  like :pattern: escape '\\'")
            .Add("order by alias")
            .SetString("pattern", QLatin1Char('%') + pattern + QLatin1Char('%')));
    std::vector<TBankbookRecord> rows;
    while (!ds.Eof()) {
        TBankbookRecord r;
        r.PKId = ds.AsInt64(0);
        r.Alias = ds.AsString(1);
        r.BankName = ds.AsString(2);
        r.AccountNumber = ds.AsString(3);
        r.DisplayText = r.BankName + QStringLiteral(", ") + r.AccountNumber;
        rows.push_back(r);
        ds.Next();
    }
    return rows;
}

bool defaultPicker(const QString& prompt, const QString&, const QString& findText, bool alwaysShow,
                   TBankbookRecord& account)
{
    std::vector<TBankbookRecord> rows = findAccounts(findText);
    if (!alwaysShow && rows.size() == 1) {
        account = rows.front();
        return true;
    }
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmSelectBankbook"));
    dialog.setWindowTitle(QStringLiteral("은행계좌 선택"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(prompt.isEmpty() ? QStringLiteral("계좌를 선택하세요.") : prompt, &dialog));
    auto* find = new QLineEdit(findText, &dialog);
    find->setObjectName(QStringLiteral("eFind"));
    layout->addWidget(find);
    auto* list = new QTableWidget(&dialog);
    list->setObjectName(QStringLiteral("lstBankbook"));
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels({QStringLiteral("계좌코드"), QStringLiteral("은행명"), QStringLiteral("계좌번호")});
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    layout->addWidget(list, 1);
    auto fill = [&] {
        list->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i) {
            list->setItem(i, 0, new QTableWidgetItem(rows[size_t(i)].Alias));
            list->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].BankName));
            list->setItem(i, 2, new QTableWidgetItem(rows[size_t(i)].AccountNumber));
        }
        if (!rows.empty())
            list->selectRow(0);
    };
    fill();
    QObject::connect(find, &QLineEdit::textChanged, &dialog, [&](const QString& text) {
        rows = findAccounts(text);
        fill();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("선택"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    dialog.resize(420, 320);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0 || size_t(list->currentRow()) >= rows.size())
        return false;
    account = rows[size_t(list->currentRow())];
    return true;
}

BankbookPicker& picker()
{
    static BankbookPicker p = defaultPicker;
    return p;
}

} // namespace

void SetBankbookPicker(BankbookPicker p)
{
    picker() = p ? std::move(p) : BankbookPicker(defaultPicker);
}

bool PickBankbook(const QString& prompt, const QString& findText, bool alwaysShow, TBankbookRecord& account)
{
    return picker()(prompt, QString(), findText, alwaysShow, account);
}

bool PickBankbookBound(const QString& findText, TConditionValue& value, bool to)
{
    TBankbookRecord& bound = to ? value.Bankbooks.To : value.Bankbooks.From;
    TBankbookRecord chosen = bound;
    if (!PickBankbook(QStringLiteral("계좌를 선택하세요."), findText, true, chosen))
        return false;
    bound = chosen;
    return true;
}
