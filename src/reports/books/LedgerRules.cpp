/*
 * Builds the column lists, SQL statements and filled rows behind the note, income and expense,
 * card sales and voucher list reports. A statement function assembles its text from fixed
 * fragments, binds the condition values by name, and appends period and code range conditions
 * through shared helpers. Some reports stop at the statement; the Fill functions also run theirs
 * and copy the result by column position into a ReportRowStore, because a state word, a split
 * amount or a running balance has to be worked out row by row. CardDetailTotals works on rows
 * already in the store and relies on the card order that CardDetailStatement sets up.
 */
#include "reports/books/LedgerRules.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/DeletedRows.h"
#include "data/SettlementKinds.h"
#include "reports/books/BookRules.h"
#include "reports/books/ReceivePayEtcRules.h"
#include "reports/common/ReportQuery.h"

#include <iterator>

namespace {

// Both ends of the period are included. The column name is spliced into the SQL text, so it must
// be a literal from this code, while the dates are bound. The parameter names are fixed, so a
// statement can carry one such period.
void addPeriod(TSQLStatement& sql, const char* column, const QDate& from, const QDate& to)
{
    sql.Add(QStringLiteral("and (%1 >= :datefrom: and %1 <= :dateto:)").arg(QLatin1String(column)))
        .SetString("datefrom", DateToYmdStr(from))
        .SetString("dateto", DateToYmdStr(to));
}

// The bounds compare partner codes (aliases), not ids. The prefix "bp" is handed to AddCodeRange,
// and the alias column must belong to a busipart join already present in the statement.
void addPartnerRange(TSQLStatement& sql, const char* column, const TBoundRange<TBusiPartRecord>& partners)
{
    AddCodeRange(sql, QLatin1String(column), QStringLiteral("bp"), partners.From.PKId, partners.From.Alias,
                 partners.To.PKId, partners.To.Alias);
}

} // namespace

// The order of this list is a contract with the enum in FillNoteDue, which addresses columns by
// position. Insert or move a column in both places together.
std::vector<ReportColumn> NoteRegisterColumns()
{
    return {TextColumn("transactdate", 10), IntegerColumn("transactid"), IntegerColumn("noteid"),
            TextColumn("notenumber"),       MoneyColumn("amount"),       TextColumn("paydate", 10),
            TextColumn("receivefrom"),      TextColumn("transferto"),    TextColumn("busipartname"),
            TextColumn("publisher"),        TextColumn("payer"),         TextColumn("status")};
}

// The inner join on payment drops notes without a received or issued line. The stored flag is
// reduced to 0 or 1 before it is compared with the bound value, so any nonzero selfpublished
// counts as self-published, and a null one matches neither choice.
TSQLStatement NoteDetailStatement(const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                                  const TBoundRange<TBusiPartRecord>& partners)
{
    // Only the note lines join: a bank or card line whose reference id happens to equal a note's
    // id is no line of that note.
    TSQLStatement sql;
    sql.Add("select b.transactdate as transactdate, b.transactid as transactid, a.pkid as noteid,")
        .Add("  a.notenumber as notenumber, a.amount as amount, a.paydate as paydate,")
        .Add("  a.receivefrom as receivefrom, a.transferto as transferto")
        .Add("from [note] a")
        .Add("  inner join payment b on a.pkid=b.refid and b.transacttype in (:received:, :issued:)")
        .Add("  left join busipart c on a.receivefromid=c.pkid")
        .Add("  left join busipart d on a.transfertoid=d.pkid")
        .Add("where (a.selfpublished <> 0) = :self:")
        .SetInt64("received", kNoteReceived)
        .SetInt64("issued", kNoteIssued)
        .SetInt64("self", selfPublished ? 1 : 0);
    addPeriod(sql, "b.transactdate", dateFrom, dateTo);
    if (!partners.Open()) {
        // One side of the note inside the whole range: a note from A endorsed to C is not B's.
        auto side = [&](const QString& t) {
            // At least one bound must have a positive PKId here: with none the list stays empty
            // and the condition would end in a bare "and". For a range from B to D the text
            // becomes (c.pkid is not null and c.alias >= :bp_from: and c.alias <= :bp_to:), then
            // the same for d.
            QStringList parts;
            if (partners.From.PKId > 0)
                parts << QStringLiteral("%1.alias >= :bp_from:").arg(t);
            if (partners.To.PKId > 0)
                parts << QStringLiteral("%1.alias <= :bp_to:").arg(t);
            return QStringLiteral("(%1.pkid is not null and %2)").arg(t, parts.join(QStringLiteral(" and ")));
        };
        sql.Add(QStringLiteral("and (%1 or %2)").arg(side(QStringLiteral("c")), side(QStringLiteral("d"))));
        // Both sides of the "or" use the same parameter names, so one binding serves them both. A
        // bound is set under the same test that put its name into the text, which keeps text and
        // parameters in step.
        if (partners.From.PKId > 0)
            sql.SetString("bp_from", partners.From.Alias);
        if (partners.To.PKId > 0)
            sql.SetString("bp_to", partners.To.Alias);
    }
    sql.Add("order by b.transactdate, b.transactid");
    return sql;
}

