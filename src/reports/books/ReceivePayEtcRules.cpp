/*
 * Builds the statements for other receivables and payables and turns their results into report
 * rows. The ledger, the summary and the related-item search read the same joined subquery, named
 * `a`, so they agree on an item's current code and name. The ledger adds a separately queried
 * opening balance before each group and carries a running balance through it; the summary starts
 * from zero and shows movements of the period. ReceivePayEtcTotals runs after a fill, on a list of
 * row numbers, and returns that list with total rows put in between.
 */
#include "reports/books/ReceivePayEtcRules.h"

#include "data/Common.h"
#include "data/Dbacc.h"
#include "data/MoneyJournal.h"

#include <algorithm>

namespace {

// The journal rows with the related item's current code and name; a partner, employee or card
// deleted since by the code and name its row stored. A join reads its master only for rows of its
// type.
const char* const kJournalRows =
    "(select r2.transactid, r2.transactdate, r2.accname, r2.reftype, r2.refid, r2.dr, r2.cr, r2.acctype,"
    "   case r2.reftype when 1 then case when bp.pkid is null then r2.refalias else bp.alias end"
    "     when 2 then case when emp.pkid is null then r2.refalias else emp.alias end"
    "     when 3 then case when cc.pkid is null then r2.refalias else cc.alias end when 4 then '' end as refalias,"
    "   case r2.reftype when 1 then case when bp.pkid is null then r2.refname else bp.shortname end"
    "     when 2 then case when emp.pkid is null then r2.refname else emp.fullname end"
    "     when 3 then case when cc.pkid is null then r2.refname else cc.name end when 4 then nt.notenumber end"
    "     as refname"
    " from receivepay2 r2"
    "   left join busipart bp on r2.reftype=1 and bp.pkid=r2.refid"
    "   left join employee emp on r2.reftype=2 and emp.pkid=r2.refid"
    "   left join creditcard cc on r2.reftype=3 and cc.pkid=r2.refid"
    "   left join [note] nt on r2.reftype=4 and nt.pkid=r2.refid) a";

// The period, the group bounds and the related bounds (type|code|name of the current master, or
// of the stored one where it is gone, as the openings count it by its stored code).
void addWhere(TSQLStatement& sql, const TReceivePayEtcCondition& c)
{
    // Both end days belong to the period. ReceivePayEtcOpening uses a strict "<" on the same first
    // day, so a row falls either into the opening or into the period, not both.
    sql.Add("where (a.acctype in (1,2)) and (a.transactdate >= :datefrom: and a.transactdate <= :dateto:)")
        .SetString("datefrom", DateToYmdStr(c.DateFrom))
        .SetString("dateto", DateToYmdStr(c.DateTo));
    // PKId serves as a flag that the bound is set; the comparison is by account name as text.
    if (c.AccFrom.PKId > 0)
        sql.Add("and (a.accname >= :accfrom:)").SetString("accfrom", c.AccFrom.Name);
    if (c.AccTo.PKId > 0)
        sql.Add("and (a.accname <= :accto:)").SetString("accto", c.AccTo.Name);
    AddRelatedRange(sql, QStringLiteral("a."), c.RefFrom, c.RefTo, true);
}

} // namespace

// Compares type, code and optionally name as one joined text, so a range sorts by type first and
// then by code. A partner with code P01 and name Alpha has the key "1|P01|Alpha", or "1|P01"
// without the name. Types are single digits, so their text order is their number order. The
// `prefix` must name the table alias, or be empty when the statement has none.
void AddRelatedRange(TSQLStatement& sql, const QString& prefix, const TTaggedBound& from, const TTaggedBound& to,
                     bool withName)
{
    // In SQL a null part makes the whole key null, and such a row fails either bound. The '' that
    // kJournalRows gives as the code of a note matters for this reason.
    QString column = QStringLiteral("(%1reftype || '|' || %1refalias").arg(prefix);
    if (withName)
        column += QStringLiteral(" || '|' || %1refname").arg(prefix);
    column += u')';
    // Must join the same parts in the same order as `column`, or the two sides no longer compare
    // like with like.
    const auto key = [withName](const TTaggedBound& b) {
        QString k = QString::number(b.Type) + u'|' + b.Alias;
        if (withName)
            k += u'|' + b.Name;
        return k;
    };
    if (from.PKId > 0)
        sql.Add(QStringLiteral("and (%1 >= :reffrom:)").arg(column)).SetString("reffrom", key(from));
    if (to.PKId > 0)
        sql.Add(QStringLiteral("and (%1 <= :refto:)").arg(column)).SetString("refto", key(to));
}

