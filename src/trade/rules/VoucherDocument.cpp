/*
 * Holds one voucher in memory: header, goods lines, settlement lines, notes and the totals derived
 * from them. The traits of the voucher's kind decide which tables Load reads, how a line is priced
 * and which rule gives the total. Edits of lines, tax, discount, cost or settlements end in
 * recalc, so that m_totals follows them. Nothing is written to the database here; line states,
 * lists of removed ids and copies of the loaded values record how the document differs from what
 * was stored.
 */
#include "trade/rules/VoucherDocument.h"

#include "data/StockVouchers.h"

#include "trade/rules/LineTypes.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/Settings.h"

#include <algorithm>

namespace {

// The fee a card line adds: the line's own rate on the card amount before the fee, both read
// from the card detail text; 0 when the text cannot be read.
Money cardLineFee(const TSettlementLine& s)
{
    int64_t amount = 0;
    QString lineRate;
    if (!ParseCardDetailAmount(s.Opposite, amount, lineRate))
        return Money();
    // A rate that cannot be parsed counts as zero.
    return PercentTrunc(Money::fromInt(amount), Money::parse(lineRate).value_or(Money()));
}

QString partnerNameOf(int64_t partnerId)
{
    return partnerId > 0 ? QueryStringDef(TSQLStatement("select shortname from busipart where pkid=:id:").SetInt64("id", partnerId),
                                          QString())
                         : QString();
}

} // namespace

TVoucherDocument::TVoucherDocument(const TVoucherKindTraits& traits) : m_traits(&traits) {}

TVoucherDocument::TVoucherDocument(int kind, const QDate& date) : m_traits(&VoucherKindTraits(kind)), m_date(date)
{
    if (m_traits->TradeRow) {
        // A configured default outside 1 to 5 falls back to type 1, so a new trade voucher starts
        // with a known type; types 1 and 2 start at 10 per cent, the others at 0.
        m_taxType = DefaultTaxType >= 1 && DefaultTaxType <= 5 ? DefaultTaxType : 1;
        m_taxRate = Money::fromInt(m_taxType <= 2 ? 10 : 0);
    }
    recalc();
}

TVoucherDocument TVoucherDocument::Load(int64_t transactId)
{
    // The kind has to be known first, because its traits steer each of the load steps below.
    const int kind = int(QueryInteger(
        TSQLStatement("select transacttype from transactlog where pkid=:id:").SetInt64("id", transactId)));
    TVoucherDocument doc(VoucherKindTraits(kind));
    doc.m_transactId = transactId;
    // Read before the rows: a save that lands in between makes the copy look stale (the save is
    // refused and the user reloads), never current.
    doc.m_storedStamp = StoredStamp(transactId);
    doc.loadHeader();
    doc.loadLines();
    doc.loadSettlements();
    doc.recalc();
    // From here on the loaded state is frozen for later comparison. This must follow recalc:
    // LoadedUnpaid and BalanceEffect both read the totals, which are not worked out until the
    // header, lines and settlements are all in.
    doc.m_totals.LoadedUnpaid = doc.m_totals.Unpaid;
    doc.m_loadedDate = doc.m_date;
    doc.m_loadedPartnerId = doc.m_partnerId;
    doc.m_loadedEmployeeId = doc.m_employeeId;
    doc.m_loadedInOutAccountId = doc.InOut.AccountId;
    // The reference id is kept as a card only when the reference type says card; otherwise 0
    // stands for no card.
    doc.m_loadedInOutCardId = doc.InOut.RefType == kJournalRefCard ? doc.InOut.RefId : 0;
    doc.m_loadedDiscount = doc.m_discount;
    doc.m_loadedEffect = doc.BalanceEffect();
    return doc;
}