// The order of the tests decides, because several flags can be set at once. A note that is both
// cleared and discounted reads "상환", since cleared is asked first.
QString NoteStateWord(bool expired, bool cleared, bool dishonored, bool discounted, bool selfPublished, bool owned)
{
    // Until the note is expired, the other flags have no say.
    if (!expired)
        return QStringLiteral("미결");
    if (cleared)
        return QStringLiteral("상환");
    if (dishonored)
        return QStringLiteral("부도");
    if (discounted)
        return QStringLiteral("할인");
    // Reached by an expired note that is neither cleared, dishonored nor discounted. If it is
    // self-published or still owned it stays "미결"; with both flags false, it has been passed on
    // and falls through to "양도".
    if (selfPublished || owned)
        return QStringLiteral("미결");
    return QStringLiteral("양도");
}

// Starts from the note rather than from its payment line, so the period tests the maturity date
// and a note without a line can still appear. The kind test sits in the join condition for that
// reason: moved to the where clause, it would remove those notes.
TSQLStatement NoteDueStatement(const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                               const TBoundRange<TBusiPartRecord>& partners)
{
    TSQLStatement sql;
    // FillNoteDue reads this select list by position, 0 for paydate up to 13 for discounted, so a
    // change here must be carried over there. The transactlog join supplies t.busipartname for the
    // partner name expression.
    sql.Add(QStringLiteral("select a.paydate, a.pkid, a.notenumber, a.amount, %1, b.transactdate, a.publisher, a.payer,")
                .arg(StoredNameWhereGone("c", "shortname", "t.busipartname")))
        .Add("  a.owned, a.selfpublished, a.expired, a.cleared, a.dishonored, a.discounted")
        .Add("from [note] a")
        .Add("  left join payment b on a.pkid=b.refid and b.transacttype in (:received:, :issued:)")
        .Add("  left join busipart c on b.busipartid=c.pkid")
        .Add("  left join transactlog t on t.pkid=b.transactid")
        .Add("where (a.selfpublished <> 0) = :self:")
        .SetInt64("received", kNoteReceived)
        .SetInt64("issued", kNoteIssued)
        .SetInt64("self", selfPublished ? 1 : 0);
    addPeriod(sql, "a.paydate", dateFrom, dateTo);
    addPartnerRange(sql, "c.alias", partners);
    sql.Add("order by a.paydate, a.pkid");
    return sql;
}

