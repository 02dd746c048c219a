#include "data/Upgrade.h"

#include "data/ClosedBillSales.h"
#include "data/Common.h"
#include "data/Company.h"
#include "data/DeletedRows.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace {

std::array<qint64, 4> versionParts(const QString& version)
{
    const QStringList parts = version.trimmed().split(u'.');
    std::array<qint64, 4> out{};
    bool ok = parts.size() >= 4;
    for (int i = 0; ok && i < 4; ++i) {
        out[size_t(i)] = parts[i].trimmed().toLongLong(&ok);
        ok = ok && out[size_t(i)] >= 0;
    }
    if (!ok)
        throw AppError(QStringLiteral("데이터베이스 버전 '%1'을(를) 알 수 없습니다.").arg(version));
    return out;
}

const QString kProgressCaption = QStringLiteral("데이터베이스 업데이트");
const QString kProgressMessage = QStringLiteral("    데이터베이스를 업데이트하고 있습니다.    ");

// Structural items only run when their column, table or index is missing, so a step that is
// run again (a database that lost its version row) does not fail on what it already has.
void addColumn(Database& db, const QString& table, const QString& column, const QString& type)
{
    if (!FieldExists(db, table, column))
        ExecQuery(db, QStringLiteral("alter table [%1] add [%2] %3").arg(table, column, type));
}

bool tableExists(Database& db, const QString& table)
{
    return QueryIntegerDef(db,
                           TSQLStatement("select count(*) from sqlite_master where type='table' and name=:t: "
                                         "collate nocase")
                               .SetString("t", table),
                           0) > 0;
}

QString fillPriceTableSql()
{
    return QStringLiteral(
               "insert into prctable \r(itemid, busipartid, pricetype, price, transactid, itemno, skey) \r"
               "select a.itemid, a.busipartid, b.pricetype, b.unitprice, b.transactid, b.itemno, a.skey \r"
               "from \r  ( \r    select itemid, busipartid, max(skey) as skey \r    from inventorytrack inv \r"
               "    inner join transactlog trs on trs.pkid=inv.transactid \r"
               "    where inv.invtype=:kind: and inv.invtype2=:kind: \r    group by itemid, busipartid \r  ) a \r"
               "inner join \r  inventorytrack b on b.skey=a.skey \r");
}

using Item = std::function<void(Database&)>;

struct Step
{
    QString version;
    std::vector<Item> items;
};

Item sql(const QString& text)
{
    return [text](Database& db) { ExecQuery(db, TSQLStatement(text)); };
}

// Widening a text column: SQLite does not limit text lengths, so there is nothing to do.
Item widenColumn()
{
    return [](Database&) {};
}

