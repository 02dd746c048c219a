#include "taxdocs/rules/TaxBillFromSales.h"

#include "data/Common.h"

#include <algorithm>

namespace {

using Now = TTaxBillCoveredSale::Now;

// Whether a sale list of that partner, period and VAT range shows the sale.
bool listedUnder(const Now& sale, int64_t partnerId, const QDate& from, const QDate& to, int vatFrom, int vatTo)
{
    const QDate d = sale.Sale.TransactDate;
    return sale.PartnerId == partnerId && d >= from && d <= to && sale.VatType >= vatFrom && sale.VatType <= vatTo;
}

bool sameFigures(const TTaxBillSale& a, const TTaxBillSale& b)
{
    return a.TransactDate == b.TransactDate && a.ItemPrice == b.ItemPrice && a.Tax == b.Tax;
}

const TTaxBillSale* listed(const TTaxBillFromSalesChoice& c, int64_t transactId)
{
    const auto it = std::find_if(c.Listed.begin(), c.Listed.end(),
                                 [transactId](const TTaxBillSale& s) { return s.TransactId == transactId; });
    return it == c.Listed.end() ? nullptr : &*it;
}

bool linkedNow(const TTaxBillCoveredSale& covered)
{
    return covered.Current && covered.Current->Linked;
}

// The user's own choices are the stored bill's: its kind, partner and line option, every listed sale
// ticked as it is linked, and no sale of the bill left out by a period or VAT range the user set.
bool userKeepsStored(const TTaxBillFromSalesChoice& c)
{
    const TTaxBill* stored = c.Stored;
    if (!stored || stored->PubType != kPubFromSales || c.CustomerId != stored->CustomerId ||
        c.ItemType != stored->ItemType)
        return false;
    if (!c.ListRead)
        return true;
    if (std::any_of(c.Listed.begin(), c.Listed.end(), [](const TTaxBillSale& s) { return s.Checked != s.OnThisBill; }))
        return false;
    const QDate storedFrom = YmdStrToDate(stored->SaleDate1), storedTo = YmdStrToDate(stored->SaleDate2);
    return std::none_of(c.Cover.begin(), c.Cover.end(), [&](const TTaxBillCoveredSale& covered) {
        return linkedNow(covered) &&
               listedUnder(*covered.Current, c.CustomerId, storedFrom, storedTo, stored->TaxType1, stored->TaxType2) &&
               !listedUnder(*covered.Current, c.CustomerId, c.From, c.To, c.VatFrom, c.VatTo);
    });
}

// Nothing changed the bill's sales since it was built from them: each still linked, listed and ticked
// with the figures it was built from, or archived by a closing; no other sale ticked.
bool coverUnchanged(const TTaxBillFromSalesChoice& c)
{
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        if (covered.Archived)
            continue;
        const TTaxBillSale* shown = listed(c, covered.Built.TransactId);
        if (!linkedNow(covered) || !shown || !shown->Checked || !sameFigures(covered.Built, *shown))
            return false;
    }
    return std::none_of(c.Listed.begin(), c.Listed.end(), [&](const TTaxBillSale& s) {
        return s.Checked && std::none_of(c.Cover.begin(), c.Cover.end(), [&](const TTaxBillCoveredSale& covered) {
                   return covered.Built.TransactId == s.TransactId;
               });
    });
}

TTaxBillFromSales compose(const TTaxBillFromSalesChoice& c, bool keepStored)
{
    TTaxBillFromSales out;
    for (const TTaxBillSale& s : c.Listed)
        if (s.Checked)
            out.Links.push_back(s.Link());
    out.Covered = LinkedNow(c.Cover);
    if (keepStored) {
        const TTaxBill& stored = *c.Stored;
        out.KeepsStored = true;
        out.Lines.Items = stored.Items;
        out.Lines.SupplyTotal = stored.SupplyPrice;
        out.Lines.TaxTotal = stored.Tax;
        out.Lines.GrandTotal = stored.TotalPrice;
        out.ItemIds = stored.ItemIds;
        return out;
    }
    // The ticked sales and those the bill keeps from a closed month, in the order of their dates.
    std::vector<TTaxBillSale> billed;
    for (const TTaxBillCoveredSale& covered : c.Cover)
        if (covered.Archived)
            billed.push_back(covered.Built);
    for (const TTaxBillSale& s : c.Listed)
        if (s.Checked)
            billed.push_back(s);
    for (TTaxBillSale& s : billed)
        s.Checked = true;
    std::stable_sort(billed.begin(), billed.end(), [](const TTaxBillSale& a, const TTaxBillSale& b) {
        return std::pair(a.TransactDate, a.TransactId) < std::pair(b.TransactDate, b.TransactId);
    });
    out.Lines = BuildTaxBillLines(billed, c.ItemType, c.VatFrom, c.VatTo);
    return out;
}