void TVoucherDocument::loadHeader()
{
    {
        // A partner or employee deleted since keeps the name the voucher stored with it.
        DataSet ds = OpenDataSet(
            TSQLStatement()
                .Add("select t.entered, t.busipartid, t.inchargeid, t.remark,")
                .Add("  case when b.pkid is null then t.busipartname else b.shortname end,")
                .Add("  case when e.pkid is null then t.inchargename else e.fullname end")
                .Add("from (transactlog t left join busipart b on b.pkid = t.busipartid)")
                .Add("  left join employee e on e.pkid = t.inchargeid")
                .Add("where t.pkid=:id:")
                .SetInt64("id", m_transactId));
        m_date = YmdStrToDate(ds.AsString(0));
        m_partnerId = ds.AsInt64(1);
        m_employeeId = ds.AsInt64(2);
        SlipRemark = ds.AsString(3);
        // Without a partner id the name is left empty, even if the voucher row carries a name.
        m_partnerName = m_partnerId > 0 ? ds.AsString(4) : QString();
        m_employeeName = m_employeeId > 0 ? ds.AsString(5) : QString();
    }
    // Trade kinds read tax, discount and cost from their purchase or sale row. The purchase query
    // fills the columns it lacks with constants, so one set of reads serves both. Other kinds with
    // a balance side take the discount from receivepay with its sign turned: a stored −500 becomes
    // a discount of 500.
    if (m_traits->TradeRow) {
        DataSet ds = OpenDataSet(
            TSQLStatement(m_traits->PurchaseRow
                              ? QStringLiteral("select taxtype, taxrate, discount, purchasecost, 0, 0, '' from purchase "
                                               "where transactid=:id:")
                              : QStringLiteral("select taxtype, taxrate, discount, salecost, taxbillno, invoiceno, remark "
                                               "from sale where transactid=:id:"))
                .SetInt64("id", m_transactId));
        if (!ds.Eof()) {
            m_taxType = ds.AsInteger(0);
            m_taxRate = ds.AsMoney(1);
            m_discount = ds.AsMoney(2);
            m_additionalCost = ds.AsMoney(3);
            TaxBillNo = ds.AsInt64(4);
            InvoiceNo = ds.AsInt64(5);
            TradeRemark = ds.AsString(6);
        }
    } else if (m_traits->Balance != BalanceSide::None) {
        // The discount of a receipt or payment lives only in its balance row.
        m_discount = -QueryCurrencyDef(TSQLStatement(m_traits->Balance == BalanceSide::Receivable
                                                         ? QStringLiteral("select receivablec from receivepay where "
                                                                          "transactid=:id:")
                                                         : QStringLiteral("select debtd from receivepay where "
                                                                          "transactid=:id:"))
                                           .SetInt64("id", m_transactId),
                                       Money());
    }
    if (m_traits->InOutLine) {
        DataSet ds = OpenDataSet(
            TSQLStatement("select inoutaccountid, amount, reftype, refid, refalias, refname from inout where transactid=:id:")
                .SetInt64("id", m_transactId));
        if (!ds.Eof()) {
            InOut.AccountId = ds.AsInt64(0);
            InOut.Amount = ds.AsMoney(1);
            InOut.RefType = ds.AsInteger(2);
            InOut.RefId = ds.AsInt64(3);
            InOut.RefAlias = ds.AsString(4);
            InOut.RefName = ds.AsString(5);
        }
        // For a note the event name comes from receivepay2, matched by voucher and note id, so
        // InOut.RefId must already be filled.
        if (InOut.RefType == kJournalRefNote)
            InOut.NoteEvent = QueryStringDef(TSQLStatement("select description from receivepay2 where transactid=:id: "
                                                           "and reftype=:ref: and refid=:note:")
                                                 .SetInt64("id", m_transactId)
                                                 .SetInt64("ref", kJournalRefNote)
                                                 .SetInt64("note", InOut.RefId),
                                             QString());
        // A text that is not a known event name is dropped instead of being carried along.
        if (!IsNoteEventName(InOut.NoteEvent))
            InOut.NoteEvent.clear();
    }
}

