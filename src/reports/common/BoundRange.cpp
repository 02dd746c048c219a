/*
 * Supplies, for each kind of master row a condition can be bounded by, the text to show, the read
 * by PKId and the lookup of typed text. The MatchBoundRow overloads all go through matchRow, which
 * finds the id by code or name and then loads the whole record with ReadBoundRow. The names they
 * pass must cover what BoundText shows, or a text the program itself put in an edit would not be
 * found again. A tagged bound has a text only.
 */
#include "reports/common/BoundRange.h"

#include "data/DataSet.h"
#include "data/Dbacc.h"

#include <functional>
#include <initializer_list>

QString BoundText(const TBusiPartRecord& partner)
{
    return partner.ShortName;
}

// Both separators stay even when a part is empty: item Pen alone gives "Pen, , ".
QString BoundText(const TItemRecord& item)
{
    return item.ItemName + QStringLiteral(", ") + item.SubItemName + QStringLiteral(", ") + item.ShortName;
}

QString BoundText(const TEmployee& employee)
{
    return employee.FullName;
}

QString BoundText(const TBankbookRecord& account)
{
    return account.BankName + QStringLiteral(", ") + account.AccountNumber;
}

QString BoundText(const TInOutAccount& account)
{
    return account.Name;
}

QString BoundText(const TCreditCardRecord& card)
{
    return card.Name;
}

QString BoundText(const TTaggedBound& bound)
{
    return bound.Name;
}

bool ReadBoundRow(TBusiPartRecord& row)
{
    return TdmBLL::GetBusiPartRecord(row);
}

bool ReadBoundRow(TItemRecord& row)
{
    return TdmBLL::GetItemRecord(row);
}

bool ReadBoundRow(TEmployee& row)
{
    return TdmBLL::GetEmployeeRecord(row);
}

bool ReadBoundRow(TBankbookRecord& row)
{
    return TdmBLL::GetBankbookRecord(row);
}

bool ReadBoundRow(TInOutAccount& row)
{
    return TdmBLL::GetInOutAccountRecord(row);
}

bool ReadBoundRow(TCreditCardRecord& row)
{
    return TdmBLL::GetCreditCardRecord(row);
}

namespace {

// The rows of the table whose code, or one of the names given (SQL over its columns), is the text;
// a name's blanks around it are dropped as the text's are (an item without a detail shows "name, spec, ").
// `narrow` adds conditions of its own ("and (...)") where only some of the table's rows are offered.
template <class Record>
int matchRow(const QString& text, const char* table, std::initializer_list<const char*> names, Record& row,
             const std::function<void(TSQLStatement&)>& narrow = {})
{
    const QString wanted = text.trimmed();
    // Blank text names no row; without this return it would match rows whose code or name is
    // empty.
    if (wanted.isEmpty())
        return 0;
    // The outer parentheses hold the "or" tests together, so that what `narrow` adds with "and"
    // applies to all of them and not just to the last. Table and name expressions go into the SQL
    // as they are and must stay constants of the program; the typed text is bound.
    TSQLStatement sql(QStringLiteral("select pkid from %1 where ((alias = :text: collate nocase)").arg(QLatin1String(table)));
    for (const char* name : names)
        sql.Add(QStringLiteral("or (trim(%1) = :text: collate nocase)").arg(QLatin1String(name)));
    sql.Add(")");
    if (narrow)
        narrow(sql);
    // Two rows are enough to tell a single match from an ambiguous one.
    sql.Add("limit 2").SetString("text", wanted);
    Record found;
    int count = 0;
    for (DataSet rows = OpenDataSet(sql); !rows.Eof(); rows.Next())
        if (++count == 1)
            found.PKId = rows.AsInt64(0);
    // With none or several, the caller's row stays untouched.
    if (count != 1)
        return count;
    // Deleted between the two reads: none has it now.
    if (!ReadBoundRow(found))
        return 0;
    row = found;
    return 1;
}

} // namespace

int MatchBoundRow(const QString& text, TBusiPartRecord& row)
{
    return matchRow(text, "busipart", {"shortname"}, row);
}

int MatchBoundRow(const QString& text, TItemRecord& row)
{
    // An item is found by its own name or by its full shown text. For Pen alone the SQL builds
    // "Pen, , " and trims it to "Pen, ,", which is also what trimming the shown text gives. ifnull
    // keeps one null part from making the whole text null. Two items sharing the name Pen count as
    // 2, so the name alone does not choose between them.
    return matchRow(text, "item",
                    {"itemname",
                     "ifnull(itemname, '') || ', ' || ifnull(subitemname, '') || ', ' || ifnull(shortname, '')"},
                    row);
}

int MatchBoundRow(const QString& text, TEmployee& row)
{
    return matchRow(text, "employee", {"fullname"}, row);
}

int MatchBoundRow(const QString& text, TBankbookRecord& row)
{
    return matchRow(text, "bankbook", {"accountnumber", "ifnull(bankname, '') || ', ' || ifnull(accountnumber, '')"},
                    row);
}

int MatchBoundRow(const QString& text, TInOutAccount& row)
{
    return matchRow(text, "inoutaccount", {"name"}, row);
}

int MatchBoundRow(const QString& text, TInOutAccount& row, int kind, const QString& group)
{
    // The kind is always tested, the group only when one is given, so an empty group searches all
    // groups of that kind.
    return matchRow(text, "inoutaccount", {"name"}, row, [&](TSQLStatement& sql) {
        sql.Add("and (acct = :acct:)").SetInt64("acct", kind);
        if (!group.isEmpty())
            sql.Add("and (groupname = :group:)").SetString("group", group);
    });
}

int MatchBoundRow(const QString& text, TCreditCardRecord& row)
{
    return matchRow(text, "creditcard", {"name"}, row);
}

QString PeriodText(const QString& from, const QString& to)
{
    return QStringLiteral("%1  부터  %2  까지").arg(from, to);
}

// An invalid date turns into an empty string, which leaves its side of the text blank.
QString PeriodText(const QDate& from, const QDate& to)
{
    return PeriodText(from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")));
}
