#pragma once

#include "data/Money.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class Database;
class DataSet;

// Opening balances: ordinary movement rows under the voucher id -1 without a TransactLog row.
// Each screen first adds the rows that are missing (one statement each) and then stores every
// edit at once. Dates arrive as the text the user typed and are refused when they are none.

inline constexpr int64_t kCarryOverTransactId = -1;
inline const QString kCarryOverInvType = QStringLiteral("이월");
inline const QString kDuplicateMessage = QStringLiteral("중복");
// An opening row that another workstation deleted since the screen read it is not made again.
inline const QString kCarryOverGoneMessage =
    QStringLiteral("이월자료를 찾을 수 없습니다. 다른 사용자가 삭제했을 수 있습니다. 목록을 다시 읽으십시오.");

// Every opening screen writes a row back whole, so each row carries a revision that its saves
// raise: a save from a copy read before another workstation's save is refused with
// kVoucherChangedMessage and writes nothing, and the screen keeps the revision it wrote, so its
// own saves one after another pass.

// One row of an opening grid: its key, the texts of its leading columns and the amounts of its
// trailing ones.
struct TCarryOverGridRow
{
    int64_t PKId = 0;
    QStringList Texts;
    std::array<Money, 2> Amounts;
    int64_t Revision = 0; // as read or last saved
};

// The rows of an opening grid as read. Thousands of partners or items open at once, so the texts
// stay UTF-8 in one buffer and the amounts stay values: a cell is made only when it is shown.
class TCarryOverRows
{
public:
    TCarryOverRows() = default;
    // Empties the rows for a new read, keeping the memory: a grid refreshed again and again
    // reads into the same buffers instead of handing them back and taking them again.
    void Reset(int textColumns);

    int size() const { return int(m_ids.size()); }
    int TextColumns() const { return m_textColumns; }
    int64_t PKId(int row) const { return m_ids[size_t(row)]; }
    // Text columns first, then the amounts as plain decimals; empty past the last column.
    QString Text(int row, int column) const;
    // The same text as its bytes, the stored ones where it has them, else written into `buffer`.
    QByteArrayView Utf8(int row, int column, Money::TextBuffer& buffer) const;
    TCarryOverGridRow Row(int row) const;

    // A new row; its texts follow, one AppendText per text column.
    void Append(int64_t pkid, const std::array<Money, 2>& amounts, int64_t revision = 0);
    void AppendText(QByteArrayView utf8) { m_spans.push_back(append(utf8)); }
    // An edited row replaces the stored one (same key).
    void Replace(int row, const TCarryOverGridRow& edited);

private:
    struct Span
    {
        qsizetype Start, Size;
    };
    Span append(QByteArrayView text);

    int m_textColumns = 0;
    std::vector<int64_t> m_ids;
    std::vector<std::array<Money, 2>> m_amounts;
    std::vector<int64_t> m_revisions;
    std::vector<Span> m_spans; // m_textColumns per row
    QByteArray m_utf8;
};

// The opening cash as the dialog reads and saves it.
struct TCashCarryOver
{
    int64_t PKId = 0; // 0: there was no row
    QDate Date;       // invalid when there was no row
    Money Amount;
    int64_t Revision = 0;
};

class CarryOverRules
{
public:
    // The grids: code, names, date and the amounts as the user edits them, read into rows.
    static void StockRows(TCarryOverRows& rows);   // code, name, spec, detail, date, quantity, price
    static void PartnerRows(TCarryOverRows& rows); // code, name, date, receivable, payable
    static void BankRows(TCarryOverRows& rows);    // code, bank, account number, date, balance

    // Opening stock: one row per item. Returns the number of rows added.
    static int AddMissingStockRows(const QDate& today);
    // Stores date, quantity and unit price of an opening stock row; value, kind and sort key follow.
    // revision: as read, then as written.
    static void SaveStockRow(int64_t pkid, const QString& dateText, Money quantity, Money unitPrice,
                             int64_t& revision);

    // Opening partner balances: one receivepay row per partner.
    static int AddMissingPartnerRows(const QDate& today);
    // Stores the row and recomputes the partner's totals in the same transaction. revision: as
    // read, then as written.
    static void SavePartnerRow(int64_t pkid, const QString& dateText, Money receivable, Money payable,
                               int64_t& revision);

