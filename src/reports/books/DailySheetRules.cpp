/*
 * Reads one day's figures from the database into a TDailySheet and turns that sheet into HTML,
 * either as a one-page summary or as a full listing. ReadDailySheet runs the queries, which return
 * their lists largest first, and takes the totals from the complete lists. The summary then cuts
 * the lists to fixed slots of finished text and relies on that order, while the detailed sheet
 * prints every row and formats amounts as it goes. No state is kept between calls: the sheet
 * carries everything from the reading half to the HTML half, which runs no query.
 */
#include "reports/books/DailySheetRules.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/SettlementKinds.h"

#include <QLocale>

namespace {

// Runs a statement that yields a single figure. The statement has to call its date placeholder
// :day:, and the day has to come as DateToYmdStr text, the form the stored dates are compared
// with.
Money dayFigure(const char* sql, const QString& day)
{
    return QueryCurrency(TSQLStatement(sql).SetString("day", day));
}

// Reads the vouchers of one kind entered on the day. Without paid the fifth column is the constant
// 0, so Paid carries no information for receipts and payments. TradeSlots depends on the
// descending order, since it takes the first four rows as the largest; name and pkid settle equal
// amounts, so the same data gives the same sheet each time.
std::vector<TDailyVoucher> vouchersOf(int kind, const QString& day, bool paid)
{
    // The paid amount of a sale or purchase is every settlement line of the voucher.
    TSQLStatement sql;
    // The left join keeps a voucher whose partner row is gone; an inner join would drop it from
    // the list and from the total as well.
    sql.Add(QStringLiteral("select a.pkid, %1, a.amount, a.remark,")
                .arg(StoredNameWhereGone("c", "shortname", "a.busipartname")))
        .Add(paid ? "  (select total(b.amount) from payment b where b.transactid=a.pkid)" : "  0")
        .Add("from transactlog a left join busipart c on c.pkid=a.busipartid")
        .Add("where a.transacttype=:kind: and a.entered=:day:")
        .Add("order by a.amount desc, c.shortname, a.pkid")
        .SetInt64("kind", kind)
        .SetString("day", day);
    std::vector<TDailyVoucher> rows;
    DataSet ds = OpenDataSet(sql);
    // Column 4, the paid sum, comes before column 3, the memo, because the braces fill
    // TDailyVoucher in member order and Paid stands before Remark there.
    for (; !ds.Eof(); ds.Next())
        rows.push_back({ds.AsInt64(0), ds.AsString(1), ds.AsMoney(2), ds.AsMoney(4), ds.AsString(3)});
    return rows;
}

// Adds up one day's income (0) or expense (1) per account, or per account and memo. An account
// with 300 under one memo and 200 under another gives two rows with byRemark, and otherwise one
// row of 500 with an empty memo.
std::vector<TDailyAmount> amountsOf(int inoutType, const QString& day, bool byRemark)
{
    TSQLStatement sql;
    // The order by goes by column position, so the name has to stay first and the amount second.
    // The memo comes from the voucher through a left join, which keeps movements that have no
    // voucher.
    sql.Add("select b.name, total(a.amount) as amount,")
        .Add(byRemark ? "  c.remark" : "  ''")
        .Add("from inout a")
        .Add("  inner join inoutaccount b on a.inoutaccountid=b.pkid")
        .Add("  left join transactlog c on a.transactid=c.pkid")
        .Add("where b.inouttype=:type: and a.transactdate=:day:")
        .Add(byRemark ? "group by a.inoutaccountid, b.name, c.remark" : "group by a.inoutaccountid, b.name")
        .Add("order by 2 desc, 1")
        .SetInt64("type", inoutType)
        .SetString("day", day);
    std::vector<TDailyAmount> rows;
    DataSet ds = OpenDataSet(sql);
    for (; !ds.Eof(); ds.Next())
        rows.push_back({ds.AsString(0), ds.AsMoney(1), ds.AsString(2)});
    return rows;
}

std::vector<TDailyAccount> accountsOf(const QString& day)
{
    // Every account with a bank movement up to the day, its balance and the day's in and out:
    // the lines of an account as the first account (in or out by kind) and as the target of a
    // transfer (in), each read through the kind and date index.
    TSQLStatement sql;
    // A transfer is not among the kinds that give dir 1, so the first half counts it as money out
    // of refid, and the second half counts the same line as money into refid2. With 1000 paid into
    // A yesterday and 300 moved from A to B today, A shows in 0, out 300, balance 700, and B shows
    // in 300, out 0, balance 300. The test for the day itself sits inside the sums because the
    // where clause must let earlier lines through for the balance.
    sql.Add("select d.bankname, d.accountnumber, c.dayin, c.dayout, c.amtin-c.amtout as balance")
        .Add("from (")
        .Add("  select m.acc as pkid,")
        .Add("    total(case when m.dir=1 then m.amount else 0 end) as amtin,")
        .Add("    total(case when m.dir=0 then m.amount else 0 end) as amtout,")
        .Add("    total(case when m.dir=1 and m.transactdate=:day: then m.amount else 0 end) as dayin,")
        .Add("    total(case when m.dir=0 and m.transactdate=:day: then m.amount else 0 end) as dayout")
        .Add("  from (")
        .Add("    select refid as acc, amount, transactdate, (transacttype in (:tobank:,:bankin:)) as dir from payment")
        .Add("    where transacttype in (:tobank:,:tocash:,:bankin:,:bankout:,:transfer:) and transactdate <= :day:")
        .Add("    union all")
        .Add("    select refid2, amount, transactdate, 1 from payment")
        .Add("    where transacttype=:transfer: and transactdate <= :day:")
        .Add("  ) m")
        .Add("  group by m.acc")
        .Add(") c")
        .Add("inner join bankbook d on d.pkid=c.pkid")
        .Add("order by 5 desc, d.bankname, d.accountnumber")
        .SetString("day", day);
    // Fills the kind placeholders; only the day is bound above, so this has to come before the
    // query is opened.
    BindCashAndBankKinds(sql);
    std::vector<TDailyAccount> rows;
    DataSet ds = OpenDataSet(sql);
    for (; !ds.Eof(); ds.Next())
        rows.push_back({ds.AsString(0), ds.AsString(1), ds.AsMoney(2), ds.AsMoney(3), ds.AsMoney(4)});
    return rows;
}

// Adds up one member over all rows. The caller names the member by pointer, so vouchers can be
// summed by Amount and by Paid with the same code; an empty list gives 0.
template <class Row>
Money sumOf(const std::vector<Row>& rows, Money Row::*member)
{
    Money total;
    for (const Row& r : rows)
        total += r.*member;
    return total;
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// Sums are made on unrounded values and rounded only here, so printed rows need not add up to the
// printed total: 0.4 and 0.4 show as 0 and 0 beside a total of 1.
QString SheetAmount(Money value)
{
    return FormatAmount(value, 0);
}

TDailyBalances DailyBalances(const QDate& date)
{
    const QString day = DateToYmdStr(date);
    TDailyBalances b;
    // The cash figure covers what lies before the date passed, so the following day is given to
    // take in the day itself: for 15 March it asks for the balance before 16 March.
    b.Cash = TdmBLL::GetCashBalanceBefore(date.addDays(1));
    TSQLStatement bank;
    // Money in by refid, plus transfers in by refid2, minus money out by refid. A transfer between
    // two accounts of bankbook is added once and subtracted once and so leaves the sum alone. The
    // kinds and the bankbook condition cover the same movements as accountsOf; change both
    // together, or this figure and the listed balances drift apart.
    bank.Add("select (select total(amount) from payment where transacttype in (:tobank:,:bankin:)")
        .Add("          and transactdate<=:day: and refid in (select pkid from bankbook))")
        .Add("     + (select total(amount) from payment where transacttype=:transfer:")
        .Add("          and transactdate<=:day: and refid2 in (select pkid from bankbook))")
        .Add("     - (select total(amount) from payment where transacttype in (:tocash:,:bankout:,:transfer:)")
        .Add("          and transactdate<=:day: and refid in (select pkid from bankbook))")
        .SetString("day", day);
    b.Bank = QueryCurrency(BindCashAndBankKinds(bank));
    b.Receivable = dayFigure("select total(receivablec-receivabled) from receivepay where transactdate<=:day:", day);
    b.Payable = dayFigure("select total(debtd-debtc) from receivepay where transactdate<=:day:", day);
    // Receivables and payables subtract in opposite directions, so both normally print without a
    // minus: dr 500 and cr 200 give 300 for acctype 1, and dr 200 and cr 500 give 300 for acctype
    // 2.
    b.OtherReceivable = dayFigure("select total(dr-cr) from receivepay2 where acctype=1 and transactdate<=:day:", day);
    b.OtherPayable = dayFigure("select total(cr-dr) from receivepay2 where acctype=2 and transactdate<=:day:", day);
    return b;
}

TDailySheet ReadDailySheet(const QDate& date, bool detailed)
{
    const QString day = DateToYmdStr(date);
    TDailySheet s;
    s.Day = date;
    s.Balances = DailyBalances(date);
    // The voucher kinds are 10 for sales, 20 for purchases, 30 for receipts and 40 for payments.
    // Only the first two ask for settlement sums, as the other two are money movements themselves.
    s.Sales = vouchersOf(10, day, true);
    s.Purchases = vouchersOf(20, day, true);
    s.Receipts = vouchersOf(30, day, false);
    s.Payments = vouchersOf(40, day, false);
    // The detailed flag affects these two lists alone. Splitting an account by memo changes the
    // number of rows but not their sum, so the totals agree between both sheets.
    s.Income = amountsOf(0, day, detailed);
    s.Expense = amountsOf(1, day, detailed);
    s.Accounts = accountsOf(day);
    // Totals are taken once, from the whole lists rather than from the slots. Code that alters a
    // list afterwards has to bring its total in line too.
    s.SaleTotal = sumOf(s.Sales, &TDailyVoucher::Amount);
    s.SalePaidTotal = sumOf(s.Sales, &TDailyVoucher::Paid);
    s.PurchaseTotal = sumOf(s.Purchases, &TDailyVoucher::Amount);
    s.PurchasePaidTotal = sumOf(s.Purchases, &TDailyVoucher::Paid);
    s.ReceiptTotal = sumOf(s.Receipts, &TDailyVoucher::Amount);
    s.PaymentTotal = sumOf(s.Payments, &TDailyVoucher::Amount);
    s.IncomeTotal = sumOf(s.Income, &TDailyAmount::Amount);
    s.ExpenseTotal = sumOf(s.Expense, &TDailyAmount::Amount);
    return s;
}

std::array<TDailyTradeSlot, 6> TradeSlots(const std::vector<TDailyVoucher>& vouchers)
{
    std::array<TDailyTradeSlot, 6> lines;
    Money total, paid, restAmount, restPaid;
    for (size_t i = 0; i < vouchers.size(); ++i) {
        const TDailyVoucher& v = vouchers[i];
        if (i < 4) {
            lines[i] = {v.Name, SheetAmount(v.Amount), SheetAmount(v.Paid)};
        } else {
            restAmount += v.Amount;
            restPaid += v.Paid;
        }
        total += v.Amount;
        paid += v.Paid;
    }
    // Goes by the number of vouchers and not by the sum, so a rest that adds up to 0 still gets
    // its line.
    if (vouchers.size() > 4)
        lines[4] = {QStringLiteral("(기타)"), SheetAmount(restAmount), SheetAmount(restPaid)};
    lines[5] = {QStringLiteral("합계"), SheetAmount(total), SheetAmount(paid)};
    return lines;
}

// A row keeps its own index, so a zero amount leaves a gap instead of moving the next row up: 500,
// 300, 0, -50 and -80 give 500, 300, a blank line, -50, and -80 as the rest.
std::array<TDailyAmountSlot, 5> AmountSlots(const std::vector<TDailyAmount>& rows)
{
    std::array<TDailyAmountSlot, 5> lines;
    Money rest;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i >= 4)
            rest += rows[i].Amount;
        else if (!rows[i].Amount.isZero())
            lines[i] = {rows[i].Name, SheetAmount(rows[i].Amount)};
    }
    if (!rest.isZero())
        lines[4] = {QStringLiteral("(기타)"), SheetAmount(rest)};
    return lines;
}