// Fills m_lines by one of two routes: assembly kinds go through AssemblyVoucherRules and keep
// their stored item numbers, the others read inventorytrack and are numbered afresh from 1. Both
// set the counters that AddLine draws on, so they must run before a line is added.
void TVoucherDocument::loadLines()
{
    m_lines.clear();
    m_itemsGoneAtLoad.clear();
    m_partNames.clear();
    if (!m_traits->HasLines)
        return;
    if (m_traits->AssemblyLines) {
        int row = 0;
        const std::vector<TAssemblyVoucherLine> stored = AssemblyVoucherRules::LoadLines(m_transactId);
        std::vector<int64_t> products;
        for (const TAssemblyVoucherLine& a : stored)
            products.push_back(a.ItemId);
        // The part names are fetched once for all products and then handed to each line by product
        // id.
        const std::vector<TAssemblyPartName> parts = AssemblyVoucherRules::PartNames(products);
        for (const TAssemblyVoucherLine& a : stored) {
            TVoucherLine l;
            l.SeqNo = ++row;
            l.ItemNo = a.ItemNo;
            l.ItemId = a.ItemId;
            l.ItemName = a.ItemName;
            l.SubItemName = a.SubItemName;
            l.ShortName = a.ShortName;
            l.StockUnit = a.StockUnit;
            l.Quantity = a.Quantity;
            l.StockValue = a.Value;
            // An assembly line's key is the number of the stock row its product came in by: its
            // own rows are found by it.
            l.PKId = a.StockItemNo;
            if (a.Deleted)
                m_itemsGoneAtLoad.push_back(l.ItemId);
            priceLine(l);
            l.State = TVoucherLine::Unchanged;
            // Stored numbers may have gaps here, so the next one goes above the highest: after 1,
            // 2 and 5 comes 6.
            m_nextItemNo = std::max(m_nextItemNo, l.ItemNo + 1);
            for (const TAssemblyPartName& part : parts)
                if (part.ProductId == l.ItemId)
                    m_partNames.emplace_back(l.SeqNo, part);
            m_lines.push_back(l);
        }
        m_nextSeqNo = row + 1;
        return;
    }
    DataSet ds = OpenDataSet(TSQLStatement()
                                 .Add("select a.pkid, a.itemno, a.itemid, a.invtype2, a.pricetype, a.quantityin,")
                                 .Add("  a.quantityout, a.unitprice, a.supplyprice, a.tax, a.stockvalue, a.skey,")
                                 .Add("  b.itemname, b.subitemname, b.shortname, b.stockunit, b.pkid is null")
                                 .Add("from inventorytrack a left join item b on b.pkid=a.itemid")
                                 .Add("where a.transactid=:trsid:")
                                 .Add("order by a.itemno")
                                 .SetInt64("trsid", m_transactId));
    int row = 0;
    for (; !ds.Eof(); ds.Next()) {
        TVoucherLine l;
        ++row;
        l.SeqNo = row;
        l.PKId = ds.AsInt64(0);
        l.ItemNo = ds.AsInt64(1);
        l.ItemId = ds.AsInt64(2);
        l.LineType = ds.AsString(3);
        l.PriceType = ds.AsString(4);
        l.QuantityIn = ds.AsMoney(5);
        l.QuantityOut = ds.AsMoney(6);
        l.UnitPrice = ds.AsMoney(7);
        l.SupplyPrice = ds.AsMoney(8);
        l.Tax = ds.AsMoney(9);
        l.StockValue = ds.AsMoney(10);
        l.SKey = ds.AsString(11);
        l.ItemName = ds.AsString(12);
        l.SubItemName = ds.AsString(13);
        l.ShortName = ds.AsString(14);
        l.StockUnit = ds.AsString(15);
        // The left join keeps a line whose item row is gone; its names come back empty and its
        // item id is remembered for ShownItemName.
        if (ds.AsInt64(16) != 0 && l.ItemId > 0)
            m_itemsGoneAtLoad.push_back(l.ItemId);
        const TLineTypeFactors f = LineTypeFactors(m_traits->LineTypes, l.LineType);
        l.PriceFactor = f.PriceFactor;
        l.StockFactor = f.StockFactor;
        // Undoes the sign that priceLine put on the stored quantity. On a sale line with stock
        // factor 1, an entered 3 was stored as −3 out, and −3 × −1 gives 3 again.
        switch (m_traits->LineTypes) {
        case LineTypeTable::Sale: l.Quantity = l.QuantityOut * int64_t(-f.StockFactor); break;
        case LineTypeTable::Purchase: l.Quantity = l.QuantityIn * int64_t(f.StockFactor); break;
        case LineTypeTable::None: l.Quantity = l.QuantityIn + l.QuantityOut; break;
        }
        // A gap left by a deleted line closes; the line is rewritten by the next save.
        l.State = TVoucherLine::Unchanged;
        // Stored numbers 1 and 3 load as 1 and 2, and the second line is marked.
        if (l.ItemNo != row) {
            l.ItemNo = row;
            l.State = TVoucherLine::Changed;
        }
        m_lines.push_back(l);
    }
    m_nextSeqNo = row + 1;
    m_nextItemNo = row + 1;
}

