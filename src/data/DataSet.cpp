#include "data/DataSet.h"

#include "data/Errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

namespace {

[[noreturn]] void notConvertible(const QString& text, const char* kind)
{
    throw DbError(QStringLiteral("'%1' 값을 %2(으)로 읽을 수 없습니다.").arg(text, QString::fromUtf8(kind)));
}

// A REAL as text: whole numbers without a fraction, others with the digits a double holds.
QString realText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// The conversions of a cell, over whatever holds it (a data set's row, read ahead or not, or a
// statement a caller steps itself): Cell gives type(), int64(), real() and utf8().
template <class Cell>
int64_t int64Of(const Cell& cell)
{
    switch (cell.type()) {
    case SQLITE_INTEGER: return cell.int64();
    case SQLITE_FLOAT: return std::llround(cell.real());
    case SQLITE_NULL: return 0;
    default: {
        const QString text = QString::fromUtf8(cell.utf8()).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            notConvertible(text, "정수");
        return v;
    }
    }
}

template <class Cell>
Money moneyOf(const Cell& cell)
{
    switch (cell.type()) {
    case SQLITE_INTEGER: return Money::fromInt(cell.int64());
    case SQLITE_FLOAT: return Money::fromDouble(cell.real());
    case SQLITE_NULL: return Money();
    default: {
        const QString text = QString::fromUtf8(cell.utf8());
        const auto m = Money::parse(text);
        if (!m)
            notConvertible(text, "숫자");
        return *m;
    }
    }
}

template <class Cell>
QByteArrayView utf8Of(const Cell& cell, QByteArray& number)
{
    switch (cell.type()) {
    case SQLITE_NULL: return {};
    case SQLITE_FLOAT: number = realText(cell.real()).toUtf8(); return number;
    default: return cell.utf8();
    }
}

// A statement's cell through its value: one call into the statement per cell, where asking the
// statement for the type and then the content again costs a call each on a grid read of thousands
// of rows. Our connections hold no mutex (SQLITE_OPEN_NOMUTEX), so the value a column gives needs
// none either.
struct StatementCell
{
    sqlite3_value* value;
    explicit StatementCell(sqlite3_value* v) : value(v) {}
    StatementCell(sqlite3_stmt* stmt, int column) : value(sqlite3_column_value(stmt, column)) {}
    int type() const { return sqlite3_value_type(value); }
    int64_t int64() const { return sqlite3_value_int64(value); }
    double real() const { return sqlite3_value_double(value); }
    QByteArrayView utf8() const
    {
        // The text first, then its length: the length of the text as converted.
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QByteArrayView(p, sqlite3_value_bytes(value));
    }
};

} // namespace

struct DataSetCell
{
    const DataSet& ds;
    int index;
    int type() const { return ds.columnType(index); }
    int64_t int64() const { return ds.columnInt64(index); }
    double real() const { return ds.columnDouble(index); }
    QByteArrayView utf8() const { return ds.columnUtf8(index); }
};

int64_t CellInt64(sqlite3_stmt* stmt, int column)
{
    return int64Of(StatementCell(stmt, column));
}

Money CellMoney(sqlite3_stmt* stmt, int column)
{
    return moneyOf(StatementCell(stmt, column));
}

QByteArrayView CellUtf8(sqlite3_stmt* stmt, int column, QByteArray& number)
{
    return utf8Of(StatementCell(stmt, column), number);
}

DataSet::DataSet(PreparedStatement statement) : m_statement(std::move(statement))
{
    m_fieldCount = sqlite3_column_count(m_statement.handle());
    m_eof = !m_statement.Step();
    if (!m_eof)
        follow();
}

DataSet::~DataSet()
{
    unfollow();
    freeRows();
}

DataSet::DataSet(DataSet&& other) noexcept
{
    takeFrom(other);
}

DataSet& DataSet::operator=(DataSet&& other) noexcept
{
    if (this != &other) {
        unfollow();
        freeRows();
        takeFrom(other);
    }
    return *this;
}

