/*
 * Turns what was entered in the settlement dialogs into TSettlementLine values, and stored lines
 * back into box contents. Texts are parsed first and a line is filled only after its checks pass,
 * so a refusal leaves the caller's data alone. The Fill and Make functions have counterparts for
 * bank and card lines that rebuild the entry, and both directions must agree on what RefId, RefId2
 * and Opposite hold. Notes go further: SaveNoteLine stores the note in the document first and then
 * the line that refers to it.
 */
#include "money/SettlementRules.h"

#include "data/Common.h"
#include "data/SettlementKinds.h"

std::optional<Money> ParseLineAmount(const QString& text)
{
    const std::optional<Money> value = Money::parse(QStringView(text).trimmed());
    if (!value)
        return std::nullopt;
    return Money::fromInt(value->units());
}

std::optional<Money> ParseRate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Money();
    // "2,5" is a decimal comma here, not a thousands separator: 25 % would be a wrong fee.
    if (t.contains(u','))
        return std::nullopt;
    return Money::parse(t);
}

QString GeneralNumberText(Money value)
{
    return value.toSqlText();
}

int KindOfText(const QString& text)
{
    return PaymentKindCode(text.trimmed());
}

// The result points at the element itself, not a copy, so take what is needed before changing the
// list, as SaveNoteLine does.
const TSettlementLine* FindSettlement(const TVoucherDocument& doc, int64_t key)
{
    for (const TSettlementLine& s : doc.Settlements())
        if (s.PKId == key)
            return &s;
    return nullptr;
}

void PutSettlement(TVoucherDocument& doc, int64_t key, const TSettlementLine& line)
{
    if (key == kNewSettlement)
        doc.AddSettlement(line);
    else
        doc.ChangeSettlement(key, line);
}

// The references and Opposite are emptied so that a line that was of another kind before keeps no
// account, card or note.
void FillCashLine(int kind, Money amount, TSettlementLine& line)
{
    line.Kind = kind;
    line.RefId = 0;
    line.RefId2 = 0;
    line.Opposite.clear();
    line.Amount = amount;
}

// RefId holds the account the kind is about and RefId2 is used by transfers alone. A transfer from
// account 3 to account 7 stores RefId 3 and RefId2 7. For kBankIn and kBankOut the other side is
// no account of the list, so its typed text goes into Opposite.
void FillBankLine(int kind, const TBankEntry& entry, Money amount, TSettlementLine& line)
{
    line.Kind = kind;
    if (kind < kCashToBank || kind > kBankTransfer)
        return;
    line.RefId = kind == kCashToBank || kind == kBankIn ? entry.InId : entry.OutId;
    line.RefId2 = kind == kBankTransfer ? entry.InId : 0;
    line.Opposite = kind == kBankIn ? entry.OutText : kind == kBankOut ? entry.InText : QString();
    line.Amount = amount;
}

// Reverses FillBankLine: each kind puts RefId back on the side it was taken from, and Opposite
// returns to the other side as text without an id. A change to one function's mapping needs the
// same change in the other.
TBankEntry BankEntryOf(const TSettlementLine& line, QString (*accountText)(int64_t id))
{
    TBankEntry e;
    // An account deleted since the line was stored has no text, but the line keeps naming it,
    // as a card line keeps its card: confirmed unchanged, it is stored as it was.
    const auto account = [&](int64_t id, int64_t& toId, QString& toText) {
        toText = accountText(id);
        toId = id;
    };
    switch (line.Kind) {
    case kCashToBank: account(line.RefId, e.InId, e.InText); break;
    case kBankToCash: account(line.RefId, e.OutId, e.OutText); break;
    case kBankIn:
        e.OutText = line.Opposite;
        account(line.RefId, e.InId, e.InText);
        break;
    case kBankOut:
        account(line.RefId, e.OutId, e.OutText);
        e.InText = line.Opposite;
        break;
    case kBankTransfer:
        account(line.RefId, e.OutId, e.OutText);
        account(line.RefId2, e.InId, e.InText);
        break;
    default: break;
    }
    return e;
}

