#include "taxdocs/rules/TaxBillFromSales.h"

#include "data/Common.h"
#include "data/SalesAsBilled.h"

#include <algorithm>
#include <tuple>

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

const TTaxBillSale* listed(const TTaxBillFromSalesChoice& c, int64_t transactId)
{
    const auto it = std::find_if(c.Listed.begin(), c.Listed.end(),
                                 [transactId](const TTaxBillSale& s) { return s.TransactId == transactId; });
    return it == c.Listed.end() ? nullptr : &*it;
}

bool linkedNow(const TTaxBillCoveredSale& covered)
{
    return !covered.Archived && covered.Current && covered.Current->Linked;
}

// The sale as the bill bills it now: archived, as the closing moved it; in the place and linked, as it
// stands.
const State* billedState(const TTaxBillCoveredSale& covered)
{
    return covered.Archived || linkedNow(covered) ? &*covered.Current : nullptr;
}

// An archived sale the window's partner, period and VAT range still take.
bool archivedKept(const TTaxBillCoveredSale& covered, const TTaxBillFromSalesChoice& c)
{
    return covered.Archived && listedByWindow(*covered.Current, c);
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

// Nothing changed the bill's sales since it was built from them: each unchanged, and still linked,
// listed and ticked, or archived; no other sale ticked.
bool coverUnchanged(const TTaxBillFromSalesChoice& c)
{
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        if (covered.EarlierDifference() || !covered.Current || !covered.Built.SameAsBilled(*covered.Current))
            return false;
        if (covered.Archived)
            continue;
        const TTaxBillSale* shown = listed(c, covered.Built.Sale.TransactId);
        if (!linkedNow(covered) || !shown || !shown->Checked)
            return false;
    }
    return std::none_of(c.Listed.begin(), c.Listed.end(), [&](const TTaxBillSale& s) {
        return s.Checked && std::none_of(c.Cover.begin(), c.Cover.end(), [&](const TTaxBillCoveredSale& covered) {
                   return !covered.Archived && covered.Built.Sale.TransactId == s.TransactId;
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
    // The ticked sales and the archived ones the window still takes, as the closing moved them, in the
    // order of their dates.
    std::vector<TTaxBillSale> billed;
    for (const TTaxBillCoveredSale& covered : c.Cover)
        if (archivedKept(covered, c)) {
            out.KeptCover.push_back(covered.Built.Sale.TransactId);
            billed.push_back(covered.Current->Sale);
        }
    for (const TTaxBillSale& s : c.Listed)
        if (s.Checked)
            billed.push_back(s);
    for (TTaxBillSale& s : billed)
        s.Checked = true;
    // A part of closed months of an earlier release comes after the sales: a line of all of them is
    // named after a sale where there is one.
    std::stable_sort(billed.begin(), billed.end(), [](const TTaxBillSale& a, const TTaxBillSale& b) {
        return std::tuple(a.TransactId == 0, a.TransactDate, a.TransactId) <
               std::tuple(b.TransactId == 0, b.TransactDate, b.TransactId);
    });
    out.Lines = BuildTaxBillLines(billed, c.ItemType, c.VatFrom, c.VatTo);
    return out;
}

QString vatName(int vat)
{
    const QStringList& names = TaxBillVatTypeNames();
    return vat >= 0 && vat < names.size() ? names[vat] : QString::number(vat);
}

// What changed of all the bill shows of a sale; its lines only where nothing else it shows did.
QString whatChanged(const State& built, const State& now)
{
    const TTaxBillSale &b = built.Sale, &n = now.Sale;
    QStringList what;
    if (b.TransactDate != n.TransactDate)
        what << kTaxBillSaleNewDate.arg(DateToYmdStr(b.TransactDate), DateToYmdStr(n.TransactDate));
    if (built.PartnerId != now.PartnerId)
        what << kTaxBillSaleNewPartner;
    if (built.VatType != now.VatType)
        what << kTaxBillSaleNewVat.arg(vatName(built.VatType), vatName(now.VatType));
    if (!SameBilledText(b.Text, n.Text))
        what << kTaxBillSaleNewText.arg(b.Text, n.Text);
    if (b.ItemPrice != n.ItemPrice || b.Tax != n.Tax)
        what << kTaxBillSaleNewAmounts.arg(FormatAmount(b.ItemPrice), FormatAmount(n.ItemPrice), FormatAmount(b.Tax),
                                           FormatAmount(n.Tax));
    if (what.isEmpty())
        what << kTaxBillSaleNewLines;
    return what.join(QStringLiteral(", "));
}

// What an earlier release's bill billed apart from its linked sales, told by its sign: what it billed
// beyond them leaves, what they hold beyond it is added.
QStringList earlierDifference(const TTaxBillSale& difference)
{
    // Told in whole won, as the bill bills: less than half a won is none.
    const auto part = [](Money m, int sign) {
        return m.sign() == sign && !RoundWholeWon(m).isZero() ? m.abs() : Money();
    };
    QStringList told;
    const Money beyondSupply = part(difference.ItemPrice, 1), beyondTax = part(difference.Tax, 1);
    if (!beyondSupply.isZero() || !beyondTax.isZero())
        told << kTaxBillEarlierAmountLeaves.arg(FormatAmount(beyondSupply, 0), FormatAmount(beyondTax, 0));
    const Money shortSupply = part(difference.ItemPrice, -1), shortTax = part(difference.Tax, -1);
    if (!shortSupply.isZero() || !shortTax.isZero())
        told << kTaxBillEarlierAmountAdded.arg(FormatAmount(shortSupply, 0), FormatAmount(shortTax, 0));
    return told;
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

// What the save of a bill built again does to each sale the stored bill covers.
QStringList coverChanges(const TTaxBillFromSalesChoice& c)
{
    QStringList changes;
    for (const TTaxBillCoveredSale& covered : c.Cover) {
        const State& built = covered.Built;
        if (covered.EarlierDifference()) {
            changes << earlierDifference(built.Sale);
            continue;
        }
        if (!covered.Current) {
            changes << kTaxBillSaleLeaves.arg(built.Sale.Caption(), kTaxBillSaleDeleted);
            continue;
        }
        const State& now = *covered.Current;
        if (covered.Archived) {
            if (!archivedKept(covered, c))
                changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(),
                                                  (whyNotListed(now, c) << kTaxBillClosedSaleGone).join(QStringLiteral(", ")));
            else if (!built.SameAsBilled(now))
                changes << kTaxBillSaleChanged.arg(built.Sale.Caption(), whatChanged(built, now));
            continue;
        }
        if (!now.Linked) {
            changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(), kTaxBillSaleLetGo);
            continue;
        }
        if (const TTaxBillSale* shown = listed(c, now.Sale.TransactId)) {
            if (!shown->Checked)
                changes << kTaxBillSaleLeaves.arg(shown->Caption(), kTaxBillSaleUnticked);
            else if (!built.SameAsBilled(now))
                changes << kTaxBillSaleChanged.arg(built.Sale.Caption(), whatChanged(built, now));
            continue;
        }
        // The list shows the partner's sales of the period and VAT range: one of these changed.
        const QStringList why = whyNotListed(now, c);
        // Listed apart from all of these when the list was read: changed since, so the list is stale.
        if (why.isEmpty())
            throw TaxBillSaleChangedError(kTaxBillCoverChangedMessage);
        changes << kTaxBillSaleLeaves.arg(now.Sale.Caption(), why.join(QStringLiteral(", ")));
    }
    return changes;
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
    out.Changes = coverChanges(c);
    const TTaxBill& stored = *c.Stored;
    if (!out.Changes.isEmpty() && (RoundWholeWon(out.Lines.SupplyTotal) != RoundWholeWon(stored.SupplyPrice) ||
                                   RoundWholeWon(out.Lines.TaxTotal) != RoundWholeWon(stored.Tax)))
        out.Changes << kTaxBillTotalsChange.arg(FormatAmount(stored.SupplyPrice, 0), FormatAmount(out.Lines.SupplyTotal, 0),
                                                FormatAmount(stored.Tax, 0), FormatAmount(out.Lines.TaxTotal, 0));
    return out;
}

std::vector<TTaxBillSale> ClosedTaxBillSales(const TTaxBillFromSalesChoice& c)
{
    std::vector<TTaxBillSale> out;
    for (const TTaxBillCoveredSale& covered : c.Cover)
        if (covered.Archived) {
            TTaxBillSale s = covered.Current->Sale;
            s.Checked = s.OnThisBill = archivedKept(covered, c);
            out.push_back(std::move(s));
        }
    return out;
}

QStringList TypedTaxBillChanges(const std::vector<TTaxBillCoveredSale>& cover)
{
    QStringList changes;
    for (const TTaxBillCoveredSale& covered : cover) {
        if (covered.Archived)
            changes << kTaxBillSaleLeaves.arg(covered.Current->Sale.Caption(), kTaxBillArchivedSaleToTyped);
        else if (linkedNow(covered))
            changes << kTaxBillSaleLeaves.arg(covered.Current->Sale.Caption(), kTaxBillSaleToTyped);
    }
    return changes;
}
