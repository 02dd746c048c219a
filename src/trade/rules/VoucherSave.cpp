#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/Errors.h"
#include "data/Settings.h"
#include "data/StockVouchers.h"
#include "data/TableWriters.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

// The cost value of a purchase receipt: its supply amount, with the VAT added or taken out as
// the stock-value option says. The factor 1.1 is fixed, whatever rate the voucher carries.
Money receiptValue(const TVoucherLine& l, int taxType)
{
    Money value = l.QuantityIn * l.UnitPrice;
    if (StockValueIncludeTax == 1 && taxType == 1)
        value = value * int64_t(11) / Money::fromInt(10);
    else if (StockValueIncludeTax != 1 && taxType == 2)
        value = value * int64_t(10) / Money::fromInt(11);
    return RoundAmount(value) * int64_t(l.PriceFactor);
}

} // namespace

QString TVoucherDocument::StoredStamp(int64_t transactId)
{
    // Every save raises the revision, whatever it changed (a memo, a discount, a tax type, a
    // settlement's kind or text). The figures beside it catch a writer that does not. The cost
    // values the stock queue writes are left out.
    return QueryStringDef(
        TSQLStatement()
            .Add("select t.revision || '|' || t.entered || '|' || t.amount || '|' || t.busipartid || '|' ||")
            .Add("  t.inchargeid || '|' ||")
            .Add("  ifnull(t.remark, '') || '|' ||")
            .Add("  (select count(*) || ':' || total(itemno) || ':' || total(itemid) || ':' || total(quantityout) || ':' ||")
            .Add("     total(quantityin) || ':' || total(unitprice) || ':' || total(supplyprice) || ':' || total(tax)")
            .Add("   from inventorytrack where transactid=t.pkid) || '|' ||")
            .Add("  (select count(*) || ':' || total(pkid) || ':' || total(amount) || ':' || total(refid)")
            .Add("   from payment where transactid=t.pkid)")
            .Add("from transactlog t where t.pkid=:id:")
            .SetInt64("id", transactId),
        QString());
}

void TVoucherDocument::Save(const TVoucherSaveOptions& options)
{
    // A window closed on a voucher nobody filled in must not leave an empty one in the journal.
    if (IsNew() && IsEmpty())
        throw AppError(kNothingToSaveMessage);
    // The save works on a copy: a failure leaves this document, its lines and their states
    // exactly as they were, and the rolled-back keys are never seen.
    TVoucherDocument work = *this;
    std::vector<TCalcStockValueJob> jobs;
    {
        Transaction tx(DBConnection());
        work.write(jobs, options);
        tx.Commit();
    }
    *this = std::move(work);
    QueueStockValueJobs(jobs);
    ReloadJournal(m_transactId);
}

namespace {

// The account an income/expense voucher posts under: the account as it is; or, deleted since the
// voucher was stored, as its journal row posted it, which is all that is left of it.
std::optional<TInOutAccount> postingAccount(int64_t transactId, bool stored, const TInOutLine& line)
{
    TInOutAccount account;
    account.PKId = line.AccountId;
    if (TdmBLL::GetInOutAccountRecord(account))
        return account;
    if (!stored || line.AccountId <= 0)
        return std::nullopt;
    // A card's or a note's row is keyed by what it names; any other account's row is the voucher's one
    // row of another kind.
    const bool keyed = line.RefType == kJournalRefCard || line.RefType == kJournalRefNote;
    TSQLStatement sql(keyed ? QStringLiteral("select accname, description, acctype, dr, cr from receivepay2 where "
                                             "transactid=:t: and reftype=:rt: and refid=:r:")
                            : QStringLiteral("select accname, description, acctype, dr, cr from receivepay2 where "
                                             "transactid=:t: and reftype not in (3,4)"));
    sql.SetInt64("t", transactId);
    if (keyed)
        sql.SetInt64("rt", line.RefType).SetInt64("r", line.RefId);
    DataSet ds = OpenDataSet(sql);
    if (ds.Eof())
        return std::nullopt;
    account.GroupName = ds.AsString(0);
    account.Name = ds.AsString(1);
    account.RefType = line.RefType;
    // The account's code, from the side it posted on and the kind of balance it moved.
    const int accType = ds.AsInteger(2);
    const bool debit = ds.AsMoney(3) >= ds.AsMoney(4);
    account.Acct = accType == 1 ? (debit ? 1 : 2) : accType == 2 ? (debit ? 4 : 3) : (debit ? 5 : 6);
    // What the voucher posted against its money: a debit paid out (출금), a credit took in (입금).
    account.InoutType = debit ? 1 : 0;
    return account;
}

} // namespace

