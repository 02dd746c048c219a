// Saving a 200-line purchase settled by cash and a bank transfer, and a payment with three
// settlement lines (cash, bank, card), through the voucher document against the bare prepared
// statements that write the same rows, side by side, each way on a copy of the generated
// business place of its own.
//
// As with the sale (bench/data/PostingBench.cpp), the save writes and syncs what the bare
// statements do: the same pages within a few, the same four syncs; beyond them it only takes the
// writers' turn on default.wlk, with byte locks that write nothing.

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Settings.h"
#include "data/TableWriters.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <tuple>

namespace {

// The name purchase_voucher_200_lines in the report is fixed text, so it has to be changed
// together with this number.
const int kLines = 200;
// Unset, non-numeric, zero or negative values fall back to 15 rounds, so the medians have at least
// one sample.
const int kRounds = qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 15;

// The bare way's statements, prepared once on its connection and run again for each voucher, so
// the timed part holds binding and stepping but no SQL parsing. SQLite keeps bound values between
// runs, so the functions below bind each parameter anew before a run.
struct Raw : BareStatements
{
    sqlite3_stmt *header, *purchase, *receivepay, *payment, *line, *priceInsert, *priceUpdate, *journal, *totals;

    explicit Raw(sqlite3* handle) : BareStatements(handle)
    {
        header = Prepare("insert into transactlog (entered, transacttype, amount, busipartid, busipartname, inchargeid, "
                         "inchargename, remark) values (?1, ?7, ?2, ?3, ?4, ?5, ?6, '')");
        purchase = Prepare("insert into purchase (transactid, taxtype, taxrate, itemprice, tax, purchasecost, discount, "
                           "cardfee, totalprice) values (?1, 1, 10, ?2, ?3, 0, 0, 0, ?4)");
        // The parameters are numbered out of column order: debtc takes ?5, the settled amount, and
        // debtd takes ?4, the charged amount.
        receivepay = Prepare("insert into receivepay (transactid, transactdate, busipartid, receivablec, receivabled, "
                             "debtc, debtd) values (?1, ?2, ?3, 0, 0, ?5, ?4)");
        payment = Prepare("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid, "
                          "refid2, opposite) values (?1, ?2, ?5, ?3, ?4, ?6, 0, ?7)");
        // stockvalue takes ?10 and skey ?9, so the order of the columns is not the order of the
        // numbers.
        line = Prepare("insert into inventorytrack (transactdate, transactid, itemno, itemid, invtype, invtype2, "
                       "pricetype, quantityin, quantityout, unitprice, supplyprice, tax, stockvalue, skey, inouttype, "
                       "stockvaluestate) values (?1, ?2, ?3, ?4, '매입', '매입', '매입단가', ?5, 0, ?6, ?7, ?8, ?10, ?9, 1, 0)");
        // Inserts only when the item has no purchase price for this supplier yet. Otherwise it
        // changes no row, and rawPurchase takes that count of zero as the sign to run priceUpdate.
        priceInsert = Prepare("insert into prctable (itemid, busipartid, pricetype, price, transactid, itemno, skey) "
                              "select ?1, ?2, '매입단가', ?3, ?4, ?5, ?6 where not exists (select 1 from prctable where "
                              "itemid=?1 and busipartid=?2 and pricetype='매입단가')");
        // The skey condition lets a price move only forward in key order: a line whose key is not
        // greater than the stored one leaves the row as it is.
        priceUpdate = Prepare("update prctable set price=?3, transactid=?4, itemno=?5, skey=?6 where itemid=?1 and "
                              "busipartid=?2 and pricetype='매입단가' and skey<?6");
        journal = Prepare("insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, refname, "
                          "dr, cr, bal, description, acctype) values (?1, ?2, '카드채무', 3, ?3, ?4, ?5, 0, ?6, 0, ?7, 2)");
        // Both totals are summed again from all of the partner's receivepay rows rather than
        // adjusted, so this has to run after the voucher's own receivepay row is in. A charge of
        // 200,000 with 15,000 settled adds 185,000 to totaldebt.
        totals = Prepare("update busipart set totalcredit=(select sum(receivablec-receivabled) from receivepay where "
                         "busipartid=?1), totaldebt=(select sum(debtd-debtc) from receivepay where busipartid=?1) "
                         "where pkid=?1");
    }
};

// One way of paying part of a voucher. A card line also gets a journal row in the bare save.
struct Settlement
{
    int kind;
    Money amount;
    // The pkid of the bankbook or the credit card, 0 for cash.
    int64_t ref;
    // Filled with the card's detail text on a card line, empty for cash and bank.
    QString opposite;
};

// The one description both ways save from, so that they write the same voucher. The names serve
// only the bare statements; makeDocument hands over just the ids.
struct Spec
{
    QDate date;
    int64_t partnerId = 0, employeeId = 0;
    QString partnerName, employeeName;
    std::vector<std::tuple<int64_t, Money, Money>> lines; // item, quantity, unit price
    std::vector<Settlement> settlements;
};

// Writes the voucher's header row and returns its id, which the other rows refer to. The id is
// SQLite's last inserted rowid, so it must be read before anything else is inserted on this
// connection. The caller has already begun the transaction.
int64_t rawHeader(Raw& raw, const Spec& spec, int kind, Money amount)
{
    BindText(raw.header, 1, DateToYmdStr(spec.date));
    sqlite3_bind_double(raw.header, 2, amount.toDouble());
    sqlite3_bind_int64(raw.header, 3, spec.partnerId);
    BindText(raw.header, 4, spec.partnerName);
    sqlite3_bind_int64(raw.header, 5, spec.employeeId);
    BindText(raw.header, 6, spec.employeeName);
    sqlite3_bind_int64(raw.header, 7, kind);
    BareRun(raw.header);
    return sqlite3_last_insert_rowid(raw.db);
}

// Writes the money side shared by both vouchers: one receivepay row, a payment row per settlement,
// then the partner's totals. The caller passes charged as zero for a payment, which then only
// lowers the debt.
void rawSettlements(Raw& raw, const Spec& spec, int64_t id, Money charged, Money settled)
{
    const QString ymd = DateToYmdStr(spec.date);
    sqlite3_bind_int64(raw.receivepay, 1, id);
    BindText(raw.receivepay, 2, ymd);
    sqlite3_bind_int64(raw.receivepay, 3, spec.partnerId);
    sqlite3_bind_double(raw.receivepay, 4, charged.toDouble());
    sqlite3_bind_double(raw.receivepay, 5, settled.toDouble());
    BareRun(raw.receivepay);
    for (const Settlement& s : spec.settlements) {
        if (s.kind == kCardOut) {
            TCreditCardRecord card;
            card.PKId = s.ref;
            // The record is looked up by the PKId set just above, and its alias and name go into
            // the journal row. The lookup is part of the timed bare payment.
            TdmBLL::GetCreditCardRecord(card);
            sqlite3_bind_int64(raw.journal, 1, id);
            BindText(raw.journal, 2, ymd);
            sqlite3_bind_int64(raw.journal, 3, s.ref);
            BindText(raw.journal, 4, card.Alias);
            BindText(raw.journal, 5, card.Name);
            sqlite3_bind_double(raw.journal, 6, s.amount.toDouble());
            BindText(raw.journal, 7, spec.partnerName);
            BareRun(raw.journal);
        }
        sqlite3_bind_int64(raw.payment, 1, id);
        BindText(raw.payment, 2, ymd);
        sqlite3_bind_int64(raw.payment, 3, spec.partnerId);
        sqlite3_bind_double(raw.payment, 4, s.amount.toDouble());
        sqlite3_bind_int64(raw.payment, 5, s.kind);
        sqlite3_bind_int64(raw.payment, 6, s.ref);
        BindText(raw.payment, 7, s.opposite);
        BareRun(raw.payment);
    }
    sqlite3_bind_int64(raw.totals, 1, spec.partnerId);
    BareRun(raw.totals);
}

// The sum of the settlements: 10,000 + 5,000 = 15,000 for the purchase, and 18,000 once the
// payment adds its 3,000 by card.
Money paid(const Spec& spec)
{
    Money m;
    for (const Settlement& s : spec.settlements)
        m += s.amount;
    return m;
}

// Works out the figures of all lines first, because the header, the first row written, already
// needs the voucher's total. That work is inside the timed call but before the write lock is
// taken.
void rawPurchase(Raw& raw, const Spec& spec)
{
    const QString ymd = DateToYmdStr(spec.date);
    std::vector<std::pair<Money, Money>> figures;
    Money supply, tax;
    for (const auto& [item, qty, price] : spec.lines) {
        // This total belongs to the single line and goes unused; the voucher's total is made from
        // the sums after the loop.
        Money s = qty * price, t, total;
        TdmBLL::CalcTax(s, t, total, 1, Money::fromInt(10));
        supply += s;
        tax += t;
        figures.emplace_back(s, t);
    }
    const Money total = supply + tax;
    // Takes the write lock at the start, so the transaction cannot fail later on turning a read
    // lock into a write lock.
    raw.Exec("begin immediate");
    const int64_t id = rawHeader(raw, spec, kPurchaseVoucher, total);
    sqlite3_bind_int64(raw.purchase, 1, id);
    sqlite3_bind_double(raw.purchase, 2, supply.toDouble());
    sqlite3_bind_double(raw.purchase, 3, tax.toDouble());
    sqlite3_bind_double(raw.purchase, 4, total.toDouble());
    BareRun(raw.purchase);
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        const auto& [item, qty, price] = spec.lines[i];
        // Lines are numbered from 1, and the same number goes into the sort key, the inventory row
        // and the price row.
        const QString skey = SortKey(ymd, id, int64_t(i) + 1);
        BindText(raw.line, 1, ymd);
        sqlite3_bind_int64(raw.line, 2, id);
        sqlite3_bind_int64(raw.line, 3, int64_t(i) + 1);
        sqlite3_bind_int64(raw.line, 4, item);
        sqlite3_bind_double(raw.line, 5, qty.toDouble());
        sqlite3_bind_double(raw.line, 6, price.toDouble());
        sqlite3_bind_double(raw.line, 7, figures[i].first.toDouble());
        sqlite3_bind_double(raw.line, 8, figures[i].second.toDouble());
        BindText(raw.line, 9, skey);
        // The stock value is the line's supply price without its tax, in keeping with
        // StockValueIncludeTax being 0 in main.
        sqlite3_bind_double(raw.line, 10, figures[i].first.toDouble());
        BareRun(raw.line);
        // The two price statements number their parameters alike, so one loop binds both before it
        // is known which will be needed.
        for (sqlite3_stmt* s : {raw.priceInsert, raw.priceUpdate}) {
            sqlite3_bind_int64(s, 1, item);
            sqlite3_bind_int64(s, 2, spec.partnerId);
            sqlite3_bind_double(s, 3, price.toDouble());
            sqlite3_bind_int64(s, 4, id);
            sqlite3_bind_int64(s, 5, int64_t(i) + 1);
            BindText(s, 6, skey);
        }
        BareRun(raw.priceInsert);
        if (sqlite3_changes(raw.db) == 0)
            BareRun(raw.priceUpdate);
    }
    rawSettlements(raw, spec, id, total, paid(spec));
    raw.Exec("commit");
}

