/*
 * Runs the search dialogs of the money books and turns the chosen row into what the caller asked
 * for. The record pickers get an id from pickId, load a local record by it and copy that to the
 * caller at the end, so a cancelled search leaves the caller's record alone. The receivable and
 * payable groups have no single row id, so they go through pickGroupRow with a statement of their
 * own. The two narrower note pickers add a restriction to the filter and call SelectNote.
 */
#include "money/MoneyPickers.h"

#include "money/MoneyEditors.h"
#include "money/PickerDialogs.h"
#include "money/RowPicker.h"

#include "shell/Targets.h"

#include "data/Dbacc.h"

#include <memory>

namespace {

// The template argument decides which dialog the factory creates; the rest of the search is the
// same for each kind. The callers read an id of 0 as nothing chosen.
template <class Dialog>
int64_t pickId(PickerKind kind, const QString& prompt, const PickerFilter& filter, const QString& findText,
               bool alwaysShow)
{
    return RunPickerForId(kind, prompt, filter, findText, alwaysShow, [](PickerQuery* query, QWidget* parent) {
        return std::unique_ptr<TfrmSelectMaster>(new Dialog(query, parent));
    });
}

// A caller's filter comes first; the restriction is joined to it.
PickerFilter joined(const PickerFilter& filter, const QString& restriction)
{
    // An empty filter must not leave a leading "and", so the restriction then stands alone. A
    // filter "a = 1" with the restriction "(b <> 0)" becomes "a = 1 and (b <> 0)".
    return filter.IsEmpty() ? PickerFilter(restriction)
                            : PickerFilter(filter.Text() + QStringLiteral(" and ") + restriction);
}

} // namespace

QString BankbookDisplayText(const TBankbookRecord& record)
{
    return record.BankName + QStringLiteral(", ") + record.AccountNumber;
}

bool SelectBankbook(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TBankbookRecord& record)
{
    TBankbookRecord fresh;
    fresh.PKId = pickId<TfrmSelectBankbook>(PickerKind::Bankbook, prompt, filter, findText, alwaysShow);
    // Gives up both when nothing was chosen and when the chosen row can't be loaded.
    if (fresh.PKId == 0 || !TdmBLL::GetBankbookRecord(fresh))
        return false;
    // The caller gets a zero balance in the record, whatever the load put there.
    fresh.AccountBalance = Money();
    fresh.DisplayText = BankbookDisplayText(fresh);
    record = fresh;
    return true;
}

bool SelectCreditCard(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TCreditCardRecord& record)
{
    TCreditCardRecord fresh;
    fresh.PKId = pickId<TfrmSelectCard>(PickerKind::CreditCard, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0 || !TdmBLL::GetCreditCardRecord(fresh))
        return false;
    record = fresh;
    return true;
}

bool SelectInOutAccount(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                        TInOutAccount& record)
{
    TInOutAccount fresh;
    fresh.PKId = pickId<TfrmSelectInOutAccount>(PickerKind::InOutAccount, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0)
        return false;
    TdmBLL::GetInOutAccountRecord(fresh);
    record = fresh;
    return true;
}

bool SelectInOutGroup(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      QString& group)
{
    const int64_t id = pickId<TfrmSelectInoutAccountGroup>(PickerKind::InOutGroup, prompt, filter, findText, alwaysShow);
    if (id == 0)
        return false;
    // The dialog hands back the id of an account that stands for its group, so that account is
    // loaded just to read the group name.
    TInOutAccount account;
    account.PKId = id;
    TdmBLL::GetInOutAccountRecord(account);
    group = account.GroupName;
    return true;
}