std::vector<ReportColumn> ReceivePayEtcColumns()
{
    // The order must match the enum in FillReceivePayEtc, which writes by position; a column
    // inserted here shifts those after it.
    return {TextColumn("TransactDate", 10).Shown("일자"),
            IntegerColumn("RefType"),
            IntegerColumn("RefId"),
            TextColumn("RefAlias"),
            TextColumn("RefName").Shown("관련항목명", 128),
            MoneyColumn("dr").Shown("채권증가/채무감소", 128),
            MoneyColumn("cr").Shown("채권감소/채무증가", 128),
            MoneyColumn("bal").Shown("잔액", 128),
            IntegerColumn("TransactId").Hidden("전표번호"),
            TextColumn("accname").Shown("계정명", 128),
            TextColumn("name").Shown("입출금항목명", 128),
            TextColumn("remark").Shown("메모", 128)};
}

TSQLStatement ReceivePayEtcStatement(const TReceivePayEtcCondition& c)
{
    TSQLStatement sql;
    // FillReceivePayEtc reads these fields by number, so a new one belongs at the end. The left
    // joins keep journal rows that have no voucher or log entry, such as opening rows with
    // transactid -1, which get the opening remark instead.
    sql.Add("select a.transactdate, a.reftype, a.refid, a.refalias, a.refname, a.dr, a.cr, a.transactid, a.accname,")
        .Add("  c.name, case when a.transactid=-1 then :opening: else d.remark end as remark")
        .Add(QLatin1String("from ") + QLatin1String(kJournalRows))
        .Add("  left join inout b on a.transactid=b.transactid")
        .Add("  left join inoutaccount c on b.inoutaccountid=c.pkid")
        .Add("  left join transactlog d on a.transactid=d.pkid")
        .SetString("opening", kReceivePayEtcOpeningRemark);
    addWhere(sql, c);
    // Groups must arrive in one piece, since the fill starts a new group whenever type or account
    // changes. Date and then voucher number give the running balance its order.
    sql.Add("order by a.reftype, a.accname, a.transactdate, a.transactid");
    return sql;
}

Money ReceivePayEtcOpening(const QString& group, const TReceivePayEtcCondition& c)
{
    TSQLStatement sql;
    // The card groups too: a closing carries their balances as opening rows like every other group's.
    sql.Add("select sum(dr-cr) from receivepay2 where (transactdate < :datefrom:) and (accname = :group:)")
        .SetString("datefrom", DateToYmdStr(c.DateFrom))
        .SetString("group", group);
    // This reads the bare table, without the joins to the masters, so the range goes by the stored
    // code and leaves the name out.
    AddRelatedRange(sql, QString(), c.RefFrom, c.RefTo, false);
    // sum() gives null when no row matches, and the default turns that into a zero opening.
    return QueryCurrencyDef(sql, Money());
}

