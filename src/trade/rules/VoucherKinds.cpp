/*
 * Keeps one constant row of settings per voucher kind and finds a row by its kind number. Both
 * lookups scan the same table, one answering yes or no, the other handing out the row itself or
 * raising an error. Rows are never changed after they are built, so every caller shares them.
 */
#include "trade/rules/VoucherKinds.h"

#include "data/Errors.h"

#include <array>

namespace {

// Built on the first call, and only once even with several threads. The array size must grow with
// each new row: a size larger than the rows given would leave a default row of kind 0, which
// IsVoucherKind would then accept. Fields in a row must follow their declaration order in the
// struct.
const std::array<TVoucherKindTraits, 7>& traits()
{
    using L = LineTypeTable;
    using B = BalanceSide;
    using S = SettlementSide;
    using T = VoucherTotalRule;
    // Only what differs from the defaults (no lines, no trade row, no settlement side) is named.
    static const std::array<TVoucherKindTraits, 7> table = {{
        {.Kind = kSaleVoucher,
         .Caption = QStringLiteral("매출전표"),
         .LineTypes = L::Sale,
         .HasLines = true,
         .InvType = QStringLiteral("매출"),
         .TradeRow = true,
         .KeepsLastPrices = true,
         .InvoiceNoPerMonth = true,
         .Side = S::Receiving,
         .Balance = B::Receivable,
         .Total = T::Lines,
         .CashKind = kCashIn,
         .BankKind = kBankIn,
         .NoteKind = kNoteReceived,
         .CardKind = kCardIn},
        {.Kind = kPurchaseVoucher,
         .Caption = QStringLiteral("매입전표"),
         .LineTypes = L::Purchase,
         .HasLines = true,
         .InvType = QStringLiteral("매입"),
         .TradeRow = true,
         .PurchaseRow = true,
         .KeepsLastPrices = true,
         .ValuesReceipts = true,
         .Side = S::Paying,
         .Balance = B::Payable,
         .Total = T::Lines,
         .CashKind = kCashOut,
         .BankKind = kBankOut,
         .NoteKind = kNoteEndorsed,
         .CardKind = kCardOut},
        {.Kind = kReceiptVoucher,
         .Caption = QStringLiteral("수금전표"),
         .Side = S::Receiving,
         .Balance = B::Receivable,
         .Total = T::Paid,
         .CashKind = kCashIn,
         .BankKind = kBankIn,
         .NoteKind = kNoteReceived,
         .CardKind = kCardIn},
        {.Kind = kPaymentVoucher,
         .Caption = QStringLiteral("지급전표"),
         .Side = S::Paying,
         .Balance = B::Payable,
         .Total = T::Paid,
         .CashKind = kCashOut,
         .BankKind = kBankOut,
         .NoteKind = kNoteEndorsed,
         .CardKind = kCardOut},
        {.Kind = kInOutVoucher, .Caption = QStringLiteral("기타입출금"), .Total = T::InOut, .InOutLine = true},
        {.Kind = kNoteHandlingVoucher, .Caption = QStringLiteral("어음관리"), .Total = T::Settlements},
        {.Kind = kAssemblyVoucher,
         .Caption = QStringLiteral("조립/생산"),
         .HasLines = true,
         .AssemblyLines = true,
         .NumberedByPlace = true,
         .InvType = QStringLiteral("조립"),
         .Total = T::AssemblyValue},
    }};
    return table;
}

} // namespace

// Lets a caller test a number without an exception; 0 matches no row and gives false.
bool IsVoucherKind(int kind)
{
    for (const TVoucherKindTraits& t : traits())
        if (t.Kind == kind)
            return true;
    return false;
}

// The reference points into the static table, so it stays valid after the call and can be kept, as
// TVoucherDocument does by pointer.
const TVoucherKindTraits& VoucherKindTraits(int kind)
{
    for (const TVoucherKindTraits& t : traits())
        if (t.Kind == kind)
            return t;
    // Reached when no row matches: 35, for example, passes all seven rows and is named in the
    // message.
    throw AppError(QStringLiteral("알 수 없는 전표 종류입니다: %1").arg(kind));
}
