/*
 * Finds one master row by filter and find text and returns it as a record or an id. A filter text
 * is parsed once into conditions; PickerQuery turns these and the find text into one SQL
 * statement, with values bound as parameters. Unless the caller wants the list shown regardless, a
 * probe limited to two rows runs first: no row ends the call, a single row is the answer, and two
 * rows lead to the dialog. Open() must have loaded the rows before the dialog or the grid reads
 * them. The record readers turn a database row into the caller's struct.
 */
#include "masters/Pickers.h"

#include "data/Errors.h"
#include "data/Schema.h"
#include "masters/PickerWindows.h"

#include <QApplication>

#include <algorithm>

namespace {

// Search texts: the find text is looked for, without case, anywhere in these columns joined
// by "|".
const QString kBusiPartSearch = QStringLiteral(
    "ifnull(alias,'') || '|' || ifnull(shortname,'') || '|' || ifnull(phonenumber,'') || '|' || ifnull(ownername,'')");
// A NULL code or name would hide the employee from every search, "전체보기" included.
const QString kEmployeeSearch = QStringLiteral("ifnull(alias,'') || '|' || ifnull(fullname,'')");
// The "|" between columns keeps a match from running from one column into the next: alias "1" and
// bank name "23" give "1|23|", which does not contain "12".
const QString kBankbookSearch =
    QStringLiteral("ifnull(alias,'') || '|' || ifnull(bankname,'') || '|' || ifnull(accountnumber,'')");
const QString kCreditCardSearch = QStringLiteral("ifnull(alias,'') || '|' || ifnull(name,'')");
const QString kInOutAccountSearch =
    QStringLiteral("ifnull(alias,'') || '|' || ifnull(groupname,'') || '|' || ifnull(name,'')");
const QString kInOutGroupSearch = QStringLiteral("ifnull(groupname,'')");
const QString kNoteSearch = QStringLiteral("ifnull(notenumber,'')");
// The barcode is searched although the item grid has no column for it, so a row can match on text
// the user does not see in the list.
const QString kItemSearch = QStringLiteral(
    "ifnull(alias,'') || '|' || ifnull(itemname,'') || '|' || ifnull(subitemname,'') || '|' || "
    "ifnull(shortname,'') || '|' || ifnull(barcode,'')");

// One piece of a filter text. Bad marks input the grammar has no use for, so that parse() fails on
// it; End closes the list and keeps the parser's look at the current token in range.
struct Token
{
    enum Kind { Ident, Number, String, Op, Open, Close, End, Bad } kind;
    QString text;
};

// Splits a filter text into tokens, always ending with End. It does not report errors itself: an
// odd character, an unclosed string or an unsupported operator becomes a Bad token, which parse()
// matches nowhere and so rejects the whole filter.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == u'_') {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            // Identifiers are lowered here, so parse() can compare keywords and "pkid" directly
            // and "PartnerRoll" is stored as "partnerroll". String literals keep their case, since
            // they are compared with data.
            out.push_back({Token::Ident, s.mid(i, j - i).toLower()});
            i = j;
        } else if (c.isDigit() || (c == u'-' && i + 1 < n && s[i + 1].isDigit())) {
            // The scan starts one past the first character because that may be the minus sign. A
            // minus counts as a sign only with a digit right after it; there is no subtraction in
            // this grammar.
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (c == u'\'' || c == u'"') {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the string, as in SQL: 'it''s'
                    // yields it's. Only a quote that is not doubled ends the literal.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            out.push_back({closed ? Token::String : Token::Bad, text});
            i = j;
        } else if (c == u'(') {
            out.push_back({Token::Open, QStringLiteral("(")});
            ++i;
        } else if (c == u')') {
            out.push_back({Token::Close, QStringLiteral(")")});
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            QString op(c);
            // Takes the longest operator: "<=", ">=", "<>", "!=" and "==" are read as two
            // characters, so "<>" does not fall apart into "<" and ">".
            if (i + 1 < n && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>')))
                op += s[i + 1];
            i += op.size();
            // Both spellings of "not equal" become "<>", leaving one form for the SQL.
            if (op == QStringLiteral("!="))
                op = QStringLiteral("<>");
            if (op == QStringLiteral("!") || op == QStringLiteral("=="))
                out.push_back({Token::Bad, op});
            else
                out.push_back({Token::Op, op});
        } else {
            out.push_back({Token::Bad, QString(c)});
            ++i;
        }
    }
    out.push_back({Token::End, QString()});
    return out;
}