void FillReceivePayEtc(ReportRowStore& store, const TReceivePayEtcCondition& c)
{
    enum { cDate, cRefType, cRefId, cAlias, cName, cDr, cCr, cBal, cId, cAcc, cAccount, cRemark };
    DataSet ds = OpenDataSet(ReceivePayEtcStatement(c));
    const QString from = DateToYmdStr(c.DateFrom);
    // Needed because the starting values, type 0 and an empty group, could equal those of a real
    // first row, which would then get no opening line.
    bool first = true;
    int64_t refType = 0;
    QString group;
    Money balance;
    for (; !ds.Eof(); ds.Next()) {
        const int64_t type = ds.AsInt64(1);
        const QString acc = ds.AsString(8);
        if (first || type != refType || acc != group) {
            first = false;
            refType = type;
            group = acc;
            // One extra query per group, run while the main result is still being read. A group
            // without rows in the period does not get here, so its earlier balance is not shown.
            balance = ReceivePayEtcOpening(group, c);
            const int bf = store.AppendRow(ReportRowKind::BroughtForward);
            store.SetText(bf, cDate, from);
            store.SetText(bf, cAcc, group);
            store.SetMoney(bf, cBal, balance);
            // An opening row has no related item, so that column is free for the label.
            store.SetText(bf, cName, kReceivePayEtcBroughtForward);
        }
        const Money dr = ds.AsMoney(5), cr = ds.AsMoney(6);
        // Receivables and payables both count as dr less cr, so a payable normally shows as
        // negative. With an opening of 500, a row with dr 200 and cr 50 shows 650.
        balance = balance + dr - cr;
        const int row = store.AppendRow();
        store.SetText(row, cDate, ds.AsString(0));
        store.SetInt(row, cRefType, type);
        store.SetInt(row, cRefId, ds.AsInt64(2));
        store.SetText(row, cAlias, ds.AsString(3));
        store.SetText(row, cName, ds.AsString(4));
        store.SetMoney(row, cDr, dr);
        store.SetMoney(row, cCr, cr);
        store.SetMoney(row, cBal, balance);
        // From here the store is one position ahead of the result, because `bal` has no field in
        // the statement: transactid is field 7 but column 8.
        store.SetInt(row, cId, ds.AsInt64(7));
        store.SetText(row, cAcc, acc);
        store.SetText(row, cAccount, ds.AsString(9));
        store.SetText(row, cRemark, ds.AsString(10));
    }
}

std::vector<ReportColumn> ReceivePayEtcSummaryColumns()
{
    // Matches the enum in FillReceivePayEtcSummary; the first six columns also follow the order of
    // the statement's fields.
    return {TextColumn("AccName").Shown("계정명", 72),      IntegerColumn("RefType"),
            IntegerColumn("RefId"),                          TextColumn("RefName").Shown("관련항목명", 72),
            MoneyColumn("dr").Shown("채권증가/채무감소", 96), MoneyColumn("cr").Shown("채권감소/채무증가", 96),
            MoneyColumn("bal").Shown("잔액", 96)};
}

TSQLStatement ReceivePayEtcSummaryStatement(const TReceivePayEtcCondition& c)
{
    TSQLStatement sql;
    // One row per related item, though rows stored under a gone item's older name differ.
    sql.Add("select a.accname, a.reftype, a.refid, max(a.refname), sum(a.dr) as dr, sum(a.cr) as cr")
        .Add(QLatin1String("from ") + QLatin1String(kJournalRows));
    addWhere(sql, c);
    // Account comes first here, unlike in the ledger, so an account's rows stay together across
    // types, as the balance reset in the fill requires.
    sql.Add("group by a.accname, a.reftype, a.refid").Add("order by a.accname, a.reftype, a.refid");
    return sql;
}

void FillReceivePayEtcSummary(ReportRowStore& store, const TReceivePayEtcCondition& c)
{
    enum { cAcc, cRefType, cRefId, cName, cDr, cCr, cBal };
    DataSet ds = OpenDataSet(ReceivePayEtcSummaryStatement(c));
    bool first = true;
    QString group;
    Money balance;
    for (; !ds.Eof(); ds.Next()) {
        const QString acc = ds.AsString(0);
        // The balance runs on over the items of one account. Items with a net of 100 and 30 show
        // 100 and 130, so the last row holds the account's net movement.
        if (first || acc != group)
            balance = Money();
        first = false;
        group = acc;
        const Money dr = ds.AsMoney(4), cr = ds.AsMoney(5);
        balance = balance + dr - cr;
        const int row = store.AppendRow();
        store.SetText(row, cAcc, acc);
        store.SetInt(row, cRefType, ds.AsInt64(1));
        store.SetInt(row, cRefId, ds.AsInt64(2));
        store.SetText(row, cName, ds.AsString(3));
        store.SetMoney(row, cDr, dr);
        store.SetMoney(row, cCr, cr);
        store.SetMoney(row, cBal, balance);
    }
}

