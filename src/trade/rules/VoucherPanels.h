#pragma once

#include "data/Money.h"

#include <QString>

#include <cstdint>
#include <vector>

class TVoucherDocument;
struct TSettlementLine;

// What a voucher window shows of its partner: the figures of the chosen partner, all empty or
// 0 when none is chosen.
struct TPartnerInfo
{
    int64_t PKId = 0;
    QString Alias, ShortName, PhoneNumber, FaxNumber;
    QString LastTransact; // the partner's latest voucher date; empty when it has none
    Money CreditLimit;
    Money TotalCredit; // receivable balance
    Money TotalDebt;   // payable balance
};
TPartnerInfo LoadPartnerInfo(int64_t partnerId);

// The partner's balance with this voucher's unpaid amount in it. A stored voucher's balance
// already holds what it had unpaid when loaded; that share is replaced by the current one, but
// only while the partner is still the one it was stored under.
Money PartnerCredit(const TPartnerInfo& info, const TVoucherDocument& doc);
// The same for the payable balance (a purchase or payment).
Money PartnerDebt(const TPartnerInfo& info, const TVoucherDocument& doc);
// The credit above the limit: the balance line is red and the credit alarm sounds.
bool OverCreditLimit(const TPartnerInfo& info, const TVoucherDocument& doc);

// The item panel's figures of one item used on the voucher: the partner's last price and the
// stock figures, each read when first needed and again after a change marks them stale.
struct TItemInfo
{
    enum Refresh { LastPriceStale = 1, StockStale = 2 };
    int64_t ItemId = 0;
    int64_t BusiPartId = 0;
    QString LastSaleDate;
    QString LastPriceType;
    Money LastPrice;
    Money OptimalStock;
    Money OnHand;
    Money AveragePrice;
    int RefreshFlags = LastPriceStale | StockStale;
};

// One entry per item used on the voucher, in order of first use.
class TItemInfoCache
{
public:
    // Index of the item's entry, or -1.
    int Find(int64_t itemId) const;
    // The item's entry, added (for the partner, all stale) when it has none.
    TItemInfo& Ensure(int64_t itemId, int64_t partnerId, const QString& lastPriceType = QString());
    // Every item on the document's lines gets an entry (the loaded ones name "최종단가").
    void AddLinesOf(const TVoucherDocument& doc);
    // A new partner: every entry's last price is for it, and stale.
    void SetPartner(int64_t partnerId);
    // The item's entry with its stale figures read again; nullptr when the item has none.
    const TItemInfo* Current(int64_t itemId);
    void Clear() { m_entries.clear(); }
    const std::vector<TItemInfo>& Entries() const { return m_entries; }
    // A purchase's last price is the supplier's last "매입단가" price, with no kind of its own.
    void SetPurchase(bool purchase) { m_purchase = purchase; }

private:
    std::vector<TItemInfo> m_entries;
    bool m_purchase = false;
};

// The text a settlement list shows for a line: "현금입금: " and the line's account, note or card,
// a TAB, then the amount (a sale's in whole units, the other kinds' with the amount digits). A
// note not in the document's cache is read into it.
QString SettlementListText(TVoucherDocument& doc, const TSettlementLine& line);

inline const QString kNoTransaction = QStringLiteral("(거래없음)");
