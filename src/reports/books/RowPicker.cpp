/*
 * Lets the user pick one master row from a modal list that is searched again on each change of the
 * find text. PickListRow runs the dialog and knows only texts; the two bound functions give it a
 * query, keep the matching records beside the texts, and turn the returned index back into a
 * record. That works only while records and texts are refilled together and in the same order, so
 * each Find clears and rebuilds both.
 */
#include "reports/books/RowPicker.h"

#include "data/BLL.h"
#include "data/Dbacc.h"
#include "reports/books/LedgerRules.h"
#include "reports/common/ReportDescription.h"
#include "shell/QuickSearch.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// The dialog runs its event loop inside this call, so the variables the lambdas capture by
// reference, and the caller's record list, outlive their use. The dialog sits on the stack and
// owns its widgets, which go with it on return.
int PickListRow(const TRowPickerSpec& spec, const QString& findText, bool alwaysShow)
{
    std::vector<QStringList> rows = spec.Find(findText);
    // Index 0 is the single match of the Find just run. No match and several matches both go on to
    // the dialog, where the find text can be changed.
    if (!alwaysShow && rows.size() == 1)
        return 0;
    QDialog dialog;
    dialog.setObjectName(spec.ObjectName);
    dialog.setWindowTitle(spec.Title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(spec.Prompt, &dialog));
    auto* find = new QLineEdit(findText, &dialog);
    find->setObjectName(QStringLiteral("eFind"));
    layout->addWidget(find);
    auto* list = new QTableWidget(&dialog);
    list->setObjectName(spec.ListName);
    list->setColumnCount(int(spec.Headers.size()));
    list->setHorizontalHeaderLabels(spec.Headers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    layout->addWidget(list, 1);
    // Rebuilds the table from the current rows. A row with fewer texts than headers gets blank
    // cells, as value() returns an empty string past the end. The first row is selected so that
    // accepting without a click takes it.
    auto fill = [&] {
        list->setRowCount(int(rows.size()));
        for (int i = 0; i < int(rows.size()); ++i)
            for (int c = 0; c < int(spec.Headers.size()); ++c)
                list->setItem(i, c, new QTableWidgetItem(rows[size_t(i)].value(c)));
        if (!rows.empty())
            list->selectRow(0);
    };
    fill();
    // Connected after the first fill, and the edit was made with its text already set, so opening
    // the dialog does not run the query twice. Each later change replaces the rows, and the
    // caller's records with them, before the table is refilled.
    QObject::connect(find, &QLineEdit::textChanged, &dialog, [&](const QString& text) {
        rows = spec.Find(text);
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
    // Accepting an empty list also ends here: it has no current row, so the answer is -1 just as
    // for a cancel.
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0 || size_t(list->currentRow()) >= rows.size())
        return -1;
    return list->currentRow();
}

// Writes one end of the card range and leaves the other as it was; a cancel changes nothing and
// returns false.
bool PickCardBound(const QString& findText, TConditionValue& value, bool to)
{
    std::vector<TCreditCardRecord> cards;
    TRowPickerSpec spec;
    spec.ObjectName = QStringLiteral("frmSelectCreditCard");
    spec.Title = QStringLiteral("신용카드 선택");
    spec.Prompt = QStringLiteral("신용카드를 선택하세요.");
    spec.ListName = QStringLiteral("lstCreditCard");
    spec.Headers = {QStringLiteral("코드"), QStringLiteral("카드명")};
    spec.Find = [&cards](const QString& text) {
        cards.clear();
        std::vector<QStringList> texts;
        // Code and name are searched as one lowered text: code C1 and name Main become "c1|main".
        // coalesce is needed because joining a null in SQL gives null, which would drop the row
        // from the list. pkid settles the order of equal codes. The reads below go by column
        // position, so they and the select list must change together.
        DataSet ds = OpenDataSet(TSQLStatement("select pkid, alias, name, feerate from creditcard")
                                     .Add("where lower(coalesce(alias,'') || '|' || coalesce(name,''))")
                                     .Add("  like :pattern: escape '\\'")
                                     .Add("order by alias, pkid")
                                     .SetString("pattern", ContainsPattern(text.toLower())));
        for (; !ds.Eof(); ds.Next()) {
            TCreditCardRecord c;
            c.PKId = ds.AsInt64(0);
            c.Alias = ds.AsString(1);
            c.Name = ds.AsString(2);
            c.FeeRate = ds.AsMoney(3);
            cards.push_back(c);
            texts.push_back({c.Alias, c.Name});
        }
        return texts;
    };
    // The list is shown even for a single match, so a row is taken only once the user accepts it.
    const int chosen = PickListRow(spec, findText, true);
    if (chosen < 0 || size_t(chosen) >= cards.size())
        return false;
    (to ? value.Cards.To : value.Cards.From) = cards[size_t(chosen)];
    return true;
}

bool PickInoutAccountBound(const QString& findText, TConditionValue& value, bool to)
{
    std::vector<TInOutAccount> accounts;
    TRowPickerSpec spec;
    spec.ObjectName = QStringLiteral("frmSelectInOutAccount");
    spec.Title = QStringLiteral("입출금항목 선택");
    spec.Prompt = QStringLiteral("입출금항목을 선택하세요.");
    spec.ListName = QStringLiteral("lstInOutAccount");
    spec.Headers = {QStringLiteral("코드"), QStringLiteral("그룹명"), QStringLiteral("항목명")};
    spec.Find = [&accounts](const QString& text) {
        accounts.clear();
        std::vector<QStringList> texts;
        // The acct test limits the list to expense and income accounts whatever the find text is.
        // The group name is part of the searched text, so typing a group lists its accounts: code
        // 10, group Office and name Paper are searched as "10|office|paper".
        DataSet ds = OpenDataSet(
            TSQLStatement("select pkid, alias, groupname, name, acct, inouttype from inoutaccount")
                .Add("where acct in (:expense:, :income:)")
                .Add("  and lower(coalesce(alias,'') || '|' || coalesce(groupname,'') || '|' || coalesce(name,''))")
                .Add("  like :pattern: escape '\\'")
                .Add("order by alias, pkid")
                .SetInt64("expense", kExpenseKind)
                .SetInt64("income", kIncomeKind)
                .SetString("pattern", ContainsPattern(text.toLower())));
        for (; !ds.Eof(); ds.Next()) {
            TInOutAccount a;
            a.PKId = ds.AsInt64(0);
            a.Alias = ds.AsString(1);
            a.GroupName = ds.AsString(2);
            a.Name = ds.AsString(3);
            a.Acct = ds.AsInteger(4);
            a.InoutType = ds.AsInteger(5);
            accounts.push_back(a);
            texts.push_back({a.Alias, a.GroupName, a.Name});
        }
        return texts;
    };
    const int chosen = PickListRow(spec, findText, true);
    if (chosen < 0 || size_t(chosen) >= accounts.size())
        return false;
    (to ? value.Accounts.To : value.Accounts.From) = accounts[size_t(chosen)];
    return true;
}