// Unlike AmountSlots, a zero balance among the first four is printed with its account. The rest is
// tested by sum: fifth and sixth balances of 200 and -200 cancel out and leave the last line
// blank.
std::array<TDailyAmountSlot, 5> AccountSlots(const std::vector<TDailyAccount>& accounts)
{
    std::array<TDailyAmountSlot, 5> lines;
    Money rest;
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (i < 4)
            lines[i] = {accounts[i].Label(), SheetAmount(accounts[i].Balance)};
        else
            rest += accounts[i].Balance;
    }
    if (!rest.isZero())
        lines[4] = {QStringLiteral("기타"), SheetAmount(rest)};
    return lines;
}

TDailySlots DailySlots(const TDailySheet& sheet)
{
    // The values follow the member order of TDailySlots. The four trade arrays share one type, as
    // do the three amount arrays, so a swapped pair would still compile and print under the wrong
    // heading.
    return {TradeSlots(sheet.Sales),    TradeSlots(sheet.Purchases), TradeSlots(sheet.Receipts),
            TradeSlots(sheet.Payments), AmountSlots(sheet.Income),   AmountSlots(sheet.Expense),
            AccountSlots(sheet.Accounts)};
}

namespace {

// Cells draw their right and bottom edges and tables their left and top ones, so neighbouring
// cells share a single line. The html and body elements stay open here and are closed at the end
// of each sheet function.
const char* const kPageHead =
    "<html><head><style>font{font-size:12px;color:#5E5E5E;}"
    "td{height:20px;font-size:12px;color:#000000;padding-left:4px;padding-top:2px; padding-right:4px; "
    "padding-bottom:2px; border-bottom: 1px solid #a0a0a0; border-right: 1px solid #a0a0a0; }"
    "table { border-left:1px solid #a0a0a0; border-top:1px solid #a0a0a0; }"
    "</style></head><body>";

// A section heading and the opening of its table.
QString section(const char* heading)
{
    // The heading sits in a small table of its own, with white borders that hide the grid lines
    // the style would draw. The second table is left open: the caller adds the rows and has to
    // close it.
    return QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 style='border:1px solid white;'>"
                          "<tr><td style='border:1px solid white;padding-left:0px;padding-top:0px;'><b>■ %1</b>"
                          "</td></tr></table>"
                          "<table width=100% border=0 cellspacing=0 cellpadding=0 align=center>")
        .arg(QString::fromUtf8(heading));
}

