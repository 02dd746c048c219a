/*
 * Saves one voucher in a single transaction, with every row that depends on it. Type factors turn
 * the entered positive quantities into signed stock and money, and settlement signs do the same
 * for payments. The resulting totals go into the header, which must exist before the other rows
 * because they carry its id. Stock lines, settlements, journal rows and the income/expense line
 * follow. Partner totals and note states are recomputed last, from inside the same transaction,
 * and stock-value jobs are collected on the way but queued only after the commit.
 */
#include "Posting.h"

#include "data/BLL.h"
#include "data/Services.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/TableWriters.h"

#include <set>

namespace {

// Multipliers for a positive quantity: price gives the sign of the amount (0 for goods that are
// not charged), and stock is 1 when goods come in and -1 when they go out.
struct TypeFactors
{
    const char* name;
    int price;
    int stock;
};

// A return (환입) of 3 at 1,000 gives an amount of -3,000 and a stock change of +3; a sample (샘플) of
// 3 gives 0 and -3.
const TypeFactors kSaleTypes[] = {{"매출", 1, -1}, {"환입", -1, 1}, {"기증", 0, -1},
                                  {"대여", 1, -1}, {"샘플", 0, -1}, {"지원", 0, -1}};
const TypeFactors kPurchaseTypes[] = {{"매입", 1, 1}, {"환출", -1, -1}, {"기증", 0, 1},
                                      {"대여", 1, 1}, {"샘플", 0, 1},   {"지원", 0, 1}};

// N is deduced from the table, so a new row needs no count changed. The reference returned points
// into a static table and stays valid.
template <size_t N>
const TypeFactors& factors(const TypeFactors (&table)[N], const QString& type)
{
    for (const TypeFactors& t : table)
        if (type == QString::fromUtf8(t.name))
            return t;
    // An empty or unknown type falls back to the first row, so it counts as a plain sale or
    // purchase. The ordinary type must therefore stay first in both tables.
    return table[0];
}

// Settlement signs of the receiving side (sale, receipt) and the paying side (purchase,
// payment); a note received counts on both.
int settlementSign(int kind, bool receiving)
{
    // On a sale or receipt, 50,000 of kind 201 and 10,000 of kind 202 settle 40,000; the same pair
    // on a purchase or payment settles -40,000. A kind not listed adds nothing.
    switch (kind) {
    case 201:
    case 213:
    case 231: return receiving ? 1 : -1;
    case 202:
    case 214:
    case 222:
    case 223:
    case 232: return receiving ? -1 : 1;
    case 221: return 1;
    default: return 0;
    }
}

QString partnerName(int64_t id)
{
    // An id of 0 or less means no partner and yields a null string without a query.
    return id > 0 ? QueryStringDef(TSQLStatement("select shortname from busipart where pkid=:id:").SetInt64("id", id),
                                   QString())
                  : QString();
}

} // namespace

int SalePriceFactor(const QString& type) { return factors(kSaleTypes, type).price; }
int SaleStockFactor(const QString& type) { return factors(kSaleTypes, type).stock; }
int PurchasePriceFactor(const QString& type) { return factors(kPurchaseTypes, type).price; }
int PurchaseStockFactor(const QString& type) { return factors(kPurchaseTypes, type).stock; }