// A filter runs on every key of a barcode box: its columns are checked against the schema
// without copying the table's column names.
bool tableHasColumn(const TableDef* def, const QString& column)
{
    // A table missing from the schema has no columns, so a null def gives false and the filter is
    // refused. Case is ignored because the tokenizer has lowered the filter's column names while
    // the schema may spell them otherwise.
    return def && std::any_of(def->columns.begin(), def->columns.end(), [&](const ColumnDef& c) {
               return c.name.compare(column, Qt::CaseInsensitive) == 0;
           });
}

// Accounts and account groups read the same table; a group is only a grouping of its rows, made in
// PickerQuery::statement.
QString pickerTable(PickerKind kind)
{
    switch (kind) {
    case PickerKind::BusiPart: return QStringLiteral("busipart");
    case PickerKind::Employee: return QStringLiteral("employee");
    case PickerKind::Item: return QStringLiteral("item");
    case PickerKind::Bankbook: return QStringLiteral("bankbook");
    case PickerKind::CreditCard: return QStringLiteral("creditcard");
    case PickerKind::InOutAccount:
    case PickerKind::InOutGroup: return QStringLiteral("inoutaccount");
    case PickerKind::Note: return QStringLiteral("note");
    }
    return {};
}

// The three readers below give an empty or zero value for a column the row does not carry, so one
// record reader can serve statements with different column lists.
QString str(const DataSet& ds, const char* name)
{
    const QString n = QString::fromLatin1(name);
    return ds.HasField(n) ? ds.AsString(n) : QString();
}

Money money(const DataSet& ds, const char* name)
{
    const QString n = QString::fromLatin1(name);
    return ds.HasField(n) && !ds.IsNull(n) ? ds.AsMoney(n) : Money();
}

int64_t integer(const DataSet& ds, const char* name)
{
    const QString n = QString::fromLatin1(name);
    return ds.HasField(n) && !ds.IsNull(n) ? ds.AsInt64(n) : 0;
}

// A picker may be opened from within a modal dialog, so that dialog is preferred as parent over
// the active window. With neither, the result is null and the picker has no parent.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The one function object shared by SetPickerStandIn and chooseInDialog. While it is set it
// answers in place of the dialog; setting an empty one brings the dialog back.
PickerStandIn& standIn()
{
    static PickerStandIn f;
    return f;
}

// The id the user chose in the dialog over the rows (0: cancelled).
int64_t chooseInDialog(PickerKind kind, const QString& prompt, PickerQuery& query,
                       const std::function<std::unique_ptr<TfrmSelectMaster>(PickerQuery* query, QWidget* parent)>& makeDialog)
{
    // The rows are loaded before the choice is made, so the installed function and the dialog both
    // start from the same opened query.
    query.Open();
    if (standIn())
        return standIn()(kind, prompt, query);
    // The dialog keeps a bare pointer to the query. The query belongs to the caller of this
    // function and so outlives the dialog, which is destroyed on return.
    std::unique_ptr<TfrmSelectMaster> dialog = makeDialog(&query, dialogParent());
    dialog->SetPrompt(prompt);
    if (dialog->exec() != QDialog::Accepted)
        return 0;
    return dialog->CurrentId();
}