// Goes through a fill instead of a bare statement because the state word is derived from six flags
// of the note. The voucher number, receivefrom and transferto columns are left unset.
void FillNoteDue(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo, bool selfPublished,
                 const TBoundRange<TBusiPartRecord>& partners)
{
    // Positions in NoteRegisterColumns, not in the result set; the numbers passed to the ds calls
    // below follow the select list of NoteDueStatement.
    enum { cDate, cId, cNote, cNumber, cAmount, cPayDate, cFrom, cTo, cPartner, cPublisher, cPayer, cStatus };
    const TSQLStatement sql = NoteDueStatement(dateFrom, dateTo, selfPublished, partners);
    DataSet ds = OpenDataSet(sql);
    for (; !ds.Eof(); ds.Next()) {
        const int row = store.AppendRow();
        store.SetText(row, cPayDate, ds.AsString(0));
        store.SetInt(row, cNote, ds.AsInt64(1));
        store.SetText(row, cNumber, ds.AsString(2));
        store.SetMoney(row, cAmount, ds.AsMoney(3));
        store.SetText(row, cPartner, ds.AsString(4));
        store.SetText(row, cDate, ds.AsString(5));
        store.SetText(row, cPublisher, ds.AsString(6));
        store.SetText(row, cPayer, ds.AsString(7));
        // The flags are passed in the parameter order of NoteStateWord, which differs from the
        // select order: selfpublished (9) goes before owned (8). All six are plain bools, so a
        // swap would compile and give wrong words.
        store.SetText(row, cStatus, NoteStateWord(ds.AsBool(10), ds.AsBool(11), ds.AsBool(12), ds.AsBool(13),
                                                  ds.AsBool(9), ds.AsBool(8)));
    }
}

std::vector<ReportColumn> NotesPerPartnerColumns()
{
    return {IntegerColumn("busipartid"),   TextColumn("busipartalias"), TextColumn("busipartname"),
            IntegerColumn("noteid"),       TextColumn("paydate", 10),   TextColumn("notenumber"),
            MoneyColumn("amount"),         TextColumn("receivedate", 10), TextColumn("publisher"),
            TextColumn("transferdate", 10), TextColumn("transferto"),   TextColumn("transactdate", 10),
            TextColumn("payer")};
}

// One row per payment line of the given kind. The period tests the date of that line, not the
// maturity of the note.
TSQLStatement NotesPerPartnerStatement(int kind, const QDate& dateFrom, const QDate& dateTo,
                                       const TBoundRange<TBusiPartRecord>& partners)
{
    TSQLStatement sql;
    // The line's date is selected twice, as receivedate and as transactdate, because the received
    // and issued reports show it under different column names. The transactlog join is needed for
    // t.busipartname in the name expression.
    sql.Add(QStringLiteral("select a.busipartid as busipartid, b.alias as busipartalias, %1 as busipartname,")
                .arg(StoredNameWhereGone("b", "shortname", "t.busipartname")))
        .Add("  a.refid as noteid, c.paydate as paydate, c.notenumber as notenumber, c.amount as amount,")
        .Add("  a.transactdate as receivedate, a.transactdate as transactdate, c.publisher as publisher,")
        .Add("  c.transferdate as transferdate, c.transferto as transferto, c.payer as payer")
        .Add("from payment a")
        .Add("  left join busipart b on a.busipartid=b.pkid")
        .Add("  left join [note] c on a.refid=c.pkid")
        .Add("  left join transactlog t on t.pkid=a.transactid")
        .Add("where a.transacttype=:kind:")
        .SetInt64("kind", kind);
    addPeriod(sql, "a.transactdate", dateFrom, dateTo);
    addPartnerRange(sql, "b.alias", partners);
    // Sorting by partner code first keeps a partner's notes together, then by maturity; the
    // payment id fixes the order of notes due on the same day.
    sql.Add("order by b.alias, c.paydate, a.pkid");
    return sql;
}

// FillInoutDetail writes by position into this list, so its enum must follow the order here.
std::vector<ReportColumn> InoutDetailColumns()
{
    return {TextColumn("TransactDate", 10).Shown("날짜"),
            IntegerColumn("TransactId").Shown("전표번호"),
            IntegerColumn("InoutAccountId"),
            TextColumn("GroupName").Shown("그룹명", 128),
            TextColumn("Name").Shown("항목명", 128),
            TextColumn("RefName").Shown("관련항목명", 128),
            MoneyColumn("Expense").Shown("비용"),
            MoneyColumn("Income").Shown("수익"),
            TextColumn("Remark").Shown("적요")};
}

