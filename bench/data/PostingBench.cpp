// Saving a 200-line sale voucher settled by cash and a bank transfer through the voucher document
// (table writers and business rules, one transaction), against the bare prepared statements that
// write the same rows, each way on a copy of the generated business place of its own.
//
// What the save asks of the disk beyond the bare statements: nothing. Counted with strace around
// one save of each way (BENCH_ONE_SAVE below), both journal the same 1,148 pages, write the same
// 1,169 pages into the file and sync four times: the journal twice (its pages, then its header),
// the folder once (the journal is a new file every time) and the file once. The voucher's header
// row is written twice (its names and revision after the insert), on the same page. Beyond the
// bare statements the save takes the writers' turn on default.wlk, which keeps two workstations'
// saves alternating: byte locks of the kernel, nothing written or synced there.

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/TableWriters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>

namespace {

const int kLines = 200;
const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 15;

struct RawStatements : BareStatements
{
    sqlite3_stmt *header, *sale, *receivepay, *payment, *line, *priceInsert, *priceUpdate, *totals;

    explicit RawStatements(sqlite3* handle) : BareStatements(handle)
    {
        header = Prepare("insert into transactlog (entered, transacttype, amount, busipartid, busipartname, inchargeid, "
                         "inchargename, remark) values (?1, 10, ?2, ?3, ?4, ?5, ?6, '')");
        sale = Prepare("insert into sale (transactid, taxtype, taxrate, itemprice, tax, salecost, discount, cardfee, "
                       "totalprice, taxbillno, invoiceno, remark) values (?1, 1, 10, ?2, ?3, 0, 0, 0, ?4, 0, 0, '')");
        receivepay = Prepare("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                             "debtc, debtd) values (?1, ?2, ?3, ?4, ?5, 0, 0)");
        payment = Prepare("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid, "
                          "refid2, opposite) values (?1, ?2, ?5, ?3, ?4, ?6, 0, '')");
        line = Prepare("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                       "pricetype, quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, skey, inouttype, "
                       "stockvaluestate) values (?1, ?2, ?3, ?4, '매출', '매출', '소매가', 0, ?5, ?6, ?7, ?8, 0, ?9, 3, 1)");
        priceInsert = Prepare("insert into prctable (itemid, busipartid, pricetype, price, transactid, itemno, skey) "
                              "select ?1, ?2, '소매가', ?3, ?4, ?5, ?6 where not exists (select 1 from prctable where "
                              "itemid=?1 and busipartid=?2 and pricetype='소매가')");
        priceUpdate = Prepare("update prctable set price=?3, transactid=?4, itemno=?5, skey=?6 where itemid=?1 and "
                              "busipartid=?2 and pricetype='소매가' and skey<?6");
        totals = Prepare("update busipart set totalcredit=(select sum(receivablec-receivabled) from receivepay where "
                         "busipartid=?1), totaldebt=(select sum(debtd-debtc) from receivepay where busipartid=?1) "
                         "where pkid=?1");
    }
};

struct Figures
{
    Money supply, tax, total;
};

struct BenchLine
{
    int64_t itemId;
    Money quantity, unitPrice;
};

struct BenchVoucher
{
    QDate date;
    int64_t partnerId = 0;
    int64_t employeeId = 0;
    std::vector<BenchLine> lines;
    Money cash;
    Money bank;
    int64_t bankbookId = 0;
};

// The bare statements of the same voucher: header, sale, balance row, settlement, lines with
// their last prices, partner totals.
void writeRaw(RawStatements& raw, const BenchVoucher& spec, const QString& partnerName, const QString& employeeName)
{
    const QString ymd = DateToYmdStr(spec.date);
    std::vector<Figures> figures;
    Money supply, tax;
    for (const BenchLine& l : spec.lines) {
        Figures f;
        f.supply = l.quantity * l.unitPrice;
        TdmBLL::CalcTax(f.supply, f.tax, f.total, 1, Money::fromInt(10));
        supply += f.supply;
        tax += f.tax;
        figures.push_back(f);
    }
    const Money total = supply + tax;
    raw.Exec("begin immediate");
    BindText(raw.header, 1, ymd);
    sqlite3_bind_double(raw.header, 2, total.toDouble());
    sqlite3_bind_int64(raw.header, 3, spec.partnerId);
    BindText(raw.header, 4, partnerName);
    sqlite3_bind_int64(raw.header, 5, spec.employeeId);
    BindText(raw.header, 6, employeeName);
    BareRun(raw.header);
    const int64_t id = sqlite3_last_insert_rowid(raw.db);
    sqlite3_bind_int64(raw.sale, 1, id);
    sqlite3_bind_double(raw.sale, 2, supply.toDouble());
    sqlite3_bind_double(raw.sale, 3, tax.toDouble());
    sqlite3_bind_double(raw.sale, 4, total.toDouble());
    BareRun(raw.sale);
    sqlite3_bind_int64(raw.receivepay, 1, id);
    BindText(raw.receivepay, 2, ymd);
    sqlite3_bind_int64(raw.receivepay, 3, spec.partnerId);
    sqlite3_bind_double(raw.receivepay, 4, total.toDouble());
    sqlite3_bind_double(raw.receivepay, 5, (spec.cash + spec.bank).toDouble());
    BareRun(raw.receivepay);
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        const BenchLine& l = spec.lines[i];
        const QString skey = SortKey(ymd, id, int64_t(i) + 1);
        BindText(raw.line, 1, ymd);
        sqlite3_bind_int64(raw.line, 2, id);
        sqlite3_bind_int64(raw.line, 3, int64_t(i) + 1);
        sqlite3_bind_int64(raw.line, 4, l.itemId);
        sqlite3_bind_double(raw.line, 5, l.quantity.toDouble());
        sqlite3_bind_double(raw.line, 6, l.unitPrice.toDouble());
        sqlite3_bind_double(raw.line, 7, figures[i].supply.toDouble());
        sqlite3_bind_double(raw.line, 8, figures[i].tax.toDouble());
        BindText(raw.line, 9, skey);
        BareRun(raw.line);
        for (sqlite3_stmt* s : {raw.priceInsert, raw.priceUpdate}) {
            sqlite3_bind_int64(s, 1, l.itemId);
            sqlite3_bind_int64(s, 2, spec.partnerId);
            sqlite3_bind_double(s, 3, l.unitPrice.toDouble());
            sqlite3_bind_int64(s, 4, id);
            sqlite3_bind_int64(s, 5, int64_t(i) + 1);
            BindText(s, 6, skey);
        }
        BareRun(raw.priceInsert);
        if (sqlite3_changes(raw.db) == 0)
            BareRun(raw.priceUpdate);
    }
    for (const auto& [kind, amount, ref] : {std::tuple{kCashIn, spec.cash, int64_t(0)},
                                            std::tuple{kBankIn, spec.bank, spec.bankbookId}}) {
        sqlite3_bind_int64(raw.payment, 1, id);
        BindText(raw.payment, 2, ymd);
        sqlite3_bind_int64(raw.payment, 3, spec.partnerId);
        sqlite3_bind_double(raw.payment, 4, amount.toDouble());
        sqlite3_bind_int64(raw.payment, 5, kind);
        sqlite3_bind_int64(raw.payment, 6, ref);
        BareRun(raw.payment);
    }
    sqlite3_bind_int64(raw.totals, 1, spec.partnerId);
    BareRun(raw.totals);
    raw.Exec("commit");
}

