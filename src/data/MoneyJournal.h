#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>

// A promissory note in memory. Temporary ids of notes not yet stored are -1, -2, ...; 0 means
// no note.
struct TNoteRecord
{
    int64_t PKId = 0;
    QString NoteNumber;
    QString Publisher;
    QString PublishDate;
    QString Payer;
    QString PayDate;
    Money Amount;
    int64_t LinkedBankbookId = 0;
    bool Owned = false;
    bool SelfPublished = false;
    bool Expired = false;
    bool Cleared = false;
    bool Dishonored = false;
    bool Discounted = false;
    int64_t ReceiveFromId = 0;
    QString ReceiveFrom;
    QString ReceiveDate;
    int64_t TransferToId = 0;
    QString TransferTo;
    QString TransferDate;
    int64_t LoadedPKId = 0; // the id the record was loaded with
};

// Fixed account names of the money journal and the descriptions of note events.
inline const QString kAccCardReceivable = QStringLiteral("카드채권");
inline const QString kAccCardPayable = QStringLiteral("카드채무");
inline const QString kAccNoteReceivable = QStringLiteral("받을어음");
inline const QString kAccNotePayable = QStringLiteral("지급어음");
inline const QString kCarryOverDescription = QStringLiteral("초기이월");

// One row of the money journal (receivepay2). RefType 3 names a card, 4 a note.
struct TJournalEntry
{
    int64_t TransactId = 0;
    int AccType = 0; // 1 receivable side, 2 payable side
    QDate Date;
    QString AccName;
    int RefType = 0;
    int64_t RefId = 0;
    QString RefAlias;
    QString RefName;
    Money Dr;
    Money Cr;
    QString Description;
};

// The related kinds of the money journal (reftype).
inline constexpr int kJournalRefPartner = 1;
inline constexpr int kJournalRefEmployee = 2;
inline constexpr int kJournalRefCard = 3;
inline constexpr int kJournalRefNote = 4;

class TSQLStatement;
// The word of a related kind in a statement over `column`: "거래처", "사원", "신용카드", "어음",
// and `other` (bound) for any other kind, or NULL when `other` is null. The words are bound.
QString JournalRefTypeWord(TSQLStatement& sql, const QString& column, const QString& other = QString());

// The money journal (receivepay2) and the notes with their states.
class MoneyJournalRules
{
public:
    // Every voucher save removes its journal before writing it again.
    static void DeleteJournalOfTransaction(int64_t transactId);
    // The entry of a voucher keyed by (voucher, reftype, refid): card and note entries.
    static void SaveJournalEntryForRef(const TJournalEntry& entry);
    // The one entry of a voucher that is neither a card nor a note entry; the voucher's card
    // and note entries are left alone.
    static void SaveJournalEntry(const TJournalEntry& entry);
    // Writes the note's data (not its state flags); a note not yet stored (id 0 or less, or an
    // id with no row) is appended and the record takes its new id.
    static void SaveNoteRecord(TNoteRecord& note);
    // Recomputes the note's flags from what refers to it, or deletes it when nothing does. Every
    // settlement line of kinds 221 to 226 and every journal row of the note is a reference;
    // a 224, 225 or 226 line marks the note discounted, cleared or dishonoured while it exists.
    static void RebuildNoteState(int64_t noteId);
};

// The 60-character card text of Payment.Opposite: instalment months (2), approval number (20),
// member name (10), card date "yyyymmdd" (8), amount before the fee in whole units (10), the
// line's fee rate (5) and the card's own fee rate (5), each right-aligned. A value wider than its
// field would push the text past the column's 60 characters, where every reader takes it for
// "no details": CardDetailText raises AppError with CardDetailOverflow's message instead.
QString CardDetailText(const QString& months, const QString& approvalNo, const QString& memberName,
                       const QDate& cardDate, int64_t amount, const QString& lineRate, const QString& cardRate);
// Empty when every value fits its field; otherwise the message that names the first that does not.
QString CardDetailOverflow(const QString& months, const QString& approvalNo, const QString& memberName,
                           int64_t amount, const QString& lineRate, const QString& cardRate);
struct TCardDetail
{
    QString Months; // the whole number of the field ("0" when it is none)
    QString ApprovalNo;
    QString MemberName;
    QDate CardDate; // invalid when the field holds no date
    int64_t Amount = 0;
    QString LineRate;
    QString CardRate;
};
// Reads the fields back, trimmed; false when the text is not 60 characters.
bool ParseCardDetailText(const QString& text, TCardDetail& detail);
// Only the amount and the line's rate, as ParseCardDetailText reads them: a voucher's totals
// need no more, and reading the card's date is most of the cost of the whole.
bool ParseCardDetailAmount(const QString& text, int64_t& amount, QString& lineRate);
