#pragma once

#include "data/Dbacc.h"

#include <QString>

#include <cstdint>

// A small trading history for the price rules and windows.
//
// Partners: 1 "P-A" 가나상사 (customer), 2 "P-B" 다라상회 (customer), 3 "P-C" 마바유통
// (supplier), 4 "P-D" 사아물산, 5 without a code.
// Items: 10 "A1" 볼펜/흑색/0.5, 11 "A1" 볼펜/NULL spec, 12 "B1" 공책/A4, 13 "C1" 연필/HB,
// 14 without a code.
namespace price_fixture {

// "yyyy-mm-dd" + (voucher + 2147483647) + (line + 2147483647), each ten digits.
inline QString SKey(const QString& date, int64_t voucher, int64_t line)
{
    return date + QString::number(voucher + 2147483647LL).rightJustified(10, u'0') +
           QString::number(line + 2147483647LL).rightJustified(10, u'0');
}

inline void Partner(int64_t id, const char* alias, const char* name, const char* role = "매출처")
{
    TSQLStatement sql("insert into busipart (pkid, alias, shortname, partnerroll) values (:id:, :alias:, :name:, :role:)");
    sql.SetInt64("id", id).SetString("name", QString::fromUtf8(name)).SetString("role", QString::fromUtf8(role));
    if (alias)
        sql.SetString("alias", QString::fromUtf8(alias));
    else
        sql.SetNull("alias");
    ExecSQL(sql);
}

inline void Item(int64_t id, const char* alias, const char* name, const char* spec, const char* detail,
                 int64_t purchase = 0, int64_t wholesale = 0, int64_t retail = 0)
{
    TSQLStatement sql("insert into item (pkid, alias, itemname, subitemname, shortname, purchaseprice, wholesaleprice, "
                      "retailprice) values (:id:, :alias:, :name:, :spec:, :detail:, :p:, :w:, :r:)");
    sql.SetInt64("id", id).SetString("name", QString::fromUtf8(name));
    alias ? sql.SetString("alias", QString::fromUtf8(alias)) : sql.SetNull("alias");
    spec ? sql.SetString("spec", QString::fromUtf8(spec)) : sql.SetNull("spec");
    detail ? sql.SetString("detail", QString::fromUtf8(detail)) : sql.SetNull("detail");
    sql.SetInt64("p", purchase).SetInt64("w", wholesale).SetInt64("r", retail);
    ExecSQL(sql);
}

inline void Voucher(int64_t id, const char* date, int type, int64_t partner)
{
    ExecSQL(TSQLStatement("insert into transactlog (pkid, entered, transacttype, busipartid) values (:id:, :d:, :t:, :p:)")
                .SetInt64("id", id)
                .SetString("d", QString::fromLatin1(date))
                .SetInt64("t", type)
                .SetInt64("p", partner));
}

// One stock line; kind "매출" takes quantity out, "매입" quantity in.
inline void Line(int64_t voucher, int64_t line, const char* date, int64_t item, const char* kind,
                 const char* priceType, double price, double quantity = 1)
{
    const QString k = QString::fromUtf8(kind);
    const bool out = k == QStringLiteral("매출");
    ExecSQL(TSQLStatement("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                          "pricetype, quantityin, quantityout, unitprice, skey) values (:d:, :v:, :n:, :i:, :k:, :k:, "
                          ":pt:, :qi:, :qo:, :price:, :skey:)")
                .SetString("d", QString::fromLatin1(date))
                .SetInt64("v", voucher)
                .SetInt64("n", line)
                .SetInt64("i", item)
                .SetString("k", k)
                .SetString("pt", QString::fromUtf8(priceType))
                .SetFloat("qi", out ? 0 : quantity)
                .SetFloat("qo", out ? quantity : 0)
                .SetFloat("price", price)
                .SetString("skey", SKey(QString::fromLatin1(date), voucher, line)));
}

inline void Make()
{
    Partner(1, "P-A", "가나상사");
    Partner(2, "P-B", "다라상회");
    Partner(3, "P-C", "마바유통", "매입처");
    Partner(4, "P-D", "사아물산");
    Partner(5, nullptr, "코드없음");
    Item(10, "A1", "볼펜", "흑색", "0.5", 100, 150, 200);
    Item(11, "A1", "볼펜", nullptr, nullptr, 90, 140, 190);
    Item(12, "B1", "공책", "A4", "", 500, 700, 1000);
    Item(13, "C1", "연필", "HB", "", 50, 80, 120);
    Item(14, nullptr, "지우개", "", "", 30, 40, 50);

    // Partner 1: two sales of item 10 on one day (voucher 2 beats voucher 1), and within
    // voucher 2 line 2 beats line 1; item 12 bought from it later (a purchase line).
    Voucher(1, "2024-01-10", 10, 1);
    Line(1, 1, "2024-01-10", 10, "매출", "최종단가", 1000, 3);
    Line(1, 2, "2024-01-10", 12, "매출", "소매가", 1000, 1);
    Voucher(2, "2024-01-10", 10, 1);
    Line(2, 1, "2024-01-10", 10, "매출", "도매가", 1100, 4);
    Line(2, 2, "2024-01-10", 10, "매출", "최종단가", 1150, 5);
    Voucher(3, "2024-02-01", 20, 1);
    Line(3, 1, "2024-02-01", 12, "매입", "매입단가", 800, 2);
    // Partner 2: sale of item 10 and of item 13.
    Voucher(4, "2024-03-05", 10, 2);
    Line(4, 1, "2024-03-05", 10, "매출", "최종단가", 1200, 1);
    Line(4, 2, "2024-03-05", 13, "매출", "사용자가격", 70, 10);
    // Partner 3 (supplier): purchase of item 10.
    Voucher(5, "2024-03-06", 20, 3);
    Line(5, 1, "2024-03-06", 10, "매입", "매입단가", 700, 20);
    // Partner 4: only a stock adjustment line, and a carry-over line (no voucher header).
    Voucher(6, "2024-03-07", 70, 4);
    Line(6, 1, "2024-03-07", 10, "조립", "최종단가", 999, 1);
    Line(-1, 1, "2024-01-01", 10, "매출", "최종단가", 555, 1);
}

} // namespace price_fixture