// Returns true with the record filled, or false when nothing matched, the dialog was cancelled or
// the chosen row could not be read. The record is assigned only on success, so the caller's old
// values survive a false.
template <class Record, class Dialog>
bool runPicker(PickerKind kind, const QString& prompt, const PickerFilter& filter, const QString& findText,
               bool alwaysShow, Record& record, bool (*readById)(int64_t, Record&), Record (*reader)(const DataSet&))
{
    PickerQuery query(kind, filter, findText);
    if (!alwaysShow) {
        // The probe reads whole rows: a single match is taken from it without reading it again.
        DataSet ds = OpenDataSet(query.Statement(2));
        if (ds.Eof())
            return false;
        // The row must be copied out before Next() moves on; only then does the second Eof() tell
        // whether it was the sole match.
        const Record first = reader(ds);
        ds.Next();
        if (ds.Eof()) {
            record = first;
            return true;
        }
    }
    const int64_t chosen = chooseInDialog(kind, prompt, query, [](PickerQuery* q, QWidget* parent) {
        return std::unique_ptr<TfrmSelectMaster>(new Dialog(q, parent));
    });
    // The chosen row is read again by id because the list holds only the shown columns, and
    // because the dialog offers editing and deleting. A row that has gone in the meantime counts
    // as no choice.
    Record fresh;
    if (chosen == 0 || !readById(chosen, fresh))
        return false;
    record = fresh;
    return true;
}

} // namespace

// The same probe and dialog as runPicker, for callers that need only the id and supply their own
// window. It returns 0 both for no match and for cancel.
int64_t RunPickerForId(PickerKind kind, const QString& prompt, const PickerFilter& filter, const QString& findText,
                       bool alwaysShow,
                       const std::function<std::unique_ptr<TfrmSelectMaster>(PickerQuery* query, QWidget* parent)>& makeDialog)
{
    PickerQuery query(kind, filter, findText);
    if (!alwaysShow) {
        DataSet ds = OpenDataSet(query.Statement(2));
        if (ds.Eof())
            return 0;
        // Every statement has a column named pkid, the group one included, where it is the alias
        // of min(pkid).
        const int64_t first = ds.AsInt64(QStringLiteral("pkid"));
        ds.Next();
        if (ds.Eof())
            return first;
    }
    return chooseInDialog(kind, prompt, query, makeDialog);
}

void SetPickerStandIn(PickerStandIn f)
{
    standIn() = std::move(f);
}

// The filter.

PickerFilter::PickerFilter(const QString& text) : m_text(text.trimmed())
{
    parse();
}

// Adds the condition directly instead of parsing the text. The id is stored as a 64-bit integer so
// that Bind() sends it as a number and not as a string.
PickerFilter PickerFilter::ById(int64_t id)
{
    PickerFilter f;
    f.m_text = QStringLiteral("pkid=%1").arg(id);
    f.m_conditions.push_back({QStringLiteral("pkid"), QStringLiteral("="), QVariant(qint64(id)), QString()});
    return f;
}

// Returns an extended copy and leaves this filter as it was. The "?" appears only in the
// descriptive text, which is not parsed again; the value sits in the condition and is bound as a
// string. A filter that was already unknown stays unknown in the copy.
PickerFilter PickerFilter::AndEqual(const QString& column, const QString& value) const
{
    PickerFilter f = *this;
    const QString condition = QStringLiteral("(%1 = ?)").arg(column);
    f.m_text = m_text.isEmpty() ? condition : m_text + QStringLiteral(" and ") + condition;
    f.m_conditions.push_back({column.toLower(), QStringLiteral("="), QVariant(value), QString()});
    return f;
}

PickerFilter PickerFilter::NotSupplier()
{
    return PickerFilter(QStringLiteral("PartnerRoll <> '매입처'"));
}

PickerFilter PickerFilter::NotCustomer()
{
    return PickerFilter(QStringLiteral("PartnerRoll <> '매출처'"));
}

PickerFilter PickerFilter::SupplierNotConsumer()
{
    return PickerFilter(QStringLiteral("(PartnerRoll <> '매출처') and (PartnerRoll <> '고객')"));
}

PickerFilter PickerFilter::HasAssembly()
{
    return PickerFilter(QStringLiteral("pkid in (select distinct itemid from itemasm)"));
}

