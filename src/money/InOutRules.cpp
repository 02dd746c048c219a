/*
 * Holds the rules of the income and expense voucher apart from its window: which side an account
 * or a stored voucher is on, which settlement kinds that side proposes, how the account and
 * related item are written to the document, and whether the document differs from what is stored.
 * Side 1 receives, side 2 pays and 0 is undecided.
 */
#include "money/InOutRules.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/SettlementKinds.h"

// InoutType 1 gives 2 and InoutType 0 gives 1; another value, or no account, gives 0.
int InOutSlipKind(const TInOutAccount& account)
{
    if (account.PKId <= 0)
        return 0;
    return account.InoutType == 1 ? 2 : account.InoutType == 0 ? 1 : 0;
}

int InOutStoredSlipKind(const TVoucherDocument& doc, const std::optional<TInOutAccount>& posted)
{
    // The journal row's side misjudges an account whose 입출금구분 disagrees with its 처리방법.
    int kind = 0;
    for (const TSettlementLine& s : doc.Settlements()) {
        const TSettlementKind* k = FindSettlementKind(s.Kind);
        if (!k || k->ReceivingSign == 0)
            continue;
        const int side = k->ReceivingSign > 0 ? 1 : 2;
        if (kind != 0 && kind != side) {
            kind = 0; // lines of both sides tell nothing
            // Stopping here keeps a later line from setting a side again: receiving, paying,
            // receiving would otherwise end as 1.
            break;
        }
        kind = side;
    }
    return kind != 0 ? kind : posted ? InOutSlipKind(*posted) : 0;
}

TInOutKinds InOutProposedKinds(int slipKind)
{
    if (slipKind == 2)
        return {kCashOut, kBankOut, kNoteEndorsed, kCardOut};
    return {kCashIn, kBankIn, kNoteReceived, kCardIn};
}

void SetInOutAccount(TVoucherDocument& doc, const TInOutAccount& account)
{
    doc.InOut.AccountId = account.PKId > 0 ? account.PKId : 0;
    doc.InOut.AccountName = account.PKId > 0 ? account.Name : QString();
    doc.InOut.RefType = account.PKId > 0 ? account.RefType : 0;
    // RefType has to be set by now, because SetInOutRelated reads it to decide partner and
    // employee.
    SetInOutRelated(doc, 0, QString(), QString());
}

void SetInOutRelated(TVoucherDocument& doc, int64_t relatedId, const QString& alias, const QString& name)
{
    doc.InOut.RefId = relatedId;
    doc.InOut.RefAlias = alias;
    doc.InOut.RefName = name;
    // Type 1 stores the id as partner and type 2 as employee; the one that does not apply goes
    // back to 0.
    doc.SetPartner(doc.InOut.RefType == 1 ? relatedId : 0);
    doc.SetEmployee(doc.InOut.RefType == 2 ? relatedId : 0);
}

Money InOutSlipAmount(const TVoucherDocument& doc)
{
    Money total;
    for (const TSettlementLine& s : doc.Settlements())
        total += s.Amount;
    return total;
}

bool InOutNeedsSaving(const TVoucherDocument& doc)
{
    if (doc.SettlementsChanged() || doc.IsNew())
        return true;
    // The left join keeps the voucher's row even without an inout row; column 6 is then null,
    // which counts as unsaved.
    DataSet ds = OpenDataSet(TSQLStatement()
                                 .Add("select t.entered, ifnull(t.remark, ''), t.amount, i.inoutaccountid, i.refid,")
                                 .Add("  ifnull(i.refname, ''), i.transactid")
                                 .Add("from transactlog t left join inout i on i.transactid=t.pkid")
                                 .Add("where t.pkid=:id:")
                                 .SetInt64("id", doc.TransactId()));
    if (ds.Eof())
        return true;
    // The account alone counts too: a voucher moved to another account must not close unasked.
    return ds.AsString(0) != DateToYmdStr(doc.Date()) || ds.AsString(1) != doc.SlipRemark ||
           ds.AsMoney(2) != InOutSlipAmount(doc) || ds.IsNull(6) || ds.AsInt64(3) != doc.InOut.AccountId ||
           ds.AsInt64(4) != doc.InOut.RefId || ds.AsString(5) != doc.InOut.RefName;
}
