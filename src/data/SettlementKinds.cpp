/*
 * Answers questions about settlement kinds from one constant table, built on first use. The sign,
 * group and code-to-text helpers look their row up with FindSettlementKind, so a kind added to the
 * table is known to them at once. IsNoteTransferKind and BindCashAndBankKinds spell out their
 * codes and need their own change.
 */
#include "data/SettlementKinds.h"

#include "data/Dbacc.h"

#include <array>

namespace {

// A note received counts as paid on both sides: a payment voucher may take a note back.
const std::array<TSettlementKind, 15>& kinds()
{
    using G = SettlementGroup;
    // The two numbers are ReceivingSign and PayingSign: a cash receipt of 100 adds 100 to a sale's
    // paid total and takes 100 off a purchase's. Kinds with 0, 0 count on neither side.
    static const std::array<TSettlementKind, 15> table = {{
        {kCashIn, QStringLiteral("현금입금"), G::Cash, 1, -1, false},
        {kCashOut, QStringLiteral("현금출금"), G::Cash, -1, 1, false},
        {kCashToBank, QStringLiteral("자사 현금을 예입"), G::Bank, 0, 0, false},
        {kBankToCash, QStringLiteral("현금을 인출"), G::Bank, 0, 0, false},
        {kBankIn, QStringLiteral("은행으로 수금"), G::Bank, 1, -1, false},
        {kBankOut, QStringLiteral("은행으로 지급"), G::Bank, -1, 1, false},
        {kBankTransfer, QStringLiteral("자사통장간 이체"), G::Bank, 0, 0, false},
        {kNoteReceived, QStringLiteral("어음수취"), G::Note, 1, 1, true},
        {kNoteIssued, QStringLiteral("어음발행"), G::Note, -1, 1, true},
        {kNoteEndorsed, QStringLiteral("어음양도"), G::Note, -1, 1, true},
        {kNoteDiscounted, QStringLiteral("어음할인"), G::Note, 0, 0, false},
        {kNoteSettled, QStringLiteral("어음상환"), G::Note, 0, 0, false},
        {kNoteDishonored, QStringLiteral("어음부도"), G::Note, 0, 0, false},
        {kCardIn, QStringLiteral("카드입금"), G::Card, 1, -1, true},
        {kCardOut, QStringLiteral("카드출금"), G::Card, -1, 1, true},
    }};
    return table;
}

} // namespace

// The pointer leads into the static table, so it stays valid and must not be deleted.
const TSettlementKind* FindSettlementKind(int code)
{
    for (const TSettlementKind& k : kinds())
        if (k.Code == code)
            return &k;
    return nullptr;
}

int MeasuredSign(int code, SettlementSide side)
{
    const TSettlementKind* k = FindSettlementKind(code);
    if (!k || side == SettlementSide::None)
        return 0;
    return side == SettlementSide::Receiving ? k->ReceivingSign : k->PayingSign;
}

bool IsNoteKind(int code)
{
    const TSettlementKind* k = FindSettlementKind(code);
    return k && k->Group == SettlementGroup::Note;
}

bool IsCardKind(int code)
{
    const TSettlementKind* k = FindSettlementKind(code);
    return k && k->Group == SettlementGroup::Card;
}

// These are the note kinds with non-zero signs; the other three don't count towards a voucher's
// paid total.
bool IsNoteTransferKind(int code)
{
    return code == kNoteReceived || code == kNoteIssued || code == kNoteEndorsed;
}

// The text must match exactly, without the colon that PaymentKindPrefix adds. No kind has code 0,
// so 0 is free to mean unknown.
int PaymentKindCode(const QString& text)
{
    for (const TSettlementKind& k : kinds())
        if (k.Text == text)
            return k.Code;
    return 0;
}

QString PaymentKindText(int code, const QString& fallback)
{
    const TSettlementKind* k = FindSettlementKind(code);
    return k ? k->Text : fallback;
}

QString PaymentKindText(int code)
{
    return PaymentKindText(code, QString::number(code));
}

QString PaymentKindPrefix(int code)
{
    const TSettlementKind* k = FindSettlementKind(code);
    return k ? k->Text + u':' : QString();
}

TSQLStatement& BindCashAndBankKinds(TSQLStatement& s)
{
    return s.SetInt64("cashin", kCashIn)
        .SetInt64("cashout", kCashOut)
        .SetInt64("tobank", kCashToBank)
        .SetInt64("tocash", kBankToCash)
        .SetInt64("bankin", kBankIn)
        .SetInt64("bankout", kBankOut)
        .SetInt64("transfer", kBankTransfer);
}