namespace {

// Shared by the detail and the summary so that both select the same accounts. The table argument
// is the alias of inoutaccount in the calling statement, "b" in the detail and "a" in the summary,
// and is spliced in as text.
void addAccountConditions(TSQLStatement& sql, const char* table, int accountKind, const QString& group,
                          const TBoundRange<TInOutAccount>& accounts)
{
    const QString t = QLatin1String(table);
    // The kind is tested even when no group or account range is given. In the detail this also
    // removes lines whose account is gone, since the left join leaves acct null and null equals
    // nothing.
    sql.Add(QStringLiteral("and (%1.acct = :acct:)").arg(t)).SetInt64("acct", accountKind);
    // An empty group means no restriction, so accounts without a group name cannot be asked for by
    // passing an empty text.
    if (!group.isEmpty())
        sql.Add(QStringLiteral("and (%1.groupname = :group:)").arg(t)).SetString("group", group);
    AddCodeRange(sql, t + QStringLiteral(".alias"), QStringLiteral("account"), accounts.From.PKId,
                 accounts.From.Alias, accounts.To.PKId, accounts.To.Alias);
}

} // namespace

// The clause "where (0=0)" is always true and lets every later condition start with "and",
// whichever of them are added. FillInoutDetail depends on the positions in the select list.
TSQLStatement InoutDetailStatement(const QDate& dateFrom, const QDate& dateTo, int accountKind, const QString& group,
                                   const TBoundRange<TInOutAccount>& accounts, const TBoundRange<TTaggedBound>& related)
{
    // The related party is the voucher line's own: one row per income or expense line.
    TSQLStatement sql;
    sql.Add("select a.transactid, a.transactdate, a.inoutaccountid, b.groupname, b.name, b.acct, a.refname,")
        .Add("  a.amount, c.remark")
        .Add("from inout a")
        .Add("  left join inoutaccount b on a.inoutaccountid=b.pkid")
        .Add("  left join transactlog c on a.transactid=c.pkid")
        .Add("where (0=0)");
    addPeriod(sql, "a.transactdate", dateFrom, dateTo);
    addAccountConditions(sql, "b", accountKind, group, accounts);
    if (!related.Open()) {
        // The voucher's related party as its journal row keeps it; a voucher with two such rows
        // is still listed once.
        sql.Add("and exists (select 1 from receivepay2 d where d.transactid=a.transactid and d.acctype=0");
        // The related conditions must land inside the open subquery and carry the "d." prefix, so
        // they come before the closing parenthesis is added. Using exists instead of a join keeps
        // one row per inout line, which a sum over the rows depends on.
        AddRelatedRange(sql, QStringLiteral("d."), related.From, related.To, true);
        sql.Add(")");
    }
    sql.Add("order by a.transactdate, a.transactid, a.pkid");
    return sql;
}

// Splits the single amount of a line into an expense and an income column by the kind of its
// account.
void FillInoutDetail(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo, int accountKind,
                     const QString& group, const TBoundRange<TInOutAccount>& accounts,
                     const TBoundRange<TTaggedBound>& related)
{
    enum { cDate, cId, cAccount, cGroup, cName, cRef, cExpense, cIncome, cRemark };
    const TSQLStatement sql = InoutDetailStatement(dateFrom, dateTo, accountKind, group, accounts, related);
    DataSet ds = OpenDataSet(sql);
    for (; !ds.Eof(); ds.Next()) {
        const int row = store.AppendRow();
        store.SetInt(row, cId, ds.AsInt64(0));
        store.SetText(row, cDate, ds.AsString(1));
        store.SetInt(row, cAccount, ds.AsInt64(2));
        store.SetText(row, cGroup, ds.AsString(3));
        store.SetText(row, cName, ds.AsString(4));
        store.SetText(row, cRef, ds.AsString(6));
        // An amount of 300 on an account of kind 5 gives Expense 300 and Income 0. Any other kind
        // goes to Income, and the opposite column gets an explicit zero.
        const bool expense = ds.AsInteger(5) == kExpenseKind;
        store.SetMoney(row, expense ? cExpense : cIncome, ds.AsMoney(7));
        store.SetMoney(row, expense ? cIncome : cExpense, Money());
        store.SetText(row, cRemark, ds.AsString(8));
    }
}

std::vector<ReportColumn> InoutSummaryColumns()
{
    return {IntegerColumn("PKID"), TextColumn("alias", 10).Shown("코드"), TextColumn("groupname").Shown("그룹명", 128),
            TextColumn("Name").Shown("항목명", 128), MoneyColumn("Amount").Shown("합계금액")};
}