// What the texts stored before lines named their items can still be tied to: only where the item is
// still there and its own text is the one stored, so a tie never gives a text to another item. A sale
// on a bill keeps its first line's item's text; a line of a bill printed from one sale is tied to the
// item of that sale whose text (with or without its detail) it is.
void tieStoredTextsToTheirItems(Database& db)
{
    ExecSQL(db, TSQLStatement(
                    "update sale set taxbillitemid = b.pkid, taxbilltext = ifnull(b.itemname, '') || ' ' || "
                    "ifnull(b.subitemname, '') || ' ' || ifnull(b.shortname, '') from inventorytrack f join item b on "
                    "b.pkid = f.itemid where ifnull(sale.taxbillno, 0) > 0 and f.pkid = (select g.pkid from "
                    "inventorytrack g where g.transactid = sale.transactid order by g.itemno, g.pkid limit 1)"));
    struct Bill
    {
        int64_t Id = 0, Sale = 0;
        QString Names[4];
    };
    std::vector<Bill> bills;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select t.pkid, min(s.transactid), t.item0name, t.item1name, "
                                                    "t.item2name, t.item3name, t.item0month, t.item1month, "
                                                    "t.item2month, t.item3month from taxbill t join sale s on "
                                                    "s.taxbillno = t.pkid where t.pubtype = 0 group by t.pkid having "
                                                    "count(*) = 1"));
         !ds.Eof(); ds.Next()) {
        Bill b{ds.AsInt64(0), ds.AsInt64(1), {}};
        for (int line = 0; line < 4; ++line)
            if (!ds.AsString(6 + line).isEmpty()) // an item line, not the "외 N 품목" line
                b.Names[line] = ds.AsString(2 + line);
        bills.push_back(std::move(b));
    }
    for (const Bill& b : bills) {
        std::vector<std::pair<int64_t, QStringList>> items; // each line's item, with the texts it makes
        for (DataSet ds = OpenDataSet(db, TSQLStatement("select b.pkid, b.itemname, b.subitemname, b.shortname from "
                                                        "inventorytrack f join item b on b.pkid = f.itemid where "
                                                        "f.transactid = :t: order by f.itemno, f.pkid")
                                              .SetInt64("t", b.Sale));
             !ds.Eof(); ds.Next()) {
            const QString plain = ds.AsString(1) + QStringLiteral("||") + ds.AsString(2);
            items.push_back({ds.AsInt64(0), {plain, plain + u' ' + ds.AsString(3)}});
        }
        for (int line = 0; line < 4; ++line) {
            if (b.Names[line].isEmpty())
                continue;
            // Two items of the sale that make the same text could each be the line's: neither is tied.
            int64_t only = 0;
            bool several = false;
            for (const auto& [item, texts] : items)
                if (texts.contains(b.Names[line])) {
                    several = several || (only != 0 && only != item);
                    only = item;
                }
            if (only != 0 && !several)
                ExecSQL(db, TSQLStatement(QStringLiteral("update taxbill set item%1itemid = :i: where pkid = :p:").arg(line))
                                .SetInt64("i", only)
                                .SetInt64("p", b.Id));
        }
    }
}

// The sales linked to a bill before bills kept what they were built from: each as it stands now,
// named as the bill's sale list names it (its first line's item, " 외" when it has more lines; that
// item deleted, the text the sale keeps for that very item, else the deleted item's text). A bill
// from sales whose stored totals its linked sales do not make (sales a closing moved away, or one
// deleted or changed, which cannot be told apart now) keeps the difference in a row of sale 0: the
// bill stands as stored, and a save that builds it again from its sales says that the difference
// leaves it.
void coverLinkedSales(Database& db)
{
    if (!tableExists(db, QStringLiteral("taxbillsale")))
        db.ExecScript(CreateTableSql(*FindTable(QStringLiteral("taxbillsale"))));
    // A bill's sales are found by it, here and in the sale table.
    db.ExecScript(QStringLiteral("create index if not exists ix_taxbillsale_bill on taxbillsale (taxbillid); "
                                 "create index if not exists ix_sale_taxbill on sale (taxbillno)"));
    ExecSQL(db, TSQLStatement(
                    "insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax, "
                    "saletext, archived) "
                    "select q.taxbillno, q.transactid, q.busipartid, q.taxtype - 1, q.entered, q.itemprice, q.tax, "
                    "case when q.lines = 0 then '' else (case when b.pkid is not null then ifnull(b.itemname, '') "
                    "|| ' ' || ifnull(b.subitemname, '') || ' ' || ifnull(b.shortname, '') when f.itemid > 0 and "
                    "q.taxbillitemid = f.itemid and q.taxbilltext is not null then q.taxbilltext else :deleted: end) "
                    "|| case when q.lines > 1 then ' 외' else '' end end, 0 "
                    "from (select s.taxbillno, s.transactid, trs.busipartid, s.taxtype, trs.entered, s.itemprice, "
                    "s.tax, s.taxbillitemid, s.taxbilltext, (select count(*) from inventorytrack c where "
                    "c.transactid = s.transactid) as lines, (select g.pkid from inventorytrack g where "
                    "g.transactid = s.transactid order by g.itemno, g.pkid limit 1) as firstline from sale s join "
                    "transactlog trs on trs.pkid = s.transactid join taxbill t on t.pkid = s.taxbillno where "
                    "ifnull(s.taxbillno, 0) > 0 and not exists (select 1 from taxbillsale e where e.taxbillid = "
                    "s.taxbillno and e.transactid = s.transactid)) q left join inventorytrack f on f.pkid = "
                    "q.firstline left join item b on b.pkid = f.itemid")
                    .SetString("deleted", kDeletedItemName));
    ExecSQL(db, TSQLStatement(
                    "insert into taxbillsale (taxbillid, transactid, busipartid, taxtype, entered, itemprice, tax, "
                    "saletext, archived) "
                    "select t.pkid, 0, t.customerid, t.taxtype1, t.saledate1, round(t.supplyprice - ifnull(s.supply, "
                    "0), 4), round(t.tax - ifnull(s.tax, 0), 4), '', 0 from taxbill t left join (select taxbillno, "
                    "sum(itemprice) as supply, sum(tax) as tax from sale where taxbillno > 0 group by taxbillno) s on "
                    "s.taxbillno = t.pkid where t.pubtype = 1 and (round(t.supplyprice) <> round(ifnull(s.supply, 0)) "
                    "or round(t.tax) <> round(ifnull(s.tax, 0))) and not exists (select 1 from taxbillsale e where "
                    "e.taxbillid = t.pkid and e.transactid = 0)"));
}

