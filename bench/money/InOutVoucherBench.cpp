// Saving a 20-line income/expense voucher on the generated business place (an expense account
// naming a partner, paid by cash, bank and two cards) through the voucher document, against the
// bare inserts of the same rows (header, income/expense row, 20 settlement rows, the account's
// and the two cards' journal rows) in one transaction with prepared statements. Medians of
// alternating rounds (ours ÷ bare, above 1 is slower).

#include "trade/rules/VoucherDocument.h"

#include "BareStatements.h"
#include "BenchPlace.h"
#include "BenchTiming.h"
#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The amounts run from 1000 to 1019, so the voucher's total is 20190. Changing the count also
// means changing the bounds in lineKind.
constexpr int kLines = 20;
constexpr int kRounds = 40;

struct Place
{
    int64_t account = 0, partner = 0, bankbook = 0, card1 = 0, card2 = 0;
};

int lineKind(int i)
{
    return i < 10 ? kCashOut : i < 16 ? kBankOut : kCardOut;
}

int64_t saveDocument(const Place& p)
{
    TVoucherDocument doc(kInOutVoucher, QDate(2027, 2, 1));
    doc.InOut.AccountId = p.account;
    doc.InOut.RefId = p.partner;
    doc.InOut.RefName = QStringLiteral("거래처");
    doc.SetPartner(p.partner);
    Money total;
    for (int i = 0; i < kLines; ++i) {
        TSettlementLine s;
        s.Kind = lineKind(i);
        s.Amount = Money::fromInt(1000 + i);
        // Cash lines refer to nothing. Card lines alternate by parity: 17 and 19 go to card1, 16
        // and 18 to card2, as in BareSave::run.
        s.RefId = s.Kind == kBankOut ? p.bankbook : s.Kind == kCardOut ? (i % 2 ? p.card1 : p.card2) : 0;
        doc.AddSettlement(s);
        total += s.Amount;
    }
    doc.InOut.Amount = total;
    doc.Save();
    return doc.TransactId();
}

// The same rows, inserted bare.
struct BareSave : BareStatements
{
    sqlite3_stmt *header, *inout, *payment, *journal;

    // The statements are prepared once, before the clock starts, so a timed run only binds and
    // executes them. The date and the partner's name are fixed in the SQL and have to stay the
    // same as those in saveDocument.
    explicit BareSave(sqlite3* handle) : BareStatements(handle)
    {
        header = Prepare("insert into transactlog (entered, transacttype, amount, busipartid, busipartname, inchargeid, "
                        "remark) values ('2027-02-01', 50, ?1, ?2, '거래처', 0, '')");
        inout = Prepare("insert into inout (transactid, transactdate, inoutaccountid, reftype, refid, refalias, refname, "
                       "amount) values (?1, '2027-02-01', ?2, 1, ?3, '', '거래처', ?4)");
        payment = Prepare("insert into payment (transactid, transactdate, transacttype, busipartid, amount, refid, refid2, "
                         "opposite) values (?1, '2027-02-01', ?2, ?3, ?4, ?5, 0, '')");
        journal = Prepare("insert into receivepay2 (transactid, transactdate, accname, reftype, refid, refalias, refname, "
                         "dr, cr, bal, description, acctype) values (?1, '2027-02-01', ?2, ?3, ?4, '', '', ?5, ?6, 0, '', ?7)");
    }
    void run(const Place& p)
    {
        // One transaction holds all 25 inserts (1 header, 1 income/expense row, 20 settlements, 3
        // journal rows), so there is one commit to pay for. Immediate takes the write lock at
        // once.
        Exec("begin immediate");
        double total = 0;
        for (int i = 0; i < kLines; ++i)
            total += 1000 + i;
        sqlite3_bind_double(header, 1, total);
        sqlite3_bind_int64(header, 2, p.partner);
        BareRun(header);
        // Read before the next insert, which would replace it with its own row id. The other 24
        // rows carry this id as their transactid.
        const int64_t id = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(inout, 1, id);
        sqlite3_bind_int64(inout, 2, p.account);
        sqlite3_bind_int64(inout, 3, p.partner);
        sqlite3_bind_double(inout, 4, total);
        BareRun(inout);
        // Each card's share for the journal: card1 collects 1017 + 1019 = 2036, card2 1016 + 1018
        // = 2034. Lines of the other kinds add 0.
        double card1 = 0, card2 = 0;
        for (int i = 0; i < kLines; ++i) {
            const int kind = lineKind(i);
            const int64_t ref = kind == kBankOut ? p.bankbook : kind == kCardOut ? (i % 2 ? p.card1 : p.card2) : 0;
            (i % 2 ? card1 : card2) += kind == kCardOut ? 1000 + i : 0;
            sqlite3_bind_int64(payment, 1, id);
            sqlite3_bind_int(payment, 2, kind);
            sqlite3_bind_int64(payment, 3, p.partner);
            sqlite3_bind_double(payment, 4, 1000 + i);
            sqlite3_bind_int64(payment, 5, ref);
            BareRun(payment);
        }
        // The account is debited with the whole 20190 and the cards are credited with 2036 and
        // 2034. Cash and bank lines put nothing in these rows.
        const struct
        {
            const char* acc;
            int refType;
            int64_t ref;
            double dr, cr;
            int accType;
        } rows[] = {{"판매관리비", 1, p.partner, total, 0, 0}, {"카드채무", 3, p.card1, 0, card1, 2},
                    {"카드채무", 3, p.card2, 0, card2, 2}};
        for (const auto& r : rows) {
            sqlite3_bind_int64(journal, 1, id);
            sqlite3_bind_text(journal, 2, r.acc, -1, SQLITE_STATIC);
            sqlite3_bind_int(journal, 3, r.refType);
            sqlite3_bind_int64(journal, 4, r.ref);
            sqlite3_bind_double(journal, 5, r.dr);
            sqlite3_bind_double(journal, 6, r.cr);
            sqlite3_bind_int(journal, 7, r.accType);
            BareRun(journal);
        }
        Exec("commit");
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database db;
    OpenWholeWonCopy(db, dir.path());

    Place p;
    // An account of the kind this voucher needs: acct 5 marks an expense and reftype 1 a partner.
    // Its group name is the accname of the bare journal's first row.
    p.account = ExecInsert(TSQLStatement("insert into inoutaccount (alias, groupname, name, inouttype, acct, reftype) "
                                         "values ('B01', '판매관리비', '접대비', 1, 5, 1)"));
    p.partner = QueryInteger(TSQLStatement("select min(pkid) from busipart"));
    // min and max over an empty table give null, so 0 is passed as the fallback. With a single
    // card, card1 and card2 are the same one.
    p.bankbook = QueryIntegerDef(TSQLStatement("select min(pkid) from bankbook"), 0);
    p.card1 = QueryIntegerDef(TSQLStatement("select min(pkid) from creditcard"), 0);
    p.card2 = QueryIntegerDef(TSQLStatement("select max(pkid) from creditcard"), 0);

    BareSave bare(db.Handle());
    std::vector<double> ours, reference;
    // Both sides write to the same copy, so each round leaves two more vouchers in it. Alternating
    // lets the tables grow alike for both.
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(TimeMs([&] { saveDocument(p); }));
        reference.push_back(TimeMs([&] { bare.run(p); }));
    }
    const double o = Median(ours), b = Median(reference);
    PrintMs("inout_save_20_lines_document", o);
    PrintMs("inout_save_20_lines_bare_inserts", b);
    PrintRatio("inout_save_20_lines_vs_bare", o / b);
    return 0;
}
