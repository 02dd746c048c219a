#pragma once

#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// The bare references of the save benchmarks, written with the engine's own calls: persistent
// statements finalised with their holder. A statement that cannot be prepared or run ends the
// benchmark, so a failing reference is never timed as a fast one.
class BareStatements
{
public:
    explicit BareStatements(sqlite3* handle) : db(handle) {}
    ~BareStatements()
    {
        for (sqlite3_stmt* s : m_all)
            sqlite3_finalize(s);
    }
    BareStatements(const BareStatements&) = delete;
    BareStatements& operator=(const BareStatements&) = delete;

    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), sql);
            std::exit(1);
        }
        m_all.push_back(s);
        return s;
    }
    void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    sqlite3* const db;

private:
    std::vector<sqlite3_stmt*> m_all;
};

// Steps the statement to its end and resets it.
inline void BareRun(sqlite3_stmt* s)
{
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
        std::exit(2);
    }
    sqlite3_reset(s);
}

inline void BindText(sqlite3_stmt* s, int index, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    sqlite3_bind_text(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}
