#pragma once

#include "trade/rules/VoucherKinds.h"

#include "data/Common.h"
#include "data/DeletedRows.h"
#include "data/Money.h"
#include "data/MoneyJournal.h"
#include "data/Services.h"
#include "data/StockVouchers.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct TInOutAccount;

inline const QString kNoteEndorsedTwiceMessage = QStringLiteral("이미 양도된 어음입니다: %1");

// One item line of a voucher.
struct TVoucherLine
{
    enum State { Unchanged = 0, New = 1, Changed = 2, Deleted = 3 };

    int SeqNo = 0;
    int64_t ItemNo = 0;
    int64_t PKId = 0; // inventorytrack.pkid (an assembly's: its product's row); 0 until stored
    int64_t ItemId = 0;
    QString LineType; // sale or purchase type ("매출", "환입", "매입", ...); assembly lines need none
    QString PriceType;
    QString ItemName, SubItemName, ShortName, StockUnit; // as loaded, for the grid
    Money Quantity;   // as entered; the type's stock factor gives the direction
    Money UnitPrice;
    Money SupplyPrice; // after the VAT split, without the price factor's sign
    Money Tax;
    Money StockValue;
    QString SKey;
    int PriceFactor = 1;
    int StockFactor = -1;
    Money QuantityIn;
    Money QuantityOut;
    int State = New;
    // A cost value known when the line is entered (data brought in): it is written with the line
    // and no stock-value job is queued for it. An assembly line's value is its product's, which
    // the save's posting gives it.
    bool PresetStockValue = false;
};

// One settlement line (a row of Payment). Lines not stored yet carry the temporary keys 0, −1,
// −2, ...; a note line names its note by RefId, a temporary note id below zero until saved.
struct TSettlementLine
{
    int64_t PKId = 0;
    int Kind = kCashIn;
    Money Amount;
    int64_t RefId = 0;
    int64_t RefId2 = 0;
    QString Opposite; // the card detail text of a card line
    bool Modified = false;
};

// The income/expense line of kind 50. The account decides what is posted: its group and code
// give the journal row, its related type what RefId names (1 partner, 2 employee, 3 card, 4 note;
// the save stores the account's own type, −1 without an account), and an account named like a
// note event ("받을어음 만기상환", ...) settles, discounts or dishonours the note it names.
struct TInOutLine
{
    int64_t AccountId = 0;
    Money Amount; // the voucher's amount: the sum of its settlement lines, as the editor keeps it
    int RefType = 0;
    int64_t RefId = 0;
    // A note event named by a bulk writer whose account does not bear the event's name.
    QString NoteEvent;
    QString RefAlias;
    QString RefName; // the related text: the chosen item's name, or what was typed without a choice
    QString AccountName; // as chosen: a save refused for an account deleted since names it
};

// The six account names that are note events.
bool IsNoteEventName(const QString& name);

// A bulk writer (the data generator) that rebuilds the last prices and the partner totals
// once at its end may leave them out of each save.
struct TVoucherSaveOptions
{
    bool LastPrices = true;
    bool PartnerTotals = true;
};

struct TVoucherTotals
{
    Money SupplyTotal;
    Money Tax;
    Money Discount;
    Money GoodsAmount; // supply + tax − discount
    Money AdditionalCost;
    Money CardFee;
    Money Total;
    Money PaidTotal;
    Money Unpaid;
    Money LoadedUnpaid; // the unpaid amount right after loading: the voucher's share of the balance
};

// A voucher of any kind as its window holds it between loading and saving: header, item lines
// with their states, settlement lines with temporary keys, the notes those lines name, and the
// totals. Nothing is written until Save, which writes the whole voucher in one transaction;
// after a failed save the document is exactly as it was before the attempt.
class TVoucherDocument
{
public:
    // A new voucher of the kind, dated `date`.
    TVoucherDocument(int kind, const QDate& date);
    // Loads a stored voucher; raises when there is none.
    static TVoucherDocument Load(int64_t transactId);

    const TVoucherKindTraits& Traits() const { return *m_traits; }
    int Kind() const { return m_traits->Kind; }
    int64_t TransactId() const { return m_transactId; }
    bool IsNew() const { return m_transactId == 0; }