// Turns the text into a list of conditions that are all joined by "and". Either the whole text is
// understood or no condition is kept and the filter is marked unknown, which makes Sql() throw.
// "(PartnerRoll <> '매출처') and (PartnerRoll <> '고객')" gives two conditions on partnerroll.
void PickerFilter::parse()
{
    m_conditions.clear();
    m_unknown = false;
    if (m_text.isEmpty())
        return;
    const std::vector<Token> t = tokenize(m_text);
    size_t p = 0;
    // Tests the current token without consuming it; an empty text accepts any token of that kind.
    auto is = [&](Token::Kind k, const QString& text = QString()) {
        return t[p].kind == k && (text.isEmpty() || t[p].text == text);
    };
    // term := "(" term ")" | ident op literal | "pkid in (select distinct itemid from itemasm)"
    std::function<bool()> term = [&]() -> bool {
        // Parentheses hold exactly one term, nested as deep as wished: "((a = 1))" is accepted,
        // while "(a = 1 and b = 2)" finds "and" where ")" is due and fails.
        if (is(Token::Open)) {
            ++p;
            if (!term() || !is(Token::Close))
                return false;
            ++p;
            return true;
        }
        if (!is(Token::Ident))
            return false;
        const QString column = t[p++].text;
        // "pkid" is special only when "in" follows; "pkid=5" goes on to the ordinary comparison
        // below.
        if (column == QStringLiteral("pkid") && is(Token::Ident, QStringLiteral("in"))) {
            const QStringList words{QStringLiteral("in"), QStringLiteral("("), QStringLiteral("select"),
                                    QStringLiteral("distinct"), QStringLiteral("itemid"), QStringLiteral("from"),
                                    QStringLiteral("itemasm"), QStringLiteral(")")};
            for (const QString& w : words) {
                // The End token has an empty text and so differs from every expected word: a text
                // that breaks off early fails here before p can pass the last token.
                if (t[p].text.toLower() != w)
                    return false;
                ++p;
            }
            // A filled Fixed text marks a condition that goes into the SQL as it stands, with no
            // column, operator or value to bind.
            m_conditions.push_back({QString(), QString(), QVariant(),
                                    QStringLiteral("pkid in (select distinct itemid from itemasm)")});
            return true;
        }
        if (!is(Token::Op))
            return false;
        const QString op = t[p++].text;
        QVariant value;
        // The literal's form settles the bound type: 5 becomes a 64-bit integer, 5.0 a double and
        // '5' a string. Bind() picks its setter by that type.
        if (is(Token::String))
            value = t[p].text;
        else if (is(Token::Number))
            value = t[p].text.contains(u'.') ? QVariant(t[p].text.toDouble()) : QVariant(t[p].text.toLongLong());
        else
            return false;
        ++p;
        m_conditions.push_back({column, op, value, QString()});
        return true;
    };
    bool ok = term();
    while (ok && is(Token::Ident, QStringLiteral("and"))) {
        ++p;
        ok = term();
    }
    // Leftover tokens also make the filter unknown. Keeping just the part that was understood, for
    // example the first half of an "or", would apply a different filter from the one asked for.
    if (!ok || !is(Token::End)) {
        m_conditions.clear();
        m_unknown = true;
    }
}

// Compares the text, not the parsed conditions. The same condition in parentheses, or extended by
// AndEqual, therefore gives -1.
int PickerFilter::NewPartnerRole() const
{
    // Only the two customer and supplier filters as written decide the role.
    if (m_text == QStringLiteral("PartnerRoll <> '매입처'"))
        return 0;
    if (m_text == QStringLiteral("PartnerRoll <> '매출처'"))
        return 1;
    return -1;
}

// Builds the conditions for the given table, or throws when the filter is unknown or does not fit
// it. Column and operator are written into the text, so the column must exist in the schema; the
// value becomes a parameter that Bind() fills. With no conditions the result is empty, so callers
// check IsEmpty() before wrapping it in "and (...)".
QString PickerFilter::Sql(const QString& table) const
{
    if (m_unknown)
        throw AppError(kPickerUnknownFilter.arg(m_text));
    const TableDef* def = FindTable(table);
    QStringList parts;
    int n = 0;
    for (const Condition& c : m_conditions) {
        ++n;
        // The assembly subquery yields item ids, which mean nothing against another table's pkid,
        // so it is accepted for "item" only.
        if (!c.Fixed.isEmpty()) {
            if (table.compare(QStringLiteral("item"), Qt::CaseInsensitive) != 0)
                throw AppError(kPickerUnknownFilter.arg(m_text));
            parts.append(QStringLiteral("(%1)").arg(c.Fixed));
            continue;
        }
        if (!tableHasColumn(def, c.Column))
            throw AppError(kPickerUnknownFilter.arg(m_text));
        parts.append(QStringLiteral("(%1 %2 :f%3:)").arg(c.Column, c.Op).arg(n));
    }
    return parts.join(QStringLiteral(" and "));
}