std::optional<TInOutAccount> TVoucherDocument::InOutPostingAccount() const
{
    return postingAccount(m_transactId, !IsNew(), InOut);
}

namespace {

// A stored voucher's journal rows for cards deleted since: the card's code and name live on only there.
std::vector<TJournalEntry> journalOfGoneCards(int64_t transactId)
{
    std::vector<TJournalEntry> rows;
    for (DataSet ds = OpenDataSet(TSQLStatement("select refid, refalias, refname from receivepay2 where transactid=:t: "
                                                "and reftype=:rt: and not exists (select 1 from creditcard c where "
                                                "c.pkid=receivepay2.refid)")
                                      .SetInt64("t", transactId)
                                      .SetInt64("rt", kJournalRefCard));
         !ds.Eof(); ds.Next()) {
        TJournalEntry e;
        e.RefId = ds.AsInt64(0);
        e.RefAlias = ds.AsString(1);
        e.RefName = ds.AsString(2);
        rows.push_back(e);
    }
    return rows;
}

} // namespace

void TVoucherDocument::write(std::vector<TCalcStockValueJob>& jobs, const TVoucherSaveOptions& options)
{
    // A voucher without a date would be stored under an empty one and vanish from every period.
    if (!m_date.isValid())
        throw AppError(kBadDateMessage);
    refuseStaleCopy();
    refuseDeletedMasters();
    recalc();
    const bool wasNew = IsNew();
    // The partner may have been renamed elsewhere since the voucher was loaded: its rows take the
    // name it has now (a partner gone since keeps the one loaded).
    if (m_partnerId > 0)
        m_partnerName = QueryStringDef(
            TSQLStatement("select shortname from busipart where pkid=:id:").SetInt64("id", m_partnerId), m_partnerName);
    writeHeader();
    if (m_traits->Balance != BalanceSide::None) {
        // A sale or purchase charges its total; a receipt or payment charges its discount, negated,
        // and settles what was paid without the card fees.
        const bool lines = m_traits->Total == VoucherTotalRule::Lines;
        const Money charged = lines ? m_totals.Total : -m_discount;
        const Money settled = lines ? m_totals.PaidTotal : m_totals.PaidTotal - m_totals.CardFee;
        TReceivePayAmounts amounts;
        if (m_traits->Balance == BalanceSide::Receivable) {
            amounts.ReceivableC = charged;
            amounts.ReceivableD = settled;
        } else {
            amounts.DebtD = charged;
            amounts.DebtC = settled;
        }
        TdmBLL::SaveReceivePay(m_transactId, m_date, m_partnerId, amounts);
    }
    writeLines(jobs, options.LastPrices);
    if (m_traits->AssemblyLines) {
        // The amount is the products' cost, known once the lines are posted.
        recalc();
        ExecSQL(TSQLStatement("update transactlog set amount=:a: where pkid=:id:")
                    .SetMoney("a", m_totals.Total)
                    .SetInt64("id", m_transactId));
    }
    // Before the voucher's journal is deleted: an account or card deleted since may live on only in it.
    const std::optional<TInOutAccount> account =
        m_traits->InOutLine ? postingAccount(m_transactId, !wasNew, InOut) : std::nullopt;
    const std::vector<TJournalEntry> goneCards =
        wasNew ? std::vector<TJournalEntry>() : journalOfGoneCards(m_transactId);
    if (!wasNew)
        TdmBLL::DeleteJournalOfTransaction(m_transactId);
    writeJournalAndNotes(account, goneCards);
    writeSettlements();
    if (!wasNew)
        ExecSQL(TSQLStatement("update payment set transactdate=:d:, busipartid=:bp: where transactid=:t:")
                    .SetString("d", DateToYmdStr(m_date))
                    .SetInt64("bp", m_partnerId)
                    .SetInt64("t", m_transactId));
    writeInOut();

    if (options.PartnerTotals && m_traits->Balance != BalanceSide::None) {
        TdmBLL::UpdateBusiPartBalance(m_partnerId);
        if (m_loadedPartnerId > 0 && m_loadedPartnerId != m_partnerId)
            TdmBLL::UpdateBusiPartBalance(m_loadedPartnerId);
    }
    std::set<int64_t> notes(m_removedNotes.begin(), m_removedNotes.end());
    // Every note line counts: a discount, settlement or dishonour line marks its note too.
    for (const TSettlementLine& s : m_settlements)
        if (IsNoteKind(s.Kind))
            notes.insert(s.RefId);
    if (m_traits->InOutLine && InOut.RefType == kJournalRefNote && InOut.RefId > 0)
        notes.insert(InOut.RefId);
    for (int64_t note : notes) {
        TdmBLL::RebuildNoteState(note);
        // The next save compares with the note as this one left it.
        TNoteRecord stored;
        stored.PKId = note;
        if (note > 0 && TdmBLL::GetNoteRecord(stored)) {
            rememberLoadedNote(stored);
            PutNote(stored);
        }
    }
    m_removedNotes.clear();
    m_storedStamp = StoredStamp(m_transactId);
    m_loadedDate = m_date;
    m_loadedPartnerId = m_partnerId;
    m_loadedEmployeeId = m_employeeId;
    m_loadedInOutAccountId = InOut.AccountId;
    m_loadedInOutCardId = InOut.RefType == kJournalRefCard ? InOut.RefId : 0;
    m_loadedDiscount = m_discount;
    m_loadedEffect = BalanceEffect();
    m_totals.LoadedUnpaid = m_totals.Unpaid;
}

