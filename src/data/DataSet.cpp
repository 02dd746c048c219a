#include "data/DataSet.h"

#include "data/Errors.h"

#include <sqlite3.h>

#include <cmath>

namespace {

QString columnText(sqlite3_stmt* stmt, int index)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return QString::fromUtf8(p, sqlite3_column_bytes(stmt, index));
}

[[noreturn]] void notConvertible(const QString& text, const char* kind)
{
    throw DbError(QStringLiteral("'%1' 값을 %2(으)로 읽을 수 없습니다.").arg(text, QString::fromUtf8(kind)));
}

} // namespace

DataSet::DataSet(PreparedStatement statement) : m_statement(std::move(statement))
{
    m_fieldCount = sqlite3_column_count(m_statement.handle());
    m_eof = !m_statement.Step();
}

void DataSet::Next()
{
    if (!m_eof)
        m_eof = !m_statement.Step();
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
    if (m_eof)
        throw DbError(QStringLiteral("읽을 행이 없습니다."));
    if (index < 0 || index >= m_fieldCount)
        throw DbError(QStringLiteral("필드 번호 %1이(가) 범위를 벗어났습니다.").arg(index));
}

bool DataSet::IsNull(int index) const
{
    checkRow(index);
    return sqlite3_column_type(m_statement.handle(), index) == SQLITE_NULL;
}

DataSet::Stored DataSet::StoredKind(int index) const
{
    checkRow(index);
    switch (sqlite3_column_type(m_statement.handle(), index)) {
    case SQLITE_INTEGER: return Stored::Integer;
    case SQLITE_FLOAT: return Stored::Real;
    case SQLITE_NULL: return Stored::Null;
    default: return Stored::Text;
    }
}

double DataSet::AsReal(int index) const
{
    checkRow(index);
    return sqlite3_column_double(m_statement.handle(), index);
}

int64_t DataSet::AsInt64(int index) const
{
    checkRow(index);
    sqlite3_stmt* stmt = m_statement.handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt, index);
    case SQLITE_FLOAT: return std::llround(sqlite3_column_double(stmt, index));
    case SQLITE_NULL: return 0;
    default: {
        const QString text = columnText(stmt, index).trimmed();
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            notConvertible(text, "정수");
        return v;
    }
    }
}

Money DataSet::AsMoney(int index) const
{
    checkRow(index);
    sqlite3_stmt* stmt = m_statement.handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return Money::fromInt(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT: return Money::fromDouble(sqlite3_column_double(stmt, index));
    case SQLITE_NULL: return Money();
    default: {
        const QString text = columnText(stmt, index);
        const auto m = Money::parse(text);
        if (!m)
            notConvertible(text, "숫자");
        return *m;
    }
    }
}

QString DataSet::AsString(int index) const
{
    checkRow(index);
    sqlite3_stmt* stmt = m_statement.handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL: return QString();
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, index);
        if (d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default: return columnText(stmt, index);
    }
}

QByteArrayView DataSet::AsUtf8(int index) const
{
    checkRow(index);
    sqlite3_stmt* stmt = m_statement.handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL: return {};
    case SQLITE_FLOAT: m_number = AsString(index).toUtf8(); return m_number;
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
        return QByteArrayView(p, sqlite3_column_bytes(stmt, index));
    }
    }
}

QVariant DataSet::AsVariant(int index) const
{
    checkRow(index);
    sqlite3_stmt* stmt = m_statement.handle();
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(stmt, index)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, index));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(columnText(stmt, index));
    }
}
