#include "data/Dbacc.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"

#include <sqlite3.h>

namespace {

Database* g_connection = nullptr;

QStringView bareName(QStringView name)
{
    if (name.startsWith(u':'))
        name = name.mid(1);
    if (name.endsWith(u':'))
        name.chop(1);
    return name;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The statement in SQLite's form: every ":name:" outside literals, quoted names and comments
// becomes "?N", N numbering the distinct names in order of first appearance, and the functions
// left() and right() are quoted so they are not read as join keywords.
struct CompiledSql
{
    QString text;
    QStringList names;
    quint64 id = 0; // distinct for every compiled text; keys the connection's statement cache
};

CompiledSql compile(const QString& source)
{
    CompiledSql out;
    out.text.reserve(source.size());
    const qsizetype n = source.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = source[i];
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n) {
                if (source[j] == close) {
                    if (close != u']' && j + 1 < n && source[j + 1] == close) {
                        j += 2; // a doubled quote stays inside the literal
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.text += QStringView(source).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && source[i + 1] == u'-') {
            qsizetype j = source.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out.text += QStringView(source).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            qsizetype j = source.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.text += QStringView(source).mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameChar(source[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(source[j]))
                ++j;
            if (j < n && source[j] == u':') {
                const QString name = source.mid(i + 1, j - i - 1);
                qsizetype index = out.names.indexOf(name);
                if (index < 0) {
                    out.names.append(name);
                    index = out.names.size() - 1;
                }
                out.text += u'?' + QString::number(index + 1);
                i = j + 1;
            } else {
                out.text += QStringView(source).mid(i, j - i);
                i = j;
            }
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && isNameChar(source[j]))
                ++j;
            const QStringView word = QStringView(source).mid(i, j - i);
            qsizetype k = j;
            while (k < n && source[k].isSpace())
                ++k;
            // LEFT and RIGHT are keywords to SQLite; called as functions they must be quoted.
            const bool call = k < n && source[k] == u'(';
            if (call && (word.compare(u"left", Qt::CaseInsensitive) == 0 ||
                         word.compare(u"right", Qt::CaseInsensitive) == 0))
                out.text += u'"' + word.toString().toLower() + u'"';
            else
                out.text += word;
            i = j;
        } else {
            out.text += c;
            ++i;
        }
    }
    return out;
}

// Compiling is a scan of the text; callers build the same statements over and over, so the
// result is kept per statement's lines (bounded, since texts made with formatting can vary).
const CompiledSql& compiled(const TSQLStatement& sql)
{
    static QHash<QStringList, CompiledSql> cache;
    auto it = cache.constFind(sql.Lines);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() > 2048)
        cache.clear();
    // Ids are never reused, so statements cached under an id dropped here simply age out.
    static quint64 nextId = 0;
    CompiledSql c = compile(sql.GetText());
    c.id = ++nextId;
    return *cache.insert(sql.Lines, std::move(c));
}

bool isIdentityQuery(const TSQLStatement& sql)
{
    if (sql.Lines.size() != 1 || !sql.Lines.front().contains(u'@'))
        return false;
    return sql.Lines.front().simplified().compare(QStringLiteral("select @@identity"), Qt::CaseInsensitive) == 0;
}

Database& requireOpen(Database& db)
{
    if (!db.IsOpen())
        throw DbError(kDbNotOpenMessage);
    return db;
}

} // namespace

TSQLStatement& TSQLStatement::Set(const QString& name, const SqlValue& value)
{
    // Setting a name again overrides it: Value() reads from the newest entry back.
    if (m_values.empty())
        m_values.reserve(4);
    m_values.emplace_back(name, value);
    return *this;
}

const SqlValue* TSQLStatement::Value(QStringView name) const
{
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it)
        if (bareName(it->first) == name)
            return &it->second;
    return nullptr;
}

QString TSQLStatement::GetText() const
{
    if (Lines.size() == 1)
        return Lines.front();
    return Lines.join(QStringLiteral("\r\n"));
}

Database& DBConnection()
{
    if (!g_connection || !g_connection->IsOpen())
        throw DbError(kDbNotOpenMessage);
    return *g_connection;
}

Database* DBConnectionOrNull()
{
    return g_connection;
}

void SetDBConnection(Database* db)
{
    g_connection = db;
}

PreparedStatement PrepareStatement(Database& db, const TSQLStatement& sql)
{
    requireOpen(db);
    const CompiledSql& c = compiled(sql);
    PreparedStatement stmt = db.Prepare(c.text, c.id);
    for (qsizetype i = 0; i < c.names.size(); ++i) {
        const SqlValue* value = sql.Value(c.names[i]);
        if (!value)
            throw DbError(QStringLiteral("SQL 매개변수 :%1: 의 값이 지정되지 않았습니다.").arg(c.names[i]));
        stmt.Bind(int(i + 1), *value);
    }
    return stmt;
}

DataSet OpenDataSet(Database& db, const TSQLStatement& sql)
{
    return DataSet(PrepareStatement(db, sql));
}

DataSet OpenDataSet(const TSQLStatement& sql)
{
    return OpenDataSet(DBConnection(), sql);
}

int ExecSQL(Database& db, const TSQLStatement& sql)
{
    PreparedStatement stmt = PrepareStatement(db, sql);
    while (stmt.Step()) {
    }
    return db.Changes();
}