std::vector<uint32_t> ReceivePayEtcTotals(ReportRowStore& store, const std::vector<uint32_t>& rows, bool groupTotals,
                                          bool grandTotals)
{
    // Looked up by name because the ledger and the summary keep these columns at different
    // positions.
    const int cAcc = store.FieldIndex(QStringLiteral("accname")), cDr = store.FieldIndex(QStringLiteral("dr")),
              cCr = store.FieldIndex(QStringLiteral("cr")), cBal = store.FieldIndex(QStringLiteral("bal")),
              cLabel = store.FieldIndex(QStringLiteral("RefName"));
    std::vector<uint32_t> order;
    // An empty report gets no totals, not even a grand total of zero.
    if (rows.empty())
        return order;
    order.reserve(rows.size() + rows.size() / 4 + 2);
    // Tells the two row layouts apart. In the ledger an opening row marks the start of a group,
    // which keeps one account's groups of different types separate; the summary has no such rows,
    // so a change of account name marks it.
    const bool broughtForward = std::any_of(rows.begin(), rows.end(), [&](uint32_t r) {
        return store.Kind(int(r)) == ReportRowKind::BroughtForward;
    });
    Money groupDr, groupCr, allDr, allCr;
    // Appends the total at the end of the store and places it by its position in `order`. Its
    // balance is dr less cr of the data rows, without the opening: after an opening of 500, rows
    // of dr 200 and cr 50 end at 650, but the total shows 150.
    auto insert = [&](ReportRowKind kind, Money dr, Money cr, const QString& label) {
        const int row = store.AppendRow(kind);
        store.SetMoney(row, cDr, dr);
        store.SetMoney(row, cCr, cr);
        store.SetMoney(row, cBal, dr - cr);
        store.SetText(row, cLabel, label);
        order.push_back(uint32_t(row));
    };
    auto closeGroup = [&] {
        if (groupTotals)
            insert(ReportRowKind::GroupTotal, groupDr, groupCr, QStringLiteral("(합계)"));
        // Cleared even when group totals are off, so that a group's sums do not run into the next.
        groupDr = groupCr = Money();
    };
    bool started = false;
    QString group;
    for (uint32_t r : rows) {
        const int row = int(r);
        const bool opens = broughtForward ? store.Kind(row) == ReportRowKind::BroughtForward
                                          : (!started || store.TextView(row, cAcc) != group);
        // The finished group is closed before the new row joins `order`, which puts its total
        // above the next group's first row.
        if (opens && started)
            closeGroup();
        if (opens)
            group = store.Text(row, cAcc);
        started = true;
        order.push_back(r);
        // Opening rows keep their place in the order but are not summed.
        if (store.Kind(row) != ReportRowKind::Data)
            continue;
        const Money dr = store.GetMoney(row, cDr), cr = store.GetMoney(row, cCr);
        groupDr += dr;
        groupCr += cr;
        allDr += dr;
        allCr += cr;
    }
    // The last group has no following row to close it.
    closeGroup();
    // Summed from the data rows themselves, so it holds with group totals switched off.
    if (grandTotals)
        insert(ReportRowKind::GrandTotal, allDr, allCr, QStringLiteral("(누계)"));
    return order;
}

namespace {

// The common start of both searches. It ends inside the where clause, so what callers add must
// begin with "and".
TSQLStatement relatedItems()
{
    TSQLStatement sql;
    // Readers take these fields by number: 0 type, 1 id, 3 code, 4 name. There is no limit on
    // period or account type, so items come from the whole journal. Distinct covers the name too,
    // so a deleted item whose rows stored two names appears twice.
    sql.Add(QStringLiteral("select distinct a.reftype, a.refid, %1 as reftypetext, a.refalias, a.refname")
                .arg(JournalRefTypeWord(sql, QStringLiteral("a.reftype"))))
        .Add(QLatin1String("from ") + QLatin1String(kJournalRows))
        .Add("where (ifnull(a.refalias, '') || ifnull(a.refname, '') <> '')");
    return sql;
}

} // namespace

TSQLStatement ReceivePayEtcRefStatement(const QString& findText)
{
    // The bar between code and name stops a match across the two: with code AB and name CD, "BC"
    // is not found.
    return relatedItems()
        .Add("  and contains(ifnull(a.refalias, '') || '|' || ifnull(a.refname, ''), :find:)")
        .Add("order by a.reftype, a.refalias")
        .SetString("find", findText.toLower());
}

TSQLStatement ReceivePayEtcRefNamed(const QString& text)
{
    // Needs the whole code or the whole name, apart from letter case and outer spaces. Two rows
    // are enough for MatchReceivePayEtcRefBound to tell a single match from an ambiguous one.
    return relatedItems()
        .Add("  and (a.refalias = :text: collate nocase or a.refname = :text: collate nocase)")
        .Add("limit 2")
        .SetString("text", text.trimmed());
}