void TVoucherDocument::refuseStaleCopy() const
{
    // A voucher deleted or changed on another workstation since it was loaded is not written over:
    // the save is refused and the window keeps what the user entered. Checked first, so no other
    // refusal is judged against rows this copy never read.
    if (IsNew())
        return;
    if (QueryIntegerDef(TSQLStatement("select count(*) from transactlog where pkid=:id:").SetInt64("id", m_transactId),
                        0) == 0)
        throw AppError(kVoucherGoneMessage);
    if (StoredStamp(m_transactId) != m_storedStamp)
        throw AppError(kVoucherChangedMessage);
}

void TVoucherDocument::refuseDeletedMasters() const
{
    // A master may be deleted while vouchers name it (the master lists only warn), so a stored
    // voucher keeps what it was stored with. What this save names anew must still be there: a
    // partner (the related partner of an income/expense voucher is its partner too), employee,
    // income/expense account or related card other than the stored one, a bank account or card
    // a settlement line names that the stored line did not, and the item of every line it writes,
    // unless that item was gone before the voucher was loaded. An assembly line posted again as it
    // was stored keeps a part deleted since as its stored row had it; a new or changed one needs
    // every part it was chosen with.
    if (m_partnerId != m_loadedPartnerId)
        RefuseDeletedRows(NamedMaster::Partner, {{m_partnerId, m_partnerName}});
    if (m_employeeId != m_loadedEmployeeId)
        RefuseDeletedRows(NamedMaster::Employee, {{m_employeeId, m_employeeName}});
    if (m_traits->InOutLine && InOut.AccountId != m_loadedInOutAccountId)
        RefuseDeletedRows(NamedMaster::InOutAccount, {{InOut.AccountId, InOut.AccountName}});
    if (m_traits->InOutLine && InOut.RefType == kJournalRefCard && InOut.RefId != m_loadedInOutCardId)
        RefuseDeletedRows(NamedMaster::Card, {{InOut.RefId, InOut.RefName}});

    std::vector<TNamedRow> banks, cards;
    for (const TSettlementLine& s : m_settlements) {
        if (s.PKId > 0 && !s.Modified)
            continue;
        std::vector<std::pair<NamedMaster, int64_t>> stored;
        if (s.PKId > 0) {
            const DataSet ds = OpenDataSet(
                TSQLStatement("select transacttype, refid, refid2 from payment where pkid=:id:").SetInt64("id", s.PKId));
            if (!ds.Eof())
                stored = mastersNamedBy({.Kind = ds.AsInteger(0), .RefId = ds.AsInt64(1), .RefId2 = ds.AsInt64(2)});
        }
        for (const auto& named : mastersNamedBy(s)) {
            if (std::find(stored.begin(), stored.end(), named) != stored.end())
                continue;
            const auto chosen = std::find_if(m_settlementNames.begin(), m_settlementNames.end(), [&](const auto& n) {
                return n.first == named.first && n.second.Id == named.second;
            });
            (named.first == NamedMaster::Card ? cards : banks)
                .push_back({named.second, chosen == m_settlementNames.end() ? QString() : chosen->second.Name});
        }
    }
    RefuseDeletedRows(NamedMaster::BankAccount, banks);
    RefuseDeletedRows(NamedMaster::Card, cards);

    if (!m_traits->HasLines)
        return;
    // An assembly posts every line again once any line changed (see writeAssemblyLines).
    const bool reposted = m_traits->AssemblyLines && linesChanged();
    std::vector<TNamedRow> written;
    std::vector<TAssemblyVoucherLine> posted;
    for (const TVoucherLine& l : m_lines) {
        if (l.State == TVoucherLine::Deleted)
            continue;
        const TNamedRow row{l.ItemId, l.ItemName.isEmpty() ? QStringLiteral("%1번 줄").arg(l.ItemNo) : l.ItemName};
        if (l.State != TVoucherLine::Unchanged && !ItemGoneAtLoad(l.ItemId))
            written.push_back(row);
        if (reposted) {
            posted.push_back({.ItemNo = l.ItemNo,
                              .ItemId = l.ItemId,
                              .ItemName = row.Name,
                              .Quantity = l.Quantity,
                              .StockItemNo = l.PKId,
                              .Stored = l.State != TVoucherLine::New});
            for (const auto& [seqNo, part] : m_partNames)
                if (seqNo == l.SeqNo)
                    posted.back().Parts.push_back(part.Part);
        }
    }
    if (m_traits->AssemblyLines)
        AssemblyVoucherRules::RefuseDeletedItems(m_transactId, written, posted);
    else
        RefuseDeletedRows(NamedMaster::Item, written);
}