void TVoucherDocument::loadSettlements()
{
    m_settlements.clear();
    m_removedSettlements.clear();
    m_removedNotes.clear();
    // Note ids are only collected while the payment rows are read; the notes are fetched after
    // that query's scope has ended.
    std::vector<int64_t> notes;
    {
        DataSet ds = OpenDataSet(TSQLStatement("select pkid, transacttype, amount, refid, refid2, opposite from payment "
                                               "where transactid=:id: order by pkid")
                                     .SetInt64("id", m_transactId));
        for (; !ds.Eof(); ds.Next()) {
            TSettlementLine s;
            s.PKId = ds.AsInt64(0);
            s.Kind = ds.AsInteger(1);
            s.Amount = ds.AsMoney(2);
            s.RefId = ds.AsInt64(3);
            s.RefId2 = ds.AsInt64(4);
            s.Opposite = ds.AsString(5);
            if (IsNoteKind(s.Kind) && s.Kind != kNoteDishonored && s.RefId > 0)
                notes.push_back(s.RefId);
            m_settlements.push_back(s);
        }
    }
    // Called for its effect, not its result: Note puts the note into the working list and keeps a
    // second copy as loaded.
    for (int64_t id : notes)
        Note(id);
}

// Derives a line's factors, signed stock quantities, supply price and tax from its line type,
// quantity and unit price. Whatever the caller put into those derived fields is overwritten for
// sale and purchase lines, so edits belong in the three inputs. It reads the voucher's tax type
// and rate, which must be set before it runs.
void TVoucherDocument::priceLine(TVoucherLine& line) const
{
    if (m_traits->LineTypes == LineTypeTable::None) {
        line.PriceFactor = 0;
        line.StockFactor = 0;
        if (m_traits->AssemblyLines) {
            // The assembled item comes in; its parts are the posting's business.
            line.Quantity = AssemblyVoucherRules::Stored(line.Quantity);
            line.QuantityIn = line.Quantity;
            line.QuantityOut = Money();
        }
        return;
    }
    const TLineTypeFactors f = LineTypeFactors(m_traits->LineTypes, line.LineType);
    line.PriceFactor = f.PriceFactor;
    line.StockFactor = f.StockFactor;
    if (m_traits->LineTypes == LineTypeTable::Sale) {
        line.QuantityIn = Money();
        // Sales post on the out side only: with stock factor −1 a quantity of 3 goes out as 3,
        // with factor 1 as −3.
        line.QuantityOut = line.Quantity * int64_t(-f.StockFactor);
    } else {
        line.QuantityIn = line.Quantity * int64_t(f.StockFactor);
        line.QuantityOut = Money();
    }
    line.SupplyPrice = Money();
    line.Tax = Money();
    // A line without quantity keeps zero supply and tax. Otherwise 2 at 1,500 enters CalcTax as
    // 3,000, to be split by the voucher's tax type.
    if (!line.Quantity.isZero()) {
        Money total;
        line.SupplyPrice = line.Quantity * line.UnitPrice;
        TdmBLL::CalcTax(line.SupplyPrice, line.Tax, total, m_taxType, m_taxRate);
    }
}

// Only Unchanged lines move to Changed. New must stay New because the line has no stored row yet,
// and Deleted must stay Deleted or the line would come back to life.
void TVoucherDocument::markStoredLinesChanged()
{
    for (TVoucherLine& l : m_lines)
        if (l.State == TVoucherLine::Unchanged)
            l.State = TVoucherLine::Changed;
}