bool MakeCardLine(const TCardEntry& entry, TSettlementLine& line, QString& error)
{
    const std::optional<Money> amount = ParseLineAmount(entry.AmountText);
    if (!amount) {
        error = kBadLineAmount;
        return false;
    }
    const std::optional<Money> rate = ParseRate(entry.RateText);
    if (!rate) {
        error = kBadLineRate;
        return false;
    }
    const QString months = entry.Months.trimmed();
    const QString lineRate = GeneralNumberText(*rate);
    const QString cardRate = GeneralNumberText(entry.CardRate);
    // The values are tested in the same form in which CardDetailText writes them below. An empty
    // result means they fit, which also leaves error empty on success.
    error = CardDetailOverflow(months, entry.ApprovalNo, entry.MemberName, amount->units(), lineRate, cardRate);
    if (!error.isEmpty())
        return false;
    line.Kind = entry.Kind;
    line.RefId = entry.CardId;
    line.RefId2 = 0;
    line.Opposite = CardDetailText(months, entry.ApprovalNo, entry.MemberName, entry.CardDate, amount->units(),
                                   lineRate, cardRate);
    // The line carries the amount with the fee, while Opposite keeps the amount without it. An
    // amount of 10000 at rate 2.5 gives a line of 10250.
    line.Amount = *amount + PercentTrunc(*amount, *rate);
    return true;
}

TCardEntry CardEntryOf(const TSettlementLine& line, const QDate& today)
{
    TCardEntry e;
    e.Kind = line.Kind;
    e.CardId = line.RefId;
    e.Months = QStringLiteral("1");
    e.CardDate = today;
    e.RateText = QStringLiteral("0");
    TCardDetail detail;
    // Without readable details the amount before the fee is unknown, so the line's total is shown
    // with rate 0, and saving it again adds no fee.
    if (!ParseCardDetailText(line.Opposite, detail)) {
        e.AmountText = GeneralNumberText(line.Amount);
        return e;
    }
    e.Months = detail.Months;
    e.ApprovalNo = detail.ApprovalNo;
    e.MemberName = detail.MemberName;
    if (detail.CardDate.isValid())
        e.CardDate = detail.CardDate;
    // This is the amount before the fee; showing line.Amount here would charge the fee a second
    // time on the next OK.
    e.AmountText = QString::number(detail.Amount);
    e.RateText = GeneralNumberText(Money::parse(detail.LineRate).value_or(Money()));
    e.CardRate = Money::parse(detail.CardRate).value_or(Money());
    return e;
}

// The entry is taken by value, so the changes to its note and id stay local until PutNote. All
// checks come before the first change to the document, and a refusal therefore leaves no note
// without a line.
bool SaveNoteLine(TVoucherDocument& doc, int64_t settlementKey, TNoteEntry entry, QString& error)
{
    const int kind = entry.Kind;
    if (kind < kNoteReceived || kind > kNoteDishonored) {
        error = kBadLineKind;
        return false;
    }
    const bool newNote = kind == kNoteReceived || kind == kNoteIssued;
    const std::optional<Money> amount = ParseLineAmount(entry.AmountText);
    // The endorsed and dishonoured lines carry the note's face value; the amount box is hidden.
    const bool faceValue = kind == kNoteEndorsed || kind == kNoteDishonored;
    if (!amount && !faceValue) {
        error = kBadLineAmount;
        return false;
    }
    if (newNote && entry.Number.trimmed().isEmpty()) {
        error = kNoNoteNumber;
        return false;
    }
    if (!newNote && entry.NoteId == 0) {
        error = kNoNoteChosen;
        return false;
    }
    TNoteRecord& note = entry.Working;
    if (newNote) {
        // A new line gets a new note even when an id was passed; a changed line keeps its note's
        // id and needs a new one only if it had none.
        if (settlementKey == kNewSettlement || entry.NoteId == 0)
            entry.NoteId = doc.AddNewNote(note);
        note.PKId = entry.NoteId;
        note.NoteNumber = entry.Number.trimmed();
        note.Amount = *amount;
        note.PayDate = entry.PayDate.isValid() ? DateToYmdStr(entry.PayDate) : QString();
    }
    // Just the flags named for the kind are set; the others keep the values the working note came
    // with.
    switch (kind) {
    case kNoteReceived: note.Owned = true; break;
    case kNoteIssued: note.SelfPublished = true; break;
    case kNoteEndorsed: note.Owned = false; break;
    case kNoteDiscounted: note.Owned = false; note.Expired = true; note.Discounted = true; break;
    case kNoteSettled: note.Owned = false; note.Expired = true; note.Cleared = true; break;
    case kNoteDishonored: note.Owned = false; note.Expired = true; note.Dishonored = true; break;
    default: break;
    }
    doc.PutNote(note);
    TSettlementLine line;
    // Starting from the stored line preserves the fields that are not assigned here.
    if (const TSettlementLine* old = FindSettlement(doc, settlementKey))
        line = *old;
    line.Kind = kind;
    line.RefId = entry.NoteId;
    line.RefId2 = 0;
    line.Opposite.clear();
    line.Amount = faceValue ? note.Amount : *amount;
    PutSettlement(doc, settlementKey, line);
    return true;
}