// A covered sale is unchanged only while all a bill shows of it is, its lines included, and one a
// closing moved keeps the state the closing moved it with. Before this step a bill recorded its sales
// without their lines, a closing of the last release moved them without recording them, and one of an
// earlier release left only its month's archive, the bill keeping their amount as a row of sale 0.
// The sales in the place are taken as their lines stand now. Those a closing moved are looked for in
// the month archives beside the place (FindClosedBillSales): an archived sale found there takes the
// state it was moved with; the sales an earlier release's closing moved join the bill as archived sales
// (their dates, texts and figures), and what the row of sale 0 still holds beyond them stays: beyond a
// month the place has closed, as a part of closed months the bill keeps; otherwise, or where it is less
// than nothing (a linked sale that grew), as a difference the bill's next save tells.
QDate monthEnd(const QString& day)
{
    const QDate d = YmdStrToDate(day);
    return d.isValid() ? QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1) : d;
}

void recordWhatBillsShow(Database& db)
{
    // As the schema makes them: the closed state is known where its date is (a text, null until then).
    for (const char* column : {"linesdigest", "closedbusipartid", "closedtaxtype", "closedlinesdigest"})
        addColumn(db, "taxbillsale", QString::fromLatin1(column), ColumnTypeSql(ColumnType::Integer));
    for (const char* column : {"closeditemprice", "closedtax"})
        addColumn(db, "taxbillsale", QString::fromLatin1(column), ColumnTypeSql(ColumnType::Real));
    for (const char* column : {"closedentered", "closedsaletext"})
        addColumn(db, "taxbillsale", QString::fromLatin1(column), ColumnTypeSql(ColumnType::Text));
    ExecSQL(db, TSQLStatement(QStringLiteral("update taxbillsale set linesdigest = %1 where archived = 0 and "
                                             "transactid > 0")
                                  .arg(SaleLinesDigestSql(QStringLiteral("taxbillsale.transactid")))));

    std::vector<TBillToFind> bills;
    for (DataSet ds = OpenDataSet(db, TSQLStatement("select t.pkid, t.taxbillno, ifnull(t.customerid, 0) from taxbill "
                                                    "t where exists (select 1 from taxbillsale e where e.taxbillid = "
                                                    "t.pkid and (e.transactid = 0 or (e.archived <> 0 and "
                                                    "e.closedentered is null)))"));
         !ds.Eof(); ds.Next())
        bills.push_back({ds.AsInt64(0), ds.AsString(1), ds.AsInt64(2)});
    if (bills.empty())
        return;
    const QString folder = QFileInfo(db.FileName()).absolutePath();
    const TClosedBillSales closedSales = FindClosedBillSales(db, folder, bills);
    const std::map<int64_t, std::vector<TSaleAsBilled>>& found = closedSales.Sales;
    // What the bill billed of an archived sale was recorded without its lines: they are taken as the
    // closing moved them, while its date, partner, VAT kind, amounts and text are still compared. A sale
    // the bill did not record at all is recorded as the closing moved it.
    const auto setClosed = [&](int64_t row, const TSaleAsBilled& s, bool recorded) {
        TSQLStatement sql(QStringLiteral("update taxbillsale set %1, %2 where pkid = :r:")
                              .arg(CoverStateSql(QStringLiteral("closed")),
                                   recorded ? QStringLiteral("linesdigest = :closedlinesdigest:") : CoverStateSql(QString())));
        BindCoverState(sql, QStringLiteral("closed"), s);
        if (!recorded)
            BindCoverState(sql, QString(), s);
        ExecSQL(db, sql.SetInt64("r", row));
    };
    for (const TBillToFind& bill : bills) {
        const auto it = found.find(bill.Id);
        const std::vector<TSaleAsBilled> none;
        const std::vector<TSaleAsBilled>& closed = it == found.end() ? none : it->second;
        // What the bill covers already, by sale: an archived sale without its closed state takes it.
        std::vector<int64_t> covered;
        int64_t earlierRow = 0;
        Money beyondSupply, beyondTax;
        QString periodFrom;
        for (DataSet ds = OpenDataSet(db, TSQLStatement("select e.pkid, e.transactid, e.archived, e.closedentered is "
                                                        "null, e.itemprice, e.tax, t.saledate1 from taxbillsale e "
                                                        "join taxbill t on t.pkid = e.taxbillid where e.taxbillid = :b:")
                                              .SetInt64("b", bill.Id));
             !ds.Eof(); ds.Next()) {
            const int64_t sale = ds.AsInt64(1);
            if (sale == 0) {
                earlierRow = ds.AsInt64(0);
                beyondSupply = ds.AsMoney(4);
                beyondTax = ds.AsMoney(5);
                periodFrom = ds.AsString(6);
                continue;
            }
            covered.push_back(sale);
            if (ds.AsInt64(2) == 0 || !ds.AsBool(3))
                continue;
            const auto state = std::find_if(closed.begin(), closed.end(),
                                            [&](const TSaleAsBilled& s) { return s.TransactId == sale; });
            if (state != closed.end())
                setClosed(ds.AsInt64(0), *state, true);
        }
        if (earlierRow == 0)
            continue;
        for (const TSaleAsBilled& s : closed) {
            if (std::find(covered.begin(), covered.end(), s.TransactId) != covered.end())
                continue;
            const int64_t row = ExecInsert(db, TSQLStatement("insert into taxbillsale (taxbillid, transactid, archived) "
                                                             "values (:b:, :t:, 1)")
                                                   .SetInt64("b", bill.Id)
                                                   .SetInt64("t", s.TransactId));
            setClosed(row, s, false);
            beyondSupply -= s.ItemPrice;
            beyondTax -= s.Tax;
        }
        // Less than half a won either way is what the bill's whole-won totals rounded, nothing more.
        const Money half = Money::fromRaw(Money::Scale / 2);
        const auto wonSign = [&](Money m) { return m.abs() < half ? 0 : m.sign(); };
        if (wonSign(beyondSupply) == 0 && wonSign(beyondTax) == 0) {
            ExecSQL(db, TSQLStatement("delete from taxbillsale where pkid = :r:").SetInt64("r", earlierRow));
            continue;
        }
        // Beyond its sales, the bill billed a month the place has closed: one an archive shows closed, or
        // one up to whose end the place holds no voucher at all (a closing takes all of them out; the
        // archive may have been moved away).
        const bool closedMonth =
            (!closedSales.LatestClosedDay.isEmpty() && periodFrom <= closedSales.LatestClosedDay) ||
            QueryInteger(db, TSQLStatement("select count(*) from transactlog where entered <= :to:")
                                 .SetString("to", DateToYmdStr(monthEnd(periodFrom)))) == 0;
        const bool closedPart = wonSign(beyondSupply) >= 0 && wonSign(beyondTax) >= 0 && closedMonth;
        ExecSQL(db, TSQLStatement("update taxbillsale set itemprice = :s:, tax = :x:, archived = :a:, saletext = :text:, "
                                  "linesdigest = 0 where pkid = :r:")
                        .SetMoney("s", beyondSupply)
                        .SetMoney("x", beyondTax)
                        .SetInt64("a", closedPart ? 1 : 0)
                        .SetString("text", closedPart ? kEarlierClosedSalesText : QString())
                        .SetInt64("r", earlierRow));
    }
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> all = [] {
        std::vector<Step> s;
        // The price table is filled only when this step made it; an existing one keeps its rows.
        auto createdPriceTable = std::make_shared<bool>(false);
        s.push_back({QStringLiteral("4.0.1.0"),
                     {
                         [](Database& db) { addColumn(db, "inventorytrack", "inouttype", "int default 0"); },
                         sql("update inventorytrack set inouttype=1 where quantityin>0"),
                         sql("update inventorytrack set inouttype=2 where quantityin<0"),
                         sql("update inventorytrack set inouttype=3 where quantityout>0"),
                         sql("update inventorytrack set inouttype=4 where quantityout<0"),
                         [](Database& db) { addColumn(db, "inventorytrack", "stockvaluestate", "int default 0"); },
                         sql("create index if not exists inouttype on inventorytrack (inouttype asc)"),
                         [createdPriceTable](Database& db) {
                             *createdPriceTable = !tableExists(db, QStringLiteral("prctable"));
                             if (*createdPriceTable)
                                 ExecQuery(db, TSQLStatement(
                                                   "create table prctable \r( \r  itemid int, busipartid int, "
                                                   "pricetype nvarchar(10) collate nocase, \r  price real, "
                                                   "transactid int, itemno int, skey nvarchar(30) collate nocase"
                                                   " \r) \r"));
                         },
                         [createdPriceTable](Database& db) {
                             if (*createdPriceTable)
                                 ExecQuery(db, TSQLStatement(fillPriceTableSql())
                                                   .SetString("kind", QStringLiteral("매출")));
                         },
                         sql("create index if not exists itemid on prctable (itemid asc)"),
                         sql("create index if not exists busipartid on prctable (busipartid asc)"),
                     }});
        s.push_back({QStringLiteral("4.0.4.0"),
                     {
                         widenColumn(),
                         [](Database& db) { addColumn(db, "busipart", "barcode", "varchar(30) collate nocase"); },
                         [](Database& db) { addColumn(db, "item", "barcode", "varchar(30) collate nocase"); },
                         sql("update inventorytrack set inouttype=1 where transactid=-1 and quantityin>0"),
                         sql("update inventorytrack set inouttype=2 where transactid=-1 and quantityin<0"),
                     }});
        s.push_back({QStringLiteral("4.0.10.0"),
                     {
                         [](Database& db) {
                             ExecQuery(db, TSQLStatement("update inoutaccount set groupname=:g:, name=:n:, acct=2, "
                                                         "reftype=3, sysrec=1, inouttype=0 where alias = 'SYS1001'")
                                               .SetString("g", QStringLiteral("카드채권"))
                                               .SetString("n", QStringLiteral("카드사로부터 카드매출 결제")));
                         },
                     }});
        s.push_back({QStringLiteral("4.0.11.0"),
                     {
                         sql("delete from prctable where transactid in (select pkid from transactlog where "
                             "transacttype=20)"),
                         [](Database& db) {
                             ExecQuery(db, TSQLStatement(fillPriceTableSql())
                                               .SetString("kind", QStringLiteral("매입")));
                         },
                     }});
        s.push_back({QStringLiteral("4.0.12.0"),
                     {
                         widenColumn(),
                         [](Database& db) {
                             for (const char* column : {"F4107", "F20202", "F970101", "F970102", "F970103"})
                                 addColumn(db, "chmod", QString::fromLatin1(column), "nvarchar(1) collate nocase");
                         },
                     }});
        // Opening rows whose sort key no longer starts with their date get it back.
        s.push_back({QStringLiteral("4.0.13.121"),
                     {
                         sql("update inventorytrack \rset \r  skey=transactdate||right(skey,20) \r"
                             "where transactid=-1 and transactdate<>left(skey,10)"),
                     }});
        s.push_back({QStringLiteral("4.0.14.135"),
                     {
                         [](Database& db) { addColumn(db, "chmod", "F20203", "nvarchar(1) collate nocase"); },
                     }});
        // The revisions a save checks and raises over what it loaded whole. A program that does
        // not know them must not save there, so they raise the file's version.
        s.push_back({QStringLiteral("4.0.14.136"),
                     {
                         [](Database& db) {
                             for (const char* table :
                                  {"TransactLog", "invadjust", "quote", "taxbill", "itemasm", "note", "receivepay"})
                                 addColumn(db, QString::fromLatin1(table), "Revision", "INTEGER DEFAULT 0");
                         },
                     }});
        // The opening rows of stock, bank accounts, cash and other receivables, written back whole.
        s.push_back({QStringLiteral("4.0.14.137"),
                     {
                         [](Database& db) {
                             for (const char* table : {"inventorytrack", "Payment", "receivepay2"})
                                 addColumn(db, QString::fromLatin1(table), "revision", "INTEGER DEFAULT 0");
                         },
                     }});
        // What ties a stored line to the rows it was made from: an assembly line to its stock rows,
        // a bill's line and a sale to the item their stored texts name. Older texts are tied where
        // the stored text proves its item, the rest to nothing; older assembly lines to nothing.
        s.push_back({QStringLiteral("4.0.14.138"),
                     {
                         [](Database& db) { addColumn(db, "assemblyitem", "stockitemno", "INTEGER DEFAULT 0"); },
                         [](Database& db) {
                             addColumn(db, "sale", "taxbilltext", "TEXT COLLATE NOCASE");
                             addColumn(db, "sale", "taxbillitemid", "INTEGER DEFAULT 0");
                             for (int line = 0; line < 4; ++line)
                                 addColumn(db, "taxbill", QStringLiteral("item%1itemid").arg(line), "INTEGER DEFAULT 0");
                         },
                         [](Database& db) { tieStoredTextsToTheirItems(db); },
                     }});
        // What each bill from sales was built from, kept with the bill: a closing moves no sale out
        // of its bill, and a sale deleted or changed since is told by what the bill billed.
        s.push_back({QStringLiteral("4.0.14.139"), {coverLinkedSales}});
        // A covered sale is told changed whatever of it the bill shows changed, wherever it went.
        s.push_back({QStringLiteral("4.0.14.140"), {recordWhatBillsShow}});
        return s;
    }();
    return all;
}

