#pragma once

#include "trade/rules/VoucherDocument.h"

#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Quotations (tables quote and quoteitem): numbering, the line figures, storing, deleting,
// the stock phrases of their five condition texts, and the sale lines a quotation becomes.
// Nothing here knows a window; the editor, the list and the printed form sit on it.

struct TQuoteLine
{
    int64_t ItemNo = 0; // the number shown in "No"; not renumbered unless asked
    int64_t ItemId = 0; // 0 when the line names no item row
    QString ItemName, SubItemName, StockUnit;
    Money Quantity, UnitPrice;
    Money SupplyPrice, Tax;
    QString Remark;
    Money Amount() const { return SupplyPrice + Tax; }
};

struct TQuote
{
    QString QuoteNo; // empty until first stored; never changes afterwards
    QDate Entered;
    int64_t CustomerId = 0;
    QString CustomerName, CustomerAttn;
    int TaxType = 1;
    QString QuoteValidity, PayCondition, DeliveryDate, DeliveryPlace, QuoteCondition;
    Money SupplyPrice, Tax, Amount;
    QString Portable = QStringLiteral("Y");
    QString Remark;
    std::vector<TQuoteLine> Lines;
    // The stored quotation's revision when this copy was read or last stored; every store raises it.
    int64_t Revision = 0;
};

// The VAT split of a line at rate 10: supply = quantity × unit price, cut to whole units and
// split by the tax type (1 adds VAT, 2 takes it out, 3–5 none).
void PriceQuoteLine(TQuoteLine& line, int taxType);
// Every line split again by the quotation's tax type, then the totals.
void RecalcQuoteTaxes(TQuote& quote);
// The three totals summed from the lines.
void SumQuoteTotals(TQuote& quote);
// The largest line number plus 1.
int64_t NextQuoteLineNo(const std::vector<TQuoteLine>& lines);
// Lines numbered 1, 2, … in their order.
void RenumberQuoteLines(std::vector<TQuoteLine>& lines);

// The next free number of the date's month: "yyyymm" and four digits, one above the highest
// stored (an index probe). Raises AppError when the month's 9,999 numbers are used.
QString NextQuoteNo(const QDate& date);
// The stored quotation, or nothing when there is no such number.
std::optional<TQuote> FindQuote(const QString& quoteNo);
// The same; raises AppError (kQuoteGoneMessage) when it is gone.
TQuote LoadQuote(const QString& quoteNo);
// Writes the quotation in one transaction: a new one without a line is refused
// (kNothingToSaveMessage); a new one takes the next number of its date's month
// (allocated inside the transaction, so two workstations never share one); a stored one is
// rewritten under its number, refused when it was deleted meanwhile (kQuoteGoneMessage) or
// stored elsewhere since this copy was read (the voucher's message), and refused, naming it,
// when a customer or item it names anew was deleted meanwhile (DeletedRowMessage). On failure nothing is written and `quote` is as it was; on success its
// number and revision are set.
void StoreQuote(TQuote& quote);
// Deletes the quotation and its lines in one transaction.
void DeleteQuoteRows(const QString& quoteNo);

inline const QString kQuoteNumbersUsedMessage =
    QStringLiteral("%1년 %2월의 견적번호를 모두 사용하였습니다. 한 달에 9,999건까지 저장할 수 있습니다.");
inline const QString kQuoteGoneMessage =
    QStringLiteral("다른 컴퓨터에서 이 견적서가 삭제되었습니다. 저장하지 않았습니다.");
inline const QString kQuoteNotFoundMessage = QStringLiteral("견적서(견적번호: %1)를 찾을 수 없습니다.");

// Stock phrases (table quoteref), one list per code "A" to "E".
struct TQuoteRef
{
    int64_t RefId = 0;
    QString RefText;
};
// The phrases of the code that contain the search text (Latin letters without case), by text.
std::vector<TQuoteRef> FindQuoteRefs(const QString& code, const QString& searchText);
int64_t InsertQuoteRef(const QString& code, const QString& text);
// Gives the phrase a new text; raises AppError (kQuoteRefGoneMessage, naming it by its text as
// shown) when it was deleted meanwhile, so an edit is never lost without a word.
void UpdateQuoteRef(const TQuoteRef& shown, const QString& text);
void DeleteQuoteRefRow(int64_t refId);
inline const QString kQuoteRefGoneMessage =
    QStringLiteral("항목(%1)을 찾을 수 없어 저장하지 않았습니다. 다른 사용자가 삭제하였을 수 있습니다.");

// The sale lines a quotation becomes: kind "매출", price kind "최종단가", the quotation's
// quantity and unit price. Lines whose item row does not exist (id 0, or deleted since) move no
// stock and are left out; their names are listed in `skipped`.
std::vector<TVoucherLine> QuoteSaleLines(const TQuote& quote, QStringList* skipped = nullptr);
inline const QString kQuoteLinesSkippedMessage =
    QStringLiteral("등록된 상품이 아닌 견적품목은 매출전표에 옮기지 않았습니다:\n%1");