    // Opening bank balances: one Payment row of kind 211 per account.
    static int AddMissingBankRows(const QDate& today);
    static void SaveBankRow(int64_t pkid, const QString& dateText, Money amount, int64_t& revision);

    // Opening cash: the first Payment row of kind 201.
    static TCashCarryOver LoadCash();
    // Rounds the amount by the options and stores it in the row that was read, or in a new row
    // when none was; a row another workstation made, changed or deleted since is refused.
    // Fills PKId and Revision.
    static void SaveCash(TCashCarryOver& cash);
};

// An opening promissory note: its note row, its Payment row (kind 221 received or 222 issued)
// and its money-journal row, written together.
struct TNoteCarryOver
{
    int64_t PaymentId = 0; // 0 for a new one
    int64_t NoteId = 0;
    int Kind = 221;
    QDate Date;
    QString NoteNumber;
    Money Amount;
    QString PayDate; // "yyyy-mm-dd"
    int64_t PartnerId = 0;
    QString PartnerName;
    // Kept from the extra-information dialog or as stored.
    QString Publisher, PublishDate, Payer;
    int64_t Revision = 0; // the note's, as read or last saved
};

class NoteCarryOverRules
{
public:
    static std::vector<TNoteCarryOver> List();
    static TNoteCarryOver Load(int64_t paymentId);
    // One transaction; the amount is rounded by the options. Fills PaymentId, NoteId and
    // Revision. A stored one whose note another save changed since it was read (or whose row went)
    // is refused, and so is a partner it names anew that was deleted meanwhile; nothing is written.
    static void Save(TNoteCarryOver& note);
    // Removes the opening Payment and journal rows; the note itself goes only when nothing else
    // refers to it, so vouchers that used it later keep it.
    static void Delete(int64_t paymentId);
};

// An opening row of other receivables (AccType 1) or payables (2), keyed by the side, the group
// and the related item.
struct TEtcCarryOver
{
    int AccType = 1;
    QString AccName;
    int RefType = 0;
    int64_t RefId = 0;
    QString RefAlias, RefName;
    QString Date; // "yyyy-mm-dd"
    Money Amount;
    int64_t Revision = 0; // as read or last saved
};

class EtcCarryOverRules
{
public:
    static std::vector<TEtcCarryOver> List(int accType);
    // Raises AppError(kDuplicateMessage) when the side already holds the group and related item.
    // Fills the row's Revision: a row made anew under a key never passes for an older copy.
    // A related partner, employee or card the row names anew that was deleted meanwhile refuses
    // Insert and Update (DeletedRowMessage).
    static void Insert(TEtcCarryOver& row);
    // Rewrites the row stored under old's key at old's revision; a change of group or related item
    // moves it (the old row must still be there). Fills the row's Revision.
    static void Update(const TEtcCarryOver& old, TEtcCarryOver& row);
    // A row no longer under its key (deleted, or moved elsewhere) raises kCarryOverGoneMessage.
    static void Delete(const TEtcCarryOver& row);
    static bool Exists(const TEtcCarryOver& key);
    // A row read as accname, reftype, refid, refalias, refname, date, amount.
    static TEtcCarryOver FromRow(const DataSet& ds, int accType);
};

// One item's opening stock row.
struct TOpeningStock
{
    int64_t ItemId = 0;
    int64_t ItemNo = 0; // the line number in the opening voucher
    QString Ymd;
    Money Quantity;
    Money UnitPrice;
    Money Value;
    QString InvType2;
};

// The opening rows' shapes, written on a given connection: the screens write on the shared one,
// a period closing on the new file it builds.
class OpeningRowWriter
{
public:
    explicit OpeningRowWriter(Database& db) : m_db(db) {}

    // One opening stock row; the kind follows the quantity's sign (0 for none).
    void Stock(const TOpeningStock& row);
    void Partner(int64_t partnerId, const QString& ymd, Money receivable, Money payable);
    // A Payment row of the opening voucher (cash 201, bank 211, notes 221/222); returns its key.
    int64_t Payment(int kind, const QString& ymd, int64_t partnerId, Money amount, int64_t refId);
    // A money-journal row of the opening voucher ("초기이월"); the side's column takes the amount.
    void Journal(const TEtcCarryOver& row);

private:
    Database& m_db;
};