QString shaded(const QString& cells)
{
    return QStringLiteral("<tr bgcolor=#e0e0e0>") + cells + QStringLiteral("</tr>");
}

QString plain(const QString& cells)
{
    return QStringLiteral("<tr>") + cells + QStringLiteral("</tr>");
}

// A cell with a database text.
QString name(const QString& text)
{
    // The trailing non-breaking space keeps the cell from being empty when a slot or memo has no
    // text.
    return QStringLiteral("  <td>") + escaped(text) + QStringLiteral("&nbsp;</td>");
}

// Takes text that is already formatted, so an unused slot prints as a blank cell. The overload for
// Money formats its value and therefore prints a zero as a figure.
QString amount(const QString& formatted)
{
    return QStringLiteral("  <td align=right>") + escaped(formatted) + QStringLiteral("&nbsp;</td>");
}

QString amount(Money value)
{
    return amount(SheetAmount(value));
}

// A fixed caption cell.
QString head(const char* text, const char* attributes = "")
{
    // The text goes in unescaped, which lets callers pass a non-breaking space entity for a blank
    // cell. Use it for literals only; database text belongs in name().
    return QStringLiteral("  <td%1>%2</td>").arg(QString::fromLatin1(attributes), QString::fromUtf8(text));
}

// Cash and bank stand on the left, the four receivable and payable figures on the right, so the
// last two rows are blank on the left. The caller passes the closing markup because the detailed
// sheet wants a line break after the table and the summary does not.
QString assets(const TDailyBalances& b, const char* close)
{
    QString html = section("자산현황");
    html += shaded(head("현금/예금", " colspan=2") + head("채권/채무", " colspan=2"));
    auto figure = [](Money v, const char* width = "") {
        return QStringLiteral("  <td%1 align=right>").arg(QString::fromLatin1(width)) + SheetAmount(v) +
               QStringLiteral("</td>");
    };
    html += plain(head("현금", " width=25%") + figure(b.Cash, " width=25%") + head("미수금", " width=25%") +
                  figure(b.Receivable, " width=25%"));
    html += plain(head("예금") + figure(b.Bank) + head("미지급금") + figure(b.Payable));
    html += plain(head("&nbsp;") + head("&nbsp;") + head("기타채권") + figure(b.OtherReceivable));
    html += plain(head("&nbsp;") + head("&nbsp;") + head("기타채무") + figure(b.OtherPayable));
    return html + QString::fromLatin1(close);
}