bool TVoucherDocument::linesChanged() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const TVoucherLine& l) { return l.State != TVoucherLine::Unchanged; });
}

void TVoucherDocument::writeHeader()
{
    const QString ymd = DateToYmdStr(m_date);
    TTradeAmounts amounts;
    amounts.TaxType = m_taxType;
    amounts.TaxRate = m_taxRate;
    amounts.ItemPrice = m_totals.SupplyTotal;
    amounts.Tax = m_totals.Tax;
    amounts.AdditionalCost = m_additionalCost;
    amounts.Discount = m_discount;
    amounts.CardFee = m_totals.CardFee;
    amounts.TotalPrice = m_totals.Total;
    amounts.Remark = TradeRemark;
    const TTransactLogRow logRow{.Entered = ymd,
                                 .TransactType = Kind(),
                                 .Amount = m_totals.Total,
                                 .BusiPartId = m_partnerId,
                                 .InChargeId = m_employeeId,
                                 .Remark = SlipRemark};
    if (IsNew()) {
        m_transactId = TTransactLogController::Insert(logRow);
        if (m_traits->TradeRow) {
            amounts.TaxBillNo = TaxBillNo;
            amounts.InvoiceNo = InvoiceNo;
            if (m_traits->PurchaseRow)
                TPurchaseController::Insert(m_transactId, amounts);
            else
                TSaleController::Insert(m_transactId, amounts);
        }
    } else {
        const QString stored = QueryStringDef(
            TSQLStatement("select entered from transactlog where pkid=:id:").SetInt64("id", m_transactId), QString());
        TTransactLogController::Update(m_transactId, logRow);
        if (m_traits->TradeRow) {
            if (m_traits->PurchaseRow)
                TPurchaseController::Update(m_transactId, amounts);
            else
                TSaleController::Update(m_transactId, amounts);
        }
        // The statement print draws a new number in the new month.
        if (m_traits->InvoiceNoPerMonth && stored.left(7) != ymd.left(7)) {
            TSaleController::SetInvoiceNo(m_transactId, 0);
            InvoiceNo = 0;
        }
    }
    // The journal lists the names as they were when the voucher was saved; the revision tells
    // every workstation holding the voucher that it changed.
    // A partner or employee deleted since the voucher was stored keeps the name stored with it.
    TSQLStatement names("update transactlog set busipartname=:bp:, inchargename=:emp:, "
                        "revision=ifnull(revision, 0)+1 where pkid=:id:");
    names.SetString("bp", m_partnerName).SetInt64("id", m_transactId);
    if (m_employeeId > 0)
        names.SetString("emp", storedEmployeeName());
    else
        names.SetNull("emp");
    ExecSQL(names);
}

QString TVoucherDocument::storedEmployeeName() const
{
    if (m_employeeId <= 0)
        return {};
    return QueryStringDef(TSQLStatement("select fullname from employee where pkid=:id:").SetInt64("id", m_employeeId),
                          m_employeeName);
}