void DataSet::takeFrom(DataSet& other) noexcept
{
    m_statement = std::move(other.m_statement);
    m_eof = std::exchange(other.m_eof, true);
    m_fieldCount = std::exchange(other.m_fieldCount, 0);
    m_number = std::move(other.m_number);
    m_readAhead = std::exchange(other.m_readAhead, false);
    m_ahead = std::move(other.m_ahead);
    other.m_ahead.clear();
    m_aheadRows = std::exchange(other.m_aheadRows, 0);
    m_aheadAt = std::exchange(other.m_aheadAt, 0);
    m_aheadError = std::exchange(other.m_aheadError, nullptr);
    m_db = std::exchange(other.m_db, nullptr);
    if (m_db)
        std::replace(m_db->m_cursors.begin(), m_db->m_cursors.end(), &other, this);
}

void DataSet::follow()
{
    m_db = m_statement.database();
    if (m_db)
        m_db->m_cursors.push_back(this);
}

void DataSet::unfollow()
{
    if (!m_db)
        return;
    auto& cursors = m_db->m_cursors;
    const auto it = std::find(cursors.rbegin(), cursors.rend(), this);
    if (it != cursors.rend())
        cursors.erase(std::next(it).base());
    m_db = nullptr;
}

void DataSet::freeRows() noexcept
{
    for (sqlite3_value* v : m_ahead)
        sqlite3_value_free(v);
    m_ahead.clear();
    m_aheadRows = 0;
    m_aheadAt = 0;
}

void DataSet::readRest() noexcept
{
    unfollow();
    sqlite3_stmt* h = m_statement.handle();
    try {
        for (bool row = true; row; row = m_statement.Step()) {
            for (int c = 0; c < m_fieldCount; ++c) {
                m_ahead.push_back(nullptr);
                m_ahead.back() = sqlite3_value_dup(sqlite3_column_value(h, c));
                if (!m_ahead.back())
                    throw std::bad_alloc();
            }
            ++m_aheadRows;
        }
    } catch (...) {
        // The rows read so far are served first; the failure comes where the rows end.
        m_aheadError = std::current_exception();
    }
    m_statement.Reset();
    m_readAhead = true;
}

void DataSet::Next()
{
    if (m_eof)
        return;
    if (m_readAhead) {
        if (++m_aheadAt < m_aheadRows)
            return;
        m_eof = true;
        freeRows();
        if (m_aheadError)
            std::rethrow_exception(std::exchange(m_aheadError, nullptr));
        return;
    }
    try {
        m_eof = !m_statement.Step();
    } catch (...) {
        // The failed statement was reset: there is no row left to stand on.
        m_eof = true;
        unfollow();
        throw;
    }
    if (m_eof)
        unfollow();
}

int DataSet::columnType(int index) const
{
    if (sqlite3_value* v = ahead(index))
        return sqlite3_value_type(v);
    return sqlite3_column_type(m_statement.handle(), index);
}

int64_t DataSet::columnInt64(int index) const
{
    if (sqlite3_value* v = ahead(index))
        return sqlite3_value_int64(v);
    return sqlite3_column_int64(m_statement.handle(), index);
}

double DataSet::columnDouble(int index) const
{
    if (sqlite3_value* v = ahead(index))
        return sqlite3_value_double(v);
    return sqlite3_column_double(m_statement.handle(), index);
}

QByteArrayView DataSet::columnUtf8(int index) const
{
    // The text first, then its length: the length of the text as converted.
    if (sqlite3_value* v = ahead(index)) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QByteArrayView(p, sqlite3_value_bytes(v));
    }
    sqlite3_stmt* stmt = m_statement.handle();
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return QByteArrayView(p, sqlite3_column_bytes(stmt, index));
}

QString DataSet::FieldName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement.handle(), index));
}