// Fills the parameters that Sql() named. The counter must advance for fixed conditions too, as it
// does there: HasAssembly() followed by AndEqual("alias", "A") has its only parameter at position
// two, named f2 in both methods.
void PickerFilter::Bind(TSQLStatement& statement) const
{
    int n = 0;
    for (const Condition& c : m_conditions) {
        ++n;
        if (!c.Fixed.isEmpty())
            continue;
        const QString name = QStringLiteral("f%1").arg(n);
        if (c.Value.typeId() == QMetaType::LongLong)
            statement.SetInt64(name, c.Value.toLongLong());
        else if (c.Value.typeId() == QMetaType::Double)
            statement.SetFloat(name, c.Value.toDouble());
        else
            statement.SetString(name, c.Value.toString());
    }
}

// The query.

PickerQuery::PickerQuery(PickerKind kind, PickerFilter filter, QString findText)
    : m_kind(kind), m_filter(std::move(filter)), m_findText(std::move(findText))
{
}

// Selects whole rows, so that the probe can build a complete record from its result.
TSQLStatement PickerQuery::Statement(int limit) const
{
    return statement(QStringLiteral("*"), limit);
}

// The one place where picker SQL is put together. Both base texts already end in a where clause,
// so search and filter can each be added with "and"; ordering and limit must come after them. The
// filter works on single accounts before grouping, so a group's key is the lowest id among the
// accounts that passed. A limit of 0 means all rows.
TSQLStatement PickerQuery::statement(const QString& columns, int limit) const
{
    const QString table = pickerTable(m_kind);
    // A group is one row per name; its key is the lowest id among the accounts that carry it.
    const bool groups = m_kind == PickerKind::InOutGroup;
    // The columns argument has no effect for groups. Their fixed pair, pkid and groupname, is in
    // the order Open() expects. Accounts without a group name are dropped here so that they do not
    // form a blank group.
    TSQLStatement sql(groups ? QStringLiteral("select min(pkid) as pkid, groupname from %1 where (ifnull(groupname,'') <> '')")
                                   .arg(table)
                             : QStringLiteral("select %1 from %2 where (0=0)").arg(columns, table));
    // No find text matches every row (the search texts are never NULL): no search to run.
    if (!m_findText.isEmpty()) {
        QString search;
        switch (m_kind) {
        case PickerKind::BusiPart: search = kBusiPartSearch; break;
        case PickerKind::Employee: search = kEmployeeSearch; break;
        case PickerKind::Item: search = kItemSearch; break;
        case PickerKind::Bankbook: search = kBankbookSearch; break;
        case PickerKind::CreditCard: search = kCreditCardSearch; break;
        case PickerKind::InOutAccount: search = kInOutAccountSearch; break;
        case PickerKind::InOutGroup: search = kInOutGroupSearch; break;
        case PickerKind::Note: search = kNoteSearch; break;
        }
        sql.Add(QStringLiteral("and contains(%1, :find:)").arg(search));
        sql.SetString(QStringLiteral("find"), m_findText.toLower());
    }
    if (!m_filter.IsEmpty()) {
        sql.Add(QStringLiteral("and (%1)").arg(m_filter.Sql(table)));
        m_filter.Bind(sql);
    }
    switch (m_kind) {
    case PickerKind::Item: sql.Add(QStringLiteral("order by alias, itemname, subitemname, shortname")); break;
    case PickerKind::InOutGroup: sql.Add(QStringLiteral("group by groupname order by groupname")); break;
    case PickerKind::Note: sql.Add(QStringLiteral("order by notenumber")); break;
    default: sql.Add(QStringLiteral("order by alias")); break;
    }
    if (limit > 0)
        sql.Add(QStringLiteral("limit %1").arg(limit));
    return sql;
}