// A payment has no purchase, inventory or price rows. Its header amount is the sum of the
// settlements, and nothing is charged.
void rawPayment(Raw& raw, const Spec& spec)
{
    raw.Exec("begin immediate");
    const int64_t id = rawHeader(raw, spec, kPaymentVoucher, paid(spec));
    rawSettlements(raw, spec, id, Money(), paid(spec));
    raw.Exec("commit");
}

// The voucher as its window holds it when the user saves.
TVoucherDocument makeDocument(int kind, const Spec& spec)
{
    TVoucherDocument doc(kind, spec.date);
    doc.SetPartner(spec.partnerId);
    doc.SetEmployee(spec.employeeId);
    // The same tax type and rate that rawPurchase gives to CalcTax; the two must change together.
    doc.SetTax(1, Money::fromInt(10));
    // Adds nothing for a payment, whose spec has had its lines cleared.
    for (const auto& [item, qty, price] : spec.lines) {
        TVoucherLine line;
        line.ItemId = item;
        line.Quantity = qty;
        line.UnitPrice = price;
        line.PriceType = kPurchasePriceType;
        line.LineType = QStringLiteral("매입");
        doc.AddLine(line);
    }
    for (const Settlement& s : spec.settlements) {
        TSettlementLine l;
        l.Kind = s.kind;
        l.Amount = s.amount;
        l.RefId = s.ref;
        l.Opposite = s.opposite;
        doc.AddSettlement(l);
    }
    return doc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each way saves on a copy of the place of its own: the same voucher for the same partner
    // finds the same rows and the same pages, none of them brought in by the other way's save.
    QTemporaryDir dir, bareDir;
    // Declared after the directories that hold their files, so both are destroyed before
    // QTemporaryDir removes those.
    Database bareDb, db;
    OpenWholeWonCopy(bareDb, bareDir.path());
    OpenWholeWonCopy(db, dir.path());
    // Set before the first save, to match the stock value the bare line binds.
    StockValueIncludeTax = 0;

    // The ids are read once and used on both copies, which hold the same place. Ordering by pkid
    // keeps the seeded draws repeatable, and since a draw takes the remainder by the list's size,
    // neither list may be empty.
    std::vector<int64_t> suppliers, items;
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from busipart where partnerroll<>'매출처' order by pkid"));
         !ds.Eof(); ds.Next())
        suppliers.push_back(ds.AsInt64(0));
    for (DataSet ds = OpenDataSet(TSQLStatement("select pkid from item order by pkid")); !ds.Eof(); ds.Next())
        items.push_back(ds.AsInt64(0));
    const int64_t employee = QueryInteger(TSQLStatement("select min(pkid) from employee"));
    const int64_t bankbook = QueryIntegerDef(TSQLStatement("select min(pkid) from bankbook"), 0);
    const int64_t card = QueryIntegerDef(TSQLStatement("select min(pkid) from creditcard"), 0);
    const QString employeeName = TdmBLL::GetEmployeeName(employee);
    const QString cardText = CardDetailText(QStringLiteral("1"), QStringLiteral("12345678"), QStringLiteral("홍길동"),
                                            QDate(2027, 1, 5), 3000, QStringLiteral("0"), QStringLiteral("2.5"));
    // Declared after bareDb, so it goes before the connection its statements belong to.
    Raw raw(bareDb.Handle());

    // Runs all rounds in one mode and prints the medians. The fixed seed restarts on each call, so
    // both modes draw the same suppliers, items, quantities and prices.
    const auto measure = [&](const char* mode) {
        std::mt19937_64 rng(5);
        std::vector<double> purchaseOurs, purchaseBare, payOurs, payBare;
        for (int round = 0; round < kRounds; ++round) {
            Spec spec;
            spec.date = QDate(2027, 1, 1).addDays(round);
            spec.employeeId = employee;
            spec.employeeName = employeeName;
            // Quantities run from 1 to 9 and prices from 1,000 to 50,990 in steps of 10. An item
            // may be drawn more than once, which sends its later lines through the price update.
            for (int l = 0; l < kLines; ++l)
                spec.lines.emplace_back(items[size_t(rng() % items.size())], Money::fromInt(int64_t(1 + rng() % 9)),
                                        Money::fromInt(int64_t(100 + rng() % 5000) * 10));
            // The 200 lines come to at least 200 × 1 × 1,000 = 200,000 before tax, so these 15,000
            // settle only a part and the rest stays as debt.
            spec.settlements = {{kCashOut, Money::fromInt(10000), 0, QString()},
                                {kBankOut, Money::fromInt(5000), bankbook, QString()}};
            // Draws a supplier into the spec and reads its name, outside the timed calls.
            const auto partner = [&] {
                spec.partnerId = suppliers[size_t(rng() % suppliers.size())];
                spec.partnerName =
                    QueryString(TSQLStatement("select shortname from busipart where pkid=:p:").SetInt64("p", spec.partnerId));
            };
            partner();
            // Building the document is not timed, only its Save.
            TVoucherDocument purchase = makeDocument(kPurchaseVoucher, spec);
            purchaseOurs.push_back(TimeMs([&] { purchase.Save(); }));
            purchaseBare.push_back(TimeMs([&] { rawPurchase(raw, spec); }));

            // Turns the purchase's spec into the payment's: no lines, and the card as a third
            // settlement beside the cash and bank ones already there.
            spec.lines.clear();
            spec.settlements.push_back({kCardOut, Money::fromInt(3000), card, cardText});
            // Whichever save runs first after the 200-line purchase finds the pages and code it
            // needs pushed out of the processor's caches and pays for bringing them back: run in
            // the other order, the bare payment is the slower one. An untimed payment on each
            // copy, each its own way, lets both timed ones start from the same state.
            TVoucherDocument warmUp = makeDocument(kPaymentVoucher, spec);
            warmUp.Save();
            rawPayment(raw, spec);
            // A new draw, so the timed payments are not tied to the supplier whose rows the
            // warm-up has just touched.
            partner();
            TVoucherDocument payment = makeDocument(kPaymentVoucher, spec);
            payOurs.push_back(TimeMs([&] { payment.Save(); }));
            payBare.push_back(TimeMs([&] { rawPayment(raw, spec); }));
        }
        // Prints both medians and ours ÷ bare under names ending in the mode, such as
        // purchase_voucher_200_lines_vs_bare_durable.
        const auto report = [&](const char* name, const std::vector<double>& ours, const std::vector<double>& bare) {
            const double o = Median(ours), b = Median(bare);
            PrintMs(BenchName("%s_rules_%s", name, mode), o);
            PrintMs(BenchName("%s_bare_sql_%s", name, mode), b);
            PrintRatio(BenchName("%s_vs_bare_%s", name, mode), o / b);
        };
        report("purchase_voucher_200_lines", purchaseOurs, purchaseBare);
        report("payment_voucher_3_settlements", payOurs, payBare);
    };
    measure("durable");
    // The setting belongs to a connection, so each needs it. With it off SQLite no longer waits
    // for syncs, which leaves mainly the processor's work to compare.
    for (Database* d : {&db, &bareDb})
        d->ExecScript(QStringLiteral("pragma synchronous=off"));
    measure("cpu");
    // Clears the shared connection before the databases are destroyed on return, so it is not left
    // pointing at one of them.
    SetDBConnection(nullptr);
    return 0;
}