namespace {

// The column with that name, or -1. Column names are nearly always ASCII: those are compared
// as the database gives them, without making a string of each; any other name, or an ASCII
// name not found that way, is compared with Unicode case folding.
int findField(sqlite3_stmt* stmt, int count, const QString& name)
{
    bool ascii = true;
    for (QChar c : name)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        const QByteArray latin = name.toLatin1();
        for (int i = 0; i < count; ++i)
            if (qstricmp(sqlite3_column_name(stmt, i), latin.constData()) == 0)
                return i;
    }
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(sqlite3_column_name(stmt, i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

bool DataSet::HasField(const QString& name) const
{
    return findField(m_statement.handle(), m_fieldCount, name) >= 0;
}

int DataSet::FieldIndex(const QString& name) const
{
    const int i = findField(m_statement.handle(), m_fieldCount, name);
    if (i < 0)
        throw DbError(QStringLiteral("'%1' 필드를 찾을 수 없습니다.").arg(name));
    return i;
}

void DataSet::checkRow(int index) const
{
    // Rows read ahead that end before the row the cursor stood on: the failure is what is left.
    if (m_readAhead && m_aheadAt >= m_aheadRows && m_aheadError)
        std::rethrow_exception(m_aheadError);
    if (m_eof)
        throw DbError(QStringLiteral("읽을 행이 없습니다."));
    if (index < 0 || index >= m_fieldCount)
        throw DbError(QStringLiteral("필드 번호 %1이(가) 범위를 벗어났습니다.").arg(index));
}

bool DataSet::IsNull(int index) const
{
    checkRow(index);
    return columnType(index) == SQLITE_NULL;
}

namespace {

DataSet::StoredValue storedOf(sqlite3_value* v)
{
    const StatementCell cell(v);
    DataSet::StoredValue out;
    switch (cell.type()) {
    case SQLITE_INTEGER:
        out.Kind = DataSet::Stored::Integer;
        out.Integer = cell.int64();
        break;
    case SQLITE_FLOAT:
        out.Kind = DataSet::Stored::Real;
        out.Real = cell.real();
        break;
    case SQLITE_NULL: break;
    default:
        out.Kind = DataSet::Stored::Text;
        out.Utf8 = cell.utf8();
        break;
    }
    return out;
}

} // namespace

DataSet::StoredValue DataSet::StoredAt(int index) const
{
    checkRow(index);
    // One call into the statement for the cell, where its type and then its content would take a
    // call each: a list stores every cell of thousands of rows.
    sqlite3_value* v = ahead(index);
    return storedOf(v ? v : sqlite3_column_value(m_statement.handle(), index));
}

void DataSet::StoredRow(const int* fields, size_t count, StoredValue* into) const
{
    if (count == 0)
        return;
    checkRow(fields[0]);
    sqlite3_stmt* stmt = m_statement.handle();
    for (size_t i = 0; i < count; ++i) {
        const int index = fields[i];
        if (index < 0 || index >= m_fieldCount)
            checkRow(index);
        sqlite3_value* v = ahead(index);
        into[i] = storedOf(v ? v : sqlite3_column_value(stmt, index));
    }
}

double DataSet::AsReal(int index) const
{
    checkRow(index);
    return columnDouble(index);
}

int64_t DataSet::AsInt64(int index) const
{
    checkRow(index);
    return int64Of(DataSetCell{*this, index});
}

Money DataSet::AsMoney(int index) const
{
    checkRow(index);
    return moneyOf(DataSetCell{*this, index});
}

QString DataSet::AsString(int index) const
{
    checkRow(index);
    switch (columnType(index)) {
    case SQLITE_NULL: return QString();
    case SQLITE_FLOAT: return realText(columnDouble(index));
    default: return QString::fromUtf8(columnUtf8(index));
    }
}

QByteArrayView DataSet::AsUtf8(int index) const
{
    checkRow(index);
    return utf8Of(DataSetCell{*this, index}, m_number);
}

QVariant DataSet::AsVariant(int index) const
{
    checkRow(index);
    switch (columnType(index)) {
    case SQLITE_INTEGER: return QVariant(qint64(columnInt64(index)));
    case SQLITE_FLOAT: return QVariant(columnDouble(index));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(QString::fromUtf8(columnUtf8(index)));
    }
}