void TVoucherDocument::writeLines(std::vector<TCalcStockValueJob>& jobs, bool lastPrices)
{
    if (!m_traits->HasLines)
        return;
    if (m_traits->AssemblyLines) {
        writeAssemblyLines();
        return;
    }
    const QString ymd = DateToYmdStr(m_date);
    for (TVoucherLine& l : m_lines) {
        if (l.State == TVoucherLine::Deleted) {
            TInventoryController::Delete(l.PKId);
            if (m_traits->KeepsLastPrices)
                TPrcTableController::Remove(m_transactId, l.ItemNo, l.SKey);
            continue;
        }
        if (l.State == TVoucherLine::Unchanged)
            continue;
        TInventoryLine row;
        row.TransactDate = ymd;
        row.TransactId = m_transactId;
        row.ItemNo = l.ItemNo;
        row.ItemId = l.ItemId;
        row.InvType = m_traits->InvType;
        row.InvType2 = l.LineType;
        row.PriceType = l.PriceType;
        row.QuantityIn = l.QuantityIn;
        row.QuantityOut = l.QuantityOut;
        row.UnitPrice = l.UnitPrice;
        row.SupplyPrice = l.SupplyPrice;
        row.Tax = l.Tax;
        row.SKey = SortKey(ymd, m_transactId, l.ItemNo);
        if (l.PresetStockValue) {
            row.StockValue = l.StockValue;
        } else if (m_traits->ValuesReceipts && l.QuantityIn.sign() > 0) {
            row.StockValue = receiptValue(l, m_taxType);
        } else if (!l.QuantityIn.isZero() || !l.QuantityOut.isZero()) {
            // Issues and returns are valued by the queue at the average cost of their day.
            row.StockValueState = 1;
        }
        if (l.State == TVoucherLine::New)
            l.PKId = TInventoryController::Insert(row);
        else
            TInventoryController::Update(l.PKId, row);
        if (row.StockValueState == 1)
            jobs.push_back({l.PKId, l.ItemId, m_date, m_transactId, l.ItemNo, l.QuantityIn, l.QuantityOut, row.SKey});
        if (lastPrices && m_traits->KeepsLastPrices && m_partnerId > 0)
            TPrcTableController::Save({.ItemId = l.ItemId,
                                       .BusiPartId = m_partnerId,
                                       .PriceType = l.PriceType,
                                       .Price = l.UnitPrice,
                                       .TransactId = m_transactId,
                                       .ItemNo = l.ItemNo,
                                       .SKey = row.SKey});
        l.SKey = row.SKey;
        l.StockValue = row.StockValue;
        l.State = TVoucherLine::Unchanged;
    }
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [](const TVoucherLine& l) { return l.State == TVoucherLine::Deleted; }),
                  m_lines.end());
}

void TVoucherDocument::writeAssemblyLines()
{
    // A voucher whose lines and date are as stored keeps its stock rows and their values: posted
    // again, its parts would be costed anew.
    if (!linesChanged())
        return;
    // Otherwise every line is posted again at the voucher's date: a part's cost depends on its place.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [](const TVoucherLine& l) { return l.State == TVoucherLine::Deleted; }),
                  m_lines.end());
    std::vector<TAssemblyVoucherLine> posted;
    for (const TVoucherLine& l : m_lines) {
        TAssemblyVoucherLine a;
        a.ItemNo = l.ItemNo;
        a.ItemId = l.ItemId;
        a.ItemName = l.ItemName;
        a.Quantity = l.Quantity;
        a.StockItemNo = l.PKId;
        a.Stored = l.State != TVoucherLine::New;
        posted.push_back(a);
    }
    AssemblyVoucherRules::WriteLines(m_transactId, m_date, posted);
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i].Quantity = posted[i].Quantity;
        m_lines[i].StockValue = posted[i].Value;
        m_lines[i].PKId = posted[i].StockItemNo;
        m_lines[i].State = TVoucherLine::Unchanged;
    }
}