// The same voucher as the sale window would hold it when the user saves.
TVoucherDocument saleDocument(const BenchVoucher& spec)
{
    TVoucherDocument doc(10, spec.date);
    doc.SetPartner(spec.partnerId);
    doc.SetEmployee(spec.employeeId);
    doc.SetTax(1, Money::fromInt(10));
    for (const BenchLine& l : spec.lines) {
        TVoucherLine line;
        line.ItemId = l.itemId;
        line.Quantity = l.quantity;
        line.UnitPrice = l.unitPrice;
        line.PriceType = QStringLiteral("소매가");
        line.LineType = QStringLiteral("매출");
        doc.AddLine(line);
    }
    TSettlementLine cash;
    cash.Kind = kCashIn;
    cash.Amount = spec.cash;
    doc.AddSettlement(cash);
    TSettlementLine bank;
    bank.Kind = kBankIn;
    bank.Amount = spec.bank;
    bank.RefId = spec.bankbookId;
    doc.AddSettlement(bank);
    return doc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each way saves on a copy of the place of its own: the same voucher for the same partner
    // finds the same rows and the same pages, none of them brought in by the other way's save
    // (on one file, the second save of a voucher found the index pages of its items in memory
    // that the first had to read, which alone made the first the slower by a fifth).
    QTemporaryDir dir, bareDir;
    Database bareDb, db;
    OpenWholeWonCopy(bareDb, bareDir.path());
    OpenWholeWonCopy(db, dir.path());

    std::vector<int64_t> customers, items;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from busipart where partnerroll<>'매입처' order by pkid"));
         !ds.Eof(); ds.Next())
        customers.push_back(ds.AsInt64(0));
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid, retailprice from item order by pkid")); !ds.Eof(); ds.Next())
        items.push_back(ds.AsInt64(0));
    const int64_t employee = QueryInteger(TSQLStatement("select min(pkid) from employee"));
    const int64_t bankbook = QueryIntegerDef(TSQLStatement("select min(pkid) from bankbook"), 0);
    const QString employeeName = TdmBLL::GetEmployeeName(employee);
    RawStatements raw(bareDb.Handle());

    // A new voucher of the round's day; the bare way's partner name is read before it is timed.
    const auto voucherOf = [&](std::mt19937_64& rng, int round) {
        BenchVoucher spec;
        spec.date = QDate(2027, 1, 1).addDays(round);
        spec.employeeId = employee;
        for (int l = 0; l < kLines; ++l) {
            BenchLine line;
            line.itemId = items[size_t(rng() % items.size())];
            line.quantity = Money::fromInt(int64_t(1 + rng() % 9));
            line.unitPrice = Money::fromInt(int64_t(100 + rng() % 5000) * 10);
            spec.lines.push_back(line);
        }
        spec.cash = Money::fromInt(10000);
        spec.bank = Money::fromInt(5000);
        spec.bankbookId = bankbook;
        spec.partnerId = customers[size_t(rng() % customers.size())];
        return spec;
    };
    const auto nameOf = [&](const BenchVoucher& spec) {
        return QueryString(TSQLStatement("select shortname from busipart where pkid=:p:").SetInt64("p", spec.partnerId));
    };

    // BENCH_ONE_SAVE=ours or bare: nothing timed; a voucher saved each way, then one more the way
    // named between two lines on the error output, so that what that one save asks of the system
    // (its writes and syncs) can be counted, e.g. with strace.
    const QByteArray one = qgetenv("BENCH_ONE_SAVE");
    if (!one.isEmpty()) {
        std::mt19937_64 rng(7);
        for (int round = 0; round < 2; ++round) {
            const BenchVoucher spec = voucherOf(rng, round);
            const QString name = nameOf(spec);
            const bool counted = round == 1;
            if (counted)
                std::fputs("== one save\n", stderr);
            if (!counted || one != "bare")
                saleDocument(spec).Save();
            if (!counted || one == "bare")
                writeRaw(raw, spec, name, employeeName);
            if (counted)
                std::fputs("== saved\n", stderr);
        }
        SetDBConnection(nullptr);
        return 0;
    }

    // Once as saved on the disk (each commit waits for it), once with the disk wait left out so
    // the figures show the work of the statements themselves.
    const auto measure = [&](const char* mode) {
        std::mt19937_64 rng(7);
        std::vector<double> ours, bare;
        for (int round = 0; round < kRounds; ++round) {
            const BenchVoucher spec = voucherOf(rng, round);
            const QString partnerName = nameOf(spec);
            // Built before the clock starts, as the window holds it when the user saves (the
            // purchase and the payment are timed the same way).
            TVoucherDocument doc = saleDocument(spec);
            ours.push_back(TimeMs([&] { doc.Save(); }));
            bare.push_back(TimeMs([&] { writeRaw(raw, spec, partnerName, employeeName); }));
        }
        const double o = Median(ours);
        const double b = Median(bare);
        PrintMs(BenchName("sale_voucher_200_lines_rules_%s", mode), o);
        PrintMs(BenchName("sale_voucher_200_lines_bare_sql_%s", mode), b);
        PrintRatio(BenchName("sale_voucher_200_lines_vs_bare_%s", mode), o / b);
    };
    measure("durable");
    for (Database* d : {&db, &bareDb})
        d->ExecScript(QStringLiteral("pragma synchronous=off"));
    measure("cpu");
    SetDBConnection(nullptr);
    return 0;
}