    // Header. Changing the date or the partner rewrites every stored line (sort keys, last prices).
    const QDate& Date() const { return m_date; }
    void SetDate(const QDate& date);
    int64_t PartnerId() const { return m_partnerId; }
    const QString& PartnerName() const { return m_partnerName; }
    void SetPartner(int64_t partnerId); // the name is read from the partner
    int64_t EmployeeId() const { return m_employeeId; }
    // The employee's name; of one deleted since the voucher was stored, the name it was stored with.
    const QString& EmployeeName() const { return m_employeeName; }
    void SetEmployee(int64_t employeeId); // the name is read from the employee
    int TaxType() const { return m_taxType; }
    Money TaxRate() const { return m_taxRate; }
    // Splits every line again by the new type and rate.
    void SetTax(int taxType, Money taxRate);
    QString SlipRemark;  // TransactLog.remark
    QString TradeRemark; // sale.remark
    int64_t TaxBillNo = 0;
    int64_t InvoiceNo = 0;
    // A whole amount, or a percentage of supply + tax when the text ends in "%"; not a number
    // counts as 0. Returns the discount.
    Money SetDiscountText(const QString& text);
    void SetDiscount(Money discount);
    void SetAdditionalCost(Money cost);

    // Item lines, deleted ones included (state 3) until the next save.
    const std::vector<TVoucherLine>& Lines() const { return m_lines; }
    int LiveLineCount() const;
    // Whether the item was already deleted when the stored voucher was loaded (the line then
    // holds no item text, and no line can choose it anew); of an assembly, also a product one of
    // whose parts was.
    bool ItemGoneAtLoad(int64_t itemId) const;
    // The item name a window shows for the line: kDeletedItemName for an item gone at load (an
    // assembly's product whose part alone is gone keeps its name), else the name it was loaded or
    // chosen with. Only shown: never searched for, written or named in a message, which take the
    // line's own ItemName.
    QString ShownItemName(const TVoucherLine& line) const;
    // What an item picker opened from the line searches for, given the text of the window's item
    // box: nothing where the box still shows the line's gone item as ShownItemName does.
    QString ItemSearchText(const TVoucherLine& line, const QString& boxText) const;
    // Appends a line; the document gives it its number (the kind's NumberedByPlace decides which),
    // factors, quantities and VAT split.
    int AddLine(TVoucherLine line);
    void ChangeLine(int index, TVoucherLine line);
    void DeleteLine(int index);

    const std::vector<TSettlementLine>& Settlements() const { return m_settlements; }
    // Appends a line under the next temporary key and returns that key.
    int64_t AddSettlement(TSettlementLine line);
    void ChangeSettlement(int64_t pkid, const TSettlementLine& line);
    void DeleteSettlement(int64_t pkid);
    // Whether a settlement line was added, changed or deleted since loading or the last save.
    bool SettlementsChanged() const;
    // The cash line the save offers for what is left unpaid (its kind's cash kind, the unpaid
    // amount cut to whole units); nothing when nothing is unpaid.
    bool AddCashForUnpaid();

    // Notes named by note lines. A new note gets a temporary id (−1, −2, ...) to put in RefId.
    const std::vector<TNoteRecord>& NoteCache() const { return m_notes; }
    int64_t AddNewNote(TNoteRecord note);
    // The cached note, read from the database the first time; nullptr when there is none.
    const TNoteRecord* Note(int64_t noteId);
    // Replaces the cached note with the same id, or caches it when there is none.
    void PutNote(const TNoteRecord& note);
    // The notes of note lines deleted since loading; the save rebuilds their state.
    const std::vector<int64_t>& RemovedNoteIds() const { return m_removedNotes; }

    TInOutLine InOut; // kind 50
    // The account the income/expense line posts under: the account as it is, or, deleted since the
    // voucher was stored, as the voucher's journal row posted it (its name, group and code, and its
    // kind by the row's side: a debit is an expense, under its id); none when neither is left.
    std::optional<TInOutAccount> InOutPostingAccount() const;

    const TVoucherTotals& Totals() const { return m_totals; }
    // The partner the stored voucher has (0 for a new one): its balance holds LoadedUnpaid.
    int64_t LoadedPartnerId() const { return m_loadedPartnerId; }
    // What the voucher adds to its partner's balance as the window previews it: a sale or
    // purchase its unpaid amount, a receipt or payment what was paid without the card fees,
    // negated (its discount is left out). The loaded figure is the stored voucher's share.
    Money BalanceEffect() const;
    Money LoadedBalanceEffect() const { return m_loadedEffect; }

    // Nothing a voucher could be stored for: no partner, no line, no settlement line, amount 0
    // (the memo, employee and date alone do not count).
    bool IsEmpty() const;

    // Writes the voucher. Stock-value jobs are queued and the journal reloaded only after the
    // commit. Raises on failure, leaving the document and the database as they were; a new
    // voucher that is empty is never stored (kNothingToSaveMessage), nor one naming anew a
    // partner, employee, income/expense account or its related card, or a settlement line's bank
    // account or card, or writing a line for an item, deleted meanwhile (DeletedRowMessage).
    void Save(const TVoucherSaveOptions& options = {});
    // A fingerprint of what is stored of a voucher: its revision, which every save raises, and
    // the header, line and settlement figures. A save refuses to write over a voucher whose
    // fingerprint changed since it was loaded. Empty when there is no such voucher.
    static QString StoredStamp(int64_t transactId);