PostedVoucher PostVoucher(const VoucherToPost& spec, const PostOptions& options)
{
    PostedVoucher out;
    const QString ymd = DateToYmdStr(spec.Date);
    const bool sale = spec.Kind == 10;
    const bool purchase = spec.Kind == 20;
    const bool receiving = spec.Kind == 10 || spec.Kind == 30;
    const QString partner = partnerName(spec.PartnerId);

    // Line amounts first: the header carries their totals.
    struct LineFigures
    {
        Money quantityIn, quantityOut, supply, tax;
    };
    // Runs parallel to spec.Lines: an entry is pushed for every line, whatever the voucher kind,
    // because the insert loop reads figures[i].
    std::vector<LineFigures> figures;
    Money itemPrice, taxTotal;
    for (size_t i = 0; i < spec.Lines.size(); ++i) {
        const PostLine& l = spec.Lines[i];
        LineFigures f;
        Money amount;
        if (sale) {
            // The stock factor is negated because this column counts goods going out: a sale of 3
            // gives 3, and a return of 3 gives -3 here instead of a positive quantityIn.
            f.quantityOut = -(l.Quantity * int64_t(SaleStockFactor(l.LineType)));
            amount = l.Quantity * l.UnitPrice * int64_t(SalePriceFactor(l.LineType));
        } else if (purchase) {
            f.quantityIn = l.Quantity * int64_t(PurchaseStockFactor(l.LineType));
            amount = l.Quantity * l.UnitPrice * int64_t(PurchasePriceFactor(l.LineType));
        } else if (spec.Kind == 70) {
            (i == 0 ? f.quantityIn : f.quantityOut) = l.Quantity;
        }
        if (sale || purchase) {
            Money total;
            // The total handed back is dropped; the voucher total is built from the summed supply
            // and tax, less the discount.
            TdmBLL::CalcTax(amount, f.tax, total, spec.TaxType, spec.TaxRate);
            f.supply = amount;
            itemPrice += f.supply;
            taxTotal += f.tax;
        }
        figures.push_back(f);
    }
    Money settled, cardFees;
    for (const PostSettlement& s : spec.Settlements) {
        settled += s.Amount * int64_t(settlementSign(s.Kind, receiving));
        if (s.Kind == 231 || s.Kind == 232)
            cardFees += s.CardFee;
    }
    Money voucherAmount;
    switch (spec.Kind) {
    case 10:
    // Supply 3,000 plus tax 300 less a discount of 100 makes 3,200. What was settled does not
    // lower this; it goes separately to the balance row.
    case 20: voucherAmount = itemPrice + taxTotal - spec.Discount; break;
    case 30:
    case 40: voucherAmount = settled; break;
    case 50: voucherAmount = spec.InOutAmount; break;
    case 70:
        voucherAmount = spec.Lines.empty() || !spec.Lines[0].HasStockValue ? Money() : spec.Lines[0].StockValue;
        break;
    // Other kinds add up the plain amounts, without settlement signs.
    default:
        for (const PostSettlement& s : spec.Settlements)
            voucherAmount += s.Amount;
        break;
    }
    out.Total = voucherAmount;

    std::vector<TCalcStockValueJob> jobs;
    Transaction tx(DBConnection());
    const int64_t id =
        TTransactLogController::Insert(ymd, spec.Kind, voucherAmount, spec.PartnerId, spec.EmployeeId, spec.Remark);
    out.TransactId = id;
    // Copies the partner's and employee's names into the header, since the insert above is given
    // only their ids. An employee id that matches no row leaves inchargename null.
    ExecSQL(TSQLStatement("update transactlog set busipartname=:bp:, inchargename=(select fullname from employee "
                          "where pkid=:emp:) where pkid=:id:")
                .SetString("bp", partner)
                .SetInt64("emp", spec.EmployeeId)
                .SetInt64("id", id));

    if (sale)
        TSaleController::Insert(id, spec.TaxType, spec.TaxRate, itemPrice, taxTotal, Money(), spec.Discount, cardFees,
                                voucherAmount, 0, 0, spec.Remark);
    else if (purchase)
        TPurchaseController::Insert(id, spec.TaxType, spec.TaxRate, itemPrice, taxTotal, Money(), spec.Discount,
                                    cardFees, voucherAmount);

    // The first pair of amounts is the receiving side, the second the paying side, and the two
    // swap order within their pair. For a receipt settling 100,000 with card fees of 2,500 and a
    // discount of 500, the receiving pair is -500 and 97,500.
    switch (spec.Kind) {
    case 10: TdmBLL::SaveReceivePay(id, spec.Date, spec.PartnerId, voucherAmount, settled, Money(), Money()); break;
    case 20: TdmBLL::SaveReceivePay(id, spec.Date, spec.PartnerId, Money(), Money(), settled, voucherAmount); break;
    case 30:
        TdmBLL::SaveReceivePay(id, spec.Date, spec.PartnerId, -spec.Discount, settled - cardFees, Money(), Money());
        break;
    case 40:
        TdmBLL::SaveReceivePay(id, spec.Date, spec.PartnerId, Money(), Money(), settled - cardFees, -spec.Discount);
        break;
    default: break;
    }

    for (size_t i = 0; i < spec.Lines.size(); ++i) {
        const PostLine& l = spec.Lines[i];
        const LineFigures& f = figures[i];
        const int64_t itemNo = int64_t(i) + 1;
        TInventoryLine row;
        row.TransactDate = ymd;
        row.TransactId = id;
        row.ItemNo = itemNo;
        row.ItemId = l.ItemId;
        row.InvType = sale ? QStringLiteral("매출") : purchase ? QStringLiteral("매입") : QStringLiteral("조립");
        row.InvType2 = spec.Kind == 70 ? (i == 0 ? QStringLiteral("조립입고") : QStringLiteral("조립출고")) : l.LineType;
        row.PriceType = l.PriceType;
        row.QuantityIn = f.quantityIn;
        row.QuantityOut = f.quantityOut;
        row.UnitPrice = l.UnitPrice;
        row.SupplyPrice = f.supply;
        row.Tax = f.tax;
        // Built from date, voucher id and line number. The stock row, its stock-value job and the
        // last-price entry must share this one key.
        row.SKey = SortKey(ymd, id, itemNo);
        // Direction follows the signs, not the column: a purchase return has a negative
        // quantityIn, so it counts as an issue and gets state 1. A line with no quantity at all is
        // left out of the queue.
        const bool receipt = f.quantityIn.sign() > 0 || f.quantityOut.sign() < 0;
        if (l.HasStockValue) {
            row.StockValue = l.StockValue;
        } else if (receipt && purchase) {
            row.StockValue = f.supply;
        } else if (!receipt && !(f.quantityIn.isZero() && f.quantityOut.isZero())) {
            row.StockValueState = 1;
        }
        // The job below names the row by its pkid, so the insert has to come first.
        out.LinePkids.push_back(TInventoryController::Insert(row));
        if (row.StockValueState == 1)
            jobs.push_back({out.LinePkids.back(), l.ItemId, spec.Date, id, itemNo, f.quantityIn, f.quantityOut, row.SKey});
        if (spec.Kind == 70 && i > 0)
            ExecSQL(TSQLStatement("insert into assemblyitem (asmno, itemno, itemid, qty) values (:a:, :n:, :i:, :q:)")
                        .SetInt64("a", id)
                        .SetInt64("n", itemNo)
                        .SetInt64("i", l.ItemId)
                        .SetMoney("q", l.Quantity));
        if (options.PriceTable && (sale || purchase) && spec.PartnerId > 0)
            TPrcTableController::Save(l.ItemId, spec.PartnerId, row.SKey, itemNo, id, l.UnitPrice, l.PriceType);
    }

    // Card and note journal rows with their notes, then the settlement lines.
    TdmBLL::DeleteJournalOfTransaction(id);
    // A set, so a note named by several settlements is rebuilt only once.
    std::set<int64_t> notes;
    for (const PostSettlement& s : spec.Settlements) {
        int64_t refId = s.RefId;
        if (s.Kind == 221 || s.Kind == 222 || s.Kind == 223) {
            TNoteRecord note = s.Note;
            // A transferred note already exists, so its record is loaded first; only the transfer
            // fields are then changed and the rest is saved back as it was.
            if (s.Kind == 223) {
                note.PKId = s.RefId;
                TdmBLL::GetNoteRecord(note);
            }
            if (s.Kind == 221) {
                note.ReceiveFromId = spec.PartnerId;
                note.ReceiveFrom = partner;
                note.ReceiveDate = ymd;
            } else {
                note.TransferToId = spec.PartnerId;
                note.TransferTo = partner;
                note.TransferDate = ymd;
            }
            TdmBLL::SaveNoteRecord(note);
            // Read after the save, because a new note has no id before it. The journal row and the
            // payment row both refer to this id.
            refId = note.PKId;
            notes.insert(refId);
            out.NoteIds.push_back(refId);
            // Only 222 issues a note of our own. A transferred note (223) stays on the receivable
            // account, with its amount on the opposite side from the receipt (221).
            const bool issued = s.Kind == 222;
            TdmBLL::SaveJournalEntryForRef(id, issued ? 2 : 1, spec.Date,
                                           issued ? kAccNotePayable : kAccNoteReceivable, 4, refId, QString(),
                                           note.NoteNumber, s.Kind == 221 ? s.Amount : Money(),
                                           s.Kind == 221 ? Money() : s.Amount, partner);
        } else if (s.Kind == 231 || s.Kind == 232) {
            TCreditCardRecord card;
            card.PKId = s.RefId;
            TdmBLL::GetCreditCardRecord(card);
            if (s.Kind == 231) {
                const int64_t amount = s.Amount.units();
                // The fee comes from the card's own percentage rate and is kept in whole units:
                // 100,000 at 2.5 gives 2,500. The journal row carries the full amount and the fee
                // separately.
                const Money fee = Money::fromInt(SafeTrunc(double(amount) * card.FeeRate.toDouble() / 100.0));
                TdmBLL::SaveJournalEntryForRef(id, 1, spec.Date, kAccCardReceivable, 3, s.RefId, card.Alias, card.Name,
                                               Money::fromInt(amount), fee, partner);
            } else {
                TdmBLL::SaveJournalEntryForRef(id, 2, spec.Date, kAccCardPayable, 3, s.RefId, card.Alias, card.Name,
                                               Money(), Money::fromInt(s.Amount.units()), partner);
            }
        }
        ExecInsert(TSQLStatement("insert into payment (TransactId, TransactDate, TransactType, BusiPartId, Amount, "
                                 "RefId, RefId2, Opposite) values (:t:, :d:, :k:, :bp:, :a:, :r:, :r2:, :o:)")
                       .SetInt64("t", id)
                       .SetString("d", ymd)
                       .SetInt64("k", s.Kind)
                       .SetInt64("bp", spec.PartnerId)
                       .SetMoney("a", s.Amount)
                       .SetInt64("r", refId)
                       .SetInt64("r2", s.RefId2)
                       .SetString("o", s.Opposite));
    }

    // Without an account, a kind 50 voucher consists of its header alone.
    if (spec.Kind == 50 && spec.InOutAccountId > 0) {
        TInOutAccount account;
        account.PKId = spec.InOutAccountId;
        TdmBLL::GetInOutAccountRecord(account);
        QString refName, refAlias;
        if (spec.InOutRefType == 4) {
            TNoteRecord note;
            note.PKId = spec.InOutRefId;
            TdmBLL::GetNoteRecord(note);
            refName = note.NoteNumber;
        }
        ExecInsert(TSQLStatement("insert into inout (transactid, transactdate, inoutaccountid, reftype, refid, "
                                 "refalias, refname, amount) values (:t:, :d:, :a:, :rt:, :r:, :ra:, :rn:, :amt:)")
                       .SetInt64("t", id)
                       .SetString("d", ymd)
                       .SetInt64("a", spec.InOutAccountId)
                       .SetInt64("rt", spec.InOutRefType)
                       .SetInt64("r", spec.InOutRefId)
                       .SetString("ra", refAlias)
                       .SetString("rn", refName)
                       .SetMoney("amt", spec.InOutAmount));
        // The event text selects the account by its beginning. The amount goes on the opposite
        // side from the one used when the note was received or issued above, so it offsets that
        // entry.
        if (spec.InOutRefType == 4 && !spec.NoteEvent.isEmpty()) {
            const bool payable = spec.NoteEvent.startsWith(kAccNotePayable);
            TdmBLL::SaveJournalEntryForRef(id, payable ? 2 : 1, spec.Date, payable ? kAccNotePayable : kAccNoteReceivable,
                                           4, spec.InOutRefId, QString(), refName,
                                           payable ? spec.InOutAmount : Money(),
                                           payable ? Money() : spec.InOutAmount, spec.NoteEvent);
            notes.insert(spec.InOutRefId);
        }
    }

    // Only kinds 10 to 40 write a balance row, so only they can change the partner's totals. This
    // must come after SaveReceivePay and before the commit.
    if (options.PartnerTotals && spec.Kind >= 10 && spec.Kind <= 40)
        TdmBLL::UpdateBusiPartBalance(spec.PartnerId);
    for (int64_t note : notes)
        TdmBLL::RebuildNoteState(note);
    tx.Commit();
    // Only a committed save hands its lines to the stock-value queue.
    QueueStockValueJobs(jobs);
    return out;
}