QString tradeSection(const char* heading, const char* left, const char* right, const char* amountCaption,
                     const std::array<TDailyTradeSlot, 6>& trades, const std::array<TDailyTradeSlot, 6>& money,
                     Money paidTotal, Money moneyTotal, Money total)
{
    // Row i sets the i-th voucher beside the i-th receipt or payment only to save space; the two
    // need not concern the same partner. The Paid text of the money slots is left out, as it is a
    // constant 0 there.
    QString html = section(heading);
    html += shaded(head(left, " colspan=3") + head(right, " colspan=2"));
    html += plain(head("거래처명", " width=20%") + head(amountCaption, " width=20%") + head("결제액", " width=20%") +
                  head("거래처명", " width=20%") + head("결제액", " width=20%"));
    for (size_t i = 0; i < 6; ++i) {
        const QString cells = name(trades[i].Name) + amount(trades[i].Amount) + amount(trades[i].Paid) +
                              name(money[i].Name) + amount(money[i].Amount);
        html += i == 5 ? shaded(cells) : plain(cells);
    }
    // Settled is what the vouchers' own lines paid plus the separate receipts or payments; on
    // credit is the voucher total less its own settlements only. Sales of 1000 with 600 paid and
    // receipts of 200 print 800 and 400.
    html += shaded(QStringLiteral("  <td colspan=5 align=center>결제합계: %1&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                                  "&nbsp;&nbsp;외상합계: %2&nbsp;</td>")
                       .arg(SheetAmount(paidTotal + moneyTotal), SheetAmount(total - paidTotal)));
    return html + QStringLiteral("</table>");
}

} // namespace

