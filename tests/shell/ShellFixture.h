/*
 * Helpers for the shell tests: a scope that switches the secure mode globals, inserts that build
 * the smallest useful rows, and a printer for failed QString comparisons. The inserts go through
 * ExecInsert without naming a database and return its 64-bit result, so a partner's or employee's
 * result can be handed to insertVoucher as its busipartid or inchargeid.
 */
#pragma once

#include "support/TestSupport.h"

#include "data/IniFile.h"

#include "data/Common.h"
#include "data/Rights.h"

#include <QDate>
#include <QString>

#include <initializer_list>

// Secure mode on for the scope, with exactly the listed rights granted to a user who is not an
// administrator; off again afterwards.
class RightsScope
{
public:
    // The rights live in process-wide globals, so two of these scopes must not overlap: the inner
    // one's end would switch secure mode off for the outer one too.
    explicit RightsScope(std::initializer_list<int> granted)
    {
        UseSecureMode = 1;
        UserRights.clear();
        UserRights.insert(QStringLiteral("ADMIN"), QStringLiteral("N"));
        // Keys are the ids in decimal text, so granting {1070} stores "1070" with "Y"; an id not
        // listed has no entry.
        for (int id : granted)
            UserRights.insert(QString::number(id), QStringLiteral("Y"));
    }
    ~RightsScope()
    {
        UseSecureMode = 0;
        UserRights.clear();
    }
};

inline int64_t insertPartner(const QString& shortName, const QString& alias = QString())
{
    // The :n: mark stands twice, so the short name also becomes the legal name.
    return ExecInsert(TSQLStatement("insert into busipart (alias, shortname, legalname, partnerroll) "
                                    "values (:a:, :n:, :n:, '매출처')")
                          .SetString("a", alias)
                          .SetString("n", shortName));
}

inline int64_t insertEmployee(const QString& name)
{
    return ExecInsert(TSQLStatement("insert into employee (alias, fullname) values ('E', :n:)").SetString("n", name));
}

// A bare voucher header, enough for the journal's list.
inline int64_t insertVoucher(const QDate& date, int kind, int64_t partner, int64_t employee, int64_t amount,
                             const QString& remark = QString())
{
    return ExecInsert(TSQLStatement("insert into transactlog (entered, transacttype, amount, busipartid, inchargeid, "
                                    "remark) values (:d:, :k:, :a:, :p:, :e:, :r:)")
                          .SetString("d", DateToYmdStr(date))
                          .SetInt64("k", kind)
                          .SetInt64("a", amount)
                          .SetInt64("p", partner)
                          .SetInt64("e", employee)
                          .SetString("r", remark));
}

#include <ostream>

// GoogleTest finds this overload by argument lookup and prints the text itself when a comparison
// fails.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