// The same date again is ignored, so that setting it without a real change does not mark every
// stored line.
void TVoucherDocument::SetDate(const QDate& date)
{
    if (date == m_date)
        return;
    m_date = date;
    markStoredLinesChanged();
}

void TVoucherDocument::SetPartner(int64_t partnerId)
{
    if (partnerId == m_partnerId)
        return;
    m_partnerId = partnerId;
    m_partnerName = partnerNameOf(partnerId);
    markStoredLinesChanged();
}

// Line states are left alone here, unlike a change of date or partner; HeaderChanged sees the new
// employee by itself.
void TVoucherDocument::SetEmployee(int64_t employeeId)
{
    if (employeeId == m_employeeId)
        return;
    m_employeeId = employeeId;
    m_employeeName = NamedRowName(NamedMaster::Employee, employeeId);
}

// Prices every live line again, since supply and tax both depend on the type and rate. The
// discount stays the same amount, even if it was typed as a percentage of the earlier total.
void TVoucherDocument::SetTax(int taxType, Money taxRate)
{
    m_taxType = taxType;
    m_taxRate = taxRate;
    for (TVoucherLine& l : m_lines) {
        if (l.State == TVoucherLine::Deleted)
            continue;
        priceLine(l);
        if (l.State == TVoucherLine::Unchanged)
            l.State = TVoucherLine::Changed;
    }
    recalc();
}

// Takes either an amount or a percentage and returns the discount that was set. A percentage is
// worked out once, on supply plus tax before discount and other costs, and only the amount is
// kept: "5%" on 100,000 plus 10,000 gives 5,500. Lines added later do not change it.
Money TVoucherDocument::SetDiscountText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.endsWith(u'%'))
        m_discount = PercentTrunc(m_totals.SupplyTotal + m_totals.Tax, StrToMoney(t.chopped(1)));
    else
        m_discount = Money::fromInt(StrToMoney(t).units());
    recalc();
    return m_discount;
}

void TVoucherDocument::SetDiscount(Money discount)
{
    m_discount = discount;
    recalc();
}

void TVoucherDocument::SetAdditionalCost(Money cost)
{
    m_additionalCost = cost;
    recalc();
}

int TVoucherDocument::LiveLineCount() const
{
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [](const TVoucherLine& l) { return l.State != TVoucherLine::Deleted; }));
}

// Answers from the list made by loadLines; an item deleted after the load is not noticed.
bool TVoucherDocument::ItemGoneAtLoad(int64_t itemId) const
{
    return itemId > 0 &&
           std::find(m_itemsGoneAtLoad.begin(), m_itemsGoneAtLoad.end(), itemId) != m_itemsGoneAtLoad.end();
}

QString TVoucherDocument::ShownItemName(const TVoucherLine& line) const
{
    const bool gone = ItemGoneAtLoad(line.ItemId) && line.ItemName.isEmpty();
    return gone ? kDeletedItemName : line.ItemName;
}

// The counterpart of ShownItemName: if the box still holds the substitute text for a deleted item,
// an empty text is returned, so that the substitute is not looked up as an item name.
QString TVoucherDocument::ItemSearchText(const TVoucherLine& line, const QString& boxText) const
{
    const bool gone = ItemGoneAtLoad(line.ItemId) && line.ItemName.isEmpty();
    return gone && boxText == kDeletedItemName ? QString() : boxText;
}

// Returns the new line's index. The line is taken as new whatever its origin, so a copy of a
// stored line loses its key and cannot overwrite that line's row.
int TVoucherDocument::AddLine(TVoucherLine line)
{
    line.PKId = 0;
    line.State = TVoucherLine::New;
    line.SeqNo = m_nextSeqNo++;
    // Outside numbering by place, the counter only rises while lines are added, so a removed
    // line's number is not handed out again.
    line.ItemNo = m_traits->NumberedByPlace ? LiveLineCount() + 1 : m_nextItemNo++;
    rememberPartNames(line.SeqNo, line.ItemId);
    priceLine(line);
    m_lines.push_back(line);
    recalc();
    return int(m_lines.size()) - 1;
}