QString storedVersion(Database& db)
{
    const QString v = QueryStringDef(db, TSQLStatement("select dbversion from [ver]"), QStringLiteral("0.0.0.0"));
    return v.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : v;
}

void runStep(Database& db, const Step& step, ProgressSink& progress)
{
    struct EndGuard
    {
        ProgressSink& p;
        ~EndGuard() { p.End(); }
    };
    const int count = int(step.items.size());
    progress.Begin(kProgressCaption, kProgressMessage, count);
    EndGuard guard{progress};

    Transaction tx(db);
    // Another workstation may have run the step while this one waited for the write lock.
    if (!IsVersionLess(storedVersion(db), step.version))
        return;
    for (int n = 1; n <= count; ++n) {
        progress.SetMessage(QStringLiteral("%1/%2 항목 남음").arg(n).arg(count));
        step.items[size_t(n - 1)](db);
        progress.SetPosition(n);
    }
    ExecSQL(db, TSQLStatement("update [ver] set dbversion=:v:").SetString("v", step.version));
    tx.Commit();
}

} // namespace

bool IsVersionLess(const QString& a, const QString& b)
{
    return versionParts(a) < versionParts(b);
}

bool FieldExists(Database& db, const QString& table, const QString& column)
{
    return QueryIntegerDef(db,
                           TSQLStatement("select count(*) from pragma_table_info(:t:) where name=:c: collate nocase")
                               .SetString("t", table)
                               .SetString("c", column),
                           0) > 0;
}