// The inner join leaves out accounts without lines in the period. The period tests the line's
// date, as in the detail, so with equal conditions a sum here matches the detail lines of that
// account.
TSQLStatement InoutSummaryStatement(const QDate& dateFrom, const QDate& dateTo, int accountKind, const QString& group,
                                    const TBoundRange<TInOutAccount>& accounts)
{
    TSQLStatement sql;
    sql.Add("select a.pkid, a.alias, a.groupname, a.name, sum(b.amount) as amount")
        .Add("from inoutaccount a")
        .Add("  inner join inout b on a.pkid=b.inoutaccountid")
        .Add("where (0=0)");
    addPeriod(sql, "b.transactdate", dateFrom, dateTo);
    addAccountConditions(sql, "a", accountKind, group, accounts);
    // Grouping includes the id, so two accounts with the same code and name stay separate.
    // Rounding to four places before the zero test hides accounts that cancel out: lines of 100
    // and -100 disappear, and so does a remainder of 0.00004.
    sql.Add("group by a.pkid, a.alias, a.groupname, a.name")
        .Add("having round(sum(b.amount), 4) <> 0")
        .Add("order by a.alias, a.groupname, a.name, a.pkid");
    return sql;
}

// FillCardDetail writes by position into this list, while CardDetailTotals finds its columns by
// name. Renaming cardid, dr, cr or description therefore affects the totals, and reordering
// affects the fill.
std::vector<ReportColumn> CardDetailColumns()
{
    return {TextColumn("TransactDate", 10).Shown("일자"),
            IntegerColumn("cardid"),
            TextColumn("cardalias"),
            TextColumn("CardName").Shown("카드명"),
            MoneyColumn("dr").Shown("매출/수금액", 128),
            MoneyColumn("cr").Shown("카드사 결제액/수수료", 128),
            MoneyColumn("bal").Shown("카드사 미결제잔액", 128),
            TextColumn("Description").Shown("적요", 128),
            IntegerColumn("TransactId").Hidden("전표번호")};
}

// Reads the journal rows booked on the card receivable account, where refid is the card.
TSQLStatement CardDetailStatement(const QDate& dateFrom, const QDate& dateTo, const TBoundRange<TCreditCardRecord>& cards)
{
    TSQLStatement sql;
    sql.Add("select a.transactdate, b.pkid, b.alias, b.name, a.dr, a.cr, a.description, a.transactid")
        .Add("from receivepay2 a")
        .Add("  left join creditcard b on a.refid=b.pkid")
        .Add("where (a.accname=:acc:)")
        .SetString("acc", kAccCardReceivable);
    addPeriod(sql, "a.transactdate", dateFrom, dateTo);
    AddCodeRange(sql, QStringLiteral("b.alias"), QStringLiteral("card"), cards.From.PKId, cards.From.Alias,
                 cards.To.PKId, cards.To.Alias);
    // The lines of a card must be adjacent and in date order, because FillCardDetail starts a new
    // balance whenever the card changes. The id after the alias keeps two cards with the same code
    // from interleaving.
    sql.Add("order by b.alias, b.pkid, a.transactdate, a.transactid");
    return sql;
}