void TVoucherDocument::keepStoredNoteFields(TNoteRecord& note, int lineKind) const
{
    // Another voucher may have changed the note since this document read it: its endorsement,
    // its due date. The note as stored now keeps every field this document did not change; the
    // line's own side (whom the note came from, or went to) is this voucher's to write. A field
    // changed here and, otherwise, elsewhere too is a copy too old to save.
    TNoteRecord stored;
    stored.PKId = note.PKId;
    if (!TdmBLL::GetNoteRecord(stored))
        return; // gone meanwhile: written again as this document has it
    const TNoteRecord* loaded = loadedNote(note.PKId);
    const bool received = lineKind == kNoteReceived;
    TNoteRecord merged = note;
    const auto keep = [&]<class T>(T TNoteRecord::*field) {
        if (!loaded || note.*field != loaded->*field) {
            if (loaded && stored.*field != loaded->*field && stored.*field != note.*field)
                throw AppError(kVoucherChangedMessage);
            return;
        }
        merged.*field = stored.*field;
    };
    keep(&TNoteRecord::NoteNumber);
    keep(&TNoteRecord::Publisher);
    keep(&TNoteRecord::PublishDate);
    keep(&TNoteRecord::Payer);
    keep(&TNoteRecord::PayDate);
    keep(&TNoteRecord::Amount);
    keep(&TNoteRecord::LinkedBankbookId);
    if (!received) {
        keep(&TNoteRecord::ReceiveFromId);
        keep(&TNoteRecord::ReceiveFrom);
        keep(&TNoteRecord::ReceiveDate);
    } else {
        keep(&TNoteRecord::TransferToId);
        keep(&TNoteRecord::TransferTo);
        keep(&TNoteRecord::TransferDate);
    }
    note = merged;
}

void TVoucherDocument::refuseSecondEndorsement(const TSettlementLine& line, const QString& number) const
{
    // A note passes to one partner once: another endorsement, stored or on this voucher, refuses the save.
    // A line removed from this voucher is still stored until the save deletes it: it does not count.
    bool stored = false;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from payment where refid=:n: and transacttype=:k:")
                                      .SetInt64("n", line.RefId)
                                      .SetInt64("k", kNoteEndorsed));
         !ds.Eof() && !stored; ds.Next()) {
        const int64_t pkid = ds.AsInt64(0);
        stored = pkid != line.PKId &&
                 std::find(m_removedSettlements.begin(), m_removedSettlements.end(), pkid) == m_removedSettlements.end();
    }
    const bool twiceHere = std::count_if(m_settlements.begin(), m_settlements.end(), [&](const TSettlementLine& s) {
                               return s.Kind == kNoteEndorsed && s.RefId == line.RefId;
                           }) > 1;
    if (stored || twiceHere)
        throw AppError(kNoteEndorsedTwiceMessage.arg(number));
}

namespace {

const QString kNoteLineWithoutNote = QStringLiteral("어음을 선택하지 않은 어음 결제 항목이 있습니다. 저장하지 않았습니다.");

// Card and note rows are kept one per (voucher, related type, related id): a second row on the
// same key adds its figures to the first instead of replacing it.
void addKeyed(std::vector<TJournalEntry>& keyed, const TJournalEntry& e)
{
    const auto same = std::find_if(keyed.begin(), keyed.end(), [&](const TJournalEntry& k) {
        return k.RefType == e.RefType && k.RefId == e.RefId;
    });
    if (same == keyed.end()) {
        keyed.push_back(e);
        return;
    }
    same->Dr += e.Dr;
    same->Cr += e.Cr;
}

} // namespace

bool IsNoteEventName(const QString& name)
{
    static const QStringList events = {QStringLiteral("받을어음 만기상환"), QStringLiteral("받을어음 할인"),
                                       QStringLiteral("받을어음 부도"),     QStringLiteral("지급어음 만기상환"),
                                       QStringLiteral("지급어음 할인"),     QStringLiteral("지급어음 부도")};
    return events.contains(name);
}