QString SummarySheetHtml(const TDailySheet& s)
{
    // List rows come from the slots, but the sums in the section footers come from the sheet's
    // totals, so they also cover what the slots fold into their rest line.
    const TDailySlots lines = DailySlots(s);
    QString html = QString::fromUtf8(kPageHead);
    html += assets(s.Balances, "</table>");
    html += tradeSection("매출수금현황", "매출", "수금", "매출금액", lines.Sales, lines.Receipts, s.SalePaidTotal,
                         s.ReceiptTotal, s.SaleTotal);
    html += tradeSection("매입지급현황", "매입", "지급", "매입금액", lines.Purchases, lines.Payments,
                         s.PurchasePaidTotal, s.PaymentTotal, s.PurchaseTotal);
    html += section("기타입출금현황");
    html += shaded(head("기타입금", " colspan=2") + head("기타출금", " colspan=2"));
    html += plain(head("항목명", " width=30%") + head("금액", " width=20%") + head("항목명", " width=30%") +
                  head("금액", " width=20%"));
    // Both slot arrays have five entries, blank ones included, so the table keeps the same number
    // of rows on every day.
    for (size_t i = 0; i < 5; ++i)
        html += plain(name(lines.Income[i].Name) + amount(lines.Income[i].Amount) + name(lines.Expense[i].Name) +
                      amount(lines.Expense[i].Amount));
    html += shaded(QStringLiteral("  <td colspan=2 align=center>합계: %1&nbsp;</td>").arg(SheetAmount(s.IncomeTotal)) +
                   QStringLiteral("  <td colspan=2 align=center>합계: %1&nbsp;</td>").arg(SheetAmount(s.ExpenseTotal)));
    html += QStringLiteral("</table>");
    html += section("계좌별잔고");
    html += shaded(head("계좌명", " width=80%") + head("금액", " width=20%"));
    for (const TDailyAmountSlot& a : lines.Accounts)
        html += plain(name(a.Name) + amount(a.Amount));
    html += QStringLiteral("</table><br></body></html>");
    return html;
}