// A card appears through its movements: one without a line in the period gets no brought forward
// row either, even if it has an open balance.
void FillCardDetail(ReportRowStore& store, const QDate& dateFrom, const QDate& dateTo,
                    const TBoundRange<TCreditCardRecord>& cards)
{
    enum { cDate, cCard, cAlias, cName, cDr, cCr, cBal, cDescription, cId };
    const TSQLStatement sql = CardDetailStatement(dateFrom, dateTo, cards);
    DataSet ds = OpenDataSet(sql);
    const QString from = DateToYmdStr(dateFrom);
    int64_t previousCard = 0;
    // Needed besides previousCard because the first line may itself carry a card id of 0, which
    // would otherwise look like no change and lose its opening row.
    bool first = true;
    Money balance;
    for (; !ds.Eof(); ds.Next()) {
        const int64_t card = ds.AsInt64(1);
        if (first || card != previousCard) {
            // Asks for the opening balance once per card, not per line, and replaces the previous
            // card's running balance.
            balance = TdmBLL::GetCardReceivableBefore(card, dateFrom);
            const int bf = store.AppendRow(ReportRowKind::BroughtForward);
            // The brought forward row belongs to no voucher, so it gets -1 where the movements
            // carry their voucher number.
            store.SetInt(bf, cId, -1);
            store.SetText(bf, cDate, from);
            store.SetInt(bf, cCard, card);
            store.SetText(bf, cAlias, ds.AsString(2));
            store.SetText(bf, cName, ds.AsString(3));
            store.SetMoney(bf, cBal, balance);
            store.SetText(bf, cDescription, kCardBroughtForward);
            previousCard = card;
            first = false;
        }
        const int row = store.AppendRow();
        const Money dr = ds.AsMoney(4), cr = ds.AsMoney(5);
        // Debits raise what the card company still owes and credits lower it. From an opening
        // 1000, a sale of 500 gives 1500, a sale of 100 with a fee of 3 gives 1597, and a
        // settlement of 400 gives 1197.
        balance = balance + dr - cr;
        store.SetText(row, cDate, ds.AsString(0));
        store.SetInt(row, cCard, card);
        store.SetText(row, cAlias, ds.AsString(2));
        store.SetText(row, cName, ds.AsString(3));
        store.SetMoney(row, cDr, dr);
        store.SetMoney(row, cCr, cr);
        store.SetMoney(row, cBal, balance);
        store.SetText(row, cDescription, ds.AsString(6));
        store.SetInt(row, cId, ds.AsInt64(7));
    }
}

// Appends the total rows to the store and returns the display order, in which they stand between
// the given rows. The rows must arrive grouped by card: a card that comes back later would get a
// second set of totals. An empty input gives an empty order, without cumulative rows.
std::vector<uint32_t> CardDetailTotals(ReportRowStore& store, const std::vector<uint32_t>& rows, bool cardTotals,
                                       bool grandTotals)
{
    const int cCard = store.FieldIndex(QStringLiteral("cardid")), cDr = store.FieldIndex(QStringLiteral("dr")),
              cCr = store.FieldIndex(QStringLiteral("cr")), cLabel = store.FieldIndex(QStringLiteral("description"));
    struct Sums
    {
        Money sales, settlements, fees;
    } card, all;
    std::vector<uint32_t> order;
    if (rows.empty())
        return order;
    // Only an estimate: the 6 covers the three totals of one card and the three cumulative rows,
    // the quarter allows for more cards. The vector grows if that is not enough.
    order.reserve(rows.size() + rows.size() / 4 + 6);
    // The new row sits at the end of the store; its place in the report comes solely from the
    // position at which its index is pushed into the order.
    auto insert = [&](ReportRowKind kind, int column, Money value, const char16_t* label) {
        const int row = store.AppendRow(kind);
        store.SetMoney(row, column, value);
        store.SetText(row, cLabel, QStringView(label));
        order.push_back(uint32_t(row));
    };
    // The sums are reset even when no card totals are wanted, so the next card starts from zero in
    // either case.
    auto closeCard = [&] {
        if (cardTotals) {
            insert(ReportRowKind::GroupTotal, cDr, card.sales, u"(매출/수금 합계)");
            insert(ReportRowKind::GroupTotal, cCr, card.settlements, u"(결제액 합계)");
            insert(ReportRowKind::GroupTotal, cCr, card.fees, u"(수수료 합계)");
        }
        card = {};
    };
    bool started = false;
    int64_t previous = 0;
    for (uint32_t r : rows) {
        const int row = int(r);
        const int64_t id = store.Int(row, cCard);
        // The test on started stops a totals block from being written before the first row,
        // whatever its card id is.
        if (started && id != previous)
            closeCard();
        started = true;
        previous = id;
        order.push_back(r);
        // A brought forward row keeps its place in the order and can open a new card, but its
        // balance is no movement of the period and must not enter the sums.
        if (store.Kind(row) != ReportRowKind::Data)
            continue;
        const Money dr = store.GetMoney(row, cDr), cr = store.GetMoney(row, cCr);
        card.sales += dr;
        all.sales += dr;
        // With lines of 500/0, 100/3 and 0/400 (debit/credit), sales come to 600, fees to 3 and
        // settlements to 400. The credit of 3 is a fee because its line also has a debit.
        if (cr.sign() > 0) {
            Money& into = dr.sign() > 0 ? card.fees : card.settlements;
            into += cr;
            (dr.sign() > 0 ? all.fees : all.settlements) += cr;
        }
    }
    // The loop closes a card when the next one begins, so the last card has to be closed here,
    // before the cumulative rows.
    closeCard();
    if (grandTotals) {
        insert(ReportRowKind::GrandTotal, cDr, all.sales, u"(매출/수금 누계)");
        insert(ReportRowKind::GrandTotal, cCr, all.settlements, u"(결제액 누계)");
        insert(ReportRowKind::GrandTotal, cCr, all.fees, u"(수수료 누계)");
    }
    return order;
}