void TVoucherDocument::addInOutJournal(std::vector<TJournalEntry>& keyed, const std::optional<TInOutAccount>& posting)
{
    InOut.RefType = posting ? posting->RefType : -1;
    if (!posting)
        return;
    const TInOutAccount& account = *posting;
    const QString event = IsNoteEventName(account.Name) ? account.Name : InOut.NoteEvent;
    if (InOut.RefType == kJournalRefNote && InOut.RefId > 0) {
        if (const TNoteRecord* note = Note(InOut.RefId))
            InOut.RefName = note->NoteNumber;
        InOut.RefAlias.clear();
    }
    if (account.Acct < 1 && event.isEmpty())
        return;
    TJournalEntry e;
    e.TransactId = m_transactId;
    e.Date = m_date;
    e.AccName = account.GroupName;
    e.RefType = InOut.RefType;
    e.RefId = InOut.RefId;
    e.RefAlias = InOut.RefAlias;
    e.RefName = InOut.RefName;
    e.Description = event.isEmpty() ? account.Name : event;
    const int acct = account.Acct;
    const bool debit = acct == 1 || acct == 4 || acct == 5;
    (debit ? e.Dr : e.Cr) = InOut.Amount;
    e.AccType = acct == 1 || acct == 2 ? 1 : acct == 3 || acct == 4 ? 2 : 0;
    if (e.RefType != kJournalRefCard && e.RefType != kJournalRefNote) {
        TdmBLL::SaveJournalEntry(e);
        return;
    }
    if (!event.isEmpty() && e.RefType == kJournalRefNote) {
        // A note event posts the note's face value, not what the voucher settled.
        const bool payable = event.startsWith(kAccNotePayable);
        Money face = payable ? e.Dr - e.Cr : e.Cr - e.Dr;
        if (e.RefId > 0)
            if (const TNoteRecord* note = Note(e.RefId))
                face = note->Amount;
        e.Dr = payable ? face : Money();
        e.Cr = payable ? Money() : face;
        if (e.AccType == 0)
            e.AccType = payable ? 2 : 1;
    }
    addKeyed(keyed, e);
}

void TVoucherDocument::writeJournalAndNotes(const std::optional<TInOutAccount>& inOutAccount,
                                            const std::vector<TJournalEntry>& goneCards)
{
    // A card line journals only on its own side (a card payment in a sale is not the sale's card);
    // a voucher of neither side journals both.
    const bool anyCard = m_traits->Side == SettlementSide::None;
    const int cardKind = m_traits->Side == SettlementSide::Receiving ? kCardIn
                         : m_traits->Side == SettlementSide::Paying  ? kCardOut
                                                                     : 0;
    // Whom the lines' notes came from or went to, and the journal's description: the partner, or
    // the related item of an income/expense voucher.
    const int64_t partyId = m_traits->InOutLine ? 0 : m_partnerId;
    const QString party = m_traits->InOutLine ? InOut.RefName : m_partnerName;
    std::vector<TJournalEntry> keyed;
    if (m_traits->InOutLine)
        addInOutJournal(keyed, inOutAccount);
    for (TSettlementLine& s : m_settlements) {
        if (IsNoteKind(s.Kind) && s.RefId == 0)
            throw AppError(kNoteLineWithoutNote);
        const TSettlementKind* kind = FindSettlementKind(s.Kind);
        if (!kind || !kind->Journal ||
            (kind->Group == SettlementGroup::Card && !anyCard && s.Kind != cardKind))
            continue;
        TJournalEntry e;
        e.TransactId = m_transactId;
        e.Date = m_date;
        e.Description = party;
        if (kind->Group == SettlementGroup::Card) {
            if (s.Kind == kCardIn) {
                // The card company's commission at the card's own rate on the whole charged amount.
                TCardDetail detail;
                const Money rate = ParseCardDetailText(s.Opposite, detail)
                                       ? Money::parse(detail.CardRate).value_or(Money())
                                       : Money();
                e.Dr = Money::fromInt(s.Amount.units());
                e.Cr = PercentTrunc(s.Amount, rate);
            } else {
                e.Cr = Money::fromInt(s.Amount.units());
            }
            TCreditCardRecord card;
            card.PKId = s.RefId;
            if (!TdmBLL::GetCreditCardRecord(card)) {
                // A card deleted since the voucher was stored keeps the names its row had.
                const auto stored = std::find_if(goneCards.begin(), goneCards.end(),
                                                 [&](const TJournalEntry& g) { return g.RefId == s.RefId; });
                if (stored != goneCards.end()) {
                    card.Alias = stored->RefAlias;
                    card.Name = stored->RefName;
                }
            }
            e.RefType = kJournalRefCard;
            e.RefId = s.RefId;
            e.RefAlias = card.Alias;
            e.RefName = card.Name;
            e.AccType = s.Kind == kCardIn ? 1 : 2;
            e.AccName = s.Kind == kCardIn ? kAccCardReceivable : kAccCardPayable;
            addKeyed(keyed, e);
        } else {
            const int64_t cachedId = s.RefId;
            auto cached = std::find_if(m_notes.begin(), m_notes.end(),
                                       [&](const TNoteRecord& n) { return n.PKId == cachedId; });
            if (cached == m_notes.end() && cachedId > 0) {
                Note(cachedId);
                cached = std::find_if(m_notes.begin(), m_notes.end(),
                                      [&](const TNoteRecord& n) { return n.PKId == cachedId; });
            }
            if (s.Kind == kNoteEndorsed && cachedId > 0)
                refuseSecondEndorsement(s, cached == m_notes.end() ? QString() : cached->NoteNumber);
            if (cached != m_notes.end()) {
                TNoteRecord& note = *cached;
                if (s.Kind == kNoteReceived) {
                    note.ReceiveFromId = partyId;
                    note.ReceiveFrom = party;
                    note.ReceiveDate = DateToYmdStr(m_date);
                } else {
                    note.TransferToId = partyId;
                    note.TransferTo = party;
                    note.TransferDate = DateToYmdStr(m_date);
                }
                if (note.PKId > 0)
                    keepStoredNoteFields(note, s.Kind);
                // A new note gets its key here, before the settlement rows that name it are written.
                TdmBLL::SaveNoteRecord(note);
                rememberLoadedNote(note);
                if (note.PKId != cachedId) {
                    for (TSettlementLine& other : m_settlements)
                        if (other.RefId == cachedId && IsNoteKind(other.Kind)) {
                            other.RefId = note.PKId;
                            other.Modified = true;
                        }
                    if (m_traits->InOutLine && InOut.RefType == kJournalRefNote && InOut.RefId == cachedId)
                        InOut.RefId = note.PKId;
                }
                e.RefName = note.NoteNumber;
            }
            e.RefType = kJournalRefNote;
            e.RefId = s.RefId;
            if (s.Kind == kNoteIssued) {
                e.AccType = 2;
                e.AccName = kAccNotePayable;
                e.Cr = s.Amount;
            } else {
                e.AccType = 1;
                e.AccName = kAccNoteReceivable;
                (s.Kind == kNoteReceived ? e.Dr : e.Cr) = s.Amount;
            }
            addKeyed(keyed, e);
        }
    }
    for (const TJournalEntry& e : keyed)
        TdmBLL::SaveJournalEntryForRef(e);
}

