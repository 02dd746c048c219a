/*
 * Builds small stock histories in the test database and reads back what a recalculation stored. An
 * item comes first, since its id goes into its lines; the row ids returned for the lines then
 * serve to look up their values and states. The builders work on the current database, while the
 * statement trace and the query plan take a Database and go through its SQLite handle. Costing
 * options are globals, changed only for the lifetime of an Options object.
 */
#pragma once

// Small builders for stock histories on a TestDatabase, shared by the costing, recalculation
// and queue tests.

#include "data/Common.h"
#include "data/Costing.h"
#include "data/Dbacc.h"
#include "data/Notifier.h"
#include "data/Settings.h"
#include "data/TableWriters.h"

#include <QDate>

#include <sqlite3.h>

#include <vector>

namespace stockfixture {

inline Money M(double v)
{
    return Money::fromDouble(v);
}

// Text in another form, such as 2024-4-1, gives an invalid date rather than an error.
inline QDate D(const char* ymd)
{
    return QDate::fromString(QString::fromLatin1(ymd), QStringLiteral("yyyy-MM-dd"));
}

// Without a name the alias serves as both, so AddItem("A") stores A as code and as item name. The
// result is the id the lines refer to.
inline int64_t AddItem(const QString& alias, Money purchasePrice = Money(), const QString& name = QString())
{
    return ExecInsert(TSQLStatement("insert into item (alias, itemname, subitemname, shortname, purchaseprice) "
                                    "values (:alias:, :name:, '', '', :price:)")
                          .SetString("alias", alias)
                          .SetString("name", name.isEmpty() ? alias : name)
                          .SetMoney("price", purchasePrice));
}

inline int64_t AddLine(int64_t itemId, const char* date, int64_t voucher, int64_t line, Money in, Money out,
                       Money unitPrice, Money value, int state, const QString& invType, const QString& invType2)
{
    TInventoryLine row;
    row.TransactDate = QString::fromLatin1(date);
    row.TransactId = voucher;
    row.ItemNo = line;
    row.ItemId = itemId;
    row.InvType = invType;
    row.InvType2 = invType2;
    row.QuantityIn = in;
    row.QuantityOut = out;
    row.UnitPrice = unitPrice;
    row.StockValue = value;
    // The key comes from date, voucher and line, so lines may be added in any order and are still
    // costed by date. A test that needs another order overwrites skey afterwards.
    row.SKey = StockCostingRules::MakeSortKeyForDate(voucher, line, D(date));
    row.StockValueState = state;
    return TInventoryController::Insert(row);
}

// A purchase-like receipt valued quantity × price.
inline int64_t Receipt(int64_t itemId, const char* date, int64_t voucher, int64_t line, double qty, double price,
                       const QString& invType = QStringLiteral("매입"), const QString& invType2 = QStringLiteral("매입"))
{
    // Ten at 100 are stored as worth 1,000 with state 0, so the line does not wait for a value.
    return AddLine(itemId, date, voucher, line, M(qty), Money(), M(price), M(qty) * M(price), 0, invType, invType2);
}

// A sale line not yet costed (state 1), as the sale save writes it.
inline int64_t Issue(int64_t itemId, const char* date, int64_t voucher, int64_t line, double qty)
{
    // Price and value stay zero until a recalculation fills in the cost as a negative amount: 5
    // issued from a batch at 100 become -500.
    return AddLine(itemId, date, voucher, line, Money(), M(qty), Money(), Money(), 1, QStringLiteral("매출"),
                   QStringLiteral("매출"));
}

// Receipt lines are tied to this row by voucher number, and its tax type affects their value: with
// tax left out, three at 1,000 count 3,000 under type 1 but 2,727 under type 2.
inline void AddPurchaseHeader(int64_t voucher, int taxType)
{
    ExecSQL(TSQLStatement("insert into purchase (transactid, taxtype) values (:t:, :x:)")
                .SetInt64("t", voucher)
                .SetInt64("x", taxType));
}

// Reads the table, not the engine, so a value that a run has computed but not yet written does not
// show here.
inline Money StoredValue(int64_t pkid)
{
    return QueryCurrency(TSQLStatement("select stockvalue from inventorytrack where pkid=:p:").SetInt64("p", pkid));
}

inline int StoredState(int64_t pkid)
{
    return int(QueryInteger(TSQLStatement("select stockvaluestate from inventorytrack where pkid=:p:").SetInt64("p", pkid)));
}

// Sets the costing options for a test and puts the previous ones back.
class Options
{
public:
    // The initialiser list saves the current values before the body overwrites them. The object
    // needs a name: a temporary would put them back at the end of its own statement.
    explicit Options(int valuation, int includeTax = 0, int fraction = 2, int digits = 0)
        : m_valuation(StockValuation), m_includeTax(StockValueIncludeTax), m_fraction(AmountFraction),
          m_digits(AmountFPDigit)
    {
        StockValuation = valuation;
        StockValueIncludeTax = includeTax;
        AmountFraction = fraction;
        AmountFPDigit = digits;
    }
    ~Options()
    {
        StockValuation = m_valuation;
        StockValueIncludeTax = m_includeTax;
        AmountFraction = m_fraction;
        AmountFPDigit = m_digits;
    }

private:
    int m_valuation, m_includeTax, m_fraction, m_digits;
};

// Keeps what a progress window would have shown.
class RecordingProgress : public ProgressSink
{
public:
    void Begin(const QString& caption, const QString& message, int maximum) override
    {
        ++begins;
        // The parameters hide the fields of the same name, hence this->.
        this->caption = caption;
        this->message = message;
        this->maximum = maximum;
    }
    void SetMessage(const QString& message) override { messages.push_back(message); }
    void SetPosition(int position) override { positions.push_back(position); }
    void End() override { ++ends; }