QString figuresChange(const TTaxBillSale& built, const TTaxBillSale& now)
{
    QStringList what;
    if (built.TransactDate != now.TransactDate)
        what << kTaxBillSaleNewDate.arg(DateToYmdStr(built.TransactDate), DateToYmdStr(now.TransactDate));
    if (built.ItemPrice != now.ItemPrice || built.Tax != now.Tax)
        what << kTaxBillSaleNewAmounts.arg(FormatAmount(built.ItemPrice), FormatAmount(now.ItemPrice),
                                           FormatAmount(built.Tax), FormatAmount(now.Tax));
    return what.join(QStringLiteral(", "));
}

} // namespace

std::vector<int64_t> LinkedNow(const std::vector<TTaxBillCoveredSale>& cover)
{
    std::vector<int64_t> out;
    for (const TTaxBillCoveredSale& covered : cover)
        if (linkedNow(covered))
            out.push_back(covered.Built.TransactId);
    return out;
}

TTaxBillFromSales ShownTaxBillFromSales(const TTaxBillFromSalesChoice& choice)
{
    return compose(choice, userKeepsStored(choice));
}

TTaxBillFromSales SavedTaxBillFromSales(const TTaxBillFromSalesChoice& c)
{
    TTaxBillFromSales out = compose(c, userKeepsStored(c) && coverUnchanged(c));
    if (!c.Stored || out.KeepsStored)
        return out;
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        if (covered.Archived)
            continue;
        if (!covered.Current) {
            out.Changes << kTaxBillSaleLeaves.arg(covered.Built.Caption(), kTaxBillSaleDeleted);
            continue;
        }
        const Now& now = *covered.Current;
        if (!now.Linked) {
            out.Changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(), kTaxBillSaleLetGo);
            continue;
        }
        if (const TTaxBillSale* shown = listed(c, now.Sale.TransactId)) {
            // Unticked, it leaves by the user's own choice; ticked, it is billed as it stands now.
            if (shown->Checked && !sameFigures(covered.Built, *shown))
                out.Changes << kTaxBillSaleChanged.arg(covered.Built.Caption(), figuresChange(covered.Built, *shown));
            continue;
        }
        // The list shows the partner's sales of the period and VAT range: one of these changed.
        QStringList why;
        if (now.PartnerId != c.CustomerId)
            why << kTaxBillSaleOtherPartner;
        if (now.Sale.TransactDate < c.From || now.Sale.TransactDate > c.To)
            why << kTaxBillSaleOutOfPeriod.arg(DateToYmdStr(now.Sale.TransactDate));
        if (now.VatType < c.VatFrom || now.VatType > c.VatTo)
            why << kTaxBillSaleOtherVat;
        // Listed apart from all of these when the list was read: changed since, so the list is stale.
        if (why.isEmpty())
            throw TaxBillSaleChangedError(kTaxBillCoverChangedMessage);
        out.Changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(), why.join(QStringLiteral(", ")));
    }
    const TTaxBill& stored = *c.Stored;
    if (!out.Changes.isEmpty() && (RoundWholeWon(out.Lines.SupplyTotal) != RoundWholeWon(stored.SupplyPrice) ||
                                   RoundWholeWon(out.Lines.TaxTotal) != RoundWholeWon(stored.Tax)))
        out.Changes << kTaxBillTotalsChange.arg(FormatAmount(stored.SupplyPrice, 0), FormatAmount(out.Lines.SupplyTotal, 0),
                                                FormatAmount(stored.Tax, 0), FormatAmount(out.Lines.TaxTotal, 0));
    return out;
}

QStringList TypedTaxBillChanges(const std::vector<TTaxBillCoveredSale>& cover)
{
    QStringList changes;
    for (const TTaxBillCoveredSale& covered : cover)
        if (covered.Archived || linkedNow(covered))
            changes << kTaxBillSaleLeaves.arg((covered.Archived ? covered.Built : covered.Current->Sale).Caption(),
                                              kTaxBillSaleToTyped);
    return changes;
}
