#pragma once

#include <QString>

class TSQLStatement;

// The kinds of a settlement line (Payment.TransactType) and what each means to the voucher
// that holds it. The voucher editors, the money books and the reports read the kinds through
// this table instead of spelling the numbers.
inline constexpr int kCashIn = 201;
inline constexpr int kCashOut = 202;
inline constexpr int kCashToBank = 211;
inline constexpr int kBankToCash = 212;
inline constexpr int kBankIn = 213;
inline constexpr int kBankOut = 214;
inline constexpr int kBankTransfer = 215;
inline constexpr int kNoteReceived = 221;
inline constexpr int kNoteIssued = 222;
inline constexpr int kNoteEndorsed = 223;
inline constexpr int kNoteDiscounted = 224;
inline constexpr int kNoteSettled = 225;
inline constexpr int kNoteDishonored = 226;
inline constexpr int kCardIn = 231;
inline constexpr int kCardOut = 232;

enum class SettlementGroup { Cash, Bank, Note, Card };

// Which way a voucher's settlement lines count: a sale or receipt takes money in, a purchase or
// payment pays it out.
enum class SettlementSide { None, Receiving, Paying };

struct TSettlementKind
{
    int Code;
    QString Text; // "현금입금"; the list shows it followed by ":"
    SettlementGroup Group;
    int ReceivingSign; // the line's share of the paid total on the receiving side
    int PayingSign;    // and on the paying side
    bool Journal;      // the voucher save writes a money-journal row for it
};

// nullptr for a code not in the table.
const TSettlementKind* FindSettlementKind(int code);
// The line's signed share of the paid total; 0 for an unknown kind or no side.
int MeasuredSign(int code, SettlementSide side);
bool IsNoteKind(int code);
bool IsCardKind(int code);
// Note lines whose removal from a voucher rebuilds the note (received, issued, endorsed).
bool IsNoteTransferKind(int code);

// Settlement kinds and their texts.
int PaymentKindCode(const QString& text); // 0 for a text not in the table
QString PaymentKindText(int code);        // the code's text, or the number when unknown
QString PaymentKindText(int code, const QString& fallback);
// "현금입금:" and so on; empty for an unknown kind.
QString PaymentKindPrefix(int code);

// Binds the cash and bank kinds by name (:cashin:, :cashout:, :tobank:, :tocash:, :bankin:,
// :bankout:, :transfer:), so statements over payment read like the rules.
TSQLStatement& BindCashAndBankKinds(TSQLStatement& s);
