#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rounding options of the open business place (loaded with the settings):
// AmountFraction 0 rounds at AmountFPDigit decimals, 1 drops below it, 2 keeps the value.
extern int AmountFraction;
extern int AmountFPDigit;

// Rounds |x| at `digits` decimals (0 to 4): scaled by the digits, mode 0 drops except from a
// remainder of 0.91, mode 1 rounds up from 0.09, mode 2 is ordinary rounding (it adds 0.01
// first, so 0.49 of a unit rounds up). Exact on the amount's ticks; the result takes the sign of x.
Money RoundToDigits(int digits, int mode, Money x);
// A computed amount by the rounding options.
Money RoundAmount(Money x);
// x rounded to six decimals (halves to even), then truncated toward zero: 2.9999999999 gives 3.
int64_t SafeTrunc(double x);

// ",0." followed by AmountFPDigit zeros.
QString AmountDisplayFormat();
// An amount as the display format shows it: thousands separators, AmountFPDigit decimals.
QString FormatAmount(Money value);
QString FormatAmount(Money value, int decimals);
// The user's text of an amount, exactly (Money::parse); text that is no number gives 0.
Money StrToMoney(const QString& text);
// An amount carried in a QVariant from an edit to the bound parameter, exact on the way.
QVariant MoneyVariant(Money value);
// A QVariant as an amount: one MoneyVariant made, a number as the database gives it (taken to
// 0.0001) or the text of one; null and anything else give 0.
Money VariantToMoney(const QVariant& value);
// Keys a number field accepts: backspace, Enter, Esc, "+", "-", digits and the decimal point.
bool IsNumericKey(QChar key);

// "yyyy-mm-dd"; today for an invalid date.
QString DateToYmdStr(const QDate& date);
// A stored date ("yyyy-mm-dd"; one-digit month and day are accepted when typed).
QDate YmdStrToDate(const QString& text);
// The day a stored "yyyy-mm-dd" text starts with as yyyymmdd (what follows the ten characters, a
// time say, is not read); 0 when it does not start so. The month and the day are not checked.
// Reads UTF-16 or the database's UTF-8 bytes alike.
template <typename Char>
int YmdDayNumber(const Char* text, qsizetype size)
{
    if (size < 10 || text[4] != Char('-') || text[7] != Char('-'))
        return 0;
    int value = 0;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        const int ch = text[i];
        if (ch < '0' || ch > '9')
            return 0;
        value = value * 10 + (ch - '0');
    }
    return value;
}
inline int YmdDayNumber(QStringView text)
{
    return YmdDayNumber(text.utf16(), text.size());
}
// True when the text is a date; otherwise tells the user so and gives false.
bool CheckDateText(const QString& text);
inline const QString kBadDateMessage = QStringLiteral("날짜가 정확하게 입력되지 않았습니다.");
// A new voucher, quotation or stock adjustment with nothing in it is never stored.
inline const QString kNothingToSaveMessage = QStringLiteral("저장할 내용이 없습니다.");
// A stored voucher deleted or changed by another workstation since it was loaded is not saved over.
inline const QString kVoucherGoneMessage =
    QStringLiteral("다른 컴퓨터에서 이 전표가 삭제되었습니다. 저장하지 않았습니다.");
inline const QString kVoucherChangedMessage =
    QStringLiteral("다른 컴퓨터에서 이 전표가 변경되었습니다. 저장하지 않았습니다.\n전표를 닫고 다시 열어 주십시오.");
// The revision of a row that a window loads and saves back whole (a date's stock adjustment, a
// quotation): every save raises it, and a save from a copy with another revision is refused with
// the message above. A row made anew starts at a number drawn at random, so a row deleted and made
// again under the same key never passes for the copy of the one before.
int64_t FirstRevision();

// VAT types 1..5 ("부가세별도" ...); TaxTypeNames()[code - 1].
const QStringList& TaxTypeNames();
QString TaxTypeName(int code);
// Voucher kinds 10..70 with the journal's names.
QString TransactTypeName(int code);

// A read-only file that ships with the program (template, zip codes, help, pictures): beside
// the executable in a build tree, or in ../share/tessaro in an installation. The environment
// variable TESSARO_SHARE_DIR, when set, is looked in first.
QString ProgramFile(const QString& name);

// The program's version, "4.0.14.135".
QString GetVersionText();