int ExecSQL(const TSQLStatement& sql)
{
    return ExecSQL(DBConnection(), sql);
}

int64_t ExecInsert(Database& db, const TSQLStatement& sql)
{
    const int added = ExecSQL(db, sql);
    const int64_t id = db.LastInsertId();
    if (added == 0 || id == 0)
        throw DbError(QStringLiteral("새 자료의 번호를 읽지 못했습니다."));
    return id;
}

int64_t ExecInsert(const TSQLStatement& sql)
{
    return ExecInsert(DBConnection(), sql);
}

void ExecQuery(Database& db, const TSQLStatement& sql)
{
    try {
        ExecSQL(db, sql);
    } catch (const AppError& e) {
        if (db.InTransaction())
            throw;
        AppNotifier().Show(kProductName,
                           QStringLiteral("Error(Dbacc.ExecQuery):\n\n") + e.message() + QStringLiteral("\n\n") +
                               sql.GetText(),
                           Notifier::Icon::Error);
    }
}

void ExecQuery(const TSQLStatement& sql)
{
    Database* db = DBConnectionOrNull();
    if (!db || !db->IsOpen()) {
        AppNotifier().Show(kProductName, QStringLiteral("Error(Dbacc.ExecQuery):\n\n") + kDbNotOpenMessage,
                           Notifier::Icon::Error);
        return;
    }
    ExecQuery(*db, sql);
}

namespace {

// The first column of the first row, read by read(); every failure becomes errorText (with the
// database's own message below it), except a busy database, whose message says what to do.
template <class T, class Read>
T queryValue(Database& db, const TSQLStatement& sql, const QString& errorText, Read read)
{
    requireOpen(db);
    try {
        DataSet ds = OpenDataSet(db, sql);
        if (ds.Eof() || ds.FieldCount() == 0)
            throw DbError(errorText);
        return read(ds);
    } catch (const DbError& e) {
        if (e.message() == errorText || e.message() == kDbBusyMessage)
            throw;
        throw DbError(errorText + QStringLiteral("\n") + e.message(), e.code());
    } catch (const MoneyError& e) {
        throw DbError(errorText + QStringLiteral("\n") + e.message());
    }
}

template <class T, class Query>
T withDefault(Query query, const T& defaultValue)
{
    try {
        return query();
    } catch (const AppError&) {
        return defaultValue;
    }
}

} // namespace

int64_t QueryInteger(Database& db, const TSQLStatement& sql)
{
    requireOpen(db);
    if (isIdentityQuery(sql)) {
        if (db.LastInsertId() == 0)
            throw DbError(kReadIntegerError);
        return db.LastInsertId();
    }
    return queryValue<int64_t>(db, sql, kReadIntegerError, [](const DataSet& ds) { return ds.AsInt64(0); });
}

Money QueryCurrency(Database& db, const TSQLStatement& sql)
{
    return queryValue<Money>(db, sql, kReadNumberError, [](const DataSet& ds) { return ds.AsMoney(0); });
}

QString QueryString(Database& db, const TSQLStatement& sql)
{
    return queryValue<QString>(db, sql, kReadStringError, [](const DataSet& ds) { return ds.AsString(0); });
}

int64_t QueryInteger(const TSQLStatement& sql) { return QueryInteger(DBConnection(), sql); }
Money QueryCurrency(const TSQLStatement& sql) { return QueryCurrency(DBConnection(), sql); }
QString QueryString(const TSQLStatement& sql) { return QueryString(DBConnection(), sql); }

int64_t QueryIntegerDef(Database& db, const TSQLStatement& sql, int64_t defaultValue)
{
    return withDefault([&] { return QueryInteger(db, sql); }, defaultValue);
}

Money QueryCurrencyDef(Database& db, const TSQLStatement& sql, Money defaultValue)
{
    return withDefault([&] { return QueryCurrency(db, sql); }, defaultValue);
}

QString QueryStringDef(Database& db, const TSQLStatement& sql, const QString& defaultValue)
{
    return withDefault([&] { return QueryString(db, sql); }, defaultValue);
}

int64_t QueryIntegerDef(const TSQLStatement& sql, int64_t defaultValue)
{
    return withDefault([&] { return QueryInteger(DBConnection(), sql); }, defaultValue);
}

Money QueryCurrencyDef(const TSQLStatement& sql, Money defaultValue)
{
    return withDefault([&] { return QueryCurrency(DBConnection(), sql); }, defaultValue);
}

QString QueryStringDef(const TSQLStatement& sql, const QString& defaultValue)
{
    return withDefault([&] { return QueryString(DBConnection(), sql); }, defaultValue);
}

int64_t NextRevision(Database& db, const TSQLStatement& storedRevision, int64_t loaded, const QString& goneMessage)
{
    const DataSet stored = OpenDataSet(db, storedRevision);
    if (stored.Eof())
        throw AppError(goneMessage);
    if (stored.AsInt64(0) != loaded)
        throw AppError(kVoucherChangedMessage);
    return loaded + 1;
}

QString JsonIdArray(const std::vector<int64_t>& ids)
{
    QString array(u'[');
    for (int64_t id : ids) {
        if (array.size() > 1)
            array += u',';
        array += QString::number(id);
    }
    return array + u']';
}