// Builds the group search, with distinct working over the columns selected. A group whose accounts
// have the related types 1 and 2 gives one row without perRefType and two rows with it.
TSQLStatement ReceivePayEtcGroupStatement(const PickerFilter& filter, const QString& findText, bool perRefType)
{
    TSQLStatement sql;
    if (perRefType)
        sql.Add(QStringLiteral("select distinct groupname, reftype, %1 as reftypetext")
                    .arg(JournalRefTypeWord(sql, QStringLiteral("reftype"), QStringLiteral("없음"))));
    else
        sql.Add("select distinct groupname");
    // Codes 1 to 4 are the increases and decreases of receivables and payables. This leaves out 0
    // (no handling), 5 (expense), 6 (income) and null.
    sql.Add("from inoutaccount where (acct > 0 and acct < 5)");
    // The note groups belong to the note screens.
    if (perRefType)
        sql.Add("and (groupname <> :notein: and groupname <> :noteout:)")
            .SetString("notein", kAccNoteReceivable)
            .SetString("noteout", kAccNotePayable);
    sql.Add("and contains(ifnull(groupname, ''), :find:)").SetString("find", findText.toLower());
    if (!filter.IsEmpty()) {
        // The parentheses keep an "or" inside the caller's filter from bypassing the conditions
        // before it. Bind then supplies the values that the filter's text refers to.
        sql.Add(QStringLiteral("and (%1)").arg(filter.Sql(QStringLiteral("inoutaccount"))));
        filter.Bind(sql);
    }
    sql.Add(perRefType ? "order by groupname, reftype" : "order by groupname");
    return sql;
}

namespace {

// A chosen row of the group search; RefType stays 0 when the search has no type column.
struct GroupRow
{
    QString Group;
    int RefType = 0;
};

bool pickGroupRow(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                  bool perRefType, GroupRow& chosen)
{
    TRowPickerSpec spec;
    spec.ObjectName = perRefType ? QStringLiteral("frmSelectReceivePayEtcAcc2") : QStringLiteral("frmSelectReceivePayEtcAcc");
    spec.Caption = QStringLiteral("계정 찾기");
    spec.DefaultPrompt = QStringLiteral("계정을 선택하세요.");
    spec.Columns = {{QStringLiteral("계정명"), 250}};
    if (perRefType)
        spec.Columns.push_back({QStringLiteral("관련항목"), 0});
    return PickStatementRow<GroupRow>(
        spec, prompt, findText, alwaysShow,
        [&](const QString& text) { return ReceivePayEtcGroupStatement(filter, text, perRefType); },
        [perRefType](const DataSet& ds) {
            // Columns are read by position: 0 is the group, 1 the type code, 2 its word. Without
            // perRefType the statement selects column 0 alone, so the others must not be read. The
            // string list is what the dialog shows, while the GroupRow is what the caller gets
            // back.
            if (!perRefType)
                return std::pair{GroupRow{ds.AsString(0), 0}, QStringList{ds.AsString(0)}};
            return std::pair{GroupRow{ds.AsString(0), int(ds.AsInteger(1))}, QStringList{ds.AsString(0), ds.AsString(2)}};
        },
        chosen);
}

} // namespace

bool SelectReceivePayEtcAcc(const QString& prompt, const PickerFilter& filter, const QString& findText,
                            bool alwaysShow, QString& group)
{
    GroupRow row;
    if (!pickGroupRow(prompt, filter, findText, alwaysShow, false, row))
        return false;
    group = row.Group;
    return true;
}

bool SelectReceivePayEtcAcc2(const QString& prompt, const PickerFilter& filter, const QString& findText,
                             bool alwaysShow, QString& group, int& refType)
{
    GroupRow row;
    if (!pickGroupRow(prompt, filter, findText, alwaysShow, true, row))
        return false;
    group = row.Group;
    refType = row.RefType;
    return true;
}

bool SelectNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                TNoteRecord& record)
{
    TNoteRecord fresh;
    fresh.PKId = pickId<TfrmSelectNote>(PickerKind::Note, prompt, filter, findText, alwaysShow);
    if (fresh.PKId == 0 || !TdmBLL::GetNoteRecord(fresh))
        return false;
    // Set after the load succeeded, so the caller receives a record whose LoadedPKId equals its
    // PKId.
    fresh.LoadedPKId = fresh.PKId;
    record = fresh;
    return true;
}

bool SelectOwnedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                     TNoteRecord& record)
{
    // Open means neither cleared, dishonored nor discounted. A null in one of these flags makes
    // its comparison null and hides the note.
    return SelectNote(prompt,
                      joined(filter, QStringLiteral("(owned <> 0) and (cleared = 0) and (dishonored = 0) and (discounted = 0)")),
                      findText, alwaysShow, record);
}

bool SelectIssuedNote(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                      TNoteRecord& record)
{
    // Same test of an open note as SelectOwnedNote, but on selfpublished instead of owned; a
    // change of what counts as open belongs in both.
    return SelectNote(
        prompt, joined(filter, QStringLiteral("(selfpublished <> 0) and (cleared = 0) and (dishonored = 0) and (discounted = 0)")),
        findText, alwaysShow, record);
}
