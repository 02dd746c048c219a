#include "taxdocs/rules/TaxBillFromSales.h"

#include "data/Common.h"

#include <algorithm>

namespace {

using State = TTaxBillCoveredSale::State;

// Whether a sale list of that partner, period and VAT range shows the sale.
bool listedUnder(const State& sale, int64_t partnerId, const QDate& from, const QDate& to, int vatFrom, int vatTo)
{
    const QDate d = sale.Sale.TransactDate;
    return sale.PartnerId == partnerId && d >= from && d <= to && sale.VatType >= vatFrom && sale.VatType <= vatTo;
}

bool listedByWindow(const State& sale, const TTaxBillFromSalesChoice& c)
{
    return listedUnder(sale, c.CustomerId, c.From, c.To, c.VatFrom, c.VatTo);
}

// Why a sale the bill covered is not among those the window's partner, period and VAT range list.
QStringList whyNotListed(const State& sale, const TTaxBillFromSalesChoice& c)
{
    QStringList why;
    if (sale.PartnerId != c.CustomerId)
        why << kTaxBillSaleOtherPartner;
    if (sale.Sale.TransactDate < c.From || sale.Sale.TransactDate > c.To)
        why << kTaxBillSaleOutOfPeriod.arg(DateToYmdStr(sale.Sale.TransactDate));
    if (sale.VatType < c.VatFrom || sale.VatType > c.VatTo)
        why << kTaxBillSaleOtherVat;
    return why;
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

// The sale as the bill bills it now: archived, as it was built; in the place and linked, as it stands.
const State* billedState(const TTaxBillCoveredSale& covered)
{
    return covered.Archived ? &covered.Built : linkedNow(covered) ? &*covered.Current : nullptr;
}

// An archived sale the window's partner, period and VAT range still take.
bool archivedKept(const TTaxBillCoveredSale& covered, const TTaxBillFromSalesChoice& c)
{
    return covered.Archived && listedByWindow(covered.Built, c);
}

// The user's own choices are the stored bill's: its kind, partner and line option, every listed sale
// ticked as it is linked, and no sale of the bill left out by a period or VAT range the user set.
bool userKeepsStored(const TTaxBillFromSalesChoice& c)
{
    const TTaxBill* stored = c.Stored;
    if (!stored || stored->PubType != kPubFromSales || c.CustomerId != stored->CustomerId ||
        c.ItemType != stored->ItemType)
        return false;
    const QDate storedFrom = YmdStrToDate(stored->SaleDate1), storedTo = YmdStrToDate(stored->SaleDate2);
    const bool leftOut = std::any_of(c.Cover.begin(), c.Cover.end(), [&](const TTaxBillCoveredSale& covered) {
        const State* s = billedState(covered);
        return s && listedUnder(*s, c.CustomerId, storedFrom, storedTo, stored->TaxType1, stored->TaxType2) &&
               !listedByWindow(*s, c);
    });
    if (leftOut)
        return false;
    return !c.ListRead || std::all_of(c.Listed.begin(), c.Listed.end(),
                                      [](const TTaxBillSale& s) { return s.Checked == s.OnThisBill; });
}

// What an earlier release's bill billed beyond its linked sales: no sale of the place.
bool earlierAmount(const TTaxBillCoveredSale& covered)
{
    return !covered.Archived && covered.Built.Sale.TransactId == 0;
}

// Nothing changed the bill's sales since it was built from them: each still linked, listed and ticked
// with the figures it was built from, or archived by a closing; no other sale ticked.
bool coverUnchanged(const TTaxBillFromSalesChoice& c)
{
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        if (covered.Archived || earlierAmount(covered))
            continue;
        const TTaxBillSale* shown = listed(c, covered.Built.Sale.TransactId);
        if (!linkedNow(covered) || !shown || !shown->Checked || !sameFigures(covered.Built.Sale, *shown))
            return false;
    }
    return std::none_of(c.Listed.begin(), c.Listed.end(), [&](const TTaxBillSale& s) {
        return s.Checked && std::none_of(c.Cover.begin(), c.Cover.end(), [&](const TTaxBillCoveredSale& covered) {
                   return covered.Built.Sale.TransactId == s.TransactId;
               });
    });
}

TTaxBillFromSales compose(const TTaxBillFromSalesChoice& c, bool keepStored)
{
    TTaxBillFromSales out;
    for (const TTaxBillSale& s : c.Listed)
        if (s.Checked)
            out.Links.push_back(s.Link());
    // Kept as stored, the bill keeps all it covered beside its links; built again, the archived sales
    // the window still takes.
    for (const TTaxBillCoveredSale& covered : c.Cover)
        if (keepStored ? covered.Archived || earlierAmount(covered) : archivedKept(covered, c))
            out.KeptCover.push_back(covered.Built.Sale.TransactId);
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
        if (archivedKept(covered, c))
            billed.push_back(covered.Built.Sale);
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

// The list was read before a covered sale it shows ticked changed or went: what the window shows is
// no longer what is stored, so nothing is asked or saved until the list is read again.
void refuseStaleList(const TTaxBillFromSalesChoice& c)
{
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        const TTaxBillSale* shown = covered.Archived ? nullptr : listed(c, covered.Built.Sale.TransactId);
        if (shown && shown->Checked && (!covered.Current || covered.Current->Sale.Revision != shown->Revision))
            throw TaxBillSaleChangedError(kTaxBillCoverChangedMessage);
    }
}

} // namespace

