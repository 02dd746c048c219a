/*
 * Supplies the columns, queries and row filling of the cash book, the account movements and the
 * account balances. The two books begin with a brought-forward row and then walk their query in
 * date order, carrying a balance from row to row; the balance report leaves all its arithmetic to
 * SQL. Rows are read and written by position, so the select list, the column list and the enum in
 * each Fill function must be changed together. Payment kinds enter the SQL as named placeholders
 * that BindCashAndBankKinds fills.
 */
#include "reports/books/BookRules.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/SettlementKinds.h"
#include "reports/common/ReportQuery.h"

namespace {

ReportColumn text(const char* field, int maxLength = 0, Qt::Alignment align = {})
{
    return TextColumn(field, maxLength, align);
}

ReportColumn integer(const char* field)
{
    return IntegerColumn(field);
}

ReportColumn wholeMoney(const char* field)
{
    return MoneyColumn(field);
}

// A remark shows on one line.
QString oneLine(QString text)
{
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) {
        // The pair goes first, or each Windows line end would turn into two spaces.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

// "caption(name)".
void setSummary(ReportRowStore& store, int row, int column, const QString& caption, const QString& name)
{
    store.SetTextParts(row, column, {caption, u"(", name, u")"});
}

} // namespace

// FillCashBook addresses these by position through its enum; a column inserted here needs its
// place there too.
std::vector<ReportColumn> CashBookColumns()
{
    return {text("TransactDate", 10).Shown("날짜"),
            integer("TransactId").Hidden("전표번호"),
            wholeMoney("AmountIn").Shown("입금액"),
            wholeMoney("AmountOut").Shown("출금액"),
            wholeMoney("AmountNet").Shown("잔액"),
            text("TransactSummary", 50).Shown("거래내용", 160),
            text("Remark", 50, Qt::AlignHCenter).Shown("메모", 160)};
}

// Selects the payments that move cash: cash in, cash out, and the two kinds between cash and a
// bank account. Those two count only with a positive transactid, which keeps out the carried-over
// rows stored under -1; carried-over cash rows do pass. FillCashBook reads the result by position,
// from 0 for the date to 8 for the remark. Ordering by pkid last fixes the sequence of several
// payments in one voucher, and with it their running balances.
TSQLStatement CashBookMovementStatement(const QDate& dateFrom, const QDate& dateTo)
{
    // One income or expense line per voucher names the account, so a voucher with several lines
    // never repeats its cash rows.
    return BindCashAndBankKinds(TSQLStatement()
        .Add("select a.transactdate as transactdate, a.transactid as transactid, a.pkid as pkid,")
        .Add("  a.transacttype as subtransacttype, a.amount as amount, b.transacttype as transacttype,")
        .Add(QStringLiteral("  %1 as busipartname, case when b.transacttype=50 then d.name else '' end as inoutaccountname,")
                 .arg(StoredNameWhereGone("bp", "shortname", "b.busipartname")))
        .Add("  b.remark as remark")
        .Add("from payment a")
        .Add("  left join transactlog b on a.transactid=b.pkid")
        .Add("  left join inout c on c.pkid=(select min(i.pkid) from inout i where i.transactid=b.pkid)")
        .Add("  left join inoutaccount d on c.inoutaccountid=d.pkid")
        .Add("  left join busipart bp on bp.pkid=b.busipartid")
        .Add("where ((a.transacttype=:cashin:) or (a.transacttype=:cashout:)")
        .Add("       or (a.transacttype in (:tobank:,:tocash:) and a.transactid>0))")
        .Add("  and (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
        .Add("order by a.transactdate, a.transactid, a.pkid")
        .SetString("datefrom", DateToYmdStr(dateFrom))
        .SetString("dateto", DateToYmdStr(dateTo)));
}

void FillCashBook(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo)
{
    enum { cDate, cId, cIn, cOut, cNet, cSummary, cRemark };
    // The opening balance covers what came before dateFrom, and the query starts on dateFrom
    // itself, so no day is counted twice or lost.
    Money balance = TdmBLL::GetCashBalanceBefore(dateFrom);
    const int first = store.AppendRow(ReportRowKind::BroughtForward);
    store.SetMoney(first, cNet, balance);
    store.SetText(first, cSummary, kBroughtForwardCash);

    DataSet ds = OpenDataSet(CashBookMovementStatement(dateFrom, dateTo));
    while (!ds.Eof()) {
        const int row = store.AppendRow();
        const int64_t transactId = ds.AsInt64(1);
        store.SetText(row, cDate, ds.AsString(0));
        store.SetInt(row, cId, transactId);
        const int kind = ds.AsInteger(3);
        const Money amount = ds.AsMoney(4);
        // Exactly one of the two receives the amount and the other stays zero, so one formula
        // serves both directions. From a balance of 50000, a withdrawal of 20000 from the bank
        // (kBankToCash) is cash coming in and gives 70000; paying out 5000 then leaves 65000.
        Money in, out;
        if (kind == kCashIn || kind == kBankToCash)
            in = amount;
        else
            out = amount;
        store.SetMoney(row, cIn, in);
        store.SetMoney(row, cOut, out);
        balance = balance + in - out;
        store.SetMoney(row, cNet, balance);
        // The id -1 marks an amount carried over rather than a voucher, so there is no partner or
        // account to name.
        if (transactId == -1) {
            store.SetText(row, cSummary, QStringLiteral("(이월처리)"));
        } else {
            static const QString sale = QStringLiteral("상품판매대금 받음"), purchase = QStringLiteral("상품구매대금 지급함"),
                                 receipt = QStringLiteral("외상대 수금"), payment = QStringLiteral("외상대 지급"),
                                 other = QStringLiteral("기타 입출금");
            // The voucher comes through a left join and its type may be null; that counts as 0 and
            // leaves the summary empty. Types 10 to 40 name the business partner, type 50 the
            // income or expense account.
            switch (ds.IsNull(5) ? 0 : ds.AsInteger(5)) {
            case 10: setSummary(store, row, cSummary, sale, ds.AsString(6)); break;
            case 20: setSummary(store, row, cSummary, purchase, ds.AsString(6)); break;
            case 30: setSummary(store, row, cSummary, receipt, ds.AsString(6)); break;
            case 40: setSummary(store, row, cSummary, payment, ds.AsString(6)); break;
            case 50: setSummary(store, row, cSummary, other, ds.AsString(7)); break;
            default: break;
            }
        }
        store.SetText(row, cRemark, oneLine(ds.AsString(8)));
        ds.Next();
    }
}

// The order here is the one of the enum in FillBankbookTrack, not the order on screen, which the
// report's GridOrder sets.
std::vector<ReportColumn> BankbookTrackColumns()
{
    return {integer("TransactId").Hidden("전표번호"),
            text("TransactDate", 10).Shown("날짜"),
            integer("TransactType"),
            text("TransactTypeText", 20).Shown("거래종류", 48),
            wholeMoney("AmountIn").Shown("예입금액"),
            wholeMoney("AmountOut").Shown("인출금액"),
            wholeMoney("AccountBalance").Shown("잔액"),
            text("RefText", 60).Shown("비고", 120),
            text("TrsSummary", 200).Shown("거래내용", 200)};
}

// Writes the opening balance and one row per payment that touches the account on either side. The
// balance is only right if the rows arrive in the query's date order.
void FillBankbookTrack(ReportRowStore& store, int64_t bankbookId, const QDate& dateFrom, const QDate& dateTo)
{
    enum { cId, cDate, cType, cTypeText, cIn, cOut, cBalance, cRef, cSummary };
    // The balance at the end of the day before the period.
    Money balance = TdmBLL::GetBankbookBalance(bankbookId, dateFrom.addDays(-1));
    const int first = store.AppendRow(ReportRowKind::BroughtForward);
    store.SetMoney(first, cBalance, balance);
    store.SetText(first, cTypeText, kBroughtForwardBank);

    // The account is looked for in refid and refid2 because a transfer names its source in the
    // first and its destination in the second. bankbook is joined twice, so both names are at hand
    // for the summary. The lowest inout id picks one line per voucher; joining them all would
    // repeat a payment and count it again in the balance.
    DataSet ds = OpenDataSet(BindCashAndBankKinds(
        TSQLStatement()
            .Add("select a.transactid as transactid, a.transactdate as transactdate, a.transacttype as subtransacttype,")
            .Add("  a.refid as bankbookid, h.bankname || ' ' || h.accountnumber as bankbookname,")
            .Add("  a.refid2 as bankbook2id, d.bankname || ' ' || d.accountnumber as bankbook2name,")
            .Add("  a.opposite as opposite, a.amount as amount, e.transacttype as transacttype,")
            .Add(QStringLiteral("  %1 as busipartname, %2 as inchargename,")
                     .arg(StoredNameWhereGone("bp", "shortname", "e.busipartname"),
                          StoredNameWhereGone("emp", "fullname", "e.inchargename")))
            .Add("  case when e.transacttype=50 then g.name else '' end as inoutaccountname")
            .Add("from payment a")
            .Add("  left join bankbook d on a.refid2=d.pkid")
            .Add("  left join transactlog e on a.transactid=e.pkid")
            .Add("  left join inout f on f.pkid=(select min(i.pkid) from inout i where i.transactid=e.pkid)")
            .Add("  left join inoutaccount g on f.inoutaccountid=g.pkid")
            .Add("  left join bankbook h on a.refid=h.pkid")
            .Add("  left join busipart bp on bp.pkid=e.busipartid")
            .Add("  left join employee emp on emp.pkid=e.inchargeid")
            .Add("where a.transacttype in (:tobank:,:tocash:,:bankin:,:bankout:,:transfer:)")
            .Add("  and (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
            .Add("  and (a.refid=:id: or a.refid2=:id:)")
            .Add("order by a.transactdate, a.transactid")
            .SetString("datefrom", DateToYmdStr(dateFrom))
            .SetString("dateto", DateToYmdStr(dateTo))
            .SetInt64("id", bankbookId)));
    while (!ds.Eof()) {
        const int row = store.AppendRow();
        const int64_t transactId = ds.AsInt64(0);
        const int kind = ds.AsInteger(2);
        const int64_t refId = ds.AsInt64(3);
        const Money amount = ds.AsMoney(8);
        store.SetInt(row, cId, transactId);
        store.SetText(row, cDate, ds.AsString(1));
        store.SetInt(row, cType, kind);
        // Direction is seen from the account being shown. A transfer of 10000 from account 3 to
        // account 7 is money out in the book of 3 and money in in the book of 7; for the other
        // kinds the kind alone decides.
        Money in, out;
        if (kind == kCashToBank || kind == kBankIn)
            in = amount;
        else if (kind == kBankToCash || kind == kBankOut)
            out = amount;
        else if (kind == kBankTransfer)
            (refId == bankbookId ? out : in) = amount;
        store.SetMoney(row, cIn, in);
        store.SetMoney(row, cOut, out);
        balance = balance + in - out;
        store.SetMoney(row, cBalance, balance);

        QString typeText;
        if (transactId == -1) {
            typeText = QStringLiteral("이월처리");
        } else {
            typeText = PaymentKindText(kind, QString());
        }
        store.SetText(row, cTypeText, typeText);

        QString summary;
        // The summary starts with the purpose of the voucher, or empty when there is no voucher or
        // its type is not listed.
        switch (ds.IsNull(9) ? 0 : ds.AsInteger(9)) {
        case 10: summary = QStringLiteral("매출대금수금"); break;
        case 20: summary = QStringLiteral("매입대금지급"); break;
        case 30: summary = QStringLiteral("외상대수금"); break;
        case 40: summary = QStringLiteral("외상대지급"); break;
        case 50: summary = ds.AsString(12); break;
        default: break;
        }
        // Puts the comma in only between two parts that both have text, so a missing name leaves
        // no stray separator.
        auto append = [&summary](const QString& part) {
            if (part.isEmpty())
                return;
            if (!summary.isEmpty())
                summary += QStringLiteral(", ");
            summary += part;
        };
        // A transfer names the account at the other end. In the book of account 7, a transfer from
        // 3 to 7 adds the name of 3 and skips 7 itself.
        if (kind == kBankTransfer) {
            if (refId != bankbookId)
                append(ds.AsString(4));
            if (ds.AsInt64(5) != bankbookId)
                append(ds.AsString(6));
            append(ds.AsString(7));
        }
        store.SetText(row, cSummary, summary);

        // Partner and employee share the reference column; the comma appears only if both are
        // present.
        QString ref = ds.AsString(10);
        const QString employee = ds.AsString(11);
        if (!ref.isEmpty() && !employee.isEmpty())
            ref += QStringLiteral(", ");
        ref += employee;
        store.SetText(row, cRef, ref);
        ds.Next();
    }
}

// The first column has no caption but must stay: the balance report traces a row to its account by
// this id.
std::vector<ReportColumn> BankbookSummaryColumns()
{
    return {integer("bankbookid"), text("BankbookAlias").Shown("계좌코드"), text("BankName").Shown("은행명", 128),
            text("AccountNumber").Shown("계좌번호", 128), wholeMoney("AccountBalance").Shown("잔고")};
}

// The inner query adds up each account's money in and out through the given day, and the outer one
// joins the account's names and subtracts. The join matches either reference, so a transfer from 3
// to 7 reaches both accounts; the test on refid or refid2 inside each case then counts it as out
// for 3 and in for 7. SQLite's total gives 0 where sum would give null, so an account with
// movements in one direction still gets a balance.
TSQLStatement BankbookSummaryStatement(const QDate& day, const TBankbookRecord& from, const TBankbookRecord& to)
{
    TSQLStatement sql;
    sql.Add("select c.pkid as bankbookid, d.alias as bankbookalias, d.bankname, d.accountnumber,")
        .Add("  c.amtin-c.amtout as accountbalance")
        .Add("from (")
        .Add("  select a.pkid,")
        .Add("    total(case when b.transacttype in (:tobank:,:bankin:) and b.refid=a.pkid then b.amount else 0 end)")
        .Add("      + total(case when b.transacttype=:transfer: and b.refid2=a.pkid then b.amount else 0 end) as amtin,")
        .Add("    total(case when b.transacttype in (:tocash:,:bankout:) and b.refid=a.pkid then b.amount else 0 end)")
        .Add("      + total(case when b.transacttype=:transfer: and b.refid=a.pkid then b.amount else 0 end) as amtout")
        .Add("  from bankbook a")
        .Add("  left join payment b on b.refid=a.pkid or b.refid2=a.pkid")
        .Add("  where b.transactdate <= :day:")
        .Add("    and b.transacttype in (:tobank:,:tocash:,:bankin:,:bankout:,:transfer:)")
        .Add("  group by a.pkid")
        .Add(") c")
        .Add("inner join bankbook d on d.pkid=c.pkid")
        .Add("where (1=1)");
    // The day is compared as text in the same form in which the books bind their dates, and the
    // day itself is included.
    sql.SetString("day", DateToYmdStr(day));
    BindCashAndBankKinds(sql);
    // The range of account codes is added last, because it extends the `where (1=1)` that ends the
    // text above.
    AddCodeRange(sql, QStringLiteral("d.alias"), QStringLiteral("bankbook"), from.PKId, from.Alias, to.PKId, to.Alias);
    return sql;
}