// Loads the full list, replacing the rows of an earlier call. Everything is gathered in locals and
// moved into the members at the end, so a query that throws leaves the previous rows in place and
// the three arrays in step.
void PickerQuery::Open()
{
    // Only the key and the columns the picker shows: the sort carries nothing else.
    const std::vector<PickerColumn>& cols = PickerColumns(m_kind);
    QStringList columns{QStringLiteral("pkid")};
    for (const PickerColumn& c : cols)
        columns << c.Field;
    // The texts are kept as read, in one buffer; the grid makes strings of the rows it shows.
    std::vector<int64_t> ids;
    QByteArray texts;
    std::vector<int> ends;
    DataSet ds = OpenDataSet(statement(columns.join(QStringLiteral(", ")), 0));
    const int n = int(cols.size());
    for (; !ds.Eof(); ds.Next()) {
        // Column 0 is the pkid put first in the list above; the picker's columns follow from 1 in
        // PickerColumns order.
        ids.push_back(ds.AsInt64(0));
        for (int i = 1; i <= n; ++i) {
            texts.append(ds.AsUtf8(i));
            // Each cell records only where it ends, as a byte offset. Two rows of two columns,
            // "A1", "Kim", "B2", "Lee", give the ends 2, 5, 7 and 10.
            ends.push_back(int(texts.size()));
        }
    }
    m_ids = std::move(ids);
    m_texts = std::move(texts);
    m_ends = std::move(ends);
}

// Cells are numbered row by row, and a cell begins where the one before it ended. With the ends 2,
// 5, 7, 10 and two columns, row 1 column 0 is cell 2, bytes 5 to 7. Row and column are not
// checked, so both must lie within the loaded rows and the picker's columns.
QString PickerQuery::Text(int row, int column) const
{
    const size_t cell = size_t(row) * PickerColumns(m_kind).size() + size_t(column);
    const int begin = cell == 0 ? 0 : m_ends[cell - 1];
    return QString::fromUtf8(m_texts.constData() + begin, m_ends[cell] - begin);
}

// Gives 0, 1 or 2, where 2 means two or more. It runs its own statement and does not touch the
// loaded rows.
int PickerQuery::Probe() const
{
    DataSet ds = OpenDataSet(Statement(2));
    int n = 0;
    for (; !ds.Eof(); ds.Next())
        ++n;
    return n;
}

// Reads a loaded cell by column name in any case. Only the picker's own columns are known,
// including those of width 0; any other name, pkid among them, gives an empty string.
QString PickerQuery::Field(int row, const QString& column) const
{
    const std::vector<PickerColumn>& cols = PickerColumns(m_kind);
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].Field.compare(column, Qt::CaseInsensitive) == 0)
            return Text(row, int(i));
    return {};
}

// Scans the loaded rows in order and gives -1 when the id is not among them, as for a row that the
// filter or search excludes.
int PickerQuery::IndexOfId(int64_t id) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id)
            return int(i);
    return -1;
}

// The order of each list is binding: Open() selects the columns in this order and Text() computes
// cell positions from the list's length. The lists are static, so the returned references stay
// valid.
const std::vector<PickerColumn>& PickerColumns(PickerKind kind)
{
    // Width 0: read for the window's own use, not shown.
    static const std::vector<PickerColumn> busipart{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("ShortName"), QStringLiteral("업체명"), 160},
        {QStringLiteral("PhoneNumber"), QStringLiteral("전화번호"), 100},
        {QStringLiteral("orn"), QStringLiteral("사업자등록번호"), 100},
        {QStringLiteral("ownername"), QStringLiteral("대표자명"), 80},
        {QStringLiteral("PartnerRoll"), QString(), 0},
    };
    static const std::vector<PickerColumn> employee{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("FullName"), QStringLiteral("성명"), 120},
        {QStringLiteral("DivisionName"), QStringLiteral("부서"), 120},
    };
    static const std::vector<PickerColumn> item{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("ItemName"), QStringLiteral("품목명"), 160},
        {QStringLiteral("SubItemName"), QStringLiteral("규격"), 100},
        {QStringLiteral("shortname"), QStringLiteral("상세규격"), 100},
    };
    static const std::vector<PickerColumn> bankbook{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("BankName"), QStringLiteral("은행이름"), 140},
        {QStringLiteral("AccountNumber"), QStringLiteral("계좌번호"), 160},
    };
    static const std::vector<PickerColumn> creditcard{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("Name"), QStringLiteral("카드이름"), 200},
    };
    static const std::vector<PickerColumn> inoutaccount{
        {QStringLiteral("Alias"), QStringLiteral("코드"), 64},
        {QStringLiteral("Name"), QStringLiteral("항목명"), 200},
        {QStringLiteral("sysrec"), QString(), 0},
    };
    static const std::vector<PickerColumn> inoutgroup{
        {QStringLiteral("groupname"), QStringLiteral("입출금그룹"), 240},
    };
    static const std::vector<PickerColumn> note{
        {QStringLiteral("NoteNumber"), QStringLiteral("어음번호"), 97},
        {QStringLiteral("Amount"), QStringLiteral("액면가"), 81},
        {QStringLiteral("PayDate"), QStringLiteral("만기일"), 69},
    };
    switch (kind) {
    case PickerKind::BusiPart: return busipart;
    case PickerKind::Employee: return employee;
    case PickerKind::Item: return item;
    case PickerKind::Bankbook: return bankbook;
    case PickerKind::CreditCard: return creditcard;
    case PickerKind::InOutAccount: return inoutaccount;
    case PickerKind::InOutGroup: return inoutgroup;
    case PickerKind::Note: return note;
    }
    return busipart;
}

