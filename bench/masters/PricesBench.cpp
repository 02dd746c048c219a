// The price rules on a copy of the generated business place:
// - the unit-price list of a (partner, item) pair with history;
// - the last sales of a customer and the per-partner price list, with the partner filter inside
//   the aggregate, against the statement that groups every partner's lines and filters after;
// - the per-item list;
// - the item price table over every item;
// - the price adjustment of every customer's stored prices in one transaction, against the same
//   reads and writes in bare SQL in one transaction, and, for the record, against one UPDATE per
//   customer with the item subquery (measured on a slice of customers, per customer).

#include "masters/PriceRules.h"

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Pieces.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_map>

namespace {

// The statement as first written: the last line of every (partner, item), then the partner.
TSQLStatement groupAllThenFilter(int64_t partner)
{
    return TSQLStatement()
        .Add("select b.itemid, c.alias, c.itemname, c.subitemname, c.shortname, a.busipartid,")
        .Add("  b.pricetype, b.unitprice as price, b.transactdate")
        .Add("from (select trs.busipartid, inv.itemid, max(inv.skey) as skey")
        .Add("  from inventorytrack inv inner join transactlog trs on trs.pkid=inv.transactid")
        .Add("  where (inv.invtype='매출' or inv.invtype='매입') group by trs.busipartid, inv.itemid) a")
        .Add("inner join inventorytrack b on b.skey=a.skey")
        .Add("left join item c on c.pkid=a.itemid")
        .Add("where (0=0) and (a.busipartid = :p:)")
        .Add("order by c.alias, c.subitemname, c.shortname, b.pricetype")
        .SetInt64("p", partner);
}

// The adjustment of every customer's stored prices as bare statements in one transaction: the
// customers read in the list's order with their names, the stored prices of the chosen items
// read once and grouped by customer, then each price rewritten by its row id, customer by
// customer, as the adjustment writes them.
struct BareAdjust : BareStatements
{
    sqlite3_stmt *customers, *prices, *update;

    explicit BareAdjust(sqlite3* handle) : BareStatements(handle)
    {
        customers = Prepare("select pkid, alias, shortname from busipart where (1=1) order by alias, pkid");
        prices = Prepare("select rowid, customerid, price from pricesearcheach where itemid in (select pkid from item "
                         "where (1=1))");
        update = Prepare("update pricesearcheach set itemno=-3, transactdate=?1, price=?2 where rowid=?3");
    }
    int run(Money factor, const QString& day)
    {
        struct Row
        {
            int64_t rowId;
            std::optional<Money> price;
        };
        Exec("begin immediate");
        std::unordered_map<int64_t, size_t> position;
        qsizetype names = 0;
        while (sqlite3_step(customers) == SQLITE_ROW) {
            position.emplace(sqlite3_column_int64(customers, 0), position.size());
            for (int c : {1, 2})
                names += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(customers, c)),
                                           sqlite3_column_bytes(customers, c))
                             .size();
        }
        sqlite3_reset(customers);
        std::vector<std::vector<Row>> rowsOf(position.size());
        while (sqlite3_step(prices) == SQLITE_ROW) {
            const auto it = position.find(sqlite3_column_int64(prices, 1));
            if (it == position.end())
                continue;
            std::optional<Money> price;
            if (sqlite3_column_type(prices, 2) != SQLITE_NULL)
                price = Money::fromDouble(sqlite3_column_double(prices, 2));
            rowsOf[it->second].push_back({sqlite3_column_int64(prices, 0), price});
        }
        sqlite3_reset(prices);
        const QByteArray dayText = day.toUtf8();
        int written = 0;
        for (const std::vector<Row>& rows : rowsOf)
            for (const Row& row : rows) {
                sqlite3_bind_text(update, 1, dayText.constData(), int(dayText.size()), SQLITE_STATIC);
                if (row.price)
                    sqlite3_bind_double(update, 2, (*row.price * factor).toDouble());
                else
                    sqlite3_bind_null(update, 2);
                sqlite3_bind_int64(update, 3, row.rowId);
                BareRun(update);
                ++written;
            }
        Exec("commit");
        return names < 0 ? -1 : written;
    }
};

} // namespace

