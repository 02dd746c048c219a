/*
 * Supplies the figures a voucher window shows beside the voucher: the partner's balances, the
 * items' last prices and stock, and the text of a settlement line. Partner figures are read once
 * into a snapshot, and the balance functions then work the open document's effect into it without
 * changing it. Item figures are kept in a cache whose entries start stale; adding lines or
 * changing the partner reads nothing, and the database is queried when an entry is asked for.
 */
#include "trade/rules/VoucherPanels.h"

#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Balances.h"

#include <algorithm>

TPartnerInfo LoadPartnerInfo(int64_t partnerId)
{
    TPartnerInfo info;
    if (partnerId <= 0)
        return info;
    TBusiPartRecord r;
    r.PKId = partnerId;
    // The id is filled in after this read succeeds, so a partner that can't be read comes back
    // with id 0, the same as none chosen.
    if (!TdmBLL::GetBusiPartRecord(r))
        return info;
    info.PKId = partnerId;
    info.Alias = r.Alias;
    info.ShortName = r.ShortName;
    info.PhoneNumber = r.PhoneNumber;
    info.FaxNumber = r.FaxNumber;
    info.CreditLimit = r.CreditLimit;
    info.LastTransact = TdmBLL::GetLastTransactDate(partnerId);
    info.TotalCredit = TdmBLL::GetReceivableTotal(partnerId);
    info.TotalDebt = TdmBLL::GetPayableTotal(partnerId);
    return info;
}

namespace {

// Example: the stored balance is 100, of which this voucher put in 30 when loaded, and it now has
// 50 unpaid: 100 + 50 - 30 = 120. Under a newly chosen partner nothing is taken off, giving 150,
// as that balance never held the 30.
Money withVoucher(Money balance, const TPartnerInfo& info, const TVoucherDocument& doc)
{
    balance += doc.BalanceEffect();
    if (!doc.IsNew() && doc.LoadedPartnerId() == info.PKId)
        balance -= doc.LoadedBalanceEffect();
    return balance;
}

} // namespace

Money PartnerCredit(const TPartnerInfo& info, const TVoucherDocument& doc)
{
    return withVoucher(info.TotalCredit, info, doc);
}

Money PartnerDebt(const TPartnerInfo& info, const TVoucherDocument& doc)
{
    return withVoucher(info.TotalDebt, info, doc);
}

bool OverCreditLimit(const TPartnerInfo& info, const TVoucherDocument& doc)
{
    // A balance exactly at the limit does not count as over.
    return info.PKId > 0 && PartnerCredit(info, doc) > info.CreditLimit;
}

int TItemInfoCache::Find(int64_t itemId) const
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const TItemInfo& i) { return i.ItemId == itemId; });
    return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

// An existing entry is returned as it is, ignoring the partner and price type passed. The
// reference points into the vector, so a later call that adds an entry can invalidate it.
TItemInfo& TItemInfoCache::Ensure(int64_t itemId, int64_t partnerId, const QString& lastPriceType)
{
    const int i = Find(itemId);
    if (i >= 0)
        return m_entries[size_t(i)];
    TItemInfo info;
    info.ItemId = itemId;
    info.BusiPartId = partnerId;
    info.LastPriceType = lastPriceType;
    m_entries.push_back(info);
    return m_entries.back();
}

void TItemInfoCache::AddLinesOf(const TVoucherDocument& doc)
{
    for (const TVoucherLine& l : doc.Lines())
        Ensure(l.ItemId, doc.PartnerId(), m_purchase ? QString() : QStringLiteral("최종단가"));
}

void TItemInfoCache::SetPartner(int64_t partnerId)
{
    for (TItemInfo& i : m_entries) {
        i.BusiPartId = partnerId;
        // Stock figures don't depend on the partner, so their flag is left alone.
        i.RefreshFlags |= TItemInfo::LastPriceStale;
    }
}

const TItemInfo* TItemInfoCache::Current(int64_t itemId)
{
    const int index = Find(itemId);
    if (index < 0)
        return nullptr;
    TItemInfo& info = m_entries[size_t(index)];
    if (info.RefreshFlags & TItemInfo::LastPriceStale) {
        const TLastPrice last = m_purchase ? TdmBLL::GetLastPurchasePrice(info.BusiPartId, info.ItemId)
                                           : TdmBLL::GetLastPrice(info.BusiPartId, info.ItemId);
        info.LastSaleDate = last.Found ? last.Date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        info.LastPriceType = last.Found ? last.PriceType : QString();
        info.LastPrice = last.Found ? last.Price : Money();
        // Cleared even when no price was found, so the empty result is kept and not queried again
        // on each call.
        info.RefreshFlags &= ~TItemInfo::LastPriceStale;
    }
    if (info.RefreshFlags & TItemInfo::StockStale) {
        TItemRecord item;
        item.PKId = info.ItemId;
        // If the item can't be read, the earlier stock figures stay, and the flag is still
        // cleared.
        if (TdmBLL::GetItemRecord(item)) {
            info.OnHand = item.OnHand;
            info.AveragePrice = item.AveragePrice;
            info.OptimalStock = item.OptimalStock;
        }
        info.RefreshFlags &= ~TItemInfo::StockStale;
    }
    return &info;
}

QString SettlementListText(TVoucherDocument& doc, const TSettlementLine& line)
{
    QString detail;
    const TSettlementKind* kind = FindSettlementKind(line.Kind);
    if (kind) {
        switch (kind->Group) {
        case SettlementGroup::Cash: break;
        case SettlementGroup::Bank: detail = TdmBLL::GetBankAccountText(line.RefId); break;
        case SettlementGroup::Note:
            // A dishonoured note's line shows no note number.
            if (line.Kind != kNoteDishonored)
                if (const TNoteRecord* note = doc.Note(line.RefId))
                    detail = note->NoteNumber;
            break;
        case SettlementGroup::Card: detail = TdmBLL::GetCreditCardName(line.RefId); break;
        }
    }
    // The sale lists whole amounts; the other kinds show the amount digits of the options.
    const QString amount = doc.Traits().LineTypes == LineTypeTable::Sale ? line.Amount.format(0, true)
                                                                          : FormatAmount(line.Amount);
    // The TAB is written even when the detail is empty, so the amount stays in its own column.
    return PaymentKindPrefix(line.Kind) + u' ' + detail + u'\t' + amount;
}
