#pragma once

#include "trade/rules/VoucherDocument.h"

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// What the settlement-line dialogs write into a voucher document, without a window: the amount
// and rate boxes read exactly, the fields each kind holds, the card text and its fee, and the
// notes a note line brings into the document's cache.

// An amount box: exact decimal text (thousands separators allowed), cut to whole units toward
// zero; nullopt for text that is no number, the empty box included.
std::optional<Money> ParseLineAmount(const QString& text);
// A fee-rate box: exact decimal text, an empty box being 0; nullopt for text that is no number.
std::optional<Money> ParseRate(const QString& text);
// The shortest decimal form of an amount or rate, as the boxes show it: 1234.56, 2.5, 0.
QString GeneralNumberText(Money value);

// The kind typed or chosen in a dialog's kind box; 0 (refused on OK) for a text that is no kind.
int KindOfText(const QString& text);

// The key the dialogs take for a line not in the document yet (lines in it have the keys 0, −1,
// −2, ... or their stored ids).
inline constexpr int64_t kNewSettlement = INT64_MIN;

// The line under the key; nullptr when there is none.
const TSettlementLine* FindSettlement(const TVoucherDocument& doc, int64_t key);
// Appends the line (kNewSettlement) or changes the line under the key.
void PutSettlement(TVoucherDocument& doc, int64_t key, const TSettlementLine& line);

// The cash line of a 201/202 dialog: only the kind and the amount.
void FillCashLine(int kind, Money amount, TSettlementLine& line);

// The two account boxes of the bank dialog.
struct TBankEntry
{
    int64_t OutId = 0; // "인출되는 계좌"
    QString OutText;
    int64_t InId = 0; // "입금되는 계좌"
    QString InText;
};
// Writes the kind and, for 211 to 215, the fields that kind holds; any other kind keeps the
// line's other fields.
void FillBankLine(int kind, const TBankEntry& entry, Money amount, TSettlementLine& line);
// The boxes a stored bank line fills when it is opened again; accountText names an account. An
// account that is gone keeps its id behind an empty text.
TBankEntry BankEntryOf(const TSettlementLine& line, QString (*accountText)(int64_t id));

// The boxes of the card dialog.
struct TCardEntry
{
    int Kind = 0;
    int64_t CardId = 0;
    QString Months;
    QString ApprovalNo;
    QString MemberName;
    QDate CardDate;
    QString AmountText;
    QString RateText;
    Money CardRate; // the card's own rate when it was chosen
};
// The card line: the amount plus the fee at the line's rate, the details in Opposite. False and
// the message when a box holds no number or a value does not fit the card text.
bool MakeCardLine(const TCardEntry& entry, TSettlementLine& line, QString& error);
// The boxes of a stored card line; a line without a readable card text keeps the defaults
// (months 1, today, rate 0) and shows its whole amount.
TCardEntry CardEntryOf(const TSettlementLine& line, const QDate& today);

// The note dialog on OK: the kind, the chosen note (id; 0 none), the number typed for a new note,
// the amount box, the due date and the working note. A 221/222 line needs a number, any other
// note kind a chosen note. Writes the note into the cache (a new note of a new line under the next
// temporary id) and the line into the document (kNewSettlement appends). False and the message when refused.
struct TNoteEntry
{
    int Kind = 0;
    int64_t NoteId = 0;
    QString Number;
    QString AmountText;
    QDate PayDate;
    TNoteRecord Working;
};
bool SaveNoteLine(TVoucherDocument& doc, int64_t settlementKey, TNoteEntry entry, QString& error);

inline const QString kBadLineAmount = QStringLiteral("금액을 숫자로 입력하세요.");
inline const QString kBadLineRate = QStringLiteral("수수료율을 숫자로 입력하세요.");
inline const QString kBadLineKind = QStringLiteral("거래구분을 목록에서 선택하세요.");
inline const QString kNoNoteNumber = QStringLiteral("어음번호를 입력하세요.");
inline const QString kNoNoteChosen = QStringLiteral("어음을 선택하세요.");