void TVoucherDocument::writeSettlements()
{
    for (int64_t pkid : m_removedSettlements)
        ExecSQL(TSQLStatement("delete from payment where pkid=:id:").SetInt64("id", pkid));
    m_removedSettlements.clear();
    const QString ymd = DateToYmdStr(m_date);
    for (TSettlementLine& s : m_settlements) {
        if (s.PKId > 0 && !s.Modified)
            continue;
        TSQLStatement sql(s.PKId > 0 ? QStringLiteral("update payment set TransactId=:t:, TransactDate=:d:, "
                                                      "TransactType=:k:, BusiPartId=:bp:, Amount=:a:, RefId=:r:, "
                                                      "RefId2=:r2:, Opposite=:o: where PKId=:id:")
                                     : QStringLiteral("insert into payment (TransactId, TransactDate, TransactType, "
                                                      "BusiPartId, Amount, RefId, RefId2, Opposite) values (:t:, :d:, "
                                                      ":k:, :bp:, :a:, :r:, :r2:, :o:)"));
        sql.SetInt64("t", m_transactId)
            .SetString("d", ymd)
            .SetInt64("k", s.Kind)
            .SetInt64("bp", m_partnerId)
            .SetMoney("a", s.Amount)
            .SetInt64("r", s.RefId)
            .SetInt64("r2", s.RefId2)
            .SetString("o", s.Opposite);
        if (s.PKId > 0)
            ExecSQL(sql.SetInt64("id", s.PKId));
        else
            s.PKId = ExecInsert(sql);
        s.Modified = false;
    }
}

void TVoucherDocument::writeInOut()
{
    if (!m_traits->InOutLine)
        return;
    if (!IsNew())
        ExecSQL(TSQLStatement("delete from inout where transactid=:t:").SetInt64("t", m_transactId));
    // Written even without an account (type −1): the voucher keeps its related text and amount.
    ExecInsert(TSQLStatement("insert into inout (transactid, transactdate, inoutaccountid, reftype, refid, refalias, "
                             "refname, amount) values (:t:, :d:, :a:, :rt:, :r:, :ra:, :rn:, :amt:)")
                   .SetInt64("t", m_transactId)
                   .SetString("d", DateToYmdStr(m_date))
                   .SetInt64("a", InOut.AccountId)
                   .SetInt64("rt", InOut.RefType)
                   .SetInt64("r", InOut.RefId)
                   .SetString("ra", InOut.RefAlias)
                   .SetString("rn", InOut.RefName)
                   .SetMoney("amt", InOut.Amount));
}