bool FieldExists(const QString& table, const QString& column)
{
    return FieldExists(DBConnection(), table, column);
}

QString NewDatabaseKey()
{
    const QString guid = QUuid::createUuid().toString(QUuid::Id128);
    const QString text = guid + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString SyncDatabaseKey(const QString& dataFolder)
{
    Database& db = DBConnection();
    // Read and written under one write lock: a read that failed (a busy database) raises
    // rather than pass for a missing key, so an existing key is never replaced.
    Transaction tx(db);
    const bool hasColumn = QueryInteger(db, TSQLStatement("select count(*) from pragma_table_info('ver') "
                                                          "where name='dbkey' collate nocase")) > 0;
    QString key;
    if (hasColumn) {
        DataSet ds = OpenDataSet(db, TSQLStatement("select dbkey from [ver]"));
        key = ds.Eof() ? QString() : ds.AsString(0);
    }
    if (key.isEmpty()) {
        key = NewDatabaseKey();
        if (!hasColumn)
            ExecSQL(db, TSQLStatement("alter table [ver] add dbkey nvarchar(32) collate nocase"));
        ExecSQL(db, TSQLStatement("update [ver] set dbkey = :k:").SetString("k", key));
    }
    tx.Commit();
    SyncShortcutKeys(dataFolder, key);
    return key;
}

QStringList UpgradeStepVersions()
{
    QStringList out;
    for (const Step& s : steps())
        out << s.version;
    return out;
}

void RefuseNewerDatabase(Database& db)
{
    // An unknown version stops the open here; a newer one was written by a program that knows
    // steps this one does not, whose rules a save here would break.
    const QString version = storedVersion(db);
    if (IsVersionLess(kCurrentDbVersion, version))
        throw DbUnusableError(kNewerDatabaseMessage.arg(version, kCurrentDbVersion));
}

QStringList UpgradeDatabase(const QString& dataFolder, ProgressSink& progress)
{
    Database& db = DBConnection();
    // Without a version row every open would run every step again and make a new key.
    if (QueryIntegerDef(db, TSQLStatement("select count(*) from [ver]"), 0) == 0)
        ExecSQL(db, TSQLStatement("insert into [ver] (dbversion) values ('0.0.0.0')"));

    RefuseNewerDatabase(db);
    const QString version = storedVersion(db);
    QStringList ran;
    try {
        for (const Step& step : steps()) {
            if (step.version == u"4.0.13.121")
                SyncDatabaseKey(dataFolder);
            if (IsVersionLess(version, step.version)) {
                runStep(db, step, progress);
                ran << step.version;
            }
        }
    } catch (const DbUnusableError&) {
        throw;
    } catch (const DbError& e) {
        // The file was read; what failed was writing the new version into it. Each step is its
        // own transaction, so the steps before the failed one stay: the message names the
        // version the file holds now, read back from it (what this run committed if that fails).
        const QString known = ran.isEmpty() ? version : ran.last();
        const QString now = QueryStringDef(db, TSQLStatement("select dbversion from [ver]"), known).trimmed();
        qWarning("upgrade of %s failed: %s", qUtf8Printable(dataFolder), qUtf8Printable(e.message()));
        const QString why = e.code() == 0 ? e.message() : DbFailureReason(e.code());
        throw DbUnusableError(kUpgradeWriteFailedMessage.arg(now.isEmpty() ? known : now) + why, e.code());
    }
    return ran;
}