int main(int argc, char** argv)
{
    Pieces::KeepFreedMemoryInHeap();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = CopyBenchBusinessPlace(dir.path());
    Database db;
    OpenBenchPlace(db, folder);

    // The busiest customer and its most traded item.
    const int64_t partner = QueryInteger(TSQLStatement(
        "select t.busipartid from inventorytrack i join transactlog t on t.pkid=i.transactid "
        "where i.invtype='매출' group by t.busipartid order by count(*) desc limit 1"));
    const int64_t item = QueryInteger(
        TSQLStatement("select i.itemid from inventorytrack i join transactlog t on t.pkid=i.transactid "
                      "where t.busipartid=:p: group by i.itemid order by count(*) desc limit 1")
            .SetInt64("p", partner));
    const int64_t lines = QueryInteger(TSQLStatement("select count(*) from inventorytrack"));
    std::printf("stock_lines: %lld lines\n", static_cast<long long>(lines));

    size_t offered = 0;
    const double picker = BestMs(20, [&] { offered = UnitPriceRows(partner, item).size(); });
    std::printf("unit_price_list_rows: %zu rows\n", offered);
    PrintMs("unit_price_list", picker, 3);

    int saleRows = 0;
    const double lastSale = BestMs(5, [&] { saleRows = ReadRowsAsText(LastSaleOfItemsStatement(partner)); });
    std::printf("last_sale_of_items_rows: %d rows\n", saleRows);
    PrintMs("last_sale_of_items", lastSale);

    const TItemRecord open;
    int listRows = 0, refRows = 0;
    const double list = BestMs(5, [&] { listRows = ReadRowsAsText(PriceListForBusiPartStatement(partner, open, open)); });
    const double reference = BestMs(3, [&] { refRows = ReadRowsAsText(groupAllThenFilter(partner)); });
    std::printf("price_list_for_partner_rows: %d rows (reference %d)\n", listRows, refRows);
    PrintMs("price_list_for_partner", list);
    PrintMs("price_list_for_partner_group_all_then_filter", reference);
    PrintNotBar("price_list_for_partner_vs_group_all_then_filter", list / reference);

    const TBusiPartRecord anyPartner;
    int itemRows = 0;
    const double perItem = BestMs(5, [&] { itemRows = ReadRowsAsText(PriceListForItemStatement(item, anyPartner, anyPartner)); });
    std::printf("price_list_for_item_rows: %d rows\n", itemRows);
    PrintMs("price_list_for_item", perItem);

    int tableRows = 0;
    const double table = BestMs(5, [&] { tableRows = ReadRowsAsText(PriceTableStatement(open, open)); });
    std::printf("price_table_rows: %d rows\n", tableRows);
    PrintMs("price_table", table);

    // 100 stored prices per customer.
    ExecSQL(TSQLStatement("delete from pricesearcheach"));
    ExecSQL(TSQLStatement("insert into pricesearcheach (customerid, itemid, pricetype, price, transactdate, itemno) "
                          "select b.pkid, i.pkid, '최종단가', 1000, '2025-01-01', 1 from busipart b "
                          "join (select pkid from item order by pkid limit 100) i"));
    const int64_t stored = QueryInteger(TSQLStatement("select count(*) from pricesearcheach"));
    const int64_t customers = QueryInteger(TSQLStatement("select count(*) from busipart"));
    std::printf("adjust_stored_prices: %lld rows of %lld customers\n", static_cast<long long>(stored),
                static_cast<long long>(customers));
    // A rate of 100 % keeps every price, so each run finds the prices the one before left.
    TPrcAdjustRange all;
    BareAdjust bareAdjust(db.Handle());
    int adjusted = 0, bareAdjusted = 0;
    const auto [adjust, adjustRef] = BestMsTakingTurns(
        3, [&] { adjusted = AdjustCustomerPrices(all, Money::fromInt(100), QDate(2026, 1, 1)).Rows; },
        [&] { bareAdjusted = bareAdjust.run(Money::fromInt(1), QStringLiteral("2026-01-01")); });
    std::printf("adjusted rows: %d (bare %d)\n", adjusted, bareAdjusted);
    PrintMs("adjust_all_customers", adjust, 1);
    PrintMs("adjust_all_customers_bare_sql", adjustRef, 1);
    PrintRatio("adjust_all_customers_vs_bare_sql", adjust / adjustRef);

    // The reference: one UPDATE per customer, in one transaction, on the first 50 customers.
    const int slice = 50;
    std::vector<int64_t> ids;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from busipart order by pkid limit 50")); !ds.Eof(); ds.Next())
        ids.push_back(ds.AsInt64(0));
    const double perStatement = BestMs(2, [&] {
        Transaction tx(db);
        for (int64_t id : ids)
            ExecSQL(TSQLStatement("update pricesearcheach set itemno=-3, transactdate='2026-01-01', "
                                  "price=round(price*100.0/100, 4) where (customerid=:c:) and itemid in "
                                  "(select pkid from item where (1=1))")
                        .SetInt64("c", id));
        tx.Commit();
    });
    const double oursPerCustomer = adjust / double(customers);
    const double refPerCustomer = perStatement / double(slice);
    PrintMs("adjust_per_customer", oursPerCustomer, 3);
    PrintMs("adjust_per_customer_update_statement", refPerCustomer, 3);
    PrintNotBar("adjust_vs_one_update_per_customer", oursPerCustomer / refPerCustomer, 3);

    SetDBConnection(nullptr);
    db.Close();
    return 0;
}
