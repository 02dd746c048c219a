#pragma once

#include "data/SettlementKinds.h"

#include <QString>

// Voucher kinds (TransactLog.TransactType).
inline constexpr int kSaleVoucher = 10;
inline constexpr int kPurchaseVoucher = 20;
inline constexpr int kReceiptVoucher = 30;
inline constexpr int kPaymentVoucher = 40;
inline constexpr int kInOutVoucher = 50;
inline constexpr int kNoteHandlingVoucher = 60;
inline constexpr int kAssemblyVoucher = 70;

// Which type table gives a line its price and stock factors.
enum class LineTypeTable { None, Sale, Purchase };

// The partner balance column pair a voucher posts to.
enum class BalanceSide { None, Receivable, Payable };

// What TransactLog.Amount of the voucher is.
enum class VoucherTotalRule {
    Lines,         // supply + tax − discount + additional costs + card fee
    Paid,          // the paid total of the settlement lines
    InOut,         // the income/expense line's amount
    Settlements,   // the plain sum of the settlement lines
    AssemblyValue, // the cost value of the assembled products
};

// Everything that makes one voucher kind differ from another: the one voucher document reads
// this row and nothing else. A new kind is a new row (and, when it writes tables of its own, a
// step in the save that tests a column here, never the kind's number).
struct TVoucherKindTraits
{
    int Kind = 0;
    QString Caption;                     // the window's caption, used in the save's messages
    LineTypeTable LineTypes = LineTypeTable::None;
    bool HasLines = false;               // item lines in inventorytrack
    bool AssemblyLines = false;          // assembled items, each posted by PostAssembly (parts out, product in)
    // A new line takes its place among the live lines + 1 as its number, so after a deletion a
    // number may repeat; otherwise it takes the next number. A line keeps its number when changed.
    bool NumberedByPlace = false;
    QString InvType;                     // inventorytrack.invtype
    bool TradeRow = false;               // a sale or purchase row with the amounts
    bool PurchaseRow = false;            // that row is the purchase row (else the sale row)
    bool KeepsLastPrices = false;        // prctable per line and partner
    bool InvoiceNoPerMonth = false;      // a move to another month clears the statement number
    bool ValuesReceipts = false;         // receipts carry their cost value (purchase); others queue a job
    SettlementSide Side = SettlementSide::None;
    BalanceSide Balance = BalanceSide::None;
    VoucherTotalRule Total = VoucherTotalRule::Lines;
    bool InOutLine = false;              // an income/expense line (inout)
    // The kinds the add actions propose: cash, bank, note, card (0: the kind's window has none yet).
    int CashKind = 0, BankKind = 0, NoteKind = 0, CardKind = 0;
};

// The row of a voucher kind; raises for a kind without one.
const TVoucherKindTraits& VoucherKindTraits(int kind);
bool IsVoucherKind(int kind);