std::vector<int64_t> LinkedNow(const std::vector<TTaxBillCoveredSale>& cover)
{
    std::vector<int64_t> out;
    for (const TTaxBillCoveredSale& covered : cover)
        if (linkedNow(covered))
            out.push_back(covered.Built.Sale.TransactId);
    return out;
}

TTaxBillFromSales ShownTaxBillFromSales(const TTaxBillFromSalesChoice& choice)
{
    return compose(choice, userKeepsStored(choice));
}

TTaxBillFromSales SavedTaxBillFromSales(const TTaxBillFromSalesChoice& c)
{
    if (c.ListRead)
        refuseStaleList(c);
    TTaxBillFromSales out = compose(c, userKeepsStored(c) && coverUnchanged(c));
    if (!c.Stored || out.KeepsStored)
        return out;
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        const TTaxBillSale& built = covered.Built.Sale;
        if (covered.Archived) {
            // Closed into its month's archive, it stays while the window still lists its kind of sale.
            if (!archivedKept(covered, c))
                out.Changes << kTaxBillSaleLeaves.arg(built.Caption(),
                                                      whyNotListed(covered.Built, c).join(QStringLiteral(", ")));
            continue;
        }
        if (earlierAmount(covered)) {
            out.Changes << kTaxBillEarlierAmountLeaves.arg(FormatAmount(built.ItemPrice, 0), FormatAmount(built.Tax, 0));
            continue;
        }
        if (!covered.Current) {
            out.Changes << kTaxBillSaleLeaves.arg(built.Caption(), kTaxBillSaleDeleted);
            continue;
        }
        const State& now = *covered.Current;
        if (!now.Linked) {
            out.Changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(), kTaxBillSaleLetGo);
            continue;
        }
        if (const TTaxBillSale* shown = listed(c, now.Sale.TransactId)) {
            // Unticked, it leaves by the user's own choice; ticked, it is billed as it stands now.
            if (shown->Checked && !sameFigures(built, *shown))
                out.Changes << kTaxBillSaleChanged.arg(built.Caption(), figuresChange(built, *shown));
            continue;
        }
        // The list shows the partner's sales of the period and VAT range: one of these changed.
        const QStringList why = whyNotListed(now, c);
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
    for (const TTaxBillCoveredSale& covered : cover) {
        if (covered.Archived)
            changes << kTaxBillSaleLeaves.arg(covered.Built.Sale.Caption(), kTaxBillArchivedSaleToTyped);
        else if (linkedNow(covered))
            changes << kTaxBillSaleLeaves.arg(covered.Current->Sale.Caption(), kTaxBillSaleToTyped);
    }
    return changes;
}