namespace {

// Lists every voucher with its unpaid part, Amount less Paid: 1000 with 600 paid shows 400, and a
// voucher settled beyond its amount shows a negative figure. A null caption leaves out the caption
// row, as the sales section does.
QString voucherSection(const char* heading, const char* caption, const char* amountCaption,
                       const std::vector<TDailyVoucher>& rows, Money total, Money paidTotal)
{
    QString html = section(heading);
    if (caption)
        html += shaded(head(caption, " colspan=5"));
    html += shaded(head("거래처명", " width=20%") + head(amountCaption, " width=20%") + head("결제액", " width=20%") +
                   head("미결제액", " width=20%") + head("비고", " width=20%"));
    for (const TDailyVoucher& v : rows)
        html += plain(name(v.Name) + amount(v.Amount) + amount(v.Paid) + amount(v.Amount - v.Paid) + name(v.Remark));
    html += shaded(head("합계") + amount(total) + amount(paidTotal) + amount(total - paidTotal) + head("&nbsp;"));
    return html + QStringLiteral("</table><br>");
}

// Has no paid or unpaid column, because for receipts and payments the voucher amount is itself the
// money settled.
QString moneySection(const char* heading, const char* caption, const std::vector<TDailyVoucher>& rows, Money total)
{
    QString html = section(heading);
    html += shaded(head(caption, " colspan=3"));
    html += shaded(head("거래처명", " width=20%") + head("결제액", " width=20%") + head("비고", " width=60%"));
    for (const TDailyVoucher& v : rows)
        html += plain(name(v.Name) + amount(v.Amount) + name(v.Remark));
    html += shaded(head("합계") + amount(total) + head("&nbsp;"));
    return html + QStringLiteral("</table><br>");
}

// The memo column is filled only when the sheet was read with detailed set; an account then takes
// one row for each memo.
QString amountSection(const char* heading, const char* caption, const std::vector<TDailyAmount>& rows, Money total)
{
    QString html = section(heading);
    html += shaded(head(caption, " colspan=3"));
    html += shaded(head("항목명", " width=20%") + head("금액", " width=20%") + head("비고", " width=60%"));
    for (const TDailyAmount& a : rows)
        html += plain(name(a.Name) + amount(a.Amount) + name(a.Remark));
    html += shaded(head("합계&nbsp;") + amount(total) + head("&nbsp;"));
    return html + QStringLiteral("</table><br>");
}

} // namespace

// Expects a sheet from ReadDailySheet with detailed set. It bypasses the slots and prints the full
// lists, so its length grows with the day's data.
QString DetailSheetHtml(const TDailySheet& s)
{
    QString html = QString::fromUtf8(kPageHead);
    html += assets(s.Balances, "</table><br>");
    html += voucherSection("매출현황", nullptr, "매출금액", s.Sales, s.SaleTotal, s.SalePaidTotal);
    html += moneySection("수금현황", "수금", s.Receipts, s.ReceiptTotal);
    html += voucherSection("매입현황", "매입", "매입금액", s.Purchases, s.PurchaseTotal, s.PurchasePaidTotal);
    html += moneySection("지급현황", "지급", s.Payments, s.PaymentTotal);
    html += amountSection("기타입금현황", "입금(수입)", s.Income, s.IncomeTotal);
    html += amountSection("기타출금현황", "출금(비용)", s.Expense, s.ExpenseTotal);
    html += section("계좌별잔고");
    html += shaded(head("계좌명", " width=40%") + head("입금액", " width=20%") + head("출금액", " width=20%") +
                   head("잔액", " width=20%"));
    // In and Out cover the day alone while Balance runs from the first movement, so an account
    // without a movement that day still appears, with 0 in both columns.
    for (const TDailyAccount& a : s.Accounts)
        html += plain(name(a.Label()) + amount(a.In) + amount(a.Out) + amount(a.Balance));
    html += QStringLiteral("</table><br><br></body></html>");
    return html;
}