// Records.

TBusiPartRecord ReadBusiPartRecord(const DataSet& row)
{
    TBusiPartRecord r;
    r.PKId = integer(row, "pkid");
    r.Alias = str(row, "alias");
    r.ShortName = str(row, "shortname");
    r.LegalName = str(row, "legalname");
    r.OwnerName = str(row, "ownername");
    r.PartnerRoll = str(row, "partnerroll");
    r.ZipCode = str(row, "zipcode");
    r.Address1 = str(row, "address1");
    r.Address2 = str(row, "address2");
    r.PhoneNumber = str(row, "phonenumber");
    r.FaxNumber = str(row, "faxnumber");
    r.EMailAddress = str(row, "emailaddress");
    r.HomepageAddress = str(row, "homepageaddress");
    r.ORN = str(row, "orn");
    r.BusinessType = str(row, "businesstype");
    r.BusinessItem = str(row, "businessitem");
    r.InCharge = str(row, "incharge");
    r.CreditLimit = money(row, "creditlimit");
    r.TotalCredit = money(row, "totalcredit");
    r.LastTransact = str(row, "lasttransact");
    r.CreditTransfer = money(row, "credittransfer");
    r.InChargeId = integer(row, "inchargeid");
    // The name is looked up in a separate query. If the employee no longer exists the id is
    // cleared as well, so the record does not point to a missing row; if the query itself fails,
    // the id stays and only the name is left empty.
    if (r.InChargeId > 0) {
        try {
            const DataSet employee =
                OpenDataSet(TSQLStatement("select fullname from employee where pkid = :id:").SetInt64("id", r.InChargeId));
            if (employee.Eof())
                r.InChargeId = 0;
            else
                r.InChargeName = employee.AsString(0);
        } catch (const AppError&) {
            r.InChargeName.clear();
        }
    }
    return r;
}

TEmployee ReadEmployeeRecord(const DataSet& row)
{
    TEmployee r;
    r.PKId = integer(row, "pkid");
    r.Alias = str(row, "alias");
    r.DivisionName = str(row, "divisionname");
    r.FullName = str(row, "fullname");
    r.SSN = str(row, "ssn");
    r.Address1 = str(row, "address1");
    r.Address2 = str(row, "address2");
    r.ZipCode = str(row, "zipcode");
    r.HomePhone = str(row, "homephone");
    r.CellPhone = str(row, "cellphone");
    r.HireDate = str(row, "hiredate");
    return r;
}

TItemRecord ReadItemRecord(const DataSet& row)
{
    TItemRecord r;
    r.PKId = integer(row, "pkid");
    r.Alias = str(row, "alias");
    r.ItemName = str(row, "itemname");
    r.ShortName = str(row, "shortname");
    r.SubItemName = str(row, "subitemname");
    r.PurchasePrice = money(row, "purchaseprice");
    r.WholesalePrice = money(row, "wholesaleprice");
    r.RetailPrice = money(row, "retailprice");
    r.IncludeTax = int(integer(row, "includetax"));
    r.StockUnit = str(row, "stockunit");
    r.InStock = money(row, "instock");
    r.OptimalStock = money(row, "optimalstock");
    r.OnHand = money(row, "onhand");
    return r;
}

