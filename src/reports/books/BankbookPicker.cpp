#include "reports/books/BankbookPicker.h"

#include "data/BLL.h"
#include "data/Dbacc.h"
#include "reports/books/RowPicker.h"
#include "reports/common/ReportDescription.h"
#include "shell/QuickSearch.h"

#include <vector>

namespace {

std::vector<TBankbookRecord> findAccounts(const QString& findText)
{
    DataSet ds = OpenDataSet(
        TSQLStatement("select pkid, alias, bankname, accountnumber from bankbook")
            .Add("where lower(coalesce(alias,'') || '|' || coalesce(bankname,'') || '|' || coalesce(accountnumber,''))")
            .Add("  like :pattern: escape '\\'")
            .Add("order by alias")
            .SetString("pattern", ContainsPattern(findText.toLower())));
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
    std::vector<TBankbookRecord> rows;
    TRowPickerSpec spec;
    spec.ObjectName = QStringLiteral("frmSelectBankbook");
    spec.Title = QStringLiteral("은행계좌 선택");
    spec.Prompt = prompt.isEmpty() ? QStringLiteral("계좌를 선택하세요.") : prompt;
    spec.ListName = QStringLiteral("lstBankbook");
    spec.Headers = {QStringLiteral("계좌코드"), QStringLiteral("은행명"), QStringLiteral("계좌번호")};
    spec.Find = [&rows](const QString& text) {
        rows = findAccounts(text);
        std::vector<QStringList> texts;
        for (const TBankbookRecord& r : rows)
            texts.push_back({r.Alias, r.BankName, r.AccountNumber});
        return texts;
    };
    const int chosen = PickListRow(spec, findText, alwaysShow);
    if (chosen < 0 || size_t(chosen) >= rows.size())
        return false;
    account = rows[size_t(chosen)];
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
