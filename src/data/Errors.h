#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

// Every rule raises one of these with a Korean message; the window's guard shows message().
class AppError : public std::exception
{
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A failure reported by the database engine (or the absence of an open database). Its message
// says why in Korean; the engine's own text went to the log when it was raised.
class DbError : public AppError
{
public:
    DbError(QString message, int code = 0) : AppError(std::move(message)), m_code(code) {}
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// A database the program must not work on: damaged, or no business database at all. Its
// message is complete as it stands (no "could not read" line goes above it).
class DbUnusableError : public DbError
{
public:
    using DbError::DbError;
};

// A database another connection holds exclusively (or, for an exclusive open, one anybody else
// has open): nothing failed, and the same open may succeed once the other lets go.
class DbInUseError : public DbError
{
public:
    using DbError::DbError;
};

// An amount outside the range of the fixed-point type, or a division by zero.
class MoneyError : public AppError
{
public:
    using AppError::AppError;
};

inline const QString kOutOfMemoryMessage = QStringLiteral("메모리가 부족하여 작업을 마치지 못했습니다.");

// What the user is told of a failure: an AppError's Korean message; of any other exception (a
// fault of the program, or memory running out) a Korean line, its own text going to the log.
QString UserMessage(const std::exception& e);