    // Begin and End are counted apart, so a test can tell that a window was closed even when the
    // work threw.
    int begins = 0;
    int ends = 0;
    // These hold what the latest Begin() passed; later texts go to messages and leave message
    // unchanged.
    QString caption, message;
    int maximum = 0;
    std::vector<QString> messages;
    std::vector<int> positions;
};

// The expanded text of every statement the connection starts while it lives.
class StatementTrace
{
public:
    explicit StatementTrace(Database& db) : m_db(db)
    {
        // SQLite keeps one trace callback per connection, so a second trace on the same Database
        // replaces this one, and ending either stops tracing. The Database must outlive this
        // object.
        sqlite3_trace_v2(m_db.Handle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_db.Handle(), 0, nullptr, nullptr); }
    // The connection holds this object's address, so a copy would receive nothing, and its
    // destructor would switch the trace off.
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::vector<QString> statements;

private:
    static int callback(unsigned, void* context, void* p, void* x)
    {
        // Trigger programs report themselves with a leading comment.
        if (x && static_cast<const char*>(x)[0] == '-')
            return 0;
        // The expanded text has the bound values filled in. SQLite allocates it, so it is released
        // with sqlite3_free, and it may be null when memory runs out.
        char* text = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
        if (text) {
            static_cast<StatementTrace*>(context)->statements.push_back(QString::fromUtf8(text).trimmed());
            sqlite3_free(text);
        }
        return 0;
    }

    Database& m_db;
};

// The steps of EXPLAIN QUERY PLAN for a statement ("SEARCH inventorytrack USING INDEX ...").
inline std::vector<QString> QueryPlan(Database& db, const QString& sql)
{
    std::vector<QString> steps;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = ("explain query plan " + sql).toUtf8();
    if (sqlite3_prepare_v2(db.Handle(), text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        // The failure is returned as a SCAN step, so a test that looks for scans fails on it and
        // shows SQLite's message.
        steps.push_back(QStringLiteral("SCAN (plan failed) ") + QString::fromUtf8(sqlite3_errmsg(db.Handle())));
        return steps;
    }
    // Stepping yields the plan without running the statement itself; column 3 holds the readable
    // description of each step.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        steps.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))));
    sqlite3_finalize(stmt);
    return steps;
}

} // namespace stockfixture
