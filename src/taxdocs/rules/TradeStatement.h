#pragma once

#include "taxdocs/rules/FormLayout.h"

#include "data/Money.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class Database;
class IniFile;

inline const QString kStatementSection = QStringLiteral("거래명세표인쇄");

// The statement's layout settings of custom.ini, as the user typed them (centimetres).
struct TStatementLayout
{
    int FormType = 0; // 0 half sheet (two copies of 13 lines), 1 full sheet (48 lines)
    QString FontName = QStringLiteral("굴림체");
    double MarginTopCm = 0;
    double MarginLeftCm = 0;
    // Item1Left … Item9Left: the column edges of the item lines.
    std::array<double, 9> ItemLeftCm{1.1, 3.3, 7.0, 11.0, 13.6, 15.6, 17.9, 19.9, 20.0};

    // Shifts of the data items in 0.01 mm.
    int MarginTop() const;
    int MarginLeft() const;
    // Column edge n (1 … 9) in 0.1 mm.
    int ItemLeft(int n) const;
    int LinesPerPage() const { return FormType == 1 ? 48 : 13; }
};

// The window reads its section with the first column at 1.1 cm and the detailed specification
// at 20.0 cm; the settings dialog, and the window after the dialog, with 1.0 cm and 30.0 cm
// (beyond the page, so the detailed specification is not printed).
enum class StatementDefaults { Window, Dialog };
TStatementLayout ReadStatementLayout(const IniFile& ini, StatementDefaults defaults);
// Writes the whole section and flushes the file.
void WriteStatementLayout(IniFile& ini, const TStatementLayout& layout);
// Column edges 1 … 8 must lie on the page (0 … 21 cm) from left to right; the detailed
// specification may lie beyond the right edge (it is then not printed) but not left of it.
// An empty result means the columns are good.
QString CheckStatementColumns(const TStatementLayout& layout);

// One item line of the voucher as the statement prints it.
struct TStatementLine
{
    QString Alias, ItemName, SubItemName, ShortName, StockUnit;
    Money Quantity;
    Money UnitPrice;   // 0 when the sale type has no price factor
    Money SupplyPrice; // price factor × the line's supply
    Money Tax;         // price factor × the line's tax
};

using TStatementParty = TFormParty;

// Everything a statement prints, read afresh for each drawing.
struct TStatementData
{
    int64_t TransactId = 0;
    QDate Date;
    QString InvoiceNo; // "yyyy-mm-" and six digits
    int64_t BuyerId = 0;
    TStatementParty Buyer;
    TStatementParty Supplier;
    std::array<QString, 5> Approvals;
    std::vector<TStatementLine> Lines;
    Money Discount, SaleCost, CardFee;
    QString Memo;
    Money PreviousBalance; // before the voucher
    Money BalanceAfter;    // through the voucher
};

// The statement number of the sale voucher "yyyy-mm-NNNNNN". A voucher without one takes the
// next number of its calendar month, read and stored in one immediate transaction, so two
// workstations never take the same number. Raises AppError for an unknown voucher.
QString GetInvoiceNo(Database& db, int64_t transactId);
// The buyer's balance before the voucher (earlier dates, and earlier voucher ids on its date)
// and through it; receivable only, or receivable minus payable with UseBalancedCredit. A read
// that fails raises: a balance is never printed as 0 because it could not be read.
Money GetPreviousBalance(Database& db, const QDate& date, int64_t transactId, int64_t buyerId);
Money GetBalanceAfter(Database& db, const QDate& date, int64_t transactId, int64_t buyerId);
// Lines, header, parties (the supplier block only with UserPrint 1), approvals, memo and both
// balances; assigns the statement number when the voucher has none. Raises AppError for a
// voucher that is no sale.
TStatementData LoadStatement(Database& db, int64_t transactId);

enum class StatementRowKind { Item, Discount, SaleCost, CardFee, Memo };

struct TStatementRow
{
    StatementRowKind Kind = StatementRowKind::Item;
    int Line = -1; // index into Lines for an item row
    Money Amount;  // the amount printed in the supply column of an adjustment row
};

struct TStatementPage
{
    std::vector<TStatementRow> Rows;
    // The totals row of the page (by SummaryType: the page's own sums, running sums, or the
    // final sums only once every item line is printed).
    bool ShowTotals = true;
    Money Supply, Tax;
    Money Total() const { return Supply + Tax; }
};

// Splits the statement into pages of `linesPerPage` rows: the item lines, then the discount
// (printed negative), the costs and the card fee when not zero, then the memo when not empty,
// each on a row of its own. At least one page.
std::vector<TStatementPage> LayoutStatementPages(const TStatementData& data, int linesPerPage, int summaryType);

// Top of row r of a page's item area in 0.1 mm (the pitch is 42.143, each edge rounded).
int StatementRowTop(int row);

// The item table's frame (0.1 mm): its left and right rules.
inline constexpr int kStatementTableLeft = 110;
inline constexpr int kStatementTableRight = 1998;

// Where the item columns print (0.1 mm, left and right of the text, 1 mm inside the column's
// edges and never outside the table's frame). The unit and the quantity share a column, left
// and right. The detailed specification runs from its edge to the next column edge or the
// frame; with less than 5 mm of room there it is not printed at all.
struct TStatementColumn
{
    int Left = 0;
    int Right = 0;
    bool Shown() const { return Right > Left; }
};
struct TStatementColumns
{
    TStatementColumn Code, Name, Spec, Unit, Price, Supply, Tax, Detail;
};
TStatementColumns StatementColumns(const TStatementLayout& layout);

// The edges of the approval boxes (0.1 mm, left to right): five boxes, or the receiver's two
// signature boxes "담당(출고)" and "인수".
std::vector<int> StatementApprovalEdges(bool receiverSign);
// The texts of a page's head (0.1 mm, before the margins), each inside its ruled cell: the
// date, the statement number when printed, the approval or signature boxes and both parties. A
// name wider than its place is wrapped there.
std::vector<TFormDataText> StatementHeadTexts(const TStatementData& data, bool receiverSign, bool printInvoiceNo);
// The amounts of the totals row of a page, each inside its cell: the page's sums when it shows
// them, the balances before and through the voucher when asked for.
std::vector<TFormDataText> StatementFootTexts(const TStatementData& data, const TStatementPage& page, int formType,
                                              bool previousBalance, bool balanceAfter);

// The buyer's copy of the half sheet lies this far below the supplier's (0.1 mm).
inline constexpr int kStatementCopyOffset = 1483;
// The form background of the half sheet (FormType 0) or the full sheet (1): the captions are
// never moved by the margins; on the half sheet `Both` items go on both copies.
const TFormBackground& StatementBackground(int formType);