// Replaces the line's content but keeps its identity: key, sequence number, item number and SKey
// come from the old line, whatever the caller passed. An index out of range throws from at().
void TVoucherDocument::ChangeLine(int index, TVoucherLine line)
{
    const TVoucherLine& old = m_lines.at(size_t(index));
    line.PKId = old.PKId;
    line.SeqNo = old.SeqNo;
    line.ItemNo = old.ItemNo;
    line.SKey = old.SKey;
    // A line not yet stored stays New, as there is no row to update.
    line.State = old.State == TVoucherLine::New ? TVoucherLine::New : TVoucherLine::Changed;
    // This comparison must come before the assignment below, because `old` refers to the very
    // element that is overwritten.
    if (line.ItemId != old.ItemId)
        rememberPartNames(line.SeqNo, line.ItemId);
    priceLine(line);
    m_lines[size_t(index)] = line;
    recalc();
}

// Part names hang on the line's SeqNo, not its index, since deleting a new line shifts the
// indexes. The line's earlier names are dropped first, so a changed product does not keep the
// parts of the former one.
void TVoucherDocument::rememberPartNames(int seqNo, int64_t itemId)
{
    if (!m_traits->AssemblyLines)
        return;
    std::erase_if(m_partNames, [seqNo](const auto& p) { return p.first == seqNo; });
    for (TAssemblyPartName& part : AssemblyVoucherRules::PartNames({itemId}))
        m_partNames.emplace_back(seqNo, std::move(part));
}

// A new line vanishes at once and the lines after it move down by one index. A stored line stays
// in the list, marked Deleted, so that its key remains known; code that walks m_lines has to skip
// it.
void TVoucherDocument::DeleteLine(int index)
{
    TVoucherLine& l = m_lines.at(size_t(index));
    if (l.State == TVoucherLine::New)
        m_lines.erase(m_lines.begin() + index);
    else
        l.State = TVoucherLine::Deleted;
    recalc();
}

int64_t TVoucherDocument::AddSettlement(TSettlementLine line)
{
    // Ids given here count downwards and are provisional; DeleteSettlement takes only ids above
    // zero for stored rows.
    line.PKId = m_nextPaymentId--;
    line.Modified = true;
    rememberSettlementNames(line);
    m_settlements.push_back(line);
    recalc();
    return line.PKId;
}

void TVoucherDocument::ChangeSettlement(int64_t pkid, const TSettlementLine& line)
{
    rememberSettlementNames(line);
    for (TSettlementLine& s : m_settlements)
        if (s.PKId == pkid) {
            s = line;
            // The id is put back because the passed line may carry another one. An id that matches
            // no line changes no settlement.
            s.PKId = pkid;
            s.Modified = true;
        }
    recalc();
}

// Lists the master rows a settlement refers to: two accounts for the bank group, one card for the
// card group, none for other groups or an unknown kind. Ids may be 0, so callers must filter them.
std::vector<std::pair<NamedMaster, int64_t>> TVoucherDocument::mastersNamedBy(const TSettlementLine& line)
{
    const TSettlementKind* kind = FindSettlementKind(line.Kind);
    if (!kind)
        return {};
    switch (kind->Group) {
    case SettlementGroup::Bank: return {{NamedMaster::BankAccount, line.RefId}, {NamedMaster::BankAccount, line.RefId2}};
    case SettlementGroup::Card: return {{NamedMaster::Card, line.RefId}};
    default: return {};
    }
}

// Keeps the name each account or card had when it was first chosen. Choosing the same row again
// neither adds an entry nor reads the name anew.
void TVoucherDocument::rememberSettlementNames(const TSettlementLine& line)
{
    for (const auto& [master, id] : mastersNamedBy(line))
        if (id > 0 && std::none_of(m_settlementNames.begin(), m_settlementNames.end(), [&](const auto& n) {
                return n.first == master && n.second.Id == id;
            }))
            m_settlementNames.push_back({master, {id, NamedRowName(master, id)}});
}