std::vector<ReportColumn> VoucherListColumns()
{
    return {IntegerColumn("pkid").Shown("전표번호"),
            TextColumn("entered", 10).Shown("전표일자", 72),
            TextColumn("bpalias").Shown("관련업체코드", 72),
            TextColumn("bpname").Shown("관련업체명", 120),
            TextColumn("inchargealias").Shown("관련사원코드"),
            TextColumn("inchargename").Shown("관련사원명"),
            IntegerColumn("transacttype"),
            TextColumn("trstypename").Shown("거래구분", 110),
            MoneyColumn("amount", NumberFormat::Amount).Shown("금액", 80),
            TextColumn("remark").Shown("메모사항", 280)};
}

// The left joins keep vouchers without a partner, an employee or an inout line. A voucher with
// several inout lines yields as many rows, ordered by the line id at the end.
TSQLStatement VoucherListStatement(const QDate& dateFrom, const QDate& dateTo,
                                   const TBoundRange<TBusiPartRecord>& partners, int kind)
{
    // An income or expense voucher shows its account instead of the kind's name, one row per line.
    TSQLStatement sql;
    // In the remark the CR LF pairs are replaced before single LFs, so a Windows line break
    // becomes one space; the other way round, the CR would stay behind in the text.
    sql.Add(QStringLiteral("select a.pkid, a.entered, b.alias as bpalias, %1 as bpname, c.alias as inchargealias,")
                .arg(StoredNameWhereGone("b", "shortname", "a.busipartname")))
        .Add(QStringLiteral("  %1 as inchargename, a.transacttype,")
                 .arg(StoredNameWhereGone("c", "fullname", "a.inchargename")))
        .Add("  case when a.transacttype=50 then f.name else d.trstypename end as trstypename, a.amount,")
        .Add("  replace(replace(a.remark, char(13, 10), ' '), char(10), ' ') as remark")
        .Add("from transactlog a")
        .Add("  left join busipart b on b.pkid=a.busipartid")
        .Add("  left join employee c on c.pkid=a.inchargeid")
        .Add("  left join trstype d on d.trstype=a.transacttype")
        .Add("  left join inout e on e.transactid=a.pkid")
        .Add("  left join inoutaccount f on f.pkid=e.inoutaccountid")
        .Add("where (1=1)");
    addPeriod(sql, "a.entered", dateFrom, dateTo);
    addPartnerRange(sql, "b.alias", partners);
    // Kind 0, the value for every kind, adds no condition.
    if (kind > 0)
        sql.Add("and (a.transacttype = :kind:)").SetInt64("kind", kind);
    sql.Add("order by a.entered, a.pkid, e.pkid");
    return sql;
}

namespace {

// Runs parallel to VoucherKindChoices: the position in the selector is the index here, so an entry
// must be added to or moved in both lists at once.
const int kVoucherKinds[] = {0, 10, 20, 30, 40, 50, 70};

} // namespace

QStringList VoucherKindChoices()
{
    return {QStringLiteral("모든 거래"),   QStringLiteral("상품판매(매출)"), QStringLiteral("상품구매(매입)"),
            QStringLiteral("외상대 수금"), QStringLiteral("외상대 지급"),    QStringLiteral("기타 입출금"),
            QStringLiteral("조립/생산")};
}

// Choice 5 gives kind 50 and choice 6 gives 70. An index outside the table, such as -1 for no
// selection, gives 0 and thus lists every kind.
int VoucherKindOfChoice(int choice)
{
    return choice >= 0 && choice < int(std::size(kVoucherKinds)) ? kVoucherKinds[choice] : 0;
}