    // What a receipt or payment window asks about before closing: the header as stored (date,
    // partner and employee with their names, memo, amount) differs from the document's, or a
    // settlement line was added, changed or removed. A new voucher counts as changed.
    bool HeaderChanged() const;
    // The discount differs from the stored one (a new voucher: from none).
    bool DiscountChanged() const { return m_discount != m_loadedDiscount; }

private:
    explicit TVoucherDocument(const TVoucherKindTraits& traits);
    void loadHeader();
    void loadLines();
    void loadSettlements();
    void priceLine(TVoucherLine& line) const;
    void markStoredLinesChanged();
    void recalc();
    TVoucherTotals figures() const;
    void write(std::vector<TCalcStockValueJob>& jobs, const TVoucherSaveOptions& options);
    void refuseStaleCopy() const;
    void refuseDeletedMasters() const;
    // The bank accounts or card a settlement line names (an id of 0 names none).
    static std::vector<std::pair<NamedMaster, int64_t>> mastersNamedBy(const TSettlementLine& line);
    void rememberSettlementNames(const TSettlementLine& line);
    void writeHeader();
    // The employee's name as a save stores it: the employee's own, else (deleted since) the one held.
    QString storedEmployeeName() const;
    void writeLines(std::vector<TCalcStockValueJob>& jobs, bool lastPrices);
    // Whether a line was added, changed or deleted since loading or the last save (a new date or
    // partner changes every line).
    bool linesChanged() const;
    void writeAssemblyLines();
    void rememberPartNames(int seqNo, int64_t itemId);
    // inOutAccount: what an income/expense voucher posts under, none without an account;
    // goneCards: the journal rows a stored voucher has for cards deleted since, which name them.
    void writeJournalAndNotes(const std::optional<TInOutAccount>& inOutAccount,
                              const std::vector<TJournalEntry>& goneCards);
    void keepStoredNoteFields(TNoteRecord& note, int lineKind) const;
    const TNoteRecord* loadedNote(int64_t noteId) const;
    void rememberLoadedNote(const TNoteRecord& note);
    void refuseSecondEndorsement(const TSettlementLine& line, const QString& number) const;
    void addInOutJournal(std::vector<TJournalEntry>& keyed, const std::optional<TInOutAccount>& posting);
    void writeSettlements();
    void writeInOut();

    const TVoucherKindTraits* m_traits;
    int64_t m_transactId = 0;
    QDate m_date;
    int64_t m_partnerId = 0;
    QString m_partnerName;
    int64_t m_employeeId = 0;
    QString m_employeeName; // read when chosen or loaded: kept for one deleted since, named by a refusal
    int m_taxType = 1;
    Money m_taxRate = Money::fromInt(10);
    Money m_discount;
    Money m_additionalCost;
    std::vector<TVoucherLine> m_lines;
    int m_nextSeqNo = 1;
    int64_t m_nextItemNo = 1;
    std::vector<TSettlementLine> m_settlements;
    std::vector<int64_t> m_removedSettlements;
    int64_t m_nextPaymentId = 0;
    std::vector<TNoteRecord> m_notes;
    // The stored notes as this document read them (at loading, when a line first named them,
    // or at its last save): what differs from them is what this document changed.
    std::vector<TNoteRecord> m_loadedNotes;
    std::vector<int64_t> m_removedNotes;
    TVoucherTotals m_totals;
    // What the stored voucher had when loaded: the save compares against these.
    QDate m_loadedDate;
    QString m_storedStamp;
    int64_t m_loadedPartnerId = 0;
    int64_t m_loadedEmployeeId = 0;
    int64_t m_loadedInOutAccountId = 0;
    int64_t m_loadedInOutCardId = 0; // the related card of an income/expense voucher, 0 for none
    // The bank accounts and cards settlement lines were given, named as they were then: a save
    // refused for one deleted since names it.
    std::vector<std::pair<NamedMaster, TNamedRow>> m_settlementNames;
    // Items the stored lines named that were already deleted when the voucher was loaded: the
    // voucher keeps them, so rewriting such a line (a new date, a closed gap) is not refused.
    std::vector<int64_t> m_itemsGoneAtLoad;
    // The parts of the assembled items' bills as read when each line (by its SeqNo) was loaded or
    // last chosen: a new or changed line whose part was deleted since (which takes it out of the
    // bill) is refused, naming it; chosen again, it holds the bill as it is then.
    std::vector<std::pair<int, TAssemblyPartName>> m_partNames;
    Money m_loadedDiscount;
    Money m_loadedEffect;
};