void TVoucherDocument::DeleteSettlement(int64_t pkid)
{
    const auto it = std::find_if(m_settlements.begin(), m_settlements.end(),
                                 [&](const TSettlementLine& s) { return s.PKId == pkid; });
    if (it == m_settlements.end())
        return;
    // The note id is noted whether the note is stored or still has a provisional negative id; only
    // 0 means no note. Both ids must be taken before the erase makes the iterator invalid.
    if (IsNoteKind(it->Kind) && it->RefId != 0)
        m_removedNotes.push_back(it->RefId);
    if (it->PKId > 0)
        m_removedSettlements.push_back(it->PKId);
    m_settlements.erase(it);
    recalc();
}

// A removed stored line is no longer in m_settlements, so its id has to be checked separately. A
// line that was added and removed again leaves no trace and does not count as a change.
bool TVoucherDocument::SettlementsChanged() const
{
    return !m_removedSettlements.empty() || std::any_of(m_settlements.begin(), m_settlements.end(),
                                                        [](const TSettlementLine& s) { return s.Modified; });
}

// Adds one cash line for the whole units still unpaid, so 110,000 unpaid gives a line of 110,000.
// Returns false and adds nothing when nothing is owed or the voucher kind has no cash kind.
bool TVoucherDocument::AddCashForUnpaid()
{
    const Money unpaid = Money::fromInt(m_totals.Unpaid.units());
    if (unpaid.sign() <= 0 || m_traits->CashKind == 0)
        return false;
    TSettlementLine cash;
    cash.Kind = m_traits->CashKind;
    cash.Amount = unpaid;
    AddSettlement(cash);
    return true;
}

int64_t TVoucherDocument::AddNewNote(TNoteRecord note)
{
    // Starting at 0 leaves stored, positive ids out of account: the first new note gets −1, and
    // with −1 and −2 present the next gets −3.
    int64_t lowest = 0;
    for (const TNoteRecord& n : m_notes)
        lowest = std::min(lowest, n.PKId);
    note.PKId = lowest - 1;
    m_notes.push_back(note);
    return note.PKId;
}

// Returns the working copy, fetching a stored note on first use; null means an unknown provisional
// id, 0, or a note that could not be read. The pointer leads into m_notes, so adding another note
// may invalidate it.
const TNoteRecord* TVoucherDocument::Note(int64_t noteId)
{
    for (const TNoteRecord& n : m_notes)
        if (n.PKId == noteId)
            return &n;
    if (noteId <= 0)
        return nullptr;
    TNoteRecord n;
    n.PKId = noteId;
    if (!TdmBLL::GetNoteRecord(n))
        return nullptr;
    // The copy as loaded is kept apart, because PutNote may later replace the one in m_notes.
    rememberLoadedNote(n);
    m_notes.push_back(n);
    return &m_notes.back();
}

const TNoteRecord* TVoucherDocument::loadedNote(int64_t noteId) const
{
    for (const TNoteRecord& n : m_loadedNotes)
        if (n.PKId == noteId)
            return &n;
    return nullptr;
}

void TVoucherDocument::rememberLoadedNote(const TNoteRecord& note)
{
    for (TNoteRecord& n : m_loadedNotes)
        if (n.PKId == note.PKId) {
            n = note;
            return;
        }
    m_loadedNotes.push_back(note);
}

void TVoucherDocument::PutNote(const TNoteRecord& note)
{
    // A stored note chosen by a line: what the database holds now is what the save compares with.
    if (note.PKId > 0 && !loadedNote(note.PKId)) {
        TNoteRecord stored;
        stored.PKId = note.PKId;
        if (TdmBLL::GetNoteRecord(stored))
            rememberLoadedNote(stored);
    }
    // The working copy is replaced or added; a copy remembered earlier as loaded is not touched by
    // this edit.
    for (TNoteRecord& n : m_notes)
        if (n.PKId == note.PKId) {
            n = note;
            return;
        }
    m_notes.push_back(note);
}