namespace {

// The table name is written into the SQL and comes from the fixed names below; the id is bound.
// When no row has that id, the record is left untouched.
template <class Record>
bool readById(const char* table, int64_t id, Record& record, Record (*reader)(const DataSet&))
{
    DataSet ds = OpenDataSet(TSQLStatement(QStringLiteral("select * from %1 where pkid = :id:").arg(QLatin1String(table)))
                                 .SetInt64(QStringLiteral("id"), id));
    if (ds.Eof())
        return false;
    record = reader(ds);
    return true;
}

} // namespace

bool ReadBusiPartById(int64_t id, TBusiPartRecord& record)
{
    return readById("busipart", id, record, &ReadBusiPartRecord);
}

bool ReadEmployeeById(int64_t id, TEmployee& record)
{
    return readById("employee", id, record, &ReadEmployeeRecord);
}

bool ReadItemById(int64_t id, TItemRecord& record)
{
    return readById("item", id, record, &ReadItemRecord);
}

// The pickers.

bool SelectBusiPart(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TBusiPartRecord& record)
{
    // The template arguments pair the record with its window, and the two functions passed must
    // read that same record type: one by id after the dialog, the other from the probe's row.
    return runPicker<TBusiPartRecord, TfrmSelectBusiPart>(PickerKind::BusiPart, prompt, filter, findText, alwaysShow,
                                                          record, &ReadBusiPartById, &ReadBusiPartRecord);
}

bool SelectEmployee(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TEmployee& record)
{
    return runPicker<TEmployee, TfrmSelectEmployee>(PickerKind::Employee, prompt, filter, findText, alwaysShow, record,
                                                    &ReadEmployeeById, &ReadEmployeeRecord);
}

bool SelectItem(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                TItemRecord& record)
{
    return runPicker<TItemRecord, TfrmSelectItem>(PickerKind::Item, prompt, filter, findText, alwaysShow, record,
                                                  &ReadItemById, &ReadItemRecord);
}

// Succeeds only when exactly one partner has this barcode and passes the filter; no dialog is
// shown. Only the id, the short name and the employee in charge are filled in, so other fields
// keep their defaults.
bool SelectBusiPartByBarcode(const PickerFilter& filter, const QString& barcode, TBusiPartRecord& record)
{
    // A scan is answered on every key of the barcode box: only what a voucher takes from the
    // partner is read, the name of the employee in charge in the same statement.
    TSQLStatement sql(QStringLiteral("select pkid, shortname,"));
    // The id is fetched through the employee table and not taken from inchargeid, so a partner
    // whose employee row is gone yields NULL here instead of an id that leads nowhere.
    sql.Add(QStringLiteral("  (select employee.pkid from employee where employee.pkid = busipart.inchargeid),"));
    sql.Add(QStringLiteral("  (select fullname from employee where employee.pkid = busipart.inchargeid)"));
    sql.Add(QStringLiteral("from busipart where barcode = :barcode:"));
    sql.SetString(QStringLiteral("barcode"), barcode);
    if (!filter.IsEmpty()) {
        sql.Add(QStringLiteral("and (%1)").arg(filter.Sql(QStringLiteral("busipart"))));
        filter.Bind(sql);
    }
    // Two matches are no match: no order is needed, only whether a second row exists.
    sql.Add(QStringLiteral("limit 2"));
    DataSet ds = OpenDataSet(sql);
    if (ds.Eof())
        return false;
    TBusiPartRecord found;
    found.PKId = ds.AsInt64(0);
    found.ShortName = ds.AsString(1);
    found.InChargeId = ds.AsInt64(2);
    if (found.InChargeId > 0)
        found.InChargeName = ds.AsString(3);
    // The first row has been copied by now, so moving on is harmless; a second row makes the
    // barcode ambiguous and the caller's record stays as it was.
    ds.Next();
    if (!ds.Eof())
        return false;
    record = found;
    return true;
}

