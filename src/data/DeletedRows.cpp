#include "data/DeletedRows.h"

#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"

namespace {

struct TMasterTexts
{
    const char* Table;
    const char* NameExpr; // of the row m
    QString Noun;
    QString Particle; // 을 or 를, after the noun or its closing parenthesis
};

const TMasterTexts& textsOf(NamedMaster master)
{
    static const TMasterTexts texts[] = {
        {"item", "m.itemname", QStringLiteral("상품"), QStringLiteral("을")},
        {"busipart", "m.shortname", QStringLiteral("거래처"), QStringLiteral("를")},
        {"bankbook", "m.bankname || ', ' || m.accountnumber", QStringLiteral("은행계좌"), QStringLiteral("를")},
        {"creditcard", "m.name", QStringLiteral("신용카드"), QStringLiteral("를")},
        {"employee", "m.fullname", QStringLiteral("사원"), QStringLiteral("을")},
        {"inoutaccount", "m.name", QStringLiteral("입출금항목"), QStringLiteral("을")},
    };
    return texts[size_t(master)];
}

} // namespace

QString DeletedRowMessage(NamedMaster master, const QString& name)
{
    const TMasterTexts& t = textsOf(master);
    const QString what = name.isEmpty() ? QStringLiteral("선택한 ") + t.Noun : t.Noun + u'(' + name + u')';
    return what + t.Particle + QStringLiteral(" 찾을 수 없어 저장하지 않았습니다. 다른 사용자가 삭제하였을 수 있습니다.");
}

QString NamedRowName(NamedMaster master, int64_t id)
{
    if (id <= 0)
        return {};
    const TMasterTexts& t = textsOf(master);
    return QueryStringDef(TSQLStatement(QStringLiteral("select %1 from %2 m where m.pkid = :id:")
                                            .arg(QLatin1String(t.NameExpr), QLatin1String(t.Table)))
                              .SetInt64("id", id),
                          QString());
}

void RefuseDeletedRows(Database& db, NamedMaster master, const std::vector<TNamedRow>& rows, const QString& message)
{
    std::vector<int64_t> ids;
    std::vector<const TNamedRow*> named;
    for (const TNamedRow& r : rows)
        if (r.Id > 0) {
            ids.push_back(r.Id);
            named.push_back(&r);
        }
    if (ids.empty())
        return;
    const DataSet gone = OpenDataSet(
        db, TSQLStatement(QStringLiteral("select j.key from json_each(:ids:) j where not exists (select 1 from %1 m "
                                         "where m.pkid = j.value) order by j.key limit 1")
                              .arg(QLatin1String(textsOf(master).Table)))
                .SetString("ids", JsonIdArray(ids)));
    if (gone.Eof())
        return;
    const QString& name = named[size_t(gone.AsInt64(0))]->Name;
    throw AppError(message.isEmpty() ? DeletedRowMessage(master, name) : message.arg(name));
}

void RefuseDeletedRows(NamedMaster master, const std::vector<TNamedRow>& rows, const QString& message)
{
    RefuseDeletedRows(DBConnection(), master, rows, message);
}

QString StoredNameWhereGone(const QString& master, const QString& column, const QString& stored)
{
    return QStringLiteral("case when %1.pkid is null then %3 else %1.%2 end").arg(master, column, stored);
}

QString ItemNameWhereGone(TSQLStatement& sql, const QString& master, const QString& lineItem)
{
    sql.SetString("deleteditem", kDeletedItemName);
    return QStringLiteral("case when %1.pkid is null and %2>0 then :deleteditem: else %1.itemname end")
        .arg(master, lineItem);
}