// Compares with the row as it is in the database now, not with the values kept at load; a row that
// has disappeared counts as changed. Since loadHeader shows the partner's current short name, a
// partner renamed since the last save also makes the header differ.
bool TVoucherDocument::HeaderChanged() const
{
    if (IsNew())
        return true;
    DataSet ds = OpenDataSet(TSQLStatement("select entered, busipartid, busipartname, inchargeid, inchargename, remark, "
                                           "amount from transactlog where pkid=:id:")
                                 .SetInt64("id", m_transactId));
    if (ds.Eof())
        return true;
    const QString employeeName = storedEmployeeName();
    return ds.AsString(0) != DateToYmdStr(m_date) || ds.AsInt64(1) != m_partnerId || ds.AsString(2) != m_partnerName ||
           ds.AsInt64(3) != m_employeeId || ds.AsString(4) != employeeName || ds.AsString(5) != SlipRemark ||
           ds.AsMoney(6) != m_totals.Total;
}

// What the voucher does to the partner's balance. Under the Lines rule that is the unpaid rest: a
// total of 110,000 with 50,000 paid gives 60,000. Otherwise payments lower it and card fees are
// added back: 50,000 paid with a fee of 1,000 gives −49,000.
Money TVoucherDocument::BalanceEffect() const
{
    if (m_traits->Total == VoucherTotalRule::Lines)
        return m_totals.Unpaid;
    return m_totals.CardFee - m_totals.PaidTotal;
}

// The total is worked out afresh instead of read from m_totals, because InOut is a plain field and
// setting its amount does not trigger recalc.
bool TVoucherDocument::IsEmpty() const
{
    return m_partnerId == 0 && LiveLineCount() == 0 && m_settlements.empty() && figures().Total.isZero();
}

void TVoucherDocument::recalc()
{
    m_totals = figures();
}

TVoucherTotals TVoucherDocument::figures() const
{
    // Starting from the current totals carries LoadedUnpaid through, which is not derived below
    // and would otherwise be lost at each recalc.
    TVoucherTotals t = m_totals;
    Money supply, tax;
    for (const TVoucherLine& l : m_lines) {
        if (l.State == TVoucherLine::Deleted)
            continue;
        // Line amounts are signed by the price factor, so a line with factor −1 lowers the sums.
        // Rounding comes after the adding, once for supply and once for tax, not line by line.
        supply += l.SupplyPrice * int64_t(l.PriceFactor);
        tax += l.Tax * int64_t(l.PriceFactor);
    }
    t.SupplyTotal = RoundAmount(supply);
    t.Tax = RoundAmount(tax);
    t.Discount = m_discount;
    t.GoodsAmount = t.SupplyTotal + t.Tax - t.Discount;
    t.AdditionalCost = m_additionalCost;
    Money paid, fee, plain;
    for (const TSettlementLine& s : m_settlements) {
        // `paid` gives each settlement the sign it has for this voucher's side, while `plain` adds
        // the amounts as entered; the Settlements rule uses the latter.
        paid += s.Amount * int64_t(MeasuredSign(s.Kind, m_traits->Side));
        plain += s.Amount;
        if (IsCardKind(s.Kind))
            fee += cardLineFee(s);
    }
    t.CardFee = fee;
    t.PaidTotal = RoundAmount(paid);
    // PaidTotal and CardFee must be ready here, since the Paid and Lines rules build on them. For
    // Lines, goods of 105,000, costs of 3,000 and a fee of 1,000 make 109,000.
    switch (m_traits->Total) {
    case VoucherTotalRule::Lines: t.Total = t.GoodsAmount + t.AdditionalCost + t.CardFee; break;
    case VoucherTotalRule::Paid: t.Total = t.PaidTotal; break;
    case VoucherTotalRule::InOut: t.Total = InOut.Amount; break;
    case VoucherTotalRule::Settlements: t.Total = plain; break;
    case VoucherTotalRule::AssemblyValue: {
        Money value;
        for (const TVoucherLine& l : m_lines)
            if (l.State != TVoucherLine::Deleted)
                value += l.StockValue;
        t.Total = AssemblyVoucherRules::Stored(value);
        break;
    }
    }
    // Under the Paid rule this is zero by construction, as the total is the paid sum itself.
    t.Unpaid = t.Total - t.PaidTotal;
    return t;
}
